// Recognition, checking and Jet conversion of the database file (see DatabaseFile.h).

#include "sql/DatabaseFile.h"

#include <mdbtools.h>
#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <memory>
#include <signal.h>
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
  throw EDatabaseFileError(QString::fromUtf8("Файл базы данных \"%1\" не может быть открыт: %2").arg(fileName, reason));
}

String SystemReason(int error) { return String::fromLocal8Bit(std::strerror(error)); }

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
  if (!owner.Table) Fail(jetFileName, QString::fromUtf8("не читается таблица \"%1\"").arg(String::fromUtf8(entry->object_name)));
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
      Fail(jetFileName, QString::fromUtf8("таблица \"%1\": %2").arg(tableName, String::fromUtf8(sqlite3_errmsg(db))));
    ++rows;
  }
  // libmdb skips pages it cannot read; the count kept in the table definition tells.
  if (rows != table->num_rows)
    Fail(jetFileName, QString::fromUtf8("файл Jet обрезан или поврежден: в таблице \"%1\" прочитано строк %2 из %3")
                          .arg(tableName).arg(rows).arg(table->num_rows));
}

// The catalog is read from the system table MSysObjects; a truncated file loses rows of it
// silently, which would drop whole tables from the conversion.
void CheckCatalogComplete(MdbHandle* mdb, const String& jetFileName) {
  TMdbTableOwner owner;
  owner.Table = mdb_read_table_by_name(mdb, const_cast<gchar*>("MSysObjects"), MDB_ANY);
  if (!owner.Table) Fail(jetFileName, QString::fromUtf8("не читается каталог таблиц файла Jet (файл поврежден или обрезан)"));
  mdb_read_columns(owner.Table);
  mdb_rewind_table(owner.Table);
  unsigned rows = 0;
  while (mdb_fetch_row(owner.Table)) ++rows;
  if (rows != owner.Table->num_rows)
    Fail(jetFileName, QString::fromUtf8("файл Jet обрезан или поврежден: в каталоге прочитано строк %1 из %2")
                          .arg(rows).arg(owner.Table->num_rows));
}

void ConvertInto(const String& jetFileName, sqlite3* db) {
  TMdbHandleOwner jet;
  jet.Mdb = mdb_open(NativeName(jetFileName).constData(), MDB_NOFLAGS);
  if (!jet.Mdb) Fail(jetFileName, QString::fromUtf8("файл Jet не читается (поврежден или обрезан)"));
  mdb_set_bind_size(jet.Mdb, kTextBindSize);
  GPtrArray* catalog = mdb_read_catalog(jet.Mdb, MDB_TABLE);
  if (!catalog) Fail(jetFileName, QString::fromUtf8("не читается каталог таблиц файла Jet (файл поврежден или обрезан)"));
  CheckCatalogComplete(jet.Mdb, jetFileName);
  ExecOrThrow(db, "BEGIN", jetFileName);
  for (unsigned i = 0; i < jet.Mdb->num_catalog; ++i) {
    auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(jet.Mdb->catalog, i));
    if (IsUserTable(entry)) ConvertTable(jet.Mdb, entry, db, jetFileName);
  }
  ExecOrThrow(db, "COMMIT", jetFileName);
}

// Reads the first bytes of a file; -1 when it cannot be opened.
qint64 ReadHeader(const String& fileName, char* buffer, qint64 size) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  return file.read(buffer, size);
}

void CheckJetShape(const String& fileName) {
  char header[32] = {};
  ReadHeader(fileName, header, sizeof header);
  const int version = static_cast<unsigned char>(header[kJetVersionOffset]);
  const qint64 pageSize = version == MDB_VER_JET3 ? 2048 : 4096;
  const qint64 size = QFileInfo(fileName).size();
  // A Jet file is a whole number of pages, at least the header page and the catalog.
  if (size < 2 * pageSize || size % pageSize != 0)
    Fail(fileName, QString::fromUtf8("файл Jet обрезан (%1 байт - не целое число страниц по %2 байт)").arg(size).arg(pageSize));
}

void CheckSqLite(const String& fileName) {
  // Any failure here means the file cannot serve as the database: name it as damage.
  const auto damaged = [&fileName](const String& reason) {
    Fail(fileName, QString::fromUtf8("файл SQLite поврежден или обрезан (%1)").arg(reason));
  };
  TSqliteHandle handle;
  if (sqlite3_open_v2(NativeName(fileName).constData(), &handle.Db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    damaged(String::fromUtf8(sqlite3_errmsg(handle.Db)));
  TSqliteStatement check;
  if (sqlite3_prepare_v2(handle.Db, "PRAGMA quick_check", -1, &check.Stmt, nullptr) != SQLITE_OK)
    damaged(String::fromUtf8(sqlite3_errmsg(handle.Db)));
  if (sqlite3_step(check.Stmt) != SQLITE_ROW) damaged(String::fromUtf8(sqlite3_errmsg(handle.Db)));
  const String verdict = String::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check.Stmt, 0)));
  if (verdict != QLatin1String("ok")) damaged(verdict);
}

String UniqueBackupName(const String& fileName) {
  String candidate = JetBackupFileName(fileName);
  for (int n = 1; QFileInfo::exists(candidate); ++n) candidate = JetBackupFileName(fileName) + QLatin1Char('.') + String::number(n);
  return candidate;
}

}  // namespace

