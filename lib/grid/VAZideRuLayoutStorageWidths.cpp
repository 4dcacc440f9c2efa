// The column and column-collection storage interceptors, and column widths fitted to the texts
// a column shows: its title, every record's cell and its footers.
#include "grid/VAZideRu.h"

#include "classes/Strings.h"
#include "system/ScopeGuard.h"

// ---- storage interceptors ----

int TColumnEhPropertyInterceptor::GetWidth() const {
  // Reads 0 when the target is not a column.
  auto* column = dynamic_cast<TColumnEh*>(GetTarget());
  return column ? column->GetWidth() : 0;
}

void TColumnEhPropertyInterceptor::SetWidth(int value) {
  auto* column = dynamic_cast<TColumnEh*>(GetTarget());
  if (!column) return;
  // With automatic fitting the stored width is the column's share before fitting.
  if (column->GetGrid() && column->GetGrid()->GetAutoFitColWidths())
    column->SetAutoFitBaseWidth(value);
  else
    column->SetWidth(value);
}

String TColumnsEhPropertyInterceptor::GetColumnsIndex() const {
  auto* columns = dynamic_cast<TDBGridColumnsEh*>(GetTarget());
  if (!columns) return String();
  // Gives every column's field name in double quotes, joined by commas.
  QStringList names;
  for (int i = 0; i < columns->GetCount(); i++)
    names << QLatin1Char('"') + columns->GetColumn(i)->GetFieldName() + QLatin1Char('"');
  return names.join(QLatin1Char(','));
}

// The stored text is kept. Each listed name moves the first matching column at or after the next
// free place into that place. Names with no match are skipped, and unlisted columns end up after
// the placed ones.
void TColumnsEhPropertyInterceptor::SetColumnsIndex(const String& value) {
  FColumnsIndex = value;
  auto* columns = dynamic_cast<TDBGridColumnsEh*>(GetTarget());
  if (!columns) return;
  TStringList names;
  names.SetCommaText(value);
  columns->BeginUpdate();
  auto endUpdate = Finally([&] { columns->EndUpdate(); });
  int place = 0;
  for (int i = 0; i < names.GetCount(); i++) {
    const String name = names.Get(i);
    // Columns already placed are not taken again, so a field named twice fills two places.
    for (int k = place; k < columns->GetCount(); k++) {
      TColumnEh* column = columns->GetColumn(k);
      // Names match when localeAwareCompare finds them equal.
      if (QString::localeAwareCompare(column->GetFieldName(), name) != 0) continue;
      column->SetIndex(place++);
      break;
    }
  }
}

void RegisterVAZideRuLayoutInterceptors() {
  RegisterReadPropertyInterceptor(&TColumnEh::staticMetaObject, &MakeInterceptorEh<TColumnEhPropertyInterceptor>);
  RegisterReadPropertyInterceptor(&TDBGridColumnsEh::staticMetaObject,
                                  &MakeInterceptorEh<TColumnsEhPropertyInterceptor>);
}

// An array becomes its first dimension's items in single quotes, joined by commas. Any other value
// becomes its plain string.
String QuotedValueList(const Variant& value) {
  if (!VarIsArray(value)) return VarToStr(value);
  QStringList items;
  for (int i = VarArrayLowBound(value, 1); i <= VarArrayHighBound(value, 1); i++)
    items << QLatin1Char('\'') + VarToStr(value.GetElement(i)) + QLatin1Char('\'');
  return items.join(QLatin1Char(','));
}

// ---- column widths from the texts shown ----

namespace {
// Returns the widest line of text in the given font. The canvas font is saved and put back even on
// a throw.
int MeasureText(TCanvas* canvas, TFont* font, const String& text) {
  TFont saved;
  saved.Assign(canvas->GetFont());
  auto restore = Finally([&] { canvas->GetFont()->Assign(&saved); });
  canvas->GetFont()->Assign(font);
  int widest = 0;
  for (const String& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, canvas->TextWidth(line));
  return widest;
}
}  // namespace

int TCustomVAZideRu::TitleCellTextWidth(TColumnEh* column) {
  const int sortWidth = column->GetTitle()->GetSortMarkingWidth();
  // The title margin is the sort marker width plus 2 when that width is at least 3, otherwise 4. A
  // title image replaces the caption in the measurement.
  const int margin = sortWidth >= 3 ? sortWidth + 2 : 4;
  if (GetTitleImages() && column->GetTitle()->GetImageIndex() != -1) return margin + GetTitleImages()->GetWidth();
  TFont* font = column->GetTitle()->GetFont();
  return MeasureText(GetCanvas(), font, column->GetTitle()->GetCaption()) + margin;
}

