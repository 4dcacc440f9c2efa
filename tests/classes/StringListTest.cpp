// TStringList: sorting and duplicates, case sensitivity, comma and delimited text,
// name=value access, change events and update brackets, objects and index errors.
#include "TestComponents.h"
#include "classes/Streams.h"
#include "classes/Strings.h"
#include "system/Codec1251.h"
#include "system/Exceptions.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

// Each case sorts "c", "a" and "b" and then adds one more line. Under dupError that line is "B",
// which the case-insensitive default counts as a duplicate of "b". dupIgnore must drop the second
// "b" and dupAccept must keep it.
TEST(StringListTest, SortedAddAppliesTheDuplicatesRule) {
  struct TCase {
    TDuplicates Dup;
    bool Raises;
    const char* Result;
  };
  const TCase cases[] = {{dupIgnore, false, "a,b,c"}, {dupAccept, false, "a,b,b,c"}, {dupError, true, "a,b,c"}};
  for (const TCase& c : cases) {
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(c.Dup);
    list.Add(QStringLiteral("c"));
    list.Add(QStringLiteral("a"));
    list.Add(QStringLiteral("b"));
    if (c.Raises) {
      try {
        list.Add(QStringLiteral("B"));
        // This is reached only if Add returned normally, so a missing exception fails the case
        // instead of passing silently.
        ADD_FAILURE();
      } catch (const EStringListError& e) {
        EXPECT_EQ(e.GetMessage(), QStringLiteral("String list does not allow duplicates"));
      }
    } else {
      list.Add(QStringLiteral("b"));
    }
    // The rule's number names the failing case. Under dupError the refused add must leave the list
    // unchanged.
    EXPECT_EQ(list.GetCommaText(), String::fromLatin1(c.Result)) << int(c.Dup);
  }
}

TEST(StringListTest, FindAndIndexOfFollowCaseSensitivity) {
  TStringList list;
  list.SetSorted(true);
  list.SetDuplicates(dupAccept);
  // dupAccept keeps both "Вода" and "вода", which compare equal while the list ignores case.
  for (const char* s : {"Вода", "вода", "Ток", "апрель"}) list.Add(String::fromUtf8(s));
  int index = -1;
  // Find reports a match and writes its position into index. Either spelling may be the one found,
  // so the check lowers the line before comparing.
  EXPECT_TRUE(list.Find(QStringLiteral("ВОДА"), index));
  EXPECT_EQ(list[index].toLower(), QStringLiteral("вода"));
  EXPECT_EQ(list.IndexOf(QStringLiteral("ток")), list.IndexOf(QStringLiteral("Ток")));
  // With case sensitivity on, "ток" and "ТОК" no longer match the stored "Ток".
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf(QStringLiteral("ток")), -1);
  EXPECT_FALSE(list.Find(QStringLiteral("ТОК"), index));
  EXPECT_EQ(list[0], QStringLiteral("апрель"));  // Russian collation puts it first
}

TEST(StringListTest, SortedListsRefuseInsertAndPut) {
  TStringList list;
  // The line is added before sorting is turned on, so the refusals come from the sorted state and
  // not from an empty list.
  list.Add(QStringLiteral("x"));
  list.SetSorted(true);
  EXPECT_THROW(list.Insert(0, QStringLiteral("y")), EStringListError);
  EXPECT_THROW(list.Put(0, QStringLiteral("y")), EStringListError);
}

TEST(StringListTest, IndexErrorsNameTheIndex) {
  TStringList list;
  list.Add(QStringLiteral("a"));
  // -1 lies below the range, 1 equals the count and 5 is far past it. Each message must carry the
  // index through %1.
  const int bad[] = {-1, 1, 5};
  for (int i : bad) {
    try {
      list.Get(i);
      ADD_FAILURE() << i;
    } catch (const EStringListError& e) {
      EXPECT_EQ(e.GetMessage(), QStringLiteral("List index out of bounds (%1)").arg(i));
    }
  }
  EXPECT_THROW(list.Delete(1), EStringListError);
  // With a count of 1, position 2 lies past the end for Insert as well.
  EXPECT_THROW(list.Insert(2, QStringLiteral("z")), EStringListError);
}

