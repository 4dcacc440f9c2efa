// The stored-settings blocks the main window reads and writes for itself: the upper-level
// coefficients, the synchronisation mode, the electricity meter constant, the information
// blocks of the station and its two modules, and the user and terminal texts.
//
// Each block is guarded by the block checksum; a reader sets the block's bit in BadBlockMask on
// a bad checksum and clears it on a good one, and leaves it alone when the read itself failed.
// Station texts are code page 1251 bytes of fixed length, zero-padded.
#include "app/Main1.h"

#include "app/AppConsts.h"
#include "app/settings/FlashMap.h"
#include "classes/Strings.h"
#include "db/Fields.h"
#include "grid/memtable/MemTableEh.h"
#include "system/Codec1251.h"

#include <cassert>
#include <vector>

namespace {

constexpr int kUnitInfoSize = 80;
constexpr int kFlashPage = 64;
constexpr int kFlashWriteChunk = 32;

// The text of count bytes, up to the first zero byte.
String Text1251(const uint8_t* bytes, int count) {
  int length = 0;
  while (length < count && bytes[length] != 0) ++length;
  return Cp1251ToString(reinterpret_cast<const char*>(bytes), length);
}

// The text as count bytes of code page 1251: cut to count, zero-padded.
void PutText1251(uint8_t* bytes, int count, const String& text) {
  const QByteArray encoded = StringToCp1251(text);
  for (int i = 0; i < count; ++i) bytes[i] = i < encoded.size() ? uint8_t(encoded[i]) : 0;
}

// The decimal number at the start of text as a C scan with "%d" reads it: blanks skipped, an
// optional sign, digits; 0 when there are no digits.
long long ScanDecimal(const String& text) {
  int i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
    negative = text[i] == QLatin1Char('-');
    ++i;
  }
  long long value = 0;
  for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
    value = std::min(value * 10 + (text[i].unicode() - '0'), 1000000000000LL);
  return negative ? -value : value;
}

}  // namespace

String TFMain::StationType() const {
  String type = UnitInfo[0].TypeName;
  while (!type.isEmpty() && type.back() == QLatin1Char(' ')) type.chop(1);
  return type;
}

int TFMain::CheckBlock(uint32_t readResult, const uint8_t* record, int count, uint32_t bit) {
  if (readResult != TStationLink::kDone) return kBlockReadFailed;
  if (!BlockChecksumMatches(record, count)) {
    BlockCheckEnabled = 1;
    BadBlockMask |= bit;
    return kBlockChecksumBad;
  }
  BadBlockMask &= ~bit;
  return kBlockDone;
}

int TFMain::ReadKfVU(int offset) {
  KfI = 0.03515625f;
  KfU = 0.071899407f;
  KfP = 0.0003814697f;
  maxI = 30.199221f;
  uint8_t buffer[2 * 16 + 1] = {};
  const uint32_t read = ReadFlash(kKfVUAddress + uint32_t(offset), 16, buffer, Link().NumRp);
  const int result = CheckBlock(read, buffer, 12, kBadUpperLevelCoefficients);
  if (result != kBlockDone) return result;
  tMon->Edit();
  KfI = float(WordAt(buffer, 0)) / 32768.0f;
  KfU = float(WordAt(buffer, 2)) / 131072.0f;
  const float blockKfP = float(WordAt(buffer, 4)) / 65536.0f;
  KfP = blockKfP * 0.001f;
  maxI = float(WordAt(buffer, 6)) * KfI;
  tMon->FieldByName(QStringLiteral("KfI"))->SetAsFloat(KfI);
  tMon->FieldByName(QStringLiteral("KfU"))->SetAsFloat(KfU);
  tMon->FieldByName(QStringLiteral("KfP"))->SetAsFloat(blockKfP);
  tMon->FieldByName(QStringLiteral("maxI"))->SetAsFloat(maxI);
  tMon->Post();
  tMon->Edit();
  return kBlockDone;
}

int TFMain::ReadSyncMode(int offset) {
  uint8_t buffer[2 * 16 + 1] = {};
  const uint32_t read = ReadFlash(kRegSAddress + uint32_t(offset), 16, buffer, Link().NumRp);
  const int result = CheckBlock(read, buffer, 6, kBadSyncMode);
  if (result == kBlockDone) SyncMode = buffer[0];
  return result;
}

int TFMain::ReadMeterConstant(int offset) {
  MeterConstant = 3200;
  uint8_t buffer[2 * 16 + 1] = {};
  const uint32_t read = ReadFlash(kCEEAddress + uint32_t(offset), 16, buffer, Link().NumRp);
  const int result = CheckBlock(read, buffer, 10, kBadMeter);
  if (result == kBlockDone) MeterConstant = WordAt(buffer, 0);
  return result;
}

