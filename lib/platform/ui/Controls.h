// Controls of the platform layer: TControl (anything with bounds inside a parent),
// TWinControl (a control with a window of its own, backed by a QWidget), TCustomControl
// (a window control that paints itself on a canvas) and TGraphicControl (a windowless
// control painted by its parent).
//
// Qt events reach a window control as Windows-style messages: the widget's event handler
// builds a TMessage and calls Perform, which runs WndProc -> Dispatch -> the handler for the
// message id (the virtual WMxxx / CMxxx functions below) or DefaultHandler. DefaultHandler of
// a window control lets the Qt widget do its native work for the event being processed, so
// a handler that does not call the inherited one suppresses the native behaviour, as on the
// original platform. Subclasses add handlers for other ids by overriding Dispatch.
#pragma once

#include "classes/Component.h"
#include "system/Exceptions.h"
#include "system/Keys.h"
#include "system/Types.h"
#include "ui/DragDrop.h"
#include "ui/EventAccessors.h"
#include "ui/Graphics.h"
#include "ui/Menus.h"
#include "ui/Messages.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QWidget;
class QEvent;
class QImage;
class QPainter;
class QRect;
class QRegion;
class QObject;
class TWinControl;
class TControl;
class TPopupMenu;
class TCustomForm;
class TWidgetBridge;
class TKeptImage;

using HWND = TWinControl*;
using Char = QChar;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TBevelKind { bkNone, bkTile, bkSoft, bkFlat };
enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
/// Input-method modes of a window. Here only whether the input method is on has a meaning: it
/// is off for imDisable and imClose, on for the others.
enum TImeMode {
  imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata, imChinese, imSHanguel,
  imHanguel
};
/// The name of an input method; the desktop's input-method framework chooses the method itself.
using TImeName = String;

enum TControlStyleItem {
  csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed, csSetCaption,
  csOpaque, csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible, csReplicatable,
  csNoStdEvents, csDisplayDragImage, csReflector, csActionClient, csMenuEvents
};
using TControlStyle = TSet<TControlStyleItem>;
enum TControlStateItem {
  csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded, csFocusing, csCreating,
  csPaintCopy, csCustomPaint, csDestroyingHandle, csDocking
};
using TControlState = TSet<TControlStateItem>;

// Cursors: ids as in the original (negative built-ins, positive for registered ones).
using TCursor = int;
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNESW = -6,
                  crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11,
                  crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15, crMultiDrag = -16,
                  crSQLWait = -17, crNo = -18, crAppStart = -19, crHelp = -20, crHandPoint = -21,
                  crSizeAll = -22, crSize = -22;

using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
using TKeyEvent = std::function<void(TObject* sender, WORD& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TObject* sender, Char& key)>;
using TMouseWheelEvent =
    std::function<void(TObject* sender, TShiftState shift, int wheelDelta, TPoint mousePos, bool& handled)>;
using TMouseWheelUpDownEvent = std::function<void(TObject* sender, TShiftState shift, TPoint mousePos, bool& handled)>;
using TContextPopupEvent = std::function<void(TObject* sender, TPoint mousePos, bool& handled)>;
using TWndMethod = std::function<void(TMessage& message)>;
/// A drag starts: the handler may put data into the drag object.
using TStartDragEvent = std::function<void(TObject* sender, TDragObject* dragObject)>;
/// A drag ended: Target is the control it was dropped on, none when it was not.
using TEndDragEvent = std::function<void(TObject* sender, TObject* target, int x, int y)>;
using TDragOverEvent =
    std::function<void(TObject* sender, TDragObject* source, int x, int y, TDragState state, bool& accept)>;
using TDragDropEvent = std::function<void(TObject* sender, TDragObject* source, int x, int y)>;

// Window styles read from CreateParams.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_RIGHT = 0x00001000;
constexpr DWORD WS_EX_RTLREADING = 0x00002000;
constexpr DWORD WS_EX_LEFTSCROLLBAR = 0x00004000;
constexpr DWORD WS_EX_LAYERED = 0x00080000;
constexpr DWORD CS_VREDRAW = 0x0001;
constexpr DWORD CS_HREDRAW = 0x0002;
constexpr DWORD CS_DBLCLKS = 0x0008;
constexpr DWORD CS_SAVEBITS = 0x0800;
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;

struct TWndClass {
  DWORD Style = CS_DBLCLKS;
};

struct TCreateParams {
  String Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = nullptr;
  TWndClass WindowClass;
};

/// Scroll-bar state of a window's own scroll bars (SetScrollInfo / GetScrollInfo).
constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
struct TScrollInfo {
  UINT cbSize = sizeof(TScrollInfo);
  UINT fMask = 0;
  int nMin = 0;
  int nMax = 0;
  UINT nPage = 0;
  int nPos = 0;
  int nTrackPos = 0;
};
using SCROLLINFO = TScrollInfo;

/// What a control may change before its hint shows (CM_HINTSHOW passes a pointer in LParam).
class THintWindow;
struct THintInfo {
  TControl* HintControl = nullptr;
  TPoint HintPos;          // screen position of the hint window
  int HintMaxWidth = 0;
  TColor HintColor = clInfoBk;
  TRect CursorRect;        // client rectangle in which the hint stays valid
  TPoint CursorPos;        // client position of the mouse
  int ReshowTimeout = 0;
  int HideTimeout = 0;
  String HintStr;
  void* HintData = nullptr;
  /// Makes the window that shows this hint; none means the application's plain hint window.
  THintWindow* (*HintWindowClass)(TComponent* owner) = nullptr;
};

