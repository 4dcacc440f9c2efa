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
#include "grid/MemTreeEh.h"
#include "grid/ToolCtrlsEhInterfaces.h"
#include "system/Exceptions.h"
#include "system/Set.h"
#include "system/Variant.h"

#include <QByteArray>
#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

// The classes of the unit refer to one another only by pointer (container, structure, records
// list, views, indexes, tree, aggregates, sort lists), so each is declared ahead of its
// definition.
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
// record written.
template <class T>
class TObserverSnapshotEh {
public:
  // Copies only the pointers: up to InlineCount go into the fixed array with no heap use, more go
  // into FHeap. With 3 observers FInline[0..2] are filled; with 6, FInline stays unused and FHeap
  // gets six entries. The observers themselves are not kept alive by the snapshot.
  explicit TObserverSnapshotEh(const std::vector<T*>& Source) : FCount(Source.size()) {
    if (FCount <= InlineCount)
      std::copy(Source.begin(), Source.end(), FInline);
    else
      FHeap.assign(Source.begin(), Source.end());
  }
  // Picks the storage by the same FCount <= InlineCount test as the constructor, so begin and end
  // always point into the array that was filled; an empty snapshot gives begin() == end().
  T* const* begin() const { return FCount <= InlineCount ? FInline : FHeap.data(); }
  T* const* end() const { return begin() + FCount; }

private:
  // The inline capacity: a fifth observer moves the whole copy to the heap.
  static constexpr size_t InlineCount = 4;
  size_t FCount;
  // Only the first FCount entries are written; the rest stay uninitialized and are never read,
  // because end() stops at FCount.
  T* FInline[InlineCount];
  std::vector<T*> FHeap;
};

// =============================================================================================
// Enumerations

enum TDataValueVersionEh { dvvOldValueEh, dvvCurValueEh, dvvEditValueEh, dvvValueEh, dvvOldestValue, dvvRefreshValue };

// Five before/after pairs: record add, record change, record delete, whole-list change and marking
// a record for deletion. In each pair the -ing member comes first.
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

// The subtype enumerations, one per descriptor family, pick the exact field type within that
// family; each is published by its descriptor class.
enum TStringDataFieldTypesEh { fdtStringEh, fdtFixedCharEh, fdtWideStringEh, fdtGuidEh };
enum TNumericDataFieldTypesEh {
  fdtSmallintEh, fdtIntegerEh, fdtWordEh, fdtFloatEh, fdtCurrencyEh, fdtBCDEh, fdtAutoIncEh, fdtLargeintEh, fdtFMTBcdEh
};
enum TDateTimeDataFieldTypesEh { fdtDateEh, fdtTimeEh, fdtDateTimeEh };
enum TInterfaceDataFieldTypesEh { fdtInterfaceEh, fdtIDispatchEh };
enum TVariantDataFieldTypesEh { fdtVariant, fdtBytes, fdtVarBytes };
// A single member, so the timestamp descriptor's subtype can only ever read fdtTimeStampEh.
enum TSQLTimeStampDataFieldTypesEh { fdtTimeStampEh };

// =============================================================================================
// Field descriptors and the data structure

class TAutoIncrementEh : public TPersistent {
  // Only InitValue and Step are published. Their declared -1 defaults are the values the fields
  // start with, and CurValue has no published property.
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(int InitValue READ GetInitValue WRITE SetInitValue)
  Q_CLASSINFO("default:InitValue", "-1")
  Q_PROPERTY(int Step READ GetStep WRITE SetStep)
  Q_CLASSINFO("default:Step", "-1")
public:
  TAutoIncrementEh();
  void Assign(TPersistent* Source) override;

  int GetInitValue() const { return FInitValue; }
  void SetInitValue(int Value);
  int GetStep() const { return FStep; }
  void SetStep(int Value) { FStep = Value; }
  // CurValue and SetCurValue read and write FCurValue directly, with no check against InitValue or
  // Step.
  int CurValue() const { return FCurValue; }
  void SetCurValue(int Value) { FCurValue = Value; }

  int Promote();
  // Copies FInitValue into FCurValue: with InitValue 1, CurValue is 1 afterwards whatever it held
  // before.
  void Reset() { FCurValue = FInitValue; }

private:
  // All three start at -1, so a fresh object already has CurValue() == GetInitValue() without a
  // Reset.
  int FInitValue = -1;
  int FStep = -1;
  int FCurValue = -1;
};

class TMTDataFieldEh : public TComponent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String FieldName READ GetFieldName WRITE SetFieldName)
public:
  explicit TMTDataFieldEh(TComponent* AOwner = nullptr);
  ~TMTDataFieldEh() override;
  // Visible is always written, so that a hidden descriptor reads back hidden.
  Q_INVOKABLE bool IsVisibleStored() const { return true; }
  void Assign(TPersistent* Source) override;

  // Base defaults: size 0, left alignment, empty default expression and edit mask, display width
  // 50, not required, visible. The string descriptor overrides DefaultSize with 20.
  virtual int DefaultSize() const { return 0; }
  virtual TAlignment DefaultAlignment() const { return taLeftJustify; }
  virtual String DefValueForDefaultExpression() const { return String(); }
  // Uses the component name from GetName, not FFieldName, so label and field name can differ.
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
  // ftUnknown here. The typed subclasses override it, except the object reference descriptor,
  // which keeps ftUnknown.
  virtual TFieldType GetDataType() const { return ftUnknown; }

  // These setters store the value as given, with no range or consistency check. Only SetFieldName
  // and SetSize are defined out of line.
  virtual void SetAlignment(TAlignment Value) { FAlignment = Value; }
  virtual void SetAutoIncrement(bool Value) { FAutoIncrement = Value; }
  virtual void SetDefaultExpression(const String& Value) { FDefaultExpression = Value; }
  virtual void SetDisplayLabel(const String& Value) { FDisplayLabel = Value; }
  virtual void SetDisplayWidth(int Value) { FDisplayWidth = Value; }
  virtual void SetEditMask(const String& Value) { FEditMask = Value; }
  virtual void SetReadOnly(bool Value) { FReadOnly = Value; }
  virtual void SetRequired(bool Value) { FRequired = Value; }
  virtual void SetVisible(bool Value) { FVisible = Value; }
  virtual void SetFieldName(const String& Value);
  virtual void SetSize(int Value);

  // False in the base. The string and object reference descriptors answer true, and the variant
  // descriptor answers true only for fdtBytes and fdtVarBytes.
  virtual bool CanDinaSize() const { return false; }
  virtual TVarType GetVarDataType() const;
  virtual void AssignDataType(TFieldType DataType);
  virtual void AssignProps(TField* Field);

  int GetIndex() const;
  // The owning structure, held as a raw pointer; nullptr until SetDataStruct links it.
  TMTDataStructEh* DataStruct() const { return FDataStruct; }
  void SetDataStruct(TMTDataStructEh* Struct);
  String CreateUniqueName(const String& Base) const;
  void CheckInactive();
  qint64 FieldId() const { return FFieldId; }
  // True for descriptors whose values are object references (stored as they are, unconverted).
  bool HoldsObjects() const { return FHoldsObjects; }
  // For a descriptor of a container's new structure after CommitRestruct: the descriptor of the
  // same identity in the structure in force (nullptr for one added while restructuring, one
  // since gone, and any other descriptor).
  TMTDataFieldEh* PairedField() const;

  // Always true, so component streaming treats the descriptor as a child and resolves its parent
  // through GetParentComponent and SetParentComponent.
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  void ReadState(TReader* Reader) override;

private:
  // The structure and the container are friends so they can set private fields such as FFieldId
  // and FPairedIn, which have no public setter.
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
  // The stored size: 0 until set, and independent of DefaultSize.
  int FSize = 0;
  qint64 FFieldId = 0;
  TMTDataStructEh* FPairedIn = nullptr;  // the structure in force it was paired with

protected:
  // Protected so a subclass can set it; false for the base.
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

