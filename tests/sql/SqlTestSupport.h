// Helpers of the database-layer tests: a temporary folder with SQLite files made from SQL, the
// sqlite3 command-line tool as an independent reader, and the paths of the shared test data.
#pragma once

#include <QTemporaryDir>

#include "system/String.h"

/// Creates `path` as an SQLite database holding `sql` (any number of statements).
void MakeSQLiteFile(const String& path, const String& sql);

/// Runs `sql` with the sqlite3 command-line tool on `path` and returns its output (list mode,
/// "|" between columns, one line per row, trimmed). Fails the test when the tool fails.
String Sqlite3Tool(const String& path, const String& sql);

/// "Provider=...;Data Source=<path>;Mode=Share Deny None" as the program's data-link file has it.
String ConnectionStringFor(const String& path);

/// The reference database the build makes (<build>/data/BD.mdb).
String ReferenceDatabasePath();

/// tests/sql/fixtures/DateTestDatabase.mdb, a real Jet 4.0 file.
String DateTestDatabasePath();

/// Copies a file; returns the copy's path. The copy is writable.
String CopyFile(const String& from, const String& to);

/// The bytes of a file (empty when it cannot be read).
QByteArray FileBytes(const String& path);
