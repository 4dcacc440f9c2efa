// Conversion between field buffers and Variants, for datasets that keep their values as
// Variants (the in-memory table, the database tables and the tests' own dataset).
#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/DataSet.h"
#include "db/Fields.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// ftGuid counts as a string type here, so GUID values are read and written as UTF-16 text like the
// other string types.
bool IsStringType(TFieldType type) {
  return type == ftString || type == ftFixedChar || type == ftWideString || type == ftFixedWideChar ||
         type == ftGuid;
}

bool IsDateType(TFieldType type) { return type == ftDate || type == ftTime || type == ftDateTime; }

template <class T>
T Read(const void* buffer) {
  // Copying through memcpy lets the buffer hold the value at any alignment without breaking the
  // aliasing rules.
  T value;
  std::memcpy(&value, buffer, sizeof value);
  return value;
}

template <class T>
void Write(void* buffer, T value) {
  std::memcpy(buffer, &value, sizeof value);
}

}  // namespace

Variant FieldBufferToVariant(TField* field, const void* buffer, bool nativeFormat) {
  TFieldType type = field->GetDataType();
  if (IsStringType(type)) {
    const auto* text = static_cast<const char16_t*>(buffer);
    // The scan stops at the first zero unit or after GetSize() units, whichever comes first. For
    // example, with Size 10 and buffer "abc\0", length is 3; a buffer with no zero yields all 10
    // units.
    qsizetype length = 0;
    while (length < field->GetSize() && text[length] != 0) ++length;
    // The units as stored: a leading U+FEFF or U+FFFE is text here, not a byte-order mark.
    return Variant(String(reinterpret_cast<const QChar*>(text), length));
  }
  if (IsDateType(type)) {
    double value;
    // With nativeFormat the buffer holds the dataset's own date layout, which DataConvert turns
    // into a TDateTime double; otherwise the buffer already holds that double.
    if (nativeFormat) field->GetDataSet()->DataConvert(field, buffer, &value, false);
    else value = Read<double>(buffer);
    return Variant(TDateTime(value));
  }
  switch (type) {
    case ftSmallint: return Variant(Read<std::int16_t>(buffer));
    case ftWord: return Variant(Read<std::uint16_t>(buffer));
    case ftInteger: case ftAutoInc: return Variant(int(Read<std::int32_t>(buffer)));
    case ftLargeint: return Variant((long long)Read<std::int64_t>(buffer));
    // Any nonzero 16-bit value reads as true, so both the -1 that VariantToFieldBuffer writes and
    // a stored 1 give true.
    case ftBoolean: return Variant(Read<std::int16_t>(buffer) != 0);
    case ftFloat: case ftCurrency: return Variant(Read<double>(buffer));
    case ftBCD: case ftFMTBcd: return Variant(Read<Currency>(buffer));
    case ftTimeStamp: return Variant(SQLTimeStampToDateTime(Read<TSQLTimeStamp>(buffer)));
    default: break;
  }
  // For variant-valued fields the buffer holds a constructed Variant object, which is returned by
  // copy.
  if (field->InheritsFrom<TVariantValueField>()) return *static_cast<const Variant*>(buffer);
  DatabaseErrorFmt(DBConsts::SBadFieldType, {field->GetDisplayName()}, field->GetDataSet());
}

void VariantToFieldBuffer(TField* field, const Variant& value, void* buffer, bool nativeFormat) {
  TFieldType type = field->GetDataType();
  if (IsStringType(type)) {
    String text = value.ToString();
    auto* out = static_cast<char16_t*>(buffer);
    // The text is cut to GetSize() units, and the terminator goes at index n. The buffer therefore
    // needs Size+1 units: with Size 5, "abcdefg" becomes "abcde" followed by a zero at index 5.
    qsizetype n = std::min<qsizetype>(text.size(), field->GetSize());
    for (qsizetype i = 0; i < n; ++i) out[i] = text.at(i).unicode();
    out[n] = 0;
    return;
  }
  if (IsDateType(type)) {
    double date = value.ToDateTime();
    // The reverse of the read path: DataConvert turns the TDateTime double into the dataset's
    // native layout.
    if (nativeFormat) field->GetDataSet()->DataConvert(field, &date, buffer, true);
    else Write(buffer, date);
    return;
  }
  switch (type) {
    case ftSmallint: Write(buffer, std::int16_t(value.ToInteger())); return;
    case ftWord: Write(buffer, std::uint16_t(value.ToInteger())); return;
    case ftInteger: case ftAutoInc: Write(buffer, std::int32_t(value.ToInteger())); return;
    case ftLargeint: Write(buffer, std::int64_t(value.ToInt64())); return;
    // True is stored as -1, all bits set, in a 16-bit slot.
    case ftBoolean: Write(buffer, std::int16_t(value.ToBoolean() ? -1 : 0)); return;
    case ftFloat: case ftCurrency: Write(buffer, value.ToDouble()); return;
    case ftBCD: case ftFMTBcd: Write(buffer, value.ToCurrency()); return;
    case ftTimeStamp: Write(buffer, DateTimeToSQLTimeStamp(value.ToDateTime())); return;
    default: break;
  }
  if (field->InheritsFrom<TVariantValueField>()) {
    *static_cast<Variant*>(buffer) = value;
    return;
  }
  DatabaseErrorFmt(DBConsts::SBadFieldType, {field->GetDisplayName()}, field->GetDataSet());
}
