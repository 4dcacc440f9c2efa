// Recognition, checking and Jet conversion of the database file (see DatabaseFile.h).

#include "sql/DatabaseFile.h"

#include "sql/SqlConsts.h"
#include "system/FolderFile.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <mdbtools.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const char kSQLiteMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
// Jet files open with 00 01 00 00 and the engine's signature; byte 0x14 is the format version.
const char kJetMagic[4] = {0x00, 0x01, 0x00, 0x00};
const char kJetSignature[] = "Standard Jet DB";
const int kJetVersionOffset = 0x14;

QByteArray NativeName(const String& fileName) { return QFile::encodeName(fileName); }

[[noreturn]] void Fail(const String& fileName, const String& reason) {
  throw EDatabaseFileError(QString::fromUtf8(SqlConsts::SDatabaseFileError).arg(fileName, reason));
}

String Text(const char* text) { return QString::fromUtf8(text); }

String SystemReason(int error) { return String::fromLocal8Bit(std::strerror(error)); }

// The header of a file, read without ever blocking: a FIFO or device is not opened at all, and
// the descriptor is opened non-blocking and checked again, so a file swapped meanwhile cannot
// block either.
struct THeader {
  TDatabaseFileFormat Format = dffMissing;
  int Error = 0;    // errno of dffUnreadable (or of a failed stat)
  mode_t Mode = 0;  // the file's type and permissions
  char Bytes[32] = {};
  qint64 Size = 0;  // bytes read into Bytes
};

THeader ReadHeader(const String& fileName) {
  THeader header;
  const QByteArray name = NativeName(fileName);
  struct stat info {};
  if (::stat(name.constData(), &info) != 0) {
    header.Error = errno;
    header.Format = header.Error == ENOENT || header.Error == ENOTDIR ? dffMissing : dffUnreadable;
    return header;
  }
  header.Mode = info.st_mode;
  if (!S_ISREG(info.st_mode)) {
    header.Format = dffSpecial;
    return header;
  }
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    header.Error = errno;
    header.Format = dffUnreadable;
    return header;
  }
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    header.Mode = info.st_mode;
    header.Format = dffSpecial;
    ::close(fd);
    return header;
  }
  ssize_t got = 0;
  do got = ::read(fd, header.Bytes, sizeof header.Bytes);
  while (got < 0 && errno == EINTR);
  const int error = errno;
  ::close(fd);
  if (got < 0) {
    header.Error = error;
    header.Format = dffUnreadable;
    return header;
  }
  header.Size = got;
  header.Format = dffUnknown;
  return header;
}

// ---------------------------------------------------------------------------------------------
// SQLite side of the conversion.

struct TSqliteHandle {
  sqlite3* Db = nullptr;
  ~TSqliteHandle() { sqlite3_close(Db); }
};

struct TSqliteStatement {
  sqlite3_stmt* Stmt = nullptr;
  ~TSqliteStatement() { sqlite3_finalize(Stmt); }
};

String QuoteIdentifier(const String& name) {
  String quoted = name;
  quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void ExecOrThrow(sqlite3* db, const char* sql, const String& jetFileName) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK) return;
  String reason = String::fromUtf8(error ? error : sqlite3_errmsg(db));
  sqlite3_free(error);
  Fail(jetFileName, reason);
}

// ---------------------------------------------------------------------------------------------
// Jet side of the conversion.

struct TMdbHandleOwner {
  MdbHandle* Mdb = nullptr;
  ~TMdbHandleOwner() {
    if (Mdb) mdb_close(Mdb);
  }
};

struct TMdbTableOwner {
  MdbTableDef* Table = nullptr;
  ~TMdbTableOwner() {
    if (Table) mdb_free_tabledef(Table);
  }
};