/// A place or size multiplied by M/D (form scaling), rounded as MulDiv does; a result past the
/// widget limit (kMaxControlExtent) stops at it. D = 0 leaves the value.
int ScaleExtent(int value, int m, int d);

/// The limits of a control's size; 0 is no limit. The control's SetBounds keeps its width and
/// height inside them, and a limit that changes brings the present size inside at once. A
/// minimum above the maximum of its axis raises that maximum; a maximum below the minimum
/// lowers that minimum, so the two never cross. A negative limit is taken as 0 (none), one past
/// the widget limit (kMaxControlExtent) as that limit.
class TSizeConstraints : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(int MaxHeight READ GetMaxHeight WRITE SetMaxHeight)
  Q_CLASSINFO("default:MaxHeight", "0")
  Q_PROPERTY(int MaxWidth READ GetMaxWidth WRITE SetMaxWidth)
  Q_CLASSINFO("default:MaxWidth", "0")
  Q_PROPERTY(int MinHeight READ GetMinHeight WRITE SetMinHeight)
  Q_CLASSINFO("default:MinHeight", "0")
  Q_PROPERTY(int MinWidth READ GetMinWidth WRITE SetMinWidth)
  Q_CLASSINFO("default:MinWidth", "0")

public:
  explicit TSizeConstraints(TControl* control = nullptr) : FControl(control) {}
  void Assign(TPersistent* source) override;
  TPersistent* GetOwner() const override;

  int GetMaxHeight() const { return FMaxHeight; }
  int GetMaxWidth() const { return FMaxWidth; }
  int GetMinHeight() const { return FMinHeight; }
  int GetMinWidth() const { return FMinWidth; }
  void SetMaxHeight(int value);
  void SetMaxWidth(int value);
  void SetMinHeight(int value);
  void SetMinWidth(int value);
  /// The width (height) brought inside the limits of its axis.
  int ConstrainWidth(int width) const { return Constrain(width, FMinWidth, FMaxWidth); }
  int ConstrainHeight(int height) const { return Constrain(height, FMinHeight, FMaxHeight); }
  /// Every limit multiplied by M/D (form scaling), a missing one staying missing. Tells no one:
  /// the scaling control sets its scaled bounds next.
  void Scale(int m, int d);

  /// A limit changed (the control installs it).
  TNotifyEvent OnChange;

private:
  static int Constrain(int extent, int minimum, int maximum);
  // Sets one axis' limits, the other of the pair following as the class comment says.
  void SetAxis(int& minimum, int& maximum, int newMinimum, int newMaximum);
  void Change();
  TControl* FControl;
  int FMaxHeight = 0, FMaxWidth = 0, FMinHeight = 0, FMinWidth = 0;
};

class TControl : public TComponent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(int Left READ GetLeft WRITE SetLeft)
  Q_PROPERTY(int Top READ GetTop WRITE SetTop)
  Q_PROPERTY(int Width READ GetWidth WRITE SetWidth)
  Q_PROPERTY(int Height READ GetHeight WRITE SetHeight)
  Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)
  Q_CLASSINFO("default:Visible", "True")
  Q_PROPERTY(bool Enabled READ GetEnabled WRITE SetEnabled)
  Q_CLASSINFO("default:Enabled", "True")
  Q_PROPERTY(TColor Color READ GetColor WRITE SetColor)
  Q_PROPERTY(bool ParentColor READ GetParentColor WRITE SetParentColor)
  Q_PROPERTY(TFont* Font READ GetFont WRITE SetFont)
  Q_PROPERTY(bool ParentFont READ GetParentFont WRITE SetParentFont)
  Q_CLASSINFO("default:ParentFont", "True")
  Q_PROPERTY(TAlign Align READ GetAlign WRITE SetAlign)
  Q_CLASSINFO("default:Align", "alNone")
  Q_PROPERTY(String Hint READ GetHint WRITE SetHint)
  Q_PROPERTY(bool ShowHint READ GetShowHint WRITE SetShowHint)
  Q_PROPERTY(bool ParentShowHint READ GetParentShowHint WRITE SetParentShowHint)
  Q_CLASSINFO("default:ParentShowHint", "True")
  Q_PROPERTY(TCursor Cursor READ GetCursor WRITE SetCursor)
  Q_CLASSINFO("default:Cursor", "crDefault")
  Q_PROPERTY(TPopupMenu* PopupMenu READ GetPopupMenu WRITE SetPopupMenu)
  Q_PROPERTY(TBiDiMode BiDiMode READ GetBiDiMode WRITE SetBiDiMode)
  Q_PROPERTY(bool ParentBiDiMode READ GetParentBiDiMode WRITE SetParentBiDiMode)
  Q_CLASSINFO("default:ParentBiDiMode", "True")
  Q_PROPERTY(TAnchors Anchors READ GetAnchors WRITE SetAnchors)
  Q_PROPERTY(int HelpContext READ GetHelpContext WRITE SetHelpContext)
  Q_CLASSINFO("default:HelpContext", "0")
  Q_CLASSINFO("idents:Color", "TColor")
  Q_CLASSINFO("idents:Cursor", "TCursor")
  Q_PROPERTY(TNotifyEvent OnClick READ GetOnClick WRITE SetOnClick)
  Q_PROPERTY(TNotifyEvent OnDblClick READ GetOnDblClick WRITE SetOnDblClick)
  Q_PROPERTY(TMouseEvent OnMouseDown READ GetOnMouseDown WRITE SetOnMouseDown)
  Q_PROPERTY(TMouseEvent OnMouseUp READ GetOnMouseUp WRITE SetOnMouseUp)
  Q_PROPERTY(TMouseMoveEvent OnMouseMove READ GetOnMouseMove WRITE SetOnMouseMove)
  Q_PROPERTY(TNotifyEvent OnResize READ GetOnResize WRITE SetOnResize)

