// The value layer of the binary component stream: tags, numbers, strings, variants, and the
// 80-bit extended encoding. Shared by TReader and TWriter.
#include <cmath>
#include <cstring>

#include "classes/Filer.h"
#include "classes/Streams.h"
#include "system/Codec1251.h"
#include "system/Exceptions.h"

// ---- extended ---------------------------------------------------------------------------

void DoubleToExtended(double Value, std::uint8_t Out[10]) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &Value, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const int exponent = int((bits >> 52) & 0x7FF);
  std::uint64_t fraction = bits & ((std::uint64_t(1) << 52) - 1);
  std::uint64_t mantissa = 0;
  int exp80 = 0;
  if (exponent == 0 && fraction == 0) {
    exp80 = 0;
  } else if (exponent == 0x7FF) {  // infinity or NaN
    exp80 = 0x7FFF;
    mantissa = (std::uint64_t(1) << 63) | (fraction << 11);
  } else if (exponent == 0) {  // subnormal double: normalise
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
  std::memcpy(Out, &mantissa, 8);
  const std::uint16_t se = std::uint16_t((negative ? 0x8000 : 0) | (exp80 & 0x7FFF));
  Out[8] = std::uint8_t(se & 0xFF);
  Out[9] = std::uint8_t(se >> 8);
}

double ExtendedToDouble(const std::uint8_t In[10]) {
  std::uint64_t mantissa = 0;
  std::memcpy(&mantissa, In, 8);
  const std::uint16_t se = std::uint16_t(In[8] | (In[9] << 8));
  const bool negative = (se & 0x8000) != 0;
  const int exp80 = se & 0x7FFF;
  double result = 0.0;
  if (exp80 == 0x7FFF) {
    result = (mantissa << 1) != 0 ? std::nan("") : INFINITY;
  } else if (mantissa != 0) {
    result = std::ldexp(double(mantissa), exp80 - 16383 - 63);
  }
  return negative ? -result : result;
}

// ---- TFiler -----------------------------------------------------------------------------

TFiler::TFiler(TStream* Stream) : stream_(Stream) {}
TFiler::~TFiler() = default;

// ---- TWriter values -----------------------------------------------------------------------

TWriter::TWriter(TStream* Stream, int) : TFiler(Stream) {}
TWriter::~TWriter() = default;

void TWriter::Write(const void* Buffer, std::int64_t Count) { stream_->WriteBuffer(Buffer, Count); }

void TWriter::WriteValue(TValueType Value) {
  std::uint8_t b = Value;
  Write(&b, 1);
}

void TWriter::WriteInteger(std::int64_t Value) {
  if (Value >= -128 && Value <= 127) {
    WriteValue(vaInt8);
    std::int8_t v = std::int8_t(Value);
    Write(&v, 1);
  } else if (Value >= -32768 && Value <= 32767) {
    WriteValue(vaInt16);
    std::int16_t v = std::int16_t(Value);
    Write(&v, 2);
  } else if (Value >= INT32_MIN && Value <= INT32_MAX) {
    WriteValue(vaInt32);
    std::int32_t v = std::int32_t(Value);
    Write(&v, 4);
  } else {
    WriteInt64(Value);
  }
}

void TWriter::WriteInt64(std::int64_t Value) {
  WriteValue(vaInt64);
  Write(&Value, 8);
}

void TWriter::WriteFloat(double Value) {
  WriteValue(vaExtended);
  std::uint8_t ext[10];
  DoubleToExtended(Value, ext);
  Write(ext, 10);
}

void TWriter::WriteSingle(float Value) {
  WriteValue(vaSingle);
  Write(&Value, 4);
}

void TWriter::WriteDouble(double Value) {
  WriteValue(vaDouble);
  Write(&Value, 8);
}

void TWriter::WriteCurrency(Currency Value) {
  WriteValue(vaCurrency);
  std::int64_t raw = Value.Raw();
  Write(&raw, 8);
}

void TWriter::WriteDate(TDateTime Value) {
  WriteValue(vaDate);
  double d = Value.Value();
  Write(&d, 8);
}

void TWriter::WriteString(const String& Value) {
  if (!IsCp1251Encodable(Value)) {
    WriteWideString(Value);
    return;
  }
  QByteArray bytes = StringToCp1251(Value);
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

void TWriter::WriteWideString(const String& Value) {
  WriteValue(vaWString);
  std::int32_t count = std::int32_t(Value.size());
  Write(&count, 4);
  for (QChar c : Value) {
    std::uint16_t u = c.unicode();
    std::uint8_t b[2] = {std::uint8_t(u & 0xFF), std::uint8_t(u >> 8)};
    Write(b, 2);
  }
}

void TWriter::WriteChar(QChar Value) { WriteString(String(Value)); }

void TWriter::WriteBoolean(bool Value) { WriteValue(Value ? vaTrue : vaFalse); }

void TWriter::WriteIdent(const String& Ident) {
  if (Ident.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
    WriteValue(vaFalse);
  else if (Ident.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
    WriteValue(vaTrue);
  else if (Ident.compare(QLatin1String("nil"), Qt::CaseInsensitive) == 0)
    WriteValue(vaNil);
  else if (Ident.compare(QLatin1String("Null"), Qt::CaseInsensitive) == 0)
    WriteValue(vaNil);
  else {
    WriteValue(vaIdent);
    WriteStr(Ident);
  }
}

void TWriter::WriteVariant(const Variant& Value) {
  if (Value.IsArray()) {
    WriteListBegin();
    for (int i = Value.LowBound(); i <= Value.HighBound(); ++i) WriteVariant(Value.GetElement(i));
    WriteListEnd();
    return;
  }
  switch (Value.VarType()) {
    case varEmpty:
    case varNull: WriteValue(vaNil); return;
    case varOleStr: WriteWideString(Value.ToString()); return;
    case varString:
    case varUString: WriteString(Value.ToString()); return;
    case varShortInt:
    case varByte:
    case varSmallint:
    case varWord:
    case varInteger: WriteInteger(Value.ToInteger()); return;
    case varLongWord:
    case varInt64: WriteInteger(Value.ToInt64()); return;
    case varSingle: WriteSingle(Value.ToSingle()); return;
    case varDouble: WriteFloat(Value.ToDouble()); return;
    case varCurrency: WriteCurrency(Value.ToCurrency()); return;
    case varDate: WriteDate(Value.ToDateTime()); return;
    case varBoolean: WriteBoolean(Value.ToBoolean()); return;
    default:
      throw EWriteError(QStringLiteral("Stream write error: a variant of type %1 cannot be written")
                            .arg(VarTypeAsText(Value.VarType())));
  }
}

void TWriter::WriteBinary(const QByteArray& Bytes) {
  WriteValue(vaBinary);
  std::int32_t size = std::int32_t(Bytes.size());
  Write(&size, 4);
  Write(Bytes.constData(), Bytes.size());
}

void TWriter::WriteStr(const String& Value) {
  QByteArray bytes = StringToCp1251(Value);
  if (bytes.size() > 255) throw EWriteError(QStringLiteral("Stream write error: name longer than 255 bytes"));
  std::uint8_t len = std::uint8_t(bytes.size());
  Write(&len, 1);
  Write(bytes.constData(), bytes.size());
}

void TWriter::WriteSignature() { Write("TPF0", 4); }
