// GridsEh: form streaming of the base grid's column widths and row heights, and the
// registration of the grid classes, option names and event types that form resources use.
//
// In a form resource "ColWidths" is a plain integer list, one entry per regular column.
// "RowHeights" holds only the rows whose height differs from the default, as (row, height)
// pairs, since a grid may have far more rows than it keeps heights for; the form with one entry
// per regular row, which older resources hold, is still read. Contra columns and rows are laid
// out by the grid's owner at run time and are never streamed.
#include "grid/base/GridsEh.h"

#include "classes/ClassRegistry.h"
#include "classes/Filer.h"
#include "classes/PropertyRegistry.h"
#include "system/ScopeGuard.h"
#include "ui/Forms.h"

namespace {

// Whether the extents differ from the ancestor's (or, without one, whether any were set).
bool ExtentsDiffer(const std::vector<int>& mine, const std::vector<int>* ancestor) {
  if (!ancestor) return !mine.empty();
  return mine != *ancestor;
}

// Reads an extent list. A resource written for more columns or rows than the grid now has
// keeps its extra entries out of the grid instead of failing the whole form.
void ReadExtents(TReader* reader, TCustomGridEh* grid, int count, const std::function<void(int, int)>& set) {
  // The grid's extent is recomputed once, after the list, not once for each entry.
  grid->BeginExtentsUpdate();
  auto end = Finally([grid] { grid->EndExtentsUpdate(); });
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
void DefineExtents(TFiler* filer, TCustomGridEh* grid, const char* name, const int* count, bool differ,
                   const std::function<int(int)>& get, const std::function<void(int, int)>& set) {
  filer->DefineProperty(
      QString::fromLatin1(name), [grid, count, set](TReader* reader) { ReadExtents(reader, grid, *count, set); },
      [count, get](TWriter* writer) {
        writer->WriteListBegin();
        for (int i = 0; i < *count; ++i) writer->WriteInteger(get(i));
        writer->WriteListEnd();
      },
      differ);
}

// Row heights in either stored form: one height per row, or (row, height) pairs.
void ReadRowHeights(TReader* reader, TCustomGridEh* grid) {
  // The row count read earlier from the same resource is the one that counts; entries for rows
  // the grid does not have are passed over.
  const auto set = [grid](long long row, int height) {
    if (row >= 0 && row < grid->GetRowCount()) grid->SetRowHeights(int(row), height);
  };
  // The grid's extent is recomputed once, after the list, not once for each row read.
  grid->BeginExtentsUpdate();
  auto end = Finally([grid] { grid->EndExtentsUpdate(); });
  reader->ReadListBegin();
  for (long long plain = 0; !reader->EndOfList();) {
    if (reader->NextValue() != vaList) {
      set(plain++, reader->ReadInteger());
      continue;
    }
    reader->ReadListBegin();
    const int row = reader->ReadInteger();
    const int height = reader->ReadInteger();
    reader->ReadListEnd();
    set(row, height);
  }
  reader->ReadListEnd();
}

void WriteRowHeights(TWriter* writer, const std::vector<std::pair<int, int>>& rows) {
  writer->WriteListBegin();
  for (const auto& [row, height] : rows) {
    writer->WriteListBegin();
    writer->WriteInteger(row);
    writer->WriteInteger(height);
    writer->WriteListEnd();
  }
  writer->WriteListEnd();
}

}  // namespace

void TCustomGridEh::DefineProperties(TFiler* filer) {
  TCustomControl::DefineProperties(filer);
  if (!FStreaming) return;
  auto* ancestor = dynamic_cast<TCustomGridEh*>(filer->GetAncestor());

  DefineExtents(
      filer, this, "ColWidths", &FColCount, ExtentsDiffer(FColWidths, ancestor ? &ancestor->FColWidths : nullptr),
      [this](int i) { return GetColWidths(i); }, [this](int i, int v) { SetColWidths(i, v); });
  // The rows that differ from the default, compared with the ancestor's; those differ as well
  // when the default they are read against does.
  const std::vector<std::pair<int, int>> rows = FRowHeights.Deviations(FRowCount);
  const bool rowsDiffer = ancestor ? rows != ancestor->FRowHeights.Deviations(ancestor->FRowCount) ||
                                         (!rows.empty() && FDefaultRowHeight != ancestor->FDefaultRowHeight)
                                   : !rows.empty();
  filer->DefineProperty(
      QStringLiteral("RowHeights"), [this](TReader* reader) { ReadRowHeights(reader, this); },
      [rows](TWriter* writer) { WriteRowHeights(writer, rows); }, rowsDiffer);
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
