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

#include "ui/EventAccessors.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "classes/Component.h"
#include "system/Exceptions.h"
#include "system/Keys.h"
#include "system/Types.h"
#include "ui/Graphics.h"
#include "ui/Menus.h"
#include "ui/Messages.h"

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

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, Char& Key)>;
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent = std::function<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
using TWndMethod = std::function<void(TMessage& Message)>;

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
  DWORD style = CS_DBLCLKS;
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
  Q_PROPERTY(String Caption READ GetCaption WRITE SetCaption)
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
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  // ---- parent and bounds ----
  TWinControl* GetParent() const { return parent_; }
  virtual void SetParent(TWinControl* AParent);
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  int GetLeft() const { return left_; }
  int GetTop() const { return top_; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  void SetLeft(int Value) { SetBounds(Value, top_, width_, height_); }
  void SetTop(int Value) { SetBounds(left_, Value, width_, height_); }
  void SetWidth(int Value) { SetBounds(left_, top_, Value, height_); }
  void SetHeight(int Value) { SetBounds(left_, top_, width_, Value); }
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect GetBoundsRect() const { return Rect(left_, top_, left_ + width_, top_ + height_); }
  void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }
  /// (0, 0, client width, client height).
  virtual TRect GetClientRect() const;
  TRect ClientRect() const { return GetClientRect(); }
  int GetClientWidth() const { return GetClientRect().Right; }
  int GetClientHeight() const { return GetClientRect().Bottom; }
  virtual void SetClientWidth(int Value);
  virtual void SetClientHeight(int Value);
  /// Screen position of the client area's top-left corner.
  virtual TPoint GetClientOrigin() const;
  TPoint ClientToScreen(const TPoint& p) const;
  TPoint ScreenToClient(const TPoint& p) const;
  TPoint ClientToParent(const TPoint& p, TWinControl* AParent = nullptr) const;
  TPoint ParentToClient(const TPoint& p, TWinControl* AParent = nullptr) const;
  TAlign GetAlign() const { return align_; }
  void SetAlign(TAlign Value);
  TAnchors GetAnchors() const { return anchors_; }
  void SetAnchors(TAnchors Value) { anchors_ = Value; }

  // ---- look ----
  bool GetVisible() const { return visible_; }
  virtual void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool GetEnabled() const { return enabled_; }
  virtual void SetEnabled(bool Value);
  TColor GetColor() const { return color_; }
  void SetColor(TColor Value);
  Q_INVOKABLE bool IsColorStored() const { return !parentColor_; }
  bool GetParentColor() const { return parentColor_; }
  void SetParentColor(bool Value);
  TFont* GetFont() const { return font_.get(); }
  void SetFont(TFont* Value) { font_->Assign(Value); }
  Q_INVOKABLE bool IsFontStored() const { return !parentFont_; }
  bool GetParentFont() const { return parentFont_; }
  void SetParentFont(bool Value);
  String GetCaption() const { return GetText(); }
  void SetCaption(const String& Value) { SetText(Value); }
  Q_INVOKABLE bool IsCaptionStored() const;
  String GetText() const { return text_; }
  void SetText(const String& Value);
  String GetHint() const { return hint_; }
  void SetHint(const String& Value) { hint_ = Value; }
  bool GetShowHint() const { return showHint_; }
  void SetShowHint(bool Value);
  Q_INVOKABLE bool IsShowHintStored() const { return !parentShowHint_; }
  bool GetParentShowHint() const { return parentShowHint_; }
  void SetParentShowHint(bool Value);
  TCursor GetCursor() const { return cursor_; }
  void SetCursor(TCursor Value);
  TPopupMenu* GetPopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* Value);
  TBiDiMode GetBiDiMode() const { return biDiMode_; }
  void SetBiDiMode(TBiDiMode Value);
  Q_INVOKABLE bool IsBiDiModeStored() const { return !parentBiDiMode_; }
  bool GetParentBiDiMode() const { return parentBiDiMode_; }
  void SetParentBiDiMode(bool Value);
  bool UseRightToLeftAlignment() const;
  bool UseRightToLeftReading() const;
  bool UseRightToLeftScrollBar() const;
  bool IsRightToLeft() const;
  int GetHelpContext() const { return helpContext_; }
  void SetHelpContext(int Value) { helpContext_ = Value; }
  TControlStyle GetControlStyle() const { return controlStyle_; }
  void SetControlStyle(TControlStyle Value) { controlStyle_ = Value; }
  TControlState GetControlState() const { return controlState_; }
  void SetControlState(TControlState Value) { controlState_ = Value; }
  bool ControlStyleHas(TControlStyleItem i) const { return controlStyle_.Contains(i); }

  // ---- messages ----
  /// Sends a message to the control right away and returns its result.
  LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
  void PerformMessage(TMessage& Message);
  /// Replaceable entry point (subclassing); empty means WndProc.
  TWndMethod WindowProc;
  virtual void WndProc(TMessage& Message);
  /// Routes the message to its handler by id; unknown ids go to DefaultHandler.
  virtual void Dispatch(TMessage& Message);
  virtual void DefaultHandler(TMessage& Message);

  // ---- painting ----
  virtual void Invalidate();
  virtual void Update();
  virtual void Repaint();
  void Refresh() { Repaint(); }
  bool GetShowing() const;
  bool Showing() const { return GetShowing(); }
  virtual void BringToFront();
  virtual void SendToBack();

  // ---- mouse ----
  bool GetMouseCapture() const;
  void SetMouseCapture(bool Value);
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

