// The data grid's in-cell editor from the typist's side: completion of typed and pasted text in
// pick-list, key-list and lookup cells, the keys the editor keeps, the recent values, the
// column's edit buttons and the cell-parameter events, each followed to the posted field.
#include "VAZideRuTestSupport.h"
#include "db/Fields.h"
#include "system/Keys.h"
#include "ui/Clipboard.h"
#include "ui/WinApi.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

/// Codes (Code integer, Text string): the lookup list of the Code column.
std::unique_ptr<TMemTableEh> MakeCodes() {
  // The lookup table for CodeText: four Code/Text rows, the last with a long run of A that the
  // 31-character search test types against.
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Code"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Text"), ftString, 60);
  t->CreateDataSet();
  const std::pair<int, const char*> rows[] = {
      {10, "десять"}, {20, "двадцать"}, {30, "тридцать"}, {40, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAend"}};
  for (const auto& [code, text] : rows) {
    t->Append();
    t->FieldByName(QStringLiteral("Code"))->SetAsInteger(code);
    t->FieldByName(QStringLiteral("Text"))->SetAsString(QString::fromUtf8(text));
    t->Post();
  }
  // Leaves the cursor on the first row rather than on the last one appended.
  t->First();
  return t;
}

/// One record: Name (string 20) "beta", Price (float) 2.5, Code (integer) 10 and CodeText, the
/// lookup of Code in Codes.
std::unique_ptr<TMemTableEh> MakeRecord(TDataSet* codes) {
  // Builds a one-record table; the tests check its RecordCount stays 1 to show that Enter or Down
  // edited the record and did not append one.
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
  t->GetFieldDefs()->Add(QStringLiteral("Price"), ftFloat);
  t->GetFieldDefs()->Add(QStringLiteral("Code"), ftInteger);
  // The def fields are made as field objects here, before CreateDataSet, so that they sit next to
  // the CodeText lookup field added as an object below.
  for (int i = 0; i < t->GetFieldDefs()->GetCount(); ++i) static_cast<TFieldDef*>(t->GetFieldDefs()->GetItem(i))->CreateField(t.get());
  auto* text = new TStringField(t.get());
  text->SetFieldName(QStringLiteral("CodeText"));
  text->SetSize(60);
  // As a lookup field, CodeText shows the Text of the Codes row whose Code equals this record's
  // Code; with Code 10 it is the first row's text.
  text->SetFieldKind(fkLookup);
  text->SetKeyFields(QStringLiteral("Code"));
  text->SetLookupDataSet(codes);
  text->SetLookupKeyFields(QStringLiteral("Code"));
  text->SetLookupResultField(QStringLiteral("Text"));
  text->SetDataSet(t.get());
  t->CreateDataSet();
  t->Append();
  t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("beta"));
  t->FieldByName(QStringLiteral("Price"))->SetAsFloat(2.5);
  t->FieldByName(QStringLiteral("Code"))->SetAsInteger(10);
  t->Post();
  return t;
}

