// The calculator: key sequences on the display, the equal key's "=" and "Ok", the error state,
// the clipboard, the wheel, and the drop-down closing through its owner.
#include "EditTestSupport.h"
#include "grid/edits/CalculatorEh.h"
#include "grid/edits/DBCtrlsEhConsts.h"
#include "ui/Clipboard.h"

#include <gtest/gtest.h>

namespace {

// Keys as the buttons and the keyboard send them: "\r" is Enter, "<" Backspace.
String PressKeys(TCalculatorEh& calc, const QString& keys) {
  // Each character is one key; '<' becomes character 8, Backspace, because the key strings are
  // written as plain text.
  for (QChar k : keys) calc.ProcessKey(k == '<' ? QChar(8) : k);
  // The display after the last key, so each case checks only where its sequence ends.
  return calc.GetDisplayText();
}

TEST(Calculator, KeySequences) {
  InitializeForms();
  // Each case starts from a new calculator. By the cases, 'I' changes the sign, 'R' takes 1/x, 'S'
  // the square root, and 'C' and Escape clear. The display holds at most 15 digits and one decimal
  // comma, and a repeated comma or operator is ignored.
  struct TCase {
    const char* Keys;
    // The expected text. '%' works on the first operand: 200+10% shows 220 (10% of 200 is 20,
    // added), 200*10% shows 20, and 200/10% shows 2000 (200 / 0,1).
    const char* Display;
    // The equal key's caption: '=' while a second operand waits for it, as after '2+3', and 'Ok'
    // otherwise, including right after an operator ('2+').
    const char* Equal;
  } cases[] = {
      {"007", "7", "Ok"},
      {"1..5", "1,5", "Ok"},
      {"1,,5", "1,5", "Ok"},
      {"2+3\r", "5", "Ok"},
      {"2+3=", "5", "Ok"},
      {"2+3", "3", "="},
      {"2+", "2", "Ok"},
      {"0+3", "3", "Ok"},
      {"200+10%", "220", "Ok"},
      {"200*10%", "20", "Ok"},
      {"200/10%", "2000", "Ok"},
      {"2++3=", "5", "Ok"},
      {"5=7", "7", "Ok"},
      {"1234567890123456", "123456789012345", "Ok"},
      {"12345678901234,56", "12345678901234,", "Ok"},
      {"5I1234567890123456", "-512345678901234", "Ok"},
      {"123<", "12", "Ok"},
      {"5I<", "0", "Ok"},
      {"4R", "0,25", "Ok"},
      {"9S", "3", "Ok"},
      {"1/3=", "0,333333333333333", "Ok"},
      {"5/0=", "Error", "Ok"},
      {"5/0=7", "Error", "Ok"},
      {"5/0=7C", "0", "Ok"},
      {"0R", "Error", "Ok"},
      {"4IS", "Error", "Ok"},
      {"3C", "0", "Ok"},
      {"9+1\x1b", "0", "Ok"},
  };
  for (const TCase& c : cases) {
    TCalculatorEh calc(nullptr);
    // Latin-1 keeps control characters such as \x1b as single keys.
    EXPECT_EQ(PressKeys(calc, QString::fromLatin1(c.Keys)), c.Display) << c.Keys;
    EXPECT_EQ(calc.GetEqualButton()->GetCaption(), c.Equal) << c.Keys;
  }
}

TEST(Calculator, ErrorLocksUntilClearAndHugeResultsAreErrors) {
  InitializeForms();
  TCalculatorEh calc(nullptr);
  PressKeys(calc, "5/0=");
  // Division by zero sets the error state; the value reads 0 there, although the text shows Error.
  EXPECT_EQ(calc.GetCalcState(), csErrorEh);
  EXPECT_EQ(calc.GetDisplayValue(), 0);
  // Digits and operators are ignored until a clear.
  PressKeys(calc, "7+");
  EXPECT_EQ(calc.GetDisplayText(), "Error");
  // Lower-case 'c' clears as well and returns to the state of a new number.
  PressKeys(calc, "c");
  EXPECT_EQ(calc.GetCalcState(), csFirstEh);
  // 1e308 * 10 exceeds the largest double, so the result cannot be shown.
  calc.SetDisplayValue(1e308);
  PressKeys(calc, "*10=");
  EXPECT_EQ(calc.GetDisplayText(), "Error") << "a result too large to show";
}

TEST(Calculator, ButtonsSendTheirKeys) {
  InitializeForms();
  TCalculatorEh calc(nullptr);
  // ButtonOfKey finds the button for a key, and a click sends that key, so 12+3 entered by buttons
  // leaves a pending sum with '=' on the equal key.
  for (QChar k : QString("12+3")) calc.SpeedButtonClick(calc.ButtonOfKey(k));
  EXPECT_EQ(calc.GetEqualButton()->GetCaption(), "=");
  calc.SpeedButtonClick(calc.GetEqualButton());
  // 12 + 3 = 15.
  EXPECT_EQ(calc.GetDisplayText(), "15");
  EXPECT_EQ(calc.ButtonOfKey('C')->GetCaption(), "C") << "the C key lies over Cancel";
  // Tags map back to keys: tag 18 sends Backspace, and tag 0 sends no key.
  EXPECT_EQ(TCalculatorEh::KeyOfTag(18), QChar(8));
  EXPECT_EQ(TCalculatorEh::KeyOfTag(0), QChar(0));
}

TEST(Calculator, ClipboardCopyAndPaste) {
  InitializeForms();
  TCalculatorEh calc(nullptr);
  PressKeys(calc, "42");
  // Character 3 is Ctrl+C, which copies the display text.
  calc.ProcessKey(QChar(3));
  EXPECT_EQ(Clipboard()->GetAsText(), "42");
  // Ctrl+V (character 22) takes the number with its surrounding spaces dropped.
  Clipboard()->SetAsText(" 12,5 ");
  calc.ProcessKey(QChar(22));
  EXPECT_EQ(calc.GetDisplayText(), "12,5");
  Clipboard()->SetAsText("abc");
  // Text that is not a number raises, and the display stays as it was.
  EXPECT_THROW(calc.ProcessKey(QChar(22)), Exception);
  EXPECT_EQ(calc.GetDisplayText(), "12,5");
}

TEST(Calculator, TheWheelAddsAndSubtractsOne) {
  InitializeForms();
  TCalculatorEh calc(nullptr);
  PressKeys(calc, "5");
  // Each wheel step up adds 1 and each step down subtracts 1: 5, then 6, then 4.
  calc.DoMouseWheelUp(TShiftState(), TPoint(0, 0));
  EXPECT_EQ(calc.GetDisplayText(), "6");
  calc.DoMouseWheelDown(TShiftState(), TPoint(0, 0));
  calc.DoMouseWheelDown(TShiftState(), TPoint(0, 0));
  EXPECT_EQ(calc.GetDisplayText(), "4");
  // In the error state the wheel changes nothing.
  PressKeys(calc, "/0=");
  calc.DoMouseWheelUp(TShiftState(), TPoint(0, 0));
  EXPECT_EQ(calc.GetDisplayText(), "Error");
}

// The calculator sizes itself: its client area and border, and the pop-up's frame around that.
TEST(Calculator, SizesItselfToItsClientAreaAndBorder) {
  InitializeForms();
  TCalculatorEh calc(nullptr);
  int width = 0;
  int height = 0;
  // CanAutoSize reports the size and also applies it to the control.
  ASSERT_TRUE(calc.CanAutoSize(width, height));
  EXPECT_EQ(width, 184);
  EXPECT_EQ(height, 127);
  EXPECT_EQ(calc.GetWidth(), 184);
  EXPECT_EQ(calc.GetHeight(), 127);
  calc.SetCtl3D(true);
  calc.SetBorderStyle(bsSingle);
  // With a 3-D single border, the border size is added once to each side length.
  const int border = calc.GetBorderSize();
  ASSERT_GT(border, 0);
  ASSERT_TRUE(calc.CanAutoSize(width, height));
  EXPECT_EQ(width, 184 + border);
  EXPECT_EQ(height, 127 + border) << "the horizontal border size serves both";
  EXPECT_EQ(calc.GetWidth(), 184 + border) << "a new border sizes it again";
  EXPECT_EQ(calc.GetHeight(), 127 + border);

  // The pop-up adds a frame of 4 to each dimension.
  TPopupCalculatorEh popup(nullptr);
  ASSERT_TRUE(popup.CanAutoSize(width, height));
  EXPECT_EQ(width, 184 + 4);
  EXPECT_EQ(height, 127 + 4);
  EXPECT_EQ(popup.GetWidth(), 188);
  EXPECT_EQ(popup.GetHeight(), 131);
}

class TComboOwner : public TComponent, public IComboEditEh {
public:
  TComboOwner() : TComponent(nullptr) {}
  // One entry per CloseUp, true when the pop-up accepts its value.
  std::vector<bool> Calls;
  void CloseUp(bool accept) override { Calls.push_back(accept); }
};

TEST(PopupCalculator, EnterComputesFirstThenAcceptsAndEscapeAndMessage1125Cancel) {
  InitializeForms();
  TComboOwner owner;
  auto* calc = new TPopupCalculatorEh(&owner);
  calc->SetValue(Null());
  EXPECT_EQ(calc->GetDisplayText(), "0") << "a Null value shows 0";
  PressKeys(*calc, "2+3\r");
  EXPECT_EQ(calc->GetDisplayText(), "5");
  EXPECT_TRUE(owner.Calls.empty()) << "the first Enter only computes";
  // The second Enter has nothing left to compute, so it closes with accept and stores 5 as the
  // value.
  calc->ProcessKey(QChar(13));
  EXPECT_EQ(owner.Calls, std::vector<bool>{true});
  EXPECT_EQ(calc->GetValue().ToDouble(), 5);
  owner.Calls.clear();
  // Escape is consumed (the key is set to 0) and closes without accept, and so does the
  // WM_USER_CLOSEUP message; that gives the two false entries.
  WORD key = VK_ESCAPE;
  calc->KeyDown(key, TShiftState());
  EXPECT_EQ(key, 0);
  calc->Perform(WM_USER_CLOSEUP, 0, 0);
  EXPECT_EQ(owner.Calls, (std::vector<bool>{false, false}));
  // A mouse click does not activate the pop-up's window.
  EXPECT_EQ(calc->Perform(WM_MOUSEACTIVATE, 0, 0), MA_NOACTIVATE);
  // The leading C clears the state before the division by zero.
  PressKeys(*calc, "C5/0=");
  EXPECT_EQ(calc->GetValue().VarType(), varError) << "the error state has no value";
  // Flat passes down to the buttons.
  calc->SetFlat(false);
  EXPECT_FALSE(calc->GetFlat());
  EXPECT_FALSE(calc->GetEqualButton()->GetFlat());
}

}  // namespace
