// Sparse row extents: only deviating rows are held; inserting, deleting and moving rows shift
// them like the rows they belong to, and the deviation sum gives the extent without a pass.
#include "grid/base/GridsEhExtents.h"

#include <gtest/gtest.h>

namespace {

TEST(GridExtents, OnlyDeviationsAreHeldAndAssignedIsRemembered) {
  TGridExtentsEh e;
  EXPECT_FALSE(e.IsAssigned());
  e.Set(3, 24, 24);
  EXPECT_TRUE(e.IsAssigned());
  EXPECT_EQ(e.DeviationCount(), 0);
  e.Set(0, 30, 24);
  e.Set(5, 10, 24);
  EXPECT_EQ(e.Get(0, 24), 30);
  EXPECT_EQ(e.Get(4, 24), 24);
  EXPECT_EQ(e.DeviationCount(), 2);
  e.Set(5, 24, 24);
  EXPECT_EQ(e.DeviationCount(), 1);
  e.Clear();
  EXPECT_FALSE(e.IsAssigned());
  EXPECT_EQ(e.Get(0, 24), 24);
}

TEST(GridExtents, InsertDeleteAndMoveShiftTheRows) {
  struct TCase {
    const char* Name;
    void (*Act)(TGridExtentsEh&);
    std::vector<int> Expected;  // rows 0..5, default 1
  } cases[] = {
      {"insert two before row 2", [](TGridExtentsEh& e) { e.Resize(6, 2, 2); }, {9, 1, 1, 1, 8, 1}},
      {"delete row 1", [](TGridExtentsEh& e) { e.Resize(6, 1, -1); }, {9, 8, 1, 7, 1, 1}},
      {"delete the deviating row", [](TGridExtentsEh& e) { e.Resize(6, 2, -1); }, {9, 1, 1, 7, 1, 1}},
      {"truncate", [](TGridExtentsEh& e) { e.Resize(3, 3, 0); }, {9, 1, 8, 1, 1, 1}},
      {"move row 2 to 0", [](TGridExtentsEh& e) { e.Move(2, 0); }, {8, 9, 1, 1, 7, 1}},
      {"move row 0 to 4", [](TGridExtentsEh& e) { e.Move(0, 4); }, {1, 8, 1, 7, 9, 1}},
  };
  for (const TCase& c : cases) {
    TGridExtentsEh e;
    e.Set(0, 9, 1);
    e.Set(2, 8, 1);
    e.Set(4, 7, 1);
    c.Act(e);
    EXPECT_EQ(e.ToVector(6, 1), c.Expected) << c.Name;
  }
}

TEST(GridExtents, DeviationSumCountsSpansInARange) {
  TGridExtentsEh e;
  e.Set(0, 30, 20);
  e.Set(10, 25, 20);
  e.Set(11, -1, 20);  // a hidden row spans nothing
  EXPECT_EQ(e.DeviationSum(1, 1000000, 20, 1), 5 - 21);
  EXPECT_EQ(e.DeviationSum(0, 1, 20, 1), 10);
  EXPECT_EQ(e.DeviationSum(12, 1000000, 20, 1), 0);
}

}  // namespace
