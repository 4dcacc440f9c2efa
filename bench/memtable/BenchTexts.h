// The texts both sides of the table benchmarks are given: like the program's, mixed-case Russian
// and Latin words with spaces and digits.
#pragma once

#include "system/String.h"

#include <random>

inline constexpr int kTextSize = 40;

// A word of 2 to 9 letters from one alphabet, in lower case, Capitalised or UPPER case.
inline String MakeWord(std::mt19937& rng, bool cyrillic) {
  static const String kCyrillic = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюя");
  static const String kLatin = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
  const String& alphabet = cyrillic ? kCyrillic : kLatin;
  const int length = std::uniform_int_distribution<int>(2, 9)(rng);
  const int casing = std::uniform_int_distribution<int>(0, 9)(rng);  // 0-4 lower, 5-8 Capital, 9 UPPER
  String word;
  for (int i = 0; i < length; i++) {
    QChar c = alphabet[std::uniform_int_distribution<int>(0, static_cast<int>(alphabet.size()) - 1)(rng)];
    if (casing == 9 || (casing >= 5 && i == 0))
      c = c.toUpper();
    word += c;
  }
  return word;
}

// Two to five words, mostly Russian, some Latin, some numbers, at most kTextSize characters.
inline String MakeText(std::mt19937& rng) {
  const int words = std::uniform_int_distribution<int>(2, 5)(rng);
  String text;
  for (int i = 0; i < words; i++) {
    const int kind = std::uniform_int_distribution<int>(0, 9)(rng);
    String word = kind < 6   ? MakeWord(rng, true)
                  : kind < 8 ? MakeWord(rng, false)
                             : String::number(std::uniform_int_distribution<int>(0, 9999)(rng));
    if (!text.isEmpty())
      word.prepend(QLatin1Char(' '));
    if (text.size() + word.size() > kTextSize)
      break;
    text += word;
  }
  return text;
}
