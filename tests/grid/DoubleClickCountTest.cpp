// One double click, delivered as the desktop delivers it (press, release, double-click press,
// release, each to the widget under the mouse), reports OnDblClick exactly once on every control
// of the library that takes double clicks: the edits, the combo and lookup boxes, both grids and
// the grids' cell editors (which pass it to their grid). The check box takes no double clicks:
// its two clicks toggle it twice.
#include "ClickTestSupport.h"
#include "DoubleClickTestSupport.h"
#include "EditTestSupport.h"
#include "grid/base/GridsEh.h"
#include "grid/edits/DBCtrlsEh.h"
#include "grid/services/DBLookupEh.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

/// Where the double click lands and whose OnDblClick counts it.
struct TDblClickTarget {
  TControl* Counted = nullptr;
  TWinControl* Window = nullptr;
  QPoint At;
};

/// The data the controls show: the grid table's records and a list of cities.
struct TDblClickSources {
  TDataSource* Records;
  TDataSource* Cities;
};

struct TDblClickCase {
  const char* Name;
  std::function<TDblClickTarget(TForm*, const TDblClickSources&)> Make;
  int DblClicks;
};

/// An edit of the family, hit on its text (left of any button).
template <class T>
TDblClickTarget OnEdit(TForm* form) {
  auto* edit = Place<T>(form, 10, 10, 160, 22);
  return {edit, edit, QPoint(12, 8)};
}

/// A word-wrapping edit, whose text view's viewport takes the mouse.
TDblClickTarget OnWrappingEdit(TForm* form) {
  auto* edit = Place<TDBEditEh>(form, 10, 10, 160, 22);
  edit->SetWordWrap(true);
  return {edit, edit, QPoint(12, 8)};
}

/// A lookup box, a plain text edit without a list source, else showing the list's Text by Code.
TDblClickTarget OnLookupBox(TForm* form, TDBLookupComboboxEhStyle style, TDataSource* list) {
  auto* box = Place<TDBLookupComboboxEh>(form, 10, 10, 160, 22);
  box->SetStyle(style);
  if (list) {
    box->SetListSource(list);
    box->SetKeyField(QStringLiteral("Code"));
    box->SetListField(QStringLiteral("Text"));
  }
  return {box, box, QPoint(12, 8)};
}

/// The control takes the focus, as the window the user works in has it.
bool FocusNow(TWinControl* control) {
  control->SetFocus();
  return SpinUntil([control] { return control->Focused(); });
}

TDblClickTarget OnDrawGrid(TForm* form) {
  auto* grid = Place<TDrawGridEh>(form, 10, 10, 300, 200);
  const TRect cell = grid->CellRect(2, 2);
  return {grid, grid, QPoint(cell.Left + 5, cell.Top + 5)};
}

TDblClickTarget OnDataGrid(TForm* form, TDataSource* source) {
  auto* grid = Place<TVAZideRu>(form, 10, 10, 400, 250);
  grid->SetDataSource(source);
  const TRect cell = grid->CellRect(2, grid->GetTopDataOffset() + 1);
  return {grid, grid, QPoint(cell.Left + 5, cell.Top + 5)};
}

/// The grid's cell editor, open over the current cell.
TDblClickTarget OnEditorOf(TCustomGridEh* grid) {
  EXPECT_TRUE(FocusNow(grid));
  grid->SetEditorMode(true);
  TInplaceEdit* editor = grid->InplaceEditor();
  EXPECT_TRUE(editor && SpinUntil([editor] { return editor->HandleAllocated() && editor->Widget()->isVisible(); }));
  return {grid, editor, QPoint(5, 5)};
}

TDblClickTarget OnDrawGridEditor(TForm* form) {
  auto* grid = Place<TDrawGridEh>(form, 10, 10, 300, 200);
  grid->SetOptions(grid->GetOptions() + TGridOptions{goEditing});
  return OnEditorOf(grid);
}

TDblClickTarget OnDataGridEditor(TForm* form, TDataSource* source) {
  auto* grid = Place<TVAZideRu>(form, 10, 10, 400, 250);
  grid->SetDataSource(source);
  return OnEditorOf(grid);
}

