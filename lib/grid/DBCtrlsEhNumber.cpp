// TCustomDBNumberEditEh: a floating-point value with display and edit formats, a range,
// rounding to decimal places, stepping by keys, wheel and up-down buttons, and the drop-down
// calculator; with the rules free of any window (format conversion, clamping, rounding,
// regrouping and checking typed text) beside it.
#include <cmath>

#include "grid/CalculatorEh.h"
#include "grid/DBCtrlsEh.h"
#include "system/Format.h"
#include "system/ScopeGuard.h"

// ---- rules ----

String DisplayFormatToEditFormatEh(const String& DisplayFormat) {
  // Builds the edit format from a display format: quoted literals are skipped, only the first
  // section before ';' counts, an exponent 'E+' and its zeros are dropped, and only the digit,
  // grouping and point characters are kept. For example, "#,##0.00;(#,##0.00)" gives "#,##0.00".
  // Once five exponent zeros have been skipped in total, the result so far is returned.
  String result;
  int zeros = 0;
  const int n = DisplayFormat.size();
  for (int i = 0; i < n; ++i) {
    const QChar c = DisplayFormat[i];
    if (c == '"' || c == '\'') {
      // An unclosed quote ends the scan, so everything after it is dropped.
      const int close = DisplayFormat.indexOf(c, i + 1);
      if (close < 0) break;
      i = close;
      continue;
    }
    if (c == ';') break;
    if ((c == 'E' || c == 'e') && i + 1 < n && DisplayFormat[i + 1] == '+') {
      ++i;
      while (i + 1 < n && DisplayFormat[i + 1] == '0') {
        ++i;
        if (++zeros >= 5) return result;
      }
      continue;
    }
    if (c == '#' || c == ',' || c == '.' || c == '0') result += c;
  }
  return result;
}

// Turns typed or pasted text into text the float parser accepts. Surrounding control characters
// and spaces are trimmed, and thousand separators are removed. A '.' or ',' that is not the
// thousand separator becomes the decimal separator. With decimal ',' and thousand ' ', "1 234.5"
// gives "1234,5".
String TextToValTextEh(const String& Text) {
  const TFormatSettings& fs = FormatSettings();
  int from = 0, to = Text.size();
  while (from < to && Text[from].unicode() <= 32) ++from;
  while (to > from && Text[to - 1].unicode() <= 32) --to;
  String result = Text.mid(from, to - from);
  // The check stops the decimal separator from being removed when both settings are the same
  // character.
  if (fs.DecimalSeparator != fs.ThousandSeparator) result.remove(fs.ThousandSeparator);
  if (fs.DecimalSeparator != '.' && fs.ThousandSeparator != '.') result.replace('.', fs.DecimalSeparator);
  if (fs.DecimalSeparator != ',' && fs.ThousandSeparator != ',') result.replace(',', fs.DecimalSeparator);
  return result;
}

// Gives X unchanged when it is not finite or when more than 37 places are asked for. With the
// default rounding mode, nearbyint rounds halves to even, so 1.25 at one place scales to 12.5,
// rounds to 12 and gives 1.2.
double RoundToDecimalPlacesEh(double X, unsigned DecimalPlaces) {
  if (DecimalPlaces > 37 || !std::isfinite(X)) return X;
  const double scale = std::pow(10.0, double(DecimalPlaces));
  const double scaled = X * scale;
  // Beyond 2^53 every double is a whole number already; rounding there could only lose digits.
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 9007199254740992.0) return X;
  return std::nearbyint(scaled) / scale;
}

// Min < Max clamps to both ends. When Min > Max, a zero Max keeps only the lower bound and a zero
// Min keeps only the upper bound. For example, Min 5 and Max 0 turn 3 into 5. Equal bounds, or two
// non-zero bounds in the wrong order, apply no range. The result is always rounded to
// DecimalPlaces.
double CheckNumberValueEh(double X, double MinValue, double MaxValue, unsigned DecimalPlaces) {
  if (MinValue < MaxValue) {
    X = std::clamp(X, MinValue, MaxValue);
  } else if (MinValue > MaxValue) {
    if (MaxValue == 0)
      X = std::max(X, MinValue);
    else if (MinValue == 0)
      X = std::min(X, MaxValue);
  }
  return RoundToDecimalPlacesEh(X, DecimalPlaces);
}

