// The column collection of the data grid (state, updates, navigation, streaming helpers), the
// column titles with their sort markers, the footers with their footer sums, and the grid-wide
// column defaults that columns, titles and footers follow until a setting is assigned.
#include "classes/FormResource.h"
#include "grid/VAZideRu.h"
#include "system/Math.h"
#include "system/ScopeGuard.h"
#include "ui/WinApi.h"

// ---- TColumnsEhList ----

int TColumnsEhList::IndexOf(TColumnEh* Column) const {
  // A linear search that returns the first match, or -1 when the column is not in the list.
  for (int I = 0; I < Count(); I++)
    if (FItems[I] == Column) return I;
  return -1;
}

void TColumnsEhList::Remove(TColumnEh* Column) {
  // Only the first occurrence is removed, and a missing column is ignored.
  int I = IndexOf(Column);
  if (I >= 0) FItems.erase(FItems.begin() + I);
}

// ---- TDBGridColumnsEh ----

TDBGridColumnsEh::TDBGridColumnsEh(TCustomVAZideRu* Grid, TCollectionItemClass ItemClass)
    : TCollection(std::move(ItemClass), Grid), FGrid(Grid) {}

TDBGridColumnsState TDBGridColumnsEh::GetState() const {
  // The state depends only on the first column: stored means customized. An empty collection, or
  // columns made through InternalAdd (which are unstored), read as default.
  return (GetCount() > 0 && GetColumn(0)->GetStored()) ? csCustomized : csDefault;
}

void TDBGridColumnsEh::SetState(TDBGridColumnsState Value) {
  // Switching to customized rebuilds the columns, and switching to default clears them. Asking for
  // the current state does nothing.
  if (Value == GetState()) return;
  if (Value == csCustomized)
    RebuildColumns();
  else
    Clear();
}

void TDBGridColumnsEh::Assign(TPersistent* Source) {
  // The layout bracket makes the grid relayout once for the whole copy, and Finally closes it even
  // if the copy throws.
  if (FGrid) FGrid->BeginLayout();
  auto End = Finally([&] {
    if (FGrid) FGrid->EndLayout();
  });
  TCollection::Assign(Source);
}

TColumnEh* TDBGridColumnsEh::InternalAdd() {
  TColumnEh* C = Add();
  C->SetStored(false);
  return C;
}

void TDBGridColumnsEh::AddAllColumns(bool DeleteExisting) {
  // Without a grid or a data set, the existing columns are only cleared if that was asked for.
  if (!FGrid || !FGrid->GetDataSet()) {
    if (DeleteExisting) Clear();
    return;
  }
  FGrid->BeginLayout();
  auto End = Finally([&] { FGrid->EndLayout(); });
  if (DeleteExisting) Clear();
  std::vector<TField*> Fields;
  FGrid->GetDatasetFieldList(Fields);
  // One column is added per field from GetDatasetFieldList, through Add rather than InternalAdd.
  for (TField* F : Fields) Add()->SetFieldName(F->GetFieldName());
}

void TDBGridColumnsEh::RestoreDefaults() {
  // The update bracket collects every column's reset into a single update at the end.
  BeginUpdate();
  auto End = Finally([&] { EndUpdate(); });
  for (int I = 0; I < GetCount(); I++) GetColumn(I)->RestoreDefaults();
}

void TDBGridColumnsEh::ActiveChanged() {
  // Each column forgets its cached field so that it looks the field up again in the newly active
  // data set.
  for (int I = 0; I < GetCount(); I++) GetColumn(I)->DropCachedField();
}

bool TDBGridColumnsEh::ExistFooterValueType(TFooterValueType ValueType) const {
  for (int I = 0; I < GetCount(); I++)
    if (GetColumn(I)->GetFooter()->GetValueType() == ValueType) return true;
  return false;
}

TColumnEh* TDBGridColumnsEh::FindColumnByName(const String& Name) const {
  for (int I = 0; I < GetCount(); I++)
    if (GetColumn(I)->GetName() == Name) return GetColumn(I);
  return nullptr;
}

void TDBGridColumnsEh::GetColumnNames(TStrings* Strings) const {
  for (int I = 0; I < GetCount(); I++) Strings->Add(GetColumn(I)->GetName());
}

TColumnEh* TDBGridColumnsEh::GetNextTabColumn(TColumnEh* Column, bool Forward) const {
  // Walks from the column in the given direction and returns the first tab-stop column. At either
  // end the starting column itself is returned, so Tab never leaves the row.
  int I = Column->GetIndex();
  while (true) {
    I += Forward ? 1 : -1;
    if (I < 0 || I >= GetCount()) return Column;
    if (GetColumn(I)->IsTabStop()) return GetColumn(I);
  }
}

TColumnEh* TDBGridColumnsEh::GetFirstTabColumn() const {
  for (int I = 0; I < GetCount(); I++)
    if (GetColumn(I)->GetVisible() && GetColumn(I)->IsTabStop()) return GetColumn(I);
  return nullptr;
}

