// Fuzz target: arbitrary bytes as an INI file (UTF-8, UTF-16LE with mark, code page 1251,
// any line ends). Reading, writing and reading again must agree.
#include "classes/IniFile.h"
#include "classes/Strings.h"
#include "system/Exceptions.h"

#include <cstddef>
#include <cstdint>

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
    ini.WriteString(QStringLiteral("Options"), QStringLiteral("Port"), QStringLiteral("3"));
    TMemIniFile again{String()};
    again.LoadFromBytes(ini.SaveToBytes());
    if (again.ReadString(QStringLiteral("Options"), QStringLiteral("Port"), String()) != QStringLiteral("3"))
      __builtin_trap();
  } catch (const Exception&) {
  }
  return 0;
}
