// CalculatorEh: a small four-function calculator panel (percent, reciprocal, square root,
// clipboard) and its drop-down form, which the number edit shows under itself to compute a value
// and take it. All the logic sits in ProcessKey, driven by the keyboard and the buttons alike.
#pragma once

#include "grid/base/ToolCtrlsEh.h"
#include "ui/Controls.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"

#include <vector>

class TFiler;
class TReader;

enum TCalcStateEh { csFirstEh, csValidEh, csErrorEh };

/// Registers the calculator's keys with the form reader (done at start-up as well).
void RegisterCalculatorEhClasses();

/// The drop-down calculator as its owners use it.
class IPopupCalculatorEh {
public:
  virtual ~IPopupCalculatorEh() = default;
  /// Whether Enter would close the drop-down (the equal key shows "Ok").
  virtual bool GetEnterCanClose() = 0;
  virtual bool GetFlat() = 0;
  /// The display value; in the error state an error Variant (no value).
  virtual Variant GetValue() = 0;
  virtual void SetFlat(bool value) = 0;
  /// Clears, then shows the value (0 for Null or a value that is no number).
  virtual void SetValue(const Variant& value) = 0;
};

/// The calculator panel. Its display, its keys and its own size are read from the library's form
/// resource "TCALCULATOREH" when it is constructed; each key sends the key of its Tag through
/// SpeedButtonClick.
class TCalculatorEh : public TCustomControl {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TFormBorderStyle BorderStyle READ GetBorderStyle WRITE SetBorderStyle)
  Q_CLASSINFO("default:BorderStyle", "bsNone")
  Q_PROPERTY(int ClientWidth READ GetClientWidth WRITE SetClientWidth)
  Q_PROPERTY(int ClientHeight READ GetClientHeight WRITE SetClientHeight)
  Q_PROPERTY(int PixelsPerInch READ GetPixelsPerInch WRITE SetPixelsPerInch)
public:
  explicit TCalculatorEh(TComponent* aOwner);
  ~TCalculatorEh() override;
  virtual int GetBorderSize();
  virtual void ProcessKey(QChar key);
  /// The size the calculator takes: its client area and border (always true: it sizes itself).
  virtual bool CanAutoSize(int& newWidth, int& newHeight);

  void Clear();
  void CheckFirst();
  void Error();
  void DoCopy();
  /// Shows the clipboard's number; a text that is no number raises the conversion error and
  /// leaves the display as it was.
  void Paste();
  String GetDisplayText() const;
  void SetDisplayText(const String& value);
  double GetDisplayValue() const;
  /// Shows a value in 15 significant digits; one too large to show is the error state.
  void SetDisplayValue(double value);
  void UpdateEqualButton();
  TCalcStateEh GetCalcState() const { return FCalcState; }
  TSpeedButtonEh* GetEqualButton() const { return FSpEqual; }
  TLabel* GetTextBox() const { return FTextBox; }
  /// The button that sends a key (by its Tag), or none.
  TSpeedButtonEh* ButtonOfKey(QChar key) const;
  TBorderStyle GetBorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle value);
  /// The resolution the resource was made for while it is read; the screen's afterwards. Only 0
  /// and values above 35 are taken.
  int GetPixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int value);
  /// The height of a line of the resource's font as the resource gives it (0 until read).
  int GetTextHeight() const { return FTextHeight; }
  /// While the resource is read the client size is only recorded (the calculator sizes itself
  /// from it afterwards).
  void SetClientWidth(int value) override;
  void SetClientHeight(int value) override;
  Q_INVOKABLE void SpeedButtonClick(TObject* sender);
  /// The key a button's Tag sends.
  static QChar KeyOfTag(int tag);

  void KeyPress(Char& key) override;
  void KeyDown(WORD& key, TShiftState shift) override;
  bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
  bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;

protected:
  /// Reads another form resource than the library's (a descendant with a form of its own).
  TCalculatorEh(TComponent* aOwner, const String& resourcePath);
  void CreateParams(TCreateParams& params) override;
  /// The resource may carry "TextHeight" beside the published properties.
  void DefineProperties(TFiler* filer) override;
  /// Reads the resource with alignment held off, then scales it to the screen: the font by the
  /// resolutions, the keys and the client size by the heights of the font's line.
  void ReadState(TReader* reader) override;
  void CMFontChanged(TMessage& message) override;
  /// Takes the size CanAutoSize gives.
  void AdjustSize();

  TPanel* FPanel1 = nullptr;
  TLabel* FTextBox = nullptr;
  TSpeedButtonEh* FSpEqual = nullptr;
  std::vector<TSpeedButtonEh*> FButtons;

private:
  void ReadFormResource(const String& resourcePath);
  /// The height of the line "0" in the calculator's font.
  int FontTextHeight() const;
  void ScaleToScreen();
  // The steps of ProcessKey: Backspace, a digit, 1/x (R) and the square root (S), and an operator
  // that applies the pending one to the accumulator.
  void Backspace();
  void AppendDigit(QChar digit);
  void ApplyFunction(QChar key);
  void ApplyOperator(QChar key);
  long double FAccumulator = 0;
  QChar FPendingOperator = '=';
  TCalcStateEh FCalcState = csFirstEh;
  TBorderStyle FBorderStyle = bsNone;
  int FPixelsPerInch = 0;
  int FTextHeight = 0;
  int FClientWidth = 0;
  int FClientHeight = 0;
  bool FFontScalingPending = false;
};

/// The drop-down form of the calculator: a pop-up that does not take the focus and closes through
/// its owner's IComboEditEh.
class TPopupCalculatorEh : public TCalculatorEh, public IPopupCalculatorEh {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TPopupCalculatorEh(TComponent* aOwner);
  bool CanFocus() const override { return false; }
  bool GetEnterCanClose() override;
  bool GetFlat() override { return FFlat; }
  Variant GetValue() override;
  void SetFlat(bool value) override;
  void SetValue(const Variant& value) override;
  void ProcessKey(QChar key) override;
  void KeyDown(WORD& key, TShiftState shift) override;
  /// The panel's size and the pop-up's frame on every side.
  bool CanAutoSize(int& newWidth, int& newHeight) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void PaintNonClient(TCanvas* canvas) override;
  void Dispatch(TMessage& message) override;
  /// The owner's close-up; false when the owner has none.
  bool CloseUpOwner(bool accept);

private:
  bool FFlat = false;
  int FBorderWidth = 2;
};
