// Hiding a settings or service window hands the monitoring back to the main window: its six
// tables in edit state and its timer on; hiding the settings window also has the main window
// read its own blocks again, so that settings changed meanwhile take effect.
#include "SettingsLinkSupport.h"
#include "ui/ExtCtrls.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {

class ServiceWindowsHideTest : public TSettingsLinkFixture {
protected:
  // The state the main window leaves when it opens a service window.
  void StopMonitoring() {
    FMain->Timer1->SetEnabled(false);
    FMain->PostMonitorTables();
  }
  void ExpectMonitoringResumed(const char* window) {
    EXPECT_TRUE(FMain->Timer1->GetEnabled()) << window;
    for (TMemTableEh* t : {FMain->tMon, FMain->tDop, FMain->mtDT, FMain->mtErr, FMain->tACP, FMain->tReg})
      EXPECT_EQ(t->GetState(), dsEdit) << window << " " << t->GetName().toStdString();
    FMain->Timer1->SetEnabled(false);  // no tick runs inside the test
  }
};

TEST_F(ServiceWindowsHideTest, EveryServiceWindowResumesMonitoringWhenHidden) {
  struct TCase {
    const char* Window;
    TForm* Form;
    std::function<void()> Exit;  // its "Выход" button
  };
  const std::vector<TCase> cases = {
      {"FFlash", FWindows->Flash.get(), [&] { FWindows->Flash->BitBtn23Click(); }},
      {"FDatT", FWindows->DatT.get(), [&] { FWindows->DatT->BitBtn23Click(); }},
      {"FRest", FWindows->Rest.get(), [&] { FWindows->Rest->Button1Click(); }},
  };
  for (const TCase& c : cases) {
    c.Form->Show();
    StopMonitoring();
    c.Exit();
    EXPECT_FALSE(c.Form->GetVisible()) << c.Window;
    // An activation the window system queued before the exit (the window was not the active
    // one at the click) reaches the hidden window afterwards.
    QEvent activation(QEvent::WindowActivate);
    QCoreApplication::sendEvent(c.Form->WidgetIfAllocated(), &activation);
    ExpectMonitoringResumed(c.Window);
  }
}

TEST_F(ServiceWindowsHideTest, HidingTheSettingsWindowRereadsTheMainWindowsBlocks) {
  StopMonitoring();
  FServer->WithMemory([](TSimMemory& m, TSimPhysics&) {
    m.StoreBlock(*FindSimBlock("regs"), {202, 202 ^ 0xE5, 0, 0, 0, 0});
    m.StoreBlock(*FindSimBlock("cee"), {0x40, 0x06, 0, 0, 0, 0, 0, 0, 0, 0});
    m.StoreBlock(*FindSimBlock("kfvu"), {0x00, 0x09, 0xD0, 0x24, 0xA8, 0x61, 0x5B, 0x03, 0, 0, 0, 0});
    return 0;
  });
  FMain->SyncMode = 0;
  FWindows->Flash->Hide();
  EXPECT_EQ(FMain->SyncMode, 202);
  EXPECT_EQ(FMain->MeterConstant, 1600);
  EXPECT_EQ(FMain->KfI, 2304.0f / 32768.0f);
  EXPECT_EQ(FMain->UnitInfo[0].SerialNumber, QStringLiteral("00012345"));
  ExpectMonitoringResumed("FFlash");
}

}  // namespace
