// A press on the grid's indicator title cell: without a title button it selects the whole grid
// or clears the selection; with one it drops down the indicator title menu (visible columns, the
// clipboard actions, the grid's own entries) or, when the menu is empty, tracks the button. The
// centre's hook can take the press instead.
#include "VAZideRuTestSupport.h"
#include "ui/Menus.h"
#include "ui/Messages.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

struct IndicatorTitleFixture : GridFixture {
  /// Captions of the last menu that dropped down (submenus as "parent/child"), and which of them
  /// were enabled.
  std::vector<std::pair<String, bool>> Shown;
  /// The caption to choose in the menu (empty: close it without a choice).
  String Choose;

  void SetUp() override {
    GridFixture::SetUp();
    for (const char* name : {"Id", "Name", "Price"}) {
      TColumnEh* column = Grid->GetColumns()->Add();
      column->SetFieldName(QString::fromLatin1(name));
      column->GetTitle()->SetCaption(QString::fromLatin1(name));
    }
    Grid->SetOptions(Grid->GetOptions() + TDBGridOptions{dgIndicator, dgTitles, dgMultiSelect});
    Attach(MakeGridTable(3));
    Grid->SetFocus();
    QApplication::processEvents();
    TPopupMenu::ChooseHook = [this](TPopupMenu* menu) -> TMenuItem* {
      Shown.clear();
      TMenuItem* chosen = nullptr;
      std::function<void(TMenuItem*, const String&)> walk = [&](TMenuItem* parent, const String& prefix) {
        for (int i = 0; i < parent->GetCount(); ++i) {
          TMenuItem* item = parent->GetItem(i);
          const String name = prefix + item->GetCaption();
          Shown.emplace_back(name, item->GetEnabled());
          if (name == Choose) chosen = item;
          walk(item, name + QLatin1Char('/'));
        }
      };
      walk(menu->GetItems(), String());
      return chosen;
    };
  }
  void TearDown() override {
    TPopupMenu::ChooseHook = nullptr;
    VAZideRuCenter()->OnIndicatorTitleMouseDown = nullptr;
    VAZideRuCenter()->SetIndicatorTitleMenuItems(
        {imiVisibleColumnsEh, imiCutEh, imiCopyEh, imiPasteEh, imiDeleteEh, imiSelectAllEh});
    GridFixture::TearDown();
  }
  TPoint Corner() {
    const TRect r = Grid->CellRect(0, 0);
    return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  void Press() { Grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(Corner().X, Corner().Y)); }
  void Release() { Grid->Perform(WM_LBUTTONUP, 0, MAKELPARAM(Corner().X, Corner().Y)); }
  void Click() {
    Press();
    Release();
  }
  TVAZideRuSelectionType Selection() { return Grid->GetSelection()->GetSelectionType(); }
  std::vector<String> Captions() {
    std::vector<String> out;
    for (const auto& [caption, enabled] : Shown) out.push_back(caption);
    return out;
  }
};

}  // namespace

TEST_F(IndicatorTitleFixture, WithoutTitleButtonAPressSelectsAllOrClears) {
  Click();
  EXPECT_EQ(Selection(), gstAll);
  Click();
  EXPECT_EQ(Selection(), gstNon);
  // Only a grid that may select everything does it.
  Grid->SetAllowedSelections(TVAZideRuAllowedSelections{gstRecordBookmarks, gstRectangle});
  Click();
  EXPECT_EQ(Selection(), gstNon);
  EXPECT_TRUE(Shown.empty());
}

TEST_F(IndicatorTitleFixture, TitleButtonDropsDownTheStandardMenu) {
  Grid->GetIndicatorTitle()->SetTitleButton(true);
  Grid->SetEditActions(TVAZideRuEditActions{geaCopyEh, geaSelectAllEh});
  Click();
  const std::vector<String> expected{"Видимые столбцы", "Видимые столбцы/Id", "Видимые столбцы/Name",
                                     "Видимые столбцы/Price", "Вырезать", "Копировать", "Вставить",
                                     "Удалить", "Выбрать все"};
  EXPECT_EQ(Captions(), expected);
  // Only the actions the grid's EditActions name are offered.
  for (const auto& [caption, enabled] : Shown) {
    SCOPED_TRACE(caption.toStdString());
    if (caption == "Вырезать" || caption == "Вставить" || caption == "Удалить") EXPECT_FALSE(enabled);
    if (caption == "Копировать" || caption == "Выбрать все") EXPECT_TRUE(enabled);
  }
  EXPECT_EQ(Selection(), gstNon);
  Choose = QStringLiteral("Выбрать все");
  Click();
  EXPECT_EQ(Selection(), gstAll);
  EXPECT_FALSE(Grid->GetIndicatorTitleDown());
}

