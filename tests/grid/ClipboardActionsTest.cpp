// The grid's clipboard commands through the platform clipboard: Paste picks the interchange
// format, then Unicode text, then 8-bit text; a Copy of one grid pastes into another; Delete and
// Cut act on exactly the selected records and ask first where the options say; the checks that
// enable the edit actions; the clipboard keys.
#include "ui/Clipboard.h"

#include "EventLoopTestSupport.h"
#include "VAZideRuTestSupport.h"
#include "grid/base/LibConstsEh.h"
#include "grid/services/VAZideRuImpExp.h"
#include "system/Codec1251.h"
#include "ui/Dialogs.h"
#include "ui/StdActns.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

// Writes each UTF-16 code unit as two bytes, low byte first, as CF_UNICODETEXT carries it; the
// caller adds the two-byte terminator.
QByteArray Utf16(const String& text) {
  QByteArray bytes;
  for (QChar c : text) {
    bytes.append(char(c.unicode() & 0xFF));
    bytes.append(char(c.unicode() >> 8));
  }
  return bytes;
}

// A grid with Id, Name and Price columns over five records. By the expected rows, record n has the
// Name 'rn' and the Price 1,5 × n.
struct ActionsFixture : GridFixture {
  // A question no test expects fails its call instead of waiting for a person.
  TDialogAnswerQueue Unasked;
  void SetUp() override {
    GridFixture::SetUp();
    for (const char* name : {"Id", "Name", "Price"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromUtf8(name));
    Attach(MakeGridTable(5));
    // Deletes ask only in the test of the question, which switches it on again.
    Grid->SetOptions(Grid->GetOptions() - TDBGridOptions{dgConfirmDelete});
    // An empty clipboard at the start, so each case sees only what it puts there.
    QGuiApplication::clipboard()->clear();
  }
  // Makes the record with this Id current; a miss fails the test.
  void GoToId(int id) { ASSERT_TRUE(Table->Locate(QStringLiteral("Id"), Variant(id), {})); }
  // Moves to the record first, so the bookmark belongs to that record.
  TBookmark BookmarkOfId(int id) {
    GoToId(id);
    return Table->GetBookmark();
  }
  // Adds each Id to the record-bookmark selection.
  void SelectIds(std::initializer_list<int> ids) {
    for (int id : ids) {
      GoToId(id);
      Grid->GetBookmarkList()->SetCurrentRowSelected(true);
    }
  }
  // The first Select anchors one corner at leftCol and topId; the second, with true, extends the
  // rectangle to rightCol and bottomId.
  void SelectRect(int leftCol, int topId, int rightCol, int bottomId) {
    Grid->GetSelection()->GetRect()->Select(leftCol, BookmarkOfId(topId), false);
    Grid->GetSelection()->GetRect()->Select(rightCol, BookmarkOfId(bottomId), true);
  }
  /// "Id|Name" of every record in view order.
  std::vector<String> Rows() {
    // Null names show as '<null>', so a cleared cell differs from an empty text; the scan leaves
    // the table at its end.
    std::vector<String> rows;
    Table->First();
    while (!Table->Eof()) {
      TField* name = Table->FieldByName(QStringLiteral("Name"));
      rows.push_back(Table->FieldByName(QStringLiteral("Id"))->GetAsString() + QLatin1Char('|') +
                     (name->IsNull() ? QStringLiteral("<null>") : name->GetAsString()));
      Table->Next();
    }
    return rows;
  }
  // Returns the Ids in view order, so a descending sort shows in the result.
  std::vector<int> Ids() {
    std::vector<int> ids;
    Table->First();
    while (!Table->Eof()) {
      ids.push_back(Table->FieldByName(QStringLiteral("Id"))->GetAsInteger());
      Table->Next();
    }
    return ids;
  }
};

// The literals are UTF-8, so the Cyrillic texts survive.
std::vector<String> Strings(std::initializer_list<const char*> texts) {
  std::vector<String> out;
  for (const char* t : texts) out.push_back(QString::fromUtf8(t));
  return out;
}

// ---- Paste ----

struct TPasteCase {
  const char* Name;
  // Puts the case's content on the clipboard; Expected is every row afterwards.
  std::function<void()> FillClipboard;
  std::vector<String> Expected;
};

TEST_F(ActionsFixture, PasteTakesTheInterchangeFormatThenUnicodeThenEightBitText) {
  // One interchange record of one cell, the Name "из VCLDBIF".
  const QByteArray name = StringToCp1251(QString::fromUtf8("из VCLDBIF"));
  QByteArray interchange = QByteArray("VCLDBIF") + QByteArray::fromHex("0101000000 0100 05") +
                           QByteArray::fromHex("00000000") + name + QByteArray(1, '\0');
  // Byte 15 takes the encoded name's size, which is known only after the conversion.
  interchange[15] = char(name.size());
  const TPasteCase cases[] = {
      {"interchange with text beside it",
       [&] {
         // Between Open and Close both formats go into one clipboard content, so Paste must choose
         // between them; the interchange record wins.
         Clipboard()->Open();
         Clipboard()->SetBuffer(CF_TEXT, StringToCp1251(QStringLiteral("text")) + QByteArray(1, '\0'));
         Clipboard()->SetBuffer(CF_VCLDBIF(), interchange);
         Clipboard()->Close();
       },
       Strings({"1|r1", "2|из VCLDBIF", "3|r3", "4|r4", "5|r5"})},
      {"Unicode text before 8-bit text",
       [&] {
         Clipboard()->Open();
         Clipboard()->SetBuffer(CF_TEXT, StringToCp1251(QStringLiteral("ansi")) + QByteArray(1, '\0'));
         // Unicode text ends in two zero bytes, and its two lines fill the Name of records 2 and
         // 3.
         Clipboard()->SetBuffer(CF_UNICODETEXT, Utf16(QString::fromUtf8("юникод\r\nещё")) + QByteArray(2, '\0'));
         Clipboard()->Close();
       },
       Strings({"1|r1", "2|юникод", "3|ещё", "4|r4", "5|r5"})},
      {"8-bit text alone",
       [&] { Clipboard()->SetBuffer(CF_TEXT, StringToCp1251(QString::fromUtf8("Ёж")) + QByteArray(1, '\0')); },
       Strings({"1|r1", "2|Ёж", "3|r3", "4|r4", "5|r5"})},
      {"a plain editor's text", [&] { QGuiApplication::clipboard()->setText(QString::fromUtf8("из редактора")); },
       Strings({"1|r1", "2|из редактора", "3|r3", "4|r4", "5|r5"})},
  };
  for (const TPasteCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new five-record table for each case, with the old one detached first.
    Source->SetDataSet(nullptr);
    Attach(MakeGridTable(5));
    c.FillClipboard();
    // The paste goes to record 2, column 1 (Name).
    GoToId(2);
    Grid->SetSelectedIndex(1);
    // CheckPasteAction must find a format it can take before the paste runs.
    ASSERT_TRUE(Grid->CheckPasteAction());
    VAZideRu_DoPasteAction(Grid, false);
    EXPECT_EQ(Rows(), c.Expected);
  }
}

TEST_F(ActionsFixture, ACopiedSelectionPastesAsATableIntoAnotherGrid) {
  // Records 2 and 4 get changed names, so the copy carries edited values.
  for (int id : {2, 4}) {
    GoToId(id);
    Table->Edit();
    Table->FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromUtf8("Имя %1").arg(id));
    Table->Post();
  }
  SelectIds({2, 4});
  VAZideRu_DoCopyAction(Grid, false);

