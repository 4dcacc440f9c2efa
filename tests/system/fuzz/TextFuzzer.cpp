// Fuzzes the readers and pattern interpreters that take text from files and users:
// FormatFloat and FormatDateTime patterns (display formats in form resources), Format
// directives, and the number and date readers. They must never crash, hang or read out of bounds.
#include "system/DateTime.h"
#include "system/Exceptions.h"
#include "system/Format.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9) return 0;
  double number = 0;
  std::memcpy(&number, data, sizeof number);
  const String text = String::fromUtf8(reinterpret_cast<const char*>(data + 8), int(size - 8));
  try {
    FormatFloat(text, number);
  } catch (const Exception&) {
  }
  try {
    FormatDateTime(text, TDateTime(number));
  } catch (const Exception&) {
  }
  try {
    Format(text, {1, number, text, 2LL});
  } catch (const Exception&) {
  }
  double parsed = 0;
  TryStrToFloat(text, parsed);
  TDateTime date;
  TryStrToDateTime(text, date);
  int integer = 0;
  TryStrToInt(text, integer);
  return 0;
}
