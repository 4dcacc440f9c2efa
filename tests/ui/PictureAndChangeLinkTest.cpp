// Pictures decoded from stored bytes (a BLOB field's contents) and the change links by which
// image lists tell their users of changes.
#include "ui/ImgList.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Fills a w by h image with red and encodes it into bytes in the named Qt image format through an
// in-memory buffer.
QByteArray EncodedImage(const char* format, int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, format);
  return bytes;
}

TEST(Picture, DecodesTheCommonFormatsAndRefusesOtherBytes) {
  // Each format must decode back to the same 7 by 5 size.
  for (const char* format : {"PNG", "BMP", "JPG"}) {
    TPicture picture;
    ASSERT_TRUE(picture.LoadFromBytes(EncodedImage(format, 7, 5))) << format;
    EXPECT_EQ(picture.GetWidth(), 7) << format;
    EXPECT_EQ(picture.GetHeight(), 5) << format;
    EXPECT_FALSE(picture.Empty());
  }
  TPicture picture;
  ASSERT_TRUE(picture.LoadFromBytes(EncodedImage("PNG", 3, 3)));
  // After a good load, bytes that are not an image fail and leave the picture empty. An empty byte
  // array fails too.
  EXPECT_FALSE(picture.LoadFromBytes(QByteArray("not a picture")));
  EXPECT_TRUE(picture.Empty()) << "a failed load leaves no stale picture behind";
  EXPECT_FALSE(picture.LoadFromBytes(QByteArray()));
}

TEST(ImageListChangeLink, TellsEveryLinkOnceAndForgetsTheList) {
  auto list = std::make_unique<TImageList>(4, 4);
  TChangeLink a, b;
  int aCount = 0, bCount = 0;
  a.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, list.get());
    ++aCount;
  };
  b.OnChange = [&](TObject*) { ++bCount; };
  list->RegisterChanges(&a);
  // Registering the same link twice still gives one notification per change.
  list->RegisterChanges(&a);
  list->RegisterChanges(&b);
  EXPECT_EQ(a.GetSender(), list.get());
  TBitmap strip;
  strip.SetSize(4, 4);
  list->Add(&strip, nullptr);
  EXPECT_EQ(aCount, 1) << "a link registered twice hears once";
  EXPECT_EQ(bCount, 1);
  list->UnRegisterChanges(&b);
  EXPECT_EQ(b.GetSender(), nullptr);
  list->Clear();
  EXPECT_EQ(aCount, 2);
  EXPECT_EQ(bCount, 1);
  list.reset();
  EXPECT_EQ(a.GetSender(), nullptr) << "a destroyed list clears its links";
  {
    TImageList other(4, 4);
    auto temp = std::make_unique<TChangeLink>();
    other.RegisterChanges(temp.get());
    // The link is destroyed while still registered; the Add that follows must notify the remaining
    // links without touching the freed one.
    temp.reset();  // unregisters itself
    other.Add(&strip, nullptr);
  }
}

}  // namespace
