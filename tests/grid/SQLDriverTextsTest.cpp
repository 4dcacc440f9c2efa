// The SQL driver's five SQL texts are its commands' texts under a second name: a form may name
// either, both reach the same command, and the text is written once, with the command.
#include "classes/ClassRegistry.h"
#include "classes/FormResource.h"
#include "classes/PropertyRegistry.h"
#include "grid/memtable/DataDriverEh.h"
#include "ui/Forms.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each row holds a SQL property's name and the command property it shares a list with. It also
// holds an accessor for that command and a sample text whose count of ':' is its parameter count.
struct TCommandText {
  const char* Property;
  const char* Command;
  std::function<TCustomSQLCommandEh*(TSQLDataDriverEh*)> Get;
  const char* Sql;
};

const TCommandText kTexts[] = {
    {"SelectSQL", "SelectCommand", [](TSQLDataDriverEh* d) { return d->GetSelectCommand(); },
     "select ID, NAME from ORDERS"},
    {"UpdateSQL", "UpdateCommand", [](TSQLDataDriverEh* d) { return d->GetUpdateCommand(); },
     "update ORDERS set NAME = :NAME where ID = :OLD_ID"},
    {"InsertSQL", "InsertCommand", [](TSQLDataDriverEh* d) { return d->GetInsertCommand(); },
     "insert into ORDERS (ID, NAME) values (:ID, :NAME)"},
    {"DeleteSQL", "DeleteCommand", [](TSQLDataDriverEh* d) { return d->GetDeleteCommand(); },
     "delete from ORDERS where ID = :OLD_ID"},
    {"GetrecSQL", "GetrecCommand", [](TSQLDataDriverEh* d) { return d->GetGetrecCommand(); },
     "select NAME, ID from ORDERS where ID = :OLD_ID"},
};

// A form naming each text by its SQL property.
QByteArray FormNamingTheSQLProperties() {
  // Builds a TDataModule form whose TSQLDataDriverEh "Driver" sets each text only through
  // Property.Strings, never through a command.
  QByteArray text = "object Host: TDataModule\n  object Driver: TSQLDataDriverEh\n";
  for (const TCommandText& t : kTexts)
    text += QByteArray("    ") + t.Property + ".Strings = (\n      '" + t.Sql + "')\n";
  text += "  end\nend\n";
  return text;
}

// Registers the driver classes before reading, since the form text names TSQLDataDriverEh.
std::unique_ptr<TDataModule> Load(const QByteArray& text) {
  RegisterDataDriverEhClasses();
  auto host = std::make_unique<TDataModule>(nullptr);
  ReadComponentText(text, QStringLiteral("sql texts"), host.get());
  return host;
}

TSQLDataDriverEh* DriverOf(TDataModule* host) {
  // Yields null when there is no "Driver" or it is not a TSQLDataDriverEh; each caller asserts on
  // the result.
  return dynamic_cast<TSQLDataDriverEh*>(host->FindComponent(QStringLiteral("Driver")));
}

// Replaces the list's contents with the single line.
void SetLines(TStringList& list, const char* sql) {
  list.Clear();
  list.Add(String::fromLatin1(sql));
}

}  // namespace

TEST(SQLDriverTexts, EachSQLPropertyIsItsCommandsText) {
  RegisterDataDriverEhClasses();
  TSQLDataDriverEh driver(nullptr);
  for (const TCommandText& t : kTexts) {
    SCOPED_TRACE(t.Property);
    TCustomSQLCommandEh* command = t.Get(&driver);
    EXPECT_EQ(GetObjectProp(&driver, String::fromLatin1(t.Property)), command->GetCommandText())
        << "one list under two names";

    TStringList sql;
    SetLines(sql, t.Sql);
    // Setting the text through the SQL property must reach the command. UpdateSQL's text holds
    // :NAME and :OLD_ID, so two parameters are expected; SelectSQL's has no ':' and so none.
    SetObjectProp(&driver, String::fromLatin1(t.Property), &sql);
    EXPECT_EQ(command->GetCommandText()->GetText().trimmed(), String::fromLatin1(t.Sql));
    // The command hears of the text: its parameters are those of the new text.
    EXPECT_EQ(command->GetParams()->GetCount(), String::fromLatin1(t.Sql).count(QLatin1Char(':')));

    TStringList other;
    SetLines(other, "select 1");
    // The other direction: a text set on the command must show through the SQL property.
    command->SetCommandText(&other);
    auto* published = dynamic_cast<TStrings*>(GetObjectProp(&driver, String::fromLatin1(t.Property)));
    ASSERT_NE(published, nullptr);
    EXPECT_EQ(published->GetText().trimmed(), QStringLiteral("select 1"));
  }
}

TEST(SQLDriverTexts, FormTextNamingThemRoundTripsThroughTheCommands) {
  auto host = Load(FormNamingTheSQLProperties());
  TSQLDataDriverEh* driver = DriverOf(host.get());
  ASSERT_NE(driver, nullptr);
  for (const TCommandText& t : kTexts)
    EXPECT_EQ(t.Get(driver)->GetCommandText()->GetText().trimmed(), String::fromLatin1(t.Sql)) << t.Property;

  // In the written form no SQL property name may appear. Each text appears once, under its
  // command's CommandText.Strings.
  const QByteArray written = WriteComponentText(host.get());
  for (const TCommandText& t : kTexts) {
    SCOPED_TRACE(t.Property);
    EXPECT_FALSE(written.contains(t.Property)) << "written twice:\n" << written.constData();
    EXPECT_EQ(written.count(t.Sql), 1) << written.constData();
    EXPECT_TRUE(written.contains(QByteArray(t.Command) + ".CommandText.Strings")) << written.constData();
  }

  // Reading the written form back must give the same texts and parameter counts, and writing it
  // again must give identical text.
  auto again = Load(written);
  TSQLDataDriverEh* read = DriverOf(again.get());
  ASSERT_NE(read, nullptr);
  for (const TCommandText& t : kTexts) {
    SCOPED_TRACE(t.Property);
    EXPECT_EQ(t.Get(read)->GetCommandText()->GetText(), t.Get(driver)->GetCommandText()->GetText());
    EXPECT_EQ(t.Get(read)->GetParams()->GetCount(), t.Get(driver)->GetParams()->GetCount());
  }
  EXPECT_EQ(WriteComponentText(again.get()), written);
}