  auto* target = new TVAZideRu(Form);
  static_cast<TControl*>(target)->SetParent(Form);
  auto* targetSource = new TDataSource(Form);
  // The target table starts with one record, and the current cell is in its first column.
  auto targetTable = MakeGridTable(1);
  targetSource->SetDataSet(targetTable.get());
  for (const char* name : {"Id", "Name", "Price"}) target->GetColumns()->Add()->SetFieldName(QString::fromUtf8(name));
  target->SetDataSource(targetSource);
  targetTable->First();
  target->SetSelectedIndex(0);
  ASSERT_TRUE(target->CheckPasteAction());
  // A copy of records pastes as a table: the target holds just the two copied records with Id,
  // Name and Price, where Price is 1,5 × Id (3 and 6).
  VAZideRu_DoPasteAction(target, false);

  std::vector<String> pasted;
  targetTable->First();
  while (!targetTable->Eof()) {
    pasted.push_back(targetTable->FieldByName(QStringLiteral("Id"))->GetAsString() + QLatin1Char('|') +
                     targetTable->FieldByName(QStringLiteral("Name"))->GetAsString() + QLatin1Char('|') +
                     targetTable->FieldByName(QStringLiteral("Price"))->GetAsString());
    targetTable->Next();
  }
  EXPECT_EQ(pasted, Strings({"2|Имя 2|3", "4|Имя 4|6"}));
  // targetTable is destroyed at the end of the test, while target and targetSource live on with
  // Form, so both are unhooked first.
  target->SetDataSource(nullptr);
  targetSource->SetDataSet(nullptr);
}

