// Variant: types, conversions with the runtime's errors, comparison (Empty and Null apart,
// Cyrillic texts by the Russian collation), arithmetic and bounded arrays.
#include "system/Variant.h"

#include "system/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// An empty TObject subclass, so a derived pointer can be compared with the same pointer cast to
// TObject*.
class TProbe : public TObject {};

}  // namespace

// Each C++ argument type selects its own variant type, so narrow integers such as signed char are
// not widened to Integer, and a character literal or a single char becomes UnicodeString.
TEST(Variant, ConstructorsKeepTheIntegerWidth) {
  const struct {
    Variant Value;
    TVarType Type;
    const char* Name;
  } cases[] = {
      {Variant(), varEmpty, "Empty"},
      {Null(), varNull, "Null"},
      {Variant(true), varBoolean, "Boolean"},
      {Variant(static_cast<signed char>(-1)), varShortInt, "ShortInt"},
      {Variant(static_cast<unsigned char>(1)), varByte, "Byte"},
      {Variant(static_cast<short>(1)), varSmallint, "Smallint"},
      {Variant(static_cast<unsigned short>(1)), varWord, "Word"},
      {Variant(1), varInteger, "Integer"},
      {Variant(1u), varLongWord, "LongWord"},
      {Variant(1LL), varInt64, "Int64"},
      {Variant(1ULL), varUInt64, "UInt64"},
      {Variant(1.0f), varSingle, "Single"},
      {Variant(1.0), varDouble, "Double"},
      {Variant(Currency(1)), varCurrency, "Currency"},
      {Variant(TDateTime(1.0)), varDate, "Date"},
      {Variant("a"), varUString, "UnicodeString"},
      {Variant(QStringLiteral("я")), varUString, "UnicodeString"},
      {Variant('x'), varUString, "UnicodeString"},
      {VarArrayOf({1}), TVarType(varArray | varVariant), "Array Variant"},
  };
  for (const auto& c : cases) {
    // The Name column labels a failure and is also the text VarTypeAsText must give back.
    EXPECT_EQ(c.Value.VarType(), c.Type) << c.Name;
    EXPECT_EQ(VarTypeAsText(c.Value.VarType()), QString::fromLatin1(c.Name));
  }
}

TEST(Variant, EmptyAndNullAreApart) {
  EXPECT_TRUE(VarIsEmpty(Unassigned()));
  EXPECT_FALSE(VarIsNull(Unassigned()));
  EXPECT_TRUE(VarIsNull(Null()));
  EXPECT_FALSE(VarIsEmpty(Null()));
  EXPECT_TRUE(VarIsClear(Null()) && VarIsClear(Unassigned()));
  // VarToStr turns Null into the empty text, while VarToStrDef gives its default instead.
  EXPECT_EQ(VarToStr(Null()), String());
  EXPECT_EQ(VarToStrDef(Null(), QStringLiteral("-")), QStringLiteral("-"));
  EXPECT_EQ(Unassigned().ToInteger(), 0);
  // Empty converts to 0, but Null has no integer value, so the conversion raises a type-cast
  // error.
  EXPECT_THROW(Null().ToInteger(), EVariantTypeCastError);
}

