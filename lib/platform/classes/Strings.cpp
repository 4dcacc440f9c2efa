// TStrings and TStringList.
#include "classes/Strings.h"

#include "classes/Filer.h"
#include "classes/Streams.h"
#include "system/Codec1251.h"
#include "system/Exceptions.h"
#include "system/ScopeGuard.h"
#include "system/SysConst.h"

#include <QStringDecoder>

#include <algorithm>

// Decodes text bytes: byte-order marks first, then UTF-8 when valid, else code page 1251.
String DecodeTextBytes(const QByteArray& bytes);

// Checks run in a fixed order: a leading FF FE pair decodes the rest as UTF-16LE and a leading EF
// BB BF decodes the rest as UTF-8. Only without either mark is the whole buffer tried as UTF-8.
// For example, bytes C3 A9 decode as UTF-8, while a lone byte that forms no valid UTF-8 sequence
// sends the whole buffer to the 1251 decoder.
String DecodeTextBytes(const QByteArray& bytes) {
  if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE) {
    QStringDecoder dec(QStringDecoder::Utf16LE);
    return dec.decode(bytes.mid(2));
  }
  if (bytes.size() >= 3 && uchar(bytes[0]) == 0xEF && uchar(bytes[1]) == 0xBB && uchar(bytes[2]) == 0xBF)
    return String::fromUtf8(bytes.mid(3));
  QStringDecoder dec(QStringDecoder::Utf8);
  String text = dec.decode(bytes);
  // hasError is set by any invalid sequence anywhere in the buffer, so one bad byte switches the
  // entire text to code page 1251, not just that byte.
  if (!dec.hasError()) return text;
  return Cp1251ToString(bytes);
}

// ---- TStrings ---------------------------------------------------------------------------

namespace {
// Holds an update bracket open for a scope, closing it on every path.
struct TUpdateBracket {
  // BeginUpdate runs on construction and EndUpdate in the destructor, so an exception thrown
  // between them still closes the bracket and the update count stays balanced.
  explicit TUpdateBracket(TStrings* s) : S(s) { S->BeginUpdate(); }
  ~TUpdateBracket() { S->EndUpdate(); }
  TUpdateBracket(const TUpdateBracket&) = delete;
  TUpdateBracket& operator=(const TUpdateBracket&) = delete;
  TStrings* S;
};
}  // namespace

TStrings::~TStrings() = default;

void TStrings::Error(const char* msg, int data) const {
  // The message template's "%d" is replaced by the number; a template without it is raised
  // unchanged.
  throw EStringListError(String::fromLatin1(msg).replace(QLatin1String("%d"), QString::number(data)));
}

void TStrings::Put(int index, const String& s) {
  // The object is read before Delete removes the line; the bracket makes the Delete and
  // InsertObject pair count as a single change.
  TObject* obj = GetObject(index);
  TUpdateBracket bracket(this);
  Delete(index);
  InsertObject(index, s, obj);
}

// The base keeps no objects: GetObject always gives null and PutObject discards what it is given.
TObject* TStrings::GetObject(int) const { return nullptr; }

void TStrings::PutObject(int, TObject*) {}

void TStrings::InsertObject(int index, const String& s, TObject* aObject) {
  Insert(index, s);
  PutObject(index, aObject);
}

