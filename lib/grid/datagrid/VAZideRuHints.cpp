// Tool tips of the data grid: a data, title or footer cell whose text does not fit shows the
// whole text in a hint window laid exactly over the cell, at once (no hint pause). Data cells
// ask the grid's OnDataHintShow, then the column's, and fall back to the column's ToolTips.
#include "grid/datagrid/VAZideRu.h"

#include "system/ScopeGuard.h"
#include "ui/WinApi.h"

#include <algorithm>

namespace {

// The hint system builds the window through this factory; CMHintShow hands it over as
// HintWindowClass.
THintWindow* MakeToolTipsWindow(TComponent* owner) { return new TToolTipsWindow(owner); }

// The short part of a hint is the text before the first '|', so "Name|Long help" gives "Name";
// without a bar the whole hint is kept.
String ShortHintOf(const String& hint) {
  int bar = int(hint.indexOf(QLatin1Char('|')));
  return bar < 0 ? hint : hint.left(bar);
}

// Where the hint window goes so that its text lies over the cell's text (client coordinates).
TPoint ToolTipPos(TAlignment alignment, const TRect& cellRect, int columnRight, int textWidth, bool flat) {
  // The window is lifted above the cell top by 2 pixels on flat grids and by 1 otherwise, so its
  // text lines up with the cell's.
  int d = flat ? 2 : 1;
  switch (alignment) {
    // Right-aligned text ends 6 pixels inside the column's right edge.
    case taRightJustify: return TPoint(columnRight - textWidth - 6, cellRect.Top - d);
    case taCenter:
      // Centred: with the column right at 200, the cell left at 100 and a text width of 60, x =
      // 200+30-60-48-5 = 117.
      return TPoint(columnRight + textWidth / 2 - textWidth - (columnRight - cellRect.Left - 4) / 2 - 5,
                    cellRect.Top - d);
    default: return TPoint(cellRect.Left - 1, cellRect.Top - d);
  }
}

}  // namespace

TRect TToolTipsWindow::CalcHintRectData(int maxWidth, const String& aHint, void* data) {
  // Data carries the tooltip font set in CMHintShow; it is copied into the window before
  // measuring, and null data keeps the window's font.
  if (auto* font = static_cast<TFont*>(data)) GetFont()->Assign(font);
  return CalcHintRect(maxWidth, aHint);
}

void TToolTipsWindow::ActivateHintData(const TRect& rect, const String& aHint, void* data) {
  if (auto* font = static_cast<TFont*>(data)) GetFont()->Assign(font);
  ActivateHint(rect, aHint);
}

TFont* TCustomVAZideRu::GetToolTipsFont() {
  // The font is made on first use and shared by every hint path, so each caller reassigns it
  // before use.
  if (!FToolTipsFont) FToolTipsFont = std::make_unique<TFont>();
  return FToolTipsFont.get();
}

