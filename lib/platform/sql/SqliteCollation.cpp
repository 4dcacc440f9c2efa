// RegisterAnsiCollation: SQLite hands the collation UTF-8 bytes; the library's collator reads
// them in place.
#include "sql/SqliteCollation.h"

#include "system/TextSortKey.h"

namespace {

int CompareAnsi(void*, int lengthA, const void* a, int lengthB, const void* b) {
  return AnsiCompareUtf8(static_cast<const char*>(a), lengthA, static_cast<const char*>(b), lengthB);
}

}  // namespace

int RegisterAnsiCollation(sqlite3* db, const char* name) {
  return sqlite3_create_collation_v2(db, name, SQLITE_UTF8, nullptr, CompareAnsi, nullptr);
}
