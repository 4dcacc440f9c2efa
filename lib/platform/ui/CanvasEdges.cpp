// DrawEdge and DrawFrameControl in the original's classic look: one-pixel bevel lines in
// the 3D system colours, check boxes, radio buttons, push buttons and scroll/combo arrows.
#include "system/Exceptions.h"
#include "ui/Graphics.h"

#include <algorithm>
#include <utility>

namespace {

// Draws one bevel ring: top/left in `lt`, bottom/right in `rb`; the bottom-left and
// top-right corner pixels belong to the bottom/right colour.
void Ring(TCanvas* c, const TRect& r, UINT sides, TColor lt, TColor rb) {
  if (r.Right <= r.Left || r.Bottom <= r.Top) return;
  if (sides & BF_TOP) c->FillRectColor(Rect(r.Left, r.Top, r.Right - ((sides & BF_RIGHT) ? 1 : 0), r.Top + 1), lt);
  if (sides & BF_LEFT) c->FillRectColor(Rect(r.Left, r.Top, r.Left + 1, r.Bottom - ((sides & BF_BOTTOM) ? 1 : 0)), lt);
  if (sides & BF_BOTTOM) c->FillRectColor(Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom), rb);
  if (sides & BF_RIGHT) c->FillRectColor(Rect(r.Right - 1, r.Top, r.Right, r.Bottom), rb);
}

void Shrink(TRect& r, UINT sides) {
  if (sides & BF_LEFT) ++r.Left;
  if (sides & BF_TOP) ++r.Top;
  if (sides & BF_RIGHT) --r.Right;
  if (sides & BF_BOTTOM) --r.Bottom;
}

// A filled triangle arrow centred in r pointing in `dir` (0 up, 1 down, 2 left, 3 right).
void Arrow(TCanvas* c, const TRect& r, int dir, TColor color) {
  int w = r.Right - r.Left, h = r.Bottom - r.Top;
  int rows = std::max(2, std::min(w, h) / 4);
  // The arrow of a huge face has millions of rows: only those the canvas can show are drawn.
  constexpr int kFewRows = 64;
  const TRect clip = rows > kFewRows ? c->GetClipRect() : TRect();
  auto shown = [&](int start, int low, int high) {
    if (rows <= kFewRows) return std::pair(0, rows);
    return std::pair(std::clamp(low - start, 0, rows), std::clamp(high - start, 0, rows));
  };
  if (dir <= 1) {
    int cx = r.Left + (w - (2 * rows - 1)) / 2;
    int top = r.Top + (h - rows) / 2;
    const auto [first, last] = shown(top, clip.Top, clip.Bottom);
    for (int i = first; i < last; ++i) {
      int len = dir == 1 ? 2 * (rows - i) - 1 : 2 * i + 1;
      int x = cx + (2 * rows - 1 - len) / 2;
      c->FillRectColor(Rect(x, top + i, x + len, top + i + 1), color);
    }
  } else {
    int cy = r.Top + (h - (2 * rows - 1)) / 2;
    int left = r.Left + (w - rows) / 2;
    const auto [first, last] = shown(left, clip.Left, clip.Right);
    for (int i = first; i < last; ++i) {
      int len = dir == 3 ? 2 * (rows - i) - 1 : 2 * i + 1;
      int y = cy + (2 * rows - 1 - len) / 2;
      c->FillRectColor(Rect(left + i, y, left + i + 1, y + len), color);
    }
  }
}

void CheckMark(TCanvas* c, const TRect& box, TColor color) {
  // A 7x7 tick inside the 13x13 box, three pixels thick.
  int x = box.Left + (box.Right - box.Left - 7) / 2, y = box.Top + (box.Bottom - box.Top - 7) / 2;
  static const int kDy[7] = {2, 3, 4, 3, 2, 1, 0};
  for (int i = 0; i < 7; ++i) c->FillRectColor(Rect(x + i, y + kDy[i], x + i + 1, y + kDy[i] + 3), color);
}

// The raised or sunken outer and inner rings of a 3D edge; rc shrinks inside each ring drawn.
void Draw3DRings(TCanvas* c, TRect& rc, UINT sides, UINT outer, UINT inner, UINT flags) {
  if (outer) {
    bool raised = outer & BDR_RAISEDOUTER;
    Ring(c, rc, sides, raised ? ((flags & BF_SOFT) ? clBtnHighlight : cl3DLight) : clBtnShadow,
         raised ? cl3DDkShadow : clBtnHighlight);
    Shrink(rc, sides);
  }
  if (inner) {
    bool raised = inner & BDR_RAISEDINNER;
    Ring(c, rc, sides, raised ? ((flags & BF_SOFT) ? cl3DLight : clBtnHighlight) : cl3DDkShadow,
         raised ? clBtnShadow : cl3DLight);
    Shrink(rc, sides);
  }
}
}  // namespace

