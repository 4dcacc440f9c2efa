// TCanvas: drawing state, mapping, clipping and the line/shape/image primitives. Every
// primitive maps its logical coordinates to device coordinates itself (so mirrored mapping
// behaves like the original's: a point x maps to width - x and a rectangle's corners are
// swapped back into order), then hands device coordinates to the painter and the recorder.
// The painter's own transform is left alone: its owner may have translated it to the
// client area or to a windowless control.
#include "system/Exceptions.h"
#include "ui/CanvasShapedText.h"
#include "ui/Graphics.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cstdlib>

struct TCanvas::SavedState {
  TFont Font;
  TPen Pen;
  TBrush Brush;
  TPoint PenPos;
  UINT TextAlign;
  TColor BkColor;
  int BkMode;
  std::unique_ptr<TRegion> Clip;
  int MapMode;
  TPoint WindowOrg, ViewportOrg;
  TSize WindowExt, ViewportExt;
};

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }

namespace {

TRect Normalized(TRect r) {
  if (r.Left > r.Right) std::swap(r.Left, r.Right);
  if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
  return r;
}

int RegionKind(const QRegion& r) {
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

QPainter::CompositionMode ModeFor(TPenMode m) {
  switch (m) {
    case pmXor: return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    case pmNot: return QPainter::RasterOp_NotDestination;
    case pmMerge: return QPainter::RasterOp_SourceOrDestination;
    case pmMask: return QPainter::RasterOp_SourceAndDestination;
    case pmNotCopy: return QPainter::RasterOp_NotSource;
    case pmMaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
    case pmMergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
    case pmMaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
    case pmMergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
    case pmNotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
    case pmNotMerge: return QPainter::RasterOp_NotSourceAndNotDestination;
    default: return QPainter::CompositionMode_SourceOver;
  }
}

const char* PenModeName(TPenMode m) {
  switch (m) {
    case pmXor: return " mode=xor";
    case pmNot: return " mode=not";
    case pmNotXor: return " mode=notxor";
    default: return "";
  }
}

}  // namespace

TCanvas::TCanvas()
    : FFont(std::make_unique<TFont>()),
      FPen(std::make_unique<TPen>()),
      FBrush(std::make_unique<TBrush>()),
      FXf(std::make_unique<QTransform>()) {
  // A brush change decides the text background again, as the original's canvas does.
  FBrush->OnChange = [this](TObject*) { FBkMode = 0; FBkColor = clNone; };
}

TCanvas::~TCanvas() = default;

void TCanvas::AttachPainter(QPainter* painter) {
  FPainter = painter;
  FPainterStateDirty = true;
  FBaseClip.reset();
  // Whatever clip the owner set up (a windowless control's bounds) stays under ours.
  if (painter && painter->hasClipping()) {
    FBaseClip = std::make_unique<TRegion>();
    FBaseClip->Qt() = painter->clipRegion();
  }
}

void TCanvas::ReleasePainter() {
  FPainter = nullptr;
  FBaseClip.reset();
}

bool TCanvas::HandleAllocated() const { return FPainter != nullptr || FRecorder != nullptr; }

TSize TCanvas::DeviceSize() const {
  if (FPainter && FPainter->device()) return Size(FPainter->device()->width(), FPainter->device()->height());
  return Size(0, 0);
}

void TCanvas::Changing() {
  if (OnChanging) OnChanging(this);
}
void TCanvas::Changed() {
  if (OnChange) OnChange(this);
}

void TCanvas::Record(const String& line) {
  if (FRecorder) FRecorder->Calls.push_back(line);
}

namespace {
// Counts what is drawn through any canvas of the thread: a fill is known to be intact only while
// it stays the last thing drawn.
thread_local unsigned t_drawGeneration = 0;
}  // namespace

void TCanvas::NoteFill(const QPainter* p, const QRect& r, unsigned rgb) {
  FLastFill = {p, r, rgb, t_drawGeneration};
}

bool TCanvas::FilledAlready(const QRect& r, unsigned rgb) const {
  // A colour seen through would blend a second time: only an opaque fill stands for another.
  return qAlpha(rgb) == 255 && FPainter && !FPainterStateDirty && FLastFill.Painter == FPainter &&
         FLastFill.Generation == t_drawGeneration && FLastFill.Rgb == rgb && FLastFill.Rect.contains(r);
}

QPainter* TCanvas::Prepare() {
  ++t_drawGeneration;
  if (!FPainter) RequirePainter();
  if (!FPainter) return nullptr;
  // Clip: the canvas's own clip in device coordinates; without one, whatever the owner set
  // up (the paint event's region or a windowless control's bounds) stays in force.
  if (FPainterStateDirty) {
    if (FBaseClip)
      FPainter->setClipRegion(FBaseClip->Qt(), Qt::ReplaceClip);
    else
      FPainter->setClipping(false);
    if (FClip) FPainter->setClipRegion(FClip->Qt(), FBaseClip ? Qt::IntersectClip : Qt::ReplaceClip);
    FPainterStateDirty = false;
  }
  // Each change of hints or mode makes the raster engine work out its fill paths again:
  // cells are filled by the thousand, so only a real change is passed on.
  if (FPainter->testRenderHint(QPainter::Antialiasing)) FPainter->setRenderHint(QPainter::Antialiasing, false);
  if (FPainter->compositionMode() != QPainter::CompositionMode_SourceOver)
    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  return FPainter;
}

// ---- mapping ----

void TCanvas::UpdateTransform() {
  QTransform t;
  if (FMapMode == MM_TEXT) {
    t = QTransform::fromTranslate(FViewportOrg.X - FWindowOrg.X, FViewportOrg.Y - FWindowOrg.Y);
  } else {
    double sx = FWindowExt.Cx ? double(FViewportExt.Cx) / FWindowExt.Cx : 1.0;
    double sy = FWindowExt.Cy ? double(FViewportExt.Cy) / FWindowExt.Cy : 1.0;
    t = QTransform::fromTranslate(-FWindowOrg.X, -FWindowOrg.Y) * QTransform::fromScale(sx, sy) *
        QTransform::fromTranslate(FViewportOrg.X, FViewportOrg.Y);
  }
  *FXf = t;
}

int TCanvas::SetMapMode(int mode) {
  int old = FMapMode;
  FMapMode = mode;
  if (mode == MM_TEXT) {
    FWindowExt = Size(1, 1);
    FViewportExt = Size(1, 1);
  }
  UpdateTransform();
  return old;
}

void TCanvas::SetWindowOrg(int x, int y, TPoint* old) {
  if (old) *old = FWindowOrg;
  FWindowOrg = Point(x, y);
  UpdateTransform();
}
void TCanvas::SetWindowExt(int x, int y, TSize* old) {
  if (old) *old = FWindowExt;
  if (FMapMode == MM_TEXT) return;
  FWindowExt = Size(x, y);
  UpdateTransform();
}
void TCanvas::SetViewportOrg(int x, int y, TPoint* old) {
  if (old) *old = FViewportOrg;
  FViewportOrg = Point(x, y);
  UpdateTransform();
}
void TCanvas::SetViewportExt(int x, int y, TSize* old) {
  if (old) *old = FViewportExt;
  if (FMapMode == MM_TEXT) return;
  FViewportExt = Size(x, y);
  UpdateTransform();
}

void TCanvas::SetMirrored(bool mirrored, int width, int height) {
  SetMapMode(MM_ANISOTROPIC);
  if (mirrored) {
    SetWindowOrg(width, 0);
    SetWindowExt(-width, height);
  } else {
    SetWindowOrg(0, 0);
    SetWindowExt(width, height);
  }
  SetViewportExt(width, height);
}

bool TCanvas::IsMirrored() const { return FXf->m11() < 0; }

TPoint TCanvas::LPtoDP(const TPoint& p) const {
  QPointF d = FXf->map(QPointF(p.X, p.Y));
  return Point(qRound(d.x()), qRound(d.y()));
}

TPoint TCanvas::DPtoLP(const TPoint& p) const {
  QPointF d = FXf->inverted().map(QPointF(p.X, p.Y));
  return Point(qRound(d.x()), qRound(d.y()));
}

TRect TCanvas::LPtoDP(const TRect& r) const {
  TPoint a = LPtoDP(Point(r.Left, r.Top));
  TPoint b = LPtoDP(Point(r.Right, r.Bottom));
  return Rect(a.X, a.Y, b.X, b.Y);
}

TRect TCanvas::MapRect(const TRect& r) const { return Normalized(LPtoDP(r)); }

String TCanvas::DeviceRectText(const TRect& r) const {
  return QString("%1,%2,%3,%4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
}

// ---- clip ----

int TCanvas::IntersectClipRect(const TRect& r) {
  QRegion add(ToQRect(MapRect(r)));
  if (FClip)
    FClip->Qt() = FClip->Qt().intersected(add);
  else
    FClip = std::make_unique<TRegion>(MapRect(r));
  FPainterStateDirty = true;
  if (Recording()) Record("IntersectClipRect " + DeviceRectText(MapRect(r)));
  return RegionKind(FClip->Qt());
}

int TCanvas::ExcludeClipRect(const TRect& r) {
  if (!FClip) {
    TSize s = DeviceSize();
    int w = s.Cx > 0 ? s.Cx : 1 << 20, h = s.Cy > 0 ? s.Cy : 1 << 20;
    FClip = std::make_unique<TRegion>(Rect(0, 0, w, h));
  }
  FClip->Qt() = FClip->Qt().subtracted(QRegion(ToQRect(MapRect(r))));
  FPainterStateDirty = true;
  if (Recording()) Record("ExcludeClipRect " + DeviceRectText(MapRect(r)));
  return RegionKind(FClip->Qt());
}

int TCanvas::SelectClipRgn(const TRegion* region) {
  FPainterStateDirty = true;
  if (!region) {
    FClip.reset();
    if (Recording()) Record("SelectClipRgn none");
    return SIMPLEREGION;
  }
  FClip = std::make_unique<TRegion>(*region);
  if (Recording()) Record("SelectClipRgn " + DeviceRectText(region->BoundingRect()));
  return RegionKind(FClip->Qt());
}

int TCanvas::ExtSelectClipRgn(const TRegion* region, int mode) {
  if (mode == RGN_COPY || !region) return SelectClipRgn(region);
  QRegion cur;
  if (FClip) {
    cur = FClip->Qt();
  } else {
    TSize s = DeviceSize();
    cur = QRegion(0, 0, s.Cx > 0 ? s.Cx : 1 << 20, s.Cy > 0 ? s.Cy : 1 << 20);
  }
  switch (mode) {
    case RGN_AND: cur = cur.intersected(region->Qt()); break;
    case RGN_OR: cur = cur.united(region->Qt()); break;
    case RGN_XOR: cur = cur.xored(region->Qt()); break;
    case RGN_DIFF: cur = cur.subtracted(region->Qt()); break;
    default: return ERROR_REGION;
  }
  if (!FClip) FClip = std::make_unique<TRegion>();
  FClip->Qt() = cur;
  FPainterStateDirty = true;
  return RegionKind(cur);
}

int TCanvas::GetClipRgn(TRegion& out) const {
  if (!FClip) return 0;
  out = *FClip;
  return 1;
}

bool TCanvas::HasClip() const { return FClip != nullptr; }

TRect TCanvas::GetClipRect() const {
  // What a drawing call would reach now: the canvas's own clip within the owner's (the paint
  // region, a windowless control's bounds). The painter's clip is not asked: it is brought up
  // to date only by the next drawing call, so after a RestoreDC it still holds the clip that
  // was just dropped.
  TRect dev;
  if (FClip || FBaseClip) {
    QRegion visible = FClip ? FClip->Qt() : FBaseClip->Qt();
    if (FClip && FBaseClip) visible = visible.intersected(FBaseClip->Qt());
    const QRect b = visible.boundingRect();
    dev = Rect(b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
  } else {
    TSize s = DeviceSize();
    dev = Rect(0, 0, s.Cx, s.Cy);
  }
  TPoint a = DPtoLP(Point(dev.Left, dev.Top));
  TPoint b = DPtoLP(Point(dev.Right, dev.Bottom));
  return Normalized(Rect(a.X, a.Y, b.X, b.Y));
}

bool TCanvas::RectVisible(const TRect& r) const {
  // Drawing reaches the canvas's own clip within the owner's (the paint event's region).
  const TRect d = MapRect(r);
  if (FClip && FBaseClip) {
    const QRect q(d.Left, d.Top, d.Right - d.Left, d.Bottom - d.Top);
    // Most rectangles asked about (the cells of a grid a one-cell repaint passes by) miss one of
    // the two: that answer needs no intersected region.
    if (!FClip->Qt().intersects(q) || !FBaseClip->Qt().intersects(q)) return false;
    return FClip->Qt().intersected(FBaseClip->Qt()).intersects(q);
  }
  if (FClip) return FClip->RectVisible(d);
  if (FBaseClip) return FBaseClip->RectVisible(d);
  return true;
}

bool TCanvas::RectWhollyVisible(const TRect& r) const {
  const TRect d = MapRect(r);
  const QRegion wanted(ToQRect(d));
  // Drawing reaches the canvas's own clip within the owner's: a pixel outside either is missed.
  return (!FClip || wanted.subtracted(FClip->Qt()).isEmpty()) &&
         (!FBaseClip || wanted.subtracted(FBaseClip->Qt()).isEmpty());
}

int TCanvas::SaveDC() {
  auto s = std::make_unique<SavedState>();
  s->Font.Assign(FFont.get());
  s->Pen.Assign(FPen.get());
  s->Brush.Assign(FBrush.get());
  s->PenPos = FPenPos;
  s->TextAlign = FTextAlign;
  s->BkColor = FBkColor;
  s->BkMode = FBkMode;
  if (FClip) s->Clip = std::make_unique<TRegion>(*FClip);
  s->MapMode = FMapMode;
  s->WindowOrg = FWindowOrg;
  s->ViewportOrg = FViewportOrg;
  s->WindowExt = FWindowExt;
  s->ViewportExt = FViewportExt;
  FSaved.push_back(std::move(s));
  return int(FSaved.size());
}

bool TCanvas::RestoreDC(int id) {
  int n = int(FSaved.size());
  int target = id < 0 ? n + id + 1 : id;
  if (target < 1 || target > n) return false;
  std::unique_ptr<SavedState> s = std::move(FSaved[target - 1]);
  FSaved.resize(target - 1);
  FFont->Assign(&s->Font);
  FPen->Assign(&s->Pen);
  FBrush->Assign(&s->Brush);
  FPenPos = s->PenPos;
  FTextAlign = s->TextAlign;
  FBkColor = s->BkColor;
  FBkMode = s->BkMode;
  FClip = std::move(s->Clip);
  FMapMode = s->MapMode;
  FWindowOrg = s->WindowOrg;
  FViewportOrg = s->ViewportOrg;
  FWindowExt = s->WindowExt;
  FViewportExt = s->ViewportExt;
  UpdateTransform();
  FPainterStateDirty = true;
  return true;
}

TColor TCanvas::GetBkColor() const { return FBkColor != clNone ? FBkColor : FBrush->GetColor(); }
void TCanvas::SetBkColor(TColor c) { FBkColor = c; }
int TCanvas::GetBkMode() const {
  if (FBkMode) return FBkMode;
  return FBrush->GetStyle() == bsClear ? TRANSPARENT : OPAQUE;
}
void TCanvas::SetBkMode(int mode) { FBkMode = mode; }

// ---- pens and brushes on the painter ----

void TCanvas::ApplyPen(QPainter& p) const {
  if (FPen->GetStyle() == psClear) {
    p.setPen(Qt::NoPen);
    return;
  }
  QPen qp(ColorToQColor(FPen->GetColor()));
  int w = FPen->GetWidth();
  qp.setWidth(w <= 1 ? 0 : w);
  switch (FPen->GetStyle()) {
    case psDash: qp.setStyle(Qt::DashLine); break;
    case psDot:
    case psAlternate: qp.setDashPattern({1, 1}); break;
    case psDashDot: qp.setStyle(Qt::DashDotLine); break;
    case psDashDotDot: qp.setStyle(Qt::DashDotDotLine); break;
    default: qp.setStyle(Qt::SolidLine); break;
  }
  switch (FPen->GetEndCap()) {
    case pecFlat: qp.setCapStyle(Qt::FlatCap); break;
    case pecSquare: qp.setCapStyle(Qt::SquareCap); break;
    default: qp.setCapStyle(w > 1 ? Qt::RoundCap : Qt::FlatCap); break;
  }
  qp.setJoinStyle(Qt::MiterJoin);
  p.setPen(qp);
  p.setCompositionMode(ModeFor(FPen->GetMode()));
}

void TCanvas::ApplyBrush(QPainter& p) const {
  QColor c = ColorToQColor(FBrush->GetColor());
  switch (FBrush->GetStyle()) {
    case bsClear: p.setBrush(Qt::NoBrush); return;
    case bsHorizontal: p.setBrush(QBrush(c, Qt::HorPattern)); return;
    case bsVertical: p.setBrush(QBrush(c, Qt::VerPattern)); return;
    case bsFDiagonal: p.setBrush(QBrush(c, Qt::BDiagPattern)); return;
    case bsBDiagonal: p.setBrush(QBrush(c, Qt::FDiagPattern)); return;
    case bsCross: p.setBrush(QBrush(c, Qt::CrossPattern)); return;
    case bsDiagCross: p.setBrush(QBrush(c, Qt::DiagCrossPattern)); return;
    default: break;
  }
  if (FBrush->GetBitmap() && !FBrush->GetBitmap()->GetEmpty()) {
    p.setBrush(QBrush(FBrush->GetBitmap()->Image()));
    return;
  }
  p.setBrush(c);
}

// ---- lines ----

void TCanvas::MoveTo(int x, int y) { FPenPos = Point(x, y); }

void TCanvas::LineTo(int x, int y) {
  TPoint pts[2] = {FPenPos, Point(x, y)};
  StrokePolyline(pts, 2, false);
  FPenPos = Point(x, y);
}

void TCanvas::Polyline(const TPoint* points, int count) {
  if (count < 2) return;
  StrokePolyline(points, count, false);
}

void TCanvas::PolyPolyline(const TPoint* points, const int* counts, int polylines) {
  // A solid pen copying its colour paints the same pixels whether the segments go one by one
  // or together, so the grids' line batches take one pen set-up and one call. Dashed pens
  // restart their pattern on every segment and XOR pens must invert crossings twice: those
  // keep the one-by-one path.
  const TPenStyle style = FPen->GetStyle();
  const bool batch = (style == psSolid || style == psInsideFrame) && FPen->GetMode() == pmCopy;
  if (!batch) {
    int at = 0;
    for (int i = 0; i < polylines; ++i) {
      if (counts[i] >= 2) StrokePolyline(points + at, counts[i], false);
      at += counts[i];
    }
    return;
  }
  Changing();
  std::vector<QLine> lines;
  std::vector<TPoint> dev;
  int at = 0;
  for (int i = 0; i < polylines; ++i) {
    const int count = counts[i];
    const TPoint* pts = points + at;
    at += count;
    if (count < 2) continue;
    dev.resize(count);
    for (int k = 0; k < count; ++k) dev[k] = LPtoDP(pts[k]);
    if (Recording()) RecordPolyline(dev.data(), count, false);
    for (int k = 0; k + 1 < count; ++k)
      if (dev[k].X != dev[k + 1].X || dev[k].Y != dev[k + 1].Y)
        lines.push_back(DeviceSegment(dev[k], dev[k + 1]));
  }
  QPainter* p = lines.empty() ? nullptr : Prepare();
  if (p && !FillThinLines(*p, lines)) {
    ApplyPen(*p);
    p->drawLines(lines.data(), int(lines.size()));
  }
  Changed();
}

// Thin lines that run straight across or down (grid lines) cover one-pixel spans: filling the
// spans paints the same pixels as stroking the lines, at the speed of a rectangle fill. A thin
// Qt line covers its lower end up to, not including, its higher end.
bool TCanvas::CanFillThinLines() const {
  const TPenStyle style = FPen->GetStyle();
  // A square cap would reach the end point a thin line leaves out.
  return (style == psSolid || style == psInsideFrame) && FPen->GetWidth() <= 1 && FPen->GetMode() == pmCopy &&
         FPen->GetEndCap() != pecSquare;
}

bool TCanvas::FillThinLines(QPainter& p, const std::vector<QLine>& lines) const {
  if (!CanFillThinLines()) return false;
  for (const QLine& l : lines)
    if (l.x1() != l.x2() && l.y1() != l.y2()) return false;
  const QColor color = ColorToQColor(FPen->GetColor());
  for (const QLine& l : lines) {
    if (l.y1() == l.y2())
      p.fillRect(QRect(std::min(l.x1(), l.x2()), l.y1(), std::abs(l.x2() - l.x1()), 1), color);
    else
      p.fillRect(QRect(l.x1(), std::min(l.y1(), l.y2()), 1, std::abs(l.y2() - l.y1())), color);
  }
  return true;
}

void TCanvas::RecordPolyline(const TPoint* dev, int count, bool closed) {
  QStringList pts;
  for (int i = 0; i < count; ++i) pts << QString("%1,%2").arg(dev[i].X).arg(dev[i].Y);
  Record(QString("%1 %2 pen=%3/%4%5")
             .arg(closed ? "Polygon" : "Polyline", pts.join(' '), ColorHexText(FPen->GetColor()))
             .arg(FPen->GetWidth())
             .arg(PenModeName(FPen->GetMode())));
}

// A thin line covers its start and leaves out its end, whichever way it runs. Qt's thin lines
// leave out the right or bottom end instead, so a line running left or up is shifted by one
// pixel towards its start.
QLine TCanvas::DeviceSegment(TPoint a, TPoint b) const {
  if (FPen->GetWidth() <= 1) {
    if (a.Y == b.Y && b.X < a.X) return QLine(a.X + 1, a.Y, b.X + 1, b.Y);
    if (a.X == b.X && b.Y < a.Y) return QLine(a.X, a.Y + 1, b.X, b.Y + 1);
  }
  return QLine(a.X, a.Y, b.X, b.Y);
}

// Lines leave out their last point, as the original's do, so that joined segments do not
// paint a pixel twice (which matters in XOR mode).
void TCanvas::StrokePolyline(const TPoint* points, int count, bool closed) {
  Changing();
  std::vector<TPoint> dev(count);
  for (int i = 0; i < count; ++i) dev[i] = LPtoDP(points[i]);
  if (Recording()) RecordPolyline(dev.data(), count, closed);
  QPainter* p = Prepare();
  if (!p || FPen->GetStyle() == psClear) {
    Changed();
    return;
  }
  // An open run of thin straight segments (a cell's border, a gradient's row) is filled: the
  // same pixels at the cost of rectangles, and no pen set up on the painter.
  if (!closed && CanFillThinLines()) {
    std::vector<QLine> lines;
    lines.reserve(size_t(count));
    for (int i = 0; i + 1 < count; ++i)
      if (dev[i].X != dev[i + 1].X || dev[i].Y != dev[i + 1].Y) lines.push_back(DeviceSegment(dev[i], dev[i + 1]));
    if (FillThinLines(*p, lines)) {
      Changed();
      return;
    }
  }
  ApplyPen(*p);
  // A one-pixel pen has flat caps, which leave the end point out as the original's lines do.
  int n = closed ? count + 1 : count;
  for (int i = 0; i + 1 < n; ++i) {
    TPoint a = dev[i], b = dev[(i + 1) % count];
    if (a.X == b.X && a.Y == b.Y) continue;
    p->drawLine(DeviceSegment(a, b));
  }
  Changed();
}

void TCanvas::Polygon(const TPoint* points, int count) {
  if (count < 2) return;
  Changing();
  QPolygon poly;
  for (int i = 0; i < count; ++i) {
    TPoint d = LPtoDP(points[i]);
    poly << QPoint(d.X, d.Y);
  }
  if (Recording()) {
    QStringList pts;
    for (const QPoint& q : poly) pts << QString("%1,%2").arg(q.x()).arg(q.y());
    Record(QString("Polygon %1 pen=%2 brush=%3").arg(pts.join(' '), ColorHexText(FPen->GetColor()),
                                                     FBrush->GetStyle() == bsClear ? "clear" : ColorHexText(FBrush->GetColor())));
  }
  if (QPainter* p = Prepare()) {
    ApplyPen(*p);
    ApplyBrush(*p);
    p->drawPolygon(poly);
  }
  Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  Changing();
  TRect d = MapRect(Rect(x1, y1, x2, y2));
  if (Recording())
    Record(QString("Rectangle %1 pen=%2 brush=%3")
               .arg(DeviceRectText(d), FPen->GetStyle() == psClear ? "clear" : ColorHexText(FPen->GetColor()),
                    FBrush->GetStyle() == bsClear ? "clear" : ColorHexText(FBrush->GetColor())));
  QPainter* p = Prepare();
  if (p && d.Right > d.Left && d.Bottom > d.Top) {
    if (FBrush->GetStyle() != bsClear) {
      ApplyBrush(*p);
      p->fillRect(ToQRect(d), p->brush());
    }
    if (FPen->GetStyle() != psClear) {
      int w = std::max(1, FPen->GetWidth());
      if (FPen->GetStyle() == psSolid || FPen->GetStyle() == psInsideFrame) {
        QColor c = ColorToQColor(FPen->GetColor());
        p->setCompositionMode(ModeFor(FPen->GetMode()));
        QRect r = ToQRect(d);
        p->fillRect(QRect(r.left(), r.top(), r.width(), std::min(w, r.height())), c);
        p->fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), std::min(w, r.height())), c);
        p->fillRect(QRect(r.left(), r.top() + w, std::min(w, r.width()), std::max(0, r.height() - 2 * w)), c);
        p->fillRect(QRect(r.right() - w + 1, r.top() + w, std::min(w, r.width()), std::max(0, r.height() - 2 * w)), c);
      } else {
        ApplyPen(*p);
        p->setBrush(Qt::NoBrush);
        p->drawRect(QRect(d.Left, d.Top, d.Right - d.Left - 1, d.Bottom - d.Top - 1));
      }
    }
  }
  Changed();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
  Changing();
  TRect d = MapRect(Rect(x1, y1, x2, y2));
  if (Recording()) Record("RoundRect " + DeviceRectText(d));
  if (QPainter* p = Prepare()) {
    ApplyPen(*p);
    ApplyBrush(*p);
    p->setRenderHint(QPainter::Antialiasing, true);
    p->drawRoundedRect(QRectF(d.Left + 0.5, d.Top + 0.5, d.Right - d.Left - 1, d.Bottom - d.Top - 1), x3 / 2.0,
                       y3 / 2.0);
  }
  Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  Changing();
  TRect d = MapRect(Rect(x1, y1, x2, y2));
  if (Recording()) Record("Ellipse " + DeviceRectText(d));
  if (QPainter* p = Prepare()) {
    ApplyPen(*p);
    ApplyBrush(*p);
    p->setRenderHint(QPainter::Antialiasing, true);
    p->drawEllipse(QRectF(d.Left + 0.5, d.Top + 0.5, d.Right - d.Left - 1, d.Bottom - d.Top - 1));
  }
  Changed();
}

