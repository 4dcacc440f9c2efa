// The canvas: DrawText flag cases checked against the call recorder (exact positions and
// texts) and against pixels of an offscreen bitmap; lines, clipping, mirrored mapping and
// XOR drawing on pixels.
#include "ui/Forms.h"
#include "ui/WinApi.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iterator>

namespace {

// Pairs a canvas with a call recorder so that each drawing call is kept as one line of text. The
// constructor makes the brush clear before any test draws, so every test starts from a clear
// brush. Texts keeps only the recorded lines that Filter picks out for "Text".
struct TRecordingCanvas {
  TCanvasRecorder Rec;
  TCanvas Canvas;
  TRecordingCanvas() {
    Canvas.SetRecorder(&Rec);
    Canvas.GetBrush()->SetStyle(bsClear);
  }
  std::vector<String> Texts() const { return Rec.Filter("Text"); }
};

// The font's tmHeight is the step from one wrapped line to the next, and the height that vertical
// centring and bottom alignment subtract from the box.
int LineHeight(TCanvas& c) { return c.GetTextMetrics().tmHeight; }

// Builds the exact line the recorder is expected to log for a black text. TextCall(0, 14, "gamma")
// gives: Text 0,14 "gamma" color=#000000. Extra details such as " underline=0" or "
// clip=16,0,66,20" are passed in rest and appended unchanged.
String TextCall(int x, int y, const String& s, const String& rest = String()) {
  return QString("Text %1,%2 \"%3\" color=#000000").arg(x).arg(y).arg(s) + rest;
}

// The box spans 200 by 40 pixels from (10,20). With a text width of 20, centring gives x = 10 +
// (200 - 20) / 2 = 100, and right alignment gives x = 210 - 20 = 190. Bottom alignment puts the
// top of the line at 60 - h.
TEST(DrawTextRecorder, AlignmentFlagsPlaceASingleLine) {
  TRecordingCanvas rc;
  TCanvas& c = rc.Canvas;
  c.GetFont()->SetColor(clBlack);
  const TRect box = Rect(10, 20, 210, 60);
  const int w = c.TextWidth("Abc"), h = LineHeight(c);
  struct TCase {
    UINT Flags;
    int X, Y;
  } cases[] = {
      {DT_SINGLELINE | DT_NOCLIP, 10, 20},
      {DT_SINGLELINE | DT_CENTER | DT_NOCLIP, 10 + (200 - w) / 2, 20},
      {DT_SINGLELINE | DT_RIGHT | DT_NOCLIP, 210 - w, 20},
      {DT_SINGLELINE | DT_VCENTER | DT_NOCLIP, 10, 20 + (40 - h) / 2},
      {DT_SINGLELINE | DT_BOTTOM | DT_RIGHT | DT_NOCLIP, 210 - w, 60 - h},
      // Vertical alignment needs a single line.
      {DT_VCENTER | DT_NOCLIP, 10, 20},
  };
  // The recorder is cleared for each case, so Texts holds only that case's call. r is a fresh copy
  // of box each time, so whatever DrawText does with the rectangle it is given cannot carry over
  // into the next case.
  for (const TCase& k : cases) {
    rc.Rec.Clear();
    TRect r = box;
    c.DrawText("Abc", r, k.Flags);
    // The flags are printed in hex on failure, so the DT_ bits of the failing case can be read
    // directly.
    EXPECT_EQ(rc.Texts(), std::vector<String>{TextCall(k.X, k.Y, "Abc")}) << std::hex << k.Flags;
  }
}

TEST(DrawTextRecorder, WordBreakSplitsAtBlanksAndCalcRectMeasuresWithoutDrawing) {
  TRecordingCanvas rc;
  TCanvas& c = rc.Canvas;
  c.GetFont()->SetColor(clBlack);
  const int h = LineHeight(c);
  // The extra 2 pixels let "alpha beta" fit on one line while "gamma" has to go to a second line
  // one line height lower.
  const int width = c.TextWidth("alpha beta") + 2;  // two words fit, three do not
  TRect r = Rect(0, 0, width, 100);
  c.DrawText("alpha beta gamma", r, DT_WORDBREAK | DT_NOCLIP);
  EXPECT_EQ(rc.Texts(), (std::vector<String>{TextCall(0, 0, "alpha beta"), TextCall(0, h, "gamma")}));

  rc.Rec.Clear();
  // The rectangle starts with zero height. DT_CALCRECT must return the height of both lines, move
  // Bottom down by that much, and bring Right in to the width of the widest line, all without
  // recording any drawing call.
  TRect calc = Rect(5, 7, 5 + width, 7);
  int height = c.DrawText("alpha beta gamma", calc, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_TRUE(rc.Rec.Calls.empty());
  EXPECT_EQ(height, 2 * h);
  EXPECT_EQ(calc.Bottom, 7 + 2 * h);
  EXPECT_EQ(calc.Right, 5 + c.TextWidth("alpha beta"));

  // Line breaks in the text always start new lines; a single line ignores them.
  rc.Rec.Clear();
  // CRLF and a bare LF each start a line here, giving three calls. With DT_SINGLELINE the break
  // characters are dropped and the words are joined as "onetwo".
  r = Rect(0, 0, 500, 100);
  c.DrawText("one\r\ntwo\nthree", r, DT_NOCLIP);
  EXPECT_EQ(rc.Texts().size(), 3u);
  rc.Rec.Clear();
  c.DrawText("one\r\ntwo", r, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_EQ(rc.Texts(), std::vector<String>{TextCall(0, 0, "onetwo")});
}

TEST(DrawTextRecorder, EndEllipsisShortensToFitAndKeepsFittingText) {
  TRecordingCanvas rc;
  TCanvas& c = rc.Canvas;
  const String text = "Ошибка контрольной суммы блока";
  // Half the full width forces the text to be shortened with an ellipsis.
  const int width = c.TextWidth(text) / 2;
  TRect r = Rect(0, 0, width, 20);
  c.DrawText(text, r, DT_SINGLELINE | DT_END_ELLIPSIS);
  ASSERT_EQ(rc.Texts().size(), 1u);
  // section('"', 1, 1) takes the drawn text from between the quotes of the recorded line.
  String drawn = rc.Texts()[0].section('"', 1, 1);
  EXPECT_TRUE(drawn.endsWith("...")) << drawn.toStdString();
  // Removing the three dots must leave a prefix of the original text, so the text is cut only at
  // its end.
  EXPECT_TRUE(text.startsWith(drawn.chopped(3)));
  EXPECT_LE(c.TextWidth(drawn), width);
  // A lower bound that keeps the cut from going too far: one more character added to the drawn
  // text must come within the width of an "x" and a "." of the box width.
  EXPECT_GT(c.TextWidth(drawn + "x"), width - c.TextWidth("x") - c.TextWidth("."));
  rc.Rec.Clear();
  r = Rect(0, 0, 1000, 20);
  c.DrawText(text, r, DT_SINGLELINE | DT_END_ELLIPSIS);
  // At 1000 pixels the whole text fits, and it must be drawn unshortened with no ellipsis.
  EXPECT_EQ(rc.Texts()[0].section('"', 1, 1), text);
}

TEST(DrawTextRecorder, PrefixCharactersUnderlineUnlessNoPrefix) {
  TRecordingCanvas rc;
  TCanvas& c = rc.Canvas;
  c.GetFont()->SetColor(clBlack);
  TRect r = Rect(0, 0, 300, 20);
  // The single ampersand is removed and marks the next character, the first one drawn, for
  // underlining ("underline=0"). The doubled "&&" becomes one literal "&". With DT_NOPREFIX the
  // text is drawn exactly as given.
  c.DrawText("&Запись && чтение", r, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_EQ(rc.Texts(), std::vector<String>{TextCall(0, 0, "Запись & чтение", " underline=0")});
  rc.Rec.Clear();
  c.DrawText("&Запись", r, DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
  EXPECT_EQ(rc.Texts(), std::vector<String>{TextCall(0, 0, "&Запись")});
}

TEST(DrawTextRecorder, MarginsOfDrawTextExMoveTheTextAndNegativeOnesWidenTheBox) {
  TRecordingCanvas rc;
  TCanvas& c = rc.Canvas;
  c.GetFont()->SetColor(clBlack);
  const int w = c.TextWidth("X");
  // Negative margins widen the box: the left edge moves from 20 to 16 and the right edge from 60
  // to 66. Without DT_NOCLIP the recorded clip is that widened box, 16,0,66,20. Right alignment
  // therefore places the text at 66 - w.
  TDrawTextParams p;
  p.iLeftMargin = -4;
  p.iRightMargin = -6;
  TRect r = Rect(20, 0, 60, 20);
  c.DrawTextEx("X", r, DT_SINGLELINE, &p);
  EXPECT_EQ(rc.Texts(), std::vector<String>{TextCall(16, 0, "X", " clip=16,0,66,20")});
  rc.Rec.Clear();
  c.DrawTextEx("X", r, DT_SINGLELINE | DT_RIGHT, &p);
  EXPECT_EQ(rc.Texts(), std::vector<String>{TextCall(66 - w, 0, "X", " clip=16,0,66,20")});
  p.iLeftMargin = 3;
  p.iRightMargin = 2;
  // With positive margins of 3 and 2, DT_CALCRECT adds both margins around the measured width:
  // Right = 20 + 3 + w + 2.
  TRect calc = Rect(20, 0, 60, 0);
  c.DrawTextEx("X", calc, DT_SINGLELINE | DT_CALCRECT, &p);
  EXPECT_EQ(calc.Right, 20 + 3 + w + 2);
}

TEST(DrawTextRecorder, MirroredMappingPlacesTextFromTheRightWithoutMirroringIt) {
  TRecordingCanvas rc;
  TCanvas& c = rc.Canvas;
  c.GetFont()->SetColor(clBlack);
  // Mirroring over a width of 200 maps x to 200 - x. The box's left edge at 10 becomes 190, so the
  // text starts at 190 - w and reads left to right. The fill of 0..10 lands on 190..200.
  c.SetMirrored(true, 200, 50);
  const int w = c.TextWidth("abc");
  TRect r = Rect(10, 0, 100, 20);
  c.DrawText("abc", r, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_EQ(rc.Texts(), std::vector<String>{TextCall(200 - 10 - w, 0, "abc")});
  rc.Rec.Clear();
  c.FillRectColor(Rect(0, 0, 10, 10), clRed);
  EXPECT_EQ(rc.Rec.Calls, std::vector<String>{"FillRect 190,0,200,10 color=#FF0000"});
}

// ---- pixels ----

struct TPixelCanvas {
  // A 100 by 60 bitmap is filled white first, so anything drawn on it differs from the background.
  // C is the canvas the bitmap hands out.
  TBitmap Bmp{100, 60};
  TCanvas* C;
  TPixelCanvas() {
    C = Bmp.GetCanvas();
    C->FillRectColor(Rect(0, 0, 100, 60), clWhite);
  }
  // The alpha byte is masked off so pixels compare as plain 0xRRGGBB values. Dark uses a grey
  // level below 160, which also counts the soft edge pixels of text.
  QRgb At(int x, int y) { return Bmp.Image().pixel(x, y) & 0xFFFFFF; }
  bool Dark(int x, int y) { return qGray(At(x, y)) < 160; }
};

// Rectangles exclude their right and bottom edges: 10..19 and 10..14 are red, while column 20 and
// row 15 stay white. The same rule applies to lines: 30..39 is black and 40 stays white.
TEST(CanvasPixels, FillRectCoversExactlyItsPixelsAndLinesLeaveOutTheEndPoint) {
  TPixelCanvas p;
  p.C->FillRectColor(Rect(10, 10, 20, 15), clRed);
  EXPECT_EQ(p.At(10, 10), 0xFF0000u);
  EXPECT_EQ(p.At(19, 14), 0xFF0000u);
  EXPECT_EQ(p.At(20, 14), 0xFFFFFFu);
  EXPECT_EQ(p.At(19, 15), 0xFFFFFFu);
  p.C->GetPen()->SetColor(clBlack);
  p.C->MoveTo(30, 30);
  p.C->LineTo(40, 30);
  EXPECT_EQ(p.At(30, 30), 0u);
  EXPECT_EQ(p.At(39, 30), 0u);
  EXPECT_EQ(p.At(40, 30), 0xFFFFFFu);
}

// A thin line covers its start point and leaves out its end, in every direction, alone and
// in a batch of lines; a wider pen keeps Qt's own ends.
TEST(CanvasPixels, ThinLinesCoverTheirStartAndLeaveOutTheirEndInEveryDirection) {
  // Each case runs right, left, down or up, either alone or as a single two-point PolyPolyline.
  // The batch cases cover the reversed directions, where the end point would fall on the other
  // side.
  struct TCase { TPoint From, To; bool Batch; };
  const TCase cases[] = {
      {{30, 30}, {40, 30}, false}, {{40, 30}, {30, 30}, false}, {{20, 10}, {20, 25}, false},
      {{20, 25}, {20, 10}, false}, {{40, 30}, {30, 30}, true},  {{20, 25}, {20, 10}, true},
  };
  for (const TCase& k : cases) {
    TPixelCanvas p;
    p.C->GetPen()->SetColor(clBlack);
    if (k.Batch) {
      const TPoint pts[2] = {k.From, k.To};
      const int counts[1] = {2};
      p.C->PolyPolyline(pts, counts, 1);
    } else {
      p.C->MoveTo(k.From.X, k.From.Y);
      p.C->LineTo(k.To.X, k.To.Y);
    }
    // dx and dy are unit steps toward the end point, and length is the longer extent. For example,
    // From 40,30 To 30,30 gives dx = -1 and length 10. Pixels 40 down to 31 must be black, 30 must
    // stay white, and 41, one step before the start, must also stay white.
    const int dx = k.To.X > k.From.X ? 1 : k.To.X < k.From.X ? -1 : 0;
    const int dy = k.To.Y > k.From.Y ? 1 : k.To.Y < k.From.Y ? -1 : 0;
    const int length = std::max(std::abs(k.To.X - k.From.X), std::abs(k.To.Y - k.From.Y));
    SCOPED_TRACE(testing::Message() << k.From.X << "," << k.From.Y << " -> " << k.To.X << "," << k.To.Y
                                    << (k.Batch ? " batch" : ""));
    for (int i = 0; i < length; ++i) EXPECT_EQ(p.At(k.From.X + i * dx, k.From.Y + i * dy), 0u) << i;
    EXPECT_EQ(p.At(k.To.X, k.To.Y), 0xFFFFFFu);
    EXPECT_EQ(p.At(k.From.X - dx, k.From.Y - dy), 0xFFFFFFu);
  }
}

// Drawing the same white xor line twice, and then the same focus rectangle twice, must restore the
// blue image exactly. The second line is drawn without setting the pen again, so the xor mode must
// still hold on the canvas that GetCanvas returns next.
TEST(CanvasPixels, XorLinesAndFocusRectanglesUndoThemselves) {
  TPixelCanvas p;
  p.C->FillRectColor(Rect(0, 0, 50, 50), clBlue);
  QImage before = p.Bmp.Image().copy();
  p.C = p.Bmp.GetCanvas();
  p.C->GetPen()->SetMode(pmXor);
  p.C->GetPen()->SetColor(clWhite);
  p.C->MoveTo(5, 0);
  p.C->LineTo(5, 40);
  EXPECT_NE(p.Bmp.Image(), before);
  p.C = p.Bmp.GetCanvas();
  p.C->MoveTo(5, 0);
  p.C->LineTo(5, 40);
  p.C->DrawFocusRect(Rect(2, 2, 30, 20));
  p.C = p.Bmp.GetCanvas();
  p.C->DrawFocusRect(Rect(2, 2, 30, 20));
  EXPECT_EQ(p.Bmp.Image(), before);
}

// The clip is the intersection 10..50 minus the hole 20..30. A full black fill then reaches
// (15,15) but not (5,5) or (25,25). The clip bounds must still read 10..50 from the canvas fetched
// again, and RestoreDC must remove both clip steps.
TEST(CanvasPixels, ClipRegionsIntersectExcludeAndRestore) {
  TPixelCanvas p;
  int saved = p.C->SaveDC();
  p.C->IntersectClipRect(Rect(10, 10, 50, 50));
  p.C->ExcludeClipRect(Rect(20, 20, 30, 30));
  p.C->FillRectColor(Rect(0, 0, 100, 60), clBlack);
  EXPECT_EQ(p.At(5, 5), 0xFFFFFFu);   // outside the intersection
  EXPECT_EQ(p.At(15, 15), 0u);        // inside
  EXPECT_EQ(p.At(25, 25), 0xFFFFFFu);  // excluded
  p.C = p.Bmp.GetCanvas();
  TRect clip = p.C->GetClipRect();
  EXPECT_EQ(clip.Left, 10);
  EXPECT_EQ(clip.Bottom, 50);
  p.C->RestoreDC(saved);
  EXPECT_FALSE(p.C->HasClip());
  p.C->FillRectColor(Rect(0, 0, 100, 60), clBlack);
  EXPECT_EQ(p.At(5, 5), 0u);
}

// The painter's clip is made of two 40-pixel blocks with a gap between them at x 40..60.
// RectVisible must give false for anything in the gap or below y 40. When the canvas's own clip
// 30..70 is added, a rectangle must lie inside both clips to count as visible.
TEST(CanvasPixels, RectVisibleMeetsThePaintRegionAndTheCanvasOwnClip) {
  QImage image(100, 60, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setClipRegion(QRegion(0, 0, 40, 40) + QRegion(60, 0, 40, 40));  // a paint event's region
  TCanvas canvas;
  canvas.AttachPainter(&painter);
  struct TCase {
    const char* What;
    TRect R;
    bool OwnClip;
    bool Visible;
  };
  const TCase cases[] = {
      {"inside the paint region", Rect(5, 5, 10, 10), false, true},
      {"between the region's parts", Rect(45, 5, 55, 10), false, false},
      {"reaching into the region", Rect(35, 5, 45, 10), false, true},
      {"below the region", Rect(5, 45, 10, 50), false, false},
      {"inside both clips", Rect(32, 5, 38, 10), true, true},
      {"in the own clip, outside the region", Rect(45, 5, 55, 10), true, false},
      {"in the region, outside the own clip", Rect(5, 5, 10, 10), true, false},
  };
  for (const TCase& c : cases) {
    // Each case saves and restores, so an own clip set in one case does not reach the next.
    const int saved = canvas.SaveDC();
    if (c.OwnClip) canvas.IntersectClipRect(Rect(30, 0, 70, 60));
    EXPECT_EQ(canvas.RectVisible(c.R), c.Visible) << c.What;
    canvas.RestoreDC(saved);
  }
  canvas.ReleasePainter();
}

// Ten wide letters are far wider than the 30-pixel rectangle. Without DT_NOCLIP, DrawText must
// clip them, so dark pixels may appear inside 10..40 by 10..30 but nowhere else.
TEST(CanvasPixels, DrawTextClipsToItsRectangleAndCalcRectBoundsTheInk) {
  TPixelCanvas p;
  p.C->GetFont()->SetColor(clBlack);
  p.C->GetFont()->SetHeight(-13);
  p.C->GetBrush()->SetStyle(bsClear);
  TRect r = Rect(10, 10, 40, 30);
  p.C->DrawText("ШШШШШШШШШШ", r, DT_SINGLELINE);
  bool inside = false, outside = false;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x) {
      if (!p.Dark(x, y)) continue;
      if (x >= 10 && x < 40 && y >= 10 && y < 30) inside = true;
      else outside = true;
    }
  EXPECT_TRUE(inside);
  EXPECT_FALSE(outside);

  TPixelCanvas q;
  q.C->GetFont()->SetColor(clBlack);
  q.C->GetBrush()->SetStyle(bsClear);
  // Starting from an empty rectangle at (5,5), DT_CALCRECT grows it to the text's size. The text
  // is then drawn in that rectangle, and all of its ink must fall inside, with one extra column
  // allowed at the right edge.
  TRect calc = Rect(5, 5, 5, 5);
  q.C->DrawText("Мониторинг", calc, DT_SINGLELINE | DT_CALCRECT);
  q.C->DrawText("Мониторинг", calc, DT_SINGLELINE);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x)
      if (q.Dark(x, y)) {
        EXPECT_TRUE(x >= calc.Left && x < calc.Right + 1 && y >= calc.Top && y < calc.Bottom) << x << "," << y;
      }
}

// A raised edge is two pixels deep, so BF_ADJUST shrinks 10..30 to 12..28. The outer ring is light
// at the top and dark shadow at the bottom (row 29). The inner ring is highlight at row 11 and
// shadow at column 28.
TEST(CanvasPixels, DrawEdgeRaisedUsesLightTopLeftAndDarkBottomRight) {
  TPixelCanvas p;
  TRect r = Rect(10, 10, 30, 30);
  p.C->DrawEdge(r, EDGE_RAISED, BF_RECT | BF_ADJUST);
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
  // The counts add up to 14 and cover seven polylines: a horizontal line, a vertical line crossing
  // it, a zero-length segment at (20,20), a three-point bend, a lone point at (70,5), and two more
  // lines.
  const TPoint points[] = {Point(5, 5),   Point(50, 5),  Point(10, 2),  Point(10, 40), Point(20, 20),
                           Point(20, 20), Point(30, 10), Point(60, 10), Point(60, 30), Point(70, 5),
                           Point(2, 50),  Point(90, 50), Point(40, 45), Point(40, 55)};
  const int counts[] = {2, 2, 2, 3, 1, 2, 2};  // a crossing, a zero-length one, a bend, a lone point
  const int polylines = int(std::size(counts));
  struct TCase {
    const char* Name;
    TPenStyle Style;
    TPenMode Mode;
    int Width;
    bool Mirrored;
  };
  const TCase cases[] = {
      {"thin solid", psSolid, pmCopy, 1, false},
      {"wide solid", psSolid, pmCopy, 3, false},
      {"dashed", psDash, pmCopy, 1, false},
      {"xor", psSolid, pmXor, 1, false},
      {"wide xor", psSolid, pmXor, 3, false},
      {"mirrored", psSolid, pmCopy, 1, true},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    // The same pen, and mirroring when a case asks for it, is set on each canvas before it draws,
    // so the only difference between the two is batched versus single drawing.
    auto setUp = [&](TCanvas* c) {
      if (k.Mirrored) c->SetMirrored(true, 100, 60);
      c->GetPen()->SetColor(clNavy);
      c->GetPen()->SetStyle(k.Style);
      c->GetPen()->SetMode(k.Mode);
      c->GetPen()->SetWidth(k.Width);
      c->GetPen()->SetEndCap(pecFlat);
    };
    // Polylines with fewer than two points are skipped but their points are still passed over.
    // This is why both ways must record 6 calls for the 7 polylines.
    auto oneByOne = [&](TCanvas* c) {
      int at = 0;
      for (int i = 0; i < polylines; ++i) {
        if (counts[i] >= 2) c->Polyline(points + at, counts[i]);
        at += counts[i];
      }
    };
    TPixelCanvas together, single;
    setUp(together.C);
    together.C->PolyPolyline(points, counts, polylines);
    setUp(single.C);
    oneByOne(single.C);
    EXPECT_EQ(together.Bmp.Image(), single.Bmp.Image());
    // Comparing against a fresh blank canvas rules out a pass in which both ways drew nothing.
    EXPECT_NE(together.Bmp.Image(), TPixelCanvas().Bmp.Image());

    TRecordingCanvas recTogether, recSingle;
    setUp(&recTogether.Canvas);
    recTogether.Canvas.PolyPolyline(points, counts, polylines);
    setUp(&recSingle.Canvas);
    oneByOne(&recSingle.Canvas);
    EXPECT_EQ(recTogether.Rec.Calls, recSingle.Rec.Calls);
    EXPECT_EQ(recTogether.Rec.Calls.size(), 6u);
  }
}

// Thin solid lines are filled as one-pixel spans rather than stroked: the pixels must be those
// Qt's own line gives, drawn line by line with the pen the canvas would set up, for every
// direction, a bend, a diagonal and a clip that cuts them; wide and dotted pens are checked on
// the same reference.
TEST(CanvasPixels, LinesMatchQtsOwnStrokesLineByLine) {
  struct TPenCase {
    const char* Name;
    int Width;
    TPenStyle Style;
    TPenEndCap Cap;
  };
  // Each pen is drawn with and without a clip that cuts the runs. The runs are drawn with MoveTo
  // and LineTo, so a bend shares its corner point between two segments.
  const TPenCase pens[] = {{"thin", 1, psSolid, pecRound},
                       {"thin flat", 1, psSolid, pecFlat},
                       {"two pixels flat", 2, psSolid, pecFlat},
                       {"dotted", 1, psDot, pecRound}};
  // Runs of points: across both ways, down both ways, a bend and a diagonal.
  const std::vector<std::vector<TPoint>> runs = {{Point(5, 5), Point(60, 5)},   {Point(70, 12), Point(8, 12)},
                                                 {Point(30, 2), Point(30, 50)}, {Point(40, 55), Point(40, 3)},
                                                 {Point(50, 20), Point(90, 20), Point(90, 45), Point(55, 45)},
                                                 {Point(10, 30), Point(25, 50)}};
  const TRect clips[] = {Rect(0, 0, 100, 60), Rect(20, 8, 75, 40)};
  for (const TPenCase& pen : pens) {
    for (const TRect& clip : clips) {
      SCOPED_TRACE(testing::Message() << pen.Name << " clip " << clip.Left << "," << clip.Top);
      TPixelCanvas canvas;
      TCanvas* c = canvas.C;
      c->IntersectClipRect(clip);
      c->GetPen()->SetColor(clNavy);
      c->GetPen()->SetWidth(pen.Width);
      c->GetPen()->SetStyle(pen.Style);
      c->GetPen()->SetEndCap(pen.Cap);
      for (const auto& run : runs) {
        c->MoveTo(run[0].X, run[0].Y);
        for (size_t i = 1; i < run.size(); ++i) c->LineTo(run[i].X, run[i].Y);
      }

      QImage reference(100, 60, QImage::Format_RGB32);
      reference.fill(Qt::white);
      QPainter q(&reference);
      q.setClipRect(QRect(clip.Left, clip.Top, clip.Right - clip.Left, clip.Bottom - clip.Top));
      QPen qp(ColorToQColor(clNavy));
      // The reference pen follows the rules the comparison expects: width 0 (a cosmetic pen) for
      // thin pens, a 1-on 1-off dash for dots, and round caps only for wide pens that are not
      // flat. Joins are mitred.
      qp.setWidth(pen.Width <= 1 ? 0 : pen.Width);
      if (pen.Style == psDot) qp.setDashPattern({1, 1});
      qp.setCapStyle(pen.Width > 1 && pen.Cap != pecFlat ? Qt::RoundCap : Qt::FlatCap);
      qp.setJoinStyle(Qt::MiterJoin);
      q.setPen(qp);
      for (const auto& run : runs)
        for (size_t i = 1; i < run.size(); ++i) {
          TPoint a = run[i - 1], b = run[i];
          // A thin line leaves out its end point: Qt leaves out the right or bottom end.
          if (pen.Width <= 1 && a.Y == b.Y && b.X < a.X) a.X += 1, b.X += 1;
          if (pen.Width <= 1 && a.X == b.X && b.Y < a.Y) a.Y += 1, b.Y += 1;
          q.drawLine(a.X, a.Y, b.X, b.Y);
        }
      q.end();
      // The bitmap is converted to RGB32 so it compares pixel for pixel against the reference in
      // that same format.
      EXPECT_EQ(canvas.Bmp.Image().convertToFormat(QImage::Format_RGB32), reference);
    }
  }
}

// A solid brush fills with its colour; hatched and bitmap brushes keep their pattern.
TEST(CanvasPixels, FillRectPaintsTheBrushItHas) {
  // The red fill covers 0..19 in both directions. The cross hatch must leave some pixels dark and
  // some light within the 30 by 30 area, so the pattern is kept rather than filled solid.
  TPixelCanvas p;
  p.C->GetBrush()->SetColor(clRed);
  p.C->FillRect(Rect(0, 0, 20, 20));
  EXPECT_EQ(p.At(0, 0), 0xFF0000u);
  EXPECT_EQ(p.At(19, 19), 0xFF0000u);
  p.C->GetBrush()->SetStyle(bsCross);
  p.C->GetBrush()->SetColor(clBlack);
  p.C->FillRect(Rect(30, 0, 60, 30));
  int dark = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 30; x < 60; ++x) dark += p.Dark(x, y) ? 1 : 0;
  EXPECT_GT(dark, 0);
  EXPECT_LT(dark, 30 * 30);
  // Back to solid after a pattern: the whole rectangle again.
  p.C->GetBrush()->SetStyle(bsSolid);
  p.C->GetBrush()->SetColor(clLime);
  p.C->FillRect(Rect(30, 0, 60, 30));
  EXPECT_EQ(p.At(31, 1), 0x00FF00u);
  EXPECT_EQ(p.At(59, 29), 0x00FF00u);
  EXPECT_EQ(p.At(60, 29), 0xFFFFFFu);
}

// A text box over a cell just filled in its own colour is not filled a second time: whatever
// came between (nothing, a line, another canvas on the same painter, a clip widened since the
// fill) the cell shows what filling it again would show. The reference fills the cell in another
// colour first, so that its text box is always filled.
TEST(CanvasPixels, ATextBoxOverAJustFilledCellShowsWhatFillingItAgainWould) {
  // Each case draws the same sequence twice on one painter, with a second canvas attached to it.
  // The first run fills the cell in yellow, the same colour as the text box. The second run fills
  // it in red, so its text box must paint yellow over it. Both images must match.
  struct TCase {
    const char* What;
    std::function<void(TCanvas&)> Before;
    std::function<void(TCanvas&, TCanvas&)> Between;
  };
  const TRect cell = Rect(10, 10, 90, 30);
  auto none = [](TCanvas&) {};
  const TCase cases[] = {
      {"nothing between", none, [](TCanvas&, TCanvas&) {}},
      {"a line across the cell", none,
       [](TCanvas& c, TCanvas&) {
         c.GetPen()->SetColor(clBlack);
         c.MoveTo(5, 20);
         c.LineTo(95, 20);
       }},
      {"another canvas on the painter", none,
       [](TCanvas&, TCanvas& other) { other.FillRectColor(Rect(20, 12, 60, 28), clBlue); }},
      {"a clip widened since the fill",
       [](TCanvas& c) {
         // This case narrows the clip before the fill, so the fill covers only 10..40.
         // RestoreDC(-1) returns to the latest save, which widens the clip again before the text
         // box is drawn over the whole cell.
         c.SaveDC();
         c.IntersectClipRect(Rect(10, 10, 40, 30));
       },
       [](TCanvas& c, TCanvas&) { c.RestoreDC(-1); }},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.What);
    auto draw = [&](TColor firstFill) {
      QImage image(100, 40, QImage::Format_RGB32);
      image.fill(Qt::gray);
      QPainter painter(&image);
      TCanvas c, other;
      c.AttachPainter(&painter);
      other.AttachPainter(&painter);
      k.Before(c);
      c.GetBrush()->SetColor(firstFill);
      c.FillRect(cell);
      k.Between(c, other);
      c.GetBrush()->SetColor(clYellow);
      c.GetFont()->SetColor(clBlack);
      c.TextRect(cell, 14, 12, QString::fromUtf8("Ток 12,50 A"));
      c.ReleasePainter();
      other.ReleasePainter();
      painter.end();
      return image;
    };
    EXPECT_EQ(draw(clYellow), draw(clRed));
  }
}

// The Qt font is made once and kept while the font stays the same: every change must still
// reach the text drawn next.
TEST(CanvasText, TextFollowsEveryChangeOfTheFont) {
  // For each change, Shows must hold for the font made after the change and fail for the one made
  // before it. Otherwise a kept font that did not change would pass as well.
  struct TCase {
    const char* Name;
    std::function<void(TFont&)> Change;
    std::function<bool(const QFont&)> Shows;
  };
  TFont bigUnderlined;
  bigUnderlined.SetHeight(-15);
  bigUnderlined.SetStyle(TFontStyles{fsUnderline});
  const TCase cases[] = {
      {"height", [](TFont& f) { f.SetHeight(-20); }, [](const QFont& q) { return q.pixelSize() == 20; }},
      {"bold", [](TFont& f) { f.SetStyle(TFontStyles{fsBold}); }, [](const QFont& q) { return q.bold(); }},
      {"italic", [](TFont& f) { f.SetStyle(TFontStyles{fsItalic}); }, [](const QFont& q) { return q.italic(); }},
      {"name", [](TFont& f) { f.SetName("Courier New"); },
       [](const QFont& q) { return q.family() == "Liberation Mono"; }},
      {"pitch", [](TFont& f) { f.SetPitch(fpFixed); }, [](const QFont& q) { return q.fixedPitch(); }},
      {"assigned", [&](TFont& f) { f.Assign(&bigUnderlined); },
       [](const QFont& q) { return q.pixelSize() == 15 && q.underline(); }},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    TBitmap bmp(200, 40);
    TCanvas* c = bmp.GetCanvas();
    const QFont before = c->GetFont()->ToQFont();
    const int widthBefore = c->TextWidth("MMMM");
    // The text is drawn before the change, so the Qt font has already been made and kept when the
    // change arrives.
    c->TextOut(0, 0, "MMMM");
    k.Change(*c->GetFont());
    EXPECT_TRUE(k.Shows(c->GetFont()->ToQFont()));
    EXPECT_FALSE(k.Shows(before));
    // A larger pixel size must also widen the measured text, not only change the font's reported
    // size.
    if (QString(k.Name) == "height") EXPECT_GT(c->TextWidth("MMMM"), widthBefore);
  }
}

// The caret slope comes from the face itself: Liberation Sans Italic leans 21 over 100 (its
// horizontal header says so); the upright face and a font that is not italic stand at 1 over 0.
TEST(CanvasText, OutlineMetricsGiveTheSlopeOfTheFaceDrawn) {
  struct TCase {
    const char* Name;
    TFontStyles Style;
    int Rise, Run;
  } cases[] = {
      {"upright", TFontStyles{}, 1, 0},
      {"bold", TFontStyles{fsBold}, 1, 0},
      {"italic", TFontStyles{fsItalic}, 100, 21},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    TBitmap bmp(20, 20);
    TCanvas* c = bmp.GetCanvas();
    c->GetFont()->SetName("Arial");
    c->GetFont()->SetHeight(-20);
    c->GetFont()->SetStyle(k.Style);
    // The expected slope belongs to one face, so the case stops here if the name resolves to any
    // other family.
    ASSERT_EQ(QFontInfo(c->GetFont()->ToQFont()).family(), "Liberation Sans");
    const TOutlineTextMetric metrics = c->GetOutlineTextMetrics();
    EXPECT_EQ(metrics.otmsCharSlopeRise, k.Rise);
    EXPECT_EQ(metrics.otmsCharSlopeRun, k.Run);
  }
}

// Text is measured only where its place or background needs the width; recording forces the
// measurement, so the same text drawn with and without a recorder must give the same pixels.
TEST(CanvasText, TextLandsOnTheSamePixelsWhetherOrNotItWasMeasured) {
  // Each case draws once with a recorder and once without, on a fresh white bitmap with a yellow
  // background colour. The two images must be identical, including right alignment on the
  // baseline, opaque backgrounds and mirroring.
  struct TCase {
    const char* Name;
    UINT Align;
    int BkMode;
    bool Mirrored;
  };
  const TCase cases[] = {
      {"left, transparent", TA_LEFT | TA_TOP, TRANSPARENT, false},
      {"left, opaque", TA_LEFT | TA_TOP, OPAQUE, false},
      {"centred", TA_CENTER | TA_TOP, TRANSPARENT, false},
      {"right, baseline", TA_RIGHT | TA_BASELINE, OPAQUE, false},
      {"mirrored", TA_LEFT | TA_TOP, OPAQUE, true},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    auto draw = [&](bool recording) {
      TBitmap bmp(200, 40);
      TCanvas* c = bmp.GetCanvas();
      c->FillRectColor(Rect(0, 0, 200, 40), clWhite);
      TCanvasRecorder rec;
      if (recording) c->SetRecorder(&rec);
      if (k.Mirrored) c->SetMirrored(true, 200, 40);
      c->SetTextAlign(k.Align);
      c->SetBkMode(k.BkMode);
      c->SetBkColor(clYellow);
      c->TextOut(100, 20, "Wide text");
      TRect cell = Rect(10, 2, 90, 18);
      c->TextRect(cell, 12, 4, "clipped cell text that is long");
      // The local recorder is detached before the lambda ends and the recorder goes out of scope.
      c->SetRecorder(nullptr);
      // copy() gives an image of its own, independent of the bitmap, which is destroyed when the
      // lambda returns.
      return bmp.Image().copy();
    };
    EXPECT_EQ(draw(true), draw(false));
  }
}

}  // namespace

// The fonts the forms name resolve to the metric-compatible families the project installs (not
// to whatever the machine would fall back to), and measure the forms' texts as the forms' own
// font did: "MS Sans Serif" 8 pt sets "Перегрев выпрямителя" 121 pixels wide.
TEST(FormFonts, FormFontNamesResolveToTheInstalledMetricCompatibleFamilies) {
  // Forms are initialised before any font name is resolved, because the families checked here are
  // what those names must resolve to.
  InitializeForms();
  const struct {
    const char* Name;
    const char* Family;
  } cases[] = {{"MS Sans Serif", "Liberation Sans"}, {"Arial", "Liberation Sans"},
               {"Tahoma", "Liberation Sans"},        {"Courier New", "Liberation Mono"},
               {"Times New Roman", "Liberation Serif"}};
  // Each name is set at a height of -11 and checked against the family QFontInfo reports for the
  // font actually chosen.
  for (const auto& c : cases) {
    TFont font;
    font.SetName(QString::fromLatin1(c.Name));
    font.SetHeight(-11);
    EXPECT_EQ(QFontInfo(font.ToQFont()).family(), QString::fromLatin1(c.Family)) << c.Name;
  }
  TCanvas canvas;
  canvas.GetFont()->SetName(QStringLiteral("MS Sans Serif"));
  canvas.GetFont()->SetHeight(-11);
  // The widths are allowed to be off by 2 and 3 pixels, so small differences in the fonts' shapes
  // still pass while a different fallback font fails.
  EXPECT_NEAR(canvas.TextWidth(QStringLiteral("Перегрев выпрямителя")), 121, 2);
  EXPECT_NEAR(canvas.TextWidth(QStringLiteral("Интегральная часть потенциала (у.е./А)")), 203, 3);
}