public:
  explicit TControl(TComponent* aOwner);
  ~TControl() override;

  // ---- parent and bounds ----
  TWinControl* GetParent() const { return FParent; }
  virtual void SetParent(TWinControl* aParent);
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* value) override;
  int GetLeft() const { return FLeft; }
  int GetTop() const { return FTop; }
  int GetWidth() const { return FWidth; }
  int GetHeight() const { return FHeight; }
  void SetLeft(int value) { SetBounds(value, FTop, FWidth, FHeight); }
  void SetTop(int value) { SetBounds(FLeft, value, FWidth, FHeight); }
  void SetWidth(int value) { SetBounds(FLeft, FTop, value, FHeight); }
  void SetHeight(int value) { SetBounds(FLeft, FTop, FWidth, value); }
  /// Sets place and size, the size kept inside the size limits (Constraints). Both are kept
  /// inside the widget limit: Left and Top within +-kMaxControlExtent, Width and Height within
  /// [0, kMaxControlExtent], so that no edge or sum of edges overflows int. They are kept there
  /// before any control computes with them (ApplyBounds).
  void SetBounds(int aLeft, int aTop, int aWidth, int aHeight);
  /// Form scaling by M/D: position, size and (unless it follows the parent's) font.
  virtual void ChangeScale(int m, int d);
  TRect GetBoundsRect() const { return Rect(FLeft, FTop, FLeft + FWidth, FTop + FHeight); }
  void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }
  /// (0, 0, client width, client height).
  virtual TRect GetClientRect() const;
  int GetClientWidth() const { return GetClientRect().Right; }
  int GetClientHeight() const { return GetClientRect().Bottom; }
  virtual void SetClientWidth(int value);
  virtual void SetClientHeight(int value);
  /// Screen position of the client area's top-left corner.
  virtual TPoint GetClientOrigin() const;
  TPoint ClientToScreen(const TPoint& p) const;
  TPoint ScreenToClient(const TPoint& p) const;
  TPoint ClientToParent(const TPoint& p, TWinControl* aParent = nullptr) const;
  TPoint ParentToClient(const TPoint& p, TWinControl* aParent = nullptr) const;
  TAlign GetAlign() const { return FAlign; }
  void SetAlign(TAlign value);
  TAnchors GetAnchors() const { return FAnchors; }
  void SetAnchors(TAnchors value) { FAnchors = value; }
  /// The limits of the control's size (see TSizeConstraints); a class that publishes them
  /// declares the property.
  TSizeConstraints* GetConstraints() const { return FConstraints.get(); }
  void SetConstraints(TSizeConstraints* value) { FConstraints->Assign(value); }

  // ---- look ----
  bool GetVisible() const { return FVisible; }
  virtual void SetVisible(bool value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool GetEnabled() const { return FEnabled; }
  virtual void SetEnabled(bool value);
  TColor GetColor() const { return FColor; }
  void SetColor(TColor value);
  Q_INVOKABLE bool IsColorStored() const { return !FParentColor; }
  bool GetParentColor() const { return FParentColor; }
  void SetParentColor(bool value);
  TFont* GetFont() const { return FFont.get(); }
  void SetFont(TFont* value) { FFont->Assign(value); }
  Q_INVOKABLE bool IsFontStored() const { return !FParentFont; }
  bool GetParentFont() const { return FParentFont; }
  void SetParentFont(bool value);
  /// The text as a caption. Only the classes that show it as one (labels, buttons, check and
  /// radio boxes, panels, group boxes, forms) publish it: an edit's text is its content, which a
  /// form keeps under Text when it keeps it at all.
  String GetCaption() const { return GetText(); }
  void SetCaption(const String& value) { SetText(value); }
  Q_INVOKABLE bool IsCaptionStored() const;
  String GetText() const { return FText; }
  void SetText(const String& value);
  String GetHint() const { return FHint; }
  void SetHint(const String& value) { FHint = value; }
  bool GetShowHint() const { return FShowHint; }
  void SetShowHint(bool value);
  Q_INVOKABLE bool IsShowHintStored() const { return !FParentShowHint; }
  bool GetParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool value);
  TCursor GetCursor() const { return FCursor; }
  void SetCursor(TCursor value);
  TPopupMenu* GetPopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* value);
  TBiDiMode GetBiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode value);
  Q_INVOKABLE bool IsBiDiModeStored() const { return !FParentBiDiMode; }
  bool GetParentBiDiMode() const { return FParentBiDiMode; }
  void SetParentBiDiMode(bool value);
  bool UseRightToLeftAlignment() const;
  bool UseRightToLeftReading() const;
  bool UseRightToLeftScrollBar() const;
  bool IsRightToLeft() const;
  int GetHelpContext() const { return FHelpContext; }
  void SetHelpContext(int value) { FHelpContext = value; }
  TControlStyle GetControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle value) { FControlStyle = value; }
  TControlState GetControlState() const { return FControlState; }
  void SetControlState(TControlState value) { FControlState = value; }
  bool ControlStyleHas(TControlStyleItem i) const { return FControlStyle.Contains(i); }

  // ---- messages ----
  /// Sends a message to the control right away and returns its result.
  LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  void PerformMessage(TMessage& message);
  /// Replaceable entry point (subclassing); empty means WndProc.
  TWndMethod WindowProc;
  virtual void WndProc(TMessage& message);
  /// Routes the message to its handler by id; unknown ids go to DefaultHandler.
  virtual void Dispatch(TMessage& message);
  virtual void DefaultHandler(TMessage& message);

  // ---- painting ----
  virtual void Invalidate();
  virtual void Update();
  virtual void Repaint();
  void Refresh() { Repaint(); }
  bool GetShowing() const;
  virtual void BringToFront();
  virtual void SendToBack();

  // ---- mouse ----
  bool GetMouseCapture() const;
  void SetMouseCapture(bool value);
  TWinControl* ParentWindow() const;

  virtual void Click();
  virtual void DblClick();

  bool IsAncestorOf(const TControl* other) const;
  TCustomForm* GetParentFormOf() const;

  TNotifyEvent OnClick;

  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnClick)
  TNotifyEvent OnDblClick;
  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnDblClick)
  TMouseEvent OnMouseDown;
  PUBLISHED_EVENT_ACCESSORS(TMouseEvent, OnMouseDown)
  TMouseEvent OnMouseUp;
  PUBLISHED_EVENT_ACCESSORS(TMouseEvent, OnMouseUp)
  TMouseMoveEvent OnMouseMove;
  PUBLISHED_EVENT_ACCESSORS(TMouseMoveEvent, OnMouseMove)
  TMouseWheelEvent OnMouseWheel;
  TMouseWheelUpDownEvent OnMouseWheelDown;
  TMouseWheelUpDownEvent OnMouseWheelUp;
  TNotifyEvent OnResize;
  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnResize)
  TContextPopupEvent OnContextPopup;

  // ---- drag and drop ----
  /// With dmAutomatic a left press no longer reaches MouseDown: it drags the control once the
  /// mouse moves with the button held.
  TDragMode GetDragMode() const { return FDragMode; }
  void SetDragMode(TDragMode value) { FDragMode = value; }
  /// Starts dragging the control: at once, or once the mouse has moved Threshold pixels from
  /// the last press with the left button held (-1: the usual distance). Returns when the drag
  /// has ended.
  void BeginDrag(bool immediate, int threshold = -1);
  bool Dragging() const { return FDragging; }
  /// Asked while a drag passes over the control: Accept tells whether it would take the drop.
  virtual void DragOver(TDragObject* source, int x, int y, TDragState state, bool& accept);
  /// A drag was dropped on the control.
  virtual void DragDrop(TDragObject* source, int x, int y);
  TStartDragEvent OnStartDrag;
  TEndDragEvent OnEndDrag;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;

