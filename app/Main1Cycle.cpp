// The monitoring cycle of the main window: every 200 ms the setpoint block and three RAM areas
// are read, decoded (MonitorDecode) and written by field name into the six one-record tables,
// which stay in edit state and are never posted by the cycle. Ticks 1 and 2 also do one-time
// work; a damaged stored-settings block diverts to the restore window instead of polling.
//
// From tick 3 the timer keeps running while a tick works: ticks start every 200 ms on the
// timer's schedule, and switching the running timer on again does not restart it.
#include "app/Main1.h"

#include "app/AppConsts.h"
#include "app/GridColumns.h"
#include "app/MonitorConsts.h"
#include "app/MonitorDecode.h"
#include "app/db/mdb.h"
#include "app/settings/mRest.h"
#include "app/settings/mdatt.h"
#include "app/settings/mflash.h"
#include "db/DataSet.h"
#include "grid/datagrid/VAZideRu.h"
#include "grid/memtable/MemTableEh.h"
#include "system/Exceptions.h"
#include "system/Format.h"
#include "system/ScopeGuard.h"
#include "ui/Dialogs.h"

#include <algorithm>
#include <cassert>
#include <utility>
#include <vector>

namespace {

TMemTableEh* TableOf(TFMain& form, TMonitorTable table) {
  switch (table) {
    case TMonitorTable::tMon: return form.tMon;
    case TMonitorTable::tDop: return form.tDop;
    case TMonitorTable::mtDT: return form.mtDT;
    case TMonitorTable::mtErr: return form.mtErr;
    case TMonitorTable::tACP: return form.tACP;
    case TMonitorTable::tReg: return form.tReg;
  }
  assert(false && "every table has its component");
  return nullptr;
}

TScaleFactors ScalesOf(const TFMain& form) {
  TScaleFactors s;
  s.KfI = form.KfI;
  s.KfU = form.KfU;
  s.PotentialFactor = form.KfP;
  return s;
}

// Whether a field already holds the decoded value: a float and its double are the same value,
// and a value decoded as text (a counter) is the same as the number whose text it is.
bool HoldsAlready(const Variant& shown, const Variant& value) {
  if (shown.VarType() == value.VarType() || (VarIsNumeric(shown) && VarIsNumeric(value)))
    return VarSameValue(shown, value);
  return !VarIsClear(shown) && !VarIsClear(value) && VarToStr(shown) == VarToStr(value);
}

// Writes the decoded values into the tables by field name. The tables stay in edit state for
// the whole run; one that something else has posted meanwhile is put back into edit first.
// A decode may reset a field before it sets it (the temperature channels): each field gets only
// its last value, and only when that differs from the one it holds. Each write repaints the
// cells that show its field, so a tick repaints what changed and leaves the rest of the window.
void ApplyDecode(TFMain& form, const TMonitorDecode& decode) {
  for (TMemTableEh* table : form.MonitorTables())
    if (table->GetState() == dsBrowse)
      table->Edit();
  std::vector<std::pair<TField*, const Variant*>> last;
  last.reserve(decode.Values.size());
  for (const TFieldAssignment& a : decode.Values) {
    TField* field = form.MonitoredField(TableOf(form, a.Table), a.Field);
    auto known = std::find_if(last.begin(), last.end(), [&](const auto& f) { return f.first == field; });
    if (known != last.end())
      known->second = &a.Value;
    else
      last.emplace_back(field, &a.Value);
  }
  for (const auto& [field, value] : last)
    if (!HoldsAlready(field->GetValue(), *value))
      field->SetValue(*value);
}

}  // namespace

TColumnEh* ColumnOfField(TVAZideRu* grid, const char* fieldName) {
  TDBGridColumnsEh* columns = grid->GetColumns();
  const String name = String::fromLatin1(fieldName);
  for (int i = 0; i < columns->GetCount(); ++i)
    if (columns->GetColumn(i)->GetFieldName().compare(name, Qt::CaseInsensitive) == 0)
      return columns->GetColumn(i);
  throw EComponentError(String::fromUtf8(SNoColumnForField).arg(grid->GetName(), name));
}

// A kept field is taken only while its table still has it, in its place, under that name; a
// field that went (a table whose fields were made anew) is looked up again, so nothing stale is
// written to. A tick asks for a hundred fields: the place is checked, not searched for, and the
// name as the decode spells it is compared first.
TField* TFMain::MonitoredField(TDataSet* table, const char* name) {
  TKeptField& kept = FMonitoredFields[TFieldKey{table, name}];
  TFields* fields = table->GetFields();
  const QLatin1StringView wanted(name);
  const bool inPlace = kept.Field != nullptr && kept.Index >= 0 && kept.Index < fields->GetCount() &&
                       fields->GetField(kept.Index) == kept.Field;
  if (inPlace && (kept.Field->GetFieldName() == wanted ||
                  kept.Field->GetFieldName().compare(wanted, Qt::CaseInsensitive) == 0))
    return kept.Field;
  kept.Field = table->FieldByName(String::fromLatin1(name));
  kept.Index = fields->IndexOf(kept.Field);
  return kept.Field;
}

