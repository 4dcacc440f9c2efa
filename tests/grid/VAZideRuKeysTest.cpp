// Keys of the data grid: the program's one-record row-panel grids gain or lose a record only
// where the options and AllowedOperations allow it; Tab wraps between records; Enter writes the
// typed text into the field; Ctrl+Delete deletes exactly the marked records.
#include "VAZideRuTestSupport.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

/// The options of the program's row-panel grids (no titles, no indicator).
const TDBGridOptions kProgramOptions{dgEditing, dgColumnResize, dgColLines, dgRowLines,
                                     dgTabs,    dgConfirmDelete, dgCancelOnExit};

// Adds helpers that build a grid in the program's shape, send keys, type characters as messages
// and read the current Id.
struct KeysFixture : GridFixture {
  // Sets kProgramOptions, adds the Id, Name and Price columns, turns the row panel on, attaches
  // rows records and focuses the grid.
  void Program(int rows) {
    Grid->SetOptions(kProgramOptions);
    for (const char* name : {"Id", "Name", "Price"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
    Grid->GetRowPanel()->SetActive(true);
    Attach(MakeGridTable(rows));
    Grid->SetFocus();
    QApplication::processEvents();
  }
  void Press(WORD key, TShiftState shift = TShiftState()) {
    Grid->KeyDown(key, shift);
    QApplication::processEvents();
  }
  void Type(const String& text) {
    // Each character goes to the grid as a WM_CHAR message carrying its UTF-16 code, with lParam
    // 0.
    for (QChar ch : text) Grid->Perform(WM_CHAR, ch.unicode(), 0);
  }
  int Id() { return Table->FieldByName(QStringLiteral("Id"))->GetAsInteger(); }
};

// One key pressed on the last tab column of a one-record grid under the given operations,
// read-only flag and dgEditing, with the dataset state expected just after the key.
struct TRecordCase {
  const char* Name;
  TVAZideRuAllowedOperations Allowed;
  bool ReadOnly;
  bool Editing;  // dgEditing
  WORD Key;
  TShiftState Shift;
  TDataSetState State;  // after the key
};

}  // namespace

TEST_F(KeysFixture, OneRecordGridAddsOrDeletesOnlyWhereAllowed) {
  const TVAZideRuAllowedOperations all{alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh};
  const TVAZideRuAllowedOperations update{alopUpdateEh};
  // Only the two cases with every operation allowed, editing on and the grid writable expect
  // dsInsert. Removing alopAppendEh or alopInsertEh, setting read-only, or dropping dgEditing
  // keeps the table in browse.
  const TRecordCase cases[] = {
      {"Down at the end appends where allowed", all, false, true, VK_DOWN, {}, dsInsert},
      {"Down at the end without alopAppendEh", {alopInsertEh, alopUpdateEh, alopDeleteEh}, false, true, VK_DOWN, {},
       dsBrowse},
      {"Down at the end in a read-only grid", all, true, true, VK_DOWN, {}, dsBrowse},
      {"Down at the end without dgEditing", all, false, false, VK_DOWN, {}, dsBrowse},
      {"Tab from the last cell without append", update, false, true, VK_TAB, {}, dsBrowse},
      {"Insert where allowed", all, false, true, VK_INSERT, {}, dsInsert},
      {"Insert with only updates allowed", update, false, true, VK_INSERT, {}, dsBrowse},
      {"Insert in a read-only grid", all, true, true, VK_INSERT, {}, dsBrowse},
      {"Ctrl+Delete with only updates allowed", update, false, true, VK_DELETE, TShiftState{ssCtrl}, dsBrowse},
      {"Ctrl+Delete in a read-only grid", all, true, true, VK_DELETE, TShiftState{ssCtrl}, dsBrowse},
  };
  Program(1);
  for (const TRecordCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Cancel drops an insert left by the previous case, so each case begins on the one stored
    // record.
    Table->Cancel();
    Table->First();
    Grid->SetAllowedOperations(c.Allowed);
    Grid->SetReadOnly(c.ReadOnly);
    // Starts from kProgramOptions each time, so a case that drops dgEditing does not carry that
    // into the next case.
    TDBGridOptions o = kProgramOptions;
    if (!c.Editing) o.Exclude(dgEditing);
    Grid->SetOptions(o);
    Grid->SetSelectedIndex(2);  // the last tab column
    Press(c.Key, c.Shift);
    EXPECT_EQ(Table->GetState(), c.State);
    // The insert is cancelled before counting, so the count stays one even where the key appended;
    // the state check above is what shows the append.
    Table->Cancel();
    EXPECT_EQ(Table->GetRecordCount(), 1);
    EXPECT_EQ(Id(), 1);
  }
}

TEST_F(KeysFixture, AnUntouchedAppendIsCancelledByUpOrEscape) {
  Program(1);
  // The same sequence runs once ending with Up and once ending with Escape; each back key must end
  // the insert and leave record 1 current for the next run.
  for (WORD back : {WORD(VK_UP), WORD(VK_ESCAPE)}) {
    Press(VK_DOWN);
    ASSERT_EQ(Table->GetState(), dsInsert);
    Press(VK_DOWN);  // Down again on the untouched new record stays there
    EXPECT_EQ(Table->GetState(), dsInsert);
    Press(back);
    EXPECT_EQ(Table->GetState(), dsBrowse);
    EXPECT_EQ(Table->GetRecordCount(), 1);
    EXPECT_EQ(Id(), 1);
  }
}

TEST_F(KeysFixture, CtrlDeleteAsksAndDeletesOnlyOnConsent) {
  Program(1);
  // Answers are queued in order: the first confirmation is cancelled and the second accepted.
  TDialogAnswerQueue answers;
  answers.Push(mrCancel);
  answers.Push(mrOk);
  Press(VK_DELETE, TShiftState{ssCtrl});
  EXPECT_EQ(Table->GetRecordCount(), 1);
  Press(VK_DELETE, TShiftState{ssCtrl});
  EXPECT_EQ(Table->GetRecordCount(), 0);
  // Two Ctrl+Delete presses asked two questions, because dgConfirmDelete is among the program
  // options.
  EXPECT_EQ(answers.Requests.size(), 2u);
}

TEST_F(KeysFixture, CtrlDeleteRemovesExactlyTheMarkedRecords) {
  // dgConfirmDelete is taken out, so the delete runs without a question.
  Grid->SetOptions(kDefaultDBGridOptions + TDBGridOptions{dgMultiSelect} - TDBGridOptions{dgConfirmDelete});
  for (const char* name : {"Id", "Name"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
  Attach(MakeGridTable(6));
  // Marks records 2, 3 and 5 by moving to each one and selecting its row.
  for (int id : {2, 3, 5}) {
    ASSERT_TRUE(Table->Locate(QStringLiteral("Id"), Variant(id), {}));
    Grid->GetBookmarkList()->SetCurrentRowSelected(true);
  }
  // The cursor stands on record 1, which is not marked, so the result shows that the marked
  // records are deleted and not the current one.
  Table->First();
  Press(VK_DELETE, TShiftState{ssCtrl});
  std::vector<int> left;
  for (Table->First(); !Table->Eof(); Table->Next()) left.push_back(Id());
  EXPECT_EQ(left, (std::vector<int>{1, 4, 6}));
}

TEST_F(KeysFixture, TabWrapsToTheNextAndPriorRecord) {
  Program(3);
  // Starts on Name, the middle one of the three columns.
  Grid->SetSelectedIndex(1);
  Press(VK_TAB);
  EXPECT_EQ(Grid->GetSelectedIndex(), 2);
  EXPECT_EQ(Id(), 1);
  // Tab from the last column wraps to column 0 of the next record.
  Press(VK_TAB);
  EXPECT_EQ(Grid->GetSelectedIndex(), 0);
  EXPECT_EQ(Id(), 2);
  // Shift+Tab from column 0 wraps back to the last column of the previous record.
  Press(VK_TAB, TShiftState{ssShift});
  EXPECT_EQ(Grid->GetSelectedIndex(), 2);
  EXPECT_EQ(Id(), 1);
  // With dghEnterAsTab, Enter acts as Tab: from Price on record 1 it wraps to Id on record 2.
  Grid->SetOptionsEh(Grid->GetOptionsEh() + TVAZideRuOptions{dghEnterAsTab});
  Press(VK_RETURN);
  EXPECT_EQ(Grid->GetSelectedIndex(), 0);
  EXPECT_EQ(Id(), 2);
}

TEST_F(KeysFixture, ArrowsMoveCellsAndRecordsInTheRowPanel) {
  Program(3);
  Press(VK_RIGHT);
  EXPECT_EQ(Grid->GetSelectedIndex(), 1);
  Press(VK_LEFT);
  Press(VK_LEFT);  // stays on the first cell
  EXPECT_EQ(Grid->GetSelectedIndex(), 0);
  // Two Down presses from record 1 reach record 3.
  Press(VK_DOWN);
  Press(VK_DOWN);
  EXPECT_EQ(Id(), 3);
  Press(VK_UP);
  EXPECT_EQ(Id(), 2);
  // Ctrl+End and Ctrl+Home jump to the last record and to the first.
  Press(VK_END, TShiftState{ssCtrl});
  EXPECT_EQ(Id(), 3);
  Press(VK_HOME, TShiftState{ssCtrl});
  EXPECT_EQ(Id(), 1);
}

TEST_F(KeysFixture, EnterWritesTheTypedTextIntoTheField) {
  Program(2);
  // Column 1 is Name, so the typed text lands in the Name field.
  Grid->SetSelectedIndex(1);
  // Typing opens the in-place editor and puts the table into edit state.
  Type(QStringLiteral("abc"));
  ASSERT_TRUE(Grid->InplaceEditor() && Grid->InplaceEditor()->EditorVisible());
  EXPECT_EQ(Table->GetState(), dsEdit);
  // Enter goes as WM_CHAR code 13, like the typed letters; afterwards the field holds the text,
  // while the record is posted only by the Down below.
  Grid->Perform(WM_CHAR, 13, 0);
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("abc"));
  Press(VK_DOWN);  // leaving the record posts it
  EXPECT_EQ(Table->GetState(), dsBrowse);
  Press(VK_UP);
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("abc"));
  EXPECT_EQ(Table->GetRecordCount(), 2);
}

TEST_F(KeysFixture, EscapeRestoresTheCellThenCancelsTheEdit) {
  Program(1);
  Grid->SetSelectedIndex(1);
  Type(QStringLiteral("xyz"));
  // The first Escape only puts the cell's text back to the stored r1; the second Escape ends the
  // edit.
  Press(VK_ESCAPE);
  EXPECT_EQ(Grid->GetGridEditText(), QStringLiteral("r1"));
  Press(VK_ESCAPE);
  EXPECT_EQ(Table->GetState(), dsBrowse);
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("r1"));
  EXPECT_EQ(Table->GetRecordCount(), 1);
}

TEST_F(KeysFixture, TabKeepsWhatWasTypedAndLoadsTheNextCell) {
  Program(1);
  Grid->SetSelectedIndex(1);
  Type(QStringLiteral("new"));
  WORD tab = VK_TAB;
  // Tab goes to the in-place editor itself rather than to the grid.
  Grid->InplaceEditor()->KeyDown(tab, TShiftState());
  EXPECT_EQ(Grid->GetSelectedIndex(), 2);
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("new"));
  ASSERT_TRUE(Grid->InplaceEditor()->EditorVisible());
  // The editor now shows Price's text, so it loaded the next cell instead of keeping the typed
  // "new".
  EXPECT_EQ(Grid->InplaceEditor()->GetText(), Table->FieldByName(QStringLiteral("Price"))->GetText());
  EXPECT_EQ(Table->GetRecordCount(), 1);
}
