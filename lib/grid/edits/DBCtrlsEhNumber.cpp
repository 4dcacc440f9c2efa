// TCustomDBNumberEditEh: a floating-point value with display and edit formats, a range,
// rounding to decimal places, stepping by keys, wheel and up-down buttons, and the drop-down
// calculator; with the rules free of any window (format conversion, clamping, rounding,
// regrouping and checking typed text) beside it.
#include "grid/edits/DBCtrlsEh.h"

#include "grid/edits/CalculatorEh.h"
#include "system/Format.h"
#include "system/ScopeGuard.h"

#include <cmath>

// ---- rules ----

String DisplayFormatToEditFormat(const String& displayFormat) {
  // Keeps only the digit, grouping and decimal characters of the first section, dropping quoted
  // literals and the exponent part; for example "#,##0.00 EUR" gives "#,##0.00", since the E is
  // not followed by '+'. A quote with no closing partner ends the scan.
  String result;
  int zeros = 0;
  const int n = displayFormat.size();
  for (int i = 0; i < n; ++i) {
    const QChar c = displayFormat[i];
    if (c == '"' || c == '\'') {
      const int close = displayFormat.indexOf(c, i + 1);
      if (close < 0) break;
      i = close;
      continue;
    }
    if (c == ';') break;
    if ((c == 'E' || c == 'e') && i + 1 < n && displayFormat[i + 1] == '+') {
      ++i;
      while (i + 1 < n && displayFormat[i + 1] == '0') {
        ++i;
        // The zero count runs across every exponent met, and once it reaches five the scan stops
        // and returns what it has so far.
        if (++zeros >= 5) return result;
      }
      continue;
    }
    if (c == '#' || c == ',' || c == '.' || c == '0') result += c;
  }
  return result;
}

// Trims characters up to code 32 at both ends. It then drops the thousand separator and maps
// whichever of '.' and ',' is not the thousand separator to the decimal separator. With decimal
// ',' and thousand '.', "1.234,5" becomes "1234,5"; with decimal '.' and thousand ',', "1,234.5"
// becomes "1234.5".
String TextToValText(const String& text) {
  const TFormatSettings& fs = FormatSettings();
  int from = 0, to = text.size();
  while (from < to && text[from].unicode() <= 32) ++from;
  while (to > from && text[to - 1].unicode() <= 32) --to;
  String result = text.mid(from, to - from);
  if (fs.DecimalSeparator != fs.ThousandSeparator) result.remove(fs.ThousandSeparator);
  if (fs.DecimalSeparator != '.' && fs.ThousandSeparator != '.') result.replace('.', fs.DecimalSeparator);
  if (fs.DecimalSeparator != ',' && fs.ThousandSeparator != ',') result.replace(',', fs.DecimalSeparator);
  return result;
}

double RoundToDecimalPlacesEh(double x, unsigned decimalPlaces) {
  // More than 37 places, NaN and infinities come back unchanged.
  if (decimalPlaces > 37 || !std::isfinite(x)) return x;
  const double scale = std::pow(10.0, double(decimalPlaces));
  const double scaled = x * scale;
  // Beyond 2^53 every double is a whole number already; rounding there could only lose digits.
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 9007199254740992.0) return x;
  // nearbyint follows the current rounding mode, which by default rounds ties to even: 1.25 to one
  // place scales to 12.5, rounds to 12 and gives 1.2.
  return std::nearbyint(scaled) / scale;
}

// When min is below max, the value is clamped to both bounds. When min is above max, max 0 keeps
// only the lower bound (min 5, max 0 turns 3 into 5 and leaves 100) and min 0 keeps only the upper
// bound. Equal bounds, or inverted bounds with neither at zero, leave the value unclamped.
// Rounding always follows.
double CheckNumberValueEh(double x, double minValue, double maxValue, unsigned decimalPlaces) {
  if (minValue < maxValue) {
    x = std::clamp(x, minValue, maxValue);
  } else if (minValue > maxValue) {
    if (maxValue == 0)
      x = std::max(x, minValue);
    else if (minValue == 0)
      x = std::min(x, maxValue);
  }
  return RoundToDecimalPlacesEh(x, decimalPlaces);
}