TEST_F(IndicatorTitleFixture, VisibleColumnsEntriesHideAndShowButKeepTheLastColumn) {
  Grid->GetIndicatorTitle()->SetTitleButton(true);
  TDBGridColumnsEh* columns = Grid->GetColumns();
  // Each step: the entry chosen and the visible state of Id, Name and Price after it.
  struct TStep {
    const char* Choose;
    bool Id, Name, Price;
  } steps[] = {
      {"Видимые столбцы/Name", true, false, true},
      {"Видимые столбцы/Id", false, false, true},
      {"Видимые столбцы/Price", false, false, true},  // the last visible column stays
      {"Видимые столбцы/Name", false, true, true},
  };
  for (const TStep& s : steps) {
    SCOPED_TRACE(s.Choose);
    Choose = QString::fromUtf8(s.Choose);
    Click();
    EXPECT_EQ(columns->GetColumn(0)->GetVisible(), s.Id);
    EXPECT_EQ(columns->GetColumn(1)->GetVisible(), s.Name);
    EXPECT_EQ(columns->GetColumn(2)->GetVisible(), s.Price);
  }
}

TEST_F(IndicatorTitleFixture, TheGridsOwnMenuFollowsTheStandardEntries) {
  Grid->GetIndicatorTitle()->SetTitleButton(true);
  TPopupMenu own(Form);
  auto* refresh = new TMenuItem(&own);
  refresh->SetCaption(QStringLiteral("Обновить"));
  int refreshed = 0;
  refresh->OnClick = [&](TObject*) { ++refreshed; };
  own.GetItems()->Add(refresh);
  Grid->GetIndicatorTitle()->SetDropdownMenu(&own);
  VAZideRuCenter()->SetIndicatorTitleMenuItems({imiCopyEh});
  Choose = QStringLiteral("Обновить");
  Click();
  EXPECT_EQ(Captions(), (std::vector<String>{"Копировать", "-", "Обновить"}));
  EXPECT_EQ(refreshed, 1);
  // Without the standard entries the grid's own come alone.
  Grid->GetIndicatorTitle()->SetUseGlobalMenu(false);
  Click();
  EXPECT_EQ(Captions(), (std::vector<String>{"Обновить"}));
  EXPECT_EQ(refreshed, 2);
  Grid->GetIndicatorTitle()->SetDropdownMenu(nullptr);
}

TEST_F(IndicatorTitleFixture, AnEmptyMenuOnlyTracksThePressedButton) {
  Grid->GetIndicatorTitle()->SetTitleButton(true);
  VAZideRuCenter()->SetIndicatorTitleMenuItems({});
  Press();
  EXPECT_TRUE(Shown.empty());
  EXPECT_TRUE(Grid->GetIndicatorTitleDown());
  // Moving off the cell releases the look, moving back presses it again.
  const TRect r = Grid->CellRect(1, 1);
  Grid->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(r.Left + 2, r.Top + 2));
  EXPECT_FALSE(Grid->GetIndicatorTitleDown());
  Grid->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(Corner().X, Corner().Y));
  EXPECT_TRUE(Grid->GetIndicatorTitleDown());
  Release();
  EXPECT_FALSE(Grid->GetIndicatorTitleDown());
  EXPECT_EQ(Selection(), gstNon);
}

TEST_F(IndicatorTitleFixture, TheCentresHookTakesThePress) {
  TGridCoord pressed{-1, -1};
  VAZideRuCenter()->OnIndicatorTitleMouseDown = [&](TCustomVAZideRu* grid, TGridCoord cell, TMouseButton, TShiftState,
                                                    int, int, bool& processed) {
    EXPECT_EQ(grid, Grid);
    pressed = cell;
    processed = true;
  };
  Click();
  EXPECT_EQ(pressed.X, 0);
  EXPECT_EQ(pressed.Y, 0);
  EXPECT_EQ(Selection(), gstNon);  // the default did not run
}
