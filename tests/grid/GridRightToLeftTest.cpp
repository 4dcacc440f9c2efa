// Right-to-left painting of the base grid: a grid with BiDiMode right to left paints the mirror
// image of the same grid left to right (bands, lines, selection, sizing line, contra and frozen
// cells), checked pixel by pixel and through the recorded drawing calls; the raised edges of
// fixed cells keep their light side at the top left.
#include "GridTestGrid.h"
#include "ui/Forms.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int kW = 300, kH = 130;

struct TMirrorCase {
  const char* What;
  std::function<void(TTestGridEh&)> Setup;
};

// Client x of the pixel that shows the unmirrored pixel x.
int Client(TTestGridEh& g, int x) { return g.UseRightToLeftAlignment() ? g.GetClientWidth() - 1 - x : x; }

// A grid in a shown form (so that it can take the focus and the mouse), without border or
// scroll bars so that its client area is the whole bitmap.
struct THostedGrid {
  std::unique_ptr<TForm> Form;
  TTestGridEh* Grid = nullptr;
};

THostedGrid MakeGrid(bool rtl, const TMirrorCase& c, bool focused = false) {
  InitializeForms();
  THostedGrid h;
  h.Form = std::make_unique<TForm>(nullptr);
  h.Form->SetBounds(0, 0, kW + 40, kH + 40);
  h.Grid = new TTestGridEh(h.Form.get());
  TTestGridEh& g = *h.Grid;
  static_cast<TControl*>(&g)->SetParent(h.Form.get());
  g.SetBorderStyle(bsNone);
  g.SetScrollBars(ssNone);
  g.SetBounds(0, 0, kW, kH);
  g.SetCtl3D(false);
  g.SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
  h.Form->Show();
  h.Form->SetActiveControl(&g);
  g.SetFocus();
  QApplication::processEvents();
  c.Setup(g);
  if (!focused) h.Form->SetActiveControl(nullptr);
  return h;
}

QImage Paint(TTestGridEh& g) {
  TBitmap bmp(kW, kH);
  g.PaintTo(bmp.GetCanvas());
  return bmp.Image().convertToFormat(QImage::Format_RGB32);
}

// Grabs the edge after column 2 and drags it 16 pixels further.
void DragColumnEdge(TTestGridEh& g) {
  g.SetOptions(g.GetOptions() + TGridOptions{goColSizing});
  g.MouseDown(mbLeft, TShiftState(), Client(g, 2 * 65 + 64), 10);
  g.MouseMove(TShiftState{ssLeft}, Client(g, 2 * 65 + 80), 10);
}

const TMirrorCase kMirrorCases[] = {
    {"plain", [](TTestGridEh&) {}},
    {"range selection", [](TTestGridEh& g) { g.SetSelection(TGridRect(1, 1, 2, 3)); }},
    {"frozen column and row",
     [](TTestGridEh& g) {
       g.SetFixedCols(2);
       g.SetFixedRows(2);
       g.SetFrozenColCount(1);
       g.SetFrozenRowCount(1);
       g.SetColCount(7);
     }},
    {"contra column and row",
     [](TTestGridEh& g) {
       g.SetContraColCount(1);
       g.SetContraRowCount(1);
     }},
    {"wider lines and odd widths",
     [](TTestGridEh& g) {
       g.SetGridLineWidth(3);
       g.SetColWidths(1, 17);
       g.SetColWidths(2, 0);
     }},
    {"scrolled by pixels",
     [](TTestGridEh& g) {
       g.SetColCount(12);
       g.SetOptions(g.GetOptions() + TGridOptions{goRowSelect});
       g.SafeSmoothScrollData(30, 0);
     }},
    {"indents",
     [](TTestGridEh& g) {
       g.OutBoundaryData()->SetLeftIndent(6);
       g.OutBoundaryData()->SetTopIndent(9);
       g.OutBoundaryData()->SetRightIndent(4);
     }},
    {"column sizing line", DragColumnEdge},
    {"extended vertical lines",
     [](TTestGridEh& g) {
       g.SetRowCount(3);
       g.SetOptions(g.GetOptions() + TGridOptions{goExtendVertLines});
     }},
};