String ReformatNumberTextEh(const String& source, const String& editFormat) {
  // A lone minus is passed through so typing can start with a sign.
  if (source == QStringLiteral("-")) return source;
  const TFormatSettings& fs = FormatSettings();
  String text = TextToValText(source);
  // The integer part ends at the decimal separator or at an exponent mark.
  int end = text.size();
  for (int i = 0; i < text.size(); ++i)
    if (text[i] == fs.DecimalSeparator || text[i] == 'E' || text[i] == 'e') {
      end = i;
      break;
    }
  const int sign = !text.isEmpty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  // Without ',' in the edit format, the text only gets normalised and is not grouped.
  if (!editFormat.contains(',')) return text;
  String digits = text.mid(sign, end - sign);
  String grouped;
  // Separators go before every digit whose count to the end is a multiple of three. "-1234567.5"
  // gives digits "1234567" and returns "-1,234,567.5".
  for (int i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += fs.ThousandSeparator;
    grouped += digits[i];
  }
  return text.left(sign) + grouped + text.mid(end);
}

bool IsValidNumberTextEh(const String& source, unsigned decimalPlaces, double minValue, double maxValue) {
  const QChar separator = FormatSettings().DecimalSeparator;
  const String text = TextToValText(source);
  const int at = text.indexOf(separator);
  // The digits between the separator and any exponent must not exceed decimalPlaces: with 2
  // places, "3.456" fails, while "12." passes even with 0 places.
  if (at >= 0) {
    int end = text.size();
    for (int i = at + 1; i < text.size(); ++i)
      if (text[i] == 'E' || text[i] == 'e') {
        end = i;
        break;
      }
    if (unsigned(end - at - 1) > decimalPlaces) return false;
  }
  if (text.isEmpty()) return true;
  for (QChar c : text)
    if (c != separator && !c.isDigit() && c != '+' && c != '-' && c != 'E' && c != 'e') return false;
  // A range with min at least 0 and max above 0 forbids a leading minus and negative values. Other
  // bounds are not checked here; CheckValue applies them later.
  const bool nonNegativeRange = minValue >= 0 && maxValue > 0;
  // A lone sign is accepted as a partial entry while typing.
  if (text == QStringLiteral("+")) return true;
  if (text == QStringLiteral("-")) return !nonNegativeRange;
  double value = 0;
  if (!TryStrToFloat(text, value)) return false;
  return !(nonNegativeRange && (value < 0 || text.startsWith('-')));
}

// ---- the control ----

TCustomDBNumberEditEh::TCustomDBNumberEditEh(TComponent* aOwner) : TCustomDBEditEh(aOwner) {
  RecreateEditButton();
  TCustomMaskEdit::SetMaxLength(0);
  SetTextAlignment(taRightJustify);
  // Loads the first value, which also builds the edit format that InternalSetValue uses.
  DataChanged();
}

TCustomDBNumberEditEh::~TCustomDBNumberEditEh() = default;

TEditButtonEh* TCustomDBNumberEditEh::CreateEditButton() {
  return new TDropDownEditButtonEh(static_cast<TWinControl*>(this));
}

TAlignment TCustomDBNumberEditEh::DefaultAlignment() {
  return GetField() ? GetField()->GetAlignment() : taRightJustify;
}

String TCustomDBNumberEditEh::GetDisplayFormat() const {
  // An explicitly set format wins over the field's. Without either, the result is empty and
  // FormatDisplayText falls back to currency or plain text.
  if (FDisplayFormatAssigned) return FDisplayFormat;
  TField* field = GetField();
  if (auto* numeric = dynamic_cast<TNumericField*>(field)) return numeric->GetDisplayFormat();
  if (auto* dateTime = dynamic_cast<TDateTimeField*>(field)) return dateTime->GetDisplayFormat();
  if (auto* timeStamp = dynamic_cast<TSQLTimeStampField*>(field)) return timeStamp->GetDisplayFormat();
  if (auto* aggregate = dynamic_cast<TAggregateField*>(field)) return aggregate->GetDisplayFormat();
  return String();
}

