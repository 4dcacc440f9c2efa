// Loading the stored parameters' names, default values and hints from the description tables into
// the one-record tables of the settings window, the sensors' switch-on and switch-off temperatures
// into the main window's sensor table, and the synchronisation mode into the settings window's
// radio group. Runs once, as the last step of creating the data module.
//
// Rows are matched by their designation ("Обозначение"), exactly and with regard to case; a
// designation found in several rows is copied from each, the last one winning. Values are copied
// as they stand, null included, and converted by the target field; a number that no target field
// could hold (not finite, or too large for an integer field) is skipped and reported on standard
// error, so a damaged "BD.mdb" never stops the start-up with an overflow.
#include "app/db/mdb.h"

#include "app/db/mdbConsts.h"
#include "classes/FormResource.h"
#include "db/DBErrors.h"
#include "db/Fields.h"
#include "system/ShownText.h"
#include "ui/ExtCtrls.h"

#include <QMap>
#include <QSet>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

String Text(const char* utf8) { return String::fromUtf8(utf8); }
String Column(const char* utf8) { return String::fromUtf8(utf8); }

const char* const kDesignation = "Обозначение";
const char* const kName = "Название";
const char* const kValue = "Значение";
const char* const kHint = "Описание";
const char* const kSwitchOn = "Включение";
const char* const kSwitchOff = "Выключение";
const char* const kConnected = "Подключение";
const char* const kProtection = "Защита";

// The designations of the five temperature sensors; sensor s names its columns with the suffix
// "" for s = 0, else the digit s.
const char* const kSensorDesignations[] = {"FlPrT", "FlPrT1", "FlPrT2", "FlPrT3", "FlPrT4"};

String SensorSuffix(int sensor) { return sensor == 0 ? String() : String::number(sensor); }

bool IsIntegerField(TFieldType type) {
  switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: return true;
    default: return false;
  }
}

bool IsNumberField(TFieldType type) {
  switch (type) {
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: return true;
    default: return IsIntegerField(type);
  }
}

bool FitsIntegerField(TFieldType type, double rounded) {
  switch (type) {
    case ftSmallint: return rounded >= -32768.0 && rounded <= 32767.0;
    case ftWord: return rounded >= 0.0 && rounded <= 65535.0;
    case ftLargeint: return rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0;
    default: return rounded >= -2147483648.0 && rounded <= 2147483647.0;
  }
}

String DesignationOf(TDataSet* source) { return source->FieldByName(Column(kDesignation))->GetAsString(); }

// Copies Source's value into Target (null included); false when the value was skipped because the
// target field cannot hold it.
bool CopyValue(TField* target, TField* source) {
  if (!source->IsNull() && IsNumberField(source->GetDataType())) {
    const double value = source->GetAsFloat();
    // Rounded as the variant conversion into an integer field rounds: to the nearest, ties to even.
    const bool fits = std::isfinite(value) &&
                      (!IsIntegerField(target->GetDataType()) ||
                       FitsIntegerField(target->GetDataType(), std::nearbyint(value)));
    if (!fits) {
      TDataSet* sourceSet = source->GetDataSet();
      const String table = sourceSet->PSGetTableName();
      const String message = Text(MdbConsts::SValueSkipped)
                                 .arg(table, DesignationOf(sourceSet), source->GetFieldName(),
                                      String::number(value), target->GetFieldName());
      std::fputs((message + QLatin1Char('\n')).toUtf8().constData(), stderr);
      return false;
    }
  }
  target->SetAsVariant(source->GetAsVariant());
  return true;
}

TComponent* FindForm(const char* name) {
  const String formName = String::fromLatin1(name);
  TComponent* form = Application != nullptr ? Application->FindComponent(formName) : nullptr;
  if (form == nullptr) form = FindGlobalComponent(formName);
  if (form == nullptr) throw Exception(Text(MdbConsts::STargetFormMissing).arg(formName));
  return form;
}