TEST(GridRightToLeft, PaintsTheMirrorImage) {
  for (const TMirrorCase& c : kMirrorCases) {
    SCOPED_TRACE(c.What);
    THostedGrid ltr = MakeGrid(false, c);
    THostedGrid rtl = MakeGrid(true, c);
    ASSERT_EQ(rtl.Grid->GetClientWidth(), kW);
    QImage a = Paint(*ltr.Grid), b = Paint(*rtl.Grid);
    int differing = 0;
    TPoint first(-1, -1);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (a.pixel(x, y) != b.pixel(kW - 1 - x, y)) {
          if (differing++ == 0) first = TPoint(x, y);
        }
    EXPECT_EQ(differing, 0) << "first at " << first.X << "," << first.Y;
  }
}

// Dotted marker lines and the focus rectangle restart their dots at their first pixel, so
// right to left they are compared by where they are drawn, not pixel by pixel.
const TMirrorCase kMarkerCases[] = {
    {"focus rectangle", [](TTestGridEh&) {}},
    {"column sizing line", DragColumnEdge},
    {"column sizing line before the first move",
     [](TTestGridEh& g) {
       g.SetOptions(g.GetOptions() + TGridOptions{goColSizing});
       g.MouseDown(mbLeft, TShiftState(), Client(g, 65 + 64), 10);
     }},
    {"row sizing line",
     [](TTestGridEh& g) {
       g.SetOptions(g.GetOptions() + TGridOptions{goRowSizing});
       g.MouseDown(mbLeft, TShiftState(), Client(g, 20), 2 * 25 + 24);
       g.MouseMove(TShiftState{ssLeft}, Client(g, 20), 2 * 25 + 31);
     }},
    {"row move marker",
     [](TTestGridEh& g) {
       g.SetOptions(g.GetOptions() + TGridOptions{goRowMoving});
       g.MouseDown(mbLeft, TShiftState(), Client(g, 20), 30);
       g.MouseMove(TShiftState{ssLeft}, Client(g, 20), 3 * 25 + 10);
     }},
};

struct TDrawn {
  String Op;
  std::vector<TPoint> Points;  // the line's ends or the rectangle's corners, device pixels
};

// The focus rectangles and XOR lines of a paint.
std::vector<TDrawn> Markers(TTestGridEh& g) {
  TCanvasRecorder rec;
  TCanvas canvas;
  canvas.SetRecorder(&rec);
  g.PaintTo(&canvas);
  std::vector<TDrawn> out;
  for (const String& call : rec.Calls) {
    const QStringList parts = call.split(' ');
    TDrawn d{parts[0], {}};
    if (d.Op == "DrawFocusRect") {
      const QStringList n = parts[1].split(',');
      d.Points = {TPoint(n[0].toInt(), n[1].toInt()), TPoint(n[2].toInt(), n[3].toInt())};
    } else if (d.Op == "Polyline" && call.contains("mode=xor")) {
      for (const QString& p : parts.mid(1))
        if (p.contains(',') && !p.contains('='))
          d.Points.push_back(TPoint(p.section(',', 0, 0).toInt(), p.section(',', 1, 1).toInt()));
    } else {
      continue;
    }
    out.push_back(d);
  }
  return out;
}

TEST(GridRightToLeft, MarkersAndFocusStandAtTheMirroredPlace) {
  for (const TMirrorCase& c : kMarkerCases) {
    SCOPED_TRACE(c.What);
    THostedGrid ltr = MakeGrid(false, c, true);
    THostedGrid rtl = MakeGrid(true, c, true);
    std::vector<TDrawn> a = Markers(*ltr.Grid), b = Markers(*rtl.Grid);
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      ASSERT_EQ(a[i].Op, b[i].Op);
      ASSERT_EQ(a[i].Points.size(), 2u);
      ASSERT_EQ(b[i].Points.size(), 2u);
      const TPoint s = a[i].Points[0], e = a[i].Points[1];
      std::vector<TPoint> want;
      if (a[i].Op == "DrawFocusRect")
        want = {TPoint(kW - e.X, s.Y), TPoint(kW - s.X, e.Y)};
      else if (s.Y == e.Y)  // a horizontal line runs left to right over the mirrored pixels
        want = {TPoint(kW - e.X, s.Y), TPoint(kW - s.X, e.Y)};
      else  // a vertical line stands on the mirrored pixel column
        want = {TPoint(kW - 1 - s.X, s.Y), TPoint(kW - 1 - e.X, e.Y)};
      EXPECT_EQ(b[i].Points, want) << a[i].Op.toStdString() << " " << i;
    }
  }
}

