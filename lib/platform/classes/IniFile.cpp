// INI files in memory (TMemIniFile) and written through (TIniFile).
#include "classes/IniFile.h"

#include "classes/Strings.h"
#include "system/Codec1251.h"
#include "system/Exceptions.h"
#include "system/FolderFile.h"
#include "system/Format.h"
#include "system/RegularFile.h"
#include "system/SysConst.h"

#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <functional>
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

// ---- the one parse ----------------------------------------------------------------------

namespace {

// The file's bytes, or nothing when there is no such file. Never waits on a FIFO or device under
// the name: only a regular file is read.
std::optional<QByteArray> ReadIniBytes(const String& fileName) {
  const TRegularFileRead file = ReadRegularFile(fileName);
  if (file.Missing) return std::nullopt;
  if (!file.Read()) throw EFOpenError(Format(SFOpenErrorEx, {fileName, file.Reason}));
  return file.Bytes;
}

// The first line break of a text ("\r\n", "\r" or "\n"); none in a text of one line.
const char* FirstLineBreak(QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('\n')) return "\n";
    if (text[i] == QLatin1Char('\r'))
      return (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ? "\r\n" : "\r";
  }
  return nullptr;
}

// A value in matching quotes loses them, as the system's INI reader does.
QStringView Unquoted(QStringView value) {
  if (value.size() >= 2 && ((value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) ||
                            (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))))
    return value.mid(1, value.size() - 2);
  return value;
}


// The bytes of a text in UTF-8 beyond one a character (the text was decoded from valid UTF-8, so
// a surrogate is half of a four-byte sequence).
qsizetype Utf8Extra(QStringView text) {
  // Without branches, so that the compiler does several characters at once: a surrogate counts
  // one (two for the pair), another character from U+0800 two, one from U+0080 one.
  qsizetype extra = 0;
  const char16_t* units = text.utf16();
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = units[i];
    extra += qsizetype(u >= 0x80) + qsizetype(u >= 0x800) - qsizetype((u & 0xF800) == 0xD800);
  }
  return extra;
}

// The text of UTF-8 bytes; true when each of its characters is exactly its own bytes: no broken
// sequence, none cut off at the end (the stateless decoder takes that for an error too). A
// byte-order mark at the start is a character like any other (the file's own marks are taken off
// before).
bool DecodeUtf8(const char* bytes, qsizetype size, String& text) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
  text = utf8.decode(QByteArrayView(bytes, size));
  return !utf8.hasError();
}

// The length of the well-formed UTF-8 sequence at bytes[0] (two to four bytes: no overlong form,
// no surrogate, nothing past U+10FFFF), or 0 when none starts there.
int Utf8SequenceAt(const unsigned char* bytes, qsizetype left) {
  const unsigned char lead = bytes[0];
  int size = 0;
  unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (left < size || bytes[1] < low || bytes[1] > high) return 0;
  for (int i = 2; i < size; ++i)
    if ((bytes[i] & 0xC0) != 0x80) return 0;
  return size;
}

// Bytes after a UTF-8 mark: each well-formed UTF-8 sequence is its character, and each byte that
// is part of none is its code-page-1251 character (a line typed in another editor). Either way a
// character stands for exactly its own bytes.
String DecodeUtf8Or1251(const char* bytes, qsizetype size) {
  String text(size, Qt::Uninitialized);  // never more units than bytes
  char16_t* out = reinterpret_cast<char16_t*>(text.data());
  const auto* in = reinterpret_cast<const unsigned char*>(bytes);
  for (qsizetype i = 0; i < size;) {
    if (in[i] < 0x80) {
      *out++ = in[i++];
      continue;
    }
    const int n = Utf8SequenceAt(in + i, size - i);
    if (n == 0) {
      *out++ = Cp1251ToChar(in[i++]).unicode();
      continue;
    }
    char32_t code = in[i] & (0x7F >> n);
    for (int k = 1; k < n; ++k) code = (code << 6) | (in[i + k] & 0x3F);
    if (QChar::requiresSurrogates(code)) {
      *out++ = QChar::highSurrogate(code);
      *out++ = QChar::lowSurrogate(code);
    } else {
      *out++ = char16_t(code);
    }
    i += n;
  }
  text.resize(out - reinterpret_cast<const char16_t*>(text.constData()));
  return text;
}

