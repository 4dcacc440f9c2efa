// Field, index and aggregate definitions.
#include "db/FieldDefs.h"

#include "classes/Strings.h"
#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/DataSet.h"
#include "db/Fields.h"

// ==== TNamedItem / TDefCollection ====

void TNamedItem::SetName(const String& value) {
  // An unchanged name returns before the duplicate check and before any Changed notification.
  if (FName == value) return;
  auto* defs = dynamic_cast<TDefCollection*>(GetCollection());
  // The duplicate check runs only inside a TDefCollection and skips empty names. It also skips a
  // rename that differs from the current name only in case: "id" to "ID" passes even though
  // IndexOf would find the item itself.
  if (defs && !value.isEmpty() && value.compare(FName, Qt::CaseInsensitive) != 0 && defs->IndexOf(value) >= 0)
    DatabaseErrorFmt(DBConsts::SDBDuplicateName, {value, defs->ClassName()}, defs->GetDataSet());
  FName = value;
  // Changed reaches the collection's Update, which fires OnUpdate.
  Changed(false);
}

TDefCollection::TDefCollection(TDataSet* aDataSet, TPersistent* aOwner, TCollectionItemClass itemClass)
    : TOwnedCollection(aOwner, std::move(itemClass)), FDataSet(aDataSet) {}

TNamedItem* TDefCollection::Find(const String& aName) const {
  int i = IndexOf(aName);
  return i < 0 ? nullptr : static_cast<TNamedItem*>(GetItem(i));
}

