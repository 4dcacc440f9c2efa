// The data grid and the input method: a composition started over the grid opens the cell editor
// and what is composed reaches the field; the current column's input-method mode switches the
// method on or off for the grid and its editor; the editor tells the method where its text is;
// the wheel over an open drop-down list scrolls the list; the grid's questions about updating
// and about the mouse.
#include "EditTestSupport.h"
#include "InplaceEditTestSupport.h"
#include "InputMethodTestSupport.h"
#include "VAZideRuTestSupport.h"
#include "db/Fields.h"
#include "grid/datagrid/DBLookupGridsEh.h"
#include "system/Keys.h"
#include "ui/WinApi.h"

#include <QApplication>
#include <QCursor>
#include <QInputMethodEvent>
#include <gtest/gtest.h>

namespace {

struct ImeFixture : GridFixture {
  void SetUp() override {
    GridFixture::SetUp();
    for (const char* name : {"Name", "Price"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
    Attach(MakeGridTable(40));
    Grid->SetFocus();
    SpinUntil([this] { return Grid->Focused(); });
  }
  TColumnEh* Column(int i) { return Grid->GetColumns()->GetColumn(i); }
  TDBGridInplaceEdit* Editor() { return dynamic_cast<TDBGridInplaceEdit*>(Grid->InplaceEditor()); }
  TField* Field(const char* name) { return Table->FieldByName(QString::fromLatin1(name)); }
};

}  // namespace

TEST_F(ImeFixture, CompositionOverTheGridOpensTheEditorAndTheComposedTextReachesTheField) {
  Grid->SetSelectedIndex(0);
  ASSERT_FALSE(Grid->GetEditorMode());
  EXPECT_TRUE(InputMethodOn(Grid->Widget()));
  SendPreedit(Grid->Widget(), QString::fromUtf8("ж"));
  TDBGridInplaceEdit* e = Editor();
  ASSERT_NE(e, nullptr) << "the first pre-edit shows the editor";
  ASSERT_TRUE(SpinUntil([e] { return e->Focused(); }));
  EXPECT_EQ(e->GetText(), QStringLiteral("r1")) << "a pre-edit is shown, not typed";
  // The input method sends the rest of the composition to the window with the focus.
  SendCommit(QApplication::focusWidget(), QString::fromUtf8("жук"));
  EXPECT_EQ(e->GetText(), QString::fromUtf8("жук"));
  Grid->Perform(WM_CHAR, 13, 0);
  EXPECT_EQ(Field("Name")->GetAsString(), QString::fromUtf8("жук"));
}

TEST_F(ImeFixture, ComposedTextGoesThroughTheEditorsKeyHandlingLikeTypedText) {
  // A number column accepts digits only: composed letters are refused as typed ones are.
  TDBGridInplaceEdit* e = OpenCellEditor(Grid, 1);
  ASSERT_NE(e, nullptr);
  e->SelectAll();
  SendCommit(e->Widget(), QString::fromUtf8("7ф5"));
  EXPECT_EQ(e->GetText(), QStringLiteral("75"));
  Grid->Perform(WM_CHAR, 13, 0);
  EXPECT_DOUBLE_EQ(Field("Price")->GetAsFloat(), 75.0);
}

TEST_F(ImeFixture, ColumnImeModeSwitchesTheInputMethodOfGridAndEditor) {
  Column(1)->SetImeMode(imDisable);
  struct TCase {
    int Column;
    bool On;
  } cases[] = {{1, false}, {0, true}, {1, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Column);
    TDBGridInplaceEdit* e = OpenCellEditor(Grid, c.Column);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Grid->GetImeMode(), c.On ? imDontCare : imDisable);
    EXPECT_EQ(Grid->Widget()->testAttribute(Qt::WA_InputMethodEnabled), c.On);
    EXPECT_EQ(InputMethodOn(Grid->Widget()), c.On);
    EXPECT_EQ(e->GetImeMode(), c.On ? imDontCare : imDisable);
    EXPECT_EQ(InputMethodOn(e->Widget()), c.On);
    // Switched off, nothing composed reaches the cell.
    const String before = e->GetText();
    SendCommit(e->Widget(), QStringLiteral("9"));
    EXPECT_EQ(e->GetText() != before, c.On);
    Grid->SetEditorMode(false);
  }
}

TEST_F(ImeFixture, GridImeModeIsTheOneTheWindowWasMadeWithUnlessTheColumnHasItsOwn) {
  // A grid made with imClose: both columns follow it until one column assigns its own mode.
  auto* grid = new TVAZideRu(Form);
  grid->SetImeMode(imClose);
  static_cast<TControl*>(grid)->SetParent(Form);
  grid->SetBounds(0, 0, 300, 200);
  for (const char* name : {"Name", "Price"}) grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
  grid->SetDataSource(Source);
  grid->HandleNeeded();
  TColumnEh* first = grid->GetColumns()->GetColumn(0);
  TColumnEh* second = grid->GetColumns()->GetColumn(1);
  second->SetImeMode(imOpen);
  EXPECT_EQ(first->GetImeMode(), imClose) << "a column's mode defaults to the grid's";
  EXPECT_TRUE(second->IsImeModeStored());
  EXPECT_FALSE(first->IsImeModeStored());
  grid->SetSelectedIndex(1);
  EXPECT_EQ(grid->GetImeMode(), imOpen);
  EXPECT_TRUE(grid->Widget()->testAttribute(Qt::WA_InputMethodEnabled));
  grid->SetSelectedIndex(0);
  EXPECT_EQ(grid->GetImeMode(), imClose) << "back to the mode the window was made with";
  EXPECT_FALSE(grid->Widget()->testAttribute(Qt::WA_InputMethodEnabled));
  grid->SetDataSource(nullptr);
}

TEST_F(ImeFixture, EditorPlacesTheCompositionOverItsTextNotOverTheButton) {
  for (const char* item : {"alpha", "beta"}) Column(0)->GetPickList()->Add(QString::fromLatin1(item));
  TDBGridInplaceEdit* e = OpenCellEditor(Grid, 0);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->GetEditStyle(), esPickList);
  const TRect text = e->CalcEditRect();
  EXPECT_EQ(e->GetImeCompositionWindow(), text);
  EXPECT_LE(text.Right, e->GetClientWidth() - e->GetButtonsWidth());
  QInputMethodQueryEvent q(Qt::ImCursorRectangle);
  QApplication::sendEvent(e->Widget(), &q);
  const QRect cursor = q.value(Qt::ImCursorRectangle).toRect();
  const QPoint origin = e->ClientAreaForBridge().topLeft();
  EXPECT_GE(cursor.left(), text.Left + origin.x());
  EXPECT_LT(cursor.left(), text.Right + origin.x());
  EXPECT_EQ(cursor.top(), text.Top + origin.y());
}