// ---- Delete and Cut ----

struct TDeleteCase {
  const char* Name;
  // Views the records by Id in reverse, so the selection order and the view order differ.
  bool SortDescending;
  std::vector<int> Selected;
  bool Cut;
  std::vector<int> Remaining;
  const char* ClipboardText;  // after a Cut
};

TEST_F(ActionsFixture, DeleteAndCutRemoveExactlyTheSelectedRecords) {
  const TDeleteCase cases[] = {
      {"two records apart", false, {2, 4}, false, {1, 3, 5}, nullptr},
      {"neighbours, first and last", false, {1, 2, 5}, false, {3, 4}, nullptr},
      {"in a view sorted backwards", true, {4, 1, 3}, false, {5, 2}, nullptr},
      {"cut puts the records on the clipboard, then deletes them",
       false,
       {1, 5},
       true,
       {2, 3, 4},
       "Id\tName\tPrice\r\n1\tr1\t1,5\r\n5\tr5\t7,5"},
  };
  for (const TDeleteCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Source->SetDataSet(nullptr);
    Attach(MakeGridTable(5));
    if (c.SortDescending) Table->SetSortOrder(QStringLiteral("Id DESC"));
    for (int id : c.Selected) {
      GoToId(id);
      Grid->GetBookmarkList()->SetCurrentRowSelected(true);
    }
    // Picking records this way makes a record-bookmark selection.
    ASSERT_EQ(Grid->GetSelection()->GetSelectionType(), gstRecordBookmarks);
    // Record 3 is current; it is unselected in three of the four cases and stays, so only the
    // bookmarks decide what goes.
    GoToId(3);
    if (c.Cut)
      VAZideRu_DoCutAction(Grid, false);
    else
      VAZideRu_DoDeleteAction(Grid, false);
    // The remaining Ids come in view order; sorted in reverse, that is 5 then 2.
    EXPECT_EQ(Ids(), c.Remaining);
    // Afterwards the selection is empty and the table's controls are enabled again.
    EXPECT_EQ(Grid->GetSelection()->GetSelectionType(), gstNon);
    EXPECT_FALSE(Table->ControlsDisabled());
    // Cut's text is a header line of column names, then one line per record, with tab-separated
    // cells, CR LF line ends and a comma as the decimal mark.
    if (c.ClipboardText) EXPECT_EQ(Clipboard()->GetAsText(), QString::fromUtf8(c.ClipboardText));
  }
}

TEST_F(ActionsFixture, DeleteClearsTheCellsOfARectangleOrOfColumnsAndEmptiesAllRecords) {
  // Selects the Name and Price of records 2 and 3.
  SelectRect(1, 2, 2, 3);
  GoToId(5);
  // Deleting a rectangle clears those cells to Null instead of removing records, and then returns
  // to record 5.
  VAZideRu_DoDeleteAction(Grid, false);
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 5) << "the position is restored";
  EXPECT_EQ(Rows(), Strings({"1|r1", "2|<null>", "3|<null>", "4|r4", "5|r5"}));
  GoToId(2);
  EXPECT_TRUE(Table->FieldByName(QStringLiteral("Price"))->IsNull());
  // The cleared record is posted, not left in edit.
  EXPECT_NE(Table->GetState(), dsEdit);

  Grid->GetSelection()->Clear();
  // Selects the whole of column 0, Id.
  Grid->GetSelection()->GetColumns()->Select(Grid->GetColumns()->GetColumn(0), false);
  ASSERT_EQ(Grid->GetSelection()->GetSelectionType(), gstColumns);
  VAZideRu_DoDeleteAction(Grid, false);
  // Every Id is cleared.
  EXPECT_EQ(Rows(), Strings({"|r1", "|<null>", "|<null>", "|r4", "|r5"}));
  EXPECT_TRUE(Table->FieldByName(QStringLiteral("Id"))->IsNull());

  // With true as the second argument, every record is deleted.
  VAZideRu_DoDeleteAction(Grid, true);
  EXPECT_TRUE(Table->IsEmpty());
}

