// Push buttons, check boxes, radio buttons and the scroll-bar control over Qt's buttons and
// scroll bar. Clicks from the mouse or the keyboard arrive as the native widget's click and
// run Click(), as the original's BN_CLICKED notification does.
#include "ui/StdCtrls.h"

#include "ui/Forms.h"
#include "ui/WidgetHost.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>
#include <climits>

// ---- button control ----

TButtonControl::TButtonControl(TComponent* aOwner) : TWinControl(aOwner) {
  // Assigns the whole style set, replacing any flags the base constructor set.
  FControlStyle = TControlStyle{csSetCaption, csDoubleClicks, csCaptureMouse};
  FTabStop = true;
}

void TButtonControl::NativeClicked() { Click(); }

// The native clicked signal is the one route by which mouse and keyboard clicks reach Click. With
// Qt::ClickFocus the widget takes focus only from the mouse, not through Qt's own Tab handling.
void TButtonControl::WidgetCreated() {
  // A descendant whose widget is not a QAbstractButton skips the hook-up but still gets
  // UpdateButtonLook.
  if (auto* b = dynamic_cast<QAbstractButton*>(FWidget)) {
    b->setFocusPolicy(Qt::ClickFocus);
    QObject::connect(b, &QAbstractButton::clicked, b, [this]() { NativeClicked(); });
  }
  UpdateButtonLook();
}

static String QtMnemonic(const String& s) { return s; }

// Takes the caption from FText, the caption colour from the font and the face colour from Color. A
// widget that is not a QAbstractButton is left as it is.
void TButtonControl::UpdateButtonLook() {
  if (auto* b = dynamic_cast<QAbstractButton*>(FWidget)) {
    b->setText(QtMnemonic(FText));
    QPalette pal = b->palette();
    pal.setColor(QPalette::ButtonText, ColorToQColor(FFont->GetColor()));
    pal.setColor(QPalette::WindowText, ColorToQColor(FFont->GetColor()));
    pal.setColor(QPalette::Button, ColorToQColor(FColor));
    b->setPalette(pal);
  }
}

// Buttons take Space through their key handlers; a letter typed over them is an accelerator.
void TButtonControl::WMGetDlgCode(TWMGetDlgCode& m) { m.Result = DLGC_BUTTON; }
// Font changes and caption changes both push the look again after the base handler has run.
void TButtonControl::CMFontChanged(TMessage& m) {
  TWinControl::CMFontChanged(m);
  UpdateButtonLook();
}
void TButtonControl::CMTextChanged(TMessage& m) {
  TWinControl::CMTextChanged(m);
  UpdateButtonLook();
}

// ---- push button ----

TButton::TButton(TComponent* aOwner) : TButtonControl(aOwner) {
  FWidth = 75;
  FHeight = 25;
}

namespace {

// A push button whose style is given only the part of it that can show: the style paints the
// face through an image of the area it is given.
class TPushButtonWidget : public THost<QPushButton> {
public:
  using THost<QPushButton>::THost;

protected:
  void paintEvent(QPaintEvent* e) override {
    const QRect area = StyledArea(this);
    // A full area paints the ordinary way; an empty one paints nothing.
    if (area == rect()) {
      QPushButton::paintEvent(e);
      return;
    }
    if (area.isEmpty()) return;
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Only the rectangle changes; the rest of the option comes from the button's own state.
    option.rect = area;
    painter.drawControl(QStyle::CE_PushButton, option);
  }
};

}  // namespace

QWidget* TButton::CreateWidget(QWidget* parent) {
  auto* w = new TPushButtonWidget(this, parent);
  // Off, so that focus alone never makes the button Qt's default; only FDefault does.
  w->setAutoDefault(false);
  w->setDefault(FDefault);
  return w;
}

void TButton::SetDefault(bool v) {
  FDefault = v;
  if (auto* b = dynamic_cast<QPushButton*>(FWidget)) b->setDefault(v);
}

// The form's ModalResult is set before the base Click runs. A button with mrNone, or with no
// parent form, leaves it untouched.
void TButton::Click() {
  if (TCustomForm* f = GetParentForm(this))
    if (FModalResult != mrNone) f->SetModalResult(FModalResult);
  TButtonControl::Click();
}

void TButton::CMDialogKey(TCMDialogKey& m) {
  const WORD key = WORD(m.WParam);
  // Example: Enter reaches a default button while an edit has focus. The button is not focused,
  // but the focused control is not a TButton, so active becomes true and the button clicks. Had
  // another TButton held focus, active would stay false.
  bool active = Focused();
  if (!active && FDefault) {
    // The default button answers Enter unless another button has the focus.
    HWND f = GetFocus();
    active = !(f && dynamic_cast<TButton*>(f));
  }
  if (((key == VK_RETURN && active) || (key == VK_ESCAPE && FCancel)) && CanFocus()) {
    Click();
    // A result of 1 marks the key as used, so the base handler is skipped.
    m.Result = 1;
    return;
  }
  TButtonControl::CMDialogKey(m);
}