TDataSet* TargetTable(TComponent* form, const char* name) {
  const String tableName = String::fromLatin1(name);
  auto* table = dynamic_cast<TDataSet*>(form->FindComponent(tableName));
  if (table == nullptr) DatabaseError(Text(MdbConsts::STargetComponentMissing).arg(form->GetName(), tableName));
  return table;
}

TField* ParamField(TDataSet* table, const char* prefix, int k) {
  return table->FieldByName(String::fromLatin1(prefix) + String::number(k));
}

// The values the settings window needs and the database does not give (a row missing, or a
// needed column of a row empty), each named by table, row (designation) and column; also kept
// by table and row for the start-up's box.
class TMissingValues {
public:
  TMissingValues(QStringList& list, QList<TMissingReference>& references) : FList(list), FReferences(references) {}
  // Column of the current row of source, when it is empty.
  void CheckColumn(TDataSet* source, const char* column) {
    if (!source->FieldByName(Column(column))->IsNull()) return;
    const String row = ShownText(DesignationOf(source));
    FList << Text(MdbConsts::SReferenceValueEmpty).arg(source->PSGetTableName(), row, Column(column));
    Reference(source->PSGetTableName(), row).Columns << Column(column);
  }
  // The listed designations that no row of source had.
  void CheckRows(TDataSet* source, std::initializer_list<const char*> designations, const QSet<String>& found) {
    for (const char* listed : designations) {
      if (found.contains(String::fromLatin1(listed))) continue;
      FList << Text(MdbConsts::SReferenceRowMissing).arg(source->PSGetTableName(), String::fromLatin1(listed));
      Reference(source->PSGetTableName(), String::fromLatin1(listed)).RowMissing = true;
    }
  }

private:
  TMissingReference& Reference(const String& table, const String& row) {
    for (TMissingReference& reference : FReferences)
      if (reference.Table == table && reference.Row == row) return reference;
    FReferences.append({table, row, false, {}});
    return FReferences.last();
  }

  QStringList& FList;
  QList<TMissingReference>& FReferences;
};

// Names, values and hints of one description table into its target table(s): the row with the
// k-th designation of the list gives Nk, Zk and Hk.
void CopyParameters(TDataSet* source, const std::vector<TDataSet*>& targets,
                    std::initializer_list<const char*> designations, TMissingValues& missing) {
  for (TDataSet* target : targets) target->Edit();
  QSet<String> found;
  for (source->First(); !source->Eof(); source->Next()) {
    const String designation = DesignationOf(source);
    int k = 0;
    for (const char* listed : designations) {
      ++k;
      if (designation != String::fromLatin1(listed)) continue;
      found << designation;
      missing.CheckColumn(source, kName);
      missing.CheckColumn(source, kValue);
      for (TDataSet* target : targets) CopyValue(ParamField(target, "N", k), source->FieldByName(Column(kName)));
      for (TDataSet* target : targets) CopyValue(ParamField(target, "Z", k), source->FieldByName(Column(kValue)));
      for (TDataSet* target : targets) CopyValue(ParamField(target, "H", k), source->FieldByName(Column(kHint)));
    }
  }
  missing.CheckRows(source, designations, found);
  for (TDataSet* target : targets) target->Post();
}

// The main window's sensor limits: minD/maxD from the switch-on/off temperatures where the
// database has them, and the sensor enabled when either rounds to a non-zero whole degree.
void CopySensorLimits(TDataSet* source, TDataSet* sensors) {
  source->First();
  sensors->Edit();
  for (; !source->Eof(); source->Next()) {
    const String designation = DesignationOf(source);
    for (int s = 0; s < 5; ++s) {
      if (designation != String::fromLatin1(kSensorDesignations[s])) continue;
      const String x = SensorSuffix(s);
      bool enabled = false;
      const std::pair<const char*, const char*> limits[] = {{kSwitchOn, "minD"}, {kSwitchOff, "maxD"}};
      for (const auto& [column, target] : limits) {
        TField* limit = source->FieldByName(Column(column));
        if (limit->IsNull()) continue;
        if (CopyValue(sensors->FieldByName(String::fromLatin1(target) + x), limit) &&
            std::nearbyint(limit->GetAsFloat()) != 0)
          enabled = true;
      }
      sensors->FieldByName(QStringLiteral("Enb") + x)->SetAsBoolean(enabled);
    }
  }
  sensors->Post();
  // The monitoring cycle writes into the table in edit state.
  sensors->Edit();
}

