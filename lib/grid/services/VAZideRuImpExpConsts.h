// The texts of the grid export and import formats.
#pragma once

namespace VAZideRuImpExpConsts {

inline constexpr const char* SXLSTooManyRows = "The spreadsheet format holds at most 65536 rows";
// The import's format errors name the routine that found them, then the string-table text:
// %1 the importer's class name.
inline constexpr const char* STextFormatErrorAt = "%1.CheckState: %2";
inline constexpr const char* SVCLDBIFFormatErrorAt = "TVAZideRuImportAsVCLDBIF.ReadPrefix: %1";

}  // namespace VAZideRuImpExpConsts