// Columns are 0 Name, 1 Price and 2 CodeText; the Open, Key and Field helpers take these indexes.
struct TypingFixture : GridFixture {
  std::unique_ptr<TMemTableEh> Codes;
  void SetUp() override {
    GridFixture::SetUp();
    Codes = MakeCodes();
    for (const char* name : {"Name", "Price", "CodeText"})
      Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
    // The row panel lays columns inside one row; the last tests give columns their own line
    // positions within it.
    Grid->GetRowPanel()->SetActive(true);
    Attach(MakeRecord(Codes.get()));
    Grid->SetFocus();
    QApplication::processEvents();
  }
  // Codes is released only after the base TearDown, so the lookup dataset outlives the record
  // table that refers to it.
  void TearDown() override {
    GridFixture::TearDown();
    Codes.reset();
  }
  TColumnEh* Column(int i) { return Grid->GetColumns()->GetColumn(i); }
  TDBGridInplaceEdit* Editor() { return dynamic_cast<TDBGridInplaceEdit*>(Grid->InplaceEditor()); }
  // Selects the column, switches editor mode on and lets events run so the editor exists, then
  // selects all so typed text replaces the cell value instead of joining it.
  TDBGridInplaceEdit* Open(int i) {
    Grid->SetSelectedIndex(i);
    Grid->SetEditorMode(true);
    QApplication::processEvents();
    Editor()->SelectAll();
    return Editor();
  }
  // One TypeChar per character sends each letter through completion on its own, as a typist's keys
  // would.
  void Type(const String& text) {
    for (QChar c : text) Editor()->TypeChar(c);
    QApplication::processEvents();
  }
  // Returns the key after KeyDown because the editor sets it to 0 when it keeps the key; tests
  // assert on that 0.
  WORD Key(WORD key, TShiftState shift = TShiftState()) {
    Editor()->KeyDown(key, shift);
    QApplication::processEvents();
    return key;
  }
  /// Enter in the grid: writes the editor's text into the record and posts it.
  void Post() {
    Grid->Perform(WM_CHAR, 13, 0);
    if (Table->GetState() != dsBrowse) Table->Post();
  }
  TField* Field(const char* name) { return Table->FieldByName(QString::fromLatin1(name)); }
  // The selected part of the text is the completion that was added, not typed.
  String Selected() { return Editor()->GetText().mid(Editor()->GetSelStart(), Editor()->GetSelLength()); }
};

}  // namespace

// Worked case: "b" finds Beta, the first item beginning so, and selects "eta"; "R" then overtypes
// "eta", "BR" finds Bravo and the text takes the item's case. For "bz" the "z" overtypes the
// completion and matches nothing, leaving "Bz".
TEST_F(TypingFixture, PickListCompletesTypedTextCaseInsensitively) {
  struct TCase {
    const char* Typed;
    const char* Text;
    const char* Selected;  // the completion the user did not type
  } cases[] = {
      {"b", "Beta", "eta"},
      {"BR", "Bravo", "avo"},
      {"bet", "Beta", "a"},
      {"x", "x", ""},     // a plain pick list takes any text
      {"bz", "Bz", ""},   // "b" completes, then "z" matches nothing and is typed over the completion
  };
  for (const char* item : {"Alpha", "Beta", "Bravo"}) Column(0)->GetPickList()->Add(QString::fromLatin1(item));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    TDBGridInplaceEdit* e = Open(0);
    ASSERT_EQ(e->GetEditStyle(), esPickList);
    Type(QString::fromUtf8(c.Typed));
    EXPECT_EQ(e->GetText(), QString::fromUtf8(c.Text));
    EXPECT_EQ(Selected(), QString::fromUtf8(c.Selected));
    EXPECT_EQ(Grid->GetGridEditText(), QString::fromUtf8(c.Text));
    Post();
    EXPECT_EQ(Field("Name")->GetAsString(), QString::fromUtf8(c.Text));
    // Closing the editor makes the next Open start again from the stored value.
    Grid->SetEditorMode(false);
  }
}