protected:
  friend class TWinControl;
  friend class TWidgetBridge;
  friend class TApplication;

  /// The width (height) that gives a client width (height) of `client`, when `size` now gives
  /// `clientNow`; kept inside the range of sizes.
  static int SizeForClient(int client, int size, int clientNow);
  /// The work of SetBounds, given values already inside the widget limit. A control that takes
  /// another size than the one asked (whole rows, say) overrides it and passes its own on.
  virtual void ApplyBounds(int aLeft, int aTop, int aWidth, int aHeight);

  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos);
  virtual bool DoMouseWheelDown(TShiftState shift, TPoint mousePos);
  virtual bool DoMouseWheelUp(TShiftState shift, TPoint mousePos);
  virtual void Resize();
  virtual void Changed();
  virtual void Loaded() override;
  /// Reads the Caption that forms written earlier hold for every control, on the classes that no
  /// longer publish it.
  void DefineProperties(TFiler* filer) override;
  virtual void SetParentBiDiModeInternal() {}
  /// Where the control sits changed; window controls move their widget.
  virtual void BoundsChanged();
  virtual void VisibleChanging() {}
  /// Paints the control's own area of its parent's canvas (windowless controls).
  virtual void PaintOnParent(TCanvas*) {}
  void InvalidateRectOnParent(const TRect& r);
  void ColorChangedByParent(TColor c);
  void FontChangedByParent(TFont* f);

  // Message handlers. Each calls the inherited one (or DefaultHandler) unless it means to
  // suppress the default behaviour.
  virtual void WMLButtonDown(TWMLButtonDown& message);
  virtual void WMLButtonUp(TWMLButtonUp& message);
  virtual void WMLButtonDblClk(TWMLButtonDblClk& message);
  virtual void WMRButtonDown(TWMRButtonDown& message);
  virtual void WMRButtonUp(TWMRButtonUp& message);
  virtual void WMRButtonDblClk(TWMMouse& message);
  virtual void WMMButtonDown(TWMMouse& message);
  virtual void WMMButtonUp(TWMMouse& message);
  virtual void WMMouseMove(TWMMouseMove& message);
  virtual void WMMouseWheel(TWMMouseWheel& message);
  virtual void WMContextMenu(TWMContextMenu& message);
  virtual void WMCancelMode(TWMCancelMode& message);
  virtual void CMMouseWheel(TCMMouseWheel& message);
  virtual void CMMouseEnter(TMessage& message);
  virtual void CMMouseLeave(TMessage& message);
  virtual void CMHintShow(TCMHintShow& message);
  virtual void CMHintShowPause(TCMHintShowPause& message);
  virtual void CMEnabledChanged(TMessage& message);
  virtual void CMVisibleChanged(TMessage& message);
  virtual void CMColorChanged(TMessage& message);
  virtual void CMFontChanged(TMessage& message);
  virtual void CMTextChanged(TMessage& message);
  virtual void CMParentFontChanged(TMessage& message);
  virtual void CMParentColorChanged(TMessage& message);
  virtual void CMParentShowHintChanged(TMessage& message);
  virtual void CMParentBiDiModeChanged(TMessage& message);
  virtual void CMBiDiModeChanged(TMessage& message);
  virtual void CMSysColorChange(TMessage& message);
  virtual void CMCancelMode(TCMCancelMode& message);
  virtual void CMDesignHitTest(TCMDesignHitTest& message);
  virtual void CMChanged(TCMChanged& message);

  TWinControl* FParent = nullptr;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  bool FVisible = true;
  bool FEnabled = true;
  TColor FColor = clWindow;
  bool FParentColor = false;
  std::unique_ptr<TFont> FFont;
  bool FParentFont = true;
  String FText;
  String FHint;
  bool FShowHint = false;
  bool FParentShowHint = true;
  TCursor FCursor = crDefault;
  TPopupMenu* FPopupMenu = nullptr;
  TBiDiMode FBiDiMode = bdLeftToRight;
  bool FParentBiDiMode = true;
  int FHelpContext = 0;
  TAlign FAlign = alNone;
  TAnchors FAnchors{akLeft, akTop};
  std::unique_ptr<TSizeConstraints> FConstraints;
  TControlStyle FControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  TControlState FControlState;

  /// A drag of the control starts: the data it carries goes into the drag object (OnStartDrag).
  virtual void DoStartDrag(TDragObject& dragObject);
  /// A drag of the control ended (OnEndDrag).
  virtual void DoEndDrag(TControl* target, int x, int y);

