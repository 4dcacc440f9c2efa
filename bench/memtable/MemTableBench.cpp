// Benchmark of the in-memory table against SQLite in memory.
//
// Both sides hold the same records (integer key, float, text, date) and are given the same values
// (texts as the program's Qt strings) to do the same work: append
// every record (ours through Append, the field setters and Post, as the program does; SQLite:
// inserts in one transaction), bulk-load them through the records list, sort by the float and by
// the text (until the whole result is ordered and its first row at hand), filter with two
// comparisons (the whole result), look up texts through an index, and report the memory per
// record, the index's apart (taken with the heap's free pages handed back before and after it is
// made, on both sides alike). The texts look like the program's: mixed-case Russian and Latin
// words with spaces and digits. Both sides order texts alike: SQLite gets the program's collation
// the way an SQLite user registers one, ICU's collator reading SQLite's UTF-8 bytes in place; a
// second text sort against SQLite's byte order is printed beside it.
//
// To keep one side from profiting by the other's heap, every measurement runs in a fresh
// process (this program started again with --side), the sides in alternating order; each time
// is the median of the runs (each memory figure their mean), and each query's time within a run
// the median of its repeats. Every result is checked (the order of each sort, the filter's count,
// the key of each record found), and a failed check ends the benchmark with an error.
// Both 10,000 records and the size asked for are measured in the same run, and each side's growth
// of the cost per record (per lookup for locate) between the two is taken in two ways:
// - each size in processes of its own, as above ("ratio NAME_growth": our growth over SQLite's).
//   What a process meets from elsewhere on a busy machine differs from process to process, and
//   it weighs most on the short passes of the small size;
// - both sizes in one process, a process of its own for each side ("ratio NAME_growth_paired"),
//   for every timed figure. The process loads a table of all rows and one of the first 10,000
//   (by the appends' passes, then on our side by the bulk loads'), and the queries' passes read
//   them. Each round times one pass over the large table, then, after an untimed pass over the
//   small one that brings it back into the cache, as many timed passes over the small table as
//   make the same number of records (the lookups: one pass, as a pass makes as many lookups at
//   either size); the sizes take turns, so that a change of load falls on both alike. The growth
//   is the median of the rounds' ratios, and then of the runs. An untimed pass over the large
//   table before the first round warms it as the untimed small passes warm the small one. A
//   load's pass keeps the tables made before it until its size's passes of the round are over,
//   so that at both sizes a load takes memory as a load into a new table does, not the memory its
//   predecessor has just given back (how much of that an allocator keeps at hand would decide
//   which size reuses it). Each side's results are checked at both sizes as above.
// The last lines are "ratio NAME VALUE", ours divided by SQLite's at the size asked for (below 1:
// we are faster or smaller), after the same at 10,000 records as "ratio NAME_10000".
//
// Usage: bench-memtable [records [runs]]   (default 1000000 records, 3 runs)
#include "BenchTexts.h"
#include "grid/memtable/MemTableEh.h"
#include "sql/SqliteCollation.h"

#include <QCoreApplication>
#include <QProcess>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kLookups = 10000;
// The records of the small size against which the growth of each per-record cost is taken.
constexpr int kSmallSize = 10000;

double Seconds(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

[[noreturn]] void Fail(const char* side, const std::string& what) {
  std::fprintf(stderr, "%s: check failed: %s\n", side, what.c_str());
  std::exit(1);
}

// The memory the process holds for its data (resident anonymous pages: heap, mappings, stacks):
// measured alike on both sides, so that neither the record blocks' untouched pages nor SQLite's
// page cache escape the count. Pages of program code are left out: which of them are resident
// depends on which code first ran in the process, not on the records kept.
size_t ResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("RssAnon:", 0) == 0)
      return static_cast<size_t>(std::stoull(line.substr(8))) * 1024;  // given in kB
  Fail("bench", "no RssAnon in /proc/self/status");
}

// ResidentBytes with the heap's free pages handed back to the system first. Taken before and after
// an index is made, the difference is what the index holds: neither memory that earlier queries
// freed and the index took again, nor the scratch its making freed, stays out of it or in it.
size_t TrimmedResidentBytes() {
  malloc_trim(0);
  return ResidentBytes();
}

struct TRow {
  int Key;
  double Value;
  String Text;       // what both sides are given: the program's texts are Qt strings
  std::string Utf8;  // the bytes SQLite keeps, for checking its byte order and for messages
  double Date;
};

std::vector<TRow> MakeRows(int n) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> real(0, 1000000);
  std::uniform_int_distribution<int> day(36000, 46000);
  std::vector<TRow> rows(n);
  for (int i = 0; i < n; i++) {
    rows[i].Key = i;
    rows[i].Value = real(rng);
    rows[i].Text = MakeText(rng);
    rows[i].Utf8 = rows[i].Text.toStdString();
    rows[i].Date = day(rng);
  }
  return rows;
}

std::vector<int> LookupKeys(int n) {
  std::vector<int> keys;
  for (int i = 0; i < kLookups; i++)
    keys.push_back(static_cast<int>((static_cast<long long>(i) * 7919) % n));
  return keys;
}

// The texts looked up, each a copy of its own made before the clock starts: a user's lookup text
// comes from an edit box, not from a random place in a million rows, and the reading of those rows
// would cost both sides the same cache misses that are no part of either lookup.
std::vector<String> LookupTexts(const std::vector<TRow>& rows, const std::vector<int>& lookups) {
  std::vector<String> texts;
  texts.reserve(lookups.size());
  for (int key : lookups)
    texts.push_back(String(rows[key].Text.constData(), rows[key].Text.size()));
  return texts;
}

