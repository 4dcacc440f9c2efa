// The walk of every export over a grid's selection: which records and columns are written, the
// cell parameters as the grid's events make them, and the footer rows, whose sums and counts
// are taken over the exported records only while other footer kinds come from the grid.
#include "VAZideRuImpExp.h"

#include "db/DataSet.h"
#include "db/DataSource.h"
#include "db/Fields.h"
#include "system/Format.h"
#include "system/ScopeGuard.h"
#include "ui/Graphics.h"

#include <cassert>

// One cell-parameter object is owned by the export and refilled for every data cell.
TVAZideRuExport::TVAZideRuExport() : FColCellParamsEh(std::make_unique<TColCellParamsEh>()) {}

TVAZideRuExport::~TVAZideRuExport() = default;

void TVAZideRuExport::ExportToFile(const String& fileName, bool isExportAll) {
  // Made whole in memory first: a full disk or a failed export leaves the earlier file as it was.
  TMemoryStream stream;
  ExportToStream(&stream, isExportAll);
  WriteWholeFile(fileName, stream.ToByteArray());
}

void TVAZideRuExport::WriteBytes(const QByteArray& bytes) {
  // Empty pieces are skipped so the stream is not touched for them.
  if (bytes.isEmpty()) return;
  FStream->WriteBuffer(bytes.constData(), bytes.size());
}

void TVAZideRuExport::StartExport(TColumnsEhList* columns) {
  FExpCols = columns;
  // One Currency per footer row per exported column, zeroed for each export: 2 footer rows over 4
  // columns give 8 values.
  FFooterValues.assign(size_t(FVAZideRu->GetFooterRowCount()) * size_t(columns->Count()), Currency());
  WritePrefix();
  // The prefix always comes first; the title row follows only when the grid shows titles.
  if (FVAZideRu->GetOptions().Contains(dgTitles)) WriteTitle(columns);
}

void TVAZideRuExport::WriteFooters() {
  for (int row = 0; row < FVAZideRu->GetFooterRowCount(); ++row) WriteFooter(FExpCols, row);
}

// The stream is set before any check; without a dataset nothing is written, not even a prefix or
// suffix.
void TVAZideRuExport::ExportToStream(TStream* stream, bool isExportAll) {
  assert(FVAZideRu && "the grid is set before exporting");
  FStream = stream;
  TDataSet* dataSet = FVAZideRu->GetDataSet();
  if (!dataSet) return;
  TVAZideRuSelection* selection = FVAZideRu->GetSelection();
  const TVAZideRuSelectionType selectionType = isExportAll ? gstAll : selection->GetSelectionType();

  TColumnsEhList columns;
  {
    dataSet->DisableControls();
    FVAZideRu->SaveBookmark();
    // On any exit from this block, exceptions included, the position is restored, controls enabled
    // and FExpCols reset, so WriteSuffix runs with no column list set.
    auto restore = Finally([&] {
      FVAZideRu->RestoreBookmark();
      dataSet->EnableControls();
      FExpCols = nullptr;
    });
    switch (selectionType) {
      case gstRecordBookmarks: {
        // Marked records are written in the order of the bookmark list, each with the grid's
        // visible columns.
        columns = *FVAZideRu->GetVisibleColumns();
        StartExport(&columns);
        TBookmarkListEh* rows = selection->GetRows();
        for (int i = 0; i < rows->Count(); ++i) {
          dataSet->GotoBookmark(rows->GetItem(i));
          // Footer sums are taken for each record just before it is written, so they cover exactly
          // the exported records.
          CalcFooterValues();
          WriteRecord(&columns);
        }
        WriteFooters();
        break;
      }
      case gstRectangle: {
        TVAZideRuSelectionRect* rect = selection->GetRect();
        TColumnsEhList* visible = FVAZideRu->GetVisibleColumns();
        // Rectangle bounds index all columns; hidden ones inside them are left out of the export.
        for (int i = rect->GetLeftCol(); i <= rect->GetRightCol(); ++i) {
          TColumnEh* column = FVAZideRu->GetColumns()->GetColumn(i);
          if (visible->IndexOf(column) >= 0) columns.Add(column);
        }
        StartExport(&columns);
        const TBookmark bottom = rect->GetBottomRow();
        dataSet->GotoBookmark(rect->GetTopRow());
        while (!dataSet->Eof()) {
          CalcFooterValues();
          WriteRecord(&columns);
          // Checked after writing so that the bottom row is written; a bottom row never met
          // exports to the end.
          if (dataSet->CompareBookmarks(dataSet->GetBookmark(), bottom) == 0) break;
          dataSet->Next();
        }
        WriteFooters();
        break;
      }
      case gstColumns:
      case gstAll: {
        // The column list is copied, so the export keeps its own list while walking.
        columns = selectionType == gstColumns ? static_cast<TColumnsEhList&>(*selection->GetColumns())
                                              : *FVAZideRu->GetVisibleColumns();
        StartExport(&columns);
        dataSet->First();
        while (!dataSet->Eof()) {
          CalcFooterValues();
          WriteRecord(&columns);
          dataSet->Next();
        }
        WriteFooters();
        break;
      }
      case gstNon: {
        // The current cell is written whatever the dataset's master holds: a Copy of a detail
        // grid's cell puts that cell's text on the clipboard, not an empty text.
        const int selected = FVAZideRu->GetSelectedIndex();
        // An out-of-range selected index writes nothing at all, not even the prefix or suffix.
        if (selected < 0 || selected >= FVAZideRu->GetColumns()->GetCount()) return;
        columns.Add(FVAZideRu->GetColumns()->GetColumn(selected));
        // StartExport is not used here: no title row, no footers, and the footer values are not
        // sized.
        FExpCols = &columns;
        WritePrefix();
        WriteRecord(&columns);
        break;
      }
    }
  }
  WriteSuffix();
}