// The byte-order marks at the start: one, or the same one repeated (an editor that added its own
// before the one there), all kept as the file's mark.
qsizetype MarksSize(const QByteArray& bytes, QByteArrayView mark) {
  qsizetype size = 0;
  while (QByteArrayView(bytes).sliced(size).startsWith(mark)) size += mark.size();
  return size;
}

}  // namespace

QStringView TMemIniFile::NameOf(std::uint32_t line) const {
  const TLine& l = FLines[line];
  return QStringView(FText).mid(l.Start + l.NameAt, l.NameLength);
}

QStringView TMemIniFile::ValueOf(std::uint32_t line) const {
  const TLine& l = FLines[line];
  return Unquoted(QStringView(FText).mid(l.Start + l.ValueAt, l.ValueLength));
}

bool TMemIniFile::Blank(std::uint32_t line) const {
  return FLines[line].Kind == lkOther && LineText(FLines[line]).trimmed().isEmpty();
}

String TMemIniFile::Decoded(const char* bytes, qsizetype size) const {
  switch (FEncoding) {
    case encUtf16LE: {
      // Unit by unit, whatever they hold, so that every unit is the bytes it came from.
      String text(size / 2, Qt::Uninitialized);
      qFromLittleEndian<char16_t>(bytes, size / 2, text.data());
      return text;
    }
    case enc1251: return Cp1251ToString(bytes, int(size));
    case encUtf8: break;
  }
  String text;
  if (!DecodeUtf8(bytes, size, text) && FMarkSize > 0) text = DecodeUtf8Or1251(bytes, size);
  return text;
}

QByteArray TMemIniFile::Encoded(QStringView text) const {
  switch (FEncoding) {
    case encUtf16LE: {
      QByteArray bytes(text.size() * 2, Qt::Uninitialized);
      qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data());
      return bytes;
    }
    case enc1251: return StringToCp1251(text.toString());
    case encUtf8: break;
  }
  return text.toUtf8();
}

qsizetype TMemIniFile::EncodedSize(QStringView text) const {
  switch (FEncoding) {
    case encUtf16LE: return 2 * text.size();
    case enc1251: return text.size();
    case encUtf8: break;
  }
  return text.size() + Utf8Extra(text);
}

String TMemIniFile::LineBreakText() const { return String::fromLatin1(FLineBreak); }

void TMemIniFile::LoadFromBytes(const QByteArray& bytes) {
  FLineBreak = "\r\n";
  if (const qsizetype utf16 = MarksSize(bytes, QByteArrayView("\xFF\xFE", 2)))
    LoadFromBytes(bytes, encUtf16LE, utf16);
  else
    LoadFromBytes(bytes, encUtf8, MarksSize(bytes, QByteArrayView("\xEF\xBB\xBF", 3)));
}

void TMemIniFile::LoadFromBytes(const QByteArray& bytes, TEncoding encoding, qsizetype markSize) {
  // Line lengths and numbers are kept in 32 bits.
  if (bytes.size() >= qsizetype(INT32_MAX)) throw EOutOfMemory();
  FBytes = bytes;
  FMarkSize = std::min(markSize, bytes.size());
  FBodyEnd = encoding == encUtf16LE ? FMarkSize + (bytes.size() - FMarkSize) / 2 * 2 : bytes.size();
  // Bytes without a mark that are no UTF-8 are code page 1251. After a UTF-8 mark the file is
  // UTF-8, and only a byte that is part of no UTF-8 sequence reads as code page 1251. Either way
  // each character stands for its own bytes: a change then cuts exactly the bytes it means.
  FEncoding = encoding;
  FStrayBytes = false;
  FKeptPrefixes.clear();
  if (encoding != encUtf8 || !DecodeUtf8(bytes.constData() + FMarkSize, FBodyEnd - FMarkSize, FText)) {
    if (encoding == encUtf8 && FMarkSize == 0) FEncoding = enc1251;
    FStrayBytes = FEncoding == encUtf8;
    FText = Decoded(bytes.constData() + FMarkSize, FBodyEnd - FMarkSize);
  }
  FTextRead = FText.size();
  if (const char* lineBreak = FirstLineBreak(FText)) FLineBreak = lineBreak;
  // One pass counts the line breaks and the brackets (at most one section per '['), without a
  // branch, so that the compiler does several characters at once.
  std::uint32_t feeds = 0, returns = 0, brackets = 0;
  const char16_t* units = reinterpret_cast<const char16_t*>(FText.constData());
  for (qsizetype i = 0; i < FText.size(); ++i) {
    const char16_t unit = units[i];
    feeds += unit == u'\n';
    returns += unit == u'\r';
    brackets += unit == u'[';
  }
  FLines.clear();
  FLines.reserve(std::max(feeds, returns) + 1);
  FFirst = FLast = kNone;
  // The sections are made as the lines are read, while each line is still in the cache.
  ClearSections(brackets);
  TSectionsMade made;
  Split(0, FText.size(), false, &made);
  StorePending(made);
  if (!FLines.empty()) {
    FFirst = 0;
    FLast = std::uint32_t(FLines.size() - 1);
  }
  FLinesRead = std::uint32_t(FLines.size());
  FChanged = false;
  FModified = false;
}

