// The program's text order inside SQLite: the registered collation must order every pair of texts
// as AnsiCompareStr does, texts with broken UTF-8 and very long texts included.

#include "sql/SqliteCollation.h"

#include "system/String.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Both sides of every comparison build their String from the same bytes this way, broken UTF-8
// included.
String FromUtf8(const std::string& text) { return String::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The sample holds upper and lower case of Cyrillic and Latin, Ё beside Е, numbers compared as
// text, and an empty and a blank text. It is static, so both tests and every pair use the same
// bytes.
const std::vector<std::string>& Texts() {
  static const std::vector<std::string> kTexts = {
      "Ёлка 12", "ёлка 12", "Елка", "елка", "ЖУК", "жук", "Щука 1", "щука 1", "abc", "ABC", "Abc 9", "Abc 10", "Zebra",
      "zebra", "1", "10", "9", "", " ", "Привет Мир", "привет мир", "привет Mir",
      // A text longer than any the program stores.
      std::string(300, 'x') + "Я", "я",
      // Broken UTF-8: a stray byte, a character cut at the end, a character cut in the middle.
      "привет\xff"
      "мир",
      "привет\xd0", "a\xe2\x82", "a\xe2\x82z"};
  return kTexts;
}

// Each test gets a fresh in-memory database with the collation registered as "ANSI". Both steps
// are asserted, so no test runs without the collation.
class SqliteCollationTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(":memory:", &FDb), SQLITE_OK);
    ASSERT_EQ(RegisterAnsiCollation(FDb, "ANSI"), SQLITE_OK);
  }
  void TearDown() override { sqlite3_close(FDb); }
  sqlite3* FDb = nullptr;
};

TEST_F(SqliteCollationTest, EveryPairComparesAsTheLibrary) {
  sqlite3_stmt* s = nullptr;
  // One statement yields both "<" and "=". A ">" result is covered when the same pair comes round
  // swapped, since every ordered pair of the 28 texts is tried.
  ASSERT_EQ(sqlite3_prepare_v2(FDb, "SELECT ?1 < ?2 COLLATE ANSI, ?1 = ?2 COLLATE ANSI", -1, &s, nullptr), SQLITE_OK);
  for (const std::string& a : Texts()) {
    for (const std::string& b : Texts()) {
      // SQLITE_STATIC holds here because a and b outlive the step and reset that use them.
      sqlite3_bind_text(s, 1, a.data(), static_cast<int>(a.size()), SQLITE_STATIC);
      sqlite3_bind_text(s, 2, b.data(), static_cast<int>(b.size()), SQLITE_STATIC);
      ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
      const int expected = AnsiCompareStr(FromUtf8(a), FromUtf8(b));
      EXPECT_EQ(sqlite3_column_int(s, 0), expected < 0 ? 1 : 0) << a << " < " << b;
      EXPECT_EQ(sqlite3_column_int(s, 1), expected == 0 ? 1 : 0) << a << " = " << b;
      // Resetting lets the same prepared statement run again; the next pass binds both parameters
      // anew.
      sqlite3_reset(s);
    }
  }
  sqlite3_finalize(s);
}

// The column is declared COLLATE ANSI, so a plain ORDER BY must use the program's order without
// naming it.
TEST_F(SqliteCollationTest, OrderByGivesTheLibrarysOrder) {
  ASSERT_EQ(sqlite3_exec(FDb, "CREATE TABLE t(s TEXT COLLATE ANSI)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_stmt* insert = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(FDb, "INSERT INTO t VALUES(?)", -1, &insert, nullptr), SQLITE_OK);
  std::vector<String> expected;
  for (const std::string& text : Texts()) {
    sqlite3_bind_text(insert, 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_reset(insert);
    expected.push_back(FromUtf8(text));
  }
  sqlite3_finalize(insert);
  std::sort(expected.begin(), expected.end(),
            [](const String& a, const String& b) { return AnsiCompareStr(a, b) < 0; });

  sqlite3_stmt* select = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(FDb, "SELECT s FROM t ORDER BY s", -1, &select, nullptr), SQLITE_OK);
  std::vector<String> actual;
  // The length comes from sqlite3_column_bytes, so broken bytes return exactly as stored and reach
  // FromUtf8 like the expected side.
  while (sqlite3_step(select) == SQLITE_ROW)
    actual.push_back(FromUtf8(
        std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)), sqlite3_column_bytes(select, 0))));
  sqlite3_finalize(select);
  EXPECT_EQ(actual, expected);
}

}  // namespace
