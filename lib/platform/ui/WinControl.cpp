// TWinControl: the window (a Qt widget), children, alignment, focus and tab order, window
// scroll bars, timers, posted messages, painting through the canvas, and the window
// messages' default handling. TCustomControl and TGraphicControl are here too.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <deque>

#include "ui/Forms.h"
#include "ui/KeyMap.h"
#include "ui/WidgetHost.h"
#include "ui/WinApi.h"

struct TWinControl::Private {
  QImage backing;
  QRegion dirty;
  std::unique_ptr<QPainter> outside;
  // Kept pixels changed outside a paint (drawing outside it, a scroll): the screen shows them
  // at the next paint.
  QRegion late;
  QScrollBar* bar[2] = {nullptr, nullptr};  // SB_HORZ, SB_VERT
  QWidget* corner = nullptr;
  TScrollInfo info[2];
  bool shown[2] = {false, false};
  bool forced[2] = {false, false};  // ShowScrollBar overrides the automatic rule
  int track[2] = {0, 0};
  std::map<std::uintptr_t, std::unique_ptr<QTimer>> timers;
  TControl* hovered = nullptr;
  int oldClientW = -1, oldClientH = -1;
};

// ---- posted messages: one queue for all windows, drained through the event loop ----

namespace {

constexpr QEvent::Type kWakeEvent = QEvent::Type(QEvent::User + 77);

struct PostedEntry {
  TWinControl* target;
  TMessage msg;
};

class PostedQueue : public QObject {
public:
  std::deque<PostedEntry> entries;
  void Post(TWinControl* target, const TMessage& m) {
    entries.push_back({target, m});
    QCoreApplication::postEvent(this, new QEvent(kWakeEvent));
  }
  void Forget(TWinControl* target) {
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const PostedEntry& e) { return e.target == target; }),
                  entries.end());
  }

protected:
  bool event(QEvent* e) override {
    if (e->type() != kWakeEvent) return QObject::event(e);
    if (entries.empty()) return true;
    PostedEntry pe = entries.front();
    entries.pop_front();
    pe.target->PerformMessage(pe.msg);
    return true;
  }
};

PostedQueue& Queue() {
  static PostedQueue* q = new PostedQueue;
  return *q;
}

int g_eventDepth = 0;

}  // namespace

// ---- construction ----

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner), d_(std::make_unique<Private>()) {
  paintCanvas_ = std::make_unique<TCanvas>();
  color_ = clBtnFace;
}

TWinControl::~TWinControl() {
  Queue().Forget(this);
  d_->timers.clear();
  // A window takes its child controls with it, as on the original.
  while (!controls_.empty()) {
    TControl* c = controls_.back();
    RemoveControl(c);
    delete c;
  }
  DestroyHandle();
  if (parent_) parent_->RemoveControl(this);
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

void TWinControl::CreateParams(TCreateParams& Params) {
  Params = TCreateParams();
  Params.Caption = text_;
  Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (tabStop_) Params.Style |= WS_TABSTOP;
  Params.X = left_;
  Params.Y = top_;
  Params.Width = width_;
  Params.Height = height_;
  Params.WndParent = parent_;
  Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
}

HWND TWinControl::GetHandle() {
  HandleNeeded();
  return this;
}

QWidget* TWinControl::Widget() {
  HandleNeeded();
  return widget_;
}

void TWinControl::HandleNeeded() {
  if (widget_) return;
  if (parent_) parent_->HandleNeeded();
  CreateHandle();
}

void TWinControl::CreateHandle() {
  if (widget_) return;
  CreateWnd();
}

void TWinControl::CreateWnd() {
  CreateParams(params_);
  QWidget* pw = parent_ ? parent_->widget_ : nullptr;
  widget_ = CreateWidget(pw);
  widget_->setMouseTracking(true);
  widget_->setAttribute(Qt::WA_InputMethodEnabled, false);
  // A self-painting window covers every pixel from its backing image: Qt need not erase
  // first, and may move the pixels itself when the window scrolls.
  if (dynamic_cast<THost<QWidget>*>(widget_)) widget_->setAttribute(Qt::WA_OpaquePaintEvent);
  ApplyParamsToWidget();
  UpdateWidgetGeometry();
  WidgetCreated();
  Perform(CM_FONTCHANGED, 0, 0);
  if (!enabled_) widget_->setEnabled(false);
  // Children that exist already get their windows now, in z-order.
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->HandleNeeded();
  if (pw) widget_->setVisible(visible_);
}

void TWinControl::DestroyHandle() {
  if (!widget_) return;
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandle();
  DestroyWnd();
}

void TWinControl::DestroyWnd() {
  EndOutsidePaint();
  d_->backing = QImage();
  QWidget* w = widget_;
  widget_ = nullptr;
  d_->bar[0] = d_->bar[1] = nullptr;
  d_->corner = nullptr;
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
  if (!widget_) return;
  CreateParams(params_);
  ApplyParamsToWidget();
  UpdateWidgetGeometry();
  Perform(CM_RECREATEWND, 0, 0);
}

void TWinControl::ApplyParamsToWidget() {
  if (!widget_) return;
  if (params_.Style & WS_POPUP) {
    Qt::WindowFlags f = Qt::Popup | Qt::FramelessWindowHint;
    if (params_.ExStyle & WS_EX_TOOLWINDOW) f = Qt::ToolTip | Qt::FramelessWindowHint;
    if (!(widget_->windowFlags() & Qt::Window) || widget_->windowFlags() != f) {
      bool vis = widget_->isVisible();
      widget_->setParent(nullptr, f);
      widget_->setAttribute(Qt::WA_ShowWithoutActivating);
      widget_->setVisible(vis);
    }
  }
  // Window scroll bars present in the style show when their range asks for them.
  for (int bar = 0; bar < 2; ++bar) {
    const bool wanted = params_.Style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL);
    if (wanted && !d_->bar[bar]) {
      auto* sb = new QScrollBar(bar == SB_VERT ? Qt::Vertical : Qt::Horizontal, widget_);
      sb->setFocusPolicy(Qt::NoFocus);
      sb->hide();
      d_->bar[bar] = sb;
      QObject::connect(sb, &QAbstractSlider::actionTriggered, sb, [this, bar](int action) {
        QScrollBar* s = d_->bar[bar];
        if (!s) return;
        int code = -1;
        switch (action) {
          case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
          case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
          case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
          case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
          case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
          case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
          case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
          default: break;
        }
        if (code < 0) return;
        int track = s->sliderPosition();
        d_->track[bar] = track;
        if (code != SB_THUMBTRACK) {
          // The window moves the thumb itself (SetScrollPos), as on the original.
          QSignalBlocker b(s);
          s->setSliderPosition(d_->info[bar].nPos);
        }
        Perform(bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, code == SB_THUMBTRACK ? track : 0), 0);
      });
      QObject::connect(sb, &QAbstractSlider::sliderReleased, sb, [this, bar]() {
        UINT msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
        Perform(msg, MAKEWPARAM(SB_THUMBPOSITION, d_->track[bar]), 0);
        Perform(msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
      });
    } else if (!wanted && d_->bar[bar]) {
      delete d_->bar[bar];
      d_->bar[bar] = nullptr;
      d_->shown[bar] = false;
    }
  }
  UpdateScrollBarGeometry();
  widget_->update();
}

