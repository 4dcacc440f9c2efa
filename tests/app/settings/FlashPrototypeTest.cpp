// Prototypes with the real data module over a copy of the reference database: a row loaded into
// every table of the settings window (32-bit values, the synchronisation mode, the connected
// station's serial numbers and dates kept), a row lacking values loading nothing, the tables
// saved over the row of their type and mode and loaded again, and the window's two buttons.
#include "../db/DataModuleTestSupport.h"
#include "SettingsTestSupport.h"
#include "app/db/mdb.h"
#include "sql/ADODB.h"
#include "system/DateTime.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"

#include <cmath>

namespace {

// Turns a UTF-8 literal, such as a Cyrillic type name or a dialog text, into the application's
// String.
String U(const char* text) { return String::fromUtf8(text); }

// Station type whose rows the tests load, edit and save; LocateRow pairs it with a synchronisation
// mode, and the tests use its rows for modes 0 and 53.
const char* const kType = "ВРНК-1,2-48-У1";

// Where each value column of a prototype shows in the settings window.
struct TPlace {
  // Column of the prototype table (tProt) that holds the value.
  const char* Column;
  // Component name of the Flash form's memory table, resolved through Table().
  const char* Table;
  // Field of that table that shows the value.
  const char* Field;
};
// The load test walks this list and the save test relies on the same pairs, so a column missing
// here goes unchecked in both directions.
const std::vector<TPlace>& Places() {
  // A function-local static, built on the first call and shared by every test after it.
  static const std::vector<TPlace> kPlaces = {
      {"FlCorAddI", "mtKorIzm", "Z1"},   {"FlCorMulI", "mtKorIzm", "Z2"}, {"FlCorAddU", "mtKorIzm", "Z3"},
      {"FlCorMulU", "mtKorIzm", "Z4"},   {"FlCorMulP", "mtKorIzm", "Z5"}, {"FlCorAddT", "mtKorIzm", "Z6"},
      {"FlCorMulT", "mtKorIzm", "Z7"},   {"KI", "mtKfVU", "Z1"},          {"KU", "mtKfVU", "Z2"},
      {"KP", "mtKfVU", "Z3"},            {"MaxI", "mtKfVU", "Z4"},        {"FlCfExWt", "mtCEE", "Z1"},
      {"FlBrkUon", "mtParZ", "Z1"},      {"FlBrkUoff", "mtParZ", "Z2"},   {"FlBrkIoff", "mtParZ", "Z3"},
      {"FlBrkULm", "mtParZ", "Z4"},      {"FlBrkICh", "mtParZ", "Z5"},    {"FlBrkPI", "mtParZ", "Z6"},
      {"FlBrkPU", "mtParZ", "Z7"},       {"FlBrkPSI", "mtParZ", "Z8"},    {"FlCntPr", "mtParZ", "Z9"},
      {"FlPrToff", "mtParT", "Off"},     {"FlPrTon", "mtParT", "On"},     {"FlPrT1off", "mtParT", "Off1"},
      {"FlPrT1on", "mtParT", "On1"},     {"FlPrT2off", "mtParT", "Off2"}, {"FlPrT2on", "mtParT", "On2"},
      {"FlPrT3off", "mtParT", "Off3"},   {"FlPrT3on", "mtParT", "On3"},   {"FlPrT4off", "mtParT", "Off4"},
      {"FlPrT4on", "mtParT", "On4"},     {"FlMaxPWM", "mtParReg", "Z1"},  {"FlMaxSetI", "mtParReg", "Z2"},
      {"FlCfRIPr", "mtParReg", "Z3"},    {"FlCfRIIn", "mtParReg", "Z4"},  {"FlMaxErrI", "mtParReg", "Z5"},
      {"FlCfRUIn", "mtParReg", "Z6"},    {"FlMaxErrU", "mtParReg", "Z7"}, {"FlCfRPIn", "mtParReg", "Z8"},
      {"FlMaxErrP", "mtParReg", "Z9"},   {"FlCfFIIn", "mtParReg", "Z10"}, {"FlCfAddIn", "mtParReg", "Z11"},
      {"FLTmOnDs", "mtPrr", "Z1"},       {"FLTmOfDs", "mtPrr", "Z2"},     {"FLTmScan", "mtPrr", "Z3"},
  };
  return kPlaces;
}
// Pairs each boolean prototype column with its mtParT field: the EnD columns go to EnbD and the
// EnZ columns to EnbZ, for sensors 0 to 4.
const std::vector<std::pair<const char*, const char*>>& FlagPlaces() {
  static const std::vector<std::pair<const char*, const char*>> kFlags = {
      {"EnD", "EnbD"},   {"EnD1", "EnbD1"}, {"EnD2", "EnbD2"}, {"EnD3", "EnbD3"}, {"EnD4", "EnbD4"},
      {"EnZ", "EnbZ"},   {"EnZ1", "EnbZ1"}, {"EnZ2", "EnbZ2"}, {"EnZ3", "EnbZ3"}, {"EnZ4", "EnbZ4"}};
  return kFlags;
}

// Each test gets a fresh main window and settings windows; the data module opens only when a test
// calls OpenModule, so SQL run on the folder's database beforehand is already in the row.
class FlashPrototypeTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterSettingsTestClasses();
    FMainWindow = std::make_unique<TFMain>(Application);
    // FMain aliases the owned window; TearDown resets it only after the window is destroyed.
    FMain = FMainWindow.get();
    FMain->AccessLevel = 0;
    FWindows = std::make_unique<TSettingsWindows>(Application);
    // Borrowed from FWindows, so it is valid only until FWindows is reset.
    FFlashForm = FWindows->Flash.get();
  }
  // The globals DM and FMain are cleared so neither points at a freed object, and the settings
  // windows are released before the main window.
  void TearDown() override {
    DM = nullptr;
    FModule.reset();
    FWindows.reset();
    FMainWindow.reset();
    FMain = nullptr;
  }
  // Opens the data module over the folder's database (statements run on it before stay).
  void OpenModule() {
    // -1 is the result the helper reports when the module opened.
    ASSERT_EQ(CreateDataModule(FModule), -1);
    // Prot() reaches the prototype table through DM, and LoadPrototype loads whichever row
    // LocateRow left current in that table.
    DM = FModule.get();
  }
  TADOTable* Prot() const { return DM->tProt; }
  // Matches type and synchronisation mode together, ignoring case; on success the match becomes
  // tProt's current row, and without a match it returns false.
  bool LocateRow(const char* type, int mode) {
    return Prot()->Locate(QStringLiteral("Typ;FlMdSynhr"), VarArrayOf({Variant(U(type)), Variant(mode)}),
                          TLocateOptions{loCaseInsensitive});
  }
  // The row as the database holds it now.
  void Reread() {
    Prot()->Close();
    Prot()->Open();
  }
  // Looks up a memory table of the Flash form by its component name.
  TMemTableEh* Table(const char* name) const { return TableOf(FFlashForm, name); }
  // A field of mtInf, the station information table that holds types, codes, serial numbers and
  // dates.
  TField* Info(const char* field) const { return FFlashForm->mtInf->FieldByName(QString::fromLatin1(field)); }
  TField* Column(const char* name) const { return Prot()->FieldByName(QString::fromLatin1(name)); }
  // Edits the current row and posts it at once, so each call leaves the table in browse state with
  // the value stored.
  void Set(const char* table, const char* field, const Variant& value) {
    TMemTableEh* t = Table(table);
    t->Edit();
    t->FieldByName(QString::fromLatin1(field))->SetValue(value);
    t->Post();
  }
  // Joins the caption and text of every recorded dialog, one per line, for failure messages.
  String BoxTexts() const {
    String all;
    for (const TDialogRequest& r : FFolder.Boxes())
      all += r.Caption + QStringLiteral(": ") + r.Text + QLatin1Char('\n');
    return all;
  }

  // Holds the database copy the module opens and records message boxes instead of showing them.
  TRunFolder FFolder;
  std::unique_ptr<TFMain> FMainWindow;
  std::unique_ptr<TSettingsWindows> FWindows;
  std::unique_ptr<TDM> FModule;
  TFFlash* FFlashForm = nullptr;
};

