// The program's text order inside SQLite: a collation that compares two texts exactly as the
// library's sorts and indexes do (AnsiCompareStr, the case-sensitive Russian collation with a
// code-order tie-break), so that an SQL ORDER BY can be set against an in-memory table's order.
#pragma once

#include <sqlite3.h>

/// Registers the collation `name` on the connection; returns SQLite's result code.
int RegisterAnsiCollation(sqlite3* db, const char* name);
