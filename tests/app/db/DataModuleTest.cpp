// The data module over the reference database: its tables opened in their order with their rows,
// the detail tables following the current sensor channel, the prototypes' synchronisation texts,
// and the parameters' names, values and hints loaded into the main and settings windows' tables.
#include "DataModuleTestSupport.h"
#include "classes/ClassRegistry.h"
#include "db/Fields.h"
#include "system/ScopeGuard.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A table that notes the order in which the tables of the module open.
class TRecordingADOTable : public TADOTable {
public:
  explicit TRecordingADOTable(TComponent* aOwner) : TADOTable(aOwner) {}
  // The list is a function-local static, so it lives for the whole test program and collects names
  // from every recording table ever opened; the test that reads it clears it first.
  static std::vector<String>& Opened() {
    static std::vector<String> opened;
    return opened;
  }

protected:
  // The name is appended before the base class runs its own after-open step, so the list keeps the
  // order in which each table finished opening; only tables built through the registered factory
  // are recorded.
  void DoAfterOpen() override {
    Opened().push_back(GetName());
    TADOTable::DoAfterOpen();
  }
};

// FModule is declared after FWindows, so it is destroyed first and the module never outlives the
// windows it loaded into; gtest builds a fresh fixture for each test, so changes to these windows
// stay within one test.
class DataModuleTest : public ::testing::Test {
protected:
  // The module stays owned by FModule and the raw pointer is only borrowed; tests that create
  // twice reset FModule first, so each creation opens the run folder's database anew.
  TDM* Create() {
    EXPECT_EQ(CreateDataModule(FModule), -1);
    return FModule.get();
  }
  // Looks the window table up by its component name, then the column by name; Text and Number
  // below read the same field as a string or as a floating-point value.
  TField* Field(const char* table, const char* name) {
    return FWindows.Table(table)->FieldByName(String::fromUtf8(name));
  }
  String Text(const char* table, const char* name) { return Field(table, name)->GetAsString(); }
  double Number(const char* table, const char* name) { return Field(table, name)->GetAsFloat(); }

  TParamWindows FWindows;
  std::unique_ptr<TDM> FModule;
};

// Swaps the factory behind the "TADOTable" class name so the module's tables are built as
// recording tables, then checks the opening order, the table names, the row counts and the
// prototypes' order.
TEST_F(DataModuleTest, TablesOpenInTheirOrderWithTheReferenceRows) {
  TRunFolder run;
  RegisterClass(QStringLiteral("TADOTable"), QStringLiteral("TCustomADODataSet"),
                [](TComponent* owner) { return new TRecordingADOTable(owner); }, &TADOTable::staticMetaObject);
  // Finally puts the plain factory back when the test leaves, including when an ASSERT returns
  // early, so later tests build ordinary tables.
  auto restore = Finally([] { RegisterClass<TADOTable>(); });
  TRecordingADOTable::Opened().clear();
  TDM* module = Create();
  ASSERT_NE(module, nullptr);

  // Thirteen tables in all; tDatchik and tKodDatTem open last and are left out of the row check
  // below because their rows depend on the current sensor channel.
  const std::vector<String> order = {"tParZ2", "tKorIzm", "tParReg", "tParZ",     "tParT",    "tCEE",      "tPrr",
                                     "tRegS",  "tKfVU",   "tProt",   "tParamDat", "tDatchik", "tKodDatTem"};
  EXPECT_EQ(TRecordingADOTable::Opened(), order);
  // Each entry pairs a module table with the database table it reads and its row count in the
  // reference database; tParZ2 and tParT both read "ПарамЗащит2" and so both hold 5 rows.
  struct TRows {
    TADOTable* Table;
    const char* Name;
    int Count;
  } rows[] = {
      {module->tParZ2, "ПарамЗащит2", 5}, {module->tKorIzm, "КорИзмер", 7}, {module->tParReg, "ПарамРег", 11},
      {module->tParZ, "ПарамЗащит", 9},   {module->tParT, "ПарамЗащит2", 5}, {module->tCEE, "КоэфСчЭЭ", 1},
      {module->tPrr, "ПрочУст", 3},       {module->tRegS, "РежСинхр", 1},   {module->tKfVU, "КоэфВУ", 1},
      {module->tProt, "Прототипы", 15},   {module->tParamDat, "ПарамДат", 4},
  };
  for (const TRows& r : rows) {
    SCOPED_TRACE(r.Name);
    EXPECT_TRUE(r.Table->GetActive());
    EXPECT_EQ(r.Table->GetTableName(), String::fromUtf8(r.Name));
    EXPECT_EQ(r.Table->GetRecordCount(), r.Count);
  }
  // qTest and tRest exist but are not opened at start-up, and tRest is read-only.
  EXPECT_FALSE(module->qTest->GetActive());
  EXPECT_FALSE(module->tRest->GetActive());
  EXPECT_TRUE(module->tRest->GetReadOnly());
  // The prototypes come ordered by station type, then synchronisation mode.
  TADOTable* prototypes = module->tProt;
  // Starts empty, and an empty string compares less than or equal to any text, so the first row
  // always passes; only the type order is checked, not the mode order within a type.
  String previous;
  for (prototypes->First(); !prototypes->Eof(); prototypes->Next()) {
    const String type = prototypes->FieldByName("Typ")->GetAsString();
    EXPECT_LE(QString::compare(previous, type), 0) << type.toStdString();
    previous = type;
  }
}

