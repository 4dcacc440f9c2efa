// Sorts, filters, aggregates and index look-ups that read values straight from the packed rows
// give what the values themselves give. Each field of the table has a twin of the variant type,
// which keeps every value aside, so that the twin is always read the general way (the value
// made, then compared or added by the variant rules): the native field and its twin must agree
// on every comparison, filter verdict, aggregate value and type, error included. The values mix
// Null and Empty, values kept aside among native ones, texts in and out of code page 1251,
// dates, currency and the integer extremes.
#include "ExceptionTestSupport.h"
#include "grid/memtable/MemTableDataEhRowRead.h"
#include "grid/memtable/MemTableEh.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

namespace {

Variant Typed(const String& text, TVarType type) { return Variant(text).AsType(type); }

// The native fields: their name, type and the values their records hold in turn.
struct TKind {
  const char* Name;
  TFieldType Type;
  std::vector<Variant> Values;
};

const std::vector<TKind>& Kinds() {
  static const std::vector<TKind> kKinds = {
      {"Small", ftSmallint,
       {Variant(short(SHRT_MIN)), Variant(short(-1)), Null(), Variant(short(0)), Variant(short(7)), Variant(),
        Variant(short(SHRT_MAX)), Variant(2.5) /* aside */, Variant(7) /* aside */}},
      {"Int", ftInteger,
       {Variant(INT_MAX), Variant(-5), Variant(0), Null(), Variant(INT_MIN), Variant(5), Variant(),
        Variant(5.0) /* aside */, Variant(5LL) /* aside */}},
      {"Large", ftLargeint,
       {Variant(static_cast<long long>(std::numeric_limits<std::int64_t>::max())), Variant(-1LL), Null(),
        Variant(static_cast<long long>(std::numeric_limits<std::int64_t>::min())), Variant(0LL),
        Variant((1LL << 53) + 1), Variant((1LL << 53)), Variant(), Variant(3) /* aside */}},
      {"Float", ftFloat,
       {Variant(2.5), Variant(-1e300), Null(), Variant(-0.0), Variant(0.0), Variant(1e300), Variant(),
        Variant(9007199254740992.0), Variant(3) /* aside */, Variant(TDateTime(2.5)) /* aside */}},
      {"Curr", ftCurrency,
       {Variant(Currency::FromRaw(25000)), Null(), Variant(Currency::FromRaw(-1)),
        Variant(Currency::FromRaw(std::numeric_limits<std::int64_t>::max() / 4)), Variant(),
        Variant(Currency::FromRaw(std::numeric_limits<std::int64_t>::min() / 4)), Variant(2.5) /* aside */}},
      {"D", ftDate,
       {Variant(TDateTime(45000.5)), Variant(TDateTime(-693593.25)), Null(), Variant(TDateTime(0.0)), Variant(),
        Variant(TDateTime(45000.75)), Variant(45000.5) /* aside */}},
      {"B", ftBoolean, {Variant(true), Null(), Variant(false), Variant(), Variant(1) /* aside */}},
      {"Str", ftString,
       {Typed(QStringLiteral("сосед"), varString), Typed(QStringLiteral("Сосед"), varString), Null(),
        Typed(QStringLiteral("abc"), varString), Typed(QStringLiteral("ABC"), varString), Variant(),
        Typed(String(), varString), Typed(QStringLiteral("abc1"), varString), Typed(QStringLiteral("a b"), varString),
        Typed(QStringLiteral("0123"), varString), Variant(QStringLiteral("Ωμέγα 日本")) /* UTF-8 */,
        Variant(String(QChar(0xD800)) + QStringLiteral("x")) /* UTF-16 */,
        Variant(String(QChar(0xFEFF)) + QStringLiteral("abc")) /* UTF-16 */,
        Variant(QStringLiteral("сосед")) /* another text type */, Typed(QStringLiteral("Ёлка"), varOleStr),
        Typed(QStringLiteral("ёлка"), varString), Typed(QStringLiteral("сосед"), varString)}},
      {"Wide", ftWideString,
       {Typed(QStringLiteral("широкий"), varOleStr), Null(), Typed(QStringLiteral("Wide"), varOleStr),
        Typed(QStringLiteral("日本"), varOleStr), Variant(), Typed(QStringLiteral("wide"), varOleStr),
        Typed(QStringLiteral("широкий"), varOleStr)}},
  };
  return kKinds;
}

String Twin(const char* name) { return QStringLiteral("V") + QString::fromLatin1(name); }

// A table of each kind's field and its twin; record i holds value i (round the list) of every
// kind in both.
struct TTable {
  TMemTableEh Table{nullptr};
  TRecordsListEh* List = nullptr;
  TMTDataStructEh* Struct = nullptr;

