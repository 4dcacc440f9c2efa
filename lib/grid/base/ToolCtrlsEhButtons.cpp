// Edit buttons: their default sizes, the pressed-half rule of the up-down pair, the auto-repeat
// of a held button, and the stateless painter of button faces with its cache of rendered faces.
#include "grid/base/ToolCtrlsEh.h"

#include "classes/ClassRegistry.h"
#include "classes/PropertyRegistry.h"
#include "system/Math.h"
#include "ui/Forms.h"
#include "ui/Graphics.h"
#include "ui/StartupProcs.h"
#include "ui/WinApi.h"

#include <algorithm>
#include <map>
#include <tuple>

// Measured from the screen font when the application starts (fonts exist only from then on);
// 11 is the width for the common 16-pixel text height until that happens.
int FlatButtonWidth = 11;
// When false, every paint renders straight onto the target canvas and the face cache stays unused.
bool UseButtonsBitmapCache = true;

// Two thirds of the text height, forced odd, capped at the system vertical scroll bar width.
// Height 16 gives 10.67, then 11; height 15 gives 10, made 11.
int FlatButtonWidthForTextHeight(int textHeight) {
  int w = int(Round(textHeight * 2.0 / 3.0));
  if (w % 2 == 0) ++w;
  return std::min(w, GetSystemMetrics(SM_CXVSCROLL));
}

int GetDefaultFlatButtonWidth() {
  // The text height is measured with a default TFont on a 1×1 bitmap's canvas.
  TBitmap probe(1, 1);
  TFont font;
  probe.GetCanvas()->SetFont(&font);
  return FlatButtonWidthForTextHeight(probe.GetCanvas()->GetTextMetrics().tmHeight);
}

namespace {
// A program without a window system (a console tool) never runs it and keeps the common width.
void MeasureFlatButtonWidth() { FlatButtonWidth = GetDefaultFlatButtonWidth(); }
// The registration runs during static initialisation; the stored flag exists only to make that
// call happen.
[[maybe_unused]] const bool kFlatButtonWidthMeasured = RegisterScreenStartupProc(MeasureFlatButtonWidth);
}  // namespace

// A flat button is one and a half times as tall as it is wide (width 12 gives 18); any other is
// square.
int DefaultEditButtonHeight(int width, bool flat) { return flat ? int(Round(width * 3 / 2.0)) : width; }

int UpDownButtonHalf(int y, int h) {
  if (y < h / 2) return 1;
  if (y > h - h / 2) return 2;
  return 0;
}

