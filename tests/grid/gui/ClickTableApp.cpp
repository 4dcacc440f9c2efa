// Every kind of control on one form, for ClickTableCheck.sh to click, double click and triple
// click with xdotool, and the drop-downs (a date edit's calendar over a drawn grid, the combo
// boxes' lists and the lookup boxes' lists over a data grid) to double click an entry of.
// Files in OUT_DIR:
//   points      written at start: "NAME X Y", the screen point to press on each control (inside
//               it, where the desktop hands the mouse to an inner widget where there is one);
//               "mark X Y" for the mark panel, "form X Y" for a free spot of the form.
//   log         a line for each OnClick ("NAME click"), OnDblClick ("NAME dbl"), change of a
//               drop-down edit's value ("NAME change") and press on the mark panel ("mark").
//   open-NAME   made by the script: the app drops NAME's list down, waits for it to show, writes
//               "X Y" (an entry over the grid beneath) into entry-NAME and removes open-NAME.
//   fresh-KIND  made by the script: the app shows a new form titled "Fresh KIND" holding one grid
//               of that kind that nothing has pressed yet, and once it shows writes "X Y X2 Y2 MX MY"
//               into cell-KIND: the grid's current cell, a cell of another row, and the form's own
//               mark panel.
//   interval    written at start: the double-click time in milliseconds.
// Usage: grid-click-table-app OUT_DIR
#include "../CalendarHitSupport.h"
#include "../LookupTestSupport.h"
#include "GuiAppSupport.h"
#include "grid/base/GridsEh.h"
#include "grid/datagrid/DBLookupGridsEh.h"
#include "grid/edits/DBCtrlsEh.h"
#include "grid/services/DBLookupEh.h"
#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/Mask.h"
#include "ui/StdCtrls.h"
#include "ui/TreeView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <map>

namespace {

QString g_out;

void Log(const QString& line) {
  QFile f(g_out + QStringLiteral("/log"));
  if (f.open(QIODevice::WriteOnly | QIODevice::Append)) f.write((line + QLatin1Char('\n')).toUtf8());
}

QString ScreenPoint(TControl* c, int x, int y) {
  const TPoint p = c->ClientToScreen(Point(x, y));
  return QStringLiteral("%1 %2").arg(p.X).arg(p.Y);
}

// A drop-down of the form: how to open it, and where its entry lies once it shows.
struct TDropDown {
  std::function<void()> Open;
  std::function<QWidget*()> Window;  // the drop-down's window, once it exists
  std::function<QString()> Entry;
};

class TClickForm : public TForm {
public:
  TClickForm() : TForm(nullptr) {
    SetCaption(QStringLiteral("Click table"));
    SetBounds(0, 0, 630, 470);
    FRecords = MakeGroupedTable();
    FCities = MakeCities();
    FRecordSource = new TDataSource(this);
    FRecordSource->SetDataSet(FRecords.get());
    FCitySource = new TDataSource(this);
    FCitySource->SetDataSet(FCities.get());
    Watch(this, QStringLiteral("form"));
    PlaceTable();
    PlaceDropDowns();
    auto* mark = Place<TPanel>(600, 440, 24, 24);
    mark->OnClick = [](TObject*) { Log(QStringLiteral("mark")); };
    FPoints[QStringLiteral("mark")] = [mark] { return ScreenPoint(mark, 12, 12); };
    FPoints[QStringLiteral("form")] = [this] { return ScreenPoint(this, 615, 200); };
  }

  QString Points() {
    QString text;
    for (const auto& [name, at] : FPoints) text += name + QLatin1Char(' ') + at() + QLatin1Char('\n');
    return text;
  }

