// The in-memory table's family in form text: the table's parameters and field-value hooks and the
// generated-SQL options of a driver are read from a form that names them and written back, their
// defaults are not written; an aggregate's two settings are published with their defaults.
#include "PublishedFormTestSupport.h"
#include "classes/ClassRegistry.h"
#include "classes/FormResource.h"
#include "classes/PropertyRegistry.h"
#include "grid/memtable/DataDriverEh.h"
#include "grid/memtable/MemTableDataEh.h"
#include "grid/memtable/MemTableEh.h"
#include "ui/Forms.h"

#include <gtest/gtest.h>

// The root of the form: the table's field-value handler, noting the field's name.
class TMemTableHostModule : public TDataModule {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TMemTableHostModule(TComponent* aOwner = nullptr) : TDataModule(aOwner) {}
  // Both hook lines of the named form point to this method; the first test calls the get hook once
  // and expects the value 5 and a single "FieldValue" entry in Calls.
  Q_INVOKABLE void TableFieldValue(TCustomMemTableEh*, TField*, Variant& value) {
    Calls << QStringLiteral("FieldValue");
    value = 5;
  }
  // Filled in call order by TableFieldValue, so after one hook call it holds exactly one entry.
  QStringList Calls;
};

namespace {

// Each line under test, as the form names it (the parameter's item lines inside its collection).
const char* const kTableLines[] = {
    "OnGetFieldValue = TableFieldValue",
    "OnSetFieldValue = TableFieldValue",
    "Name = 'Station'",
    "Size = 4",
};
// FormText inserts this entry verbatim, so the driver line that is read and the line expected back
// after writing are the same string.
const char* const kDriverLines[] = {
    "DynaSQLParams.Options = [dsoDynamicSQLInsertEh, dsoDynamicSQLDeleteEh]",
};

// With named false, Table1 and Driver1 carry no properties, so the form holds defaults only; with
// named true, the table gets one parameter item plus both hooks and the driver gets its options.
QByteArray FormText(bool named) {
  QByteArray text = "object Host: TMemTableHostModule\n  object Table1: TMemTableEh\n";
  if (named)
    text += "    Params = <\n      item\n        Name = 'Station'\n        Size = 4\n      end>\n"
            "    OnGetFieldValue = TableFieldValue\n    OnSetFieldValue = TableFieldValue\n";
  // Driver1 is Table1's sibling under the Host root, and each nesting level adds two spaces of
  // indent.
  text += "  end\n  object Driver1: TSQLDataDriverEh\n";
  if (named) text += QByteArray("    ") + kDriverLines[0] + "\n";
  return text + "  end\nend\n";
}

// Registers both class families before every read, so a text written out and read again through
// this same function meets the same classes as the first read.
std::unique_ptr<TMemTableHostModule> Load(const QByteArray& text) {
  RegisterMemTableEhClasses();
  RegisterDataDriverEhClasses();
  return ReadHostForm<TMemTableHostModule>(text, QStringLiteral("table family"));
}

}  // namespace

TEST(MemTablePublished, AFormNamingTheParametersHooksAndOptionsIsReadAndWrittenBack) {
  auto root = Load(FormText(true));
  auto* table = dynamic_cast<TMemTableEh*>(root->FindComponent(QStringLiteral("Table1")));
  auto* driver = dynamic_cast<TSQLDataDriverEh*>(root->FindComponent(QStringLiteral("Driver1")));
  ASSERT_NE(table, nullptr);
  ASSERT_NE(driver, nullptr);
  // The Params collection from the form yields exactly one item, with the name and size given by
  // its item lines.
  ASSERT_EQ(table->GetParams()->GetCount(), 1);
  EXPECT_EQ(table->GetParams()->Items(0)->GetName(), QStringLiteral("Station"));
  EXPECT_EQ(table->GetParams()->Items(0)->GetSize(), 4);
  // Each hook property has to map back to the root's method name, not just hold a callable.
  for (const char* name : {"OnGetFieldValue", "OnSetFieldValue"}) {
    const std::optional<TPropInfo> info = GetPropInfo(table, QString::fromLatin1(name));
    ASSERT_TRUE(info) << name;
    EXPECT_EQ(EventHandlerName(table, *info, root.get()), QStringLiteral("TableFieldValue")) << name;
  }
  Variant value;
  // A call through the get hook with a null field reaches the root's handler, which sets value to
  // 5 and appends to Calls.
  table->OnGetFieldValue(table, nullptr, value);
  EXPECT_EQ(value.ToInteger(), 5);
  EXPECT_EQ(root->Calls, QStringList{"FieldValue"});
  // The bracketed set in the form becomes an option set with exactly these two members.
  EXPECT_EQ(driver->GetDynaSQLParams()->GetOptions(), (TDynaSQLOptionsEh{dsoDynamicSQLInsertEh, dsoDynamicSQLDeleteEh}));

  const QByteArray written = WriteComponentText(root.get());
  // The written text, its trimmed lines and the expected lines of both arrays go to the shared
  // check, along with Load so the text can be read again.
  ExpectWrittenBackAsRead(written, TrimmedLines(written), Lines(kTableLines) + Lines(kDriverLines), Load);
}

