// The data grid's in-cell editor: the edit style of each column, and each drop-down from the
// key press through the choice to the value written into the field.
#include "VAZideRuTestSupport.h"
#include "grid/edits/CalculatorEh.h"
#include "system/DateTime.h"
#include "ui/WinApi.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

/// Id (integer), Name (string 20), Price (float), Day (date-time); one record.
std::unique_ptr<TMemTableEh> MakeEditTable() {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
  t->GetFieldDefs()->Add(QStringLiteral("Price"), ftFloat);
  // Day holds 10 March 2024 at 10:30; the calendar tests check that the 10:30 survives a date
  // change.
  t->GetFieldDefs()->Add(QStringLiteral("Day"), ftDateTime);
  t->CreateDataSet();
  t->Append();
  t->FieldByName(QStringLiteral("Id"))->SetAsInteger(1);
  t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("beta"));
  t->FieldByName(QStringLiteral("Price"))->SetAsFloat(2.5);
  t->FieldByName(QStringLiteral("Day"))->SetAsDateTime(EncodeDate(2024, 3, 10) + EncodeTime(10, 30, 0, 0));
  t->Post();
  return t;
}

// Puts Id, Name, Price and Day at columns 0 to 3 over the one record.
struct EditorFixture : GridFixture {
  void SetUp() override {
    GridFixture::SetUp();
    for (const char* name : {"Id", "Name", "Price", "Day"})
      Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
    Grid->GetRowPanel()->SetActive(true);
    Attach(MakeEditTable());
    Grid->SetFocus();
    QApplication::processEvents();
  }
  TColumnEh* Column(int i) { return Grid->GetColumns()->GetColumn(i); }
  // Null when the current editor is not a TDBGridInplaceEdit.
  TDBGridInplaceEdit* Editor() { return dynamic_cast<TDBGridInplaceEdit*>(Grid->InplaceEditor()); }
  /// Makes column I current with the editor shown over it.
  TDBGridInplaceEdit* Open(int i) {
    Grid->SetSelectedIndex(i);
    Grid->SetEditorMode(true);
    QApplication::processEvents();
    return Editor();
  }
  // Sends the key to the current editor, then lets queued work run so popups open or close before
  // the next check.
  void Key(WORD key, TShiftState shift = TShiftState()) {
    Editor()->KeyDown(key, shift);
    QApplication::processEvents();
  }
  TField* Field(const char* name) { return Table->FieldByName(QString::fromLatin1(name)); }
};

}  // namespace

TEST_F(EditorFixture, EditStyleFollowsButtonStyleFieldAndReadOnly) {
  // Each case sets a column's button style, pick list and read-only flag; read-only turns any
  // popup style into esSimple, and an alternate drop-down over text gets the style but no popup.
  struct TCase {
    const char* Name;
    int Col;
    TColumnButtonStyleEh Style;
    bool PickList;
    bool ReadOnly;
    TDBGridInplaceEditStyleEh Expected;
    bool HasPopup;
  } cases[] = {
      {"plain text", 1, cbsAuto, false, false, esSimple, false},
      {"pick list", 1, cbsAuto, true, false, esPickList, true},
      {"read-only pick list", 1, cbsAuto, true, true, esSimple, false},
      {"date gets the calendar", 3, cbsAuto, false, false, esCalendar, true},
      {"read-only date", 3, cbsAuto, false, true, esSimple, false},
      {"alt drop-down over a number is the calculator", 2, cbsAltDropDown, false, false, esAltDropDown, true},
      {"alt drop-down over a date is the calendar", 3, cbsAltDropDown, false, false, esAltCalendar, true},
      {"alt drop-down over text opens nothing", 1, cbsAltDropDown, false, false, esAltDropDown, false},
      {"drop-down over a number is the calculator", 0, cbsDropDown, false, false, esDropDown, true},
      {"ellipsis", 1, cbsEllipsis, false, false, esEllipsis, false},
      {"no button", 3, cbsNone, false, false, esSimple, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TColumnEh* col = Column(c.Col);
    col->SetButtonStyle(c.Style);
    col->GetPickList()->Clear();
    if (c.PickList) col->GetPickList()->Add(QStringLiteral("alpha"));
    col->SetReadOnly(c.ReadOnly);
    // The static choice and the style of a freshly opened editor must agree.
    EXPECT_EQ(TDBGridInplaceEdit::ColumnEditStyle(Grid, col), c.Expected);
    // Closing the editor first makes Open build it anew for the changed column settings.
    Grid->SetEditorMode(false);
    TDBGridInplaceEdit* e = Open(c.Col);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetEditStyle(), c.Expected);
    EXPECT_EQ(e->GetActivePopup() != nullptr, c.HasPopup);
    // Puts back the defaults so a later case on the same column starts clean.
    col->SetButtonStyle(cbsAuto);
    col->SetReadOnly(false);
    col->GetPickList()->Clear();
  }
}

