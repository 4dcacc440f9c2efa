// MemTableDataEh: the record storage of the in-memory table.
//
// A TMemTableDataEh container holds the field structure (TMTDataStructEh with typed
// TMTDataFieldEh descriptors), the records (TRecordsListEh of TMemoryRecordEh), the auto-increment
// settings and the observers (TRecordsListNotificatorEh) that receive its change notifications.
// Beside the records list live the key indexes (TMTIndexEh) and, per records view
// (TRecordsViewEh), the records tree (TMemoryTreeListEh). Every change is announced twice, before
// and after, in a fixed order: the indexes first, then the container's notificators in
// registration order, then each view's own observers.
//
// The unit is split into topic files MemTableDataEh<Topic>.cpp; this header is the whole unit.
#pragma once

#include "classes/Collection.h"
#include "classes/Component.h"
#include "classes/Filer.h"
#include "classes/Lists.h"
#include "db/DataSet.h"
#include "db/FieldDefs.h"
#include "db/Fields.h"
#include "db/FilterParser.h"
#include "grid/base/ToolCtrlsEhInterfaces.h"
#include "grid/memtable/MemTableDataEhBigArray.h"
#include "grid/memtable/MemTableDataEhIndexSlot.h"
#include "grid/memtable/MemTableDataEhPool.h"
#include "grid/memtable/MemTableDataEhRow.h"
#include "grid/memtable/MemTableEhConsts.h"
#include "grid/memtable/MemTreeEh.h"
#include "system/Exceptions.h"
#include "system/Set.h"
#include "system/Variant.h"

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

class TMemTableDataEh;
class TMTDataStructEh;
class TMTDataFieldEh;
class TRecordsListEh;
class TMemoryRecordEh;
class TRecordsViewEh;
class TMTIndexEh;
class TMTIndexesEh;
class TMemoryTreeListEh;
class TMemRecViewEh;
class TRecordsListNotificatorEh;
class TDataSetExprParserEh;
class TMTAggregatesEh;
class TMTAggregateEh;
class TOrderByList;

// A copy of an observer list taken before telling each observer (which may unregister itself
// meanwhile), kept on the stack for the usual handful of observers: notifications run for every
// record written. T is the list's element (an observer pointer, or an observer with its interface).
template <class T>
class TObserverSnapshotEh {
public:
  explicit TObserverSnapshotEh(const std::vector<T>& source) : FCount(source.size()) {
    if (FCount <= kInlineCount)
      std::copy(source.begin(), source.end(), FInline);
    else
      FHeap.assign(source.begin(), source.end());
  }
  const T* begin() const { return FCount <= kInlineCount ? FInline : FHeap.data(); }
  const T* end() const { return begin() + FCount; }

private:
  static constexpr size_t kInlineCount = 4;
  size_t FCount;
  T FInline[kInlineCount];
  std::vector<T> FHeap;
};

// =============================================================================================
// Enumerations

enum TDataValueVersionEh { dvvOldValueEh, dvvCurValueEh, dvvEditValueEh, dvvValueEh, dvvOldestValue, dvvRefreshValue };

enum TRecordsListNotification {
  rlnRecAddingEh,
  rlnRecAddedEh,
  rlnRecChangingEh,
  rlnRecChangedEh,
  rlnRecDeletingEh,
  rlnRecDeletedEh,
  rlnListChangingEh,
  rlnListChangedEh,
  rlnRecMarkingForDelEh,
  rlnRecMarkedForDelEh
};

// Edit state of a record: a record starts as new (made, not yet added).
enum TMemoryRecordEditStateEh { mesNotEditingEh, mesEditingEh, mesNewEh };

enum TStringDataFieldTypesEh { fdtStringEh, fdtFixedCharEh, fdtWideStringEh, fdtGuidEh };
enum TNumericDataFieldTypesEh {
  fdtSmallintEh, fdtIntegerEh, fdtWordEh, fdtFloatEh, fdtCurrencyEh, fdtBCDEh, fdtAutoIncEh, fdtLargeintEh, fdtFMTBcdEh
};
enum TDateTimeDataFieldTypesEh { fdtDateEh, fdtTimeEh, fdtDateTimeEh };
enum TInterfaceDataFieldTypesEh { fdtInterfaceEh, fdtIDispatchEh };
enum TVariantDataFieldTypesEh { fdtVariant, fdtBytes, fdtVarBytes };
enum TSQLTimeStampDataFieldTypesEh { fdtTimeStampEh };

// =============================================================================================
// Field descriptors and the data structure

class TAutoIncrementEh : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(int InitValue READ GetInitValue WRITE SetInitValue)
  Q_CLASSINFO("default:InitValue", "-1")
  Q_PROPERTY(int Step READ GetStep WRITE SetStep)
  Q_CLASSINFO("default:Step", "-1")
public:
  TAutoIncrementEh();
  void Assign(TPersistent* source) override;

  int GetInitValue() const { return FInitValue; }
  void SetInitValue(int value);
  int GetStep() const { return FStep; }
  void SetStep(int value) { FStep = value; }
  int CurValue() const { return FCurValue; }
  void SetCurValue(int value) { FCurValue = value; }

  int Promote();
  void Reset() { FCurValue = FInitValue; }

private:
  int FInitValue = -1;
  int FStep = -1;
  int FCurValue = -1;
};

// Counts the changes that may alter the fields of any structure, their types or their
// auto-increment flags (a field added, removed or gone, a descriptor's data type or flag set or
// assigned): what was found of a structure (the row layout fitting it, whether it has
// auto-increment fields) holds while the count stays, without asking every field again.
inline std::atomic<std::uint64_t> GMTStructChangesEh{0};
inline void NoteMTStructChangeEh() { GMTStructChangesEh.fetch_add(1, std::memory_order_relaxed); }

class TMTDataFieldEh : public TComponent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String FieldName READ GetFieldName WRITE SetFieldName)
public:
  explicit TMTDataFieldEh(TComponent* aOwner = nullptr);
  ~TMTDataFieldEh() override;
  // Visible is always written, so that a hidden descriptor reads back hidden.
  Q_INVOKABLE bool IsVisibleStored() const { return true; }
  void Assign(TPersistent* source) override;

  virtual int DefaultSize() const { return 0; }
  virtual TAlignment DefaultAlignment() const { return taLeftJustify; }
  virtual String DefValueForDefaultExpression() const { return String(); }
  virtual String DefaultDisplayLabel() const { return GetName(); }
  virtual int DefaultDisplayWidth() const { return 50; }
  virtual String DefaultEditMask() const { return String(); }
  virtual bool DefaultRequired() const { return false; }
  virtual bool DefaultVisible() const { return true; }

  virtual TAlignment GetAlignment() const { return FAlignment; }
  virtual bool GetAutoIncrement() const { return FAutoIncrement; }
  virtual String GetDefaultExpression() const { return FDefaultExpression; }
  virtual String GetDisplayLabel() const { return FDisplayLabel; }
  virtual int GetDisplayWidth() const { return FDisplayWidth; }
  virtual String GetEditMask() const { return FEditMask; }
  virtual String GetFieldName() const { return FFieldName; }
  virtual bool GetReadOnly() const { return FReadOnly; }
  virtual bool GetRequired() const { return FRequired; }
  virtual int GetSize() const { return FSize; }
  virtual bool GetVisible() const { return FVisible; }
  virtual TFieldType GetDataType() const { return ftUnknown; }

  virtual void SetAlignment(TAlignment value) { FAlignment = value; }
  virtual void SetAutoIncrement(bool value);
  virtual void SetDefaultExpression(const String& value) { FDefaultExpression = value; }
  virtual void SetDisplayLabel(const String& value) { FDisplayLabel = value; }
  virtual void SetDisplayWidth(int value) { FDisplayWidth = value; }
  virtual void SetEditMask(const String& value) { FEditMask = value; }
  virtual void SetReadOnly(bool value) { FReadOnly = value; }
  virtual void SetRequired(bool value) { FRequired = value; }
  virtual void SetVisible(bool value) { FVisible = value; }
  virtual void SetFieldName(const String& value);
  virtual void SetSize(int value);

  virtual bool CanDinaSize() const { return false; }
  virtual TVarType GetVarDataType() const;
  virtual void AssignDataType(TFieldType dataType);
  virtual void AssignProps(TField* field);

  int GetIndex() const;
  TMTDataStructEh* DataStruct() const { return FDataStruct; }
  void SetDataStruct(TMTDataStructEh* dataStruct);
  String CreateUniqueName(const String& base) const;
  void CheckInactive();
  qint64 FieldId() const { return FFieldId; }
  // True for descriptors whose values are object references (stored as they are, unconverted).
  bool HoldsObjects() const { return FHoldsObjects; }
  // For a descriptor of a container's new structure after CommitRestruct: the descriptor of the
  // same identity in the structure in force (nullptr for one added while restructuring, one
  // since gone, and any other descriptor).
  TMTDataFieldEh* PairedField() const;

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* value) override;
  void ReadState(TReader* reader) override;

private:
  friend class TMTDataStructEh;
  friend class TMemTableDataEh;
  String FFieldName;
  TMTDataStructEh* FDataStruct = nullptr;
  TAlignment FAlignment = taLeftJustify;
  String FDefaultExpression;
  String FDisplayLabel;
  int FDisplayWidth = 0;
  String FEditMask;
  bool FRequired = false;
  bool FReadOnly = false;
  bool FVisible = true;
  bool FAutoIncrement = false;
  int FSize = 0;
  qint64 FFieldId = 0;
  TMTDataStructEh* FPairedIn = nullptr;  // the structure in force it was paired with

protected:
  bool FHoldsObjects = false;
};

// Declares the common display set of published properties of a descriptor class.
#define MT_DISPLAY_PROPERTIES                                                              \
  Q_PROPERTY(TAlignment Alignment READ GetAlignment WRITE SetAlignment)                   \
  Q_PROPERTY(String DefaultExpression READ GetDefaultExpression WRITE SetDefaultExpression) \
  Q_PROPERTY(String DisplayLabel READ GetDisplayLabel WRITE SetDisplayLabel)              \
  Q_PROPERTY(int DisplayWidth READ GetDisplayWidth WRITE SetDisplayWidth)