// What a line is: a section header (from then on key lines count), a key line with its name and
// value, or anything else (blank, a comment, a line before the first header).
void TMemIniFile::ClassifyLine(TLine& line, QStringView raw, bool& inSection) const {
  const QStringView trimmed = raw.trimmed();
  const qsizetype close = trimmed.startsWith(QLatin1Char('[')) ? trimmed.indexOf(QLatin1Char(']')) : -1;
  if (close > 0) {
    const QStringView name = trimmed.mid(1, close - 1).trimmed();
    line.Kind = lkHeader;
    line.NameAt = std::uint32_t(name.data() - raw.data());
    line.NameLength = std::uint32_t(name.size());
    inSection = true;
    return;
  }
  if (!inSection || trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) ||
      (FHashComments && trimmed.startsWith(QLatin1Char('#'))))
    return;
  // "=x" with nothing before the sign is no key.
  const qsizetype eq = raw.indexOf(QLatin1Char('='));
  const QStringView key = eq > 0 ? raw.left(eq).trimmed() : QStringView();
  if (key.isEmpty()) return;
  const QStringView value = raw.mid(eq + 1).trimmed();
  line.Kind = lkKey;
  line.NameAt = std::uint32_t(key.data() - raw.data());
  line.NameLength = std::uint32_t(key.size());
  line.ValueAt = std::uint32_t(value.isEmpty() ? eq + 1 : value.data() - raw.data());
  line.ValueLength = std::uint32_t(value.size());
}

// Lines, section headers and key lines of FText from `from` to `to`, appended to FLines and chained
// in their order (not yet into the file's). With `read` they are the bytes read, from FMarkSize on,
// and each goes into the sections as it is made.
void TMemIniFile::Split(qsizetype from, qsizetype to, bool inSection, TSectionsMade* read) {
  const QChar* text = FText.constData();
  const qsizetype unit = FEncoding == encUtf16LE ? 2 : 1;
  qsizetype byte = FMarkSize;
  const std::uint32_t first = std::uint32_t(FLines.size());
  for (qsizetype start = from; start < to;) {
    qsizetype end = start;
    char16_t seen = 0;  // every character's bits: 0x80 or more when one is no ASCII
    while (end < to) {
      const char16_t c = text[end].unicode();
      if (c == u'\r' || c == u'\n') break;
      seen = char16_t(seen | c);
      ++end;
    }
    qsizetype next = end;
    if (next < to && text[next] == QLatin1Char('\r')) ++next;
    if (next < to && text[next] == QLatin1Char('\n')) ++next;
    // Made in place at the end of the lines: a line is written once.
    const std::uint32_t index = std::uint32_t(FLines.size());
    TLine& line = FLines.emplace_back();
    line.Start = std::uint32_t(start);
    line.Length = std::uint32_t(end - start);
    line.Break = std::uint8_t(next - end);
    if (read != nullptr) {
      line.Byte = std::uint32_t(byte);
      if (FEncoding == encUtf8 && seen >= 0x80) {
        // Characters of several bytes (and after a mark perhaps of one byte of code page 1251): the
        // line's break is found in the bytes, where it is the same ASCII byte as in the text and
        // the first of its kind, since a line holds none.
        const char* bytes = FBytes.constData();
        const void* at = end < to ? std::memchr(bytes + byte, char(text[end].unicode()), size_t(FBodyEnd - byte)) : nullptr;
        byte = (at != nullptr ? static_cast<const char*>(at) - bytes : FBodyEnd) + (next - end);
      } else {
        byte += unit * (next - start);
      }
    } else {
      line.Changed = true;
    }
    ClassifyLine(line, QStringView(text + start, end - start), inSection);
    if (index > first) {
      line.Prev = index - 1;
      FLines[index - 1].Next = index;
    }
    start = next;
    if (read == nullptr) continue;
    // A line of the section being made waits for the next header without a call.
    if (line.Kind == lkHeader)
      AddToSections(index, *read);
    else if (read->Current != kNoSection)
      read->Pending.push_back(index);
  }
}

