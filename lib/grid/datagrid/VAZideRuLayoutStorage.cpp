// Saving and restoring a grid's column arrangement and row height in INI stores, and the
// interceptors that let stored property lists restore column widths and column order.
//
// One column writer, one column reader, one grid writer and one grid reader serve every
// variant; the per-user store and the file variants only choose the store and its section.
#include "grid/datagrid/VAZideRu.h"

#include "classes/IniFile.h"
#include "classes/RegIniFile.h"
#include "system/ScopeGuard.h"

#include <QRegularExpression>

#include <memory>

namespace {

/// The words of a stored value: runs of blanks and commas separate them.
QStringList ValueWords(const String& value) {
  return value.split(QRegularExpression(QStringLiteral("[ ,]+")), Qt::SkipEmptyParts);
}

int WordOr(const QStringList& words, int index, int fallback) {
  if (index >= words.size()) return fallback;
  bool ok = false;
  const int value = words[index].toInt(&ok);
  return ok ? value : fallback;
}

/// A word that must lie in [low, high]: one outside (a damaged or hostile store) is passed over
/// like a missing word, so that the rest of the layout still comes back.
int WordIn(const QStringList& words, int index, int low, int high, int fallback) {
  const int value = WordOr(words, index, fallback);
  return value >= low && value <= high ? value : fallback;
}

/// The identifier of every column, in collection order. The first-made column of a field keeps
/// the plain "<grid>.<field>" name; further columns of the same field get "#2", "#3"... after
/// it by the order they were made in, which moving columns does not change, so that every one
/// of them comes back in place (a shared entry would put only one of them back).
QStringList ColumnIdents(const TCustomVAZideRu* grid) {
  TDBGridColumnsEh* columns = grid->GetColumns();
  QStringList idents;
  for (int i = 0; i < columns->GetCount(); i++) {
    TColumnEh* column = columns->GetColumn(i);
    int rank = 1;
    for (int k = 0; k < columns->GetCount(); k++) {
      TColumnEh* other = columns->GetColumn(k);
      if (other->GetFieldName() == column->GetFieldName() && other->GetID() < column->GetID()) rank++;
    }
    String ident = grid->GetName() + QLatin1Char('.') + column->GetFieldName();
    if (rank > 1) ident += QStringLiteral("#%1").arg(rank);
    idents << ident;
  }
  return idents;
}

TColumnEhRestoreParams ColumnParamsOf(TVAZideRuRestoreParams params) {
  TColumnEhRestoreParams result;
  if (params.Contains(grpColIndexEh)) result.Include(crpColIndexEh);
  if (params.Contains(grpColWidthsEh)) result.Include(crpColWidthsEh);
  if (params.Contains(grpSortMarkerEh)) result.Include(crpSortMarkerEh);
  if (params.Contains(grpColVisibleEh)) result.Include(crpColVisibleEh);
  if (params.Contains(grpDropDownRowsEh)) result.Include(crpDropDownRowsEh);
  if (params.Contains(grpDropDownWidthEh)) result.Include(crpDropDownWidthEh);
  if (params.Contains(grpRowPanelColPlacementEh)) result.Include(crpRowPanelColPlacementEh);
  return result;
}

void WriteColumns(TCustomVAZideRu* grid, TCustomIniFile* store, const String& section, bool deleteSection) {
  if (deleteSection) store->EraseSection(section);
  const QStringList idents = ColumnIdents(grid);
  TDBGridColumnsEh* columns = grid->GetColumns();
  for (int i = 0; i < columns->GetCount(); i++) {
    TColumnEh* c = columns->GetColumn(i);
    const String value = QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9")
                             .arg(c->GetIndex())
                             .arg(c->GetWidth())
                             .arg(int(c->GetTitle()->GetSortMarker()))
                             .arg(c->GetVisible() ? 1 : 0)
                             .arg(c->GetTitle()->GetSortIndex())
                             .arg(c->GetDropDownRows())
                             .arg(c->GetDropDownWidth())
                             .arg(c->GetInRowLinePos())
                             .arg(c->GetInRowLineHeight());
    store->WriteString(section, idents[i], value);
  }
}

void WriteGrid(TCustomVAZideRu* grid, TCustomIniFile* store, const String& section, bool deleteSection) {
  WriteColumns(grid, store, section, deleteSection);
  store->WriteString(section, TRegIniFile::DefaultValueName(),
                     QStringLiteral("%1,%2").arg(grid->GetRowHeight()).arg(grid->GetRowLines()));
}

struct TRestoreRowEh {
  TColumnEh* Column;
  int Target;
  int SortIndex;
};

// A column's stored value; a store written before further columns of a field had entries of
// their own has the field's entry only.
String ReadColumnValue(TCustomIniFile* store, const String& section, const String& ident) {
  String value = store->ReadString(section, ident, String());
  if (value.isEmpty() && ident.contains(QLatin1Char('#')))
    value = store->ReadString(section, ident.section(QLatin1Char('#'), 0, 0), String());
  return value;
}

// Sets what the parameters ask for from a column's stored words; its place and sort index are
// noted in the row and set after every column is read.
void ApplyColumnWords(TRestoreRowEh& row, const QStringList& words, TColumnEhRestoreParams params, int columnCount) {
  TColumnEh* c = row.Column;
  row.Target = WordOr(words, 0, c->GetIndex());
  if (params.Contains(crpColWidthsEh)) c->SetWidth(WordIn(words, 1, 0, kMaxCellExtent, c->GetWidth()));
  if (params.Contains(crpSortMarkerEh)) {
    const int marker = WordOr(words, 2, int(c->GetTitle()->GetSortMarker()));
    if (marker >= smNoneEh && marker <= smUpEh) c->GetTitle()->SetSortMarker(TSortMarkerEh(marker));
  }
  if (params.Contains(crpColVisibleEh)) c->SetVisible(WordOr(words, 3, c->GetVisible() ? 1 : 0) != 0);
  if (params.Contains(crpSortMarkerEh)) row.SortIndex = WordIn(words, 4, 0, columnCount, 0);
  if (params.Contains(crpDropDownRowsEh)) c->SetDropDownRows(WordIn(words, 5, 0, kMaxLineCount, c->GetDropDownRows()));
  if (params.Contains(crpDropDownWidthEh))
    c->SetDropDownWidth(WordIn(words, 6, -1, kMaxCellExtent, c->GetDropDownWidth()));
  if (params.Contains(crpRowPanelColPlacementEh)) {
    c->SetInRowLinePos(WordIn(words, 7, 0, kMaxLineCount - 1, c->GetInRowLinePos()));
    c->SetInRowLineHeight(WordIn(words, 8, 1, kMaxLineCount, c->GetInRowLineHeight()));
  }
}

// Each column goes to its stored place, the first place first.
void MoveColumnsToTargets(const std::vector<TRestoreRowEh>& rows) {
  for (int pos = 0; pos < int(rows.size()); pos++)
    for (const TRestoreRowEh& row : rows)
      if (row.Target == pos) {
        row.Column->SetIndex(pos);
        break;
      }
}

void ReadColumns(TCustomVAZideRu* grid, TCustomIniFile* store, const String& section,
                 TColumnEhRestoreParams params) {
  const bool autoFit = grid->GetAutoFitColWidths();
  grid->BeginUpdate();
  auto endUpdate = Finally([&] {
    grid->EndUpdate();
    if (autoFit)
      grid->WriteAutoFitColWidths(true);
    else
      grid->LayoutChanged();
  });
  if (autoFit) grid->WriteAutoFitColWidths(false);

  TDBGridColumnsEh* columns = grid->GetColumns();
  const QStringList idents = ColumnIdents(grid);
  std::vector<TRestoreRowEh> rows;
  for (int i = 0; i < columns->GetCount(); i++) rows.push_back({columns->GetColumn(i), i, 0});

  for (int i = 0; i < int(rows.size()); i++) {
    const String value = ReadColumnValue(store, section, idents[i]);
    if (!value.isEmpty()) ApplyColumnWords(rows[i], ValueWords(value), params, int(rows.size()));
  }

  if (params.Contains(crpSortMarkerEh))
    for (const TRestoreRowEh& row : rows)
      if (row.SortIndex != 0) row.Column->GetTitle()->SetSortIndex(row.SortIndex);

  if (params.Contains(crpColIndexEh)) MoveColumnsToTargets(rows);
}

void ReadGrid(TCustomVAZideRu* grid, TCustomIniFile* store, const String& section, TVAZideRuRestoreParams params) {
  ReadColumns(grid, store, section, ColumnParamsOf(params));
  const QStringList words = ValueWords(store->ReadString(section, TRegIniFile::DefaultValueName(), String()));
  if (!params.Contains(grpRowHeightEh)) return;
  // A row taller than any screen is passed over: the grid keeps its own (a missing word still
  // gives 0, and the grid reads a negative one as 0).
  const int rowHeight = WordOr(words, 0, 0);
  const int rowLines = WordOr(words, 1, 0);
  if (rowHeight <= kMaxCellExtent) grid->SetRowHeight(rowHeight);
  if (rowLines <= kMaxLineCount) grid->SetRowLines(rowLines);
}

/// Writes the store's changes as one whole-file write. A save that leaves every byte as read writes
/// nothing, as a written-through store would not (and makes no file where there was none).
void UpdateWhenChanged(TMemIniFile& store, const QByteArray& read) {
  if (store.SaveToBytes() != read) store.UpdateFile();
}

}  // namespace

