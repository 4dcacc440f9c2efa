// GridsEh: form streaming of the base grid's column widths and row heights, and the
// registration of the grid classes, option names and event types that form resources use.
//
// The extents live in lists whose first element is the last valid index (see GridsEh.h); in a
// form resource they appear as two plain integer lists, "ColWidths" and "RowHeights", holding
// one entry per regular column or row. Contra columns and rows are laid out by the grid's
// owner at run time and are never streamed.
#include "grid/base/GridsEh.h"

#include "classes/ClassRegistry.h"
#include "classes/Filer.h"
#include "classes/PropertyRegistry.h"
#include "ui/Forms.h"

namespace {

// Whether the extents differ from the ancestor's (or, without one, whether any were set).
bool ExtentsDiffer(const std::vector<int>& mine, const std::vector<int>* ancestor) {
  if (!ancestor) return !mine.empty();
  return mine != *ancestor;
}

// Reads an extent list. A resource written for more columns or rows than the grid now has
// keeps its extra entries out of the grid instead of failing the whole form.
void ReadExtents(TReader* reader, int count, const std::function<void(int, int)>& set) {
  reader->ReadListBegin();
  for (int i = 0; !reader->EndOfList(); ++i) {
    int value = reader->ReadInteger();
    if (i < count) set(i, value);
  }
  reader->ReadListEnd();
}

// One extent list as a defined property: *Count integers read by Get, read back through Set.
// The count is read when the value is, so that a column count read earlier from the same
// resource is the one that counts.
void DefineExtents(TFiler* filer, const char* name, const int* count, bool differ, const std::function<int(int)>& get,
                   const std::function<void(int, int)>& set) {
  filer->DefineProperty(
      QString::fromLatin1(name), [count, set](TReader* reader) { ReadExtents(reader, *count, set); },
      [count, get](TWriter* writer) {
        writer->WriteListBegin();
        for (int i = 0; i < *count; ++i) writer->WriteInteger(get(i));
        writer->WriteListEnd();
      },
      differ);
}

}  // namespace

void TCustomGridEh::DefineProperties(TFiler* filer) {
  TCustomControl::DefineProperties(filer);
  if (!FStreaming) return;
  auto* ancestor = dynamic_cast<TCustomGridEh*>(filer->GetAncestor());

  DefineExtents(filer, "ColWidths", &FColCount, ExtentsDiffer(FColWidths, ancestor ? &ancestor->FColWidths : nullptr),
                [this](int i) { return GetColWidths(i); }, [this](int i, int v) { SetColWidths(i, v); });
  // Row heights are held sparsely; the filer compares them as the full list they stand for, which
  // is made only to compare with an ancestor's: a grid may have far more rows than it keeps.
  auto rowList = [](const TCustomGridEh* grid) {
    return grid->FRowHeights.IsAssigned() ? grid->FRowHeights.ToVector(grid->GetFullRowCount(), grid->FDefaultRowHeight)
                                          : std::vector<int>();
  };
  const bool rowsDiffer = ancestor ? rowList(this) != rowList(ancestor) : FRowHeights.IsAssigned();
  DefineExtents(filer, "RowHeights", &FRowCount, rowsDiffer, [this](int i) { return GetRowHeights(i); },
                [this](int i, int v) { SetRowHeights(i, v); });
}

// ---- registration ----

void RegisterGridsEhClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterUiClasses();
  RegisterSetNames<TGridOption>({"goFixedVertLine", "goFixedHorzLine", "goVertLine", "goHorzLine", "goRangeSelect",
                                 "goDrawFocusSelected", "goRowSizing", "goColSizing", "goRowMoving", "goColMoving",
                                 "goEditing", "goTabs", "goRowSelect", "goAlwaysShowEditor", "goThumbTracking",
                                 "goExtendVertLines"});
  RegisterEventType<TObject*, int, int>();
  RegisterEventType<TObject*, int, int, const TRect&, TGridDrawState>();
  RegisterEventType<TObject*, int, int, String&>();
  RegisterEventType<TObject*, int, int, const String&>();
  RegisterEventType<TObject*, int, int, bool&>();
  RegisterEventType<TObject*, TShiftState, TPoint, bool&>();
  // The drag and dock events of the drawn grid; the platform publishes no drag property itself.
  RegisterEnumNames<TDragMode>({"dmManual", "dmAutomatic"});
  RegisterEnumNames<TDragKind>({"dkDrag", "dkDock"});
  RegisterEventType<TObject*, TDragObject*, int, int>();
  RegisterEventType<TObject*, TDragObject*, int, int, TDragState, bool&>();
  RegisterEventType<TObject*, TObject*, int, int>();
  RegisterEventType<TObject*, TDragObject*>();
  RegisterEventType<TObject*, TDragObject*&>();
  RegisterClass<TDrawGridEh>();
}

namespace {
const bool kGGridsEhRegistered = (RegisterGridsEhClasses(), true);
}  // namespace