TColumnEh* TDBGridColumnsEh::GetLastTabColumn() const {
  for (int I = GetCount() - 1; I >= 0; I--)
    if (GetColumn(I)->GetVisible() && GetColumn(I)->IsTabStop()) return GetColumn(I);
  return nullptr;
}

void TDBGridColumnsEh::Update(TCollectionItem* Item) {
  // The collection calls this on every change, except while the grid is loading. A null Item means
  // the whole collection changed, so the sort-marked list is rebuilt and the grid relays out.
  if (!FGrid || FGrid->IsLoading()) return;
  if (Item) {
    auto* C = static_cast<TColumnEh*>(Item);
    int Raw = FGrid->DataToRawColumn(C->GetIndex());
    FGrid->InvalidateCol(Raw);
    if (!FGrid->GetAutoFitColWidths() || FGrid->InState(csDesigning)) {
      int Cell = Raw < FGrid->GetColCount() ? FGrid->GetColWidths(Raw) : 0;
      bool LinesOn = FGrid->GetOptions().Contains(dgColLines);
      // The width a cell should have: the full width for a visible column, and -1 or 0 for a
      // hidden one depending on column lines. The grid relays out only on a mismatch, or with
      // multi-titles, and never because of width while the row panel is active.
      int Wanted = C->GetVisible() ? C->FullWidth() : (LinesOn ? -1 : 0);
      if (Cell == Wanted || FGrid->GetRowPanel()->GetActive()) {
        if (FGrid->GetUseMultiTitle()) FGrid->LayoutChanged();
      } else {
        FGrid->LayoutChanged();
      }
    } else {
      int Cell = Raw < FGrid->GetColCount() ? FGrid->GetColWidths(Raw) : -1;
      if (Cell > 0) {
        int OldBase = C->GetAutoFitBaseWidth();
        // With auto-fit, the column's base width is scaled by new width over current cell width,
        // and the next column absorbs the difference. Example: base 100, cell 200 and new width
        // 300 give base 150; a next base of 80 becomes max(0, 80 + 100 - 150) = 30.
        int NewBase = MulDiv(OldBase, C->GetWidth(), Cell);
        // A width of 0 or -1 gives no scale: the base width stays.
        if (NewBase >= 0) {
          C->SetAutoFitBaseWidth(NewBase);
          int Next = C->GetIndex() + 1;
          if (Next < GetCount())
            GetColumn(Next)->SetAutoFitBaseWidth(std::max(0, GetColumn(Next)->GetAutoFitBaseWidth() + OldBase - NewBase));
        }
      }
      FGrid->LayoutChanged();
    }
  } else {
    FGrid->RebuildSortMarkedColumns();
    FGrid->LayoutChanged();
  }
  int Sel = FGrid->GetSelectedIndex();
  bool AnyVisible = false;
  for (int I = 0; I < GetCount(); I++) AnyVisible = AnyVisible || GetColumn(I)->GetVisible();
  // The selection is repaired when it points past the end, or at a hidden column while some column
  // is visible. It then moves to the first visible column.
  if (Sel >= GetCount() || (Sel >= 0 && Sel < GetCount() && !GetColumn(Sel)->GetVisible() && AnyVisible)) {
    for (int I = 0; I < GetCount(); I++)
      if (GetColumn(I)->GetVisible()) {
        FGrid->SetSelectedIndex(I);
        break;
      }
  }
  // While the layout is locked, the editor is left for the code that ends the lock.
  if (FGrid->GetLayoutLockCount() == 0) FGrid->InvalidateEditor();
}

// ---- streaming ----

void TColumnsWrapper::SetColumns(TDBGridColumnsEh* Value) {
  // The bound collection takes a copy of the incoming columns instead of being replaced, so
  // reading a form resource fills whatever collection the wrapper was bound to. A null value or
  // the same collection does nothing.
  if (FColumns && Value && Value != FColumns) FColumns->Assign(Value);
}

void TDBGridColumnsEh::SaveToStream(TStream* Stream) {
  TColumnsWrapper Wrapper;
  Wrapper.BindColumns(this);
  // The wrapper makes the columns streamable as one component, so the binary form holds the whole
  // collection.
  const QByteArray Bytes = WriteComponentBinary(&Wrapper);
  Stream->WriteBuffer(Bytes.constData(), Bytes.size());
}