// String descriptor: publishes its subtype first, then the common display set, then FixedChar,
// Size and Transliterate. It is the only descriptor class here that publishes Size.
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
  explicit TMTStringDataFieldEh(TComponent* AOwner = nullptr);
  void Assign(TPersistent* Source) override;
  // The only DefaultSize override in this header: 20, against the base's 0.
  int DefaultSize() const override { return 20; }
  TFieldType GetDataType() const override;
  bool CanDinaSize() const override { return true; }
  void AssignDataType(TFieldType DataType) override;
  void AssignProps(TField* Field) override;

  TStringDataFieldTypesEh GetStringDataType() const { return FStringDataType; }
  void SetStringDataType(TStringDataFieldTypesEh Value) { FStringDataType = Value; }
  // FixedChar and StringDataType are stored separately and neither setter changes the other, so
  // fdtFixedCharEh and FixedChar true are two independent settings.
  bool GetFixedChar() const { return FFixedChar; }
  void SetFixedChar(bool Value) { FFixedChar = Value; }
  bool GetTransliterate() const { return FTransliterate; }
  void SetTransliterate(bool Value) { FTransliterate = Value; }

private:
  // Starts as a plain string subtype, not fixed-width and transliterated. FixedChar and
  // Transliterate match their declared class defaults.
  TStringDataFieldTypesEh FStringDataType = fdtStringEh;
  bool FFixedChar = false;
  bool FTransliterate = true;
};

// Numeric descriptor: the currency flag is published under the lower-case name currency, and
// MaxValue and MinValue are doubles that both start at 0.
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
  explicit TMTNumericDataFieldEh(TComponent* AOwner = nullptr);
  void Assign(TPersistent* Source) override;
  TFieldType GetDataType() const override;
  void AssignDataType(TFieldType DataType) override;
  void AssignProps(TField* Field) override;

  TNumericDataFieldTypesEh GetNumericDataType() const { return FNumericDataType; }
  void SetNumericDataType(TNumericDataFieldTypesEh Value) { FNumericDataType = Value; }
  String GetDisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& Value) { FDisplayFormat = Value; }
  String GetEditFormat() const { return FEditFormat; }
  void SetEditFormat(const String& Value) { FEditFormat = Value; }
  bool GetCurrency() const { return FCurrency; }
  void SetCurrency(bool Value) { FCurrency = Value; }
  double GetMaxValue() const { return FMaxValue; }
  void SetMaxValue(double Value) { FMaxValue = Value; }
  double GetMinValue() const { return FMinValue; }
  void SetMinValue(double Value) { FMinValue = Value; }
  int GetPrecision() const { return FPrecision; }
  void SetPrecision(int Value) { FPrecision = Value; }

private:
  // The default subtype is fdtSmallintEh, the first enumerator.
  TNumericDataFieldTypesEh FNumericDataType = fdtSmallintEh;
  String FDisplayFormat;
  String FEditFormat;
  bool FCurrency = false;
  double FMaxValue = 0;
  double FMinValue = 0;
  int FPrecision = 0;
};

// Date/time descriptor: subtype fdtDateEh by default and its own DisplayFormat, with no edit
// format, unlike the numeric descriptor.
class TMTDateTimeDataFieldEh : public TMTDataFieldEh {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TDateTimeDataFieldTypesEh DateTimeDataType READ GetDateTimeDataType WRITE SetDateTimeDataType)
  MT_COMMON_DISPLAY_SET
  Q_PROPERTY(String DisplayFormat READ GetDisplayFormat WRITE SetDisplayFormat)
public:
  explicit TMTDateTimeDataFieldEh(TComponent* AOwner = nullptr);
  void Assign(TPersistent* Source) override;
  TFieldType GetDataType() const override;
  void AssignDataType(TFieldType DataType) override;
  void AssignProps(TField* Field) override;

  TDateTimeDataFieldTypesEh GetDateTimeDataType() const { return FDateTimeDataType; }
  void SetDateTimeDataType(TDateTimeDataFieldTypesEh Value) { FDateTimeDataType = Value; }
  String GetDisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& Value) { FDisplayFormat = Value; }

private:
  TDateTimeDataFieldTypesEh FDateTimeDataType = fdtDateEh;
  String FDisplayFormat;
};

// Blob descriptor: GetDataType returns the BlobType property itself, so setting BlobType to
// another field type changes what the descriptor reports. It starts as ftBlob.
class TMTBlobDataFieldEh : public TMTDataFieldEh {
  Q_GADGET PUBLISHED_CLASS
  MT_COMMON_DISPLAY_SET
  Q_PROPERTY(TFieldType BlobType READ GetBlobType WRITE SetBlobType)
  Q_PROPERTY(bool GraphicHeader READ GetGraphicHeader WRITE SetGraphicHeader)
  Q_PROPERTY(bool Transliterate READ GetTransliterate WRITE SetTransliterate)
public:
  explicit TMTBlobDataFieldEh(TComponent* AOwner = nullptr);
  void Assign(TPersistent* Source) override;
  TFieldType GetDataType() const override { return FBlobType; }
  void AssignDataType(TFieldType DataType) override;
  void AssignProps(TField* Field) override;

  TFieldType GetBlobType() const { return FBlobType; }
  void SetBlobType(TFieldType Value) { FBlobType = Value; }
  bool GetGraphicHeader() const { return FGraphicHeader; }
  void SetGraphicHeader(bool Value) { FGraphicHeader = Value; }
  bool GetTransliterate() const { return FTransliterate; }
  void SetTransliterate(bool Value) { FTransliterate = Value; }

private:
  TFieldType FBlobType = ftBlob;
  bool FGraphicHeader = false;
  // Starts false, unlike the string descriptor's Transliterate, which starts true.
  bool FTransliterate = false;
};

// GetDataType always answers ftBoolean. DisplayValues is a plain string stored as given.
class TMTBooleanDataFieldEh : public TMTDataFieldEh {
  Q_GADGET PUBLISHED_CLASS
  MT_COMMON_DISPLAY_SET
  Q_PROPERTY(String DisplayValues READ GetDisplayValues WRITE SetDisplayValues)
public:
  explicit TMTBooleanDataFieldEh(TComponent* AOwner = nullptr);
  void Assign(TPersistent* Source) override;
  TFieldType GetDataType() const override { return ftBoolean; }
  void AssignDataType(TFieldType DataType) override;
  void AssignProps(TField* Field) override;
  String GetDisplayValues() const { return FDisplayValues; }
  void SetDisplayValues(const String& Value) { FDisplayValues = Value; }

private:
  String FDisplayValues;
};

// Interface descriptor: publishes the display properties with Required and Visible but no
// EditMask. It does not override AssignProps, so the base version applies.
class TMTInterfaceDataFieldEh : public TMTDataFieldEh {
  Q_GADGET PUBLISHED_CLASS
  MT_DISPLAY_PROPERTIES
  Q_PROPERTY(TInterfaceDataFieldTypesEh InterfaceDataType READ GetInterfaceDataType WRITE SetInterfaceDataType)
  Q_PROPERTY(bool Required READ GetRequired WRITE SetRequired)
  Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)
public:
  explicit TMTInterfaceDataFieldEh(TComponent* AOwner = nullptr);
  void Assign(TPersistent* Source) override;
  TFieldType GetDataType() const override;
  void AssignDataType(TFieldType DataType) override;
  TInterfaceDataFieldTypesEh GetInterfaceDataType() const { return FInterfaceDataType; }
  void SetInterfaceDataType(TInterfaceDataFieldTypesEh Value) { FInterfaceDataType = Value; }

private:
  TInterfaceDataFieldTypesEh FInterfaceDataType = fdtInterfaceEh;
};

// Variant descriptor: like the interface one, it publishes no EditMask. Its CanDinaSize depends on
// the subtype and is true only for the byte subtypes.
class TMTVariantDataFieldEh : public TMTDataFieldEh {
  Q_GADGET PUBLISHED_CLASS
  MT_DISPLAY_PROPERTIES
  Q_PROPERTY(TVariantDataFieldTypesEh VariantDataType READ GetVariantDataType WRITE SetVariantDataType)
  Q_PROPERTY(bool Required READ GetRequired WRITE SetRequired)
  Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)