private:
  void FontChanged(TObject*);
  /// The drag machinery's share of a mouse message; true when it took the message.
  bool DragMessage(TMessage& message);
  void StartDragNow();
  TDragMode FDragMode = dmManual;
  bool FDragging = false, FDragPending = false;
  TPoint FDragStartPos{0, 0};
  int FDragThreshold = kDefaultDragThreshold;
  void MouseButtonDown(TMessage& message, TMouseButton button);
  void MouseButtonUp(TMessage& message, TMouseButton button);
  bool FSettingParentFont = false;
};

/// The rectangle of a window's own scroll bar (for hit tests); empty when the bar is hidden.
enum TScrollBarKind { sbHorizontal, sbVertical };

class TWinControl : public TControl {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(int TabOrder READ GetTabOrder WRITE SetTabOrder)
  Q_CLASSINFO("default:TabOrder", "-1")
  Q_PROPERTY(bool TabStop READ GetTabStop WRITE SetTabStop)
  Q_CLASSINFO("default:TabStop", "False")
  Q_PROPERTY(bool Ctl3D READ GetCtl3D WRITE SetCtl3D)
  Q_CLASSINFO("default:Ctl3D", "True")
  Q_PROPERTY(bool ParentCtl3D READ GetParentCtl3D WRITE SetParentCtl3D)
  Q_CLASSINFO("default:ParentCtl3D", "True")
  Q_PROPERTY(bool DoubleBuffered READ GetDoubleBuffered WRITE SetDoubleBuffered)
  Q_CLASSINFO("default:DoubleBuffered", "False")
  Q_PROPERTY(TNotifyEvent OnEnter READ GetOnEnter WRITE SetOnEnter)
  Q_PROPERTY(TNotifyEvent OnExit READ GetOnExit WRITE SetOnExit)
  Q_PROPERTY(TKeyEvent OnKeyDown READ GetOnKeyDown WRITE SetOnKeyDown)
  Q_PROPERTY(TKeyPressEvent OnKeyPress READ GetOnKeyPress WRITE SetOnKeyPress)
  Q_PROPERTY(TKeyEvent OnKeyUp READ GetOnKeyUp WRITE SetOnKeyUp)

public:
  explicit TWinControl(TComponent* aOwner);
  ~TWinControl() override;

  // ---- the window ----
  /// The window (created on first use); code compares and passes it as on the original.
  HWND GetHandle();
  bool HandleAllocated() const { return FWidget != nullptr; }
  void HandleNeeded();
  /// The Qt widget behind the window (creates it).
  QWidget* Widget();
  QWidget* WidgetIfAllocated() const { return FWidget; }
  /// Re-reads CreateParams and applies them to the window (border, scroll bars, popup).
  void RecreateWnd();
  const TCreateParams& CurrentParams() const { return FParams; }
  virtual void CreateParams(TCreateParams& params);
  /// The control that owns a window (the inverse of Handle); null when none.
  static TWinControl* FindControl(HWND handle) { return handle; }
  static TWinControl* FromWidget(const QWidget* widget);

  void SetParent(TWinControl* aParent) override;

  // ---- children ----
  int GetControlCount() const { return int(FControls.size()); }
  TControl* GetControl(int index) const { return FControls.at(index); }
  TControl* Controls(int index) const { return GetControl(index); }
  void InsertControl(TControl* aControl);
  void RemoveControl(TControl* aControl);
  /// The children are scaled with the control.
  void ChangeScale(int m, int d) override;
  bool ContainsControl(const TControl* control) const;
  /// The topmost child at a client point (windowless ones included when asked).
  TControl* ControlAtPos(const TPoint& pos, bool allowDisabled, bool allowWinControls = false) const;
  void Broadcast(TMessage& message);
  void NotifyControls(UINT msg);
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  TComponent* GetChildParent() override { return this; }
  void DisableAlign() { ++FAlignDisabled; }
  void EnableAlign();
  void Realign();
  virtual void AlignControls(TControl* aControl, TRect& rect);

