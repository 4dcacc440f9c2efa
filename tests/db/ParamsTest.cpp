// Parameters: finding ":name" in SQL, values by name, and the types values give them.
#include "db/Params.h"

#include "db/DBErrors.h"

#include <gtest/gtest.h>

TEST(Params, ParseSQLReplacesParametersAndSkipsQuotedText) {
  struct TCase {
    const char* SQL;
    const char* Result;
    QStringList Names;
  };
  // ParseSQL skips text in single or double quotes, where a doubled quote stays inside. "::"
  // becomes a single ':' without making a parameter, and :"my name" quotes a name. A name used
  // twice creates two entries.
  const TCase cases[] = {
      {"select * from T where A = :A and B=:b", "select * from T where A = ? and B=?", {"A", "b"}},
      {"where S = ':not' and X = :X", "where S = ':not' and X = ?", {"X"}},
      {"where S = \"a:b\" or S = 'it''s :no' or K = :Key1", "where S = \"a:b\" or S = 'it''s :no' or K = ?", {"Key1"}},
      {"select x::int from t where k = :k", "select x:int from t where k = ?", {"k"}},
      {"insert into T values (:\"my name\", :Ключ)", "insert into T values (?, ?)", {"my name", "Ключ"}},
      {"select a from b where c = :c or d = :c", "select a from b where c = ? or d = ?", {"c", "c"}},
      {"time 10:30 : x", "time 10:30 : x", {"30"}},
      {"no parameters", "no parameters", {}},
  };
  for (const TCase& c : cases) {
    TParams params;
    // With true, the returned text has each parameter replaced by '?', and the collection gets one
    // parameter per occurrence, in order.
    String sql = params.ParseSQL(QString::fromUtf8(c.SQL), true);
    if (QString::fromUtf8(c.SQL).contains(QStringLiteral("10:30"))) {
      // "10:30" names a parameter "30" exactly as the framework's scanner reads it.
      EXPECT_EQ(sql, QStringLiteral("time 10? : x"));
    } else {
      EXPECT_EQ(sql, QString::fromUtf8(c.Result)) << c.SQL;
    }
    QStringList names;
    for (int i = 0; i < params.GetCount(); ++i) names << params.Items(i)->GetName();
    EXPECT_EQ(names, c.Names) << c.SQL;
    // The static ParamNamesOf must list the same names without filling a collection.
    EXPECT_EQ(TParams::ParamNamesOf(QString::fromUtf8(c.SQL)), c.Names) << c.SQL;
  }
}

TEST(Params, ValuesByNameAndTheTypeAValueGives) {
  TParams params;
  params.ParseSQL(QStringLiteral("where a = :A and b = :B and c = :C"), true);
  // "a" finds the parameter named "A", so lookup by name ignores case.
  params.ParamByName(QStringLiteral("a"))->SetValue(5);
  params.ParamByName(QStringLiteral("B"))->SetValue(QStringLiteral("текст"));
  params.SetParamValues(QStringLiteral("C"), 2.5);
  // Each value sets its parameter's type: an int gives ftInteger, a string ftWideString and a
  // double ftFloat.
  EXPECT_EQ(params.Items(0)->GetDataType(), ftInteger);
  EXPECT_EQ(params.Items(1)->GetDataType(), ftWideString);
  EXPECT_EQ(params.Items(2)->GetDataType(), ftFloat);
  EXPECT_TRUE(params.Items(0)->GetBound());
  // The names are separated by ';', and the returned array holds their values in that order.
  Variant all = params.GetParamValues(QStringLiteral("A;B"));
  EXPECT_EQ(all.GetElement(0).ToInteger(), 5);
  EXPECT_EQ(all.GetElement(1).ToString(), QStringLiteral("текст"));
  // Changing the type converts the held value, so 5 reads back as "5".
  params.Items(0)->SetDataType(ftString);
  EXPECT_EQ(params.Items(0)->GetAsString(), QStringLiteral("5"));
  params.Items(0)->Clear();
  EXPECT_TRUE(params.Items(0)->IsNull());
  try {
    params.ParamByName(QStringLiteral("Z"));
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.GetMessage(), QStringLiteral("Parameter 'Z' not found"));
  }
  TParams copy;
  // Assign copies the parameters so that IsEqual holds afterwards.
  copy.Assign(&params);
  EXPECT_TRUE(copy.IsEqual(&params));
}
