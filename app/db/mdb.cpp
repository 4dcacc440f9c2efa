// The data module's construction, its components, the opening of its tables and the prototypes'
// calculated field.
#include "app/db/mdb.h"

#include "app/AppConsts.h"
#include "app/MainServices.h"
#include "app/db/mdbConsts.h"
#include "classes/ClassRegistry.h"
#include "classes/FormResource.h"
#include "db/DBRegister.h"
#include "db/Fields.h"
#include "ui/Dialogs.h"

#include <cassert>

TDM* DM = nullptr;

namespace {

template <class T>
void Bind(TComponent* owner, T*& member, const char* name) {
  member = dynamic_cast<T*>(owner->FindComponent(String::fromLatin1(name)));
  // The form resource declares every component the module works with.
  assert(member != nullptr);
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
  Bind(this, ADOCon, "ADOCon");
  Bind(this, tParZ2, "tParZ2");
  Bind(this, tKorIzm, "tKorIzm");
  Bind(this, tParReg, "tParReg");
  Bind(this, tParZ, "tParZ");
  Bind(this, tCEE, "tCEE");
  Bind(this, tParT, "tParT");
  Bind(this, tPrr, "tPrr");
  Bind(this, tRegS, "tRegS");
  Bind(this, tKfVU, "tKfVU");
  Bind(this, tProt, "tProt");
  Bind(this, tParamDat, "tParamDat");
  Bind(this, tDatchik, "tDatchik");
  Bind(this, tKodDatTem, "tKodDatTem");
  Bind(this, qTest, "qTest");
  Bind(this, tRest, "tRest");
  Bind(this, dsParamDat, "dsParamDat");
  Bind(this, dsDatchik, "dsDatchik");
  Bind(this, dsKodDatTem, "dsKodDatTem");
}

std::vector<TADOTable*> TDM::OpenOrder() const {
  return {tParZ2, tKorIzm, tParReg, tParZ, tParT, tCEE, tPrr, tRegS, tKfVU, tProt, tParamDat, tDatchik, tKodDatTem};
}

void TDM::DataModuleCreate(TObject*) {
  // Already connected while the resource was read; opening again changes nothing.
  ADOCon->Open();
  for (TADOTable* table : OpenOrder()) table->Open();
  LoadParamTables();
  // Said where the user sees it: the settings window is not on the screen yet, and its status
  // panel has room for one line.
  const String missing = MissingValuesReport();
  if (!missing.isEmpty()) ShowBox(missing, String::fromUtf8(SCapError), MB_OK | MB_ICONWARNING);
}

void TDM::tProtCalcFields(TDataSet* dataSet) {
  (void)dataSet;
  TField* mode = tProt->FieldByName(QStringLiteral("FlMdSynhr"));
  TField* shown = tProt->FieldByName(QStringLiteral("Synh"));
  if (mode->IsNull()) return;
  // Three separate tests, as the modes are told apart; any other code leaves the field unset.
  const double code = mode->GetAsFloat();
  if (code == 0) shown->SetAsString(String());
  if (code == 53) shown->SetAsString(String::fromUtf8(MdbConsts::SSyncLeading));
  if (code == 202) shown->SetAsString(String::fromUtf8(MdbConsts::SSyncLed));
}
