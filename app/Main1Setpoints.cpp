// Setpoint editing on the main window: the editing mode (polling stopped, the setpoint cells of
// gMon open and yellow), the write of the 16-byte EEPROM setpoint block, and the emergency stop
// that writes a zero current setpoint at once.
//
// A setpoint is refused before anything is sent when its code cannot hold it; a setpoint left as
// the cycle showed it goes back with the code that was read, so repeated writes never move it.
#include "app/Main1.h"

#include "app/AppConsts.h"
#include "app/GridColumns.h"
#include "app/MonitorConsts.h"
#include "app/MonitorDecode.h"
#include "grid/datagrid/VAZideRu.h"
#include "grid/memtable/MemTableEh.h"
#include "ui/Dialogs.h"

namespace {

// The setpoint cells of gMon, by the fields they show.
constexpr const char* kSetpointFields[7] = {"ZadI", "ZadU", "ZadP", "StbI", "StbU", "StbP", "StbPrR"};

// A null number counts as 0, a null flag as false.
double NumberOf(TMemTableEh* table, const char* field) {
  const TField* f = table->FieldByName(String::fromLatin1(field));
  return f->IsNull() ? 0.0 : f->GetAsFloat();
}
bool FlagOf(TMemTableEh* table, const char* field) {
  const TField* f = table->FieldByName(String::fromLatin1(field));
  return !f->IsNull() && f->GetAsBoolean();
}

}  // namespace

void TFMain::SetSetpointColumnsColor(TColor color) {
  for (const char* field : kSetpointFields)
    ColumnOfField(gMon, field)->SetColor(color);
}

void TFMain::bEditClick(TObject*) {
  PostMonitorTables();
  Timer1->SetEnabled(false);
  gMon->SetEnabled(true);
  SetSetpointColumnsColor(clYellow);
  SetStatusText(3, Utf8(SEditingMode));
  SetStatusText(2, Utf8(SMonitoringStopped));
  FSetpointEditing = true;
}

void TFMain::bWriteClick(TObject*) {
  // Only setpoints the operator has opened for editing are written: polling stopped by another
  // window is no reason to send the table's values to the station.
  if (!FSetpointEditing || Timer1->GetEnabled())
    return;
  WriteSetpoints(false);
}

void TFMain::BitBtn5Click(TObject*) {
  for (TMemTableEh* table : {tDop, mtDT, mtErr, tACP, tReg})
    if (table->GetState() == dsEdit || table->GetState() == dsInsert)
      table->Post();
  Timer1->SetEnabled(false);
  tMon->Edit();
  tMon->FieldByName(QStringLiteral("ZadI"))->SetValue(Variant(0));
  tMon->FieldByName(QStringLiteral("StbI"))->SetValue(Variant(true));
  tMon->FieldByName(QStringLiteral("StbU"))->SetValue(Variant(false));
  tMon->FieldByName(QStringLiteral("StbP"))->SetValue(Variant(false));
  tMon->FieldByName(QStringLiteral("StbPrR"))->SetValue(Variant(false));
  tMon->Post();
  if (!WriteSetpoints(true))
    ShowBox(Utf8(SEmergencyStopFailed), Utf8(SCapError), MB_OK | MB_ICONERROR);
}

bool TFMain::WriteSetpoints(bool emergencyStop) {
  std::array<TSetpointChannel, 3> channels;
  channels[0].Name = SSetpointCurrent;
  channels[0].Factor = KfI;
  // A leading station shows the current of both stations; its own setpoint is half of it.
  channels[0].Multiplier = EffectiveSyncMode(SyncMode) == kSyncLeading ? 0.5f : 1.0f;
  channels[1].Name = SSetpointVoltage;
  channels[1].Factor = KfU;
  channels[2].Name = SSetpointPotential;
  channels[2].Factor = KfP;
  channels[2].Offset = 32768.0f;
  for (int i = 0; i < 3; ++i) {
    channels[i].HasRead = FSetpointsRead;
    channels[i].Shown = FShownSetpoints[i];
    channels[i].ReadCode = FReadSetpointCodes[i];
  }
  // The stop's current is code 0, never a small code that happens to be shown as 0.
  if (emergencyStop)
    channels[0].HasRead = false;

  std::array<uint16_t, 3> codes{};
  for (int i = 0; i < 3; ++i) {
    const TSetpointEncoding e = EncodeSetpoint(channels[i], NumberOf(tMon, kSetpointFields[i]));
    if (e.Ok) {
      codes[i] = e.Code;
      continue;
    }
    if (!emergencyStop) {
      // Editing stays on: the operator corrects the value and writes again.
      ShowBox(e.Message, Utf8(SCapError), MB_OK | MB_ICONERROR);
      return false;
    }
    // The stop goes out whatever else the table holds: a voltage or potential it cannot encode
    // keeps the code the station has (or the neutral code when none was read).
    codes[i] = FSetpointsRead ? FReadSetpointCodes[i] : (i == 2 ? 32768 : 0);
  }
  TSetpointCodes block;
  block.Current = codes[0];
  block.Voltage = codes[1];
  block.Potential = codes[2];
  block.Flags = SetpointFlags(FlagOf(tMon, "StbI"), FlagOf(tMon, "StbU"), FlagOf(tMon, "StbP"), FlagOf(tMon, "StbPrR"));

  gMon->SetEnabled(false);
  SetSetpointColumnsColor(clWindow);
  SetStatusText(3, String());
  SetStatusText(2, String());
  const std::array<uint8_t, 16> bytes = BuildSetpointBlock(block);
  if (WriteEeprom(0, 16, bytes.data(), Link().NumRp) != 0) {
    SetStatusText(1, Utf8(SEepromWriteError));
    return false;
  }
  FSetpointEditing = false;
  EditMonitorTables();
  Timer1->SetEnabled(true);
  return true;
}
