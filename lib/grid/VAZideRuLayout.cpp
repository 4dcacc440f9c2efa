// The data grid's layout: turning columns and options into the base grid's geometry (column
// count, fixed and frozen columns, contra columns, widths, row heights), the heights of data
// and title rows, automatic fitting of column widths, the multi-level title tree, and the
// cell-border and title-button decisions the base grid asks for.
#include <algorithm>

#include "grid/LibConstsEh.h"
#include "grid/VAZideRu.h"
#include "system/Math.h"
#include "system/ScopeGuard.h"

// ---- row heights and the indicator ----

int TCustomVAZideRu::CalcStdDefaultRowHeight() {
  // Measures "Wg" in the grid font and pads it by 1 pixel when flat or 3 otherwise, plus the grid
  // line width when row lines are on. The shared canvas keeps the grid font afterwards.
  TCanvas* C = GetCanvas();
  C->GetFont()->Assign(GetFont());
  int H = C->TextHeight(QStringLiteral("Wg")) + (GetFlat() ? 1 : 3);
  if (FOptions.Contains(dgRowLines)) H += GetGridLineWidth();
  return H;
}

int TCustomVAZideRu::CalcIndicatorColWidth() {
  // The base is 11 pixels with an indicator, or 0 without one. When record numbers are shown, the
  // width is that of as many zeros as the record count has digits, drawn one point smaller. For
  // example, 1234 records gives the width of "0000" plus 11 plus 2, and never less than 11.
  int Base = FOptions.Contains(dgIndicator) ? 11 : 0;
  if (!FOptionsEh.Contains(dghShowRecNo) || !GetDataSet()) return Base;
  int Count = FDataLink->GetActive() ? std::max(0, GetDataSet()->GetRecordCount()) : 0;
  int Digits = std::clamp(int(QString::number(Count).size()), 1, 102);
  TCanvas* C = GetCanvas();
  C->GetFont()->Assign(GetFont());
  C->GetFont()->SetSize(GetFont()->GetSize() - 1);
  int W = C->TextWidth(String(Digits, QLatin1Char('0'))) + (Base == 0 ? 2 : Base) + 2;
  return std::max(11, W);
}

int TCustomVAZideRu::GetTitleRows() const { return FOptions.Contains(dgTitles) ? 1 : 0; }

int TCustomVAZideRu::GetSubTitleRows() const {
  return (FSTFilter->GetVisible() && FSTFilter->GetLocation() == stflUnderTitleFilterEh) ? 1 : 0;
}

bool TCustomVAZideRu::IndicatorColVisible() const {
  return FOptions.Contains(dgIndicator) || FOptionsEh.Contains(dghShowRecNo);
}

// An active row panel turns multi-level titles off, even when they are asked for.
bool TCustomVAZideRu::IsUseMultiTitle() const { return FUseMultiTitle && !FRowPanel->GetActive(); }

int TCustomVAZideRu::ColWidthToCellWidth(TColumnEh* Column, int Width) const {
  // Only the first visible column carries FExtraFirstColumnWidth in its cell. CellWidthToColWidth
  // below takes the same amount off, so the two calls are inverses.
  if (FVisibleColumns->Count() > 0 && FVisibleColumns->GetColumn(0) == Column) return Width + FExtraFirstColumnWidth;
  return Width;
}

int TCustomVAZideRu::CellWidthToColWidth(TColumnEh* Column, int Width) const {
  if (FVisibleColumns->Count() > 0 && FVisibleColumns->GetColumn(0) == Column) return Width - FExtraFirstColumnWidth;
  return Width;
}

TRect TCustomVAZideRu::DataRect() {
  TGridRect B = DataBox();
  return const_cast<TCustomVAZideRu*>(this)->BoxRect(B.Left, B.Top, B.Right, B.Bottom);
}

TGridRect TCustomVAZideRu::DataBox() {
  // The box runs from the first column after the indicator and the first data row to the last full
  // column and the last row.
  return TGridRect(FIndicatorOffset, GetTopDataOffset(), GetFullColCount() - 1, GetRowCount() - 1);
}

// ---- InternalLayout ----

