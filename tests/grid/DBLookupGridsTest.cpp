// The lookup grid and the popup data grid: whole rows, the key and its text, the special row,
// choosing by keys and by the mouse, the fields the key is written into, the incremental search
// and its reset, and the popup that never takes the focus and closes on a click.
#include "LookupTestSupport.h"
#include "VAZideRuTestSupport.h"
#include "grid/datagrid/DBLookupGridsEh.h"
#include "ui/StdCtrls.h"
#include "ui/WinApi.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <optional>

namespace {

// Turns an optional code into the grid's key value: a code becomes an integer variant and nullopt
// becomes Null, the value the grid holds when nothing is chosen.
Variant Key(std::optional<int> code) { return code ? Variant(*code) : Null(); }

// A shown form holding a lookup grid over the city table, with the incremental search reading a
// clock the test controls.
struct LookupFixture : ::testing::Test {
  TForm* Form = nullptr;
  TDBLookupGridEh* Grid = nullptr;
  TDataSource* ListSource = nullptr;
  std::unique_ptr<TMemTableEh> Cities;
  // The fake tick count the search reads. Type advances it after each character, and tests jump it
  // far ahead so that any earlier typing counts as stale.
  DWORD Now = 100000;

  void SetUp() override {
    InitializeForms();
    // Swaps the grid's search clock for Now so that pauses between typed letters are exact. The
    // hook is static and the lambda captures this, so TearDown has to put GetTickCount back before
    // the fixture is gone.
    TDBLookupGridEh::SearchTickCount = [this] { return Now; };
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 400, 400);
    Cities = MakeCities();
    ListSource = new TDataSource(Form);
    ListSource->SetDataSet(Cities.get());
    // MakeGrid is virtual so the popup fixture can place its own grid here. It runs after
    // ListSource exists because the grid binds to it.
    Grid = MakeGrid();
    Form->Show();
    QApplication::processEvents();
    // Five rows against the twelve cities leave the list scrollable, which the placement, page-key
    // and scrolling cases rely on.
    Grid->SetRowCount(5);
    QApplication::processEvents();
  }
  // Builds the plain grid: Code is the key it reads and writes, Text is the shown column, and the
  // rows come from ListSource.
  virtual TDBLookupGridEh* MakeGrid() {
    auto* g = new TDBLookupGridEh(Form);
    g->SetParent(Form);
    g->SetBounds(0, 0, 300, 100);
    g->SetKeyField(QStringLiteral("Code"));
    g->SetListField(QStringLiteral("Text"));
    g->SetListSource(ListSource);
    return g;
  }
  // Unhooks the grid from both sources before deleting the form, which owns the grid and
  // ListSource. Cities is released only afterwards, so nothing the form still holds points at a
  // freed table.
  void TearDown() override {
    Grid->SetListSource(nullptr);
    Grid->SetDataSource(nullptr);
    delete Form;
    Cities.reset();
    TDBLookupGridEh::SearchTickCount = [] { return GetTickCount(); };
    QApplication::processEvents();
  }
  // Gives the special row a caption and shows it; the tests compare the display text against this
  // caption.
  void ShowSpecRow() {
    Grid->GetSpecRow()->SetCellsText(QStringLiteral("(нет)"));
    Grid->GetSpecRow()->SetVisible(true);
    QApplication::processEvents();
  }
  // The code of the list table's current record, that is, where the grid has placed the list
  // cursor.
  int CurrentCode() const { return Cities->FieldByName(QStringLiteral("Code"))->GetAsInteger(); }
  // Sends the key straight to KeyDown with no shift, then lets the resulting notifications and
  // repaint run.
  void Press(WORD key) {
    Grid->KeyDown(key, TShiftState());
    QApplication::processEvents();
  }
  /// The client point in the middle of the visible data row Index (0 = first shown).
  TPoint RowPoint(int index) {
    // Takes the first data column, past the indicator, on grid row TopRow + index, so index 0 is
    // the top visible data row however far the list is scrolled.
    TRect r = Grid->CellRect(Grid->GetIndicatorOffset(), Grid->GetTopRow() + index);
    return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  TPoint SpecRowPoint() {
    // The special row is the grid row just above the first data row, hence TopDataOffset − 1.
    TRect r = Grid->CellRect(Grid->GetIndicatorOffset(), Grid->GetTopDataOffset() - 1);
    return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  void Mouse(TWinControl* control, UINT msg, TPoint at, WPARAM keys = 0) {
    // Packs the point into lParam the way Windows mouse messages carry it, with the button state
    // in wParam, and delivers the message synchronously.
    control->Perform(msg, keys, MAKELPARAM(at.X, at.Y));
    QApplication::processEvents();
  }
  // stepMs is the pause between consecutive letters, because the clock moves only after each
  // character has been handled.
  void Type(const String& text, DWORD stepMs) {
    for (QChar c : text) {
      Grid->ProcessSearchKey(c);
      Now += stepMs;
    }
  }
};

/// The same grid reading the list through the data link's window of records instead of the
/// memory table's rows.
struct LookupReadingFixture : LookupFixture, ::testing::WithParamInterface<bool> {
  // Switches the reading mode after the base setup and sets the row count again so the five-row
  // layout holds in that mode. The ASSERT stops the test if the switch did not take effect.
  void SetUp() override {
    LookupFixture::SetUp();
    Grid->SetMemTableSwitch(GetParam());
    Grid->SetRowCount(5);
    QApplication::processEvents();
    ASSERT_EQ(Grid->MemTableSupport(), GetParam());
  }
};

}  // namespace

// Runs every LookupReadingFixture test once per reading mode, with readable case names in place of
// 0 and 1.
INSTANTIATE_TEST_SUITE_P(ListReading, LookupReadingFixture, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "MemoryTableRows" : "RecordWindow");
                         });

