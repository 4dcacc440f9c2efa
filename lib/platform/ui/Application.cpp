// The application object (message loop, exception box, hints) and the screen object
// (monitors, work areas, the global cursor, the active form).
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "system/Exceptions.h"

#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/WidgetHost.h"
#include "ui/WinApi.h"

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

void InitializeForms() {
  if (Application && Screen) return;
  RegisterUiClasses();
  if (!Screen) Screen = new TScreen(nullptr);
  if (!Application) Application = new TApplication(nullptr);
}

// ---- hints ----

struct TApplication::HintTimers {
  QTimer show;
  QTimer hide;
};

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner), timers_(std::make_unique<HintTimers>()) {
  timers_->show.setSingleShot(true);
  timers_->hide.setSingleShot(true);
  QObject::connect(&timers_->show, &QTimer::timeout, &timers_->show, [this]() { HintTimerFired(); });
  QObject::connect(&timers_->hide, &QTimer::timeout, &timers_->hide, [this]() { HideHint(); });
  title_ = QCoreApplication::applicationName();
}

TApplication::~TApplication() {
  delete hintWindow_;
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() { terminated_ = false; }

void TApplication::FormCreated(TCustomForm* Form) {
  if (!mainForm_) mainForm_ = Form;
}

void TApplication::Run() {
  if (mainForm_ && showMainForm_) mainForm_->Show();
  if (terminated_) return;
  QApplication::exec();
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TApplication::HandleMessage() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }

void TApplication::Terminate() {
  terminated_ = true;
  QCoreApplication::exit(0);
}

String TApplication::GetExeName() const { return QCoreApplication::applicationFilePath(); }

void TApplication::HandleException(TObject* Sender, const std::exception& E) {
  if (dynamic_cast<const EAbort*>(&E)) return;
  if (OnException) {
    OnException(Sender, E);
    return;
  }
  ShowException(E);
}

void TApplication::ShowException(const std::exception& E) {
  String msg;
  if (auto* ex = dynamic_cast<const Exception*>(&E))
    msg = ex->GetMessage();
  else
    msg = String::fromUtf8(E.what());
  // A full stop ends the text unless it ends in punctuation already.
  if (!msg.isEmpty() && msg.back().unicode() > '.') msg += '.';
  ::MessageBox(nullptr, msg, title_, MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const String& Text, const String& Caption, int Flags) {
  return ::MessageBox(nullptr, Text, Caption.isEmpty() ? title_ : Caption, Flags);
}

void TApplication::SetShowHint(bool v) {
  showHint_ = v;
  if (!v) CancelHint();
}

void TApplication::SetHint(const String& v) {
  if (hint_ == v) return;
  hint_ = v;
  if (OnHint) OnHint(this);
}

void TApplication::HintMouseMessage(TControl* Control, const TPoint& ClientPos) {
  hintPos_ = ClientPos;
  if (Control == hintControl_) return;
  const bool showing = HintShowing();
  HideHint();
  hintControl_ = Control;
  if (!showHint_ || !Control) return;
  timers_->show.start(showing ? HintShortPause : HintPause);
}

void TApplication::HintTimerFired() {
  if (hintControl_) ActivateHintFor(hintControl_, hintPos_);
}

static String ShortHint(const String& h) {
  int bar = h.indexOf('|');
  return bar < 0 ? h : h.left(bar);
}

bool TApplication::ActivateHintFor(TControl* Control, const TPoint& ClientPos) {
  if (!showHint_ || !Control || !Control->GetShowHint()) return false;
  THintInfo info;
  info.HintControl = Control;
  info.CursorPos = ClientPos;
  info.CursorRect = Control->GetClientRect();
  TPoint screen = Control->ClientToScreen(ClientPos);
  info.HintPos = Point(screen.X, screen.Y + GetSystemMetrics(SM_CYCURSOR) - 12);
  info.HintMaxWidth = Screen ? Screen->GetWidth() : 800;
  info.HintColor = HintColor;
  info.ReshowTimeout = 0;
  info.HideTimeout = HintHidePause;
  info.HintStr = ShortHint(Control->GetHint());
  bool canShow = Control->Perform(CM_HINTSHOW, 0, LPARAM(&info)) == 0;
  if (canShow && OnShowHint) OnShowHint(info.HintStr, canShow, info);
  lastHintInfo_ = info;
  hintControl_ = Control;
  if (!canShow || info.HintStr.isEmpty()) {
    HideHint();
    return false;
  }
  if (!hintWindow_) hintWindow_ = new THintWindow(nullptr);
  hintWindow_->SetColor(info.HintColor);
  TRect r = hintWindow_->CalcHintRect(info.HintMaxWidth, info.HintStr);
  OffsetRect(r, info.HintPos.X, info.HintPos.Y);
  hintWindow_->ActivateHint(r, info.HintStr);
  if (info.HideTimeout > 0) timers_->hide.start(info.HideTimeout);
  return true;
}

bool TApplication::HintShowing() const {
  return hintWindow_ && hintWindow_->WidgetIfAllocated() && hintWindow_->WidgetIfAllocated()->isVisible();
}

void TApplication::HideHint() {
  timers_->hide.stop();
  if (hintWindow_) hintWindow_->ReleaseHandle();
}

void TApplication::CancelHint() {
  timers_->show.stop();
  HideHint();
  hintControl_ = nullptr;
}

// ---- hint window ----

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  color_ = clInfoBk;
  visible_ = false;
  font_->Assign(Screen ? Screen->GetHintFont() : font_.get());
  font_->SetColor(clInfoText);
  parentFont_ = false;
}

void THintWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style = WS_POPUP | WS_BORDER;
  Params.ExStyle = WS_EX_TOOLWINDOW;
}

