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

TCustomIniFile::~TCustomIniFile() = default;

namespace {
bool ParseInt(const String& Text, int& Value) {
  String t = Text.trimmed();
  bool ok = false;
  long long v = 0;
  if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    v = t.mid(2).toLongLong(&ok, 16);
  else if (t.startsWith(QLatin1Char('$')))
    v = t.mid(1).toLongLong(&ok, 16);
  else
    v = t.toLongLong(&ok, 10);
  if (!ok || v < INT32_MIN || v > INT32_MAX) return false;
  Value = int(v);
  return true;
}
}  // namespace

int TCustomIniFile::ReadInteger(const String& Section, const String& Ident, int Default) {
  String text = ReadString(Section, Ident, String());
  int value = 0;
  return ParseInt(text, value) ? value : Default;
}

void TCustomIniFile::WriteInteger(const String& Section, const String& Ident, int Value) {
  WriteString(Section, Ident, QString::number(Value));
}

bool TCustomIniFile::ReadBool(const String& Section, const String& Ident, bool Default) {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const String& Section, const String& Ident, bool Value) {
  WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TCustomIniFile::ReadFloat(const String& Section, const String& Ident, double Default) {
  String text = ReadString(Section, Ident, String()).trimmed();
  if (text.isEmpty()) return Default;
  double value = 0;
  if (TryStrToFloat(text, value)) return value;
  bool ok = false;
  value = text.toDouble(&ok);
  return ok ? value : Default;
}

void TCustomIniFile::WriteFloat(const String& Section, const String& Ident, double Value) {
  WriteString(Section, Ident, FloatToStr(Value));
}

bool TCustomIniFile::SectionExists(const String& Section) {
  TStringList keys;
  ReadSection(Section, &keys);
  if (keys.Count() > 0) return true;
  TStringList sections;
  ReadSections(&sections);
  for (int i = 0; i < sections.Count(); ++i)
    if (sections[i].compare(Section, Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool TCustomIniFile::ValueExists(const String& Section, const String& Ident) {
  TStringList keys;
  ReadSection(Section, &keys);
  for (int i = 0; i < keys.Count(); ++i)
    if (keys[i].compare(Ident, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// ---- TMemIniFile ------------------------------------------------------------------------

TMemIniFile::TMemIniFile(const String& FileName) : TCustomIniFile(FileName) {
  if (FileName.isEmpty()) return;
  QFile file(FileName);
  if (!file.exists()) return;
  if (!file.open(QIODevice::ReadOnly))
    throw EFOpenError(QStringLiteral("Cannot open file %1. %2").arg(FileName, file.errorString()));
  LoadFromBytes(file.readAll());
}

TMemIniFile::~TMemIniFile() = default;

void TMemIniFile::Clear() {
  sections_.clear();
  preamble_.clear();
  modified_ = true;
}

void TMemIniFile::LoadFromBytes(const QByteArray& Bytes) {
  sections_.clear();
  preamble_.clear();
  String text;
  if (Bytes.size() >= 2 && uchar(Bytes[0]) == 0xFF && uchar(Bytes[1]) == 0xFE) {
    encoding_ = encUtf16LE;
    QStringDecoder dec(QStringDecoder::Utf16LE);
    text = dec.decode(Bytes.mid(2));
  } else if (Bytes.startsWith("\xEF\xBB\xBF")) {
    encoding_ = encUtf8Bom;
    text = String::fromUtf8(Bytes.mid(3));
  } else {
    QStringDecoder dec(QStringDecoder::Utf8);
    text = dec.decode(Bytes);
    encoding_ = encUtf8;
    if (dec.hasError()) {
      encoding_ = enc1251;
      text = Cp1251ToString(Bytes);
    }
  }
  // Keep the file's own line break for rewriting: the first one found.
  int firstBreak = -1;
  for (int i = 0; i < text.size() && firstBreak < 0; ++i)
    if (text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n')) firstBreak = i;
  if (firstBreak >= 0) {
    if (text[firstBreak] == QLatin1Char('\r'))
      lineBreak_ = (firstBreak + 1 < text.size() && text[firstBreak + 1] == QLatin1Char('\n')) ? "\r\n" : "\r";
    else
      lineBreak_ = "\n";
  }
  Section* current = nullptr;
  int start = 0;
  const int n = int(text.size());
  while (start < n) {
    int end = start;
    while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n')) ++end;
    const String raw = text.mid(start, end - start);
    if (end < n && text[end] == QLatin1Char('\r')) ++end;
    if (end < n && text[end] == QLatin1Char('\n')) ++end;
    start = end;

    const String line = raw.trimmed();
    if (line.startsWith(QLatin1Char('[')) && line.contains(QLatin1Char(']'))) {
      String name = line.mid(1, line.indexOf(QLatin1Char(']')) - 1).trimmed();
      current = FindSection(name);
      if (current == nullptr) {
        sections_.push_back(Section{name, {}});
        current = &sections_.back();
      }
      continue;
    }
    Entry e;
    e.Raw = raw;
    int eq = raw.indexOf(QLatin1Char('='));
    if (!line.isEmpty() && !line.startsWith(QLatin1Char(';')) && eq > 0) {
      e.Key = raw.left(eq).trimmed();
      e.Value = raw.mid(eq + 1).trimmed();
      // A value in matching quotes loses them, as the system's INI reader does.
      if (e.Value.size() >= 2 && ((e.Value.startsWith(QLatin1Char('"')) && e.Value.endsWith(QLatin1Char('"'))) ||
                                  (e.Value.startsWith(QLatin1Char('\'')) && e.Value.endsWith(QLatin1Char('\'')))))
        e.Value = e.Value.mid(1, e.Value.size() - 2);
    }
    if (current == nullptr)
      preamble_.push_back(raw);
    else
      current->Entries.push_back(e);
  }
  modified_ = false;
}

QByteArray TMemIniFile::SaveToBytes() const {
  String text;
  const String br = String::fromLatin1(lineBreak_);
  for (const String& l : preamble_) text += l + br;
  for (const Section& s : sections_) {
    text += QLatin1Char('[') + s.Name + QLatin1Char(']') + br;
    for (const Entry& e : s.Entries) text += (e.Key.isEmpty() ? e.Raw : e.Key + QLatin1Char('=') + e.Value) + br;
  }
  switch (encoding_) {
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
    throw EFCreateError(QStringLiteral("Cannot create file %1. %2").arg(GetFileName(), file.errorString()));
  const QByteArray bytes = SaveToBytes();
  if (file.write(bytes) != bytes.size())
    throw EWriteError(QStringLiteral("Stream write error: %1. %2").arg(GetFileName(), file.errorString()));
  file.close();
  modified_ = false;
}

TMemIniFile::Section* TMemIniFile::FindSection(const String& Name) {
  for (Section& s : sections_)
    if (s.Name.compare(Name, Qt::CaseInsensitive) == 0) return &s;
  return nullptr;
}

TMemIniFile::Entry* TMemIniFile::FindEntry(Section* S, const String& Key) {
  if (S == nullptr) return nullptr;
  for (Entry& e : S->Entries)
    if (!e.Key.isEmpty() && e.Key.compare(Key, Qt::CaseInsensitive) == 0) return &e;
  return nullptr;
}

String TMemIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
  Entry* e = FindEntry(FindSection(Section), Ident);
  return e != nullptr ? e->Value : Default;
}

void TMemIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
  TMemIniFile::Section* s = FindSection(Section);
  if (s == nullptr) {
    sections_.push_back(TMemIniFile::Section{Section, {}});
    s = &sections_.back();
  }
  Entry* e = FindEntry(s, Ident);
  if (e != nullptr) {
    e->Value = Value;
  } else {
    // New keys go after the section's last key, before trailing blank lines.
    auto pos = s->Entries.end();
    while (pos != s->Entries.begin() && (pos - 1)->Key.isEmpty() && (pos - 1)->Raw.trimmed().isEmpty()) --pos;
    s->Entries.insert(pos, Entry{Ident, Value, String()});
  }
  modified_ = true;
}

void TMemIniFile::ReadSection(const String& Section, TStrings* Strings) {
  Strings->BeginUpdate();
  Strings->Clear();
  if (auto* s = FindSection(Section))
    for (const Entry& e : s->Entries)
      if (!e.Key.isEmpty()) Strings->Add(e.Key);
  Strings->EndUpdate();
}

void TMemIniFile::ReadSections(TStrings* Strings) {
  Strings->BeginUpdate();
  Strings->Clear();
  for (const TMemIniFile::Section& s : sections_) Strings->Add(s.Name);
  Strings->EndUpdate();
}

void TMemIniFile::ReadSectionValues(const String& Section, TStrings* Strings) {
  Strings->BeginUpdate();
  Strings->Clear();
  if (auto* s = FindSection(Section))
    for (const Entry& e : s->Entries)
      if (!e.Key.isEmpty()) Strings->Add(e.Key + QLatin1Char('=') + e.Value);
  Strings->EndUpdate();
}

void TMemIniFile::EraseSection(const String& Section) {
  for (auto it = sections_.begin(); it != sections_.end();) {
    if (it->Name.compare(Section, Qt::CaseInsensitive) == 0) {
      it = sections_.erase(it);
      modified_ = true;
    } else {
      ++it;
    }
  }
}

void TMemIniFile::DeleteKey(const String& Section, const String& Ident) {
  TMemIniFile::Section* s = FindSection(Section);
  if (s == nullptr) return;
  for (auto it = s->Entries.begin(); it != s->Entries.end(); ++it)
    if (!it->Key.isEmpty() && it->Key.compare(Ident, Qt::CaseInsensitive) == 0) {
      s->Entries.erase(it);
      modified_ = true;
      return;
    }
}

void TMemIniFile::SetStrings(const TStrings* Strings) {
  String text;
  for (int i = 0; i < Strings->GetCount(); ++i) text += Strings->Get(i) + QLatin1Char('\n');
  Encoding keep = encoding_;
  LoadFromBytes(text.toUtf8());
  encoding_ = keep;
  modified_ = true;
}

void TMemIniFile::GetStrings(TStrings* Strings) {
  Strings->BeginUpdate();
  Strings->Clear();
  for (const String& l : preamble_) Strings->Add(l);
  for (const Section& s : sections_) {
    Strings->Add(QLatin1Char('[') + s.Name + QLatin1Char(']'));
    for (const Entry& e : s.Entries) Strings->Add(e.Key.isEmpty() ? e.Raw : e.Key + QLatin1Char('=') + e.Value);
  }
  Strings->EndUpdate();
}

// ---- TIniFile ---------------------------------------------------------------------------

TIniFile::~TIniFile() = default;

void TIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
  TMemIniFile::WriteString(Section, Ident, Value);
  UpdateFile();
}

void TIniFile::EraseSection(const String& Section) {
  TMemIniFile::EraseSection(Section);
  UpdateFile();
}

void TIniFile::DeleteKey(const String& Section, const String& Ident) {
  TMemIniFile::DeleteKey(Section, Ident);
  UpdateFile();
}
