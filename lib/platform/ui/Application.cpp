// The application object (message loop, exception box, hints) and the screen object
// (monitors, work areas, the global cursor, the active form).
#include "classes/ApplicationException.h"
#include "system/Exceptions.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/WidgetHost.h"
#include "ui/WinApi.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {
// The application that the class library's failures without a caller go to (the latest made).
TApplication* GExceptionHookOwner = nullptr;
}  // namespace

void InitializeForms() {
  if (Application && Screen) return;
  RegisterUiClasses();
  if (!Screen) Screen = new TScreen(nullptr);
  if (!Application) Application = new TApplication(nullptr);
}

void PrepareWindowingEnvironment() {
  // The windows repaint a few small cells several times a second. Through shared memory each
  // repaint first waits for the X server to be done with the last one (a round trip, two thread
  // switches); sending the few pixels costs less. A choice made in the environment stays.
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
}

TApplicationHost::TApplicationHost(int& argc, char** argv, const String& name)
    : FApplication((PrepareWindowingEnvironment(), std::make_unique<QApplication>(argc, argv))) {
  QApplication::setApplicationName(name);
}

TApplicationHost::~TApplicationHost() = default;

// ---- hints ----

struct TApplication::HintTimers {
  QTimer Show;
  QTimer Hide;
};

TApplication::TApplication(TComponent* aOwner) : TComponent(aOwner), FTimers(std::make_unique<HintTimers>()) {
  FTimers->Show.setSingleShot(true);
  FTimers->Hide.setSingleShot(true);
  QObject::connect(&FTimers->Show, &QTimer::timeout, &FTimers->Show, [this]() { HintTimerFired(); });
  QObject::connect(&FTimers->Hide, &QTimer::timeout, &FTimers->Hide, [this]() { HideHint(); });
  FTitle = QCoreApplication::applicationName();
  GExceptionHookOwner = this;
  ApplicationHandleException = [this](TObject* sender, const std::exception& e) { HandleException(sender, e); };
}

