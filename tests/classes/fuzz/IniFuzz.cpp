// Fuzz target: arbitrary bytes as an INI file (UTF-8, UTF-16LE with mark, code page 1251,
// any line ends). Reading, writing and reading again must agree, and so must a one-entry change of
// the bytes.
#include "classes/IniFile.h"
#include "classes/Strings.h"
#include "system/Exceptions.h"

#include <QStringDecoder>

#include <cstddef>
#include <cstdint>

namespace {
bool IsUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8);
  const String text = decoder.decode(bytes);
  return !decoder.hasError();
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
        const bool port = sections[i].compare(QStringLiteral("Options"), Qt::CaseInsensitive) == 0 &&
                          keys[k].compare(QStringLiteral("Port"), Qt::CaseInsensitive) == 0;
        if (!port && edited.ReadString(sections[i], keys[k], String()) != ini.ReadString(sections[i], keys[k], String()))
          __builtin_trap();
      }
    }
    ini.WriteString(QStringLiteral("Options"), QStringLiteral("Port"), QStringLiteral("3"));
    TMemIniFile again{String()};
    again.LoadFromBytes(ini.SaveToBytes());
    if (again.ReadString(QStringLiteral("Options"), QStringLiteral("Port"), String()) != QStringLiteral("3"))
      __builtin_trap();
  } catch (const Exception&) {
  }
  return 0;
}
