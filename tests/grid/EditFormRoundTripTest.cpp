// Every edit of the family, bound and unbound, written into form text and read back: a bound
// edit writes none of the data it shows (no Caption, Text or Value line), so that the form
// holds the binding and the record gives the text back; an unbound edit keeps its own text and
// value; a lookup box that takes its text from a list writes no text that reading would drop.
// Reading the written form and writing it again gives the same text.
#include "LookupTestSupport.h"
#include "PublishedFormTestSupport.h"
#include "classes/FormResource.h"
#include "db/DataSource.h"
#include "db/Fields.h"
#include "grid/edits/DBCtrlsEh.h"
#include "grid/services/DBLookupEh.h"
#include "system/DateTime.h"
#include "ui/Forms.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

/// One order: Name 'secret order', Qty 3, Made 01.02.2020, CityCode 3 and City, the lookup field
/// that shows the name of city 3 from Cities.
std::unique_ptr<TMemTableEh> MakeOrder(TDataSet* cities) {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  auto add = [&](TField* f, const char* name) {
    f->SetFieldName(QString::fromLatin1(name));
    f->SetDataSet(t.get());
  };
  auto* name = new TStringField(nullptr);
  name->SetSize(30);
  add(name, "Name");
  add(new TIntegerField(nullptr), "Qty");
  add(new TDateField(nullptr), "Made");
  add(new TIntegerField(nullptr), "CityCode");
  add(NewCityLookupField(cities), "City");
  t->CreateDataSet();
  t->Append();
  t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("secret order"));
  t->FieldByName(QStringLiteral("Qty"))->SetAsInteger(3);
  t->FieldByName(QStringLiteral("Made"))->SetAsDateTime(EncodeDate(2020, 2, 1));
  t->FieldByName(QStringLiteral("CityCode"))->SetAsInteger(3);
  t->Post();
  return t;
}

struct TTables {
  std::unique_ptr<TMemTableEh> Cities = MakeCities(3);
  std::unique_ptr<TMemTableEh> Orders = MakeOrder(Cities.get());
  /// Gives the form's sources dsOrders and dsList their tables.
  void Attach(TComponent* form) const {
    dynamic_cast<TDataSource*>(form->FindComponent(QStringLiteral("dsOrders")))->SetDataSet(Orders.get());
    dynamic_cast<TDataSource*>(form->FindComponent(QStringLiteral("dsList")))->SetDataSet(Cities.get());
  }
};

/// The form FTest with the sources dsOrders and dsList.
std::unique_ptr<TForm> MakeHostForm() {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetName(QStringLiteral("FTest"));
  for (const char* name : {"dsOrders", "dsList"}) (new TDataSource(form.get()))->SetName(QString::fromLatin1(name));
  return form;
}

TDataSource* SourceOf(TForm* form, const char* name) {
  return dynamic_cast<TDataSource*>(form->FindComponent(QString::fromLatin1(name)));
}

/// The edit "ed" of class T on the form.
template <class T>
T* NewEdit(TForm* form) {
  auto* edit = new T(form);
  edit->SetName(QStringLiteral("ed"));
  edit->SetParent(form);
  edit->SetBounds(8, 8, 150, 22);
  return edit;
}

void Bind(TCustomDBEditEh* edit, TForm* form, const char* field) {
  edit->SetDataSource(SourceOf(form, "dsOrders"));
  edit->SetDataField(QString::fromLatin1(field));
}

/// A box that takes its texts from the cities.
TDBLookupComboboxEh* NewListBox(TForm* form) {
  auto* box = NewEdit<TDBLookupComboboxEh>(form);
  box->SetListSource(SourceOf(form, "dsList"));
  box->SetKeyField(QStringLiteral("Code"));
  box->SetListField(QStringLiteral("Text"));
  return box;
}

void AddItems(TStrings* list, std::initializer_list<const char*> items) {
  for (const char* item : items) list->Add(QString::fromUtf8(item));
}

enum class TKept {
  Binding,  // bound: the record gives the text back
  Own,      // unbound: the edit's own text and value come back from the form
  Nothing,  // a list's text for a key the form does not keep: back empty
};

struct TRoundTripCase {
  const char* Name;
  std::function<TCustomDBEditEh*(TForm*)> Make;
  TKept Kept;
  std::vector<const char*> Written;  // lines of the edit's own block
};

