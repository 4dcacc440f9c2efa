// Extra controls: panels, bevels, shapes, paint boxes, radio groups and the window timer
// component.
#pragma once

#include "classes/Strings.h"
#include "ui/EventAccessors.h"
#include "ui/StdCtrls.h"

#include <memory>

// The forward declaration is enough because FTimer holds QTimer only through std::unique_ptr, and
// the destructor is declared out of line.
class QTimer;

// ---- timer ----

/// Runs OnTimer every Interval milliseconds while Enabled (on the GUI thread).
class TTimer : public TComponent {
  // Q_GADGET gives the class Qt meta-object data without deriving from QObject, so the Q_PROPERTY
  // and Q_CLASSINFO lines below can be read through the meta-object system.
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool Enabled READ GetEnabled WRITE SetEnabled)
  Q_CLASSINFO("default:Enabled", "True")
  Q_PROPERTY(int Interval READ GetInterval WRITE SetInterval)
  Q_CLASSINFO("default:Interval", "1000")
  Q_PROPERTY(TNotifyEvent OnTimer READ GetOnTimer WRITE SetOnTimer)
public:
  explicit TTimer(TComponent* aOwner);
  // It must be defined where QTimer is a complete type, because std::unique_ptr<QTimer> cannot be
  // destroyed from an inline destructor that has only the forward declaration.
  ~TTimer() override;
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool v);
  int GetInterval() const { return FInterval; }
  void SetInterval(int v);
  /// Whether the timer is counting now (enabled, interval above 0, not loading).
  bool Active() const;
  // The OnTimer property reads and writes through GetOnTimer and SetOnTimer, which the macro on
  // the next line supplies. Code may also assign the field directly.
  TNotifyEvent OnTimer;
  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnTimer)

protected:
  void Loaded() override;
  virtual void Timer();

private:
  void UpdateTimer();
  // These start values equal the "default:Enabled" and "default:Interval" class-info entries
  // above. Change both together, or the declared defaults stop describing a new timer.
  bool FEnabled = true;
  int FInterval = 1000;
  std::unique_ptr<QTimer> FTimer;
};

// ---- panel ----

class TCustomPanel : public TCustomControl {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String Caption READ GetCaption WRITE SetCaption)
  Q_PROPERTY(TAlignment Alignment READ GetAlignment WRITE SetAlignment)
  Q_CLASSINFO("default:Alignment", "taCenter")
  Q_PROPERTY(TBevelCut BevelInner READ GetBevelInner WRITE SetBevelInner)
  Q_CLASSINFO("default:BevelInner", "bvNone")
  Q_PROPERTY(TBevelCut BevelOuter READ GetBevelOuter WRITE SetBevelOuter)
  Q_CLASSINFO("default:BevelOuter", "bvRaised")
  Q_PROPERTY(int BevelWidth READ GetBevelWidth WRITE SetBevelWidth)
  Q_CLASSINFO("default:BevelWidth", "1")
  Q_PROPERTY(int BorderWidth READ GetBorderWidth WRITE SetBorderWidth)
  Q_CLASSINFO("default:BorderWidth", "0")
  Q_PROPERTY(TBorderStyle BorderStyle READ GetBorderStyle WRITE SetBorderStyle)
  Q_CLASSINFO("default:BorderStyle", "bsNone")
public:
  explicit TCustomPanel(TComponent* aOwner);
  TAlignment GetAlignment() const { return FAlignment; }
  void SetAlignment(TAlignment v);
  TBevelCut GetBevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut v);
  TBevelCut GetBevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut v);
  int GetBevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int v);
  int GetBorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int v);
  TBorderStyle GetBorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle v);

protected:
  void Paint() override;
  void AlignControls(TControl* aControl, TRect& rect) override;
  void CreateParams(TCreateParams& params) override;
  void CMTextChanged(TMessage& message) override;
  /// Space taken by bevels and border on each side.
  int FrameWidth() const;

private:
  // Each start value mirrors the panel's "default:" class-info entry. A new panel therefore has
  // centred text, a raised outer bevel one pixel wide, and no inner bevel, border or border style.
  TAlignment FAlignment = taCenter;
  TBevelCut FBevelInner = bvNone;
  TBevelCut FBevelOuter = bvRaised;
  int FBevelWidth = 1;
  int FBorderWidth = 0;
  TBorderStyle FBorderStyle = bsNone;
};

// TPanel adds only a constructor that forwards the owner, giving TCustomPanel a published class of
// its own.
class TPanel : public TCustomPanel {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TPanel(TComponent* aOwner) : TCustomPanel(aOwner) {}
};

/// Draws a 3D frame the way panels do: the outer and inner bevel, shrinking Rect.
void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int width);

// ---- bevel ----

enum TBevelStyle { bsLowered, bsRaised };
// The enums are unscoped, so bsBox, bsLowered and the rest share one scope with other bs names
// such as bsNone and bsSingle. Any new enumerator here needs a name that is not already taken.
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };

class TBevel : public TGraphicControl {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TBevelShape Shape READ GetShape WRITE SetShape)
  Q_CLASSINFO("default:Shape", "bsBox")
  Q_PROPERTY(TBevelStyle Style READ GetStyle WRITE SetStyle)
  Q_CLASSINFO("default:Style", "bsLowered")