void TCanvas::FillRect(const TRect& r) {
  if (FBrush->GetStyle() == bsClear) return;
  Changing();
  TRect d = MapRect(r);
  if (Recording()) Record("FillRect " + DeviceRectText(d) + " color=" + ColorHexText(FBrush->GetColor()));
  if (QPainter* p = Prepare()) {
    if (FBrush->GetStyle() == bsSolid && !(FBrush->GetBitmap() && !FBrush->GetBitmap()->GetEmpty())) {
      // The plain case: a colour fill, which spares the painter a brush change per cell.
      const QRect box = ToQRect(d);
      const QColor color = ColorToQColor(FBrush->GetColor());
      p->fillRect(box, color);
      NoteFill(p, box, color.rgba());
    } else {
      ApplyBrush(*p);
      p->fillRect(ToQRect(d), p->brush());
    }
  }
  Changed();
}

void TCanvas::FillRectColor(const TRect& r, TColor color) {
  Changing();
  TRect d = MapRect(r);
  if (Recording()) Record("FillRect " + DeviceRectText(d) + " color=" + ColorHexText(color));
  if (QPainter* p = Prepare()) {
    const QRect box = ToQRect(d);
    const QColor c = ColorToQColor(color);
    p->fillRect(box, c);
    NoteFill(p, box, c.rgba());
  }
  Changed();
}