TEST_F(LookupFixture, RowCountIsClampedAndTheGridShowsWholeRows) {
  // Each case holds the row count asked for, the count expected after clamping, and the three
  // layout switches that change the grid's height.
  struct TCase {
    int Asked, Rows;
    bool Titles, SpecRow, RowLines;
  } cases[] = {{0, 1, false, false, false}, {1, 1, true, false, true}, {4, 4, false, true, false},
               {9, 9, true, true, true},    {7, 7, true, true, false}, {250, 100, false, false, true}};
  // Zero is raised to one row and 250 is cut to 100; the other counts stand as asked.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Asked);
    Grid->SetShowTitles(c.Titles);
    Grid->GetSpecRow()->SetVisible(c.SpecRow);
    Grid->SetOptions(c.RowLines ? TDBLookupGridEhOptions{dlgColLinesEh, dlgRowLinesEh}
                                : TDBLookupGridEhOptions{dlgColLinesEh});
    Grid->SetRowCount(c.Asked);
    QApplication::processEvents();
    EXPECT_EQ(Grid->GetRowCount(), c.Rows);
    // The rows below the titles and the special row fill the client area exactly; with row
    // lines N rows take N + 1 lines.
    const int dataTop = Grid->CellRect(Grid->GetIndicatorOffset(), Grid->GetTopRow()).Top;
    // A line below the last data row exists only when row lines are on, so the closing line is
    // counted only then.
    const int closingLine = c.RowLines ? Grid->GetGridLineWidth() : 0;
    EXPECT_EQ(Grid->GetClientHeight() - dataTop, c.Rows * Grid->GetDataRowHeight() + closingLine);
    const int title = c.Titles ? Grid->GetRowHeights(0) + closingLine : 0;
    // The outer height is the border, plus the optional title row with its line, plus the special
    // row, plus the data rows, plus one line per row and a closing one. For example, 4 rows with
    // row lines off have no line term at all.
    EXPECT_EQ(Grid->GetHeight(), Grid->GetBorderSize() + title + Grid->GetSpecRowHeight() +
                                     c.Rows * Grid->GetDefaultRowHeight() + (c.Rows + 1) * closingLine);
    // With more rows than cities the extra rows stay empty, so the visible count is checked only
    // when every row can hold a city.
    if (c.Rows <= kCityCount) EXPECT_EQ(Grid->GetVisibleRowCount(), c.Rows);
  }
  // A height between whole rows shrinks to the rows that fit.
  Grid->SetRowCount(3);
  const int height = Grid->GetHeight();
  // Asking for one and a half data rows more than three rows' height leaves 4 whole rows, and the
  // height grows by exactly one row.
  Grid->SetHeight(height + Grid->GetDataRowHeight() * 3 / 2);
  EXPECT_EQ(Grid->GetRowCount(), 4);
  EXPECT_EQ(Grid->GetHeight(), height + Grid->GetDataRowHeight());
}