public:
  explicit TMTVariantDataFieldEh(TComponent* AOwner = nullptr);
  void Assign(TPersistent* Source) override;
  TFieldType GetDataType() const override;
  bool CanDinaSize() const override { return FVariantDataType != fdtVariant; }
  void AssignDataType(TFieldType DataType) override;
  TVariantDataFieldTypesEh GetVariantDataType() const { return FVariantDataType; }
  void SetVariantDataType(TVariantDataFieldTypesEh Value) { FVariantDataType = Value; }

private:
  TVariantDataFieldTypesEh FVariantDataType = fdtVariant;
};

// Object reference descriptor: publishes only Alignment, DisplayLabel, DisplayWidth, Required and
// Visible, with no DefaultExpression or EditMask. It keeps the base GetDataType of ftUnknown.
class TMTRefObjectFieldEh : public TMTDataFieldEh {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TAlignment Alignment READ GetAlignment WRITE SetAlignment)
  Q_PROPERTY(String DisplayLabel READ GetDisplayLabel WRITE SetDisplayLabel)
  Q_PROPERTY(int DisplayWidth READ GetDisplayWidth WRITE SetDisplayWidth)
  Q_PROPERTY(bool Required READ GetRequired WRITE SetRequired)
  Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)
public:
  explicit TMTRefObjectFieldEh(TComponent* AOwner = nullptr);
  bool CanDinaSize() const override { return true; }
  void AssignDataType(TFieldType DataType) override;
};

// Timestamp descriptor: its subtype has one possible value, so the getter answers that constant
// and the setter discards its argument. GetDataType is always ftTimeStamp.
class TMTSQLTimeStampDataFieldEh : public TMTDataFieldEh {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TSQLTimeStampDataFieldTypesEh SQLTimeStampDataFieldType READ GetSQLTimeStampDataFieldType WRITE SetSQLTimeStampDataFieldType)
  MT_COMMON_DISPLAY_SET
  Q_PROPERTY(String DisplayFormat READ GetDisplayFormat WRITE SetDisplayFormat)
public:
  explicit TMTSQLTimeStampDataFieldEh(TComponent* AOwner = nullptr);
  void Assign(TPersistent* Source) override;
  TFieldType GetDataType() const override { return ftTimeStamp; }
  void AssignDataType(TFieldType DataType) override;
  void AssignProps(TField* Field) override;
  TSQLTimeStampDataFieldTypesEh GetSQLTimeStampDataFieldType() const { return fdtTimeStampEh; }
  void SetSQLTimeStampDataFieldType(TSQLTimeStampDataFieldTypesEh) {}
  String GetDisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& Value) { FDisplayFormat = Value; }

private:
  String FDisplayFormat;
};

// The "class of TMTDataFieldEh": a virtual constructor.
using TMTDataFieldClassEh = TMTDataFieldEh* (*)(TComponent* AOwner);
// Instantiating the template gives a TMTDataFieldClassEh for any descriptor class. For example,
// CreateDataFieldOf<TMTStringDataFieldEh> makes a string descriptor with AOwner passed to its
// constructor, and can be handed to TMTDataStructEh::CreateField.
template <class T>
TMTDataFieldEh* CreateDataFieldOf(TComponent* AOwner) { return new T(AOwner); }
// Descriptor class for a field type; nullptr for types that have none (ADT, arrays ...).
TMTDataFieldClassEh DefaultDataFieldClassForType(TFieldType DataType);
// The variant type code that every stored value of a field of this data type is converted to.
TVarType VarTypeForFieldType(TFieldType DataType);

// The ordered descriptors of a table: a descriptor's position in FList is its field index, the
// same index that selects a value in a record. GetChildOwner and GetChildParent both return this,
// so streamed descriptors come back owned by and parented to the structure.
class TMTDataStructEh : public TComponent {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TMTDataStructEh(TMemTableDataEh* AOwner);
  ~TMTDataStructEh() override;
  void Assign(TPersistent* Source) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  TComponent* GetChildOwner() override { return this; }
  TComponent* GetChildParent() override { return this; }

  // GetDataField indexes FList without a check, so Index must lie in 0..GetCount()-1.
  int GetCount() const { return static_cast<int>(FList.size()); }
  TMTDataFieldEh* GetDataField(int Index) const { return FList[Index]; }
  TMTDataFieldEh* CreateField(TMTDataFieldClassEh FieldClass);
  void InsertField(TMTDataFieldEh* Field);
  void RemoveField(TMTDataFieldEh* Field);
  void CheckFieldName(const String& FieldName);
  TMTDataFieldEh* FindField(const String& FieldName) const;
  TMTDataFieldEh* FieldByName(const String& FieldName) const;
  int FieldIndex(const String& FieldName) const;
  std::vector<int> FieldsIndex(const String& FieldNames) const;
  void GetFieldList(std::vector<TMTDataFieldEh*>* List, const String& FieldNames) const;
  void Clear();
  void BuildStructFromFieldDefs(TFieldDefs* FieldDefs);
  void BuildStructFromFields(TFields* Fields);
  void BuildFieldDefsFromStruct(TFieldDefs* FieldDefs);
  TMemTableDataEh* MemTableData() const { return FMemTableData; }

private:
  friend class TMTDataFieldEh;
  friend class TMemTableDataEh;
  // The container passed to the constructor.
  TMemTableDataEh* FMemTableData;
  std::vector<TMTDataFieldEh*> FList;
  // A per-structure counter, 64-bit like a descriptor's FFieldId, starting at 0.
  qint64 FFieldIdCounter = 0;
};

// =============================================================================================
// Records, record lists and observers

class TUpdateErrorEh : public TObject {
public:
  // Takes ownership of E: the destructor deletes it, so the caller must not delete it as well.
  explicit TUpdateErrorEh(Exception* E) : FException(E) {}
  ~TUpdateErrorEh() override { delete FException; }
  // Returns the owned exception without giving up ownership; it stays valid only while this object
  // lives.
  Exception* GetException() const { return FException; }

private:
  Exception* FException;
};

// The current values of a record: one per field, kept right behind the record object in the
// same block (TMemoryRecordEh::Create), so that a record is one allocation and its values are
// read without another indirection. Must stay the record's last member.
class alignas(2) TRecordValuesEh {
public:
  // FCount is fixed when the record block is made, and its 16-bit type limits it to 65535.
  int size() const { return FCount; }
  Variant& operator[](int I) { return Items()[I]; }
  const Variant& operator[](int I) const { return Items()[I]; }
  Variant* begin() { return Items(); }
  Variant* end() { return Items() + FCount; }
  const Variant* begin() const { return Items(); }
  const Variant* end() const { return Items() + FCount; }
  // Copies the values out, so later changes to the record do not reach the returned vector.
  std::vector<Variant> ToVector() const { return std::vector<Variant>(begin(), end()); }
  // The count never changes: values the source lacks become Null, extra source values are
  // dropped.
  TRecordValuesEh& operator=(const TRecordValuesEh& Source);
  TRecordValuesEh& operator=(const std::vector<Variant>& Source);
  TRecordValuesEh& operator=(std::vector<Variant>&& Source);

private:
  friend class TMemoryRecordEh;
  // Private and reachable only by the friend TMemoryRecordEh, so a TRecordValuesEh exists only
  // inside a record block that has room for its values.
  TRecordValuesEh() = default;
  // Copying is deleted because Items() finds the values at this + 1: a copy stored anywhere else
  // would point at whatever memory follows it.
  TRecordValuesEh(const TRecordValuesEh&) = delete;
  // this + 1 is the first byte past this 2-byte object, where the Variant array lies. This holds
  // only while the object is the record's last member.
  Variant* Items() { return reinterpret_cast<Variant*>(this + 1); }
  const Variant* Items() const { return reinterpret_cast<const Variant*>(this + 1); }
  // 16-bit, which is why TMemoryRecordEh::MaxValueCount is 65535. With alignas(2) it fits into the
  // record's last 4 bytes beside the bit-fields before it.
  std::uint16_t FCount = 0;
};

