// A view sorted by one text field shows its texts in AnsiCompareStr's order, Null and Empty first
// going up and last going down. The sort orders most records by the first bytes of their
// collation keys alone, so the texts here are made to tie there: long shared starts that differ
// further on, case variants, a letter composed and decomposed (equal keys, other characters) and
// the very same text many times, among Null and Empty, for a few records and for many.
#include "grid/memtable/MemTableEh.h"
#include "system/TextSortKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace {

const String kComposed = String(QChar(0x0451));                    // ё
const String kDecomposed = String(QChar(0x0435)) + QChar(0x0308);  // е + combining diaeresis

// Every text the records hold: starts long enough to fill the keys' first bytes alike, and ends
// that tell the texts apart.
const std::vector<String>& Texts() {
  static const std::vector<String> kTexts = [] {
    const String starts[] = {QStringLiteral("Станция защиты "), QStringLiteral("станция защиты "),
                             QStringLiteral("СТАНЦИЯ ЗАЩИТЫ "), QStringLiteral("Station protection "),
                             QStringLiteral("station protection "), kComposed + QStringLiteral("лочная игрушка "),
                             kDecomposed + QStringLiteral("лочная игрушка "), QStringLiteral("12 ток "),
                             QStringLiteral("Ab"), QStringLiteral("")};
    const String ends[] = {QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("120"), QStringLiteral("2"),
                           QStringLiteral("a"), QStringLiteral("A"),  QStringLiteral("б"),   QStringLiteral("Б"),
                           kComposed,          kDecomposed,          QStringLiteral(""),    QStringLiteral(" ")};
    std::vector<String> texts;
    for (const String& start : starts)
      for (const String& end : ends)
        texts.push_back(start + end);
    return texts;
  }();
  return kTexts;
}

// A table whose records hold the same value in a text field (S) and a variant field (V, where
// every value is kept aside and read the general way), and their number (N).
struct TTable {
  TMemTableEh Table{nullptr};
  TRecordsListEh* List = nullptr;
  std::vector<Variant> Values;  // by N

  explicit TTable(std::size_t count) {
    Table.GetFieldDefs()->Add(QStringLiteral("N"), ftInteger);
    Table.GetFieldDefs()->Add(QStringLiteral("S"), ftString, 60);
    Table.GetFieldDefs()->Add(QStringLiteral("V"), ftVariant);
    Table.CreateDataSet();
    List = Table.GetMemTableData()->GetRecordsList();
    std::mt19937 rng(static_cast<unsigned>(count));
    for (std::size_t i = 0; i < count; i++) {
      const int kind = std::uniform_int_distribution<int>(0, 19)(rng);
      const std::size_t text = std::uniform_int_distribution<std::size_t>(0, Texts().size() - 1)(rng);
      Values.push_back(kind == 0 ? Null() : kind == 1 ? Variant() : Variant(Texts()[text]));
      TMemoryRecordEh* rec = List->NewRecord();
      rec->Data()[0] = Variant(static_cast<int>(i));
      rec->Data()[1] = Values.back();
      rec->Data()[2] = Values.back();
      List->AddRecord(rec);
    }
  }
};

String Shown(const Variant& v) {
  if (v.IsNull())
    return QStringLiteral("<null>");
  if (v.IsEmpty())
    return QStringLiteral("<empty>");
  return v.ToString();
}

// The values in AnsiCompareStr's order, Null and Empty before (after, when descending) in the
// order of their names (a view leaves them in no defined order, so its own are put so too).
QStringList ExpectedOrder(const std::vector<Variant>& values, bool desc) {
  QStringList clear;
  QStringList texts;
  for (const Variant& v : values)
    (v.IsClear() ? clear : texts) << Shown(v);
  std::sort(clear.begin(), clear.end());
  std::stable_sort(texts.begin(), texts.end(), [&](const QString& a, const QString& b) {
    return desc ? AnsiCompareStr(a, b) > 0 : AnsiCompareStr(a, b) < 0;
  });
  return desc ? texts + clear : clear + texts;
}

QStringList ViewOrder(TRecordsViewEh& view, int field, int numberField, std::set<int>& numbers) {
  QStringList shown;
  QStringList clear;
  numbers.clear();
  for (int i = 0; i < view.GetCount(); i++) {
    const TMemoryRecordEh* rec = view.GetViewRecord(i);
    numbers.insert(rec->Value(numberField).ToInteger());
    const Variant v = rec->Value(field);
    if (v.IsClear()) {
      clear << Shown(v);
    } else {
      // The clear values stand together at one end: gathered where they stand, sorted by name.
      if (!clear.isEmpty() && !shown.isEmpty())
        return shown << QStringLiteral("<clear values on both sides of a text>");
      std::sort(clear.begin(), clear.end());
      shown << clear << Shown(v);
      clear.clear();
    }
  }
  std::sort(clear.begin(), clear.end());
  return shown << clear;
}

TEST(MemTableTextSort, TextsTiedInTheirKeysFirstBytesFollowTheCollation) {
  // The texts do tie where the sort must look past the keys' first bytes: first bytes equal
  // and the rest of the keys not, and whole keys equal for other characters.
  bool prefixTies = false;
  bool keyTies = false;
  std::vector<TTextSortKey> keys;
  for (const String& text : Texts())
    keys.push_back(TTextSortKey::Of(text));
  for (std::size_t a = 0; a < keys.size(); a++)
    for (std::size_t b = 0; b < keys.size(); b++) {
      const bool keysEqual = keys[a].Compare(keys[b]) == 0;
      prefixTies = prefixTies || (AnsiSortPrefix(Texts()[a]) == AnsiSortPrefix(Texts()[b]) && !keysEqual);
      keyTies = keyTies || (Texts()[a] != Texts()[b] && keysEqual);
    }
  ASSERT_TRUE(prefixTies);
  ASSERT_TRUE(keyTies);
  // 40 records stay below any radix pass; 3000 take them, with runs of hundreds of equal
  // first bytes.
  for (std::size_t count : {std::size_t(40), std::size_t(3000)}) {
    TTable t(count);
    TRecordsViewEh view(nullptr);
    view.SetMemTableData(t.Table.GetMemTableData());
    std::set<int> all;
    for (std::size_t i = 0; i < count; i++)
      all.insert(static_cast<int>(i));
    for (const char* field : {"S", "V"}) {
      for (bool desc : {false, true}) {
        const String order = QString::fromLatin1(field) + (desc ? QStringLiteral(" DESC") : String());
        SCOPED_TRACE(order.toStdString() + ", " + std::to_string(count) + " records");
        // Sorted afresh and over the other direction's order (the records then come in no
        // order of their place in memory).
        for (bool fresh : {true, false}) {
          if (fresh)
            view.SetSortOrder(String());
          else
            view.SetSortOrder(QString::fromLatin1(field) + (desc ? String() : QStringLiteral(" DESC")));
          view.SetSortOrder(order);
          std::set<int> numbers;
          EXPECT_EQ(ViewOrder(view, field[0] == 'S' ? 1 : 2, 0, numbers), ExpectedOrder(t.Values, desc));
          EXPECT_EQ(numbers, all);
        }
      }
    }
  }
}

}  // namespace
