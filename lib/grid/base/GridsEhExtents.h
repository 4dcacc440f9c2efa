// The row heights of a base grid kept as the rows that differ from the default height, so that
// a grid of a million rows that all have the default height holds nothing per row: its
// vertical extent is the default height times the count plus the deviations, and inserting,
// deleting and moving rows cost the number of deviating rows, not the number of rows.
#pragma once

#include <climits>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class TGridExtentsEh {
public:
  /// Some extent was set since the last Clear (the grid then reports its heights as assigned).
  bool IsAssigned() const { return FAssigned; }
  /// Every entry back to the default.
  void Clear() {
    FValues.clear();
    FAssigned = false;
  }
  int Get(int index, int defaultValue) const {
    auto it = FValues.find(index);
    return it == FValues.end() ? defaultValue : it->second;
  }
  void Set(int index, int value, int defaultValue);
  /// Inserts Amount default entries before Index (Amount > 0) or removes -Amount entries from
  /// Index on (Amount < 0); then drops every entry at or past NewCount.
  void Resize(int newCount, int index, int amount);
  /// The entry at From moves to To; the ones between shift by one.
  void Move(int from, int to);
  /// Sum over the entries [First, Last) of their span minus the default span, where a span is
  /// extent + Line, never below 0.
  std::int64_t DeviationSum(int first, int last, int defaultValue, int line) const;
  /// Number of entries that differ from the default.
  int DeviationCount() const { return int(FValues.size()); }
  /// The first index from Index on that has an extent of its own; INT_MAX when there is none.
  int NextDeviation(int index) const {
    auto it = FValues.lower_bound(index);
    return it == FValues.end() ? INT_MAX : it->first;
  }
  /// Every entry of [0, Count) in order.
  std::vector<int> ToVector(int count, int defaultValue) const;
  /// The entries of [0, Count) that differ from the default, as (index, extent) in index order:
  /// as many as were set, however many rows there are.
  std::vector<std::pair<int, int>> Deviations(int count) const;

private:
  std::map<int, int> FValues;  // index -> extent, only where it differs from the default
  bool FAssigned = false;
};
