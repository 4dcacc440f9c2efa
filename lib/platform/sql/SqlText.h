// Turns the Jet forms of SQL that the program writes into SQLite's:
//   SELECT TOP n ...        -> SELECT ... LIMIT n   (at every nesting level)
//   [bracketed name]        -> "bracketed name"
//   @@IDENTITY              -> last_insert_rowid()  (the key of the last row inserted)
// String literals ('...') and comments are left alone, so data in quotes is never rewritten.
// Parameters (":name") pass through untouched for SQLite to bind.
#pragma once

#include "system/String.h"

/// The statement in SQLite's dialect. Raises EDatabaseError for an unterminated bracket or
/// string, or a TOP without a count.
String JetToSQLite(const String& sql);

/// The names of the ":name" parameters of a statement, in order of first appearance, outside
/// string literals, quoted names and comments ("::" is not a parameter).
QStringList ParseSqlParameterNames(const String& sql);
