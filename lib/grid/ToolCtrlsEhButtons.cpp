// Edit buttons: their default sizes, the pressed-half rule of the up-down pair, the auto-repeat
// of a held button, and the stateless painter of button faces with its cache of rendered faces.
#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <map>
#include <tuple>

#include "classes/ClassRegistry.h"
#include "classes/PropertyRegistry.h"
#include "grid/ToolCtrlsEh.h"
#include "ui/Forms.h"
#include "system/Math.h"
#include "ui/Graphics.h"
#include "ui/WinApi.h"

// Measured from the screen font when the application starts (fonts exist only from then on);
// 11 is the width for the common 16-pixel text height until that happens.
int FlatButtonWidth = 11;
// When false, PaintButtonControlEh draws every face directly and FaceCache stays untouched.
bool UseButtonsBitmapCache = true;

// The width is two thirds of the text height, rounded, made odd and capped at the system width of
// a vertical scroll bar. Both 16 (10.67 rounds to 11) and 15 (10, bumped to 11) give 11.
int FlatButtonWidthForTextHeight(int TextHeight) {
  int w = int(Round(TextHeight * 2.0 / 3.0));
  if (w % 2 == 0) ++w;
  return std::min(w, GetSystemMetrics(SM_CXVSCROLL));
}

int GetDefaultFlatButtonWidth() {
  // A 1×1 bitmap supplies a canvas for reading the text height of a freshly made font without any
  // window.
  TBitmap probe(1, 1);
  TFont font;
  probe.GetCanvas()->SetFont(&font);
  return FlatButtonWidthForTextHeight(probe.GetCanvas()->GetTextMetrics().tmHeight);
}

namespace {
void MeasureFlatButtonWidth() {
  // A program without a window system (a console tool) keeps the common width.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) FlatButtonWidth = GetDefaultFlatButtonWidth();
}
}  // namespace
// Qt calls MeasureFlatButtonWidth once the application object has been constructed.
Q_COREAPP_STARTUP_FUNCTION(MeasureFlatButtonWidth)

int DefaultEditButtonHeight(int Width, bool Flat) { return Flat ? int(Round(Width * 3 / 2.0)) : Width; }

// Returns 1 for the top half, 2 for the bottom half and 0 for the seam between them. With H = 17,
// Y of 0..7 gives 1, 10..16 gives 2, and 8 or 9 gives 0. With H = 16, only Y = 8 gives 0.
int UpDownButtonHalf(int Y, int H) {
  if (Y < H / 2) return 1;
  if (Y > H - H / 2) return 2;
  return 0;
}

TDrawButtonControlStyleEh EditButtonStyleToDrawStyle(TEditButtonStyleEh Style) {
  // Glyph buttons have no drawn face here and map, like any unlisted style, to a drop-down.
  switch (Style) {
    case ebsDropDownEh: return bcsDropDownEh;
    case ebsEllipsisEh: return bcsEllipsisEh;
    case ebsUpDownEh: return bcsUpDownEh;
    case ebsPlusEh: return bcsPlusEh;
    case ebsMinusEh: return bcsMinusEh;
    case ebsAltDropDownEh: return bcsAltDropDownEh;
    case ebsAltUpDownEh: return bcsAltUpDownEh;
    case ebsGlyphEh: break;
  }
  return bcsDropDownEh;
}

// ---- auto-repeat ----

void TEditButtonRepeaterEh::Press(bool TopButton, bool AutoRepeat) {
  top_ = TopButton;
  defaultRepeat_ = AutoRepeat;
  bool ar = AutoRepeat;
  // The handler may clear ar to refuse auto-repeat for this press.
  if (OnDown) OnDown(top_, ar);
  running_ = ar;
  // The first repeat waits 400; Tick shortens the interval to 100 after that.
  interval_ = ar ? 400 : 0;
}

void TEditButtonRepeaterEh::Release() {
  running_ = false;
  interval_ = 0;
}

void TEditButtonRepeaterEh::Tick(bool StillDown) {
  // A tick while the button is not down is skipped, but the repeater keeps running until Release.
  if (!running_ || !StillDown) return;
  if (interval_ == 400) interval_ = 100;
  // Each tick offers repeat again with the flag given at Press, and a handler that clears it ends
  // the repeat.
  bool ar = defaultRepeat_;
  if (OnDown) OnDown(top_, ar);
  if (!ar) Release();
}

// ---- faces ----