// Walks the four sensor channels and checks that the point table and the code table follow
// whichever channel is current.
TEST_F(DataModuleTest, DetailTablesFollowTheCurrentSensorChannel) {
  TRunFolder run;
  TDM* module = Create();
  ASSERT_NE(module, nullptr);
  TADOTable* channels = module->tParamDat;
  TADOTable* points = module->tDatchik;
  TADOTable* codes = module->tKodDatTem;
  int seen = 0;
  // seen is incremented in the loop step together with Next, so it counts the channels visited;
  // the reference database has exactly 4.
  for (channels->First(); !channels->Eof(); channels->Next(), ++seen) {
    const String type = channels->FieldByName("Тип")->GetAsString();
    const int channel = channels->FieldByName("Датчик")->GetAsInteger();
    SCOPED_TRACE(type.toStdString());
    EXPECT_GT(points->GetRecordCount(), 1);
    // Starts at -1 so a channel whose points loop never ran fails the positive check below; the
    // value kept is the ADC code of the channel's last point.
    double lastCode = -1;
    for (points->First(); !points->Eof(); points->Next()) {
      EXPECT_EQ(points->FieldByName("Тип")->GetAsString(), type);
      lastCode = points->FieldByName("Код АЦП")->GetAsFloat();
    }
    EXPECT_GT(lastCode, 0);
    EXPECT_EQ(codes->GetRecordCount(), 1024);
    // ASSERT stops the test at the first code row of another channel instead of reporting up to
    // 1024 failures.
    for (codes->First(); !codes->Eof(); codes->Next()) ASSERT_EQ(codes->FieldByName("Датчик")->GetAsInteger(), channel);
  }
  EXPECT_EQ(seen, 4);
}

// Six prototypes are added with their mode codes: 0 shows an empty but non-null text, 53
// "Ведущий", 202 "Ведомый", while 7, NULL and 52.9 give a null text, so 52.9 is not rounded up to
// 53.
TEST_F(DataModuleTest, PrototypesShowTheirSynchronisationMode) {
  TRunFolder run;
  run.ExecSql(
      "INSERT INTO \"Прототипы\" (\"Typ\", \"FlMdSynhr\") VALUES ('Z-single', 0), ('Z-leading', 53), ('Z-led', 202),"
      " ('Z-unknown', 7), ('Z-none', NULL), ('Z-near', 52.9)");
  TDM* module = Create();
  ASSERT_NE(module, nullptr);
  struct TCase {
    const char* Type;
    bool Null;
    const char* Shown;
  } cases[] = {{"Z-single", false, ""},  {"Z-leading", false, "Ведущий"}, {"Z-led", false, "Ведомый"},
               {"Z-unknown", true, ""},  {"Z-none", true, ""},           {"Z-near", true, ""}};
  TADOTable* prototypes = module->tProt;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Type);
    // An empty option set makes Locate match the type exactly, with case and full length.
    ASSERT_TRUE(prototypes->Locate("Typ", String::fromUtf8(c.Type), {}));
    TField* shown = prototypes->FieldByName("Synh");
    EXPECT_EQ(shown->GetFieldKind(), fkCalculated);
    // Only the null cases check IsNull; the text check runs for every case, since a null field
    // reads as an empty string.
    if (c.Null) EXPECT_TRUE(shown->IsNull());
    EXPECT_EQ(shown->GetAsString(), String::fromUtf8(c.Shown));
  }
}

