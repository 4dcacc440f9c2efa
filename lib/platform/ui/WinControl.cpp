// TWinControl: the window (a Qt widget), children, alignment, focus and tab order, window
// scroll bars, timers, posted messages, painting through the canvas, and the window
// messages' default handling. TCustomControl and TGraphicControl are here too.
#include "system/ScopeGuard.h"
#include "ui/BlockingWork.h"
#include "ui/Forms.h"
#include "ui/KeptImage.h"
#include "ui/KeyMap.h"
#include "ui/WidgetHost.h"
#include "ui/WinApi.h"
#include "ui/WinControlScrollBar.h"

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>

namespace {

// Where a widget stands in its top-level window, whose pixels for the screen hold its own.
QPoint PlaceInWindow(const QWidget* w) { return w->mapTo(w->window(), QPoint(0, 0)); }

// The part of widget `w` whose pixels are kept: all of it, unless it is larger than a window
// can be; then the part inside its top-level window, which is all of it that can show. A window
// of its own is never larger (UpdateWidgetGeometry).
QRect KeptArea(const QWidget* w) {
  const QRect whole = w->rect();
  const QSize most = MaxWindowSize();
  if (whole.width() <= most.width() && whole.height() <= most.height()) return whole;
  const QRect inWindow = QRect(-PlaceInWindow(w), w->window()->size()) & whole;
  return QRect(inWindow.topLeft(), inWindow.size().boundedTo(most));
}

}  // namespace

QRect StyledArea(const QWidget* w) {
  const QRect whole = w->rect();
  const QSize most = MaxWindowSize();
  if (whole.width() <= most.width() && whole.height() <= most.height()) return whole;
  // Wider than any frame a style draws around a face.
  constexpr int kMargin = 16;
  return KeptArea(w).adjusted(-kMargin, -kMargin, kMargin, kMargin) & whole;
}

namespace {

// The size of a window of its own for bounds of `width` x `height`.
QSize WindowSize(int width, int height) { return QSize(width, height).boundedTo(MaxWindowSize()); }

}  // namespace

struct TWinControl::Private {
  TKeptImage Backing;
  QRegion Dirty;
  std::unique_ptr<QPainter> Outside;
  // Kept pixels changed outside a paint (drawing outside it, a scroll): the screen shows them
  // at the next paint.
  QRegion Late;
  // Parts painted straight onto the screen: their kept pixels are behind it and are brought up
  // to date (copied from the screen, or painted) before anything shows or draws on them. The
  // screen holds them where the window stood in its top-level window when they were painted.
  QRegion Stale;
  QPoint StaleAt;
  QScrollBar* Bar[2] = {nullptr, nullptr};  // SB_HORZ, SB_VERT
  QWidget* Corner = nullptr;
  QRect Covered;  // the column of the vertical bar (and the corner), in the window's pixels
  TScrollInfo Info[2];
  bool Shown[2] = {false, false};
  bool Forced[2] = {false, false};  // ShowScrollBar overrides the automatic rule
  int Track[2] = {0, 0};
  std::map<std::uintptr_t, std::unique_ptr<QTimer>> Timers;
  TControl* Hovered = nullptr;
  int OldClientW = -1, OldClientH = -1;
  // Set while UpdateWidgetGeometry moves and sizes a window in two steps: the event of the first
  // step must not read the half-applied place back into the bounds.
  bool ApplyingGeometry = false;
};

// ---- posted messages: one queue for all windows, drained through the event loop ----

namespace {

// The event that has the queue deliver its next message.
QEvent::Type WakeEvent() {
  static const auto kType = static_cast<QEvent::Type>(QEvent::registerEventType());
  return kType;
}

struct TPostedEntry {
  TWinControl* Target;
  TMessage Msg;
};

class TPostedQueue : public QObject {
public:
  std::deque<TPostedEntry> Entries;
  void Post(TWinControl* target, const TMessage& m) {
    // The messages still queued when the application ends go with it (their wake events do), so
    // that the next application's messages do not come behind them.
    if (!FEndsWithApplication) {
      qAddPostRoutine(EndWithApplication);
      FEndsWithApplication = true;
    }
    Entries.push_back({target, m});
    QCoreApplication::postEvent(this, new QEvent(WakeEvent()));
  }
  void Forget(TWinControl* target) {
    Entries.erase(std::remove_if(Entries.begin(), Entries.end(), [&](const TPostedEntry& e) { return e.Target == target; }),
                  Entries.end());
  }

protected:
  bool event(QEvent* e) override {
    if (e->type() != WakeEvent()) return QObject::event(e);
    if (Entries.empty()) return true;
    TPostedEntry pe = Entries.front();
    Entries.pop_front();
    // As with any window message, a handler's exception goes to the application's handling.
    try {
      pe.Target->PerformMessage(pe.Msg);
    } catch (const std::exception& ex) {
      if (Application) Application->HandleException(pe.Target, ex);
    }
    return true;
  }

private:
  static void EndWithApplication();
  bool FEndsWithApplication = false;
};

TPostedQueue& Queue() {
  static TPostedQueue* q = [] {
    auto* queue = new TPostedQueue;
    // Posted messages wait while a handler waits for the line, as they would for any handler.
    HoldDuringBlockingWork(queue);
    return queue;
  }();
  return *q;
}

void TPostedQueue::EndWithApplication() {
  Queue().Entries.clear();
  Queue().FEndsWithApplication = false;
}

int g_eventDepth = 0;

}  // namespace

// ---- construction ----

TWinControl::TWinControl(TComponent* aOwner) : TControl(aOwner), FImpl(std::make_unique<Private>()) {
  FPaintCanvas = std::make_unique<TCanvas>();
  FColor = clBtnFace;
}

TWinControl::~TWinControl() {
  Queue().Forget(this);
  FImpl->Timers.clear();
  // A window takes its child controls with it, as on the original.
  while (!FControls.empty()) {
    TControl* c = FControls.back();
    RemoveControl(c);
    delete c;
  }
  DestroyHandle();
  if (FParent) FParent->RemoveControl(this);
}

TWinControl* TWinControl::FromWidget(const QWidget* w) {
  for (; w; w = w->parentWidget()) {
    QVariant v = w->property(kControlProperty);
    if (v.isValid()) return static_cast<TWinControl*>(v.value<void*>());
  }
  return nullptr;
}

// ---- the window ----

QWidget* TWinControl::CreateWidget(QWidget* parent) { return new THost<QWidget>(this, parent); }

void TWinControl::CreateParams(TCreateParams& params) {
  params = TCreateParams();
  params.Caption = FText;
  params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (FTabStop) params.Style |= WS_TABSTOP;
  params.X = FLeft;
  params.Y = FTop;
  params.Width = FWidth;
  params.Height = FHeight;
  params.WndParent = FParent;
  params.WindowClass.Style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
}

HWND TWinControl::GetHandle() {
  HandleNeeded();
  return this;
}

QWidget* TWinControl::Widget() {
  HandleNeeded();
  return FWidget;
}

void TWinControl::HandleNeeded() {
  if (FWidget) return;
  if (FParent) FParent->HandleNeeded();
  CreateHandle();
}

void TWinControl::CreateHandle() {
  if (FWidget) return;
  CreateWnd();
}

void TWinControl::CreateWnd() {
  CreateParams(FParams);
  QWidget* pw = FParent ? FParent->FWidget : nullptr;
  FWidget = CreateWidget(pw);
  FWidget->setMouseTracking(true);
  FWidget->setAcceptDrops(true);  // a drag over it asks the control (DragOver)
  // A self-painting window covers every pixel from its backing image: Qt need not erase
  // first, and may move the pixels itself when the window scrolls.
  if (dynamic_cast<THost<QWidget>*>(FWidget)) FWidget->setAttribute(Qt::WA_OpaquePaintEvent);
  ApplyParamsToWidget();
  UpdateWidgetGeometry();
  WidgetCreated();
  FImeNativeWasOn = false;
  UpdateIme();  // after WidgetCreated: a native editor sets its own input method from its state
  Perform(CM_FONTCHANGED, 0, 0);
  if (!FEnabled) FWidget->setEnabled(false);
  // Children that exist already get their windows now, in z-order.
  for (TControl* c : FControls)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->HandleNeeded();
  if (pw) FWidget->setVisible(FVisible);
}