TEST_F(LookupFixture, AKeyIsShownInTheMiddleOfTheList) {
  struct TCase {
    // Key is the code that is set; TopCode is the code expected on the top visible row afterwards.
    int Key, TopCode;
  } cases[] = {{8, 6}, {1, 1}, {12, 8}, {3, 1}};
  // With five rows the key is put in the middle row where possible. Key 8 puts 6 on top (8 − 2).
  // Keys 1 and 3 cannot rise above the first city, so 1 is on top. Key 12 cannot be centred past
  // the end, so 8 is on top and 12 is the last row shown.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Key);
    Grid->SetKeyValue(Key(c.Key));
    QApplication::processEvents();
    // Codes run from 1 in list order, so the 1-based position of the top data row equals its code.
    EXPECT_EQ(Grid->GetTopRow() - Grid->GetTopDataOffset() + 1, c.TopCode);
  }
  // Scrolling moves the list, not the key; a typed search starts again.
  Type(QStringLiteral("К"), 10);
  Grid->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_TRUE(VarEquals(Grid->GetKeyValue(), Variant(3)));
  EXPECT_TRUE(Grid->GetSearchText().isEmpty());
}

TEST_F(LookupFixture, KeyValuePlacesTheListAndGivesTheText) {
  struct TCase {
    const char* Name;
    std::optional<int> Key;
    bool SpecRow;
    int CurrentCode;  // 0: the list may stay anywhere
    const char* Text;
    bool SpecSelected;
  } cases[] = {
      {"a key in the list", 3, false, 3, "Киев", false},
      {"a key not in the list", 99, false, 1, "", false},
      {"no key", std::nullopt, false, 1, "", false},
      {"not in the list: the special row stands for it", 99, true, 0, "(нет)", true},
      {"the special row's own value", std::nullopt, true, 0, "(нет)", true},
      {"a key in the list beside the special row", 4, true, 4, "Казань", false},
  };
  // Every case starts from key 7 with the list cursor on the last record. A case that expects code
  // 1 therefore shows that the grid moved the cursor back.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Hides any special row left by the previous case so it cannot change how the next key is
    // resolved.
    Grid->GetSpecRow()->SetVisible(false);
    Grid->SetKeyValue(Key(7));
    Cities->Last();
    if (c.SpecRow) ShowSpecRow();
    Grid->SetKeyValue(Key(c.Key));
    QApplication::processEvents();
    // A zero CurrentCode skips the cursor check for the cases where the special row stands for the
    // key.
    if (c.CurrentCode) EXPECT_EQ(CurrentCode(), c.CurrentCode);
    EXPECT_EQ(Grid->GetDisplayText(), QString::fromUtf8(c.Text));
    EXPECT_EQ(Grid->GetSpecRowSelected(), c.SpecSelected);
  }
}

TEST_P(LookupReadingFixture, KeysChooseRowsAndTheSpecialRow) {
  struct TCase {
    const char* Name;
    std::optional<int> Start;
    bool SpecRow;
    WORD Key;
    std::optional<int> Chosen;
    bool SpecSelected;
  } cases[] = {
      {"down", 2, false, VK_DOWN, 3, false},
      {"up", 2, false, VK_UP, 1, false},
      {"up on the first row stays", 1, false, VK_UP, 1, false},
      {"down on the last row stays", 12, false, VK_DOWN, 12, false},
      {"up on the first row goes to the special row", 1, true, VK_UP, std::nullopt, true},
      {"down from the special row goes to the first row", std::nullopt, true, VK_DOWN, 1, false},
      {"home", 5, false, VK_HOME, 1, false},
      {"end", 5, false, VK_END, 12, false},
      {"page down moves by the visible rows", 1, false, VK_NEXT, 6, false},
      {"page up moves by the visible rows", 9, false, VK_PRIOR, 4, false},
      {"a key not in the list starts at the first row", 99, false, VK_DOWN, 1, false},
  };
  // Each case sets the start key, with or without the special row, presses one key, and checks the
  // chosen key and the special-row flag. For a real row it also checks that the text is that
  // code's city.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Grid->GetSpecRow()->SetVisible(false);
    if (c.SpecRow) ShowSpecRow();
    Grid->SetKeyValue(Key(c.Start));
    // Page keys move by the five visible rows, so 1 → 6 and 9 → 4. From a key not in the list,
    // Down lands on the first row instead of stepping past it.
    Press(c.Key);
    EXPECT_TRUE(VarEquals(Grid->GetKeyValue(), Key(c.Chosen))) << Grid->GetKeyValue().ToString().toStdString();
    EXPECT_EQ(Grid->GetSpecRowSelected(), c.SpecSelected);
    // kCities is zero-based while codes start at 1, hence the − 1.
    if (c.Chosen) EXPECT_EQ(Grid->GetDisplayText(), QString::fromUtf8(kCities[*c.Chosen - 1]));
  }
}

