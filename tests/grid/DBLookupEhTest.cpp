// The lookup combo box: its plain-text, bound and lookup-field modes, completion while typing in
// both styles, stepping by keys and the wheel, the drop-down's rows, widths and keys, keys of
// several fields, and what is written when the text is not in the list.
#include "grid/services/DBLookupEh.h"

#include "EditTestSupport.h"
#include "LookupTestSupport.h"
#include "db/DBErrors.h"
#include "ui/Clipboard.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace {

// Each test builds a fresh fixture, TLookupForm or TRegionForm, which owns a list table, a data
// source on it, the lookup combo and a second edit that takes the focus; U turns the tests' UTF-8
// literals into String. A test binds the combo, either with BindList or through a data source and
// field, and drives it with the support helpers (TypeText, SendKey, Focus, Perform with window
// messages). It then reads back the text, the selection, the key and the target record. Moving the
// focus to Other is what makes the combo take or post its value. A data source declared locally in
// a test lives shorter than the fixture, so it is released from the combo before the test ends, by
// SetDataSource(nullptr) or by deleting the combo.
String U(const char* text) { return String::fromUtf8(text); }

// Holds a list of cityCount cities on a source the form owns, an unbound combo 150 pixels wide,
// and a second edit lower on the form that takes the focus away.
struct TLookupForm : TEditForm {
  explicit TLookupForm(int cityCount = kCityCount) {
    // Cities is a member outside the form, so a test can append or rename its records after the
    // combo has bound to them.
    Cities = MakeCities(cityCount);
    ListSource = new TDataSource(Form.get());
    ListSource->SetDataSet(Cities.get());
    Combo = new TDBLookupComboboxEh(Form.get());
    Combo->SetParent(Form.get());
    // The 150-pixel width is the floor that the drop-down width test compares the list against.
    Combo->SetBounds(10, 10, 150, 22);
    Other = new TDBEditEh(Form.get());
    Other->SetParent(Form.get());
    Other->SetTop(60);
  }
  ~TLookupForm() {
    // The tests' handlers capture their locals; the teardown's refreshes must not reach them.
    Combo->OnChange = nullptr;
    Combo->OnKeyValueChanged = nullptr;
    Combo->OnNotInList = nullptr;
    Combo->OnCloseUp = nullptr;
    // The list source is taken off the combo before the form frees the controls and sources it
    // owns.
    Combo->SetListSource(nullptr);
    // Form is reset here in the body, while Cities is still alive, because this struct's members
    // are destroyed before the TEditForm base that holds Form; without it Cities would go first
    // while the combo still refers to it.
    Form.reset();
  }
  /// Shows the list's Text for the key Code; the key is kept by the control itself.
  void BindList() {
    Combo->SetListSource(ListSource);
    Combo->SetKeyField(QStringLiteral("Code"));
    Combo->SetListField(QStringLiteral("Text"));
  }
  // An ASSERT inside a void helper returns only from the helper, so the calling test goes on after
  // a failed focus.
  void ShowAndFocus() {
    Show();
    ASSERT_TRUE(Focus(Combo));
  }
  std::unique_ptr<TMemTableEh> Cities;
  // ListSource, Combo and Other are created with Form as owner and are freed with it; these
  // pointers do not own them.
  TDataSource* ListSource;
  TDBLookupComboboxEh* Combo;
  TDBEditEh* Other;
};

// ---- modes ----

TEST(LookupComboModes, WithoutBindingItIsAPlainTextEdit) {
  TLookupForm f;
  // With no list and no data source, the combo starts in plain-text mode.
  EXPECT_TRUE(f.Combo->GetPlainTextMode());
  f.ShowAndFocus();
  TypeText(f.Combo, "free text.");
  EXPECT_EQ(f.Combo->GetText(), "free text.");
  // Moving the focus away is what makes the control take its edited text as its value.
  ASSERT_TRUE(f.Focus(f.Other));
  EXPECT_EQ(f.Combo->GetValue().ToString(), "free text.") << "the value is the text, not a key";
  EXPECT_TRUE(f.Combo->GetKeyValue().IsNull());
}

// The style decides at once whether the window takes typing: the list style's text is chosen,
// never typed, and shows the arrow; the free-text style types while the value is being edited.
TEST(LookupComboModes, TheStyleDecidesWhetherTheWindowTakesTyping) {
  TLookupForm f;
  f.BindList();
  // The cast reads the edit window's own read-only flag through the TCustomEdit base.
  auto windowReadOnly = [&] { return static_cast<TCustomEdit*>(f.Combo)->GetReadOnly(); };
  // Each style is set before the control is shown; the comma expression sets it and then reads the
  // cursor, an arrow for the list style and the default for the free style.
  for (const TDBLookupComboboxEhStyle style : {csDropDownListEh, csDropDownEh})
    EXPECT_EQ((f.Combo->SetStyle(style), f.Combo->GetCursor()), style == csDropDownListEh ? crArrow : crDefault);
  f.ShowAndFocus();
  // The loop left the style at csDropDownEh, so this typing begins a free-text edit and the window
  // must take it.
  TypeText(f.Combo, U("Я"));
  EXPECT_FALSE(windowReadOnly()) << "typing began the edit";
  f.Combo->SetStyle(csDropDownListEh);
  EXPECT_TRUE(windowReadOnly()) << "the list style takes no more typing";
  f.Combo->SetStyle(csDropDownEh);
  EXPECT_FALSE(windowReadOnly());
  // ReadOnly is set first, so the style change that follows must not make the window writable
  // again.
  f.Combo->SetReadOnly(true);
  f.Combo->SetStyle(csDropDownEh);
  EXPECT_TRUE(windowReadOnly()) << "a read-only control stays so whatever its style";
}

TEST(LookupComboModes, AListAloneKeepsTheKeyInTheControl) {
  TLookupForm f;
  f.BindList();
  EXPECT_FALSE(f.Combo->GetPlainTextMode());
  EXPECT_TRUE(f.Combo->GetListActive());
  // Records each key change; three are expected, one each from SetValue, SetKeyValue and SetText.
  std::vector<Variant> changes;
  f.Combo->OnKeyValueChanged = [&](TObject*) { changes.push_back(f.Combo->GetKeyValue()); };
  f.Combo->SetValue(Variant(4));
  EXPECT_EQ(f.Combo->GetText(), U("Казань"));
  EXPECT_EQ(f.Combo->GetValue().ToInteger(), 4);
  // 99 is not a key of the list.
  f.Combo->SetKeyValue(Variant(99));
  EXPECT_EQ(f.Combo->GetText(), "") << "a key outside the list shows nothing";
  // The text in lower case still finds Тверь, key 7, and the shown text then takes the record's
  // spelling, so the search ignores case.
  f.Combo->SetText(U("тверь"));
  EXPECT_EQ(f.Combo->GetKeyValue().ToInteger(), 7) << "a text sets the key of its record";
  EXPECT_EQ(f.Combo->GetText(), U("Тверь"));
  ASSERT_EQ(changes.size(), 3u);
  // ClearDataProps drops the list binding and returns the control to plain text.
  f.Combo->ClearDataProps();
  EXPECT_TRUE(f.Combo->GetPlainTextMode());
  EXPECT_FALSE(f.Combo->GetListActive());
}

