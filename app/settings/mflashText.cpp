// The settings window's user and terminal texts: their writes from the memos (the terminal text
// read back), and the two templates that fill the memos from the station's identity. The station
// shows the texts as lines of 20 characters.
#include "app/settings/mflash.h"

#include "app/MainServices.h"
#include "app/settings/ServiceForms.h"
#include "app/settings/SettingsConsts.h"
#include "app/settings/SettingsValues.h"
#include "grid/memtable/MemTableEh.h"
#include "system/DateTime.h"
#include "ui/StdCtrls.h"

namespace {

constexpr int kLineLength = 20;

// The memo's lines joined without separators, as the station keeps a text.
String JoinedLines(TMemo* memo) {
  const TStrings* lines = memo->GetLines();
  String text;
  for (int i = 0; i < lines->GetCount(); ++i)
    text += lines->Get(i);
  return text;
}

// A terminal line: the prefix, then the value cut and padded to fill the line's 20 characters.
String TerminalLine(const String& prefix, const String& value) {
  return prefix + FixedText(value, kLineLength - static_cast<int>(prefix.size()));
}

}  // namespace

bool TFFlash::RunUserTextWrite() {
  // Nothing is read back: the station's user text is read with the other blocks.
  const int written = WriteUserText();
  if (written != kBlockDone) {
    ReportWriteFailure(SBlockUserText, written, kBlockDone);
    return false;
  }
  SetPanel(4, SWriteUserTextDone);
  return true;
}

void TFFlash::BitBtn28Click(TObject*) {
  if (StationAccess().MayWrite(TWriteScope::WorkingSettings))
    RunUserTextWrite();
}

bool TFFlash::RunTerminalTextWrite() {
  THourglass hourglass;
  const int written = StationAccess().WriteTerminalInfo(JoinedLines(mInfT));
  ReportWrite(written);
  const int read = ReadTerminalText();
  if (written != kBlockDone || read != kBlockDone) {
    ReportWriteFailure(SBlockTerminalText, written, read);
    return false;
  }
  SetPanel(4, SWriteTerminalTextDone);
  return true;
}

void TFFlash::BitBtn30Click(TObject*) {
  if (StationAccess().MayWrite(TWriteScope::FactorySettings))
    RunTerminalTextWrite();
}

void TFFlash::BitBtn32Click(TObject*) {
  TStrings* lines = mInfP->GetLines();
  lines->Clear();
  lines->Add(SUserTemplate1);
  lines->Add(SUserTemplate2);
  lines->Add(SUserTemplate3);
  lines->Add(SUserTemplate4);
  lines->Add(SUserTemplate5 + mtInf->FieldByName(QStringLiteral("S1"))->GetEditText());
  lines->Add(SUserTemplate6);
  lines->Add(SUserTemplate7 + DateToStr(Date()));
}

void TFFlash::BitBtn31Click(TObject*) {
  TMemTableEh* inf = mtInf;
  const auto text = [inf](const char* field) { return inf->FieldByName(QString::fromLatin1(field))->GetEditText(); };
  const String type = text("F1");
  TStrings* lines = mInfT->GetLines();
  lines->Clear();
  // The fourth letter of the designation tells a drainage station from a cathodic one.
  lines->Add(type.size() >= 4 && type[3] == kDrainageMark ? STerminalDrainage : STerminalCathodic);
  // An empty value leaves its line with the prefix and blanks.
  lines->Add(FixedText(type, kLineLength));
  lines->Add(TerminalLine(STerminalSerial, text("Z1")));
  lines->Add(TerminalLine(STerminalDate, text("S1")));
  lines->Add(TerminalLine(STerminalHousing, text("IP1")));
  lines->Add(FixedText(STerminalMaker, kLineLength));
  lines->Add(FixedText(STerminalContact, kLineLength));
}
