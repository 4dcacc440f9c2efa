// The column collection of the data grid (state, updates, navigation, streaming helpers), the
// column titles with their sort markers, the footers with their footer sums, and the grid-wide
// column defaults that columns, titles and footers follow until a setting is assigned.
#include "grid/datagrid/VAZideRu.h"

#include "classes/FormResource.h"
#include "system/Math.h"
#include "system/ScopeGuard.h"
#include "ui/WinApi.h"

// ---- TColumnsEhList ----

int TColumnsEhList::IndexOf(TColumnEh* column) const {
  // This is a linear search by pointer that returns -1 when the column is absent.
  for (int i = 0; i < Count(); i++)
    if (FItems[i] == column) return i;
  return -1;
}

void TColumnsEhList::Remove(TColumnEh* column) {
  // Only the first occurrence is removed; removing an absent column does nothing.
  int i = IndexOf(column);
  if (i >= 0) FItems.erase(FItems.begin() + i);
}

// ---- TDBGridColumnsEh ----

TDBGridColumnsEh::TDBGridColumnsEh(TCustomVAZideRu* grid, TCollectionItemClass itemClass)
    : TCollection(std::move(itemClass), grid), FGrid(grid) {}

TDBGridColumnsState TDBGridColumnsEh::GetState() const {
  // The state is judged by the first column alone: customized when that column is stored. Columns
  // from InternalAdd are not stored, and an empty collection counts as csDefault.
  return (GetCount() > 0 && GetColumn(0)->GetStored()) ? csCustomized : csDefault;
}

void TDBGridColumnsEh::SetState(TDBGridColumnsState value) {
  // csCustomized rebuilds the columns and csDefault clears them all. Setting the current state
  // again does nothing.
  if (value == GetState()) return;
  if (value == csCustomized)
    RebuildColumns();
  else
    Clear();
}

void TDBGridColumnsEh::Assign(TPersistent* source) {
  // The layout bracket makes the grid lay out once for the whole copy, and Finally ends the
  // bracket even when the copy throws.
  if (FGrid) FGrid->BeginLayout();
  auto end = Finally([&] {
    if (FGrid) FGrid->EndLayout();
  });
  TCollection::Assign(source);
}

TColumnEh* TDBGridColumnsEh::InternalAdd() {
  TColumnEh* c = Add();
  // Columns the grid adds by itself are marked not stored, which is what makes GetState report
  // csDefault.
  c->SetStored(false);
  return c;
}

void TDBGridColumnsEh::AddAllColumns(bool deleteExisting) {
  // Without a grid or data set, nothing is added, but deleteExisting still clears. Otherwise one
  // stored column is added per field, in the order GetDatasetFieldList gives.
  if (!FGrid || !FGrid->GetDataSet()) {
    if (deleteExisting) Clear();
    return;
  }
  FGrid->BeginLayout();
  auto end = Finally([&] { FGrid->EndLayout(); });
  if (deleteExisting) Clear();
  std::vector<TField*> fields;
  FGrid->GetDatasetFieldList(fields);
  for (TField* f : fields) Add()->SetFieldName(f->GetFieldName());
}

void TDBGridColumnsEh::RestoreDefaults() {
  // The update bracket makes the collection report a single change after every column has restored
  // its defaults.
  BeginUpdate();
  auto end = Finally([&] { EndUpdate(); });
  for (int i = 0; i < GetCount(); i++) GetColumn(i)->RestoreDefaults();
}

void TDBGridColumnsEh::ActiveChanged() {
  for (int i = 0; i < GetCount(); i++) GetColumn(i)->DropCachedField();
}

bool TDBGridColumnsEh::ExistFooterValueType(TFooterValueType valueType) const {
  for (int i = 0; i < GetCount(); i++)
    if (GetColumn(i)->GetFooter()->GetValueType() == valueType) return true;
  return false;
}

TColumnEh* TDBGridColumnsEh::FindColumnByName(const String& name) const {
  // The first column whose name matches exactly is returned; null when none matches.
  for (int i = 0; i < GetCount(); i++)
    if (GetColumn(i)->GetName() == name) return GetColumn(i);
  return nullptr;
}

void TDBGridColumnsEh::GetColumnNames(TStrings* strings) const {
  for (int i = 0; i < GetCount(); i++) strings->Add(GetColumn(i)->GetName());
}

TColumnEh* TDBGridColumnsEh::GetNextTabColumn(TColumnEh* column, bool forward) const {
  // The search steps one index at a time and returns the first tab-stop column. At either end it
  // returns the starting column itself. Only IsTabStop is tested here, while the first and last
  // lookups also require visibility.
  int i = column->GetIndex();
  while (true) {
    i += forward ? 1 : -1;
    if (i < 0 || i >= GetCount()) return column;
    if (GetColumn(i)->IsTabStop()) return GetColumn(i);
  }
}