TDrawButtonControlStyleEh EditButtonStyleToDrawStyle(TEditButtonStyleEh style) {
  // Glyph buttons are painted by PaintGlyphButton and never reach this mapping; the fallback gives
  // drop-down.
  switch (style) {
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

void TEditButtonRepeaterEh::Press(bool topButton, bool autoRepeat) {
  // OnDown may clear ar to refuse repeating. Only when it stays set does the repeater run, with a
  // first delay of 400.
  FTop = topButton;
  FDefaultRepeat = autoRepeat;
  bool ar = autoRepeat;
  if (OnDown) OnDown(FTop, ar);
  FRunning = ar;
  FInterval = ar ? 400 : 0;
}

void TEditButtonRepeaterEh::Release() {
  FRunning = false;
  FInterval = 0;
}

// Ticks after release, or while the button is drawn up, are ignored without stopping the repeater.
// After the first tick the interval drops from 400 to 100. Each tick offers the default repeat
// again, and the handler can clear it to stop.
void TEditButtonRepeaterEh::Tick(bool stillDown) {
  if (!FRunning || !stillDown) return;
  if (FInterval == 400) FInterval = 100;
  bool ar = FDefaultRepeat;
  if (OnDown) OnDown(FTop, ar);
  if (!ar) Release();
}

// ---- faces ----

namespace {

// The host colour is part of the key: flat frames and the middle row of a spin pair are drawn
// in it, so a face made for one background must not serve another.
struct TFaceKey {
  // Bools and enums are stored as ints so that std::tie can compare all fields in one
  // lexicographic order, the ordering std::map needs.
  int W, H, Style, Down, Active, Flat, Enabled, State;
  TColor Color;
  bool operator<(const TFaceKey& o) const {
    return std::tie(W, H, Style, Down, Active, Flat, Enabled, State, Color) <
           std::tie(o.W, o.H, o.Style, o.Down, o.Active, o.Flat, o.Enabled, o.State, o.Color);
  }
};
// The most pixels of a cached face: far more than an edit's or a grid cell's button has.
constexpr long long kMaxCachedFacePixels = 128 * 128;

// Created on first use. Its faces stay until ClearButtonsBitmapCache empties it.
std::map<TFaceKey, std::unique_ptr<TBitmap>>& FaceCache() {
  static std::map<TFaceKey, std::unique_ptr<TBitmap>> cache;
  return cache;
}

/// A filled triangle of width D as D div 2 + 1 horizontal lines, pointing down or up.
void DrawTriangle(TCanvas* c, const TRect& r, bool down, bool pressed, TColor color) {
  int s = std::min(r.Width(), r.Height());
  // The size follows the smaller side: 20 gives 9, 16 gives 7, 12 gives 5 and 11 gives 3. With d=7
  // there are 4 rows, spanning 0..7, 1..6, 2..5 and 3..4 from x0. A down triangle starts widest at
  // the top; an up triangle has the rows reversed.
  int d = s >= 19 ? 9 : s >= 16 ? 7 : s > 11 ? 5 : 3;
  int lines = d / 2 + 1;
  int x0 = r.Left + (r.Width() - d) / 2 + (pressed ? 1 : 0);
  int y0 = r.Top + (r.Height() - lines) / 2 + (pressed ? 1 : 0);
  std::vector<TPoint> segs;
  for (int i = 0; i < lines; ++i) {
    int row = down ? i : lines - 1 - i;
    segs.push_back(TPoint(i, row));
    segs.push_back(TPoint(d - i, row));
  }
  FillGradientEh(c, TPoint(x0, y0), segs, color, color);
}

void DrawSign(TCanvas* c, const TRect& r, bool plus, bool pressed, bool enabled, bool flat) {
  int s = std::min(r.Width(), r.Height());
  // The bar is about 4/7 of the side and a third of that thick. Its parity is matched to the side
  // so it centres exactly: flat shortens it, raised lengthens it. For a plus, bar and stroke share
  // parity so the crossing is centred. Example: s=14 gives l=8, t=2; s=13 gives l=7, t=2, and then
  // l=6 for a plus.
  int l = std::max(1, s * 4 / 7);
  int t = std::max(1, l / 3);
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
  // Disabled marks are drawn twice: in highlight one pixel down and right, then in shadow on top.
  if (!enabled) {
    paint(1, 1, clBtnHighlight);
    paint(0, 0, clBtnShadow);
  } else {
    paint(0, 0, clBtnText);
  }
}

void DrawEllipsis(TCanvas* c, const TRect& r, bool pressed, bool enabled) {
  // Example: width 16 gives dots of 2 with gaps of 2, a total of 10, starting 3 pixels in.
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
  // SaveDC is called only in this branch, so a saved value of 0 means there is no clip to restore.
  if (flat && active) {
    TRect e = r;
    c->DrawEdge(e, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    InflateRect(r, -1, -1);
    saved = c->SaveDC();
    c->IntersectClipRect(r);
  }
  DrawPartFace(c, r, style, pressed, flat, active, enabled, up);
  if (saved) c->RestoreDC(saved);
}

void DrawPartFace(TCanvas* c, TRect r, TDrawButtonControlStyleEh style, bool pressed, bool flat, bool active,
                  bool enabled, bool up) {
  switch (style) {
    case bcsDropDownEh:
    case bcsUpDownEh: {
      // Drop-down always points down; a spin half points up or down depending on its position.
      UINT state = (style == bcsDropDownEh ? DFCS_SCROLLDOWN : (up ? DFCS_SCROLLUP : DFCS_SCROLLDOWN));
      if (pressed) state |= 0x0200;   // pushed
      if (!enabled) state |= 0x0100;  // inactive
      if (flat) state |= 0x4000;      // flat
      TRect f = r;
      // The enlargement is 1 when active, because DrawPart already took the edge pixel; it is 2
      // when inactive, because RenderFace shrank the rect by one and DrawPart by none.
      if (flat) InflateRect(f, active ? 1 : 2, active ? 1 : 2);
      c->DrawFrameControl(f, DFC_SCROLL, state);
      break;
    }
    // Checkbox faces never get here, since RenderFace handles them. The other styles get a
    // button-face fill, a raised or sunken edge unless flat, and then their mark.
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
  // The square is the smaller side, centred. 0x0400 marks the box as checked, together with the
  // three-state flag for grayed. Any non-zero downButton draws it pushed.
  if (style == bcsCheckboxEh) {
    int s = std::min(r.Width(), r.Height());
    TRect sq(r.Left + (r.Width() - s) / 2, r.Top + (r.Height() - s) / 2, 0, 0);
    sq.Right = sq.Left + s;
    sq.Bottom = sq.Top + s;
    const TRect outer = sq;
    if (flat) InflateRect(sq, -1, -1);
    UINT st = DFCS_BUTTONCHECK;
    if (state == cbChecked) st |= 0x0400;
    if (state == cbGrayed) st |= 0x0400 | DFCS_BUTTON3STATE;
    if (!enabled) st |= 0x0100;
    if (downButton != 0) st |= 0x0200;
    c->DrawFrameControl(sq, DFC_BUTTON, st);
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
  // The parts are rendered under the clip first; the frame is painted last so nothing covers it.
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
  // Each half is h/2 tall. Example h=17: the halves are rows 0..7 and 9..16, and row 8 is filled
  // with the host colour, widened to rows 7..9 when flat and inactive. With h=16 only flat
  // inactive faces get a two-row band, rows 7 and 8.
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
  // A single part looks pressed for any non-zero downButton.
  DrawPart(c, r, style, downButton != 0, flat, active, enabled, false);
}

}  // namespace

void PaintButtonControlEh(TCanvas* canvas, TRect aRect, TColor aColor, TDrawButtonControlStyleEh style,
                          int downButton, bool flat, bool active, bool enabled, TCheckBoxState state) {
  // Negative extents count as zero, and the cached bitmap is at least 1×1. Faces are rendered at
  // the exact target size, so StretchDraw copies them one to one. The product is taken in long
  // long: 16×20 is cached, 200×100 = 20000 is drawn directly.
  int w = std::max(0, aRect.Width()), h = std::max(0, aRect.Height());
  // A face larger than a button usually is goes straight onto the canvas, which holds only the
  // part that shows: the cache keeps its faces for good.
  if (!UseButtonsBitmapCache || static_cast<long long>(w) * h > kMaxCachedFacePixels) {
    RenderFace(canvas, aRect, aColor, style, downButton, flat, active, enabled, state);
    return;
  }
  TFaceKey key{w, h, int(style), downButton, active, flat, enabled, int(state), aColor};
  auto& cache = FaceCache();
  auto it = cache.find(key);
  if (it == cache.end()) {
    auto bmp = std::make_unique<TBitmap>(std::max(1, w), std::max(1, h));
    RenderFace(bmp->GetCanvas(), TRect(0, 0, w, h), aColor, style, downButton, flat, active, enabled, state);
    it = cache.emplace(key, std::move(bmp)).first;
  }
  canvas->StretchDraw(aRect, it->second.get());
}

// Clearing the cache is the only way to release the cached faces.
void ClearButtonsBitmapCache() { FaceCache().clear(); }
int ButtonsBitmapCacheCount() { return int(FaceCache().size()); }

// ---- the button model ----

namespace {
/// Opens an update of the collection an item is about to join (see the item's constructor).
TCollection* BeginCollectionUpdate(TCollection* collection) {
  // Runs in the member initialiser list, before the base item joins the collection.
  if (collection) collection->BeginUpdate();
  return collection;
}
}  // namespace

TEditButtonEh::TEditButtonEh(TCollection* collection) : TEditButtonEh(collection, 0, false) {}

TEditButtonEh::TEditButtonEh(TWinControl* editControl) : TEditButtonEh(editControl, 0, false) {}

// The collection is told about the new item only once the item is complete: joining happens
// inside an update bracket that closes after every field, the preset defaults included, is set.
TEditButtonEh::TEditButtonEh(TCollection* collection, int defaultShortCut, bool defaultVisible)
    : TCollectionItem(BeginCollectionUpdate(collection)),
      FGlyph(std::make_unique<TBitmap>()),
      FShortCut(defaultShortCut),
      FVisible(defaultVisible) {
  // Closing the bracket here is what tells the collection about the finished item.
  if (collection) collection->EndUpdate();
}

// A standalone button tied to an edit control. It belongs to no collection.
TEditButtonEh::TEditButtonEh(TWinControl* editControl, int defaultShortCut, bool defaultVisible)
    : TCollectionItem(nullptr),
      FGlyph(std::make_unique<TBitmap>()),
      FShortCut(defaultShortCut),
      FVisible(defaultVisible),
      FEditControl(editControl) {}

TEditButtonEh::~TEditButtonEh() {
  // The link leaves its action before the rest of the item goes.
  FActionLink.reset();
}

// The internal hook, when set, takes the notice alone. Otherwise only a button in a collection
// reports, through Changed(false); a standalone button without a hook reports nothing.
void TEditButtonEh::NotifyChanged() {
  if (OnChangedInternal) {
    OnChangedInternal(this);
    return;
  }
  if (GetCollection()) Changed(false);
}

// Each generated setter ignores a value equal to the current one and notifies otherwise.
#define EDIT_BUTTON_SETTER(Name, Type, field)   \
  void TEditButtonEh::Set##Name(Type Value) {   \
    if (field == Value) return;                 \
    field = Value;                              \
    NotifyChanged();                            \
  }
EDIT_BUTTON_SETTER(Enabled, bool, FEnabled)
EDIT_BUTTON_SETTER(Hint, const String&, FHint)
EDIT_BUTTON_SETTER(ShortCut, int, FShortCut)
EDIT_BUTTON_SETTER(Style, TEditButtonStyleEh, FStyle)
EDIT_BUTTON_SETTER(Visible, bool, FVisible)
#undef EDIT_BUTTON_SETTER

void TEditButtonEh::SetWidth(int value) {
  // The value is clamped before the comparison, so a value that clamps to the current width causes
  // no notice.
  value = ClampCellExtent(value);
  if (value == FWidth) return;
  FWidth = value;
  NotifyChanged();
}

void TEditButtonEh::SetNumGlyphs(int value) {
  // Example: 0 becomes 1 and 7 becomes 4.
  value = std::clamp(value, 1, 4);
  if (value == FNumGlyphs) return;
  FNumGlyphs = value;
  NotifyChanged();
}

void TEditButtonEh::SetGlyph(TBitmap* value) {
  // Notifies even when the image does not change.
  FGlyph->Assign(value);
  NotifyChanged();
}

void TEditButtonEh::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TEditButtonEh*>(source);
  if (!src) {
    TCollectionItem::Assign(source);
    return;
  }
  // The action goes first, so any properties ActionChange copies from it are then overwritten with
  // the source's own values. There is no update bracket, so each setter may notify on its own.
  SetAction(src->GetAction());
  SetDropdownMenu(src->FDropdownMenu);
  SetEnabled(src->FEnabled);
  SetGlyph(src->FGlyph.get());
  SetHint(src->FHint);
  SetNumGlyphs(src->FNumGlyphs);
  SetShortCut(src->FShortCut);
  SetStyle(src->FStyle);
  SetVisible(src->FVisible);
  SetWidth(src->FWidth);
  OnClick = src->OnClick;
  OnDown = src->OnDown;
}

void TEditButtonEh::Click(TObject* sender, bool& handled) {
  // An OnClick handler replaces the action entirely. Without one, a linked action runs against the
  // edit control or else the collection's owner, and handled becomes true. With neither, handled
  // is left as it was.
  if (OnClick) {
    OnClick(sender, handled);
    return;
  }
  if (!FActionLink || !FActionLink->GetAction()) return;
  TComponent* target = FEditControl;
  if (!target && GetCollection()) target = dynamic_cast<TComponent*>(GetCollection()->GetOwner());
  FActionLink->Execute(target);
  handled = true;
}

void TEditButtonEh::InitiateAction() {
  if (FActionLink) FActionLink->Update();
}

TBasicAction* TEditButtonEh::GetAction() const { return FActionLink ? FActionLink->GetAction() : nullptr; }

void TEditButtonEh::SetAction(TBasicAction* value) {
  // Clearing the action drops the link; the properties it had set keep their values.
  if (!value) {
    FActionLink.reset();
    return;
  }
  if (!FActionLink) FActionLink = std::make_unique<TEditButtonActionLinkEh>(this);
  FActionLink->SetAction(value);
  // Only changes of the action currently linked are copied over.
  FActionLink->OnChange = [this](TObject* sender) {
    if (FActionLink && sender == FActionLink->GetAction()) ActionChange(sender, false);
  };
  // While the action is still loading, only properties the button has left at their default values
  // are taken from it.
  ActionChange(value, value->InState(csLoading));
}

// With checkDefaults set, a property is copied only while it still holds its default: enabled, an
// empty hint, a zero shortcut, visible.
void TEditButtonEh::ActionChange(TObject* sender, bool checkDefaults) {
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action) return;
  if (!checkDefaults || GetEnabled()) SetEnabled(action->GetEnabled());
  if (!checkDefaults || GetHint().isEmpty()) SetHint(action->GetHint());
  if (!checkDefaults || GetShortCut() == 0) SetShortCut(action->GetShortCut());
  if (!checkDefaults || GetVisible()) SetVisible(action->GetVisible());
}

void TEditButtonEh::SetDropdownMenu(TPopupMenu* value) {
  if (value == FDropdownMenu) return;
  FDropdownMenu = value;
  NotifyChanged();
}

// A property is written out only when no action supplies it.
bool TEditButtonEh::IsEnabledStored() const { return !FActionLink || !FActionLink->IsEnabledLinked(); }
bool TEditButtonEh::IsHintStored() const { return !FActionLink || !FActionLink->IsHintLinked(); }
bool TEditButtonEh::IsShortCutStored() const { return !FActionLink || !FActionLink->IsShortCutLinked(); }
bool TEditButtonEh::IsVisibleStored() const { return !FActionLink || !FActionLink->IsVisibleLinked(); }

// ---- the action link ----

bool TEditButtonActionLinkEh::IsEnabledLinked() const {
  // A property counts as linked only while the button's value still equals the action's. Once it
  // is set differently on the button, later changes of the action no longer reach it.
  return TActionLink::IsEnabledLinked() && FClient->GetEnabled() == CustomAction()->GetEnabled();
}
bool TEditButtonActionLinkEh::IsHintLinked() const {
  return TActionLink::IsHintLinked() && FClient->GetHint() == CustomAction()->GetHint();
}
bool TEditButtonActionLinkEh::IsShortCutLinked() const {
  return TActionLink::IsShortCutLinked() && FClient->GetShortCut() == CustomAction()->GetShortCut();
}
bool TEditButtonActionLinkEh::IsVisibleLinked() const {
  return TActionLink::IsVisibleLinked() && FClient->GetVisible() == CustomAction()->GetVisible();
}
// Action changes are forwarded only for properties that are still linked.
void TEditButtonActionLinkEh::SetEnabled(bool value) {
  if (IsEnabledLinked()) FClient->SetEnabled(value);
}
void TEditButtonActionLinkEh::SetHint(const String& value) {
  if (IsHintLinked()) FClient->SetHint(value);
}
void TEditButtonActionLinkEh::SetShortCut(int value) {
  if (IsShortCutLinked()) FClient->SetShortCut(value);
}
void TEditButtonActionLinkEh::SetVisible(bool value) {
  if (IsVisibleLinked()) FClient->SetVisible(value);
}

// ---- the drop-down menu ----

bool PopupEditButtonDropdownMenuEh(TControl* buttonControl, TPopupMenu* menu) {
  // Nothing is shown, and false is returned, when either the control or the menu is missing.
  if (!buttonControl || !menu) return false;
  // Below the button: a right-aligned menu ends at the button's right edge, any other starts at
  // its left edge.
  const int x = menu->GetAlignment() == paRight ? buttonControl->GetWidth() : 0;
  const TPoint p = buttonControl->ClientToScreen(TPoint(x, buttonControl->GetHeight()));
  menu->SetPopupComponent(buttonControl);
  menu->Popup(p.X, p.Y);
  KillMouseUp(buttonControl);
  return true;
}

TEditButtonControlEh* TEditButtonEh::CreateEditButtonControl() {
  // The control gets the edit control as owner and parent; without one it has neither. The 10×17
  // bounds are only a start until it is laid out.
  auto* c = new TEditButtonControlEh(FEditControl);
  if (FEditControl) static_cast<TControl*>(c)->SetParent(FEditControl);
  c->SetControlStyle(c->GetControlStyle() + TControlStyle{csReplicatable});
  c->SetBounds(0, 0, 10, 17);
  c->SetVisible(true);
  c->SetTransparent(false);
  return c;
}

constexpr int kAltDown = 32808;

// Drop-down buttons start hidden and visible buttons start shown; both get the same default
// shortcut.
TDropDownEditButtonEh::TDropDownEditButtonEh(TCollection* collection) : TEditButtonEh(collection, kAltDown, false) {}
TDropDownEditButtonEh::TDropDownEditButtonEh(TWinControl* editControl) : TEditButtonEh(editControl, kAltDown, false) {}
TVisibleEditButtonEh::TVisibleEditButtonEh(TCollection* collection) : TEditButtonEh(collection, kAltDown, true) {}
TVisibleEditButtonEh::TVisibleEditButtonEh(TWinControl* editControl) : TEditButtonEh(editControl, kAltDown, true) {}

TEditButtonsEh::TEditButtonsEh(TPersistent* owner, TCollectionItemClass itemClass) : TCollection(itemClass, owner) {}

void TEditButtonsEh::Update(TCollectionItem* item) {
  // The base update runs first, then the hook gets the item as an edit button.
  TCollection::Update(item);
  if (OnChangedInternal) OnChangedInternal(static_cast<TEditButtonEh*>(item));
}

// ---- the button control ----

TEditButtonControlEh::TEditButtonControlEh(TComponent* aOwner) : TSpeedButton(aOwner) {
  // The repeater's presses go to the control's OnDown. autoRepeat is passed by reference so the
  // handler can stop repeating, and handled is ignored.
  FRepeater.OnDown = [this](bool top, bool& autoRepeat) {
    bool handled = false;
    if (OnDown) OnDown(this, top, autoRepeat, handled);
  };
}

TEditButtonControlEh::~TEditButtonControlEh() = default;

void TEditButtonControlEh::SetStyle(TEditButtonStyleEh value) {
  if (value == FStyle) return;
  FStyle = value;
  Invalidate();
}

void TEditButtonControlEh::SetActive(bool value) {
  if (value == FActive) return;
  FActive = value;
  Invalidate();
}

void TEditButtonControlEh::SetState(TButtonState state, bool active, int buttonNum) {
  // A repaint happens only when the state, active flag or pressed half changes.
  if (state == FState && active == FActive && buttonNum == FDownNum) return;
  FState = state;
  FActive = active;
  FDownNum = buttonNum;
  Invalidate();
}

void TEditButtonControlEh::SetAlwaysDown(bool value) {
  // Turning on puts the button in group 1 with all-up disallowed, so it stays down. Turning off
  // allows all-up before releasing and leaves the group last, in the reverse order.
  FAlwaysDown = value;
  if (value) {
    SetGroupIndex(1);
    SetDown(true);
    SetAllowAllUp(false);
    FDownNum = 1;
  } else {
    SetAllowAllUp(true);
    SetDown(false);
    SetGroupIndex(0);
    FDownNum = 0;
  }
  Invalidate();
}

void TEditButtonControlEh::UpdateDownButtonNum(int, int y) {
  int n = 0;
  // x is unused. Outside a pressed state nothing is down. A spin pair takes its half from y, and
  // the middle band gives 0; any other style is 1.
  if (FState == bsDown || FState == bsExclusive) n = IsUpDown() ? UpDownButtonHalf(y, GetHeight()) : 1;
  if (n != FDownNum) {
    FDownNum = n;
    Invalidate();
  }
}

void TEditButtonControlEh::EditButtonDown(bool topButton, bool& autoRepeat) {
  bool handled = false;
  if (OnDown) OnDown(this, topButton, autoRepeat, handled);
}

// The tick passes whether the button is still drawn down, so moving onto the other half pauses
// repeating without ending it. The timer follows the repeater's interval, 100 after the first
// tick, and stops when the repeater stops.
void TEditButtonControlEh::RepeatTimerTick() {
  FRepeater.Tick(FState == bsDown);
  if (FTimer) {
    FTimer->SetInterval(FRepeater.Interval() > 0 ? FRepeater.Interval() : 100);
    FTimer->SetEnabled(FRepeater.Running());
  }
}

void TEditButtonControlEh::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Only spin styles repeat by default. The style is read before the base handler runs.
  bool autoRepeat = IsUpDown();
  TSpeedButton::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  UpdateDownButtonNum(x, y);
  // A press on the middle band of a spin pair starts nothing.
  if (FDownNum != 1 && FDownNum != 2) return;
  FRepeater.Press(FDownNum == 1, autoRepeat);
  if (!FRepeater.Running()) return;
  if (!FTimer) {
    // The timer is created on the first repeating press, with this control as owner, and reused
    // afterwards.
    FTimer = new TTimer(this);
    FTimer->OnTimer = [this](TObject*) { RepeatTimerTick(); };
  }
  FTimer->SetInterval(400);
  FTimer->SetEnabled(true);
}

void TEditButtonControlEh::MouseMove(TShiftState shift, int x, int y) {
  TSpeedButton::MouseMove(shift, x, y);
  // While captured and pressed, sliding onto the opposite half draws the pair released. That also
  // stops repeat ticks and suppresses the click on release.
  if (!GetMouseCapture() || !IsUpDown() || FState != bsDown) return;
  int h = GetHeight();
  if ((FDownNum == 2 && y < h / 2) || (FDownNum == 1 && y > h - h / 2)) {
    FState = bsUp;  // moved onto the other half: drawn released
    Invalidate();
  }
}

void TEditButtonControlEh::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // A spin pair released after sliding off its half must not click. FNoClick swallows the Click
  // fired from within the base MouseUp and is reset right after.
  if (IsUpDown() && FState != bsDown) FNoClick = true;
  TSpeedButton::MouseUp(button, shift, x, y);
  FNoClick = false;
  UpdateDownButtonNum(x, y);
  FRepeater.Release();
  if (FTimer) FTimer->SetEnabled(false);
}