// The whole common display set: the properties above, then EditMask, Required and Visible.
#define MT_COMMON_DISPLAY_SET                                             \
  MT_DISPLAY_PROPERTIES                                                   \
  Q_PROPERTY(String EditMask READ GetEditMask WRITE SetEditMask)          \
  Q_PROPERTY(bool Required READ GetRequired WRITE SetRequired)            \
  Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)

class TMTStringDataFieldEh : public TMTDataFieldEh {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TStringDataFieldTypesEh StringDataType READ GetStringDataType WRITE SetStringDataType)
  MT_COMMON_DISPLAY_SET
  Q_PROPERTY(bool FixedChar READ GetFixedChar WRITE SetFixedChar)
  Q_CLASSINFO("default:FixedChar", "false")
  Q_PROPERTY(int Size READ GetSize WRITE SetSize)
  Q_PROPERTY(bool Transliterate READ GetTransliterate WRITE SetTransliterate)
  Q_CLASSINFO("default:Transliterate", "true")
public:
  explicit TMTStringDataFieldEh(TComponent* aOwner = nullptr);
  void Assign(TPersistent* source) override;
  int DefaultSize() const override { return 20; }
  TFieldType GetDataType() const override;
  bool CanDinaSize() const override { return true; }
  void AssignDataType(TFieldType dataType) override;
  void AssignProps(TField* field) override;

  TStringDataFieldTypesEh GetStringDataType() const { return FStringDataType; }
  void SetStringDataType(TStringDataFieldTypesEh value) {
    FStringDataType = value;
    NoteMTStructChangeEh();
  }
  bool GetFixedChar() const { return FFixedChar; }
  void SetFixedChar(bool value) { FFixedChar = value; }
  bool GetTransliterate() const { return FTransliterate; }
  void SetTransliterate(bool value) { FTransliterate = value; }

private:
  TStringDataFieldTypesEh FStringDataType = fdtStringEh;
  bool FFixedChar = false;
  bool FTransliterate = true;
};

class TMTNumericDataFieldEh : public TMTDataFieldEh {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TNumericDataFieldTypesEh NumericDataType READ GetNumericDataType WRITE SetNumericDataType)
  MT_COMMON_DISPLAY_SET
  Q_PROPERTY(String DisplayFormat READ GetDisplayFormat WRITE SetDisplayFormat)
  Q_PROPERTY(String EditFormat READ GetEditFormat WRITE SetEditFormat)
  Q_PROPERTY(bool currency READ GetCurrency WRITE SetCurrency)
  Q_PROPERTY(double MaxValue READ GetMaxValue WRITE SetMaxValue)
  Q_PROPERTY(double MinValue READ GetMinValue WRITE SetMinValue)
  Q_PROPERTY(int Precision READ GetPrecision WRITE SetPrecision)
public:
  explicit TMTNumericDataFieldEh(TComponent* aOwner = nullptr);
  void Assign(TPersistent* source) override;
  TFieldType GetDataType() const override;
  void AssignDataType(TFieldType dataType) override;
  void AssignProps(TField* field) override;

  TNumericDataFieldTypesEh GetNumericDataType() const { return FNumericDataType; }
  void SetNumericDataType(TNumericDataFieldTypesEh value) {
    FNumericDataType = value;
    NoteMTStructChangeEh();
  }
  String GetDisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& value) { FDisplayFormat = value; }
  String GetEditFormat() const { return FEditFormat; }
  void SetEditFormat(const String& value) { FEditFormat = value; }
  bool GetCurrency() const { return FCurrency; }
  void SetCurrency(bool value) { FCurrency = value; }
  double GetMaxValue() const { return FMaxValue; }
  void SetMaxValue(double value) { FMaxValue = value; }
  double GetMinValue() const { return FMinValue; }
  void SetMinValue(double value) { FMinValue = value; }
  int GetPrecision() const { return FPrecision; }
  void SetPrecision(int value) { FPrecision = value; }

private:
  TNumericDataFieldTypesEh FNumericDataType = fdtSmallintEh;
  String FDisplayFormat;
  String FEditFormat;
  bool FCurrency = false;
  double FMaxValue = 0;
  double FMinValue = 0;
  int FPrecision = 0;
};

class TMTDateTimeDataFieldEh : public TMTDataFieldEh {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TDateTimeDataFieldTypesEh DateTimeDataType READ GetDateTimeDataType WRITE SetDateTimeDataType)
  MT_COMMON_DISPLAY_SET
  Q_PROPERTY(String DisplayFormat READ GetDisplayFormat WRITE SetDisplayFormat)
public:
  explicit TMTDateTimeDataFieldEh(TComponent* aOwner = nullptr);
  void Assign(TPersistent* source) override;
  TFieldType GetDataType() const override;
  void AssignDataType(TFieldType dataType) override;
  void AssignProps(TField* field) override;

  TDateTimeDataFieldTypesEh GetDateTimeDataType() const { return FDateTimeDataType; }
  void SetDateTimeDataType(TDateTimeDataFieldTypesEh value) {
    FDateTimeDataType = value;
    NoteMTStructChangeEh();
  }
  String GetDisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& value) { FDisplayFormat = value; }

private:
  TDateTimeDataFieldTypesEh FDateTimeDataType = fdtDateEh;
  String FDisplayFormat;
};

class TMTBlobDataFieldEh : public TMTDataFieldEh {
  Q_GADGET PUBLISHED_CLASS
  MT_COMMON_DISPLAY_SET
  Q_PROPERTY(TFieldType BlobType READ GetBlobType WRITE SetBlobType)
  Q_PROPERTY(bool GraphicHeader READ GetGraphicHeader WRITE SetGraphicHeader)
  Q_PROPERTY(bool Transliterate READ GetTransliterate WRITE SetTransliterate)
public:
  explicit TMTBlobDataFieldEh(TComponent* aOwner = nullptr);
  void Assign(TPersistent* source) override;
  TFieldType GetDataType() const override { return FBlobType; }
  void AssignDataType(TFieldType dataType) override;
  void AssignProps(TField* field) override;

  TFieldType GetBlobType() const { return FBlobType; }
  void SetBlobType(TFieldType value) {
    FBlobType = value;
    NoteMTStructChangeEh();
  }
  bool GetGraphicHeader() const { return FGraphicHeader; }
  void SetGraphicHeader(bool value) { FGraphicHeader = value; }
  bool GetTransliterate() const { return FTransliterate; }
  void SetTransliterate(bool value) { FTransliterate = value; }

private:
  TFieldType FBlobType = ftBlob;
  bool FGraphicHeader = false;
  bool FTransliterate = false;
};

class TMTBooleanDataFieldEh : public TMTDataFieldEh {
  Q_GADGET PUBLISHED_CLASS
  MT_COMMON_DISPLAY_SET
  Q_PROPERTY(String DisplayValues READ GetDisplayValues WRITE SetDisplayValues)
public:
  explicit TMTBooleanDataFieldEh(TComponent* aOwner = nullptr);
  void Assign(TPersistent* source) override;
  TFieldType GetDataType() const override { return ftBoolean; }
  void AssignDataType(TFieldType dataType) override;
  void AssignProps(TField* field) override;
  String GetDisplayValues() const { return FDisplayValues; }
  void SetDisplayValues(const String& value) { FDisplayValues = value; }

private:
  String FDisplayValues;
};

class TMTInterfaceDataFieldEh : public TMTDataFieldEh {
  Q_GADGET PUBLISHED_CLASS
  MT_DISPLAY_PROPERTIES
  Q_PROPERTY(TInterfaceDataFieldTypesEh InterfaceDataType READ GetInterfaceDataType WRITE SetInterfaceDataType)
  Q_PROPERTY(bool Required READ GetRequired WRITE SetRequired)
  Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)
public:
  explicit TMTInterfaceDataFieldEh(TComponent* aOwner = nullptr);
  void Assign(TPersistent* source) override;
  TFieldType GetDataType() const override;
  void AssignDataType(TFieldType dataType) override;
  TInterfaceDataFieldTypesEh GetInterfaceDataType() const { return FInterfaceDataType; }
  void SetInterfaceDataType(TInterfaceDataFieldTypesEh value) {
    FInterfaceDataType = value;
    NoteMTStructChangeEh();
  }

private:
  TInterfaceDataFieldTypesEh FInterfaceDataType = fdtInterfaceEh;
};

class TMTVariantDataFieldEh : public TMTDataFieldEh {
  Q_GADGET PUBLISHED_CLASS
  MT_DISPLAY_PROPERTIES
  Q_PROPERTY(TVariantDataFieldTypesEh VariantDataType READ GetVariantDataType WRITE SetVariantDataType)
  Q_PROPERTY(bool Required READ GetRequired WRITE SetRequired)
  Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)
public:
  explicit TMTVariantDataFieldEh(TComponent* aOwner = nullptr);
  void Assign(TPersistent* source) override;
  TFieldType GetDataType() const override;
  bool CanDinaSize() const override { return FVariantDataType != fdtVariant; }
  void AssignDataType(TFieldType dataType) override;
  TVariantDataFieldTypesEh GetVariantDataType() const { return FVariantDataType; }
  void SetVariantDataType(TVariantDataFieldTypesEh value) {
    FVariantDataType = value;
    NoteMTStructChangeEh();
  }

private:
  TVariantDataFieldTypesEh FVariantDataType = fdtVariant;
};

class TMTRefObjectFieldEh : public TMTDataFieldEh {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TAlignment Alignment READ GetAlignment WRITE SetAlignment)
  Q_PROPERTY(String DisplayLabel READ GetDisplayLabel WRITE SetDisplayLabel)
  Q_PROPERTY(int DisplayWidth READ GetDisplayWidth WRITE SetDisplayWidth)
  Q_PROPERTY(bool Required READ GetRequired WRITE SetRequired)
  Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)
public:
  explicit TMTRefObjectFieldEh(TComponent* aOwner = nullptr);
  bool CanDinaSize() const override { return true; }
  void AssignDataType(TFieldType dataType) override;
};

