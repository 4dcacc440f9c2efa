// The tree area of the data grid over an in-memory table in tree mode: the boxes of a row's tree
// level with their dotted connectors and the plus/minus button in the first visible column, the
// press on that button (expand or collapse the row's node without moving the current record),
// and the keypad keys that open and close the current node.
#include "grid/datagrid/VAZideRu.h"

#include "system/ScopeGuard.h"

#include <algorithm>

namespace {

// One box per tree level; the expand button takes the last box of a row.
constexpr int kTreeBoxWidth = 18;

// A box of the tree area, counted from the cell's left. Right to left the grid paints on a
// mirrored canvas: the left of the cell is then its reading start on the screen.
TRect TreeBox(const TRect& cell, int index) {
  const int offset = index * kTreeBoxWidth;
  return TRect(cell.Left + offset, cell.Top, cell.Left + offset + kTreeBoxWidth, cell.Bottom);
}

}  // namespace

bool TCustomVAZideRu::IsTreeView() const { return ViewScroll() && FIntMemTable->MemTableIsTreeList(); }

int TCustomVAZideRu::GetCellTreeElmentsAreaWidth() {
  if (!IsTreeView()) return 0;
  return std::max(0, FIntMemTable->GetTreeNodeLevel() * kTreeBoxWidth);
}

int TCustomVAZideRu::DrawTreeArea(TCanvas* canvas, const TRect& aRect, bool continuationOnly, bool erasesRowLine) {
  if (!IsTreeView()) return aRect.Left;
  IMemTableEh* table = FIntMemTable;
  const bool rightToLeft = UseRightToLeftAlignment();
  const bool eraseLines = erasesRowLine && FOptions.Contains(dgRowLines);
  // Rows of odd height starting on an odd top row would break the dots of the connectors.
  const bool dotPhase = aRect.Height() % 2 == 1 && GetTopRow() % 2 == 1;
  const int level = table->GetTreeNodeLevel();
  if (level < 1) return aRect.Left;
  const int nextLevel = table->GetNextVisibleTreeNodeLevel();
  // The row line under a box goes where the row below continues the same column of boxes.
  auto eraseLineUnder = [&](const TRect& box) { canvas->FillRect(TRect(box.Left, box.Bottom, box.Right, box.Bottom + 1)); };
  auto draw = [&](const TRect& box, TTreeElementEh element) {
    DrawTreeElement(canvas, box, element, dotPhase, 1, 1, rightToLeft);
  };

  if (eraseLines) eraseLineUnder(TreeBox(aRect, 0));
  for (int i = 1; i < level; i++) {
    const TRect box = TreeBox(aRect, i - 1);
    const bool continues = table->ParentHasNextSibling(i);
    if (!continuationOnly) canvas->FillRect(box);
    if (continues) draw(box, tehVLine);
    if (eraseLines && (nextLevel < 0 || nextLevel > i)) eraseLineUnder(TreeBox(aRect, i));
  }

  const TRect last = TreeBox(aRect, level - 1);
  const bool hasNext = table->ParentHasNextSibling(level);
  TTreeElementEh element;
  if (table->GetTreeNodeHasChields()) {
    if (table->GetTreeNodeExpanded())
      element = hasNext ? tehMinusUpDown : tehMinusUp;
    else
      element = hasNext ? tehPlusUpDown : tehPlusUp;
  } else {
    element = hasNext ? tehCrossUpDown : tehCrossUp;
  }
  if (continuationOnly) {
    // Below an open detail panel only the lines that go on to the next row are drawn.
    if (element == tehMinusUpDown || element == tehPlusUpDown || element == tehCrossUpDown) draw(last, tehVLine);
  } else {
    canvas->FillRect(last);
    draw(last, element);
  }
  if (eraseLines) canvas->FillRectColor(TRect(last.Right - 1, aRect.Top - 2, last.Right, aRect.Bottom), clSilver);
  return last.Right;
}

void TCustomVAZideRu::DrawCellTreeArea(int dataCol, int dataRow, bool, const TRect& aRect, TGridDrawState aState) {
  TCanvas* c = CellCanvas();
  const TColor savedBrush = c->GetBrush()->GetColor();
  auto restore = Finally([&] { c->GetBrush()->SetColor(savedBrush); });
  TColor background = GetColor();
  if (aState.Contains(gdSelected) || DataCellSelected(dataCol)) {
    // Only the colour is wanted: the canvas font stays as the cell set it.
    TFont font;
    font.Assign(c->GetFont());
    HighlightDataCellColor(dataCol, dataRow, String(), aState, background, &font);
  }
  c->GetBrush()->SetColor(background);
  DrawTreeArea(c, aRect, false, true);
}