// Loads the mode 0 row of kType and compares every window field with its database column,
// converted through float first, so the exact equality proves each value passes through a 32-bit
// float.
TEST_F(FlashPrototypeTest, LoadFillsEveryTableWithTheRowsValuesAs32BitFloats) {
  OpenModule();
  // Module 0's zero-padded serial "00000042" must show as the integer 42 in Z1, and module 1's
  // all-blank serial as a null Z2, even though the prototype row carries its own values.
  FMain->UnitInfo[0].SerialNumber = QStringLiteral("00000042");
  FMain->UnitInfo[0].MadeDate = QStringLiteral("01.02.2020");
  FMain->UnitInfo[1].SerialNumber = QStringLiteral("        ");
  ASSERT_TRUE(LocateRow(kType, 0));
  ASSERT_TRUE(FFlashForm->LoadPrototype());
  for (const TPlace& p : Places()) {
    const float value = static_cast<float>(Column(p.Column)->GetAsFloat());
    const double shown = Table(p.Table)->FieldByName(QString::fromLatin1(p.Field))->GetAsFloat();
    EXPECT_EQ(shown, static_cast<double>(value)) << p.Column;
  }
  // 0.071899407 cannot be held exactly by a float, so a shown value equal to this double would
  // mean the conversion was skipped.
  EXPECT_NE(Table("mtKfVU")->FieldByName(QStringLiteral("Z2"))->GetAsFloat(), 0.071899407)
      << "the value passes through a 32-bit float";
  // The factory copy mtKorIzm2 is filled with the same seven correction values as the working
  // copy.
  for (int k = 1; k <= 7; ++k) {
    const String z = QStringLiteral("Z%1").arg(k);
    EXPECT_EQ(Table("mtKorIzm2")->FieldByName(z)->GetAsFloat(), Table("mtKorIzm")->FieldByName(z)->GetAsFloat()) << k;
  }
  for (const auto& [column, field] : FlagPlaces())
    EXPECT_EQ(Table("mtParT")->FieldByName(QString::fromLatin1(field))->GetAsBoolean(),
              Column(column)->GetAsBoolean())
        << column;
  // F1 takes the located type; F2, IP2, Kod1 and Kod3 take TypM1, IPM1, Kod and Kod2. The field
  // names are offset from the column names.
  EXPECT_EQ(Info("F1")->GetAsString(), U(kType));
  EXPECT_EQ(Info("F2")->GetAsString(), Column("TypM1")->GetAsString());
  EXPECT_EQ(Info("IP2")->GetAsString(), Column("IPM1")->GetAsString());
  EXPECT_EQ(Info("Kod1")->GetAsInteger(), Column("Kod")->GetAsInteger());
  EXPECT_EQ(Info("Kod3")->GetAsInteger(), Column("Kod2")->GetAsInteger());
  // A load resets the three kodK fields to 0.
  for (const char* f : {"kodK1", "kodK2", "kodK3"})
    EXPECT_EQ(Info(f)->GetAsInteger(), 0) << f;
  // Serial numbers and dates stay those of the connected station.
  EXPECT_EQ(Info("Z1")->GetAsInteger(), 42);
  EXPECT_EQ(Info("S1")->GetEditText(), U("01.02.2020"));
  EXPECT_TRUE(Info("Z2")->IsNull());
  // Both templates follow the loaded type.
  EXPECT_EQ(FFlashForm->mInfT->GetLines()->Get(1), U(kType).leftJustified(20, QLatin1Char(' ')));
  EXPECT_EQ(FFlashForm->mInfP->GetLines()->GetCount(), 7);
  // A successful load shows no dialog.
  EXPECT_TRUE(FFolder.Boxes().empty()) << BoxTexts().toStdString();
}