class TMTSQLTimeStampDataFieldEh : public TMTDataFieldEh {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TSQLTimeStampDataFieldTypesEh SQLTimeStampDataFieldType READ GetSQLTimeStampDataFieldType WRITE SetSQLTimeStampDataFieldType)
  MT_COMMON_DISPLAY_SET
  Q_PROPERTY(String DisplayFormat READ GetDisplayFormat WRITE SetDisplayFormat)
public:
  explicit TMTSQLTimeStampDataFieldEh(TComponent* aOwner = nullptr);
  void Assign(TPersistent* source) override;
  TFieldType GetDataType() const override { return ftTimeStamp; }
  void AssignDataType(TFieldType dataType) override;
  void AssignProps(TField* field) override;
  TSQLTimeStampDataFieldTypesEh GetSQLTimeStampDataFieldType() const { return fdtTimeStampEh; }
  void SetSQLTimeStampDataFieldType(TSQLTimeStampDataFieldTypesEh) {}
  String GetDisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& value) { FDisplayFormat = value; }

private:
  String FDisplayFormat;
};

// The "class of TMTDataFieldEh": a virtual constructor.
using TMTDataFieldClassEh = TMTDataFieldEh* (*)(TComponent* aOwner);
template <class T>
TMTDataFieldEh* CreateDataFieldOf(TComponent* aOwner) { return new T(aOwner); }
// Descriptor class for a field type; nullptr for types that have none (ADT, arrays ...).
TMTDataFieldClassEh DefaultDataFieldClassForType(TFieldType dataType);
// The variant type code that every stored value of a field of this data type is converted to.
TVarType VarTypeForFieldType(TFieldType dataType);

class TMTDataStructEh : public TComponent {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TMTDataStructEh(TMemTableDataEh* aOwner);
  ~TMTDataStructEh() override;
  void Assign(TPersistent* source) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  TComponent* GetChildOwner() override { return this; }
  TComponent* GetChildParent() override { return this; }

  int GetCount() const { return static_cast<int>(FList.size()); }
  TMTDataFieldEh* GetDataField(int index) const { return FList[index]; }
  TMTDataFieldEh* CreateField(TMTDataFieldClassEh fieldClass);
  void InsertField(TMTDataFieldEh* field);
  void RemoveField(TMTDataFieldEh* field);
  void CheckFieldName(const String& fieldName);
  TMTDataFieldEh* FindField(const String& fieldName) const;
  TMTDataFieldEh* FieldByName(const String& fieldName) const;
  int FieldIndex(const String& fieldName) const;
  std::vector<int> FieldsIndex(const String& fieldNames) const;
  void GetFieldList(std::vector<TMTDataFieldEh*>* list, const String& fieldNames) const;
  void Clear();
  void BuildStructFromFieldDefs(TFieldDefs* fieldDefs);
  void BuildStructFromFields(TFields* fields);
  void BuildFieldDefsFromStruct(TFieldDefs* fieldDefs);
  TMemTableDataEh* MemTableData() const { return FMemTableData; }
  // Whether a descriptor takes auto-increment values (its type or its flag): asked for every
  // record added, answered from the descriptors once after each change of the structures.
  bool HasAutoIncFields() const {
    return FAutoIncCheckedAt == GMTStructChangesEh.load(std::memory_order_relaxed) ? FHasAutoInc
                                                                                  : FindAutoIncFields();
  }

private:
  friend class TMTDataFieldEh;
  friend class TMemTableDataEh;
  TMemTableDataEh* FMemTableData;
  std::vector<TMTDataFieldEh*> FList;
  qint64 FFieldIdCounter = 0;
  bool FindAutoIncFields() const;
  // The count of structure changes when FHasAutoInc was found (none yet: the count never gets there).
  mutable std::uint64_t FAutoIncCheckedAt = UINT64_MAX;
  mutable bool FHasAutoInc = false;
};

// =============================================================================================
// Records, record lists and observers

class TUpdateErrorEh : public TObject {
public:
  explicit TUpdateErrorEh(std::unique_ptr<Exception> e) : FException(std::move(e)) {}
  Exception* GetException() const { return FException.get(); }

private:
  std::unique_ptr<Exception> FException;
};

class TMemoryRecordEh;

// Old values (cached updates), pre-edit values, the update error, the place in the change log
// and values kept aside exist for few records at a time: they share one block made on first
// need and found through the record's layout, so that a plain record stays small.
struct TRecordExtrasEh {
  std::unique_ptr<std::vector<Variant>> OldData;
  std::unique_ptr<std::vector<Variant>> EditData;
  std::unique_ptr<TUpdateErrorEh> UpdateError;
  int LogIndex = -1;
  std::vector<std::pair<int, Variant>> Boxed;
};

// One current value of a record, read and assigned in place: `rec->Data()[i] = v` stores v
// as it is (no conversion, no notification), reading gives the value by copy.
class TRecordValueRefEh {
public:
  TRecordValueRefEh(TMemoryRecordEh* rec, int index) : FRec(rec), FIndex(index) {}
  TRecordValueRefEh(const TRecordValueRefEh&) = default;
  operator Variant() const;
  TRecordValueRefEh& operator=(const Variant& value);
  TRecordValueRefEh& operator=(const TRecordValueRefEh& other) { return *this = static_cast<Variant>(other); }

private:
  TMemoryRecordEh* FRec;
  int FIndex;
};

// The current values of a record, one per field in structure order, as a light view of the
// record's packed row: values are made on demand.
class TRecordValuesEh {
public:
  explicit TRecordValuesEh(TMemoryRecordEh* rec) : FRec(rec) {}
  int size() const;
  TRecordValueRefEh operator[](int i) { return TRecordValueRefEh(FRec, i); }
  Variant operator[](int i) const;

  class TIterator {
  public:
    TIterator(const TMemoryRecordEh* rec, int index) : FRec(rec), FIndex(index) {}
    Variant operator*() const;
    TIterator& operator++() {
      FIndex++;
      return *this;
    }
    bool operator!=(const TIterator& other) const { return FIndex != other.FIndex; }
    bool operator==(const TIterator& other) const { return FIndex == other.FIndex; }

  private:
    const TMemoryRecordEh* FRec;
    int FIndex;
  };
  TIterator begin() const { return TIterator(FRec, 0); }
  TIterator end() const { return TIterator(FRec, size()); }
  std::vector<Variant> ToVector() const;
  // The count never changes: values the source lacks become Null, extra source values are
  // dropped.
  TRecordValuesEh& operator=(const std::vector<Variant>& source);

private:
  TMemoryRecordEh* FRec;
};

// A record: its identity (callers and tree nodes hold its address across edits), its place in
// the list, and its packed row (MemTableDataEhRow.h). The row lives in the record's own memory
// chunk when it fits there, otherwise in a chunk of its own that the record points to.
class TMemoryRecordEh final : public TObject {
public:
  // A new record (state new) of the list with Count values, all Null. A record holds at most
  // MaxValueCount values.
  static TMemoryRecordEh* Create(TRecordsListEh* list, int count);
  static constexpr int kMaxValueCount = 65535;
  static void operator delete(void* block);
  ~TMemoryRecordEh() override;
  TMemoryRecordEh(const TMemoryRecordEh&) = delete;
  TMemoryRecordEh& operator=(const TMemoryRecordEh&) = delete;

  // Checks with the records list that nothing holds the record any more, then destroys it.
  // Raises (and keeps the record) while it is still in one of the list's lists.
  void Free();

  Variant GetDataValue(int fieldIndex, TDataValueVersionEh version) const;
  void SetDataValue(int fieldIndex, TDataValueVersionEh version, const Variant& value);
  Variant GetDataValues(const String& fieldNames, TDataValueVersionEh version) const;
  void SetDataValues(const String& fieldNames, TDataValueVersionEh version, const Variant& value);
  Variant GetDataIndexValues(const std::vector<int>& indexes, TDataValueVersionEh version) const;
  void SetDataIndexValues(const std::vector<int>& indexes, TDataValueVersionEh version, const Variant& value);

  void Edit();
  void Post();
  void Cancel();
  void MergeChanges();
  void RevertRecord();
  void RefreshRecord(TMemoryRecordEh* source);

  int GetIndex() const { return FIndex; }
  void SetIndex(int value);
  bool GetAttached() const { return FIndex != -1; }
  TUpdateStatus GetUpdateStatus() const {
    return static_cast<TUpdateStatus>((RowBytes()[0] >> kStatusShift) & 3);
  }
  void SetUpdateStatus(TUpdateStatus value) {
    std::uint8_t& flags = Row()[0];
    flags = static_cast<std::uint8_t>((flags & ~(3 << kStatusShift)) | (static_cast<int>(value) << kStatusShift));
  }
  TMemoryRecordEditStateEh EditState() const {
    return static_cast<TMemoryRecordEditStateEh>((RowBytes()[0] >> kEditStateShift) & 3);
  }
  bool EditChanged() const { return (RowBytes()[0] & kEditChangedBit) != 0; }
  TMTDataStructEh* GetDataStruct() const;
  TRecordsListEh* RecordsList() const { return RowLayout().List; }
  // A number unique among the live records, fixed when the record is made: its chunk's reference
  // (a record never moves). Never 0.
  quint32 HashCode() const { return TRecordMemoryEh::RefOfChunk(this); }
  bool HasOldValues() const { return OldValues() != nullptr; }
  bool HasEditValues() const { return EditValues() != nullptr; }
  const std::vector<Variant>* OldData() const { return OldValues(); }
  TUpdateErrorEh* UpdateError() const {
    TExtrasEh* e = FindExtras();
    return e ? e->UpdateError.get() : nullptr;
  }
  // Takes the error (nullptr drops the record's one).
  void SetUpdateError(std::unique_ptr<TUpdateErrorEh> value);
  int ChangeLogIndex() const {
    TExtrasEh* e = FindExtras();
    return e ? e->LogIndex : -1;
  }

  // Takes Source's current values: for a record of the same layout the row is copied as it is,
  // no value is decoded.
  void TakeValuesOf(const TMemoryRecordEh& source) { CopyValuesFrom(source); }
  // True when Other holds the very same values, told from the two rows alone; false when that
  // cannot be told so (another layout, values kept aside).
  bool HasSameRowAs(const TMemoryRecordEh& other) const;

