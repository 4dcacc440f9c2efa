// A small dataset of the tests' own: rows of Variants in a vector, served to the data-access base
// through the same virtual operations the in-memory table overrides (opaque buffer handles that
// are pool positions + 1, 4-byte bookmarks, the filter and calculated-field states).
#pragma once

#include <QStringList>
#include <vector>

#include "db/DataSet.h"
#include "db/Fields.h"

class TVectorDataSet : public TDataSet {
  Q_GADGET PUBLISHED_CLASS
public:
  struct Column {
    String Name;
    TFieldType Type;
    int Size = 0;
  };

  explicit TVectorDataSet(TComponent* AOwner = nullptr);
  ~TVectorDataSet() override;

  std::vector<Column> Columns;
  /// The rows; each holds one value per column. Ids keep bookmarks stable across deletes.
  std::vector<std::vector<Variant>> Rows;
  bool ReadOnly = false;
  /// Every event the dataset raised, in order ("BeforeEdit", "AfterPost" ...).
  QStringList Log;
  /// Number of GetRecord calls that returned a record.
  int Reads = 0;

  void AddColumn(const String& Name, TFieldType Type, int Size = 0) { Columns.push_back({Name, Type, Size}); }
  void AddRow(std::vector<Variant> Values);
  void ClearRows() {
    Rows.clear();
    FIds.clear();
  }
  /// Logs every Before/After event into Log.
  void LogEvents();

  int GetRecordCount() const override;
  int GetRecNo() const override;
  void SetRecNo(int Value) override;
  bool GetCanModify() const override { return !ReadOnly; }
  bool BookmarkValid(const TBookmark& Bookmark) override;
  int CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) override;
  bool GetFieldData(TField* Field, void* Buffer) override { return GetFieldData(Field, Buffer, true); }
  bool GetFieldData(TField* Field, void* Buffer, bool NativeFormat) override;
  void SetFieldData(TField* Field, const void* Buffer) override { SetFieldData(Field, Buffer, true); }
  void SetFieldData(TField* Field, const void* Buffer, bool NativeFormat) override;
  using TDataSet::GetFieldData;

  /// The next this many posts fail with a database error (for the error events).
  int FailPosts = 0;
  int CursorRow() const { return FCursor; }

protected:
  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& Buffer) override;
  TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) override;
  void InternalInitRecord(TRecordBuffer Buffer) override;
  void ClearCalcFields(TRecordBuffer Buffer) override;
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return FOpen; }
  void InternalInitFieldDefs() override;
  void InternalFirst() override { FCursor = -1; }
  void InternalLast() override { FCursor = int(Rows.size()); }
  void InternalSetToRecord(TRecordBuffer Buffer) override;
  void InternalGotoBookmark(const TBookmark& Bookmark) override;
  TBookmark GetBookmarkData(TRecordBuffer Buffer) override;
  void SetBookmarkData(TRecordBuffer Buffer, const TBookmark& Data) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) override;
  void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) override;
  void InternalPost() override;
  void InternalDelete() override;
  void InternalAddRecord(TRecordBuffer Buffer, bool Append) override;

private:
  struct RecBuf {
    bool InUse = false;
    int Id = 0;
    TBookmarkFlag Flag = bfCurrent;
    std::vector<Variant> Values;  // one per field, by position in Fields()
  };
  RecBuf& Buf(TRecordBuffer Handle) { return FPool[size_t(Handle - 1)]; }
  /// The buffer a field read or write addresses in the current state (0: none).
  TRecordBuffer StateBuffer();
  int IndexOfId(int Id) const;
  bool Accepts(TRecordBuffer Buffer);
  void Fill(TRecordBuffer Buffer, int Row);
  void StoreInto(std::vector<Variant>& Row, TRecordBuffer Buffer);

  std::vector<RecBuf> FPool;
  std::vector<int> FIds;
  std::vector<std::vector<Variant>> FOriginal;  // values as opened, for OldValue
  std::vector<int> FOriginalIds;
  int FNextId = 1;
  int FCursor = -1;
  bool FOpen = false;
  TRecordBuffer FFilterBuffer = 0;
};