String JetBackupFileName(const String& fileName) { return fileName + QStringLiteral(".jet"); }

TDatabaseFileFormat DetectDatabaseFileFormat(const String& fileName) {
  if (!QFileInfo::exists(fileName)) return dffMissing;
  char header[32] = {};
  const qint64 got = ReadHeader(fileName, header, sizeof header);
  if (got <= 0) return got == 0 ? dffEmpty : dffUnknown;
  if (got >= 16 && std::memcmp(header, kSQLiteMagic, 16) == 0) return dffSQLite;
  if (got >= 4 + qint64(sizeof kJetSignature) - 1 && std::memcmp(header, kJetMagic, 4) == 0 &&
      std::memcmp(header + 4, kJetSignature, sizeof kJetSignature - 1) == 0)
    return dffJet;
  return dffUnknown;
}

namespace {

void ConvertInProcess(const String& jetFileName, const QByteArray& target) {
  TSqliteHandle handle;
  if (sqlite3_open_v2(target.constData(), &handle.Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    Fail(jetFileName, QString::fromUtf8("не могу создать \"%1\": %2")
                          .arg(String::fromLocal8Bit(target), String::fromUtf8(sqlite3_errmsg(handle.Db))));
  ConvertInto(jetFileName, handle.Db);
}

const int kConversionSeconds = 600;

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
  QByteArray message;
  char chunk[512];
  for (;;) {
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
  for (int waited = 0;; ++waited) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) Fail(jetFileName, SystemReason(errno));
    if (waited >= kConversionSeconds * 100) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      Fail(jetFileName, QString::fromUtf8("файл Jet поврежден: преобразование не закончилось за %1 с").arg(kConversionSeconds));
    }
    ::usleep(10000);
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 1 && !message.isEmpty()) throw EDatabaseFileError(String::fromUtf8(message));
  Fail(jetFileName, QString::fromUtf8("файл Jet поврежден: его чтение прервано (%1)")
                        .arg(WIFSIGNALED(status) ? QStringLiteral("signal %1").arg(WTERMSIG(status))
                                                 : QStringLiteral("exit code %1").arg(WEXITSTATUS(status))));
}

}  // namespace

void ConvertJetToSQLite(const String& jetFileName, const String& sqliteFileName) {
  CheckJetShape(jetFileName);
  if (QFileInfo::exists(sqliteFileName)) Fail(jetFileName, QString::fromUtf8("преобразованию мешает файл \"%1\"").arg(sqliteFileName));
  const QByteArray target = NativeName(sqliteFileName);
  try {
    ConvertIsolated(jetFileName, target);
  } catch (...) {
    ::unlink(target.constData());
    ::unlink((target + "-journal").constData());
    throw;
  }
}

bool PrepareDatabaseFile(const String& fileName) {
  switch (DetectDatabaseFileFormat(fileName)) {
    case dffMissing: Fail(fileName, QString::fromUtf8("файл не найден"));
    case dffEmpty: Fail(fileName, QString::fromUtf8("файл пуст"));
    case dffUnknown: Fail(fileName, QString::fromUtf8("файл не является базой данных SQLite или Jet"));
    case dffSQLite: CheckSqLite(fileName); return false;
    case dffJet: break;
  }
  // Convert beside the original, then swap: the original stays under its backup name.
  const String temporary = fileName + QStringLiteral(".converting");
  ::unlink(NativeName(temporary).constData());  // left over from an interrupted run, never user data
  ConvertJetToSQLite(fileName, temporary);
  const String backup = UniqueBackupName(fileName);
  if (::link(NativeName(fileName).constData(), NativeName(backup).constData()) != 0) {
    const int error = errno;
    ::unlink(NativeName(temporary).constData());
    Fail(fileName, QString::fromUtf8("не могу сохранить исходный файл как \"%1\": %2").arg(backup, SystemReason(error)));
  }
  if (::rename(NativeName(temporary).constData(), NativeName(fileName).constData()) != 0) {
    const int error = errno;
    ::unlink(NativeName(backup).constData());
    ::unlink(NativeName(temporary).constData());
    Fail(fileName, QString::fromUtf8("не могу заменить его преобразованным файлом: %1").arg(SystemReason(error)));
  }
  return true;
}

void CreateSQLiteDatabaseFile(const String& fileName, const String& sql) {
  if (QFileInfo::exists(fileName))
    throw EDatabaseFileError(QStringLiteral("Cannot create database \"%1\": the file exists").arg(fileName));
  sqlite3* handle = nullptr;
  const int opened = sqlite3_open_v2(QFile::encodeName(fileName).constData(), &handle,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  String reason;
  if (opened == SQLITE_OK) {
    char* message = nullptr;
    if (sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
      reason = String::fromUtf8(message ? message : "unknown error");
      sqlite3_free(message);
    }
  } else {
    reason = String::fromUtf8(sqlite3_errmsg(handle));
  }
  sqlite3_close(handle);
  if (reason.isEmpty())
    return;
  QFile::remove(fileName);
  throw EDatabaseFileError(QStringLiteral("Cannot create database \"%1\": %2").arg(fileName, reason));
}