String TCustomVAZideRu::DefaultLayoutSection() const {
  String section = GetName();
  for (TComponent* owner = GetOwner(); owner; owner = owner->GetOwner()) {
    if (dynamic_cast<TCustomForm*>(owner)) return owner->ClassName() + section;
    section = owner->GetName() + QLatin1Char('.') + section;
  }
  return section;
}

// The per-user store is a written-through INI file, which would write the whole file once for the
// erase and once for each entry: its file takes the one-write save of the file variant instead,
// with the same bytes as a result.
void TCustomVAZideRu::SaveColumnsLayout(TRegIniFile* store) {
  SaveColumnsLayoutIni(store->GetFileName(), DefaultLayoutSection(), true);
}

void TCustomVAZideRu::SaveColumnsLayout(TCustomIniFile* store, const String& section) {
  WriteColumns(this, store, section, false);
}

// The changes are made to one read of the file and written at once: a single whole-file write
// instead of one for each column, every other byte of the file as it was.
void TCustomVAZideRu::SaveColumnsLayoutIni(const String& iniFileName, const String& section, bool deleteSection) {
  TMemIniFile store(iniFileName);
  const QByteArray read = store.SaveToBytes();
  WriteColumns(this, &store, section, deleteSection);
  UpdateWhenChanged(store, read);
}