// Edits a prototype and appends a code row, then reopens the module over the same run folder to
// see that both reached the database file.
TEST_F(DataModuleTest, TablesTheWindowsWriteToTakeEditsAndInsertsThroughToTheFile) {
  TRunFolder run;
  TDM* module = Create();
  ASSERT_NE(module, nullptr);
  // A prototype saved with another mode shows it at once and keeps it in the file.
  TADOTable* prototypes = module->tProt;
  prototypes->First();
  // The key of the first prototype is kept so the same row can be found after reopening.
  const int key = prototypes->FieldByName("Ключ")->GetAsInteger();
  prototypes->Edit();
  prototypes->FieldByName("FlMdSynhr")->SetAsFloat(202);
  prototypes->FieldByName("Описание")->SetAsString(String::fromUtf8("изменен"));
  prototypes->Post();
  // Synh is recalculated as soon as the row is posted: 202 now reads as the led mode.
  EXPECT_EQ(prototypes->FieldByName("Synh")->GetAsString(), String::fromUtf8("Ведомый"));
  // A code-table row of the current channel, inserted as the table builder does.
  TADOTable* codes = module->tKodDatTem;
  // The code table shows only rows of the current channel, so the new row carries that channel to
  // stay visible, taking the count from 1024 to 1025.
  const int channel = module->tParamDat->FieldByName("Датчик")->GetAsInteger();
  codes->Append();
  codes->FieldByName("Код")->SetAsInteger(2000);
  codes->FieldByName("Температура")->SetAsFloat(111);
  codes->FieldByName("Датчик")->SetAsInteger(channel);
  codes->Post();
  // The key column is not set here, yet it is filled once the row is posted.
  EXPECT_FALSE(codes->FieldByName("Ключ")->IsNull());
  EXPECT_EQ(codes->GetRecordCount(), 1025);
  // Closes the module so the next Create reads what the first one wrote.
  FModule.reset();

  TDM* again = Create();
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(again->tProt->Locate("Ключ", key, {}));
  EXPECT_EQ(again->tProt->FieldByName("FlMdSynhr")->GetAsInteger(), 202);
  EXPECT_EQ(again->tProt->FieldByName("Описание")->GetAsString(), String::fromUtf8("изменен"));
  // Locate looks only among the code rows of the reopened module's current channel, so this finds
  // the row only if that channel is the one it was appended under.
  ASSERT_TRUE(again->tKodDatTem->Locate("Код", 2000, {}));
  EXPECT_EQ(again->tKodDatTem->FieldByName("Температура")->GetAsInteger(), 111);
}