  // Opens the drop-downs the script asks for and, once one shows, tells where its entry is;
  // shows the fresh grids it asks for likewise.
  void Serve() {
    ServeFresh();
    for (auto& [name, drop] : FDropDowns) {
      const QString request = g_out + QStringLiteral("/open-") + name;
      if (QFile::exists(request)) {
        QFile::remove(request);
        drop.Open();
        FOpening = name;
      }
    }
    if (FOpening.isEmpty()) return;
    TDropDown& drop = FDropDowns[FOpening];
    QWidget* window = drop.Window();
    if (!window || !window->isVisible() || !window->windowHandle() || !window->windowHandle()->isExposed()) return;
    WriteTextFile(g_out + QStringLiteral("/entry-") + FOpening, drop.Entry() + QLatin1Char('\n'));
    FOpening.clear();
  }

private:
  // A grid of one kind on a form of its own, and where to press it: in a cell given by its offset
  // from the current cell.
  struct TFreshGrid {
    std::function<TCustomGridEh*(TForm*, TDataSource*)> Make;
    std::function<TPoint(TCustomGridEh*, int dCol, int dRow)> At;
  };

  static TPoint InCell(TCustomGridEh* grid, int col, int row, int dx = 5) {
    const TRect r = grid->CellRect(col, row);
    return Point(r.Left + dx, (r.Top + r.Bottom) / 2);
  }

  template <class T>
  static T* FreshPlace(TForm* form) {
    auto* grid = new T(form);
    grid->SetParent(form);
    grid->SetBounds(10, 10, 300, 200);
    return grid;
  }

  static TVAZideRu* FreshDataGrid(TForm* form, TDataSource* source) {
    auto* grid = FreshPlace<TVAZideRu>(form);
    grid->SetDataSource(source);
    return grid;
  }

  std::map<QString, TFreshGrid> FreshKinds() {
    auto cell = [](TCustomGridEh* g, int dCol, int dRow) { return InCell(g, g->GetCol() + dCol, g->GetRow() + dRow); };
    return {
        {QStringLiteral("drawgrid"), {[](TForm* f, TDataSource*) { return FreshPlace<TDrawGridEh>(f); }, cell}},
        {QStringLiteral("drawgrid-editing"),
         {[](TForm* f, TDataSource*) {
            auto* grid = FreshPlace<TDrawGridEh>(f);
            grid->SetOptions(grid->GetOptions() + TGridOptions{goEditing});
            return grid;
          },
          cell}},
        {QStringLiteral("datagrid"), {[](TForm* f, TDataSource* s) { return FreshDataGrid(f, s); }, cell}},
        {QStringLiteral("lookupgrid"),
         {[](TForm* f, TDataSource* s) {
            auto* grid = FreshPlace<TDBLookupGridEh>(f);
            grid->SetKeyField(QStringLiteral("Code"));
            grid->SetListField(QStringLiteral("Text"));
            grid->SetListSource(s);
            return grid;
          },
          [](TCustomGridEh* g, int, int dRow) { return InCell(g, g->GetCol(), g->GetRow() + dRow); }}},
        // The sign of a row, which opens the row's detail panel.
        {QStringLiteral("detailsign"),
         {[](TForm* f, TDataSource* s) {
            auto* grid = FreshDataGrid(f, s);
            grid->GetRowDetailPanel()->SetActive(true);
            return grid;
          },
          [](TCustomGridEh* g, int, int dRow) { return InCell(g, g->GetCol(), g->GetRow() + dRow, 9); }}},
    };
  }

