// Running aggregates (sum, average, count) of a dataset's fields for grid footers: the producer
// takes over the dataset's record events, computes every aggregate in one pass when the data
// set opens or its filter changes, and afterwards follows posts and deletes incrementally. For
// datasets that give no record numbers it can keep an ordered list of record bookmarks
// ("virtual records") so that record number and count still work.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "classes/Collection.h"
#include "classes/Component.h"
#include "classes/PropertyRegistry.h"
#include "db/DataSet.h"
#include "grid/ToolCtrlsEh.h"
#include "system/Currency.h"
#include "system/Variant.h"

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
  explicit TDBSum(TCollection* Collection);
  void Assign(TPersistent* Source) override;

  String GetFieldName() const { return FFieldName; }
  void SetFieldName(const String& Value);
  TGroupOperation GetGroupOperation() const { return FGroupOperation; }
  void SetGroupOperation(TGroupOperation Value);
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
  explicit TDBSumCollection(TDBSumListProducer* AOwner);
  TDBSum* GetItem(int Index) const { return static_cast<TDBSum*>(TCollection::GetItem(Index)); }
  void SetItem(int Index, TDBSum* Value) { TCollection::SetItem(Index, Value); }
  TDBSum* Add() { return static_cast<TDBSum*>(TCollection::Add()); }
  /// The first item with that operation whose field name equals FieldName ignoring case.
  TDBSum* GetSumByOpAndFName(TGroupOperation Operation, const String& FieldName) const;

protected:
  void Update(TCollectionItem* Item) override;

private:
  TDBSumListProducer* FProducer;
};

/// The ordered record bookmarks of the producer's dataset (virtual records).
class TSLBookmarkListEh : public TBMListEh {
public:
  explicit TSLBookmarkListEh(TDBSumListProducer* AProducer) : FProducer(AProducer) {}
  TDataSet* GetDataSet() override;

private:
  TDBSumListProducer* FProducer;
};

class TDBSumListProducer : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TDBSumListProducer(TComponent* AOwner);
  ~TDBSumListProducer() override;
  TPersistent* GetOwner() const override { return FOwnerComponent; }
  void Assign(TPersistent* Source) override;

  void Activate(bool Recalc);
  void Deactivate(bool Clear);
  bool GetActive() const { return FActive; }
  void SetActive(bool Value);
  TDataSet* GetDataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* Value);
  bool GetExternalRecalc() const { return FExternalRecalc; }
  void SetExternalRecalc(bool Value);
  bool GetVirtualRecords() const { return FVirtualRecords; }
  void SetVirtualRecords(bool Value);
  TDBSumCollection* GetSumCollection() const { return FSumCollection.get(); }
  void SetSumCollection(TDBSumCollection* Value);
  bool GetDesignTimeActive() const { return FDesignTimeActive; }
  void SetDesignTimeActive(bool Value) { FDesignTimeActive = Value; }
  bool GetHooked() const { return FHooked; }
  bool GetInRecalc() const { return FInRecalc; }
  int VirtualRecordCount() const { return FRecordBookmarks->Count(); }

  void Loaded();
  void Update();
  void ResetMasterInfo();
  void DoSumListChanged();

  virtual int GetRecNo();
  virtual int FindVirtualRecord(const TBookmark& Bookmark);
  virtual void SetRecNo(int Value);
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
  virtual void DataSetAfterCancel(TDataSet* DataSet);
  virtual void DataSetAfterClose(TDataSet* DataSet);
  virtual void DataSetAfterEdit(TDataSet* DataSet);
  virtual void DataSetAfterInsert(TDataSet* DataSet);
  virtual void DataSetAfterOpen(TDataSet* DataSet);
  virtual void DataSetAfterPost(TDataSet* DataSet);
  virtual void DataSetAfterScroll(TDataSet* DataSet);
  virtual void DataSetBeforeDelete(TDataSet* DataSet);
  virtual void DataSetAfterDelete(TDataSet* DataSet);
  void MasterDataSetAfterScroll(TDataSet* DataSet);
  /// Neither loading nor (without design-time work) designed: the dataset may be touched.
  bool OwnerAllowsWork() const;
  bool OwnerLoading() const;
  /// Sets or clears the events-taken flag without touching the dataset (designed owners).
  void SetHooked(bool Value) { FHooked = Value; }

private:
  struct THook;
  void Fire(const TNotifyEvent& Event) { if (Event) Event(this); }
  bool VirtualMode() const;
  void InsertPendingBookmark();
  Variant FieldValue(const TDBSum* Item) const;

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
  explicit TDBSumList(TComponent* AOwner = nullptr);
  ~TDBSumList() override;
  TDBSumListProducer* GetProducer() const { return FProducer.get(); }

  bool GetActive() const { return FProducer->GetActive(); }
  void SetActive(bool Value) { FProducer->SetActive(Value); }
  TDataSet* GetDataSet() const { return FProducer->GetDataSet(); }
  void SetDataSet(TDataSet* Value);
  bool GetExternalRecalc() const { return FProducer->GetExternalRecalc(); }
  void SetExternalRecalc(bool Value) { FProducer->SetExternalRecalc(Value); }
  TDBSumCollection* GetSumCollection() const { return FProducer->GetSumCollection(); }
  void SetSumCollection(TDBSumCollection* Value) { FProducer->SetSumCollection(Value); }
  bool GetVirtualRecords() const { return FProducer->GetVirtualRecords(); }
  void SetVirtualRecords(bool Value) { FProducer->SetVirtualRecords(Value); }
  TNotifyEvent GetSumListChanged() const { return FProducer->SumListChanged; }
  void SetSumListChanged(const TNotifyEvent& Value) { FProducer->SumListChanged = Value; }
  TNotifyEvent GetOnAfterRecalcAll() const { return FProducer->OnAfterRecalcAll; }
  void SetOnAfterRecalcAll(const TNotifyEvent& Value) { FProducer->OnAfterRecalcAll = Value; }
  TNotifyEvent GetOnRecalcAll() const { return FProducer->OnRecalcAll; }
  void SetOnRecalcAll(const TNotifyEvent& Value) { FProducer->OnRecalcAll = Value; }

  int GetRecNo() { return FProducer->GetRecNo(); }
  void SetRecNo(int Value) { FProducer->SetRecNo(Value); }
  int RecordCount() { return FProducer->RecordCount(); }
  bool IsSequenced() { return FProducer->IsSequenced(); }
  virtual void ClearSumValues() { FProducer->ClearSumValues(); }
  virtual void RecalcAll() { FProducer->RecalcAll(); }

  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  std::unique_ptr<TDBSumListProducer> FProducer;
};

/// Adds a to t in ten-thousandths; raises EOverflow instead of wrapping.
Currency SumAddChecked(Currency t, Currency a);

void RegisterDBSumLstClasses();