// With both lists filled the cell shows pick-list entries and stores the key at the same index:
// choosing the third entry stores "k12".
TEST_F(TypingFixture, KeyListCellTakesOnlyEntriesOfItsList) {
  TColumnEh* c = Column(0);
  for (const char* item : {"Один", "Два", "Дюжина"}) c->GetPickList()->Add(QString::fromUtf8(item));
  for (const char* key : {"k1", "k2", "k12"}) c->GetKeyList()->Add(QString::fromLatin1(key));
  // Storing "k1" makes the editor open on the first pick entry, the one at k1's index.
  Table->Edit();
  Field("Name")->SetAsString(QStringLiteral("k1"));
  Table->Post();
  ASSERT_EQ(c->GetColumnType(), ctKeyPickList);

  TDBGridInplaceEdit* e = Open(0);
  Type(QStringLiteral("q"));  // matches nothing and never reaches the text
  EXPECT_EQ(e->GetText(), QString::fromUtf8("Один"));
  Type(QString::fromUtf8("дю"));
  EXPECT_EQ(e->GetText(), QString::fromUtf8("Дюжина"));
  EXPECT_EQ(Selected(), QString::fromUtf8("жина"));
  // Backspace as a character and as a key both leave the text; the key comes back as 0, so the
  // editor took it.
  Type(QString(QChar(8)));  // Backspace changes nothing in a key list
  EXPECT_EQ(e->GetText(), QString::fromUtf8("Дюжина"));
  EXPECT_EQ(Key(VK_BACK), 0);
  EXPECT_EQ(e->GetText(), QString::fromUtf8("Дюжина"));
  Post();
  EXPECT_EQ(Field("Name")->GetAsString(), QStringLiteral("k12"));

  // Delete over the whole text empties the cell: the record loses its key.
  e = Open(0);
  e->SelectAll();
  // Delete on the selected text is kept by the editor and empties it.
  EXPECT_EQ(Key(VK_DELETE), 0);
  EXPECT_EQ(e->GetText(), String());
  Post();
  EXPECT_TRUE(Field("Name")->IsNull() || Field("Name")->GetAsString().isEmpty());
}

// An OnNotInList handler lets text outside the list stay; the edit value is null because no key
// matches, and the handler receives the text as it stands when posting.
TEST_F(TypingFixture, KeyListWithNotInListHandlerKeepsTheTypedText) {
  TColumnEh* c = Column(0);
  c->GetPickList()->Add(QString::fromUtf8("Один"));
  c->GetKeyList()->Add(QStringLiteral("k1"));
  String reported;
  c->OnNotInList = [&](TObject*, const String& text, bool&) { reported = text; };
  TDBGridInplaceEdit* e = Open(0);
  Type(QStringLiteral("zz"));
  EXPECT_EQ(e->GetText(), QStringLiteral("zz"));
  EXPECT_TRUE(Grid->GetGridEditValue().IsNull());
  Type(QString(QChar(8)));
  EXPECT_EQ(Key(VK_BACK), 0);  // with a handler Backspace deletes
  EXPECT_EQ(e->GetText(), QStringLiteral("z"));
  Post();
  EXPECT_EQ(reported, QStringLiteral("z"));
}

// Typing matches the lookup Text values regardless of case; the edit value becomes the Code of the
// matched row, here 20, and SelStart 2 is the typed length.
TEST_F(TypingFixture, LookupCellCompletesAgainstTheLookupDataset) {
  TDBGridInplaceEdit* e = Open(2);
  ASSERT_EQ(e->GetEditStyle(), esLookupList);
  EXPECT_EQ(e->GetText(), QString::fromUtf8("десять"));
  Type(QString::fromUtf8("ДВ"));
  EXPECT_EQ(e->GetText(), QString::fromUtf8("двадцать"));
  EXPECT_EQ(e->GetSelStart(), 2);
  EXPECT_EQ(Selected(), QString::fromUtf8("адцать"));
  EXPECT_EQ(Grid->GetGridEditValue().ToInteger(), 20);
  Type(QStringLiteral("q"));  // no entry goes on so; without a handler nothing changes
  EXPECT_EQ(e->GetText(), QString::fromUtf8("двадцать"));
  EXPECT_EQ(Grid->GetGridEditValue().ToInteger(), 20);
  Post();
  EXPECT_EQ(Field("Code")->GetAsInteger(), 20);
  // Still one record: the lookup edit changed Code in the existing record.
  EXPECT_EQ(Table->GetRecordCount(), 1);
}