void TCanvas::FrameRect(const TRect& r) {
  Changing();
  TRect d = MapRect(r);
  if (Recording()) Record("FrameRect " + DeviceRectText(d) + " color=" + ColorHexText(FBrush->GetColor()));
  QPainter* p = Prepare();
  if (p && d.Right > d.Left && d.Bottom > d.Top) {
    QColor c = ColorToQColor(FBrush->GetColor());
    QRect q = ToQRect(d);
    p->fillRect(QRect(q.left(), q.top(), q.width(), 1), c);
    p->fillRect(QRect(q.left(), q.bottom(), q.width(), 1), c);
    p->fillRect(QRect(q.left(), q.top(), 1, q.height()), c);
    p->fillRect(QRect(q.right(), q.top(), 1, q.height()), c);
  }
  Changed();
}

void TCanvas::DrawFocusRect(const TRect& r) {
  Changing();
  TRect d = MapRect(r);
  if (Recording()) Record("DrawFocusRect " + DeviceRectText(d));
  QPainter* p = Prepare();
  if (p && d.Right > d.Left && d.Bottom > d.Top) {
    // Every other pixel of the frame inverted, so drawing it twice restores the pixels.
    QPolygon dots;
    for (int x = d.Left; x < d.Right; x += 2) dots << QPoint(x, d.Top);
    for (int x = d.Left + ((d.Bottom - 1 - d.Top) & 1); x < d.Right; x += 2)
      if (d.Bottom - 1 > d.Top) dots << QPoint(x, d.Bottom - 1);
    for (int y = d.Top + 2; y < d.Bottom - 1; y += 2) dots << QPoint(d.Left, y);
    for (int y = d.Top + 2 - ((d.Right - 1 - d.Left) & 1); y < d.Bottom - 1; y += 2)
      if (d.Right - 1 > d.Left && y > d.Top) dots << QPoint(d.Right - 1, y);
    p->setPen(QPen(Qt::white, 0));
    p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p->drawPoints(dots);
  }
  Changed();
}