void TDBGridColumnsEh::LoadFromStream(TStream* Stream) {
  // Reads everything from the stream's current position to its end, and a negative remainder reads
  // nothing. The bytes load into a fresh collection of the grid's kind, and this collection
  // changes only through the final Assign. The unique_ptr frees the fresh collection on every
  // path.
  std::int64_t Size = Stream->GetSize() - Stream->GetPosition();
  QByteArray Bytes(int(std::max<std::int64_t>(0, Size)), Qt::Uninitialized);
  Stream->ReadBuffer(Bytes.data(), Bytes.size());
  std::unique_ptr<TDBGridColumnsEh> Fresh(FGrid ? FGrid->CreateColumns()
                                                : new TDBGridColumnsEh(nullptr, ItemClass()));
  TColumnsWrapper Wrapper;
  Wrapper.BindColumns(Fresh.get());
  ReadComponentBinary(Bytes, Stream->GetStreamName(), &Wrapper);
  Assign(Fresh.get());
}

void TDBGridColumnsEh::SaveToFile(const String& FileName) {
  TFileStream S(FileName, fmCreate);
  SaveToStream(&S);
}

void TDBGridColumnsEh::LoadFromFile(const String& FileName) {
  TFileStream S(FileName, fmOpenRead);
  LoadFromStream(&S);
}

// ---- TColumnTitleEh ----

TColumnTitleEh::TColumnTitleEh(TColumnEh* Column) : FColumn(Column), FFont(std::make_unique<TFont>()) {
  // The font's change handler marks the title font as assigned. RefreshDefaultFont then copies the
  // default under FFontUpdating, so that copy does not count as an assignment.
  FFont->OnChange = [this](TObject*) { FontChanged(); };
  RefreshDefaultFont();
}

TColumnTitleEh::~TColumnTitleEh() = default;

TPersistent* TColumnTitleEh::GetOwner() const { return FColumn; }

void TColumnTitleEh::FontChanged() {
  // Copies made by RefreshDefaultFont are ignored. Only outside changes mark the font as the
  // column's own and trigger a full change.
  if (FFontUpdating) return;
  FColumn->FAssignedValues.Include(cvTitleFont);
  FColumn->Changed(true);
}

TFont* TColumnTitleEh::DefaultFont() const {
  TCustomVAZideRu* Grid = FColumn->GetGrid();
  // The default is the grid's title font, or the column's own font when the column has no grid.
  return Grid ? Grid->GetTitleFont() : FColumn->GetFont();
}

void TColumnTitleEh::RefreshDefaultFont() {
  if (FColumn->FAssignedValues.Contains(cvTitleFont)) return;
  TFont* D = DefaultFont();
  if (!D) return;
  FFontUpdating = true;
  auto Restore = Finally([&] { FFontUpdating = false; });
  FFont->Assign(D);
}

TFont* TColumnTitleEh::GetFont() const {
  // While unassigned, every read copies the default again, so changes to the grid's title font
  // show up in the titles.
  if (!FColumn->FAssignedValues.Contains(cvTitleFont)) const_cast<TColumnTitleEh*>(this)->RefreshDefaultFont();
  return FFont.get();
}

void TColumnTitleEh::SetFont(TFont* Value) { FFont->Assign(Value); }

bool TColumnTitleEh::IsFontStored() const { return FColumn->FAssignedValues.Contains(cvTitleFont); }

String TColumnTitleEh::DefaultCaption() const {
  TField* F = FColumn->GetField();
  // The default caption is the field's display name, or the bare field name while no field is
  // found.
  return F ? F->GetDisplayName() : FColumn->GetFieldName();
}
String TColumnTitleEh::GetCaption() const {
  return FColumn->FAssignedValues.Contains(cvTitleCaption) ? FCaption : DefaultCaption();
}
void TColumnTitleEh::SetCaption(const String& Value) {
  TCustomVAZideRu* Grid = FColumn->GetGrid();
  // In this mode, with an active link and a field, the caption goes to the field's display label.
  // The title then stays unassigned and shows it through DefaultCaption.
  if (FColumn->SeenPassthrough() && Grid && Grid->GetDataLink()->GetActive() && FColumn->GetField()) {
    FColumn->GetField()->SetDisplayLabel(Value);
    return;
  }
  if (FColumn->FAssignedValues.Contains(cvTitleCaption) && Value == FCaption) return;
  FCaption = Value;
  FColumn->FAssignedValues.Include(cvTitleCaption);
  FColumn->Changed(false);
}
bool TColumnTitleEh::IsCaptionStored() const {
  // Only a caption that is assigned and differs from the default is written out. A caption equal
  // to the field's display name is not streamed.
  return FColumn->FAssignedValues.Contains(cvTitleCaption) && FCaption != DefaultCaption();
}