// One type's rows for three modes: mode 53 selects item 1, mode 0 item 0 and mode 202 item 2, and
// each sets numM1 to numM3 to its own counts.
TEST_F(FlashPrototypeTest, SynchronisationModeSelectsItsItemAndTheModuleCounts) {
  OpenModule();
  struct TCase {
    int Mode;
    int Item;
    int Modules[3];
  };
  for (const TCase& c : std::vector<TCase>{{53, 1, {2, 1, 1}}, {0, 0, {1, 1, 0}}, {202, 2, {2, 1, 1}}}) {
    ASSERT_TRUE(LocateRow("ВРНК-0,6-48-У1", c.Mode)) << c.Mode;
    ASSERT_TRUE(FFlashForm->LoadPrototype());
    EXPECT_EQ(FFlashForm->gRegS->GetItemIndex(), c.Item) << c.Mode;
    // Builds the names numM1 to numM3 and checks each against the case's count.
    for (int u = 1; u <= 3; ++u)
      EXPECT_EQ(Info(QStringLiteral("numM%1").arg(u).toLatin1().constData())->GetAsInteger(), c.Modules[u - 1])
          << c.Mode << " unit " << u;
  }
}

TEST_F(FlashPrototypeTest, IntegerColumnsTakeTheNearestIntegerTiesToEven) {
  // Sensor 0's temperatures are whole degrees; sensor 1's keep the 32-bit value.
  FFolder.ExecSql(U("UPDATE \"Прототипы\" SET \"FlPrToff\" = 84.5, \"FlPrTon\" = 85.5, \"FlPrT1off\" = 84.5 WHERE \"Typ\" = '") +
                  U(kType) + U("' AND \"FlMdSynhr\" = 0"));
  OpenModule();
  ASSERT_TRUE(LocateRow(kType, 0));
  ASSERT_TRUE(FFlashForm->LoadPrototype());
  TMemTableEh* parT = Table("mtParT");
  // 84.5 rounds down to 84 and 85.5 rounds up to 86, both to the even neighbour; Off1 is not an
  // integer field and keeps 84.5.
  EXPECT_EQ(parT->FieldByName(QStringLiteral("Off"))->GetAsInteger(), 84);
  EXPECT_EQ(parT->FieldByName(QStringLiteral("On"))->GetAsInteger(), 86);
  EXPECT_EQ(parT->FieldByName(QStringLiteral("Off1"))->GetAsFloat(), 84.5);
}

