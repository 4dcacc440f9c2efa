// The grid's in-title filter driven as a user drives it: conditions typed into the filter row and
// applied with Enter, values checked in the drop-down list (a click on a box adds, a plain choice
// replaces), the commands of the list, the keys that move along the filter row and out of it,
// clicks on filter cells, and the list under a title. Values with apostrophes, "not in" and
// decimal commas go through the row, not only through the parser.
#include "grid/datagrid/VAZideRuSTFilter.h"

#include "EditTestSupport.h"
#include "ExceptionTestSupport.h"
#include "VAZideRuTestSupport.h"
#include "grid/base/LibConstsEh.h"
#include "grid/datagrid/DbUtilsEh.h"
#include "ui/Messages.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Column indexes in the order SetUp adds the columns, so each one is both the position in the
// grid's column collection and the data column passed to StartEditFilter, Filter and GetFilterCol.
enum { kId, kName, kPrice };

/// Id, Name, Price: (1 r1 1,5) (2 O'Brien 3) (3 "a, b" 4,5) (4 Null 1,5) (5 x Null).
std::unique_ptr<TMemTableEh> MakeFilterTable() {
  // A memory table with five rows whose Name and Price cover the cases the filter must handle: an
  // apostrophe, a comma inside a value, decimal fractions and Null.
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
  t->GetFieldDefs()->Add(QStringLiteral("Price"), ftFloat);
  t->CreateDataSet();
  struct TRow {
    int Id;
    const char* Name;
    double Price;
  } rows[] = {{1, "r1", 1.5}, {2, "O'Brien", 3}, {3, "a, b", 4.5}, {4, nullptr, 1.5}, {5, "x", -1}};
  for (const TRow& r : rows) {
    t->Append();
    t->FieldByName(QStringLiteral("Id"))->SetAsInteger(r.Id);
    // Only rows with a name get one written, so row 4 keeps a Null Name and shows as the empty
    // entry in the Name list.
    if (r.Name) t->FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromUtf8(r.Name));
    // Only non-negative prices are written, so row 5 (price -1 in the array) keeps a Null Price.
    if (r.Price >= 0) t->FieldByName(QStringLiteral("Price"))->SetAsFloat(r.Price);
    t->Post();
  }
  // The grid opens on record 1; the Up-key test counts its moves from this starting record.
  t->First();
  return t;
}

