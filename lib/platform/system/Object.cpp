// TObject's class name comes from the C++ type, demangled, so classes need not repeat it.
#include "system/Object.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

TObject::~TObject() = default;

String TObject::ClassName() const { return TypeNameOf(typeid(*this)); }

String TypeNameOf(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  if (status != 0 || !name) return String::fromLatin1(type.name());
  return String::fromLatin1(name.get());
}