void TVAZideRuExport::WriteRecord(TColumnsEhList* columnsList) {
  // The font is a copy assigned from each column, so changes made to it by the event do not reach
  // the column.
  TFont font;
  TColCellParamsEh* params = FColCellParamsEh.get();
  for (int i = 0; i < columnsList->Count(); ++i) {
    TColumnEh* column = columnsList->GetColumn(i);
    font.Assign(column->GetFont());
    params->State = TGridDrawState();
    params->Font = &font;
    params->Background = column->GetColor();
    params->Alignment = column->GetAlignment();
    params->ImageIndex = column->GetImageIndex();
    params->Text = column->DisplayText();
    params->CheckboxState = column->GetCheckboxState();
    // Col and Row are -1 since the cell is written, not drawn on the screen.
    params->Col = -1;
    params->Row = -1;
    // The event gets its own background copy, which replaces what GetColCellParams left, so a
    // colour set by the event wins over the column's.
    TColor background = params->Background;
    if (FVAZideRu->OnGetCellParams) FVAZideRu->OnGetCellParams(FVAZideRu, column, &font, background, TGridDrawState());
    column->GetColCellParams(false, params);
    params->Background = background;
    WriteDataCell(column, params);
  }
}

TField* TVAZideRuExport::FooterField(TColumnFooterEh* footer, TColumnEh* column) const {
  // The footer's own field name is used when set, otherwise the column's.
  const String name = footer->GetFieldName().isEmpty() ? column->GetFieldName() : footer->GetFieldName();
  return FVAZideRu->GetDataSet()->FindField(name);
}

void TVAZideRuExport::CalcFooterValues() {
  const int count = FExpCols->Count();
  for (int row = 0; row < FVAZideRu->GetFooterRowCount(); ++row) {
    for (int i = 0; i < count; ++i) {
      TColumnEh* column = FExpCols->GetColumn(i);
      TColumnFooterEh* footer = column->UsedFooter(row);
      TField* field = FooterField(footer, column);
      if (!field) continue;
      // Values are laid out row by row: with 3 columns, footer row 1, column 2 is at index 2 + 1 ×
      // 3 = 5.
      Currency& value = FFooterValues[size_t(i + row * count)];
      // Sums skip null values; counts add 1 for every exported record whose footer field exists,
      // null or not.
      if (footer->GetValueType() == fvtSum && !field->IsNull()) value += Currency(field->GetAsFloat());
      if (footer->GetValueType() == fvtCount) value += Currency(1.0);
    }
  }
}

String TVAZideRuExport::OwnFooterText(TColumnFooterEh* footer, TColumnEh* column, Currency value) const {
  // A count is written as a plain number, with no field format.
  if (footer->GetValueType() == fvtCount) return FloatToStr(value.ToDouble());
  TField* field = FooterField(footer, column);
  if (!field) return String();
  auto* numeric = dynamic_cast<TNumericField*>(field);
  const String displayFormat = numeric ? numeric->GetDisplayFormat() : String();
  switch (field->GetDataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
      if (!displayFormat.isEmpty()) return FormatFloat(displayFormat, value.ToDouble());
      // Integer fields without a display format are cast to a whole number, dropping any fraction.
      return QString::number(static_cast<long long>(value.ToDouble()));
    case ftFloat:
    case ftCurrency: {
      if (!displayFormat.isEmpty()) return FormatFloat(displayFormat, value.ToDouble());
      auto* floatField = dynamic_cast<TFloatField*>(field);
      // A precision of 15 is used when the field is not a float field.
      const int precision = floatField ? floatField->GetPrecision() : 15;
      if (floatField && floatField->GetCurrency())
        return FloatToStrF(value.ToDouble(), ffCurrency, precision, FormatSettings().CurrencyDecimals);
      return FloatToStrF(value.ToDouble(), ffGeneral, precision, 0);
    }
    case ftBCD:
    case ftFMTBcd: {
      // BCD values stay in Currency for formatting, without going through double.
      if (!displayFormat.isEmpty()) return FormatCurr(displayFormat, value);
      auto* bcdField = dynamic_cast<TBCDField*>(field);
      if (bcdField && bcdField->GetCurrency()) return CurrToStrF(value, ffCurrency, FormatSettings().CurrencyDecimals);
      return CurrToStrF(value, ffGeneral, 0);
    }
    default:
      // Other data types give an empty footer text.
      return String();
  }
}

void TVAZideRuExport::WriteFooter(TColumnsEhList* columnsList, int footerNo) {
  const int count = columnsList->Count();
  TFont font;
  for (int i = 0; i < count; ++i) {
    TColumnEh* column = columnsList->GetColumn(i);
    TColumnFooterEh* footer = column->UsedFooter(footerNo);
    font.Assign(footer->GetFont());
    TColor background = footer->GetColor();
    TAlignment alignment = footer->GetAlignment();
    String text;
    // Only sum and count footers use the totals taken here; every other kind takes the grid's own
    // footer value.
    if (footer->GetValueType() == fvtSum || footer->GetValueType() == fvtCount)
      text = OwnFooterText(footer, column, FFooterValues[size_t(i + footerNo * count)]);
    else
      text = FVAZideRu->GetFooterValue(footerNo, column);
    // The event may change the font, colour, alignment and text before the cell is written.
    if (FVAZideRu->OnGetFooterParams)
      FVAZideRu->OnGetFooterParams(FVAZideRu, column->GetIndex(), footerNo, column, &font, background, alignment,
                                   TGridDrawState(), text);
    WriteFooterCell(i, footerNo, column, &font, background, alignment, text);
  }
}
