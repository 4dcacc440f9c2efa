// TCanvas: drawing state, mapping, clipping and the line/shape/image primitives. Every
// primitive maps its logical coordinates to device coordinates itself (so mirrored mapping
// behaves like the original's: a point x maps to width - x and a rectangle's corners are
// swapped back into order), then hands device coordinates to the painter and the recorder.
// The painter's own transform is left alone: its owner may have translated it to the
// client area or to a windowless control.
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QTransform>

#include "system/Exceptions.h"
#include "ui/Graphics.h"

struct TCanvas::SavedState {
  TFont font;
  TPen pen;
  TBrush brush;
  TPoint penPos;
  UINT textAlign;
  TColor bkColor;
  int bkMode;
  std::unique_ptr<TRegion> clip;
  int mapMode;
  TPoint windowOrg, viewportOrg;
  TSize windowExt, viewportExt;
};

namespace {

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }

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
    : font_(std::make_unique<TFont>()),
      pen_(std::make_unique<TPen>()),
      brush_(std::make_unique<TBrush>()),
      xf_(std::make_unique<QTransform>()) {
  // A brush change decides the text background again, as the original's canvas does.
  brush_->OnChange = [this](TObject*) { bkMode_ = 0; bkColor_ = clNone; };
}

TCanvas::~TCanvas() = default;

void TCanvas::AttachPainter(QPainter* painter) {
  painter_ = painter;
  painterStateDirty_ = true;
  baseClip_.reset();
  // Whatever clip the owner set up (a windowless control's bounds) stays under ours.
  if (painter && painter->hasClipping()) {
    baseClip_ = std::make_unique<TRegion>();
    baseClip_->Qt() = painter->clipRegion();
  }
}

void TCanvas::ReleasePainter() { painter_ = nullptr; }

bool TCanvas::HandleAllocated() const { return painter_ != nullptr || recorder_ != nullptr; }

TSize TCanvas::DeviceSize() const {
  if (painter_ && painter_->device()) return Size(painter_->device()->width(), painter_->device()->height());
  return Size(0, 0);
}

void TCanvas::Changing() {
  if (OnChanging) OnChanging(this);
}
void TCanvas::Changed() {
  if (OnChange) OnChange(this);
}

void TCanvas::Record(const String& line) {
  if (recorder_) recorder_->Calls.push_back(line);
}

QPainter* TCanvas::Prepare() {
  if (!painter_) RequirePainter();
  if (!painter_) return nullptr;
  // Clip: the canvas's own clip in device coordinates; without one, whatever the owner set
  // up (the paint event's region or a windowless control's bounds) stays in force.
  if (painterStateDirty_) {
    if (baseClip_)
      painter_->setClipRegion(baseClip_->Qt(), Qt::ReplaceClip);
    else
      painter_->setClipping(false);
    if (clip_) painter_->setClipRegion(clip_->Qt(), baseClip_ ? Qt::IntersectClip : Qt::ReplaceClip);
    painterStateDirty_ = false;
  }
  // Each change of hints or mode makes the raster engine work out its fill paths again:
  // cells are filled by the thousand, so only a real change is passed on.
  if (painter_->testRenderHint(QPainter::Antialiasing)) painter_->setRenderHint(QPainter::Antialiasing, false);
  if (painter_->compositionMode() != QPainter::CompositionMode_SourceOver)
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  return painter_;
}

// ---- mapping ----

void TCanvas::UpdateTransform() {
  QTransform t;
  if (mapMode_ == MM_TEXT) {
    t = QTransform::fromTranslate(viewportOrg_.X - windowOrg_.X, viewportOrg_.Y - windowOrg_.Y);
  } else {
    double sx = windowExt_.cx ? double(viewportExt_.cx) / windowExt_.cx : 1.0;
    double sy = windowExt_.cy ? double(viewportExt_.cy) / windowExt_.cy : 1.0;
    t = QTransform::fromTranslate(-windowOrg_.X, -windowOrg_.Y) * QTransform::fromScale(sx, sy) *
        QTransform::fromTranslate(viewportOrg_.X, viewportOrg_.Y);
  }
  *xf_ = t;
}

int TCanvas::SetMapMode(int mode) {
  int old = mapMode_;
  mapMode_ = mode;
  if (mode == MM_TEXT) {
    windowExt_ = Size(1, 1);
    viewportExt_ = Size(1, 1);
  }
  UpdateTransform();
  return old;
}