TEST_F(ImeFixture, WheelScrollsTheEditorsOpenListBeforeTheGrid) {
  for (int i = 0; i < 30; ++i) Column(0)->GetPickList()->Add(QStringLiteral("item %1").arg(i));
  TDBGridInplaceEdit* e = OpenCellEditor(Grid, 0);
  ASSERT_NE(e, nullptr);
  WORD key = VK_DOWN;
  e->KeyDown(key, TShiftState{ssAlt});
  ASSERT_TRUE(e->GetDroppedDown());
  const int top = e->GetPickListBox()->GetTopIndex();
  const int recNo = Table->GetRecNo();
  const int gridTop = Grid->GetTopRow();
  EXPECT_NE(Grid->Perform(CM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0), 0);
  EXPECT_EQ(e->GetPickListBox()->GetTopIndex(), top + 1);
  EXPECT_EQ(Grid->GetTopRow(), gridTop) << "the grid did not scroll";
  EXPECT_EQ(Table->GetRecNo(), recNo);
  EXPECT_TRUE(e->GetDroppedDown());
  // With the list closed the wheel scrolls the grid again: over an in-memory table a plain
  // wheel step scrolls the view one row and leaves the current record where it is.
  e->CloseUp(false);
  EXPECT_NE(Grid->Perform(CM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0), 0);
  EXPECT_EQ(Grid->GetTopRow(), gridTop + 1);
  EXPECT_EQ(Table->GetRecNo(), recNo);
}

