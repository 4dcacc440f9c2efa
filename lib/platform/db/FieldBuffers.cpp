// Conversion between field buffers and Variants, for datasets that keep their values as
// Variants (the in-memory table, the database tables and the tests' own dataset).
#include <cstdint>
#include <cstring>
#include <vector>

#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "db/DataSet.h"
#include "db/Fields.h"

namespace {

bool IsStringType(TFieldType type) {
  return type == ftString || type == ftFixedChar || type == ftWideString || type == ftFixedWideChar ||
         type == ftGuid;
}

bool IsDateType(TFieldType type) { return type == ftDate || type == ftTime || type == ftDateTime; }

template <class T>
T Read(const void* buffer) {
  T value;
  std::memcpy(&value, buffer, sizeof value);
  return value;
}

template <class T>
void Write(void* buffer, T value) {
  std::memcpy(buffer, &value, sizeof value);
}

}  // namespace

Variant FieldBufferToVariant(TField* Field, const void* Buffer, bool NativeFormat) {
  TFieldType type = Field->DataType();
  if (IsStringType(type)) {
    const auto* text = static_cast<const char16_t*>(Buffer);
    qsizetype length = 0;
    while (length < Field->GetSize() && text[length] != 0) ++length;
    // The units as stored: a leading U+FEFF or U+FFFE is text here, not a byte-order mark.
    return Variant(String(reinterpret_cast<const QChar*>(text), length));
  }
  if (IsDateType(type)) {
    double value;
    if (NativeFormat) Field->DataSet()->DataConvert(Field, Buffer, &value, false);
    else value = Read<double>(Buffer);
    return Variant(TDateTime(value));
  }
  switch (type) {
    case ftSmallint: return Variant(Read<std::int16_t>(Buffer));
    case ftWord: return Variant(Read<std::uint16_t>(Buffer));
    case ftInteger: case ftAutoInc: return Variant(int(Read<std::int32_t>(Buffer)));
    case ftLargeint: return Variant((long long)Read<std::int64_t>(Buffer));
    case ftBoolean: return Variant(Read<std::int16_t>(Buffer) != 0);
    case ftFloat: case ftCurrency: return Variant(Read<double>(Buffer));
    case ftBCD: case ftFMTBcd: return Variant(Read<Currency>(Buffer));
    case ftTimeStamp: return Variant(SQLTimeStampToDateTime(Read<TSQLTimeStamp>(Buffer)));
    default: break;
  }
  if (Field->InheritsFrom<TVariantValueField>()) return *static_cast<const Variant*>(Buffer);
  DatabaseErrorFmt(DBConsts::SBadFieldType, {Field->DisplayName()}, Field->DataSet());
}

void VariantToFieldBuffer(TField* Field, const Variant& Value, void* Buffer, bool NativeFormat) {
  TFieldType type = Field->DataType();
  if (IsStringType(type)) {
    String text = Value.ToString();
    auto* out = static_cast<char16_t*>(Buffer);
    qsizetype n = std::min<qsizetype>(text.size(), Field->GetSize());
    for (qsizetype i = 0; i < n; ++i) out[i] = text.at(i).unicode();
    out[n] = 0;
    return;
  }
  if (IsDateType(type)) {
    double value = Value.ToDateTime();
    if (NativeFormat) Field->DataSet()->DataConvert(Field, &value, Buffer, true);
    else Write(Buffer, value);
    return;
  }
  switch (type) {
    case ftSmallint: Write(Buffer, std::int16_t(Value.ToInteger())); return;
    case ftWord: Write(Buffer, std::uint16_t(Value.ToInteger())); return;
    case ftInteger: case ftAutoInc: Write(Buffer, std::int32_t(Value.ToInteger())); return;
    case ftLargeint: Write(Buffer, std::int64_t(Value.ToInt64())); return;
    case ftBoolean: Write(Buffer, std::int16_t(Value.ToBoolean() ? -1 : 0)); return;
    case ftFloat: case ftCurrency: Write(Buffer, Value.ToDouble()); return;
    case ftBCD: case ftFMTBcd: Write(Buffer, Value.ToCurrency()); return;
    case ftTimeStamp: Write(Buffer, DateTimeToSQLTimeStamp(Value.ToDateTime())); return;
    default: break;
  }
  if (Field->InheritsFrom<TVariantValueField>()) {
    *static_cast<Variant*>(Buffer) = Value;
    return;
  }
  DatabaseErrorFmt(DBConsts::SBadFieldType, {Field->DisplayName()}, Field->DataSet());
}
