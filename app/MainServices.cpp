// The logged boxes, the program's exit and the block checksum (see MainServices.h).
#include "app/MainServices.h"

#include "ui/Dialogs.h"
#include "ui/Forms.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// The handler lives in a function-local static, so it exists on first use whatever order other
// static objects are built in; it stays empty until SetExitHandler stores one.
std::function<void(int)>& ExitHandler() {
  static std::function<void(int)> handler;
  return handler;
}

// Carriage returns are dropped and line feeds become spaces, so "a\r\nb" is logged as "Caption: a
// b" on one line.
void LogLine(const String& caption, const String& text) {
  // One line per box, even for texts that hold line breaks.
  String line = caption + QStringLiteral(": ") + text;
  line.replace(QLatin1Char('\r'), QString());
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  std::fprintf(stderr, "%s\n", line.toUtf8().constData());
  std::fflush(stderr);
}

}  // namespace

void LogEveryMessageBox() {
  // The log is installed only when none is present yet, so an existing log is kept and repeated
  // calls cost nothing.
  if (!HasMessageBoxLog()) SetMessageBoxLog(LogLine);
}

void ExitProgram(int code) {
  // With no handler the process ends here; with one, the handler runs and EProgramExit is thrown,
  // so the function never returns.
  if (!ExitHandler()) std::exit(code);
  ExitHandler()(code);
  throw EProgramExit(code);
}

void SetExitHandler(std::function<void(int)> handler) { ExitHandler() = std::move(handler); }

int ShowBox(const String& text, const String& caption, int flags) {
  LogEveryMessageBox();
  return MessageBox(nullptr, text, caption, flags);
}

void ShowMessageLogged(const String& text) {
  LogEveryMessageBox();
  ShowMessage(text);
}

uint16_t WordAt(const uint8_t* bytes, int at) { return uint16_t(bytes[at] | (bytes[at + 1] << 8)); }

void PutWord(uint8_t* bytes, int at, uint32_t value) {
  bytes[at] = uint8_t(value & 0xFF);
  bytes[at + 1] = uint8_t((value >> 8) & 0xFF);
}

// The sum wraps modulo 65536. Example: bytes {1, 2} give 3, and 3 ^ 0xA3E5 = 0xA3E6.
uint16_t BlockChecksum(const uint8_t* record, int count) {
  uint16_t sum = 0;
  for (int i = 0; i < count; ++i) sum = uint16_t(sum + record[i]);
  return uint16_t(sum ^ 0xA3E5);
}

bool BlockChecksumMatches(const uint8_t* record, int count) {
  // The stored checksum is read at record[count], so the buffer must hold count + 2 bytes.
  return BlockChecksum(record, count) == WordAt(record, count);
}
