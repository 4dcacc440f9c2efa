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
// the middle. Both sizes are set up at once and measured in turns, step by step: the two sides
// and the two sizes take turns run by run (which goes first alternating too), so a load change on
// a shared machine falls on all four alike and growth compares like with like; every step's
// result is checked on both sides at both sizes.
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
// picture of each side; DATAGRID_BENCH_STEP=name measures that step alone.
#include "db/DataSource.h"
#include "grid/datagrid/VAZideRu.h"
#include "grid/memtable/MemTableEh.h"
#include "ui/Forms.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QEvent>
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

void Check(bool ok, const char* what, int records) {
  if (ok) return;
  std::fprintf(stderr, "check failed at %d records: %s\n", records, what);
  std::exit(1);
}

/// Both sides at one size: our grid on a form over an in-memory table, the view over a model of
/// the same records; and the times measured on each.
struct TBench {
  explicit TBench(int count);
  ~TBench();
  int TopRecord() const { return Grid->GetTopRow() - Grid->GetTopDataOffset() + 1; }

  int Count;
  std::unique_ptr<TMemTableEh> Table;
  TForm* Form = nullptr;
  TDataSource* Source = nullptr;
  TVAZideRu* Grid = nullptr;
  TRecordModel Model;
  QTableView View;
  QScrollBar* Bar = nullptr;
  int PageRows = 0;
  // Per side state of the steps that change the data, so that neither side depends on the
  // other having run first.
  bool OursByPrice = false, ViewByPrice = false;
  double OursPrice = 1.25, ViewPrice = 1.25;
  std::map<std::string, std::vector<double>> Ours, Peer;  // step -> times in ms
};

TBench::TBench(int count) : Count(count), Table(MakeTable(MakeRecords(count))), Model(MakeRecords(count)) {
  // Ours: a form whose client area is the grid.
  Form = new TForm(nullptr);
  Form->SetBounds(0, 0, kWidth + 40, kHeight + 80);
  Source = new TDataSource(Form);
  Source->SetDataSet(Table.get());
  Grid = new TVAZideRu(Form);
  static_cast<TControl*>(Grid)->SetParent(Form);
  Grid->SetBorderStyle(bsNone);
  Grid->SetBounds(0, 0, kWidth, kHeight);
  for (int i = 0; i < 5; i++) {
    TColumnEh* c = Grid->GetColumns()->Add();
    c->SetFieldName(QString::fromLatin1(kFieldNames[i]));
    c->SetWidth(kColumnWidths[i]);
  }
  Form->Show();
  Grid->SetDataSource(Source);
  Drain();

  // The view: the same widths, row height (with its grid line) and font; the grid's indicator
  // column has no counterpart, so the view's row header is hidden (less work for the view).
  View.setFont(Grid->GetFont()->ToQFont());
  View.setFrameShape(QFrame::NoFrame);
  View.setModel(&Model);
  View.verticalHeader()->hide();
  View.verticalHeader()->setMinimumSectionSize(1);
  View.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  View.verticalHeader()->setDefaultSectionSize(Grid->GetDefaultDataRowHeight() + Grid->GetGridLineWidth());
  View.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  View.horizontalHeader()->setFixedHeight(Grid->GetRowHeights(0) + Grid->GetGridLineWidth());
  for (int i = 0; i < 5; i++) View.setColumnWidth(i, kColumnWidths[i] + 1);
  View.resize(kWidth, kHeight);
  View.show();
  Drain();
  Bar = View.verticalScrollBar();
  PageRows = Grid->GetVisibleRowCount();

  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  for (int i = 0; i < 3; ++i) {
    Grid->Widget()->render(&image);
    View.render(&image);
  }
  if (qEnvironmentVariableIsSet("DATAGRID_BENCH_SAVE") && count > 100000) {
    const QString dir = qEnvironmentVariable("DATAGRID_BENCH_SAVE");
    Grid->Widget()->render(&image);
    image.save(dir + "/datagrid-ours.png");
    View.render(&image);
    image.save(dir + "/datagrid-qtableview.png");
  }
}

TBench::~TBench() {
  Grid->SetDataSource(nullptr);
  delete Form;
  View.setModel(nullptr);
  Drain();
}

