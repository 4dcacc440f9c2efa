// The in-title filter on a grouped grid and in the places the plain filter tests do not reach: a
// grid grouped by one column and filtered by another through its filter row (the group rows
// follow the filter, keep their expansion and still take keys and clicks), the lists that open
// from the group panel's level buttons, the pressed look of a filter button, the wheel and the
// cancel-mode message while a list is open, and the filter row of a row-panel grid.
#include "grid/datagrid/VAZideRuSTFilter.h"

#include "EditTestSupport.h"
#include "StationTestTable.h"
#include "VAZideRuTestSupport.h"
#include "system/ScopeGuard.h"
#include "ui/Messages.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

enum { kStation, kKind, kValue, kId };

/// Station, Kind, Value, Id: East {6 V, 7 C}, North {1 V, 2 C, 4 V}, South {3 V, 5 C}, West {8 C};
/// each row's Value is ten times its Id.
std::unique_ptr<TMemTableEh> MakeGroupFilterTable() {
  return MakeNumberedStationTable({{"North", "Voltage", 10},
                                   {"North", "Current", 20},
                                   {"South", "Voltage", 30},
                                   {"North", "Voltage", 40},
                                   {"South", "Current", 50},
                                   {"East", "Voltage", 60},
                                   {"East", "Current", 70},
                                   {"West", "Current", 80}});
}

struct GroupFilterFixture : GridFixture {
  void SetUp() override {
    GridFixture::SetUp();
    for (const char* name : {"Station", "Kind", "Value", "Id"}) {
      TColumnEh* c = Grid->GetColumns()->Add();
      c->SetFieldName(QString::fromLatin1(name));
      c->SetWidth(90);
    }
    Grid->GetSTFilter()->SetVisible(true);
    Attach(MakeGroupFilterTable());
    Grid->SetFocus();
    Settle();
  }
  TVAZideRuDataGroupsEh* Groups() { return Grid->GetDataGrouping(); }
  void GroupByStation() {
    Groups()->SetDefaultStateExpanded(true);
    Groups()->SetGroupPanelVisible(true);
    Groups()->AddLevel()->SetColumn(Grid->GetColumns()->GetColumn(kStation));
    Groups()->SetActive(true);
    Settle();
  }
  TSTColumnFilterEh* Filter(int column) { return Grid->GetColumns()->GetColumn(column)->GetSTFilter(); }
  TInplaceFilterEditEh* Editor() { return Grid->GetFilterEditor(); }
  /// The rows the grid shows: a group row as [key:records under it], with "-" when closed.
  String Visible() {
    TGridGroupDataTreeEh* tree = Groups()->GetGroupDataTree();
    QStringList parts;
    for (int i = 0; i < tree->GetVisibleCount(); i++) {
      TGroupDataTreeNodeEh* n = tree->GetFlatVisibleItem(i);
      if (n->IsGroup()) {
        parts << QStringLiteral("[%1:%2%3]").arg(VarToStr(n->KeyValue)).arg(n->Count()).arg(n->Expanded() ? "" : "-");
        continue;
      }
      Table->InstantReadEnter(n->RecordViewNo);
      parts << Table->FieldByName(QStringLiteral("Id"))->GetAsString();
      Table->InstantReadLeave();
    }
    return parts.join(QLatin1Char(' '));
  }
  /// Clicks the filter-row cell of a column, types the text over what it holds and presses Enter.
  void TypeCondition(int column, const QString& text) {
    Click(FilterCellPoint(column, 10));
    ASSERT_TRUE(Editor() && Editor()->GetVisible());
    ASSERT_EQ(Grid->GetFilterCol(), column);
    Editor()->SelectAll();
    if (text.isEmpty()) SendKey(Editor(), Qt::Key_Backspace, QString(QChar(8)));
    TypeText(Editor(), text);
    PressEnter(Editor());
    Settle();
  }
  TPoint FilterCellPoint(int column, int dx) {
    const TRect r = Grid->CellRect(Grid->DataToRawColumn(column), Offset() - 1);
    return TPoint(dx >= 0 ? r.Left + dx : r.Right + dx, (r.Top + r.Bottom) / 2);
  }
  /// A point on the sign of the group row shown at the visible row.
  TPoint GroupSign(int visibleRow) {
    const TRect r = Grid->CalcRectForGroupCell(Offset() + visibleRow);
    const TRect cell = Grid->CellRect(Grid->GetIndicatorOffset(), Offset() + visibleRow);
    return TPoint(r.Left + 9, (cell.Top + cell.Bottom) / 2);
  }
  void Press(TPoint p) {
    Grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.X, p.Y));
    Settle();
  }
  void Release(TPoint p) {
    Grid->Perform(WM_LBUTTONUP, 0, MAKELPARAM(p.X, p.Y));
    Settle();
  }
  void Click(TPoint p) {
    Press(p);
    Release(p);
  }
  void GridKey(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    SendKey(Grid, qtKey, QString(), mods);
    Settle();
  }
};

}  // namespace

