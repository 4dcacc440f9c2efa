// Popup menus placed by their alignment, image lists drawn as their masks, and the caption of a
// glyph button centred with its spare row above it; the new settings travel through form text.
#include "StreamingTestSupport.h"
#include "UiTestSupport.h"
#include "ui/Buttons.h"
#include "ui/ImgList.h"
#include "ui/Menus.h"

#include <gtest/gtest.h>

namespace {

TEST(PopupMenuAlignment, TheGivenPointIsTheMenusLeftRightOrMiddle) {
  struct TCase {
    TPopupAlignment Alignment;
    int Width;
    TPoint Origin;
  } cases[] = {
      {paLeft, 80, TPoint(100, 50)},
      {paRight, 80, TPoint(20, 50)},
      {paCenter, 80, TPoint(60, 50)},
      {paCenter, 81, TPoint(60, 50)},  // the odd pixel goes to the right half
      {paRight, 120, TPoint(-20, 50)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Alignment));
    EXPECT_EQ(AlignedPopupOrigin(c.Alignment, 100, 50, c.Width), c.Origin);
  }
}

TEST(PopupMenuAlignment, PopupRemembersItsPointAndTheAlignmentTravelsInFormText) {
  TPopupMenu menu(nullptr);
  EXPECT_EQ(menu.GetAlignment(), paLeft);
  EXPECT_FALSE(WritePropsOf(&menu).contains("Alignment"));  // the default is not written

  TPopupMenu::ChooseHook = [](TPopupMenu*) { return nullptr; };
  menu.Popup(30, 40);
  TPopupMenu::ChooseHook = nullptr;
  EXPECT_EQ(menu.GetPopupPoint(), TPoint(30, 40));

  menu.SetAlignment(paRight);
  TPopupMenu copy(nullptr);
  ReadPropsInto(WritePropsOf(&menu), &copy);
  EXPECT_EQ(copy.GetAlignment(), paRight);
}

// ---- image lists ----

/// A 4 x 4 list with one red image whose top-left pixel is transparent.
std::unique_ptr<TImageList> RedList() {
  auto list = std::make_unique<TImageList>(4, 4);
  TBitmap pic(4, 4);
  pic.GetCanvas()->FillRectColor(TRect(0, 0, 4, 4), clRed);
  pic.GetCanvas()->SetPixel(0, 0, clFuchsia);
  list->AddMasked(&pic, clFuchsia);
  return list;
}

TEST(ImageListType, AMaskListDrawsBlackOverTheImageAndWhiteElsewhere) {
  struct TCase {
    const char* What;
    TImageType Type;
    int DrawFlags;  // -1: the list's own Draw
    TColor Opaque, Transparent;
  } cases[] = {
      {"image", itImage, -1, clRed, clGray},
      {"mask", itMask, -1, clBlack, clWhite},
      {"an image list drawn with the mask flag", itImage, int(ILD_MASK), clBlack, clWhite},
      {"an image list drawn plainly", itImage, int(ILD_NORMAL), clRed, clGray},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto list = RedList();
    list->SetImageType(c.Type);
    TBitmap surface(6, 6);
    surface.GetCanvas()->FillRectColor(TRect(0, 0, 6, 6), clGray);
    if (c.DrawFlags < 0)
      list->Draw(surface.GetCanvas(), 1, 1, 0);
    else
      ImageList_Draw(list.get(), 0, surface.GetCanvas(), 1, 1, UINT(c.DrawFlags));
    EXPECT_EQ(ColorToRGB(surface.GetCanvas()->GetPixel(1, 1)), ColorToRGB(c.Transparent));
    EXPECT_EQ(ColorToRGB(surface.GetCanvas()->GetPixel(4, 4)), ColorToRGB(c.Opaque));
    EXPECT_EQ(ColorToRGB(surface.GetCanvas()->GetPixel(5, 5)), ColorToRGB(clGray));  // outside the image
  }
}

TEST(ImageListType, TypeTravelsInFormTextAndChangingItTellsTheList) {
  auto list = RedList();
  EXPECT_EQ(list->GetImageType(), itImage);
  EXPECT_FALSE(WritePropsOf(list.get()).contains("ImageType"));
  int changes = 0;
  list->OnChange = [&](TObject*) { ++changes; };
  list->SetImageType(itMask);
  list->SetImageType(itMask);
  EXPECT_EQ(changes, 1);
  TImageList copy(4, 4);
  ReadPropsInto(WritePropsOf(list.get()), &copy);
  EXPECT_EQ(copy.GetImageType(), itMask);
}

// ---- glyph button captions ----

TEST(ButtonCaption, CentredVerticallyWithTheSpareRowAbove) {
  TCanvasRecorder rec;
  TCanvas c;
  c.SetRecorder(&rec);
  TRect measured(0, 0, 100, 0);
  c.DrawText(QStringLiteral("Ok"), measured, DT_CALCRECT | DT_SINGLELINE);
  const int th = measured.Bottom;
  ASSERT_GT(th, 0);
  struct TCase {
    int Top, Spare;  // the client's top and the rows it has beyond the text
    int TextTop;
  } cases[] = {
      {0, 0, 0}, {0, 1, 1}, {0, 2, 1}, {0, 3, 2}, {5, 1, 6}, {5, 4, 7}, {-3, 1, -2},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(testing::Message() << "top " << k.Top << " spare " << k.Spare);
    rec.Clear();
    const TRect client(0, k.Top, 60, k.Top + th + k.Spare);
    DrawButtonGlyphAndCaption(&c, client, nullptr, 1, QStringLiteral("Ok"), blGlyphLeft, -1, 4, true, false, false);
    const auto texts = rec.Filter(QStringLiteral("Text"));
    ASSERT_EQ(texts.size(), 1u) << rec.Joined().toStdString();
    const String pos = texts[0].section(' ', 1, 1);  // "x,y"
    EXPECT_EQ(pos.section(',', 1, 1).toInt(), k.TextTop) << texts[0].toStdString();
  }
}

}  // namespace