namespace {

// The host colour is part of the key: flat frames and the middle row of a spin pair are drawn
// in it, so a face made for one background must not serve another.
struct FaceKey {
  // Holds every input RenderFace draws from, so two requests with equal keys produce identical
  // faces; std::tie orders the keys field by field for the map.
  int w, h, style, down, active, flat, enabled, state;
  TColor color;
  bool operator<(const FaceKey& o) const {
    return std::tie(w, h, style, down, active, flat, enabled, state, color) <
           std::tie(o.w, o.h, o.style, o.down, o.active, o.flat, o.enabled, o.state, o.color);
  }
};
std::map<FaceKey, std::unique_ptr<TBitmap>>& FaceCache() {
  // Created on first use and never trimmed: each distinct key adds one bitmap until
  // ClearButtonsBitmapCache.
  static std::map<FaceKey, std::unique_ptr<TBitmap>> cache;
  return cache;
}

/// A filled triangle of width D as D div 2 + 1 horizontal lines, pointing down or up.
void DrawTriangle(TCanvas* c, const TRect& r, bool down, bool pressed, TColor color) {
  int s = std::min(r.Width(), r.Height());
  // The triangle's width steps with the smaller side of the rect: 19 or more gives 9, 16..18 gives
  // 7, 12..15 gives 5, and anything smaller gives 3.
  int d = s >= 19 ? 9 : s >= 16 ? 7 : s > 11 ? 5 : 3;
  int lines = d / 2 + 1;
  int x0 = r.Left + (r.Width() - d) / 2 + (pressed ? 1 : 0);
  int y0 = r.Top + (r.Height() - lines) / 2 + (pressed ? 1 : 0);
  std::vector<TPoint> segs;
  for (int i = 0; i < lines; ++i) {
    // Row 0 spans 0..d and each following row shrinks by one pixel at each end. With d = 7 that is
    // four rows, the last covering 3..4; down puts the widest row on top.
    int row = down ? i : lines - 1 - i;
    segs.push_back(TPoint(i, row));
    segs.push_back(TPoint(d - i, row));
  }
  // Equal start and end colours make the gradient fill a solid triangle.
  FillGradientEh(c, TPoint(x0, y0), segs, color, color);
}

void DrawSign(TCanvas* c, const TRect& r, bool plus, bool pressed, bool enabled, bool flat) {
  int s = std::min(r.Width(), r.Height());
  int l = std::max(1, s * 4 / 7);
  int t = std::max(1, l / 3);
  // The length is first matched to the parity of the side so the bar centres evenly. A plus sign
  // then matches it to the thickness so the crossing bar centres on it. For s = 15 when not flat:
  // l = 8 and t = 2, the side's parity makes l 9, and the plus rule makes it 8 again.
  if ((l & 1) != (s & 1)) l += flat ? -1 : 1;
  if (plus && (l & 1) != (t & 1)) l += s < 12 ? 1 : -1;
  l = std::max(1, l);
  int x = r.Left + (r.Width() - l) / 2 + (pressed ? 1 : 0);
  int y = r.Top + (r.Height() - t) / 2 + (pressed ? 1 : 0);
  auto paint = [&](int dx, int dy, TColor color) {
    c->FillRectColor(TRect(x + dx, y + dy, x + dx + l, y + dy + t), color);
    if (plus) {
      int vx = x + l / 2 - t / 2;
      int vy = y + t / 2 - l / 2;
      c->FillRectColor(TRect(vx + dx, vy + dy, vx + dx + t, vy + dy + l), color);
    }
  };
  if (!enabled) {
    // A disabled sign is drawn in highlight one pixel down and to the right, then in shadow on
    // top, giving an embossed look.
    paint(1, 1, clBtnHighlight);
    paint(0, 0, clBtnShadow);
  } else {
    paint(0, 0, clBtnText);
  }
}

void DrawEllipsis(TCanvas* c, const TRect& r, bool pressed, bool enabled) {
  // Dot size and gap grow with the width. At width 16, two-pixel dots with two-pixel gaps make 10
  // pixels, starting 3 pixels in.
  int side = r.Width() <= 7 ? 1 : 2;
  int gap = r.Width() < 12 ? 1 : 2;
  int total = 3 * side + 2 * gap;
  int x = r.Left + (r.Width() - total) / 2 + (pressed ? 1 : 0);
  int y = r.Top + (r.Height() - side) / 2 + (pressed ? 1 : 0);
  auto dots = [&](int dx, int dy, TColor color) {
    for (int i = 0; i < 3; ++i)
      c->FillRectColor(TRect(x + dx + i * (side + gap), y + dy, x + dx + i * (side + gap) + side, y + dy + side),
                       color);
  };
  if (!enabled) {
    dots(1, 1, clBtnHighlight);
    dots(0, 0, clBtnShadow);
  } else {
    dots(0, 0, clBtnText);
  }
}

void DrawPartFace(TCanvas* c, TRect r, TDrawButtonControlStyleEh style, bool pressed, bool flat, bool active,
                  bool enabled, bool up);

void DrawPart(TCanvas* c, TRect r, TDrawButtonControlStyleEh style, bool pressed, bool flat, bool active,
              bool enabled, bool up) {
  // A flat active part keeps its one-pixel edge: what follows is clipped inside it (the system
  // frames are enlarged so that their own borders fall outside).
  int saved = 0;
  if (flat && active) {
    TRect e = r;
    c->DrawEdge(e, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    InflateRect(r, -1, -1);
    saved = c->SaveDC();
    c->IntersectClipRect(r);
  }
  DrawPartFace(c, r, style, pressed, flat, active, enabled, up);
  // saved is non-zero only when the clip was narrowed above.
  if (saved) c->RestoreDC(saved);
}

void DrawPartFace(TCanvas* c, TRect r, TDrawButtonControlStyleEh style, bool pressed, bool flat, bool active,
                  bool enabled, bool up) {
  switch (style) {
    case bcsDropDownEh:
    case bcsUpDownEh: {
      // Both styles use the system's scroll-arrow frame control; a drop-down always points down,
      // while a spin half points according to up.
      UINT state = (style == bcsDropDownEh ? DFCS_SCROLLDOWN : (up ? DFCS_SCROLLUP : DFCS_SCROLLDOWN));
      if (pressed) state |= 0x0200;   // pushed
      if (!enabled) state |= 0x0100;  // inactive
      if (flat) state |= 0x4000;      // flat
      TRect f = r;
      // A flat frame is enlarged by 1 when active (the rect has already been inset by DrawPart) or
      // by 2 when not, so its own border falls outside the clip.
      if (flat) InflateRect(f, active ? 1 : 2, active ? 1 : 2);
      c->DrawFrameControl(f, DFC_SCROLL, state);
      break;
    }
    // The other styles get a button-face fill, a raised or sunken edge unless flat, and then their
    // glyph.
    default: {
      c->GetBrush()->SetColor(clBtnFace);
      c->FillRect(r);
      if (!flat) {
        TRect e = r;
        c->DrawEdge(e, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
      }
      if (style == bcsEllipsisEh) DrawEllipsis(c, r, pressed, enabled);
      if (style == bcsPlusEh || style == bcsMinusEh) DrawSign(c, r, style == bcsPlusEh, pressed, enabled, flat);
      if (style == bcsAltDropDownEh || style == bcsAltUpDownEh)
        DrawTriangle(c, r, style == bcsAltDropDownEh || !up, pressed, enabled ? clWindowText : clGrayText);
      break;
    }
  }
}

void RenderParts(TCanvas* c, TRect r, TColor color, TDrawButtonControlStyleEh style, int downButton, bool flat,
                 bool active, bool enabled);

void RenderFace(TCanvas* c, TRect r, TColor color, TDrawButtonControlStyleEh style, int downButton, bool flat,
                bool active, bool enabled, TCheckBoxState state) {
  if (style == bcsCheckboxEh) {
    // The check box is a square of the smaller side, centred in r. A flat one is drawn one pixel
    // smaller, inside its own frame.
    int s = std::min(r.Width(), r.Height());
    TRect sq(r.Left + (r.Width() - s) / 2, r.Top + (r.Height() - s) / 2, 0, 0);
    sq.Right = sq.Left + s;
    sq.Bottom = sq.Top + s;
    const TRect outer = sq;
    if (flat) InflateRect(sq, -1, -1);
    UINT st = DFCS_BUTTONCHECK;
    if (state == cbChecked) st |= 0x0400;
    // Grayed sets the checked bit as well as the three-state bit.
    if (state == cbGrayed) st |= 0x0400 | DFCS_BUTTON3STATE;
    if (!enabled) st |= 0x0100;
    if (downButton != 0) st |= 0x0200;
    c->DrawFrameControl(sq, DFC_BUTTON, st);
    // A non-flat check box needs no extra frame.
    if (!flat) return;
    c->GetBrush()->SetColor(active ? clBtnFace : clBtnShadow);
    c->FrameRect(sq);
    // The square's own outer pixel: a sunken edge when hot, the host colour otherwise.
    if (active) {
      TRect e = outer;
      c->DrawEdge(e, BDR_SUNKENOUTER, BF_RECT);
    } else {
      c->GetBrush()->SetColor(color);
      c->FrameRect(outer);
    }
    return;
  }
  if (flat && !active) {
    // Drawn inside a one-pixel frame in the host colour, which nothing may paint over.
    const TRect outer = r;
    InflateRect(r, -1, -1);
    const int saved = c->SaveDC();
    c->IntersectClipRect(r);
    RenderParts(c, r, color, style, downButton, flat, active, enabled);
    c->RestoreDC(saved);
    c->GetBrush()->SetColor(color);
    c->FrameRect(outer);
    return;
  }
  RenderParts(c, r, color, style, downButton, flat, active, enabled);
}

/// The face inside any flat frame: one part, or the two halves of a spin pair.
void RenderParts(TCanvas* c, TRect r, TColor color, TDrawButtonControlStyleEh style, int downButton, bool flat,
                 bool active, bool enabled) {
  // The halves are each h / 2 high. An odd height leaves a middle row, filled with the host
  // colour. With h = 17, the top covers rows 0..7, the bottom 9..16 and row 8 is filled, or rows
  // 7..9 for a flat inactive pair.
  if (style == bcsUpDownEh || style == bcsAltUpDownEh) {
    int h = r.Height(), half = h / 2;
    TRect top(r.Left, r.Top, r.Right, r.Top + half);
    TRect bottom(r.Left, r.Bottom - half, r.Right, r.Bottom);
    DrawPart(c, top, style, downButton == 1, flat, active, enabled, true);
    DrawPart(c, bottom, style, downButton == 2, flat, active, enabled, false);
    if (h % 2 == 1) {
      int extra = (flat && !active) ? 1 : 0;
      c->FillRectColor(TRect(r.Left, r.Top + half - extra, r.Right, r.Top + half + 1 + extra), color);
    } else if (flat && !active) {
      c->FillRectColor(TRect(r.Left, r.Top + half - 1, r.Right, r.Top + half + 1), color);
    }
    return;
  }
  // Any non-zero downButton shows a single part as pressed.
  DrawPart(c, r, style, downButton != 0, flat, active, enabled, false);
}

}  // namespace

void PaintButtonControlEh(TCanvas* Canvas, TRect ARect, TColor AColor, TDrawButtonControlStyleEh Style,
                          int DownButton, bool Flat, bool Active, bool Enabled, TCheckBoxState State) {
  // Negative sizes count as 0; the bitmap below is at least 1×1 so a face can still be rendered.
  int w = std::max(0, ARect.Width()), h = std::max(0, ARect.Height());
  if (!UseButtonsBitmapCache) {
    RenderFace(Canvas, ARect, AColor, Style, DownButton, Flat, Active, Enabled, State);
    return;
  }
  FaceKey key{w, h, int(Style), DownButton, Active, Flat, Enabled, int(State), AColor};
  auto& cache = FaceCache();
  auto it = cache.find(key);
  // A face is rendered once per key into a bitmap of exactly w×h, then stretched onto ARect, which
  // has the same size.
  if (it == cache.end()) {
    auto bmp = std::make_unique<TBitmap>(std::max(1, w), std::max(1, h));
    RenderFace(bmp->GetCanvas(), TRect(0, 0, w, h), AColor, Style, DownButton, Flat, Active, Enabled, State);
    it = cache.emplace(key, std::move(bmp)).first;
  }
  Canvas->StretchDraw(ARect, it->second.get());
}

void ClearButtonsBitmapCache() { FaceCache().clear(); }
int ButtonsBitmapCacheCount() { return int(FaceCache().size()); }

// ---- the button model ----

namespace {
/// Opens an update of the collection an item is about to join (see the item's constructor).
TCollection* BeginCollectionUpdate(TCollection* Collection) {
  if (Collection) Collection->BeginUpdate();
  return Collection;
}
}  // namespace

// Plain buttons start hidden with no shortcut.
TEditButtonEh::TEditButtonEh(TCollection* Collection) : TEditButtonEh(Collection, 0, false) {}

TEditButtonEh::TEditButtonEh(TWinControl* EditControl) : TEditButtonEh(EditControl, 0, false) {}

// The collection is told about the new item only once the item is complete: joining happens
// inside an update bracket that closes after every field, the preset defaults included, is set.
TEditButtonEh::TEditButtonEh(TCollection* Collection, int DefaultShortCut, bool DefaultVisible)
    : TCollectionItem(BeginCollectionUpdate(Collection)),
      glyph_(std::make_unique<TBitmap>()),
      shortCut_(DefaultShortCut),
      visible_(DefaultVisible) {
  // Closes the update that BeginCollectionUpdate opened while the base class was being
  // constructed, after every member was initialised.
  if (Collection) Collection->EndUpdate();
}

// A button made for an edit control belongs to no collection, so its changes reach only
// OnChangedInternal.
TEditButtonEh::TEditButtonEh(TWinControl* EditControl, int DefaultShortCut, bool DefaultVisible)
    : TCollectionItem(nullptr),
      glyph_(std::make_unique<TBitmap>()),
      shortCut_(DefaultShortCut),
      visible_(DefaultVisible),
      editControl_(EditControl) {}

TEditButtonEh::~TEditButtonEh() {
  // The link leaves its action before the rest of the item goes.
  actionLink_.reset();
}

void TEditButtonEh::NotifyChanged() {
  // OnChangedInternal replaces the collection's notification rather than adding to it; with
  // neither, a change goes unreported.
  if (OnChangedInternal) {
    OnChangedInternal(this);
    return;
  }
  if (GetCollection()) Changed(false);
}

// Each setter ignores a value equal to the current one, so no notification is sent.
#define EDIT_BUTTON_SETTER(Name, Type, field)   \
  void TEditButtonEh::Set##Name(Type Value) {   \
    if (field == Value) return;                 \
    field = Value;                              \
    NotifyChanged();                            \
  }
EDIT_BUTTON_SETTER(Enabled, bool, enabled_)
EDIT_BUTTON_SETTER(Hint, const String&, hint_)
EDIT_BUTTON_SETTER(ShortCut, int, shortCut_)
EDIT_BUTTON_SETTER(Style, TEditButtonStyleEh, style_)
EDIT_BUTTON_SETTER(Visible, bool, visible_)
EDIT_BUTTON_SETTER(Width, int, width_)
#undef EDIT_BUTTON_SETTER

void TEditButtonEh::SetNumGlyphs(int Value) {
  // The count is kept within 1..4: 0 becomes 1 and 7 becomes 4.
  Value = std::clamp(Value, 1, 4);
  if (Value == numGlyphs_) return;
  numGlyphs_ = Value;
  NotifyChanged();
}

void TEditButtonEh::SetGlyph(TBitmap* Value) {
  // Always notifies, even when the same picture is assigned again.
  glyph_->Assign(Value);
  NotifyChanged();
}

void TEditButtonEh::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TEditButtonEh*>(Source);
  if (!src) {
    TCollectionItem::Assign(Source);
    return;
  }
  // The action is set first, so values it pushes into the button are then overwritten by the
  // source's own values below.
  SetAction(src->GetAction());
  SetDropdownMenu(src->dropdownMenu_);
  SetEnabled(src->enabled_);
  SetGlyph(src->glyph_.get());
  SetHint(src->hint_);
  SetNumGlyphs(src->numGlyphs_);
  SetShortCut(src->shortCut_);
  SetStyle(src->style_);
  SetVisible(src->visible_);
  SetWidth(src->width_);
  // Handlers are copied as they are, so both buttons call the same targets.
  OnClick = src->OnClick;
  OnDown = src->OnDown;
}