// ---- a grouped grid filtered through its filter row ----

TEST_F(GroupFilterFixture, GroupRowsFollowTheFilterRowAndKeepTheirExpansion) {
  GroupByStation();
  ASSERT_EQ(Visible().toStdString(), std::string("[East:2] 6 7 [North:3] 1 2 4 [South:2] 3 5 [West:1] 8"));
  Click(GroupSign(0));  // East closes before any filter
  ASSERT_EQ(Visible().toStdString(), std::string("[East:2-] [North:3] 1 2 4 [South:2] 3 5 [West:1] 8"));
  const struct {
    const char* Typed;
    const char* Visible;
  } steps[] = {
      {"=Voltage", "[East:1-] [North:2] 1 4 [South:1] 3"},
      {"=Current", "[East:1-] [North:1] 2 [South:1] 5 [West:1] 8"},
      {"in (Voltage,Nothing)", "[East:1-] [North:2] 1 4 [South:1] 3"},
      {"<>Voltage", "[East:1-] [North:1] 2 [South:1] 5 [West:1] 8"},
      {"", "[East:2-] [North:3] 1 2 4 [South:2] 3 5 [West:1] 8"},
  };
  for (const auto& s : steps) {
    TypeCondition(kKind, QString::fromLatin1(s.Typed));
    EXPECT_EQ(Filter(kKind)->GetExpressionStr(), QString::fromLatin1(s.Typed));
    EXPECT_EQ(Visible().toStdString(), s.Visible) << s.Typed;
  }
}

TEST_F(GroupFilterFixture, KeysAndClicksOnGroupRowsWorkWhileFiltered) {
  GroupByStation();
  TypeCondition(kKind, QStringLiteral("=Voltage"));
  ASSERT_EQ(Visible().toStdString(), std::string("[East:1] 6 [North:2] 1 4 [South:1] 3"));
  // Down leaves the filter row for the first row of the grid, a group row.
  SendKey(Editor(), Qt::Key_Down);
  Settle();
  EXPECT_FALSE(Grid->GetFilterEditMode());
  EXPECT_EQ(Grid->GetRow(), Offset());
  const struct {
    int Key;
    const char* Visible;
    int Row;  // among the visible rows
  } steps[] = {
      {Qt::Key_Left, "[East:1-] [North:2] 1 4 [South:1] 3", 0},
      {Qt::Key_Down, "[East:1-] [North:2] 1 4 [South:1] 3", 1},
      {Qt::Key_Left, "[East:1-] [North:2-] [South:1] 3", 1},
      {Qt::Key_Right, "[East:1-] [North:2] 1 4 [South:1] 3", 1},
      {Qt::Key_Down, "[East:1-] [North:2] 1 4 [South:1] 3", 2},
  };
  for (const auto& s : steps) {
    GridKey(s.Key);
    EXPECT_EQ(Visible().toStdString(), s.Visible) << "key " << s.Key;
    EXPECT_EQ(Grid->GetRow() - Offset(), s.Row) << "key " << s.Key;
  }
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 1) << "the record of the row";
  Click(GroupSign(4));  // South's sign
  EXPECT_EQ(Visible().toStdString(), std::string("[East:1-] [North:2] 1 4 [South:1-]"));
  // Up from the grid's first row goes back into the filter row, whatever record stands there.
  Click(TPoint(GroupSign(0).X + 60, GroupSign(0).Y));
  ASSERT_EQ(Grid->GetRow(), Offset());
  GridKey(Qt::Key_Up);
  EXPECT_TRUE(Grid->GetFilterEditMode());
  EXPECT_TRUE(Editor()->GetVisible());
}