bool TCanvas::ClipInside(const TRect& r, int border) const {
  if (!FPainter || (!FClip && !FBaseClip)) return false;
  // A pixel of slack for the rounding of a scaled or mirrored mapping.
  TRect inside = r;
  InflateRect(inside, -(border + 1), -(border + 1));
  const TRect clip = GetClipRect();
  return !IsRectEmpty(inside) && clip.Left >= inside.Left && clip.Top >= inside.Top && clip.Right <= inside.Right &&
         clip.Bottom <= inside.Bottom;
}

bool TCanvas::DrawEdge(TRect& r, UINT edge, UINT flags) {
  TRect rc = r;
  const UINT sides = flags & BF_RECT;
  const UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
  if (Recording())
    Record(QString("DrawEdge %1 edge=%2 flags=%3").arg(DeviceRectText(MapRect(r))).arg(edge).arg(flags, 0, 16));
  auto* rec = FRecorder;
  FRecorder = nullptr;  // the edge is recorded as one call, not as its lines
  // A repaint inside the edge (a grid's cell, a panel's text) has nothing to draw of it: the
  // rings are left out, the rectangle is still worked out for BF_ADJUST and the middle.
  if (ClipInside(rc, (outer ? 1 : 0) + (inner ? 1 : 0))) {
    if (outer) Shrink(rc, sides);
    if (inner) Shrink(rc, sides);
  } else if (flags & BF_MONO) {
    if (outer) Ring(this, rc, sides, clWindowFrame, clWindowFrame), Shrink(rc, sides);
    if (inner) Ring(this, rc, sides, clWindow, clWindow), Shrink(rc, sides);
  } else if (flags & BF_FLAT) {
    if (outer) Ring(this, rc, sides, clBtnShadow, clBtnShadow), Shrink(rc, sides);
    if (inner) Ring(this, rc, sides, clBtnFace, clBtnFace), Shrink(rc, sides);
  } else {
    Draw3DRings(this, rc, sides, outer, inner, flags);
  }
  if (flags & BF_MIDDLE) FillRectColor(rc, (flags & (BF_MONO | BF_FLAT)) ? clWindow : clBtnFace);
  FRecorder = rec;
  if (flags & BF_ADJUST) r = rc;
  return true;
}