TAlignment TColumnTitleEh::DefaultAlignment() const {
  TCustomVAZideRu* Grid = FColumn->GetGrid();
  return Grid ? Grid->GetColumnDefValues()->GetTitle()->GetAlignment() : taLeftJustify;
}
TColor TColumnTitleEh::DefaultColor() const {
  TCustomVAZideRu* Grid = FColumn->GetGrid();
  return Grid ? Grid->GetColumnDefValues()->GetTitle()->GetColor() : clBtnFace;
}
bool TColumnTitleEh::DefaultTitleButton() const {
  TCustomVAZideRu* Grid = FColumn->GetGrid();
  return Grid && Grid->GetColumnDefValues()->GetTitle()->GetTitleButton();
}
bool TColumnTitleEh::DefaultEndEllipsis() const {
  TCustomVAZideRu* Grid = FColumn->GetGrid();
  return Grid && Grid->GetColumnDefValues()->GetTitle()->GetEndEllipsis();
}
bool TColumnTitleEh::DefaultToolTips() const {
  TCustomVAZideRu* Grid = FColumn->GetGrid();
  return Grid && Grid->GetColumnDefValues()->GetTitle()->GetToolTips();
}
TTextOrientationEh TColumnTitleEh::DefaultOrientation() const {
  TCustomVAZideRu* Grid = FColumn->GetGrid();
  return Grid ? Grid->GetColumnDefValues()->GetTitle()->GetOrientation() : tohHorizontal;
}

// Each setting pairs a stored value with a flag in the column's FAssignedValues. Get returns the
// grid-wide default until the flag is set. Stored means the flag is set and the value differs from
// the default. Set ignores an assigned value repeated, and otherwise marks it and notifies the
// column.
#define EH_TITLE_SETTING(Type, Name, Member)                                                   \
  Type TColumnTitleEh::Get##Name() const {                                                    \
    return FColumn->FAssignedValues.Contains(Member) ? F##Name : Default##Name();             \
  }                                                                                           \
  bool TColumnTitleEh::Is##Name##Stored() const {                                             \
    return FColumn->FAssignedValues.Contains(Member) && F##Name != Default##Name();           \
  }                                                                                           \
  void TColumnTitleEh::Set##Name(Type Value) {                                                \
    if (FColumn->FAssignedValues.Contains(Member) && F##Name == Value) return;                \
    F##Name = Value;                                                                          \
    FColumn->FAssignedValues.Include(Member);                                                 \
    FColumn->Changed(false);                                                                  \
  }

EH_TITLE_SETTING(TAlignment, Alignment, cvTitleAlignment)
EH_TITLE_SETTING(TColor, Color, cvTitleColor)
EH_TITLE_SETTING(bool, TitleButton, cvTitleButton)
EH_TITLE_SETTING(bool, EndEllipsis, cvTitleEndEllipsis)
EH_TITLE_SETTING(TTextOrientationEh, Orientation, cvTitleOrientation)
#undef EH_TITLE_SETTING

bool TColumnTitleEh::GetToolTips() const {
  return FColumn->FAssignedValues.Contains(cvTitleToolTips) ? FToolTips : DefaultToolTips();
}
bool TColumnTitleEh::IsToolTipsStored() const {
  return FColumn->FAssignedValues.Contains(cvTitleToolTips) && FToolTips != DefaultToolTips();
}
void TColumnTitleEh::SetToolTips(bool Value) {
  // The flag is set without notifying the column, so no repaint follows.
  FToolTips = Value;
  FColumn->FAssignedValues.Include(cvTitleToolTips);
}

void TColumnTitleEh::SetImageIndex(int Value) {
  FImageIndex = Value;
  // The image index can change how the titles are laid out, so the grid relays out.
  if (TCustomVAZideRu* Grid = FColumn->GetGrid()) Grid->LayoutChanged();
}

void TColumnTitleEh::RestoreDefaults() {
  // Every title flag is cleared, so all getters fall back to the defaults again. The column gets a
  // full change only if the font had been its own.
  bool FontWasSet = FColumn->FAssignedValues.Contains(cvTitleFont);
  for (TColumnEhValue V : {cvTitleColor, cvTitleCaption, cvTitleAlignment, cvTitleFont, cvTitleButton,
                           cvTitleEndEllipsis, cvTitleToolTips, cvTitleOrientation})
    FColumn->FAssignedValues.Exclude(V);
  FCaption.clear();
  RefreshDefaultFont();
  FColumn->Changed(FontWasSet);
}

void TColumnTitleEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TColumnTitleEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  // Only settings the source column has assigned are copied, through the setters, so they become
  // assigned here too. Hint, image, sort index and marker are copied straight into the fields and
  // do not update the grid's sort list.
  TColumnEhValues A = S->FColumn->GetAssignedValues();
  if (A.Contains(cvTitleAlignment)) SetAlignment(S->GetAlignment());
  if (A.Contains(cvTitleColor)) SetColor(S->GetColor());
  if (A.Contains(cvTitleCaption)) SetCaption(S->GetCaption());
  if (A.Contains(cvTitleFont)) SetFont(S->GetFont());
  FHint = S->FHint;
  FImageIndex = S->FImageIndex;
  if (A.Contains(cvTitleOrientation)) SetOrientation(S->GetOrientation());
  FSortIndex = S->FSortIndex;
  FSortMarker = S->FSortMarker;
  if (A.Contains(cvTitleButton)) SetTitleButton(S->GetTitleButton());
  if (A.Contains(cvTitleEndEllipsis)) SetEndEllipsis(S->GetEndEllipsis());
  if (A.Contains(cvTitleToolTips)) SetToolTips(S->GetToolTips());
}