const std::vector<TRoundTripCase>& Cases() {
  static const std::vector<TRoundTripCase> kCases = {
      {"plain edit, bound",
       [](TForm* f) {
         auto* e = NewEdit<TDBEditEh>(f);
         Bind(e, f, "Name");
         return e;
       },
       TKept::Binding, {"DataField = 'Name'"}},
      {"plain edit, own text",
       [](TForm* f) {
         auto* e = NewEdit<TDBEditEh>(f);
         e->SetText(QStringLiteral("own text"));
         return e;
       },
       TKept::Own, {"Text = 'own text'"}},
      {"number edit, bound",
       [](TForm* f) {
         auto* e = NewEdit<TDBNumberEditEh>(f);
         Bind(e, f, "Qty");
         return e;
       },
       TKept::Binding, {"DataField = 'Qty'"}},
      {"number edit, own value",
       [](TForm* f) {
         auto* e = NewEdit<TDBNumberEditEh>(f);
         e->SetValue(Variant(3.0));
         return e;
       },
       TKept::Own, {"Value = 3.0"}},
      {"number edit with a display format, own value",
       [](TForm* f) {
         auto* e = NewEdit<TDBNumberEditEh>(f);
         e->SetDisplayFormat(QString::fromUtf8("0.00 кг"));
         e->SetValue(Variant(2.5));
         return e;
       },
       TKept::Own, {"Value = 2.5"}},
      {"date-time edit, bound",
       [](TForm* f) {
         auto* e = NewEdit<TDBDateTimeEditEh>(f);
         Bind(e, f, "Made");
         return e;
       },
       TKept::Binding, {"DataField = 'Made'"}},
      {"date-time edit, own value",
       [](TForm* f) {
         auto* e = NewEdit<TDBDateTimeEditEh>(f);
         e->SetValue(Variant(EncodeDate(2020, 2, 1)));
         return e;
       },
       TKept::Own, {"Text = '01.02.2020'"}},
      {"date-time edit, empty", [](TForm* f) { return NewEdit<TDBDateTimeEditEh>(f); }, TKept::Own, {}},
      {"combo box, bound",
       [](TForm* f) {
         auto* e = NewEdit<TDBComboBoxEh>(f);
         AddItems(e->GetItems(), {"first order", "other order"});
         Bind(e, f, "Name");
         return e;
       },
       TKept::Binding, {"DataField = 'Name'"}},
      {"combo box, own entry",
       [](TForm* f) {
         auto* e = NewEdit<TDBComboBoxEh>(f);
         AddItems(e->GetItems(), {"first", "second"});
         e->SetItemIndex(1);
         return e;
       },
       TKept::Own, {"Text = 'second'", "Value = 'second'"}},
      {"combo box with keys, own key",
       [](TForm* f) {
         auto* e = NewEdit<TDBComboBoxEh>(f);
         AddItems(e->GetItems(), {"first", "second"});
         AddItems(e->GetKeyItems(), {"k1", "k2"});
         e->SetItemIndex(1);
         return e;
       },
       TKept::Own, {"Text = 'second'", "Value = 'k2'"}},
      {"lookup box, bound to the key field",
       [](TForm* f) {
         TDBLookupComboboxEh* e = NewListBox(f);
         Bind(e, f, "CityCode");
         return e;
       },
       TKept::Binding, {"DataField = 'CityCode'", "ListSource = dsList"}},
      {"lookup box, bound to the lookup field",
       [](TForm* f) {
         auto* e = NewEdit<TDBLookupComboboxEh>(f);
         Bind(e, f, "City");
         return e;
       },
       TKept::Binding, {"DataField = 'City'"}},
      {"lookup box with a list, chosen entry",
       [](TForm* f) {
         TDBLookupComboboxEh* e = NewListBox(f);
         e->SetKeyValue(Variant(2));
         return e;
       },
       TKept::Nothing, {"KeyField = 'Code'", "ListField = 'Text'", "ListSource = dsList"}},
      {"lookup box with a list, typed text",
       [](TForm* f) {
         TDBLookupComboboxEh* e = NewListBox(f);
         e->SetStyle(csDropDownEh);
         e->SetText(QStringLiteral("typed"));
         return e;
       },
       TKept::Nothing, {"Style = csDropDownEh", "ListSource = dsList"}},
      {"lookup box, plain text",
       [](TForm* f) {
         auto* e = NewEdit<TDBLookupComboboxEh>(f);
         e->SetText(QStringLiteral("own text"));
         return e;
       },
       TKept::Own, {"Text = 'own text'"}},
  };
  return kCases;
}

/// A value as text; Null as "Null".
String ValueText(const Variant& value) { return value.IsNull() ? QStringLiteral("Null") : value.ToString(); }

bool StartsWithAny(const QByteArray& line, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (line.startsWith(QByteArray(name) + " =")) return true;
  return false;
}

TEST(EditFormRoundTrip, BoundEditsWriteNoDataAndUnboundOnesReadBackWhatTheyWrote) {
  InitializeForms();
  RegisterDBLookupEhClasses();
  const TTables tables;
  for (const TRoundTripCase& c : Cases()) {
    SCOPED_TRACE(c.Name);
    auto form = MakeHostForm();
    tables.Attach(form.get());
    TCustomDBEditEh* edit = c.Make(form.get());
    const String shown = edit->GetText();
    const String value = ValueText(edit->GetValue());
    if (c.Kept != TKept::Own) ASSERT_FALSE(shown.isEmpty()) << "the case shows something to keep out";

    const QByteArray written = WriteComponentText(form.get());
    const QList<QByteArray> own = OwnLinesOf(written, "ed");
    for (const char* line : c.Written) EXPECT_TRUE(own.contains(QByteArray(line))) << line << "\n" << written.constData();
    for (const QByteArray& line : own) {
      EXPECT_FALSE(StartsWithAny(line, {"Caption"})) << line.constData();
      if (c.Kept != TKept::Own) EXPECT_FALSE(StartsWithAny(line, {"Text", "Value"})) << line.constData();
    }
    if (c.Kept != TKept::Own)
      EXPECT_FALSE(String::fromUtf8(written).contains(QLatin1Char('\'') + shown + QLatin1Char('\''))) << written.constData();

    auto again = std::make_unique<TForm>(nullptr);
    ReadComponentText(written, QStringLiteral("written"), again.get());
    EXPECT_EQ(WriteComponentText(again.get()), written) << "reading gives back what was written";
    tables.Attach(again.get());
    auto* copy = dynamic_cast<TCustomDBEditEh*>(again->FindComponent(QStringLiteral("ed")));
    ASSERT_NE(copy, nullptr);
    if (c.Kept == TKept::Nothing) {
      EXPECT_EQ(copy->GetText(), String());
      EXPECT_TRUE(copy->GetValue().IsNull());
    } else {
      EXPECT_EQ(copy->GetText(), shown);
      EXPECT_EQ(ValueText(copy->GetValue()), value);
    }
  }
}

}  // namespace
