// Internal to the Variant implementation: the array store and the raising helpers shared by
// its source files.
#pragma once

#include "system/Variant.h"

#include <vector>

struct Variant::ArrayData {
  std::vector<int> Low;   // per dimension
  std::vector<int> High;  // per dimension
  TVarType ElementType = varVariant;
  std::vector<Variant> Items;  // the first dimension varies fastest, so the last one can grow
};

namespace variant_detail {

[[noreturn]] void RaiseCast(TVarType from, TVarType to);
[[noreturn]] void RaiseOverflow(TVarType from, TVarType to);
bool IsSignedIntType(TVarType t);
bool IsUnsignedIntType(TVarType t);
bool IsIntType(TVarType t);
bool IsFloatType(TVarType t);
bool IsStringType(TVarType t);
/// The initial value of an array element of the given type.
Variant DefaultOfType(TVarType t);

}  // namespace variant_detail