// Regroups the integer digits with thousand separators when the edit format groups. With
// separators '.' and ',', the text "-1234567.5" keeps its sign, splits at the point and gives
// "-1,234,567.5". A lone "-" is returned as it is, so the user can go on typing a negative number.
String ReformatNumberTextEh(const String& Text, const String& EditFormat) {
  if (Text == QStringLiteral("-")) return Text;
  const TFormatSettings& fs = FormatSettings();
  String text = TextToValTextEh(Text);
  int end = text.size();
  // The integer part ends at the decimal separator or at the exponent, whichever comes first.
  for (int i = 0; i < text.size(); ++i)
    if (text[i] == fs.DecimalSeparator || text[i] == 'E' || text[i] == 'e') {
      end = i;
      break;
    }
  const int sign = !text.isEmpty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  // Without ',' in the edit format, the normalized text comes back with any separators already
  // removed.
  if (!EditFormat.contains(',')) return text;
  String digits = text.mid(sign, end - sign);
  String grouped;
  for (int i = 0; i < digits.size(); ++i) {
    // A separator goes before each digit whose count of remaining digits is a multiple of three.
    // For seven digits, that is before indexes 1 and 4.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += fs.ThousandSeparator;
    grouped += digits[i];
  }
  return text.left(sign) + grouped + text.mid(end);
}

// Decides whether text may stand in the edit while it is typed. It checks no more than
// DecimalPlaces digits after the separator (the exponent is not counted), only number characters,
// and no minus sign when the range is non-negative. An empty text is accepted.
bool IsValidNumberTextEh(const String& Text, unsigned DecimalPlaces, double MinValue, double MaxValue) {
  const QChar separator = FormatSettings().DecimalSeparator;
  const String text = TextToValTextEh(Text);
  const int at = text.indexOf(separator);
  if (at >= 0) {
    int end = text.size();
    for (int i = at + 1; i < text.size(); ++i)
      if (text[i] == 'E' || text[i] == 'e') {
        end = i;
        break;
      }
    // With DecimalPlaces 2, "12.345" has 6 - 2 - 1 = 3 fraction digits and is refused.
    if (unsigned(end - at - 1) > DecimalPlaces) return false;
  }
  if (text.isEmpty()) return true;
  for (QChar c : text)
    if (c != separator && !c.isDigit() && c != '+' && c != '-' && c != 'E' && c != 'e') return false;
  // A range such as 0..100 forbids negative input. A zero or negative MaxValue allows it.
  const bool nonNegativeRange = MinValue >= 0 && MaxValue > 0;
  if (text == QStringLiteral("+")) return true;
  if (text == QStringLiteral("-")) return !nonNegativeRange;
  double value = 0;
  // A number being typed may end in its separator or an unfinished exponent.
  if (!TryStrToFloat(text, value) && !TryStrToFloat(text + "0", value)) return false;
  // A leading '-' is refused in a non-negative range even when it parses as zero, as "-0" does.
  return !(nonNegativeRange && (value < 0 || text.startsWith('-')));
}

// ---- the control ----

TCustomDBNumberEditEh::TCustomDBNumberEditEh(TComponent* AOwner) : TCustomDBEditEh(AOwner) {
  // The edit button is created before DataChanged. DataChanged then builds the edit format and
  // loads the first value, so the control opens showing the field's data.
  RecreateEditButton();
  TCustomMaskEdit::SetMaxLength(0);
  SetTextAlignment(taRightJustify);
  DataChanged();
}

TCustomDBNumberEditEh::~TCustomDBNumberEditEh() = default;

TEditButtonEh* TCustomDBNumberEditEh::CreateEditButton() {
  return new TDropDownEditButtonEh(static_cast<TWinControl*>(this));
}

TAlignment TCustomDBNumberEditEh::DefaultAlignment() {
  // A bound field decides the alignment. Without one, numbers are right-aligned.
  return GetField() ? GetField()->GetAlignment() : taRightJustify;
}

