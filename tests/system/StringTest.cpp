// The runtime's string routines: 1-based positions, integer parsing, case and the Russian collation.
#include "system/String.h"

#include "system/Exceptions.h"

#include <gtest/gtest.h>

// Positions start at 1 and 0 means "not found", even for an empty needle. PosEx from 3 in "abcb"
// finds the second 'b' at 4; from 5, past the end, it finds nothing.
TEST(String, PositionsAndPiecesAreOneBased) {
  EXPECT_EQ(Pos(QStringLiteral("b"), QStringLiteral("abcb")), 2);
  EXPECT_EQ(Pos(QStringLiteral("x"), QStringLiteral("abc")), 0);
  EXPECT_EQ(Pos(String(), QStringLiteral("abc")), 0);
  EXPECT_EQ(PosEx(QStringLiteral("b"), QStringLiteral("abcb"), 3), 4);
  EXPECT_EQ(PosEx(QStringLiteral("b"), QStringLiteral("abcb"), 5), 0);
  // Copy counts characters, so Cyrillic letters count one each. An index below 1 acts as 1, a
  // count past the end is clipped, and an index past the end or a negative count gives an empty
  // string.
  EXPECT_EQ(Copy(QStringLiteral("Привет"), 2, 3), QStringLiteral("рив"));
  EXPECT_EQ(Copy(QStringLiteral("abc"), 0, 2), QStringLiteral("ab"));
  EXPECT_EQ(Copy(QStringLiteral("abc"), 3, 100), QStringLiteral("c"));
  EXPECT_EQ(Copy(QStringLiteral("abc"), 4, 1), String());
  EXPECT_EQ(Copy(QStringLiteral("abc"), 2, -1), String());
  String s = QStringLiteral("abcdef");
  // Delete(s, 2, 2) removes "bc", then Insert places "XY" before the character at position 2.
  Delete(s, 2, 2);
  EXPECT_EQ(s, QStringLiteral("adef"));
  Insert(QStringLiteral("XY"), s, 2);
  EXPECT_EQ(s, QStringLiteral("aXYdef"));
  // The last character that is any of the delimiters is the '.' at position 6.
  EXPECT_EQ(LastDelimiter(QStringLiteral("./"), QStringLiteral("a/b.c.d")), 6);
}

// Leading spaces are skipped but trailing ones fail. '$' and "0x" mark hex, and "$FFFFFFFF" wraps
// to -1 as a 32-bit pattern, while decimal 2147483648 is out of range and fails.
TEST(String, IntegerParsing) {
  const struct {
    const char* Text;
    bool Ok;
    int Value;
  } cases[] = {
      {"0", true, 0},          {"123", true, 123},          {"-45", true, -45},
      {"+7", true, 7},         {"  12", true, 12},          {"$FF", true, 255},
      {"0x1f", true, 31},      {"$FFFFFFFF", true, -1},     {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0}, {"12 ", false, 0},          {"", false, 0},
      {"-", false, 0},         {"1,5", false, 0},           {"abc", false, 0},
      {"١٢", false, 0},
  };
  for (const auto& c : cases) {
    int v = 0;
    EXPECT_EQ(TryStrToInt(String::fromUtf8(c.Text), v), c.Ok) << c.Text;
    if (c.Ok) EXPECT_EQ(v, c.Value) << c.Text;
  }
  long long big = 0;
  // The 64-bit minimum parses, but one past the maximum does not.
  EXPECT_TRUE(TryStrToInt64(QStringLiteral("-9223372036854775808"), big));
  EXPECT_EQ(big, std::numeric_limits<long long>::min());
  EXPECT_FALSE(TryStrToInt64(QStringLiteral("9223372036854775808"), big));
  EXPECT_EQ(StrToIntDef(QStringLiteral("x"), 7), 7);
}

TEST(String, StrToIntRaisesTheRuntimeText) {
  try {
    StrToInt(QStringLiteral("12a"));
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.GetMessage(), QStringLiteral("'12a' is not a valid integer value"));
    EXPECT_EQ(e.ClassName(), QStringLiteral("EConvertError"));
  }
}