TColor TCanvas::GetPixel(int x, int y) const {
  TPoint d = LPtoDP(Point(x, y));
  QImage* img = const_cast<TCanvas*>(this)->Image();
  if (!img || !img->valid(d.X, d.Y)) return clNone;
  return QColorToColor(img->pixelColor(d.X, d.Y));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  TPoint d = LPtoDP(Point(x, y));
  if (Recording()) Record(QString("SetPixel %1,%2 color=%3").arg(d.X).arg(d.Y).arg(ColorHexText(color)));
  if (QPainter* p = Prepare()) p->fillRect(QRect(d.X, d.Y, 1, 1), ColorToQColor(color));
}

// ---- images ----

void TCanvas::Draw(int x, int y, TBitmap* bitmap) {
  if (!bitmap || bitmap->GetEmpty()) return;
  Changing();
  TRect d = MapRect(Rect(x, y, x + bitmap->GetWidth(), y + bitmap->GetHeight()));
  if (Recording()) Record("Draw " + DeviceRectText(d));
  if (QPainter* p = Prepare()) p->drawImage(QPoint(d.Left, d.Top), bitmap->DrawableImage());
  Changed();
}

void TCanvas::StretchDraw(const TRect& r, TBitmap* bitmap) {
  if (!bitmap || bitmap->GetEmpty()) return;
  Changing();
  TRect d = MapRect(r);
  if (Recording()) Record("StretchDraw " + DeviceRectText(d));
  if (QPainter* p = Prepare()) p->drawImage(ToQRect(d), bitmap->DrawableImage());
  Changed();
}

