// The text search over a grid's records: directions, matching kinds, case, all fields, and the
// position kept when nothing is found.
#include "VAZideRuTestSupport.h"
#include "grid/datagrid/DbUtilsEh.h"

#include <gtest/gtest.h>

namespace {

struct LocateFixture : GridFixture {
  void SetUp() override {
    GridFixture::SetUp();
    for (const char* name : {"Id", "Name", "Price"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromUtf8(name));
    Attach(MakeGridTable(5));
    // Records 1 and 4 hold the same name in different case. This lets the cases tell
    // case-sensitive matching from case-insensitive matching.
    const char* names[] = {"Щука", "карась", "Окунь", "щука", "Ёрш"};
    for (int i = 0; i < 5; ++i) {
      // Each record is found by its Id and edited in place, so the names go to records 1..5 in
      // order wherever the table stood.
      ASSERT_TRUE(Table->Locate(QStringLiteral("Id"), Variant(i + 1), {}));
      Table->Edit();
      Table->FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromUtf8(names[i]));
      Table->Post();
    }
  }
  int CurrentId() { return Table->FieldByName(QStringLiteral("Id"))->GetAsInteger(); }
  void GoToId(int id) { ASSERT_TRUE(Table->Locate(QStringLiteral("Id"), Variant(id), {})); }
};

TEST_F(LocateFixture, FindsByDirectionMatchingAndCase) {
  struct TCase {
    const char* Name;
    int StartId;
    const char* Field;
    const char* Text;
    TLocateTextOptionsEh Options;
    TLocateTextDirectionEh Direction;
    TLocateTextMatchingEh Matching;
    bool Found;
    int Id;  // the record after the search
  } cases[] = {
      {"down skips the current record", 1, "Name", "Щука", {}, ltdDownEh, ltmWholeEh, false, 1},
      {"down, case-insensitive", 1, "Name", "Щука", {ltoCaseInsensitiveEh}, ltdDownEh, ltmWholeEh, true, 4},
      {"all starts at the first record", 4, "Name", "щука", {ltoCaseInsensitiveEh}, ltdAllEh, ltmWholeEh, true, 1},
      {"up", 5, "Name", "Окунь", {}, ltdUpEh, ltmWholeEh, true, 3},
      {"up stops at the beginning", 2, "Name", "Ёрш", {}, ltdUpEh, ltmAnyPartEh, false, 2},
      {"any part", 1, "Name", "рас", {}, ltdDownEh, ltmAnyPartEh, true, 2},
      {"from the beginning", 1, "Name", "рас", {}, ltdDownEh, ltmFromBegingEh, false, 1},
      {"display text", 1, "Price", "4,5", {ltoMatchFormatEh}, ltdDownEh, ltmWholeEh, true, 3},
      {"field text", 1, "Price", "7,5", {}, ltdDownEh, ltmWholeEh, true, 5},
  };
  // Each case starts from its own record. A failed search must leave the position at StartId, as
  // the first, fifth and seventh cases check.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    GoToId(c.StartId);
    EXPECT_EQ(LocateDatasetTextEh(Grid, QString::fromUtf8(c.Field), QString::fromUtf8(c.Text), c.Options, c.Direction,
                                  c.Matching, lttInAllNodesEh),
              c.Found);
    EXPECT_EQ(CurrentId(), c.Id);
    // No search, found or not, may leave the table's controls disabled.
    EXPECT_FALSE(Table->ControlsDisabled());
  }
}

TEST_F(LocateFixture, AllFieldsWalksCellByCellAndSelectsTheFoundColumn) {
  GoToId(1);
  // The walk starts at column 0, the Id cell of record 1.
  Grid->SetSelectedIndex(0);
  // From (1, Id) the next cells are (1, Name) "Щука", (1, Price) "1,5", (2, Id) "2" ...
  EXPECT_TRUE(LocateDatasetTextEh(Grid, String(), QStringLiteral("2"), {ltoAllFieldsEh}, ltdDownEh, ltmWholeEh,
                                  lttInAllNodesEh));
  EXPECT_EQ(CurrentId(), 2);
  // The text "2" is found in record 2's Id cell, so the selected column stays 0.
  EXPECT_EQ(Grid->GetSelectedIndex(), 0);
  EXPECT_TRUE(LocateDatasetTextEh(Grid, String(), QString::fromUtf8("Ёрш"), {ltoAllFieldsEh}, ltdDownEh, ltmWholeEh,
                                  lttInAllNodesEh));
  EXPECT_EQ(CurrentId(), 5);
  // The match is in record 5's Name cell, so the selection moves to column 1.
  EXPECT_EQ(Grid->GetSelectedIndex(), 1);
  // Upwards from (5, Name) the previous cell is (5, Id) "5".
  EXPECT_TRUE(LocateDatasetTextEh(Grid, String(), QStringLiteral("1,5"), {ltoAllFieldsEh, ltoMatchFormatEh}, ltdUpEh,
                                  ltmWholeEh, lttInAllNodesEh));
  EXPECT_EQ(CurrentId(), 1);
  // Walking up ends in record 1's Price cell, column 2, whose formatted text matches.
  EXPECT_EQ(Grid->GetSelectedIndex(), 2);
}

}  // namespace
