// Fuzzes the Jet -> SQLite statement translation and the parameter scanner with arbitrary text:
// they must translate or raise EDatabaseError, never crash, read out of bounds or hang.

#include "sql/SqlText.h"

#include "db/DBErrors.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String sql = String::fromUtf8(reinterpret_cast<const char*>(data), int(size));
  ParseSqlParameterNames(sql);
  try {
    JetToSQLite(sql);
  } catch (const EDatabaseError&) {
  }
  return 0;
}