void TCustomVAZideRu::InternalLayout() {
  if (IsLoading() || IsDestroying()) return;
  FAllDataRowHeightsNeedRecompute = false;
  if (HandleAllocated()) PeekMessage(WM_DEFERLAYOUTEH, WM_DEFERLAYOUTEH, true);
  // Painting stays locked for the whole layout, and the Finally guard unlocks it even when a step
  // throws.
  LockPaint();
  auto Unlock = Finally([&] { UnlockPaint(); });

  // Stored columns after default ones: the default ones go.
  bool SeenDefault = false, StoredAfterDefault = false;
  // Non-stored columns are the default ones. They are dropped only when a stored column follows
  // one of them.
  for (int I = 0; I < FColumns->GetCount(); I++) {
    if (!FColumns->GetColumn(I)->GetStored())
      SeenDefault = true;
    else if (SeenDefault)
      StoredAfterDefault = true;
  }
  if (StoredAfterDefault)
    for (int I = FColumns->GetCount() - 1; I >= 0; I--)
      if (!FColumns->GetColumn(I)->GetStored()) delete FColumns->GetColumn(I);

  FIndicatorOffset = IndicatorColVisible() ? 1 : 0;
  // The field map is rebuilt before the column list is reconciled, because the reconciling below
  // reads FDataLink's fields.
  FDataLink->ClearMapping();
  if (FDataLink->GetActive()) DefineFieldMap();

  // Customised columns are kept as they are, and only their cached field is dropped so it is
  // looked up again.
  if (FColumns->GetState() == csCustomized) {
    for (int I = 0; I < FColumns->GetCount(); I++) FColumns->GetColumn(I)->DropCachedField();
  } else {
    TDataSet* DS = GetDataSet();
    // With an active link, or a dataset with persistent fields, a column is kept only if its field
    // is non-null and appears in the map. Otherwise all columns go.
    if (FDataLink->GetActive() || (DS && !DS->GetDefaultFields())) {
      for (int I = FColumns->GetCount() - 1; I >= 0; I--) {
        TColumnEh* C = FColumns->GetColumn(I);
        TField* F = C->GetField();
        bool InMap = false;
        for (int J = 0; J < FDataLink->GetFieldCount(); J++) InMap = InMap || FDataLink->GetFields(J) == F;
        if (!F || !InMap) delete C;
      }
    } else {
      FColumns->Clear();
    }
    int N = FDataLink->GetFieldCount();
    for (int I = 0; I < N; I++) {
      TField* F = FDataLink->GetFields(I);
      TColumnEh* C = nullptr;
      if (F) {
        for (int J = I; J < FColumns->GetCount() && !C; J++)
          if (FColumns->GetColumn(J)->GetField() == F) C = FColumns->GetColumn(J);
        if (!C) {
          C = FColumns->InternalAdd();
          C->SetField(F);
        }
      } else {
        C = FColumns->InternalAdd();
      }
      C->SetIndex(I);
    }
  }

  // visible columns and the frozen area
  FVisibleColumns->Clear();
  for (int I = 0; I < FColumns->GetCount(); I++)
    if (FColumns->GetColumn(I)->GetVisible()) FVisibleColumns->Add(FColumns->GetColumn(I));
  int Visible = FVisibleColumns->Count();
  // Counts hidden columns met before the first visible column past the FFrozenCols visible ones.
  // For example, with FFrozenCols 2 and columns visible, hidden, visible, visible, the count is 1.
  int InvisibleInFrozen = 0;
  {
    int Seen = 0;
    for (int I = 0; I < FColumns->GetCount(); I++) {
      bool V = FColumns->GetColumn(I)->GetVisible();
      if (V && Seen >= FFrozenCols) break;
      if (V)
        Seen++;
      else
        InvisibleInFrozen++;
    }
  }
  int Cols = FColumns->GetCount();
  // Frozen is a raw column index. When FFrozenCols reaches the visible count it stops one short,
  // leaving one visible column scrollable. For example, indicator on, 3 visible and FFrozenCols 5
  // gives 3.
  int Frozen = FFrozenCols < Visible ? FIndicatorOffset + FFrozenCols : FIndicatorOffset + Visible - 1;
  // Every customised column hidden: the frozen area never goes below the indicator.
  Frozen = std::max(FIndicatorOffset, Frozen);
  if (FDataLink->GetActive() || FColumns->GetState() == csCustomized) {
    // Contra columns come only from visible columns right of the frozen area, and the base grid's
    // column count leaves them out.
    int Contra = std::max(0, std::min(FContraColCountSetting, Visible - Frozen));
    int ColCount = std::max(FIndicatorOffset + 1, Cols + FIndicatorOffset - Contra);
    // The contra count is zeroed before the column count is set and applied afterwards, so it is
    // set against the new count.
    TCustomGridEh::SetContraColCount(0);
    TCustomGridEh::SetColCount(ColCount);
    TCustomGridEh::SetContraColCount(Contra);
    // Fixed columns stay at least one below the column count.
    int Fixed = std::min(Frozen, ColCount - 1);
    TCustomGridEh::SetFixedCols(Fixed);
    TCustomGridEh::SetFrozenColCount(std::max(0, Fixed - FIndicatorOffset));
  } else {
    TCustomGridEh::SetContraColCount(0);
    int ColCount = std::max(FIndicatorOffset + 1, Cols + FIndicatorOffset);
    TCustomGridEh::SetColCount(ColCount);
    // Without data or customised columns, the fixed area is the indicator plus the hidden columns
    // counted above, one less when nothing is visible, clamped to the column range.
    int Fixed = FIndicatorOffset + InvisibleInFrozen - (Visible == 0 ? 1 : 0);
    TCustomGridEh::SetFrozenColCount(0);
    TCustomGridEh::SetFixedCols(std::clamp(Fixed, 0, ColCount - 1));
  }

  // default data row height
  TCanvas* Cv = GetCanvas();
  Cv->GetFont()->Assign(GetFont());
  // P is the padding and T the text height. T is at least 1 because the text-fitting step divides
  // by it.
  int P = (GetFlat() ? 1 : 3) + (FOptions.Contains(dgRowLines) ? GetGridLineWidth() : 0);
  int T = std::max(1, Cv->TextHeight(QStringLiteral("Wg")));
  int H = 0;
  if (FRowHeight > 0 || FRowLines > 0)
    H = FRowHeight + T * FRowLines;
  else
    H = P + T;
  if (FOptionsEh.Contains(dghFitRowHeightToText)) {
    int N = (H - P) / T, R = (H - P) % T;
    // Rounds the height to whole text lines: a remainder up to half a line is dropped, otherwise a
    // line is added. For example, with P 4 and T 16, a height of 30 gives 36 (two lines) and 25
    // gives 20.
    H = (R <= T / 2 && N > 0) ? P + N * T : P + (N + 1) * T;
    FRowLines = (H - P) / T;
    FRowHeight = P;
  }
  FStdDefaultRowHeight = H;
  FEditButtonWidth = GetFlat() ? FlatButtonWidth : GetSystemMetrics(SM_CXVSCROLL);
  // When 1.5 times the button width reaches the row height, the edit button fills the row.
  // Otherwise it gets the default height for that width.
  FEditButtonHeight = (FEditButtonWidth * 3 + 1) / 2 >= H ? H : DefaultEditButtonHeight(FEditButtonWidth, GetFlat());
  int E = GetFlat() ? 2 : FTitleTextExtraHeight;
  FMultiLineRows = T + E < H;
  // The title row is as tall as the tallest column title font plus E. With no columns, the grid
  // title font is used.
  if (FOptions.Contains(dgTitles) && !IsUseMultiTitle()) {
    int TH = 0;
    for (int I = 0; I < FColumns->GetCount(); I++) {
      Cv->GetFont()->Assign(FColumns->GetColumn(I)->GetTitle()->GetFont());
      TH = std::max(TH, Cv->TextHeight(QStringLiteral("Wg")) + E);
    }
    if (FColumns->GetCount() == 0) {
      Cv->GetFont()->Assign(FTitleFont.get());
      TH = Cv->TextHeight(QStringLiteral("Wg")) + E;
    }
    FTitleRowHeight = TH;
  }

  // Called before AutoFitColumns because it resets FExtraFirstColumnWidth, which the fitting
  // subtracts.
  SetColumnAttributes();
  AutoFitColumns();

  if (FOptions.Contains(dgTitles)) {
    // An explicit title height or line count overrides the measured height: lines times the title
    // font height, plus FTitleHeight, plus 2, plus 1 with row lines.
    if (FTitleHeight > 0 || FTitleLines > 0) {
      Cv->GetFont()->Assign(FTitleFont.get());
      int TT = Cv->TextHeight(QStringLiteral("Wg"));
      FTitleRowHeight = FTitleLines * TT + FTitleHeight + 2 + (FOptions.Contains(dgRowLines) ? 1 : 0);
    }
    if (IsUseMultiTitle()) {
      CreateFieldTree();
      // For multi-level titles, the row height comes from the tree built from the captions, less 1
      // with dghFixed3D or 3 otherwise.
      FTitleRowHeight = SetChildTreeHeight(FHeadTree.get()) - (FOptionsEh.Contains(dghFixed3D) ? 1 : 3);
    }
  }

  // Applied again after the title sizing so the final widths reach the base grid even when
  // AutoFitColumns returned early.
  SetColumnAttributes();
  {
    int Left = GetLeftCol();
    // With row select, the left column is restored after UpdateRowCount, but only if it still
    // exists.
    auto RestoreLeft = Finally([&] {
      if (FOptions.Contains(dgRowSelect) && Left < GetColCount()) SetLeftCol(Left);
    });
    UpdateRowCount();
  }
  UpdateActive();
  Invalidate();
  GridLineColors()->DarkColor = GetFlat() ? clGray : clBlack;
}