TEST(GridRightToLeft, ScrollingTheWindowMatchesAFreshPaint) {
  // The window moves the pixels it has and paints only the uncovered strip: the result must be
  // what a whole repaint draws, in either direction.
  struct TCase {
    bool Rtl;
    int Dx, Dy;
  };
  const TCase cases[] = {{false, 30, 0}, {true, 30, 0}, {true, -12, 0}, {true, 7, 1}, {false, 7, 1}};
  const TMirrorCase wide{"wide", [](TTestGridEh& g) {
                          g.SetColCount(12);
                          g.SetRowCount(30);
                          g.SetOptions(g.GetOptions() + TGridOptions{goRowSelect});
                        }};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.Rtl ? "rtl " : "ltr ") << c.Dx << "," << c.Dy);
    THostedGrid h = MakeGrid(c.Rtl, wide);
    TTestGridEh& g = *h.Grid;
    if (c.Dx < 0) g.SafeSmoothScrollData(40, 0);
    g.Widget()->grab();  // everything painted once
    g.SafeSmoothScrollData(c.Dx, 0);
    if (c.Dy) g.MoveTopLeft(g.GetLeftCol(), g.GetTopRow() + c.Dy);
    g.Update();
    QImage shown = g.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage fresh = Paint(g);
    ASSERT_EQ(shown.size(), fresh.size());
    int differing = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) differing += shown.pixel(x, y) != fresh.pixel(x, y);
    EXPECT_EQ(differing, 0);
  }
}

TEST(GridRightToLeft, SizingAColumnWithTheMouse) {
  // Pointer positions are given unmirrored; right to left they are mirrored on the window.
  struct TCase {
    bool Rtl;
    int Col, DownX, UpX;
    int Width;
  };
  const TCase cases[] = {
      {false, 1, 65 + 64, 65 + 64, 64},  // a click on the edge changes nothing
      {true, 1, 65 + 64, 65 + 64, 64},
      {true, 2, 2 * 65 + 64, 2 * 65 + 64, 64},
      {false, 2, 2 * 65 + 64, 2 * 65 + 80, 80},
      {true, 2, 2 * 65 + 64, 2 * 65 + 80, 80},
      {true, 2, 2 * 65 + 64, 2 * 65 + 40, 40},
  };
  const TMirrorCase sizing{"sizing", [](TTestGridEh& g) { g.SetOptions(g.GetOptions() + TGridOptions{goColSizing}); }};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.Rtl ? "rtl " : "ltr ") << c.DownX << " -> " << c.UpX);
    THostedGrid h = MakeGrid(c.Rtl, sizing, true);
    TTestGridEh& g = *h.Grid;
    g.MouseDown(mbLeft, TShiftState(), Client(g, c.DownX), 10);
    ASSERT_EQ(g.GetGridState(), gsColSizing);
    EXPECT_EQ(g.GetSizingIndex(), c.Col);
    if (c.UpX != c.DownX) g.MouseMove(TShiftState{ssLeft}, Client(g, c.UpX), 10);
    g.MouseUp(mbLeft, TShiftState(), Client(g, c.UpX), 10);
    EXPECT_EQ(g.GetColWidths(c.Col), c.Width);
  }
}

TEST(GridRightToLeft, RaisedEdgesKeepTheirLightSideTopLeft) {
  for (bool flat : {false, true}) {
    SCOPED_TRACE(flat ? "flat" : "3-D");
    const TMirrorCase raised{"raised", [flat](TTestGridEh& g) {
                              g.SetCtl3D(true);
                              g.SetFlat(flat);
                            }};
    THostedGrid ltr = MakeGrid(false, raised);
    THostedGrid rtl = MakeGrid(true, raised);
    QImage a = Paint(*ltr.Grid), b = Paint(*rtl.Grid);
    // The title cell of column 1 spans 65..128 left to right and 171..234 right to left.
    const QRgb light = a.pixel(65, 10), dark = a.pixel(128, 10);
    ASSERT_NE(light, dark);
    EXPECT_EQ(b.pixel(171, 10), light);
    EXPECT_EQ(b.pixel(234, 10), dark);
    EXPECT_EQ(b.pixel(200, 0), a.pixel(100, 0));   // top side
    EXPECT_EQ(b.pixel(200, 23), a.pixel(100, 23));  // bottom side
  }
}

}  // namespace
