// Running aggregates (sum, average, count) of a dataset's fields for grid footers: the producer
// takes over the dataset's record events, computes every aggregate in one pass when the data
// set opens or its filter changes, and afterwards follows posts and deletes incrementally. For
// datasets that give no record numbers it can keep an ordered list of record bookmarks
// ("virtual records") so that record number and count still work.
#pragma once

#include "classes/Collection.h"
#include "classes/Component.h"
#include "classes/PropertyRegistry.h"
#include "db/DataSet.h"
#include "grid/base/ToolCtrlsEh.h"
#include "system/Currency.h"
#include "system/Variant.h"

#include <functional>
#include <memory>
#include <optional>

class TDBSumListProducer;
class TDBSumCollection;

enum TGroupOperation { goSum, goAvg, goCount };

/// One aggregate of the producer: a field, an operation and its current value.
class TDBSum : public TCollectionItem {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String FieldName READ GetFieldName WRITE SetFieldName)
  Q_PROPERTY(TGroupOperation GroupOperation READ GetGroupOperation WRITE SetGroupOperation)
  Q_CLASSINFO("default:GroupOperation", "goSum")
public:
  explicit TDBSum(TCollection* collection);
  void Assign(TPersistent* source) override;

  String GetFieldName() const { return FFieldName; }
  void SetFieldName(const String& value);
  TGroupOperation GetGroupOperation() const { return FGroupOperation; }
  void SetGroupOperation(TGroupOperation value);
  /// The aggregate shown: the sum, the average, or the count (count x 10000 ten-thousandths).
  Currency GetResultValue() const { return FResultValue; }
  Currency GetRecordShare() const { return FRecordShare; }
  int GetNonNullCount() const { return FNonNullCount; }
  Currency GetAvgAccumulator() const { return FAvgAccumulator; }
  /// Takes part in computations: a count, or an item with a field name.
  bool IsWorking() const { return FGroupOperation == goCount || !FFieldName.isEmpty(); }

private:
  friend class TDBSumListProducer;
  String FFieldName;
  TGroupOperation FGroupOperation = goSum;
  Currency FRecordShare;
  int FNonNullCount = 0;
  Currency FAvgAccumulator;
  Variant FRecordOldValue;
  Currency FResultValue;
  Currency FPendingDeleteShare;  // what a delete under way takes away once it is done
  bool FPendingDeleteNonNull = false;
};

class TDBSumCollection : public TCollection {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TDBSumCollection(TDBSumListProducer* aOwner);
  TDBSum* GetItem(int index) const { return static_cast<TDBSum*>(TCollection::GetItem(index)); }
  void SetItem(int index, TDBSum* value) { TCollection::SetItem(index, value); }
  TDBSum* Add() { return static_cast<TDBSum*>(TCollection::Add()); }
  /// The first item with that operation whose field name equals FieldName ignoring case.
  TDBSum* GetSumByOpAndFName(TGroupOperation operation, const String& fieldName) const;

protected:
  void Update(TCollectionItem* item) override;

private:
  TDBSumListProducer* FProducer;
};

/// The ordered record bookmarks of the producer's dataset (virtual records).
class TSLBookmarkListEh : public TBMListEh {
public:
  explicit TSLBookmarkListEh(TDBSumListProducer* aProducer) : FProducer(aProducer) {}
  TDataSet* GetDataSet() override;

private:
  TDBSumListProducer* FProducer;
};

class TDBSumListProducer : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TDBSumListProducer(TComponent* aOwner);
  ~TDBSumListProducer() override;
  TPersistent* GetOwner() const override { return FOwnerComponent; }
  void Assign(TPersistent* source) override;

  void Activate(bool recalc);
  void Deactivate(bool clear);
  bool GetActive() const { return FActive; }
  void SetActive(bool value);
  TDataSet* GetDataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* value);
  bool GetExternalRecalc() const { return FExternalRecalc; }
  void SetExternalRecalc(bool value);
  bool GetVirtualRecords() const { return FVirtualRecords; }
  void SetVirtualRecords(bool value);
  TDBSumCollection* GetSumCollection() const { return FSumCollection.get(); }
  void SetSumCollection(TDBSumCollection* value);
  bool GetDesignTimeActive() const { return FDesignTimeActive; }
  void SetDesignTimeActive(bool value) { FDesignTimeActive = value; }
  bool GetHooked() const { return FHooked; }
  bool GetInRecalc() const { return FInRecalc; }
  int VirtualRecordCount() const { return FRecordBookmarks->Count(); }

  void Loaded();
  void Update();
  void ResetMasterInfo();
  void DoSumListChanged();

  virtual int GetRecNo();
  virtual int FindVirtualRecord(const TBookmark& bookmark);
  virtual void SetRecNo(int value);
  virtual bool IsSequenced();
  virtual int RecordCount();
  virtual void ClearSumValues();
  virtual void RecalcAll();
  virtual void SetDataSetEvents();
  virtual void ReturnEvents();

  TNotifyEvent OnAfterRecalcAll;
  TNotifyEvent OnRecalcAll;
  TNotifyEvent SumListChanged;

protected:
  virtual void DataSetAfterCancel(TDataSet* dataSet);
  virtual void DataSetAfterClose(TDataSet* dataSet);
  virtual void DataSetAfterEdit(TDataSet* dataSet);
  virtual void DataSetAfterInsert(TDataSet* dataSet);
  virtual void DataSetAfterOpen(TDataSet* dataSet);
  virtual void DataSetAfterPost(TDataSet* dataSet);
  virtual void DataSetAfterScroll(TDataSet* dataSet);
  virtual void DataSetBeforeDelete(TDataSet* dataSet);
  virtual void DataSetAfterDelete(TDataSet* dataSet);
  void MasterDataSetAfterScroll(TDataSet* dataSet);
  /// Neither loading nor (without design-time work) designed: the dataset may be touched.
  bool OwnerAllowsWork() const;
  bool OwnerLoading() const;
  /// Sets or clears the events-taken flag without touching the dataset (designed owners).
  void SetHooked(bool value) { FHooked = value; }

