// The station-information window: its creation from the form resource. Its two ways on (the
// factory write and the prototype entry) come with the settings writes.
#include "app/settings/mNumDT.h"

#include "app/settings/ServiceForms.h"
#include "classes/ClassRegistry.h"
#include "grid/DBCtrlsEh.h"
#include "ui/Buttons.h"

TFNumDT* FNumDT = nullptr;

TFNumDT::TFNumDT(TComponent* aOwner) : TForm(aOwner) {
  LoadFromResource(QStringLiteral(":/forms/FNumDT.dfm"));
  BindComponent(this, eNumSt, "eNumSt");
  BindComponent(this, eNumM1, "eNumM1");
  BindComponent(this, eNumM2, "eNumM2");
  BindComponent(this, eDTSt, "eDTSt");
  BindComponent(this, eDTM1, "eDTM1");
  BindComponent(this, eDTM2, "eDTM2");
  BindComponent(this, BitBtn9, "BitBtn9");
  BindComponent(this, BitBtn2, "BitBtn2");
  BindComponent(this, BitBtn1, "BitBtn1");
}

TFNumDT::~TFNumDT() {
  if (FNumDT == this)
    FNumDT = nullptr;
}

// The factory write of a new station comes with the settings writes.
void TFNumDT::BitBtn9Click(TObject*) {}

// The prototype entry comes with the settings writes.
void TFNumDT::BitBtn2Click(TObject*) {}

void TFNumDT::BitBtn1Click(TObject*) { Hide(); }

void RegisterFNumDTClass() { RegisterClass<TFNumDT>(); }
