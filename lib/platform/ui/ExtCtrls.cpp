// Panels, bevels, shapes, paint boxes, images, radio groups and the timer component.
#include "ui/ExtCtrls.h"

#include "classes/Strings.h"
#include "system/ValueLimits.h"
#include "ui/BlockingWork.h"
#include "ui/Forms.h"

#include <QTimer>

// ---- timer ----

TTimer::TTimer(TComponent* aOwner) : TComponent(aOwner), FTimer(std::make_unique<QTimer>()) {
  // A tick never runs inside a handler that waits for the line: it is owed until the wait ends,
  // and comes after the clicks and keys that came meanwhile.
  HoldDuringBlockingWork(FTimer.get());
  // A handler's exception goes to the application's exception handling, as a timer message's
  // does; out of a Qt slot it would end the program.
  QObject::connect(FTimer.get(), &QTimer::timeout, FTimer.get(), [this]() {
    try {
      Timer();
    } catch (const std::exception& ex) {
      // Without an Application the exception is dropped. The QTimer is not single-shot, so ticks
      // go on.
      if (Application) Application->HandleException(this, ex);
    }
  });
  // While the component is loading the QTimer stays stopped. Loaded reapplies the streamed values.
  UpdateTimer();
}

TTimer::~TTimer() { FTimer->stop(); }

bool TTimer::Active() const { return FTimer->isActive(); }

// QTimer::start restarts the count, so changing Interval on a running timer begins a full new
// period. An Interval of zero or less stops it, just like Enabled false.
void TTimer::UpdateTimer() {
  // The handler is looked up at each tick, so code may assign OnTimer at any time.
  if (FEnabled && FInterval > 0 && !InState(csLoading))
    FTimer->start(FInterval);
  else
    FTimer->stop();
}

void TTimer::SetEnabled(bool v) {
  // Returning on an unchanged value keeps a redundant set from restarting a running timer's
  // period.
  if (FEnabled == v) return;
  FEnabled = v;
  UpdateTimer();
}

void TTimer::SetInterval(int v) {
  if (FInterval == v) return;
  FInterval = v;
  UpdateTimer();
}

// Runs after the streamed properties are assigned, so UpdateTimer sees their final Enabled and
// Interval.
void TTimer::Loaded() {
  TComponent::Loaded();
  UpdateTimer();
}

void TTimer::Timer() {
  // FEnabled is checked again so that a tick already due when Enabled turned false calls no
  // handler.
  if (OnTimer && FEnabled) OnTimer(this);
}

// ---- 3D frames ----

void Frame3D(TCanvas* canvas, TRect& r, TColor topColor, TColor bottomColor, int width) {
  // Each pass draws one ring just inside r and then shrinks r by one on every side. For
  // r=(0,0,10,10) and width 1: the top row covers 0..8 and the left column 0..8 in topColor, while
  // the bottom row 0..9 and the right column 0..8 use bottomColor. r ends as (1,1,9,9). A width of
  // 0 leaves r unchanged.
  for (int i = 0; i < width; ++i) {
    --r.Bottom;
    --r.Right;
    canvas->FillRectColor(Rect(r.Left, r.Top, r.Right, r.Top + 1), topColor);
    canvas->FillRectColor(Rect(r.Left, r.Top, r.Left + 1, r.Bottom), topColor);
    canvas->FillRectColor(Rect(r.Left, r.Bottom, r.Right + 1, r.Bottom + 1), bottomColor);
    canvas->FillRectColor(Rect(r.Right, r.Top, r.Right + 1, r.Bottom), bottomColor);
    ++r.Left;
    ++r.Top;
  }
}

// ---- panel ----

TCustomPanel::TCustomPanel(TComponent* aOwner) : TCustomControl(aOwner) {
  FWidth = 185;
  FHeight = 41;
  FControlStyle.Include(csAcceptsControls);
  FControlStyle.Include(csOpaque);
}

void TCustomPanel::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  // The border comes from window styles, so it only takes effect when the window is created. This
  // is why SetBorderStyle recreates the window.
  if (FBorderStyle == bsSingle) {
    if (FCtl3D)
      params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      params.Style |= WS_BORDER;
  }
}

// For example, BorderWidth 2 with both bevels of width 1 gives 4.
int TCustomPanel::FrameWidth() const {
  int w = FBorderWidth;
  if (FBevelOuter != bvNone) w += FBevelWidth;
  if (FBevelInner != bvNone) w += FBevelWidth;
  return w;
}

void TCustomPanel::AlignControls(TControl* aControl, TRect& r) {
  // Children are laid out inside the same frame that Paint draws, so they never cover the bevels.
  InflateRect(r, -FrameWidth(), -FrameWidth());
  TCustomControl::AlignControls(aControl, r);
}