void TEditButtonEh::Click(TObject* Sender, bool& Handled) {
  // An OnClick handler takes the click in full and the action is not run.
  if (OnClick) {
    OnClick(Sender, Handled);
    return;
  }
  if (!actionLink_ || !actionLink_->GetAction()) return;
  TComponent* target = editControl_;
  // The action's target is the edit control, or failing that the collection's owner; Handled is
  // set only on this path.
  if (!target && GetCollection()) target = dynamic_cast<TComponent*>(GetCollection()->GetOwner());
  actionLink_->Execute(target);
  Handled = true;
}

void TEditButtonEh::InitiateAction() {
  if (actionLink_) actionLink_->Update();
}

TBasicAction* TEditButtonEh::GetAction() const { return actionLink_ ? actionLink_->GetAction() : nullptr; }

void TEditButtonEh::SetAction(TBasicAction* Value) {
  if (!Value) {
    actionLink_.reset();
    return;
  }
  // The link is created once and reused. OnChange is rebound each time, and it reacts only to
  // changes of the action that is currently linked.
  if (!actionLink_) actionLink_ = std::make_unique<TEditButtonActionLinkEh>(this);
  actionLink_->SetAction(Value);
  actionLink_->OnChange = [this](TObject* Sender) {
    if (actionLink_ && Sender == actionLink_->GetAction()) ActionChange(Sender, false);
  };
  // While the action is loading, only properties still at their defaults take its values.
  ActionChange(Value, Value->InState(csLoading));
}