  explicit TTable(const std::function<bool(const TKind&, const Variant&)>& keep = nullptr) {
    for (const TKind& k : Kinds()) {
      Table.GetFieldDefs()->Add(QString::fromLatin1(k.Name), k.Type, k.Type == ftString || k.Type == ftWideString ? 40 : 0);
      Table.GetFieldDefs()->Add(Twin(k.Name), ftVariant);
    }
    Table.CreateDataSet();
    List = Table.GetMemTableData()->GetRecordsList();
    Struct = Table.GetMemTableData()->GetDataStruct();
    size_t count = 0;
    for (const TKind& k : Kinds())
      count = std::max(count, k.Values.size());
    for (size_t i = 0; i < count; i++) {
      TMemoryRecordEh* rec = List->NewRecord();
      for (const TKind& k : Kinds()) {
        Variant v = k.Values[i % k.Values.size()];
        if (keep && !keep(k, v))
          v = Null();
        rec->Data()[Field(k.Name)] = v;
        rec->Data()[Struct->FieldIndex(Twin(k.Name))] = v;
      }
      List->AddRecord(rec);
    }
  }
  int Field(const char* name) const { return Struct->FieldIndex(QString::fromLatin1(name)); }
  int TwinField(const char* name) const { return Struct->FieldIndex(Twin(name)); }
};

// The result of a computation, or the message it raised.
template <class F>
String Outcome(F&& compute) {
  try {
    return QStringLiteral("= ") + compute();
  } catch (const Exception& e) {
    return QStringLiteral("raised ") + e.GetMessage();
  } catch (const std::exception& e) {
    return QStringLiteral("raised ") + QString::fromUtf8(e.what());
  }
}

// A value with its type, texts character by character.
String Describe(const Variant& v) {
  if (v.IsNull())
    return QStringLiteral("Null");
  if (v.IsEmpty())
    return QStringLiteral("Empty");
  return QString::number(v.VarType()) + QStringLiteral(":") + v.ToString();
}

// A value read the general way from the native field.
bool NativelyStored(const TKind& k, const Variant& v) {
  if (v.IsClear())
    return true;
  if (k.Type == ftString || k.Type == ftWideString)
    return v.IsStr();
  return v.VarType() == VarTypeForFieldType(k.Type);
}

}  // namespace

// Every pair of records is ordered alike by a field and by its twin, ascending and descending,
// and as the value ordering of sorts orders their values.
TEST(MemTableRowRead, RecordsCompareByRowsAsByValues) {
  TTable t;
  for (const TKind& k : Kinds()) {
    SCOPED_TRACE(k.Name);
    for (bool desc : {false, true}) {
      TOrderByList byNative;
      byNative.Add(new TOrderByItemEh(t.Field(k.Name), desc));
      TOrderByList byTwin;
      byTwin.Add(new TOrderByItemEh(t.TwinField(k.Name), desc));
      for (TMemoryRecordEh* a : t.List->Records())
        for (TMemoryRecordEh* b : t.List->Records()) {
          const String direct = Outcome([&] { return QString::number(CompareRecordsByOrderEh(a, b, &byNative)); });
          const String general = Outcome([&] { return QString::number(CompareRecordsByOrderEh(a, b, &byTwin)); });
          const String values = Outcome([&] {
            const int c = CompareSortValuesEh(a->Value(t.Field(k.Name)), b->Value(t.Field(k.Name)));
            return QString::number(desc ? -c : c);
          });
          EXPECT_EQ(direct.toStdString(), general.toStdString()) << Describe(a->Value(t.Field(k.Name))).toStdString() << " against "
                                     << Describe(b->Value(t.Field(k.Name))).toStdString();
          EXPECT_EQ(direct.toStdString(), values.toStdString());
        }
    }
  }
}

