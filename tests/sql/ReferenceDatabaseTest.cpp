// The reference database the build makes from data/: every table and column the program reads,
// every parameter designation with its texts and limits, prototypes per station type and
// synchronisation mode, the sensor channels, and code tables equal to what the program's own
// table builder computes (re-run here with its queries through TADOQuery).

#include "SqlTestSupport.h"
#include "classes/Strings.h"
#include "db/DataSource.h"
#include "db/FieldDefs.h"
#include "db/Fields.h"
#include "db/Params.h"
#include "sql/ADODB.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each test works on its own copy of the reference database inside a temporary folder, so anything
// a test writes never reaches the file the build made.
class ReferenceDatabaseTest : public ::testing::Test {
protected:
  // The existence check comes first so that a missing build output fails with its path printed,
  // not with a copy or open error. The connection string is built from the copy, not from the
  // build file.
  void SetUp() override {
    ASSERT_TRUE(QFile::exists(ReferenceDatabasePath())) << ReferenceDatabasePath().toStdString();
    FPath = CopyFile(ReferenceDatabasePath(), FDir.filePath(QStringLiteral("BD.mdb")));
    FConnection.SetConnectionString(ConnectionStringFor(FPath));
    FConnection.Open();
  }

  // The table is owned by FTables and freed when the fixture is destroyed. It is returned unopened
  // so that a caller can set the cursor type, index and master link before Open.
  TADOTable* Table(const String& name) {
    auto* table = new TADOTable(nullptr);
    FTables.emplace_back(table);
    table->SetConnection(&FConnection);
    table->SetTableName(name);
    return table;
  }

  // Declared first so it is destroyed last, after the tables and the connection that still use the
  // copy inside it.
  QTemporaryDir FDir;
  String FPath;
  TADOConnection FConnection{nullptr};
  // Declared after FConnection, so every table is destroyed before the connection it points to.
  std::vector<std::unique_ptr<TADOTable>> FTables;
};

// A Size of 0 means the size is not checked, only the type.
struct TColumnSpec {
  const char* Name;
  TFieldType Type;
  int Size;
};

// An ASSERT inside this helper returns from the helper only. A missing column skips the remaining
// specs, but the calling test goes on. Columns that are not listed are never reported.
void ExpectColumns(TDataSet* table, const std::vector<TColumnSpec>& columns) {
  for (const TColumnSpec& c : columns) {
    TField* field = table->FindField(QString::fromUtf8(c.Name));
    ASSERT_NE(field, nullptr) << c.Name;
    EXPECT_EQ(field->GetDataType(), c.Type) << c.Name;
    if (c.Size) EXPECT_EQ(field->GetSize(), c.Size) << c.Name;
  }
}

