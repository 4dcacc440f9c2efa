// Fuzz target: the filter parser must turn any text into a tree or a database error, never a
// crash, a hang or unbounded recursion.
#include "db/FilterParser.h"

#include "db/DBErrors.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const String text = String::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const TFilterOptions options = size % 2 ? TFilterOptions{foCaseInsensitive} : TFilterOptions{};
  const TParserOptions parser = size % 3 ? TParserOptions{poExtSyntax} : TParserOptions{poExtSyntax, poAggregate};
  try {
    TExprParser p(nullptr, text, options, parser);
    if (p.Root()) (void)p.Root()->Dump();
  } catch (const EDatabaseError&) {
  }
  return 0;
}
