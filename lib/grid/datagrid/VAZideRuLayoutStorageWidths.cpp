// The column and column-collection storage interceptors, and column widths fitted to the texts
// a column shows: its title, every record's cell and its footers.
#include "grid/datagrid/VAZideRu.h"

#include "classes/Strings.h"
#include "system/ScopeGuard.h"

#include <algorithm>

// ---- storage interceptors ----

int TColumnEhPropertyInterceptor::GetWidth() const {
  auto* column = dynamic_cast<TColumnEh*>(GetTarget());
  return column ? column->GetWidth() : 0;
}

void TColumnEhPropertyInterceptor::SetWidth(int value) {
  auto* column = dynamic_cast<TColumnEh*>(GetTarget());
  if (!column) return;
  // With automatic fitting the stored width is the column's share before fitting; the shares
  // are summed, so a stored one is kept within a column's widest.
  if (column->GetGrid() && column->GetGrid()->GetAutoFitColWidths())
    column->SetAutoFitBaseWidth(value);
  else
    column->SetWidth(value);
}

String TColumnsEhPropertyInterceptor::GetColumnsIndex() const {
  auto* columns = dynamic_cast<TDBGridColumnsEh*>(GetTarget());
  if (!columns) return String();
  QStringList names;
  for (int i = 0; i < columns->GetCount(); i++)
    names << QLatin1Char('"') + columns->GetColumn(i)->GetFieldName() + QLatin1Char('"');
  return names.join(QLatin1Char(','));
}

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

String QuotedValueList(const Variant& value) {
  if (!VarIsArray(value)) return VarToStr(value);
  QStringList items;
  for (int i = VarArrayLowBound(value, 1); i <= VarArrayHighBound(value, 1); i++)
    items << QLatin1Char('\'') + VarToStr(value.GetElement(i)) + QLatin1Char('\'');
  return items.join(QLatin1Char(','));
}

// ---- column widths from the texts shown ----

namespace {
/// Draws nothing: the width (and height) the text takes in Font, wrapped into Width when Wrap
/// is set. A word wider than Width keeps its own width, as the painter shows it whole.
TRect MeasureText(TCanvas* canvas, TFont* font, const String& text, bool wrap, int width) {
  TFont saved;
  saved.Assign(canvas->GetFont());
  auto restore = Finally([&] { canvas->GetFont()->Assign(&saved); });
  canvas->GetFont()->Assign(font);
  TRect r(0, 0, wrap ? std::max(1, width) : 0, 0);
  canvas->DrawText(text, r, DT_CALCRECT | DT_NOPREFIX | (wrap ? DT_WORDBREAK : 0));
  return r;
}

/// The text after the last level separator: what the lowest band of a multi-level title shows.
String LeafCaption(const String& caption) {
  int at = caption.lastIndexOf(QLatin1Char('|'));
  return at < 0 ? caption : caption.mid(at + 1);
}
}  // namespace

int TCustomVAZideRu::TitleCellTextWidth(TColumnEh* column) {
  TColumnTitleEh* title = column->GetTitle();
  const int sortWidth = title->GetSortMarkingWidth();
  const int margin = sortWidth >= 3 ? sortWidth + 2 : 4;
  if (GetTitleImages() && title->GetImageIndex() != -1) return margin + GetTitleImages()->GetWidth();
  String caption = title->GetCaption();
  if (IsUseMultiTitle()) {
    THeadTreeNode* leaf = GetColumnTitleNode(column->GetIndex());
    caption = leaf && leaf->Column == column ? leaf->Text : LeafCaption(caption);
  }
  // A vertical caption is written on one line across the column: its height is what counts.
  if (title->GetOrientation() == tohVertical)
    return margin + MeasureText(GetCanvas(), title->GetFont(), caption, false, 0).Height();
  // Titles that may take several lines wrap inside the column as it is now, as they are painted.
  const bool wrap = IsUseMultiTitle() || FTitleHeight > 0 || FTitleLines > 0;
  return margin + MeasureText(GetCanvas(), title->GetFont(), caption, wrap, column->GetWidth() - margin).Width();
}

