// Benchmark of plain lookup fields: the browse of a 20,000-row table with 1, 2 and 4 lookup fields
// into a 200-row table of names, each by a key of its own (nothing two fields could read
// together), against SQLite in memory giving the same values by left joins.
//
// The names are the program's kind of text (mixed-case Russian and Latin words); the rows hold
// four keys into them, one in twenty Null (a row without that name). Both tables are held in a
// shuffled order, as rows entered over time. Ours: each field a lookup field keyed by k<n> into
// the names' "id", through an index on it (the table's own, as SQLite's integer primary key).
// SQLite: SELECT t.id, n1.name ... FROM t LEFT JOIN names n1 ON n1.id = t.k1 ...
// A browse is First, then each row's field values read as the program's strings, Next, until
// Eof; SQLite's steps its statement (prepared within the time) and reads the same columns as the
// program's strings. Every value read is kept and checked against the rows, on both sides.
// Each figure is the median of the rounds; a round times both sides, in alternating order from
// round to round, after one untimed browse of each that warms them alike.
//
// Last lines: "ratio lookup_browse_<k> R", R = our time / SQLite's with k lookup fields.
//
// Usage: bench-lookup [rows [rounds]]   (default 20000 rows, 9 rounds)
#include "BenchBrowse.h"
#include "BenchTexts.h"
#include "grid/memtable/MemTableEh.h"

#include <QCoreApplication>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kNames = 200;
constexpr int kMaxFields = 4;
const int kFieldCounts[] = {1, 2, 4};

struct TRow {
  int Id;
  int Keys[kMaxFields];  // name ids; -1: Null
};

struct TData {
  std::vector<String> Names;  // by id
  std::vector<int> NameOrder;
  std::vector<TRow> Rows;  // by id
  std::vector<int> Order;
};

TData MakeData(int n) {
  std::mt19937 rng(2025);
  TData d;
  for (int i = 0; i < kNames; i++)
    d.Names.push_back(MakeText(rng));
  d.NameOrder.resize(kNames);
  for (int i = 0; i < kNames; i++)
    d.NameOrder[size_t(i)] = i;
  std::shuffle(d.NameOrder.begin(), d.NameOrder.end(), rng);
  d.Rows.resize(size_t(n));
  for (int i = 0; i < n; i++) {
    d.Rows[size_t(i)].Id = i;
    for (int& k : d.Rows[size_t(i)].Keys)
      k = std::uniform_int_distribution<int>(0, 19)(rng) == 0 ? -1
                                                              : std::uniform_int_distribution<int>(0, kNames - 1)(rng);
  }
  d.Order.resize(size_t(n));
  for (int i = 0; i < n; i++)
    d.Order[size_t(i)] = i;
  std::shuffle(d.Order.begin(), d.Order.end(), rng);
  return d;
}