void TCustomPanel::Paint() {
  TCanvas* c = GetCanvas();
  TRect r = GetClientRect();
  // A lowered cut puts the shadow colour on the top and left and the highlight on the bottom and
  // right; a raised cut is the reverse.
  auto bevelColors = [](TBevelCut cut, TColor& top, TColor& bottom) {
    top = cut == bvLowered ? clBtnShadow : clBtnHighlight;
    bottom = cut == bvLowered ? clBtnHighlight : clBtnShadow;
  };
  TColor top, bottom;
  if (FBevelOuter != bvNone) {
    bevelColors(FBevelOuter, top, bottom);
    Frame3D(c, r, top, bottom, FBevelWidth);
  }
  // The rings are drawn outer bevel first, then the border in the panel colour, then the inner
  // bevel. This matches the sum in FrameWidth.
  Frame3D(c, r, FColor, FColor, FBorderWidth);
  if (FBevelInner != bvNone) {
    bevelColors(FBevelInner, top, bottom);
    Frame3D(c, r, top, bottom, FBevelWidth);
  }
  c->GetBrush()->SetColor(FColor);
  c->GetBrush()->SetStyle(bsSolid);
  c->FillRect(r);
  if (!FText.isEmpty()) {
    c->GetBrush()->SetStyle(bsClear);
    c->GetFont()->Assign(FFont.get());
    // The caption is drawn on one line, centred vertically inside the frame, with horizontal
    // placement set by Alignment.
    UINT flags = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS;
    flags |= FAlignment == taCenter ? DT_CENTER : FAlignment == taRightJustify ? DT_RIGHT : DT_LEFT;
    c->DrawText(FText, r, flags);
  }
}

void TCustomPanel::SetAlignment(TAlignment v) {
  FAlignment = v;
  Invalidate();
}
void TCustomPanel::SetBevelInner(TBevelCut v) {
  FBevelInner = v;
  Realign();
  Invalidate();
}
void TCustomPanel::SetBevelOuter(TBevelCut v) {
  FBevelOuter = v;
  Realign();
  Invalidate();
}
void TCustomPanel::SetBevelWidth(int v) {
  // A frame line's width, as a grid's lines: no frame sum can overflow, nor its drawing run long.
  FBevelWidth = std::max(1, ClampCellExtent(v));
  Realign();
  Invalidate();
}
void TCustomPanel::SetBorderWidth(int v) {
  FBorderWidth = ClampCellExtent(v);
  Realign();
  Invalidate();
}
void TCustomPanel::SetBorderStyle(TBorderStyle v) {
  if (FBorderStyle == v) return;
  FBorderStyle = v;
  RecreateWnd();
}
void TCustomPanel::CMTextChanged(TMessage& m) {
  TCustomControl::CMTextChanged(m);
  Invalidate();
}

// ---- bevel ----

TBevel::TBevel(TComponent* aOwner) : TGraphicControl(aOwner) {
  FWidth = 50;
  FHeight = 50;
}

void TBevel::SetShape(TBevelShape v) {
  FShape = v;
  Invalidate();
}
void TBevel::SetStyle(TBevelStyle v) {
  FStyle = v;
  Invalidate();
}

void TBevel::Paint() {
  TCanvas* c = GetCanvas();
  // bsLowered swaps the two colours, so the shadow goes on the top and left.
  TColor c1 = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
  TColor c2 = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
  const int w = FWidth, h = FHeight;
  switch (FShape) {
    case bsBox: {
      TRect r = GetClientRect();
      Frame3D(c, r, c1, c2, 1);
      break;
    }
    case bsFrame: {
      // Two 1-pixel frames, each drawn in a single colour and offset by one pixel, give a double
      // line. A copy of the rect is passed because Frame3D shrinks the rect it is given.
      TRect r = Rect(0, 0, w - 1, h - 1);
      Frame3D(c, r, c1, c1, 1);
      r = Rect(1, 1, w, h);
      TRect r2 = r;
      Frame3D(c, r2, c2, c2, 1);
      break;
    }
    case bsTopLine:
      c->FillRectColor(Rect(0, 0, w, 1), c1);
      c->FillRectColor(Rect(0, 1, w, 2), c2);
      break;
    case bsBottomLine:
      c->FillRectColor(Rect(0, h - 2, w, h - 1), c1);
      c->FillRectColor(Rect(0, h - 1, w, h), c2);
      break;
    case bsLeftLine:
      c->FillRectColor(Rect(0, 0, 1, h), c1);
      c->FillRectColor(Rect(1, 0, 2, h), c2);
      break;
    case bsRightLine:
      c->FillRectColor(Rect(w - 2, 0, w - 1, h), c1);
      c->FillRectColor(Rect(w - 1, 0, w, h), c2);
      break;
    case bsSpacer: break;
  }
}