void TCustomVAZideRu::CutRowAboveDetailPanel(TColumnEh* column, int aRow, TRect& cellRect) {
  if (!FRowDetailPanel->GetVisible() || aRow != GetRow()) return;
  const int dataRow = aRow - GetTopDataOffset();
  if (dataRow < 0) return;
  const int dataHeight = CalcRowDataRowHeight(dataRow);
  if (dataHeight >= cellRect.Height()) return;
  TCanvas* c = CellCanvas();
  const TRect below(cellRect.Left, cellRect.Top + dataHeight, cellRect.Right, cellRect.Bottom);
  const TColor savedBrush = c->GetBrush()->GetColor();
  auto restore = Finally([&] { c->GetBrush()->SetColor(savedBrush); });
  c->GetBrush()->SetColor(GetColor());
  c->FillRect(below);
  cellRect.Bottom = below.Top;
  const bool firstColumn = FVisibleColumns->Count() > 0 && FVisibleColumns->GetColumn(0) == column;
  if (!firstColumn) return;
  // The panel covers the row from after the first column's signs: the lines of the levels that
  // go on below this row are drawn beside it.
  if (IsTreeView()) DrawTreeArea(c, below, true, true);
  if (GroupNodeOfDataRow(dataRow) && !FRowPanel->GetActive())
    DrawGroupDataArea(column->GetIndex(), dataRow, false, below, TGridDrawState(),
                      FDataGrouping->ActiveGroupLevelsCount() + 1);
}

// ---- the mouse on the tree area ----

bool TCustomVAZideRu::CellTreeElementMouseDown(int x, int y, bool checkOnly) {
  if (!IsTreeView() || !FDataLink->GetActive() || FVisibleColumns->Count() == 0) return false;
  const TGridCoord cell = MouseCoord(x, y);
  const int offset = GetTopDataOffset();
  if (cell.Y < offset || cell.Y >= GetRowCount() || cell.X < FIndicatorOffset) return false;
  const int dataCol = RawToDataColumn(cell.X);
  if (dataCol < 0 || dataCol >= FColumns->GetCount() || FColumns->GetColumn(dataCol) != FVisibleColumns->GetColumn(0))
    return false;
  // The row under the mouse is read by its own view row: with an insert pending the record
  // number of the current record says nothing about the rows around it.
  const int dataRow = cell.Y - offset;
  if (dataRow >= FIntMemTable->InstantReadRowCount()) return false;
  TDataSet* ds = GetDataSet();
  int areaWidth = 0;
  bool expanded = false, hasChildren = false, pendingRow = false;
  TObject* clickedRec = nullptr;
  {
    FIntMemTable->InstantReadEnter(dataRow);
    auto leave = Finally([&] { FIntMemTable->InstantReadLeave(); });
    areaWidth = GetCellTreeElmentsAreaWidth();
    expanded = FIntMemTable->GetTreeNodeExpanded();
    hasChildren = FIntMemTable->GetTreeNodeHasChields();
    clickedRec = FIntMemTable->GetRecObject();
  }
  pendingRow = ds->GetState() == dsInsert && FIntMemTable->GetInstantReadCurRowNum() == dataRow;
  const TRect cellRect = CellRect(cell.X, cell.Y);
  const int inCell = UseRightToLeftAlignment() ? cellRect.Right - 1 - x : x - cellRect.Left;
  if (inCell < 0 || inCell >= areaWidth) return false;
  if (checkOnly) return true;
  // The record being inserted has no children yet: there is nothing to open or close.
  if (pendingRow || !clickedRec || inCell < areaWidth - kTreeBoxWidth || !hasChildren) return true;

  // Leaving the pending insert or edit first, as leaving the row would: the view then holds
  // only stored records and the clicked one is found again by its record.
  if (ds->GetState() == dsEdit || ds->GetState() == dsInsert) {
    FDataLink->UpdateRecord();
    ds->CheckBrowseMode();
  }
  const int savedTop = GetTopRow();
  TObject* savedRec = FIntMemTable->GetRecObject();
  {
    ds->DisableControls();
    LockPaint();
    auto enable = Finally([&] {
      UnlockPaint();
      ds->EnableControls();
    });
    if (!FIntMemTable->SetToRec(clickedRec)) return true;
    const int row = FIntMemTable->GetInstantReadCurRowNum();
    if (!FIntMemTable->SetToRec(savedRec)) ds->First();
    const int savedRecNo = ds->GetRecNo();
    const int target = FIntMemTable->IMemTableSetTreeNodeExpanded(row, !expanded);
    if (target < 1 || target == savedRecNo)
      FIntMemTable->SetToRec(savedRec);
    else
      ds->SetRecNo(target);
  }
  SafeMoveTop(savedTop, false);
  Invalidate();
  UpdateScrollBar();
  return true;
}

// ---- keys ----

void TCustomVAZideRu::KeyDownInTreeNode(WORD key) {
  if (!IsTreeView() || !FDataLink->GetActive()) return;
  TDataSet* ds = GetDataSet();
  if (ds->IsEmpty() || ds->GetState() != dsBrowse) return;
  if (!FIntMemTable->GetTreeNodeHasChields()) return;
  const bool expanded = FIntMemTable->GetTreeNodeExpanded();
  bool wanted = expanded;
  switch (key) {
    case VK_MULTIPLY: wanted = !expanded; break;
    case VK_ADD: wanted = true; break;
    case VK_SUBTRACT: wanted = false; break;
    default: return;
  }
  if (wanted == expanded) return;
  const int savedTop = GetTopRow();
  TObject* savedRec = FIntMemTable->GetRecObject();
  {
    ds->DisableControls();
    auto enable = Finally([&] { ds->EnableControls(); });
    FIntMemTable->IMemTableSetTreeNodeExpanded(FIntMemTable->GetInstantReadCurRowNum(), wanted);
    FIntMemTable->SetToRec(savedRec);
  }
  SafeMoveTop(savedTop, false);
  Invalidate();
  UpdateScrollBar();
}