struct FilterFixture : GridFixture {
  void SetUp() override {
    GridFixture::SetUp();
    // The columns are added in the enum's order, so kId, kName and kPrice line up with the column
    // collection.
    for (const char* name : {"Id", "Name", "Price"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
    // A visible filter makes the grid show a filter row just above the data, at GetTopDataOffset()
    // - 1.
    Grid->GetSTFilter()->SetVisible(true);
    Attach(MakeFilterTable());
    Grid->SetFocus();
    // Lets the focus change and first layout take effect before a test reads cell rectangles or
    // focus.
    QApplication::processEvents();
  }
  TSTColumnFilterEh* Filter(int column) { return Grid->GetColumns()->GetColumn(column)->GetSTFilter(); }
  TInplaceFilterEditEh* Editor() { return Grid->GetFilterEditor(); }
  // Reads the Id of every record the current filter lets through, in table order; an empty vector
  // means the filter hides all rows.
  std::vector<int> Ids() {
    std::vector<int> ids;
    // The bookmark puts the current record back, so tests that check the current record or the
    // grid's row after calling Ids see no move.
    TBookmark keep = Table->GetBookmark();
    for (Table->First(); !Table->Eof(); Table->Next()) ids.push_back(Table->FieldByName(QStringLiteral("Id"))->GetAsInteger());
    Table->GotoBookmark(keep);
    return ids;
  }
  /// Types into the column's filter cell and presses Enter, as a user does.
  void TypeCondition(int column, const QString& text) {
    // Opens the editor on the column directly rather than by a click, then selects all so the
    // typed characters replace any text left in the cell.
    Grid->StartEditFilter(column);
    ASSERT_TRUE(Editor() && Editor()->GetVisible());
    Editor()->SelectAll();
    for (QChar c : text) Editor()->TypeChar(c);
    PressEnter(Editor());
    Settle();
  }
  // EXPECT rather than ASSERT because the helper returns a value, and an ASSERT can only return
  // from a void function.
  TPopupListboxEh* OpenList(int column) {
    Grid->StartEditFilter(column);
    Editor()->DropDown();
    EXPECT_TRUE(Editor()->GetListVisible());
    return Editor()->GetPopupList();
  }
  // Gives -1 when the text is not in the list; the helpers that take the index assert it is not
  // negative.
  static int EntryOf(TPopupListboxEh* list, const QString& text) { return list->GetItems()->IndexOf(text); }
  static QStringList Entries(TPopupListboxEh* list) {
    QStringList texts;
    for (int i = 0; i < list->GetItems()->GetCount(); ++i) texts << list->GetItems()->Get(i);
    return texts;
  }
  /// A mouse click on the entry's check box (Box) or on its text.
  static void ClickEntry(TPopupListboxEh* list, int index, bool box) {
    ASSERT_GE(index, 0);
    // Scrolls so the entry sits two rows below the top, clamped at 0, so its rectangle is on
    // screen: index 8 gives top 6, index 1 gives top 0.
    list->SetTopIndex(std::max(0, index - 2));
    const TRect r = list->ItemRect(index);
    // The box click lands halfway across the check box; the text click lands 10 pixels past the
    // box's right edge.
    const int x = box ? r.Left + DefaultCheckBoxWidth / 2 : r.Left + DefaultCheckBoxWidth + 10;
    const int y = (r.Top + r.Bottom) / 2;
    list->MouseDown(mbLeft, TShiftState{ssLeft}, x, y);
    list->MouseUp(mbLeft, TShiftState(), x, y);
  }
  /// Enter on the entry: a plain choice.
  void ChooseEntry(TPopupListboxEh* list, int index) {
    ASSERT_GE(index, 0);
    list->SetItemIndex(index);
    // Closing with true takes the selected item, as Enter in the list does.
    Editor()->CloseUp(true);
  }
};

// ---- conditions typed into the row ----

TEST_F(FilterFixture, TypedConditionsFilterTheTableOnEnter) {
  struct TCase {
    int Column;
    const char* Text;
    std::vector<int> Ids;
  } cases[] = {
      {kName, "='O''Brien'", {2}},
      {kName, "O'%", {2}},  // a bare text is a LIKE pattern
      {kName, "not in ('r1','x')", {2, 3, 4}},  // an empty name is none of them
      {kName, "!In ('O''Brien','a, b')", {1, 4, 5}},
      {kName, "in ('a, b','x')", {3, 5}},
      {kName, "=Null", {4}},
      {kName, "<>Null", {1, 2, 3, 5}},
      {kPrice, "=1,5", {1, 4}},
      {kPrice, ">=3", {2, 3}},
      {kPrice, "in ('1,5','4,5')", {1, 3, 4}},
      {kPrice, "not in ('1,5','4,5')", {2, 5}},
      {kPrice, "<2 or >4", {1, 3, 4}},
      {kId, "in ('2','5')", {2, 5}},
      {kId, "in (2,5)", {}},  // a bare comma in a number column is the decimal comma: 2,5
      {kId, "", {1, 2, 3, 4, 5}},
  };
  // Each case starts from ClearFilter, so no condition from an earlier case narrows the Ids.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    Grid->ClearFilter();
    TypeCondition(c.Column, QString::fromUtf8(c.Text));
    EXPECT_EQ(Filter(c.Column)->GetExpressionStr(), QString::fromUtf8(c.Text));
    EXPECT_EQ(Ids(), c.Ids);
    // The editor remains shown after Enter, so the next case types into the same row.
    EXPECT_TRUE(Editor()->GetVisible()) << "Enter applies and keeps editing";
  }
}

TEST_F(FilterFixture, LeavingTheCellKeepsTheTextButDoesNotApply) {
  // dgTabs makes Tab move between filter cells; without it the key would leave the row.
  Grid->SetOptions(Grid->GetOptions() + TDBGridOptions{dgTabs});
  Grid->StartEditFilter(kName);
  for (QChar c : QStringLiteral("=x")) Editor()->TypeChar(c);
  SendKey(Editor(), Qt::Key_Tab, QStringLiteral("\t"));
  Settle();
  // Tab from Name goes to Price, the next column.
  EXPECT_EQ(Grid->GetFilterCol(), int(kPrice));
  EXPECT_EQ(Filter(kName)->GetExpressionStr(), QStringLiteral("=x"));
  // The text is stored in the column's filter but the table still shows all five rows.
  EXPECT_EQ(Ids().size(), 5u) << "not applied by leaving the cell";
  PressEnter(Editor());
  // Enter in the Price cell applies every stored condition, including Name's "=x", which leaves
  // only row 5.
  EXPECT_EQ(Ids(), std::vector<int>{5});
}

TEST_F(FilterFixture, ARefusedTextStaysInTheEditorAndFiltersNothing) {
  Grid->StartEditFilter(kPrice);
  for (QChar c : QStringLiteral(">abc")) Editor()->TypeChar(c);
  // What Enter runs; the error goes on to the application's handler.
  EXPECT_EQ(MessageOf([&] { Grid->SetDataFilter(); }), QStringLiteral("'abc' is not a valid floating point value"));
  EXPECT_TRUE(Editor()->GetVisible());
  EXPECT_EQ(Editor()->GetText(), QStringLiteral(">abc"));
  // The refused text never reaches the column's filter, so its expression stays empty.
  EXPECT_EQ(Filter(kPrice)->GetExpressionStr(), String());
  EXPECT_EQ(Ids().size(), 5u);
}

// ---- the drop-down list ----

TEST_F(FilterFixture, ListOffersCommandsThenTheDistinctValues) {
  TPopupListboxEh* list = OpenList(kName);
  const QStringList commands = {QString::fromUtf8("(Очистить фильтр)"), QString::fromUtf8("(Применить фильтр)"),
                                QString::fromUtf8("(Условие...)"), QString::fromUtf8("(Все)"),
                                QString::fromUtf8("(Не пустые)"), QString::fromUtf8("(Пустые)")};
  const QStringList values = {QString(), QStringLiteral("a, b"), QStringLiteral("O'Brien"), QStringLiteral("r1"),
                              QStringLiteral("x")};
  // The commands come first, then the distinct Name values; the Null name gives the empty entry,
  // listed before "a, b".
  EXPECT_EQ(Entries(list), commands + values);
  // SpecialItem tells commands apart from values: each command has a non-data kind, each value the
  // data kind.
  for (int i = 0; i < commands.size(); ++i) EXPECT_NE(list->SpecialItem(i), FilterListDataItem());
  for (int i = commands.size(); i < list->GetItems()->GetCount(); ++i)
    EXPECT_EQ(list->SpecialItem(i), FilterListDataItem());
}

TEST_F(FilterFixture, SortEntriesComeWithAutoSortMarkingAndApplyOnlyWithoutInstantApply) {
  Grid->SetOptionsEh(Grid->GetOptionsEh() + TVAZideRuOptions{dghAutoSortMarking});
  Grid->GetColumns()->GetColumn(kName)->GetTitle()->SetTitleButton(true);
  // With Local set and InstantApply never written, InstantApply reads true, which drops the apply
  // entry from the list.
  Grid->GetSTFilter()->SetLocal(true);  // InstantApply follows Local until written
  EXPECT_TRUE(Grid->GetSTFilter()->GetInstantApply());
  TPopupListboxEh* list = OpenList(kName);
  const QStringList entries = Entries(list);
  // Auto sort marking plus a title button put two sort entries and a separator line at the head of
  // the list.
  EXPECT_EQ(entries.mid(0, 3), (QStringList{QString::fromUtf8("(Сортировка по возрастанию)"),
                                            QString::fromUtf8("(Сортировка по убыванию)"), QStringLiteral("-")}));
  EXPECT_FALSE(entries.contains(QString::fromUtf8("(Применить фильтр)")));
  EXPECT_EQ(list->SpecialItem(2), FilterListLineItem());

  ChooseEntry(list, EntryOf(list, QString::fromUtf8("(Сортировка по убыванию)")));
  // The descending entry shows as the up marker on the column's title.
  EXPECT_EQ(Grid->GetColumns()->GetColumn(kName)->GetTitle()->GetSortMarker(), smUpEh) << "descending";
  EXPECT_EQ(Editor()->GetText(), String()) << "a command's text never goes into the editor";
}

TEST_F(FilterFixture, ValuesAreOnlyThoseLeftByTheOtherColumnsConditions) {
  // With Price "=1,5" only rows 1 and 4 remain, so Name's list has "r1" and the empty name but
  // neither "x" nor "O'Brien".
  TypeCondition(kPrice, QStringLiteral("=1,5"));
  TPopupListboxEh* list = OpenList(kName);
  const QStringList entries = Entries(list);
  EXPECT_TRUE(entries.contains(QStringLiteral("r1")));
  EXPECT_FALSE(entries.contains(QStringLiteral("x")));
  EXPECT_FALSE(entries.contains(QStringLiteral("O'Brien")));
  // Closing with false drops the list without taking its selected entry.
  Editor()->CloseUp(false);
  // The column's own condition does not narrow its own list.
  TypeCondition(kName, QStringLiteral("=r1"));
  list = OpenList(kName);
  // The empty name is still offered although Name's own "=r1" would hide row 4: a column's list
  // ignores its own condition.
  EXPECT_TRUE(Entries(list).contains(QString()));
}

TEST_F(FilterFixture, CheckedValuesWriteTheConditionText) {
  struct TCase {
    int Column;
    std::vector<const char*> Checked;  // clicked on their boxes, in this order
    const char* Text;
    std::vector<int> Ids;
  } cases[] = {
      {kName, {"r1"}, "='r1'", {1}},
      {kName, {"r1", "x"}, "in ('r1','x')", {1, 5}},
      {kName, {"x", "r1"}, "in ('r1','x')", {1, 5}},  // list order, not click order
      {kName, {"O'Brien"}, "='O''Brien'", {2}},
      {kName, {"O'Brien", "a, b"}, "in ('a, b','O''Brien')", {2, 3}},
      {kName, {"r1", "r1"}, "", {1, 2, 3, 4, 5}},  // a second click takes it back
      {kPrice, {"1,5", "4,5"}, "in ('1,5','4,5')", {1, 3, 4}},
      {kPrice, {"3"}, "='3'", {2}},
      {kId, {"2", "5"}, "in ('2','5')", {2, 5}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    // Clearing and then applying shows all five rows again, so each case's list offers every
    // value.
    Grid->ClearFilter();
    Grid->SetDataFilter();
    TPopupListboxEh* list = OpenList(c.Column);
    for (const char* value : c.Checked) ClickEntry(list, EntryOf(list, QString::fromUtf8(value)), true);
    EXPECT_TRUE(Editor()->GetListVisible()) << "a click on a box keeps the list open";
    EXPECT_EQ(Editor()->GetText(), QString::fromUtf8(c.Text));
    for (const char* value : c.Checked)
      EXPECT_EQ(Filter(c.Column)->GetChecked(EntryOf(list, QString::fromUtf8(value))), *c.Text != 0) << value;
    // The list closes without a choice; Enter then applies the text the box clicks wrote into the
    // editor.
    Editor()->CloseUp(false);
    PressEnter(Editor());
    // The applied expression is exactly the text the checks produced, with the values in list
    // order.
    EXPECT_EQ(Filter(c.Column)->GetExpressionStr(), QString::fromUtf8(c.Text));
    EXPECT_EQ(Ids(), c.Ids);
  }
}

TEST_F(FilterFixture, APlainChoiceReplacesTheCheckedValuesAndTheListShowsThemChecked) {
  TPopupListboxEh* list = OpenList(kName);
  ClickEntry(list, EntryOf(list, QStringLiteral("r1")), true);
  ClickEntry(list, EntryOf(list, QStringLiteral("x")), true);
  ChooseEntry(list, EntryOf(list, QStringLiteral("O'Brien")));
  // A plain choice closes the list and replaces the two checked values with the chosen one.
  EXPECT_FALSE(Editor()->GetListVisible());
  EXPECT_EQ(Editor()->GetText(), QStringLiteral("='O''Brien'"));
  // A click on the text of a value is a plain choice too.
  list = OpenList(kName);
  ClickEntry(list, EntryOf(list, QStringLiteral("x")), false);
  EXPECT_FALSE(Editor()->GetListVisible());
  EXPECT_EQ(Editor()->GetText(), QStringLiteral("='x'"));
  // Reopened, the list shows the condition's values checked; a box click adds to them.
  Editor()->SetText(QStringLiteral("in ('r1','x')"));  // typed, not yet taken
  Editor()->DropDown();
  list = Editor()->GetPopupList();
  EXPECT_TRUE(Filter(kName)->GetChecked(EntryOf(list, QStringLiteral("r1"))));
  EXPECT_TRUE(Filter(kName)->GetChecked(EntryOf(list, QStringLiteral("x"))));
  EXPECT_FALSE(Filter(kName)->GetChecked(EntryOf(list, QStringLiteral("O'Brien"))));
  ClickEntry(list, EntryOf(list, QStringLiteral("O'Brien")), true);
  // The new value joins the checked ones, and the text lists them in list order: "O'Brien" before
  // "r1" and "x".
  EXPECT_EQ(Editor()->GetText(), QStringLiteral("in ('O''Brien','r1','x')"));
}

TEST_F(FilterFixture, CommandsSetTheColumnsConditionOrClearAll) {
  struct TCase {
    const char* Entry;
    const char* Text;
    const char* Price;  // the other column's condition when applied
    std::vector<int> Ids;
  } cases[] = {
      {"(Пустые)", "=Null", "", {4}},
      {"(Не пустые)", "<>Null", "", {1, 2, 3, 5}},
      {"(Все)", "", ">2", {2, 3}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Entry);
    Grid->ClearFilter();
    Grid->SetDataFilter();
    // Both conditions are set directly without being applied, so only choices made in the list
    // change what is shown.
    Filter(kPrice)->SetExpressionStr(QString::fromUtf8(c.Price));
    Filter(kName)->SetExpressionStr(QStringLiteral("=r1"));
    TPopupListboxEh* list = OpenList(kName);
    ChooseEntry(list, EntryOf(list, QString::fromUtf8(c.Entry)));
    EXPECT_EQ(Editor()->GetText(), QString::fromUtf8(c.Text));
    EXPECT_EQ(Filter(kName)->GetExpressionStr(), QString::fromUtf8(c.Text));
    // Choosing a command writes the condition into the editor and the filter but does not filter
    // the table.
    EXPECT_EQ(Ids().size(), 5u) << "not applied before the apply entry";
    list = OpenList(kName);
    // The apply entry applies every column; for "(Все)" only Price ">2" is left, giving rows 2 and
    // 3.
    ChooseEntry(list, EntryOf(list, QString::fromUtf8("(Применить фильтр)")));
    EXPECT_EQ(Ids(), c.Ids);
  }
  // Clearing empties every column and applies at once.
  TypeCondition(kPrice, QStringLiteral(">2"));
  ASSERT_EQ(Ids().size(), 2u);
  TPopupListboxEh* list = OpenList(kName);
  // The clear entry empties every column's condition, including Price's, leaves the filter row and
  // shows all rows at once.
  ChooseEntry(list, EntryOf(list, QString::fromUtf8("(Очистить фильтр)")));
  EXPECT_EQ(Filter(kPrice)->GetExpressionStr(), String());
  EXPECT_FALSE(Grid->GetFilterEditMode());
  EXPECT_EQ(Ids().size(), 5u);
}

TEST_F(FilterFixture, InstantApplyFiltersAsValuesAreChecked) {
  // With InstantApply set, each box click filters the table while the list stays open.
  Grid->GetSTFilter()->SetInstantApply(true);
  TPopupListboxEh* list = OpenList(kName);
  ClickEntry(list, EntryOf(list, QStringLiteral("x")), true);
  EXPECT_EQ(Ids(), std::vector<int>{5});
  ClickEntry(list, EntryOf(list, QStringLiteral("O'Brien")), true);
  EXPECT_EQ(Ids(), (std::vector<int>{2, 5}));
  EXPECT_TRUE(Editor()->GetListVisible());
}

// ---- keys ----

TEST_F(FilterFixture, KeysMoveAlongTheFilterRow) {
  // dgTabs lets Tab and Backtab move along the filter row.
  Grid->SetOptions(Grid->GetOptions() + TDBGridOptions{dgTabs});
  // With Name's filter cell hidden, the moves only go between Id and Price, so Tab from Price
  // wraps to Id.
  Grid->GetColumns()->GetColumn(kName)->GetSTFilter()->SetVisible(false);  // skipped by every move
  struct TCase {
    int From;
    int QtKey;
    Qt::KeyboardModifiers Mods;
    const char* Text;  // in the editor; the caret ends the text
    int To;
  } cases[] = {
      {kPrice, Qt::Key_Tab, Qt::NoModifier, "", kId},        // wraps to the first
      {kId, Qt::Key_Backtab, Qt::ShiftModifier, "", kPrice},  // and back to the last
      {kId, Qt::Key_Right, Qt::NoModifier, "=1", kPrice},     // at the right edge
      {kPrice, Qt::Key_Left, Qt::NoModifier, "", kId},        // at the left edge
      {kPrice, Qt::Key_Left, Qt::NoModifier, "=1", kPrice},   // the caret moves inside the text
      {kId, Qt::Key_Right, Qt::ControlModifier, "", kPrice},
      {kPrice, Qt::Key_Home, Qt::ControlModifier, "=1", kId},
      {kId, Qt::Key_End, Qt::NoModifier, "=1", kPrice},
      {kPrice, Qt::Key_Up, Qt::NoModifier, "", kPrice},  // swallowed
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.From << " key " << c.QtKey);
    Grid->ClearFilter();
    Grid->StartEditFilter(c.From);
    // The caret is put at the end of the text, so Right is at the right edge while Left with "=1"
    // still has text to move through.
    Editor()->SetText(QString::fromUtf8(c.Text));
    Editor()->SetSelStart(Editor()->GetText().size());
    // Tab and Backtab carry the tab character as their text, as a real key press does; the other
    // keys carry none.
    SendKey(Editor(), c.QtKey, c.QtKey == Qt::Key_Tab || c.QtKey == Qt::Key_Backtab ? QStringLiteral("\t") : QString(),
            c.Mods);
    Settle();
    EXPECT_EQ(Grid->GetFilterCol(), c.To);
    EXPECT_TRUE(Grid->GetFilterEditMode());
  }
}

TEST_F(FilterFixture, UpFromTheFirstRecordEntersTheRowAndDownLeavesIt) {
  // Makes Name the current column, so the filter edit that Up opens is on Name.
  Grid->SetSelectedIndex(kName);
  Table->Next();
  // KeyDown takes the key by reference, so it is set again before each call.
  WORD up = VK_UP;
  Grid->KeyDown(up, TShiftState());
  EXPECT_FALSE(Grid->GetFilterEditMode()) << "Up from the second record moves the record";
  up = VK_UP;
  Grid->KeyDown(up, TShiftState());  // at the first record now
  up = VK_UP;
  Grid->KeyDown(up, TShiftState());
  ASSERT_TRUE(Grid->GetFilterEditMode());
  EXPECT_EQ(Grid->GetFilterCol(), int(kName));
  // The editor takes the focus through the event loop, so the test waits until it has it.
  ASSERT_TRUE(SpinUntil([&] { return Editor()->Focused(); }));

  Grid->StartEditFilter(kPrice);
  // Down in a filter cell leaves the row and makes that filter column the grid's current column.
  SendKey(Editor(), Qt::Key_Down);
  Settle();
  EXPECT_FALSE(Grid->GetFilterEditMode());
  EXPECT_FALSE(Editor()->GetVisible());
  EXPECT_EQ(Grid->GetSelectedIndex(), int(kPrice)) << "the filter column becomes current";
  EXPECT_TRUE(SpinUntil([&] { return Grid->Focused(); }));
}

TEST_F(FilterFixture, TheEditorFollowsItsCellWhenTheColumnsChange) {
  Grid->StartEditFilter(kPrice);
  const int row = Grid->GetTopDataOffset() - 1;
  // Widening Name by 30 pixels moves the Price cell to the right; the open editor must follow it.
  Grid->GetColumns()->GetColumn(kName)->SetWidth(Grid->GetColumns()->GetColumn(kName)->GetWidth() + 30);
  QApplication::processEvents();
  const TRect cell = Grid->CellRect(Grid->DataToRawColumn(kPrice), row);
  // The editor sits one pixel inside the cell's left edge and is one pixel narrower than the cell.
  EXPECT_EQ(Editor()->GetLeft(), cell.Left + 1);
  EXPECT_EQ(Editor()->GetWidth(), cell.Width() - 1);
  EXPECT_TRUE(Editor()->GetVisible());
}

TEST_F(FilterFixture, CharactersTypedWhileTheRowHasTheInputGoToItsEditor) {
  Grid->StartEditFilter(kName);
  Grid->SetFocus();
  // Characters sent to the grid while a filter edit is open go to the filter editor, not to a cell
  // editor.
  for (QChar c : QStringLiteral("=x")) Grid->Perform(WM_CHAR, c.unicode(), 0);
  EXPECT_EQ(Editor()->GetText(), QStringLiteral("=x"));
  EXPECT_FALSE(Grid->GetEditorMode()) << "the cell editor stays closed";
}

// ---- clicks ----

struct FilterMouseFixture : FilterFixture {
  // With no offset the point is 5 pixels inside the cell's left edge; with one it is that many
  // pixels in from the right edge, where the drop-down button is, as with 7 below.
  TPoint In(int rawCol, int row, int dxFromRight = -1) {
    const TRect r = Grid->CellRect(rawCol, row);
    return dxFromRight < 0 ? TPoint(r.Left + 5, (r.Top + r.Bottom) / 2) : TPoint(r.Right - dxFromRight, (r.Top + r.Bottom) / 2);
  }
  void Click(TPoint p) {
    // Perform delivers the messages directly, so the press and release are handled before Settle
    // runs the queue.
    Grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.X, p.Y));
    Grid->Perform(WM_LBUTTONUP, 0, MAKELPARAM(p.X, p.Y));
    Settle();
  }
  // The filter row is the row just above the first data row.
  int FilterRow() { return Grid->GetTopDataOffset() - 1; }
};

