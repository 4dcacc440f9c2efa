// The data grid in a window, for a first look at it by hand or under Xvfb.
//  - top left, a row-panel grid over a one-record table laid out like the program's parameter
//    grids (a caption cell beside a value cell on each line, a check box column); the two measured
//    values in it change twice a second while the record is not being edited;
//  - top right, a tree over an in-memory table in tree mode (click the plus and minus signs);
//  - below, a title grid over a large table grouped by its "Kind" column (drag more titles into
//    the group panel above it), with the filter button in every title, multi-selection (Ctrl+click,
//    Shift+click, drag; a press on a selected row drags the selection into another program), the
//    in-place search (type letters in the Name column; F2 or Enter edits a cell there), a detail
//    panel under each record (the sign left of the first cell), tool tips over cut names, record
//    numbers, a sort marker and footer sums. Values typed into any cell stay.
// Usage: datagrid-demo [RECORDS] (default 100,000).
#include "grid/datagrid/VAZideRu.h"
#include "grid/edits/DBCtrlsEh.h"
#include "grid/memtable/MemTableEh.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>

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

const char* const kKinds[] = {"Дренаж", "Катодная станция", "Протектор", "Sensor unit"};

std::unique_ptr<TMemTableEh> MakeLargeTable(int count) {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Kind"), ftString, 20);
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
    m->SetDataValue(1, dvvValueEh, Variant(QString::fromUtf8(kKinds[(i / 7) % std::size(kKinds)])));
    m->SetDataValue(2, dvvValueEh, Variant(RecordName(i)));
    m->SetDataValue(3, dvvValueEh, Variant((i % 10007) * 0.25));
    m->SetDataValue(4, dvvValueEh, Variant(TDateTime(46000 + i % 3650)));
    m->SetDataValue(5, dvvValueEh, Variant(i % 3 == 0));
    list->AddRecord(m);
  }
  t->EndRecordsViewUpdate(true);
  static_cast<TNumericField*>(t->FieldByName(QStringLiteral("Price")))->SetDisplayFormat(QStringLiteral("0.00"));
  t->First();
  return t;
}

std::unique_ptr<TMemTableEh> MakeTreeTable() {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Parent"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 60);
  t->CreateDataSet();
  t->GetTreeList()->SetKeyFieldName(QStringLiteral("Id"));
  t->GetTreeList()->SetRefParentFieldName(QStringLiteral("Parent"));
  t->GetTreeList()->SetDefaultNodeExpanded(true);
  t->GetTreeList()->SetActive(true);
  struct TNode {
    int Id, Parent;
    const char* Name;
  };
  const TNode nodes[] = {{1, 0, "Участок Север"},         {2, 1, "Станция КП-1"},   {3, 2, "Анодный заземлитель"},
                         {4, 2, "Sensor T1"},             {5, 1, "Станция КП-2"},   {6, 5, "Drain point"},
                         {7, 0, "Участок Юг"},            {8, 7, "Станция КП-3"},   {9, 8, "Протектор П-12"},
                         {10, 8, "Напряжение смещения"}, {11, 7, "Трубопровод Line 4"}};
  for (const TNode& n : nodes) {
    t->Append();
    t->FieldByName(QStringLiteral("Id"))->SetAsInteger(n.Id);
    if (n.Parent) t->FieldByName(QStringLiteral("Parent"))->SetAsInteger(n.Parent);
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromUtf8(n.Name));
    t->Post();
  }
  t->First();
  return t;
}

TColumnEh* AddColumn(TVAZideRu* grid, const char* field, int width) {
  TColumnEh* c = grid->GetColumns()->Add();
  c->SetFieldName(QString::fromLatin1(field));
  c->SetWidth(width);
  return c;
}

TVAZideRu* MakeParameterGrid(TForm* form, TMemTableEh* parameters) {
  // Nk beside Zk on line k-1, the check box below them.
  auto* source = new TDataSource(form);
  source->SetDataSet(parameters);
  auto* panel = new TVAZideRu(form);
  static_cast<TControl*>(panel)->SetParent(form);
  panel->SetBounds(8, 8, 440, 150);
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
    // The first and third values are measured: the timer writes them, the user reads them.
    z->SetReadOnly(k == 1 || k == 3);
  }
  AddColumn(panel, "EnbZ", 120)->SetInRowLinePos(5);
  panel->GetColumns()->EndUpdate();
  panel->GetRowPanel()->SetActive(true);
  panel->SetDataSource(source);
  return panel;
}

void MakeTreeGrid(TForm* form, TMemTableEh* tree) {
  auto* source = new TDataSource(form);
  source->SetDataSet(tree);
  auto* grid = new TVAZideRu(form);
  static_cast<TControl*>(grid)->SetParent(form);
  grid->SetBounds(460, 8, 392, 150);
  TColumnEh* name = AddColumn(grid, "Name", 150);
  name->GetTitle()->SetCaption(QString::fromUtf8("Объект"));
  name->SetToolTips(true);
  grid->SetShowHint(true);
  AddColumn(grid, "Id", 60);
  grid->SetDataSource(source);
}

