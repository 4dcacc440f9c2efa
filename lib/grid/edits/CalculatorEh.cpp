// The calculator panel and its drop-down form: the key logic (four operations, percent,
// reciprocal, square root, sign, backspace, clipboard), the display, the equal key that reads
// "=" while a result is pending and "Ok" otherwise, and the pop-up's closing through its owner.
#include "grid/edits/CalculatorEh.h"

#include "classes/ClassRegistry.h"
#include "classes/Filer.h"
#include "classes/FormResource.h"
#include "grid/edits/DBCtrlsEhConsts.h"
#include "system/Exceptions.h"
#include "system/Format.h"
#include "system/Math.h"
#include "system/ScopeGuard.h"
#include "system/ValueLimits.h"
#include "ui/Clipboard.h"
#include "ui/Forms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

/// The library's form resource of the calculator: its display, its keys and its client size.
const char* const kCalculatorResource = ":/forms/TCALCULATOREH.dfm";

// Runs the registration during static initialization, so the key classes are known before any
// calculator reads its resource.
const bool kGCalculatorEhRegistered = (RegisterCalculatorEhClasses(), true);

// Falls back to the library's default resolution when no Screen object exists.
int ScreenPixelsPerInchEh() { return Screen != nullptr ? Screen->GetPixelsPerInch() : ScreenPixelsPerInch; }

// Character 13 (Enter) counts as an operator, so ApplyOperator treats it like "=" and it becomes
// the pending operator.
bool IsOperatorKey(QChar key) { return key == QChar(13) || String("%*+-/=").contains(key); }

/// A client extent (not negative) scaled by numerator / denominator (both above 0) and rounded,
/// still in a window's range.
int ScaledClientExtent(int extent, int numerator, int denominator) {
  const std::int64_t scaled = (std::int64_t(extent) * numerator + denominator / 2) / denominator;
  return ClampControlSize(scaled);
}

}  // namespace

QChar TCalculatorEh::KeyOfTag(int tag) {
  static const char16_t kKeys[] = u"\0" u"789/SC456*%A123-R\b0I.+=";
  // Tags outside 1..23 give key 0, which ProcessKey ignores; inside, the tag indexes the string
  // directly, so tag 4 gives '/'.
  if (tag < 1 || tag > 23) return QChar(0);
  return QChar(kKeys[tag]);
}

void RegisterCalculatorEhClasses() {
  RegisterToolCtrlsEhClasses();
  RegisterClass<TSpeedButtonEh>();
}

TCalculatorEh::TCalculatorEh(TComponent* aOwner) : TCalculatorEh(aOwner, String::fromLatin1(kCalculatorResource)) {}

TCalculatorEh::TCalculatorEh(TComponent* aOwner, const String& resourcePath)
    : TCustomControl(aOwner), FPixelsPerInch(ScreenPixelsPerInchEh()) {
  // The resource is read before AdjustSize, because the size comes from the client size recorded
  // while reading.
  ReadFormResource(resourcePath);
  AdjustSize();
}

TCalculatorEh::~TCalculatorEh() = default;

namespace {

/// A part the calculator's resource must hold, by name and class.
template <class T>
T* PartOf(TComponent* calculator, const char* name) {
  auto* part = dynamic_cast<T*>(calculator->FindComponent(QString::fromLatin1(name)));
  // A resource without the part, or with a part of another class, raises EComponentError naming
  // it.
  if (part == nullptr) throw EComponentError(Format(DBCtrlsEhConsts::SCalcPartMissing, {QString::fromLatin1(name)}));
  return part;
}

}  // namespace

void TCalculatorEh::ReadFormResource(const String& resourcePath) {
  // Registration is repeated here so a reader never meets an unregistered key class, whatever the
  // order of static initialization.
  RegisterCalculatorEhClasses();
  ReadComponentResFile(resourcePath, this);
  FPanel1 = PartOf<TPanel>(this, "Panel1");
  FTextBox = PartOf<TLabel>(this, "TextBox");
  FSpEqual = PartOf<TSpeedButtonEh>(this, "spEqual");
  // The resource keeps its keys inactive; here they take the look of glyph buttons.
  for (int i = 0; i < GetComponentCount(); ++i) {
    auto* button = dynamic_cast<TSpeedButtonEh*>(GetComponent(i));
    if (button == nullptr) continue;
    button->SetActive(true);
    button->SetStyle(ebsGlyphEh);
    // FButtons keeps the components' order; ButtonOfKey searches it backwards and SetFlat walks
    // it.
    FButtons.push_back(button);
  }
}

