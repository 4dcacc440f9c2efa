// Streams a published object through a component stream and reads it back into another object,
// the way form resources carry objects inside their owners: the round trip of property tests.
#pragma once

#include "classes/Filer.h"
#include "classes/Streams.h"

/// The stored published properties of Object as a component stream.
inline QByteArray WritePropsOf(TPersistent* object) {
  TMemoryStream out;
  {
    TWriter w(&out);
    w.WriteProperties(object);
    w.WriteListEnd();
  }
  return out.ToByteArray();
}

/// Reads properties written by WritePropsOf into Object.
inline void ReadPropsInto(const QByteArray& bytes, TPersistent* object) {
  TMemoryStream in;
  in.Write(bytes.constData(), bytes.size());
  in.SetPosition(0);
  TReader r(&in);
  while (!r.EndOfList()) r.ReadProperty(object);
  r.ReadListEnd();
}
