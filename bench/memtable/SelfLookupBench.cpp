// Benchmark of lookup fields into their own table: the browse of a 10,000-row table whose rows
// form ancestor chains, with 1, 2, 4, 8 and 16 self-lookup fields, against SQLite in memory
// giving the same values by self-joins.
//
// The rows (an integer key, the parent's key, a name: mixed-case Russian and Latin words) are a
// forest: each row's parent is one of the 4 rows made just before it, the first row has none, so
// that all but the first rows have 16 ancestors and more; the table holds them in a shuffled
// order, as rows entered over time. Two shapes of fields, each on both sides:
// - chain: "Ancestor1" is the parent's name, "Ancestor<n>" the parent's "Ancestor<n-1>", the
//   way a self lookup shows a line of ancestors. Field n reads n records up; the fields share
//   their key, so one lookup reads the parent with all their results and the parent's fields read
//   the grandparent with one, and so on: k lookups a row (each field alone: k(k+1)/2). SQLite: k left self-joins, each on the row joined before
//   (SELECT ... FROM t t0 LEFT JOIN t p1 ON p1.id = t0.parent LEFT JOIN t p2 ON p2.id = p1.parent ...).
// - path: the table also holds each row's 16 ancestors' keys (a1 .. a16, Null above the root),
//   and field n is the name of the row whose key is in a<n>: one lookup a field, k a row.
//   SQLite: k left self-joins on the row itself (LEFT JOIN t p<n> ON p<n>.id = t0.a<n>).
// Ours looks up through an index on the key (the table's own, as SQLite's integer primary key).
// A browse is First, then each row's field values read as the program's strings, Next, until
// Eof; SQLite's steps its statement (prepared within the time) and reads the same columns as the
// program's strings. Every value read is kept and checked against the rows, on both sides.
// Each figure is the median of the rounds; a round times both sides, in alternating order from
// round to round, after one untimed browse of each that warms them alike.
//
// Last lines: "ratio selflookup_<shape>_growth G", G = (our time per field at 16 fields) /
// (our time per field at 1 field) for that shape (1: the browse grows linearly with the fields),
// and "ratio selflookup_<shape>_16 R", R = our time / SQLite's at 16 fields.
//
// Usage: bench-selflookup [rows [rounds]]   (default 10000 rows, 5 rounds)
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

constexpr int kMaxFields = 16;
const int kFieldCounts[] = {1, 2, 4, 8, 16};

struct TRow {
  int Id;
  int Parent;  // -1: none
  String Name;
  int Ancestors[kMaxFields];  // the keys of the parent, grandparent ...; -1 above the root
};

// Rows by key; the order the tables hold them in is Order.
struct TData {
  std::vector<TRow> Rows;
  std::vector<int> Order;
};

TData MakeData(int n) {
  std::mt19937 rng(2024);
  TData d;
  d.Rows.resize(size_t(n));
  for (int i = 0; i < n; i++) {
    TRow& r = d.Rows[size_t(i)];
    r.Id = i;
    r.Parent = i == 0 ? -1 : std::max(0, i - 1 - std::uniform_int_distribution<int>(0, 3)(rng));
    r.Name = MakeText(rng);
    int up = r.Parent;
    for (int& a : r.Ancestors) {
      a = up;
      up = up < 0 ? -1 : d.Rows[size_t(up)].Parent;
    }
  }
  d.Order.resize(size_t(n));
  for (int i = 0; i < n; i++)
    d.Order[size_t(i)] = i;
  std::shuffle(d.Order.begin(), d.Order.end(), rng);
  return d;
}

enum TShape { shChain, shPath };
const char* ShapeName(TShape shape) { return shape == shChain ? "chain" : "path"; }