TEST_F(TypingFixture, LookupSearchLooksAtTheFirst31Characters) {
  TDBGridInplaceEdit* e = Open(2);
  // 35 letters: only the first 31 are searched for, and they begin the long entry.
  Type(QString(35, QLatin1Char('A')));
  EXPECT_EQ(e->GetText(), QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAend"));
  EXPECT_EQ(Grid->GetGridEditValue().ToInteger(), 40);
}

// Pasted text is reduced to what the cell accepts or completed like typed text: digits only in the
// number column, the first line only, and list completion for key and lookup cells.
TEST_F(TypingFixture, PasteIsReducedOrCompletedByTheCellsKind) {
  struct TCase {
    const char* Name;
    int Col;
    bool KeyList;
    const char* Clipboard;
    const char* Text;
  } cases[] = {
      {"number keeps what a number accepts", 1, false, "12abc3", "123"},
      {"only the first line", 0, false, "one\r\ntwo", "one"},
      {"key list completes", 0, true, "br", "Bravo"},
      {"lookup completes", 2, false, "тр", "тридцать"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Column 0 is a plain text cell except in the key-list case, so its lists are emptied each
    // time.
    Column(0)->GetPickList()->Clear();
    Column(0)->GetKeyList()->Clear();
    if (c.KeyList) {
      for (const char* item : {"Alpha", "Bravo"}) Column(0)->GetPickList()->Add(QString::fromLatin1(item));
      for (const char* key : {"a", "b"}) Column(0)->GetKeyList()->Add(QString::fromLatin1(key));
    }
    TDBGridInplaceEdit* e = Open(c.Col);
    e->SelectAll();
    Clipboard()->SetAsText(QString::fromUtf8(c.Clipboard));
    e->Perform(WM_PASTE, 0, 0);
    EXPECT_EQ(e->GetText(), QString::fromUtf8(c.Text));
    EXPECT_EQ(Grid->GetGridEditText(), QString::fromUtf8(c.Text));
    Grid->SetEditorMode(false);
    // Cancelling the pasted change returns the record to its stored values for the next case.
    if (Table->GetState() != dsBrowse) Table->Cancel();
  }
}

// The editor shows a comma after either separator is typed, and the field receives 1.5 both times.
TEST_F(TypingFixture, NumberCellTakesPointOrCommaAsTheDecimalSeparator) {
  for (const char* typed : {"1.5", "1,5"}) {
    SCOPED_TRACE(typed);
    TDBGridInplaceEdit* e = Open(1);
    Type(QString::fromLatin1(typed));
    EXPECT_EQ(e->GetText(), QStringLiteral("1,5"));
    Post();
    EXPECT_DOUBLE_EQ(Field("Price")->GetAsFloat(), 1.5);
  }
}

// Worked case: "al" keeps alpha and alpine (2 entries), "alpi" keeps alpine (1), two Backspaces
// back to "al" give 2 again. The first Down enters the list at index 0, the second reaches index
// 1, alpine, which Enter takes.
TEST_F(TypingFixture, RecentValuesFollowTheTypingAndEnterTakesTheHighlightedOne) {
  TMRUListEh* recent = Column(0)->GetMRUList();
  recent->SetActive(true);
  for (const char* item : {"alpha", "alpine", "beta"}) recent->GetItems()->Add(QString::fromLatin1(item));
  TDBGridInplaceEdit* e = Open(0);
  Type(QStringLiteral("al"));
  ASSERT_TRUE(e->GetMRUListDroppedDown());
  TMRUListboxEh* list = e->GetMRUListControl();
  EXPECT_TRUE(IsWindowVisible(list->GetHandle()));
  EXPECT_EQ(list->GetItems()->GetCount(), 2);
  Type(QStringLiteral("pi"));
  EXPECT_EQ(list->GetItems()->GetCount(), 1);
  Type(QString(QChar(8)));
  Type(QString(QChar(8)));
  EXPECT_EQ(list->GetItems()->GetCount(), 2);
  Key(VK_DOWN);  // into the list, not to the next field
  Key(VK_DOWN);
  EXPECT_EQ(list->GetItemIndex(), 1);
  Char enter = QChar(13);
  e->KeyPress(enter);
  EXPECT_FALSE(e->GetMRUListDroppedDown());
  EXPECT_FALSE(IsWindowVisible(list->GetHandle()));
  EXPECT_EQ(e->GetText(), QStringLiteral("alpine"));
  Post();
  EXPECT_EQ(Field("Name")->GetAsString(), QStringLiteral("alpine"));
}

// Escape only closes the recent-values list; the typed "al" stays.
TEST_F(TypingFixture, EscapeClosesTheRecentValuesAndLeavesTheText) {
  TMRUListEh* recent = Column(0)->GetMRUList();
  recent->SetActive(true);
  recent->GetItems()->Add(QStringLiteral("alpha"));
  TDBGridInplaceEdit* e = Open(0);
  Type(QStringLiteral("al"));
  ASSERT_TRUE(e->GetMRUListDroppedDown());
  Key(VK_DOWN);
  Char escape = QChar(27);
  e->KeyPress(escape);
  EXPECT_FALSE(e->GetMRUListDroppedDown());
  EXPECT_EQ(e->GetText(), QStringLiteral("al"));
  // Emptying the cell with Backspace offers every entry again.
  Type(QString(QChar(8)));
  Type(QString(QChar(8)));
  EXPECT_TRUE(e->GetMRUListDroppedDown());
  Type(QStringLiteral("zz"));
  EXPECT_FALSE(e->GetMRUListDroppedDown());  // nothing begins so
}

TEST_F(TypingFixture, WrappedTextKeepsUpAndDownUnlessTheEditorStaysUp) {
  struct TCase {
    bool WordWrap;
    bool AlwaysShowEditor;
    bool EditorKeepsKey;
  } cases[] = {
      {true, false, true},
      {true, true, false},  // the whole text is selected: the grid moves
      {false, false, false},
  };
  int reachedGrid = 0;
  Grid->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
    if (key == VK_UP || key == VK_DOWN) ++reachedGrid;
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.WordWrap << c.AlwaysShowEditor);
    Column(0)->SetWordWrap(c.WordWrap);
    // A wrapped cell gets two lines of height so the editor has lines to move between.
    Column(0)->SetInRowLineHeight(c.WordWrap ? 2 : 1);
    TDBGridOptions options = Grid->GetOptions();
    if (c.AlwaysShowEditor)
      options.Include(dgAlwaysShowEditor);
    else
      options.Exclude(dgAlwaysShowEditor);
    Grid->SetOptions(options);
    TDBGridInplaceEdit* e = Open(0);
    EXPECT_EQ(e->GetWordWrap(), c.WordWrap);
    e->SelectAll();
    for (WORD key : {WORD(VK_DOWN), WORD(VK_UP)}) {
      WORD k = key;
      reachedGrid = 0;
      e->KeyDown(k, TShiftState());
      // No grid OnKeyDown call means the editor kept the key for moving inside its text.
      EXPECT_EQ(reachedGrid == 0, c.EditorKeepsKey) << key;
      // The grid may have moved or closed the editor, so each key starts again from column 0 with
      // the editor open and all text selected.
      Grid->SetSelectedIndex(0);
      Grid->SetEditorMode(true);
      e->SelectAll();
    }
    EXPECT_EQ(Table->GetRecordCount(), 1);  // Down never appends a record here
    Grid->SetEditorMode(false);
  }
}