int TWinControl::NonClientLeft() const {
  int n = 0;
  if (params_.ExStyle & WS_EX_CLIENTEDGE) n += 2;
  if (params_.Style & WS_BORDER) n += 1;
  return n;
}
int TWinControl::NonClientTop() const { return NonClientLeft(); }

void TWinControl::UpdateScrollBarGeometry() {
  if (!widget_) return;
  const int nc = NonClientLeft();
  const int w = width_ - 2 * nc, h = height_ - 2 * nc;
  const int sw = GetSystemMetrics(SM_CXVSCROLL);
  const bool v = d_->bar[SB_VERT] && d_->shown[SB_VERT];
  const bool hz = d_->bar[SB_HORZ] && d_->shown[SB_HORZ];
  const bool left = UseRightToLeftScrollBar() || (params_.ExStyle & WS_EX_LEFTSCROLLBAR);
  if (v) {
    d_->bar[SB_VERT]->setGeometry(left ? nc : nc + w - sw, nc, sw, std::max(0, h - (hz ? sw : 0)));
    d_->bar[SB_VERT]->show();
  } else if (d_->bar[SB_VERT]) {
    d_->bar[SB_VERT]->hide();
  }
  if (hz) {
    d_->bar[SB_HORZ]->setGeometry(nc + (left && v ? sw : 0), nc + h - sw, std::max(0, w - (v ? sw : 0)), sw);
    d_->bar[SB_HORZ]->show();
  } else if (d_->bar[SB_HORZ]) {
    d_->bar[SB_HORZ]->hide();
  }
  if (v && hz) {
    if (!d_->corner) {
      d_->corner = new QWidget(widget_);
      d_->corner->setAutoFillBackground(true);
      QPalette pal = d_->corner->palette();
      pal.setColor(QPalette::Window, ColorToQColor(clBtnFace));
      d_->corner->setPalette(pal);
    }
    d_->corner->setGeometry(left ? nc : nc + w - sw, nc + h - sw, sw, sw);
    d_->corner->show();
  } else if (d_->corner) {
    d_->corner->hide();
  }
}

void TWinControl::UpdateWidgetGeometry() {
  if (!widget_) return;
  if (widget_->isWindow()) {
    widget_->setGeometry(left_, top_, width_, height_);
  } else {
    int ox = parent_ ? parent_->NonClientLeft() : 0, oy = parent_ ? parent_->NonClientTop() : 0;
    widget_->setGeometry(left_ + ox, top_ + oy, width_, height_);
  }
  UpdateScrollBarGeometry();
}

void TWinControl::BoundsChanged() {
  UpdateWidgetGeometry();
  TRect cr = GetClientRect();
  if (cr.Right != d_->oldClientW || cr.Bottom != d_->oldClientH) {
    Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(cr.Right, cr.Bottom));
  }
}

