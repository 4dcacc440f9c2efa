// Two grids in one window for looking at grouping and tree rows under Xvfb: on the left a grid
// over an in-memory table grouped by two columns with its group panel, on the right a grid over
// an in-memory tree. On start it writes the screen points of a group row's sign, a tree row's
// button and a column title to the file named by its first argument. With a second argument
// "empty" nothing is grouped at the start (the panel shows its prompt).
#include "GuiAppSupport.h"
#include "grid/datagrid/VAZideRu.h"
#include "grid/memtable/MemTableEh.h"
#include "ui/Forms.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

namespace {

TVAZideRu* MakeGrid(TForm* form, TMemTableEh* table, int left, std::initializer_list<const char*> fields) {
  return AddGrid(form, table, TRect(left, 0, left + 380, 400), fields, 110);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  const QString pointsFile = QString::fromLocal8Bit(argv[1]);
  InitializeForms();
  auto grouped = MakeGroupedTable();
  auto tree = MakeTreeTable();
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 780, 400);
  TVAZideRu* groupGrid = MakeGrid(form, grouped.get(), 0, {"Station", "Kind", "Value"});
  TVAZideRu* treeGrid = MakeGrid(form, tree.get(), 390, {"Name", "Id"});
  TVAZideRuDataGroupsEh* groups = groupGrid->GetDataGrouping();
  groups->SetDefaultStateExpanded(true);
  groups->SetGroupPanelVisible(true);
  const bool empty = argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("empty");
  if (!empty) groups->AddLevel()->SetColumn(groupGrid->GetColumns()->GetColumn(0));
  groups->SetActive(true);
  Application->SetMainForm(form);
  form->Show();
  QTimer::singleShot(500, [&] {
    auto screen = [&](TVAZideRu* grid, int x, int y) {
      TPoint p = grid->ClientToScreen(TPoint(x, y));
      return QStringLiteral("%1 %2").arg(p.X).arg(p.Y);
    };
    const int offset = groupGrid->GetTopDataOffset();
    TRect groupRow = groupGrid->CalcRectForGroupCell(offset);
    TRect firstRow = groupGrid->CellRect(1, offset);
    TRect kindTitle = groupGrid->CellRect(2, 0);
    TRect treeRow = treeGrid->CellRect(1, treeGrid->GetTopDataOffset());
    QString text;
    text += QStringLiteral("GROUPSIGN %1\n").arg(screen(groupGrid, groupRow.Left + 9, (firstRow.Top + firstRow.Bottom) / 2));
    text += QStringLiteral("KINDTITLE %1\n")
                .arg(screen(groupGrid, (kindTitle.Left + kindTitle.Right) / 2, (kindTitle.Top + kindTitle.Bottom) / 2));
    text += QStringLiteral("PANEL %1\n").arg(screen(groupGrid, 250, 12));
    text += QStringLiteral("TREEBUTTON %1\n").arg(screen(treeGrid, treeRow.Left + 9, (treeRow.Top + treeRow.Bottom) / 2));
    WriteTextFile(pointsFile, text);
  });
  return app.exec();
}