  void ServeFresh() {
    for (const auto& [name, kind] : FreshKinds()) {
      const QString request = g_out + QStringLiteral("/fresh-") + name;
      if (!QFile::exists(request)) continue;
      QFile::remove(request);
      CloseFresh();
      FFreshRecords = MakeCities();
      FFreshForm = new TForm(nullptr);
      FFreshForm->SetCaption(QStringLiteral("Fresh ") + name);
      FFreshForm->SetBounds(40, 40, 400, 260);
      auto* source = new TDataSource(FFreshForm);
      source->SetDataSet(FFreshRecords.get());
      FFreshGrid = kind.Make(FFreshForm, source);
      Watch(FFreshGrid, name);
      FFreshMark = new TPanel(FFreshForm);
      FFreshMark->SetParent(FFreshForm);
      FFreshMark->SetBounds(350, 210, 24, 24);
      FFreshMark->OnClick = [](TObject*) { Log(QStringLiteral("mark")); };
      FFreshForm->Show();
      FFreshName = name;
      FFreshAt = kind.At;
    }
    if (FFreshName.isEmpty()) return;
    QWidget* window = FFreshForm->WidgetIfAllocated();
    if (!window || !window->isVisible() || !window->windowHandle() || !window->windowHandle()->isExposed()) return;
    const TPoint current = FFreshAt(FFreshGrid, 0, 0), other = FFreshAt(FFreshGrid, 1, 1);
    WriteTextFile(g_out + QStringLiteral("/cell-") + FFreshName,
                  ScreenPoint(FFreshGrid, current.X, current.Y) + QLatin1Char(' ') +
                      ScreenPoint(FFreshGrid, other.X, other.Y) + QLatin1Char(' ') + ScreenPoint(FFreshMark, 12, 12) +
                      QLatin1Char('\n'));
    FFreshName.clear();
  }

  void CloseFresh() {
    if (!FFreshForm) return;
    if (auto* data = dynamic_cast<TCustomVAZideRu*>(FFreshGrid)) data->SetDataSource(nullptr);
    delete FFreshForm;
    FFreshForm = nullptr;
    FFreshRecords.reset();
  }

  template <class T>
  T* Place(int left, int top, int width, int height) {
    auto* c = new T(this);
    c->SetParent(this);
    c->SetAlign(alNone);  // a status bar too stays where it is put
    c->SetBounds(left, top, width, height);
    return c;
  }

  static void Watch(TControl* c, const QString& name) {
    c->SetOnClick([name](TObject*) { Log(name + QStringLiteral(" click")); });
    c->SetOnDblClick([name](TObject*) { Log(name + QStringLiteral(" dbl")); });
  }

  // The next cell of the table: five columns of 120 x 44 pixels.
  template <class T>
  T* Cell(const QString& name, std::function<TPoint(T*)> at = nullptr) {
    const int index = int(FPoints.size());
    auto* c = Place<T>(10 + (index % 5) * 122, 10 + (index / 5) * 46, 112, 40);
    Watch(c, name);
    FPoints[name] = [c, at] {
      const TPoint p = at ? at(c) : Point(c->GetWidth() / 2, c->GetHeight() / 2);
      return ScreenPoint(c, p.X, p.Y);
    };
    return c;
  }

