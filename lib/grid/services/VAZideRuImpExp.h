// Export of what a data grid shows: the walk over the grid's selection (current cell, selected
// records, rectangle, columns, all) with its title and footer rows, and the formats that write
// the cells to a byte stream: tab-separated ANSI (code page 1251) and UTF-16 text, and CSV.
// Each format only writes; TVAZideRuExport computes the cell and footer texts.
#pragma once

#include "classes/Streams.h"
#include "grid/datagrid/VAZideRu.h"
#include "system/Currency.h"
#include "system/Exceptions.h"
#include "ui/Clipboard.h"

#include <functional>
#include <vector>

using TClipboardFormatEh = TClipboardFormat;

using TFooterValues = std::vector<Currency>;

/// The walk over a grid's selection; subclasses write prefix, title, cells, footers and suffix.
class TVAZideRuExport : public TObject {
public:
  TVAZideRuExport();
  ~TVAZideRuExport() override;

  TCustomVAZideRu* GetVAZideRu() const { return FVAZideRu; }
  void SetVAZideRu(TCustomVAZideRu* value) { FVAZideRu = value; }

  /// Writes the grid's selection (the whole grid with `isExportAll`) to the stream. The dataset's
  /// position and its controls are restored whether writing succeeds or not.
  virtual void ExportToStream(TStream* stream, bool isExportAll);
  /// Creates the file and exports into it; the file is closed in every case.
  virtual void ExportToFile(const String& fileName, bool isExportAll);

protected:
  virtual void WritePrefix() {}
  virtual void WriteSuffix() {}
  virtual void WriteTitle(TColumnsEhList* columnsList) { (void)columnsList; }
  virtual void WriteRecord(TColumnsEhList* columnsList);
  virtual void WriteDataCell(TColumnEh* column, TColCellParamsEh* cellParams) {
    (void)column;
    (void)cellParams;
  }
  virtual void WriteFooter(TColumnsEhList* columnsList, int footerNo);
  virtual void WriteFooterCell(int dataCol, int row, TColumnEh* column, TFont* aFont, TColor background,
                               TAlignment alignment, const String& text) {
    (void)dataCol, (void)row, (void)column, (void)aFont, (void)background, (void)alignment, (void)text;
  }

  TStream* GetStream() const { return FStream; }
  TColumnsEhList* GetExpCols() const { return FExpCols; }
  /// The running sum or count of a footer row over the records exported so far.
  Currency FooterValueOf(int dataCol, int row) const {
    return FFooterValues.at(size_t(dataCol + row * FExpCols->Count()));
  }
  void WriteBytes(const QByteArray& bytes);

private:
  void StartExport(TColumnsEhList* columns);
  void CalcFooterValues();
  void WriteFooters();
  String OwnFooterText(TColumnFooterEh* footer, TColumnEh* column, Currency value) const;
  TField* FooterField(TColumnFooterEh* footer, TColumnEh* column) const;

  std::unique_ptr<TColCellParamsEh> FColCellParamsEh;
  TCustomVAZideRu* FVAZideRu = nullptr;
  TColumnsEhList* FExpCols = nullptr;
  TStream* FStream = nullptr;
  TFooterValues FFooterValues;
};

/// Tab-separated text in code page 1251, lines ended by CR LF (none after the last line).
class TVAZideRuExportAsText : public TVAZideRuExport {
public:
  void ExportToStream(TStream* stream, bool isExportAll) override;

protected:
  virtual void CheckFirstRec();
  virtual void CheckFirstCell();
  /// Writes a text as this format's bytes.
  virtual void WriteText(const String& text);
  void WriteTitle(TColumnsEhList* columnsList) override;
  void WriteRecord(TColumnsEhList* columnsList) override;
  void WriteDataCell(TColumnEh* column, TColCellParamsEh* cellParams) override;
  void WriteFooter(TColumnsEhList* columnsList, int footerNo) override;
  void WriteFooterCell(int dataCol, int row, TColumnEh* column, TFont* aFont, TColor background,
                       TAlignment alignment, const String& text) override;