QWidget* THintWindow::CreateWidget(QWidget*) {
  QWidget* w = TCustomControl::CreateWidget(nullptr);
  w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
  w->setAttribute(Qt::WA_ShowWithoutActivating);
  return w;
}

TRect THintWindow::CalcHintRect(int MaxWidth, const String& AHint) {
  TCanvas* c = Canvas();
  c->GetFont()->Assign(font_.get());
  TRect r = Rect(0, 0, MaxWidth, 0);
  c->DrawText(AHint, r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  r.Right += 6;
  r.Bottom += 2;
  return r;
}

void THintWindow::ActivateHint(const TRect& Rect, const String& AHint) {
  SetText(AHint);
  HandleNeeded();
  SetBounds(Rect.Left, Rect.Top, Rect.Right - Rect.Left, Rect.Bottom - Rect.Top);
  visible_ = true;
  widget_->show();
  RaiseWindow(widget_);
  widget_->update();
}

void THintWindow::ReleaseHandle() {
  visible_ = false;
  if (widget_) widget_->hide();
}

void THintWindow::Paint() {
  TRect r = GetClientRect();
  Canvas()->GetBrush()->SetColor(color_);
  Canvas()->FillRect(r);
  Canvas()->GetFont()->Assign(font_.get());
  Canvas()->GetBrush()->SetStyle(bsClear);
  r.Left += 2;
  r.Top += 1;
  Canvas()->DrawText(text_, r, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}

// ---- screen ----

TScreen::TScreen(TComponent* AOwner)
    : TComponent(AOwner), hintFont_(std::make_unique<TFont>()), iconFont_(std::make_unique<TFont>()),
      menuFont_(std::make_unique<TFont>()) {
  hintFont_->SetName("Tahoma");
  hintFont_->SetColor(clInfoText);
  iconFont_->SetName("Tahoma");
  menuFont_->SetName("Tahoma");
}

TScreen::~TScreen() {
  if (overridden_) QApplication::restoreOverrideCursor();
  if (Screen == this) Screen = nullptr;
}

static TRect FromQRect(const QRect& r) { return Rect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()); }

int TScreen::GetWidth() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().width() : 1024;
}

int TScreen::GetHeight() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().height() : 768;
}

TRect TScreen::GetWorkAreaRect() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? FromQRect(s->availableGeometry()) : Rect(0, 0, 1024, 768);
}

