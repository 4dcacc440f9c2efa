// The canvas: DrawText flag cases checked against the call recorder (exact positions and
// texts) and against pixels of an offscreen bitmap; lines, clipping, mirrored mapping and
// XOR drawing on pixels.
#include <QFontMetrics>
#include <QImage>
#include <gtest/gtest.h>
#include <cstdlib>
#include <functional>
#include <iterator>

#include "ui/Forms.h"
#include "ui/WinApi.h"

namespace {

struct RecordingCanvas {
  TCanvasRecorder rec;
  TCanvas canvas;
  RecordingCanvas() {
    canvas.SetRecorder(&rec);
    canvas.GetBrush()->SetStyle(bsClear);
  }
  std::vector<String> Texts() const { return rec.Filter("Text"); }
};

int LineHeight(TCanvas& c) { return c.GetTextMetrics().tmHeight; }

String TextCall(int x, int y, const String& s, const String& rest = String()) {
  return QString("Text %1,%2 \"%3\" color=#000000").arg(x).arg(y).arg(s) + rest;
}

TEST(DrawTextRecorder, AlignmentFlagsPlaceASingleLine) {
  RecordingCanvas rc;
  TCanvas& c = rc.canvas;
  c.GetFont()->SetColor(clBlack);
  const TRect box = Rect(10, 20, 210, 60);
  const int w = c.TextWidth("Abc"), h = LineHeight(c);
  struct Case {
    UINT flags;
    int x, y;
  } cases[] = {
      {DT_SINGLELINE | DT_NOCLIP, 10, 20},
      {DT_SINGLELINE | DT_CENTER | DT_NOCLIP, 10 + (200 - w) / 2, 20},
      {DT_SINGLELINE | DT_RIGHT | DT_NOCLIP, 210 - w, 20},
      {DT_SINGLELINE | DT_VCENTER | DT_NOCLIP, 10, 20 + (40 - h) / 2},
      {DT_SINGLELINE | DT_BOTTOM | DT_RIGHT | DT_NOCLIP, 210 - w, 60 - h},
      // Vertical alignment needs a single line.
      {DT_VCENTER | DT_NOCLIP, 10, 20},
  };
  for (const Case& k : cases) {
    rc.rec.Clear();
    TRect r = box;
    c.DrawText("Abc", r, k.flags);
    EXPECT_EQ(rc.Texts(), std::vector<String>{TextCall(k.x, k.y, "Abc")}) << std::hex << k.flags;
  }
}

TEST(DrawTextRecorder, WordBreakSplitsAtBlanksAndCalcRectMeasuresWithoutDrawing) {
  RecordingCanvas rc;
  TCanvas& c = rc.canvas;
  c.GetFont()->SetColor(clBlack);
  const int h = LineHeight(c);
  const int width = c.TextWidth("alpha beta") + 2;  // two words fit, three do not
  TRect r = Rect(0, 0, width, 100);
  c.DrawText("alpha beta gamma", r, DT_WORDBREAK | DT_NOCLIP);
  EXPECT_EQ(rc.Texts(), (std::vector<String>{TextCall(0, 0, "alpha beta"), TextCall(0, h, "gamma")}));

  rc.rec.Clear();
  TRect calc = Rect(5, 7, 5 + width, 7);
  int height = c.DrawText("alpha beta gamma", calc, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_TRUE(rc.rec.Calls.empty());
  EXPECT_EQ(height, 2 * h);
  EXPECT_EQ(calc.Bottom, 7 + 2 * h);
  EXPECT_EQ(calc.Right, 5 + c.TextWidth("alpha beta"));

  // Line breaks in the text always start new lines; a single line ignores them.
  rc.rec.Clear();
  r = Rect(0, 0, 500, 100);
  c.DrawText("one\r\ntwo\nthree", r, DT_NOCLIP);
  EXPECT_EQ(rc.Texts().size(), 3u);
  rc.rec.Clear();
  c.DrawText("one\r\ntwo", r, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_EQ(rc.Texts(), std::vector<String>{TextCall(0, 0, "onetwo")});
}

TEST(DrawTextRecorder, EndEllipsisShortensToFitAndKeepsFittingText) {
  RecordingCanvas rc;
  TCanvas& c = rc.canvas;
  const String text = "Ошибка контрольной суммы блока";
  const int width = c.TextWidth(text) / 2;
  TRect r = Rect(0, 0, width, 20);
  c.DrawText(text, r, DT_SINGLELINE | DT_END_ELLIPSIS);
  ASSERT_EQ(rc.Texts().size(), 1u);
  String drawn = rc.Texts()[0].section('"', 1, 1);
  EXPECT_TRUE(drawn.endsWith("...")) << drawn.toStdString();
  EXPECT_TRUE(text.startsWith(drawn.chopped(3)));
  EXPECT_LE(c.TextWidth(drawn), width);
  EXPECT_GT(c.TextWidth(drawn + "x"), width - c.TextWidth("x") - c.TextWidth("."));
  rc.rec.Clear();
  r = Rect(0, 0, 1000, 20);
  c.DrawText(text, r, DT_SINGLELINE | DT_END_ELLIPSIS);
  EXPECT_EQ(rc.Texts()[0].section('"', 1, 1), text);
}

TEST(DrawTextRecorder, PrefixCharactersUnderlineUnlessNoPrefix) {
  RecordingCanvas rc;
  TCanvas& c = rc.canvas;
  c.GetFont()->SetColor(clBlack);
  TRect r = Rect(0, 0, 300, 20);
  c.DrawText("&Запись && чтение", r, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_EQ(rc.Texts(), std::vector<String>{TextCall(0, 0, "Запись & чтение", " underline=0")});
  rc.rec.Clear();
  c.DrawText("&Запись", r, DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
  EXPECT_EQ(rc.Texts(), std::vector<String>{TextCall(0, 0, "&Запись")});
}

TEST(DrawTextRecorder, MarginsOfDrawTextExMoveTheTextAndNegativeOnesWidenTheBox) {
  RecordingCanvas rc;
  TCanvas& c = rc.canvas;
  c.GetFont()->SetColor(clBlack);
  const int w = c.TextWidth("X");
  TDrawTextParams p;
  p.iLeftMargin = -4;
  p.iRightMargin = -6;
  TRect r = Rect(20, 0, 60, 20);
  c.DrawTextEx("X", r, DT_SINGLELINE, &p);
  EXPECT_EQ(rc.Texts(), std::vector<String>{TextCall(16, 0, "X", " clip=16,0,66,20")});
  rc.rec.Clear();
  c.DrawTextEx("X", r, DT_SINGLELINE | DT_RIGHT, &p);
  EXPECT_EQ(rc.Texts(), std::vector<String>{TextCall(66 - w, 0, "X", " clip=16,0,66,20")});
  p.iLeftMargin = 3;
  p.iRightMargin = 2;
  TRect calc = Rect(20, 0, 60, 0);
  c.DrawTextEx("X", calc, DT_SINGLELINE | DT_CALCRECT, &p);
  EXPECT_EQ(calc.Right, 20 + 3 + w + 2);
}

TEST(DrawTextRecorder, MirroredMappingPlacesTextFromTheRightWithoutMirroringIt) {
  RecordingCanvas rc;
  TCanvas& c = rc.canvas;
  c.GetFont()->SetColor(clBlack);
  c.SetMirrored(true, 200, 50);
  const int w = c.TextWidth("abc");
  TRect r = Rect(10, 0, 100, 20);
  c.DrawText("abc", r, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_EQ(rc.Texts(), std::vector<String>{TextCall(200 - 10 - w, 0, "abc")});
  rc.rec.Clear();
  c.FillRectColor(Rect(0, 0, 10, 10), clRed);
  EXPECT_EQ(rc.rec.Calls, std::vector<String>{"FillRect 190,0,200,10 color=#FF0000"});
}

// ---- pixels ----

struct PixelCanvas {
  TBitmap bmp{100, 60};
  TCanvas* c;
  PixelCanvas() {
    c = bmp.GetCanvas();
    c->FillRectColor(Rect(0, 0, 100, 60), clWhite);
  }
  QRgb At(int x, int y) { return bmp.Image().pixel(x, y) & 0xFFFFFF; }
  bool Dark(int x, int y) { return qGray(At(x, y)) < 160; }
};

TEST(CanvasPixels, FillRectCoversExactlyItsPixelsAndLinesLeaveOutTheEndPoint) {
  PixelCanvas p;
  p.c->FillRectColor(Rect(10, 10, 20, 15), clRed);
  EXPECT_EQ(p.At(10, 10), 0xFF0000u);
  EXPECT_EQ(p.At(19, 14), 0xFF0000u);
  EXPECT_EQ(p.At(20, 14), 0xFFFFFFu);
  EXPECT_EQ(p.At(19, 15), 0xFFFFFFu);
  p.c->GetPen()->SetColor(clBlack);
  p.c->MoveTo(30, 30);
  p.c->LineTo(40, 30);
  EXPECT_EQ(p.At(30, 30), 0u);
  EXPECT_EQ(p.At(39, 30), 0u);
  EXPECT_EQ(p.At(40, 30), 0xFFFFFFu);
}

// A thin line covers its start point and leaves out its end, in every direction, alone and
// in a batch of lines; a wider pen keeps Qt's own ends.
TEST(CanvasPixels, ThinLinesCoverTheirStartAndLeaveOutTheirEndInEveryDirection) {
  struct Case { TPoint from, to; bool batch; };
  const Case cases[] = {
      {{30, 30}, {40, 30}, false}, {{40, 30}, {30, 30}, false}, {{20, 10}, {20, 25}, false},
      {{20, 25}, {20, 10}, false}, {{40, 30}, {30, 30}, true},  {{20, 25}, {20, 10}, true},
  };
  for (const Case& k : cases) {
    PixelCanvas p;
    p.c->GetPen()->SetColor(clBlack);
    if (k.batch) {
      const TPoint pts[2] = {k.from, k.to};
      const int counts[1] = {2};
      p.c->PolyPolyline(pts, counts, 1);
    } else {
      p.c->MoveTo(k.from.X, k.from.Y);
      p.c->LineTo(k.to.X, k.to.Y);
    }
    const int dx = k.to.X > k.from.X ? 1 : k.to.X < k.from.X ? -1 : 0;
    const int dy = k.to.Y > k.from.Y ? 1 : k.to.Y < k.from.Y ? -1 : 0;
    const int length = std::max(std::abs(k.to.X - k.from.X), std::abs(k.to.Y - k.from.Y));
    SCOPED_TRACE(testing::Message() << k.from.X << "," << k.from.Y << " -> " << k.to.X << "," << k.to.Y
                                    << (k.batch ? " batch" : ""));
    for (int i = 0; i < length; ++i) EXPECT_EQ(p.At(k.from.X + i * dx, k.from.Y + i * dy), 0u) << i;
    EXPECT_EQ(p.At(k.to.X, k.to.Y), 0xFFFFFFu);
    EXPECT_EQ(p.At(k.from.X - dx, k.from.Y - dy), 0xFFFFFFu);
  }
}

TEST(CanvasPixels, XorLinesAndFocusRectanglesUndoThemselves) {
  PixelCanvas p;
  p.c->FillRectColor(Rect(0, 0, 50, 50), clBlue);
  QImage before = p.bmp.Image().copy();
  p.c = p.bmp.GetCanvas();
  p.c->GetPen()->SetMode(pmXor);
  p.c->GetPen()->SetColor(clWhite);
  p.c->MoveTo(5, 0);
  p.c->LineTo(5, 40);
  EXPECT_NE(p.bmp.Image(), before);
  p.c = p.bmp.GetCanvas();
  p.c->MoveTo(5, 0);
  p.c->LineTo(5, 40);
  p.c->DrawFocusRect(Rect(2, 2, 30, 20));
  p.c = p.bmp.GetCanvas();
  p.c->DrawFocusRect(Rect(2, 2, 30, 20));
  EXPECT_EQ(p.bmp.Image(), before);
}

TEST(CanvasPixels, ClipRegionsIntersectExcludeAndRestore) {
  PixelCanvas p;
  int saved = p.c->SaveDC();
  p.c->IntersectClipRect(Rect(10, 10, 50, 50));
  p.c->ExcludeClipRect(Rect(20, 20, 30, 30));
  p.c->FillRectColor(Rect(0, 0, 100, 60), clBlack);
  EXPECT_EQ(p.At(5, 5), 0xFFFFFFu);   // outside the intersection
  EXPECT_EQ(p.At(15, 15), 0u);        // inside
  EXPECT_EQ(p.At(25, 25), 0xFFFFFFu);  // excluded
  p.c = p.bmp.GetCanvas();
  TRect clip = p.c->GetClipRect();
  EXPECT_EQ(clip.Left, 10);
  EXPECT_EQ(clip.Bottom, 50);
  p.c->RestoreDC(saved);
  EXPECT_FALSE(p.c->HasClip());
  p.c->FillRectColor(Rect(0, 0, 100, 60), clBlack);
  EXPECT_EQ(p.At(5, 5), 0u);
}

TEST(CanvasPixels, DrawTextClipsToItsRectangleAndCalcRectBoundsTheInk) {
  PixelCanvas p;
  p.c->GetFont()->SetColor(clBlack);
  p.c->GetFont()->SetHeight(-13);
  p.c->GetBrush()->SetStyle(bsClear);
  TRect r = Rect(10, 10, 40, 30);
  p.c->DrawText("ШШШШШШШШШШ", r, DT_SINGLELINE);
  bool inside = false, outside = false;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x) {
      if (!p.Dark(x, y)) continue;
      if (x >= 10 && x < 40 && y >= 10 && y < 30) inside = true;
      else outside = true;
    }
  EXPECT_TRUE(inside);
  EXPECT_FALSE(outside);

  PixelCanvas q;
  q.c->GetFont()->SetColor(clBlack);
  q.c->GetBrush()->SetStyle(bsClear);
  TRect calc = Rect(5, 5, 5, 5);
  q.c->DrawText("Мониторинг", calc, DT_SINGLELINE | DT_CALCRECT);
  q.c->DrawText("Мониторинг", calc, DT_SINGLELINE);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x)
      if (q.Dark(x, y)) {
        EXPECT_TRUE(x >= calc.Left && x < calc.Right + 1 && y >= calc.Top && y < calc.Bottom) << x << "," << y;
      }
}

TEST(CanvasPixels, DrawEdgeRaisedUsesLightTopLeftAndDarkBottomRight) {
  PixelCanvas p;
  TRect r = Rect(10, 10, 30, 30);
  p.c->DrawEdge(r, EDGE_RAISED, BF_RECT | BF_ADJUST);
  EXPECT_EQ(r, Rect(12, 12, 28, 28));
  auto rgb = [](TColor c) { return QRgb(ColorToQColor(c).rgb() & 0xFFFFFF); };
  EXPECT_EQ(p.At(15, 10), rgb(cl3DLight));
  EXPECT_EQ(p.At(15, 29), rgb(cl3DDkShadow));
  EXPECT_EQ(p.At(15, 11), rgb(clBtnHighlight));
  EXPECT_EQ(p.At(28, 15), rgb(clBtnShadow));
}

// The grids hand their lines over in batches: drawn together they must give the pixels and
// the recorded calls of the same polylines drawn one by one, whatever the pen.
TEST(CanvasPixels, PolylinesDrawnTogetherMatchTheSamePolylinesDrawnOneByOne) {
  const TPoint points[] = {Point(5, 5),   Point(50, 5),  Point(10, 2),  Point(10, 40), Point(20, 20),
                           Point(20, 20), Point(30, 10), Point(60, 10), Point(60, 30), Point(70, 5),
                           Point(2, 50),  Point(90, 50), Point(40, 45), Point(40, 55)};
  const int counts[] = {2, 2, 2, 3, 1, 2, 2};  // a crossing, a zero-length one, a bend, a lone point
  const int polylines = int(std::size(counts));
  struct Case {
    const char* name;
    TPenStyle style;
    TPenMode mode;
    int width;
    bool mirrored;
  };
  const Case cases[] = {
      {"thin solid", psSolid, pmCopy, 1, false},
      {"wide solid", psSolid, pmCopy, 3, false},
      {"dashed", psDash, pmCopy, 1, false},
      {"xor", psSolid, pmXor, 1, false},
      {"wide xor", psSolid, pmXor, 3, false},
      {"mirrored", psSolid, pmCopy, 1, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto setUp = [&](TCanvas* c) {
      if (k.mirrored) c->SetMirrored(true, 100, 60);
      c->GetPen()->SetColor(clNavy);
      c->GetPen()->SetStyle(k.style);
      c->GetPen()->SetMode(k.mode);
      c->GetPen()->SetWidth(k.width);
      c->GetPen()->SetEndCap(pecFlat);
    };
    auto oneByOne = [&](TCanvas* c) {
      int at = 0;
      for (int i = 0; i < polylines; ++i) {
        if (counts[i] >= 2) c->Polyline(points + at, counts[i]);
        at += counts[i];
      }
    };
    PixelCanvas together, single;
    setUp(together.c);
    together.c->PolyPolyline(points, counts, polylines);
    setUp(single.c);
    oneByOne(single.c);
    EXPECT_EQ(together.bmp.Image(), single.bmp.Image());
    EXPECT_NE(together.bmp.Image(), PixelCanvas().bmp.Image());

    RecordingCanvas recTogether, recSingle;
    setUp(&recTogether.canvas);
    recTogether.canvas.PolyPolyline(points, counts, polylines);
    setUp(&recSingle.canvas);
    oneByOne(&recSingle.canvas);
    EXPECT_EQ(recTogether.rec.Calls, recSingle.rec.Calls);
    EXPECT_EQ(recTogether.rec.Calls.size(), 6u);
  }
}

// A solid brush fills with its colour; hatched and bitmap brushes keep their pattern.
TEST(CanvasPixels, FillRectPaintsTheBrushItHas) {
  PixelCanvas p;
  p.c->GetBrush()->SetColor(clRed);
  p.c->FillRect(Rect(0, 0, 20, 20));
  EXPECT_EQ(p.At(0, 0), 0xFF0000u);
  EXPECT_EQ(p.At(19, 19), 0xFF0000u);
  p.c->GetBrush()->SetStyle(bsCross);
  p.c->GetBrush()->SetColor(clBlack);
  p.c->FillRect(Rect(30, 0, 60, 30));
  int dark = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 30; x < 60; ++x) dark += p.Dark(x, y) ? 1 : 0;
  EXPECT_GT(dark, 0);
  EXPECT_LT(dark, 30 * 30);
  // Back to solid after a pattern: the whole rectangle again.
  p.c->GetBrush()->SetStyle(bsSolid);
  p.c->GetBrush()->SetColor(clLime);
  p.c->FillRect(Rect(30, 0, 60, 30));
  EXPECT_EQ(p.At(31, 1), 0x00FF00u);
  EXPECT_EQ(p.At(59, 29), 0x00FF00u);
  EXPECT_EQ(p.At(60, 29), 0xFFFFFFu);
}

// The Qt font is made once and kept while the font stays the same: every change must still
// reach the text drawn next.
TEST(CanvasText, TextFollowsEveryChangeOfTheFont) {
  struct Case {
    const char* name;
    std::function<void(TFont&)> change;
    std::function<bool(const QFont&)> shows;
  };
  TFont bigUnderlined;
  bigUnderlined.SetHeight(-15);
  bigUnderlined.SetStyle(TFontStyles{fsUnderline});
  const Case cases[] = {
      {"height", [](TFont& f) { f.SetHeight(-20); }, [](const QFont& q) { return q.pixelSize() == 20; }},
      {"bold", [](TFont& f) { f.SetStyle(TFontStyles{fsBold}); }, [](const QFont& q) { return q.bold(); }},
      {"italic", [](TFont& f) { f.SetStyle(TFontStyles{fsItalic}); }, [](const QFont& q) { return q.italic(); }},
      {"name", [](TFont& f) { f.SetName("Courier New"); },
       [](const QFont& q) { return q.family() == "Liberation Mono"; }},
      {"pitch", [](TFont& f) { f.SetPitch(fpFixed); }, [](const QFont& q) { return q.fixedPitch(); }},
      {"assigned", [&](TFont& f) { f.Assign(&bigUnderlined); },
       [](const QFont& q) { return q.pixelSize() == 15 && q.underline(); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TBitmap bmp(200, 40);
    TCanvas* c = bmp.GetCanvas();
    const QFont before = c->GetFont()->ToQFont();
    const int widthBefore = c->TextWidth("MMMM");
    c->TextOut(0, 0, "MMMM");
    k.change(*c->GetFont());
    EXPECT_TRUE(k.shows(c->GetFont()->ToQFont()));
    EXPECT_FALSE(k.shows(before));
    if (QString(k.name) == "height") EXPECT_GT(c->TextWidth("MMMM"), widthBefore);
  }
}

// Text is measured only where its place or background needs the width; recording forces the
// measurement, so the same text drawn with and without a recorder must give the same pixels.
TEST(CanvasText, TextLandsOnTheSamePixelsWhetherOrNotItWasMeasured) {
  struct Case {
    const char* name;
    UINT align;
    int bkMode;
    bool mirrored;
  };
  const Case cases[] = {
      {"left, transparent", TA_LEFT | TA_TOP, TRANSPARENT, false},
      {"left, opaque", TA_LEFT | TA_TOP, OPAQUE, false},
      {"centred", TA_CENTER | TA_TOP, TRANSPARENT, false},
      {"right, baseline", TA_RIGHT | TA_BASELINE, OPAQUE, false},
      {"mirrored", TA_LEFT | TA_TOP, OPAQUE, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto draw = [&](bool recording) {
      TBitmap bmp(200, 40);
      TCanvas* c = bmp.GetCanvas();
      c->FillRectColor(Rect(0, 0, 200, 40), clWhite);
      TCanvasRecorder rec;
      if (recording) c->SetRecorder(&rec);
      if (k.mirrored) c->SetMirrored(true, 200, 40);
      c->SetTextAlign(k.align);
      c->SetBkMode(k.bkMode);
      c->SetBkColor(clYellow);
      c->TextOut(100, 20, "Wide text");
      TRect cell = Rect(10, 2, 90, 18);
      c->TextRect(cell, 12, 4, "clipped cell text that is long");
      c->SetRecorder(nullptr);
      return bmp.Image().copy();
    };
    EXPECT_EQ(draw(true), draw(false));
  }
}

}  // namespace
