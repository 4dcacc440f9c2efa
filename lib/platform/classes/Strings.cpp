// TStrings and TStringList.
#include "classes/Strings.h"

#include <QStringDecoder>
#include <algorithm>

#include "classes/Filer.h"
#include "classes/Streams.h"
#include "system/Codec1251.h"
#include "system/Exceptions.h"

// Decodes text bytes: byte-order marks first, then UTF-8 when valid, else code page 1251.
String DecodeTextBytes(const QByteArray& Bytes);

String DecodeTextBytes(const QByteArray& Bytes) {
  if (Bytes.size() >= 2 && uchar(Bytes[0]) == 0xFF && uchar(Bytes[1]) == 0xFE) {
    QStringDecoder dec(QStringDecoder::Utf16LE);
    return dec.decode(Bytes.mid(2));
  }
  if (Bytes.size() >= 3 && uchar(Bytes[0]) == 0xEF && uchar(Bytes[1]) == 0xBB && uchar(Bytes[2]) == 0xBF)
    return String::fromUtf8(Bytes.mid(3));
  QStringDecoder dec(QStringDecoder::Utf8);
  String text = dec.decode(Bytes);
  if (!dec.hasError()) return text;
  return Cp1251ToString(Bytes);
}

// ---- TStrings ---------------------------------------------------------------------------

namespace {
// Holds an update bracket open for a scope, closing it on every path.
struct UpdateBracket {
  explicit UpdateBracket(TStrings* S) : s(S) { s->BeginUpdate(); }
  ~UpdateBracket() { s->EndUpdate(); }
  UpdateBracket(const UpdateBracket&) = delete;
  UpdateBracket& operator=(const UpdateBracket&) = delete;
  TStrings* s;
};
}  // namespace

TStrings::~TStrings() = default;

void TStrings::Error(const char* Msg, int Data) const {
  throw EStringListError(String::fromLatin1(Msg).replace(QLatin1String("%d"), QString::number(Data)));
}

void TStrings::Put(int Index, const String& S) {
  TObject* obj = GetObject(Index);
  UpdateBracket bracket(this);
  Delete(Index);
  InsertObject(Index, S, obj);
}

TObject* TStrings::GetObject(int) const { return nullptr; }

void TStrings::PutObject(int, TObject*) {}

void TStrings::InsertObject(int Index, const String& S, TObject* AObject) {
  Insert(Index, S);
  PutObject(Index, AObject);
}

int TStrings::IndexOf(const String& S) const {
  for (int i = 0; i < GetCount(); ++i)
    if (CompareStrings(Get(i), S) == 0) return i;
  return -1;
}

int TStrings::Add(const String& S) {
  int result = GetCount();
  Insert(result, S);
  return result;
}

int TStrings::AddObject(const String& S, TObject* AObject) {
  int result = Add(S);
  PutObject(result, AObject);
  return result;
}

void TStrings::Exchange(int Index1, int Index2) {
  UpdateBracket bracket(this);
  String s1 = Get(Index1);
  TObject* o1 = GetObject(Index1);
  Put(Index1, Get(Index2));
  PutObject(Index1, GetObject(Index2));
  Put(Index2, s1);
  PutObject(Index2, o1);
}

void TStrings::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  UpdateBracket bracket(this);
  String s = Get(CurIndex);
  TObject* o = GetObject(CurIndex);
  Delete(CurIndex);
  InsertObject(NewIndex, s, o);
}

String TStrings::GetTextStr() const {
  String result;
  for (int i = 0; i < GetCount(); ++i) {
    result += Get(i);
    result += sLineBreak;
  }
  return result;
}

void TStrings::SetTextStr(const String& Value) {
  UpdateBracket bracket(this);
  Clear();
  int start = 0;
  const int n = int(Value.size());
  while (start < n) {
    int end = start;
    while (end < n && Value[end] != QLatin1Char('\r') && Value[end] != QLatin1Char('\n')) ++end;
    Add(Value.mid(start, end - start));
    if (end < n && Value[end] == QLatin1Char('\r')) ++end;
    if (end < n && Value[end] == QLatin1Char('\n')) ++end;
    start = end;
  }
}