// One record: its current values stored inline after the object, an extras block made on need, its
// position in the list, an update status for cached updates and an edit state.
class TMemoryRecordEh : public TObject {
public:
  // A new record (state new) of the list with Count values, all Null, in one block. A record
  // holds at most MaxValueCount values.
  static TMemoryRecordEh* Create(TRecordsListEh* List, int Count);
  // The largest value the 16-bit count of TRecordValuesEh can hold.
  static constexpr int MaxValueCount = 65535;
  // A class-level operator delete, so deleting a record releases the single block that holds both
  // the record and its values.
  static void operator delete(void* Block);
  ~TMemoryRecordEh() override;
  // Copying is deleted because the values live behind the object in the same block, so a copy
  // would not carry them.
  TMemoryRecordEh(const TMemoryRecordEh&) = delete;
  TMemoryRecordEh& operator=(const TMemoryRecordEh&) = delete;

  // Checks with the records list that nothing holds the record any more, then destroys it.
  // Raises (and keeps the record) while it is still in one of the list's lists.
  void Free();

  // Version picks which copy of the value is read (old, current, edit and so on); the result is
  // returned by value.
  Variant GetDataValue(int FieldIndex, TDataValueVersionEh Version) const;
  void SetDataValue(int FieldIndex, TDataValueVersionEh Version, const Variant& Value);
  Variant GetDataValues(const String& FieldNames, TDataValueVersionEh Version) const;
  void SetDataValues(const String& FieldNames, TDataValueVersionEh Version, const Variant& Value);
  Variant GetDataIndexValues(const std::vector<int>& Indexes, TDataValueVersionEh Version) const;
  void SetDataIndexValues(const std::vector<int>& Indexes, TDataValueVersionEh Version, const Variant& Value);

  void Edit();
  void Post();
  void Cancel();
  void MergeChanges();
  void RevertRecord();
  void RefreshRecord(TMemoryRecordEh* Source);

  // -1 while the record is in no list; GetAttached tests exactly that.
  int GetIndex() const { return FIndex; }
  void SetIndex(int Value);
  bool GetAttached() const { return FIndex != -1; }
  TUpdateStatus GetUpdateStatus() const { return FUpdateStatus; }
  // Writes the 4-bit field directly, without touching the records list's delta or deleted lists.
  void SetUpdateStatus(TUpdateStatus Value) { FUpdateStatus = Value; }
  TMemoryRecordEditStateEh EditState() const { return FEditState; }
  bool EditChanged() const { return FEditChanged; }
  TMTDataStructEh* GetDataStruct() const;
  TRecordsListEh* RecordsList() const { return FRecordsList; }
  // 0 until set; the records list's FNextHashCode starts at 1.
  quint32 HashCode() const { return FHashCode; }
  // Both answer false while FExtras is absent, so a plain record reports neither old nor edit
  // values without allocating the block.
  bool HasOldValues() const { return OldValues() != nullptr; }
  bool HasEditValues() const { return EditValues() != nullptr; }
  // nullptr when the record has no old values; otherwise the pointer points into the extras block
  // and is valid only while the record keeps them.
  const std::vector<Variant>* OldData() const { return OldValues(); }
  // nullptr when no extras block exists.
  TUpdateErrorEh* UpdateError() const { return FExtras ? FExtras->UpdateError : nullptr; }
  void SetUpdateError(TUpdateErrorEh* Value);
  int ChangeLogIndex() const { return FChangeLogIndex; }

  // Current values, one per field in structure order. Read directly by comparisons that must be
  // fast (sorting, index keys); writes go through SetDataValue or the records list.
  const Variant& Value(int FieldIndex) const { return FData[FieldIndex]; }
  // The count fixed when the record was made, which can differ from the structure's current field
  // count.
  int ValueCount() const { return FData.size(); }
  TRecordValuesEh& Data() { return FData; }
  const TRecordValuesEh& Data() const { return FData; }

private:
  friend class TRecordsListEh;
  // Private: code outside the class gets records from Create, and only the friend TRecordsListEh
  // can also reach this constructor.
  explicit TMemoryRecordEh(TRecordsListEh* List);
  void CheckIndex(int FieldIndex) const;
  Variant* ValueSlot(int FieldIndex, TDataValueVersionEh Version);
  Variant ConvertForField(int FieldIndex, const Variant& Value) const;

  // Old values (cached updates), pre-edit values and the update error exist for few records at
  // a time: they share one block made on first need, so that a plain record stays small.
  struct TExtrasEh {
    // Each vector is allocated on its own, so a block may hold old values without edit values, or
    // the reverse.
    std::unique_ptr<std::vector<Variant>> OldData;
    std::unique_ptr<std::vector<Variant>> EditData;
    TUpdateErrorEh* UpdateError = nullptr;
  };
  // Both read through FExtras and answer nullptr when no block exists, so callers need no separate
  // test.
  std::vector<Variant>* OldValues() const { return FExtras ? FExtras->OldData.get() : nullptr; }
  std::vector<Variant>* EditValues() const { return FExtras ? FExtras->EditData.get() : nullptr; }
  TExtrasEh& Extras();
  void ReleaseOldValues();
  void ReleaseEditValues();
  void TrimExtras();

  // Released together with the record through unique_ptr.
  std::unique_ptr<TExtrasEh> FExtras;
  // The list passed to Create.
  TRecordsListEh* FRecordsList;
  quint32 FHashCode = 0;
  // -1 means the record is in no list (GetAttached is false).
  int FIndex = -1;
  int FChangeLogIndex = -1;
  // The status, the edit state, the edit flag and the value count share the last 4 bytes, so
  // that a record takes 40 bytes before its values.
  TUpdateStatus FUpdateStatus : 4 = usUnmodified;
  // Starts as mesNewEh, matching the rule that a record starts as new.
  TMemoryRecordEditStateEh FEditState : 4 = mesNewEh;
  bool FEditChanged : 1 = false;
  TRecordValuesEh FData;  // last: the values follow it
};

using TCompareRecordsProcEh =
    std::function<int(TObject* Context, TMemoryRecordEh* Rec1, TMemoryRecordEh* Rec2, TObject* ParamSort)>;

// The records' quicksort: middle element as pivot, scans from both ends, not stable.
void QuickSortRecordsEh(std::vector<TMemoryRecordEh*>& List, int L, int R, const TCompareRecordsProcEh& Compare,
                        TObject* ParamSort, TObject* Context);

// The records of one container in list order (FRecList), with two further lists for cached
// updates: FDeltaList for changed records and FDeletedList for deleted ones.
class TRecordsListEh : public TComponent {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TRecordsListEh(TMemTableDataEh* AMemTableData);
  ~TRecordsListEh() override;
  void DefineProperties(TFiler* Filer) override;

  TMemoryRecordEh* NewRecord();
  int AddRecord(TMemoryRecordEh* Rec);
  int InsertRecord(int Index, TMemoryRecordEh* Rec);
  int FetchRecord(TMemoryRecordEh* Rec);
  void DeleteRecord(int Index);
  void PersistDeleteRecord(int Index);
  void PersistRemoveRecord(int Index);
  void Delete(int Index);
  void Move(int CurIndex, int NewIndex);
  int IndexOf(TMemoryRecordEh* Rec) const;
  // No bounds check: Index must lie in 0..GetCount()-1.
  TMemoryRecordEh* GetRec(int Index) const { return FRecList[Index]; }
  void SetRec(int Index, TMemoryRecordEh* Rec);
  Variant GetValue(int RecNo, int ValNo) const;
  void SetValue(int RecNo, int ValNo, const Variant& Value);
  int GetCount() const { return static_cast<int>(FRecList.size()); }
  bool IsEmpty() const { return FRecList.empty(); }
  int GeRecValCount() const;
  TMTDataStructEh* GetDataStruct() const;
  TMemTableDataEh* MemTableData() const { return FMemTableData; }
  // A read-only reference to the list itself, not a copy, so it changes as records are added or
  // removed.
  const std::vector<TMemoryRecordEh*>& Records() const { return FRecList; }
  void Clear();

