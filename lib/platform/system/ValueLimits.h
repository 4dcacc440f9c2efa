// The ranges in which sizes, positions, counts and font heights are kept where they are set
// (form text, a resource, a setter or a stored layout). Every value a real form uses lies far
// inside them, and with them no sum or product the controls compute can overflow int, nor can a
// hostile value make a control allocate more than the screen shows.
#pragma once

#include <algorithm>
#include <cstdint>

/// A window's width, height, left and top, and its size limits: the widget toolkit's own limit.
constexpr int kMaxControlExtent = 16777215;

/// A grid's column width, row height and line width, an edit button's width, in pixels: wider
/// than any screen, and small enough that sums of many of them stay inside int.
constexpr int kMaxCellExtent = 32767;

/// The text lines of a grid row, title or row panel.
constexpr int kMaxLineCount = 1000;

/// A font's height in pixels, either sign: far above any form's font, and small enough that
/// text measured and drawn in it stays cheap and its sums stay inside int.
constexpr int kMaxFontHeight = 2048;

/// The largest file a form resource is read from.
constexpr std::int64_t kMaxResourceFileBytes = 64 * 1024 * 1024;

/// How many screens wide and high a window's pixels may be (a window of its own, and the part
/// of a larger window control whose pixels are kept): a form made for a larger screen than the
/// present one keeps its size, and no window's pixels take more memory than four screens'.
constexpr int kMaxWindowScreens = 2;

/// The columns of a grid, and its fixed or pinned rows and columns. A grid's columns and its
/// pinned columns together, each as wide as kMaxCellExtent with a line as wide, still sum inside
/// int, and the widths it keeps for them take a few hundred kilobytes at most.
constexpr int kMaxGridColCount = 16384;

/// The fixed rows, the fixed columns and the pinned rows or columns of a grid: as many as it may
/// have columns, so that their extents sum inside int as well.
constexpr int kMaxGridFixedCount = kMaxGridColCount;

/// The rows of a grid: a hundred times the records a table is measured with. Row heights are kept
/// only where they differ from the default, so the rows allocate nothing each, and the sums over
/// all of them are taken in 64 bits.
constexpr int kMaxGridRowCount = 100000000;

// One helper for each kind of value, each with its range. A value that cannot be negative (a
// size, a count, a number of lines) is never kept negative: below its range it is 0.

/// A count (of columns, rows, fixed or frozen cells, items): [0, limit].
constexpr int ClampCount(long long value, int limit) {
  return static_cast<int>(std::clamp<long long>(value, 0, limit));
}

/// A number of text lines (of a row, a title, a footer, a drop-down list): [0, kMaxLineCount].
constexpr int ClampLineCount(long long value) { return ClampCount(value, kMaxLineCount); }

/// A grid's fixed, frozen or pinned count: [0, kMaxGridFixedCount].
constexpr int ClampFixedCount(long long value) { return ClampCount(value, kMaxGridFixedCount); }

/// A cell's extent: a column width, a row height, a line width, a margin, a button's or a panel's
/// width or height: [0, kMaxCellExtent].
constexpr int ClampCellExtent(long long value) {
  return static_cast<int>(std::clamp<long long>(value, 0, kMaxCellExtent));
}

/// The width of a drop-down list: a cell extent, or -1, which fits the list to its content. Any
/// other negative width is 0, which takes the owner's width, as every width at or below 0 does.
constexpr int ClampDropDownWidth(long long value) { return value == -1 ? -1 : ClampCellExtent(value); }

/// The text line a cell of a row panel starts on: [0, kMaxLineCount - 1].
constexpr int ClampLineIndex(long long value) { return ClampCount(value, kMaxLineCount - 1); }

/// A cell extent whose sign means something: [-kMaxCellExtent, kMaxCellExtent]. A grid cell's own
/// width or height, or the default one (0 or less hides the cell, and a negative one as much of
/// its grid line as well: -1 hides a hidden column's line of one pixel); a button's glyph margin
/// (negative: centred) and the spacing between its glyph and caption.
constexpr int ClampSignedCellExtent(long long value) {
  return static_cast<int>(std::clamp<long long>(value, -kMaxCellExtent, kMaxCellExtent));
}

/// The pixels of all a grid's scrolling cells together, or a place among them: [0, INT32_MAX].
/// Past int the scroll bar ends there.
constexpr int ClampScrollExtent(long long value) {
  return static_cast<int>(std::clamp<long long>(value, 0, INT32_MAX));
}

/// A window's width or height, or one of its size limits: [0, kMaxControlExtent].
constexpr int ClampControlSize(long long value) {
  return static_cast<int>(std::clamp<long long>(value, 0, kMaxControlExtent));
}

/// A window's left or top, which a place above or left of its parent's origin makes negative:
/// [-kMaxControlExtent, kMaxControlExtent].
constexpr int ClampControlPos(long long value) {
  return static_cast<int>(std::clamp<long long>(value, -kMaxControlExtent, kMaxControlExtent));
}

/// A font's height, whose sign says how it is measured (negative: the characters' height,
/// positive: the cell's): [-kMaxFontHeight, kMaxFontHeight].
constexpr int ClampFontHeight(long long value) {
  return static_cast<int>(std::clamp<long long>(value, -kMaxFontHeight, kMaxFontHeight));
}

/// value x m / d, rounded as MulDiv rounds, in 64 bits: exact for any value within a few times
/// the range of int. d = 0 leaves the value.
long long ScaleExact(long long value, int m, int d);

/// value x m / d, rounded as MulDiv rounds, kept inside [-limit, limit]: a scale far past int
/// stops at the limit instead of MulDiv's -1. d = 0 leaves the value.
int ScaleWithin(int value, int m, int d, int limit);
