// INI files in memory (TMemIniFile) and written through (TIniFile).
#include "classes/IniFile.h"

#include "classes/IniEdit.h"
#include "classes/Strings.h"
#include "system/Codec1251.h"
#include "system/Exceptions.h"
#include "system/Format.h"
#include "system/RegularFile.h"
#include "system/SysConst.h"

#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cassert>
#include <optional>

TCustomIniFile::~TCustomIniFile() = default;

namespace {
// Sections with up to this many lines are searched for a key rather than indexed.
const size_t kSearchedEntries = 16;

bool ParseInt(const String& text, int& value) {
  String t = text.trimmed();
  bool ok = false;
  long long v = 0;
  if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    v = t.mid(2).toLongLong(&ok, 16);
  else if (t.startsWith(QLatin1Char('$')))
    v = t.mid(1).toLongLong(&ok, 16);
  else
    v = t.toLongLong(&ok, 10);
  if (!ok || v < INT32_MIN || v > INT32_MAX) return false;
  value = int(v);
  return true;
}
}  // namespace

int TCustomIniFile::ReadInteger(const String& section, const String& ident, int defaultValue) {
  String text = ReadString(section, ident, String());
  int value = 0;
  return ParseInt(text, value) ? value : defaultValue;
}

void TCustomIniFile::WriteInteger(const String& section, const String& ident, int value) {
  WriteString(section, ident, QString::number(value));
}