// Nulls two columns of kType's mode 0 row. A complete row is loaded first so the window has a
// known state, and the incomplete row must then change none of it.
TEST_F(FlashPrototypeTest, RowLackingValuesLoadsNothing) {
  FFolder.ExecSql(U("UPDATE \"Прототипы\" SET \"FlBrkUon\" = NULL, \"EnZ3\" = NULL WHERE \"Typ\" = '") + U(kType) +
                  U("' AND \"FlMdSynhr\" = 0"));
  OpenModule();
  ASSERT_TRUE(LocateRow("ВРНК-0,6-48-У1", 53));
  ASSERT_TRUE(FFlashForm->LoadPrototype());
  const double parZ1 = Table("mtParZ")->FieldByName(QStringLiteral("Z1"))->GetAsFloat();
  // Captures the terminal text of the first load so it can be compared after the failed load.
  const QStringList terminal = [&] {
    QStringList l;
    for (int i = 0; i < FFlashForm->mInfT->GetLines()->GetCount(); ++i)
      l << FFlashForm->mInfT->GetLines()->Get(i);
    return l;
  }();
  ASSERT_TRUE(LocateRow(kType, 0));
  EXPECT_FALSE(FFlashForm->LoadPrototype());
  // Exactly one box names both missing columns, so the load reports every missing column in a
  // single message.
  ASSERT_EQ(FFolder.Boxes().size(), 1u);
  const TDialogRequest& box = FFolder.Boxes()[0];
  EXPECT_TRUE(box.Text.contains(QStringLiteral("FlBrkUon")) && box.Text.contains(QStringLiteral("EnZ3"))) << box.Text.toStdString();
  EXPECT_EQ(box.Caption, U("Ошибка"));
  // Nothing of the row reached the window: the earlier prototype is still there.
  EXPECT_EQ(Table("mtParZ")->FieldByName(QStringLiteral("Z1"))->GetAsFloat(), parZ1);
  EXPECT_EQ(Info("F1")->GetAsString(), U("ВРНК-0,6-48-У1"));
  // Item 1 is the selection from the mode 53 load, and the failed load does not change it.
  EXPECT_EQ(FFlashForm->gRegS->GetItemIndex(), 1);
  EXPECT_EQ(FFlashForm->Prototype().Typ, U("ВРНК-0,6-48-У1"));
  EXPECT_EQ(FFlashForm->mInfT->GetLines()->Get(1), terminal[1]);
}

