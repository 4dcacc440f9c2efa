// One change to the bytes of an INI file (see IniEdit.h).
#include "classes/IniEdit.h"

#include "system/Codec1251.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <vector>

namespace {

// A line of the file as the reader sees it; positions are characters of the decoded text.
struct TIniLine {
  qsizetype Start = 0;
  qsizetype End = 0;       // before the line break
  qsizetype BreakEnd = 0;  // after it
  bool Header = false;
  QStringView Name;  // the section of a header, the key of a key line
  qsizetype ValueStart = 0;
  qsizetype ValueEnd = 0;
  bool IsKey() const { return !Header && !Name.isEmpty(); }
  bool Blank(QStringView text) const { return !Header && text.mid(Start, End - Start).trimmed().isEmpty(); }
};

bool SameName(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The file decoded as TMemIniFile decodes it, with the byte where each character starts, so that
// a change made to the text is made to those bytes alone.
class TIniBytes {
public:
  explicit TIniBytes(const QByteArray& bytes);

  QStringView Text() const { return FText; }
  const std::vector<TIniLine>& Lines() const { return FLines; }
  /// The file's first line break, CR LF in a file without one.
  String LineBreak() const;
  /// The bytes with the characters from `from` to `to` replaced by `text` in the file's encoding.
  QByteArray Spliced(qsizetype from, qsizetype to, const String& text) const;

private:
  enum TEncoding { encUtf8, encUtf16LE, enc1251 };
  void Decode(qsizetype offset);
  void Split();

  QByteArray FBytes;
  TEncoding FEncoding = encUtf8;
  String FText;
  std::vector<qsizetype> FByteAt;  // one per character of FText, and one for its end
  std::vector<TIniLine> FLines;
};

TIniBytes::TIniBytes(const QByteArray& bytes) : FBytes(bytes) {
  if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE) {
    FEncoding = encUtf16LE;
    Decode(2);
  } else {
    const qsizetype offset = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    QStringDecoder utf8(QStringDecoder::Utf8);
    FText = utf8.decode(bytes.mid(offset));
    FEncoding = utf8.hasError() && offset == 0 ? enc1251 : encUtf8;
    // Broken sequences after a UTF-8 mark: the bytes are taken one a character, which still
    // finds every name and sign of plain ASCII.
    if (utf8.hasError()) FText.clear();
    Decode(offset);
  }
  Split();
}

void TIniBytes::Decode(qsizetype offset) {
  const qsizetype size = FBytes.size();
  if (FEncoding == encUtf16LE) {
    // Unit by unit, whatever they hold; an odd last byte stays behind the text, untouched.
    const qsizetype units = (size - offset) / 2;
    FText.resize(units);
    for (qsizetype i = 0; i < units; ++i) {
      const qsizetype at = offset + 2 * i;
      FText[i] = QChar(char16_t(uchar(FBytes[at]) | (uchar(FBytes[at + 1]) << 8)));
      FByteAt.push_back(at);
    }
    FByteAt.push_back(offset + 2 * units);
  } else if (FEncoding == enc1251 || FText.isEmpty()) {
    FText = FEncoding == enc1251 ? Cp1251ToString(FBytes.mid(offset)) : String::fromLatin1(FBytes.mid(offset));
    for (qsizetype i = offset; i <= size; ++i) FByteAt.push_back(i);
  } else {
    // Valid UTF-8: the lead byte gives each sequence's length; four bytes make two characters.
    for (qsizetype i = offset; i < size;) {
      const uchar lead = uchar(FBytes[i]);
      const qsizetype length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      FByteAt.push_back(i);
      if (length == 4) FByteAt.push_back(i);
      i += length;
    }
    FByteAt.push_back(size);
  }
  // Each character needs its byte: should the decoder have dropped one (a second byte-order
  // mark), the bytes are taken one a character, which still finds the ASCII names and signs.
  if (FByteAt.size() != size_t(FText.size()) + 1) {
    FText = String::fromLatin1(FBytes.mid(offset));
    FByteAt.clear();
    for (qsizetype i = offset; i <= size; ++i) FByteAt.push_back(i);
  }
}

// Lines, section headers and key lines exactly as TMemIniFile::LoadFromBytes tells them apart.
void TIniBytes::Split() {
  const QStringView text(FText);
  bool inSection = false;
  for (qsizetype start = 0; start < text.size();) {
    TIniLine line;
    line.Start = start;
    qsizetype end = start;
    while (end < text.size() && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n')) ++end;
    line.End = end;
    if (end < text.size() && text[end] == QLatin1Char('\r')) ++end;
    if (end < text.size() && text[end] == QLatin1Char('\n')) ++end;
    line.BreakEnd = start = end;
    const QStringView raw = text.mid(line.Start, line.End - line.Start);
    const QStringView trimmed = raw.trimmed();
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.contains(QLatin1Char(']'))) {
      line.Header = inSection = true;
      line.Name = trimmed.mid(1, trimmed.indexOf(QLatin1Char(']')) - 1).trimmed();
    } else if (inSection && !trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char(';'))) {
      const qsizetype eq = raw.indexOf(QLatin1Char('='));
      if (eq > 0) {
        line.Name = raw.left(eq).trimmed();
        const QStringView afterSign = raw.mid(eq + 1);
        const QStringView value = afterSign.trimmed();
        line.ValueStart = line.Start + eq + 1 + (value.isEmpty() ? 0 : value.data() - afterSign.data());
        line.ValueEnd = line.ValueStart + value.size();
      }
    }
    FLines.push_back(line);
  }
}

