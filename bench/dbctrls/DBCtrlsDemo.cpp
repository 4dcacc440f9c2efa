// The data-aware edit controls in a window: an unbound date edit with its calendar, an unbound
// number edit with its calculator, and a combo box and a check box bound to a one-row in-memory
// table, whose current values a line at the bottom shows. For trying the controls by hand or
// under Xvfb with xdotool.
#include "grid/edits/DBCtrlsEh.h"
#include "grid/memtable/MemTableEh.h"
#include "system/Format.h"
#include "ui/Forms.h"

#include <QApplication>
#include <QTimer>

namespace {

// Places a caption at x 12, four pixels below the given top, so its text sits level with a
// 22-pixel-high control at that top.
TLabel* AddLabel(TForm* form, const char* text, int top) {
  auto* label = new TLabel(form);
  label->SetParent(form);
  label->SetCaption(String::fromUtf8(text));
  label->SetBounds(12, top + 4, 130, 16);
  return label;
}

// Null for an empty value, a date as day.month.year, anything else through the variant's own text.
String ValueText(const Variant& value) {
  if (value.IsNull()) return QStringLiteral("Null");
  if (value.VarType() == varDate) return FormatDateTime("dd.mm.yyyy", value.ToDateTime());
  return value.ToString();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  InitializeForms();
  auto* form = new TForm(nullptr);
  form->SetCaption(String::fromUtf8("Поля ввода"));
  form->SetBounds(40, 40, 420, 260);

  // One row only: FlMdSynhr holds "53", one of the combo's key items added below, and En holds
  // true.
  TMemTableEh table(nullptr);
  table.GetFieldDefs()->Add("FlMdSynhr", ftString, 5);
  table.GetFieldDefs()->Add("En", ftBoolean);
  table.CreateDataSet();
  table.Append();
  table.FieldByName("FlMdSynhr")->SetAsString("53");
  table.FieldByName("En")->SetAsBoolean(true);
  table.Post();
  TDataSource source(nullptr);
  source.SetDataSet(&table);

  AddLabel(form, "Дата", 12);
  auto* date = new TDBDateTimeEditEh(form);
  date->SetParent(form);
  date->SetBounds(150, 12, 120, 22);
  date->SetValue(Variant(Date()));

  AddLabel(form, "Ток, А", 44);
  auto* number = new TDBNumberEditEh(form);
  number->SetParent(form);
  number->SetBounds(150, 44, 120, 22);
  number->GetEditButton()->SetVisible(true);
  number->SetDecimalPlaces(2);
  number->SetValue(Variant(12.5));

  AddLabel(form, "Синхронизация", 76);
  auto* combo = new TDBComboBoxEh(form);
  combo->SetParent(form);
  combo->SetBounds(150, 76, 160, 22);
  // The three captions and then the three keys are added in the same order, so each caption shares
  // its index with its key.
  for (const char* item : {"Один", "Ведущий", "Ведомый"}) combo->GetItems()->Add(String::fromUtf8(item));
  for (const char* key : {"0", "53", "202"}) combo->GetKeyItems()->Add(String::fromUtf8(key));
  combo->SetDataSource(&source);
  combo->SetDataField("FlMdSynhr");

  auto* check = new TDBCheckBoxEh(form);
  check->SetParent(form);
  check->SetBounds(150, 108, 160, 20);
  check->SetCaption(String::fromUtf8("Включено"));
  check->SetDataSource(&source);
  check->SetDataField("En");

  auto* post = new TButton(form);
  post->SetParent(form);
  post->SetBounds(150, 140, 100, 25);
  post->SetCaption(String::fromUtf8("Записать"));
  // Posts only in edit state, so a click with no pending change does nothing to the table.
  post->OnClick = [&](TObject*) {
    if (table.GetState() == dsEdit) table.Post();
  };

  auto* status = new TLabel(form);
  status->SetParent(form);
  status->SetBounds(12, 180, 400, 16);
  auto* values = new TLabel(form);
  values->SetParent(form);
  values->SetBounds(12, 200, 400, 16);
  // Rebuilds both bottom lines. The date and number edits are unbound, so their values are read
  // through their data links' data-independent values rather than from the table.
  auto show = [&] {
    status->SetCaption(QString("table: FlMdSynhr=%1 En=%2 state=%3")
                           .arg(ValueText(table.FieldByName("FlMdSynhr")->GetAsVariant()))
                           .arg(ValueText(table.FieldByName("En")->GetAsVariant()))
                           .arg(table.GetState() == dsEdit ? "edit" : "browse"));
    values->SetCaption(QString("date=%1 number=%2")
                           .arg(ValueText(date->GetDataLink()->GetDataIndependentValue()))
                           .arg(ValueText(number->GetDataLink()->GetDataIndependentValue())));
  };
  // Any change of the table's current values or of its browse/edit state redraws the lines.
  source.OnDataChange = [&](TObject*, TField*) { show(); };
  source.OnStateChange = [&](TObject*) { show(); };
  // The edits post after their exit handler: show the values once the exit is over.
  date->OnExit = [&](TObject*) { QTimer::singleShot(0, show); };
  number->OnExit = [&](TObject*) { QTimer::singleShot(0, show); };
  // Fills the lines once before any event fires.
  show();

  Application->SetMainForm(form);
  form->Show();
  date->SetFocus();
  app.exec();
  // The form and the controls it owns are freed here, while the stack-held source and table still
  // exist; those two are destroyed only at return.
  delete form;
  return 0;
}