void TWinControl::DestroyHandle() {
  if (!FWidget) return;
  for (TControl* c : FControls)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandle();
  DestroyWnd();
}

void TWinControl::DestroyWnd() {
  EndOutsidePaint();
  FImpl->Backing.Reset();
  FImpl->Stale = QRegion();
  QWidget* w = FWidget;
  FWidget = nullptr;
  FImpl->Bar[0] = FImpl->Bar[1] = nullptr;
  FImpl->Corner = nullptr;
  if (GetCaptureControl() == this) SetCaptureControl(nullptr);
  w->setProperty(kControlProperty, QVariant());
  if (auto* host = dynamic_cast<THost<QWidget>*>(w)) host->Detach();
  // The widget may be inside one of its own events: let Qt delete it then.
  w->removeEventFilter(nullptr);
  if (g_eventDepth > 0) {
    w->hide();
    w->setParent(nullptr);
    w->deleteLater();
  } else {
    delete w;
  }
}

void TWinControl::RecreateWnd() {
  if (!FWidget) return;
  CreateParams(FParams);
  ApplyParamsToWidget();
  UpdateWidgetGeometry();
  Perform(CM_RECREATEWND, 0, 0);
}

namespace {

// A popup window is a frameless top-level window; a tool window among them shows as a tool tip.
Qt::WindowFlags PopupWindowFlags(const TCreateParams& params) {
  if (params.ExStyle & WS_EX_TOOLWINDOW) return Qt::ToolTip | Qt::FramelessWindowHint;
  return Qt::Popup | Qt::FramelessWindowHint;
}

void MakeTopLevel(QWidget* w, Qt::WindowFlags flags) {
  if ((w->windowFlags() & Qt::Window) && w->windowFlags() == flags) return;
  const bool vis = w->isVisible();
  w->setParent(nullptr, flags);
  w->setAttribute(Qt::WA_ShowWithoutActivating);
  w->setVisible(vis);
}

QScrollBar* NewWindowScrollBar(int bar, QWidget* parent) {
  auto* sb = new TWindowScrollBar(bar == SB_VERT ? Qt::Vertical : Qt::Horizontal, parent);
  sb->setFocusPolicy(Qt::NoFocus);
  // Filled by itself: a moved thumb then repaints the bar only, not the window's kept pixels
  // beneath it, row by row.
  sb->setAutoFillBackground(true);
  sb->hide();
  return sb;
}

// The scroll code a scroll bar action reports; -1 for none.
int ScrollCodeOfAction(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    default: return -1;
  }
}

}  // namespace

void TWinControl::ApplyParamsToWidget() {
  if (!FWidget) return;
  if (FParams.Style & WS_POPUP) MakeTopLevel(FWidget, PopupWindowFlags(FParams));
  // Window scroll bars present in the style show when their range asks for them.
  for (int bar = 0; bar < 2; ++bar) {
    const bool wanted = FParams.Style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL);
    if (wanted && !FImpl->Bar[bar]) {
      QScrollBar* sb = NewWindowScrollBar(bar, FWidget);
      FImpl->Bar[bar] = sb;
      QObject::connect(sb, &QAbstractSlider::actionTriggered, sb, [this, bar](int action) {
        QScrollBar* s = FImpl->Bar[bar];
        const int code = ScrollCodeOfAction(action);
        if (!s || code < 0) return;
        const int track = s->sliderPosition();
        FImpl->Track[bar] = track;
        if (code != SB_THUMBTRACK) {
          // The window moves the thumb itself (SetScrollPos), as on the original.
          QSignalBlocker b(s);
          s->setSliderPosition(FImpl->Info[bar].nPos);
        }
        Perform(bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, code == SB_THUMBTRACK ? track : 0), 0);
      });
      QObject::connect(sb, &QAbstractSlider::sliderReleased, sb, [this, bar]() {
        UINT msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
        Perform(msg, MAKEWPARAM(SB_THUMBPOSITION, FImpl->Track[bar]), 0);
        Perform(msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
      });
    } else if (!wanted && FImpl->Bar[bar]) {
      delete FImpl->Bar[bar];
      FImpl->Bar[bar] = nullptr;
      FImpl->Shown[bar] = false;
    }
  }
  UpdateScrollBarGeometry();
  FWidget->update();
}

int TWinControl::NonClientLeft() const {
  int n = 0;
  if (FParams.ExStyle & WS_EX_CLIENTEDGE) n += 2;
  if (FParams.Style & WS_BORDER) n += 1;
  return n + NonClientInset();
}
int TWinControl::NonClientTop() const { return NonClientLeft(); }

void TWinControl::UpdateScrollBarGeometry() {
  if (!FWidget) return;
  const int nc = NonClientLeft();
  const int w = FWidth - 2 * nc, h = FHeight - 2 * nc;
  const int sw = GetSystemMetrics(SM_CXVSCROLL);
  const bool v = FImpl->Bar[SB_VERT] && FImpl->Shown[SB_VERT];
  const bool hz = FImpl->Bar[SB_HORZ] && FImpl->Shown[SB_HORZ];
  const bool left = UseRightToLeftScrollBar() || (FParams.ExStyle & WS_EX_LEFTSCROLLBAR);
  if (v) {
    FImpl->Bar[SB_VERT]->setGeometry(left ? nc : nc + w - sw, nc, sw, std::max(0, h - (hz ? sw : 0)));
    FImpl->Bar[SB_VERT]->show();
  } else if (FImpl->Bar[SB_VERT]) {
    FImpl->Bar[SB_VERT]->hide();
  }
  if (hz) {
    FImpl->Bar[SB_HORZ]->setGeometry(nc + (left && v ? sw : 0), nc + h - sw, std::max(0, w - (v ? sw : 0)), sw);
    FImpl->Bar[SB_HORZ]->show();
  } else if (FImpl->Bar[SB_HORZ]) {
    FImpl->Bar[SB_HORZ]->hide();
  }
  if (v && hz) {
    if (!FImpl->Corner) {
      FImpl->Corner = new QWidget(FWidget);
      FImpl->Corner->setAutoFillBackground(true);
      QPalette pal = FImpl->Corner->palette();
      pal.setColor(QPalette::Window, ColorToQColor(clBtnFace));
      FImpl->Corner->setPalette(pal);
    }
    FImpl->Corner->setGeometry(left ? nc : nc + w - sw, nc + h - sw, sw, sw);
    FImpl->Corner->show();
  } else if (FImpl->Corner) {
    FImpl->Corner->hide();
  }
  // The kept pixels under the vertical bar (and the corner) are not kept in place as rows
  // scroll beside them: what the bar no longer covers is painted again before it shows.
  const QRect column = v ? QRect(left ? nc : nc + w - sw, nc, sw, std::max(0, h)) : QRect();
  if (column == FImpl->Covered) return;
  const QRegion bared = QRegion(FImpl->Covered).subtracted(QRegion(column));
  FImpl->Covered = column;
  FImpl->Backing.Cover(column);
  if (bared.isEmpty()) return;
  FImpl->Dirty += bared;
  FWidget->update(bared);
}

void TWinControl::UpdateWidgetGeometry() {
  if (!FWidget) return;
  if (FWidget->isWindow()) {
    // Left and Top are the frame's place (a window at the screen's corner shows its caption);
    // move() places a window's frame, setGeometry() its inside.
    FImpl->ApplyingGeometry = true;
    // A window of fixed size (single border) takes the new size as its fixed size: the user
    // still cannot resize it, and the old size no longer holds it to the old bounds.
    const QSize size = WindowSize(FWidth, FHeight);
    if (FWidget->minimumSize() == FWidget->maximumSize()) FWidget->setFixedSize(size);
    FWidget->resize(size);
    FWidget->move(FLeft, FTop);
    FImpl->ApplyingGeometry = false;
  } else {
    int ox = FParent ? FParent->NonClientLeft() : 0, oy = FParent ? FParent->NonClientTop() : 0;
    const QSize size = KeepsWidgetToWindowSize() ? WindowSize(FWidth, FHeight) : QSize(FWidth, FHeight);
    FWidget->setGeometry(FLeft + ox, FTop + oy, size.width(), size.height());
  }
  UpdateScrollBarGeometry();
}