void TCustomVAZideRu::DefineFieldMap() {
  // Customised columns map sparsely, one entry per column field name in column order. Otherwise
  // there is one entry per visible dataset field. This path is reached only with an active link,
  // so the dataset is present.
  if (FColumns->GetState() == csCustomized) {
    FDataLink->SetSparseMap(true);
    for (int I = 0; I < FColumns->GetCount(); I++) FDataLink->AddMapping(FColumns->GetColumn(I)->GetFieldName());
    return;
  }
  FDataLink->SetSparseMap(false);
  TDataSet* DS = GetDataSet();
  for (TField* F : *DS->GetFields())
    if (F->GetVisible()) FDataLink->AddMapping(F->GetFieldName());
}

void TCustomVAZideRu::SetColumnAttributes() {
  FExtraFirstColumnWidth = 0;
  if (FRowPanel->GetActive()) {
    // With a row panel, the first data column takes the panel's whole grid width. The other
    // columns collapse to -1 with column lines or 0 without.
    for (int I = FIndicatorOffset; I < GetColCount(); I++)
      SetColWidths(I, I == FIndicatorOffset ? FRowPanel->GetGridWidth()
                                            : (FOptions.Contains(dgColLines) ? -1 : 0));
  } else {
    for (int I = 0; I < FColumns->GetCount(); I++) {
      int Raw = I + FIndicatorOffset;
      if (Raw >= GetFullColCount()) break;
      TColumnEh* C = FColumns->GetColumn(I);
      SetTabStops(Raw, C->IsTabStop());
      int W = C->GetVisible() ? ColWidthToCellWidth(C, C->GetWidth()) : (FOptions.Contains(dgColLines) ? -1 : 0);
      if (GetColWidths(Raw) != W) SetColWidths(Raw, W);
    }
  }
  // The indicator width is measured only once a handle exists, since it needs the canvas.
  if (FIndicatorOffset > 0 && HandleAllocated()) SetColWidths(0, CalcIndicatorColWidth());
  FLastVisibleRawColumn = 0;
  // Records the rightmost raw column with a positive width, or 0 if there is none.
  for (int I = GetFullColCount() - 1; I >= 0; I--)
    if (GetColWidths(I) > 0) {
      FLastVisibleRawColumn = I;
      break;
    }
}

