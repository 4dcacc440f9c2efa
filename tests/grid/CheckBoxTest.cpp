// The check box: matching field texts against the value lists, the states of Boolean and text
// fields, toggling (once per click or Space), grayed cycling and posting.
#include "EditTestSupport.h"
#include "grid/edits/DBCtrlsEh.h"
#include "grid/memtable/MemTableEh.h"
#include "ui/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

// ValueMatch compares the text case-insensitively with each ';'-separated item. An empty item,
// from a leading, doubled or trailing ';', matches empty text; a list without one ('N', 'A;B' or
// an empty list) does not.
TEST(CheckBoxValues, ListMatching) {
  struct TCase {
    const char* List;
    const char* Value;
    bool Match;
  } cases[] = {
      {"Y;Yes;1", "yes", true}, {"Y;Yes;1", "YES", true}, {"Y;Yes;1", "y", true}, {"Y;Yes;1", "no", false},
      {"N;", "", true},         {"N", "", false},         {"", "", false},       {"True", "true", true},
      {"A;;B", "", true},       {";A", "", true},         {"A;;B", "b", true},   {"A;B", "", false},
      {" A", "a", false},  // items are taken as written
  };
  for (const TCase& c : cases) EXPECT_EQ(ValueMatch(c.List, c.Value), c.Match) << c.List << " / " << c.Value;
}

// A table with one record whose Flag is Null and whose Answer is 'yes', shown through Source.
struct TCheckTable {
  TCheckTable() {
    InitializeForms();
    Table.GetFieldDefs()->Add("Flag", ftBoolean);
    Table.GetFieldDefs()->Add("Answer", ftString, 5);
    // CreateDataSet builds the table from the two definitions before the record is appended.
    Table.CreateDataSet();
    Table.Append();
    Table.FieldByName("Answer")->SetAsString("yes");
    Table.Post();
    Source.SetDataSet(&Table);
  }
  // Member initializers run before the constructor body, so Table and Source exist when the body
  // uses them, even though they are declared below it.
  TMemTableEh Table{nullptr};
  TDataSource Source{nullptr};
};

TEST(CheckBox, TextFieldsMatchTheListsAndCheckingWritesTheFirstItem) {
  TCheckTable t;
  TDBCheckBoxEh box(nullptr);
  // The first item of each list is what checking or unchecking writes to a text field.
  box.SetValueChecked("Y;Yes;1");
  box.SetValueUnchecked("N;");
  box.SetDataSource(&t.Source);
  box.SetDataField("Answer");
  // 'yes' matches 'Yes' regardless of case.
  EXPECT_EQ(box.GetState(), cbChecked);
  box.SetState(cbUnchecked);
  EXPECT_EQ(t.Table.FieldByName("Answer")->GetAsString(), "N");
  box.SetState(cbChecked);
  EXPECT_EQ(t.Table.FieldByName("Answer")->GetAsString(), "Y");
  // Setting the field updates the box's state at once.
  t.Table.FieldByName("Answer")->SetAsString("");
  EXPECT_EQ(box.GetState(), cbUnchecked) << "a list ending in ';' takes the empty text";
  t.Table.FieldByName("Answer")->SetAsString("maybe");
  // A text in neither list shows as grayed, and writing grayed clears the field to Null.
  EXPECT_EQ(box.GetState(), cbGrayed);
  box.SetState(cbGrayed);
  EXPECT_TRUE(t.Table.FieldByName("Answer")->IsNull());
}

TEST(CheckBox, BooleanFieldsUseTheirValueWhileTheTextsAreTheDefaults) {
  TCheckTable t;
  TDBCheckBoxEh box(nullptr);
  box.SetDataSource(&t.Source);
  // Flag is Null in the record, so the box starts grayed.
  box.SetDataField("Flag");
  EXPECT_EQ(box.GetState(), cbGrayed) << "Null";
  box.SetChecked(true);
  EXPECT_TRUE(t.Table.FieldByName("Flag")->GetAsBoolean());
  // Flag is now True, but with non-default texts the field's text is compared with the lists and
  // matches neither.
  box.SetValueChecked("Да");
  EXPECT_EQ(box.GetState(), cbGrayed) << "with changed texts the field's text is matched";
}

TEST(CheckBox, ToggleCyclesThroughGrayedWhenAllowed) {
  InitializeForms();
  TDBCheckBoxEh box(nullptr);
  // An unbound box starts unchecked.
  EXPECT_EQ(box.GetState(), cbUnchecked);
  box.SetAllowGrayed(true);
  std::vector<TCheckBoxState> seen;
  // With AllowGrayed, each Toggle steps unchecked, grayed, checked, unchecked.
  for (int i = 0; i < 3; ++i) {
    box.Toggle();
    seen.push_back(box.GetState());
  }
  EXPECT_EQ(seen, (std::vector<TCheckBoxState>{cbGrayed, cbChecked, cbUnchecked}));
}

