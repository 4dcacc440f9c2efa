// The window the key-press check drives under Xvfb: a row-panel grid over a one-record table
// (a text line, a pick-list line, a date line with the calendar, a number line with the
// calculator) above a title grid over a few records. The app keeps a small state file up to date
// (field values, the current column, whether a popup is open, the record count, whether typed
// keys reach the grid) so that the driving script waits for states instead of for time.
// Usage: grid-editor-keys-app STATE_FILE
#include "grid/datagrid/VAZideRu.h"
#include "grid/memtable/MemTableEh.h"
#include "system/DateTime.h"
#include "system/FolderFile.h"
#include "ui/Forms.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

std::unique_ptr<TMemTableEh> MakeParameters() {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 30);
  t->GetFieldDefs()->Add(QStringLiteral("Kind"), ftString, 20);
  t->GetFieldDefs()->Add(QStringLiteral("Day"), ftDate);
  t->GetFieldDefs()->Add(QStringLiteral("Amount"), ftFloat);
  t->CreateDataSet();
  t->Append();
  t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Station"));
  t->FieldByName(QStringLiteral("Kind"))->SetAsString(QStringLiteral("Anode"));
  t->FieldByName(QStringLiteral("Day"))->SetAsDateTime(EncodeDate(2024, 3, 10));
  t->FieldByName(QStringLiteral("Amount"))->SetAsFloat(2.5);
  t->Post();
  return t;
}

std::unique_ptr<TMemTableEh> MakeItems() {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Point"), ftString, 30);
  t->CreateDataSet();
  for (int i = 1; i <= 20; ++i) {
    t->Append();
    t->FieldByName(QStringLiteral("Id"))->SetAsInteger(i);
    t->FieldByName(QStringLiteral("Point"))->SetAsString(QStringLiteral("Point %1").arg(i));
    t->Post();
  }
  t->First();
  return t;
}

TColumnEh* AddColumn(TVAZideRu* grid, const char* field, int width, int line) {
  TColumnEh* c = grid->GetColumns()->Add();
  c->SetFieldName(QString::fromLatin1(field));
  c->SetWidth(width);
  c->SetInRowLinePos(line);
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  const QString stateFile = QString::fromLocal8Bit(argv[1]);
  InitializeForms();
  auto parameters = MakeParameters();
  auto items = MakeItems();

  auto* form = new TForm(nullptr);
  form->SetCaption(QStringLiteral("Editor keys check"));
  form->SetBounds(20, 20, 560, 460);

  auto* panelSource = new TDataSource(form);
  panelSource->SetDataSet(parameters.get());
  auto* panel = new TVAZideRu(form);
  static_cast<TControl*>(panel)->SetParent(form);
  panel->SetBounds(8, 8, 420, 150);
  panel->SetOptions({dgEditing, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit});
  // The program's parameter grids: one record that the grid never adds to or deletes from.
  panel->SetAllowedOperations({alopUpdateEh});
  panel->GetVertScrollBar()->SetVisibleMode(sbNeverShowEh);
  panel->GetColumns()->BeginUpdate();
  AddColumn(panel, "Name", 200, 0);
  TColumnEh* kind = AddColumn(panel, "Kind", 200, 1);
  for (const char* item : {"Anode", "Cathode", "Drain"}) kind->GetPickList()->Add(QString::fromLatin1(item));
  AddColumn(panel, "Day", 200, 2);
  AddColumn(panel, "Amount", 200, 3)->SetButtonStyle(cbsAltDropDown);
  panel->GetColumns()->EndUpdate();
  panel->GetRowPanel()->SetActive(true);
  panel->SetDataSource(panelSource);

  auto* itemsSource = new TDataSource(form);
  itemsSource->SetDataSet(items.get());
  auto* grid = new TVAZideRu(form);
  static_cast<TControl*>(grid)->SetParent(form);
  grid->SetBounds(8, 170, 540, 280);
  grid->GetColumns()->Add()->SetFieldName(QStringLiteral("Id"));
  grid->GetColumns()->Add()->SetFieldName(QStringLiteral("Point"));
  grid->SetDataSource(itemsSource);

  String written;
  auto writeState = [&] {
    TField* current = panel->GetSelectedField();
    auto* editor = dynamic_cast<TDBGridInplaceEdit*>(panel->InplaceEditor());
    // A popup counts as open once the X server shows it, not as soon as the editor has asked
    // for it: a key sent between the two is not taken by the popup.
    QWidget* popup = editor && editor->GetActivePopup() ? editor->GetActivePopup()->WidgetIfAllocated() : nullptr;
    const bool open = editor && editor->GetDroppedDown() && popup && popup->isVisible() && popup->windowHandle() &&
                      popup->windowHandle()->isExposed();
    String state;
    state += QStringLiteral("Name=%1\n").arg(parameters->FieldByName(QStringLiteral("Name"))->GetAsString());
    state += QStringLiteral("Kind=%1\n").arg(parameters->FieldByName(QStringLiteral("Kind"))->GetAsString());
    state += QStringLiteral("Day=%1\n")
                 .arg(FormatDateTime(QStringLiteral("yyyy-mm-dd"),
                                     parameters->FieldByName(QStringLiteral("Day"))->GetAsDateTime()));
    state += QStringLiteral("Amount=%1\n").arg(parameters->FieldByName(QStringLiteral("Amount"))->GetAsFloat());
    state += QStringLiteral("Col=%1\n").arg(current ? current->GetFieldName() : String());
    state += QStringLiteral("Popup=%1\n").arg(open ? QStringLiteral("open") : QStringLiteral("none"));
    state += QStringLiteral("Editing=%1\n").arg(panel->GetEditorMode() ? 1 : 0);
    state += QStringLiteral("Records=%1\n").arg(parameters->GetRecordCount());
    // Keys reach the grid only once its window is the active one and the grid (or its editor)
    // holds the focus there: before that a typed key is lost.
    const bool keysReachGrid = form->Active() && (panel->Focused() || (editor && editor->Focused()));
    state += QStringLiteral("Keys=%1\n").arg(keysReachGrid ? QStringLiteral("grid") : QStringLiteral("elsewhere"));
    if (state == written) return;
    if (RewriteFolderFile(stateFile, state.toUtf8()).Reason.isEmpty()) written = state;
  };
  // The state is looked at every 30 ms, and once more when the window closes.
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, writeState);
  timer.start(30);

  Application->SetMainForm(form);
  form->Show();
  panel->SetFocus();
  app.exec();
  writeState();
  delete form;
  return 0;
}
