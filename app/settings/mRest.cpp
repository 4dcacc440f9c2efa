// The restore window: its showing of the damaged blocks, the block-check switch and the
// connected station's prototype; the restore of the damaged blocks from the chosen prototype
// through the settings window's block writers; the rewrite of damaged code tables; and the
// way into the station-information window for a factory write or a prototype entry.
#include "app/settings/mRest.h"

#include "app/AppConsts.h"
#include "app/MainServices.h"
#include "app/db/mdb.h"
#include "app/settings/ServiceForms.h"
#include "app/settings/SettingsConsts.h"
#include "app/settings/SettingsValues.h"
#include "app/settings/mNumDT.h"
#include "app/settings/mdatt.h"
#include "app/settings/mflash.h"
#include "classes/ClassRegistry.h"
#include "db/DataSource.h"
#include "grid/datagrid/VAZideRu.h"
#include "grid/edits/DBCtrlsEh.h"
#include "grid/memtable/MemTableEh.h"
#include "sql/ADODB.h"
#include "system/DateTime.h"
#include "system/ScopeGuard.h"
#include "ui/Buttons.h"
#include "ui/Dialogs.h"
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
  assert(FFlash != nullptr && DM != nullptr && "the start-up creates every window");
  TStationAccess& station = StationAccess();
  station.SetMonitoringTimer(false);
  // Boxes of the damaged blocks are checked; the others keep what they showed before.
  for (uint32_t bit = 1; bit <= 0x8000; bit <<= 1)
    if ((station.BadBlockMask & bit) != 0)
      BlockBox(bit)->SetChecked(true);
  // Set from code, the switch must not run its click handler: that would clear the mask the
  // boxes have just shown.
  const TNotifyEvent click = cbEn->OnClick;
  cbEn->OnClick = nullptr;
  auto restoreClick = Finally([this, click] { cbEn->OnClick = click; });
  cbEn->SetChecked(station.BlockCheckEnabled != 0);
  // The connected station's prototype; without one the current row stays. The designation is
  // looked up without the blank padding of its block.
  DM->tProt->Locate(QStringLiteral("Typ;FlMdSynhr"), VarArrayOf({station.TypeCaption().trimmed(), station.SyncMode}),
                    TLocateOptions{loCaseInsensitive});
  ShowModeButtons();
}

void TFRest::ShowModeButtons() {
  // Opened from the settings window it only loads a prototype into it.
  const bool fromSettings = FMode == TRestMode::PrototypeEntry;
  BitBtn3->SetVisible(!fromSettings);
  BitBtn1->SetVisible(!fromSettings);
  BitBtn19->SetVisible(!fromSettings);
  BitBtn2->SetVisible(fromSettings);
}

void TFRest::ShowIn(TRestMode mode) {
  FMode = mode;
  // The buttons follow the mode at once, also where the window system does not activate the
  // window (already active, or no window manager); its activation lays them out again.
  ShowModeButtons();
  Show();
}

void TFRest::FormHide(TObject*) { ResumeMonitoring(); }

void TFRest::cbEnClick(TObject*) {
  TStationAccess& station = StationAccess();
  station.BadBlockMask = 0;
  station.BlockCheckEnabled = cbEn->GetChecked() ? 1 : 0;
}

String TFRest::BlockNames(uint32_t mask) const {
  QStringList names;
  for (uint32_t bit = 1; bit <= 0x8000; bit <<= 1)
    if ((mask & bit) != 0)
      names << BlockBox(bit)->GetCaption();
  return names.join(QLatin1Char('\n'));
}

