// The data module's construction, its components, the opening of its tables, the prototypes'
// calculated field, and the fatal-failure path of the start-up (box, standard error, exit code).
#include "app/db/mdb.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "app/db/mdbConsts.h"
#include "classes/ClassRegistry.h"
#include "classes/FormResource.h"
#include "db/DBRegister.h"
#include "db/Fields.h"
#include "ui/Dialogs.h"

TDM* DM = nullptr;

namespace {

TProcessExitHook& ExitHook() {
  static TProcessExitHook hook;
  return hook;
}

template <class T>
T* Require(TComponent* owner, const char* name) {
  auto* component = dynamic_cast<T*>(owner->FindComponent(String::fromLatin1(name)));
  // The form resource declares every component the module works with.
  assert(component != nullptr);
  return component;
}

}  // namespace

void RegisterMdbClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  InitializeForms();
  RegisterDBClasses();
  RegisterADOClasses();
  RegisterClass<TDM>();
}

void ShowStartupBox(const String& caption, const String& text, int flags) {
  const QByteArray line = (caption + QStringLiteral(": ") + text + QLatin1Char('\n')).toUtf8();
  std::fputs(line.constData(), stderr);
  std::fflush(stderr);
  MessageBox(nullptr, text, caption, flags);
}

void SetProcessExitHook(TProcessExitHook hook) { ExitHook() = std::move(hook); }

void EndProcess(int exitCode) {
  if (ExitHook()) ExitHook()(exitCode);
  // Like the system's process exit: nothing of the half-built start-up is torn down.
  std::fflush(nullptr);
  std::_Exit(exitCode);
}

TDM::TDM(TComponent* aOwner) : TDataModule(aOwner) {
  RegisterMdbClasses();
  ReadComponentResFile(QStringLiteral(":/forms/DM.dfm"), this);
  BindComponents();
  if (OnCreate) OnCreate(this);
}

TDM::~TDM() {
  FLinkInitString.clear();
  if (DM == this) DM = nullptr;
}

void TDM::BindComponents() {
  FADOCon = Require<TADOConnection>(this, "ADOCon");
  FTParZ2 = Require<TADOTable>(this, "tParZ2");
  FTKorIzm = Require<TADOTable>(this, "tKorIzm");
  FTParReg = Require<TADOTable>(this, "tParReg");
  FTParZ = Require<TADOTable>(this, "tParZ");
  FTCEE = Require<TADOTable>(this, "tCEE");
  FTParT = Require<TADOTable>(this, "tParT");
  FTPrr = Require<TADOTable>(this, "tPrr");
  FTRegS = Require<TADOTable>(this, "tRegS");
  FTKfVU = Require<TADOTable>(this, "tKfVU");
  FTProt = Require<TADOTable>(this, "tProt");
  FTParamDat = Require<TADOTable>(this, "tParamDat");
  FTDatchik = Require<TADOTable>(this, "tDatchik");
  FTKodDatTem = Require<TADOTable>(this, "tKodDatTem");
  FQTest = Require<TADOQuery>(this, "qTest");
  FTRest = Require<TADOTable>(this, "tRest");
  FDsParamDat = Require<TDataSource>(this, "dsParamDat");
  FDsDatchik = Require<TDataSource>(this, "dsDatchik");
  FDsKodDatTem = Require<TDataSource>(this, "dsKodDatTem");
}

std::vector<TADOTable*> TDM::OpenOrder() const {
  return {FTParZ2, FTKorIzm, FTParReg, FTParZ, FTParT, FTCEE, FTPrr,
          FTRegS,  FTKfVU,   FTProt,   FTParamDat, FTDatchik, FTKodDatTem};
}

void TDM::DataModuleCreate(TObject*) {
  // Already connected while the resource was read; opening again changes nothing.
  FADOCon->Open();
  for (TADOTable* table : OpenOrder()) table->Open();
  LoadParamTables();
}

void TDM::tProtCalcFields(TDataSet* dataSet) {
  (void)dataSet;
  TField* mode = FTProt->FieldByName(QStringLiteral("FlMdSynhr"));
  TField* shown = FTProt->FieldByName(QStringLiteral("Synh"));
  if (mode->IsNull()) return;
  // Three separate tests, as the modes are told apart; any other code leaves the field unset.
  const double code = mode->GetAsFloat();
  if (code == 0) shown->SetAsString(String());
  if (code == 53) shown->SetAsString(String::fromUtf8(MdbConsts::SSyncLeading));
  if (code == 202) shown->SetAsString(String::fromUtf8(MdbConsts::SSyncLed));
}
