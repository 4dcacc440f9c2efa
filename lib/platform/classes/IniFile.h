// INI files: TMemIniFile keeps the whole file in memory until UpdateFile; TIniFile writes
// every change through to the file at once.
//
// Files are read as UTF-16LE (byte-order mark FF FE), UTF-8 (with or without mark) or, when
// the bytes are no valid UTF-8, code page 1251. Lines may end in CR LF, LF or CR alone.
// A rewritten file keeps the encoding and mark it was read with (new files: UTF-8, CR LF).
// Section and key names compare without regard to case.
#pragma once

#include <QByteArray>
#include <vector>

#include "system/Object.h"
#include "system/String.h"

class TStrings;

class TCustomIniFile : public TObject {
public:
  explicit TCustomIniFile(const String& FileName) : fileName_(FileName) {}
  ~TCustomIniFile() override;

  String GetFileName() const { return fileName_; }

  virtual String ReadString(const String& Section, const String& Ident, const String& Default) = 0;
  virtual void WriteString(const String& Section, const String& Ident, const String& Value) = 0;
  /// The integer value; a missing or malformed value gives Default. Hex as "0x1F" or "$1F".
  int ReadInteger(const String& Section, const String& Ident, int Default);
  void WriteInteger(const String& Section, const String& Ident, int Value);
  /// "0" is false, any other integer true; a missing or malformed value gives Default.
  bool ReadBool(const String& Section, const String& Ident, bool Default);
  void WriteBool(const String& Section, const String& Ident, bool Value);
  /// Number with the program's decimal comma (a point is accepted too).
  double ReadFloat(const String& Section, const String& Ident, double Default);
  void WriteFloat(const String& Section, const String& Ident, double Value);
  bool SectionExists(const String& Section);
  bool ValueExists(const String& Section, const String& Ident);

  /// Names of the keys of Section, in file order.
  virtual void ReadSection(const String& Section, TStrings* Strings) = 0;
  /// Names of all sections, in file order.
  virtual void ReadSections(TStrings* Strings) = 0;
  /// "key=value" lines of Section.
  virtual void ReadSectionValues(const String& Section, TStrings* Strings) = 0;
  virtual void EraseSection(const String& Section) = 0;
  virtual void DeleteKey(const String& Section, const String& Ident) = 0;
  /// Writes pending changes to the file (TIniFile writes at once).
  virtual void UpdateFile() = 0;

private:
  String fileName_;
};

class TMemIniFile : public TCustomIniFile {
public:
  /// Loads FileName when it exists (a missing file reads as empty); an existing file that
  /// cannot be read raises EFOpenError.
  explicit TMemIniFile(const String& FileName);
  ~TMemIniFile() override;

  String ReadString(const String& Section, const String& Ident, const String& Default) override;
  void WriteString(const String& Section, const String& Ident, const String& Value) override;
  void ReadSection(const String& Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void ReadSectionValues(const String& Section, TStrings* Strings) override;
  void EraseSection(const String& Section) override;
  void DeleteKey(const String& Section, const String& Ident) override;
  /// Writes the file; raises EFCreateError when it cannot be written.
  void UpdateFile() override;

  /// Replaces the contents with the lines of Strings / gives the file's lines.
  void SetStrings(const TStrings* Strings);
  void GetStrings(TStrings* Strings);
  /// Parses bytes as a file would be read (used by the loader and the fuzz target).
  void LoadFromBytes(const QByteArray& Bytes);
  QByteArray SaveToBytes() const;
  void Clear();

protected:
  bool modified_ = false;

private:
  struct Entry {
    String Key;  // empty for lines that are no key=value pair (kept as written)
    String Value;
    String Raw;
  };
  struct Section {
    String Name;
    std::vector<Entry> Entries;
  };
  Section* FindSection(const String& Name);
  Entry* FindEntry(Section* S, const String& Key);

  std::vector<Section> sections_;
  std::vector<String> preamble_;  // lines before the first section
  enum Encoding { encUtf8, encUtf8Bom, encUtf16LE, enc1251 } encoding_ = encUtf8;
  QByteArray lineBreak_ = "\r\n";
};

class TIniFile : public TMemIniFile {
public:
  explicit TIniFile(const String& FileName) : TMemIniFile(FileName) {}
  ~TIniFile() override;

  void WriteString(const String& Section, const String& Ident, const String& Value) override;
  void EraseSection(const String& Section) override;
  void DeleteKey(const String& Section, const String& Ident) override;
};