TEST_F(LookupFixture, SearchFindsByPrefixWithinThePauseAndResets) {
  struct TCase {
    const char* Name;
    const char* Typed;
    DWORD StepMs;
    const char* SearchText;
    int Chosen;
  } cases[] = {
      {"two letters together", "Ми", 500, "Ми", 2},
      {"letter case is ignored", "ом", 100, "ом", 5},
      {"a long pause starts again", "МК", 2500, "К", 3},
      {"a prefix not in the list keeps what was found", "Мк", 100, "М", 1},
  };
  // "Ми" typed 500 ms apart is one search and finds code 2. At 2500 ms apart the second letter
  // starts over, so only "К" remains and finds 3. After "М" finds 1, "Мк" matches nothing, so the
  // text stays "М" and the key stays 1.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A 10-second jump makes whatever an earlier case typed stale, and key 12 is a start that no
    // case expects to keep.
    Now += 10000;
    Grid->SetKeyValue(Key(12));
    Type(QString::fromUtf8(c.Typed), c.StepMs);
    EXPECT_EQ(Grid->GetSearchText(), QString::fromUtf8(c.SearchText));
    EXPECT_TRUE(VarEquals(Grid->GetKeyValue(), Variant(c.Chosen)));
  }
  // Backspace, a moving key and a mouse press each start a new search.
  Type(QStringLiteral("Т"), 100);
  // Character 8 is backspace.
  Grid->ProcessSearchKey(QChar(8));
  EXPECT_TRUE(Grid->GetSearchText().isEmpty());
  Type(QStringLiteral("Т"), 100);
  Press(VK_DOWN);
  EXPECT_TRUE(Grid->GetSearchText().isEmpty());
  Type(QStringLiteral("Т"), 100);
  // A press and release on the top visible row.
  Mouse(Grid, WM_LBUTTONDOWN, RowPoint(0), MK_LBUTTON);
  Mouse(Grid, WM_LBUTTONUP, RowPoint(0));
  EXPECT_TRUE(Grid->GetSearchText().isEmpty());
}

TEST_F(LookupFixture, SearchTextStopsAt31Characters) {
  const String longName = QStringLiteral("Петропавловск-Камчатский-Северный-Посёлок");
  // Renames the last record, code 12, to a name longer than 31 characters so that only it can
  // match the long prefix.
  Cities->Last();
  Cities->Edit();
  Cities->FieldByName(QStringLiteral("Text"))->SetAsString(longName);
  Cities->Post();
  Now += 10000;
  // Forty characters typed 10 ms apart form one search. Characters after the 31st are dropped, and
  // the 31-character prefix still matches record 12.
  Type(longName.left(40), 10);
  EXPECT_EQ(Grid->GetSearchText(), longName.left(31));
  EXPECT_TRUE(VarEquals(Grid->GetKeyValue(), Variant(12)));
}

TEST_P(LookupReadingFixture, MouseChoosesRowsAndTheSpecialRow) {
  // The special row is shown so that both data rows and the special row can be clicked in one
  // test.
  ShowSpecRow();
  Grid->SetKeyValue(Key(1));
  // With key 1 the list is at the top, so visible row 2 holds code 3.
  Mouse(Grid, WM_LBUTTONDOWN, RowPoint(2), MK_LBUTTON);
  Mouse(Grid, WM_LBUTTONUP, RowPoint(2));
  EXPECT_TRUE(VarEquals(Grid->GetKeyValue(), Variant(3)));
  // A drag chooses where it is released.
  Mouse(Grid, WM_LBUTTONDOWN, RowPoint(0), MK_LBUTTON);
  // While the button is held, passing over a row already chooses it: row 3 gives code 4.
  Mouse(Grid, WM_MOUSEMOVE, RowPoint(3), MK_LBUTTON);
  EXPECT_TRUE(VarEquals(Grid->GetKeyValue(), Variant(4)));
  Mouse(Grid, WM_LBUTTONUP, RowPoint(1));
  EXPECT_TRUE(VarEquals(Grid->GetKeyValue(), Variant(2)));
  // The release frees the capture taken on the press.
  EXPECT_FALSE(Grid->GetMouseCapture());
  // Clicking the special row selects it; its key is Null and its caption becomes the display text.
  Mouse(Grid, WM_LBUTTONDOWN, SpecRowPoint(), MK_LBUTTON);
  Mouse(Grid, WM_LBUTTONUP, SpecRowPoint());
  EXPECT_TRUE(Grid->GetSpecRowSelected());
  EXPECT_TRUE(VarIsNull(Grid->GetKeyValue()));
  EXPECT_EQ(Grid->GetDisplayText(), QStringLiteral("(нет)"));
}

