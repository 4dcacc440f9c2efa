// The lookup combo box declared in a text form resource: its own properties and those of its
// drop-down box are read in, and only what differs from the defaults is written back.
#include "grid/services/DBLookupEh.h"

#include "LookupTestSupport.h"
#include "PublishedFormTestSupport.h"
#include "classes/FormResource.h"
#include "grid/memtable/MemTableEh.h"
#include "ui/Forms.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// The combo box refers to dsList, which is declared after it in the text; the test below shows
// that the reference still resolves. The DropDownBox lines set properties of the nested drop-down
// box.
const char* const kFormText = R"(object FTest: TForm
  Width = 300
  Height = 200
  object cbCity: TDBLookupComboboxEh
    Left = 8
    Top = 8
    Width = 150
    Height = 22
    DropDownBox.Align = daRight
    DropDownBox.Options = [dlgColLinesEh, dlgRowLinesEh]
    DropDownBox.Rows = 4
    DropDownBox.ShowTitles = True
    DropDownBox.Sizable = True
    DropDownBox.SpecRow.CellsText = '(нет)'
    DropDownBox.SpecRow.Visible = True
    DropDownBox.Width = -1
    KeyField = 'Code'
    ListField = 'Text;Code'
    ListFieldIndex = 1
    ListSource = dsList
    Style = csDropDownEh
  end
  object dsList: TDataSource
  end
end
)";

TEST(LookupComboForm, PropertiesAreReadAndOnlyChangedOnesWritten) {
  InitializeForms();
  RegisterDBLookupEhClasses();
  auto form = std::make_unique<TForm>(nullptr);
  // The text is read into a form that already exists, which becomes the owner of the objects
  // declared in it.
  ReadComponentText(QByteArray(kFormText), QStringLiteral("FTest.txt"), form.get());
  auto* combo = dynamic_cast<TDBLookupComboboxEh*>(form->FindComponent(QStringLiteral("cbCity")));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->GetStyle(), csDropDownEh);
  EXPECT_EQ(combo->GetKeyField(), "Code");
  EXPECT_EQ(combo->GetListField(), "Text;Code");
  EXPECT_EQ(combo->GetListFieldIndex(), 1);
  EXPECT_EQ(combo->GetListSource(), form->FindComponent(QStringLiteral("dsList")));
  TLookupComboboxDropDownBoxEh* box = combo->GetDropDownBox();
  EXPECT_EQ(box->GetAlign(), daRight);
  EXPECT_EQ(box->GetRows(), 4);
  EXPECT_EQ(box->GetWidth(), -1);
  EXPECT_TRUE(box->GetShowTitles());
  EXPECT_TRUE(box->GetSizable());
  // AutoDrop is not in the text, so it keeps its default of false.
  EXPECT_FALSE(box->GetAutoDrop());
  EXPECT_EQ(box->GetSpecRow()->GetCellsText(), String::fromUtf8("(нет)"));
  EXPECT_TRUE(box->GetSpecRow()->GetVisible());
  EXPECT_EQ(box->GetOptions(), (TDBLookupGridEhOptions{dlgColLinesEh, dlgRowLinesEh}));
  EXPECT_EQ(combo->GetDropDownGrid()->GetSpecRow()->GetCellsText(), String::fromUtf8("(нет)"))
      << "the grid gets the special row once the form is loaded";

  // Writing the form back produces lines only for properties that differ from their defaults.
  // Style, Rows and Options appear; AutoDrop does not.
  const String written = String::fromUtf8(WriteComponentText(form.get()));
  EXPECT_TRUE(written.contains(QStringLiteral("Style = csDropDownEh"))) << written.toStdString();
  EXPECT_TRUE(written.contains(QStringLiteral("DropDownBox.Rows = 4")));
  EXPECT_TRUE(written.contains(QStringLiteral("DropDownBox.Options = [dlgColLinesEh, dlgRowLinesEh]")));
  EXPECT_FALSE(written.contains(QStringLiteral("AutoDrop"))) << "defaults are not written";

  // Reading the written text into a second form shows that the round trip keeps Align, a Width of
  // -1 and ListFieldIndex.
  auto again = std::make_unique<TForm>(nullptr);
  ReadComponentText(written.toUtf8(), QStringLiteral("written.txt"), again.get());
  auto* copy = dynamic_cast<TDBLookupComboboxEh*>(again->FindComponent(QStringLiteral("cbCity")));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetDropDownBox()->GetAlign(), daRight);
  EXPECT_EQ(copy->GetDropDownBox()->GetWidth(), -1);
  EXPECT_EQ(copy->GetListFieldIndex(), 1);
  // The list-source references of both combos are cleared while the forms still exist.
  copy->SetListSource(nullptr);
  combo->SetListSource(nullptr);
}

