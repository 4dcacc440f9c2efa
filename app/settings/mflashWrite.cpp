// The settings window's writers of the working-settings blocks: each encodes its table(s) into
// the block's little-endian record, closes it with the block checksum and has the main window
// erase the page and write the record in pieces.
//
// Values pass through 32-bit floats, as the station computes them. A value the block cannot
// hold, or an empty cell, is refused with a box naming the parameter before anything is erased:
// a wrapped word would be a different setting in the station. Fields whose limits the station
// defines (regulators, intermittent mode, meter) are clamped to them instead.
#include "app/settings/mflash.h"

#include "app/AppConsts.h"
#include "app/MainServices.h"
#include "app/settings/FlashMap.h"
#include "app/settings/ServiceForms.h"
#include "app/settings/SettingsConsts.h"
#include "app/settings/SettingsValues.h"
#include "grid/memtable/MemTableEh.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"

#include <cassert>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {


// Bytes after a record up to the end of its last write piece: left as the erase leaves them.
constexpr uint8_t kFiller = 0xFF;

constexpr double kWordMin = 0;
constexpr double kWordMax = 65535;
constexpr double kSignedWordMin = -32768;
constexpr double kSignedWordMax = 32767;

// Temperatures a sensor's byte pair can hold: byte = t + bias in 1..255 (0 marks a disabled
// sensor). Sensors 1 to 4 share the range of their code tables.
constexpr int kSensor0Bias = 50;
constexpr int kSensorBias = 56;
constexpr double kSensor0Min = 1 - kSensor0Bias;
constexpr double kSensor0Max = 255 - kSensor0Bias;
constexpr double kSensorMin = -55;
constexpr double kSensorMax = 199;

// The temperature sensors 0 to 4 by their designation in the reference database.
const char* const kSensorDesignations[] = {"FlPrT", "FlPrT1", "FlPrT2", "FlPrT3", "FlPrT4"};

// trunc(x + 0.5).
double Nearest(double x) { return std::trunc(x + 0.5); }
// Half away from zero.
double SignedNearest(double x) { return x >= 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5); }
// The framework's variant conversion to an integer: nearest, ties to even.
double VariantInteger(double x) { return std::nearbyint(x); }
// First the upper limit, then the lower one.
double Clamp(double x, double min, double max) {
  if (x > max)
    x = max;
  if (!(x >= min))
    x = min;
  return x;
}

// The table value as a 32-bit float; a value past the float's range becomes an infinity, which
// every encoder then refuses or clamps.
float ToFloat(double x) {
  if (x > std::numeric_limits<float>::max())
    return std::numeric_limits<float>::infinity();
  if (x < -std::numeric_limits<float>::max())
    return -std::numeric_limits<float>::infinity();
  return static_cast<float>(x);
}

// One block's record and the write image around it; the first refused value ends the encoding.
class TRecord {
public:
  TRecord(int recordBytes, int imageBytes) : FImage(size_t(imageBytes), kFiller), FRecordBytes(recordBytes) {
    assert(recordBytes + 2 <= imageBytes);
    std::fill_n(FImage.begin(), recordBytes + 2, uint8_t(0));
  }

  bool Refused() const { return !FMessage.isEmpty(); }
  void Refuse(const String& message) {
    if (!Refused())
      FMessage = message;
  }
  const String& Message() const { return FMessage; }

  // The value of a table cell as a 32-bit float; an empty cell is refused.
  std::optional<float> Value(TMemTableEh* table, const String& field, const String& name) {
    TField* f = table->FieldByName(field);
    if (f->IsNull()) {
      Refuse(SValueEmpty.arg(name));
      return std::nullopt;
    }
    return ToFloat(f->GetAsFloat());
  }

  // A check box of a table; an empty one, left so by the reference database, is refused and
  // named by the database row (designation) and column it comes from.
  std::optional<bool> Flag(TMemTableEh* table, const String& field, const char* designation, const String& column) {
    TField* f = table->FieldByName(field);
    if (f->IsNull()) {
      Refuse(SReferenceValueMissing.arg(SReferenceSensorTable, String::fromLatin1(designation), column));
      return std::nullopt;
    }
    return f->GetAsBoolean();
  }

