// The main window: construction from its form resource, its place on the screen, the six
// monitoring tables, what the link asks of its window (status panels, error boxes, the
// hourglass) and the request operations the other windows call through TStationAccess.
#include "app/Main1.h"

#include "app/AppConsts.h"
#include "app/MonitorConsts.h"
#include "app/mSelCOM.h"
#include "app/settings/ServiceForms.h"
#include "app/settings/mRest.h"
#include "app/settings/mdatt.h"
#include "app/settings/mflash.h"
#include "classes/ClassRegistry.h"
#include "classes/Strings.h"
#include "db/DBRegister.h"
#include "db/DataSource.h"
#include "grid/datagrid/VAZideRu.h"
#include "grid/memtable/MemTableEh.h"
#include "system/Exceptions.h"
#include "ui/BlockingWork.h"
#include "ui/Dialogs.h"

#include <cassert>

TFMain* FMain = nullptr;

TStationAccess& StationAccess() {
  assert(FMain != nullptr && "the start-up creates the main window first");
  return *FMain;
}

namespace {

// The component of the form resource, of the expected class; a resource that lacks it is broken.
template <class T>
void Bind(TComponent* form, T*& member, const char* name) {
  member = dynamic_cast<T*>(form->FindComponent(String::fromLatin1(name)));
  if (!member)
    throw EComponentError(String::fromUtf8(SComponentMissing)
                              .arg(form->GetName(), String::fromLatin1(name)));
}

}  // namespace

TFMain::TFMain(TComponent* aOwner) : TForm(aOwner), FLink(std::make_unique<TStationLink>(*this)) {
  LoadFromResource(QStringLiteral(":/forms/FMain.dfm"));
  BindComponents();
  PrepareTables();
  const TPoint place = MainWindowPosition(Screen ? Screen->GetWidth() : 0, Screen ? Screen->GetHeight() : 0);
  SetLeft(place.X);
  SetTop(place.Y);
}

TPoint MainWindowPosition(int screenWidth, int screenHeight) {
  return Point(screenWidth > 1025 ? (screenWidth - 1025) / 2 : 0, screenHeight >= 768 ? (screenHeight - 767) / 2 : 0);
}

TFMain::~TFMain() {
  if (FMain == this) FMain = nullptr;
}

void TFMain::BindComponents() {
  Bind(this, StatusBar1, "StatusBar1");
  Bind(this, gMon, "gMon");
  Bind(this, dbDT, "dbDT");
  Bind(this, dbErr, "dbErr");
  Bind(this, gDop, "gDop");
  Bind(this, gACP, "gACP");
  Bind(this, gReg, "gReg");
  Bind(this, tMon, "tMon");
  Bind(this, mtDT, "mtDT");
  Bind(this, mtErr, "mtErr");
  Bind(this, tDop, "tDop");
  Bind(this, tACP, "tACP");
  Bind(this, tReg, "tReg");
  Bind(this, dMon, "dMon");
  Bind(this, dsDT, "dsDT");
  Bind(this, dsErr, "dsErr");
  Bind(this, dsDop, "dsDop");
  Bind(this, dsACP, "dsACP");
  Bind(this, dsReg, "dsReg");
  Bind(this, lTyp, "lTyp");
  Bind(this, lInfSt, "lInfSt");
  Bind(this, lInfMod1, "lInfMod1");
  Bind(this, lInfMod2, "lInfMod2");
  Bind(this, mInfP, "mInfP");
  Bind(this, BitBtn1, "BitBtn1");
  Bind(this, BitBtn2, "BitBtn2");
  Bind(this, BitBtn3, "BitBtn3");
  Bind(this, BitBtn4, "BitBtn4");
  Bind(this, BitBtn5, "BitBtn5");
  Bind(this, BitBtn6, "BitBtn6");
  Bind(this, Timer1, "Timer1");
}

// The tables are declared by their fields; each holds the one record its grid shows.
void TFMain::PrepareTables() {
  for (TMemTableEh* table : MonitorTables()) {
    if (!table->GetActive()) table->CreateDataSet();
    if (table->GetRecordCount() == 0) {
      table->Append();
      table->Post();
    }
  }
}

std::array<TMemTableEh*, 6> TFMain::MonitorTables() const { return {tMon, tDop, mtErr, tACP, tReg, mtDT}; }

TMemTableEh* TFMain::MonitorTable(TMonitorTable table) const {
  switch (table) {
    case TMonitorTable::tMon: return tMon;
    case TMonitorTable::tDop: return tDop;
    case TMonitorTable::mtDT: return mtDT;
    case TMonitorTable::mtErr: return mtErr;
    case TMonitorTable::tACP: return tACP;
    case TMonitorTable::tReg: return tReg;
  }
  assert(false && "every table has its component");
  return nullptr;
}

void TFMain::SetMonitoringTimer(bool enabled) { Timer1->SetEnabled(enabled); }

String TFMain::TypeCaption() const { return lTyp->GetCaption(); }

void TFMain::EditMonitorTables() {
  for (TMemTableEh* table : MonitorTables()) table->Edit();
}

void TFMain::PostMonitorTables() {
  for (TMemTableEh* table : {tMon, tDop, mtDT, mtErr, tACP, tReg})
    if (table->GetState() == dsEdit || table->GetState() == dsInsert) table->Post();
}

void TFMain::FormActivate(TObject*) { EditMonitorTables(); }

// ---- the buttons that open the other windows ----
// Each also refuses at the levels that hide it, so that no other way of clicking reaches what
// the level may not use.

