// The settings window's factory side: the upper-level coefficients' writer, the factory copy of
// the measurer correction, the identity of the station and its modules, and the write of the
// factory settings of a new station. Every write is read back; a completion text or box says
// done only when every request of it succeeded, otherwise it names what failed. Values a block
// cannot hold are refused with a message naming the parameter before anything is erased.
#include "app/settings/mflash.h"

#include "app/AppConsts.h"
#include "app/MainServices.h"
#include "app/settings/FlashMap.h"
#include "app/settings/ServiceForms.h"
#include "app/settings/SettingsConsts.h"
#include "app/settings/SettingsValues.h"
#include "grid/memtable/MemTableEh.h"
#include "system/ScopeGuard.h"
#include "ui/Dialogs.h"

#include <QStringList>

#include <cassert>
#include <functional>
#include <iterator>

namespace {

constexpr int kKfVURecordBytes = 12;
// The record and its checksum go as one piece of 16 bytes: two filler bytes after it.
constexpr int kKfVUPieceBytes = 16;

constexpr int kSerialDigits = 8;
constexpr int kMaxSerialNumber = 99999999;
constexpr int kMaxWord = 65535;
constexpr int kTypeTextLength = 32;
constexpr int kHousingTextLength = 8;
constexpr int kDateTextLength = 10;

// A parameter's name as the window shows it (the table's name column), else its column.
String ParamName(TMemTableEh* table, int k) {
  const String name = table->FieldByName(QStringLiteral("N%1").arg(k))->GetAsString().trimmed();
  return name.isEmpty() ? ZField(k) : name;
}

// c clamped first to max, then to at least 0, and truncated toward zero.
uint32_t ClampTrunc(float c, float max) {
  if (c > max)
    c = max;
  if (!(c >= 0.0f))
    c = 0.0f;
  return static_cast<uint32_t>(c);
}

// The current coefficient's word: the scale every other word of the record is measured in.
uint32_t CurrentWord(float kfI) { return ClampTrunc(kfI * 32768.0f + 0.5f, 32767.0f); }

// The current coefficients a record can hold without a current scale of 0; larger ones are
// clamped to the largest word.
constexpr double kSmallestCurrentCoefficient = 0.5 / 32768;
constexpr double kLargestCurrentCoefficient = 32767.0 / 32768;

}  // namespace

// ---- upper-level coefficients ----

bool TFFlash::CheckKfVU() {
  TMemTableEh* t = mtKfVU;
  for (int k = 1; k <= 4; ++k) {
    if (t->FieldByName(ZField(k))->IsNull()) {
      ShowError(SValueEmpty.arg(ParamName(t, k)));
      return false;
    }
  }
  // A current coefficient whose word comes out as 0 would give the station a current scale of 0
  // and leave the maximum current without a scale to be stored in. Larger ones are clamped.
  const float kfI = static_cast<float>(t->FieldByName(ZField(1))->GetAsFloat());
  if (CurrentWord(kfI) == 0) {
    ShowError(SValueOutOfRange.arg(ParamName(t, 1), NumberText(kfI), NumberText(kSmallestCurrentCoefficient),
                                   NumberText(kLargestCurrentCoefficient)));
    return false;
  }
  return true;
}

int TFFlash::WriteKfVU(uint32_t offset) {
  if (!CheckKfVU())
    return kBlockValueRefused;
  TMemTableEh* t = mtKfVU;
  const auto value = [t](int k) { return static_cast<float>(t->FieldByName(ZField(k))->GetAsFloat()); };
  uint8_t image[kKfVUPieceBytes] = {};
  const uint32_t w0 = CurrentWord(value(1));
  PutWord(image, 0, w0);
  PutWord(image, 2, ClampTrunc(value(2) * 131072.0f + 0.5f, 65535.0f));
  PutWord(image, 4, ClampTrunc(value(3) * 1000.0f * 65536.0f + 0.5f, 65535.0f));
  // The maximum current is stored as a code of the current scale this record sets.
  PutWord(image, 6, ClampTrunc(value(4) / (static_cast<float>(w0) / 32768.0f) + 0.5f, 1023.0f));
  PutWord(image, kKfVURecordBytes, BlockChecksum(image, kKfVURecordBytes));
  const uint32_t address = kKfVUAddress + offset;
  const int result = StationAccess().WriteBlockImage(address, {address}, image, kKfVUPieceBytes);
  ReportWrite(result);
  return result;
}

void TFFlash::BitBtn20Click(TObject*) {
  WriteButton([this] { return WriteKfVU(0); }, [this] { return ReadCoefficients(); }, SReadKfVUDone, SWriteKfVUDone,
              SBlockKfVU, TWriteScope::FactorySettings);
}

// ---- factory copy of the measurer correction ----

void TFFlash::BitBtn19Click(TObject*) {
  WriteButton([this] { return WriteKorIzm(kFactoryCopyOffset); }, [this] { return ReadKorIzm(kFactoryCopyOffset); },
              SReadKorIzm2Done, SWriteKorIzm2Done, SBlockKorIzm2, TWriteScope::FactorySettings);
}

// ---- identity of the station and its modules ----

