// Binary values of the component stream: every value kind through the writer and reader,
// the smallest integer size, the 80-bit extended layout, strings by encoding, and errors
// naming the stream and offset.
#include "classes/Filer.h"

#include "classes/Streams.h"
#include "system/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Runs the given writes through a writer over a fresh memory stream and returns every byte the
// stream holds, taken while the writer is still in scope, so these tests expect each write to
// reach the stream at once.
QByteArray Written(const std::function<void(TWriter&)>& write) {
  TMemoryStream out;
  TWriter writer(&out);
  write(writer);
  return out.ToByteArray();
}

struct TIntCase {
  std::int64_t Value;
  std::uint8_t Tag;
  int Size;  // payload bytes
};

TEST(FilerTest, IntegersUseTheSmallestTag) {
  // Each range edge sits beside the first value past it: 127 stays one payload byte while 128
  // takes two, -128 one while -129 takes two, and INT32_MAX + 1 is the first that needs eight.
  const TIntCase cases[] = {{0, vaInt8, 1},          {-128, vaInt8, 1},       {127, vaInt8, 1},
                           {128, vaInt16, 2},       {-129, vaInt16, 2},      {32767, vaInt16, 2},
                           {-32768, vaInt16, 2},    {32768, vaInt32, 4},     {-32769, vaInt32, 4},
                           {INT32_MAX, vaInt32, 4}, {INT32_MIN, vaInt32, 4}, {std::int64_t(INT32_MAX) + 1, vaInt64, 8},
                           {INT64_MIN, vaInt64, 8}};
  for (const TIntCase& c : cases) {
    QByteArray bytes = Written([&](TWriter& w) { w.WriteInteger(c.Value); });
    ASSERT_EQ(bytes.size(), 1 + c.Size) << c.Value;
    EXPECT_EQ(std::uint8_t(bytes[0]), c.Tag) << c.Value;
    TMemoryStream in;
    in.LoadFromBytes(bytes);
    TReader reader(&in);
    // ReadInt64 accepts whichever integer tag was written and widens it, so every width must give
    // back the original value.
    EXPECT_EQ(reader.ReadInt64(), c.Value);
  }
}

TEST(FilerTest, SmallIntegersAreLittleEndian) {
  // The tag comes first and the payload follows low byte first: 0x1234 fits 16 bits and goes out
  // as 34 then 12.
  EXPECT_EQ(Written([](TWriter& w) { w.WriteInteger(0x1234); }), QByteArray::fromHex("033412"));
  EXPECT_EQ(Written([](TWriter& w) { w.WriteInteger(-2); }), QByteArray::fromHex("02FE"));
  EXPECT_EQ(Written([](TWriter& w) { w.WriteInteger(0x12345678); }), QByteArray::fromHex("0478563412"));
}

TEST(FilerTest, ExtendedHasTheEightyBitLayout) {
  // 1.0: mantissa 0x8000000000000000, exponent 16383.
  EXPECT_EQ(Written([](TWriter& w) { w.WriteFloat(1.0); }), QByteArray::fromHex("050000000000000080FF3F"));
  // After the tag come eight mantissa bytes, then two bytes of sign and exponent, each low byte
  // first; -2.5 is -1.25 times 2, so it differs from 1.0 in the mantissa's top bits, the exponent
  // and the sign bit.
  EXPECT_EQ(Written([](TWriter& w) { w.WriteFloat(-2.5); }), QByteArray::fromHex("0500000000000000A000C0"));
  // The 80-bit form has a 64-bit mantissa and a wider exponent, so every double here, down to the
  // smallest subnormal, goes there and back without loss; NaN is left out because it never
  // compares equal to itself.
  const double values[] = {0.0, 1.0, -1.5, 0.1, 1e300, -1e-300, 4.9406564584124654e-324, 123456.789,
                           std::numeric_limits<double>::infinity()};
  for (double v : values) {
    std::uint8_t ext[10];
    DoubleToExtended(v, ext);
    EXPECT_EQ(ExtendedToDouble(ext), v) << v;
  }
}

