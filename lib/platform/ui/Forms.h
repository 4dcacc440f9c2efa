// Forms and the application: TCustomForm/TForm (top-level windows built from form
// resources), TDataModule, TApplication (message loop, exceptions, hints), TScreen
// (screen and monitor geometry, the global cursor, active form and control) and the hint
// window.
#pragma once

#include "ui/Controls.h"
#include "ui/EventAccessors.h"

#include <functional>
#include <memory>
#include <vector>

class TForm;
class TCustomForm;
class THintWindow;
class QApplication;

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

using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;

class TCustomForm : public TWinControl {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String Caption READ GetCaption WRITE SetCaption)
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
  explicit TCustomForm(TComponent* aOwner);
  ~TCustomForm() override;

  /// Reads the form's text resource (file or ":/..." path) into this form, then runs
  /// OnCreate and shows the form when the resource made it visible. Form classes call it
  /// from their constructor.
  void LoadFromResource(const String& resourcePath);
  /// The same from form text held in memory.
  void LoadFromText(const QByteArray& text, const String& sourceName);

  TBorderIcons GetBorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons v);
  TFormBorderStyle GetBorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle v);
  TPosition GetPosition() const { return FPosition; }
  void SetPosition(TPosition v) { FPosition = v; }
  TFormStyle GetFormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle v);
  TWindowState GetWindowState() const { return FWindowState; }
  void SetWindowState(TWindowState v);
  bool GetKeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool v) { FKeyPreview = v; }
  TWinControl* GetActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* control);
  int GetPixelsPerInch() const { return 96; }
  void SetPixelsPerInch(int) {}
  int GetTextHeightProp() const { return FTextHeight; }
  void SetTextHeightProp(int v) { FTextHeight = v; }
  bool GetOldCreateOrder() const { return FOldCreateOrder; }
  void SetOldCreateOrder(bool v) { FOldCreateOrder = v; }
  bool GetScaled() const { return FScaled; }
  void SetScaled(bool v) { FScaled = v; }
  /// Scales the form's contents by M/D: its font, client size and every control on it.
  void ScaleBy(int m, int d);
  TMainMenu* GetMenu() const { return FMenu; }
  void SetMenu(TMainMenu* v) { FMenu = v; }

  void SetVisible(bool value) override;
  void Show();
  void Hide();
  /// Shows the form modally and runs a local event loop until ModalResult is set (or the
  /// form is closed); returns the result.
  virtual TModalResult ShowModal();
  TModalResult GetModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult v);
  bool InModalLoop() const { return FModalLoop != nullptr; }
  /// Asks OnCloseQuery, then OnClose; hides (or frees) the form as the action says.
  void Close();
  bool CloseQuery();
  /// Deletes the form once control returns to the event loop.
  void Release();
  bool Active() const;
  bool SetFocusedControl(TWinControl* control);
  void FocusControl(TWinControl* control);
  void DefocusControl(TWinControl* control, bool removing);
  void BringToFront() override;

  void CreateParams(TCreateParams& params) override;
  void SetParent(TWinControl* aParent) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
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
  virtual void DoClose(TCloseAction& action);
  void CMDialogKey(TCMDialogKey& message) override;
  void PaintWindow(TCanvas* canvas) override;
  void CMTextChanged(TMessage& message) override;
  void PlaceOnScreen();
  void Dispatch(TMessage& message) override;
  /// Reads the resource with Read, then runs OnCreate and shows a form made visible.
  void CreateFrom(const std::function<void()>& read);

private:
  friend class TApplication;
  friend class TWinControl;
  TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
  TFormBorderStyle FBorderStyle = bsSizeable;
  TPosition FPosition = poDesigned;
  TFormStyle FFormStyle = fsNormal;
  TWindowState FWindowState = wsNormal;
  bool FKeyPreview = false;
  TWinControl* FActiveControl = nullptr;
  TWinControl* FFocusedControl = nullptr;
  int FTextHeight = 13;
  bool FOldCreateOrder = false;
  bool FScaled = true;
  TMainMenu* FMenu = nullptr;
  TModalResult FModalResult = mrNone;
  class QEventLoop* FModalLoop = nullptr;
  bool FVisibleFromResource = false;
  bool FPlaced = false;
  bool FCreating = false;
  bool FWasActive = false;
};