TEST_F(EditorFixture, PickListChoiceReachesTheFieldOnEnter) {
  for (const char* item : {"alpha", "beta", "gamma"}) Column(1)->GetPickList()->Add(QString::fromLatin1(item));
  TDBGridInplaceEdit* e = Open(1);
  Key(VK_DOWN, TShiftState{ssAlt});
  ASSERT_TRUE(e->GetDroppedDown());
  EXPECT_TRUE(IsWindowVisible(e->GetPickListBox()->GetHandle()));
  // Index 1, because the cell holds "beta", the second entry.
  EXPECT_EQ(e->GetPickListBox()->GetItemIndex(), 1);  // the cell's text
  // One step down shows "gamma" in the editor.
  Key(VK_DOWN);
  EXPECT_EQ(e->GetText(), QStringLiteral("gamma"));
  // Enter closes the list and makes "gamma" the grid's edit text; Name is unchanged until the grid
  // gets its own Enter.
  Key(VK_RETURN);
  EXPECT_FALSE(e->GetDroppedDown());
  EXPECT_FALSE(IsWindowVisible(e->GetPickListBox()->GetHandle()));
  EXPECT_EQ(Grid->GetGridEditText(), QStringLiteral("gamma"));
  // The Enter character to the grid writes the edit text into Name.
  Grid->Perform(WM_CHAR, 13, 0);
  EXPECT_EQ(Field("Name")->GetAsString(), QStringLiteral("gamma"));
}

TEST_F(EditorFixture, EscapeClosesThePickListAndRestoresTheText) {
  for (const char* item : {"alpha", "beta", "gamma"}) Column(1)->GetPickList()->Add(QString::fromLatin1(item));
  TDBGridInplaceEdit* e = Open(1);
  Key(VK_DOWN, TShiftState{ssAlt});
  // One step up from "beta" shows "alpha".
  Key(VK_UP);
  EXPECT_EQ(e->GetText(), QStringLiteral("alpha"));
  // Escape brings back "beta"; the record never enters edit.
  Key(VK_ESCAPE);
  EXPECT_FALSE(e->GetDroppedDown());
  EXPECT_EQ(e->GetText(), QStringLiteral("beta"));
  EXPECT_EQ(Table->GetState(), dsBrowse);
  EXPECT_EQ(Field("Name")->GetAsString(), QStringLiteral("beta"));
}

TEST_F(EditorFixture, KeyListWritesTheKeyOfTheChosenText) {
  TColumnEh* c = Column(1);
  // The pick list holds the texts shown and the key list the values stored, matched by position.
  for (const char* item : {"Один", "Два"}) c->GetPickList()->Add(QString::fromUtf8(item));
  for (const char* key : {"k1", "k2"}) c->GetKeyList()->Add(QString::fromLatin1(key));
  Field("Name")->GetDataSet()->Edit();
  // Name holds "k1", the first entry's key.
  Field("Name")->SetAsString(QStringLiteral("k1"));
  Table->Post();
  TDBGridInplaceEdit* e = Open(1);
  Key(VK_DOWN, TShiftState{ssAlt});
  // Down moves to the second entry, "Два".
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_EQ(e->GetText(), QString::fromUtf8("Два"));
  Grid->Perform(WM_CHAR, 13, 0);
  // The field gets the key at the same position, "k2", not the text.
  EXPECT_EQ(Field("Name")->GetAsString(), QStringLiteral("k2"));
}