// The search is linear and case-insensitive, and the first match wins, so names that differ only
// in case cannot both be found.
int TDefCollection::IndexOf(const String& aName) const {
  for (int i = 0; i < GetCount(); ++i)
    if (static_cast<TNamedItem*>(GetItem(i))->GetName().compare(aName, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QStringList TDefCollection::ItemNames() const {
  QStringList names;
  for (int i = 0; i < GetCount(); ++i) names << static_cast<TNamedItem*>(GetItem(i))->GetName();
  return names;
}

void TDefCollection::GetItemNames(TStrings* list) const {
  // A null list is ignored; otherwise the list is cleared first, so it holds only this
  // collection's names afterwards.
  if (!list) return;
  list->Clear();
  for (const String& name : ItemNames()) list->Add(name);
}

void TDefCollection::Update(TCollectionItem* item) {
  (void)item;
  // The changed item is not passed on; listeners get the collection itself as the sender for any
  // item's change.
  if (OnUpdate) OnUpdate(this);
}

// ==== TFieldDef ====

TFieldDef::TFieldDef(TCollection* collection) : TNamedItem(collection) {}

TFieldDef::TFieldDef(TFieldDefs* owner, const String& name, TFieldType dataType, int size, bool required,
                     int fieldNo)
    : TNamedItem(owner) {
  // Fields are set directly rather than through the setters. This means no duplicate check and a
  // single Changed at the end; Add does the name checks before calling this.
  FName = name;
  FDataType = dataType;
  FSize = size;
  FFieldNo = fieldNo;
  if (required) FAttributes.Include(faRequired);
  Changed(false);
}

TFieldDef::~TFieldDef() { delete FChildDefs; }

void TFieldDef::SetDataType(TFieldType value) {
  if (FDataType == value) return;
  FDataType = value;
  Changed(false);
}

void TFieldDef::SetSize(int value) {
  if (FSize == value) return;
  FSize = value;
  Changed(false);
}

void TFieldDef::SetPrecision(int value) {
  if (FPrecision == value) return;
  FPrecision = value;
  Changed(false);
}

void TFieldDef::SetAttributes(TFieldAttributes value) {
  if (FAttributes == value) return;
  FAttributes = value;
  Changed(false);
}

void TFieldDef::SetRequired(bool value) {
  TFieldAttributes a = FAttributes;
  if (value) a.Include(faRequired);
  else a.Exclude(faRequired);
  SetAttributes(a);
}

// A FieldNo of 0 or less falls back to the position, so the third definition in its collection
// reports 3.
int TFieldDef::GetFieldNo() const { return FFieldNo > 0 ? FFieldNo : GetIndex() + 1; }

TFieldDefs* TFieldDef::ChildDefs() {
  // Child definitions are created on first call and owned by this definition, which deletes them.
  // They take their dataset from the collection this definition sits in.
  if (!FChildDefs) {
    auto* owner = static_cast<TFieldDefs*>(GetCollection());
    FChildDefs = new TFieldDefs(owner ? owner->GetDataSet() : nullptr, this);
    // Changes in nested definitions are forwarded to the parent collection's OnUpdate, so one
    // listener hears changes at every depth. The owner pointer is captured when the children are
    // created.
    FChildDefs->OnUpdate = [owner](TObject* sender) {
      if (owner && owner->OnUpdate) owner->OnUpdate(sender);
    };
  }
  return FChildDefs;
}

bool TFieldDef::HasChildDefs() const { return FChildDefs && FChildDefs->GetCount() > 0; }

TFieldDef* TFieldDef::ParentDef() const {
  auto* owner = dynamic_cast<TFieldDefs*>(GetCollection());
  return owner ? owner->ParentDef() : nullptr;
}

String TFieldDef::FullName() const {
  TFieldDef* parent = ParentDef();
  // The name is built recursively through the parents, so City under Address under Customer gives
  // "Customer.Address.City".
  return parent ? parent->FullName() + QLatin1Char('.') + FName : FName;
}

TFieldClass TFieldDef::FieldClass() const {
  auto* owner = dynamic_cast<TFieldDefs*>(GetCollection());
  TDataSet* ds = owner ? owner->GetDataSet() : nullptr;
  // Without a dataset the default class for the type is used.
  return ds ? ds->GetFieldClass(FDataType) : DefaultFieldClass(FDataType);
}

namespace {

// Only these types take their Size from the definition in CreateField; for other types the field
// class's own size stands.
bool IsSizedType(TFieldType type) {
  switch (type) {
    case ftString: case ftFixedChar: case ftWideString: case ftFixedWideChar: case ftGuid:
    case ftBytes: case ftVarBytes: case ftBCD: case ftFMTBcd:
      return true;
    default:
      return false;
  }
}

}  // namespace

TField* TFieldDef::CreateField(TComponent* owner, const String& fieldName, bool checkName) {
  (void)checkName;  // the dataset checks the name when the field joins it
  auto* defs = dynamic_cast<TFieldDefs*>(GetCollection());
  TDataSet* ds = defs ? defs->GetDataSet() : nullptr;
  TFieldClass fieldClass = FieldClass();
  if (!fieldClass) DatabaseErrorFmt(DBConsts::SUnknownFieldType, {FName}, ds);
  // The field is created before any property is set. The try block below deletes it and rethrows
  // if a setter or the join to the dataset fails.
  TField* field = fieldClass(owner);
  try {
    // An empty fieldName means the full dotted name is used.
    field->SetFieldName(fieldName.isEmpty() ? FullName() : fieldName);
    if (IsSizedType(FDataType) && FSize > 0) field->SetSize(FSize);
    field->SetRequired(FAttributes.Contains(faRequired));
    if (FAttributes.Contains(faReadonly)) field->SetReadOnly(true);
    if (FInternalCalcField) field->SetFieldKind(fkInternalCalc);
    if (FPrecision > 0) {
      // Precision reaches only float and BCD fields; other field classes ignore it.
      if (auto* f = dynamic_cast<TFloatField*>(field)) f->SetPrecision(FPrecision);
      if (auto* b = dynamic_cast<TBCDField*>(field)) b->SetPrecision(FPrecision);
    }
    // The field joins the dataset last, after its name, size and flags are already set.
    if (ds) field->SetDataSet(ds);
  } catch (...) {
    delete field;
    throw;
  }
  return field;
}

void TFieldDef::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TFieldDef*>(source);
  // A source that is not a TFieldDef is left to the base class.
  if (!src) {
    TNamedItem::Assign(source);
    return;
  }
  FName = src->FName;
  FDataType = src->FDataType;
  FSize = src->FSize;
  FPrecision = src->FPrecision;
  FAttributes = src->FAttributes;
  FInternalCalcField = src->FInternalCalcField;
  // FitsAnyField is not copied: it tells of the source's values, and a copy holds values of its own.
  if (src->HasChildDefs()) ChildDefs()->Assign(src->FChildDefs);
  else if (FChildDefs) FChildDefs->Clear();
  Changed(false);
}

// ==== TFieldDefs ====

TFieldDefs::TFieldDefs(TDataSet* aDataSet, TFieldDef* aParentDef)
    : TDefCollection(aDataSet, aParentDef ? static_cast<TPersistent*>(aParentDef) : aDataSet,
                     TCollectionItemClass::Of<TFieldDef>()),
      FParentDef(aParentDef) {}

// The new definition is unnamed and unchecked; the caller names it afterwards.
TFieldDef* TFieldDefs::AddFieldDef() { return static_cast<TFieldDef*>(TCollection::Add()); }

TFieldDef* TFieldDefs::Add(const String& name, TFieldType dataType, int size, bool required) {
  // Empty and duplicate names (compared case-insensitively) are rejected before anything is
  // created.
  if (name.isEmpty()) DatabaseError(String::fromUtf8(DBConsts::SFieldNameMissing), GetDataSet());
  if (IndexOf(name) >= 0) DatabaseErrorFmt(DBConsts::SDuplicateFieldName, {name}, GetDataSet());
  // FieldNo 0 makes GetFieldNo use the position. The constructor inserts the new definition into
  // this collection through its TNamedItem base.
  return new TFieldDef(this, name, dataType, size, required, 0);
}

TFieldDef* TFieldDefs::FindDef(const String& name) const {
  auto* def = static_cast<TFieldDef*>(Find(name));
  // Unlike Find, this raises an error rather than returning nullptr.
  if (!def) DatabaseErrorFmt(DBConsts::SFieldNotFound, {name}, GetDataSet());
  return def;
}

void TFieldDefs::Update() {
  // InitFieldDefs runs only while the Updated flag is clear, and not at all without a dataset.
  // Clearing the flag with SetUpdated(false) makes the next Update reload.
  if (GetUpdated() || !GetDataSet()) return;
  GetDataSet()->InitFieldDefs();
  SetUpdated(true);
}

// ==== TFieldDefList ====

void TFieldDefList::AddDefs(TFieldDefs* defs, const String& prefix) {
  // The walk is depth-first with each parent listed before its children: Address, Address.City,
  // Address.Zip, then the next top-level definition.
  for (int i = 0; i < defs->GetCount(); ++i) {
    TFieldDef* def = defs->Items(i);
    String name = prefix.isEmpty() ? def->GetName() : prefix + QLatin1Char('.') + def->GetName();
    FDefs << def;
    FNames << name;
    // HasChildDefs is checked first so that ChildDefs is not created empty for leaf definitions.
    if (def->HasChildDefs()) AddDefs(def->ChildDefs(), name);
  }
}

void TFieldDefList::Update() {
  FDefs.clear();
  FNames.clear();
  if (FDataSet) AddDefs(FDataSet->GetFieldDefs(), String());
  FUpdated = true;
}

void TFieldDefList::EnsureUpdated() const {
  // Every const reader rebuilds lazily through here, which is why FUpdated is mutable.
  // SetUpdated(false) forces a rebuild on the next read.
  if (!FUpdated) const_cast<TFieldDefList*>(this)->Update();
}

int TFieldDefList::Count() const {
  EnsureUpdated();
  return FDefs.size();
}

TFieldDef* TFieldDefList::FieldDefs(int index) const {
  EnsureUpdated();
  // QList::value gives nullptr for an index out of range, and an empty string in Strings below.
  return FDefs.value(index);
}

String TFieldDefList::Strings(int index) const {
  EnsureUpdated();
  return FNames.value(index);
}

TFieldDef* TFieldDefList::Find(const String& fullName) const {
  EnsureUpdated();
  for (int i = 0; i < FNames.size(); ++i)
    if (FNames[i].compare(fullName, Qt::CaseInsensitive) == 0) return FDefs[i];
  return nullptr;
}

TFieldDef* TFieldDefList::FieldByName(const String& fullName) const {
  TFieldDef* def = Find(fullName);
  if (!def) DatabaseErrorFmt(DBConsts::SFieldNotFound, {fullName}, FDataSet);
  return def;
}

// ==== TIndexDef / TIndexDefs ====

void TIndexDef::SetFields(const String& value) {
  // Like every setter here, an equal value returns before Changed, so listeners hear only real
  // changes.
  if (FFields == value) return;
  FFields = value;
  Changed(false);
}

void TIndexDef::SetExpression(const String& value) {
  if (FExpression == value) return;
  FExpression = value;
  Changed(false);
}

void TIndexDef::SetDescFields(const String& value) {
  if (FDescFields == value) return;
  FDescFields = value;
  Changed(false);
}

void TIndexDef::SetCaseInsFields(const String& value) {
  if (FCaseInsFields == value) return;
  FCaseInsFields = value;
  Changed(false);
}

void TIndexDef::SetGroupingLevel(int value) {
  if (FGroupingLevel == value) return;
  FGroupingLevel = value;
  Changed(false);
}

void TIndexDef::SetOptions(TIndexOptions value) {
  if (FOptions == value) return;
  FOptions = value;
  Changed(false);
}

void TIndexDef::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TIndexDef*>(source);
  if (!src) {
    TNamedItem::Assign(source);
    return;
  }
  FName = src->FName;
  FFields = src->FFields;
  FExpression = src->FExpression;
  FDescFields = src->FDescFields;
  FCaseInsFields = src->FCaseInsFields;
  FSource = src->FSource;
  FGroupingLevel = src->FGroupingLevel;
  FOptions = src->FOptions;
  Changed(false);
}

// Index definitions belong directly to the dataset and have no parent definition.
TIndexDefs::TIndexDefs(TDataSet* aDataSet) : TDefCollection(aDataSet, aDataSet, TCollectionItemClass::Of<TIndexDef>()) {}

TIndexDef* TIndexDefs::AddIndexDef() { return static_cast<TIndexDef*>(TCollection::Add()); }

TIndexDef* TIndexDefs::Add(const String& name, const String& fields, TIndexOptions options) {
  // Duplicates are checked up front, but an empty name is accepted here, unlike TFieldDefs::Add.
  if (IndexOf(name) >= 0) DatabaseErrorFmt(DBConsts::SDuplicateIndexName, {name}, GetDataSet());
  TIndexDef* def = AddIndexDef();
  try {
    // SetName repeats the duplicate check. If any setter throws, the new item is deleted and the
    // error rethrown.
    def->SetName(name);
    def->SetOptions(options);
    // For an expression index, the fields argument is stored as the expression.
    if (options.Contains(ixExpression)) def->SetExpression(fields);
    else def->SetFields(fields);
  } catch (...) {
    delete def;
    throw;
  }
  return def;
}

TIndexDef* TIndexDefs::FindIndex(const String& name) const {
  auto* def = static_cast<TIndexDef*>(Find(name));
  if (!def) DatabaseErrorFmt(DBConsts::SIndexNotFound, {name}, GetDataSet());
  return def;
}

namespace {

QStringList SplitNames(const String& names) {
  QStringList result;
  // Empty parts and surrounding spaces are dropped: "A; B;;C " gives A, B, C.
  for (const String& n : names.split(QLatin1Char(';'))) {
    String t = n.trimmed();
    if (!t.isEmpty()) result << t;
  }
  return result;
}

}  // namespace

TIndexDef* TIndexDefs::GetIndexForFields(const String& fields, bool caseInsensitive) const {
  QStringList wanted = SplitNames(fields);
  if (wanted.isEmpty()) return nullptr;
  for (int i = 0; i < GetCount(); ++i) {
    TIndexDef* def = Items(i);
    // Expression indexes never match, and the case-insensitive option must equal the argument
    // exactly.
    if (def->GetOptions().Contains(ixExpression)) continue;
    if (def->GetOptions().Contains(ixCaseInsensitive) != caseInsensitive) continue;
    QStringList have = SplitNames(def->GetFields());
    if (have.size() < wanted.size()) continue;
    bool match = true;
    // This is a leading-prefix match: wanting "A;B" matches an index on "A;B;C" but not one on
    // "B;A". The first match in collection order is returned.
    for (int k = 0; k < wanted.size() && match; ++k) match = have[k].compare(wanted[k], Qt::CaseInsensitive) == 0;
    if (match) return def;
  }
  return nullptr;
}

TIndexDef* TIndexDefs::FindIndexForFields(const String& fields) const {
  // A case-sensitive index is preferred, and a case-insensitive one is tried only after that.
  TIndexDef* def = GetIndexForFields(fields, false);
  if (!def) def = GetIndexForFields(fields, true);
  if (!def) DatabaseErrorFmt(DBConsts::SNoIndexForFields, {fields}, GetDataSet());
  return def;
}

void TIndexDefs::Update() {
  // Unlike TFieldDefs::Update, there is no Updated flag to check; each call asks the dataset
  // again.
  if (GetDataSet()) GetDataSet()->UpdateIndexDefs();
}

// ==== TAggregate / TAggregates ====

void TAggregate::SetActive(bool value) {
  if (FActive == value) return;
  FActive = value;
  Changed(false);
}

void TAggregate::SetExpression(const String& value) {
  if (FExpression == value) return;
  // The expression cannot change while the aggregate is active on an open dataset. Deactivating it
  // or closing the dataset first allows the change.
  if (FActive && DataSet() && DataSet()->GetActive()) DatabaseError(String::fromUtf8(DBConsts::SAggActive), DataSet());
  FExpression = value;
  Changed(false);
}

void TAggregate::SetGroupingLevel(int value) {
  if (FGroupingLevel == value) return;
  if (FActive && DataSet() && DataSet()->GetActive()) DatabaseError(String::fromUtf8(DBConsts::SAggActive), DataSet());
  FGroupingLevel = value;
  Changed(false);
}

void TAggregate::SetIndexName(const String& value) {
  if (FIndexName == value) return;
  if (FActive && DataSet() && DataSet()->GetActive()) DatabaseError(String::fromUtf8(DBConsts::SAggActive), DataSet());
  FIndexName = value;
  Changed(false);
}

// An unnamed aggregate displays its expression.
String TAggregate::GetDisplayName() const { return FAggregateName.isEmpty() ? FExpression : FAggregateName; }

TDataSet* TAggregate::DataSet() const {
  auto* owner = dynamic_cast<TAggregates*>(GetCollection());
  return owner ? owner->DataSet() : nullptr;
}

Variant TAggregate::Value() const {
  // The result is Null while inactive or when no dataset has set OnGetValue.
  if (!FActive || !OnGetValue) return Null();
  return OnGetValue(this);
}

void TAggregate::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TAggregate*>(source);
  if (!src) {
    TCollectionItem::Assign(source);
    return;
  }
  // OnGetValue, Handle and DataType are not copied; the evaluating dataset sets those on the copy
  // itself.
  FActive = src->FActive;
  FAggregateName = src->FAggregateName;
  FExpression = src->FExpression;
  FIndexName = src->FIndexName;
  FGroupingLevel = src->FGroupingLevel;
  FVisible = src->FVisible;
  Changed(false);
}

// The owner and the dataset are separate, and the dataset may be null. DataSet() then returns null
// and the active-dataset checks in the setters are skipped.
TAggregates::TAggregates(TPersistent* owner, TDataSet* aDataSet)
    : TOwnedCollection(owner, TCollectionItemClass::Of<TAggregate>()), FDataSet(aDataSet) {}

TAggregate* TAggregates::Add() { return static_cast<TAggregate*>(TCollection::Add()); }

TAggregate* TAggregates::Find(const String& name) const {
  int i = IndexOf(name);
  return i < 0 ? nullptr : Items(i);
}

int TAggregates::IndexOf(const String& name) const {
  for (int i = 0; i < GetCount(); ++i)
    if (Items(i)->GetAggregateName().compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}