  // Current values, one per field in structure order, made from the packed row on each call.
  // Writes go through SetDataValue, the records list or Data().
  Variant Value(int fieldIndex) const;
  int ValueCount() const { return RowLayout().Count; }
  TRecordValuesEh Data() { return TRecordValuesEh(this); }
  const TRecordValuesEh Data() const { return TRecordValuesEh(const_cast<TMemoryRecordEh*>(this)); }

private:
  friend class TRecordsListEh;
  friend class TRecordValueRefEh;
  friend class TRecordValuesEh;
  friend struct TRowReaderEh;
  TMemoryRecordEh() = default;
  // A record of the layout holding a copy of Row (Size bytes), in its own chunk when Inline;
  // for no Row, the layout's row of every value Null (Size its fixed size). Room is the least
  // room for the row, in the record's own chunk or in the row's.
  static TMemoryRecordEh* Make(TRowLayoutEh& layout, const std::uint8_t* row, std::uint32_t size, bool inlineRow,
                               std::uint32_t room = 0);
  // The same for a row in the record's own chunk, of its own size (at most kLargestInlineRow).
  static TMemoryRecordEh* MakeInline(TRowLayoutEh& layout, const std::uint8_t* row, std::uint32_t size);
  // Rows past this size never move into the record's chunk.
  static constexpr std::uint32_t kLargestInlineRow = 4096;
  // Every value Null, no extras, state new.
  void ClearValues();
  // A new record (state new) of the same layout and current values as Source, its row in its
  // own chunk: for records made with their values known.
  static TMemoryRecordEh* CreateLike(const TMemoryRecordEh& source);
  void CheckIndex(int fieldIndex) const;
  std::vector<Variant>* VersionValues(int fieldIndex, TDataValueVersionEh version) const;
  Variant ConvertForField(int fieldIndex, const Variant& value) const;
  // True for a value the field takes as it is, without conversion, as far as the list's layout
  // knows the field (false when it cannot tell).
  bool TakesAsItIs(int fieldIndex, const Variant& value) const;
  // SetDataValue for a value that may need converting or goes to another version.
  void SetConvertedValue(int fieldIndex, TDataValueVersionEh version, const Variant& value);

  // The row's first byte: bit 0 always set (kRowTagEh), then the update status, the edit state,
  // whether an edit changed a value, whether the record has an extras block, and whether the row
  // is compact (kRowCompactEh, bit 7).
  static constexpr int kStatusShift = 1;
  static constexpr int kEditStateShift = 3;
  static constexpr int kEditChangedBit = 1 << 5;
  void SetEditState(TMemoryRecordEditStateEh value) {
    std::uint8_t& flags = Row()[0];
    flags = static_cast<std::uint8_t>((flags & ~(3 << kEditStateShift)) | (static_cast<int>(value) << kEditStateShift));
  }
  void SetEditChanged(bool value) {
    std::uint8_t& flags = Row()[0];
    flags = static_cast<std::uint8_t>(value ? flags | kEditChangedBit : flags & ~kEditChangedBit);
  }

  // Where the row is. The eight bytes after FIndex hold either the address of the row's own
  // chunk (aligned to 8, so its first byte in memory has the low bit clear; read and written
  // through memcpy, as it sits on a 4-byte boundary) or the row itself, to the end of the
  // record's chunk (its first byte, the flags, has the low bit set).
  static constexpr std::uint32_t kPlaceOffset = 12;
  static constexpr std::uint32_t kInlineRowOffset = kPlaceOffset;
  bool RowInline() const { return (FPlace[0] & kRowTagEh) != 0; }
  std::uint8_t* OutOfLineRow() const {
    std::uint8_t* row;
    std::memcpy(&row, FPlace, sizeof(row));
    return row;
  }
  std::uint8_t* Row() {
    return RowInline() ? reinterpret_cast<std::uint8_t*>(this) + kInlineRowOffset : OutOfLineRow();
  }
  const std::uint8_t* RowBytes() const {
    return RowInline() ? reinterpret_cast<const std::uint8_t*>(this) + kInlineRowOffset : OutOfLineRow();
  }
  const TRowLayoutEh& RowLayout() const { return TRowLayoutEh::Of(RowBytes()); }
  TRowLayoutEh& Layout() const { return const_cast<TRowLayoutEh&>(RowLayout()); }
  // Room for a row in the record's own chunk.
  std::uint32_t InlineCapacity() const;
  // Puts a whole row of Size bytes in place of the current one (which Bytes may not point into).
  void PutRow(const std::uint8_t* bytes, std::uint32_t size);
  // A row apart moves to a chunk of its own size, compact where it can be (for a record that
  // is being added).
  void FitRowApart();

  // The packed row (MemTableDataEhRow.cpp).
  // Stores the value as it is, of exactly its type: in the row when the field's kind holds it,
  // aside otherwise.
  void StoreValue(int fieldIndex, const Variant& value);
  // The same for a value that is not written into its field's slot as it is; OldState is the
  // field's state before.
  void StoreValueAnyForm(int fieldIndex, const Variant& value, int oldState);
  void AssignValues(const std::vector<Variant>& source);
  void CopyValuesFrom(const TMemoryRecordEh& source);
  std::uint32_t TextSpanStart(int fieldIndex) const;
  std::uint32_t TextSpanSize(std::uint32_t start, int state) const;
  std::uint32_t RowSize() const;
  void ReplaceSpan(std::uint32_t start, std::uint32_t oldSize, const std::uint8_t* bytes, std::uint32_t newSize);
  const Variant* BoxedValue(int fieldIndex) const;
  void PutBoxed(int fieldIndex, const Variant& value);
  void DropBoxed(int fieldIndex);

  using TExtrasEh = TRecordExtrasEh;
  static constexpr int kHasExtrasBit = 1 << 6;
  static_assert(((kRowTagEh | (3 << kStatusShift) | (3 << kEditStateShift) | kEditChangedBit | kHasExtrasBit) &
                 kRowCompactEh) == 0,
                "the compact bit is a flag of its own");
  // The record's extras block, nullptr while it has none.
  TExtrasEh* FindExtras() const {
    return (RowBytes()[0] & kHasExtrasBit) ? RowLayout().Extras.find(this)->second.get() : nullptr;
  }
  std::vector<Variant>* OldValues() const {
    TExtrasEh* e = FindExtras();
    return e ? e->OldData.get() : nullptr;
  }
  std::vector<Variant>* EditValues() const {
    TExtrasEh* e = FindExtras();
    return e ? e->EditData.get() : nullptr;
  }
  TExtrasEh& Extras();
  void ReleaseOldValues();
  void ReleaseEditValues();
  void TrimExtras();
  void SetLogIndex(int value);

  int FIndex = -1;
  std::uint8_t FPlace[8] = {};  // see kPlaceOffset; the row is never missing: it holds the flags
};

// A record's 32-bit reference: its chunk in the record pool (every record's chunk comes from a
// pool block). A records list of millions keeps these instead of addresses; decoding one is a
// table read and an add.
using TRecordRefEh = std::uint32_t;
// The records list's references, in an array whose outgrown copies go back to the system at once.
using TRecordRefArrayEh = std::vector<TRecordRefEh, TPageArrayAllocatorEh<TRecordRefEh>>;

inline TMemoryRecordEh* RecordOfRefEh(TRecordRefEh ref) {
  return static_cast<TMemoryRecordEh*>(TRecordMemoryEh::ChunkOfRef(ref));
}
inline TRecordRefEh RefOfRecordEh(const TMemoryRecordEh* rec) { return TRecordMemoryEh::RefOfChunk(rec); }

// Records in order, read from either a records list's references or a list of addresses (a
// view's own list); it yields record addresses. It and its iterators read the source itself:
// valid while the source is unchanged.
class TRecordsRangeEh {
public:
  explicit TRecordsRangeEh(const TRecordRefArrayEh& refs) : FRefs(refs.data()), FSize(refs.size()) {}
  explicit TRecordsRangeEh(const std::vector<TMemoryRecordEh*>& recs) : FRecs(recs.data()), FSize(recs.size()) {}

  std::size_t size() const { return FSize; }
  bool empty() const { return FSize == 0; }
  // A non-empty source has a non-null start: the one that is set tells which source it is.
  TMemoryRecordEh* operator[](std::size_t i) const { return FRefs ? RecordOfRefEh(FRefs[i]) : FRecs[i]; }
  TMemoryRecordEh* at(std::size_t i) const {
    if (i >= FSize)
      throw std::out_of_range(MemTableEhConsts::SRecordsRange);
    return (*this)[i];
  }
  TMemoryRecordEh* back() const { return (*this)[FSize - 1]; }
  // A copy of the records as addresses, for a caller that keeps them.
  operator std::vector<TMemoryRecordEh*>() const { return std::vector<TMemoryRecordEh*>(begin(), end()); }
  bool operator==(const std::vector<TMemoryRecordEh*>& other) const {
    return FSize == other.size() && std::equal(begin(), end(), other.begin());
  }

  class TIterator {
  public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = TMemoryRecordEh*;
    using difference_type = std::ptrdiff_t;
    using pointer = TMemoryRecordEh* const*;
    using reference = TMemoryRecordEh*;
    TIterator() = default;
    TIterator(const TRecordRefEh* refs, TMemoryRecordEh* const* recs, std::ptrdiff_t index)
        : FRefs(refs), FRecs(recs), FIndex(index) {}
    TMemoryRecordEh* operator*() const { return FRefs ? RecordOfRefEh(FRefs[FIndex]) : FRecs[FIndex]; }
    TMemoryRecordEh* operator[](std::ptrdiff_t n) const { return *(*this + n); }
    TIterator& operator++() {
      ++FIndex;
      return *this;
    }
    TIterator operator++(int) {
      TIterator old = *this;
      ++FIndex;
      return old;
    }
    TIterator& operator--() {
      --FIndex;
      return *this;
    }
    TIterator operator--(int) {
      TIterator old = *this;
      --FIndex;
      return old;
    }
    TIterator& operator+=(std::ptrdiff_t n) {
      FIndex += n;
      return *this;
    }
    TIterator& operator-=(std::ptrdiff_t n) {
      FIndex -= n;
      return *this;
    }
    TIterator operator+(std::ptrdiff_t n) const { return TIterator(FRefs, FRecs, FIndex + n); }
    friend TIterator operator+(std::ptrdiff_t n, const TIterator& it) { return it + n; }
    TIterator operator-(std::ptrdiff_t n) const { return TIterator(FRefs, FRecs, FIndex - n); }
    std::ptrdiff_t operator-(const TIterator& other) const { return FIndex - other.FIndex; }
    bool operator==(const TIterator& other) const { return FIndex == other.FIndex; }
    bool operator!=(const TIterator& other) const { return FIndex != other.FIndex; }
    bool operator<(const TIterator& other) const { return FIndex < other.FIndex; }
    bool operator>(const TIterator& other) const { return FIndex > other.FIndex; }
    bool operator<=(const TIterator& other) const { return FIndex <= other.FIndex; }
    bool operator>=(const TIterator& other) const { return FIndex >= other.FIndex; }