TEST(LookupComboModes, BoundToAKeyFieldItFollowsTheRecordAndWritesTheKey) {
  TLookupForm f;
  // The second argument is the city code of the first order, 4 here; the test then appends a
  // second order with code 9 and posts it.
  auto orders = MakeOrders(f.Cities.get(), 4);
  orders->Append();
  orders->FieldByName("Id")->SetAsInteger(2);
  orders->FieldByName("CityCode")->SetAsInteger(9);
  orders->Post();
  TDataSource source(nullptr);
  source.SetDataSet(orders.get());
  f.BindList();
  f.Combo->SetDataSource(&source);
  f.Combo->SetDataField(QStringLiteral("CityCode"));
  // The data set is still on the appended order, so the combo shows Уфа for key 9 as soon as it is
  // bound.
  EXPECT_EQ(f.Combo->GetText(), U("Уфа"));
  orders->First();
  EXPECT_EQ(f.Combo->GetText(), U("Казань"));
  EXPECT_EQ(f.Combo->GetKeyValue().ToInteger(), 4);
  f.ShowAndFocus();
  // мо completes Москва, key 1, but the order keeps 4 until the focus leaves.
  TypeText(f.Combo, U("мо"));
  EXPECT_EQ(f.Combo->GetText(), U("Москва"));
  EXPECT_EQ(orders->FieldByName("CityCode")->GetAsInteger(), 4) << "nothing is written before the control posts";
  ASSERT_TRUE(f.Focus(f.Other));
  EXPECT_EQ(orders->FieldByName("CityCode")->GetAsInteger(), 1);
  // Post ends the edit the combo began on the order before the source is detached.
  orders->Post();
  f.Combo->SetDataSource(nullptr);
}

TEST(LookupComboModes, ALookupFieldBringsItsListKeyAndResultField) {
  TLookupForm f;
  auto orders = MakeOrders(f.Cities.get(), 3);
  TDataSource source(nullptr);
  source.SetDataSet(orders.get());
  // No list is bound here: the City lookup field brings its own list, key field and result field.
  f.Combo->SetDataSource(&source);
  f.Combo->SetDataField(QStringLiteral("City"));
  EXPECT_TRUE(f.Combo->GetLookupMode());
  EXPECT_EQ(f.Combo->GetKeyField(), "Code");
  ASSERT_TRUE(f.Combo->GetListActive());
  EXPECT_EQ(f.Combo->GetDisplayField()->GetFieldName(), "Text");
  EXPECT_EQ(f.Combo->GetText(), U("Киев"));
  ASSERT_EQ(f.Combo->GetTargetKeyFields().size(), 1);
  EXPECT_EQ(f.Combo->GetTargetKeyFields().first()->GetFieldName(), "CityCode");
  // In lookup mode the key field and the list source come from the field, so setting either by
  // hand throws.
  EXPECT_THROW(f.Combo->SetKeyField(QStringLiteral("Text")), EDatabaseError);
  EXPECT_THROW(f.Combo->SetListSource(f.ListSource), EDatabaseError);
  f.ShowAndFocus();
  // From key 3, Киев, Down steps to the next record, key 4.
  SendKey(f.Combo, Qt::Key_Down);
  EXPECT_EQ(f.Combo->GetText(), U("Казань"));
  ASSERT_TRUE(f.Focus(f.Other));
  EXPECT_EQ(orders->FieldByName("CityCode")->GetAsInteger(), 4) << "the key goes into the lookup field's key field";
  orders->Post();
  // Rebinding to the plain key field leaves lookup mode and drops what the lookup field brought.
  f.Combo->SetDataField(QStringLiteral("CityCode"));
  EXPECT_FALSE(f.Combo->GetLookupMode());
  EXPECT_EQ(f.Combo->GetKeyField(), "") << "the key field came with the lookup field and goes with it";
  f.Combo->SetDataSource(nullptr);
}

TEST(LookupComboModes, TheListMayNotBeTheControlsOwnData) {
  TLookupForm f;
  TDataSource source(nullptr);
  source.SetDataSet(f.Cities.get());
  f.BindList();
  // The list's data set is also the data set of the control's own source, so binding throws and
  // the list goes inactive until the data source is removed.
  EXPECT_THROW(f.Combo->SetDataSource(&source), EDatabaseError);
  EXPECT_FALSE(f.Combo->GetListActive());
  f.Combo->SetDataSource(nullptr);
  EXPECT_TRUE(f.Combo->GetListActive());
}

// ---- typing ----

TEST(LookupComboTyping, TheListStyleSearchesAndBackspaceWidensTheSelection) {
  TLookupForm f;
  f.BindList();
  f.ShowAndFocus();
  // ка completes Казань, key 4: the two typed characters stay before the caret and the four
  // completed ones are selected.
  TypeText(f.Combo, U("ка"));
  EXPECT_EQ(f.Combo->GetText(), U("Казань"));
  EXPECT_EQ(f.Combo->GetKeyValue().ToInteger(), 4);
  EXPECT_EQ(f.Combo->GetSelStart(), 2);
  EXPECT_EQ(f.Combo->GetSelLength(), 4) << "the completed rest is selected";
  // Backspace, with character 8 as its text, moves the selection's start one back (start 1, length
  // 5), so the next character searches from the first letter alone.
  SendKey(f.Combo, Qt::Key_Backspace, QString(QChar(8)));
  EXPECT_EQ(f.Combo->GetText(), U("Казань")) << "Backspace does not delete in the list style";
  EXPECT_EQ(f.Combo->GetSelStart(), 1);
  EXPECT_EQ(f.Combo->GetSelLength(), 5);
  // With К kept, и makes the prefix Ки, which finds Киев, key 3.
  TypeText(f.Combo, U("и"));
  EXPECT_EQ(f.Combo->GetText(), U("Киев"));
  // No record begins with Киевx, so text and key stay.
  TypeText(f.Combo, "x");
  EXPECT_EQ(f.Combo->GetText(), U("Киев")) << "a text not in the list changes nothing";
  EXPECT_EQ(f.Combo->GetKeyValue().ToInteger(), 3);
  // With all four characters of Киев selected, Backspace keeps three and selects the last.
  f.Combo->SelectAll();
  SendKey(f.Combo, Qt::Key_Backspace, QString(QChar(8)));
  EXPECT_EQ(f.Combo->GetSelStart(), 3);
  EXPECT_EQ(f.Combo->GetSelLength(), 1) << "with all selected, Backspace leaves the last character selected";
}

