// The field data link and the data-aware edit base: data-independent values, binding to fields
// of an in-memory table, the two levels of setting content, typing and posting on exit, Escape,
// a value the field refuses, edit-button shortcuts, the recent-values list and in-place hosting.
#include "DBEditTestSupport.h"
#include "ExceptionTestSupport.h"
#include "grid/edits/DBCtrlsEh.h"
#include "grid/memtable/MemTableEh.h"

#include <gtest/gtest.h>

namespace {

// Brings in the base constructors and makes the protected InternalSetText callable, so a test can
// change only what the edit shows while the link keeps its own value.
class TTestEdit : public TDBEditEh {
public:
  using TDBEditEh::TDBEditEh;
  using TDBEditEh::InternalSetText;
};

// ---- the link ----

TEST(FieldDataLink, IndependentLinkKeepsItsOwnValue) {
  TFieldDataLinkEh link;
  int changes = 0;
  // Each SetValue and SetText on an unbound link fires OnDataChange once, which is why two calls
  // leave the counter at 2.
  link.OnDataChange = [&](TObject*) { ++changes; };
  EXPECT_TRUE(link.GetDataIndepended());
  EXPECT_TRUE(link.GetActive());
  EXPECT_TRUE(link.GetCanModify());
  link.SetValue(Variant(5));
  EXPECT_EQ(link.GetDataIndependentValue().ToInteger(), 5);
  link.SetText("abc");
  EXPECT_EQ(link.GetDataIndependentValue().ToString(), "abc");
  EXPECT_EQ(changes, 2);
  // An unbound link with no ReadOnly lets Edit start an edit.
  EXPECT_TRUE(link.Edit());
}

// An unbound link can always be modified; its ReadOnly only keeps Edit from starting an edit.
TEST(FieldDataLink, AnIndependentLinkCanModifyEvenReadOnly) {
  TFieldDataLinkEh link;
  link.SetReadOnly(true);
  EXPECT_TRUE(link.GetCanModify());
  EXPECT_FALSE(link.Edit());
}

TEST(FieldDataLink, ASourceEndsIndependenceAndRemovingItGivesNull) {
  auto t = MakeOneRowTable();
  TDataSource src(nullptr);
  src.SetDataSet(t.get());
  TFieldDataLinkEh link;
  // The value stored while the link is independent does not survive binding: once a source is set,
  // GetDataIndependentValue reads back as null.
  link.SetValue(Variant(7));
  link.SetDataSource(&src);
  EXPECT_FALSE(link.GetDataIndepended());
  EXPECT_TRUE(link.GetDataIndependentValue().IsNull());
  std::vector<bool> nullSeen;
  // The handler is attached only after binding, so it records just the notifications caused by
  // removing the source; the last entry is the state the final notification saw.
  link.OnDataChange = [&](TObject*) { nullSeen.push_back(link.GetDataIndependentValue().IsNull()); };
  link.SetDataSource(nullptr);
  EXPECT_TRUE(link.GetDataIndepended());
  ASSERT_FALSE(nullSeen.empty());
  EXPECT_TRUE(nullSeen.back());
}

TEST(FieldDataLink, MultiFieldValuesGoInListOrderAndNullEmptiesAll) {
  auto t = MakeOneRowTable();
  TDataSource src(nullptr);
  src.SetDataSet(t.get());
  TFieldDataLinkEh link;
  // MultiFields has to be on before the name list is set; a single-field control rejects the same
  // "Name;Id" list, as the unknown-field test below shows.
  link.SetMultiFields(true);
  link.SetDataSource(&src);
  link.SetFieldName("Name;Id");
  ASSERT_EQ(link.GetFieldsCount(), 2);
  // The table is put into edit state here by the test itself, before the link writes into it.
  t->Edit();
  // The array is matched to the field list by position: element 0 "two" goes to Name and element 1
  // (2) goes to Id.
  link.SetValue(VarArrayOf({Variant(String("two")), Variant(2)}));
  EXPECT_EQ(t->FieldByName("Name")->GetAsString(), "two");
  EXPECT_EQ(t->FieldByName("Id")->GetAsInteger(), 2);
  // A single Null, not an array, is enough to clear every field in the list.
  link.SetValue(Null());
  EXPECT_TRUE(t->FieldByName("Name")->IsNull());
  EXPECT_TRUE(t->FieldByName("Id")->IsNull());
}

TEST(FieldDataLink, BoundUpdateWithoutChangesDoesNotCallBack) {
  auto t = MakeOneRowTable();
  TDataSource src(nullptr);
  src.SetDataSet(t.get());
  TFieldDataLinkEh link;
  link.SetDataSource(&src);
  link.SetFieldName("Name");
  int updates = 0;
  link.OnLinkUpdateData = [&](TObject*) { ++updates; };
  // Without a preceding Modified, UpdateRecord does not reach OnLinkUpdateData; after one
  // Modified, the next UpdateRecord calls it exactly once.
  link.UpdateRecord();
  EXPECT_EQ(updates, 0);
  link.Modified();
  link.UpdateRecord();
  EXPECT_EQ(updates, 1);
}

TEST(FieldDataLink, AFieldNameAloneBindsNothing) {
  TFieldDataLinkEh link;
  // A field name with no data source leaves the link neither independent nor active nor
  // modifiable. The writes below are dropped without an error, and no field is resolved.
  link.SetFieldName("Name");
  EXPECT_FALSE(link.GetDataIndepended());
  EXPECT_FALSE(link.GetActive());
  EXPECT_FALSE(link.GetCanModify());
  EXPECT_FALSE(link.Edit());
  link.SetText("x");  // nothing to write, nothing fails
  link.SetValue(Variant(1));
  EXPECT_EQ(link.GetField(), nullptr);
}

TEST(FieldDataLink, AnUnknownFieldNamesTheControl) {
  auto t = MakeOneRowTable();
  TDataSource src(nullptr);
  src.SetDataSet(t.get());
  TDBEditEh edit(nullptr);
  edit.SetName("eNumSt");
  edit.SetDataSource(&src);
  // Binding to a missing field raises an error, and the test checks that its message carries the
  // field name in quotes.
  const String message = MessageOf([&] { edit.SetDataField("Nope"); });
  EXPECT_TRUE(message.contains("Field 'Nope' not found")) << message.toStdString();
  // A single-field edit takes one name: a list of two existing fields is no field.
  const String list = MessageOf([&] { edit.SetDataField("Name;Id"); });
  EXPECT_TRUE(list.contains("Field 'Name;Id' not found")) << list.toStdString();
}

// ---- content levels ----

TEST(DBEdit, UnboundPublicTextIsItsValueAndInternalTextIsNot) {
  InitializeForms();
  TTestEdit edit(nullptr);
  // Without a binding, public SetText sets both the shown text and the link's independent value.
  edit.SetText("abc");
  EXPECT_EQ(edit.GetText(), "abc");
  EXPECT_EQ(edit.GetDataLink()->GetDataIndependentValue().ToString(), "abc");
  // InternalSetText changes only the shown text; the link still holds "abc".
  edit.InternalSetText("shown only");
  EXPECT_EQ(edit.GetText(), "shown only");
  EXPECT_EQ(edit.GetDataLink()->GetDataIndependentValue().ToString(), "abc");
  edit.SetValue(Variant(String("v")));
  EXPECT_EQ(edit.GetValue().ToString(), "v");
  edit.Clear();
  EXPECT_EQ(edit.GetText(), "");
}

TEST(DBEdit, BoundPublicTextEditsTheDatasetAndWritesTheField) {
  InitializeForms();
  auto t = MakeOneRowTable();
  TDataSource src(nullptr);
  src.SetDataSet(t.get());
  TDBEditEh edit(nullptr);
  edit.SetDataSource(&src);
  edit.SetDataField("Name");
  // Binding immediately shows the current row's value of Name.
  EXPECT_EQ(edit.GetText(), "one");
  edit.SetDataField("Id");
  // With no alignment assigned, an integer field gives right justification.
  EXPECT_EQ(edit.GetTextAlignment(), taRightJustify) << "a number field's alignment";
  // Once an alignment is set explicitly, it wins over the field's default and stays in force when
  // the edit is bound to another field.
  edit.SetAlignment(taCenter);
  EXPECT_EQ(edit.GetTextAlignment(), taCenter);
  edit.SetDataField("Name");
  EXPECT_EQ(edit.GetTextAlignment(), taCenter) << "an assigned alignment stays";
  // A bound SetText puts the table into dsEdit and writes the field at once; the later Post only
  // confirms the value that is already there.
  edit.SetText("two");
  EXPECT_EQ(t->GetState(), dsEdit);
  EXPECT_EQ(t->FieldByName("Name")->GetAsString(), "two");
  t->Post();
  EXPECT_EQ(t->FieldByName("Name")->GetAsString(), "two");
}

TEST(DBEdit, ARefusedTextResetsTheLinkAndPassesTheErrorOn) {
  InitializeForms();
  auto t = MakeOneRowTable();
  TDataSource src(nullptr);
  src.SetDataSet(t.get());
  TDBEditEh edit(nullptr);
  edit.SetDataSource(&src);
  edit.SetDataField("Id");
  // "abc" cannot go into the integer Id field. The exception reaches the caller, the edit shows
  // the stored 1 again, and the field keeps its value.
  EXPECT_THROW(edit.SetText("abc"), Exception);
  EXPECT_EQ(edit.GetText(), "1") << "the stored value shows again";
  EXPECT_EQ(t->FieldByName("Id")->GetAsInteger(), 1);
}

TEST(DBEdit, AnEditWithAFieldNameButNoSourceEditsNothing) {
  InitializeForms();
  TDBEditEh edit(nullptr);
  // This is the control-level case of a field name with no source: the text stays local to the
  // edit, and no field is resolved.
  edit.SetDataField("Name");
  EXPECT_FALSE(edit.IsBound());
  edit.SetText("x");  // no dataset to edit, no field to write
  EXPECT_EQ(edit.GetText(), "x");
  EXPECT_EQ(edit.GetField(), nullptr);
}

TEST(DBEdit, AnUpdateDataHandlerCanTakeOverPosting) {
  InitializeForms();
  auto t = MakeOneRowTable();
  TDataSource src(nullptr);
  src.SetDataSet(t.get());
  TDBEditEh edit(nullptr);
  edit.SetDataSource(&src);
  edit.SetDataField("Name");
  // Setting handled to true stops the edit from writing "typed" after the handler returns. The
  // field ends as "HANDLED", not as the text passed to SetText.
  edit.OnUpdateData = [&](TObject*, bool& handled) {
    // A write from inside the handler does not post again.
    edit.SetText("from handler");
    t->FieldByName("Name")->SetAsString("HANDLED");
    handled = true;
  };
  edit.SetText("typed");
  EXPECT_EQ(t->FieldByName("Name")->GetAsString(), "HANDLED");
}

// ---- typing, exit and Escape ----

TEST(DBEditTyping, TypingEditsAndLeavingPostsIntoTheField) {
  // The form holds an edit bound to Name and a second edit that exists only to take the focus
  // away.
  TBoundEditForm f;
  ASSERT_TRUE(f.Focus(f.Edit));
  // Giving the edit the focus alone does not start an edit of the table.
  EXPECT_EQ(f.Table->GetState(), dsBrowse);
  // All the text is selected so that the typed keys replace "one" instead of being inserted into
  // it.
  f.Edit->SelectAll();
  TypeText(f.Edit, "abc");
  EXPECT_EQ(f.Edit->GetText(), "abc");
  EXPECT_EQ(f.Table->GetState(), dsEdit) << "the first key begins the edit";
  EXPECT_EQ(f.Table->FieldByName("Name")->GetAsString(), "one") << "not yet posted";
  // Moving the focus away is what posts the typed text into the field.
  ASSERT_TRUE(f.Focus(f.Other));
  EXPECT_EQ(f.Table->FieldByName("Name")->GetAsString(), "abc");
}

TEST(DBEditTyping, EscapeBringsTheStoredValueBack) {
  TBoundEditForm f;
  ASSERT_TRUE(f.Focus(f.Edit));
  f.Edit->SelectAll();
  TypeText(f.Edit, "zz");
  // Escape restores the stored "one". The exit that follows therefore writes nothing new into the
  // field.
  PressEscape(f.Edit);
  EXPECT_EQ(f.Edit->GetText(), "one");
  ASSERT_TRUE(f.Focus(f.Other));
  EXPECT_EQ(f.Table->FieldByName("Name")->GetAsString(), "one");
}

TEST(DBEditTyping, UnboundEditPostsItsTextOnExit) {
  // This edit has no data source, so on exit its text goes into the link's independent value, and
  // GetValue returns it.
  TEditForm f;
  auto* edit = new TDBEditEh(f.Form.get());
  edit->SetParent(f.Form.get());
  auto* other = new TDBEditEh(f.Form.get());
  other->SetParent(f.Form.get());
  other->SetTop(40);
  f.Show();
  ASSERT_TRUE(f.Focus(edit));
  TypeText(edit, "hi");
  ASSERT_TRUE(f.Focus(other));
  EXPECT_EQ(edit->GetDataLink()->GetDataIndependentValue().ToString(), "hi");
  EXPECT_EQ(edit->GetValue().ToString(), "hi");
}

TEST(DBEditTyping, ARefusedValueOnExitKeepsTheTextAndTakesTheFocusBack) {
  TEditForm f;
  auto t = MakeOneRowTable();
  TDataSource src(nullptr);
  src.SetDataSet(t.get());
  auto* edit = new TDBEditEh(f.Form.get());
  edit->SetParent(f.Form.get());
  edit->SetDataSource(&src);
  edit->SetDataField("Id");
  // Capping Id at 100 makes the typed 500 a value the field refuses when the edit is left.
  static_cast<TIntegerField*>(t->FieldByName("Id"))->SetMaxValue(100);
  auto* other = new TDBEditEh(f.Form.get());
  other->SetParent(f.Form.get());
  other->SetTop(40);
  std::vector<String> errors;
  // The refusal on exit goes to Application->OnException instead of propagating out of SetFocus;
  // the handler collects the messages so the test can count them.
  Application->OnException = [&](TObject*, const std::exception& e) {
    auto* ex = dynamic_cast<const Exception*>(&e);
    errors.push_back(ex ? ex->GetMessage() : String());
  };
  f.Show();
  ASSERT_TRUE(f.Focus(edit));
  edit->SelectAll();
  TypeText(edit, "500");
  // Taking the focus away starts the post. The edit wins the focus back afterwards rather than
  // during this call, so the check below waits in a loop.
  other->SetFocus();
  EXPECT_TRUE(SpinUntil([&] { return edit->Focused(); })) << "the edit takes the focus back";
  Application->OnException = nullptr;
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(edit->GetText(), "500");
  // The refused text stays, and all three characters are selected.
  EXPECT_EQ(edit->GetSelLength(), 3) << "all of the text is selected";
  // The field still holds the original 1.
  EXPECT_EQ(t->FieldByName("Id")->GetAsInteger(), 1);
}

TEST(DBEditTyping, TwoRefusingEditsDoNotHandTheFocusBackAndForth) {
  TEditForm f;
  auto makeEdit = [&](int top) {
    auto* e = new TDBEditEh(f.Form.get());
    e->SetParent(f.Form.get());
    e->SetTop(top);
    // Every update attempt throws, so each time either edit is left, it refuses to let the focus
    // go.
    e->OnUpdateData = [](TObject*, bool&) { throw Exception("refused"); };
    return e;
  };
  TDBEditEh* a = makeEdit(0);
  TDBEditEh* b = makeEdit(40);
  int errors = 0;
  Application->OnException = [&](TObject*, const std::exception&) { ++errors; };
  f.Show();
  ASSERT_TRUE(f.Focus(a));
  TypeText(a, "x");
  b->SetFocus();
  TypeText(b, "y");
  // The wait ends at three errors or at the 500 limit, whichever comes first. More than three
  // would mean the two edits keep taking the focus from each other.
  SpinUntil([&] { return errors >= 3; }, 500);  // a bound: a few refocuses at most, never a loop
  Application->OnException = nullptr;
  EXPECT_LE(errors, 3);
}

// ---- buttons ----

TEST(DBEditButtons, AShortcutPressesOnlyAVisibleEnabledButton) {
  TEditForm f;
  auto* edit = new TDBEditEh(f.Form.get());
  edit->SetParent(f.Form.get());
  // The main button and the extra button get the same shortcut, so the test can show which of the
  // two candidates receives the key.
  const int altDown = 32808;
  edit->GetEditButton()->SetShortCut(altDown);
  TEditButtonEh* extra = edit->GetEditButtons()->Add();
  extra->SetShortCut(altDown);
  extra->SetVisible(true);
  int extraClicks = 0;
  // Setting handled to true marks the click as dealt with.
  extra->OnClick = [&](TObject*, bool& handled) {
    ++extraClicks;
    handled = true;
  };
  f.Show();
  ASSERT_TRUE(f.Focus(edit));
  // The main button is hidden (the base edit's default): the extra one takes the key.
  SendKey(edit, Qt::Key_Down, QString(), Qt::AltModifier);
  EXPECT_EQ(extraClicks, 1);
  // Once the extra button is disabled, no button both has the shortcut and is visible and enabled,
  // so the key presses nothing.
  extra->SetEnabled(false);
  SendKey(edit, Qt::Key_Down, QString(), Qt::AltModifier);
  EXPECT_EQ(extraClicks, 1) << "a disabled button is not pressed";
}

TEST(DBEditButtons, VisibleButtonsNarrowTheTextArea) {
  TEditForm f;
  auto* edit = new TDBEditEh(f.Form.get());
  edit->SetParent(f.Form.get());
  edit->SetBounds(0, 0, 150, 22);
  f.Show();
  // Only visible buttons take up width; with the default hidden main button, the width is 0.
  EXPECT_EQ(edit->GetButtonWidth(), 0);
  edit->GetEditButton()->SetVisible(true);
  edit->GetEditButtons()->Add()->SetVisible(true);
  // Each visible button is as wide as a vertical scroll bar, so two buttons take twice that width.
  EXPECT_EQ(edit->GetButtonWidth(), 2 * GetSystemMetrics(SM_CXVSCROLL));
  ASSERT_EQ(edit->GetButtonControlCount(), 2);
  EXPECT_LT(edit->GetButtonControl(1)->GetLeft(), 150);
  // Button 0, the main one, sits close to button 1, at most 30 pixels to the left of it.
  EXPECT_GT(edit->GetButtonControl(0)->GetLeft(), edit->GetButtonControl(1)->GetLeft() - 30);
  TRect r;
  // EM_GETRECT fills r with the text area, whose right edge is pulled in by exactly the width of
  // the buttons.
  edit->Perform(EM_GETRECT, 0, LPARAM(&r));
  EXPECT_EQ(r.Right, edit->GetClientRect().Right - edit->GetButtonWidth());
}

// ---- recent values ----

TEST(DBEditRecentValues, PostedValuesAreAddedAndTypingShowsTheMatchingOnes) {
  TEditForm f;
  auto* edit = new TDBEditEh(f.Form.get());
  edit->SetParent(f.Form.get());
  edit->SetBounds(10, 10, 150, 22);
  f.Show();
  // While the recent-values list is inactive, posted text is not recorded.
  edit->SetText("apple");  // not active: nothing is added
  EXPECT_EQ(edit->GetMRUList()->GetItems()->GetCount(), 0);
  edit->GetMRUList()->SetActive(true);
  // Each SetText on the active list adds one entry, giving three.
  for (const char* s : {"apple", "apricot", "banana"}) edit->SetText(s);
  EXPECT_EQ(edit->GetMRUList()->GetItems()->GetCount(), 3);
  // The text is emptied first so that the single typed letter is the whole text used for matching.
  edit->SetText("");
  ASSERT_TRUE(f.Focus(edit));
  // Typing "a" drops the list down, filtered to the entries that start with it, in the order they
  // were added: apple, then apricot.
  TypeText(edit, "a");
  ASSERT_TRUE(edit->GetMRUList()->GetDroppedDown());
  TMRUListboxEh* list = edit->GetMRUListControl();
  ASSERT_EQ(list->GetItems()->GetCount(), 2);
  EXPECT_EQ(list->GetItems()->Get(0), "apple");
  EXPECT_EQ(list->GetItems()->Get(1), "apricot");
  // Down selects the first match and Enter accepts it. The list closes and the edit takes "apple".
  SendKey(edit, Qt::Key_Down);
  PressEnter(edit);
  EXPECT_FALSE(edit->GetMRUList()->GetDroppedDown());
  EXPECT_EQ(edit->GetText(), "apple");
  edit->SelectAll();
  // Replacing the text with "b" leaves only banana as a match.
  TypeText(edit, "b");
  ASSERT_TRUE(edit->GetMRUList()->GetDroppedDown());
  EXPECT_EQ(list->GetItems()->GetCount(), 1);
  // Backspace deletes the only character; with the text now empty, the list closes.
  SendKey(edit, Qt::Key_Backspace, QString(QChar(8)));
  EXPECT_FALSE(edit->GetMRUList()->GetDroppedDown()) << "an empty text closes the list";
  // A further Backspace on empty text opens the list again, this time with all three entries.
  SendKey(edit, Qt::Key_Backspace, QString(QChar(8)));
  EXPECT_TRUE(edit->GetMRUList()->GetDroppedDown()) << "Backspace in an empty text opens it";
  EXPECT_EQ(list->GetItems()->GetCount(), 3);
  PressEscape(edit);
  EXPECT_FALSE(edit->GetMRUList()->GetDroppedDown());
}

// ---- in-place hosting ----

class THolder : public TCustomControl, public IInplaceEditHolderEh {
public:
  using TCustomControl::TCustomControl;
  // Read by InplaceEditCanModify; clearing it makes the hosted edit read-only.
  bool CanModify = true;
  // Records every key the edit passes to the holder before handling it itself.
  std::vector<WORD> Keys;
  bool InplaceEditCanModify(TControl*) override { return CanModify; }
  // Reports a fixed point (0, 0) and time 0 for the last mouse press.
  void GetMouseDownInfo(TPoint& pt, DWORD& time) override {
    pt = TPoint(0, 0);
    time = 0;
  }
  void InplaceEditWndProc(TControl*, TMessage&) override {}
  // The holder sees keys first. Setting F2 to 0 consumes it, so the edit does not act on it.
  void InplaceEditKeyDown(TControl*, WORD& key, TShiftState) override {
    Keys.push_back(key);
    if (key == VK_F2) key = 0;
  }
  void InplaceEditKeyPress(TControl*, Char&) override {}
  void InplaceEditKeyUp(TControl*, WORD&, TShiftState) override {}
};

TEST(DBEditInplace, TheHolderSeesKeysFirstAndDecidesEditing) {
  TEditForm f;
  auto* holder = new THolder(f.Form.get());
  holder->SetParent(f.Form.get());
  holder->SetBounds(0, 0, 300, 200);
  auto* edit = new TDBEditEh(f.Form.get());
  edit->SetParent(holder);
  // A panel does not implement IInplaceEditHolderEh, so assigning it as the holder raises the
  // quoted error.
  TPanel notAHolder(nullptr);
  EXPECT_EQ(MessageOf([&] { edit->SetInplaceEditHolder(&notAHolder); }),
            "InplaceEditHolder have to support IInplaceEditHolderEh interface");
  edit->SetInplaceEditHolder(holder);
  EXPECT_TRUE(edit->GetInplaceMode());
  f.Show();
  // UpdateLoc places and shows the editor in the given rectangle: a width of 110 - 10 = 100.
  edit->UpdateLoc(Rect(10, 10, 110, 30));
  EXPECT_TRUE(edit->GetVisible());
  EXPECT_EQ(edit->GetWidth(), 100);
  WORD key = VK_F2;
  // The F2 key-down reaches the holder, which records it.
  edit->Perform(WM_KEYDOWN, key, 0);
  ASSERT_EQ(holder->Keys.size(), 1u);
  holder->CanModify = false;
  edit->GetDataLink()->Edit();
  // Read-only is decided again only when SetReadOnly runs. With CanModify now false, the
  // underlying mask edit becomes read-only even though false was passed.
  edit->SetReadOnly(false);  // re-evaluates the window's read-only state
  EXPECT_TRUE(edit->TCustomMaskEdit::GetReadOnly()) << "the holder forbids editing";
  // An empty rectangle hides the editor.
  edit->UpdateLoc(Rect(0, 0, 0, 0));
  EXPECT_FALSE(edit->GetVisible());
}

TEST(DBEditInplace, FocusInTheEditorMakesTheHolderTheFormsFocusedControl) {
  TEditForm f;
  auto* other = new TDBEditEh(f.Form.get());
  other->SetParent(f.Form.get());
  other->SetBounds(0, 220, 100, 22);
  auto* holder = new THolder(f.Form.get());
  holder->SetParent(f.Form.get());
  holder->SetBounds(0, 0, 300, 200);
  auto* edit = new TDBEditEh(f.Form.get());
  edit->SetParent(holder);
  edit->SetInplaceEditHolder(holder);
  String log;
  holder->OnEnter = [&](TObject*) { log += "holder enter;"; };
  holder->OnExit = [&](TObject*) { log += "holder exit;"; };
  edit->SetOnEnter([&](TObject*) { log += "edit enter;"; });
  edit->SetOnExit([&](TObject*) { log += "edit exit;"; });
  f.Show();
  ASSERT_TRUE(f.Focus(other));
  edit->UpdateLoc(Rect(10, 10, 110, 30));
  // Focusing the hosted editor makes the holder the form's active control. Only the holder's
  // OnEnter runs; the editor's own enter handler does not.
  ASSERT_TRUE(f.Focus(edit));
  EXPECT_EQ(f.Form->GetActiveControl(), holder);
  EXPECT_EQ(log.toStdString(), "holder enter;") << "the editor is part of its holder";
  log.clear();
  // Leaving the editor likewise fires only the holder's OnExit, and the active control becomes the
  // other edit.
  ASSERT_TRUE(f.Focus(other));
  EXPECT_EQ(log.toStdString(), "holder exit;");
  EXPECT_EQ(f.Form->GetActiveControl(), other);
}

}  // namespace