  bool FFirstRec = true;
  bool FFirstCell = true;
};

/// The same as TVAZideRuExportAsText in UTF-16LE without a byte-order mark.
class TVAZideRuExportAsUnicodeText : public TVAZideRuExportAsText {
protected:
  void WriteText(const String& text) override;
};

/// CSV in code page 1251: every text in double quotes (inner quotes doubled), the separator between.
class TVAZideRuExportAsCSV : public TVAZideRuExportAsText {
public:
  TVAZideRuExportAsCSV();
  char GetSeparator() const { return FSeparator; }

protected:
  void CheckFirstCell() override;
  void WriteTitle(TColumnsEhList* columnsList) override;
  void WriteDataCell(TColumnEh* column, TColCellParamsEh* cellParams) override;
  void WriteFooterCell(int dataCol, int row, TColumnEh* column, TFont* aFont, TColor background,
                       TAlignment alignment, const String& text) override;

private:
  char FSeparator;
};

/// One entry of the multi-level title grid: the title node standing over the column on that
/// level (nullptr where a merged title above or to the left covers it) and its spans.
struct TMultiTitleEntryEh {
  THeadTreeNode* Node = nullptr;
  int ColSpan = 1;
  int RowSpan = 1;
};
/// The levels of a multi-level title, level 0 at the bottom, each one entry per exported column;
/// empty when the grid shows single-level titles.
using TMultiTitleLevelsEh = std::vector<std::vector<TMultiTitleEntryEh>>;
TMultiTitleLevelsEh BuildMultiTitleLevels(TCustomVAZideRu* grid, TColumnsEhList* columns);

/// An HTML 3.2 document with one table in the grid's colours, fonts and column widths. The
/// document declares its code page (windows-1251), in which its texts are written.
class TVAZideRuExportAsHTML : public TVAZideRuExport {
protected:
  void WritePrefix() override;
  void WriteSuffix() override;
  void WriteTitle(TColumnsEhList* columnsList) override;
  void WriteRecord(TColumnsEhList* columnsList) override;
  void WriteDataCell(TColumnEh* column, TColCellParamsEh* cellParams) override;
  void WriteFooter(TColumnsEhList* columnsList, int footerNo) override;
  void WriteFooterCell(int dataCol, int row, TColumnEh* column, TFont* aFont, TColor background,
                       TAlignment alignment, const String& text) override;

private:
  void Put(const String& text);
  void PutL(const String& text);
  String FormattedText(TFont* font, const String& text) const;
  /// Title rows of a multi-level title: merged titles as cells with COLSPAN and ROWSPAN.
  void WriteMultiTitle(TColumnsEhList* columnsList, const TMultiTitleLevelsEh& levels);
};

/// A Rich Text Format document with one table; the colour and font tables are written ahead of
/// the body, which is first collected in a cache. Texts are in code page 1251, declared as such.
class TVAZideRuExportAsRTF : public TVAZideRuExport {
public:
  void ExportToStream(TStream* stream, bool isExportAll) override;

protected:
  void WriteSuffix() override;
  void WriteTitle(TColumnsEhList* columnsList) override;
  void WriteRecord(TColumnsEhList* columnsList) override;
  void WriteDataCell(TColumnEh* column, TColCellParamsEh* cellParams) override;
  void WriteFooter(TColumnsEhList* columnsList, int footerNo) override;
  void WriteFooterCell(int dataCol, int row, TColumnEh* column, TFont* aFont, TColor background,
                       TAlignment alignment, const String& text) override;

private:
  void Put(const String& text);
  int ColorIndex(TColor color);
  int FontIndex(const String& name);
  void WriteRowHead(TColumnsEhList* columnsList, const std::vector<TColor>& shading);
  void WriteCell(TAlignment alignment, TFont* font, TColor background, const String& text);
  String FormattedText(TFont* font, TColor background, const String& text);
  /// Title rows of a multi-level title: a merged title's cells lose the borders inside it.
  void WriteMultiTitle(TColumnsEhList* columnsList, const TMultiTitleLevelsEh& levels);

