// Glyph buttons painted in the original's classic look: TBitBtn on a Qt push button whose
// painting is ours (so the caption keeps Font.Color), and the windowless TSpeedButton.
#include <QPainter>
#include <QPushButton>

#include "ui/Buttons.h"
#include "ui/Forms.h"
#include "ui/WidgetHost.h"

TRect DrawButtonFace(TCanvas* Canvas, const TRect& Client, int, bool IsDown, bool IsFocused, bool Flat, bool Hot) {
  TRect r = Client;
  if (IsFocused) {
    Canvas->FillRectColor(Rect(r.Left, r.Top, r.Right, r.Top + 1), clWindowFrame);
    Canvas->FillRectColor(Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom), clWindowFrame);
    Canvas->FillRectColor(Rect(r.Left, r.Top, r.Left + 1, r.Bottom), clWindowFrame);
    Canvas->FillRectColor(Rect(r.Right - 1, r.Top, r.Right, r.Bottom), clWindowFrame);
    InflateRect(r, -1, -1);
  }
  if (IsDown) {
    if (IsFocused || !Flat) {
      Canvas->FillRectColor(Rect(r.Left, r.Top, r.Right, r.Top + 1), clBtnShadow);
      Canvas->FillRectColor(Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom), clBtnShadow);
      Canvas->FillRectColor(Rect(r.Left, r.Top, r.Left + 1, r.Bottom), clBtnShadow);
      Canvas->FillRectColor(Rect(r.Right - 1, r.Top, r.Right, r.Bottom), clBtnShadow);
    } else {
      TRect e = r;
      Canvas->DrawEdge(e, BDR_SUNKENOUTER, BF_RECT);
    }
    InflateRect(r, -1, -1);
  } else if (!Flat || Hot) {
    TRect e = r;
    Canvas->DrawEdge(e, Flat ? BDR_RAISEDINNER : EDGE_RAISED, BF_RECT | BF_SOFT | BF_ADJUST);
    r = e;
  }
  Canvas->FillRectColor(r, clBtnFace);
  return r;
}