void TCustomVAZideRu::AutoFitColumns() {
  if (!FAutoFitColWidths || InState(csDesigning) || !HandleAllocated() || FRowPanel->GetActive()) return;
  std::vector<TColumnEh*> Vis;
  for (int I = 0; I < FVisibleColumns->Count(); I++) Vis.push_back(FVisibleColumns->GetColumn(I));
  for (TColumnEh* C : Vis) C->SetWidthFixed(false);
  // Fitting columns share the space left by fixed ones in proportion to their base widths. A
  // column whose SetWidth does not take the asked value is marked fixed and the round repeats.
  // Each repeat fixes at least one more column, so at most one round per column plus one is
  // needed.
  for (size_t Round = 0; Round <= Vis.size(); Round++) {
    int Fixed = 0, Base = 0;
    for (TColumnEh* C : Vis) {
      if (!C->GetAutoFitColWidth() || C->GetWidthFixed())
        Fixed += C->GetWidth();
      else
        Base += C->GetAutoFitBaseWidth();
    }
    int W = std::max(GetClientWidth(), FMinAutoFitWidth) - Fixed;
    if (FIndicatorOffset > 0) W -= CalcIndicatorColWidth();
    // Each column line, and the indicator's line, takes one pixel.
    if (FOptions.Contains(dgColLines)) W -= int(Vis.size()) + (FIndicatorOffset > 0 ? 1 : 0);
    W -= FExtraFirstColumnWidth;
    W = std::max(0, W);
    // No base width to share out: nothing to scale (a division by zero otherwise).
    if (Base <= 0) break;
    bool Again = false;
    int Sum = 0;
    TColumnEh* Last = nullptr;
    for (TColumnEh* C : Vis) {
      if (!C->GetAutoFitColWidth() || C->GetWidthFixed()) continue;
      int Want = MulDiv(C->GetAutoFitBaseWidth(), W, Base);
      if (Want < 0) Want = 0;  // MulDiv's -1 never becomes a width
      C->SetWidth(Want);
      if (C->GetWidth() != Want) {
        C->SetWidthFixed(true);
        Again = true;
      }
      Sum += C->GetWidth();
      Last = C;
    }
    if (Again) continue;
    // The rounding remainder goes to the last fitted column. For example, a width of 100 shared by
    // three equal bases gives 33, 33 and 34.
    if (Last && Sum != W) Last->SetWidth(std::max(0, Last->GetWidth() + W - Sum));
    break;
  }
  SetColumnAttributes();
}

