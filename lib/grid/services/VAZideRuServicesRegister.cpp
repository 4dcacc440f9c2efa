// Fills the data grid's hooks with the add-ons of this folder when the library is linked: the
// clipboard actions and Copy's formats (VAZideRuImpExp), the column filter dialog and the find
// dialog. The "grid" target links this folder whole, so this runs in every program with a grid.
#include "grid/datagrid/VAZideRuAddOns.h"
#include "grid/services/VAZideRuFindDlgs.h"
#include "grid/services/VAZideRuImpExp.h"
#include "grid/services/VAZideRuSimpleFilterDlg.h"

namespace {

bool RegisterVAZideRuServices() {
  TVAZideRuAddOnsEh& addOns = VAZideRuAddOns();
  addOns.CutAction = VAZideRu_DoCutAction;
  addOns.CopyAction = VAZideRu_DoCopyAction;
  addOns.PasteAction = VAZideRu_DoPasteAction;
  addOns.DeleteAction = VAZideRu_DoDeleteAction;
  addOns.WriteExportFormats = WriteVAZideRuExportFormats;
  addOns.StartColumnFilterDialog = StartVAZideRuColumnFilterDialog;
  InitVAZideRuFindDlgsUnit();
  return true;
}

[[maybe_unused]] const bool kVAZideRuServicesRegistered = RegisterVAZideRuServices();

}  // namespace
