// Formatting and writing of the simulator's request log.
#include "SimRequestLog.h"

#include <cerrno>
#include <cstring>

// Maps a command byte to its KIND word; 0x03 has no case and, like any unlisted byte, gives
// "unknown".
const char* SimRequestKind(uint8_t command) {
  switch (command) {
    case 0x01: return "hello";
    case 0x02: return "read-ram";
    case 0x04: return "read-eeprom";
    case 0x05: return "write-eeprom";
    case 0x06: return "read-flash";
    case 0x07: return "write-flash";
    case 0x08: return "erase-flash";
    default: return "unknown";
  }
}

std::string FormatSimRequest(const TSimRequest& request) {
  char head[96];
  // The request with AtMs 12.5, command 0x02, address 0x40 and count 8 starts "12.500 read-ram
  // 0x0040 8".
  std::snprintf(head, sizeof head, "%.3f %s 0x%04X ", request.AtMs, SimRequestKind(request.Command),
                static_cast<unsigned>(request.Address));
  std::string line = head;
  line += request.Count < 0 ? std::string("-") : std::to_string(request.Count);
  if (request.Command == 0x05 || request.Command == 0x07) {
    static const char kHex[] = "0123456789ABCDEF";
    line += ' ';
    // Each byte becomes two upper-case hex digits, high nibble first, so 0x3A writes "3A".
    for (uint8_t b : request.Data) {
      line += kHex[b >> 4];
      line += kHex[b & 0x0F];
    }
  }
  if (!request.Answered)
    line += " no-answer";
  return line;
}

bool TSimRequestLog::Open(const std::string& path, std::string& error) {
  Close();
  // Mode "w" truncates the log of an earlier run; "e" sets close-on-exec on the descriptor.
  FFile = std::fopen(path.c_str(), "we");
  if (!FFile) {
    error = "cannot create the request log " + path + ": " + std::strerror(errno);
    return false;
  }
  FPath = path;
  FWriteFailed = false;
  return true;
}

void TSimRequestLog::Write(const TSimRequest& request) {
  if (!FFile)
    return;
  std::string line = FormatSimRequest(request) + "\n";
  // Flushing each line lets a reader see it at once; a failure of either call counts.
  bool ok = std::fputs(line.c_str(), FFile) >= 0 && std::fflush(FFile) == 0;
  // Later lines are still attempted, but only the first failure per opened file reaches stderr.
  if (!ok && !FWriteFailed) {
    FWriteFailed = true;
    std::fprintf(stderr, "station-sim: cannot write the request log %s: %s\n", FPath.c_str(), std::strerror(errno));
  }
}

void TSimRequestLog::Close() {
  if (FFile)
    std::fclose(FFile);
  // FFile is left null, so the destructor's later Close does nothing.
  FFile = nullptr;
}