String TIniBytes::LineBreak() const {
  for (const TIniLine& line : FLines)
    if (line.BreakEnd > line.End) return FText.mid(line.End, line.BreakEnd - line.End);
  return QStringLiteral("\r\n");
}

QByteArray TIniBytes::Spliced(qsizetype from, qsizetype to, const String& text) const {
  QByteArray encoded;
  switch (FEncoding) {
    case encUtf16LE: encoded = QStringEncoder(QStringEncoder::Utf16LE).encode(text); break;
    case enc1251: encoded = StringToCp1251(text); break;
    case encUtf8: encoded = text.toUtf8(); break;
  }
  const qsizetype fromByte = FByteAt[size_t(from)];
  return FBytes.left(fromByte) + encoded + FBytes.mid(FByteAt[size_t(to)]);
}

// The lines of every section named `section`, as index ranges [first, last) into the lines
// (headers left out), in file order.
std::vector<std::pair<size_t, size_t>> SectionRanges(const std::vector<TIniLine>& lines, QStringView section) {
  std::vector<std::pair<size_t, size_t>> ranges;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].Header || !SameName(lines[i].Name, section)) continue;
    size_t end = i + 1;
    while (end < lines.size() && !lines[end].Header) ++end;
    ranges.emplace_back(i + 1, end);
  }
  return ranges;
}

// The key line that a read of ident in section finds: the first one of all the section's parts.
const TIniLine* FoundKey(const TIniBytes& file, QStringView section, QStringView ident) {
  if (ident.isEmpty()) return nullptr;
  for (const auto& [first, last] : SectionRanges(file.Lines(), section))
    for (size_t i = first; i < last; ++i)
      if (file.Lines()[i].IsKey() && SameName(file.Lines()[i].Name, ident)) return &file.Lines()[i];
  return nullptr;
}

}  // namespace

QByteArray IniBytesWithValue(const QByteArray& bytes, const String& section, const String& ident, const String& value) {
  const TIniBytes file(bytes);
  if (const TIniLine* key = FoundKey(file, section, ident)) return file.Spliced(key->ValueStart, key->ValueEnd, value);
  const String lineBreak = file.LineBreak();
  const String entry = ident + QLatin1Char('=') + value;
  const std::vector<TIniLine>& lines = file.Lines();
  const auto ranges = SectionRanges(lines, section);
  if (!ranges.empty()) {
    // After the section's last line that is not blank, so that blank lines before the next
    // section stay where they are.
    size_t after = ranges.front().first - 1;  // the header
    for (size_t i = ranges.front().first; i < ranges.front().second; ++i)
      if (!lines[i].Blank(file.Text())) after = i;
    const TIniLine& line = lines[after];
    if (line.BreakEnd == line.End) return file.Spliced(line.End, line.End, lineBreak + entry);
    return file.Spliced(line.BreakEnd, line.BreakEnd, entry + lineBreak);
  }
  const qsizetype end = file.Text().size();
  const bool open = !lines.empty() && lines.back().BreakEnd == lines.back().End;
  return file.Spliced(end, end,
                      (open ? lineBreak : String()) + QLatin1Char('[') + section + QLatin1Char(']') + lineBreak + entry +
                          lineBreak);
}

QByteArray IniBytesWithoutKey(const QByteArray& bytes, const String& section, const String& ident) {
  const TIniBytes file(bytes);
  const TIniLine* key = FoundKey(file, section, ident);
  return key == nullptr ? bytes : file.Spliced(key->Start, key->BreakEnd, String());
}

QByteArray IniBytesWithoutSection(const QByteArray& bytes, const String& section) {
  const TIniBytes file(bytes);
  const std::vector<TIniLine>& lines = file.Lines();
  QByteArray result = bytes;
  // From the last section back, so that the positions of the earlier ones still hold.
  const auto ranges = SectionRanges(lines, section);
  for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
    const qsizetype from = lines[it->first - 1].Start;
    const qsizetype to = it->second < lines.size() ? lines[it->second].Start : file.Text().size();
    result = TIniBytes(result).Spliced(from, to, String());
  }
  return result;
}
