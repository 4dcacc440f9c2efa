// Labels, group boxes and static texts.
#include "ui/StdCtrls.h"

#include "ui/Forms.h"
#include "ui/WidgetHost.h"

#include <QLabel>

// ---- label ----

TCustomLabel::TCustomLabel(TComponent* aOwner) : TGraphicControl(aOwner) {
  FWidth = 65;
  FHeight = 17;
  // csOpaque marks the control as painting its whole area.
  FControlStyle.Include(csOpaque);
}

void TCustomLabel::SetAlignment(TAlignment v) {
  // Each setter returns early on an unchanged value, so no needless repaint or resize happens.
  if (FAlignment == v) return;
  FAlignment = v;
  Invalidate();
}
// Setters that can change the text's size call AdjustBounds; the others only repaint.
void TCustomLabel::SetAutoSize(bool v) {
  if (FAutoSize == v) return;
  FAutoSize = v;
  AdjustBounds();
}
void TCustomLabel::SetLayout(TTextLayout v) {
  if (FLayout == v) return;
  FLayout = v;
  Invalidate();
}
void TCustomLabel::SetWordWrap(bool v) {
  if (FWordWrap == v) return;
  FWordWrap = v;
  AdjustBounds();
  Invalidate();
}
void TCustomLabel::SetTransparent(bool v) {
  if (FTransparent == v) return;
  FTransparent = v;
  Invalidate();
}
void TCustomLabel::SetShowAccelChar(bool v) {
  if (FShowAccelChar == v) return;
  FShowAccelChar = v;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::Notification(TComponent* aComponent, TOperation operation) {
  TGraphicControl::Notification(aComponent, operation);
  // Drops the focus control when that component is removed, so the label keeps no dangling
  // pointer.
  if (operation == opRemove && aComponent == FFocusControl) FFocusControl = nullptr;
}

void TCustomLabel::DoDrawText(TRect& r, UINT flags) {
  String text = FText;
  // Empty text is measured as a space, so DT_CALCRECT still yields one line's height.
  if ((flags & DT_CALCRECT) && (text.isEmpty() || (FShowAccelChar && text.size() > 1 && text[0] == '&' && text[1] == 0)))
    text += ' ';
  if (!FShowAccelChar) flags |= DT_NOPREFIX;
  TCanvas* c = GetCanvas();
  c->GetFont()->Assign(FFont.get());
  // Disabled text is drawn twice: in highlight colour offset by (1,1), then in shadow colour at
  // the true spot, giving an embossed look.
  if (!FEnabled) {
    OffsetRect(r, 1, 1);
    c->GetFont()->SetColor(clBtnHighlight);
    c->DrawText(text, r, flags);
    OffsetRect(r, -1, -1);
    c->GetFont()->SetColor(clBtnShadow);
    c->DrawText(text, r, flags);
  } else {
    c->DrawText(text, r, flags);
  }
}

void TCustomLabel::Paint() {
  TCanvas* c = GetCanvas();
  TRect r = GetClientRect();
  if (!FTransparent) {
    c->GetBrush()->SetColor(FColor);
    c->GetBrush()->SetStyle(bsSolid);
    c->FillRect(r);
  }
  c->GetBrush()->SetStyle(bsClear);
  UINT flags = DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : 0);
  if (FAlignment == taCenter) flags |= DT_CENTER;
  if (FAlignment == taRightJustify) flags |= DT_RIGHT;
  // For a centred or bottom layout the text height is measured first; with client height 17 and
  // text height 13, centring shifts down 2 and bottom shifts down 4.
  if (FLayout != tlTop) {
    TRect calc = r;
    DoDrawText(calc, flags | DT_CALCRECT);
    int h = calc.Bottom - calc.Top;
    if (FLayout == tlBottom)
      OffsetRect(r, 0, r.Bottom - r.Top - h);
    else
      OffsetRect(r, 0, (r.Bottom - r.Top - h) / 2);
  }
  DoDrawText(r, flags);
}