// The declared SQLite type of a Jet column, in the vocabulary the SQL layer maps to field types.
String DeclaredType(MdbHandle* mdb, MdbColumn* col) {
  switch (col->col_type) {
    case MDB_BOOL: return QStringLiteral("BIT");
    case MDB_BYTE: return QStringLiteral("BYTE");
    case MDB_INT: return QStringLiteral("SMALLINT");
    case MDB_LONGINT:
      return col->is_long_auto ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT") : QStringLiteral("INTEGER");
    case MDB_MONEY: return QStringLiteral("MONEY");
    case MDB_FLOAT: return QStringLiteral("SINGLE");
    case MDB_DOUBLE: return QStringLiteral("DOUBLE");
    case MDB_DATETIME: return QStringLiteral("DATETIME");
    case MDB_BINARY: return QStringLiteral("BINARY(%1)").arg(col->col_size);
    case MDB_TEXT: {
      // Jet 4 sizes are in bytes of UCS-2; Jet 3 sizes are characters.
      const int chars = mdb->f->jet_version == MDB_VER_JET3 ? col->col_size : col->col_size / 2;
      return QStringLiteral("VARCHAR(%1)").arg(chars);
    }
    case MDB_OLE: return QStringLiteral("LONGBINARY");
    case MDB_MEMO: return QStringLiteral("LONGTEXT");
    case MDB_REPID: return QStringLiteral("GUID");
    case MDB_NUMERIC: return QStringLiteral("DECIMAL(%1,%2)").arg(col->col_prec).arg(col->col_scale);
    default: return QStringLiteral("BLOB");
  }
}

// Columns whose value is taken from the row's raw bytes rather than libmdb's text conversion.
bool ReadsRawBytes(int type) {
  switch (type) {
    case MDB_BOOL:
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_DATETIME:
    case MDB_BINARY:
    case MDB_OLE:
      return true;
    default:
      return false;
  }
}

bool IsUserTable(const MdbCatalogEntry* entry) {
  if (entry->object_type != MDB_TABLE) return false;
  if (std::strncmp(entry->object_name, "MSys", 4) == 0) return false;
  return (entry->flags & 0x80000002) == 0;
}

const size_t kTextBindSize = 256 * 1024;  // a memo of 65535 characters in UTF-8 fits

// Binds one column value of the current row to parameter `index` of the insert statement.
void BindValue(MdbHandle* mdb, MdbColumn* col, const std::vector<char>& text, sqlite3_stmt* insert, int index) {
  const int start = col->cur_value_start;
  const int len = col->cur_value_len;
  const unsigned char* row = mdb->pg_buf;
  if (col->col_type == MDB_BOOL) {
    // A Jet Boolean lives in the null mask: libmdb reports it as the value's "length".
    sqlite3_bind_int(insert, index, len ? 1 : 0);
    return;
  }
  if (ReadsRawBytes(col->col_type) && len == 0) {
    sqlite3_bind_null(insert, index);
    return;
  }
  switch (col->col_type) {
    case MDB_BYTE: sqlite3_bind_int(insert, index, mdb_get_byte(const_cast<unsigned char*>(row), start)); return;
    case MDB_INT: sqlite3_bind_int(insert, index, static_cast<int16_t>(mdb_get_int16(const_cast<unsigned char*>(row), start))); return;
    case MDB_LONGINT: sqlite3_bind_int64(insert, index, static_cast<int32_t>(mdb_get_int32(const_cast<unsigned char*>(row), start))); return;
    case MDB_FLOAT: sqlite3_bind_double(insert, index, mdb_get_single(const_cast<unsigned char*>(row), start)); return;
    case MDB_DOUBLE:
    case MDB_DATETIME:
      // The stored double itself: days since 30.12.1899, fraction = time of day.
      sqlite3_bind_double(insert, index, mdb_get_double(const_cast<unsigned char*>(row), start));
      return;
    case MDB_MONEY: {
      int64_t units = 0;
      std::memcpy(&units, row + start, sizeof units);  // little-endian count of 1/10000
      sqlite3_bind_double(insert, index, static_cast<double>(units) / 10000.0);
      return;
    }
    case MDB_BINARY: sqlite3_bind_blob(insert, index, row + start, len, SQLITE_TRANSIENT); return;
    case MDB_OLE: {
      size_t size = 0;
      void* data = mdb_ole_read_full(mdb, col, &size);
      if (!data) {
        sqlite3_bind_null(insert, index);
        return;
      }
      sqlite3_bind_blob64(insert, index, data, size, SQLITE_TRANSIENT);
      free(data);
      return;
    }
    default:
      break;
  }
  // Text, memo, GUID and decimal values come as UTF-8 text; an empty text is a null value.
  if (text.empty() || text[0] == '\0') {
    sqlite3_bind_null(insert, index);
    return;
  }
  sqlite3_bind_text(insert, index, text.data(), -1, SQLITE_TRANSIENT);
}

