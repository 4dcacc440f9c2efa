// Helpers of the data module's tests: run folder, target windows, exit hook, SQL on the copy.
#include "DataModuleTestSupport.h"

#include "classes/FormResource.h"
#include "sql/ADODB.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// One column for AddTable; Size is the text length and stays 0 for the numeric and boolean
// columns.
struct TColumn {
  std::string Name;
  TFieldType Type;
  int Size;
};

// Nk, Zk, Hk for k = 1..count with the given text sizes.
std::vector<TColumn> ParamColumns(int count, int nameSize, int hintSize) {
  std::vector<TColumn> columns;
  for (int k = 1; k <= count; ++k) {
    for (const char* prefix : {"N", "Z", "H"}) {
      // Z columns hold values as floats, while N and H hold text. For example, ParamColumns(2,
      // 200, 100) yields N1 (200), Z1 (0), H1 (100), N2, Z2, H2 in that order.
      const TFieldType type = prefix[0] == 'Z' ? ftFloat : ftString;
      const int size = prefix[0] == 'N' ? nameSize : prefix[0] == 'H' ? hintSize : 0;
      columns.push_back({prefix + std::to_string(k), type, size});
    }
  }
  return columns;
}

// The table is owned by the form and named, so it can be found through FindComponent.
// CreateDataSet runs only after every field definition is added, so the dataset opens with all the
// columns. The returned pointer may be dropped because the form deletes the table.
TMemTableEh* AddTable(TComponent* form, const char* name, const std::vector<TColumn>& columns) {
  auto* table = new TMemTableEh(form);
  table->SetName(String::fromLatin1(name));
  for (const TColumn& c : columns) table->GetFieldDefs()->Add(String::fromStdString(c.Name), c.Type, c.Size);
  table->CreateDataSet();
  return table;
}

// Builds 36 columns: N1..N6 and H1..H6, the four captions, then On, Off, EnbD and EnbZ for sensor
// 0 (no suffix) and for sensors 1 to 4.
std::vector<TColumn> SensorTableColumns() {
  std::vector<TColumn> columns;
  auto add = [&](const std::string& name, TFieldType type, int size) { columns.push_back({name, type, size}); };
  for (int k = 1; k <= 6; ++k) {
    add("N" + std::to_string(k), ftString, 200);
    add("H" + std::to_string(k), ftString, 200);
  }
  add("NOn", ftString, 20);
  add("NOff", ftString, 20);
  add("NEnb", ftString, 20);
  add("NEnbZ", ftString, 10);
  for (int s = 0; s <= 4; ++s) {
    const std::string x = s == 0 ? "" : std::to_string(s);
    // Sensor 0 keeps whole degrees; the channels take fractions.
    add("On" + x, s == 0 ? ftInteger : ftFloat, 0);
    add("Off" + x, s == 0 ? ftInteger : ftFloat, 0);
    add("EnbD" + x, ftBoolean, 0);
    add("EnbZ" + x, ftBoolean, 0);
  }
  return columns;
}

// Builds 20 columns: minD, maxD, Enb and IzmD for sensor 0 without a suffix, then minD1 to IzmD4;
// only Enb is boolean.
std::vector<TColumn> MainSensorColumns() {
  std::vector<TColumn> columns;
  for (int s = 0; s <= 4; ++s) {
    const std::string x = s == 0 ? "" : std::to_string(s);
    for (const char* prefix : {"minD", "maxD", "Enb", "IzmD"}) {
      const TFieldType type = std::string(prefix) == "Enb" ? ftBoolean : ftFloat;
      columns.push_back({prefix + x, type, 0});
    }
  }
  return columns;
}

}  // namespace

TParamWindows::TParamWindows() {
  // The database classes are registered before any component of this helper is made.
  RegisterMdbClasses();
  FMainForm = new TComponent(Application);
  FMainForm->SetName(QStringLiteral("FMain"));
  FSettingsForm = new TComponent(Application);
  FSettingsForm->SetName(QStringLiteral("FFlash"));
  AddTable(FMainForm, "mtDT", MainSensorColumns());
  AddTable(FSettingsForm, "mtKorIzm", ParamColumns(7, 200, 100));
  AddTable(FSettingsForm, "mtKorIzm2", ParamColumns(7, 200, 100));
  AddTable(FSettingsForm, "mtParReg", ParamColumns(11, 200, 250));
  AddTable(FSettingsForm, "mtParZ", ParamColumns(11, 200, 200));
  AddTable(FSettingsForm, "mtCEE", ParamColumns(1, 200, 250));
  AddTable(FSettingsForm, "mtPrr", ParamColumns(7, 200, 200));
  AddTable(FSettingsForm, "mtKfVU", ParamColumns(7, 200, 200));
  AddTable(FSettingsForm, "mtParT", SensorTableColumns());
  AddTable(FSettingsForm, "mtInf", ParamColumns(3, 200, 200));
  FSyncModes = new TRadioGroup(FSettingsForm);
  FSyncModes->SetName(QStringLiteral("gRegS"));
  for (const char* item : {"Один", "Ведущий", "Ведомый"}) FSyncModes->GetItems()->Add(String::fromUtf8(item));
  // The group starts at item 1, so a load that picks another item shows up as a change.
  FSyncModes->SetItemIndex(1);
}

