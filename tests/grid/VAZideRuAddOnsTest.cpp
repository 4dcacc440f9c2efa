// The grid reaches its add-ons (clipboard actions, Copy's formats, the column filter and find
// dialogs) through hooks their library fills when linked: every hook is filled in a program that
// links the grid, and each entry of the indicator title menu runs its own action.
#include "grid/datagrid/VAZideRuAddOns.h"

#include "VAZideRuTestSupport.h"
#include "grid/datagrid/DbUtilsEh.h"
#include "system/Codec1251.h"
#include "ui/Clipboard.h"
#include "ui/Menus.h"
#include "ui/Messages.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

// Indicator, titles and multi-select are switched on and the indicator title is a button, so a
// click in cell (0,0) drops the title menu. ChooseHook then answers that menu without a modal
// loop.
struct AddOnsMenuFixture : GridFixture {
  String Choose;  // the caption to choose when the menu drops down

  void SetUp() override {
    GridFixture::SetUp();
    for (const char* name : {"Id", "Name", "Price"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromUtf8(name));
    Grid->SetOptions(Grid->GetOptions() + TDBGridOptions{dgIndicator, dgTitles, dgMultiSelect} -
                     TDBGridOptions{dgConfirmDelete});
    Grid->GetIndicatorTitle()->SetTitleButton(true);
    QGuiApplication::clipboard()->clear();
    // The hook returns the item whose caption equals Choose, or nullptr when none matches. It is
    // static, so TearDown clears it.
    TPopupMenu::ChooseHook = [this](TPopupMenu* menu) -> TMenuItem* {
      TMenuItem* items = menu->GetItems();
      for (int i = 0; i < items->GetCount(); ++i)
        if (items->GetItem(i)->GetCaption() == Choose) return items->GetItem(i);
      return nullptr;
    };
  }
  void TearDown() override {
    TPopupMenu::ChooseHook = nullptr;
    GridFixture::TearDown();
  }
  void GoToId(int id) { ASSERT_TRUE(Table->Locate(QStringLiteral("Id"), Variant(id), {})); }
  // A button down and up at the centre of cell (0,0), the indicator title, drops the menu, and the
  // hook picks the entry named by caption.
  void ChooseInIndicatorMenu(const char* caption) {
    Choose = QString::fromUtf8(caption);
    const TRect r = Grid->CellRect(0, 0);
    const TPoint corner((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    Grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(corner.X, corner.Y));
    Grid->Perform(WM_LBUTTONUP, 0, MAKELPARAM(corner.X, corner.Y));
  }
  /// "Id|Name" of every record in view order.
  std::vector<String> Rows() {
    std::vector<String> rows;
    // Rows leaves the table at Eof, so a test that needs a current record must call GoToId
    // afterwards.
    Table->First();
    while (!Table->Eof()) {
      rows.push_back(Table->FieldByName(QStringLiteral("Id"))->GetAsString() + QLatin1Char('|') +
                     Table->FieldByName(QStringLiteral("Name"))->GetAsString());
      Table->Next();
    }
    return rows;
  }
};

std::vector<String> Strings(std::initializer_list<const char*> texts) {
  std::vector<String> out;
  for (const char* t : texts) out.push_back(QString::fromUtf8(t));
  return out;
}

}  // namespace

// Each hook is a callable in the table that VAZideRuAddOns returns, and is checked only for being
// set.
TEST(VAZideRuAddOnsTest, EveryHookIsFilledInAProgramThatLinksTheGrid) {
  const TVAZideRuAddOnsEh& addOns = VAZideRuAddOns();
  const std::pair<const char*, bool> hooks[] = {
      {"CutAction", bool(addOns.CutAction)},
      {"CopyAction", bool(addOns.CopyAction)},
      {"PasteAction", bool(addOns.PasteAction)},
      {"DeleteAction", bool(addOns.DeleteAction)},
      {"WriteExportFormats", bool(addOns.WriteExportFormats)},
      {"StartColumnFilterDialog", bool(addOns.StartColumnFilterDialog)},
      {"find dialog", bool(ExecuteVAZideRuFindDialogProc())},
  };
  for (const auto& [name, filled] : hooks) EXPECT_TRUE(filled) << name;
}

TEST_F(AddOnsMenuFixture, EachClipboardEntryOfTheIndicatorMenuRunsItsOwnAction) {
  struct TCase {
    const char* Caption;
    std::vector<int> Selected;  // records selected before the choice
    const char* ClipboardBefore;
    std::vector<String> RowsAfter;
    const char* ClipboardAfter;
  } const cases[] = {
      {"Копировать", {2}, "", Strings({"1|r1", "2|r2", "3|r3"}), "Id\tName\tPrice\r\n2\tr2\t3"},
      {"Вырезать", {1, 3}, "", Strings({"2|r2"}), "Id\tName\tPrice\r\n1\tr1\t1,5\r\n3\tr3\t4,5"},
      {"Удалить", {2}, "", Strings({"1|r1", "3|r3"}), ""},
      {"Вставить", {}, "Ёж", Strings({"1|r1", "2|Ёж", "3|r3"}), "Ёж"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Caption);
    // The old table is detached and a fresh three-row one attached, so a row removed by one case
    // does not affect the next.
    Source->SetDataSet(nullptr);
    Attach(MakeGridTable(3));
    Grid->SetEditActions(TVAZideRuEditActions{geaCutEh, geaCopyEh, geaPasteEh, geaDeleteEh, geaSelectAllEh});
    if (*c.ClipboardBefore)
      Clipboard()->SetBuffer(CF_TEXT, StringToCp1251(QString::fromUtf8(c.ClipboardBefore)) + QByteArray(1, '\0'));
    else
      QGuiApplication::clipboard()->clear();
    for (int id : c.Selected) {
      GoToId(id);
      Grid->GetBookmarkList()->SetCurrentRowSelected(true);
    }
    // The current cell is record Id 2 in column 1. Copy writes a header line and the selected rows
    // tab-separated with CRLF. Cut copies records 1 and 3 and then removes them. Paste puts "Ёж"
    // into the Name of record 2.
    GoToId(2);
    Grid->SetSelectedIndex(1);
    ChooseInIndicatorMenu(c.Caption);
    EXPECT_EQ(Rows(), c.RowsAfter);
    EXPECT_EQ(Clipboard()->GetAsText(), QString::fromUtf8(c.ClipboardAfter));
  }
}