// Checks that rows of the reference database land in the window tables as name, value and hint
// columns, and that the settings and main windows get their sensor limits, flags and fixed texts.
TEST_F(DataModuleTest, ParametersOfTheReferenceDatabaseReachTheWindowsTables) {
  TRunFolder run;
  ASSERT_NE(Create(), nullptr);

  // Parameter K of a window table fills three columns: N{K} with the name, Z{K} with the value and
  // H{K} with the hint; for K = 7 in mtKorIzm these are N7, Z7 and H7.
  struct TParam {
    const char* Table;
    int K;
    const char* Name;
    double Value;
    const char* Hint;
  } params[] = {
      {"mtKorIzm", 1, "Смещение нуля тока, А", 0,
       "Аддитивная поправка измерителя выходного тока: прибавляется к измеренному току"},
      {"mtKorIzm", 7, "Коэфф. коррекции температуры", 1, "Множитель измерителей температуры; 1 - без коррекции"},
      {"mtKorIzm2", 4, "Коэфф. коррекции напряжения", 1,
       "Множитель измерителя выходного напряжения; 1 - без коррекции"},
      {"mtParReg", 1, "Максимальное заполнение ШИМ", 1000, "Предельный код заполнения ШИМ инвертора (0 - 1023)"},
      {"mtParReg", 11, "Коэффициент добавки интегратора", 0.5,
       "Доля добавки к интегратору регулятора при смене режима стабилизации"},
      {"mtParZ", 9, "Чувствительность счетчика защит, %", 12.5,
       "Допустимая доля срабатываний защит: 3,125; 6,25; 12,5; 25 или 50 %"},
      {"mtCEE", 1, "Постоянная счетчика электроэнергии, имп./кВт*ч", 1600,
       "Число импульсов счетчика электроэнергии на один киловатт-час"},
      {"mtPrr", 1, "Время включения в прерывистом режиме, мс", 12000,
       "Длительность включенного состояния станции в прерывистом режиме, кратно 10 мс"},
      {"mtPrr", 3, "Период опроса в прерывистом режиме, мс", 1000,
       "Период измерения потенциала в прерывистом режиме, кратно 10 мс"},
  };
  for (const TParam& p : params) {
    SCOPED_TRACE(std::string(p.Table) + " " + std::to_string(p.K));
    const std::string k = std::to_string(p.K);
    EXPECT_EQ(Text(p.Table, ("N" + k).c_str()), String::fromUtf8(p.Name));
    EXPECT_DOUBLE_EQ(Number(p.Table, ("Z" + k).c_str()), p.Value);
    EXPECT_EQ(Text(p.Table, ("H" + k).c_str()), String::fromUtf8(p.Hint));
  }
  // Parameters the tables declare beyond their lists stay empty.
  EXPECT_TRUE(Field("mtParZ", "N10")->IsNull());
  EXPECT_TRUE(Field("mtPrr", "Z4")->IsNull());

  // Sensors of the settings window: names, limits, flags, hints, headings.
  EXPECT_EQ(Text("mtParT", "N2"), String::fromUtf8("Датчик инвертора"));
  EXPECT_EQ(Text("mtParT", "N6"), String::fromUtf8("Датчик 4"));
  // Sensor 0's limits are read as integers (70 and 85) and sensor 2's as floating-point values (80
  // and 95).
  EXPECT_EQ(Field("mtParT", "On")->GetAsInteger(), 70);
  EXPECT_EQ(Field("mtParT", "Off")->GetAsInteger(), 85);
  EXPECT_DOUBLE_EQ(Number("mtParT", "On2"), 80);
  EXPECT_DOUBLE_EQ(Number("mtParT", "Off2"), 95);
  EXPECT_TRUE(Field("mtParT", "EnbD1")->GetAsBoolean());
  EXPECT_FALSE(Field("mtParT", "EnbD3")->GetAsBoolean());
  EXPECT_FALSE(Field("mtParT", "EnbZ4")->GetAsBoolean());
  EXPECT_TRUE(Text("mtParT", "H1").startsWith(String::fromUtf8("Встроенный датчик инвертора")));
  EXPECT_TRUE(Text("mtParT", "H5").startsWith(String::fromUtf8("Дополнительный датчик 4")));
  EXPECT_TRUE(Field("mtParT", "H6")->IsNull());
  EXPECT_EQ(Text("mtParT", "N1"), String());
  EXPECT_EQ(Text("mtParT", "NOn"), String::fromUtf8("Вкл."));
  EXPECT_EQ(Text("mtParT", "NOff"), String::fromUtf8("Выкл."));
  EXPECT_EQ(Text("mtParT", "NEnb"), String::fromUtf8("Подкл."));
  EXPECT_EQ(Text("mtParT", "NEnbZ"), String::fromUtf8("Защита"));

  // Sensors of the main window: limits and the enable flags they imply.
  EXPECT_DOUBLE_EQ(Number("mtDT", "minD"), 70);
  EXPECT_DOUBLE_EQ(Number("mtDT", "maxD"), 85);
  EXPECT_DOUBLE_EQ(Number("mtDT", "minD2"), 80);
  EXPECT_DOUBLE_EQ(Number("mtDT", "maxD2"), 95);
  EXPECT_TRUE(Field("mtDT", "Enb")->GetAsBoolean());
  EXPECT_TRUE(Field("mtDT", "Enb2")->GetAsBoolean());
  // Limits of 0 are written as 0 and leave the sensor disabled.
  EXPECT_FALSE(Field("mtDT", "minD3")->IsNull());
  EXPECT_DOUBLE_EQ(Number("mtDT", "minD3"), 0);
  EXPECT_FALSE(Field("mtDT", "Enb3")->GetAsBoolean());
  EXPECT_FALSE(Field("mtDT", "Enb4")->GetAsBoolean());

  // Fixed texts: upper-level coefficients and the information hints.
  const char* coefficients[] = {"Коэффициент тока", "Коэффициент напряжения", "Коэффициент потенциала", "Максимальный ток"};
  for (int k = 1; k <= 4; ++k) {
    const std::string n = std::to_string(k);
    EXPECT_EQ(Text("mtKfVU", ("N" + n).c_str()), String::fromUtf8(coefficients[k - 1]));
    EXPECT_EQ(Text("mtKfVU", ("H" + n).c_str()), String::fromUtf8(coefficients[k - 1]));
    EXPECT_FALSE(Field("mtKfVU", ("Z" + n).c_str())->IsNull());
    EXPECT_EQ(Number("mtKfVU", ("Z" + n).c_str()), 0);
  }
  for (const char* hint : {"H1", "H2", "H3"}) EXPECT_EQ(Text("mtInf", hint), String());

  // "Один": the reference database's mode is 0.
  EXPECT_EQ(FWindows.GetSyncModes()->GetItemIndex(), 0);

  // The main window's sensor table stays in edit state for the monitoring cycle; the others are
  // posted, each holding its one record.
  EXPECT_EQ(FWindows.Table("mtDT")->GetState(), dsEdit);
  for (const char* table : {"mtKorIzm", "mtKorIzm2", "mtParReg", "mtParZ", "mtCEE", "mtPrr", "mtKfVU", "mtParT", "mtInf"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(FWindows.Table(table)->GetState(), dsBrowse);
    EXPECT_EQ(FWindows.Table(table)->GetRecordCount(), 1);
  }
}

// Each case gets a fresh run folder with sensor 1's limits set in the database; the main window's
// limits are preset to -7 and -8 beforehand, so a limit that stays at its preset shows that a NULL
// left it alone.
TEST_F(DataModuleTest, SensorLimitsDecideTheEnableFlagAndNullsLeaveTheLimitsAlone) {
  struct TCase {
    const char* On;
    const char* Off;
    bool Enabled;
  } cases[] = {
      {"NULL", "NULL", false}, {"0", "0", false}, {"0", "85", true}, {"-20", "NULL", true},
      // The limits count as whole degrees, rounded to the nearest with halves to even.
      {"0.4", "0.5", false},   {"0.6", "0", true}, {"NULL", "-1.5", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.On) + " / " + c.Off);
    TRunFolder run;
    run.ExecSql(QStringLiteral("UPDATE \"ПарамЗащит2\" SET \"Включение\" = %1, \"Выключение\" = %2 WHERE "
                               "\"Обозначение\" = 'FlPrT1'")
                    .arg(c.On, c.Off));
    // FWindows lives for the whole test, so the preset is written again before every creation and
    // overrides what the last case loaded.
    TMemTableEh* sensors = FWindows.Table("mtDT");
    sensors->Edit();
    sensors->FieldByName("minD1")->SetAsFloat(-7);
    sensors->FieldByName("maxD1")->SetAsFloat(-8);
    sensors->Post();
    ASSERT_NE(Create(), nullptr);
    EXPECT_EQ(Field("mtDT", "Enb1")->GetAsBoolean(), c.Enabled);
    // The unrounded limit is what the main window keeps; only the enable decision uses the rounded
    // one.
    EXPECT_DOUBLE_EQ(Number("mtDT", "minD1"), std::string(c.On) == "NULL" ? -7 : std::stod(c.On));
    EXPECT_DOUBLE_EQ(Number("mtDT", "maxD1"), std::string(c.Off) == "NULL" ? -8 : std::stod(c.Off));
    // The settings window copies nulls as nulls.
    EXPECT_EQ(Field("mtParT", "On1")->IsNull(), std::string(c.On) == "NULL");
    // Releases the module while this case's run folder still exists, before the loop leaves its
    // scope.
    FModule.reset();
  }
}