/// One measured step: how to prepare and do it on each side, and what both sides must show after.
struct TStepDef {
  const char* Name;
  bool Heavy;  // its large-size runs are few (they take long)
  std::function<void(TBench&)> OursPrepare, Ours, ViewPrepare, View;
  std::function<void(TBench&)> CheckAfter;
};

void Nothing(TBench&) {}

std::vector<TStepDef> Steps() {
  auto oursTopReset = [](TBench& b) {
    if (b.TopRecord() > b.Count - 3 * b.PageRows) b.Grid->Perform(WM_VSCROLL, SB_TOP, 0);
  };
  auto viewTopReset = [](TBench& b) {
    if (b.Bar->value() > b.Bar->maximum() - 3 * b.PageRows) b.Bar->setValue(0);
  };
  const TRecord extra{0, 7, 3.5, QString::fromUtf8("Вставка Insert ПРОБА"), 45000};
  auto editRow = [](const TBench& b) { return std::min(b.Count, 10); };
  return {
      // Attach to an open table / set the model, and paint.
      {"attach", true, [](TBench& b) { b.Grid->SetDataSource(nullptr); },
       [](TBench& b) {
         b.Grid->SetDataSource(b.Source);
         Drain();
       },
       [](TBench& b) { b.View.setModel(nullptr); },
       [](TBench& b) {
         b.View.setModel(&b.Model);
         Drain();
       },
       [](TBench& b) {
         Check(b.Grid->GetDataLink()->GetActive() && b.TopRecord() == 1 && b.Table->GetRecNo() == 1,
               "ours attached at the first record", b.Count);
         Check(b.View.model() == &b.Model && b.View.rowAt(0) == 0, "view attached", b.Count);
       }},
      // Sort by the float, then back by the key: each run changes the order.
      {"sort", true, Nothing,
       [](TBench& b) {
         b.Table->SetSortOrder(b.OursByPrice ? QStringLiteral("Id") : QStringLiteral("Price"));
         Drain();
         b.OursByPrice = !b.OursByPrice;
       },
       Nothing,
       [](TBench& b) {
         b.Model.sort(b.ViewByPrice ? 0 : 2, Qt::AscendingOrder);
         Drain();
         b.ViewByPrice = !b.ViewByPrice;
       },
       [](TBench& b) {
         b.Table->First();
         Drain();
         Check(b.OursByPrice == b.ViewByPrice, "both sides sorted as often", b.Count);
         if (b.OursByPrice)
           Check(b.Table->FieldByName(QStringLiteral("Price"))->GetAsFloat() == b.Model.Records[0].Price,
                 "same first price after sorting", b.Count);
         else
           Check(b.Table->FieldByName(QStringLiteral("Id"))->GetAsInteger() == b.Model.Records[0].Id,
                 "same first key after sorting", b.Count);
         b.Table->SetSortOrder(QStringLiteral("Id"));
         b.Model.sort(0, Qt::AscendingOrder);
         b.Table->First();
       }},
      // A full page painted again by the event loop, as after the window was covered: the grid
      // keeps its pixels in a backing image, so rendering it without invalidating would only copy
      // them.
      {"paint", false, Nothing, [](TBench& b) { b.Grid->Invalidate(); }, Nothing,
       [](TBench& b) { b.View.viewport()->update(); }, Nothing},
      {"scroll_row", false, oursTopReset,
       [](TBench& b) {
         b.Grid->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
         Drain();
       },
       viewTopReset,
       [](TBench& b) {
         b.Bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
         Drain();
       },
       Nothing},
      {"scroll_page", false, oursTopReset,
       [](TBench& b) {
         b.Grid->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
         Drain();
       },
       viewTopReset,
       [](TBench& b) {
         b.Bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
         Drain();
       },
       [](TBench& b) {
         // Both sides moved by whole rows: one row, then a page from the top.
         b.Grid->Perform(WM_VSCROLL, SB_TOP, 0);
         b.Bar->setValue(0);
         b.Grid->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
         b.Bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
         Drain();
         Check(b.TopRecord() == 2 && b.View.rowAt(0) == 1, "one row scrolled on both sides", b.Count);
         b.Grid->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
         b.Bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
         Drain();
         // The grid pages by one row less than the view: both land on the same top row.
         Check(b.TopRecord() == 1 + b.PageRows && b.View.rowAt(0) == 1 + b.PageRows, "one page scrolled on both sides",
               b.Count);
         b.Grid->Perform(WM_VSCROLL, SB_TOP, 0);
         b.Bar->setValue(0);
       }},
      // The jump moves the current record (the view's current index) to the last and back.
      {"jump_last_and_back", true, Nothing,
       [](TBench& b) {
         b.Table->Last();
         Drain();
         b.Table->First();
         Drain();
       },
       Nothing,
       [](TBench& b) {
         b.View.setCurrentIndex(b.Model.index(b.Count - 1, 0));
         Drain();
         b.View.setCurrentIndex(b.Model.index(0, 0));
         Drain();
       },
       [](TBench& b) {
         b.Table->Last();
         b.View.setCurrentIndex(b.Model.index(b.Count - 1, 0));
         Drain();
         Check(b.Table->GetRecNo() == b.Count && b.Grid->IsCurrentRow(b.Count - 1) &&
                   b.View.currentIndex().row() == b.Count - 1 &&
                   b.View.rowAt(b.View.viewport()->height() - 1) == b.Count - 1,
               "last record current and shown", b.Count);
         b.Table->First();
         b.View.setCurrentIndex(b.Model.index(0, 0));
       }},
      // Post one edited record in the middle of the page. The record is made current once: moving
      // to it again would repaint the whole grid before every run, and ours would start cold.
      {"post_edit", true,
       [editRow](TBench& b) {
         if (b.Table->GetRecNo() != editRow(b)) b.Table->SetRecNo(editRow(b));
       },
       [](TBench& b) {
         b.Table->Edit();
         b.Table->FieldByName(QStringLiteral("Price"))->SetAsFloat(b.OursPrice);
         b.Table->Post();
         Drain();
         b.OursPrice += 1;
       },
       Nothing,
       [editRow](TBench& b) {
         b.Model.setData(b.Model.index(editRow(b) - 1, 2), b.ViewPrice, Qt::EditRole);
         Drain();
         b.ViewPrice += 1;
       },
       [editRow](TBench& b) {
         const TField* price = b.Table->FieldByName(QStringLiteral("Price"));
         const double shown = b.Model.Records[editRow(b) - 1].Price;
         Check(
             b.OursPrice == b.ViewPrice && price->GetAsFloat() == shown && price->GetDisplayText() == PriceText(shown),
             "the edited value on both sides", b.Count);
       }},
      // Insert one record in the middle and delete it again, with the current record there.
      {"insert_delete", true, [](TBench& b) { b.Table->SetRecNo(b.Count / 2); },
       [extra](TBench& b) {
         b.Table->Insert();
         b.Table->FieldByName(QStringLiteral("Id"))->SetAsInteger(b.Count + 1);
         b.Table->FieldByName(QStringLiteral("Qty"))->SetAsInteger(extra.Qty);
         b.Table->FieldByName(QStringLiteral("Price"))->SetAsFloat(extra.Price);
         b.Table->FieldByName(QStringLiteral("Name"))->SetAsString(extra.Name);
         b.Table->FieldByName(QStringLiteral("Day"))->SetAsDateTime(TDateTime(extra.Day));
         b.Table->Post();
         Drain();
         b.Table->Delete();
         Drain();
       },
       [](TBench& b) { b.View.setCurrentIndex(b.Model.index(b.Count / 2 - 1, 0)); },
       [extra](TBench& b) {
         TRecord r = extra;
         r.Id = b.Count + 1;
         b.Model.InsertAt(b.Count / 2 - 1, r);
         b.View.setCurrentIndex(b.Model.index(b.Count / 2 - 1, 0));
         Drain();
         b.Model.RemoveAt(b.Count / 2 - 1);
         Drain();
       },
       [](TBench& b) {
         Check(b.Table->GetRecordCount() == b.Count && b.Model.rowCount() == b.Count,
               "record counts back after insert and delete", b.Count);
       }},
  };
}

