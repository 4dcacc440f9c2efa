// The restore window: its creation from the form resource and its showing of the damaged
// blocks, the block-check switch and the connected station's prototype. The restore itself,
// the factory writes and the switching of the block check come with the settings writes.
#include "app/settings/mRest.h"

#include "app/Main1.h"
#include "app/db/mdb.h"
#include "app/settings/ServiceForms.h"
#include "app/settings/mflash.h"
#include "classes/ClassRegistry.h"
#include "db/DataSource.h"
#include "grid/VAZideRu.h"
#include "sql/ADODB.h"
#include "system/ScopeGuard.h"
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

void TFRest::FormActivate(TObject*) {
  assert(FMain != nullptr && FFlash != nullptr && DM != nullptr && "the start-up creates every window");
  FMain->Timer1->SetEnabled(false);
  // Boxes of the damaged blocks are checked; the others keep what they showed before.
  for (uint32_t bit = 1; bit <= 0x8000; bit <<= 1)
    if ((FMain->BadBlockMask & bit) != 0)
      BlockBox(bit)->SetChecked(true);
  // Set from code, the switch must not run its click handler: that would clear the mask the
  // boxes have just shown.
  const TNotifyEvent click = cbEn->OnClick;
  cbEn->OnClick = nullptr;
  auto restoreClick = Finally([this, click] { cbEn->OnClick = click; });
  cbEn->SetChecked(FMain->BlockCheckEnabled != 0);
  // The connected station's prototype; without one the current row stays. The designation is
  // looked up without the blank padding of its block.
  DM->tProt->Locate(QStringLiteral("Typ;FlMdSynhr"), VarArrayOf({FMain->lTyp->GetCaption().trimmed(), FMain->SyncMode}),
                    TLocateOptions{loCaseInsensitive});
  // Opened from the settings window it only loads a prototype into it.
  const bool fromSettings = FFlash->GetVisible();
  BitBtn3->SetVisible(!fromSettings);
  BitBtn1->SetVisible(!fromSettings);
  BitBtn19->SetVisible(!fromSettings);
  BitBtn2->SetVisible(fromSettings);
}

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