void TCalculatorEh::SetPixelsPerInch(int value) {
  // Rejects every value from 1 to 35 and every negative value; only 0 and values above 35 are
  // stored.
  if (value != 0 && value <= 35) return;
  FPixelsPerInch = value;
}

// The client size a resource gives is a window's size, kept in the range a window may have.
void TCalculatorEh::SetClientWidth(int value) {
  value = ClampControlSize(value);
  // While reading, the value is only recorded; ScaleToScreen may still rescale it, and AdjustSize
  // applies it.
  if (InState(csReading)) {
    FClientWidth = value;
    return;
  }
  TCustomControl::SetClientWidth(value);
}

void TCalculatorEh::SetClientHeight(int value) {
  value = ClampControlSize(value);
  if (InState(csReading)) {
    FClientHeight = value;
    return;
  }
  TCustomControl::SetClientHeight(value);
}

void TCalculatorEh::DefineProperties(TFiler* filer) {
  TCustomControl::DefineProperties(filer);
  filer->DefineProperty(
      QStringLiteral("TextHeight"), [this](TReader* reader) { FTextHeight = reader->ReadInteger(); },
      [this](TWriter* writer) { writer->WriteInteger(FontTextHeight()); }, true);
}

void TCalculatorEh::CMFontChanged(TMessage& message) {
  // A font read from the resource marks the font for scaling by resolution in ScaleToScreen.
  if (InState(csReading)) FFontScalingPending = true;
  TCustomControl::CMFontChanged(message);
}

int TCalculatorEh::FontTextHeight() const {
  TCanvas canvas;
  canvas.GetFont()->Assign(GetFont());
  return canvas.TextHeight(QStringLiteral("0"));
}

void TCalculatorEh::ReadState(TReader* reader) {
  DisableAlign();
  // Finally re-enables alignment even when reading throws.
  auto enableAlign = Finally([this] { EnableAlign(); });
  // Resets the values that ReadState fills, so a resource lacking one leaves it 0 and
  // ScaleToScreen then skips.
  FClientWidth = 0;
  FClientHeight = 0;
  FTextHeight = 0;
  FFontScalingPending = false;
  TCustomControl::ReadState(reader);
  ScaleToScreen();
}

// The text height stored was measured on the machine that wrote the resource, with the fonts it
// had; this platform's stand-in fonts measure the same font differently (a line of 12 pixels where
// the original measured 13). So the resource's own font is measured here as the reference, and
// only a change of that font's line (a resource made for another resolution) scales the parts.
void TCalculatorEh::ScaleToScreen() {
  if (FPixelsPerInch == 0 || FTextHeight <= 0) return;
  // The line is measured before the font changes; it is the reference that the new line is
  // compared with.
  const int storedLine = FontTextHeight();
  const int screenPixelsPerInch = ScreenPixelsPerInchEh();
  if (FFontScalingPending && FPixelsPerInch != screenPixelsPerInch)
    GetFont()->SetHeight(ScaleWithin(GetFont()->GetHeight(), screenPixelsPerInch, FPixelsPerInch, kMaxFontHeight));
  FFontScalingPending = false;
  FPixelsPerInch = screenPixelsPerInch;
  const int textHeight = FontTextHeight();
  // With storedLine at 0 or below, nothing is divided by it. For example, a line going from 12 to
  // 15 scales every child by 15/12.
  if (textHeight == storedLine || storedLine <= 0) return;
  for (int i = 0; i < GetControlCount(); ++i) GetControl(i)->ChangeScale(textHeight, storedLine);
  // For example, a width of 200 becomes (200*15 + 6) / 12 = 250.
  FClientWidth = ScaledClientExtent(FClientWidth, textHeight, storedLine);
  FClientHeight = ScaledClientExtent(FClientHeight, textHeight, storedLine);
}

TSpeedButtonEh* TCalculatorEh::ButtonOfKey(QChar key) const {
  // The last button with the key: the "C" key lies over the "Cancel" key.
  for (auto it = FButtons.rbegin(); it != FButtons.rend(); ++it)
    if (KeyOfTag((*it)->GetTag()) == key) return *it;
  return nullptr;
}

void TCalculatorEh::SetBorderStyle(TBorderStyle value) {
  // An unchanged style skips rebuilding the window.
  if (FBorderStyle == value) return;
  FBorderStyle = value;
  RecreateWnd();
  AdjustSize();
}

bool TCalculatorEh::CanAutoSize(int& newWidth, int& newHeight) {
  // The horizontal border size serves both directions.
  const int border = GetBorderSize();
  newWidth = border + FClientWidth;
  newHeight = border + FClientHeight;
  return true;
}

