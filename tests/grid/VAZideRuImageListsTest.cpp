// The grid unit's shared image lists: the indicator images with the in-place search mark made in
// the search colour, and the sort-marker images.
#include "grid/datagrid/VAZideRu.h"

#include "system/ScopeGuard.h"
#include "ui/Forms.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Counts the pixels of image index whose colour matches and whose alpha is above zero. Converting
// to ARGB32 first makes pixel() carry alpha whatever format the bitmap had.
int PixelsOf(TImageList* list, int index, TColor color) {
  TBitmap b;
  list->GetBitmap(index, &b);
  const QImage image = b.Image().convertToFormat(QImage::Format_ARGB32);
  // Masking with 0xFFFFFF keeps only red, green and blue, so the alpha of a pixel never stops a
  // colour match.
  const QRgb want = ColorToQColor(color).rgb() & 0xFFFFFF;
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 0 && (image.pixel(x, y) & 0xFFFFFF) == want) ++n;
  return n;
}

}  // namespace

TEST(VAZideRuImageLists, TheSearchMarkTakesTheSearchColourEachTimeItIsMadeAgain) {
  InitializeForms();
  TImageList* indicators = VAZideRuIndicators();
  ASSERT_NE(indicators, nullptr);
  ASSERT_EQ(indicators->GetCount(), 7);
  EXPECT_EQ(VAZideRuSortMarkerImages()->GetCount(), 5);
  // Image 6 is the last of the seven indicators, the search mark; its count here is the reference
  // every recreated mark must equal.
  const int arrow = PixelsOf(indicators, 6, VAZideRuInplaceSearchColor);
  EXPECT_GT(arrow, 4) << "the arrow is drawn in the search colour";
  const TColor saved = VAZideRuInplaceSearchColor;
  // Runs even when an ASSERT returns early, so the global colour and the mark are back as they
  // were for later tests.
  auto restore = Finally([&] {
    VAZideRuInplaceSearchColor = saved;
    RecreateInplaceSearchIndicator();
  });
  struct TCase {
    TColor Colour;
    TColor Shown;
  } const cases[] = {{clLime, clLime}, {TColor(0x808000), TColor(RGB(0, 127, 127))}};
  for (const TCase& c : cases) {
    VAZideRuInplaceSearchColor = c.Colour;
    RecreateInplaceSearchIndicator();
    EXPECT_EQ(indicators->GetCount(), 7) << "the mark is replaced, not added";
    EXPECT_EQ(PixelsOf(indicators, 6, c.Shown), arrow) << std::hex << int(c.Colour);
    // No pixel in the old colour may remain, so the mark was redrawn, not painted over.
    EXPECT_EQ(PixelsOf(indicators, 6, saved), 0);
  }
}
