// Key translation (Latin and Russian layouts) and the key-down / key-press / key-up path
// through a window control, including a native edit.
#include "ui/Forms.h"
#include "ui/KeyMap.h"
#include "ui/StdCtrls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// One key event and what translating it must give.
struct TKeyCase {
  const char* Name;
  int Key;
  Qt::KeyboardModifiers Mods;
  quint32 Scan;  // X11 key code, 0 when the platform gives none
  const char16_t* Text;
  std::uint16_t Vk;
  const char16_t* Chars;
};

// Key is a Qt key code, or a Cyrillic letter's Unicode value such as 0x424 for Ф; Text is the
// event's text, Vk the expected virtual key and Chars the expected characters. With a key code of
// 38 or none, Ф gives 'A'; backtab has no text but gives a tab; Alt+X has text but gives no
// characters.
const TKeyCase kCases[] = {
    {"latin letter", Qt::Key_A, Qt::NoModifier, 38, u"a", 'A', u"a"},
    {"latin letter without key code", Qt::Key_Z, Qt::ShiftModifier, 0, u"Z", 'Z', u"Z"},
    {"cyrillic ef on the A key", 0x424, Qt::NoModifier, 38, u"ф", 'A', u"ф"},
    {"cyrillic without key code uses the layout table", 0x424, Qt::NoModifier, 0, u"ф", 'A', u"ф"},
    {"cyrillic es with Ctrl is Ctrl+C", 0x421, Qt::ControlModifier, 54, u"\u0003", 'C', u"\u0003"},
    {"cyrillic ya on the Z key", 0x42F, Qt::ShiftModifier, 0, u"Я", 'Z', u"Я"},
    {"cyrillic be on the comma key", 0x411, Qt::NoModifier, 0, u"б", 0xBC, u"б"},
    {"russian full stop on the slash key by key code", Qt::Key_Period, Qt::NoModifier, 61, u".", 0xBF, u"."},
    {"digit", Qt::Key_5, Qt::NoModifier, 14, u"5", '5', u"5"},
    {"keypad digit", Qt::Key_5, Qt::KeypadModifier, 84, u"5", 0x65, u"5"},
    {"enter", Qt::Key_Return, Qt::NoModifier, 36, u"\r", 0x0D, u"\r"},
    {"escape", Qt::Key_Escape, Qt::NoModifier, 9, u"\u001b", 0x1B, u"\u001b"},
    {"backtab is tab", Qt::Key_Backtab, Qt::ShiftModifier, 23, u"", 0x09, u"\t"},
    {"arrow has no character", Qt::Key_Down, Qt::NoModifier, 116, u"", 0x28, u""},
    {"function key", Qt::Key_F2, Qt::NoModifier, 68, u"", 0x71, u""},
    {"delete", Qt::Key_Delete, Qt::NoModifier, 119, u"", 0x2E, u""},
    {"alt letter types nothing", Qt::Key_X, Qt::AltModifier, 53, u"x", 'X', u""},
};

TEST(KeyTranslation, TableOfKeysGivesVirtualKeyAndCharacters) {
  for (const TKeyCase& c : kCases) {
    // The key code goes in as the native scan code, with native virtual key and native modifiers
    // both 0.
    QKeyEvent e(QEvent::KeyPress, c.Key, c.Mods, c.Scan, 0, 0, QString::fromUtf16(c.Text));
    EXPECT_EQ(VirtualKeyFromEvent(&e), c.Vk) << c.Name;
    EXPECT_EQ(CharsFromEvent(&e), QString::fromUtf16(c.Chars)) << c.Name;
  }
}

TEST(KeyTranslation, EveryRussianLetterHasTheKeyOfItsUsLayoutPosition) {
  // The two strings are aligned by position: Й at index 0 pairs with Q, Ф at index 10 with A.
  const QString ru = QString::fromUtf16(u"ЙЦУКЕНГШЩЗФЫВАПРОЛДЯЧСМИТЬ");
  const QString us = "QWERTYUIOPASDFGHJKLZXCVBNM";
  for (int i = 0; i < ru.size(); ++i) {
    EXPECT_EQ(VirtualKeyFromRussianChar(ru[i]), us[i].unicode()) << int(ru[i].unicode());
    // The lower-case letter gives the same key as the capital.
    EXPECT_EQ(VirtualKeyFromRussianChar(ru[i].toLower()), us[i].unicode()) << int(ru[i].unicode());
  }
}

// A control that logs its key handlers and can swallow keys.
class TKeyLog : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  std::vector<String> Log;
  // A key code that KeyDown sets to 0; with the default of 0 nothing is changed.
  WORD SwallowDown = 0;
  // When not null, replaces every character KeyPress receives.
  QChar ReplaceChar;

protected:
  void KeyDown(WORD& key, TShiftState shift) override {
    // Logs the key in hex, with " ctrl" when Ctrl is held: Ctrl+V logs "down 56 ctrl".
    Log.push_back(QString("down %1%2").arg(key, 0, 16).arg(shift.Contains(ssCtrl) ? " ctrl" : ""));
    if (key == SwallowDown) key = 0;
  }
  void KeyPress(Char& key) override {
    Log.push_back(QString("press %1").arg(key.unicode(), 0, 16));
    if (!ReplaceChar.isNull()) key = ReplaceChar;
  }
  void KeyUp(WORD& key, TShiftState) override { Log.push_back(QString("up %1").arg(key, 0, 16)); }
  // Asks for all keys, arrows and Tab, so none of them are kept for the form's own handling.
  void WMGetDlgCode(TWMGetDlgCode& m) override { m.Result = DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTTAB; }
};

