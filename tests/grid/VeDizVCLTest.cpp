// Shim routines of the component library that are not drawing: comparisons, small points,
// object references in variants, hexadecimal byte text and the fixed-step memory stream.
#include "grid/VeDizVCL.h"

#include "system/Exceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(VeDizVCL, WideStringCompareLengthAndCase) {
  EXPECT_EQ(WideStringCompare(QStringLiteral("abc"), QStringLiteral("ABC"), 0, true), 0);
  EXPECT_NE(WideStringCompare(QStringLiteral("abc"), QStringLiteral("ABC"), 0, false), 0);
  EXPECT_EQ(WideStringCompare(QStringLiteral("abcX"), QStringLiteral("abcY"), 3, false), 0);
  EXPECT_EQ(WideStringCompare(QStringLiteral("abcX"), QStringLiteral("abcY"), 0, false), -1);
  EXPECT_EQ(WideStringCompare(QStringLiteral("б"), QStringLiteral("а"), 0, false), 1);
  EXPECT_EQ(WideStringCompare(QStringLiteral("Ёж"), QStringLiteral("ёж"), 0, true), 0);
}

TEST(VeDizVCL, VarToAnsiStr) {
  EXPECT_EQ(VarToAnsiStr(Null()), String());
  EXPECT_EQ(VarToAnsiStr(Variant(12)), QStringLiteral("12"));
}

TEST(VeDizVCL, SmallPointPacking) {
  EXPECT_EQ(SmallPointToInteger(SmallPoint(1, 2)), 0x00020001);
  const TSmallPoint P = LongintToSmallPoint(0x00020001);
  EXPECT_EQ(P.x, 1);
  EXPECT_EQ(P.y, 2);
  const TSmallPoint N = LongintToSmallPoint(SmallPointToInteger(SmallPoint(-5, -7)));
  EXPECT_EQ(N.x, -5);
  EXPECT_EQ(N.y, -7);
}

TEST(VeDizVCL, ObjectReferenceKeepsTheFullAddress) {
  TObject Obj;
  const Variant V = RefObjectToVariant(&Obj);
  EXPECT_EQ(VariantToRefObject(V), &Obj);
  EXPECT_EQ(VariantToRefObject(Null()), nullptr);
  Variant Dest;
  DataVarCastAsObject(Dest, Null());
  EXPECT_TRUE(Dest.IsNull());
}

TEST(VeDizVCL, HexToBin) {
  TBytesEh Buf;
  EXPECT_EQ(HexToBinEh(QStringLiteral("0aff"), Buf, 4), 2);
  ASSERT_EQ(Buf.size(), 2);
  EXPECT_EQ(static_cast<unsigned char>(Buf[0]), 0x0A);
  EXPECT_EQ(static_cast<unsigned char>(Buf[1]), 0xFF);
  EXPECT_EQ(HexToBinEh(QStringLiteral("0ag0"), Buf, 4), 1);
  String Text;
  BinToHexEh(QByteArray::fromHex("0aff10"), Text, 2);
  EXPECT_EQ(Text, QStringLiteral("0AFF"));
}

TEST(VeDizVCL, MemoryStreamGrowsInFixedSteps) {
  TMemoryStreamEh S;
  const char Byte = 1;
  S.Write(&Byte, 1);
  EXPECT_EQ(S.GetCapacity(), 8192);
  const QByteArray More(8192, 'x');
  S.Write(More.constData(), More.size());
  EXPECT_EQ(S.GetSize(), 8193);
  EXPECT_EQ(S.GetCapacity(), 16384);
}

TEST(VeDizVCL, CharSets) {
  const TSysCharSetEh Digits = CharSetEh("0123456789");
  EXPECT_TRUE(CharInSetEh(QLatin1Char('5'), Digits));
  EXPECT_FALSE(CharInSetEh(QLatin1Char('a'), Digits));
  EXPECT_FALSE(CharInSetEh(QChar(0x0416), Digits));
}

}  // namespace
