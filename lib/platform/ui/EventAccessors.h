// Accessors of published events: the property registry reads and writes event members
// (std::function values) through a getter and a setter named after the event.
#pragma once

#define PUBLISHED_EVENT_ACCESSORS(Type, Name)                 \
  Type Get##Name() const { return Name; }                     \
  void Set##Name(const Type& Value) { Name = Value; }