  // A code that must fit [min, max] as it stands; unit turns the limits back into the
  // parameter's own units for the message.
  void Word(int at, double code, double min, double max, double unit, float value, const String& name) {
    if (!(std::isfinite(code) && code >= min && code <= max)) {
      Refuse(SValueOutOfRange.arg(name, NumberText(value), NumberText(min * unit), NumberText(max * unit)));
      return;
    }
    PutWord(FImage.data(), at, static_cast<uint32_t>(static_cast<int32_t>(code)));
  }
  // A code already within its limits.
  void ClampedWord(int at, double code) {
    assert(code >= 0 && code <= kWordMax);
    PutWord(FImage.data(), at, static_cast<uint32_t>(code));
  }
  void Byte(int at, int value) {
    assert(value >= 0 && value <= 255);
    FImage[size_t(at)] = static_cast<uint8_t>(value);
  }

  // The image with the checksum after the record.
  const std::vector<uint8_t>& Finish() {
    PutWord(FImage.data(), FRecordBytes, BlockChecksum(FImage.data(), FRecordBytes));
    return FImage;
  }

private:
  std::vector<uint8_t> FImage;
  int FRecordBytes;
  String FMessage;
};

// Parameter k of a table: the value column Zk, named in messages by its name column Nk (the
// station's designation when the table has no names).
struct TBlockParam {
  TMemTableEh* Table;
  int K;
  const char* Designation;

  String Field() const { return ZField(K); }
  String Name() const {
    const String name = Table->FieldByName(QStringLiteral("N%1").arg(K))->GetAsString().trimmed();
    return name.isEmpty() ? String::fromLatin1(Designation) : name;
  }
  std::optional<float> Value(TRecord& r) const { return r.Value(Table, Field(), Name()); }
};

// Whether the station's scale factor can divide p's value; else p is refused. A station whose
// coefficient block holds 0 gives no scale to divide by.
bool HasScale(TRecord& r, const TBlockParam& p, float factor) {
  if (std::isfinite(factor) && factor != 0)
    return true;
  r.Refuse(SScaleFactorZero.arg(p.Name()));
  return false;
}

// Signed nearest(x / factor) into a word that holds [min, max].
void PutScaledDown(TRecord& r, int at, const TBlockParam& p, float factor, double min, double max) {
  const std::optional<float> x = p.Value(r);
  if (!x || !HasScale(r, p, factor))
    return;
  const float code = *x / factor;
  r.Word(at, SignedNearest(code), min, max, factor, *x, p.Name());
}

// Nearest(x * factor) into an unsigned word.
void PutScaledUp(TRecord& r, int at, const TBlockParam& p, float factor) {
  const std::optional<float> x = p.Value(r);
  if (!x)
    return;
  const float code = *x * factor;
  r.Word(at, Nearest(code), kWordMin, kWordMax, 1.0 / factor, *x, p.Name());
}

// The variant integer of x, clamped to [min, max].
void PutClampedInteger(TRecord& r, int at, const TBlockParam& p, double min, double max) {
  const std::optional<float> x = p.Value(r);
  if (!x)
    return;
  r.ClampedWord(at, Clamp(VariantInteger(*x), min, max));
}

// x clamped to [min, max] as a float, then nearest(x * factor), at most 65535.
void PutClampedFraction(TRecord& r, int at, const TBlockParam& p, float min, float max, float factor) {
  const std::optional<float> x = p.Value(r);
  if (!x)
    return;
  const float clamped = static_cast<float>(Clamp(*x, min, max));
  const float code = clamped * factor;
  r.ClampedWord(at, std::min(Nearest(code), kWordMax));
}

// Protection class byte of a counter period.
int ProtectionClass(float x) {
  if (x <= 3.125f)
    return 0;
  if (x <= 6.25f)
    return 1;
  if (x <= 12.5f)
    return 2;
  if (x <= 25.0f)
    return 3;
  return 4;
}

int RefuseWrite(const TRecord& r) {
  ShowError(r.Message());
  return kBlockValueRefused;
}

// The record's image erased and written at address (one page); checkOnly: only encoded, so
// that a refused value shows before anything is erased.
int WriteRecord(TRecord& r, uint32_t address, bool checkOnly) {
  if (r.Refused())
    return RefuseWrite(r);
  if (checkOnly)
    return kBlockDone;
  const std::vector<uint8_t>& image = r.Finish();
  return StationAccess().WriteBlockImage(address, {address}, image.data(), static_cast<int>(image.size()));
}

}  // namespace