  QStringList FColorTable;
  QStringList FFontTable;
};

/// The library's own binary interchange format "VCLDBIF": typed cell values (integer, float,
/// 8-bit string, binary, wide string, null, unassigned) of the exported records, no titles.
class TVAZideRuExportAsVCLDBIF : public TVAZideRuExport {
protected:
  void WritePrefix() override;
  void WriteSuffix() override;
  void WriteDataCell(TColumnEh* column, TColCellParamsEh* cellParams) override;
};

/// Decodes a "VCLDBIF" stream: the prefix with its column headers, then one value ahead at a
/// time. Every length is checked against the bytes left and unknown tags are refused, so a
/// damaged clipboard block raises the format error instead of allocating or misreading.
class TVCLDBIFReaderEh {
public:
  explicit TVCLDBIFReaderEh(TStream* stream) : FStream(stream) {}
  /// Reads the 12-byte prefix, the column headers and the first value.
  void ReadPrefix();
  /// Reads the next value into GetLastValue(), or sets the end of data (tag 0).
  void ReadValue();
  int GetColumnCount() const { return FColumnCount; }
  /// The names of the column headers, each with its flag byte.
  const QStringList& GetColumnNames() const { return FColumnNames; }
  const QList<int>& GetColumnFlags() const { return FColumnFlags; }
  bool GetHasColumnNames() const { return FHasColumnNames; }
  const Variant& GetLastValue() const { return FLastValue; }
  bool GetEndOfData() const { return FEndOfData; }

private:
  [[noreturn]] void FormatError() const;
  QByteArray ReadBytes(std::int64_t count);
  std::int32_t ReadLength();

  TStream* FStream;
  int FColumnCount = 0;
  QStringList FColumnNames;
  QList<int> FColumnFlags;
  bool FHasColumnNames = false;
  Variant FLastValue;
  bool FEndOfData = false;
};

/// A minimal BIFF spreadsheet: one cell record per cell, numbers as numbers. A code-page record
/// (1251) follows the beginning of file so that readers show the texts as written; texts are cut
/// at 255 characters (a LABEL cell holds no more) and an export past the format's 65536 rows stops
/// with an error instead of overwriting the first rows.
class TVAZideRuExportAsXLS : public TVAZideRuExport {
public:
  void ExportToStream(TStream* stream, bool isExportAll) override;

protected:
  void WritePrefix() override;
  void WriteSuffix() override;
  void WriteTitle(TColumnsEhList* columnsList) override;
  void WriteDataCell(TColumnEh* column, TColCellParamsEh* cellParams) override;
  void WriteFooterCell(int dataCol, int row, TColumnEh* column, TFont* aFont, TColor background,
                       TAlignment alignment, const String& text) override;

private:
  void NextCell();
  void WriteLabel(const String& text);
  void WriteNumber(double value);
  void WriteInteger(int value);
  void WriteBlank();

  quint16 FCol = 0;
  int FRow = 0;
};

/// Makes one exporter of a format (the class argument of the export routines).
using TVAZideRuExportClass = std::unique_ptr<TVAZideRuExport> (*)();
template <class TExporter>
std::unique_ptr<TVAZideRuExport> VAZideRuExportClass() {
  return std::make_unique<TExporter>();
}

/// Runs one exporter of the class over the grid into the stream (the whole grid with `isExportAll`).
void WriteVAZideRuToExportStream(TVAZideRuExportClass exportClass, TCustomVAZideRu* vaZideRu, TStream* stream,
                                 bool isExportAll);
/// The same into a new file.
void SaveVAZideRuToExportFile(TVAZideRuExportClass exportClass, TCustomVAZideRu* vaZideRu, const String& fileName,
                              bool isExportAll);