TEST(String, HexAndBooleans) {
  // IntToHex pads to the digit count but never cuts, so 0x123456789 keeps nine digits at width 2.
  EXPECT_EQ(IntToHex(255, 4), QStringLiteral("00FF"));
  EXPECT_EQ(IntToHex(-1, 8), QStringLiteral("FFFFFFFF"));
  EXPECT_EQ(IntToHex(0x123456789LL, 2), QStringLiteral("123456789"));
  // Without the second argument true is "-1"; with it the words are used. StrToBool matches words
  // in any case and reads "0" as false, but "yes" throws.
  EXPECT_EQ(BoolToStr(true), QStringLiteral("-1"));
  EXPECT_EQ(BoolToStr(false, true), QStringLiteral("False"));
  EXPECT_TRUE(StrToBool(QStringLiteral("tRuE")));
  EXPECT_FALSE(StrToBool(QStringLiteral("0")));
  EXPECT_THROW(StrToBool(QStringLiteral("yes")), EConvertError);
}

TEST(String, TrimAndCase) {
  EXPECT_EQ(Trim(QStringLiteral(" \t\r\nab c \n")), QStringLiteral("ab c"));
  EXPECT_EQ(TrimLeft(QStringLiteral("  a ")), QStringLiteral("a "));
  EXPECT_EQ(TrimRight(QStringLiteral("  a ")), QStringLiteral("  a"));
  // UpperCase touches ASCII only; AnsiUpperCase every letter.
  EXPECT_EQ(UpperCase(QStringLiteral("abc жё")), QStringLiteral("ABC жё"));
  EXPECT_EQ(AnsiUpperCase(QStringLiteral("abc жё")), QStringLiteral("ABC ЖЁ"));
  EXPECT_EQ(AnsiLowerCase(QStringLiteral("ПРИВЕТ Ё")), QStringLiteral("привет ё"));
}

TEST(String, OrdinalComparisons) {
  // The comparison is ordinal: 'B' is 66 and 'a' is 97.
  EXPECT_LT(CompareStr(QStringLiteral("B"), QStringLiteral("a")), 0);
  EXPECT_EQ(CompareText(QStringLiteral("abc"), QStringLiteral("ABC")), 0);
  // CompareText folds ASCII only.
  EXPECT_NE(CompareText(QStringLiteral("ж"), QStringLiteral("Ж")), 0);
  EXPECT_TRUE(SameText(QStringLiteral("Key"), QStringLiteral("KEY")));
}

TEST(String, RussianCollation) {
  // Ordered as a Russian reader expects: lower case before upper case, Ё between Е and Ж.
  const QStringList ordered = {
      QStringLiteral("абв"), QStringLiteral("Абв"), QStringLiteral("ёж"), QStringLiteral("жук"),
      QStringLiteral("Жук"), QStringLiteral("яма"),
  };
  // Only neighbours are compared, which is enough for a strict order.
  for (int i = 0; i + 1 < ordered.size(); ++i)
    EXPECT_LT(AnsiCompareStr(ordered[i], ordered[i + 1]), 0) << ordered[i].toStdString() << " < " << ordered[i + 1].toStdString();
  // Words that differ only in е and ё put е first, and ё still comes before ж.
  EXPECT_LT(AnsiCompareStr(QStringLiteral("ежик"), QStringLiteral("ёжик")), 0);
  EXPECT_LT(AnsiCompareStr(QStringLiteral("ёжик"), QStringLiteral("жаба")), 0);
  // Case does not count in the case-insensitive comparison, and the order is the alphabet's,
  // not the code points' (Ё is U+0401, before А; in the alphabet it follows Е).
  EXPECT_EQ(AnsiCompareText(QStringLiteral("Привет"), QStringLiteral("пРИВЕТ")), 0);
  EXPECT_NE(AnsiCompareStr(QStringLiteral("Привет"), QStringLiteral("пРИВЕТ")), 0);
  // Without case, Ё follows Е and comes before Я whichever side is upper case.
  EXPECT_LT(AnsiCompareText(QStringLiteral("Ёлка"), QStringLiteral("ящик")), 0);
  EXPECT_GT(AnsiCompareText(QStringLiteral("Ящик"), QStringLiteral("ёлка")), 0);
  EXPECT_LT(AnsiCompareText(QStringLiteral("Б"), QStringLiteral("в")), 0);
  EXPECT_TRUE(AnsiSameText(QStringLiteral("Значение"), QStringLiteral("ЗНАЧЕНИЕ")));
  EXPECT_TRUE(AnsiStartsText(QStringLiteral("зна"), QStringLiteral("Значение")));
}