  // ---- focus ----
  int GetTabOrder() const;
  void SetTabOrder(int value);
  bool GetTabStop() const { return FTabStop; }
  void SetTabStop(bool value);
  virtual bool CanFocus() const;
  virtual void SetFocus();
  virtual bool Focused() const;
  /// The child window controls in tab order.
  void GetTabOrderList(std::vector<TWinControl*>& list);
  TWinControl* FindNextControl(TWinControl* curControl, bool goForward, bool checkTabStop, bool checkParent);
  void SelectNext(TWinControl* curControl, bool goForward, bool checkTabStop);
  bool GetCtl3D() const { return FCtl3D; }
  void SetCtl3D(bool value);
  bool GetParentCtl3D() const { return FParentCtl3D; }
  void SetParentCtl3D(bool value) { FParentCtl3D = value; }
  bool GetDoubleBuffered() const { return FDoubleBuffered; }
  void SetDoubleBuffered(bool value) { FDoubleBuffered = value; }

  // ---- input method ----
  TImeMode GetImeMode() const { return FImeMode; }
  /// Stores the mode and applies it to the window (UpdateIme).
  void SetImeMode(TImeMode value);
  TImeName GetImeName() const { return FImeName; }
  /// Stored only: no input method is chosen per window on this platform.
  void SetImeName(const TImeName& value) { FImeName = value; }
  /// Switches the window's input method on or off as ImeMode says.
  virtual void UpdateIme();
  /// Whether ImeMode lets composed text reach the window (not imDisable or imClose).
  bool ImeModeAllowsInput() const { return FImeMode != imDisable && FImeMode != imClose; }
  /// Where the input method shows its composition (client coordinates); empty: where the
  /// window's own text cursor is.
  TRect GetImeCompositionWindow() const { return FImeCompositionWindow; }
  void SetImeCompositionWindow(const TRect& rect);

  // ---- geometry ----
  TRect GetClientRect() const override;
  TPoint GetClientOrigin() const override;
  void SetClientWidth(int value) override;
  void SetClientHeight(int value) override;
  /// Width of the non-client border on each side: WS_BORDER / WS_EX_CLIENTEDGE plus the
  /// control's own NonClientInset.
  int NonClientLeft() const;
  int NonClientTop() const;

  // ---- painting ----
  void Invalidate() override;
  void Update() override;
  void Repaint() override;
  void InvalidateRect(const TRect* r, bool erase);
  void ValidateRect(const TRect* r);
  /// Asks for a paint pass over client rectangle R without marking it invalid: its kept pixels
  /// show again as they are, unless PaintPassStarting marks them invalid first.
  void RequestPaintPass(const TRect& r);
  /// Runs as a paint pass of the window starts, before the invalid parts are taken: a window
  /// that checks a look of its own only when it paints invalidates what changed here.
  virtual void PaintPassStarting() {}
  /// Moves painted client pixels by (DX, DY) inside ScrollRect (the client area when null)
  /// cut to ClipRect, as the window scroll of the original: only the pixels of that box
  /// move, pending invalid parts inside it move with them, and the strip the move uncovers
  /// (client coordinates) goes to `Uncovered` when given and is invalidated when `Invalidate`.
  void ScrollWindow(int dx, int dy, const TRect* scrollRect, const TRect* clipRect, bool invalidate = true,
                    TRegion* uncovered = nullptr);
  void PaintControls(TCanvas* aCanvas, TControl* first);
  bool GetShowingWindow() const;

  // ---- the window's own scroll bars ----
  int SetScrollInfo(int bar, const TScrollInfo& info, bool redraw);
  bool GetScrollInfo(int bar, TScrollInfo& info) const;
  int SetScrollPos(int bar, int pos, bool redraw);
  int GetScrollPos(int bar) const;
  bool SetScrollRange(int bar, int min, int max, bool redraw);
  bool ShowScrollBar(int bar, bool show);
  bool ScrollBarVisible(int bar) const;

  // ---- timers (WM_TIMER with the id in WParam) ----
  std::uintptr_t SetTimer(std::uintptr_t idEvent, UINT elapse);
  bool KillTimer(std::uintptr_t idEvent);
  bool HasTimer(std::uintptr_t idEvent) const;

  // ---- posted messages ----
  /// Queues a message for this control; it arrives through the event loop, in order.
  void PostMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  /// Removes queued messages with ids in [MsgMin, MsgMax] (PeekMessage with PM_REMOVE);
  /// returns the first one removed in `Out` when given.
  bool PeekMessage(UINT msgMin, UINT msgMax, bool remove, TMessage* out = nullptr);

