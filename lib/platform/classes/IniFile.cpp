// INI files in memory (TMemIniFile) and written through (TIniFile).
#include "classes/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include "classes/Strings.h"
#include "system/Codec1251.h"
#include "system/Exceptions.h"
#include "system/Format.h"
#include "system/SysConst.h"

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

// ---- TMemIniFile ------------------------------------------------------------------------

TMemIniFile::TMemIniFile(const String& fileName) : TCustomIniFile(fileName) {
  if (fileName.isEmpty()) return;
  QFile file(fileName);
  if (!file.exists()) return;
  if (!file.open(QIODevice::ReadOnly))
    throw EFOpenError(Format(SFOpenErrorEx, {fileName, file.errorString()}));
  LoadFromBytes(file.readAll());
}

TMemIniFile::~TMemIniFile() = default;

void TMemIniFile::Clear() {
  FSections.clear();
  FSectionIndex.clear();
  FPreamble.clear();
  FModified = true;
}

void TMemIniFile::LoadFromBytes(const QByteArray& bytes) {
  FSections.clear();
  FSectionIndex.clear();
  FPreamble.clear();
  String text;
  if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE) {
    FEncoding = encUtf16LE;
    QStringDecoder dec(QStringDecoder::Utf16LE);
    text = dec.decode(bytes.mid(2));
  } else if (bytes.startsWith("\xEF\xBB\xBF")) {
    FEncoding = encUtf8Bom;
    text = String::fromUtf8(bytes.mid(3));
  } else {
    QStringDecoder dec(QStringDecoder::Utf8);
    text = dec.decode(bytes);
    FEncoding = encUtf8;
    if (dec.hasError()) {
      FEncoding = enc1251;
      text = Cp1251ToString(bytes);
    }
  }
  // Keep the file's own line break for rewriting: the first one found.
  int firstBreak = -1;
  for (int i = 0; i < text.size() && firstBreak < 0; ++i)
    if (text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n')) firstBreak = i;
  if (firstBreak >= 0) {
    if (text[firstBreak] == QLatin1Char('\r'))
      FLineBreak = (firstBreak + 1 < text.size() && text[firstBreak + 1] == QLatin1Char('\n')) ? "\r\n" : "\r";
    else
      FLineBreak = "\n";
  }
  const qsizetype brackets = text.count(QLatin1Char('['));  // at most one section per '['
  FSections.reserve(size_t(brackets));
  FSectionIndex.reserve(brackets);
  TSection* current = nullptr;
  qsizetype start = 0;
  const qsizetype n = text.size();
  const QStringView all(text);
  while (start < n) {
    qsizetype end = start;
    while (end < n && all[end] != QLatin1Char('\r') && all[end] != QLatin1Char('\n')) ++end;
    // Lines are looked at in place; only what is kept is copied.
    const QStringView raw = all.mid(start, end - start);
    if (end < n && all[end] == QLatin1Char('\r')) ++end;
    if (end < n && all[end] == QLatin1Char('\n')) ++end;
    start = end;

    const QStringView line = raw.trimmed();
    if (line.startsWith(QLatin1Char('[')) && line.contains(QLatin1Char(']'))) {
      const String name = line.mid(1, line.indexOf(QLatin1Char(']')) - 1).trimmed().toString();
      current = FindSection(name);
      if (current == nullptr) current = &AddSection(name);
      continue;
    }
    if (current == nullptr) {
      FPreamble.push_back(raw.toString());
      continue;
    }
    TEntry e;
    const qsizetype eq = raw.indexOf(QLatin1Char('='));
    if (!line.isEmpty() && !line.startsWith(QLatin1Char(';')) && eq > 0) {
      // A key line is written back as Key=Value: its raw text is not kept.
      e.Key = raw.left(eq).trimmed().toString();
      QStringView value = raw.mid(eq + 1).trimmed();
      // A value in matching quotes loses them, as the system's INI reader does.
      if (value.size() >= 2 && ((value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) ||
                                (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))))
        value = value.mid(1, value.size() - 2);
      e.Value = value.toString();
    } else {
      e.Raw = raw.toString();
    }
    current->Entries.push_back(std::move(e));
  }
  FModified = false;
}

