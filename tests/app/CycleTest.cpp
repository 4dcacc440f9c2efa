// The monitoring cycle of the main window against a station whose memory is known byte by byte:
// what each tick reads and writes into the six tables, what it repaints, the synchronisation
// modes, temperature and fault flags, link loss and recovery, and a tick that fails unexpectedly.
#include "CycleTestSupport.h"
#include "grid/datagrid/VAZideRu.h"

#include <QApplication>
#include <QRegion>

#include <cmath>
#include <functional>

namespace {

class CycleTest : public CycleFixture {
protected:
  TColor SsColumnColor() {
    TDBGridColumnsEh* columns = FForm->gACP->GetColumns();
    for (int i = 0; i < columns->GetCount(); ++i)
      if (columns->GetColumn(i)->GetFieldName() == "SS")
        return columns->GetColumn(i)->GetColor();
    ADD_FAILURE() << "gACP has no SS column";
    return 0;
  }
  std::vector<TVAZideRu*> Grids() const {
    return {FForm->gMon, FForm->dbDT, FForm->dbErr, FForm->gDop, FForm->gACP, FForm->gReg};
  }
  // What a grid still has to paint, in its window's coordinates; forgets it.
  static QRegion Pending(TVAZideRu* grid) {
    QRegion pending;
    grid->BackingImage(pending);
    return pending;
  }
  // Paints what the last tick invalidated and forgets it.
  void Settle() {
    QApplication::processEvents();
    for (TVAZideRu* grid : Grids())
      Pending(grid);
  }
};

TEST_F(CycleTest, TickWritesKnownStationMemoryIntoTheSixTablesAndKeepsThemInEdit) {
  Open();
  FForm->KfI = 0.1f;
  FForm->KfU = 0.05f;
  FForm->KfP = 0.001f;
  SetEeprom(SetpointBlock(123, 500, 32768 - 1270, 0x03));  // 12.3 A, 25 V, -1.27 V, StbI + StbU
  SetRamWord(0x66, 100);            // 10 A
  SetRamWord(0x64, 400);            // 20 V
  SetRamWord(0x44, 32768 - 850);    // -0.85 V
  SetRam(0x4E, 0x04);               // StbP from the station's state
  SetRam(0x4F, 0x00);
  SetRamWord(0x62, 1000);           // meter period
  SetRam(0x46, 75);                 // inverter 25 degrees
  SetRam(0x6A, 0);                  // sensor 1 absent
  SetRam(0x50, 255);
  SetRamWord(0x82, 120);
  SetRam(0x1B, 0x20);               // stored settings damaged (the station's own flag)
  Tick();

  EXPECT_EQ(Panel(4), "Цикл: 3");
  EXPECT_NEAR(Number(FForm->tMon, "ZadI"), 12.3, 1e-4);
  EXPECT_NEAR(Number(FForm->tMon, "ZadU"), 25, 1e-4);
  EXPECT_NEAR(Number(FForm->tMon, "ZadP"), -1.2, 1e-4);
  EXPECT_NEAR(Number(FForm->tMon, "ZadPT"), -1.27, 1e-4);
  EXPECT_NEAR(Number(FForm->tMon, "IzmI"), 10, 1e-4);
  EXPECT_NEAR(Number(FForm->tMon, "IzmP"), -0.8, 1e-4);
  EXPECT_FALSE(Field(FForm->tMon, "StbI")->GetAsBoolean()) << "the RAM state replaces the block's flags";
  EXPECT_TRUE(Field(FForm->tMon, "StbP")->GetAsBoolean());
  EXPECT_NEAR(Number(FForm->tDop, "MV"), 200, 1e-3);
  EXPECT_EQ(Number(FForm->tDop, "MP"), 7202);
  EXPECT_NEAR(Number(FForm->tDop, "R"), 2, 1e-4);
  EXPECT_EQ(Number(FForm->mtDT, "IzmD"), 25);
  EXPECT_FALSE(Field(FForm->mtDT, "enbD1")->GetAsBoolean());
  EXPECT_EQ(Text(FForm->mtErr, "KSTU"), "X");
  EXPECT_EQ(Text(FForm->mtErr, "ObrivN"), "");
  EXPECT_EQ(Field(FForm->tACP, "ShimRRp")->GetAsInteger(), 100);
  EXPECT_NEAR(Number(FForm->tReg, "ZT"), 12, 1e-4);

  for (TMemTableEh* table : FForm->MonitorTables())
    EXPECT_EQ(table->GetState(), dsEdit) << table->GetName().toStdString() << " was posted";
  EXPECT_TRUE(FForm->Timer1->GetEnabled());
  EXPECT_TRUE(FBoxes.empty());
  // Four reads per tick, nothing written.
  EXPECT_EQ(FStation->Commands(), (std::vector<uint8_t>{1, 4, 2, 2, 2}));
}

// A tick writes only what changed: the grids of a station that holds still have nothing to
// repaint, and a new measurement repaints the grid that shows it and no other.
TEST_F(CycleTest, ATickRepaintsOnlyTheGridsOfValuesThatChanged) {
  Open();
  FForm->KfI = 0.1f;
  SetRamWord(0x66, 100);
  FForm->SetBounds(0, 0, 1024, 735);
  FForm->Show();
  Tick();
  Settle();

  Tick();
  // The main grid's StbI is written twice a tick, from the setpoint block and then from the RAM
  // state, so it is left out here.
  for (TVAZideRu* grid : Grids())
    if (grid != FForm->gMon)
      EXPECT_TRUE(Pending(grid).isEmpty()) << grid->GetName().toStdString() << " repaints values that did not change";

  SetRamWord(0x66, 250);
  Tick();
  ASSERT_NEAR(Number(FForm->tMon, "IzmI"), 25, 1e-4);
  EXPECT_FALSE(Pending(FForm->gMon).isEmpty()) << "the new current is shown";
  EXPECT_TRUE(Pending(FForm->dbDT).isEmpty()) << "the temperatures did not change";
}

TEST_F(CycleTest, SynchronisationModesChooseCurrentsSetpointAndTheSsColour) {
  const struct {
    int Sync;
    double ZadI, MainI, SecI;
    const char* ObrivV;
    bool Coloured;
    const char* Panel2;
  } cases[] = {
      {kSyncSingle, 10, 20, 0, "", false, ""},
      {kSyncLeading, 20, 20, 30.6, "X", true, ""},
      {kSyncLed, 10, 0, 20, "", true, ""},
      {77, 10, 20, 0, "", false, "  Неизвестный режим синхронизации: 77"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Sync);
    Open(c.Sync);
    FForm->KfI = 0.1f;
    SetEeprom(SetpointBlock(100, 0, 32768, 0));
    SetRamWord(0x66, 200);
    SetRam(0x68, 50);
    SetRam(0x69, 0x81);
    SetRam(0x1E, 7);
    Tick();
    EXPECT_NEAR(Number(FForm->tMon, "ZadI"), c.ZadI, 1e-4);
    EXPECT_NEAR(Number(FForm->tMon, "MainI"), c.MainI, 1e-4);
    EXPECT_NEAR(Number(FForm->tMon, "SecI"), c.SecI, 1e-4);
    EXPECT_EQ(Text(FForm->mtErr, "ObrivV"), c.ObrivV);
    EXPECT_EQ(SsColumnColor(), c.Coloured ? clRed : TColor(clWindow));
    EXPECT_EQ(Panel(2), c.Panel2);
    if (c.Coloured) {
      SetRam(0x1E, 3);
      Tick();
      EXPECT_EQ(SsColumnColor(), clWhite);
    }
    delete FForm;
    FForm = nullptr;
    FStation.reset();
  }
}

TEST_F(CycleTest, OverheatAndSensorFlagsReachTheTemperatureAndFaultTables) {
  Open();
  SetRam(0x4F, 0x01 | 0x04);  // inverter sensor fault, overheat
  SetRam(0x46, 160);
  SetRam(0x6A, 150);          // ККМ 94 degrees, overheated
  SetRam(0x6B, 0);            // rectifier absent
  SetRam(0x6E, 0x04 | 0x01);  // ККМ overheat, temperature controller fault
  Tick();
  EXPECT_EQ(Number(FForm->mtDT, "IzmD"), 0);
  EXPECT_FALSE(Field(FForm->mtDT, "enbD")->GetAsBoolean());
  EXPECT_EQ(Text(FForm->mtErr, "DatT"), "X");
  EXPECT_EQ(Number(FForm->mtDT, "IzmD1"), 94);
  EXPECT_EQ(Text(FForm->mtDT, "errD1"), "X");
  EXPECT_EQ(Text(FForm->mtErr, "Prr1"), "X");
  EXPECT_FALSE(Field(FForm->mtDT, "enbD2")->GetAsBoolean());
  EXPECT_EQ(Text(FForm->mtErr, "Peregrev"), "X");
  EXPECT_EQ(Text(FForm->mtErr, "KontrT"), "X");

  // The station cools down: the flags go again.
  SetRam(0x4F, 0);
  SetRam(0x46, 80);
  SetRam(0x6E, 0);
  Tick();
  EXPECT_EQ(Number(FForm->mtDT, "IzmD"), 30);
  EXPECT_TRUE(Field(FForm->mtDT, "enbD")->GetAsBoolean());
  EXPECT_EQ(Text(FForm->mtErr, "DatT"), "");
  EXPECT_EQ(Text(FForm->mtErr, "Prr1"), "");
  EXPECT_EQ(Text(FForm->mtErr, "Peregrev"), "");
}

TEST_F(CycleTest, LinkLossShowsItsPanelTextsKeepsTheValuesAndRecovers) {
  Open();
  FForm->KfI = 0.1f;
  SetEeprom(SetpointBlock(100, 0, 32768, 0));
  SetRamWord(0x66, 200);
  Tick();
  ASSERT_NEAR(Number(FForm->tMon, "IzmI"), 20, 1e-4);

  // RAM fails: the setpoints of this tick are in, the measurements keep their values.
  FStation->SpoiledCommands = TFrozenStation::Command(2);
  SetEeprom(SetpointBlock(150, 0, 32768, 0));
  SetRamWord(0x66, 300);
  Tick();
  EXPECT_EQ(Panel(2), "  Нарушена связь с устройством");
  EXPECT_NEAR(Number(FForm->tMon, "ZadI"), 15, 1e-4);
  EXPECT_NEAR(Number(FForm->tMon, "IzmI"), 20, 1e-4);
  EXPECT_TRUE(FForm->Timer1->GetEnabled()) << "later ticks try again";

  // The setpoint block fails: nothing of the tick is written.
  FStation->SpoiledCommands = TFrozenStation::Command(4);
  SetEeprom(SetpointBlock(170, 0, 32768, 0));
  Tick();
  EXPECT_EQ(Panel(1), "Ошибка чтения EEPROM");
  EXPECT_NEAR(Number(FForm->tMon, "ZadI"), 15, 1e-4);

  // The station answers again: values and clear panels.
  FStation->SpoiledCommands = 0;
  Tick();
  EXPECT_EQ(Panel(1), "");
  EXPECT_EQ(Panel(2), "");
  EXPECT_NEAR(Number(FForm->tMon, "ZadI"), 17, 1e-4);
  EXPECT_NEAR(Number(FForm->tMon, "IzmI"), 30, 1e-4);
  EXPECT_TRUE(FBoxes.empty());
}

// A station that stops answering is shown as lost through every wait of the ticks that follow,
// not only between a failed tick and the next request (the window repaints during the waits);
// the first answer takes the text away again.
TEST_F(CycleTest, ASilentStationStaysShownAsLostThroughTheWaitsOfTheNextTicks) {
  Open();
  Tick();
  ASSERT_EQ(Panel(1), "");
  std::vector<std::pair<std::string, std::string>> shown;  // panels 1 and 2 as each frame goes out
  FStation->OnFrame = [&] { shown.emplace_back(Panel(1), Panel(2)); };
  const auto shownWhileWaiting = [&](const std::function<void()>& ticks) {
    shown.clear();
    ticks();
    return shown;
  };
  const std::string eepromLost = "Ошибка чтения EEPROM";
  const std::string ramLost = "  Нарушена связь с устройством";

  FStation->SpoiledCommands = TFrozenStation::Command(4);
  Tick();
  ASSERT_EQ(Panel(1), eepromLost);
  auto frames = shownWhileWaiting([&] {
    Tick();
    Tick();
  });
  ASSERT_EQ(frames.size(), 6u) << "three tries of the setpoint block in each tick";
  for (const auto& [panel1, panel2] : frames)
    EXPECT_EQ(panel1, eepromLost);
  EXPECT_EQ(Panel(1), eepromLost);

  // The setpoints come again, the RAM does not: the loss moves to panel 2 and stays there.
  FStation->SpoiledCommands = TFrozenStation::Command(2);
  Tick();
  EXPECT_EQ(Panel(2), ramLost);
  frames = shownWhileWaiting([&] { Tick(); });
  ASSERT_EQ(frames.size(), 4u) << "the setpoint block and three tries of the first RAM area";
  for (const auto& [panel1, panel2] : frames)
    EXPECT_EQ(panel2, ramLost);

  FStation->SpoiledCommands = 0;
  Tick();
  EXPECT_EQ(Panel(1), "");
  EXPECT_EQ(Panel(2), "");
  // Answered again, the requests clear the failure panels as they always do.
  FForm->SetStatusText(2, String::fromUtf8("other"));
  frames = shownWhileWaiting([&] { Tick(); });
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.front().second, "");
  FStation->OnFrame = nullptr;
  EXPECT_TRUE(FForm->Timer1->GetEnabled());
  EXPECT_TRUE(FBoxes.empty());
}