// The filter of both sides: f > 250000 AND k < 80% of the records.
int FilterKeyLimit(int n) { return static_cast<int>(static_cast<long long>(n) * 8 / 10); }

int ExpectedFilterCount(const std::vector<TRow>& rows) {
  const int limit = FilterKeyLimit(static_cast<int>(rows.size()));
  return static_cast<int>(
      std::count_if(rows.begin(), rows.end(), [&](const TRow& r) { return r.Value > 250000 && r.Key < limit; }));
}

// Checks that the keys name every record once, in the order `inOrder` accepts for neighbours.
void CheckOrder(const char* side, const char* what, const std::vector<TRow>& rows, const std::vector<int>& keys,
                const std::function<bool(const TRow&, const TRow&)>& inOrder) {
  if (keys.size() != rows.size())
    Fail(side, std::string(what) + ": " + std::to_string(keys.size()) + " rows instead of " + std::to_string(rows.size()));
  std::vector<char> seen(rows.size(), 0);
  for (size_t i = 0; i < keys.size(); i++) {
    if (keys[i] < 0 || keys[i] >= static_cast<int>(rows.size()) || seen[keys[i]])
      Fail(side, std::string(what) + ": a record missing or twice");
    seen[keys[i]] = 1;
    if (i > 0 && !inOrder(rows[keys[i - 1]], rows[keys[i]]))
      Fail(side, std::string(what) + ": out of order at row " + std::to_string(i));
  }
}

// Checks that each lookup found a record (by its key) holding the text looked for: the record
// itself when the text is unique, another with the very same text otherwise.
void CheckFound(const char* side, const std::vector<TRow>& rows, const std::vector<int>& lookups,
                const std::vector<int>& found) {
  if (found.size() != lookups.size())
    Fail(side, "locate: " + std::to_string(found.size()) + " lookups answered of " + std::to_string(lookups.size()));
  for (size_t i = 0; i < lookups.size(); i++) {
    const TRow& wanted = rows[lookups[i]];
    if (found[i] < 0 || found[i] >= static_cast<int>(rows.size()) || rows[found[i]].Text != wanted.Text)
      Fail(side, "locate: record " + std::to_string(found[i]) + " found for \"" + wanted.Utf8 + "\"");
  }
}

bool FloatsInOrder(const TRow& a, const TRow& b) { return a.Value <= b.Value; }
bool TextsInOrder(const TRow& a, const TRow& b) { return AnsiCompareStr(a.Text, b.Text) <= 0; }
bool BytesInOrder(const TRow& a, const TRow& b) { return a.Utf8 <= b.Utf8; }

// False while a side warms up (its code paged in, its first allocations made) before measuring.
bool GReporting = true;

void Report(const char* name, double value) {
  if (GReporting)
    std::printf("%s %.9g\n", name, value);
}

// Each query runs several times on the loaded data and reports its median time: the first run of
// each pays for fresh heap pages that later runs reuse, and which query ran first would otherwise
// decide who pays them. A query over the small table, and the filter and the lookups over any
// table, take from a fraction of a millisecond to a few tens: they run more often, so that a
// moment's load from elsewhere on the machine cannot decide their median (on both sides alike,
// at both sizes).
enum TQueryLength { qlLong, qlShort };
int QueryRuns(size_t records, TQueryLength length) {
  if (records <= static_cast<size_t>(kSmallSize))
    return 15;
  return length == qlShort ? 9 : 3;
}

// Reports the median time of `work` over RUNS runs, each after an untimed `reset`, and the first
// run's time as NAME_first (printed beside the ratios: a user's first sort is a cold one).
void ReportQuery(const char* name, int runs, const std::function<void()>& reset, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; i++) {
    reset();
    times.push_back(Seconds(work));
  }
  Report((std::string(name) + "_first").c_str(), times[0]);
  std::sort(times.begin(), times.end());
  Report(name, times[times.size() / 2]);
}

void Nothing() {}

// One pass of a piece of work over a table of one size: Work, timed, after an untimed Reset. Its
// cost is taken per unit: per record, or per lookup where a pass makes a number of lookups.
// EndRound, untimed, follows the passes of its size in each round.
struct TPass {
  size_t Units;
  std::function<void()> Reset;
  std::function<void()> Work;
  std::function<void()> EndRound{Nothing};
};

// The rounds of a paired growth: fewer for the work that takes up to seconds a pass at the large
// size (a round then lasts as long as several rounds of the short work).
int PairedRounds(TQueryLength length) { return length == qlShort ? 9 : 3; }

// The cost per unit of LARGE over that of SMALL, both taken in this process, reported as
// NAME_paired_growth. Each round times one pass over the large table and, after an untimed pass
// that brings the small table back into the cache, as many passes over the small one as make the
// same number of units (at least one; each timed on its own); the figure is the median of the
// rounds' ratios. The sizes take turns, so that a change of load from elsewhere on the machine
// falls on both alike; an untimed pass over the large table first pays what a first pass in a
// process pays (fresh heap pages), which the small size's untimed passes pay for it.
void ReportPairedGrowth(const char* name, int rounds, const TPass& large, const TPass& small) {
  const size_t smallPasses = std::max<size_t>(1, large.Units / small.Units);
  auto timedPass = [](const TPass& p) {
    p.Reset();
    return Seconds(p.Work);
  };
  timedPass(large);
  large.EndRound();
  std::vector<double> growths;
  for (int round = 0; round < rounds; round++) {
    const double largeTime = timedPass(large);
    large.EndRound();
    timedPass(small);
    double smallTime = 0;
    for (size_t i = 0; i < smallPasses; i++)
      smallTime += timedPass(small);
    small.EndRound();
    const double largePerUnit = largeTime / static_cast<double>(large.Units);
    const double smallPerUnit = smallTime / static_cast<double>(smallPasses * small.Units);
    growths.push_back(largePerUnit / smallPerUnit);
  }
  std::sort(growths.begin(), growths.end());
  Report((std::string(name) + "_paired_growth").c_str(), growths[growths.size() / 2]);
}

