// make-bd: builds the reference database "BD.mdb" (an SQLite 3 file) from the SQL files of data/.
// After the schema and rows are loaded it computes, for every temperature channel, the ADC codes
// of its sensor type's characteristic points and the channel's 1024-entry code table, with the
// program's own arithmetic (app/settings/SensorCodeArithmetic.h), so the shipped tables are the
// ones the program would compute itself. The file is written under a temporary name and renamed at the
// end, so a failed build never leaves a half-made database behind.
//
// usage: make-bd OUTPUT.mdb [--code-tables TABLES.inc] FILE.sql...
//
// --code-tables also writes the four channels' code tables as C++ initialisers, one brace list of
// 1024 bytes a channel, so that the station simulator holds what the database computes.

#include "app/settings/SensorCodeArithmetic.h"

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct TDb {
  sqlite3* Handle = nullptr;
  ~TDb() { sqlite3_close(Handle); }
};

struct TStatement {
  sqlite3_stmt* Handle = nullptr;
  TStatement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &Handle, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(db));
  }
  ~TStatement() { sqlite3_finalize(Handle); }
};

void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string text = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error(text);
  }
}

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("cannot read ") + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct TChannel {
  std::string Type;
  int Resistor = 0;
  int Number = 0;
};

std::vector<TChannel> Channels(sqlite3* db) {
  TStatement q(db, "SELECT \"Тип\", \"Сопр\", \"Датчик\" FROM \"ПарамДат\" ORDER BY \"Ключ\"");
  std::vector<TChannel> result;
  while (sqlite3_step(q.Handle) == SQLITE_ROW) {
    TChannel c;
    c.Type = reinterpret_cast<const char*>(sqlite3_column_text(q.Handle, 0));
    c.Resistor = sqlite3_column_int(q.Handle, 1);
    c.Number = sqlite3_column_int(q.Handle, 2);
    result.push_back(c);
  }
  return result;
}