void TCustomDBNumberEditEh::SetDisplayFormat(const String& value) {
  FDisplayFormat = value;
  FDisplayFormatAssigned = true;
  Invalidate();
  DataChanged();
}

bool TCustomDBNumberEditEh::GetCurrency() const {
  // An explicit Currency setting wins; otherwise the field's currency flag is used, and false
  // without a matching field.
  if (FCurrencyAssigned) return FCurrency;
  TField* field = GetField();
  if (auto* bcd = dynamic_cast<TBCDField*>(field)) return bcd->GetCurrency();  // FMTBCD fields too
  if (auto* floatField = dynamic_cast<TFloatField*>(field)) return floatField->GetCurrency();
  if (auto* aggregate = dynamic_cast<TAggregateField*>(field)) return aggregate->GetCurrency();
  return false;
}

void TCustomDBNumberEditEh::SetCurrency(bool value) {
  FCurrency = value;
  FCurrencyAssigned = true;
  Invalidate();
  DataChanged();
}

void TCustomDBNumberEditEh::SetDecimalPlaces(unsigned value) {
  FDecimalPlaces = value;
  DataChanged();
  Invalidate();
}

double TCustomDBNumberEditEh::GetMaxValue() const {
  // An explicitly set bound wins; otherwise the field's bound is reported, or 0 without a numeric
  // field.
  if (FMaxAssigned) return FMaxValue;
  if (auto* integer = dynamic_cast<TIntegerField*>(GetField())) return integer->GetMaxValue();
  if (auto* bcd = dynamic_cast<TBCDField*>(GetField())) return bcd->GetMaxValue().ToDouble();
  if (auto* floatField = dynamic_cast<TFloatField*>(GetField())) return floatField->GetMaxValue();
  return 0;
}

double TCustomDBNumberEditEh::GetMinValue() const {
  if (FMinAssigned) return FMinValue;
  if (auto* integer = dynamic_cast<TIntegerField*>(GetField())) return integer->GetMinValue();
  if (auto* bcd = dynamic_cast<TBCDField*>(GetField())) return bcd->GetMinValue().ToDouble();
  if (auto* floatField = dynamic_cast<TFloatField*>(GetField())) return floatField->GetMinValue();
  return 0;
}

void TCustomDBNumberEditEh::SetMaxValue(double value) {
  // An unchanged value that was already assigned is ignored. A data-independent edit outside
  // loading re-posts its value through UpdateData.
  if (FMaxAssigned && FMaxValue == value) return;
  FMaxValue = value;
  FMaxAssigned = true;
  if (!InState(csLoading) && DataIndepended()) UpdateData();
}

void TCustomDBNumberEditEh::SetMinValue(double value) {
  if (FMinAssigned && FMinValue == value) return;
  FMinValue = value;
  FMinAssigned = true;
  if (!InState(csLoading) && DataIndepended()) UpdateData();
}

double TCustomDBNumberEditEh::CheckValue(double x) const {
  // The field's range is only reported; the range checked is the one set on the edit.
  return CheckNumberValueEh(x, FMinValue, FMaxValue, FDecimalPlaces);
}

String TCustomDBNumberEditEh::FormatDisplayText(double x) const {
  // Precedence: display format, then currency with the locale's currency decimals, then plain
  // FloatToStr.
  const String format = GetDisplayFormat();
  if (!format.isEmpty()) return FormatFloat(format, x);
  if (GetCurrency()) return CurrToStrF(Currency(x), ffCurrency, FormatSettings().CurrencyDecimals);
  return FloatToStr(x);
}

