// The standard look of a data cell for a program's own drawing events: its handler paints what
// it wants and calls these for the rest.
#include "grid/datagrid/VAZideRu.h"

#include "ui/WinApi.h"

#include <algorithm>

// Applies the column's font to the grid canvas only long enough to read its text metrics. It
// returns true when the margin (2 when flat, 4 otherwise) plus one line's height and leadings is
// strictly less than height. Example: flat, tmHeight 13, internal 3, external 0 gives 18 < 20, so
// true. A column with no grid gives false.
bool TColumnEh::CurLineWordWrap(int height) const {
  TCustomVAZideRu* grid = GetGrid();
  if (!grid) return false;
  TCanvas* canvas = grid->GetCanvas();
  TFont saved;
  saved.Assign(canvas->GetFont());
  canvas->GetFont()->Assign(GetFont());
  const TTextMetric tm = canvas->GetTextMetrics();
  // The canvas font goes back to what it was, so the caller's later drawing keeps its own font.
  canvas->GetFont()->Assign(&saved);
  const int margin = grid->GetFlat() ? 2 : 4;
  return margin + tm.tmExternalLeading + tm.tmHeight + tm.tmInternalLeading < height;
}

void TCustomVAZideRu::DefaultDrawDataCell(const TRect& rect, TField* field, TGridDrawState) {
  const TAlignment alignment = field ? field->GetAlignment() : taLeftJustify;
  // A null field draws empty, left-justified text.
  WriteTextOpaque(CellCanvas(), rect, 2, 2, alignment, field ? field->GetDisplayText() : String());
}

void TCustomVAZideRu::DefaultDrawColumnCell(const TRect& rect, int, TColumnEh* column, TGridDrawState) {
  if (!column) return;
  TCanvas* canvas = CellCanvas();
  TRect r = rect;
  int margin = 2;
  // The 3D option shrinks the rect by one pixel per side and the margin to 1. Flat drawing then
  // lowers the vertical offset by one more.
  if (FOptionsEh.Contains(dghData3D)) {
    InflateRect(r, -1, -1);
    margin = 1;
  }
  const int dy = GetFlat() ? margin - 1 : margin;
  switch (column->GetColumnType()) {
    case ctKeyImageList: {
      canvas->FillRect(r);
      // A bound column supplies its own image index; an unbound one uses the cell parameters. With
      // no image list or a negative index, only the background is painted.
      const int index = column->GetField() ? column->GetImageIndex() : FColCellParams->ImageIndex;
      if (column->GetImageList() && index >= 0)
        DrawImageClipped(column->GetImageList(), nullptr, canvas, taCenter, 0, index, r);
      break;
    }
    case ctCheckboxes: {
      canvas->FillRect(r);
      const int w = std::min(DefaultCheckBoxWidth, r.Width());
      const int h = std::min(DefaultCheckBoxHeight, r.Height());
      // The box is clamped to the cell and centred. Example: width 13 in a 30-wide cell gives x =
      // Left + 8.
      const int x = r.Left + (r.Width() - w) / 2;
      const int y = r.Top + (r.Height() - h) / 2;
      PaintButtonControl(canvas, TRect(x, y, x + w, y + h), canvas->GetBrush()->GetColor(), bcsCheckboxEh, 0, GetFlat(),
                         false, true, column->GetCheckboxState());
      break;
    }
    case ctGraphicData: DrawGraphicCell(column, r, canvas->GetBrush()->GetColor()); break;
    default: {
      // A multi-line row of the view has its own height; other rows the grid's standard one.
      const int lineHeight = ViewScroll() ? GetRowHeights(GetRow()) : FStdDefaultRowHeight;
      const bool wrap = column->GetWordWrap() && column->CurLineWordWrap(lineHeight);
      WriteCellText(column, canvas, r, true, margin, dy, column->DisplayText(), column->GetAlignment(),
                    column->GetLayout(), wrap, column->GetEndEllipsis(), 0, 0);
      break;
    }
  }
}