TEST_F(ImeFixture, AllowedOperationUpdateNeedsAnActiveLinkUpdatesAndARecordOrRoomForOne) {
  using TOps = TVAZideRuAllowedOperations;
  struct TCase {
    const char* Name;
    TOps Ops;
    bool Empty;
    bool Inserting;
    bool Expected;
  } cases[] = {
      {"updates on records", TOps{alopUpdateEh}, false, false, true},
      {"no updates", TOps{alopInsertEh, alopAppendEh, alopDeleteEh}, false, false, false},
      {"no updates but inserting", TOps{alopInsertEh}, false, true, true},
      {"updates on an empty table", TOps{alopUpdateEh}, true, false, false},
      {"updates and appends on an empty table", TOps{alopUpdateEh, alopAppendEh}, true, false, true},
      {"updates and inserts on an empty table", TOps{alopUpdateEh, alopInsertEh}, true, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Attach(MakeGridTable(c.Empty ? 0 : 3));
    Grid->SetAllowedOperations(c.Ops);
    if (c.Inserting) Table->Insert();
    EXPECT_EQ(Grid->AllowedOperationUpdate(), c.Expected);
    if (c.Inserting) Table->Cancel();
  }
  Table->Close();
  Grid->SetAllowedOperations(TOps{alopUpdateEh, alopInsertEh, alopAppendEh});
  EXPECT_FALSE(Grid->AllowedOperationUpdate()) << "inactive link";
}

TEST_F(ImeFixture, IsMouseInRectTakesTheCursorInClientCoordinates) {
  const TPoint at = Grid->ClientToScreen(Point(30, 40));
  QCursor::setPos(at.X, at.Y);
  if (QCursor::pos() != QPoint(at.X, at.Y)) GTEST_SKIP() << "the platform cannot place the cursor";
  EXPECT_TRUE(Grid->IsMouseInRect(Rect(20, 30, 40, 50)));
  EXPECT_FALSE(Grid->IsMouseInRect(Rect(31, 30, 40, 50)));
  EXPECT_FALSE(Grid->IsMouseInRect(Rect(20, 41, 40, 50)));
}

TEST_F(ImeFixture, ColumnPublishesReadingOrderInputMethodAndDropDownBoxEvents) {
  const QMetaObject& meta = TDBGridColumnEh::staticMetaObject;
  for (const char* name : {"BiDiMode", "ImeMode", "ImeName", "OnDropDownBoxCheckButton", "OnDropDownBoxDrawColumnCell",
                           "OnDropDownBoxGetCellParams", "OnDropDownBoxSortMarkingChanged",
                           "OnDropDownBoxTitleBtnClick"})
    EXPECT_GE(meta.indexOfProperty(name), 0) << name;
  EXPECT_GE(TVAZideRu::staticMetaObject.indexOfProperty("ImeMode"), 0);
  EXPECT_GE(TVAZideRu::staticMetaObject.indexOfProperty("ImeName"), 0);

  TColumnEh* c = Column(0);
  // Reading order: the grid's until assigned, then stored.
  Grid->SetBiDiMode(bdRightToLeftNoAlign);
  EXPECT_EQ(c->GetBiDiMode(), bdRightToLeftNoAlign);
  EXPECT_FALSE(c->IsBiDiModeStored());
  c->SetBiDiMode(bdLeftToRight);
  Grid->SetBiDiMode(bdRightToLeft);
  EXPECT_EQ(c->GetBiDiMode(), bdLeftToRight);
  EXPECT_TRUE(c->IsBiDiModeStored());
  Grid->SetBiDiMode(bdLeftToRight);
  // The input method's name is kept, and a copy of the column takes it.
  c->SetImeName(QStringLiteral("anthy"));
  EXPECT_EQ(c->GetImeName(), QStringLiteral("anthy"));
  EXPECT_TRUE(c->IsImeNameStored());
  EXPECT_EQ(Column(1)->GetImeName(), Grid->GetImeName());
  Column(1)->Assign(c);
  EXPECT_EQ(Column(1)->GetImeName(), QStringLiteral("anthy"));
  // The drop-down box's events are the drop-down grid's.
  int clicks = 0;
  c->SetOnDropDownBoxTitleBtnClick([&](TObject*, int, TColumnEh*) { ++clicks; });
  ASSERT_TRUE(c->GetDataList()->OnTitleBtnClick);
  c->GetDataList()->OnTitleBtnClick(nullptr, 0, nullptr);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(c->GetOnDropDownBoxTitleBtnClick());
  bool sorted = false;
  c->GetDataList()->OnSortMarkingChanged = [&](TObject*) { sorted = true; };
  c->GetOnDropDownBoxSortMarkingChanged()(nullptr);
  EXPECT_TRUE(sorted);
  EXPECT_FALSE(Column(1)->GetOnDropDownBoxCheckButton());
}
