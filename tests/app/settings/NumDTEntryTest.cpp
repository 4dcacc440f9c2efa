// The station-information window's entries: the digit fix of a date text, the checks that
// stop a write before anything reaches the station (no station number or date, a serial number
// its 8 characters cannot hold), and the prototype entry, which copies the texts as typed into
// the main window's identity and loads the chosen prototype into the settings window.
#include "RestTestSupport.h"
#include "system/DateTime.h"
#include "ui/Buttons.h"

namespace {

TEST(NumDTDateDigits, EveryDayMonthAndYearPlaceThatIsNoDigitBecomesZero) {
  struct TCase {
    const char* Text;
    const char* Fixed;
  };
  for (const TCase& c : std::vector<TCase>{{"12.03.2014", "12.03.2014"},
                                           {"1a.03.2014", "10.03.2014"},
                                           {"12/03/2O14", "12/03/2014"},  // separators stay as shown
                                           {"  .  .    ", "00.00.0000"},
                                           {"12.03.20", "12.03.2000"}}) {  // filled up to 10
    String date = U(c.Text);
    TFNumDT::FixDateDigits(date);
    EXPECT_EQ(date, U(c.Fixed)) << c.Text;
  }
}

class NumDTEntryTest : public TRestFixture {
protected:
  void SetUp() override {
    TRestFixture::SetUp();
  }
  // The window as the restore window's button opens it, then the entries of a test.
  void Open(void (TFRest::*button)(TObject*)) {
    FWindows->Rest->Show();
    (FWindows->Rest.get()->*button)(nullptr);
    ChoosePrototype("ВРНК-3,0-96-У1", 0);
  }
  TFNumDT* N() const { return FWindows->NumDT.get(); }
};

TEST_F(NumDTEntryTest, AMissingOrTooLongEntryIsRefusedBeforeAnythingIsWritten) {
  struct TCase {
    const char* Name;
    std::function<void(TFNumDT*)> Enter;
    const char* Box;
  };
  const std::vector<TCase> cases = {
      {"no station number", [](TFNumDT* n) { n->eNumSt->SetText(String()); }, "Ошибка: Введите номер станции!"},
      {"no station date", [](TFNumDT* n) { n->eDTSt->SetText(String()); }, "Ошибка: Введите дату изг. станции!"},
      {"both missing", [](TFNumDT* n) { n->eNumSt->SetText(String()); n->eDTSt->SetText(String()); },
       "Ошибка: Введите номер станции!"},
      {"nine digits", [](TFNumDT* n) { n->eNumSt->SetValue(123456789); },
       "Ошибка: № станции: номер должен быть целым от 0 до 99999999!"},
      {"negative module number", [](TFNumDT* n) { n->eNumM1->SetValue(-5); },
       "Ошибка: № модуля 1: номер должен быть целым от 0 до 99999999!"},
      {"module 2 over 8 digits", [](TFNumDT* n) { n->eNumM2->SetValue(100000000); },
       "Ошибка: № модуля 2: номер должен быть целым от 0 до 99999999!"},
  };
  for (void (TFRest::*mode)(TObject*) : {&TFRest::BitBtn1Click, &TFRest::BitBtn2Click}) {
    for (const TCase& c : cases) {
      Open(mode);
      FMain->UnitInfo[0].SerialNumber = U("00012345");
      FMain->UnitInfo[1].SerialNumber = U("00012346");
      const size_t requests = Requests().size();
      c.Enter(N());
      FBoxes.clear();
      if (mode == &TFRest::BitBtn1Click)
        N()->BitBtn9Click();
      else
        N()->BitBtn2Click();
      EXPECT_EQ(Boxes(), std::vector<std::string>{c.Box}) << c.Name;
      EXPECT_EQ(Requests().size(), requests) << c.Name << ": nothing reaches the station";
      EXPECT_EQ(FMain->UnitInfo[0].SerialNumber, U("00012345")) << c.Name;
      EXPECT_EQ(FMain->UnitInfo[1].SerialNumber, U("00012346")) << c.Name;
      EXPECT_TRUE(N()->GetVisible()) << c.Name << ": the window stays for a correction";
      EXPECT_TRUE(FWindows->Rest->GetVisible()) << c.Name;
    }
  }
}

TEST_F(NumDTEntryTest, PrototypeEntryKeepsTheTextsAsTypedAndLoadsThePrototype) {
  Open(&TFRest::BitBtn2Click);
  N()->eNumSt->SetValue(42);
  N()->eNumM2->SetValue(7);
  N()->eNumM1->SetText(String());
  N()->eDTSt->SetValue(Variant(EncodeDate(2014, 3, 12)));
  N()->eDTM2->SetValue(Variant(EncodeDate(2020, 2, 1)));
  N()->BitBtn2Click();
  struct TCase {
    int Unit;
    const char* Serial;
    const char* Date;
  };
  for (const TCase& c : std::vector<TCase>{{0, "42", "12.03.2014"}, {1, "", ""}, {2, "7", "01.02.2020"}}) {
    EXPECT_EQ(FMain->UnitInfo[size_t(c.Unit)].SerialNumber, U(c.Serial)) << c.Unit;
    EXPECT_EQ(FMain->UnitInfo[size_t(c.Unit)].MadeDate, U(c.Date)) << c.Unit;
  }
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().front(), "Сообщение: Ввод прототипов ТУ окончен!");
  // The settings window holds the prototype, with the numbers and dates just entered.
  TMemTableEh* inf = FWindows->Flash->mtInf;
  EXPECT_EQ(inf->FieldByName(QStringLiteral("F1"))->GetAsString(), U("ВРНК-3,0-96-У1"));
  EXPECT_EQ(inf->FieldByName(QStringLiteral("Z1"))->GetAsInteger(), 42);
  EXPECT_EQ(inf->FieldByName(QStringLiteral("S1"))->GetAsDateTime(), EncodeDate(2014, 3, 12));
  EXPECT_EQ(inf->FieldByName(QStringLiteral("Z3"))->GetAsInteger(), 7);
  EXPECT_FALSE(N()->GetVisible());
  EXPECT_FALSE(FWindows->Rest->GetVisible());
  for (const std::string& r : Requests())
    EXPECT_EQ(r.find("write"), std::string::npos) << "a prototype entry writes nothing: " << r;
}

}  // namespace
