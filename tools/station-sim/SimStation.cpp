// Frame recognition and answers of the simulated station.
#include "SimStation.h"

#include <algorithm>

namespace {

constexpr uint8_t kAck = 0xAE;
constexpr uint8_t kNak = 0x15;       // what a station that failed to program answers
constexpr uint8_t kWrongAck = 0x5A;  // a garbled acknowledgement

uint8_t Checksum(const uint8_t* data, size_t count) {
  unsigned sum = 0;
  for (size_t i = 0; i < count; ++i)
    sum += data[i];
  return static_cast<uint8_t>((sum & 0xFF) ^ 0xE5);
}

const char* const kFaultNames[kSimFaultCount] = {"silence", "bad-checksum", "bad-ack", "slow", "erase-fail", "write-fail"};

}  // namespace

const char* SimFaultName(TSimFault fault) { return kFaultNames[static_cast<int>(fault)]; }

bool ParseSimFault(const std::string& name, TSimFault& fault) {
  for (int i = 0; i < kSimFaultCount; ++i)
    if (name == kFaultNames[i]) {
      fault = static_cast<TSimFault>(i);
      return true;
    }
  return false;
}

bool TSimStation::Take(TSimFault fault) {
  int& f = FFaults[static_cast<int>(fault)];
  if (f == 0)
    return false;
  if (f > 0)
    --f;
  return true;
}

void TSimStation::ClearFaults() {
  for (int& f : FFaults)
    f = 0;
  FCutAfter = -1;
  FDisconnected = false;
}

void TSimStation::SetDisconnected(bool disconnected) {
  FDisconnected = disconnected;
  FFrame.clear();
}

bool TSimStation::CorruptBlock(const std::string& name) {
  const TSimBlock* b = FindSimBlock(name);
  if (!b || !b->Checksummed)
    return false;
  // Adding one to a record byte changes the byte sum by exactly one: the checksum must fail.
  FMemory.Flash[b->Address + 2] = static_cast<uint8_t>(FMemory.Flash[b->Address + 2] + 1);
  if (OnMemoryWritten)
    OnMemoryWritten();
  return true;
}

// Length of the frame that begins with Frame[0], or 0 for an unknown command (once the header
// of a write is in, its data length is known too).
int TSimStation::FrameLength() const {
  switch (FFrame[0]) {
    case 0x01: return 3;
    case 0x02: return 4;
    case 0x04: return 4;
    case 0x08: return 4;
    case 0x06: return 5;
    case 0x05: return FFrame.size() < 4 ? 4 : 4 + FFrame[2] + 1;
    case 0x07: return FFrame.size() < 5 ? 5 : 5 + FFrame[3] + 1;
    default: return 0;
  }
}

bool TSimStation::Receive(uint8_t byte, double nowMs, TSimReply& reply) {
  if (FDisconnected)
    return false;
  if (!FFrame.empty() && FFrameGapMs > 0 && nowMs - FLastByteMs > FFrameGapMs) {
    FFrame.clear();
    ++FStats.Dropped;
  }
  FLastByteMs = nowMs;
  if (FFrame.empty())
    FFrameStartMs = nowMs;
  FFrame.push_back(byte);
  int length = FrameLength();
  if (length == 0) {
    FFrame.clear();  // not the start of a frame: wait for one
    return false;
  }
  // Header checksum as soon as the header is in; a write's data checksum at its end.
  int header = (FFrame[0] == 0x06 || FFrame[0] == 0x07) ? 5 : (FFrame[0] == 0x01 ? 3 : 4);
  if (static_cast<int>(FFrame.size()) == header && FFrame[header - 1] != Checksum(FFrame.data(), header - 1)) {
    FFrame.clear();
    ++FStats.Dropped;
    return false;
  }
  if (static_cast<int>(FFrame.size()) < FrameLength())
    return false;
  bool answered = Complete(reply);
  if (OnRequest)
    OnRequest(DescribeFrame(answered));
  FFrame.clear();
  return answered;
}

