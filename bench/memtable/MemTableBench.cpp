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

double Seconds(const std::function<void()>& F) {
  const auto Start = std::chrono::steady_clock::now();
  F();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// The heap in use plus the blocks the table keeps its records in (mapped outside the heap).
size_t HeapInUse() {
  struct mallinfo2 M = mallinfo2();
  return M.uordblks + M.hblkhd + TRecordMemoryEh::MappedBytes();
}

struct Row {
  int Key;
  double Value;
  std::string Text;
  double Date;
};

std::vector<Row> MakeRows(int N) {
  std::mt19937 Rng(12345);
  std::uniform_real_distribution<double> Real(0, 1000000);
  std::uniform_int_distribution<int> Letter(0, 25);
  std::uniform_int_distribution<int> Day(36000, 46000);
  std::vector<Row> Rows(N);
  for (int I = 0; I < N; I++) {
    Rows[I].Key = I;
    Rows[I].Value = Real(Rng);
    Rows[I].Text.resize(20);
    for (char& C : Rows[I].Text)
      C = static_cast<char>('a' + Letter(Rng));
    Rows[I].Date = Day(Rng);
  }
  return Rows;
}

void Check(int Rc, sqlite3* Db) {
  if (Rc != SQLITE_OK && Rc != SQLITE_DONE && Rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(Db));
    std::exit(1);
  }
}

int StepAll(sqlite3* Db, const char* Sql) {
  sqlite3_stmt* S = nullptr;
  Check(sqlite3_prepare_v2(Db, Sql, -1, &S, nullptr), Db);
  int N = 0;
  while (sqlite3_step(S) == SQLITE_ROW)
    N++;
  sqlite3_finalize(S);
  return N;
}

struct Results {
  double Append = 0, SortFloat = 0, SortString = 0, Filter = 0, Locate = 0, Memory = 0;
};

Results RunSqlite(const std::vector<Row>& Rows, const std::vector<std::string>& Keys) {
  Results R;
  sqlite3* Db = nullptr;
  const sqlite3_int64 Before = sqlite3_memory_used();
  Check(sqlite3_open(":memory:", &Db), Db);
  Check(sqlite3_exec(Db, "PRAGMA cache_size=-2000000", nullptr, nullptr, nullptr), Db);
  Check(sqlite3_exec(Db, "CREATE TABLE t(k INTEGER, f REAL, s TEXT, d REAL)", nullptr, nullptr, nullptr), Db);
  R.Append = Seconds([&] {
    sqlite3_stmt* S = nullptr;
    Check(sqlite3_exec(Db, "BEGIN", nullptr, nullptr, nullptr), Db);
    Check(sqlite3_prepare_v2(Db, "INSERT INTO t VALUES(?,?,?,?)", -1, &S, nullptr), Db);
    for (const Row& Row : Rows) {
      sqlite3_bind_int(S, 1, Row.Key);
      sqlite3_bind_double(S, 2, Row.Value);
      sqlite3_bind_text(S, 3, Row.Text.data(), static_cast<int>(Row.Text.size()), SQLITE_STATIC);
      sqlite3_bind_double(S, 4, Row.Date);
      Check(sqlite3_step(S), Db);
      sqlite3_reset(S);
    }
    sqlite3_finalize(S);
    Check(sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr), Db);
  });
  R.Memory = static_cast<double>(sqlite3_memory_used() - Before) / static_cast<double>(Rows.size());
  R.SortFloat = Seconds([&] { StepAll(Db, "SELECT * FROM t ORDER BY f"); });
  R.SortString = Seconds([&] { StepAll(Db, "SELECT * FROM t ORDER BY s"); });
  R.Filter = Seconds([&] { StepAll(Db, "SELECT * FROM t WHERE f > 250000 AND k < 800000"); });
  Check(sqlite3_exec(Db, "CREATE INDEX ts ON t(s)", nullptr, nullptr, nullptr), Db);
  R.Locate = Seconds([&] {
    sqlite3_stmt* S = nullptr;
    Check(sqlite3_prepare_v2(Db, "SELECT * FROM t WHERE s = ?", -1, &S, nullptr), Db);
    for (const std::string& K : Keys) {
      sqlite3_bind_text(S, 1, K.data(), static_cast<int>(K.size()), SQLITE_STATIC);
      if (sqlite3_step(S) != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: key not found\n");
        std::exit(1);
      }
      sqlite3_reset(S);
    }
    sqlite3_finalize(S);
  });
  sqlite3_close(Db);
  return R;
}