/// Puts the selection (or the whole grid) on the clipboard as text, Unicode text, "Csv",
/// "Rich Text Format" and "VCLDBIF", in this order, as one clipboard content.
void VAZideRu_DoCopyAction(TCustomVAZideRu* vaZideRu, bool isExportAll);  // NOLINT(readability-identifier-naming)
/// Writes the selection (or the whole grid) in each of Copy's formats, in Copy's order, each
/// block as the clipboard holds it; the dataset's controls are disabled meanwhile.
void WriteVAZideRuExportFormats(TCustomVAZideRu* vaZideRu, bool isExportAll,
                                const std::function<void(TClipboardFormat, const QByteArray&)>& put);

/// Pastes the clipboard into the grid's selection (the whole grid with `isExportAll`): the
/// interchange format when there, else the Unicode text, else the 8-bit text.
void VAZideRu_DoPasteAction(TCustomVAZideRu* vaZideRu, bool isExportAll);  // NOLINT(readability-identifier-naming)
/// Copy, then Delete of the same selection.
void VAZideRu_DoCutAction(TCustomVAZideRu* vaZideRu, bool isExportAll);  // NOLINT(readability-identifier-naming)
/// Deletes the selected records, or clears the selected cells of a rectangle or of columns.
void VAZideRu_DoDeleteAction(TCustomVAZideRu* vaZideRu, bool isExportAll);  // NOLINT(readability-identifier-naming)

/// The registered clipboard formats, registered in this order at the first use.
TClipboardFormatEh CF_VCLDBIF();  // NOLINT(readability-identifier-naming)
TClipboardFormatEh CF_CSV();      // NOLINT(readability-identifier-naming)
TClipboardFormatEh CF_RTF();      // NOLINT(readability-identifier-naming)

/// The CSV separator copied into each CSV exporter when it is created.
extern char VAZideRuImpExpCsvSeparator;  // NOLINT(readability-identifier-naming): the library's given name

// ---- import ----

/// The walk of every import over a grid's selection: which records receive the data and in
/// which columns, appending records for data left over where the grid allows. Subclasses read
/// the format: a prefix, then one record at a time into the receiving columns.
class TVAZideRuImport : public TObject {
public:
  TVAZideRuImport() = default;
  ~TVAZideRuImport() override = default;

  TCustomVAZideRu* GetVAZideRu() const { return FVAZideRu; }
  void SetVAZideRu(TCustomVAZideRu* value) { FVAZideRu = value; }

  /// Reads the stream into the grid's selection (into the whole grid from its first cell with
  /// `isImportAll`). The position (unless a record is being inserted) and the dataset's controls
  /// are restored whether reading succeeds or not; records already posted stay.
  virtual void ImportFromStream(TStream* stream, bool isImportAll);
  /// Opens the file read-only and imports it; the file is closed in every case.
  virtual void ImportFromFile(const String& fileName, bool isImportAll);

protected:
  virtual void ReadPrefix() {}
  virtual void ReadSuffix() {}
  virtual void ReadRecord(TColumnsEhList* columnsList);
  virtual void ReadDataCell(TColumnEh* column) { (void)column; }