// Renames one designation to lower case, adds a trailing blank to another, and adds a second row
// for a designation already present, plus an all-null row under another.
TEST_F(DataModuleTest, DesignationsMatchExactlyAndTheLastMatchingRowWins) {
  TRunFolder run;
  run.ExecSql(
      "UPDATE \"КорИзмер\" SET \"Обозначение\" = 'flcoraddi' WHERE \"Обозначение\" = 'FlCorAddI';"
      "UPDATE \"ПарамРег\" SET \"Обозначение\" = 'FlMaxPWM ' WHERE \"Обозначение\" = 'FlMaxPWM';"
      "INSERT INTO \"ПарамЗащит\" (\"Обозначение\", \"Название\", \"Значение\", \"Описание\") "
      "VALUES ('FlBrkUon', 'Второе имя', 7.5, 'Вторая подсказка');"
      "INSERT INTO \"КоэфСчЭЭ\" (\"Обозначение\", \"Название\", \"Значение\", \"Описание\") "
      "VALUES ('FlCfExWt', NULL, NULL, NULL)");
  ASSERT_NE(Create(), nullptr);
  // Another letter case or a trailing blank: not the parameter.
  EXPECT_TRUE(Field("mtKorIzm", "N1")->IsNull());
  EXPECT_TRUE(Field("mtKorIzm2", "Z1")->IsNull());
  EXPECT_FALSE(Field("mtKorIzm", "N2")->IsNull());
  EXPECT_TRUE(Field("mtParReg", "N1")->IsNull());
  // Every matching row is copied, so the last one stands, nulls included.
  EXPECT_EQ(Text("mtParZ", "N1"), String::fromUtf8("Второе имя"));
  EXPECT_DOUBLE_EQ(Number("mtParZ", "Z1"), 7.5);
  EXPECT_EQ(Text("mtParZ", "H1"), String::fromUtf8("Вторая подсказка"));
  EXPECT_TRUE(Field("mtCEE", "N1")->IsNull());
  EXPECT_TRUE(Field("mtCEE", "Z1")->IsNull());
}

