// Benchmark of the data grid: a TVAZideRu over an in-memory table of 1,000 and of 1,000,000
// records (integer key, integer quantity, float shown as "0.00", 20-character text of Russian and
// Latin letters in both cases, date), full-HD and offscreen, against Qt's QTableView over a table
// model of the same records that formats the same texts on demand (decimal comma, dd.mm.yyyy),
// with fixed row heights, the same column widths and the same font, in the same run.
//
// Each step is measured as a user sees it: the command, then the event loop paints what changed
// into the window. The steps: attach the grid (set the model) to an open table, change the sort
// order (by the float, then back by the key), paint a full page, scroll by one row and by one
// page, jump to the last record and back, post one edited record, insert and delete one record in
// the middle. The two sides take turns run by run, so a load change on a shared machine falls on
// both alike, and every step's result is checked on both sides.
//
// A step's clock runs until the event loop has nothing left to do (see Drain): the view defers its
// layout and repaint to a timer and posted events, and the grid its repaint, so a single pass of
// the loop would time one side's work and leave the rest to the next step.
//
// The last lines are "ratio NAME_COUNT VALUE": ours / QTableView's median at 1,000 and at
// 1,000,000 records, and "ratio NAME_growth VALUE": our 1,000,000-record median / our
// 1,000-record median (each side's growth is printed above them).
//
// Usage: bench-datagrid [large records]   (default 1000000); DATAGRID_BENCH_SAVE=dir keeps a
// picture of each side.
#include <QAbstractTableModel>
#include <QApplication>
#include <QEvent>
#include <QDate>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "db/DataSource.h"
#include "grid/memtable/MemTableEh.h"
#include "grid/datagrid/VAZideRu.h"
#include "ui/Forms.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kColumnWidths[5] = {200, 200, 300, 700, 300};
const char* const kFieldNames[5] = {"Id", "Qty", "Price", "Name", "Day"};

struct TRecord {
  int Id = 0;
  int Qty = 0;
  double Price = 0;
  QString Name;
  double Day = 0;  // days since 30 December 1899
};

// Deterministic records: the same on both sides and from run to run.
std::vector<TRecord> MakeRecords(int count) {
  static const QString kLetters = QString::fromUtf8(
      "абвгдеёжзийклмнопрстуфхцчшщыэюяАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЭЮЯabcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXY"
      "Z");
  std::vector<TRecord> out(count);
  unsigned seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xFFFFFF;
  };
  for (int i = 0; i < count; i++) {
    TRecord& r = out[i];
    r.Id = i + 1;
    r.Qty = int(next() % 1000);
    r.Price = double(next() % 10000000) / 100.0;
    r.Name.resize(20);
    for (int k = 0; k < 20; k++) r.Name[k] = kLetters[int(next() % kLetters.size())];
    r.Day = 40000 + double(next() % 8000);
  }
  return out;
}

QString PriceText(double v) { return QString::number(v, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')); }
QString DayText(double day) { return QDate(1899, 12, 30).addDays(qint64(day)).toString(QStringLiteral("dd.MM.yyyy")); }

/// The peer's model: the records, texts formatted on each request as the grid formats its cells.
class TRecordModel : public QAbstractTableModel {
public:
  explicit TRecordModel(std::vector<TRecord> records) : Records(std::move(records)) {}
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : int(Records.size());
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 5; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole)
      return role == Qt::TextAlignmentRole && index.column() != 3 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                                                                  : QVariant();
    const TRecord& r = Records[index.row()];
    switch (index.column()) {
      case 0:
        return QString::number(r.Id);
      case 1:
        return QString::number(r.Qty);
      case 2:
        return PriceText(r.Price);
      case 3:
        return r.Name;
      default:
        return DayText(r.Day);
    }
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o == Qt::Horizontal && role == Qt::DisplayRole) return QString::fromLatin1(kFieldNames[section]);
    return QAbstractTableModel::headerData(section, o, role);
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (role != Qt::EditRole || index.column() != 2) return false;
    Records[index.row()].Price = value.toDouble();
    emit dataChanged(index, index);
    return true;
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
  }
  // Sorting by the raw values, as the in-memory table sorts.
  void sort(int column, Qt::SortOrder order) override {
    emit layoutAboutToBeChanged();
    std::stable_sort(Records.begin(), Records.end(), [&](const TRecord& a, const TRecord& b) {
      const bool less = column == 2 ? a.Price < b.Price : a.Id < b.Id;
      const bool greater = column == 2 ? b.Price < a.Price : b.Id < a.Id;
      return order == Qt::AscendingOrder ? less : greater;
    });
    emit layoutChanged();
  }
  void InsertAt(int row, const TRecord& r) {
    beginInsertRows(QModelIndex(), row, row);
    Records.insert(Records.begin() + row, r);
    endInsertRows();
  }
  void RemoveAt(int row) {
    beginRemoveRows(QModelIndex(), row, row);
    Records.erase(Records.begin() + row);
    endRemoveRows();
  }
  std::vector<TRecord> Records;
};