int TFFlash::WriteKorIzm(uint32_t offset) {
  // The working copy comes from mtKorIzm, the factory copy from mtKorIzm2.
  TMemTableEh* t = offset == 0 ? mtKorIzm : mtKorIzm2;
  const float kfI = StationAccess().KfI;
  const float kfU = StationAccess().KfU;
  TRecord r(18, 32);
  PutScaledDown(r, 0, {t, 1, "FlCorAddI"}, kfI, kSignedWordMin, kSignedWordMax);
  PutScaledUp(r, 2, {t, 2, "FlCorMulI"}, 32768.0f);
  PutScaledDown(r, 4, {t, 3, "FlCorAddU"}, kfU, kSignedWordMin, kSignedWordMax);
  PutScaledUp(r, 6, {t, 4, "FlCorMulU"}, 32768.0f);
  PutScaledUp(r, 8, {t, 5, "FlCorMulP"}, 32768.0f);
  const TBlockParam addT{t, 6, "FlCorAddT"};
  if (const std::optional<float> x = addT.Value(r))
    r.Word(10, VariantInteger(*x), kSignedWordMin, kSignedWordMax, 1, *x, addT.Name());
  PutScaledUp(r, 12, {t, 7, "FlCorMulT"}, 32768.0f);
  return WriteRecord(r, kKorIzmAddress + offset, FCheckOnly);
}

int TFFlash::WriteParReg(uint32_t offset) {
  TMemTableEh* t = mtParReg;
  const float kfI = StationAccess().KfI;
  TRecord r(26, 32);
  PutClampedInteger(r, 0, {t, 1, "FlMaxPWM"}, 0, 1023);
  const TBlockParam maxSetI{t, 2, "FlMaxSetI"};
  if (const std::optional<float> x = maxSetI.Value(r); x && HasScale(r, maxSetI, kfI)) {
    const float scaled = *x / kfI;
    r.ClampedWord(2, std::trunc(Clamp(double(scaled) + 0.5, 0, 1023)));
  }
  PutClampedFraction(r, 4, {t, 3, "FlCfRIPr"}, 0, 2, 32768.0f);
  PutClampedFraction(r, 6, {t, 4, "FlCfRIIn"}, 0, 2, 32768.0f);
  PutClampedInteger(r, 8, {t, 5, "FlMaxErrI"}, 0, 1023);
  PutClampedFraction(r, 10, {t, 6, "FlCfRUIn"}, 0, 2, 32768.0f);
  PutClampedInteger(r, 12, {t, 7, "FlMaxErrU"}, 0, 1023);
  // Written with 65535 and read with 65536: the station's own convention.
  PutClampedFraction(r, 14, {t, 8, "FlCfRPIn"}, 0, 1, 65535.0f);
  PutClampedInteger(r, 16, {t, 9, "FlMaxErrP"}, 1, 32767);
  PutClampedFraction(r, 18, {t, 10, "FlCfFIIn"}, 0, 0.25f, 1024.0f);
  PutClampedFraction(r, 20, {t, 11, "FlCfAddIn"}, 0, 1, 256.0f);
  return WriteRecord(r, kParRegAddress + offset, FCheckOnly);
}

