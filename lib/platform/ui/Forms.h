// Forms and the application: TCustomForm/TForm (top-level windows built from form
// resources), TDataModule, TApplication (message loop, exceptions, hints), TScreen
// (screen and monitor geometry, the global cursor, active form and control) and the hint
// window.
#pragma once

#include "ui/EventAccessors.h"

#include <functional>
#include <vector>

#include "ui/Controls.h"

class TForm;
class TCustomForm;
class THintWindow;

enum TPosition {
  poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter,
  poOwnerFormCenter
};
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TShowAction { saIgnore, saRestore, saMinimize, saMaximize };

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class TCustomForm : public TWinControl {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TBorderIcons BorderIcons READ GetBorderIcons WRITE SetBorderIcons)
  Q_PROPERTY(TFormBorderStyle BorderStyle READ GetBorderStyle WRITE SetBorderStyle)
  Q_CLASSINFO("default:BorderStyle", "bsSizeable")
  Q_PROPERTY(TPosition Position READ GetPosition WRITE SetPosition)
  Q_CLASSINFO("default:Position", "poDesigned")
  Q_PROPERTY(TFormStyle FormStyle READ GetFormStyle WRITE SetFormStyle)
  Q_CLASSINFO("default:FormStyle", "fsNormal")
  Q_PROPERTY(TWindowState WindowState READ GetWindowState WRITE SetWindowState)
  Q_CLASSINFO("default:WindowState", "wsNormal")
  Q_PROPERTY(bool KeyPreview READ GetKeyPreview WRITE SetKeyPreview)
  Q_CLASSINFO("default:KeyPreview", "False")
  Q_PROPERTY(TWinControl* ActiveControl READ GetActiveControl WRITE SetActiveControl)
  Q_PROPERTY(int ClientWidth READ GetClientWidth WRITE SetClientWidth STORED false)
  Q_PROPERTY(int ClientHeight READ GetClientHeight WRITE SetClientHeight STORED false)
  Q_PROPERTY(int PixelsPerInch READ GetPixelsPerInch WRITE SetPixelsPerInch)
  Q_PROPERTY(int TextHeight READ GetTextHeightProp WRITE SetTextHeightProp)
  Q_PROPERTY(bool OldCreateOrder READ GetOldCreateOrder WRITE SetOldCreateOrder)
  Q_PROPERTY(bool Scaled READ GetScaled WRITE SetScaled)
  Q_CLASSINFO("default:Scaled", "True")
  Q_PROPERTY(TMainMenu* Menu READ GetMenu WRITE SetMenu)
  Q_PROPERTY(TNotifyEvent OnCreate READ GetOnCreate WRITE SetOnCreate)
  Q_PROPERTY(TNotifyEvent OnDestroy READ GetOnDestroy WRITE SetOnDestroy)
  Q_PROPERTY(TNotifyEvent OnShow READ GetOnShow WRITE SetOnShow)
  Q_PROPERTY(TNotifyEvent OnHide READ GetOnHide WRITE SetOnHide)
  Q_PROPERTY(TNotifyEvent OnActivate READ GetOnActivate WRITE SetOnActivate)
  Q_PROPERTY(TNotifyEvent OnDeactivate READ GetOnDeactivate WRITE SetOnDeactivate)
  Q_PROPERTY(TNotifyEvent OnPaint READ GetOnPaint WRITE SetOnPaint)
  Q_PROPERTY(TCloseEvent OnClose READ GetOnClose WRITE SetOnClose)
  Q_PROPERTY(TCloseQueryEvent OnCloseQuery READ GetOnCloseQuery WRITE SetOnCloseQuery)