// One free-style typing case: what is typed, the expected text and selection, and the expected
// key, or none when the text is not in the list.
struct TTypingCase {
  const char* Typed;
  const char* Text;
  int SelStart;
  int SelLength;
  std::optional<int> Key;
};

TEST(LookupComboTyping, TheFreeStyleCompletesEveryCharacterThePointIncluded) {
  // ом leaves ск selected (start 2, length 2); 1. finds the added record and selects its four
  // remaining characters; 1, and a phrase not in the list stay as typed with the caret at their
  // end and no key.
  const TTypingCase cases[] = {
      {"ом", "Омск", 2, 2, 5},
      {"ор", "Орёл", 2, 2, 6},
      {"1.", "1.5 kg", 2, 4, 13} /* the point searches like any other character */,
      {"1,", "1,", 2, 0, std::nullopt},
      {"нет такого", "нет такого", 10, 0, std::nullopt},
  };
  for (const TTypingCase& c : cases) {
    TLookupForm f;
    // Each case gets a fresh form with one added record, code 13, whose text holds a point.
    f.Cities->Append();
    f.Cities->FieldByName("Code")->SetAsInteger(13);
    f.Cities->FieldByName("Text")->SetAsString("1.5 kg");
    f.Cities->Post();
    f.BindList();
    f.Combo->SetStyle(csDropDownEh);
    f.ShowAndFocus();
    TypeText(f.Combo, U(c.Typed));
    EXPECT_EQ(f.Combo->GetText(), U(c.Text)) << c.Typed;
    EXPECT_EQ(f.Combo->GetSelStart(), c.SelStart) << c.Typed;
    EXPECT_EQ(f.Combo->GetSelLength(), c.SelLength) << c.Typed;
    // A case without a key expects a Null key.
    if (c.Key)
      EXPECT_EQ(f.Combo->GetKeyValue().ToInteger(), *c.Key) << c.Typed;
    else
      EXPECT_TRUE(f.Combo->GetKeyValue().IsNull()) << c.Typed;
  }
}

TEST(LookupComboTyping, AFreeTextIsKeptByAnUnboundControl) {
  TLookupForm f;
  f.BindList();
  f.Combo->SetStyle(csDropDownEh);
  f.ShowAndFocus();
  // Ялта is not in the list; the unbound control keeps that text and a Null key when the focus
  // leaves.
  TypeText(f.Combo, U("Ялта"));
  ASSERT_TRUE(f.Focus(f.Other));
  EXPECT_EQ(f.Combo->GetText(), U("Ялта"));
  EXPECT_TRUE(f.Combo->GetKeyValue().IsNull());
  ASSERT_TRUE(f.Focus(f.Combo));
  f.Combo->SelectAll();
  // Delete empties the selected text, so the next typing starts from nothing.
  SendKey(f.Combo, Qt::Key_Delete);
  TypeText(f.Combo, U("сочи"));
  // сочи in lower case completes Сочи, and leaving stores its key 11 as the value.
  EXPECT_EQ(f.Combo->GetText(), U("Сочи"));
  ASSERT_TRUE(f.Focus(f.Other));
  EXPECT_EQ(f.Combo->GetValue().ToInteger(), 11) << "a text of the list is stored as its key";
}

TEST(LookupComboTyping, PastedTextIsSearchedLikeTypedText) {
  // A paste case: the style, the clipboard text, the text expected afterwards and the key, or none
  // for Null.
  struct TCase {
    TDBLookupComboboxEhStyle Style;
    const char* Pasted;
    const char* Text;
    std::optional<int> Key;
  } cases[] = {
      {csDropDownListEh, "ом", "Омск", 5},       // a prefix completes
      {csDropDownListEh, "нет такого", "Тула", 8},  // nothing found: the key stays
      {csDropDownEh, "пермь", "Пермь", 12},       // the whole text is searched
      {csDropDownEh, "Перм", "Перм", std::nullopt},
  };
  for (const TCase& c : cases) {
    TLookupForm f;
    f.BindList();
    f.Combo->SetStyle(c.Style);
    // Each case starts at key 8, Тула, so a failed search shows whether the key stayed.
    f.Combo->SetKeyValue(Variant(8));
    f.ShowAndFocus();
    f.Combo->SelectAll();
    // In the list style the selection is reduced to an empty one at its start; the free style
    // pastes over the whole text.
    if (c.Style == csDropDownListEh) f.Combo->SetSelLength(0);
    Clipboard()->SetAsText(U(c.Pasted));
    // WM_PASTE inserts the clipboard text set just above; the free style searches the whole pasted
    // text, so Перм, a prefix of Пермь, finds nothing and leaves a Null key.
    f.Combo->Perform(WM_PASTE, 0, 0);
    EXPECT_EQ(f.Combo->GetText(), U(c.Text)) << c.Pasted;
    if (c.Key)
      EXPECT_EQ(f.Combo->GetKeyValue().ToInteger(), *c.Key) << c.Pasted;
    else
      EXPECT_TRUE(f.Combo->GetKeyValue().IsNull()) << c.Pasted;
  }
}

TEST(LookupComboTyping, TheApplicationsChangeHandlerComesBackOnEveryPath) {
  TLookupForm f;
  f.BindList();
  int changes = 0;
  // Counts every call of the application's change handler.
  f.Combo->OnChange = [&](TObject*) { ++changes; };
  f.ShowAndFocus();
  // м completes to its record; the key change and the completed text must come as a single change.
  TypeText(f.Combo, U("м"));
  EXPECT_EQ(changes, 1) << "one change for the key and the completed text";
  // A key-change handler that throws makes LocateStr throw; afterwards OnChange must again be the
  // test's own handler.
  f.Combo->OnKeyValueChanged = [](TObject*) { throw std::runtime_error("refused"); };
  EXPECT_THROW(f.Combo->LocateStr(U("Тула"), false), std::runtime_error);
  ASSERT_TRUE(f.Combo->OnChange);
  // Calling OnChange directly counts only if it is still the lambda set above.
  f.Combo->OnChange(f.Combo);
  EXPECT_EQ(changes, 2) << "the recorder did not stay in place after the error";
}