// Every description table shares one column layout. Only the type of the limit columns differs:
// integer for ПрочУст and float for the others. Each row must have a name and a description, and
// its value must lie within its own limits.
TEST_F(ReferenceDatabaseTest, DescriptionTablesHoldEveryDesignation) {
  struct TDescriptionTable {
    const char* Table;
    QStringList Designations;
    TFieldType LimitType;
  };
  const TDescriptionTable tables[] = {
      {"КорИзмер", {"FlCorAddI", "FlCorMulI", "FlCorAddU", "FlCorMulU", "FlCorMulP", "FlCorAddT", "FlCorMulT"}, ftFloat},
      {"ПарамРег", {"FlMaxPWM", "FlMaxSetI", "FlCfRIPr", "FlCfRIIn", "FlMaxErrI", "FlCfRUIn", "FlMaxErrU", "FlCfRPIn", "FlMaxErrP", "FlCfFIIn", "FlCfAddIn"}, ftFloat},
      {"ПарамЗащит", {"FlBrkUon", "FlBrkUoff", "FlBrkIoff", "FlBrkULm", "FlBrkICh", "FlBrkPI", "FlBrkPU", "FlBrkPSI", "FlCntPr"}, ftFloat},
      {"КоэфСчЭЭ", {"FlCfExWt"}, ftFloat},
      {"ПрочУст", {"FLTmOnDs", "FLTmOfDs", "FLTmScan"}, ftInteger},
      {"РежСинхр", {"FlMdSynhr"}, ftFloat},
  };
  for (const TDescriptionTable& expected : tables) {
    // Labels each failure with the table it came from, since the same checks run six times.
    SCOPED_TRACE(expected.Table);
    TADOTable* table = Table(QString::fromUtf8(expected.Table));
    table->Open();
    ExpectColumns(table, {{"Ключ", ftAutoInc, 0}, {"Обозначение", ftWideString, 255}, {"Название", ftWideString, 255},
                          {"Мин_знач", expected.LimitType, 0}, {"Макс_знач", expected.LimitType, 0}, {"Описание", ftWideString, 255},
                          {"Формула", ftWideString, 255}, {"Значение", ftFloat, 0}, {"Отображение", ftBoolean, 0}});
    // Compared as a QStringList, so the record order and any duplicate or extra row count, not
    // just the set of designations.
    QStringList found;
    for (table->First(); !table->Eof(); table->Next()) {
      const String designation = table->FieldByName("Обозначение")->GetAsString();
      found << designation;
      EXPECT_FALSE(table->FieldByName("Название")->GetAsString().isEmpty()) << designation.toStdString();
      EXPECT_FALSE(table->FieldByName("Описание")->GetAsString().isEmpty()) << designation.toStdString();
      const double low = table->FieldByName("Мин_знач")->GetAsFloat();
      const double high = table->FieldByName("Макс_знач")->GetAsFloat();
      const double value = table->FieldByName("Значение")->GetAsFloat();
      // Limits are inclusive. For example, limits 0 and 10 accept a value of 10 but fail on 12.
      EXPECT_LE(low, value) << designation.toStdString();
      EXPECT_LE(value, high) << designation.toStdString();
    }
    EXPECT_EQ(found, expected.Designations);
  }
  // Only this table carries the extra Подключение flag, so it is checked on a second table object
  // outside the common layout.
  TADOTable* protections = Table(QStringLiteral("ПарамЗащит"));
  protections->Open();
  ExpectColumns(protections, {{"Подключение", ftBoolean, 0}});
}

// The sensor rows must come in the order FlPrT, FlPrT1 … FlPrT4. For КоэфВУ only the columns are
// checked, not its rows.
TEST_F(ReferenceDatabaseTest, SensorLimitsAndUpperLevelCoefficients) {
  TADOTable* sensors = Table(QStringLiteral("ПарамЗащит2"));
  sensors->Open();
  ExpectColumns(sensors, {{"Ключ", ftAutoInc, 0}, {"Обозначение", ftWideString, 255}, {"Название", ftWideString, 255},
                          {"Мин_знач", ftFloat, 0}, {"Макс_знач", ftFloat, 0}, {"Описание", ftWideString, 255},
                          {"Формула", ftWideString, 255}, {"Отображение", ftBoolean, 0}, {"Подключение", ftBoolean, 0},
                          {"Включение", ftFloat, 0}, {"Выключение", ftFloat, 0}, {"Защита", ftBoolean, 0}});
  QStringList designations;
  for (sensors->First(); !sensors->Eof(); sensors->Next()) {
    designations << sensors->FieldByName("Обозначение")->GetAsString();
    // Switching back on happens below the switch-off temperature, inside the sensor's range.
    EXPECT_LE(sensors->FieldByName("Включение")->GetAsFloat(), sensors->FieldByName("Выключение")->GetAsFloat());
    EXPECT_LE(sensors->FieldByName("Выключение")->GetAsFloat(), sensors->FieldByName("Макс_знач")->GetAsFloat());
  }
  EXPECT_EQ(designations, (QStringList{"FlPrT", "FlPrT1", "FlPrT2", "FlPrT3", "FlPrT4"}));

  TADOTable* coefficients = Table(QStringLiteral("КоэфВУ"));
  coefficients->Open();
  ExpectColumns(coefficients, {{"Коэффициент тока", ftFloat, 0}, {"Коэффициент напряжения", ftFloat, 0},
                               {"Коэффициент потенциала", ftFloat, 0}, {"Максимально допустимый ток", ftFloat, 0},
                               {"Датчик 1 (KKM)", ftFloat, 0}, {"Датчик 2 (выпрямитель)", ftFloat, 0},
                               {"Датчик 3", ftFloat, 0}, {"Датчик 4", ftFloat, 0}});
}