// The settings window's sensor table: names, limits, flags and hints, then its column headings.
void CopySensorSettings(TDataSet* source, TDataSet* sensors, TMissingValues& missing) {
  sensors->Edit();
  QSet<String> found;
  for (source->First(); !source->Eof(); source->Next()) {
    const String designation = DesignationOf(source);
    for (int s = 0; s < 5; ++s) {
      if (designation != String::fromLatin1(kSensorDesignations[s])) continue;
      found << designation;
      for (const char* column : {kName, kSwitchOn, kSwitchOff, kConnected, kProtection})
        // Sensor 0's connection flag is never used.
        if (s != 0 || column != kConnected) missing.CheckColumn(source, column);
      const String x = SensorSuffix(s);
      CopyValue(ParamField(sensors, "N", s + 2), source->FieldByName(Column(kName)));
      CopyValue(sensors->FieldByName(QStringLiteral("On") + x), source->FieldByName(Column(kSwitchOn)));
      CopyValue(sensors->FieldByName(QStringLiteral("Off") + x), source->FieldByName(Column(kSwitchOff)));
      CopyValue(sensors->FieldByName(QStringLiteral("EnbD") + x), source->FieldByName(Column(kConnected)));
      CopyValue(sensors->FieldByName(QStringLiteral("EnbZ") + x), source->FieldByName(Column(kProtection)));
      CopyValue(ParamField(sensors, "H", s + 1), source->FieldByName(Column(kHint)));
    }
  }
  missing.CheckRows(source,
                    {kSensorDesignations[0], kSensorDesignations[1], kSensorDesignations[2], kSensorDesignations[3],
                     kSensorDesignations[4]},
                    found);
  sensors->FieldByName(QStringLiteral("N1"))->SetAsString(String());
  sensors->FieldByName(QStringLiteral("NOn"))->SetAsString(Text(MdbConsts::SHeadingOn));
  sensors->FieldByName(QStringLiteral("NOff"))->SetAsString(Text(MdbConsts::SHeadingOff));
  sensors->FieldByName(QStringLiteral("NEnb"))->SetAsString(Text(MdbConsts::SHeadingConnected));
  sensors->FieldByName(QStringLiteral("NEnbZ"))->SetAsString(Text(MdbConsts::SHeadingProtection));
  sensors->Post();
}

// The synchronisation mode codes and the radio items that show them.
constexpr double kSingleStation = 0;
constexpr double kLeadingStation = 53;
constexpr double kLedStation = 202;

void SelectSyncMode(TDataSet* source, TCustomRadioGroup* modes) {
  for (source->First(); !source->Eof(); source->Next()) {
    TField* value = source->FieldByName(Column(kValue));
    // A row without a value selects nothing.
    if (value->IsNull()) continue;
    const double code = value->GetAsFloat();
    if (DesignationOf(source) == QLatin1String("FlMdSynhr") && code == kSingleStation) modes->SetItemIndex(0);
    // Whatever the designation, as the description table has always been read.
    if (code == kLeadingStation) modes->SetItemIndex(1);
    if (code == kLedStation) modes->SetItemIndex(2);
  }
}

void WriteUpperLevelCoefficients(TDataSet* coefficients) {
  const char* const names[] = {MdbConsts::SCoefficientCurrent, MdbConsts::SCoefficientVoltage,
                               MdbConsts::SCoefficientPotential, MdbConsts::SCoefficientMaxCurrent};
  coefficients->Edit();
  for (int k = 1; k <= 4; ++k) {
    ParamField(coefficients, "N", k)->SetAsString(Text(names[k - 1]));
    ParamField(coefficients, "Z", k)->SetAsFloat(0);
    ParamField(coefficients, "H", k)->SetAsString(Text(names[k - 1]));
  }
  coefficients->Post();
}