protected:
  friend class TWinControl;
  friend class TWidgetBridge;
  friend class TApplication;

  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
  virtual bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos);
  virtual bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos);
  virtual void Resize();
  virtual void Changed();
  virtual void Loaded() override;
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
  virtual void WMLButtonDown(TWMLButtonDown& Message);
  virtual void WMLButtonUp(TWMLButtonUp& Message);
  virtual void WMLButtonDblClk(TWMLButtonDblClk& Message);
  virtual void WMRButtonDown(TWMRButtonDown& Message);
  virtual void WMRButtonUp(TWMRButtonUp& Message);
  virtual void WMRButtonDblClk(TWMMouse& Message);
  virtual void WMMButtonDown(TWMMouse& Message);
  virtual void WMMButtonUp(TWMMouse& Message);
  virtual void WMMouseMove(TWMMouseMove& Message);
  virtual void WMMouseWheel(TWMMouseWheel& Message);
  virtual void WMContextMenu(TWMContextMenu& Message);
  virtual void WMCancelMode(TWMCancelMode& Message);
  virtual void CMMouseWheel(TCMMouseWheel& Message);
  virtual void CMMouseEnter(TMessage& Message);
  virtual void CMMouseLeave(TMessage& Message);
  virtual void CMHintShow(TCMHintShow& Message);
  virtual void CMHintShowPause(TCMHintShowPause& Message);
  virtual void CMEnabledChanged(TMessage& Message);
  virtual void CMVisibleChanged(TMessage& Message);
  virtual void CMColorChanged(TMessage& Message);
  virtual void CMFontChanged(TMessage& Message);
  virtual void CMTextChanged(TMessage& Message);
  virtual void CMParentFontChanged(TMessage& Message);
  virtual void CMParentColorChanged(TMessage& Message);
  virtual void CMParentShowHintChanged(TMessage& Message);
  virtual void CMParentBiDiModeChanged(TMessage& Message);
  virtual void CMBiDiModeChanged(TMessage& Message);
  virtual void CMSysColorChange(TMessage& Message);
  virtual void CMCancelMode(TCMCancelMode& Message);
  virtual void CMDesignHitTest(TCMDesignHitTest& Message);
  virtual void CMChanged(TCMChanged& Message);

  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  TColor color_ = clWindow;
  bool parentColor_ = false;
  std::unique_ptr<TFont> font_;
  bool parentFont_ = true;
  String text_;
  String hint_;
  bool showHint_ = false;
  bool parentShowHint_ = true;
  TCursor cursor_ = crDefault;
  TPopupMenu* popupMenu_ = nullptr;
  TBiDiMode biDiMode_ = bdLeftToRight;
  bool parentBiDiMode_ = true;
  int helpContext_ = 0;
  TAlign align_ = alNone;
  TAnchors anchors_{akLeft, akTop};
  TControlStyle controlStyle_{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  TControlState controlState_;

private:
  void FontChanged(TObject*);
  void MouseButtonDown(TMessage& Message, TMouseButton Button);
  void MouseButtonUp(TMessage& Message, TMouseButton Button);
  bool settingParentFont_ = false;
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
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  // ---- the window ----
  /// The window (created on first use); code compares and passes it as on the original.
  HWND GetHandle();
  HWND Handle() { return GetHandle(); }
  bool HandleAllocated() const { return widget_ != nullptr; }
  void HandleNeeded();
  /// The Qt widget behind the window (creates it).
  QWidget* Widget();
  QWidget* WidgetIfAllocated() const { return widget_; }
  /// Re-reads CreateParams and applies them to the window (border, scroll bars, popup).
  void RecreateWnd();
  const TCreateParams& CurrentParams() const { return params_; }
  virtual void CreateParams(TCreateParams& Params);
  /// The control that owns a window (the inverse of Handle); null when none.
  static TWinControl* FindControl(HWND Handle) { return Handle; }
  static TWinControl* FromWidget(const QWidget* widget);

  void SetParent(TWinControl* AParent) override;

  // ---- children ----
  int GetControlCount() const { return int(controls_.size()); }
  TControl* GetControl(int Index) const { return controls_.at(Index); }
  TControl* Controls(int Index) const { return GetControl(Index); }
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  bool ContainsControl(const TControl* Control) const;
  /// The topmost child at a client point (windowless ones included when asked).
  TControl* ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls = false) const;
  void Broadcast(TMessage& Message);
  void NotifyControls(UINT Msg);
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  TComponent* GetChildParent() override { return this; }
  void DisableAlign() { ++alignDisabled_; }
  void EnableAlign();
  void Realign();
  virtual void AlignControls(TControl* AControl, TRect& Rect);

  // ---- focus ----
  int GetTabOrder() const;
  void SetTabOrder(int Value);
  bool GetTabStop() const { return tabStop_; }
  void SetTabStop(bool Value);
  virtual bool CanFocus() const;
  virtual void SetFocus();
  virtual bool Focused() const;
  /// The child window controls in tab order.
  void GetTabOrderList(std::vector<TWinControl*>& List);
  TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent);
  void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);
  bool GetCtl3D() const { return ctl3D_; }
  void SetCtl3D(bool Value);
  bool GetParentCtl3D() const { return parentCtl3D_; }
  void SetParentCtl3D(bool Value) { parentCtl3D_ = Value; }
  bool GetDoubleBuffered() const { return doubleBuffered_; }
  void SetDoubleBuffered(bool Value) { doubleBuffered_ = Value; }

  // ---- geometry ----
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  TRect GetClientRect() const override;
  TPoint GetClientOrigin() const override;
  void SetClientWidth(int Value) override;
  void SetClientHeight(int Value) override;
  /// Width of the border drawn by WS_BORDER / WS_EX_CLIENTEDGE on each side.
  int NonClientLeft() const;
  int NonClientTop() const;

  // ---- painting ----
  void Invalidate() override;
  void Update() override;
  void Repaint() override;
  void InvalidateRect(const TRect* r, bool Erase);
  void ValidateRect(const TRect* r);
  /// Moves painted client pixels by (DX, DY) inside ScrollRect (the client area when null)
  /// cut to ClipRect, as the window scroll of the original: only the pixels of that box
  /// move, pending invalid parts inside it move with them, and the strip the move uncovers
  /// (client coordinates) goes to `Uncovered` when given and is invalidated when `Invalidate`.
  void ScrollWindow(int DX, int DY, const TRect* ScrollRect, const TRect* ClipRect, bool Invalidate = true,
                    TRegion* Uncovered = nullptr);
  void PaintControls(TCanvas* ACanvas, TControl* First);
  bool GetShowingWindow() const;

  // ---- the window's own scroll bars ----
  int SetScrollInfo(int Bar, const TScrollInfo& Info, bool Redraw);
  bool GetScrollInfo(int Bar, TScrollInfo& Info) const;
  int SetScrollPos(int Bar, int Pos, bool Redraw);
  int GetScrollPos(int Bar) const;
  bool SetScrollRange(int Bar, int Min, int Max, bool Redraw);
  bool ShowScrollBar(int Bar, bool Show);
  bool ScrollBarVisible(int Bar) const;

  // ---- timers (WM_TIMER with the id in WParam) ----
  std::uintptr_t SetTimer(std::uintptr_t IDEvent, UINT Elapse);
  bool KillTimer(std::uintptr_t IDEvent);
  bool HasTimer(std::uintptr_t IDEvent) const;

  // ---- posted messages ----
  /// Queues a message for this control; it arrives through the event loop, in order.
  void PostMessage(UINT Msg, WPARAM WParam, LPARAM LParam);
  /// Removes queued messages with ids in [MsgMin, MsgMax] (PeekMessage with PM_REMOVE);
  /// returns the first one removed in `Out` when given.
  bool PeekMessage(UINT MsgMin, UINT MsgMax, bool Remove, TMessage* Out = nullptr);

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
  virtual void KeyDown(WORD& Key, TShiftState Shift);
  virtual void KeyUp(WORD& Key, TShiftState Shift);
  virtual void KeyPress(Char& Key);

  void DefaultHandler(TMessage& Message) override;
  void Dispatch(TMessage& Message) override;

  /// Runs the Qt widget's own handling of the event now being translated (if any).
  bool CallNativeDefault(const TMessage* Message = nullptr);

  // Used by the window bridge (the Qt event translation).
  TCanvas* PaintCanvasForBridge() { return paintCanvas_.get(); }
  void PaintNonClientForBridge(TCanvas* c) { PaintNonClient(c); }
  /// The windowless child under the mouse changed: CM_MOUSELEAVE / CM_MOUSEENTER to them.
  void SetHoveredChild(TControl* Child);
  void LeaveHoveredChild() { SetHoveredChild(nullptr); }
  /// A top-level window was moved or resized by the user.
  void WindowGeometryChanged();
  /// The window's pixels (self-painting windows); `Dirty` receives, and the window forgets,
  /// the region that must be painted again (all of it after a resize).
  QImage& BackingImage(QRegion& Dirty);
  /// Opens a painter on the window's pixels for drawing outside a paint event; the result
  /// shows at the next paint event. Null when the window does not paint itself.
  QPainter* BeginOutsidePaint();
  void EndOutsidePaint();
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
  void CMVisibleChanged(TMessage& Message) override;
  void CMEnabledChanged(TMessage& Message) override;
  void CMColorChanged(TMessage& Message) override;
  void CMFontChanged(TMessage& Message) override;
  void CMTextChanged(TMessage& Message) override;
  void CMBiDiModeChanged(TMessage& Message) override;
  virtual void CMEnter(TCMEnter& Message);
  virtual void CMExit(TCMExit& Message);
  virtual void CMDialogKey(TCMDialogKey& Message);
  virtual void CMDialogChar(TCMDialogChar& Message);
  virtual void CMWantSpecialKey(TCMWantSpecialKey& Message);
  virtual void CMRecreateWnd(TMessage& Message);
  virtual void CMInvalidate(TMessage& Message);
  virtual void CMCtl3DChanged(TMessage& Message);
  virtual void WMPaint(TWMPaint& Message);
  virtual void WMEraseBkgnd(TWMEraseBkgnd& Message);
  virtual void WMSize(TWMSize& Message);
  virtual void WMMove(TMessage& Message);
  virtual void WMSetFocus(TWMSetFocus& Message);
  virtual void WMKillFocus(TWMKillFocus& Message);
  virtual void WMKeyDown(TWMKeyDown& Message);
  virtual void WMSysKeyDown(TWMSysKeyDown& Message);
  virtual void WMKeyUp(TWMKeyUp& Message);
  virtual void WMSysKeyUp(TWMKeyUp& Message);
  virtual void WMChar(TWMChar& Message);
  virtual void WMSysChar(TWMChar& Message);
  virtual void WMTimer(TWMTimer& Message);
  virtual void WMHScroll(TWMHScroll& Message);
  virtual void WMVScroll(TWMVScroll& Message);
  virtual void WMSetCursor(TWMSetCursor& Message);
  virtual void WMGetDlgCode(TWMGetDlgCode& Message);
  virtual void WMCommand(TWMCommand& Message);
  virtual void WMMouseActivate(TWMMouseActivate& Message);
  virtual void WMNCHitTest(TWMNCHitTest& Message);
  virtual void WMNCPaint(TWMNCPaint& Message);
  virtual void WMNCCalcSize(TWMNCCalcSize& Message);
  virtual void WMWindowPosChanging(TWMWindowPosChanging& Message);
  virtual void WMWindowPosChanged(TWMWindowPosChanged& Message);
  virtual void WMCut(TWMCut& Message);
  virtual void WMCopy(TWMCopy& Message);
  virtual void WMPaste(TWMPaste& Message);
  virtual void WMClear(TWMClear& Message);
  virtual void WMUndo(TWMUndo& Message);
  virtual void WMIMEStartComposition(TMessage& Message);
  virtual void WMSysColorChange(TMessage& Message);
  /// Paints the window's client area: erase, PaintWindow, then its windowless children.
  virtual void PaintHandler(TWMPaint& Message);
  virtual void PaintWindow(TCanvas* Canvas);
  /// The key-down path of the original: form key preview, KeyDown, then the default.
  bool DoKeyDown(TWMKey& Message);
  bool DoKeyPress(TWMKey& Message);
  bool DoKeyUp(TWMKey& Message);
  /// Draws WS_BORDER / WS_EX_CLIENTEDGE around the client area.
  virtual void PaintNonClient(TCanvas* Canvas);
  TCanvas* PaintCanvas() { return paintCanvas_.get(); }

  std::vector<TControl*> controls_;
  QWidget* widget_ = nullptr;
  TCreateParams params_;
  bool tabStop_ = false;
  int tabOrder_ = -1;
  bool ctl3D_ = true;
  bool parentCtl3D_ = true;
  bool doubleBuffered_ = false;
  int alignDisabled_ = 0;
  std::unique_ptr<TCanvas> paintCanvas_;

