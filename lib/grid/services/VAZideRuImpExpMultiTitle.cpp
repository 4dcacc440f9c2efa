// The grid of a multi-level title as the HTML and RTF exports write it: the title tree's nodes
// over the exported columns level by level, with each merged title's column and row spans and
// the entries it covers cleared.
#include "VAZideRuImpExp.h"

#include <algorithm>

namespace {

/// The title node of each column as the tree's leaves and their heights; false when the grid
/// has no title tree laid out yet.
bool ReadLeafTitleNodes(TCustomVAZideRu* grid, TColumnsEhList* columns, std::vector<THeadTreeNode*>& nodes,
                        std::vector<int>& heights) {
  const int count = columns->Count();
  nodes.assign(size_t(count), nullptr);
  heights.assign(size_t(count), 0);
  for (int i = 0; i < count; ++i) {
    THeadTreeNode* leaf = grid->GetColumnTitleNode(columns->GetColumn(i)->GetIndex());
    if (!leaf) return false;
    nodes[size_t(i)] = leaf;
    heights[size_t(i)] = leaf->Height;
  }
  return true;
}

/// Moves the columns whose accumulated height is the smallest up to their parents; false when
/// none of them has a parent.
bool ClimbLowestTitles(std::vector<THeadTreeNode*>& nodes, std::vector<int>& heights) {
  const int smallest = *std::min_element(heights.begin(), heights.end());
  bool moved = false;
  for (size_t i = 0; i < nodes.size(); ++i) {
    THeadTreeNode* host = nodes[i]->Host;
    if (heights[i] != smallest || !host) continue;
    nodes[i] = host;
    heights[i] += host->Height;
    moved = true;
  }
  return moved;
}

/// The level entry at (l, i) spans the rows below and the columns right of it that show the
/// same node; the entries it covers are cleared.
void MergeTitleEntry(TMultiTitleLevelsEh& levels, int l, int i) {
  const int count = int(levels[size_t(l)].size());
  TMultiTitleEntryEh& entry = levels[size_t(l)][size_t(i)];
  int rows = 1;
  while (l - rows >= 0 && levels[size_t(l - rows)][size_t(i)].Node == entry.Node) ++rows;
  int cols = 1;
  while (i + cols < count && levels[size_t(l)][size_t(i + cols)].Node == entry.Node) ++cols;
  entry.RowSpan = rows;
  entry.ColSpan = cols;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      if (r != 0 || c != 0) levels[size_t(l - r)][size_t(i + c)].Node = nullptr;
}

}  // namespace

TMultiTitleLevelsEh BuildMultiTitleLevels(TCustomVAZideRu* grid, TColumnsEhList* columns) {
  TMultiTitleLevelsEh levels;
  const int count = columns->Count();
  if (!grid->IsUseMultiTitle() || count == 0) return levels;
  std::vector<THeadTreeNode*> nodes;
  std::vector<int> heights;
  if (!ReadLeafTitleNodes(grid, columns, nodes, heights)) return levels;  // single-level titles
  // Climb from the leaves: the columns whose accumulated height is the smallest move up to their
  // parent together, so a title over columns of different depths is reached on one level.
  for (bool first = true;; first = false) {
    std::vector<TMultiTitleEntryEh> level(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) level[size_t(i)].Node = nodes[size_t(i)];
    const bool moved = ClimbLowestTitles(nodes, heights);
    if (!moved && !first) break;
    levels.push_back(std::move(level));
    if (!moved) break;
  }
  // Spans, top level first, so that an entry a span above already covers is cleared before it
  // is looked at.
  for (int l = int(levels.size()) - 1; l >= 0; --l)
    for (int i = 0; i < count; ++i)
      if (levels[size_t(l)][size_t(i)].Node) MergeTitleEntry(levels, l, i);
  return levels;
}