String TCustomDBNumberEditEh::GetDisplayText() {
  if (FValue.IsClear()) return String();
  return FormatDisplayText(FValue.ToDouble());
}

void TCustomDBNumberEditEh::BuildEditFormat() {
  // A currency edit without a display format groups with the locale's currency decimals; 2
  // decimals give ",#.00". Any other case derives the format from the display format, and an empty
  // one yields an empty edit format.
  if (!GetDisplayFormat().isEmpty() || !GetCurrency())
    FEditFormat = DisplayFormatToEditFormat(GetDisplayFormat());
  else
    FEditFormat = ",#." + String(FormatSettings().CurrencyDecimals, QChar('0'));
}

void TCustomDBNumberEditEh::InternalSetValue(const Variant& aValue) {
  if (aValue.IsClear()) {
    FValue = Null();
    SetControlText(String());
    return;
  }
  const double x = aValue.ToDouble();
  FValue = Variant(x);
  // The data link is marked modified for every non-empty value set here, including loads from
  // DataChanged.
  FDataLink->Modified();
  // While the control is focused and the field can be changed, the text uses the edit format,
  // regrouped. Otherwise it shows the display text, such as a currency string.
  const bool editing = GetFocusedEh() && (!GetField() || GetField()->GetCanModify());
  if (editing) {
    const String text = FEditFormat.isEmpty() ? FloatToStr(x) : FormatFloat(FEditFormat, x);
    SetControlText(ReformatNumberTextEh(text, FEditFormat));
  } else {
    SetControlText(GetDisplayText());
  }
}

void TCustomDBNumberEditEh::InternalSetText(const String& aText) {
  if (aText.trimmed().isEmpty()) {
    InternalSetValue(Null());
    return;
  }
  // Non-blank text goes straight to StrToFloat, with no TryStrToFloat fallback.
  InternalSetValue(Variant(StrToFloat(TextToValText(aText))));
}

void TCustomDBNumberEditEh::ReformatEditText(const String& newText) {
  const String result = ReformatNumberTextEh(newText, FEditFormat);
  const String current = GetText();
  if (result == current) return;
  // The caret keeps its distance from the end, so grouping added before it does not move it:
  // "1234" with the caret at 4 becomes "1,234" with the caret at 5.
  const int fromEnd = current.size() - GetSelStart();
  SetControlText(result);
  if (HandleAllocated() && Focused()) SetSelStart(std::max(0, int(result.size()) - fromEnd));
}

void TCustomDBNumberEditEh::UpdateValueFromText() {
  const String text = TextToValText(GetText());
  if (text.isEmpty()) {
    FValue = Null();
    return;
  }
  // A lone sign counts as zero, checked against the range; with min 5 and max 10 it gives 5.
  if (text == QStringLiteral("+") || text == QStringLiteral("-")) {
    FValue = Variant(CheckValue(0));
    return;
  }
  double value = 0;
  // The value is clamped and rounded, but the text stays as typed; unparsable text clears the
  // value.
  FValue = TryStrToFloat(text, value) ? Variant(CheckValue(value)) : Null();
}

void TCustomDBNumberEditEh::Change() {
  // Only user edits are regrouped and parsed, which happens before the base Change runs.
  if (!InternalTextSetting()) {
    ReformatEditText(GetText());
    UpdateValueFromText();
  }
  TCustomDBEditEh::Change();
}

// Posts the parsed and checked value, not the text.
void TCustomDBNumberEditEh::InternalUpdatePostData() { FDataLink->SetValue(FValue); }

void TCustomDBNumberEditEh::DataChanged() {
  // Must come first, because InternalSetValue formats with FEditFormat.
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
  SetModified(false);
}

bool TCustomDBNumberEditEh::IsValidChar(QChar inputChar) {
  String text = GetText();
  const int start = GetSelStart();
  // Checks the text the key would produce by replacing the selection. With 1 decimal place, typing
  // '4' after "12.3" gives "12.34", which is refused.
  text.replace(start, GetSelLength(), String(inputChar));
  return IsValidNumberTextEh(text, FDecimalPlaces, FMinValue, FMaxValue);
}

