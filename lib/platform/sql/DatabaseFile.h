// The database file behind a connection: recognising what a file is (SQLite 3, a Jet 3/4 file as
// Windows installations keep "BD.mdb", or neither), converting a Jet file once into SQLite and
// checking that a file is a sound SQLite database before the connection opens it.
//
// A Jet file is converted with libmdb into a temporary SQLite file beside it; only when that file
// is complete is the original renamed to "<name>.jet" and the new file renamed into its place, so a
// failure never leaves a half-written database or touches the original. Dates keep their stored
// value (days since 30.12.1899), whatever year they fall in.
//
// Files the user cannot read, special files (a FIFO would block the start-up for ever) and
// read-only Jet files are refused before anything is written; a read-only SQLite file (or one in
// a read-only folder) is opened read-only on purpose, and writes to it fail naming the file and
// the reason.
#pragma once

struct sqlite3;

#include "db/DBErrors.h"
#include "system/String.h"

/// A database file that cannot be used: its message names the file and the reason.
class EDatabaseFileError : public EDatabaseError {
public:
  explicit EDatabaseFileError(const String& message) : EDatabaseError(message) {}
};

/// How long a connection waits for another program's lock on the file before it gives up (the
/// check of the file before the connection opens waits as long).
inline constexpr int kDatabaseBusyTimeoutMs = 10000;

enum TDatabaseFileFormat { dffMissing, dffEmpty, dffSQLite, dffJet, dffUnknown, dffUnreadable, dffSpecial };

/// What the file's header says it is (reads at most the first 32 bytes). A file that is no
/// regular file is dffSpecial and is never opened; one that cannot be opened is dffUnreadable.
TDatabaseFileFormat DetectDatabaseFileFormat(const String& fileName);

/// Converts the Jet file `jetFileName` into a new SQLite file `sqliteFileName`, every table,
/// column (with its type) and row kept. `sqliteFileName` must not exist; on failure nothing is
/// left behind. Raises EDatabaseFileError naming the Jet file and the reason.
void ConvertJetToSQLite(const String& jetFileName, const String& sqliteFileName);

/// The longest a conversion may take, in seconds (600 unless set); past it the conversion is
/// stopped and fails with the time-out reason, leaving the Jet file as it was.
void SetJetConversionTimeLimit(int seconds);

/// What PrepareDatabaseFile found out about a usable database file.
struct TPreparedDatabaseFile {
  bool Converted = false;  // a Jet file was converted into SQLite just now
  String ReadOnlyReason;   // not empty: the file can only be read, for this reason
  bool Immutable = false;  // a WAL-mode file that is read without its shared-memory index
};

/// Makes `fileName` usable as the connection's SQLite database: a Jet file is converted in place
/// (the original kept as "<fileName>.jet", the new file with the original's permissions; an
/// earlier "<fileName>.converting" is kept aside as "<fileName>.converting.N"); an SQLite file is
/// checked for damage, after SQLite has rolled back what a writer stopped half-way left in its
/// journal. Raises EDatabaseFileError for a missing, unreadable, special, empty, foreign,
/// truncated or damaged file, for a read-only Jet file and for a read-only SQLite file with such
/// a journal, none of which is modified.
TPreparedDatabaseFile PrepareDatabaseFile(const String& fileName);

/// Why `fileName` can only be read (the file or its folder is read-only); empty when it can be
/// written.
String DatabaseReadOnlyReason(const String& fileName);

/// Why SQLite failed on `fileName`, by what its result `code` (extended) means: damage only for a
/// damaged or cut file; a lock, a file that cannot be written (with a journal to roll back, or a
/// WAL log to recover), one that cannot be opened, a failed read or write, a full disk are each
/// named as such. `detail` is SQLite's own text.
String DatabaseFailureReason(const String& fileName, int code, const String& detail);

/// The same for the last failure on the connection `db` (the system's reason added to SQLite's
/// text where a system call failed).
String DatabaseFailureReason(const String& fileName, sqlite3* db);

/// Opens a prepared file with SQLite: read-only when it can only be read (or `readOnly`), else
/// for reading and writing. Returns SQLite's result code; `*handle` is set either way.
int OpenPreparedDatabase(const String& fileName, const TPreparedDatabaseFile& prepared, bool readOnly,
                         sqlite3** handle);

/// The name the original Jet file is kept under after a conversion of `fileName`.
String JetBackupFileName(const String& fileName);

/// Creates the new SQLite file `fileName` holding the schema `sql` (any number of statements).
/// Raises EDatabaseFileError when the file exists already or the schema fails; a failed file is
/// removed.
void CreateSQLiteDatabaseFile(const String& fileName, const String& sql);