void TWinControl::BoundsChanged() {
  UpdateWidgetGeometry();
  TRect cr = GetClientRect();
  if (cr.Right != FImpl->OldClientW || cr.Bottom != FImpl->OldClientH) {
    Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(cr.Right, cr.Bottom));
  }
}

TRect TWinControl::GetClientRect() const {
  const int nc = NonClientLeft();
  int w = FWidth - 2 * nc, h = FHeight - 2 * nc;
  const int sw = GetSystemMetrics(SM_CXVSCROLL);
  if (FImpl->Bar[SB_VERT] && FImpl->Shown[SB_VERT]) w -= sw;
  if (FImpl->Bar[SB_HORZ] && FImpl->Shown[SB_HORZ]) h -= sw;
  return Rect(0, 0, std::max(0, w), std::max(0, h));
}

TPoint TWinControl::GetClientOrigin() const {
  if (FWidget) {
    QPoint g = FWidget->mapToGlobal(QPoint(NonClientLeft(), NonClientTop()));
    if (UseRightToLeftScrollBar() && FImpl->Bar[SB_VERT] && FImpl->Shown[SB_VERT])
      g.rx() += GetSystemMetrics(SM_CXVSCROLL);
    return Point(g.x(), g.y());
  }
  TPoint p = FParent ? FParent->GetClientOrigin() : Point(0, 0);
  return Point(p.X + FLeft + NonClientLeft(), p.Y + FTop + NonClientTop());
}

void TWinControl::SetClientWidth(int value) { SetWidth(SizeForClient(value, FWidth, GetClientRect().Right)); }
void TWinControl::SetClientHeight(int value) { SetHeight(SizeForClient(value, FHeight, GetClientRect().Bottom)); }

void TWinControl::SetParent(TWinControl* aParent) {
  if (FParent == aParent) return;
  TControl::SetParent(aParent);
  if (!FWidget) {
    if (aParent && aParent->FWidget) HandleNeeded();
    return;
  }
  if (aParent) {
    aParent->HandleNeeded();
    FWidget->setParent(aParent->FWidget);
    UpdateWidgetGeometry();
    FWidget->setVisible(FVisible);
  } else {
    DestroyHandle();
  }
}

// ---- children ----

void TWinControl::InsertControl(TControl* aControl) {
  if (std::find(FControls.begin(), FControls.end(), aControl) != FControls.end()) return;
  FControls.push_back(aControl);
  aControl->FParent = this;
  if (auto* w = dynamic_cast<TWinControl*>(aControl)) {
    if (w->FTabOrder < 0) {
      int n = 0;
      for (TControl* c : FControls)
        if (c != w && dynamic_cast<TWinControl*>(c)) n = std::max(n, static_cast<TWinControl*>(c)->FTabOrder + 1);
      w->FTabOrder = n;
    }
  }
  if (aControl->GetAlign() != alNone && !InState(csLoading)) Realign();
  aControl->Invalidate();
}

void TWinControl::RemoveControl(TControl* aControl) {
  auto it = std::find(FControls.begin(), FControls.end(), aControl);
  if (it == FControls.end()) return;
  aControl->Invalidate();
  FControls.erase(it);
  if (FImpl->Hovered == aControl) FImpl->Hovered = nullptr;
  aControl->FParent = nullptr;
  if (TCustomForm* f = GetParentForm(this))
    if (auto* w = dynamic_cast<TWinControl*>(aControl)) f->DefocusControl(w, true);
  if (aControl->GetAlign() != alNone && !InState(csDestroying)) Realign();
}

bool TWinControl::ContainsControl(const TControl* control) const {
  for (const TControl* c = control; c; c = c->GetParent())
    if (c == this) return true;
  return false;
}

TControl* TWinControl::ControlAtPos(const TPoint& pos, bool allowDisabled, bool allowWinControls) const {
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = *it;
    if (!allowWinControls && dynamic_cast<TWinControl*>(c)) continue;
    if (!c->GetVisible() || (!allowDisabled && !c->GetEnabled())) continue;
    if (PtInRect(c->GetBoundsRect(), pos)) return c;
  }
  return nullptr;
}

void TWinControl::WndProc(TMessage& message) {
  if (message.Msg == WM_SETFOCUS) {
    TCustomForm* form = GetParentForm(this);
    if (form != nullptr && !form->SetFocusedControl(this)) return;
  }
  TControl::WndProc(message);
}

void TWinControl::Broadcast(TMessage& message) {
  for (TControl* c : std::vector<TControl*>(FControls)) {
    c->PerformMessage(message);
    if (message.Result != 0) return;
  }
}

void TWinControl::NotifyControls(UINT msg) {
  TMessage m(msg, 0, 0);
  Broadcast(m);
}

void TWinControl::GetChildren(const TGetChildProc& proc, TComponent* root) {
  for (TControl* c : FControls)
    if (c->GetOwner() == root) proc(c);
}

void TWinControl::EnableAlign() {
  if (--FAlignDisabled <= 0) {
    FAlignDisabled = 0;
    Realign();
  }
}

void TWinControl::Realign() {
  if (FAlignDisabled > 0 || InState(csLoading) || InState(csDestroying)) return;
  TRect r = GetClientRect();
  AlignControls(nullptr, r);
}

namespace {

// An anchored (alNone) child keeps its distance to the right/bottom edges, which moved by dw, dh:
// anchored to both sides it stretches, to the far side alone it moves.
void FollowAnchors(TControl* c, int dw, int dh) {
  const TAnchors a = c->GetAnchors();
  int l = c->GetLeft(), t = c->GetTop(), w = c->GetWidth(), h = c->GetHeight();
  if (a.Contains(akRight)) {
    if (a.Contains(akLeft)) w += dw;
    else l += dw;
  }
  if (a.Contains(akBottom)) {
    if (a.Contains(akTop)) h += dh;
    else t += dh;
  }
  c->SetBounds(l, t, w, h);
}

// Where a child aligned to `kind` stands in its row of such children: from the edge inwards.
int AlignOrderKey(TAlign kind, const TControl* c) {
  switch (kind) {
    case alTop: return c->GetTop();
    case alBottom: return -(c->GetTop() + c->GetHeight());
    case alLeft: return c->GetLeft();
    case alRight: return -(c->GetLeft() + c->GetWidth());
    default: return 0;
  }
}

// The visible children aligned to `kind`, from the edge inwards.
std::vector<TControl*> AlignedControls(const std::vector<TControl*>& controls, TAlign kind) {
  std::vector<TControl*> list;
  for (TControl* c : controls)
    if (c->GetAlign() == kind && c->GetVisible()) list.push_back(c);
  std::stable_sort(list.begin(), list.end(),
                   [kind](TControl* a, TControl* b) { return AlignOrderKey(kind, a) < AlignOrderKey(kind, b); });
  return list;
}

// Places an aligned child along its edge of the space left, and takes its room from that space.
void PlaceAligned(TControl* c, TAlign kind, TRect& rect) {
  const int w = rect.Right - rect.Left, h = rect.Bottom - rect.Top;
  switch (kind) {
    case alTop:
      c->SetBounds(rect.Left, rect.Top, w, c->GetHeight());
      rect.Top += c->GetHeight();
      break;
    case alBottom:
      c->SetBounds(rect.Left, rect.Bottom - c->GetHeight(), w, c->GetHeight());
      rect.Bottom -= c->GetHeight();
      break;
    case alLeft:
      c->SetBounds(rect.Left, rect.Top, c->GetWidth(), h);
      rect.Left += c->GetWidth();
      break;
    case alRight:
      c->SetBounds(rect.Right - c->GetWidth(), rect.Top, c->GetWidth(), h);
      rect.Right -= c->GetWidth();
      break;
    case alClient: c->SetBounds(rect.Left, rect.Top, std::max(0, w), std::max(0, h)); break;
    default: break;
  }
}

}  // namespace