// The cycle keeps the fields it writes; a table whose fields were made anew meanwhile (closed, its
// fields freed, opened again) is written through its new ones, and nothing through the old.
TEST_F(CycleTest, ATableWhoseFieldsWereMadeAnewIsWrittenThroughItsNewFields) {
  Open();
  FForm->KfI = 0.1f;
  SetRamWord(0x82, 120);
  Tick();
  TMemTableEh* regulators = FForm->tReg;
  ASSERT_NEAR(Number(regulators, "ZT"), 12, 1e-4);

  // Whether a new field gets a freed one's address is the allocator's business (the sanitizers
  // hold freed memory back, a Release build hands it out again): either way the tick must write
  // the field the table has now, and under the sanitizers a write through the freed one is caught.
  regulators->Close();
  regulators->GetFields()->Clear();
  regulators->CreateDataSet();
  regulators->Append();
  regulators->Post();
  ASSERT_NE(Field(regulators, "ZT"), nullptr);
  ASSERT_NE(Number(regulators, "ZT"), 15) << "the new field already holds what the tick writes";
  SetRamWord(0x82, 150);
  Tick();
  EXPECT_NEAR(Number(regulators, "ZT"), 15, 1e-4);
  EXPECT_EQ(regulators->GetState(), dsEdit);
}