TEST_F(ReferenceDatabaseTest, PrototypesCoverStationTypesAndSynchronisationModes) {
  TADOTable* prototypes = Table(QStringLiteral("Прототипы"));
  // Ordering by type and then by mode makes each type's modes arrive in ascending order. The
  // comparison with {0, 53, 202} below depends on that order.
  prototypes->SetCursorType(ctStatic);
  prototypes->SetIndexFieldNames(QStringLiteral("Typ; FlMdSynhr"));
  prototypes->Open();
  ExpectColumns(prototypes, {{"Typ", ftWideString, 40}, {"TypM1", ftWideString, 255}, {"TypM2", ftWideString, 255},
                             {"NumM", ftInteger, 0}, {"IP", ftWideString, 10}, {"IPM1", ftWideString, 10},
                             {"IPM2", ftWideString, 10}, {"Описание", ftWideString, 255}, {"Информация", ftWideString, 255},
                             {"DT", ftDateTime, 0}, {"DTM1", ftDateTime, 0}, {"DTM2", ftDateTime, 0}, {"Num", ftInteger, 0},
                             {"NumM1", ftInteger, 0}, {"NumM2", ftInteger, 0}, {"Order", ftInteger, 0},
                             {"Kod", ftInteger, 0}, {"Kod1", ftInteger, 0}, {"Kod2", ftInteger, 0}});
  for (const char* flag : {"EnD", "EnZ", "EnD1", "EnZ1", "EnD2", "EnZ2", "EnD3", "EnZ3", "EnD4", "EnZ4"})
    ExpectColumns(prototypes, {{flag, ftBoolean, 0}});
  const char* floats[] = {"FlCorAddI", "FlCorMulI", "FlCorAddU", "FlCorMulU", "FlCorMulP", "FlCorAddT", "FlCorMulT", "KI", "KU",
                          "KP", "MaxI", "FlCfExWt", "FlBrkUon", "FlBrkUoff", "FlBrkIoff", "FlBrkULm", "FlBrkICh", "FlBrkPI",
                          "FlBrkPU", "FlBrkPSI", "FlCntPr", "FlPrToff", "FlPrTon", "FlPrT1off", "FlPrT1on", "FlPrT2off",
                          "FlPrT2on", "FlPrT3off", "FlPrT3on", "FlPrT4off", "FlPrT4on", "FlMaxPWM", "FlMaxSetI", "FlCfRIPr",
                          "FlCfRIIn", "FlMaxErrI", "FlCfRUIn", "FlMaxErrU", "FlCfRPIn", "FlMaxErrP", "FlCfFIIn", "FlCfAddIn",
                          "FLTmOnDs", "FLTmOfDs", "FLTmScan", "FlMdSynhr", "D1", "D2", "D3", "D4"};
  for (const char* name : floats) ExpectColumns(prototypes, {{name, ftFloat, 0}});

  QMap<String, QList<int>> modes;
  for (prototypes->First(); !prototypes->Eof(); prototypes->Next()) {
    const String type = prototypes->FieldByName("Typ")->GetAsString();
    modes[type] << prototypes->FieldByName("FlMdSynhr")->GetAsInteger();
    // No prototype may leave any of the numeric parameters empty.
    for (const char* name : floats) EXPECT_FALSE(prototypes->FieldByName(name)->IsNull()) << name;
    // Every value fits the station's records (the maximum current as a code of the current scale).
    EXPECT_LE(prototypes->FieldByName("MaxI")->GetAsFloat() / prototypes->FieldByName("KI")->GetAsFloat(), 1023.0);
  }
  int cathodic = 0, drainage = 0;
  // Each type must have exactly three prototypes, one for each of the three modes.
  for (auto it = modes.begin(); it != modes.end(); ++it) {
    EXPECT_EQ(it.value(), (QList<int>{0, 53, 202})) << it.key().toStdString();
    // Guards the index 3 read below. The fourth character of the type name is counted as 'К' or
    // 'Д', and at least two types of each are required.
    ASSERT_GE(it.key().size(), 4);
    cathodic += it.key()[3] == QChar(u'К');
    drainage += it.key()[3] == QChar(u'Д');
  }
  EXPECT_GE(cathodic, 2);
  EXPECT_GE(drainage, 2);
  // Finds a row by a lower-case type name together with mode 53, so the match depends on the
  // case-insensitive option.
  EXPECT_TRUE(prototypes->Locate(QStringLiteral("Typ; FlMdSynhr"),
                                 VarArrayOf({Variant(QStringLiteral("врнк-1,2-48-у1")), Variant(53)}), {loCaseInsensitive}));
}