TEST_F(GroupFilterFixture, ARefusedConditionGoesToTheErrorHandlerAndStaysInTheEditor) {
  GroupByStation();
  std::vector<std::string> errors;
  Application->OnException = [&](TObject*, const std::exception& e) {
    auto* ex = dynamic_cast<const Exception*>(&e);
    errors.push_back(ex ? ex->GetMessage().toStdString() : std::string());
  };
  auto restore = Finally([] { Application->OnException = nullptr; });
  const std::string refused = "'abc' is not a valid floating point value";
  Click(FilterCellPoint(kValue, 10));
  TypeText(Editor(), QStringLiteral(">abc"));
  const struct {
    const char* Step;
    std::function<void(GroupFilterFixture&)> Act;
  } steps[] = {
      {"Enter", [](GroupFilterFixture& f) { PressEnter(f.Editor()); }},
      {"Tab", [](GroupFilterFixture& f) { SendKey(f.Editor(), Qt::Key_Tab, QStringLiteral("\t")); }},
      {"a click on a record", [](GroupFilterFixture& f) { f.Click(TPoint(f.GroupSign(1).X + 60, f.GroupSign(1).Y)); }},
      {"a click on another filter cell", [](GroupFilterFixture& f) { f.Click(f.FilterCellPoint(kKind, 10)); }},
  };
  for (const auto& s : steps) {
    errors.clear();
    s.Act(*this);
    Settle();
    EXPECT_EQ(errors, std::vector<std::string>{refused}) << s.Step;
    EXPECT_TRUE(Editor()->GetVisible()) << s.Step;
    EXPECT_EQ(Grid->GetFilterCol(), int(kValue)) << s.Step;
    EXPECT_EQ(Editor()->GetText(), QStringLiteral(">abc")) << s.Step;
    EXPECT_EQ(Table->GetRecordCount(), 8) << s.Step;
  }
  // Mended, the condition applies.
  Editor()->SelectAll();
  TypeText(Editor(), QStringLiteral(">50"));
  PressEnter(Editor());
  Settle();
  EXPECT_TRUE(errors.size() == 1u);
  EXPECT_EQ(Visible().toStdString(), "[East:2] 6 7 [West:1] 8");
}

// ---- lists from the group panel ----

struct GroupPanelListFixture : GroupFilterFixture {
  void SetUp() override {
    GroupFilterFixture::SetUp();
    Grid->GetSTFilter()->SetLocation(stflInTitleFilterEh);
    Grid->SetOptionsEh(Grid->GetOptionsEh() + TVAZideRuOptions{dghAutoSortMarking});
    Grid->GetColumns()->GetColumn(kStation)->GetTitle()->SetTitleButton(true);
    GroupByStation();
  }
  TGridDataGroupLevelEh* Level() { return Groups()->ActiveGroupLevels(0); }
  TPoint LevelFilterButton() {
    const TRect r = Level()->GetGroupPanelRect();
    return TPoint(r.Right - 6, (r.Top + r.Bottom) / 2);
  }
  TPopupListboxEh* List() { return Grid->GetInTitleFilterListbox(); }
  void Choose(const QString& entry) {
    const int index = List()->GetItems()->IndexOf(entry);
    ASSERT_GE(index, 0) << entry.toStdString();
    List()->SetItemIndex(index);
    GridKey(Qt::Key_Return);
  }
};

TEST_F(GroupPanelListFixture, ALevelButtonsFilterButtonOpensTheListOfItsColumnUnderTheButton) {
  Click(LevelFilterButton());
  ASSERT_TRUE(Grid->GetInTitleFilterListboxVisible());
  EXPECT_EQ(Grid->GetInTitleFilterColumn(), Grid->GetColumns()->GetColumn(kStation));
  EXPECT_EQ(Grid->GetInTitleFilterGroupLevel(), Level());
  const TPoint listAt = Grid->ScreenToClient(List()->ClientToScreen(TPoint(0, 0)));
  EXPECT_NEAR(listAt.X, Level()->GetGroupPanelRect().Left, 3);
  EXPECT_GE(listAt.Y, Level()->GetGroupPanelRect().Bottom - 1);
  EXPECT_TRUE(List()->GetItems()->IndexOf(QStringLiteral("West")) >= 0);
  EXPECT_EQ(Grid->GetDataGrouping()->GetGroupLevels()->GetCount(), 1) << "a press on the filter button drags nothing";

  // A second press on the button closes the list and it stays closed.
  Click(LevelFilterButton());
  EXPECT_FALSE(Grid->GetInTitleFilterListboxVisible());
  EXPECT_EQ(Grid->GetInTitleFilterGroupLevel(), nullptr) << "forgotten on closing";

  // A value chosen there filters the table: the groups follow.
  Click(LevelFilterButton());
  Choose(QStringLiteral("North"));
  EXPECT_EQ(Filter(kStation)->GetExpressionStr(), QStringLiteral("='North'"));
  Grid->SetDataFilter();
  Settle();
  EXPECT_EQ(Visible().toStdString(), std::string("[North:3] 1 2 4"));
}

