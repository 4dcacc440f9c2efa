// Tests of the toolbox's published objects: their properties written to a component stream and
// read back into another object, the way form resources carry them inside their owners.
#pragma once

#include "classes/Filer.h"
#include "classes/Streams.h"

/// The stored published properties of Object as a component stream.
inline QByteArray WritePropsOf(TPersistent* Object) {
  TMemoryStream out;
  {
    TWriter w(&out);
    w.WriteProperties(Object);
    w.WriteListEnd();
  }
  return out.ToByteArray();
}

/// Reads properties written by WritePropsOf into Object.
inline void ReadPropsInto(const QByteArray& Bytes, TPersistent* Object) {
  TMemoryStream in;
  in.Write(Bytes.constData(), Bytes.size());
  in.SetPosition(0);
  TReader r(&in);
  while (!r.EndOfList()) r.ReadProperty(Object);
  r.ReadListEnd();
}