public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;

  /// Reads the form's text resource (file or ":/..." path) into this form, then runs
  /// OnCreate and shows the form when the resource made it visible. Form classes call it
  /// from their constructor.
  void LoadFromResource(const String& ResourcePath);
  /// The same from form text held in memory.
  void LoadFromText(const QByteArray& Text, const String& SourceName);

  TBorderIcons GetBorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons v);
  TFormBorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle v);
  TPosition GetPosition() const { return position_; }
  void SetPosition(TPosition v) { position_ = v; }
  TFormStyle GetFormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle v);
  TWindowState GetWindowState() const { return windowState_; }
  void SetWindowState(TWindowState v);
  bool GetKeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool v) { keyPreview_ = v; }
  TWinControl* GetActiveControl() const { return activeControl_; }
  void SetActiveControl(TWinControl* Control);
  int GetPixelsPerInch() const { return 96; }
  void SetPixelsPerInch(int) {}
  int GetTextHeightProp() const { return textHeight_; }
  void SetTextHeightProp(int v) { textHeight_ = v; }
  bool GetOldCreateOrder() const { return oldCreateOrder_; }
  void SetOldCreateOrder(bool v) { oldCreateOrder_ = v; }
  bool GetScaled() const { return scaled_; }
  void SetScaled(bool v) { scaled_ = v; }
  TMainMenu* GetMenu() const { return menu_; }
  void SetMenu(TMainMenu* v) { menu_ = v; }

  void SetVisible(bool Value) override;
  void Show();
  void Hide();
  /// Shows the form modally and runs a local event loop until ModalResult is set (or the
  /// form is closed); returns the result.
  virtual TModalResult ShowModal();
  TModalResult GetModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult v);
  bool InModalLoop() const { return modalLoop_ != nullptr; }
  /// Asks OnCloseQuery, then OnClose; hides (or frees) the form as the action says.
  void Close();
  bool CloseQuery();
  /// Deletes the form once control returns to the event loop.
  void Release();
  bool Active() const;
  bool SetFocusedControl(TWinControl* Control);
  void FocusControl(TWinControl* Control);
  void DefocusControl(TWinControl* Control, bool Removing);
  void BringToFront() override;

  void CreateParams(TCreateParams& Params) override;
  void SetParent(TWinControl* AParent) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  TComponent* GetChildOwner() override { return this; }

  TNotifyEvent OnCreate;

  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnCreate)

  TNotifyEvent OnDestroy;
  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnDestroy)
  TNotifyEvent OnShow;
  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnShow)
  TNotifyEvent OnHide;
  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnHide)
  TNotifyEvent OnActivate;
  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnActivate)
  TNotifyEvent OnDeactivate;
  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnDeactivate)
  TNotifyEvent OnPaint;
  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnPaint)
  TCloseEvent OnClose;
  PUBLISHED_EVENT_ACCESSORS(TCloseEvent, OnClose)
  TCloseQueryEvent OnCloseQuery;
  PUBLISHED_EVENT_ACCESSORS(TCloseQueryEvent, OnCloseQuery)

  /// The form became the active window / stopped being it (called by the window bridge).
  void Activated();
  void Deactivated();

protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void Loaded() override;
  virtual void DoCreate();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& Action);
  void CMDialogKey(TCMDialogKey& Message) override;
  void PaintWindow(TCanvas* Canvas) override;
  void CMTextChanged(TMessage& Message) override;
  void PlaceOnScreen();
  void Dispatch(TMessage& Message) override;
  /// Reads the resource with Read, then runs OnCreate and shows a form made visible.
  void CreateFrom(const std::function<void()>& Read);

private:
  friend class TApplication;
  friend class TWinControl;
  TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
  TFormBorderStyle borderStyle_ = bsSizeable;
  TPosition position_ = poDesigned;
  TFormStyle formStyle_ = fsNormal;
  TWindowState windowState_ = wsNormal;
  bool keyPreview_ = false;
  TWinControl* activeControl_ = nullptr;
  TWinControl* focusedControl_ = nullptr;
  int textHeight_ = 13;
  bool oldCreateOrder_ = false;
  bool scaled_ = true;
  TMainMenu* menu_ = nullptr;
  TModalResult modalResult_ = mrNone;
  class QEventLoop* modalLoop_ = nullptr;
  bool visibleFromResource_ = false;
  bool placed_ = false;
  bool creating_ = false;
  bool wasActive_ = false;
};

class TForm : public TCustomForm {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};