void TWinControl::AlignControls(TControl*, TRect& rect) {
  const TRect cr = GetClientRect();
  if (FImpl->OldClientW >= 0) {
    const int dw = cr.Right - FImpl->OldClientW, dh = cr.Bottom - FImpl->OldClientH;
    if (dw || dh) {
      for (TControl* c : FControls)
        if (c->GetAlign() == alNone) FollowAnchors(c, dw, dh);
    }
  }
  FImpl->OldClientW = cr.Right;
  FImpl->OldClientH = cr.Bottom;
  FAlignDisabled++;
  for (TAlign kind : {alTop, alBottom, alLeft, alRight, alClient})
    for (TControl* c : AlignedControls(FControls, kind)) PlaceAligned(c, kind, rect);
  FAlignDisabled--;
}

// ---- focus and tab order ----

int TWinControl::GetTabOrder() const {
  if (!FParent) return -1;
  int i = 0;
  std::vector<TWinControl*> siblings;
  for (TControl* c : FParent->FControls)
    if (auto* w = dynamic_cast<TWinControl*>(c)) siblings.push_back(w);
  std::stable_sort(siblings.begin(), siblings.end(),
                   [](TWinControl* a, TWinControl* b) { return a->FTabOrder < b->FTabOrder; });
  for (TWinControl* w : siblings) {
    if (w == this) return i;
    ++i;
  }
  return -1;
}

void TWinControl::SetTabOrder(int value) {
  if (!FParent) {
    FTabOrder = value;
    return;
  }
  std::vector<TWinControl*> siblings;
  for (TControl* c : FParent->FControls)
    if (auto* w = dynamic_cast<TWinControl*>(c)) siblings.push_back(w);
  std::stable_sort(siblings.begin(), siblings.end(),
                   [](TWinControl* a, TWinControl* b) { return a->FTabOrder < b->FTabOrder; });
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  if (value < 0 || value > int(siblings.size())) value = int(siblings.size());
  siblings.insert(siblings.begin() + value, this);
  for (int i = 0; i < int(siblings.size()); ++i) siblings[i]->FTabOrder = i;
}