TEST_F(EditorFixture, TheEditLimitIsTheStringFieldsSizeUnlessAKeyListGivesTheText) {
  struct TCase {
    int Column;
    bool Keys;
    int Limit;
  } const cases[] = {{1, false, 20}, {1, true, 0}, {0, false, 0}, {2, true, 0}};
  for (const TCase& k : cases) {
    TColumnEh* c = Column(k.Column);
    c->GetKeyList()->Clear();
    c->GetPickList()->Clear();
    if (k.Keys) {
      c->GetPickList()->Add(QStringLiteral("a"));
      c->GetKeyList()->Add(QStringLiteral("1"));
    }
    // The limit is read for the selected column without opening the editor.
    Grid->SetSelectedIndex(k.Column);
    EXPECT_EQ(Grid->GetEditLimit(), k.Limit) << "column " << k.Column << " keys " << k.Keys;
  }
}

TEST_F(EditorFixture, AKeyListTextLongerThanTheKeyFieldIsShownWhole) {
  TColumnEh* c = Column(1);
  const String longText = QString::fromUtf8("Первая длинная строка выбора");
  // The text must be longer than Name's 20 characters for the check to mean anything.
  ASSERT_GT(longText.size(), Field("Name")->GetSize());
  c->GetPickList()->Add(longText);
  c->GetKeyList()->Add(QStringLiteral("k1"));
  Table->Edit();
  Field("Name")->SetAsString(QStringLiteral("k1"));
  Table->Post();
  TDBGridInplaceEdit* e = Open(1);
  // No maximum length, so the whole text is shown.
  EXPECT_EQ(e->GetMaxLength(), 0);
  EXPECT_EQ(e->GetText(), longText);
}

TEST_F(EditorFixture, CalendarKeepsTheTimeOfDayOfTheField) {
  TDBGridInplaceEdit* e = Open(3);
  ASSERT_EQ(e->GetEditStyle(), esCalendar);
  Key(VK_DOWN, TShiftState{ssAlt});
  ASSERT_TRUE(e->GetDroppedDown());
  EXPECT_TRUE(IsWindowVisible(e->GetCalendar()->GetHandle()));
  // The calendar starts on the field's date without its time part.
  EXPECT_EQ(double(e->GetCalendar()->GetDate()), double(EncodeDate(2024, 3, 10)));
  // Right moves one day to the 11th, and Down one week on to the 18th.
  Key(VK_RIGHT);
  Key(VK_DOWN);  // a week later
  // Enter writes the new date, keeping the 10:30 from the field.
  Key(VK_RETURN);
  EXPECT_FALSE(IsWindowVisible(e->GetCalendar()->GetHandle()));
  EXPECT_DOUBLE_EQ(double(Field("Day")->GetAsDateTime()),
                   double(EncodeDate(2024, 3, 18) + EncodeTime(10, 30, 0, 0)));
}

TEST_F(EditorFixture, CalendarEscapeChangesNothing) {
  TDBGridInplaceEdit* e = Open(3);
  Key(VK_DOWN, TShiftState{ssAlt});
  Key(VK_RIGHT);
  // Escape drops the moved day; the field keeps its date and time and the record stays in browse.
  Key(VK_ESCAPE);
  EXPECT_FALSE(e->GetDroppedDown());
  EXPECT_EQ(Table->GetState(), dsBrowse);
  EXPECT_DOUBLE_EQ(double(Field("Day")->GetAsDateTime()),
                   double(EncodeDate(2024, 3, 10) + EncodeTime(10, 30, 0, 0)));
}

TEST_F(EditorFixture, CalculatorComputesAndTheResultReachesTheField) {
  // An alternate drop-down over the float Price column gives the calculator.
  Column(2)->SetButtonStyle(cbsAltDropDown);
  TDBGridInplaceEdit* e = Open(2);
  Key(VK_DOWN, TShiftState{ssAlt});
  ASSERT_TRUE(e->GetDroppedDown());
  // The calculator starts at the field's 2.5.
  EXPECT_DOUBLE_EQ(e->GetCalculator()->GetValue().ToDouble(), 2.5);
  for (QChar ch : QStringLiteral("*4")) {
    Char k = ch;
    // The calculator takes each typed character and zeroes k, so the editor never sees it.
    e->KeyPress(k);
    EXPECT_EQ(k, QChar(0));  // typing goes to the calculator
  }
  // With 2.5 * 4 entered, the first Enter computes 10 and keeps the list open.
  Key(VK_RETURN);  // "=" first
  EXPECT_TRUE(e->GetDroppedDown());
  Key(VK_RETURN);  // then closes, taking the value
  EXPECT_FALSE(e->GetDroppedDown());
  // The editor shows the result as "10".
  EXPECT_EQ(e->GetText(), QStringLiteral("10"));
  // The Enter character to the grid writes 10.0 into Price.
  Grid->Perform(WM_CHAR, 13, 0);
  EXPECT_DOUBLE_EQ(Field("Price")->GetAsFloat(), 10.0);
}

