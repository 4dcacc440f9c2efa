// A double click on an entry of a drop-down list that lies over a grid, delivered to the widget
// under the mouse as Qt delivers it: the first click picks the entry and closes the list, the
// second press lands on the grid, which never got the first one. Qt still makes it a double
// click; the grid takes it as a plain press and reports no OnDblClick (a grid whose double click
// opens a record must not open one when the user only picked a date).
#include "CalendarHitSupport.h"
#include "ClickTestSupport.h"
#include "DoubleClickTestSupport.h"
#include "EditTestSupport.h"
#include "grid/base/GridsEh.h"
#include "grid/edits/DBCtrlsEh.h"
#include "grid/services/DBLookupEh.h"
#include "ui/StdCtrls.h"
#include "ui/WinApi.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

/// A control of the form: what it shows its list with, and where the list's entry lies.
struct TDropped {
  TWinControl* Edit = nullptr;
  std::function<void()> Open;
  std::function<bool()> ListShown;
  std::function<QPoint()> Entry;  // a screen point of an entry, once the list shows
};

struct TDropCase {
  const char* Name;
  bool DrawnGrid;  // else a data grid beneath
  std::function<TDropped(TForm*, TDataSource* cities)> Make;
};

QPoint ScreenPoint(TControl* c, int x, int y) {
  const TPoint p = c->ClientToScreen(Point(x, y));
  return {p.X, p.Y};
}

TDropped DateEdit(TForm* form, TDataSource*) {
  auto* date = Place<TDBDateTimeEditEh>(form, 10, 10, 150, 22);
  auto shown = [date] { return date->GetCalendar() && IsWindowVisible(date->GetCalendar()); };
  return {date, [date] { date->DropDown(); }, shown,
          [date] {
            // A date of the shown month in the calendar's lower half.
            TPopupMonthCalendarEh* calendar = date->GetCalendar();
            const TPoint at = FirstCalendarHit(calendar, {MCHT_CALENDARDATE}, calendar->GetClientHeight() / 2);
            return at.X < 0 ? QPoint() : ScreenPoint(calendar, at.X + 4, at.Y + 2);
          }};
}

TDropped ComboBox(TForm* form, TDataSource*) {
  auto* combo = Place<TComboBox>(form, 10, 10, 150, 22);
  combo->SetStyle(csDropDownList);
  for (const char* city : kCities) combo->GetItems()->Add(QString::fromUtf8(city));
  auto* box = dynamic_cast<QComboBox*>(combo->Widget());
  return {combo, [combo] { combo->SetDroppedDown(true); }, [box] { return box->view()->isVisible(); },
          [box] {
            QAbstractItemView* view = box->view();
            return view->viewport()->mapToGlobal(view->visualRect(box->model()->index(6, 0)).center());
          }};
}

TDropped DBComboBox(TForm* form, TDataSource*) {
  auto* combo = Place<TDBComboBoxEh>(form, 10, 10, 150, 22);
  for (const char* city : kCities) combo->GetItems()->Add(QString::fromUtf8(city));
  return {combo, [combo] { combo->DropDown(); }, [combo] { return combo->GetListVisible(); },
          [combo] {
            TPopupListboxEh* list = combo->GetPopupList();
            const TRect r = list->ItemRect(4);
            return ScreenPoint(list, r.Left + 10, (r.Top + r.Bottom) / 2);
          }};
}

TDropped LookupBox(TForm* form, TDataSource* cities, TDBLookupComboboxEhStyle style) {
  auto* box = Place<TDBLookupComboboxEh>(form, 10, 10, 150, 22);
  box->SetStyle(style);
  box->SetListSource(cities);
  box->SetKeyField(QStringLiteral("Code"));
  box->SetListField(QStringLiteral("Text"));
  return {box, [box] { box->DropDown(); },
          [box] { return box->GetDropDownGrid() && IsWindowVisible(box->GetDropDownGrid()); },
          [box] {
            TPopupDataGridEh* grid = box->GetDropDownGrid();
            const TRect r = grid->CellRect(0, grid->GetTopDataOffset() + 4);
            return ScreenPoint(grid, r.Left + 10, (r.Top + r.Bottom) / 2);
          }};
}

const TDropCase kCases[] = {
    {"date edit's calendar", true, DateEdit},
    {"combo box's list", false, ComboBox},
    {"TDBComboBoxEh's list", false, DBComboBox},
    {"lookup box's list, list style", false,
     [](TForm* f, TDataSource* s) { return LookupBox(f, s, csDropDownListEh); }},
    {"lookup box's list, edit style", false, [](TForm* f, TDataSource* s) { return LookupBox(f, s, csDropDownEh); }},
};

struct DropDownFixture : RecordsAndCitiesFixture {
  DropDownFixture() : RecordsAndCitiesFixture(20) {}
};

using DropDownDoubleClick = DropDownFixture;

}  // namespace

TEST_F(DropDownDoubleClick, TheGridBeneathTakesTheSecondPressAsAPress) {
  for (const TDropCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    TEditForm form;
    form.Form->SetBounds(10, 10, 420, 360);
    TControl* grid = nullptr;
    if (c.DrawnGrid) {
      grid = Place<TDrawGridEh>(form.Form.get(), 10, 40, 400, 300);
    } else {
      auto* dataGrid = Place<TVAZideRu>(form.Form.get(), 10, 40, 400, 300);
      dataGrid->SetDataSource(Records.get());
      grid = dataGrid;
    }
    form.Show();
    int gridDblClicks = 0, changes = 0;
    grid->SetOnDblClick([&](TObject*) { ++gridDblClicks; });
    const TDropped dropped = c.Make(form.Form.get(), CityList.get());
    if (auto* edit = dynamic_cast<TCustomEdit*>(dropped.Edit)) edit->OnChange = [&](TObject*) { ++changes; };
    if (auto* combo = dynamic_cast<TCustomComboBox*>(dropped.Edit)) combo->OnChange = [&](TObject*) { ++changes; };
    ASSERT_TRUE(form.Focus(dropped.Edit));
    dropped.Open();
    ASSERT_TRUE(SpinUntil(dropped.ListShown));
    Settle();
    const QPoint entry = dropped.Entry();
    ASSERT_FALSE(entry.isNull());

    SendClicksAt(entry, 1);
    Settle();
    EXPECT_EQ(changes, 1) << "the first click picks the entry";
    EXPECT_FALSE(dropped.ListShown()) << "and closes the list";
    QPoint local;
    QWidget* under = WidgetUnderMouse(entry, local);
    ASSERT_NE(under, nullptr);
    ASSERT_EQ(TWinControl::FromWidget(under), grid) << "the second press lands on the grid";
    SendLeftMouse(under, QEvent::MouseButtonDblClick, local);
    SendLeftMouse(under, QEvent::MouseButtonRelease, local);
    Settle();
    EXPECT_EQ(gridDblClicks, 0);
    grid->SetOnDblClick(nullptr);
    if (auto* dataGrid = dynamic_cast<TVAZideRu*>(grid)) dataGrid->SetDataSource(nullptr);
    if (auto* box = dynamic_cast<TDBLookupComboboxEh*>(dropped.Edit)) box->SetListSource(nullptr);
  }
}
