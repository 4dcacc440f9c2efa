// Forms: top-level windows built from form resources, with showing, modal loops, closing,
// activation and the focused-control bookkeeping that sends CM_ENTER / CM_EXIT.
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "classes/FormResource.h"
#include "ui/Forms.h"
#include "ui/WidgetHost.h"

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
  visible_ = false;
  color_ = clBtnFace;
  parentFont_ = false;
  parentColor_ = false;
  width_ = 320;
  height_ = 240;
  controlStyle_.Include(csAcceptsControls);
  if (Screen) Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
  if (OnDestroy) {
    try {
      OnDestroy(this);
    } catch (...) {
    }
  }
  if (Screen) Screen->RemoveForm(this);
  if (Application && Application->GetMainForm() == this) Application->SetMainForm(nullptr);
  if (modalLoop_) modalLoop_->exit();
}

QWidget* TCustomForm::CreateWidget(QWidget*) {
  auto* w = new THost<QWidget>(this, nullptr);
  Qt::WindowFlags f = Qt::Window;
  switch (borderStyle_) {
    case bsNone: f |= Qt::FramelessWindowHint; break;
    case bsDialog: f = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
    case bsToolWindow:
    case bsSizeToolWin: f = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
    default:
      f |= Qt::WindowTitleHint;
      if (borderIcons_.Contains(biSystemMenu)) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
      if (borderIcons_.Contains(biMinimize)) f |= Qt::WindowMinimizeButtonHint;
      if (borderIcons_.Contains(biMaximize) && borderStyle_ == bsSizeable) f |= Qt::WindowMaximizeButtonHint;
      break;
  }
  if (formStyle_ == fsStayOnTop) f |= Qt::WindowStaysOnTopHint;
  w->setWindowFlags(f);
  w->setWindowTitle(text_);
  if (borderStyle_ == bsSingle || borderStyle_ == bsDialog || borderStyle_ == bsToolWindow)
    w->setFixedSize(width_, height_);
  return w;
}

void TCustomForm::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  // The window manager draws caption and frame outside the widget: no border of ours.
  Params.Style = WS_CLIPCHILDREN | WS_SYSMENU;
  Params.WndParent = nullptr;
}

void TCustomForm::SetParent(TWinControl* AParent) { TWinControl::SetParent(AParent); }

void TCustomForm::SetBorderIcons(TBorderIcons v) { borderIcons_ = v; }

void TCustomForm::SetBorderStyle(TFormBorderStyle v) {
  if (borderStyle_ == v) return;
  borderStyle_ = v;
  if (widget_) {
    bool vis = widget_->isVisible();
    DestroyHandle();
    HandleNeeded();
    if (vis) widget_->show();
  }
}

void TCustomForm::SetFormStyle(TFormStyle v) { formStyle_ = v; }

void TCustomForm::SetWindowState(TWindowState v) {
  windowState_ = v;
  if (!widget_ || !widget_->isVisible()) return;
  if (v == wsMaximized) widget_->showMaximized();
  else if (v == wsMinimized) widget_->showMinimized();
  else widget_->showNormal();
}

void TCustomForm::LoadFromResource(const String& ResourcePath) {
  CreateFrom([&] { ReadComponentResFile(ResourcePath, this); });
}

void TCustomForm::LoadFromText(const QByteArray& Text, const String& SourceName) {
  CreateFrom([&] { ReadComponentText(Text, SourceName, this); });
}

void TCustomForm::CreateFrom(const std::function<void()>& Read) {
  // Visible = True in the resource shows the form only after OnCreate, as on the original.
  creating_ = true;
  try {
    Read();
  } catch (...) {
    creating_ = false;
    throw;
  }
  creating_ = false;
  DoCreate();
  if (visibleFromResource_) Show();
}

void TCustomForm::Loaded() {
  TWinControl::Loaded();
  Realign();
}

void TCustomForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}
void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}
void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}
void TCustomForm::DoClose(TCloseAction& Action) {
  if (OnClose) OnClose(this, Action);
}