  private:
    const TRecordRefEh* FRefs = nullptr;
    TMemoryRecordEh* const* FRecs = nullptr;
    std::ptrdiff_t FIndex = 0;
  };
  TIterator begin() const { return TIterator(FRefs, FRecs, 0); }
  TIterator end() const { return TIterator(FRefs, FRecs, static_cast<std::ptrdiff_t>(FSize)); }

private:
  const TRecordRefEh* FRefs = nullptr;
  TMemoryRecordEh* const* FRecs = nullptr;
  std::size_t FSize = 0;
};

using TCompareRecordsProcEh =
    std::function<int(TObject* context, TMemoryRecordEh* rec1, TMemoryRecordEh* rec2, TObject* paramSort)>;

// The records' quicksort: middle element as pivot, scans from both ends, not stable.
void QuickSortRecordsEh(std::vector<TMemoryRecordEh*>& list, int l, int r, const TCompareRecordsProcEh& compare,
                        TObject* paramSort, TObject* context);

class TRecordsListEh : public TComponent {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TRecordsListEh(TMemTableDataEh* aMemTableData);
  ~TRecordsListEh() override;
  void DefineProperties(TFiler* filer) override;

  TMemoryRecordEh* NewRecord();
  // For records whose values are known before they are made: the values are put together in
  // the list's draft record (all Null when handed out, owned by the list, in none of its lists),
  // then NewRecord(draft) makes a new record holding them in one chunk made to their size, and
  // leaves the draft all Null again.
  TMemoryRecordEh* DraftRecord();
  TMemoryRecordEh* NewRecord(TMemoryRecordEh& draft);
  // A new record (state new) whose row is written straight from Values (Count of them, one per
  // structure field in order, nullptr for Null), each value encoded once into its place. Returns
  // nullptr, having made nothing, when some value would not be stored as it is (it needs a
  // conversion or is kept aside): such values go through the draft.
  TMemoryRecordEh* NewRecordOfValues(const Variant* const* values, int count);
  int AddRecord(TMemoryRecordEh* rec);
  int InsertRecord(int index, TMemoryRecordEh* rec);
  int FetchRecord(TMemoryRecordEh* rec);
  void DeleteRecord(int index);
  void PersistDeleteRecord(int index);
  void PersistRemoveRecord(int index);
  void Delete(int index);
  void Move(int curIndex, int newIndex);
  int IndexOf(TMemoryRecordEh* rec) const;
  TMemoryRecordEh* GetRec(int index) const { return RecordOfRefEh(FRecList[index]); }
  // Asks for the reference at a position to be loaded early, for a GetRec soon after.
  void PrefetchRef(int index) const { __builtin_prefetch(FRecList.data() + index); }
  // The reference at a position, for telling which record stands there without reading any.
  TRecordRefEh RefAt(int index) const { return FRecList[index]; }
  void SetRec(int index, TMemoryRecordEh* rec);
  Variant GetValue(int recNo, int valNo) const;
  void SetValue(int recNo, int valNo, const Variant& value);
  int GetCount() const { return static_cast<int>(FRecList.size()); }
  bool IsEmpty() const { return FRecList.empty(); }
  int GeRecValCount() const;
  TMTDataStructEh* GetDataStruct() const;
  TMemTableDataEh* MemTableData() const { return FMemTableData; }
  // The records in list order. The range reads the list itself: it is valid until the list changes.
  TRecordsRangeEh Records() const { return TRecordsRangeEh(FRecList); }
  void Clear();

  bool GetCachedUpdates() const { return FCachedUpdates; }
  void SetCachedUpdates(bool value);
  bool HasCachedChanges() const;
  const std::vector<TMemoryRecordEh*>& DeltaList() const { return FDeltaList; }
  const std::vector<TMemoryRecordEh*>& DeletedList() const { return FDeletedList; }
  void CancelUpdates();
  void MergeChangeLog();
  void CleanupChangedRecs();
  void FreeDeletedRecords();
  void RevertRecord(int index);
  void RefreshRecord(int index, TMemoryRecordEh* fromRec);
  void ApplyUpdateFor(TMemoryRecordEh* rec, TUpdateStatus updateStatus);
  void ApplyUpdates(TMemTableDataEh* aMemTableData);
  void SortData(const TCompareRecordsProcEh& compareProc, TObject* paramSort, TObject* context);
  void ReIndexRecs(int fromIndex, int toIndex);

  virtual void Notify(TMemoryRecordEh* rec, int index, TRecordsListNotification action);
  virtual void RecordMoved(TMemoryRecordEh* rec, int oldIndex, int newIndex);
  virtual void BeginUpdate() { FUpdateCount++; }
  virtual void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }
  void CheckForDestroyRecord(TMemoryRecordEh* rec) const;

  TMTIndexesEh* IndexesItems() const { return FIndexes.get(); }

  // The stored rows: a list of records, each a list of one value per field (value tags of the
  // component stream), kept as the binary property "Data".
  void ReadData(TStream* stream);
  void WriteData(TStream* stream);

private:
  friend class TMemoryRecordEh;
  friend struct TRowLayoutEh;
  // The row layout of new records, made again when the structure has changed.
  // Asked for every record made and every value set: cheap while it holds.
  TRowLayoutEh* CurrentLayout() { return LayoutKnownToFit() ? FLayout : FitLayout(); }
  // The layout checked against the structure in force, made again if it does not fit it.
  TRowLayoutEh* FitLayout();
  // True while the structure has not changed since FLayout was found to fit it.
  bool LayoutKnownToFit() const {
    return FLayout && FLayoutChecked == GMTStructChangesEh.load(std::memory_order_relaxed) &&
           FLayoutStruct == GetDataStruct();
  }
  // How the layout of new records keeps a field of the structure in force; nullptr when the
  // structure may have changed since the layout was found to fit it.
  const TRowFieldEh* KnownField(int fieldIndex) const {
    if (!LayoutKnownToFit() || static_cast<unsigned>(fieldIndex) >= static_cast<unsigned>(FLayout->Count))
      return nullptr;
    return &FLayout->Fields[static_cast<std::size_t>(fieldIndex)];
  }
  void NotifyIndexesAndData(TMemoryRecordEh* rec, int index, TRecordsListNotification action);
  void AddToChangeLog(TMemoryRecordEh* rec);
  void RemoveFromChangeLog(TMemoryRecordEh* rec);
  int InternalAdd(int index, TMemoryRecordEh* rec, bool append, bool fetching);

  std::vector<TMemoryRecordEh*> FDeletedList;
  std::vector<TMemoryRecordEh*> FDeltaList;
  std::unique_ptr<TMTIndexesEh> FIndexes;
  bool FCachedUpdates = false;
  TMemTableDataEh* FMemTableData;
  TRecordRefArrayEh FRecList;
  int FUpdateCount = 0;
  TRowLayoutEh* FLayout = nullptr;     // holds a reference
  // The structure FLayout was last found to fit, and the count of structure changes then.
  const TMTDataStructEh* FLayoutStruct = nullptr;
  std::uint64_t FLayoutChecked = 0;
  std::unique_ptr<TMemoryRecordEh> FDraft;
  std::vector<TRowLayoutEh*> FLayouts;  // every layout of this list that still exists
};

// A data object an observer can listen to: a container or a records view.
class TRecordsListNotificatorEh : public TComponent {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TRecordsListNotificatorEh(TComponent* aOwner = nullptr);
  ~TRecordsListNotificatorEh() override;

  std::function<void(TMemoryRecordEh* rec, int index, TRecordsListNotification action)> OnAfterDataEvent;
  std::function<void(TMemTableDataEh* aMemTableData)> OnApplyUpdates;
  std::function<void(TMemoryRecordEh* rec, int index, TRecordsListNotification action)> OnDataEvent;
  std::function<int(int count)> OnFetchRecords;
  std::function<void(TMemoryRecordEh* rec, int oldIndex, int newIndex)> OnRecordMoved;

  void SetMemTableData(TMemTableDataEh* value);
  TMemTableDataEh* GetMemTableData() const { return FMemTableData; }
  void SetDataObject(TComponent* value);
  TComponent* GetDataObject() const { return FDataObject; }

  virtual int FetchRecords(int count);
  virtual void AfterDataEvent(TMemoryRecordEh* rec, int index, TRecordsListNotification action);
  // Defined in line: views call it first on every notice they are told.
  virtual void DataEvent(TMemoryRecordEh* rec, int index, TRecordsListNotification action) {
    if (OnDataEvent)
      OnDataEvent(rec, index, action);
    switch (action) {
      case rlnRecAddedEh: RecordAdded(rec, index); break;
      case rlnRecChangedEh: RecordChanged(rec, index); break;
      case rlnRecDeletedEh: RecordDeleted(rec, index); break;
      case rlnListChangedEh: RecordListChanged(); break;
      default: break;
    }
  }
  virtual void RecordAdded(TMemoryRecordEh*, int) {}
  virtual void RecordChanged(TMemoryRecordEh*, int) {}
  virtual void RecordDeleted(TMemoryRecordEh*, int) {}
  virtual void RecordListChanged() {}
  virtual void RecordMoved(TMemoryRecordEh* rec, int oldIndex, int newIndex);
  virtual void ApplyUpdates(TMemTableDataEh* aMemTableData);

protected:
  void Notification(TComponent* aComponent, TOperation operation) override;

private:
  static void Attach(TComponent* object, TRecordsListNotificatorEh* n);
  static void Detach(TComponent* object, TRecordsListNotificatorEh* n);
  TMemTableDataEh* FMemTableData = nullptr;
  TComponent* FDataObject = nullptr;
};

