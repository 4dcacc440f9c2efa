// Fuzz target: arbitrary bytes as an INI file (UTF-8, UTF-16LE with mark, code page 1251, marks
// repeated, any line ends), followed by a script of edits. Reading, writing and reading again must
// agree, and so must a one-entry change of the bytes. Each input is also tried in every encoding
// the reader accepts (as it is, after a UTF-8 mark, after that mark twice, as UTF-16LE with its
// mark, and with a last comment line in code page 1251), and in each:
// - a section is erased and a key deleted: a read of the bytes after the change sees exactly what
//   it saw before, less what was erased or deleted;
// - the script's edits (values with line breaks, brackets, quotes and long values written, keys
//   deleted, sections erased) are made one after another, and after each one a fresh read of the
//   bytes that would be written sees exactly what the edited object reports.
// The bytes as they are also go through the write-through INI file on a real file: after each edit
// the file holds the bytes the in-memory file makes of the same edit of the bytes before it.
#include "classes/IniFile.h"
#include "classes/Strings.h"
#include "system/Exceptions.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

bool IsUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8);
  const String text = decoder.decode(bytes);
  return !decoder.hasError();
}

// What a read sees: every section in order with its key lines ("key=value", duplicates too).
using TReadState = std::vector<std::pair<String, std::vector<String>>>;

TReadState ReadState(TMemIniFile& ini) {
  TReadState state;
  TStringList sections;
  ini.ReadSections(&sections);
  for (int i = 0; i < sections.GetCount(); ++i) {
    TStringList values;
    ini.ReadSectionValues(sections[i], &values);
    std::vector<String> lines;
    for (int k = 0; k < values.GetCount(); ++k) lines.push_back(values[k]);
    state.emplace_back(sections[i], std::move(lines));
  }
  return state;
}