TEST(Variant, ConversionsFollowTheRuntime) {
  using Conv = std::function<Variant(const Variant&)>;
  // Each conversion wraps its result in a Variant again, so both the result's type and its value
  // can be compared with Expected.
  const Conv toInt = [](const Variant& v) { return Variant(v.ToInteger()); };
  const Conv toInt64 = [](const Variant& v) { return Variant(v.ToInt64()); };
  const Conv toDouble = [](const Variant& v) { return Variant(v.ToDouble()); };
  const Conv toBool = [](const Variant& v) { return Variant(v.ToBoolean()); };
  const Conv toStr = [](const Variant& v) { return Variant(v.ToString()); };
  const Conv toCurr = [](const Variant& v) { return Variant(v.ToCurrency()); };
  // The texts use a decimal comma ("1,5"). Halfway values round to even: 2.5 gives 2, 3.5 gives 4,
  // -2.5 gives -2, and text "1,5" gives 2. true becomes -1 and "True". 1.23456 becomes the raw
  // currency 12346, which is four decimal places, rounded.
  const struct {
    const char* What;
    Variant Value;
    Conv Convert;
    Variant Expected;
  } cases[] = {
      {"empty int", Variant(), toInt, 0},
      {"empty str", Variant(), toStr, ""},
      {"empty bool", Variant(), toBool, false},
      {"text int", "  12", toInt, 12},
      {"text float", "1,5", toDouble, 1.5},
      {"text float to int, tie to even", "2,5", toInt, 2},
      {"text float to int", "1,5", toInt, 2},
      {"text bool", "true", toBool, true},
      {"text number bool", "0", toBool, false},
      {"double to int, tie to even", 2.5, toInt, 2},
      {"double to int, tie to even up", 3.5, toInt, 4},
      {"negative tie", -2.5, toInt, -2},
      {"double to int64", 1e10, toInt64, 10000000000LL},
      {"bool to int", true, toInt, -1},
      {"bool to str", true, toStr, "True"},
      {"int64 to str", 1LL << 40, toStr, "1099511627776"},
      {"currency to int, tie to even", Currency(2.5), toInt, 2},
      {"currency to str", Currency(1.5), toStr, "1,5"},
      {"double to str", 1.5, toStr, "1,5"},
      {"single to str keeps its digits", 0.1f, toStr, "0,1"},
      {"byte to int", static_cast<unsigned char>(200), toInt, 200},
      {"double to currency", 1.23456, toCurr, Currency::FromRaw(12346)},
      {"text to currency", "-0,5", toCurr, Currency(-0.5)},
  };
  for (const auto& c : cases) {
    const Variant got = c.Convert(c.Value);
    // The type is checked apart from the value, because a correct number of the wrong width would
    // still count as the same value.
    EXPECT_EQ(got.VarType(), c.Expected.VarType()) << c.What;
    // VarSameValue is used instead of == so that results such as Empty are not counted equal to 0.
    EXPECT_TRUE(VarSameValue(got, c.Expected)) << c.What << ": " << VarToStr(got).toStdString();
  }
}

// Each case must raise. The exception's class says whether it was an overflow or a type cast, and
// its message names both types as VarTypeAsText spells them.
TEST(Variant, ConversionErrorsCarryTheRuntimeTexts) {
  const struct {
    Variant Value;
    std::function<void(const Variant&)> Convert;
    const char* Message;
    bool Overflow;
  } cases[] = {
      {Null(), [](const Variant& v) { v.ToInteger(); }, "Could not convert variant of type (Null) into type (Integer)", false},
      {Null(), [](const Variant& v) { v.ToString(); }, "Could not convert variant of type (Null) into type (UnicodeString)", false},
      {"abc", [](const Variant& v) { v.ToInteger(); }, "Could not convert variant of type (UnicodeString) into type (Integer)", false},
      {"1.5", [](const Variant& v) { v.ToDouble(); }, "Could not convert variant of type (UnicodeString) into type (Double)", false},
      {"ja", [](const Variant& v) { v.ToBoolean(); }, "Could not convert variant of type (UnicodeString) into type (Boolean)", false},
      {VarArrayOf({1}), [](const Variant& v) { v.ToInteger(); }, "Could not convert variant of type (Array Variant) into type (Integer)", false},
      {1e10, [](const Variant& v) { v.ToInteger(); }, "Overflow while converting variant of type (Double) into type (Integer)", true},
      {1LL << 40, [](const Variant& v) { v.ToInteger(); }, "Overflow while converting variant of type (Int64) into type (Integer)", true},
      {300, [](const Variant& v) { v.AsType(varByte); }, "Overflow while converting variant of type (Integer) into type (Byte)", true},
      {std::numeric_limits<unsigned long long>::max(), [](const Variant& v) { v.ToInt64(); },
       "Overflow while converting variant of type (UInt64) into type (Int64)", true},
  };
  for (const auto& c : cases) {
    try {
      c.Convert(c.Value);
      // This is reached only when the conversion did not raise.
      ADD_FAILURE() << "no exception: " << c.Message;
    } catch (const EVariantOverflowError& e) {
      EXPECT_TRUE(c.Overflow) << c.Message;
      EXPECT_EQ(e.GetMessage(), QString::fromUtf8(c.Message));
    } catch (const EVariantTypeCastError& e) {
      // Type-cast cases have no value of the target kind: "1.5" fails because the decimal
      // separator is a comma, and "ja" is not a boolean text.
      EXPECT_FALSE(c.Overflow) << c.Message;
      EXPECT_EQ(e.GetMessage(), QString::fromUtf8(c.Message));
    }
  }
}