// ---- check box ----

TCustomCheckBox::TCustomCheckBox(TComponent* aOwner) : TButtonControl(aOwner) {
  FWidth = 97;
  FHeight = 17;
}

QWidget* TCustomCheckBox::CreateWidget(QWidget* parent) {
  auto* w = new THost<QCheckBox>(this, parent);
  // Tristate follows AllowGrayed, so a user click can reach the grayed state only when it is
  // allowed.
  w->setTristate(FAllowGrayed);
  return w;
}

void TCustomCheckBox::WidgetCreated() {
  auto* b = dynamic_cast<QCheckBox*>(FWidget);
  b->setFocusPolicy(Qt::ClickFocus);
  b->setCheckState(FState == cbChecked ? Qt::Checked : FState == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
  b->setLayoutDirection(FAlignment == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
  QObject::connect(b, &QAbstractButton::clicked, b, [this, b]() {
    if (FSyncing) return;
    Qt::CheckState s = b->checkState();
    // The widget already shows the new state, so FState is set directly and Click runs, without
    // SetState writing the widget back.
    FState = s == Qt::Checked ? cbChecked : s == Qt::PartiallyChecked ? cbGrayed : cbUnchecked;
    Click();
  });
  UpdateButtonLook();
}

void TCustomCheckBox::SetAllowGrayed(bool v) {
  FAllowGrayed = v;
  if (auto* b = dynamic_cast<QCheckBox*>(FWidget)) b->setTristate(v);
  // Turning AllowGrayed off moves a grayed box to unchecked, which runs Click through SetState
  // unless the control is loading.
  if (!v && FState == cbGrayed) SetState(cbUnchecked);
}

void TCustomCheckBox::SetState(TCheckBoxState v) {
  // An unchanged state neither writes the widget nor clicks.
  if (FState == v) return;
  FState = v;
  if (auto* b = dynamic_cast<QCheckBox*>(FWidget)) {
    FSyncing = true;
    b->setCheckState(v == cbChecked ? Qt::Checked : v == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
    FSyncing = false;
  }
  // While loading, the state is only stored.
  if (!InState(csLoading)) Click();
}

void TCustomCheckBox::Toggle() {
  switch (FState) {
    // The cycle is: unchecked becomes grayed when AllowGrayed holds, otherwise checked; checked
    // becomes unchecked; grayed becomes checked.
    case cbUnchecked: SetState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

// ---- radio button ----

TRadioButton::TRadioButton(TComponent* aOwner) : TButtonControl(aOwner) {
  FWidth = 113;
  FHeight = 17;
}

QWidget* TRadioButton::CreateWidget(QWidget* parent) {
  auto* w = new THost<QRadioButton>(this, parent);
  w->setAutoExclusive(false);  // siblings are unchecked by SetChecked
  return w;
}

void TRadioButton::WidgetCreated() {
  auto* b = dynamic_cast<QRadioButton*>(FWidget);
  b->setFocusPolicy(Qt::ClickFocus);
  b->setChecked(FChecked);
  b->setLayoutDirection(FAlignment == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
  QObject::connect(b, &QAbstractButton::clicked, b, [this]() {
    if (FSyncing) return;
    // A click always checks a radio button.
    FChecked = false;
    // With auto-exclusive off, a click on a checked radio button unchecks the widget. Clearing
    // FChecked first keeps SetChecked(true) from returning early, so the widget is checked again,
    // the siblings are cleared and Click runs.
    SetChecked(true);
  });
  UpdateButtonLook();
}

void TRadioButton::WMLButtonDblClk(TWMLButtonDblClk& m) {
  TButtonControl::WMLButtonDblClk(m);
  DblClick();
}

void TRadioButton::SetChecked(bool v) {
  // An unchanged value still writes the widget, which a click may have left out of step with
  // FChecked.
  if (FChecked == v) {
    if (auto* b = dynamic_cast<QRadioButton*>(FWidget)) {
      FSyncing = true;
      b->setChecked(v);
      FSyncing = false;
    }
    return;
  }
  FChecked = v;
  if (auto* b = dynamic_cast<QRadioButton*>(FWidget)) {
    FSyncing = true;
    b->setChecked(v);
    FSyncing = false;
  }
  if (v) {
    // Each other TRadioButton of the same parent gets SetChecked(false), which neither clicks nor
    // visits that button's own siblings.
    if (FParent)
      for (int i = 0; i < FParent->GetControlCount(); ++i)
        if (auto* r = dynamic_cast<TRadioButton*>(FParent->GetControl(i)); r && r != this) r->SetChecked(false);
    // Unchecking never clicks; checking clicks unless the control is loading.
    if (!InState(csLoading)) Click();
  }
}

// ---- scroll bar ----

TScrollBar::TScrollBar(TComponent* aOwner) : TWinControl(aOwner) {
  FWidth = 121;
  FHeight = 17;
  FTabStop = true;
}

QWidget* TScrollBar::CreateWidget(QWidget* parent) {
  auto* w = new THost<QScrollBar>(this, FKind == sbVertical ? Qt::Vertical : Qt::Horizontal, parent);
  w->setFocusPolicy(Qt::ClickFocus);
  return w;
}

void TScrollBar::WidgetCreated() {
  auto* s = dynamic_cast<QScrollBar*>(FWidget);
  SyncWidget();
  QObject::connect(s, &QAbstractSlider::actionTriggered, s, [this, s](int action) {
    if (FSyncing) return;
    TScrollCode code;
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: code = scLineDown; break;
      case QAbstractSlider::SliderSingleStepSub: code = scLineUp; break;
      case QAbstractSlider::SliderPageStepAdd: code = scPageDown; break;
      case QAbstractSlider::SliderPageStepSub: code = scPageUp; break;
      case QAbstractSlider::SliderToMinimum: code = scTop; break;
      case QAbstractSlider::SliderToMaximum: code = scBottom; break;
      case QAbstractSlider::SliderMove: code = scTrack; break;
      default: return;
    }
    // Qt has already moved the slider position for the action when it emits actionTriggered, so
    // pos is the proposed new position.
    int pos = s->sliderPosition();
    Scroll(code, pos);
    // Example: with Max 100, a handler that sets pos to 150 ends with Position 100, and the slider
    // is put back there.
    SetPosition(pos);
    FSyncing = true;
    s->setSliderPosition(FPosition);
    FSyncing = false;
  });
}

void TScrollBar::SyncWidget() {
  auto* s = dynamic_cast<QScrollBar*>(FWidget);
  if (!s) return;
  FSyncing = true;
  s->setOrientation(FKind == sbVertical ? Qt::Vertical : Qt::Horizontal);
  // In 64 bits: any Max and PageSize a form gives, however far apart, leave a range inside int.
  // The style divides by the range and the page together, unsigned: they stay within int.
  const int page = std::max(1, FPageSize ? FPageSize : FLargeChange);
  // Example: Min 0, Max 100, PageSize 10 give a page of 10 and a top of 100 - 9 = 91, so the
  // widget ranges 0 to 91. With PageSize 0 and LargeChange 1, the page is 1 and the range is 0 to
  // 100.
  const long long top = static_cast<long long>(FMax) - std::max(0LL, static_cast<long long>(FPageSize) - 1);
  // The lower clamp keeps the range from inverting even when Max lies below Min during loading.
  s->setRange(FMin, static_cast<int>(std::clamp<long long>(top, FMin, static_cast<long long>(FMin) + INT_MAX - page)));
  s->setPageStep(page);
  s->setSingleStep(FSmallChange);
  s->setValue(FPosition);
  FSyncing = false;
}

void TScrollBar::SetKind(TScrollBarKind v) {
  if (FKind == v) return;
  FKind = v;
  // Swaps width and height, so a 121 by 17 horizontal bar becomes 17 by 121. During loading the
  // stored bounds stand.
  if (!InState(csLoading)) SetBounds(FLeft, FTop, FHeight, FWidth);
  SyncWidget();
}

void TScrollBar::SetPageSize(int v) {
  FPageSize = v;
  SyncWidget();
}
void TScrollBar::SetSmallChange(int v) {
  FSmallChange = v;
  SyncWidget();
}
void TScrollBar::SetLargeChange(int v) {
  FLargeChange = v;
  SyncWidget();
}

void TScrollBar::SetParams(int aPosition, int aMin, int aMax) {
  // Max below Min throws outside loading. While loading it is accepted, and Position is pinned to
  // Min.
  if (aMax < aMin && !InState(csLoading)) throw EInvalidOperation(SScrollBarRange);
  // Example: SetParams(150, 0, 100) keeps Position 100, and SetParams(5, 10, 0) while loading
  // gives Position 10.
  aPosition = std::clamp(aPosition, aMin, std::max(aMin, aMax));
  const bool changed = aPosition != FPosition;
  FMin = aMin;
  FMax = aMax;
  FPosition = aPosition;
  SyncWidget();
  // Change runs only when Position actually moved and the control is not loading; a new range that
  // leaves Position where it was never calls it.
  if (changed && !InState(csLoading)) Change();
}

void TScrollBar::Change() {
  if (OnChange) OnChange(this);
}
void TScrollBar::Scroll(TScrollCode scrollCode, int& scrollPos) {
  if (OnScroll) OnScroll(this, scrollCode, scrollPos);
}