// Edits values in several tables, saves onto the mode 53 row of kType, rereads the database, and
// then loads the row again.
TEST_F(FlashPrototypeTest, SavedTablesReplaceTheRowOfTheirTypeAndModeAndLoadAgain) {
  OpenModule();
  ASSERT_TRUE(LocateRow(kType, 53));
  const int numMBefore = Column("NumM")->GetAsInteger();
  // NumM is saved from module 1's count in the window. Loading this row sets that count to 1, so
  // the stored 2 must become 1 after the save.
  ASSERT_EQ(numMBefore, 2) << "the reference row counts two modules";
  ASSERT_TRUE(FFlashForm->LoadPrototype());
  const int kodBefore = Column("Kod")->GetAsInteger();
  Set("mtParReg", "Z1", 900);
  Set("mtParT", "On1", 66.0);
  Set("mtParT", "EnbZ2", false);
  Set("mtKfVU", "Z2", 0.1);
  Set("mtInf", "F2", U("МС-2,0-48"));
  Set("mtInf", "IP3", U("IP54"));
  Set("mtInf", "Kod1", 9);
  Set("mtKorIzm2", "Z1", 5.0);  // the factory copy is not part of a prototype
  ASSERT_TRUE(FFlashForm->SavePrototype());
  Reread();
  ASSERT_TRUE(LocateRow(kType, 53));
  EXPECT_EQ(Column("FlMaxPWM")->GetAsFloat(), 900);
  EXPECT_EQ(Column("FlPrT1on")->GetAsFloat(), 66);
  EXPECT_FALSE(Column("EnZ2")->GetAsBoolean());
  // 0.1 is stored as the float nearest 0.1, not as the double 0.1.
  EXPECT_EQ(Column("KU")->GetAsFloat(), static_cast<double>(0.1f)) << "saved as the 32-bit value";
  EXPECT_EQ(Column("TypM1")->GetAsString(), U("МС-2,0-48"));
  EXPECT_EQ(Column("IPM2")->GetAsString(), U("IP54"));
  EXPECT_EQ(Column("NumM")->GetAsInteger(), 1) << "the module count of module 1, set to 1 by the load";
  // FlCorAddI comes from the working copy loaded from the row, so the factory copy's 5.0 must not
  // reach it.
  EXPECT_EQ(Column("FlCorAddI")->GetAsFloat(), 0);
  EXPECT_EQ(Column("Kod")->GetAsInteger(), kodBefore) << "the codes are the row's own";
  EXPECT_EQ(Column("Typ")->GetAsString(), U(kType));
  // Another mode's row of the type is untouched.
  ASSERT_TRUE(LocateRow(kType, 0));
  // 1000 is the reference value, untouched by a save onto the mode 53 row.
  EXPECT_EQ(Column("FlMaxPWM")->GetAsFloat(), 1000);

  // Loaded again, the row gives back what was saved.
  Set("mtParReg", "Z1", 1.0);
  ASSERT_TRUE(LocateRow(kType, 53));
  ASSERT_TRUE(FFlashForm->LoadPrototype());
  EXPECT_EQ(Table("mtParReg")->FieldByName(QStringLiteral("Z1"))->GetAsFloat(), 900);
  EXPECT_EQ(Table("mtParT")->FieldByName(QStringLiteral("On1"))->GetAsFloat(), 66);
  EXPECT_FALSE(Table("mtParT")->FieldByName(QStringLiteral("EnbZ2"))->GetAsBoolean());
  EXPECT_EQ(Info("F2")->GetAsString(), U("МС-2,0-48"));
  EXPECT_TRUE(FFolder.Boxes().empty()) << BoxTexts().toStdString();
}

