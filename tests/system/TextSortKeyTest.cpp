// Sort keys must order texts exactly as AnsiCompareStr does: sorts and indexes of the in-memory
// table compare keys instead of calling the collator.
#include "system/TextSortKey.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Folds any comparison result to -1, 0 or 1, so the raw result of AnsiCompareStr can be matched
// against AnsiCompareStrByKeys, which the test expects to return exactly one of these three
// values.
int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Every ordered pair is checked, each text against itself included, so a key that orders one way
// but not the reverse, or that fails to make a text equal to itself, is caught.
TEST(TextSortKeyTest, OrdersLikeAnsiCompareStr) {
  // The texts pair each letter with its capital, set е, ё and Ё beside their neighbours, set "10"
  // against "9", place the soft hyphen (U+00AD) between two letters, and mix Cyrillic with Latin.
  const std::vector<String> texts = {
      QString(), QStringLiteral(" "), QStringLiteral("а"), QStringLiteral("А"), QStringLiteral("б"),
      QStringLiteral("Б"), QStringLiteral("е"), QStringLiteral("ё"), QStringLiteral("Ё"), QStringLiteral("ж"),
      QStringLiteral("я"), QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("z"), QStringLiteral("Z"),
      QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("Станция 12"),
      QStringLiteral("станция 12"), QStringLiteral("Станция12"), QStringLiteral("Station Ток"),
      QStringLiteral("ток station"), QStringLiteral("a-b"), QStringLiteral("ab"), QStringLiteral("a\u00ADb"),
      QStringLiteral("ТОК"), QStringLiteral("Ток"), QStringLiteral("ток")};
  // Each key is built once and reused for every pair; the comparison takes each text beside its
  // key.
  std::vector<TTextSortKey> keys;
  for (const String& t : texts)
    keys.push_back(TTextSortKey::Of(t));
  for (size_t i = 0; i < texts.size(); i++)
    for (size_t j = 0; j < texts.size(); j++)
      EXPECT_EQ(AnsiCompareStrByKeys(keys[i], texts[i], keys[j], texts[j]), Sign(AnsiCompareStr(texts[i], texts[j])))
          << texts[i].toStdString() << " / " << texts[j].toStdString();
}

// Only neighbouring texts are compared, which gives 399 checks over 400 random texts.
TEST(TextSortKeyTest, RandomMixedTextsOrderLikeAnsiCompareStr) {
  const String letters = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВЕЁЖЯabcxyzABCXYZ0123456789 -");
  // A fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::vector<String> texts;
  for (int i = 0; i < 400; i++) {
    String t;
    // The bounds of uniform_int_distribution are inclusive, so lengths run from 0 to 8 and empty
    // texts occur.
    const int length = std::uniform_int_distribution<int>(0, 8)(rng);
    for (int k = 0; k < length; k++)
      t += letters[std::uniform_int_distribution<int>(0, static_cast<int>(letters.size()) - 1)(rng)];
    texts.push_back(t);
  }
  for (size_t i = 0; i + 1 < texts.size(); i++) {
    const TTextSortKey a = TTextSortKey::Of(texts[i]);
    const TTextSortKey b = TTextSortKey::Of(texts[i + 1]);
    ASSERT_EQ(AnsiCompareStrByKeys(a, texts[i], b, texts[i + 1]), Sign(AnsiCompareStr(texts[i], texts[i + 1])))
        << texts[i].toStdString() << " / " << texts[i + 1].toStdString();
  }
}

// The prefix made alone is the whole key's first bytes, for texts of every length and of
// characters the collation treats apart (combining marks, ignorables, letters outside the
// Russian and Latin alphabets).
TEST(TextSortKeyTest, PrefixAloneIsTheKeysFirstBytes) {
  // The QChar values add the kinds of character named above to the Cyrillic and Latin letters,
  // digits and punctuation.
  const String letters = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВЕЁЖЯabcxyzABCXYZ0123456789 -.,'") +
                         QString(QChar(0x00AD)) + QChar(0x0301) + QChar(0x0308) + QChar(0x00E9) + QChar(0x2116) +
                         QChar(0x00A0) + QChar(0xFEFF) + QChar(0x03A9) + QChar(0x65E5);
  std::mt19937 rng(11);
  for (int i = 0; i < 5000; i++) {
    String t;
    // Lengths reach 24, and the texts are built from the wider alphabet.
    const int length = std::uniform_int_distribution<int>(0, 24)(rng);
    for (int k = 0; k < length; k++)
      t += letters[std::uniform_int_distribution<int>(0, static_cast<int>(letters.size()) - 1)(rng)];
    // Both overloads are checked: the one taking a String and the one taking a pointer and a
    // length.
    ASSERT_EQ(AnsiSortPrefix(t), TTextSortKey::Of(t).Prefix()) << t.toStdString();
    ASSERT_EQ(AnsiSortPrefix(t.constData(), t.size()), TTextSortKey::Of(t.constData(), t.size()).Prefix());
  }
}

}  // namespace
