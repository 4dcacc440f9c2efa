// Field, index and aggregate definitions.
#include "db/FieldDefs.h"

#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/DataSet.h"
#include "db/Fields.h"
#include "classes/Strings.h"

// ==== TNamedItem / TDefCollection ====

void TNamedItem::SetName(const String& Value) {
  if (FName == Value) return;
  auto* defs = dynamic_cast<TDefCollection*>(GetCollection());
  if (defs && !Value.isEmpty() && Value.compare(FName, Qt::CaseInsensitive) != 0 && defs->IndexOf(Value) >= 0)
    DatabaseErrorFmt(DBConsts::SDBDuplicateName, {Value, defs->ClassName()}, defs->DataSet());
  FName = Value;
  Changed(false);
}

TDefCollection::TDefCollection(TDataSet* ADataSet, TPersistent* AOwner, TCollectionItemClass ItemClass)
    : TOwnedCollection(AOwner, std::move(ItemClass)), FDataSet(ADataSet) {}

TNamedItem* TDefCollection::Find(const String& AName) const {
  int i = IndexOf(AName);
  return i < 0 ? nullptr : static_cast<TNamedItem*>(GetItem(i));
}

int TDefCollection::IndexOf(const String& AName) const {
  for (int i = 0; i < GetCount(); ++i)
    if (static_cast<TNamedItem*>(GetItem(i))->Name().compare(AName, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QStringList TDefCollection::ItemNames() const {
  QStringList names;
  for (int i = 0; i < GetCount(); ++i) names << static_cast<TNamedItem*>(GetItem(i))->Name();
  return names;
}

void TDefCollection::GetItemNames(TStrings* List) const {
  if (!List) return;
  List->Clear();
  for (const String& name : ItemNames()) List->Add(name);
}

void TDefCollection::Update(TCollectionItem* Item) {
  (void)Item;
  if (OnUpdate) OnUpdate(this);
}

// ==== TFieldDef ====

TFieldDef::TFieldDef(TCollection* Collection) : TNamedItem(Collection) {}

TFieldDef::TFieldDef(TFieldDefs* Owner, const String& Name, TFieldType DataType, int Size, bool Required,
                     int FieldNo)
    : TNamedItem(Owner) {
  FName = Name;
  FDataType = DataType;
  FSize = Size;
  FFieldNo = FieldNo;
  if (Required) FAttributes.Include(faRequired);
  Changed(false);
}

TFieldDef::~TFieldDef() { delete FChildDefs; }

void TFieldDef::SetDataType(TFieldType Value) {
  if (FDataType == Value) return;
  FDataType = Value;
  Changed(false);
}

void TFieldDef::SetSize(int Value) {
  if (FSize == Value) return;
  FSize = Value;
  Changed(false);
}

void TFieldDef::SetPrecision(int Value) {
  if (FPrecision == Value) return;
  FPrecision = Value;
  Changed(false);
}

void TFieldDef::SetAttributes(TFieldAttributes Value) {
  if (FAttributes == Value) return;
  FAttributes = Value;
  Changed(false);
}

void TFieldDef::SetRequired(bool Value) {
  TFieldAttributes a = FAttributes;
  if (Value) a.Include(faRequired);
  else a.Exclude(faRequired);
  SetAttributes(a);
}

int TFieldDef::GetFieldNo() const { return FFieldNo > 0 ? FFieldNo : GetIndex() + 1; }

TFieldDefs* TFieldDef::ChildDefs() {
  if (!FChildDefs) {
    auto* owner = static_cast<TFieldDefs*>(GetCollection());
    FChildDefs = new TFieldDefs(owner ? owner->DataSet() : nullptr, this);
    FChildDefs->OnUpdate = [owner](TObject* Sender) {
      if (owner && owner->OnUpdate) owner->OnUpdate(Sender);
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
  return parent ? parent->FullName() + QLatin1Char('.') + FName : FName;
}

TFieldClass TFieldDef::FieldClass() const {
  auto* owner = dynamic_cast<TFieldDefs*>(GetCollection());
  TDataSet* ds = owner ? owner->DataSet() : nullptr;
  return ds ? ds->GetFieldClass(FDataType) : DefaultFieldClass(FDataType);
}

namespace {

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

TField* TFieldDef::CreateField(TComponent* Owner, const String& FieldName, bool CheckName) {
  (void)CheckName;  // the dataset checks the name when the field joins it
  auto* owner = dynamic_cast<TFieldDefs*>(GetCollection());
  TDataSet* ds = owner ? owner->DataSet() : nullptr;
  TFieldClass fieldClass = FieldClass();
  if (!fieldClass) DatabaseErrorFmt(DBConsts::SUnknownFieldType, {FName}, ds);
  TField* field = fieldClass(Owner);
  try {
    field->SetFieldName(FieldName.isEmpty() ? FullName() : FieldName);
    if (IsSizedType(FDataType) && FSize > 0) field->SetSize(FSize);
    field->SetRequired(FAttributes.Contains(faRequired));
    if (FAttributes.Contains(faReadonly)) field->SetReadOnly(true);
    if (FInternalCalcField) field->SetFieldKind(fkInternalCalc);
    if (FPrecision > 0) {
      if (auto* f = dynamic_cast<TFloatField*>(field)) f->SetPrecision(FPrecision);
      if (auto* b = dynamic_cast<TBCDField*>(field)) b->SetPrecision(FPrecision);
    }
    if (ds) field->SetDataSet(ds);
  } catch (...) {
    delete field;
    throw;
  }
  return field;
}

void TFieldDef::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TFieldDef*>(Source);
  if (!src) {
    TNamedItem::Assign(Source);
    return;
  }
  FName = src->FName;
  FDataType = src->FDataType;
  FSize = src->FSize;
  FPrecision = src->FPrecision;
  FAttributes = src->FAttributes;
  FInternalCalcField = src->FInternalCalcField;
  if (src->HasChildDefs()) ChildDefs()->Assign(src->FChildDefs);
  else if (FChildDefs) FChildDefs->Clear();
  Changed(false);
}

// ==== TFieldDefs ====

TFieldDefs::TFieldDefs(TDataSet* ADataSet, TFieldDef* AParentDef)
    : TDefCollection(ADataSet, AParentDef ? static_cast<TPersistent*>(AParentDef) : ADataSet,
                     TCollectionItemClass::Of<TFieldDef>()),
      FParentDef(AParentDef) {}

TFieldDef* TFieldDefs::AddFieldDef() { return static_cast<TFieldDef*>(TCollection::Add()); }

TFieldDef* TFieldDefs::Add(const String& Name, TFieldType DataType, int Size, bool Required) {
  if (Name.isEmpty()) DatabaseError(String::fromUtf8(DBConsts::SFieldNameMissing), DataSet());
  if (IndexOf(Name) >= 0) DatabaseErrorFmt(DBConsts::SDuplicateFieldName, {Name}, DataSet());
  return new TFieldDef(this, Name, DataType, Size, Required, 0);
}

TFieldDef* TFieldDefs::FindDef(const String& Name) const {
  auto* def = static_cast<TFieldDef*>(Find(Name));
  if (!def) DatabaseErrorFmt(DBConsts::SFieldNotFound, {Name}, DataSet());
  return def;
}

void TFieldDefs::Update() {
  if (Updated() || !DataSet()) return;
  DataSet()->InitFieldDefs();
  SetUpdated(true);
}

// ==== TFieldDefList ====

void TFieldDefList::AddDefs(TFieldDefs* Defs, const String& Prefix) {
  for (int i = 0; i < Defs->GetCount(); ++i) {
    TFieldDef* def = Defs->Items(i);
    String name = Prefix.isEmpty() ? def->Name() : Prefix + QLatin1Char('.') + def->Name();
    FDefs << def;
    FNames << name;
    if (def->HasChildDefs()) AddDefs(def->ChildDefs(), name);
  }
}

void TFieldDefList::Update() {
  FDefs.clear();
  FNames.clear();
  if (FDataSet) AddDefs(FDataSet->FieldDefs(), String());
  FUpdated = true;
}

void TFieldDefList::EnsureUpdated() const {
  if (!FUpdated) const_cast<TFieldDefList*>(this)->Update();
}

int TFieldDefList::Count() const {
  EnsureUpdated();
  return FDefs.size();
}

TFieldDef* TFieldDefList::FieldDefs(int Index) const {
  EnsureUpdated();
  return FDefs.value(Index);
}

String TFieldDefList::Strings(int Index) const {
  EnsureUpdated();
  return FNames.value(Index);
}

TFieldDef* TFieldDefList::Find(const String& FullName) const {
  EnsureUpdated();
  for (int i = 0; i < FNames.size(); ++i)
    if (FNames[i].compare(FullName, Qt::CaseInsensitive) == 0) return FDefs[i];
  return nullptr;
}

TFieldDef* TFieldDefList::FieldByName(const String& FullName) const {
  TFieldDef* def = Find(FullName);
  if (!def) DatabaseErrorFmt(DBConsts::SFieldNotFound, {FullName}, FDataSet);
  return def;
}

// ==== TIndexDef / TIndexDefs ====

void TIndexDef::SetFields(const String& Value) {
  if (FFields == Value) return;
  FFields = Value;
  Changed(false);
}

void TIndexDef::SetExpression(const String& Value) {
  if (FExpression == Value) return;
  FExpression = Value;
  Changed(false);
}

void TIndexDef::SetDescFields(const String& Value) {
  if (FDescFields == Value) return;
  FDescFields = Value;
  Changed(false);
}

void TIndexDef::SetCaseInsFields(const String& Value) {
  if (FCaseInsFields == Value) return;
  FCaseInsFields = Value;
  Changed(false);
}

void TIndexDef::SetGroupingLevel(int Value) {
  if (FGroupingLevel == Value) return;
  FGroupingLevel = Value;
  Changed(false);
}

void TIndexDef::SetOptions(TIndexOptions Value) {
  if (FOptions == Value) return;
  FOptions = Value;
  Changed(false);
}

void TIndexDef::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TIndexDef*>(Source);
  if (!src) {
    TNamedItem::Assign(Source);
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

TIndexDefs::TIndexDefs(TDataSet* ADataSet) : TDefCollection(ADataSet, ADataSet, TCollectionItemClass::Of<TIndexDef>()) {}

TIndexDef* TIndexDefs::AddIndexDef() { return static_cast<TIndexDef*>(TCollection::Add()); }

TIndexDef* TIndexDefs::Add(const String& Name, const String& Fields, TIndexOptions Options) {
  if (IndexOf(Name) >= 0) DatabaseErrorFmt(DBConsts::SDuplicateIndexName, {Name}, DataSet());
  TIndexDef* def = AddIndexDef();
  try {
    def->SetName(Name);
    def->SetOptions(Options);
    if (Options.Contains(ixExpression)) def->SetExpression(Fields);
    else def->SetFields(Fields);
  } catch (...) {
    delete def;
    throw;
  }
  return def;
}

TIndexDef* TIndexDefs::FindIndex(const String& Name) const {
  auto* def = static_cast<TIndexDef*>(Find(Name));
  if (!def) DatabaseErrorFmt(DBConsts::SIndexNotFound, {Name}, DataSet());
  return def;
}

namespace {

QStringList SplitNames(const String& names) {
  QStringList result;
  for (const String& n : names.split(QLatin1Char(';'))) {
    String t = n.trimmed();
    if (!t.isEmpty()) result << t;
  }
  return result;
}

}  // namespace

TIndexDef* TIndexDefs::GetIndexForFields(const String& Fields, bool CaseInsensitive) const {
  QStringList wanted = SplitNames(Fields);
  if (wanted.isEmpty()) return nullptr;
  for (int i = 0; i < GetCount(); ++i) {
    TIndexDef* def = Items(i);
    if (def->GetOptions().Contains(ixExpression)) continue;
    if (def->GetOptions().Contains(ixCaseInsensitive) != CaseInsensitive) continue;
    QStringList have = SplitNames(def->GetFields());
    if (have.size() < wanted.size()) continue;
    bool match = true;
    for (int k = 0; k < wanted.size() && match; ++k) match = have[k].compare(wanted[k], Qt::CaseInsensitive) == 0;
    if (match) return def;
  }
  return nullptr;
}

TIndexDef* TIndexDefs::FindIndexForFields(const String& Fields) const {
  TIndexDef* def = GetIndexForFields(Fields, false);
  if (!def) def = GetIndexForFields(Fields, true);
  if (!def) DatabaseErrorFmt(DBConsts::SNoIndexForFields, {Fields}, DataSet());
  return def;
}

void TIndexDefs::Update() {
  if (DataSet()) DataSet()->UpdateIndexDefs();
}

// ==== TAggregate / TAggregates ====

void TAggregate::SetActive(bool Value) {
  if (FActive == Value) return;
  FActive = Value;
  Changed(false);
}

void TAggregate::SetExpression(const String& Value) {
  if (FExpression == Value) return;
  if (FActive && DataSet() && DataSet()->GetActive()) DatabaseError(String::fromUtf8(DBConsts::SAggActive), DataSet());
  FExpression = Value;
  Changed(false);
}

void TAggregate::SetGroupingLevel(int Value) {
  if (FGroupingLevel == Value) return;
  if (FActive && DataSet() && DataSet()->GetActive()) DatabaseError(String::fromUtf8(DBConsts::SAggActive), DataSet());
  FGroupingLevel = Value;
  Changed(false);
}

void TAggregate::SetIndexName(const String& Value) {
  if (FIndexName == Value) return;
  if (FActive && DataSet() && DataSet()->GetActive()) DatabaseError(String::fromUtf8(DBConsts::SAggActive), DataSet());
  FIndexName = Value;
  Changed(false);
}

String TAggregate::GetDisplayName() const { return FAggregateName.isEmpty() ? FExpression : FAggregateName; }

TDataSet* TAggregate::DataSet() const {
  auto* owner = dynamic_cast<TAggregates*>(GetCollection());
  return owner ? owner->DataSet() : nullptr;
}

Variant TAggregate::Value() const {
  if (!FActive || !OnGetValue) return Null();
  return OnGetValue(this);
}

void TAggregate::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TAggregate*>(Source);
  if (!src) {
    TCollectionItem::Assign(Source);
    return;
  }
  FActive = src->FActive;
  FAggregateName = src->FAggregateName;
  FExpression = src->FExpression;
  FIndexName = src->FIndexName;
  FGroupingLevel = src->FGroupingLevel;
  FVisible = src->FVisible;
  Changed(false);
}

TAggregates::TAggregates(TPersistent* Owner, TDataSet* ADataSet)
    : TOwnedCollection(Owner, TCollectionItemClass::Of<TAggregate>()), FDataSet(ADataSet) {}

TAggregate* TAggregates::Add() { return static_cast<TAggregate*>(TCollection::Add()); }

TAggregate* TAggregates::Find(const String& Name) const {
  int i = IndexOf(Name);
  return i < 0 ? nullptr : Items(i);
}

int TAggregates::IndexOf(const String& Name) const {
  for (int i = 0; i < GetCount(); ++i)
    if (Items(i)->GetAggregateName().compare(Name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}
