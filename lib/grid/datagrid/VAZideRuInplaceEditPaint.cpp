// What the in-cell editor draws beside its text: the column's image at the text's left (with an
// image list shown together with the text) and the red dotted line under the text while a
// required field of the record being edited is still empty. The editor window paints only its
// text, so both are small windowless children drawn over it.
#include "grid/datagrid/VAZideRu.h"

#include "system/Format.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

/// A windowless strip over the editor painted by its owner's routine.
class TInplaceEditDecorEh : public TGraphicControl {
public:
  // Making the editor the parent as well as the owner places the strip inside the editor's client
  // area, so its bounds are in editor coordinates.
  TInplaceEditDecorEh(TWinControl* owner, std::function<void(TCanvas*, const TRect&)> painter)
      : TGraphicControl(owner), FPainter(std::move(painter)) {
    SetParent(owner);
  }

protected:
  // The routine given at construction does all the drawing and receives the strip's whole client
  // rectangle.
  void Paint() override { FPainter(GetCanvas(), GetClientRect()); }

private:
  std::function<void(TCanvas*, const TRect&)> FPainter;
};

}  // namespace

// This is zero unless the current column has an image list shown together with text; otherwise it
// is the list's image width plus 5, so a 16-pixel list takes 21 pixels.
int TDBGridInplaceEdit::ImageAreaWidth() const {
  TCustomVAZideRu* grid = GetDataGrid();
  TColumnEh* column = grid ? grid->GetCurrentColumn() : nullptr;
  if (!column || !column->GetImageList() || !column->GetShowImageAndText()) return 0;
  return column->GetImageList()->GetWidth() + 5;
}

// The text area is inset 2 pixels at each side, with a smaller vertical inset when the grid is
// flat. Buttons then take the trailing side and the image area the leading side, and right-to-left
// swaps them. For example, a 100-pixel editor with 17 pixels of buttons and a 21-pixel image area
// gives Left 23 and Right 81.
TRect TDBGridInplaceEdit::CalcEditRect() {
  TCustomVAZideRu* grid = GetDataGrid();
  const bool flat = grid && grid->GetFlat();
  TRect r = flat ? TRect(2, 1, GetWidth() - 2, GetHeight() - 1) : TRect(2, 2, GetWidth() - 2, GetHeight());
  TCanvas canvas;
  canvas.GetFont()->Assign(GetFont());
  // A rectangle lower than the font's line height gains one pixel, but only while its bottom is
  // still inside the editor. Only the flat layout has that pixel to spare.
  if (r.Bottom - r.Top < canvas.GetTextMetrics().tmHeight && r.Bottom < GetHeight()) ++r.Bottom;
  const int image = ImageAreaWidth();
  if (UseRightToLeftAlignment()) {
    r.Left += FButtonsWidth;
    r.Right -= image;
  } else {
    r.Right -= FButtonsWidth;
    r.Left += image;
  }
  return r;
}

// A handler may overturn this by reference and sees the editor's current text, not the field's
// value.
bool TDBGridInplaceEdit::NeedsRequiredMark() {
  TCustomVAZideRu* grid = GetDataGrid();
  TColumnEh* column = grid ? grid->GetCurrentColumn() : nullptr;
  if (!column) return false;
  TField* field = column->GetField();
  TDataSet* dataSet = field ? field->GetDataSet() : nullptr;
  bool draw = column->GetHighlightRequired() && grid->GetDataLink()->GetActive() && dataSet &&
              (dataSet->GetState() == dsEdit || dataSet->GetState() == dsInsert) && field->GetRequired() &&
              field->IsNull();
  if (column->OnCheckDrawRequiredState) column->OnCheckDrawRequiredState(this, GetText(), draw);
  return draw;
}

// This is false until the mark has been created once.
bool TDBGridInplaceEdit::GetRequiredMarkShown() const { return FRequiredMark && FRequiredMark->GetVisible(); }

// A non-empty pick list maps the text to its position in the list. A numeric field uses the number
// truncated, so "3.7" gives 3. Anything unmatched falls back to the column's not-in-list index.
void TDBGridInplaceEdit::UpdateImageIndex() {
  TCustomVAZideRu* grid = GetDataGrid();
  TColumnEh* column = grid ? grid->GetCurrentColumn() : nullptr;
  if (!column || !column->GetImageList()) return;
  int index = -1;
  TField* field = column->GetField();
  if (column->GetPickList()->GetCount() > 0) {
    index = column->GetPickList()->IndexOf(GetText());
  } else if (dynamic_cast<TNumericField*>(field)) {
    double value = 0;
    // The bound keeps the conversion to int in range.
    if (TryStrToFloat(GetText().trimmed(), value) && std::fabs(value) < 2147483648.0) index = int(value);
  }
  if (index == -1) index = column->GetNotInKeyListIndex();
  // An unchanged index costs no repaint.
  if (index == FImageIndex) return;
  FImageIndex = index;
  Invalidate();
}

// Every repaint of the editor also re-places and repaints both decorations.
void TDBGridInplaceEdit::Invalidate() {
  TInplaceEdit::Invalidate();
  UpdateDecorations();
}

void TDBGridInplaceEdit::UpdateDecorations() {
  // The children are not touched while the editor is being destroyed.
  if (InState(csDestroying)) return;
  TCustomVAZideRu* grid = GetDataGrid();
  TColumnEh* column = grid ? grid->GetCurrentColumn() : nullptr;
  const TRect client = GetClientRect();
  const TRect edit = CalcEditRect();

  const int image = ImageAreaWidth();
  if (image > 0 && !FImageControl) {
    // The index is read at paint time, so changing FImageIndex and repainting is enough.
    FImageControl = new TInplaceEditDecorEh(this, [this](TCanvas* canvas, const TRect& r) {
      TCustomVAZideRu* g = GetDataGrid();
      TColumnEh* c = g ? g->GetCurrentColumn() : nullptr;
      canvas->GetBrush()->SetColor(GetColor());
      canvas->FillRect(r);
      if (!c || !c->GetImageList() || FImageIndex < 0) return;
      DrawImage(canvas, TRect(r.Left + 2, r.Top + 1, r.Right - 2, r.Bottom - 1), c->GetImageList(), FImageIndex, false);
    });
  }
  // After the first need, the control is only hidden, never freed, when the column has no image.
  if (FImageControl) {
    FImageControl->SetVisible(image > 0 && column);
    // In left-to-right layout the image sits just before the text: edit.Left 23 minus 21 puts it
    // at 2.
    const int left = UseRightToLeftAlignment() ? edit.Right : edit.Left - image;
    FImageControl->SetBounds(left, client.Top, image, client.Bottom - client.Top);
    FImageControl->Invalidate();
  }

  const bool mark = column && NeedsRequiredMark();
  if (mark && !FRequiredMark) {
    FRequiredMark = new TInplaceEditDecorEh(this, [](TCanvas* canvas, const TRect& r) {
      canvas->GetPen()->SetColor(clRed);
      canvas->GetPen()->SetStyle(psDot);
      canvas->MoveTo(r.Left, r.Top);
      canvas->LineTo(r.Right, r.Top);
    });
  }
  if (FRequiredMark) {
    // The mark is a 1-pixel strip on the client's bottom row, inset 2 pixels at the left and 3 at
    // the right. With edit 23..81 it starts at 25 and is 53 pixels wide, and the width is clamped
    // at 0.
    FRequiredMark->SetBounds(edit.Left + 2, client.Bottom - 1, std::max(0, edit.Right - 3 - (edit.Left + 2)), 1);
    FRequiredMark->SetVisible(mark);
  }
}
