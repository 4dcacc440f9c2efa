// Images of an image list drawn centred in a cell: clipped when larger than the cell, on the
// list's background colour, blended with the highlight when selected; and the registry of
// picture-stream format detectors, which knows no format unless one is registered.
#include "classes/Streams.h"
#include "grid/base/ToolCtrlsEh.h"
#include "ui/Graphics.h"
#include "ui/ImgListDraw.h"

#include <gtest/gtest.h>

namespace {

// Background of every test surface: a probe that expects kBack shows a pixel the drawing left
// alone.
constexpr TColor kBack = clWhite;
constexpr TColor kImage = RGB(200, 40, 0);

/// A 16 x 16 list with one image: kImage everywhere but its top-left pixel, which is transparent.
std::unique_ptr<TImageList> OneImageList() {
  auto list = std::make_unique<TImageList>(16, 16);
  TBitmap pic(16, 16);
  pic.GetCanvas()->FillRectColor(TRect(0, 0, 16, 16), kImage);
  // The top-left pixel takes the key colour, so AddMasked makes it transparent; when the image is
  // centred at (2, 2) in a 20 x 20 cell, that pixel lands on (2, 2).
  pic.GetCanvas()->SetPixel(0, 0, clFuchsia);
  list->AddMasked(&pic, clFuchsia);
  return list;
}

// A 30 x 30 kBack bitmap whose canvas reports its calls to Recorder, so a test can check the calls
// by their text as well as by pixels.
struct TSurface {
  TBitmap Bitmap{30, 30};
  TCanvasRecorder Recorder;
  TSurface() {
    Bitmap.GetCanvas()->FillRectColor(TRect(0, 0, 30, 30), kBack);
    // The recorder is attached only after the fill, so the recording holds just the calls made by
    // the code under test.
    Bitmap.GetCanvas()->SetRecorder(&Recorder);
  }
  TColor At(int x, int y) { return Bitmap.GetCanvas()->GetPixel(x, y); }
};

// Per channel (x + y + 1) / 2, so a half rounds up: 200 and 0 give 100, 40 and 255 give 148.
TColor Blend50(TColor c, TColor with) {
  TColorRef a = ColorToRGB(c), b = ColorToRGB(with);
  auto half = [](int x, int y) { return (x + y + 1) / 2; };
  return RGB(half(GetRValue(a), GetRValue(b)), half(GetGValue(a), GetGValue(b)), half(GetBValue(a), GetBValue(b)));
}

TEST(DrawImage, CentredClippedAndBlended) {
  struct TProbe {
    int X, Y;
    TColor Expected;
  };
  // DrawCall is text that the joined recording must contain, with the rectangle the image is drawn
  // at. Clipped says whether an IntersectClipRect call must appear.
  struct TCase {
    const char* What;
    TRect Rect;
    bool Selected;
    TColor ListBack;
    const char* DrawCall;
    bool Clipped;
    std::vector<TProbe> Probes;
  } cases[] = {
      {"fits: centred", TRect(0, 0, 20, 20), false, clNone, "Draw 2,2,18,18", false,
       {{1, 1, kBack}, {2, 2, kBack}, {3, 2, kImage}, {17, 17, kImage}, {18, 18, kBack}}},
      {"one pixel to spare: it stays right and below", TRect(3, 3, 20, 20), false, clNone, "Draw 3,3,19,19", false,
       {{3, 4, kImage}, {18, 18, kImage}, {19, 19, kBack}}},
      {"16 in 10: only the centre part, clipped", TRect(5, 5, 15, 15), false, clNone, "Draw 2,2,18,18", true,
       {{4, 4, kBack}, {5, 5, kImage}, {14, 14, kImage}, {15, 15, kBack}, {4, 10, kBack}, {10, 15, kBack}}},
      {"selected: blended half with the highlight", TRect(0, 0, 20, 20), true, clNone, "Draw 2,2,18,18", false,
       {{3, 3, Blend50(kImage, clHighlight)}, {2, 2, kBack}}},
      {"the list's background fills transparent pixels", TRect(0, 0, 20, 20), false, clYellow, "Draw 2,2,18,18",
       false, {{2, 2, clYellow}, {3, 3, kImage}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto list = OneImageList();
    list->SetBkColor(c.ListBack);
    TSurface s;
    // The image goes at the cell's offset plus half the spare room. In 20 x 20 that is (20 - 16) /
    // 2 = 2, so 2..18. In a 17-wide cell from 3 it is 0, so 3..19, leaving the spare pixel right
    // and below. In a 10-wide cell from 5 it is -3, so 2..18, clipped to 5..15.
    DrawImage(s.Bitmap.GetCanvas(), c.Rect, list.get(), 0, c.Selected);
    const String calls = s.Recorder.Joined();
    EXPECT_TRUE(calls.contains(QString::fromLatin1(c.DrawCall))) << calls.toStdString();
    EXPECT_EQ(calls.contains(QStringLiteral("IntersectClipRect")), c.Clipped) << calls.toStdString();
    // Whatever clip is set for an image larger than its cell is removed again.
    EXPECT_FALSE(s.Bitmap.GetCanvas()->HasClip());  // no clip before: none after
    for (const TProbe& p : c.Probes)
      EXPECT_EQ(ColorToRGB(s.At(p.X, p.Y)), ColorToRGB(p.Expected)) << "pixel " << p.X << "," << p.Y;
  }
}

TEST(DrawImage, AMaskListDrawsTheMask) {
  auto list = OneImageList();
  list->SetImageType(itMask);
  list->SetBkColor(clYellow);  // the mask has no background: white where the image is clear
  TSurface s;
  // Grey rather than kBack, so pixels the mask leaves alone differ from the mask's white ones.
  s.Bitmap.GetCanvas()->FillRectColor(TRect(0, 0, 30, 30), clGray);
  DrawImage(s.Bitmap.GetCanvas(), TRect(0, 0, 20, 20), list.get(), 0, false);
  EXPECT_EQ(ColorToRGB(s.At(2, 2)), ColorToRGB(clWhite));
  EXPECT_EQ(ColorToRGB(s.At(3, 3)), ColorToRGB(clBlack));
  EXPECT_EQ(ColorToRGB(s.At(17, 17)), ColorToRGB(clBlack));
  EXPECT_EQ(ColorToRGB(s.At(18, 18)), ColorToRGB(clGray));
}

TEST(DrawImage, ClipsInsideAnEarlierClipAndRestoresIt) {
  auto list = OneImageList();
  TSurface s;
  TCanvas* c = s.Bitmap.GetCanvas();
  // The cell 5..15 only partly overlaps this earlier clip, which ends at x = 12.
  c->IntersectClipRect(TRect(0, 0, 12, 30));
  DrawImage(c, TRect(5, 5, 15, 15), list.get(), 0, false);
  EXPECT_EQ(ColorToRGB(s.At(11, 8)), ColorToRGB(kImage));
  EXPECT_EQ(ColorToRGB(s.At(13, 8)), ColorToRGB(kBack));  // inside the cell, outside the earlier clip
  TRegion clip;
  // A result of 1 means the canvas still has a clip region, and its bounds show it is the earlier
  // one.
  ASSERT_EQ(c->GetClipRgn(clip), 1);
  EXPECT_EQ(clip.BoundingRect(), TRect(0, 0, 12, 30));
}

TEST(DrawImage, NothingForAMissingImage) {
  auto list = OneImageList();
  // The list holds only index 0, so -1 and 1 both name no image: no Draw call and no clip.
  for (int index : {-1, 1}) {
    TSurface s;
    DrawImage(s.Bitmap.GetCanvas(), TRect(0, 0, 20, 20), list.get(), index, false);
    EXPECT_TRUE(s.Recorder.Filter(QStringLiteral("Draw")).empty()) << index;
    EXPECT_FALSE(s.Bitmap.GetCanvas()->HasClip());
  }
  TSurface s;
  // A null list records no canvas call at all, even with the selected flag set.
  DrawImage(s.Bitmap.GetCanvas(), TRect(0, 0, 20, 20), nullptr, 0, true);
  EXPECT_TRUE(s.Recorder.Calls.empty());
}

TEST(ImageListDrawEx, SpecialColoursAndMask) {
  EXPECT_EQ(ImageListColorToRGB(clNone), CLR_NONE);
  EXPECT_EQ(ImageListColorToRGB(clDefault), CLR_DEFAULT);
  // The reference keeps red in its low byte.
  EXPECT_EQ(ImageListColorToRGB(clRed), TColorRef(0x0000FF));
  EXPECT_EQ(ImageListColorToRGB(clBtnFace), ColorToRGB(clBtnFace));

  auto list = OneImageList();
  TSurface s;
  // The mask: black where the image is opaque, white where it is transparent.
  s.Bitmap.GetCanvas()->FillRectColor(TRect(0, 0, 30, 30), clGray);
  // A width and height of 0 draw the whole image, as the probe at (5, 5) shows.
  ASSERT_TRUE(ImageList_DrawEx(list.get(), 0, s.Bitmap.GetCanvas(), 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_MASK));
  EXPECT_EQ(ColorToRGB(s.At(0, 0)), ColorToRGB(clWhite));
  EXPECT_EQ(ColorToRGB(s.At(5, 5)), ColorToRGB(clBlack));
  // A part of the image only, blended with an explicit colour by a quarter.
  s.Bitmap.GetCanvas()->FillRectColor(TRect(0, 0, 30, 30), clGray);
  // Only a 4 x 3 part is drawn, moved a quarter toward black: 200 and 40 become 150 and 30.
  ASSERT_TRUE(ImageList_DrawEx(list.get(), 0, s.Bitmap.GetCanvas(), 0, 0, 4, 3, CLR_NONE, ColorToRGB(clBlack),
                               ILD_BLEND25));
  EXPECT_EQ(ColorToRGB(s.At(3, 2)), ColorToRGB(RGB(150, 30, 0)));
  EXPECT_EQ(ColorToRGB(s.At(4, 2)), ColorToRGB(clGray));
  EXPECT_EQ(ColorToRGB(s.At(3, 3)), ColorToRGB(clGray));
  EXPECT_EQ(ColorToRGB(s.At(0, 0)), ColorToRGB(clGray));  // transparent, no background colour
}

// ---- picture-stream format detectors ----

/// Recognises streams that start with the given bytes.
class TSignatureDetector : public TGraphicStreamFormatDetector {
public:
  // Reads as many bytes as the signature has and recognises the stream only when all of them were
  // read and match. A stream shorter than the signature, such as "PK" against "GIF8", fails the
  // count.
  TSignatureDetector(QByteArray signature, TGraphicClass graphicClass) : FSignature(std::move(signature)), FClass(graphicClass) {}
  bool CheckStreamSignature(TStream* stream) override {
    QByteArray head(FSignature.size(), '\0');
    ++Asked;
    return stream->Read(head.data(), head.size()) == head.size() && head == FSignature;
  }
  TGraphicClass GetGraphicClass() override { return FClass; }
  int Asked = 0;

private:
  QByteArray FSignature;
  TGraphicClass FClass;
};

// The library's own registry answers null for every header tried here. The base detector names no
// class, and a null stream gives null.
TEST(GraphicStreamFormats, TheLibraryKnowsNoFormat) {
  const QByteArray heads[] = {QByteArray("\x89PNG\r\n\x1a\n", 8), QByteArray("BM"), QByteArray()};
  for (const QByteArray& h : heads) {
    TMemoryStream m;
    m.Write(h.constData(), h.size());
    m.SetPosition(0);
    EXPECT_EQ(GraphicStreamFormatsEh()->FindClassFromStreamHeader(&m), nullptr);
  }
  EXPECT_EQ(TGraphicStreamFormatDetector().GetGraphicClass(), nullptr);
  EXPECT_EQ(GraphicStreamFormatsEh()->FindClassFromStreamHeader(nullptr), nullptr);
}

TEST(GraphicStreamFormats, FirstRegisteredDetectorThatKnowsTheStreamWins) {
  TGraphicStreamFormatsEh formats;
  // "GIF89a" matches both signatures, "GIx" only the second, "PK" neither, so the first case shows
  // that registration order decides.
  auto* gif = new TSignatureDetector("GIF8", &TBitmap::staticMetaObject);
  auto* any = new TSignatureDetector("GI", &TGraphic::staticMetaObject);
  formats.RegisterGraphicStreamFormatDetector(gif);
  formats.RegisterGraphicStreamFormatDetector(any);
  ASSERT_EQ(formats.Count(), 2);
  EXPECT_EQ(formats.GetGraphicStreamFormatDetector(1), any);

  struct TCase {
    QByteArray Data;
    TGraphicClass Expected;
  } cases[] = {
      {"GIF89a", &TBitmap::staticMetaObject},
      {"GIx", &TGraphic::staticMetaObject},
      {"PK", nullptr},
  };
  for (const TCase& c : cases) {
    TMemoryStream m;
    m.Write(c.Data.constData(), c.Data.size());
    m.SetPosition(0);
    EXPECT_EQ(formats.FindClassFromStreamHeader(&m), c.Expected) << c.Data.constData();
    // The detectors read from the stream, so the lookup itself has to put the position back to 0.
    EXPECT_EQ(m.GetPosition(), 0) << "the stream is left where it was";
  }
}

}  // namespace
