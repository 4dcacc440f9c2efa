// The calculator as its form resource makes it: the display and the keys by name with their
// captions, tags, places and colours, each key's click bound to SpeedButtonClick, the published
// border style and resolution, and the scaling of a resource made for another resolution or
// another font line height.
#include "EditTestSupport.h"
#include "classes/PropertyRegistry.h"
#include "grid/edits/CalculatorEh.h"
#include "system/Math.h"
#include "system/ValueLimits.h"
#include "ui/ExtCtrls.h"
#include "ui/Graphics.h"
#include "ui/WinApi.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

namespace {

struct TKeyCase {
  const char* Caption;
  const char* Name;
  int Tag;
  int Left, Top, Width, Height;
  TColor FontColor;
};

const TKeyCase kKeys[] = {
    {"7", "SpeedButton1", 1, 6, 29, 27, 22, clBlue},       {"8", "SpeedButton12", 2, 35, 29, 27, 22, clBlue},
    {"9", "SpeedButton11", 3, 64, 29, 27, 22, clBlue},     {"/", "SpeedButton16", 4, 93, 29, 27, 22, clRed},
    {"sqrt", "SpeedButton20", 5, 122, 29, 27, 22, clBlue}, {"C", "SpeedButton23", 6, 151, 29, 27, 46, clRed},
    {"4", "SpeedButton10", 7, 6, 53, 27, 22, clBlue},      {"5", "SpeedButton9", 8, 35, 53, 27, 22, clBlue},
    {"6", "SpeedButton8", 9, 64, 53, 27, 22, clBlue},      {"*", "SpeedButton15", 10, 93, 53, 27, 22, clRed},
    {"%", "SpeedButton19", 11, 122, 53, 27, 22, clBlue},   {"Cancel", "SpeedButton24", 12, 151, 52, 27, 23, clRed},
    {"1", "SpeedButton7", 13, 6, 77, 27, 22, clBlue},      {"2", "SpeedButton6", 14, 35, 77, 27, 22, clBlue},
    {"3", "SpeedButton5", 15, 64, 77, 27, 22, clBlue},     {"-", "SpeedButton14", 16, 93, 77, 27, 22, clRed},
    {"1/x", "SpeedButton18", 17, 122, 77, 27, 22, clBlue}, {"<-", "SpeedButton22", 18, 151, 77, 27, 22, clRed},
    {"0", "SpeedButton4", 19, 6, 101, 27, 22, clBlue},     {"+/-", "SpeedButton3", 20, 35, 101, 27, 22, clBlue},
    {".", "SpeedButton2", 21, 64, 101, 27, 22, clBlue},    {"+", "SpeedButton13", 22, 93, 101, 27, 22, clRed},
    {"Ok", "spEqual", 23, 122, 101, 56, 22, clRed},
};

template <class T>
T* Part(TComponent* calc, const char* name) {
  return dynamic_cast<T*>(calc->FindComponent(QString::fromLatin1(name)));
}

/// A calculator read from another resource: the library's text with some lines replaced.
class TOtherFormCalculator : public TCalculatorEh {
public:
  TOtherFormCalculator(TComponent* aOwner, const String& path) : TCalculatorEh(aOwner, path) {}
};

QByteArray LibraryResource() {
  QFile file(QStringLiteral(":/forms/TCALCULATOREH.dfm"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

/// The library's resource with its root's lines replaced, written where the reader finds it.
String WriteResource(const QTemporaryDir& dir, const std::vector<std::pair<QByteArray, QByteArray>>& replaced) {
  QByteArray text = LibraryResource();
  for (const auto& [from, to] : replaced) {
    EXPECT_TRUE(text.contains(from)) << from.constData();
    text.replace(from, to);
  }
  const String path = dir.filePath(QStringLiteral("calculator.dfm"));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
  return path;
}

int LineHeightOfFont(TFont* font) {
  TCanvas canvas;
  canvas.GetFont()->Assign(font);
  return canvas.TextHeight(QStringLiteral("0"));
}

TEST(CalculatorFormResource, ThePartsStandAsTheResourceGivesThemByName) {
  InitializeForms();
  TCalculatorEh calc(nullptr);
  auto* panel = Part<TPanel>(&calc, "Panel1");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetParent(), &calc);
  EXPECT_EQ(panel->GetBoundsRect(), Rect(6, 4, 6 + 171, 4 + 19));
  EXPECT_EQ(panel->GetColor(), clWindow);
  EXPECT_EQ(panel->GetBorderWidth(), 2);
  EXPECT_EQ(panel->GetBevelOuter(), bvNone);
  auto* display = Part<TLabel>(&calc, "TextBox");
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display, calc.GetTextBox());
  EXPECT_EQ(display->GetParent(), panel);
  EXPECT_EQ(display->GetBoundsRect(), Rect(2, 1, 2 + 166, 1 + 17));
  EXPECT_EQ(display->GetAlignment(), taRightJustify);
  EXPECT_FALSE(display->GetAutoSize());
  EXPECT_EQ(display->GetCaption(), "0");

  int buttons = 0;
  for (int i = 0; i < calc.GetComponentCount(); ++i)
    if (dynamic_cast<TSpeedButtonEh*>(calc.GetComponent(i))) ++buttons;
  EXPECT_EQ(buttons, 23);
  EXPECT_EQ(calc.GetComponent(0)->GetName(), "SpeedButton24") << "the Cancel key comes first, under C";
  for (const TKeyCase& k : kKeys) {
    SCOPED_TRACE(k.Name);
    auto* button = Part<TSpeedButtonEh>(&calc, k.Name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetParent(), &calc);
    EXPECT_EQ(button->GetCaption(), k.Caption);
    EXPECT_EQ(button->GetTag(), k.Tag);
    EXPECT_EQ(button->GetBoundsRect(), Rect(k.Left, k.Top, k.Left + k.Width, k.Top + k.Height));
    EXPECT_EQ(button->GetFont()->GetColor(), k.FontColor);
    EXPECT_TRUE(button->GetFlat());
    EXPECT_EQ(button->GetLayout(), blGlyphRight);
    EXPECT_FALSE(button->GetTransparent());
    EXPECT_TRUE(button->GetActive()) << "stored inactive, made active";
    EXPECT_EQ(button->GetStyle(), ebsGlyphEh);
    auto onClick = GetPropInfo(button, QStringLiteral("OnClick"));
    ASSERT_TRUE(onClick.has_value());
    EXPECT_EQ(EventHandlerName(button, *onClick, &calc), "SpeedButtonClick");
  }
  EXPECT_EQ(Part<TSpeedButtonEh>(&calc, "spEqual"), calc.GetEqualButton());
  EXPECT_EQ(calc.ControlAtPos(Point(160, 60), true), Part<TControl>(&calc, "SpeedButton23"))
      << "the C key lies over the Cancel key";
}

TEST(CalculatorFormResource, TheRootTakesTheResourcesLookSizeAndResolution) {
  InitializeForms();
  TCalculatorEh calc(nullptr);
  EXPECT_EQ(calc.GetColor(), clBtnFace);
  EXPECT_EQ(calc.GetFont()->GetHeight(), -11);
  EXPECT_EQ(calc.GetPixelsPerInch(), 96);
  EXPECT_EQ(calc.GetTextHeight(), 13);
  EXPECT_EQ(calc.GetBorderStyle(), bsNone);
  EXPECT_EQ(calc.GetClientWidth(), 184);
  EXPECT_EQ(calc.GetClientHeight(), 127);
  for (const char* name : {"BorderStyle", "PixelsPerInch"})
    EXPECT_TRUE(IsPublishedProp(&calc, QString::fromLatin1(name))) << name;
  SetPropValue(&calc, QStringLiteral("BorderStyle"), Variant(String("bsSingle")));
  EXPECT_EQ(calc.GetBorderStyle(), bsSingle);
  calc.SetPixelsPerInch(35);
  EXPECT_EQ(calc.GetPixelsPerInch(), 96) << "below 36 is refused";
  calc.SetPixelsPerInch(0);
  EXPECT_EQ(calc.GetPixelsPerInch(), 0);
  calc.SetPixelsPerInch(120);
  EXPECT_EQ(calc.GetPixelsPerInch(), 120);
}

// A click on a key of the resource runs SpeedButtonClick, which sends the key of its Tag.
TEST(CalculatorFormResource, AClickOnANamedKeyGoesThroughSpeedButtonClick) {
  TEditForm f;
  auto* calc = new TCalculatorEh(f.Form.get());
  calc->SetParent(f.Form.get());
  f.Show();
  auto click = [&](const char* name) {
    auto* button = Part<TSpeedButtonEh>(calc, name);
    ASSERT_NE(button, nullptr) << name;
    button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    button->Perform(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  };
  for (const char* name : {"SpeedButton7", "SpeedButton6", "SpeedButton13", "SpeedButton5"}) click(name);
  EXPECT_EQ(calc->GetDisplayText(), "3");
  EXPECT_EQ(calc->GetEqualButton()->GetCaption(), "=");
  click("spEqual");
  EXPECT_EQ(calc->GetDisplayText(), "15");
  click("SpeedButton23");
  EXPECT_EQ(calc->GetDisplayText(), "0");
}

// A resource made for 120 pixels per inch gets its font scaled to the screen's 96, and its keys
// and client size by the ratio of the font's line before and after; a resource made for the
// screen's resolution is taken as it stands, and one without a text height is not scaled.
TEST(CalculatorFormResource, ReadingScalesAResourceMadeForAnotherResolution) {
  InitializeForms();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TFont made;
  made.SetHeight(-14);
  TFont screen;
  screen.SetHeight(MulDiv(-14, 96, 120));
  const int before = LineHeightOfFont(&made);
  const int after = LineHeightOfFont(&screen);
  ASSERT_LT(after, before);
  struct TCase {
    const char* Name;
    QByteArray PixelsPerInch;
    QByteArray TextHeight;
    int FontHeight;
    bool Scaled;
  } cases[] = {
      {"made for 120 pixels per inch", "PixelsPerInch = 120", "TextHeight = 16", MulDiv(-14, 96, 120), true},
      {"made for the screen", "PixelsPerInch = 96", "TextHeight = 16", -14, false},
      {"no text height", "PixelsPerInch = 120", "TextHeight = 0", -14, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const String path = WriteResource(dir, {{"  Font.Height = -11\n  Font.Name", "  Font.Height = -14\n  Font.Name"},
                                            {"PixelsPerInch = 96", c.PixelsPerInch},
                                            {"TextHeight = 13", c.TextHeight}});
    TOtherFormCalculator calc(nullptr, path);
    EXPECT_EQ(calc.GetFont()->GetHeight(), c.FontHeight);
    auto scaled = [&](int v) { return c.Scaled ? MulDiv(v, after, before) : v; };
    auto* equal = Part<TControl>(&calc, "spEqual");
    ASSERT_NE(equal, nullptr);
    EXPECT_EQ(equal->GetLeft(), scaled(122));
    EXPECT_EQ(equal->GetTop(), scaled(101));
    EXPECT_EQ(equal->GetLeft() + equal->GetWidth(), scaled(122 + 56));
    EXPECT_EQ(equal->GetTop() + equal->GetHeight(), scaled(101 + 22));
    EXPECT_EQ(equal->GetFont()->GetHeight(), c.Scaled ? -MulDiv(MulDiv(MulDiv(11, 72, 96), after, before), 96, 72) : -11)
        << "the keys' own fonts";
    auto* display = Part<TControl>(&calc, "TextBox");
    EXPECT_EQ(display->GetLeft() + display->GetWidth(), scaled(2 + 166)) << "the panel's children too";
    EXPECT_EQ(calc.GetClientWidth(), scaled(184)) << "it sizes itself to the scaled client area";
    EXPECT_EQ(calc.GetClientHeight(), scaled(127));
  }
}

/// Shows the calculator on a form, sizes it and paints it.
void ShowSizeAndPaint(TCalculatorEh* calc, TEditForm& f) {
  calc->SetParent(f.Form.get());
  calc->SetBounds(0, 0, 200, 150);
  f.Show();
  Settle();
  calc->SetBounds(0, 0, 120, 90);
  calc->Repaint();
  Settle();
  EXPECT_EQ(calc->GetClientWidth(), 120);
}

// A resource whose client size lies at the ends of int or at 2·10^9: the size is kept in the
// range a window may have (nothing is left of it below 0), and the calculator sizes itself to it
// and reads, shows, sizes and paints.
TEST(CalculatorFormResource, AHugeClientSizeIsKeptInAWindowsRange) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (int value : {INT_MAX, INT_MIN, 2000000000}) {
    SCOPED_TRACE(value);
    const QByteArray v = QByteArray::number(value);
    const String path =
        WriteResource(dir, {{"ClientHeight = 127", "ClientHeight = " + v}, {"ClientWidth = 184", "ClientWidth = " + v}});
    TEditForm f;
    auto* calc = new TOtherFormCalculator(f.Form.get(), path);
    const int expected = std::clamp(value, 0, kMaxControlExtent);
    EXPECT_EQ(calc->GetClientWidth(), expected);
    EXPECT_EQ(calc->GetClientHeight(), expected);
    ShowSizeAndPaint(calc, f);
  }
}

// A key placed at the ends of int or at 2·10^9 stays where a window's part may be, and the
// calculator reads, shows, sizes and paints.
TEST(CalculatorFormResource, AKeyPlacedFarOutKeepsACalculatorThatShows) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (int value : {INT_MAX, INT_MIN, 2000000000}) {
    SCOPED_TRACE(value);
    const String path =
        WriteResource(dir, {{"Tag = 12\n    Left = 151", "Tag = 12\n    Left = " + QByteArray::number(value)}});
    TEditForm f;
    auto* calc = new TOtherFormCalculator(f.Form.get(), path);
    auto* cancel = Part<TControl>(calc, "SpeedButton24");
    ASSERT_NE(cancel, nullptr);
    EXPECT_LE(std::abs(cancel->GetLeft()), kMaxControlExtent);
    ShowSizeAndPaint(calc, f);
  }
}

}  // namespace
