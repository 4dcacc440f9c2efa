// Rectangle routines with the system's conventions: Right and Bottom lie outside the rectangle.
#include "system/Types.h"

#include <algorithm>

// Half-open on both axes: for the rectangle (0,0,10,10) the point (9,9) is inside but (10,5) and
// (5,10) are not.
bool PtInRect(const TRect& r, const TPoint& p) { return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom; }

bool IsRectEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

bool EqualRect(const TRect& a, const TRect& b) { return a == b; }

// The overlap takes the inner edge of each side. (0,0,5,5) and (3,3,10,10) give (3,3,5,5);
// disjoint (0,0,2,2) and (5,5,8,8) give the inverted (5,5,2,2), which is empty and becomes all
// zeros.
bool IntersectRect(TRect& dst, const TRect& a, const TRect& b) {
  TRect r(std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom));
  if (IsRectEmpty(r)) {
    dst = TRect();
    return false;
  }
  dst = r;
  return true;
}

// Empty inputs are skipped, so an empty (0,0,0,0) united with (10,10,20,20) gives (10,10,20,20),
// not one stretched to the origin.
bool UnionRect(TRect& dst, const TRect& a, const TRect& b) {
  const bool aEmpty = IsRectEmpty(a);
  const bool bEmpty = IsRectEmpty(b);
  if (aEmpty && bEmpty) {
    dst = TRect();
    return false;
  }
  if (aEmpty) {
    dst = b;
    return true;
  }
  if (bEmpty) {
    dst = a;
    return true;
  }
  dst = TRect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom));
  return true;
}

void InflateRect(TRect& r, int dx, int dy) {
  r.Left -= dx;
  r.Right += dx;
  r.Top -= dy;
  r.Bottom += dy;
}

void OffsetRect(TRect& r, int dx, int dy) {
  r.Left += dx;
  r.Right += dx;
  r.Top += dy;
  r.Bottom += dy;
}

void SetRect(TRect& r, int left, int top, int right, int bottom) { r = TRect(left, top, right, bottom); }

void SetRectEmpty(TRect& r) { r = TRect(); }

// The integer division truncates toward zero: (0,0,5,5) centres on (2,2).
TPoint CenterPoint(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
