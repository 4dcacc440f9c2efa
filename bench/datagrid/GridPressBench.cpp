// Benchmark of a mouse press on a grid, as the desktop delivers it: a press and a release sent to
// the widget under the point, on two cells of one row in turn (each press moves the current
// cell), on the data grid over an in-memory table and on a draw grid, offscreen. Prints
// "press NAME MICROSECONDS" per press and click, the median of the runs.
#include "db/DataSource.h"
#include "grid/base/GridsEh.h"
#include "grid/datagrid/VAZideRu.h"
#include "grid/memtable/MemTableEh.h"
#include "ui/Forms.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kPresses = 2000;
constexpr int kRuns = 15;

void Send(QWidget* w, QEvent::Type type, QPoint at) {
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

/// The median time of one click (press and release) on the two points in turn, in microseconds.
double MedianClickUs(TCustomGridEh* grid, TPoint a, TPoint b) {
  QWidget* w = grid->Widget();
  const QPoint pa(a.X + grid->NonClientLeft(), a.Y + grid->NonClientTop());
  const QPoint pb(b.X + grid->NonClientLeft(), b.Y + grid->NonClientTop());
  std::vector<double> runs;
  for (int r = 0; r < kRuns; ++r) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kPresses; ++i) {
      const QPoint p = i % 2 ? pb : pa;
      Send(w, QEvent::MouseButtonPress, p);
      Send(w, QEvent::MouseButtonRelease, p);
    }
    runs.push_back(t.nsecsElapsed() / 1e3 / kPresses);
    QApplication::processEvents();
  }
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

TPoint Middle(TCustomGridEh* grid, int col, int row) {
  const TRect r = grid->CellRect(col, row);
  return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InitializeForms();
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 820, 420);

  auto table = std::make_unique<TMemTableEh>(nullptr);
  table->GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  table->GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
  table->CreateDataSet();
  for (int i = 1; i <= 100; ++i) {
    table->Append();
    table->FieldByName(QStringLiteral("Id"))->SetAsInteger(i);
    table->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("r%1").arg(i));
    table->Post();
  }
  table->First();
  auto* source = new TDataSource(form);
  source->SetDataSet(table.get());
  auto* data = new TVAZideRu(form);
  data->SetParent(form);
  data->SetBounds(0, 0, 400, 400);
  data->SetDataSource(source);

  auto* draw = new TDrawGridEh(form);
  draw->SetParent(form);
  draw->SetBounds(410, 0, 400, 400);

  form->Show();
  QApplication::processEvents();
  data->SetFocus();
  const int row = data->GetTopDataOffset() + 2;
  std::printf("press datagrid %.2f\n", MedianClickUs(data, Middle(data, 1, row), Middle(data, 2, row)));
  draw->SetFocus();
  std::printf("press drawgrid %.2f\n", MedianClickUs(draw, Middle(draw, 1, 2), Middle(draw, 2, 2)));
  data->SetDataSource(nullptr);
  delete form;
  return 0;
}
