// A base grid for the grid tests: opens the protected hooks, counts the poly-polyline calls of
// the painting (one per colour and band) and records the cells drawn with their states.
#pragma once

#include "grid/base/GridsEh.h"

#include <vector>

struct TDrawnCellEh {
  int Col, Row;
  TRect Rect;
  TGridDrawState State;
};

struct TPolyCallEh {
  TColor Color;
  int Lines;
  std::vector<TPoint> Points;
};

class TTestGridEh : public TCustomDrawGridEh {
public:
  explicit TTestGridEh(TComponent* aOwner = nullptr) : TCustomDrawGridEh(aOwner) {
    OnDrawCell = [this](TObject*, int c, int r, const TRect& rect, TGridDrawState s) {
      Drawn.push_back({c, r, rect, s});
    };
  }
  using TCustomGridEh::CalcSizingState;
  using TCustomGridEh::CheckDrawCellBorder;
  using TCustomGridEh::MouseDown;
  using TCustomGridEh::MouseMove;
  using TCustomGridEh::MouseUp;
  using TCustomGridEh::ResizeLine;
  using TCustomGridEh::SelectCell;
  using TCustomGridEh::TimedScroll;
  using TCustomGridEh::UpdateHotTackInfo;

  TGridDrawInfoEh Info() {
    TGridDrawInfoEh i;
    CalcDrawInfo(i);
    return i;
  }
  void DrawPolyPolyline(const TPoint* points, const int* counts, int pointCount) override {
    TCanvas* c = FPaintCanvas ? FPaintCanvas : GetCanvas();
    Polys.push_back({c->GetPen()->GetColor(), pointCount / 2, std::vector<TPoint>(points, points + pointCount)});
    TCustomDrawGridEh::DrawPolyPolyline(points, counts, pointCount);
  }
  bool CanHotTackCell(int, int) override { return HotTrack; }
  bool IsSmoothVertScroll() override { return SmoothVert; }

  bool HotTrack = false;
  bool SmoothVert = false;
  std::vector<TDrawnCellEh> Drawn;
  std::vector<TPolyCallEh> Polys;
};