  void PlaceTable() {
    Cell<TEdit>(QStringLiteral("TEdit"));
    Cell<TMaskEdit>(QStringLiteral("TMaskEdit"));
    Cell<TMemo>(QStringLiteral("TMemo"));
    auto* combo = Cell<TComboBox>(QStringLiteral("TComboBox"), [](TComboBox*) { return Point(20, 10); });
    combo->SetHeight(21);
    Cell<TListBox>(QStringLiteral("TListBox"))->GetItems()->Add(QStringLiteral("one"));
    Cell<TTreeView>(QStringLiteral("TTreeView"))->GetItems()->Add(nullptr, QStringLiteral("root"));
    Cell<TPanel>(QStringLiteral("TPanel"));
    Cell<TGroupBox>(QStringLiteral("TGroupBox"));
    Cell<TStaticText>(QStringLiteral("TStaticText"));
    Cell<TLabel>(QStringLiteral("TLabel"))->SetAutoSize(false);
    Cell<TPaintBox>(QStringLiteral("TPaintBox"));
    Cell<TImage>(QStringLiteral("TImage"));
    Cell<TButton>(QStringLiteral("TButton"));
    Cell<TBitBtn>(QStringLiteral("TBitBtn"));
    Cell<TSpeedButton>(QStringLiteral("TSpeedButton"));
    Cell<TCheckBox>(QStringLiteral("TCheckBox"), [](TCheckBox*) { return Point(6, 20); });
    Cell<TRadioButton>(QStringLiteral("TRadioButton"), [](TRadioButton*) { return Point(6, 20); });
    Cell<TStatusBar>(QStringLiteral("TStatusBar"));
    Cell<TDBEditEh>(QStringLiteral("TDBEditEh"), [](TDBEditEh*) { return Point(12, 10); })->SetHeight(21);
    Cell<TDBDateTimeEditEh>(QStringLiteral("TDBDateTimeEditEh"), [](TDBDateTimeEditEh*) {
      return Point(12, 10);
    })->SetHeight(21);
    Cell<TDBNumberEditEh>(QStringLiteral("TDBNumberEditEh"), [](TDBNumberEditEh*) {
      return Point(12, 10);
    })->SetHeight(21);
    Cell<TDBComboBoxEh>(QStringLiteral("TDBComboBoxEh"), [](TDBComboBoxEh*) { return Point(12, 10); })->SetHeight(21);
    auto* lookup = Cell<TDBLookupComboboxEh>(QStringLiteral("TDBLookupComboboxEh"),
                                             [](TDBLookupComboboxEh*) { return Point(12, 10); });
    lookup->SetHeight(21);
    lookup->SetStyle(csDropDownEh);
    auto* draw = Cell<TDrawGridEh>(QStringLiteral("TDrawGridEh"), [](TDrawGridEh* g) {
      const TRect r = g->CellRect(1, 1);
      return Point(r.Left + 5, r.Top + 5);
    });
    // Three rows and columns, all in view: no scroll bar over the cell pressed.
    draw->SetColCount(3);
    draw->SetRowCount(3);
    draw->SetDefaultRowHeight(11);
    draw->SetDefaultColWidth(30);
    auto* data = Cell<TVAZideRu>(QStringLiteral("TVAZideRu"), [](TVAZideRu* g) {
      const TRect r = g->CellRect(1, g->GetTopDataOffset());
      return Point(r.Left + 5, r.Top + 3);
    });
    data->SetHeight(80);
    data->SetDataSource(FRecordSource);
    // A word-wrapping edit shows its text in a text view: the mouse arrives on its viewport.
    auto* wrapped = Cell<TDBEditEh>(QStringLiteral("TDBEditEh-wrap"));
    wrapped->SetHeight(30);
    wrapped->SetWordWrap(true);
  }

  void PlaceDropDowns() {
    auto* drawGrid = Place<TDrawGridEh>(10, 300, 200, 160);
    Watch(drawGrid, QStringLiteral("drawgrid"));
    auto* dataGrid = Place<TVAZideRu>(220, 300, 370, 160);
    dataGrid->SetDataSource(FRecordSource);
    Watch(dataGrid, QStringLiteral("datagrid"));

    auto* date = Place<TDBDateTimeEditEh>(10, 276, 150, 21);
    date->OnChange = [](TObject*) { Log(QStringLiteral("date change")); };
    FDropDowns[QStringLiteral("date")] = {[date] { date->DropDown(); },
                                          [date]() -> QWidget* {
                                            auto* c = date->GetCalendar();
                                            return c ? c->WidgetIfAllocated() : nullptr;
                                          },
                                          [date] { return DateEntry(date->GetCalendar()); }};

    auto* combo = Place<TComboBox>(220, 276, 110, 21);
    combo->SetStyle(csDropDownList);
    for (const char* city : kCities) combo->GetItems()->Add(QString::fromUtf8(city));
    combo->OnChange = [](TObject*) { Log(QStringLiteral("combo change")); };
    FDropDowns[QStringLiteral("combo")] = {
        [combo] { combo->SetDroppedDown(true); },
        [combo]() -> QWidget* { return dynamic_cast<QComboBox*>(combo->Widget())->view()->window(); },
        [combo] { return ComboEntry(dynamic_cast<QComboBox*>(combo->Widget())); }};

    auto* dbCombo = Place<TDBComboBoxEh>(340, 276, 110, 21);
    for (const char* city : kCities) dbCombo->GetItems()->Add(QString::fromUtf8(city));
    dbCombo->OnChange = [](TObject*) { Log(QStringLiteral("dbcombo change")); };
    FDropDowns[QStringLiteral("dbcombo")] = {
        [dbCombo] { dbCombo->DropDown(); },
        [dbCombo]() -> QWidget* { return dbCombo->GetPopupList()->WidgetIfAllocated(); },
        [dbCombo] {
          TPopupListboxEh* list = dbCombo->GetPopupList();
          const TRect r = list->ItemRect(4);
          return ScreenPoint(list, r.Left + 10, (r.Top + r.Bottom) / 2);
        }};

    PlaceLookup(QStringLiteral("lookuplist"), csDropDownListEh, 460, 276);
    PlaceLookup(QStringLiteral("lookupedit"), csDropDownEh, 340, 250);
  }