void TCustomVAZideRu::DefaultFillDataHintShowInfo(TPoint cursorPos, TGridCoord cell, TVAZideRuDataHintParams& params,
                                                  TColumnEh* column) {
  TColumnEhType type = column->GetColumnType();
  String text;
  // Image and checkbox columns show the pick-list entry at the key-list index of the field text,
  // or at the checkbox state; an index outside the pick list leaves the text empty, so no hint.
  if (type == ctKeyImageList || type == ctCheckboxes) {
    int index = -1;
    if (type == ctKeyImageList) {
      TField* f = column->GetField();
      index = f ? column->GetKeyList()->IndexOf(f->GetText()) : -1;
    } else {
      index = int(column->GetCheckboxState());
    }
    TStrings* pick = column->GetPickList();
    if (index >= 0 && index < pick->GetCount()) text = pick->Get(index);
  } else if (column->GetField()) {
    text = column->DisplayText();
  }

  TRect rect = params.CursorRect;
  int columnRight = rect.Left + column->GetWidth();
  // An always-shown edit button narrows the text area, and a cursor over the button clears the
  // text so no hint appears there.
  if (column->GetAlwaysShowEditButton()) {
    rect.Right -= column->EditButtonsWidth();
    columnRight = std::min(columnRight, rect.Right);
    if (cursorPos.X >= rect.Right) text.clear();
  }
  bool firstVisible = FVisibleColumns->Count() > 0 && (*FVisibleColumns)[0] == column;
  // The first column's text starts after the tree's boxes and the detail panel's sign.
  if (firstVisible && IsTreeView()) rect.Left += GetCellTreeElmentsAreaWidth();
  if (firstVisible && FRowDetailPanel->GetActive()) rect.Left += 18;
  if (column->GetImageList() && column->GetShowImageAndText()) rect.Left += column->GetImageList()->GetWidth() + 5;

  bool imageOrCheck = type == ctKeyImageList || type == ctCheckboxes;
  // Image and checkbox columns are measured left-aligned and always count as not fitting below, so
  // their non-empty text is always shown.
  TAlignment alignment = imageOrCheck ? taLeftJustify : column->GetAlignment();
  TCanvas* c = GetCanvas();
  bool wordWrap = column->GetWordWrap() && column->CurLineWordWrap(rect.Bottom - rect.Top);

  TFont* font = GetToolTipsFont();
  // The cell parameters are filled as for drawing, so the grid's and the column's events may
  // change the font, text and alignment the hint measures and shows.
  font->Assign(column->GetFont());
  TColCellParamsEh& p = *FColCellParams;
  column->FillColCellParams(&p);
  p.Font = font;
  p.Background = c->GetBrush()->GetColor();
  p.State = TGridDrawState();
  p.Alignment = alignment;
  p.Text = text;
  p.Col = cell.X;
  p.Row = cell.Y;
  GetCellParams(column, font, p.Background, p.State);
  column->GetColCellParams(false, &p);
  text = p.Text;
  alignment = p.Alignment;
  // The canvas must carry the final font before TextNotFitsCellEh measures with it.
  c->GetFont()->Assign(font);

  int textWidth = 0, textHeight = 0;
  int width = rect.Right - rect.Left;
  bool notFits = imageOrCheck ||
                 TextNotFitsCellEh(c, text, width, rect.Bottom - rect.Top, wordWrap ? 2 : 0, wordWrap, textWidth,
                                   textHeight);
  // Right-aligned text also counts as cut off when the text area ends more than 2 pixels before
  // the column's right edge, as with an edit button.
  bool cutOff = alignment == taRightJustify && rect.Right < columnRight - 2;
  // An empty HintStr is the signal for no hint.
  if (text.isEmpty() || !(notFits || cutOff)) {
    params.HintStr.clear();
    return;
  }
  params.HintStr = text;
  params.CursorRect = rect;
  params.HintPos = ToolTipPos(alignment, rect, columnRight, textWidth, GetFlat());
  // Right-to-left grids mirror the position across the client width.
  if (UseRightToLeftAlignment()) params.HintPos.X = GetClientWidth() - params.HintPos.X;
  // Wrapped text keeps the window 4 pixels narrower than the text area so it wraps the same way.
  if (wordWrap) params.HintMaxWidth = width - 4;
}

// Returns false when the footer or title has ToolTips off; true with an empty HintStr means the
// cell was handled but needs no hint.
bool TCustomVAZideRu::FillTitleOrFooterHint(THintInfo& info, TColumnEh* column, const TGridCoord& cell,
                                            const TRect& cellRect, bool footer) {
  TRect rect = cellRect;
  TCanvas* c = GetCanvas();
  TFont* font = GetToolTipsFont();
  String text;
  TAlignment alignment;
  bool wordWrap;
  if (footer) {
    // Footer rows follow the data rows, so cell.Y minus the row count is the footer index.
    TColumnFooterEh* f = column->UsedFooter(cell.Y - GetRowCount());
    if (!f || !f->GetToolTips()) return false;
    font->Assign(f->GetFont());
    wordWrap = f->GetWordWrap();
    alignment = f->GetAlignment();
    text = GetFooterValue(cell.Y - GetRowCount(), column);
    // The program's footer event may change the text, the colour and the alignment shown.
    TColor color = f->GetColor();
    GetFooterParams(column->GetIndex(), cell.Y - GetRowCount(), column, font, color, alignment, TGridDrawState(), text);
    info.HintColor = color;
  } else {
    TColumnTitleEh* t = column->GetTitle();
    if (!t->GetToolTips()) return false;
    int marking = t->GetSortMarkingWidth();
    // A sort marker wider than 2 pixels takes its width off the text area.
    if (marking > 2) rect.Right -= marking;
    font->Assign(t->GetFont());
    text = t->GetCaption();
    // Under a multi-level title the column's own caption is the leaf's, in the leaf's band.
    if (THeadTreeNode* leaf = IsUseMultiTitle() && FHeadTree ? GetColumnTitleNode(column->GetIndex()) : nullptr) {
      rect.Top = cellRect.Bottom - leaf->Height;
      // Above the leaf's band the cursor is over a parent title, so no hint shows.
      if (info.CursorPos.Y < rect.Top) {
        info.HintStr.clear();
        return true;
      }
      text = leaf->Text;
    }
    alignment = t->GetAlignment();
    // Titles wrap when multi-level or when a title height or line count is set.
    wordWrap = IsUseMultiTitle() || FTitleHeight != 0 || FTitleLines != 0;
    if (t->GetOrientation() == tohVertical) {
      wordWrap = false;
      // Vertical titles are measured unwrapped with width and height swapped.
      rect = TRect(rect.Left, rect.Top, rect.Left + (rect.Bottom - rect.Top), rect.Top + (rect.Right - rect.Left));
    }
  }
  c->GetFont()->Assign(font);
  // A panel cell is its column's: the grid column holds the whole panel.
  int columnRight = FRowPanel->GetActive() ? cellRect.Right : cellRect.Left + GetColWidths(cell.X);
  int textWidth = 0, textHeight = 0;
  int margin = wordWrap ? 2 : 0;
  // The title's extra text height is not room for text.
  int height = rect.Bottom - rect.Top - (footer ? 0 : FTitleTextExtraHeight);
  bool notFits = TextNotFitsCellEh(c, text, rect.Right - rect.Left, height, margin, wordWrap, textWidth, textHeight);
  bool cutOff = alignment == taRightJustify && cellRect.Right < columnRight - 2;
  if (text.isEmpty() || !(notFits || cutOff)) {
    info.HintStr.clear();
    return true;
  }
  info.HintStr = text;
  // The cursor area spans the whole cell width from the text area's top, so the hint stays while
  // the mouse is anywhere in that part of the cell.
  info.CursorRect = TRect(cellRect.Left, rect.Top, cellRect.Right, cellRect.Bottom);
  TPoint pos = ToolTipPos(alignment, info.CursorRect, columnRight, textWidth, GetFlat());
  if (UseRightToLeftAlignment()) pos.X = GetClientWidth() - pos.X;
  info.HintPos = ClientToScreen(pos);
  if (wordWrap) info.HintMaxWidth = rect.Right - rect.Left - 4;
  return true;
}

