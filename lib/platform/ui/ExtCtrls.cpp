// Panels, bevels, shapes, paint boxes, images, radio groups and the timer component.
#include <QTimer>

#include "classes/Strings.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"

// ---- timer ----

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), timer_(std::make_unique<QTimer>()) {
  QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this]() { Timer(); });
  UpdateTimer();
}

TTimer::~TTimer() { timer_->stop(); }

bool TTimer::Active() const { return timer_->isActive(); }

void TTimer::UpdateTimer() {
  // The handler is looked up at each tick, so code may assign OnTimer at any time.
  if (enabled_ && interval_ > 0 && !InState(csLoading))
    timer_->start(interval_);
  else
    timer_->stop();
}

void TTimer::SetEnabled(bool v) {
  if (enabled_ == v) return;
  enabled_ = v;
  UpdateTimer();
}

void TTimer::SetInterval(int v) {
  if (interval_ == v) return;
  interval_ = v;
  UpdateTimer();
}

void TTimer::Loaded() {
  TComponent::Loaded();
  UpdateTimer();
}

void TTimer::Timer() {
  if (OnTimer && enabled_) OnTimer(this);
}

// ---- 3D frames ----

void Frame3D(TCanvas* Canvas, TRect& R, TColor TopColor, TColor BottomColor, int Width) {
  for (int i = 0; i < Width; ++i) {
    --R.Bottom;
    --R.Right;
    Canvas->FillRectColor(Rect(R.Left, R.Top, R.Right, R.Top + 1), TopColor);
    Canvas->FillRectColor(Rect(R.Left, R.Top, R.Left + 1, R.Bottom), TopColor);
    Canvas->FillRectColor(Rect(R.Left, R.Bottom, R.Right + 1, R.Bottom + 1), BottomColor);
    Canvas->FillRectColor(Rect(R.Right, R.Top, R.Right + 1, R.Bottom), BottomColor);
    ++R.Left;
    ++R.Top;
  }
}

// ---- panel ----

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  width_ = 185;
  height_ = 41;
  controlStyle_.Include(csAcceptsControls);
  controlStyle_.Include(csOpaque);
}

void TCustomPanel::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  if (borderStyle_ == bsSingle) {
    if (ctl3D_)
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      Params.Style |= WS_BORDER;
  }
}

int TCustomPanel::FrameWidth() const {
  int w = borderWidth_;
  if (bevelOuter_ != bvNone) w += bevelWidth_;
  if (bevelInner_ != bvNone) w += bevelWidth_;
  return w;
}

void TCustomPanel::AlignControls(TControl* AControl, TRect& R) {
  InflateRect(R, -FrameWidth(), -FrameWidth());
  TCustomControl::AlignControls(AControl, R);
}

void TCustomPanel::Paint() {
  TCanvas* c = Canvas();
  TRect r = GetClientRect();
  auto bevelColors = [](TBevelCut cut, TColor& top, TColor& bottom) {
    top = cut == bvLowered ? clBtnShadow : clBtnHighlight;
    bottom = cut == bvLowered ? clBtnHighlight : clBtnShadow;
  };
  TColor top, bottom;
  if (bevelOuter_ != bvNone) {
    bevelColors(bevelOuter_, top, bottom);
    Frame3D(c, r, top, bottom, bevelWidth_);
  }
  Frame3D(c, r, color_, color_, borderWidth_);
  if (bevelInner_ != bvNone) {
    bevelColors(bevelInner_, top, bottom);
    Frame3D(c, r, top, bottom, bevelWidth_);
  }
  c->GetBrush()->SetColor(color_);
  c->GetBrush()->SetStyle(bsSolid);
  c->FillRect(r);
  if (!text_.isEmpty()) {
    c->GetBrush()->SetStyle(bsClear);
    c->GetFont()->Assign(font_.get());
    UINT flags = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS;
    flags |= alignment_ == taCenter ? DT_CENTER : alignment_ == taRightJustify ? DT_RIGHT : DT_LEFT;
    c->DrawText(text_, r, flags);
  }
}