void TCustomForm::PlaceOnScreen() {
  if (placed_) return;
  placed_ = true;
  TRect area = Screen->GetWorkAreaRect();
  auto centreOn = [&](const TRect& r) {
    SetBounds(r.Left + (r.Right - r.Left - width_) / 2, r.Top + (r.Bottom - r.Top - height_) / 2, width_, height_);
  };
  switch (position_) {
    case poScreenCenter:
    case poDesktopCenter: centreOn(area); break;
    case poMainFormCenter: {
      TCustomForm* m = Application ? Application->GetMainForm() : nullptr;
      if (m && m != this && m->GetVisible())
        centreOn(m->GetBoundsRect());
      else
        centreOn(area);
      break;
    }
    case poOwnerFormCenter: {
      auto* o = dynamic_cast<TCustomForm*>(GetOwner());
      centreOn(o && o->GetVisible() ? o->GetBoundsRect() : area);
      break;
    }
    default: break;
  }
}

void TCustomForm::SetVisible(bool Value) {
  if (creating_ || InState(csLoading) || InState(csReading)) {
    visibleFromResource_ = Value;
    return;
  }
  if (visible_ == Value && (!Value || (widget_ && widget_->isVisible()))) return;
  if (Value) {
    HandleNeeded();
    PlaceOnScreen();
    UpdateWidgetGeometry();
    visible_ = true;
    DoShow();
    if (!visible_) return;  // OnShow hid the form again
    if (windowState_ == wsMaximized)
      widget_->showMaximized();
    else
      widget_->show();
    RaiseWindow(widget_);
    widget_->activateWindow();
    Realign();
  } else {
    visible_ = false;
    DoHide();
    if (widget_) widget_->hide();
  }
}