void DrawButtonGlyphAndCaption(TCanvas* Canvas, const TRect& Client, TBitmap* Glyph, int NumGlyphs,
                               const String& Caption, TButtonLayout Layout, int Margin, int Spacing, bool Enabled,
                               bool Down, bool RightToLeft) {
  TCanvas* c = Canvas;
  int gw = 0, gh = 0;
  if (Glyph && !Glyph->GetEmpty()) {
    gw = Glyph->GetWidth() / std::max(1, NumGlyphs);
    gh = Glyph->GetHeight();
  }
  TRect textR = Rect(0, 0, Client.Right - Client.Left, 0);
  if (!Caption.isEmpty()) c->DrawText(Caption, textR, DT_CALCRECT | DT_SINGLELINE);
  const int tw = textR.Right, th = textR.Bottom;
  if (RightToLeft) {
    if (Layout == blGlyphLeft) Layout = blGlyphRight;
    else if (Layout == blGlyphRight) Layout = blGlyphLeft;
  }
  const bool horizontal = Layout == blGlyphLeft || Layout == blGlyphRight;
  const int cw = Client.Right - Client.Left, ch = Client.Bottom - Client.Top;
  int space = (gw && tw) ? Spacing : 0;
  int total = horizontal ? gw + space + tw : gh + space + th;
  int start = Margin < 0 ? ((horizontal ? cw : ch) - total) / 2 : Margin;
  TPoint gp, tp;
  if (horizontal) {
    int gx = Layout == blGlyphLeft ? start : cw - start - gw;
    int tx = Layout == blGlyphLeft ? start + gw + space : cw - start - gw - space - tw;
    gp = Point(Client.Left + gx, Client.Top + (ch - gh) / 2);
    // The caption's spare row goes above it: (top + bottom - height + 1) div 2.
    tp = Point(Client.Left + tx, (Client.Top + Client.Bottom - th + 1) / 2);
  } else {
    int gy = Layout == blGlyphTop ? start : ch - start - gh;
    int ty = Layout == blGlyphTop ? start + gh + space : ch - start - gh - space - th;
    gp = Point(Client.Left + (cw - gw) / 2, Client.Top + gy);
    tp = Point(Client.Left + (cw - tw) / 2, Client.Top + ty);
  }
  if (Down) {
    gp.X++, gp.Y++, tp.X++, tp.Y++;
  }
  if (gw) {
    // Glyph strips: up, disabled, down, exclusive.
    int index = !Enabled && NumGlyphs > 1 ? 1 : (Down && NumGlyphs > 2 ? 2 : 0);
    TBitmap part(gw, gh);
    part.Image() = Glyph->Image().copy(index * gw, 0, gw, gh);
    part.SetTransparent(true);
    c->Draw(gp.X, gp.Y, &part);
  }
  if (!Caption.isEmpty()) {
    TRect r = Rect(tp.X, tp.Y, tp.X + tw, tp.Y + th);
    c->GetBrush()->SetStyle(bsClear);
    if (!Enabled) {
      TColor keep = c->GetFont()->GetColor();
      OffsetRect(r, 1, 1);
      c->GetFont()->SetColor(clBtnHighlight);
      c->DrawText(Caption, r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
      OffsetRect(r, -1, -1);
      c->GetFont()->SetColor(clBtnShadow);
      c->DrawText(Caption, r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
      c->GetFont()->SetColor(keep);
    } else {
      c->DrawText(Caption, r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
  }
}

// ---- TBitBtn ----

class TBitBtnWidget : public THost<QPushButton> {
public:
  TBitBtnWidget(TBitBtn* b, QWidget* parent) : THost<QPushButton>(b, parent), btn_(b) {}
  void Forget() { btn_ = nullptr; }

protected:
  void paintEvent(QPaintEvent*) override {
    if (!btn_) return;
    QPainter p(this);
    TCanvas c;
    c.AttachPainter(&p);
    btn_->PaintButton(&c, isDown(), hasFocus() || (isDefault() && !window()->focusWidget()), underMouse());
    c.ReleasePainter();
  }

private:
  TBitBtn* btn_;
};

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner), glyph_(std::make_unique<TBitmap>()) {
  glyph_->OnChange = [this](TObject*) { Invalidate(); };
}

TBitBtn::~TBitBtn() {
  glyph_->OnChange = nullptr;
  if (auto* w = dynamic_cast<TBitBtnWidget*>(widget_)) w->Forget();
}

QWidget* TBitBtn::CreateWidget(QWidget* parent) {
  auto* w = new TBitBtnWidget(this, parent);
  w->setAutoDefault(false);
  w->setDefault(GetDefault());
  return w;
}

void TBitBtn::UpdateButtonLook() {
  TButton::UpdateButtonLook();
  Invalidate();
}

void TBitBtn::PaintButton(TCanvas* C, bool Down, bool IsFocused, bool) {
  TRect r = Rect(0, 0, width_, height_);
  TRect inner = DrawButtonFace(C, r, 2, Down, IsFocused);
  C->GetFont()->Assign(font_.get());
  DrawButtonGlyphAndCaption(C, inner, glyph_.get(), numGlyphs_, text_, layout_, margin_, spacing_, enabled_, Down,
                            UseRightToLeftAlignment());
  if (IsFocused) {
    TRect f = r;
    InflateRect(f, -4, -4);
    C->DrawFocusRect(f);
  }
}

void TBitBtn::SetGlyph(TBitmap* v) {
  glyph_->Assign(v);
  if (v && !v->GetEmpty() && v->GetHeight() > 0) {
    int n = v->GetWidth() / v->GetHeight();
    if (n >= 1 && n <= 4 && v->GetWidth() % v->GetHeight() == 0) numGlyphs_ = n;
  }
  Invalidate();
}

void TBitBtn::SetKind(TBitBtnKind v) {
  kind_ = v;
  Invalidate();
  if (v == bkCustom) return;
  static const char* captions[] = {"", "OK", "Отмена", "&Справка", "&Да", "&Нет", "&Закрыть", "Прервать", "&Повтор", "&Игнорировать", "&Все"};
  static const TModalResult results[] = {mrNone, mrOk, mrCancel, mrNone, mrYes, mrNo, mrNone, mrAbort, mrRetry, mrIgnore, mrAll};
  // While a resource is read its own caption (stored when it differs) wins.
  if (!InState(csLoading) || text_.isEmpty()) SetCaption(String::fromUtf8(captions[v]));
  SetModalResult(results[v]);
  if (v == bkOK || v == bkYes) SetDefault(true);
  if (v == bkCancel || v == bkNo) SetCancel(true);
}

void TBitBtn::Click() {
  if (kind_ == bkClose) {
    if (TCustomForm* f = GetParentForm(this)) {
      TButton::Click();
      f->Close();
      return;
    }
  }
  TButton::Click();
}

void TBitBtn::SetLayout(TButtonLayout v) {
  layout_ = v;
  Invalidate();
}
void TBitBtn::SetMargin(int v) {
  margin_ = v;
  Invalidate();
}
void TBitBtn::SetNumGlyphs(int v) {
  numGlyphs_ = std::clamp(v, 1, 4);
  Invalidate();
}
void TBitBtn::SetSpacing(int v) {
  spacing_ = v;
  Invalidate();
}

// ---- TSpeedButton ----

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner), glyph_(std::make_unique<TBitmap>()) {
  width_ = 23;
  height_ = 22;
  controlStyle_ = TControlStyle{csCaptureMouse, csDoubleClicks};
  glyph_->OnChange = [this](TObject*) { Invalidate(); };
}

TSpeedButton::~TSpeedButton() { glyph_->OnChange = nullptr; }

void TSpeedButton::Paint() {
  TCanvas* c = Canvas();
  const bool down = state_ == bsDown || state_ == bsExclusive;
  TRect r = GetClientRect();
  if (!flat_ || mouseInControl_ || down) {
    r = DrawButtonFace(c, r, 1, down, false, flat_, mouseInControl_);
  } else if (!transparent_) {
    c->FillRectColor(r, color_);
  }
  if (state_ == bsExclusive && !mouseInControl_) {
    // A latched button shows a checked pattern, as the original does.
    c->FillRectColor(r, clBtnHighlight);
  }
  c->GetFont()->Assign(font_.get());
  DrawButtonGlyphAndCaption(c, r, glyph_.get(), numGlyphs_, text_, layout_, margin_, spacing_, enabled_, down,
                            UseRightToLeftAlignment());
}

void TSpeedButton::UpdateExclusive() {
  if (groupIndex_ == 0 || !parent_) return;
  for (int i = 0; i < parent_->GetControlCount(); ++i) {
    auto* s = dynamic_cast<TSpeedButton*>(parent_->GetControl(i));
    if (s && s != this && s->groupIndex_ == groupIndex_ && s->down_) {
      s->down_ = false;
      s->state_ = bsUp;
      s->Invalidate();
    }
  }
}

void TSpeedButton::SetDown(bool v) {
  if (groupIndex_ == 0) v = false;
  if (v == down_) return;
  if (down_ && !allowAllUp_) return;
  down_ = v;
  state_ = v ? bsExclusive : bsUp;
  if (v) UpdateExclusive();
  Invalidate();
}

void TSpeedButton::SetAllowAllUp(bool v) { allowAllUp_ = v; }
void TSpeedButton::SetGroupIndex(int v) { groupIndex_ = v; }
void TSpeedButton::SetFlat(bool v) {
  flat_ = v;
  Invalidate();
}
void TSpeedButton::SetGlyph(TBitmap* v) {
  glyph_->Assign(v);
  if (v && !v->GetEmpty() && v->GetHeight() > 0 && v->GetWidth() % v->GetHeight() == 0) {
    int n = v->GetWidth() / v->GetHeight();
    if (n >= 1 && n <= 4) numGlyphs_ = n;
  }
  Invalidate();
}
void TSpeedButton::SetLayout(TButtonLayout v) {
  layout_ = v;
  Invalidate();
}
void TSpeedButton::SetMargin(int v) {
  margin_ = v;
  Invalidate();
}
void TSpeedButton::SetNumGlyphs(int v) {
  numGlyphs_ = std::clamp(v, 1, 4);
  Invalidate();
}
void TSpeedButton::SetSpacing(int v) {
  spacing_ = v;
  Invalidate();
}
void TSpeedButton::SetTransparent(bool v) {
  transparent_ = v;
  Invalidate();
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft && enabled_) {
    if (!down_) {
      state_ = bsDown;
      Invalidate();
    }
    dragging_ = true;
  }
}

void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!dragging_) return;
  TButtonState ns = down_ ? bsExclusive : bsUp;
  if (PtInRect(GetClientRect(), Point(X, Y))) ns = down_ ? bsExclusive : bsDown;
  if (ns != state_) {
    state_ = ns;
    Invalidate();
  }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (!dragging_) return;
  dragging_ = false;
  const bool inside = PtInRect(GetClientRect(), Point(X, Y));
  if (groupIndex_ == 0) {
    state_ = bsUp;
    Invalidate();
  } else if (inside) {
    SetDown(!down_);
    if (down_) state_ = bsExclusive;
  } else {
    state_ = down_ ? bsExclusive : bsUp;
    Invalidate();
  }
  if (inside) Click();
}

void TSpeedButton::Click() { TGraphicControl::Click(); }

void TSpeedButton::CMMouseEnter(TMessage& m) {
  TGraphicControl::CMMouseEnter(m);
  mouseInControl_ = true;
  if (flat_ && enabled_) Invalidate();
}
void TSpeedButton::CMMouseLeave(TMessage& m) {
  TGraphicControl::CMMouseLeave(m);
  mouseInControl_ = false;
  if (flat_ && enabled_) Invalidate();
}
void TSpeedButton::CMButtonPressed(TMessage& m) {
  if (auto* s = reinterpret_cast<TSpeedButton*>(m.LParam); s && s != this && int(m.WParam) == groupIndex_ && down_) {
    down_ = false;
    state_ = bsUp;
    Invalidate();
  }
}
void TSpeedButton::Dispatch(TMessage& m) {
  if (m.Msg == CM_BUTTONPRESSED) {
    CMButtonPressed(m);
    return;
  }
  TGraphicControl::Dispatch(m);
}