TEST(LookupComboModes, AGridPaintsTheRecordsTextNotTheEdits) {
  TLookupForm f;
  auto orders = MakeOrders(f.Cities.get(), 4);
  orders->Append();
  orders->FieldByName("Id")->SetAsInteger(2);
  orders->Post();  // no city
  TDataSource source(nullptr);
  source.SetDataSet(orders.get());
  f.BindList();
  f.Combo->SetDataSource(&source);
  f.Combo->SetDataField(QStringLiteral("CityCode"));
  // The current record is the appended order with no city, so nothing is painted.
  EXPECT_EQ(f.Combo->GetDisplayTextForPaintCopy(), "");
  orders->First();
  // On the first order, key 4, the painted text is Казань.
  EXPECT_EQ(f.Combo->GetDisplayTextForPaintCopy(), U("Казань"));
  orders->Edit();
  // Only the record is changed, to 55, and the painted text follows the record rather than the
  // edit's text.
  orders->FieldByName("CityCode")->SetAsInteger(55);
  EXPECT_EQ(f.Combo->GetDisplayTextForPaintCopy(), "") << "a key outside the list paints nothing";
  // Cancel restores the order before the source is detached.
  orders->Cancel();
  f.Combo->SetDataSource(nullptr);
}

// ---- keys and the wheel ----

TEST(LookupComboKeys, ArrowsAndTheWheelStepThroughTheList) {
  TLookupForm f;
  f.BindList();
  f.ShowAndFocus();
  // There is no key at the start, so Down takes the first record, key 1.
  SendKey(f.Combo, Qt::Key_Down);
  EXPECT_EQ(f.Combo->GetKeyValue().ToInteger(), 1) << "without a key the first record is taken";
  // Two more steps reach key 3, Киев, with all of its text selected.
  SendKey(f.Combo, Qt::Key_Down);
  SendKey(f.Combo, Qt::Key_Down);
  EXPECT_EQ(f.Combo->GetText(), U("Киев"));
  EXPECT_EQ(f.Combo->GetSelLength(), f.Combo->GetText().size());
  SendKey(f.Combo, Qt::Key_Up);
  EXPECT_EQ(f.Combo->GetKeyValue().ToInteger(), 2);
  // Two wheel steps down from key 2 reach 4, and one step up comes back to 3, Киев.
  f.Combo->DoMouseWheelDown(TShiftState(), TPoint());
  f.Combo->DoMouseWheelDown(TShiftState(), TPoint());
  EXPECT_EQ(f.Combo->GetKeyValue().ToInteger(), 4);
  f.Combo->DoMouseWheelUp(TShiftState(), TPoint());
  EXPECT_EQ(f.Combo->GetText(), U("Киев"));
  // Key 12 is the last record of the default list, so Down cannot move past it.
  f.Combo->SetKeyValue(Variant(12));
  SendKey(f.Combo, Qt::Key_Down);
  EXPECT_EQ(f.Combo->GetKeyValue().ToInteger(), 12) << "the last record stays";
  // Once read-only, neither Up nor the wheel changes the key.
  f.Combo->SetReadOnly(true);
  SendKey(f.Combo, Qt::Key_Up);
  f.Combo->DoMouseWheelUp(TShiftState(), TPoint());
  EXPECT_EQ(f.Combo->GetKeyValue().ToInteger(), 12) << "a read-only control does not step";
}

TEST(LookupComboKeys, DeleteClearsARequiredKeyOnlyWhenAllIsSelected) {
  TLookupForm f;
  auto orders = MakeOrders(f.Cities.get(), 4);
  // CityCode is required, so Delete clears the key only when the whole text is selected; one
  // selected character in the middle leaves text and key as they were.
  orders->FieldByName("CityCode")->SetRequired(true);
  TDataSource source(nullptr);
  source.SetDataSet(orders.get());
  f.BindList();
  f.Combo->SetDataSource(&source);
  f.Combo->SetDataField(QStringLiteral("CityCode"));
  f.ShowAndFocus();
  f.Combo->SetSelStart(2);
  f.Combo->SetSelLength(1);
  SendKey(f.Combo, Qt::Key_Delete);
  EXPECT_EQ(f.Combo->GetText(), U("Казань"));
  EXPECT_EQ(f.Combo->GetKeyValue().ToInteger(), 4);
  f.Combo->SelectAll();
  SendKey(f.Combo, Qt::Key_Delete);
  EXPECT_EQ(f.Combo->GetText(), "");
  EXPECT_TRUE(f.Combo->GetKeyValue().IsNull());
  // Cancel drops the cleared key on the order before the source is detached.
  orders->Cancel();
  f.Combo->SetDataSource(nullptr);
}

// ---- keys of several fields ----

struct TRegionForm : TEditForm {
  TRegionForm() {
    List = std::make_unique<TMemTableEh>(nullptr);
    List->GetFieldDefs()->Add(QStringLiteral("Region"), ftInteger);
    List->GetFieldDefs()->Add(QStringLiteral("Code"), ftInteger);
    List->GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 30);
    List->CreateDataSet();
    const struct {
      int Region, Code;
      const char* Name;
    } rows[] = {{1, 10, "Север-10"}, {2, 10, "Юг-10"}, {2, 20, "Юг-20"}};
    for (const auto& r : rows) {
      List->Append();
      List->FieldByName("Region")->SetAsInteger(r.Region);
      List->FieldByName("Code")->SetAsInteger(r.Code);
      List->FieldByName("Name")->SetAsString(U(r.Name));
      List->Post();
    }
    Target = std::make_unique<TMemTableEh>(nullptr);
    Target->GetFieldDefs()->Add(QStringLiteral("R"), ftInteger);
    Target->GetFieldDefs()->Add(QStringLiteral("C"), ftInteger);
    Target->CreateDataSet();
    Target->Append();
    Target->FieldByName("R")->SetAsInteger(2);
    Target->FieldByName("C")->SetAsInteger(20);
    Target->Post();
    // Both sources are owned by Form; the two tables are members, freed after Form is reset in the
    // destructor.
    ListSource = new TDataSource(Form.get());
    ListSource->SetDataSet(List.get());
    TargetSource = new TDataSource(Form.get());
    TargetSource->SetDataSet(Target.get());
    Combo = new TDBLookupComboboxEh(Form.get());
    Combo->SetParent(Form.get());
    Combo->SetBounds(10, 10, 150, 22);
    Combo->SetListSource(ListSource);
    // The two key fields are named in one string, separated by a semicolon.
    Combo->SetKeyField(QStringLiteral("Region;Code"));
    Combo->SetListField(QStringLiteral("Name"));
    Other = new TDBEditEh(Form.get());
    Other->SetParent(Form.get());
    Other->SetTop(60);
  }
  ~TRegionForm() {
    // A test binds TargetSource, so the data source comes off first, then the list source, before
    // Form frees the controls and sources.
    Combo->SetDataSource(nullptr);
    Combo->SetListSource(nullptr);
    Form.reset();
  }
  std::unique_ptr<TMemTableEh> List, Target;
  TDataSource *ListSource, *TargetSource;
  TDBLookupComboboxEh* Combo;
  TDBEditEh* Other;
};