TColumnEh* TCustomVAZideRu::HintColumnAt(const TGridCoord& cell, const TPoint& mouse, TRect& cellRect) {
  cellRect = CellRect(cell.X, cell.Y);
  // Without a row panel each grid column is one data column.
  if (!FRowPanel->GetActive()) return FColumns->GetColumn(RawToDataColumn(cell.X));
  // Title and footer rows lay the panel out by cells, data rows by data areas.
  const bool dataRow = cell.Y >= GetTopDataOffset() && cell.Y < GetRowCount();
  const bool rightToLeft = UseRightToLeftAlignment();
  const int scroll = GetHorzScrollPos();
  // Panel coordinates add the horizontal scroll; right-to-left measures from the cell's right
  // edge.
  TPoint inPanel(mouse.X - cellRect.Left + scroll, mouse.Y - cellRect.Top);
  if (rightToLeft) inPanel.X = cellRect.Right - mouse.X + scroll;
  TColumnEh* column = GetColumnInRowPanelAtPos(inPanel, !dataRow);
  if (!column) return nullptr;
  const TRowPanelCellEh& place = column->GetRowPanelCell();
  const int left = dataRow ? place.DataLeft : place.CellLeft;
  const int width = dataRow ? place.DataWidth : place.CellWidth;
  // The cell rectangle narrows to the column's place in the panel, mirrored for right-to-left.
  const int x = rightToLeft ? cellRect.Right + scroll - left - width : cellRect.Left - scroll + left;
  cellRect = TRect(x, cellRect.Top + place.CellTop, x + width, cellRect.Top + place.CellTop + place.CellHeight);
  return column;
}