// Cases: a lower-case spelling of the type saves onto the mode 0 row; an unknown type is refused;
// the known type with item 2 (mode 202, whose row was just deleted) is refused with the same
// message.
TEST_F(FlashPrototypeTest, SaveFindsTheRowByTypeInAnyCaseAndRefusesAnUnknownOne) {
  // The type without its row for the led mode.
  FFolder.ExecSql(U("DELETE FROM \"Прототипы\" WHERE \"Typ\" = '") + U(kType) + U("' AND \"FlMdSynhr\" = 202"));
  OpenModule();
  struct TCase {
    const char* Type;
    int Item;  // synchronisation mode item
    bool Saved;
  };
  ASSERT_FALSE(LocateRow(kType, 202));
  const std::vector<TCase> cases = {{"врнк-1,2-48-у1", 0, true}, {"ВРНК-9,9-48-У1", 0, false}, {kType, 2, false}};
  for (const TCase& c : cases) {
    ASSERT_TRUE(LocateRow(kType, 0));
    ASSERT_TRUE(FFlashForm->LoadPrototype());
    Set("mtInf", "F1", U(c.Type));
    FFlashForm->gRegS->SetItemIndex(c.Item);
    Set("mtPrr", "Z3", 2500.0);
    // A save never adds or removes rows, whether or not it succeeds.
    const int rows = Prot()->GetRecordCount();
    EXPECT_EQ(FFlashForm->SavePrototype(), c.Saved) << c.Type;
    Reread();
    EXPECT_EQ(Prot()->GetRecordCount(), rows);
    ASSERT_TRUE(LocateRow(kType, 0));
    // 1000 is the reference FLTmScan; only a successful save writes the 2500 set above.
    EXPECT_EQ(Column("FLTmScan")->GetAsFloat(), c.Saved ? 2500 : 1000) << c.Type;
    if (!c.Saved) {
      ASSERT_FALSE(FFolder.Boxes().empty());
      EXPECT_EQ(FFolder.Boxes().back().Text, U("Такого типа станции нет в перечне! Выберите тип из перечня!"));
      EXPECT_EQ(FFolder.Boxes().back().Caption, U("Ошибка"));
    }
    // Each case starts from the reference row.
    Prot()->Edit();
    Column("FLTmScan")->SetAsFloat(1000);
    Prot()->Post();
  }
}

