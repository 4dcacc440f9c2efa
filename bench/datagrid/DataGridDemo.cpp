// The data grid in a window, for looking at it by hand or under Xvfb: above, a row-panel grid
// over a one-record table laid out like the program's parameter grids (a caption cell beside a
// value cell on each line, a check box column); below, a title grid over a large table with a
// sort marker, record numbers, a check box column and footer sums. A timer changes values in
// both tables twice a second, so the grids are seen repainting as their data changes.
// Usage: datagrid-demo [RECORDS] (default 1,000,000).
#include <QApplication>
#include <QTimer>

#include <cstdlib>

#include "grid/MemTableEh.h"
#include "grid/VAZideRu.h"
#include "ui/Forms.h"

namespace {

const char* const kWords[] = {"Анодный", "заземлитель", "Ток", "защиты", "Станция", "КП", "Drain", "Sensor",
                              "Напряжение", "смещения", "Line", "участок", "Трубопровод", "Point"};

String RecordName(int i) {
  const int n = int(std::size(kWords));
  return QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(kWords[i % n]), QString::fromUtf8(kWords[(i / n) % n]))
      .arg(i % 1000);
}

std::unique_ptr<TMemTableEh> MakeParameterTable() {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  for (int k = 1; k <= 5; k++) {
    t->GetFieldDefs()->Add(QStringLiteral("N%1").arg(k), ftString, 200);
    t->GetFieldDefs()->Add(QStringLiteral("Z%1").arg(k), ftFloat);
  }
  t->GetFieldDefs()->Add(QStringLiteral("EnbZ"), ftBoolean);
  t->CreateDataSet();
  const char* const names[] = {"Ток защиты, А", "Напряжение защиты, В", "Потенциал, В", "Температура, °C",
                               "Счётчик, кВт·ч"};
  const double values[] = {12.5, 24.75, -1.2, 36.6, 10542};
  t->Append();
  for (int k = 1; k <= 5; k++) {
    t->FieldByName(QStringLiteral("N%1").arg(k))->SetAsString(QString::fromUtf8(names[k - 1]));
    t->FieldByName(QStringLiteral("Z%1").arg(k))->SetAsFloat(values[k - 1]);
  }
  t->FieldByName(QStringLiteral("EnbZ"))->SetAsBoolean(true);
  t->Post();
  return t;
}

std::unique_ptr<TMemTableEh> MakeLargeTable(int count) {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 40);
  t->GetFieldDefs()->Add(QStringLiteral("Price"), ftFloat);
  t->GetFieldDefs()->Add(QStringLiteral("Day"), ftDate);
  t->GetFieldDefs()->Add(QStringLiteral("Ok"), ftBoolean);
  t->CreateDataSet();
  t->BeginRecordsViewUpdate();
  TRecordsListEh* list = t->GetMemTableData()->GetRecordsList();
  for (int i = 0; i < count; i++) {
    TMemoryRecordEh* m = list->NewRecord();
    m->SetDataValue(0, dvvValueEh, Variant(i + 1));
    m->SetDataValue(1, dvvValueEh, Variant(RecordName(i)));
    m->SetDataValue(2, dvvValueEh, Variant((i % 10007) * 0.25));
    m->SetDataValue(3, dvvValueEh, Variant(TDateTime(46000 + i % 3650)));
    m->SetDataValue(4, dvvValueEh, Variant(i % 3 == 0));
    list->AddRecord(m);
  }
  t->EndRecordsViewUpdate(true);
  static_cast<TNumericField*>(t->FieldByName(QStringLiteral("Price")))->SetDisplayFormat(QStringLiteral("0.00"));
  t->First();
  return t;
}

TColumnEh* AddColumn(TVAZideRu* grid, const char* field, int width) {
  TColumnEh* c = grid->GetColumns()->Add();
  c->SetFieldName(QString::fromLatin1(field));
  c->SetWidth(width);
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  InitializeForms();
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000000;
  auto parameters = MakeParameterTable();
  auto large = MakeLargeTable(count);

  auto* form = new TForm(nullptr);
  form->SetCaption(QString::fromUtf8("Сетка данных"));
  form->SetBounds(20, 20, 760, 560);

  // The row-panel grid: Nk beside Zk on line k-1, the check box below them.
  auto* panelSource = new TDataSource(form);
  panelSource->SetDataSet(parameters.get());
  auto* panel = new TVAZideRu(form);
  static_cast<TControl*>(panel)->SetParent(form);
  panel->SetBounds(8, 8, 420, 150);
  panel->SetOptions({dgEditing, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit});
  panel->GetVertScrollBar()->SetVisibleMode(sbNeverShowEh);
  panel->GetColumns()->BeginUpdate();
  for (int k = 1; k <= 5; k++) {
    TColumnEh* n = AddColumn(panel, QStringLiteral("N%1").arg(k).toLatin1().constData(), 220);
    n->SetInRowLinePos(k - 1);
    n->SetColor(cl3DLight);
    n->SetReadOnly(true);
    TColumnEh* z = AddColumn(panel, QStringLiteral("Z%1").arg(k).toLatin1().constData(), 120);
    z->SetInRowLinePos(k - 1);
    z->SetDisplayFormat(QStringLiteral("0.#####"));
  }
  AddColumn(panel, "EnbZ", 120)->SetInRowLinePos(5);
  panel->GetColumns()->EndUpdate();
  panel->GetRowPanel()->SetActive(true);
  panel->SetDataSource(panelSource);

  // The title grid over the large table.
  auto* source = new TDataSource(form);
  source->SetDataSet(large.get());
  auto* grid = new TVAZideRu(form);
  static_cast<TControl*>(grid)->SetParent(form);
  grid->SetBounds(8, 170, 740, 380);
  grid->SetOptionsEh(grid->GetOptionsEh() + TVAZideRuOptions{dghShowRecNo});
  AddColumn(grid, "Id", 80)->GetTitle()->SetSortMarker(smUpEh);
  TColumnEh* name = AddColumn(grid, "Name", 260);
  name->GetFooter()->SetValueType(fvtStaticText);
  name->GetFooter()->SetValue(QString::fromUtf8("Итого"));
  TColumnEh* price = AddColumn(grid, "Price", 120);
  price->GetFooter()->SetValueType(fvtSum);
  AddColumn(grid, "Day", 100);
  AddColumn(grid, "Ok", 60)->GetFooter()->SetValueType(fvtCount);
  grid->SetFooterRowCount(1);
  grid->GetSumList()->SetActive(true);
  grid->SetDataSource(source);

  // Live values: the parameters drift and the current record's price goes up.
  int tick = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++tick;
    parameters->Edit();
    parameters->FieldByName(QStringLiteral("Z1"))->SetAsFloat(12.5 + (tick % 10) * 0.1);
    parameters->FieldByName(QStringLiteral("Z3"))->SetAsFloat(-1.2 - (tick % 7) * 0.01);
    parameters->FieldByName(QStringLiteral("EnbZ"))->SetAsBoolean(tick % 2 == 0);
    parameters->Post();
    large->Edit();
    large->FieldByName(QStringLiteral("Price"))->SetAsFloat(large->FieldByName(QStringLiteral("Price"))->GetAsFloat() + 1);
    large->Post();
  });
  timer.start(500);

  Application->SetMainForm(form);
  form->Show();
  app.exec();
  delete form;
  return 0;
}
