// A database file as another program on the machine sees it: a plain SQLite connection of its
// own, waiting for the file's locks as long as the program's own connections do.
#pragma once

#include "sql/DatabaseFile.h"

#include <sqlite3.h>

#include <string>

// Runs the statements; empty when they went in, else SQLite's reason ("database is locked").
// A query's first value, when it gives one, lands in firstValue (its text; "NULL" for none).
inline std::string ExecInAnotherConnection(const std::string& path, const std::string& sql,
                                           std::string* firstValue = nullptr) {
  sqlite3* db = nullptr;
  std::string reason;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, kDatabaseBusyTimeoutMs);
    const auto keepFirst = [](void* out, int columns, char** values, char**) {
      auto* value = static_cast<std::string*>(out);
      if (value != nullptr && columns > 0 && value->empty()) *value = values[0] != nullptr ? values[0] : "NULL";
      return 0;
    };
    if (firstValue != nullptr) firstValue->clear();
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), keepFirst, firstValue, &message) != SQLITE_OK)
      reason = message != nullptr ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
  } else {
    reason = sqlite3_errmsg(db);
  }
  sqlite3_close(db);
  return reason;
}
