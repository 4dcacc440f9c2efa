// Extra controls: panels, bevels, shapes, paint boxes, radio groups and the window timer
// component.
#pragma once

#include "ui/EventAccessors.h"

#include <memory>

#include "classes/Strings.h"
#include "ui/StdCtrls.h"

class QTimer;

// ---- timer ----

/// Runs OnTimer every Interval milliseconds while Enabled (on the GUI thread).
class TTimer : public TComponent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool Enabled READ GetEnabled WRITE SetEnabled)
  Q_CLASSINFO("default:Enabled", "True")
  Q_PROPERTY(int Interval READ GetInterval WRITE SetInterval)
  Q_CLASSINFO("default:Interval", "1000")
  Q_PROPERTY(TNotifyEvent OnTimer READ GetOnTimer WRITE SetOnTimer)
public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;
  bool GetEnabled() const { return enabled_; }
  void SetEnabled(bool v);
  int GetInterval() const { return interval_; }
  void SetInterval(int v);
  /// Whether the timer is counting now (enabled, interval above 0, not loading).
  bool Active() const;
  TNotifyEvent OnTimer;
  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnTimer)

protected:
  void Loaded() override;
  virtual void Timer();

private:
  void UpdateTimer();
  bool enabled_ = true;
  int interval_ = 1000;
  std::unique_ptr<QTimer> timer_;
};

// ---- panel ----

class TCustomPanel : public TCustomControl {
  Q_GADGET PUBLISHED_CLASS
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
  explicit TCustomPanel(TComponent* AOwner);
  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  TBevelCut GetBevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut v);
  TBevelCut GetBevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut v);
  int GetBevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int v);
  int GetBorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int v);
  TBorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);

protected:
  void Paint() override;
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void CreateParams(TCreateParams& Params) override;
  void CMTextChanged(TMessage& Message) override;
  /// Space taken by bevels and border on each side.
  int FrameWidth() const;

private:
  TAlignment alignment_ = taCenter;
  TBevelCut bevelInner_ = bvNone;
  TBevelCut bevelOuter_ = bvRaised;
  int bevelWidth_ = 1;
  int borderWidth_ = 0;
  TBorderStyle borderStyle_ = bsNone;
};

class TPanel : public TCustomPanel {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}
};

/// Draws a 3D frame the way panels do: the outer and inner bevel, shrinking Rect.
void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int Width);

// ---- bevel ----

enum TBevelStyle { bsLowered, bsRaised };
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };

class TBevel : public TGraphicControl {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TBevelShape Shape READ GetShape WRITE SetShape)
  Q_CLASSINFO("default:Shape", "bsBox")
  Q_PROPERTY(TBevelStyle Style READ GetStyle WRITE SetStyle)
  Q_CLASSINFO("default:Style", "bsLowered")
public:
  explicit TBevel(TComponent* AOwner);
  TBevelShape GetShape() const { return shape_; }
  void SetShape(TBevelShape v);
  TBevelStyle GetStyle() const { return style_; }
  void SetStyle(TBevelStyle v);

protected:
  void Paint() override;

private:
  TBevelShape shape_ = bsBox;
  TBevelStyle style_ = bsLowered;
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
  explicit TShape(TComponent* AOwner);
  ~TShape() override;
  TBrush* GetBrush() const { return brush_.get(); }
  void SetBrush(TBrush* v) { brush_->Assign(v); }
  TPen* GetPen() const { return pen_.get(); }
  void SetPen(TPen* v) { pen_->Assign(v); }
  TShapeType GetShape() const { return shape_; }
  void SetShape(TShapeType v);

protected:
  void Paint() override;

private:
  std::unique_ptr<TBrush> brush_;
  std::unique_ptr<TPen> pen_;
  TShapeType shape_ = stRectangle;
};

// ---- paint box: a windowless area painted by its OnPaint ----

class TPaintBox : public TGraphicControl {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TNotifyEvent OnPaint READ GetOnPaint WRITE SetOnPaint)
public:
  explicit TPaintBox(TComponent* AOwner);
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
  explicit TImage(TComponent* AOwner);
  ~TImage() override;
  TBitmap* GetPicture() const { return picture_.get(); }
  bool GetCenter() const { return center_; }
  void SetCenter(bool v) { center_ = v; Invalidate(); }
  bool GetStretch() const { return stretch_; }
  void SetStretch(bool v) { stretch_ = v; Invalidate(); }
  bool GetTransparent() const { return transparent_; }
  void SetTransparent(bool v) { transparent_ = v; Invalidate(); }

protected:
  void Paint() override;

private:
  std::unique_ptr<TBitmap> picture_;
  bool center_ = false, stretch_ = false, transparent_ = false;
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
  explicit TCustomRadioGroup(TComponent* AOwner);
  ~TCustomRadioGroup() override;
  TStrings* GetItems() const;
  void SetItems(TStrings* v);
  int GetItemIndex() const { return itemIndex_; }
  void SetItemIndex(int v);
  int GetColumns() const { return columns_; }
  void SetColumns(int v);
  /// The radio button of an item (created by the group, not streamed).
  TRadioButton* GetButton(int Index) const;
  int ButtonCount() const { return int(buttons_.size()); }
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

protected:
  void Loaded() override;
  void WMSize(TWMSize& Message) override;
  void CMEnabledChanged(TMessage& Message) override;
  void CMFontChanged(TMessage& Message) override;
  virtual bool CanModify() { return true; }
  void UpdateButtons();
  void ArrangeButtons();
  void ButtonClicked(int Index);

private:
  friend class TRadioGroupStrings;
  std::unique_ptr<TStringList> items_;
  std::vector<TRadioButton*> buttons_;
  int itemIndex_ = -1;
  int columns_ = 1;
  bool updating_ = false;
};

class TRadioGroup : public TCustomRadioGroup {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TRadioGroup(TComponent* AOwner) : TCustomRadioGroup(AOwner) {}
};
