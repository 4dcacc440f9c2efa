// Export of what a data grid shows: the walk over the grid's selection (current cell, selected
// records, rectangle, columns, all) with its title and footer rows, and the formats that write
// the cells to a byte stream: tab-separated ANSI (code page 1251) and UTF-16 text, and CSV.
// Each format only writes; TVAZideRuExport computes the cell and footer texts.
#pragma once

#include <vector>

#include "VAZideRu.h"
#include "classes/Streams.h"
#include "system/Currency.h"
#include "ui/Clipboard.h"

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

/// The registered clipboard formats, registered in this order at the first use.
TClipboardFormatEh CF_VCLDBIF();  // NOLINT(readability-identifier-naming)
TClipboardFormatEh CF_CSV();      // NOLINT(readability-identifier-naming)
TClipboardFormatEh CF_RTF();      // NOLINT(readability-identifier-naming)

/// The CSV separator copied into each CSV exporter when it is created.
extern char VAZideRuImpExpCsvSeparator;  // NOLINT(readability-identifier-naming): the library's given name