String TCustomDBNumberEditEh::GetDisplayFormat() const {
  // A format set on the edit wins over a field's format. With neither, the display format is
  // empty.
  if (FDisplayFormatAssigned) return FDisplayFormat;
  if (auto* numeric = dynamic_cast<TNumericField*>(GetField())) return numeric->GetDisplayFormat();
  return String();
}

void TCustomDBNumberEditEh::SetDisplayFormat(const String& Value) {
  // The Assigned flag makes an explicitly set empty format override the field's format.
  FDisplayFormat = Value;
  FDisplayFormatAssigned = true;
  Invalidate();
  DataChanged();
}

bool TCustomDBNumberEditEh::GetCurrency() const {
  if (FCurrencyAssigned) return FCurrency;
  if (auto* floatField = dynamic_cast<TFloatField*>(GetField())) return floatField->GetCurrency();
  return false;
}

void TCustomDBNumberEditEh::SetCurrency(bool Value) {
  FCurrency = Value;
  FCurrencyAssigned = true;
  Invalidate();
  DataChanged();
}

void TCustomDBNumberEditEh::SetDecimalPlaces(unsigned Value) {
  // DataChanged reloads the value, so the text is redrawn with the new number of places.
  FDecimalPlaces = Value;
  DataChanged();
  Invalidate();
}

double TCustomDBNumberEditEh::GetMaxValue() const {
  if (FMaxAssigned) return FMaxValue;
  if (auto* integer = dynamic_cast<TIntegerField*>(GetField())) return integer->GetMaxValue();
  if (auto* floatField = dynamic_cast<TFloatField*>(GetField())) return floatField->GetMaxValue();
  return 0;
}

double TCustomDBNumberEditEh::GetMinValue() const {
  if (FMinAssigned) return FMinValue;
  if (auto* integer = dynamic_cast<TIntegerField*>(GetField())) return integer->GetMinValue();
  if (auto* floatField = dynamic_cast<TFloatField*>(GetField())) return floatField->GetMinValue();
  return 0;
}

void TCustomDBNumberEditEh::SetMaxValue(double Value) {
  // Setting the same value twice does nothing, but the first assignment of any value counts, even
  // of 0.
  if (FMaxAssigned && FMaxValue == Value) return;
  FMaxValue = Value;
  FMaxAssigned = true;
  // During loading, or while the edit is bound to a dataset, the new bound only takes effect at
  // the next check.
  if (!InState(csLoading) && DataIndepended()) UpdateData();
}

void TCustomDBNumberEditEh::SetMinValue(double Value) {
  if (FMinAssigned && FMinValue == Value) return;
  FMinValue = Value;
  FMinAssigned = true;
  if (!InState(csLoading) && DataIndepended()) UpdateData();
}

double TCustomDBNumberEditEh::CheckValue(double X) const {
  // The field's range is only reported; the range checked is the one set on the edit.
  return CheckNumberValueEh(X, FMinValue, FMaxValue, FDecimalPlaces);
}

// Picks the text shown without focus in this order: display format first, then currency with the
// locale's currency decimals, then the general float form.
String TCustomDBNumberEditEh::FormatDisplayText(double X) const {
  const String format = GetDisplayFormat();
  if (!format.isEmpty()) return FormatFloat(format, X);
  if (GetCurrency()) return CurrToStrF(Currency(X), ffCurrency, FormatSettings().CurrencyDecimals);
  return FloatToStr(X);
}

String TCustomDBNumberEditEh::GetDisplayText() {
  // A clear value shows empty text, not 0.
  if (FValue.IsClear()) return String();
  return FormatDisplayText(FValue.ToDouble());
}

void TCustomDBNumberEditEh::BuildEditFormat() {
  // The currency edit format (grouping plus the locale's currency decimals) is used only when
  // currency is on and no display format is set.
  if (!GetDisplayFormat().isEmpty() || !GetCurrency())
    FEditFormat = DisplayFormatToEditFormatEh(GetDisplayFormat());
  else
    FEditFormat = ",#." + String(FormatSettings().CurrencyDecimals, QChar('0'));
}