int TCustomVAZideRu::DataCellTextWidth(TColumnEh* column) {
  // The base is 4, or the edit buttons plus 4 when they always show, plus the image and 4 when
  // image and text show together. Image-list and checkbox columns have fixed widths.
  int base = column->GetAlwaysShowEditButton() ? column->EditButtonsWidth() + 4 : 4;
  if (column->GetShowImageAndText() && column->GetImageList()) base += column->GetImageList()->GetWidth() + 4;
  switch (column->GetColumnType()) {
    case ctKeyImageList:
      return base + (column->GetImageList() ? column->GetImageList()->GetWidth() : 0);
    case ctCheckboxes:
      return base + DefaultCheckBoxWidth;
    default:
      break;
  }
  TColCellParamsEh params;
  TFont font;
  font.Assign(column->GetFont());
  column->FillColCellParams(&params);
  params.Font = &font;
  params.Text = column->DisplayText();
  TColor background = params.Background;
  // The text is measured for the current record after the cell-params hooks may change its font
  // and text.
  GetCellParams(column, &font, background, TGridDrawState());
  column->GetColCellParams(false, &params);
  return MeasureText(GetCanvas(), &font, params.Text) + base;
}

int TCustomVAZideRu::FooterCellsTextWidth(TColumnEh* column) {
  int widest = 0;
  for (int row = 0; row < GetFooterRowCount(); row++) {
    TFont font;
    font.Assign(GetFooterFont());
    TColor background = GetFooterColor();
    TAlignment alignment = column->GetAlignment();
    String text = GetFooterValue(row, column);
    GetFooterParams(column->GetIndex(), row, column, &font, background, alignment, TGridDrawState(), text);
    // Each footer row adds 5 pixels to its text width, and the widest row wins.
    widest = std::max(widest, MeasureText(GetCanvas(), &font, text) + 5);
  }
  return widest;
}

void TCustomVAZideRu::OptimizeColsWidth(const TColumnsEhList& columns) {
  std::vector<int> widths;
  // Title widths come first.
  for (int i = 0; i < columns.Count(); i++) widths.push_back(TitleCellTextWidth(columns[i]));
  if (!FDataLink->GetActive()) return;
  TDataSet* dataSet = FDataLink->GetDataSet();
  {
    // Every record from the first is visited with controls disabled. The bookmark is restored and
    // controls are re-enabled even on a throw.
    dataSet->DisableControls();
    const TBookmark bookmark = dataSet->GetBookmark();
    auto restore = Finally([&] {
      if (!bookmark.isEmpty()) dataSet->GotoBookmark(bookmark);
      dataSet->EnableControls();
    });
    dataSet->First();
    while (!dataSet->Eof()) {
      for (int i = 0; i < columns.Count(); i++) widths[i] = std::max(widths[i], DataCellTextWidth(columns[i]));
      // A sequenced dataset stops at its last record number.
      if (dataSet->IsSequenced() && dataSet->GetRecNo() >= dataSet->GetRecordCount()) break;
      dataSet->Next();
    }
  }
  for (int i = 0; i < columns.Count(); i++) widths[i] = std::max(widths[i], FooterCellsTextWidth(columns[i]));
  // Layout is bracketed only when auto-fitting is off.
  const bool layout = !GetAutoFitColWidths();
  if (layout) BeginLayout();
  auto endLayout = Finally([&] {
    if (layout) EndLayout();
  });
  for (int i = 0; i < columns.Count(); i++) columns[i]->SetWidth(widths[i]);
}

void TCustomVAZideRu::OptimizeSelectedColsWidth(TColumnEh* column) {
  TColumnsEhList list;
  const TVAZideRuSelectionType kind = GetSelection()->GetSelectionType();
  // Takes the selected columns or all columns, depending on the selection kind. The given column
  // is added if it is not already in the list.
  if (kind == gstColumns) {
    TVAZideRuSelectionCols* selected = GetSelection()->GetColumns();
    for (int i = 0; i < selected->Count(); i++) list.Add((*selected)[i]);
  } else if (kind == gstAll) {
    for (int i = 0; i < GetColumns()->GetCount(); i++) list.Add(GetColumns()->GetColumn(i));
  }
  if (column && list.IndexOf(column) < 0) list.Add(column);
  OptimizeColsWidth(list);
}