// ---- shape ----

TShape::TShape(TComponent* aOwner)
    : TGraphicControl(aOwner), FBrush(std::make_unique<TBrush>()), FPen(std::make_unique<TPen>()) {
  FWidth = 65;
  FHeight = 65;
  FBrush->OnChange = [this](TObject*) { Invalidate(); };
  FPen->OnChange = [this](TObject*) { Invalidate(); };
}
// Clears the handlers that capture this before the brush and pen members are destroyed.
TShape::~TShape() {
  FBrush->OnChange = nullptr;
  FPen->OnChange = nullptr;
}

void TShape::SetShape(TShapeType v) {
  FShape = v;
  Invalidate();
}

void TShape::Paint() {
  TCanvas* c = GetCanvas();
  c->SetPen(FPen.get());
  c->SetBrush(FBrush.get());
  int pw = FPen->GetWidth();
  // Insetting by half the pen width keeps the stroke inside the control. With width 65 and pen 3,
  // x=1 and w=63. A pen of 0 takes one more pixel off, so w=64.
  int x = pw / 2, y = pw / 2;
  int w = FWidth - pw + 1, h = FHeight - pw + 1;
  if (pw == 0) {
    --w;
    --h;
  }
  // Square kinds use the shorter side and are centred along the longer one. For w=65 and h=41, x
  // moves by 12 and w becomes 41.
  if (w < h && (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle)) {
    y += (h - w) / 2;
    h = w;
  } else if (h < w && (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle)) {
    x += (w - h) / 2;
    w = h;
  }
  switch (FShape) {
    case stRectangle:
    case stSquare: c->Rectangle(x, y, x + w, y + h); break;
    case stRoundRect:
    // The corner ellipse is a quarter of the shorter side.
    case stRoundSquare: c->RoundRect(x, y, x + w, y + h, std::min(w, h) / 4, std::min(w, h) / 4); break;
    case stEllipse:
    case stCircle: c->Ellipse(x, y, x + w, y + h); break;
  }
}

// ---- paint box and image ----

TPaintBox::TPaintBox(TComponent* aOwner) : TGraphicControl(aOwner) {
  FWidth = 105;
  FHeight = 105;
}

void TPaintBox::Paint() {
  GetCanvas()->GetFont()->Assign(FFont.get());
  GetCanvas()->GetBrush()->SetColor(FColor);
  // Only the font and brush colour are prepared; without OnPaint nothing is drawn.
  if (OnPaint) OnPaint(this);
}

TImage::TImage(TComponent* aOwner) : TGraphicControl(aOwner), FPicture(std::make_unique<TBitmap>()) {
  FWidth = 105;
  FHeight = 105;
  FPicture->OnChange = [this](TObject*) { Invalidate(); };
}
TImage::~TImage() { FPicture->OnChange = nullptr; }

void TImage::Paint() {
  if (FPicture->GetEmpty()) return;
  FPicture->SetTransparent(FTransparent);
  TRect r = Rect(0, 0, FPicture->GetWidth(), FPicture->GetHeight());
  // Stretch fills the client area. Center offsets the picture by half the spare room, so a
  // 45-pixel-wide picture in 105 pixels starts at 30. Otherwise the picture is drawn at its own
  // size at the origin.
  if (FStretch)
    r = GetClientRect();
  else if (FCenter)
    OffsetRect(r, (FWidth - r.Right) / 2, (FHeight - r.Bottom) / 2);
  GetCanvas()->StretchDraw(r, FPicture.get());
}

// ---- radio group ----

TCustomRadioGroup::TCustomRadioGroup(TComponent* aOwner)
    : TCustomGroupBox(aOwner), FItems(std::make_unique<TStringList>()) {
  // While loading, item changes build no buttons. Loaded builds them once from the streamed items.
  FItems->OnChange = [this](TObject*) {
    if (!InState(csLoading)) UpdateButtons();
  };
}

TCustomRadioGroup::~TCustomRadioGroup() {
  FItems->OnChange = nullptr;
  for (TRadioButton* b : FButtons) b->OnClick = nullptr;
}

TStrings* TCustomRadioGroup::GetItems() const { return FItems.get(); }
void TCustomRadioGroup::SetItems(TStrings* v) { FItems->Assign(v); }

TRadioButton* TCustomRadioGroup::GetButton(int index) const { return FButtons.at(index); }

