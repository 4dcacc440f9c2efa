// The station-information window: the serial numbers and manufacture dates of a station and its
// two modules, checked and put into the main window's identity state, then either the factory
// write of a new station from the chosen prototype or the loading of that prototype into the
// settings window.
#include "app/settings/mNumDT.h"

#include "app/AppConsts.h"
#include "app/MainServices.h"
#include "app/settings/ServiceForms.h"
#include "app/settings/SettingsConsts.h"
#include "app/settings/SettingsValues.h"
#include "app/settings/mRest.h"
#include "app/settings/mflash.h"
#include "classes/ClassRegistry.h"
#include "grid/edits/DBCtrlsEh.h"
#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/Dialogs.h"

#include <cassert>
#include <utility>

TFNumDT* FNumDT = nullptr;

namespace {

constexpr int kSerialLength = 8;
constexpr int kDateLength = 10;
// What the 8 characters of a serial number hold.
constexpr long long kMaxSerialNumber = 99999999;

// A text cut to length characters; the station's fixed fields end at the first zero.
String Cut(const String& text, int length) { return text.left(length); }

bool HoldsValue(TCustomDBEditEh* edit) { return !edit->GetValue().IsClear(); }

}  // namespace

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

void TFNumDT::FixDateDigits(String& date) {
  // Day, month and year digits; the separators at 2 and 5 stay as the edit showed them.
  for (int at : {0, 1, 3, 4, 6, 7, 8, 9}) {
    if (at >= date.size()) {
      date.append(QString(at - date.size() + 1, QChar(0)));
    }
    if (date[at] < QLatin1Char('0') || date[at] > QLatin1Char('9'))
      date[at] = QLatin1Char('0');
  }
}

bool TFNumDT::CheckEntries() {
  if (!HoldsValue(eNumSt)) {
    ShowError(SEnterStationNumber);
    return false;
  }
  if (!HoldsValue(eDTSt)) {
    ShowError(SEnterStationDate);
    return false;
  }
  // A number the 8 characters of its block cannot hold is refused rather than cut.
  const std::pair<TDBNumberEditEh*, String> numbers[] = {
      {eNumSt, SStationNumberLabel}, {eNumM1, SModule1NumberLabel}, {eNumM2, SModule2NumberLabel}};
  for (const auto& [edit, label] : numbers) {
    const Variant value = edit->GetValue();
    if (value.IsClear())
      continue;
    const double number = value.ToDouble();
    if (number < 0 || number > double(kMaxSerialNumber) || number != static_cast<double>(static_cast<long long>(number))) {
      ShowError(SSerialNumberTooLong.arg(label));
      return false;
    }
  }
  return true;
}

// The serial number a number edit gives in factory-write mode: eight digits, zero-padded; an
// empty module number gives eight zeros.
static String FactorySerialNumber(TDBNumberEditEh* edit) {
  const Variant value = edit->GetValue();
  const long long number = value.IsClear() ? 0 : value.ToInt64();
  return String::asprintf("%08lld", number).left(kSerialLength);
}

void TFNumDT::BitBtn9Click(TObject*) {
  assert(FFlash != nullptr && FRest != nullptr && "the start-up creates every window");
  if (!StationAccess().MayWrite(TWriteScope::FactorySettings) || !CheckEntries())
    return;
  TDBNumberEditEh* numbers[] = {eNumSt, eNumM1, eNumM2};
  TDBDateTimeEditEh* dates[] = {eDTSt, eDTM1, eDTM2};
  for (int n = 0; n < 3; ++n) {
    TUnitInfo& unit = StationAccess().UnitInfo[size_t(n)];
    unit.SerialNumber = FactorySerialNumber(numbers[n]);
    // An empty module date stays empty: the digit fix would turn it into zeros.
    if (!HoldsValue(dates[n])) {
      unit.MadeDate = String();
      continue;
    }
    String date = Cut(dates[n]->GetText(), kDateLength);
    FixDateDigits(date);
    unit.MadeDate = date;
  }
  bool loaded = false;
  QStringList failures;
  {
    THourglass hourglass;
    // The prototype row is only read: the factory write of one station does not change the
    // prototype every station of its type is written from.
    loaded = FFlash->LoadPrototype();
    if (loaded) {
      // The settings window reports an erase or write failure in panels 1 and 2.
      TStatusPanels* panels = FFlash->StatusBar1->GetPanels();
      panels->GetItem(1)->SetText(String());
      panels->GetItem(2)->SetText(String());
      const bool written = FFlash->WriteFactorySettings();
      for (int panel : {1, 2})
        if (!panels->GetItem(panel)->GetText().isEmpty())
          failures << panels->GetItem(panel)->GetText();
      // A value refused before the first erase leaves the panels empty.
      if (!written && failures.isEmpty())
        failures << SFactoryNotWritten;
      FFlash->BitBtn9Click();
    }
  }
  if (!loaded) {
    ShowError(SStationWriteNoPrototype);
    return;
  }
  // The read of everything marks every block left damaged.
  const uint32_t damaged = StationAccess().BadBlockMask & 0x0FFF;
  if (damaged != 0)
    failures.prepend(FRest->BlockNames(damaged));
  if (!failures.isEmpty())
    ShowError(SStationWriteIncomplete.arg(failures.join(QLatin1Char('\n'))));
  else
    ShowBox(SStationWriteDone, SCapMessage, MB_OK);
  FRest->Hide();
  Hide();
}

void TFNumDT::BitBtn2Click(TObject*) {
  assert(FFlash != nullptr && FRest != nullptr && "the start-up creates every window");
  if (!CheckEntries())
    return;
  // The texts as typed: no number formatting and no digit fix. A module edit without a value
  // gives an empty text.
  TCustomDBEditEh* numbers[] = {eNumSt, eNumM1, eNumM2};
  TCustomDBEditEh* dates[] = {eDTSt, eDTM1, eDTM2};
  for (int n = 0; n < 3; ++n) {
    TUnitInfo& unit = StationAccess().UnitInfo[size_t(n)];
    unit.SerialNumber = HoldsValue(numbers[n]) ? Cut(numbers[n]->GetText().trimmed(), kSerialLength) : String();
    unit.MadeDate = HoldsValue(dates[n]) ? Cut(dates[n]->GetText(), kDateLength) : String();
  }
  bool loaded = false;
  {
    THourglass hourglass;
    loaded = FFlash->LoadPrototype();
  }
  // The entry is done only once the prototype is in the settings window; a row lacking values
  // loads nothing, and the settings window has said why.
  if (!loaded)
    return;
  ShowBox(SPrototypeEntryDone, SCapMessage, MB_OK);
  FRest->Hide();
  Hide();
}

void TFNumDT::BitBtn1Click(TObject*) { Hide(); }

void RegisterFNumDTClass() { RegisterClass<TFNumDT>(); }
