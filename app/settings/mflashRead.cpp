// The settings window's block readers: each reads its block from FLASH through the main
// window's link, checks the block checksum, keeps BadBlockMask up to date and decodes the
// record into its table. Values pass through 32-bit floats, as the station computes them.
#include "app/settings/mflash.h"

#include "app/MainServices.h"
#include "app/settings/FlashMap.h"
#include "app/settings/SettingsConsts.h"
#include "app/settings/SettingsValues.h"
#include "grid/memtable/MemTableEh.h"
#include "system/ScopeGuard.h"
#include "ui/ExtCtrls.h"

#include <array>
#include <cassert>

namespace {

// Block layouts: FLASH address of the working copy, words requested, record bytes before the
// checksum word, BadBlockMask bit(s).
struct TBlockLayout {
  uint32_t Address;
  int Words;
  int RecordBytes;
  uint32_t MaskBits;
};

constexpr TBlockLayout kKorIzm{kKorIzmAddress, 16, 18, 0x01};
constexpr TBlockLayout kParReg{kParRegAddress, 16, 26, 0x02};
constexpr TBlockLayout kParZT{kParZTAddress, 22, 42, 0x04 | 0x08};
constexpr TBlockLayout kPrr{kPrrAddress, 16, 14, 0x10};
constexpr uint32_t kKorIzm2MaskBit = 0x80;

// Room for the largest block read here and the reply's checksum byte, which the link copies too.
using TBlockBuffer = std::array<uint8_t, 2 * 22 + 1>;

int16_t SignedWord(const TBlockBuffer& b, int at) { return static_cast<int16_t>(WordAt(b.data(), at)); }

void SetFloat(TMemTableEh* table, const String& field, float value) {
  table->FieldByName(field)->SetAsFloat(static_cast<double>(value));
}

// Protection class byte to its value.
float ProtectionClass(uint8_t code) {
  switch (code) {
    case 0: return 3.125f;
    case 1: return 6.25f;
    case 2: return 12.5f;
    case 3: return 25.0f;
    default: return 50.0f;
  }
}

}  // namespace

// Reads a block and checks it: 1 when the request failed (nothing changes), 2 when the
// checksum is bad (BlockCheckEnabled set, the block's bits set), 0 with the bits cleared.
static int ReadCheckedBlock(uint32_t address, int words, int recordBytes, uint32_t maskBits, TBlockBuffer& buffer) {
  assert(2 * words + 1 <= static_cast<int>(buffer.size()) && recordBytes + 2 <= 2 * words);
  TStationAccess& station = StationAccess();
  const uint32_t read = station.ReadFlash(address, words, buffer.data(), station.Link().NumRp);
  return station.CheckBlock(read, buffer.data(), recordBytes, maskBits);
}

int TFFlash::ReadKorIzm(uint32_t offset) {
  TBlockBuffer b{};
  const uint32_t bit = offset == 0 ? kKorIzm.MaskBits : kKorIzm2MaskBit;
  const int result = ReadCheckedBlock(kKorIzm.Address + offset, kKorIzm.Words, kKorIzm.RecordBytes, bit, b);
  MarkReadValues({offset == 0 ? gKorIzm : gKorIzm2}, result);
  if (result != kBlockDone)
    return result;
  const float kfI = StationAccess().KfI;
  const float kfU = StationAccess().KfU;
  TMemTableEh* working = mtKorIzm;
  TMemTableEh* factory = mtKorIzm2;
  TMemTableEh* t = offset == 0 ? working : factory;
  working->Edit();
  factory->Edit();
  SetFloat(t, ZField(1), static_cast<float>(SignedWord(b, 0)) * kfI);
  SetFloat(t, ZField(2), static_cast<float>(WordAt(b.data(), 2)) / 32768.0f);
  SetFloat(t, ZField(3), static_cast<float>(SignedWord(b, 4)) * kfU);
  SetFloat(t, ZField(4), static_cast<float>(WordAt(b.data(), 6)) / 32768.0f);
  SetFloat(t, ZField(5), static_cast<float>(WordAt(b.data(), 8)) / 32768.0f);
  SetFloat(t, ZField(6), static_cast<float>(SignedWord(b, 10)));
  SetFloat(t, ZField(7), static_cast<float>(WordAt(b.data(), 12)) / 32768.0f);
  working->Post();
  factory->Post();
  return kBlockDone;
}