TEST_F(ReferenceDatabaseTest, SensorTablesFollowTheChannelRow) {
  TADOTable* channels = Table(QStringLiteral("ПарамДат"));
  channels->SetCursorType(ctStatic);
  // Both detail tables follow the current row of channels through this source. The source lives on
  // the stack until the test ends.
  TDataSource channelSource(nullptr);
  channelSource.SetDataSet(channels);
  TADOTable* points = Table(QStringLiteral("Датчик"));
  points->SetCursorType(ctStatic);
  // The points are filtered by Тип of the channel row, and the codes below by its Датчик number.
  points->SetIndexFieldNames(QStringLiteral("Тип"));
  points->SetMasterFields(QStringLiteral("Тип"));
  points->SetMasterSource(&channelSource);
  TADOTable* codes = Table(QStringLiteral("КодДатТемп"));
  codes->SetCursorType(ctStatic);
  codes->SetMasterFields(QStringLiteral("Датчик"));
  codes->SetMasterSource(&channelSource);
  // The master is opened first so that the detail tables open already filtered to the first
  // channel.
  channels->Open();
  points->Open();
  codes->Open();
  ExpectColumns(channels, {{"Ключ", ftAutoInc, 0}, {"Имя", ftWideString, 25}, {"Тип", ftWideString, 25},
                           {"Сопр", ftInteger, 0}, {"Датчик", ftInteger, 0}});
  ExpectColumns(points, {{"Температура", ftFloat, 0}, {"Rt, Ом", ftFloat, 0}, {"Код АЦП", ftFloat, 0}, {"Тип", ftWideString, 25}});
  ExpectColumns(codes, {{"Код", ftInteger, 0}, {"Температура", ftFloat, 0}, {"Датчик", ftInteger, 0}, {"Flash", ftInteger, 0}});

  EXPECT_EQ(channels->GetRecordCount(), 4);
  int number = 0;
  for (channels->First(); !channels->Eof(); channels->Next()) {
    SCOPED_TRACE(channels->FieldByName("Имя")->GetAsString().toStdString());
    // The four channels must be numbered 1 to 4 in record order.
    EXPECT_EQ(channels->FieldByName("Датчик")->GetAsInteger(), ++number);
    const String type = channels->FieldByName("Тип")->GetAsString();
    const double resistor = channels->FieldByName("Сопр")->GetAsFloat();
    // Each Next on channels re-filters points and codes, so these counts belong to the current
    // channel only.
    EXPECT_GE(points->GetRecordCount(), 10);
    for (points->First(); !points->Eof(); points->Next()) {
      EXPECT_EQ(points->FieldByName("Тип")->GetAsString(), type);
      const float rt = float(points->FieldByName("Rt, Ом")->GetAsFloat());
      // The ADC code is the voltage-divider value rt·1023/(rt+R), computed in float and compared
      // exactly. For example, rt 1000 with R 1000 gives 511.5.
      EXPECT_EQ(float(points->FieldByName("Код АЦП")->GetAsFloat()), rt * 1023.0f / (rt + float(resistor)));
    }
    // Each channel has one row per code from 0 to 1023, in order. Each stored temperature is a
    // whole number from 0 to 255.
    ASSERT_EQ(codes->GetRecordCount(), 1024);
    int code = 0;
    for (codes->First(); !codes->Eof(); codes->Next()) {
      EXPECT_EQ(codes->FieldByName("Код")->GetAsInteger(), code++);
      const double byte = codes->FieldByName("Температура")->GetAsFloat();
      EXPECT_TRUE(byte >= 0 && byte <= 255 && byte == std::floor(byte)) << byte;
    }
  }
}