void TEditButtonEh::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* action = dynamic_cast<TCustomAction*>(Sender);
  if (!action) return;
  // With CheckDefaults set, a value is taken from the action only while the button still has its
  // default: enabled, an empty hint, shortcut 0 or visible.
  if (!CheckDefaults || GetEnabled()) SetEnabled(action->GetEnabled());
  if (!CheckDefaults || GetHint().isEmpty()) SetHint(action->GetHint());
  if (!CheckDefaults || GetShortCut() == 0) SetShortCut(action->GetShortCut());
  if (!CheckDefaults || GetVisible()) SetVisible(action->GetVisible());
}

void TEditButtonEh::SetDropdownMenu(TPopupMenu* Value) {
  if (Value == dropdownMenu_) return;
  dropdownMenu_ = Value;
  NotifyChanged();
}

// A property that follows the action is left to the action rather than stored with the button.
bool TEditButtonEh::IsEnabledStored() const { return !actionLink_ || !actionLink_->IsEnabledLinked(); }
bool TEditButtonEh::IsHintStored() const { return !actionLink_ || !actionLink_->IsHintLinked(); }
bool TEditButtonEh::IsShortCutStored() const { return !actionLink_ || !actionLink_->IsShortCutLinked(); }
bool TEditButtonEh::IsVisibleStored() const { return !actionLink_ || !actionLink_->IsVisibleLinked(); }