TEST(MemTablePublished, DefaultsAreNotWritten) {
  auto root = Load(FormText(false));
  const QByteArray written = WriteComponentText(root.get());
  // Each check is a plain substring search over the whole written text, so any line that contains
  // one of these fails the test.
  for (const char* left : {"Params =", "OnGetFieldValue", "OnSetFieldValue", "Options"})
    EXPECT_FALSE(written.contains(left)) << left << " written:\n" << written.constData();
}

// The table's parameters and a driver command's parameters keep their types, kinds and values.
TEST(MemTablePublished, ParametersKeepTheirTypeKindAndValue) {
  auto root = Load(FormText(false));
  auto* table = dynamic_cast<TMemTableEh*>(root->FindComponent(QStringLiteral("Table1")));
  auto* driver = dynamic_cast<TSQLDataDriverEh*>(root->FindComponent(QStringLiteral("Driver1")));
  ASSERT_NE(table, nullptr);
  ASSERT_NE(driver, nullptr);
  TParams* tableParams = table->GetParams();
  // Three parameters cover an integer input, an in-out wide text outside ASCII, and a date-time
  // bound to Null.
  tableParams->CreateParam(ftInteger, QStringLiteral("Station"), ptInput)->SetAsInteger(7);
  tableParams->CreateParam(ftWideString, QStringLiteral("Place"), ptInputOutput)
      ->SetValue(String::fromUtf8("Пункт №3"));
  tableParams->CreateParam(ftDateTime, QStringLiteral("Since"), ptInput)->SetValue(Null());
  // The ":ID" reference in the select text gives the select command its only parameter, as the
  // next assertion expects.
  driver->GetSelectSQL()->SetText(QStringLiteral("select * from T where ID = :ID"));
  TParams* commandParams = static_cast<TSQLCommandEh*>(driver->GetSelectCommand())->GetParams();
  ASSERT_EQ(commandParams->GetCount(), 1);
  // Setting a currency value makes the parameter's type ftCurrency, and it is written as "12.5c".
  commandParams->Items(0)->SetAsCurrency(Currency(12.5));

  const QByteArray written = WriteComponentText(root.get());
  // "Value = nil" stands for the Null value of Since; the wide text's line is not searched here
  // but is checked after rereading.
  for (const char* line : {"DataType = ftInteger", "ParamType = ptInput", "Value = 7", "DataType = ftCurrency",
                           "ParamType = ptInputOutput", "Value = 12.5c", "Value = nil"})
    EXPECT_TRUE(TrimmedLines(written).contains(QByteArray(line))) << line << " not in:\n" << written.constData();
  // The reread copies must equal the edited parameters as a whole, and the Null parameter must
  // still be bound.
  auto again = Load(written);
  auto* tableCopy = dynamic_cast<TMemTableEh*>(again->FindComponent(QStringLiteral("Table1")));
  auto* driverCopy = dynamic_cast<TSQLDataDriverEh*>(again->FindComponent(QStringLiteral("Driver1")));
  ASSERT_NE(tableCopy, nullptr);
  ASSERT_NE(driverCopy, nullptr);
  EXPECT_TRUE(tableCopy->GetParams()->IsEqual(tableParams));
  EXPECT_TRUE(static_cast<TSQLCommandEh*>(driverCopy->GetSelectCommand())->GetParams()->IsEqual(commandParams));
  EXPECT_EQ(tableCopy->GetParams()->Items(1)->GetAsString(), String::fromUtf8("Пункт №3"));
  EXPECT_TRUE(tableCopy->GetParams()->Items(2)->GetBound());
  EXPECT_TRUE(tableCopy->GetParams()->Items(2)->IsNull());
}

// An aggregate is no form's item here, but its settings are published by name with their
// defaults: off and without an expression, neither is written.
TEST(MemTablePublished, AnAggregatePublishesActiveAndExpression) {
  // The aggregates belong to a bare view, not to any form, so the properties are reached only
  // through the property registry.
  TRecordsViewEh view(nullptr);
  TMTAggregatesEh aggregates(&view);
  TMTAggregateEh* aggregate = aggregates.Add();
  const std::optional<TPropInfo> active = GetPropInfo(aggregate, QStringLiteral("Active"));
  const std::optional<TPropInfo> expression = GetPropInfo(aggregate, QStringLiteral("Expression"));
  ASSERT_TRUE(active);
  ASSERT_TRUE(expression);
  // A fresh aggregate reports both properties at their defaults, so neither would be written.
  EXPECT_TRUE(IsDefaultPropValue(aggregate, *active));
  EXPECT_TRUE(IsDefaultPropValue(aggregate, *expression));
  // Values are set by property name, the same way a form reader sets them, and are then read back
  // through the getters.
  SetPropValue(aggregate, QStringLiteral("Expression"), Variant(QStringLiteral("COUNT(*)")));
  SetPropValue(aggregate, QStringLiteral("Active"), Variant(true));
  EXPECT_EQ(aggregate->GetExpression(), QStringLiteral("COUNT(*)"));
  EXPECT_TRUE(aggregate->GetActive());
  EXPECT_FALSE(IsDefaultPropValue(aggregate, *active));
  EXPECT_FALSE(IsDefaultPropValue(aggregate, *expression));
  // The Boolean's property text is "True", the way a form would write it.
  EXPECT_EQ(GetPropText(aggregate, QStringLiteral("Active")), QStringLiteral("True"));
}

#include "MemTablePublishedTest.moc"
