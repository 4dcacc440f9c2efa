// Definitions that describe a dataset's structure apart from its TField objects: the field
// definitions (with child definitions for structured types, and the flattened FieldDefList),
// index definitions and aggregate definitions. All are collections, so they stream in form
// resources as `< item ... end >`.
#pragma once

#include "classes/Collection.h"
#include "db/DBTypes.h"
#include "system/Variant.h"

#include <QList>
#include <QStringList>

class TDataSet;
class TField;
class TFieldDefs;
class TStrings;

/// A collection item with a name (field, index and parameter definitions).
class TNamedItem : public TCollectionItem {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String Name READ GetName WRITE SetName)
public:
  explicit TNamedItem(TCollection* collection) : TCollectionItem(collection) {}
  String GetName() const { return FName; }
  /// Raises "Duplicate name '%s' in %s" when another item of the collection has the name.
  virtual void SetName(const String& value);
  String GetDisplayName() const override { return FName; }

protected:
  String FName;
};

/// A collection of named definitions that belongs to a dataset and knows whether it is up to
/// date with the dataset's structure.
class TDefCollection : public TOwnedCollection {
  Q_GADGET PUBLISHED_CLASS
public:
  TDefCollection(TDataSet* aDataSet, TPersistent* aOwner, TCollectionItemClass itemClass);
  TDataSet* GetDataSet() const { return FDataSet; }
  /// The item with that name (case-insensitive), or nullptr.
  TNamedItem* Find(const String& aName) const;
  int IndexOf(const String& aName) const;
  void GetItemNames(TStrings* list) const;
  QStringList ItemNames() const;
  bool GetUpdated() const { return FUpdated; }
  void SetUpdated(bool value) { FUpdated = value; }
  /// Called when a definition changes; the dataset's DefChanged and the owner hear of it.
  std::function<void(TObject*)> OnUpdate;

protected:
  void Update(TCollectionItem* item) override;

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
  explicit TFieldDef(TCollection* collection);
  TFieldDef(TFieldDefs* owner, const String& name, TFieldType dataType, int size, bool required, int fieldNo);
  ~TFieldDef() override;

  TFieldType GetDataType() const { return FDataType; }
  void SetDataType(TFieldType value);
  int GetSize() const { return FSize; }
  void SetSize(int value);
  int GetPrecision() const { return FPrecision; }
  void SetPrecision(int value);
  TFieldAttributes GetAttributes() const { return FAttributes; }
  void SetAttributes(TFieldAttributes value);
  bool GetRequired() const { return FAttributes.Contains(faRequired); }
  void SetRequired(bool value);
  bool GetInternalCalcField() const { return FInternalCalcField; }
  void SetInternalCalcField(bool value) { FInternalCalcField = value; }
  /// A column of no declared type whose values are all NULL: a persistent field of any type
  /// may read it (its DataType is what default fields get).
  bool GetFitsAnyField() const { return FFitsAnyField; }
  void SetFitsAnyField(bool value) { FFitsAnyField = value; }
  /// 1-based position among the dataset's top-level definitions unless set explicitly.
  int GetFieldNo() const;
  void SetFieldNo(int value) { FFieldNo = value; }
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
  TField* CreateField(TComponent* owner, const String& fieldName = String(), bool checkName = true);
  void Assign(TPersistent* source) override;

private:
  TFieldType FDataType = ftUnknown;
  int FSize = 0;
  int FPrecision = 0;
  int FFieldNo = 0;
  TFieldAttributes FAttributes;
  bool FInternalCalcField = false;
  bool FFitsAnyField = false;
  TFieldDefs* FChildDefs = nullptr;
};

class TFieldDefs : public TDefCollection {
  Q_GADGET PUBLISHED_CLASS
public:
  /// Definitions of ADataSet; AParentDef is the definition owning these child definitions.
  explicit TFieldDefs(TDataSet* aDataSet, TFieldDef* aParentDef = nullptr);
  TFieldDef* AddFieldDef();
  /// Adds a definition; raises "Duplicate field name '%s'" for a name already present.
  TFieldDef* Add(const String& name, TFieldType dataType, int size = 0, bool required = false);
  /// The definition of that name; raises "Field '%s' not found".
  TFieldDef* FindDef(const String& name) const;
  TFieldDef* Items(int index) const { return static_cast<TFieldDef*>(GetItem(index)); }
  TFieldDef* operator[](int index) const { return Items(index); }
  TFieldDef* ParentDef() const { return FParentDef; }
  /// Brings the definitions up to date from the dataset (InitFieldDefs) when not Updated.
  void Update();
  using TDefCollection::Update;
  bool GetHiddenFields() const { return FHiddenFields; }
  void SetHiddenFields(bool value) { FHiddenFields = value; }

private:
  TFieldDef* FParentDef;
  bool FHiddenFields = false;
};

