// The data-aware edit and the input method: entering an edit whose field can be changed opens
// its window, so that a composition can start there; the composed text begins the edit and is
// posted on leaving, as typed text is, and the window closes again. A read-only edit or field,
// and a key-based combo box (its text is chosen, not typed), stay closed.
#include "DBEditTestSupport.h"
#include "InputMethodTestSupport.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

bool WindowReadOnly(TWinControl* edit) { return dynamic_cast<QLineEdit*>(edit->Widget())->isReadOnly(); }

}  // namespace

TEST(DBEditInputMethod, EnteringOpensTheWindowAndComposedTextIsPosted) {
  TBoundEditForm f;
  EXPECT_TRUE(WindowReadOnly(f.Edit)) << "closed until entered";
  ASSERT_TRUE(f.Focus(f.Edit));
  EXPECT_EQ(f.Table->GetState(), dsBrowse);
  EXPECT_FALSE(WindowReadOnly(f.Edit));
  EXPECT_TRUE(InputMethodOn(f.Edit->Widget()));
  f.Edit->SelectAll();
  SendPreedit(f.Edit->Widget(), QString::fromUtf8("ж"));
  EXPECT_EQ(f.Table->GetState(), dsBrowse) << "a pre-edit is no text yet";
  SendCommit(f.Edit->Widget(), QString::fromUtf8("жук"));
  EXPECT_EQ(f.Edit->GetText(), QString::fromUtf8("жук"));
  EXPECT_EQ(f.Table->GetState(), dsEdit) << "the first composed character begins the edit";
  ASSERT_TRUE(f.Focus(f.Other));
  EXPECT_EQ(f.Table->FieldByName("Name")->GetAsString(), QString::fromUtf8("жук"));
  f.Table->Post();
  EXPECT_TRUE(WindowReadOnly(f.Edit)) << "left and no longer editing, the window is closed again";
}

TEST(DBEditInputMethod, ReadOnlyEditOrFieldStaysClosedToTheInputMethod) {
  for (bool fieldReadOnly : {false, true}) {
    SCOPED_TRACE(fieldReadOnly ? "read-only field" : "read-only edit");
    TBoundEditForm f;
    if (fieldReadOnly)
      f.Table->FieldByName("Name")->SetReadOnly(true);
    else
      f.Edit->SetReadOnly(true);
    ASSERT_TRUE(f.Focus(f.Edit));
    EXPECT_TRUE(WindowReadOnly(f.Edit));
    EXPECT_FALSE(InputMethodOn(f.Edit->Widget()));
    SendCommit(f.Edit->Widget(), QStringLiteral("x"));
    EXPECT_EQ(f.Edit->GetText(), QStringLiteral("one"));
  }
}

TEST(DBEditInputMethod, KeyBasedComboBoxStaysClosedOnEntering) {
  TBoundEditForm f;
  auto* combo = new TDBComboBoxEh(f.Form.get());
  combo->SetParent(f.Form.get());
  combo->SetBounds(10, 90, 150, 22);
  for (const char* item : {"one", "two"}) {
    combo->GetItems()->Add(QString::fromLatin1(item));
    combo->GetKeyItems()->Add(QString::fromLatin1(item));
  }
  combo->SetDataSource(f.Source.get());
  combo->SetDataField("Name");
  ASSERT_TRUE(f.Focus(combo));
  EXPECT_TRUE(WindowReadOnly(combo));
  EXPECT_FALSE(InputMethodOn(combo->Widget()));
  EXPECT_EQ(combo->GetText(), QStringLiteral("one"));
}