TVAZideRu* MakeTitleGrid(TForm* form, TMemTableEh* large) {
  auto* source = new TDataSource(form);
  source->SetDataSet(large);
  auto* grid = new TVAZideRu(form);
  static_cast<TControl*>(grid)->SetParent(form);
  grid->SetBounds(8, 170, 844, 440);
  grid->SetOptions(grid->GetOptions() + TDBGridOptions{dgMultiSelect});
  grid->SetDragMode(dmAutomatic);  // selected rows drag out as Copy would put them
  grid->SetOptionsEh(grid->GetOptionsEh() + TVAZideRuOptions{dghShowRecNo, dghIncSearch, dghPreferIncSearch, dghAutoSortMarking});
  grid->SetShowHint(true);
  AddColumn(grid, "Id", 80)->GetTitle()->SetSortMarker(smUpEh);
  TColumnEh* kind = AddColumn(grid, "Kind", 150);
  TColumnEh* name = AddColumn(grid, "Name", 110);
  name->SetToolTips(true);
  name->GetFooter()->SetValueType(fvtStaticText);
  name->GetFooter()->SetValue(QString::fromUtf8("Итого"));
  TColumnEh* price = AddColumn(grid, "Price", 110);
  price->GetFooter()->SetValueType(fvtSum);
  AddColumn(grid, "Day", 100);
  AddColumn(grid, "Ok", 60)->GetFooter()->SetValueType(fvtCount);
  grid->SetFooterRowCount(1);
  grid->GetSumList()->SetActive(true);
  grid->GetSTFilter()->SetLocal(true);
  grid->GetSTFilter()->SetLocation(stflInTitleFilterEh);
  grid->GetSTFilter()->SetVisible(true);
  grid->SetDataSource(source);
  TGridDataGroupsEh* groups = grid->GetDataGrouping();
  groups->GetGroupLevels()->Add()->SetColumn(kind);
  kind->SetVisible(false);  // as when its title is dropped into the panel
  groups->SetDefaultStateExpanded(true);
  groups->SetGroupPanelVisible(true);
  groups->SetActive(true);

  // The detail panel: the record's name and price in edits of their own.
  grid->GetRowDetailPanel()->SetHeight(64);
  grid->GetRowDetailPanel()->SetActive(true);
  TRowDetailPanelControlEh* detail = grid->GetRowDetailPanelControl();
  auto* nameLabel = new TLabel(form);
  nameLabel->SetParent(detail);
  nameLabel->SetBounds(8, 10, 90, 20);
  nameLabel->SetCaption(QString::fromUtf8("Название"));
  auto* nameEdit = new TDBEditEh(form);
  nameEdit->SetParent(detail);
  nameEdit->SetBounds(100, 6, 300, 22);
  nameEdit->SetDataSource(source);
  nameEdit->SetDataField(QStringLiteral("Name"));
  auto* priceLabel = new TLabel(form);
  priceLabel->SetParent(detail);
  priceLabel->SetBounds(8, 36, 90, 20);
  priceLabel->SetCaption(QString::fromUtf8("Цена"));
  auto* priceEdit = new TDBNumberEditEh(form);
  priceEdit->SetParent(detail);
  priceEdit->SetBounds(100, 32, 120, 22);
  priceEdit->SetDataSource(source);
  priceEdit->SetDataField(QStringLiteral("Price"));
  return grid;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  InitializeForms();
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
  auto parameters = MakeParameterTable();
  auto large = MakeLargeTable(count);
  auto tree = MakeTreeTable();

  auto* form = new TForm(nullptr);
  form->SetCaption(QString::fromUtf8("Сетка данных"));
  form->SetBounds(20, 20, 862, 620);
  TVAZideRu* panel = MakeParameterGrid(form, parameters.get());
  MakeTreeGrid(form, tree.get());
  MakeTitleGrid(form, large.get());

  // Live values: only the measured ones drift, never while a cell editor is open, and a value
  // the user has entered is posted with them, so a value typed into a cell stays.
  int tick = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++tick;
    if (panel->GetEditorMode()) return;
    if (parameters->GetState() != dsBrowse) parameters->Post();
    parameters->Edit();
    parameters->FieldByName(QStringLiteral("Z1"))->SetAsFloat(12.5 + (tick % 10) * 0.1);
    parameters->FieldByName(QStringLiteral("Z3"))->SetAsFloat(-1.2 - (tick % 7) * 0.01);
    parameters->Post();
  });
  timer.start(500);

  Application->SetMainForm(form);
  form->Show();
  app.exec();
  delete form;
  return 0;
}