// ---- sort marking ----

void TColumnTitleEh::SetSortMarker(TSortMarkerEh Value) {
  // Keeps FSortIndex and the grid's sort-marked list in step with the markers. In multi-sort a
  // newly marked column gets the next number: with two numbered columns it becomes 3. Unmarking
  // number 2 of 1, 2, 3 renumbers 3 to 2. A direction change on a numbered column only notifies.
  if (Value == FSortMarker) return;
  FSortMarker = Value;
  auto* Columns = dynamic_cast<TDBGridColumnsEh*>(FColumn->GetCollection());
  TCustomVAZideRu* Grid = FColumn->GetGrid();
  // Inside an update bracket the grid rebuilds its sort list from the titles at its end.
  if (!Columns || !Grid || Columns->GetUpdateCount() > 0) return;
  TColumnsEhList* Marked = Grid->GetSortMarkedColumns();
  if (Grid->GetOptionsEh().Contains(dghMultiSortMarking)) {
    if (Value != smNoneEh && FSortIndex == 0) {
      int N = 0;
      for (int I = 0; I < Columns->GetCount(); I++)
        if (Columns->GetColumn(I)->GetTitle()->GetSortIndex() != 0) N++;
      FSortIndex = N + 1;
      Marked->Add(FColumn);
    } else if (Value == smNoneEh && FSortIndex != 0) {
      for (int I = 0; I < Columns->GetCount(); I++) {
        TColumnTitleEh* T = Columns->GetColumn(I)->GetTitle();
        if (T->FSortIndex > FSortIndex) T->FSortIndex--;
      }
      Marked->Remove(FColumn);
      FSortIndex = 0;
    }
  } else if (Value != smNoneEh) {
    // Single sort: every other title loses its marker and number, and this column becomes number 1
    // and the only entry of the list.
    for (int I = 0; I < Columns->GetCount(); I++) {
      TColumnTitleEh* T = Columns->GetColumn(I)->GetTitle();
      if (T != this) {
        T->FSortMarker = smNoneEh;
        T->FSortIndex = 0;
      }
    }
    FSortIndex = 1;
    Marked->Clear();
    Marked->Add(FColumn);
  } else {
    FSortIndex = 0;
    Marked->Clear();
  }
  FColumn->Changed(false);
}

// Negative values count as 0. Without a collection, or inside an update bracket, the raw value is
// stored as is.
void TColumnTitleEh::SetSortIndex(int Value) {
  if (Value < 0) Value = 0;
  if (Value == FSortIndex) return;
  auto* Columns = dynamic_cast<TDBGridColumnsEh*>(FColumn->GetCollection());
  if (!Columns || Columns->GetUpdateCount() > 0) {
    FSortIndex = Value;
    return;
  }
  // Outside a bracket an unmarked column, or a value of 0, is ignored.
  if (FSortMarker == smNoneEh || Value == 0) return;
  TCustomVAZideRu* Grid = FColumn->GetGrid();
  for (int I = 0; I < Columns->GetCount(); I++) {
    TColumnTitleEh* T = Columns->GetColumn(I)->GetTitle();
    // The only change allowed is a swap with the column that holds Value. Example: A = 1 and B =
    // 2, and setting A to 2 gives A = 2 and B = 1 and swaps them in the list. If no column holds
    // Value, nothing changes.
    if (T == this || T->FSortIndex != Value) continue;
    T->FSortIndex = FSortIndex;
    FSortIndex = Value;
    if (Grid) {
      TColumnsEhList* Marked = Grid->GetSortMarkedColumns();
      int A = Marked->IndexOf(FColumn), B = Marked->IndexOf(T->FColumn);
      if (A >= 0 && B >= 0) Marked->Exchange(A, B);
    }
    FColumn->Changed(false);
    return;
  }
}

void TColumnTitleEh::SetNextSortMarkerValue(bool KeepMultiSortMarkers) {
  auto* Columns = dynamic_cast<TDBGridColumnsEh*>(FColumn->GetCollection());
  // Unless other markers are kept, they are cleared first. Their numbering therefore settles
  // before this column's marker changes.
  if (!KeepMultiSortMarkers && Columns)
    for (int I = 0; I < Columns->GetCount(); I++)
      if (Columns->GetColumn(I) != FColumn) Columns->GetColumn(I)->GetTitle()->SetSortMarker(smNoneEh);
  // Cycles none → down → up. Keeping multi markers, up returns to none; otherwise up wraps to
  // down, so a single click sort never turns itself off.
  switch (FSortMarker) {
    case smNoneEh: SetSortMarker(smDownEh); break;
    case smDownEh: SetSortMarker(smUpEh); break;
    case smUpEh: SetSortMarker(KeepMultiSortMarkers ? smNoneEh : smDownEh); break;
  }
}