void ConvertTable(MdbHandle* mdb, MdbCatalogEntry* entry, sqlite3* db, const String& jetFileName) {
  TMdbTableOwner owner;
  owner.Table = mdb_read_table(entry);
  if (!owner.Table)
    Fail(jetFileName, Text(SqlConsts::SReasonTableUnreadable).arg(String::fromUtf8(entry->object_name)));
  MdbTableDef* table = owner.Table;
  mdb_read_columns(table);
  mdb_rewind_table(table);

  const String tableName = String::fromUtf8(entry->object_name);
  QStringList definitions;
  QStringList names;
  QStringList placeholders;
  std::vector<std::vector<char>> buffers(table->num_cols);
  std::vector<int> lengths(table->num_cols, 0);
  for (unsigned i = 0; i < table->num_cols; ++i) {
    auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
    const String name = QuoteIdentifier(String::fromUtf8(col->name));
    definitions << name + QLatin1Char(' ') + DeclaredType(mdb, col);
    names << name;
    placeholders << QStringLiteral("?%1").arg(i + 1);
    if (col->col_type == MDB_OLE) {
      buffers[i].assign(kTextBindSize, '\0');  // libmdb keeps the OLE header here (and may fill bind_size)
      mdb_bind_column(table, i + 1, buffers[i].data(), &lengths[i]);
    } else if (!ReadsRawBytes(col->col_type)) {
      buffers[i].assign(kTextBindSize, '\0');
      mdb_bind_column(table, i + 1, buffers[i].data(), &lengths[i]);
    }
  }
  const String create = QStringLiteral("CREATE TABLE %1 (%2)").arg(QuoteIdentifier(tableName), definitions.join(QStringLiteral(", ")));
  ExecOrThrow(db, create.toUtf8().constData(), jetFileName);

  const String insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(QuoteIdentifier(tableName), names.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
  TSqliteStatement insert;
  if (sqlite3_prepare_v2(db, insertSql.toUtf8().constData(), -1, &insert.Stmt, nullptr) != SQLITE_OK)
    Fail(jetFileName, String::fromUtf8(sqlite3_errmsg(db)));

  unsigned rows = 0;
  while (mdb_fetch_row(table)) {
    sqlite3_reset(insert.Stmt);
    sqlite3_clear_bindings(insert.Stmt);
    for (unsigned i = 0; i < table->num_cols; ++i) {
      auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
      BindValue(mdb, col, buffers[i], insert.Stmt, static_cast<int>(i) + 1);
    }
    if (sqlite3_step(insert.Stmt) != SQLITE_DONE)
      Fail(jetFileName, Text(SqlConsts::SReasonTableFailed).arg(tableName, String::fromUtf8(sqlite3_errmsg(db))));
    ++rows;
  }
  // libmdb skips pages it cannot read; the count kept in the table definition tells.
  if (rows != table->num_rows)
    Fail(jetFileName, Text(SqlConsts::SReasonTableCut).arg(tableName, String::number(rows), String::number(table->num_rows)));
}

// The catalog is read from the system table MSysObjects; a truncated file loses rows of it
// silently, which would drop whole tables from the conversion.
void CheckCatalogComplete(MdbHandle* mdb, const String& jetFileName) {
  TMdbTableOwner owner;
  owner.Table = mdb_read_table_by_name(mdb, const_cast<gchar*>("MSysObjects"), MDB_ANY);
  if (!owner.Table) Fail(jetFileName, Text(SqlConsts::SReasonCatalogUnreadable));
  mdb_read_columns(owner.Table);
  mdb_rewind_table(owner.Table);
  unsigned rows = 0;
  while (mdb_fetch_row(owner.Table)) ++rows;
  if (rows != owner.Table->num_rows)
    Fail(jetFileName, Text(SqlConsts::SReasonCatalogCut).arg(rows).arg(owner.Table->num_rows));
}

void ConvertInto(const String& jetFileName, sqlite3* db) {
  TMdbHandleOwner jet;
  jet.Mdb = mdb_open(NativeName(jetFileName).constData(), MDB_NOFLAGS);
  if (!jet.Mdb) Fail(jetFileName, Text(SqlConsts::SReasonJetUnreadable));
  mdb_set_bind_size(jet.Mdb, kTextBindSize);
  GPtrArray* catalog = mdb_read_catalog(jet.Mdb, MDB_TABLE);
  if (!catalog) Fail(jetFileName, Text(SqlConsts::SReasonCatalogUnreadable));
  CheckCatalogComplete(jet.Mdb, jetFileName);
  ExecOrThrow(db, "BEGIN", jetFileName);
  for (unsigned i = 0; i < jet.Mdb->num_catalog; ++i) {
    auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(jet.Mdb->catalog, i));
    if (IsUserTable(entry)) ConvertTable(jet.Mdb, entry, db, jetFileName);
  }
  ExecOrThrow(db, "COMMIT", jetFileName);
}