namespace {

// The blocks the restore rewrites; the code tables have their own button.
constexpr uint32_t kRestoredBlocks = 0x0FFF;
constexpr uint32_t kIdentityBlocks = kBadStationInfo | (kBadStationInfo << 1) | (kBadStationInfo << 2);
// The blocks only full access writes.
constexpr uint32_t kFactorySideBlocks = kBadFactoryCorrection | kBadUpperLevelCoefficients | kIdentityBlocks;

// The working measurer correction := its factory copy (both tables of the settings window).
void CopyFactoryCorrection() {
  TMemTableEh* working = FFlash->mtKorIzm;
  TMemTableEh* factory = FFlash->mtKorIzm2;
  working->Edit();
  for (int k = 1; k <= 7; ++k) {
    const String z = ZField(k);
    working->FieldByName(z)->SetValue(factory->FieldByName(z)->GetValue());
  }
  working->Post();
}

// The identity the information write builds its blocks from (the settings window's
// information table as the prototype load left it), shown for the user to confirm.
bool ConfirmIdentity() {
  TMemTableEh* inf = FFlash->mtInf;
  QStringList units;
  for (int u = 1; u <= 3; ++u) {
    TField* number = inf->FieldByName(ZField(u));
    TField* date = inf->FieldByName(QStringLiteral("S%1").arg(u));
    const String unit = inf->FieldByName(QStringLiteral("N%1").arg(u))->GetAsString();
    const String numberText = number->IsNull() ? SNoSerialNumber : String::asprintf("%08d", number->GetAsInteger());
    const String dateText = date->IsNull() ? SNoMadeDate : date->GetAsString();
    units << SConfirmIdentityUnit.arg(unit, numberText, dateText);
  }
  return ShowBox(SConfirmIdentity.arg(units.join(QLatin1Char('\n'))), SCapWarning,
                 MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

}  // namespace

void TFRest::BitBtn19Click(TObject*) {
  assert(FFlash != nullptr && "the start-up creates every window");
  if (!StationAccess().MayWrite(TWriteScope::WorkingSettings))
    return;
  THourglass hourglass;
  uint32_t& mask = StationAccess().BadBlockMask;
  // Below full access the factory side stays as it is; its damaged blocks are named at the end.
  const bool factorySide = StationAccess().Allows(TWriteScope::FactorySettings);
  // The working correction damaged and its factory copy intact: the copy is what this station
  // was calibrated with, so it is written rather than the prototype's.
  if ((mask & kBadMeasurerCorrection) != 0 && (mask & kBadFactoryCorrection) == 0) {
    CopyFactoryCorrection();
    FFlash->BitBtn1Click();
  }
  // A prototype row lacking values loads nothing (the settings window has said which): no block
  // is written from a half-loaded prototype.
  if (!FFlash->LoadPrototype()) {
    ShowError(SRestoreNoPrototype);
    return;
  }
  // Each write reads its block back, and a good read-back clears the block's bits, so every
  // bit is tested against the mask of that moment: a block is written once.
  struct TBlockWrite {
    uint32_t Bits;
    void (TFFlash::*Write)(TObject*);
    bool FactorySide;
  };
  static const TBlockWrite kWrites[] = {
      {kBadMeasurerCorrection, &TFFlash::BitBtn1Click, false},
      {kBadRegulators, &TFFlash::BitBtn2Click, false},
      {kBadTemperatureSensors, &TFFlash::BitBtn3Click, false},
      {kBadProtections, &TFFlash::BitBtn4Click, false},
      {kBadIntermittentMode, &TFFlash::BitBtn5Click, false},
      {kBadSyncMode, &TFFlash::BitBtn6Click, false},
      {kBadMeter, &TFFlash::BitBtn7Click, false},
      {kBadFactoryCorrection, &TFFlash::BitBtn19Click, true},
      {kBadUpperLevelCoefficients, &TFFlash::BitBtn20Click, true},
  };
  for (const TBlockWrite& w : kWrites)
    if ((mask & w.Bits) != 0 && (factorySide || !w.FactorySide))
      (FFlash->*w.Write)(nullptr);
  // The information blocks carry the station's serial numbers and dates: they are rewritten
  // only with numbers the user has seen and confirmed (declined, they stay damaged).
  if ((mask & kIdentityBlocks) != 0 && factorySide && ConfirmIdentity())
    FFlash->BitBtn25Click();
  const uint32_t left = mask & kRestoredBlocks;
  if (left != 0) {
    const bool needsFullAccess = !factorySide && (left & kFactorySideBlocks) != 0;
    ShowError(SRestoreIncomplete.arg(BlockNames(left)) + (needsFullAccess ? SRestoreNeedsFullAccess : String()));
    return;
  }
  ShowBox(SRestoreDone, SCapMessage, MB_OK);
}

// Factory-write mode of the station-information window.
void TFRest::BitBtn1Click(TObject*) {
  if (!StationAccess().MayWrite(TWriteScope::FactorySettings))
    return;
  FNumDT->BitBtn2->SetVisible(false);
  FNumDT->BitBtn9->SetVisible(true);
  ShowStationInformation();
}

// Prototype-entry mode of the station-information window.
void TFRest::BitBtn2Click(TObject*) {
  FNumDT->BitBtn2->SetVisible(true);
  FNumDT->BitBtn9->SetVisible(false);
  ShowStationInformation();
}

void TFRest::ShowStationInformation() {
  assert(FNumDT != nullptr && "the start-up creates every window");
  FNumDT->eNumSt->SetValue(0);
  FNumDT->eNumM1->SetValue(0);
  FNumDT->eNumM2->SetText(String());
  FNumDT->eDTSt->SetValue(Variant(Date()));
  FNumDT->eDTM1->SetText(String());
  FNumDT->eDTM2->SetText(String());
  FNumDT->Show();
}

void TFRest::BitBtn3Click(TObject*) {
  assert(DM != nullptr && FDatT != nullptr && "the start-up creates every window");
  if (!StationAccess().MayWrite(TWriteScope::FactorySettings))
    return;
  uint32_t notWritten = 0;
  {
    THourglass hourglass;
    TDataSet* channels = DM->tParamDat;
    channels->First();
    // The factory tables go to every channel whose table is not marked damaged (a new or healthy
    // station); a damaged table is rewritten from the sensor window, where it can be checked.
    for (int n = 0; n < 4; ++n) {
      const uint32_t bit = SensorCodesMaskBit(n);
      if ((StationAccess().BadBlockMask & bit) == 0 && FDatT->WriteSensorCodes(n) != kBlockDone)
        notWritten |= bit;
      channels->Next();
    }
  }
  // A channel whose write failed or was refused is named; the window stays for another try.
  if (notWritten != 0) {
    ShowError(SSensorCodesNotWritten.arg(BlockNames(notWritten)));
    return;
  }
  Hide();
}

void TFRest::Button1Click(TObject*) { Hide(); }

void RegisterFRestClass() { RegisterClass<TFRest>(); }