// Before each creation item 1 is selected, so an index still at 1 afterwards means the rows
// selected nothing; the cases with 1 expected are those where nothing matched.
TEST_F(DataModuleTest, SynchronisationModeRowsSelectTheRadioItem) {
  struct TCase {
    const char* What;
    const char* Sql;
    int Selected;
  } cases[] = {
      {"a led row after the single-station row",
       "INSERT INTO \"РежСинхр\" (\"Обозначение\", \"Значение\") VALUES ('Другое', 202)", 2},
      {"leading", "UPDATE \"РежСинхр\" SET \"Значение\" = 53", 1},
      {"led", "UPDATE \"РежСинхр\" SET \"Значение\" = 202", 2},
      // Only the mode's own row selects the single station; no value selects nothing.
      {"0 under another designation", "UPDATE \"РежСинхр\" SET \"Обозначение\" = 'Режим'", 1},
      {"no value", "UPDATE \"РежСинхр\" SET \"Значение\" = NULL", 1},
      {"unknown code", "UPDATE \"РежСинхр\" SET \"Значение\" = 54", 1},
      {"no rows", "DELETE FROM \"РежСинхр\"", 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TRunFolder run;
    run.ExecSql(String::fromUtf8(c.Sql));
    FWindows.GetSyncModes()->SetItemIndex(1);
    ASSERT_NE(Create(), nullptr);
    EXPECT_EQ(FWindows.GetSyncModes()->GetItemIndex(), c.Selected);
    FModule.reset();
  }
}

// Whether "КоэфВУ" is empty or holds three rows with values, the window shows the same fixed names
// and a value of 0.
TEST_F(DataModuleTest, UpperLevelCoefficientsShowFixedNamesWhateverTheTableHolds) {
  for (const char* sql : {"DELETE FROM \"КоэфВУ\"",
                          "INSERT INTO \"КоэфВУ\" (\"Коэффициент тока\") VALUES (5), (6), (NULL)"}) {
    SCOPED_TRACE(sql);
    TRunFolder run;
    run.ExecSql(String::fromUtf8(sql));
    ASSERT_NE(Create(), nullptr);
    EXPECT_EQ(Text("mtKfVU", "N1"), String::fromUtf8("Коэффициент тока"));
    EXPECT_EQ(Text("mtKfVU", "H4"), String::fromUtf8("Максимальный ток"));
    EXPECT_EQ(Number("mtKfVU", "Z1"), 0);
    FModule.reset();
  }
}

// Infinite values are stored, loading runs with standard error captured, and the values no field
// can hold are checked to be left unset and reported.
TEST_F(DataModuleTest, ValuesNoFieldCanHoldAreSkippedAndReported) {
  TRunFolder run;
  // 9e999 is stored as infinity.
  run.ExecSql(
      "UPDATE \"ПарамЗащит2\" SET \"Включение\" = 9e999, \"Выключение\" = -9e999 WHERE \"Обозначение\" = 'FlPrT';"
      "UPDATE \"ПарамЗащит2\" SET \"Включение\" = 1e12 WHERE \"Обозначение\" = 'FlPrT1';"
      "UPDATE \"КорИзмер\" SET \"Значение\" = 9e999 WHERE \"Обозначение\" = 'FlCorMulI'");
  ::testing::internal::CaptureStderr();
  ASSERT_NE(Create(), nullptr);
  const std::string errors = ::testing::internal::GetCapturedStderr();

  // Infinite limits are not taken: the main window's limits stay unset and the sensor counts as
  // having none.
  EXPECT_TRUE(Field("mtDT", "minD")->IsNull());
  EXPECT_TRUE(Field("mtDT", "maxD")->IsNull());
  EXPECT_FALSE(Field("mtDT", "Enb")->GetAsBoolean());
  EXPECT_TRUE(Field("mtParT", "On")->IsNull());
  // A huge finite limit fits the floating-point columns but not sensor 0's whole degrees.
  EXPECT_DOUBLE_EQ(Number("mtDT", "minD1"), 1e12);
  EXPECT_TRUE(Field("mtDT", "Enb1")->GetAsBoolean());
  EXPECT_DOUBLE_EQ(Number("mtParT", "On1"), 1e12);
  // Only the value of the skipped parameter is dropped; its name still loads.
  EXPECT_TRUE(Field("mtKorIzm", "Z2")->IsNull());
  EXPECT_EQ(Text("mtKorIzm", "N2"), String::fromUtf8("Коэфф. коррекции тока"));
  // The rest loads as usual.
  EXPECT_DOUBLE_EQ(Number("mtKorIzm", "Z4"), 1);
  // Each skipped value is named on standard error.
  for (const char* what : {"FlPrT таблицы \"ПарамЗащит2\"", "FlCorMulI таблицы \"КорИзмер\""})
    EXPECT_NE(errors.find(what), std::string::npos) << what << "\n" << errors;
}

// Rebuilds mtPrr with columns for just two parameters, so loading the third one from "ПрочУст" has
// nowhere to go and must throw.
TEST_F(DataModuleTest, MissingTargetColumnFailsTheStartUpWithTheFieldNamed) {
  TRunFolder run;
  TMemTableEh* table = FWindows.Table("mtPrr");
  table->Close();
  table->GetFieldDefs()->Clear();
  for (const char* name : {"N1", "Z1", "H1", "N2", "Z2", "H2"}) table->GetFieldDefs()->Add(name, ftString, 200);
  table->CreateDataSet();
  try {
    std::unique_ptr<TDM> module;
    // If creation returns instead of throwing, ADD_FAILURE records it and the catch block is
    // skipped.
    CreateDataModule(module);
    ADD_FAILURE() << "loaded into a table without the third parameter's columns";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.GetMessage().contains("N3")) << e.GetMessage().toStdString();
  }
}