TEST(FilerTest, StringsChooseTheirEncoding) {
  // ASCII and Cyrillic fit code page 1251: short strings 0x06, long ones 0x0C.
  EXPECT_EQ(Written([](TWriter& w) { w.WriteString(QStringLiteral("3tyw")); }), QByteArray::fromHex("0604") + "3tyw");
  // Each Cyrillic letter is one byte in code page 1251, so the length byte is 3 and three bytes
  // follow, not the six UTF-8 would need.
  EXPECT_EQ(Written([](TWriter& w) { w.WriteString(QStringLiteral("Ток")); }), QByteArray::fromHex("0603D2EEEA"));
  // 300 characters do not fit a one-byte length, so the long form writes a four-byte count low
  // byte first: 300 is 0x12C, giving 2C 01 00 00 after the tag.
  QByteArray longBytes = Written([](TWriter& w) { w.WriteString(String(300, QLatin1Char('x'))); });
  EXPECT_EQ(longBytes.left(5), QByteArray::fromHex("0C2C010000"));
  // A character outside code page 1251 needs the wide form: 0x12, character count, UTF-16LE.
  EXPECT_EQ(Written([](TWriter& w) { w.WriteString(QStringLiteral("a\u4e2d")); }),
            QByteArray::fromHex("120200000061002D4E"));
}

TEST(FilerTest, EveryVariantKindRoundTrips) {
  const Variant values[] = {Variant(0),
                            Variant(-100000),
                            Variant(static_cast<long long>(1) << 40),
                            Variant(2.75),
                            Variant(1.5f),
                            Variant(Currency::FromRaw(-1234567)),
                            Variant(TDateTime(45000.25)),
                            Variant(QStringLiteral("Напряжение")),
                            Variant(String(1000, QLatin1Char('z'))),
                            Variant(QStringLiteral("\u4e2d")),
                            Variant(QStringLiteral("wide")).AsType(varOleStr),
                            Variant(true),
                            Variant(false)};
  for (const Variant& v : values) {
    QByteArray bytes = Written([&](TWriter& w) { w.WriteVariant(v); });
    TMemoryStream in;
    in.LoadFromBytes(bytes);
    TReader reader(&in);
    Variant back = reader.ReadVariant();
    // Position equal to size shows the reader took exactly the bytes the writer wrote for this
    // kind, no fewer and no more.
    EXPECT_EQ(in.GetPosition(), in.GetSize()) << VarToStr(v).toStdString();
    EXPECT_TRUE(VarSameValue(back, v)) << VarToStr(v).toStdString() << " read back as " << VarToStr(back).toStdString();
    // A varOleStr keeps the wide tag even though its text fits code page 1251, so for this kind
    // the encoding follows the variant's type, not its characters.
    if (VarType(v) == varOleStr) {
      EXPECT_EQ(VarType(back), varOleStr);
      EXPECT_EQ(std::uint8_t(bytes[0]), vaWString);
    }
  }
}

TEST(FilerTest, MissingValuesAreNilNeverEndOfList) {
  // A Null or unassigned value inside a record must not read as the record's end.
  QByteArray bytes = Written([](TWriter& w) {
    w.WriteListBegin();
    w.WriteVariant(Null());
    w.WriteVariant(Unassigned());
    w.WriteListEnd();
  });
  // Null and Unassigned both write the same single tag that the identifier nil writes, and the
  // final zero is the list's end.
  EXPECT_EQ(bytes, QByteArray::fromHex("010D0D00"));
  TMemoryStream in;
  in.LoadFromBytes(bytes);
  TReader reader(&in);
  reader.ReadListBegin();
  // Both come back empty, so this format does not keep Null and Unassigned apart; EndOfList turns
  // true once both are read.
  EXPECT_TRUE(reader.ReadVariant().IsEmpty());
  EXPECT_TRUE(reader.ReadVariant().IsEmpty());
  EXPECT_TRUE(reader.EndOfList());
  reader.ReadListEnd();
}

TEST(FilerTest, ReadsAStoredRecordList) {
  // One record of four values: string, 8-bit integer 54, True, False.
  QByteArray bytes = QByteArray::fromHex("0101") + QByteArray::fromHex("0604") + "3tyw" + QByteArray::fromHex("0236090800") +
                     QByteArray::fromHex("00");
  TMemoryStream in;
  in.LoadFromBytes(bytes);
  TReader reader(&in);
  // The outer call opens the list of records and the inner one opens the single record; the two
  // ends are then read innermost first.
  reader.ReadListBegin();
  reader.ReadListBegin();
  EXPECT_EQ(reader.ReadVariant().ToString(), QStringLiteral("3tyw"));
  EXPECT_EQ(reader.ReadVariant().ToInteger(), 54);
  EXPECT_TRUE(reader.ReadVariant().ToBoolean());
  EXPECT_FALSE(reader.ReadVariant().ToBoolean());
  reader.ReadListEnd();
  reader.ReadListEnd();
}

