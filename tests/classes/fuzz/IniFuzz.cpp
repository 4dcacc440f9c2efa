// Fuzz target: arbitrary bytes as an INI file (UTF-8, UTF-16LE with mark, code page 1251,
// any line ends). Reading, writing and reading again must agree, and so must a one-entry change of
// the bytes. Each input is also tried in every encoding the reader accepts (as it is, after a
// UTF-8 mark, as UTF-16LE with its mark, and made no UTF-8 by a last comment line), and in each a
// section is erased and a key deleted: a read of the bytes after the change sees exactly what it
// saw before, less what was erased or deleted.
#include "classes/IniFile.h"
#include "classes/Strings.h"
#include "system/Exceptions.h"

#include <QStringDecoder>
#include <QStringEncoder>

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

qsizetype MarkSize(const QByteArray& bytes) {
  if (bytes.startsWith("\xFF\xFE")) return 2;
  return bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
}

// The bytes after a change must read as expected. Where the change took away the only bytes that
// made a code-page text no UTF-8, a fresh read takes the rest for UTF-8: the cuts are then checked
// in the encoding the text was read with.
void CheckChange(TMemIniFile& ini, TMemIniFile::TEncoding encoding, qsizetype mark, const TReadState& expected) {
  if (ReadState(ini) != expected) __builtin_trap();
  const QByteArray bytes = ini.SaveToBytes();
  TMemIniFile again{String()};
  again.LoadFromBytes(bytes);
  if (again.GetEncoding() != encoding) again.LoadFromBytes(bytes, encoding, mark);
  if (again.GetEncoding() != encoding || ReadState(again) != expected) __builtin_trap();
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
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

    // Erases and deletes in every encoding.
    const std::uint8_t pick = size > 0 ? data[size - 1] : 0;
    EditInEveryWay(bytes, pick);
    EditInEveryWay("\xEF\xBB\xBF" + bytes, pick);
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    EditInEveryWay(QByteArray("\xFF\xFE", 2) + QByteArray(utf16.encode(String::fromLatin1(bytes))), pick);
    EditInEveryWay(bytes + "\r\n;\xFF\r\n", pick);
  } catch (const Exception&) {
  }
  return 0;
}