bool SameName(const String& a, const String& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The byte-order marks at the start, a repeated one included.
qsizetype MarkSize(const QByteArray& bytes) {
  for (const QByteArray& mark : {QByteArray("\xFF\xFE", 2), QByteArray("\xEF\xBB\xBF")}) {
    qsizetype size = 0;
    while (bytes.mid(size).startsWith(mark)) size += mark.size();
    if (size > 0) return size;
  }
  return 0;
}

// A fresh read of bytes, taken in the encoding given where the bytes alone decide otherwise: where
// a change took away the only bytes that made a code-page text no UTF-8, a fresh read takes the
// rest for UTF-8, and the cuts are then checked in the encoding the text was read with.
TReadState FreshRead(const QByteArray& bytes, TMemIniFile::TEncoding encoding, qsizetype mark) {
  TMemIniFile again{String()};
  again.LoadFromBytes(bytes);
  if (again.GetEncoding() != encoding) again.LoadFromBytes(bytes, encoding, mark);
  if (again.GetEncoding() != encoding) __builtin_trap();
  return ReadState(again);
}

// The bytes after a change must read as expected.
void CheckChange(TMemIniFile& ini, TMemIniFile::TEncoding encoding, qsizetype mark, const TReadState& expected) {
  if (ReadState(ini) != expected) __builtin_trap();
  if (FreshRead(ini.SaveToBytes(), encoding, mark) != expected) __builtin_trap();
}

// In each of the first sections: a key picked by `pick` is deleted, then the section erased. A
// section and a key that are not there change no byte.
void EditInEveryWay(const QByteArray& bytes, std::uint8_t pick) {
  TMemIniFile read{String()};
  read.LoadFromBytes(bytes);
  const TMemIniFile::TEncoding encoding = read.GetEncoding();
  const qsizetype mark = MarkSize(bytes);
  const TReadState before = ReadState(read);
  read.EraseSection(QStringLiteral("\x01no such section"));
  read.DeleteKey(QStringLiteral("\x01no such section"), QStringLiteral("k"));
  if (read.SaveToBytes() != bytes) __builtin_trap();

  for (size_t section = 0; section < before.size() && section < 8; ++section) {
    TMemIniFile ini{String()};
    ini.LoadFromBytes(bytes);
    TReadState state = before;
    // The first key line of the name in the section goes; a later one of that name is read from then on.
    std::vector<String>& lines = state[section].second;
    if (!lines.empty()) {
      const String key = lines[pick % lines.size()].section(QLatin1Char('='), 0, 0);
      for (auto it = lines.begin(); it != lines.end(); ++it)
        if (SameName(it->section(QLatin1Char('='), 0, 0), key)) {
          lines.erase(it);
          break;
        }
      ini.DeleteKey(state[section].first, key);
      CheckChange(ini, encoding, mark, state);
    }
    // Every part of the section goes, and nothing else.
    const String name = state[section].first;
    state.erase(state.begin() + qsizetype(section));
    ini.EraseSection(name);
    CheckChange(ini, encoding, mark, state);
  }
}

// ---- sequences of edits ---------------------------------------------------------------------

enum TOp : std::uint8_t { opWrite, opWriteNewKey, opWriteNewSection, opDeleteKey, opEraseSection, opCount };

// The values written: plain ones, blanks and quotes, Cyrillic, line breaks of every kind (a value
// that becomes several lines), brackets and signs (a value that becomes a header or another key),
// and values of 4,000 to 10,000 characters (past the point where the text is parsed anew).
String Value(std::uint8_t pick) {
  switch (pick % 16) {
    case 0: return QStringLiteral("1");
    case 1: return String();
    case 2: return QStringLiteral(" x ");
    case 3: return QStringLiteral("\"q\"");
    case 4: return QStringLiteral("Пароль");
    case 5: return QStringLiteral("2\r\nz");
    case 6: return QStringLiteral("a\nb=c");
    case 7: return QStringLiteral("[S]\r\nk=v");
    case 8: return QStringLiteral("\r\n");
    case 9: return QStringLiteral("x\r");
    case 10: return QStringLiteral("]=[");
    case 11: return QStringLiteral("日本\r\n;c");
    case 12: return String(4000, QLatin1Char('v'));
    case 13: return String(10000, QChar(0x0436)) + QStringLiteral("\nw=1");
    case 14: return QStringLiteral("\n[Options]\nPort=9");
    default: return QStringLiteral("Насос №2");
  }
}

String NewName(std::uint8_t pick) {
  static const char* const kNames[] = {"Options", "Port", "Датчики", "k", "z", "B", "x", "Lev0"};
  return String::fromUtf8(kNames[pick % 8]);
}

// One edit: an op and its three picks, taken from the script's bytes.
struct TEdit {
  TOp Op = opWrite;
  std::uint8_t Section = 0;
  std::uint8_t Key = 0;
  std::uint8_t Value = 0;
};

std::vector<TEdit> Script(const std::uint8_t* data, size_t size) {
  std::vector<TEdit> edits;
  for (size_t i = 0; i + 4 <= size; i += 4)
    edits.push_back(TEdit{TOp(data[i] % opCount), data[i + 1], data[i + 2], data[i + 3]});
  return edits;
}

// The section and key an edit names, picked among those a read of `ini` sees, or new ones.
std::pair<String, String> Names(TMemIniFile& ini, const TEdit& edit) {
  TStringList sections;
  ini.ReadSections(&sections);
  if (edit.Op == opWriteNewSection || sections.GetCount() == 0) return {NewName(edit.Section), NewName(edit.Key)};
  const String section = sections[edit.Section % sections.GetCount()];
  if (edit.Op == opWriteNewKey) return {section, NewName(edit.Key)};
  TStringList keys;
  ini.ReadSection(section, &keys);
  return {section, keys.GetCount() == 0 ? NewName(edit.Key) : keys[edit.Key % keys.GetCount()]};
}

void Apply(TCustomIniFile& ini, const TEdit& edit, const String& section, const String& key) {
  switch (edit.Op) {
    case opDeleteKey: ini.DeleteKey(section, key); break;
    case opEraseSection: ini.EraseSection(section); break;
    default: ini.WriteString(section, key, Value(edit.Value)); break;
  }
}

// The edits one after another on one object; after each, a fresh read of the bytes it would write
// sees what the object reports.
void EditInSequence(const QByteArray& bytes, const std::vector<TEdit>& edits) {
  TMemIniFile ini{String()};
  ini.LoadFromBytes(bytes);
  const TMemIniFile::TEncoding encoding = ini.GetEncoding();
  const qsizetype mark = MarkSize(bytes);
  for (const TEdit& edit : edits) {
    const auto [section, key] = Names(ini, edit);
    Apply(ini, edit, section, key);
    if (FreshRead(ini.SaveToBytes(), encoding, mark) != ReadState(ini)) __builtin_trap();
  }
}

QByteArray FileBytes(const String& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  return file.readAll();
}

// The same edits through the write-through file on a real file: each leaves the file holding the
// bytes that the in-memory file makes of the same edit of the bytes the file held before it.
void EditThroughFile(const QByteArray& bytes, const std::vector<TEdit>& edits) {
  static QTemporaryDir folder;
  if (!folder.isValid()) __builtin_trap();
  const String path = folder.filePath(QStringLiteral("fuzz.ini"));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) __builtin_trap();
  }
  TIniFile ini(path);
  for (const TEdit& edit : edits) {
    const QByteArray before = FileBytes(path);
    TMemIniFile expected{String()};
    expected.LoadFromBytes(before);
    const auto [section, key] = Names(expected, edit);
    Apply(expected, edit, section, key);
    Apply(ini, edit, section, key);
    const QByteArray after = FileBytes(path);
    if (after != expected.SaveToBytes()) __builtin_trap();
  }
}

}  // namespace

