// A window for looking at grouped and tree grids under Xvfb: on the left a grid over an
// in-memory table grouped by two columns, with the group panel and the grouping's own font and
// colours (the first column widened by the group indent); on the right a grid over an in-memory
// tree with the detail panel open on a row whose tree lines go on below it. The argument "rtl"
// lays both grids out right to left.
#include "GuiAppSupport.h"
#include "grid/datagrid/VAZideRu.h"
#include "grid/memtable/MemTableEh.h"
#include "ui/Forms.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bool rtl = argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("rtl");
  InitializeForms();
  auto grouped = MakeGroupedTable();
  auto tree = MakeTreeTable();
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 800, 420);
  TVAZideRu* groupGrid = AddGrid(form, grouped.get(), TRect(0, 0, 390, 420), {"Station", "Kind", "Value"}, 100);
  TVAZideRu* treeGrid = AddGrid(form, tree.get(), TRect(400, 0, 790, 420), {"Name", "Id"}, 100);
  for (TVAZideRu* grid : {groupGrid, treeGrid})
    grid->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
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