TEST(LookupComboMultiKey, KeysOfTwoFieldsRoundTrip) {
  TRegionForm f;
  // A key of two fields is a variant array in key-field order: Region 2, Code 10 gives Юг-10.
  f.Combo->SetKeyValue(VarArrayOf({Variant(2), Variant(10)}));
  EXPECT_EQ(f.Combo->GetText(), U("Юг-10"));
  f.Combo->SetKeyValue(Variant(2));
  EXPECT_EQ(f.Combo->GetText(), "") << "a single value is no key of two fields";
  // Region 1 with Code 20 matches no row, so nothing is shown.
  f.Combo->SetKeyValue(VarArrayOf({Variant(1), Variant(20)}));
  EXPECT_EQ(f.Combo->GetText(), "");

  f.Combo->SetDataSource(f.TargetSource);
  // R;C pairs with Region;Code by position, so the target record's 2 and 20 show Юг-20.
  f.Combo->SetDataField(QStringLiteral("R;C"));
  EXPECT_EQ(f.Combo->GetText(), U("Юг-20"));
  const Variant key = f.Combo->GetKeyValue();
  ASSERT_TRUE(VarIsArray(key));
  EXPECT_EQ(key.GetElement(0).ToInteger(), 2);
  EXPECT_EQ(key.GetElement(1).ToInteger(), 20);
  f.Show();
  ASSERT_TRUE(f.Focus(f.Combo));
  // с completes Север-10, key (1, 10), which the target's R and C get when the focus leaves.
  TypeText(f.Combo, U("с"));
  EXPECT_EQ(f.Combo->GetText(), U("Север-10"));
  ASSERT_TRUE(f.Focus(f.Other));
  EXPECT_EQ(f.Target->FieldByName("R")->GetAsInteger(), 1);
  EXPECT_EQ(f.Target->FieldByName("C")->GetAsInteger(), 10);
  f.Target->Post();
  f.Combo->SetKeyValue(VarArrayOf({Variant(2), Variant(10)}));
  // SetValue with the array writes both fields of the target at once.
  f.Combo->SetValue(VarArrayOf({Variant(2), Variant(10)}));
  EXPECT_EQ(f.Target->FieldByName("R")->GetAsInteger(), 2);
  EXPECT_EQ(f.Target->FieldByName("C")->GetAsInteger(), 10);
}

// ---- the drop-down ----

struct TRowsCase {
  int ListRecords;
  int Rows;
  int Shown;
};

TEST(LookupComboDropDown, RowsFollowTheListUpToTheBoxsRows) {
  // Three records give three rows under a limit of 7; twelve are cut to 7; an empty list still
  // shows all 7; a limit of 4 cuts twelve to 4.
  const TRowsCase cases[] = {{3, 7, 3}, {12, 7, 7}, {0, 7, 7}, {12, 4, 4}};
  for (const TRowsCase& c : cases) {
    TLookupForm f(c.ListRecords);
    f.BindList();
    f.Combo->GetDropDownBox()->SetRows(c.Rows);
    f.ShowAndFocus();
    f.Combo->DropDown();
    ASSERT_TRUE(f.Combo->GetListDropped());
    EXPECT_EQ(f.Combo->GetDropDownGrid()->GetRowCount(), c.Shown) << c.ListRecords << " records";
    // CloseUp(false) closes the list without taking the grid's row.
    f.Combo->CloseUp(false);
  }
}

TEST(LookupComboDropDown, TheListIsNeverNarrowerThanTheControl) {
  struct TCase {
    int BoxWidth;
    int Expected;  // -1: the columns' width
  } cases[] = {{0, 150}, {80, 150}, {260, 260}, {-1, -1}};
  for (const TCase& c : cases) {
    TLookupForm f;
    f.BindList();
    // The box width is set before the list drops down, which is when the grid is sized.
    f.Combo->GetDropDownBox()->SetWidth(c.BoxWidth);
    // Fitting would change the column widths after the list is sized.
    f.Combo->GetDropDownBox()->SetAutoFitColWidths(false);
    f.ShowAndFocus();
    f.Combo->DropDown();
    TPopupDataGridEh* grid = f.Combo->GetDropDownGrid();
    if (c.Expected > 0) {
      EXPECT_EQ(grid->GetWidth(), c.Expected) << c.BoxWidth;
    } else {
      int columns = 0;
      for (int i = 0; i < grid->GetColumns()->GetCount(); ++i)
        columns += grid->GetColumns()->GetColumn(i)->GetWidth() + grid->GetGridLineWidth();
      // The client width is the sum of the columns, each with one grid line, unless that is less
      // than 150 minus the frame (outer width less client width); with columns of 100 and a frame
      // of 4 the client is 146 and the outer width 150.
      EXPECT_EQ(grid->GetClientWidth(), std::max(columns, 150 - (grid->GetWidth() - grid->GetClientWidth())));
      EXPECT_GE(grid->GetWidth(), 150);
    }
    f.Combo->CloseUp(false);
  }
}

TEST(LookupComboDropDown, EscapeKeepsTheKeyAndEnterTakesTheListsRow) {
  TLookupForm f;
  f.BindList();
  f.Combo->SetKeyValue(Variant(2));
  std::vector<bool> closes;
  // Records the accept flag of each close: Escape gives false, Enter true.
  f.Combo->OnCloseUp = [&](TObject*, bool accept) { closes.push_back(accept); };
  f.ShowAndFocus();
  // Alt+Down opens the list on the current key, 2.
  SendKey(f.Combo, Qt::Key_Down, QString(), Qt::AltModifier);
  ASSERT_TRUE(f.Combo->GetListDropped());
  EXPECT_TRUE(f.Combo->GetDropDownGrid()->GetVisible());
  ASSERT_FALSE(f.Combo->GetDropDownGrid()->GetKeyValue().IsNull());
  EXPECT_EQ(f.Combo->GetDropDownGrid()->GetKeyValue().ToInteger(), 2) << "the list opens on the key";
  // With the list open, Down moves the grid's row to 3, not the control's key.
  SendKey(f.Combo, Qt::Key_Down);
  EXPECT_EQ(f.Combo->GetDropDownGrid()->GetKeyValue().ToInteger(), 3);
  // Escape closes the list and keeps key 2, Минск.
  PressEscape(f.Combo);
  EXPECT_FALSE(f.Combo->GetListDropped());
  EXPECT_EQ(f.Combo->GetKeyValue().ToInteger(), 2);
  EXPECT_EQ(f.Combo->GetText(), U("Минск"));
  // Reopened on key 2, two steps reach 4, and Enter takes it.
  SendKey(f.Combo, Qt::Key_Down, QString(), Qt::AltModifier);
  SendKey(f.Combo, Qt::Key_Down);
  SendKey(f.Combo, Qt::Key_Down);
  PressEnter(f.Combo);
  EXPECT_FALSE(f.Combo->GetListDropped());
  EXPECT_EQ(f.Combo->GetKeyValue().ToInteger(), 4);
  EXPECT_EQ(f.Combo->GetText(), U("Казань"));
  EXPECT_EQ(closes, (std::vector<bool>{false, true}));
}

