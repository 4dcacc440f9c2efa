// Sparse row extents: only deviating rows are held; inserting, deleting and moving rows shift
// them like the rows they belong to, and the deviation sum gives the extent without a pass.
#include <gtest/gtest.h>

#include "grid/GridsEhExtents.h"

namespace {

TEST(GridExtents, OnlyDeviationsAreHeldAndAssignedIsRemembered) {
  TGridExtentsEh E;
  EXPECT_FALSE(E.IsAssigned());
  E.Set(3, 24, 24);
  EXPECT_TRUE(E.IsAssigned());
  EXPECT_EQ(E.DeviationCount(), 0);
  E.Set(0, 30, 24);
  E.Set(5, 10, 24);
  EXPECT_EQ(E.Get(0, 24), 30);
  EXPECT_EQ(E.Get(4, 24), 24);
  EXPECT_EQ(E.DeviationCount(), 2);
  E.Set(5, 24, 24);
  EXPECT_EQ(E.DeviationCount(), 1);
  E.Clear();
  EXPECT_FALSE(E.IsAssigned());
  EXPECT_EQ(E.Get(0, 24), 24);
}

TEST(GridExtents, InsertDeleteAndMoveShiftTheRows) {
  struct Case {
    const char* Name;
    void (*Act)(TGridExtentsEh&);
    std::vector<int> Expected;  // rows 0..5, default 1
  } Cases[] = {
      {"insert two before row 2", [](TGridExtentsEh& E) { E.Resize(6, 2, 2); }, {9, 1, 1, 1, 8, 1}},
      {"delete row 1", [](TGridExtentsEh& E) { E.Resize(6, 1, -1); }, {9, 8, 1, 7, 1, 1}},
      {"delete the deviating row", [](TGridExtentsEh& E) { E.Resize(6, 2, -1); }, {9, 1, 1, 7, 1, 1}},
      {"truncate", [](TGridExtentsEh& E) { E.Resize(3, 3, 0); }, {9, 1, 8, 1, 1, 1}},
      {"move row 2 to 0", [](TGridExtentsEh& E) { E.Move(2, 0); }, {8, 9, 1, 1, 7, 1}},
      {"move row 0 to 4", [](TGridExtentsEh& E) { E.Move(0, 4); }, {1, 8, 1, 7, 9, 1}},
  };
  for (const Case& C : Cases) {
    TGridExtentsEh E;
    E.Set(0, 9, 1);
    E.Set(2, 8, 1);
    E.Set(4, 7, 1);
    C.Act(E);
    EXPECT_EQ(E.ToVector(6, 1), C.Expected) << C.Name;
  }
}

TEST(GridExtents, DeviationSumCountsSpansInARange) {
  TGridExtentsEh E;
  E.Set(0, 30, 20);
  E.Set(10, 25, 20);
  E.Set(11, -1, 20);  // a hidden row spans nothing
  EXPECT_EQ(E.DeviationSum(1, 1000000, 20, 1), 5 - 21);
  EXPECT_EQ(E.DeviationSum(0, 1, 20, 1), 10);
  EXPECT_EQ(E.DeviationSum(12, 1000000, 20, 1), 0);
}

}  // namespace