// Each case spoils the database one way and expects creation to throw an EDatabaseError whose
// message holds every listed name; for the renamed column that is the module table tPrr and the
// missing column.
TEST_F(DataModuleTest, DatabaseNotShapedAsTheProgramReadsItStopsTheStartUpNamingWhat) {
  struct TCase {
    const char* What;
    const char* Sql;
    std::vector<const char*> Named;
  } cases[] = {
      {"a value too large for its integer column", "UPDATE \"ПарамДат\" SET \"Датчик\" = 1e15 WHERE \"Датчик\" = 3",
       {"Датчик", "ПарамДат"}},
      {"a table missing", "DROP TABLE \"КодДатТемп\"", {"КодДатТемп"}},
      {"a column missing", "ALTER TABLE \"ПрочУст\" RENAME COLUMN \"Описание\" TO \"Примечание\"", {"tPrr", "Описание"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TRunFolder run;
    run.ExecSql(String::fromUtf8(c.Sql));
    try {
      std::unique_ptr<TDM> module;
      CreateDataModule(module);
      ADD_FAILURE() << "the module opened";
    } catch (const EDatabaseError& e) {
      for (const char* name : c.Named)
        EXPECT_TRUE(e.GetMessage().contains(String::fromUtf8(name))) << e.GetMessage().toStdString();
    }
  }
}

// Renames the settings form so the module cannot find it under "FFlash"; the error must name the
// expected form, and Finally puts the name back when the test leaves.
TEST_F(DataModuleTest, WithoutTheWindowsToLoadIntoTheStartUpStopsNamingThem) {
  TRunFolder run;
  FWindows.GetSettingsForm()->SetName(QStringLiteral("Elsewhere"));
  auto restore = Finally([&] { FWindows.GetSettingsForm()->SetName(QStringLiteral("FFlash")); });
  try {
    std::unique_ptr<TDM> module;
    CreateDataModule(module);
    ADD_FAILURE() << "loaded without a settings window";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.GetMessage().contains("FFlash")) << e.GetMessage().toStdString();
  }
}

}  // namespace

