// A form's persistent field on a computed column: over no rows the column holds NULLs alone,
// which fit a field of any type, so the form's field binds and reads NULL; over rows, reached by
// Requery or by opening again after the parameter changes, its values must fit the field as
// any column's must.

#include "SqlTestSupport.h"
#include "classes/Strings.h"
#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/FieldDefs.h"
#include "db/Fields.h"
#include "db/Params.h"
#include "sql/ADODB.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

namespace {

class ADOQueryNullColumnTest : public ::testing::Test {
protected:
  void SetUp() override {
    FPath = FDir.filePath(QStringLiteral("BD.mdb"));
    MakeSQLiteFile(FPath, QStringLiteral(R"(
      CREATE TABLE Goods (Id INTEGER PRIMARY KEY, Name VARCHAR(20), Price DOUBLE, Qty INTEGER, Grp INTEGER,
                          Made DATETIME);
      INSERT INTO Goods (Name, Price, Qty, Grp, Made) VALUES
        ('Болт М8', 2.5, 3, 1, 45000), ('Nut', 4, 4, 1, 45001), ('шайба', 1.25, 10, 3, NULL);)"));
    FConnection.SetConnectionString(ConnectionStringFor(FPath));
  }

  QTemporaryDir FDir;
  String FPath;
  TADOConnection FConnection{nullptr};
};

using TMake = std::function<TField*(TComponent*)>;

TField* MakeFloat(TComponent* o) { return new TFloatField(o); }
TField* MakeInteger(TComponent* o) { return new TIntegerField(o); }
TField* MakeLargeint(TComponent* o) { return new TLargeintField(o); }
TField* MakeWideString(TComponent* o) { return new TWideStringField(o); }
TField* MakeDateTime(TComponent* o) { return new TDateTimeField(o); }

String Mismatch(const char* field, const char* expecting, const char* actual) {
  return QString::fromUtf8(DBConsts::SFieldTypeMismatch)
      .replace(QStringLiteral("'%s'"), QLatin1Char('\'') + QString::fromUtf8(field) + QLatin1Char('\''))
      .replace(QStringLiteral("expecting: %s"), QStringLiteral("expecting: ") + QString::fromUtf8(expecting))
      .replace(QStringLiteral("actual: %s"), QStringLiteral("actual: ") + QString::fromUtf8(actual));
}

// The value as shown, NULL for none; or the error that the work raised.
String ShownOrError(TADOQuery& query, const std::function<void()>& work) {
  try {
    work();
  } catch (const EDatabaseError& e) {
    return QStringLiteral("error: ") + e.GetMessage();
  }
  TField* field = query.FieldByName(QStringLiteral("Total"));
  if (field->IsNull()) return QStringLiteral("NULL");
  // A number in C form, whatever the locale.
  if (typeid(*field) == typeid(TFloatField)) return QString::number(field->GetAsFloat(), 'g', 17);
  return field->GetAsString();
}

// Each query opens on a group without rows (Grp 2) with the form's field on Total, then reads a
// group with rows (Grp 1) by Requery and by opening again, then the empty group once more.
TEST_F(ADOQueryNullColumnTest, AnAllNullComputedColumnBindsToTheFormsFieldAndItsValuesLaterMustFitIt) {
  const char* const sumPrice = "SELECT sum(Price) AS Total, count(*) AS N FROM Goods WHERE Grp = :G";
  const char* const maxPrice = "SELECT max(Price) AS Total FROM Goods WHERE Grp = :G";
  const char* const sumQty = "SELECT sum(Qty) AS Total FROM Goods WHERE Grp = :G";
  const char* const upperName = "SELECT upper(Name) AS Total FROM Goods WHERE Grp = :G";
  const TMake none;
  const struct {
    const char* Sql;
    TMake Persistent;  // the form's field on Total, or none (default fields)
    const std::type_info* Class;
    String OverRows;  // Total over the group with rows, or the error; empty: the query has no such group
    String OverNone = QStringLiteral("NULL");  // Total over the group without rows, or the error
  } cases[] = {
      {sumPrice, MakeFloat, &typeid(TFloatField), QStringLiteral("6.5")},
      {sumPrice, MakeInteger, &typeid(TIntegerField), QStringLiteral("error: ") + Mismatch("Total", "Integer", "Float")},
      {sumPrice, MakeLargeint, &typeid(TLargeintField),
       QStringLiteral("error: ") + Mismatch("Total", "Largeint", "Float")},
      {maxPrice, MakeFloat, &typeid(TFloatField), QStringLiteral("4")},
      {maxPrice, MakeInteger, &typeid(TIntegerField), QStringLiteral("error: ") + Mismatch("Total", "Integer", "Float")},
      {maxPrice, MakeLargeint, &typeid(TLargeintField),
       QStringLiteral("error: ") + Mismatch("Total", "Largeint", "Float")},
      {"SELECT max(Price) AS Total FROM Goods WHERE 1 = 0 AND Grp = :G", MakeFloat, &typeid(TFloatField), {}},
      {"SELECT max(Price) AS Total FROM Goods WHERE 1 = 0 AND Grp = :G", MakeInteger, &typeid(TIntegerField), {}},
      {"SELECT max(Price) AS Total FROM Goods WHERE 1 = 0 AND Grp = :G", MakeLargeint, &typeid(TLargeintField), {}},
      {sumQty, MakeFloat, &typeid(TFloatField), QStringLiteral("error: ") + Mismatch("Total", "Float", "Largeint")},
      {sumQty, MakeInteger, &typeid(TIntegerField), QStringLiteral("7")},
      {sumQty, MakeLargeint, &typeid(TLargeintField), QStringLiteral("7")},
      // Text and dates: NULLs fit them as well; a text's values never fit a number field.
      {upperName, MakeInteger, &typeid(TIntegerField),
       QStringLiteral("error: ") + Mismatch("Total", "Integer", "WideString")},
      {"SELECT max(Name) AS Total FROM Goods WHERE 1 = 0 AND Grp = :G", MakeWideString, &typeid(TWideStringField), {}},
      {"SELECT max(Made) AS Total FROM Goods WHERE 1 = 0 AND Grp = :G", MakeDateTime, &typeid(TDateTimeField), {}},
      // A declared column keeps its type's check without rows: its NULLs are values of that type.
      {"SELECT Name AS Total FROM Goods WHERE Grp = :G", MakeInteger, nullptr, {},
       QStringLiteral("error: ") + Mismatch("Total", "Integer", "WideString")},
      // Default fields keep the text the column of NULLs always had; a Requery reads the values
      // into it, a new opening types them.
      {sumPrice, none, &typeid(TWideStringField), QStringLiteral("6.5")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Sql) + (c.Persistent ? " (persistent field)" : ""));
    TADOQuery query(nullptr);
    query.SetConnection(&FConnection);
    query.GetSQL()->SetText(QString::fromUtf8(c.Sql));
    if (c.Persistent) {
      TField* field = c.Persistent(&query);
      field->SetFieldName(QStringLiteral("Total"));
      field->SetDataSet(&query);
    }
    query.GetParameters()->ParamByName(QStringLiteral("G"))->SetValue(Variant(2));
    EXPECT_EQ(ShownOrError(query, [&] { query.Open(); }).toStdString(), c.OverNone.toStdString());
    EXPECT_EQ(query.GetActive(), c.Class != nullptr);
    if (!query.GetActive()) continue;
    TField* total = query.FieldByName(QStringLiteral("Total"));
    EXPECT_EQ(typeid(*total), *c.Class) << typeid(*total).name();
    EXPECT_TRUE(total->GetAsVariant().IsClear());
    if (c.OverRows.isEmpty()) continue;

    // The group with rows twice, the empty one, and the one with rows again: a Requery that failed
    // leaves the query as it was.
    for (const int group : {1, 1, 2, 1}) {
      query.GetParameters()->ParamByName(QStringLiteral("G"))->SetValue(Variant(group));
      EXPECT_EQ(ShownOrError(query, [&] { query.Requery(); }).toStdString(),
                (group == 1 ? c.OverRows : QStringLiteral("NULL")).toStdString())
          << "Requery of group " << group;
    }
    query.Close();
    EXPECT_EQ(ShownOrError(query, [&] { query.Open(); }).toStdString(), c.OverRows.toStdString()) << "opened again";
    if (!c.Persistent) {
      TField* typed = query.FieldByName(QStringLiteral("Total"));
      EXPECT_EQ(typeid(*typed), typeid(TFloatField));
    }

    query.Close();
    query.GetParameters()->ParamByName(QStringLiteral("G"))->SetValue(Variant(2));
    EXPECT_EQ(ShownOrError(query, [&] { query.Open(); }).toStdString(), "NULL") << "the empty group again";
  }
}

// A table's column declared without a type and holding NULLs alone: the form's field on it
// binds, and what is written through the field reads back, and after a refresh, as that field's.
TEST_F(ADOQueryNullColumnTest, AColumnOfNullsInATableReadsBackWhatItsFieldWrote) {
  FConnection.Execute(QStringLiteral("CREATE TABLE Notes (Id INTEGER PRIMARY KEY, Extra)"));
  FConnection.Execute(QStringLiteral("INSERT INTO Notes (Extra) VALUES (NULL), (NULL)"));
  const struct {
    TMake Persistent;
    Variant Written;
    double Read;  // the field's value as a number
    const char* Stored;  // typeof() and the value in the file
  } cases[] = {
      {MakeFloat, Variant(2.5), 2.5, "real|2.5"},
      {MakeInteger, Variant(40), 40, "integer|40"},
      {MakeLargeint, Variant(static_cast<long long>(5000000000LL)), 5e9, "integer|5000000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stored);
    FConnection.Execute(QStringLiteral("UPDATE Notes SET Extra = NULL"));
    TADOTable table(nullptr);
    table.SetConnection(&FConnection);
    table.SetTableName(QStringLiteral("Notes"));
    TField* id = MakeInteger(&table);
    id->SetFieldName(QStringLiteral("Id"));
    id->SetDataSet(&table);
    TField* extra = c.Persistent(&table);
    extra->SetFieldName(QStringLiteral("Extra"));
    extra->SetDataSet(&table);
    table.Open();
    table.Last();
    table.Edit();
    extra->SetAsVariant(c.Written);
    table.Post();
    EXPECT_EQ(extra->GetAsFloat(), c.Read) << "read back";
    table.Refresh();
    table.Last();
    EXPECT_EQ(extra->GetAsFloat(), c.Read) << "refreshed";
    table.First();
    EXPECT_TRUE(extra->IsNull());
    EXPECT_EQ(Sqlite3Tool(FPath, QStringLiteral("SELECT typeof(Extra), Extra FROM Notes WHERE Id = 2")).toStdString(),
              c.Stored);
  }
}

}  // namespace