int TScreen::GetWorkAreaWidth() const { return GetWorkAreaRect().Right - GetWorkAreaRect().Left; }
int TScreen::GetWorkAreaHeight() const { return GetWorkAreaRect().Bottom - GetWorkAreaRect().Top; }

TRect TScreen::GetDesktopRect() const {
  QRect all;
  for (QScreen* s : QGuiApplication::screens()) all = all.united(s->geometry());
  return all.isEmpty() ? Rect(0, 0, GetWidth(), GetHeight()) : FromQRect(all);
}

int TScreen::GetMonitorCount() const { return std::max<int>(1, int(QGuiApplication::screens().size())); }

TMonitor TScreen::GetMonitor(int Index) const {
  TMonitor m;
  m.MonitorNum = Index;
  auto screens = QGuiApplication::screens();
  if (Index < 0 || Index >= screens.size()) {
    m.BoundsRect = Rect(0, 0, GetWidth(), GetHeight());
    m.WorkareaRect = GetWorkAreaRect();
    m.Primary = true;
    return m;
  }
  m.BoundsRect = FromQRect(screens[Index]->geometry());
  m.WorkareaRect = FromQRect(screens[Index]->availableGeometry());
  m.Primary = screens[Index] == QGuiApplication::primaryScreen();
  return m;
}

TMonitor TScreen::MonitorFromRect(const TRect& R, TMonitorDefaultTo Default) const {
  const int n = GetMonitorCount();
  int best = -1;
  long long bestArea = 0;
  for (int i = 0; i < n; ++i) {
    TRect x;
    if (IntersectRect(x, GetMonitor(i).BoundsRect, R)) {
      long long a = (long long)(x.Right - x.Left) * (x.Bottom - x.Top);
      if (a > bestArea) {
        bestArea = a;
        best = i;
      }
    }
  }
  if (best >= 0) return GetMonitor(best);
  if (Default == mdPrimary || Default == mdNull) {
    for (int i = 0; i < n; ++i)
      if (GetMonitor(i).Primary) return GetMonitor(i);
    return GetMonitor(0);
  }
  // The nearest monitor by distance between the rectangles.
  long long bestDist = -1;
  for (int i = 0; i < n; ++i) {
    TRect b = GetMonitor(i).BoundsRect;
    long long dx = std::max({0, b.Left - R.Right, R.Left - b.Right});
    long long dy = std::max({0, b.Top - R.Bottom, R.Top - b.Bottom});
    long long d = dx * dx + dy * dy;
    if (bestDist < 0 || d < bestDist) {
      bestDist = d;
      best = i;
    }
  }
  return GetMonitor(best < 0 ? 0 : best);
}

TMonitor TScreen::MonitorFromPoint(const TPoint& P, TMonitorDefaultTo Default) const {
  return MonitorFromRect(Rect(P.X, P.Y, P.X + 1, P.Y + 1), Default);
}

QCursor CursorForId(TCursor id);

void TScreen::SetCursor(TCursor Value) {
  if (cursor_ == Value) return;
  cursor_ = Value;
  if (Value == crDefault) {
    if (overridden_) QApplication::restoreOverrideCursor();
    overridden_ = false;
    return;
  }
  if (overridden_)
    QApplication::changeOverrideCursor(CursorForId(Value));
  else
    QApplication::setOverrideCursor(CursorForId(Value));
  overridden_ = true;
}

TCustomForm* TScreen::GetActiveForm() const {
  for (TCustomForm* f : forms_)
    if (f->Active()) return f;
  return activeForm_;
}

TWinControl* TScreen::GetActiveControl() const {
  TCustomForm* f = GetActiveForm();
  return f ? f->GetActiveControl() : nullptr;
}

void TScreen::AddForm(TCustomForm* f) { forms_.push_back(f); }

void TScreen::RemoveForm(TCustomForm* f) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), f), forms_.end());
  if (activeForm_ == f) activeForm_ = nullptr;
}

void TScreen::SetActiveFormInternal(TCustomForm* f) {
  if (activeForm_ == f) return;
  activeForm_ = f;
  if (OnActiveFormChange) OnActiveFormChange(this);
}