// =============================================================================================
// The container

class TMemTableDataEh : public TComponent {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TMemTableDataEh(TComponent* aOwner = nullptr);
  ~TMemTableDataEh() override;
  void DefineProperties(TFiler* filer) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  void ReadState(TReader* reader) override;

  virtual TAutoIncrementEh* GetAutoIncrement() const { return FAutoIncrement.get(); }
  virtual TMTDataStructEh* GetDataStruct() const { return FDataStruct; }
  virtual TRecordsListEh* GetRecordsList() const { return FRecordsList; }
  virtual void AddNotificator(TRecordsListNotificatorEh* n);
  void RemoveNotificator(TRecordsListNotificatorEh* n);
  virtual void ApplyUpdates(TMemTableDataEh* aMemTableData);
  virtual void CheckInactive() {}
  virtual void Notify(TMemoryRecordEh* rec, int index, TRecordsListNotification action);
  virtual void RecordMoved(TMemoryRecordEh* rec, int oldIndex, int newIndex);
  virtual void SetAutoIncrement(TAutoIncrementEh* value);
  virtual void SetAutoIncValue(TMemoryRecordEh* rec);
  virtual void StructChanged();
  virtual TMTDataStructEh* BeginRestruct();
  virtual int FetchRecords(int count);
  virtual void CancelRestruct();
  virtual void CommitRestruct();
  virtual void DestroyTable();

  bool GetIsEmpty() const { return GetDataStruct()->GetCount() == 0; }
  bool RestructMode() const { return FRestructMode; }
  // The structure BeginRestruct handed out (empty outside a restructure after a cancel).
  TMTDataStructEh* NewDataStruct() const { return FNewDataStruct.get(); }
  const std::vector<TRecordsListNotificatorEh*>& Notificators() const { return FNotificators; }

private:
  void NotifyEach(TMemoryRecordEh* rec, int index, TRecordsListNotification action);
  void GiveAutoIncValues(TMemoryRecordEh* rec);
  void ReadAutoIncCurValue(TReader* reader);
  void WriteAutoIncCurValue(TWriter* writer);

  TMTDataStructEh* FDataStruct;  // owned as a component
  std::unique_ptr<TMTDataStructEh> FNewDataStruct;
  TRecordsListEh* FRecordsList;  // owned as a component
  std::unique_ptr<TAutoIncrementEh> FAutoIncrement;
  std::vector<TRecordsListNotificatorEh*> FNotificators;
  std::vector<int> FAutoIncList;
  bool FRestructMode = false;
};

// A container over a source container, carrying one record to the update machinery: same
// structure, own empty records list.
class TMemTableDataShadowEh : public TMemTableDataEh {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TMemTableDataShadowEh(TMemTableDataEh* source);
  TMTDataStructEh* GetDataStruct() const override { return FSource->GetDataStruct(); }
  void SetAutoIncValue(TMemoryRecordEh*) override {}
  TMemTableDataEh* Source() const { return FSource; }

private:
  TMemTableDataEh* FSource;
};

// =============================================================================================
// Key indexes

class TIndexItemEh : public TObject {
public:
  TIndexItemEh(const Variant& aKey, int aListIndex) : Key(aKey), ListIndex(aListIndex) {}
  Variant Key;
  int ListIndex;
};

class TMTIndexEh : public TCollectionItem {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TMTIndexEh(TCollection* collection);
  explicit TMTIndexEh(TRecordsListEh* recordsList);
  ~TMTIndexEh() override;

  bool GetActive() const { return FActive; }
  void SetActive(bool value);
  String GetFields() const { return FFields; }
  void SetFields(const String& value);
  bool GetPrimary() const { return FPrimary; }
  void SetPrimary(bool value);
  bool GetUnical() const { return FUnical; }
  void SetUnical(bool value);
  int Count() const { return static_cast<int>(FEntries.size()); }
  // The item at position i, made from its packed key when first asked for (and kept
  // until the item leaves the index).
  TIndexItemEh* Items(int i) const;
  Variant KeyValue(int i) const;
  void SetKeyValue(int i, const Variant& value);
  TRecordsListEh* RecordsList() const;

  void ClearIndex();
  void RebuildIndex();
  void QuickSort(int l, int r);
  bool FindKeyValueIndex(const Variant& key, int& index) const;
  bool FindRecordIndexByKey(const Variant& key, int& recIndex) const;
  void FillMatchedKeyList(const Variant& key, std::vector<TIndexItemEh*>& list) const;
  void FillMatchedRecsList(const Variant& key, std::vector<TMemoryRecordEh*>& list) const;
  // The one record whose key is the given text, with its list position, when a lookup can tell
  // it from the codes, the keys of the few items sharing the key's code and that record's row
  // alone: exactly one item was filed under the very text and the record holds the key now.
  // False otherwise (no match, several, many items sharing the code, or a key that is no text):
  // FillMatchedRecsList then answers.
  bool FindSoleRecord(const Variant& key, TMemoryRecordEh*& rec, int& listIndex) const;
  void RLDataEvent(TMemoryRecordEh* rec, int index, TRecordsListNotification action);
  virtual void RecordMoved(TMemoryRecordEh* rec, int oldIndex, int newIndex);
  virtual void InsertIndexItemForValue(int position, const Variant& key, TIndexItemEh* item);

private:
  // What a search reads of an item, in the items' order. One per record: 16 bytes, the key's
  // own bytes kept in FKeys.
  struct TIndexEntryEh {
    // The first bytes of a text key's collation key as a number (KeyCodeEh): a search settles
    // most steps in this one contiguous array; usable while every key has one.
    quint64 Code : 56;
    // The packed key's Length (TPackedKeyRefEh), beside its code.
    quint64 KeyLength : 8;
    // The item's list position (the item's ListIndex): a lookup goes from here to the record
    // without reading the item.
    int Place;
    // The packed key's offset in FKeys, 0 while an item holds the key.
    std::uint32_t KeyRef;

    TPackedKeyRefEh Key() const { return {KeyRef, static_cast<std::uint8_t>(KeyLength)}; }
  };

  Variant RecordKey(TMemoryRecordEh* rec, TDataValueVersionEh version) const;
  // What holds a key filed for the record at list position Place: the key packed when it is a
  // text, an item otherwise. FreeSlot gives back what a slot holds.
  TIndexSlotEh SlotFor(const Variant& key, int place);
  void FreeSlot(TIndexSlotEh slot) noexcept;
  // Position i's item, nullptr while its key is packed.
  TIndexItemEh* ItemAt(int i) const { return FItems.empty() ? nullptr : FItems[i]; }
  // Position i's key and list position, read without making its item.
  Variant KeyAt(int i) const;
  int PlaceAt(int i) const;
  // Whether position i's key is a text with Text's characters.
  bool KeyTextIs(int i, const String& text) const;
  // Makes room for items at every position (none made yet where keys are packed).
  void HoldItems() const;
  void SwapPositions(int i, int j);
  void Reorder(const std::vector<int>& from);
  int FindItemForRecord(const Variant& key, int listIndex) const;
  void CheckUnique(const Variant& key, int exceptListIndex) const;
  void RemoveItemAt(int position);
  static bool InIndex(TMemoryRecordEh* rec) { return rec->GetUpdateStatus() != usDeleted; }
  void SortItems(int l, int r);
  void PutItem(int position, TIndexSlotEh slot, const Variant& key, int place);
  TIndexSlotEh TakeItem(int position);
  void FileRecordItem(int position, const Variant& key, int listIndex);
  void CompactKeys();
  void RecodeKeys();
  bool FindByCode(const Variant& key, int& lo, int& hi, quint64& code) const;
  template <bool Upper>
  size_t CodeBound(quint64 code) const;
  void RefreshCodeSummary(size_t from, size_t to);
  void SetPlace(int i, int place);
  bool FindKeyIndex(const Variant& key, int& index, quint64& code) const;
  bool SameKeyAt(int i, const Variant& key, quint64 code) const;
  void MatchedPositions(const Variant& key, std::vector<int>& positions) const;
  bool ItemsInKeyOrder() const;

  // The items, position by position, or none at all while every key is packed: Items() makes an
  // item of a packed key, hence mutable.
  mutable std::vector<TIndexItemEh*> FItems;
  mutable std::vector<TIndexEntryEh, TBigArrayAllocatorEh<TIndexEntryEh>> FEntries;
  // The packed keys the entries name (Items() gives keys back as it makes items, hence mutable).
  mutable TIndexKeyStoreEh FKeys;
  // Every 16th code, and every 16th of those: a search over a large index runs through the
  // small top array, then through one short stretch of the summary and one of the entries.
  std::vector<quint64> FStepCodes;
  std::vector<quint64> FTopCodes;
  TRecordsListEh* FIndexedList = nullptr;
  int FUncodedKeys = 0;
  // Set once a key was given by hand (SetKeyValue, or an item filed from outside) rather than
  // read from its record: a record's row then no longer vouches for its item's key.
  bool FHandKeys = false;
  bool FFilingRecord = false;
  bool FActive = false;
  String FFields;
  std::vector<int> FFieldIndexes;
  Variant FOldKey;
  bool FPrimary = false;
  TRecordsListEh* FRecordsList = nullptr;
  bool FUnical = false;
};

class TMTIndexesEh : public TCollection {
public:
  explicit TMTIndexesEh(TRecordsListEh* recordsList);
  TMTIndexEh* Add();
  TMTIndexEh* Items(int i) const;
  void RLDataEvent(TMemoryRecordEh* rec, int index, TRecordsListNotification action);
  virtual void RecordMoved(TMemoryRecordEh* rec, int oldIndex, int newIndex);
  TMTIndexEh* GetIndexForFields(const String& fields) const;
  TRecordsListEh* RecordsList() const { return FRecordsList; }

private:
  TRecordsListEh* FRecordsList;
};