// Sends the press and then the release synchronously, both with the same key code and text.
void SendKey(QWidget* w, int key, Qt::KeyboardModifiers mods, quint32 scan, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, mods, scan, 0, 0, text);
  QKeyEvent release(QEvent::KeyRelease, key, mods, scan, 0, 0, text);
  QApplication::sendEvent(w, &press);
  QApplication::sendEvent(w, &release);
}

TEST(KeyMessages, DownPressUpInOrderWithFormPreviewFirst) {
  InitializeForms();
  TForm f(nullptr);
  auto* c = new TKeyLog(&f);
  c->SetParent(&f);
  std::vector<String> formLog;
  // With key preview on, the form's handlers see each key before the control's.
  f.SetKeyPreview(true);
  f.OnKeyDown = [&](TObject*, WORD& k, TShiftState) { formLog.push_back(QString("form down %1").arg(k, 0, 16)); };
  f.OnKeyPress = [&](TObject*, Char& k) { formLog.push_back(QString("form press %1").arg(k.unicode(), 0, 16)); };
  SendKey(c->Widget(), 0x424, Qt::NoModifier, 38, QString::fromUtf16(u"ф"));
  // The Ф key (code 38) reaches the form as virtual key 0x41 and then as character 0x444 (ф).
  EXPECT_EQ(formLog, (std::vector<String>{"form down 41", "form press 444"}));
  EXPECT_EQ(c->Log, (std::vector<String>{"down 41", "press 444", "up 41"}));
}

TEST(KeyMessages, ZeroedKeyDownStillLetsTheCharacterThroughLikeTheOriginal) {
  InitializeForms();
  TForm f(nullptr);
  auto* c = new TKeyLog(&f);
  c->SetParent(&f);
  // 'V' is 0x56.
  c->SwallowDown = 'V';
  SendKey(c->Widget(), Qt::Key_V, Qt::ControlModifier, 55, QString(QChar(22)));
  // Ctrl+V carries character 22, logged as 16 in hex, and it is still pressed although KeyDown
  // zeroed the key.
  EXPECT_EQ(c->Log, (std::vector<String>{"down 56 ctrl", "press 16", "up 56"}));
}

TEST(KeyMessages, EditTypesWhatKeyPressLeavesAndNothingWhenZeroed) {
  InitializeForms();
  TForm f(nullptr);
  auto* e = new TEdit(&f);
  e->SetParent(&f);
  e->OnKeyPress = [](TObject*, Char& k) {
    // A zeroed character types nothing; 'a' is typed as 'b'.
    if (k == 'x') k = QChar(0);
    if (k == 'a') k = 'b';
  };
  QWidget* w = e->Widget();
  SendKey(w, Qt::Key_A, Qt::NoModifier, 38, "a");
  SendKey(w, Qt::Key_X, Qt::NoModifier, 53, "x");
  SendKey(w, 0x424, Qt::NoModifier, 38, QString::fromUtf16(u"ф"));
  // "a" became "b", "x" was dropped and "ф" went through unchanged.
  EXPECT_EQ(e->GetText(), QString::fromUtf16(u"bф"));
  // Backspace removes the last character, ф.
  SendKey(w, Qt::Key_Backspace, Qt::NoModifier, 22, "\b");
  EXPECT_EQ(e->GetText(), "b");
}

// A control whose caption's access key is G.
class TAccelTarget : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  int Taken = 0;

protected:
  void CMDialogChar(TCMDialogChar& m) override {
    // Compares the character in lower case, so both g and G are taken; any other character goes to
    // the base class.
    if (QChar(char16_t(m.WParam)).toLower() != 'g') {
      TCustomControl::CMDialogChar(m);
      return;
    }
    ++Taken;
    // A result of 1 marks the character as taken.
    m.Result = 1;
  }
};

// Alt with a letter is offered to the form's accelerators first; a letter an accelerator took
// never reaches the focused editor's own window, so a writable edit types nothing.
TEST(KeyMessages, ALetterTakenAsAnAcceleratorIsNotTypedIntoTheEdit) {
  InitializeForms();
  TForm f(nullptr);
  auto* e = new TEdit(&f);
  e->SetParent(&f);
  auto* target = new TAccelTarget(&f);
  target->SetParent(&f);
  target->SetBounds(0, 40, 50, 20);
  auto* line = dynamic_cast<QLineEdit*>(e->Widget());
  ASSERT_NE(line, nullptr);
  ASSERT_FALSE(line->isReadOnly());
  // Alt+G sent to the edit reaches the other control's access-key handling.
  SendKey(e->Widget(), Qt::Key_G, Qt::AltModifier, 42, "g");
  EXPECT_EQ(target->Taken, 1);
  EXPECT_EQ(e->GetText(), "");
  SendKey(e->Widget(), Qt::Key_G, Qt::NoModifier, 42, "g");
  // Without Alt the edit keeps the letter and the target's count stays at 1.
  EXPECT_EQ(target->Taken, 1) << "an edit takes letters typed alone";
  EXPECT_EQ(e->GetText(), "g");
}

TEST(KeyMessages, TabMovesFocusThroughTheFormInTabOrder) {
  InitializeForms();
  TForm f(nullptr);
  auto* a = new TEdit(&f);
  auto* b = new TEdit(&f);
  a->SetParent(&f);
  b->SetParent(&f);
  // Giving a tab order 1 puts b before it, so Tab from b moves to a.
  a->SetTabOrder(1);
  f.Show();
  // Focus is set after Show, on the control that comes first in tab order.
  f.FocusControl(b);
  EXPECT_EQ(f.GetActiveControl(), b);
  SendKey(b->Widget(), Qt::Key_Tab, Qt::NoModifier, 23, "\t");
  EXPECT_EQ(f.GetActiveControl(), a);
}

}  // namespace