struct TQuestionCase {
  const char* Name;
  std::function<void(ActionsFixture&)> Select;
  // The expected question; an empty one means none is asked.
  String Question;
};

TEST_F(ActionsFixture, DeleteOfRecordsOrCellsAsksFirstWithConfirmDeleteAndCancelKeepsEverything) {
  const TQuestionCase cases[] = {
      {"one record", [](ActionsFixture& f) { f.SelectIds({2}); }, QStringLiteral("Delete record?")},
      {"records",
       [](ActionsFixture& f) {
         f.SelectIds({2, 3});
       },
       QStringLiteral("Delete all selected records?")},
      {"rectangle", [](ActionsFixture& f) { f.SelectRect(0, 1, 1, 2); }, LoadResStringEh(_SClearSelectedCellsEh)},
      {"columns",
       [](ActionsFixture& f) {
         f.Grid->GetSelection()->GetColumns()->Select(f.Grid->GetColumns()->GetColumn(1), false);
       },
       String()},
      {"everything", [](ActionsFixture& f) { f.Grid->GetSelection()->SelectAll(); }, String()},
  };
  // Switches the confirmation on, which SetUp turned off.
  Grid->SetOptions(Grid->GetOptions() + TDBGridOptions{dgConfirmDelete});
  // A snapshot that shows Cancel changes nothing.
  const std::vector<String> untouched = Rows();
  for (const TQuestionCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Grid->GetSelection()->Clear();
    // Each case starts from an empty selection.
    c.Select(*this);
    ASSERT_NE(Grid->GetSelection()->GetSelectionType(), gstNon);
    if (c.Question.isEmpty()) {
      // Whole columns and the whole grid: no question, the rows change at once.
      TDialogAnswerQueue answers;
      VAZideRu_DoDeleteAction(Grid, false);
      EXPECT_TRUE(answers.Requests.empty());
      EXPECT_NE(Rows(), untouched);
      Source->SetDataSet(nullptr);
      // A new table for the next case.
      Attach(MakeGridTable(5));
      continue;
    }
    {
      // The block ends the Cancel queue before a new queue answers OK.
      TDialogAnswerQueue answers;
      answers.Push(mrCancel);
      VAZideRu_DoDeleteAction(Grid, false);
      // Exactly one question, with OK and Cancel buttons.
      ASSERT_EQ(answers.Requests.size(), 1u);
      EXPECT_EQ(answers.Requests[0].Text, c.Question);
      EXPECT_EQ(answers.Requests[0].Buttons, (TMsgDlgButtons{mbOK, mbCancel}));
    }
    EXPECT_EQ(Rows(), untouched);
    TDialogAnswerQueue answers;
    answers.Push(mrOk);
    VAZideRu_DoDeleteAction(Grid, false);
    // After OK the delete goes ahead.
    EXPECT_NE(Rows(), untouched);
    Source->SetDataSet(nullptr);
    Attach(MakeGridTable(5));
  }
}

// ---- what enables the actions ----

struct TEnableCase {
  const char* Name;
  std::function<void(ActionsFixture&)> Setup;
  // The expected result of each Check…Action call.
  bool Copy, Paste, Cut, SelectAll, Delete;
};

