// Glyph buttons painted in the original's classic look: TBitBtn on a Qt push button whose
// painting is ours (so the caption keeps Font.Color), and the windowless TSpeedButton.
#include "ui/Buttons.h"

#include "system/ValueLimits.h"
#include "ui/Forms.h"
#include "ui/WidgetHost.h"

#include <QPainter>
#include <QPushButton>

// Draws the frame in layers from the outside in, shrinking `r` by one pixel per layer, then fills
// what is left with clBtnFace and returns it. The unnamed int is not read. For example, a focused,
// pressed 75x25 client gets a window-frame outline, leaving 1,1,74,24, then a shadow outline,
// leaving 2,2,73,23, which becomes the face.
TRect DrawButtonFace(TCanvas* canvas, const TRect& client, int, bool isDown, bool isFocused, bool flat, bool hot) {
  TRect r = client;
  if (isFocused) {
    canvas->FillRectColor(Rect(r.Left, r.Top, r.Right, r.Top + 1), clWindowFrame);
    canvas->FillRectColor(Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom), clWindowFrame);
    canvas->FillRectColor(Rect(r.Left, r.Top, r.Left + 1, r.Bottom), clWindowFrame);
    canvas->FillRectColor(Rect(r.Right - 1, r.Top, r.Right, r.Bottom), clWindowFrame);
    InflateRect(r, -1, -1);
  }
  if (isDown) {
    // A pressed button that is focused or not flat gets a flat shadow outline; only a flat,
    // unfocused one gets the sunken edge.
    if (isFocused || !flat) {
      canvas->FillRectColor(Rect(r.Left, r.Top, r.Right, r.Top + 1), clBtnShadow);
      canvas->FillRectColor(Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom), clBtnShadow);
      canvas->FillRectColor(Rect(r.Left, r.Top, r.Left + 1, r.Bottom), clBtnShadow);
      canvas->FillRectColor(Rect(r.Right - 1, r.Top, r.Right, r.Bottom), clBtnShadow);
    } else {
      TRect e = r;
      canvas->DrawEdge(e, BDR_SUNKENOUTER, BF_RECT);
    }
    InflateRect(r, -1, -1);
  } else if (!flat || hot) {
    TRect e = r;
    canvas->DrawEdge(e, flat ? BDR_RAISEDINNER : EDGE_RAISED, BF_RECT | BF_SOFT | BF_ADJUST);
    r = e;
  }
  canvas->FillRectColor(r, clBtnFace);
  return r;
}