void CheckJetShape(const String& fileName) {
  const THeader header = ReadHeader(fileName);
  const int version = static_cast<unsigned char>(header.Bytes[kJetVersionOffset]);
  const qint64 pageSize = version == MDB_VER_JET3 ? 2048 : 4096;
  const qint64 size = QFileInfo(fileName).size();
  // A Jet file is a whole number of pages, at least the header page and the catalog.
  if (size < 2 * pageSize || size % pageSize != 0)
    Fail(fileName, Text(SqlConsts::SReasonJetPages).arg(size).arg(pageSize));
}

// SQLite keeps the journal mode in the header: 2 at bytes 18 and 19 is WAL.
bool IsWalFile(const THeader& header) { return header.Size >= 20 && header.Bytes[18] == 2 && header.Bytes[19] == 2; }

// The files SQLite keeps beside the database under names of its own: the rollback journal, and
// the WAL log and its index, which SQLite looks for on every open, whatever the journal mode in
// the header. A link there would make SQLite take a file elsewhere for the journal (rolled back
// into the database, or written through the link), and a folder or FIFO there fails every open or
// write: either is named as what it is, before SQLite opens the database.
void CheckCompanionFiles(const String& fileName) {
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    const String companion = fileName + QLatin1String(suffix);
    const String obstacle = FolderFileObstacle(companion);
    if (!obstacle.isEmpty()) Fail(fileName, Text(SqlConsts::SReasonCompanionFile).arg(companion, obstacle));
  }
}

// Opened for writing wherever the file can be written: a journal that a writer stopped half-way
// left beside it is then rolled back by SQLite on the first read, as SQLite recovers it. The
// check itself only reads; without a journal to roll back the file keeps its bytes.
void CheckSqLite(const String& fileName, const TPreparedDatabaseFile& prepared) {
  TSqliteHandle handle;
  const auto refuse = [&fileName, &handle] { Fail(fileName, DatabaseFailureReason(fileName, handle.Db)); };
  if (OpenPreparedDatabase(fileName, prepared, false, &handle.Db) != SQLITE_OK) refuse();
  // Wait for another program's lock as the connection does.
  sqlite3_busy_timeout(handle.Db, kDatabaseBusyTimeoutMs);
  TSqliteStatement check;
  if (sqlite3_prepare_v2(handle.Db, "PRAGMA quick_check", -1, &check.Stmt, nullptr) != SQLITE_OK) refuse();
  if (sqlite3_step(check.Stmt) != SQLITE_ROW) refuse();
  const String verdict = String::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check.Stmt, 0)));
  if (verdict != QLatin1String("ok")) Fail(fileName, Text(SqlConsts::SReasonSQLiteDamaged).arg(verdict));
}

// The first "<name>.N" (N = 1, 2, ...) that does not exist.
String FreeNumberedName(const String& name) {
  String candidate = name + QStringLiteral(".1");
  for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
    candidate = name + QLatin1Char('.') + String::number(n);
  return candidate;
}

String UniqueBackupName(const String& fileName) {
  const String backup = JetBackupFileName(fileName);
  return QFileInfo::exists(backup) ? FreeNumberedName(backup) : backup;
}

}  // namespace

String JetBackupFileName(const String& fileName) { return fileName + QStringLiteral(".jet"); }