TEST_P(LookupReadingFixture, HoldingTheMouseOutsideScrollsFasterFartherOut) {
  // The messages go straight to the grid without running the event loop, so the scroll timer
  // never fires here: each move makes exactly one step.
  auto send = [&](UINT msg, TPoint at, WPARAM keys) { Grid->Perform(msg, keys, MAKELPARAM(at.X, at.Y)); };
  // Key 6 places the list away from both ends, so there is room to scroll up and down.
  Grid->SetKeyValue(Key(6));
  QApplication::processEvents();
  const TPoint inside = RowPoint(0);
  // The press inside starts the drag; the later moves outside drive the scroll timer.
  send(WM_LBUTTONDOWN, inside, MK_LBUTTON);
  struct TCase {
    int Y;
    int Interval;
  } cases[] = {{-10, 50}, {-1, 185}, {-14, 10}, {-60, 10}, {inside.Y, 0}};
  // The expected intervals fit 200 ms minus 15 per pixel above the top, held at a minimum of 10.
  // So y = −1 gives 185 and y = −10 gives 50, while −14 would give −10 and is held at 10. Back
  // inside, 0 means the timer is off.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Y);
    send(WM_MOUSEMOVE, TPoint(inside.X, c.Y), MK_LBUTTON);
    EXPECT_EQ(Grid->GetScrollTimerInterval(), c.Interval);
  }
  // Below the rows: the last row is chosen, and the list steps one record further.
  const int top = Grid->GetKeyValue().ToInteger();
  send(WM_MOUSEMOVE, TPoint(inside.X, Grid->GetClientHeight() + 4), MK_LBUTTON);
  // Four pixels below the client area gives 125 here, that is 200 − 15 × 5.
  EXPECT_EQ(Grid->GetScrollTimerInterval(), 200 - 15 * 5);
  EXPECT_EQ(Grid->GetKeyValue().ToInteger(), top + Grid->GetRowCount());
  // The release stops the timer and frees the capture.
  send(WM_LBUTTONUP, inside, 0);
  EXPECT_EQ(Grid->GetScrollTimerInterval(), 0);
  EXPECT_FALSE(Grid->GetMouseCapture());
}

