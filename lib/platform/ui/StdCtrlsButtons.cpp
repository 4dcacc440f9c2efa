// Push buttons, check boxes, radio buttons and the scroll-bar control over Qt's buttons and
// scroll bar. Clicks from the mouse or the keyboard arrive as the native widget's click and
// run Click(), as the original's BN_CLICKED notification does.
#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "ui/Forms.h"
#include "ui/StdCtrls.h"
#include "ui/WidgetHost.h"

// ---- button control ----

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {
  controlStyle_ = TControlStyle{csSetCaption, csDoubleClicks, csCaptureMouse};
  tabStop_ = true;
}

void TButtonControl::NativeClicked() { Click(); }

void TButtonControl::WidgetCreated() {
  if (auto* b = dynamic_cast<QAbstractButton*>(widget_)) {
    b->setFocusPolicy(Qt::ClickFocus);
    QObject::connect(b, &QAbstractButton::clicked, b, [this]() { NativeClicked(); });
  }
  UpdateButtonLook();
}

static String QtMnemonic(const String& s) { return s; }

void TButtonControl::UpdateButtonLook() {
  if (auto* b = dynamic_cast<QAbstractButton*>(widget_)) {
    b->setText(QtMnemonic(text_));
    QPalette pal = b->palette();
    pal.setColor(QPalette::ButtonText, ColorToQColor(font_->GetColor()));
    pal.setColor(QPalette::WindowText, ColorToQColor(font_->GetColor()));
    pal.setColor(QPalette::Button, ColorToQColor(color_));
    b->setPalette(pal);
  }
}

void TButtonControl::WMGetDlgCode(TWMGetDlgCode& m) { m.Result = DLGC_WANTCHARS; }
void TButtonControl::CMFontChanged(TMessage& m) {
  TWinControl::CMFontChanged(m);
  UpdateButtonLook();
}
void TButtonControl::CMTextChanged(TMessage& m) {
  TWinControl::CMTextChanged(m);
  UpdateButtonLook();
}

// ---- push button ----

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
  width_ = 75;
  height_ = 25;
}

QWidget* TButton::CreateWidget(QWidget* parent) {
  auto* w = new THost<QPushButton>(this, parent);
  w->setAutoDefault(false);
  w->setDefault(default_);
  return w;
}

void TButton::SetDefault(bool v) {
  default_ = v;
  if (auto* b = dynamic_cast<QPushButton*>(widget_)) b->setDefault(v);
}

void TButton::Click() {
  if (TCustomForm* f = GetParentForm(this))
    if (modalResult_ != mrNone) f->SetModalResult(modalResult_);
  TButtonControl::Click();
}

void TButton::CMDialogKey(TCMDialogKey& m) {
  const WORD key = WORD(m.WParam);
  bool active = Focused();
  if (!active && default_) {
    // The default button answers Enter unless another button has the focus.
    HWND f = GetFocus();
    active = !(f && dynamic_cast<TButton*>(f));
  }
  if (((key == VK_RETURN && active) || (key == VK_ESCAPE && cancel_)) && CanFocus()) {
    Click();
    m.Result = 1;
    return;
  }
  TButtonControl::CMDialogKey(m);
}

// ---- check box ----

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
  width_ = 97;
  height_ = 17;
}

QWidget* TCustomCheckBox::CreateWidget(QWidget* parent) {
  auto* w = new THost<QCheckBox>(this, parent);
  w->setTristate(allowGrayed_);
  return w;
}