TEST_F(GroupPanelListFixture, SortEntriesOfALevelsListSortItsGroupsNotTheColumnTitle) {
  const struct {
    const char* Entry;
    TSortOrderEh Order;
    const char* Visible;
  } cases[] = {
      {"(Сортировка по убыванию)", soDescEh, "[West:1] 8 [South:2] 3 5 [North:3] 1 2 4 [East:2] 6 7"},
      {"(Сортировка по возрастанию)", soAscEh, "[East:2] 6 7 [North:3] 1 2 4 [South:2] 3 5 [West:1] 8"},
  };
  for (const auto& c : cases) {
    Click(LevelFilterButton());
    ASSERT_TRUE(Grid->GetInTitleFilterListboxVisible());
    Choose(QString::fromUtf8(c.Entry));
    EXPECT_FALSE(Grid->GetInTitleFilterListboxVisible());
    EXPECT_EQ(Level()->GetSortOrder(), c.Order) << c.Entry;
    EXPECT_EQ(Visible().toStdString(), c.Visible) << c.Entry;
    EXPECT_EQ(Grid->GetColumns()->GetColumn(kStation)->GetTitle()->GetSortMarker(), smNoneEh) << c.Entry;
  }
  // The same entry in the column title's list marks the title instead.
  Grid->InTitleFilterListboxDropDown(Grid->GetColumns()->GetColumn(kStation));
  Choose(QString::fromUtf8("(Сортировка по убыванию)"));
  EXPECT_EQ(Grid->GetColumns()->GetColumn(kStation)->GetTitle()->GetSortMarker(), smUpEh);
  EXPECT_EQ(Level()->GetSortOrder(), soAscEh);
}

// ---- the filter button's look, the wheel, cancel mode and focus ----

struct TitleListFixture : GroupFilterFixture {
  void SetUp() override {
    GroupFilterFixture::SetUp();
    Grid->GetSTFilter()->SetLocation(stflInTitleFilterEh);
    FitRows(4);
  }
  TColumnEh* Column(int i) { return Grid->GetColumns()->GetColumn(i); }
  TPoint TitleFilterButton(int column) {
    const TRect r = Grid->CellRect(Grid->DataToRawColumn(column), 0);
    return TPoint(r.Right - 6, (r.Top + r.Bottom) / 2);
  }
};

TEST_F(TitleListFixture, TheFilterButtonShowsPressedWhileHeldAndWhileItsListIsOpen) {
  const struct {
    const char* Step;
    std::function<void(TitleListFixture&)> Act;
    bool Open, KindDown, ValueDown;
  } steps[] = {
      {"press opens", [](TitleListFixture& f) { f.Press(f.TitleFilterButton(kKind)); }, true, true, false},
      {"release keeps it open", [](TitleListFixture& f) { f.Release(f.TitleFilterButton(kKind)); }, true, true, false},
      {"press again closes", [](TitleListFixture& f) { f.Press(f.TitleFilterButton(kKind)); }, false, true, false},
      {"release lets it up", [](TitleListFixture& f) { f.Release(f.TitleFilterButton(kKind)); }, false, false, false},
      {"another column's button", [](TitleListFixture& f) { f.Click(f.TitleFilterButton(kValue)); }, true, false, true},
      {"Esc", [](TitleListFixture& f) { f.GridKey(Qt::Key_Escape); }, false, false, false},
  };
  for (const auto& s : steps) {
    s.Act(*this);
    EXPECT_EQ(Grid->GetInTitleFilterListboxVisible(), s.Open) << s.Step;
    EXPECT_EQ(Grid->FilterButtonShownDown(Column(kKind), nullptr), s.KindDown) << s.Step;
    EXPECT_EQ(Grid->FilterButtonShownDown(Column(kValue), nullptr), s.ValueDown) << s.Step;
  }
}

