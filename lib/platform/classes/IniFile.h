// INI files: TMemIniFile keeps the whole file in memory until UpdateFile; TIniFile reads and
// writes the file at each call.
//
// Files are read as UTF-16LE (byte-order mark FF FE), UTF-8 or, when bytes without a mark are no
// valid UTF-8, code page 1251. After a UTF-8 mark, a byte that is part of no UTF-8 sequence reads
// as its code-page-1251 character and every other byte as UTF-8; a mark repeated after the first
// is a mark too. Lines may end in CR LF, LF or CR alone. Section and key names compare without regard to case; a section named twice reads
// as one, and of a key named twice the first is read.
//
// Reading and changing share one parse of the bytes: every line keeps where its bytes are, and a
// change replaces, adds or removes whole lines of that parse. Written out, each line nothing
// changed keeps its bytes, so quotes, blanks, comments, repeated sections, line ends, the
// encoding and its mark stay as they were, and what a change made is what the next read of the
// bytes sees (new files: UTF-8, CR LF).
#pragma once

#include "system/Object.h"
#include "system/String.h"

#include <QByteArray>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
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
  /// Which lines inside a section are comments rather than keys: those that start with ';' (as
  /// the system's profile functions read them), or also those that start with '#' (files kept by
  /// hand on the Unix side, such as SerialComm.txt, where '#' comments out an entry).
  enum TCommentLines { clSemicolon, clSemicolonOrHash };
  /// Loads FileName when it exists (a missing file reads as empty); an existing file that
  /// cannot be read raises EFOpenError.
  explicit TMemIniFile(const String& fileName, TCommentLines comments = clSemicolon);
  ~TMemIniFile() override;

  String ReadString(const String& section, const String& ident, const String& defaultValue) override;
  void WriteString(const String& section, const String& ident, const String& value) override;
  void ReadSection(const String& section, TStrings* strings) override;
  void ReadSections(TStrings* strings) override;
  void ReadSectionValues(const String& section, TStrings* strings) override;
  void EraseSection(const String& section) override;
  void DeleteKey(const String& section, const String& ident) override;
  /// Writes the text through the one whole-file writer, all or nothing; raises EFCreateError
  /// when the file cannot be opened for it, EWriteError when the write fails (the file then
  /// keeps its old bytes).
  void UpdateFile() override;

  /// Replaces the contents with the lines of Strings / gives the file's lines.
  void SetStrings(const TStrings* strings);
  void GetStrings(TStrings* strings);
  /// Parses bytes as a file would be read (used by the loader and the fuzz target).
  void LoadFromBytes(const QByteArray& bytes);
  /// The bytes read with every change since made to them: each line that no change touched keeps
  /// its bytes, and what was written is in the file's encoding.
  QByteArray SaveToBytes() const;
  void Clear();

  /// How the bytes are read: decided once from them, and kept by every change.
  enum TEncoding { encUtf8, encUtf16LE, enc1251 };
  TEncoding GetEncoding() const { return FEncoding; }
  /// Parses bytes in the encoding given (after a byte-order mark of markSize bytes), as
  /// LoadFromBytes does once it has decided.
  void LoadFromBytes(const QByteArray& bytes, TEncoding encoding, qsizetype markSize);

protected:
  /// The bytes the text was read from.
  const QByteArray& LoadedBytes() const { return FBytes; }
  /// Writes bytes as the whole file through the one whole-file writer; raises as UpdateFile does.
  void WriteBytes(const QByteArray& bytes);

  bool FModified = false;

