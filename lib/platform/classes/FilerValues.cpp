// The value layer of the binary component stream: tags, numbers, strings, variants, and the
// 80-bit extended encoding. Shared by TReader and TWriter.
#include "classes/Filer.h"

#include "classes/Streams.h"
#include "system/Codec1251.h"
#include "system/Exceptions.h"

#include <cmath>
#include <cstring>

// ---- extended ---------------------------------------------------------------------------

void DoubleToExtended(double value, std::uint8_t out[10]) {
  // The double's bits are split into sign, 11-bit exponent and 52-bit fraction. The 80-bit form
  // differs in two ways: it stores the integer bit explicitly at bit 63 of a 64-bit mantissa, and
  // its exponent bias is 16383 instead of 1023. For example, 1.0 has exponent 1023 and fraction 0,
  // which gives exp80 16383 (0x3FFF) and mantissa 0x8000000000000000.
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const int exponent = int((bits >> 52) & 0x7FF);
  std::uint64_t fraction = bits & ((std::uint64_t(1) << 52) - 1);
  std::uint64_t mantissa = 0;
  int exp80 = 0;
  // Zero of either sign leaves both exponent and mantissa at zero, so only the sign bit survives:
  // -0.0 writes 0x8000 into the top word.
  if (exponent == 0 && fraction == 0) {
    exp80 = 0;
  } else if (exponent == 0x7FF) {  // infinity or NaN
    exp80 = 0x7FFF;
    // Infinity has fraction 0, so its mantissa is exactly the integer bit. A NaN keeps its
    // payload, shifted up to sit below that bit.
    mantissa = (std::uint64_t(1) << 63) | (fraction << 11);
  } else if (exponent == 0) {  // subnormal double: normalise
    // The fraction is nonzero here, so the loop ends once bit 52 is set. The smallest subnormal
    // (fraction 1) needs shift 52, which gives exp80 = 1 - 1023 - 52 + 16383 = 15309.
    int shift = 0;
    while ((fraction & (std::uint64_t(1) << 52)) == 0) {
      fraction <<= 1;
      ++shift;
    }
    exp80 = 1 - 1023 - shift + 16383;
    mantissa = fraction << 11;
  } else {
    exp80 = exponent - 1023 + 16383;
    mantissa = (std::uint64_t(1) << 63) | (fraction << 11);
  }
  // Bytes 0 to 7 take the mantissa as laid out in memory; bytes 8 and 9 take sign and exponent,
  // low byte first.
  std::memcpy(out, &mantissa, 8);
  const std::uint16_t se = std::uint16_t((negative ? 0x8000 : 0) | (exp80 & 0x7FFF));
  out[8] = std::uint8_t(se & 0xFF);
  out[9] = std::uint8_t(se >> 8);
}

double ExtendedToDouble(const std::uint8_t in[10]) {
  std::uint64_t mantissa = 0;
  std::memcpy(&mantissa, in, 8);
  const std::uint16_t se = std::uint16_t(in[8] | (in[9] << 8));
  const bool negative = (se & 0x8000) != 0;
  const int exp80 = se & 0x7FFF;
  double result = 0.0;
  if (exp80 == 0x7FFF) {
    // With the exponent all ones, the shift drops the integer bit. If nothing is left the value is
    // infinity; any other fraction bit makes it a NaN. The sign is applied at the return.
    result = (mantissa << 1) != 0 ? std::nan("") : INFINITY;
  } else if (mantissa != 0) {
    // The 64-bit mantissa is taken as an integer, so the scale subtracts a further 63. For 1.0,
    // ldexp(2^63, 16383 - 16383 - 63) = 1. A zero mantissa gives 0 whatever the exponent, and
    // double(mantissa) rounds to 53 bits.
    result = std::ldexp(double(mantissa), exp80 - 16383 - 63);
  }
  return negative ? -result : result;
}

// ---- TFiler -----------------------------------------------------------------------------

TFiler::TFiler(TStream* stream) : FStream(stream) {}
TFiler::~TFiler() = default;

// ---- TWriter values -----------------------------------------------------------------------

TWriter::TWriter(TStream* stream, int) : TFiler(stream) {}
TWriter::~TWriter() = default;

// Every value byte goes through the stream's WriteBuffer.
void TWriter::Write(const void* buffer, std::int64_t count) { FStream->WriteBuffer(buffer, count); }

void TWriter::WriteValue(TValueType value) {
  std::uint8_t b = value;
  Write(&b, 1);
}

// Picks the narrowest tag that holds the value. For example, 100 becomes vaInt8 plus 1 byte, 200
// becomes vaInt16 plus 2 bytes, and 100000 becomes vaInt32 plus 4 bytes; anything beyond 32 bits
// falls to vaInt64.
void TWriter::WriteInteger(std::int64_t value) {
  if (value >= -128 && value <= 127) {
    WriteValue(vaInt8);
    std::int8_t v = std::int8_t(value);
    Write(&v, 1);
  } else if (value >= -32768 && value <= 32767) {
    WriteValue(vaInt16);
    std::int16_t v = std::int16_t(value);
    Write(&v, 2);
  } else if (value >= INT32_MIN && value <= INT32_MAX) {
    WriteValue(vaInt32);
    std::int32_t v = std::int32_t(value);
    Write(&v, 4);
  } else {
    WriteInt64(value);
  }
}

void TWriter::WriteInt64(std::int64_t value) {
  WriteValue(vaInt64);
  Write(&value, 8);
}