int TFMain::ReadStationInfo(int n) {
  assert(n >= 0 && n <= 2);
  uint8_t buffer[2 * 40 + 1] = {};
  const uint32_t address = kUnitInfoAddress + kUnitInfoStride * uint32_t(n);
  const uint32_t read = ReadFlash(address, 40, buffer, Link().NumRp);
  const int result = CheckBlock(read, buffer, 78, kBadStationInfo << n);
  if (result != kBlockDone) return result;

  TUnitInfo& info = UnitInfo[size_t(n)];
  info.TypeName = Text1251(buffer + 28, 32);
  // The designation is padded with blanks to its 32 characters; whatever looks the station type
  // up by the label's text must not see the padding.
  if (n == 0) lTyp->SetCaption(StationType());

  const String cr(QChar(13));
  String description;
  auto addLine = [&](const String& line) {
    if (!description.isEmpty()) description += cr;
    description += line;
  };
  info.SerialNumber = Text1251(buffer + 4, 8);
  // A serial number that does not scan, scans as 0 or as -1 is not shown.
  const long long serial = ScanDecimal(info.SerialNumber);
  if (serial != 0 && serial != -1) description = Utf8(SInfoSerial) + info.SerialNumber;
  uint8_t date[10] = {buffer[20], buffer[21], '.', buffer[22], buffer[23], '.', buffer[24], buffer[25], buffer[26], buffer[27]};
  info.MadeDate = Text1251(date, 10);
  if (buffer[20] != 0) addLine(Utf8(SInfoMadeDate) + info.MadeDate);
  info.CaseType = Text1251(buffer + 12, 8);
  if (!info.CaseType.trimmed().isEmpty()) addLine(Utf8(SInfoCaseType) + info.CaseType.trimmed());
  info.ModuleCount = WordAt(buffer, 2);
  if (info.ModuleCount != 0) addLine(Utf8(SInfoModules) + String::number(info.ModuleCount));
  info.StationTypeCode = WordAt(buffer, 0);
  if (info.StationTypeCode != 0) addLine(Utf8(SInfoStationTypeCode) + String::number(info.StationTypeCode));
  info.CaseCode = WordAt(buffer, 60);
  if (info.CaseCode != 0) addLine(Utf8(SInfoCaseCode) + String::number(info.CaseCode));

  if (n == 0) {
    lInfSt->SetCaption(description);
  } else {
    // A module without a type designation (blanks only counts as none) leaves its text as it was.
    const String typeName = info.TypeName.trimmed();
    if (!typeName.isEmpty()) (n == 1 ? lInfMod1 : lInfMod2)->SetCaption(QStringLiteral(" ") + typeName + cr + description);
  }
  return kBlockDone;
}

int TFMain::WriteBlockImage(uint32_t address, const std::vector<uint32_t>& pages, const uint8_t* image, int size) {
  for (uint32_t page : pages)
    if (EraseFlash(page, Link().NumRp) != TStationLink::kDone) return kBlockEraseFailed;
  for (int at = 0; at < size; at += kFlashWriteChunk) {
    const int count = std::min(kFlashWriteChunk, size - at);
    if (WriteFlash(address + uint32_t(at), count, image + at, Link().NumRp) != TStationLink::kDone)
      return kBlockWriteFailed;
  }
  return kBlockDone;
}

int TFMain::WriteStationInfo(int n) {
  assert(n >= 0 && n <= 2);
  const TUnitInfo& info = UnitInfo[size_t(n)];
  uint8_t record[kUnitInfoSize] = {};
  PutWord(record, 0, uint32_t(info.StationTypeCode));
  PutWord(record, 2, uint32_t(info.ModuleCount));
  PutText1251(record + 4, 8, info.SerialNumber);
  PutText1251(record + 12, 8, info.CaseType);
  // The date is kept as "dd.mm.yyyy"; the block holds its digits without the dots.
  String digits = info.MadeDate;
  digits.remove(QLatin1Char('.'));
  PutText1251(record + 20, 8, digits);
  PutText1251(record + 28, 32, info.TypeName);
  PutWord(record, 60, uint32_t(info.CaseCode));
  PutWord(record, 78, BlockChecksum(record, 78));
  const uint32_t address = kUnitInfoAddress + kUnitInfoStride * uint32_t(n);
  return WriteBlockImage(address, {address, address + kFlashPage}, record, kUnitInfoSize);
}

int TFMain::ReadUserInfo() {
  std::vector<uint8_t> image(kUserTextSize);
  uint8_t buffer[2 * 128 + 1];
  for (int i = 0; i < 8; ++i) {
    if (ReadFlash(kUserAddress + 256u * uint32_t(i), 128, buffer, Link().NumRp) != TStationLink::kDone)
      return kBlockReadFailed;
    std::copy(buffer, buffer + 256, image.begin() + 256 * i);
  }
  UserText = Text1251(image.data(), kUserTextSize);
  int length = 0;
  while (length < kUserTextSize && image[size_t(length)] != 0) ++length;
  TStrings* lines = mInfP->GetLines();
  lines->BeginUpdate();
  lines->Clear();
  for (int at = 0; at < length; at += 20)
    lines->Add(Text1251(image.data() + at, std::min(20, length - at)));
  lines->EndUpdate();
  return kBlockDone;
}

int TFMain::ReadTerminalInfo() {
  uint8_t buffer[2 * 80 + 1];
  if (ReadFlash(kTerminalAddress, 80, buffer, Link().NumRp) != TStationLink::kDone) return kBlockReadFailed;
  TerminalText = Text1251(buffer, kTerminalTextSize);
  return kBlockDone;
}

int TFMain::WriteUserInfo(const String& text) {
  std::vector<uint8_t> image(kUserTextSize);
  PutText1251(image.data(), kUserTextSize, text);
  std::vector<uint32_t> pages;
  for (int i = 0; i < kUserTextSize / kFlashPage; ++i) pages.push_back(kUserAddress + uint32_t(kFlashPage * i));
  return WriteBlockImage(kUserAddress, pages, image.data(), kUserTextSize);
}

int TFMain::WriteTerminalInfo(const String& text) {
  // Three pages: the 160 text bytes and 32 zero bytes after them.
  uint8_t image[3 * kFlashPage] = {};
  PutText1251(image, kTerminalTextSize, text);
  return WriteBlockImage(kTerminalAddress, {kTerminalAddress, kTerminalAddress + 0x40, kTerminalAddress + 0x80}, image,
                    int(sizeof(image)));
}
