// Labels, group boxes and static texts.
#include <QLabel>

#include "ui/Forms.h"
#include "ui/StdCtrls.h"
#include "ui/WidgetHost.h"

// ---- label ----

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  width_ = 65;
  height_ = 17;
  controlStyle_.Include(csOpaque);
}

void TCustomLabel::SetAlignment(TAlignment v) {
  if (alignment_ == v) return;
  alignment_ = v;
  Invalidate();
}
void TCustomLabel::SetAutoSize(bool v) {
  if (autoSize_ == v) return;
  autoSize_ = v;
  AdjustBounds();
}
void TCustomLabel::SetLayout(TTextLayout v) {
  if (layout_ == v) return;
  layout_ = v;
  Invalidate();
}
void TCustomLabel::SetWordWrap(bool v) {
  if (wordWrap_ == v) return;
  wordWrap_ = v;
  AdjustBounds();
  Invalidate();
}
void TCustomLabel::SetTransparent(bool v) {
  if (transparent_ == v) return;
  transparent_ = v;
  Invalidate();
}
void TCustomLabel::SetShowAccelChar(bool v) {
  if (showAccelChar_ == v) return;
  showAccelChar_ = v;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == focusControl_) focusControl_ = nullptr;
}

void TCustomLabel::DoDrawText(TRect& R, UINT Flags) {
  String text = text_;
  if ((Flags & DT_CALCRECT) && (text.isEmpty() || (showAccelChar_ && text.size() > 1 && text[0] == '&' && text[1] == 0)))
    text += ' ';
  if (!showAccelChar_) Flags |= DT_NOPREFIX;
  TCanvas* c = Canvas();
  c->GetFont()->Assign(font_.get());
  if (!enabled_) {
    OffsetRect(R, 1, 1);
    c->GetFont()->SetColor(clBtnHighlight);
    c->DrawText(text, R, Flags);
    OffsetRect(R, -1, -1);
    c->GetFont()->SetColor(clBtnShadow);
    c->DrawText(text, R, Flags);
  } else {
    c->DrawText(text, R, Flags);
  }
}

void TCustomLabel::Paint() {
  TCanvas* c = Canvas();
  TRect r = GetClientRect();
  if (!transparent_) {
    c->GetBrush()->SetColor(color_);
    c->GetBrush()->SetStyle(bsSolid);
    c->FillRect(r);
  }
  c->GetBrush()->SetStyle(bsClear);
  UINT flags = DT_EXPANDTABS | (wordWrap_ ? DT_WORDBREAK : 0);
  if (alignment_ == taCenter) flags |= DT_CENTER;
  if (alignment_ == taRightJustify) flags |= DT_RIGHT;
  if (layout_ != tlTop) {
    TRect calc = r;
    DoDrawText(calc, flags | DT_CALCRECT);
    int h = calc.Bottom - calc.Top;
    if (layout_ == tlBottom)
      OffsetRect(r, 0, r.Bottom - r.Top - h);
    else
      OffsetRect(r, 0, (r.Bottom - r.Top - h) / 2);
  }
  DoDrawText(r, flags);
}

void TCustomLabel::AdjustBounds() {
  if (InState(csLoading) || !autoSize_) return;
  TRect r = GetClientRect();
  UINT flags = DT_EXPANDTABS | DT_CALCRECT | (wordWrap_ ? DT_WORDBREAK : 0);
  DoDrawText(r, flags);
  int x = left_;
  int w = r.Right;
  if (alignment_ == taRightJustify) x = left_ + width_ - w;
  if (alignment_ == taCenter) x = left_ + (width_ - w) / 2;
  SetBounds(x, top_, w, r.Bottom);
}

void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}
void TCustomLabel::CMTextChanged(TMessage& m) {
  TGraphicControl::CMTextChanged(m);
  AdjustBounds();
}
void TCustomLabel::CMFontChanged(TMessage& m) {
  TGraphicControl::CMFontChanged(m);
  AdjustBounds();
}

// ---- group box ----

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
  width_ = 185;
  height_ = 105;
  controlStyle_.Include(csAcceptsControls);
}

TRect TCustomGroupBox::GetClientRect() const { return TCustomControl::GetClientRect(); }

