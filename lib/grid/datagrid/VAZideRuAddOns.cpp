// The hooks through which the grid reaches its add-ons (see VAZideRuAddOns.h).
#include "grid/datagrid/VAZideRuAddOns.h"

TVAZideRuAddOnsEh& VAZideRuAddOns() {
  // Filled during static initialisation of the add-ons' library, so it is made on first use.
  static TVAZideRuAddOnsEh addOns;
  return addOns;
}