void TCustomPanel::SetAlignment(TAlignment v) {
  alignment_ = v;
  Invalidate();
}
void TCustomPanel::SetBevelInner(TBevelCut v) {
  bevelInner_ = v;
  Realign();
  Invalidate();
}
void TCustomPanel::SetBevelOuter(TBevelCut v) {
  bevelOuter_ = v;
  Realign();
  Invalidate();
}
void TCustomPanel::SetBevelWidth(int v) {
  bevelWidth_ = std::max(1, v);
  Realign();
  Invalidate();
}
void TCustomPanel::SetBorderWidth(int v) {
  borderWidth_ = std::max(0, v);
  Realign();
  Invalidate();
}
void TCustomPanel::SetBorderStyle(TBorderStyle v) {
  if (borderStyle_ == v) return;
  borderStyle_ = v;
  RecreateWnd();
}
void TCustomPanel::CMTextChanged(TMessage& m) {
  TCustomControl::CMTextChanged(m);
  Invalidate();
}

// ---- bevel ----

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
  width_ = 50;
  height_ = 50;
}

void TBevel::SetShape(TBevelShape v) {
  shape_ = v;
  Invalidate();
}
void TBevel::SetStyle(TBevelStyle v) {
  style_ = v;
  Invalidate();
}

void TBevel::Paint() {
  TCanvas* c = Canvas();
  TColor c1 = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
  TColor c2 = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
  const int w = width_, h = height_;
  switch (shape_) {
    case bsBox: {
      TRect r = GetClientRect();
      Frame3D(c, r, c1, c2, 1);
      break;
    }
    case bsFrame: {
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

TShape::TShape(TComponent* AOwner)
    : TGraphicControl(AOwner), brush_(std::make_unique<TBrush>()), pen_(std::make_unique<TPen>()) {
  width_ = 65;
  height_ = 65;
  brush_->OnChange = [this](TObject*) { Invalidate(); };
  pen_->OnChange = [this](TObject*) { Invalidate(); };
}
TShape::~TShape() {
  brush_->OnChange = nullptr;
  pen_->OnChange = nullptr;
}

void TShape::SetShape(TShapeType v) {
  shape_ = v;
  Invalidate();
}

void TShape::Paint() {
  TCanvas* c = Canvas();
  c->SetPen(pen_.get());
  c->SetBrush(brush_.get());
  int pw = pen_->GetWidth();
  int x = pw / 2, y = pw / 2;
  int w = width_ - pw + 1, h = height_ - pw + 1;
  if (pw == 0) {
    --w;
    --h;
  }
  if (w < h && (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle)) {
    y += (h - w) / 2;
    h = w;
  } else if (h < w && (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle)) {
    x += (w - h) / 2;
    w = h;
  }
  switch (shape_) {
    case stRectangle:
    case stSquare: c->Rectangle(x, y, x + w, y + h); break;
    case stRoundRect:
    case stRoundSquare: c->RoundRect(x, y, x + w, y + h, std::min(w, h) / 4, std::min(w, h) / 4); break;
    case stEllipse:
    case stCircle: c->Ellipse(x, y, x + w, y + h); break;
  }
}

// ---- paint box and image ----

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) {
  width_ = 105;
  height_ = 105;
}

void TPaintBox::Paint() {
  Canvas()->GetFont()->Assign(font_.get());
  Canvas()->GetBrush()->SetColor(color_);
  if (OnPaint) OnPaint(this);
}

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), picture_(std::make_unique<TBitmap>()) {
  width_ = 105;
  height_ = 105;
  picture_->OnChange = [this](TObject*) { Invalidate(); };
}
TImage::~TImage() { picture_->OnChange = nullptr; }

void TImage::Paint() {
  if (picture_->GetEmpty()) return;
  picture_->SetTransparent(transparent_);
  TRect r = Rect(0, 0, picture_->GetWidth(), picture_->GetHeight());
  if (stretch_)
    r = GetClientRect();
  else if (center_)
    OffsetRect(r, (width_ - r.Right) / 2, (height_ - r.Bottom) / 2);
  Canvas()->StretchDraw(r, picture_.get());
}

// ---- radio group ----

TCustomRadioGroup::TCustomRadioGroup(TComponent* AOwner)
    : TCustomGroupBox(AOwner), items_(std::make_unique<TStringList>()) {
  items_->OnChange = [this](TObject*) {
    if (!InState(csLoading)) UpdateButtons();
  };
}

TCustomRadioGroup::~TCustomRadioGroup() {
  items_->OnChange = nullptr;
  for (TRadioButton* b : buttons_) b->OnClick = nullptr;
}

TStrings* TCustomRadioGroup::GetItems() const { return items_.get(); }
void TCustomRadioGroup::SetItems(TStrings* v) { items_->Assign(v); }

TRadioButton* TCustomRadioGroup::GetButton(int Index) const { return buttons_.at(Index); }

void TCustomRadioGroup::GetChildren(const TGetChildProc&, TComponent*) {}

void TCustomRadioGroup::UpdateButtons() {
  updating_ = true;
  while (int(buttons_.size()) > items_->GetCount()) {
    delete buttons_.back();
    buttons_.pop_back();
  }
  while (int(buttons_.size()) < items_->GetCount()) {
    auto* b = new TRadioButton(nullptr);
    b->SetParentFont(true);
    b->SetParent(this);
    const int index = int(buttons_.size());
    b->OnClick = [this, index](TObject*) { ButtonClicked(index); };
    buttons_.push_back(b);
  }
  for (int i = 0; i < int(buttons_.size()); ++i) {
    buttons_[i]->SetCaption(items_->Get(i));
    buttons_[i]->SetEnabled(enabled_);
    buttons_[i]->SetChecked(i == itemIndex_);
  }
  if (itemIndex_ >= int(buttons_.size())) itemIndex_ = -1;
  updating_ = false;
  ArrangeButtons();
}

void TCustomRadioGroup::ArrangeButtons() {
  if (buttons_.empty()) return;
  TCanvas c;
  c.GetFont()->Assign(font_.get());
  const int textH = c.TextHeight("0");
  const int cols = std::max(1, columns_);
  const int rows = (int(buttons_.size()) + cols - 1) / cols;
  const int colW = (width_ - 10) / cols;
  const int top = textH + 2;
  const int rowH = std::max(1, (height_ - top - 5) / std::max(1, rows));
  for (int i = 0; i < int(buttons_.size()); ++i) {
    int col = i / rows, row = i % rows;
    int x = UseRightToLeftAlignment() ? width_ - 8 - (col + 1) * colW : 8 + col * colW;
    buttons_[i]->SetBounds(x, top + row * rowH + (rowH - textH - 4) / 2, colW, textH + 4);
    buttons_[i]->SetVisible(true);
  }
}

void TCustomRadioGroup::SetItemIndex(int v) {
  if (InState(csLoading)) {
    itemIndex_ = v;
    return;
  }
  if (v < -1 || v >= items_->GetCount()) v = -1;
  if (itemIndex_ == v) return;
  itemIndex_ = v;
  updating_ = true;
  for (int i = 0; i < int(buttons_.size()); ++i) buttons_[i]->SetChecked(i == v);
  updating_ = false;
}

void TCustomRadioGroup::SetColumns(int v) {
  columns_ = std::clamp(v, 1, 16);
  ArrangeButtons();
}

void TCustomRadioGroup::ButtonClicked(int Index) {
  if (updating_) return;
  if (Index == itemIndex_) return;
  if (!CanModify()) {
    updating_ = true;
    for (int i = 0; i < int(buttons_.size()); ++i) buttons_[i]->SetChecked(i == itemIndex_);
    updating_ = false;
    return;
  }
  itemIndex_ = Index;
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
  for (TRadioButton* b : buttons_) b->SetEnabled(enabled_);
}

void TCustomRadioGroup::CMFontChanged(TMessage& m) {
  TCustomGroupBox::CMFontChanged(m);
  ArrangeButtons();
}
