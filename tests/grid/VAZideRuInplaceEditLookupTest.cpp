// The in-cell editor over a lookup field: the column drops down its lookup grid on the lookup
// dataset, the keys choose a row, Enter takes it and the posted record holds the chosen key;
// Escape gives back the text and leaves the record as it was.
#include "LookupTestSupport.h"
#include "VAZideRuTestSupport.h"
#include "grid/datagrid/DBLookupGridsEh.h"
#include "ui/WinApi.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// Builds a grid with an Id column and a City column over an orders table, with a Cities table
// owned by the fixture as the lookup dataset that the City column's list shows.
struct LookupEditorFixture : GridFixture {
  std::unique_ptr<TMemTableEh> Cities;

  void SetUp() override {
    GridFixture::SetUp();
    // Cities is made before the columns and the orders table, because the orders table is built
    // over Cities.get().
    Cities = MakeCities(5);
    // Column 1, City, is the column every test here edits.
    for (const char* name : {"Id", "City"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
    Attach(MakeOrders(Cities.get(), 2));
    Grid->SetFocus();
    QApplication::processEvents();
  }
  void TearDown() override {
    // The base teardown runs first, so whatever it frees that was built over Cities goes while
    // Cities still exists.
    GridFixture::TearDown();
    Cities.reset();
  }
  // Null when the grid's current editor is not a TDBGridInplaceEdit, which is why the tests assert
  // on the pointer after opening.
  TDBGridInplaceEdit* Editor() { return dynamic_cast<TDBGridInplaceEdit*>(Grid->InplaceEditor()); }
  // Selects column 1 and turns editor mode on; processEvents lets the editor be created and shown
  // before it is returned.
  TDBGridInplaceEdit* OpenCity() {
    Grid->SetSelectedIndex(1);
    Grid->SetEditorMode(true);
    QApplication::processEvents();
    return Editor();
  }
  // Sends the key straight to the current editor, then lets queued work run so a popup is shown or
  // hidden before the next check.
  void Key(WORD key, TShiftState shift = TShiftState()) {
    Editor()->KeyDown(key, shift);
    QApplication::processEvents();
  }
  // The stored key of the current order; it starts at 2, which the editor shows as "Минск".
  int CityCode() { return Table->FieldByName(QStringLiteral("CityCode"))->GetAsInteger(); }
};

}  // namespace

TEST_F(LookupEditorFixture, ChosenKeyIsPostedIntoTheKeyField) {
  TDBGridInplaceEdit* e = OpenCity();
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->GetEditStyle(), esLookupList);
  EXPECT_EQ(e->GetText(), QStringLiteral("Минск"));
  // Alt+Down is the drop-down key; it opens the lookup list on the record's current key.
  Key(VK_DOWN, TShiftState{ssAlt});
  ASSERT_TRUE(e->GetDroppedDown());
  TPopupDataGridEh* list = e->GetDataList();
  ASSERT_NE(list, nullptr);
  // The editor's list is the very object the column holds, not one made for this edit.
  EXPECT_EQ(list, Grid->GetColumns()->GetColumn(1)->GetDataList());
  EXPECT_TRUE(IsWindowVisible(list->GetHandle()));
  EXPECT_TRUE(VarEquals(list->GetKeyValue(), Variant(2)));  // the record's own key
  // The drop-down is never narrower than the cell editor.
  EXPECT_GE(list->GetWidth(), e->GetWidth());
  // The list shows the column's lookup display fields, not every field of the lookup dataset.
  ASSERT_EQ(list->GetColumns()->GetCount(), 1);
  EXPECT_EQ(list->GetColumns()->GetColumn(0)->GetFieldName(), QStringLiteral("Text"));
  // Two steps down from key 2 land on key 4, and the editor's text follows the highlighted row.
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(e->GetText(), QStringLiteral("Казань"));
  // Enter closes the list and makes key 4 and its text the grid's edit value, while the field
  // still holds 2.
  Key(VK_RETURN);
  EXPECT_FALSE(e->GetDroppedDown());
  EXPECT_FALSE(IsWindowVisible(list->GetHandle()));
  EXPECT_TRUE(VarEquals(Grid->GetGridEditValue(), Variant(4)));
  EXPECT_EQ(Grid->GetGridEditText(), QStringLiteral("Казань"));
  EXPECT_EQ(CityCode(), 2);  // nothing is written before the post
  // An Enter character sent to the grid writes the edit value into the record.
  Grid->Perform(WM_CHAR, 13, 0);
  QApplication::processEvents();
  // Posts only if the record is still in edit, so the checks read a stored value whichever way
  // Enter left it.
  if (Table->GetState() != dsBrowse) Table->Post();
  EXPECT_EQ(CityCode(), 4);
  EXPECT_EQ(Table->FieldByName(QStringLiteral("City"))->GetAsString(), QStringLiteral("Казань"));
  // The list has let go of the lookup dataset until the next drop-down.
  EXPECT_EQ(list->GetListSource(), nullptr);
}

