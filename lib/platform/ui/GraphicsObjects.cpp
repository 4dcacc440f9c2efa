// Fonts, pens, brushes, regions, colour conversion and the call recorder.
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPolygon>
#include <QRegion>

#include "system/Exceptions.h"
#include "system/Math.h"
#include "ui/Graphics.h"

QColor ColorToQColor(TColor color) {
  if (color == clNone) return QColor(Qt::transparent);
  TColorRef rgb = ColorToRGB(color);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor QColorToColor(const QColor& color) { return RGB(color.red(), color.green(), color.blue()); }

String ColorHexText(TColor c) {
  TColorRef rgb = ColorToRGB(c);
  return QString("#%1%2%3")
      .arg(GetRValue(rgb), 2, 16, QChar('0'))
      .arg(GetGValue(rgb), 2, 16, QChar('0'))
      .arg(GetBValue(rgb), 2, 16, QChar('0'))
      .toUpper();
}

String SubstituteFontName(const String& name) {
  static const QHash<QString, QString> map = {
      {"ms sans serif", "Liberation Sans"}, {"arial", "Liberation Sans"},
      {"tahoma", "Liberation Sans"},        {"microsoft sans serif", "Liberation Sans"},
      {"verdana", "Liberation Sans"},       {"ms shell dlg", "Liberation Sans"},
      {"ms shell dlg 2", "Liberation Sans"}, {"segoe ui", "Liberation Sans"},
      {"system", "Liberation Sans"},        {"courier new", "Liberation Mono"},
      {"courier", "Liberation Mono"},       {"lucida console", "Liberation Mono"},
      {"fixedsys", "Liberation Mono"},      {"times new roman", "Liberation Serif"},
      {"ms serif", "Liberation Serif"},     {"", "Liberation Sans"}};
  auto it = map.constFind(name.trimmed().toLower());
  return it == map.constEnd() ? name : it.value();
}

// ---- TFont ----

TFont::TFont() : Name_("MS Sans Serif") {}
TFont::~TFont() = default;

void TFont::Assign(TPersistent* Source) {
  if (auto* f = dynamic_cast<TFont*>(Source)) {
    if (Equals(*f)) return;
    Name_ = f->Name_;
    Height_ = f->Height_;
    Color_ = f->Color_;
    Style_ = f->Style_;
    Charset_ = f->Charset_;
    Pitch_ = f->Pitch_;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

bool TFont::Equals(const TFont& o) const {
  return Name_ == o.Name_ && Height_ == o.Height_ && Color_ == o.Color_ && Style_ == o.Style_ &&
         Charset_ == o.Charset_ && Pitch_ == o.Pitch_;
}

void TFont::Changed() {
  if (OnChange) OnChange(this);
}

void TFont::SetName(const String& value) {
  if (value.isEmpty() || value == Name_) return;
  Name_ = value;
  Changed();
}

void TFont::SetHeight(int value) {
  if (value == Height_) return;
  Height_ = value;
  Changed();
}

int TFont::GetSize() const { return -MulDiv(Height_, 72, ScreenPixelsPerInch); }

void TFont::SetSize(int value) { SetHeight(-MulDiv(value, ScreenPixelsPerInch, 72)); }

void TFont::SetColor(TColor value) {
  if (value == Color_) return;
  Color_ = value;
  Changed();
}

void TFont::SetStyle(TFontStyles value) {
  if (value == Style_) return;
  Style_ = value;
  Changed();
}

void TFont::SetCharset(int value) {
  if (TFontCharset(value) == Charset_) return;
  Charset_ = TFontCharset(value);
  Changed();
}

void TFont::SetPitch(TFontPitch value) {
  if (value == Pitch_) return;
  Pitch_ = value;
  Changed();
}

QFont TFont::ToQFont() const {
  QtFontKey key{Name_, Height_, Style_, Pitch_};
  if (!qtFont_ || !(key == qtFontKey_)) {
    qtFont_ = std::make_shared<const QFont>(MakeQFont());
    qtFontKey_ = std::move(key);
  }
  return *qtFont_;
}

QFont TFont::MakeQFont() const {
  QFont f(SubstituteFontName(Name_));
  f.setStyleStrategy(QFont::PreferDefault);
  f.setHintingPreference(QFont::PreferFullHinting);
  f.setBold(Style_.Contains(fsBold));
  f.setItalic(Style_.Contains(fsItalic));
  f.setUnderline(Style_.Contains(fsUnderline));
  f.setStrikeOut(Style_.Contains(fsStrikeOut));
  if (Pitch_ == fpFixed) f.setFixedPitch(true);
  int h = Height_;
  if (h == 0) h = -11;
  if (h < 0) {
    f.setPixelSize(-h);
    return f;
  }
  // A positive height is the cell height (with internal leading): find the em size whose
  // ascent + descent does not exceed it.
  int px = h;
  for (; px > 1; --px) {
    f.setPixelSize(px);
    QFontMetrics fm(f);
    if (fm.ascent() + fm.descent() <= h) break;
  }
  f.setPixelSize(std::max(px, 1));
  return f;
}

// ---- TPen / TBrush ----

TPen::TPen() = default;

void TPen::Assign(TPersistent* Source) {
  if (auto* p = dynamic_cast<TPen*>(Source)) {
    Color_ = p->Color_;
    Width_ = p->Width_;
    Style_ = p->Style_;
    Mode_ = p->Mode_;
    EndCap_ = p->EndCap_;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

void TPen::Changed() {
  if (OnChange) OnChange(this);
}
void TPen::SetColor(TColor v) {
  if (v == Color_) return;
  Color_ = v;
  Changed();
}
void TPen::SetWidth(int v) {
  if (v < 0) v = 0;
  if (v == Width_) return;
  Width_ = v;
  Changed();
}
void TPen::SetStyle(TPenStyle v) {
  if (v == Style_) return;
  Style_ = v;
  Changed();
}
void TPen::SetMode(TPenMode v) {
  if (v == Mode_) return;
  Mode_ = v;
  Changed();
}
void TPen::SetEndCap(TPenEndCap v) {
  if (v == EndCap_) return;
  EndCap_ = v;
  Changed();
}

TBrush::TBrush() = default;
TBrush::~TBrush() = default;

void TBrush::Assign(TPersistent* Source) {
  if (auto* b = dynamic_cast<TBrush*>(Source)) {
    Color_ = b->Color_;
    Style_ = b->Style_;
    Bitmap_ = b->Bitmap_;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}
void TBrush::Changed() {
  if (OnChange) OnChange(this);
}
void TBrush::SetColor(TColor v) {
  if (v == Color_ && Style_ != bsClear) return;
  Color_ = v;
  // Giving a cleared brush a colour makes it solid again, as the original does.
  if (Style_ == bsClear) Style_ = bsSolid;
  Changed();
}
void TBrush::SetStyle(TBrushStyle v) {
  if (v == Style_) return;
  Style_ = v;
  Changed();
}
void TBrush::SetBitmap(TBitmap* v) {
  Bitmap_ = v;
  Changed();
}

// ---- TRegion ----

TRegion::TRegion() : r_(std::make_unique<QRegion>()) {}
TRegion::TRegion(const TRect& r)
    : r_(std::make_unique<QRegion>(QRect(r.Left, r.Top, std::max(0, r.Right - r.Left), std::max(0, r.Bottom - r.Top)))) {}
TRegion::TRegion(const TRegion& o) : r_(std::make_unique<QRegion>(*o.r_)) {}
TRegion& TRegion::operator=(const TRegion& o) {
  *r_ = *o.r_;
  return *this;
}
TRegion::~TRegion() = default;

TRegion TRegion::FromPolygon(const TPoint* points, int count, bool winding) {
  QPolygon poly;
  for (int i = 0; i < count; ++i) poly << QPoint(points[i].X, points[i].Y);
  TRegion r;
  *r.r_ = QRegion(poly, winding ? Qt::WindingFill : Qt::OddEvenFill);
  return r;
}
bool TRegion::IsEmpty() const { return r_->isEmpty(); }
TRect TRegion::BoundingRect() const {
  QRect b = r_->boundingRect();
  if (b.isEmpty()) return Rect(0, 0, 0, 0);
  return Rect(b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
}
bool TRegion::Contains(const TPoint& p) const { return r_->contains(QPoint(p.X, p.Y)); }
bool TRegion::RectVisible(const TRect& r) const {
  return r_->intersects(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top));
}
void TRegion::Offset(int dx, int dy) { r_->translate(dx, dy); }
const QRegion& TRegion::Qt() const { return *r_; }
QRegion& TRegion::Qt() { return *r_; }

// ---- recorder ----

std::vector<String> TCanvasRecorder::Filter(const String& op) const {
  std::vector<String> out;
  const String prefix = op + ' ';
  for (const String& c : Calls)
    if (c.startsWith(prefix) || c == op) out.push_back(c);
  return out;
}

String TCanvasRecorder::Joined() const {
  QStringList l;
  for (const String& c : Calls) l << c;
  return l.join('\n');
}
