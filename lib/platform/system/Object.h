// TObject: the root of the class library's classes. It gives every object a class name
// (taken from the C++ type, so subclasses need not repeat it) and a virtual destructor.
#pragma once

#include "system/String.h"

#include <functional>
#include <typeinfo>

class TObject {
public:
  TObject() = default;
  virtual ~TObject();
  TObject(const TObject&) = default;
  TObject& operator=(const TObject&) = default;

  /// The class name of the most derived class, e.g. "TStringList".
  virtual String ClassName() const;
  /// True when this object is an instance of T or of a class derived from it.
  template <class T>
  bool InheritsFrom() const { return dynamic_cast<const T*>(this) != nullptr; }
};

/// The demangled name of a C++ type, used for class names.
String TypeNameOf(const std::type_info& type);

/// Deletes the object and clears the pointer first, so that nothing can reach a dying object.
template <class T>
void FreeAndNil(T*& object) {
  T* old = object;
  object = nullptr;
  delete old;
}

using TNotifyEvent = std::function<void(TObject* sender)>;