TApplication::~TApplication() {
  if (GExceptionHookOwner == this) {
    GExceptionHookOwner = nullptr;
    ApplicationHandleException = nullptr;
  }
  delete FHintWindow;
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() { FTerminated = false; }

void TApplication::FormCreated(TCustomForm* form) {
  if (!FMainForm) FMainForm = form;
}

void TApplication::Run() {
  if (FMainForm && FShowMainForm) FMainForm->Show();
  if (FTerminated) return;
  QApplication::exec();
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TApplication::HandleMessage() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }

void TApplication::Terminate() {
  FTerminated = true;
  QCoreApplication::exit(0);
}

String TApplication::GetExeName() const { return QCoreApplication::applicationFilePath(); }

void TApplication::HandleException(TObject* sender, const std::exception& e) {
  if (dynamic_cast<const EAbort*>(&e)) return;
  if (OnException) {
    OnException(sender, e);
    return;
  }
  ShowException(e);
}

void TApplication::ShowException(const std::exception& e) {
  String msg;
  if (auto* ex = dynamic_cast<const Exception*>(&e))
    msg = ex->GetMessage();
  else
    msg = String::fromUtf8(e.what());
  // A full stop ends the text unless it ends in punctuation already.
  if (!msg.isEmpty() && msg.back().unicode() > '.') msg += '.';
  ::MessageBox(nullptr, msg, FTitle, MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const String& text, const String& caption, int flags) {
  return ::MessageBox(nullptr, text, caption.isEmpty() ? FTitle : caption, flags);
}

void TApplication::SetShowHint(bool v) {
  FShowHint = v;
  if (!v) CancelHint();
}

void TApplication::SetHint(const String& v) {
  if (FHint == v) return;
  FHint = v;
  if (OnHint) OnHint(this);
}

void TApplication::HintMouseMessage(TControl* control, const TPoint& clientPos) {
  FHintPos = clientPos;
  // Within the same control the last answer holds while the mouse stays inside its cursor
  // rectangle, whether it showed a hint or none; a control that gives each part its own hint
  // (grid cells) gets asked again outside it, also after a part that had no hint.
  if (control == FHintControl && FLastHintInfo.HintControl == control &&
      PtInRect(FLastHintInfo.CursorRect, clientPos))
    return;
  const bool showing = HintShowing();
  HideHint();
  FHintControl = control;
  if (!FShowHint || !control) return;
  // CM_HINTSHOWPAUSE: WParam tells whether a hint was showing, LParam points to the pause.
  int pause = showing ? HintShortPause : HintPause;
  control->Perform(CM_HINTSHOWPAUSE, showing ? 1 : 0, LPARAM(&pause));
  FTimers->Show.start(std::max(0, pause));
}

void TApplication::HintTimerFired() {
  if (FHintControl) ActivateHintFor(FHintControl, FHintPos);
}

static String ShortHint(const String& h) {
  int bar = h.indexOf('|');
  return bar < 0 ? h : h.left(bar);
}

bool TApplication::ActivateHintFor(TControl* control, const TPoint& clientPos) {
  if (!FShowHint || !control || !control->GetShowHint()) return false;
  THintInfo info;
  info.HintControl = control;
  info.CursorPos = clientPos;
  info.CursorRect = control->GetClientRect();
  TPoint screen = control->ClientToScreen(clientPos);
  info.HintPos = Point(screen.X, screen.Y + GetSystemMetrics(SM_CYCURSOR) - 12);
  info.HintMaxWidth = Screen ? Screen->GetWidth() : 800;
  info.HintColor = HintColor;
  info.ReshowTimeout = 0;
  info.HideTimeout = HintHidePause;
  info.HintStr = ShortHint(control->GetHint());
  bool canShow = control->Perform(CM_HINTSHOW, 0, LPARAM(&info)) == 0;
  if (canShow && OnShowHint) OnShowHint(info.HintStr, canShow, info);
  FLastHintInfo = info;
  FHintControl = control;
  if (!canShow || info.HintStr.isEmpty()) {
    HideHint();
    return false;
  }
  // A hint that asks for another window class gets a window of that class; the next plain
  // hint gets the plain window back.
  if (FHintWindow && FHintWindow->GetMadeBy() != info.HintWindowClass) {
    delete FHintWindow;
    FHintWindow = nullptr;
  }
  if (!FHintWindow) {
    FHintWindow = info.HintWindowClass ? info.HintWindowClass(nullptr) : new THintWindow(nullptr);
    FHintWindow->SetMadeBy(info.HintWindowClass);
  }
  FHintWindow->SetColor(info.HintColor);
  TRect r = FHintWindow->CalcHintRectData(info.HintMaxWidth, info.HintStr, info.HintData);
  OffsetRect(r, info.HintPos.X, info.HintPos.Y);
  FHintWindow->ActivateHintData(r, info.HintStr, info.HintData);
  if (info.HideTimeout > 0) FTimers->Hide.start(info.HideTimeout);
  return true;
}

bool TApplication::HintShowing() const {
  return FHintWindow && FHintWindow->WidgetIfAllocated() && FHintWindow->WidgetIfAllocated()->isVisible();
}

void TApplication::HideHint() {
  FTimers->Hide.stop();
  if (FHintWindow) FHintWindow->ReleaseHandle();
}

void TApplication::CancelHint() {
  FTimers->Show.stop();
  HideHint();
  FHintControl = nullptr;
}

// ---- hint window ----

THintWindow::THintWindow(TComponent* aOwner) : TCustomControl(aOwner) {
  FColor = clInfoBk;
  FVisible = false;
  FFont->Assign(Screen ? Screen->GetHintFont() : FFont.get());
  FFont->SetColor(clInfoText);
  FParentFont = false;
}

void THintWindow::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style = WS_POPUP | WS_BORDER;
  params.ExStyle = WS_EX_TOOLWINDOW;
}

QWidget* THintWindow::CreateWidget(QWidget*) {
  QWidget* w = TCustomControl::CreateWidget(nullptr);
  // The mouse goes through a hint to the window under it, as it does on the original: a tool tip
  // laid over the very cell it explains must not make that cell's control lose the mouse (which
  // cancels the hint, and the next move shows it again).
  w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
  w->setAttribute(Qt::WA_ShowWithoutActivating);
  w->setAttribute(Qt::WA_TransparentForMouseEvents);
  return w;
}

TRect THintWindow::CalcHintRect(int maxWidth, const String& aHint) {
  TCanvas* c = GetCanvas();
  c->GetFont()->Assign(FFont.get());
  TRect r = Rect(0, 0, maxWidth, 0);
  c->DrawText(aHint, r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  r.Right += 6;
  r.Bottom += 2;
  return r;
}

// A hint asked for below the cursor near the screen's bottom or right edge (a status bar at the
// foot of a window) is moved up or left until it is whole on the screen, but never past its left
// and top edges.
static TRect HintRectOnScreen(const TRect& rect, const TRect& screen) {
  TRect r = rect;
  const int width = r.Right - r.Left;
  const int height = r.Bottom - r.Top;
  if (r.Right > screen.Right) OffsetRect(r, screen.Right - r.Right, 0);
  if (r.Bottom > screen.Bottom) OffsetRect(r, 0, screen.Bottom - r.Bottom);
  if (r.Left < screen.Left) r = Rect(screen.Left, r.Top, screen.Left + width, r.Bottom);
  if (r.Top < screen.Top) r = Rect(r.Left, screen.Top, r.Right, screen.Top + height);
  return r;
}

void THintWindow::ActivateHint(const TRect& rect, const String& aHint) {
  // The window first: its caption is its text, the first hint's too.
  HandleNeeded();
  SetText(aHint);
  const TRect placed = Screen ? HintRectOnScreen(rect, Screen->GetDesktopRect()) : rect;
  SetBounds(placed.Left, placed.Top, placed.Right - placed.Left, placed.Bottom - placed.Top);
  FVisible = true;
  FWidget->show();
  RaiseWindow(FWidget);
  FWidget->update();
}

void THintWindow::ReleaseHandle() {
  FVisible = false;
  if (FWidget) FWidget->hide();
}

void THintWindow::Paint() {
  TRect r = GetClientRect();
  GetCanvas()->GetBrush()->SetColor(FColor);
  GetCanvas()->FillRect(r);
  GetCanvas()->GetFont()->Assign(FFont.get());
  GetCanvas()->GetBrush()->SetStyle(bsClear);
  r.Left += 2;
  r.Top += 1;
  GetCanvas()->DrawText(FText, r, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}

// ---- screen ----

TScreen::TScreen(TComponent* aOwner)
    : TComponent(aOwner), FHintFont(std::make_unique<TFont>()), FIconFont(std::make_unique<TFont>()),
      FMenuFont(std::make_unique<TFont>()) {
  FHintFont->SetName("Tahoma");
  FHintFont->SetColor(clInfoText);
  FIconFont->SetName("Tahoma");
  FMenuFont->SetName("Tahoma");
}

TScreen::~TScreen() {
  if (FOverridden) QApplication::restoreOverrideCursor();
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

TMonitor TScreen::GetMonitor(int index) const {
  TMonitor m;
  m.MonitorNum = index;
  auto screens = QGuiApplication::screens();
  if (index < 0 || index >= screens.size()) {
    m.BoundsRect = Rect(0, 0, GetWidth(), GetHeight());
    m.WorkareaRect = GetWorkAreaRect();
    m.Primary = true;
    return m;
  }
  m.BoundsRect = FromQRect(screens[index]->geometry());
  m.WorkareaRect = FromQRect(screens[index]->availableGeometry());
  m.Primary = screens[index] == QGuiApplication::primaryScreen();
  return m;
}

TMonitor TScreen::MonitorFromRect(const TRect& r, TMonitorDefaultTo defaultValue) const {
  const int n = GetMonitorCount();
  int best = -1;
  long long bestArea = 0;
  for (int i = 0; i < n; ++i) {
    TRect x;
    if (IntersectRect(x, GetMonitor(i).BoundsRect, r)) {
      long long a = (long long)(x.Right - x.Left) * (x.Bottom - x.Top);
      if (a > bestArea) {
        bestArea = a;
        best = i;
      }
    }
  }
  if (best >= 0) return GetMonitor(best);
  if (defaultValue == mdPrimary || defaultValue == mdNull) {
    for (int i = 0; i < n; ++i)
      if (GetMonitor(i).Primary) return GetMonitor(i);
    return GetMonitor(0);
  }
  // The nearest monitor by distance between the rectangles.
  long long bestDist = -1;
  for (int i = 0; i < n; ++i) {
    TRect b = GetMonitor(i).BoundsRect;
    long long dx = std::max({0, b.Left - r.Right, r.Left - b.Right});
    long long dy = std::max({0, b.Top - r.Bottom, r.Top - b.Bottom});
    long long d = dx * dx + dy * dy;
    if (bestDist < 0 || d < bestDist) {
      bestDist = d;
      best = i;
    }
  }
  return GetMonitor(best < 0 ? 0 : best);
}

TMonitor TScreen::MonitorFromPoint(const TPoint& p, TMonitorDefaultTo defaultValue) const {
  return MonitorFromRect(Rect(p.X, p.Y, p.X + 1, p.Y + 1), defaultValue);
}

QCursor CursorForId(TCursor id);

void TScreen::SetCursor(TCursor value) {
  if (FCursor == value) return;
  FCursor = value;
  if (value == crDefault) {
    if (FOverridden) QApplication::restoreOverrideCursor();
    FOverridden = false;
    return;
  }
  if (FOverridden)
    QApplication::changeOverrideCursor(CursorForId(value));
  else
    QApplication::setOverrideCursor(CursorForId(value));
  FOverridden = true;
}

TCustomForm* TScreen::GetActiveForm() const {
  for (TCustomForm* f : FForms)
    if (f->Active()) return f;
  return FActiveForm;
}

TWinControl* TScreen::GetActiveControl() const {
  TCustomForm* f = GetActiveForm();
  return f ? f->GetActiveControl() : nullptr;
}

void TScreen::AddForm(TCustomForm* f) { FForms.push_back(f); }

void TScreen::RemoveForm(TCustomForm* f) {
  FForms.erase(std::remove(FForms.begin(), FForms.end(), f), FForms.end());
  if (FActiveForm == f) FActiveForm = nullptr;
}

void TScreen::SetActiveFormInternal(TCustomForm* f) {
  if (FActiveForm == f) return;
  FActiveForm = f;
  if (OnActiveFormChange) OnActiveFormChange(this);
}
