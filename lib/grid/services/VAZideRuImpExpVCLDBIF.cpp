// The interchange format "VCLDBIF" that Copy always writes and Paste prefers: the 12-byte
// prefix ("VCLDBIF", version 1, column count), one header per column, then per record one tagged
// value per column, and a 0 tag at the end. All integers are little-endian.
#include "VAZideRuImpExp.h"

#include "VAZideRuImpExpConsts.h"
#include "classes/Strings.h"
#include "db/DataSet.h"
#include "db/Fields.h"
#include "grid/base/LibConstsEh.h"
#include "system/Codec1251.h"
#include "system/Exceptions.h"

#include <cstring>

namespace {

// Payloads after each tag: none for End, Unassigned and Null; 4 bytes for Integer; 8 bytes (an
// IEEE double) for Float; a 4-byte byte count and then that many bytes for String, Binary and
// WideString.
enum TVCLDBIFTag : quint8 {
  kTagEnd = 0, kTagUnassigned = 1, kTagNull = 2, kTagInteger = 3, kTagFloat = 4,
  kTagString = 5, kTagBinary = 6, kTagWideString = 7
};

// Only the 7 characters are written and compared; the terminating zero is not part of the format.
const char kSignature[] = "VCLDBIF";

// Little-endian two's complement: 0x01020304 gives 04 03 02 01, and -1 gives FF FF FF FF.
QByteArray Int32Bytes(std::int32_t value) {
  QByteArray bytes(4, '\0');
  const auto u = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[i] = char((u >> (8 * i)) & 0xFF);
  return bytes;
}

QByteArray Tagged(quint8 tag, const QByteArray& payload) { return QByteArray(1, char(tag)) + payload; }

// The length counts bytes, not characters. The wide string "ab" is written as 07 04 00 00 00 61 00
// 62 00.
QByteArray WithLength(quint8 tag, const QByteArray& data) {
  return Tagged(tag, Int32Bytes(std::int32_t(data.size())) + data);
}

QByteArray WideBytes(const String& text) {
  QByteArray bytes;
  bytes.reserve(text.size() * 2);
  for (QChar c : text) {
    bytes.append(char(c.unicode() & 0xFF));
    bytes.append(char(c.unicode() >> 8));
  }
  return bytes;
}

// The checks run in this order: a column without a field, then lookup fields, then null, then by
// type. A lookup field therefore writes its key fields' values as comma text even when its own
// value is null.
QByteArray FieldCell(TField* field) {
  if (!field) return Tagged(kTagUnassigned, {});
  if (field->GetLookup()) {
    QList<TField*> keyFields;
    field->GetDataSet()->GetFieldList(keyFields, field->GetKeyFields());
    TStringList keys;
    for (TField* key : keyFields) keys.Add(key->GetAsString());
    return WithLength(kTagWideString, WideBytes(keys.GetCommaText()));
  }
  if (field->IsNull()) return Tagged(kTagNull, {});
  switch (field->GetDataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc:
      return Tagged(kTagInteger, Int32Bytes(field->GetAsInteger()));
    case ftFloat: case ftCurrency: case ftBCD: case ftDate: case ftTime: case ftDateTime: case ftTimeStamp:
    case ftFMTBcd: {
      // Dates and times are written as their floating-point value.
      const double value = field->GetAsFloat();
      QByteArray bytes(8, '\0');
      std::uint64_t bits;
      // memcpy takes the double's bit pattern; the loop then writes it little-endian whatever the
      // host's byte order.
      std::memcpy(&bits, &value, 8);
      for (int i = 0; i < 8; ++i) bytes[i] = char((bits >> (8 * i)) & 0xFF);
      return Tagged(kTagFloat, bytes);
    }
    // Booleans and large integers are written as their text in code page 1251.
    case ftString: case ftBoolean: case ftMemo: case ftFixedChar: case ftLargeint: case ftOraClob: case ftGuid:
      return WithLength(kTagString, StringToCp1251(field->GetAsString()));
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftFmtMemo: case ftParadoxOle:
    case ftDBaseOle: case ftTypedBinary: case ftOraBlob:
      return WithLength(kTagBinary, field->GetAsBytes());
    case ftWideString:
      return WithLength(kTagWideString, WideBytes(field->GetAsString()));
    default:
      // Types not listed still write a tag, so every column keeps one value per record and the
      // reader stays in step.
      return Tagged(kTagUnassigned, {});
  }
}

}  // namespace

// The prefix is 7 signature bytes, version byte 1 and a 4-byte column count (the 12 bytes
// ReadPrefix reads). Each column then adds a visible flag byte and a zero byte, so two columns
// give 16 bytes.
void TVAZideRuExportAsVCLDBIF::WritePrefix() {
  TColumnsEhList* columns = GetExpCols();
  QByteArray prefix(kSignature, 7);
  prefix.append(char(1));
  prefix.append(Int32Bytes(columns->Count()));
  for (int i = 0; i < columns->Count(); ++i) {
    prefix.append(char(columns->GetColumn(i)->GetVisible() ? 1 : 0));
    prefix.append(char(0));  // the name is always written empty: columns are matched by position
  }
  WriteBytes(prefix);
}

