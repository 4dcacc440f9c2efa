// The restore window's code-table button against the station simulator: the computed code
// tables go to every channel whose table is not marked damaged; a marked channel is left for the
// sensor window; a channel whose write fails is named and the window stays.
#include "EventLoopTestSupport.h"
#include "RestTestSupport.h"
#include "ui/Buttons.h"
#include "ui/ExtCtrls.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {

class RestCodeTablesTest : public TRestFixture {
protected:
  // Makes channel n's row (0-based) of the channel table the current one.
  void GoToChannel(int channel) {
    DM->tParamDat->First();
    for (int i = 0; i < channel; ++i)
      DM->tParamDat->Next();
    ASSERT_EQ(DM->tParamDat->FieldByName(U("Датчик"))->GetAsInteger(), channel + 1);
  }
  // Computes channel n's code table from its sensor, as the sensor window's button does.
  void Compute(int channel) {
    GoToChannel(channel);
    FWindows->DatT->BitBtn1Click();
  }
  // The station holds channel n's computed table.
  void ExpectStationHolds(int channel) {
    GoToChannel(channel);
    const Bytes table = FlashBytes(SensorCodesAddress(channel), 1024);
    TDataSet* codes = DM->tKodDatTem;
    int rows = 0;
    for (codes->First(); !codes->GetEOF(); codes->Next(), ++rows) {
      const int code = codes->FieldByName(U("Код"))->GetAsInteger();
      ASSERT_EQ(table[size_t(code)], codes->FieldByName(U("Температура"))->GetAsInteger()) << channel << " " << code;
    }
    EXPECT_EQ(rows, 1024) << channel;
  }
};

TEST_F(RestCodeTablesTest, EveryChannelNotMarkedDamagedIsWritten) {
  for (int channel : {0, 2, 3})
    Compute(channel);
  ASSERT_EQ(Sim("corrupt codes2").rfind("ok", 0), 0u);
  FMain->BadBlockMask = 0x2000;
  FWindows->Rest->Show();
  FBoxes.clear();
  FWindows->Rest->BitBtn3Click();

  // Channels 1, 3 and 4 page by page; channel 2 not at all.
  for (int channel : {0, 2, 3})
    EXPECT_EQ(CountRequests("erase-flash", SensorCodesAddress(channel)), 1) << channel;
  EXPECT_EQ(CountRequests("erase-flash", SensorCodesAddress(1)), 0);
  for (int channel : {0, 2, 3})
    ExpectStationHolds(channel);
  EXPECT_EQ(InvalidBlocks(), std::vector<std::string>{"codes2"});
  EXPECT_EQ(FMain->BadBlockMask, 0x2000u);
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
  EXPECT_FALSE(FWindows->Rest->GetVisible());
}

TEST_F(RestCodeTablesTest, AChannelWhoseWriteFailedIsNamedAndTheWindowStays) {
  Compute(2);
  FMain->BadBlockMask = 0xB000;  // only channel 3 is to be written
  FWindows->Rest->Show();
  FBoxes.clear();
  ASSERT_EQ(Sim("fault erase-fail on").rfind("ok", 0), 0u);
  FWindows->Rest->BitBtn3Click();
  ASSERT_EQ(Sim("clear").rfind("ok", 0), 0u);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), "Ошибка: Заводские коды датчиков температуры не записаны:\n"
                            "Параметры датчика температуры 3");
  EXPECT_TRUE(FWindows->Rest->GetVisible());
}

TEST_F(RestCodeTablesTest, PollingComesBackWhenTheWindowsActivationArrivesAfterTheWrites) {
  // Opened by the main window's button and its code-table button clicked before the window
  // system activated it: the activation is held while the writes wait for the line and arrives
  // after the window has gone. Only channel 1's table is written (the others are marked).
  Compute(0);
  FMain->BadBlockMask = 0xE000;
  TFRest* r = FWindows->Rest.get();
  FMain->Timer1->SetEnabled(false);
  r->ShowIn(TRestMode::Restore);
  QCoreApplication::postEvent(r->WidgetIfAllocated(), new QEvent(QEvent::WindowActivate));
  r->BitBtn3Click();
  EXPECT_EQ(CountRequests("erase-flash", SensorCodesAddress(0)), 1);
  EXPECT_FALSE(r->GetVisible());
  DrainPostedEvents();
  EXPECT_TRUE(FMain->Timer1->GetEnabled()) << "the late activation stopped the polling";
  FMain->Timer1->SetEnabled(false);
}

}  // namespace
