// The restore window: its creation from the form resource and its check boxes. The restore
// itself, the factory writes and the block-check switch come with the settings writes.
#include "app/settings/mRest.h"

#include "app/settings/ServiceForms.h"
#include "classes/ClassRegistry.h"
#include "db/DataSource.h"
#include "grid/VAZideRu.h"
#include "ui/Buttons.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"

#include <bit>
#include <cassert>

TFRest* FRest = nullptr;

TFRest::TFRest(TComponent* aOwner) : TForm(aOwner) {
  LoadFromResource(QStringLiteral(":/forms/FRest.dfm"));
  BindComponent(this, gTyp, "gTyp");
  BindComponent(this, dsProt, "dsProt");
  BindComponent(this, cbEn, "cbEn");
  BindComponent(this, Panel1, "Panel1");
  for (size_t i = 0; i < FBlockBoxes.size(); ++i)
    BindComponent(this, FBlockBoxes[i], QStringLiteral("cb%1").arg(1u << i));
  BindComponent(this, BitBtn19, "BitBtn19");
  BindComponent(this, BitBtn1, "BitBtn1");
  BindComponent(this, BitBtn2, "BitBtn2");
  BindComponent(this, BitBtn3, "BitBtn3");
  BindComponent(this, Button1, "Button1");
}

TFRest::~TFRest() {
  if (FRest == this)
    FRest = nullptr;
}

TCheckBox* TFRest::BlockBox(uint32_t bit) const {
  assert(std::has_single_bit(bit) && bit <= 0x8000 && "one of the sixteen block bits");
  return FBlockBoxes[std::countr_zero(bit)];
}

// Showing the damaged blocks and the block-check switch comes with the restore.
void TFRest::FormActivate(TObject*) {}

void TFRest::FormHide(TObject*) { ResumeMonitoring(); }

// Switching the block check comes with the restore.
void TFRest::cbEnClick(TObject*) {}

// The restore of damaged blocks comes with the settings writes.
void TFRest::BitBtn19Click(TObject*) {}

// The factory write comes with the settings writes.
void TFRest::BitBtn1Click(TObject*) {}

// The prototype entry comes with the settings writes.
void TFRest::BitBtn2Click(TObject*) {}

// The factory code tables come with the settings writes.
void TFRest::BitBtn3Click(TObject*) {}

void TFRest::Button1Click(TObject*) { Hide(); }

void RegisterFRestClass() { RegisterClass<TFRest>(); }
