// The factory write of a new station from the station-information window against the station
// simulator: every settings block written from the chosen prototype, the identity blocks with
// the numbers and dates entered, the prototype row left as it was, and a completion box that
// says done only when every block was written.
#include "RestTestSupport.h"
#include "system/DateTime.h"
#include "ui/Buttons.h"

namespace {

constexpr const char* kPrototype = "ВРНК-3,0-96-У1";

class NumDTFactoryWriteTest : public TRestFixture {
protected:
  // The restore window's factory button, the prototype chosen, the entries of a new station.
  void Enter() {
    FWindows->Rest->Show();
    FWindows->Rest->BitBtn1Click();
    ChoosePrototype(kPrototype, 0);
    TFNumDT* n = FWindows->NumDT.get();
    n->eNumSt->SetValue(42);
    n->eNumM1->SetText(String());
    n->eNumM2->SetValue(1234567);
    n->eDTSt->SetValue(Variant(EncodeDate(2014, 3, 12)));
    n->eDTM1->SetText(String());
    n->eDTM2->SetValue(Variant(EncodeDate(2020, 2, 1)));
  }
  // Every column of the current prototype row, as text.
  std::vector<String> PrototypeRow() {
    std::vector<String> row;
    for (int i = 0; i < DM->tProt->GetFields()->GetCount(); ++i)
      row.push_back(DM->tProt->GetFields()->GetField(i)->GetAsString());
    return row;
  }
  std::string Text(uint32_t address, size_t size) {
    const Bytes b = FlashBytes(address, size);
    return std::string(b.begin(), b.end());
  }
};

TEST_F(NumDTFactoryWriteTest, ANewStationGetsThePrototypesSettingsAndTheEnteredIdentity) {
  EraseStation();
  Enter();
  const std::vector<String> row = PrototypeRow();
  FWindows->NumDT->BitBtn9Click();

  // The code tables are the sensor window's to write; every other block is good.
  EXPECT_EQ(InvalidBlocks(), (std::vector<std::string>{"codes1", "codes2", "codes3", "codes4"}));
  struct TUnit {
    uint32_t Address;
    const char* Serial;
    const char* DateDigits;  // empty: no date
  };
  for (const TUnit& u : std::vector<TUnit>{{0x7300, "00000042", "12032014"},
                                           {0x7380, "00000000", ""},
                                           {0x7400, "01234567", "01022020"}}) {
    EXPECT_EQ(Text(u.Address + 4, 8), u.Serial) << std::hex << u.Address;
    if (*u.DateDigits != 0)
      EXPECT_EQ(Text(u.Address + 20, 8), u.DateDigits) << std::hex << u.Address;
    else
      EXPECT_EQ(FlashBytes(u.Address + 20, 1)[0], 0) << std::hex << u.Address << ": no date";
  }
  EXPECT_EQ(Text(0x7300 + 28, 14), SimToCp1251(kPrototype));
  // The prototype's current factor 0.0703125 A per unit, in 1/32768.
  EXPECT_EQ(FlashBytes(0x7480, 2), (Bytes{0x00, 0x09}));
  EXPECT_EQ(FMain->BadBlockMask & 0x0FFF, 0u);

  ChoosePrototype(kPrototype, 0);
  EXPECT_EQ(PrototypeRow(), row) << "the factory write leaves the prototype row as it was";
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), "Сообщение: Запись ТУ окончена!");
  EXPECT_FALSE(FWindows->NumDT->GetVisible());
  EXPECT_FALSE(FWindows->Rest->GetVisible());
}

TEST_F(NumDTFactoryWriteTest, ABlockThatWasNotWrittenIsNamedInsteadOfDone) {
  EraseStation();
  Enter();
  // Every try of the first piece written (the upper-level coefficients) fails.
  ASSERT_EQ(Sim("fault write-fail 3").rfind("ok", 0), 0u);
  FWindows->NumDT->BitBtn9Click();
  EXPECT_EQ(FMain->BadBlockMask & 0x0FFF, 0x100u);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), "Ошибка: Запись ТУ выполнена не полностью. Ошибки:\n"
            "Коэффициенты верхнего уровня\nОшибка записи FLASH памяти!");
}

TEST_F(NumDTFactoryWriteTest, AFactoryWriteRefusedBeforeTheFirstEraseIsNotCalledDone) {
  // A station already commissioned: its blocks read back good whatever this write does.
  Enter();
  // A protection the block cannot hold: the factory write refuses it before erasing anything,
  // so no panel shows an erase or write failure.
  DM->tProt->Edit();
  DM->tProt->FieldByName(QStringLiteral("FlBrkUon"))->SetAsFloat(-5.0);
  DM->tProt->Post();
  const Bytes before = FlashBytes(0x6000, 0x2000);
  FWindows->NumDT->BitBtn9Click();
  EXPECT_EQ(FlashBytes(0x6000, 0x2000), before);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_NE(Boxes().back(), "Сообщение: Запись ТУ окончена!");
  EXPECT_EQ(Boxes().back().rfind("Ошибка: Запись ТУ выполнена не полностью.", 0), 0u) << Boxes().back();
}

}  // namespace
