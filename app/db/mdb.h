// The data module: the program's one connection to the reference database "BD.mdb" and every
// dataset over it (description tables, prototypes, sensor channels, characteristic points and code
// tables, the scratch query). It is built from its form resource (app/forms/DM.dfm); creating it
// connects through the data-link file "Connect.udl" of the current folder, opens thirteen tables
// in a fixed order and loads the parameters' names, default values and hints into the tables of
// the main and settings windows. The other windows reach the datasets through the global DM and
// never open, close or re-create the connection.
//
// Fatal start-up failures (no database, a data-link file that cannot be written) show an error
// box, written to standard error as well, and end the process with exit code 1 (ExitProgram).
#pragma once

#include "db/DataSet.h"
#include "db/DataSource.h"
#include "sql/ADODB.h"
#include "ui/Forms.h"

#include <QStringList>

class TCustomRadioGroup;

/// A row of a description table that the settings window needs and "BD.mdb" does not give
/// whole: missing altogether, or with these needed columns empty.
struct TMissingReference {
  String Table;
  String Row;  // the designation
  bool RowMissing = false;
  QStringList Columns;
};

class TDM : public TDataModule {
  Q_GADGET PUBLISHED_CLASS

public:
  /// Reads the form resource (which connects, see ADOConBeforeConnect) and runs DataModuleCreate.
  explicit TDM(TComponent* aOwner);
  ~TDM() override;

  /// BeforeConnect of ADOCon: makes sure "Connect.udl" exists and names the current folder's
  /// "BD.mdb", and sets the connection string from it. Ends the process on a fatal failure.
  Q_INVOKABLE void ADOConBeforeConnect(TObject* sender);
  /// OnCreate: opens the thirteen tables in their order and loads the parameter tables.
  Q_INVOKABLE void DataModuleCreate(TObject* sender);
  /// OnCalcFields of tProt: "Synh" shows the prototype's synchronisation mode.
  // The form resource binds the handler by this given name.
  Q_INVOKABLE void tProtCalcFields(TDataSet* dataSet);  // NOLINT(readability-identifier-naming)

  /// Loads names, default values and hints of the stored parameters into the main window FMain
  /// and the settings window FFlash, found among the application's components by name.
  void LoadParamTables();
  /// The same into the given windows; their tables are found by their component names.
  void LoadParamTables(TComponent* mainForm, TComponent* settingsForm);

  // ---- components of the form resource ----
  TADOConnection* ADOCon = nullptr;
  TADOTable* tParZ2 = nullptr;      // "ПарамЗащит2", the sensor limits for the main window
  TADOTable* tKorIzm = nullptr;     // "КорИзмер"
  TADOTable* tParReg = nullptr;     // "ПарамРег"
  TADOTable* tParZ = nullptr;       // "ПарамЗащит"
  TADOTable* tCEE = nullptr;        // "КоэфСчЭЭ"
  TADOTable* tParT = nullptr;       // "ПарамЗащит2" again, for the settings window
  TADOTable* tPrr = nullptr;        // "ПрочУст"
  TADOTable* tRegS = nullptr;       // "РежСинхр"
  TADOTable* tKfVU = nullptr;       // "КоэфВУ"
  TADOTable* tProt = nullptr;       // "Прототипы", ordered by type and synchronisation mode
  TADOTable* tParamDat = nullptr;   // "ПарамДат", the temperature channels
  TADOTable* tDatchik = nullptr;    // "Датчик", points of the current channel's sensor type
  TADOTable* tKodDatTem = nullptr;  // "КодДатТемп", the current channel's code table
  // The component's given name.
  TADOQuery* qTest = nullptr;  // NOLINT(readability-identifier-naming)
  TADOTable* tRest = nullptr;  // "Прототипы" read-only, never opened here
  TDataSource* dsParamDat = nullptr;
  TDataSource* dsDatchik = nullptr;
  TDataSource* dsKodDatTem = nullptr;

  /// The thirteen tables in the order DataModuleCreate opens them.
  std::vector<TADOTable*> OpenOrder() const;
  /// What the last LoadParamTables needed and the database did not give, one text a value
  /// (table, row and column), in the order met; also written to standard error.
  const QStringList& MissingValues() const { return FMissingValues; }
  /// The same as the start-up's box says it: one line a table naming its rows and their empty
  /// columns; empty when nothing is missing.
  String MissingValuesReport() const;

private:
  void BindComponents();
  // The steps of ADOConBeforeConnect.
  void CheckDatabaseExists(const String& folder);
  void WriteLinkFile(const String& folder);
  String ScratchDataSource(const String& folder);

  String FLinkInitString;         // "Provider" of the data-link file, only while connecting
  bool FLinkWritten = false;      // "Connect.udl" is written at most once per start
  QStringList FMissingValues;
  QList<TMissingReference> FMissingReferences;
};

/// The data module, set when the start-up creates it.
extern TDM* DM;

/// Registers TDM and the classes its form resource declares with the class registry (done once).
void RegisterMdbClasses();