TColumnEh* TDBGridColumnsEh::GetFirstTabColumn() const {
  // The result is the first column that is both visible and a tab stop, or null when there is
  // none.
  for (int i = 0; i < GetCount(); i++)
    if (GetColumn(i)->GetVisible() && GetColumn(i)->IsTabStop()) return GetColumn(i);
  return nullptr;
}

TColumnEh* TDBGridColumnsEh::GetLastTabColumn() const {
  for (int i = GetCount() - 1; i >= 0; i--)
    if (GetColumn(i)->GetVisible() && GetColumn(i)->IsTabStop()) return GetColumn(i);
  return nullptr;
}

void TDBGridColumnsEh::Update(TCollectionItem* item) {
  // Nothing happens while the grid loads. A single item only repaints its column. A null item
  // rebuilds the grid's sort list and layout. The editor is refreshed only outside a layout lock.
  if (!FGrid || FGrid->IsLoading()) return;
  if (item) {
    UpdateColumn(static_cast<TColumnEh*>(item));
  } else {
    FGrid->SetSortMarkedColumns();
    FGrid->LayoutChanged();
  }
  KeepSelectedColumnVisible();
  if (FGrid->GetLayoutLockCount() == 0) FGrid->InvalidateEditor();
}

// One column changed: its cells repaint; the layout is made again when its cell width no longer
// fits, and under auto-fit its new width becomes its base width.
void TDBGridColumnsEh::UpdateColumn(TColumnEh* c) {
  // The cell width of the column is compared with the width the column wants. A hidden column
  // wants -1 with column lines and 0 without; a visible one wants its full width. A changed width
  // relayouts the grid, and with multi-title the grid relayouts even when the width is unchanged.
  int raw = FGrid->DataToRawColumn(c->GetIndex());
  FGrid->InvalidateCol(raw);
  if (FGrid->GetAutoFitColWidths() && !FGrid->InState(csDesigning)) {
    UpdateAutoFitBaseWidth(c, raw);
    FGrid->LayoutChanged();
    return;
  }
  int cell = raw < FGrid->GetColCount() ? FGrid->GetColWidths(raw) : 0;
  bool linesOn = FGrid->GetOptions().Contains(dgColLines);
  int wanted = c->GetVisible() ? c->FullWidth() : (linesOn ? -1 : 0);
  if (cell == wanted || FGrid->GetRowPanel()->GetActive()) {
    if (FGrid->GetUseMultiTitle()) FGrid->LayoutChanged();
  } else {
    FGrid->LayoutChanged();
  }
}

// The base width is scaled as the width was; the next column's base gives or takes the
// difference, so the columns' base widths keep their sum.
void TDBGridColumnsEh::UpdateAutoFitBaseWidth(TColumnEh* c, int raw) {
  // Example: old base 100, width 150, cell 120 gives a new base of MulDiv(100, 150, 120) = 125.
  // The next column's base of 80 becomes 80 + 100 - 125 = 55, never below 0. A missing or
  // zero-width cell leaves both bases alone.
  int cell = raw < FGrid->GetColCount() ? FGrid->GetColWidths(raw) : -1;
  if (cell <= 0) return;
  int oldBase = c->GetAutoFitBaseWidth();
  int newBase = MulDiv(oldBase, c->GetWidth(), cell);
  // A width of 0 or -1 gives no scale: the base width stays.
  if (newBase < 0) return;
  c->SetAutoFitBaseWidth(newBase);
  int next = c->GetIndex() + 1;
  if (next < GetCount())
    GetColumn(next)->SetAutoFitBaseWidth(std::max(0, GetColumn(next)->GetAutoFitBaseWidth() + oldBase - newBase));
}

// A selected column that is gone or hidden gives the selection to the first visible column.
void TDBGridColumnsEh::KeepSelectedColumnVisible() {
  // An index past the end counts as gone. A hidden selected column is replaced only when some
  // column is visible. A negative index is left as it is. When no column is visible, the loop
  // finds nothing and the selection stays.
  int sel = FGrid->GetSelectedIndex();
  bool anyVisible = false;
  for (int i = 0; i < GetCount(); i++) anyVisible = anyVisible || GetColumn(i)->GetVisible();
  const bool gone = sel >= GetCount();
  const bool hidden = sel >= 0 && !gone && !GetColumn(sel)->GetVisible() && anyVisible;
  if (!gone && !hidden) return;
  for (int i = 0; i < GetCount(); i++)
    if (GetColumn(i)->GetVisible()) {
      FGrid->SetSelectedIndex(i);
      break;
    }
}

// ---- streaming ----

void TColumnsWrapper::SetColumns(TDBGridColumnsEh* value) {
  // The columns are copied only when both collections exist and differ, so reading a stream into
  // the wrapper fills the bound collection.
  if (FColumns && value && value != FColumns) FColumns->Assign(value);
}

