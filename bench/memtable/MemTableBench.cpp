// Benchmark of the in-memory table against SQLite in memory.
//
// Both sides hold the same 1,000,000 records (integer key, float, 20-character string, date) and
// do the same work: append every record (SQLite: inserts in one transaction), sort by the float
// and by the string (ORDER BY, every row stepped), filter with two comparisons (WHERE, every row
// stepped), look up string keys through an index, and report the memory per record. The last
// lines are "ratio NAME VALUE", ours divided by SQLite's (below 1: we are faster or smaller).
//
// Usage: bench-memtable [records]   (default 1000000)
#include "grid/MemTableDataEhPool.h"
#include "grid/MemTableEh.h"

#include <QCoreApplication>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <random>
#include <string>
#include <vector>

namespace {

double Seconds(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The heap in use plus the blocks the table keeps its records in (mapped outside the heap).
size_t HeapInUse() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd + TRecordMemoryEh::MappedBytes();
}

struct TRow {
  int Key;
  double Value;
  std::string Text;
  double Date;
};

std::vector<TRow> MakeRows(int n) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> real(0, 1000000);
  std::uniform_int_distribution<int> letter(0, 25);
  std::uniform_int_distribution<int> day(36000, 46000);
  std::vector<TRow> rows(n);
  for (int i = 0; i < n; i++) {
    rows[i].Key = i;
    rows[i].Value = real(rng);
    rows[i].Text.resize(20);
    for (char& c : rows[i].Text)
      c = static_cast<char>('a' + letter(rng));
    rows[i].Date = day(rng);
  }
  return rows;
}

void Check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
}

int StepAll(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  Check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), db);
  int n = 0;
  while (sqlite3_step(s) == SQLITE_ROW)
    n++;
  sqlite3_finalize(s);
  return n;
}

struct TResults {
  double Append = 0, SortFloat = 0, SortString = 0, Filter = 0, Locate = 0, Memory = 0;
};