TRect TWinControl::GetClientRect() const {
  const int nc = NonClientLeft();
  int w = width_ - 2 * nc, h = height_ - 2 * nc;
  const int sw = GetSystemMetrics(SM_CXVSCROLL);
  if (d_->bar[SB_VERT] && d_->shown[SB_VERT]) w -= sw;
  if (d_->bar[SB_HORZ] && d_->shown[SB_HORZ]) h -= sw;
  return Rect(0, 0, std::max(0, w), std::max(0, h));
}

TPoint TWinControl::GetClientOrigin() const {
  if (widget_) {
    QPoint g = widget_->mapToGlobal(QPoint(NonClientLeft(), NonClientTop()));
    if (UseRightToLeftScrollBar() && d_->bar[SB_VERT] && d_->shown[SB_VERT])
      g.rx() += GetSystemMetrics(SM_CXVSCROLL);
    return Point(g.x(), g.y());
  }
  TPoint p = parent_ ? parent_->GetClientOrigin() : Point(0, 0);
  return Point(p.X + left_ + NonClientLeft(), p.Y + top_ + NonClientTop());
}

void TWinControl::SetClientWidth(int Value) { SetWidth(Value + width_ - GetClientRect().Right); }
void TWinControl::SetClientHeight(int Value) { SetHeight(Value + height_ - GetClientRect().Bottom); }

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TWinControl::SetParent(TWinControl* AParent) {
  if (parent_ == AParent) return;
  TControl::SetParent(AParent);
  if (!widget_) {
    if (AParent && AParent->widget_) HandleNeeded();
    return;
  }
  if (AParent) {
    AParent->HandleNeeded();
    widget_->setParent(AParent->widget_);
    UpdateWidgetGeometry();
    widget_->setVisible(visible_);
  } else {
    DestroyHandle();
  }
}

// ---- children ----

void TWinControl::InsertControl(TControl* AControl) {
  if (std::find(controls_.begin(), controls_.end(), AControl) != controls_.end()) return;
  controls_.push_back(AControl);
  AControl->parent_ = this;
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    if (w->tabOrder_ < 0) {
      int n = 0;
      for (TControl* c : controls_)
        if (c != w && dynamic_cast<TWinControl*>(c)) n = std::max(n, static_cast<TWinControl*>(c)->tabOrder_ + 1);
      w->tabOrder_ = n;
    }
  }
  if (AControl->GetAlign() != alNone && !InState(csLoading)) Realign();
  AControl->Invalidate();
}

void TWinControl::RemoveControl(TControl* AControl) {
  auto it = std::find(controls_.begin(), controls_.end(), AControl);
  if (it == controls_.end()) return;
  AControl->Invalidate();
  controls_.erase(it);
  if (d_->hovered == AControl) d_->hovered = nullptr;
  AControl->parent_ = nullptr;
  if (TCustomForm* f = GetParentForm(this))
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) f->DefocusControl(w, true);
  if (AControl->GetAlign() != alNone && !InState(csDestroying)) Realign();
}

bool TWinControl::ContainsControl(const TControl* Control) const {
  for (const TControl* c = Control; c; c = c->GetParent())
    if (c == this) return true;
  return false;
}

TControl* TWinControl::ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls) const {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    if (!AllowWinControls && dynamic_cast<TWinControl*>(c)) continue;
    if (!c->GetVisible() || (!AllowDisabled && !c->GetEnabled())) continue;
    if (PtInRect(c->GetBoundsRect(), Pos)) return c;
  }
  return nullptr;
}

void TWinControl::Broadcast(TMessage& Message) {
  for (TControl* c : std::vector<TControl*>(controls_)) {
    c->PerformMessage(Message);
    if (Message.Result != 0) return;
  }
}

void TWinControl::NotifyControls(UINT Msg) {
  TMessage m(Msg, 0, 0);
  Broadcast(m);
}

void TWinControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  for (TControl* c : controls_)
    if (c->GetOwner() == Root) Proc(c);
}

void TWinControl::EnableAlign() {
  if (--alignDisabled_ <= 0) {
    alignDisabled_ = 0;
    Realign();
  }
}

void TWinControl::Realign() {
  if (alignDisabled_ > 0 || InState(csLoading) || InState(csDestroying)) return;
  TRect r = GetClientRect();
  AlignControls(nullptr, r);
}