// The sorts of both sides: the field ordered by and how neighbours of the result must compare.
struct TSortCase {
  const char* Name;
  const char* Field;
  bool (*InOrder)(const TRow&, const TRow&);
};

const TSortCase kSorts[] = {{"sort_float", "f", FloatsInOrder}, {"sort_string", "s", TextsInOrder}};

// A table of one size for the paired growths, kept in STORE (a database or our table), with what
// its last pass gave back (the keys filtered or found) for the check.
template <class TStore>
struct TGrowthTable {
  const std::vector<TRow>& Rows;
  TStore Store{};
  std::vector<int> Keys{};
  std::vector<TStore> Kept{};  // the tables the loads' passes made before Store in this round
};

// A pass that loads G's rows by LOAD into a new table from MAKE. The tables made before it are kept
// until its size's passes of the round are over (then DESTROY ends them), so that every load at
// either size takes memory as a load into a new table in a process of its own does, rather than
// the memory that its predecessor just gave back, still mapped and in the cache: how much of that
// the allocator keeps at hand decides how much of it a load of one size reuses, on either side.
template <class TStore, class TMake, class TLoad, class TDestroy>
TPass LoadPass(TGrowthTable<TStore>& g, TMake make, TLoad load, TDestroy destroy) {
  return {g.Rows.size(),
          [&g, make] {
            if (g.Store != TStore{})
              g.Kept.push_back(g.Store);
            g.Store = make();
          },
          [&g, load] { load(g.Store, g.Rows); },
          [&g, destroy] {
            for (const TStore& kept : g.Kept)
              destroy(kept);
            g.Kept.clear();
          }};
}

// The paired growth NAME of a piece of work that MAKE_PASS makes for a table of either size.
template <class TTableOfSize, class TMakePass>
void ReportPaired(const char* name, TQueryLength length, TTableOfSize& large, TTableOfSize& small, TMakePass makePass) {
  ReportPairedGrowth(name, PairedRounds(length), makePass(large), makePass(small));
}

// The lookups of the paired growth of locate at one size: the keys whose texts are looked up.
struct TLookups {
  std::vector<int> Keys;
  std::vector<String> Texts;
  explicit TLookups(const std::vector<TRow>& rows)
      : Keys(LookupKeys(static_cast<int>(rows.size()))), Texts(LookupTexts(rows, Keys)) {}
};

// The paired growth of the lookups: at each size the texts of its own LookupKeys are looked up
// through LOCATE (the table's store, the texts, where the keys found go), and what it found is
// checked.
template <class TStore, class TLocate>
void ReportPairedLocate(const char* side, TGrowthTable<TStore>& large, TGrowthTable<TStore>& small, TLocate locate) {
  const TLookups largeLookups(large.Rows), smallLookups(small.Rows);
  ReportPaired("locate", qlShort, large, small, [&](TGrowthTable<TStore>& g) {
    const TLookups& l = &g == &large ? largeLookups : smallLookups;
    return TPass{l.Keys.size(), [&g] { g.Keys.clear(); }, [&g, &l, locate] { locate(g.Store, l.Texts, g.Keys); }};
  });
  CheckFound(side, large.Rows, largeLookups.Keys, large.Keys);
  CheckFound(side, small.Rows, smallLookups.Keys, small.Keys);
}

// SQLite takes a text as the program holds it (UTF-16) and converts it to its own encoding, as
// our side converts it to its own.
void BindText(sqlite3_stmt* s, int parameter, const String& text) {
  sqlite3_bind_text16(s, parameter, text.utf16(), static_cast<int>(text.size() * 2), SQLITE_STATIC);
}

// ---------------------------------------------------------------------------------------------
// SQLite

void Check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
}

// Steps every row of the query and returns the first column (the key) of each.
std::vector<int> StepKeys(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  Check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), db);
  std::vector<int> keys;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW)
    keys.push_back(sqlite3_column_int(s, 0));
  Check(rc, db);
  sqlite3_finalize(s);
  return keys;
}

// A sort of SQLite's, timed as far as our side's: Start orders the whole result and steps to its
// first row (SQLite orders everything before it returns the first row; our table sorts its view
// and moves to the first record). Finish reads the other rows, without the clock, for the check.
class TSqliteSort {
 public:
  TSqliteSort(sqlite3* db, std::string sql) : FDb(db), FSql(std::move(sql)) {}
  TSqliteSort(const TSqliteSort&) = delete;
  TSqliteSort& operator=(const TSqliteSort&) = delete;
  ~TSqliteSort() { Discard(); }

  void Start() {
    Discard();
    Check(sqlite3_prepare_v2(FDb, FSql.c_str(), -1, &FStatement, nullptr), FDb);
    FRc = sqlite3_step(FStatement);
  }

  // The keys of the rows in the order given, the first row's included.
  std::vector<int> Finish() {
    std::vector<int> keys;
    for (; FRc == SQLITE_ROW; FRc = sqlite3_step(FStatement))
      keys.push_back(sqlite3_column_int(FStatement, 0));
    Check(FRc, FDb);
    sqlite3_finalize(FStatement);
    FStatement = nullptr;
    return keys;
  }

  // Ends a started sort whose rows are not wanted.
  void Discard() {
    if (FStatement)
      Finish();
  }