int TFFlash::ReadParReg(uint32_t offset) {
  TBlockBuffer b{};
  const int result = ReadCheckedBlock(kParReg.Address + offset, kParReg.Words, kParReg.RecordBytes, kParReg.MaskBits, b);
  MarkReadValues({gParReg}, result);
  if (result != kBlockDone)
    return result;
  const float kfI = StationAccess().KfI;
  TMemTableEh* t = mtParReg;
  t->Edit();
  SetFloat(t, ZField(1), static_cast<float>(WordAt(b.data(), 0)));
  SetFloat(t, ZField(2), static_cast<float>(WordAt(b.data(), 2)) * kfI);
  SetFloat(t, ZField(3), static_cast<float>(WordAt(b.data(), 4)) / 32768.0f);
  SetFloat(t, ZField(4), static_cast<float>(WordAt(b.data(), 6)) / 32768.0f);
  SetFloat(t, ZField(5), static_cast<float>(WordAt(b.data(), 8)));
  SetFloat(t, ZField(6), static_cast<float>(WordAt(b.data(), 10)) / 32768.0f);
  SetFloat(t, ZField(7), static_cast<float>(WordAt(b.data(), 12)));
  // Written with the factor 65535 but read with 65536: the station's own convention.
  SetFloat(t, ZField(8), static_cast<float>(WordAt(b.data(), 14)) / 65536.0f);
  SetFloat(t, ZField(9), static_cast<float>(WordAt(b.data(), 16)));
  SetFloat(t, ZField(10), static_cast<float>(WordAt(b.data(), 18)) / 1024.0f);
  SetFloat(t, ZField(11), static_cast<float>(WordAt(b.data(), 20)) / 256.0f);
  t->Post();
  return kBlockDone;
}

int TFFlash::ReadParZT(uint32_t offset) {
  TBlockBuffer b{};
  const int result = ReadCheckedBlock(kParZT.Address + offset, kParZT.Words, kParZT.RecordBytes, kParZT.MaskBits, b);
  MarkReadValues({gParT, gParZ}, result);
  if (result != kBlockDone)
    return result;
  const TStationAccess& station = StationAccess();
  const float kfI = station.KfI;
  const float kfU = station.KfU;
  const float kfP = station.KfP;
  TMemTableEh* dt = station.MonitorTable(TMonitorTable::mtDT);
  TMemTableEh* parT = mtParT;
  dt->Edit();
  parT->Edit();
  for (int s = 0; s < 5; ++s) {
    const String x = s == 0 ? String() : QString::number(s);
    const int bias = s == 0 ? 50 : 56;
    const bool protection = b[4 * s] != 0;
    const int off = b[4 * s + 1] - bias;
    const int on = b[4 * s + 3] - bias;
    parT->FieldByName(QStringLiteral("EnbZ") + x)->SetAsBoolean(protection);
    parT->FieldByName(QStringLiteral("Off") + x)->SetAsInteger(off);
    parT->FieldByName(QStringLiteral("On") + x)->SetAsInteger(on);
    dt->FieldByName(QStringLiteral("Enb") + x)->SetAsBoolean(protection);
    dt->FieldByName(QStringLiteral("maxD") + x)->SetAsInteger(off);
    dt->FieldByName(QStringLiteral("minD") + x)->SetAsInteger(on);
  }
  parT->Post();
  dt->Post();
  // The monitoring cycle writes into the sensor table in edit state.
  dt->Edit();
  TMemTableEh* parZ = mtParZ;
  parZ->Edit();
  SetFloat(parZ, ZField(1), static_cast<float>(WordAt(b.data(), 20)) * kfU);
  SetFloat(parZ, ZField(2), static_cast<float>(WordAt(b.data(), 22)) * kfU);
  SetFloat(parZ, ZField(3), static_cast<float>(WordAt(b.data(), 24)) * kfI);
  SetFloat(parZ, ZField(4), static_cast<float>(WordAt(b.data(), 26)) * kfU);
  SetFloat(parZ, ZField(5), static_cast<float>(WordAt(b.data(), 28)) * kfI);
  SetFloat(parZ, ZField(6), static_cast<float>(WordAt(b.data(), 30)) * kfI);
  SetFloat(parZ, ZField(7), static_cast<float>(WordAt(b.data(), 32)) * kfP);
  SetFloat(parZ, ZField(8), static_cast<float>(WordAt(b.data(), 34)) * kfI);
  SetFloat(parZ, ZField(9), ProtectionClass(b[36]));
  parZ->Post();
  return kBlockDone;
}

int TFFlash::ReadPrr(uint32_t offset) {
  TBlockBuffer b{};
  const int result = ReadCheckedBlock(kPrr.Address + offset, kPrr.Words, kPrr.RecordBytes, kPrr.MaskBits, b);
  MarkReadValues({gPrr}, result);
  if (result != kBlockDone)
    return result;
  TMemTableEh* t = mtPrr;
  t->Edit();
  for (int k = 1; k <= 3; ++k)
    SetFloat(t, ZField(k), static_cast<float>(WordAt(b.data(), 2 * (k - 1))) * 10.0f);
  t->Post();
  return kBlockDone;
}

int TFFlash::ReadCEE() {
  const int result = StationAccess().ReadMeterConstant(0);
  MarkReadValues({gCEE}, result);
  // The table shows the constant in force whatever the read did (3200 after a failure).
  TMemTableEh* t = mtCEE;
  t->Edit();
  t->FieldByName(ZField(1))->SetAsFloat(StationAccess().MeterConstant);
  t->Post();
  return result;
}

int TFFlash::ReadRegS() {
  const int result = StationAccess().ReadSyncMode(0);
  switch (StationAccess().SyncMode) {
    case 0: gRegS->SetItemIndex(0); break;
    case 53: gRegS->SetItemIndex(1); break;
    case 202: gRegS->SetItemIndex(2); break;
    default: break;  // an unknown code leaves the selection
  }
  return result;
}