void TWinControl::AlignControls(TControl*, TRect& Rect) {
  // Anchored (alNone) children keep their distance to the right/bottom edges.
  TRect cr = GetClientRect();
  if (d_->oldClientW >= 0) {
    int dw = cr.Right - d_->oldClientW, dh = cr.Bottom - d_->oldClientH;
    if (dw || dh) {
      for (TControl* c : controls_) {
        if (c->GetAlign() != alNone) continue;
        TAnchors a = c->GetAnchors();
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
    }
  }
  d_->oldClientW = cr.Right;
  d_->oldClientH = cr.Bottom;
  alignDisabled_++;
  for (TAlign kind : {alTop, alBottom, alLeft, alRight, alClient}) {
    std::vector<TControl*> list;
    for (TControl* c : controls_)
      if (c->GetAlign() == kind && c->GetVisible()) list.push_back(c);
    auto key = [kind](TControl* c) {
      switch (kind) {
        case alTop: return c->GetTop();
        case alBottom: return -(c->GetTop() + c->GetHeight());
        case alLeft: return c->GetLeft();
        case alRight: return -(c->GetLeft() + c->GetWidth());
        default: return 0;
      }
    };
    std::stable_sort(list.begin(), list.end(), [&](TControl* a, TControl* b) { return key(a) < key(b); });
    for (TControl* c : list) {
      int w = Rect.Right - Rect.Left, h = Rect.Bottom - Rect.Top;
      switch (kind) {
        case alTop:
          c->SetBounds(Rect.Left, Rect.Top, w, c->GetHeight());
          Rect.Top += c->GetHeight();
          break;
        case alBottom:
          c->SetBounds(Rect.Left, Rect.Bottom - c->GetHeight(), w, c->GetHeight());
          Rect.Bottom -= c->GetHeight();
          break;
        case alLeft:
          c->SetBounds(Rect.Left, Rect.Top, c->GetWidth(), h);
          Rect.Left += c->GetWidth();
          break;
        case alRight:
          c->SetBounds(Rect.Right - c->GetWidth(), Rect.Top, c->GetWidth(), h);
          Rect.Right -= c->GetWidth();
          break;
        case alClient: c->SetBounds(Rect.Left, Rect.Top, std::max(0, w), std::max(0, h)); break;
        default: break;
      }
    }
  }
  alignDisabled_--;
}

// ---- focus and tab order ----

int TWinControl::GetTabOrder() const {
  if (!parent_) return -1;
  int i = 0;
  std::vector<TWinControl*> siblings;
  for (TControl* c : parent_->controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c)) siblings.push_back(w);
  std::stable_sort(siblings.begin(), siblings.end(),
                   [](TWinControl* a, TWinControl* b) { return a->tabOrder_ < b->tabOrder_; });
  for (TWinControl* w : siblings) {
    if (w == this) return i;
    ++i;
  }
  return -1;
}

void TWinControl::SetTabOrder(int Value) {
  if (!parent_) {
    tabOrder_ = Value;
    return;
  }
  std::vector<TWinControl*> siblings;
  for (TControl* c : parent_->controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c)) siblings.push_back(w);
  std::stable_sort(siblings.begin(), siblings.end(),
                   [](TWinControl* a, TWinControl* b) { return a->tabOrder_ < b->tabOrder_; });
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  if (Value < 0 || Value > int(siblings.size())) Value = int(siblings.size());
  siblings.insert(siblings.begin() + Value, this);
  for (int i = 0; i < int(siblings.size()); ++i) siblings[i]->tabOrder_ = i;
}

