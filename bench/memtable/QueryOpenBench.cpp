// Benchmark of opening a query and of the field definitions of a closed one: TADOQuery on a
// result of an SQLite file (20,000 rows by default) whose columns are half declared (a key, a
// name, a price) and half computed, without a declared type (a coalesce over NULL, real and
// integer values, a product, a length, a text, a CASE giving NULLs), as the program's own queries
// and a form's computed columns are.
//
// Cases (one a process, so that the peak memory of each can be read, e.g. with /usr/bin/time -v):
//   open        a round closes the query and opens it again (the rows are read on open) and
//               reads no field; checked: the row count, and the sum of one computed column.
//   defs        FieldDefs->Update() on the closed query over the declared columns alone (as a
//               form's designer or CopyStructure asks); checked: the names and declared types.
//   defs-mixed  the same over declared and computed columns; checked: the names and the
//               declared types, and the computed columns' types are printed.
// The figure is the median of the rounds, after one untimed round.
//
// Compare two builds by running them in turn on the same file:
//   bench-queryopen FILE [rows [rounds [case [reference_ms]]]]
//     (the file is made when missing; default 20000 rows, 15 rounds, case open)
// The last lines are "<case>_ms VALUE" and, given the other build's figure for the same case,
// "ratio VALUE" (this build's over that one).
#include "classes/Strings.h"
#include "db/FieldDefs.h"
#include "db/Fields.h"
#include "sql/ADODB.h"

#include <QCoreApplication>
#include <QFile>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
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

// The definitions as "name:type(size)", joined by ", ".
std::string DefsText(TDataSet& query) {
  std::string text;
  TFieldDefs* defs = query.GetFieldDefs();
  for (int i = 0; i < defs->GetCount(); ++i) {
    const TFieldDef* def = defs->Items(i);
    if (i > 0) text += ", ";
    text += (def->GetName() + QLatin1Char(':') + FieldTypeName(def->GetDataType()) + QLatin1Char('(') +
             String::number(def->GetSize()) + QLatin1Char(')'))
                .toStdString();
  }
  return text;
}

const char* const kDeclared = "Id:Integer(0), Name:WideString(40), Price:Float(0), Qty:Integer(0)";

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) Fail("usage: bench-queryopen FILE [rows [rounds [open|defs|defs-mixed [reference_ms]]]]");
  const std::string path = argv[1];
  const int rows = argc > 2 ? std::atoi(argv[2]) : 20000;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 15;
  const std::string benchCase = argc > 4 ? argv[4] : "open";
  const double reference = argc > 5 ? std::atof(argv[5]) : 0;
  if (benchCase != "open" && benchCase != "defs" && benchCase != "defs-mixed") Fail("unknown case " + benchCase);
  if (!QFile::exists(QString::fromStdString(path))) MakeFile(path, rows);

  TADOConnection connection(nullptr);
  connection.SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
                                 QString::fromStdString(path));
  connection.SetLoginPrompt(false);
  TADOQuery query(nullptr);
  query.SetConnection(&connection);
  const String computed = QStringLiteral(
      "coalesce(Price, 0) AS P, Qty * 2 AS Q2, length(Name) AS L, Name || '#' AS Tag,"
      " CASE WHEN Qty % 3 = 0 THEN NULL ELSE Qty END AS Maybe");
  if (benchCase == "defs")
    query.GetSQL()->SetText(QStringLiteral("SELECT Id, Name, Price, Qty FROM Goods ORDER BY Id"));
  else
    query.GetSQL()->SetText(QStringLiteral("SELECT Id, Name, Price, Qty, ") + computed +
                            QStringLiteral(" FROM Goods ORDER BY Id"));

  std::string shown;
  std::function<void()> prepare = [] {};  // untimed, before each round
  std::function<void()> round;
  std::function<void()> check;
  if (benchCase == "open") {
    check = [&] {
      if (query.GetRecordCount() != rows) Fail("row count " + std::to_string(query.GetRecordCount()));
    };
    query.Open();
    check();
    double lengths = 0;
    for (query.First(); !query.Eof(); query.Next()) lengths += query.FieldByName(QStringLiteral("L"))->GetAsFloat();
    if (lengths <= 0) Fail("no lengths");
    shown = "sum of lengths " + std::to_string(std::int64_t(lengths));
    prepare = [&] { query.Close(); };
    round = [&] { query.Open(); };
  } else {
    // The definitions are read afresh each round, of the closed query, as a designer's
    // "update" does.
    round = [&] {
      query.GetFieldDefs()->SetUpdated(false);
      query.GetFieldDefs()->Update();
    };
    check = [&] {
      if (query.GetActive()) Fail("the query opened");
      const std::string defs = DefsText(query);
      if (defs.rfind(kDeclared, 0) != 0) Fail("definitions " + defs);
      if (query.GetFieldDefs()->GetCount() != (benchCase == "defs" ? 4 : 9)) Fail("definitions " + defs);
      shown = "definitions " + defs;
    };
    round();
    check();
  }

  std::vector<double> times;
  for (int r = 0; r < rounds; ++r) {
    prepare();
    const auto start = std::chrono::steady_clock::now();
    round();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    check();
  }
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2];
  std::printf("rows %d, %s\n", rows, shown.c_str());
  if (benchCase == "open")
    std::printf("query_open_ms %.3f\n", median);
  else
    std::printf("%s_ms %.3f\n", benchCase == "defs" ? "closed_defs" : "closed_defs_mixed", median);
  if (reference > 0) std::printf("ratio %.3f\n", median / reference);
  return 0;
}