void TMemIniFile::ClearSections(size_t headers) {
  FSections.clear();
  FSectionIndex.Clear();
  FSections.reserve(headers);
  FSectionIndex.Reserve(headers);
}

void TMemIniFile::StorePending(TSectionsMade& made) {
  if (made.Current == kNoSection) return;
  std::vector<std::uint32_t>& entries = FSections[made.Current].Entries;
  entries.insert(entries.end(), made.Pending.begin(), made.Pending.end());
  made.Pending.clear();
}

// The next line in file order, as the reader sees it: a section named again goes on where it
// stopped. A section's lines are gathered and stored at its end, so that its entry list is
// allocated once, in its final size.
void TMemIniFile::AddToSections(std::uint32_t i, TSectionsMade& made) {
  TLine& line = FLines[i];
  if (line.Kind != lkHeader) {
    if (made.Current != kNoSection) made.Pending.push_back(i);
    return;
  }
  StorePending(made);
  line.NextPart = kNone;
  const QStringView name = NameOf(i);
  const std::uint32_t hash = FoldedHash(name);
  const qsizetype found = FSectionIndex.Find(name, hash, [this](size_t s) { return SectionName(FSections[s]); });
  if (found >= 0) {
    TSection& s = FSections[size_t(found)];
    FLines[s.LastHeader].NextPart = i;
    s.LastHeader = i;
    if (s.FirstPartEnd == kNone) s.FirstPartEnd = std::uint32_t(s.Entries.size());
    made.Current = size_t(found);
  } else {
    FSectionIndex.Insert(hash, FSections.size());
    TSection s;
    s.Header = s.LastHeader = i;
    FSections.push_back(std::move(s));
    made.Current = FSections.size() - 1;
  }
}

// Sections as the reader sees them, from the lines in file order.
void TMemIniFile::RebuildSections() {
  size_t headers = 0;
  for (std::uint32_t i = FFirst; i != kNone; i = FLines[i].Next) headers += FLines[i].Kind == lkHeader;
  ClearSections(headers);
  TSectionsMade made;
  for (std::uint32_t i = FFirst; i != kNone; i = FLines[i].Next) AddToSections(i, made);
  StorePending(made);
}

void TMemIniFile::Link(std::uint32_t after, std::uint32_t first, std::uint32_t last) {
  const std::uint32_t next = after == kNone ? FFirst : FLines[after].Next;
  FLines[first].Prev = after;
  FLines[last].Next = next;
  if (after == kNone)
    FFirst = first;
  else
    FLines[after].Next = first;
  if (next == kNone)
    FLast = last;
  else
    FLines[next].Prev = last;
  FChanged = true;
}

void TMemIniFile::Unlink(std::uint32_t line) {
  const TLine& l = FLines[line];
  if (l.Prev == kNone)
    FFirst = l.Next;
  else
    FLines[l.Prev].Next = l.Next;
  if (l.Next == kNone)
    FLast = l.Prev;
  else
    FLines[l.Next].Prev = l.Prev;
  FChanged = true;
}

// The lines of a text to be written, as the file will hold them: the text goes through the file's
// encoding and back (a character it cannot hold reads back as what is written for it) and is
// split as a read splits it. Appended to FLines and chained in their order; the first and the last.
std::pair<std::uint32_t, std::uint32_t> TMemIniFile::NewLines(const String& text, bool inSection) {
  const QByteArray bytes = Encoded(text);
  const qsizetype from = FText.size();
  const String decoded = Decoded(bytes.constData(), bytes.size());
  // Places in the text are kept in 32 bits.
  if (from + decoded.size() >= qsizetype(UINT32_MAX)) throw EOutOfMemory();
  FText += decoded;
  const std::uint32_t first = std::uint32_t(FLines.size());
  Split(from, FText.size(), inSection, nullptr);
  return {first, std::uint32_t(FLines.size() - 1)};
}