// The two added buttons use F5 and F6, one of width 0 and one of width 25, and each counts its own
// clicks.
TEST_F(TypingFixture, ColumnEditButtonsSitRightOfTheMainButtonAndAnswerTheirShortCut) {
  TColumnEh* c = Column(0);
  c->SetButtonStyle(cbsEllipsis);
  int clicks[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    TEditButtonEh* b = c->GetEditButtons()->Add();
    b->SetVisible(true);
    b->SetStyle(ebsPlusEh);
    b->SetWidth(i == 0 ? 0 : 25);
    b->SetShortCut(ShortCut(WORD(VK_F5 + i), TShiftState()));
    b->OnClick = [&clicks, i](TObject*, bool&) { ++clicks[i]; };
  }
  for (bool flat : {false, true}) {
    SCOPED_TRACE(flat);
    Grid->SetFlat(flat);
    TDBGridInplaceEdit* e = Open(0);
    // Three controls: the column's ellipsis button first, then the two added buttons in order.
    ASSERT_EQ(e->GetEditButtonControlCount(), 3);
    TEditButtonControlEh* main = e->GetEditButtonControl(0);
    TEditButtonControlEh* first = e->GetEditButtonControl(1);
    TEditButtonControlEh* last = e->GetEditButtonControl(2);
    EXPECT_EQ(main->GetStyle(), ebsEllipsisEh);
    EXPECT_EQ(first->GetStyle(), ebsPlusEh);
    EXPECT_EQ(last->GetWidth(), 25);
    EXPECT_EQ(first->GetWidth(), main->GetWidth());  // width 0 takes the main button's
    // A flat grid puts a one-pixel separator to the left of each button; otherwise there is none.
    const int gap = flat ? 1 : 0;
    // Each button with its separator on its left.
    EXPECT_EQ(last->GetLeft() + last->GetWidth(), e->GetClientWidth());
    EXPECT_EQ(first->GetLeft() + first->GetWidth() + gap, last->GetLeft());
    EXPECT_EQ(main->GetLeft() + main->GetWidth() + gap, first->GetLeft());
    // The buttons' width runs from the main button's left edge to the client edge, plus the
    // separator to its left.
    EXPECT_EQ(e->GetButtonsWidth(), e->GetClientWidth() - main->GetLeft() + gap);
    Grid->SetEditorMode(false);
  }
  Open(0);
  // F6 is VK_F5 + 1, the second button's shortcut; the editor keeps the key and only that button
  // counts a click.
  EXPECT_EQ(Key(VK_F6), 0);
  EXPECT_EQ(clicks[0], 0);
  EXPECT_EQ(clicks[1], 1);
  c->GetEditButtons()->GetEditButton(1)->SetVisible(false);
  Grid->SetEditorMode(false);
  TDBGridInplaceEdit* e = Open(0);
  EXPECT_FALSE(e->GetEditButtonControl(2)->GetVisible());
  Key(VK_F6);
  EXPECT_EQ(clicks[1], 1);  // a hidden button has no shortcut
}