namespace {

TEST(DBEditLook, RequiredMarkShowsForAnEmptyRequiredFieldWhileEditing) {
  InitializeForms();
  auto t = MakeOneRowTable();
  t->FieldByName("Name")->SetRequired(true);
  TDataSource src(nullptr);
  src.SetDataSet(t.get());
  TDBEditEh edit(nullptr);
  // The required mark is shown only when HighlightRequired is on.
  edit.SetHighlightRequired(true);
  edit.SetDataSource(&src);
  edit.SetDataField("Name");
  // In browse state, with "one" still in the required field, no mark is needed.
  EXPECT_FALSE(edit.NeedsRequiredMark());
  t->Edit();
  // The field is empty and the table is in edit state, so both conditions for the mark hold.
  t->FieldByName("Name")->Clear();
  EXPECT_TRUE(edit.NeedsRequiredMark());
  EXPECT_TRUE(edit.GetRequiredMarkShown());
  // The OnCheckDrawRequiredState handler can overrule the mark by setting draw to false.
  edit.OnCheckDrawRequiredState = [](TObject*, bool& draw) { draw = false; };
  EXPECT_FALSE(edit.NeedsRequiredMark());
  // Cancel discards the cleared value and leaves edit state.
  t->Cancel();
}

TEST(DBEditLook, ImagesNarrowTheTextAreaAndFollowTheValue) {
  TEditForm f;
  // 16 by 16 images.
  TCustomImageList images(16, 16);
  auto* edit = new TDBEditEh(f.Form.get());
  edit->SetParent(f.Form.get());
  edit->SetBounds(0, 0, 150, 22);
  f.Show();
  // Assigning an image list makes the edit's image visible and moves the text area to the right of
  // it.
  edit->SetImages(&images);
  EXPECT_TRUE(edit->GetEditImage()->GetVisible());
  TRect r;
  edit->Perform(EM_GETRECT, 0, LPARAM(&r));
  EXPECT_EQ(r.Left, 20) << "image width + 4";
  // The handler supplies the image index. The SetText below shows that it runs when the value
  // changes.
  edit->OnGetImageIndex = [](TObject*, int& index) { index = 3; };
  edit->SetText("x");
  EXPECT_EQ(edit->GetEditImage()->GetImageIndex(), 3);
}

TEST(DBEditLook, ToolTipsShowTheWholeTextOnlyWhenItDoesNotFit) {
  InitializeForms();
  TDBEditEh edit(nullptr);
  edit.SetBounds(0, 0, 60, 22);
  edit.SetText("short");
  bool allow = true;
  // With tool tips off, the result is empty, and allow is set to false so that no hint is shown at
  // all.
  EXPECT_EQ(edit.ToolTipText(allow), "");
  EXPECT_FALSE(allow) << "tool tips and hints off: no hint at all";
  edit.SetTooltips(true);
  // With tool tips on, short text that fits in 60 pixels still gives no tip.
  EXPECT_EQ(edit.ToolTipText(allow), "") << "the text fits";
  edit.SetText("a text far too long for sixty pixels");
  // Text too wide for the edit is returned whole as the tip, and allow stays true.
  EXPECT_EQ(edit.ToolTipText(allow), "a text far too long for sixty pixels");
  EXPECT_TRUE(allow);
}

}  // namespace

