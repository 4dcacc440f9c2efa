// The Jet -> SQLite statement translation and the parameter scanner.

#include "sql/SqlText.h"

#include "db/DBErrors.h"

#include <gtest/gtest.h>

namespace {

// One case: a Jet statement and the exact text JetToSQLite must return for it.
struct TCase {
  const char* Jet;
  const char* Sqlite;
};

// A bracketed name becomes double-quoted with any inner double quote doubled, and TOP n turns into
// LIMIT n at the end of its own statement or subquery, before a closing semicolon. Quoted data,
// comments and words that only start with "top" stay as they are.
TEST(SqlText, JetFormsBecomeSQLite) {
  const TCase cases[] = {
      // The table builder's neighbour queries, line breaks included.
      {"SELECT TOP 1 [Код АЦП], Температура FROM Датчик WHERE [Код АЦП]>=5\n AND [Код АЦП]<=1023\n ORDER BY [Код АЦП]",
       "SELECT \"Код АЦП\", Температура FROM Датчик WHERE \"Код АЦП\">=5\n AND \"Код АЦП\"<=1023\n ORDER BY \"Код АЦП\" LIMIT 1"},
      {"select distinct top 10 a from t", "select distinct a from t LIMIT 10"},
      {"SELECT TOP 2 a FROM t;", "SELECT a FROM t LIMIT 2;"},
      {"SELECT a FROM t WHERE b IN (SELECT TOP 3 b FROM u ORDER BY b) ORDER BY a",
       "SELECT a FROM t WHERE b IN (SELECT b FROM u ORDER BY b LIMIT 3) ORDER BY a"},
      // Data in quotes is never rewritten.
      {"SELECT a FROM t WHERE b = '[x] TOP 1' AND c = 'it''s'", "SELECT a FROM t WHERE b = '[x] TOP 1' AND c = 'it''s'"},
      {"SELECT [a\"b] FROM t", "SELECT \"a\"\"b\" FROM t"},
      {"SELECT top_level FROM t", "SELECT top_level FROM t"},
      {"DELETE FROM КодДатТемп\n WHERE Датчик=1", "DELETE FROM КодДатТемп\n WHERE Датчик=1"},
      {"SELECT a FROM t -- [not] TOP 5\n", "SELECT a FROM t -- [not] TOP 5\n"},
      // The key-return query of the data drivers.
      {"SELECT @@IDENTITY", "SELECT last_insert_rowid()"},
      {"SELECT '@@IDENTITY', @@identityx", "SELECT '@@IDENTITY', @@identityx"},
  };
  // Each failure prints the Jet input, so the failing case names itself.
  for (const TCase& c : cases)
    EXPECT_EQ(JetToSQLite(QString::fromUtf8(c.Jet)).toStdString(), std::string(c.Sqlite)) << c.Jet;
}

// An unclosed bracket, an unclosed quote and a TOP without a number must raise EDatabaseError
// rather than return part of a statement.
TEST(SqlText, MalformedStatementsAreRefused) {
  for (const char* bad : {"SELECT [a FROM t", "SELECT a FROM t WHERE b = 'open", "SELECT TOP x a FROM t"})
    EXPECT_THROW(JetToSQLite(QString::fromUtf8(bad)), EDatabaseError) << bad;
}

// Names come in first-seen order. ":typ" repeats ":Typ" in another case and is not listed again.
// The quoted ':nope', the bracketed [c:d] and the "::" of a cast give no name.
TEST(SqlText, ParametersAreFoundOutsideQuotes) {
  const QStringList names =
      ParseSqlParameterNames(QStringLiteral("SELECT * FROM t WHERE a = :Typ AND b = ':nope' AND [c:d] = :Num AND e = :typ AND f::int"));
  EXPECT_EQ(names, (QStringList{QStringLiteral("Typ"), QStringLiteral("Num")}));
}

}  // namespace