void TCustomLabel::AdjustBounds() {
  if (InState(csLoading) || !FAutoSize) return;
  TRect r = GetClientRect();
  UINT flags = DT_EXPANDTABS | DT_CALCRECT | (FWordWrap ? DT_WORDBREAK : 0);
  DoDrawText(r, flags);
  int x = FLeft;
  int w = r.Right;
  // Autosizing keeps the right edge of right-justified text and the centre of centred text; left
  // 10, width 65 and measured 40 give x 35 when right-justified.
  if (FAlignment == taRightJustify) x = FLeft + FWidth - w;
  if (FAlignment == taCenter) x = FLeft + (FWidth - w) / 2;
  // The measured right and bottom become the new width and height.
  SetBounds(x, FTop, w, r.Bottom);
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

TCustomGroupBox::TCustomGroupBox(TComponent* aOwner) : TCustomControl(aOwner) {
  FWidth = 185;
  FHeight = 105;
  FControlStyle.Include(csAcceptsControls);
}

TRect TCustomGroupBox::GetClientRect() const { return TCustomControl::GetClientRect(); }

// Child controls are laid out below the caption's text height and inset by 1 pixel on every side.
void TCustomGroupBox::AlignControls(TControl* aControl, TRect& r) {
  GetCanvas()->GetFont()->Assign(FFont.get());
  r.Top += GetCanvas()->TextHeight("0");
  InflateRect(r, -1, -1);
  TCustomControl::AlignControls(aControl, r);
}

void TCustomGroupBox::Paint() {
  TCanvas* c = GetCanvas();
  c->GetFont()->Assign(FFont.get());
  const int h = c->TextHeight("0");
  // The frame starts half a text height down, so its top line runs through the middle of the
  // caption.
  TRect r = Rect(0, h / 2 - 1, FWidth, FHeight);
  // Etched frame as the original draws it.
  TRect e = r;
  c->DrawEdge(e, EDGE_ETCHED, BF_RECT);
  if (!FText.isEmpty()) {
    // The caption is measured from x 8, widened 1 to the left and 2 to the right, and filled with
    // the background to cut the frame line before the text is drawn.
    TRect t = Rect(8, 0, 0, h);
    c->DrawText(FText, t, DT_CALCRECT | DT_SINGLELINE);
    t.Right += 2;
    t.Left -= 1;
    c->GetBrush()->SetColor(FColor);
    c->GetBrush()->SetStyle(bsSolid);
    c->FillRect(t);
    c->GetBrush()->SetStyle(bsClear);
    t.Left += 1;
    if (!FEnabled) c->GetFont()->SetColor(clGrayText);
    c->DrawText(FText, t, DT_SINGLELINE | DT_LEFT);
  }
}

void TCustomGroupBox::CMTextChanged(TMessage& m) {
  // The caption height sets where children start, so a text change realigns them as well as
  // repainting.
  Invalidate();
  Realign();
  TCustomControl::CMTextChanged(m);
}

// ---- static text ----

TStaticText::TStaticText(TComponent* aOwner) : TWinControl(aOwner) {
  FWidth = 65;
  FHeight = 17;
}

QWidget* TStaticText::CreateWidget(QWidget* parent) {
  auto* w = new THost<QLabel>(this, parent);
  w->setFocusPolicy(Qt::NoFocus);
  return w;
}

void TStaticText::WidgetCreated() { UpdateLook(); }

void TStaticText::UpdateLook() {
  auto* l = dynamic_cast<QLabel*>(FWidget);
  if (!l) return;
  String t = FText;
  // A doubled ampersand becomes one visible "&" and single ones are removed; "Save && &Exit" shows
  // as "Save & Exit". Character 1 holds the doubled ones while the others go.
  t.replace("&&", QString(QChar(1)));
  t.remove('&');
  t.replace(QChar(1), '&');
  // A CR alone breaks the line as CR LF does (texts built line by line with CR between them).
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  l->setText(t);
  Qt::Alignment a = Qt::AlignTop;
  a |= FAlignment == taCenter ? Qt::AlignHCenter : FAlignment == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
  l->setAlignment(a);
  l->setFrameStyle(FBorderStyle == sbsNone ? QFrame::NoFrame
                                           : (FBorderStyle == sbsSunken ? QFrame::Panel | QFrame::Sunken : QFrame::Box));
  // The background is filled from the palette's Window colour, set from FColor just below.
  l->setAutoFillBackground(true);
  QPalette pal = l->palette();
  pal.setColor(QPalette::Window, ColorToQColor(FColor));
  pal.setColor(QPalette::WindowText, ColorToQColor(FFont->GetColor()));
  l->setPalette(pal);
}

void TStaticText::SetAlignment(TAlignment v) {
  FAlignment = v;
  UpdateLook();
}
void TStaticText::SetAutoSize(bool v) {
  FAutoSize = v;
  AdjustBounds();
}
void TStaticText::SetBorderStyle(TStaticBorderStyle v) {
  FBorderStyle = v;
  UpdateLook();
  AdjustBounds();
}
void TStaticText::AdjustBounds() {
  if (!FAutoSize || InState(csLoading)) return;
  TCanvas c;
  c.GetFont()->Assign(FFont.get());
  TRect r = Rect(0, 0, 0, 0);
  // Empty text is measured as a space so the height is not zero; a border adds 4 to both width and
  // height.
  c.DrawText(FText.isEmpty() ? String(" ") : FText, r, DT_CALCRECT | DT_SINGLELINE);
  int extra = FBorderStyle == sbsNone ? 0 : 4;
  SetBounds(FLeft, FTop, r.Right + extra, r.Bottom + extra);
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