void TCanvas::SetWindowOrg(int x, int y, TPoint* old) {
  if (old) *old = windowOrg_;
  windowOrg_ = Point(x, y);
  UpdateTransform();
}
void TCanvas::SetWindowExt(int x, int y, TSize* old) {
  if (old) *old = windowExt_;
  if (mapMode_ == MM_TEXT) return;
  windowExt_ = Size(x, y);
  UpdateTransform();
}
void TCanvas::SetViewportOrg(int x, int y, TPoint* old) {
  if (old) *old = viewportOrg_;
  viewportOrg_ = Point(x, y);
  UpdateTransform();
}
void TCanvas::SetViewportExt(int x, int y, TSize* old) {
  if (old) *old = viewportExt_;
  if (mapMode_ == MM_TEXT) return;
  viewportExt_ = Size(x, y);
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

bool TCanvas::IsMirrored() const { return xf_->m11() < 0; }

TPoint TCanvas::LPtoDP(const TPoint& p) const {
  QPointF d = xf_->map(QPointF(p.X, p.Y));
  return Point(qRound(d.x()), qRound(d.y()));
}

TPoint TCanvas::DPtoLP(const TPoint& p) const {
  QPointF d = xf_->inverted().map(QPointF(p.X, p.Y));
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
  if (clip_)
    clip_->Qt() = clip_->Qt().intersected(add);
  else
    clip_ = std::make_unique<TRegion>(MapRect(r));
  painterStateDirty_ = true;
  if (Recording()) Record("IntersectClipRect " + DeviceRectText(MapRect(r)));
  return RegionKind(clip_->Qt());
}

int TCanvas::ExcludeClipRect(const TRect& r) {
  if (!clip_) {
    TSize s = DeviceSize();
    int w = s.cx > 0 ? s.cx : 1 << 20, h = s.cy > 0 ? s.cy : 1 << 20;
    clip_ = std::make_unique<TRegion>(Rect(0, 0, w, h));
  }
  clip_->Qt() = clip_->Qt().subtracted(QRegion(ToQRect(MapRect(r))));
  painterStateDirty_ = true;
  if (Recording()) Record("ExcludeClipRect " + DeviceRectText(MapRect(r)));
  return RegionKind(clip_->Qt());
}

int TCanvas::SelectClipRgn(const TRegion* region) {
  painterStateDirty_ = true;
  if (!region) {
    clip_.reset();
    if (Recording()) Record("SelectClipRgn none");
    return SIMPLEREGION;
  }
  clip_ = std::make_unique<TRegion>(*region);
  if (Recording()) Record("SelectClipRgn " + DeviceRectText(region->BoundingRect()));
  return RegionKind(clip_->Qt());
}

int TCanvas::ExtSelectClipRgn(const TRegion* region, int mode) {
  if (mode == RGN_COPY || !region) return SelectClipRgn(region);
  QRegion cur;
  if (clip_) {
    cur = clip_->Qt();
  } else {
    TSize s = DeviceSize();
    cur = QRegion(0, 0, s.cx > 0 ? s.cx : 1 << 20, s.cy > 0 ? s.cy : 1 << 20);
  }
  switch (mode) {
    case RGN_AND: cur = cur.intersected(region->Qt()); break;
    case RGN_OR: cur = cur.united(region->Qt()); break;
    case RGN_XOR: cur = cur.xored(region->Qt()); break;
    case RGN_DIFF: cur = cur.subtracted(region->Qt()); break;
    default: return ERROR_REGION;
  }
  if (!clip_) clip_ = std::make_unique<TRegion>();
  clip_->Qt() = cur;
  painterStateDirty_ = true;
  return RegionKind(cur);
}

int TCanvas::GetClipRgn(TRegion& out) const {
  if (!clip_) return 0;
  out = *clip_;
  return 1;
}

bool TCanvas::HasClip() const { return clip_ != nullptr; }

TRect TCanvas::GetClipRect() const {
  TRect dev;
  if (clip_) {
    dev = clip_->BoundingRect();
  } else {
    TSize s = DeviceSize();
    dev = Rect(0, 0, s.cx, s.cy);
    if (painter_ && painter_->hasClipping()) {
      QRect b = painter_->clipBoundingRect().toAlignedRect();
      dev = Rect(b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
    }
  }
  TPoint a = DPtoLP(Point(dev.Left, dev.Top));
  TPoint b = DPtoLP(Point(dev.Right, dev.Bottom));
  return Normalized(Rect(a.X, a.Y, b.X, b.Y));
}

bool TCanvas::RectVisible(const TRect& r) const {
  TRect d = MapRect(r);
  if (clip_) return clip_->RectVisible(d);
  return true;
}

int TCanvas::SaveDC() {
  auto s = std::make_unique<SavedState>();
  s->font.Assign(font_.get());
  s->pen.Assign(pen_.get());
  s->brush.Assign(brush_.get());
  s->penPos = penPos_;
  s->textAlign = textAlign_;
  s->bkColor = bkColor_;
  s->bkMode = bkMode_;
  if (clip_) s->clip = std::make_unique<TRegion>(*clip_);
  s->mapMode = mapMode_;
  s->windowOrg = windowOrg_;
  s->viewportOrg = viewportOrg_;
  s->windowExt = windowExt_;
  s->viewportExt = viewportExt_;
  saved_.push_back(std::move(s));
  return int(saved_.size());
}

bool TCanvas::RestoreDC(int id) {
  int n = int(saved_.size());
  int target = id < 0 ? n + id + 1 : id;
  if (target < 1 || target > n) return false;
  std::unique_ptr<SavedState> s = std::move(saved_[target - 1]);
  saved_.resize(target - 1);
  font_->Assign(&s->font);
  pen_->Assign(&s->pen);
  brush_->Assign(&s->brush);
  penPos_ = s->penPos;
  textAlign_ = s->textAlign;
  bkColor_ = s->bkColor;
  bkMode_ = s->bkMode;
  clip_ = std::move(s->clip);
  mapMode_ = s->mapMode;
  windowOrg_ = s->windowOrg;
  viewportOrg_ = s->viewportOrg;
  windowExt_ = s->windowExt;
  viewportExt_ = s->viewportExt;
  UpdateTransform();
  painterStateDirty_ = true;
  return true;
}

TColor TCanvas::GetBkColor() const { return bkColor_ != clNone ? bkColor_ : brush_->GetColor(); }
void TCanvas::SetBkColor(TColor c) { bkColor_ = c; }
int TCanvas::GetBkMode() const {
  if (bkMode_) return bkMode_;
  return brush_->GetStyle() == bsClear ? TRANSPARENT : OPAQUE;
}
void TCanvas::SetBkMode(int mode) { bkMode_ = mode; }

// ---- pens and brushes on the painter ----

void TCanvas::ApplyPen(QPainter& p) const {
  if (pen_->GetStyle() == psClear) {
    p.setPen(Qt::NoPen);
    return;
  }
  QPen qp(ColorToQColor(pen_->GetColor()));
  int w = pen_->GetWidth();
  qp.setWidth(w <= 1 ? 0 : w);
  switch (pen_->GetStyle()) {
    case psDash: qp.setStyle(Qt::DashLine); break;
    case psDot:
    case psAlternate: qp.setDashPattern({1, 1}); break;
    case psDashDot: qp.setStyle(Qt::DashDotLine); break;
    case psDashDotDot: qp.setStyle(Qt::DashDotDotLine); break;
    default: qp.setStyle(Qt::SolidLine); break;
  }
  switch (pen_->GetEndCap()) {
    case pecFlat: qp.setCapStyle(Qt::FlatCap); break;
    case pecSquare: qp.setCapStyle(Qt::SquareCap); break;
    default: qp.setCapStyle(w > 1 ? Qt::RoundCap : Qt::FlatCap); break;
  }
  qp.setJoinStyle(Qt::MiterJoin);
  p.setPen(qp);
  p.setCompositionMode(ModeFor(pen_->GetMode()));
}

void TCanvas::ApplyBrush(QPainter& p) const {
  QColor c = ColorToQColor(brush_->GetColor());
  switch (brush_->GetStyle()) {
    case bsClear: p.setBrush(Qt::NoBrush); return;
    case bsHorizontal: p.setBrush(QBrush(c, Qt::HorPattern)); return;
    case bsVertical: p.setBrush(QBrush(c, Qt::VerPattern)); return;
    case bsFDiagonal: p.setBrush(QBrush(c, Qt::BDiagPattern)); return;
    case bsBDiagonal: p.setBrush(QBrush(c, Qt::FDiagPattern)); return;
    case bsCross: p.setBrush(QBrush(c, Qt::CrossPattern)); return;
    case bsDiagCross: p.setBrush(QBrush(c, Qt::DiagCrossPattern)); return;
    default: break;
  }
  if (brush_->GetBitmap() && !brush_->GetBitmap()->GetEmpty()) {
    p.setBrush(QBrush(brush_->GetBitmap()->Image()));
    return;
  }
  p.setBrush(c);
}

// ---- lines ----

void TCanvas::MoveTo(int x, int y) { penPos_ = Point(x, y); }

void TCanvas::LineTo(int x, int y) {
  TPoint pts[2] = {penPos_, Point(x, y)};
  StrokePolyline(pts, 2, false);
  penPos_ = Point(x, y);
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
  const TPenStyle style = pen_->GetStyle();
  const bool batch = (style == psSolid || style == psInsideFrame) && pen_->GetMode() == pmCopy;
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
  if (p) {
    ApplyPen(*p);
    p->drawLines(lines.data(), int(lines.size()));
  }
  Changed();
}

void TCanvas::RecordPolyline(const TPoint* dev, int count, bool closed) {
  QStringList pts;
  for (int i = 0; i < count; ++i) pts << QString("%1,%2").arg(dev[i].X).arg(dev[i].Y);
  Record(QString("%1 %2 pen=%3/%4%5")
             .arg(closed ? "Polygon" : "Polyline", pts.join(' '), ColorHexText(pen_->GetColor()))
             .arg(pen_->GetWidth())
             .arg(PenModeName(pen_->GetMode())));
}

// A thin line covers its start and leaves out its end, whichever way it runs. Qt's thin lines
// leave out the right or bottom end instead, so a line running left or up is shifted by one
// pixel towards its start.
QLine TCanvas::DeviceSegment(TPoint a, TPoint b) const {
  if (pen_->GetWidth() <= 1) {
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
  if (!p || pen_->GetStyle() == psClear) {
    Changed();
    return;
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
    Record(QString("Polygon %1 pen=%2 brush=%3").arg(pts.join(' '), ColorHexText(pen_->GetColor()),
                                                     brush_->GetStyle() == bsClear ? "clear" : ColorHexText(brush_->GetColor())));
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
               .arg(DeviceRectText(d), pen_->GetStyle() == psClear ? "clear" : ColorHexText(pen_->GetColor()),
                    brush_->GetStyle() == bsClear ? "clear" : ColorHexText(brush_->GetColor())));
  QPainter* p = Prepare();
  if (p && d.Right > d.Left && d.Bottom > d.Top) {
    if (brush_->GetStyle() != bsClear) {
      ApplyBrush(*p);
      p->fillRect(ToQRect(d), p->brush());
    }
    if (pen_->GetStyle() != psClear) {
      int w = std::max(1, pen_->GetWidth());
      if (pen_->GetStyle() == psSolid || pen_->GetStyle() == psInsideFrame) {
        QColor c = ColorToQColor(pen_->GetColor());
        p->setCompositionMode(ModeFor(pen_->GetMode()));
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
  if (brush_->GetStyle() == bsClear) return;
  Changing();
  TRect d = MapRect(r);
  if (Recording()) Record("FillRect " + DeviceRectText(d) + " color=" + ColorHexText(brush_->GetColor()));
  if (QPainter* p = Prepare()) {
    if (brush_->GetStyle() == bsSolid && !(brush_->GetBitmap() && !brush_->GetBitmap()->GetEmpty())) {
      // The plain case: a colour fill, which spares the painter a brush change per cell.
      p->fillRect(ToQRect(d), ColorToQColor(brush_->GetColor()));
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
  if (QPainter* p = Prepare()) p->fillRect(ToQRect(d), ColorToQColor(color));
  Changed();
}

void TCanvas::FrameRect(const TRect& r) {
  Changing();
  TRect d = MapRect(r);
  if (Recording()) Record("FrameRect " + DeviceRectText(d) + " color=" + ColorHexText(brush_->GetColor()));
  QPainter* p = Prepare();
  if (p && d.Right > d.Left && d.Bottom > d.Top) {
    QColor c = ColorToQColor(brush_->GetColor());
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
  CopyFromCanvas(dest, canvas, source, 255, DWORD(copyMode_));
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