TEST_F(ActionsFixture, ChecksEnableEachActionByTheGridsState) {
  // Removes the given operations from those the grid allows.
  const auto ops = [](ActionsFixture& f, TVAZideRuAllowedOperations remove) {
    f.Grid->SetAllowedOperations(f.Grid->GetAllowedOperations() - remove);
  };
  const TEnableCase cases[] = {
      {"records selected, text on the clipboard", [](ActionsFixture& f) { f.SelectIds({2}); }, true, true, true, true,
       true},
      {"read-only grid",
       [](ActionsFixture& f) {
         f.SelectIds({2});
         f.Grid->SetReadOnly(true);
       },
       true, false, false, true, false},
      {"no selection", [](ActionsFixture&) {}, true, true, false, true, false},
      {"records without alopDeleteEh",
       [&](ActionsFixture& f) {
         f.SelectIds({2});
         ops(f, {alopDeleteEh});
       },
       true, true, false, true, false},
      {"rectangle without alopUpdateEh",
       [&](ActionsFixture& f) {
         f.SelectRect(0, 1, 1, 2);
         ops(f, {alopUpdateEh});
       },
       true, false, false, true, false},
      {"rectangle with alopUpdateEh but without alopDeleteEh",
       [&](ActionsFixture& f) {
         f.SelectRect(0, 1, 1, 2);
         ops(f, {alopDeleteEh});
       },
       true, true, true, true, true},
      {"inserting without alopUpdateEh",
       [&](ActionsFixture& f) {
         f.Table->Append();
         ops(f, {alopUpdateEh});
       },
       true, true, false, true, false},
      {"nothing on the clipboard",
       [](ActionsFixture& f) {
         f.SelectIds({2});
         QGuiApplication::clipboard()->clear();
       },
       true, false, true, true, true},
      {"only some other format on the clipboard",
       [](ActionsFixture& f) {
         f.SelectIds({2});
         Clipboard()->SetBuffer(CF_RTF(), QByteArray("{\\rtf0}"));
       },
       true, false, true, true, true},
      {"select all not allowed",
       [](ActionsFixture& f) { f.Grid->SetAllowedSelections(TVAZideRuAllowedSelections{gstRecordBookmarks}); }, true,
       true, false, false, false},
      {"empty dataset",
       [](ActionsFixture& f) {
         f.Source->SetDataSet(nullptr);
         f.Attach(MakeGridTable(0));
       },
       true, true, false, false, false},
      {"closed dataset", [](ActionsFixture& f) { f.Table->Close(); }, false, false, false, false, false},
  };
  // Each case starts from a new table and an editable grid, with all operations and selections
  // allowed and text on the clipboard.
  for (const TEnableCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Source->SetDataSet(nullptr);
    Attach(MakeGridTable(5));
    Grid->SetReadOnly(false);
    Grid->SetAllowedOperations({alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh});
    Grid->SetAllowedSelections({gstRecordBookmarks, gstRectangle, gstColumns, gstAll});
    Clipboard()->SetAsText(QStringLiteral("x"));
    // For example, a rectangle without alopUpdateEh turns off Paste, Cut and Delete, while records
    // without alopDeleteEh turn off only Cut and Delete.
    c.Setup(*this);
    EXPECT_EQ(Grid->CheckCopyAction(), c.Copy) << "copy";
    EXPECT_EQ(Grid->CheckPasteAction(), c.Paste) << "paste";
    EXPECT_EQ(Grid->CheckCutAction(), c.Cut) << "cut";
    EXPECT_EQ(Grid->CheckSelectAllAction(), c.SelectAll) << "select all";
    EXPECT_EQ(Grid->CheckDeleteAction(), c.Delete) << "delete";
    // The Append case leaves an insert open, and it is cancelled before the next case.
    if (Table->GetActive() && Table->GetState() == dsInsert) Table->Cancel();
  }
}

TEST_F(ActionsFixture, StandardEditActionsAreServedOnlyWhenTheirMemberIsSet) {
  Grid->SetFocus();
  // Waits until the grid has the focus before the actions are tried.
  ASSERT_TRUE(SpinUntil([&] { return Grid->Focused(); }));
  // At first only copy and select all are served.
  Grid->SetEditActions({geaCopyEh, geaSelectAllEh});
  TEditCopy copy(nullptr);
  TEditPaste paste(nullptr);
  TEditSelectAll selectAll(nullptr);
  TAction other(nullptr);
  Grid->SetReadOnly(true);
  // Paste starts enabled, so its state after the update shows what the grid did with it.
  paste.SetEnabled(true);
  EXPECT_TRUE(Grid->UpdateAction(&copy));
  EXPECT_TRUE(copy.GetEnabled());
  EXPECT_FALSE(Grid->UpdateAction(&paste)) << "geaPasteEh is not set";
  // An action that is not an edit action is not served.
  EXPECT_FALSE(Grid->UpdateAction(&other));
  Grid->SetEditActions({geaCopyEh, geaPasteEh, geaSelectAllEh});
  EXPECT_TRUE(Grid->UpdateAction(&paste));
  EXPECT_FALSE(paste.GetEnabled()) << "a read-only grid takes no paste";

  // ExecuteAction returns true for a served action and runs it.
  EXPECT_TRUE(Grid->ExecuteAction(&selectAll));
  EXPECT_EQ(Grid->GetSelection()->GetSelectionType(), gstAll);
  EXPECT_TRUE(Grid->ExecuteAction(&copy));
  EXPECT_TRUE(Clipboard()->GetAsText().startsWith(QStringLiteral("Id\tName\tPrice\r\n1\tr1")));
  // Paste stays refused in a read-only grid.
  EXPECT_FALSE(Grid->ExecuteAction(&paste));
}

// ---- the keys ----