void TDBGridColumnsEh::SaveToStream(TStream* stream) {
  TColumnsWrapper wrapper;
  wrapper.BindColumns(this);
  // The columns are written as the binary component stream of a wrapper bound to this collection.
  const QByteArray bytes = WriteComponentBinary(&wrapper);
  stream->WriteBuffer(bytes.constData(), bytes.size());
}

void TDBGridColumnsEh::LoadFromStream(TStream* stream) {
  // Everything from the current position to the end is read, with a negative remainder treated as
  // 0. The columns are built in a fresh collection of the grid's class and assigned only after the
  // read succeeds, so a throwing read leaves this collection unchanged.
  std::int64_t size = stream->GetSize() - stream->GetPosition();
  QByteArray bytes(int(std::max<std::int64_t>(0, size)), Qt::Uninitialized);
  stream->ReadBuffer(bytes.data(), bytes.size());
  std::unique_ptr<TDBGridColumnsEh> fresh(FGrid ? FGrid->CreateColumns()
                                                : new TDBGridColumnsEh(nullptr, ItemClass()));
  TColumnsWrapper wrapper;
  wrapper.BindColumns(fresh.get());
  ReadComponentBinary(bytes, stream->GetStreamName(), &wrapper);
  Assign(fresh.get());
}

void TDBGridColumnsEh::SaveToFile(const String& fileName) {
  TMemoryStream s;
  SaveToStream(&s);
  WriteWholeFile(fileName, s.ToByteArray());
}

void TDBGridColumnsEh::LoadFromFile(const String& fileName) {
  TFileStream s(fileName, fmOpenRead);
  LoadFromStream(&s);
}

// ---- TColumnTitleEh ----

TColumnTitleEh::TColumnTitleEh(TColumnEh* column) : FColumn(column), FFont(std::make_unique<TFont>()) {
  // Any font change marks the title font as assigned. RefreshDefaultFont sets FFontUpdating around
  // its own copy, so filling in defaults does not count as an assignment.
  FFont->OnChange = [this](TObject*) { FontChanged(); };
  RefreshDefaultFont();
}

TColumnTitleEh::~TColumnTitleEh() = default;

TPersistent* TColumnTitleEh::GetOwner() const { return FColumn; }

void TColumnTitleEh::FontChanged() {
  if (FFontUpdating) return;
  FColumn->FAssignedValues.Include(cvTitleFont);
  FColumn->Changed(true);
}

TFont* TColumnTitleEh::DefaultFont() const {
  // The grid's title font is the default; a title of a column without a grid uses the column's
  // font.
  TCustomVAZideRu* grid = FColumn->GetGrid();
  return grid ? grid->GetTitleFont() : FColumn->GetFont();
}

void TColumnTitleEh::RefreshDefaultFont() {
  if (FColumn->FAssignedValues.Contains(cvTitleFont)) return;
  TFont* d = DefaultFont();
  if (!d) return;
  FFontUpdating = true;
  auto restore = Finally([&] { FFontUpdating = false; });
  FFont->Assign(d);
}

TFont* TColumnTitleEh::GetFont() const {
  // While not assigned, the font is copied from the default on every read, so changes to the
  // grid's title font show up. Changing the returned font marks it assigned through OnChange.
  if (!FColumn->FAssignedValues.Contains(cvTitleFont)) const_cast<TColumnTitleEh*>(this)->RefreshDefaultFont();
  return FFont.get();
}

void TColumnTitleEh::SetFont(TFont* value) { FFont->Assign(value); }

bool TColumnTitleEh::IsFontStored() const { return FColumn->FAssignedValues.Contains(cvTitleFont); }

String TColumnTitleEh::DefaultCaption() const {
  TField* f = FColumn->GetField();
  return f ? f->GetDisplayName() : FColumn->GetFieldName();
}
String TColumnTitleEh::GetCaption() const {
  return FColumn->FAssignedValues.Contains(cvTitleCaption) ? FCaption : DefaultCaption();
}
void TColumnTitleEh::SetCaption(const String& value) {
  TCustomVAZideRu* grid = FColumn->GetGrid();
  // In this mode the caption becomes the field's display label and the title stores nothing;
  // DefaultCaption then reads the label back.
  if (FColumn->SeenPassthrough() && grid && grid->GetDataLink()->GetActive() && FColumn->GetField()) {
    FColumn->GetField()->SetDisplayLabel(value);
    return;
  }
  if (FColumn->FAssignedValues.Contains(cvTitleCaption) && value == FCaption) return;
  FCaption = value;
  FColumn->FAssignedValues.Include(cvTitleCaption);
  FColumn->Changed(false);
}
bool TColumnTitleEh::IsCaptionStored() const {
  // A caption set equal to the default counts as assigned but is not stored. Example: a caption
  // equal to the field's display name is not streamed.
  return FColumn->FAssignedValues.Contains(cvTitleCaption) && FCaption != DefaultCaption();
}

