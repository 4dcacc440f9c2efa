// Prototypes: complete sets of stored settings for a station type and synchronisation mode,
// rows of the data module's prototype table. A prototype is loaded into every table of the
// settings window (all or nothing: a row lacking a value loads nothing) and the tables are saved
// over the row of their type and mode through the dataset, never through SQL built from text.
#include "app/settings/mflash.h"

#include "app/AppConsts.h"
#include "app/MainServices.h"
#include "app/db/mdb.h"
#include "app/settings/ServiceForms.h"
#include "app/settings/SettingsConsts.h"
#include "app/settings/SettingsValues.h"
#include "app/settings/mRest.h"
#include "db/Fields.h"
#include "grid/memtable/MemTableEh.h"
#include "sql/ADODB.h"
#include "system/ScopeGuard.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"

#include <QStringList>

#include <cassert>
#include <cmath>
#include <vector>

namespace {

// The prototype table's floating-point columns, in the record's order.
const char* const kValueColumns[kPrototypeValueCount] = {
    "FlCorAddI", "FlCorMulI", "FlCorAddU", "FlCorMulU", "FlCorMulP", "FlCorAddT", "FlCorMulT", "KI",
    "KU",        "KP",        "MaxI",      "FlCfExWt",  "FlBrkUon",  "FlBrkUoff", "FlBrkIoff", "FlBrkULm",
    "FlBrkICh",  "FlBrkPI",   "FlBrkPU",   "FlBrkPSI",  "FlCntPr",   "FlPrToff",  "FlPrTon",   "FlPrT1off",
    "FlPrT1on",  "FlPrT2off", "FlPrT2on",  "FlPrT3off", "FlPrT3on",  "FlPrT4off", "FlPrT4on",  "FlMaxPWM",
    "FlMaxSetI", "FlCfRIPr",  "FlCfRIIn",  "FlMaxErrI", "FlCfRUIn",  "FlMaxErrU", "FlCfRPIn",  "FlMaxErrP",
    "FlCfFIIn",  "FlCfAddIn", "FLTmOnDs",  "FLTmOfDs",  "FLTmScan",  "FlMdSynhr"};
const char* const kFlagColumns[kPrototypeFlagCount] = {"EnD",  "EnD1", "EnD2", "EnD3", "EnD4",
                                                       "EnZ",  "EnZ1", "EnZ2", "EnZ3", "EnZ4"};
// Index of the synchronisation mode among the values; the radio group shows it.
constexpr int kSyncValue = kPrototypeValueCount - 1;

// Where value i of a prototype lives in the settings window: a table's column, and the
// parameter's name for messages (the table's name field, or a sensor's name and the heading).
struct TValuePlace {
  TMemTableEh* Table;
  String Field;
  String NameField;
  String HeadingField;
};

String NField(int k) { return QStringLiteral("N%1").arg(k); }
// Suffix of temperature sensor s's columns: none for sensor 0.
String SensorSuffix(int s) { return s == 0 ? String() : QString::number(s); }

// The places of values 0 .. kSyncValue - 1, in the record's order.
std::vector<TValuePlace> ValuePlaces(const TFFlash& f) {
  std::vector<TValuePlace> places;
  const auto add = [&places](TMemTableEh* table, int count) {
    for (int k = 1; k <= count; ++k)
      places.push_back({table, ZField(k), NField(k), String()});
  };
  add(f.mtKorIzm, 7);
  add(f.mtKfVU, 4);
  add(f.mtCEE, 1);
  add(f.mtParZ, 9);
  for (int s = 0; s <= 4; ++s) {
    // N2 .. N6 name the sensors 0 .. 4.
    places.push_back({f.mtParT, QStringLiteral("Off") + SensorSuffix(s), NField(s + 2), QStringLiteral("NOff")});
    places.push_back({f.mtParT, QStringLiteral("On") + SensorSuffix(s), NField(s + 2), QStringLiteral("NOn")});
  }
  add(f.mtParReg, 11);
  add(f.mtPrr, 3);
  assert(places.size() == kSyncValue && "every value but the synchronisation mode has a column");
  return places;
}

// The flag columns of the sensor table, in the record's order.
String FlagField(int i) {
  return (i < 5 ? QStringLiteral("EnbD") : QStringLiteral("EnbZ")) + SensorSuffix(i % 5);
}

bool IsIntegerField(const TField* field) {
  switch (field->GetDataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftAutoInc: return true;
    default: return false;
  }
}

// A prototype value into a table column: integer columns take the nearest integer (ties to
// even, as a variant conversion rounds), the others the 32-bit value.
void PutValue(TField* field, float value) {
  if (IsIntegerField(field))
    field->SetAsInteger(static_cast<int>(std::nearbyint(value)));
  else
    field->SetAsFloat(static_cast<double>(value));
}

String TextOf(const TField* field) { return field->IsNull() ? String() : field->GetAsString(); }
int IntegerOf(const TField* field) { return field->IsNull() ? 0 : field->GetAsInteger(); }

// The main window's serial-number text of a unit into the table: blanks leave the field empty.
void PutSerialText(TField* field, const String& text) {
  if (text.trimmed().isEmpty()) {
    field->Clear();
    return;
  }
  field->SetAsInteger(SerialNumberValue(text));
}

}  // namespace