void CheckBrowse(const char* side, const TData& d, const TBrowse& b) {
  for (const TRow& r : d.Rows) {
    if (!b.Seen[size_t(r.Id)])
      Fail(side, "row " + std::to_string(r.Id) + " not browsed");
    for (int n = 0; n < b.Fields; n++) {
      const int a = r.Ancestors[n];
      const String& wanted = a < 0 ? String() : d.Rows[size_t(a)].Name;
      if (b.Values[size_t(r.Id) * size_t(b.Fields) + size_t(n)] != wanted)
        Fail(side, "row " + std::to_string(r.Id) + ", field " + std::to_string(n + 1) + ": \"" +
                       b.Values[size_t(r.Id) * size_t(b.Fields) + size_t(n)].toStdString() + "\"");
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The in-memory table

String AncestorKeyName(int n) { return QStringLiteral("a%1").arg(n); }

TField* AddField(TMemTableEh& t, TField* f, const String& name) {
  f->SetFieldName(name);
  f->SetDataSet(&t);
  return f;
}

TField* AddLookup(TMemTableEh& t, const String& name, const String& key, const String& result) {
  auto* f = new TStringField(nullptr);
  f->SetSize(kTextSize);
  f->SetFieldKind(fkLookup);
  f->SetKeyFields(key);
  f->SetLookupDataSet(&t);
  f->SetLookupKeyFields(QStringLiteral("id"));
  f->SetLookupResultField(result);
  return AddField(t, f, name);
}

// A table of the rows with K fields of SHAPE, loaded through the records list as a data driver
// loads it, with an index on the key.
struct TOurTable {
  std::unique_ptr<TMemTableEh> Table = std::make_unique<TMemTableEh>(nullptr);
  TField* Id = nullptr;
  std::vector<TField*> Fields;

  TOurTable(const TData& d, TShape shape, int k) {
    TMemTableEh& t = *Table;
    Id = AddField(t, new TIntegerField(nullptr), QStringLiteral("id"));
    AddField(t, new TIntegerField(nullptr), QStringLiteral("parent"));
    AddField(t, new TStringField(nullptr), QStringLiteral("name"))->SetSize(kTextSize);
    for (int n = 1; n <= kMaxFields; n++)
      AddField(t, new TIntegerField(nullptr), AncestorKeyName(n));
    String below = QStringLiteral("name");
    for (int n = 1; n <= k; n++) {
      const String name = QStringLiteral("Ancestor%1").arg(n);
      Fields.push_back(shape == shChain ? AddLookup(t, name, QStringLiteral("parent"), below)
                                        : AddLookup(t, name, AncestorKeyName(n), QStringLiteral("name")));
      below = name;
    }
    t.GetIndexDefs()->Add(QStringLiteral("ById"), QStringLiteral("id"), {});
    t.CreateDataSet();
    Load(d);
    if (!IndexedById(t))
      Fail("memtable", "no index on the key");
  }

  void Load(const TData& d) {
    LoadRecords(*Table, d.Order, [&](TMemoryRecordEh* rec, int id) {
      const TRow& r = d.Rows[size_t(id)];
      rec->SetDataValue(0, dvvValueEh, Variant(r.Id));
      rec->SetDataValue(1, dvvValueEh, KeyOrNull(r.Parent));
      rec->SetDataValue(2, dvvValueEh, Variant(r.Name));
      for (int n = 0; n < kMaxFields; n++)
        rec->SetDataValue(3 + n, dvvValueEh, KeyOrNull(r.Ancestors[n]));
    });
  }

  void Browse(TBrowse& b) const { BrowseTable(*Table, Id, Fields, b); }
};

// ---------------------------------------------------------------------------------------------
// SQLite

sqlite3* MakeDatabase(const TData& d) {
  sqlite3* db = nullptr;
  Check(sqlite3_open(":memory:", &db), db);
  std::string create = "CREATE TABLE t(id INTEGER PRIMARY KEY, parent INTEGER, name TEXT";
  std::string insert = "INSERT INTO t VALUES(?, ?, ?";
  for (int n = 1; n <= kMaxFields; n++) {
    create += ", a" + std::to_string(n) + " INTEGER";
    insert += ", ?";
  }
  Check(sqlite3_exec(db, (create + ")").c_str(), nullptr, nullptr, nullptr), db);
  Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
  sqlite3_stmt* s = nullptr;
  Check(sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &s, nullptr), db);
  auto bindKey = [s](int parameter, int key) {
    return key < 0 ? sqlite3_bind_null(s, parameter) : sqlite3_bind_int(s, parameter, key);
  };
  for (int id : d.Order) {
    const TRow& r = d.Rows[size_t(id)];
    sqlite3_bind_int(s, 1, r.Id);
    bindKey(2, r.Parent);
    sqlite3_bind_text16(s, 3, r.Name.utf16(), int(r.Name.size() * 2), SQLITE_TRANSIENT);
    for (int n = 0; n < kMaxFields; n++)
      bindKey(4 + n, r.Ancestors[n]);
    Check(sqlite3_step(s), db);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  return db;
}

// The query giving each row's key and its K fields of SHAPE.
std::string SqliteQuery(TShape shape, int k) {
  std::string columns = "SELECT t0.id", joins = " FROM t t0";
  for (int n = 1; n <= k; n++) {
    const std::string p = "p" + std::to_string(n);
    columns += ", " + p + ".name";
    const std::string on = shape == shChain ? (n == 1 ? "t0.parent" : "p" + std::to_string(n - 1) + ".parent")
                                            : "t0.a" + std::to_string(n);
    joins += " LEFT JOIN t " + p + " ON " + p + ".id = " + on;
  }
  return columns + joins;
}

// ---------------------------------------------------------------------------------------------
// The driver

TFigure Measure(const TData& d, sqlite3* db, TShape shape, int k, int rounds) {
  const TOurTable ours(d, shape, k);
  return MeasureBrowses(
      rounds, d.Rows.size(), k, [&](TBrowse& b) { ours.Browse(b); }, db, SqliteQuery(shape, k),
      [&](const char* side, const TBrowse& b) { CheckBrowse(side, d, b); });
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  if (n < 2 || rounds < 1) {
    std::fprintf(stderr, "usage: bench-selflookup [rows [rounds]]\n");
    return 2;
  }
  const TData d = MakeData(n);
  sqlite3* db = MakeDatabase(d);
  std::vector<std::string> ratios;
  for (TShape shape : {shChain, shPath}) {
    std::printf("%s: %d rows, median of %d rounds\n", ShapeName(shape), n, rounds);
    std::printf("%8s %12s %12s %14s %14s %10s\n", "fields", "memtable", "sqlite", "ours/field", "sqlite/field",
                "ours/sqlite");
    double perFieldAt1 = 0, perFieldAt16 = 0, ratioAt16 = 0;
    for (int k : kFieldCounts) {
      const TFigure f = Measure(d, db, shape, k, rounds);
      std::printf("%8d %11.4fs %11.4fs %13.2fms %13.2fms %10.2f\n", k, f.Ours, f.Theirs, f.Ours / k * 1e3,
                  f.Theirs / k * 1e3, f.Ours / f.Theirs);
      std::fflush(stdout);
      if (k == 1)
        perFieldAt1 = f.Ours;
      if (k == kMaxFields) {
        perFieldAt16 = f.Ours / k;
        ratioAt16 = f.Ours / f.Theirs;
      }
    }
    char line[128];
    std::snprintf(line, sizeof line, "ratio selflookup_%s_growth %.3f", ShapeName(shape), perFieldAt16 / perFieldAt1);
    ratios.emplace_back(line);
    std::snprintf(line, sizeof line, "ratio selflookup_%s_16 %.3f", ShapeName(shape), ratioAt16);
    ratios.emplace_back(line);
  }
  sqlite3_close(db);
  for (const std::string& line : ratios)
    std::printf("%s\n", line.c_str());
  return 0;
}