// A tick leaves alone the fields whose value it gave them last time; a field that anything else
// has changed meanwhile, in whatever way, is written again with the station's value.
TEST_F(CycleTest, AFieldChangedBetweenTicksByOtherMeansIsWrittenAgain) {
  struct TCase {
    const char* Name;
    std::function<void(TMemTableEh* table, TField* field)> Change;
  };
  const TCase cases[] = {
      {"written by the operator", [](TMemTableEh*, TField* field) { field->SetAsFloat(999); }},
      {"cancelled back to the stored record", [](TMemTableEh* table, TField*) { table->Cancel(); }},
      {"written while the controls were disabled",
       [](TMemTableEh* table, TField* field) {
         table->DisableControls();
         field->SetAsFloat(999);
         table->EnableControls();
       }},
      {"posted with another value and edited again",
       [](TMemTableEh* table, TField* field) {
         field->SetAsFloat(999);
         table->Post();
         table->Edit();
       }},
  };
  Open();
  FForm->KfU = 0.05f;
  SetRamWord(0x64, 400);  // 20 V
  Tick();
  TMemTableEh* table = FForm->tMon;
  ASSERT_NEAR(Number(table, "IzmUT"), 20, 1e-4);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Change(table, Field(table, "IzmUT"));
    ASSERT_GT(std::abs(Number(table, "IzmUT") - 20), 1e-3) << "the change did not change the field";
    Tick();
    EXPECT_NEAR(Number(table, "IzmUT"), 20, 1e-4);
    EXPECT_EQ(table->GetState(), dsEdit);
  }

  // Changed while the controls are still disabled at the tick: nothing is taken as known.
  table->DisableControls();
  Field(table, "IzmUT")->SetAsFloat(999);
  Tick();
  table->EnableControls();
  EXPECT_NEAR(Number(table, "IzmUT"), 20, 1e-4);
}

