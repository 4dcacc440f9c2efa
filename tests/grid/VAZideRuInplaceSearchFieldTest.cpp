// The in-place search tells the grid's search which field the typed text is sought in, so that a
// program that replaces the search through the centre knows the field; the default search still
// finds the record in that column.
#include "VAZideRuTestSupport.h"

#include <QApplication>

#include <utility>
#include <vector>

namespace {

/// A centre that notes the field and text of every search and lets the default search run.
class TFieldNotingCenter : public TVAZideRuCenter {
public:
  bool LocateText(TCustomVAZideRu* grid, const String& fieldName, const String& text, TLocateTextOptionsEh options,
                  TLocateTextDirectionEh direction, TLocateTextMatchingEh matching,
                  TLocateTextTreeFindRangeEh treeFindRange) override {
    Calls.emplace_back(fieldName, text);
    return TVAZideRuCenter::LocateText(grid, fieldName, text, options, direction, matching, treeFindRange);
  }
  std::vector<std::pair<String, String>> Calls;
};

struct SearchFieldFixture : GridFixture {
  TFieldNotingCenter Center;
  void SetUp() override {
    GridFixture::SetUp();
    for (const char* name : {"Id", "Name", "Price"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
    Attach(MakeGridTable(5));
    Grid->SetCenter(&Center);
  }
  void TearDown() override {
    Grid->StopInplaceSearch();
    Grid->SetCenter(VAZideRuCenter());
    GridFixture::TearDown();
  }
};

TEST_F(SearchFieldFixture, SearchIsToldTheCurrentColumnsField) {
  struct TCase {
    int Column;
    const char* Typed;
    const char* Field;
    int FoundId;
  } const cases[] = {
      {1, "r3", "Name", 3},
      {2, "4", "Price", 3},  // 4.5 is the third record's price
      {0, "5", "Id", 5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Field);
    Grid->StopInplaceSearch();
    Table->First();
    Grid->SetSelectedIndex(c.Column);
    Center.Calls.clear();
    Grid->StartInplaceSearch(QString::fromLatin1(c.Typed), -1, ltdAllEh);
    ASSERT_EQ(Center.Calls.size(), 1u);
    EXPECT_EQ(Center.Calls[0].first, QString::fromLatin1(c.Field));
    EXPECT_EQ(Center.Calls[0].second, QString::fromLatin1(c.Typed));
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Id"))->GetAsInteger(), c.FoundId);
    EXPECT_EQ(Grid->GetSelectedIndex(), c.Column) << "the search stays in the column";
  }
}

}  // namespace