TEST_F(LookupFixture, BoundGridFollowsAndWritesTheKeyFields) {
  // Four order records whose CityCode refers to the cities.
  auto orders = MakeOrders(Cities.get(), 4);
  auto* source = new TDataSource(Form);
  source->SetDataSet(orders.get());
  struct TCase {
    const char* DataField;
    bool LookupMode;
  } cases[] = {{"CityCode", false}, {"City", true}};
  // The grid is bound two ways: straight to the integer CityCode field, and to the City field.
  // With City it must switch to lookup mode and still show Казань without a list source, which is
  // why the list source is cleared first.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.DataField);
    // Cancel drops any edit a previous case left, so every case starts from a posted CityCode of
    // 4.
    orders->Cancel();
    orders->Edit();
    orders->FieldByName(QStringLiteral("CityCode"))->SetAsInteger(4);
    orders->Post();
    if (c.LookupMode) Grid->SetListSource(nullptr);
    Grid->SetDataSource(source);
    Grid->SetDataField(QString::fromLatin1(c.DataField));
    QApplication::processEvents();
    EXPECT_EQ(Grid->GetLookupMode(), c.LookupMode);
    EXPECT_TRUE(VarEquals(Grid->GetKeyValue(), Variant(4)));
    EXPECT_EQ(Grid->GetDisplayText(), QStringLiteral("Казань"));
    // Down chooses code 5 and writes it into the record, which puts orders into edit state.
    Press(VK_DOWN);
    EXPECT_EQ(orders->GetState(), dsEdit);
    EXPECT_EQ(orders->FieldByName(QStringLiteral("CityCode"))->GetAsInteger(), 5);
    EXPECT_TRUE(VarEquals(Grid->GetKeyValue(), Variant(5)));
    // The record's own change reaches the grid.
    orders->FieldByName(QStringLiteral("CityCode"))->SetAsInteger(9);
    EXPECT_TRUE(VarEquals(Grid->GetKeyValue(), Variant(9)));
    EXPECT_EQ(Grid->GetDisplayText(), QStringLiteral("Уфа"));
    // Cancel restores the posted 4, and the grid follows it back.
    orders->Cancel();
    EXPECT_TRUE(VarEquals(Grid->GetKeyValue(), Variant(4)));
    if (c.LookupMode) {
      // In lookup mode the key field and the list come from the data field, so setting either by
      // hand is refused.
      EXPECT_THROW(Grid->SetKeyField(QStringLiteral("Text")), EDatabaseError);
      EXPECT_THROW(Grid->SetListSource(ListSource), EDatabaseError);
    }
    // Unbinds and restores the list source so the next case starts from the grid as the fixture
    // built it.
    Grid->SetDataField(String());
    Grid->SetDataSource(nullptr);
    if (c.LookupMode) Grid->SetListSource(ListSource);
  }
  // A read-only grid chooses nothing.
  Grid->SetDataSource(source);
  Grid->SetDataField(QStringLiteral("CityCode"));
  Grid->SetReadOnly(true);
  // Each case above ended with Cancel, so orders is in browse state. A read-only grid leaves it
  // there with CityCode 4.
  Press(VK_DOWN);
  EXPECT_EQ(orders->GetState(), dsBrowse);
  EXPECT_EQ(orders->FieldByName(QStringLiteral("CityCode"))->GetAsInteger(), 4);
  Grid->SetDataSource(nullptr);
}

TEST_F(LookupFixture, DataSourceMayNotBeTheListItself) {
  // The grid's key may not be written into the same source it reads its list from.
  EXPECT_THROW(Grid->SetDataSource(ListSource), EDatabaseError);
}

// ---- the popup ----

namespace {

// The grid built here is a popup owned by and parented to an edit, and the edit holds the focus.
struct PopupFixture : LookupFixture {
  TEdit* Owner = nullptr;
  TPopupDataGridEh* Popup = nullptr;
  // One entry per close-up, true when the choice was accepted.
  std::vector<bool> CloseUps;
  // Counts the OnKeyValueChanged calls.
  int KeyChanges = 0;

  // Overrides the base builder, so the base SetUp creates the popup and Grid and Popup are the
  // same object.
  TDBLookupGridEh* MakeGrid() override {
    Owner = new TEdit(Form);
    Owner->SetParent(Form);
    Owner->SetBounds(10, 300, 120, 24);
    Popup = new TPopupDataGridEh(Owner);
    Popup->SetParent(Owner);
    Popup->SetKeyField(QStringLiteral("Code"));
    Popup->SetListField(QStringLiteral("Text"));
    Popup->SetListSource(ListSource);
    Popup->OnMouseCloseUp = [this](TObject*, bool accept) { CloseUps.push_back(accept); };
    Popup->OnKeyValueChanged = [this](TObject*) { ++KeyChanges; };
    return Popup;
  }
  void SetUp() override {
    LookupFixture::SetUp();
    // The edit takes the focus so the tests can see that clicks in the popup leave it there.
    Owner->SetFocus();
    Popup->SetBounds(20, 40, 240, 100);
    Popup->SetRowCount(5);
    Popup->Show();
    QApplication::processEvents();
  }
};

}  // namespace