// The characters of a line read up to its value, and how many of the bytes read they are (after
// a UTF-8 mark, where a character is one byte of code page 1251 or a UTF-8 sequence).
TMemIniFile::TKeptPrefix TMemIniFile::KeptPrefix(const TLine& line) const {
  const auto* bytes = reinterpret_cast<const unsigned char*>(FBytes.constData());
  TKeptPrefix kept;
  qsizetype at = line.Byte;
  while (kept.Chars < line.ValueAt) {
    const int n = bytes[at] < 0x80 ? 1 : Utf8SequenceAt(bytes + at, FBodyEnd - at);
    kept.Chars += n == 4 ? 2 : 1;  // four bytes are a surrogate pair
    at += std::max(n, 1);
  }
  assert(kept.Chars == line.ValueAt);
  kept.Bytes = std::uint32_t(at - line.Byte);
  return kept;
}

// After each change: a text that has grown to twice what was read is parsed anew from its own
// bytes, so that the lines and the text replaced stay behind only for a while.
void TMemIniFile::Changed() {
  FModified = true;
  if (FText.size() <= 2 * FTextRead + 4096 && FLines.size() <= 2 * size_t(FLinesRead) + 1024) return;
  LoadFromBytes(SaveToBytes(), FEncoding, FMarkSize);
  FModified = true;
}

QByteArray TMemIniFile::SaveToBytes() const {
  if (!FChanged) return FBytes;
  QByteArray bytes;
  bytes.reserve(FBytes.size() + 256);
  bytes.append(FBytes.constData(), FMarkSize);
  const QByteArray lineBreak = Encoded(LineBreakText());
  for (std::uint32_t i = FFirst; i != kNone;) {
    const TLine& line = FLines[i];
    if (line.Changed) {
      TKeptPrefix kept;
      if (!FKeptPrefixes.empty())
        if (const auto at = FKeptPrefixes.find(i); at != FKeptPrefixes.end()) kept = at->second;
      bytes.append(FBytes.constData() + line.Byte, kept.Bytes);
      bytes += Encoded(QStringView(FText).mid(line.Start + kept.Chars, line.Length + line.Break - kept.Chars));
      if (line.BreakAdded) bytes += lineBreak;
      i = line.Next;
      continue;
    }
    // A run of lines read, in their order and unchanged, is copied at once.
    std::uint32_t last = i;
    while (!FLines[last].BreakAdded && FLines[last].Next == last + 1 && !FLines[last + 1].Changed) ++last;
    const qsizetype end = last + 1 < FLinesRead ? FLines[last + 1].Byte : FBodyEnd;
    bytes.append(FBytes.constData() + line.Byte, end - line.Byte);
    if (FLines[last].BreakAdded) bytes += lineBreak;
    i = FLines[last].Next;
  }
  bytes.append(FBytes.constData() + FBodyEnd, FBytes.size() - FBodyEnd);
  return bytes;
}

// ---- TMemIniFile ------------------------------------------------------------------------

TMemIniFile::TMemIniFile(const String& fileName, TCommentLines comments)
    : TCustomIniFile(fileName), FHashComments(comments == clSemicolonOrHash) {
  LoadFromBytes(QByteArray());
  if (fileName.isEmpty()) return;
  if (const std::optional<QByteArray> bytes = ReadIniBytes(fileName)) LoadFromBytes(*bytes);
}

TMemIniFile::~TMemIniFile() = default;

void TMemIniFile::Clear() {
  LoadFromBytes(FBytes.left(FMarkSize), FEncoding, FMarkSize);
  FModified = true;
}

namespace {
// A write that failed raises: EFCreateError when there was no file to write into, else EWriteError.
void RaiseIfNotWritten(const String& fileName, const TFolderFileWrite& written) {
  if (written.Reason.isEmpty()) return;
  if (!written.Created) throw EFCreateError(Format(SFCreateErrorEx, {fileName, written.Reason}));
  throw EWriteError(String::fromUtf8(SWriteFileError).arg(fileName, written.Reason));
}
}  // namespace

