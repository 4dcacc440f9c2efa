// Dragging the grid's selection: with DragMode automatic a press on a selected row keeps the
// selection and a move drags it in the formats Copy puts on the clipboard; a release without a
// move toggles the row (Ctrl under dgRowSelect) or clears the selection; any other press
// selects as before.
#include "VAZideRuTestSupport.h"
#include "grid/services/VAZideRuImpExp.h"
#include "ui/DragDrop.h"
#include "ui/Messages.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct SelectionDragFixture : GridFixture {
  std::vector<std::vector<std::pair<TClipboardFormat, QByteArray>>> Drags;  // the data of each drag run

  void SetUp() override {
    GridFixture::SetUp();
    for (const char* name : {"Id", "Name"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
    Grid->SetOptions(Grid->GetOptions() + TDBGridOptions{dgRowSelect, dgMultiSelect});
    Attach(MakeGridTable(5));
    Grid->SetFocus();
    QApplication::processEvents();
    SetDragRunner([this](TDragObject& drag) {
      std::vector<std::pair<TClipboardFormat, QByteArray>> blocks;
      for (TClipboardFormat f : {CF_TEXT, CF_UNICODETEXT, CF_CSV(), CF_RTF(), CF_VCLDBIF()})
        blocks.emplace_back(f, drag.GetBuffer(f));
      EXPECT_EQ(drag.GetSource(), Grid);
      Drags.push_back(blocks);
      return TDragResult();
    });
  }
  void TearDown() override {
    SetDragRunner(nullptr);
    GridFixture::TearDown();
  }
  /// Selects the rows with these Ids and makes the first Id current.
  void SelectRows(std::initializer_list<int> ids) {
    Grid->GetBookmarkList()->Clear();
    for (int id : ids) {
      ASSERT_TRUE(Table->Locate(QStringLiteral("Id"), id, {}));
      Grid->GetBookmarkList()->SetCurrentRowSelected(true);
    }
    ASSERT_TRUE(Table->Locate(QStringLiteral("Id"), *ids.begin(), {}));
    QApplication::processEvents();
  }
  std::vector<int> SelectedIds() {
    std::vector<int> ids;
    TBookmark keep = Table->GetBookmark();
    for (Table->First(); !Table->Eof(); Table->Next())
      if (Grid->GetBookmarkList()->GetCurrentRowSelected()) ids.push_back(Table->FieldByName(QStringLiteral("Id"))->GetAsInteger());
    Table->GotoBookmark(keep);
    return ids;
  }
  /// The middle of the Name cell of the row with this Id (records 1..5 fill the rows in order).
  TPoint CellOf(int id) {
    const TRect r = Grid->CellRect(Grid->GetIndicatorOffset() + 1, Grid->GetTopDataOffset() + id - 1);
    return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  void Send(UINT msg, WPARAM keys, TPoint p) { Grid->Perform(msg, keys, MAKELPARAM(p.X, p.Y)); }
};

}  // namespace

TEST_F(SelectionDragFixture, MovingFromASelectedRowDragsTheSelectionAsCopyWouldPutIt) {
  Grid->SetDragMode(dmAutomatic);
  SelectRows({2, 4});
  // What Copy puts on the clipboard for the same selection.
  std::vector<std::pair<TClipboardFormat, QByteArray>> copied;
  WriteVAZideRuExportFormats(Grid, false, [&](TClipboardFormat f, const QByteArray& b) { copied.emplace_back(f, b); });

  const TPoint at = CellOf(4);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, at);
  EXPECT_TRUE(Grid->GetPossibleSelectionDrag());
  EXPECT_EQ(SelectedIds(), (std::vector<int>{2, 4})) << "the press keeps the selection";
  EXPECT_EQ(Grid->GetDragMode(), dmAutomatic);
  Send(WM_MOUSEMOVE, MK_LBUTTON, TPoint(at.X + 2, at.Y));
  EXPECT_TRUE(Drags.empty()) << "a jitter is no drag";
  Send(WM_MOUSEMOVE, MK_LBUTTON, TPoint(at.X + 30, at.Y + 8));
  ASSERT_EQ(Drags.size(), 1u);
  EXPECT_FALSE(Grid->GetPossibleSelectionDrag());
  EXPECT_EQ(Drags[0], copied);
  EXPECT_TRUE(Drags[0][1].second.size() > 2) << "the rows' text is carried";
  EXPECT_TRUE(QString::fromUtf16(reinterpret_cast<const char16_t*>(Drags[0][1].second.constData()))
                  .contains(QStringLiteral("r4")));
  Send(WM_LBUTTONUP, 0, TPoint(at.X + 30, at.Y + 8));
  EXPECT_EQ(SelectedIds(), (std::vector<int>{2, 4})) << "dragging leaves the selection";
  EXPECT_EQ(Drags.size(), 1u);
}

TEST_F(SelectionDragFixture, PressesThatDragNothingSelectAsBefore) {
  // A press and release without a move; the selection afterwards is given for presses that
  // may start a drag, the others must select as the same press does in a manual grid.
  struct TCase {
    const char* Name;
    int PressOn;
    WPARAM Keys;  // held while pressing and releasing
    bool PossibleDrag;
    std::vector<int> After;
  } cases[] = {
      {"a release on a selected row clears", 4, 0, true, {}},
      {"Ctrl and a release toggle the row", 4, MK_CONTROL, true, {2}},
      {"a press on another row", 3, 0, false, {}},
      {"Ctrl on another row", 3, MK_CONTROL, false, {}},
      {"Shift on a selected row", 4, MK_SHIFT, false, {}},
  };
  auto pressAndRelease = [&](const TCase& c, TDragMode mode) {
    Grid->SetDragMode(mode);
    SelectRows({2, 4});
    const TPoint at = CellOf(c.PressOn);
    Send(WM_LBUTTONDOWN, MK_LBUTTON | c.Keys, at);
    EXPECT_EQ(Grid->GetPossibleSelectionDrag(), mode == dmAutomatic && c.PossibleDrag);
    Send(WM_LBUTTONUP, c.Keys, at);
    EXPECT_EQ(Grid->GetDragMode(), mode);
    return SelectedIds();
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<int> manual = pressAndRelease(c, dmManual);
    const std::vector<int> automatic = pressAndRelease(c, dmAutomatic);
    if (c.PossibleDrag)
      EXPECT_EQ(automatic, c.After);
    else
      EXPECT_EQ(automatic, manual);
    EXPECT_TRUE(Drags.empty());
  }
}