int TStrings::IndexOf(const String& s) const {
  // This is a linear scan using CompareStrings, which is case-insensitive in the base, and it
  // returns the first match.
  for (int i = 0; i < GetCount(); ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

int TStrings::Add(const String& s) {
  int result = GetCount();
  Insert(result, s);
  return result;
}

int TStrings::AddObject(const String& s, TObject* aObject) {
  int result = Add(s);
  PutObject(result, aObject);
  return result;
}

void TStrings::Exchange(int index1, int index2) {
  TUpdateBracket bracket(this);
  // The first line's text and object are saved before Put overwrites index1; both texts and both
  // objects are swapped.
  String s1 = Get(index1);
  TObject* o1 = GetObject(index1);
  Put(index1, Get(index2));
  PutObject(index1, GetObject(index2));
  Put(index2, s1);
  PutObject(index2, o1);
}

void TStrings::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  TUpdateBracket bracket(this);
  String s = Get(curIndex);
  TObject* o = GetObject(curIndex);
  // newIndex counts positions after the removal. With A,B,C, Move(0,2) gives B,C,A and Move(2,0)
  // gives C,A,B.
  Delete(curIndex);
  InsertObject(newIndex, s, o);
}

String TStrings::GetTextStr() const {
  String result;
  for (int i = 0; i < GetCount(); ++i) {
    result += Get(i);
    // Every line, the last included, is followed by the break, so an empty list gives an empty
    // string.
    result += kSLineBreak;
  }
  return result;
}

void TStrings::SetTextStr(const String& value) {
  TUpdateBracket bracket(this);
  Clear();
  int start = 0;
  const int n = int(value.size());
  // CR, LF or CRLF ends a line. "a\r\nb\n\nc" gives a, b, empty, c, but "a\n\rb" gives a, empty,
  // b, because LF followed by CR counts as two breaks. A break at the very end adds no empty line.
  while (start < n) {
    int end = start;
    while (end < n && value[end] != QLatin1Char('\r') && value[end] != QLatin1Char('\n')) ++end;
    Add(value.mid(start, end - start));
    if (end < n && value[end] == QLatin1Char('\r')) ++end;
    if (end < n && value[end] == QLatin1Char('\n')) ++end;
    start = end;
  }
}

void TStrings::AddStrings(const TStrings* strings) {
  if (strings == nullptr) return;
  TUpdateBracket bracket(this);
  // Object pointers are copied, not the objects they point to.
  for (int i = 0; i < strings->GetCount(); ++i) AddObject(strings->Get(i), strings->GetObject(i));
}

void TStrings::AddStrings(const QStringList& strings) {
  TUpdateBracket bracket(this);
  for (const String& s : strings) Add(s);
}

void TStrings::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TStrings*>(source);
  if (src == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  // Assigning a list to itself returns here, because Clear would otherwise empty the source before
  // it is copied.
  if (src == this) return;
  TUpdateBracket bracket(this);
  Clear();
  // Only the three separator characters and the lines are copied.
  FDelimiter = src->FDelimiter;
  FQuoteChar = src->FQuoteChar;
  FNameValueSeparator = src->FNameValueSeparator;
  AddStrings(src);
}

bool TStrings::Equals(const TStrings* strings) const {
  if (strings == nullptr || strings->GetCount() != GetCount()) return false;
  // Comparison is exact with !=, whatever CompareStrings does, and objects are not compared.
  for (int i = 0; i < GetCount(); ++i)
    if (Get(i) != strings->Get(i)) return false;
  return true;
}

int TStrings::IndexOfName(const String& name) const {
  for (int i = 0; i < GetCount(); ++i) {
    String s = Get(i);
    int p = s.indexOf(FNameValueSeparator);
    // The name is the text before the first separator, compared through CompareStrings; a line
    // without a separator never matches.
    if (p >= 0 && CompareStrings(s.left(p), name) == 0) return i;
  }
  return -1;
}

int TStrings::IndexOfObject(TObject* aObject) const {
  for (int i = 0; i < GetCount(); ++i)
    if (GetObject(i) == aObject) return i;
  return -1;
}

void TStrings::BeginUpdate() {
  // Only the outermost BeginUpdate and EndUpdate reach SetUpdateState. An EndUpdate with no open
  // bracket is ignored.
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  if (FUpdateCount == 0) return;
  --FUpdateCount;
  if (FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

int TStrings::CompareStrings(const String& s1, const String& s2) const { return AnsiCompareText(s1, s2); }

String TStrings::GetCommaText() const {
  // The const method temporarily swaps in a comma and a double quote on the object itself, then
  // puts the caller's characters back.
  TStrings* self = const_cast<TStrings*>(this);
  QChar d = FDelimiter, q = FQuoteChar;
  self->FDelimiter = QLatin1Char(',');
  self->FQuoteChar = QLatin1Char('"');
  String result = GetDelimitedText();
  self->FDelimiter = d;
  self->FQuoteChar = q;
  return result;
}

void TStrings::SetCommaText(const String& value) {
  QChar d = FDelimiter, q = FQuoteChar;
  FDelimiter = QLatin1Char(',');
  FQuoteChar = QLatin1Char('"');
  // Finally restores the caller's delimiter and quote even when SetDelimitedText throws.
  auto restore = Finally([&] {
    FDelimiter = d;
    FQuoteChar = q;
  });
  SetDelimitedText(value);

}

String TStrings::GetDelimitedText() const {
  const int count = GetCount();
  // A single empty line is written as two quote characters, so reading it back gives one empty
  // item rather than none.
  if (count == 1 && Get(0).isEmpty()) return String(FQuoteChar) + FQuoteChar;
  String result;
  for (int i = 0; i < count; ++i) {
    String s = Get(i);
    bool quote = false;
    for (QChar c : s)
      if (c.unicode() <= ' ' || c == FQuoteChar || c == FDelimiter) {
        quote = true;
        break;
      }
    if (quote) s = AnsiQuotedStr(s, FQuoteChar);
    if (i > 0) result += FDelimiter;
    result += s;
  }
  return result;
}

// Items are separated by the delimiter or by blanks and control characters; a quoted item may
// hold anything, a doubled quote standing for one.
void TStrings::SetDelimitedText(const String& value) {
  TUpdateBracket bracket(this);
  Clear();
  const int n = int(value.size());
  int p = 0;
  auto skipBlanks = [&] {
    while (p < n && value[p].unicode() > 0 && value[p].unicode() <= ' ') ++p;
  };
  skipBlanks();
  while (p < n) {
    String item;
    // An unclosed quote takes the rest of the text. Text directly after a closing quote starts a
    // new item, since only blanks and one delimiter are skipped between items.
    if (value[p] == FQuoteChar) {
      ++p;
      while (p < n) {
        if (value[p] == FQuoteChar) {
          if (p + 1 < n && value[p + 1] == FQuoteChar) {
            item += FQuoteChar;
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        item += value[p++];
      }
    } else {
      int start = p;
      while (p < n && value[p].unicode() > ' ' && value[p] != FDelimiter) ++p;
      item = value.mid(start, p - start);
    }
    Add(item);
    skipBlanks();
    if (p < n && value[p] == FDelimiter) {
      ++p;
      // This pairs with GetDelimitedText, which writes a trailing empty item unquoted. For
      // example, "a," reads back as "a" and an empty item, and "a,,b" gives an empty middle item.
      if (p >= n) Add(String());  // a delimiter at the very end leaves an empty item
      skipBlanks();
    }
  }
}

String TStrings::GetName(int index) const {
  String s = Get(index);
  int p = s.indexOf(FNameValueSeparator);
  return p >= 0 ? s.left(p) : String();
}

String TStrings::GetValue(const String& name) const {
  int i = IndexOfName(name);
  if (i < 0) return String();
  // The value starts after as many characters as Name has, plus the one-character separator.
  return Get(i).mid(name.size() + 1);
}

void TStrings::SetValue(const String& name, const String& value) {
  int i = IndexOfName(name);
  // An empty value removes the line, and does nothing if the name is absent; otherwise the line is
  // replaced in place or appended.
  if (!value.isEmpty()) {
    String line = name + FNameValueSeparator + value;
    if (i < 0)
      Add(line);
    else
      Put(i, line);
  } else if (i >= 0) {
    Delete(i);
  }
}

String TStrings::GetValueFromIndex(int index) const {
  String s = Get(index);
  int p = s.indexOf(FNameValueSeparator);
  return p >= 0 ? s.mid(p + 1) : String();
}

void TStrings::SetValueFromIndex(int index, const String& value) {
  // An empty value deletes the line. A line without a separator has an empty name, so it becomes
  // the separator followed by the value.
  if (value.isEmpty()) {
    Delete(index);
    return;
  }
  Put(index, GetName(index) + FNameValueSeparator + value);
}

QStringList TStrings::ToStringList() const {
  QStringList result;
  for (int i = 0; i < GetCount(); ++i) result << Get(i);
  return result;
}

void TStrings::LoadFromFile(const String& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

void TStrings::LoadFromStream(TStream* stream) {
  // Only the bytes from the current position to the end are read; none left means the list is
  // cleared.
  std::int64_t size = stream->GetSize() - stream->GetPosition();
  QByteArray bytes;
  if (size > 0) {
    bytes.resize(qsizetype(size));
    stream->ReadBuffer(bytes.data(), size);
  }
  SetTextStr(DecodeTextBytes(bytes));
}

void TStrings::SaveToFile(const String& fileName) const {
  TMemoryStream stream;
  SaveToStream(&stream);
  // The text is built in memory as UTF-8 without a byte-order mark, so a failed write leaves the
  // old file with its old bytes.
  WriteWholeFile(fileName, stream.ToByteArray());
}

void TStrings::SaveToStream(TStream* stream) const {
  QByteArray bytes = GetTextStr().toUtf8();
  stream->WriteBuffer(bytes.constData(), bytes.size());
}

void TStrings::DefineProperties(TFiler* filer) {
  filer->DefineProperty(
      QStringLiteral("Strings"), [this](TReader* r) { ReadData(r); }, [this](TWriter* w) { WriteData(w); },
      GetCount() > 0);
}

void TStrings::ReadData(TReader* reader) {
  reader->ReadListBegin();
  TUpdateBracket bracket(this);
  Clear();
  while (!reader->EndOfList()) Add(reader->ReadString());
  reader->ReadListEnd();
}

void TStrings::WriteData(TWriter* writer) {
  writer->WriteListBegin();
  for (int i = 0; i < GetCount(); ++i) writer->WriteString(Get(i));
  writer->WriteListEnd();
}

// ---- TStringList ----------------------------------------------------------------------

TStringList::~TStringList() {
  // With both handlers null, Changed and Changing call nothing from here on.
  OnChange = nullptr;
  OnChanging = nullptr;
  // Owned objects are deleted only when FOwnsObjects is set.
  if (FOwnsObjects)
    for (TItem& item : FItems) delete item.Object;
}

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= int(FItems.size())) Error(SListIndexError, index);
}

void TStringList::ReleaseObject(TObject* aObject) {
  if (FOwnsObjects) delete aObject;
}

String TStringList::Get(int index) const {
  CheckIndex(index);
  return FItems[size_t(index)].Text;
}

void TStringList::Put(int index, const String& s) {
  // Changing text in a sorted list is refused because it could break the order. Unlike the base
  // Put, the line's object is kept.
  if (FSorted) Error(SSortedListError, 0);
  CheckIndex(index);
  Changing();
  FItems[size_t(index)].Text = s;
  Changed();
}

TObject* TStringList::GetObject(int index) const {
  CheckIndex(index);
  return FItems[size_t(index)].Object;
}

void TStringList::PutObject(int index, TObject* aObject) {
  CheckIndex(index);
  Changing();
  // The previous pointer is overwritten, not released.
  FItems[size_t(index)].Object = aObject;
  Changed();
}

void TStringList::Clear() {
  if (FItems.empty()) return;
  Changing();
  std::vector<TItem> old;
  // FItems is already empty while the owned objects are deleted, and one Changing and Changed pair
  // covers the whole clear. An empty list fires neither.
  old.swap(FItems);
  for (TItem& item : old) ReleaseObject(item.Object);
  Changed();
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  Changing();
  // The pointer is taken before the erase and released after it.
  TObject* obj = FItems[size_t(index)].Object;
  FItems.erase(FItems.begin() + index);
  ReleaseObject(obj);
  Changed();
}

void TStringList::Insert(int index, const String& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const String& s, TObject* aObject) {
  if (FSorted) Error(SSortedListError, 0);
  // An index equal to the count appends.
  if (index < 0 || index > int(FItems.size())) Error(SListIndexError, index);
  InsertItem(index, s, aObject);
}

// This does no checks, so AddObject can insert at the sorted position that Find chose.
void TStringList::InsertItem(int index, const String& s, TObject* aObject) {
  Changing();
  FItems.insert(FItems.begin() + index, TItem{s, aObject});
  Changed();
}

int TStringList::IndexOf(const String& s) const {
  if (!FSorted) return TStrings::IndexOf(s);
  int index = -1;
  return Find(s, index) ? index : -1;
}

int TStringList::Add(const String& s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const String& s, TObject* aObject) {
  int index = int(FItems.size());
  // Unsorted lists append. Sorted ones take Find's position: dupIgnore returns the existing index
  // without adding, dupError raises, and dupAccept inserts before the equal entries.
  if (FSorted && Find(s, index)) {
    if (FDuplicates == dupIgnore) return index;
    if (FDuplicates == dupError) Error(SDuplicateString, 0);
  }
  InsertItem(index, s, aObject);
  return index;
}

void TStringList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  Changing();
  // Whole items are swapped, objects with them, and nothing checks the sorted flag.
  std::swap(FItems[size_t(index1)], FItems[size_t(index2)]);
  Changed();
}

// Binary search; with duplicates accepted or ignored the first equal entry is reported.
bool TStringList::Find(const String& s, int& index) const {
  bool found = false;
  // Equal or greater entries move hi down, so lo ends at the first entry not less than s. With
  // ["a","b","d"], finding "c" ends at index 2, not found. Outside dupAccept, setting lo to mid
  // ends the loop at that equal entry.
  int lo = 0, hi = int(FItems.size()) - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = CompareStrings(FItems[size_t(mid)].Text, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        if (FDuplicates != dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

void TStringList::Sort() {
  CustomSort([](TStringList* list, int a, int b) {
    return list->CompareStrings(list->FItems[size_t(a)].Text, list->FItems[size_t(b)].Text);
  });
}

void TStringList::CustomSort(const TStringListSortCompare& compare) {
  if (FItems.size() < 2) return;
  Changing();
  // Sort positions with the caller's comparison, which looks items up by index.
  std::vector<int> order(FItems.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  // compare reads items by index from FItems, which stays unchanged until the swap. The sort is
  // stable, so equal items keep their order. Lists with fewer than two items fire no events.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(this, a, b) < 0; });
  std::vector<TItem> sorted;
  sorted.reserve(FItems.size());
  for (int i : order) sorted.push_back(FItems[size_t(i)]);
  FItems.swap(sorted);
  Changed();
}

void TStringList::SetSorted(bool value) {
  if (FSorted == value) return;
  // Turning sorting off keeps the current order.
  if (value) Sort();
  FSorted = value;
}

void TStringList::SetCaseSensitive(bool value) {
  if (FCaseSensitive == value) return;
  FCaseSensitive = value;
  // A sorted list is re-sorted under the new comparison.
  if (FSorted) Sort();
}

void TStringList::Changed() {
  if (GetUpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (GetUpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::SetUpdateState(bool updating) {
  // BeginUpdate calls this before raising the count and EndUpdate after lowering it to zero, so
  // each outer bracket fires one OnChanging and one OnChange, and the changes inside it fire none.
  if (updating)
    Changing();
  else
    Changed();
}

int TStringList::CompareStrings(const String& s1, const String& s2) const {
  return FCaseSensitive ? AnsiCompareStr(s1, s2) : AnsiCompareText(s1, s2);
}