void TCalculatorEh::AdjustSize() {
  int width = GetWidth();
  int height = GetHeight();
  if (CanAutoSize(width, height)) SetBounds(GetLeft(), GetTop(), width, height);
}

void TCalculatorEh::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  if (FBorderStyle == bsSingle) {
    if (GetCtl3D())
      params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      params.Style |= WS_BORDER;
  }
}

int TCalculatorEh::GetBorderSize() {
  if (FBorderStyle != bsSingle) return 0;
  // With Ctl3D the border is twice the edge metric; otherwise it is twice the thin-border metric.
  return GetCtl3D() ? 2 * GetSystemMetrics(SM_CXEDGE) : 2 * GetSystemMetrics(SM_CXBORDER);
}

String TCalculatorEh::GetDisplayText() const { return FTextBox->GetCaption(); }
void TCalculatorEh::SetDisplayText(const String& value) { FTextBox->SetCaption(value); }

double TCalculatorEh::GetDisplayValue() const {
  // In the error state the display holds the error text, so it reads as 0.
  if (FCalcState == csErrorEh) return 0;
  double value = 0;
  return TryStrToFloat(GetDisplayText().trimmed(), value) ? value : 0;
}

void TCalculatorEh::SetDisplayValue(double value) {
  // Formats in general format with 15 significant digits; the text is parsed back to check that it
  // is readable.
  const String text = FloatToStrF(value, ffGeneral, 15, 0);
  double back = 0;
  // A result that has no readable text (an overflow) is no value.
  if (!std::isfinite(value) || !TryStrToFloat(text, back)) {
    Error();
    return;
  }
  SetDisplayText(text);
}

// Resets to a fresh entry: the display shows 0, there is no pending operator and the accumulator
// is zero, so the equal key reads "Ok".
void TCalculatorEh::Clear() {
  FCalcState = csFirstEh;
  SetDisplayValue(0);
  FPendingOperator = '=';
  FAccumulator = 0;
  UpdateEqualButton();
}

void TCalculatorEh::CheckFirst() {
  // The first digit, separator or backspace after Clear, an operator or a function starts a new
  // number from "0".
  if (FCalcState != csFirstEh) return;
  FCalcState = csValidEh;
  SetDisplayText(QStringLiteral("0"));
}

void TCalculatorEh::Error() {
  FCalcState = csErrorEh;
  SetDisplayText(String::fromUtf8(DBCtrlsEhConsts::SCalcError));
}

void TCalculatorEh::DoCopy() { Clipboard()->SetAsText(GetDisplayText()); }

void TCalculatorEh::Paste() {
  if (!Clipboard()->HasFormat(CF_TEXT) && !Clipboard()->HasFormat(CF_UNICODETEXT)) return;
  // StrToFloat throws before the display changes, so a failed paste leaves the state as it was.
  SetDisplayValue(StrToFloat(Clipboard()->GetAsText().trimmed()));
}

void TCalculatorEh::UpdateEqualButton() {
  // A result is pending only when a number was typed after an arithmetic operator and the
  // accumulator is not zero. For example, after "0 +" the key still reads "Ok".
  const bool pending = FAccumulator != 0 && FCalcState == csValidEh && String("*+-/").contains(FPendingOperator);
  FSpEqual->SetCaption(String::fromUtf8(pending ? DBCtrlsEhConsts::SCalcEqual : DBCtrlsEhConsts::SCalcOk));
}

void TCalculatorEh::ProcessKey(QChar key) {
  // Upper-casing lets 'c', 'r', 's' and 'i' act like the keys' own letters.
  if (key >= 'a' && key <= 'z') key = key.toUpper();
  // In the error state every key but 'C' becomes 0 and matches no branch, so only 'C' (or Delete,
  // which sends it) leaves the error; Escape does not.
  if (FCalcState == csErrorEh && key != 'C') key = QChar(0);
  const QChar separator = FormatSettings().DecimalSeparator;
  // Accepts the locale's separator, '.' and ',', but appends only the locale's separator, and only
  // once.
  if (key == separator || key == '.' || key == ',') {
    CheckFirst();
    if (!GetDisplayText().contains(separator)) SetDisplayText(GetDisplayText() + separator);
    return;
  }
  const ushort k = key.unicode();
  // Character codes 3, 22, 27 and 8 are Ctrl+C, Ctrl+V, Escape and Backspace.
  if (k == 3) {
    DoCopy();
  } else if (k == 22) {
    Paste();
  } else if (k == 27 || key == 'C') {
    Clear();
  } else if (k == 8) {
    Backspace();
  } else if (key >= '0' && key <= '9') {
    AppendDigit(key);
  } else if (key == 'I') {
    SetDisplayValue(-GetDisplayValue());
  } else if ((key == 'R' || key == 'S') && FCalcState != csErrorEh) {
    ApplyFunction(key);
  } else if (IsOperatorKey(key)) {
    ApplyOperator(key);
  }
  UpdateEqualButton();
}