// ---- the action link ----

bool TEditButtonActionLinkEh::IsEnabledLinked() const {
  // A property stays linked only while the button's value still equals the action's. Once they
  // differ, the SetX calls below stop passing the action's changes on.
  return TActionLink::IsEnabledLinked() && client_->GetEnabled() == CustomAction()->GetEnabled();
}
bool TEditButtonActionLinkEh::IsHintLinked() const {
  return TActionLink::IsHintLinked() && client_->GetHint() == CustomAction()->GetHint();
}
bool TEditButtonActionLinkEh::IsShortCutLinked() const {
  return TActionLink::IsShortCutLinked() && client_->GetShortCut() == CustomAction()->GetShortCut();
}
bool TEditButtonActionLinkEh::IsVisibleLinked() const {
  return TActionLink::IsVisibleLinked() && client_->GetVisible() == CustomAction()->GetVisible();
}
void TEditButtonActionLinkEh::SetEnabled(bool Value) {
  if (IsEnabledLinked()) client_->SetEnabled(Value);
}
void TEditButtonActionLinkEh::SetHint(const String& Value) {
  if (IsHintLinked()) client_->SetHint(Value);
}
void TEditButtonActionLinkEh::SetShortCut(int Value) {
  if (IsShortCutLinked()) client_->SetShortCut(Value);
}
void TEditButtonActionLinkEh::SetVisible(bool Value) {
  if (IsVisibleLinked()) client_->SetVisible(Value);
}