TAlignment TColumnTitleEh::DefaultAlignment() const {
  TCustomVAZideRu* grid = FColumn->GetGrid();
  return grid ? grid->GetColumnDefValues()->GetTitle()->GetAlignment() : taLeftJustify;
}
TColor TColumnTitleEh::DefaultColor() const {
  TCustomVAZideRu* grid = FColumn->GetGrid();
  return grid ? grid->GetColumnDefValues()->GetTitle()->GetColor() : clBtnFace;
}
bool TColumnTitleEh::DefaultTitleButton() const {
  TCustomVAZideRu* grid = FColumn->GetGrid();
  return grid && grid->GetColumnDefValues()->GetTitle()->GetTitleButton();
}
bool TColumnTitleEh::DefaultEndEllipsis() const {
  TCustomVAZideRu* grid = FColumn->GetGrid();
  return grid && grid->GetColumnDefValues()->GetTitle()->GetEndEllipsis();
}
bool TColumnTitleEh::DefaultToolTips() const {
  TCustomVAZideRu* grid = FColumn->GetGrid();
  return grid && grid->GetColumnDefValues()->GetTitle()->GetToolTips();
}
TTextOrientationEh TColumnTitleEh::DefaultOrientation() const {
  TCustomVAZideRu* grid = FColumn->GetGrid();
  return grid ? grid->GetColumnDefValues()->GetTitle()->GetOrientation() : tohHorizontal;
}

// Each getter returns its own field only while the column's assigned bit for it is set. Each
// setter sets the bit even when the value equals the default, and notifies the column without a
// full change.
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
void TColumnTitleEh::SetToolTips(bool value) {
  // The value is marked as assigned, but the column is not notified.
  FToolTips = value;
  FColumn->FAssignedValues.Include(cvTitleToolTips);
}

void TColumnTitleEh::SetImageIndex(int value) {
  // Every assignment relayouts the grid, even one that leaves the index unchanged.
  FImageIndex = value;
  if (TCustomVAZideRu* grid = FColumn->GetGrid()) grid->LayoutChanged();
}

void TColumnTitleEh::RestoreDefaults() {
  // All title bits are cleared and the font is copied from the default again. Changed receives
  // whether a font had been assigned before.
  bool fontWasSet = FColumn->FAssignedValues.Contains(cvTitleFont);
  for (TColumnEhValue v : {cvTitleColor, cvTitleCaption, cvTitleAlignment, cvTitleFont, cvTitleButton,
                           cvTitleEndEllipsis, cvTitleToolTips, cvTitleOrientation})
    FColumn->FAssignedValues.Exclude(v);
  FCaption.clear();
  RefreshDefaultFont();
  FColumn->Changed(fontWasSet);
}

void TColumnTitleEh::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TColumnTitleEh*>(source);
  if (!s) {
    TPersistent::Assign(source);
    return;
  }
  // Only settings the source column has assigned are copied, and they go through the setters so
  // this column marks them assigned too. Hint, image index, sort index and marker are copied
  // directly, without SetSortMarker's updates to the grid's sort list.
  TColumnEhValues a = s->FColumn->GetAssignedValues();
  if (a.Contains(cvTitleAlignment)) SetAlignment(s->GetAlignment());
  if (a.Contains(cvTitleColor)) SetColor(s->GetColor());
  if (a.Contains(cvTitleCaption)) SetCaption(s->GetCaption());
  if (a.Contains(cvTitleFont)) SetFont(s->GetFont());
  FHint = s->FHint;
  FImageIndex = s->FImageIndex;
  if (a.Contains(cvTitleOrientation)) SetOrientation(s->GetOrientation());
  FSortIndex = s->FSortIndex;
  FSortMarker = s->FSortMarker;
  if (a.Contains(cvTitleButton)) SetTitleButton(s->GetTitleButton());
  if (a.Contains(cvTitleEndEllipsis)) SetEndEllipsis(s->GetEndEllipsis());
  if (a.Contains(cvTitleToolTips)) SetToolTips(s->GetToolTips());
}

// ---- sort marking ----

