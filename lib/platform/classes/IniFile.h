// INI files: TMemIniFile keeps the whole file in memory until UpdateFile; TIniFile writes
// every change through to the file at once.
//
// Files are read as UTF-16LE (byte-order mark FF FE), UTF-8 (with or without mark) or, when
// the bytes are no valid UTF-8, code page 1251. Lines may end in CR LF, LF or CR alone.
// A rewritten file keeps the encoding and mark it was read with (new files: UTF-8, CR LF).
// Section and key names compare without regard to case.
#pragma once

#include "system/Object.h"
#include "system/String.h"

#include <QByteArray>
#include <QStringView>

#include <cstdint>
#include <vector>

class TStrings;

class TCustomIniFile : public TObject {
public:
  explicit TCustomIniFile(const String& fileName) : FFileName(fileName) {}
  ~TCustomIniFile() override;

  String GetFileName() const { return FFileName; }

  virtual String ReadString(const String& section, const String& ident, const String& defaultValue) = 0;
  virtual void WriteString(const String& section, const String& ident, const String& value) = 0;
  /// The integer value; a missing or malformed value gives defaultValue. Hex as "0x1F" or "$1F".
  int ReadInteger(const String& section, const String& ident, int defaultValue);
  void WriteInteger(const String& section, const String& ident, int value);
  /// "0" is false, any other integer true; a missing or malformed value gives defaultValue.
  bool ReadBool(const String& section, const String& ident, bool defaultValue);
  void WriteBool(const String& section, const String& ident, bool value);
  /// Number with the program's decimal comma (a point is accepted too).
  double ReadFloat(const String& section, const String& ident, double defaultValue);
  void WriteFloat(const String& section, const String& ident, double value);
  bool SectionExists(const String& section);
  bool ValueExists(const String& section, const String& ident);

  /// Names of the keys of Section, in file order.
  virtual void ReadSection(const String& section, TStrings* strings) = 0;
  /// Names of all sections, in file order.
  virtual void ReadSections(TStrings* strings) = 0;
  /// "key=value" lines of Section.
  virtual void ReadSectionValues(const String& section, TStrings* strings) = 0;
  virtual void EraseSection(const String& section) = 0;
  virtual void DeleteKey(const String& section, const String& ident) = 0;
  /// Writes pending changes to the file (TIniFile writes at once).
  virtual void UpdateFile() = 0;

private:
  String FFileName;
};

class TMemIniFile : public TCustomIniFile {
public:
  /// Loads FileName when it exists (a missing file reads as empty); an existing file that
  /// cannot be read raises EFOpenError.
  explicit TMemIniFile(const String& fileName);
  ~TMemIniFile() override;

  String ReadString(const String& section, const String& ident, const String& defaultValue) override;
  void WriteString(const String& section, const String& ident, const String& value) override;
  void ReadSection(const String& section, TStrings* strings) override;
  void ReadSections(TStrings* strings) override;
  void ReadSectionValues(const String& section, TStrings* strings) override;
  void EraseSection(const String& section) override;
  void DeleteKey(const String& section, const String& ident) override;
  /// Writes the file whole, all or nothing; raises EFCreateError when it cannot be written.
  void UpdateFile() override;

  /// Replaces the contents with the lines of Strings / gives the file's lines.
  void SetStrings(const TStrings* strings);
  void GetStrings(TStrings* strings);
  /// Parses bytes as a file would be read (used by the loader and the fuzz target).
  void LoadFromBytes(const QByteArray& bytes);
  QByteArray SaveToBytes() const;
  void Clear();

protected:
  /// Replaces the file's contents with bytes, all or nothing; raises EFCreateError.
  void StoreBytes(const QByteArray& bytes);

  bool FModified = false;

private:
  // A piece of FText. Names, values and kept lines are ranges of the file's own text, so that
  // loading copies nothing line by line; what is written later is appended to that text.
  struct TTextRange {
    qsizetype Start = 0;
    qsizetype Length = 0;
  };
  // Item numbers by the case-insensitive hash of their names, in open addressing: eight bytes an
  // item, so that the look-ups of a large file stay in the cache. Names are compared only where
  // the hashes match (nameOf gives an item's name).
  class TNameIndex {
  public:
    void Clear();
    void Reserve(size_t count);
    template <class TNameOf>
    qsizetype Find(QStringView name, std::uint32_t hash, const TNameOf& nameOf) const;
    /// Adds an item whose name is not in the index yet.
    void Insert(std::uint32_t hash, size_t item);
    /// Item numbers from `at` on move one up (an item was inserted before them).
    void ShiftFrom(size_t at);

  private:
    struct TSlot {
      std::uint32_t Hash = 0;
      std::uint32_t Item = 0;  // item number + 1; 0 marks a free slot
    };
    void Grow();
    std::vector<TSlot> FSlots;  // a power of two in size, at most half full
    size_t FCount = 0;
  };
  struct TEntry {
    TTextRange Key;    // empty for lines that are no key=value pair (kept as written)
    TTextRange Value;  // the value; for the other lines the line itself
  };
  struct TSection {
    TTextRange Name;
    std::vector<TEntry> Entries;
    // Keys -> their first entry; made on the first look-up in a section with many entries (a
    // few are faster searched than hashed) and kept up to date from then on.
    TNameIndex KeyIndex;
    bool KeysIndexed = false;
  };
  QStringView View(TTextRange range) const { return QStringView(FText).mid(range.Start, range.Length); }
  TTextRange Append(QStringView text);
  void CompactText();
  TSection* FindSection(const String& name);
  TEntry* FindEntry(TSection* s, const String& key);
  TSection& AddSection(const String& name);
  void IndexSections();
  void IndexKeys(TSection& s);
  String EntryLine(const TEntry& e) const;

  String FText;                  // the text read, then what was written since
  qsizetype FCompactedSize = 0;  // FText's size when it held only what is in use
  std::vector<TSection> FSections;
  // Names are looked up through indexes, so that loading and reading a file with many sections
  // or keys takes time in proportion to its size.
  TNameIndex FSectionIndex;           // -> the section of that name (names are unique)
  std::vector<TTextRange> FPreamble;  // lines before the first section
  enum TEncoding { encUtf8, encUtf8Bom, encUtf16LE, enc1251 } FEncoding = encUtf8;
  QByteArray FLineBreak = "\r\n";
};

/// Each write changes its own entry in the file at once, as the system's profile functions do:
/// every other byte of the file stays as it is (see IniEdit.h).
class TIniFile : public TMemIniFile {
public:
  explicit TIniFile(const String& fileName) : TMemIniFile(fileName) {}
  ~TIniFile() override;

  void WriteString(const String& section, const String& ident, const String& value) override;
  void EraseSection(const String& section) override;
  void DeleteKey(const String& section, const String& ident) override;

private:
  /// The file's bytes as they are now (none for a missing file).
  QByteArray FileBytes() const;
};