// The complete frame in FFrame as the request log shows it: byte addresses, counts in the
// request's own unit (a RAM read's 0 is its 32 words).
TSimRequest TSimStation::DescribeFrame(bool answered) const {
  const std::vector<uint8_t>& f = FFrame;
  TSimRequest r;
  r.AtMs = FFrameStartMs;
  r.Command = f[0];
  r.Answered = answered;
  const uint32_t flashAddress = (f[1] | (f[2] << 8)) * 2u;
  switch (f[0]) {
    case 0x01:
      r.Address = f[1];
      break;
    case 0x02:
      r.Address = (f[1] | ((f[2] & 0x07) << 8)) * 2u;
      r.Count = (f[2] >> 3) == 0 ? 32 : f[2] >> 3;
      break;
    case 0x04:
      r.Address = f[1];
      r.Count = f[2];
      break;
    case 0x05:
      r.Address = f[1];
      r.Count = f[2];
      r.Data.assign(f.begin() + 4, f.begin() + 4 + f[2]);
      break;
    case 0x06:
      r.Address = flashAddress;
      r.Count = f[3];
      break;
    case 0x07:
      r.Address = flashAddress;
      r.Count = f[3];
      r.Data.assign(f.begin() + 5, f.begin() + 5 + f[3]);
      break;
    case 0x08:
      r.Address = flashAddress;
      break;
    default:
      break;
  }
  return r;
}

void TSimStation::Answer(const std::vector<uint8_t>& data, TSimReply& reply) {
  reply.Bytes = data;
  uint8_t cs = Checksum(data.data(), data.size());
  if (Take(TSimFault::BadChecksum))
    cs ^= 0x5A;
  reply.Bytes.push_back(cs);
}

void TSimStation::Acknowledge(bool done, TSimReply& reply) {
  uint8_t ack = done ? kAck : kNak;
  if (done && Take(TSimFault::BadAck))
    ack = kWrongAck;
  reply.Bytes = {ack};
}

bool TSimStation::ApplyWrite(bool flash, uint32_t address, const uint8_t* data, int count) {
  int n = count;
  bool cut = FCutAfter >= 0;
  if (cut) {
    n = std::min(count, FCutAfter);
    FCutAfter = -1;
  }
  if (flash) {
    FMemory.ProgramFlash(address, data, static_cast<uint32_t>(n));
  } else {
    for (int i = 0; i < n; ++i)
      FMemory.Eeprom[(address + i) % kSimEepromSize] = data[i];
  }
  ++FStats.Writes;
  if (OnMemoryWritten)
    OnMemoryWritten();
  return !cut;  // after a power cut the station answers nothing
}

bool TSimStation::Complete(TSimReply& reply) {
  ++FStats.Frames;
  const std::vector<uint8_t>& f = FFrame;
  reply = {};
  if (Take(TSimFault::Silence))
    return false;
  if (Take(TSimFault::Slow))
    reply.GapMs = 150;
  const uint8_t cmd = f[0];
  const uint32_t flashAddress = ((f[1] | (f[2] << 8)) * 2u) % kSimFlashSize;
  switch (cmd) {
    case 0x01:
      reply.Bytes = {kAck};
      return true;
    case 0x02: {
      uint32_t word = f[1] | ((f[2] & 0x07) << 8);
      int words = f[2] >> 3;
      if (words == 0)
        words = 32;
      std::vector<uint8_t> data(2 * words);
      for (int i = 0; i < 2 * words; ++i)
        data[i] = FMemory.Ram[(word * 2 + i) % kSimRamSize];
      Answer(data, reply);
      return true;
    }
    case 0x04: {
      std::vector<uint8_t> data(f[2]);
      for (int i = 0; i < f[2]; ++i)
        data[i] = FMemory.Eeprom[(f[1] + i) % kSimEepromSize];
      Answer(data, reply);
      return true;
    }
    case 0x06: {
      std::vector<uint8_t> data(2 * f[3]);
      for (size_t i = 0; i < data.size(); ++i)
        data[i] = FMemory.Flash[(flashAddress + i) % kSimFlashSize];
      Answer(data, reply);
      return true;
    }
    case 0x05:
    case 0x07: {
      const bool flash = cmd == 0x07;
      const int count = flash ? f[3] : f[2];
      const uint8_t* data = f.data() + (flash ? 5 : 4);
      if (data[count] != Checksum(data, static_cast<size_t>(count))) {
        ++FStats.Dropped;
        return false;  // a garbled data frame is not programmed and not answered
      }
      if (Take(TSimFault::WriteFail)) {
        Acknowledge(false, reply);
        return true;
      }
      if (!ApplyWrite(flash, flash ? flashAddress : f[1], data, count))
        return false;
      Acknowledge(true, reply);
      return true;
    }
    case 0x08:
      if (Take(TSimFault::EraseFail)) {
        Acknowledge(false, reply);
        return true;
      }
      FMemory.ErasePage(flashAddress);
      ++FStats.Erases;
      if (OnMemoryWritten)
        OnMemoryWritten();
      Acknowledge(true, reply);
      return true;
    default:
      return false;
  }
}