std::unique_ptr<TMemTableEh> MakeTable(const std::vector<TRecord>& records) {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Qty"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Price"), ftFloat);
  t->GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
  t->GetFieldDefs()->Add(QStringLiteral("Day"), ftDate);
  t->CreateDataSet();
  t->BeginRecordsViewUpdate();
  TRecordsListEh* list = t->GetMemTableData()->GetRecordsList();
  for (const TRecord& r : records) {
    TMemoryRecordEh* m = list->NewRecord();
    m->SetDataValue(0, dvvValueEh, Variant(r.Id));
    m->SetDataValue(1, dvvValueEh, Variant(r.Qty));
    m->SetDataValue(2, dvvValueEh, Variant(r.Price));
    m->SetDataValue(3, dvvValueEh, Variant(r.Name));
    m->SetDataValue(4, dvvValueEh, Variant(TDateTime(r.Day)));
    list->AddRecord(m);
  }
  t->EndRecordsViewUpdate(true);
  static_cast<TNumericField*>(t->FieldByName(QStringLiteral("Price")))->SetDisplayFormat(QStringLiteral("0.00"));
  t->First();
  return t;
}

using Step = std::function<void()>;

double Median(std::vector<double> t) {
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

// Counts the events the application delivers, to any object: a pass of the event loop that
// delivers none leaves nothing pending (posted events, zero-time timers, layouts and repaints).
class TEventCounter : public QObject {
public:
  bool eventFilter(QObject*, QEvent*) override {
    ++Count;
    return false;
  }
  long long Count = 0;
};

TEventCounter* GCounter = nullptr;

// Runs the event loop until a pass delivers no event: the view lays out and paints in a timer
// and a posted update after the command, the grid in posted updates, and each side is timed until
// all of that is done. The same for both sides.
void Drain() {
  for (;;) {
    const long long before = GCounter->Count;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (GCounter->Count == before) return;
  }
}

double TimeMs(const Step& prepare, const Step& work) {
  prepare();
  Drain();
  QElapsedTimer timer;
  timer.start();
  work();
  Drain();
  return double(timer.nsecsElapsed()) / 1e6;
}

/// Median times of ours and of the view, measured in turns.
std::pair<double, double> MedianPairMs(int runs, const Step& oursPrepare, const Step& ours, const Step& viewPrepare,
                                       const Step& view) {
  std::vector<double> a, b;
  for (int i = 0; i < runs; ++i) {
    a.push_back(TimeMs(oursPrepare, ours));
    b.push_back(TimeMs(viewPrepare, view));
  }
  return {Median(a), Median(b)};
}

void Check(bool ok, const char* what, int records) {
  if (ok) return;
  std::fprintf(stderr, "check failed at %d records: %s\n", records, what);
  std::exit(1);
}

struct TFigures {
  std::map<std::string, std::pair<double, double>> Steps;  // name -> (ours, view) in ms
  std::vector<std::string> Order;
  void Add(const std::string& name, std::pair<double, double> v) {
    Steps[name] = v;
    Order.push_back(name);
  }
};

TFigures Measure(int count) {
  TFigures fig;
  const bool large = count > 100000;
  const int lightRuns = 30, heavyRuns = large ? 7 : 30;
  std::vector<TRecord> records = MakeRecords(count);
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);

  // Ours: a form whose client area is the grid.
  auto table = MakeTable(records);
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, kWidth + 40, kHeight + 80);
  auto* source = new TDataSource(form);
  source->SetDataSet(table.get());
  auto* grid = new TVAZideRu(form);
  static_cast<TControl*>(grid)->SetParent(form);
  grid->SetBorderStyle(bsNone);
  grid->SetBounds(0, 0, kWidth, kHeight);
  for (int i = 0; i < 5; i++) {
    TColumnEh* c = grid->GetColumns()->Add();
    c->SetFieldName(QString::fromLatin1(kFieldNames[i]));
    c->SetWidth(kColumnWidths[i]);
  }
  form->Show();
  grid->SetDataSource(source);
  Drain();
  QWidget* gw = grid->Widget();

  // The view: the same widths, row height (with its grid line) and font; the grid's indicator
  // column has no counterpart, so the view's row header is hidden (less work for the view).
  TRecordModel model(records);
  QTableView view;
  view.setFont(grid->GetFont()->ToQFont());
  view.setFrameShape(QFrame::NoFrame);
  view.setModel(&model);
  view.verticalHeader()->hide();
  view.verticalHeader()->setMinimumSectionSize(1);
  view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view.verticalHeader()->setDefaultSectionSize(grid->GetDefaultDataRowHeight() + grid->GetGridLineWidth());
  view.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view.horizontalHeader()->setFixedHeight(grid->GetRowHeights(0) + grid->GetGridLineWidth());
  for (int i = 0; i < 5; i++) view.setColumnWidth(i, kColumnWidths[i] + 1);
  view.resize(kWidth, kHeight);
  view.show();
  Drain();
  QScrollBar* bar = view.verticalScrollBar();

  auto renderOurs = [&] { gw->render(&image); };
  auto renderView = [&] { view.render(&image); };
  for (int i = 0; i < 3; ++i) {
    renderOurs();
    renderView();
  }
  if (qEnvironmentVariableIsSet("DATAGRID_BENCH_SAVE") && large) {
    QString dir = qEnvironmentVariable("DATAGRID_BENCH_SAVE");
    renderOurs();
    image.save(dir + "/datagrid-ours.png");
    renderView();
    image.save(dir + "/datagrid-qtableview.png");
  }

  // Attach to an open table / set the model, and paint.
  fig.Add("attach", MedianPairMs(
                        heavyRuns,
                        [&] {
                          grid->SetDataSource(nullptr);
                          Drain();
                        },
                        [&] {
                          grid->SetDataSource(source);
                          Drain();
                        },
                        [&] {
                          view.setModel(nullptr);
                          Drain();
                        },
                        [&] {
                          view.setModel(&model);
                          Drain();
                        }));
  auto oursTopRecord = [&] { return grid->GetTopRow() - grid->GetTopDataOffset() + 1; };
  Check(grid->GetDataLink()->GetActive() && oursTopRecord() == 1 && table->GetRecNo() == 1,
        "ours attached at the first record", count);
  Check(view.model() == &model && view.rowAt(0) == 0, "view attached", count);

  // Sort by the float, then back by the key: each run changes the order.
  bool byPrice = false;
  fig.Add("sort", MedianPairMs(
                      heavyRuns, [] {},
                      [&] {
                        table->SetSortOrder(byPrice ? QStringLiteral("Id") : QStringLiteral("Price"));
                        Drain();
                      },
                      [] {},
                      [&] {
                        model.sort(byPrice ? 0 : 2, Qt::AscendingOrder);
                        Drain();
                        byPrice = !byPrice;
                      }));
  // An odd number of runs ends sorted by price: both sides must show the same first record.
  table->First();
  Drain();
  Check(byPrice == (heavyRuns % 2 == 1), "sort runs alternate", count);
  Check(table->FieldByName(QStringLiteral("Price"))->GetAsFloat() == model.Records[0].Price,
        "same first price after sorting", count);
  table->SetSortOrder(QStringLiteral("Id"));
  model.sort(0, Qt::AscendingOrder);
  table->First();
  Drain();

  // A full page painted again by the event loop, as after the window was covered: the grid keeps
  // its pixels in a backing image, so rendering it without invalidating would only copy them.
  fig.Add("paint", MedianPairMs(
                       lightRuns, [] {}, [&] { grid->Invalidate(); }, [] {}, [&] { view.viewport()->update(); }));

  const int pageRows = grid->GetVisibleRowCount();
  auto oursTopReset = [&] {
    if (oursTopRecord() > count - 3 * pageRows) grid->Perform(WM_VSCROLL, SB_TOP, 0);
    Drain();
  };
  auto viewTopReset = [&] {
    if (bar->value() > bar->maximum() - 3 * pageRows) bar->setValue(0);
    Drain();
  };
  fig.Add("scroll_row", MedianPairMs(
                            lightRuns, oursTopReset,
                            [&] {
                              grid->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
                              Drain();
                            },
                            viewTopReset,
                            [&] {
                              bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
                              Drain();
                            }));
  fig.Add("scroll_page", MedianPairMs(
                             lightRuns, oursTopReset,
                             [&] {
                               grid->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
                               Drain();
                             },
                             viewTopReset,
                             [&] {
                               bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
                               Drain();
                             }));
  // Both sides moved by whole rows: one row, then a page from the top.
  grid->Perform(WM_VSCROLL, SB_TOP, 0);
  bar->setValue(0);
  grid->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  Drain();
  Check(oursTopRecord() == 2 && view.rowAt(0) == 1, "one row scrolled on both sides", count);
  grid->Perform(WM_VSCROLL, SB_TOP, 0);
  bar->setValue(0);
  Drain();

  // The jump moves the current record (the view's current index) to the last and back.
  fig.Add("jump_last_and_back", MedianPairMs(
                                    heavyRuns, [] {},
                                    [&] {
                                      table->Last();
                                      Drain();
                                      table->First();
                                      Drain();
                                    },
                                    [] {},
                                    [&] {
                                      view.setCurrentIndex(model.index(count - 1, 0));
                                      Drain();
                                      view.setCurrentIndex(model.index(0, 0));
                                      Drain();
                                    }));
  table->Last();
  view.setCurrentIndex(model.index(count - 1, 0));
  Drain();
  Check(table->GetRecNo() == count && grid->IsCurrentRow(count - 1) && view.currentIndex().row() == count - 1 &&
            view.rowAt(view.viewport()->height() - 1) == count - 1,
        "last record current and shown", count);
  table->First();
  view.setCurrentIndex(model.index(0, 0));
  Drain();

  // Post one edited record in the middle of the page.
  const int editRow = std::min(count, 10);
  double price = 1.25;
  fig.Add("post_edit", MedianPairMs(
                           heavyRuns,
                           [&] {
                             table->SetRecNo(editRow);
                             Drain();
                           },
                           [&] {
                             table->Edit();
                             table->FieldByName(QStringLiteral("Price"))->SetAsFloat(price);
                             table->Post();
                             Drain();
                           },
                           [] {},
                           [&] {
                             model.setData(model.index(editRow - 1, 2), price, Qt::EditRole);
                             Drain();
                             price += 1;
                           }));
  Check(
      table->FieldByName(QStringLiteral("Price"))->GetAsFloat() == model.Records[editRow - 1].Price &&
          table->FieldByName(QStringLiteral("Price"))->GetDisplayText() == PriceText(model.Records[editRow - 1].Price),
      "the edited value on both sides", count);

  // Insert one record in the middle and delete it again, with the current record there.
  const int middle = count / 2;
  const TRecord extra{count + 1, 7, 3.5, QString::fromUtf8("Вставка Insert ПРОБА"), 45000};
  fig.Add("insert_delete", MedianPairMs(
                               heavyRuns,
                               [&] {
                                 table->SetRecNo(middle);
                                 Drain();
                               },
                               [&] {
                                 table->Insert();
                                 table->FieldByName(QStringLiteral("Id"))->SetAsInteger(extra.Id);
                                 table->FieldByName(QStringLiteral("Qty"))->SetAsInteger(extra.Qty);
                                 table->FieldByName(QStringLiteral("Price"))->SetAsFloat(extra.Price);
                                 table->FieldByName(QStringLiteral("Name"))->SetAsString(extra.Name);
                                 table->FieldByName(QStringLiteral("Day"))->SetAsDateTime(TDateTime(extra.Day));
                                 table->Post();
                                 Drain();
                                 table->Delete();
                                 Drain();
                               },
                               [&] {
                                 view.setCurrentIndex(model.index(middle - 1, 0));
                                 Drain();
                               },
                               [&] {
                                 model.InsertAt(middle - 1, extra);
                                 view.setCurrentIndex(model.index(middle - 1, 0));
                                 Drain();
                                 model.RemoveAt(middle - 1);
                                 Drain();
                               }));
  Check(table->GetRecordCount() == count && model.rowCount() == count, "record counts back after insert and delete",
        count);

  std::printf("%d records: %d rows on a page\n", count, pageRows);
  for (const std::string& name : fig.Order)
    std::printf("  %-20s ours %9.3f ms   QTableView %9.3f ms\n", name.c_str(), fig.Steps[name].first,
                fig.Steps[name].second);
  grid->SetDataSource(nullptr);
  delete form;
  Drain();
  return fig;
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InitializeForms();
  const int largeCount = argc > 1 ? std::max(2000, std::atoi(argv[1])) : 1000000;
  TEventCounter counter;
  GCounter = &counter;
  app.installEventFilter(&counter);
  TFigures small = Measure(1000);
  TFigures large = Measure(largeCount);
  for (const std::string& name : large.Order)
    std::printf("  %-20s growth: ours %6.3f   QTableView %6.3f\n", name.c_str(),
                large.Steps[name].first / small.Steps[name].first, large.Steps[name].second / small.Steps[name].second);
  for (const auto& [count, fig] : {std::pair{1000, &small}, std::pair{largeCount, &large}})
    for (const std::string& name : fig->Order)
      std::printf("ratio %s_%d %.3f\n", name.c_str(), count, fig->Steps[name].first / fig->Steps[name].second);
  for (const char* name : {"paint", "scroll_row", "scroll_page", "jump_last_and_back"})
    std::printf("ratio %s_growth %.3f\n", name, large.Steps[name].first / small.Steps[name].first);
  app.removeEventFilter(&counter);
  return 0;
}
