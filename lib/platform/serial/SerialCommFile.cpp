// The [SerialComm] section of "SerialComm.txt", read and changed through the one INI parse and
// written through its one writer.
#include "serial/SerialCommFile.h"

#include "classes/IniFile.h"
#include "classes/Strings.h"
#include "system/Exceptions.h"

#include <QFile>

#include <memory>

namespace {

String SectionName() { return String::fromLatin1(kSerialCommSection); }

// The file as the one parse reads it, '#' lines being comments there: a file kept by hand on the
// Unix side comments an entry out that way. Reads only a regular file and never waits on whatever
// else stands under the name; a missing file reads as empty. Null (with the reason) when the file
// is there but cannot be read.
std::unique_ptr<TMemIniFile> OpenFile(const std::string& path, std::string* reason) {
  try {
    return std::make_unique<TMemIniFile>(QFile::decodeName(path.c_str()), TMemIniFile::clSemicolonOrHash);
  } catch (const Exception& e) {
    if (reason != nullptr) *reason = e.GetMessage().toStdString();
    return nullptr;
  }
}

// Through the one whole-file writer: the file holds its old text or the new one, stays the file it
// is (mode, owner, hard links), and a link under the name is refused, not replaced.
bool Store(TMemIniFile& ini, std::string* reason) {
  try {
    ini.UpdateFile();
    return true;
  } catch (const Exception& e) {
    if (reason != nullptr) *reason = e.GetMessage().toStdString();
    return false;
  }
}

// How many key lines of the section the name has (the first is the one read).
int Occurrences(TMemIniFile& ini, const String& key) {
  TStringList keys;
  ini.ReadSection(SectionName(), &keys);
  int count = 0;
  for (int i = 0; i < keys.GetCount(); ++i) count += keys[i].compare(key, Qt::CaseInsensitive) == 0;
  return count;
}

}  // namespace

std::map<std::string, std::string> ReadSerialCommEntries(const std::string& path) {
  std::map<std::string, std::string> entries;
  const std::unique_ptr<TMemIniFile> ini = OpenFile(path, nullptr);
  if (!ini) return entries;
  TStringList keys;
  ini->ReadSection(SectionName(), &keys);
  for (int i = 0; i < keys.GetCount(); ++i) {
    // A key named twice: the first is read, as everywhere else.
    bool seen = false;
    for (int k = 0; k < i && !seen; ++k) seen = keys[k].compare(keys[i], Qt::CaseInsensitive) == 0;
    if (!seen) entries[keys[i].toStdString()] = ini->ReadString(SectionName(), keys[i], String()).toStdString();
  }
  return entries;
}

bool WriteSerialCommEntry(const std::string& path, const std::string& key, const std::string& value,
                          std::string* reason) {
  const std::unique_ptr<TMemIniFile> ini = OpenFile(path, reason);
  if (!ini) return false;
  const String name = String::fromStdString(key);
  // Stale entries of the name behind the one read go, so that removing it later uncovers none.
  if (Occurrences(*ini, name) > 1)
    while (ini->ValueExists(SectionName(), name)) ini->DeleteKey(SectionName(), name);
  ini->WriteString(SectionName(), name, String::fromStdString(value));
  return Store(*ini, reason);
}

bool RemoveSerialCommEntry(const std::string& path, const std::string& key, std::string* reason) {
  const std::unique_ptr<TMemIniFile> ini = OpenFile(path, reason);
  if (!ini) return false;
  const String name = String::fromStdString(key);
  if (!ini->ValueExists(SectionName(), name)) return true;
  while (ini->ValueExists(SectionName(), name)) ini->DeleteKey(SectionName(), name);
  return Store(*ini, reason);
}
