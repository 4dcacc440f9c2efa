// One double click, delivered as the desktop delivers it (press, release, double-click press,
// release, each to the widget under the mouse), reports OnDblClick exactly once on every control
// of the library that takes double clicks: the edits, the combo and lookup boxes, both grids and
// the grids' cell editors (which pass it to their grid). The check box takes no double clicks:
// its two clicks toggle it twice.
#include "ClickTestSupport.h"
#include "DoubleClickTestSupport.h"
#include "EditTestSupport.h"
#include "grid/base/GridsEh.h"
#include "grid/datagrid/VAZideRuSTFilter.h"
#include "grid/edits/DBCtrlsEh.h"
#include "grid/services/DBLookupEh.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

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

namespace {

/// Counts the clicks of a control while clicks of the left button arrive at a screen point as the
/// desktop delivers them (SendClicksAt). The control may be made by one of the presses: it is
/// looked up before and after each press.
struct TClickCounter {
  std::function<TControl*()> Counted;
  TControl* Attached = nullptr;
  int Clicks = 0, DblClicks = 0;
  void Attach() {
    TControl* c = Counted();
    if (!c || c == Attached) return;
    Attached = c;
    c->SetOnClick([this](TObject*) { ++Clicks; });
    c->SetOnDblClick([this](TObject*) { ++DblClicks; });
  }
  void SendClicks(QPoint global, int count) {
    for (int i = 0; i < count; ++i) {
      QPoint local;
      QPointer<QWidget> pressed(WidgetUnderMouse(global, local));
      ASSERT_TRUE(pressed);
      Attach();
      SendLeftMouse(pressed, i % 2 ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, local);
      Attach();
      ASSERT_TRUE(pressed);
      SendLeftMouse(pressed, QEvent::MouseButtonRelease, pressed->mapFromGlobal(global));
    }
    Settle();
  }
  ~TClickCounter() {
    if (!Attached) return;
    Attached->SetOnClick(nullptr);
    Attached->SetOnDblClick(nullptr);
  }
};

/// A control on a freshly shown form, the screen point its clicks land on, and the control that
/// counts them once it exists.
struct TPressTarget {
  QPoint At;
  TWinControl* Window;  // the window pressed first, which has the focus as the user works in it
  std::function<TControl*()> Counted;
};

struct TPressCase {
  const char* Name;
  std::function<TPressTarget(TForm*, TDataSource*)> Make;
  std::vector<int> Clicks;  // groups of clicks at the point, each group a pair as the desktop pairs them
  int Clicked, DblClicked;
};

TPressTarget OnFreshEdit(TForm* form, TDataSource*) {
  auto* edit = Place<TDBEditEh>(form, 10, 10, 160, 22);
  return {edit->Widget()->mapToGlobal(QPoint(12, 8)), edit, [edit] { return edit; }};
}

/// The Name column's cell in the data grid's filter row: a press there opens the filter editor
/// over it, which takes the presses after that one.
TPressTarget OnFilterCell(TForm* form, TDataSource* source) {
  auto* grid = Place<TVAZideRu>(form, 10, 10, 400, 250);
  grid->GetSTFilter()->SetVisible(true);
  grid->SetDataSource(source);
  EXPECT_TRUE(SpinUntil([grid] { return grid->Widget()->isVisible(); }));
  const TRect cell = grid->CellRect(grid->DataToRawColumn(1), grid->GetTopDataOffset() - 1);
  return {grid->Widget()->mapToGlobal(QPoint(cell.Left + 20, (cell.Top + cell.Bottom) / 2)), grid,
          [grid]() -> TControl* { return grid->GetFilterEditor(); }};
}

// The filter editor's single click comes first: it is a press soon after the start of the
// process, which once passed for the second press of a pair.
const TPressCase kPressCases[] = {
    {"the filter editor, opened by a click, then clicked once", OnFilterCell, {1, 1}, 1, 0},
    {"the filter editor, opened by a click, then double-clicked", OnFilterCell, {1, 2}, 1, 1},
    {"a double click on the filter cell, ended on the editor its first press opened", OnFilterCell, {2}, 0, 1},
    {"TDBEditEh clicked once", OnFreshEdit, {1}, 1, 0},
    {"TDBEditEh double-clicked", OnFreshEdit, {2}, 1, 1},
};

using LibraryPressCount = RecordsAndCitiesFixture;

}  // namespace

// One press and release is one click and never a double click; two presses the desktop pairs are
// one double click, on an edit of its own and on the grid's filter editor alike.
TEST_F(LibraryPressCount, APressIsAClickAndAPairADoubleClick) {
  for (const TPressCase& c : kPressCases) {
    SCOPED_TRACE(c.Name);
    TEditForm form;
    form.Form->SetBounds(10, 10, 500, 400);
    form.Show();
    const TPressTarget target = c.Make(form.Form.get(), Records.get());
    ASSERT_TRUE(SpinUntil([&] { return QApplication::widgetAt(target.At) != nullptr; }));
    ASSERT_TRUE(FocusNow(target.Window));
    TClickCounter counter{target.Counted};
    for (int group : c.Clicks) counter.SendClicks(target.At, group);
    EXPECT_EQ(counter.Clicks, c.Clicked);
    EXPECT_EQ(counter.DblClicks, c.DblClicked);
  }
}
