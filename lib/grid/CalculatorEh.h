// CalculatorEh: a small four-function calculator panel (percent, reciprocal, square root,
// clipboard) and its drop-down form, which the number edit shows under itself to compute a value
// and take it. All the logic sits in ProcessKey, driven by the keyboard and the buttons alike.
#pragma once

#include <vector>

#include "grid/ToolCtrlsEh.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"

enum TCalcStateEh { csFirstEh, csValidEh, csErrorEh };

/// The drop-down calculator as its owners use it.
class IPopupCalculatorEh {
public:
  virtual ~IPopupCalculatorEh() = default;
  /// Whether Enter would close the drop-down (the equal key shows "Ok").
  virtual bool GetEnterCanClose() = 0;
  virtual bool GetFlat() = 0;
  /// The display value; in the error state an error Variant (no value).
  virtual Variant GetValue() = 0;
  virtual void SetFlat(bool Value) = 0;
  /// Clears, then shows the value (0 for Null or a value that is no number).
  virtual void SetValue(const Variant& Value) = 0;
};

class TCalculatorEh : public TCustomControl {
public:
  explicit TCalculatorEh(TComponent* AOwner);
  ~TCalculatorEh() override;
  virtual int GetBorderSize();
  virtual void ProcessKey(QChar Key);

  void Clear();
  void CheckFirst();
  void Error();
  void DoCopy();
  /// Shows the clipboard's number; a text that is no number raises the conversion error and
  /// leaves the display as it was.
  void Paste();
  String GetDisplayText() const;
  void SetDisplayText(const String& Value);
  double GetDisplayValue() const;
  /// Shows a value in 15 significant digits; one too large to show is the error state.
  void SetDisplayValue(double Value);
  void UpdateEqualButton();
  TCalcStateEh GetCalcState() const { return FCalcState; }
  TSpeedButtonEh* GetEqualButton() const { return spEqual; }
  TLabel* GetTextBox() const { return TextBox; }
  /// The button that sends a key (by its Tag), or none.
  TSpeedButtonEh* ButtonOfKey(QChar Key) const;
  TBorderStyle GetBorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  void SpeedButtonClick(TObject* Sender);
  /// The key a button's Tag sends.
  static QChar KeyOfTag(int Tag);

  void KeyPress(Char& Key) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;

protected:
  void CreateParams(TCreateParams& Params) override;

  TPanel* Panel1 = nullptr;
  TLabel* TextBox = nullptr;
  TSpeedButtonEh* spEqual = nullptr;
  std::vector<TSpeedButtonEh*> FButtons;

private:
  void BuildButtons();
  long double FAccumulator = 0;
  QChar FPendingOperator = '=';
  TCalcStateEh FCalcState = csFirstEh;
  TBorderStyle FBorderStyle = bsNone;
};

/// The drop-down form of the calculator: a pop-up that does not take the focus and closes through
/// its owner's IComboEditEh.
class TPopupCalculatorEh : public TCalculatorEh, public IPopupCalculatorEh {
public:
  explicit TPopupCalculatorEh(TComponent* AOwner);
  bool CanFocus() const override { return false; }
  bool GetEnterCanClose() override;
  bool GetFlat() override { return FFlat; }
  Variant GetValue() override;
  void SetFlat(bool Value) override;
  void SetValue(const Variant& Value) override;
  void ProcessKey(QChar Key) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  /// The size the pop-up takes: the panel and its frame.
  TSize PopupSize() const;

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void PaintNonClient(TCanvas* Canvas) override;
  void Dispatch(TMessage& Message) override;
  /// The owner's close-up; false when the owner has none.
  bool CloseUpOwner(bool Accept);

private:
  bool FFlat = false;
  int FBorderWidth = 2;
};