void TWinControl::SetTabStop(bool value) {
  if (FTabStop == value) return;
  FTabStop = value;
  Perform(CM_TABSTOPCHANGED, 0, 0);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) {
  std::vector<TWinControl*> siblings;
  for (TControl* c : FControls)
    if (auto* w = dynamic_cast<TWinControl*>(c)) siblings.push_back(w);
  std::stable_sort(siblings.begin(), siblings.end(),
                   [](TWinControl* a, TWinControl* b) { return a->FTabOrder < b->FTabOrder; });
  for (TWinControl* w : siblings) {
    list.push_back(w);
    w->GetTabOrderList(list);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* curControl, bool goForward, bool checkTabStop, bool checkParent) {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  int start = -1;
  for (int i = 0; i < int(list.size()); ++i)
    if (list[i] == curControl) start = i;
  const int n = int(list.size());
  int i = start;
  for (int step = 0; step < n; ++step) {
    if (goForward) {
      i = (i + 1) % n;
    } else {
      i = i <= 0 ? n - 1 : i - 1;
    }
    TWinControl* c = list[i];
    if (c == curControl) break;
    if ((!checkTabStop || c->GetTabStop()) && (!checkParent || c->GetParent() == this || true) && c->CanFocus())
      return c;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* curControl, bool goForward, bool checkTabStop) {
  if (TWinControl* c = FindNextControl(curControl, goForward, checkTabStop, false)) c->SetFocus();
}

bool TWinControl::CanFocus() const {
  const TControl* c = this;
  while (c) {
    if (!c->GetVisible() || !c->GetEnabled()) return false;
    if (!c->GetParent()) break;
    c = c->GetParent();
  }
  return dynamic_cast<const TCustomForm*>(c) != nullptr;
}

void TWinControl::SetFocus() {
  if (TCustomForm* f = GetParentForm(this)) {
    f->FocusControl(this);
    return;
  }
  HandleNeeded();
  if (FWidget) FWidget->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const {
  if (!FWidget) return false;
  QWidget* fw = QApplication::focusWidget();
  // Only a widget at or below this window's can be its focus: others are not looked up.
  QWidget* w = fw;
  while (w && w != FWidget) w = w->parentWidget();
  return w && FromWidget(fw) == this;
}

void TWinControl::SetCtl3D(bool value) {
  if (FCtl3D == value) return;
  FCtl3D = value;
  FParentCtl3D = false;
  Perform(CM_CTL3DCHANGED, 0, 0);
}

bool TWinControl::GetShowingWindow() const { return FWidget && FWidget->isVisible(); }

// ---- painting ----

void TWinControl::Invalidate() {
  if (!FWidget) return;
  FImpl->Dirty = QRegion(FWidget->rect());
  FWidget->update();
}

void TWinControl::InvalidateRect(const TRect* r, bool) {
  if (!FWidget) return;
  if (!r) {
    Invalidate();
    return;
  }
  TRect n = *r;
  if (n.Left > n.Right) std::swap(n.Left, n.Right);
  if (n.Top > n.Bottom) std::swap(n.Top, n.Bottom);
  QRect q = ClientRectToWidget(n);
  FImpl->Dirty += q;
  FWidget->update(q);
}

QRect TWinControl::ClientRectToWidget(const TRect& r) const {
  int ox = NonClientLeft(), oy = NonClientTop();
  if (UseRightToLeftScrollBar() && ScrollBarVisible(SB_VERT)) ox += GetSystemMetrics(SM_CXVSCROLL);
  return QRect(r.Left + ox, r.Top + oy, r.Right - r.Left, r.Bottom - r.Top);
}

QRect TWinControl::ClientAreaForBridge() const { return ClientRectToWidget(GetClientRect()); }

QImage& TWinControl::BackingImage(QRegion& dirty) {
  CatchUpKeptPixels();
  return KeptPixelsForPaint(dirty, QRegion()).Image();
}

QRect TWinControl::KeptPixelsArea() const { return FWidget ? KeptArea(FWidget) : QRect(); }

TKeptImage& TWinControl::KeptPixelsForPaint(QRegion& dirty, const QRegion& shown) {
  const QRect area = KeptPixelsArea();
  if (FImpl->Backing.Area() != area) {
    FImpl->Backing.Resize(area, ColorToQColor(FColor));
    FImpl->Dirty = QRegion(area);
    FImpl->Stale = QRegion();
  }
  // Parts behind the screen that the paint shows are painted with it; all of them once the
  // window has moved, as the screen no longer holds them where they would be taken from.
  const bool moved = FWidget && !FImpl->Stale.isEmpty() && PlaceInWindow(FWidget) != FImpl->StaleAt;
  const QRegion behind = moved ? FImpl->Stale : FImpl->Stale.intersected(shown);
  dirty = FImpl->Dirty.united(behind);
  FImpl->Dirty = QRegion();
  FImpl->Late = QRegion();
  FImpl->Stale -= behind;
  return FImpl->Backing;
}

// Only when the paint shows every invalidated part (one it does not show is painted into the
// kept pixels, as it would be painted only again when it shows), and the kept pixels of every
// other part it shows are right: the paint shows them as they are. Kept pixels changed outside a
// paint wait for the copy as well.
TKeptImage* TWinControl::TakeStraightPaint(const QRegion& shown, QRegion& dirty, QRegion& kept) {
  if (!FWidget || FImpl->Outside || FImpl->Backing.Area() != KeptArea(FWidget) || !FImpl->Late.isEmpty() ||
      FImpl->Dirty.isEmpty() || !FImpl->Dirty.subtracted(shown).isEmpty())
    return nullptr;
  QRegion rest = shown.subtracted(FImpl->Dirty);
  if (rest.intersects(FImpl->Stale)) return nullptr;
  const QPoint at = PlaceInWindow(FWidget);
  // Parts painted where the window stood before it moved are not where the screen's pixels
  // are now: the paint takes the other way until they are painted.
  if (!FImpl->Stale.isEmpty() && at != FImpl->StaleAt) return nullptr;
  FImpl->StaleAt = at;
  dirty = FImpl->Dirty;
  kept = std::move(rest);
  FImpl->Stale += dirty;
  FImpl->Dirty = QRegion();
  return &FImpl->Backing;
}

// The parts whose kept pixels fell behind the screen get the pixels the screen shows there,
// from the window's pixels for the screen; parts those do not hold (under a child window, out
// of sight) are painted into the kept pixels.
void TWinControl::CatchUpKeptPixels() {
  if (FImpl->Stale.isEmpty() || !FWidget || FImpl->Backing.Area() != KeptArea(FWidget)) return;
  QRegion stale = std::exchange(FImpl->Stale, QRegion());
  stale -= CopyShownPixels(stale);
  if (stale.isEmpty()) return;
  // Drawing outside a paint may be under way on the control's canvas (its pen set for a sizing
  // line): the paint leaves the canvas as it found it.
  auto* self = dynamic_cast<TCustomControl*>(this);
  const int saved = self ? self->GetCanvas()->SaveDC() : 0;
  TWidgetBridge::PaintParts(this, FImpl->Backing, stale);
  if (self) self->GetCanvas()->RestoreDC(saved);
  // The paint drew what the window holds now, which may have changed since the screen got those
  // parts (a new text whose repaint is still to come): the screen shows the kept pixels again,
  // so that it shows what the window takes as painted.
  FImpl->Late += stale;
  FWidget->update(stale);
}

// Copies into the kept pixels what the window's pixels for the screen hold of `parts`, where
// they are this window's own: in sight, and not under a child window. Returns what it copied.
QRegion TWinControl::CopyShownPixels(const QRegion& parts) {
  // Inside a paint the window's pixels for the screen are being painted themselves.
  if (TWidgetBridge::InPaint() || !FWidget->isVisible()) return QRegion();
  QBackingStore* store = FWidget->backingStore();
  QPaintDevice* device = store ? store->paintDevice() : nullptr;
  if (!device || device->devType() != QInternal::Image) return QRegion();
  const QImage& screen = *static_cast<QImage*>(device);
  if (screen.devicePixelRatio() != 1.0) return QRegion();
  const QPoint at = PlaceInWindow(FWidget);
  if (at != FImpl->StaleAt) return QRegion();  // the window moved since: painted instead
  QRegion own = parts.intersected(FWidget->visibleRegion()).intersected(QRect(-at, screen.size()));
  for (QObject* o : FWidget->children()) {
    auto* child = qobject_cast<QWidget*>(o);
    if (child && child->isVisible() && !child->isWindow()) own -= child->geometry();
  }
  if (own.isEmpty()) return own;
  QPainter p;
  FImpl->Backing.BeginPaint(p);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  for (const QRect& r : own) p.drawImage(r.topLeft(), screen, r.translated(at));
  return own;
}

void TWinControl::TranslateToClient(QPainter& p) const {
  p.translate(NonClientLeft(), NonClientTop());
  if (UseRightToLeftScrollBar() && ScrollBarVisible(SB_VERT)) p.translate(GetSystemMetrics(SM_CXVSCROLL), 0);
  TRect cr = GetClientRect();
  p.setClipRect(QRect(0, 0, cr.Right, cr.Bottom), Qt::IntersectClip);
}

QPainter* TWinControl::BeginOutsidePaint() {
  if (!FWidget || !dynamic_cast<THost<QWidget>*>(FWidget)) return nullptr;
  if (FImpl->Outside) return FImpl->Outside.get();
  if (FImpl->Backing.Area() != KeptArea(FWidget)) {
    // Nothing was painted yet: paint first so that the drawing lands on real pixels.
    QRegion dirty;
    BackingImage(dirty);
    FImpl->Dirty = dirty;
  }
  CatchUpKeptPixels();
  FImpl->Outside = std::make_unique<QPainter>();
  FImpl->Backing.BeginPaint(*FImpl->Outside);
  TranslateToClient(*FImpl->Outside);
  FImpl->Late = QRegion(FWidget->rect());
  FWidget->update();
  return FImpl->Outside.get();
}

void TWinControl::EndOutsidePaint() {
  if (!FImpl->Outside) return;
  if (auto* cc = dynamic_cast<TCustomControl*>(this)) cc->GetCanvas()->ReleasePainter();
  FImpl->Outside->end();
  FImpl->Outside.reset();
}

TSize TControlCanvas::DeviceSize() const {
  const QWidget* w = Painter() != nullptr ? FControl->WidgetIfAllocated() : nullptr;
  return w != nullptr ? Size(w->width(), w->height()) : TCanvas::DeviceSize();
}

void TControlCanvas::RequirePainter() {
  if (TWidgetBridge::InPaint() || !FControl->HandleAllocated()) return;
  if (QPainter* p = FControl->BeginOutsidePaint()) AttachPainter(p);
}

void TWinControl::ValidateRect(const TRect* r) {
  if (!FWidget) return;
  if (!r) {
    FImpl->Dirty = QRegion();
    return;
  }
  FImpl->Dirty -= ClientRectToWidget(*r);
}

void TWinControl::RequestPaintPass(const TRect& r) {
  if (!FWidget) return;
  const QRect part = ClientRectToWidget(r);
  // The pass shows the part's kept pixels: those behind the screen are taken from it now, while
  // it still shows them, and not painted again in the pass.
  if (FImpl->Stale.intersects(part)) FImpl->Stale -= CopyShownPixels(FImpl->Stale.intersected(part));
  FWidget->update(part);
}

void TWinControl::Update() {
  // Paints what is invalid now and shows kept pixels changed outside a paint; a self-painting
  // window repaints only those parts, and with none of them there is nothing to do: copying
  // the kept pixels of a whole window again costs as much as painting them.
  if (!FWidget || !FWidget->isVisible()) return;
  if (!dynamic_cast<THost<QWidget>*>(FWidget)) {
    FWidget->repaint();
    return;
  }
  const QRegion now = FImpl->Dirty.united(FImpl->Late);
  if (!now.isEmpty()) FWidget->repaint(now);
}

void TWinControl::Repaint() {
  if (FWidget && FWidget->isVisible()) FWidget->repaint();
}

namespace {

// Whether a child window (an in-place editor) lies in `area`: Qt's fast scroll would move
// its pixels without moving it.
bool HasChildWindowIn(const QWidget* w, const QRect& area) {
  for (QObject* o : w->children()) {
    auto* child = qobject_cast<QWidget*>(o);
    if (child && child->isVisible() && !child->isWindow() && child->geometry().intersects(area)) return true;
  }
  return false;
}

}  // namespace

void TWinControl::ScrollWindow(int dx, int dy, const TRect* scrollRect, const TRect* clipRect, bool invalidate,
                               TRegion* uncovered) {
  if (uncovered) uncovered->Qt() = QRegion();
  if (!FWidget) return;
  const TRect client = GetClientRect();
  TRect r = scrollRect ? *scrollRect : client;
  if (clipRect) IntersectRect(r, r, *clipRect);
  IntersectRect(r, r, client);
  const QRect q = ClientRectToWidget(r);
  if (q.isEmpty()) return;
  const QRegion uncoveredPart = QRegion(q).subtracted(QRegion(q.translated(dx, dy)));
  if (uncovered) {
    QPoint origin = ClientRectToWidget(TRect()).topLeft();
    uncovered->Qt() = uncoveredPart.translated(-origin);
  }
  if (dx == 0 && dy == 0) return;
  // Pixels behind the screen would move as they are: those parts are painted again instead.
  FImpl->Dirty += std::exchange(FImpl->Stale, QRegion());
  if (!FImpl->Backing.IsNull()) {
    EndOutsidePaint();
    FImpl->Backing.Move(q, dx, dy);
  }
  // Parts waiting to be painted move with the pixels they stand for.
  const QRegion pending = FImpl->Dirty.intersected(q);
  if (!pending.isEmpty()) {
    FImpl->Dirty -= pending;
    FImpl->Dirty += pending.translated(dx, dy).intersected(q);
  }
  if (invalidate) FImpl->Dirty += uncoveredPart;
  // Pixels that come into the kept part from beyond it (a window larger than can show) were
  // not there to move, on the screen either: they are painted.
  const QRect keptPart = q & FImpl->Backing.Area();
  QRegion beyond;
  if (!FImpl->Backing.IsNull() && keptPart != q)
    beyond = QRegion(keptPart).subtracted(QRegion(keptPart.translated(dx, dy))).subtracted(uncoveredPart);
  FImpl->Dirty += beyond;
  if (FImpl->Backing.IsNull())
    FImpl->Dirty += q;
  else
    FImpl->Late += q;
  // The screen: Qt moves its copy of the pixels too and paints only the uncovered strip.
  const bool fast = !FImpl->Backing.IsNull() && dynamic_cast<THost<QWidget>*>(FWidget) && !HasChildWindowIn(FWidget, q);
  if (fast)
    FWidget->scroll(dx, dy, q);
  else
    FWidget->update(q);
  if (!beyond.isEmpty()) FWidget->update(beyond);
}

void TWinControl::PaintControls(TCanvas* aCanvas, TControl* first) {
  QPainter* p = aCanvas ? aCanvas->Painter() : nullptr;
  bool started = first == nullptr;
  for (TControl* c : FControls) {
    if (!started) {
      started = c == first;
      if (!started) continue;
    }
    if (dynamic_cast<TWinControl*>(c) || !c->GetVisible()) continue;
    if (!p) {
      c->PaintOnParent(nullptr);
      continue;
    }
    p->save();
    p->translate(c->GetLeft(), c->GetTop());
    p->setClipRect(QRect(0, 0, c->GetWidth(), c->GetHeight()), Qt::IntersectClip);
    c->PaintOnParent(aCanvas);
    p->restore();
  }
}

void TWinControl::PaintNonClient(TCanvas* canvas) {
  TRect r = Rect(0, 0, FWidth, FHeight);
  if (FParams.Style & WS_BORDER) {
    canvas->GetBrush()->SetColor(clWindowFrame);
    canvas->FrameRect(r);
    InflateRect(r, -1, -1);
  }
  if (FParams.ExStyle & WS_EX_CLIENTEDGE) canvas->DrawEdge(r, EDGE_SUNKEN, BF_RECT);
}

void TWinControl::PaintWindow(TCanvas*) {}

void TWinControl::PaintHandler(TWMPaint& message) {
  TCanvas* c = FPaintCanvas.get();
  if (!FControlStyle.Contains(csOpaque)) Perform(WM_ERASEBKGND, WPARAM(c), 0);
  PaintWindow(c);
  PaintControls(c, nullptr);
  message.Result = 0;
}

void TWinControl::WMPaint(TWMPaint& message) { PaintHandler(message); }

void TWinControl::WMEraseBkgnd(TWMEraseBkgnd& message) {
  auto* c = reinterpret_cast<TCanvas*>(message.WParam);
  if (c) c->FillRectColor(GetClientRect(), FColor);
  message.Result = 1;
}

void TWinControl::SetHoveredChild(TControl* child) {
  if (FImpl->Hovered == child) return;
  TControl* old = FImpl->Hovered;
  FImpl->Hovered = child;
  if (old) old->Perform(CM_MOUSELEAVE, 0, 0);
  if (child) child->Perform(CM_MOUSEENTER, 0, 0);
}

void TWinControl::WindowGeometryChanged() {
  if (!FWidget || !FWidget->isWindow() || FImpl->ApplyingGeometry) return;
  // The frame's place, as UpdateWidgetGeometry sets it, and the inside's size.
  const QRect g(FWidget->pos(), FWidget->size());
  // A size larger than a window can be stays as set while the window keeps the size it got.
  const bool resized = g.size() != WindowSize(FWidth, FHeight);
  FLeft = g.x();
  FTop = g.y();
  if (!resized) return;
  FWidth = g.width();
  FHeight = g.height();
  UpdateScrollBarGeometry();
  TRect cr = GetClientRect();
  Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(cr.Right, cr.Bottom));
  Resize();
}

// ---- scroll bars ----

int TWinControl::SetScrollInfo(int bar, const TScrollInfo& info, bool) {
  if (bar != SB_HORZ && bar != SB_VERT) return 0;
  TScrollInfo& s = FImpl->Info[bar];
  if (info.fMask & SIF_RANGE) {
    s.nMin = info.nMin;
    s.nMax = info.nMax;
  }
  if (info.fMask & SIF_PAGE) s.nPage = info.nPage;
  if (info.fMask & SIF_POS) s.nPos = info.nPos;
  // In 64 bits: a range and page at the ends of int never overflow.
  const long long page = int(s.nPage);
  const int maxPos = static_cast<int>(std::max<long long>(s.nMin, s.nMax - std::max(0LL, page - 1)));
  s.nPos = std::clamp(s.nPos, s.nMin, maxPos);
  const bool needed = s.nMax > s.nMin && (s.nPage == 0 || page <= static_cast<long long>(s.nMax) - s.nMin);
  const bool show = FImpl->Forced[bar] ? FImpl->Shown[bar] : (needed || (info.fMask & SIF_DISABLENOSCROLL));
  if (QScrollBar* sb = FImpl->Bar[bar]) {
    // The bar repaints on every change it is told of: tell it only of real ones, so that a
    // window setting the same state at each scroll step costs no painting of the bar.
    QSignalBlocker b(sb);
    if (sb->minimum() != s.nMin || sb->maximum() != maxPos) sb->setRange(s.nMin, maxPos);
    const int page = std::max(1, int(s.nPage));
    if (sb->pageStep() != page) sb->setPageStep(page);
    if (sb->value() != s.nPos || sb->sliderPosition() != s.nPos) sb->setValue(s.nPos);
    if (sb->isEnabled() != needed) sb->setEnabled(needed);
  }
  if (show != FImpl->Shown[bar]) {
    FImpl->Shown[bar] = show;
    UpdateScrollBarGeometry();
    TRect cr = GetClientRect();
    Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(cr.Right, cr.Bottom));
  }
  return s.nPos;
}

bool TWinControl::GetScrollInfo(int bar, TScrollInfo& info) const {
  if (bar != SB_HORZ && bar != SB_VERT) return false;
  const TScrollInfo& s = FImpl->Info[bar];
  if (info.fMask & SIF_RANGE) {
    info.nMin = s.nMin;
    info.nMax = s.nMax;
  }
  if (info.fMask & SIF_PAGE) info.nPage = s.nPage;
  if (info.fMask & SIF_POS) info.nPos = s.nPos;
  if (info.fMask & SIF_TRACKPOS) info.nTrackPos = FImpl->Track[bar];
  return true;
}

int TWinControl::SetScrollPos(int bar, int pos, bool redraw) {
  int old = GetScrollPos(bar);
  TScrollInfo i;
  i.fMask = SIF_POS;
  i.nPos = pos;
  SetScrollInfo(bar, i, redraw);
  return old;
}

int TWinControl::GetScrollPos(int bar) const {
  if (bar != SB_HORZ && bar != SB_VERT) return 0;
  return FImpl->Info[bar].nPos;
}

bool TWinControl::SetScrollRange(int bar, int min, int max, bool redraw) {
  TScrollInfo i;
  i.fMask = SIF_RANGE;
  i.nMin = min;
  i.nMax = max;
  SetScrollInfo(bar, i, redraw);
  return true;
}

bool TWinControl::ShowScrollBar(int bar, bool show) {
  for (int b : {SB_HORZ, SB_VERT}) {
    if (bar != b && bar != SB_BOTH) continue;
    FImpl->Forced[b] = true;
    if (FImpl->Shown[b] != show) {
      FImpl->Shown[b] = show;
      UpdateScrollBarGeometry();
      TRect cr = GetClientRect();
      Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(cr.Right, cr.Bottom));
    }
  }
  return true;
}