TDatabaseFileFormat DetectDatabaseFileFormat(const String& fileName) {
  const THeader header = ReadHeader(fileName);
  if (header.Format != dffUnknown) return header.Format;
  if (header.Size == 0) return dffEmpty;
  if (header.Size >= 16 && std::memcmp(header.Bytes, kSQLiteMagic, 16) == 0) return dffSQLite;
  if (header.Size >= 4 + qint64(sizeof kJetSignature) - 1 && std::memcmp(header.Bytes, kJetMagic, 4) == 0 &&
      std::memcmp(header.Bytes + 4, kJetSignature, sizeof kJetSignature - 1) == 0)
    return dffJet;
  return dffUnknown;
}

String DatabaseReadOnlyReason(const String& fileName) {
  const auto denied = [](const QByteArray& path, int mode) {
    return ::access(path.constData(), mode) != 0 && (errno == EACCES || errno == EROFS);
  };
  if (denied(NativeName(fileName), W_OK)) return Text(SqlConsts::SReasonFileReadOnly);
  const String folder = QFileInfo(fileName).absolutePath();
  // SQLite writes its journal beside the file: a folder it cannot write to makes it read-only.
  if (denied(NativeName(folder), W_OK | X_OK)) return Text(SqlConsts::SReasonFolderReadOnly).arg(folder);
  return String();
}

String DatabaseFailureReason(const String& fileName, int code, const String& detail) {
  const auto readOnlyReason = [&fileName] {
    const String reason = DatabaseReadOnlyReason(fileName);
    return reason.isEmpty() ? Text(SqlConsts::SReasonCannotWrite) : reason;
  };
  switch (code) {
    case SQLITE_READONLY_ROLLBACK:
      return Text(SqlConsts::SReasonUnfinishedWrite).arg(fileName + QStringLiteral("-journal"), readOnlyReason());
    case SQLITE_READONLY_RECOVERY:
      return Text(SqlConsts::SReasonWalReadOnly).arg(fileName + QStringLiteral("-wal"), readOnlyReason());
    case SQLITE_READONLY_DBMOVED:
      return Text(SqlConsts::SReasonMovedAway).arg(detail);
    default:
      break;
  }
  switch (code & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return Text(SqlConsts::SReasonSQLiteDamaged).arg(detail);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Text(SqlConsts::SReasonInUse).arg(detail);
    case SQLITE_READONLY:
      return Text(SqlConsts::SReasonReadOnlyRefused).arg(readOnlyReason(), detail);
    case SQLITE_CANTOPEN:
      return Text(SqlConsts::SReasonCannotOpen).arg(detail);
    case SQLITE_IOERR:
      return Text(SqlConsts::SReasonIoError).arg(detail);
    case SQLITE_FULL:
      return Text(SqlConsts::SReasonDiskFull).arg(detail);
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return Text(SqlConsts::SReasonNoAccess).arg(detail);
    case SQLITE_NOMEM:
      return Text(SqlConsts::SReasonOutOfMemory).arg(detail);
    default:
      return Text(SqlConsts::SReasonSQLiteFailed).arg(detail);
  }
}

String DatabaseFailureReason(const String& fileName, sqlite3* db) {
  const int code = sqlite3_extended_errcode(db);
  String detail = String::fromUtf8(sqlite3_errmsg(db));
  // SQLite's own text for a failed system call does not say which failure it was.
  const int primary = code & 0xFF;
  if ((primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_FULL) && db != nullptr &&
      sqlite3_system_errno(db) != 0)
    detail += QStringLiteral(": ") + SystemReason(sqlite3_system_errno(db));
  return DatabaseFailureReason(fileName, code, detail);
}

int OpenPreparedDatabase(const String& fileName, const TPreparedDatabaseFile& prepared, bool readOnly,
                         sqlite3** handle) {
  const bool reading = readOnly || !prepared.ReadOnlyReason.isEmpty();
  if (!prepared.Immutable)
    return sqlite3_open_v2(NativeName(fileName).constData(), handle,
                           reading ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, nullptr);
  // No journal holds pending changes and the index cannot be made: the file alone is the database.
  const QByteArray uri = QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()).toEncoded() + "?immutable=1";
  return sqlite3_open_v2(uri.constData(), handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
}

