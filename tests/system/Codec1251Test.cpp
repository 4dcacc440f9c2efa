// Code page 1251: every Cyrillic letter both ways, and what cannot be encoded.
#include "system/Codec1251.h"

#include <gtest/gtest.h>

TEST(Codec1251, EveryRussianLetterRoundTrips) {
  // А..я are 0xC0..0xFF in order; Ё is 0xA8 and ё 0xB8.
  for (int i = 0; i < 64; ++i) {
    // 0x0410 + i walks the Unicode run from А to я, whose 64 letters share the order of their
    // bytes, so letter i must become byte 0xC0 + i: i = 32 is а and byte 0xE0.
    const QChar letter(char16_t(0x0410 + i));
    const QByteArray bytes = StringToCp1251(String(letter));
    // ASSERT ends the case before bytes[0] is read when the encoder gives no byte or several.
    ASSERT_EQ(bytes.size(), 1);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xC0 + i) << i;
    EXPECT_EQ(Cp1251ToString(bytes), String(letter));
  }
  EXPECT_EQ(StringToCp1251(QStringLiteral("Ёё")), QByteArray("\xA8\xB8"));
  EXPECT_EQ(Cp1251ToString(QByteArray("\xA8\xB8")), QStringLiteral("Ёё"));
}

TEST(Codec1251, OtherCyrillicAndSigns) {
  const struct {
    const char* Text;
    unsigned char Byte;
  } cases[] = {
      {"Ђ", 0x80}, {"Ї", 0xAF}, {"і", 0xB3}, {"Ґ", 0xA5}, {"ў", 0xA2}, {"џ", 0x9F},
      {"№", 0xB9}, {"€", 0x88}, {"«", 0xAB}, {"»", 0xBB}, {"—", 0x97}, {"\u00A0", 0xA0},
  };
  for (const auto& c : cases) {
    const String text = String::fromUtf8(c.Text);
    EXPECT_EQ(StringToCp1251(text), QByteArray(1, char(c.Byte))) << c.Text;
    EXPECT_EQ(Cp1251ToString(QByteArray(1, char(c.Byte))), text) << c.Text;
  }
}

TEST(Codec1251, EveryByteSurvivesARoundTrip) {
  QByteArray all;
  for (int b = 0; b < 256; ++b) all.append(char(b));
  // Decoding all 256 byte values and encoding them again must give the same bytes, so no byte may
  // decode to a character that encodes differently.
  EXPECT_EQ(StringToCp1251(Cp1251ToString(all)), all);
}

TEST(Codec1251, UnmappableCharactersBecomeQuestionMarks) {
  EXPECT_EQ(StringToCp1251(QStringLiteral("Aä漢Ж")), QByteArray("A??\xC6"));
  // The '?' in this text is a real character, and the check must not take it for a failed one.
  EXPECT_TRUE(IsCp1251Encodable(QStringLiteral("Привет, мир? 123")));
  EXPECT_FALSE(IsCp1251Encodable(QStringLiteral("Grüße")));
  // A sentence: mixed text keeps its length and order.
  const String station = QStringLiteral("Станция катодной защиты №5");
  EXPECT_EQ(Cp1251ToString(StringToCp1251(station)), station);
}
