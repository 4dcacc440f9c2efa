// The add-ons the data grid offers without depending on them. Export with the clipboard actions
// and the column filter dialog are built on the grid and stand in the library above it, yet the
// grid's indicator menu, its drag of a selection and its filter lists start them. Their library
// fills these hooks when it is linked (services/VAZideRuServicesRegister.cpp); the grid calls
// through them, so the build keeps the grid from including its add-ons.
#pragma once

#include "ui/Clipboard.h"

#include <functional>

class TColumnEh;
class TCustomVAZideRu;

/// What the grid needs of its add-ons; every hook is filled once the add-ons are linked.
struct TVAZideRuAddOnsEh {
  /// A clipboard action on the grid's selection (the whole grid with `isExportAll`).
  using TGridActionProc = std::function<void(TCustomVAZideRu* grid, bool isExportAll)>;
  using TFormatWriteProc = std::function<void(TClipboardFormat format, const QByteArray& bytes)>;

  TGridActionProc CutAction;
  TGridActionProc CopyAction;
  TGridActionProc PasteAction;
  TGridActionProc DeleteAction;
  /// Writes the selection in each of Copy's formats, in Copy's order.
  std::function<void(TCustomVAZideRu* grid, bool isExportAll, const TFormatWriteProc& put)> WriteExportFormats;
  /// Shows the simple-filter dialog for the column; true when it was closed with OK.
  std::function<bool(TColumnEh* column)> StartColumnFilterDialog;
};

/// The process's one set of hooks.
TVAZideRuAddOnsEh& VAZideRuAddOns();