  // Cached updates are off by default here, while a records view starts with them on.
  bool GetCachedUpdates() const { return FCachedUpdates; }
  void SetCachedUpdates(bool Value);
  bool HasCachedChanges() const;
  const std::vector<TMemoryRecordEh*>& DeltaList() const { return FDeltaList; }
  const std::vector<TMemoryRecordEh*>& DeletedList() const { return FDeletedList; }
  void CancelUpdates();
  void MergeChangeLog();
  void CleanupChangedRecs();
  void FreeDeletedRecords();
  void RevertRecord(int Index);
  void RefreshRecord(int Index, TMemoryRecordEh* FromRec);
  void ApplyUpdateFor(TMemoryRecordEh* Rec, TUpdateStatus UpdateStatus);
  void ApplyUpdates(TMemTableDataEh* AMemTableData);
  void SortData(const TCompareRecordsProcEh& CompareProc, TObject* ParamSort, TObject* Context);
  void ReIndexRecs(int FromIndex, int ToIndex);

  virtual void Notify(TMemoryRecordEh* Rec, int Index, TRecordsListNotification Action);
  virtual void RecordMoved(TMemoryRecordEh* Rec, int OldIndex, int NewIndex);
  // BeginUpdate only counts. Each call must be balanced by one EndUpdate, and UpdateCount reports
  // the current depth.
  virtual void BeginUpdate() { FUpdateCount++; }
  virtual void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }
  void CheckForDestroyRecord(TMemoryRecordEh* Rec) const;

  TMTIndexesEh* IndexesItems() const { return FIndexes; }

  // The stored rows: a list of records, each a list of one value per field (value tags of the
  // component stream), kept as the binary property "Data".
  void ReadData(TStream* Stream);
  void WriteData(TStream* Stream);

private:
  friend class TMemoryRecordEh;
  void AddToChangeLog(TMemoryRecordEh* Rec);
  void RemoveFromChangeLog(TMemoryRecordEh* Rec);
  int InternalAdd(int Index, TMemoryRecordEh* Rec, bool Append, bool Fetching);

  std::vector<TMemoryRecordEh*> FDeletedList;
  std::vector<TMemoryRecordEh*> FDeltaList;
  TMTIndexesEh* FIndexes;
  bool FCachedUpdates = false;
  TMemTableDataEh* FMemTableData;
  // Starts at 1, one above a fresh record's FHashCode of 0.
  quint32 FNextHashCode = 1;
  std::vector<TMemoryRecordEh*> FRecList;
  // Depth of open BeginUpdate calls; 0 outside any update.
  int FUpdateCount = 0;
};

// A data object an observer can listen to: a container or a records view.
class TRecordsListNotificatorEh : public TComponent {
  // An observer of a data object (a container or a view). The On* members are optional callbacks
  // beside the virtual handlers. RecordAdded, RecordChanged, RecordDeleted and RecordListChanged
  // do nothing unless overridden.
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TRecordsListNotificatorEh(TComponent* AOwner = nullptr);
  ~TRecordsListNotificatorEh() override;

  // OnDataEvent and OnAfterDataEvent share one signature: the record, its index and the kind of
  // notification.
  std::function<void(TMemoryRecordEh* Rec, int Index, TRecordsListNotification Action)> OnAfterDataEvent;
  std::function<void(TMemTableDataEh* AMemTableData)> OnApplyUpdates;
  std::function<void(TMemoryRecordEh* Rec, int Index, TRecordsListNotification Action)> OnDataEvent;
  // Takes a requested count and returns an int, matching the FetchRecords signature.
  std::function<int(int Count)> OnFetchRecords;
  std::function<void(TMemoryRecordEh* Rec, int OldIndex, int NewIndex)> OnRecordMoved;

  void SetMemTableData(TMemTableDataEh* Value);
  TMemTableDataEh* GetMemTableData() const { return FMemTableData; }
  void SetDataObject(TComponent* Value);
  TComponent* GetDataObject() const { return FDataObject; }

  virtual int FetchRecords(int Count);
  virtual void AfterDataEvent(TMemoryRecordEh* Rec, int Index, TRecordsListNotification Action);
  virtual void DataEvent(TMemoryRecordEh* Rec, int Index, TRecordsListNotification Action);
  virtual void RecordAdded(TMemoryRecordEh*, int) {}
  virtual void RecordChanged(TMemoryRecordEh*, int) {}
  virtual void RecordDeleted(TMemoryRecordEh*, int) {}
  virtual void RecordListChanged() {}
  virtual void RecordMoved(TMemoryRecordEh* Rec, int OldIndex, int NewIndex);
  virtual void ApplyUpdates(TMemTableDataEh* AMemTableData);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  static void Attach(TComponent* Object, TRecordsListNotificatorEh* N);
  static void Detach(TComponent* Object, TRecordsListNotificatorEh* N);
  // Both start as nullptr, so the observer is attached to nothing until SetMemTableData or
  // SetDataObject is called.
  TMemTableDataEh* FMemTableData = nullptr;
  TComponent* FDataObject = nullptr;
};

// =============================================================================================
// The container

class TMemTableDataEh : public TComponent {
  // The container ties together the structure in force, the structure built during a restructure,
  // the records list, the auto-increment settings and the registered observers. The accessors are
  // virtual so TMemTableDataShadowEh can answer with its source's structure. Code that must also
  // serve a shadow should call GetDataStruct rather than read FDataStruct.
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TMemTableDataEh(TComponent* AOwner = nullptr);
  ~TMemTableDataEh() override;
  void DefineProperties(TFiler* Filer) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void ReadState(TReader* Reader) override;

  virtual TAutoIncrementEh* GetAutoIncrement() const { return FAutoIncrement; }
  virtual TMTDataStructEh* GetDataStruct() const { return FDataStruct; }
  virtual TRecordsListEh* GetRecordsList() const { return FRecordsList; }
  // AddNotificator is virtual but RemoveNotificator is not, so a subclass can change how observers
  // are added but not how they are removed.
  virtual void AddNotificator(TRecordsListNotificatorEh* N);
  void RemoveNotificator(TRecordsListNotificatorEh* N);
  virtual void ApplyUpdates(TMemTableDataEh* AMemTableData);
  // Empty here; it does anything only in an override.
  virtual void CheckInactive() {}
  virtual void Notify(TMemoryRecordEh* Rec, int Index, TRecordsListNotification Action);
  virtual void RecordMoved(TMemoryRecordEh* Rec, int OldIndex, int NewIndex);
  virtual void SetAutoIncrement(TAutoIncrementEh* Value);
  virtual void SetAutoIncValue(TMemoryRecordEh* Rec);
  virtual void StructChanged();
  virtual TMTDataStructEh* BeginRestruct();
  virtual int FetchRecords(int Count);
  virtual void CancelRestruct();
  virtual void CommitRestruct();
  virtual void DestroyTable();

  // Tests the field count, not the record count: a container with two fields and no records
  // answers false, while one with no fields answers true.
  bool GetIsEmpty() const { return GetDataStruct()->GetCount() == 0; }
  bool RestructMode() const { return FRestructMode; }
  // The structure BeginRestruct handed out (empty outside a restructure after a cancel).
  TMTDataStructEh* NewDataStruct() const { return FNewDataStruct; }
  const std::vector<TRecordsListNotificatorEh*>& Notificators() const { return FNotificators; }

private:
  // TAutoIncrementEh publishes only InitValue and Step, so its current value has no published
  // property and needs this reader and writer of a defined property.
  void ReadAutoIncCurValue(TReader* Reader);
  void WriteAutoIncCurValue(TWriter* Writer);

  TMTDataStructEh* FDataStruct;
  TMTDataStructEh* FNewDataStruct;
  TRecordsListEh* FRecordsList;
  TAutoIncrementEh* FAutoIncrement;
  std::vector<TRecordsListNotificatorEh*> FNotificators;
  std::vector<int> FAutoIncList;
  // False outside a restructure.
  bool FRestructMode = false;
};

// A container over a source container, carrying one record to the update machinery: same
// structure, own empty records list.
class TMemTableDataShadowEh : public TMemTableDataEh {
  // A shadow answers GetDataStruct with its source's structure, so both read values by the same
  // field positions. Its SetAutoIncValue does nothing, so records passing through it keep their
  // auto-increment values.
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TMemTableDataShadowEh(TMemTableDataEh* Source);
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
  // An index entry holds the record's key and its position in the records list (ListIndex), not a
  // record pointer, so entries are tied to list positions.
  TIndexItemEh(const Variant& AKey, int AListIndex) : Key(AKey), ListIndex(AListIndex) {}
  Variant Key;
  int ListIndex;
};

