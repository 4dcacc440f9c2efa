// Fuzz target: arbitrary bytes as binary component-stream values (the DefineProperties data
// of in-memory tables) and as a whole binary component stream.
#include "classes/Filer.h"
#include "classes/FormResource.h"
#include "classes/Streams.h"
#include "system/Exceptions.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  try {
    TMemoryStream in;
    in.LoadFromBytes(bytes);
    in.SetStreamName(QStringLiteral("fuzz"));
    TReader reader(&in);
    // Read values until the stream ends, as a records list would.
    while (in.GetPosition() < in.GetSize()) {
      if (reader.NextValue() == vaList) {
        reader.ReadListBegin();
        while (!reader.EndOfList()) reader.ReadVariant();
        reader.ReadListEnd();
      } else {
        Variant v = reader.ReadVariant();
        TMemoryStream out;
        TWriter writer(&out);
        writer.WriteVariant(v);
      }
    }
  } catch (const Exception&) {
  }
  try {
    TMemoryStream in;
    in.LoadFromBytes(bytes);
    TReader reader(&in);
    while (in.GetPosition() < in.GetSize()) reader.SkipValue();
  } catch (const Exception&) {
  }
  try {
    ObjectBinaryToText(bytes, QStringLiteral("fuzz.bin"));
  } catch (const Exception&) {
  }
  return 0;
}
