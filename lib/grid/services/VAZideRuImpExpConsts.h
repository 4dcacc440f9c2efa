// The texts of the grid export and import formats.
#pragma once

namespace VAZideRuImpExpConsts {

inline constexpr const char* SXLSTooManyRows = "The spreadsheet format holds at most 65536 rows";

}  // namespace VAZideRuImpExpConsts