// One run of a step at one size; which side goes first alternates with `oursFirst`.
void RunStep(const TStepDef& s, TBench& b, bool oursFirst) {
  auto ours = [&] { b.Ours[s.Name].push_back(TimeMs([&] { s.OursPrepare(b); }, [&] { s.Ours(b); })); };
  auto view = [&] { b.Peer[s.Name].push_back(TimeMs([&] { s.ViewPrepare(b); }, [&] { s.View(b); })); };
  if (oursFirst) {
    ours();
    view();
  } else {
    view();
    ours();
  }
}

// Runs every step at both sizes. Within a step the two sizes take turns round by round (the
// small one several times a round where the large one runs fewer times), so that a change of the
// machine's load falls on both sizes alike and growth compares like with like; which size and
// which side goes first alternates too, so that neither meets a warmer cache every time. With
// ONLY (a step's name) that step alone is measured.
void MeasureAll(TBench& small, TBench& large, const QByteArray& only) {
  constexpr int kLightRuns = 30, kHeavyLargeRuns = 7, kSmallRunsPerRound = 4;
  for (const TStepDef& s : Steps()) {
    if (!only.isEmpty() && only != s.Name) continue;
    const int rounds = s.Heavy ? kHeavyLargeRuns : kLightRuns;
    const int smallPerRound = s.Heavy ? kSmallRunsPerRound : 1;
    for (int round = 0; round < rounds; ++round) {
      const bool oursFirst = (round / 2) % 2 == 0;
      auto runSmall = [&] {
        for (int k = 0; k < smallPerRound; ++k) RunStep(s, small, (k % 2 == 0) == oursFirst);
      };
      if (round % 2 == 0) {
        runSmall();
        RunStep(s, large, oursFirst);
      } else {
        RunStep(s, large, oursFirst);
        runSmall();
      }
    }
    for (TBench* b : {&small, &large}) {
      s.CheckAfter(*b);
      Drain();
    }
  }
}