void TCustomGroupBox::AlignControls(TControl* AControl, TRect& R) {
  Canvas()->GetFont()->Assign(font_.get());
  R.Top += Canvas()->TextHeight("0");
  InflateRect(R, -1, -1);
  TCustomControl::AlignControls(AControl, R);
}

void TCustomGroupBox::Paint() {
  TCanvas* c = Canvas();
  c->GetFont()->Assign(font_.get());
  const int h = c->TextHeight("0");
  TRect r = Rect(0, h / 2 - 1, width_, height_);
  // Etched frame as the original draws it.
  TRect e = r;
  c->DrawEdge(e, EDGE_ETCHED, BF_RECT);
  if (!text_.isEmpty()) {
    TRect t = Rect(8, 0, 0, h);
    c->DrawText(text_, t, DT_CALCRECT | DT_SINGLELINE);
    t.Right += 2;
    t.Left -= 1;
    c->GetBrush()->SetColor(color_);
    c->GetBrush()->SetStyle(bsSolid);
    c->FillRect(t);
    c->GetBrush()->SetStyle(bsClear);
    t.Left += 1;
    if (!enabled_) c->GetFont()->SetColor(clGrayText);
    c->DrawText(text_, t, DT_SINGLELINE | DT_LEFT);
  }
}

void TCustomGroupBox::CMTextChanged(TMessage& m) {
  Invalidate();
  Realign();
  TCustomControl::CMTextChanged(m);
}

// ---- static text ----

TStaticText::TStaticText(TComponent* AOwner) : TWinControl(AOwner) {
  width_ = 65;
  height_ = 17;
}

QWidget* TStaticText::CreateWidget(QWidget* parent) {
  auto* w = new THost<QLabel>(this, parent);
  w->setFocusPolicy(Qt::NoFocus);
  return w;
}

void TStaticText::WidgetCreated() { UpdateLook(); }

void TStaticText::UpdateLook() {
  auto* l = dynamic_cast<QLabel*>(widget_);
  if (!l) return;
  String t = text_;
  t.replace("&&", QString(QChar(1)));
  t.remove('&');
  t.replace(QChar(1), '&');
  l->setText(t);
  Qt::Alignment a = Qt::AlignTop;
  a |= alignment_ == taCenter ? Qt::AlignHCenter : alignment_ == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
  l->setAlignment(a);
  l->setFrameStyle(borderStyle_ == sbsNone ? QFrame::NoFrame
                                           : (borderStyle_ == sbsSunken ? QFrame::Panel | QFrame::Sunken : QFrame::Box));
  l->setAutoFillBackground(true);
  QPalette pal = l->palette();
  pal.setColor(QPalette::Window, ColorToQColor(color_));
  pal.setColor(QPalette::WindowText, ColorToQColor(font_->GetColor()));
  l->setPalette(pal);
}

void TStaticText::SetAlignment(TAlignment v) {
  alignment_ = v;
  UpdateLook();
}
void TStaticText::SetAutoSize(bool v) {
  autoSize_ = v;
  AdjustBounds();
}
void TStaticText::SetBorderStyle(TStaticBorderStyle v) {
  borderStyle_ = v;
  UpdateLook();
  AdjustBounds();
}
void TStaticText::AdjustBounds() {
  if (!autoSize_ || InState(csLoading)) return;
  TCanvas c;
  c.GetFont()->Assign(font_.get());
  TRect r = Rect(0, 0, 0, 0);
  c.DrawText(text_.isEmpty() ? String(" ") : text_, r, DT_CALCRECT | DT_SINGLELINE);
  int extra = borderStyle_ == sbsNone ? 0 : 4;
  SetBounds(left_, top_, r.Right + extra, r.Bottom + extra);
}
void TStaticText::Loaded() {
  TWinControl::Loaded();
  AdjustBounds();
}
void TStaticText::CMTextChanged(TMessage& m) {
  TWinControl::CMTextChanged(m);
  UpdateLook();
  AdjustBounds();
}
void TStaticText::CMFontChanged(TMessage& m) {
  TWinControl::CMFontChanged(m);
  UpdateLook();
  AdjustBounds();
}
