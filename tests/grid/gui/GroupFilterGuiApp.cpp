// A grid grouped by one column and filtered by another through its filter row, in a small window
// for the check under Xvfb (GroupFilterGuiCheck.sh drives it with xdotool). Files in the folder
// named by its first argument carry the talk: "ask" asks for the grid's state, written to
// "state" (the rows shown, the current row, the Kind filter, whether the filter row is being
// edited, and the screen points of the group rows' signs and of the Kind filter cell); "done"
// makes it quit. With a second argument "titles" the filter lives in the titles and the group
// panel's button (its filter button's point is in the state too); with "panel" the grid shows
// its records as row panels (Value and Id on a second line).
#include "../StationTestTable.h"
#include "grid/datagrid/VAZideRu.h"
#include "grid/datagrid/VAZideRuSTFilter.h"
#include "grid/memtable/MemTableEh.h"
#include "ui/Forms.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

namespace {

// Station, Kind, Value, Id: East {6 V, 7 C}, North {1 V, 2 C, 4 V}, South {3 V, 5 C}, West {8 C}.
std::unique_ptr<TMemTableEh> MakeTable() {
  return MakeNumberedStationTable({{"North", "Voltage", 12},
                                   {"North", "Current", 3},
                                   {"South", "Voltage", 11},
                                   {"North", "Voltage", 13},
                                   {"South", "Current", 4},
                                   {"East", "Voltage", 10},
                                   {"East", "Current", 5},
                                   {"West", "Current", 6}});
}

// Written whole under another name first: the script never reads half a state.
void Write(const QString& path, const QString& text) {
  QFile f(path + QStringLiteral(".tmp"));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  f.write(text.toUtf8());
  f.close();
  QFile::remove(path);
  QFile::rename(path + QStringLiteral(".tmp"), path);
}

// Found by name: a row-panel grid keeps its columns in panel order.
TColumnEh* KindColumn(TVAZideRu* grid) {
  for (int i = 0; i < grid->GetColumns()->GetCount(); i++)
    if (grid->GetColumns()->GetColumn(i)->GetFieldName() == QLatin1String("Kind")) return grid->GetColumns()->GetColumn(i);
  return nullptr;
}

String State(TVAZideRu* grid, TMemTableEh* table) {
  TColumnEh* kindColumn = KindColumn(grid);
  auto screen = [&](int x, int y) {
    TPoint p = grid->ClientToScreen(TPoint(x, y));
    return QStringLiteral("%1 %2").arg(p.X).arg(p.Y);
  };
  TGridGroupDataTreeEh* tree = grid->GetDataGrouping()->GetGroupDataTree();
  const int offset = grid->GetTopDataOffset();
  QStringList rows, signs;
  for (int i = 0; i < tree->GetVisibleCount(); i++) {
    TGroupDataTreeNodeEh* n = tree->GetFlatVisibleItem(i);
    if (!n->IsGroup()) {
      table->InstantReadEnter(n->RecordViewNo);
      rows << table->FieldByName(QStringLiteral("Id"))->GetAsString();
      table->InstantReadLeave();
      continue;
    }
    rows << QStringLiteral("[%1:%2%3]").arg(VarToStr(n->KeyValue)).arg(n->Count()).arg(n->Expanded() ? "" : "-");
    const TRect sign = grid->CalcRectForGroupCell(offset + i);
    const TRect cell = grid->CellRect(grid->GetIndicatorOffset(), offset + i);
    if (cell.Bottom > cell.Top) signs << QStringLiteral("SIGN %1 %2\n").arg(VarToStr(n->KeyValue), screen(sign.Left + 9, (cell.Top + cell.Bottom) / 2));
  }
  TRect kind = grid->CellRect(grid->DataToRawColumn(kindColumn->GetIndex()), offset - 1);
  if (grid->GetRowPanel()->GetActive()) {
    const TRowPanelCellEh& cell = kindColumn->GetRowPanelCell();
    kind = TRect(kind.Left + cell.CellLeft, kind.Top + cell.CellTop, kind.Left + cell.CellLeft + cell.CellWidth,
                 kind.Top + cell.CellTop + cell.CellHeight);
  }
  TInplaceFilterEditEh* editor = grid->GetFilterEditor();
  String text;
  text += QStringLiteral("ROWS %1\n").arg(rows.join(QLatin1Char(' ')));
  text += QStringLiteral("CURRENT %1\n").arg(grid->GetRow() - offset);
  text += QStringLiteral("FILTER %1\n").arg(kindColumn->GetSTFilter()->GetExpressionStr());
  text += QStringLiteral("EDITING %1\n").arg(grid->GetFilterEditMode() && editor && editor->GetVisible() ? 1 : 0);
  text += QStringLiteral("EDITTEXT %1\n").arg(editor && editor->GetVisible() ? editor->GetText() : String());
  text += QStringLiteral("KINDCELL %1\n").arg(screen(kind.Left + 10, (kind.Top + kind.Bottom) / 2));
  text += signs.join(QString());
  if (grid->GetDataGrouping()->ActiveGroupLevelsCount() > 0) {
    const TRect level = grid->GetDataGrouping()->ActiveGroupLevels(0)->GetGroupPanelRect();
    text += QStringLiteral("LEVELBUTTON %1\n").arg(screen(level.Right - 6, (level.Top + level.Bottom) / 2));
  }
  text += QStringLiteral("LISTOPEN %1\n").arg(grid->GetInTitleFilterListboxVisible() ? 1 : 0);
  text += QStringLiteral("STATIONFILTER %1\n").arg(grid->GetColumns()->GetColumn(0)->GetSTFilter()->GetExpressionStr());
  if (!grid->GetInTitleFilterListboxVisible()) return text;
  TPopupListboxEh* list = grid->GetInTitleFilterListbox();
  text += QStringLiteral("LISTTOP %1\n").arg(list->GetTopIndex());
  for (int i = list->GetTopIndex(); i < list->GetItems()->GetCount(); ++i) {
    const TRect r = list->ItemRect(i);
    if (r.Bottom > list->GetClientHeight()) break;
    const TPoint p = list->ClientToScreen(TPoint(r.Left + DefaultCheckBoxWidth + 12, (r.Top + r.Bottom) / 2));
    text += QStringLiteral("ITEM %1 %2 %3\n").arg(p.X).arg(p.Y).arg(list->GetItems()->Get(i));
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/');
  InitializeForms();
  auto table = MakeTable();

  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 460, 380);
  auto* source = new TDataSource(form);
  source->SetDataSet(table.get());
  auto* grid = new TVAZideRu(form);
  static_cast<TControl*>(grid)->SetParent(form);
  grid->SetBounds(0, 0, 460, 380);
  grid->GetSTFilter()->SetVisible(true);
  if (argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("titles"))
    grid->GetSTFilter()->SetLocation(stflInTitleFilterEh);
  const struct {
    const char* Field;
    int Width;
  } columns[] = {{"Station", 100}, {"Kind", 110}, {"Value", 80}, {"Id", 60}};
  for (const auto& c : columns) {
    TColumnEh* column = grid->GetColumns()->Add();
    column->SetFieldName(QString::fromLatin1(c.Field));
    column->SetWidth(c.Width);
  }
  const QString mode = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
  if (mode == QLatin1String("panel")) {
    grid->GetColumns()->GetColumn(2)->SetInRowLinePos(1);
    grid->GetColumns()->GetColumn(3)->SetInRowLinePos(1);
    grid->GetRowPanel()->SetActive(true);
  }
  grid->SetDataSource(source);
  TVAZideRuDataGroupsEh* groups = grid->GetDataGrouping();
  groups->SetDefaultStateExpanded(true);
  groups->SetGroupPanelVisible(true);
  groups->AddLevel()->SetColumn(grid->GetColumns()->GetColumn(0));
  // A short list, so that the wheel has something to scroll.
  grid->GetColumns()->GetColumn(0)->GetSTFilter()->SetDropDownRows(4);
  groups->SetActive(true);
  Application->SetMainForm(form);
  form->Show();

  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (QFile::exists(folder + QStringLiteral("ask"))) {
      QFile::remove(folder + QStringLiteral("ask"));
      Write(folder + QStringLiteral("state"), State(grid, table.get()));
    }
    if (!QFile::exists(folder + QStringLiteral("done"))) return;
    poll.stop();
    app.quit();
  });
  QTimer::singleShot(300, [&] { poll.start(50); });
  app.exec();
  delete form;
  return 0;
}