// ---- the drop-down menu ----

bool PopupEditButtonDropdownMenuEh(TControl* ButtonControl, TPopupMenu* Menu) {
  // Returns false without a control or a menu; otherwise it shows the menu and returns true.
  if (!ButtonControl || !Menu) return false;
  // Below the button: a right-aligned menu ends at the button's right edge, any other starts at
  // its left edge.
  const int x = Menu->GetAlignment() == paRight ? ButtonControl->GetWidth() : 0;
  const TPoint p = ButtonControl->ClientToScreen(TPoint(x, ButtonControl->GetHeight()));
  Menu->SetPopupComponent(ButtonControl);
  Menu->Popup(p.X, p.Y);
  // The button's pending mouse-up is handed to KillMouseUp after the menu is shown.
  KillMouseUp(ButtonControl);
  return true;
}

TEditButtonControlEh* TEditButtonEh::CreateEditButtonControl() {
  // The edit control is both owner and parent. Without one, the control has neither and must be
  // freed by the caller.
  auto* c = new TEditButtonControlEh(editControl_);
  if (editControl_) static_cast<TControl*>(c)->SetParent(editControl_);
  c->SetControlStyle(c->GetControlStyle() + TControlStyle{csReplicatable});
  c->SetBounds(0, 0, 10, 17);
  c->SetVisible(true);
  c->SetTransparent(false);
  return c;
}

