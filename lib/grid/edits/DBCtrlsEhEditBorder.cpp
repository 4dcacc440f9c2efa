// TCustomDBEditEh: the old flat border, painted by the control instead of the window's frame,
// sunken while the control is active (designing, focused, under the mouse or AlwaysShowBorder).
// Its four sides are windowless children along the edges, so that the text area beside them
// keeps the mouse.
#include "grid/edits/DBCtrlsEh.h"

bool OldStyleFlatBorder = false;

namespace {

constexpr int kBorderWidth = 2;

/// One side of the flat border: it paints the whole border shifted to its place, and its own
/// strip of it shows.
class TFlatBorderSideEh : public TGraphicControl {
public:
  explicit TFlatBorderSideEh(TCustomDBEditEh* edit) : TGraphicControl(edit), FEdit(edit) {}

protected:
  void Paint() override {
    const TRect whole = Rect(-GetLeft(), -GetTop(), FEdit->GetWidth() - GetLeft(), FEdit->GetHeight() - GetTop());
    PaintFlatBorderEh(GetCanvas(), whole, FEdit->GetBorderActive());
  }

private:
  TCustomDBEditEh* FEdit;
};

}  // namespace

void PaintFlatBorderEh(TCanvas* canvas, TRect r, bool active) {
  canvas->GetBrush()->SetColor(clBtnFace);
  if (active) canvas->DrawEdge(r, BDR_SUNKENOUTER, BF_RECT);
  else canvas->FrameRect(r);
  InflateRect(r, -1, -1);
  canvas->GetBrush()->SetColor(clBtnFace);
  canvas->FrameRect(r);
}

bool TCustomDBEditEh::GetOwnFlatBorder() const {
  return OldStyleFlatBorder && FFlat && GetCtl3D() && GetBorderStyle() == bsSingle;
}

int TCustomDBEditEh::FrameInset() const {
  if (GetOwnFlatBorder()) return kBorderWidth;
  return GetBorderStyle() == bsSingle ? 1 : 0;
}

void TCustomDBEditEh::SetAlwaysShowBorder(bool value) {
  FAlwaysShowBorder = value;
  UpdateBorder();
  Invalidate();
}

void TCustomDBEditEh::CMMouseEnter(TMessage& message) {
  TCustomMaskEdit::CMMouseEnter(message);
  FMouseAbove = true;
  UpdateBorder();
}

void TCustomDBEditEh::CMMouseLeave(TMessage& message) {
  TCustomMaskEdit::CMMouseLeave(message);
  FMouseAbove = false;
  UpdateBorder();
}

void TCustomDBEditEh::UpdateBorder() {
  const bool own = GetOwnFlatBorder();
  const bool wasOwn = GetOwnerDrawnFrame();
  SetOwnerDrawnFrame(own);
  FBorderActive = InState(csDesigning) || FFocused || FMouseAbove || FAlwaysShowBorder;
  if (own && FBorderSides[0] == nullptr) {
    for (TGraphicControl*& side : FBorderSides) {
      side = new TFlatBorderSideEh(this);
      side->SetParent(this);
    }
  }
  if (FBorderSides[0] != nullptr) {
    const int w = GetWidth(), h = GetHeight(), b = kBorderWidth;
    const TRect places[4] = {Rect(0, 0, w, b), Rect(0, h - b, w, h), Rect(0, b, b, h - b), Rect(w - b, b, w, h - b)};
    for (int i = 0; i < 4; ++i) {
      FBorderSides[i]->SetBoundsRect(places[i]);
      FBorderSides[i]->SetVisible(own);
      FBorderSides[i]->Invalidate();
    }
  }
  if (own != wasOwn && HandleAllocated()) {
    UpdateEditButtonControlList();
    ApplyEditRect();
    UpdateDecorations();
  }
}