void TCustomForm::Show() {
  SetVisible(true);
  BringToFront();
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::BringToFront() {
  if (widget_ && widget_->isVisible()) {
    RaiseWindow(widget_);
    widget_->activateWindow();
  }
}

TModalResult TCustomForm::ShowModal() {
  if (GetVisible() && widget_ && widget_->isVisible())
    throw EInvalidOperation("Cannot make a visible window modal");
  if (modalLoop_) throw EInvalidOperation("Cannot make a visible window modal");
  modalResult_ = mrNone;
  HandleNeeded();
  widget_->setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  modalLoop_ = &loop;
  Show();
  while (true) {
    if (modalResult_ == mrNone) loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    if (!modalLoop_) break;  // the form went away
    if (Application && Application->GetTerminated() && modalResult_ == mrNone) modalResult_ = mrCancel;
    if (modalResult_ != mrNone) {
      // Closing a modal form may still be refused.
      if (!CloseQuery()) {
        modalResult_ = mrNone;
        continue;
      }
      TCloseAction action = caHide;
      DoClose(action);
      if (action == caNone) {
        modalResult_ = mrNone;
        continue;
      }
      break;
    }
  }
  modalLoop_ = nullptr;
  TModalResult result = modalResult_;
  if (widget_) widget_->setWindowModality(Qt::NonModal);
  Hide();
  return result;
}

void TCustomForm::SetModalResult(TModalResult v) {
  modalResult_ = v;
  if (modalLoop_) modalLoop_->wakeUp();
}

bool TCustomForm::CloseQuery() {
  bool can = true;
  if (OnCloseQuery) OnCloseQuery(this, can);
  return can;
}

void TCustomForm::Close() {
  if (modalLoop_) {
    SetModalResult(mrCancel);
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  if (Application && Application->GetMainForm() == this) {
    Hide();
    Application->Terminate();
    return;
  }
  switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree: Release(); break;
    default: break;
  }
}

void TCustomForm::Release() {
  Hide();
  PostMessage(CM_RELEASE, 0, 0);
}

bool TCustomForm::Active() const { return widget_ && widget_->isActiveWindow(); }

void TCustomForm::Activated() {
  if (wasActive_) return;
  wasActive_ = true;
  if (Screen) Screen->SetActiveFormInternal(this);
  if (OnActivate) OnActivate(this);
  if (activeControl_ && activeControl_->WidgetIfAllocated()) activeControl_->WidgetIfAllocated()->setFocus();
}

void TCustomForm::Deactivated() {
  if (!wasActive_) return;
  wasActive_ = false;
  if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (InState(csLoading) || creating_) {
    activeControl_ = Control;
    return;
  }
  if (Control && (!Control->CanFocus() || !ContainsControl(Control)))
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  if (Control)
    FocusControl(Control);
  else
    activeControl_ = nullptr;
}

void TCustomForm::FocusControl(TWinControl* Control) {
  if (!Control) return;
  SetFocusedControl(Control);
  Control->HandleNeeded();
  if (QWidget* w = Control->WidgetIfAllocated()) w->setFocus(Qt::OtherFocusReason);
}

bool TCustomForm::SetFocusedControl(TWinControl* Control) {
  if (!Control || focusedControl_ == Control) {
    activeControl_ = Control ? Control : activeControl_;
    return true;
  }
  TWinControl* old = focusedControl_;
  activeControl_ = Control;
  focusedControl_ = Control;
  // Exit from the old control up to the common ancestor, then enter down to the new one.
  std::vector<TWinControl*> enter;
  for (TWinControl* c = Control; c && c != this; c = c->GetParent()) enter.push_back(c);
  for (TWinControl* c = old; c && c != this; c = c->GetParent()) {
    if (std::find(enter.begin(), enter.end(), c) != enter.end()) {
      enter.erase(std::find(enter.begin(), enter.end(), c), enter.end());
      break;
    }
    c->Perform(CM_EXIT, 0, 0);
    if (focusedControl_ != Control) return false;  // a handler moved the focus
  }
  for (auto it = enter.rbegin(); it != enter.rend(); ++it) {
    (*it)->Perform(CM_ENTER, 0, 0);
    if (focusedControl_ != Control) return false;
  }
  if (Screen && Screen->OnActiveControlChange) Screen->OnActiveControlChange(Screen);
  return true;
}

void TCustomForm::DefocusControl(TWinControl* Control, bool) {
  if (activeControl_ && Control->ContainsControl(activeControl_)) activeControl_ = nullptr;
  if (focusedControl_ && Control->ContainsControl(focusedControl_)) focusedControl_ = nullptr;
}

void TCustomForm::CMDialogKey(TCMDialogKey& m) {
  const WORD key = WORD(m.WParam);
  const bool shift = KeyDataToShiftState(m.LParam).Contains(ssShift);
  switch (key) {
    case VK_TAB:
      if (!KeyDataToShiftState(m.LParam).Contains(ssCtrl)) {
        SelectNext(activeControl_, !shift, true);
        m.Result = 1;
        return;
      }
      break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      if (activeControl_) {
        TWinControl* p = activeControl_->GetParent();
        if (p) p->SelectNext(activeControl_, key == VK_RIGHT || key == VK_DOWN, false);
        m.Result = 1;
        return;
      }
      break;
    default: break;
  }
  TWinControl::CMDialogKey(m);
}

void TCustomForm::PaintWindow(TCanvas* Canvas) {
  TWinControl::PaintWindow(Canvas);
  if (OnPaint) OnPaint(this);
}

void TCustomForm::CMTextChanged(TMessage& m) {
  if (widget_) widget_->setWindowTitle(text_);
  TWinControl::CMTextChanged(m);
}

void TCustomForm::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  for (int i = 0; i < GetComponentCount(); ++i) {
    TComponent* c = GetComponent(i);
    if (!c->HasParent()) Proc(c);
  }
  TWinControl::GetChildren(Proc, Root);
}

void TCustomForm::Dispatch(TMessage& m) {
  if (m.Msg == CM_RELEASE) {
    delete this;
    return;
  }
  TWinControl::Dispatch(m);
}

// ---- TDataModule ----

TDataModule::TDataModule(TComponent* AOwner) : TComponent(AOwner) { InitializeForms(); }

TDataModule::~TDataModule() {
  if (OnDestroy) {
    try {
      OnDestroy(this);
    } catch (...) {
    }
  }
}

void TDataModule::LoadFromResource(const String& ResourcePath) {
  ReadComponentResFile(ResourcePath, this);
  if (OnCreate) OnCreate(this);
}

void TDataModule::LoadFromText(const QByteArray& Text, const String& SourceName) {
  ReadComponentText(Text, SourceName, this);
  if (OnCreate) OnCreate(this);
}

void TDataModule::GetChildren(const TGetChildProc& Proc, TComponent*) {
  for (int i = 0; i < GetComponentCount(); ++i)
    if (!GetComponent(i)->HasParent()) Proc(GetComponent(i));
}
