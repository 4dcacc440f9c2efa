// Fuzz target: arbitrary bytes as a text form resource. Reading must either build a tree
// or raise the library's exception; it must never crash or leak.
#include "TestComponents.h"
#include "classes/FormResource.h"
#include "system/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool registered = (RegisterTestClasses(), true);
  (void)registered;
  // The test classes record every Loaded call; one input's record is all a run needs.
  LoadedLog().clear();
  const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
  try {
    std::unique_ptr<TComponent> root(ReadComponentText(text, QStringLiteral("fuzz.txt"), nullptr));
    // Whatever was read must write back and convert without failing.
    QByteArray again = WriteComponentText(root.get());
    ObjectTextToBinary(again, QStringLiteral("again"));
  } catch (const Exception&) {
  }
  try {
    ObjectBinaryToText(ObjectTextToBinary(text, QStringLiteral("fuzz.txt")), QStringLiteral("fuzz.bin"));
  } catch (const Exception&) {
  }
  return 0;
}