TEST(StringListTest, CommaTextParsesAndQuotes) {
  struct TCase {
    const char* Text;
    std::vector<const char*> Items;
  };
  // The cases cover quoting with doubled quotes and blanks as separators outside quotes. They also
  // cover empty fields between and after commas and blanks trimmed around items. An empty text
  // gives no items, while a pair of quotes gives one empty item.
  const TCase cases[] = {
      {"a,b,c", {"a", "b", "c"}},
      {"a b", {"a", "b"}},  // blanks separate too
      {"\"a b\",c", {"a b", "c"}},
      {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
      {"a,,b", {"a", "", "b"}},
      {"a,", {"a", ""}},
      {"  a  ,  b  ", {"a", "b"}},
      {"", {}},
      {"\"\"", {""}},
  };
  for (const TCase& c : cases) {
    TStringList list;
    list.SetCommaText(String::fromUtf8(c.Text));
    // ASSERT ends the case when the count differs, so the loop never indexes past the parsed
    // items.
    ASSERT_EQ(list.GetCount(), int(c.Items.size())) << c.Text;
    for (size_t i = 0; i < c.Items.size(); ++i) EXPECT_EQ(list[int(i)], String::fromUtf8(c.Items[i])) << c.Text;
  }
  TStringList out;
  for (const char* s : {"plain", "with space", "q\"uote", "comma,in"}) out.Add(String::fromLatin1(s));
  // Items holding a blank, a quote or a comma are wrapped in quotes, with inner quotes doubled.
  // "plain" stays bare.
  EXPECT_EQ(out.GetCommaText(), QStringLiteral("plain,\"with space\",\"q\"\"uote\",\"comma,in\""));
  TStringList back;
  // Parsing what GetCommaText wrote must give back the same lines.
  back.SetCommaText(out.GetCommaText());
  EXPECT_TRUE(back.Equals(&out));
}

TEST(StringListTest, DelimitedTextUsesItsOwnDelimiterAndQuote) {
  TStringList list;
  // With these settings, 'a;b' is one item, and writing it quotes it again because it holds the
  // delimiter.
  list.SetDelimiter(QLatin1Char(';'));
  list.SetQuoteChar(QLatin1Char('\''));
  list.SetDelimitedText(QStringLiteral("1;'a;b';3"));
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list[1], QStringLiteral("a;b"));
  EXPECT_EQ(list.GetDelimitedText(), QStringLiteral("1;'a;b';3"));
}

TEST(StringListTest, NamesAndValues) {
  TStringList list;
  // The trailing break adds no empty line, which is why "KS" later lands at index 3.
  list.SetText(QStringLiteral("Port=3\nLev0=dwam\nnovalue\n"));
  // Name lookup ignores case, so "port" finds "Port=3".
  EXPECT_EQ(list.GetValue(QStringLiteral("port")), QStringLiteral("3"));
  EXPECT_EQ(list.GetName(1), QStringLiteral("Lev0"));
  // A line without '=' has an empty name.
  EXPECT_EQ(list.GetName(2), String());
  EXPECT_EQ(list.GetValueFromIndex(1), QStringLiteral("dwam"));
  list.SetValue(QStringLiteral("Port"), QStringLiteral("5"));
  // A name not present is appended as a new "KS=0" line at the end.
  list.SetValue(QStringLiteral("KS"), QStringLiteral("0"));
  EXPECT_EQ(list.IndexOfName(QStringLiteral("KS")), 3);
  list.SetValue(QStringLiteral("Lev0"), String());  // an empty value removes the line
  EXPECT_EQ(list.GetText(), QStringLiteral("Port=5") + kSLineBreak + QStringLiteral("novalue") + kSLineBreak +
                                QStringLiteral("KS=0") + kSLineBreak);
}

