// The database file behind a connection: recognising what a file is (SQLite 3, a Jet 3/4 file as
// Windows installations keep "BD.mdb", or neither), converting a Jet file once into SQLite and
// checking that a file is a sound SQLite database before the connection opens it.
//
// A Jet file is converted with libmdb into a temporary SQLite file beside it; only when that file
// is complete is the original renamed to "<name>.jet" and the new file renamed into its place, so a
// failure never leaves a half-written database or touches the original. Dates keep their stored
// value (days since 30.12.1899), whatever year they fall in.
#pragma once

#include "db/DBErrors.h"
#include "system/String.h"

/// A database file that cannot be used: its message names the file and the reason.
class EDatabaseFileError : public EDatabaseError {
public:
  explicit EDatabaseFileError(const String& message) : EDatabaseError(message) {}
};

enum TDatabaseFileFormat { dffMissing, dffEmpty, dffSQLite, dffJet, dffUnknown };

/// What the file's header says it is (reads at most the first 32 bytes).
TDatabaseFileFormat DetectDatabaseFileFormat(const String& fileName);

/// Converts the Jet file `jetFileName` into a new SQLite file `sqliteFileName`, every table,
/// column (with its type) and row kept. `sqliteFileName` must not exist; on failure nothing is
/// left behind. Raises EDatabaseFileError naming the Jet file and the reason.
void ConvertJetToSQLite(const String& jetFileName, const String& sqliteFileName);

/// Makes `fileName` usable as the connection's SQLite database: a Jet file is converted in place
/// (the original kept as "<fileName>.jet"); an SQLite file is checked for damage. Returns true when
/// a conversion took place. Raises EDatabaseFileError for a missing, empty, foreign, truncated or
/// damaged file, which is never modified.
bool PrepareDatabaseFile(const String& fileName);

/// The name the original Jet file is kept under after a conversion of `fileName`.
String JetBackupFileName(const String& fileName);

/// Creates the new SQLite file `fileName` holding the schema `sql` (any number of statements).
/// Raises EDatabaseFileError when the file exists already or the schema fails; a failed file is
/// removed.
void CreateSQLiteDatabaseFile(const String& fileName, const String& sql);