Results RunMemTable(const std::vector<Row>& Rows, const std::vector<std::string>& Keys) {
  Results R;
  const size_t Before = HeapInUse();
  auto* T = new TMemTableEh(nullptr);
  T->FieldDefs()->Add(QStringLiteral("k"), ftInteger);
  T->FieldDefs()->Add(QStringLiteral("f"), ftFloat);
  T->FieldDefs()->Add(QStringLiteral("s"), ftString, 20);
  T->FieldDefs()->Add(QStringLiteral("d"), ftDate);
  T->CreateDataSet();
  TField* K = T->FieldByName(QStringLiteral("k"));
  TField* F = T->FieldByName(QStringLiteral("f"));
  TField* S = T->FieldByName(QStringLiteral("s"));
  TField* D = T->FieldByName(QStringLiteral("d"));
  R.Append = Seconds([&] {
    T->DisableControls();
    for (const Row& Row : Rows) {
      T->Append();
      K->SetAsInteger(Row.Key);
      F->SetAsFloat(Row.Value);
      S->SetAsString(QString::fromLatin1(Row.Text.data(), static_cast<int>(Row.Text.size())));
      D->SetAsDateTime(TDateTime(Row.Date));
      T->Post();
    }
    T->EnableControls();
  });
  R.Memory = static_cast<double>(HeapInUse() - Before) / static_cast<double>(Rows.size());
  if (T->GetRecordCount() != static_cast<int>(Rows.size())) {
    std::fprintf(stderr, "memtable: %d records instead of %zu\n", T->GetRecordCount(), Rows.size());
    std::exit(1);
  }
  R.SortFloat = Seconds([&] { T->SetSortOrder(QStringLiteral("f")); });
  R.SortString = Seconds([&] { T->SetSortOrder(QStringLiteral("s")); });
  T->SetSortOrder(String());
  R.Filter = Seconds([&] {
    T->SetFilter(QStringLiteral("f > 250000 AND k < 800000"));
    T->SetFiltered(true);
  });
  T->SetFiltered(false);
  T->Close();
  T->GetIndexDefs()->Add(QStringLiteral("ByS"), QStringLiteral("s"), {});
  T->Open();
  R.Locate = Seconds([&] {
    for (const std::string& Key : Keys)
      if (!T->Locate(QStringLiteral("s"), Variant(QString::fromLatin1(Key.data(), static_cast<int>(Key.size()))), {})) {
        std::fprintf(stderr, "memtable: key not found\n");
        std::exit(1);
      }
  });
  delete T;
  return R;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication App(argc, argv);
  const int N = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const std::vector<Row> Rows = MakeRows(N);
  std::vector<std::string> Keys;
  for (int I = 0; I < 10000; I++)
    Keys.push_back(Rows[(static_cast<long long>(I) * 7919) % N].Text);

  const Results Ours = RunMemTable(Rows, Keys);
  const Results Peer = RunSqlite(Rows, Keys);

  std::printf("%-12s %14s %14s\n", "operation", "memtable", "sqlite");
  std::printf("%-12s %13.3fs %13.3fs\n", "append", Ours.Append, Peer.Append);
  std::printf("%-12s %13.3fs %13.3fs\n", "sort_float", Ours.SortFloat, Peer.SortFloat);
  std::printf("%-12s %13.3fs %13.3fs\n", "sort_string", Ours.SortString, Peer.SortString);
  std::printf("%-12s %13.3fs %13.3fs\n", "filter", Ours.Filter, Peer.Filter);
  std::printf("%-12s %13.3fs %13.3fs  (%zu lookups)\n", "locate", Ours.Locate, Peer.Locate, Keys.size());
  std::printf("%-12s %13.1fB %13.1fB  per record\n", "memory", Ours.Memory, Peer.Memory);
  std::printf("ratio append %.3f\n", Ours.Append / Peer.Append);
  std::printf("ratio sort_float %.3f\n", Ours.SortFloat / Peer.SortFloat);
  std::printf("ratio sort_string %.3f\n", Ours.SortString / Peer.SortString);
  std::printf("ratio filter %.3f\n", Ours.Filter / Peer.Filter);
  std::printf("ratio locate %.3f\n", Ours.Locate / Peer.Locate);
  std::printf("ratio memory_per_record %.3f\n", Ours.Memory / Peer.Memory);
  return 0;
}