bool TCustomIniFile::ReadBool(const String& section, const String& ident, bool defaultValue) {
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const String& section, const String& ident, bool value) {
  WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TCustomIniFile::ReadFloat(const String& section, const String& ident, double defaultValue) {
  String text = ReadString(section, ident, String()).trimmed();
  if (text.isEmpty()) return defaultValue;
  double value = 0;
  if (TryStrToFloat(text, value)) return value;
  bool ok = false;
  value = text.toDouble(&ok);
  return ok ? value : defaultValue;
}

void TCustomIniFile::WriteFloat(const String& section, const String& ident, double value) {
  WriteString(section, ident, FloatToStr(value));
}

bool TCustomIniFile::SectionExists(const String& section) {
  TStringList keys;
  ReadSection(section, &keys);
  if (keys.GetCount() > 0) return true;
  TStringList sections;
  ReadSections(&sections);
  for (int i = 0; i < sections.GetCount(); ++i)
    if (sections[i].compare(section, Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool TCustomIniFile::ValueExists(const String& section, const String& ident) {
  TStringList keys;
  ReadSection(section, &keys);
  for (int i = 0; i < keys.GetCount(); ++i)
    if (keys[i].compare(ident, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// ---- the name index ------------------------------------------------------------------------

namespace {

// The hash of a name as QStringView::compare(..., Qt::CaseInsensitive) sees it: each UTF-16 unit
// case-folded, a low surrogate as part of its pair. Names that compare equal hash equal.
std::uint32_t FoldedHash(QStringView name) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  char16_t last = 0;
  for (const QChar c : name) {
    char16_t unit = c.unicode();
    if (unit < 0x80) {
      if (unit >= u'A' && unit <= u'Z') unit = char16_t(unit + (u'a' - u'A'));
    } else if (QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(last)) {
      unit = QChar::lowSurrogate(QChar::toCaseFolded(QChar::surrogateToUcs4(last, unit)));
    } else {
      unit = char16_t(QChar::toCaseFolded(char32_t(unit)));
    }
    last = c.unicode();
    hash = (hash ^ unit) * 16777619u;
  }
  return hash;
}

bool SameName(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

void TMemIniFile::TNameIndex::Clear() {
  FSlots.clear();
  FCount = 0;
}

void TMemIniFile::TNameIndex::Reserve(size_t count) {
  size_t size = 16;
  while (size < 2 * count) size *= 2;
  if (size <= FSlots.size()) return;
  std::vector<TSlot> old = std::move(FSlots);
  FSlots.assign(size, TSlot{});
  for (const TSlot& slot : old) {
    if (slot.Item == 0) continue;
    size_t at = slot.Hash & (size - 1);
    while (FSlots[at].Item != 0) at = (at + 1) & (size - 1);
    FSlots[at] = slot;
  }
}

void TMemIniFile::TNameIndex::Grow() { Reserve(FCount + 1); }

template <class TNameOf>
qsizetype TMemIniFile::TNameIndex::Find(QStringView name, std::uint32_t hash, const TNameOf& nameOf) const {
  if (FSlots.empty()) return -1;
  const size_t mask = FSlots.size() - 1;
  for (size_t at = hash & mask; FSlots[at].Item != 0; at = (at + 1) & mask)
    if (FSlots[at].Hash == hash && SameName(nameOf(FSlots[at].Item - 1), name)) return qsizetype(FSlots[at].Item - 1);
  return -1;
}

void TMemIniFile::TNameIndex::Insert(std::uint32_t hash, size_t item) {
  assert(item < UINT32_MAX);
  if (2 * (FCount + 1) > FSlots.size()) Grow();
  const size_t mask = FSlots.size() - 1;
  size_t at = hash & mask;
  while (FSlots[at].Item != 0) at = (at + 1) & mask;
  FSlots[at] = TSlot{hash, std::uint32_t(item + 1)};
  ++FCount;
}

void TMemIniFile::TNameIndex::ShiftFrom(size_t at) {
  for (TSlot& slot : FSlots)
    if (slot.Item != 0 && slot.Item - 1 >= at) ++slot.Item;
}

// ---- TMemIniFile ------------------------------------------------------------------------

namespace {

// The file's bytes, or nothing when there is no such file. Never waits on a FIFO or device under
// the name: only a regular file is read.
std::optional<QByteArray> ReadIniBytes(const String& fileName) {
  const TRegularFileRead file = ReadRegularFile(fileName);
  if (file.Missing) return std::nullopt;
  if (!file.Read()) throw EFOpenError(Format(SFOpenErrorEx, {fileName, file.Reason}));
  return file.Bytes;
}

}  // namespace

TMemIniFile::TMemIniFile(const String& fileName) : TCustomIniFile(fileName) {
  if (fileName.isEmpty()) return;
  if (const std::optional<QByteArray> bytes = ReadIniBytes(fileName)) LoadFromBytes(*bytes);
}

TMemIniFile::~TMemIniFile() = default;

void TMemIniFile::Clear() {
  FText.clear();
  FCompactedSize = 0;
  FSections.clear();
  FSectionIndex.Clear();
  FPreamble.clear();
  FModified = true;
}

namespace {
// The first line break of a text ("\r\n", "\r" or "\n"); none in a text of one line.
const char* FirstLineBreak(QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('\n')) return "\n";
    if (text[i] == QLatin1Char('\r'))
      return (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ? "\r\n" : "\r";
  }
  return nullptr;
}

// The line that starts at `start`, without its break; `start` moves past the break.
QStringView NextLine(QStringView text, qsizetype& start) {
  const qsizetype n = text.size();
  qsizetype end = start;
  while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n')) ++end;
  const QStringView raw = text.mid(start, end - start);
  if (end < n && text[end] == QLatin1Char('\r')) ++end;
  if (end < n && text[end] == QLatin1Char('\n')) ++end;
  start = end;
  return raw;
}

// A value in matching quotes loses them, as the system's INI reader does.
QStringView Unquoted(QStringView value) {
  if (value.size() >= 2 && ((value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) ||
                            (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))))
    return value.mid(1, value.size() - 2);
  return value;
}
}  // namespace

void TMemIniFile::LoadFromBytes(const QByteArray& bytes) {
  FSections.clear();
  FSectionIndex.Clear();
  FPreamble.clear();
  if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE) {
    FEncoding = encUtf16LE;
    QStringDecoder dec(QStringDecoder::Utf16LE);
    FText = dec.decode(bytes.mid(2));
  } else if (bytes.startsWith("\xEF\xBB\xBF")) {
    FEncoding = encUtf8Bom;
    FText = String::fromUtf8(bytes.mid(3));
  } else {
    QStringDecoder dec(QStringDecoder::Utf8);
    FText = dec.decode(bytes);
    FEncoding = encUtf8;
    if (dec.hasError()) {
      FEncoding = enc1251;
      FText = Cp1251ToString(bytes);
    }
  }
  FCompactedSize = FText.size();
  const QStringView text(FText);
  // Keep the file's own line break for rewriting: the first one found.
  if (const char* lineBreak = FirstLineBreak(text)) FLineBreak = lineBreak;
  const qsizetype brackets = text.count(QLatin1Char('['));  // at most one section per '['
  FSections.reserve(size_t(brackets));
  FSectionIndex.Reserve(size_t(brackets));
  const auto rangeOf = [&text](QStringView part) { return TTextRange{part.data() - text.data(), part.size()}; };
  // A section's lines are gathered here and stored at its end, so that its entry list is
  // allocated once, in its final size.
  std::vector<TEntry> lines;
  TSection* current = nullptr;
  const auto storeLines = [&] {
    if (current == nullptr) return;
    current->Entries.insert(current->Entries.end(), lines.begin(), lines.end());
    lines.clear();
  };
  qsizetype start = 0;
  const qsizetype n = text.size();
  while (start < n) {
    const QStringView raw = NextLine(text, start);

    const QStringView line = raw.trimmed();
    if (line.startsWith(QLatin1Char('[')) && line.contains(QLatin1Char(']'))) {
      storeLines();
      const QStringView name = line.mid(1, line.indexOf(QLatin1Char(']')) - 1).trimmed();
      const std::uint32_t hash = FoldedHash(name);
      const qsizetype found = FSectionIndex.Find(name, hash, [this](size_t i) { return View(FSections[i].Name); });
      if (found >= 0) {
        current = &FSections[size_t(found)];
      } else {
        FSectionIndex.Insert(hash, FSections.size());
        FSections.push_back(TSection{rangeOf(name), {}, {}, false});
        current = &FSections.back();
      }
      continue;
    }
    if (current == nullptr) {
      FPreamble.push_back(rangeOf(raw));
      continue;
    }
    TEntry e;
    const qsizetype eq = raw.indexOf(QLatin1Char('='));
    if (!line.isEmpty() && !line.startsWith(QLatin1Char(';')) && eq > 0) {
      // A key line is written back as Key=Value: its own spelling of the line is not kept.
      e.Key = rangeOf(raw.left(eq).trimmed());
      const QStringView value = Unquoted(raw.mid(eq + 1).trimmed());
      // "=x" with nothing before the sign is no key: it is kept as an empty line, as it always was.
      if (e.Key.Length > 0) e.Value = rangeOf(value);
    } else {
      e.Value = rangeOf(raw);
    }
    lines.push_back(e);
  }
  storeLines();
  FModified = false;
}

String TMemIniFile::EntryLine(const TEntry& e) const {
  if (e.Key.Length == 0) return View(e.Value).toString();
  String line;
  line.reserve(e.Key.Length + 1 + e.Value.Length);
  return line.append(View(e.Key)).append(QLatin1Char('=')).append(View(e.Value));
}

QByteArray TMemIniFile::SaveToBytes() const {
  String text;
  text.reserve(FText.size() + qsizetype(FSections.size()) * 4);
  const String br = String::fromLatin1(FLineBreak);
  for (const TTextRange& l : FPreamble) text.append(View(l)).append(br);
  for (const TSection& s : FSections) {
    text.append(QLatin1Char('[')).append(View(s.Name)).append(QLatin1Char(']')).append(br);
    for (const TEntry& e : s.Entries) {
      if (e.Key.Length > 0) text.append(View(e.Key)).append(QLatin1Char('='));
      text.append(View(e.Value)).append(br);
    }
  }
  switch (FEncoding) {
    case encUtf16LE: {
      QStringEncoder enc(QStringEncoder::Utf16LE);
      QByteArray bytes("\xFF\xFE", 2);
      bytes += QByteArray(enc.encode(text));
      return bytes;
    }
    case encUtf8Bom: return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case enc1251: return StringToCp1251(text);
    case encUtf8: break;
  }
  return text.toUtf8();
}

void TMemIniFile::UpdateFile() {
  if (GetFileName().isEmpty()) return;
  StoreBytes(SaveToBytes());
  FModified = false;
}

void TMemIniFile::StoreBytes(const QByteArray& bytes) {
  // Written beside the file and renamed over it, so that a full disk or a write stopped half-way
  // leaves the old file whole. In a folder that takes no new file it is written in place.
  QSaveFile file(GetFileName());
  file.setDirectWriteFallback(true);
  if (!file.open(QIODevice::WriteOnly))
    throw EFCreateError(Format(SFCreateErrorEx, {GetFileName(), file.errorString()}));
  if (file.write(bytes) != bytes.size() || !file.commit())
    throw EWriteError(String::fromUtf8(SWriteFileError).arg(GetFileName(), file.errorString()));
}

TMemIniFile::TTextRange TMemIniFile::Append(QStringView text) {
  // Replaced values stay behind in the text: once it has doubled, it is written anew with only
  // what is in use, so that it never grows without bound and each write costs the same.
  if (FText.size() + text.size() > 2 * FCompactedSize + 4096) CompactText();
  const TTextRange range{FText.size(), text.size()};
  FText.append(text);
  return range;
}

void TMemIniFile::CompactText() {
  String text;
  const auto keep = [&](TTextRange& range) {
    const qsizetype start = text.size();
    text.append(View(range));
    range.Start = start;
  };
  for (TTextRange& l : FPreamble) keep(l);
  for (TSection& s : FSections) {
    keep(s.Name);
    for (TEntry& e : s.Entries) {
      keep(e.Key);
      keep(e.Value);
    }
  }
  FText = std::move(text);
  FCompactedSize = FText.size();
}

TMemIniFile::TSection* TMemIniFile::FindSection(const String& name) {
  const qsizetype found =
      FSectionIndex.Find(name, FoldedHash(name), [this](size_t i) { return View(FSections[i].Name); });
  return found < 0 ? nullptr : &FSections[size_t(found)];
}

TMemIniFile::TEntry* TMemIniFile::FindEntry(TSection* s, const String& key) {
  if (s == nullptr || key.isEmpty()) return nullptr;
  if (!s->KeysIndexed && s->Entries.size() <= kSearchedEntries) {
    for (TEntry& e : s->Entries)
      if (e.Key.Length > 0 && SameName(View(e.Key), key)) return &e;
    return nullptr;
  }
  if (!s->KeysIndexed) IndexKeys(*s);
  const qsizetype found =
      s->KeyIndex.Find(key, FoldedHash(key), [this, s](size_t i) { return View(s->Entries[i].Key); });
  return found < 0 ? nullptr : &s->Entries[size_t(found)];
}

TMemIniFile::TSection& TMemIniFile::AddSection(const String& name) {
  const TTextRange range = Append(name);
  FSectionIndex.Insert(FoldedHash(name), FSections.size());
  FSections.push_back(TSection{range, {}, {}, false});
  return FSections.back();
}

// Section names are unique (a section named twice in the file is read as one).
void TMemIniFile::IndexSections() {
  FSectionIndex.Clear();
  FSectionIndex.Reserve(FSections.size());
  for (size_t i = 0; i < FSections.size(); ++i) FSectionIndex.Insert(FoldedHash(View(FSections[i].Name)), i);
}

// A key named twice is found by its first occurrence.
void TMemIniFile::IndexKeys(TSection& s) {
  s.KeysIndexed = true;
  s.KeyIndex.Clear();
  s.KeyIndex.Reserve(s.Entries.size());
  const auto keyOf = [this, &s](size_t i) { return View(s.Entries[i].Key); };
  for (size_t i = 0; i < s.Entries.size(); ++i) {
    const QStringView key = View(s.Entries[i].Key);
    if (key.isEmpty()) continue;
    const std::uint32_t hash = FoldedHash(key);
    if (s.KeyIndex.Find(key, hash, keyOf) < 0) s.KeyIndex.Insert(hash, i);
  }
}

String TMemIniFile::ReadString(const String& section, const String& ident, const String& defaultValue) {
  TEntry* e = FindEntry(FindSection(section), ident);
  return e != nullptr ? View(e->Value).toString() : defaultValue;
}

void TMemIniFile::WriteString(const String& section, const String& ident, const String& value) {
  TMemIniFile::TSection* s = FindSection(section);
  if (s == nullptr) s = &AddSection(section);
  if (TEntry* e = FindEntry(s, ident)) {
    e->Value = Append(value);
    FModified = true;
    return;
  }
  // New keys go after the section's last key, before trailing blank lines.
  auto pos = s->Entries.end();
  while (pos != s->Entries.begin() && (pos - 1)->Key.Length == 0 && View((pos - 1)->Value).trimmed().isEmpty()) --pos;
  const size_t at = size_t(pos - s->Entries.begin());
  TEntry e;
  // A key without a name is an empty line, as a line "=x" is when read.
  if (!ident.isEmpty()) {
    // One append: a second one could move the text the first range points into.
    const TTextRange line = Append(ident + value);
    e.Key = TTextRange{line.Start, ident.size()};
    e.Value = TTextRange{line.Start + ident.size(), value.size()};
  }
  s->Entries.insert(s->Entries.begin() + qsizetype(at), e);
  if (s->KeysIndexed) {
    s->KeyIndex.ShiftFrom(at);
    if (!ident.isEmpty()) s->KeyIndex.Insert(FoldedHash(ident), at);
  }
  FModified = true;
}

void TMemIniFile::ReadSection(const String& section, TStrings* strings) {
  strings->BeginUpdate();
  strings->Clear();
  if (auto* s = FindSection(section))
    for (const TEntry& e : s->Entries)
      if (e.Key.Length > 0) strings->Add(View(e.Key).toString());
  strings->EndUpdate();
}

void TMemIniFile::ReadSections(TStrings* strings) {
  strings->BeginUpdate();
  strings->Clear();
  for (const TMemIniFile::TSection& s : FSections) strings->Add(View(s.Name).toString());
  strings->EndUpdate();
}

void TMemIniFile::ReadSectionValues(const String& section, TStrings* strings) {
  strings->BeginUpdate();
  strings->Clear();
  if (auto* s = FindSection(section))
    for (const TEntry& e : s->Entries)
      if (e.Key.Length > 0) strings->Add(EntryLine(e));
  strings->EndUpdate();
}

void TMemIniFile::EraseSection(const String& section) {
  for (auto it = FSections.begin(); it != FSections.end();) {
    if (SameName(View(it->Name), section)) {
      it = FSections.erase(it);
      FModified = true;
    } else {
      ++it;
    }
  }
  IndexSections();
}

void TMemIniFile::DeleteKey(const String& section, const String& ident) {
  TMemIniFile::TSection* s = FindSection(section);
  if (s == nullptr) return;
  for (auto it = s->Entries.begin(); it != s->Entries.end(); ++it)
    if (it->Key.Length > 0 && SameName(View(it->Key), ident)) {
      s->Entries.erase(it);
      if (s->KeysIndexed) IndexKeys(*s);
      FModified = true;
      return;
    }
}

void TMemIniFile::SetStrings(const TStrings* strings) {
  String text;
  for (int i = 0; i < strings->GetCount(); ++i) text += strings->Get(i) + QLatin1Char('\n');
  TEncoding keep = FEncoding;
  LoadFromBytes(text.toUtf8());
  FEncoding = keep;
  FModified = true;
}

void TMemIniFile::GetStrings(TStrings* strings) {
  strings->BeginUpdate();
  strings->Clear();
  for (const TTextRange& l : FPreamble) strings->Add(View(l).toString());
  for (const TSection& s : FSections) {
    strings->Add(QLatin1Char('[') + View(s.Name).toString() + QLatin1Char(']'));
    for (const TEntry& e : s.Entries) strings->Add(EntryLine(e));
  }
  strings->EndUpdate();
}

// ---- TIniFile ---------------------------------------------------------------------------

TIniFile::~TIniFile() = default;

QByteArray TIniFile::FileBytes() const { return ReadIniBytes(GetFileName()).value_or(QByteArray()); }

// The change is made to the file as it is now, not to the text read at the start: another
// writer's entries stay, and so does every byte of the user's own spelling.
void TIniFile::WriteString(const String& section, const String& ident, const String& value) {
  TMemIniFile::WriteString(section, ident, value);
  if (!GetFileName().isEmpty()) StoreBytes(IniBytesWithValue(FileBytes(), section, ident, value));
}

void TIniFile::EraseSection(const String& section) {
  TMemIniFile::EraseSection(section);
  if (!GetFileName().isEmpty()) StoreBytes(IniBytesWithoutSection(FileBytes(), section));
}

void TIniFile::DeleteKey(const String& section, const String& ident) {
  TMemIniFile::DeleteKey(section, ident);
  if (!GetFileName().isEmpty()) StoreBytes(IniBytesWithoutKey(FileBytes(), section, ident));
}
