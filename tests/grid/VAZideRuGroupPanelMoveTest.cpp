// Titles moved over the group panel of the data grid with the mouse: a column title dragged up
// from the titles becomes a level at the move line's place, a level's button moves among the
// levels, leaves the panel to ungroup its column or comes back, and a cancelled move changes
// nothing; the drag prompt of an empty panel stands at the panel's reading start.
#include "VAZideRuTestSupport.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

namespace {

struct GroupPanelMoveFixture : GridFixture {
  TVAZideRuDataGroupsEh* Groups() { return Grid->GetDataGrouping(); }

  void SetUp() override {
    GridFixture::SetUp();
    auto t = std::make_unique<TMemTableEh>(nullptr);
    for (const char* name : {"Grp", "Sub", "Id"}) t->GetFieldDefs()->Add(QString::fromLatin1(name), ftInteger);
    t->CreateDataSet();
    for (int i = 1; i <= 4; i++) {
      t->Append();
      t->FieldByName(QStringLiteral("Grp"))->SetAsInteger(i % 2);
      t->FieldByName(QStringLiteral("Sub"))->SetAsInteger(i % 3);
      t->FieldByName(QStringLiteral("Id"))->SetAsInteger(i);
      t->Post();
    }
    t->First();
    for (const char* name : {"Grp", "Sub", "Id"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
    Attach(std::move(t));
    Groups()->SetDefaultStateExpanded(true);
    Groups()->SetActive(true);
    Groups()->SetGroupPanelVisible(true);
    Grid->SetFocus();
    QApplication::processEvents();
  }
  TColumnEh* Column(const char* field) {
    for (int i = 0; i < Grid->GetColumns()->GetCount(); i++)
      if (Grid->GetColumns()->GetColumn(i)->GetFieldName() == QString::fromLatin1(field))
        return Grid->GetColumns()->GetColumn(i);
    return nullptr;
  }
  void Send(UINT msg, WPARAM keys, TPoint p) { Grid->Perform(msg, keys, MAKELPARAM(p.X, p.Y)); }
  /// The active levels by field name, in panel order.
  String Levels() {
    QStringList names;
    for (int i = 0; i < Groups()->ActiveGroupLevelsCount(); i++)
      names << Groups()->ActiveGroupLevels(i)->GetColumn()->GetFieldName();
    return names.join(QLatin1Char(' '));
  }
  TRect Button(int index) { return Groups()->ActiveGroupLevels(index)->GetGroupPanelRect(); }
  TPoint TitleCenter(const char* field) {
    const TRect r = Grid->CellRect(Grid->GetIndicatorOffset() + Column(field)->GetIndex(), Grid->GetTitleRows() - 1);
    return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  /// Presses on a column's title and drags it past the move threshold among the titles.
  void PressTitle(const char* field) {
    const TPoint from = TitleCenter(field);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, from);
    Send(WM_MOUSEMOVE, MK_LBUTTON, TPoint(from.X + 6, from.Y));
    ASSERT_EQ(Grid->GetGridState(), gsColMoving);
  }
  void PressButton(int index) {
    const TRect r = Button(index);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  }
  void GroupBy(std::initializer_list<const char*> fields) {
    for (const char* f : fields) {
      Groups()->AddLevel()->SetColumn(Column(f));
      Column(f)->SetVisible(false);
    }
    Grid->GroupPanelVisibleChanged();
    QApplication::processEvents();
  }
};

}  // namespace

TEST_F(GroupPanelMoveFixture, TitlesAndLevelsDroppedInThePanelTakeTheMoveLinesPlace) {
  enum TWhere { kBeforeFirst, kBetween, kAfterLast };
  struct TCase {
    const char* Name;
    bool TitleButtons;     // level titles are buttons: the move starts past the threshold
    const char* Dragged;   // a column title, or nullptr for the level button at Level
    int Level;
    TWhere Where;
    const char* Levels;
    const char* Hidden;    // the columns hidden afterwards
  } cases[] = {
      {"title before the first level", false, "Id", -1, kBeforeFirst, "Id Grp Sub", "Grp Sub Id"},
      {"title between the levels", false, "Id", -1, kBetween, "Grp Id Sub", "Grp Sub Id"},
      {"title after the last level", true, "Id", -1, kAfterLast, "Grp Sub Id", "Grp Sub Id"},
      {"first level to the end", false, nullptr, 0, kAfterLast, "Sub Grp", "Grp Sub"},
      {"last level to the start", false, nullptr, 1, kBeforeFirst, "Sub Grp", "Grp Sub"},
      {"first level to its own place", true, nullptr, 0, kBetween, "Grp Sub", "Grp Sub"},
      {"last level right of itself", false, nullptr, 1, kAfterLast, "Grp Sub", "Grp Sub"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Groups()->GetGroupLevels()->Clear();
    for (const char* f : {"Grp", "Sub", "Id"}) {
      Column(f)->SetVisible(true);
      Column(f)->GetTitle()->SetTitleButton(c.TitleButtons);
    }
    GroupBy({"Grp", "Sub"});
    const TRect first = Button(0), last = Button(1);
    const int y = (first.Top + first.Bottom) / 2;
    const int x = c.Where == kBeforeFirst ? first.Left + 2 : c.Where == kBetween ? first.Right + 2 : last.Right + 8;
    if (c.Dragged) {
      PressTitle(c.Dragged);
    } else {
      PressButton(c.Level);
      const TRect r = Button(c.Level);
      Send(WM_MOUSEMOVE, MK_LBUTTON, TPoint(r.Left + r.Width() / 2 + 5, y));
    }
    Send(WM_MOUSEMOVE, MK_LBUTTON, TPoint(x, y));
    EXPECT_EQ(Grid->GetVAZideRuState(), dgsGroupPanelTitleMoving);
    EXPECT_EQ(Grid->GetGridState(), gsNormal) << "the column move gave way to the panel's";
    EXPECT_TRUE(GetMoveLineEh()->GetVisible());
    Send(WM_LBUTTONUP, 0, TPoint(x, y));
    EXPECT_EQ(Levels(), QString::fromLatin1(c.Levels));
    QStringList hidden;
    for (const char* f : {"Grp", "Sub", "Id"})
      if (!Column(f)->GetVisible()) hidden << QString::fromLatin1(f);
    EXPECT_EQ(hidden.join(QLatin1Char(' ')), QString::fromLatin1(c.Hidden));
    EXPECT_EQ(Grid->GetVAZideRuState(), dgsNormal);
    EXPECT_FALSE(GetMoveLineEh()->GetVisible());
    EXPECT_EQ(GetCaptureControl(), nullptr);
  }
}

TEST_F(GroupPanelMoveFixture, ALevelLeavesThePanelAsItsColumnAndComesBackAsTheLevel) {
  GroupBy({"Grp", "Sub"});
  const TPoint titles = TitleCenter("Id");
  // Out of the panel and dropped among the titles: the level goes, its column comes back.
  PressButton(1);
  Send(WM_MOUSEMOVE, MK_LBUTTON, titles);
  EXPECT_EQ(Grid->GetGridState(), gsColMoving);
  EXPECT_EQ(Grid->GetVAZideRuState(), dgsNormal);
  Send(WM_LBUTTONUP, 0, titles);
  EXPECT_EQ(Levels(), QStringLiteral("Grp"));
  EXPECT_TRUE(Column("Sub")->GetVisible());

  // Out and back in before the release: still a level, now at the place it was dropped.
  GroupBy({"Sub"});
  ASSERT_EQ(Levels(), QStringLiteral("Grp Sub"));
  PressButton(1);
  Send(WM_MOUSEMOVE, MK_LBUTTON, titles);
  ASSERT_EQ(Grid->GetGridState(), gsColMoving);
  const TRect first = Button(0);
  const TPoint start(first.Left + 2, (first.Top + first.Bottom) / 2);
  Send(WM_MOUSEMOVE, MK_LBUTTON, start);
  EXPECT_EQ(Grid->GetVAZideRuState(), dgsGroupPanelTitleMoving);
  Send(WM_LBUTTONUP, 0, start);
  EXPECT_EQ(Levels(), QStringLiteral("Sub Grp"));
  EXPECT_FALSE(Column("Sub")->GetVisible());
}

TEST_F(GroupPanelMoveFixture, ACancelledMoveChangesNothing) {
  GroupBy({"Grp"});
  for (bool fromTitles : {true, false}) {
    SCOPED_TRACE(fromTitles);
    if (fromTitles)
      PressTitle("Id");
    else
      PressButton(0);
    const TRect r = Button(0);
    const TPoint after(r.Right + 8, (r.Top + r.Bottom) / 2);
    Send(WM_MOUSEMOVE, MK_LBUTTON, after);
    ASSERT_EQ(Grid->GetVAZideRuState(), dgsGroupPanelTitleMoving);
    Grid->Perform(WM_CANCELMODE, 0, 0);
    EXPECT_EQ(Grid->GetVAZideRuState(), dgsNormal);
    EXPECT_FALSE(GetMoveLineEh()->GetVisible());
    Send(WM_LBUTTONUP, 0, after);
    EXPECT_EQ(Levels(), QStringLiteral("Grp"));
    EXPECT_TRUE(Column("Id")->GetVisible());
  }
}

TEST_F(GroupPanelMoveFixture, TheEmptyPanelsPromptStartsAtTheReadingStart) {
  ASSERT_EQ(Groups()->ActiveGroupLevelsCount(), 0);
  // The columns of prompt pixels (well apart from the panel's colour) in the panel's rows.
  auto promptSpan = [&] {
    TBitmap bmp;
    bmp.SetSize(Grid->GetClientWidth(), Grid->GetClientHeight());
    Grid->PaintTo(bmp.GetCanvas());
    const QImage& img = bmp.Image();
    const int panel = qGray(img.pixel(Grid->GetClientWidth() / 2, 2));
    int left = Grid->GetClientWidth(), right = -1;
    for (int y = 2; y < Grid->OutBoundaryData()->GetTopIndent() - 2; y++)
      for (int x = 0; x < Grid->GetClientWidth(); x++)
        if (std::abs(qGray(img.pixel(x, y)) - panel) > 40) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    return std::make_pair(left, right);
  };
  const int margin = Grid->OutBoundaryData()->GetTopIndent() / 6;
  const auto [ltrLeft, ltrRight] = promptSpan();
  ASSERT_GT(ltrRight, ltrLeft) << "the prompt is written";
  EXPECT_NEAR(ltrLeft, margin, 2);
  Grid->SetBiDiMode(bdRightToLeft);
  QApplication::processEvents();
  const auto [rtlLeft, rtlRight] = promptSpan();
  const int width = Grid->GetClientWidth();
  EXPECT_NEAR(rtlRight, width - 1 - margin, 2) << "written from the panel's right edge";
  EXPECT_EQ(rtlRight - rtlLeft, ltrRight - ltrLeft) << "the same text";
}