/// A non-visual container of components (datasets, connections) built from a form resource.
class TDataModule : public TComponent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool OldCreateOrder READ GetOldCreateOrder WRITE SetOldCreateOrder)
  Q_PROPERTY(int Left READ GetLeft WRITE SetLeft STORED false)
  Q_PROPERTY(int Top READ GetTop WRITE SetTop STORED false)
  Q_PROPERTY(int Height READ GetHeight WRITE SetHeight STORED false)
  Q_PROPERTY(int Width READ GetWidth WRITE SetWidth STORED false)
  Q_PROPERTY(TNotifyEvent OnCreate READ GetOnCreate WRITE SetOnCreate)
  Q_PROPERTY(TNotifyEvent OnDestroy READ GetOnDestroy WRITE SetOnDestroy)
public:
  explicit TDataModule(TComponent* AOwner);
  ~TDataModule() override;
  void LoadFromResource(const String& ResourcePath);
  void LoadFromText(const QByteArray& Text, const String& SourceName);
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  bool GetOldCreateOrder() const { return oldCreateOrder_; }
  void SetOldCreateOrder(bool v) { oldCreateOrder_ = v; }
  int GetLeft() const { return left_; }
  void SetLeft(int v) { left_ = v; }
  int GetTop() const { return top_; }
  void SetTop(int v) { top_ = v; }
  int GetWidth() const { return width_; }
  void SetWidth(int v) { width_ = v; }
  int GetHeight() const { return height_; }
  void SetHeight(int v) { height_ = v; }
  TNotifyEvent OnCreate;
  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnCreate)
  TNotifyEvent OnDestroy;
  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnDestroy)

private:
  bool oldCreateOrder_ = false;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

// ---- hints ----

/// The small window that shows a hint text.
class THintWindow : public TCustomControl {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit THintWindow(TComponent* AOwner);
  /// Shows the hint at a screen rectangle.
  virtual void ActivateHint(const TRect& Rect, const String& AHint);
  /// The rectangle (at 0,0) the hint text needs, wrapped at MaxWidth.
  virtual TRect CalcHintRect(int MaxWidth, const String& AHint);
  void ReleaseHandle();
  void CreateParams(TCreateParams& Params) override;

protected:
  void Paint() override;
  QWidget* CreateWidget(QWidget* parent) override;
};

// ---- the application ----

using TExceptionEvent = std::function<void(TObject* Sender, const std::exception& E)>;
using TShowHintEvent = std::function<void(String& HintStr, bool& CanShow, THintInfo& HintInfo)>;
using TMessageEvent = std::function<void(TMessage& Msg, bool& Handled)>;

class TApplication : public TComponent {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;

  void Initialize();
  /// Creates a form of class T owned by the application and stores it in `Reference`;
  /// the first form created becomes the main form.
  template <class T>
  void CreateForm(T*& Reference) {
    Reference = new T(this);
    FormCreated(Reference);
  }
  void FormCreated(TCustomForm* Form);
  /// Shows the main form and runs the message loop until Terminate or the main form closes.
  void Run();
  /// Handles every pending event and returns.
  void ProcessMessages();
  /// Waits for at least one event, handles it, and returns (HandleMessage).
  void HandleMessage();
  void Terminate();
  bool GetTerminated() const { return terminated_; }
  /// Shows the exception box for `E` (EAbort shows nothing), or calls OnException.
  void HandleException(TObject* Sender, const std::exception& E);
  /// Shows the exception box with the exception's message.
  void ShowException(const std::exception& E);
  /// MessageBox with the application's title as default caption.
  int MessageBox(const String& Text, const String& Caption, int Flags);

  TCustomForm* GetMainForm() const { return mainForm_; }
  void SetMainForm(TCustomForm* f) { mainForm_ = f; }
  String GetTitle() const { return title_; }
  void SetTitle(const String& v) { title_ = v; }
  String GetExeName() const;
  bool GetShowMainForm() const { return showMainForm_; }
  void SetShowMainForm(bool v) { showMainForm_ = v; }
  HWND GetHandle() const { return nullptr; }