void TCustomDBNumberEditEh::IncrementValue(bool up) {
  // A zero increment does nothing. From an empty value the result is the increment itself,
  // whichever way the step goes.
  if (FIncrement == 0 || !EditCanModify()) return;
  double value = FIncrement;
  if (!FValue.IsClear()) value = up ? FValue.ToDouble() + FIncrement : FValue.ToDouble() - FIncrement;
  InternalSetValue(Variant(CheckValue(value)));
  if (GetFocusedEh()) SelectAll();
}

void TCustomDBNumberEditEh::KeyDown(WORD& key, TShiftState shift) {
  TCustomDBEditEh::KeyDown(key, shift);
  // The arrows step only while no drop-down is open; key is zeroed so the base handling stops
  // there.
  if ((key == VK_UP || key == VK_DOWN) && !GetReadOnly() && !FDroppedDown) {
    IncrementValue(key == VK_UP);
    key = 0;
  }
}

void TCustomDBNumberEditEh::KeyPress(Char& key) {
  const ushort k = key.unicode();
  // Backspace just after a thousand separator only moves the caret past it, since deleting the
  // separator alone would be regrouped back.
  if (k == 8 && GetSelLength() == 0 && GetSelStart() > 0 &&
      GetText()[GetSelStart() - 1] == FormatSettings().ThousandSeparator) {
    SetSelStart(GetSelStart() - 1);
    key = QChar(0);
    return;
  }
  // Either '.' or ',' is typed as the locale's decimal separator.
  if (key == '.' || key == ',') key = FormatSettings().DecimalSeparator;
  // Control characters below 32 skip the check.
  if (k >= 32 && !IsValidChar(key)) {
    key = QChar(0);
    return;
  }
  TCustomDBEditEh::KeyPress(key);
}

bool TCustomDBNumberEditEh::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
  // While the calculator is open, the wheel goes to it.
  if (FDroppedDown && FCalculator) return FCalculator->DoMouseWheelDown(shift, mousePos);
  // Steps only with no shift keys held and once the data link can enter edit mode; the wheel
  // counts as handled either way.
  if (shift.Empty() && !GetReadOnly() && FDataLink->Edit()) IncrementValue(false);
  return true;
}

bool TCustomDBNumberEditEh::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
  if (FDroppedDown && FCalculator) return FCalculator->DoMouseWheelUp(shift, mousePos);
  if (shift.Empty() && !GetReadOnly() && FDataLink->Edit()) IncrementValue(true);
  return true;
}