// ---- the current row of the prototype table ----

bool TFFlash::ReadPrototypeRow(TFlashPrototype& prototype) {
  assert(DM != nullptr && "the start-up creates the data module before the prototypes are used");
  TDataSet* row = DM->tProt;
  const auto column = [row](const char* name) { return row->FieldByName(QString::fromLatin1(name)); };
  // The values and flags have no sound default: a row lacking one is not loaded at all.
  QStringList missing;
  for (const char* name : kValueColumns)
    if (column(name)->IsNull())
      missing << QString::fromLatin1(name);
  for (const char* name : kFlagColumns)
    if (column(name)->IsNull())
      missing << QString::fromLatin1(name);
  if (!missing.isEmpty()) {
    ShowError(SPrototypeIncomplete.arg(TextOf(column("Typ")), missing.join(QStringLiteral(", "))));
    return false;
  }
  prototype.Typ = TextOf(column("Typ"));
  prototype.TypM1 = TextOf(column("TypM1"));
  prototype.TypM2 = TextOf(column("TypM2"));
  prototype.NumM = IntegerOf(column("NumM"));
  prototype.IP = TextOf(column("IP"));
  prototype.IPM1 = TextOf(column("IPM1"));
  prototype.IPM2 = TextOf(column("IPM2"));
  for (int i = 0; i < kPrototypeValueCount; ++i)
    prototype.Values[static_cast<size_t>(i)] = static_cast<float>(column(kValueColumns[i])->GetAsFloat());
  for (int i = 0; i < kPrototypeFlagCount; ++i)
    prototype.Flags[static_cast<size_t>(i)] = column(kFlagColumns[i])->GetAsBoolean();
  prototype.Kod = IntegerOf(column("Kod"));
  prototype.Kod1 = IntegerOf(column("Kod1"));
  prototype.Kod2 = IntegerOf(column("Kod2"));
  return true;
}

bool TFFlash::LoadPrototype() {
  TFlashPrototype prototype;
  if (!ReadPrototypeRow(prototype))
    return false;
  FPrototype = prototype;
  PrototypeToTables();
  BitBtn31Click();
  BitBtn32Click();
  return true;
}

// ---- record and tables ----

void TFFlash::PrototypeToTables() {
  const TFlashPrototype& p = FPrototype;
  TMemTableEh* inf = mtInf;
  const auto field = [inf](const String& name) { return inf->FieldByName(name); };
  inf->Edit();
  field(QStringLiteral("F1"))->SetAsString(p.Typ);
  field(QStringLiteral("F2"))->SetAsString(p.TypM1);
  field(QStringLiteral("F3"))->SetAsString(p.TypM2);
  struct TMode {
    int Code;
    int Item;
    int Modules[3];
  };
  static const TMode kModes[] = {{kSyncSingle, 0, {1, 1, 0}}, {kSyncLeading, 1, {2, 1, 1}}, {kSyncLed, 2, {2, 1, 1}}};
  for (const TMode& mode : kModes) {
    // Compared exactly: another value changes neither the selection nor the module counts.
    if (p.Values[kSyncValue] != static_cast<float>(mode.Code))
      continue;
    gRegS->SetItemIndex(mode.Item);
    for (int u = 1; u <= 3; ++u)
      field(QStringLiteral("numM%1").arg(u))->SetAsInteger(mode.Modules[u - 1]);
  }
  const String housings[3] = {p.IP, p.IPM1, p.IPM2};
  const int codes[3] = {p.Kod, p.Kod1, p.Kod2};
  for (int u = 1; u <= 3; ++u) {
    const String x = QString::number(u);
    field(QStringLiteral("IP") + x)->SetAsString(housings[u - 1]);
    field(QStringLiteral("Kod") + x)->SetAsInteger(codes[u - 1]);
    field(QStringLiteral("kodK") + x)->SetAsInteger(0);
    // Serial numbers and dates stay those of the connected station, not the prototype's.
    const TUnitInfo& id = StationAccess().UnitInfo[static_cast<size_t>(u - 1)];
    PutSerialText(field(QStringLiteral("Z") + x), UpToZero(id.SerialNumber));
    SetDateText(field(QStringLiteral("S") + x), UpToZero(id.MadeDate));
  }
  inf->Post();

  // Both copies of the measurer correction, then the other tables in the record's order.
  const std::vector<TValuePlace> places = ValuePlaces(*this);
  const auto fill = [&](size_t first, size_t end, TMemTableEh* target) {
    target->Edit();
    for (size_t i = first; i < end; ++i)
      PutValue(target->FieldByName(places[i].Field), p.Values[i]);
    if (target == mtParT)
      for (int i = 0; i < kPrototypeFlagCount; ++i)
        target->FieldByName(FlagField(i))->SetAsBoolean(p.Flags[static_cast<size_t>(i)]);
    target->Post();
  };
  for (size_t at = 0; at < places.size();) {
    TMemTableEh* table = places[at].Table;
    size_t end = at;
    while (end < places.size() && places[end].Table == table)
      ++end;
    fill(at, end, table);
    if (table == mtKorIzm)
      fill(at, end, mtKorIzm2);
    at = end;
  }
}