bool TWinControl::ScrollBarVisible(int bar) const {
  return (bar == SB_HORZ || bar == SB_VERT) && FImpl->Bar[bar] && FImpl->Shown[bar];
}

// ---- timers and posted messages ----

std::uintptr_t TWinControl::SetTimer(std::uintptr_t idEvent, UINT elapse) {
  auto& t = FImpl->Timers[idEvent];
  if (!t) {
    t = std::make_unique<QTimer>();
    QObject::connect(t.get(), &QTimer::timeout, t.get(), [this, idEvent]() { Perform(WM_TIMER, idEvent, 0); });
    HoldDuringBlockingWork(t.get());
  }
  t->start(int(std::max<UINT>(elapse, 1)));
  return idEvent;
}

bool TWinControl::KillTimer(std::uintptr_t idEvent) {
  auto it = FImpl->Timers.find(idEvent);
  if (it == FImpl->Timers.end()) return false;
  it->second->stop();
  // The timer object may be the sender of the signal now running: delete it later.
  it->second.release()->deleteLater();
  FImpl->Timers.erase(it);
  return true;
}

bool TWinControl::HasTimer(std::uintptr_t idEvent) const { return FImpl->Timers.count(idEvent) != 0; }

void TWinControl::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) { Queue().Post(this, TMessage(msg, wParam, lParam)); }

