// Benchmark of the base grid: a 1920 x 1080 draw grid of default cells is painted whole into an
// image, then scrolled by one page with the window repainting what changed through the event
// loop; Qt's QTableView does the same over the same number of cells in the same run, offscreen. The two sides take
// turns run by run, so that a load change on a shared machine falls on both alike. The last lines are
// "ratio NAME VALUE" with VALUE = ours / QTableView's median time (below 1: ours is faster).
#include "grid/base/GridsEh.h"
#include "ui/Forms.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTableView>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kCols = 200, kRows = 5000;  // far more than one screen in both directions
constexpr int kRuns = 40;

/// Cells with no data: the view paints default cells, as the grid does.
class TEmptyModel : public QAbstractTableModel {
public:
  int rowCount(const QModelIndex& = QModelIndex()) const override { return kRows - 1; }
  int columnCount(const QModelIndex& = QModelIndex()) const override { return kCols - 1; }
  QVariant data(const QModelIndex&, int) const override { return QVariant(); }
};

using Step = std::function<void()>;

double Median(std::vector<double> t) {
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

double TimeMs(const Step& prepare, const Step& work) {
  prepare();
  QElapsedTimer timer;
  timer.start();
  work();
  return timer.nsecsElapsed() / 1e6;
}

double MedianMs(const Step& prepare, const Step& work) {
  std::vector<double> t;
  for (int i = 0; i < kRuns; ++i) t.push_back(TimeMs(prepare, work));
  return Median(t);
}

/// Median times of ours and of the view, measured in turns.
std::pair<double, double> MedianPairMs(const Step& oursPrepare, const Step& ours, const Step& viewPrepare,
                                       const Step& view) {
  std::vector<double> a, b;
  for (int i = 0; i < kRuns; ++i) {
    a.push_back(TimeMs(oursPrepare, ours));
    b.push_back(TimeMs(viewPrepare, view));
  }
  return {Median(a), Median(b)};
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InitializeForms();
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);

  // Ours: a form whose client area is the grid.
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, kWidth + 40, kHeight + 80);
  auto* grid = new TDrawGridEh(form);
  static_cast<TControl*>(grid)->SetParent(form);
  grid->SetBorderStyle(bsNone);
  grid->SetColCount(kCols);
  grid->SetRowCount(kRows);
  grid->SetBounds(0, 0, kWidth, kHeight);
  form->Show();
  app.processEvents();
  QWidget* gw = grid->Widget();

  // Qt's view with the same cell sizes, headers standing for the fixed row and column.
  TEmptyModel model;
  QTableView view;
  view.setModel(&model);
  view.setFrameShape(QFrame::NoFrame);
  view.horizontalHeader()->setDefaultSectionSize(64 + 1);
  view.verticalHeader()->setDefaultSectionSize(24 + 1);
  view.horizontalHeader()->setMinimumSectionSize(1);
  view.verticalHeader()->setMinimumSectionSize(1);
  view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view.resize(kWidth, kHeight);
  view.show();
  app.processEvents();

  auto renderOurs = [&] { gw->render(&image); };
  auto renderView = [&] { view.render(&image); };
  // Warm both up (fonts, caches).
  for (int i = 0; i < 3; ++i) {
    renderOurs();
    renderView();
  }

  // BASEGRID_BENCH_SAVE=dir keeps one picture of each for a look.
  if (qEnvironmentVariableIsSet("BASEGRID_BENCH_SAVE")) {
    QString dir = qEnvironmentVariable("BASEGRID_BENCH_SAVE");
    renderOurs();
    image.save(dir + "/basegrid-ours.png");
    renderView();
    image.save(dir + "/basegrid-qtableview.png");
  }

  // Our window keeps its pixels and repaints only what was invalidated: invalidate it all first so
  // that each measured render really paints every cell, as QTableView's render does.
  auto [paintOurs, paintView] = MedianPairMs([&] { grid->Invalidate(); }, renderOurs, [] {}, renderView);

  auto oursPrepare = [&] {
    if (grid->GetTopRow() > kRows - 200) grid->SetTopRow(1);
    app.processEvents();
  };
  // Scrolling is measured as a user sees it: the scroll command, then the event loop paints
  // what changed into the window (both sides the same way).
  auto oursScroll = [&] {
    grid->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
    app.processEvents();
  };
  auto viewPrepare = [&] {
    QScrollBar* bar = view.verticalScrollBar();
    if (bar->value() > bar->maximum() - 200) bar->setValue(0);
    app.processEvents();
  };
  auto viewScroll = [&] {
    view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    app.processEvents();
  };
  if (qEnvironmentVariableIsSet("BASEGRID_BENCH_DETAIL")) {
    // Where the scroll time of ours goes: the command alone, then the repaint alone.
    double command = MedianMs(oursPrepare, [&] { grid->Perform(WM_VSCROLL, SB_PAGEDOWN, 0); });
    double repaint = MedianMs([&] { oursPrepare(); grid->Invalidate(); }, [&] { app.processEvents(); });
    std::printf("detail: scroll command %.3f ms, repaint through the event loop %.3f ms\n", command, repaint);
  }
  auto [scrollOurs, scrollView] = MedianPairMs(oursPrepare, oursScroll, viewPrepare, viewScroll);

  std::printf("cells on screen: %d columns x %d rows (grid %d x %d of %d x %d)\n",
              grid->GetVisibleColCount() + 1, grid->GetVisibleRowCount() + 1, kWidth, kHeight, kCols, kRows);
  std::printf("paint full grid: ours %.3f ms, QTableView %.3f ms\n", paintOurs, paintView);
  std::printf("scroll one page and paint: ours %.3f ms, QTableView %.3f ms\n", scrollOurs, scrollView);
  std::printf("ratio paint_full_grid %.3f\n", paintOurs / paintView);
  std::printf("ratio scroll_one_page %.3f\n", scrollOurs / scrollView);
  delete form;
  return 0;
}
