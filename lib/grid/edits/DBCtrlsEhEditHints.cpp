// TCustomDBEditEh: tool tips that show the whole text when it does not fit, the control's own
// ShowHint beside them, the word-wrapped mode that both the window and the tips follow, and the
// height the control takes for its font, image and border.
#include "grid/edits/DBCtrlsEh.h"

#include "ui/Forms.h"
#include "ui/ImgList.h"
#include "ui/WinApi.h"

#include <algorithm>

namespace {

/// The hint window of the edit's tool tips: it measures and shows the text in the edit's font.
class TToolTipsWindow : public THintWindow {
public:
  explicit TToolTipsWindow(TComponent* aOwner) : THintWindow(aOwner) {}
  TRect CalcHintRectData(int maxWidth, const String& aHint, void* data) override {
    if (auto* font = static_cast<TFont*>(data)) GetFont()->Assign(font);
    return CalcHintRect(maxWidth, aHint);
  }
  void ActivateHintData(const TRect& rect, const String& aHint, void* data) override {
    if (auto* font = static_cast<TFont*>(data)) GetFont()->Assign(font);
    ActivateHint(rect, aHint);
  }
};

THintWindow* MakeToolTipsWindow(TComponent* owner) { return new TToolTipsWindow(owner); }

}  // namespace

void TCustomDBEditEh::SetTooltips(bool value) {
  FTooltips = value;
  UpdateHintProcessing();
}

// Hints are processed while the tips or the own ShowHint want them; this is no choice of the
// user's, so ParentShowHint stays as it is.
void TCustomDBEditEh::UpdateHintProcessing() {
  const bool processing = FTooltips || FShowHintEh;
  if (FShowHint == processing) return;
  FShowHint = processing;
  Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TCustomDBEditEh::SetShowHintEh(bool value) {
  FShowHintEh = value;
  SetShowHint(FTooltips || FShowHintEh);
}

// The own ShowHint follows the parent's while ParentShowHint holds.
void TCustomDBEditEh::CMParentShowHintChanged(TMessage& message) {
  if (!GetParentShowHint() || GetParent() == nullptr) {
    TCustomMaskEdit::CMParentShowHintChanged(message);
    return;
  }
  FShowHintEh = GetParent()->GetShowHint();
  UpdateHintProcessing();
}

void TCustomDBEditEh::SetWordWrap(bool value) {
  if (FWordWrap == value) return;
  FWordWrap = value;
  SetMultiLine(value);
  UpdateTextFace();
  if (HandleAllocated()) {
    ApplyEditRect();
    Invalidate();
  }
}

String TCustomDBEditEh::ToolTipText(bool& allowHint) {
  allowHint = FShowHintEh;
  if (!FTooltips) return String();
  const TRect editRect = CalcEditRect();
  const int width = std::max(1, editRect.Right - editRect.Left);
  TCanvas canvas;
  canvas.GetFont()->Assign(TCustomMaskEdit::GetFont());
  TRect r(0, 0, width, 0);
  UINT format = DT_CALCRECT | DT_NOPREFIX;
  format |= FWordWrap ? DT_WORDBREAK : DT_SINGLELINE;
  canvas.DrawText(GetText(), r, format);
  if (r.Right - r.Left <= width - 2 && r.Bottom - r.Top <= editRect.Bottom - editRect.Top) return String();
  allowHint = true;
  return GetText();
}

void TCustomDBEditEh::CMHintShow(TCMHintShow& message) {
  auto* info = reinterpret_cast<THintInfo*>(message.LParam);
  bool allow = false;
  const String tip = ToolTipText(allow);
  if (!tip.isEmpty() && info) {
    info->HintStr = tip;
    info->HintPos = ClientToScreen(Point(0, GetHeight()));
    info->HintWindowClass = &MakeToolTipsWindow;
    info->HintData = TCustomMaskEdit::GetFont();
    message.Result = 0;
    return;
  }
  if (!allow) {
    message.Result = 1;
    return;
  }
  TCustomMaskEdit::CMHintShow(message);
}

void TCustomDBEditEh::UpdateHeight() {
  if (GetAutoSize() && GetBorderStyle() == bsSingle) {
    FControlStyle.Include(csFixedHeight);
    AdjustHeight();
  } else {
    FControlStyle.Exclude(csFixedHeight);
  }
}

void TCustomDBEditEh::SetAutoSize(bool value) {
  TCustomMaskEdit::SetAutoSize(value);
  UpdateHeight();
}

void TCustomDBEditEh::AdjustHeight() {
  if (!GetAutoSize() || GetBorderStyle() != bsSingle || InState(csLoading)) return;
  TCanvas canvas;
  canvas.GetFont()->Assign(TCustomMaskEdit::GetFont());
  int contentHeight = canvas.GetTextMetrics().tmHeight;
  TCustomImageList* images = FEditImage ? FEditImage->GetImages() : nullptr;
  if (images && FEditImage->GetUseImageHeight() && images->GetHeight() > contentHeight)
    contentHeight = images->GetHeight();
  // Border lines: a 3-D frame takes four a side, a flat 3-D frame or a plain one three, a flat
  // plain one two.
  int borderLines = 6;
  if (GetCtl3D()) borderLines = FFlat ? 6 : 8;
  else if (FFlat) borderLines = 4;
  const int height = GetSystemMetrics(SM_CYBORDER) * borderLines + contentHeight;
  if (height != GetHeight()) SetHeight(height);
}