struct TKeyCase {
  const char* Name;
  WORD Key;
  TShiftState Shift;
  TVAZideRuEditActions Actions;
  std::function<void(ActionsFixture&)> Setup;
  std::vector<String> Rows;
  const char* ClipboardText;
  // Whether KeyDown sets the key to 0.
  bool Consumed = true;
};

TEST_F(ActionsFixture, ClipboardKeysRunTheirActionsWhereEditActionsAllow) {
  // rect selects the Name cells of records 2 and 3; atTwo puts 'new' on the clipboard and goes to
  // the Name of record 2.
  const auto rect = [](ActionsFixture& f) { f.SelectRect(1, 2, 1, 3); };
  const auto atTwo = [](ActionsFixture& f) {
    Clipboard()->SetAsText(QStringLiteral("new"));
    f.GoToId(2);
    f.Grid->SetSelectedIndex(1);
  };
  const auto all = Strings({"1|r1", "2|r2", "3|r3", "4|r4", "5|r5"});
  const TKeyCase cases[] = {
      {"Ctrl+C copies", 'C', {ssCtrl}, {geaCopyEh}, rect, all, "Name\r\nr2\r\nr3"},
      {"Ctrl+Insert copies", VK_INSERT, {ssCtrl}, {geaCopyEh}, rect, all, "Name\r\nr2\r\nr3"},
      {"Ctrl+C without geaCopyEh does nothing", 'C', {ssCtrl}, {}, rect, all, "before", false},
      {"Ctrl+V pastes",
       'V',
       {ssCtrl},
       {geaPasteEh},
       atTwo,
       Strings({"1|r1", "2|new", "3|r3", "4|r4", "5|r5"}),
       nullptr},
      {"Shift+Insert pastes",
       VK_INSERT,
       {ssShift},
       {geaPasteEh},
       atTwo,
       Strings({"1|r1", "2|new", "3|r3", "4|r4", "5|r5"}),
       nullptr},
      {"Ctrl+X cuts",
       'X',
       {ssCtrl},
       {geaCutEh},
       rect,
       Strings({"1|r1", "2|<null>", "3|<null>", "4|r4", "5|r5"}),
       "Name\r\nr2\r\nr3"},
      {"Shift+Delete cuts",
       VK_DELETE,
       {ssShift},
       {geaCutEh},
       rect,
       Strings({"1|r1", "2|<null>", "3|<null>", "4|r4", "5|r5"}),
       "Name\r\nr2\r\nr3"},
      {"Ctrl+Delete over a selection runs the delete action",
       VK_DELETE,
       {ssCtrl},
       {geaDeleteEh},
       rect,
       Strings({"1|r1", "2|<null>", "3|<null>", "4|r4", "5|r5"}),
       "before"},
      {"Ctrl+Delete without a selection deletes the current record",
       VK_DELETE,
       {ssCtrl},
       {geaDeleteEh},
       [](ActionsFixture& f) { f.GoToId(4); },
       Strings({"1|r1", "2|r2", "3|r3", "5|r5"}),
       "before"},
  };
  for (const TKeyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Source->SetDataSet(nullptr);
    Attach(MakeGridTable(5));
    // Each case gets a new table, no selection, only the case's edit actions and 'before' on the
    // clipboard.
    Grid->GetSelection()->Clear();
    Grid->SetEditActions(c.Actions);
    Clipboard()->SetAsText(QStringLiteral("before"));
    c.Setup(*this);
    WORD key = c.Key;
    // Ctrl+Insert copies and Shift+Insert pastes, like Ctrl+C and Ctrl+V; Shift+Delete cuts;
    // Ctrl+Delete clears a selection or, with none, deletes the current record.
    Grid->KeyDown(key, c.Shift);
    // A handled key is set to 0; without its edit action the key stays.
    EXPECT_EQ(key == 0, c.Consumed);
    EXPECT_EQ(Rows(), c.Rows);
    // If 'before' is still there, the key wrote nothing to the clipboard.
    if (c.ClipboardText) EXPECT_EQ(Clipboard()->GetAsText(), QString::fromUtf8(c.ClipboardText));
  }

  Grid->SetEditActions({geaSelectAllEh});
  WORD key = 'A';
  // With geaSelectAllEh, Ctrl+A selects the whole grid.
  Grid->KeyDown(key, {ssCtrl});
  EXPECT_EQ(Grid->GetSelection()->GetSelectionType(), gstAll);
}

}  // namespace
