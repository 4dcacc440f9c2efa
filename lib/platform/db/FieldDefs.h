// Definitions that describe a dataset's structure apart from its TField objects: the field
// definitions (with child definitions for structured types, and the flattened FieldDefList),
// index definitions and aggregate definitions. All are collections, so they stream in form
// resources as `< item ... end >`.
#pragma once

#include <QList>
#include <QStringList>

#include "classes/Collection.h"
#include "db/DBTypes.h"
#include "system/Variant.h"

class TDataSet;
class TField;
class TFieldDefs;
class TStrings;

/// A collection item with a name (field, index and parameter definitions).
class TNamedItem : public TCollectionItem {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String Name READ GetName WRITE SetName)
public:
  explicit TNamedItem(TCollection* Collection) : TCollectionItem(Collection) {}
  String GetName() const { return FName; }
  /// Raises "Duplicate name '%s' in %s" when another item of the collection has the name.
  virtual void SetName(const String& Value);
  String GetDisplayName() const override { return FName; }
  String Name() const { return FName; }

protected:
  String FName;
};

/// A collection of named definitions that belongs to a dataset and knows whether it is up to
/// date with the dataset's structure.
class TDefCollection : public TOwnedCollection {
  Q_GADGET PUBLISHED_CLASS
public:
  TDefCollection(TDataSet* ADataSet, TPersistent* AOwner, TCollectionItemClass ItemClass);
  TDataSet* DataSet() const { return FDataSet; }
  TDataSet* GetDataSet() const { return FDataSet; }
  /// The item with that name (case-insensitive), or nullptr.
  TNamedItem* Find(const String& AName) const;
  int IndexOf(const String& AName) const;
  void GetItemNames(TStrings* List) const;
  QStringList ItemNames() const;
  bool GetUpdated() const { return FUpdated; }
  bool Updated() const { return FUpdated; }
  void SetUpdated(bool Value) { FUpdated = Value; }
  /// Called when a definition changes; the dataset's DefChanged and the owner hear of it.
  std::function<void(TObject*)> OnUpdate;

protected:
  void Update(TCollectionItem* Item) override;

private:
  TDataSet* FDataSet;
  bool FUpdated = false;
};

// ==== field definitions ====

class TFieldDef : public TNamedItem {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(int Size READ GetSize WRITE SetSize)
  Q_PROPERTY(int Precision READ GetPrecision WRITE SetPrecision)
  Q_CLASSINFO("default:Size", "0")
  Q_CLASSINFO("default:Precision", "0")
public:
  explicit TFieldDef(TCollection* Collection);
  TFieldDef(TFieldDefs* Owner, const String& Name, TFieldType DataType, int Size, bool Required, int FieldNo);
  ~TFieldDef() override;

  TFieldType GetDataType() const { return FDataType; }
  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType Value);
  int GetSize() const { return FSize; }
  int Size() const { return FSize; }
  void SetSize(int Value);
  int GetPrecision() const { return FPrecision; }
  void SetPrecision(int Value);
  TFieldAttributes GetAttributes() const { return FAttributes; }
  void SetAttributes(TFieldAttributes Value);
  bool GetRequired() const { return FAttributes.Contains(faRequired); }
  void SetRequired(bool Value);
  bool GetInternalCalcField() const { return FInternalCalcField; }
  void SetInternalCalcField(bool Value) { FInternalCalcField = Value; }
  /// 1-based position among the dataset's top-level definitions unless set explicitly.
  int GetFieldNo() const;
  int FieldNo() const { return GetFieldNo(); }
  void SetFieldNo(int Value) { FFieldNo = Value; }
  /// Child definitions of structured types (ADT, array); created on first use.
  TFieldDefs* ChildDefs();
  bool HasChildDefs() const;
  /// The definition this one is a child of, or nullptr.
  TFieldDef* ParentDef() const;
  /// Name prefixed with the parents' names ("Address.City").
  String FullName() const;
  /// The field class the dataset uses for this definition's type.
  TFieldClass FieldClass() const;
  /// Creates the TField for this definition, owned by Owner, in the dataset's Fields.
  TField* CreateField(TComponent* Owner, const String& FieldName = String(), bool CheckName = true);
  void Assign(TPersistent* Source) override;