// Reports no children, so the generated buttons are not passed to the caller's proc.
void TCustomRadioGroup::GetChildren(const TGetChildProc&, TComponent*) {}

void TCustomRadioGroup::UpdateButtons() {
  // FUpdating makes ButtonClicked ignore the clicks that SetChecked below may cause, so a rebuild
  // never acts as a user choice.
  FUpdating = true;
  while (int(FButtons.size()) > FItems->GetCount()) {
    delete FButtons.back();
    FButtons.pop_back();
  }
  while (int(FButtons.size()) < FItems->GetCount()) {
    auto* b = new TRadioButton(nullptr);
    b->SetParentFont(true);
    b->SetParent(this);
    const int index = int(FButtons.size());
    // Each button captures its own index, so it stays correct while FButtons only grows or shrinks
    // at the back.
    b->OnClick = [this, index](TObject*) { ButtonClicked(index); };
    FButtons.push_back(b);
  }
  for (int i = 0; i < int(FButtons.size()); ++i) {
    FButtons[i]->SetCaption(FItems->Get(i));
    FButtons[i]->SetEnabled(FEnabled);
    FButtons[i]->SetChecked(i == FItemIndex);
  }
  // An index beyond the new items becomes -1. No button was checked for it in the loop above.
  if (FItemIndex >= int(FButtons.size())) FItemIndex = -1;
  FUpdating = false;
  ArrangeButtons();
}

void TCustomRadioGroup::ArrangeButtons() {
  if (FButtons.empty()) return;
  TCanvas c;
  c.GetFont()->Assign(FFont.get());
  const int textH = c.TextHeight("0");
  const int cols = std::max(1, FColumns);
  // Buttons fill column by column. With 5 items and 2 columns there are 3 rows: items 0..2 go in
  // column 0 and items 3..4 in column 1.
  const int rows = (int(FButtons.size()) + cols - 1) / cols;
  const int colW = (FWidth - 10) / cols;
  const int top = textH + 2;
  const int rowH = std::max(1, (FHeight - top - 5) / std::max(1, rows));
  for (int i = 0; i < int(FButtons.size()); ++i) {
    int col = i / rows, row = i % rows;
    // In right-to-left layout, columns are mirrored from the right edge.
    int x = UseRightToLeftAlignment() ? FWidth - 8 - (col + 1) * colW : 8 + col * colW;
    FButtons[i]->SetBounds(x, top + row * rowH + (rowH - textH - 4) / 2, colW, textH + 4);
    FButtons[i]->SetVisible(true);
  }
}

void TCustomRadioGroup::SetItemIndex(int v) {
  // While loading, the raw value is kept unchecked because the items may not be loaded yet. Loaded
  // then checks the matching button.
  if (InState(csLoading)) {
    FItemIndex = v;
    return;
  }
  // Any index outside -1..count-1 becomes -1, which unchecks every button.
  if (v < -1 || v >= FItems->GetCount()) v = -1;
  if (FItemIndex == v) return;
  FItemIndex = v;
  FUpdating = true;
  for (int i = 0; i < int(FButtons.size()); ++i) FButtons[i]->SetChecked(i == v);
  FUpdating = false;
}

void TCustomRadioGroup::SetColumns(int v) {
  FColumns = std::clamp(v, 1, 16);
  ArrangeButtons();
}

void TCustomRadioGroup::ButtonClicked(int index) {
  if (FUpdating) return;
  if (index == FItemIndex) return;
  // When a change is refused, the checks go back to the current index so the clicked button does
  // not stay selected.
  if (!CanModify()) {
    FUpdating = true;
    for (int i = 0; i < int(FButtons.size()); ++i) FButtons[i]->SetChecked(i == FItemIndex);
    FUpdating = false;
    return;
  }
  // FItemIndex is set before Click, so the handler reads the new index.
  FItemIndex = index;
  Click();
}

void TCustomRadioGroup::Loaded() {
  TCustomGroupBox::Loaded();
  UpdateButtons();
}

void TCustomRadioGroup::WMSize(TWMSize& m) {
  TCustomGroupBox::WMSize(m);
  ArrangeButtons();
}

void TCustomRadioGroup::CMEnabledChanged(TMessage& m) {
  TCustomGroupBox::CMEnabledChanged(m);
  for (TRadioButton* b : FButtons) b->SetEnabled(FEnabled);
}

void TCustomRadioGroup::CMFontChanged(TMessage& m) {
  TCustomGroupBox::CMFontChanged(m);
  // Text height sets the row layout, so a new font needs the buttons rearranged.
  ArrangeButtons();
}