bool TWinControl::PeekMessage(UINT msgMin, UINT msgMax, bool remove, TMessage* out) {
  auto& q = Queue().Entries;
  for (auto it = q.begin(); it != q.end(); ++it) {
    if (it->Target != this) continue;
    if ((msgMin || msgMax) && (it->Msg.Msg < msgMin || it->Msg.Msg > msgMax)) continue;
    if (out) *out = it->Msg;
    if (remove) q.erase(it);
    return true;
  }
  return PeekPendingMouse(this, msgMin, msgMax, remove, out);
}

bool PeekMessage(TMessage* msg, HWND wnd, UINT min, UINT max, UINT removeMsg) {
  auto& q = Queue().Entries;
  for (auto it = q.begin(); it != q.end(); ++it) {
    if (wnd && it->Target != wnd) continue;
    if ((min || max) && (it->Msg.Msg < min || it->Msg.Msg > max)) continue;
    if (msg) *msg = it->Msg;
    if (removeMsg & PM_REMOVE) q.erase(it);
    return true;
  }
  // Posted messages come first, then input, as the original's filtered peek returns them.
  return PeekPendingMouse(wnd, min, max, (removeMsg & PM_REMOVE) != 0, msg);
}

LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!wnd) return 0;
  return wnd->Perform(msg, wParam, lParam);
}

bool PostMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!wnd) return false;
  wnd->PostMessage(msg, wParam, lParam);
  return true;
}

// ---- dispatch and defaults ----

void TWinControl::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_PAINT: WMPaint(m); return;
    case WM_ERASEBKGND: WMEraseBkgnd(m); return;
    case WM_SIZE: WMSize(m); return;
    case WM_MOVE: WMMove(m); return;
    case WM_SETFOCUS: WMSetFocus(m); return;
    case WM_KILLFOCUS: WMKillFocus(m); return;
    case WM_KEYDOWN: WMKeyDown(m); return;
    case WM_SYSKEYDOWN: WMSysKeyDown(m); return;
    case WM_KEYUP: WMKeyUp(m); return;
    case WM_SYSKEYUP: WMSysKeyUp(m); return;
    case WM_CHAR: WMChar(m); return;
    case WM_SYSCHAR: WMSysChar(m); return;
    case WM_TIMER: WMTimer(m); return;
    case WM_HSCROLL: WMHScroll(m); return;
    case WM_VSCROLL: WMVScroll(m); return;
    case WM_SETCURSOR: WMSetCursor(m); return;
    case WM_GETDLGCODE: WMGetDlgCode(m); return;
    case WM_COMMAND: WMCommand(m); return;
    case WM_MOUSEACTIVATE: WMMouseActivate(m); return;
    case WM_NCHITTEST: WMNCHitTest(m); return;
    case WM_NCPAINT: WMNCPaint(m); return;
    case WM_NCCALCSIZE: WMNCCalcSize(m); return;
    case WM_WINDOWPOSCHANGING: WMWindowPosChanging(m); return;
    case WM_WINDOWPOSCHANGED: WMWindowPosChanged(m); return;
    case WM_CUT: WMCut(m); return;
    case WM_COPY: WMCopy(m); return;
    case WM_PASTE: WMPaste(m); return;
    case WM_CLEAR: WMClear(m); return;
    case WM_UNDO: WMUndo(m); return;
    case WM_IME_STARTCOMPOSITION: WMIMEStartComposition(m); return;
    case WM_SYSCOLORCHANGE: WMSysColorChange(m); return;
    case CM_ENTER: CMEnter(m); return;
    case CM_EXIT: CMExit(m); return;
    case CM_DIALOGKEY: CMDialogKey(m); return;
    case CM_DIALOGCHAR: CMDialogChar(m); return;
    case CM_SHOWHINTCHANGED:
      // Children that follow this control's ShowHint take the new value.
      for (TControl* c : std::vector<TControl*>(FControls)) c->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
      TControl::Dispatch(m);
      return;
    case CM_WANTSPECIALKEY: CMWantSpecialKey(m); return;
    case CM_RECREATEWND: CMRecreateWnd(m); return;
    case CM_INVALIDATE: CMInvalidate(m); return;
    case CM_CTL3DCHANGED: CMCtl3DChanged(m); return;
    default: TControl::Dispatch(m); return;
  }
}

void TWinControl::DefaultHandler(TMessage& m) {
  switch (m.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_MOUSEWHEEL:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_IME_COMPOSITION:
    case WM_IME_CHAR:
      // The native widget's own handling of the event being translated (for the input
      // method's messages: show the pre-edit, type the composed text's characters).
      CallNativeDefault(&m);
      return;
    case WM_MOUSEACTIVATE: m.Result = MA_ACTIVATE; return;
    case WM_NCHITTEST: m.Result = HTCLIENT; return;
    case WM_GETTEXTLENGTH: m.Result = FText.size(); return;
    default: return;
  }
}

void TWinControl::WMSize(TWMSize& m) {
  UpdateScrollBarGeometry();
  Realign();
  DefaultHandler(m);
}
void TWinControl::WMMove(TMessage& m) { DefaultHandler(m); }
void TWinControl::WMSetFocus(TWMSetFocus& m) { DefaultHandler(m); }
void TWinControl::WMKillFocus(TWMKillFocus& m) { DefaultHandler(m); }

bool TWinControl::DoKeyDown(TWMKey& m) {
  TShiftState shift = KeyDataToShiftState(m.KeyData());
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->GetKeyPreview() && form->DoKeyDown(m)) return true;
  if (!FControlStyle.Contains(csNoStdEvents)) {
    WORD key = m.CharCode();
    KeyDown(key, shift);
    m.CharCode() = key;
    if (key == 0) return true;
  }
  return false;
}

bool TWinControl::DoKeyPress(TWMKey& m) {
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->GetKeyPreview() && form->DoKeyPress(m)) return true;
  if (!FControlStyle.Contains(csNoStdEvents)) {
    Char ch(char16_t(m.CharCode()));
    KeyPress(ch);
    m.CharCode() = ch.unicode();
    if (ch.unicode() == 0) return true;
  }
  return false;
}

bool TWinControl::DoKeyUp(TWMKey& m) {
  TShiftState shift = KeyDataToShiftState(m.KeyData());
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->GetKeyPreview() && form->DoKeyUp(m)) return true;
  if (!FControlStyle.Contains(csNoStdEvents)) {
    WORD key = m.CharCode();
    KeyUp(key, shift);
    m.CharCode() = key;
    if (key == 0) return true;
  }
  return false;
}

void TWinControl::WMKeyDown(TWMKeyDown& m) {
  if (!DoKeyDown(m)) DefaultHandler(m);
}
void TWinControl::WMSysKeyDown(TWMSysKeyDown& m) {
  if (!DoKeyDown(m)) DefaultHandler(m);
}
void TWinControl::WMKeyUp(TWMKeyUp& m) {
  if (!DoKeyUp(m)) DefaultHandler(m);
}
void TWinControl::WMSysKeyUp(TWMKeyUp& m) {
  if (!DoKeyUp(m)) DefaultHandler(m);
}
void TWinControl::WMChar(TWMChar& m) {
  if (!DoKeyPress(m)) DefaultHandler(m);
}
void TWinControl::WMSysChar(TWMChar& m) { DefaultHandler(m); }