void TFMain::Timer1Timer(TObject*) {
  // A box or a nested event loop inside a tick lets the timer fire again: that tick is skipped.
  if (FInTick)
    return;
  FInTick = true;
  auto leave = Finally([&] { FInTick = false; });
  try {
    RunTick();
  } catch (const EProgramExit&) {
    throw;
  } catch (const Exception& e) {
    StopCycleOnError(e.GetMessage());
  } catch (const std::exception& e) {
    StopCycleOnError(String::fromUtf8(e.what()));
  }
}

// An error the cycle does not expect would come back on every tick: polling stops first, so
// the box is shown once, and the operator restarts polling through the windows as usual.
void TFMain::StopCycleOnError(const String& reason) {
  Timer1->SetEnabled(false);
  ShowBox(Format(Utf8(SCycleStopped), {reason}), Utf8(SCapError), MB_OK | MB_ICONERROR);
}

void TFMain::RunTick() {
  ++CycleCount;
  SetStatusText(4, Utf8(SCycleCounter) + IntToStr(CycleCount));
  if (CycleCount == 1) {
    Timer1->SetEnabled(false);
    RunFirstTickWork();
  } else if (CycleCount == 2) {
    Timer1->SetEnabled(false);
    RunSecondTickWork();
  }
  if (BadBlockMask != 0) {
    DivertToRestore();
    return;
  }
  if (!ReadSetpointBlock())
    return;
  if (!ReadMonitorRam())
    return;
  Timer1->SetEnabled(true);
}

void TFMain::RunFirstTickWork() {
  assert(FFlash != nullptr && "the start-up creates every window before the first tick");
  const int r = FFlash->ReadParZT(0);
  if (r == kBlockReadFailed)
    SetStatusText(3, Utf8(SFlashReadError));
  else if (r == kBlockChecksumBad)
    SetStatusText(4, Utf8(SBlockChecksumError));
  mtDT->Edit();
  if (AccessLevel != 1)
    return;
  ApplyAccessControls();
  // The settings window's writes of the factory side are not for level 1: hidden and disabled.
  for (TBitBtn* button : {FFlash->BitBtn19, FFlash->BitBtn20, FFlash->BitBtn24, FFlash->BitBtn25, FFlash->BitBtn12,
                          FFlash->BitBtn30}) {
    button->SetVisible(false);
    button->SetEnabled(false);
  }
}

void TFMain::RunSecondTickWork() {
  assert(DM != nullptr && FDatT != nullptr && "the start-up creates every window before the first tick");
  DM->tParamDat->First();
  if ((BadBlockMask & kBadCodeTable) != 0)
    return;
  // Every differing byte is marked in the database: all of the comparison goes in as one
  // transaction (a thousand single writes would hold the cycle for seconds). The result shows in
  // the sensor window and in BadBlockMask.
  DM->ADOCon->RunInTransaction([] { FDatT->ReadSensorCodes(0); }, this);
}

// Damaged stored settings: polling stops, the settings window reads every block and the restore
// window offers to repair the marked ones; polling resumes when a window restarts the timer.
void TFMain::DivertToRestore() {
  assert(FFlash != nullptr && FRest != nullptr && "the start-up creates every window before the first tick");
  Timer1->SetEnabled(false);
  PostMonitorTables();
  FFlash->BitBtn9Click(FFlash);
  FFlash->BitBtn26Click(FFlash);
  FFlash->BitBtn27Click(FFlash);
  FFlash->BitBtn29Click(FFlash);
  FRest->ShowIn(TRestMode::Restore);
}

bool TFMain::ReadSetpointBlock() {
  uint8_t block[16 + 1];  // the reply's checksum byte lands after the data
  if (ReadEeprom(0, 16, block, Link().NumRp) != 0) {
    SetStatusText(1, Utf8(SEepromReadError));
    return false;
  }
  ApplyDecode(*this, DecodeSetpoints(block, ScalesOf(*this), SyncMode));
  const TSetpointCodes codes = SetpointCodesOf(block);
  FReadSetpointCodes = {codes.Current, codes.Voltage, codes.Potential};
  const char* shown[3] = {"ZadI", "ZadU", "ZadP"};
  for (int i = 0; i < 3; ++i)
    FShownSetpoints[i] = MonitoredField(tMon, shown[i])->GetAsFloat();
  FSetpointsRead = true;
  return true;
}

bool TFMain::ReadMonitorRam() {
  struct TArea {
    uint32_t Address;
    int Words;
  };
  constexpr TArea kAreas[3] = {{0x40, 32}, {0x80, 16}, {0x1A, 10}};
  TRamImage ram;
  for (const TArea& area : kAreas) {
    uint8_t reply[2 * 32 + 1];
    if (ReadRam(area.Address, area.Words, reply, Link().NumRp) != 0) {
      SetStatusText(2, Utf8(SLinkLost));
      return false;
    }
    ram.Store(area.Address, reply, 2 * area.Words);
  }
  const TMonitorDecode decode = DecodeRam(ram, ScalesOf(*this), SyncMode, MeterConstant);
  ApplyDecode(*this, decode);
  if (!decode.Panel2.empty())
    SetStatusText(2, decode.Panel2.back());
  if (decode.SsColor)
    ColumnOfField(gACP, "SS")->SetColor(*decode.SsColor);
  return true;
}