// Stores a value and writes its text. A focused edit on a field that can be changed gets the edit
// format with regrouping. Otherwise it gets the display text. Only a non-clear value marks the
// data link as modified.
void TCustomDBNumberEditEh::InternalSetValue(const Variant& AValue) {
  if (AValue.IsClear()) {
    FValue = Null();
    SetControlText(String());
    return;
  }
  const double x = AValue.ToDouble();
  FValue = Variant(x);
  FDataLink->Modified();
  const bool editing = GetFocusedEh() && (!GetField() || GetField()->GetCanModify());
  if (editing) {
    const String text = FEditFormat.isEmpty() ? FloatToStr(x) : FormatFloat(FEditFormat, x);
    SetControlText(ReformatNumberTextEh(text, FEditFormat));
  } else {
    SetControlText(GetDisplayText());
  }
}

void TCustomDBNumberEditEh::InternalSetText(const String& AText) {
  // Blank or whitespace-only text clears the value. Other text goes through StrToFloat, so text
  // that does not parse raises instead of clearing.
  if (AText.trimmed().isEmpty()) {
    InternalSetValue(Null());
    return;
  }
  InternalSetValue(Variant(StrToFloat(TextToValTextEh(AText))));
}

// Regroups the text while keeping the caret at the same distance from the end. Typing a fourth
// digit into "123" with the caret at the end gives "1,234", with the caret still at the end.
void TCustomDBNumberEditEh::ReformatEditText(const String& NewText) {
  const String result = ReformatNumberTextEh(NewText, FEditFormat);
  const String current = GetText();
  // Leaving unchanged text alone stops SetControlText from firing Change again for nothing.
  if (result == current) return;
  const int fromEnd = current.size() - GetSelStart();
  SetControlText(result);
  if (HandleAllocated() && Focused()) SetSelStart(std::max(0, int(result.size()) - fromEnd));
}

// Turns the current text into FValue, clamped and rounded. A lone sign counts as 0 within the
// range, and text that does not parse gives a clear value.
void TCustomDBNumberEditEh::UpdateValueFromText() {
  const String text = TextToValTextEh(GetText());
  if (text.isEmpty()) {
    FValue = Null();
    return;
  }
  if (text == QStringLiteral("+") || text == QStringLiteral("-")) {
    FValue = Variant(CheckValue(0));
    return;
  }
  double value = 0;
  FValue = TryStrToFloat(text, value) ? Variant(CheckValue(value)) : Null();
}

void TCustomDBNumberEditEh::Change() {
  // Text the control writes itself is already formatted. Only user edits are regrouped and parsed
  // here, before the base Change reports them.
  if (!InternalTextSetting()) {
    ReformatEditText(GetText());
    UpdateValueFromText();
  }
  TCustomDBEditEh::Change();
}

void TCustomDBNumberEditEh::InternalUpdatePostData() { FDataLink->SetValue(FValue); }

void TCustomDBNumberEditEh::DataChanged() {
  // The edit format is rebuilt first, because InternalSetValue uses it to write the text of the
  // value loaded next.
  BuildEditFormat();
  if (TField* field = GetField()) {
    SetTextAlignment(GetAlignment());
    InternalSetValue(field->GetAsVariant());
  } else if (DataIndepended()) {
    InternalSetValue(FDataLink->GetDataIndependentValue());
  } else {
    InternalSetValue(Null());
  }
  UpdateControlReadOnly();
  // Loading a value from the source never counts as a user modification.
  SetModified(false);
}

bool TCustomDBNumberEditEh::IsValidChar(QChar InputChar) {
  String text = GetText();
  const int start = GetSelStart();
  // Checks the text as it would be after the key replaced the selection, not the key on its own.
  text.replace(start, GetSelLength(), String(InputChar));
  return IsValidNumberTextEh(text, FDecimalPlaces, FMinValue, FMaxValue);
}

void TCustomDBNumberEditEh::IncrementValue(bool Up) {
  // A zero increment or an edit that cannot be modified makes stepping do nothing.
  if (FIncrement == 0 || !EditCanModify()) return;
  double value = FIncrement;
  // An empty value steps to FIncrement itself in both directions. Otherwise, for example, 9.8 +
  // 0.5 is clamped to 10 when the maximum is 10.
  if (!FValue.IsClear()) value = Up ? FValue.ToDouble() + FIncrement : FValue.ToDouble() - FIncrement;
  InternalSetValue(Variant(CheckValue(value)));
  if (GetFocusedEh()) SelectAll();
}