void TColumnTitleEh::SetSortMarker(TSortMarkerEh value) {
  if (value == FSortMarker) return;
  FSortMarker = value;
  auto* columns = dynamic_cast<TDBGridColumnsEh*>(FColumn->GetCollection());
  TCustomVAZideRu* grid = FColumn->GetGrid();
  // Inside an update bracket the grid rebuilds its sort list from the titles at its end.
  if (!columns || !grid || columns->GetUpdateCount() > 0) return;
  TColumnsEhList* marked = grid->GetSortMarkedColumns();
  if (grid->GetOptionsEh().Contains(dghMultiSortMarking)) {
    // In multi-sort mode, a newly marked column takes the next index, counted while its own index
    // is still 0, and joins the end of the list. Unmarking closes the gap: with indexes 1, 2, 3,
    // removing 2 turns 3 into 2. Switching between up and down keeps the index.
    if (value != smNoneEh && FSortIndex == 0) {
      int n = 0;
      for (int i = 0; i < columns->GetCount(); i++)
        if (columns->GetColumn(i)->GetTitle()->GetSortIndex() != 0) n++;
      FSortIndex = n + 1;
      marked->Add(FColumn);
    } else if (value == smNoneEh && FSortIndex != 0) {
      for (int i = 0; i < columns->GetCount(); i++) {
        TColumnTitleEh* t = columns->GetColumn(i)->GetTitle();
        if (t->FSortIndex > FSortIndex) t->FSortIndex--;
      }
      marked->Remove(FColumn);
      FSortIndex = 0;
    }
  } else if (value != smNoneEh) {
    // In single-sort mode, every other title is cleared directly, without notifications, and this
    // column becomes index 1 and the only entry in the sort list.
    for (int i = 0; i < columns->GetCount(); i++) {
      TColumnTitleEh* t = columns->GetColumn(i)->GetTitle();
      if (t != this) {
        t->FSortMarker = smNoneEh;
        t->FSortIndex = 0;
      }
    }
    FSortIndex = 1;
    marked->Clear();
    marked->Add(FColumn);
  } else {
    FSortIndex = 0;
    marked->Clear();
  }
  FColumn->Changed(false);
}

void TColumnTitleEh::SetSortIndex(int value) {
  // Negative values become 0. Inside an update bracket or without a collection, the value is
  // stored directly. Otherwise this title swaps indexes with the title that already holds the
  // value. Example: A=1 and B=2; setting A to 2 gives A=2 and B=1 and swaps them in the sort list.
  // An index that no title holds, 0, or an unmarked title changes nothing.
  if (value < 0) value = 0;
  if (value == FSortIndex) return;
  auto* columns = dynamic_cast<TDBGridColumnsEh*>(FColumn->GetCollection());
  if (!columns || columns->GetUpdateCount() > 0) {
    FSortIndex = value;
    return;
  }
  if (FSortMarker == smNoneEh || value == 0) return;
  TCustomVAZideRu* grid = FColumn->GetGrid();
  for (int i = 0; i < columns->GetCount(); i++) {
    TColumnTitleEh* t = columns->GetColumn(i)->GetTitle();
    if (t == this || t->FSortIndex != value) continue;
    t->FSortIndex = FSortIndex;
    FSortIndex = value;
    if (grid) {
      TColumnsEhList* marked = grid->GetSortMarkedColumns();
      int a = marked->IndexOf(FColumn), b = marked->IndexOf(t->FColumn);
      if (a >= 0 && b >= 0) marked->Exchange(a, b);
    }
    FColumn->Changed(false);
    return;
  }
}

void TColumnTitleEh::SetNextSortMarkerValue(bool keepMultiSortMarkers) {
  auto* columns = dynamic_cast<TDBGridColumnsEh*>(FColumn->GetCollection());
  // Without keepMultiSortMarkers, the other columns are cleared through SetSortMarker so that the
  // sort list is kept in step.
  if (!keepMultiSortMarkers && columns)
    for (int i = 0; i < columns->GetCount(); i++)
      if (columns->GetColumn(i) != FColumn) columns->GetColumn(i)->GetTitle()->SetSortMarker(smNoneEh);
  // The marker cycles none, down, up. After up, multi-sort marking goes back to none and
  // single-sort marking goes back to down.
  switch (FSortMarker) {
    case smNoneEh: SetSortMarker(smDownEh); break;
    case smDownEh: SetSortMarker(smUpEh); break;
    case smUpEh: SetSortMarker(keepMultiSortMarkers ? smNoneEh : smDownEh); break;
  }
}

int TColumnTitleEh::GetSortMarkingWidth() const {
  // The width starts at 16, plus the number's text width when two or more columns are marked. When
  // that exceeds the column width less 4, it shrinks by 14 and then by the number width plus 2.
  // Example: width 20 with number width 7 gives 23, which shrinks to 9; that fits the limit of 16.
  if (FSortIndex == 0) return 0;
  int w = 16;
  TCustomVAZideRu* grid = FColumn->GetGrid();
  int numW = 0;
  if (grid && grid->GetSortMarkedColumns()->Count() >= 2) {
    numW = grid->GetCanvas()->TextWidth(QString::number(FSortIndex));
    w += numW;
  }
  int width = FColumn->GetWidth();
  if (w > width - 4) w -= 14;
  if (w > width - 4) w -= numW + 2;
  return w;
}

