// A small dataset of the tests' own: rows of Variants in a vector, served to the data-access base
// through the same virtual operations the in-memory table overrides (opaque buffer handles that
// are pool positions + 1, 4-byte bookmarks, the filter and calculated-field states).
#pragma once

#include "db/DataSet.h"
#include "db/Fields.h"

#include <QStringList>

#include <vector>

class TVectorDataSet : public TDataSet {
  Q_GADGET PUBLISHED_CLASS
public:
  struct TColumn {
    String Name;
    TFieldType Type;
    int Size = 0;
  };

  explicit TVectorDataSet(TComponent* aOwner = nullptr);
  ~TVectorDataSet() override;

  std::vector<TColumn> Columns;
  /// The rows; each holds one value per column. Ids keep bookmarks stable across deletes.
  std::vector<std::vector<Variant>> Rows;
  bool ReadOnly = false;
  /// Every event the dataset raised, in order ("BeforeEdit", "AfterPost" ...).
  QStringList Log;
  /// Number of GetRecord calls that returned a record.
  int Reads = 0;

  void AddColumn(const String& name, TFieldType type, int size = 0) { Columns.push_back({name, type, size}); }
  void AddRow(std::vector<Variant> values);
  void ClearRows() {
    Rows.clear();
    FIds.clear();
  }
  /// Logs every Before/After event into Log.
  void LogEvents();

  int GetRecordCount() const override;
  int GetRecNo() const override;
  void SetRecNo(int value) override;
  bool GetCanModify() const override { return !ReadOnly; }
  bool BookmarkValid(const TBookmark& bookmark) override;
  int CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) override;
  bool GetFieldData(TField* field, void* buffer) override { return GetFieldData(field, buffer, true); }
  bool GetFieldData(TField* field, void* buffer, bool nativeFormat) override;
  void SetFieldData(TField* field, const void* buffer) override { SetFieldData(field, buffer, true); }
  void SetFieldData(TField* field, const void* buffer, bool nativeFormat) override;
  using TDataSet::GetFieldData;

  /// The next this many posts fail with a database error (for the error events).
  int FailPosts = 0;
  int CursorRow() const { return FCursor; }

protected:
  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& buffer) override;
  TGetResult GetRecord(TRecordBuffer buffer, TGetMode getMode, bool doCheck) override;
  void InternalInitRecord(TRecordBuffer buffer) override;
  void ClearCalcFields(TRecordBuffer buffer) override;
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return FOpen; }
  void InternalInitFieldDefs() override;
  void InternalFirst() override { FCursor = -1; }
  void InternalLast() override { FCursor = int(Rows.size()); }
  void InternalSetToRecord(TRecordBuffer buffer) override;
  void InternalGotoBookmark(const TBookmark& bookmark) override;
  TBookmark GetBookmarkData(TRecordBuffer buffer) override;
  void SetBookmarkData(TRecordBuffer buffer, const TBookmark& data) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) override;
  void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) override;
  void InternalPost() override;
  void InternalDelete() override;
  void InternalAddRecord(TRecordBuffer buffer, bool append) override;

private:
  struct TRecBuf {
    bool InUse = false;
    int Id = 0;
    TBookmarkFlag Flag = bfCurrent;
    std::vector<Variant> Values;  // one per field, by position in Fields()
  };
  TRecBuf& Buf(TRecordBuffer handle) { return FPool[size_t(handle - 1)]; }
  /// The buffer a field read or write addresses in the current state (0: none).
  TRecordBuffer StateBuffer();
  int IndexOfId(int id) const;
  bool Accepts(TRecordBuffer buffer);
  void Fill(TRecordBuffer buffer, int row);
  void StoreInto(std::vector<Variant>& row, TRecordBuffer buffer);

  std::vector<TRecBuf> FPool;
  std::vector<int> FIds;
  std::vector<std::vector<Variant>> FOriginal;  // values as opened, for OldValue
  std::vector<int> FOriginalIds;
  int FNextId = 1;
  int FCursor = -1;
  bool FOpen = false;
  TRecordBuffer FFilterBuffer = 0;
};