void TFMain::BitBtn3Click(TObject*) {
  if (AccessLevel > 1) return;
  Timer1->SetEnabled(false);
  PostMonitorTables();
  FFlash->BitBtn9Click(nullptr);
  FFlash->BitBtn26Click(nullptr);
  FFlash->BitBtn27Click(nullptr);
  FFlash->BitBtn29Click(nullptr);
  FFlash->Show();
}

void TFMain::BitBtn4Click(TObject*) {
  if (AccessLevel != 0) return;
  PostMonitorTables();
  Timer1->SetEnabled(false);
  FDatT->Show();
}

void TFMain::BitBtn6Click(TObject*) {
  if (AccessLevel != 0) return;
  Timer1->SetEnabled(false);
  FRest->ShowIn(TRestMode::Restore);
}

void TFMain::SetComPortSources(const TComPortSources& sources, TSerialPortFactory portFactory) {
  FComPortSources = sources;
  const int portNumber = FLink->PortNumber;
  const int numRp = FLink->NumRp;
  FLink = std::make_unique<TStationLink>(*this, std::move(portFactory), sources);
  FLink->PortNumber = portNumber;
  FLink->NumRp = numRp;
}

// ---- requests ----

uint32_t TFMain::ReadRam(uint32_t address, int words, uint8_t* buffer, int tries) {
  return FLink->ReadRam(address, words, buffer, tries);
}
uint32_t TFMain::ReadEeprom(uint32_t address, int bytes, uint8_t* buffer, int tries) {
  return FLink->ReadEeprom(address, bytes, buffer, tries);
}
uint32_t TFMain::WriteEeprom(uint32_t address, int bytes, const uint8_t* data, int tries) {
  return FLink->WriteEeprom(address, bytes, data, tries);
}
uint32_t TFMain::ReadFlash(uint32_t address, int words, uint8_t* buffer, int tries) {
  return FLink->ReadFlash(address, words, buffer, tries);
}
// The stored settings are never changed at the view-only level, whichever caller asks: the
// request fails before anything is sent (the windows' actions have refused with a box already).
uint32_t TFMain::WriteFlash(uint32_t address, int bytes, const uint8_t* data, int tries) {
  if (!Allows(TWriteScope::WorkingSettings)) {
    SetStatusText(1, Utf8(SLinkWriteNotAllowed));
    return TStationLink::kFailed;
  }
  return FLink->WriteFlash(address, bytes, data, tries);
}
uint32_t TFMain::EraseFlash(uint32_t address, int tries) {
  if (!Allows(TWriteScope::WorkingSettings)) {
    SetStatusText(1, Utf8(SLinkWriteNotAllowed));
    return TStationLink::kFailed;
  }
  return FLink->EraseFlash(address, tries);
}

// ---- access rights ----

bool TFMain::Allows(TWriteScope scope) const {
  return scope == TWriteScope::WorkingSettings ? AccessLevel <= 1 : AccessLevel == 0;
}

bool TFMain::MayWrite(TWriteScope scope) {
  if (Allows(scope))
    return true;
  ShowBox(Utf8(AccessLevel > 1 ? SViewOnlyWriteRefused : SFactoryWriteRefused), Utf8(SCapError),
          MB_OK | MB_ICONERROR);
  return false;
}

// ---- ILinkHost ----

void TFMain::SetStatusText(int panel, const String& text) {
  assert(panel >= 0 && panel < StatusBar1->GetPanels()->GetCount());
  StatusBar1->GetPanels()->GetItem(panel)->SetText(text);
  // A tick's requests clear panels 1 and 2 for their tries and the tick sets them again: the hint
  // follows the texts a tick leaves, once it is over, and does not come and go with each request
  // (the hint asked for meanwhile would find none).
  if (panel != 0 && !FInTick)
    ShowStatusMessagesInHint();
}

void TFMain::ShowStatusMessagesInHint() {
  // Some messages are longer than their panels (the meter constant's in panel 2, a checksum
  // failure in the counter's panel): the bar's hint shows the messages whole. The operation under
  // way and the cycle counter, which change at every tick, stay out of it.
  TStatusPanels* panels = StatusBar1->GetPanels();
  QStringList messages;
  for (int i = 1; i < panels->GetCount(); ++i)
    messages << panels->GetItem(i)->GetText();
  if (messages.back().startsWith(Utf8(SCycleCounter)))
    messages.removeLast();
  ShowPanelTextsInHint(StatusBar1, messages);
}

void TFMain::ShowErrorBox(const String& caption, const String& text) { ShowBox(text, caption, MB_OK | MB_ICONERROR); }

void TFMain::SetHourglass(bool on) {
  if (Screen) Screen->SetCursor(on ? crHourGlass : crDefault);
}

bool TFMain::IsMainWindowActive() const { return Screen && Screen->GetActiveForm() == this; }

void TFMain::RunLineTraffic(const std::function<void()>& traffic) {
  // The program's own port waits in the window's event loop; any other port is served on the
  // worker thread.
  if (auto* port = dynamic_cast<TSerialPort*>(FLink->Port())) {
    port->SetWait(WaitForDescriptor);
    RunWaitingWork(traffic);
    return;
  }
  RunBlockingWork(traffic);
}

void RegisterMainClasses() {
  InitializeForms();
  RegisterDBClasses();
  RegisterMemTableEhClasses();
  RegisterVAZideRuClasses();
  RegisterClass("TFMain", "TForm", [](TComponent* owner) -> TComponent* { return new TFMain(owner); },
                &TFMain::staticMetaObject);
  RegisterClass("TFSelCOM", "TForm", [](TComponent* owner) -> TComponent* { return new TFSelCOM(owner); },
                &TFSelCOM::staticMetaObject);
}