constexpr int kAltDown = 32808;

// Drop-down buttons start hidden and visible buttons start shown; both get the same default
// shortcut.
TDropDownEditButtonEh::TDropDownEditButtonEh(TCollection* Collection) : TEditButtonEh(Collection, kAltDown, false) {}
TDropDownEditButtonEh::TDropDownEditButtonEh(TWinControl* EditControl) : TEditButtonEh(EditControl, kAltDown, false) {}
TVisibleEditButtonEh::TVisibleEditButtonEh(TCollection* Collection) : TEditButtonEh(Collection, kAltDown, true) {}
TVisibleEditButtonEh::TVisibleEditButtonEh(TWinControl* EditControl) : TEditButtonEh(EditControl, kAltDown, true) {}

TEditButtonsEh::TEditButtonsEh(TPersistent* Owner, TCollectionItemClass ItemClass) : TCollection(ItemClass, Owner) {}

void TEditButtonsEh::Update(TCollectionItem* Item) {
  // The base update runs first; the callback then receives the changed item.
  TCollection::Update(Item);
  if (OnChangedInternal) OnChangedInternal(static_cast<TEditButtonEh*>(Item));
}

// ---- the button control ----

TEditButtonControlEh::TEditButtonControlEh(TComponent* AOwner) : TSpeedButton(AOwner) {
  // Presses reported by the repeater reach the control's OnDown; a handler may clear autoRepeat,
  // and its handled flag is discarded.
  repeater_.OnDown = [this](bool top, bool& autoRepeat) {
    bool handled = false;
    if (OnDown) OnDown(this, top, autoRepeat, handled);
  };
}

TEditButtonControlEh::~TEditButtonControlEh() = default;

void TEditButtonControlEh::SetStyle(TEditButtonStyleEh Value) {
  if (Value == style_) return;
  style_ = Value;
  Invalidate();
}

void TEditButtonControlEh::SetActive(bool Value) {
  if (Value == active_) return;
  active_ = Value;
  Invalidate();
}

void TEditButtonControlEh::SetState(TButtonState State, bool Active, int ButtonNum) {
  // Repaints only when the state, the activity or the pressed half actually changes.
  if (State == state_ && Active == active_ && ButtonNum == downNum_) return;
  state_ = State;
  active_ = Active;
  downNum_ = ButtonNum;
  Invalidate();
}

void TEditButtonControlEh::SetAlwaysDown(bool Value) {
  alwaysDown_ = Value;
  // Group index 1 with AllowAllUp off holds the button down; downNum_ 1 makes the face show as
  // pressed.
  if (Value) {
    SetGroupIndex(1);
    SetDown(true);
    SetAllowAllUp(false);
    downNum_ = 1;
  } else {
    // AllowAllUp is turned back on before SetDown(false) so the grouped button can be released.
    SetAllowAllUp(true);
    SetDown(false);
    SetGroupIndex(0);
    downNum_ = 0;
  }
  Invalidate();
}

void TEditButtonControlEh::UpdateDownButtonNum(int, int Y) {
  int n = 0;
  // An unpressed button reports 0. A pressed spin pair reports the half under Y, and any other
  // pressed button reports 1.
  if (state_ == bsDown || state_ == bsExclusive) n = IsUpDown() ? UpDownButtonHalf(Y, GetHeight()) : 1;
  if (n != downNum_) {
    downNum_ = n;
    Invalidate();
  }
}

void TEditButtonControlEh::EditButtonDown(bool TopButton, bool& AutoRepeat) {
  bool handled = false;
  if (OnDown) OnDown(this, TopButton, AutoRepeat, handled);
}

void TEditButtonControlEh::RepeatTimerTick() {
  // The button counts as still held only while in bsDown; MouseMove sets bsUp when the pointer
  // crosses to the other half.
  repeater_.Tick(state_ == bsDown);
  if (timer_) {
    // After the first tick the repeater's interval is 100; the timer stops as soon as the repeater
    // does.
    timer_->SetInterval(repeater_.Interval() > 0 ? repeater_.Interval() : 100);
    timer_->SetEnabled(repeater_.Running());
  }
}