// One key index over the fields named in FFields: a vector of items with a parallel array of key
// codes. It receives record changes through RLDataEvent and RecordMoved.
class TMTIndexEh : public TCollectionItem {
  Q_GADGET PUBLISHED_CLASS
public:
  // Made either as a collection item or directly over a records list.
  explicit TMTIndexEh(TCollection* Collection);
  explicit TMTIndexEh(TRecordsListEh* RecordsList);
  ~TMTIndexEh() override;

  bool GetActive() const { return FActive; }
  void SetActive(bool Value);
  String GetFields() const { return FFields; }
  void SetFields(const String& Value);
  bool GetPrimary() const { return FPrimary; }
  void SetPrimary(bool Value);
  bool GetUnical() const { return FUnical; }
  void SetUnical(bool Value);
  int Count() const { return static_cast<int>(FItems.size()); }
  TIndexItemEh* Items(int I) const { return FItems[I]; }
  Variant KeyValue(int I) const { return FItems[I]->Key; }
  void SetKeyValue(int I, const Variant& Value);
  TRecordsListEh* RecordsList() const;

  void ClearIndex();
  void RebuildIndex();
  void QuickSort(int L, int R);
  bool FindKeyValueIndex(const Variant& Key, int& Index) const;
  bool FindRecordIndexByKey(const Variant& Key, int& RecIndex) const;
  void FillMatchedKeyList(const Variant& Key, std::vector<TIndexItemEh*>& List) const;
  void FillMatchedRecsList(const Variant& Key, std::vector<TMemoryRecordEh*>& List) const;
  void RLDataEvent(TMemoryRecordEh* Rec, int Index, TRecordsListNotification Action);
  virtual void RecordMoved(TMemoryRecordEh* Rec, int OldIndex, int NewIndex);
  virtual void InsertIndexItemForValue(int Position, const Variant& Key, TIndexItemEh* Item);

private:
  Variant RecordKey(TMemoryRecordEh* Rec, TDataValueVersionEh Version) const;
  int FindItemForRecord(const Variant& Key, int ListIndex) const;
  void CheckUnique(const Variant& Key, int ExceptListIndex) const;
  void RemoveItemAt(int Position);
  // Records with status usDeleted are left out of the index; every other status is included.
  static bool InIndex(TMemoryRecordEh* Rec) { return Rec->GetUpdateStatus() != usDeleted; }
  void SortItems(int L, int R);
  void PutItem(int Position, TIndexItemEh* Item);
  void TakeItem(int Position);
  void RecodeKeys();
  bool FindByCode(const Variant& Key, int& Lo, int& Hi) const;

  std::vector<TIndexItemEh*> FItems;
  // Beside each item, its key's first characters packed into a number (KeyCodeEh), so that a
  // search settles most steps in one contiguous array; usable while every key has a code.
  std::vector<quint64> FCodes;
  int FUncodedKeys = 0;
  bool FActive = false;
  String FFields;
  std::vector<int> FFieldIndexes;
  Variant FOldKey;
  bool FPrimary = false;
  TRecordsListEh* FRecordsList = nullptr;
  bool FUnical = false;
};

// Add and Items return TMTIndexEh rather than a plain collection item.
class TMTIndexesEh : public TCollection {
public:
  explicit TMTIndexesEh(TRecordsListEh* RecordsList);
  TMTIndexEh* Add();
  TMTIndexEh* Items(int I) const;
  void RLDataEvent(TMemoryRecordEh* Rec, int Index, TRecordsListNotification Action);
  virtual void RecordMoved(TMemoryRecordEh* Rec, int OldIndex, int NewIndex);
  TMTIndexEh* GetIndexForFields(const String& Fields) const;
  TRecordsListEh* RecordsList() const { return FRecordsList; }

private:
  TRecordsListEh* FRecordsList;
};

// =============================================================================================
// Sort orders

class TOrderByItemEh : public TObject {
public:
  // FieldIndex is the position that FindFieldIndex resolved from the name in the sort text.
  TOrderByItemEh(int AFieldIndex, bool ADesc) : FieldIndex(AFieldIndex), Desc(ADesc) {}
  int FieldIndex;
  bool Desc;
};

// The ordered sort items of a parsed sort text. Owns its items.
class TOrderByList : public TObject {
public:
  TOrderByList() = default;
  ~TOrderByList() override;
  // Copying is deleted because the list owns its items: two lists would hold, and free, the same
  // pointers.
  TOrderByList(const TOrderByList&) = delete;
  TOrderByList& operator=(const TOrderByList&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  TOrderByItemEh* Items(int I) const { return FItems[I]; }
  // Takes ownership of Item, which is then freed with the list's other items.
  void Add(TOrderByItemEh* Item) { FItems.push_back(Item); }
  void Clear();
  // Virtual, so the view and tree lists below resolve names against their own owner.
  virtual int FindFieldIndex(const String& FieldName) const;
  // Parses a sort text (field [ASC|DESC], ...). Replaces the items only when the whole text
  // parsed; raises and keeps the previous items otherwise.
  void ParseOrderByStr(const String& OrderByStr);

private:
  std::vector<TOrderByItemEh*> FItems;
};

// Compares two records by the items of a sort order: Null and Empty first, then the variant
// ordering; a descending item negates its result.
int CompareRecordsByOrderEh(TMemoryRecordEh* Rec1, TMemoryRecordEh* Rec2, const TOrderByList* OrderBy);
// The value ordering of sorts: Null and Empty before every value and equal to each other.
int CompareSortValuesEh(const Variant& A, const Variant& B);

// Splits a sort text into tokens: "," and ";" alone, "[...]" without brackets, else up to a
// blank, "," or ";".
std::vector<String> OrderByTokensEh(const String& Text);

// Resolves sort field names through its view, which it does not own.
class TRecordsViewOrderByList : public TOrderByList {
public:
  explicit TRecordsViewOrderByList(TRecordsViewEh* View) : FView(View) {}
  int FindFieldIndex(const String& FieldName) const override;

private:
  TRecordsViewEh* FView;
};

// Resolves sort field names through its tree, which it does not own.
class TMemoryTreeListOrderByList : public TOrderByList {
public:
  explicit TMemoryTreeListOrderByList(TMemoryTreeListEh* Tree) : FTree(Tree) {}
  int FindFieldIndex(const String& FieldName) const override;

private:
  TMemoryTreeListEh* FTree;
};

// =============================================================================================
// The records tree

class TMemRecViewEh : public TBaseTreeNodeEh {
public:
  // A tree node for one record: Rec() casts the node's Data(), and the other accessors cast
  // base-class results. The static casts assume every node of the tree is a TMemRecViewEh.
  TMemRecViewEh() = default;
  ~TMemRecViewEh() override;
  TMemoryRecordEh* Rec() const { return static_cast<TMemoryRecordEh*>(Data()); }
  TMemRecViewEh* NodeItems(int I) const { return static_cast<TMemRecViewEh*>(GetItem(I)); }
  TMemoryTreeListEh* NodeOwner() const;
  TMemRecViewEh* NodeParent() const { return static_cast<TMemRecViewEh*>(Parent()); }
  int NodeLevel() const { return Level(); }
  int NodeIndex() const { return Index(); }
  int VisibleNodeIndex() const { return VisibleIndex(); }
  TMemRecViewEh* VisibleNodeItem(int I) const { return static_cast<TMemRecViewEh*>(GetVisibleItem(I)); }
  int NodesCount() const { return Count(); }
  int VisibleNodesCount() const { return VisibleCount(); }
  bool NodeHasChildren() const { return HasChildren(); }
  void SetNodeHasChildren(bool Value) { SetHasChildren(Value); }
  bool NodeExpanded() const { return Expanded(); }
  void SetNodeExpanded(bool Value) { SetExpanded(Value); }
  bool NodeVisible() const { return Visible(); }
  void SortByFields(const String& OrderByStr);
};

// The records tree of one view. FNodeOfRec maps a record to its node. FRowsList and
// FAccountableList are derived lists, and FRowsOutOfDate marks them stale. FOrphans collects
// top-level nodes until their parent arrives.
class TMemoryTreeListEh : public TTreeListEh {
public:
  explicit TMemoryTreeListEh(TRecordsViewEh* RecordsView);
  ~TMemoryTreeListEh() override;