int TFFlash::WriteParZT(uint32_t offset) {
  TMemTableEh* parT = mtParT;
  TMemTableEh* parZ = mtParZ;
  TRecord r(42, 44);
  for (int s = 0; s < 5 && !r.Refused(); ++s) {
    const String x = s == 0 ? String() : QString::number(s);
    const int bias = s == 0 ? kSensor0Bias : kSensorBias;
    const double min = s == 0 ? kSensor0Min : kSensorMin;
    const double max = s == 0 ? kSensor0Max : kSensorMax;
    // The flags come from "BD.mdb" until a station read or a prototype sets them: one the database
    // left empty is no "off" (the protection would be switched off without a word), it is
    // refused, naming where it was to come from. Sensor 0's connection flag takes no part.
    const std::optional<bool> protection =
        r.Flag(parT, QStringLiteral("EnbZ") + x, kSensorDesignations[s], SReferenceProtection);
    const std::optional<bool> connected =
        s == 0 ? std::optional<bool>(true)
               : r.Flag(parT, QStringLiteral("EnbD") + x, kSensorDesignations[s], SReferenceConnected);
    if (!protection || !connected)
      break;
    const bool enabled = *protection && *connected;
    const String sensor = parT->FieldByName(QStringLiteral("N%1").arg(s + 2))->GetAsString().trimmed();
    const auto temperature = [&](const char* field, const char* heading) -> int {
      // Named as the grid shows it ("<sensor>, <heading>"), by its column without the names.
      const String column = String::fromLatin1(field) + x;
      const String headingText = parT->FieldByName(String::fromLatin1(heading))->GetAsString().trimmed();
      const String name = sensor.isEmpty() || headingText.isEmpty() ? column : SSensorParameter.arg(sensor, headingText);
      const std::optional<float> v = r.Value(parT, column, name);
      if (!v)
        return 0;
      const double t = VariantInteger(*v);
      if (!(t >= min && t <= max)) {
        r.Refuse(SValueOutOfRange.arg(name, NumberText(*v), NumberText(min), NumberText(max)));
        return 0;
      }
      return static_cast<int>(t) + bias;
    };
    const int off = temperature("Off", "NOff");
    const int on = temperature("On", "NOn");
    if (r.Refused())
      break;
    r.Byte(4 * s, enabled ? off : 0);
    r.Byte(4 * s + 1, off);
    r.Byte(4 * s + 2, enabled ? on : 0);
    r.Byte(4 * s + 3, on);
  }
  const float kfI = StationAccess().KfI;
  const float kfU = StationAccess().KfU;
  const float kfP = StationAccess().KfP;
  // Protection thresholds are unsigned words in the station.
  PutScaledDown(r, 20, {parZ, 1, "FlBrkUon"}, kfU, kWordMin, kWordMax);
  PutScaledDown(r, 22, {parZ, 2, "FlBrkUoff"}, kfU, kWordMin, kWordMax);
  PutScaledDown(r, 24, {parZ, 3, "FlBrkIoff"}, kfI, kWordMin, kWordMax);
  PutScaledDown(r, 26, {parZ, 4, "FlBrkULm"}, kfU, kWordMin, kWordMax);
  PutScaledDown(r, 28, {parZ, 5, "FlBrkICh"}, kfI, kWordMin, kWordMax);
  PutScaledDown(r, 30, {parZ, 6, "FlBrkPI"}, kfI, kWordMin, kWordMax);
  PutScaledDown(r, 32, {parZ, 7, "FlBrkPU"}, kfP, kWordMin, kWordMax);
  PutScaledDown(r, 34, {parZ, 8, "FlBrkPSI"}, kfI, kWordMin, kWordMax);
  if (const std::optional<float> period = TBlockParam{parZ, 9, "FlCntPr"}.Value(r))
    r.Byte(36, ProtectionClass(*period));
  return WriteRecord(r, kParZTAddress + offset, FCheckOnly);
}

int TFFlash::WritePrr(uint32_t offset) {
  TMemTableEh* t = mtPrr;
  TRecord r(14, 16);
  const char* designations[] = {"FLTmOnDs", "FLTmOfDs", "FLTmScan"};
  for (int k = 1; k <= 3; ++k) {
    if (const std::optional<float> x = TBlockParam{t, k, designations[k - 1]}.Value(r)) {
      const float c = *x * 0.1f;
      r.ClampedWord(2 * (k - 1), std::trunc(Clamp(double(c) + 0.5, 10, kWordMax)));
    }
  }
  return WriteRecord(r, kPrrAddress + offset, FCheckOnly);
}

int TFFlash::WriteCEE(uint32_t offset) {
  TRecord r(10, 16);
  PutClampedInteger(r, 0, {mtCEE, 1, "FlCfExWt"}, 1, kWordMax);
  return WriteRecord(r, kCEEAddress + offset, FCheckOnly);
}

int TFFlash::WriteRegS(uint32_t offset) {
  TRecord r(6, 16);
  int code = 0;
  switch (gRegS->GetItemIndex()) {
    case 0: code = kSyncSingle; break;
    case 1: code = kSyncLeading; break;
    case 2: code = kSyncLed; break;
    default: r.Refuse(SSyncModeNotChosen); break;
  }
  r.Byte(0, code);
  r.Byte(1, code ^ 0xE5);
  return WriteRecord(r, kRegSAddress + offset, FCheckOnly);
}

int TFFlash::WriteUserText() {
  THourglass hourglass;
  TStrings* lines = mInfP->GetLines();
  String text;
  for (int i = 0; i < lines->GetCount(); ++i)
    text += lines->Get(i);
  const int result = StationAccess().WriteUserInfo(text);
  ReportWrite(result);
  return result;
}