TEST_F(EditorFixture, CalculatorStartsAtZeroForAnEmptyOrNonNumericText) {
  Column(2)->SetButtonStyle(cbsAltDropDown);
  for (const char* text : {"", "abc"}) {
    SCOPED_TRACE(text);
    TDBGridInplaceEdit* e = Open(2);
    // Text set after opening replaces the field's 2.5; neither text reads as a number, so the
    // calculator starts at 0.
    e->SetText(QString::fromLatin1(text));
    Key(VK_DOWN, TShiftState{ssAlt});
    ASSERT_TRUE(e->GetDroppedDown());
    EXPECT_DOUBLE_EQ(e->GetCalculator()->GetValue().ToDouble(), 0.0);
    // Escape closes the list so the next round opens from a closed state.
    Key(VK_ESCAPE);
    EXPECT_FALSE(e->GetDroppedDown());
  }
}

TEST_F(EditorFixture, MainButtonSitsAtTheRightEdgeAndOpensThePopup) {
  for (const char* item : {"alpha", "beta", "gamma"}) Column(1)->GetPickList()->Add(QString::fromLatin1(item));
  // Id has no pick list, so its button exists but is hidden and takes no width.
  TDBGridInplaceEdit* e = Open(0);
  ASSERT_NE(e->GetMainButton(), nullptr);
  EXPECT_FALSE(e->GetMainButton()->GetVisible());
  EXPECT_EQ(e->GetButtonsWidth(), 0);
  e = Open(1);
  TEditButtonControlEh* b = e->GetMainButton();
  ASSERT_TRUE(b->GetVisible());
  EXPECT_EQ(b->GetStyle(), ebsDropDownEh);
  // The button sits flush with the client's right edge, and the buttons' width is this single
  // button's width.
  EXPECT_EQ(b->GetLeft() + b->GetWidth(), e->GetClientWidth());
  EXPECT_EQ(e->GetButtonsWidth(), b->GetWidth());
  // A press opens the list and the click that follows leaves it open; the next click closes it.
  const LPARAM at = MAKELPARAM(b->GetWidth() / 2, b->GetHeight() / 2);
  // A press and release open the list, and AlwaysDown keeps the button drawn pressed while it is
  // open.
  b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
  b->Perform(WM_LBUTTONUP, 0, at);
  QApplication::processEvents();
  EXPECT_TRUE(e->GetDroppedDown());
  EXPECT_TRUE(b->GetAlwaysDown());
  // A second click closes the list; no entry was chosen, so Name is still "beta".
  b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
  b->Perform(WM_LBUTTONUP, 0, at);
  QApplication::processEvents();
  EXPECT_FALSE(e->GetDroppedDown());
  EXPECT_FALSE(b->GetAlwaysDown());
  EXPECT_EQ(Field("Name")->GetAsString(), QStringLiteral("beta"));
}

TEST_F(EditorFixture, EllipsisButtonRunsTheGridsEditButtonClick) {
  Column(1)->SetButtonStyle(cbsEllipsis);
  int clicks = 0;
  // The handler's sender is the grid, not the editor.
  Grid->OnEditButtonClick = [&](TObject* sender) {
    EXPECT_EQ(sender, Grid);
    ++clicks;
  };
  TDBGridInplaceEdit* e = Open(1);
  EXPECT_EQ(e->GetMainButton()->GetStyle(), ebsEllipsisEh);
  // EditButtonDown then EditButtonClick, the calls a press and release make, run the grid's
  // handler once.
  e->EditButtonDown(false);
  e->EditButtonClick();
  EXPECT_EQ(clicks, 1);
  // Ctrl+Enter in the editor runs the handler again.
  Key(VK_RETURN, TShiftState{ssCtrl});
  EXPECT_EQ(clicks, 2);
}