TParamWindows::~TParamWindows() {
  // The tables and the radio group are owned by these two forms, so deleting the forms removes
  // them too.
  delete FSettingsForm;
  delete FMainForm;
}

// The settings form is searched first, so a name present in both forms gives its table. A missing
// name, or a component that is no TMemTableEh, gives nullptr.
TMemTableEh* TParamWindows::Table(const char* name) const {
  const String tableName = String::fromLatin1(name);
  TComponent* found = FSettingsForm->FindComponent(tableName);
  if (found == nullptr) found = FMainForm->FindComponent(tableName);
  return dynamic_cast<TMemTableEh*>(found);
}

TRunFolder::TRunFolder(bool withDatabase, const String& subFolder) {
  EXPECT_TRUE(FRoot.isValid());
  QDir root(FRoot.path());
  String folder = FRoot.path();
  if (!subFolder.isEmpty()) {
    EXPECT_TRUE(root.mkdir(subFolder));
    folder = root.filePath(subFolder);
  }
  // FilePath appends names straight after this '/'.
  FPath = folder + QLatin1Char('/');
  if (withDatabase) {
    EXPECT_TRUE(QFile::copy(QStringLiteral(STATION_REFERENCE_DB), FilePath("BD.mdb")));
    // The copy is made owner-readable and writable whatever mode the reference file has, so the
    // module and ExecSql can write it.
    QFile::setPermissions(FilePath("BD.mdb"), QFile::ReadOwner | QFile::WriteOwner);
  }
  // Saved so the destructor can return to the folder the test started in.
  FPreviousFolder = QDir::currentPath();
  EXPECT_TRUE(QDir::setCurrent(folder));
  FDialogs = std::make_unique<TDialogAnswerQueue>();
  // Up to eight boxes are answered with IDOK.
  for (int i = 0; i < 8; ++i) FDialogs->Push(IDOK);
  SetExitHandler([](int) {});
}

TRunFolder::~TRunFolder() {
  // The steps undo the constructor in reverse. Leaving the folder here matters because FRoot
  // deletes the temporary folder only after this body, and the process must not still be inside
  // it.
  SetExitHandler({});
  FDialogs.reset();
  QDir::setCurrent(FPreviousFolder);
}

void TRunFolder::ExecSql(const String& sql) const {
  TADOConnection connection(nullptr);
  connection.SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + FilePath("BD.mdb"));
  connection.Open();
  // The text is cut at every ';', so a semicolon inside a literal would split a statement.
  // SkipEmptyParts drops only zero-length pieces, and the trimmed check also skips blanks. For
  // example, "A; ;B" runs A and B.
  for (const String& statement : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (!statement.trimmed().isEmpty()) connection.Execute(statement);
}

int CreateDataModule(std::unique_ptr<TDM>& module) {
  try {
    // If the constructor throws, make_unique never assigns, so module keeps its old value.
    // Exceptions other than EProgramExit pass to the caller.
    module = std::make_unique<TDM>(nullptr);
  } catch (const EProgramExit& exit) {
    return exit.Code;
  }
  return -1;
}

QByteArray FileContents(const String& path) {
  QFile file(path);
  // A missing file and an empty one both give an empty array.
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  return file.readAll();
}

void WriteFileContents(const String& path, const QByteArray& bytes) {
  QFile file(path);
  // ASSERT returns only from this helper; the calling test goes on unless it checks HasFailure.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray LinkFileBytes(const QStringList& lines) {
  // Each UTF-16 unit is written low byte first after the FF FE mark. For example, "A" gives 41 00,
  // then 0D 00 0A 00.
  QByteArray bytes("\xFF\xFE", 2);
  for (const String& line : lines) {
    for (QChar c : line + QStringLiteral("\r\n")) {
      bytes.append(char(c.unicode() & 0xFF));
      bytes.append(char(c.unicode() >> 8));
    }
  }
  return bytes;
}

String ExpectedInitString(const String& folder) {
  // %1 takes a folder ending in '/', such as GetPath(), so "BD.mdb" joins it directly.
  return QStringLiteral(
             "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1BD.mdb;Mode=Share Deny None;Extended "
             "Properties=\"\";Persist Security Info=False;Jet OLEDB:System database=\"\";Jet OLEDB:Registry "
             "Path=\"\";Jet OLEDB:Database Password=\"\";Jet OLEDB:Engine Type=5;Jet OLEDB:Database Locking "
             "Mode=1;Jet OLEDB:Global Partial Bulk Ops=2;Jet OLEDB:Global Bulk Transactions=1;Jet OLEDB:New "
             "Database Password=\"\";Jet OLEDB:Create System Database=False;Jet OLEDB:Encrypt "
             "Database=False;Jet OLEDB:Don't Copy Locale on Compact=False;Jet OLEDB:Compact Without Replica "
             "Repair=False;Jet OLEDB:SFP=False")
      .arg(folder);
}
