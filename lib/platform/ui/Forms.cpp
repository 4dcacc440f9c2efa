// Forms: top-level windows built from form resources, with showing, modal loops, closing,
// activation and the focused-control bookkeeping that sends CM_ENTER / CM_EXIT.
#include "ui/Forms.h"

#include "classes/FormResource.h"
#include "system/ScopeGuard.h"
#include "system/SysConst.h"
#include "ui/KeptImage.h"
#include "ui/WidgetHost.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

// A new form starts hidden at 320 by 240 in clBtnFace, with its own font and colour instead of its
// parent's. It accepts child controls and registers with Screen when one exists.
TCustomForm::TCustomForm(TComponent* aOwner) : TWinControl(aOwner) {
  FVisible = false;
  FColor = clBtnFace;
  FParentFont = false;
  FParentColor = false;
  FWidth = 320;
  FHeight = 240;
  FControlStyle.Include(csAcceptsControls);
  if (Screen) Screen->AddForm(this);
}

// OnDestroy runs first, and any exception from it is swallowed, since one leaving a destructor
// would end the program. Then the form leaves Screen's list, stops being Application's main form,
// and a running modal loop is told to exit.
TCustomForm::~TCustomForm() {
  if (OnDestroy) {
    try {
      OnDestroy(this);
    } catch (...) {
    }
  }
  if (Screen) Screen->RemoveForm(this);
  if (Application && Application->GetMainForm() == this) Application->SetMainForm(nullptr);
  if (FModalLoop) FModalLoop->exit();
}

// Flags come from the border style. bsDialog and the two tool-window styles replace the flags
// outright, and bsNone adds frameless. The rest add a title bar plus the buttons BorderIcons asks
// for, with maximize only for bsSizeable.
QWidget* TCustomForm::CreateWidget(QWidget*) {
  auto* w = new THost<QWidget>(this, nullptr);
  Qt::WindowFlags f = Qt::Window;
  switch (FBorderStyle) {
    case bsNone: f |= Qt::FramelessWindowHint; break;
    case bsDialog: f = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
    case bsToolWindow:
    case bsSizeToolWin: f = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
    default:
      f |= Qt::WindowTitleHint;
      if (FBorderIcons.Contains(biSystemMenu)) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
      if (FBorderIcons.Contains(biMinimize)) f |= Qt::WindowMinimizeButtonHint;
      if (FBorderIcons.Contains(biMaximize) && FBorderStyle == bsSizeable) f |= Qt::WindowMaximizeButtonHint;
      break;
  }
  if (FFormStyle == fsStayOnTop) f |= Qt::WindowStaysOnTopHint;
  w->setWindowFlags(f);
  w->setWindowTitle(FText);
  // The non-resizable styles get a fixed size, capped by MaxWindowSize; bsNone and the sizeable
  // styles stay resizable.
  if (FBorderStyle == bsSingle || FBorderStyle == bsDialog || FBorderStyle == bsToolWindow)
    w->setFixedSize(QSize(FWidth, FHeight).boundedTo(MaxWindowSize()));
  return w;
}

void TCustomForm::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  // The window manager draws caption and frame outside the widget: no border of ours.
  params.Style = WS_CLIPCHILDREN | WS_SYSMENU;
  // A form takes no parent window from the base parameters, so it stays a top-level window.
  params.WndParent = nullptr;
}

void TCustomForm::SetParent(TWinControl* aParent) { TWinControl::SetParent(aParent); }

void TCustomForm::SetBorderIcons(TBorderIcons v) { FBorderIcons = v; }

// Window flags are fixed when the widget is made. A new style therefore recreates the handle, and
// shows it again when the old one was visible.
void TCustomForm::SetBorderStyle(TFormBorderStyle v) {
  if (FBorderStyle == v) return;
  FBorderStyle = v;
  if (FWidget) {
    bool vis = FWidget->isVisible();
    DestroyHandle();
    HandleNeeded();
    if (vis) FWidget->show();
  }
}

void TCustomForm::SetFormStyle(TFormStyle v) { FFormStyle = v; }

// The state is always stored but only applied to a visible widget. A later SetVisible(true)
// honours a stored wsMaximized.
void TCustomForm::SetWindowState(TWindowState v) {
  FWindowState = v;
  if (!FWidget || !FWidget->isVisible()) return;
  if (v == wsMaximized) FWidget->showMaximized();
  else if (v == wsMinimized) FWidget->showMinimized();
  else FWidget->showNormal();
}