TEST(CheckBox, AReadOnlyDatasetIsNotToggled) {
  TCheckTable t;
  TDBCheckBoxEh box(nullptr);
  box.SetDataSource(&t.Source);
  box.SetDataField("Flag");
  box.SetReadOnly(true);
  // Toggle on a read-only box leaves the Flag Null, so the state stays grayed.
  box.Toggle();
  EXPECT_EQ(box.GetState(), cbGrayed);
}

TEST(CheckBox, OneClickAndOneSpaceToggleOnceAndLeavingPosts) {
  TCheckTable t;
  TEditForm f;
  auto* box = new TDBCheckBoxEh(f.Form.get());
  box->SetParent(f.Form.get());
  box->SetCaption("Flag");
  box->SetBounds(10, 10, 100, 20);
  box->SetDataSource(&t.Source);
  box->SetDataField("Flag");
  auto* other = new TDBEditEh(f.Form.get());
  other->SetParent(f.Form.get());
  other->SetTop(50);
  int clicks = 0;
  // Counts OnClick calls to show that each gesture fires once.
  box->OnClick = [&](TObject*) { ++clicks; };
  f.Show();
  ASSERT_TRUE(f.Focus(box));
  // Space toggles once: the Null Flag (grayed) becomes checked.
  SendKey(box, Qt::Key_Space, " ");
  EXPECT_EQ(box->GetState(), cbChecked);
  // A press and a release at the same point inside the box make one click, which toggles back to
  // unchecked.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 10), box->Widget()->mapToGlobal(QPointF(5, 10)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 10), box->Widget()->mapToGlobal(QPointF(5, 10)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(box->Widget(), &press);
  QApplication::sendEvent(box->Widget(), &release);
  EXPECT_EQ(box->GetState(), cbUnchecked);
  EXPECT_EQ(clicks, 2);
  // The change stays in the box until it loses the focus.
  EXPECT_TRUE(t.Table.FieldByName("Flag")->IsNull()) << "not posted before leaving";
  // Moving the focus to the edit posts False into the field.
  ASSERT_TRUE(f.Focus(other));
  EXPECT_FALSE(t.Table.FieldByName("Flag")->IsNull());
  EXPECT_FALSE(t.Table.FieldByName("Flag")->GetAsBoolean());
  f.Form.reset();
}

// The accelerators of the active form: Alt with the underlined letter anywhere, the letter
// alone while the focused control takes no characters (another check box, not an edit).
TEST(CheckBox, AcceleratorFocusesAndTogglesTheBoxOfItsLetter) {
  // Each case gives the starting control, the key with its text and modifiers, and the expected
  // box, focus and edit text.
  struct TCase {
    const char* Name;
    int Focus;  // 0 the edit, 1 the box "&Flag", 2 the box "&Сброс", 3 a button
    int QtKey;
    const char16_t* Text;
    Qt::KeyboardModifiers Mods;
    int Toggled;  // the box that changed and has the focus now, 0 for none
    const char16_t* EditText;
  };
  const TCase cases[] = {
      {"Alt with the letter from an edit", 0, Qt::Key_F, u"f", Qt::AltModifier, 1, u""},
      {"Alt with a Russian letter in the other case", 0, 0x421, u"с", Qt::AltModifier, 2, u""},
      {"the letter alone goes into an edit", 0, Qt::Key_F, u"f", Qt::NoModifier, 0, u"f"},
      {"the letter alone from a check box", 1, 0x421, u"С", Qt::ShiftModifier, 2, u""},
      {"the box's own letter toggles it again", 1, Qt::Key_F, u"f", Qt::NoModifier, 1, u""},
      {"a letter no caption underlines", 1, Qt::Key_Q, u"q", Qt::AltModifier, 0, u""},
      {"the letter alone from a button", 3, Qt::Key_F, u"F", Qt::ShiftModifier, 1, u""},
  };
  // A new form for each case, so no state or focus carries over.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TEditForm f;
    auto* edit = new TDBEditEh(f.Form.get());
    edit->SetParent(f.Form.get());
    edit->SetBounds(10, 80, 100, 22);
    TDBCheckBoxEh* boxes[2];
    const char16_t* captions[2] = {u"&Flag", u"&Сброс"};
    // Box 1 underlines F and box 2 a Cyrillic capital; the second case types that letter
    // lower-case and still reaches box 2.
    for (int i = 0; i < 2; ++i) {
      boxes[i] = new TDBCheckBoxEh(f.Form.get());
      boxes[i]->SetParent(f.Form.get());
      boxes[i]->SetCaption(QString::fromUtf16(captions[i]));
      boxes[i]->SetBounds(10, 10 + 30 * i, 100, 20);
    }
    auto* button = new TButton(f.Form.get());
    button->SetParent(f.Form.get());
    button->SetBounds(10, 120, 80, 25);
    button->SetCaption("OK");
    f.Show();
    // Focus 0 is the edit and 3 the button; 1 and 2 are the boxes at index Focus - 1.
    TWinControl* start = c.Focus == 0   ? static_cast<TWinControl*>(edit)
                         : c.Focus == 3 ? static_cast<TWinControl*>(button)
                                        : boxes[c.Focus - 1];
    ASSERT_TRUE(f.Focus(start));
    SendKey(start, c.QtKey, QString::fromUtf16(c.Text), c.Mods);
    // Only the box named by Toggled is checked, and it now has the focus.
    for (int i = 0; i < 2; ++i) {
      const bool toggled = c.Toggled == i + 1;
      EXPECT_EQ(boxes[i]->GetState(), toggled ? cbChecked : cbUnchecked) << "box " << i;
      if (toggled) EXPECT_TRUE(boxes[i]->Focused()) << "box " << i;
    }
    // With no toggle, the focus stays where it started.
    if (c.Toggled == 0) EXPECT_TRUE(start->Focused());
    // Only a plain letter typed in the edit reaches the edit's text.
    EXPECT_EQ(edit->GetText(), QString::fromUtf16(c.EditText));
  }
}