private:
  struct THook;
  void Fire(const TNotifyEvent& event) { if (event) event(this); }
  bool VirtualMode() const;
  void InsertPendingBookmark();
  Variant FieldValue(const TDBSum* item) const;
  /// A complete pass has to read the records: some aggregate works, or virtual records are kept.
  bool NeedsRecordPass();
  /// Reads every record into the aggregates (and the virtual records' bookmarks), then goes back
  /// to the record it started on.
  void RecalcByRecordPass();
  /// Adds the current record's field value to one aggregate.
  static void AddRecordToSum(TDBSum* s, TField* f);

  bool FVirtualRecords = false;
  bool FInRecalc = false;
  bool FActive = true;
  TDataSet* FDataSet = nullptr;
  bool FDesignTimeActive = false;
  bool FHooked = false;
  bool FExternalRecalc = false;
  String FLastFilter;
  bool FLastFiltered = false;
  TDataSet* FMaster = nullptr;
  std::optional<TPropInfo> FMasterSourceInfo;
  int FLastIndex = -1;
  TComponent* FOwnerComponent;
  std::unique_ptr<TDBSumCollection> FSumCollection;
  bool FInsertPending = false;
  bool FDeletePending = false;
  bool FRecalcPending = false;  // a pass asked for while a record was being edited
  std::unique_ptr<TSLBookmarkListEh> FRecordBookmarks;
  TBookmark FDeletedBookmark;
  // the dataset's handlers as they were before the take-over
  TDataSetNotifyEvent FSavedAfterCancel, FSavedAfterClose, FSavedAfterEdit, FSavedAfterInsert, FSavedAfterOpen,
      FSavedAfterPost, FSavedAfterScroll, FSavedBeforeDelete, FSavedAfterDelete, FSavedMasterAfterScroll;
};

/// A form component that owns a producer and publishes its settings.
class TDBSumList : public TComponent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool Active READ GetActive WRITE SetActive)
  Q_CLASSINFO("default:Active", "True")
  Q_PROPERTY(TDataSet* DataSet READ GetDataSet WRITE SetDataSet)
  Q_PROPERTY(bool ExternalRecalc READ GetExternalRecalc WRITE SetExternalRecalc)
  Q_CLASSINFO("default:ExternalRecalc", "False")
  Q_PROPERTY(TDBSumCollection* SumCollection READ GetSumCollection WRITE SetSumCollection)
  Q_PROPERTY(bool VirtualRecords READ GetVirtualRecords WRITE SetVirtualRecords)
  Q_CLASSINFO("default:VirtualRecords", "False")
  Q_PROPERTY(TNotifyEvent SumListChanged READ GetSumListChanged WRITE SetSumListChanged)
  Q_PROPERTY(TNotifyEvent OnAfterRecalcAll READ GetOnAfterRecalcAll WRITE SetOnAfterRecalcAll)
  Q_PROPERTY(TNotifyEvent OnRecalcAll READ GetOnRecalcAll WRITE SetOnRecalcAll)
public:
  explicit TDBSumList(TComponent* aOwner = nullptr);
  ~TDBSumList() override;
  TDBSumListProducer* GetProducer() const { return FProducer.get(); }

  bool GetActive() const { return FProducer->GetActive(); }
  void SetActive(bool value) { FProducer->SetActive(value); }
  TDataSet* GetDataSet() const { return FProducer->GetDataSet(); }
  void SetDataSet(TDataSet* value);
  bool GetExternalRecalc() const { return FProducer->GetExternalRecalc(); }
  void SetExternalRecalc(bool value) { FProducer->SetExternalRecalc(value); }
  TDBSumCollection* GetSumCollection() const { return FProducer->GetSumCollection(); }
  void SetSumCollection(TDBSumCollection* value) { FProducer->SetSumCollection(value); }
  bool GetVirtualRecords() const { return FProducer->GetVirtualRecords(); }
  void SetVirtualRecords(bool value) { FProducer->SetVirtualRecords(value); }
  TNotifyEvent GetSumListChanged() const { return FProducer->SumListChanged; }
  void SetSumListChanged(const TNotifyEvent& value) { FProducer->SumListChanged = value; }
  TNotifyEvent GetOnAfterRecalcAll() const { return FProducer->OnAfterRecalcAll; }
  void SetOnAfterRecalcAll(const TNotifyEvent& value) { FProducer->OnAfterRecalcAll = value; }
  TNotifyEvent GetOnRecalcAll() const { return FProducer->OnRecalcAll; }
  void SetOnRecalcAll(const TNotifyEvent& value) { FProducer->OnRecalcAll = value; }

  int GetRecNo() { return FProducer->GetRecNo(); }
  void SetRecNo(int value) { FProducer->SetRecNo(value); }
  int RecordCount() { return FProducer->RecordCount(); }
  bool IsSequenced() { return FProducer->IsSequenced(); }
  virtual void ClearSumValues() { FProducer->ClearSumValues(); }
  virtual void RecalcAll() { FProducer->RecalcAll(); }

  void Loaded() override;
  void Notification(TComponent* aComponent, TOperation operation) override;

private:
  std::unique_ptr<TDBSumListProducer> FProducer;
};

/// Adds a to t in ten-thousandths; raises EOverflow instead of wrapping.
Currency SumAddChecked(Currency t, Currency a);

void RegisterDBSumLstClasses();