void TCustomDBNumberEditEh::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomDBEditEh::KeyDown(Key, Shift);
  // The base handler runs first. Up and Down step the value only while the calculator is closed,
  // and the key is then eaten.
  if ((Key == VK_UP || Key == VK_DOWN) && !GetReadOnly() && !FDroppedDown) {
    IncrementValue(Key == VK_UP);
    Key = 0;
  }
}

void TCustomDBNumberEditEh::KeyPress(Char& Key) {
  const ushort k = Key.unicode();
  // Backspace right after a thousand separator only moves the caret over it. Deleting it alone
  // would be undone by the regrouping in Change.
  if (k == 8 && GetSelLength() == 0 && GetSelStart() > 0 &&
      GetText()[GetSelStart() - 1] == FormatSettings().ThousandSeparator) {
    SetSelStart(GetSelStart() - 1);
    Key = QChar(0);
    return;
  }
  // Either point key types the locale's decimal separator.
  if (Key == '.' || Key == ',') Key = FormatSettings().DecimalSeparator;
  // Control characters below 32 skip the check, so editing keys still work.
  if (k >= 32 && !IsValidChar(Key)) {
    Key = QChar(0);
    return;
  }
  TCustomDBEditEh::KeyPress(Key);
}

bool TCustomDBNumberEditEh::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  // While the calculator is open, the wheel belongs to it.
  if (FDroppedDown && FCalculator) return FCalculator->DoMouseWheelDown(Shift, MousePos);
  // The wheel steps only without modifier keys and only once the data link agrees to edit. The
  // event is reported as handled in every case.
  if (Shift.Empty() && !GetReadOnly() && FDataLink->Edit()) IncrementValue(false);
  return true;
}

bool TCustomDBNumberEditEh::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (FDroppedDown && FCalculator) return FCalculator->DoMouseWheelUp(Shift, MousePos);
  if (Shift.Empty() && !GetReadOnly() && FDataLink->Edit()) IncrementValue(true);
  return true;
}

void TCustomDBNumberEditEh::WMPaste(TWMPaste& Message) {
  const String saved = GetText();
  try {
    TCustomDBEditEh::WMPaste(Message);
    const String text = TextToValTextEh(GetText());
    double value = 0;
    // StrToFloat is called here only to raise for text that does not parse. That sends control to
    // the handler below, which puts the old text back.
    if (!text.isEmpty() && text != "+" && text != "-" && !TryStrToFloat(text, value)) StrToFloat(text);
    UpdateValueFromText();
  } catch (const Exception&) {
    // A paste that is no number gives the previous text back.
    SetControlText(saved);
    UpdateValueFromText();
    SelectAll();
    if (CanFocus() && !Focused() && GetShowing()) SetFocus();
  }
}

// ---- the drop-down calculator ----

TPopupCalculatorEh* TCustomDBNumberEditEh::GetDropDownCalculator() {
  if (!FCalculator) {
    // The calculator is created on first use, owned by the edit, and kept hidden until a
    // drop-down.
    FCalculator = new TPopupCalculatorEh(this);
    FCalculator->SetVisible(false);
  }
  return FCalculator;
}

void TCustomDBNumberEditEh::ButtonDown(bool IsDownButton) {
  const TEditButtonStyleEh style = FEditButton->GetStyle();
  // With the up-down button styles the button steps the value instead of dropping anything down.
  if (style == ebsUpDownEh || style == ebsAltUpDownEh) {
    if (!GetReadOnly()) IncrementValue(!IsDownButton);
    return;
  }
  TCustomDBEditEh::ButtonDown(IsDownButton);
}

