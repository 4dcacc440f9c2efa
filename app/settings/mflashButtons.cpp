// The settings window's buttons: the read button of every block, the read of everything, the
// identity and text reads into the information table and the memos, and the window's hiding.
// The working blocks' write buttons are in mflashWriteButtons.cpp; the factory, identity and text
// writes in mflashFactory.cpp and mflashText.cpp, the prototypes in mflashPrototype.cpp.
#include "app/settings/mflash.h"

#include "app/MainServices.h"
#include "app/settings/ServiceForms.h"
#include "app/settings/SettingsConsts.h"
#include "app/settings/SettingsValues.h"
#include "grid/memtable/MemTableEh.h"
#include "system/Exceptions.h"
#include "system/ScopeGuard.h"
#include "ui/StdCtrls.h"

namespace {

constexpr int kMemoLineLength = 20;

// The lines a memo shows of a station text: slices of 20 characters of the text up to its
// first zero, at most max characters; a zero inside a slice ends that line early.
void FillMemo(TMemo* memo, const String& text, int max) {
  int length = text.indexOf(QChar(0));
  if (length < 0)
    length = static_cast<int>(text.size());
  length = std::min(length, max);
  TStrings* lines = memo->GetLines();
  lines->Clear();
  for (int at = 0; at < length; at += kMemoLineLength) {
    String line = text.mid(at, kMemoLineLength);
    const int zero = line.indexOf(QChar(0));
    if (zero >= 0)
      line.truncate(zero);
    lines->Add(line);
  }
}

// A fixed-length station text as the table shows it: up to its first zero, without the blank
// padding of the block (the designation is looked up by its text; a write pads it again).
String StationText(const String& text) {
  String t = UpToZero(text);
  while (!t.isEmpty() && t.back() == QLatin1Char(' '))
    t.chop(1);
  return t;
}

}  // namespace

// ---- working blocks: reads ----

void TFFlash::BitBtn10Click(TObject*) {
  ReadButton([this] { return ReadKorIzm(0); }, SReadKorIzmDone);
}

void TFFlash::BitBtn15Click(TObject*) {
  ReadButton([this] { return ReadParReg(0); }, SReadParRegDone);
}

void TFFlash::BitBtn13Click(TObject*) {
  ReadButton([this] { return ReadParZT(0); }, SReadParZTDone);
}

void TFFlash::BitBtn17Click(TObject*) {
  ReadButton([this] { return ReadPrr(0); }, SReadPrrDone);
}

void TFFlash::BitBtn16Click(TObject*) {
  ReadButton([this] { return ReadCEE(); }, SReadCEEDone);
}

void TFFlash::BitBtn18Click(TObject*) {
  ReadButton([this] { return ReadRegS(); }, SReadRegSDone);
}

void TFFlash::BitBtn22Click(TObject*) {
  ReadButton([this] { return ReadKorIzm(kFactoryCopyOffset); }, SReadKorIzm2Done);
}

void TFFlash::BitBtn21Click(TObject*) { ReadCoefficients(); }

int TFFlash::ReadCoefficients() {
  // A checksum failure of the coefficient block is reported with the read-failure text.
  const int result = StationAccess().ReadKfVU(0);
  if (result != kBlockDone)
    SetPanel(3, String::fromUtf8(SFlashReadError));
  ShowScaleFactors();
  SetPanel(4, SReadKfVUDone);
  return result;
}

void TFFlash::ShowScaleFactors() {
  TMemTableEh* t = mtKfVU;
  t->Edit();
  const TStationAccess& station = StationAccess();
  t->FieldByName(QStringLiteral("Z1"))->SetAsFloat(station.KfI);
  t->FieldByName(QStringLiteral("Z2"))->SetAsFloat(station.KfU);
  t->FieldByName(QStringLiteral("Z3"))->SetAsFloat(station.KfP);
  t->FieldByName(QStringLiteral("Z4"))->SetAsFloat(station.maxI);
  t->Post();
}

// ---- read everything ----

void TFFlash::BitBtn9Click(TObject*) {
  // A failure does not stop the sequence: every block gets its chance.
  ReportRead(ReadKorIzm(0));
  ReportRead(ReadKorIzm(kFactoryCopyOffset));
  ReportRead(ReadParZT(0));
  ReportRead(ReadParReg(0));
  ReportRead(ReadPrr(0));
  ReportRead(ReadCEE());
  ReportRead(ReadRegS());
  ReportRead(StationAccess().ReadKfVU(0));
  BitBtn26Click();
  BitBtn27Click();
  BitBtn29Click();
  ShowScaleFactors();
  SetPanel(4, SReadAllDone);
}

// ---- identity and texts ----

void TFFlash::BitBtn26Click(TObject*) { ReadIdentity(); }

int TFFlash::ReadIdentity() {
  int first = kBlockDone;
  TMemTableEh* inf = mtInf;
  for (int n = 0; n < 3; ++n) {
    const int result = StationAccess().ReadStationInfo(n);
    ReportRead(result);
    if (first == kBlockDone)
      first = result;
    // The table shows what the main window holds even after a failed or damaged read.
    const TUnitInfo& id = StationAccess().UnitInfo[n];
    const String u = QString::number(n + 1);
    inf->Edit();
    inf->FieldByName(QStringLiteral("F") + u)->SetAsString(StationText(id.TypeName));
    inf->FieldByName(QStringLiteral("IP") + u)->SetAsString(StationText(id.CaseType));
    inf->FieldByName(QStringLiteral("Z") + u)->SetAsInteger(SerialNumberValue(UpToZero(id.SerialNumber)));
    SetDateText(inf->FieldByName(QStringLiteral("S") + u), UpToZero(id.MadeDate));
    inf->FieldByName(QStringLiteral("Kod") + u)->SetAsInteger(id.StationTypeCode);
    inf->FieldByName(QStringLiteral("numM") + u)->SetAsInteger(id.ModuleCount);
    inf->FieldByName(QStringLiteral("kodK") + u)->SetAsInteger(id.CaseCode);
    inf->Post();
  }
  SetPanel(4, SReadInfoDone);
  return first;
}

void TFFlash::BitBtn27Click(TObject*) {
  THourglass hourglass;
  StationAccess().ReadUserInfo();  // a failure keeps the text held before
  FillMemo(mInfP, StationAccess().UserText, kUserTextSize);
  SetPanel(4, SReadUserTextDone);
}

void TFFlash::BitBtn29Click(TObject*) { ReadTerminalText(); }

int TFFlash::ReadTerminalText() {
  THourglass hourglass;
  const int result = StationAccess().ReadTerminalInfo();  // a failure keeps the text held before
  FillMemo(mInfT, StationAccess().TerminalText, kTerminalTextSize);
  SetPanel(4, SReadTerminalTextDone);
  return result;
}

// ---- hiding ----

void TFFlash::BitBtn23Click(TObject*) { Hide(); }

void TFFlash::FormHide(TObject*) {
  PutMonitorTablesInEdit();
  // The settings may have changed the station: the main window reads its own blocks again
  // (results not inspected: its monitoring shows a link failure itself).
  TStationAccess& station = StationAccess();
  station.ReadKfVU(0);
  station.ReadSyncMode(0);
  station.ReadMeterConstant(0);
  for (int n = 0; n < 3; ++n)
    station.ReadStationInfo(n);
  station.ReadUserInfo();
  station.ReadTerminalInfo();
  EnableMonitoring();
}