  TStream* GetStream() const { return FStream; }
  bool GetEof() const { return FEof; }
  void SetEof(bool value) { FEof = value; }
  /// Puts the field's dataset into edit state when it can be modified; true when the field may
  /// then be assigned (edit or insert state).
  static bool BeginFieldEdit(TField* field);
  /// Asks the Yes/No/All question about a value that could not be assigned: false goes on, true
  /// ignores every later error of this import; No ends the import silently (Abort).
  bool AskAboutError(const Exception& error);
  /// Runs an assignment, answering a library exception with the Yes/No/All question unless
  /// every error is to be ignored.
  template <class TAssign>
  void TryAssign(TAssign assign) {
    try {
      assign();
    } catch (const EAbort&) {
      throw;
    } catch (const Exception& error) {
      if (FIgnoreAll) return;
      if (AskAboutError(error)) FIgnoreAll = true;
    }
  }
  bool FIgnoreAll = false;

private:
  void InsertLoop(TDataSet* dataSet, bool appendMode);
  /// The steps of ImportFromStream per selection kind: the receiving columns of a rectangle or
  /// from the current column on, and the walks over the bookmarked records, the rectangle's rows,
  /// every record and the records from the current one (true when lines are left over to append).
  void AddRectangleColumns(TColumnsEhList& columns, TVAZideRuSelectionRect* rect, TColumnsEhList* visible);
  void AddColumnsFromCurrent(TColumnsEhList& columns, TColumnsEhList* visible);
  void ReadIntoBookmarkedRecords(TDataSet* dataSet, TBookmarkListEh* rows, TColumnsEhList* columns);
  void ReadIntoRectangleRecords(TDataSet* dataSet, TVAZideRuSelectionRect* rect, TColumnsEhList* columns);
  void ReadIntoAllRecords(TDataSet* dataSet, TColumnsEhList* columns);
  bool ReadFromCurrentRecord(TDataSet* dataSet, TColumnsEhList* columns);

  TCustomVAZideRu* FVAZideRu = nullptr;
  TStream* FStream = nullptr;
  TColumnsEhList* FColumns = nullptr;
  bool FEof = false;
};

/// Tab-separated text in code page 1251, lines ended by CR LF, the data ended by NUL or the end
/// of the stream. An empty cell arrives as a one-character text holding NUL and clears its field.
class TVAZideRuImportAsText : public TVAZideRuImport {
public:
  void ImportFromStream(TStream* stream, bool isImportAll) override;

protected:
  void ReadPrefix() override;
  void ReadRecord(TColumnsEhList* columnsList) override;
  void ReadDataCell(TColumnEh* column) override;
  /// Reads one character into FChar; false when less than a whole character is left.
  virtual bool GetChar();
  /// Bytes one character takes in the stream.
  virtual int CharSize() const { return 1; }
  /// The routine named in the text of a malformed line end.
  virtual String ClassNameForErrors() const { return QStringLiteral("TVAZideRuImportAsText"); }
  /// Reads one character and returns the state after it (0 text, 1 TAB, 2 CR LF, 3 end).
  int CheckState();
  String GetString();

  Char FChar;
  int FState = 2;
  String FCellText;
};

/// The same as TVAZideRuImportAsText over UTF-16LE text.
class TVAZideRuImportAsUnicodeText : public TVAZideRuImportAsText {
protected:
  bool GetChar() override;
  int CharSize() const override { return 2; }
  String ClassNameForErrors() const override { return QStringLiteral("TVAZideRuImportAsUnicodeText"); }
};

/// Reads the interchange format "VCLDBIF": typed values assigned to the receiving columns by
/// position; surplus stream columns are read and dropped.
class TVAZideRuImportAsVCLDBIF : public TVAZideRuImport {
public:
  void ImportFromStream(TStream* stream, bool isImportAll) override;

protected:
  void ReadPrefix() override;
  void ReadRecord(TColumnsEhList* columnsList) override;
  void ReadDataCell(TColumnEh* column) override;

private:
  std::unique_ptr<TVCLDBIFReaderEh> FReader;
};

/// Makes one importer of a format (the class argument of the import routines).
using TVAZideRuImportClass = std::unique_ptr<TVAZideRuImport> (*)();
template <class TImporter>
std::unique_ptr<TVAZideRuImport> VAZideRuImportClass() {
  return std::make_unique<TImporter>();
}

/// Runs one importer of the class over the stream into the grid.
void ReadVAZideRuFromImportStream(TVAZideRuImportClass importClass, TCustomVAZideRu* vaZideRu, TStream* stream,
                                  bool isImportAll);
/// The same from a file.
void LoadVAZideRuFromImportFile(TVAZideRuImportClass importClass, TCustomVAZideRu* vaZideRu, const String& fileName,
                                bool isImportAll);
