// Geometry and small shared types of the platform: points, rectangles and their routines,
// the shift state of keyboard and mouse events, alignment and bidirectional modes.
#pragma once

#include "system/Set.h"

#include <cstdint>

struct TPoint {
  int X = 0;
  int Y = 0;
  constexpr TPoint() = default;
  constexpr TPoint(int x, int y) : X(x), Y(y) {}
  friend constexpr bool operator==(const TPoint& a, const TPoint& b) { return a.X == b.X && a.Y == b.Y; }
  friend constexpr bool operator!=(const TPoint& a, const TPoint& b) { return !(a == b); }
};

struct TSmallPoint {
  std::int16_t X = 0;
  std::int16_t Y = 0;
  friend constexpr bool operator==(const TSmallPoint& a, const TSmallPoint& b) { return a.X == b.X && a.Y == b.Y; }
};

struct TSize {
  int Cx = 0;
  int Cy = 0;
  friend constexpr bool operator==(const TSize& a, const TSize& b) { return a.Cx == b.Cx && a.Cy == b.Cy; }
};

/// A rectangle whose Right and Bottom lie just outside it, as on Windows.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  constexpr TRect() = default;
  constexpr TRect(int left, int top, int right, int bottom) : Left(left), Top(top), Right(right), Bottom(bottom) {}
  constexpr TRect(TPoint topLeft, TPoint bottomRight)
      : Left(topLeft.X), Top(topLeft.Y), Right(bottomRight.X), Bottom(bottomRight.Y) {}
  constexpr int Width() const { return Right - Left; }
  constexpr int Height() const { return Bottom - Top; }
  constexpr TPoint TopLeft() const { return {Left, Top}; }
  constexpr TPoint BottomRight() const { return {Right, Bottom}; }
  friend constexpr bool operator==(const TRect& a, const TRect& b) {
    return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
  }
  friend constexpr bool operator!=(const TRect& a, const TRect& b) { return !(a == b); }
};

constexpr TPoint Point(int x, int y) { return {x, y}; }
constexpr TSmallPoint SmallPoint(int x, int y) { return {std::int16_t(x), std::int16_t(y)}; }
constexpr TRect Rect(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }
constexpr TRect Bounds(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }
constexpr TSize Size(int cx, int cy) { return {cx, cy}; }
constexpr TSmallPoint PointToSmallPoint(TPoint p) { return SmallPoint(p.X, p.Y); }
constexpr TPoint SmallPointToPoint(TSmallPoint p) { return {p.X, p.Y}; }
/// The 32-bit packing of a small point (x in the low word), as in mouse messages.
constexpr std::int32_t PointToLParam(TPoint p) {
  return std::int32_t(std::uint32_t(std::uint16_t(p.X)) | (std::uint32_t(std::uint16_t(p.Y)) << 16));
}
constexpr TPoint LParamToPoint(std::int64_t lparam) {
  return {std::int16_t(std::uint16_t(lparam & 0xFFFF)), std::int16_t(std::uint16_t((lparam >> 16) & 0xFFFF))};
}

/// Left <= x < Right and Top <= y < Bottom.
bool PtInRect(const TRect& r, const TPoint& p);
/// True when Right <= Left or Bottom <= Top.
bool IsRectEmpty(const TRect& r);
bool EqualRect(const TRect& a, const TRect& b);
/// dst := the common part of a and b; an empty result is (0,0,0,0) and gives false.
bool IntersectRect(TRect& dst, const TRect& a, const TRect& b);
/// dst := the smallest rectangle holding a and b (an empty one is ignored); false when both are empty.
bool UnionRect(TRect& dst, const TRect& a, const TRect& b);
void InflateRect(TRect& r, int dx, int dy);
void OffsetRect(TRect& r, int dx, int dy);
void SetRect(TRect& r, int left, int top, int right, int bottom);
void SetRectEmpty(TRect& r);
TPoint CenterPoint(const TRect& r);

enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
/// The subrange of TAlignment holding taLeftJustify and taRightJustify.
using TLeftRight = TAlignment;
enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
