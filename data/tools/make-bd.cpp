// make-bd: builds the reference database "BD.mdb" (an SQLite 3 file) from the SQL files of data/.
// After the schema and rows are loaded it computes, for every temperature channel, the ADC codes
// of its sensor type's characteristic points and the channel's 1024-entry code table, with the
// program's own arithmetic (app/settings/SensorCodeArithmetic.h), so the shipped tables are the
// ones the program would compute itself. The file is written under a temporary name and renamed at the
// end, so a failed build never leaves a half-made database behind.
//
// usage: make-bd OUTPUT.mdb FILE.sql...

#include "app/settings/SensorCodeArithmetic.h"

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Db {
  sqlite3* handle = nullptr;
  ~Db() { sqlite3_close(handle); }
};

struct Stmt {
  sqlite3_stmt* handle = nullptr;
  Stmt(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &handle, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(db));
  }
  ~Stmt() { sqlite3_finalize(handle); }
};

void exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string text = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error(text);
  }
}

std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("cannot read ") + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Channel {
  std::string type;
  int resistor = 0;
  int number = 0;
};

std::vector<Channel> channels(sqlite3* db) {
  Stmt q(db, "SELECT \"Тип\", \"Сопр\", \"Датчик\" FROM \"ПарамДат\" ORDER BY \"Ключ\"");
  std::vector<Channel> result;
  while (sqlite3_step(q.handle) == SQLITE_ROW) {
    Channel c;
    c.type = reinterpret_cast<const char*>(sqlite3_column_text(q.handle, 0));
    c.resistor = sqlite3_column_int(q.handle, 1);
    c.number = sqlite3_column_int(q.handle, 2);
    result.push_back(c);
  }
  return result;
}

// "Код АЦП" of the points of the channel's type.
void computePointCodes(sqlite3* db, const Channel& c) {
  Stmt points(db, "SELECT \"Ключ\", \"Rt, Ом\" FROM \"Датчик\" WHERE \"Тип\" = ?1");
  Stmt update(db, "UPDATE \"Датчик\" SET \"Код АЦП\" = ?1 WHERE \"Ключ\" = ?2");
  sqlite3_bind_text(points.handle, 1, c.type.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(points.handle) == SQLITE_ROW) {
    const float rt = static_cast<float>(sqlite3_column_double(points.handle, 1));
    const float code = SensorPointCode(rt, static_cast<float>(c.resistor));
    sqlite3_reset(update.handle);
    sqlite3_bind_double(update.handle, 1, code);
    sqlite3_bind_int64(update.handle, 2, sqlite3_column_int64(points.handle, 0));
    if (sqlite3_step(update.handle) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
  }
}

// Nearest characteristic point on one side of code i, among the points between i and bound.
TSensorNeighbour neighbour(sqlite3_stmt* q, const Channel& c, int i, float bound) {
  sqlite3_reset(q);
  sqlite3_bind_double(q, 1, i);
  sqlite3_bind_double(q, 2, bound);
  sqlite3_bind_text(q, 3, c.type.c_str(), -1, SQLITE_TRANSIENT);
  TSensorNeighbour found;
  if (sqlite3_step(q) != SQLITE_ROW) return found;
  found.Found = true;
  found.Code = static_cast<float>(sqlite3_column_double(q, 0));
  found.Temperature = static_cast<float>(sqlite3_column_double(q, 1));
  return found;
}

// The channel's code table, one row a code.
void computeCodeTable(sqlite3* db, const Channel& c) {
  Stmt erase(db, "DELETE FROM \"КодДатТемп\" WHERE \"Датчик\" = ?1");
  sqlite3_bind_int(erase.handle, 1, c.number);
  if (sqlite3_step(erase.handle) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));

  Stmt upper(db, "SELECT \"Код АЦП\", \"Температура\" FROM \"Датчик\" WHERE \"Код АЦП\" >= ?1 AND "
                 "\"Код АЦП\" <= ?2 AND \"Тип\" = ?3 ORDER BY \"Код АЦП\" LIMIT 1");
  Stmt lower(db, "SELECT \"Код АЦП\", \"Температура\" FROM \"Датчик\" WHERE \"Код АЦП\" <= ?1 AND "
                 "\"Код АЦП\" >= ?2 AND \"Тип\" = ?3 ORDER BY \"Код АЦП\" DESC LIMIT 1");
  Stmt insert(db, "INSERT INTO \"КодДатТемп\" (\"Код\", \"Температура\", \"Датчик\") VALUES (?1, ?2, ?3)");
  for (int i = 0; i < kSensorCodeCount; ++i) {
    const TSensorNeighbour above = neighbour(upper.handle, c, i, kSensorCodeMax);
    const TSensorNeighbour below = neighbour(lower.handle, c, i, kSensorCodeMin);
    sqlite3_reset(insert.handle);
    sqlite3_bind_int(insert.handle, 1, i);
    sqlite3_bind_double(insert.handle, 2, SensorCodeByte(i, below, above));
    sqlite3_bind_int(insert.handle, 3, c.number);
    if (sqlite3_step(insert.handle) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
  }
}

void build(const std::string& path, int count, char** sqlFiles) {
  std::remove(path.c_str());
  Db db;
  if (sqlite3_open(path.c_str(), &db.handle) != SQLITE_OK) throw std::runtime_error("cannot create " + path);
  exec(db.handle, "BEGIN");
  for (int i = 0; i < count; ++i) {
    try {
      exec(db.handle, readFile(sqlFiles[i]));
    } catch (const std::exception& e) {
      throw std::runtime_error(std::string(sqlFiles[i]) + ": " + e.what());
    }
  }
  for (const Channel& c : channels(db.handle)) {
    computePointCodes(db.handle, c);
    computeCodeTable(db.handle, c);
  }
  exec(db.handle, "COMMIT");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make-bd OUTPUT.mdb FILE.sql...\n");
    return 2;
  }
  const std::string output = argv[1];
  const std::string temporary = output + ".tmp";
  try {
    build(temporary, argc - 2, argv + 2);
    if (std::rename(temporary.c_str(), output.c_str()) != 0) throw std::runtime_error("cannot rename to " + output);
  } catch (const std::exception& e) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "make-bd: %s\n", e.what());
    return 1;
  }
  return 0;
}
