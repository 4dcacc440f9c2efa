// Texts the canvas keeps shaped: a text drawn again comes from what was kept, and every pixel is
// the one the painter draws from the text itself; the cache stays bounded.
#include "ui/CanvasShapedText.h"

#include "ui/Forms.h"
#include "ui/WinApi.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

struct TFontCase {
  const char* Name;
  int Height;
  TFontStyles Style;
};

struct TDrawCase {
  String Text;
  UINT Align;
  bool Opaque;   // ETO_OPAQUE with the rectangle's background
  bool Clipped;  // ETO_CLIPPED to a rectangle narrower than the text may be
  TColor Color;
};

constexpr int kWidth = 260;
constexpr int kHeight = 40;
const TRect kBox = Rect(20, 8, 180, 30);

QImage Blank() {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// The run as the painter draws it from the text, shaped for this drawing alone: placed by its
// width from the right edge or the centre, the background filled and the clip set first.
QImage DrawnByThePainter(const TFontCase& f, const TDrawCase& d, int x, int y) {
  TFont font;
  font.SetName(f.Name);
  font.SetHeight(f.Height);
  font.SetStyle(f.Style);
  const QFont qfont = font.ToQFont();
  const QFontMetrics fm(qfont);
  QImage image = Blank();
  QPainter p(&image);
  const QRect box(kBox.Left, kBox.Top, kBox.Width(), kBox.Height());
  if (d.Opaque) p.fillRect(box, ColorToQColor(clYellow));
  if (d.Text.isEmpty()) return image;
  if (d.Clipped) p.setClipRect(box);
  const int width = fm.horizontalAdvance(d.Text);
  const int left = (d.Align & TA_CENTER) == TA_CENTER ? x - width / 2 : (d.Align & TA_RIGHT) ? x - width : x;
  p.setFont(qfont);
  p.setPen(ColorToQColor(d.Color));
  p.drawText(QPoint(left, y + fm.ascent()), d.Text);
  return image;
}

void DrawOnCanvas(TCanvas& canvas, QImage& image, const TFontCase& f, const TDrawCase& d, int x, int y) {
  QPainter p(&image);
  canvas.AttachPainter(&p);
  canvas.GetFont()->SetName(f.Name);
  canvas.GetFont()->SetHeight(f.Height);
  canvas.GetFont()->SetStyle(f.Style);
  canvas.GetFont()->SetColor(d.Color);
  canvas.GetBrush()->SetColor(clYellow);
  canvas.GetBrush()->SetStyle(d.Opaque ? bsSolid : bsClear);  // a clear brush draws no text background
  canvas.SetTextAlign(d.Align);
  UINT options = 0;
  if (d.Opaque) options |= ETO_OPAQUE;
  if (d.Clipped) options |= ETO_CLIPPED;
  canvas.ExtTextOut(x, y, options, &kBox, d.Text);
  canvas.ReleasePainter();
}

struct CanvasShapedTextTest : ::testing::Test {
  void SetUp() override { InitializeForms(); }
};

TEST_F(CanvasShapedTextTest, AKeptTextDrawsThePixelsOfTheTextShapedAnew) {
  const TFontCase fonts[] = {
      {"MS Sans Serif", -11, {}},
      {"Tahoma", -13, TFontStyles{fsBold}},
      {"Arial", -12, TFontStyles{fsItalic, fsUnderline}},
      {"Courier New", -14, TFontStyles{fsStrikeOut}},
  };
  const String longText = String("Напряжение защиты U=12,53 В; Ток I=0,87 A. ").repeated(6);
  const TDrawCase draws[] = {
      {"  Чтение RAM", TA_LEFT | TA_TOP, false, false, clBlack},
      {"Цикл: 1234", TA_LEFT | TA_TOP, true, true, clNavy},
      {"12,53", TA_RIGHT | TA_TOP, true, true, clBlack},
      {"Потенциал Ref mV", TA_CENTER | TA_TOP, false, true, clRed},
      {"MiXeD Регистр тЕкСт", TA_RIGHT | TA_TOP, false, false, clGreen},
      {"trailing blanks  ", TA_RIGHT | TA_TOP, true, true, clBlack},
      {longText, TA_LEFT | TA_TOP, true, true, clBlack},
      {longText, TA_RIGHT | TA_TOP, false, true, clMaroon},
      {"", TA_LEFT | TA_TOP, true, true, clBlack},
      {"W", TA_CENTER | TA_TOP, true, false, clBlack},
  };
  const int x = 100, y = 10;
  TCanvas canvas;
  for (const TFontCase& f : fonts)
    for (const TDrawCase& d : draws) {
      const QImage expected = DrawnByThePainter(f, d, x, y);
      QImage first = Blank();
      DrawOnCanvas(canvas, first, f, d, x, y);  // shaped now and kept
      // Other texts in between, in the same font and another.
      QImage scratch = Blank();
      DrawOnCanvas(canvas, scratch, f, {"другой текст", TA_LEFT | TA_TOP, false, false, clBlack}, x, y);
      DrawOnCanvas(canvas, scratch, fonts[0], {"other", TA_RIGHT | TA_TOP, false, false, clBlack}, x, y);
      QImage again = Blank();
      DrawOnCanvas(canvas, again, f, d, x, y);  // from what was kept
      const std::string what =
          std::string(f.Name) + " \"" + d.Text.left(20).toStdString() + "\" align " + std::to_string(d.Align);
      EXPECT_TRUE(first == expected) << what;
      EXPECT_TRUE(again == expected) << what;
    }
}

TEST_F(CanvasShapedTextTest, KeepsTheRecentTextsAndStaysBounded) {
  TShapedTextCache cache;
  TFont font;
  const QFont qfont = font.ToQFont();
  const TShapedTextCache::TShaped* kept = &cache.Get("Цикл: 1", qfont);
  EXPECT_EQ(&cache.Get("Цикл: 1", QFont(qfont)), kept) << "found by the font's value";
  EXPECT_EQ(kept->Width, QFontMetrics(qfont).horizontalAdvance("Цикл: 1"));
  // A text in use all along stays kept (the same shaped text) while thousands of others pass.
  for (int i = 2; i < 3000; ++i) {
    cache.Get(String("Цикл: %1").arg(i), qfont);
    EXPECT_LE(cache.Size(), 2 * TShapedTextCache::kGeneration);
    if (i % 50 == 0) EXPECT_EQ(&cache.Get("Цикл: 1", qfont), kept) << i;
  }
  // The same text in another font is a text of its own.
  TFont bold;
  bold.SetStyle(TFontStyles{fsBold});
  const TShapedTextCache::TShaped& inBold = cache.Get("Цикл: 1", bold.ToQFont());
  EXPECT_NE(&inBold, kept);
  EXPECT_GT(inBold.Width, 0);
}

// A text asked for the first time is only noted, and shaped and kept when it comes again; its
// width is the one a kept shaping gives, whether it is kept yet or not.
TEST_F(CanvasShapedTextTest, ATextIsKeptFromItsSecondTime) {
  TShapedTextCache cache;
  TFont font;
  const QFont qfont = font.ToQFont();
  const String texts[] = {"Цикл: 1211", "12,53", "MiXeD Регистр тЕкСт"};
  for (const String& text : texts) {
    SCOPED_TRACE(text.toStdString());
    const int measured = cache.Width(text, qfont);
    EXPECT_EQ(cache.GetIfSeenBefore(text, qfont), nullptr);
    const TShapedTextCache::TShaped* kept = cache.GetIfSeenBefore(text, qfont);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(cache.GetIfSeenBefore(text, qfont), kept);
    EXPECT_EQ(&cache.Get(text, qfont), kept);
    EXPECT_EQ(kept->Width, measured);
    EXPECT_EQ(cache.Width(text, qfont), measured);
  }
  // Thousands of texts seen once each keep nothing and stay bounded.
  const size_t before = cache.Size();
  for (int i = 0; i < 3000; ++i) EXPECT_EQ(cache.GetIfSeenBefore(String("Цикл: %1").arg(100000 + i), qfont), nullptr);
  EXPECT_EQ(cache.Size(), before);
}

// A run placed from its right edge is measured and drawn from one shaping, even the first time
// its text comes: the width is that shaping's, and the shaping drawn is the one kept when the
// text comes again, not a second one.
TEST_F(CanvasShapedTextTest, AMeasuredTextIsShapedOnceForItsWidthAndItsDrawing) {
  TShapedTextCache cache;
  const QFont qfont = TFont().ToQFont();
  const String texts[] = {"Цикл: 4711", "-0,87", "MiXeD Регистр"};
  for (const String& text : texts) {
    SCOPED_TRACE(text.toStdString());
    const size_t keptBefore = cache.Size();
    const int width = cache.Width(text, qfont);  // a panel's check measures the new text
    EXPECT_EQ(width, QFontMetrics(qfont).horizontalAdvance(text));
    const TShapedTextCache::TShaped* drawn = &cache.GetMeasured(text, qfont);
    EXPECT_EQ(drawn->Width, width);
    EXPECT_EQ(cache.Size(), keptBefore) << "a text come once is not kept";
    EXPECT_EQ(&cache.GetMeasured(text, qfont), drawn) << "kept from the shaping drawn, not shaped anew";
    EXPECT_EQ(cache.Size(), keptBefore + 1);
    EXPECT_EQ(&cache.Get(text, qfont), drawn);
  }
  // A held text that another new text has replaced is shaped anew when it comes again.
  const int first = cache.GetMeasured("12,53", qfont).Width;
  cache.GetMeasured("99,99", qfont);
  EXPECT_EQ(cache.GetMeasured("12,53", qfont).Width, first);
  EXPECT_EQ(cache.Width("12,53", qfont), first);
}

}  // namespace