namespace {

// What the settings window needs and the database does not give is named, table, row and column,
// and nothing else: the reference database itself lacks nothing.
TEST_F(DataModuleTest, ValuesTheSettingsWindowNeedsAndTheDatabaseLacksAreNamed) {
  {
    // In a block of its own, so the reference database's module and run folder are released before
    // the spoiled database is set up.
    TRunFolder run;
    ASSERT_NE(Create(), nullptr);
    EXPECT_TRUE(FModule->MissingValues().isEmpty()) << FModule->MissingValues().join(QLatin1Char('\n')).toStdString();
    FModule.reset();
  }
  TRunFolder run;
  // Nulls sensor 0's and sensor 1's connection flags and all of one correction row, and deletes
  // one row; only sensor 1's flag, the name and the value are expected, since sensor 0's flag and
  // the hint are not needed.
  run.ExecSql(
      "UPDATE \"ПарамЗащит2\" SET \"Подключение\" = NULL WHERE \"Обозначение\" IN ('FlPrT', 'FlPrT1');"
      "UPDATE \"КорИзмер\" SET \"Название\" = NULL, \"Значение\" = NULL, \"Описание\" = NULL "
      "WHERE \"Обозначение\" = 'FlCorMulI';"
      "DELETE FROM \"ПрочУст\" WHERE \"Обозначение\" = 'FLTmScan'");
  ::testing::internal::CaptureStderr();
  ASSERT_NE(Create(), nullptr);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  // Sensor 0's connection flag and the hints are not needed.
  const QStringList expected = {
      String::fromUtf8("BD.mdb: нет значения в таблице \"ПарамЗащит2\", строка FlPrT1, поле \"Подключение\""),
      String::fromUtf8("BD.mdb: нет значения в таблице \"КорИзмер\", строка FlCorMulI, поле \"Название\""),
      String::fromUtf8("BD.mdb: нет значения в таблице \"КорИзмер\", строка FlCorMulI, поле \"Значение\""),
      String::fromUtf8("BD.mdb: в таблице \"ПрочУст\" нет строки FLTmScan"),
  };
  QStringList missing = FModule->MissingValues();
  // Both lists are sorted because the order of the missing values is not part of what is checked.
  missing.sort();
  QStringList sorted = expected;
  sorted.sort();
  EXPECT_EQ(missing, sorted) << FModule->MissingValues().join(QLatin1Char('\n')).toStdString();
  // Every missing value is also written to standard error in the same wording.
  for (const String& line : expected) EXPECT_NE(errors.find(line.toStdString()), std::string::npos) << errors;
}

// What is missing is said at start-up in a box, one line a table with its rows and empty columns;
// a database that lacks nothing shows none.
TEST_F(DataModuleTest, MissingValuesAreNamedInABoxAtStartUp) {
  {
    // The reference database lacks nothing, so no box is shown.
    TRunFolder run;
    ASSERT_NE(Create(), nullptr);
    EXPECT_TRUE(run.Boxes().empty());
    FModule.reset();
  }
  TRunFolder run;
  run.ExecSql(
      "UPDATE \"КорИзмер\" SET \"Название\" = NULL, \"Значение\" = NULL WHERE \"Обозначение\" = 'FlCorMulI';"
      "UPDATE \"КорИзмер\" SET \"Значение\" = NULL WHERE \"Обозначение\" = 'FlCorAddT';"
      "DELETE FROM \"ПрочУст\" WHERE \"Обозначение\" = 'FLTmScan'");
  ::testing::internal::CaptureStderr();
  ASSERT_NE(Create(), nullptr);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  // The box groups by table: a header line, then one line a table, with its rows split by "; " and
  // each row's empty columns listed, or "(нет строки)" for a row that is absent.
  ASSERT_EQ(run.Boxes().size(), 1u);
  const TDialogRequest& box = run.Boxes()[0];
  EXPECT_EQ(box.Caption, String::fromUtf8("Ошибка"));
  EXPECT_EQ(box.Flags, MB_OK | MB_ICONWARNING);
  EXPECT_EQ(box.Text, String::fromUtf8("В BD.mdb нет значений, нужных окну конфигурации ТУ; эти параметры останутся "
                                       "пустыми:\n"
                                       "таблица \"КорИзмер\": FlCorMulI (пусто: \"Название\", \"Значение\"); "
                                       "FlCorAddT (пусто: \"Значение\")\n"
                                       "таблица \"ПрочУст\": FLTmScan (нет строки)"));
  // The box text is also echoed to standard error after its caption.
  EXPECT_NE(errors.find("Ошибка: В BD.mdb нет значений"), std::string::npos) << errors;
}

// A database whose every value is empty: the box names every table the settings window reads.
TEST_F(DataModuleTest, AnAllEmptyDatabaseNamesEveryTableInTheBox) {
  // Five tables lose every column and "ПарамЗащит2" only its designation, so no row can be matched
  // by designation in any of them.
  TRunFolder run;
  QStringList updates;
  for (const char* table : {"КорИзмер", "ПарамРег", "ПарамЗащит", "КоэфСчЭЭ", "ПрочУст"})
    updates << String::fromUtf8("UPDATE \"%1\" SET \"Обозначение\" = NULL, \"Название\" = NULL, \"Значение\" = "
                                "NULL, \"Описание\" = NULL")
                   .arg(String::fromUtf8(table));
  updates << String::fromUtf8("UPDATE \"ПарамЗащит2\" SET \"Обозначение\" = NULL");
  run.ExecSql(updates.join(QLatin1Char(';')));
  ASSERT_NE(Create(), nullptr);
  ASSERT_EQ(run.Boxes().size(), 1u);
  const String text = run.Boxes()[0].Text;
  for (const char* table : {"КорИзмер", "ПарамРег", "ПарамЗащит", "КоэфСчЭЭ", "ПарамЗащит2", "ПрочУст"})
    EXPECT_TRUE(text.contains(String::fromUtf8("\nтаблица \"%1\": ").arg(String::fromUtf8(table)))) << table;
  // With the designations gone, each expected row is reported as absent, in order, rather than as
  // having empty columns.
  EXPECT_TRUE(text.contains(String::fromUtf8("FlCorAddI (нет строки); FlCorMulI (нет строки)"))) << text.toStdString();
  // A header and six table lines give exactly 6 line breaks, each table line starting with one.
  EXPECT_EQ(text.count(QLatin1Char('\n')), 6) << text.toStdString();
}

// A description table whose every column is empty: each of its parameters is named.
TEST_F(DataModuleTest, AnEmptiedDescriptionTableNamesEveryParameter) {
  // Nulls every column of "ПарамЗащит2"; with no designation left, each of its five sensor rows is
  // reported once as absent rather than once per empty column, for 5 entries in all.
  TRunFolder run;
  run.ExecSql("UPDATE \"ПарамЗащит2\" SET \"Обозначение\" = NULL, \"Название\" = NULL, \"Включение\" = NULL, "
              "\"Выключение\" = NULL, \"Подключение\" = NULL, \"Защита\" = NULL, \"Описание\" = NULL");
  ASSERT_NE(Create(), nullptr);
  const QStringList missing = FModule->MissingValues();
  EXPECT_EQ(missing.size(), 5) << missing.join(QLatin1Char('\n')).toStdString();
  for (const char* row : {"FlPrT", "FlPrT1", "FlPrT2", "FlPrT3", "FlPrT4"})
    EXPECT_TRUE(missing.contains(String::fromUtf8("BD.mdb: в таблице \"ПарамЗащит2\" нет строки %1").arg(row)))
        << row;
}

}  // namespace