void TEditButtonControlEh::PaintGlyphButton(TColor back) {
  TCanvas* c = GetCanvas();
  const TRect r(0, 0, GetWidth(), GetHeight());
  // Non-flat glyph buttons are painted entirely by the speed button.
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
  // When hot, the border is a raised or sunken edge depending on the pressed state; otherwise it
  // is a frame in the parent's colour.
  if (FActive) {
    const bool pressed = FState == bsDown || FState == bsExclusive;
    c->DrawEdge(edge, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  } else {
    c->GetBrush()->SetColor(back);
    c->FrameRect(edge);
  }
}

void TEditButtonControlEh::Click() {
  if (FNoClick) return;
  TSpeedButton::Click();
}

void TEditButtonControlEh::Paint() {
  // The host colour comes from the parent, or clBtnFace without one.
  TColor back = GetParent() ? GetParent()->GetColor() : clBtnFace;
  if (FStyle == ebsGlyphEh) {
    PaintGlyphButton(back);
    return;
  }
  // The pressed half counts only while the button is in a pressed state. Edit buttons never draw a
  // checkbox, hence cbUnchecked.
  int down = (FState == bsDown || FState == bsExclusive) ? FDownNum : 0;
  PaintButtonControlEh(GetCanvas(), TRect(0, 0, GetWidth(), GetHeight()), back, EditButtonStyleToDrawStyle(FStyle),
                       down, GetFlat(), FActive, GetEnabled(), cbUnchecked);
}

// ---- registration ----

void RegisterToolCtrlsEhClasses() {
  // The flag makes registration run once, whether reached from static initialisation or called
  // again explicitly.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterUiClasses();
  RegisterActnListClasses();
  RegisterEnumNames<TEditButtonStyleEh>({"ebsDropDownEh", "ebsEllipsisEh", "ebsGlyphEh", "ebsUpDownEh", "ebsPlusEh",
                                         "ebsMinusEh", "ebsAltDropDownEh", "ebsAltUpDownEh"});
  RegisterEventType<TObject*, bool&>();
  RegisterEventType<TObject*, bool, bool&, bool&>();
  RegisterClass<TEditButtonEh>();
  RegisterClass<TDropDownEditButtonEh>();
  RegisterClass<TVisibleEditButtonEh>();
  RegisterClass<TSpeedButtonEh>();
}

namespace {
// Registers the classes during static initialisation.
const bool kGToolCtrlsEhRegistered = (RegisterToolCtrlsEhClasses(), true);
}  // namespace