void CheckBrowse(const char* side, const TData& d, const TBrowse& b) {
  for (const TRow& r : d.Rows) {
    if (!b.Seen[size_t(r.Id)])
      Fail(side, "row " + std::to_string(r.Id) + " not browsed");
    for (int n = 0; n < b.Fields; n++) {
      const int key = r.Keys[n];
      const String& wanted = key < 0 ? String() : d.Names[size_t(key)];
      const String& got = b.Values[size_t(r.Id) * size_t(b.Fields) + size_t(n)];
      if (got != wanted)
        Fail(side, "row " + std::to_string(r.Id) + ", field " + std::to_string(n + 1) + ": \"" + got.toStdString() +
                       "\"");
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The in-memory tables

TField* AddField(TMemTableEh& t, TField* f, const String& name) {
  f->SetFieldName(name);
  f->SetDataSet(&t);
  return f;
}

struct TOurTables {
  std::unique_ptr<TMemTableEh> Names = std::make_unique<TMemTableEh>(nullptr);
  std::unique_ptr<TMemTableEh> Table = std::make_unique<TMemTableEh>(nullptr);
  TField* Id = nullptr;
  std::vector<TField*> Fields;

  TOurTables(const TData& d, int k) {
    TMemTableEh& names = *Names;
    AddField(names, new TIntegerField(nullptr), QStringLiteral("id"));
    AddField(names, new TStringField(nullptr), QStringLiteral("name"))->SetSize(kTextSize);
    names.GetIndexDefs()->Add(QStringLiteral("ById"), QStringLiteral("id"), {});
    names.CreateDataSet();
    LoadRecords(names, d.NameOrder, [&](TMemoryRecordEh* rec, int id) {
      rec->SetDataValue(0, dvvValueEh, Variant(id));
      rec->SetDataValue(1, dvvValueEh, Variant(d.Names[size_t(id)]));
    });
    if (!IndexedById(names))
      Fail("memtable", "no index on the key");

    TMemTableEh& t = *Table;
    Id = AddField(t, new TIntegerField(nullptr), QStringLiteral("id"));
    for (int n = 1; n <= kMaxFields; n++)
      AddField(t, new TIntegerField(nullptr), QStringLiteral("k%1").arg(n));
    for (int n = 1; n <= k; n++) {
      auto* f = new TStringField(nullptr);
      f->SetSize(kTextSize);
      f->SetFieldKind(fkLookup);
      f->SetKeyFields(QStringLiteral("k%1").arg(n));
      f->SetLookupDataSet(&names);
      f->SetLookupKeyFields(QStringLiteral("id"));
      f->SetLookupResultField(QStringLiteral("name"));
      Fields.push_back(AddField(t, f, QStringLiteral("Name%1").arg(n)));
    }
    t.CreateDataSet();
    LoadRecords(t, d.Order, [&](TMemoryRecordEh* rec, int id) {
      const TRow& r = d.Rows[size_t(id)];
      rec->SetDataValue(0, dvvValueEh, Variant(r.Id));
      for (int n = 0; n < kMaxFields; n++)
        rec->SetDataValue(1 + n, dvvValueEh, KeyOrNull(r.Keys[n]));
    });
  }

  void Browse(TBrowse& b) const { BrowseTable(*Table, Id, Fields, b); }
};

// ---------------------------------------------------------------------------------------------
// SQLite

sqlite3* MakeDatabase(const TData& d) {
  sqlite3* db = nullptr;
  Check(sqlite3_open(":memory:", &db), db);
  Check(sqlite3_exec(db,
                     "CREATE TABLE names(id INTEGER PRIMARY KEY, name TEXT);"
                     "CREATE TABLE t(id INTEGER PRIMARY KEY, k1 INTEGER, k2 INTEGER, k3 INTEGER, k4 INTEGER);"
                     "BEGIN",
                     nullptr, nullptr, nullptr),
        db);
  sqlite3_stmt* s = nullptr;
  Check(sqlite3_prepare_v2(db, "INSERT INTO names VALUES(?, ?)", -1, &s, nullptr), db);
  for (int id : d.NameOrder) {
    const String& name = d.Names[size_t(id)];
    sqlite3_bind_int(s, 1, id);
    sqlite3_bind_text16(s, 2, name.utf16(), int(name.size() * 2), SQLITE_TRANSIENT);
    Check(sqlite3_step(s), db);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  Check(sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?, ?, ?, ?, ?)", -1, &s, nullptr), db);
  for (int id : d.Order) {
    const TRow& r = d.Rows[size_t(id)];
    sqlite3_bind_int(s, 1, r.Id);
    for (int n = 0; n < kMaxFields; n++)
      r.Keys[n] < 0 ? sqlite3_bind_null(s, 2 + n) : sqlite3_bind_int(s, 2 + n, r.Keys[n]);
    Check(sqlite3_step(s), db);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  return db;
}

std::string SqliteQuery(int k) {
  std::string columns = "SELECT t.id", joins = " FROM t";
  for (int n = 1; n <= k; n++) {
    const std::string alias = "n" + std::to_string(n);
    columns += ", " + alias + ".name";
    joins += " LEFT JOIN names " + alias + " ON " + alias + ".id = t.k" + std::to_string(n);
  }
  return columns + joins;
}

// ---------------------------------------------------------------------------------------------
// The driver

TFigure Measure(const TData& d, sqlite3* db, int k, int rounds) {
  const TOurTables ours(d, k);
  return MeasureBrowses(
      rounds, d.Rows.size(), k, [&](TBrowse& b) { ours.Browse(b); }, db, SqliteQuery(k),
      [&](const char* side, const TBrowse& b) { CheckBrowse(side, d, b); });
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int n = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 9;
  if (n < 1 || rounds < 1) {
    std::fprintf(stderr, "usage: bench-lookup [rows [rounds]]\n");
    return 2;
  }
  const TData d = MakeData(n);
  sqlite3* db = MakeDatabase(d);
  std::printf("%d rows, %d names, median of %d rounds\n", n, kNames, rounds);
  std::printf("%8s %12s %12s %10s\n", "fields", "memtable", "sqlite", "ours/sqlite");
  std::vector<std::string> ratios;
  for (int k : kFieldCounts) {
    const TFigure f = Measure(d, db, k, rounds);
    std::printf("%8d %10.2fms %10.2fms %10.2f\n", k, f.Ours * 1e3, f.Theirs * 1e3, f.Ours / f.Theirs);
    std::fflush(stdout);
    char line[96];
    std::snprintf(line, sizeof line, "ratio lookup_browse_%d %.3f", k, f.Ours / f.Theirs);
    ratios.emplace_back(line);
  }
  sqlite3_close(db);
  for (const std::string& line : ratios)
    std::printf("%s\n", line.c_str());
  return 0;
}
