// Variant arrays: bounds per dimension, elements of one declared type (or of any type for
// varVariant), value semantics through copy on write, and growth of the last dimension.
#include "system/Exceptions.h"
#include "system/VariantInternal.h"

using namespace variant_detail;

namespace {

// The flat position of an element, the first dimension varying fastest.
size_t FlatIndex(const Variant::ArrayData& a, const int* indices, size_t count) {
  // The caller must give one index per dimension; any index outside its dimension's low..high
  // raises EVariantArrayBoundsError.
  if (count != a.Low.size()) throw EVariantArrayBoundsError();
  size_t index = 0;
  size_t stride = 1;
  for (size_t d = 0; d < count; ++d) {
    if (indices[d] < a.Low[d] || indices[d] > a.High[d]) throw EVariantArrayBoundsError();
    // Each dimension's offset is scaled by the product of the lengths before it. For bounds 1..3
    // by 0..1, the indices (2, 1) give (2 - 1) * 1 + (1 - 0) * 3 = 4.
    index += size_t(indices[d] - a.Low[d]) * stride;
    stride *= size_t(a.High[d] - a.Low[d] + 1);
  }
  return index;
}

Variant Coerce(const Variant::ArrayData& a, const Variant& value) {
  // A varVariant array keeps the value as given. Any other array converts it to its element type,
  // and that conversion raises the usual cast or overflow errors.
  if (a.ElementType == varVariant) return value;
  return value.AsType(a.ElementType);
}

}  // namespace

const Variant::ArrayData& Variant::Array() const {
  // A value counts as an array only when the array bit is set, the union holds the array member
  // and the pointer is set.
  if (!IsArray() || FKind != kArray || !ArrayPtr()) throw EVariantNotAnArrayError();
  return *ArrayPtr();
}

Variant::ArrayData& Variant::MutableArray() {
  if (!IsArray() || FKind != kArray || !ArrayPtr()) throw EVariantNotAnArrayError();
  // Copy on write. While another Variant shares this store, it is cloned before any change, so the
  // other copies keep their elements.
  if (ArrayPtr().use_count() > 1) ArrayPtr() = std::make_shared<ArrayData>(*ArrayPtr());
  return *ArrayPtr();
}

// A non-array gives 0 here instead of raising.
int Variant::DimCount() const { return IsArray() ? int(Array().Low.size()) : 0; }

int Variant::LowBound(int dim) const {
  const ArrayData& a = Array();
  // Dimensions are numbered from 1.
  if (dim < 1 || dim > int(a.Low.size())) throw EVariantArrayBoundsError();
  return a.Low[size_t(dim - 1)];
}

int Variant::HighBound(int dim) const {
  const ArrayData& a = Array();
  if (dim < 1 || dim > int(a.High.size())) throw EVariantArrayBoundsError();
  return a.High[size_t(dim - 1)];
}

Variant Variant::GetElement(int index) const {
  const ArrayData& a = Array();
  return a.Items[FlatIndex(a, &index, 1)];
}

void Variant::PutElement(int index, const Variant& value) {
  // Both the position and the conversion are worked out on the shared store first. A bad index or
  // value then raises before MutableArray clones anything.
  const size_t at = FlatIndex(Array(), &index, 1);
  const Variant coerced = Coerce(Array(), value);
  MutableArray().Items[at] = coerced;
}

Variant Variant::GetElement(const std::vector<int>& indices) const {
  const ArrayData& a = Array();
  return a.Items[FlatIndex(a, indices.data(), indices.size())];
}

void Variant::PutElement(const std::vector<int>& indices, const Variant& value) {
  const size_t at = FlatIndex(Array(), indices.data(), indices.size());
  const Variant coerced = Coerce(Array(), value);
  MutableArray().Items[at] = coerced;
}