void TCustomVAZideRu::ColWidthsChanged() {
  // Under the layout lock, widths the base grid changed, such as by dragging, are copied back into
  // the columns through AllowableWidth.
  if ((FDataLink->GetActive() || FColumns->GetState() == csCustomized) && AcquireLayoutLock()) {
    auto End = Finally([&] { EndLayout(); });
    TCustomGridEh::ColWidthsChanged();
    for (int I = 0; I < FColumns->GetCount(); I++) {
      int Raw = I + FIndicatorOffset;
      if (Raw >= GetFullColCount()) break;
      TColumnEh* C = FColumns->GetColumn(I);
      if (!C->GetVisible()) continue;
      int Cell = GetColWidths(Raw);
      int NewW = C->AllowableWidth(CellWidthToColWidth(C, Cell));
      if (!FAutoFitColWidths || InState(csDesigning)) {
        C->SetWidth(NewW);
        continue;
      }
      int OldW = C->GetWidth();
      if (NewW == OldW) continue;
      // A column of no width gives no scale: its base stays (no division by zero or -1).
      if (C->GetAutoFitColWidth() && OldW > 0) {
        int OldBase = C->GetAutoFitBaseWidth();
        int NewBase = std::max(0, MulDiv(OldBase, NewW, OldW));
        C->SetAutoFitBaseWidth(NewBase);
        int Next = FVisibleColumns->IndexOf(C) + 1;
        if (Next > 0 && Next < FVisibleColumns->Count()) {
          TColumnEh* N = FVisibleColumns->GetColumn(Next);
          N->SetAutoFitBaseWidth(std::max(0, N->GetAutoFitBaseWidth() + OldBase - NewBase));
        }
      } else if (!C->GetAutoFitColWidth()) {
        C->SetWidth(NewW);
      }
    }
  } else {
    TCustomGridEh::ColWidthsChanged();
  }
  InvalidateEditor();
  // Data row heights are recomputed now only when ViewScroll holds and no layout lock is held.
  // Otherwise a flag marks them for later.
  if (ViewScroll() && FLayoutLock == 0)
    UpdateAllDataRowHeights();
  else
    FAllDataRowHeightsNeedRecompute = true;
  if (OnColWidthsChanged) OnColWidthsChanged(this);
}

void TCustomVAZideRu::RowHeightsChanged() { TCustomGridEh::RowHeightsChanged(); }