void TEditButtonControlEh::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Auto-repeat is offered only when IsUpDown() is true.
  bool autoRepeat = IsUpDown();
  TSpeedButton::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  UpdateDownButtonNum(X, Y);
  // A press on the seam of a spin pair (half 0) starts nothing and calls no OnDown.
  if (downNum_ != 1 && downNum_ != 2) return;
  repeater_.Press(downNum_ == 1, autoRepeat);
  if (!repeater_.Running()) return;
  // The timer is created on the first repeating press, owned by this control, and reused
  // afterwards.
  if (!timer_) {
    timer_ = new TTimer(this);
    timer_->OnTimer = [this](TObject*) { RepeatTimerTick(); };
  }
  timer_->SetInterval(400);
  timer_->SetEnabled(true);
}

void TEditButtonControlEh::MouseMove(TShiftState Shift, int X, int Y) {
  TSpeedButton::MouseMove(Shift, X, Y);
  if (!GetMouseCapture() || !IsUpDown() || state_ != bsDown) return;
  int h = GetHeight();
  if ((downNum_ == 2 && Y < h / 2) || (downNum_ == 1 && Y > h - h / 2)) {
    state_ = bsUp;  // moved onto the other half: drawn released
    Invalidate();
  }
}

void TEditButtonControlEh::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // A spin pair released after the pointer left its half is no longer down; noClick_ makes Click
  // ignore the click the base class would fire.
  if (IsUpDown() && state_ != bsDown) noClick_ = true;
  TSpeedButton::MouseUp(Button, Shift, X, Y);
  noClick_ = false;
  UpdateDownButtonNum(X, Y);
  repeater_.Release();
  // Releasing always stops the repeat and its timer.
  if (timer_) timer_->SetEnabled(false);
}

void TEditButtonControlEh::PaintGlyphButton(TColor Back) {
  TCanvas* c = GetCanvas();
  const TRect r(0, 0, GetWidth(), GetHeight());
  // A non-flat glyph button is painted entirely by the speed button.
  if (!GetFlat()) {
    TSpeedButton::Paint();
    return;
  }
  // A flat glyph button draws its own one-pixel border: the speed button paints inside it.
  const int saved = c->SaveDC();
  c->IntersectClipRect(TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1));
  TSpeedButton::Paint();
  c->RestoreDC(saved);
  TRect edge = r;
  // The border is raised or sunken only while the button is active; otherwise it is framed in the
  // host colour.
  if (active_) {
    const bool pressed = state_ == bsDown || state_ == bsExclusive;
    c->DrawEdge(edge, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  } else {
    c->GetBrush()->SetColor(Back);
    c->FrameRect(edge);
  }
}

void TEditButtonControlEh::Click() {
  if (noClick_) return;
  TSpeedButton::Click();
}

void TEditButtonControlEh::Paint() {
  // The host colour is the parent's colour, or the button face when there is no parent.
  TColor back = GetParent() ? GetParent()->GetColor() : clBtnFace;
  if (style_ == ebsGlyphEh) {
    PaintGlyphButton(back);
    return;
  }
  // The pressed half is passed on only while the button is down, so a released button never draws
  // a pressed part.
  int down = (state_ == bsDown || state_ == bsExclusive) ? downNum_ : 0;
  PaintButtonControlEh(GetCanvas(), TRect(0, 0, GetWidth(), GetHeight()), back, EditButtonStyleToDrawStyle(style_),
                       down, GetFlat(), active_, GetEnabled(), cbUnchecked);
}

// ---- registration ----

void RegisterToolCtrlsEhClasses() {
  // Repeated calls register everything only once.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterUiClasses();
  RegisterActnListClasses();
  RegisterEnumNames<TEditButtonStyleEh>({"ebsDropDownEh", "ebsEllipsisEh", "ebsGlyphEh", "ebsUpDownEh", "ebsPlusEh",
                                         "ebsMinusEh", "ebsAltDropDownEh", "ebsAltUpDownEh"});
  // These signatures match OnClick (sender, handled) and OnDown (sender, top, auto-repeat,
  // handled).
  RegisterEventType<TObject*, bool&>();
  RegisterEventType<TObject*, bool, bool&, bool&>();
  RegisterClass<TEditButtonEh>();
  RegisterClass<TDropDownEditButtonEh>();
  RegisterClass<TVisibleEditButtonEh>();
  RegisterClass<TSpeedButtonEh>();
}

namespace {
// Registration runs during static initialisation, before main.
const bool GToolCtrlsEhRegistered = (RegisterToolCtrlsEhClasses(), true);
}  // namespace
