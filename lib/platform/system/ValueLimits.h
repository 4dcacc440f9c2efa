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

/// value kept inside [-limit, limit].
constexpr int ClampExtent(long long value, int limit) {
  return static_cast<int>(std::clamp<long long>(value, -static_cast<long long>(limit), limit));
}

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