TEST(FilerTest, IdentifiersAndSpecialWords) {
  QByteArray bytes = Written([](TWriter& w) {
    w.WriteIdent(QStringLiteral("clRed"));
    w.WriteIdent(QStringLiteral("true"));
    w.WriteIdent(QStringLiteral("nil"));
  });
  // An ordinary identifier is written as a tag, a length byte and its text, while true and nil
  // each become one tag with no text.
  EXPECT_EQ(bytes, QByteArray::fromHex("0705") + "clRed" + QByteArray::fromHex("090D"));
}

struct TBadStream {
  const char* Name;
  QByteArray Bytes;
  const char* Expected;
};

TEST(FilerTest, MalformedValuesNameTheStreamAndOffset) {
  // The offset is where the failing value began, except for the truncated integer, which reports
  // offset 1, the first payload byte after its tag; the wide length FFFFFFFF is read as a signed
  // count, hence -1.
  const TBadStream cases[] = {
      {"truncated integer", QByteArray::fromHex("04FFFF"), "rec.bin, offset 1: unexpected end of stream"},
      {"string runs past end", QByteArray::fromHex("0CFF000000") + "ab", "rec.bin, offset 0: string length 255 runs past"},
      {"negative wide length", QByteArray::fromHex("12FFFFFFFF"), "rec.bin, offset 0: string length -1"},
      {"unknown tag", QByteArray::fromHex("7F"), "rec.bin, offset 0: expected a value, found unknown value tag 0x7f"},
      {"end of list as value", QByteArray::fromHex("00"), "rec.bin, offset 0: expected a value, found end of list"},
  };
  for (const TBadStream& c : cases) {
    TMemoryStream in;
    in.LoadFromBytes(c.Bytes);
    in.SetStreamName(QStringLiteral("rec.bin"));
    TReader reader(&in);
    try {
      reader.ReadVariant();
      ADD_FAILURE() << c.Name;
    } catch (const EReadError& e) {
      EXPECT_TRUE(e.GetMessage().startsWith(String::fromLatin1(c.Expected))) << c.Name << ": " << e.what();
    }
  }
}

TEST(FilerTest, TypedReadersRejectOtherValues) {
  TMemoryStream in;
  in.LoadFromBytes(QByteArray::fromHex("0603616263"));
  TReader reader(&in);
  EXPECT_THROW(reader.ReadInteger(), EReadError);
  // Rewinding the stream rewinds the reader, as the test relies on the reader reading straight
  // from the stream's position.
  in.SetPosition(0);
  EXPECT_THROW(reader.ReadBoolean(), EReadError);
  in.SetPosition(0);
  EXPECT_EQ(reader.ReadString(), QStringLiteral("abc"));
}

TEST(FilerTest, SkipValueSkipsNestedValues) {
  QByteArray bytes = Written([](TWriter& w) {
    w.WriteListBegin();
    w.WriteString(QStringLiteral("a"));
    w.WriteListBegin();
    w.WriteFloat(1.5);
    w.WriteCurrency(Currency(3));
    w.WriteListEnd();
    w.WriteBinary(QByteArray("xyz"));
    w.WriteListEnd();
    w.WriteInteger(77);
  });
  TMemoryStream in;
  in.LoadFromBytes(bytes);
  TReader reader(&in);
  // One skip passes the whole outer list, with its nested list, float, currency and binary, and
  // stops right before the integer.
  reader.SkipValue();
  EXPECT_EQ(reader.ReadInteger(), 77);
}

TEST(FilerTest, DeeplyNestedListsAreRefusedNotOverflowed) {
  // 100,000 list-begin tags in a row; both reading and skipping must stop with EReadError rather
  // than recurse until the stack runs out.
  QByteArray bytes(100000, char(vaList));
  TMemoryStream in;
  in.LoadFromBytes(bytes);
  TReader reader(&in);
  EXPECT_THROW(reader.ReadVariant(), EReadError);
  in.SetPosition(0);
  EXPECT_THROW(reader.SkipValue(), EReadError);
}

}  // namespace