  // Hints.
  bool GetShowHint() const { return showHint_; }
  void SetShowHint(bool v);
  String GetHint() const { return hint_; }
  void SetHint(const String& v);
  int HintPause = 500;
  int HintShortPause = 50;
  int HintHidePause = 2500;
  TColor HintColor = clInfoBk;
  /// Shows the hint of `Control` now for a client position (what the hint timer does after
  /// HintPause); returns whether a hint window is shown.
  bool ActivateHintFor(TControl* Control, const TPoint& ClientPos);
  void CancelHint();
  void HideHint();
  THintWindow* GetHintWindow() const { return hintWindow_; }
  /// The last hint information filled for a shown hint (after CM_HINTSHOW and OnShowHint).
  const THintInfo& LastHintInfo() const { return lastHintInfo_; }
  bool HintShowing() const;
  /// The mouse moved over `Control` (the window bridge calls it); restarts the hint timer.
  void HintMouseMessage(TControl* Control, const TPoint& ClientPos);

  TExceptionEvent OnException;
  TShowHintEvent OnShowHint;
  TNotifyEvent OnHint;
  TNotifyEvent OnIdle;
  TMessageEvent OnMessage;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;

private:
  void HintTimerFired();
  TCustomForm* mainForm_ = nullptr;
  String title_;
  bool terminated_ = false;
  bool showMainForm_ = true;
  bool showHint_ = true;
  String hint_;
  THintWindow* hintWindow_ = nullptr;
  THintInfo lastHintInfo_;
  TControl* hintControl_ = nullptr;
  TPoint hintPos_;
  struct HintTimers;
  std::unique_ptr<HintTimers> timers_;
};

// ---- the screen ----

/// One monitor: bounds and work area in screen coordinates.
struct TMonitor {
  int MonitorNum = 0;
  TRect BoundsRect;
  TRect WorkareaRect;
  bool Primary = false;
  int Width() const { return BoundsRect.Right - BoundsRect.Left; }
  int Height() const { return BoundsRect.Bottom - BoundsRect.Top; }
};
enum TMonitorDefaultTo { mdNearest, mdNull, mdPrimary };

class TScreen : public TComponent {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TScreen(TComponent* AOwner);
  ~TScreen() override;
  int GetWidth() const;
  int GetHeight() const;
  int Width() const { return GetWidth(); }
  int Height() const { return GetHeight(); }
  TRect GetWorkAreaRect() const;
  int GetWorkAreaWidth() const;
  int GetWorkAreaHeight() const;
  int GetWorkAreaLeft() const { return GetWorkAreaRect().Left; }
  int GetWorkAreaTop() const { return GetWorkAreaRect().Top; }
  TRect GetDesktopRect() const;
  int GetPixelsPerInch() const { return ScreenPixelsPerInch; }
  int GetMonitorCount() const;
  TMonitor GetMonitor(int Index) const;
  /// The monitor that a rectangle overlaps most, or the nearest one.
  TMonitor MonitorFromRect(const TRect& Rect, TMonitorDefaultTo Default = mdNearest) const;
  TMonitor MonitorFromPoint(const TPoint& Point, TMonitorDefaultTo Default = mdNearest) const;
  /// The global cursor: anything but crDefault overrides every control's cursor.
  TCursor GetCursor() const { return cursor_; }
  void SetCursor(TCursor Value);
  TCustomForm* GetActiveForm() const;
  TWinControl* GetActiveControl() const;
  int GetFormCount() const { return int(forms_.size()); }
  TCustomForm* GetForm(int Index) const { return forms_.at(Index); }
  TFont* GetHintFont() const { return hintFont_.get(); }
  TFont* GetIconFont() const { return iconFont_.get(); }
  TFont* GetMenuFont() const { return menuFont_.get(); }
  void AddForm(TCustomForm* f);
  void RemoveForm(TCustomForm* f);
  /// The form that was activated last (the window bridge tells).
  void SetActiveFormInternal(TCustomForm* f);
  TNotifyEvent OnActiveFormChange;
  TNotifyEvent OnActiveControlChange;

private:
  TCursor cursor_ = crDefault;
  bool overridden_ = false;
  TCustomForm* activeForm_ = nullptr;
  std::vector<TCustomForm*> forms_;
  std::unique_ptr<TFont> hintFont_, iconFont_, menuFont_;
};

extern TApplication* Application;
extern TScreen* Screen;

/// Creates Application and Screen if they do not exist yet (the program's main and the
/// tests call it once; controls call it on first use).
void InitializeForms();
/// Registers every class of this layer in the class registry (idempotent).
void RegisterUiClasses();