void TMemIniFile::WriteBytes(const QByteArray& bytes) {
  RaiseIfNotWritten(GetFileName(), RewriteFolderFile(GetFileName(), bytes));
}

void TMemIniFile::UpdateFile() {
  if (GetFileName().isEmpty()) return;
  WriteBytes(SaveToBytes());
  FModified = false;
}

TMemIniFile::TSection* TMemIniFile::FindSection(const String& name) {
  const qsizetype found =
      FSectionIndex.Find(name, FoldedHash(name), [this](size_t i) { return SectionName(FSections[i]); });
  return found < 0 ? nullptr : &FSections[size_t(found)];
}

std::uint32_t TMemIniFile::FindKey(TSection* s, const String& key) {
  if (s == nullptr || key.isEmpty()) return kNone;
  if (!s->KeysIndexed && s->Entries.size() <= kSearchedEntries) {
    for (const std::uint32_t line : s->Entries)
      if (FLines[line].Kind == lkKey && SameName(NameOf(line), key)) return line;
    return kNone;
  }
  if (!s->KeysIndexed) IndexKeys(*s);
  const qsizetype found = s->KeyIndex.Find(key, FoldedHash(key), [this](size_t line) { return NameOf(std::uint32_t(line)); });
  return found < 0 ? kNone : std::uint32_t(found);
}

// Section names are unique (a section named twice in the file is read as one).
void TMemIniFile::IndexSections() {
  FSectionIndex.Clear();
  FSectionIndex.Reserve(FSections.size());
  for (size_t i = 0; i < FSections.size(); ++i) FSectionIndex.Insert(FoldedHash(SectionName(FSections[i])), i);
}

// A key named twice is found by its first occurrence.
void TMemIniFile::IndexKeys(TSection& s) {
  s.KeysIndexed = true;
  s.KeyIndex.Clear();
  s.KeyIndex.Reserve(s.Entries.size());
  const auto nameOf = [this](size_t line) { return NameOf(std::uint32_t(line)); };
  for (const std::uint32_t line : s.Entries) {
    if (FLines[line].Kind != lkKey) continue;
    const QStringView key = NameOf(line);
    const std::uint32_t hash = FoldedHash(key);
    if (s.KeyIndex.Find(key, hash, nameOf) < 0) s.KeyIndex.Insert(hash, line);
  }
}

String TMemIniFile::ReadString(const String& section, const String& ident, const String& defaultValue) {
  const std::uint32_t line = FindKey(FindSection(section), ident);
  return line != kNone ? ValueOf(line).toString() : defaultValue;
}