// One empty cell in mtParZ makes the save fail before anything is written: the edit to mtParReg
// must not reach the row either.
TEST_F(FlashPrototypeTest, EmptyCellIsNotSavedAndTheRowStays) {
  OpenModule();
  ASSERT_TRUE(LocateRow(kType, 0));
  ASSERT_TRUE(FFlashForm->LoadPrototype());
  Set("mtParReg", "Z1", 900);
  TMemTableEh* parZ = Table("mtParZ");
  parZ->Edit();
  parZ->FieldByName(QStringLiteral("Z3"))->Clear();
  parZ->Post();
  EXPECT_FALSE(FFlashForm->SavePrototype());
  ASSERT_EQ(FFolder.Boxes().size(), 1u);
  // The message names the cell by its caption, taken from the N3 column of the same row.
  const String name = parZ->FieldByName(QStringLiteral("N3"))->GetAsString().trimmed();
  ASSERT_FALSE(name.isEmpty());
  EXPECT_TRUE(FFolder.Boxes()[0].Text.contains(name)) << FFolder.Boxes()[0].Text.toStdString();
  Reread();
  ASSERT_TRUE(LocateRow(kType, 0));
  EXPECT_EQ(Column("FlMaxPWM")->GetAsFloat(), 1000);
  // 0.5 is the reference value of the cleared cell, FlBrkIoff (Z3 of mtParZ).
  EXPECT_EQ(Column("FlBrkIoff")->GetAsFloat(), 0.5);
}

TEST_F(FlashPrototypeTest, TypeWithAnApostropheIsSavedAndLoaded) {
  const String type = U("ВРНК-1,2-48-У1'Т");
  // Copies every column of kType's mode 0 row under the new type. The doubled quote is SQL's
  // escape for one apostrophe inside the literal.
  FFolder.ExecSql(U("INSERT INTO \"Прототипы\" SELECT NULL, 'ВРНК-1,2-48-У1''Т', \"TypM1\", \"TypM2\", ") +
                  U("\"FlCorAddI\", \"FlCorMulI\", \"FlCorAddU\", \"FlCorMulU\", \"FlCorMulP\", \"FlCorAddT\", ") +
                  U("\"FlCorMulT\", \"KI\", \"KU\", \"KP\", \"MaxI\", \"FlCfExWt\", \"FlBrkUon\", \"FlBrkUoff\", ") +
                  U("\"FlBrkIoff\", \"FlBrkULm\", \"FlBrkICh\", \"FlBrkPI\", \"FlBrkPU\", \"FlBrkPSI\", \"FlCntPr\", ") +
                  U("\"FlPrToff\", \"FlPrTon\", \"FlPrT1off\", \"FlPrT1on\", \"FlPrT2off\", \"FlPrT2on\", \"FlPrT3off\", ") +
                  U("\"FlPrT3on\", \"FlPrT4off\", \"FlPrT4on\", \"FlMaxPWM\", \"FlMaxSetI\", \"FlCfRIPr\", \"FlCfRIIn\", ") +
                  U("\"FlMaxErrI\", \"FlCfRUIn\", \"FlMaxErrU\", \"FlCfRPIn\", \"FlMaxErrP\", \"FlCfFIIn\", \"FlCfAddIn\", ") +
                  U("\"FLTmOnDs\", \"FLTmOfDs\", \"FLTmScan\", \"FlMdSynhr\", \"D1\", \"D2\", \"D3\", \"D4\", \"NumM\", ") +
                  U("\"IP\", \"IPM1\", \"IPM2\", \"Описание\", \"Информация\", \"DT\", \"DTM1\", \"DTM2\", \"Num\", ") +
                  U("\"NumM1\", \"NumM2\", \"EnD\", \"EnZ\", \"EnD1\", \"EnZ1\", \"EnD2\", \"EnZ2\", \"EnD3\", \"EnZ3\", ") +
                  U("\"EnD4\", \"EnZ4\", 99, \"Kod\", \"Kod1\", \"Kod2\" FROM \"Прототипы\" WHERE \"Typ\" = '") + U(kType) +
                  U("' AND \"FlMdSynhr\" = 0"));
  OpenModule();
  ASSERT_TRUE(LocateRow("ВРНК-1,2-48-У1'Т", 0));
  ASSERT_TRUE(FFlashForm->LoadPrototype());
  EXPECT_EQ(Info("F1")->GetAsString(), type);
  Set("mtPrr", "Z1", 7000.0);
  ASSERT_TRUE(FFlashForm->SavePrototype()) << BoxTexts().toStdString();
  Reread();
  ASSERT_TRUE(LocateRow("ВРНК-1,2-48-У1'Т", 0));
  EXPECT_EQ(Column("FLTmOnDs")->GetAsFloat(), 7000);
  ASSERT_TRUE(LocateRow(kType, 0));
  // The save must find the row by the exact type with its apostrophe and must not touch kType's
  // row.
  EXPECT_EQ(Column("FLTmOnDs")->GetAsFloat(), 12000) << "the row without the apostrophe is another type";
}