void TCalculatorEh::Backspace() {
  CheckFirst();
  const String text = GetDisplayText();
  // A lone character, or a minus sign with one digit, falls back to "0". For example, "-5" becomes
  // "0" and "12" becomes "1".
  if (text.size() == 1 || (text.size() == 2 && text[0] == '-'))
    SetDisplayText(QStringLiteral("0"));
  else
    SetDisplayText(text.left(text.size() - 1));
}

void TCalculatorEh::AppendDigit(QChar digit) {
  CheckFirst();
  // A "0" in the display is replaced by the digit rather than prefixed to it.
  if (GetDisplayText() == QStringLiteral("0")) SetDisplayText(String());
  const String text = GetDisplayText();
  // Allows 15 characters, or 16 when a minus sign leads, since indexOf gives -1 without one and 0
  // with one. A text in exponent form takes no more digits.
  if (!text.contains('E') && text.size() < 15 + text.indexOf('-') + 1) SetDisplayText(text + digit);
}

void TCalculatorEh::ApplyFunction(QChar key) {
  // The state changes first, so the next digit starts a new number and the shown result is not
  // extended.
  FCalcState = csFirstEh;
  const double value = GetDisplayValue();
  if (key == 'R') {
    if (value == 0)
      Error();
    else
      SetDisplayValue(1 / value);
  } else {
    if (value < 0)
      Error();
    else
      SetDisplayValue(std::sqrt(value));
  }
}

void TCalculatorEh::ApplyOperator(QChar key) {
  // The pending operator is applied only when a number was entered since the last operator;
  // otherwise the new key just replaces it, so "+" then "*" switches to multiplication.
  if (FCalcState == csValidEh) {
    FCalcState = csFirstEh;
    long double v = GetDisplayValue();
    if (key == '%') {
      if (FPendingOperator == '*' || FPendingOperator == '/') v = v / 100;
      // For example, 200 + 10 % makes v = 200*10/100 = 20 and shows 220.
      if (FPendingOperator == '+' || FPendingOperator == '-') v = FAccumulator * v / 100;
    }
    switch (FPendingOperator.unicode()) {
      // The arithmetic runs in long double; SetDisplayValue turns an infinite result into the
      // error state.
      case '*': SetDisplayValue(double(FAccumulator * v)); break;
      case '+': SetDisplayValue(double(FAccumulator + v)); break;
      case '-': SetDisplayValue(double(FAccumulator - v)); break;
      case '/':
        if (v == 0)
          Error();
        else
          SetDisplayValue(double(FAccumulator / v));
        break;
      // When "=" or "%" is pending, nothing is computed; the shown value just becomes the
      // accumulator.
      default: break;
    }
  }
  FPendingOperator = key;
  // After Error, GetDisplayValue gives 0, so the accumulator is reset as well.
  FAccumulator = GetDisplayValue();
}

void TCalculatorEh::SpeedButtonClick(TObject* sender) {
  auto* component = dynamic_cast<TComponent*>(sender);
  if (component) ProcessKey(KeyOfTag(component->GetTag()));
}

void TCalculatorEh::KeyPress(Char& key) {
  TCustomControl::KeyPress(key);
  // A key that the base handler zeroed is not processed.
  if (key.unicode() != 0) ProcessKey(key);
}

void TCalculatorEh::KeyDown(WORD& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  // Delete acts like the 'C' key.
  if (key == VK_DELETE) ProcessKey('C');
}

bool TCalculatorEh::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
  // If the base class handles the wheel, its result stands; otherwise each notch steps the shown
  // value by 1 and the wheel is always reported as handled.
  if (TCustomControl::DoMouseWheelDown(shift, mousePos)) return true;
  if (FCalcState != csErrorEh) SetDisplayValue(GetDisplayValue() - 1);
  return true;
}

bool TCalculatorEh::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
  if (TCustomControl::DoMouseWheelUp(shift, mousePos)) return true;
  if (FCalcState != csErrorEh) SetDisplayValue(GetDisplayValue() + 1);
  return true;
}

// ---- the drop-down form ----

