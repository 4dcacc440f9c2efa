// The data module: the program's one connection to the reference database "BD.mdb" and every
// dataset over it (description tables, prototypes, sensor channels, characteristic points and code
// tables, the scratch query). It is built from its form resource (app/forms/DM.dfm); creating it
// connects through the data-link file "Connect.udl" of the current folder, opens thirteen tables
// in a fixed order and loads the parameters' names, default values and hints into the tables of
// the main and settings windows. The other windows reach the datasets through the global DM and
// never open, close or re-create the connection.
//
// Fatal start-up failures (no database, a data-link file that cannot be written) show an error
// box, write it to standard error as "caption: text" and end the process with exit code 1.
#pragma once

#include <functional>

#include "db/DataSet.h"
#include "db/DataSource.h"
#include "sql/ADODB.h"
#include "ui/Forms.h"

class TCustomRadioGroup;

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

  TADOConnection* GetADOCon() const { return FADOCon; }
  TADOTable* GetTParZ2() const { return FTParZ2; }
  TADOTable* GetTKorIzm() const { return FTKorIzm; }
  TADOTable* GetTParReg() const { return FTParReg; }
  TADOTable* GetTParZ() const { return FTParZ; }
  TADOTable* GetTCEE() const { return FTCEE; }
  TADOTable* GetTParT() const { return FTParT; }
  TADOTable* GetTPrr() const { return FTPrr; }
  TADOTable* GetTRegS() const { return FTRegS; }
  TADOTable* GetTKfVU() const { return FTKfVU; }
  TADOTable* GetTProt() const { return FTProt; }
  TADOTable* GetTParamDat() const { return FTParamDat; }
  TADOTable* GetTDatchik() const { return FTDatchik; }
  TADOTable* GetTKodDatTem() const { return FTKodDatTem; }
  TADOQuery* GetQTest() const { return FQTest; }
  TADOTable* GetTRest() const { return FTRest; }
  TDataSource* GetDsParamDat() const { return FDsParamDat; }
  TDataSource* GetDsDatchik() const { return FDsDatchik; }
  TDataSource* GetDsKodDatTem() const { return FDsKodDatTem; }

  /// The thirteen tables in the order DataModuleCreate opens them.
  std::vector<TADOTable*> OpenOrder() const;

private:
  void BindComponents();
  // The steps of ADOConBeforeConnect.
  void CheckDatabaseExists(const String& folder);
  bool LinkFileReadable(const String& linkPath) const;
  void WriteLinkFile(const String& folder);
  String ScratchDataSource(const String& folder);

  String FLinkInitString;         // "Provider" of the data-link file, only while connecting
  bool FLinkWritten = false;      // "Connect.udl" is written at most once per start
  TADOConnection* FADOCon = nullptr;
  TADOTable* FTParZ2 = nullptr;
  TADOTable* FTKorIzm = nullptr;
  TADOTable* FTParReg = nullptr;
  TADOTable* FTParZ = nullptr;
  TADOTable* FTCEE = nullptr;
  TADOTable* FTParT = nullptr;
  TADOTable* FTPrr = nullptr;
  TADOTable* FTRegS = nullptr;
  TADOTable* FTKfVU = nullptr;
  TADOTable* FTProt = nullptr;
  TADOTable* FTParamDat = nullptr;
  TADOTable* FTDatchik = nullptr;
  TADOTable* FTKodDatTem = nullptr;
  TADOQuery* FQTest = nullptr;
  TADOTable* FTRest = nullptr;
  TDataSource* FDsParamDat = nullptr;
  TDataSource* FDsDatchik = nullptr;
  TDataSource* FDsKodDatTem = nullptr;
};

/// The data module, set when the start-up creates it.
extern TDM* DM;

/// Registers TDM and the classes its form resource declares with the class registry (done once).
void RegisterMdbClasses();

/// Shows an error box (never asking a person when a dialog hook is installed) and writes it to
/// standard error as one line "caption: text".
void ShowStartupBox(const String& caption, const String& text, int flags);

/// Ends the process with the exit code, as the fatal start-up failures do. Tests install a hook
/// that is called instead (it should throw, so that nothing after the failure runs); without one
/// the process ends at once, as the system's process exit does.
using TProcessExitHook = std::function<void(int exitCode)>;
void SetProcessExitHook(TProcessExitHook hook);
[[noreturn]] void EndProcess(int exitCode);