TEST(LookupComboDropDown, TheSpecialRowStandsForKeysOutsideTheList) {
  TLookupForm f;
  f.BindList();
  TSpecRowEh* specRow = f.Combo->GetDropDownBox()->GetSpecRow();
  specRow->SetCellsText(U("(нет)"));
  // With ShowIfNotInKeyList off, the special row stands only for its own value; switched on, it
  // also stands for any key missing from the list.
  specRow->SetShowIfNotInKeyList(false);
  specRow->SetVisible(true);
  f.Combo->SetKeyValue(Variant(5));
  EXPECT_EQ(f.Combo->GetText(), U("Омск"));
  f.Combo->SetKeyValue(Null());
  EXPECT_EQ(f.Combo->GetText(), U("(нет)")) << "the special row's value is Null";
  // 77 is not in the list and the option is off, so nothing is shown.
  f.Combo->SetKeyValue(Variant(77));
  EXPECT_EQ(f.Combo->GetText(), "");
  specRow->SetShowIfNotInKeyList(true);
  // With the option on, 78, which is not in the list either, shows the special row's text.
  f.Combo->SetKeyValue(Variant(78));
  EXPECT_EQ(f.Combo->GetText(), U("(нет)"));
}

// The open list shows its rows whole inside its client area, also when a horizontal scroll bar
// comes up once it has painted, and the special row's text, below a data cell's top margin, ends
// above the frame line drawn at the row's bottom.
TEST(LookupComboDropDown, TheListShowsWholeRowsAndTheSpecialRowHoldsItsText) {
  // One layout case: its name, whether the special row, titles and row lines are on, whether the
  // columns are wider than the list, and the special row's font size.
  struct TCase {
    const char* Name;
    bool SpecRow, Titles, RowLines, WiderThanTheList;
    int SpecFontSize;  // 0: the control's font
  } cases[] = {
      {"plain list", false, false, false, false, 0},
      {"special row", true, false, false, false, 0},
      {"special row under titles", true, true, false, false, 0},
      {"special row with row lines", true, false, true, false, 0},
      {"columns wider than the list", true, false, false, true, 0},
      {"a larger font on the special row", true, false, false, false, 14},
  };
  constexpr int kRows = 6;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLookupForm f;
    f.BindList();
    TLookupComboboxDropDownBoxEh* box = f.Combo->GetDropDownBox();
    box->SetRows(kRows);
    box->SetShowTitles(c.Titles);
    // Row lines add a grid line below every row, which the height checks below count.
    if (c.RowLines) box->SetOptions(TDBLookupGridEhOptions{dlgColLinesEh, dlgRowLinesEh});
    if (c.WiderThanTheList) {
      box->SetAutoFitColWidths(false);
      box->SetWidth(150);  // the text column of a 60-character field is wider
    }
    TSpecRowEh* specRow = box->GetSpecRow();
    if (c.SpecRow) {
      specRow->SetCellsText(U("(нет) gjpqy"));
      specRow->SetVisible(true);
    }
    if (c.SpecFontSize > 0) specRow->GetFont()->SetSize(c.SpecFontSize);
    f.ShowAndFocus();
    f.Combo->DropDown();
    ASSERT_TRUE(f.Combo->GetListDropped());
    TPopupDataGridEh* grid = f.Combo->GetDropDownGrid();
    // The scroll bars settle when the list first paints.
    EXPECT_TRUE(SpinUntil([&] { return !c.WiderThanTheList || grid->ScrollBarVisible(SB_HORZ); }));
    Settle();
    ASSERT_EQ(grid->GetRowCount(), kRows);
    // line is the grid-line width only with row lines; without them the rows touch.
    const int line = c.RowLines ? grid->GetGridLineWidth() : 0;
    TRect last;
    for (int i = 0; i < kRows; ++i) {
      // Each shown row must have a height and, with its line below it, end inside the client area.
      last = grid->CellRect(grid->GetIndicatorOffset(), grid->GetTopRow() + i);
      EXPECT_GT(last.Height(), 0) << "row " << i;
      EXPECT_LE(last.Bottom + line, grid->GetClientHeight()) << "row " << i;
    }
    // Nothing is left below the last row but the closing line: with row lines N rows take N + 1.
    EXPECT_EQ(last.Bottom + 2 * line, grid->GetClientHeight()) << "nothing is left below the last row";
    EXPECT_FALSE(grid->GetSizeChanged()) << "fitting the rows is not a size the user chose";
    if (!c.SpecRow) continue;
    // The special row is the row just above the first data row.
    const TRect specialRow = grid->CellRect(grid->GetIndicatorOffset(), grid->GetTopDataOffset() - 1);
    TCanvas* canvas = grid->GetCanvas();
    canvas->GetFont()->Assign(specRow->GetFont());
    // The text's bottom is the top margin, 1 on a flat grid and 2 otherwise, plus the height of Wg
    // in the special row's font; it must end above the row's last pixel, where the frame line is
    // drawn.
    const int textBottom = (grid->GetFlat() ? 1 : 2) + canvas->TextHeight(QStringLiteral("Wg"));
    EXPECT_LE(textBottom, specialRow.Height() - 1) << "the text ends above the frame line";
    // A special row is never lower than a default data row.
    EXPECT_GE(specialRow.Height(), grid->GetDefaultRowHeight());
    f.Combo->CloseUp(false);
  }
}