private:
  static constexpr std::uint32_t kNone = UINT32_MAX;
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

  private:
    struct TSlot {
      std::uint32_t Hash = 0;
      std::uint32_t Item = 0;  // item number + 1; 0 marks a free slot
    };
    void Grow();
    std::vector<TSlot> FSlots;  // a power of two in size, at most half full
    size_t FCount = 0;
  };
  enum TLineKind : std::uint8_t { lkOther, lkHeader, lkKey };
  // One line of the text: where it stands in FText (its line break follows it there) and in the
  // bytes read, what the reader takes it for, and its place in the file's order.
  struct TLine {
    // In 32 bits, as every other place in a line, so that a large file's lines stay small: the
    // bytes read are fewer than 2^31, and the text never grows past 2^32 (see NewLines).
    std::uint32_t Start = 0;
    std::uint32_t Byte = 0;  // where its bytes start in FBytes, for a line read and not changed since
    std::uint32_t Length = 0;
    std::uint32_t NameAt = 0;  // a header's section name or a key line's key, from Start
    std::uint32_t NameLength = 0;
    std::uint32_t ValueAt = 0;  // a key's value as written: blanks trimmed, quotes kept
    std::uint32_t ValueLength = 0;
    std::uint32_t Prev = kNone;
    std::uint32_t Next = kNone;
    std::uint32_t NextPart = kNone;  // a header: the next header of the same section
    std::uint8_t Break = 0;          // characters of its line break; none on a last line
    TLineKind Kind = lkOther;
    bool Changed = false;     // its text is no longer the bytes read: it is encoded when written
    bool BreakAdded = false;  // the file's line break follows it (text was added after it)
  };
  struct TSection {
    std::uint32_t Header = kNone;      // its first header, which gives its name
    std::uint32_t LastHeader = kNone;  // where the next part found is chained on
    // The lines of all its parts but their headers, in file order; the first FirstPartEnd of them
    // (all, while kNone) are its first part.
    std::vector<std::uint32_t> Entries;
    std::uint32_t FirstPartEnd = kNone;
    // Keys -> their first line; made on the first look-up in a section with many entries (a few
    // are faster searched than hashed) and kept up to date from then on.
    TNameIndex KeyIndex;
    bool KeysIndexed = false;
  };
  // A changed line whose start keeps the bytes read (see KeptPrefix).
  struct TKeptPrefix {
    std::uint32_t Chars = 0;
    std::uint32_t Bytes = 0;
  };
  TKeptPrefix KeptPrefix(const TLine& line) const;
  QStringView LineText(const TLine& l) const { return QStringView(FText).mid(l.Start, l.Length); }
  QStringView NameOf(std::uint32_t line) const;
  QStringView ValueOf(std::uint32_t line) const;
  QStringView SectionName(const TSection& s) const { return NameOf(s.Header); }
  bool Blank(std::uint32_t line) const;
  bool HasBreak(std::uint32_t line) const { return FLines[line].Break != 0 || FLines[line].BreakAdded; }

  static constexpr size_t kNoSection = SIZE_MAX;
  // The section being made and its lines not stored yet.
  struct TSectionsMade {
    size_t Current = kNoSection;
    std::vector<std::uint32_t> Pending;
  };
  void Split(qsizetype from, qsizetype to, bool inSection, TSectionsMade* read);
  void ClassifyLine(TLine& line, QStringView raw, bool& inSection) const;
  void ClearSections(size_t headers);
  void AddToSections(std::uint32_t line, TSectionsMade& made);
  void StorePending(TSectionsMade& made);
  void RebuildSections();
  void Link(std::uint32_t after, std::uint32_t first, std::uint32_t last);
  void Unlink(std::uint32_t line);
  std::pair<std::uint32_t, std::uint32_t> NewLines(const String& text, bool inSection);
  void Changed();
  String LineBreakText() const;
  QByteArray Encoded(QStringView text) const;
  String Decoded(const char* bytes, qsizetype size) const;
  qsizetype EncodedSize(QStringView text) const;

  TSection* FindSection(const String& name);
  std::uint32_t FindKey(TSection* s, const String& key);
  void IndexSections();
  void IndexKeys(TSection& s);
  String EntryLine(std::uint32_t line) const;

  QByteArray FBytes;                 // the bytes read
  qsizetype FMarkSize = 0;           // their byte-order mark
  qsizetype FBodyEnd = 0;            // where the text's bytes end (an odd last byte of UTF-16 stays after)
  TEncoding FEncoding = encUtf8;
  bool FStrayBytes = false;          // UTF-8 after a mark with bytes read as code page 1251 among it
  bool FHashComments = false;        // '#' starts a comment line too
  std::unordered_map<std::uint32_t, TKeptPrefix> FKeptPrefixes;  // by line, only where FStrayBytes
  String FText;                      // the text read, then the lines written since
  qsizetype FTextRead = 0;           // FText's size when it held only what was read
  std::vector<TLine> FLines;         // the lines read, then those written since
  std::uint32_t FLinesRead = 0;
  std::uint32_t FFirst = kNone;      // the first line in file order
  std::uint32_t FLast = kNone;       // the last one
  bool FChanged = false;             // the lines are no longer the bytes read
  std::vector<TSection> FSections;   // in the order their names first appear
  TNameIndex FSectionIndex;          // -> the section of that name (names are unique)
  QByteArray FLineBreak = "\r\n";    // the file's first line break, for the lines written
};

/// Behaves as the system's profile functions: each read reads the file as it is now, and each
/// write changes its own entry in the file at once, every other byte of the file as it was, through
/// the one whole-file writer. A write reads, changes and writes the file under the writer's lock, so
/// writes of several processes to one file follow one another and none is lost; reads take no lock.
/// Nothing waits for UpdateFile.
class TIniFile : public TMemIniFile {
public:
  explicit TIniFile(const String& fileName) : TMemIniFile(fileName) {}
  ~TIniFile() override;

  String ReadString(const String& section, const String& ident, const String& defaultValue) override;
  void WriteString(const String& section, const String& ident, const String& value) override;
  void ReadSection(const String& section, TStrings* strings) override;
  void ReadSections(TStrings* strings) override;
  void ReadSectionValues(const String& section, TStrings* strings) override;
  void EraseSection(const String& section) override;
  void DeleteKey(const String& section, const String& ident) override;
  /// Every change is in the file already: nothing is written.
  void UpdateFile() override;

private:
  /// Reads the file again when its bytes are no longer those read.
  void Reload();
  /// Makes change on the file as it is now and writes it, all under the file's one writer lock; the
  /// text is the file's again afterwards, whether or not the write succeeded.
  void Edit(const std::function<void()>& change);
};