TEST(String, ReplaceAndQuote) {
  // Without rfReplaceAll only the first match is replaced; with rfIgnoreCase the capital 'A'
  // matches too.
  EXPECT_EQ(StringReplace(QStringLiteral("a-b-c"), QStringLiteral("-"), QStringLiteral("+")), QStringLiteral("a+b-c"));
  EXPECT_EQ(StringReplace(QStringLiteral("a-b-c"), QStringLiteral("-"), QStringLiteral("+"), {rfReplaceAll}),
            QStringLiteral("a+b+c"));
  EXPECT_EQ(StringReplace(QStringLiteral("Aaa"), QStringLiteral("a"), QStringLiteral("x"), {rfReplaceAll, rfIgnoreCase}),
            QStringLiteral("xxx"));
  // Inner quotes are doubled, and the whole is wrapped in single quotes.
  EXPECT_EQ(QuotedStr(QStringLiteral("it's")), QStringLiteral("'it''s'"));
  int pos = 1;
  // The doubled quote inside becomes one. The quoted item takes six characters, so pos ends at 7,
  // the space just after the closing quote.
  EXPECT_EQ(AnsiExtractQuotedStr(QStringLiteral("\"a\"\"b\" rest"), pos, QLatin1Char('"')), QStringLiteral("a\"b"));
  EXPECT_EQ(pos, 7);
  EXPECT_EQ(AnsiDequotedStr(QStringLiteral("'x''y'"), QLatin1Char('\'')), QStringLiteral("x'y"));
  // The text comes back unchanged when something follows the closing quote or there is no opening
  // quote.
  EXPECT_EQ(AnsiDequotedStr(QStringLiteral("'x' y"), QLatin1Char('\'')), QStringLiteral("'x' y"));
  EXPECT_EQ(AnsiDequotedStr(QStringLiteral("plain"), QLatin1Char('\'')), QStringLiteral("plain"));
  // Lone CR and lone LF both become CRLF, and an existing CRLF is not doubled.
  EXPECT_EQ(AdjustLineBreaks(QStringLiteral("a\rb\nc\r\nd")), QStringLiteral("a\r\nb\r\nc\r\nd"));
}

TEST(String, FileNames) {
  EXPECT_EQ(ExtractFileName(QStringLiteral("/data/BD.mdb")), QStringLiteral("BD.mdb"));
  // Backslash counts as a path separator as well as slash.
  EXPECT_EQ(ExtractFileName(QStringLiteral("C:\\st\\Temp.txt")), QStringLiteral("Temp.txt"));
  // ExtractFilePath keeps the trailing delimiter, and ExtractFileDir drops it.
  EXPECT_EQ(ExtractFilePath(QStringLiteral("/data/BD.mdb")), QStringLiteral("/data/"));
  EXPECT_EQ(ExtractFileDir(QStringLiteral("/data/BD.mdb")), QStringLiteral("/data"));
  // A dot in a folder name is no extension, and only the last dot of the name counts.
  EXPECT_EQ(ExtractFileExt(QStringLiteral("/a.b/file")), String());
  EXPECT_EQ(ExtractFileExt(QStringLiteral("x.tar.gz")), QStringLiteral(".gz"));
  EXPECT_EQ(ChangeFileExt(QStringLiteral("BD.mdb"), QStringLiteral(".jet")), QStringLiteral("BD.jet"));
  // A name with no extension gets the new one appended, even if its folder has a dot.
  EXPECT_EQ(ChangeFileExt(QStringLiteral("dir.x/BD"), QStringLiteral(".mdb")), QStringLiteral("dir.x/BD.mdb"));
  EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("/a")), QStringLiteral("/a/"));
  EXPECT_EQ(ExcludeTrailingPathDelimiter(QStringLiteral("/a/")), QStringLiteral("/a"));
}
