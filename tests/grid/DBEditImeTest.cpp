// The data-aware edit and the input method: entering an edit whose field can be changed makes
// its window writable, so that a composition can start there; the composed text begins the
// edit and is posted on leaving, as typed text is. A read-only edit or field stays closed.
#include "EditTestSupport.h"
#include "db/DataSource.h"
#include "grid/edits/DBCtrlsEh.h"
#include "grid/memtable/MemTableEh.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

struct TImeEditForm : TEditForm {
  TImeEditForm() {
    Table = std::make_unique<TMemTableEh>(nullptr);
    Table->GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
    Table->CreateDataSet();
    Table->Append();
    Table->FieldByName("Name")->SetAsString(QStringLiteral("one"));
    Table->Post();
    Source = std::make_unique<TDataSource>(nullptr);
    Source->SetDataSet(Table.get());
    Edit = new TDBEditEh(Form.get());
    Edit->SetParent(Form.get());
    Edit->SetBounds(10, 10, 150, 22);
    Edit->SetDataSource(Source.get());
    Edit->SetDataField("Name");
    Other = new TDBEditEh(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(10, 50, 150, 22);
    Show();
  }
  ~TImeEditForm() {
    Form.reset();
    Source.reset();
  }
  bool InputMethodOn() {
    QInputMethodQueryEvent q(Qt::ImEnabled);
    QApplication::sendEvent(Edit->Widget(), &q);
    return q.value(Qt::ImEnabled).toBool();
  }
  void Commit(const QString& text) {
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(Edit->Widget(), &e);
  }
  std::unique_ptr<TMemTableEh> Table;
  std::unique_ptr<TDataSource> Source;
  TDBEditEh* Edit;
  TDBEditEh* Other;
};

}  // namespace

TEST(DBEditInputMethod, ReadOnlyEditOrFieldStaysClosedToTheInputMethod) {
  for (bool fieldReadOnly : {false, true}) {
    SCOPED_TRACE(fieldReadOnly ? "read-only field" : "read-only edit");
    TImeEditForm f;
    if (fieldReadOnly)
      f.Table->FieldByName("Name")->SetReadOnly(true);
    else
      f.Edit->SetReadOnly(true);
    ASSERT_TRUE(f.Focus(f.Edit));
    EXPECT_TRUE(dynamic_cast<QLineEdit*>(f.Edit->Widget())->isReadOnly());
    EXPECT_FALSE(f.InputMethodOn());
    f.Commit(QStringLiteral("x"));
    EXPECT_EQ(f.Edit->GetText(), QStringLiteral("one"));
  }
}