class TForm : public TCustomForm {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TForm(TComponent* aOwner) : TCustomForm(aOwner) {}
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
  explicit TDataModule(TComponent* aOwner);
  ~TDataModule() override;
  void LoadFromResource(const String& resourcePath);
  void LoadFromText(const QByteArray& text, const String& sourceName);
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  bool GetOldCreateOrder() const { return FOldCreateOrder; }
  void SetOldCreateOrder(bool v) { FOldCreateOrder = v; }
  int GetLeft() const { return FLeft; }
  void SetLeft(int v) { FLeft = v; }
  int GetTop() const { return FTop; }
  void SetTop(int v) { FTop = v; }
  int GetWidth() const { return FWidth; }
  void SetWidth(int v) { FWidth = v; }
  int GetHeight() const { return FHeight; }
  void SetHeight(int v) { FHeight = v; }
  TNotifyEvent OnCreate;
  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnCreate)
  TNotifyEvent OnDestroy;
  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnDestroy)

private:
  bool FOldCreateOrder = false;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
};

// ---- hints ----

/// The small window that shows a hint text.
class THintWindow : public TCustomControl {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit THintWindow(TComponent* aOwner);
  /// Shows the hint at a screen rectangle.
  virtual void ActivateHint(const TRect& rect, const String& aHint);
  /// The rectangle (at 0,0) the hint text needs, wrapped at MaxWidth.
  virtual TRect CalcHintRect(int maxWidth, const String& aHint);
  /// The same with the hint's data (THintInfo::HintData); the plain window ignores the data.
  virtual TRect CalcHintRectData(int maxWidth, const String& aHint, void*) { return CalcHintRect(maxWidth, aHint); }
  virtual void ActivateHintData(const TRect& rect, const String& aHint, void*) { ActivateHint(rect, aHint); }
  using TMaker = THintWindow* (*)(TComponent* owner);
  /// The function that made this window (null for the plain one).
  TMaker GetMadeBy() const { return FMadeBy; }
  void SetMadeBy(TMaker value) { FMadeBy = value; }
  void ReleaseHandle();
  void CreateParams(TCreateParams& params) override;

protected:
  void Paint() override;
  QWidget* CreateWidget(QWidget* parent) override;

private:
  TMaker FMadeBy = nullptr;
};

// ---- the application ----

using TExceptionEvent = std::function<void(TObject* sender, const std::exception& e)>;
using TShowHintEvent = std::function<void(String& hintStr, bool& canShow, THintInfo& hintInfo)>;
using TMessageEvent = std::function<void(TMessage& msg, bool& handled)>;

class TApplication : public TComponent {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TApplication(TComponent* aOwner);
  ~TApplication() override;

  void Initialize();
  /// Creates a form of class T owned by the application and stores it in `Reference`;
  /// the first form created becomes the main form.
  template <class T>
  void CreateForm(T*& reference) {
    reference = new T(this);
    FormCreated(reference);
  }
  void FormCreated(TCustomForm* form);
  /// Shows the main form and runs the message loop until Terminate or the main form closes.
  void Run();
  /// Handles every pending event and returns.
  void ProcessMessages();
  /// Waits for at least one event, handles it, and returns (HandleMessage).
  void HandleMessage();
  void Terminate();
  bool GetTerminated() const { return FTerminated; }
  /// Shows the exception box for `E` (EAbort shows nothing), or calls OnException.
  void HandleException(TObject* sender, const std::exception& e);
  /// Shows the exception box with the exception's message.
  void ShowException(const std::exception& e);
  /// MessageBox with the application's title as default caption.
  int MessageBox(const String& text, const String& caption, int flags);

  TCustomForm* GetMainForm() const { return FMainForm; }
  void SetMainForm(TCustomForm* f) { FMainForm = f; }
  String GetTitle() const { return FTitle; }
  void SetTitle(const String& v) { FTitle = v; }
  String GetExeName() const;
  bool GetShowMainForm() const { return FShowMainForm; }
  void SetShowMainForm(bool v) { FShowMainForm = v; }
  HWND GetHandle() const { return nullptr; }