TEST(Variant, DatesAsText) {
  // Dates are written as dd.mm.yyyy, and a time of day adds hh:nn:ss; text in the same form reads
  // back.
  EXPECT_EQ(Variant(EncodeDate(2024, 2, 29)).ToString(), QStringLiteral("29.02.2024"));
  EXPECT_EQ(Variant(EncodeDateTime(2024, 2, 29, 13, 45, 0, 0)).ToString(), QStringLiteral("29.02.2024 13:45:00"));
  EXPECT_EQ(Variant("01.03.2024").ToDateTime(), EncodeDate(2024, 3, 1));
}

TEST(Variant, ObjectReferencesKeepAllSixtyFourBits) {
  TProbe probe;
  const Variant v(&probe);
  EXPECT_EQ(v.VarType(), varObject);
  EXPECT_EQ(v.ToObject(), &probe);
  // The address sets bits above 32, so a pointer cut to 32 bits would not compare equal.
  const auto high = reinterpret_cast<void*>(0x7FEDCBA987654320ULL);
  const Variant p = Variant::FromPointer(high);
  EXPECT_EQ(p.ToPointer(), high);
  // FromPointer stores a plain pointer, so ToObject refuses it even though it holds an address.
  EXPECT_THROW(p.ToObject(), EVariantTypeCastError);  // a plain pointer is no object
  EXPECT_THROW(v.ToInteger(), EVariantTypeCastError);
  EXPECT_EQ(Variant(&probe), Variant(static_cast<TObject*>(&probe)));
  // Null gives a nil object where ToInteger would raise.
  EXPECT_EQ(Null().ToObject(), nullptr);
  const Variant nil(nullptr);
  // nullptr selects the object constructor and not the one for text.
  EXPECT_EQ(nil.VarType(), varObject);  // a nil reference, not an empty text
  EXPECT_EQ(nil.ToObject(), nullptr);
}

// == and VarCompareValue differ. Empty equals 0 and "" under ==, yet VarCompareValue gives
// vrNotEqual. Text meets a number as a number ("10" > 9). Cyrillic follows the alphabet with lower
// case first, so ё comes between е and ж and "яма" comes after "Ёж". 2^53+1 stays above 2^53
// although both become the same double.
TEST(Variant, ComparisonTable) {
  const struct {
    const char* What;
    Variant A, B;
    bool Equal;
    TVariantRelationship Relation;
  } cases[] = {
      {"Null Null", Null(), Null(), true, vrEqual},
      {"Null 5", Null(), 5, false, vrNotEqual},
      {"Empty Empty", Variant(), Variant(), true, vrEqual},
      {"Empty 0", Variant(), 0, true, vrNotEqual},
      {"Empty ''", Variant(), "", true, vrNotEqual},
      {"Empty Null", Variant(), Null(), false, vrNotEqual},
      {"1 2", 1, 2, false, vrLessThan},
      {"2 1.5", 2, 1.5, false, vrGreaterThan},
      {"int double", 2, 2.0, true, vrEqual},
      {"text meets number as a number", "10", 9, false, vrGreaterThan},
      {"decimal comma text", "1,5", 1.5, true, vrEqual},
      {"texts, case matters", "абв", "АБВ", false, vrLessThan},
      {"Ё between Е and Ж", "ёж", "жук", false, vrLessThan},
      {"е before ё", "еж", "ёж", false, vrLessThan},
      {"alphabet, not code points", "яма", "Ёж", false, vrGreaterThan},
      {"same text", QStringLiteral("Ключ"), "Ключ", true, vrEqual},
      {"currency double", Currency(1.5), 1.5, true, vrEqual},
      {"currency currency", Currency::FromRaw(1), Currency::FromRaw(2), false, vrLessThan},
      {"boolean", true, -1, true, vrEqual},
      {"uint64 against negative", std::numeric_limits<unsigned long long>::max(), -1, false, vrGreaterThan},
      {"int64 beyond double's digits", 9007199254740993LL, 9007199254740992LL, false, vrGreaterThan},
      {"dates", EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 2), false, vrLessThan},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.A == c.B, c.Equal) << c.What;
    EXPECT_EQ(VarCompareValue(c.A, c.B), c.Relation) << c.What;
  }
}

TEST(Variant, NullOrdersFirstAndSameValueKeepsClearStatesApart) {
  // Null sorts below any value, even -1000, and is not below itself.
  EXPECT_TRUE(Null() < Variant(-1000));
  EXPECT_FALSE(Variant(-1000) < Null());
  EXPECT_FALSE(Null() < Null());
  EXPECT_TRUE(VarSameValue(Null(), Null()));
  EXPECT_TRUE(VarSameValue(Unassigned(), Unassigned()));
  // VarSameValue keeps Empty, Null and 0 apart, yet counts 1 and 1.0 as the same.
  EXPECT_FALSE(VarSameValue(Unassigned(), Null()));
  EXPECT_FALSE(VarSameValue(Null(), 0));
  EXPECT_FALSE(VarSameValue(Unassigned(), 0));
  EXPECT_TRUE(VarSameValue(1, 1.0));
}