void TCanvas::CopyFromCanvas(const TRect& dest, TCanvas* source, const TRect& src, int opacity, DWORD rop) {
  Changing();
  TRect d = MapRect(dest);
  if (Recording())
    Record(QString("CopyRect %1 from %2 rop=%3 alpha=%4")
               .arg(DeviceRectText(d), DeviceRectText(src))
               .arg(rop, 8, 16, QChar('0'))
               .arg(opacity));
  QPainter* p = Prepare();
  if (!p) {
    Changed();
    return;
  }
  switch (rop) {
    case BLACKNESS: p->fillRect(ToQRect(d), Qt::black); Changed(); return;
    case WHITENESS: p->fillRect(ToQRect(d), Qt::white); Changed(); return;
    case DSTINVERT:
      p->setCompositionMode(QPainter::RasterOp_NotDestination);
      p->fillRect(ToQRect(d), Qt::white);
      Changed();
      return;
    case PATCOPY: ApplyBrush(*p); p->fillRect(ToQRect(d), p->brush()); Changed(); return;
    case PATINVERT:
      ApplyBrush(*p);
      p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      p->fillRect(ToQRect(d), p->brush());
      Changed();
      return;
    default: break;
  }
  QImage* img = source ? source->Image() : nullptr;
  if (!img) {
    Changed();
    return;
  }
  TRect s = Normalized(source->LPtoDP(src));
  QImage part = img->copy(ToQRect(s));
  switch (rop) {
    case SRCINVERT: p->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case SRCAND: p->setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
    case SRCPAINT: p->setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
    default: p->setCompositionMode(opacity < 255 ? QPainter::CompositionMode_SourceOver : QPainter::CompositionMode_Source); break;
  }
  p->setOpacity(opacity / 255.0);
  p->drawImage(ToQRect(d), part);
  p->setOpacity(1.0);
  Changed();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source) {
  CopyFromCanvas(dest, canvas, source, 255, DWORD(FCopyMode));
}

bool TCanvas::BitBlt(int x, int y, int w, int h, TCanvas* source, int sx, int sy, DWORD rop) {
  CopyFromCanvas(Rect(x, y, x + w, y + h), source, Rect(sx, sy, sx + w, sy + h), 255, rop);
  return true;
}

bool TCanvas::StretchBlt(int x, int y, int w, int h, TCanvas* source, int sx, int sy, int sw, int sh, DWORD rop) {
  CopyFromCanvas(Rect(x, y, x + w, y + h), source, Rect(sx, sy, sx + sw, sy + sh), 255, rop);
  return true;
}

bool TCanvas::AlphaBlend(int x, int y, int w, int h, TCanvas* source, int sx, int sy, int sw, int sh, BYTE alpha) {
  CopyFromCanvas(Rect(x, y, x + w, y + h), source, Rect(sx, sy, sx + sw, sy + sh), alpha, SRCCOPY);
  return true;
}