const TDblClickCase kCases[] = {
    {"TDBEditEh", [](TForm* f, const TDblClickSources&) { return OnEdit<TDBEditEh>(f); }, 1},
    {"TDBEditEh, word wrap", [](TForm* f, const TDblClickSources&) { return OnWrappingEdit(f); }, 1},
    {"TDBDateTimeEditEh", [](TForm* f, const TDblClickSources&) { return OnEdit<TDBDateTimeEditEh>(f); }, 1},
    {"TDBNumberEditEh", [](TForm* f, const TDblClickSources&) { return OnEdit<TDBNumberEditEh>(f); }, 1},
    {"TDBComboBoxEh", [](TForm* f, const TDblClickSources&) { return OnEdit<TDBComboBoxEh>(f); }, 1},
    {"TDBLookupComboboxEh without a list",
     [](TForm* f, const TDblClickSources&) { return OnLookupBox(f, csDropDownListEh, nullptr); }, 1},
    {"TDBLookupComboboxEh, free text",
     [](TForm* f, const TDblClickSources& s) { return OnLookupBox(f, csDropDownEh, s.Cities); }, 1},
    // The list style's window takes no mouse messages of its own, double clicks included.
    {"TDBLookupComboboxEh, list style",
     [](TForm* f, const TDblClickSources& s) { return OnLookupBox(f, csDropDownListEh, s.Cities); }, 0},
    {"TDrawGridEh", [](TForm* f, const TDblClickSources&) { return OnDrawGrid(f); }, 1},
    {"TVAZideRu", [](TForm* f, const TDblClickSources& s) { return OnDataGrid(f, s.Records); }, 1},
    {"TDrawGridEh's cell editor", [](TForm* f, const TDblClickSources&) { return OnDrawGridEditor(f); }, 1},
    {"TVAZideRu's cell editor", [](TForm* f, const TDblClickSources& s) { return OnDataGridEditor(f, s.Records); }, 1},
};

using LibraryDoubleClickCount = RecordsAndCitiesFixture;

}  // namespace

TEST_F(LibraryDoubleClickCount, EachControlReportsOneDoubleClickOnce) {
  for (const TDblClickCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    TEditForm form;
    form.Form->SetBounds(10, 10, 500, 400);
    form.Show();
    const TDblClickTarget target = c.Make(form.Form.get(), {Records.get(), CityList.get()});
    ASSERT_NE(target.Window, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return target.Window->Widget()->isVisible(); }));
    ASSERT_TRUE(FocusNow(target.Window));
    int dblClicks = 0;
    target.Counted->SetOnDblClick([&](TObject* sender) {
      EXPECT_EQ(sender, target.Counted);
      ++dblClicks;
    });
    SendClicksAt(target.Window->Widget()->mapToGlobal(target.At), 2);
    Settle();
    EXPECT_EQ(dblClicks, c.DblClicks);
    target.Counted->SetOnDblClick(nullptr);
    if (auto* grid = dynamic_cast<TCustomVAZideRu*>(target.Counted)) grid->SetDataSource(nullptr);
    if (auto* box = dynamic_cast<TDBLookupComboboxEh*>(target.Counted)) box->SetListSource(nullptr);
  }
}

// The check box takes no double clicks: the second press is a press, so the two clicks toggle
// it twice and no double click is reported.
TEST_F(LibraryDoubleClickCount, TheCheckBoxTakesTheSecondPressAsAClick) {
  TEditForm form;
  form.Show();
  auto* box = Place<TDBCheckBoxEh>(form.Form.get(), 10, 10, 120, 20);
  ASSERT_TRUE(SpinUntil([&] { return box->Widget()->isVisible(); }));
  ASSERT_TRUE(FocusNow(box));
  int dblClicks = 0, clicks = 0;
  box->SetOnDblClick([&](TObject*) { ++dblClicks; });
  box->SetOnClick([&](TObject*) { ++clicks; });
  SendClicksAt(box->Widget()->mapToGlobal(QPoint(5, 8)), 2);
  Settle();
  EXPECT_EQ(dblClicks, 0);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(box->GetState(), cbUnchecked) << "toggled twice";
  box->SetOnClick(nullptr);
  box->SetOnDblClick(nullptr);
}
