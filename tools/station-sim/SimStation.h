// The station's side of the protocol: takes the received bytes one by one, recognises the
// hello frame and the six requests, answers them from the memory model and applies the
// injected faults.
//
// A frame whose bytes are more than 50 ms apart (kSimFrameGapMs), or whose checksum is wrong, is
// dropped as the station's receiver would drop it; the next byte starts a new frame.
#pragma once

#include "SimMemory.h"
#include "SimRequestLog.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class TSimFault { Silence, BadChecksum, BadAck, Slow, EraseFail, WriteFail };
inline constexpr int kSimFaultCount = 6;
inline constexpr double kSimFrameGapMs = 50;

// Option and command names of the faults: "silence", "bad-checksum", "bad-ack", "slow",
// "erase-fail", "write-fail".
const char* SimFaultName(TSimFault fault);
bool ParseSimFault(const std::string& name, TSimFault& fault);

struct TSimReply {
  std::vector<uint8_t> Bytes;
  int GapMs = 0;  // pause between two bytes; 0 sends them as fast as the line allows
};

// Counters of what the station has seen, for tests and the status command.
struct TSimCounters {
  unsigned Frames = 0;        // complete, well-formed frames
  unsigned Dropped = 0;       // frames dropped for a bad checksum or a gap
  unsigned Erases = 0;
  unsigned Writes = 0;
};

class TSimStation {
public:
  explicit TSimStation(TSimMemory& memory) : FMemory(memory) {}

  // One byte from the line at time nowMs (any monotonic millisecond clock). Returns true when it
  // completes a request that gets an answer, which is then in reply.
  bool Receive(uint8_t byte, double nowMs, TSimReply& reply);

  // count > 0: the next count requests it applies to; -1: until cleared; 0: off.
  void SetFault(TSimFault fault, int count) { FFaults[static_cast<int>(fault)] = count; }
  int GetFault(TSimFault fault) const { return FFaults[static_cast<int>(fault)]; }
  // The next FLASH or EEPROM write stops after bytes data bytes, unacknowledged: a power cut.
  void CutNextWrite(int bytes) { FCutAfter = bytes; }
  int GetCutAfter() const { return FCutAfter; }
  // Spoils one record byte of a checksummed block so that its checksum fails.
  bool CorruptBlock(const std::string& name);
  // A pulled cable: nothing is received or answered until reconnected.
  void SetDisconnected(bool disconnected);
  bool IsDisconnected() const { return FDisconnected; }
  void ClearFaults();

  const TSimCounters& Counters() const { return FStats; }
  // The pause between two bytes that ends a frame; 0: no pause does.
  void SetFrameGapMs(double gapMs) { FFrameGapMs = gapMs; }

  // Called after every change of EEPROM or FLASH (to save the image).
  std::function<void()> OnMemoryWritten;
  // Called for every complete request, answered or not (the request log).
  std::function<void(const TSimRequest&)> OnRequest;

private:
  bool Complete(TSimReply& reply);
  bool Take(TSimFault fault);
  int FrameLength() const;
  void Answer(const std::vector<uint8_t>& data, TSimReply& reply);
  void Acknowledge(bool done, TSimReply& reply);
  bool ApplyWrite(bool flash, uint32_t address, const uint8_t* data, int count);
  TSimRequest DescribeFrame(bool answered) const;

  TSimMemory& FMemory;
  std::vector<uint8_t> FFrame;
  double FLastByteMs = 0;
  double FFrameGapMs = kSimFrameGapMs;
  double FFrameStartMs = 0;
  int FFaults[kSimFaultCount] = {};
  int FCutAfter = -1;
  bool FDisconnected = false;
  TSimCounters FStats;
};