void TCustomVAZideRu::CheckDrawCellBorder(int ACol, int ARow, TGridCellBorderTypeEh BorderType, bool& IsDraw,
                                          TColor& BorderColor, bool& IsExtent) {
  TCustomGridEh::CheckDrawCellBorder(ACol, ARow, BorderType, IsDraw, BorderColor, IsExtent);
  // With multi-level titles, the title tree draws its own separators, so left and right borders of
  // data-column title cells are suppressed.
  if (ARow < GetTitleRows() && ACol >= FIndicatorOffset && IsUseMultiTitle() &&
      (BorderType == cbtLeftEh || BorderType == cbtRightEh))
    IsDraw = false;
}

// ---- the multi-level title tree ----

THeadTreeNode::THeadTreeNode() { Next = this; }

THeadTreeNode::THeadTreeNode(const String& AText, int AWidth, int AHeight)
    : Text(AText), Height(AHeight), Width(AWidth) {
  Next = this;
}

THeadTreeNode::~THeadTreeNode() {
  // Only the root, which has no Host, frees the tree. Children are deleted by their parent's
  // FreeAllChild, so they do not free twice.
  if (!Host) FreeAllChild();
}

// Depth-first search of this node's subtree. Each sibling list is a ring linked through Next and
// is walked once.
bool THeadTreeNode::Find(THeadTreeNode* Node) {
  if (Node == this) return true;
  if (Child) {
    THeadTreeNode* C = Child;
    do {
      if (C->Find(Node)) return true;
      C = C->Next;
    } while (C != Child);
  }
  return false;
}

// Throws unless After is in this subtree. The new node goes right after After in its ring and
// shares After's Host.
THeadTreeNode* THeadTreeNode::Add(THeadTreeNode* After, const String& AText, int AWidth, int AHeight) {
  if (!Find(After)) throw Exception(String::fromUtf8(kSNodeNotInTreeEh));
  auto* N = new THeadTreeNode(AText, AWidth, AHeight);
  N->Host = After->Host;
  N->Next = After->Next;
  After->Next = N;
  return N;
}

THeadTreeNode* THeadTreeNode::AddChild(THeadTreeNode* Node, const String& AText, int AWidth, int AHeight) {
  if (!Find(Node)) throw Exception(String::fromUtf8(kSNodeNotInTreeEh));
  // The first child becomes a one-node ring. Later children are appended after the ring's last
  // node, just before Child.
  if (!Node->Child) {
    auto* N = new THeadTreeNode(AText, AWidth, AHeight);
    N->Host = Node;
    Node->Child = N;
    return N;
  }
  THeadTreeNode* Last = Node->Child;
  while (Last->Next != Node->Child) Last = Last->Next;
  return Add(Last, AText, AWidth, AHeight);
}

int THeadTreeNode::GetLevel(THeadTreeNode* Node) {
  int L = 0;
  // The level is the number of Host links up to a node with no Host.
  for (THeadTreeNode* H = Node->Host; H; H = H->Host) L++;
  return L;
}

void THeadTreeNode::FreeAllChild() {
  if (!Child) return;
  THeadTreeNode* C = Child;
  // The ring is collected and Child cleared before any delete, because deleting a node invalidates
  // the Next links the walk would follow.
  std::vector<THeadTreeNode*> Ring;
  do {
    Ring.push_back(C);
    C = C->Next;
  } while (C != Child);
  Child = nullptr;
  for (THeadTreeNode* N : Ring) {
    N->FreeAllChild();
    delete N;
  }
}