TEST_F(TitleListFixture, APressThatCancelsTheListOnTheButtonThatOpenedItLeavesItClosed) {
  // A press first tells the form's focused control to cancel its modes, the pressed control
  // being the sender: for a press on the grid, the grid itself.
  ASSERT_EQ(Form->GetActiveControl(), static_cast<TWinControl*>(Grid));
  Click(TitleFilterButton(kKind));
  ASSERT_TRUE(Grid->GetInTitleFilterListboxVisible());
  Click(TitleFilterButton(kKind));
  EXPECT_FALSE(Grid->GetInTitleFilterListboxVisible()) << "the press that cancelled it does not open it again";
  // A press elsewhere in the grid closes it; the button then opens it again.
  Click(TitleFilterButton(kKind));
  ASSERT_TRUE(Grid->GetInTitleFilterListboxVisible());
  Click(TPoint(TitleFilterButton(kKind).X - 40, TitleFilterButton(kKind).Y + 60));
  EXPECT_FALSE(Grid->GetInTitleFilterListboxVisible());
  Click(TitleFilterButton(kKind));
  EXPECT_TRUE(Grid->GetInTitleFilterListboxVisible());
  // A cancel sent for a press in the list keeps it open; one for another control closes it.
  TPopupListboxEh* list = Grid->GetInTitleFilterListbox();
  Grid->Perform(CM_CANCELMODE, 0, LPARAM(static_cast<TControl*>(list)));
  EXPECT_TRUE(Grid->GetInTitleFilterListboxVisible());
  auto* other = new TEdit(Form);
  static_cast<TControl*>(other)->SetParent(Form);
  Grid->Perform(CM_CANCELMODE, 0, LPARAM(static_cast<TControl*>(other)));
  EXPECT_FALSE(Grid->GetInTitleFilterListboxVisible());
}

TEST_F(TitleListFixture, TheWheelScrollsAnOpenListInsteadOfTheGrid) {
  Column(kId)->GetSTFilter()->SetDropDownRows(4);
  Click(TitleFilterButton(kId));
  TPopupListboxEh* list = Grid->GetInTitleFilterListbox();
  ASSERT_TRUE(Grid->GetInTitleFilterListboxVisible());
  ASSERT_GT(list->GetItems()->GetCount(), 8);
  const int top = list->GetTopIndex();
  const int id = Table->FieldByName(QStringLiteral("Id"))->GetAsInteger();
  const int gridTop = Grid->GetTopRow();
  const TPoint screen = Grid->ClientToScreen(TPoint(20, 60));
  const struct {
    int Delta;
    int Top;
  } notches[] = {{-120, top + 1}, {-120, top + 2}, {120, top + 1}};
  for (const auto& n : notches) {
    Grid->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, n.Delta), MAKELPARAM(screen.X, screen.Y));
    EXPECT_EQ(list->GetTopIndex(), n.Top) << n.Delta;
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Id"))->GetAsInteger(), id) << "the record stays";
    EXPECT_EQ(Grid->GetTopRow(), gridTop) << "the grid does not scroll";
  }
  GridKey(Qt::Key_Escape);
  Grid->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(screen.X, screen.Y));
  EXPECT_EQ(Grid->GetTopRow(), gridTop + 1) << "closed, the grid takes the wheel";
}

TEST_F(TitleListFixture, LosingTheFocusToAnotherControlClosesTheList) {
  auto* other = new TEdit(Form);
  static_cast<TControl*>(other)->SetParent(Form);
  other->SetBounds(0, 305, 100, 20);
  Click(TitleFilterButton(kKind));
  ASSERT_TRUE(Grid->GetInTitleFilterListboxVisible());
  other->SetFocus();
  ASSERT_TRUE(SpinUntil([&] { return other->Focused(); }));
  EXPECT_FALSE(Grid->GetInTitleFilterListboxVisible());
  EXPECT_EQ(Filter(kKind)->GetExpressionStr(), String()) << "closed without taking an entry";
}