void TStrings::AddStrings(const TStrings* Strings) {
  if (Strings == nullptr) return;
  UpdateBracket bracket(this);
  for (int i = 0; i < Strings->GetCount(); ++i) AddObject(Strings->Get(i), Strings->GetObject(i));
}

void TStrings::AddStrings(const QStringList& Strings) {
  UpdateBracket bracket(this);
  for (const String& s : Strings) Add(s);
}

void TStrings::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TStrings*>(Source);
  if (src == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  if (src == this) return;
  UpdateBracket bracket(this);
  Clear();
  delimiter_ = src->delimiter_;
  quoteChar_ = src->quoteChar_;
  nameValueSeparator_ = src->nameValueSeparator_;
  AddStrings(src);
}

bool TStrings::Equals(const TStrings* Strings) const {
  if (Strings == nullptr || Strings->GetCount() != GetCount()) return false;
  for (int i = 0; i < GetCount(); ++i)
    if (Get(i) != Strings->Get(i)) return false;
  return true;
}

int TStrings::IndexOfName(const String& Name) const {
  for (int i = 0; i < GetCount(); ++i) {
    String s = Get(i);
    int p = s.indexOf(nameValueSeparator_);
    if (p >= 0 && CompareStrings(s.left(p), Name) == 0) return i;
  }
  return -1;
}

int TStrings::IndexOfObject(TObject* AObject) const {
  for (int i = 0; i < GetCount(); ++i)
    if (GetObject(i) == AObject) return i;
  return -1;
}

void TStrings::BeginUpdate() {
  if (updateCount_ == 0) SetUpdateState(true);
  ++updateCount_;
}

