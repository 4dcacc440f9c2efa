// GridsEh: form streaming of the base grid's column widths and row heights, and the
// registration of the grid classes, option names and event types that form resources use.
//
// The extents live in lists whose first element is the last valid index (see GridsEh.h); in a
// form resource they appear as two plain integer lists, "ColWidths" and "RowHeights", holding
// one entry per regular column or row. Contra columns and rows are laid out by the grid's
// owner at run time and are never streamed.
#include "classes/ClassRegistry.h"
#include "classes/Filer.h"
#include "classes/PropertyRegistry.h"
#include "grid/GridsEh.h"
#include "ui/Forms.h"

namespace {

// Whether the extents differ from the ancestor's (or, without one, whether any were set).
bool ExtentsDiffer(const std::vector<int>& Mine, const std::vector<int>* Ancestor) {
  if (!Ancestor) return !Mine.empty();
  return Mine != *Ancestor;
}

// Reads an extent list. A resource written for more columns or rows than the grid now has
// keeps its extra entries out of the grid instead of failing the whole form.
void ReadExtents(TReader* Reader, int Count, const std::function<void(int, int)>& Set) {
  Reader->ReadListBegin();
  for (int i = 0; !Reader->EndOfList(); ++i) {
    int value = Reader->ReadInteger();
    if (i < Count) Set(i, value);
  }
  Reader->ReadListEnd();
}

// One extent list as a defined property: *Count integers read by Get, read back through Set.
// The count is read when the value is, so that a column count read earlier from the same
// resource is the one that counts.
void DefineExtents(TFiler* Filer, const char* Name, const int* Count, const std::vector<int>& Mine,
                   const std::vector<int>* Ancestor, const std::function<int(int)>& Get,
                   const std::function<void(int, int)>& Set) {
  Filer->DefineProperty(
      QString::fromLatin1(Name), [Count, Set](TReader* Reader) { ReadExtents(Reader, *Count, Set); },
      [Count, Get](TWriter* Writer) {
        Writer->WriteListBegin();
        for (int i = 0; i < *Count; ++i) Writer->WriteInteger(Get(i));
        Writer->WriteListEnd();
      },
      ExtentsDiffer(Mine, Ancestor));
}

}  // namespace

void TCustomGridEh::DefineProperties(TFiler* Filer) {
  TCustomControl::DefineProperties(Filer);
  if (!streaming_) return;
  auto* ancestor = dynamic_cast<TCustomGridEh*>(Filer->GetAncestor());

  DefineExtents(Filer, "ColWidths", &colCount_, colWidths_, ancestor ? &ancestor->colWidths_ : nullptr,
                [this](int i) { return GetColWidths(i); }, [this](int i, int v) { SetColWidths(i, v); });
  DefineExtents(Filer, "RowHeights", &rowCount_, rowHeights_, ancestor ? &ancestor->rowHeights_ : nullptr,
                [this](int i) { return GetRowHeights(i); }, [this](int i, int v) { SetRowHeights(i, v); });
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
  RegisterClass<TDrawGridEh>();
}

namespace {
const bool GGridsEhRegistered = (RegisterGridsEhClasses(), true);
}  // namespace
