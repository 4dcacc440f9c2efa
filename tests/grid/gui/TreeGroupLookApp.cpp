// A window for looking at grouped and tree grids under Xvfb: on the left a grid over an
// in-memory table grouped by two columns, with the group panel and the grouping's own font and
// colours (the first column widened by the group indent); on the right a grid over an in-memory
// tree with the detail panel open on a row whose tree lines go on below it. The argument "rtl"
// lays both grids out right to left.
#include <QApplication>

#include "grid/MemTableEh.h"
#include "grid/VAZideRu.h"
#include "ui/Forms.h"

namespace {

std::unique_ptr<TMemTableEh> MakeGroupedTable() {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Station"), ftString, 20);
  t->GetFieldDefs()->Add(QStringLiteral("Kind"), ftString, 20);
  t->GetFieldDefs()->Add(QStringLiteral("Value"), ftInteger);
  t->CreateDataSet();
  const struct {
    const char* Station;
    const char* Kind;
    int Value;
  } rows[] = {{"North", "Voltage", 12}, {"North", "Current", 3}, {"South", "Voltage", 11},
              {"North", "Voltage", 13}, {"South", "Current", 4}, {"East", "Voltage", 10}};
  for (const auto& r : rows) {
    t->Append();
    t->FieldByName(QStringLiteral("Station"))->SetAsString(QString::fromLatin1(r.Station));
    t->FieldByName(QStringLiteral("Kind"))->SetAsString(QString::fromLatin1(r.Kind));
    t->FieldByName(QStringLiteral("Value"))->SetAsInteger(r.Value);
    t->Post();
  }
  t->First();
  return t;
}

std::unique_ptr<TMemTableEh> MakeTreeTable() {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Parent"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
  t->CreateDataSet();
  t->GetTreeList()->SetKeyFieldName(QStringLiteral("Id"));
  t->GetTreeList()->SetRefParentFieldName(QStringLiteral("Parent"));
  t->GetTreeList()->SetDefaultNodeExpanded(true);
  t->GetTreeList()->SetActive(true);
  const struct {
    int Id, Parent;
    const char* Name;
  } rows[] = {{1, 0, "Line A"}, {2, 1, "Station 1"}, {3, 1, "Station 2"}, {4, 3, "Anode"},
              {5, 0, "Line B"}, {6, 5, "Station 3"}};
  for (const auto& r : rows) {
    t->Append();
    t->FieldByName(QStringLiteral("Id"))->SetAsInteger(r.Id);
    if (r.Parent) t->FieldByName(QStringLiteral("Parent"))->SetAsInteger(r.Parent);
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromLatin1(r.Name));
    t->Post();
  }
  t->First();
  return t;
}

TVAZideRu* MakeGrid(TForm* form, TMemTableEh* table, int left, std::initializer_list<const char*> fields,
                    bool rtl) {
  auto* source = new TDataSource(form);
  source->SetDataSet(table);
  auto* grid = new TVAZideRu(form);
  static_cast<TControl*>(grid)->SetParent(form);
  grid->SetBounds(left, 0, 390, 420);
  grid->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
  for (const char* name : fields) {
    TColumnEh* c = grid->GetColumns()->Add();
    c->SetFieldName(QString::fromLatin1(name));
    c->SetWidth(100);
  }
  grid->SetDataSource(source);
  return grid;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bool rtl = argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("rtl");
  InitializeForms();
  auto grouped = MakeGroupedTable();
  auto tree = MakeTreeTable();
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 800, 420);
  TVAZideRu* groupGrid = MakeGrid(form, grouped.get(), 0, {"Station", "Kind", "Value"}, rtl);
  TVAZideRu* treeGrid = MakeGrid(form, tree.get(), 400, {"Name", "Id"}, rtl);
  TVAZideRuDataGroupsEh* groups = groupGrid->GetDataGrouping();
  groups->SetDefaultStateExpanded(true);
  groups->SetGroupPanelVisible(true);
  groups->SetColor(TColor(0xE0F0FF));
  groups->GetFont()->SetColor(TColor(0x800000));
  groups->GetFont()->SetStyle(TFontStyles{fsBold});
  groups->AddLevel()->SetColumn(groupGrid->GetColumns()->GetColumn(0));
  TVAZideRuDataGroupLevelEh* second = groups->AddLevel();
  second->SetColumn(groupGrid->GetColumns()->GetColumn(1));
  second->SetColor(TColor(0xD0FFD0));
  second->GetFont()->SetColor(TColor(0x008000));
  groups->SetActive(true);
  Application->SetMainForm(form);
  form->Show();
  // Station 1: its parent's sibling line and its own line go on below the open panel.
  tree->Locate(QStringLiteral("Id"), 2, {});
  treeGrid->GetRowDetailPanel()->SetHeight(80);
  treeGrid->GetRowDetailPanel()->SetActive(true);
  treeGrid->GetRowDetailPanel()->SetVisible(true);
  return app.exec();
}
