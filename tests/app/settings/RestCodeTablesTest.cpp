// The restore window's code-table button against the station simulator: the channels whose
// tables are damaged are rewritten from their computed code tables and read back; intact
// channels are not touched; a channel that could not be rewritten is named.
#include "RestTestSupport.h"

#include "ui/Buttons.h"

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
  // Damages channel n's table in the station and lets the sensor window find it.
  void Damage(int channel) {
    ASSERT_EQ(Sim("corrupt codes" + std::to_string(channel + 1)).rfind("ok", 0), 0u);
    GoToChannel(channel);
    ASSERT_EQ(FWindows->DatT->ReadSensorCodes(channel), kBlockChecksumBad);
  }
};

TEST_F(RestCodeTablesTest, OnlyTheDamagedChannelsAreRewrittenAndReadBack) {
  GoToChannel(1);
  FWindows->DatT->BitBtn1Click();  // channel 2's code table computed from its sensor
  Damage(1);
  ASSERT_EQ(FMain->BadBlockMask, 0x2000u);
  FWindows->Rest->Show();
  FWindows->Rest->FormActivate();
  FBoxes.clear();
  FWindows->Rest->BitBtn3Click();

  EXPECT_EQ(CountRequests("erase-flash", 0x65C0), 1);
  for (uint32_t intact : {0x6180u, 0x6A00u, 0x6E40u})
    EXPECT_EQ(CountRequests("erase-flash", intact), 0) << std::hex << intact;
  EXPECT_EQ(InvalidBlocks(), std::vector<std::string>{});
  EXPECT_EQ(FMain->BadBlockMask, 0u) << "the read-back found the table good";
  // The station holds the computed table.
  GoToChannel(1);
  const Bytes table = FlashBytes(0x65C0, 1024);
  TDataSet* codes = DM->tKodDatTem;
  int rows = 0;
  for (codes->First(); !codes->GetEOF(); codes->Next(), ++rows) {
    const int code = codes->FieldByName(U("Код"))->GetAsInteger();
    ASSERT_EQ(table[size_t(code)], codes->FieldByName(U("Температура"))->GetAsInteger()) << code;
  }
  EXPECT_EQ(rows, 1024);
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
  EXPECT_FALSE(FWindows->Rest->GetVisible());
}

TEST_F(RestCodeTablesTest, AChannelThatCouldNotBeRewrittenIsNamedAndTheWindowStays) {
  Damage(2);
  ASSERT_EQ(FMain->BadBlockMask, 0x4000u);
  FWindows->Rest->Show();
  FBoxes.clear();
  ASSERT_EQ(Sim("fault erase-fail on").rfind("ok", 0), 0u);
  FWindows->Rest->BitBtn3Click();
  ASSERT_EQ(Sim("clear").rfind("ok", 0), 0u);
  EXPECT_EQ(FMain->BadBlockMask, 0x4000u);
  EXPECT_EQ(InvalidBlocks(), std::vector<std::string>{"codes3"});
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(),
            "Ошибка: Коды датчиков температуры записаны не полностью. Остались поврежденными:\n"
            "Параметры датчика температуры 3");
  EXPECT_TRUE(FWindows->Rest->GetVisible());
}

}  // namespace