// The handler changes only edit mode, giving the editor a yellow background, its own text and
// read-only; the typed "x" then changes neither the text nor the field.
TEST_F(TypingFixture, CellParameterEventsGiveTheEditorItsColourTextAndReadOnly) {
  Column(0)->OnGetCellParams = [](TObject*, bool editMode, TColCellParamsEh* params) {
    if (!editMode) return;
    params->Background = clYellow;
    params->Text = QStringLiteral("shown");
    params->ReadOnly = true;
  };
  TDBGridInplaceEdit* e = Open(0);
  EXPECT_EQ(e->GetColor(), clYellow);
  EXPECT_EQ(e->GetText(), QStringLiteral("shown"));
  EXPECT_TRUE(e->GetReadOnly());
  Type(QStringLiteral("x"));
  EXPECT_EQ(e->GetText(), QStringLiteral("shown"));
  EXPECT_EQ(Field("Name")->GetAsString(), QStringLiteral("beta"));
}

// With auto drop-down the first character both completes to Bravo, the only item beginning with b,
// and opens the list on it at index 1.
TEST_F(TypingFixture, AutoDropDownOpensThePopupOnTheFirstCharacter) {
  for (const char* item : {"Alpha", "Bravo"}) Column(0)->GetPickList()->Add(QString::fromLatin1(item));
  Column(0)->SetAutoDropDown(true);
  TDBGridInplaceEdit* e = Open(0);
  EXPECT_FALSE(e->GetDroppedDown());
  Type(QStringLiteral("b"));
  EXPECT_TRUE(e->GetDroppedDown());
  EXPECT_EQ(e->GetText(), QStringLiteral("Bravo"));
  EXPECT_EQ(e->GetPickListBox()->GetItemIndex(), 1);
  Key(VK_RETURN);
  EXPECT_FALSE(e->GetDroppedDown());
  Post();
  EXPECT_EQ(Field("Name")->GetAsString(), QStringLiteral("Bravo"));
}