// The value of the key line a read finds is replaced in that line; a missing key is added after
// the last line of the section's first part that is not blank, and a missing section at the end.
// Each new line is split as a read would split it: where that is not the one key line expected
// (a name or value holding a line break, a sign or brackets), the sections are made anew from the
// lines, so that what is read is always what the bytes say.
void TMemIniFile::WriteString(const String& section, const String& ident, const String& value) {
  TSection* s = FindSection(section);
  const std::uint32_t key = FindKey(s, ident);
  const String lineBreak = LineBreakText();
  if (key != kNone) {
    const TLine old = FLines[key];
    const QStringView text = LineText(old);
    String changed = text.left(old.ValueAt).toString();
    changed.append(value).append(text.mid(old.ValueAt + old.ValueLength));
    changed.append(QStringView(FText).mid(old.Start + old.Length, old.Break));
    const auto [first, last] = NewLines(changed, true);
    if (first == last && FLines[first].Kind == lkKey && NameOf(first) == NameOf(key)) {
      TLine& line = FLines[key];
      const TLine& made = FLines[first];
      line.Start = made.Start;
      line.Length = made.Length;
      line.NameAt = made.NameAt;
      line.ValueAt = made.ValueAt;
      line.ValueLength = made.ValueLength;
      // Among bytes read as code page 1251, what stands before the value keeps its own bytes:
      // only the value is written anew (in UTF-8).
      // A line changed before keeps its kept bytes only while they still stand before its value:
      // a value that began earlier (an empty one) was followed by new text in their place.
      if (FStrayBytes && !old.Changed) {
        FKeptPrefixes[key] = KeptPrefix(old);
      } else if (const auto at = FKeptPrefixes.find(key); at != FKeptPrefixes.end() && at->second.Chars > old.ValueAt) {
        FKeptPrefixes.erase(at);
      }
      line.Changed = true;
      FLines.pop_back();
      FChanged = true;
    } else {
      // The break added after the replaced line (text was added after it) follows the last of
      // its new lines, so that the added text still starts a line of its own.
      FLines[last].BreakAdded = old.BreakAdded;
      Link(key, first, last);
      Unlink(key);
      RebuildSections();
    }
  } else if (s != nullptr) {
    size_t at = s->FirstPartEnd == kNone ? s->Entries.size() : s->FirstPartEnd;
    while (at > 0 && Blank(s->Entries[at - 1])) --at;
    const std::uint32_t after = at > 0 ? s->Entries[at - 1] : s->Header;
    // The file's last line without a break gets one, and the new line none.
    const bool lastLine = !HasBreak(after);
    FLines[after].BreakAdded = FLines[after].BreakAdded || lastLine;
    const auto [first, last] = NewLines(ident + QLatin1Char('=') + value + (lastLine ? String() : lineBreak), true);
    Link(after, first, last);
    if (first == last && FLines[first].Kind == lkKey && NameOf(first) == ident) {
      s->Entries.insert(s->Entries.begin() + qsizetype(at), first);
      if (s->FirstPartEnd != kNone) ++s->FirstPartEnd;
      if (s->KeysIndexed) s->KeyIndex.Insert(FoldedHash(ident), first);
    } else {
      RebuildSections();
    }
  } else {
    if (FLast != kNone && !HasBreak(FLast)) FLines[FLast].BreakAdded = true;
    const auto [first, last] = NewLines(QLatin1Char('[') + section + QLatin1Char(']') + lineBreak + ident +
                                            QLatin1Char('=') + value + lineBreak,
                                        !FSections.empty());
    Link(FLast, first, last);
    if (last == first + 1 && FLines[first].Kind == lkHeader && NameOf(first) == section &&
        FLines[last].Kind == lkKey && NameOf(last) == ident) {
      FSectionIndex.Insert(FoldedHash(section), FSections.size());
      TSection made;
      made.Header = made.LastHeader = first;
      made.Entries.push_back(last);
      FSections.push_back(std::move(made));
    } else {
      RebuildSections();
    }
  }
  Changed();
}

void TMemIniFile::ReadSection(const String& section, TStrings* strings) {
  strings->BeginUpdate();
  strings->Clear();
  if (const TSection* s = FindSection(section))
    for (const std::uint32_t line : s->Entries)
      if (FLines[line].Kind == lkKey) strings->Add(NameOf(line).toString());
  strings->EndUpdate();
}

void TMemIniFile::ReadSections(TStrings* strings) {
  strings->BeginUpdate();
  strings->Clear();
  for (const TSection& s : FSections) strings->Add(SectionName(s).toString());
  strings->EndUpdate();
}

String TMemIniFile::EntryLine(std::uint32_t line) const {
  if (FLines[line].Kind != lkKey) return LineText(FLines[line]).toString();
  const QStringView key = NameOf(line);
  const QStringView value = ValueOf(line);
  String text;
  text.reserve(key.size() + 1 + value.size());
  return text.append(key).append(QLatin1Char('=')).append(value);
}

void TMemIniFile::ReadSectionValues(const String& section, TStrings* strings) {
  strings->BeginUpdate();
  strings->Clear();
  if (const TSection* s = FindSection(section))
    for (const std::uint32_t line : s->Entries)
      if (FLines[line].Kind == lkKey) strings->Add(EntryLine(line));
  strings->EndUpdate();
}

// Every part of the section goes, from its header to the next section.
void TMemIniFile::EraseSection(const String& section) {
  const qsizetype found =
      FSectionIndex.Find(section, FoldedHash(section), [this](size_t i) { return SectionName(FSections[i]); });
  if (found < 0) return;
  const TSection& s = FSections[size_t(found)];
  for (std::uint32_t header = s.Header; header != kNone; header = FLines[header].NextPart) Unlink(header);
  for (const std::uint32_t line : s.Entries) Unlink(line);
  FSections.erase(FSections.begin() + found);
  IndexSections();
  Changed();
}