private:
  TFieldType FDataType = ftUnknown;
  int FSize = 0;
  int FPrecision = 0;
  int FFieldNo = 0;
  TFieldAttributes FAttributes;
  bool FInternalCalcField = false;
  TFieldDefs* FChildDefs = nullptr;
};

class TFieldDefs : public TDefCollection {
  Q_GADGET PUBLISHED_CLASS
public:
  /// Definitions of ADataSet; AParentDef is the definition owning these child definitions.
  explicit TFieldDefs(TDataSet* ADataSet, TFieldDef* AParentDef = nullptr);
  TFieldDef* AddFieldDef();
  /// Adds a definition; raises "Duplicate field name '%s'" for a name already present.
  TFieldDef* Add(const String& Name, TFieldType DataType, int Size = 0, bool Required = false);
  /// The definition of that name; raises "Field '%s' not found".
  TFieldDef* FindDef(const String& Name) const;
  TFieldDef* Items(int Index) const { return static_cast<TFieldDef*>(GetItem(Index)); }
  TFieldDef* operator[](int Index) const { return Items(Index); }
  TFieldDef* ParentDef() const { return FParentDef; }
  /// Brings the definitions up to date from the dataset (InitFieldDefs) when not Updated.
  void Update();
  using TDefCollection::Update;
  bool GetHiddenFields() const { return FHiddenFields; }
  void SetHiddenFields(bool Value) { FHiddenFields = Value; }

private:
  TFieldDef* FParentDef;
  bool FHiddenFields = false;
};

/// Every field definition, children included, by full name ("Parent.Child").
class TFieldDefList : public TObject {
public:
  explicit TFieldDefList(TDataSet* ADataSet) : FDataSet(ADataSet) {}
  int Count() const;
  TFieldDef* FieldDefs(int Index) const;
  String Strings(int Index) const;
  TFieldDef* Find(const String& FullName) const;
  /// Raises "Field '%s' not found".
  TFieldDef* FieldByName(const String& FullName) const;
  /// Rebuilds the list from the dataset's FieldDefs.
  void Update();
  void SetUpdated(bool Value) { FUpdated = Value; }

private:
  void EnsureUpdated() const;
  void AddDefs(TFieldDefs* Defs, const String& Prefix);
  TDataSet* FDataSet;
  mutable bool FUpdated = false;
  QList<TFieldDef*> FDefs;
  QStringList FNames;
};

// ==== index definitions ====

class TIndexDef : public TNamedItem {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String Fields READ GetFields WRITE SetFields)
  Q_PROPERTY(String Expression READ GetExpression WRITE SetExpression)
  Q_PROPERTY(String DescFields READ GetDescFields WRITE SetDescFields)
  Q_PROPERTY(String CaseInsFields READ GetCaseInsFields WRITE SetCaseInsFields)
  Q_PROPERTY(int GroupingLevel READ GetGroupingLevel WRITE SetGroupingLevel)
  Q_PROPERTY(String Source READ GetSource WRITE SetSource)
  Q_CLASSINFO("default:GroupingLevel", "0")
public:
  explicit TIndexDef(TCollection* Collection) : TNamedItem(Collection) {}
  String GetFields() const { return FFields; }
  void SetFields(const String& Value);
  String GetExpression() const { return FExpression; }
  void SetExpression(const String& Value);
  String GetDescFields() const { return FDescFields; }
  void SetDescFields(const String& Value);
  String GetCaseInsFields() const { return FCaseInsFields; }
  void SetCaseInsFields(const String& Value);
  int GetGroupingLevel() const { return FGroupingLevel; }
  void SetGroupingLevel(int Value);
  String GetSource() const { return FSource; }
  void SetSource(const String& Value) { FSource = Value; }
  TIndexOptions GetOptions() const { return FOptions; }
  void SetOptions(TIndexOptions Value);
  /// The fields the index is on: Fields, or Expression for an expression index.
  String FieldExpression() const { return FOptions.Contains(ixExpression) ? FExpression : FFields; }
  void Assign(TPersistent* Source) override;