void TCustomDBNumberEditEh::WMPaste(TWMPaste& message) {
  const String saved = GetText();
  try {
    TCustomDBEditEh::WMPaste(message);
    const String text = TextToValText(GetText());
    double value = 0;
    // Text that TryStrToFloat rejects goes to StrToFloat so that its failure reaches the catch
    // below; an empty text or a lone sign is let through.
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
  // Created on first use and kept hidden until DropDown places it.
  if (!FCalculator) {
    FCalculator = new TPopupCalculatorEh(this);
    FCalculator->SetVisible(false);
  }
  return FCalculator;
}

void TCustomDBNumberEditEh::ButtonDown(bool isDownButton) {
  const TEditButtonStyleEh style = FEditButton->GetStyle();
  // Up-down button styles step the value instead of dropping down.
  if (style == ebsUpDownEh || style == ebsAltUpDownEh) {
    if (!GetReadOnly()) IncrementValue(!isDownButton);
    return;
  }
  TCustomDBEditEh::ButtonDown(isDownButton);
}

void TCustomDBNumberEditEh::DropDown() {
  TCustomDBEditEh::DropDown();
  // Stops if the base DropDown already left the control dropped down.
  if (FDroppedDown) return;
  if (OnDropDown) OnDropDown(this);
  TPopupCalculatorEh* calculator = GetDropDownCalculator();
  // An empty value opens the calculator at 0.
  calculator->SetValue(FValue.IsClear() ? Variant(0.0) : FValue);
  calculator->SetFlat(GetFlat());
  calculator->HandleNeeded();
  const TPoint topLeft = ClientToScreen(Point(0, 0));
  const TRect host = Rect(topLeft.X, topLeft.Y, topLeft.X + GetWidth(), topLeft.Y + GetHeight());
  // Aligned to the right edge, or to the left under right-to-left layout.
  const TPoint at = AlignDropDownWindowRect(host, calculator, UseRightToLeftAlignment() ? daLeft : daRight);
  // SWP_NOACTIVATE keeps the focus in the edit, whose WndProc then forwards keys to the
  // calculator.
  SetWindowPos(calculator, HWND_TOP, at.X, at.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  FDroppedDown = true;
  SetSelLength(0);
}

void TCustomDBNumberEditEh::CloseUp(bool accept) {
  if (!FDroppedDown || !FCalculator) {
    TCustomDBEditEh::CloseUp(accept);
    return;
  }
  // Releases any mouse capture before hiding, so no pending drag outlives the popup.
  if (TControl* captured = GetCaptureControl()) captured->Perform(WM_CANCELMODE, 0, 0);
  ShowWindow(FCalculator, SW_HIDE);
  // Cleared before the base CloseUp and the OnCloseUp event run.
  FDroppedDown = false;
  TCustomDBEditEh::CloseUp(accept);
  PostMessage(CM_DROPDOWNCLOSEDEH, 0, 0);
  if (accept && !GetReadOnly() && FDataLink->Edit()) {
    const Variant value = FCalculator->GetValue();
    // Only numeric variant types are taken over as the new value.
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
  // OnCloseUp fires for both accepted and cancelled closes.
  if (OnCloseUp) OnCloseUp(this, accept);
}

void TCustomDBNumberEditEh::WndProc(TMessage& message) {
  // While the calculator is open, the edit keeps the focus and routes keys to it.
  if (FDroppedDown && FCalculator) {
    switch (message.Msg) {
      case WM_CHAR: {
        const WORD key = WORD(message.WParam);
        // Escape closes without accepting.
        if (key == 27) {
          CloseUp(false);
          return;
        }
        // Return goes to the calculator only: it computes a pending result first and closes,
        // accepting, once the equal key reads "Ok".
        if (key == 8 || key == 13 || (key >= 32 && key <= 126) || key == 3 || key == 22) {
          FCalculator->Perform(WM_CHAR, message.WParam, message.LParam);
          return;
        }
        break;
      }
      case WM_KEYDOWN:
        if (message.WParam == VK_DELETE) {
          FCalculator->Perform(WM_KEYDOWN, message.WParam, message.LParam);
          return;
        }
        break;
      case CM_WANTSPECIALKEY:
        // Claims Return and Escape so they arrive here as characters and are not taken by the
        // form.
        if (message.WParam == VK_RETURN || message.WParam == VK_ESCAPE) {
          message.Result = 1;
          return;
        }
        break;
      case WM_KILLFOCUS:
        // Focus moving anywhere but the calculator closes without accepting.
        if (reinterpret_cast<TWinControl*>(message.WParam) != FCalculator) CloseUp(false);
        break;
      case CM_CANCELMODE: {
        auto* sender = reinterpret_cast<TControl*>(message.LParam);
        // Cancel-mode from the calculator or from a control inside the edit or the calculator
        // keeps the drop-down open; anything else closes it.
        const bool inside = sender == FCalculator || (sender && sender != this && ContainsControl(sender)) ||
                            (sender && FCalculator->ContainsControl(sender));
        if (!inside) CloseUp(false);
        break;
      }
      default: break;
    }
  }
  // Messages handled by a break above still reach the base WndProc.
  TCustomDBEditEh::WndProc(message);
}