// Unlike WriteDouble, which writes 8 raw bytes under vaDouble, this always writes the 10-byte
// extended form under vaExtended.
void TWriter::WriteFloat(double value) {
  WriteValue(vaExtended);
  std::uint8_t ext[10];
  DoubleToExtended(value, ext);
  Write(ext, 10);
}

void TWriter::WriteSingle(float value) {
  WriteValue(vaSingle);
  Write(&value, 4);
}

void TWriter::WriteDouble(double value) {
  WriteValue(vaDouble);
  Write(&value, 8);
}

// A currency is written as its raw 64-bit integer, so no decimals pass through a double.
void TWriter::WriteCurrency(Currency value) {
  WriteValue(vaCurrency);
  std::int64_t raw = value.Raw();
  Write(&raw, 8);
}

void TWriter::WriteDate(TDateTime value) {
  WriteValue(vaDate);
  double d = value.Value();
  Write(&d, 8);
}

// Text that CP1251 cannot hold goes out as a wide string. Otherwise up to 255 bytes get a 1-byte
// length under vaString, and longer text gets a 4-byte length under vaLString; a 300-byte string
// is written as vaLString, 300, then the bytes.
void TWriter::WriteString(const String& value) {
  if (!IsCp1251Encodable(value)) {
    WriteWideString(value);
    return;
  }
  QByteArray bytes = StringToCp1251(value);
  if (bytes.size() <= 255) {
    WriteValue(vaString);
    std::uint8_t len = std::uint8_t(bytes.size());
    Write(&len, 1);
  } else {
    WriteValue(vaLString);
    std::int32_t len = std::int32_t(bytes.size());
    Write(&len, 4);
  }
  Write(bytes.constData(), bytes.size());
}

void TWriter::WriteWideString(const String& value) {
  WriteValue(vaWString);
  // The count is in UTF-16 code units, and each unit is then written low byte first.
  std::int32_t count = std::int32_t(value.size());
  Write(&count, 4);
  for (QChar c : value) {
    std::uint16_t u = c.unicode();
    std::uint8_t b[2] = {std::uint8_t(u & 0xFF), std::uint8_t(u >> 8)};
    Write(b, 2);
  }
}

// A single character becomes a one-character string, so it takes the same tags as WriteString.
void TWriter::WriteChar(QChar value) { WriteString(String(value)); }

void TWriter::WriteBoolean(bool value) { WriteValue(value ? vaTrue : vaFalse); }

void TWriter::WriteIdent(const String& ident) {
  // Matching ignores case, so "false" and "TRUE" become the boolean tags. Both nil and Null map to
  // vaNil, so a reader sees the same tag for either.
  if (ident.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
    WriteValue(vaFalse);
  else if (ident.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
    WriteValue(vaTrue);
  else if (ident.compare(QLatin1String("nil"), Qt::CaseInsensitive) == 0)
    WriteValue(vaNil);
  else if (ident.compare(QLatin1String("Null"), Qt::CaseInsensitive) == 0)
    WriteValue(vaNil);
  else {
    WriteValue(vaIdent);
    WriteStr(ident);
  }
}

void TWriter::WriteVariant(const Variant& value) {
  // An array becomes a list, and each element follows the same rules recursively, so nested arrays
  // nest as lists.
  if (value.IsArray()) {
    WriteListBegin();
    for (int i = value.LowBound(); i <= value.HighBound(); ++i) WriteVariant(value.GetElement(i));
    WriteListEnd();
    return;
  }
  switch (value.VarType()) {
    case varEmpty:
    case varNull: WriteValue(vaNil); return;
    case varOleStr: WriteWideString(value.ToString()); return;
    case varString:
    case varUString: WriteString(value.ToString()); return;
    case varShortInt:
    case varByte:
    case varSmallint:
    case varWord:
    case varInteger: WriteInteger(value.ToInteger()); return;
    case varLongWord:
    case varInt64: WriteInteger(value.ToInt64()); return;
    case varSingle: WriteSingle(value.ToSingle()); return;
    // varDouble goes through the 10-byte extended form, while varSingle keeps its 4-byte vaSingle
    // form.
    case varDouble: WriteFloat(value.ToDouble()); return;
    case varCurrency: WriteCurrency(value.ToCurrency()); return;
    case varDate: WriteDate(value.ToDateTime()); return;
    case varBoolean: WriteBoolean(value.ToBoolean()); return;
    // Any other variant type throws EWriteError naming the type, and nothing is written for it.
    default:
      throw EWriteError(String::fromUtf8(SWriteVariantType)
                            .arg(VarTypeAsText(value.VarType())));
  }
}

void TWriter::WriteBinary(const QByteArray& bytes) {
  WriteValue(vaBinary);
  // The size goes out as a 4-byte count before the raw bytes.
  std::int32_t size = std::int32_t(bytes.size());
  Write(&size, 4);
  Write(bytes.constData(), bytes.size());
}

// A name is written untagged: a 1-byte length and then the CP1251 bytes. Anything over 255 bytes
// throws instead of being cut short.
void TWriter::WriteStr(const String& value) {
  QByteArray bytes = StringToCp1251(value);
  if (bytes.size() > 255) throw EWriteError(SWriteNameTooLong);
  std::uint8_t len = std::uint8_t(bytes.size());
  Write(&len, 1);
  Write(bytes.constData(), bytes.size());
}

// The four signature bytes go out without a tag, ahead of the root component.
void TWriter::WriteSignature() { Write("TPF0", 4); }