bool TFFlash::PrototypeFromTables() {
  const std::vector<TValuePlace> places = ValuePlaces(*this);
  // An empty cell is not saved as 0: the operator is told which parameter lacks its value.
  for (const TValuePlace& place : places) {
    if (!place.Table->FieldByName(place.Field)->IsNull())
      continue;
    String name = place.Table->FieldByName(place.NameField)->GetAsString().trimmed();
    if (!place.HeadingField.isEmpty())
      name += QLatin1Char(' ') + place.Table->FieldByName(place.HeadingField)->GetAsString().trimmed();
    ShowError(SPrototypeValueEmpty.arg(name.trimmed().isEmpty() ? place.Field : name.trimmed()));
    return false;
  }
  TFlashPrototype p = FPrototype;
  TMemTableEh* inf = mtInf;
  const auto field = [inf](const char* name) { return inf->FieldByName(QString::fromLatin1(name)); };
  p.Typ = field("F1")->GetEditText();
  p.TypM1 = field("F2")->GetEditText();
  p.TypM2 = field("F3")->GetEditText();
  static const int kSyncCodes[3] = {kSyncSingle, kSyncLeading, kSyncLed};
  const int item = gRegS->GetItemIndex();
  if (item >= 0 && item < 3)
    p.Values[kSyncValue] = static_cast<float>(kSyncCodes[item]);
  TField* modules = field("numM2");
  p.NumM = modules->IsNull() ? 1 : modules->GetAsInteger();
  p.IP = field("IP1")->GetEditText();
  p.IPM1 = field("IP2")->GetEditText();
  p.IPM2 = field("IP3")->GetEditText();
  for (size_t i = 0; i < places.size(); ++i)
    p.Values[i] = static_cast<float>(places[i].Table->FieldByName(places[i].Field)->GetAsFloat());
  // An unset check box is a sensor not connected, or its protection off.
  for (int i = 0; i < kPrototypeFlagCount; ++i)
    p.Flags[static_cast<size_t>(i)] = mtParT->FieldByName(FlagField(i))->GetAsBoolean();
  p.Kod = IntegerOf(field("Kod1"));
  p.Kod1 = IntegerOf(field("Kod2"));
  p.Kod2 = IntegerOf(field("Kod3"));
  FPrototype = p;
  return true;
}

bool TFFlash::SavePrototype() {
  if (!StationAccess().MayWrite(TWriteScope::FactorySettings) || !PrototypeFromTables())
    return false;
  assert(DM != nullptr && "the start-up creates the data module before the prototypes are used");
  const TFlashPrototype& p = FPrototype;
  TADOTable* prot = DM->tProt;
  const Variant keys = VarArrayOf({Variant(p.Typ), Variant(static_cast<double>(p.Values[kSyncValue]))});
  if (!prot->Locate(QStringLiteral("Typ;FlMdSynhr"), keys, TLocateOptions{loCaseInsensitive})) {
    ShowError(SNoSuchStationType);
    return false;
  }
  prot->Edit();
  bool posted = false;
  // A failed post leaves the row as it was, not in edit state with half the values.
  auto cancel = Finally([&] {
    if (!posted)
      prot->Cancel();
  });
  const auto column = [prot](const char* name) { return prot->FieldByName(QString::fromLatin1(name)); };
  // The type and the three codes are the row's own and are not written.
  column("TypM1")->SetAsString(p.TypM1);
  column("TypM2")->SetAsString(p.TypM2);
  column("NumM")->SetAsInteger(p.NumM);
  column("IP")->SetAsString(p.IP);
  column("IPM1")->SetAsString(p.IPM1);
  column("IPM2")->SetAsString(p.IPM2);
  for (int i = 0; i < kPrototypeValueCount; ++i)
    column(kValueColumns[i])->SetAsFloat(static_cast<double>(p.Values[static_cast<size_t>(i)]));
  for (int i = 0; i < kPrototypeFlagCount; ++i)
    column(kFlagColumns[i])->SetAsBoolean(p.Flags[static_cast<size_t>(i)]);
  prot->Post();
  posted = true;
  return true;
}

// ---- buttons ----

void TFFlash::BitBtn11Click(TObject*) {
  if (ShowBox(SAskChangeSettings, SCapWarning, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDNO)
    return;
  StationAccess().SetMonitoringTimer(false);
  FRest->ShowIn(TRestMode::PrototypeEntry);
}

void TFFlash::BitBtn12Click(TObject*) {
  // Refused before the question: a "yes" must not lead to nothing.
  if (!StationAccess().MayWrite(TWriteScope::FactorySettings))
    return;
  if (ShowBox(SAskChangePrototype, SCapWarning, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDNO)
    return;
  // Done is said only when the row was written; a refusal has shown its own message.
  if (SavePrototype())
    ShowBox(SPrototypeSaved, SCapMessage, MB_OK);
}
