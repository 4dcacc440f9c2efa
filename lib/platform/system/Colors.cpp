// The fixed system palette and the colour names used in form resources.
#include "system/Colors.h"

#include "system/Exceptions.h"
#include "system/Format.h"

#include <array>

namespace {

// The standard desktop theme's system colours, as 0x00BBGGRR, by system colour index.
constexpr std::array<TColorRef, 31> kSystemPalette = {
    0xC8C8C8,  // 0 scroll bar
    0x000000,  // 1 background
    0xD1B499,  // 2 active caption
    0xDBCDBF,  // 3 inactive caption
    0xF0F0F0,  // 4 menu
    0xFFFFFF,  // 5 window
    0x646464,  // 6 window frame
    0x000000,  // 7 menu text
    0x000000,  // 8 window text
    0x000000,  // 9 caption text
    0xB4B4B4,  // 10 active border
    0xFCF7F4,  // 11 inactive border
    0xABABAB,  // 12 application work space
    0xFF9933,  // 13 highlight
    0xFFFFFF,  // 14 highlight text
    0xF0F0F0,  // 15 button face
    0xA0A0A0,  // 16 button shadow
    0x6D6D6D,  // 17 grey text
    0x000000,  // 18 button text
    0x544E43,  // 19 inactive caption text
    0xFFFFFF,  // 20 button highlight
    0x696969,  // 21 3D dark shadow
    0xE3E3E3,  // 22 3D light
    0x000000,  // 23 info text
    0xE1FFFF,  // 24 info background
    0x000000,  // 25 (unused)
    0xCC6600,  // 26 hot light
    0xEAD1B9,  // 27 gradient active caption
    0xF2E4D7,  // 28 gradient inactive caption
    0xFF9933,  // 29 menu highlight
    0xF0F0F0,  // 30 menu bar
};

struct TColorName {
  TColor Color;
  const char* Name;
};

constexpr TColorName kColorNames[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
    {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"}, {clCream, "clCream"}, {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"}, {clActiveCaption, "clActiveCaption"}, {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"}, {clBtnFace, "clBtnFace"}, {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"}, {clBtnText, "clBtnText"}, {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"}, {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"}, {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"}, {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"}, {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"}, {clInfoBk, "clInfoBk"}, {clInfoText, "clInfoText"},
    {clMenu, "clMenu"}, {clMenuBar, "clMenuBar"}, {clMenuHighlight, "clMenuHighlight"}, {clMenuText, "clMenuText"},
    {clNone, "clNone"}, {clScrollBar, "clScrollBar"}, {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"}, {clWindowFrame, "clWindowFrame"}, {clWindowText, "clWindowText"},
};

bool IsSystemColor(TColor color) {
  const std::uint32_t high = std::uint32_t(color) & 0xFF000000u;
  return high == 0xFF000000u || high == 0x80000000u;
}

}  // namespace

TColorRef GetSysColor(int index) {
  if (index < 0 || index >= int(kSystemPalette.size())) return 0;
  return kSystemPalette[index];
}

TColorRef ColorToRGB(TColor color) {
  if (color == clNone || color == clDefault) return 0;
  if (IsSystemColor(color)) return GetSysColor(int(std::uint32_t(color) & 0xFF));
  return TColorRef(color) & 0x00FFFFFFu;
}

bool ColorToIdent(TColor color, String& ident) {
  // The older 0x800000nn form of a system colour has the same name.
  if ((std::uint32_t(color) & 0xFF000000u) == 0x80000000u) color = clSystemColor | (color & 0xFF);
  for (const TColorName& entry : kColorNames) {
    if (entry.Color == color) {
      ident = String::fromLatin1(entry.Name);
      return true;
    }
  }
  return false;
}

bool IdentToColor(const String& ident, TColor& color) {
  for (const TColorName& entry : kColorNames) {
    if (ident.compare(QLatin1String(entry.Name), Qt::CaseInsensitive) == 0) {
      color = entry.Color;
      return true;
    }
  }
  return false;
}

String ColorToString(TColor color) {
  String ident;
  if (ColorToIdent(color, ident)) return ident;
  return QLatin1Char('$') + IntToHex(static_cast<unsigned int>(color), 8);
}

TColor StringToColor(const String& text) {
  TColor color = 0;
  if (IdentToColor(text, color)) return color;
  long long value = 0;
  if (!TryStrToInt64(text, value) || value < -2147483648LL || value > 0xFFFFFFFFLL)
    throw EConvertError(Format(QString::fromUtf8(SInvalidInteger), {text}));
  return TColor(static_cast<std::uint32_t>(value));
}