TEST(Variant, IncomparableValuesRaise) {
  // Text that is not a number cannot meet a number, and arrays cannot be compared at all.
  EXPECT_THROW((void)(Variant("abc") == Variant(1)), EVariantTypeCastError);
  EXPECT_THROW(VarCompareValue("abc", 1), EVariantTypeCastError);
  EXPECT_THROW((void)(VarArrayOf({1}) == VarArrayOf({1})), EVariantError);
}

TEST(Variant, Arithmetic) {
  // The sum of two Integers stays an Integer while it fits.
  EXPECT_EQ((Variant(1) + Variant(2)).VarType(), varInteger);
  EXPECT_EQ((Variant(1) + Variant(2)).ToInteger(), 3);
  EXPECT_EQ((Variant("a") + Variant("б")).ToString(), QStringLiteral("aб"));
  EXPECT_DOUBLE_EQ((Variant("1,5") + Variant(1)).ToDouble(), 2.5);
  // Null spreads through arithmetic, while Empty acts as 0 (Empty + 1 gives 1).
  EXPECT_TRUE(VarIsNull(Null() + Variant(1)));
  EXPECT_TRUE(VarIsNull(Variant(1) * Null()));
  EXPECT_EQ((Unassigned() + Variant(1)).ToInteger(), 1);
  // INT_MAX + 1 widens to Int64 and gives 2147483648 instead of wrapping.
  const Variant wide = Variant(std::numeric_limits<int>::max()) + Variant(1);
  EXPECT_EQ(wide.VarType(), varInt64);
  EXPECT_EQ(wide.ToInt64(), 2147483648LL);
  // / always divides as real numbers, so 1/2 gives 0.5, and a zero divisor raises EZeroDivide.
  EXPECT_DOUBLE_EQ((Variant(1) / Variant(2)).ToDouble(), 0.5);
  EXPECT_THROW(Variant(1) / Variant(0), EZeroDivide);
  // Currency sums stay Currency and exact, so 0.1 + 0.2 equals 0.3.
  EXPECT_EQ((Variant(Currency(0.1)) + Variant(Currency(0.2))).VarType(), varCurrency);
  EXPECT_EQ((Variant(Currency(0.1)) + Variant(Currency(0.2))).ToCurrency(), Currency(0.3));
  // A date plus a number of days stays a Date; 2024 is a leap year, so Feb 28 + 1 gives Feb 29.
  EXPECT_EQ((Variant(EncodeDate(2024, 2, 28)) + Variant(1)).VarType(), varDate);
  EXPECT_EQ((Variant(EncodeDate(2024, 2, 28)) + Variant(1)).ToDateTime(), EncodeDate(2024, 2, 29));
  // The difference of two dates is a plain Double, a count of days.
  EXPECT_EQ((Variant(EncodeDate(2024, 3, 1)) - Variant(EncodeDate(2024, 2, 1))).VarType(), varDouble);
  EXPECT_EQ((-Variant(5)).ToInteger(), -5);
  // Int64 has no wider type to grow into, so its overflow raises.
  EXPECT_THROW(Variant(std::numeric_limits<long long>::max()) + Variant(1LL), EVariantOverflowError);
}

