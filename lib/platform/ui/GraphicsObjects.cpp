// Fonts, pens, brushes, regions, colour conversion and the call recorder.
#include "ui/Graphics.h"

#include "system/Exceptions.h"
#include "system/Math.h"
#include "system/ValueLimits.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPolygon>
#include <QRegion>

QColor ColorToQColor(TColor color) {
  // clNone becomes a fully transparent QColor instead of being read as an RGB value.
  if (color == clNone) return QColor(Qt::transparent);
  // Every other colour goes through ColorToRGB first, then it is split into channels. The result
  // is always opaque.
  TColorRef rgb = ColorToRGB(color);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// Alpha is dropped here, so a transparent QColor comes back as an ordinary colour (black for
// Qt::transparent) and not as clNone.
TColor QColorToColor(const QColor& color) { return RGB(color.red(), color.green(), color.blue()); }

// Each channel is written as two zero-padded hex digits and the result is upper-cased. For example
// red 10, green 255, blue 0 gives "#0AFF00".
String ColorHexText(TColor c) {
  TColorRef rgb = ColorToRGB(c);
  return QString("#%1%2%3")
      .arg(GetRValue(rgb), 2, 16, QChar('0'))
      .arg(GetGValue(rgb), 2, 16, QChar('0'))
      .arg(GetBValue(rgb), 2, 16, QChar('0'))
      .toUpper();
}

String SubstituteFontName(const String& name) {
  // This is a function-local static, so the map is built once, on the first call, and shared by
  // all later calls.
  static const QHash<QString, QString> kMap = {
      {"ms sans serif", "Liberation Sans"}, {"arial", "Liberation Sans"},
      {"tahoma", "Liberation Sans"},        {"microsoft sans serif", "Liberation Sans"},
      {"verdana", "Liberation Sans"},       {"ms shell dlg", "Liberation Sans"},
      {"ms shell dlg 2", "Liberation Sans"}, {"segoe ui", "Liberation Sans"},
      {"system", "Liberation Sans"},        {"courier new", "Liberation Mono"},
      {"courier", "Liberation Mono"},       {"lucida console", "Liberation Mono"},
      {"fixedsys", "Liberation Mono"},      {"times new roman", "Liberation Serif"},
      {"ms serif", "Liberation Serif"},     {"", "Liberation Sans"}};
  // The lookup uses the trimmed, lower-cased name, so " Arial " matches "arial". A name with no
  // entry is returned exactly as given, untrimmed.
  auto it = kMap.constFind(name.trimmed().toLower());
  return it == kMap.constEnd() ? name : it.value();
}

// ---- TFont ----

TFont::TFont() : FName("MS Sans Serif") {}
TFont::~TFont() = default;

void TFont::Assign(TPersistent* source) {
  // Only a TFont source is copied field by field. Any other source goes on to TPersistent::Assign.
  if (auto* f = dynamic_cast<TFont*>(source)) {
    // An equal font copies nothing and fires no OnChange.
    if (Equals(*f)) return;
    // The fields are copied directly, not through the setters, so the setters' checks are not
    // applied and Changed fires once for all six fields.
    FName = f->FName;
    FHeight = f->FHeight;
    FColor = f->FColor;
    FStyle = f->FStyle;
    FCharset = f->FCharset;
    FPitch = f->FPitch;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

// Equality covers the six fields that Assign copies. OnChange and the cached QFont are not part of
// it.
bool TFont::Equals(const TFont& o) const {
  return FName == o.FName && FHeight == o.FHeight && FColor == o.FColor && FStyle == o.FStyle &&
         FCharset == o.FCharset && FPitch == o.FPitch;
}

// Scales size by m/d through ScaleWithin, with kMaxFontHeight as the bound.
int ScaleFontSize(int size, int m, int d) { return ScaleWithin(size, m, d, kMaxFontHeight); }

void TFont::Changed() {
  if (OnChange) OnChange(this);
}

void TFont::SetName(const String& value) {
  if (value.isEmpty() || value == FName) return;
  FName = value;
  Changed();
}

void TFont::SetHeight(int value) {
  // Either sign kept to the font range: negating it cannot overflow, and text in it stays cheap.
  value = ClampFontHeight(value);
  // The comparison uses the clamped value, so an out-of-range value that clamps to the current
  // height fires nothing.
  if (value == FHeight) return;
  FHeight = value;
  Changed();
}

// A negative height is the em size in pixels, converted to points. For example Height -11 at 96
// ppi gives MulDiv(-11, 72, 96) = -8, and negated that is 8 points. A positive height gives a
// negative size.
int TFont::GetSize() const { return -MulDiv(FHeight, 72, ScreenPixelsPerInch); }

// This is the inverse of GetSize. Size 8 at 96 ppi gives -MulDiv(8, 96, 72) = -11, so the Height
// becomes -11 and the size reads back as 8.
void TFont::SetSize(int value) { SetHeight(-MulDiv(ClampFontHeight(value), ScreenPixelsPerInch, 72)); }

void TFont::SetColor(TColor value) {
  if (value == FColor) return;
  FColor = value;
  Changed();
}

void TFont::SetStyle(TFontStyles value) {
  if (value == FStyle) return;
  FStyle = value;
  Changed();
}

void TFont::SetCharset(int value) {
  // The comparison is done after converting to TFontCharset, so an int that converts to the
  // current charset fires nothing.
  if (TFontCharset(value) == FCharset) return;
  FCharset = TFontCharset(value);
  Changed();
}

void TFont::SetPitch(TFontPitch value) {
  if (value == FPitch) return;
  FPitch = value;
  Changed();
}

QFont TFont::ToQFont() const {
  TQtFontKey key{FName, FHeight, FStyle, FPitch};
  // The QFont is rebuilt only when the name, height, style or pitch differs from the cached key.
  // Colour and charset are left out of the key because MakeQFont does not read them.
  if (!FQtFont || !(key == FQtFontKey)) {
    FQtFont = std::make_shared<const QFont>(MakeQFont());
    FQtFontKey = std::move(key);
  }
  return *FQtFont;
}

QFont TFont::MakeQFont() const {
  // The font name passes through SubstituteFontName, so the family requested from Qt is the
  // substitute, not FName.
  QFont f(SubstituteFontName(FName));
  f.setStyleStrategy(QFont::PreferDefault);
  f.setHintingPreference(QFont::PreferFullHinting);
  f.setBold(FStyle.Contains(fsBold));
  f.setItalic(FStyle.Contains(fsItalic));
  f.setUnderline(FStyle.Contains(fsUnderline));
  f.setStrikeOut(FStyle.Contains(fsStrikeOut));
  if (FPitch == fpFixed) f.setFixedPitch(true);
  int h = FHeight;
  // A height of 0 is taken as -11, meaning an 11-pixel em.
  if (h == 0) h = -11;
  if (h < 0) {
    f.setPixelSize(-h);
    return f;
  }
  // A positive height is the cell height (with internal leading): find the em size whose
  // ascent + descent does not exceed it.
  int px = h;
  // The search walks down one pixel at a time and measures the font at each size, so its cost
  // grows with the height; SetHeight clamps the height first. For example, with h = 16 it tries
  // 16, 15, and so on down to the first size whose ascent + descent is 16 or less. If none fits,
  // it stops at 1.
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

void TPen::Assign(TPersistent* source) {
  // Unlike TFont::Assign, this copies and fires Changed even when the source already equals this
  // pen.
  if (auto* p = dynamic_cast<TPen*>(source)) {
    FColor = p->FColor;
    FWidth = p->FWidth;
    FStyle = p->FStyle;
    FMode = p->FMode;
    FEndCap = p->FEndCap;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

void TPen::Changed() {
  if (OnChange) OnChange(this);
}
void TPen::SetColor(TColor v) {
  if (v == FColor) return;
  FColor = v;
  Changed();
}
void TPen::SetWidth(int v) {
  // A line is as wide as a grid's line may be: twice its width still fits in int.
  v = ClampCellExtent(v);
  if (v == FWidth) return;
  FWidth = v;
  Changed();
}
void TPen::SetStyle(TPenStyle v) {
  if (v == FStyle) return;
  FStyle = v;
  Changed();
}
void TPen::SetMode(TPenMode v) {
  if (v == FMode) return;
  FMode = v;
  Changed();
}
void TPen::SetEndCap(TPenEndCap v) {
  if (v == FEndCap) return;
  FEndCap = v;
  Changed();
}

TBrush::TBrush() = default;
TBrush::~TBrush() = default;

void TBrush::Assign(TPersistent* source) {
  if (auto* b = dynamic_cast<TBrush*>(source)) {
    FColor = b->FColor;
    FStyle = b->FStyle;
    // The bitmap is copied as a pointer: both brushes then refer to the same TBitmap.
    FBitmap = b->FBitmap;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}
void TBrush::Changed() {
  if (OnChange) OnChange(this);
}
void TBrush::SetColor(TColor v) {
  // It returns early only when the colour is unchanged and the brush is not clear. Setting the
  // same colour on a bsClear brush still turns the brush solid and fires Changed.
  if (v == FColor && FStyle != bsClear) return;
  FColor = v;
  // Giving a cleared brush a colour makes it solid again, as the original does.
  if (FStyle == bsClear) FStyle = bsSolid;
  Changed();
}
void TBrush::SetStyle(TBrushStyle v) {
  if (v == FStyle) return;
  FStyle = v;
  Changed();
}
void TBrush::SetBitmap(TBitmap* v) {
  // There is no equality test, so setting the same bitmap still fires Changed.
  FBitmap = v;
  Changed();
}

// ---- TRegion ----

TRegion::TRegion() : FR(std::make_unique<QRegion>()) {}
TRegion::TRegion(const TRect& r)
    : FR(std::make_unique<QRegion>(QRect(r.Left, r.Top, std::max(0, r.Right - r.Left), std::max(0, r.Bottom - r.Top)))) {}
TRegion::TRegion(const TRegion& o) : FR(std::make_unique<QRegion>(*o.FR)) {}
TRegion& TRegion::operator=(const TRegion& o) {
  *FR = *o.FR;
  return *this;
}
TRegion::~TRegion() = default;

// `points` must hold `count` entries. A count of 0 gives an empty region. `winding` chooses
// winding fill; otherwise odd-even fill is used.
TRegion TRegion::FromPolygon(const TPoint* points, int count, bool winding) {
  QPolygon poly;
  for (int i = 0; i < count; ++i) poly << QPoint(points[i].X, points[i].Y);
  TRegion r;
  *r.FR = QRegion(poly, winding ? Qt::WindingFill : Qt::OddEvenFill);
  return r;
}
bool TRegion::IsEmpty() const { return FR->isEmpty(); }
TRect TRegion::BoundingRect() const {
  QRect b = FR->boundingRect();
  // An empty bounding box is reported as all zeros.
  if (b.isEmpty()) return Rect(0, 0, 0, 0);
  // The result uses exclusive Right and Bottom. For example a box at (10, 20) of size 5 by 3 gives
  // Rect(10, 20, 15, 23).
  return Rect(b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
}
bool TRegion::Contains(const TPoint& p) const { return FR->contains(QPoint(p.X, p.Y)); }
bool TRegion::RectVisible(const TRect& r) const {
  // There is no clamping here: an inverted rect gives a QRect of negative size, which is empty, so
  // the result is false.
  return FR->intersects(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top));
}
void TRegion::Offset(int dx, int dy) { FR->translate(dx, dy); }
const QRegion& TRegion::Qt() const { return *FR; }
QRegion& TRegion::Qt() { return *FR; }

// ---- recorder ----

std::vector<String> TCanvasRecorder::Filter(const String& op) const {
  std::vector<String> out;
  // A call matches when it equals op or starts with op and a space. So "Line" does not match
  // "LineTo 1 2". The calls keep their recorded order.
  const String prefix = op + ' ';
  for (const String& c : Calls)
    if (c.startsWith(prefix) || c == op) out.push_back(c);
  return out;
}

String TCanvasRecorder::Joined() const {
  QStringList l;
  for (const String& c : Calls) l << c;
  // The calls are joined with newlines and no trailing newline. No calls gives an empty string.
  return l.join('\n');
}
