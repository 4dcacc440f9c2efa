// Geometry, shortcuts and colours: the conventions the windows layer relies on.
#include "system/Types.h"

#include "system/Colors.h"
#include "system/Exceptions.h"
#include "system/Keys.h"

#include <gtest/gtest.h>

TEST(Types, RectanglesExcludeRightAndBottom) {
  // Bounds takes a width and a height and Rect takes a right and a bottom edge, so Bounds(10, 20,
  // 30, 40) gives right 10+30=40 and bottom 20+40=60.
  const TRect r = Bounds(10, 20, 30, 40);
  EXPECT_EQ(r, Rect(10, 20, 40, 60));
  EXPECT_EQ(r.Width(), 30);
  EXPECT_TRUE(PtInRect(r, Point(10, 20)));
  // x=40 is the right edge, so the point lies outside; the same holds for y=60, the bottom edge.
  EXPECT_FALSE(PtInRect(r, Point(40, 30)));
  EXPECT_FALSE(PtInRect(r, Point(20, 60)));
  // A zero width (5 to 5) and a negative width (5 to 4) both count as empty.
  EXPECT_TRUE(IsRectEmpty(Rect(5, 5, 5, 10)));
  EXPECT_TRUE(IsRectEmpty(Rect(5, 5, 4, 10)));
}

TEST(Types, RectangleRoutines) {
  TRect out;
  EXPECT_TRUE(IntersectRect(out, Rect(0, 0, 10, 10), Rect(5, 5, 20, 20)));
  EXPECT_EQ(out, Rect(5, 5, 10, 10));
  out = Rect(1, 1, 2, 2);
  // Rectangles that only share the edge x=10 do not intersect, and the output is reset to a
  // default TRect instead of keeping its old value.
  EXPECT_FALSE(IntersectRect(out, Rect(0, 0, 10, 10), Rect(10, 0, 20, 10)));  // touching only
  EXPECT_EQ(out, TRect());
  EXPECT_TRUE(UnionRect(out, Rect(0, 0, 10, 10), Rect(5, 5, 20, 20)));
  EXPECT_EQ(out, Rect(0, 0, 20, 20));
  EXPECT_TRUE(UnionRect(out, TRect(), Rect(5, 5, 20, 20)));  // an empty one is ignored
  EXPECT_EQ(out, Rect(5, 5, 20, 20));
  TRect r = Rect(10, 10, 20, 20);
  // Each side moves outward by dx and dy: left 10-2=8, right 20+2=22; a negative dy moves them
  // inward: top 10+3=13, bottom 20-3=17.
  InflateRect(r, 2, -3);
  EXPECT_EQ(r, Rect(8, 13, 22, 17));
  // The offset shifts both edges of each axis: 8-8=0, 22-8=14, 13+1=14, 17+1=18.
  OffsetRect(r, -8, 1);
  EXPECT_EQ(r, Rect(0, 14, 14, 18));
}

TEST(Types, SmallPointsPackIntoOneWord) {
  // x goes in the low 16 bits and y in the high 16 bits, so (1, 2) packs to 0x00020001.
  EXPECT_EQ(PointToLParam(Point(1, 2)), 0x00020001);
  EXPECT_EQ(LParamToPoint(0x00020001), Point(1, 2));
  // -32768 is the smallest 16-bit value; it comes back unchanged, so each half is read back as a
  // signed number.
  EXPECT_EQ(LParamToPoint(PointToLParam(Point(-5, -32768))), Point(-5, -32768));
  EXPECT_EQ(SmallPointToPoint(SmallPoint(-1, 7)), Point(-1, 7));
}

TEST(Keys, ShortCutsAddModifierBits) {
  // 32808 is 0x8000 + 0x28, the Alt bit plus the virtual-key code of VK_DOWN.
  EXPECT_EQ(ShortCut(VK_DOWN, {ssAlt}), 32808);
  EXPECT_EQ(ShortCut('C', {ssCtrl}), scCtrl + 'C');
  // ssLeft, a mouse button, adds no bit: only Shift, Ctrl and Alt appear in a shortcut.
  EXPECT_EQ(ShortCut(VK_DELETE, {ssShift, ssCtrl, ssLeft}), scShift + scCtrl + VK_DELETE);
  std::uint16_t key = 0;
  TShiftState shift;
  ShortCutToKey(32808, key, shift);
  EXPECT_EQ(key, VK_DOWN);
  EXPECT_EQ(shift, TShiftState{ssAlt});
  EXPECT_EQ(ShortCutToText(32808), QStringLiteral("Alt+Down"));
  EXPECT_EQ(ShortCutToText(ShortCut(VK_F2, {})), QStringLiteral("F2"));
  EXPECT_EQ(TextToShortCut(QStringLiteral("Ctrl+Shift+Del")), ShortCut(VK_DELETE, {ssCtrl, ssShift}));
  // An unknown modifier name gives scNone instead of raising.
  EXPECT_EQ(TextToShortCut(QStringLiteral("Hyper+X")), scNone);
}

TEST(Types, ShiftStateIsASet) {
  TShiftState s{ssShift, ssCtrl};
  EXPECT_TRUE(s.Contains(ssShift));
  EXPECT_FALSE(s.Contains(ssAlt));
  s -= TShiftState{ssShift};
  EXPECT_EQ(s, TShiftState{ssCtrl});
  EXPECT_TRUE((s + ssAlt).ContainsAll({ssCtrl, ssAlt}));
  EXPECT_TRUE(TShiftState().Empty());
}

TEST(Colors, SystemColoursResolveToTheFixedPalette) {
  // Colours keep red in the lowest byte, so clRed is 0x0000FF and RGB(1, 2, 3) packs to 0x030201.
  EXPECT_EQ(ColorToRGB(clRed), 0x0000FFu);
  EXPECT_EQ(ColorToRGB(clBtnFace), 0xF0F0F0u);
  EXPECT_EQ(ColorToRGB(clWindow), 0xFFFFFFu);
  EXPECT_EQ(ColorToRGB(clWindowText), 0x000000u);
  EXPECT_EQ(ColorToRGB(clHighlight), ColorToRGB(TColor(0x8000000D)));  // the older form of the same colour
  // clNone resolves to 0.
  EXPECT_EQ(ColorToRGB(clNone), 0u);
  EXPECT_EQ(RGB(1, 2, 3), 0x030201);
  EXPECT_EQ(GetBValue(ColorToRGB(clBlue)), 255);
}

TEST(Colors, NamesForFormResources) {
  EXPECT_EQ(ColorToString(clBtnFace), QStringLiteral("clBtnFace"));
  EXPECT_EQ(ColorToString(TColor(0x80000005)), QStringLiteral("clWindow"));
  // A colour that has no name is written as $ followed by eight hex digits.
  EXPECT_EQ(ColorToString(0x123456), QStringLiteral("$00123456"));
  // Names are looked up without regard to case.
  EXPECT_EQ(StringToColor(QStringLiteral("clwindowtext")), clWindowText);
  EXPECT_EQ(StringToColor(QStringLiteral("$000000FF")), clRed);
  // The decimal form is read as a signed 32-bit number, which is 0xFF00000F here.
  EXPECT_EQ(StringToColor(QStringLiteral("-16777201")), clBtnFace);
  EXPECT_EQ(StringToColor(ColorToString(0x0A0B0C)), 0x0A0B0C);
  // An unknown name raises EConvertError instead of giving a default.
  EXPECT_THROW(StringToColor(QStringLiteral("clNoSuch")), EConvertError);
}