  TNotifyEvent OnEnter;

  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnEnter)
  TNotifyEvent OnExit;
  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnExit)
  TKeyEvent OnKeyDown;
  PUBLISHED_EVENT_ACCESSORS(TKeyEvent, OnKeyDown)
  TKeyPressEvent OnKeyPress;
  PUBLISHED_EVENT_ACCESSORS(TKeyPressEvent, OnKeyPress)
  TKeyEvent OnKeyUp;
  PUBLISHED_EVENT_ACCESSORS(TKeyEvent, OnKeyUp)

  // ---- keyboard ----
  virtual void KeyDown(WORD& key, TShiftState shift);
  virtual void KeyUp(WORD& key, TShiftState shift);
  virtual void KeyPress(Char& key);

  /// WM_SETFOCUS makes this control the form's focused control first (a form that refuses
  /// drops the message); an override may name another control and go straight to Dispatch.
  void WndProc(TMessage& message) override;
  void DefaultHandler(TMessage& message) override;
  void Dispatch(TMessage& message) override;

  /// Runs the Qt widget's own handling of the event now being translated (if any).
  bool CallNativeDefault(const TMessage* message = nullptr);

  // Used by the window bridge (the Qt event translation).
  TCanvas* PaintCanvasForBridge() { return FPaintCanvas.get(); }
  void PaintNonClientForBridge(TCanvas* c) { PaintNonClient(c); }
  /// The client area in the widget's coordinates, where TranslateToClient puts the painter.
  QRect ClientAreaForBridge() const;
  /// The windowless child under the mouse changed: CM_MOUSELEAVE / CM_MOUSEENTER to them.
  void SetHoveredChild(TControl* child);
  void LeaveHoveredChild() { SetHoveredChild(nullptr); }
  /// A top-level window was moved or resized by the user.
  void WindowGeometryChanged();
  /// The window's pixels (self-painting windows); `Dirty` receives, and the window forgets,
  /// the region that must be painted again (all of it after a resize). They are the whole
  /// window's but for a window larger than MaxWindowSize(): then they are those of the part
  /// inside its top-level window (KeptPixelsArea).
  QImage& BackingImage(QRegion& dirty);
  /// Where the pixels of BackingImage stand in the window.
  QRect KeptPixelsArea() const;
  /// The same for the paint of `shown` that is about to paint `dirty` into them: the parts of
  /// `shown` whose kept pixels fell behind the screen are in `dirty` too.
  TKeptImage& KeptPixelsForPaint(QRegion& dirty, const QRegion& shown);
  /// Whether a paint of `shown` may paint the invalidated parts straight onto the screen: the
  /// kept pixels of the other parts it shows are right. Then `dirty` receives the invalidated
  /// parts (the window forgets them; their kept pixels are brought up to date when next
  /// needed), `kept` the parts to show from the kept pixels, and the result is those pixels.
  TKeptImage* TakeStraightPaint(const QRegion& shown, QRegion& dirty, QRegion& kept);
  /// Opens a painter on the window's pixels for drawing outside a paint event; the result
  /// shows at the next paint event. Null when the window does not paint itself.
  QPainter* BeginOutsidePaint();
  void EndOutsidePaint();
  /// Brings the kept pixels that fell behind the screen (straight paints) up to date.
  void CatchUpKeptPixels();
  QRegion CopyShownPixels(const QRegion& parts);
  /// Moves a painter from the window's top-left corner to its client area.
  void TranslateToClient(QPainter& p) const;
  void DoEnter() { if (OnEnter) OnEnter(this); }
  void DoExit() { if (OnExit) OnExit(this); }