int TCustomVAZideRu::DataCellTextWidth(TColumnEh* column) {
  int base = column->GetAlwaysShowEditButton() ? column->EditButtonsWidth() + 4 : 4;
  if (IsTreeView() && FVisibleColumns->Count() > 0 && (*FVisibleColumns)[0] == column)
    base += GetCellTreeElmentsAreaWidth();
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
  GetCellParams(column, &font, background, TGridDrawState());
  column->GetColCellParams(false, &params);
  return MeasureText(GetCanvas(), &font, params.Text, false, 0).Width() + base;
}

int TCustomVAZideRu::FooterCellsTextWidth(TColumnEh* column) {
  int widest = 0;
  for (int row = 0; row < GetFooterRowCount(); row++) {
    TColumnFooterEh* footer = column->UsedFooter(row);
    TFont font;
    font.Assign(footer->GetFont());
    TColor background = footer->GetColor();
    TAlignment alignment = footer->GetAlignment();
    String text = GetFooterValue(row, column);
    GetFooterParams(column->GetIndex(), row, column, &font, background, alignment, TGridDrawState(), text);
    const bool wrap = footer->GetWordWrap() && FooterRowHoldsLines(row, &font);
    widest = std::max(widest, MeasureText(GetCanvas(), &font, text, wrap, column->GetWidth() - 5).Width() + 5);
  }
  return widest;
}

void TCustomVAZideRu::OptimizeColsWidth(const TColumnsEhList& columns) {
  std::vector<int> widths;
  for (int i = 0; i < columns.Count(); i++) widths.push_back(TitleCellTextWidth(columns[i]));
  if (!FDataLink->GetActive()) return;
  TDataSet* dataSet = FDataLink->GetDataSet();
  {
    dataSet->DisableControls();
    const TBookmark bookmark = dataSet->GetBookmark();
    auto restore = Finally([&] {
      if (!bookmark.isEmpty()) dataSet->GotoBookmark(bookmark);
      dataSet->EnableControls();
    });
    dataSet->First();
    while (!dataSet->Eof()) {
      for (int i = 0; i < columns.Count(); i++) widths[i] = std::max(widths[i], DataCellTextWidth(columns[i]));
      if (dataSet->IsSequenced() && dataSet->GetRecNo() >= dataSet->GetRecordCount()) break;
      dataSet->Next();
    }
  }
  for (int i = 0; i < columns.Count(); i++) widths[i] = std::max(widths[i], FooterCellsTextWidth(columns[i]));
  const bool layout = !GetAutoFitColWidths();
  if (layout) BeginLayout();
  auto endLayout = Finally([&] {
    if (layout) EndLayout();
  });
  for (int i = 0; i < columns.Count(); i++) columns[i]->SetWidth(widths[i]);
}

void TColumnEh::OptimizeWidth() {
  TCustomVAZideRu* grid = GetGrid();
  if (!grid) return;
  TColumnsEhList list;
  list.Add(this);
  grid->OptimizeColsWidth(list);
}

void TCustomVAZideRu::OptimizeSelectedColsWidth(TColumnEh* column) {
  TColumnsEhList list;
  const TVAZideRuSelectionType kind = GetSelection()->GetSelectionType();
  if (kind == gstColumns) {
    TVAZideRuSelectionCols* selected = GetSelection()->GetColumns();
    for (int i = 0; i < selected->Count(); i++) list.Add((*selected)[i]);
  } else if (kind == gstAll) {
    for (int i = 0; i < GetColumns()->GetCount(); i++) list.Add(GetColumns()->GetColumn(i));
  }
  if (column && list.IndexOf(column) < 0) list.Add(column);
  OptimizeColsWidth(list);
}