TEST_F(PopupFixture, NeverTakesTheFocusAndClosesOnAClick) {
  EXPECT_FALSE(Popup->CanFocus());
  // Answering WM_MOUSEACTIVATE with MA_NOACTIVATE keeps a click from activating the popup.
  EXPECT_EQ(Popup->Perform(WM_MOUSEACTIVATE, 0, 0), MA_NOACTIVATE);
  Popup->SetKeyValue(Key(1));
  EXPECT_EQ(KeyChanges, 0);  // only the user's choices are reported
  // Key 1 puts code 1 on top, so a click on visible row 2 chooses code 3 and closes the popup
  // once, accepted.
  Mouse(Popup, WM_LBUTTONDOWN, RowPoint(2), MK_LBUTTON);
  Mouse(Popup, WM_LBUTTONUP, RowPoint(2));
  EXPECT_TRUE(Owner->Focused());
  EXPECT_EQ(CloseUps, std::vector<bool>{true});
  EXPECT_TRUE(VarEquals(Popup->GetKeyValue(), Variant(3)));
  EXPECT_GT(KeyChanges, 0);
  // Released outside the window: closed without accepting.
  Mouse(Popup, WM_LBUTTONDOWN, RowPoint(1), MK_LBUTTON);
  // The release point lies left of and below the popup.
  Mouse(Popup, WM_LBUTTONUP, TPoint(-20, Popup->GetHeight() + 30));
  EXPECT_EQ(CloseUps, (std::vector<bool>{true, false}));
  // A release without a press that began in the grid closes nothing.
  Mouse(Popup, WM_LBUTTONUP, RowPoint(1));
  EXPECT_EQ(CloseUps.size(), 2u);
}

TEST_F(PopupFixture, TheSpecialRowIsAcceptedLikeARow) {
  ShowSpecRow();
  // The special row gets 0 as its own key value, so accepting it yields 0 rather than Null.
  Popup->GetSpecRow()->SetValue(Variant(0));
  Popup->SetKeyValue(Key(2));
  Mouse(Popup, WM_LBUTTONDOWN, SpecRowPoint(), MK_LBUTTON);
  Mouse(Popup, WM_LBUTTONUP, SpecRowPoint());
  EXPECT_EQ(CloseUps, std::vector<bool>{true});
  EXPECT_TRUE(VarEquals(Popup->GetKeyValue(), Variant(0)));
  EXPECT_TRUE(Popup->GetSpecRowSelected());
}

TEST_F(PopupFixture, FollowsTheMouseUnlessReadOnly) {
  Popup->SetKeyValue(Key(1));
  // Moving with no button pressed already selects code 4, but only a click reports a close-up.
  Mouse(Popup, WM_MOUSEMOVE, RowPoint(3));
  EXPECT_TRUE(VarEquals(Popup->GetKeyValue(), Variant(4)));
  EXPECT_TRUE(CloseUps.empty());
  // Read-only stops the popup from following the mouse, so the key stays 4.
  Popup->SetReadOnly(true);
  Mouse(Popup, WM_MOUSEMOVE, RowPoint(1));
  EXPECT_TRUE(VarEquals(Popup->GetKeyValue(), Variant(4)));
}