TResults RunSqlite(const std::vector<TRow>& rows, const std::vector<std::string>& keys) {
  TResults r;
  sqlite3* db = nullptr;
  const sqlite3_int64 before = sqlite3_memory_used();
  Check(sqlite3_open(":memory:", &db), db);
  Check(sqlite3_exec(db, "PRAGMA cache_size=-2000000", nullptr, nullptr, nullptr), db);
  Check(sqlite3_exec(db, "CREATE TABLE t(k INTEGER, f REAL, s TEXT, d REAL)", nullptr, nullptr, nullptr), db);
  r.Append = Seconds([&] {
    sqlite3_stmt* s = nullptr;
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    Check(sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?,?,?,?)", -1, &s, nullptr), db);
    for (const TRow& row : rows) {
      sqlite3_bind_int(s, 1, row.Key);
      sqlite3_bind_double(s, 2, row.Value);
      sqlite3_bind_text(s, 3, row.Text.data(), static_cast<int>(row.Text.size()), SQLITE_STATIC);
      sqlite3_bind_double(s, 4, row.Date);
      Check(sqlite3_step(s), db);
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  });
  r.Memory = static_cast<double>(sqlite3_memory_used() - before) / static_cast<double>(rows.size());
  r.SortFloat = Seconds([&] { StepAll(db, "SELECT * FROM t ORDER BY f"); });
  r.SortString = Seconds([&] { StepAll(db, "SELECT * FROM t ORDER BY s"); });
  r.Filter = Seconds([&] { StepAll(db, "SELECT * FROM t WHERE f > 250000 AND k < 800000"); });
  Check(sqlite3_exec(db, "CREATE INDEX ts ON t(s)", nullptr, nullptr, nullptr), db);
  r.Locate = Seconds([&] {
    sqlite3_stmt* s = nullptr;
    Check(sqlite3_prepare_v2(db, "SELECT * FROM t WHERE s = ?", -1, &s, nullptr), db);
    for (const std::string& k : keys) {
      sqlite3_bind_text(s, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
      if (sqlite3_step(s) != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: key not found\n");
        std::exit(1);
      }
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
  });
  sqlite3_close(db);
  return r;
}

TResults RunMemTable(const std::vector<TRow>& rows, const std::vector<std::string>& keys) {
  TResults r;
  const size_t before = HeapInUse();
  auto* t = new TMemTableEh(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("k"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("f"), ftFloat);
  t->GetFieldDefs()->Add(QStringLiteral("s"), ftString, 20);
  t->GetFieldDefs()->Add(QStringLiteral("d"), ftDate);
  t->CreateDataSet();
  TField* kField = t->FieldByName(QStringLiteral("k"));
  TField* fField = t->FieldByName(QStringLiteral("f"));
  TField* sField = t->FieldByName(QStringLiteral("s"));
  TField* dField = t->FieldByName(QStringLiteral("d"));
  r.Append = Seconds([&] {
    t->DisableControls();
    for (const TRow& row : rows) {
      t->Append();
      kField->SetAsInteger(row.Key);
      fField->SetAsFloat(row.Value);
      sField->SetAsString(QString::fromLatin1(row.Text.data(), static_cast<int>(row.Text.size())));
      dField->SetAsDateTime(TDateTime(row.Date));
      t->Post();
    }
    t->EnableControls();
  });
  r.Memory = static_cast<double>(HeapInUse() - before) / static_cast<double>(rows.size());
  if (t->GetRecordCount() != static_cast<int>(rows.size())) {
    std::fprintf(stderr, "memtable: %d records instead of %zu\n", t->GetRecordCount(), rows.size());
    std::exit(1);
  }
  r.SortFloat = Seconds([&] { t->SetSortOrder(QStringLiteral("f")); });
  r.SortString = Seconds([&] { t->SetSortOrder(QStringLiteral("s")); });
  t->SetSortOrder(String());
  r.Filter = Seconds([&] {
    t->SetFilter(QStringLiteral("f > 250000 AND k < 800000"));
    t->SetFiltered(true);
  });
  t->SetFiltered(false);
  t->Close();
  t->GetIndexDefs()->Add(QStringLiteral("ByS"), QStringLiteral("s"), {});
  t->Open();
  r.Locate = Seconds([&] {
    for (const std::string& key : keys)
      if (!t->Locate(QStringLiteral("s"), Variant(QString::fromLatin1(key.data(), static_cast<int>(key.size()))), {})) {
        std::fprintf(stderr, "memtable: key not found\n");
        std::exit(1);
      }
  });
  delete t;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const std::vector<TRow> rows = MakeRows(n);
  std::vector<std::string> keys;
  for (int i = 0; i < 10000; i++)
    keys.push_back(rows[(static_cast<long long>(i) * 7919) % n].Text);

  const TResults ours = RunMemTable(rows, keys);
  const TResults peer = RunSqlite(rows, keys);

  std::printf("%-12s %14s %14s\n", "operation", "memtable", "sqlite");
  std::printf("%-12s %13.3fs %13.3fs\n", "append", ours.Append, peer.Append);
  std::printf("%-12s %13.3fs %13.3fs\n", "sort_float", ours.SortFloat, peer.SortFloat);
  std::printf("%-12s %13.3fs %13.3fs\n", "sort_string", ours.SortString, peer.SortString);
  std::printf("%-12s %13.3fs %13.3fs\n", "filter", ours.Filter, peer.Filter);
  std::printf("%-12s %13.3fs %13.3fs  (%zu lookups)\n", "locate", ours.Locate, peer.Locate, keys.size());
  std::printf("%-12s %13.1fB %13.1fB  per record\n", "memory", ours.Memory, peer.Memory);
  std::printf("ratio append %.3f\n", ours.Append / peer.Append);
  std::printf("ratio sort_float %.3f\n", ours.SortFloat / peer.SortFloat);
  std::printf("ratio sort_string %.3f\n", ours.SortString / peer.SortString);
  std::printf("ratio filter %.3f\n", ours.Filter / peer.Filter);
  std::printf("ratio locate %.3f\n", ours.Locate / peer.Locate);
  std::printf("ratio memory_per_record %.3f\n", ours.Memory / peer.Memory);
  return 0;
}