int TColumnTitleEh::GetFilterButtonAreaWidth() const {
  TCustomVAZideRu* grid = FColumn->GetGrid();
  // The area is zero unless the filter row is visible and placed in the titles. Flat grids use
  // FlatButtonWidth + 1; others use the system scroll-bar width.
  if (!grid || !grid->GetSTFilter()->GetVisible() || grid->GetSTFilter()->GetLocation() != stflInTitleFilterEh)
    return 0;
  return grid->GetFlat() ? FlatButtonWidth + 1 : GetSystemMetrics(SM_CXVSCROLL);
}

// ---- footers ----

TColumnFooterEh::TColumnFooterEh(TCollection* collection) : TCollectionItem(collection) {
  // A footer created inside a footers collection takes that collection's column.
  if (auto* f = dynamic_cast<TColumnFootersEh*>(collection)) FColumn = f->GetColumn();
  Init();
}

TColumnFooterEh::TColumnFooterEh(TColumnEh* column) : TCollectionItem(nullptr), FColumn(column) { Init(); }

void TColumnFooterEh::Init() {
  FFont = std::make_unique<TFont>();
  FFont->OnChange = [this](TObject*) { FontChanged(); };
  RefreshDefaultFont();
}

TColumnFooterEh::~TColumnFooterEh() {
  // The pointer is cleared before the sum item is deleted, so code run by the deletion finds no
  // sum item in this footer.
  if (FSumItem) {
    TDBSum* s = FSumItem;
    FSumItem = nullptr;
    delete s;
  }
}

TCustomVAZideRu* TColumnFooterEh::Grid() const { return FColumn ? FColumn->GetGrid() : nullptr; }

void TColumnFooterEh::NotifyColumn(bool allItems) {
  if (FColumn) FColumn->ChangedColumn(allItems);
}

void TColumnFooterEh::FontChanged() {
  if (FFontUpdating) return;
  FAssignedValues.Include(cvFooterFont);
  NotifyColumn(true);
}

TFont* TColumnFooterEh::DefaultFont() const {
  // The grid's footer font is the default, then the column's font; a footer with neither returns
  // null.
  TCustomVAZideRu* g = Grid();
  if (g) return g->GetFooterFont();
  return FColumn ? FColumn->GetFont() : nullptr;
}

void TColumnFooterEh::RefreshDefaultFont() {
  if (FAssignedValues.Contains(cvFooterFont)) return;
  TFont* d = DefaultFont();
  if (!d) return;
  FFontUpdating = true;
  auto restore = Finally([&] { FFontUpdating = false; });
  FFont->Assign(d);
}

TFont* TColumnFooterEh::GetFont() const {
  // Unlike the title font, the footer font is refreshed on every read; RefreshDefaultFont returns
  // at once when the font is assigned.
  const_cast<TColumnFooterEh*>(this)->RefreshDefaultFont();
  return FFont.get();
}
void TColumnFooterEh::SetFont(TFont* value) { FFont->Assign(value); }

TAlignment TColumnFooterEh::DefaultAlignment() const {
  // An unassigned alignment follows the column's field; without a field it is left-justified.
  TField* f = FColumn ? FColumn->GetField() : nullptr;
  return f ? f->GetAlignment() : taLeftJustify;
}
TAlignment TColumnFooterEh::GetAlignment() const {
  return FAssignedValues.Contains(cvFooterAlignment) ? FAlignment : DefaultAlignment();
}
void TColumnFooterEh::SetAlignment(TAlignment value) {
  if (FAssignedValues.Contains(cvFooterAlignment) && value == FAlignment) return;
  FAlignment = value;
  FAssignedValues.Include(cvFooterAlignment);
  NotifyColumn(false);
}
bool TColumnFooterEh::IsAlignmentStored() const {
  return FAssignedValues.Contains(cvFooterAlignment) && FAlignment != DefaultAlignment();
}
TColor TColumnFooterEh::DefaultColor() const {
  // An unassigned colour follows the grid's footer colour, or clWindow without a grid.
  TCustomVAZideRu* g = Grid();
  return g ? g->GetFooterColor() : clWindow;
}
TColor TColumnFooterEh::GetColor() const {
  return FAssignedValues.Contains(cvFooterColor) ? FColor : DefaultColor();
}
void TColumnFooterEh::SetColor(TColor value) {
  if (FAssignedValues.Contains(cvFooterColor) && value == FColor) return;
  FColor = value;
  FAssignedValues.Include(cvFooterColor);
  NotifyColumn(false);
}
bool TColumnFooterEh::IsColorStored() const {
  return FAssignedValues.Contains(cvFooterColor) && FColor != DefaultColor();
}
bool TColumnFooterEh::GetToolTips() const {
  // Unassigned tooltips follow the grid's footer defaults, and are off without a grid.
  if (FAssignedValues.Contains(cvFooterToolTips)) return FToolTips;
  TCustomVAZideRu* g = Grid();
  return g && g->GetColumnDefValues()->GetFooter()->GetToolTips();
}
void TColumnFooterEh::SetToolTips(bool value) {
  FToolTips = value;
  FAssignedValues.Include(cvFooterToolTips);
}