// The table builder of the temperature-sensor form, run through TADOQuery with its own SQL text
// (the sensor type bound as a parameter), must give exactly the code table shipped for channel 1.
TEST_F(ReferenceDatabaseTest, ShippedCodeTableIsWhatTheTableBuilderComputes) {
  TADOTable* channels = Table(QStringLiteral("ПарамДат"));
  channels->Open();
  // The unpositioned table sits on its first row, so the check below covers only that channel's
  // codes.
  const String type = channels->FieldByName("Тип")->GetAsString();
  const int channel = channels->FieldByName("Датчик")->GetAsInteger();

  TADOQuery query(nullptr);
  query.SetConnection(&FConnection);
  // Picks the nearest calibration point at or above i (upper) or at or below i (lower), within
  // bound, with TOP 1 and the matching sort. If no row is found, code and temperature are left
  // unchanged. Bound is taken by value, so passing the same variable as bound and as code is fine.
  const auto neighbour = [&](bool upper, int i, float bound, float& code, float& temperature) {
    // The query object is reused, so the old text must be closed and cleared before the next one
    // is built.
    query.Close();
    query.GetSQL()->Clear();
    query.GetSQL()->Add(QStringLiteral("SELECT TOP 1 [Код АЦП], Температура FROM Датчик WHERE [Код АЦП]%1").arg(upper ? ">=" : "<=") +
                        String::number(i));
    query.GetSQL()->Add(QStringLiteral(" AND [Код АЦП]%1").arg(upper ? "<=" : ">=") + String::number(double(bound)));
    query.GetSQL()->Add(QStringLiteral(" AND Тип=:Typ"));
    query.GetSQL()->Add(upper ? QStringLiteral(" ORDER BY [Код АЦП]") : QStringLiteral(" ORDER BY [Код АЦП] DESC"));
    // Set only after the whole text is added, because that text is where :Typ is declared.
    query.GetParameters()->ParamByName(QStringLiteral("Typ"))->SetValue(Variant(type));
    query.Open();
    if (!query.IsEmpty()) {
      code = float(query.GetFields()->Fields(0)->GetAsFloat());
      temperature = float(query.GetFields()->Fields(1)->GetAsFloat());
    }
    query.Close();
  };

  TADOTable* codes = Table(QStringLiteral("КодДатТемп"));
  codes->Open();
  int checked = 0, interpolated = 0;
  for (codes->First(); !codes->Eof(); codes->Next()) {
    if (codes->FieldByName("Датчик")->GetAsInteger() != channel) continue;
    const int i = codes->FieldByName("Код")->GetAsInteger();
    // If nothing is found, lo stays 0 and hi stays 1023, and these values signal that the code
    // lies outside the calibrated span.
    float lo = 0, hi = 1023, tLo = 0, tHi = 0;
    neighbour(true, i, hi, hi, tHi);
    neighbour(false, i, lo, lo, tLo);
    float t;
    // A code with no neighbour on either side gets -56. A calibration point exactly at i gives its
    // own temperature. Otherwise the temperature is interpolated linearly, for example i 500
    // between 480 (20°) and 520 (30°) gives 25.
    if (lo == 0 || hi == 1023)
      t = -56;
    else if (lo == hi)
      t = tLo;
    else
      t = tLo + (tHi - tLo) * (float(i) - lo) / (hi - lo);
    interpolated += t != -56;
    // The stored value is t+56 rounded half up, so 25 becomes trunc(81.5) = 81, and -56 becomes 0.
    EXPECT_EQ(codes->FieldByName("Температура")->GetAsFloat(), std::trunc(double(t) + 56.0 + 0.5)) << i;
    ++checked;
  }
  EXPECT_EQ(checked, 1024);
  // Requires more than 100 of the 1024 codes to fall inside the calibrated span.
  EXPECT_GT(interpolated, 100) << "the sensor's range covers a good part of the codes";
}

}  // namespace