TEST_F(FilterMouseFixture, AClickOnAFilterCellEditsItAndOnItsButtonDropsTheListDown) {
  Click(In(Grid->DataToRawColumn(kPrice), FilterRow()));
  EXPECT_TRUE(Grid->GetFilterEditMode());
  EXPECT_EQ(Grid->GetFilterCol(), int(kPrice));
  EXPECT_FALSE(Editor()->GetListVisible());
  Click(In(Grid->DataToRawColumn(kName), FilterRow(), 7));
  EXPECT_EQ(Grid->GetFilterCol(), int(kName));
  EXPECT_TRUE(Editor()->GetListVisible());
  Editor()->CloseUp(false);
  // A press in the data ends the filter edit; the typed text is kept, not applied.
  Editor()->SetText(QStringLiteral("=x"));
  // A click on the second data row of Id ends the filter edit.
  Click(In(Grid->DataToRawColumn(kId), Grid->GetTopDataOffset() + 1));
  EXPECT_FALSE(Grid->GetFilterEditMode());
  EXPECT_FALSE(Editor()->GetVisible());
  // The text typed into Name is kept as its expression, but the table still shows all five rows.
  EXPECT_EQ(Filter(kName)->GetExpressionStr(), QStringLiteral("=x"));
  EXPECT_EQ(Ids().size(), 5u);
}

