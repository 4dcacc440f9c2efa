// VeDizVCL, data topic: small points, object addresses carried in variants, bookmarks and the
// published-property lists the library's filer walks.
#include "grid/VeDizVCL.h"

#include "classes/Component.h"
#include "db/DataSet.h"
#include "db/DataSource.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Packs x into the low 16 bits and y into the high 16 bits. The cast through uint16 keeps a
// negative x from sign-extending into y. For example, x = -1 and y = 2 give 0x0002FFFF, which is
// 196607.
std::int32_t SmallPointToInteger(TSmallPoint P) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(P.y)) << 16) |
                                   static_cast<std::uint16_t>(P.x));
}

// Reverses SmallPointToInteger: the low half becomes x and the high half becomes y, each read as
// signed. The shift runs on the unsigned value, so the sign bit does not spread; 196607 gives back
// x = -1, y = 2.
TSmallPoint LongintToSmallPoint(std::int32_t Value) {
  TSmallPoint P;
  P.x = static_cast<std::int16_t>(Value & 0xFFFF);
  P.y = static_cast<std::int16_t>((static_cast<std::uint32_t>(Value) >> 16) & 0xFFFF);
  return P;
}

TRect EmptyRect() { return TRect{0, 0, 0, 0}; }

bool IsObjectAndIntegerRefSame(const TObject* Obj, std::intptr_t I) {
  return reinterpret_cast<std::intptr_t>(Obj) == I;
}

TObject* IntPtrToObject(std::intptr_t P) { return reinterpret_cast<TObject*>(P); }

std::intptr_t ObjectToIntPtr(const TObject* Obj) { return reinterpret_cast<std::intptr_t>(Obj); }

std::int32_t ExplicitLongwordToLongInt(std::uint32_t Value) { return static_cast<std::int32_t>(Value); }

Variant RefObjectToVariant(const TObject* Obj) { return Variant(Obj); }

// A clear variant gives null and an object variant gives its object. An ordinal variant is read as
// an address, and any other kind gives null.
TObject* VariantToRefObject(const Variant& V) {
  if (V.IsClear())
    return nullptr;
  if (V.VarType() == varObject)
    return V.ToObject();
  if (V.IsOrdinal())
    return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(V.ToInt64()));
  return nullptr;
}

void DataVarCastAsObject(Variant& Dest, const Variant& Source) { Dest = Source; }

void VarArrayRedimEh(Variant& V, int HighBound) { VarArrayRedim(V, HighBound); }

// Writes Count copies of Value as 32-bit words, so Dest must hold Count words. A Count of zero or
// less writes nothing.
void FillDWord(void* Dest, int Count, std::uint32_t Value) {
  auto* P = static_cast<std::uint32_t*>(Dest);
  std::fill(P, P + std::max(Count, 0), Value);
}

// Rounds Size up to a multiple of four, with a negative Size taken as 0, and returns zero-filled
// memory. A Size of 0 still gets 4 bytes, and 5 gets 8. The block goes back through StackFree.
void* StackAlloc(int Size) {
  const size_t Rounded = (static_cast<size_t>(std::max(Size, 0)) + 3) & ~size_t(3);
  return std::calloc(1, Rounded ? Rounded : 4);
}

void StackFree(void* P) { std::free(P); }

int DataSetCompareBookmarks(TDataSet* DataSet, const TBookmark& B1, const TBookmark& B2) {
  return DataSet->CompareBookmarks(B1, B2);
}

bool DataSetBookmarkValid(TDataSet* DataSet, const TBookmark& B) { return DataSet->BookmarkValid(B); }

// Reads the property Prop describes from DataSet as a data source and returns that source's data
// set. The result is null when DataSet is null, when the property is neither a component nor an
// object, when the value is not a TDataSource, or when reading throws.
TDataSet* GetMasterDataSet(TDataSet* DataSet, const TPropInfo& Prop) {
  try {
    if (!DataSet || (Prop.Kind != TPropKind::Component && Prop.Kind != TPropKind::Object))
      return nullptr;
    auto* Source = dynamic_cast<TDataSource*>(PointerFromVariant(ReadRaw(DataSet, Prop.Meta)));
    return Source ? Source->GetDataSet() : nullptr;
  } catch (...) {
    return nullptr;
  }
}

// The second argument is not used. Events are left out, and the rest are sorted by name ignoring
// case; a null Instance gives an empty list.
std::vector<TPropInfo> GetPropListAsArray(const TPersistent* Instance, int) {
  std::vector<TPropInfo> Result;
  if (!Instance)
    return Result;
  for (const TPropInfo& P : GetPropList(Instance))
    if (P.Kind != TPropKind::Event)
      Result.push_back(P);
  std::sort(Result.begin(), Result.end(),
            [](const TPropInfo& A, const TPropInfo& B) { return A.Name.compare(B.Name, Qt::CaseInsensitive) < 0; });
  return Result;
}

QMetaType PropInfo_getPropType(const TPropInfo& Prop) { return Prop.Meta.metaType(); }

String PropInfo_getName(const TPropInfo& Prop) { return Prop.Name; }

TPropKind PropType_getKind(const TPropInfo& Prop) { return Prop.Kind; }

// Returns only the direct owner from GetOwner; it does not walk up a chain of owners.
TPersistent* GetUltimateOwner(const TPersistent* Obj) { return Obj ? Obj->GetOwner() : nullptr; }

// ---- TFilerAccess

TComponent* TFilerAccess::AsComponent() const { return dynamic_cast<TComponent*>(FObj); }

// FObj is used without a check, so it must not be null here.
void TFilerAccess::DefineProperties(TFiler* Filer) { FObj->CallDefineProperties(Filer); }

// When FObj is not a TComponent, this and the child forwarders below return null or do nothing.
TComponent* TFilerAccess::GetChildOwner() { return AsComponent() ? AsComponent()->GetChildOwner() : nullptr; }

TComponent* TFilerAccess::GetChildParent() { return AsComponent() ? AsComponent()->GetChildParent() : nullptr; }

void TFilerAccess::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  if (TComponent* C = AsComponent())
    C->GetChildren(Proc, Root);
}

// Adds or removes csAncestor in the component's state; an object that is not a component is left
// alone.
void TFilerAccess::SetAncestor(bool Value) {
  TComponent* C = AsComponent();
  if (!C)
    return;
  if (Value)
    C->IncludeState(csAncestor);
  else
    C->ExcludeState(csAncestor);
}

void TFilerAccess::SetChildOrder(TComponent* Child, int Order) {
  if (TComponent* C = AsComponent())
    C->SetChildOrder(Child, Order);
}

void TFilerAccess::Updating() {
  if (TComponent* C = AsComponent())
    C->Updating();
}

void TFilerAccess::Updated() {
  if (TComponent* C = AsComponent())
    C->Updated();
}
