// A window control whose children may reach beyond its client area: the window shows its own
// scroll bars for the part that does not fit and moves the children when they scroll. The data
// grid's row detail panel is one; it also carries the bevel settings of a window's edge.
#pragma once

#include "ui/Controls.h"

class TScrollingWinControl;

enum TBevelEdge { beLeft, beTop, beRight, beBottom };
using TBevelEdges = TSet<TBevelEdge>;
inline const TBevelEdges kAllBevelEdges{beLeft, beTop, beRight, beBottom};

/// One of the two scroll bars of a scrolling control: the extent of its content (Range), the
/// scrolled-out part (Position) and the step of one line (Increment).
class TControlScrollBar : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(int Increment READ GetIncrement WRITE SetIncrement)
  Q_CLASSINFO("default:Increment", "8")
  Q_PROPERTY(int Range READ GetRange WRITE SetRange)
  Q_CLASSINFO("default:Range", "0")
  Q_PROPERTY(bool Tracking READ GetTracking WRITE SetTracking)
  Q_CLASSINFO("default:Tracking", "False")
  Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)
  Q_CLASSINFO("default:Visible", "True")
public:
  TControlScrollBar(TScrollingWinControl* control, bool horizontal) : FControl(control), FHorizontal(horizontal) {}
  TPersistent* GetOwner() const override;
  void Assign(TPersistent* source) override;
  bool IsHorizontal() const { return FHorizontal; }
  int GetIncrement() const { return FIncrement; }
  /// Kept between 1 and the widget limit, as Range is below it: no step overflows.
  void SetIncrement(int value);
  int GetPosition() const { return FPosition; }
  /// Scrolls the content to the position (kept between 0 and the part that does not fit).
  void SetPosition(int value);
  int GetRange() const { return FRange; }
  void SetRange(int value);
  bool GetTracking() const { return FTracking; }
  void SetTracking(bool value) { FTracking = value; }
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool value);
  /// The client extent along the bar.
  int ControlExtent() const;
  /// The largest position: the part of the range that does not fit.
  int MaxPosition() const;
  /// A scroll-bar message (SB_ code, thumb position).
  void ScrollMessage(int code, int pos);

private:
  friend class TScrollingWinControl;
  void Update();
  TScrollingWinControl* FControl;
  bool FHorizontal;
  int FIncrement = 8, FPosition = 0, FRange = 0;
  bool FTracking = false, FVisible = true;
  bool FShown = false;
};

class TScrollingWinControl : public TWinControl {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool AutoScroll READ GetAutoScroll WRITE SetAutoScroll)
  Q_CLASSINFO("default:AutoScroll", "True")
  Q_PROPERTY(TControlScrollBar* HorzScrollBar READ GetHorzScrollBar WRITE SetHorzScrollBar)
  Q_PROPERTY(TControlScrollBar* VertScrollBar READ GetVertScrollBar WRITE SetVertScrollBar)
public:
  explicit TScrollingWinControl(TComponent* aOwner);
  ~TScrollingWinControl() override;
  bool GetAutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool value);
  TControlScrollBar* GetHorzScrollBar() const { return FHorzScrollBar.get(); }
  void SetHorzScrollBar(TControlScrollBar* value) { FHorzScrollBar->Assign(value); }
  TControlScrollBar* GetVertScrollBar() const { return FVertScrollBar.get(); }
  void SetVertScrollBar(TControlScrollBar* value) { FVertScrollBar->Assign(value); }
  /// Moves every child by (DX, DY) pixels.
  void ScrollBy(int dx, int dy);
  /// Scrolls so that a child lies inside the client area (its top-left corner first).
  void ScrollInView(TControl* control);
  /// With AutoScroll: each range becomes the extent the children need (scrolled-out part included).
  void CalcAutoRange();

  // The bevel of the window's edge, as the owner of the control sets it.
  TBevelEdges GetBevelEdges() const { return FBevelEdges; }
  void SetBevelEdges(TBevelEdges value) { FBevelEdges = value; }
  TBevelCut GetBevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut value) { FBevelInner = value; }
  TBevelCut GetBevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut value) { FBevelOuter = value; }
  TBevelKind GetBevelKind() const { return FBevelKind; }
  void SetBevelKind(TBevelKind value) { FBevelKind = value; }
  int GetBevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int value) { FBevelWidth = value > 0 ? value : 1; }

protected:
  void AlignControls(TControl* aControl, TRect& rect) override;
  void WMHScroll(TWMHScroll& message) override;
  void WMVScroll(TWMVScroll& message) override;
  void WMSize(TWMSize& message) override;

private:
  std::unique_ptr<TControlScrollBar> FHorzScrollBar, FVertScrollBar;
  bool FAutoScroll = true;
  bool FUpdatingBars = false;
  TBevelEdges FBevelEdges = kAllBevelEdges;
  TBevelCut FBevelInner = bvRaised, FBevelOuter = bvLowered;
  TBevelKind FBevelKind = bkNone;
  int FBevelWidth = 1;
};
