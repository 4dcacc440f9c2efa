// The check box's caption as it is painted: "&" marks the underlined access letter and is not
// drawn itself, "&&" draws one ampersand.
#include "EditTestSupport.h"
#include "grid/edits/DBCtrlsEh.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

/// Where the caption's ink ends: the rightmost and the lowest pixel that is not background.
struct TInk {
  int Right = -1;
  int Bottom = -1;
};

struct CaptionFixture : ::testing::Test {
  TEditForm Form;
  TDBCheckBoxEh* Box = nullptr;

  void SetUp() override {
    Box = new TDBCheckBoxEh(Form.Form.get());
    Box->SetParent(Form.Form.get());
    Box->SetBounds(10, 10, 220, 24);
    Box->SetColor(clWhite);
    Box->GetFont()->SetColor(clBlack);
    Form.Show();
  }
  /// The caption's ink right of the check mark's box.
  TInk Paint(const char* caption) {
    Box->SetCaption(QString::fromUtf8(caption));
    const QImage image = Box->Widget()->grab().toImage();
    TInk ink;
    const QRgb background = image.pixel(image.width() - 1, 0);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 24; x < image.width(); ++x)
        if (image.pixel(x, y) != background) {
          ink.Right = std::max(ink.Right, x);
          ink.Bottom = std::max(ink.Bottom, y);
        }
    return ink;
  }
};

}  // namespace

TEST_F(CaptionFixture, AmpersandMarksTheAccessLetterAndADoubleOneIsDrawn) {
  const TInk plain = Paint("ab");
  ASSERT_GT(plain.Right, 24);
  // "a&b": the same letters, with the underline under "b" below them.
  const TInk marked = Paint("a&b");
  EXPECT_EQ(marked.Right, plain.Right);
  EXPECT_GT(marked.Bottom, plain.Bottom);
  // "a&&b": an ampersand between the letters and nothing underlined.
  const TInk doubled = Paint("a&&b");
  EXPECT_GT(doubled.Right, plain.Right);
  // The program's own caption: the marker takes no room.
  EXPECT_EQ(Paint("С учетом ре&гистра").Right, Paint("С учетом регистра").Right);
}