// Comparisons of a field with constants and with another field give the same verdict for the
// native field and its twin, case-sensitive and not, errors included.
TEST(MemTableRowRead, FilterVerdictsByRowsAsByValues) {
  TTable t;
  const char* const operators[] = {"=", "<>", "<", ">", "<=", ">="};
  const char* const constants[] = {"0", "7", "-1", "2.5", "-32768", "2147483647", "9007199254740993",
                                   "45000.5", "'abc'", "'сосед'", "''", "'ABC'", "'5'", "NULL"};
  struct TShape {
    const char* Left;
    const char* Right;
  };
  for (bool caseInsensitive : {false, true}) {
    t.Table.SetFilterOptions(caseInsensitive ? TFilterOptions{foCaseInsensitive} : TFilterOptions{});
    TDataSetExprParserEh parser(&t.Table, dsptFilterEh);
    // The verdict on each record, or nothing when the expression does not parse (the parser
    // checks a field's type against the constant's, which a variant field never fails).
    auto verdicts = [&](const String& expression) -> std::optional<std::string> {
      try {
        parser.ParseExpression(expression);
      } catch (const Exception&) {
        return std::nullopt;
      }
      String all;
      for (TMemoryRecordEh* rec : t.List->Records())
        all += Outcome([&] { return String(parser.IsCurRecordInFilter(rec) ? QStringLiteral("T") : QStringLiteral("F")); }) +
               QStringLiteral("; ");
      return all.toStdString();
    };
    auto expectSame = [&](const String& direct, const String& general) {
      const std::optional<std::string> d = verdicts(direct);
      if (d)
        EXPECT_EQ(*d, verdicts(general).value_or("not parsed")) << direct.toStdString();
    };
    for (const TKind& k : Kinds()) {
      for (const char* op : operators) {
        for (const char* c : constants) {
          const String name = QString::fromLatin1(k.Name);
          const String constant = QString::fromUtf8(c);
          const String o = QString::fromLatin1(op);
          for (const TShape& shape : {TShape{"F", "C"}, TShape{"C", "F"}}) {
            auto text = [&](const String& field) {
              return (shape.Left[0] == 'F' ? field : constant) + QLatin1Char(' ') + o + QLatin1Char(' ') +
                     (shape.Left[0] == 'F' ? constant : field);
            };
            expectSame(text(name), text(Twin(k.Name)));
          }
        }
        // Conjunctions, disjunctions and negations of such comparisons.
        for (const TKind& other : Kinds()) {
          for (const char* shape : {"%1 %3 7 AND %2 <= 2.5", "%1 %3 0 AND %2 > -1 AND %1 <> 2147483647",
                                    "%1 %3 0 OR %2 > 5", "NOT (%1 %3 -1) AND %2 >= 0"}) {
            const String text = QString::fromLatin1(shape);
            const String direct = text.arg(QString::fromLatin1(k.Name), QString::fromLatin1(other.Name),
                                           QString::fromLatin1(op));
            const String general = text.arg(Twin(k.Name), Twin(other.Name), QString::fromLatin1(op));
            expectSame(direct, general);
          }
        }
        // The field against every other field of numbers or texts.
        for (const TKind& other : Kinds()) {
          const String direct = QString::fromLatin1(k.Name) + QLatin1Char(' ') + QString::fromLatin1(op) +
                                QLatin1Char(' ') + QString::fromLatin1(other.Name);
          const String general = Twin(k.Name) + QLatin1Char(' ') + QString::fromLatin1(op) + QLatin1Char(' ') +
                                 Twin(other.Name);
          expectSame(direct, general);
        }
      }
    }
  }
}

// SUM, COUNT, MIN, MAX and AVG of a field and of its twin have the same value and type (or
// raise the same error), over fields with values kept aside and over fields of native values only.
TEST(MemTableRowRead, FieldAggregatesByRowsAsByValues) {
  const std::function<bool(const TKind&, const Variant&)> nativeOnly = NativelyStored;
  for (const auto& keep : {std::function<bool(const TKind&, const Variant&)>(), nativeOnly}) {
    TTable t(keep);
    TRecordsViewEh view(nullptr);
    view.SetMemTableData(t.Table.GetMemTableData());
    view.RefreshFilteredRecsList();
    ASSERT_EQ(view.GetCount(), t.List->GetCount());
    for (const TKind& k : Kinds())
      for (const char* func : {"SUM", "COUNT", "MIN", "MAX", "AVG"}) {
        auto aggregate = [&](const String& field) {
          return Outcome([&] { return Describe(view.CalcAggrFieldFunc(field.toUpper(), QString::fromLatin1(func))); });
        };
        EXPECT_EQ(aggregate(QString::fromLatin1(k.Name)).toStdString(), aggregate(Twin(k.Name)).toStdString())
            << func << "(" << k.Name << ")" << (keep ? " native only" : "");
        // The same through an aggregate expression.
        TDataSetExprParserEh parser(&t.Table, dsptAggregateEh);
        auto expression = [&](const String& field) -> std::optional<std::string> {
          try {
            parser.ParseExpression(QString::fromLatin1(func) + QLatin1Char('(') + field + QLatin1Char(')'));
          } catch (const Exception&) {
            return std::nullopt;
          }
          return Outcome([&] { return Describe(parser.CalcAggregateValue(&view)); }).toStdString();
        };
        if (const std::optional<std::string> direct = expression(QString::fromLatin1(k.Name)))
          EXPECT_EQ(*direct, expression(Twin(k.Name)).value_or("not parsed"))
              << func << "(" << k.Name << ") expression" << (keep ? " native only" : "");
      }
  }
}

