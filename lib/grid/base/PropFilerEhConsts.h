// The texts the property filer raises: empty names, a target that is no collection, a
// misspelt property, and a property that could not be read (%1 the owner, %2 the dot, %3 the
// path, %4 the reason).
#pragma once

namespace PropFilerEhConsts {
inline constexpr const char* SComponentNameIsEmpty = "Component name is empty.";
inline constexpr const char* SPropertyNameIsEmpty = "Property name is empty.";
inline constexpr const char* SNotCollection = "Component type is not Collection.";
inline constexpr const char* SInvalidPropertyName = "Invalide property name: ";  // the misspelling is the given text
inline constexpr const char* SErrorReading = "Error reading %1%2%3: %4";
}  // namespace PropFilerEhConsts