TEST_F(LookupEditorFixture, EscapeRestoresTheTextAndLeavesTheRecord) {
  TDBGridInplaceEdit* e = OpenCity();
  Key(VK_DOWN, TShiftState{ssAlt});
  // One step up from key 2 shows "Москва" while the list is open.
  Key(VK_UP);
  EXPECT_EQ(e->GetText(), QStringLiteral("Москва"));
  // Escape closes the list and puts back the text from before the drop-down; the record never
  // leaves browse state.
  Key(VK_ESCAPE);
  EXPECT_FALSE(e->GetDroppedDown());
  EXPECT_EQ(e->GetText(), QStringLiteral("Минск"));
  EXPECT_EQ(Table->GetState(), dsBrowse);
  EXPECT_EQ(CityCode(), 2);
}

TEST_F(LookupEditorFixture, AClickInTheListChoosesAndCloses) {
  TDBGridInplaceEdit* e = OpenCity();
  Key(VK_DOWN, TShiftState{ssAlt});
  TPopupDataGridEh* list = e->GetDataList();
  ASSERT_NE(list, nullptr);
  // The cell in the first data column, four rows below the top data row, which is expected to hold
  // key 5; its centre is packed into an LPARAM below.
  const TRect r = list->CellRect(list->GetIndicatorOffset(), list->GetTopDataOffset() + 4);
  const LPARAM at = MAKELPARAM((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  // A full press and release inside the list both choose that row and close the list.
  list->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
  list->Perform(WM_LBUTTONUP, 0, at);
  QApplication::processEvents();
  EXPECT_FALSE(e->GetDroppedDown());
  EXPECT_EQ(e->GetText(), QStringLiteral("Омск"));
  EXPECT_TRUE(VarEquals(Grid->GetGridEditValue(), Variant(5)));
}

TEST_F(LookupEditorFixture, FreeingTheColumnLeavesTheEditorWithoutAList) {
  TDBGridInplaceEdit* e = OpenCity();
  Key(VK_DOWN, TShiftState{ssAlt});
  // Escape closes the list, but the editor keeps its reference to it.
  Key(VK_ESCAPE);
  ASSERT_NE(e->GetDataList(), nullptr);
  // The editor is turned off first; deleting the column that holds the list then clears the
  // editor's reference.
  Grid->SetEditorMode(false);
  delete Grid->GetColumns()->GetColumn(1);
  QApplication::processEvents();
  EXPECT_EQ(e->GetDataList(), nullptr);
}

TEST_F(LookupEditorFixture, DropDownBoxSettingsLiveInTheColumnsLookupGrid) {
  TColumnEh* column = Grid->GetColumns()->GetColumn(1);
  // Options are set on the column's drop-down box, and the list then reports the same set.
  column->GetDropDownBox()->SetOptions(TDBLookupGridEhOptions{dlgRowLinesEh, dlgAutoSortMarkingEh});
  TPopupDataGridEh* list = column->GetDataList();
  EXPECT_EQ(list->GetOptions(), (TDBLookupGridEhOptions{dlgRowLinesEh, dlgAutoSortMarkingEh}));
  // The lookup options are the grid's own options and extended options.
  const TDBGridOptions options = list->TCustomVAZideRu::GetOptions();
  EXPECT_TRUE(options.Contains(dgRowLines));
  EXPECT_FALSE(options.Contains(dgColLines));
  EXPECT_FALSE(options.Contains(dgColumnResize));
  EXPECT_TRUE(list->GetOptionsEh().Contains(dghAutoSortMarking));
  EXPECT_FALSE(list->GetOptionsEh().Contains(dghMultiSortMarking));
  // The drop-down box and the list share one columns collection and one options set.
  EXPECT_EQ(column->GetDropDownBox()->GetColumns(), list->GetColumns());
  EXPECT_EQ(column->GetDropDownBox()->GetOptions(), list->GetOptions());
}

TEST_F(LookupEditorFixture, AListResizedByTheUserKeepsItsSizeForTheNextDropDown) {
  TColumnEh* column = Grid->GetColumns()->GetColumn(1);
  // Three rows is the height the editor gives the list when it drops down.
  column->SetDropDownRows(3);
  TDBGridInplaceEdit* e = OpenCity();
  Key(VK_DOWN, TShiftState{ssAlt});
  TPopupDataGridEh* list = e->GetDataList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetRowCount(), 3);
  EXPECT_FALSE(list->GetSizeChanged());  // the editor's own sizing is no user's
  // The user drags the size grip: two more rows and a wider list.
  list->SetBounds(list->GetLeft(), list->GetTop(), list->GetWidth() + 40,
                  list->GetHeight() + 2 * list->GetDataRowHeight());
  // processEvents lets the new bounds take effect before the width is read.
  QApplication::processEvents();
  const int width = list->GetWidth();
  // Closing writes the grown size back to the column: 3 rows plus 2 gives DropDownRows 5, and the
  // width goes to DropDownWidth.
  Key(VK_ESCAPE);
  EXPECT_EQ(column->GetDropDownRows(), 5);
  EXPECT_EQ(column->GetDropDownWidth(), width);
  // The next drop-down reopens at those 5 rows and the stored width.
  Key(VK_DOWN, TShiftState{ssAlt});
  EXPECT_EQ(list->GetRowCount(), 5);
  EXPECT_EQ(list->GetWidth(), width);
  Key(VK_ESCAPE);
}

TEST_F(LookupEditorFixture, TypingInTheOpenListMovesItsHighlightedRow) {
  TDBGridInplaceEdit* e = OpenCity();
  ASSERT_NE(e, nullptr);
  Table->Edit();  // a record already in edit: the list stays open while typing
  QApplication::processEvents();
  Key(VK_DOWN, TShiftState{ssAlt});
  ASSERT_TRUE(e->GetDroppedDown());
  TPopupDataGridEh* list = e->GetDataList();
  ASSERT_NE(list, nullptr);
  // SelectAll makes the typed letters replace the whole text.
  e->SelectAll();
  // "Ом" completes to "Омск", key 5, and the open list moves its highlighted row to that key.
  for (QChar c : QString::fromUtf8("Ом")) e->TypeChar(c);
  QApplication::processEvents();
  EXPECT_EQ(e->GetText(), QStringLiteral("Омск"));
  ASSERT_TRUE(e->GetDroppedDown());
  EXPECT_TRUE(VarEquals(Grid->GetGridEditValue(), Variant(5)));
  EXPECT_TRUE(VarEquals(list->GetKeyValue(), Variant(5))) << "the open list follows the completed key";
  // Enter keeps the completed key as the grid's edit value.
  Key(VK_RETURN);
  EXPECT_TRUE(VarEquals(Grid->GetGridEditValue(), Variant(5)));
}

TEST_F(LookupEditorFixture, TypingInAListOpenedInBrowseStateKeepsItOpen) {
  TDBGridInplaceEdit* e = OpenCity();
  ASSERT_NE(e, nullptr);
  // Unlike the previous test, the record starts in browse state.
  ASSERT_EQ(Table->GetState(), dsBrowse);
  Key(VK_DOWN, TShiftState{ssAlt});
  ASSERT_TRUE(e->GetDroppedDown());
  TPopupDataGridEh* list = e->GetDataList();
  ASSERT_NE(list, nullptr);
  e->SelectAll();
  e->TypeChar(QChar(0x041E));  // the first letter of "Омск"
  QApplication::processEvents();
  // The typed letter puts the record into edit without closing the list.
  EXPECT_EQ(Table->GetState(), dsEdit);
  EXPECT_EQ(e->GetText(), QStringLiteral("Омск"));
  ASSERT_TRUE(e->GetDroppedDown()) << "editing that starts under the typing leaves the list open";
  EXPECT_TRUE(IsWindowVisible(list->GetHandle()));
  EXPECT_TRUE(VarEquals(list->GetKeyValue(), Variant(5))) << "the open list follows the completed key";
  // Escape closes the list and the grid's Escape drops the typed choice: even a post then
  // writes the record as it was.
  Key(VK_ESCAPE);
  EXPECT_FALSE(e->GetDroppedDown());
  // A second Escape, this time to the grid, drops the typed choice from the grid's edit value.
  WORD escape = VK_ESCAPE;
  Grid->KeyDown(escape, TShiftState());
  QApplication::processEvents();
  // Posts if still in edit; CityCode 2 and "Минск" show the post wrote the record unchanged.
  if (Table->GetState() != dsBrowse) Table->Post();
  EXPECT_EQ(CityCode(), 2);
  EXPECT_EQ(Table->FieldByName(QStringLiteral("City"))->GetAsString(), QStringLiteral("Минск"));
}

TEST_F(LookupEditorFixture, AListOpenedInBrowseStateTakesATypedChoiceWithEnter) {
  TDBGridInplaceEdit* e = OpenCity();
  ASSERT_NE(e, nullptr);
  Key(VK_DOWN, TShiftState{ssAlt});
  ASSERT_TRUE(e->GetDroppedDown());
  e->SelectAll();
  // "Ка" completes to "Казань", key 4, with the list still open.
  for (QChar c : QString::fromUtf8("Ка")) e->TypeChar(c);
  QApplication::processEvents();
  ASSERT_TRUE(e->GetDroppedDown());
  EXPECT_EQ(e->GetText(), QStringLiteral("Казань"));
  Key(VK_RETURN);
  EXPECT_FALSE(e->GetDroppedDown());
  EXPECT_TRUE(VarEquals(Grid->GetGridEditValue(), Variant(4)));
  // The Enter character to the grid writes key 4 into CityCode.
  Grid->Perform(WM_CHAR, 13, 0);
  QApplication::processEvents();
  if (Table->GetState() != dsBrowse) Table->Post();
  EXPECT_EQ(CityCode(), 4);
}
