// RegisterAnsiCollation: SQLite hands the collation UTF-8 bytes; they become Strings and go
// through the same comparison the library uses.
#include "sql/SqliteCollation.h"

#include "system/String.h"

namespace {

int CompareAnsi(void*, int lengthA, const void* a, int lengthB, const void* b) {
  const String textA = String::fromUtf8(static_cast<const char*>(a), lengthA);
  const String textB = String::fromUtf8(static_cast<const char*>(b), lengthB);
  return AnsiCompareStr(textA, textB);
}

}  // namespace

int RegisterAnsiCollation(sqlite3* db, const char* name) {
  return sqlite3_create_collation_v2(db, name, SQLITE_UTF8, nullptr, CompareAnsi, nullptr);
}
