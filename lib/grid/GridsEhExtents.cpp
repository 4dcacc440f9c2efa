// Sparse row extents of the base grid (see GridsEhExtents.h).
#include "grid/GridsEhExtents.h"

#include <algorithm>

// Only values that differ from Default are stored, so the map stays sparse; storing the default
// erases the entry, yet FAssigned still turns true.
void TGridExtentsEh::Set(int Index, int Value, int Default) {
  FAssigned = true;
  if (Value == Default)
    FValues.erase(Index);
  else
    FValues[Index] = Value;
}

// Shifts stored indexes to follow an insertion (Amount > 0) or a deletion (Amount < 0) at Index,
// then drops entries that land at or past NewCount. For example, Index 2 and Amount -3 remove
// entries 2 to 4 and move entry 6 to 3.
void TGridExtentsEh::Resize(int NewCount, int Index, int Amount) {
  std::map<int, int> Moved;
  for (const auto& [I, V] : FValues) {
    int N = I;
    if (Amount > 0 && I >= Index) N = I + Amount;
    if (Amount < 0 && I >= Index) {
      if (I < Index - Amount) continue;  // removed
      N = I + Amount;
    }
    if (N < NewCount) Moved.emplace(N, V);
  }
  FValues.swap(Moved);
}

void TGridExtentsEh::Move(int From, int To) {
  if (From == To) return;
  std::map<int, int> Moved;
  for (const auto& [I, V] : FValues) {
    int N = I;
    if (I == From)
      N = To;
    else if (From < To && I > From && I <= To)
      N = I - 1;
    else if (From > To && I >= To && I < From)
      N = I + 1;
    Moved.emplace(N, V);
  }
  FValues.swap(Moved);
}

std::int64_t TGridExtentsEh::DeviationSum(int First, int Last, int Default, int Line) const {
  std::int64_t Sum = 0;
  const int DefSpan = std::max(0, Default + Line);
  for (auto It = FValues.lower_bound(First); It != FValues.end() && It->first < Last; ++It)
    Sum += std::max(0, It->second + Line) - DefSpan;
  return Sum;
}

std::vector<int> TGridExtentsEh::ToVector(int Count, int Default) const {
  std::vector<int> Out(std::max(0, Count), Default);
  for (const auto& [I, V] : FValues)
    if (I >= 0 && I < Count) Out[I] = V;
  return Out;
}