  TMemRecViewEh* AddChild(const String& Name, TMemRecViewEh* Parent, TMemoryRecordEh* Rec);
  TMemRecViewEh* AddChildAtKey(const String& Name, const String& KeyFieldNames, const String& RefParentFieldNames,
                               TMemoryRecordEh* Rec);
  TMemRecViewEh* UpdateParent(TMemRecViewEh* Node, const String& KeyFieldNames, const String& RefParentFieldNames,
                              TMemoryRecordEh* Rec, bool ReIndex);
  TMemRecViewEh* GetNode(TMemRecViewEh* Parent, TMemoryRecordEh* Rec) const;
  TMemRecViewEh* GetNodeAtValue(TMemRecViewEh* Start, const String& FieldNames, const Variant& Value) const;
  TMemRecViewEh* GetParentNodeAtKey(TMemRecViewEh* Start, const String& KeyFieldNames, TMemoryRecordEh* Rec,
                                    const String& RefParentFieldNames) const;
  TMemRecViewEh* GetParentNodeAtKeyValue(TMemRecViewEh* Start, const String& KeyFieldNames, const Variant& Value,
                                         const String& RefParentFieldNames) const;
  TMemRecViewEh* GetParentNodeForRec(TMemoryRecordEh* Rec) const;
  TMemRecViewEh* GetParentNodeForRefValue(const Variant& Value) const;
  void GetChildNodesForKey(TMemRecViewEh* Start, const String& KeyFieldNames, std::vector<TMemRecViewEh*>& List,
                           TMemoryRecordEh* Rec, const String& RefParentFieldNames) const;
  int GetIndexForNode(TMemoryRecordEh* Rec, TMemRecViewEh* Parent) const;
  bool CheckReferenceLoop(TMemoryRecordEh* Rec, const Variant& RefValue) const;
  void GetRecordsList(std::vector<TMemoryRecordEh*>& List, TMemRecViewEh* Node, bool Recurse) const;
  void UpdateNodeState(TMemRecViewEh* Node, bool Recurse);
  void UpdateNodesState(TMemRecViewEh* Node);
  void SetChieldsVisible(TMemRecViewEh* Node, bool Visible, bool Recurse);
  virtual void SetChieldVisibleForVisibleParents(TMemRecViewEh* Node);
  void BuildVisibleItems();
  virtual TMemRecViewEh* GetVisibleItem(int Index);
  TMemRecViewEh* GetAccountableItem(int Index);
  int VisibleCount();
  int AccountableCount();
  String GetSortOrder() const { return FSortOrder; }
  void SetSortOrder(const String& Value);
  void SortData(const TCompareNodesEh& Compare, TObject* ParamSort, bool Recurse) override;
  virtual void Resort();
  int CompareTreeNodes(TBaseTreeNodeEh* Node1, TBaseTreeNodeEh* Node2, TObject* ParamSort) override;
  void MoveTo(TBaseTreeNodeEh* Node, TBaseTreeNodeEh* Destination, bool ReIndex, TNodeAttachModeEh Mode) override;

  TRecordsViewEh* RecordsView() const { return FRecordsView; }
  TMemRecViewEh* RootNode() const { return static_cast<TMemRecViewEh*>(Root()); }
  // Only sets the flag; this call rebuilds nothing.
  void MarkRowsOutOfDate() { FRowsOutOfDate = true; }
  void NodeDestroying(TMemRecViewEh* Node);
  TMemRecViewEh* NodeOfRecord(TMemoryRecordEh* Rec) const;

  bool DefaultNodeExpanded = false;
  bool DefaultNodeHasChildren = false;
  bool FullBuildCheck = true;
  bool FilterNodeIfParentVisible = true;

private:
  Variant KeyValuesOf(TMemoryRecordEh* Rec, const String& FieldNames) const;
  TMTIndexEh* ActiveIndexFor(const String& FieldNames) const;
  void UpdateOrphan(TMemRecViewEh* Node);
  bool FDestroying = false;

  std::vector<TMemRecViewEh*> FRowsList;
  std::vector<TMemRecViewEh*> FAccountableList;
  TRecordsViewEh* FRecordsView;
  std::vector<TMemRecViewEh*> FLastPath;
  // Starts true, so the rows list counts as stale before its first build.
  bool FRowsOutOfDate = true;
  String FSortOrder;
  TMemoryTreeListOrderByList* FOrderByList;
  // Keyed by record pointer, so each record maps to at most one node.
  std::unordered_map<TMemoryRecordEh*, TMemRecViewEh*> FNodeOfRec;
  std::vector<TMemRecViewEh*> FOrphans;  // top-level nodes whose parent was not there yet
};

// =============================================================================================
// Filter and aggregate expressions

enum TDataSetExprParserTypeEh { dsptFilterEh, dsptAggregateEh };

// A node of a parsed expression with its field (if it names one) resolved to a position in the
// table's structure once, so that evaluating a record looks nothing up.
struct TResolvedExprNodeEh {
  // Node points into the parser's FRoot tree and is not owned. FieldPos is -1 for a node that
  // names no field, and Args mirrors the node's arguments in order.
  const TExprNode* Node = nullptr;
  int FieldPos = -1;
  std::vector<TResolvedExprNodeEh> Args;
};

// Parses a filter or aggregate text into FRoot and resolves its fields into FResolved.
// IsCurRecordInFilter and CalcAggregateValue then evaluate that tree for a record or a view.
class TDataSetExprParserEh : public TObject {
public:
  TDataSetExprParserEh(TDataSet* DataSet, TDataSetExprParserTypeEh ParserType);
  ~TDataSetExprParserEh() override;
  void ParseExpression(const String& Expression);
  // True exactly when FRoot holds a tree.
  bool HasData() const { return FRoot != nullptr; }
  bool IsCurRecordInFilter(TMemoryRecordEh* Rec);
  Variant CalcAggregateValue(TRecordsViewEh* View);
  // Evaluation with neither a record nor a view: fields are read from the dataset by name.
  Variant Evaluate();
  TDataSetExprParserTypeEh ParserType() const { return FParserType; }
  TDataSet* DataSet() const { return FDataSet; }

private:
  friend struct TExprEvaluatorEh;
  TDataSet* FDataSet;
  TDataSetExprParserTypeEh FParserType;
  TFilterOptions FFilterOptions;
  // Shared ownership of the parsed tree. FResolved points into it, so the tree must outlive every
  // use of FResolved.
  std::shared_ptr<TExprNode> FRoot;
  TResolvedExprNodeEh FResolved;  // the tree of FRoot with the fields' structure positions
};

// The ordering (-1, 0, 1) a filter's relational operators give two stored values, answered
// directly for two numbers (integers, reals, dates) and, when TextsToo, two texts compared
// case-sensitively; false (Order untouched) for any pair that needs the general variant rules.
bool CompareFilterValuesEh(const Variant& A, const Variant& B, bool TextsToo, int& Order);

// The LIKE match of filter expressions ("%" any run, "_" one character).
bool ExprLikeEh(const String& Value, const String& Pattern, bool CaseInsensitive);

// =============================================================================================
// Record views and aggregates

class TMTAggregatesEh : public TCollection {
public:
  // The aggregates of one view; inactive (FActive false) until SetActive turns them on.
  explicit TMTAggregatesEh(TRecordsViewEh* AOwner);
  TMTAggregateEh* Add();
  TMTAggregateEh* GetItem(int I) const;
  TRecordsViewEh* GetOwnerView() const { return FOwnerView; }
  bool GetActive() const { return FActive; }
  void SetActive(bool Value);
  void Recalc();
  void Reset();
  TDataSet* DataSet() const;

private:
  TRecordsViewEh* FOwnerView;
  bool FActive = false;
};

class TMTAggregateEh : public TCollectionItem {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TMTAggregateEh(TCollection* Collection);
  ~TMTAggregateEh() override;
  void Assign(TPersistent* Source) override;
  String GetDisplayName() const override;
  bool GetActive() const { return FActive; }
  void SetActive(bool Value);
  String GetExpression() const { return FExpression; }
  void SetExpression(const String& Value);
  // Value and ResultType return the stored fields and compute nothing.
  Variant Value() const { return FValue; }
  TFieldType ResultType() const { return FResultType; }
  void Recalc();
  void Reset();
  TMTAggregatesEh* Aggregates() const;

private:
  bool FActive = false;
  String FExpression;
  // nullptr until a parser is made for the expression.
  TDataSetExprParserEh* FExprParser = nullptr;
  bool FPrepared = false;
  TFieldType FResultType = ftUnknown;
  TDataSet* FDataSet = nullptr;
  Variant FValue;
};

Variant CalcAggregateValue(TMTAggregateEh* Aggregate, TDataSet* DataSet, TRecordsViewEh* RecordsView);

// A filtered and sorted projection of a container's records that observes the container.
// FFilteredRecsList holds the visible records in view order, and FMemoryTreeList can also arrange
// them as a tree. The view has its own aggregates and its own observers.
class TRecordsViewEh : public TRecordsListNotificatorEh {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TRecordsViewEh(TDataSet* DataSet);
  ~TRecordsViewEh() override;