// Uses a clear brush so the caption lies on the face already painted. Disabled text is embossed: a
// highlight copy offset by one pixel down and right, then a shadow copy in place. The font colour
// is restored so the caller's font is left unchanged.
void DrawButtonText(TCanvas* canvas, const String& caption, TRect textBounds, bool enabled) {
  canvas->GetBrush()->SetStyle(bsClear);
  if (enabled) {
    canvas->DrawText(caption, textBounds, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    return;
  }
  const TColor keep = canvas->GetFont()->GetColor();
  OffsetRect(textBounds, 1, 1);
  canvas->GetFont()->SetColor(clBtnHighlight);
  canvas->DrawText(caption, textBounds, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  OffsetRect(textBounds, -1, -1);
  canvas->GetFont()->SetColor(clBtnShadow);
  canvas->DrawText(caption, textBounds, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  canvas->GetFont()->SetColor(keep);
}

// Places the glyph cell and caption as one block along the layout axis and centres them across it.
// For example, with client width 75, glyph 16, caption 30 and spacing 4, the total is 50; a
// negative margin centres it, start = (75-50)/2 = 12, so the glyph is at 12 and the text at 32.
void DrawButtonGlyphAndCaption(TCanvas* canvas, const TRect& client, TBitmap* glyph, int numGlyphs,
                               const String& caption, TButtonLayout layout, int margin, int spacing, bool enabled,
                               bool down, bool rightToLeft) {
  TCanvas* c = canvas;
  int gw = 0, gh = 0;
  if (glyph && !glyph->GetEmpty()) {
    // The bitmap is a strip of equal cells; max(1, …) keeps a zero count from dividing by zero.
    gw = glyph->GetWidth() / std::max(1, numGlyphs);
    gh = glyph->GetHeight();
  }
  TRect textR = Rect(0, 0, client.Right - client.Left, 0);
  // DT_CALCRECT only measures, so textR ends as the caption's width and height; an empty caption
  // stays 0 by 0.
  if (!caption.isEmpty()) c->DrawText(caption, textR, DT_CALCRECT | DT_SINGLELINE);
  const int tw = textR.Right, th = textR.Bottom;
  if (rightToLeft) {
    // In right-to-left mode the left and right layouts swap, so the glyph stays on the reading
    // side's start.
    if (layout == blGlyphLeft) layout = blGlyphRight;
    else if (layout == blGlyphRight) layout = blGlyphLeft;
  }
  const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
  const int cw = client.Right - client.Left, ch = client.Bottom - client.Top;
  // Spacing counts only when there is both a glyph and a caption.
  int space = (gw && tw) ? spacing : 0;
  int total = horizontal ? gw + space + tw : gh + space + th;
  int start = margin < 0 ? ((horizontal ? cw : ch) - total) / 2 : margin;
  TPoint gp, tp;
  if (horizontal) {
    int gx = layout == blGlyphLeft ? start : cw - start - gw;
    int tx = layout == blGlyphLeft ? start + gw + space : cw - start - gw - space - tw;
    gp = Point(client.Left + gx, client.Top + (ch - gh) / 2);
    // The caption's spare row goes above it: (top + bottom - height + 1) div 2.
    tp = Point(client.Left + tx, (client.Top + client.Bottom - th + 1) / 2);
  } else {
    int gy = layout == blGlyphTop ? start : ch - start - gh;
    int ty = layout == blGlyphTop ? start + gh + space : ch - start - gh - space - th;
    gp = Point(client.Left + (cw - gw) / 2, client.Top + gy);
    tp = Point(client.Left + (cw - tw) / 2, client.Top + ty);
  }
  if (down) {
    // A pressed button shifts glyph and caption one pixel down and right.
    gp.X++, gp.Y++, tp.X++, tp.Y++;
  }
  if (gw) {
    // Glyph strips: up, disabled, down, exclusive.
    int index = !enabled && numGlyphs > 1 ? 1 : (down && numGlyphs > 2 ? 2 : 0);
    // The chosen cell is copied into its own transparent bitmap, so only that cell is drawn.
    TBitmap part(gw, gh);
    part.Image() = glyph->Image().copy(index * gw, 0, gw, gh);
    part.SetTransparent(true);
    c->Draw(gp.X, gp.Y, &part);
  }
  if (!caption.isEmpty()) DrawButtonText(c, caption, Rect(tp.X, tp.Y, tp.X + tw, tp.Y + th), enabled);
}

// ---- TBitBtn ----

class TBitBtnWidget : public THost<QPushButton> {
public:
  // Hosts a push button whose painting is handed to TBitBtn::PaintButton.
  TBitBtnWidget(TBitBtn* b, QWidget* parent) : THost<QPushButton>(b, parent), FBtn(b) {}
  // Called by the button's destructor, so a widget that outlives it paints nothing.
  void Forget() { FBtn = nullptr; }

protected:
  void paintEvent(QPaintEvent*) override {
    if (!FBtn) return;
    QPainter p(this);
    TCanvas c;
    c.AttachPainter(&p);
    // The focus look also shows on the default button while its window has no focused widget.
    FBtn->PaintButton(&c, isDown(), hasFocus() || (isDefault() && !window()->focusWidget()), underMouse());
    c.ReleasePainter();
  }

private:
  TBitBtn* FBtn;
};

TBitBtn::TBitBtn(TComponent* aOwner) : TButton(aOwner), FGlyph(std::make_unique<TBitmap>()) {
  // Any change to the glyph bitmap repaints the button.
  FGlyph->OnChange = [this](TObject*) { Invalidate(); };
}

TBitBtn::~TBitBtn() {
  // Unhooks the glyph's change handler and detaches the widget before the members go away.
  FGlyph->OnChange = nullptr;
  if (auto* w = dynamic_cast<TBitBtnWidget*>(FWidget)) w->Forget();
}

QWidget* TBitBtn::CreateWidget(QWidget* parent) {
  auto* w = new TBitBtnWidget(this, parent);
  // With auto-default off, only the Default property decides which button is the default.
  w->setAutoDefault(false);
  w->setDefault(GetDefault());
  return w;
}

void TBitBtn::UpdateButtonLook() {
  TButton::UpdateButtonLook();
  Invalidate();
}

// The fourth parameter (hot) is ignored. The focus rectangle is inset 4 pixels from the outer
// bounds, inside the face.
void TBitBtn::PaintButton(TCanvas* c, bool down, bool isFocused, bool) {
  TRect r = Rect(0, 0, FWidth, FHeight);
  TRect inner = DrawButtonFace(c, r, 2, down, isFocused);
  c->GetFont()->Assign(FFont.get());
  DrawButtonGlyphAndCaption(c, inner, FGlyph.get(), FNumGlyphs, FText, FLayout, FMargin, FSpacing, FEnabled, down,
                            UseRightToLeftAlignment());
  if (isFocused) {
    TRect f = r;
    InflateRect(f, -4, -4);
    c->DrawFocusRect(f);
  }
}

void TBitBtn::SetGlyph(TBitmap* v) {
  FGlyph->Assign(v);
  if (v && !v->GetEmpty() && v->GetHeight() > 0) {
    // The cell count is inferred only when the width is a whole multiple of the height and gives 1
    // to 4 cells. For example, 64x16 gives 4; 40x16 leaves FNumGlyphs as it was.
    int n = v->GetWidth() / v->GetHeight();
    if (n >= 1 && n <= 4 && v->GetWidth() % v->GetHeight() == 0) FNumGlyphs = n;
  }
  Invalidate();
}

void TBitBtn::SetKind(TBitBtnKind v) {
  FKind = v;
  Invalidate();
  if (v == bkCustom) return;
  static const char* captions[] = {"", "OK", "Отмена", "&Справка", "&Да", "&Нет", "&Закрыть", "Прервать", "&Повтор", "&Игнорировать", "&Все"};
  static const TModalResult kResults[] = {mrNone, mrOk, mrCancel, mrNone, mrYes, mrNo, mrNone, mrAbort, mrRetry, mrIgnore, mrAll};
  // While a resource is read its own caption (stored when it differs) wins.
  if (!InState(csLoading) || FText.isEmpty()) SetCaption(String::fromUtf8(captions[v]));
  SetModalResult(kResults[v]);
  // Default and Cancel are only ever set here, never cleared when the kind changes.
  if (v == bkOK || v == bkYes) SetDefault(true);
  if (v == bkCancel || v == bkNo) SetCancel(true);
}

void TBitBtn::Click() {
  // A Close button runs the normal click first, then closes its form. Without a parent form it
  // acts as a plain button.
  if (FKind == bkClose) {
    if (TCustomForm* f = GetParentForm(this)) {
      TButton::Click();
      f->Close();
      return;
    }
  }
  TButton::Click();
}

void TBitBtn::SetLayout(TButtonLayout v) {
  FLayout = v;
  Invalidate();
}
void TBitBtn::SetMargin(int v) {
  FMargin = ClampSignedCellExtent(v);
  Invalidate();
}
void TBitBtn::SetNumGlyphs(int v) {
  FNumGlyphs = std::clamp(v, 1, 4);
  Invalidate();
}
void TBitBtn::SetSpacing(int v) {
  FSpacing = ClampSignedCellExtent(v);
  Invalidate();
}

// ---- TSpeedButton ----

TSpeedButton::TSpeedButton(TComponent* aOwner) : TGraphicControl(aOwner), FGlyph(std::make_unique<TBitmap>()) {
  // A speed button starts at 23x22, captures the mouse while pressed and receives double clicks.
  FWidth = 23;
  FHeight = 22;
  FControlStyle = TControlStyle{csCaptureMouse, csDoubleClicks};
  FGlyph->OnChange = [this](TObject*) { Invalidate(); };
}

TSpeedButton::~TSpeedButton() { FGlyph->OnChange = nullptr; }

void TSpeedButton::Paint() {
  TCanvas* c = GetCanvas();
  // Both the pressed and the latched states draw as down.
  const bool down = FState == bsDown || FState == bsExclusive;
  TRect r = GetClientRect();
  // A flat button that is up and not under the mouse draws no face: it is filled with its colour,
  // or with nothing when transparent.
  if (!FFlat || FMouseInControl || down) {
    r = DrawButtonFace(c, r, 1, down, false, FFlat, FMouseInControl);
  } else if (!FTransparent) {
    c->FillRectColor(r, FColor);
  }
  // A latched button not under the mouse gets its face area filled over with the highlight colour.
  if (FState == bsExclusive && !FMouseInControl) {
    // A latched button shows a checked pattern, as the original does.
    c->FillRectColor(r, clBtnHighlight);
  }
  c->GetFont()->Assign(FFont.get());
  DrawButtonGlyphAndCaption(c, r, FGlyph.get(), FNumGlyphs, FText, FLayout, FMargin, FSpacing, FEnabled, down,
                            UseRightToLeftAlignment());
}

// Releases every other button in the same parent that shares this nonzero group index and is down.
void TSpeedButton::UpdateExclusive() {
  if (FGroupIndex == 0 || !FParent) return;
  for (int i = 0; i < FParent->GetControlCount(); ++i) {
    auto* s = dynamic_cast<TSpeedButton*>(FParent->GetControl(i));
    if (s && s != this && s->FGroupIndex == FGroupIndex && s->FDown) {
      s->FDown = false;
      s->FState = bsUp;
      s->Invalidate();
    }
  }
}

void TSpeedButton::SetDown(bool v) {
  // A button outside any group (index 0) never stays down. A down button is not released unless
  // AllowAllUp is set.
  if (FGroupIndex == 0) v = false;
  if (v == FDown) return;
  if (FDown && !FAllowAllUp) return;
  FDown = v;
  // Going down latches the button and releases the rest of its group.
  FState = v ? bsExclusive : bsUp;
  if (v) UpdateExclusive();
  Invalidate();
}

void TSpeedButton::SetAllowAllUp(bool v) { FAllowAllUp = v; }
void TSpeedButton::SetGroupIndex(int v) { FGroupIndex = v; }
void TSpeedButton::SetFlat(bool v) {
  FFlat = v;
  Invalidate();
}
void TSpeedButton::SetGlyph(TBitmap* v) {
  FGlyph->Assign(v);
  if (v && !v->GetEmpty() && v->GetHeight() > 0 && v->GetWidth() % v->GetHeight() == 0) {
    int n = v->GetWidth() / v->GetHeight();
    if (n >= 1 && n <= 4) FNumGlyphs = n;
  }
  Invalidate();
}
void TSpeedButton::SetLayout(TButtonLayout v) {
  FLayout = v;
  Invalidate();
}
void TSpeedButton::SetMargin(int v) {
  FMargin = ClampSignedCellExtent(v);
  Invalidate();
}
void TSpeedButton::SetNumGlyphs(int v) {
  FNumGlyphs = std::clamp(v, 1, 4);
  Invalidate();
}
void TSpeedButton::SetSpacing(int v) {
  FSpacing = ClampSignedCellExtent(v);
  Invalidate();
}
void TSpeedButton::SetTransparent(bool v) {
  FTransparent = v;
  Invalidate();
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseDown(button, shift, x, y);
  if (button == mbLeft && FEnabled) {
    // A button already down keeps its latched look while pressed; FDragging makes the move and
    // release handlers track the press.
    if (!FDown) {
      FState = bsDown;
      Invalidate();
    }
    FDragging = true;
  }
}

void TSpeedButton::MouseMove(TShiftState shift, int x, int y) {
  TGraphicControl::MouseMove(shift, x, y);
  if (!FDragging) return;
  TButtonState ns = FDown ? bsExclusive : bsUp;
  // While the press is held, the pressed look follows the pointer in and out of the client area.
  if (PtInRect(GetClientRect(), Point(x, y))) ns = FDown ? bsExclusive : bsDown;
  if (ns != FState) {
    FState = ns;
    Invalidate();
  }
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseUp(button, shift, x, y);
  if (!FDragging) return;
  FDragging = false;
  const bool inside = PtInRect(GetClientRect(), Point(x, y));
  // An ungrouped button just pops up. A grouped one released inside toggles through SetDown, which
  // may refuse; released outside, it returns to its state.
  if (FGroupIndex == 0) {
    FState = bsUp;
    Invalidate();
  } else if (inside) {
    SetDown(!FDown);
    if (FDown) FState = bsExclusive;
  } else {
    FState = FDown ? bsExclusive : bsUp;
    Invalidate();
  }
  // Click fires only when the button is released inside it.
  if (inside) Click();
}

void TSpeedButton::Click() { TGraphicControl::Click(); }

void TSpeedButton::CMMouseEnter(TMessage& m) {
  TGraphicControl::CMMouseEnter(m);
  FMouseInControl = true;
  if (FFlat && FEnabled) Invalidate();
}
void TSpeedButton::CMMouseLeave(TMessage& m) {
  TGraphicControl::CMMouseLeave(m);
  FMouseInControl = false;
  if (FFlat && FEnabled) Invalidate();
}
void TSpeedButton::CMButtonPressed(TMessage& m) {
  // LParam carries the button that was pressed and WParam its group; another button of this group
  // going down releases this one.
  if (auto* s = reinterpret_cast<TSpeedButton*>(m.LParam); s && s != this && int(m.WParam) == FGroupIndex && FDown) {
    FDown = false;
    FState = bsUp;
    Invalidate();
  }
}
void TSpeedButton::WMLButtonDblClk(TWMLButtonDblClk& m) {
  TGraphicControl::WMLButtonDblClk(m);
  // A double click counts only on a button that is down.
  if (FDown) DblClick();
}
void TSpeedButton::Dispatch(TMessage& m) {
  // The group message is handled here before anything else reaches the base class.
  if (m.Msg == CM_BUTTONPRESSED) {
    CMButtonPressed(m);
    return;
  }
  TGraphicControl::Dispatch(m);
}