void TWinControl::KeyDown(WORD& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}
void TWinControl::KeyUp(WORD& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}
void TWinControl::KeyPress(Char& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::WMTimer(TWMTimer& m) { DefaultHandler(m); }
void TWinControl::WMHScroll(TWMHScroll& m) { DefaultHandler(m); }
void TWinControl::WMVScroll(TWMVScroll& m) { DefaultHandler(m); }
void TWinControl::WMGetDlgCode(TWMGetDlgCode& m) { DefaultHandler(m); }
void TWinControl::WMCommand(TWMCommand& m) { DefaultHandler(m); }
void TWinControl::WMMouseActivate(TWMMouseActivate& m) { DefaultHandler(m); }
void TWinControl::WMNCHitTest(TWMNCHitTest& m) { DefaultHandler(m); }
void TWinControl::WMNCPaint(TWMNCPaint& m) { DefaultHandler(m); }
void TWinControl::WMNCCalcSize(TWMNCCalcSize& m) { DefaultHandler(m); }
void TWinControl::WMWindowPosChanging(TWMWindowPosChanging& m) { DefaultHandler(m); }
void TWinControl::WMWindowPosChanged(TWMWindowPosChanged& m) { DefaultHandler(m); }
void TWinControl::WMCut(TWMCut& m) { DefaultHandler(m); }
void TWinControl::WMCopy(TWMCopy& m) { DefaultHandler(m); }
void TWinControl::WMPaste(TWMPaste& m) { DefaultHandler(m); }
void TWinControl::WMClear(TWMClear& m) { DefaultHandler(m); }
void TWinControl::WMUndo(TWMUndo& m) { DefaultHandler(m); }
void TWinControl::WMIMEStartComposition(TMessage& m) { DefaultHandler(m); }
void TWinControl::WMSysColorChange(TMessage& m) {
  Perform(CM_SYSCOLORCHANGE, 0, 0);
  DefaultHandler(m);
}

void TWinControl::WMSetCursor(TWMSetCursor& m) {
  // The cursor of the control under the mouse; the screen cursor overrides all.
  if (m.HitTest() == HTCLIENT) {
    TCursor c = Screen && Screen->GetCursor() != crDefault ? Screen->GetCursor() : FCursor;
    if (Screen && Screen->GetCursor() == crDefault) {
      TPoint p = ScreenToClient(Mouse_CursorPos());
      if (TControl* g = ControlAtPos(p, false)) {
        if (g->GetCursor() != crDefault) c = g->GetCursor();
      }
    }
    ::SetCursor(c);
    m.Result = 1;
    return;
  }
  DefaultHandler(m);
}

void TWinControl::CMVisibleChanged(TMessage& m) {
  if (FWidget && !FWidget->isWindow()) FWidget->setVisible(FVisible);
  TControl::CMVisibleChanged(m);
}

void TWinControl::CMEnabledChanged(TMessage& m) {
  if (FWidget) FWidget->setEnabled(FEnabled);
  if (!FEnabled && Focused())
    if (TCustomForm* f = GetParentForm(this)) f->DefocusControl(this, false);
  TControl::CMEnabledChanged(m);
}

void TWinControl::CMColorChanged(TMessage& m) {
  TControl::CMColorChanged(m);
  for (TControl* c : std::vector<TControl*>(FControls)) c->Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TWinControl::CMFontChanged(TMessage& m) {
  if (FWidget) {
    QFont f = FFont->ToQFont();
    FWidget->setFont(f);
    QPalette pal = FWidget->palette();
    pal.setColor(QPalette::WindowText, ColorToQColor(FFont->GetColor()));
    pal.setColor(QPalette::Text, ColorToQColor(FFont->GetColor()));
    pal.setColor(QPalette::ButtonText, ColorToQColor(FFont->GetColor()));
    FWidget->setPalette(pal);
  }
  TControl::CMFontChanged(m);
  for (TControl* c : std::vector<TControl*>(FControls)) c->Perform(CM_PARENTFONTCHANGED, 0, LPARAM(FFont.get()));
}

void TWinControl::CMTextChanged(TMessage& m) {
  if (FWidget && FWidget->isWindow()) FWidget->setWindowTitle(FText);
  TControl::CMTextChanged(m);
}

void TWinControl::CMBiDiModeChanged(TMessage& m) {
  UpdateScrollBarGeometry();
  TControl::CMBiDiModeChanged(m);
  for (TControl* c : std::vector<TControl*>(FControls)) c->Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
}

void TWinControl::CMEnter(TCMEnter& m) {
  DoEnter();
  DefaultHandler(m);
}
void TWinControl::CMExit(TCMExit& m) {
  DoExit();
  DefaultHandler(m);
}
void TWinControl::CMDialogKey(TCMDialogKey& m) { Broadcast(m); }
void TWinControl::CMDialogChar(TCMDialogChar& m) { Broadcast(m); }
void TWinControl::CMWantSpecialKey(TCMWantSpecialKey& m) { DefaultHandler(m); }
void TWinControl::CMRecreateWnd(TMessage& m) { DefaultHandler(m); }
void TWinControl::CMInvalidate(TMessage& m) {
  Invalidate();
  DefaultHandler(m);
}
void TWinControl::CMCtl3DChanged(TMessage& m) {
  if (FWidget) RecreateWnd();
  DefaultHandler(m);
}

// ---- TCustomControl ----

TCustomControl::TCustomControl(TComponent* aOwner) : TWinControl(aOwner), FCanvas(std::make_unique<TControlCanvas>(this)) {}
TCustomControl::~TCustomControl() = default;

void TCustomControl::Paint() {}

void TCustomControl::PaintWindow(TCanvas* c) {
  QPainter* p = c ? c->Painter() : nullptr;
  FCanvas->AttachPainter(p);
  FCanvas->GetFont()->Assign(FFont.get());
  FCanvas->GetBrush()->SetColor(FColor);
  auto release = Finally([&] { FCanvas->ReleasePainter(); });
  Paint();
}

void TCustomControl::WMPaint(TWMPaint& message) { PaintHandler(message); }

// ---- TGraphicControl ----

TGraphicControl::TGraphicControl(TComponent* aOwner) : TControl(aOwner), FCanvas(std::make_unique<TCanvas>()) {
  FColor = clBtnFace;
  FParentColor = true;
}
TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::Paint() {}

void TGraphicControl::PaintOnParent(TCanvas* parentCanvas) {
  FCanvas->AttachPainter(parentCanvas ? parentCanvas->Painter() : nullptr);
  FCanvas->GetFont()->Assign(FFont.get());
  FCanvas->GetBrush()->SetColor(FColor);
  FCanvas->SetRecorder(parentCanvas ? parentCanvas->Recorder() : nullptr);
  Perform(WM_PAINT, 0, 0);
  FCanvas->ReleasePainter();
}

void TGraphicControl::WMPaint(TWMPaint&) { Paint(); }

void TGraphicControl::Dispatch(TMessage& m) {
  if (m.Msg == WM_PAINT) {
    WMPaint(m);
    return;
  }
  TControl::Dispatch(m);
}

// ---- capture and focus of windows ----

HWND GetCapture() { return dynamic_cast<TWinControl*>(GetCaptureControl()); }

HWND SetCapture(HWND wnd) {
  HWND old = GetCapture();
  SetCaptureControl(wnd);
  if (wnd && wnd->WidgetIfAllocated()) wnd->WidgetIfAllocated()->grabMouse();
  return old;
}

bool ReleaseCapture() {
  if (TWinControl* w = GetCapture())
    if (w->WidgetIfAllocated()) w->WidgetIfAllocated()->releaseMouse();
  SetCaptureControl(nullptr);
  return true;
}

HWND GetFocus() { return TWinControl::FromWidget(QApplication::focusWidget()); }

HWND SetFocus(HWND wnd) {
  HWND old = GetFocus();
  if (wnd) wnd->SetFocus();
  return old;
}

TWinControl* FindVCLWindow(const TPoint& pos) {
  QWidget* w = QApplication::widgetAt(QPoint(pos.X, pos.Y));
  return TWinControl::FromWidget(w);
}

TControl* FindDragTarget(const TPoint& pos, bool allowDisabled) {
  TWinControl* w = FindVCLWindow(pos);
  if (!w) return nullptr;
  if (TControl* c = w->ControlAtPos(w->ScreenToClient(pos), allowDisabled)) return c;
  return w;
}

// Used by the bridge: event depth tracking so that windows are never deleted inside their
// own event.
void UiEnterEvent() { ++g_eventDepth; }
void UiLeaveEvent() { --g_eventDepth; }