void TCustomVAZideRu::CMHintShow(TCMHintShow& message) {
  TCustomGridEh::CMHintShow(message);
  // A nonzero result left by the base handler stands.
  if (message.Result != 0) return;
  auto* info = reinterpret_cast<THintInfo*>(message.LParam);
  if (!info) return;
  TGridCoord cell = MouseCoord(info->CursorPos.X, info->CursorPos.Y);
  int dataCol = RawToDataColumn(cell.X);
  // Indicator cells and cells with no data column leave the hint as the base handler set it.
  if (cell.X < FIndicatorOffset || cell.Y < 0 || dataCol < 0 || dataCol >= FColumns->GetCount()) return;
  TRect cellRect;
  TColumnEh* column = HintColumnAt(cell, info->CursorPos, cellRect);
  if (!column) {
    info->HintStr.clear();
    return;
  }
  bool titleRow = FOptions.Contains(dgTitles) && cell.Y == GetTitleRows() - 1;

  // A hint written on the title wins over every tool tip.
  if (titleRow && !column->GetTitle()->GetHint().isEmpty()) {
    info->HintStr = ShortHintOf(column->GetTitle()->GetHint());
    info->CursorRect = cellRect;
    return;
  }
  // Mouse capture or a held Ctrl key suppresses tool tips.
  if (GetMouseCapture() || GetShiftState().Contains(ssCtrl)) {
    info->HintStr.clear();
    return;
  }

  bool handled = false;
  if (titleRow) {
    handled = FillTitleOrFooterHint(*info, column, cell, cellRect, false);
  } else if (cell.Y >= GetTopDataOffset() && cell.Y < GetRowCount() && FDataLink->GetActive()) {
    int dataRow = cell.Y - GetTopDataOffset();
    // Rows past the records read have no data, so no hint.
    if (dataRow >= InstantReadRecordCount()) {
      info->HintStr.clear();
      return;
    }
    // An open detail panel below the row is not part of the cell.
    if (FRowDetailPanel->GetVisible() && cell.Y == GetRow())
      cellRect.Bottom = std::min(cellRect.Bottom, cellRect.Top + CalcRowDataRowHeight(dataRow));
    // Finally leaves the record even if an event throws.
    InstantReadRecordEnter(dataRow);
    auto leave = Finally([&] { InstantReadRecordLeave(); });
    TVAZideRuDataHintParams params;
    // The events work in client coordinates; the results are turned back to screen ones after
    // them.
    params.HintPos = ScreenToClient(info->HintPos);
    params.HintMaxWidth = info->HintMaxWidth;
    params.HintColor = info->HintColor;
    params.ReshowTimeout = info->ReshowTimeout;
    params.HideTimeout = info->HideTimeout;
    params.CursorRect = cellRect;
    TFont* font = GetToolTipsFont();
    if (Screen) font->Assign(Screen->GetHintFont());
    params.HintFont = font;
    TPoint inCell(info->CursorPos.X - cellRect.Left, info->CursorPos.Y - cellRect.Top);
    bool processed = false;
    // The grid's event first, then the column's, then the default fill; each step runs only while
    // none before it set processed.
    if (OnDataHintShow) OnDataHintShow(this, info->CursorPos, cell, inCell, column, params, processed);
    if (!processed && column->OnDataHintShow)
      column->OnDataHintShow(this, info->CursorPos, cell, inCell, column, params, processed);
    if (!processed && column->GetToolTips()) DefaultFillDataHintShowInfo(info->CursorPos, cell, params, column);
    info->CursorRect = params.CursorRect;
    info->HintPos = ClientToScreen(params.HintPos);
    info->HintMaxWidth = params.HintMaxWidth;
    info->HintColor = params.HintColor;
    info->ReshowTimeout = params.ReshowTimeout;
    info->HideTimeout = params.HideTimeout;
    info->HintStr = params.HintStr;
    handled = true;
  } else if (cell.Y >= GetRowCount() && FFooterRowCount > 0) {
    handled = FillTitleOrFooterHint(*info, column, cell, cellRect, true);
  }
  if (!handled) {
    info->HintStr.clear();
    return;
  }
  // Every handled hint uses the tool-tips window with the shared tooltip font as its data.
  info->HintWindowClass = &MakeToolTipsWindow;
  info->HintData = GetToolTipsFont();
}

// Events may set the pause; otherwise any title, data or footer cell with tool tips gets a pause
// of 0, so its hint appears at once.
void TCustomVAZideRu::CMHintsShowPause(TCMHintShowPause& message) {
  TCustomGridEh::CMHintShowPause(message);
  auto* pause = reinterpret_cast<int*>(message.LParam);
  if (!pause) return;
  TPoint screenPos(0, 0);
  GetCursorPos(&screenPos);
  TPoint mouse = ScreenToClient(screenPos);
  TGridCoord cell = MouseCoord(mouse.X, mouse.Y);
  int dataCol = RawToDataColumn(cell.X);
  if (cell.X < FIndicatorOffset || cell.Y < 0 || dataCol < 0 || dataCol >= FColumns->GetCount()) return;
  TRect cellRect;
  TColumnEh* column = HintColumnAt(cell, mouse, cellRect);
  if (!column) return;
  TPoint inCell(mouse.X - cellRect.Left, mouse.Y - cellRect.Top);
  // The application's HintPause is the starting value when there is an application, else the value
  // passed in.
  int hintPause = Application ? Application->HintPause : *pause;
  bool processed = false;
  if (OnHintShowPause) OnHintShowPause(this, mouse, cell, inCell, column, hintPause, processed);
  if (!processed && column->OnHintShowPause)
    column->OnHintShowPause(this, mouse, cell, inCell, column, hintPause, processed);
  if (!processed) {
    bool footer = cell.Y >= GetRowCount() && FFooterRowCount > 0 && column->UsedFooter(cell.Y - GetRowCount()) &&
                  column->UsedFooter(cell.Y - GetRowCount())->GetToolTips();
    bool data = cell.Y >= GetTopDataOffset() && cell.Y < GetRowCount() && FDataLink->GetActive() &&
                column->GetToolTips();
    bool title = FOptions.Contains(dgTitles) && cell.Y == GetTitleRows() - 1 && column->GetTitle()->GetToolTips();
    if (footer || data || title) hintPause = 0;
  }
  *pause = hintPause;
}