int TColumnTitleEh::GetSortMarkingWidth() const {
  if (FSortIndex == 0) return 0;
  // A 16-pixel marker, plus the width of the number once two or more columns are sorted. Narrow
  // columns drop 14 pixels first and then the number. Example: number width 6 in a 20-pixel column
  // gives 22 > 16, so 8. In a 10-pixel column it gives 8 > 6, so 0.
  int W = 16;
  TCustomVAZideRu* Grid = FColumn->GetGrid();
  int NumW = 0;
  if (Grid && Grid->GetSortMarkedColumns()->Count() >= 2) {
    NumW = Grid->GetCanvas()->TextWidth(QString::number(FSortIndex));
    W += NumW;
  }
  int Width = FColumn->GetWidth();
  if (W > Width - 4) W -= 14;
  if (W > Width - 4) W -= NumW + 2;
  return W;
}

int TColumnTitleEh::GetFilterButtonAreaWidth() const {
  TCustomVAZideRu* Grid = FColumn->GetGrid();
  if (!Grid || !Grid->GetSTFilter()->GetVisible() || Grid->GetSTFilter()->GetLocation() != stflInTitleFilterEh)
    return 0;
  // The area exists only for an in-title filter that is visible. A flat grid uses the flat button
  // width plus 1; otherwise the system's vertical scroll-bar width.
  return Grid->GetFlat() ? FlatButtonWidth + 1 : GetSystemMetrics(SM_CXVSCROLL);
}

// ---- footers ----

TColumnFooterEh::TColumnFooterEh(TCollection* Collection) : TCollectionItem(Collection) {
  // A footer created inside a footer collection takes that collection's column.
  if (auto* F = dynamic_cast<TColumnFootersEh*>(Collection)) FColumn = F->GetColumn();
  Init();
}

TColumnFooterEh::TColumnFooterEh(TColumnEh* Column) : TCollectionItem(nullptr), FColumn(Column) { Init(); }

void TColumnFooterEh::Init() {
  FFont = std::make_unique<TFont>();
  // Same font scheme as the titles: outside changes mark the font as assigned, default copies do
  // not.
  FFont->OnChange = [this](TObject*) { FontChanged(); };
  RefreshDefaultFont();
}

TColumnFooterEh::~TColumnFooterEh() {
  // The footer owns its sum item, and the field is cleared before the item is deleted.
  if (FSumItem) {
    TDBSum* S = FSumItem;
    FSumItem = nullptr;
    delete S;
  }
}

TCustomVAZideRu* TColumnFooterEh::Grid() const { return FColumn ? FColumn->GetGrid() : nullptr; }

void TColumnFooterEh::NotifyColumn(bool AllItems) {
  if (FColumn) FColumn->ChangedColumn(AllItems);
}

void TColumnFooterEh::FontChanged() {
  if (FFontUpdating) return;
  FAssignedValues.Include(cvFooterFont);
  NotifyColumn(true);
}

TFont* TColumnFooterEh::DefaultFont() const {
  TCustomVAZideRu* G = Grid();
  if (G) return G->GetFooterFont();
  // Falls back from the grid's footer font to the column's font. Without either,
  // RefreshDefaultFont leaves the font untouched.
  return FColumn ? FColumn->GetFont() : nullptr;
}

void TColumnFooterEh::RefreshDefaultFont() {
  if (FAssignedValues.Contains(cvFooterFont)) return;
  TFont* D = DefaultFont();
  if (!D) return;
  FFontUpdating = true;
  auto Restore = Finally([&] { FFontUpdating = false; });
  FFont->Assign(D);
}

TFont* TColumnFooterEh::GetFont() const {
  const_cast<TColumnFooterEh*>(this)->RefreshDefaultFont();
  return FFont.get();
}
void TColumnFooterEh::SetFont(TFont* Value) { FFont->Assign(Value); }

