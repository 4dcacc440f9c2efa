// A grid with the filter row under its titles, in a small window for the filter check under Xvfb
// (FilterGuiCheck.sh drives it with xdotool). On start it writes the screen points the script
// needs (the Name filter cell and its button) into the file named by its first argument; while the
// filter list is open, a file "where" next to it asks for the screen points of the list's check
// boxes (written to "items"); once the file named by its second argument appears it writes the
// Name filter's text and the Ids the filtered table shows to that file and quits.
#include "GuiAppSupport.h"
#include "grid/datagrid/VAZideRu.h"
#include "grid/datagrid/VAZideRuSTFilter.h"
#include "grid/memtable/MemTableEh.h"
#include "ui/Forms.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

namespace {

std::unique_ptr<TMemTableEh> MakeTable() {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
  t->GetFieldDefs()->Add(QStringLiteral("Price"), ftFloat);
  t->CreateDataSet();
  const char* names[] = {"Anna", "O'Brien", "Boris", "Anna", "Vera", "O'Brien", "Boris", "Gleb"};
  for (int i = 1; i <= 8; i++) {
    t->Append();
    t->FieldByName(QStringLiteral("Id"))->SetAsInteger(i);
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromUtf8(names[i - 1]));
    t->FieldByName(QStringLiteral("Price"))->SetAsFloat(i * 1.5);
    t->Post();
  }
  t->First();
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) return 2;
  const QString pointsFile = QString::fromLocal8Bit(argv[1]), doneFile = QString::fromLocal8Bit(argv[2]);
  InitializeForms();
  auto table = MakeTable();

  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 420, 300);
  TVAZideRu* grid = AddGrid(form, table.get(), TRect(0, 0, 420, 300), {"Id", "Name", "Price"}, 110);
  grid->GetSTFilter()->SetVisible(true);
  Application->SetMainForm(form);
  form->Show();

  QTimer::singleShot(500, [&] {
    auto screen = [&](int x, int y) {
      TPoint p = grid->ClientToScreen(TPoint(x, y));
      return QStringLiteral("%1 %2").arg(p.X).arg(p.Y);
    };
    const TRect cell = grid->CellRect(2, grid->GetTopDataOffset() - 1);
    const int midY = (cell.Top + cell.Bottom) / 2;
    QString text;
    text += QStringLiteral("CELL %1\n").arg(screen(cell.Left + 10, midY));
    text += QStringLiteral("BUTTON %1\n").arg(screen(cell.Right - 5, midY));
    WriteTextFile(pointsFile, text);
  });
  const QString folder = pointsFile.left(pointsFile.lastIndexOf(QLatin1Char('/')) + 1);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    TInplaceFilterEditEh* editor = grid->GetFilterEditor();
    if (QFile::exists(folder + QStringLiteral("where")) && editor && editor->GetListVisible()) {
      QFile::remove(folder + QStringLiteral("where"));
      TPopupListboxEh* list = editor->GetPopupList();
      QString text;
      for (int i = list->GetTopIndex(); i < list->GetItems()->GetCount(); ++i) {
        const TRect r = list->ItemRect(i);
        if (r.Bottom > list->GetClientHeight()) break;
        const TPoint p = list->ClientToScreen(TPoint(r.Left + DefaultCheckBoxWidth / 2, (r.Top + r.Bottom) / 2));
        text += QStringLiteral("ITEM %1 %2 %3\n").arg(p.X).arg(p.Y).arg(list->GetItems()->Get(i));
      }
      WriteTextFile(folder + QStringLiteral("items"), text);
    }
    if (!QFile::exists(doneFile)) return;
    poll.stop();
    QStringList ids;
    TBookmark keep = table->GetBookmark();
    for (table->First(); !table->Eof(); table->Next()) ids << table->FieldByName(QStringLiteral("Id"))->GetAsString();
    table->GotoBookmark(keep);
    WriteTextFile(doneFile, QStringLiteral("FILTER %1\nIDS %2\n")
                        .arg(grid->GetColumns()->GetColumn(1)->GetSTFilter()->GetExpressionStr(), ids.join(QLatin1Char(','))));
    app.quit();
  });
  poll.start(100);
  app.exec();
  delete form;
  return 0;
}
