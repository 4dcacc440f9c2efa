// The texts of the base grid's errors: the grid operation errors (EInvalidGridOperationEh, raised
// through InvalidOpEh) and the general exceptions of its contra cells.
#pragma once

// The names are those the library's callers use.
inline constexpr const char* SGridIndexOutOfRangeEh = "Grid index out of range";
inline constexpr const char* STooManyDeletedEh = "Too many rows or columns deleted";
inline constexpr const char* SGridTooLargeEh = "Grid too large for operation";
inline constexpr const char* SFixedColTooBigEh = "Fixed column count must be less than column count";
inline constexpr const char* SFixedRowTooBigEh = "Fixed row count must be less than row count";
// Given texts: they name the fields, not the properties.
inline constexpr const char* SContraColCountNegativeEh = "FContraColCount can not be negative.";
inline constexpr const char* SContraRowCountNegativeEh = "FContraRowCount can not be negative.";
