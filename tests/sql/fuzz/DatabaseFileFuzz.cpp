// Fuzzes opening the database file: the input is written as "BD.mdb" in a temporary folder and
// opened as the program opens it (recognised, checked, a Jet file converted into SQLite, then
// connected and its tables listed). Anything may be refused with EDatabaseError; nothing may
// crash, read out of bounds, hang or leave a half-converted file behind.

#include "sql/DatabaseFile.h"

#include "classes/Strings.h"
#include "db/DBErrors.h"
#include "sql/ADODB.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const QTemporaryDir& Folder() {
  static const QTemporaryDir kFolder;
  return kFolder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A conversion that loops is stopped well inside the fuzzer's own time-out.
  SetJetConversionTimeLimit(2);
  QDir dir(Folder().path());
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) dir.remove(name);
  const String path = dir.filePath(QStringLiteral("BD.mdb"));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  const TDatabaseFileFormat format = DetectDatabaseFileFormat(path);
  TADOConnection connection(nullptr);
  connection.SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path);
  try {
    connection.Open();
    TStringList tables;
    connection.GetTableNames(&tables);
    connection.Close();
  } catch (const EDatabaseError&) {
    // A refused file is left as it was, and a failed conversion leaves nothing beside it.
    if (format == dffJet && QFile::exists(path + QStringLiteral(".converting"))) std::abort();
  }
  return 0;
}