void TWinControl::SetTabStop(bool Value) {
  if (tabStop_ == Value) return;
  tabStop_ = Value;
  Perform(CM_TABSTOPCHANGED, 0, 0);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) {
  std::vector<TWinControl*> siblings;
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c)) siblings.push_back(w);
  std::stable_sort(siblings.begin(), siblings.end(),
                   [](TWinControl* a, TWinControl* b) { return a->tabOrder_ < b->tabOrder_; });
  for (TWinControl* w : siblings) {
    List.push_back(w);
    w->GetTabOrderList(List);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent) {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  int start = -1;
  for (int i = 0; i < int(list.size()); ++i)
    if (list[i] == CurControl) start = i;
  const int n = int(list.size());
  int i = start;
  for (int step = 0; step < n; ++step) {
    if (GoForward) {
      i = (i + 1) % n;
    } else {
      i = i <= 0 ? n - 1 : i - 1;
    }
    TWinControl* c = list[i];
    if (c == CurControl) break;
    if ((!CheckTabStop || c->GetTabStop()) && (!CheckParent || c->GetParent() == this || true) && c->CanFocus())
      return c;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  if (TWinControl* c = FindNextControl(CurControl, GoForward, CheckTabStop, false)) c->SetFocus();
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
  if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const {
  if (!widget_) return false;
  QWidget* fw = QApplication::focusWidget();
  return fw && FromWidget(fw) == this;
}

void TWinControl::SetCtl3D(bool Value) {
  if (ctl3D_ == Value) return;
  ctl3D_ = Value;
  parentCtl3D_ = false;
  Perform(CM_CTL3DCHANGED, 0, 0);
}

bool TWinControl::GetShowingWindow() const { return widget_ && widget_->isVisible(); }

// ---- painting ----

void TWinControl::Invalidate() {
  if (!widget_) return;
  d_->dirty = QRegion(widget_->rect());
  widget_->update();
}

void TWinControl::InvalidateRect(const TRect* r, bool) {
  if (!widget_) return;
  if (!r) {
    Invalidate();
    return;
  }
  TRect n = *r;
  if (n.Left > n.Right) std::swap(n.Left, n.Right);
  if (n.Top > n.Bottom) std::swap(n.Top, n.Bottom);
  QRect q = ClientRectToWidget(n);
  d_->dirty += q;
  widget_->update(q);
}

QRect TWinControl::ClientRectToWidget(const TRect& r) const {
  int ox = NonClientLeft(), oy = NonClientTop();
  if (UseRightToLeftScrollBar() && ScrollBarVisible(SB_VERT)) ox += GetSystemMetrics(SM_CXVSCROLL);
  return QRect(r.Left + ox, r.Top + oy, r.Right - r.Left, r.Bottom - r.Top);
}

QImage& TWinControl::BackingImage(QRegion& Dirty) {
  QSize size = widget_ ? widget_->size() : QSize(0, 0);
  if (d_->backing.size() != size) {
    d_->backing = QImage(size, QImage::Format_RGB32);
    d_->backing.fill(ColorToQColor(color_));
    d_->dirty = QRegion(QRect(QPoint(0, 0), size));
  }
  Dirty = d_->dirty;
  d_->dirty = QRegion();
  d_->late = QRegion();
  return d_->backing;
}

void TWinControl::TranslateToClient(QPainter& p) const {
  p.translate(NonClientLeft(), NonClientTop());
  if (UseRightToLeftScrollBar() && ScrollBarVisible(SB_VERT)) p.translate(GetSystemMetrics(SM_CXVSCROLL), 0);
  TRect cr = GetClientRect();
  p.setClipRect(QRect(0, 0, cr.Right, cr.Bottom), Qt::IntersectClip);
}

QPainter* TWinControl::BeginOutsidePaint() {
  if (!widget_ || !dynamic_cast<THost<QWidget>*>(widget_)) return nullptr;
  if (d_->outside) return d_->outside.get();
  if (d_->backing.size() != widget_->size()) {
    // Nothing was painted yet: paint first so that the drawing lands on real pixels.
    QRegion dirty;
    BackingImage(dirty);
    d_->dirty = dirty;
  }
  d_->outside = std::make_unique<QPainter>(&d_->backing);
  TranslateToClient(*d_->outside);
  d_->late = QRegion(widget_->rect());
  widget_->update();
  return d_->outside.get();
}

void TWinControl::EndOutsidePaint() {
  if (!d_->outside) return;
  if (auto* cc = dynamic_cast<TCustomControl*>(this)) cc->Canvas()->ReleasePainter();
  d_->outside->end();
  d_->outside.reset();
}

void TControlCanvas::RequirePainter() {
  if (TWidgetBridge::InPaint() || !control_->HandleAllocated()) return;
  if (QPainter* p = control_->BeginOutsidePaint()) AttachPainter(p);
}

void TWinControl::ValidateRect(const TRect* r) {
  if (!widget_) return;
  if (!r) {
    d_->dirty = QRegion();
    return;
  }
  d_->dirty -= ClientRectToWidget(*r);
}

void TWinControl::Update() {
  // Paints what is invalid now and shows kept pixels changed outside a paint; a self-painting
  // window repaints only those parts, and with none of them there is nothing to do: copying
  // the kept pixels of a whole window again costs as much as painting them.
  if (!widget_ || !widget_->isVisible()) return;
  if (!dynamic_cast<THost<QWidget>*>(widget_)) {
    widget_->repaint();
    return;
  }
  const QRegion now = d_->dirty.united(d_->late);
  if (!now.isEmpty()) widget_->repaint(now);
}

void TWinControl::Repaint() {
  if (widget_ && widget_->isVisible()) widget_->repaint();
}

namespace {

// Moves the pixels of `area` by (dx, dy) inside the image itself; what would come from
// outside `area` stays as it was (the caller repaints it).
void MoveImageRect(QImage& image, const QRect& area, int dx, int dy) {
  const QRect dest = area.translated(dx, dy) & area;
  if (dest.isEmpty() || (dx == 0 && dy == 0)) return;
  const QRect src = dest.translated(-dx, -dy);
  const int bytesPerPixel = image.depth() / 8;
  const qsizetype stride = image.bytesPerLine();
  const size_t rowBytes = size_t(dest.width()) * bytesPerPixel;
  uchar* bits = image.bits();
  auto moveRow = [&](int y) {
    std::memmove(bits + (dest.top() + y) * stride + dest.left() * bytesPerPixel,
                 bits + (src.top() + y) * stride + src.left() * bytesPerPixel, rowBytes);
  };
  // Rows moving down are copied from the bottom up so that no source row is overwritten first.
  if (dy > 0) {
    for (int y = dest.height() - 1; y >= 0; --y) moveRow(y);
  } else {
    for (int y = 0; y < dest.height(); ++y) moveRow(y);
  }
}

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

void TWinControl::ScrollWindow(int DX, int DY, const TRect* ScrollRect, const TRect* ClipRect, bool Invalidate,
                               TRegion* Uncovered) {
  if (Uncovered) Uncovered->Qt() = QRegion();
  if (!widget_) return;
  const TRect client = GetClientRect();
  TRect r = ScrollRect ? *ScrollRect : client;
  if (ClipRect) IntersectRect(r, r, *ClipRect);
  IntersectRect(r, r, client);
  const QRect q = ClientRectToWidget(r);
  if (q.isEmpty()) return;
  const QRegion uncovered = QRegion(q).subtracted(QRegion(q.translated(DX, DY)));
  if (Uncovered) {
    QPoint origin = ClientRectToWidget(TRect()).topLeft();
    Uncovered->Qt() = uncovered.translated(-origin);
  }
  if (DX == 0 && DY == 0) return;
  if (!d_->backing.isNull()) {
    EndOutsidePaint();
    MoveImageRect(d_->backing, q, DX, DY);
  }
  // Parts waiting to be painted move with the pixels they stand for.
  const QRegion pending = d_->dirty.intersected(q);
  if (!pending.isEmpty()) {
    d_->dirty -= pending;
    d_->dirty += pending.translated(DX, DY).intersected(q);
  }
  if (Invalidate) d_->dirty += uncovered;
  if (d_->backing.isNull())
    d_->dirty += q;
  else
    d_->late += q;
  // The screen: Qt moves its copy of the pixels too and paints only the uncovered strip.
  const bool fast = !d_->backing.isNull() && dynamic_cast<THost<QWidget>*>(widget_) && !HasChildWindowIn(widget_, q);
  if (fast)
    widget_->scroll(DX, DY, q);
  else
    widget_->update(q);
}

void TWinControl::PaintControls(TCanvas* ACanvas, TControl* First) {
  QPainter* p = ACanvas ? ACanvas->Painter() : nullptr;
  bool started = First == nullptr;
  for (TControl* c : controls_) {
    if (!started) {
      started = c == First;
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
    c->PaintOnParent(ACanvas);
    p->restore();
  }
}

void TWinControl::PaintNonClient(TCanvas* Canvas) {
  TRect r = Rect(0, 0, width_, height_);
  if (params_.Style & WS_BORDER) {
    Canvas->GetBrush()->SetColor(clWindowFrame);
    Canvas->FrameRect(r);
    InflateRect(r, -1, -1);
  }
  if (params_.ExStyle & WS_EX_CLIENTEDGE) Canvas->DrawEdge(r, EDGE_SUNKEN, BF_RECT);
}

void TWinControl::PaintWindow(TCanvas*) {}

void TWinControl::PaintHandler(TWMPaint& Message) {
  TCanvas* c = paintCanvas_.get();
  if (!controlStyle_.Contains(csOpaque)) Perform(WM_ERASEBKGND, WPARAM(c), 0);
  PaintWindow(c);
  PaintControls(c, nullptr);
  Message.Result = 0;
}

void TWinControl::WMPaint(TWMPaint& Message) { PaintHandler(Message); }

void TWinControl::WMEraseBkgnd(TWMEraseBkgnd& Message) {
  auto* c = reinterpret_cast<TCanvas*>(Message.WParam);
  if (c) c->FillRectColor(GetClientRect(), color_);
  Message.Result = 1;
}

void TWinControl::SetHoveredChild(TControl* Child) {
  if (d_->hovered == Child) return;
  TControl* old = d_->hovered;
  d_->hovered = Child;
  if (old) old->Perform(CM_MOUSELEAVE, 0, 0);
  if (Child) Child->Perform(CM_MOUSEENTER, 0, 0);
}

void TWinControl::WindowGeometryChanged() {
  if (!widget_ || !widget_->isWindow()) return;
  QRect g = widget_->geometry();
  if (g.x() == left_ && g.y() == top_ && g.width() == width_ && g.height() == height_) return;
  const bool resized = g.width() != width_ || g.height() != height_;
  left_ = g.x();
  top_ = g.y();
  width_ = g.width();
  height_ = g.height();
  if (!resized) return;
  UpdateScrollBarGeometry();
  TRect cr = GetClientRect();
  Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(cr.Right, cr.Bottom));
  Resize();
}

// ---- scroll bars ----

int TWinControl::SetScrollInfo(int Bar, const TScrollInfo& Info, bool) {
  if (Bar != SB_HORZ && Bar != SB_VERT) return 0;
  TScrollInfo& s = d_->info[Bar];
  if (Info.fMask & SIF_RANGE) {
    s.nMin = Info.nMin;
    s.nMax = Info.nMax;
  }
  if (Info.fMask & SIF_PAGE) s.nPage = Info.nPage;
  if (Info.fMask & SIF_POS) s.nPos = Info.nPos;
  const int maxPos = std::max(s.nMin, s.nMax - std::max(0, int(s.nPage) - 1));
  s.nPos = std::clamp(s.nPos, s.nMin, maxPos);
  const bool needed = s.nMax > s.nMin && (s.nPage == 0 || int(s.nPage) <= s.nMax - s.nMin);
  const bool show = d_->forced[Bar] ? d_->shown[Bar] : (needed || (Info.fMask & SIF_DISABLENOSCROLL));
  if (QScrollBar* sb = d_->bar[Bar]) {
    // The bar repaints on every change it is told of: tell it only of real ones, so that a
    // window setting the same state at each scroll step costs no painting of the bar.
    QSignalBlocker b(sb);
    if (sb->minimum() != s.nMin || sb->maximum() != maxPos) sb->setRange(s.nMin, maxPos);
    const int page = std::max(1, int(s.nPage));
    if (sb->pageStep() != page) sb->setPageStep(page);
    if (sb->value() != s.nPos || sb->sliderPosition() != s.nPos) sb->setValue(s.nPos);
    if (sb->isEnabled() != needed) sb->setEnabled(needed);
  }
  if (show != d_->shown[Bar]) {
    d_->shown[Bar] = show;
    UpdateScrollBarGeometry();
    TRect cr = GetClientRect();
    Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(cr.Right, cr.Bottom));
  }
  return s.nPos;
}

bool TWinControl::GetScrollInfo(int Bar, TScrollInfo& Info) const {
  if (Bar != SB_HORZ && Bar != SB_VERT) return false;
  const TScrollInfo& s = d_->info[Bar];
  if (Info.fMask & SIF_RANGE) {
    Info.nMin = s.nMin;
    Info.nMax = s.nMax;
  }
  if (Info.fMask & SIF_PAGE) Info.nPage = s.nPage;
  if (Info.fMask & SIF_POS) Info.nPos = s.nPos;
  if (Info.fMask & SIF_TRACKPOS) Info.nTrackPos = d_->track[Bar];
  return true;
}

int TWinControl::SetScrollPos(int Bar, int Pos, bool Redraw) {
  int old = GetScrollPos(Bar);
  TScrollInfo i;
  i.fMask = SIF_POS;
  i.nPos = Pos;
  SetScrollInfo(Bar, i, Redraw);
  return old;
}

int TWinControl::GetScrollPos(int Bar) const {
  if (Bar != SB_HORZ && Bar != SB_VERT) return 0;
  return d_->info[Bar].nPos;
}

bool TWinControl::SetScrollRange(int Bar, int Min, int Max, bool Redraw) {
  TScrollInfo i;
  i.fMask = SIF_RANGE;
  i.nMin = Min;
  i.nMax = Max;
  SetScrollInfo(Bar, i, Redraw);
  return true;
}

bool TWinControl::ShowScrollBar(int Bar, bool Show) {
  for (int b : {SB_HORZ, SB_VERT}) {
    if (Bar != b && Bar != SB_BOTH) continue;
    d_->forced[b] = true;
    if (d_->shown[b] != Show) {
      d_->shown[b] = Show;
      UpdateScrollBarGeometry();
      TRect cr = GetClientRect();
      Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(cr.Right, cr.Bottom));
    }
  }
  return true;
}

bool TWinControl::ScrollBarVisible(int Bar) const {
  return (Bar == SB_HORZ || Bar == SB_VERT) && d_->bar[Bar] && d_->shown[Bar];
}

// ---- timers and posted messages ----

std::uintptr_t TWinControl::SetTimer(std::uintptr_t IDEvent, UINT Elapse) {
  auto& t = d_->timers[IDEvent];
  if (!t) {
    t = std::make_unique<QTimer>();
    QObject::connect(t.get(), &QTimer::timeout, t.get(), [this, IDEvent]() { Perform(WM_TIMER, IDEvent, 0); });
  }
  t->start(int(std::max<UINT>(Elapse, 1)));
  return IDEvent;
}

bool TWinControl::KillTimer(std::uintptr_t IDEvent) {
  auto it = d_->timers.find(IDEvent);
  if (it == d_->timers.end()) return false;
  it->second->stop();
  // The timer object may be the sender of the signal now running: delete it later.
  it->second.release()->deleteLater();
  d_->timers.erase(it);
  return true;
}

bool TWinControl::HasTimer(std::uintptr_t IDEvent) const { return d_->timers.count(IDEvent) != 0; }

void TWinControl::PostMessage(UINT Msg, WPARAM WParam, LPARAM LParam) { Queue().Post(this, TMessage(Msg, WParam, LParam)); }

bool TWinControl::PeekMessage(UINT MsgMin, UINT MsgMax, bool Remove, TMessage* Out) {
  auto& q = Queue().entries;
  for (auto it = q.begin(); it != q.end(); ++it) {
    if (it->target != this) continue;
    if ((MsgMin || MsgMax) && (it->msg.Msg < MsgMin || it->msg.Msg > MsgMax)) continue;
    if (Out) *Out = it->msg;
    if (Remove) q.erase(it);
    return true;
  }
  return PeekPendingMouse(this, MsgMin, MsgMax, Remove, Out);
}

bool PeekMessage(TMessage* Msg, HWND Wnd, UINT Min, UINT Max, UINT RemoveMsg) {
  auto& q = Queue().entries;
  for (auto it = q.begin(); it != q.end(); ++it) {
    if (Wnd && it->target != Wnd) continue;
    if ((Min || Max) && (it->msg.Msg < Min || it->msg.Msg > Max)) continue;
    if (Msg) *Msg = it->msg;
    if (RemoveMsg & PM_REMOVE) q.erase(it);
    return true;
  }
  // Posted messages come first, then input, as the original's filtered peek returns them.
  return PeekPendingMouse(Wnd, Min, Max, (RemoveMsg & PM_REMOVE) != 0, Msg);
}

LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (!Wnd) return 0;
  return Wnd->Perform(Msg, WParam, LParam);
}