  // Optional owner callbacks; each is a std::function and stays empty until assigned.
  std::function<int(TObject* Context, TMemoryRecordEh* Rec1, TMemoryRecordEh* Rec2, TOrderByList* OrderBy)>
      OnCompareRecords;
  std::function<int(TBaseTreeNodeEh* Node1, TBaseTreeNodeEh* Node2, TObject* ParamSort)> OnCompareTreeNodes;
  std::function<TOrderByList*(const String& OrderByStr)> OnParseOrderByStr;
  std::function<bool(TMemoryRecordEh* Rec, int Index)> OnRecordInFilter;
  std::function<const std::vector<TMemoryRecordEh*>*()> OnGetPrefilteredList;
  std::function<void(TMemoryRecordEh* Rec, int Index, TRecordsListNotification Action)> OnViewDataEvent;
  std::function<void(TMemoryRecordEh* Rec, int OldIndex, int NewIndex)> OnViewRecordMoved;
  // Set by an owner whose OnCompareRecords compares the view's order items by their stored
  // values only (as CompareRecordsByOrderEh does): the view then sorts without calling it.
  bool OrderByValuesOnly = false;

  void DataEvent(TMemoryRecordEh* Rec, int Index, TRecordsListNotification Action) override;
  void RecordMoved(TMemoryRecordEh* Rec, int OldIndex, int NewIndex) override;

  virtual bool FilterRecord(TMemoryRecordEh* Rec, int Index);
  virtual void AddNotificator(TRecordsListNotificatorEh* N);
  void RemoveNotificator(TRecordsListNotificatorEh* N);
  virtual void Notify(TMemoryRecordEh* Rec, int Index, TRecordsListNotification Action);
  virtual void NotifyRecordMoved(TMemoryRecordEh* Rec, int OldIndex, int NewIndex);
  virtual void Resort();
  virtual void UpdateFields();

  int CompareRecords(TMemoryRecordEh* Rec1, TMemoryRecordEh* Rec2);
  int SearchRec(const std::vector<TMemoryRecordEh*>& List, TMemoryRecordEh* Rec);
  int SearchNewPos(const std::vector<TMemoryRecordEh*>& List, TMemoryRecordEh* Rec, int Hint);

  int GetCount();
  // Indexes the filtered list, not the records list, without a check: Index must lie in
  // 0..FilteredRecs().size()-1.
  TMemoryRecordEh* GetRec(int Index) const { return FFilteredRecsList[Index]; }
  TMemoryRecordEh* GetViewRecord(int Index);
  int ViewItemsCount();
  int AccountableItemsCount();
  TMemoryRecordEh* GetAccountableRecord(int Index);
  int IndexOf(TMemoryRecordEh* Rec);
  const std::vector<TMemoryRecordEh*>& FilteredRecs() const { return FFilteredRecsList; }

  TMemoryRecordEh* NewRecord();
  int AddRecord(TMemoryRecordEh* Rec);
  int InsertRecord(int Index, TMemoryRecordEh* Rec);
  void DeleteRecord(int Index);
  Variant GetValue(int RecNo, int ValNo);
  void SetValue(int RecNo, int ValNo, const Variant& Value);
  void SetRec(int Index, TMemoryRecordEh* Rec);
  const std::vector<Variant>* GetOldRecVals(int Index);
  void RevertRecord(int Index);
  void RefreshRecord(int Index, TMemoryRecordEh* Rec);
  void MergeChangeLog();
  void CancelUpdates();

  // Locking and unlocking count in FCachedUpdatesLockCount and must be paired.
  void LockCachedUpdates();
  void UnlockCachedUpdates();
  bool GetCachedUpdates() const { return FCachedUpdates; }
  void SetCachedUpdates(bool Value);
  // Only increments FFilterDisableCount. Each call must be paired with InstantEnableFilter, and
  // FilterDisableCount reports the depth.
  void InstantDisableFilter() { FFilterDisableCount++; }
  void InstantEnableFilter();

  String GetSortOrder() const { return FSortOrder; }
  void SetSortOrder(const String& Value);
  void SortData(TOrderByList* OrderBy, const TCompareRecordsProcEh& Compare, TObject* Context);
  TOrderByList* OrderByList() const { return FOrderByList; }
  TUpdateStatusSet GetStatusFilter() const { return FStatusFilter; }
  void SetStatusFilter(TUpdateStatusSet Value);
  bool GetViewAsTreeList() const { return FViewAsTreeList; }
  void SetViewAsTreeList(bool Value);
  String GetTreeViewKeyFieldName() const { return FTreeViewKeyFieldName; }
  void SetTreeViewKeyFieldName(const String& Value);
  String GetTreeViewRefParentFieldName() const { return FTreeViewRefParentFieldName; }
  void SetTreeViewRefParentFieldName(const String& Value);
  const std::vector<int>& TreeViewKeyFields() const { return FTreeViewKeyFields; }
  const std::vector<int>& TreeViewRefParentFields() const { return FTreeViewRefParentFields; }
  void RebuildMemoryTreeList();
  void ClearMemoryTreeList();
  void RefreshFilteredRecsList();
  TMemoryTreeListEh* MemoryTreeList() const { return FMemoryTreeList; }
  TMTAggregatesEh* Aggregates() const { return FAggregates; }
  TDataSet* DataSet() const { return FDataSet; }
  TRecordsListEh* RecordsList() const;
  TMTDataStructEh* DataStruct() const;
  int FilterDisableCount() const { return FFilterDisableCount; }
  Variant CalcAggrFieldFunc(const String& FieldName, const String& AggrFuncName);

private:
  void RecalcAggregates();
  bool SortBySingleText();
  bool SortBySingleNumber();
  void TreeDataEvent(TMemoryRecordEh* Rec, int Index, TRecordsListNotification Action);
  void AddRecToTree(TMemoryRecordEh* Rec);

  TMTAggregatesEh* FAggregates;
  // On by default, while the records list starts with cached updates off.
  bool FCachedUpdates = true;
  int FCachedUpdatesLockCount = 0;
  std::vector<TMemoryRecordEh*> FFilteredRecsList;
  TRecordsViewOrderByList* FOrderByList;
  String FSortOrder;
  String FTreeViewKeyFieldName;
  std::vector<int> FTreeViewKeyFields;
  String FTreeViewRefParentFieldName;
  std::vector<int> FTreeViewRefParentFields;
  bool FViewAsTreeList = false;
  std::vector<TRecordsListNotificatorEh*> FNotificators;
  TDataSet* FDataSet;
  int FFilterDisableCount = 0;
  TMemoryTreeListEh* FMemoryTreeList;
  // By default the view shows unmodified, modified and inserted records and leaves out usDeleted,
  // the same status the key indexes skip.
  TUpdateStatusSet FStatusFilter{usUnmodified, usModified, usInserted};
};