TAlignment TColumnFooterEh::DefaultAlignment() const {
  // The default alignment follows the bound field, and is left-justified without one.
  TField* F = FColumn ? FColumn->GetField() : nullptr;
  return F ? F->GetAlignment() : taLeftJustify;
}
TAlignment TColumnFooterEh::GetAlignment() const {
  return FAssignedValues.Contains(cvFooterAlignment) ? FAlignment : DefaultAlignment();
}
void TColumnFooterEh::SetAlignment(TAlignment Value) {
  if (FAssignedValues.Contains(cvFooterAlignment) && Value == FAlignment) return;
  FAlignment = Value;
  FAssignedValues.Include(cvFooterAlignment);
  NotifyColumn(false);
}
bool TColumnFooterEh::IsAlignmentStored() const {
  return FAssignedValues.Contains(cvFooterAlignment) && FAlignment != DefaultAlignment();
}
TColor TColumnFooterEh::DefaultColor() const {
  TCustomVAZideRu* G = Grid();
  return G ? G->GetFooterColor() : clWindow;
}
TColor TColumnFooterEh::GetColor() const {
  return FAssignedValues.Contains(cvFooterColor) ? FColor : DefaultColor();
}
void TColumnFooterEh::SetColor(TColor Value) {
  if (FAssignedValues.Contains(cvFooterColor) && Value == FColor) return;
  FColor = Value;
  FAssignedValues.Include(cvFooterColor);
  NotifyColumn(false);
}
bool TColumnFooterEh::IsColorStored() const {
  return FAssignedValues.Contains(cvFooterColor) && FColor != DefaultColor();
}
bool TColumnFooterEh::GetToolTips() const {
  if (FAssignedValues.Contains(cvFooterToolTips)) return FToolTips;
  TCustomVAZideRu* G = Grid();
  // Unassigned tooltips follow the grid-wide footer default, and are false without a grid.
  return G && G->GetColumnDefValues()->GetFooter()->GetToolTips();
}
void TColumnFooterEh::SetToolTips(bool Value) {
  FToolTips = Value;
  FAssignedValues.Include(cvFooterToolTips);
}

void TColumnFooterEh::SetDisplayFormat(const String& Value) {
  if (Value == FDisplayFormat) return;
  FDisplayFormat = Value;
  NotifyColumn(false);
}
void TColumnFooterEh::SetEndEllipsis(bool Value) {
  FEndEllipsis = Value;
  NotifyColumn(false);
}
void TColumnFooterEh::SetWordWrap(bool Value) {
  FWordWrap = Value;
  NotifyColumn(false);
}
void TColumnFooterEh::SetValue(const String& Value) {
  FValue = Value;
  NotifyColumn(false);
}
void TColumnFooterEh::SetFieldName(const String& Value) {
  FFieldName = Value;
  // A new field name rebinds the sum item before the column is notified.
  EnsureSumValue();
  NotifyColumn(false);
}
void TColumnFooterEh::SetValueType(TFooterValueType Value) {
  if (Value == FValueType) return;
  FValueType = Value;
  EnsureSumValue();
  NotifyColumn(false);
}

void TColumnFooterEh::EnsureSumValue() {
  // Sum, average and count footers own one item in the grid's sum collection; other types delete
  // theirs. Without a grid nothing happens yet. Example: a sum footer with no FieldName on column
  // "Price" binds goSum to "Price". Count binds an empty field name.
  TCustomVAZideRu* G = Grid();
  if (!G) return;
  bool Needs = FValueType == fvtSum || FValueType == fvtAvg || FValueType == fvtCount;
  if (!Needs) {
    if (FSumItem) {
      TDBSum* S = FSumItem;
      FSumItem = nullptr;
      delete S;
    }
    return;
  }
  TGroupOperation Op = FValueType == fvtCount ? goCount : (FValueType == fvtSum ? goSum : goAvg);
  String Name = FValueType == fvtCount ? String() : (FFieldName.isEmpty() ? FColumn->GetFieldName() : FFieldName);
  // An item already bound this way is left alone: a change would recalculate every sum.
  if (FSumItem && FSumItem->GetGroupOperation() == Op && FSumItem->GetFieldName() == Name) return;
  TDBSumCollection* Sums = G->GetSumList()->GetSumCollection();
  // The update bracket makes adding the item and setting its two values a single change of the sum
  // collection.
  Sums->BeginUpdate();
  auto End = Finally([&] { Sums->EndUpdate(); });
  if (!FSumItem) FSumItem = Sums->Add();
  FSumItem->SetGroupOperation(Op);
  FSumItem->SetFieldName(Name);
}

Variant TColumnFooterEh::GetSumValue() const {
  if (!FSumItem) return Null();
  return Variant(FSumItem->GetResultValue());
}

void TColumnFooterEh::RestoreDefaults() {
  bool FontWasSet = FAssignedValues.Contains(cvFooterFont);
  // Every footer flag is cleared, so color, alignment, font and tooltips follow their defaults
  // again.
  FAssignedValues = TColumnFooterValues();
  RefreshDefaultFont();
  NotifyColumn(FontWasSet);
}

void TColumnFooterEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TColumnFooterEh*>(Source);
  if (!S) {
    TCollectionItem::Assign(Source);
    return;
  }
  if (S->FAssignedValues.Contains(cvFooterAlignment)) SetAlignment(S->GetAlignment());
  if (S->FAssignedValues.Contains(cvFooterColor)) SetColor(S->GetColor());
  if (S->FAssignedValues.Contains(cvFooterFont)) SetFont(S->GetFont());
  FEndEllipsis = S->FEndEllipsis;
  // Value type and field name are copied directly, then EnsureSumValue rebinds once and the column
  // is notified once.
  FValueType = S->FValueType;
  FFieldName = S->FFieldName;
  FValue = S->FValue;
  FWordWrap = S->FWordWrap;
  FDisplayFormat = S->FDisplayFormat;
  if (S->FAssignedValues.Contains(cvFooterToolTips)) SetToolTips(S->FToolTips);
  EnsureSumValue();
  NotifyColumn(false);
}