protected:
  friend class TWidgetBridge;
  friend class TCustomForm;
  friend class TApplication;
  friend class TControl;

  /// Makes the Qt widget of this window; controls backed by a native Qt widget override it.
  virtual QWidget* CreateWidget(QWidget* parent);
  /// Called after the widget exists (set fonts, texts, signal connections).
  virtual void WidgetCreated() {}
  /// Whether the widget, a child window, is kept to the size a window may have while the control
  /// keeps its own: a native widget whose style paints it through an image of its whole size,
  /// and whose look depends on that size (a scroll bar's slider).
  virtual bool KeepsWidgetToWindowSize() const { return false; }
  virtual void CreateHandle();
  virtual void DestroyHandle();
  virtual void CreateWnd();
  virtual void DestroyWnd();
  void UpdateWidgetGeometry();
  void ApplyParamsToWidget();
  /// A client rectangle in the widget's coordinates (past the border and a left scroll bar).
  QRect ClientRectToWidget(const TRect& r) const;
  void UpdateScrollBarGeometry();
  void BoundsChanged() override;
  void CMVisibleChanged(TMessage& message) override;
  void CMEnabledChanged(TMessage& message) override;
  void CMColorChanged(TMessage& message) override;
  void CMFontChanged(TMessage& message) override;
  void CMTextChanged(TMessage& message) override;
  void CMBiDiModeChanged(TMessage& message) override;
  virtual void CMEnter(TCMEnter& message);
  virtual void CMExit(TCMExit& message);
  virtual void CMDialogKey(TCMDialogKey& message);
  virtual void CMDialogChar(TCMDialogChar& message);
  virtual void CMWantSpecialKey(TCMWantSpecialKey& message);
  virtual void CMRecreateWnd(TMessage& message);
  virtual void CMInvalidate(TMessage& message);
  virtual void CMCtl3DChanged(TMessage& message);
  virtual void WMPaint(TWMPaint& message);
  virtual void WMEraseBkgnd(TWMEraseBkgnd& message);
  virtual void WMSize(TWMSize& message);
  virtual void WMMove(TMessage& message);
  virtual void WMSetFocus(TWMSetFocus& message);
  virtual void WMKillFocus(TWMKillFocus& message);
  virtual void WMKeyDown(TWMKeyDown& message);
  virtual void WMSysKeyDown(TWMSysKeyDown& message);
  virtual void WMKeyUp(TWMKeyUp& message);
  virtual void WMSysKeyUp(TWMKeyUp& message);
  virtual void WMChar(TWMChar& message);
  virtual void WMSysChar(TWMChar& message);
  virtual void WMTimer(TWMTimer& message);
  virtual void WMHScroll(TWMHScroll& message);
  virtual void WMVScroll(TWMVScroll& message);
  virtual void WMSetCursor(TWMSetCursor& message);
  virtual void WMGetDlgCode(TWMGetDlgCode& message);
  virtual void WMCommand(TWMCommand& message);
  virtual void WMMouseActivate(TWMMouseActivate& message);
  virtual void WMNCHitTest(TWMNCHitTest& message);
  virtual void WMNCPaint(TWMNCPaint& message);
  virtual void WMNCCalcSize(TWMNCCalcSize& message);
  virtual void WMWindowPosChanging(TWMWindowPosChanging& message);
  virtual void WMWindowPosChanged(TWMWindowPosChanged& message);
  virtual void WMCut(TWMCut& message);
  virtual void WMCopy(TWMCopy& message);
  virtual void WMPaste(TWMPaste& message);
  virtual void WMClear(TWMClear& message);
  virtual void WMUndo(TWMUndo& message);
  /// The first pre-edit of a composition (or a composed text typed at once).
  virtual void WMIMEStartComposition(TMessage& message);
  virtual void WMSysColorChange(TMessage& message);
  /// Paints the window's client area: erase, PaintWindow, then its windowless children.
  virtual void PaintHandler(TWMPaint& message);
  virtual void PaintWindow(TCanvas* canvas);
  /// The key-down path of the original: form key preview, KeyDown, then the default.
  bool DoKeyDown(TWMKey& message);
  bool DoKeyPress(TWMKey& message);
  bool DoKeyUp(TWMKey& message);
  /// Draws WS_BORDER / WS_EX_CLIENTEDGE around the client area.
  virtual void PaintNonClient(TCanvas* canvas);
  /// Pixels a control keeps on every side, inside the style borders, for a border of its own
  /// that its PaintNonClient draws; the client area shrinks by them. None by default.
  virtual int NonClientInset() const { return 0; }
  TCanvas* PaintCanvas() { return FPaintCanvas.get(); }

  std::vector<TControl*> FControls;
  QWidget* FWidget = nullptr;
  TCreateParams FParams;
  bool FTabStop = false;
  int FTabOrder = -1;
  bool FCtl3D = true;
  bool FParentCtl3D = true;
  bool FDoubleBuffered = false;
  TImeMode FImeMode = imDontCare;
  TImeName FImeName;
  TRect FImeCompositionWindow;
  /// The native widget's own input-method attribute, kept while ImeMode has switched it off.
  bool FImeNativeWasOn = false;
  int FAlignDisabled = 0;
  std::unique_ptr<TCanvas> FPaintCanvas;

private:
  friend class TWinControlPrivate;
  struct Private;
  std::unique_ptr<Private> FImpl;
  void AdjustChildWidgetOrder();
};

/// The canvas of a self-painting window: outside a paint event it draws on the window's
/// pixels (shown at the next paint event), as drawing on a window's device context does.
class TControlCanvas : public TCanvas {
public:
  explicit TControlCanvas(TWinControl* control) : FControl(control) {}
  /// The whole window, as on a window's device context: its kept pixels may hold only the part
  /// of a very large window that can show.
  TSize DeviceSize() const override;

protected:
  void RequirePainter() override;

private:
  TWinControl* FControl;
};

/// A window control that paints itself: Paint() runs on Canvas inside the paint event.
class TCustomControl : public TWinControl {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TCustomControl(TComponent* aOwner);
  ~TCustomControl() override;
  TCanvas* GetCanvas() { return FCanvas.get(); }

protected:
  virtual void Paint();
  void PaintWindow(TCanvas* canvas) override;
  void WMPaint(TWMPaint& message) override;

private:
  std::unique_ptr<TCanvas> FCanvas;
};

/// A windowless control painted by its parent window inside the parent's paint event.
class TGraphicControl : public TControl {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TGraphicControl(TComponent* aOwner);
  ~TGraphicControl() override;
  TCanvas* GetCanvas() { return FCanvas.get(); }

protected:
  virtual void Paint();
  void PaintOnParent(TCanvas* parentCanvas) override;
  virtual void WMPaint(TWMPaint& message);
  void Dispatch(TMessage& message) override;

private:
  std::unique_ptr<TCanvas> FCanvas;
};

// ---- window-level services ----

/// The control holding the mouse capture (explicit SetCapture or a button held down).
TControl* GetCaptureControl();
void SetCaptureControl(TControl* control);
HWND GetCapture();
HWND SetCapture(HWND wnd);
bool ReleaseCapture();
/// The window control that has the keyboard focus, or null.
HWND GetFocus();
HWND SetFocus(HWND wnd);
/// The form the control sits on (its top-level TCustomForm), or null.
TCustomForm* GetParentForm(const TControl* control);
TCustomForm* ValidParentForm(const TControl* control);
/// Keyboard state now (Qt's modifiers and pressed mouse buttons).
TShiftState KeyboardStateToShiftState();
TShiftState KeysToShiftState(WPARAM keys);
TShiftState KeyDataToShiftState(LPARAM keyData);
/// Cursor position in screen coordinates.
TPoint Mouse_CursorPos();
/// The window control under a screen point, or null.
TWinControl* FindVCLWindow(const TPoint& pos);
TControl* FindDragTarget(const TPoint& pos, bool allowDisabled);

/// Message sending to a window (SendMessage runs now; PostMessage queues).
LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
bool PostMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Modal results (buttons, forms, message dialogs).
using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
                       mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10;