// =============================================================================================
// Sort orders

class TOrderByItemEh : public TObject {
public:
  TOrderByItemEh(int aFieldIndex, bool aDesc) : FieldIndex(aFieldIndex), Desc(aDesc) {}
  int FieldIndex;
  bool Desc;
};

// The ordered sort items of a parsed sort text. Owns its items.
class TOrderByList : public TObject {
public:
  TOrderByList() = default;
  ~TOrderByList() override;
  TOrderByList(const TOrderByList&) = delete;
  TOrderByList& operator=(const TOrderByList&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  TOrderByItemEh* Items(int i) const { return FItems[i].get(); }
  // Takes the item.
  void Add(TOrderByItemEh* item) { FItems.emplace_back(item); }
  void Clear();
  virtual int FindFieldIndex(const String& fieldName) const;
  // Parses a sort text (field [ASC|DESC], ...). Replaces the items only when the whole text
  // parsed; raises and keeps the previous items otherwise.
  void ParseOrderByStr(const String& orderByStr);

private:
  std::vector<std::unique_ptr<TOrderByItemEh>> FItems;
};

// Compares two records by the items of a sort order: Null and Empty first, then the variant
// ordering; a descending item negates its result.
int CompareRecordsByOrderEh(TMemoryRecordEh* rec1, TMemoryRecordEh* rec2, const TOrderByList* orderBy);
// The value ordering of sorts: Null and Empty before every value and equal to each other.
int CompareSortValuesEh(const Variant& a, const Variant& b);

// Splits a sort text into tokens: "," and ";" alone, "[...]" without brackets, else up to a
// blank, "," or ";".
std::vector<String> OrderByTokensEh(const String& text);

class TRecordsViewOrderByList : public TOrderByList {
public:
  explicit TRecordsViewOrderByList(TRecordsViewEh* view) : FView(view) {}
  int FindFieldIndex(const String& fieldName) const override;

private:
  TRecordsViewEh* FView;
};

class TMemoryTreeListOrderByList : public TOrderByList {
public:
  explicit TMemoryTreeListOrderByList(TMemoryTreeListEh* tree) : FTree(tree) {}
  int FindFieldIndex(const String& fieldName) const override;

private:
  TMemoryTreeListEh* FTree;
};

// =============================================================================================
// The records tree

class TMemRecViewEh : public TBaseTreeNodeEh {
public:
  TMemRecViewEh() = default;
  ~TMemRecViewEh() override;
  TMemoryRecordEh* Rec() const { return static_cast<TMemoryRecordEh*>(Data()); }
  TMemRecViewEh* NodeItems(int i) const { return static_cast<TMemRecViewEh*>(GetItem(i)); }
  TMemoryTreeListEh* NodeOwner() const;
  TMemRecViewEh* NodeParent() const { return static_cast<TMemRecViewEh*>(Parent()); }
  int NodeLevel() const { return Level(); }
  int NodeIndex() const { return Index(); }
  int VisibleNodeIndex() const { return VisibleIndex(); }
  TMemRecViewEh* VisibleNodeItem(int i) const { return static_cast<TMemRecViewEh*>(GetVisibleItem(i)); }
  int NodesCount() const { return Count(); }
  int VisibleNodesCount() const { return VisibleCount(); }
  bool NodeHasChildren() const { return HasChildren(); }
  void SetNodeHasChildren(bool value) { SetHasChildren(value); }
  bool NodeExpanded() const { return Expanded(); }
  void SetNodeExpanded(bool value) { SetExpanded(value); }
  bool NodeVisible() const { return Visible(); }
  void SortByFields(const String& orderByStr);
};

class TMemoryTreeListEh : public TTreeListEh {
public:
  explicit TMemoryTreeListEh(TRecordsViewEh* recordsView);
  ~TMemoryTreeListEh() override;

  TMemRecViewEh* AddChild(const String& name, TMemRecViewEh* parent, TMemoryRecordEh* rec);
  TMemRecViewEh* AddChildAtKey(const String& name, const String& keyFieldNames, const String& refParentFieldNames,
                               TMemoryRecordEh* rec);
  TMemRecViewEh* UpdateParent(TMemRecViewEh* node, const String& keyFieldNames, const String& refParentFieldNames,
                              TMemoryRecordEh* rec, bool reIndex);
  TMemRecViewEh* GetNode(TMemRecViewEh* parent, TMemoryRecordEh* rec) const;
  TMemRecViewEh* GetNodeAtValue(TMemRecViewEh* start, const String& fieldNames, const Variant& value) const;
  TMemRecViewEh* GetParentNodeAtKey(TMemRecViewEh* start, const String& keyFieldNames, TMemoryRecordEh* rec,
                                    const String& refParentFieldNames) const;
  TMemRecViewEh* GetParentNodeAtKeyValue(TMemRecViewEh* start, const String& keyFieldNames, const Variant& value,
                                         const String& refParentFieldNames) const;
  TMemRecViewEh* GetParentNodeForRec(TMemoryRecordEh* rec) const;
  TMemRecViewEh* GetParentNodeForRefValue(const Variant& value) const;
  void GetChildNodesForKey(TMemRecViewEh* start, const String& keyFieldNames, std::vector<TMemRecViewEh*>& list,
                           TMemoryRecordEh* rec, const String& refParentFieldNames) const;
  int GetIndexForNode(TMemoryRecordEh* rec, TMemRecViewEh* parent) const;
  bool CheckReferenceLoop(TMemoryRecordEh* rec, const Variant& refValue) const;
  void GetRecordsList(std::vector<TMemoryRecordEh*>& list, TMemRecViewEh* node, bool recurse) const;
  void UpdateNodeState(TMemRecViewEh* node, bool recurse);
  void UpdateNodesState(TMemRecViewEh* node);
  void SetChieldsVisible(TMemRecViewEh* node, bool visible, bool recurse);
  virtual void SetChieldVisibleForVisibleParents(TMemRecViewEh* node);
  void BuildVisibleItems();
  virtual TMemRecViewEh* GetVisibleItem(int index);
  TMemRecViewEh* GetAccountableItem(int index);
  int VisibleCount();
  int AccountableCount();
  String GetSortOrder() const { return FSortOrder; }
  void SetSortOrder(const String& value);
  void SortData(const TCompareNodesEh& compare, TObject* paramSort, bool recurse) override;
  virtual void Resort();
  int CompareTreeNodes(TBaseTreeNodeEh* node1, TBaseTreeNodeEh* node2, TObject* paramSort) override;
  void MoveTo(TBaseTreeNodeEh* node, TBaseTreeNodeEh* destination, bool reIndex, TNodeAttachModeEh mode) override;

  TRecordsViewEh* RecordsView() const { return FRecordsView; }
  TMemRecViewEh* RootNode() const { return static_cast<TMemRecViewEh*>(Root()); }
  void MarkRowsOutOfDate() { FRowsOutOfDate = true; }
  void NodeDestroying(TMemRecViewEh* node);
  TMemRecViewEh* NodeOfRecord(TMemoryRecordEh* rec) const;

  bool DefaultNodeExpanded = false;
  bool DefaultNodeHasChildren = false;
  bool FullBuildCheck = true;
  bool FilterNodeIfParentVisible = true;

private:
  Variant KeyValuesOf(TMemoryRecordEh* rec, const String& fieldNames) const;
  TMTIndexEh* ActiveIndexFor(const String& fieldNames) const;
  void UpdateOrphan(TMemRecViewEh* node);
  bool FDestroying = false;

  std::vector<TMemRecViewEh*> FRowsList;
  std::vector<TMemRecViewEh*> FAccountableList;
  TRecordsViewEh* FRecordsView;
  std::vector<TMemRecViewEh*> FLastPath;
  bool FRowsOutOfDate = true;
  String FSortOrder;
  std::unique_ptr<TMemoryTreeListOrderByList> FOrderByList;
  std::unordered_map<TMemoryRecordEh*, TMemRecViewEh*> FNodeOfRec;
  std::vector<TMemRecViewEh*> FOrphans;  // top-level nodes whose parent was not there yet
};

// =============================================================================================
// Filter and aggregate expressions

enum TDataSetExprParserTypeEh { dsptFilterEh, dsptAggregateEh };

// A node of a parsed expression with its field (if it names one) resolved to a position in the
// table's structure once, so that evaluating a record looks nothing up.
struct TResolvedExprNodeEh {
  const TExprNode* Node = nullptr;
  int FieldPos = -1;
  std::vector<TResolvedExprNodeEh> Args;
  // For a comparison of a field with a number constant: which argument is the constant (-1 for
  // any other node) and its value as an integer (when it is one) and as a real, so that each
  // record's number is compared as its row holds it.
  int NumberArg = -1;
  bool NumberIsInteger = false;
  std::int64_t NumberInteger = 0;
  double NumberReal = 0;
};

class TDataSetExprParserEh : public TObject {
public:
  TDataSetExprParserEh(TDataSet* dataSet, TDataSetExprParserTypeEh parserType);
  ~TDataSetExprParserEh() override;
  void ParseExpression(const String& expression);
  bool HasData() const { return FRoot != nullptr; }
  bool IsCurRecordInFilter(TMemoryRecordEh* rec);
  Variant CalcAggregateValue(TRecordsViewEh* view);
  // Evaluation with neither a record nor a view: fields are read from the dataset by name.
  Variant Evaluate();
  TDataSetExprParserTypeEh ParserType() const { return FParserType; }
  TDataSet* DataSet() const { return FDataSet; }

private:
  friend struct TExprEvaluatorEh;
  TDataSet* FDataSet;
  TDataSetExprParserTypeEh FParserType;
  TFilterOptions FFilterOptions;
  std::shared_ptr<TExprNode> FRoot;
  TResolvedExprNodeEh FResolved;  // the tree of FRoot with the fields' structure positions
  bool FCallsFunctions = false;   // the tree has function calls or IN lists (see the evaluator)
  // The comparisons of fields with numbers when the whole tree is their conjunction (else empty).
  std::vector<const TResolvedExprNodeEh*> FNumberTests;
};

// The ordering (-1, 0, 1) a filter's relational operators give two stored values, answered
// directly for two numbers (integers, reals, dates) and, when TextsToo, two texts compared
// case-sensitively; false (Order untouched) for any pair that needs the general variant rules.
bool CompareFilterValuesEh(const Variant& a, const Variant& b, bool textsToo, int& order);

// The LIKE match of filter expressions ("%" any run, "_" one character).
bool ExprLikeEh(const String& value, const String& pattern, bool caseInsensitive);

// =============================================================================================
// Record views and aggregates

class TMTAggregatesEh : public TCollection {
public:
  explicit TMTAggregatesEh(TRecordsViewEh* aOwner);
  TMTAggregateEh* Add();
  TMTAggregateEh* GetItem(int i) const;
  TRecordsViewEh* GetOwnerView() const { return FOwnerView; }
  bool GetActive() const { return FActive; }
  void SetActive(bool value);
  void Recalc();
  void Reset();
  TDataSet* DataSet() const;

private:
  TRecordsViewEh* FOwnerView;
  bool FActive = false;
};

class TMTAggregateEh : public TCollectionItem {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool Active READ GetActive WRITE SetActive)
  Q_CLASSINFO("default:Active", "False")
  Q_PROPERTY(String Expression READ GetExpression WRITE SetExpression)
public:
  explicit TMTAggregateEh(TCollection* collection);
  ~TMTAggregateEh() override;
  void Assign(TPersistent* source) override;
  String GetDisplayName() const override;
  bool GetActive() const { return FActive; }
  void SetActive(bool value);
  String GetExpression() const { return FExpression; }
  void SetExpression(const String& value);
  Variant Value() const { return FValue; }
  TFieldType ResultType() const { return FResultType; }
  void Recalc();
  void ClearValue() { FValue = Null(); }
  void Reset();
  TMTAggregatesEh* Aggregates() const;

private:
  bool FActive = false;
  String FExpression;
  std::unique_ptr<TDataSetExprParserEh> FExprParser;
  bool FPrepared = false;
  TFieldType FResultType = ftUnknown;
  TDataSet* FDataSet = nullptr;
  Variant FValue;
};

