// TRegIniFile: the per-user settings store. Each key path names one INI file under the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config, in a folder for the program); the
// subkeys of the key are the file's sections, and a key's unnamed value is the identifier
// "(Default)".
#pragma once

#include "classes/IniFile.h"

class TRegIniFile : public TIniFile {
public:
  /// Opens (creating its folders) the file that stands for KeyName, e.g. "Software\\Firm\\App".
  explicit TRegIniFile(const String& keyName);
  ~TRegIniFile() override;

  /// The identifier a key's unnamed value is stored under.
  static String DefaultValueName() { return QStringLiteral("(Default)"); }
  /// The program's folder under the user's configuration folder.
  static String UserConfigFolder();
  /// The file KeyName maps to; "." and ".." parts of the key are dropped so that no key can
  /// reach outside the program's folder.
  static String FileNameForKey(const String& keyName);
};