// The grid tells its filter editor where and when it was last pressed: the screen point and the
// time of the press, once; a second reading has no time.
TEST_F(FilterMouseFixture, TheLastPressIsReportedOnceWithItsPointAndTime) {
  // A press time of 0 reads as no press, so the test waits until the tick count has moved past 0.
  ASSERT_TRUE(SpinUntil([] { return GetTickCount() > 0; })) << "a press time of 0 means none";
  const TPoint at = In(Grid->DataToRawColumn(kPrice), FilterRow());
  const DWORD before = GetTickCount();
  Click(at);
  const DWORD after = GetTickCount();
  // The grid is read through its holder interface, as the filter editor reads it.
  IInplaceEditHolderEh* holder = Grid;
  TPoint pt;
  DWORD time = 0;
  holder->GetMouseDownInfo(pt, time);
  // The point comes back in screen coordinates, not the grid's client ones.
  EXPECT_EQ(pt, Grid->ClientToScreen(at));
  EXPECT_GE(time, before);
  EXPECT_LE(time, after);
  // The first reading cleared the press, so a second one has time 0.
  holder->GetMouseDownInfo(pt, time);
  EXPECT_EQ(time, 0u);
}

// ---- the filter in the titles ----

TEST_F(FilterFixture, InTitleLocationHasNoFilterRowAndCtrlTOpensTheTitleList) {
  // In-title location removes the filter row: no column can be filtered in a row, there are no
  // subtitle rows and StartEditFilter opens nothing.
  Grid->GetSTFilter()->SetLocation(stflInTitleFilterEh);
  for (int i = 0; i < Grid->GetColumns()->GetCount(); ++i) EXPECT_FALSE(Grid->CanFilterCol(i));
  EXPECT_EQ(Grid->GetSubTitleRows(), 0);
  Grid->StartEditFilter(kName);
  EXPECT_FALSE(Grid->GetFilterEditMode());
  EXPECT_TRUE(!Editor() || !Editor()->GetVisible());

  Grid->SetSelectedIndex(kName);
  WORD key = 'T';
  // Ctrl+T opens the title list of the current column, Name.
  Grid->KeyDown(key, TShiftState{ssCtrl});
  ASSERT_TRUE(Grid->GetInTitleFilterListboxVisible());
  TPopupListboxEh* list = Grid->GetInTitleFilterListbox();
  EXPECT_EQ(Grid->GetInTitleFilterColumn(), Grid->GetColumns()->GetColumn(kName));
  // The list never takes the focus: the grid's keys drive it.
  list->SetItemIndex(EntryOf(list, QStringLiteral("O'Brien")) - 1);
  WORD down = VK_DOWN;
  Grid->KeyDown(down, TShiftState());
  EXPECT_EQ(list->GetItemIndex(), EntryOf(list, QStringLiteral("O'Brien")));
  WORD enter = VK_RETURN;
  // Enter, sent to the grid, takes the selected entry and writes its condition.
  Grid->KeyDown(enter, TShiftState());
  EXPECT_FALSE(Grid->GetInTitleFilterListboxVisible());
  EXPECT_EQ(Filter(kName)->GetExpressionStr(), QStringLiteral("='O''Brien'"));
  // Opened again, Esc closes without taking the entry.
  key = 'T';
  Grid->KeyDown(key, TShiftState{ssCtrl});
  list->SetItemIndex(EntryOf(list, QStringLiteral("x")));
  WORD esc = VK_ESCAPE;
  // Escape closes the list; the earlier condition stays as it was.
  Grid->KeyDown(esc, TShiftState());
  EXPECT_FALSE(Grid->GetInTitleFilterListboxVisible());
  EXPECT_EQ(Filter(kName)->GetExpressionStr(), QStringLiteral("='O''Brien'"));
}