TEST(Variant, OneDimensionalArrays) {
  // VarArrayOf indexes from 0, here 0..2; dimensions are numbered from 1, so LowBound(2) of a
  // one-dimensional array raises.
  Variant a = VarArrayOf({1, "два", Null()});
  EXPECT_TRUE(VarIsArray(a));
  EXPECT_EQ(VarArrayDimCount(a), 1);
  EXPECT_EQ(VarArrayLowBound(a, 1), 0);
  EXPECT_EQ(VarArrayHighBound(a, 1), 2);
  EXPECT_EQ(a[1].ToString(), QStringLiteral("два"));
  EXPECT_TRUE(VarIsNull(a[2]));
  EXPECT_THROW(a.GetElement(3), EVariantArrayBoundsError);
  EXPECT_THROW(a.GetElement(-1), EVariantArrayBoundsError);
  EXPECT_THROW(a.LowBound(2), EVariantArrayBoundsError);
  EXPECT_THROW(Variant(1).GetElement(0), EVariantError);

  // Copies are independent values.
  Variant b = a;
  // Changing the copy leaves a unchanged.
  b.PutElement(0, 9);
  EXPECT_EQ(a[0].ToInteger(), 1);
  EXPECT_EQ(b[0].ToInteger(), 9);

  // Growing keeps the elements and adds Empty ones; shrinking drops the tail.
  VarArrayRedim(a, 4);
  EXPECT_EQ(VarArrayHighBound(a, 1), 4);
  EXPECT_EQ(a[1].ToString(), QStringLiteral("два"));
  EXPECT_TRUE(VarIsEmpty(a[4]));
  VarArrayRedim(a, 0);
  EXPECT_EQ(VarArrayHighBound(a, 1), 0);
  EXPECT_EQ(a[0].ToInteger(), 1);
  // A high bound of -1 gives zero elements; -3 is below that and raises.
  VarArrayRedim(a, -1);  // an empty array is allowed
  EXPECT_EQ(VarArrayHighBound(a, 1), -1);
  EXPECT_THROW(VarArrayRedim(a, -3), EVariantArrayBoundsError);
}

TEST(Variant, TypedArraysConvertWhatTheyStore) {
  // The bounds list holds low and high pairs, so {1, 3} gives indexes 1..3. The elements start as
  // Integer 0, and a stored value is converted to Integer: "5" becomes 5, "x" raises, and index 0
  // lies outside the bounds.
  Variant a = VarArrayCreate({1, 3}, varInteger);
  EXPECT_EQ(a.VarType(), TVarType(varArray | varInteger));
  EXPECT_EQ(a[1].VarType(), varInteger);
  EXPECT_EQ(a[1].ToInteger(), 0);
  a.PutElement(2, "5");
  EXPECT_EQ(a[2].VarType(), varInteger);
  EXPECT_EQ(a[2].ToInteger(), 5);
  EXPECT_THROW(a.PutElement(3, "x"), EVariantTypeCastError);
  EXPECT_THROW(a.PutElement(0, 1), EVariantArrayBoundsError);
}

TEST(Variant, TwoDimensionalArrayGrowsInItsLastDimension) {
  // {0, 1, 1, 2} gives two dimensions, 0..1 and 1..2; each cell holds i*10+j, so (1, 2) holds 12.
  Variant m = VarArrayCreate({0, 1, 1, 2}, varVariant);
  EXPECT_EQ(VarArrayDimCount(m), 2);
  for (int i = 0; i <= 1; ++i)
    for (int j = 1; j <= 2; ++j) VarArrayPut(m, i * 10 + j, {i, j});
  // Redim changes only the last dimension, to 1..3: the old cells keep their values and column 3
  // is Empty.
  VarArrayRedim(m, 3);
  for (int i = 0; i <= 1; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(VarArrayGet(m, {i, j}).ToInteger(), i * 10 + j);
  EXPECT_TRUE(VarIsEmpty(VarArrayGet(m, {1, 3})));
  // One index on a two-dimensional array raises a bounds error.
  EXPECT_THROW(VarArrayGet(m, {1}), EVariantArrayBoundsError);
}

TEST(Variant, BytesTravelAsByteArrays) {
  // The four bytes include a zero and bytes with the high bit set.
  const QByteArray bytes("\x00\xFF\x10\x80", 4);
  const Variant v = BytesToVarArray(bytes);
  EXPECT_EQ(v.VarType(), TVarType(varArray | varByte));
  EXPECT_EQ(VarArrayHighBound(v, 1), 3);
  // Bytes are read unsigned: 0xFF gives 255, not -1.
  EXPECT_EQ(v[1].ToInteger(), 255);
  EXPECT_EQ(VarArrayToBytes(v), bytes);
  EXPECT_EQ(VarArrayToBytes(BytesToVarArray(QByteArray())), QByteArray());
  EXPECT_THROW(VarArrayToBytes(Variant(1)), EVariantTypeCastError);
}

TEST(Variant, AnErrorCodeIsItsOwnKind) {
  // AsType(varError) keeps -1 as the error code; the result is neither Null nor a Double.
  const Variant e = Variant(-1).AsType(varError);
  EXPECT_EQ(e.VarType(), varError);
  EXPECT_EQ(e.ToInteger(), -1);
  EXPECT_FALSE(e.IsNull());
  EXPECT_NE(e.VarType(), varDouble);
}