void TColumnFooterEh::SetDisplayFormat(const String& value) {
  // Only the display format skips equal values. The other plain setters notify the column on every
  // assignment.
  if (value == FDisplayFormat) return;
  FDisplayFormat = value;
  NotifyColumn(false);
}
void TColumnFooterEh::SetEndEllipsis(bool value) {
  FEndEllipsis = value;
  NotifyColumn(false);
}
void TColumnFooterEh::SetWordWrap(bool value) {
  FWordWrap = value;
  NotifyColumn(false);
}
void TColumnFooterEh::SetValue(const String& value) {
  FValue = value;
  NotifyColumn(false);
}
void TColumnFooterEh::SetFieldName(const String& value) {
  FFieldName = value;
  EnsureSumValue();
  NotifyColumn(false);
}
void TColumnFooterEh::SetValueType(TFooterValueType value) {
  if (value == FValueType) return;
  FValueType = value;
  EnsureSumValue();
  NotifyColumn(false);
}

void TColumnFooterEh::EnsureSumValue() {
  // Only sum, average and count footers need a sum item; other types free it. Count binds no
  // field, while sum and average use the footer's field name or, when that is empty, the column's.
  // Without a grid nothing happens.
  TCustomVAZideRu* g = Grid();
  if (!g) return;
  bool needs = FValueType == fvtSum || FValueType == fvtAvg || FValueType == fvtCount;
  if (!needs) {
    if (FSumItem) {
      TDBSum* s = FSumItem;
      FSumItem = nullptr;
      delete s;
    }
    return;
  }
  TGroupOperation op = FValueType == fvtCount ? goCount : (FValueType == fvtSum ? goSum : goAvg);
  String name = FValueType == fvtCount ? String() : (FFieldName.isEmpty() ? FColumn->GetFieldName() : FFieldName);
  // An item already bound this way is left alone: a change would recalculate every sum.
  if (FSumItem && FSumItem->GetGroupOperation() == op && FSumItem->GetFieldName() == name) return;
  TDBSumCollection* sums = g->GetSumList()->GetSumCollection();
  // The update bracket makes the sum collection react once to both the operation and the field
  // being set.
  sums->BeginUpdate();
  auto end = Finally([&] { sums->EndUpdate(); });
  if (!FSumItem) FSumItem = sums->Add();
  FSumItem->SetGroupOperation(op);
  FSumItem->SetFieldName(name);
}

Variant TColumnFooterEh::GetSumValue() const {
  // The result is null when there is no sum item, as for footers of other types or footers without
  // a grid.
  if (!FSumItem) return Null();
  return Variant(FSumItem->GetResultValue());
}

void TColumnFooterEh::RestoreDefaults() {
  // Every assigned bit is cleared and the font is copied from the default again. The column learns
  // whether an assigned font was dropped.
  bool fontWasSet = FAssignedValues.Contains(cvFooterFont);
  FAssignedValues = TColumnFooterValues();
  RefreshDefaultFont();
  NotifyColumn(fontWasSet);
}

void TColumnFooterEh::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TColumnFooterEh*>(source);
  if (!s) {
    TCollectionItem::Assign(source);
    return;
  }
  // Assigned settings go through the setters so they stay assigned; the others are copied
  // directly. EnsureSumValue then binds the sum item for the copied type and field, followed by
  // one notification.
  if (s->FAssignedValues.Contains(cvFooterAlignment)) SetAlignment(s->GetAlignment());
  if (s->FAssignedValues.Contains(cvFooterColor)) SetColor(s->GetColor());
  if (s->FAssignedValues.Contains(cvFooterFont)) SetFont(s->GetFont());
  FEndEllipsis = s->FEndEllipsis;
  FValueType = s->FValueType;
  FFieldName = s->FFieldName;
  FValue = s->FValue;
  FWordWrap = s->FWordWrap;
  FDisplayFormat = s->FDisplayFormat;
  if (s->FAssignedValues.Contains(cvFooterToolTips)) SetToolTips(s->FToolTips);
  EnsureSumValue();
  NotifyColumn(false);
}

TColumnFootersEh::TColumnFootersEh(TColumnEh* column)
    : TCollection(TCollectionItemClass::Of<TColumnFooterEh>(), column), FColumn(column) {}

