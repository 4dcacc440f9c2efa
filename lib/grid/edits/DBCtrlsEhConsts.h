// The texts of the data-aware edit controls and the calculator: errors raised by the date-time
// edit's format, by programmatic date texts and by in-place hosting, and the calculator's keys.
#pragma once

namespace DBCtrlsEhConsts {

inline constexpr const char* SElementTooLong = "Element in EditFormat: \"%s\" is too long. Pos: %d";
inline constexpr const char* SInvalidElementLength = "Invalid datetime format element length: \"%s\"";
inline constexpr const char* SDuplicatingElement = "Duplicating datetime format element: \"%s\"";
inline constexpr const char* SInvalidDateTime = "Invalid datetime: \"%s\"";
inline constexpr const char* SInplaceHolderRequired =
    "InplaceEditHolder have to support IInplaceEditHolderEh interface";

// The calculator's display and equal key.
inline constexpr const char* SCalcError = "Error";
inline constexpr const char* SCalcOk = "Ok";
inline constexpr const char* SCalcEqual = "=";
inline constexpr const char* SCalcPartMissing = "The calculator's form resource has no component %s";

}  // namespace DBCtrlsEhConsts