TEST_F(CycleTest, MeterConstantZeroIsShownAndTheTickGoesOn) {
  Open();
  FForm->MeterConstant = 0;
  SetRamWord(0x62, 500);
  Tick();
  EXPECT_EQ(Number(FForm->tDop, "CEE"), 0);
  EXPECT_EQ(Number(FForm->tDop, "MP"), 0);
  EXPECT_EQ(Panel(2), "  Коэффициент счетчика эл. энергии = 0");
  EXPECT_TRUE(FForm->Timer1->GetEnabled());
  // The text is longer than its panel: the bar's hint shows it whole, and not the counter.
  EXPECT_TRUE(FForm->StatusBar1->GetShowHint());
  EXPECT_EQ(FForm->StatusBar1->GetHint().toStdString(), "  Коэффициент счетчика эл. энергии = 0");
}

// The hint asked for while a tick waits for the station (the mouse resting on the bar) finds the
// texts the last tick left, whole: the requests' clearing of panels 1 and 2 for their tries does
// not take it away. Answered ticks and silent ones alike; a tick that changes the texts changes
// the hint once it is over.
TEST_F(CycleTest, TheBarsHintHoldsTheLastTicksTextsThroughTheWaitsOfTheNext) {
  Open();
  FForm->MeterConstant = 0;
  Tick();
  std::vector<std::pair<bool, std::string>> hints;  // the bar's hint as each frame goes out
  FStation->OnFrame = [&] {
    hints.emplace_back(FForm->StatusBar1->GetShowHint(), FForm->StatusBar1->GetHint().toStdString());
  };
  const std::string meter = "  Коэффициент счетчика эл. энергии = 0";
  const std::string eepromLost = "Ошибка чтения EEPROM";
  struct TCase {
    const char* Name;
    unsigned Spoiled;
    std::string During;  // the hint while the tick waits
    std::string After;   // once it is over
  };
  const TCase cases[] = {
      {"answered", 0, meter, meter},
      {"the first silent tick", TFrozenStation::Command(4), meter, eepromLost},
      {"silent", TFrozenStation::Command(4), eepromLost, eepromLost},
      {"answered again", 0, eepromLost, meter},
  };
  for (const TCase& c : cases) {
    FStation->SpoiledCommands = c.Spoiled;
    hints.clear();
    Tick();
    ASSERT_FALSE(hints.empty()) << c.Name;
    for (const auto& [shown, hint] : hints) {
      EXPECT_TRUE(shown) << c.Name;
      EXPECT_EQ(hint, c.During) << c.Name;
    }
    EXPECT_TRUE(FForm->StatusBar1->GetShowHint()) << c.Name;
    EXPECT_EQ(FForm->StatusBar1->GetHint().toStdString(), c.After) << c.Name;
  }
  FStation->OnFrame = nullptr;
}