void TColumnFootersEh::Notify(TCollectionItem* item, TCollectionNotification action) {
  TCollection::Notify(item, action);
  // Each collection notification repaints the whole grid.
  if (TCustomVAZideRu* grid = FColumn ? FColumn->GetGrid() : nullptr) grid->Invalidate();
}

// ---- column defaults ----

TColumnDefValuesEh::TColumnDefValuesEh(TCustomVAZideRu* grid)
    : FGrid(grid),
      FTitle(std::make_unique<TColumnTitleDefValuesEh>(grid)),
      FFooter(std::make_unique<TColumnFooterDefValuesEh>()) {}

TColumnDefValuesEh::~TColumnDefValuesEh() = default;

void TColumnDefValuesEh::Repaint() {
  // Changing a default only repaints. Titles read their defaults from the grid when they are asked
  // for them.
  if (FGrid) FGrid->Invalidate();
}

void TColumnDefValuesEh::SetAlwaysShowEditButton(bool value) {
  if (value == FAlwaysShowEditButton) return;
  FAlwaysShowEditButton = value;
  Repaint();
}
void TColumnDefValuesEh::SetEndEllipsis(bool value) {
  if (value == FEndEllipsis) return;
  FEndEllipsis = value;
  Repaint();
}
void TColumnDefValuesEh::SetHighlightRequired(bool value) {
  if (value == FHighlightRequired) return;
  FHighlightRequired = value;
  Repaint();
}
void TColumnDefValuesEh::SetLayout(TTextLayout value) {
  if (value == FLayout) return;
  FLayout = value;
  Repaint();
}

void TColumnDefValuesEh::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TColumnDefValuesEh*>(source);
  if (!s) {
    TPersistent::Assign(source);
    return;
  }
  // The title defaults and the edit-button and ellipsis settings go through setters, which repaint
  // once for each changed value. The other settings are copied directly.
  FTitle->Assign(s->GetTitle());
  SetAlwaysShowEditButton(s->FAlwaysShowEditButton);
  SetEndEllipsis(s->FEndEllipsis);
  FAutoDropDown = s->FAutoDropDown;
  FDblClickNextVal = s->FDblClickNextVal;
  FToolTips = s->FToolTips;
  FDropDownSizing = s->FDropDownSizing;
  FDropDownShowTitles = s->FDropDownShowTitles;
}

TAlignment TColumnTitleDefValuesEh::DefaultAlignment() const {
  // Multi-title grids centre titles by default.
  return (FGrid && FGrid->GetUseMultiTitle()) ? taCenter : taLeftJustify;
}
TColor TColumnTitleDefValuesEh::DefaultColor() const { return FGrid ? FGrid->GetFixedColor() : clBtnFace; }
TAlignment TColumnTitleDefValuesEh::GetAlignment() const {
  // FColorAssigned[1] flags the alignment and FColorAssigned[0] flags the colour. While unset, the
  // value follows the grid's multi-title setting or its fixed colour.
  return FColorAssigned[1] ? FAlignment : DefaultAlignment();
}
TColor TColumnTitleDefValuesEh::GetColor() const { return FColorAssigned[0] ? FColor : DefaultColor(); }
void TColumnTitleDefValuesEh::SetAlignment(TAlignment value) {
  if (FColorAssigned[1] && value == FAlignment) return;
  FAlignment = value;
  FColorAssigned[1] = true;
  if (FGrid) FGrid->LayoutChanged();
}
void TColumnTitleDefValuesEh::SetColor(TColor value) {
  if (FColorAssigned[0] && value == FColor) return;
  FColor = value;
  FColorAssigned[0] = true;
  if (FGrid) FGrid->Invalidate();
}
void TColumnTitleDefValuesEh::SetEndEllipsis(bool value) {
  if (value == FEndEllipsis) return;
  FEndEllipsis = value;
  if (FGrid) FGrid->Invalidate();
}
void TColumnTitleDefValuesEh::SetOrientation(TTextOrientationEh value) {
  if (value == FOrientation) return;
  FOrientation = value;
  if (FGrid) FGrid->LayoutChanged();
}
void TColumnTitleDefValuesEh::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TColumnTitleDefValuesEh*>(source);
  if (!s) {
    TPersistent::Assign(source);
    return;
  }
  // Alignment and colour are copied only when the source has assigned them, so unassigned values
  // keep following the grid.
  if (s->FColorAssigned[1]) SetAlignment(s->FAlignment);
  if (s->FColorAssigned[0]) SetColor(s->FColor);
  SetEndEllipsis(s->FEndEllipsis);
  FTitleButton = s->FTitleButton;
  FToolTips = s->FToolTips;
  SetOrientation(s->FOrientation);
}

void TColumnFooterDefValuesEh::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TColumnFooterDefValuesEh*>(source);
  if (!s) {
    TPersistent::Assign(source);
    return;
  }
  FToolTips = s->FToolTips;
}