void TCustomVAZideRu::RestoreColumnsLayout(TRegIniFile* store, TColumnEhRestoreParams params) {
  ReadColumns(this, store, DefaultLayoutSection(), params);
}

void TCustomVAZideRu::RestoreColumnsLayout(TCustomIniFile* store, const String& section,
                                           TColumnEhRestoreParams params) {
  ReadColumns(this, store, section, params);
}

void TCustomVAZideRu::RestoreColumnsLayoutIni(const String& iniFileName, const String& section,
                                              TColumnEhRestoreParams params) {
  TIniFile store(iniFileName);
  ReadColumns(this, &store, section, params);
}

// One write of the store's file, as SaveColumnsLayout(TRegIniFile*).
void TCustomVAZideRu::SaveGridLayout(TRegIniFile* store) {
  SaveGridLayoutIni(store->GetFileName(), DefaultLayoutSection(), true);
}

void TCustomVAZideRu::SaveGridLayout(TCustomIniFile* store, const String& section) {
  WriteGrid(this, store, section, false);
}

void TCustomVAZideRu::SaveGridLayoutIni(const String& iniFileName, const String& section, bool deleteSection) {
  TMemIniFile store(iniFileName);
  const QByteArray read = store.SaveToBytes();
  WriteGrid(this, &store, section, deleteSection);
  UpdateWhenChanged(store, read);
}

void TCustomVAZideRu::RestoreGridLayout(TRegIniFile* store, TVAZideRuRestoreParams params) {
  ReadGrid(this, store, DefaultLayoutSection(), params);
}

void TCustomVAZideRu::RestoreGridLayout(TCustomIniFile* store, const String& section, TVAZideRuRestoreParams params) {
  ReadGrid(this, store, section, params);
}

void TCustomVAZideRu::RestoreGridLayoutIni(const String& iniFileName, const String& section,
                                           TVAZideRuRestoreParams params) {
  TIniFile store(iniFileName);
  ReadGrid(this, &store, section, params);
}