// "Код АЦП" of the points of the channel's type.
void ComputePointCodes(sqlite3* db, const TChannel& c) {
  TStatement points(db, "SELECT \"Ключ\", \"Rt, Ом\" FROM \"Датчик\" WHERE \"Тип\" = ?1");
  TStatement update(db, "UPDATE \"Датчик\" SET \"Код АЦП\" = ?1 WHERE \"Ключ\" = ?2");
  sqlite3_bind_text(points.Handle, 1, c.Type.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(points.Handle) == SQLITE_ROW) {
    const float rt = static_cast<float>(sqlite3_column_double(points.Handle, 1));
    const float code = SensorPointCode(rt, static_cast<float>(c.Resistor));
    sqlite3_reset(update.Handle);
    sqlite3_bind_double(update.Handle, 1, code);
    sqlite3_bind_int64(update.Handle, 2, sqlite3_column_int64(points.Handle, 0));
    if (sqlite3_step(update.Handle) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
  }
}

// Nearest characteristic point on one side of code i, among the points between i and bound.
TSensorNeighbour FindNeighbour(sqlite3_stmt* q, const TChannel& c, int i, float bound) {
  sqlite3_reset(q);
  sqlite3_bind_double(q, 1, i);
  sqlite3_bind_double(q, 2, bound);
  sqlite3_bind_text(q, 3, c.Type.c_str(), -1, SQLITE_TRANSIENT);
  TSensorNeighbour found;
  if (sqlite3_step(q) != SQLITE_ROW) return found;
  found.Found = true;
  found.Code = static_cast<float>(sqlite3_column_double(q, 0));
  found.Temperature = static_cast<float>(sqlite3_column_double(q, 1));
  return found;
}

// The channel's code table, one row a code.
void ComputeCodeTable(sqlite3* db, const TChannel& c) {
  TStatement erase(db, "DELETE FROM \"КодДатТемп\" WHERE \"Датчик\" = ?1");
  sqlite3_bind_int(erase.Handle, 1, c.Number);
  if (sqlite3_step(erase.Handle) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));

  TStatement upper(db,
                   "SELECT \"Код АЦП\", \"Температура\" FROM \"Датчик\" WHERE \"Код АЦП\" >= ?1 AND "
                   "\"Код АЦП\" <= ?2 AND \"Тип\" = ?3 ORDER BY \"Код АЦП\" LIMIT 1");
  TStatement lower(db,
                   "SELECT \"Код АЦП\", \"Температура\" FROM \"Датчик\" WHERE \"Код АЦП\" <= ?1 AND "
                   "\"Код АЦП\" >= ?2 AND \"Тип\" = ?3 ORDER BY \"Код АЦП\" DESC LIMIT 1");
  TStatement insert(db, "INSERT INTO \"КодДатТемп\" (\"Код\", \"Температура\", \"Датчик\") VALUES (?1, ?2, ?3)");
  for (int i = 0; i < kSensorCodeCount; ++i) {
    const TSensorNeighbour above = FindNeighbour(upper.Handle, c, i, kSensorCodeMax);
    const TSensorNeighbour below = FindNeighbour(lower.Handle, c, i, kSensorCodeMin);
    sqlite3_reset(insert.Handle);
    sqlite3_bind_int(insert.Handle, 1, i);
    sqlite3_bind_double(insert.Handle, 2, SensorCodeByte(i, below, above));
    sqlite3_bind_int(insert.Handle, 3, c.Number);
    if (sqlite3_step(insert.Handle) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
  }
}

// The code table of channel number (1 to 4) as the database holds it; 0 ("no data") where a row
// is missing.
std::vector<int> StoredCodeTable(sqlite3* db, int number) {
  std::vector<int> table(kSensorCodeCount, 0);
  TStatement q(db, "SELECT \"Код\", \"Температура\" FROM \"КодДатТемп\" WHERE \"Датчик\" = ?1");
  sqlite3_bind_int(q.Handle, 1, number);
  while (sqlite3_step(q.Handle) == SQLITE_ROW) {
    const int code = sqlite3_column_int(q.Handle, 0);
    if (code >= 0 && code < kSensorCodeCount) table[static_cast<size_t>(code)] = sqlite3_column_int(q.Handle, 1);
  }
  return table;
}

void WriteCodeTables(sqlite3* db, const std::string& path) {
  std::ostringstream text;
  text << "// Made by make-bd from the reference database: the code tables of channels 1 to 4.\n";
  for (int number = 1; number <= 4; ++number) {
    text << "{";
    const std::vector<int> table = StoredCodeTable(db, number);
    for (size_t i = 0; i < table.size(); ++i) text << (i % 32 == 0 ? "\n " : " ") << table[i] << ",";
    text << "\n},\n";
  }
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text.str();
    if (!out.flush()) throw std::runtime_error("cannot write " + temporary);
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot rename to " + path);
}

void Build(const std::string& path, int count, char** sqlFiles, const std::string& codeTablesPath) {
  std::remove(path.c_str());
  TDb db;
  if (sqlite3_open(path.c_str(), &db.Handle) != SQLITE_OK) throw std::runtime_error("cannot create " + path);
  Exec(db.Handle, "BEGIN");
  for (int i = 0; i < count; ++i) {
    try {
      Exec(db.Handle, ReadFile(sqlFiles[i]));
    } catch (const std::exception& e) {
      throw std::runtime_error(std::string(sqlFiles[i]) + ": " + e.what());
    }
  }
  for (const TChannel& c : Channels(db.Handle)) {
    ComputePointCodes(db.Handle, c);
    ComputeCodeTable(db.Handle, c);
  }
  if (!codeTablesPath.empty()) WriteCodeTables(db.Handle, codeTablesPath);
  Exec(db.Handle, "COMMIT");
}

}  // namespace

int main(int argc, char** argv) {
  std::string codeTables;
  int first = 2;
  if (argc > 3 && std::string(argv[2]) == "--code-tables") {
    codeTables = argv[3];
    first = 4;
  }
  if (argc <= first) {
    std::fprintf(stderr, "usage: make-bd OUTPUT.mdb [--code-tables TABLES.inc] FILE.sql...\n");
    return 2;
  }
  const std::string output = argv[1];
  const std::string temporary = output + ".tmp";
  try {
    Build(temporary, argc - first, argv + first, codeTables);
    if (std::rename(temporary.c_str(), output.c_str()) != 0) throw std::runtime_error("cannot rename to " + output);
  } catch (const std::exception& e) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "make-bd: %s\n", e.what());
    return 1;
  }
  return 0;
}