// A view sorted by one field or two shows its records in the order the values themselves give
// (read through the twin fields), with Null and Empty first.
TEST(MemTableRowRead, ViewSortsByRowsInValueOrder) {
  TTable t(NativelyStored);
  TRecordsViewEh view(nullptr);
  view.SetMemTableData(t.Table.GetMemTableData());
  const char* const orders[][2] = {{"Small", nullptr}, {"Int", nullptr},  {"Large", nullptr}, {"Float", nullptr},
                                   {"D", nullptr},     {"Str", nullptr},  {"Wide", nullptr},  {"Str", "Int"},
                                   {"Int", "Str"},     {"Float", "Wide"}, {"Curr", "D"}};
  for (const auto& order : orders) {
    for (bool desc : {false, true}) {
      String text = QString::fromLatin1(order[0]) + (desc ? QStringLiteral(" DESC") : String());
      TOrderByList byTwins;
      byTwins.Add(new TOrderByItemEh(t.TwinField(order[0]), desc));
      if (order[1]) {
        text += QStringLiteral(", ") + QString::fromLatin1(order[1]);
        byTwins.Add(new TOrderByItemEh(t.TwinField(order[1]), false));
      }
      SCOPED_TRACE(text.toStdString());
      view.SetSortOrder(String());
      view.SetSortOrder(text);
      ASSERT_EQ(view.GetCount(), t.List->GetCount());
      for (int i = 1; i < view.GetCount(); i++)
        EXPECT_LE(CompareRecordsByOrderEh(view.GetViewRecord(i - 1), view.GetViewRecord(i), &byTwins), 0) << "at " << i;
    }
  }
}

// An index over texts finds exactly the records whose text equals the one looked up (same
// characters; texts that differ only in case or in a character's form are other keys), for
// texts present once, several times and not at all.
TEST(MemTableRowRead, TextIndexFindsEqualTextsOnly) {
  // Empty is not comparable with a text: a search meeting it raises.
  TTable t([](const TKind&, const Variant& v) { return !v.IsEmpty(); });
  TMTIndexEh* index = t.List->IndexesItems()->Add();
  index->SetFields(QStringLiteral("Str"));
  index->SetActive(true);
  const int field = t.Field("Str");
  const Variant lookups[] = {Typed(QStringLiteral("сосед"), varString), Typed(QStringLiteral("Сосед"), varString),
                             Typed(QStringLiteral("ёлка"), varString),  Variant(QStringLiteral("Ёлка")),
                             Typed(QStringLiteral("abc"), varString),   Typed(QStringLiteral("abc "), varString),
                             Variant(QStringLiteral("Ωμέγα 日本")),      Typed(String(), varString),
                             Typed(QStringLiteral("нет такого"), varString)};
  for (const Variant& key : lookups) {
    SCOPED_TRACE(key.ToString().toStdString());
    std::vector<TMemoryRecordEh*> found;
    index->FillMatchedRecsList(key, found);
    std::vector<TMemoryRecordEh*> expected;
    for (TMemoryRecordEh* rec : t.List->Records()) {
      const Variant v = rec->Value(field);
      if (v.IsStr() && DBVarCompareValue(v, key) == DBVarEqualEh)
        expected.push_back(rec);
    }
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    for (TMemoryRecordEh* rec : found)
      EXPECT_EQ(rec->Value(field).ToString(), key.ToString());
  }
}
