// The texts of the grid's find dialog and simple-filter dialog that their code writes; their
// captions, labels and fixed list entries are in their form resources. The operator names of the
// simple filter are string-table texts (LibConstsEh.h).
#pragma once

namespace VAZideRuDlgsConsts {

inline constexpr const char* SAllColumns = "<All>";
// A form resource of the library that lacks one of the controls its class works with.
inline constexpr const char* SFormResourceMissing = "The form resource %s has no component %s";

}  // namespace VAZideRuDlgsConsts