void TCustomForm::LoadFromResource(const String& resourcePath) {
  CreateFrom([&] { ReadComponentResFile(resourcePath, this); });
}

void TCustomForm::LoadFromText(const QByteArray& text, const String& sourceName) {
  CreateFrom([&] { ReadComponentText(text, sourceName, this); });
}

void TCustomForm::CreateFrom(const std::function<void()>& read) {
  // Visible = True in the resource shows the form only after OnCreate, as on the original.
  {
    // While FCreating is set, SetVisible and SetActiveControl only record their values. The guard
    // clears it even when read throws, in which case OnCreate and the show are skipped.
    FCreating = true;
    auto restore = Finally([&] { FCreating = false; });
    read();
  }
  DoCreate();

  if (FVisibleFromResource) Show();
}

// Realigns once streaming has set every child's bounds and Align.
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
void TCustomForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

// Runs once per form, so later shows keep the form where it was. For example, a work area from 0,0
// to 1920,1040 centres a 320 by 240 form at left 800, top 400.
void TCustomForm::PlaceOnScreen() {
  if (FPlaced) return;
  FPlaced = true;
  TRect area = Screen->GetWorkAreaRect();
  auto centreOn = [&](const TRect& r) {
    SetBounds(r.Left + (r.Right - r.Left - FWidth) / 2, r.Top + (r.Bottom - r.Top - FHeight) / 2, FWidth, FHeight);
  };
  switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter: centreOn(area); break;
    case poMainFormCenter: {
      // Over the main form's place even before it is first shown (a box asked for while the main
      // form starts up stands where the main form will appear).
      TCustomForm* m = Application ? Application->GetMainForm() : nullptr;
      if (!m || m == this) {
        centreOn(area);
        break;
      }
      centreOn(m->GetBoundsRect());
      // A main form partly off the screen does not take the form's title bar with it.
      SetBounds(std::clamp(FLeft, area.Left, std::max(area.Left, area.Right - FWidth)),
                std::clamp(FTop, area.Top, std::max(area.Top, area.Bottom - FHeight)), FWidth, FHeight);
      break;
    }
    case poOwnerFormCenter: {
      auto* o = dynamic_cast<TCustomForm*>(GetOwner());
      // The owner is used only when it is a visible form; otherwise the work area is. poDesigned
      // and the default positions keep the current bounds.
      centreOn(o && o->GetVisible() ? o->GetBoundsRect() : area);
      break;
    }
    default: break;
  }
}

void TCustomForm::SetVisible(bool value) {
  // During creation, loading or reading, the value is only recorded, and CreateFrom acts on it
  // after OnCreate.
  if (FCreating || InState(csLoading) || InState(csReading)) {
    FVisibleFromResource = value;
    return;
  }
  // Skips hiding a hidden form, and showing a form whose widget is already on screen. A form
  // marked visible whose widget was hidden elsewhere is shown again.
  if (FVisible == value && (!value || (FWidget && FWidget->isVisible()))) return;
  if (value) {
    HandleNeeded();
    PlaceOnScreen();
    UpdateWidgetGeometry();
    // FVisible is set before OnShow so the handler sees the form as visible. The handler may also
    // hide it, which the next line checks.
    FVisible = true;
    DoShow();
    if (!FVisible) return;  // OnShow hid the form again
    if (FWindowState == wsMaximized)
      FWidget->showMaximized();
    else
      FWidget->show();
    RaiseWindow(FWidget);
    FWidget->activateWindow();
    Realign();
  } else {
    FVisible = false;
    DoHide();
    if (FWidget) FWidget->hide();
    // Shown again, it is activated again, whether or not the window system said it lost focus.
    Deactivated();
  }
}

