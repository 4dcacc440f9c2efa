// The driver both browse benchmarks share: a browse's values on each side, SQLite's browse of a
// query (a key column, then the field columns as the program's strings), and the rounds that time
// both sides in turn.
#pragma once

#include "grid/memtable/MemTableEh.h"
#include "system/String.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

[[noreturn]] inline void Fail(const char* side, const std::string& what) {
  std::fprintf(stderr, "%s: check failed: %s\n", side, what.c_str());
  std::exit(1);
}

inline double Seconds(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline void Check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
}

// The values of a browse: by row key, its Fields field values.
struct TBrowse {
  int Fields;
  std::vector<String> Values;  // Fields a row, by key
  std::vector<char> Seen;
  TBrowse(size_t rows, int fields) : Fields(fields), Values(rows * size_t(fields)), Seen(rows, 0) {}
};

// A key column's value: Null for a negative key (none).
inline Variant KeyOrNull(int key) { return key < 0 ? Null() : Variant(key); }

// Loads the records of the keys in Order through Table's records list, as a data driver loads
// them; Fill gives a new record the values of the row with that key.
inline void LoadRecords(TMemTableEh& table, const std::vector<int>& order,
                        const std::function<void(TMemoryRecordEh*, int)>& fill) {
  TRecordsListEh* list = table.GetMemTableData()->GetRecordsList();
  list->BeginUpdate();
  for (int key : order) {
    TMemoryRecordEh* rec = list->NewRecord();
    fill(rec, key);
    list->FetchRecord(rec);
  }
  list->EndUpdate();
}

// True when Table has an active index on its "id".
inline bool IndexedById(TMemTableEh& table) {
  const TMTIndexEh* index =
      table.GetMemTableData()->GetRecordsList()->IndexesItems()->GetIndexForFields(QStringLiteral("id"));
  return index && index->GetActive();
}

// Browses Table: First, then each row's Fields read as the program's strings and kept by the key
// in Id, Next, until Eof.
inline void BrowseTable(TMemTableEh& table, TField* id, const std::vector<TField*>& fields, TBrowse& b) {
  for (table.First(); !table.Eof(); table.Next()) {
    const size_t key = size_t(id->GetAsInteger());
    b.Seen[key] = 1;
    for (size_t n = 0; n < fields.size(); n++)
      b.Values[key * fields.size() + n] = fields[n]->GetAsString();
  }
}

// Steps the query (prepared within the time) and keeps each row's values by the key in column 0.
inline void SqliteBrowse(sqlite3* db, const std::string& sql, TBrowse& b) {
  sqlite3_stmt* s = nullptr;
  Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), db);
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    const size_t id = size_t(sqlite3_column_int(s, 0));
    b.Seen[id] = 1;
    for (int n = 0; n < b.Fields; n++) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, n + 1));
      b.Values[id * size_t(b.Fields) + size_t(n)] =
          text ? String::fromUtf8(text, sqlite3_column_bytes(s, n + 1)) : String();
    }
  }
  Check(rc, db);
  sqlite3_finalize(s);
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct TFigure {
  double Ours;
  double Theirs;
};

// Each side's median time of Rounds browses of Rows rows with Fields fields: ours by BrowseOurs,
// SQLite's by the query Sql. Every browse's values are checked by Check (given the side's name);
// the rounds go in alternating order, after one untimed browse of each that warms them alike.
inline TFigure MeasureBrowses(int rounds, size_t rows, int fields, const std::function<void(TBrowse&)>& browseOurs,
                              sqlite3* db, const std::string& sql,
                              const std::function<void(const char*, const TBrowse&)>& check) {
  auto timed = [&](const char* side, const std::function<void(TBrowse&)>& browse) {
    TBrowse b(rows, fields);
    const double time = Seconds([&] { browse(b); });
    check(side, b);
    return time;
  };
  auto ours = [&] { return timed("memtable", browseOurs); };
  auto theirs = [&] { return timed("sqlite", [&](TBrowse& b) { SqliteBrowse(db, sql, b); }); };
  ours();
  theirs();
  std::vector<double> mine, sqlite;
  for (int round = 0; round < rounds; round++) {
    if (round % 2 == 0) {
      mine.push_back(ours());
      sqlite.push_back(theirs());
    } else {
      sqlite.push_back(theirs());
      mine.push_back(ours());
    }
  }
  return {Median(mine), Median(sqlite)};
}
