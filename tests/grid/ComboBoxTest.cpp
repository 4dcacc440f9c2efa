// The combo box: finding item texts, completion while typing, the key-based mode with its
// incremental search, stepping, the Null key, the popup list, and the mouse in the key-based mode.
#include "EditTestSupport.h"
#include "grid/edits/DBCtrlsEh.h"
#include "grid/memtable/MemTableEh.h"
#include "system/ScopeGuard.h"
#include "ui/Forms.h"
#include "ui/WinApi.h"

#include <gtest/gtest.h>

namespace {

// Replaces the list's contents with the given UTF-8 texts, in order.
void Fill(TStrings* list, std::initializer_list<const char*> texts) {
  list->Clear();
  for (const char* t : texts) list->Add(String::fromUtf8(t));
}

TEST(ComboSearch, ItemTextsAreFoundCaseInsensitivelyWithinTheCount) {
  TStringList items;
  Fill(&items, {"Один", "Ведущий", "Ведомый"});
  // Row is the expected result, -1 for no match. Partial asks for a prefix match, and Count bounds
  // how many rows are searched. For example, "ведом" finds "Ведомый" at row 2 with a count of 3
  // but nothing with 2, and an empty prefix matches row 0.
  struct TCase {
    const char* Text;
    int Count;
    bool Partial;
    int Row;
  } cases[] = {
      {"ведущий", 3, false, 1}, {"Вед", 3, true, 1},    {"Вед", 3, false, -1}, {"ведом", 3, true, 2},
      {"ведом", 2, true, -1},   {"", 3, true, 0},       {"x", 3, true, -1},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(LocateItemTextEh(&items, c.Count, String::fromUtf8(c.Text), c.Partial), c.Row) << c.Text;
}

// A combo box and a second edit on one form; the tests move the focus to Other before they read
// the value the combo committed.
struct TComboForm : TEditForm {
  TComboForm() {
    Combo = new TDBComboBoxEh(Form.get());
    Combo->SetParent(Form.get());
    Combo->SetBounds(10, 10, 150, 22);
    Other = new TDBEditEh(Form.get());
    Other->SetParent(Form.get());
    Other->SetTop(50);
  }
  TDBComboBoxEh* Combo;
  TDBEditEh* Other;
};

TEST(ComboTyping, TypingCompletesButAPointDoesNot) {
  TComboForm f;
  Fill(f.Combo->GetItems(), {"apple", "apricot", "banana", "1.5 kg"});
  f.Show();
  ASSERT_TRUE(f.Focus(f.Combo));
  TypeText(f.Combo, "apr");
  // "apr" completes to "apricot": the three typed characters stay before the caret and the
  // four-character tail "icot" is selected, so the next key replaces it.
  EXPECT_EQ(f.Combo->GetText(), "apricot");
  EXPECT_EQ(f.Combo->GetSelStart(), 3);
  EXPECT_EQ(f.Combo->GetSelLength(), 4) << "the completed tail is selected";
  EXPECT_EQ(f.Combo->GetItemIndex(), 1);
  f.Combo->SelectAll();
  // "1.5 kg" starts with "1.", yet no completion happens until a character after the point is
  // typed.
  TypeText(f.Combo, "1.");
  EXPECT_EQ(f.Combo->GetText(), "1.") << "the point does not complete";
  TypeText(f.Combo, "5");
  EXPECT_EQ(f.Combo->GetText(), "1.5 kg");
  f.Combo->SelectAll();
  TypeText(f.Combo, "cherry");
  EXPECT_EQ(f.Combo->GetItemIndex(), -1) << "free text is allowed in text-list mode";
  ASSERT_TRUE(f.Focus(f.Other));
  EXPECT_EQ(f.Combo->GetValue().ToString(), "cherry");
}

TEST(ComboKeys, KeysAreStoredAndTextsShown) {
  InitializeForms();
  TDBComboBoxEh combo(nullptr);
  Fill(combo.GetItems(), {"Один", "Ведущий", "Ведомый", "Лишний"});
  Fill(combo.GetKeyItems(), {"0", "53", "202"});
  EXPECT_TRUE(combo.IsKeyBased());
  // There are four texts but three keys, so the count is the shorter list and "Лишний" at row 3
  // has no key.
  EXPECT_EQ(combo.GetItemsCount(), 3) << "rows beyond the shorter list do not count";
  combo.SetValue(Variant(String("53")));
  EXPECT_EQ(combo.GetText(), String::fromUtf8("Ведущий"));
  EXPECT_EQ(combo.GetItemIndex(), 1);
  combo.SetValue(Variant(String("999")));
  EXPECT_EQ(combo.GetText(), "") << "a key not in the list shows nothing";
  // Texts are matched without regard to case, so "ведомый" selects row 2 and its key "202".
  combo.SetText(String::fromUtf8("ведомый"));
  EXPECT_EQ(combo.GetValue().ToString(), "202");
  combo.SetText(String::fromUtf8("Лишний"));
  EXPECT_EQ(combo.GetValue().ToString(), "202") << "a text beyond the keys is ignored";
  combo.SetItemIndex(0);
  EXPECT_EQ(combo.GetValue().ToString(), "0");
  EXPECT_EQ(combo.ConvertDataText("202"), String::fromUtf8("Ведомый"));
  EXPECT_EQ(combo.ConvertDataText("x"), "");
}

TEST(ComboKeys, KeysCompareCaseSensitively) {
  InitializeForms();
  TDBComboBoxEh combo(nullptr);
  Fill(combo.GetItems(), {"lower", "upper"});
  Fill(combo.GetKeyItems(), {"a", "A"});
  // Keys are matched exactly: "A" selects row 1, although the "a" at row 0 differs only in case.
  combo.SetValue(Variant(String("A")));
  EXPECT_EQ(combo.GetText(), "upper");
}

TEST(ComboKeys, TypingSearchesAndStepsStayInTheList) {
  TComboForm f;
  Fill(f.Combo->GetItems(), {"Один", "Ведущий", "Ведомый"});
  Fill(f.Combo->GetKeyItems(), {"0", "53", "202"});
  f.Show();
  ASSERT_TRUE(f.Focus(f.Combo));
  TypeText(f.Combo, String::fromUtf8("вед"));
  EXPECT_EQ(f.Combo->GetText(), String::fromUtf8("Ведущий"));
  // The search text grows to "ведо", which only "Ведомый" starts with; the caret stays after the
  // four typed characters.
  TypeText(f.Combo, String::fromUtf8("о"));
  EXPECT_EQ(f.Combo->GetText(), String::fromUtf8("Ведомый"));
  EXPECT_EQ(f.Combo->GetSelStart(), 4);
  TypeText(f.Combo, "x");
  EXPECT_EQ(f.Combo->GetText(), String::fromUtf8("Ведомый")) << "an unknown text leaves the row";
  // From row 2 the three Ups give rows 1, 0 and 0.
  SendKey(f.Combo, Qt::Key_Up);
  SendKey(f.Combo, Qt::Key_Up);
  SendKey(f.Combo, Qt::Key_Up);
  EXPECT_EQ(f.Combo->GetItemIndex(), 0) << "Up stops on row 0";
  SendKey(f.Combo, Qt::Key_Delete);
  EXPECT_TRUE(f.Combo->GetValue().IsNull());
  EXPECT_EQ(f.Combo->GetItemIndex(), -1);
  // Delete cleared the row, so Up starts from the end of the list.
  SendKey(f.Combo, Qt::Key_Up);
  EXPECT_EQ(f.Combo->GetItemIndex(), 2) << "Up with no row selects the last";
}

TEST(ComboKeys, UpAndDownStepWithShiftOrCtrlHeldToo) {
  TComboForm f;
  Fill(f.Combo->GetItems(), {"a", "b", "c"});
  Fill(f.Combo->GetKeyItems(), {"1", "2", "3"});
  f.Show();
  ASSERT_TRUE(f.Focus(f.Combo));
  struct TCase {
    int Key;
    Qt::KeyboardModifiers Mods;
    // With no row selected, Down goes to row 0. After that, each step moves one row whatever the
    // Shift or Ctrl state, and none of them opens the list, which Alt+Down does in the list test.
    int Row;
  } cases[] = {{Qt::Key_Down, Qt::ShiftModifier, 0},
               {Qt::Key_Down, Qt::ControlModifier, 1},
               {Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier, 2},
               {Qt::Key_Up, Qt::ControlModifier, 1},
               {Qt::Key_Up, Qt::ShiftModifier, 0}};
  for (const TCase& c : cases) {
    SendKey(f.Combo, c.Key, QString(), c.Mods);
    EXPECT_EQ(f.Combo->GetItemIndex(), c.Row) << c.Key << " " << int(c.Mods);
    EXPECT_FALSE(f.Combo->GetListVisible());
  }
}

TEST(ComboKeys, ANullKeyPostsAnEmptyValueNotATextNull) {
  InitializeForms();
  TMemTableEh t(nullptr);
  t.GetFieldDefs()->Add("Mode", ftString, 10);
  t.CreateDataSet();
  t.Append();
  t.FieldByName("Mode")->SetAsString("53");
  t.Post();
  TDataSource src(nullptr);
  src.SetDataSet(&t);
  TDBComboBoxEh combo(nullptr);
  Fill(combo.GetItems(), {"Один", "Ведущий"});
  Fill(combo.GetKeyItems(), {"0", "53"});
  combo.SetDataSource(&src);
  combo.SetDataField("Mode");
  EXPECT_EQ(combo.GetText(), String::fromUtf8("Ведущий"));
  // The string field receives an empty string for Null, not the text "Null".
  combo.SetValue(Null());
  EXPECT_EQ(t.FieldByName("Mode")->GetAsString(), "");
  EXPECT_NE(t.FieldByName("Mode")->GetAsString(), "Null");
  // Choosing row 0 writes its key "0" to the field; no Post is called here.
  combo.SetItemIndex(0);
  EXPECT_EQ(t.FieldByName("Mode")->GetAsString(), "0");
}

TEST(ComboList, TheListOpensWithTheRowAndClosesWithOrWithoutAccepting) {
  TComboForm f;
  Fill(f.Combo->GetItems(), {"short", "a much longer item text", "third"});
  f.Combo->GetDropDownBox()->SetWidth(-1);
  std::vector<bool> closes;
  // Records the accept flag of each close, so the two closes in this test give false and then
  // true.
  f.Combo->OnCloseUp = [&](TObject*, bool accept) { closes.push_back(accept); };
  f.Show();
  ASSERT_TRUE(f.Focus(f.Combo));
  f.Combo->SetText("third");
  // Alt+Down opens the list on the row of the current text, which is row 2 for "third".
  SendKey(f.Combo, Qt::Key_Down, QString(), Qt::AltModifier);
  ASSERT_TRUE(f.Combo->GetListVisible());
  TPopupListboxEh* list = f.Combo->GetPopupList();
  EXPECT_EQ(list->GetItemIndex(), 2);
  EXPECT_EQ(list->GetItems()->GetCount(), 3);
  EXPECT_GE(list->GetWidth(), f.Combo->GetWidth());
  // Up moves only the list's row; the combo's text changes only when a row is accepted.
  SendKey(f.Combo, Qt::Key_Up);
  EXPECT_EQ(list->GetItemIndex(), 1);
  // Escape closes the list without accepting, so the text stays "third".
  PressEscape(f.Combo);
  EXPECT_FALSE(f.Combo->GetListVisible());
  EXPECT_EQ(f.Combo->GetText(), "third");
  SendKey(f.Combo, Qt::Key_Down, QString(), Qt::AltModifier);
  SendKey(f.Combo, Qt::Key_Up);
  SendKey(f.Combo, Qt::Key_Up);
  // The list reopens on row 2, two Ups reach row 0, and Enter accepts that row.
  PressEnter(f.Combo);
  EXPECT_EQ(f.Combo->GetText(), "short");
  EXPECT_EQ(closes, (std::vector<bool>{false, true}));
}

// In the key-based mode the text is chosen, never selected: only the left press acts (it drops
// the list down), a right release asks for the context menu at its point, and the text shows the
// arrow. The text-list mode keeps the edit's own mouse handling.
TEST(ComboMouse, TheKeyBasedTextTakesNoMouseSelectionAndShowsTheArrow) {
  struct TMessageCase {
    const char* Name;
    UINT Msg;
    WPARAM Keys;
    // Down marks presses and double clicks, whose count in the text-list mode is read from
    // OnMouseDown; releases are read from OnMouseUp.
    bool Down;
  };
  const TMessageCase messages[] = {
      {"left up", WM_LBUTTONUP, 0, false},
      {"left double", WM_LBUTTONDBLCLK, MK_LBUTTON, true},
      {"right down", WM_RBUTTONDOWN, MK_RBUTTON, true},
      {"right up", WM_RBUTTONUP, 0, false},
      {"right double", WM_RBUTTONDBLCLK, MK_RBUTTON, true},
      {"middle down", WM_MBUTTONDOWN, MK_MBUTTON, true},
      {"middle up", WM_MBUTTONUP, 0, false},
      {"middle double", WM_MBUTTONDBLCLK, MK_MBUTTON, true},
  };
  // Each mode gets a fresh form, so the key items of the first pass do not carry over into the
  // second.
  for (const bool keyBased : {true, false}) {
    TComboForm f;
    Fill(f.Combo->GetItems(), {"Один", "Ведущий"});
    if (keyBased) Fill(f.Combo->GetKeyItems(), {"0", "53"});
    f.Show();
    ASSERT_TRUE(f.Focus(f.Combo));
    int downs = 0;
    int ups = 0;
    std::vector<TPoint> menus;
    f.Combo->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    f.Combo->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
    f.Combo->OnContextPopup = [&](TObject*, TPoint at, bool& handled) {
      menus.push_back(at);
      handled = true;
    };
    const TPoint at = Point(20, 8);
    for (const TMessageCase& c : messages) {
      downs = ups = 0;
      menus.clear();
      // The point is packed with x in the low word and y in the high word, in client coordinates.
      f.Combo->Perform(c.Msg, c.Keys, MAKELPARAM(at.X, at.Y));
      SCOPED_TRACE(std::string(c.Name) + (keyBased ? " key-based" : " text-list"));
      EXPECT_FALSE(f.Combo->GetListVisible());
      if (keyBased) {
        EXPECT_EQ(downs + ups, 0) << "the message reached the window";
        // Only the right release asks for the menu, once, at the point the message carries.
        if (c.Msg == WM_RBUTTONUP) {
          ASSERT_EQ(menus.size(), 1U);
          EXPECT_EQ(menus[0], at);
        } else {
          EXPECT_TRUE(menus.empty());
        }
      } else if (c.Msg != WM_MBUTTONDBLCLK) {  // no control reports a middle double click
        EXPECT_EQ(c.Down ? downs : ups, 1) << "the edit's own handling was lost";
      }
    }
    // A cursor query as the system sends it while the mouse moves over the client area.
    f.Combo->Perform(WM_SETCURSOR, WPARAM(f.Combo), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    if (keyBased) {
      EXPECT_EQ(::GetCursor(), crArrow);
      Screen->SetCursor(crHourGlass);
      // Restores the default screen cursor when the block ends, even if an expectation above
      // fails.
      const auto restore = Finally([] { Screen->SetCursor(crDefault); });
      f.Combo->Perform(WM_SETCURSOR, WPARAM(f.Combo), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
      EXPECT_EQ(::GetCursor(), crHourGlass) << "a busy screen cursor still shows";
    } else {
      // The text-list mode keeps the edit's own cursor rather than the arrow.
      EXPECT_NE(::GetCursor(), crArrow);
    }
  }
}

}  // namespace