private:
  friend class TWinControlPrivate;
  struct Private;
  std::unique_ptr<Private> d_;
  void AdjustChildWidgetOrder();
};

/// The canvas of a self-painting window: outside a paint event it draws on the window's
/// pixels (shown at the next paint event), as drawing on a window's device context does.
class TControlCanvas : public TCanvas {
public:
  explicit TControlCanvas(TWinControl* Control) : control_(Control) {}

protected:
  void RequirePainter() override;

private:
  TWinControl* control_;
};

/// A window control that paints itself: Paint() runs on Canvas inside the paint event.
class TCustomControl : public TWinControl {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;
  TCanvas* GetCanvas() { return canvas_.get(); }
  TCanvas* Canvas() { return canvas_.get(); }

protected:
  virtual void Paint();
  void PaintWindow(TCanvas* Canvas) override;
  void WMPaint(TWMPaint& Message) override;

private:
  std::unique_ptr<TCanvas> canvas_;
};

/// A windowless control painted by its parent window inside the parent's paint event.
class TGraphicControl : public TControl {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;
  TCanvas* GetCanvas() { return canvas_.get(); }
  TCanvas* Canvas() { return canvas_.get(); }

protected:
  virtual void Paint();
  void PaintOnParent(TCanvas* ParentCanvas) override;
  virtual void WMPaint(TWMPaint& Message);
  void Dispatch(TMessage& Message) override;

private:
  std::unique_ptr<TCanvas> canvas_;
};

// ---- window-level services ----

/// The control holding the mouse capture (explicit SetCapture or a button held down).
TControl* GetCaptureControl();
void SetCaptureControl(TControl* Control);
HWND GetCapture();
HWND SetCapture(HWND Wnd);
bool ReleaseCapture();
/// The window control that has the keyboard focus, or null.
HWND GetFocus();
HWND SetFocus(HWND Wnd);
/// The form the control sits on (its top-level TCustomForm), or null.
TCustomForm* GetParentForm(const TControl* Control);
TCustomForm* ValidParentForm(const TControl* Control);
/// Keyboard state now (Qt's modifiers and pressed mouse buttons).
TShiftState KeyboardStateToShiftState();
TShiftState KeysToShiftState(WPARAM Keys);
TShiftState KeyDataToShiftState(LPARAM KeyData);
/// Cursor position in screen coordinates.
TPoint Mouse_CursorPos();
/// The window control under a screen point, or null.
TWinControl* FindVCLWindow(const TPoint& Pos);
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled);

/// Message sending to a window (SendMessage runs now; PostMessage queues).
LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
bool PostMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

// Modal results (buttons, forms, message dialogs).
using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
                       mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10;
