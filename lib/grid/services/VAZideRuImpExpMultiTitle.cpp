// The grid of a multi-level title as the HTML and RTF exports write it: the title tree's nodes
// over the exported columns level by level, with each merged title's column and row spans and
// the entries it covers cleared.
#include "VAZideRuImpExp.h"

#include <algorithm>

TMultiTitleLevelsEh BuildMultiTitleLevels(TCustomVAZideRu* grid, TColumnsEhList* columns) {
  TMultiTitleLevelsEh levels;
  const int count = columns->Count();
  if (!grid->IsUseMultiTitle() || count == 0) return levels;
  std::vector<THeadTreeNode*> nodes(size_t(count), nullptr);
  std::vector<int> heights(size_t(count), 0);
  for (int i = 0; i < count; ++i) {
    THeadTreeNode* leaf = grid->GetColumnTitleNode(columns->GetColumn(i)->GetIndex());
    if (!leaf) return levels;  // no title tree laid out yet: single-level titles
    nodes[size_t(i)] = leaf;
    heights[size_t(i)] = leaf->Height;
  }
  // Climb from the leaves: the columns whose accumulated height is the smallest move up to their
  // parent together, so a title over columns of different depths is reached on one level.
  for (bool first = true;; first = false) {
    std::vector<TMultiTitleEntryEh> level(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) level[size_t(i)].Node = nodes[size_t(i)];
    const int smallest = *std::min_element(heights.begin(), heights.end());
    bool moved = false;
    for (int i = 0; i < count; ++i) {
      THeadTreeNode* host = nodes[size_t(i)]->Host;
      if (heights[size_t(i)] != smallest || !host) continue;
      nodes[size_t(i)] = host;
      heights[size_t(i)] += host->Height;
      moved = true;
    }
    if (!moved && !first) break;
    levels.push_back(std::move(level));
    if (!moved) break;
  }
  // Spans, top level first, so that an entry a span above already covers is cleared before it
  // is looked at.
  for (int l = int(levels.size()) - 1; l >= 0; --l) {
    for (int i = 0; i < count; ++i) {
      TMultiTitleEntryEh& entry = levels[size_t(l)][size_t(i)];
      if (!entry.Node) continue;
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
  }
  return levels;
}