/// Every field definition, children included, by full name ("Parent.Child").
class TFieldDefList : public TObject {
public:
  explicit TFieldDefList(TDataSet* aDataSet) : FDataSet(aDataSet) {}
  int Count() const;
  TFieldDef* FieldDefs(int index) const;
  String Strings(int index) const;
  TFieldDef* Find(const String& fullName) const;
  /// Raises "Field '%s' not found".
  TFieldDef* FieldByName(const String& fullName) const;
  /// Rebuilds the list from the dataset's FieldDefs.
  void Update();
  void SetUpdated(bool value) { FUpdated = value; }

private:
  void EnsureUpdated() const;
  void AddDefs(TFieldDefs* defs, const String& prefix);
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
  explicit TIndexDef(TCollection* collection) : TNamedItem(collection) {}
  String GetFields() const { return FFields; }
  void SetFields(const String& value);
  String GetExpression() const { return FExpression; }
  void SetExpression(const String& value);
  String GetDescFields() const { return FDescFields; }
  void SetDescFields(const String& value);
  String GetCaseInsFields() const { return FCaseInsFields; }
  void SetCaseInsFields(const String& value);
  int GetGroupingLevel() const { return FGroupingLevel; }
  void SetGroupingLevel(int value);
  String GetSource() const { return FSource; }
  void SetSource(const String& value) { FSource = value; }
  TIndexOptions GetOptions() const { return FOptions; }
  void SetOptions(TIndexOptions value);
  /// The fields the index is on: Fields, or Expression for an expression index.
  String FieldExpression() const { return FOptions.Contains(ixExpression) ? FExpression : FFields; }
  void Assign(TPersistent* source) override;

private:
  String FFields, FExpression, FDescFields, FCaseInsFields, FSource;
  int FGroupingLevel = 0;
  TIndexOptions FOptions;
};

class TIndexDefs : public TDefCollection {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TIndexDefs(TDataSet* aDataSet);
  TIndexDef* AddIndexDef();
  TIndexDef* Add(const String& name, const String& fields, TIndexOptions options);
  TIndexDef* Items(int index) const { return static_cast<TIndexDef*>(GetItem(index)); }
  TIndexDef* operator[](int index) const { return Items(index); }
  /// The index of that name; raises "Index '%s' not found".
  TIndexDef* FindIndex(const String& name) const;
  /// The first index whose leading fields are Fields (case-insensitive), or nullptr.
  TIndexDef* GetIndexForFields(const String& fields, bool caseInsensitive) const;
  /// As GetIndexForFields; raises "No index for fields '%s'" when there is none.
  TIndexDef* FindIndexForFields(const String& fields) const;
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
  explicit TAggregate(TCollection* collection) : TCollectionItem(collection) {}
  bool GetActive() const { return FActive; }
  void SetActive(bool value);
  String GetAggregateName() const { return FAggregateName; }
  void SetAggregateName(const String& value) { FAggregateName = value; }
  String GetExpression() const { return FExpression; }
  void SetExpression(const String& value);
  int GetGroupingLevel() const { return FGroupingLevel; }
  void SetGroupingLevel(int value);
  String GetIndexName() const { return FIndexName; }
  void SetIndexName(const String& value);
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool value) { FVisible = value; }
  String GetDisplayName() const override;
  TDataSet* DataSet() const;
  /// The aggregate's current value as its dataset computes it (Null while inactive).
  Variant Value() const;
  /// Set by the dataset that evaluates the aggregate.
  std::function<Variant(const TAggregate*)> OnGetValue;
  /// Opaque slot the evaluating dataset may use to keep its compiled expression.
  void* Handle = nullptr;
  TFieldType DataType = ftUnknown;
  void Assign(TPersistent* source) override;

private:
  bool FActive = false;
  String FAggregateName, FExpression, FIndexName;
  int FGroupingLevel = 0;
  bool FVisible = true;
};

class TAggregates : public TOwnedCollection {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TAggregates(TPersistent* owner, TDataSet* aDataSet = nullptr);
  TAggregate* Add();
  TAggregate* Items(int index) const { return static_cast<TAggregate*>(GetItem(index)); }
  TAggregate* operator[](int index) const { return Items(index); }
  /// The aggregate of that name (case-insensitive), or nullptr.
  TAggregate* Find(const String& name) const;
  int IndexOf(const String& name) const;
  TDataSet* DataSet() const { return FDataSet; }

private:
  TDataSet* FDataSet;
};