namespace {

void ConvertInProcess(const String& jetFileName, const QByteArray& target) {
  TSqliteHandle handle;
  if (sqlite3_open_v2(target.constData(), &handle.Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    Fail(jetFileName, Text(SqlConsts::SReasonCannotCreate)
                          .arg(String::fromLocal8Bit(target), String::fromUtf8(sqlite3_errmsg(handle.Db))));
  ConvertInto(jetFileName, handle.Db);
}

int gConversionSeconds = 600;

// libmdb trusts the file it reads: a damaged Jet file can make it read out of bounds or loop.
// The conversion therefore runs in a child process; the parent only reads its verdict.
void ConvertIsolated(const String& jetFileName, const QByteArray& target) {
  int channel[2];
  if (::pipe(channel) != 0) Fail(jetFileName, SystemReason(errno));
  const pid_t child = ::fork();
  if (child < 0) {
    const int error = errno;
    ::close(channel[0]);
    ::close(channel[1]);
    Fail(jetFileName, SystemReason(error));
  }
  if (child == 0) {
    ::close(channel[0]);
    int status = 0;
    QByteArray message;
    try {
      ConvertInProcess(jetFileName, target);
    } catch (const Exception& e) {
      message = e.GetMessage().toUtf8();
      status = 1;
    } catch (...) {
      status = 2;
    }
    for (qsizetype done = 0; done < message.size();) {
      const ssize_t n = ::write(channel[1], message.constData() + done, size_t(message.size() - done));
      if (n <= 0) break;
      done += n;
    }
    ::_exit(status);
  }
  ::close(channel[1]);
  // The child holds the pipe open until it ends, so its end of file is the verdict's end. A
  // damaged file can make libmdb loop for ever: past the time limit the child is stopped.
  const int limitSeconds = gConversionSeconds;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
  QByteArray message;
  char chunk[512];
  bool timedOut = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd wait{channel[0], POLLIN, 0};
    const int ready = ::poll(&wait, 1, int(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    const ssize_t n = ::read(channel[0], chunk, sizeof chunk);
    if (n > 0) {
      message.append(chunk, n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  ::close(channel[0]);
  int status = 0;
  if (timedOut) {
    ::kill(child, SIGKILL);
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    Fail(jetFileName, Text(SqlConsts::SReasonConversionTimeout).arg(limitSeconds));
  }
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) Fail(jetFileName, SystemReason(errno));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 1 && !message.isEmpty()) throw EDatabaseFileError(String::fromUtf8(message));
  Fail(jetFileName, Text(SqlConsts::SReasonConversionAborted)
                        .arg(WIFSIGNALED(status) ? QStringLiteral("signal %1").arg(WTERMSIG(status))
                                                 : QStringLiteral("exit code %1").arg(WEXITSTATUS(status))));
}

}  // namespace

void SetJetConversionTimeLimit(int seconds) { gConversionSeconds = std::max(1, seconds); }

void ConvertJetToSQLite(const String& jetFileName, const String& sqliteFileName) {
  CheckJetShape(jetFileName);
  if (QFileInfo::exists(sqliteFileName)) Fail(jetFileName, Text(SqlConsts::SReasonInTheWay).arg(sqliteFileName));
  const QByteArray target = NativeName(sqliteFileName);
  try {
    ConvertIsolated(jetFileName, target);
  } catch (...) {
    ::unlink(target.constData());
    ::unlink((target + "-journal").constData());
    throw;
  }
}

namespace {

// A WAL-mode file that can only be read: SQLite would need its "-shm" index and "-wal" journal
// beside it, which it cannot make in a read-only folder and would leave behind beside a read-only
// file. Without a journal holding changes the file alone is complete and is read as it stands; a
// journal holding changes that SQLite cannot index is named as the reason.
void PrepareReadOnlyWal(const String& fileName, TPreparedDatabaseFile& prepared) {
  const String wal = fileName + QStringLiteral("-wal");
  if (QFileInfo(wal).size() == 0) {
    prepared.Immutable = true;
    return;
  }
  const String folder = QFileInfo(fileName).absolutePath();
  if (!QFileInfo::exists(fileName + QStringLiteral("-shm")) &&
      ::access(NativeName(folder).constData(), W_OK | X_OK) != 0)
    Fail(fileName, Text(SqlConsts::SReasonWalReadOnly).arg(wal, prepared.ReadOnlyReason));
}

// Moves an earlier "<name>.converting" (an interrupted run, or something of the user's) aside.
void KeepAside(const String& temporary) {
  if (!QFileInfo::exists(temporary) && !QFileInfo(temporary).isSymLink()) return;
  const String aside = FreeNumberedName(temporary);
  if (::rename(NativeName(temporary).constData(), NativeName(aside).constData()) != 0)
    Fail(temporary, Text(SqlConsts::SReasonKeepAside).arg(temporary, aside, SystemReason(errno)));
}

}  // namespace

TPreparedDatabaseFile PrepareDatabaseFile(const String& fileName) {
  const THeader header = ReadHeader(fileName);
  TPreparedDatabaseFile prepared;
  switch (DetectDatabaseFileFormat(fileName)) {
    case dffMissing:
      Fail(fileName, Text(SqlConsts::SReasonMissing));
    case dffUnreadable:
      Fail(fileName, Text(SqlConsts::SReasonNoAccess).arg(SystemReason(header.Error)));
    case dffSpecial:
      Fail(fileName, Text(SqlConsts::SReasonSpecial).arg(FileKindText(header.Mode)));
    case dffEmpty:
      Fail(fileName, Text(SqlConsts::SReasonEmpty));
    case dffUnknown:
      Fail(fileName, Text(SqlConsts::SReasonForeign));
    case dffSQLite:
      prepared.ReadOnlyReason = DatabaseReadOnlyReason(fileName);
      CheckCompanionFiles(fileName);
      if (!prepared.ReadOnlyReason.isEmpty() && IsWalFile(header)) PrepareReadOnlyWal(fileName, prepared);
      CheckSqLite(fileName, prepared);
      return prepared;
    case dffJet: break;
  }
  // The converted file is opened under the same name, beside the same journal.
  CheckCompanionFiles(fileName);
  // Converting replaces the file: the user's read-only mark forbids it.
  const String readOnly = DatabaseReadOnlyReason(fileName);
  if (!readOnly.isEmpty()) Fail(fileName, Text(SqlConsts::SReasonJetReadOnly).arg(readOnly));
  // Convert beside the original, then swap: the original stays under its backup name.
  const String temporary = fileName + QStringLiteral(".converting");
  KeepAside(temporary);
  ConvertJetToSQLite(fileName, temporary);
  // The converted file takes the original's permissions, not the process's defaults.
  if (::chmod(NativeName(temporary).constData(), header.Mode & 07777) != 0) {
    const int error = errno;
    ::unlink(NativeName(temporary).constData());
    Fail(fileName, SystemReason(error));
  }
  const String backup = UniqueBackupName(fileName);
  if (::link(NativeName(fileName).constData(), NativeName(backup).constData()) != 0) {
    const int error = errno;
    ::unlink(NativeName(temporary).constData());
    Fail(fileName, Text(SqlConsts::SReasonCannotKeepOriginal).arg(backup, SystemReason(error)));
  }
  if (::rename(NativeName(temporary).constData(), NativeName(fileName).constData()) != 0) {
    const int error = errno;
    ::unlink(NativeName(backup).constData());
    ::unlink(NativeName(temporary).constData());
    Fail(fileName, Text(SqlConsts::SReasonCannotReplace).arg(SystemReason(error)));
  }
  prepared.Converted = true;
  return prepared;
}

void CreateSQLiteDatabaseFile(const String& fileName, const String& sql) {
  if (QFileInfo::exists(fileName))
    throw EDatabaseFileError(QString::fromUtf8(SqlConsts::SDatabaseExists).arg(fileName));
  sqlite3* handle = nullptr;
  const int opened = sqlite3_open_v2(QFile::encodeName(fileName).constData(), &handle,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  String reason;
  if (opened == SQLITE_OK) {
    char* message = nullptr;
    if (sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
      reason = String::fromUtf8(message ? message : SqlConsts::SReasonUnknownError);
      sqlite3_free(message);
    }
  } else {
    reason = String::fromUtf8(sqlite3_errmsg(handle));
  }
  sqlite3_close(handle);
  if (reason.isEmpty())
    return;
  QFile::remove(fileName);
  throw EDatabaseFileError(QString::fromUtf8(SqlConsts::SCannotCreateDatabase).arg(fileName, reason));
}
