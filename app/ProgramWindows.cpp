// Creation of the program's windows and data module in their fixed order.
#include "app/ProgramWindows.h"

#include "app/Main1.h"
#include "app/db/mdb.h"
#include "app/mSelCOM.h"
#include "app/settings/mNumDT.h"
#include "app/settings/mRest.h"
#include "app/settings/mdatt.h"
#include "app/settings/mflash.h"

void CreateProgramWindows() {
  // Every class is registered before Application->Initialize, so the form resources read by the
  // CreateForm calls can find their classes.
  RegisterMainClasses();
  RegisterFFlashClass();
  RegisterFDatTClass();
  RegisterFRestClass();
  RegisterFNumDTClass();
  RegisterMdbClasses();
  Application->Initialize();
  Application->CreateForm(FMain);
  Application->CreateForm(FSelCOM);
  Application->CreateForm(FFlash);
  DM = new TDM(Application);
  // Follows the data module's construction, whose parameter-table load collects the missing values
  // FFlash shows.
  FFlash->ShowMissingReferenceValues(DM->MissingValues());
  Application->CreateForm(FDatT);
  Application->CreateForm(FRest);
  Application->CreateForm(FNumDT);
}
