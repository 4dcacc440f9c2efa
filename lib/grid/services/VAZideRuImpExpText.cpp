// The plain-text export formats: tab-separated text in code page 1251 or UTF-16LE, and CSV.
// Texts pass unchanged in the tab-separated forms (a TAB inside a cell is not escaped: readers
// of these formats expect exactly the cell texts); CSV quotes every text.
#include "VAZideRuImpExp.h"

#include "system/Codec1251.h"

char VAZideRuImpExpCsvSeparator = ';';  // NOLINT(readability-identifier-naming): the library's given name

void TVAZideRuExportAsText::ExportToStream(TStream* stream, bool isExportAll) {
  // Reset on every export so the first row of a reused exporter again gets no leading line break.
  FFirstRec = true;
  TVAZideRuExport::ExportToStream(stream, isExportAll);
}

// Every cell, tab and line break of this exporter goes through here. Overriding this alone (as the
// Unicode exporter does) changes the encoding of the whole output.
void TVAZideRuExportAsText::WriteText(const String& text) { WriteBytes(StringToCp1251(text)); }

// Puts "\r\n" before every row except the first, so the output has no trailing break. A title and
// two records give "T\r\nR1\r\nR2".
void TVAZideRuExportAsText::CheckFirstRec() {
  if (FFirstRec) {
    FFirstRec = false;
    return;
  }
  WriteText(QStringLiteral("\r\n"));
}

// FFirstCell is set true by WriteRecord and WriteFooter before the base writes a row's cells, so
// the first cell of each row gets no leading tab.
void TVAZideRuExportAsText::CheckFirstCell() {
  if (FFirstCell) {
    FFirstCell = false;
    return;
  }
  WriteText(QStringLiteral("\t"));
}

// The title puts its tabs between captions by index rather than through CheckFirstCell. Three
// columns give "A\tB\tC".
void TVAZideRuExportAsText::WriteTitle(TColumnsEhList* columnsList) {
  CheckFirstRec();
  for (int i = 0; i < columnsList->Count(); ++i) {
    WriteText(columnsList->GetColumn(i)->GetTitle()->GetCaption());
    if (i < columnsList->Count() - 1) WriteText(QStringLiteral("\t"));
  }
}

void TVAZideRuExportAsText::WriteRecord(TColumnsEhList* columnsList) {
  CheckFirstRec();
  // This must come after CheckFirstRec and before the base writes the cells, or the first cell
  // would be preceded by a tab.
  FFirstCell = true;
  TVAZideRuExport::WriteRecord(columnsList);
}

void TVAZideRuExportAsText::WriteDataCell(TColumnEh*, TColCellParamsEh* cellParams) {
  CheckFirstCell();
  WriteText(cellParams->Text);
}

void TVAZideRuExportAsText::WriteFooter(TColumnsEhList* columnsList, int footerNo) {
  CheckFirstRec();
  FFirstCell = true;
  TVAZideRuExport::WriteFooter(columnsList, footerNo);
}

void TVAZideRuExportAsText::WriteFooterCell(int, int, TColumnEh*, TFont*, TColor, TAlignment, const String& text) {
  CheckFirstCell();
  WriteText(text);
}

// Writes each UTF-16 code unit low byte first, with no byte order mark. "Ж" (U+0416) becomes 0x16
// 0x04, and a tab becomes 0x09 0x00.
void TVAZideRuExportAsUnicodeText::WriteText(const String& text) {
  QByteArray bytes;
  bytes.reserve(text.size() * 2);
  for (QChar c : text) {
    bytes.append(char(c.unicode() & 0xFF));
    bytes.append(char(c.unicode() >> 8));
  }
  WriteBytes(bytes);
}

namespace {
// Quote characters inside are doubled: a"b becomes "a""b".
String CsvQuoted(const String& text) {
  String doubled = text;
  doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + doubled + QLatin1Char('"');
}
}  // namespace

TVAZideRuExportAsCSV::TVAZideRuExportAsCSV() : FSeparator(VAZideRuImpExpCsvSeparator) {}

void TVAZideRuExportAsCSV::CheckFirstCell() {
  if (FFirstCell) {
    FFirstCell = false;
    return;
  }
  // The separator is written as one raw byte, not through WriteText.
  WriteBytes(QByteArray(1, FSeparator));
}

void TVAZideRuExportAsCSV::WriteTitle(TColumnsEhList* columnsList) {
  CheckFirstRec();
  for (int i = 0; i < columnsList->Count(); ++i) {
    // Like the plain-text title, but every caption is quoted.
    WriteText(CsvQuoted(columnsList->GetColumn(i)->GetTitle()->GetCaption()));
    if (i < columnsList->Count() - 1) WriteBytes(QByteArray(1, FSeparator));
  }
}

void TVAZideRuExportAsCSV::WriteDataCell(TColumnEh*, TColCellParamsEh* cellParams) {
  CheckFirstCell();
  WriteText(CsvQuoted(cellParams->Text));
}

void TVAZideRuExportAsCSV::WriteFooterCell(int, int, TColumnEh*, TFont*, TColor, TAlignment, const String& text) {
  CheckFirstCell();
  WriteText(CsvQuoted(text));
}