// The input: its first byte says how many 4-byte edits end it (up to 15); the bytes between are
// the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const size_t scriptSize = size > 0 ? std::min<size_t>(size - 1, 4 * (data[0] % 16)) : 0;
  const QByteArray bytes = size > 0 ? QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1 - scriptSize))
                                    : QByteArray();
  const std::vector<TEdit> edits = Script(data + size - scriptSize, scriptSize);
  try {
    TMemIniFile ini{String()};
    ini.LoadFromBytes(bytes);
    TStringList sections;
    ini.ReadSections(&sections);
    for (int i = 0; i < sections.GetCount(); ++i) {
      TStringList values;
      ini.ReadSectionValues(sections[i], &values);
      ini.ReadInteger(sections[i], QStringLiteral("Port"), 0);
    }
    // The profile functions' way: the port reads back, and every other value reads as before,
    // unless the old value held the only bytes that made the file no UTF-8: the reader then takes
    // the same other bytes for UTF-8 rather than code page 1251.
    TMemIniFile port{String()};
    port.LoadFromBytes(bytes);
    port.WriteString(QStringLiteral("Options"), QStringLiteral("Port"), QStringLiteral("3"));
    const QByteArray editedBytes = port.SaveToBytes();
    TMemIniFile edited{String()};
    edited.LoadFromBytes(editedBytes);
    if (edited.ReadString(QStringLiteral("Options"), QStringLiteral("Port"), String()) != QStringLiteral("3"))
      __builtin_trap();
    for (int i = 0; i < sections.GetCount() && IsUtf8(bytes) == IsUtf8(editedBytes); ++i) {
      TStringList keys;
      ini.ReadSection(sections[i], &keys);
      for (int k = 0; k < keys.GetCount(); ++k) {
        const bool isPort = sections[i].compare(QStringLiteral("Options"), Qt::CaseInsensitive) == 0 &&
                            keys[k].compare(QStringLiteral("Port"), Qt::CaseInsensitive) == 0;
        if (!isPort &&
            edited.ReadString(sections[i], keys[k], String()) != ini.ReadString(sections[i], keys[k], String()))
          __builtin_trap();
      }
    }
    ini.WriteString(QStringLiteral("Options"), QStringLiteral("Port"), QStringLiteral("3"));
    TMemIniFile again{String()};
    again.LoadFromBytes(ini.SaveToBytes());
    if (again.ReadString(QStringLiteral("Options"), QStringLiteral("Port"), String()) != QStringLiteral("3"))
      __builtin_trap();

    // Erases, deletes and the script's edits in every encoding.
    const std::uint8_t pick = size > 0 ? data[size - 1] : 0;
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    const QByteArray variants[] = {
        bytes,
        "\xEF\xBB\xBF" + bytes,
        "\xEF\xBB\xBF\xEF\xBB\xBF" + bytes,
        QByteArray("\xFF\xFE", 2) + QByteArray(utf16.encode(String::fromLatin1(bytes))),
        bytes + "\r\n;\xFF\r\n",
    };
    for (const QByteArray& variant : variants) {
      EditInEveryWay(variant, pick);
      EditInSequence(variant, edits);
    }
    EditThroughFile(bytes, edits);
  } catch (const Exception&) {
  }
  return 0;
}