// ---- the condition's own text ----

TEST(STColumnFilterText, ExpressionsAreWrittenAsTheParserReadsThem) {
  // Each case builds an expression field by field: its type, the first operator and operand, the
  // relation, and the second operator and operand.
  struct TCase {
    TSTOperandTypeEh Type;
    TSTFilterOperatorEh Op1;
    Variant Operand1;
    TSTFilterOperatorEh Relation;
    TSTFilterOperatorEh Op2;
    Variant Operand2;
    const char* Text;
  } cases[] = {
      {botString, foEqual, Variant(QStringLiteral("it's")), foNon, foNon, Null(), "= 'it''s'"},
      {botString, foNull, Null(), foNon, foNon, Null(), "=Null"},
      {botString, foNotNull, Null(), foOR, foLike, Variant(QStringLiteral("a%")), "<>Null OR ~ 'a%'"},
      {botNumber, foGreaterThan, Variant(2.5), foAND, foLessThan, Variant(4.0), "> 2,5 AND < 4"},
      {botNumber, foIn, VarArrayOf({Variant(1.5), Variant(3.0)}), foNon, foNon, Null(), "In ('1,5','3')"},
      {botString, foNotIn, VarArrayOf({Variant(QStringLiteral("a")), Variant(QStringLiteral("b"))}), foNon, foNon,
       Null(), "!In ('a','b')"},
      {botNon, foEqual, Variant(1), foNon, foNon, Null(), ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TSTColumnFilterEh filter(nullptr);
    TSTFilterExpressionEh e;
    e.ExpressionType = c.Type;
    e.Operator1 = c.Op1;
    e.Operand1 = c.Operand1;
    e.Relation = c.Relation;
    e.Operator2 = c.Op2;
    e.Operand2 = c.Operand2;
    // Setting the expression writes the filter's text.
    filter.SetExpression(e);
    // The negation's word is the unit's text once the display words have been set up.
    String expected = QString::fromUtf8(c.Text);
    // The expected "!In" is swapped for the word the operator map gives for foNotIn, so the case
    // holds whatever that word is.
    expected.replace(QStringLiteral("!In"), STFilterOperatorsStrMapEh(foNotIn));
    EXPECT_EQ(filter.GetExpressionStr(), expected);
    // An expression with no type writes an empty text, so there is nothing to read back.
    if (c.Type == botNon) continue;
    // Read back, the text gives the same condition.
    TSTFilterExpressionEh back;
    // The type is set before parsing, so the text is read as a number or a string condition to
    // match.
    back.ExpressionType = c.Type;
    ParseSTFilterExpressionEh(filter.GetExpressionStr(), back, fdoAuto);
    EXPECT_EQ(back.Operator1, c.Op1);
    // For a list only the upper bound is compared, so the count of values must match.
    if (VarIsArray(c.Operand1))
      EXPECT_EQ(VarArrayHighBound(back.Operand1, 1), VarArrayHighBound(c.Operand1, 1));
    else
      EXPECT_EQ(VarToStr(back.Operand1), VarToStr(c.Operand1));
    EXPECT_EQ(back.Operator2, c.Op2);
  }
}

}  // namespace