// Puts siblings From through To under a new node N that takes their place in the ring. Each
// grouped node loses AHeight, and N's width is their widths plus line widths minus N's own line.
// For example, widths 50 and 60 with lines of 1 give 110 plus 2 minus 1, which is 111.
void THeadTreeNode::Union(THeadTreeNode* From, THeadTreeNode* To, int AHeight, const String& AText) {
  if (!Find(From) || !Find(To)) throw Exception(String::fromUtf8(kSNodeNotInTreeEh));
  THeadTreeNode* HostNode = From->Host;
  // To must be a later sibling of From on the same level.
  bool Later = false;
  THeadTreeNode* Walk = From;
  THeadTreeNode* First = HostNode ? HostNode->Child : From;
  do {
    if (Walk == To) Later = true;
    Walk = Walk->Next;
  } while (!Later && Walk != First);
  if (!Later || To->Host != HostNode) throw Exception(String::fromUtf8(kSToNotInLevelEh));
  auto* N = new THeadTreeNode(AText, 0, AHeight);
  N->Host = HostNode;
  N->VLineWidth = To->VLineWidth;
  THeadTreeNode* Before = From;
  while (Before->Next != From) Before = Before->Next;
  THeadTreeNode* AfterTo = To->Next;
  // When To is followed by From, the group is the whole ring, so N stands alone and becomes the
  // host's only child.
  bool WholeRing = AfterTo == From;
  if (WholeRing) {
    N->Next = N;
  } else {
    Before->Next = N;
    N->Next = AfterTo;
  }
  if (HostNode && HostNode->Child == From) HostNode->Child = N;
  if (HostNode && WholeRing) HostNode->Child = N;
  N->Child = From;
  int W = 0;
  THeadTreeNode* R = From;
  while (true) {
    R->Height -= AHeight;
    R->Host = N;
    W += R->Width + R->VLineWidth;
    if (R == To) break;
    R = R->Next;
  }
  // Closes the grouped nodes into their own ring under N.
  To->Next = From;
  if (N->VLineWidth >= 1) W -= N->VLineWidth;
  N->Width = W;
}

// Preorder over the descendants only; the node itself is not visited.
void THeadTreeNode::DoForAllNode(const std::function<void(THeadTreeNode*)>& Proc) {
  if (!Child) return;
  THeadTreeNode* C = Child;
  do {
    Proc(C);
    C->DoForAllNode(Proc);
    C = C->Next;
  } while (C != Child);
}

THeadTreeNode* TCustomVAZideRu::GetColumnTitleNode(int Index) const {
  return (Index >= 0 && Index < int(FLeafFieldArr.size())) ? FLeafFieldArr[Index] : nullptr;
}

namespace {

/// The caption's first part and where the rest begins ('|' separates levels).
bool SplitCaption(const String& Text, String& Head, String& Rest) {
  // Head is the text before the first '|', and a run of bars counts as one. For example, "A||B|C"
  // gives "A" and "B|C".
  int P = Text.indexOf(QLatin1Char('|'));
  if (P < 0) return false;
  Head = Text.left(P);
  int S = P;
  while (S < Text.size() && Text[S] == QLatin1Char('|')) S++;
  Rest = Text.mid(S);
  return true;
}

}  // namespace

void TCustomVAZideRu::CreateFieldTree() {
  // Each column first gets a leaf under the root. A hidden column gets width -1 with column lines
  // or 0 without.
  FHeadTree->FreeAllChild();
  FLeafFieldArr.assign(FColumns->GetCount(), nullptr);
  bool Lines = FOptions.Contains(dgColLines);
  for (int I = 0; I < FColumns->GetCount(); I++) {
    TColumnEh* C = FColumns->GetColumn(I);
    int W = C->GetVisible() ? C->FullWidth() : (Lines ? -1 : 0);
    THeadTreeNode* N = FHeadTree->AddChild(FHeadTree.get(), C->GetTitle()->GetCaption(), W, FTitleRowHeight);
    N->Column = C;
    N->SortMarkerIndent = C->GetTitle()->GetSortMarker() != smNoneEh ? 16 : 0;
    N->VLineWidth = Lines ? 1 : 0;
    FLeafFieldArr[I] = N;
  }
  bool Changed = true;
  // Each pass groups the first run of adjacent leaves that share a caption head, level and host.
  // The head is stripped from each leaf and the run is united under a node titled with the head,
  // and the scan restarts. For example, "A|x", "A|y", "z" puts x and y under "A". Every union
  // shortens captions, so the loop ends.
  while (Changed) {
    Changed = false;
    for (int I = 0; I < int(FLeafFieldArr.size()) && !Changed; I++) {
      // the node of column I on the level where its caption still has a group part
      THeadTreeNode* Node = FLeafFieldArr[I];
      String Head, Rest;
      if (!SplitCaption(Node->Text, Head, Rest)) continue;
      int Depth = FHeadTree->GetLevel(Node);
      int J = I + 1;
      while (J < int(FLeafFieldArr.size())) {
        String H2, R2;
        THeadTreeNode* Other = FLeafFieldArr[J];
        if (!SplitCaption(Other->Text, H2, R2) || H2 != Head || FHeadTree->GetLevel(Other) != Depth ||
            Other->Host != Node->Host)
          break;
        J++;
      }
      THeadTreeNode* First = FLeafFieldArr[I];
      THeadTreeNode* Last = FLeafFieldArr[J - 1];
      for (int K = I; K < J; K++) {
        String H2, R2;
        SplitCaption(FLeafFieldArr[K]->Text, H2, R2);
        FLeafFieldArr[K]->Text = R2;
      }
      FHeadTree->Union(First, Last, 20, Head);
      Changed = true;
    }
  }
}