Variant CalcAggregateValue(TMTAggregateEh* aggregate, TDataSet* dataSet, TRecordsViewEh* recordsView);

class TRecordsViewEh : public TRecordsListNotificatorEh {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TRecordsViewEh(TDataSet* dataSet);
  ~TRecordsViewEh() override;

  std::function<int(TObject* context, TMemoryRecordEh* rec1, TMemoryRecordEh* rec2, TOrderByList* orderBy)>
      OnCompareRecords;
  std::function<int(TBaseTreeNodeEh* node1, TBaseTreeNodeEh* node2, TObject* paramSort)> OnCompareTreeNodes;
  std::function<TOrderByList*(const String& orderByStr)> OnParseOrderByStr;
  std::function<bool(TMemoryRecordEh* rec, int index)> OnRecordInFilter;
  std::function<const std::vector<TMemoryRecordEh*>*()> OnGetPrefilteredList;
  std::function<void(TMemoryRecordEh* rec, int index, TRecordsListNotification action)> OnViewDataEvent;
  std::function<void(TMemoryRecordEh* rec, int oldIndex, int newIndex)> OnViewRecordMoved;
  // Set by an owner whose OnCompareRecords compares the view's order items by their stored
  // values only (as CompareRecordsByOrderEh does): the view then sorts without calling it.
  bool OrderByValuesOnly = false;

  void DataEvent(TMemoryRecordEh* rec, int index, TRecordsListNotification action) override;
  void RecordMoved(TMemoryRecordEh* rec, int oldIndex, int newIndex) override;

  virtual bool FilterRecord(TMemoryRecordEh* rec, int index);
  virtual void AddNotificator(TRecordsListNotificatorEh* n);
  void RemoveNotificator(TRecordsListNotificatorEh* n);
  virtual void Notify(TMemoryRecordEh* rec, int index, TRecordsListNotification action);
  virtual void NotifyRecordMoved(TMemoryRecordEh* rec, int oldIndex, int newIndex);
  virtual void Resort();
  virtual void UpdateFields();

  int CompareRecords(TMemoryRecordEh* rec1, TMemoryRecordEh* rec2);
  int SearchRec(const std::vector<TMemoryRecordEh*>& list, TMemoryRecordEh* rec);
  int SearchNewPos(const std::vector<TMemoryRecordEh*>& list, TMemoryRecordEh* rec, int hint);
  int SearchNewPosWithout(const std::vector<TMemoryRecordEh*>& list, TMemoryRecordEh* rec, int hint, int skip);

  int GetCount();
  TMemoryRecordEh* GetRec(int index) const { return FilteredRecs()[index]; }
  TMemoryRecordEh* GetViewRecord(int index);
  int ViewItemsCount();
  int AccountableItemsCount();
  TMemoryRecordEh* GetAccountableRecord(int index);
  int IndexOf(TMemoryRecordEh* rec);
  // IndexOf for a record known to be at the list position of the records list.
  int IndexOfListRecord(TMemoryRecordEh* rec, const TRecordsListEh* list, int listIndex);
  // The records the view shows, in its order: its own list while it filters, sorts or shows a
  // tree (empty for a tree), otherwise the records list itself. Read for every row the dataset
  // reads, hence inline.
  TRecordsRangeEh FilteredRecs() const {
    assert(!FWholeList || FFilteredRecsList.empty());
    return FWholeList ? FWholeList->Records() : TRecordsRangeEh(FFilteredRecsList);
  }
  // True while the view keeps a list of its own instead of reading the records list.
  bool HasOwnList() const { return !FWholeList; }

  TMemoryRecordEh* NewRecord();
  int AddRecord(TMemoryRecordEh* rec);
  int InsertRecord(int index, TMemoryRecordEh* rec);
  void DeleteRecord(int index);
  Variant GetValue(int recNo, int valNo);
  void SetValue(int recNo, int valNo, const Variant& value);
  void SetRec(int index, TMemoryRecordEh* rec);
  const std::vector<Variant>* GetOldRecVals(int index);
  void RevertRecord(int index);
  void RefreshRecord(int index, TMemoryRecordEh* rec);
  void MergeChangeLog();
  void CancelUpdates();

  void LockCachedUpdates();
  void UnlockCachedUpdates();
  bool GetCachedUpdates() const { return FCachedUpdates; }
  void SetCachedUpdates(bool value);
  void InstantDisableFilter() { FFilterDisableCount++; }
  void InstantEnableFilter();

  String GetSortOrder() const { return FSortOrder; }
  void SetSortOrder(const String& value);
  void SortData(TOrderByList* orderBy, const TCompareRecordsProcEh& compare, TObject* context);
  TOrderByList* OrderByList() const { return FOrderByList.get(); }
  TUpdateStatusSet GetStatusFilter() const { return FStatusFilter; }
  void SetStatusFilter(TUpdateStatusSet value);
  bool GetViewAsTreeList() const { return FViewAsTreeList; }
  void SetViewAsTreeList(bool value);
  String GetTreeViewKeyFieldName() const { return FTreeViewKeyFieldName; }
  void SetTreeViewKeyFieldName(const String& value);
  String GetTreeViewRefParentFieldName() const { return FTreeViewRefParentFieldName; }
  void SetTreeViewRefParentFieldName(const String& value);
  const std::vector<int>& TreeViewKeyFields() const { return FTreeViewKeyFields; }
  const std::vector<int>& TreeViewRefParentFields() const { return FTreeViewRefParentFields; }
  void RebuildMemoryTreeList();
  void ClearMemoryTreeList();
  void RefreshFilteredRecsList();
  TMemoryTreeListEh* MemoryTreeList() const { return FMemoryTreeList.get(); }
  TMTAggregatesEh* Aggregates() const { return FAggregates.get(); }
  TDataSet* DataSet() const { return FDataSet; }
  TRecordsListEh* RecordsList() const;
  TMTDataStructEh* DataStruct() const;
  int FilterDisableCount() const { return FFilterDisableCount; }
  Variant CalcAggrFieldFunc(const String& fieldName, const String& aggrFuncName);

private:
  void RecalcAggregates();
  bool SortBySingleText();
  bool SortBySingleNumber();
  void TreeDataEvent(TMemoryRecordEh* rec, int index, TRecordsListNotification action);
  void AddRecToTree(TMemoryRecordEh* rec);
  bool WholeListDataEvent(TMemoryRecordEh* rec, int index, TRecordsListNotification action);
  void TakeDataEvent(TMemoryRecordEh* rec, int index, TRecordsListNotification action);
  void NotifyObservers(TMemoryRecordEh* rec, int index, TRecordsListNotification action);
  void OwnListDataEvent(TMemoryRecordEh* rec, int index, TRecordsListNotification action);
  int SearchIndexOf(TMemoryRecordEh* rec);
  void HeldFilterDataEvent(TMemoryRecordEh* rec, TRecordsListNotification action);
  void TakeOwnList(TMemoryRecordEh* rec, int index, TRecordsListNotification action);
  void DropOwnListIfWhole();

  std::unique_ptr<TMTAggregatesEh> FAggregates;
  bool FCachedUpdates = true;
  int FCachedUpdatesLockCount = 0;
  // The view's own list of records. A view that neither filters out anything, nor sorts, nor
  // shows a tree keeps it empty and reads FWholeList, the records of its container's records
  // list (renewed whenever the view is told of a whole new list, as on a change of container).
  std::vector<TMemoryRecordEh*> FFilteredRecsList;
  const TRecordsListEh* FWholeList = nullptr;
  std::unique_ptr<TRecordsViewOrderByList> FOrderByList;
  String FSortOrder;
  String FTreeViewKeyFieldName;
  std::vector<int> FTreeViewKeyFields;
  String FTreeViewRefParentFieldName;
  std::vector<int> FTreeViewRefParentFields;
  bool FViewAsTreeList = false;
  std::vector<TRecordsListNotificatorEh*> FNotificators;
  TDataSet* FDataSet;
  int FFilterDisableCount = 0;
  std::unique_ptr<TMemoryTreeListEh> FMemoryTreeList;
  TUpdateStatusSet FStatusFilter{usUnmodified, usModified, usInserted};
};