// Right to left the window aligns its contents to the mirror of Alignment; left to right always
// to the right. A new Alignment rebuilds the window with its alignment.
TEST(CheckBox, ControlsAlignmentMirrorsTheAlignmentRightToLeft) {
  InitializeForms();
  struct TCase {
    const char* Name;
    TBiDiMode Mode;
    TLeftRight Alignment;
    TAlignment Expected;
  } cases[] = {
      {"left to right, box left", bdLeftToRight, taRightJustify, taRightJustify},
      {"left to right, box right", bdLeftToRight, taLeftJustify, taRightJustify},
      {"right to left, box right", bdRightToLeft, taRightJustify, taLeftJustify},
      {"right to left, box left", bdRightToLeft, taLeftJustify, taRightJustify},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDBCheckBoxEh box(nullptr);
    box.SetBiDiMode(c.Mode);
    // The window must exist so that a new Alignment rebuilds it.
    box.HandleNeeded();
    // Setting the opposite alignment first makes the second call a real change.
    box.SetAlignment(c.Alignment == taRightJustify ? taLeftJustify : taRightJustify);
    box.SetAlignment(c.Alignment);
    EXPECT_EQ(box.GetControlsAlignment(), c.Expected);
    // WS_EX_RIGHT is set only right to left with the mirrored left alignment; left to right never
    // sets it.
    const bool alignsRight = c.Mode == bdRightToLeft && c.Expected == taLeftJustify;
    EXPECT_EQ((box.CurrentParams().ExStyle & WS_EX_RIGHT) != 0, alignsRight);
  }
}

TEST(CheckBox, AcceleratorOfADisabledBoxIsNotTaken) {
  TEditForm f;
  auto* edit = new TDBEditEh(f.Form.get());
  edit->SetParent(f.Form.get());
  edit->SetBounds(10, 80, 100, 22);
  auto* box = new TDBCheckBoxEh(f.Form.get());
  box->SetParent(f.Form.get());
  box->SetCaption("&Flag");
  box->SetEnabled(false);
  f.Show();
  ASSERT_TRUE(f.Focus(edit));
  // A disabled box ignores its accelerator: Alt+F neither toggles it nor moves the focus.
  SendKey(edit, Qt::Key_F, "f", Qt::AltModifier);
  EXPECT_EQ(box->GetState(), cbUnchecked);
  EXPECT_TRUE(edit->Focused());
}

TEST(CheckBox, UnboundBoxKeepsItsOwnValue) {
  InitializeForms();
  TDBCheckBoxEh box(nullptr);
  // Without a data field, the state is kept in the data link's own value: checked as True, grayed
  // as Null.
  box.SetState(cbChecked);
  EXPECT_TRUE(box.GetDataLink()->GetDataIndependentValue().ToBoolean());
  box.SetState(cbGrayed);
  EXPECT_TRUE(box.GetDataLink()->GetDataIndependentValue().IsNull());
}

}  // namespace