void PrintSize(const TBench& b) {
  std::printf("%d records: %d rows on a page\n", b.Count, b.PageRows);
  for (const TStepDef& s : Steps())
    if (b.Ours.count(s.Name))
      std::printf("  %-20s ours %9.3f ms   QTableView %9.3f ms\n", s.Name, Median(b.Ours.at(s.Name)),
                  Median(b.Peer.at(s.Name)));
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InitializeForms();
  const int largeCount = argc > 1 ? std::max(2000, std::atoi(argv[1])) : 1000000;
  const QByteArray only = qgetenv("DATAGRID_BENCH_STEP");
  const std::vector<TStepDef> steps = Steps();
  if (!only.isEmpty() && std::none_of(steps.begin(), steps.end(), [&](const TStepDef& s) { return only == s.Name; })) {
    std::fprintf(stderr, "bench-datagrid: there is no step named %s\n", only.constData());
    return 2;
  }
  TEventCounter counter;
  GCounter = &counter;
  app.installEventFilter(&counter);
  {
    TBench small(1000), large(largeCount);
    MeasureAll(small, large, only);
    PrintSize(small);
    PrintSize(large);
    auto median = [](const std::map<std::string, std::vector<double>>& m, const char* name) {
      return Median(m.at(name));
    };
    for (const TStepDef& s : Steps())
      if (large.Ours.count(s.Name))
        std::printf("  %-20s growth: ours %6.3f   QTableView %6.3f\n", s.Name,
                    median(large.Ours, s.Name) / median(small.Ours, s.Name),
                    median(large.Peer, s.Name) / median(small.Peer, s.Name));
    for (const TBench* b : {&small, &large})
      for (const TStepDef& s : Steps())
        if (b->Ours.count(s.Name))
          std::printf("ratio %s_%d %.3f\n", s.Name, b->Count, median(b->Ours, s.Name) / median(b->Peer, s.Name));
    for (const char* name : {"paint", "scroll_row", "scroll_page", "jump_last_and_back"})
      if (large.Ours.count(name))
        std::printf("ratio %s_growth %.3f\n", name, median(large.Ours, name) / median(small.Ours, name));
  }
  app.removeEventFilter(&counter);
  return 0;
}
