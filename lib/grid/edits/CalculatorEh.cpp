// The calculator panel and its drop-down form: the key logic (four operations, percent,
// reciprocal, square root, sign, backspace, clipboard), the display, the equal key that reads
// "=" while a result is pending and "Ok" otherwise, and the pop-up's closing through its owner.
#include "grid/edits/CalculatorEh.h"

#include "grid/edits/DBCtrlsEhConsts.h"
#include "system/Format.h"
#include "ui/Clipboard.h"

#include <cmath>

namespace {

/// One key of the panel: its caption, the key it sends, where it stands and its colour.
struct TCalcKeyEh {
  const char* Caption;
  int Tag;
  int Left, Top, Width, Height;
  bool Red;
};

// The "Cancel" key comes first so that the "C" key, laid over it later, takes its clicks.
const TCalcKeyEh kCalcKeys[] = {
    {"Cancel", 12, 151, 52, 27, 23, true}, {"7", 1, 6, 29, 27, 22, false},    {"8", 2, 35, 29, 27, 22, false},
    {"9", 3, 64, 29, 27, 22, false},       {"/", 4, 93, 29, 27, 22, true},    {"sqrt", 5, 122, 29, 27, 22, false},
    {"C", 6, 151, 29, 27, 46, true},       {"4", 7, 6, 53, 27, 22, false},    {"5", 8, 35, 53, 27, 22, false},
    {"6", 9, 64, 53, 27, 22, false},       {"*", 10, 93, 53, 27, 22, true},   {"%", 11, 122, 53, 27, 22, false},
    {"1", 13, 6, 77, 27, 22, false},       {"2", 14, 35, 77, 27, 22, false},  {"3", 15, 64, 77, 27, 22, false},
    {"-", 16, 93, 77, 27, 22, true},       {"1/x", 17, 122, 77, 27, 22, false}, {"<-", 18, 151, 77, 27, 22, true},
    {"0", 19, 6, 101, 27, 22, false},      {"+/-", 20, 35, 101, 27, 22, false}, {".", 21, 64, 101, 27, 22, false},
    {"+", 22, 93, 101, 27, 22, true},      {"Ok", 23, 122, 101, 56, 22, true},
};

constexpr int kClientWidth = 184;
constexpr int kClientHeight = 127;

bool IsOperatorKey(QChar key) { return key == QChar(13) || String("%*+-/=").contains(key); }

}  // namespace

QChar TCalculatorEh::KeyOfTag(int tag) {
  static const char16_t kKeys[] = u"\0" u"789/SC456*%A123-R\b0I.+=";
  if (tag < 1 || tag > 23) return QChar(0);
  return QChar(kKeys[tag]);
}

TCalculatorEh::TCalculatorEh(TComponent* aOwner) : TCustomControl(aOwner) {
  SetColor(clBtnFace);
  BuildButtons();
  AdjustSize();
}

TCalculatorEh::~TCalculatorEh() = default;

void TCalculatorEh::BuildButtons() {
  FPanel1 = new TPanel(this);
  FPanel1->SetParent(this);
  FPanel1->SetBounds(6, 4, 171, 19);
  FPanel1->SetColor(clWindow);
  FPanel1->SetBevelOuter(bvNone);
  FPanel1->SetBorderWidth(2);
  FTextBox = new TLabel(this);
  FTextBox->SetParent(FPanel1);
  FTextBox->SetAutoSize(false);
  FTextBox->SetBounds(2, 1, 166, 17);
  FTextBox->SetAlignment(taRightJustify);
  FTextBox->SetCaption(QStringLiteral("0"));
  for (const TCalcKeyEh& key : kCalcKeys) {
    auto* button = new TSpeedButtonEh(this);
    static_cast<TControl*>(button)->SetParent(this);
    button->SetBounds(key.Left, key.Top, key.Width, key.Height);
    button->SetCaption(String::fromUtf8(key.Caption));
    button->SetTag(key.Tag);
    button->SetFlat(true);
    button->GetFont()->SetColor(key.Red ? clRed : clBlue);
    button->SetActive(true);
    button->SetStyle(ebsGlyphEh);
    button->OnClick = [this](TObject* sender) { SpeedButtonClick(sender); };
    FButtons.push_back(button);
    if (key.Tag == 23) FSpEqual = button;
  }
}

TSpeedButtonEh* TCalculatorEh::ButtonOfKey(QChar key) const {
  // The last button with the key: the "C" key lies over the "Cancel" key.
  for (auto it = FButtons.rbegin(); it != FButtons.rend(); ++it)
    if (KeyOfTag((*it)->GetTag()) == key) return *it;
  return nullptr;
}

void TCalculatorEh::SetBorderStyle(TBorderStyle value) {
  if (FBorderStyle == value) return;
  FBorderStyle = value;
  RecreateWnd();
  AdjustSize();
}

bool TCalculatorEh::CanAutoSize(int& newWidth, int& newHeight) {
  // The horizontal border size serves both directions.
  const int border = GetBorderSize();
  newWidth = border + kClientWidth;
  newHeight = border + kClientHeight;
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
  return GetCtl3D() ? 2 * GetSystemMetrics(SM_CXEDGE) : 2 * GetSystemMetrics(SM_CXBORDER);
}

String TCalculatorEh::GetDisplayText() const { return FTextBox->GetCaption(); }
void TCalculatorEh::SetDisplayText(const String& value) { FTextBox->SetCaption(value); }

double TCalculatorEh::GetDisplayValue() const {
  if (FCalcState == csErrorEh) return 0;
  double value = 0;
  return TryStrToFloat(GetDisplayText().trimmed(), value) ? value : 0;
}