QByteArray TMemIniFile::SaveToBytes() const {
  String text;
  const String br = String::fromLatin1(FLineBreak);
  for (const String& l : FPreamble) text += l + br;
  for (const TSection& s : FSections) {
    text += QLatin1Char('[') + s.Name + QLatin1Char(']') + br;
    for (const TEntry& e : s.Entries) text += (e.Key.isEmpty() ? e.Raw : e.Key + QLatin1Char('=') + e.Value) + br;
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
  QFile file(GetFileName());
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw EFCreateError(Format(SFCreateErrorEx, {GetFileName(), file.errorString()}));
  const QByteArray bytes = SaveToBytes();
  if (file.write(bytes) != bytes.size())
    throw EWriteError(QStringLiteral("Stream write error: %1. %2").arg(GetFileName(), file.errorString()));
  file.close();
  FModified = false;
}

TMemIniFile::TSection* TMemIniFile::FindSection(const String& name) {
  const auto it = FSectionIndex.constFind(name.toCaseFolded());
  return it == FSectionIndex.constEnd() ? nullptr : &FSections[*it];
}

TMemIniFile::TEntry* TMemIniFile::FindEntry(TSection* s, const String& key) {
  if (s == nullptr) return nullptr;
  if (!s->KeysIndexed && s->Entries.size() <= kSearchedEntries) {
    for (TEntry& e : s->Entries)
      if (!e.Key.isEmpty() && e.Key.compare(key, Qt::CaseInsensitive) == 0) return &e;
    return nullptr;
  }
  if (!s->KeysIndexed) IndexKeys(*s);
  const auto it = s->KeyIndex.constFind(key.toCaseFolded());
  return it == s->KeyIndex.constEnd() ? nullptr : &s->Entries[*it];
}

TMemIniFile::TSection& TMemIniFile::AddSection(const String& name) {
  FSectionIndex.insert(name.toCaseFolded(), FSections.size());
  FSections.push_back(TSection{name, {}, {}, false});
  return FSections.back();
}

// A section or key named twice is found by its first occurrence, so the indexes are built from
// the back.
void TMemIniFile::IndexSections() {
  FSectionIndex.clear();
  for (size_t i = FSections.size(); i-- > 0;) FSectionIndex.insert(FSections[i].Name.toCaseFolded(), i);
}

void TMemIniFile::IndexKeys(TSection& s) {
  s.KeysIndexed = true;
  s.KeyIndex.clear();
  for (size_t i = s.Entries.size(); i-- > 0;)
    if (!s.Entries[i].Key.isEmpty()) s.KeyIndex.insert(s.Entries[i].Key.toCaseFolded(), i);
}

String TMemIniFile::ReadString(const String& section, const String& ident, const String& defaultValue) {
  TEntry* e = FindEntry(FindSection(section), ident);
  return e != nullptr ? e->Value : defaultValue;
}

void TMemIniFile::WriteString(const String& section, const String& ident, const String& value) {
  TMemIniFile::TSection* s = FindSection(section);
  if (s == nullptr) s = &AddSection(section);
  TEntry* e = FindEntry(s, ident);
  if (e != nullptr) {
    e->Value = value;
  } else {
    // New keys go after the section's last key, before trailing blank lines.
    auto pos = s->Entries.end();
    while (pos != s->Entries.begin() && (pos - 1)->Key.isEmpty() && (pos - 1)->Raw.trimmed().isEmpty()) --pos;
    const size_t at = size_t(pos - s->Entries.begin());
    s->Entries.insert(pos, TEntry{ident, value, String()});
    if (s->KeysIndexed) {
      for (auto& index : s->KeyIndex)
        if (index >= at) ++index;
      s->KeyIndex.insert(ident.toCaseFolded(), at);
    }
  }
  FModified = true;
}

void TMemIniFile::ReadSection(const String& section, TStrings* strings) {
  strings->BeginUpdate();
  strings->Clear();
  if (auto* s = FindSection(section))
    for (const TEntry& e : s->Entries)
      if (!e.Key.isEmpty()) strings->Add(e.Key);
  strings->EndUpdate();
}

void TMemIniFile::ReadSections(TStrings* strings) {
  strings->BeginUpdate();
  strings->Clear();
  for (const TMemIniFile::TSection& s : FSections) strings->Add(s.Name);
  strings->EndUpdate();
}

void TMemIniFile::ReadSectionValues(const String& section, TStrings* strings) {
  strings->BeginUpdate();
  strings->Clear();
  if (auto* s = FindSection(section))
    for (const TEntry& e : s->Entries)
      if (!e.Key.isEmpty()) strings->Add(e.Key + QLatin1Char('=') + e.Value);
  strings->EndUpdate();
}

void TMemIniFile::EraseSection(const String& section) {
  for (auto it = FSections.begin(); it != FSections.end();) {
    if (it->Name.compare(section, Qt::CaseInsensitive) == 0) {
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
    if (!it->Key.isEmpty() && it->Key.compare(ident, Qt::CaseInsensitive) == 0) {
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
  for (const String& l : FPreamble) strings->Add(l);
  for (const TSection& s : FSections) {
    strings->Add(QLatin1Char('[') + s.Name + QLatin1Char(']'));
    for (const TEntry& e : s.Entries) strings->Add(e.Key.isEmpty() ? e.Raw : e.Key + QLatin1Char('=') + e.Value);
  }
  strings->EndUpdate();
}

// ---- TIniFile ---------------------------------------------------------------------------

TIniFile::~TIniFile() = default;

void TIniFile::WriteString(const String& section, const String& ident, const String& value) {
  TMemIniFile::WriteString(section, ident, value);
  UpdateFile();
}

void TIniFile::EraseSection(const String& section) {
  TMemIniFile::EraseSection(section);
  UpdateFile();
}

void TIniFile::DeleteKey(const String& section, const String& ident) {
  TMemIniFile::DeleteKey(section, ident);
  UpdateFile();
}