 private:
  sqlite3* FDb;
  std::string FSql;
  sqlite3_stmt* FStatement = nullptr;
  int FRc = SQLITE_OK;
};

std::vector<int> TimedSort(const char* name, int runs, sqlite3* db, const char* sql) {
  TSqliteSort sort(db, sql);
  ReportQuery(name, runs, [&] { sort.Discard(); }, [&] { sort.Start(); });
  return sort.Finish();
}

// A database in memory with the empty table t.
sqlite3* OpenSqliteTable() {
  sqlite3* db = nullptr;
  Check(sqlite3_open(":memory:", &db), db);
  Check(RegisterAnsiCollation(db, "ANSI"), db);
  Check(sqlite3_exec(db, "PRAGMA cache_size=-4000000", nullptr, nullptr, nullptr), db);
  Check(sqlite3_exec(db, "CREATE TABLE t(k INTEGER, f REAL, s TEXT COLLATE ANSI, d REAL)", nullptr, nullptr, nullptr),
        db);
  return db;
}

// Inserts the rows into t in one transaction.
void InsertRows(sqlite3* db, const std::vector<TRow>& rows) {
  sqlite3_stmt* s = nullptr;
  Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
  Check(sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?,?,?,?)", -1, &s, nullptr), db);
  for (const TRow& row : rows) {
    sqlite3_bind_int(s, 1, row.Key);
    sqlite3_bind_double(s, 2, row.Value);
    BindText(s, 3, row.Text);
    sqlite3_bind_double(s, 4, row.Date);
    Check(sqlite3_step(s), db);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
}

std::string SqliteFilter(size_t records) {
  return "SELECT * FROM t WHERE f > 250000 AND k < " + std::to_string(FilterKeyLimit(static_cast<int>(records)));
}

// Looks up each text through the index on s and adds the key of the row found to FOUND.
void SqliteLocate(sqlite3* db, const std::vector<String>& texts, std::vector<int>& found) {
  sqlite3_stmt* s = nullptr;
  Check(sqlite3_prepare_v2(db, "SELECT k, s FROM t WHERE s = ?", -1, &s, nullptr), db);
  for (const String& text : texts) {
    BindText(s, 1, text);
    if (sqlite3_step(s) != SQLITE_ROW)
      Fail("sqlite", "key not found: " + text.toStdString());
    found.push_back(sqlite3_column_int(s, 0));
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
}

void RunSqlite(const std::vector<TRow>& rows) {
  const char* side = "sqlite";
  const size_t before = ResidentBytes();
  sqlite3* db = OpenSqliteTable();
  Report("append", Seconds([&] { InsertRows(db, rows); }));
  Report("memory", static_cast<double>(ResidentBytes() - before) / static_cast<double>(rows.size()));
  if (StepKeys(db, "SELECT count(*) FROM t")[0] != static_cast<int>(rows.size()))
    Fail(side, "record count after the inserts");

  const int sortRuns = QueryRuns(rows.size(), qlLong);
  CheckOrder(side, "sort_float", rows, TimedSort("sort_float", sortRuns, db, "SELECT * FROM t ORDER BY f"),
             FloatsInOrder);
  CheckOrder(side, "sort_string", rows, TimedSort("sort_string", sortRuns, db, "SELECT * FROM t ORDER BY s"),
             TextsInOrder);
  CheckOrder(side, "sort_string_binary", rows,
             TimedSort("sort_string_binary", sortRuns, db, "SELECT * FROM t ORDER BY s COLLATE BINARY"), BytesInOrder);

  // The filter's whole result: our table builds the list of every matching record at once.
  std::vector<int> keys;

  const std::string filter = SqliteFilter(rows.size());
  ReportQuery("filter", QueryRuns(rows.size(), qlShort), Nothing, [&] { keys = StepKeys(db, filter.c_str()); });
  if (static_cast<int>(keys.size()) != ExpectedFilterCount(rows))
    Fail(side, "filter count " + std::to_string(keys.size()));

  const size_t beforeIndex = TrimmedResidentBytes();
  Check(sqlite3_exec(db, "CREATE INDEX ts ON t(s)", nullptr, nullptr, nullptr), db);
  Report("memory_index", static_cast<double>(TrimmedResidentBytes() - beforeIndex) / static_cast<double>(rows.size()));
  const std::vector<int> lookups = LookupKeys(static_cast<int>(rows.size()));
  const std::vector<String> texts = LookupTexts(rows, lookups);
  std::vector<int> found;
  found.reserve(lookups.size());
  ReportQuery("locate", QueryRuns(rows.size(), qlShort), [&] { found.clear(); }, [&] { SqliteLocate(db, texts, found); });
  CheckFound(side, rows, lookups, found);
  sqlite3_close(db);
}

using TSqliteGrowthTable = TGrowthTable<sqlite3*>;

// Every growth of SQLite's with both sizes in this process (see ReportPairedGrowth), on a table of
// all rows and one of the first kSmallSize rows: the inserts' passes build them, the queries'
// passes then read them, and the index on s is made on both for the lookups.
void RunSqliteGrowth(const std::vector<TRow>& rows) {
  const char* side = "sqlite growth";
  const std::vector<TRow> smallRows(rows.begin(), rows.begin() + kSmallSize);
  TSqliteGrowthTable large{rows}, small{smallRows};
  TSqliteGrowthTable* both[] = {&large, &small};
  ReportPaired("append", qlLong, large, small,
               [](TSqliteGrowthTable& g) { return LoadPass(g, OpenSqliteTable, InsertRows, sqlite3_close); });
  for (TSqliteGrowthTable* g : both)
    if (StepKeys(g->Store, "SELECT count(*) FROM t")[0] != static_cast<int>(g->Rows.size()))
      Fail(side, "record count after the inserts");

  for (const TSortCase& c : kSorts) {
    const std::string sql = std::string("SELECT * FROM t ORDER BY ") + c.Field;
    TSqliteSort largeSort(large.Store, sql), smallSort(small.Store, sql);
    ReportPaired(c.Name, qlLong, largeSort, smallSort, [&](TSqliteSort& sort) {
      return TPass{&sort == &largeSort ? rows.size() : smallRows.size(), [&sort] { sort.Discard(); },
                   [&sort] { sort.Start(); }};
    });
    CheckOrder(side, c.Name, rows, largeSort.Finish(), c.InOrder);
    CheckOrder(side, c.Name, smallRows, smallSort.Finish(), c.InOrder);
  }

  ReportPaired("filter", qlShort, large, small, [](TSqliteGrowthTable& g) {
    return TPass{g.Rows.size(), Nothing, [&g, sql = SqliteFilter(g.Rows.size())] { g.Keys = StepKeys(g.Store, sql.c_str()); }};
  });
  for (TSqliteGrowthTable* g : both)
    if (static_cast<int>(g->Keys.size()) != ExpectedFilterCount(g->Rows))
      Fail(side, "filter count " + std::to_string(g->Keys.size()) + " of " + std::to_string(g->Rows.size()));

  for (TSqliteGrowthTable* g : both)
    Check(sqlite3_exec(g->Store, "CREATE INDEX ts ON t(s)", nullptr, nullptr, nullptr), g->Store);
  ReportPairedLocate(side, large, small, SqliteLocate);
  for (TSqliteGrowthTable* g : both)
    sqlite3_close(g->Store);
}

// ---------------------------------------------------------------------------------------------
// The in-memory table

// The table is handed the generated texts themselves, as SQLite is handed their bytes: neither
// side pays for making its input. A text the table kept by reference instead of storing its own
// copy would not show in the resident memory, so such texts are added to the table's bytes.
double TableBytes(size_t residentBefore, const std::vector<TRow>& rows) {
  double bytes = static_cast<double>(ResidentBytes() - residentBefore);
  for (const TRow& row : rows)
    if (!row.Text.isDetached())
      bytes += static_cast<double>(sizeof(char16_t) * (row.Text.capacity() + 1) + 16);
  return bytes;
}

struct TTable {
  TMemTableEh* Table;
  TField* K;
  TField* F;
  TField* S;
  TField* D;
  bool operator==(const TTable&) const = default;
};

void FindFields(TTable& t) {
  t.K = t.Table->FieldByName(QStringLiteral("k"));
  t.F = t.Table->FieldByName(QStringLiteral("f"));
  t.S = t.Table->FieldByName(QStringLiteral("s"));
  t.D = t.Table->FieldByName(QStringLiteral("d"));
}

TTable NewTable() {
  TTable t{new TMemTableEh(nullptr), nullptr, nullptr, nullptr, nullptr};
  t.Table->GetFieldDefs()->Add(QStringLiteral("k"), ftInteger);
  t.Table->GetFieldDefs()->Add(QStringLiteral("f"), ftFloat);
  t.Table->GetFieldDefs()->Add(QStringLiteral("s"), ftString, kTextSize);
  t.Table->GetFieldDefs()->Add(QStringLiteral("d"), ftDate);
  t.Table->CreateDataSet();
  FindFields(t);
  return t;
}

// The keys of the records in the order the dataset shows them.
std::vector<int> ShownKeys(const TTable& t) {
  std::vector<int> keys;
  t.Table->DisableControls();
  for (t.Table->First(); !t.Table->Eof(); t.Table->Next())
    keys.push_back(t.K->GetAsInteger());
  t.Table->EnableControls();
  return keys;
}

void CheckRecords(const char* side, const TTable& t, const std::vector<TRow>& rows) {
  if (t.Table->GetRecordCount() != static_cast<int>(rows.size()))
    Fail(side, std::to_string(t.Table->GetRecordCount()) + " records instead of " + std::to_string(rows.size()));
  t.Table->First();
  if (t.K->GetAsInteger() != 0 || t.S->GetAsString() != rows[0].Text)
    Fail(side, "the first record does not hold the first row");
  t.Table->Last();
  const TRow& last = rows.back();
  if (t.K->GetAsInteger() != last.Key || t.F->GetAsFloat() != last.Value || t.S->GetAsString() != last.Text ||
      t.D->GetAsDateTime().Value() != last.Date)
    Fail(side, "the last record does not hold the last row");
}

// The user's path: Append, the field setters, Post.
void AppendRows(const TTable& t, const std::vector<TRow>& rows) {
  t.Table->DisableControls();
  for (const TRow& row : rows) {
    t.Table->Append();
    t.K->SetAsInteger(row.Key);
    t.F->SetAsFloat(row.Value);
    t.S->SetAsString(row.Text);
    t.D->SetAsDateTime(TDateTime(row.Date));
    t.Table->Post();
  }
  t.Table->EnableControls();
}

void RunMemTableAppend(const std::vector<TRow>& rows) {
  const size_t before = ResidentBytes();
  TTable t = NewTable();
  Report("append", Seconds([&] { AppendRows(t, rows); }));
  Report("memory", TableBytes(before, rows) / static_cast<double>(rows.size()));
  CheckRecords("memtable append", t, rows);
  delete t.Table;
}

// The records list's bulk load, as a data driver does it.
void BulkLoad(const TTable& t, const std::vector<TRow>& rows) {
  TRecordsListEh* list = t.Table->GetMemTableData()->GetRecordsList();
  list->BeginUpdate();
  for (const TRow& row : rows) {
    TMemoryRecordEh* rec = list->NewRecord();
    rec->SetDataValue(0, dvvValueEh, Variant(row.Key));
    rec->SetDataValue(1, dvvValueEh, Variant(row.Value));
    rec->SetDataValue(2, dvvValueEh, Variant(row.Text));
    rec->SetDataValue(3, dvvValueEh, Variant(TDateTime(row.Date)));
    list->FetchRecord(rec);
  }
  list->EndUpdate();
}

String MemTableFilter(size_t records) {
  return QStringLiteral("f > 250000 AND k < %1").arg(FilterKeyLimit(static_cast<int>(records)));
}

void Filter(const TTable& t, const String& filter) {
  t.Table->SetFilter(filter);
  t.Table->SetFiltered(true);
}

// The table is closed for it: its fields are made anew when it opens again.
void AddTextIndex(TTable& t) {
  t.Table->Close();
  t.Table->GetIndexDefs()->Add(QStringLiteral("ByS"), QStringLiteral("s"), {});
  t.Table->Open();
  FindFields(t);
}

// Looks up each text through the table's index on s and adds the key of the record found to FOUND.
void MemTableLocate(const TTable& t, const std::vector<String>& texts, std::vector<int>& found) {
  for (const String& text : texts) {
    if (!t.Table->Locate(QStringLiteral("s"), Variant(text), {}))
      Fail("memtable", "key not found: " + text.toStdString());
    found.push_back(t.K->GetAsInteger());
  }
}

// The bulk load, then the queries on the loaded table.
void RunMemTableBulk(const std::vector<TRow>& rows) {
  const char* side = "memtable";
  const size_t before = ResidentBytes();
  TTable t = NewTable();
  Report("append_bulk", Seconds([&] { BulkLoad(t, rows); }));
  Report("memory_bulk", TableBytes(before, rows) / static_cast<double>(rows.size()));
  CheckRecords(side, t, rows);

  auto unsorted = [&] { t.Table->SetSortOrder(String()); };
  const int sortRuns = QueryRuns(rows.size(), qlLong);
  ReportQuery("sort_float", sortRuns, unsorted, [&] { t.Table->SetSortOrder(QStringLiteral("f")); });
  CheckOrder(side, "sort_float", rows, ShownKeys(t), FloatsInOrder);
  ReportQuery("sort_string", sortRuns, unsorted, [&] { t.Table->SetSortOrder(QStringLiteral("s")); });
  CheckOrder(side, "sort_string", rows, ShownKeys(t), TextsInOrder);
  t.Table->SetSortOrder(String());

  const String filter = MemTableFilter(rows.size());
  ReportQuery("filter", QueryRuns(rows.size(), qlShort), [&] { t.Table->SetFiltered(false); },
              [&] { Filter(t, filter); });
  if (t.Table->GetRecordCount() != ExpectedFilterCount(rows))
    Fail(side, "filter count " + std::to_string(t.Table->GetRecordCount()));
  t.Table->SetFiltered(false);

  const size_t beforeIndex = TrimmedResidentBytes();
  AddTextIndex(t);
  Report("memory_index", static_cast<double>(TrimmedResidentBytes() - beforeIndex) / static_cast<double>(rows.size()));
  const std::vector<int> lookups = LookupKeys(static_cast<int>(rows.size()));
  const std::vector<String> texts = LookupTexts(rows, lookups);
  std::vector<int> found;
  found.reserve(lookups.size());
  ReportQuery("locate", QueryRuns(rows.size(), qlShort), [&] { found.clear(); }, [&] { MemTableLocate(t, texts, found); });
  CheckFound(side, rows, lookups, found);
  delete t.Table;
}

using TMemTableGrowthTable = TGrowthTable<TTable>;

void DeleteTable(const TTable& t) { delete t.Table; }

// A pass that loads a new table of ours by LOAD (see LoadPass).
TPass MemTableLoadPass(TMemTableGrowthTable& g, void (*load)(const TTable&, const std::vector<TRow>&)) {
  return LoadPass(g, NewTable, load, DeleteTable);
}

// Every growth of ours with both sizes in this process, as RunSqliteGrowth takes SQLite's: the
// appends' passes and then the bulk loads' build the tables, the queries' passes read the latter.
void RunMemTableGrowth(const std::vector<TRow>& rows) {
  const char* side = "memtable growth";
  const std::vector<TRow> smallRows(rows.begin(), rows.begin() + kSmallSize);
  TMemTableGrowthTable large{rows}, small{smallRows};
  TMemTableGrowthTable* both[] = {&large, &small};
  ReportPaired("append", qlLong, large, small, [](TMemTableGrowthTable& g) { return MemTableLoadPass(g, AppendRows); });
  for (TMemTableGrowthTable* g : both)
    CheckRecords(side, g->Store, g->Rows);
  ReportPaired("append_bulk", qlLong, large, small, [](TMemTableGrowthTable& g) { return MemTableLoadPass(g, BulkLoad); });
  for (TMemTableGrowthTable* g : both)
    CheckRecords(side, g->Store, g->Rows);

  for (const TSortCase& c : kSorts) {
    ReportPaired(c.Name, qlLong, large, small, [&c](TMemTableGrowthTable& g) {
      return TPass{g.Rows.size(), [&g] { g.Store.Table->SetSortOrder(String()); },
                   [&g, &c] { g.Store.Table->SetSortOrder(QString::fromLatin1(c.Field)); }};
    });
    for (TMemTableGrowthTable* g : both) {
      CheckOrder(side, c.Name, g->Rows, ShownKeys(g->Store), c.InOrder);
      g->Store.Table->SetSortOrder(String());
    }
  }

  ReportPaired("filter", qlShort, large, small, [](TMemTableGrowthTable& g) {
    return TPass{g.Rows.size(), [&g] { g.Store.Table->SetFiltered(false); },
                 [&g, filter = MemTableFilter(g.Rows.size())] { Filter(g.Store, filter); }};
  });
  for (TMemTableGrowthTable* g : both) {
    if (g->Store.Table->GetRecordCount() != ExpectedFilterCount(g->Rows))
      Fail(side, "filter count " + std::to_string(g->Store.Table->GetRecordCount()) + " of " +
                     std::to_string(g->Rows.size()));
    g->Store.Table->SetFiltered(false);
    AddTextIndex(g->Store);
  }

  ReportPairedLocate(side, large, small, MemTableLocate);
  for (TMemTableGrowthTable* g : both)
    delete g->Store.Table;
}

// ---------------------------------------------------------------------------------------------
// The driver: runs each side in its own process and prints the medians

using TFigures = std::map<std::string, double>;

TFigures RunSide(const QString& program, const char* side, int n) {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(program, {QStringLiteral("--side"), QString::fromLatin1(side), QString::number(n)});
  if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
    std::fprintf(stderr, "bench-memtable: the %s run failed\n", side);
    std::exit(1);
  }
  TFigures figures;
  for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> parts = line.trimmed().split(' ');
    if (parts.size() == 2)
      figures[parts[0].toStdString()] = parts[1].toDouble();
  }
  return figures;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A side's figure over the runs: the median of times, the mean of memory. The memory is counted
// in whole pages: at the small size one page is about half a byte a record, and which page a
// run's last bytes fall on differs from run to run, so that a median would pick one rounding
// rather than the memory used.
double OverRuns(const std::string& name, const std::vector<double>& values) {
  if (name.rfind("memory", 0) != 0)
    return Median(values);
  double sum = 0;
  for (double v : values)
    sum += v;
  return sum / static_cast<double>(values.size());
}

struct TSizeFigures {
  std::map<std::string, std::vector<double>> Mine, Peer;
  double Ours(const char* name) const { return OverRuns(name, Mine.at(name)); }
  double Theirs(const char* name) const { return OverRuns(name, Peer.at(name)); }
};

// One run of both sides at N records into F.
// Above the small size, each side's growths are also taken with both sizes in a process of its own.
void MeasureRun(const QString& program, int n, int run, TSizeFigures& f) {
  const bool paired = n > kSmallSize;
  std::vector<const char*> ours = {"memtable-append", "memtable-bulk"};
  std::vector<const char*> peer = {"sqlite"};
  if (paired) {
    ours.push_back("memtable-growth");
    peer.push_back("sqlite-growth");
  }
  {
    // Alternate which side starts, so that neither always meets a warmer machine.
    auto runSides = [&](const std::vector<const char*>& sides, std::map<std::string, std::vector<double>>& into) {
      for (const char* side : sides)
        for (const auto& [name, value] : RunSide(program, side, n))
          into[name].push_back(value);
    };
    auto runOurs = [&] { runSides(ours, f.Mine); };
    auto runPeer = [&] { runSides(peer, f.Peer); };
    if (run % 2 == 0) {
      runOurs();
      runPeer();
    } else {
      runPeer();
      runOurs();
    }
  }
}

struct TLine {
  const char* Ours;
  const char* Peer;
};

// Each timed line and what it is set against; append_bulk against SQLite's only load, the
// string sort also against SQLite's byte order.
const TLine kTimed[] = {{"append", "append"},         {"append_bulk", "append"},
                        {"sort_float", "sort_float"}, {"sort_string", "sort_string"},
                        {"sort_string", "sort_string_binary"}, {"filter", "filter"},
                        {"locate", "locate"}};

void PrintSize(const TSizeFigures& f, int n, int runs) {
  const double perRecord = 1e9 / n;
  std::printf("%d records, median of %d runs (memory: mean), each side in its own process\n", n, runs);
  std::printf("%-32s %12s %12s %14s %16s\n", "operation", "memtable", "sqlite", "memtable/rec", "first-run ratio");
  // The ratio of the first runs, for the queries that run several times in their process.
  auto firstRatio = [&](const char* ours, const char* theirs) {
    const auto a = f.Mine.find(std::string(ours) + "_first");
    const auto b = f.Peer.find(std::string(theirs) + "_first");
    char text[32] = "";
    if (a != f.Mine.end() && b != f.Peer.end())
      std::snprintf(text, sizeof text, "%.3f", Median(a->second) / Median(b->second));
    return std::string(text);
  };
  for (const TLine& l : kTimed) {
    const std::string label = std::string(l.Ours) + (std::string(l.Peer) != l.Ours ? " vs " + std::string(l.Peer) : "");
    const bool lookup = std::string(l.Ours) == "locate";
    std::printf("%-32s %11.3fs %11.3fs %12.0fns %16s%s\n", label.c_str(), f.Ours(l.Ours), f.Theirs(l.Peer),
                f.Ours(l.Ours) * (lookup ? 1e9 / kLookups : perRecord), firstRatio(l.Ours, l.Peer).c_str(),
                lookup ? "  (per lookup)" : "");
  }
  std::printf("%-32s %11.1fB %11.1fB  per record (bulk load: %.1fB)\n", "memory", f.Ours("memory"),
              f.Theirs("memory"), f.Ours("memory_bulk"));
  std::printf("%-32s %11.1fB %11.1fB  per record, an index on the text field\n", "memory_index",
              f.Ours("memory_index"), f.Theirs("memory_index"));
}

void PrintRatios(const TSizeFigures& f, const std::string& suffix) {
  auto ratio = [&](const char* name, const char* ours, const char* theirs) {
    std::printf("ratio %s%s %.3f\n", name, suffix.c_str(), f.Ours(ours) / f.Theirs(theirs));
  };
  ratio("append", "append", "append");
  ratio("append_bulk", "append_bulk", "append");
  ratio("sort_float", "sort_float", "sort_float");
  ratio("sort_string", "sort_string", "sort_string");
  ratio("sort_string_binary", "sort_string", "sort_string_binary");
  ratio("filter", "filter", "filter");
  ratio("locate", "locate", "locate");
  ratio("memory_per_record", "memory", "memory");
  ratio("memory_index", "memory_index", "memory_index");
}

struct TGrowth {
  const char* Name;
  const char* Ours;
  const char* Peer;
  bool PerRecord;  // a total over all records rather than a figure per record or lookup
  bool Paired;     // also taken with both sizes in one process
};

// What each growth is taken of; append_bulk's against SQLite's only load.
const TGrowth kGrowths[] = {{"append", "append", "append", true, true},
                            {"append_bulk", "append_bulk", "append", true, true},
                            {"sort_float", "sort_float", "sort_float", true, true},
                            {"sort_string", "sort_string", "sort_string", true, true},
                            {"filter", "filter", "filter", true, true},
                            {"locate", "locate", "locate", false, true},
                            {"memory_per_record", "memory", "memory", false, false},
                            {"memory_index", "memory_index", "memory_index", false, false}};

// How each side's cost per record (per lookup for locate, bytes for memory) grows from the small
// size to the large one, taken from the runs of each size in processes of their own and, for the
// times, with both sizes in one process; "ratio NAME_growth" and "ratio NAME_growth_paired" are
// ours over SQLite's by the one method and the other.
void PrintGrowths(const TSizeFigures& small, const TSizeFigures& large, int n) {
  const double scale = static_cast<double>(n) / kSmallSize;
  auto paired = [](const char* name) { return std::string(name) + "_paired_growth"; };
  std::printf("growth of the cost per record from %d to %d records\n", kSmallSize, n);
  std::printf("  %-20s %-25s   %s\n", "", "each size in its own process", "both sizes in one process (paired)");
  for (const TGrowth& g : kGrowths) {
    const double divide = g.PerRecord ? scale : 1.0;
    std::printf("  %-20s ours %6.3f sqlite %6.3f", g.Name, large.Ours(g.Ours) / small.Ours(g.Ours) / divide,
                large.Theirs(g.Peer) / small.Theirs(g.Peer) / divide);
    if (g.Paired)
      std::printf("   ours %6.3f sqlite %6.3f", large.Ours(paired(g.Ours).c_str()), large.Theirs(paired(g.Peer).c_str()));
    std::printf("\n");
  }
  for (const TGrowth& g : kGrowths)
    std::printf("ratio %s_growth %.3f\n", g.Name,
                (large.Ours(g.Ours) / small.Ours(g.Ours)) / (large.Theirs(g.Peer) / small.Theirs(g.Peer)));
  for (const TGrowth& g : kGrowths)
    if (g.Paired)
      std::printf("ratio %s_growth_paired %.3f\n", g.Name,
                  large.Ours(paired(g.Ours).c_str()) / large.Theirs(paired(g.Peer).c_str()));
}

int Drive(const QString& program, int n, int runs) {
  // The small size gets more runs (they are short): its medians are noisier, and its memory per
  // record is counted in pages of about half a byte a record each.
  // The runs of the two sizes take turns, so that a change of the machine's load between them
  // does not show as growth.
  const int smallRuns = 4 * runs + 1;
  const bool withGrowth = n > kSmallSize;
  TSizeFigures small, large;
  for (int run = 0; run < smallRuns || run < runs; run++) {
    if (withGrowth && run < smallRuns)
      MeasureRun(program, kSmallSize, run, small);
    if (run < runs)
      MeasureRun(program, n, run, large);
  }
  if (withGrowth)
    PrintSize(small, kSmallSize, smallRuns);
  PrintSize(large, n, runs);
  if (withGrowth) {
    PrintGrowths(small, large, n);
    PrintRatios(small, "_" + std::to_string(kSmallSize));
  }
  PrintRatios(large, "");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc == 4 && std::string(argv[1]) == "--side") {
    const std::string side = argv[2];
    const int n = std::atoi(argv[3]);
    // The paired growths warm each size with untimed passes of their own.
    void (*growth)(const std::vector<TRow>&) = side == "sqlite-growth"     ? RunSqliteGrowth
                                              : side == "memtable-growth" ? RunMemTableGrowth
                                                                          : nullptr;
    if (growth) {
      if (n <= kSmallSize)
        return 2;
      growth(MakeRows(n));
      return 0;
    }
    void (*run)(const std::vector<TRow>&) = side == "sqlite"            ? RunSqlite
                                           : side == "memtable-append" ? RunMemTableAppend
                                           : side == "memtable-bulk"   ? RunMemTableBulk
                                                                       : nullptr;
    if (!run)
      return 2;
    GReporting = false;
    run(MakeRows(std::min(n, 500)));
    GReporting = true;
    run(MakeRows(n));
    return 0;
  }
  const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  if (n < 1 || runs < 1) {
    std::fprintf(stderr, "usage: bench-memtable [records [runs]]\n");
    return 2;
  }
  return Drive(QCoreApplication::applicationFilePath(), n, runs);
}