// The key line a read finds goes; a later one of the same name is found from then on.
void TMemIniFile::DeleteKey(const String& section, const String& ident) {
  TSection* s = FindSection(section);
  const std::uint32_t key = FindKey(s, ident);
  if (key == kNone) return;
  Unlink(key);
  const auto at = std::find(s->Entries.begin(), s->Entries.end(), key);
  if (s->FirstPartEnd != kNone && at - s->Entries.begin() < qsizetype(s->FirstPartEnd)) --s->FirstPartEnd;
  s->Entries.erase(at);
  if (s->KeysIndexed) IndexKeys(*s);
  Changed();
}

void TMemIniFile::SetStrings(const TStrings* strings) {
  const String lineBreak = LineBreakText();
  String text;
  for (int i = 0; i < strings->GetCount(); ++i) text += strings->Get(i) + lineBreak;
  LoadFromBytes(FBytes.left(FMarkSize) + Encoded(text), FEncoding, FMarkSize);
  FModified = true;
}

void TMemIniFile::GetStrings(TStrings* strings) {
  strings->BeginUpdate();
  strings->Clear();
  for (std::uint32_t i = FFirst; i != kNone && FLines[i].Kind != lkHeader; i = FLines[i].Next)
    strings->Add(LineText(FLines[i]).toString());
  for (const TSection& s : FSections) {
    strings->Add(QLatin1Char('[') + SectionName(s).toString() + QLatin1Char(']'));
    for (const std::uint32_t line : s.Entries) strings->Add(EntryLine(line));
  }
  strings->EndUpdate();
}

// ---- TIniFile ---------------------------------------------------------------------------

TIniFile::~TIniFile() = default;

void TIniFile::Reload() {
  if (GetFileName().isEmpty()) return;
  const QByteArray bytes = ReadIniBytes(GetFileName()).value_or(QByteArray());
  if (FModified || bytes != LoadedBytes()) LoadFromBytes(bytes);
}

// The file is read, changed and written under the one lock of its writers, so that a write of
// another process between the read and the write is never lost. Whether there is anything to write
// is decided from the bytes read, never from a parse the change made of its own text.
void TIniFile::Edit(const std::function<void()>& change) {
  if (GetFileName().isEmpty()) {
    change();
    return;
  }
  QByteArray before;
  QByteArray after;
  const TFolderFileEdit edit = [&](const TRegularFileRead& current) -> std::optional<QByteArray> {
    if (!current.Missing && !current.Read()) throw EFOpenError(Format(SFOpenErrorEx, {GetFileName(), current.Reason}));
    before = current.Bytes;
    if (FModified || before != LoadedBytes()) LoadFromBytes(before);
    change();
    after = SaveToBytes();
    if (after == before) return std::nullopt;
    return after;
  };
  TFolderFileWrite written;
  try {
    written = EditFolderFile(GetFileName(), edit);
  } catch (const Exception&) {
    LoadFromBytes(before);
    throw;
  }
  // The text is the file's again: the new bytes when written, else those read.
  LoadFromBytes(written.Reason.isEmpty() ? after : before);
  RaiseIfNotWritten(GetFileName(), written);
}

String TIniFile::ReadString(const String& section, const String& ident, const String& defaultValue) {
  Reload();
  return TMemIniFile::ReadString(section, ident, defaultValue);
}

void TIniFile::ReadSection(const String& section, TStrings* strings) {
  Reload();
  TMemIniFile::ReadSection(section, strings);
}

void TIniFile::ReadSections(TStrings* strings) {
  Reload();
  TMemIniFile::ReadSections(strings);
}

void TIniFile::ReadSectionValues(const String& section, TStrings* strings) {
  Reload();
  TMemIniFile::ReadSectionValues(section, strings);
}

void TIniFile::WriteString(const String& section, const String& ident, const String& value) {
  Edit([&] { TMemIniFile::WriteString(section, ident, value); });
}

void TIniFile::EraseSection(const String& section) {
  Edit([&] { TMemIniFile::EraseSection(section); });
}

void TIniFile::DeleteKey(const String& section, const String& ident) {
  Edit([&] { TMemIniFile::DeleteKey(section, ident); });
}

void TIniFile::UpdateFile() {}