TEST_F(PopupFixture, ResizingMarksTheGridAndKeepsTheGripInTheCorner) {
  // Clears the flag first so that only this resize can set it.
  Popup->SetSizeChanged(false);
  // Three more data-row heights on top of five rows give 8 rows.
  Popup->SetBounds(Popup->GetLeft(), Popup->GetTop(), 300, Popup->GetHeight() + 3 * Popup->GetDataRowHeight());
  QApplication::processEvents();
  EXPECT_TRUE(Popup->GetSizeChanged());
  EXPECT_EQ(Popup->GetRowCount(), 8);
  TSizeGripEh* grip = Popup->GetSizeGrip();
  EXPECT_EQ(grip->GetLeft() + grip->GetWidth(), Popup->GetClientWidth());
  EXPECT_EQ(grip->GetTop() + grip->GetHeight(), Popup->GetClientHeight());
  // Never smaller than a scroll bar's width and height.
  Popup->SetBounds(Popup->GetLeft(), Popup->GetTop(), 2, 2);
  EXPECT_GE(Popup->GetWidth(), GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_GE(Popup->GetHeight(), GetSystemMetrics(SM_CYVSCROLL));
}

TEST_F(LookupFixture, MovingAColumnCarriesItsSpecialCellAndTheDisplayField) {
  // Two list fields give two columns. The special row's cells text splits at ';' into one part per
  // column, in order.
  Grid->SetListField(QStringLiteral("Code;Text"));
  Grid->GetSpecRow()->SetCellsText(QStringLiteral("-;(нет)"));
  Grid->GetSpecRow()->SetVisible(true);
  Grid->SetKeyValue(Key(3));
  QApplication::processEvents();
  ASSERT_EQ(Grid->GetColumns()->GetCount(), 2);
  auto* text = dynamic_cast<TDBLookupGridColumnEh*>(Grid->GetColumns()->GetColumn(1));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetSpecCell()->GetText(), QStringLiteral("(нет)"));
  // The display field starts as Code, the first list field.
  EXPECT_EQ(Grid->GetDisplayField()->GetFieldName(), QStringLiteral("Code"));
  // Moving Text to the front reorders both the list-field string and the special row's cell texts.
  text->SetIndex(0);
  QApplication::processEvents();
  EXPECT_EQ(Grid->GetSpecRow()->GetCellsText(), QStringLiteral("(нет);-"));
  EXPECT_EQ(Grid->GetListField(), QStringLiteral("Text;Code"));
  // The display field stays Code after the move even though Text now comes first, so key 3
  // displays as "3".
  EXPECT_EQ(Grid->GetDisplayField()->GetFieldName(), QStringLiteral("Code"));
  EXPECT_EQ(Grid->GetDisplayText(), QStringLiteral("3"));
  // A cell's own text, colour and font win over the special row's.
  auto* first = dynamic_cast<TDBLookupGridColumnEh*>(Grid->GetColumns()->GetColumn(0));
  // A cell with no colour of its own reports the special row's colour.
  EXPECT_EQ(first->GetSpecCell()->GetColor(), Grid->GetSpecRow()->GetColor());
  EXPECT_FALSE(first->GetSpecCell()->IsFontStored());
  first->GetSpecCell()->GetFont();  // reading follows the default without making it the cell's own
  EXPECT_FALSE(first->GetSpecCell()->IsFontStored());
  // Once the cell has its own text, colour and font size, its values win, while the special row's
  // text for column 0 stays "(нет)".
  first->GetSpecCell()->SetText(QStringLiteral("ничего"));
  first->GetSpecCell()->SetColor(clYellow);
  first->GetSpecCell()->GetFont()->SetSize(14);
  EXPECT_EQ(first->GetSpecCell()->GetText(), QStringLiteral("ничего"));
  EXPECT_EQ(first->GetSpecCell()->GetColor(), clYellow);
  EXPECT_TRUE(first->GetSpecCell()->IsFontStored());
  EXPECT_EQ(Grid->GetSpecRow()->GetCellText(0), QStringLiteral("(нет)"));
}

namespace {

// The lookup grid keeps its own kind of column defaults (what a drop-down box publishes as its
// ColumnDefValues), and they serve its columns as the data grid's serve its own.
TEST_F(LookupFixture, ColumnDefaultsAreTheLookupGridsOwnKind) {
  TColumnDefValuesEh* defaults = Grid->GetColumnDefValues();
  ASSERT_NE(dynamic_cast<TDBLookupGridColumnDefValuesEh*>(defaults), nullptr);
  EXPECT_STREQ(defaults->MetaObject()->className(), "TDBLookupGridColumnDefValuesEh");
  EXPECT_EQ(defaults->GetGrid(), Grid);
  // A title alignment set on the defaults reaches column 0, which keeps the default.
  defaults->GetTitle()->SetAlignment(taRightJustify);
  EXPECT_EQ(Grid->GetColumns()->GetColumn(0)->GetTitle()->GetAlignment(), taRightJustify);
}

// The width the columns need: every visible column's width, and one line per column (hidden ones
// too) while column lines are shown.
TEST_F(LookupFixture, ColumnsWidthToFitCountsVisibleWidthsAndEveryColumnsLine) {
  Grid->SetListField(QStringLiteral("Code;Text"));
  QApplication::processEvents();
  ASSERT_EQ(Grid->GetColumns()->GetCount(), 2);
  TColumnEh* code = Grid->GetColumns()->GetColumn(0);
  TColumnEh* text = Grid->GetColumns()->GetColumn(1);
  // The line width must be positive, or the per-column line terms below would prove nothing.
  const int line = Grid->GetGridLineWidth();
  ASSERT_GT(line, 0);
  ASSERT_GT(code->GetWidth(), 0);
  // Two visible columns plus two column lines.
  EXPECT_EQ(Grid->GetColumnsWidthToFit(), code->GetWidth() + text->GetWidth() + 2 * line);
  code->SetVisible(false);
  QApplication::processEvents();
  EXPECT_EQ(Grid->GetColumnsWidthToFit(), text->GetWidth() + 2 * line) << "a hidden column keeps its line";
  // Empty options turn column lines off, so only the visible width remains.
  Grid->SetOptions(TDBLookupGridEhOptions{});
  QApplication::processEvents();
  EXPECT_EQ(Grid->GetColumnsWidthToFit(), text->GetWidth());
}

}  // namespace