bool PostMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (!Wnd) return false;
  Wnd->PostMessage(Msg, WParam, LParam);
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
      // The native widget's own handling of the event being translated.
      CallNativeDefault(&m);
      return;
    case WM_MOUSEACTIVATE: m.Result = MA_ACTIVATE; return;
    case WM_NCHITTEST: m.Result = HTCLIENT; return;
    case WM_GETTEXTLENGTH: m.Result = text_.size(); return;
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
  if (!controlStyle_.Contains(csNoStdEvents)) {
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
  if (!controlStyle_.Contains(csNoStdEvents)) {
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
  if (!controlStyle_.Contains(csNoStdEvents)) {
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

void TWinControl::KeyDown(WORD& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}
void TWinControl::KeyUp(WORD& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}
void TWinControl::KeyPress(Char& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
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
    TCursor c = Screen && Screen->GetCursor() != crDefault ? Screen->GetCursor() : cursor_;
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
  if (widget_ && !widget_->isWindow()) widget_->setVisible(visible_);
  TControl::CMVisibleChanged(m);
}

void TWinControl::CMEnabledChanged(TMessage& m) {
  if (widget_) widget_->setEnabled(enabled_);
  if (!enabled_ && Focused())
    if (TCustomForm* f = GetParentForm(this)) f->DefocusControl(this, false);
  TControl::CMEnabledChanged(m);
}

void TWinControl::CMColorChanged(TMessage& m) {
  TControl::CMColorChanged(m);
  for (TControl* c : std::vector<TControl*>(controls_)) c->Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TWinControl::CMFontChanged(TMessage& m) {
  if (widget_) {
    QFont f = font_->ToQFont();
    widget_->setFont(f);
    QPalette pal = widget_->palette();
    pal.setColor(QPalette::WindowText, ColorToQColor(font_->GetColor()));
    pal.setColor(QPalette::Text, ColorToQColor(font_->GetColor()));
    pal.setColor(QPalette::ButtonText, ColorToQColor(font_->GetColor()));
    widget_->setPalette(pal);
  }
  TControl::CMFontChanged(m);
  for (TControl* c : std::vector<TControl*>(controls_)) c->Perform(CM_PARENTFONTCHANGED, 0, LPARAM(font_.get()));
}

void TWinControl::CMTextChanged(TMessage& m) {
  if (widget_ && widget_->isWindow()) widget_->setWindowTitle(text_);
  TControl::CMTextChanged(m);
}

void TWinControl::CMBiDiModeChanged(TMessage& m) {
  UpdateScrollBarGeometry();
  TControl::CMBiDiModeChanged(m);
  for (TControl* c : std::vector<TControl*>(controls_)) c->Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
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
  if (widget_) RecreateWnd();
  DefaultHandler(m);
}

// ---- TCustomControl ----

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner), canvas_(std::make_unique<TControlCanvas>(this)) {}
TCustomControl::~TCustomControl() = default;

void TCustomControl::Paint() {}

void TCustomControl::PaintWindow(TCanvas* C) {
  QPainter* p = C ? C->Painter() : nullptr;
  canvas_->AttachPainter(p);
  canvas_->GetFont()->Assign(font_.get());
  canvas_->GetBrush()->SetColor(color_);
  try {
    Paint();
  } catch (...) {
    canvas_->ReleasePainter();
    throw;
  }
  canvas_->ReleasePainter();
}

void TCustomControl::WMPaint(TWMPaint& Message) { PaintHandler(Message); }

// ---- TGraphicControl ----

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner), canvas_(std::make_unique<TCanvas>()) {
  color_ = clBtnFace;
  parentColor_ = true;
}
TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::Paint() {}

void TGraphicControl::PaintOnParent(TCanvas* ParentCanvas) {
  canvas_->AttachPainter(ParentCanvas ? ParentCanvas->Painter() : nullptr);
  canvas_->GetFont()->Assign(font_.get());
  canvas_->GetBrush()->SetColor(color_);
  canvas_->SetRecorder(ParentCanvas ? ParentCanvas->Recorder() : nullptr);
  Perform(WM_PAINT, 0, 0);
  canvas_->ReleasePainter();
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

HWND SetCapture(HWND Wnd) {
  HWND old = GetCapture();
  SetCaptureControl(Wnd);
  if (Wnd && Wnd->WidgetIfAllocated()) Wnd->WidgetIfAllocated()->grabMouse();
  return old;
}

bool ReleaseCapture() {
  if (TWinControl* w = GetCapture())
    if (w->WidgetIfAllocated()) w->WidgetIfAllocated()->releaseMouse();
  SetCaptureControl(nullptr);
  return true;
}

HWND GetFocus() { return TWinControl::FromWidget(QApplication::focusWidget()); }

HWND SetFocus(HWND Wnd) {
  HWND old = GetFocus();
  if (Wnd) Wnd->SetFocus();
  return old;
}

TWinControl* FindVCLWindow(const TPoint& Pos) {
  QWidget* w = QApplication::widgetAt(QPoint(Pos.X, Pos.Y));
  return TWinControl::FromWidget(w);
}

TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled) {
  TWinControl* w = FindVCLWindow(Pos);
  if (!w) return nullptr;
  if (TControl* c = w->ControlAtPos(w->ScreenToClient(Pos), AllowDisabled)) return c;
  return w;
}

// Used by the bridge: event depth tracking so that windows are never deleted inside their
// own event.
void UiEnterEvent() { ++g_eventDepth; }
void UiLeaveEvent() { --g_eventDepth; }