void ClearInformationHints(TDataSet* information) {
  information->Edit();
  for (int k = 1; k <= 3; ++k) ParamField(information, "H", k)->SetAsString(String());
  information->Post();
}

}  // namespace

void TDM::LoadParamTables() { LoadParamTables(FindForm("FMain"), FindForm("FFlash")); }

void TDM::LoadParamTables(TComponent* mainForm, TComponent* settingsForm) {
  FMissingValues.clear();
  FMissingReferences.clear();
  TMissingValues missing(FMissingValues, FMissingReferences);
  CopySensorLimits(tParZ2, TargetTable(mainForm, "mtDT"));
  CopyParameters(tKorIzm, {TargetTable(settingsForm, "mtKorIzm"), TargetTable(settingsForm, "mtKorIzm2")},
                 {"FlCorAddI", "FlCorMulI", "FlCorAddU", "FlCorMulU", "FlCorMulP", "FlCorAddT", "FlCorMulT"}, missing);
  CopyParameters(tParReg, {TargetTable(settingsForm, "mtParReg")},
                 {"FlMaxPWM", "FlMaxSetI", "FlCfRIPr", "FlCfRIIn", "FlMaxErrI", "FlCfRUIn", "FlMaxErrU", "FlCfRPIn",
                  "FlMaxErrP", "FlCfFIIn", "FlCfAddIn"}, missing);
  CopyParameters(tParZ, {TargetTable(settingsForm, "mtParZ")},
                 {"FlBrkUon", "FlBrkUoff", "FlBrkIoff", "FlBrkULm", "FlBrkICh", "FlBrkPI", "FlBrkPU", "FlBrkPSI",
                  "FlCntPr"},
                 missing);
  CopyParameters(tCEE, {TargetTable(settingsForm, "mtCEE")}, {"FlCfExWt"}, missing);
  CopySensorSettings(tParT, TargetTable(settingsForm, "mtParT"), missing);
  CopyParameters(tPrr, {TargetTable(settingsForm, "mtPrr")}, {"FLTmOnDs", "FLTmOfDs", "FLTmScan"}, missing);
  auto* modes = dynamic_cast<TCustomRadioGroup*>(settingsForm->FindComponent(QStringLiteral("gRegS")));
  if (modes == nullptr)
    DatabaseError(Text(MdbConsts::STargetComponentMissing).arg(settingsForm->GetName(), QStringLiteral("gRegS")));
  SelectSyncMode(tRegS, modes);
  // Nothing of the upper-level coefficients table is read: the rows show fixed names.
  tKfVU->First();
  WriteUpperLevelCoefficients(TargetTable(settingsForm, "mtKfVU"));
  ClearInformationHints(TargetTable(settingsForm, "mtInf"));
  for (const String& line : FMissingValues) std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stderr);
}

String TDM::MissingValuesReport() const {
  if (FMissingReferences.isEmpty()) return String();
  // One line a table, its rows in the order met.
  QStringList tables;
  QMap<String, QStringList> rowsByTable;
  for (const TMissingReference& reference : FMissingReferences) {
    if (!rowsByTable.contains(reference.Table)) tables << reference.Table;
    QStringList columns;
    for (const String& column : reference.Columns) columns << QLatin1Char('"') + column + QLatin1Char('"');
    rowsByTable[reference.Table] << (reference.RowMissing ? Text(MdbConsts::SMissingRowItem).arg(reference.Row)
                                                          : Text(MdbConsts::SEmptyColumnsItem)
                                                                .arg(reference.Row, columns.join(QStringLiteral(", "))));
  }
  String report = Text(MdbConsts::SMissingValuesBox);
  for (const String& table : tables)
    report += QLatin1Char('\n') + Text(MdbConsts::SMissingValuesTable).arg(table, rowsByTable[table].join(QStringLiteral("; ")));
  return report;
}
