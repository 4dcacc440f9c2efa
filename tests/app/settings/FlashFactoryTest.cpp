// The settings window's factory side against the station simulator: the upper-level coefficient
// record and the identity blocks as the station's FLASH holds them after a write, their read-back,
// the completion texts (done only when every request succeeded, else what failed), and values the
// blocks cannot hold refused before anything is erased.
#include "../db/DataModuleTestSupport.h"
#include "SettingsLinkSupport.h"
#include "app/db/mdb.h"
#include "sql/ADODB.h"
#include "system/Codec1251.h"
#include "ui/Dialogs.h"

#include <optional>

namespace {

// Address of the upper-level coefficient record; the tests read 16 bytes here (64 when checking
// that nothing was erased).
constexpr uint32_t kKfVU = 0x7480;
// Address of the first identity block; the blocks sit 128 bytes apart, at +0, +128 and +256, and
// each test checks their first 80 bytes.
constexpr uint32_t kInfo = 0x7300;

String U(const char* text) { return String::fromUtf8(text); }

// Little-endian 16-bit word: the low byte comes first, so bytes {0x80, 0x04} give 0x0480 = 1152.
uint16_t WordAt(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// Takes exactly count raw bytes with no terminator, so blank padding and CP1251 bytes compare as
// the station holds them.
std::string TextAt(const Bytes& b, size_t at, size_t count) {
  return std::string(reinterpret_cast<const char*>(b.data() + at), count);
}

// Sum of the first count bytes, wrapping at 16 bits, then XORed with 0xA3E5. For bytes {1, 2} the
// sum is 3, giving 0xA3E6. The tests compare this with the word that follows the summed bytes.
uint16_t Checksum(const Bytes& b, size_t count) {
  uint16_t sum = 0;
  for (size_t i = 0; i < count; ++i)
    sum = static_cast<uint16_t>(sum + b[i]);
  return static_cast<uint16_t>(sum ^ 0xA3E5);
}

// Reads the same word as signed, so 0xFFE4 gives -28.
int16_t SignedWordAt(const Bytes& b, size_t at) { return static_cast<int16_t>(WordAt(b, at)); }

class FlashFactoryTest : public TSettingsLinkFixture {
protected:
  // The refusal messages name the coefficients from the N1..N4 fields, and the refusal tests look
  // for these names in the box text.
  void SetUp() override {
    TSettingsLinkFixture::SetUp();
    FFlashWindow = FWindows->Flash.get();
    // The names the data module gives the coefficients, for the messages that name them.
    TMemTableEh* kf = FFlashWindow->mtKfVU;
    kf->Edit();
    const char* names[] = {"Коэффициент тока", "Коэффициент напряжения", "Коэффициент потенциала", "Максимальный ток"};
    for (int k = 1; k <= 4; ++k)
      kf->FieldByName(QStringLiteral("N%1").arg(k))->SetAsString(U(names[k - 1]));
    kf->Post();
  }
  // Needs at least four values, indexed 0..3 for Z1..Z4. A nullopt clears the field to null, which
  // the refusal test uses for a missing coefficient.
  void SetCoefficients(const std::vector<std::optional<double>>& values) {
    TMemTableEh* kf = FFlashWindow->mtKfVU;
    kf->Edit();
    for (int k = 1; k <= 4; ++k) {
      TField* f = kf->FieldByName(QStringLiteral("Z%1").arg(k));
      if (values[size_t(k - 1)])
        f->SetAsFloat(*values[size_t(k - 1)]);
      else
        f->Clear();
    }
    kf->Post();
  }
  // Looks up a field of the identity table by its Latin-1 name.
  TField* Info(const char* field) { return FFlashWindow->mtInf->FieldByName(QString::fromLatin1(field)); }
  // All of the change is posted once, in one Edit/Post pair.
  void EditInfo(const std::function<void()>& change) {
    FFlashWindow->mtInf->Edit();
    change();
    FFlashWindow->mtInf->Post();
  }

  // Answers the boxes the window shows and records each request; a test that expects a box pushes
  // IDOK first.
  TDialogAnswerQueue FDialogs;
  TFFlash* FFlashWindow = nullptr;
};

// Worked maximum current: 30 / 0.03515625 = 853.3, stored as 853; 12.5 / 0.017578125 = 711.1,
// stored as 711. The current words are 0.03515625 × 32768 = 1152 and 0.017578125 × 32768 = 576. In
// the second case 1.5 gives 32767 while 1 and 0.001 give 65535, and the maximum current stops at
// 1023.
TEST_F(FlashFactoryTest, CoefficientRecordHoldsTheScaledWordsAndReadsBack) {
  struct TCase {
    double Z1, Z2, Z3, Z4;
    uint16_t W0, W1, W2, W3;
  };
  // The maximum current is a code of the current scale the same record sets; values beyond a
  // word's limit are clamped to it, negative ones to 0.
  const std::vector<TCase> cases = {
      {0.03515625, 0.071899407, 0.0003814697, 30, 1152, 9424, 25000, 853},
      {1.5, 1, 0.001, 2000, 32767, 65535, 65535, 1023},
      {0.017578125, 0.5, -1, 12.5, 576, 65535, 0, 711},
  };
  for (const TCase& c : cases) {
    SetCoefficients({c.Z1, c.Z2, c.Z3, c.Z4});
    FFlashWindow->BitBtn20Click();
    const Bytes b = FlashBytes(kKfVU, 16);
    EXPECT_EQ(WordAt(b, 0), c.W0) << c.Z1;
    EXPECT_EQ(WordAt(b, 2), c.W1) << c.Z2;
    EXPECT_EQ(WordAt(b, 4), c.W2) << c.Z3;
    EXPECT_EQ(WordAt(b, 6), c.W3) << c.Z4;
    // Bytes 8..11 are reserved; the checksum word at 12 covers bytes 0..11.
    EXPECT_EQ(Bytes(b.begin() + 8, b.begin() + 12), Bytes(4, 0)) << "reserved bytes";
    EXPECT_EQ(WordAt(b, 12), Checksum(b, 12));
    EXPECT_EQ(Bytes(b.begin() + 14, b.end()), Bytes(2, 0)) << "filler of the 16-byte piece";
    // Read back: the table shows the main window's decoded factors.
    EXPECT_EQ(FMain->KfI, float(c.W0) / 32768.0f);
    // Z4 reads back as the main window's decoded maximum, not the typed value, so 30 comes back as
    // whatever 853 decodes to.
    EXPECT_EQ(FFlashWindow->mtKfVU->FieldByName(QStringLiteral("Z4"))->GetAsFloat(), double(FMain->maxI));
    EXPECT_EQ(FFlashWindow->PanelText(4), U("Запись и чтение коэфф. ВУ окончены!"));
  }
  EXPECT_TRUE(FDialogs.Requests.empty());
}

// 0.00001 × 32768 = 0.33 gives a current word of 0. A null current or potential coefficient is
// refused as well, each case naming its own field.
TEST_F(FlashFactoryTest, CoefficientsTheRecordCannotHoldAreRefusedBeforeTheErase) {
  struct TCase {
    std::vector<std::optional<double>> Values;
    const char* Named;
  };
  // A current coefficient whose word would be 0 leaves no scale for the maximum current.
  const std::vector<TCase> cases = {
      {{0.00001, 1, 0.001, 30}, "Коэффициент тока"},
      {{0.03515625, 1, std::nullopt, 30}, "Коэффициент потенциала"},
      {{std::nullopt, 1, 0.001, 30}, "Коэффициент тока"},
  };
  // 64 bytes are checked rather than the 16-byte record, so an erase of the page would also show.
  const Bytes before = FlashBytes(kKfVU, 64);
  for (const TCase& c : cases) {
    FDialogs.Push(IDOK);
    SetCoefficients(c.Values);
    FFlashWindow->BitBtn20Click();
    ASSERT_EQ(FDialogs.Requests.size(), 1u) << c.Named;
    EXPECT_TRUE(FDialogs.Requests[0].Text.contains(U(c.Named))) << FDialogs.Requests[0].Text.toStdString();
    EXPECT_EQ(FDialogs.Requests[0].Caption, U("Ошибка"));
    EXPECT_EQ(FlashBytes(kKfVU, 64), before) << c.Named;
    EXPECT_NE(FFlashWindow->PanelText(4), U("Запись и чтение коэфф. ВУ окончены!"));
    EXPECT_TRUE(FFlashWindow->PanelText(4).contains(U("коэфф. ВУ")));
    // Cleared so that the next case's check finds exactly its own box.
    FDialogs.Requests.clear();
  }
}

// The type is 40 characters long, but only 32 fit in bytes 28..59; they are stored in CP1251 and
// read back trimmed.
TEST_F(FlashFactoryTest, IdentityBlocksHoldTheTableValuesAndReadBack) {
  const String longType = U("ВРНД-1,2-48-У1 с длинным обозначением 40");  // 40 characters
  ASSERT_EQ(longType.size(), 40);
  EditInfo([&] {
    Info("F1")->SetAsString(longType);
    Info("Z1")->SetAsInteger(1234567);
    Info("S1")->SetEditText(U("05.11.2023"));
    Info("IP1")->SetAsString(U("IP54"));
    Info("Kod1")->SetAsInteger(7);
    Info("numM1")->SetAsInteger(2);
    Info("kodK1")->SetAsInteger(3);
    Info("F2")->SetAsString(U("МС-1,2-48"));
    Info("Z2")->Clear();
    Info("S2")->Clear();
    Info("IP2")->SetAsString(U("IP20"));
  });
  FFlashWindow->BitBtn25Click();
  const Bytes station = FlashBytes(kInfo, 80);
  // Layout traced from the asserts: code at 0, module number at 2, the serial as eight digits at
  // 4, IP padded with blanks at 12, the date as DDMMYYYY digits at 20, the type at 28, the KodK
  // word at 60, zeros from 62 to 77, and the checksum at 78.
  EXPECT_EQ(WordAt(station, 0), 7);
  EXPECT_EQ(WordAt(station, 2), 2);
  EXPECT_EQ(TextAt(station, 4, 8), "01234567") << "the serial number zero-padded to eight digits";
  EXPECT_EQ(TextAt(station, 12, 8), "IP54    ");
  EXPECT_EQ(TextAt(station, 20, 8), "05112023");
  EXPECT_EQ(TextAt(station, 28, 32), StringToCp1251(longType.left(32)).toStdString());
  EXPECT_EQ(WordAt(station, 60), 3);
  EXPECT_EQ(Bytes(station.begin() + 62, station.begin() + 78), Bytes(16, 0));
  EXPECT_EQ(WordAt(station, 78), Checksum(station, 78));
  const Bytes module1 = FlashBytes(kInfo + 128, 80);
  // The cleared serial of the second block is written as blanks and reads back as 0.
  EXPECT_EQ(TextAt(module1, 4, 8), "        ") << "no serial number: eight blanks";
  EXPECT_EQ(TextAt(module1, 12, 8), "IP20    ");
  EXPECT_EQ(WordAt(module1, 78), Checksum(module1, 78));
  const Bytes module2 = FlashBytes(kInfo + 256, 80);
  // The third block's fields were left as they were; only its checksum is checked.
  EXPECT_EQ(WordAt(module2, 78), Checksum(module2, 78));

  EXPECT_EQ(FFlashWindow->PanelText(4), U("Запись и чтение инф. о станции окончены!"));
  EXPECT_EQ(Info("Z1")->GetAsInteger(), 1234567);
  EXPECT_EQ(Info("Z2")->GetAsInteger(), 0) << "blanks read back as 0";
  EXPECT_EQ(Info("F1")->GetAsString(), longType.left(32).trimmed());
  EXPECT_EQ(Info("S1")->GetEditText(), U("05.11.2023"));
  // None of the three bits in 0xE00 is set after a good read-back.
  EXPECT_EQ(FMain->BadBlockMask & 0xE00u, 0u);
  EXPECT_TRUE(FDialogs.Requests.empty());
}

// Each case breaks one field. Nine digits do not fit the eight-digit serial, negative values are
// refused, and 70000 is more than a word holds. Z1..Z3 are named as station, module 1 and module
// 2.
TEST_F(FlashFactoryTest, IdentityValuesTheBlocksCannotHoldAreRefusedBeforeAnyErase) {
  struct TCase {
    const char* Field;
    int Value;
    const char* Named;
  };
  const std::vector<TCase> cases = {
      {"Z1", 123456789, "Станция №"},
      {"Z3", -1, "Модуль 2 №"},
      {"Kod2", 70000, "Модуль 1 Код"},
      {"kodK1", -5, "Станция КодК"},
  };
  // All three identity blocks, so a partial erase of any of them would show.
  const Bytes before = FlashBytes(kInfo, 3 * 128);
  for (const TCase& c : cases) {
    EditInfo([&] {
      // Every other checked field is set to a value that fits, so only the case's field can be
      // refused.
      for (const char* f : {"Z1", "Z2", "Z3"})
        Info(f)->SetAsInteger(42);
      for (const char* f : {"Kod1", "Kod2", "Kod3", "kodK1", "kodK2", "kodK3"})
        Info(f)->SetAsInteger(1);
      Info(c.Field)->SetAsInteger(c.Value);
    });
    FDialogs.Push(IDOK);
    FFlashWindow->BitBtn25Click();
    ASSERT_EQ(FDialogs.Requests.size(), 1u) << c.Field;
    EXPECT_TRUE(FDialogs.Requests[0].Text.contains(U(c.Named))) << FDialogs.Requests[0].Text.toStdString();
    EXPECT_EQ(FlashBytes(kInfo, 3 * 128), before) << c.Field;
    // The refusal leaves the table unchanged, so the user can correct the value in place.
    EXPECT_EQ(Info(c.Field)->GetAsInteger(), c.Value) << "the table keeps the value to be corrected";
    EXPECT_NE(FFlashWindow->PanelText(4), U("Запись и чтение инф. о станции окончены!"));
    FDialogs.Requests.clear();
  }
  // The largest serial number of eight digits is written.
  EditInfo([&] {
    // 99999999 and 65535 are the largest values these fields accept; no box is pushed, so any
    // refusal would fail the final check.
    Info("Z1")->SetAsInteger(99999999);
    Info("kodK1")->SetAsInteger(65535);
  });
  FFlashWindow->BitBtn25Click();
  EXPECT_EQ(TextAt(FlashBytes(kInfo, 80), 4, 8), "99999999");
  EXPECT_TRUE(FDialogs.Requests.empty());
}

// Each of the four buttons is run with a failing erase and then a failing write, followed by a run
// with no fault, which shows that the failure text does not stay once a write succeeds.
TEST_F(FlashFactoryTest, FailedRequestsAreNamedInsteadOfTheCompletionText) {
  struct TCase {
    const char* Fault;
    int Panel;
    const char* PanelError;
  };
  struct TButton {
    std::function<void()> Click;
    const char* Done;
    const char* Block;
  };
  SetCoefficients({0.03515625, 0.071899407, 0.0003814697, 30});
  const std::vector<TButton> buttons = {
      {[&] { FFlashWindow->BitBtn20Click(); }, "Запись и чтение коэфф. ВУ окончены!", "коэфф. ВУ"},
      {[&] { FFlashWindow->BitBtn25Click(); }, "Запись и чтение инф. о станции окончены!", "инф. о станции"},
      {[&] { FFlashWindow->BitBtn28Click(); }, "Запись инф. пользователя окончена!", "инф. пользователя"},
      {[&] { FFlashWindow->BitBtn30Click(); }, "Запись и чтение инф. терминала окончены!", "инф. терминала"},
  };
  const std::vector<TCase> faults = {{"erase-fail", 1, "Ошибка стирания FLASH!"},
                                     {"write-fail", 2, "Ошибка записи FLASH памяти!"}};
  // One try per request, so the failed request is not retried past the fault.
  FMain->Link().NumRp = 1;
  for (const TButton& button : buttons) {
    for (const TCase& fault : faults) {
      // The panel is emptied first so that its text can only come from this click.
      FFlashWindow->StatusBar1->GetPanels()->GetItem(fault.Panel)->SetText(String());
      ASSERT_EQ(Sim(std::string("fault ") + fault.Fault + " 1"), "ok");
      button.Click();
      // Clears the fault so that the next click, and the faultless one after the loop, run without
      // it.
      ASSERT_EQ(Sim("clear"), "ok");
      EXPECT_EQ(FFlashWindow->PanelText(fault.Panel), U(fault.PanelError)) << button.Block << " " << fault.Fault;
      EXPECT_NE(FFlashWindow->PanelText(4), U(button.Done)) << button.Block << " " << fault.Fault;
      EXPECT_TRUE(FFlashWindow->PanelText(4).contains(U(button.Block))) << FFlashWindow->PanelText(4).toStdString();
    }
    // Without a fault the same button says done.
    button.Click();
    EXPECT_EQ(FFlashWindow->PanelText(4), U(button.Done)) << button.Block;
  }
}

TEST_F(FlashFactoryTest, WriteCutOffIsReadBackAsADamagedBlock) {
  SetCoefficients({0.03515625, 0.071899407, 0.0003814697, 30});
  // One try: the power comes back only after the write has been given up.
  const int tries = FMain->Link().NumRp;
  FMain->Link().NumRp = 1;
  ASSERT_EQ(Sim("cut 6"), "ok");
  FFlashWindow->BitBtn20Click();
  FMain->Link().NumRp = tries;
  EXPECT_EQ(FMain->BadBlockMask & kBadUpperLevelCoefficients, kBadUpperLevelCoefficients);
  EXPECT_NE(FFlashWindow->PanelText(4), U("Запись и чтение коэфф. ВУ окончены!"));
  EXPECT_TRUE(FFlashWindow->PanelText(4).contains(U("коэфф. ВУ")));
  // Written again in full, the block is good.
  FFlashWindow->BitBtn20Click();
  EXPECT_EQ(FMain->BadBlockMask & kBadUpperLevelCoefficients, 0u);
  EXPECT_EQ(FFlashWindow->PanelText(4), U("Запись и чтение коэфф. ВУ окончены!"));
}

// The factory table's Z1 = -1.0 is stored as -28, and reading it back gives -28 × 0.03515625 =
// -0.984375. Z2 = 0.5 gives 0.5 × 32768 = 16384. The working table keeps its 2.0 because only the
// factory copy is read back into the window.
TEST_F(FlashFactoryTest, FactoryCopyOfTheMeasurerCorrectionComesFromTheFactoryTable) {
  const auto fill = [](TMemTableEh* t, double z1, double z2) {
    t->Edit();
    // Z1 and Z2 take the arguments, and Z3..Z7 are set to 1.0.
    for (int k = 1; k <= 7; ++k)
      t->FieldByName(QStringLiteral("Z%1").arg(k))->SetAsFloat(k == 1 ? z1 : k == 2 ? z2 : 1.0);
    t->Post();
  };
  fill(FFlashWindow->mtKorIzm, 2.0, 1.0);
  fill(FFlashWindow->mtKorIzm2, -1.0, 0.5);
  const Bytes working = FlashBytes(0x6000, 64);
  FFlashWindow->BitBtn19Click();
  const Bytes factory = FlashBytes(0x6000 + kFactoryCopyOffset, 20);
  EXPECT_EQ(SignedWordAt(factory, 0), -28) << "-1.0 / KfI, half away from zero";
  EXPECT_EQ(WordAt(factory, 2), 16384);
  EXPECT_EQ(WordAt(factory, 18), Checksum(factory, 18));
  EXPECT_EQ(FlashBytes(0x6000, 64), working) << "the working copy is not touched";
  EXPECT_EQ(FFlashWindow->mtKorIzm2->FieldByName(QStringLiteral("Z1"))->GetAsFloat(), -0.984375) << "read back";
  EXPECT_EQ(FFlashWindow->mtKorIzm->FieldByName(QStringLiteral("Z1"))->GetAsFloat(), 2.0);
  EXPECT_EQ(FFlashWindow->PanelText(4), U("Запись и чтение зав. ТУ коррекции изм. окончены!"));
}

// The factory write of a new station with the real data module: a prototype loaded into the
// window, then every block written.
class FlashFactoryWriteTest : public TSettingsLinkFixture {
protected:
  void SetUp() override {
    TSettingsLinkFixture::SetUp();
    // The data module finds the windows by name among the application's components.
    FWindows.reset();
    FWindows = std::make_unique<TSettingsWindows>(Application);
    Application->InsertComponent(FMainWindow.get());
    ASSERT_EQ(CreateDataModule(FModule), -1);
    DM = FModule.get();
    FFlashForm = FWindows->Flash.get();
    // Selects the prototype row by type and synchronisation mode; LoadPrototype then fills the
    // window's tables from it.
    ASSERT_TRUE(DM->tProt->Locate(QStringLiteral("Typ;FlMdSynhr"), VarArrayOf({Variant(U("ВРНК-1,2-48-У1")), Variant(53)}),
                                  TLocateOptions{}));
    ASSERT_TRUE(FFlashForm->LoadPrototype());
    FFlashForm->mtInf->Edit();
    FFlashForm->mtInf->FieldByName(QStringLiteral("Z1"))->SetAsInteger(20240017);
    FFlashForm->mtInf->FieldByName(QStringLiteral("S1"))->SetEditText(U("01.06.2024"));
    FFlashForm->mtInf->Post();
    // The factory correction differs from the working one.
    FFlashForm->mtKorIzm2->Edit();
    FFlashForm->mtKorIzm2->FieldByName(QStringLiteral("Z2"))->SetAsFloat(0.25);
    FFlashForm->mtKorIzm2->Post();
  }
  // Teardown runs in the reverse of SetUp: the module is dropped, then the windows, and the main
  // window is removed from the application before the base fixture's teardown.
  void TearDown() override {
    DM = nullptr;
    FModule.reset();
    FWindows.reset();
    if (FMainWindow)
      Application->RemoveComponent(FMainWindow.get());
    TSettingsLinkFixture::TearDown();
  }
  // Every column of the prototype row, as text.
  QStringList RowTexts() {
    // Reopened so that the row is read from the file rather than from what the dataset still
    // holds.
    DM->tProt->Close();
    DM->tProt->Open();
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE(DM->tProt->Locate(QStringLiteral("Typ;FlMdSynhr"),
                                  VarArrayOf({Variant(U("ВРНК-1,2-48-У1")), Variant(53)}), TLocateOptions{}));
    QStringList texts;
    for (int i = 0; i < DM->tProt->GetFields()->GetCount(); ++i)
      texts << DM->tProt->GetFields()->GetField(i)->GetAsString();
    return texts;
  }
  bool BlockValid(const char* name) {
    // Asks the simulator's memory whether the named block is valid. The name must be one it knows,
    // because the lookup result is dereferenced.
    return FServer->WithMemory([&](TSimMemory& m, TSimPhysics&) { return m.BlockValid(*FindSimBlock(name)); });
  }
  const std::vector<TDialogRequest>& Boxes() const { return FFolder.Boxes(); }

  TRunFolder FFolder;
  std::unique_ptr<TDM> FModule;
  TFFlash* FFlashForm = nullptr;
};

// The eleven blocks the factory write must leave valid.
const char* const kFactoryBlocks[] = {"korizm", "parreg", "parzt", "prr",   "cee",  "regs",
                                      "korizm2", "info0", "info1",  "info2", "kfvu"};

TEST_F(FlashFactoryWriteTest, EveryBlockIsWrittenAndThePrototypeRowStaysAsItWas) {
  const QStringList row = RowTexts();
  // Every block is corrupted first, so each valid block afterwards proves it was written.
  for (const char* block : kFactoryBlocks)
    ASSERT_EQ(Sim(std::string("corrupt ") + block), "ok");
  FFlashForm->BitBtn24Click();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, U("Запись заводских ТУ окончена!"));
  EXPECT_EQ(Boxes()[0].Caption, U("Сообщение"));
  for (const char* block : kFactoryBlocks)
    EXPECT_TRUE(BlockValid(block)) << block;
  EXPECT_EQ(WordAt(FlashBytes(0x6000, 20), 2), 32768) << "the working correction from the working table";
  EXPECT_EQ(WordAt(FlashBytes(0x7280, 20), 2), 8192) << "the factory copy from the factory table";
  // The mode byte is followed by the same byte XORed with 0xE5.
  EXPECT_EQ(FlashBytes(0x6140, 2), Bytes({53, 53 ^ 0xE5})) << "the prototype's synchronisation mode";
  EXPECT_EQ(TextAt(FlashBytes(0x7300, 80), 4, 8), "20240017");
  EXPECT_EQ(TextAt(FlashBytes(0x7300, 80), 20, 8), "01062024");
  // The terminal text is the template of the loaded type, read back into the memo.
  EXPECT_EQ(FFlashForm->mInfT->GetLines()->Get(1), U("ВРНК-1,2-48-У1      "));
  EXPECT_EQ(TextAt(FlashBytes(0x74C0, 40), 20, 20), StringToCp1251(U("ВРНК-1,2-48-У1      ")).toStdString());
  EXPECT_EQ(TextAt(FlashBytes(0x7800, 20), 0, 20), StringToCp1251(U("Информация          ")).toStdString());
  // Writing the blocks does not change the prototype row in the database.
  EXPECT_EQ(RowTexts(), row);
}

TEST_F(FlashFactoryWriteTest, FailedBlockIsNamedAndTheOthersAreStillWritten) {
  FMain->Link().NumRp = 1;
  ASSERT_EQ(Sim("corrupt info0"), "ok");
  // The coefficients fail and the sequence goes on, so the corrupted info0 comes back valid.
  ASSERT_EQ(Sim("fault write-fail 1"), "ok");  // the first block: the coefficients
  FFlashForm->BitBtn24Click();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Caption, U("Ошибка"));
  EXPECT_EQ(Boxes()[0].Text, U("Запись заводских ТУ не окончена! Не записаны: коэфф. ВУ."));
  EXPECT_FALSE(BlockValid("kfvu"));
  EXPECT_EQ(FMain->BadBlockMask & kBadUpperLevelCoefficients, kBadUpperLevelCoefficients);
  EXPECT_TRUE(BlockValid("info0")) << "a failure does not stop the sequence";
  EXPECT_EQ(FFlashForm->PanelText(2), U("Ошибка записи FLASH памяти!"));
}