void TVAZideRuExportAsVCLDBIF::WriteSuffix() { WriteBytes(QByteArray(1, char(kTagEnd))); }

void TVAZideRuExportAsVCLDBIF::WriteDataCell(TColumnEh* column, TColCellParamsEh*) {
  // The value comes from the field, not from the cell's display text.
  WriteBytes(FieldCell(column->GetField()));
}

// ---- reading ----

void TVCLDBIFReaderEh::FormatError() const {
  // The prefix routine's name stays in the text for every format error, as users have seen it.
  throw Exception(String::fromUtf8(VAZideRuImpExpConsts::SVCLDBIFFormatErrorAt).arg(LoadResStringEh(_SInvalidVCLDBIFFormatEh)));
}

QByteArray TVCLDBIFReaderEh::ReadBytes(std::int64_t count) {
  // The count is checked against the bytes left before anything is allocated. A damaged length,
  // negative or too large, raises the format error instead of a huge allocation; a short read
  // raises it as well.
  if (count < 0 || count > FStream->GetSize() - FStream->GetPosition()) FormatError();
  QByteArray bytes(int(count), '\0');
  if (count > 0 && FStream->Read(bytes.data(), count) != count) FormatError();
  return bytes;
}

std::int32_t TVCLDBIFReaderEh::ReadLength() {
  const QByteArray bytes = ReadBytes(4);
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= std::uint32_t(quint8(bytes[i])) << (8 * i);
  // A length of 2^31 or more comes out negative, and ReadBytes rejects it.
  return static_cast<std::int32_t>(u);
}

void TVCLDBIFReaderEh::ReadPrefix() {
  const QByteArray prefix = ReadBytes(12);
  if (std::memcmp(prefix.constData(), kSignature, 7) != 0) FormatError();
  std::uint32_t u = 0;
  // The column count is bytes 8 to 11; byte 7 holds the version.
  for (int i = 0; i < 4; ++i) u |= std::uint32_t(quint8(prefix[8 + i])) << (8 * i);
  FColumnCount = static_cast<std::int32_t>(u);
  // Every header takes at least two bytes, so a count beyond what is left is a damaged stream.
  if (FColumnCount < 0 || FColumnCount > (FStream->GetSize() - FStream->GetPosition()) / 2) FormatError();
  for (int i = 0; i < FColumnCount; ++i) {
    const int flag = quint8(ReadBytes(1)[0]);
    QByteArray name;
    // Reads name bytes up to a zero. Each ReadBytes checks the end, so an unterminated name raises
    // the format error.
    for (char c = ReadBytes(1)[0]; c != 0; c = ReadBytes(1)[0]) name.append(c);
    if (!name.isEmpty()) FHasColumnNames = true;
    FColumnNames.append(Cp1251ToString(name));
    FColumnFlags.append(flag);
  }
  // Reads ahead, so FLastValue holds the first cell right after the prefix; each later ReadValue
  // moves to the next cell.
  ReadValue();
}

void TVCLDBIFReaderEh::ReadValue() {
  // After the end tag, further calls read nothing and leave FLastValue as it was.
  if (FEndOfData) return;
  const quint8 tag = quint8(ReadBytes(1)[0]);
  // Cleared first, so unassigned and unknown tags leave an empty Variant.
  FLastValue = Variant();
  switch (tag) {
    case kTagEnd: FEndOfData = true; return;
    case kTagUnassigned:
    default:  // a tag of a later writer: an unassigned value without payload
      return;
    case kTagNull: FLastValue = Null(); return;
    case kTagInteger: {
      const QByteArray b = ReadBytes(4);
      std::uint32_t u = 0;
      for (int i = 0; i < 4; ++i) u |= std::uint32_t(quint8(b[i])) << (8 * i);
      FLastValue = Variant(static_cast<int>(static_cast<std::int32_t>(u)));
      return;
    }
    case kTagFloat: {
      const QByteArray b = ReadBytes(8);
      std::uint64_t bits = 0;
      for (int i = 0; i < 8; ++i) bits |= std::uint64_t(quint8(b[i])) << (8 * i);
      double value;
      std::memcpy(&value, &bits, 8);
      FLastValue = Variant(value);
      return;
    }
    case kTagString:
      FLastValue = Variant(Cp1251ToString(ReadBytes(ReadLength())));
      return;
    case kTagBinary:
      FLastValue = BytesToVarArray(ReadBytes(ReadLength()));
      return;
    case kTagWideString: {
      const std::int32_t length = ReadLength();
      // Each character takes two bytes, so an odd length cannot be a wide string.
      if (length % 2 != 0) FormatError();
      const QByteArray b = ReadBytes(length);
      FLastValue = Variant(QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData()), b.size() / 2));
      return;
    }
  }
}