TEST_F(TitleListFixture, AFilteredColumnsTitleShowsTheFilterSignBesideItsButton) {
  // Dark pixels in the sign's box: the strip left of the filter button, at the title's top.
  const auto signPixels = [&](int column) {
    TBitmap bmp(Grid->GetWidth(), Grid->GetHeight());
    Grid->PaintTo(bmp.GetCanvas());
    const TRect cell = Grid->CellRect(Grid->DataToRawColumn(column), 0);
    const int right = cell.Right - Column(column)->GetTitle()->GetFilterButtonAreaWidth();
    int dark = 0;
    for (int y = cell.Top; y < cell.Top + 9; y++)
      for (int x = right - 9; x < right; x++) {
        const TColor c = TColor(ColorToRGB(bmp.GetCanvas()->GetPixel(x, y)));
        if ((c & 0xFF) < 0x80 && ((c >> 8) & 0xFF) < 0x80 && ((c >> 16) & 0xFF) < 0x80) ++dark;
      }
    return dark;
  };
  for (int column : {kKind, kValue}) Column(column)->GetTitle()->SetCaption(QStringLiteral("a"));
  EXPECT_EQ(signPixels(kKind), 0) << "no condition, no sign";
  Filter(kKind)->SetExpressionStr(QStringLiteral("=Voltage"));
  Settle();
  EXPECT_GE(signPixels(kKind), 12) << "the sign's rows: 6 + 4 + 2 + 2 + 2 + 1 pixels";
  EXPECT_EQ(signPixels(kValue), 0);
}

// ---- the filter row of a row-panel grid ----

struct RowPanelFilterFixture : GroupFilterFixture {
  void SetUp() override {
    GroupFilterFixture::SetUp();
    // Two panel lines: Station and Kind on the first, Value and Id below them.
    Grid->GetColumns()->GetColumn(kValue)->SetInRowLinePos(1);
    Grid->GetColumns()->GetColumn(kId)->SetInRowLinePos(1);
    Grid->GetRowPanel()->SetActive(true);
    Settle();
  }
  /// A column's cell in the panel of a grid row.
  TRect PanelCell(int column, int row) {
    const TRect panel = Grid->CellRect(Grid->GetIndicatorOffset(), row);
    const TRowPanelCellEh& c = Grid->GetColumns()->GetColumn(column)->GetRowPanelCell();
    return TRect(panel.Left + c.CellLeft, panel.Top + c.CellTop, panel.Left + c.CellLeft + c.CellWidth,
                 panel.Top + c.CellTop + c.CellHeight);
  }
};

TEST_F(RowPanelFilterFixture, ClicksOnThePanelsFilterCellsEditEachColumnInItsOwnCell) {
  const int filterRow = Offset() - 1;
  for (int column : {kKind, kValue, kId, kStation}) {
    const TRect cell = PanelCell(column, filterRow);
    Click(TPoint(cell.Left + 8, (cell.Top + cell.Bottom) / 2));
    ASSERT_TRUE(Grid->GetFilterEditMode()) << column;
    EXPECT_EQ(Grid->GetFilterCol(), column);
    ASSERT_TRUE(Editor()->GetVisible());
    const TRect bounds = Editor()->GetBoundsRect();
    EXPECT_EQ(bounds.Left, cell.Left + 1) << column;
    EXPECT_EQ(bounds.Top, cell.Top) << column;
    EXPECT_EQ(bounds.Right, cell.Right) << column;
    EXPECT_EQ(bounds.Bottom, cell.Bottom) << column;
  }
  // A condition typed there filters the table; a press on a cell's button drops its list.
  Editor()->SelectAll();
  TypeText(Editor(), QStringLiteral("=North"));
  PressEnter(Editor());
  Settle();
  EXPECT_EQ(Table->GetRecordCount(), 3);
  const TRect kind = PanelCell(kKind, filterRow);
  Click(TPoint(kind.Right - 6, (kind.Top + kind.Bottom) / 2));
  EXPECT_EQ(Grid->GetFilterCol(), int(kKind));
  EXPECT_TRUE(Editor()->GetListVisible());
}

TEST_F(RowPanelFilterFixture, TheTitleListOpensUnderTheColumnsPanelCell) {
  Grid->GetSTFilter()->SetLocation(stflInTitleFilterEh);
  Settle();
  const TRect cell = PanelCell(kId, 0);
  Click(TPoint(cell.Right - 6, (cell.Top + cell.Bottom) / 2));
  ASSERT_TRUE(Grid->GetInTitleFilterListboxVisible());
  EXPECT_EQ(Grid->GetInTitleFilterColumn(), Grid->GetColumns()->GetColumn(kId));
  const TPoint listAt = Grid->ScreenToClient(Grid->GetInTitleFilterListbox()->ClientToScreen(TPoint(0, 0)));
  EXPECT_NEAR(listAt.X, cell.Left, 3);
  EXPECT_NEAR(listAt.Y, cell.Bottom, 3);
}