void TCalculatorEh::SetDisplayValue(double value) {
  const String text = FloatToStrF(value, ffGeneral, 15, 0);
  double back = 0;
  // A result that has no readable text (an overflow) is no value.
  if (!std::isfinite(value) || !TryStrToFloat(text, back)) {
    Error();
    return;
  }
  SetDisplayText(text);
}

void TCalculatorEh::Clear() {
  FCalcState = csFirstEh;
  SetDisplayValue(0);
  FPendingOperator = '=';
  FAccumulator = 0;
  UpdateEqualButton();
}

void TCalculatorEh::CheckFirst() {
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
  SetDisplayValue(StrToFloat(Clipboard()->GetAsText().trimmed()));
}

void TCalculatorEh::UpdateEqualButton() {
  const bool pending = FAccumulator != 0 && FCalcState == csValidEh && String("*+-/").contains(FPendingOperator);
  FSpEqual->SetCaption(String::fromUtf8(pending ? DBCtrlsEhConsts::SCalcEqual : DBCtrlsEhConsts::SCalcOk));
}

void TCalculatorEh::ProcessKey(QChar key) {
  if (key >= 'a' && key <= 'z') key = key.toUpper();
  if (FCalcState == csErrorEh && key != 'C') key = QChar(0);
  const QChar separator = FormatSettings().DecimalSeparator;
  if (key == separator || key == '.' || key == ',') {
    CheckFirst();
    if (!GetDisplayText().contains(separator)) SetDisplayText(GetDisplayText() + separator);
    return;
  }
  const ushort k = key.unicode();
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
  if (text.size() == 1 || (text.size() == 2 && text[0] == '-'))
    SetDisplayText(QStringLiteral("0"));
  else
    SetDisplayText(text.left(text.size() - 1));
}

void TCalculatorEh::AppendDigit(QChar digit) {
  CheckFirst();
  if (GetDisplayText() == QStringLiteral("0")) SetDisplayText(String());
  const String text = GetDisplayText();
  if (!text.contains('E') && text.size() < 15 + text.indexOf('-') + 1) SetDisplayText(text + digit);
}

void TCalculatorEh::ApplyFunction(QChar key) {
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
  if (FCalcState == csValidEh) {
    FCalcState = csFirstEh;
    long double v = GetDisplayValue();
    if (key == '%') {
      if (FPendingOperator == '*' || FPendingOperator == '/') v = v / 100;
      if (FPendingOperator == '+' || FPendingOperator == '-') v = FAccumulator * v / 100;
    }
    switch (FPendingOperator.unicode()) {
      case '*': SetDisplayValue(double(FAccumulator * v)); break;
      case '+': SetDisplayValue(double(FAccumulator + v)); break;
      case '-': SetDisplayValue(double(FAccumulator - v)); break;
      case '/':
        if (v == 0)
          Error();
        else
          SetDisplayValue(double(FAccumulator / v));
        break;
      default: break;
    }
  }
  FPendingOperator = key;
  FAccumulator = GetDisplayValue();
}

void TCalculatorEh::SpeedButtonClick(TObject* sender) {
  auto* component = dynamic_cast<TComponent*>(sender);
  if (component) ProcessKey(KeyOfTag(component->GetTag()));
}

void TCalculatorEh::KeyPress(Char& key) {
  TCustomControl::KeyPress(key);
  if (key.unicode() != 0) ProcessKey(key);
}

void TCalculatorEh::KeyDown(WORD& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  if (key == VK_DELETE) ProcessKey('C');
}

bool TCalculatorEh::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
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
  SetCtl3D(true);
  SetParentCtl3D(false);
  SetTabStop(false);
  SetFlat(true);
  AdjustSize();
}

bool TPopupCalculatorEh::CanAutoSize(int& newWidth, int& newHeight) {
  TCalculatorEh::CanAutoSize(newWidth, newHeight);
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
  AdjustSize();
}

void TPopupCalculatorEh::PaintNonClient(TCanvas* canvas) {
  if (GetCtl3D())
    PaintPopupBorderEh(canvas, GetWidth(), GetHeight());
  else
    TCalculatorEh::PaintNonClient(canvas);
}

bool TPopupCalculatorEh::CloseUpOwner(bool accept) {
  auto* owner = dynamic_cast<IComboEditEh*>(GetOwner());
  if (!owner) return false;
  owner->CloseUp(accept);
  return true;
}

bool TPopupCalculatorEh::GetEnterCanClose() { return FSpEqual->GetCaption() == String::fromUtf8(DBCtrlsEhConsts::SCalcOk); }

Variant TPopupCalculatorEh::GetValue() {
  if (GetCalcState() == csErrorEh) return Variant(-1).AsType(varError);
  return Variant(GetDisplayValue());
}

void TPopupCalculatorEh::SetFlat(bool value) {
  if (FFlat == value) return;
  FFlat = value;
  for (TSpeedButtonEh* button : FButtons) button->SetFlat(value);
}

void TPopupCalculatorEh::SetValue(const Variant& value) {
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
  key = 0;
}

void TPopupCalculatorEh::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_MOUSEACTIVATE: message.Result = MA_NOACTIVATE; return;
    case WM_GETDLGCODE: message.Result = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS; return;
    case CM_WANTSPECIALKEY:
      if ((message.WParam == VK_RETURN || message.WParam == VK_ESCAPE) && dynamic_cast<IComboEditEh*>(GetOwner())) {
        if (message.WParam == VK_RETURN)
          ProcessKey(QChar(13));
        else
          CloseUpOwner(false);
        message.Result = 1;
        return;
      }
      break;
    case WM_USER_CLOSEUP: CloseUpOwner(false); return;
    default: break;
  }
  TCalculatorEh::Dispatch(message);
}