void TCustomCheckBox::WidgetCreated() {
  auto* b = dynamic_cast<QCheckBox*>(widget_);
  b->setFocusPolicy(Qt::ClickFocus);
  b->setCheckState(state_ == cbChecked ? Qt::Checked : state_ == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
  b->setLayoutDirection(alignment_ == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
  QObject::connect(b, &QAbstractButton::clicked, b, [this, b]() {
    if (syncing_) return;
    Qt::CheckState s = b->checkState();
    state_ = s == Qt::Checked ? cbChecked : s == Qt::PartiallyChecked ? cbGrayed : cbUnchecked;
    Click();
  });
  UpdateButtonLook();
}

void TCustomCheckBox::SetAllowGrayed(bool v) {
  allowGrayed_ = v;
  if (auto* b = dynamic_cast<QCheckBox*>(widget_)) b->setTristate(v);
  if (!v && state_ == cbGrayed) SetState(cbUnchecked);
}

void TCustomCheckBox::SetState(TCheckBoxState v) {
  if (state_ == v) return;
  state_ = v;
  if (auto* b = dynamic_cast<QCheckBox*>(widget_)) {
    syncing_ = true;
    b->setCheckState(v == cbChecked ? Qt::Checked : v == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
    syncing_ = false;
  }
  if (!InState(csLoading)) Click();
}

void TCustomCheckBox::Toggle() {
  switch (state_) {
    case cbUnchecked: SetState(allowGrayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

// ---- radio button ----

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
  width_ = 113;
  height_ = 17;
}

QWidget* TRadioButton::CreateWidget(QWidget* parent) {
  auto* w = new THost<QRadioButton>(this, parent);
  w->setAutoExclusive(false);  // siblings are unchecked by SetChecked
  return w;
}

void TRadioButton::WidgetCreated() {
  auto* b = dynamic_cast<QRadioButton*>(widget_);
  b->setFocusPolicy(Qt::ClickFocus);
  b->setChecked(checked_);
  b->setLayoutDirection(alignment_ == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
  QObject::connect(b, &QAbstractButton::clicked, b, [this]() {
    if (syncing_) return;
    // A click always checks a radio button.
    checked_ = false;
    SetChecked(true);
  });
  UpdateButtonLook();
}

void TRadioButton::SetChecked(bool v) {
  if (checked_ == v) {
    if (auto* b = dynamic_cast<QRadioButton*>(widget_)) {
      syncing_ = true;
      b->setChecked(v);
      syncing_ = false;
    }
    return;
  }
  checked_ = v;
  if (auto* b = dynamic_cast<QRadioButton*>(widget_)) {
    syncing_ = true;
    b->setChecked(v);
    syncing_ = false;
  }
  if (v) {
    if (parent_)
      for (int i = 0; i < parent_->GetControlCount(); ++i)
        if (auto* r = dynamic_cast<TRadioButton*>(parent_->GetControl(i)); r && r != this) r->SetChecked(false);
    if (!InState(csLoading)) Click();
  }
}

// ---- scroll bar ----

TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner) {
  width_ = 121;
  height_ = 17;
  tabStop_ = true;
}

QWidget* TScrollBar::CreateWidget(QWidget* parent) {
  auto* w = new THost<QScrollBar>(this, kind_ == sbVertical ? Qt::Vertical : Qt::Horizontal, parent);
  w->setFocusPolicy(Qt::ClickFocus);
  return w;
}

void TScrollBar::WidgetCreated() {
  auto* s = dynamic_cast<QScrollBar*>(widget_);
  SyncWidget();
  QObject::connect(s, &QAbstractSlider::actionTriggered, s, [this, s](int action) {
    if (syncing_) return;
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
    int pos = s->sliderPosition();
    Scroll(code, pos);
    SetPosition(pos);
    syncing_ = true;
    s->setSliderPosition(position_);
    syncing_ = false;
  });
}

void TScrollBar::SyncWidget() {
  auto* s = dynamic_cast<QScrollBar*>(widget_);
  if (!s) return;
  syncing_ = true;
  s->setOrientation(kind_ == sbVertical ? Qt::Vertical : Qt::Horizontal);
  s->setRange(min_, std::max(min_, max_ - std::max(0, pageSize_ - 1)));
  s->setPageStep(std::max(1, pageSize_ ? pageSize_ : largeChange_));
  s->setSingleStep(smallChange_);
  s->setValue(position_);
  syncing_ = false;
}

void TScrollBar::SetKind(TScrollBarKind v) {
  if (kind_ == v) return;
  kind_ = v;
  if (!InState(csLoading)) SetBounds(left_, top_, height_, width_);
  SyncWidget();
}

void TScrollBar::SetPageSize(int v) {
  pageSize_ = v;
  SyncWidget();
}
void TScrollBar::SetSmallChange(int v) {
  smallChange_ = v;
  SyncWidget();
}
void TScrollBar::SetLargeChange(int v) {
  largeChange_ = v;
  SyncWidget();
}

void TScrollBar::SetParams(int APosition, int AMin, int AMax) {
  if (AMax < AMin && !InState(csLoading)) throw EInvalidOperation("Scroll bar property out of range");
  APosition = std::clamp(APosition, AMin, std::max(AMin, AMax));
  const bool changed = APosition != position_;
  min_ = AMin;
  max_ = AMax;
  position_ = APosition;
  SyncWidget();
  if (changed && !InState(csLoading)) Change();
}

void TScrollBar::Change() {
  if (OnChange) OnChange(this);
}
void TScrollBar::Scroll(TScrollCode ScrollCode, int& ScrollPos) {
  if (OnScroll) OnScroll(this, ScrollCode, ScrollPos);
}
