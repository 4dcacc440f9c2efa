// A title grid in a small window for the mouse check under Xvfb (MouseGuiCheck.sh drives it
// with xdotool). On start it writes the screen points the script needs into the file named by
// its first argument; once the file named by its second argument appears it writes what the
// grid shows (first Id, selected records, Id column width, top row) to that file and quits.
#include "GuiAppSupport.h"
#include "grid/datagrid/VAZideRu.h"
#include "grid/memtable/MemTableEh.h"
#include "ui/Forms.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

namespace {

std::unique_ptr<TMemTableEh> MakeTable(int count) {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
  t->CreateDataSet();
  for (int i = 1; i <= count; i++) {
    t->Append();
    t->FieldByName(QStringLiteral("Id"))->SetAsInteger(i);
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("r%1").arg(i));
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
  auto table = MakeTable(60);

  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 360, 260);
  TVAZideRu* grid = AddGrid(form, table.get(), TRect(0, 0, 360, 260), {"Id", "Name"}, 90);
  grid->SetOptions(grid->GetOptions() + TDBGridOptions{dgMultiSelect});
  grid->SetOptionsEh(grid->GetOptionsEh() + TVAZideRuOptions{dghAutoSortMarking});
  grid->GetColumnDefValues()->GetTitle()->SetTitleButton(true);
  // The title click sorts the table by the marked column.
  grid->OnSortMarkingChanged = [&](TObject*) {
    TColumnEh* id = grid->GetColumns()->GetColumn(0);
    TSortMarkerEh m = id->GetTitle()->GetSortMarker();
    table->SortByFields(m == smUpEh ? QStringLiteral("Id DESC") : QStringLiteral("Id"));
  };
  Application->SetMainForm(form);
  form->Show();

  QTimer::singleShot(500, [&] {
    auto screen = [&](int x, int y) {
      TPoint p = grid->ClientToScreen(TPoint(x, y));
      return QStringLiteral("%1 %2").arg(p.X).arg(p.Y);
    };
    TRect title = grid->CellRect(1, 0);
    TRect row1 = grid->CellRect(0, 1), row4 = grid->CellRect(0, 4);
    QString text;
    text += QStringLiteral("TITLE %1\n").arg(screen((title.Left + title.Right) / 2, (title.Top + title.Bottom) / 2));
    text += QStringLiteral("EDGE %1\n").arg(screen(title.Right, (title.Top + title.Bottom) / 2));
    text += QStringLiteral("ROW1 %1\n").arg(screen((row1.Left + row1.Right) / 2, (row1.Top + row1.Bottom) / 2));
    text += QStringLiteral("ROW4 %1\n").arg(screen((row4.Left + row4.Right) / 2, (row4.Top + row4.Bottom) / 2));
    text += QStringLiteral("DATA %1\n").arg(screen(200, 150));
    WriteTextFile(pointsFile, text);
  });
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!QFile::exists(doneFile)) return;
    poll.stop();
    // The top row first: going to the first record below scrolls the view there.
    const int top = grid->GetTopRow();
    int firstId = 0;
    {
      TBookmark keep = table->GetBookmark();
      table->First();
      firstId = table->FieldByName(QStringLiteral("Id"))->GetAsInteger();
      table->GotoBookmark(keep);
    }
    WriteTextFile(doneFile, QStringLiteral("FIRST %1\nSELECTED %2\nWIDTH %3\nTOP %4\n")
                        .arg(firstId)
                        .arg(grid->GetBookmarkList()->Count())
                        .arg(grid->GetColumns()->GetColumn(0)->GetWidth())
                        .arg(top));
    app.quit();
  });
  poll.start(100);
  app.exec();
  delete form;
  return 0;
}