TPopupCalculatorEh::TPopupCalculatorEh(TComponent* aOwner) : TCalculatorEh(aOwner) {
  // The pop-up is 3-D and flat-keyed and never takes the tab focus; AdjustSize then adds its
  // frame.
  SetCtl3D(true);
  SetParentCtl3D(false);
  SetTabStop(false);
  SetFlat(true);
  AdjustSize();
}

bool TPopupCalculatorEh::CanAutoSize(int& newWidth, int& newHeight) {
  TCalculatorEh::CanAutoSize(newWidth, newHeight);
  // With FBorderWidth at 2, each dimension grows by 4.
  newWidth += 2 * FBorderWidth;
  newHeight += 2 * FBorderWidth;
  return true;
}

void TPopupCalculatorEh::CreateParams(TCreateParams& params) {
  TCalculatorEh::CreateParams(params);
  ApplyPopupWindowParamsEh(params, GetCtl3D());
}

void TPopupCalculatorEh::CreateWnd() {
  TCalculatorEh::CreateWnd();
  // The size is taken again once the window exists.
  AdjustSize();
}

void TPopupCalculatorEh::PaintNonClient(TCanvas* canvas) {
  if (GetCtl3D())
    PaintPopupBorderEh(canvas, GetWidth(), GetHeight());
  else
    TCalculatorEh::PaintNonClient(canvas);
}

bool TPopupCalculatorEh::CloseUpOwner(bool accept) {
  // An owner that does not implement IComboEditEh makes this a no-op that returns false.
  auto* owner = dynamic_cast<IComboEditEh*>(GetOwner());
  if (!owner) return false;
  owner->CloseUp(accept);
  return true;
}

// Enter closes only while no result is pending. For example, after "2 + 3" the first Enter shows 5
// and the key turns to "Ok"; a second Enter closes.
bool TPopupCalculatorEh::GetEnterCanClose() { return FSpEqual->GetCaption() == String::fromUtf8(DBCtrlsEhConsts::SCalcOk); }

Variant TPopupCalculatorEh::GetValue() {
  // The error state yields an error Variant instead of a number.
  if (GetCalcState() == csErrorEh) return Variant(-1).AsType(varError);
  return Variant(GetDisplayValue());
}

void TPopupCalculatorEh::SetFlat(bool value) {
  if (FFlat == value) return;
  FFlat = value;
  for (TSpeedButtonEh* button : FButtons) button->SetFlat(value);
}

void TPopupCalculatorEh::SetValue(const Variant& value) {
  // Clear resets the operator, the accumulator and the state before the new value is shown.
  Clear();
  double number = 0;
  if (!value.IsClear()) {
    try {
      number = value.ToDouble();
    } catch (const Exception&) {
      number = 0;  // a value that is no number shows as 0, as a Null one does
    }
  }
  SetDisplayValue(number);
}

void TPopupCalculatorEh::ProcessKey(QChar key) {
  // Enter or "=" closes and accepts while the key reads "Ok"; otherwise it computes the pending
  // result.
  if ((key == QChar(13) || key == QChar('=')) && GetEnterCanClose()) {
    CloseUpOwner(true);
    return;
  }
  TCalculatorEh::ProcessKey(key);
}

void TPopupCalculatorEh::KeyDown(WORD& key, TShiftState shift) {
  TCalculatorEh::KeyDown(key, shift);
  if (key != VK_ESCAPE) return;
  CloseUpOwner(false);
  // Zeroing the key stops Escape from reaching anything after the close-up.
  key = 0;
}

void TPopupCalculatorEh::Dispatch(TMessage& message) {
  switch (message.Msg) {
    // Clicks do not activate the pop-up, so the focus stays in the edit that owns it.
    case WM_MOUSEACTIVATE: message.Result = MA_NOACTIVATE; return;
    case WM_GETDLGCODE: message.Result = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS; return;
    case CM_WANTSPECIALKEY:
      // Return and Escape are taken only when the owner can close the pop-up; a Result of 1 marks
      // the key as handled.
      if ((message.WParam == VK_RETURN || message.WParam == VK_ESCAPE) && dynamic_cast<IComboEditEh*>(GetOwner())) {
        if (message.WParam == VK_RETURN)
          ProcessKey(QChar(13));
        else
          CloseUpOwner(false);
        message.Result = 1;
        return;
      }
      break;
    // This message closes the pop-up without accepting its value.
    case WM_USER_CLOSEUP: CloseUpOwner(false); return;
    default: break;
  }
  TCalculatorEh::Dispatch(message);
}
