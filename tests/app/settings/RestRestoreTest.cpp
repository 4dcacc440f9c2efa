// The restore of damaged blocks against the station simulator with the reference database:
// a power cut in the middle of block writes, then the restore from a prototype, after which
// every block's checksum is good and holds the prototype's values; the working correction
// taken from its intact factory copy; blocks with two bits and the information blocks written
// once; the information blocks rewritten only with numbers the user confirmed; a restore that
// failed names the blocks left damaged; a prototype row lacking values restores nothing.
#include "RestTestSupport.h"
#include "ui/Buttons.h"
#include "ui/StdCtrls.h"

#include <cmath>

namespace {

constexpr const char* kPrototype = "ВРНК-3,0-96-У1";

class RestRestoreTest : public TRestFixture {
protected:
  // Damages the blocks in the station and lets the settings window find them, as the monitoring
  // cycle has it do before it shows the restore window.
  void Damage(const std::vector<const char*>& blocks) {
    for (const char* b : blocks)
      ASSERT_EQ(Sim(std::string("corrupt ") + b).rfind("ok", 0), 0u) << b;
    FWindows->Flash->BitBtn9Click();
  }
  // The restore window shown, the prototype chosen in its grid, the restore button pressed.
  void Restore() {
    FWindows->Rest->FormActivate();
    ChoosePrototype(kPrototype, 0);
    FBoxes.clear();
    FWindows->Rest->BitBtn19Click();
  }
  double Prototype(const char* column) { return DM->tProt->FieldByName(U(column))->GetAsFloat(); }
  static double Value(TMemTableEh* t, const String& field) { return t->FieldByName(field)->GetAsFloat(); }
  // Reads the block's 16-bit word at a byte offset.
  uint16_t Word(uint32_t address, uint32_t at) {
    const Bytes b = FlashBytes(address + at, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
  }
};

TEST_F(RestRestoreTest, PowerCutInTheMiddleOfBlockWritesThenRestoreFromThePrototype) {
  TFFlash* f = FWindows->Flash.get();
  f->BitBtn9Click();
  ASSERT_EQ(FMain->BadBlockMask, 0u);
  // The power goes while the first piece of the protections block, then of the regulators
  // block, is being written: part of the piece reaches the FLASH and the station answers no
  // more. One try a request, so that the link does not send the piece again once power is back.
  FMain->Link().NumRp = 1;
  ASSERT_EQ(Sim("cut 10").rfind("ok", 0), 0u);
  f->BitBtn4Click();
  ASSERT_EQ(Sim("cut 5").rfind("ok", 0), 0u);
  f->BitBtn2Click();
  FMain->Link().NumRp = 3;
  ASSERT_EQ(InvalidBlocks(), (std::vector<std::string>{"parreg", "parzt"}));
  EXPECT_EQ(FMain->BadBlockMask, 0x0Eu) << "the read-backs found both blocks damaged";

  FWindows->Rest->FormActivate();
  for (uint32_t bit : {0x02u, 0x04u, 0x08u})
    EXPECT_TRUE(FWindows->Rest->BlockBox(bit)->GetChecked()) << bit;
  Restore();
  EXPECT_EQ(InvalidBlocks(), std::vector<std::string>{});
  EXPECT_EQ(FMain->BadBlockMask, 0u);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Сообщение: Восстановление поврежденных блоков ТУ окончено!"});

  // What the station now holds, read afresh, is the prototype's (to the blocks' resolution).
  f->BitBtn9Click();
  ASSERT_EQ(FMain->BadBlockMask, 0u);
  // Half a step of the coarsest scale a value is stored in (volts or amperes per unit), or 1 %.
  const double halfStep = 0.5 * std::max(FMain->KfI, FMain->KfU);
  const auto near = [halfStep](double actual, double expected) {
    return std::fabs(actual - expected) <= std::max(halfStep, 0.01 * std::fabs(expected));
  };
  const char* regulators[] = {"FlMaxPWM", "FlMaxSetI", "FlCfRIPr", "FlCfRIIn", "FlMaxErrI", "FlCfRUIn",
                              "FlMaxErrU", "FlCfRPIn", "FlMaxErrP", "FlCfFIIn", "FlCfAddIn"};
  for (int k = 1; k <= 11; ++k)
    EXPECT_PRED2(near, Value(f->mtParReg, QStringLiteral("Z%1").arg(k)), Prototype(regulators[k - 1])) << regulators[k - 1];
  const char* protections[] = {"FlBrkUon", "FlBrkUoff", "FlBrkIoff", "FlBrkULm", "FlBrkICh",
                               "FlBrkPI",  "FlBrkPU",   "FlBrkPSI",  "FlCntPr"};
  for (int k = 1; k <= 9; ++k)
    EXPECT_PRED2(near, Value(f->mtParZ, QStringLiteral("Z%1").arg(k)), Prototype(protections[k - 1])) << protections[k - 1];
  for (int s = 0; s <= 4; ++s) {
    const String x = s == 0 ? String() : QString::number(s);
    const String column = s == 0 ? QStringLiteral("FlPrT") : QStringLiteral("FlPrT%1").arg(s);
    EXPECT_EQ(Value(f->mtParT, QStringLiteral("Off") + x), Prototype((column + QStringLiteral("off")).toUtf8().constData())) << s;
    EXPECT_EQ(Value(f->mtParT, QStringLiteral("On") + x), Prototype((column + QStringLiteral("on")).toUtf8().constData())) << s;
    EXPECT_EQ(f->mtParT->FieldByName(QStringLiteral("EnbZ") + x)->GetAsBoolean(),
              DM->tProt->FieldByName(QStringLiteral("EnZ") + x)->GetAsBoolean()) << s;
  }
}

TEST_F(RestRestoreTest, WorkingCorrectionComesFromItsFactoryCopyUnlessThatIsDamagedToo) {
  // The station's own calibration differs from the prototype's (current gain 0.75, 1.0 there).
  constexpr uint16_t kCalibratedGain = 24576;
  constexpr uint16_t kPrototypeGain = 32768;
  struct TCase {
    std::vector<const char*> Damaged;
    uint16_t WorkingGain;
    uint16_t FactoryGain;
  };
  for (const TCase& c : std::vector<TCase>{{{"korizm"}, kCalibratedGain, kCalibratedGain},
                                           {{"korizm", "korizm2"}, kPrototypeGain, kPrototypeGain}}) {
    FServer->WithMemory([&](TSimMemory& m, TSimPhysics&) {
      Bytes record(m.Flash.begin() + 0x7280, m.Flash.begin() + 0x7280 + 18);
      record[2] = kCalibratedGain & 0xFF;
      record[3] = kCalibratedGain >> 8;
      m.StoreBlock(*FindSimBlock("korizm2"), record);
      return 0;
    });
    FWindows->Flash->BitBtn9Click();  // the factory copy as the settings window holds it
    Damage(c.Damaged);
    Restore();
    EXPECT_EQ(InvalidBlocks(), std::vector<std::string>{}) << c.Damaged.size();
    EXPECT_EQ(Word(0x6000, 2), c.WorkingGain) << c.Damaged.size();
    EXPECT_EQ(Word(0x7280, 2), c.FactoryGain) << c.Damaged.size();
  }
}

TEST_F(RestRestoreTest, BlocksOfTwoBitsAndTheInformationBlocksAreWrittenOnce) {
  Damage({"parzt", "info1", "info2"});
  ASSERT_EQ(FMain->BadBlockMask, 0x0C0Cu);
  Restore();
  EXPECT_EQ(CountRequests("erase-flash", 0x6080), 1);
  EXPECT_EQ(CountRequests("erase-flash", 0x7380), 1);
  EXPECT_EQ(CountRequests("erase-flash", 0x7400), 1);
  EXPECT_EQ(InvalidBlocks(), std::vector<std::string>{});
  ASSERT_EQ(Boxes().size(), 2u) << "one question, one completion";
  EXPECT_EQ(Boxes().back(), "Сообщение: Восстановление поврежденных блоков ТУ окончено!");
}

TEST_F(RestRestoreTest, InformationBlocksAreRewrittenOnlyWithNumbersTheUserConfirmed) {
  struct TCase {
    int Answer;
    bool Written;
  };
  for (const TCase& c : std::vector<TCase>{{IDNO, false}, {IDYES, true}}) {
    // The numbers and date the main window read at start-up, before the block was damaged.
    FServer->WithMemory([](TSimMemory& m, TSimPhysics&) {
      TSimMemory fresh;
      SimFillDefaults(fresh, 0);
      const TSimBlock& b = *FindSimBlock("info0");
      m.StoreBlock(b, Bytes(fresh.Flash.begin() + b.Address, fresh.Flash.begin() + b.Address + b.RecordSize));
      return 0;
    });
    ASSERT_EQ(FMain->ReadStationInfo(0), kBlockDone);
    Damage({"info0", "parreg"});
    const int erasesBefore = CountRequests("erase-flash", 0x7300);
    FQuestionAnswer = c.Answer;
    Restore();
    ASSERT_EQ(Boxes().size(), 2u) << c.Answer;
    EXPECT_NE(Boxes().front().find("Станция: № 00012345, дата изг. 15.03.2024"), std::string::npos) << Boxes().front();
    EXPECT_EQ(CountRequests("erase-flash", 0x7300) - erasesBefore, c.Written ? 1 : 0);
    if (c.Written) {
      EXPECT_EQ(InvalidBlocks(), std::vector<std::string>{});
      const Bytes info = FlashBytes(0x7300, 28);
      EXPECT_EQ(std::string(info.begin() + 4, info.begin() + 12), "00012345");
      EXPECT_EQ(std::string(info.begin() + 20, info.begin() + 28), "15032024");
      EXPECT_EQ(Boxes().back(), "Сообщение: Восстановление поврежденных блоков ТУ окончено!");
    } else {
      EXPECT_EQ(InvalidBlocks(), std::vector<std::string>{"info0"}) << "the other blocks are restored all the same";
      EXPECT_EQ(FMain->BadBlockMask, 0x200u);
      EXPECT_EQ(Boxes().back(),
                "Ошибка: Восстановление поврежденных блоков ТУ не выполнено. Остались поврежденными:\n"
                "Информация о станции");
    }
  }
}

TEST_F(RestRestoreTest, ARestoreThatFailedNamesTheBlocksLeftDamaged) {
  Damage({"parreg", "prr"});
  ASSERT_EQ(Sim("fault erase-fail on").rfind("ok", 0), 0u);
  Restore();
  ASSERT_EQ(Sim("clear").rfind("ok", 0), 0u);
  EXPECT_EQ(FMain->BadBlockMask, 0x12u);
  EXPECT_EQ(Boxes().back(),
            "Ошибка: Восстановление поврежденных блоков ТУ не выполнено. Остались поврежденными:\n"
            "Параметры регуляторов\nПараметры прерывестого режима");
}

TEST_F(RestRestoreTest, APrototypeRowLackingValuesRestoresNothing) {
  FFolder->ExecSql(QStringLiteral("UPDATE \"Прототипы\" SET FlBrkUon = NULL WHERE Typ = '%1' AND FlMdSynhr = 0")
                       .arg(U(kPrototype)));
  DM->tProt->Close();
  DM->tProt->Open();
  Damage({"parreg", "parzt"});
  const size_t requests = Requests().size();
  Restore();
  for (size_t i = requests; i < Requests().size(); ++i)
    EXPECT_EQ(Requests()[i].find("erase"), std::string::npos) << Requests()[i];
  EXPECT_EQ(InvalidBlocks(), (std::vector<std::string>{"parreg", "parzt"}));
  EXPECT_EQ(Boxes().back(), "Ошибка: Прототип ТУ не загружен: восстановление поврежденных блоков ТУ не выполнено.");
}

}  // namespace