private:
  String FFields, FExpression, FDescFields, FCaseInsFields, FSource;
  int FGroupingLevel = 0;
  TIndexOptions FOptions;
};

class TIndexDefs : public TDefCollection {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TIndexDefs(TDataSet* ADataSet);
  TIndexDef* AddIndexDef();
  TIndexDef* Add(const String& Name, const String& Fields, TIndexOptions Options);
  TIndexDef* Items(int Index) const { return static_cast<TIndexDef*>(GetItem(Index)); }
  TIndexDef* operator[](int Index) const { return Items(Index); }
  /// The index of that name; raises "Index '%s' not found".
  TIndexDef* FindIndex(const String& Name) const;
  /// The first index whose leading fields are Fields (case-insensitive), or nullptr.
  TIndexDef* GetIndexForFields(const String& Fields, bool CaseInsensitive) const;
  /// As GetIndexForFields; raises "No index for fields '%s'" when there is none.
  TIndexDef* FindIndexForFields(const String& Fields) const;
  /// Asks the dataset to refresh the definitions (UpdateIndexDefs).
  void Update();
  using TDefCollection::Update;
};

// ==== aggregate definitions ====

class TAggregates;

class TAggregate : public TCollectionItem {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool Active READ GetActive WRITE SetActive)
  Q_PROPERTY(String AggregateName READ GetAggregateName WRITE SetAggregateName)
  Q_PROPERTY(String Expression READ GetExpression WRITE SetExpression)
  Q_PROPERTY(int GroupingLevel READ GetGroupingLevel WRITE SetGroupingLevel)
  Q_PROPERTY(String IndexName READ GetIndexName WRITE SetIndexName)
  Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)
  Q_CLASSINFO("default:Active", "false")
  Q_CLASSINFO("default:GroupingLevel", "0")
  Q_CLASSINFO("default:Visible", "true")
public:
  explicit TAggregate(TCollection* Collection) : TCollectionItem(Collection) {}
  bool GetActive() const { return FActive; }
  void SetActive(bool Value);
  String GetAggregateName() const { return FAggregateName; }
  void SetAggregateName(const String& Value) { FAggregateName = Value; }
  String GetExpression() const { return FExpression; }
  void SetExpression(const String& Value);
  int GetGroupingLevel() const { return FGroupingLevel; }
  void SetGroupingLevel(int Value);
  String GetIndexName() const { return FIndexName; }
  void SetIndexName(const String& Value);
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  String GetDisplayName() const override;
  TDataSet* DataSet() const;
  /// The aggregate's current value as its dataset computes it (Null while inactive).
  Variant Value() const;
  /// Set by the dataset that evaluates the aggregate.
  std::function<Variant(const TAggregate*)> OnGetValue;
  /// Opaque slot the evaluating dataset may use to keep its compiled expression.
  void* Handle = nullptr;
  TFieldType DataType = ftUnknown;
  void Assign(TPersistent* Source) override;

private:
  bool FActive = false;
  String FAggregateName, FExpression, FIndexName;
  int FGroupingLevel = 0;
  bool FVisible = true;
};

class TAggregates : public TOwnedCollection {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TAggregates(TPersistent* Owner, TDataSet* ADataSet = nullptr);
  TAggregate* Add();
  TAggregate* Items(int Index) const { return static_cast<TAggregate*>(GetItem(Index)); }
  TAggregate* operator[](int Index) const { return Items(Index); }
  /// The aggregate of that name (case-insensitive), or nullptr.
  TAggregate* Find(const String& Name) const;
  int IndexOf(const String& Name) const;
  TDataSet* DataSet() const { return FDataSet; }

private:
  TDataSet* FDataSet;
};