bool TFFlash::CheckIdentity() {
  TMemTableEh* inf = mtInf;
  const auto heading = [inf](const char* field) { return inf->FieldByName(QString::fromLatin1(field))->GetAsString(); };
  struct TLimit {
    const char* Field;    // without the unit's digit
    const char* Heading;  // the column's heading field
    int Max;
  };
  static const TLimit kLimits[] = {
      {"Z", "Num", kMaxSerialNumber}, {"Kod", "Kod", kMaxWord}, {"numM", "NumM", kMaxWord}, {"kodK", "KodK", kMaxWord}};
  for (int u = 1; u <= 3; ++u) {
    const String unit = inf->FieldByName(QStringLiteral("N%1").arg(u))->GetAsString();
    for (const TLimit& limit : kLimits) {
      TField* field = inf->FieldByName(QString::fromLatin1(limit.Field) + QString::number(u));
      if (field->IsNull())
        continue;  // written as blanks or 0
      const double value = field->GetAsFloat();
      if (value < 0 || value > limit.Max) {
        const String name = unit.isEmpty() ? field->GetFieldName() : unit + QLatin1Char(' ') + heading(limit.Heading);
        ShowError(SValueOutOfRange.arg(name, field->GetAsString(), QStringLiteral("0"), QString::number(limit.Max)));
        return false;
      }
    }
  }
  return true;
}

bool TFFlash::RunIdentityWrite() {
  THourglass hourglass;
  if (!CheckIdentity()) {
    ReportWriteFailure(SBlockInfo, kBlockValueRefused, kBlockDone);
    return false;
  }
  TMemTableEh* inf = mtInf;
  int written = kBlockDone;
  for (int n = 0; n < 3; ++n) {
    const String u = QString::number(n + 1);
    const auto field = [inf, &u](const char* name) { return inf->FieldByName(QString::fromLatin1(name) + u); };
    TUnitInfo& id = StationAccess().UnitInfo[static_cast<size_t>(n)];
    id.TypeName = FixedText(field("F")->GetEditText(), kTypeTextLength);
    id.CaseType = FixedText(field("IP")->GetEditText(), kHousingTextLength);
    TField* serial = field("Z");
    id.SerialNumber = serial->IsNull() ? String(kSerialDigits, QLatin1Char(' '))
                                       : QStringLiteral("%1").arg(serial->GetAsInteger(), kSerialDigits, 10, QLatin1Char('0'));
    assert(id.SerialNumber.size() == kSerialDigits && "serial numbers are checked to have at most 8 digits");
    id.MadeDate = field("S")->GetEditText().left(kDateTextLength);
    id.StationTypeCode = field("Kod")->GetAsInteger();
    id.ModuleCount = field("numM")->GetAsInteger();
    id.CaseCode = field("kodK")->GetAsInteger();
    const int result = StationAccess().WriteStationInfo(n);
    ReportWrite(result);
    if (written == kBlockDone)
      written = result;
  }
  const int read = ReadIdentity();
  if (written != kBlockDone || read != kBlockDone) {
    ReportWriteFailure(SBlockInfo, written, read);
    return false;
  }
  SetPanel(4, SWriteInfoDone);
  return true;
}

void TFFlash::BitBtn25Click(TObject*) {
  if (StationAccess().MayWrite(TWriteScope::FactorySettings))
    RunIdentityWrite();
}

// ---- factory settings of a new station ----

bool TFFlash::CheckFactoryBlocks() {
  if (!CheckKfVU() || !CheckIdentity())
    return false;
  FCheckOnly = true;
  auto restore = Finally([this] { FCheckOnly = false; });
  for (const auto& encode : {std::function<int()>([this] { return WriteKorIzm(0); }),
                             std::function<int()>([this] { return WriteParZT(0); }),
                             std::function<int()>([this] { return WriteParReg(0); }),
                             std::function<int()>([this] { return WritePrr(0); }),
                             std::function<int()>([this] { return WriteCEE(0); }),
                             std::function<int()>([this] { return WriteRegS(0); }),
                             std::function<int()>([this] { return WriteKorIzm(kFactoryCopyOffset); })})
    if (encode() != kBlockDone)
      return false;
  return true;
}

void TFFlash::BitBtn24Click(TObject*) { WriteFactorySettings(); }

bool TFFlash::WriteFactorySettings() {
  if (!StationAccess().MayWrite(TWriteScope::FactorySettings))
    return false;
  // Every value of every block is checked before the first block is erased: a new station is
  // not left with half of its factory settings.
  if (!CheckFactoryBlocks())
    return false;
  std::vector<TWriteStep> steps = {
      {[this] { return WriteKfVU(0); }, [] { return StationAccess().ReadKfVU(0); }, SBlockKfVU}};
  const std::vector<TWriteStep> working = WorkingBlockSteps();
  steps.insert(steps.end(), working.begin(), working.end());
  // The factory copy from the factory table; the working copy above is the working table's.
  steps.push_back({[this] { return WriteKorIzm(kFactoryCopyOffset); },
                   [this] { return ReadKorIzm(kFactoryCopyOffset); }, SBlockKorIzm2});
  QStringList failed;
  const auto run = [&](const TWriteStep& step) {
    const int result = step.Write();
    ReportWrite(result);
    if (result == kBlockDone)
      return;
    failed << step.Block;
    // A block left erased or half written is read so that it is marked damaged for the restore.
    step.ReadBack();
  };
  {
    THourglass hourglass;
    // A failed block does not stop the sequence.
    for (size_t i = 0; i + 1 < steps.size(); ++i)
      run(steps[i]);
    if (!RunUserTextWrite())
      failed << SBlockUserText;
    run(steps.back());
    if (!RunIdentityWrite())
      failed << SBlockInfo;
    if (!RunTerminalTextWrite())
      failed << SBlockTerminalText;
  }
  if (failed.isEmpty()) {
    ShowBox(SFactoryWriteDone, SCapMessage, MB_OK);
    return true;
  }
  ShowError(SFactoryWriteFailed.arg(failed.join(QStringLiteral(", "))));
  return false;
}