#include "classes/FormResource.h"

namespace {

// A text form resource declaring a number edit, a time edit, a combo box with key items and a
// check box. Each object block's property lines are read into the published properties of the
// matching class.
constexpr const char* kEditsForm = R"(object FNumDT: TForm
  Left = 0
  Top = 0
  Width = 300
  Height = 200
  object eNumSt: TDBNumberEditEh
    Left = 8
    Top = 8
    Width = 100
    Height = 21
    DecimalPlaces = 0
    Increment = 5
    Value = 12
  end
  object eDate: TDBDateTimeEditEh
    Left = 8
    Top = 40
    Width = 100
    Height = 21
    Kind = dtkTimeEh
  end
  object cbSync: TDBComboBoxEh
    Left = 8
    Top = 72
    Width = 100
    Height = 21
    Items.Strings = (
      'Один'
      'Ведущий')
    KeyItems.Strings = (
      '0'
      '53')
  end
  object cbEn: TDBCheckBoxEh
    Left = 8
    Top = 104
    Caption = 'En'
    State = cbChecked
  end
end
)";

TEST(DBEditStreaming, EditsAreDeclaredInFormResources) {
  InitializeForms();
  // The classes must be registered so the reader can create each object from the class name in the
  // text.
  RegisterDBCtrlsEhClasses();
  // With no root passed in, the reader creates the form itself; the unique_ptr takes ownership of
  // it.
  std::unique_ptr<TComponent> root(ReadComponentText(QByteArray(kEditsForm), "FNumDT.txt", nullptr));
  auto* number = dynamic_cast<TDBNumberEditEh*>(root->FindComponent("eNumSt"));
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->GetDecimalPlaces(), 0u);
  EXPECT_DOUBLE_EQ(number->GetIncrement(), 5);
  EXPECT_DOUBLE_EQ(number->GetValue().ToDouble(), 12);
  auto* date = dynamic_cast<TDBDateTimeEditEh*>(root->FindComponent("eDate"));
  ASSERT_NE(date, nullptr);
  // Kind = dtkTimeEh alone produces a time-only edit format.
  EXPECT_EQ(date->GetEditFormat(), "HH:NN:SS");
  auto* combo = dynamic_cast<TDBComboBoxEh*>(root->FindComponent("cbSync"));
  ASSERT_NE(combo, nullptr);
  // Declaring KeyItems makes the combo box key-based, with one key for each of its two items.
  EXPECT_TRUE(combo->IsKeyBased());
  EXPECT_EQ(combo->GetItemsCount(), 2);
  auto* check = dynamic_cast<TDBCheckBoxEh*>(root->FindComponent("cbEn"));
  ASSERT_NE(check, nullptr);
  // State = cbChecked reads in as Checked.
  EXPECT_TRUE(check->GetChecked());
}

}  // namespace