public:
  explicit TBevel(TComponent* aOwner);
  TBevelShape GetShape() const { return FShape; }
  void SetShape(TBevelShape v);
  TBevelStyle GetStyle() const { return FStyle; }
  void SetStyle(TBevelStyle v);

protected:
  void Paint() override;

private:
  // These start values match the "default:Shape" and "default:Style" entries, so a new bevel is a
  // lowered box.
  TBevelShape FShape = bsBox;
  TBevelStyle FStyle = bsLowered;
};

// ---- shape ----

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public TGraphicControl {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TBrush* Brush READ GetBrush WRITE SetBrush)
  Q_PROPERTY(TPen* Pen READ GetPen WRITE SetPen)
  Q_PROPERTY(TShapeType Shape READ GetShape WRITE SetShape)
  Q_CLASSINFO("default:Shape", "stRectangle")
public:
  explicit TShape(TComponent* aOwner);
  ~TShape() override;
  TBrush* GetBrush() const { return FBrush.get(); }
  // Copies the given object's settings into the shape's own brush through Assign. The shape does
  // not take v, so FBrush stays the object that GetBrush returns; SetPen works the same way.
  void SetBrush(TBrush* v) { FBrush->Assign(v); }
  TPen* GetPen() const { return FPen.get(); }
  void SetPen(TPen* v) { FPen->Assign(v); }
  TShapeType GetShape() const { return FShape; }
  void SetShape(TShapeType v);

protected:
  void Paint() override;

private:
  // The shape owns both objects for its whole life. The raw pointers that GetBrush and GetPen
  // return stay valid only while the shape exists.
  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TPen> FPen;
  TShapeType FShape = stRectangle;
};

// ---- paint box: a windowless area painted by its OnPaint ----

class TPaintBox : public TGraphicControl {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TNotifyEvent OnPaint READ GetOnPaint WRITE SetOnPaint)
public:
  explicit TPaintBox(TComponent* aOwner);
  TNotifyEvent OnPaint;
  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnPaint)

protected:
  void Paint() override;
};

// ---- image ----

class TImage : public TGraphicControl {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool Center READ GetCenter WRITE SetCenter)
  Q_PROPERTY(bool Stretch READ GetStretch WRITE SetStretch)
  Q_PROPERTY(bool Transparent READ GetTransparent WRITE SetTransparent)
public:
  explicit TImage(TComponent* aOwner);
  ~TImage() override;
  // The picture is reachable only through this getter. It has no setter and no Q_PROPERTY entry,
  // unlike Center, Stretch and Transparent.
  TBitmap* GetPicture() const { return FPicture.get(); }
  bool GetCenter() const { return FCenter; }
  // Each of the three setters stores its flag and calls Invalidate, so the next paint uses the new
  // drawing mode.
  void SetCenter(bool v) { FCenter = v; Invalidate(); }
  bool GetStretch() const { return FStretch; }
  void SetStretch(bool v) { FStretch = v; Invalidate(); }
  bool GetTransparent() const { return FTransparent; }
  void SetTransparent(bool v) { FTransparent = v; Invalidate(); }

protected:
  void Paint() override;

private:
  std::unique_ptr<TBitmap> FPicture;
  bool FCenter = false, FStretch = false, FTransparent = false;
};

// ---- radio group ----

class TCustomRadioGroup : public TCustomGroupBox {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TStrings* Items READ GetItems WRITE SetItems)
  Q_PROPERTY(int ItemIndex READ GetItemIndex WRITE SetItemIndex)
  Q_CLASSINFO("default:ItemIndex", "-1")
  Q_PROPERTY(int Columns READ GetColumns WRITE SetColumns)
  Q_CLASSINFO("default:Columns", "1")
public:
  explicit TCustomRadioGroup(TComponent* aOwner);
  ~TCustomRadioGroup() override;
  TStrings* GetItems() const;
  void SetItems(TStrings* v);
  int GetItemIndex() const { return FItemIndex; }
  void SetItemIndex(int v);
  int GetColumns() const { return FColumns; }
  void SetColumns(int v);
  /// The radio button of an item (created by the group, not streamed).
  TRadioButton* GetButton(int index) const;
  // Counts the buttons held in FButtons, narrowed from size_t to int to match the int index that
  // GetButton takes.
  int ButtonCount() const { return int(FButtons.size()); }
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

protected:
  void Loaded() override;
  void WMSize(TWMSize& message) override;
  void CMEnabledChanged(TMessage& message) override;
  void CMFontChanged(TMessage& message) override;
  // It returns true in this class; being virtual, a derived group can answer otherwise.
  virtual bool CanModify() { return true; }
  void UpdateButtons();
  void ArrangeButtons();
  void ButtonClicked(int index);

private:
  // Gives TRadioGroupStrings access to the private fields below, such as FItems, FButtons and
  // FItemIndex.
  friend class TRadioGroupStrings;
  std::unique_ptr<TStringList> FItems;
  std::vector<TRadioButton*> FButtons;
  // -1 matches the "default:ItemIndex" entry, and one column matches "default:Columns".
  int FItemIndex = -1;
  int FColumns = 1;
  bool FUpdating = false;
};

class TRadioGroup : public TCustomRadioGroup {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TRadioGroup(TComponent* aOwner) : TCustomRadioGroup(aOwner) {}
};