TColumnFootersEh::TColumnFootersEh(TColumnEh* Column)
    : TCollection(TCollectionItemClass::Of<TColumnFooterEh>(), Column), FColumn(Column) {}

void TColumnFootersEh::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  TCollection::Notify(Item, Action);
  // Adding, removing or changing a footer repaints the whole grid.
  if (TCustomVAZideRu* Grid = FColumn ? FColumn->GetGrid() : nullptr) Grid->Invalidate();
}

// ---- column defaults ----

TColumnDefValuesEh::TColumnDefValuesEh(TCustomVAZideRu* Grid)
    : FGrid(Grid),
      FTitle(std::make_unique<TColumnTitleDefValuesEh>(Grid)),
      FFooter(std::make_unique<TColumnFooterDefValuesEh>()) {}

TColumnDefValuesEh::~TColumnDefValuesEh() = default;

void TColumnDefValuesEh::Repaint() {
  if (FGrid) FGrid->Invalidate();
}

void TColumnDefValuesEh::SetAlwaysShowEditButton(bool Value) {
  if (Value == FAlwaysShowEditButton) return;
  FAlwaysShowEditButton = Value;
  Repaint();
}
void TColumnDefValuesEh::SetEndEllipsis(bool Value) {
  if (Value == FEndEllipsis) return;
  FEndEllipsis = Value;
  Repaint();
}
void TColumnDefValuesEh::SetHighlightRequired(bool Value) {
  if (Value == FHighlightRequired) return;
  FHighlightRequired = Value;
  Repaint();
}
void TColumnDefValuesEh::SetLayout(TTextLayout Value) {
  if (Value == FLayout) return;
  FLayout = Value;
  Repaint();
}

void TColumnDefValuesEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TColumnDefValuesEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  FTitle->Assign(S->GetTitle());
  SetAlwaysShowEditButton(S->FAlwaysShowEditButton);
  SetEndEllipsis(S->FEndEllipsis);
  FAutoDropDown = S->FAutoDropDown;
  FDblClickNextVal = S->FDblClickNextVal;
  FToolTips = S->FToolTips;
  FDropDownSizing = S->FDropDownSizing;
  FDropDownShowTitles = S->FDropDownShowTitles;
}

TAlignment TColumnTitleDefValuesEh::DefaultAlignment() const {
  // Multi-titles centre the titles by default; otherwise titles are left-justified.
  return (FGrid && FGrid->GetUseMultiTitle()) ? taCenter : taLeftJustify;
}
TColor TColumnTitleDefValuesEh::DefaultColor() const { return FGrid ? FGrid->GetFixedColor() : clBtnFace; }
TAlignment TColumnTitleDefValuesEh::GetAlignment() const {
  // Index 1 of FColorAssigned marks the alignment as assigned, and index 0 marks the colour.
  return FColorAssigned[1] ? FAlignment : DefaultAlignment();
}
TColor TColumnTitleDefValuesEh::GetColor() const { return FColorAssigned[0] ? FColor : DefaultColor(); }
void TColumnTitleDefValuesEh::SetAlignment(TAlignment Value) {
  if (FColorAssigned[1] && Value == FAlignment) return;
  FAlignment = Value;
  FColorAssigned[1] = true;
  if (FGrid) FGrid->LayoutChanged();
}
void TColumnTitleDefValuesEh::SetColor(TColor Value) {
  if (FColorAssigned[0] && Value == FColor) return;
  FColor = Value;
  FColorAssigned[0] = true;
  if (FGrid) FGrid->Invalidate();
}
void TColumnTitleDefValuesEh::SetEndEllipsis(bool Value) {
  if (Value == FEndEllipsis) return;
  FEndEllipsis = Value;
  if (FGrid) FGrid->Invalidate();
}
void TColumnTitleDefValuesEh::SetOrientation(TTextOrientationEh Value) {
  if (Value == FOrientation) return;
  FOrientation = Value;
  if (FGrid) FGrid->LayoutChanged();
}
void TColumnTitleDefValuesEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TColumnTitleDefValuesEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  // Only the source's assigned alignment and colour are copied. The other values always are.
  if (S->FColorAssigned[1]) SetAlignment(S->FAlignment);
  if (S->FColorAssigned[0]) SetColor(S->FColor);
  SetEndEllipsis(S->FEndEllipsis);
  FTitleButton = S->FTitleButton;
  FToolTips = S->FToolTips;
  SetOrientation(S->FOrientation);
}

void TColumnFooterDefValuesEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TColumnFooterDefValuesEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  FToolTips = S->FToolTips;
}