// Works bottom-up. S is the height a child's subtree needs, and TextH is its word-wrapped caption
// height within its width less the sort indent and 4, plus FVTitleMargin. Leaves take the tallest
// S plus TextH among the siblings, and group nodes take that less their subtree's height.
int TCustomVAZideRu::SetChildTreeHeight(THeadTreeNode* Node) {
  if (!Node->Child) return 0;
  std::vector<std::pair<THeadTreeNode*, int>> Needs;
  TCanvas* Cv = GetCanvas();
  int A = 0;
  THeadTreeNode* C = Node->Child;
  do {
    int S = SetChildTreeHeight(C);
    int TextH = 0;
    if (C->Width > 0) {
      Cv->GetFont()->Assign(C->Column ? C->Column->GetTitle()->GetFont() : FTitleFont.get());
      // An empty caption is measured as a space so it still takes one line.
      String Text = C->Text.isEmpty() ? QStringLiteral(" ") : C->Text;
      TRect R(0, 0, std::max(1, C->Width - C->SortMarkerIndent - 4), 0);
      Cv->DrawText(Text, R, DT_CALCRECT | DT_WORDBREAK);
      TextH = R.Height() + FVTitleMargin;
    }
    Needs.push_back({C, S});
    A = std::max(A, S + TextH);
    C = C->Next;
  } while (C != Node->Child);
  for (auto& [N, S] : Needs) N->Height = N->Child ? A - S : A;
  Node->Height = A;
  return A;
}

// ---- form scaling ----

void TCustomVAZideRu::ChangeScale(int M, int D) {
  if (M == D || D == 0) return;
  if (!GetParentFont()) {
    FChangingFonts = true;
    auto Restore = Finally([&] { FChangingFonts = false; });
    // The title font is scaled from the grid font's size, not its own.
    FTitleFont->SetSize(MulDiv(GetFont()->GetSize(), M, D));
    FFooterFont->SetSize(MulDiv(FFooterFont->GetSize(), M, D));
  }
  FColumns->BeginUpdate();
  auto End = Finally([&] { FColumns->EndUpdate(); });
  // Scaling running totals keeps rounding from adding up. For example, widths 10 and 12 at 3/2
  // give 15 (from 10) and then 33 minus 15, which is 18.
  int Sum = 0, ScaledSum = 0;
  for (int I = 0; I < FColumns->GetCount(); I++) {
    TColumnEh* C = FColumns->GetColumn(I);
    TColumnEhValues A = C->GetAssignedValues();
    if (A.Contains(cvFont)) C->GetFont()->SetSize(MulDiv(C->GetFont()->GetSize(), M, D));
    if (A.Contains(cvTitleFont)) C->GetTitle()->GetFont()->SetSize(MulDiv(C->GetTitle()->GetFont()->GetSize(), M, D));
    if (C->GetFooter()->GetAssignedValues().Contains(cvFooterFont))
      C->GetFooter()->GetFont()->SetSize(MulDiv(C->GetFooter()->GetFont()->GetSize(), M, D));
    for (int J = 0; J < C->GetFooters()->GetCount(); J++) {
      TColumnFooterEh* F = C->GetFooters()->GetItem(J);
      if (F->GetAssignedValues().Contains(cvFooterFont)) F->GetFont()->SetSize(MulDiv(F->GetFont()->GetSize(), M, D));
    }
    // Running sums: each width is the scaled total so far minus what the columns before took.
    Sum += C->GetWidth();
    int Scaled = MulDiv(Sum, M, D);
    C->SetWidth(std::max(0, Scaled - ScaledSum));
    ScaledSum = Scaled;
  }
}