// The cell holds beta, so a double click steps to the next pick-list value, gamma, without adding
// a record.
TEST_F(TypingFixture, DoubleClickStepsToTheNextPickListValue) {
  for (const char* item : {"alpha", "beta", "gamma"}) Column(0)->GetPickList()->Add(QString::fromLatin1(item));
  Column(0)->SetDblClickNextVal(true);
  TDBGridInplaceEdit* e = Open(0);
  e->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
  QApplication::processEvents();
  Post();
  EXPECT_EQ(Field("Name")->GetAsString(), QStringLiteral("gamma"));
  EXPECT_EQ(Table->GetRecordCount(), 1);
}

// With the row panel each column sits on its own line, and the editor of each must have a size and
// overlap none of the others.
TEST_F(TypingFixture, RowPanelEditorCoversOnlyItsOwnCell) {
  Column(1)->SetInRowLinePos(1);
  Column(2)->SetInRowLinePos(2);
  QApplication::processEvents();
  std::vector<TRect> boxes;
  for (int i = 0; i < 3; ++i) {
    TDBGridInplaceEdit* e = Open(i);
    boxes.push_back(e->GetBoundsRect());
    EXPECT_GT(boxes.back().Width(), 0);
    EXPECT_GT(boxes.back().Height(), 0);
    Grid->SetEditorMode(false);
  }
  for (size_t a = 0; a < boxes.size(); ++a)
    for (size_t b = a + 1; b < boxes.size(); ++b) {
      TRect overlap;
      EXPECT_FALSE(IntersectRect(overlap, boxes[a], boxes[b])) << a << " and " << b;
    }
}

// KeyPress may set the character to 0 to show the key-down already used it; TypeChar then gets
// nothing, so Enter is not handled twice.
TEST_F(TypingFixture, EnterUsedByTheKeyDownIsNotTypedAsWell) {
  // Each key as it arrives from the keyboard: its key-down, then its character.
  auto press = [&](WORD key, TShiftState shift, QChar ch) {
    Editor()->KeyDown(key, shift);
    Char c = ch;
    Editor()->KeyPress(c);
    if (c.unicode() != 0) Editor()->TypeChar(c);
    QApplication::processEvents();
  };
  // Enter as Tab moves one cell, not two.
  Grid->SetOptionsEh(Grid->GetOptionsEh() + TVAZideRuOptions{dghEnterAsTab});
  Open(0);
  press(VK_RETURN, TShiftState(), QChar(13));
  EXPECT_EQ(Grid->GetSelectedIndex(), 1);
  Grid->SetOptionsEh(Grid->GetOptionsEh() - TVAZideRuOptions{dghEnterAsTab});
  Grid->SetEditorMode(false);

  // Ctrl+Enter in an ellipsis cell runs the button and leaves no line break in the text.
  Column(0)->SetButtonStyle(cbsEllipsis);
  int clicks = 0;
  Grid->OnEditButtonClick = [&](TObject*) { ++clicks; };
  TDBGridInplaceEdit* e = Open(0);
  // Ctrl+Enter arrives as character 10; the ellipsis button runs once, and the text and the
  // selected column stay as they were.
  press(VK_RETURN, TShiftState{ssCtrl}, QChar(10));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(e->GetText(), QStringLiteral("beta"));
  EXPECT_EQ(Grid->GetSelectedIndex(), 0);
}
