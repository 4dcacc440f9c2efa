// The simulator's request log: one line for every request the station receives, written and
// flushed as it arrives, so that a test (or an engineer watching with tail -f) sees what the
// program sent and when, without taking part in the line.
//
// Line format, fields separated by one blank:
//   TIME KIND ADDRESS COUNT [DATA] [no-answer]
// TIME     monotonic clock (CLOCK_MONOTONIC) in milliseconds, three decimals, when the request's
//          first byte arrived
// KIND     hello, read-ram, read-eeprom, write-eeprom, read-flash, write-flash, erase-flash
// ADDRESS  the station byte address, 0x and four hex digits (RAM and FLASH frames carry word
//          addresses: they are given here as byte addresses); the argument byte for hello
// COUNT    as the request carries it: words for read-ram and read-flash, bytes for read-eeprom,
//          write-eeprom and write-flash; "-" for hello and erase-flash
// DATA     writes only: the data bytes in upper-case hex, no separators
// no-answer  the station gave no reply (silence fault, a garbled data block, a cut write)
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// One complete request as the station received it.
struct TSimRequest {
  double AtMs = 0;
  uint8_t Command = 0;
  uint32_t Address = 0;
  int Count = -1;  // -1: the request has no count
  std::vector<uint8_t> Data;
  bool Answered = true;
};

// The log line of a request, without the line end.
std::string FormatSimRequest(const TSimRequest& request);
// The KIND word of a command byte ("read-ram"); "unknown" for any other byte.
const char* SimRequestKind(uint8_t command);

class TSimRequestLog {
public:
  TSimRequestLog() = default;
  ~TSimRequestLog() { Close(); }
  TSimRequestLog(const TSimRequestLog&) = delete;
  TSimRequestLog& operator=(const TSimRequestLog&) = delete;

  // Creates the file anew (a log is of one run); false with a reason.
  bool Open(const std::string& path, std::string& error);
  bool IsOpen() const { return FFile != nullptr; }
  // Appends one line and flushes it; a failed write is reported once on standard error.
  void Write(const TSimRequest& request);
  void Close();

private:
  FILE* FFile = nullptr;
  std::string FPath;
  bool FWriteFailed = false;
};
