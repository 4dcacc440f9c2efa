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
#include "db/DBErrors.h"
#include "db/DataSet.h"
#include "grid/datagrid/VAZideRu.h"
#include "grid/memtable/MemTableEh.h"
#include "system/Exceptions.h"
#include "system/Format.h"
#include "system/ScopeGuard.h"
#include "ui/Dialogs.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <strings.h>
#include <utility>
#include <vector>

namespace {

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

// Whether two decoded values are the very same: one type, and one value to the bit. Anything
// else (another type, a value this does not know how to compare) counts as a change.
bool SameDecodedValue(const Variant& a, const Variant& b) {
  const TVarType type = a.VarType();
  if (type != b.VarType())
    return false;
  switch (type) {
    case varEmpty:
    case varNull: return true;
    case varSingle:
    case varDouble: return std::bit_cast<uint64_t>(a.ToDouble()) == std::bit_cast<uint64_t>(b.ToDouble());
    case varBoolean:
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: return a.ToInt64() == b.ToInt64();
    default: break;
  }
  return a.IsStr() && b.IsStr() && a.ToString() == b.ToString();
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

bool TFMain::TFieldKey::operator==(const TFieldKey& other) const {
  return Table == other.Table && (Name == other.Name || strcasecmp(Name, other.Name) == 0);
}

size_t TFMain::TFieldKeyHash::operator()(const TFieldKey& k) const {
  // Field names are Latin: folding the letters' case is setting one bit (0x20), which leaves
  // digits and '_' as they are and so cannot tell apart names that strcasecmp takes as one.
  size_t h = std::hash<const void*>()(k.Table);
  for (const char* c = k.Name; *c != '\0'; ++c)
    h = h * 31 + (static_cast<unsigned char>(*c) | 0x20u);
  return h;
}

TFMain::TKeptField& TFMain::KeptField(TDataSet* table, const char* name) {
  TKeptField& kept = FMonitoredFields[TFieldKey{table, name}];
  if (kept.Watch == nullptr) {
    auto watch = std::find_if(FTableWatches.begin(), FTableWatches.end(), [&](const auto& w) { return w->Table() == table; });
    if (watch == FTableWatches.end())
      watch = FTableWatches.insert(FTableWatches.end(), std::make_unique<TTableChangeWatch>(table));
    kept.Watch = watch->get();
  }
  return kept;
}

TField* TFMain::MonitoredField(TDataSet* table, const char* name) {
  return FieldOf(KeptField(table, name), table, name);
}

// A kept field is taken only while its table still has it, in its place, under that name; a
// field that went (a table whose fields were made anew) is looked up again, so nothing stale is
// written to. A tick asks for a hundred fields: the place is checked, not searched for, and the
// name as the decode spells it is compared first.
TField* TFMain::FieldOf(TKeptField& kept, TDataSet* table, const char* name) {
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

// Writes the decoded values into the tables by field name. The tables stay in edit state for
// the whole run; one that something else has posted meanwhile is put back into edit first.
// A decode may reset a field before it sets it (the temperature channels): each field gets only
// its last value, and only when that differs from the one it holds. Each write repaints the
// cells that show its field, so a tick repaints what changed and leaves the rest of the window.
//
// Most values are the ones of the tick before: a field whose decoded value is the one it was
// given (or found holding) last time, in a table that nothing has changed since, still holds
// it and is not read at all.
void TFMain::ApplyDecode(const TMonitorDecode& decode) {
  for (TMemTableEh* table : MonitorTables())
    if (table->GetState() == dsBrowse)
      table->Edit();
  if (++FApplyPass == 0)
    FApplyPass = 1;
  const size_t count = decode.Values.size();
  FApplying.assign(count, nullptr);
  for (size_t i = count; i-- > 0;) {
    const TFieldAssignment& a = decode.Values[i];
    TKeptField& kept = KeptField(MonitorTable(a.Table), a.Field);
    if (kept.Pass == FApplyPass)
      continue;  // a later value stands for this field
    kept.Pass = FApplyPass;
    FApplying[i] = &kept;
  }
  for (size_t i = 0; i < count; ++i) {
    TKeptField* kept = FApplying[i];
    if (kept == nullptr)
      continue;
    const Variant& value = decode.Values[i].Value;
    const unsigned stamp = kept->Watch->Stamp();
    if (kept->Stamp == stamp && SameDecodedValue(kept->Applied, value))
      continue;
    TField* field = FieldOf(*kept, kept->Watch->Table(), decode.Values[i].Field);
    if (!HoldsAlready(field->GetValue(), value))
      kept->Watch->WriteOwn(field, [&] { field->SetValue(value); });
    // Kept only when the write set off nothing else (a handler may have changed the field again).
    kept->Applied = value;
    kept->Stamp = kept->Watch->Stamp() == stamp ? stamp : 0;
  }
}

void TFMain::Timer1Timer(TObject*) {
  // A box or a nested event loop inside a tick lets the timer fire again: that tick is skipped.
  if (FInTick)
    return;
  FInTick = true;
  auto leave = Finally([&] {
    FInTick = false;
    ShowStatusMessagesInHint();
  });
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
  // A station that stopped answering is shown as lost for as long as it stays silent: the
  // requests of the next ticks leave the failure text in place, and a read that succeeds
  // takes it away.
  Link().KeepFailureTexts = FLinkLost;
  auto keepNoLonger = Finally([this] { Link().KeepFailureTexts = false; });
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
  // Every differing byte is marked in the database. The read posts its marks in one transaction
  // of its own and commits it before its box about a bad table value: run as the sensor window's
  // button runs it, with no transaction around it, so that the box never waits with the database
  // locked. The result shows in the sensor window and in BadBlockMask.
  try {
    FDatT->ReadSensorCodes(0);
  } catch (const EDatabaseError& e) {
    // Monitoring does not need the marks: a database that refuses them (a read-only file, a full
    // disk, a trigger) is named once, none of them is kept, and the station is polled as usual.
    ShowBox(Format(Utf8(SCodeMarksNotWritten), {e.GetMessage()}), Utf8(SCapError), MB_OK | MB_ICONWARNING);
  }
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
  uint8_t block[kSetpointBlock.Count + 1];  // the reply's checksum byte lands after the data
  if (ReadEeprom(kSetpointBlock.Address, kSetpointBlock.Count, block, Link().NumRp) != 0) {
    SetStatusText(1, Utf8(SEepromReadError));
    FLinkLost = true;
    return false;
  }
  if (FLinkLost)
    SetStatusText(1, String());
  ApplyDecode(DecodeSetpoints(block, ScalesOf(*this), SyncMode));
  const TSetpointCodes codes = SetpointCodesOf(block);
  FReadSetpointCodes = {codes.Current, codes.Voltage, codes.Potential};
  const char* shown[3] = {"ZadI", "ZadU", "ZadP"};
  for (int i = 0; i < 3; ++i)
    FShownSetpoints[i] = MonitoredField(tMon, shown[i])->GetAsFloat();
  FSetpointsRead = true;
  return true;
}

bool TFMain::ReadMonitorRam() {
  TRamImage ram;
  for (const TMonitorArea& area : kMonitorRamAreas) {
    uint8_t reply[2 * 32 + 1];
    if (ReadRam(area.Address, area.Count, reply, Link().NumRp) != 0) {
      SetStatusText(2, Utf8(SLinkLost));
      FLinkLost = true;
      return false;
    }
    ram.Store(area.Address, reply, 2 * area.Count);
  }
  if (FLinkLost)
    SetStatusText(2, String());
  FLinkLost = false;
  const TMonitorDecode decode = DecodeRam(ram, ScalesOf(*this), SyncMode, MeterConstant);
  ApplyDecode(decode);
  if (!decode.Panel2.empty())
    SetStatusText(2, decode.Panel2.back());
  if (decode.SsColor)
    ColumnOfField(gACP, "SS")->SetColor(*decode.SsColor);
  return true;
}