TEST(StringListTest, TextSplitsAtEveryKindOfLineEnd) {
  TStringList list;
  // CRLF, a lone CR and a lone LF each end a line, and the last line needs no terminator.
  list.SetText(QStringLiteral("a\r\nb\rc\nd"));
  EXPECT_EQ(list.GetCommaText(), QStringLiteral("a,b,c,d"));
}

TEST(StringListTest, LoadFromStreamRecognisesTheEncoding) {
  QStringEncoder utf16(QStringEncoder::Utf16LE);
  const String text = QStringLiteral("Ток\r\nНапряжение");
  struct TCase {
    const char* Name;
    QByteArray Bytes;
  };
  // The same text comes as four byte forms, two with a byte-order mark and two without. The
  // unmarked ones must be told apart by their bytes alone.
  const TCase cases[] = {{"utf-16le with mark", QByteArray("\xFF\xFE", 2) + QByteArray(utf16.encode(text))},
                        {"utf-8 with mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
                        {"utf-8", text.toUtf8()},
                        {"code page 1251", StringToCp1251(text)}};
  for (const TCase& c : cases) {
    TMemoryStream s;
    s.LoadFromBytes(c.Bytes);
    TStringList list;
    list.LoadFromStream(&s);
    EXPECT_EQ(list.GetCommaText(), QStringLiteral("Ток,Напряжение")) << c.Name;
  }
}

TEST(StringListTest, ChangeEventsAndUpdateBrackets) {
  TStringList list;
  // These count OnChanging and OnChange calls.
  int changing = 0, changed = 0;
  list.OnChanging = [&](TObject*) { ++changing; };
  list.OnChange = [&](TObject*) { ++changed; };
  list.Add(QStringLiteral("a"));
  EXPECT_EQ(changing, 1);
  EXPECT_EQ(changed, 1);
  // Brackets nest. The inner EndUpdate reports nothing, and the outer one reports a single pair
  // for both edits.
  list.BeginUpdate();
  list.BeginUpdate();
  list.Add(QStringLiteral("b"));
  list.Delete(0);
  list.EndUpdate();
  EXPECT_EQ(changed, 1) << "nothing is reported inside the bracket";
  list.EndUpdate();
  EXPECT_EQ(changing, 2);
  EXPECT_EQ(changed, 2);
  list.SetCommaText(QStringLiteral("x,y,z"));  // a whole replacement reports once
  EXPECT_EQ(changed, 3);
}

TEST(StringListTest, ObjectsTravelWithTheirLinesAndOwnedOnesAreFreed) {
  using Counted = TCountedObject;
  // The counter is static, so it is reset in case earlier code left objects alive.
  Counted::Alive = 0;
  {
    TStringList list;
    list.SetOwnsObjects(true);
    // b is created separately so its pointer can be checked after sorting.
    auto* b = new Counted;
    list.AddObject(QStringLiteral("b"), new Counted);
    list.AddObject(QStringLiteral("a"), b);
    // Sorting moves "a" to index 0 together with its object.
    list.SetSorted(true);
    EXPECT_EQ(list.Objects(0), b);
    EXPECT_EQ(list.IndexOfObject(b), 0);
    // Deleting "b" from an owning list frees its object and leaves only b alive. Leaving the scope
    // then destroys the list, which frees b.
    list.Delete(1);
    EXPECT_EQ(Counted::Alive, 1);
  }
  EXPECT_EQ(Counted::Alive, 0);
}

TEST(StringListTest, AssignCopiesLinesAndObjects) {
  TStringList a, b;
  TObject marker;
  a.AddObject(QStringLiteral("x"), &marker);
  a.Add(QStringLiteral("y"));
  b.Add(QStringLiteral("old"));
  // Assign drops b's "old" line. The object pointer is carried over, so it still points at marker.
  b.Assign(&a);
  EXPECT_TRUE(b.Equals(&a));
  EXPECT_EQ(b.Objects(0), &marker);
}

}  // namespace