TEST(LookupComboDropDown, TheMouseOpensTheListAndAClickOnARowChoosesIt) {
  TLookupForm f;
  f.BindList();
  TSpecRowEh* specRow = f.Combo->GetDropDownBox()->GetSpecRow();
  specRow->SetCellsText(U("(нет)"));
  // The special row's value is 0 here, so choosing it sets key 0 instead of Null.
  specRow->SetValue(Variant(0));
  specRow->SetVisible(true);
  f.Combo->SetKeyValue(Variant(1));
  f.ShowAndFocus();
  // Sends a mouse message with the point packed into lParam, then lets queued work run.
  auto mouse = [](TWinControl* control, UINT msg, TPoint at, WPARAM keys = 0) {
    control->Perform(msg, keys, MAKELPARAM(at.X, at.Y));
    Settle();
  };
  // A press and release at (20, 5) fall on the text of the list-style control.
  mouse(f.Combo, WM_LBUTTONDOWN, TPoint(20, 5), MK_LBUTTON);
  mouse(f.Combo, WM_LBUTTONUP, TPoint(20, 5));
  ASSERT_TRUE(f.Combo->GetListDropped()) << "a press on the list style's text opens the list";
  TPopupDataGridEh* grid = f.Combo->GetDropDownGrid();
  // The centre of a data row, counted from the top visible row.
  auto rowPoint = [grid](int row) {
    const TRect r = grid->CellRect(grid->GetIndicatorOffset(), grid->GetTopRow() + row);
    return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  };
  // From key 1, the third shown row is Киев, key 3; a click on it chooses and closes.
  mouse(grid, WM_LBUTTONDOWN, rowPoint(2), MK_LBUTTON);
  mouse(grid, WM_LBUTTONUP, rowPoint(2));
  EXPECT_FALSE(f.Combo->GetListDropped());
  EXPECT_EQ(f.Combo->GetText(), U("Киев"));
  EXPECT_EQ(f.Combo->GetKeyValue().ToInteger(), 3);
  EXPECT_TRUE(f.Combo->Focused()) << "the list never takes the focus";

  mouse(f.Combo, WM_LBUTTONDOWN, TPoint(20, 5), MK_LBUTTON);
  ASSERT_TRUE(f.Combo->GetListDropped());
  // The special row sits just above the first data row; clicking it sets its value, 0.
  const TRect specCell = grid->CellRect(grid->GetIndicatorOffset(), grid->GetTopDataOffset() - 1);
  const TPoint specPoint((specCell.Left + specCell.Right) / 2, (specCell.Top + specCell.Bottom) / 2);
  mouse(grid, WM_LBUTTONDOWN, specPoint, MK_LBUTTON);
  mouse(grid, WM_LBUTTONUP, specPoint);
  EXPECT_EQ(f.Combo->GetKeyValue().ToInteger(), 0);
  EXPECT_EQ(f.Combo->GetText(), U("(нет)"));

  mouse(f.Combo, WM_LBUTTONDOWN, TPoint(20, 5), MK_LBUTTON);
  ASSERT_TRUE(f.Combo->GetListDropped());
  // A second press on the control while the list is open closes it without choosing, so the key
  // stays 0.
  mouse(f.Combo, WM_LBUTTONDOWN, TPoint(20, 5), MK_LBUTTON);
  EXPECT_FALSE(f.Combo->GetListDropped()) << "a second press closes the list";
  EXPECT_EQ(f.Combo->GetKeyValue().ToInteger(), 0);
}

TEST(LookupComboDropDown, AutoDropOpensTheListWhenTypingBegins) {
  TLookupForm f;
  f.BindList();
  // AutoDrop makes the first typed character open the list.
  f.Combo->GetDropDownBox()->SetAutoDrop(true);
  f.ShowAndFocus();
  // ом completes Омск, and the open list's row follows the completed key, 5.
  TypeText(f.Combo, U("ом"));
  ASSERT_TRUE(f.Combo->GetListDropped());
  EXPECT_EQ(f.Combo->GetDropDownGrid()->GetKeyValue().ToInteger(), 5) << "the open list follows the typed key";
  PressEnter(f.Combo);
  EXPECT_EQ(f.Combo->GetText(), U("Омск"));
}

TEST(LookupComboDropDown, AControlFreedWithItsListOpenLeavesNothingBehind) {
  TLookupForm f;
  auto orders = MakeOrders(f.Cities.get(), 4);
  TDataSource source(nullptr);
  source.SetDataSet(orders.get());
  f.Combo->SetDataSource(&source);
  // The combo is bound to the City lookup field, so an open list could write a city into the
  // order.
  f.Combo->SetDataField(QStringLiteral("City"));
  f.ShowAndFocus();
  f.Combo->DropDown();
  ASSERT_TRUE(f.Combo->GetListDropped());
  // The combo is deleted with its list open; a fresh one takes its place so the fixture's
  // destructor still has a control to clear.
  delete f.Combo;
  f.Combo = new TDBLookupComboboxEh(f.Form.get());
  // Settle runs the queued work left by the freed control; the order's City must still be Казань
  // afterwards.
  Settle();
  EXPECT_EQ(orders->FieldByName("City")->GetAsString(), U("Казань"));
}

TEST(LookupComboDropDown, PressingOnTheControlAndDraggingIntoTheListChoosesThere) {
  TLookupForm f;
  f.BindList();
  f.Combo->SetKeyValue(Variant(1));
  f.ShowAndFocus();
  f.Combo->DropDown();
  ASSERT_TRUE(f.Combo->GetListDropped());
  TPopupDataGridEh* grid = f.Combo->GetDropDownGrid();
  // From key 1, the fourth shown row is key 4.
  const TRect cell = grid->CellRect(grid->GetIndicatorOffset(), grid->GetTopRow() + 3);
  // The point inside the list is mapped into the control's client coordinates, as a drag from the
  // control would report it.
  const TPoint inList = f.Combo->ScreenToClient(grid->ClientToScreen(Point(cell.Left + 5, cell.Top + 3)));
  // The control holds the mouse capture as it would after a press on it.
  SetCaptureControl(f.Combo);
  f.Combo->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 5));
  EXPECT_EQ(GetCaptureControl(), f.Combo) << "a move over the control itself changes nothing";
  // A move into the list with the button down hands the capture away from the control.
  f.Combo->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(inList.X, inList.Y));
  EXPECT_NE(GetCaptureControl(), f.Combo);
  // Releasing over the row chooses it, key 4, and closes the list.
  grid->Perform(WM_LBUTTONUP, 0, MAKELPARAM(cell.Left + 5, cell.Top + 3));
  Settle();
  EXPECT_FALSE(f.Combo->GetListDropped());
  EXPECT_EQ(f.Combo->GetKeyValue().ToInteger(), 4);
}