void TStrings::EndUpdate() {
  if (updateCount_ == 0) return;
  --updateCount_;
  if (updateCount_ == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

int TStrings::CompareStrings(const String& S1, const String& S2) const { return AnsiCompareText(S1, S2); }

String TStrings::GetCommaText() const {
  TStrings* self = const_cast<TStrings*>(this);
  QChar d = delimiter_, q = quoteChar_;
  self->delimiter_ = QLatin1Char(',');
  self->quoteChar_ = QLatin1Char('"');
  String result = GetDelimitedText();
  self->delimiter_ = d;
  self->quoteChar_ = q;
  return result;
}

void TStrings::SetCommaText(const String& Value) {
  QChar d = delimiter_, q = quoteChar_;
  delimiter_ = QLatin1Char(',');
  quoteChar_ = QLatin1Char('"');
  try {
    SetDelimitedText(Value);
  } catch (...) {
    delimiter_ = d;
    quoteChar_ = q;
    throw;
  }
  delimiter_ = d;
  quoteChar_ = q;
}

String TStrings::GetDelimitedText() const {
  const int count = GetCount();
  if (count == 1 && Get(0).isEmpty()) return String(quoteChar_) + quoteChar_;
  String result;
  for (int i = 0; i < count; ++i) {
    String s = Get(i);
    bool quote = false;
    for (QChar c : s)
      if (c.unicode() <= ' ' || c == quoteChar_ || c == delimiter_) {
        quote = true;
        break;
      }
    if (quote) s = AnsiQuotedStr(s, quoteChar_);
    if (i > 0) result += delimiter_;
    result += s;
  }
  return result;
}

// Items are separated by the delimiter or by blanks and control characters; a quoted item may
// hold anything, a doubled quote standing for one.
void TStrings::SetDelimitedText(const String& Value) {
  UpdateBracket bracket(this);
  Clear();
  const int n = int(Value.size());
  int p = 0;
  auto skipBlanks = [&] {
    while (p < n && Value[p].unicode() > 0 && Value[p].unicode() <= ' ') ++p;
  };
  skipBlanks();
  while (p < n) {
    String item;
    if (Value[p] == quoteChar_) {
      ++p;
      while (p < n) {
        if (Value[p] == quoteChar_) {
          if (p + 1 < n && Value[p + 1] == quoteChar_) {
            item += quoteChar_;
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        item += Value[p++];
      }
    } else {
      int start = p;
      while (p < n && Value[p].unicode() > ' ' && Value[p] != delimiter_) ++p;
      item = Value.mid(start, p - start);
    }
    Add(item);
    skipBlanks();
    if (p < n && Value[p] == delimiter_) {
      ++p;
      if (p >= n) Add(String());  // a delimiter at the very end leaves an empty item
      skipBlanks();
    }
  }
}

String TStrings::GetName(int Index) const {
  String s = Get(Index);
  int p = s.indexOf(nameValueSeparator_);
  return p >= 0 ? s.left(p) : String();
}

String TStrings::GetValue(const String& Name) const {
  int i = IndexOfName(Name);
  if (i < 0) return String();
  return Get(i).mid(Name.size() + 1);
}

void TStrings::SetValue(const String& Name, const String& Value) {
  int i = IndexOfName(Name);
  if (!Value.isEmpty()) {
    String line = Name + nameValueSeparator_ + Value;
    if (i < 0)
      Add(line);
    else
      Put(i, line);
  } else if (i >= 0) {
    Delete(i);
  }
}

String TStrings::GetValueFromIndex(int Index) const {
  String s = Get(Index);
  int p = s.indexOf(nameValueSeparator_);
  return p >= 0 ? s.mid(p + 1) : String();
}

void TStrings::SetValueFromIndex(int Index, const String& Value) {
  if (Value.isEmpty()) {
    Delete(Index);
    return;
  }
  Put(Index, GetName(Index) + nameValueSeparator_ + Value);
}

QStringList TStrings::ToStringList() const {
  QStringList result;
  for (int i = 0; i < GetCount(); ++i) result << Get(i);
  return result;
}

void TStrings::LoadFromFile(const String& FileName) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

void TStrings::LoadFromStream(TStream* Stream) {
  std::int64_t size = Stream->GetSize() - Stream->GetPosition();
  QByteArray bytes;
  if (size > 0) {
    bytes.resize(qsizetype(size));
    Stream->ReadBuffer(bytes.data(), size);
  }
  SetTextStr(DecodeTextBytes(bytes));
}

void TStrings::SaveToFile(const String& FileName) const {
  TFileStream stream(FileName, fmCreate);
  SaveToStream(&stream);
}

void TStrings::SaveToStream(TStream* Stream) const {
  QByteArray bytes = GetTextStr().toUtf8();
  Stream->WriteBuffer(bytes.constData(), bytes.size());
}

void TStrings::DefineProperties(TFiler* Filer) {
  Filer->DefineProperty(
      QStringLiteral("Strings"), [this](TReader* r) { ReadData(r); }, [this](TWriter* w) { WriteData(w); },
      GetCount() > 0);
}

void TStrings::ReadData(TReader* Reader) {
  Reader->ReadListBegin();
  UpdateBracket bracket(this);
  Clear();
  while (!Reader->EndOfList()) Add(Reader->ReadString());
  Reader->ReadListEnd();
}

void TStrings::WriteData(TWriter* Writer) {
  Writer->WriteListBegin();
  for (int i = 0; i < GetCount(); ++i) Writer->WriteString(Get(i));
  Writer->WriteListEnd();
}

// ---- TStringList ----------------------------------------------------------------------

TStringList::~TStringList() {
  OnChange = nullptr;
  OnChanging = nullptr;
  if (ownsObjects_)
    for (Item& item : items_) delete item.Object;
}

void TStringList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= int(items_.size())) Error("List index out of bounds (%d)", Index);
}

void TStringList::ReleaseObject(TObject* AObject) {
  if (ownsObjects_) delete AObject;
}

String TStringList::Get(int Index) const {
  CheckIndex(Index);
  return items_[size_t(Index)].Text;
}

void TStringList::Put(int Index, const String& S) {
  if (sorted_) Error("Operation not allowed on sorted list", 0);
  CheckIndex(Index);
  Changing();
  items_[size_t(Index)].Text = S;
  Changed();
}

TObject* TStringList::GetObject(int Index) const {
  CheckIndex(Index);
  return items_[size_t(Index)].Object;
}

void TStringList::PutObject(int Index, TObject* AObject) {
  CheckIndex(Index);
  Changing();
  items_[size_t(Index)].Object = AObject;
  Changed();
}

void TStringList::Clear() {
  if (items_.empty()) return;
  Changing();
  std::vector<Item> old;
  old.swap(items_);
  for (Item& item : old) ReleaseObject(item.Object);
  Changed();
}

void TStringList::Delete(int Index) {
  CheckIndex(Index);
  Changing();
  TObject* obj = items_[size_t(Index)].Object;
  items_.erase(items_.begin() + Index);
  ReleaseObject(obj);
  Changed();
}

void TStringList::Insert(int Index, const String& S) { InsertObject(Index, S, nullptr); }

void TStringList::InsertObject(int Index, const String& S, TObject* AObject) {
  if (sorted_) Error("Operation not allowed on sorted list", 0);
  if (Index < 0 || Index > int(items_.size())) Error("List index out of bounds (%d)", Index);
  InsertItem(Index, S, AObject);
}

void TStringList::InsertItem(int Index, const String& S, TObject* AObject) {
  Changing();
  items_.insert(items_.begin() + Index, Item{S, AObject});
  Changed();
}

int TStringList::IndexOf(const String& S) const {
  if (!sorted_) return TStrings::IndexOf(S);
  int index = -1;
  return Find(S, index) ? index : -1;
}

int TStringList::Add(const String& S) { return AddObject(S, nullptr); }

int TStringList::AddObject(const String& S, TObject* AObject) {
  int index = int(items_.size());
  if (sorted_ && Find(S, index)) {
    if (duplicates_ == dupIgnore) return index;
    if (duplicates_ == dupError) Error("String list does not allow duplicates", 0);
  }
  InsertItem(index, S, AObject);
  return index;
}

void TStringList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  Changing();
  std::swap(items_[size_t(Index1)], items_[size_t(Index2)]);
  Changed();
}

// Binary search; with duplicates accepted or ignored the first equal entry is reported.
bool TStringList::Find(const String& S, int& Index) const {
  bool found = false;
  int lo = 0, hi = int(items_.size()) - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = CompareStrings(items_[size_t(mid)].Text, S);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        if (duplicates_ != dupAccept) lo = mid;
      }
    }
  }
  Index = lo;
  return found;
}

void TStringList::Sort() {
  CustomSort([](TStringList* list, int a, int b) {
    return list->CompareStrings(list->items_[size_t(a)].Text, list->items_[size_t(b)].Text);
  });
}

void TStringList::CustomSort(const TStringListSortCompare& Compare) {
  if (items_.size() < 2) return;
  Changing();
  // Sort positions with the caller's comparison, which looks items up by index.
  std::vector<int> order(items_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return Compare(this, a, b) < 0; });
  std::vector<Item> sorted;
  sorted.reserve(items_.size());
  for (int i : order) sorted.push_back(items_[size_t(i)]);
  items_.swap(sorted);
  Changed();
}

void TStringList::SetSorted(bool Value) {
  if (sorted_ == Value) return;
  if (Value) Sort();
  sorted_ = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (caseSensitive_ == Value) return;
  caseSensitive_ = Value;
  if (sorted_) Sort();
}

void TStringList::Changed() {
  if (GetUpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (GetUpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::SetUpdateState(bool Updating) {
  if (Updating)
    Changing();
  else
    Changed();
}

int TStringList::CompareStrings(const String& S1, const String& S2) const {
  return caseSensitive_ ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}