// An error the cycle does not expect (here a form resource that lost the SS column) stops the
// timer and shows one box; a timer event arriving while that box is up starts no second tick.
TEST_F(CycleTest, UnexpectedErrorStopsPollingWithOneBoxAndTheCycleIsNotReentered) {
  Open(kSyncLeading);
  TDBGridColumnsEh* columns = FForm->gACP->GetColumns();
  for (int i = columns->GetCount(); i-- > 0;)
    if (columns->GetColumn(i)->GetFieldName() == "SS")
      delete columns->GetColumn(i);
  int countInBox = -1;
  FOnBox = [&] {
    FForm->Timer1Timer(FForm->Timer1);  // the box's own event loop delivers a timer event
    countInBox = FForm->CycleCount;
  };
  FForm->Timer1->SetEnabled(true);
  Tick();
  ASSERT_EQ(FBoxes.size(), 1u);
  EXPECT_NE(FBoxes[0].find("Ошибка: Ошибка в цикле мониторинга, опрос остановлен"), std::string::npos) << FBoxes[0];
  EXPECT_NE(FBoxes[0].find("SS"), std::string::npos) << FBoxes[0];
  EXPECT_EQ(countInBox, 3) << "no tick ran inside the box";
  EXPECT_FALSE(FForm->Timer1->GetEnabled());
  FOnBox = nullptr;
  DrainPostedEvents();
  EXPECT_EQ(FBoxes.size(), 1u);
}

}  // namespace