void TCustomDBNumberEditEh::DropDown() {
  TCustomDBEditEh::DropDown();
  // A drop-down that is already open, possibly opened by the base call, is left as it is.
  if (FDroppedDown) return;
  if (OnDropDown) OnDropDown(this);
  TPopupCalculatorEh* calculator = GetDropDownCalculator();
  // An empty value opens the calculator at 0.
  calculator->SetValue(FValue.IsClear() ? Variant(0.0) : FValue);
  calculator->SetFlat(GetFlat());
  calculator->HandleNeeded();
  const TPoint topLeft = ClientToScreen(Point(0, 0));
  const TRect host = Rect(topLeft.X, topLeft.Y, topLeft.X + GetWidth(), topLeft.Y + GetHeight());
  // The popup lines up with the right edge of the edit, or the left edge for right-to-left layout.
  const TPoint at = AlignDropDownWindowRect(host, calculator, UseRightToLeftAlignment() ? daLeft : daRight);
  // SWP_NOACTIVATE keeps focus in the edit, so WndProc can pass keystrokes on to the calculator.
  SetWindowPos(calculator, HWND_TOP, at.X, at.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  FDroppedDown = true;
  SetSelLength(0);
}

void TCustomDBNumberEditEh::CloseUp(bool Accept) {
  // Without an open calculator, only the base close-up runs.
  if (!FDroppedDown || !FCalculator) {
    TCustomDBEditEh::CloseUp(Accept);
    return;
  }
  // Any mouse capture, such as a button held in the calculator, is cancelled before the popup is
  // hidden.
  if (TControl* captured = GetCaptureControl()) captured->Perform(WM_CANCELMODE, 0, 0);
  ShowWindow(FCalculator, SW_HIDE);
  FDroppedDown = false;
  TCustomDBEditEh::CloseUp(Accept);
  PostMessage(CM_DROPDOWNCLOSEDEH, 0, 0);
  // The calculator's value is taken only when accepting and only after the data link enters edit.
  // Non-numeric variant types are ignored.
  if (Accept && !GetReadOnly() && FDataLink->Edit()) {
    const Variant value = FCalculator->GetValue();
    switch (value.VarType()) {
      case varSmallint:
      case varInteger:
      case varSingle:
      case varDouble:
      case varCurrency: InternalSetValue(value); break;
      default: break;  // the error state has no value to take
    }
    if (GetFocusedEh()) SelectAll();
  }
  if (OnCloseUp) OnCloseUp(this, Accept);
}

void TCustomDBNumberEditEh::WndProc(TMessage& Message) {
  // While the calculator is open, the edit forwards input to it and closes it when focus or the
  // mouse leaves both controls.
  if (FDroppedDown && FCalculator) {
    switch (Message.Msg) {
      case WM_CHAR: {
        const WORD key = WORD(Message.WParam);
        // Escape (27) closes without accepting.
        if (key == 27) {
          CloseUp(false);
          return;
        }
        // Return goes to the calculator only: it computes a pending result first and closes,
        // accepting, once the equal key reads "Ok".
        if (key == 8 || key == 13 || (key >= 32 && key <= 126) || key == 3 || key == 22) {
          FCalculator->Perform(WM_CHAR, Message.WParam, Message.LParam);
          return;
        }
        break;
      }
      case WM_KEYDOWN:
        if (Message.WParam == VK_DELETE) {
          FCalculator->Perform(WM_KEYDOWN, Message.WParam, Message.LParam);
          return;
        }
        break;
      case CM_WANTSPECIALKEY:
        // Answering 1 makes Return and Escape arrive here as characters instead of being taken by
        // the form.
        if (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE) {
          Message.Result = 1;
          return;
        }
        break;
      case WM_KILLFOCUS:
        // Focus moving into the calculator itself keeps it open. Any other loss of focus cancels
        // it.
        if (reinterpret_cast<TWinControl*>(Message.WParam) != FCalculator) CloseUp(false);
        break;
      case CM_CANCELMODE: {
        auto* sender = reinterpret_cast<TControl*>(Message.LParam);
        // Clicks on the calculator, on its children, or on child controls of this edit keep the
        // popup open. Anything else cancels it.
        const bool inside = sender == FCalculator || (sender && sender != this && ContainsControl(sender)) ||
                            (sender && FCalculator->ContainsControl(sender));
        if (!inside) CloseUp(false);
        break;
      }
      default: break;
    }
  }
  TCustomDBEditEh::WndProc(Message);
}
