// Code page 1251 <-> UTF-16. Bytes below 0x80 are ASCII, 0xC0..0xFF are А..я, and the
// 0x80..0xBF block holds the other Cyrillic letters (Ёё, Ukrainian, Serbian, Belarusian),
// typographic marks and a few Latin-1 signs. 0x98 has no character and maps to U+0098 so
// that any byte survives a round trip.
#include "system/Codec1251.h"

#include <array>

namespace {

constexpr std::array<char16_t, 64> kHighBlock = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

}  // namespace

QChar Cp1251ToChar(unsigned char byte) {
  if (byte < 0x80) return QChar(byte);
  if (byte >= 0xC0) return QChar(char16_t(0x0410 + (byte - 0xC0)));
  return QChar(kHighBlock[byte - 0x80]);
}

char CharToCp1251(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x80) return char(u);
  if (u >= 0x0410 && u <= 0x044F) return char(0xC0 + (u - 0x0410));
  for (int i = 0; i < int(kHighBlock.size()); ++i)
    if (kHighBlock[i] == u) return char(0x80 + i);
  return '?';
}

QByteArray StringToCp1251(const String& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (QChar c : text) bytes.append(CharToCp1251(c));
  return bytes;
}

String Cp1251ToString(const char* bytes, int length) {
  String text;
  text.reserve(length);
  for (int i = 0; i < length; ++i) text.append(Cp1251ToChar(static_cast<unsigned char>(bytes[i])));
  return text;
}

String Cp1251ToString(const QByteArray& bytes) { return Cp1251ToString(bytes.constData(), int(bytes.size())); }

bool IsCp1251Encodable(const String& text) {
  for (QChar c : text)
    if (c != QLatin1Char('?') && CharToCp1251(c) == '?') return false;
  return true;
}
