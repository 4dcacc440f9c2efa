// VeDizVCL, data topic: small points, object addresses carried in variants, bookmarks and the
// published-property lists the library's filer walks, and which field kinds a right-to-left control
// may mirror.
#include "grid/base/VeDizVCL.h"

#include "classes/Component.h"
#include "db/DataSet.h"
#include "db/DataSource.h"
#include "db/Fields.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Packs the point into one 32-bit value, with Y in the high 16 bits and X in the low 16. Each
// coordinate passes through uint16 first, so a negative X cannot sign-extend over Y: X = -1, Y = 2
// gives 0x0002FFFF.
std::int32_t SmallPointToInteger(TSmallPoint p) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(p.Y)) << 16) |
                                   static_cast<std::uint16_t>(p.X));
}

// Reverses SmallPointToInteger: the low 16 bits become X and the high 16 bits Y, each read back as
// signed. 0x0002FFFF gives X = -1, Y = 2.
TSmallPoint LongintToSmallPoint(std::int32_t value) {
  TSmallPoint p;
  p.X = static_cast<std::int16_t>(value & 0xFFFF);
  // The shift is done on the unsigned value, so a negative input yields its high half rather than
  // copies of the sign bit.
  p.Y = static_cast<std::int16_t>((static_cast<std::uint32_t>(value) >> 16) & 0xFFFF);
  return p;
}

TRect EmptyRect() { return TRect{0, 0, 0, 0}; }

bool IsObjectAndIntegerRefSame(const TObject* obj, std::intptr_t i) {
  return reinterpret_cast<std::intptr_t>(obj) == i;
}

TObject* IntPtrToObject(std::intptr_t p) { return reinterpret_cast<TObject*>(p); }

std::intptr_t ObjectToIntPtr(const TObject* obj) { return reinterpret_cast<std::intptr_t>(obj); }

std::int32_t ExplicitLongwordToLongInt(std::uint32_t value) { return static_cast<std::int32_t>(value); }

Variant RefObjectToVariant(const TObject* obj) { return Variant(obj); }

// Reads back an object address. A clear variant gives null, and an object variant gives its
// object. An ordinal variant is taken as the address itself, in the form ObjectToIntPtr produces.
// Any other variant type gives null.
TObject* VariantToRefObject(const Variant& v) {
  if (v.IsClear())
    return nullptr;
  if (v.VarType() == varObject)
    return v.ToObject();
  if (v.IsOrdinal())
    return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(v.ToInt64()));
  return nullptr;
}

void DataVarCastAsObject(Variant& dest, const Variant& source) { dest = source; }

void VarArrayRedimEh(Variant& v, int highBound) { VarArrayRedim(v, highBound); }

void FillDWord(void* dest, int count, std::uint32_t value) {
  auto* p = static_cast<std::uint32_t*>(dest);
  // A count of zero or below writes nothing.
  std::fill(p, p + std::max(count, 0), value);
}

void* StackAlloc(int size) {
  // Rounds the size up to a multiple of four and returns zeroed memory; 5 becomes 8. A size of
  // zero or below still asks for four bytes, so the block never has zero length. Release it with
  // StackFree.
  const size_t rounded = (static_cast<size_t>(std::max(size, 0)) + 3) & ~size_t(3);
  return std::calloc(1, rounded ? rounded : 4);
}

void StackFree(void* p) { std::free(p); }

int DataSetCompareBookmarks(TDataSet* dataSet, const TBookmark& b1, const TBookmark& b2) {
  return dataSet->CompareBookmarks(b1, b2);
}

bool DataSetBookmarkValid(TDataSet* dataSet, const TBookmark& b) { return dataSet->BookmarkValid(b); }

// Reads the property described by prop from the dataset and, if it holds a data source, returns
// that source's dataset. Only component and object properties are read. Any exception raised while
// reading gives null.
TDataSet* GetMasterDataSet(TDataSet* dataSet, const TPropInfo& prop) {
  try {
    if (!dataSet || (prop.Kind != TPropKind::Component && prop.Kind != TPropKind::Object))
      return nullptr;
    auto* source = dynamic_cast<TDataSource*>(PointerFromVariant(ReadRaw(dataSet, prop.Meta)));
    return source ? source->GetDataSet() : nullptr;
  } catch (...) {
    return nullptr;
  }
}

// The second argument is not used. Event properties are dropped, and the rest are sorted by name
// ignoring case, so the order does not depend on how the properties were declared.
std::vector<TPropInfo> GetPropListAsArray(const TPersistent* instance, int) {
  std::vector<TPropInfo> result;
  if (!instance)
    return result;
  for (const TPropInfo& p : GetPropList(instance))
    if (p.Kind != TPropKind::Event)
      result.push_back(p);
  std::sort(result.begin(), result.end(),
            [](const TPropInfo& a, const TPropInfo& b) { return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0; });
  return result;
}

QMetaType PropInfo_getPropType(const TPropInfo& prop) { return prop.Meta.metaType(); }

String PropInfo_getName(const TPropInfo& prop) { return prop.Name; }

TPropKind PropType_getKind(const TPropInfo& prop) { return prop.Kind; }

// Only the direct owner is returned; the chain of owners is not walked further.
TPersistent* GetUltimateOwner(const TPersistent* obj) { return obj ? obj->GetOwner() : nullptr; }

// ---- TFilerAccess

TComponent* TFilerAccess::AsComponent() const { return dynamic_cast<TComponent*>(FObj); }

void TFilerAccess::DefineProperties(TFiler* filer) { FObj->CallDefineProperties(filer); }

TComponent* TFilerAccess::GetChildOwner() { return AsComponent() ? AsComponent()->GetChildOwner() : nullptr; }

TComponent* TFilerAccess::GetChildParent() { return AsComponent() ? AsComponent()->GetChildParent() : nullptr; }

void TFilerAccess::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  if (TComponent* c = AsComponent())
    c->GetChildren(proc, root);
}

// Sets or clears the csAncestor state of the wrapped object. An object that is not a component is
// left untouched.
void TFilerAccess::SetAncestor(bool value) {
  TComponent* c = AsComponent();
  if (!c)
    return;
  if (value)
    c->IncludeState(csAncestor);
  else
    c->ExcludeState(csAncestor);
}

void TFilerAccess::SetChildOrder(TComponent* child, int order) {
  if (TComponent* c = AsComponent())
    c->SetChildOrder(child, order);
}

void TFilerAccess::Updating() {
  if (TComponent* c = AsComponent())
    c->Updating();
}

void TFilerAccess::Updated() {
  if (TComponent* c = AsComponent())
    c->Updated();
}

// Numeric, date and time field types return false, so their alignment stays as it is; every other
// type returns true. Without a field, only centring is refused.
bool OkToChangeFieldAlignment(const TField* field, TAlignment alignment) {
  if (!field) return alignment != taCenter;
  switch (field->GetDataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftAutoInc:
    case ftLargeint:
    case ftFMTBcd:
    case ftTimeStamp: return false;
    default: return true;
  }
}