// Each value fails a different block's check; the whole area from 0x6000 must stay byte for byte
// the same.
TEST_F(FlashFactoryWriteTest, RefusedValueOfAnyBlockLeavesTheWholeFlashUntouched) {
  struct TCase {
    const char* Table;
    const char* Field;
    Variant Value;
    const char* Named;
  };
  // The identity is the last block written, a protection the third, the factory copy after the
  // user text: none of them may be refused after another block was erased.
  const std::vector<TCase> cases = {
      {"mtInf", "Z2", 100000000, "Модуль 1 №"},
      {"mtParZ", "Z1", -5.0, "Напряжение включения контроля обрыва, В"},
      {"mtKorIzm2", "Z2", 3.0, "Коэфф. коррекции тока"},
      {"mtParT", "Off3", 250.0, "Датчик 3, Выкл."},
  };
  const Bytes before = FlashBytes(0x6000, 0x2000);
  for (const TCase& c : cases) {
    TMemTableEh* t = TableOf(FFlashForm, c.Table);
    TField* field = t->FieldByName(QString::fromLatin1(c.Field));
    const Variant kept = field->GetValue();
    t->Edit();
    field->SetValue(c.Value);
    t->Post();
    const size_t boxes = Boxes().size();
    FFlashForm->BitBtn24Click();
    ASSERT_EQ(Boxes().size(), boxes + 1) << c.Field;
    EXPECT_TRUE(Boxes().back().Text.contains(U(c.Named))) << Boxes().back().Text.toStdString();
    EXPECT_EQ(Boxes().back().Caption, U("Ошибка"));
    EXPECT_EQ(FlashBytes(0x6000, 0x2000), before) << c.Table << "." << c.Field;
    // The kept value is restored so that the next case fails only on its own field.
    t->Edit();
    field->SetValue(kept);
    t->Post();
  }
}

}  // namespace