// In every case the button first asks a question captioned as a warning, with No as the default
// button; only Yes with a known type writes the row and shows the completion text.
TEST_F(FlashPrototypeTest, SaveButtonAsksAndSaysDoneOnlyWhenTheRowWasWritten) {
  OpenModule();
  ASSERT_TRUE(LocateRow(kType, 0));
  ASSERT_TRUE(FFlashForm->LoadPrototype());
  TDialogAnswerQueue answers;
  struct TCase {
    int Answer;
    const char* Type;
    double Saved;  // FLTmScan of the row afterwards
    std::vector<const char*> Boxes;
  };
  const std::vector<TCase> cases = {
      {IDNO, kType, 1000, {"Вы действительно хотите изменить прототип ТУ?"}},
      {IDYES, "ВРНК-9,9-48-У1", 1000,
       {"Вы действительно хотите изменить прототип ТУ?", "Такого типа станции нет в перечне! Выберите тип из перечня!"}},
      {IDYES, kType, 4000, {"Вы действительно хотите изменить прототип ТУ?", "Запись прототипа в БД окончена!"}},
  };
  for (const TCase& c : cases) {
    answers.Requests.clear();
    // The first answer goes to the question and IDOK to the message box that may follow it.
    answers.Push(c.Answer);
    answers.Push(IDOK);
    Set("mtInf", "F1", U(c.Type));
    Set("mtPrr", "Z3", 4000.0);
    FFlashForm->BitBtn12Click();
    std::vector<String> texts;
    for (const TDialogRequest& r : answers.Requests)
      texts.push_back(r.Text);
    std::vector<String> expected;
    for (const char* t : c.Boxes)
      expected.push_back(U(t));
    EXPECT_EQ(texts, expected) << c.Type;
    ASSERT_FALSE(answers.Requests.empty());
    EXPECT_EQ(answers.Requests[0].Caption, U("Предупреждение"));
    EXPECT_EQ(answers.Requests[0].Flags & MB_DEFBUTTON2, MB_DEFBUTTON2) << "No is the default";
    // Drops the IDOK that is left over when No ends the click after one box.
    answers.Answers.clear();
    Reread();
    ASSERT_TRUE(LocateRow(kType, 0));
    EXPECT_EQ(Column("FLTmScan")->GetAsFloat(), c.Saved) << c.Type;
  }
}

// No leaves the monitoring timer running and the restore window hidden; Yes stops the timer and
// shows the restore window.
TEST_F(FlashPrototypeTest, PrototypeButtonAsksThenStopsMonitoringAndShowsTheRestoreWindow) {
  OpenModule();
  TDialogAnswerQueue answers;
  FMain->Timer1->SetEnabled(true);
  FRest->Hide();
  answers.Push(IDNO);
  FFlashForm->BitBtn11Click();
  EXPECT_TRUE(FMain->Timer1->GetEnabled());
  EXPECT_FALSE(FRest->GetVisible());
  answers.Push(IDYES);
  FFlashForm->BitBtn11Click();
  EXPECT_FALSE(FMain->Timer1->GetEnabled());
  EXPECT_TRUE(FRest->GetVisible());
  ASSERT_EQ(answers.Requests.size(), 2u);
  EXPECT_EQ(answers.Requests[1].Text, U("Вы действительно хотите изменить действующие ТУ?"));
  // FRest outlives the test, so it is hidden again for later tests.
  FRest->Hide();
}

}  // namespace