TEST(LookupComboDropDown, AFocusedControlChoosesFromTheBoxsNarrowerList) {
  TLookupForm f;
  auto narrow = MakeCities(3);
  TDataSource narrowSource(nullptr);
  narrowSource.SetDataSet(narrow.get());
  f.BindList();
  // The box's own source, three records, narrows what is stepped through, while the text of a key
  // still comes from the whole list.
  f.Combo->GetDropDownBox()->SetListSource(&narrowSource);
  f.Combo->SetKeyValue(Variant(4));
  EXPECT_EQ(f.Combo->GetText(), U("Казань"));
  f.ShowAndFocus();
  EXPECT_EQ(f.Combo->GetText(), U("Казань")) << "a key outside the narrower list keeps its text from the whole list";
  SendKey(f.Combo, Qt::Key_Down);
  EXPECT_EQ(f.Combo->GetKeyValue().ToInteger(), 1) << "stepping starts at the narrower list's first record";
  SendKey(f.Combo, Qt::Key_Down);
  SendKey(f.Combo, Qt::Key_Down);
  SendKey(f.Combo, Qt::Key_Down);
  EXPECT_EQ(f.Combo->GetKeyValue().ToInteger(), 3) << "the narrower list ends with its third record";
  ASSERT_TRUE(f.Focus(f.Other));
  EXPECT_EQ(f.Combo->GetText(), U("Киев"));
  // The box's source is a local, so it is cleared before the fixture goes.
  f.Combo->GetDropDownBox()->SetListSource(nullptr);
}

// ---- a text not in the list ----

struct TNotInListCase {
  const char* Name;
  bool Accept;
  bool AddRecord;
  std::optional<int> Posted;
};

TEST(LookupComboNotInList, AnAcceptedTextPostsItsKeyOrNullNeverTheOldKey) {
  // Declined, or accepted with the text still missing, must post Null; accepted and added must
  // post the new code, 50.
  const TNotInListCase cases[] = {
      {"declined", false, false, std::nullopt},
      {"accepted and added", true, true, 50},
      {"accepted, still missing", true, false, std::nullopt},
  };
  for (const TNotInListCase& c : cases) {
    TLookupForm f;
    auto orders = MakeOrders(f.Cities.get(), 4);
    TDataSource source(nullptr);
    source.SetDataSet(orders.get());
    f.BindList();
    f.Combo->SetStyle(csDropDownEh);
    f.Combo->SetDataSource(&source);
    f.Combo->SetDataField(QStringLiteral("CityCode"));
    std::vector<String> asked;
    // Records the text it is asked about and sets the answer; when adding, it appends code 50 with
    // that text so the combo can find it.
    f.Combo->OnNotInList = [&](TObject*, const String& text, bool& accepted) {
      asked.push_back(text);
      accepted = c.Accept;
      if (!c.AddRecord) return;
      f.Cities->Append();
      f.Cities->FieldByName("Code")->SetAsInteger(50);
      f.Cities->FieldByName("Text")->SetAsString(text);
      f.Cities->Post();
    };
    f.ShowAndFocus();
    // All of Казань is selected, so the typing replaces it.
    f.Combo->SelectAll();
    TypeText(f.Combo, U("Ялта"));
    // Leaving the control asks the handler exactly once, about Ялта.
    ASSERT_TRUE(f.Focus(f.Other));
    ASSERT_EQ(asked, (std::vector<String>{U("Ялта")})) << c.Name;
    TField* code = orders->FieldByName("CityCode");
    if (c.Posted)
      EXPECT_EQ(code->GetAsInteger(), *c.Posted) << c.Name;
    else
      EXPECT_TRUE(code->IsNull()) << c.Name << ": the old key 4 must not stay";
    // Cancel drops the posted key before the source is detached.
    orders->Cancel();
    f.Combo->SetDataSource(nullptr);
  }
}

TEST(LookupComboNotInList, AShownTextThatLeftTheListIsNotPostedAsTheOldKey) {
  TLookupForm f;
  auto orders = MakeOrders(f.Cities.get(), 4);
  TDataSource source(nullptr);
  source.SetDataSet(orders.get());
  f.BindList();
  f.Combo->SetDataSource(&source);
  f.Combo->SetDataField(QStringLiteral("CityCode"));
  ASSERT_EQ(f.Combo->GetText(), U("Казань"));
  f.Combo->OnNotInList = [](TObject*, const String&, bool& accepted) { accepted = true; };
  // The list record is renamed under the control: its text is no longer in the list.
  ASSERT_TRUE(f.Cities->Locate("Code", Variant(4), TLocateOptions()));
  f.Cities->Edit();
  f.Cities->FieldByName("Text")->SetAsString("Kazan");
  f.Cities->Post();
  // The shown text is unchanged, so the control now holds a text that is no longer in the list.
  ASSERT_EQ(f.Combo->GetText(), U("Казань"));
  orders->Edit();
  // UpdateData writes what the control shows; with the handler accepting and the text missing,
  // Null is written and the text is cleared.
  f.Combo->UpdateData();
  EXPECT_TRUE(orders->FieldByName("CityCode")->IsNull()) << "an accepted text still missing posts Null, not 4";
  EXPECT_EQ(f.Combo->GetText(), "");
  orders->Cancel();
  f.Combo->SetDataSource(nullptr);
}

TEST(LookupComboNotInList, AnEmptiedTextIsAskedAboutToo) {
  TLookupForm f;
  auto orders = MakeOrders(f.Cities.get(), 4);
  TDataSource source(nullptr);
  source.SetDataSet(orders.get());
  f.BindList();
  f.Combo->SetStyle(csDropDownEh);
  f.Combo->SetDataSource(&source);
  f.Combo->SetDataField(QStringLiteral("CityCode"));
  std::vector<String> asked;
  // The handler leaves the answer as it was and only records what it is asked about.
  f.Combo->OnNotInList = [&](TObject*, const String& text, bool&) { asked.push_back(text); };
  f.ShowAndFocus();
  f.Combo->SelectAll();
  // Backspace over the whole selection in the free style empties the text.
  SendKey(f.Combo, Qt::Key_Backspace, QString(QChar(8)));
  ASSERT_EQ(f.Combo->GetText(), String());
  ASSERT_TRUE(f.Focus(f.Other));
  // The empty text is asked about, once, like any other text outside the list.
  EXPECT_EQ(asked, (std::vector<String>{String()}));
  orders->Cancel();
  f.Combo->SetDataSource(nullptr);
}

TEST(LookupComboNotInList, ATextOfTheListAsksNothing) {
  TLookupForm f;
  f.BindList();
  f.Combo->SetStyle(csDropDownEh);
  int asked = 0;
  f.Combo->OnNotInList = [&](TObject*, const String&, bool&) { ++asked; };
  f.ShowAndFocus();
  // ТУЛА in upper case matches Тула, key 8, so leaving stores 8 without asking the handler.
  TypeText(f.Combo, U("ТУЛА"));
  ASSERT_TRUE(f.Focus(f.Other));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(f.Combo->GetValue().ToInteger(), 8);
}

}  // namespace
