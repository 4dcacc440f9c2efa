// The per-user settings store: key paths mapped to INI files under the configuration folder.
#include "classes/RegIniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
// Folder used when the application has no name, or has one holding a slash that would add folder
// levels under the configuration folder.
const char* const kProgramFolder = "station-monitor";
}  // namespace

String TRegIniFile::UserConfigFolder() {
  String base = qEnvironmentVariable("XDG_CONFIG_HOME");
  // An unset or relative XDG_CONFIG_HOME falls back to ~/.config.
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.config");
  String program = QCoreApplication::applicationName();
  if (program.isEmpty() || program.contains(QLatin1Char('/'))) program = QString::fromLatin1(kProgramFolder);
  return base + QLatin1Char('/') + program;
}

String TRegIniFile::FileNameForKey(const String& keyName) {
  QStringList parts;
  // Backslashes count as separators too, so "Software\\Firm\\App" becomes Software/Firm/App.ini in
  // the program's folder.
  for (const String& part : String(keyName).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'))) {
    // Skipping these parts means "..\\x" maps to x.ini, never to a file above the program's
    // folder.
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) continue;
    parts << part;
  }
  // A key with no usable part, such as "" or "\\", maps to settings.ini.
  if (parts.isEmpty()) parts << QStringLiteral("settings");
  return UserConfigFolder() + QLatin1Char('/') + parts.join(QLatin1Char('/')) + QStringLiteral(".ini");
}

namespace {
String PreparedFileName(const String& keyName) {
  const String fileName = TRegIniFile::FileNameForKey(keyName);
  // The folders are made before the base constructor receives the name; the result of mkpath is
  // not checked.
  QDir().mkpath(QFileInfo(fileName).absolutePath());
  return fileName;
}
}  // namespace

TRegIniFile::TRegIniFile(const String& keyName) : TIniFile(PreparedFileName(keyName)) {}

TRegIniFile::~TRegIniFile() = default;