  // Hints.
  bool GetShowHint() const { return FShowHint; }
  void SetShowHint(bool v);
  String GetHint() const { return FHint; }
  void SetHint(const String& v);
  int HintPause = 500;
  int HintShortPause = 50;
  int HintHidePause = 2500;
  TColor HintColor = clInfoBk;
  /// Shows the hint of `Control` now for a client position (what the hint timer does after
  /// HintPause); returns whether a hint window is shown.
  bool ActivateHintFor(TControl* control, const TPoint& clientPos);
  void CancelHint();
  void HideHint();
  THintWindow* GetHintWindow() const { return FHintWindow; }
  /// The last hint information filled for a shown hint (after CM_HINTSHOW and OnShowHint).
  const THintInfo& LastHintInfo() const { return FLastHintInfo; }
  bool HintShowing() const;
  /// The mouse moved over `Control` (the window bridge calls it); restarts the hint timer.
  void HintMouseMessage(TControl* control, const TPoint& clientPos);

  TExceptionEvent OnException;
  TShowHintEvent OnShowHint;
  TNotifyEvent OnHint;
  TNotifyEvent OnIdle;
  TMessageEvent OnMessage;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;

private:
  void HintTimerFired();
  TCustomForm* FMainForm = nullptr;
  String FTitle;
  bool FTerminated = false;
  bool FShowMainForm = true;
  bool FShowHint = true;
  String FHint;
  THintWindow* FHintWindow = nullptr;
  THintInfo FLastHintInfo;
  TControl* FHintControl = nullptr;
  TPoint FHintPos;
  struct HintTimers;
  std::unique_ptr<HintTimers> FTimers;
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
  explicit TScreen(TComponent* aOwner);
  ~TScreen() override;
  int GetWidth() const;
  int GetHeight() const;
  TRect GetWorkAreaRect() const;
  int GetWorkAreaWidth() const;
  int GetWorkAreaHeight() const;
  int GetWorkAreaLeft() const { return GetWorkAreaRect().Left; }
  int GetWorkAreaTop() const { return GetWorkAreaRect().Top; }
  TRect GetDesktopRect() const;
  int GetPixelsPerInch() const { return ScreenPixelsPerInch; }
  int GetMonitorCount() const;
  TMonitor GetMonitor(int index) const;
  /// The monitor that a rectangle overlaps most, or the nearest one.
  TMonitor MonitorFromRect(const TRect& rect, TMonitorDefaultTo defaultValue = mdNearest) const;
  TMonitor MonitorFromPoint(const TPoint& point, TMonitorDefaultTo defaultValue = mdNearest) const;
  /// The global cursor: anything but crDefault overrides every control's cursor.
  TCursor GetCursor() const { return FCursor; }
  void SetCursor(TCursor value);
  TCustomForm* GetActiveForm() const;
  TWinControl* GetActiveControl() const;
  int GetFormCount() const { return int(FForms.size()); }
  TCustomForm* GetForm(int index) const { return FForms.at(index); }
  TFont* GetHintFont() const { return FHintFont.get(); }
  TFont* GetIconFont() const { return FIconFont.get(); }
  TFont* GetMenuFont() const { return FMenuFont.get(); }
  void AddForm(TCustomForm* f);
  void RemoveForm(TCustomForm* f);
  /// The form that was activated last (the window bridge tells).
  void SetActiveFormInternal(TCustomForm* f);
  TNotifyEvent OnActiveFormChange;
  TNotifyEvent OnActiveControlChange;

private:
  TCursor FCursor = crDefault;
  bool FOverridden = false;
  TCustomForm* FActiveForm = nullptr;
  std::vector<TCustomForm*> FForms;
  std::unique_ptr<TFont> FHintFont, FIconFont, FMenuFont;
};

extern TApplication* Application;
extern TScreen* Screen;

/// Creates Application and Screen if they do not exist yet (the program's main and the
/// tests call it once; controls call it on first use).
void InitializeForms();

/// Sets the process's environment up for the windowing system; to be called before the
/// application object is made (TApplicationHost does; a program that makes its own calls it).
void PrepareWindowingEnvironment();

/// The windowing system's application for a program's main: made from the process's command
/// line under the program's Name (before InitializeForms, which takes the name as the title),
/// it lasts as long as this object, which main holds until it returns.
class TApplicationHost {
public:
  TApplicationHost(int& argc, char** argv, const String& name);
  ~TApplicationHost();
  TApplicationHost(const TApplicationHost&) = delete;
  TApplicationHost& operator=(const TApplicationHost&) = delete;

private:
  std::unique_ptr<QApplication> FApplication;
};
/// Registers every class of this layer in the class registry (idempotent).
void RegisterUiClasses();