void Variant::Redim(int highBound) {
  ArrayData& a = MutableArray();
  const size_t last = a.Low.size() - 1;
  // A high bound of low - 1 empties the last dimension; anything lower raises.
  if (highBound < a.Low[last] - 1) throw EVariantArrayBoundsError();
  size_t others = 1;
  // Because the last dimension varies slowest, resizing the flat vector adds or drops whole slices
  // and leaves the other elements in place. For 0..1 by 0..2, Redim(4) gives 2 * 5 = 10 items, and
  // the new ones take the type's default.
  for (size_t d = 0; d < last; ++d) others *= size_t(a.High[d] - a.Low[d] + 1);
  a.High[last] = highBound;
  a.Items.resize(others * size_t(highBound - a.Low[last] + 1), DefaultOfType(a.ElementType));
}

Variant VarArrayCreate(const std::vector<int>& bounds, TVarType elementType) {
  if (bounds.empty() || bounds.size() % 2 != 0) throw EVariantArrayCreateError();
  // The element type must carry no array or by-reference flag and cannot be Empty or Null.
  if ((elementType & ~varTypeMask) != 0 || elementType == varEmpty || elementType == varNull) throw EVariantArrayCreateError();
  auto data = std::make_shared<Variant::ArrayData>();
  data->ElementType = elementType;
  size_t count = 1;
  for (size_t i = 0; i < bounds.size(); i += 2) {
    // High = low - 1 is allowed and makes that dimension, and the whole array, empty.
    if (bounds[i + 1] < bounds[i] - 1) throw EVariantArrayCreateError();
    data->Low.push_back(bounds[i]);
    data->High.push_back(bounds[i + 1]);
    count *= size_t(bounds[i + 1] - bounds[i] + 1);
  }
  data->Items.assign(count, DefaultOfType(elementType));
  Variant v;
  v.FType = TVarType(varArray | elementType);
  v.SetArray(std::move(data));
  return v;
}

Variant VarArrayCreate(std::initializer_list<int> bounds, TVarType elementType) {
  return VarArrayCreate(std::vector<int>(bounds), elementType);
}

Variant VarArrayOf(const QList<Variant>& values) {
  // An empty list gives bounds 0..-1, an empty array.
  Variant v = VarArrayCreate({0, int(values.size()) - 1}, varVariant);
  for (int i = 0; i < values.size(); ++i) v.PutElement(i, values[i]);
  return v;
}

Variant VarArrayOf(std::initializer_list<Variant> values) { return VarArrayOf(QList<Variant>(values)); }

int VarArrayDimCount(const Variant& v) { return v.DimCount(); }
int VarArrayLowBound(const Variant& v, int dim) { return v.LowBound(dim); }
int VarArrayHighBound(const Variant& v, int dim) { return v.HighBound(dim); }
void VarArrayRedim(Variant& v, int highBound) { v.Redim(highBound); }
Variant VarArrayGet(const Variant& v, std::initializer_list<int> indices) { return v.GetElement(std::vector<int>(indices)); }
void VarArrayPut(Variant& v, const Variant& value, std::initializer_list<int> indices) {
  v.PutElement(std::vector<int>(indices), value);
}

Variant BytesToVarArray(const QByteArray& bytes) {
  Variant v = VarArrayCreate({0, int(bytes.size()) - 1}, varByte);
  // The cast to unsigned char stores each byte as 0..255.
  for (int i = 0; i < bytes.size(); ++i) v.PutElement(i, static_cast<unsigned char>(bytes[i]));
  return v;
}

QByteArray VarArrayToBytes(const Variant& v) {
  // Only a non-array or a multi-dimensional array is refused. Each element is converted to varByte
  // on reading, so the element type is not checked.
  if (!v.IsArray() || v.DimCount() != 1) RaiseCast(v.VarType(), TVarType(varArray | varByte));
  QByteArray bytes;
  const int low = v.LowBound(1);
  const int high = v.HighBound(1);
  bytes.reserve(high - low + 1);
  for (int i = low; i <= high; ++i) bytes.append(static_cast<char>(v.GetElement(i).AsType(varByte).ToInteger()));
  return bytes;
}
