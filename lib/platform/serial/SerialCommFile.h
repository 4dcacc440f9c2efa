// "SerialComm.txt": the small INI file in the current directory whose section [SerialComm]
// names extra COM ports as entries COMn=/dev/... . The program reads it into its port list;
// the station simulator adds or updates its own entry. Other sections and entries are kept
// as they are when an entry is written. It is read and edited as every INI file is (TMemIniFile:
// any encoding and mark, a section named twice read as one, quotes around a value taken off),
// except that a line starting with '#' is a comment too.
#pragma once

#include <map>
#include <string>

// The name of the file and its section.
inline constexpr const char* kSerialCommFileName = "SerialComm.txt";
inline constexpr const char* kSerialCommSection = "SerialComm";

// Entries of the [SerialComm] section, keys as written in the file. Section and key names
// compare without regard to case, as INI files do, and of a key named twice the first is read;
// a missing or unreadable file gives no entries.
std::map<std::string, std::string> ReadSerialCommEntries(const std::string& path);

// Sets key=value in the [SerialComm] section of the file (created when missing), replacing the
// entry with the same key in any case (and dropping later ones of that key) and keeping every
// other byte: other lines, each line's end, a byte-order mark. The file is written all or nothing and stays the file it is (mode, owner,
// hard links); a link under the name is not written through. Returns false with the reason (when
// asked for) when it cannot be written.
bool WriteSerialCommEntry(const std::string& path, const std::string& key, const std::string& value,
                          std::string* reason = nullptr);

// Removes key from the [SerialComm] section; true when the file no longer holds it.
bool RemoveSerialCommEntry(const std::string& path, const std::string& key, std::string* reason = nullptr);
