// Helpers of the database-layer tests: a temporary folder with SQLite files made from SQL, the
// sqlite3 command-line tool as an independent reader, and the paths of the shared test data.
#pragma once

#include "system/String.h"

#include <QTemporaryDir>

#include <functional>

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

/// The user the permission tests run as when the tests themselves run as root ("nobody").
inline constexpr unsigned kUnprivilegedId = 65534;

/// Runs `work` as a user without privileges and returns its result: when the tests run as root
/// (as in CI), in a child process that drops to kUnprivilegedId as setpriv would, so that file
/// permissions hold as they do for the program's users; otherwise directly. A child that cannot
/// drop its privileges or dies returns a text saying so.
String RunUnprivileged(const std::function<String()>& work);

/// Runs `work` in a child process and returns its result; a child that dies returns a text
/// saying so.
String RunInChild(const std::function<String()>& work);

/// Runs `work` in a child process that sees `folder` on a read-only mount (a private mount
/// namespace of its own) and returns its result, or kNoReadOnlyMount where this machine grants
/// no such namespace.
String RunOnReadOnlyMount(const String& folder, const std::function<String()>& work);
extern const char* const kNoReadOnlyMount;

/// Where LeaveWriteHalfDone stops the writer.
enum class TWriterStop {
  PagesSpilled,    // inside its transaction, with a cache so small that changed pages reach the file
  JournalRemoval,  // in its commit, as it removes the journal: the pages are in the file
};

/// Another program's writer stopped half-way: a child opens `path`, begins a transaction, runs
/// `sql` and is killed at `stop`. Its journal stays beside the file.
void LeaveWriteHalfDone(const String& path, const String& sql, TWriterStop stop);

/// Hands `path` and everything under it to kUnprivilegedId when running as root.
void GiveToUnprivilegedUser(const String& path);

/// The file's type, permission bits and SHA-256 (a special file is never opened).
String FileFingerprint(const String& path);