namespace {

// Check box: a 13x13 sunken box centred in rc.
void FrameCheckBox(TCanvas* c, const TRect& rc, UINT state) {
  const bool pushed = state & DFCS_PUSHED, inactive = state & DFCS_INACTIVE, flat = state & DFCS_FLAT;
  const int size = std::min(13, std::min(rc.Right - rc.Left, rc.Bottom - rc.Top));
  TRect box = Bounds(rc.Left + (rc.Right - rc.Left - size) / 2, rc.Top + (rc.Bottom - rc.Top - size) / 2, size, size);
  TRect in = box;
  if (flat || (state & DFCS_MONO)) {
    Ring(c, in, BF_RECT, flat ? clBtnShadow : clWindowFrame, flat ? clBtnShadow : clWindowFrame);
    Shrink(in, BF_RECT);
  } else {
    c->DrawEdge(in, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  }
  const bool gray = (state & DFCS_BUTTON3STATE) && (state & DFCS_CHECKED);
  c->FillRectColor(in, (pushed || inactive) ? clBtnFace : clWindow);
  if (state & DFCS_CHECKED) CheckMark(c, in, (inactive || gray) ? clGrayText : clWindowText);
}

// Radio button: a 12x12 circle centred in rc, with a dot when checked; pen and brush kept.
void FrameRadioButton(TCanvas* c, const TRect& rc, UINT state) {
  const bool pushed = state & DFCS_PUSHED, inactive = state & DFCS_INACTIVE;
  const int size = std::min(12, std::min(rc.Right - rc.Left, rc.Bottom - rc.Top));
  TRect box = Bounds(rc.Left + (rc.Right - rc.Left - size) / 2, rc.Top + (rc.Bottom - rc.Top - size) / 2, size, size);
  auto savedPen = std::make_unique<TPen>();
  savedPen->Assign(c->GetPen());
  auto savedBrush = std::make_unique<TBrush>();
  savedBrush->Assign(c->GetBrush());
  c->GetPen()->SetColor(clBtnShadow);
  c->GetBrush()->SetColor((pushed || inactive) ? clBtnFace : clWindow);
  c->Ellipse(box);
  if (state & DFCS_CHECKED) {
    c->GetBrush()->SetColor(inactive ? clGrayText : clWindowText);
    c->GetPen()->SetColor(inactive ? clGrayText : clWindowText);
    c->Ellipse(Rect(box.Left + 4, box.Top + 4, box.Right - 4, box.Bottom - 4));
  }
  c->GetPen()->Assign(savedPen.get());
  c->GetBrush()->Assign(savedBrush.get());
}

// The size grip: three pairs of diagonal lines in the bottom-right corner.
void FrameSizeGrip(TCanvas* c, const TRect& rc) {
  c->FillRectColor(rc, clBtnFace);
  for (int i = 0; i < 3; ++i) {
    int o = 4 * i + 2;
    for (int k = 0; k < 2; ++k) {
      TColor col = k == 0 ? clBtnHighlight : clBtnShadow;
      TPoint a = Point(rc.Right - o - k, rc.Bottom), b = Point(rc.Right, rc.Bottom - o - k);
      auto savedPen = std::make_unique<TPen>();
      savedPen->Assign(c->GetPen());
      c->GetPen()->SetColor(col);
      c->GetPen()->SetWidth(1);
      c->MoveTo(a.X, a.Y - 1);
      c->LineTo(b.X, b.Y - 1);
      c->GetPen()->Assign(savedPen.get());
    }
  }
}

// Button face: raised, or sunken/flat when pushed, with a scroll arrow or a caption cross on it;
// returns the rectangle inside the border.
TRect FrameButtonFace(TCanvas* c, const TRect& rc, UINT type, UINT state) {
  const bool pushed = state & DFCS_PUSHED, inactive = state & DFCS_INACTIVE, flat = state & DFCS_FLAT;
  const UINT glyph = state & 0xFF;
  TRect face = rc;
  if (flat)
    Ring(c, face, BF_RECT, clBtnShadow, clBtnShadow), Shrink(face, BF_RECT);
  else if (pushed)
    Ring(c, face, BF_RECT, clBtnShadow, clBtnShadow), Shrink(face, BF_RECT);
  else
    c->DrawEdge(face, EDGE_RAISED, BF_RECT | BF_ADJUST | BF_SOFT);
  c->FillRectColor(face, clBtnFace);
  if (type == DFC_SCROLL) {
    int dir = glyph == DFCS_SCROLLUP ? 0 : glyph == DFCS_SCROLLLEFT ? 2 : glyph == DFCS_SCROLLRIGHT ? 3 : 1;
    TRect a = face;
    if (pushed) OffsetRect(a, 1, 1);
    if (inactive) {
      TRect s = a;
      OffsetRect(s, 1, 1);
      Arrow(c, s, dir, clBtnHighlight);
      Arrow(c, a, dir, clBtnShadow);
    } else {
      Arrow(c, a, dir, clBtnText);
    }
  } else if (type == DFC_CAPTION) {
    TRect a = face;
    InflateRect(a, -3, -3);
    for (int i = 0; i < a.Right - a.Left && i < a.Bottom - a.Top; ++i) {
      c->FillRectColor(Rect(a.Left + i, a.Top + i, a.Left + i + 2, a.Top + i + 1), clBtnText);
      c->FillRectColor(Rect(a.Right - i - 2, a.Top + i, a.Right - i, a.Top + i + 1), clBtnText);
    }
  }
  return face;
}

}  // namespace

bool TCanvas::DrawFrameControl(TRect& r, UINT type, UINT state) {
  if (Recording())
    Record(QString("DrawFrameControl %1 type=%2 state=%3").arg(DeviceRectText(MapRect(r))).arg(type).arg(state, 0, 16));
  auto* rec = FRecorder;
  FRecorder = nullptr;
  TRect rc = r;
  if (type == DFC_BUTTON && !(state & (DFCS_BUTTONRADIO | DFCS_BUTTONPUSH))) {
    FrameCheckBox(this, rc, state);
  } else if (type == DFC_BUTTON && (state & DFCS_BUTTONRADIO)) {
    FrameRadioButton(this, rc, state);
  } else if (type == DFC_SCROLL && (state & 0xFF) == DFCS_SCROLLSIZEGRIP) {
    FrameSizeGrip(this, rc);
  } else if (type == DFC_BUTTON || type == DFC_SCROLL || type == DFC_CAPTION) {
    rc = FrameButtonFace(this, rc, type, state);
  }
  FRecorder = rec;
  if (state & DFCS_ADJUSTRECT) r = rc;
  return true;
}