void TCustomForm::Show() {
  // BringToFront runs even when SetVisible returned early, so Show on a form that is already
  // visible still raises and activates it.
  SetVisible(true);
  BringToFront();
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::BringToFront() {
  if (FWidget && FWidget->isVisible()) {
    RaiseWindow(FWidget);
    FWidget->activateWindow();
  }
}

TModalResult TCustomForm::ShowModal() {
  // Showing a form that is already on screen, or one that is already modal, is refused with
  // EInvalidOperation.
  if (GetVisible() && FWidget && FWidget->isVisible())
    throw EInvalidOperation(SCannotShowModal);
  if (FModalLoop) throw EInvalidOperation(SCannotShowModal);
  FModalResult = mrNone;
  HandleNeeded();
  FWidget->setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  FModalLoop = &loop;
  Show();
  while (true) {
    // Blocks for events only while no result is set. SetModalResult wakes this wait, so the new
    // result is seen on the next pass.
    if (FModalResult == mrNone) loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    if (!FModalLoop) break;  // the form went away
    // A terminating application with no result counts as mrCancel, so the loop can end.
    if (Application && Application->GetTerminated() && FModalResult == mrNone) FModalResult = mrCancel;
    if (FModalResult != mrNone) {
      // Closing a modal form may still be refused.
      if (!CloseQuery()) {
        FModalResult = mrNone;
        continue;
      }
      // Any action other than caNone ends the loop. caFree and caMinimize are not acted on here;
      // the form is simply hidden after the loop.
      TCloseAction action = caHide;
      DoClose(action);
      if (action == caNone) {
        FModalResult = mrNone;
        continue;
      }
      break;
    }
  }
  FModalLoop = nullptr;
  TModalResult result = FModalResult;
  if (FWidget) FWidget->setWindowModality(Qt::NonModal);
  Hide();
  return result;
}

void TCustomForm::SetModalResult(TModalResult v) {
  FModalResult = v;
  // wakeUp makes the blocking processEvents in ShowModal return, so the new result is checked
  // without waiting for another event.
  if (FModalLoop) FModalLoop->wakeUp();
}

bool TCustomForm::CloseQuery() {
  bool can = true;
  if (OnCloseQuery) OnCloseQuery(this, can);
  return can;
}

void TCustomForm::Close() {
  // A modal form closes through ShowModal's loop, which runs OnCloseQuery and OnClose itself; here
  // only mrCancel is set.
  if (FModalLoop) {
    SetModalResult(mrCancel);
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  // Closing the main form hides it and terminates the application for any action but caNone, so
  // caFree does not release it.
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

// Deletion is deferred. Dispatch deletes the form only when CM_RELEASE arrives, after the handler
// now running, possibly one of this form's, has returned.
void TCustomForm::Release() {
  Hide();
  PostMessage(CM_RELEASE, 0, 0);
}

bool TCustomForm::Active() const { return FWidget && FWidget->isActiveWindow(); }

// FWasActive turns repeated activations into a single OnActivate until Deactivated clears it.
// Focus then returns to the remembered active control.
void TCustomForm::Activated() {
  // The window system may deliver an activation queued before the form was hidden: a hidden
  // form is never activated.
  if (FWasActive || !FVisible || !FWidget || !FWidget->isVisible()) return;
  FWasActive = true;
  if (Screen) Screen->SetActiveFormInternal(this);
  if (OnActivate) OnActivate(this);
  if (FActiveControl && FActiveControl->WidgetIfAllocated()) FActiveControl->WidgetIfAllocated()->setFocus();
}

void TCustomForm::Deactivated() {
  if (!FWasActive) return;
  FWasActive = false;
  if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::SetActiveControl(TWinControl* control) {
  // While loading, the control is stored unchecked, because it may not yet be placed or able to
  // take focus.
  if (InState(csLoading) || FCreating) {
    FActiveControl = control;
    return;
  }
  if (control && (!control->CanFocus() || !ContainsControl(control)))
    throw EInvalidOperation(SCannotFocus);
  // Null clears only FActiveControl and leaves FFocusedControl as it was.
  if (control)
    FocusControl(control);
  else
    FActiveControl = nullptr;
}

void TCustomForm::FocusControl(TWinControl* control) {
  if (!control) return;
  control->HandleNeeded();
  QWidget* w = control->WidgetIfAllocated();
  if (w) w->setFocus(Qt::OtherFocusReason);
  // In an active window the focus-in has run the control's WM_SETFOCUS, which named the
  // focused control (an in-place editor names its holder); an inactive one records it here.
  if (w == nullptr || !w->hasFocus()) SetFocusedControl(control);
}

bool TCustomForm::SetFocusedControl(TWinControl* control) {
  // A null control keeps the current active control, and the same control only reasserts it.
  // Neither case sends CM_EXIT or CM_ENTER.
  if (!control || FFocusedControl == control) {
    FActiveControl = control ? control : FActiveControl;
    return true;
  }
  TWinControl* old = FFocusedControl;
  FActiveControl = control;
  FFocusedControl = control;
  // Exit from the old control up to the common ancestor, then enter down to the new one.
  std::vector<TWinControl*> enter;
  // Example: old Edit1 and new Edit2 both sit on Panel1, so enter starts as Edit2, Panel1. The old
  // walk sends CM_EXIT to Edit1, finds Panel1 in the list and cuts it off there, so only Edit2
  // gets CM_ENTER and Panel1 gets neither.
  for (TWinControl* c = control; c && c != this; c = c->GetParent()) enter.push_back(c);
  for (TWinControl* c = old; c && c != this; c = c->GetParent()) {
    if (std::find(enter.begin(), enter.end(), c) != enter.end()) {
      enter.erase(std::find(enter.begin(), enter.end(), c), enter.end());
      break;
    }
    c->Perform(CM_EXIT, 0, 0);
    if (FFocusedControl != control) return false;  // a handler moved the focus
  }
  // Reverse order enters the outermost container first and the new control last.
  for (auto it = enter.rbegin(); it != enter.rend(); ++it) {
    (*it)->Perform(CM_ENTER, 0, 0);
    if (FFocusedControl != control) return false;
  }
  // Fires only when the whole exit and enter chain finished without a handler moving the focus.
  if (Screen && Screen->OnActiveControlChange) Screen->OnActiveControlChange(Screen);
  return true;
}

void TCustomForm::DefocusControl(TWinControl* control, bool) {
  // The second parameter is ignored. Both references are cleared whenever the control, or a child
  // inside it, held them.
  if (FActiveControl && control->ContainsControl(FActiveControl)) FActiveControl = nullptr;
  if (FFocusedControl && control->ContainsControl(FFocusedControl)) FFocusedControl = nullptr;
}

void TCustomForm::CMDialogKey(TCMDialogKey& m) {
  const WORD key = WORD(m.WParam);
  const bool shift = KeyDataToShiftState(m.LParam).Contains(ssShift);
  // Tab without Ctrl moves through the form, backwards with Shift. Arrows move among the active
  // control's siblings, forwards for Right and Down. Result 1 marks the key as handled; anything
  // else goes to the base class.
  switch (key) {
    case VK_TAB:
      if (!KeyDataToShiftState(m.LParam).Contains(ssCtrl)) {
        SelectNext(FActiveControl, !shift, true);
        m.Result = 1;
        return;
      }
      break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      if (FActiveControl) {
        TWinControl* p = FActiveControl->GetParent();
        if (p) p->SelectNext(FActiveControl, key == VK_RIGHT || key == VK_DOWN, false);
        m.Result = 1;
        return;
      }
      break;
    default: break;
  }
  TWinControl::CMDialogKey(m);
}

void TCustomForm::PaintWindow(TCanvas* canvas) {
  TWinControl::PaintWindow(canvas);
  // OnPaint runs after the base painting, so it draws over the form's background.
  if (OnPaint) OnPaint(this);
}

void TCustomForm::CMTextChanged(TMessage& m) {
  if (FWidget) FWidget->setWindowTitle(FText);
  TWinControl::CMTextChanged(m);
}

void TCustomForm::GetChildren(const TGetChildProc& proc, TComponent* root) {
  for (int i = 0; i < GetComponentCount(); ++i) {
    TComponent* c = GetComponent(i);
    // Owned components without a parent, the non-visual ones, are visited first, then the base
    // class's children.
    if (!c->HasParent()) proc(c);
  }
  TWinControl::GetChildren(proc, root);
}

void TCustomForm::Dispatch(TMessage& m) {
  if (m.Msg == CM_RELEASE) {
    // Nothing after delete touches the form, so the function returns at once.
    delete this;
    return;
  }
  TWinControl::Dispatch(m);
}

// ---- TDataModule ----

TDataModule::TDataModule(TComponent* aOwner) : TComponent(aOwner) { InitializeForms(); }

TDataModule::~TDataModule() {
  // Exceptions from OnDestroy are swallowed, as in the form's destructor.
  if (OnDestroy) {
    try {
      OnDestroy(this);
    } catch (...) {
    }
  }
}

void TDataModule::LoadFromResource(const String& resourcePath) {
  // Unlike a form, no creating flag is set, and OnCreate runs only when the read returned without
  // throwing.
  ReadComponentResFile(resourcePath, this);
  if (OnCreate) OnCreate(this);
}

void TDataModule::LoadFromText(const QByteArray& text, const String& sourceName) {
  ReadComponentText(text, sourceName, this);
  if (OnCreate) OnCreate(this);
}

void TDataModule::GetChildren(const TGetChildProc& proc, TComponent*) {
  // Visits only owned components that have no parent, and does not call the base class.
  for (int i = 0; i < GetComponentCount(); ++i)
    if (!GetComponent(i)->HasParent()) proc(GetComponent(i));
}