/// The property lines the form writes for the box cbBox (its own block).
QList<QByteArray> WrittenBoxLines(TForm* form) { return OwnLinesOf(WriteComponentText(form), "cbBox"); }

// The text of a bound box is its list's text for the record's key: the form keeps the binding,
// not the text.
TEST(LookupComboForm, ABoundBoxWritesNoText) {
  InitializeForms();
  RegisterDBLookupEhClasses();
  // An orders table whose record points to a city through CityCode, listed against a cities table.
  auto cities = MakeCities();
  auto orders = MakeOrders(cities.get(), 4);
  TForm form(nullptr);
  form.SetName(QStringLiteral("FTest"));
  auto* listSource = new TDataSource(&form);
  listSource->SetName(QStringLiteral("dsList"));
  listSource->SetDataSet(cities.get());
  auto* source = new TDataSource(&form);
  source->SetName(QStringLiteral("dsOrders"));
  source->SetDataSet(orders.get());
  auto* box = new TDBLookupComboboxEh(&form);
  box->SetName(QStringLiteral("cbBox"));
  box->SetParent(&form);
  box->SetListSource(listSource);
  box->SetKeyField(QStringLiteral("Code"));
  box->SetListField(QStringLiteral("Text"));
  box->SetDataSource(source);
  box->SetDataField(QStringLiteral("CityCode"));
  // The bound box shows the list text found for the order's CityCode.
  ASSERT_EQ(box->GetText(), String::fromUtf8("Казань"));
  const QList<QByteArray> lines = WrittenBoxLines(&form);
  EXPECT_TRUE(lines.contains("DataField = 'CityCode'"));
  // Among the box's own lines there is a DataField line but never a Text line.
  for (const QByteArray& line : lines) EXPECT_FALSE(line.startsWith("Text =")) << line.constData();
  box->SetDataSource(nullptr);
  box->SetListSource(nullptr);
}

// A data-independent box keeps the text typed into it; an empty one writes none.
TEST(LookupComboForm, ADataIndependentBoxWritesItsTextAndReadsItBack) {
  InitializeForms();
  RegisterDBLookupEhClasses();
  TForm form(nullptr);
  form.SetName(QStringLiteral("FTest"));
  auto* box = new TDBLookupComboboxEh(&form);
  box->SetName(QStringLiteral("cbBox"));
  box->SetParent(&form);
  // A box with no text writes no Text line.
  for (const QByteArray& line : WrittenBoxLines(&form))
    EXPECT_FALSE(line.startsWith("Text =")) << "empty: " << line.constData();
  // Once text is set on an unbound box, its block includes a Text line.
  box->SetText(String::fromUtf8("Свой текст"));
  EXPECT_TRUE(WrittenBoxLines(&form).contains(QByteArray("Text = 'Свой текст'")));

  TForm again(nullptr);
  // Reading the written form back gives a copy whose text and value both equal the saved text, so
  // an unbound box's value is the text it holds.
  ReadComponentText(WriteComponentText(&form), QStringLiteral("written.txt"), &again);
  auto* copy = dynamic_cast<TDBLookupComboboxEh*>(again.FindComponent(QStringLiteral("cbBox")));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetText(), String::fromUtf8("Свой текст"));
  EXPECT_EQ(copy->GetValue().ToString(), String::fromUtf8("Свой текст"));
}

}  // namespace
