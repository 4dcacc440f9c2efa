// Benchmark of opening a query: TADOQuery reads a 20,000-row result of an SQLite file whose
// columns are half declared (a key, a name, a price) and half computed, without a declared type
// (a coalesce over NULL, real and integer values, a product, a length, a text, a CASE giving
// NULLs), as the program's own queries and a form's computed columns are.
//
// A round closes the query and opens it again (the rows are read on open) and reads no field.
// The figure is the median of the rounds, after one untimed open. Every open is checked: the row
// count and the sum of one computed column over the rows.
//
// Compare two builds by running them in turn on the same file:
//   bench-queryopen FILE [rows [rounds]]   (the file is made when missing; default 20000 rows,
//                                           15 rounds)
// The last line is "query_open_ms VALUE".
#include "classes/Strings.h"
#include "db/Fields.h"
#include "sql/ADODB.h"

#include <QCoreApplication>
#include <QFile>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "check failed: %s\n", what.c_str());
  std::exit(1);
}

void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) Fail(error ? error : sql);
}

// The table Goods: Id, Name (mixed-case Russian and Latin), Price (NULL every seventh row, else
// a real or a whole number), Qty.
void MakeFile(const std::string& path, int rows) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) Fail("cannot create " + path);
  Exec(db, "CREATE TABLE Goods (Id INTEGER PRIMARY KEY, Name VARCHAR(40), Price DOUBLE, Qty INTEGER)");
  Exec(db, "BEGIN");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO Goods VALUES (?1, ?2, ?3, ?4)", -1, &insert, nullptr);
  const char* const words[] = {"Болт", "nut", "Шайба", "Washer", "гайка", "Screw"};
  for (int i = 1; i <= rows; ++i) {
    const std::string name = std::string(words[i % 6]) + " " + std::to_string(i * 7919 % 100000);
    sqlite3_bind_int(insert, 1, i);
    sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    if (i % 7 == 0)
      sqlite3_bind_null(insert, 3);
    else
      sqlite3_bind_double(insert, 3, i % 2 ? i * 0.25 : double(i));
    sqlite3_bind_int(insert, 4, i % 1000);
    if (sqlite3_step(insert) != SQLITE_DONE) Fail("insert");
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  Exec(db, "COMMIT");
  sqlite3_close(db);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) Fail("usage: bench-queryopen FILE [rows [rounds]]");
  const std::string path = argv[1];
  const int rows = argc > 2 ? std::atoi(argv[2]) : 20000;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 15;
  if (!QFile::exists(QString::fromStdString(path))) MakeFile(path, rows);

  TADOConnection connection(nullptr);
  connection.SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
                                 QString::fromStdString(path));
  connection.SetLoginPrompt(false);
  TADOQuery query(nullptr);
  query.SetConnection(&connection);
  query.GetSQL()->SetText(QStringLiteral(
      "SELECT Id, Name, Price, coalesce(Price, 0) AS P, Qty * 2 AS Q2, length(Name) AS L, Name || '#' AS Tag,"
      " CASE WHEN Qty % 3 = 0 THEN NULL ELSE Qty END AS Maybe FROM Goods ORDER BY Id"));

  const auto check = [&] {
    if (query.GetRecordCount() != rows) Fail("row count " + std::to_string(query.GetRecordCount()));
  };
  query.Open();
  check();
  double lengths = 0;
  for (query.First(); !query.Eof(); query.Next()) lengths += query.FieldByName(QStringLiteral("L"))->GetAsFloat();
  if (lengths <= 0) Fail("no lengths");

  std::vector<double> times;
  for (int r = 0; r < rounds; ++r) {
    query.Close();
    const auto start = std::chrono::steady_clock::now();
    query.Open();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    check();
  }
  std::sort(times.begin(), times.end());
  std::printf("rows %d, columns %d, sum of lengths %.0f\n", rows, query.FieldCount(), lengths);
  std::printf("query_open_ms %.2f\n", times[times.size() / 2]);
  return 0;
}