  void PlaceLookup(const QString& name, TDBLookupComboboxEhStyle style, int left, int top) {
    auto* box = Place<TDBLookupComboboxEh>(left, top, 120, 21);
    box->SetStyle(style);
    box->SetListSource(FCitySource);
    box->SetKeyField(QStringLiteral("Code"));
    box->SetListField(QStringLiteral("Text"));
    box->OnChange = [name](TObject*) { Log(name + QStringLiteral(" change")); };
    FDropDowns[name] = {[box] { box->DropDown(); },
                        [box]() -> QWidget* {
                          TPopupDataGridEh* grid = box->GetDropDownGrid();
                          return grid ? grid->WidgetIfAllocated() : nullptr;
                        },
                        [box] {
                          TPopupDataGridEh* grid = box->GetDropDownGrid();
                          const TRect r = grid->CellRect(0, grid->GetTopDataOffset() + 4);
                          return ScreenPoint(grid, r.Left + 10, (r.Top + r.Bottom) / 2);
                        }};
  }

  // A date of the shown month in the lower half of the calendar.
  static QString DateEntry(TPopupMonthCalendarEh* calendar) {
    const TPoint at = FirstCalendarHit(calendar, {MCHT_CALENDARDATE}, calendar->GetClientHeight() / 2);
    return at.X < 0 ? QString() : ScreenPoint(calendar, at.X + 4, at.Y + 2);
  }

  static QString ComboEntry(QComboBox* combo) {
    QAbstractItemView* view = combo->view();
    const QPoint p = view->viewport()->mapToGlobal(view->visualRect(combo->model()->index(6, 0)).center());
    return QStringLiteral("%1 %2").arg(p.x()).arg(p.y());
  }

  std::unique_ptr<TMemTableEh> FRecords, FCities;
  TDataSource* FRecordSource;
  TDataSource* FCitySource;
  std::map<QString, std::function<QString()>> FPoints;
  std::map<QString, TDropDown> FDropDowns;
  QString FOpening;
  TForm* FFreshForm = nullptr;
  TCustomGridEh* FFreshGrid = nullptr;
  TPanel* FFreshMark = nullptr;
  std::unique_ptr<TMemTableEh> FFreshRecords;
  QString FFreshName;
  std::function<TPoint(TCustomGridEh*, int, int)> FFreshAt;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  g_out = QString::fromLocal8Bit(argv[1]);
  // Two presses a second or two apart still make a double click on a machine too busy to run
  // xdotool's presses close together.
  QApplication::setDoubleClickInterval(3000);
  InitializeForms();
  auto* form = new TClickForm;
  Application->SetMainForm(form);
  form->Show();
  QTimer::singleShot(0, [form] {
    WriteTextFile(g_out + QStringLiteral("/interval"), QString::number(QApplication::doubleClickInterval()) + QLatin1Char('\n'));
    WriteTextFile(g_out + QStringLiteral("/points"), form->Points());
  });
  QTimer serve;
  QObject::connect(&serve, &QTimer::timeout, [form] { form->Serve(); });
  serve.start(50);
  return app.exec();
}