// This test sits outside the anonymous namespace but in the same file, so it still uses the
// fixture.
TEST_F(FilterFixture, TheEditorLosingTheInputNeitherTakesNorAppliesItsText) {
  Grid->StartEditFilter(kName);
  for (QChar c : QStringLiteral("=x")) Editor()->TypeChar(c);
  // The grid gives the editor an exit handler; the test calls it directly as a loss of input
  // would.
  ASSERT_TRUE(Editor()->OnExit) << "the grid handles the editor's exit";
  Editor()->OnExit(Editor());
  EXPECT_EQ(Editor()->GetText(), QStringLiteral("=x"));
  EXPECT_TRUE(Filter(kName)->GetExpressionStr().isEmpty()) << "not taken into the filter";
  EXPECT_EQ(Ids().size(), 5u) << "not applied";
  // The edit button keeps its own action: the grid's handler takes nothing over.
  bool handled = false;
  // The grid's handler for the edit button leaves handled false and the editor's text untouched.
  Grid->OnFilterEditButtonClick(Editor(), handled);
  EXPECT_FALSE(handled);
  EXPECT_EQ(Editor()->GetText(), QStringLiteral("=x"));
  // Enter still applies the kept text, leaving only row 5.
  PressEnter(Editor());
  EXPECT_EQ(Ids(), std::vector<int>{5});
}
