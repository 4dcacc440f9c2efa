// Sparse row extents of the base grid (see GridsEhExtents.h).
#include "grid/base/GridsEhExtents.h"

#include <algorithm>

// Each call marks the list as assigned, even when nothing is stored. Storing the default height
// erases the entry, so the map only ever holds deviations. For example, Set(5, 20, 20) removes row
// 5 and leaves its height at the default.
void TGridExtentsEh::Set(int index, int value, int defaultValue) {
  FAssigned = true;
  if (value == defaultValue)
    FValues.erase(index);
  else
    FValues[index] = value;
}

// The map is rebuilt by index. Entries before Index keep their place. With Amount > 0, later
// entries move up. With Amount < 0, entries in [Index, Index - Amount) are dropped and later ones
// move down. For example, {3:30, 7:40} with Index 4 and Amount -2 becomes {3:30, 5:40}. Amount 0
// only trims entries at or past NewCount.
void TGridExtentsEh::Resize(int newCount, int index, int amount) {
  std::map<int, int> moved;
  for (const auto& [I, V] : FValues) {
    int n = I;
    if (amount > 0 && I >= index) n = I + amount;
    if (amount < 0 && I >= index) {
      if (I < index - amount) continue;  // removed
      n = I + amount;
    }
    if (n < newCount) moved.emplace(n, V);
  }
  FValues.swap(moved);
}

void TGridExtentsEh::Move(int from, int to) {
  if (from == to) return;
  std::map<int, int> moved;
  for (const auto& [I, V] : FValues) {
    int n = I;
    if (I == from)
      n = to;
    else if (from < to && I > from && I <= to)
      n = I - 1;
    else if (from > to && I >= to && I < from)
      n = I + 1;
    moved.emplace(n, V);
  }
  FValues.swap(moved);
}

std::int64_t TGridExtentsEh::DeviationSum(int first, int last, int defaultValue, int line) const {
  std::int64_t sum = 0;
  const int defSpan = std::max(0, defaultValue + line);
  for (auto it = FValues.lower_bound(first); it != FValues.end() && it->first < last; ++it)
    sum += std::max(0, it->second + line) - defSpan;
  return sum;
}

std::vector<int> TGridExtentsEh::ToVector(int count, int defaultValue) const {
  std::vector<int> out(std::max(0, count), defaultValue);
  for (const auto& [I, V] : FValues)
    if (I >= 0 && I < count) out[I] = V;
  return out;
}

std::vector<std::pair<int, int>> TGridExtentsEh::Deviations(int count) const {
  std::vector<std::pair<int, int>> out;
  // lower_bound(0) skips any negative index, so the result matches ToVector's range.
  for (auto it = FValues.lower_bound(0); it != FValues.end() && it->first < count; ++it) out.emplace_back(*it);
  return out;
}
