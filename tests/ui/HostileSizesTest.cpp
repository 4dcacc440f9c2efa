// Sizes, places, size limits and font heights from hostile form text are kept inside the ranges
// of ValueLimits.h where they are set, so that nothing computed from them overflows; a window
// larger than can show keeps the pixels of the part that can, and still paints, scrolls and
// draws outside a paint there as any window does. Normal sizes stay exactly as set.
#include "UiTestSupport.h"
#include "classes/ClassRegistry.h"
#include "system/ValueLimits.h"
#include "ui/Buttons.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/ImgList.h"
#include "ui/KeptImage.h"
#include "ui/StdCtrls.h"
#include "ui/WinApi.h"

#include <QBackingStore>
#include <QFile>
#include <QImage>
#include <QRegion>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// The generic controls with their size limits published, as the library's grids publish them.
class THostileForm : public TForm {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TSizeConstraints* Constraints READ GetConstraints WRITE SetConstraints)

public:
  using TForm::TForm;
};

class THostilePanel : public TPanel {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TSizeConstraints* Constraints READ GetConstraints WRITE SetConstraints)

public:
  using TPanel::TPanel;
};

class THostileEdit : public TEdit {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TSizeConstraints* Constraints READ GetConstraints WRITE SetConstraints)

public:
  using TEdit::TEdit;
};

namespace {

struct HostileSizesTest : UiFixture {
  void SetUp() override {
    UiFixture::SetUp();
    RegisterClass<THostileForm>();
    RegisterClass<THostilePanel>();
    RegisterClass<THostileEdit>();
  }
};

// A form with a panel (painting itself) and an edit (a native editor); `lines` go into the one
// named by `target`.
QByteArray FormText(const std::string& target, const std::vector<std::string>& lines) {
  auto at = [&](const std::string& who, const std::string& indent) {
    std::string text;
    if (who == target)
      for (const std::string& line : lines) text += indent + line + "\n";
    return text;
  };
  const std::string text = "object HostileForm: THostileForm\n"
                           "  Left = 10\n  Top = 10\n  Width = 320\n  Height = 240\n" +
                           at("form", "  ") +
                           "  object Panel1: THostilePanel\n"
                           "    Left = 8\n    Top = 8\n    Width = 185\n    Height = 41\n"
                           "    Caption = 'Панель'\n" +
                           at("panel", "    ") +
                           "  end\n"
                           "  object Edit1: THostileEdit\n"
                           "    Left = 8\n    Top = 60\n    Width = 121\n    Height = 21\n"
                           "    Text = 'Текст'\n" +
                           at("edit", "    ") +
                           "  end\n"
                           "end\n";
  return QByteArray::fromStdString(text);
}

void ExpectKeptInRange(TControl* c) {
  SCOPED_TRACE(c->GetName().toStdString());
  EXPECT_LE(std::llabs(c->GetLeft()), kMaxControlExtent);
  EXPECT_LE(std::llabs(c->GetTop()), kMaxControlExtent);
  EXPECT_TRUE(c->GetWidth() >= 0 && c->GetWidth() <= kMaxControlExtent) << c->GetWidth();
  EXPECT_TRUE(c->GetHeight() >= 0 && c->GetHeight() <= kMaxControlExtent) << c->GetHeight();
  const TSizeConstraints* k = c->GetConstraints();
  for (int limit : {k->GetMinWidth(), k->GetMinHeight(), k->GetMaxWidth(), k->GetMaxHeight()})
    EXPECT_TRUE(limit >= 0 && limit <= kMaxControlExtent) << limit;
  EXPECT_LE(std::llabs(c->GetFont()->GetHeight()), kMaxFontHeight);
}

bool Within(const QSize& size, const QSize& most) {
  return size.width() <= most.width() && size.height() <= most.height();
}

// Everything the window has painted so far, as the screen would show it.
QImage WindowPixels(QWidget* window) {
  QBackingStore* store = window->backingStore();
  auto* image = store ? dynamic_cast<QImage*>(store->paintDevice()) : nullptr;
  return image ? image->convertToFormat(QImage::Format_RGB32) : QImage();
}

// Each value on each of the controls: every assignment of the table in turn.
struct THostileValue {
  const char* Target;
  const char* Value;
};

class HostileFormTextTest : public HostileSizesTest, public ::testing::WithParamInterface<THostileValue> {};

TEST_P(HostileFormTextTest, IsKeptInRangeThenShownSizedAndPainted) {
  const THostileValue& param = GetParam();
  std::vector<std::vector<std::string>> cases = {
      {"Left = %"},
      {"Top = %"},
      {"Width = %"},
      {"Height = %"},
      {"Width = %", "Height = %"},
      {"Constraints.MinWidth = %"},
      {"Constraints.MinHeight = %"},
      {"Constraints.MinWidth = %", "Constraints.MinHeight = %"},
      {"Constraints.MaxWidth = %", "Constraints.MaxHeight = %"},
      {"Constraints.MinWidth = %", "Constraints.MaxWidth = %", "Width = %"},
      {"Font.Height = %"},
      {"Font.Size = %"},
  };
  if (std::string(param.Target) == "form") cases.insert(cases.end(), {{"ClientWidth = %"}, {"ClientHeight = %"}});
  const QSize most = MaxWindowSize();
  const int value = std::stoi(param.Value);
  for (std::vector<std::string> lines : cases) {
    for (std::string& line : lines) line.replace(line.find('%'), 1, param.Value);
    SCOPED_TRACE(lines.front() + (lines.size() > 1 ? " ..." : ""));
    auto* form = new THostileForm(nullptr);
    form->LoadFromText(FormText(param.Target, lines), "HostileForm");
    auto* panel = dynamic_cast<TPanel*>(form->FindComponent("Panel1"));
    auto* edit = dynamic_cast<TEdit*>(form->FindComponent("Edit1"));
    ASSERT_TRUE(panel && edit);
    form->Show();
    DrainPostedEvents();
    // Sized once more through the setters, with the same value, and painted again.
    for (TControl* c : std::vector<TControl*>{form, panel, edit}) {
      ExpectKeptInRange(c);
      c->SetBounds(value, value, value, value);
      ExpectKeptInRange(c);
    }
    form->Repaint();
    DrainPostedEvents();
    EXPECT_TRUE(Within(form->Widget()->size(), most)) << "a window is never larger than can show";
    EXPECT_TRUE(Within(WindowPixels(form->Widget()).size(), most));
    QRegion pending;
    for (TWinControl* c : std::vector<TWinControl*>{form, panel})
      EXPECT_TRUE(Within(c->BackingImage(pending).size(), most)) << c->GetName().toStdString();
    delete form;
  }
}

INSTANTIATE_TEST_SUITE_P(Values, HostileFormTextTest,
                         ::testing::Values(THostileValue{"form", "2147483647"}, THostileValue{"form", "-2147483648"},
                                           THostileValue{"form", "2000000000"}, THostileValue{"panel", "2147483647"},
                                           THostileValue{"panel", "-2147483648"}, THostileValue{"panel", "2000000000"},
                                           THostileValue{"edit", "2147483647"}, THostileValue{"edit", "-2147483648"},
                                           THostileValue{"edit", "2000000000"}),
                         [](const ::testing::TestParamInfo<THostileValue>& info) {
                           std::string name = std::string(info.param.Target) + "_" + info.param.Value;
                           for (char& ch : name)
                             if (ch == '-') ch = 'm';
                           return name;
                         });

TEST_F(HostileSizesTest, AResourceFileIsReadAsItsTextIs) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const String path = dir.filePath(QStringLiteral("HostileForm.dfm"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(FormText("panel", {"Top = -2147483648", "Width = 2147483647", "Constraints.MinHeight = 2000000000",
                                  "Font.Height = -2147483648"}));
  }
  auto form = std::make_unique<THostileForm>(nullptr);
  form->LoadFromResource(path);
  form->Show();
  DrainPostedEvents();
  auto* panel = dynamic_cast<TPanel*>(form->FindComponent("Panel1"));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetBoundsRect(), Rect(8, -kMaxControlExtent, 8 + kMaxControlExtent, 0));
  EXPECT_EQ(panel->GetFont()->GetHeight(), -kMaxFontHeight);
  QRegion pending;
  EXPECT_TRUE(Within(panel->BackingImage(pending).size(), MaxWindowSize()));
}

TEST_F(HostileSizesTest, ScalingAndClientSizesStopAtTheEdgeOfTheRange) {
  TForm form(nullptr);
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  panel->SetBounds(kMaxControlExtent, -kMaxControlExtent, kMaxControlExtent, kMaxControlExtent);
  panel->GetConstraints()->SetMaxWidth(kMaxControlExtent);
  panel->GetConstraints()->SetMinHeight(kMaxControlExtent);
  for (int m : {INT_MAX, -INT_MAX, 3}) {
    SCOPED_TRACE(m);
    form.ScaleBy(m, 1);
    ExpectKeptInRange(&form);
    ExpectKeptInRange(panel);
    // The font grows to its limit, never past int into a font one pixel high.
    if (m != 3) EXPECT_EQ(std::abs(form.GetFont()->GetHeight()), kMaxFontHeight);
    form.SetClientWidth(INT_MAX);
    form.SetClientHeight(INT_MIN);
    ExpectKeptInRange(&form);
  }
  panel->GetFont()->SetHeight(INT_MIN);
  EXPECT_EQ(panel->GetFont()->GetHeight(), -kMaxFontHeight);
  EXPECT_EQ(panel->GetFont()->GetSize(), kMaxFontHeight * 72 / ScreenPixelsPerInch);
  panel->GetFont()->SetSize(INT_MIN);
  EXPECT_EQ(panel->GetFont()->GetHeight(), kMaxFontHeight) << "a negative size is a positive height";
}

// A scale far past the range stops a control's place at the limit, and its size, which was
// positive, at the limit as well: never two edges at the limit and nothing between them. A plain
// scale keeps the neighbours touching.
TEST_F(HostileSizesTest, ScalingKeepsAPositiveSizePositive) {
  struct TCase {
    int M, D;
    TRect Bounds, Expected;
  } cases[] = {
      {INT_MAX, 1, Rect(10, 20, 110, 70), Rect(kMaxControlExtent, kMaxControlExtent, 2 * kMaxControlExtent, 2 * kMaxControlExtent)},
      {INT_MAX, 1, Rect(0, 0, 1, 1), Rect(0, 0, kMaxControlExtent, kMaxControlExtent)},
      {2000000000, 3, Rect(-5, 7, 5, 9), Rect(-kMaxControlExtent, kMaxControlExtent, 0, 2 * kMaxControlExtent)},
      {1, 1000, Rect(0, 0, 3, 3), Rect(0, 0, 1, 1)},
      {120, 96, Rect(10, 10, 85, 35), Rect(13, 13, 106, 44)},
      {120, 96, Rect(85, 10, 160, 35), Rect(106, 13, 200, 44)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.M) + "/" + std::to_string(c.D) + " of " + std::to_string(c.Bounds.Left));
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBoundsRect(c.Bounds);
    form.ScaleBy(c.M, c.D);
    EXPECT_EQ(panel->GetBoundsRect(), c.Expected);
  }
}

// Max, Min, PageSize and Position of a scroll bar at the ends of int in form text: the bar's
// range is worked out without overflow and is the one its values give, as far as the style can
// take it.
TEST_F(HostileSizesTest, ScrollBarValuesAtTheEndsOfIntMakeItsRange) {
  struct TCase {
    const char* Lines;
    int Minimum, Maximum;
  } cases[] = {
      {"PageSize = -2147483648", 0, 100},
      {"Max = -2147483648", 0, 0},
      {"Max = -2147483648\n    PageSize = 2", 0, 0},
      // The range and the page together stay within int.
      {"Min = -2147483648\n    Max = 2147483647\n    PageSize = -2147483648", INT_MIN, -2},
      {"Min = -2147483648\n    Max = 2147483647\n    PageSize = 2147483647", INT_MIN, INT_MIN},
      {"Max = 2147483647\n    PageSize = 2147483647\n    Position = 2147483647", 0, 0},
      {"Max = 2147483647\n    LargeChange = 2147483647", 0, 0},
      {"Min = 5\n    Max = 1000\n    PageSize = 10", 5, 991},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Lines);
    std::string lines = c.Lines;
    const std::string text = "object HostileForm: THostileForm\n  Width = 320\n  Height = 240\n"
                             "  object Bar: TScrollBar\n    Left = 8\n    Top = 8\n    Width = 200\n"
                             "    Height = 17\n    " + lines + "\n  end\nend\n";
    auto form = std::make_unique<THostileForm>(nullptr);
    form->LoadFromText(QByteArray::fromStdString(text), "HostileForm");
    auto* bar = dynamic_cast<TScrollBar*>(form->FindComponent("Bar"));
    ASSERT_NE(bar, nullptr);
    form->Show();
    DrainPostedEvents();
    auto* widget = dynamic_cast<QScrollBar*>(bar->Widget());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->minimum(), c.Minimum);
    EXPECT_EQ(widget->maximum(), c.Maximum);
  }
}

// A control with a font of its own scales it by a huge factor to the font's limit as well.
TEST_F(HostileSizesTest, AnOwnFontScalesToItsLimit) {
  for (int m : {INT_MAX, 2000000000}) {
    SCOPED_TRACE(m);
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->GetFont()->SetHeight(-13);
    ASSERT_FALSE(panel->GetParentFont());
    form.ScaleBy(m, 1);
    EXPECT_EQ(panel->GetFont()->GetHeight(), -kMaxFontHeight);
    EXPECT_EQ(form.GetFont()->GetHeight(), -kMaxFontHeight);
  }
}

// Both glyph buttons with a caption, glyph margin and spacing V, the glyph above the caption.
std::string Buttons(const std::string& v) {
  std::string text;
  for (const char* kind : {"TBitBtn", "TSpeedButton"})
    text += std::string("  object B") + kind + ": " + kind +
            "\n    Left = 120\n    Top = 8\n    Width = 90\n"
            "    Height = 60\n    Caption = 'Кнопка'\n    Layout = blGlyphTop\n    Margin = " +
            v + "\n    Spacing = " + v + "\n  end\n";
  return text;
}

// A pen's width, an image list's sizes and a glyph button's margin and spacing from form text
// at the ends of int and at ±2·10^9: kept to a cell's extent (the margin and spacing either
// side of 0), the sizes never negative, and the shape and buttons paint and the list takes and
// draws images.
TEST_F(HostileSizesTest, PenWidthsAndImageSizesFromFormTextPaint) {
  for (const char* value : {"2147483647", "-2147483648", "2000000000", "-2000000000"}) {
    SCOPED_TRACE(value);
    const std::string v(value);
    const std::string text =
        "object HostileForm: THostileForm\n  Left = 10\n  Top = 10\n  Width = 320\n"
        "  Height = 240\n  object Images: TImageList\n    Width = " +
        v + "\n    Height = " + v +
        "\n  end\n  object Shape1: TShape\n    Left = 8\n    Top = 8\n    Width = 100\n"
        "    Height = 60\n    Pen.Width = " +
        v + "\n  end\n" + Buttons(v) + "end\n";
    auto form = std::make_unique<THostileForm>(nullptr);
    form->LoadFromText(QByteArray::fromStdString(text), "HostileForm");
    auto* shape = dynamic_cast<TShape*>(form->FindComponent("Shape1"));
    auto* images = dynamic_cast<TImageList*>(form->FindComponent("Images"));
    ASSERT_TRUE(shape && images);
    EXPECT_GE(shape->GetPen()->GetWidth(), 0);
    EXPECT_LE(shape->GetPen()->GetWidth(), kMaxCellExtent);
    for (int side : {images->GetWidth(), images->GetHeight()}) {
      EXPECT_GE(side, 0);
      EXPECT_LE(side, kMaxCellExtent);
    }
    TBitmap strip;
    strip.SetSize(48, 16);
    images->Add(&strip, nullptr);
    images->AddMasked(&strip, clDefault);
    EXPECT_GE(images->GetCount(), 1);
    TBitmap target;
    target.SetSize(64, 64);
    images->Draw(target.GetCanvas(), 0, 0, 0, true);
    auto* bitButton = dynamic_cast<TBitBtn*>(form->FindComponent("BTBitBtn"));
    auto* speedButton = dynamic_cast<TSpeedButton*>(form->FindComponent("BTSpeedButton"));
    ASSERT_TRUE(bitButton && speedButton);
    for (int kept :
         {bitButton->GetMargin(), bitButton->GetSpacing(), speedButton->GetMargin(), speedButton->GetSpacing()})
      EXPECT_LE(std::abs(kept), kMaxCellExtent);
    form->Show();
    form->Repaint();
    DrainPostedEvents();
  }
}

TEST_F(HostileSizesTest, NormalSizesStayExactlyAsSet) {
  // Larger than the test screen, as the program's main window is on a small one.
  TForm form(nullptr);
  form.SetBounds(-30, 5, 1024, 735);
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  panel->SetBounds(3, 4, 1000, 700);
  auto* far = new TPanel(&form);
  far->SetParent(&form);
  far->SetBounds(-kMaxControlExtent, kMaxControlExtent, 10, 10);
  form.Show();
  DrainPostedEvents();
  EXPECT_EQ(form.GetBoundsRect(), Rect(-30, 5, 994, 740));
  EXPECT_EQ(form.Widget()->size(), QSize(1024, 735));
  EXPECT_EQ(panel->GetBoundsRect(), Rect(3, 4, 1003, 704));
  EXPECT_EQ(far->GetBoundsRect(), Rect(-kMaxControlExtent, kMaxControlExtent, -kMaxControlExtent + 10, kMaxControlExtent + 10));
  QRegion pending;
  EXPECT_EQ(panel->BackingImage(pending).size(), QSize(1000, 700)) << "all the pixels of a window that fits are kept";
  EXPECT_EQ(panel->KeptPixelsArea(), QRect(0, 0, 1000, 700));
  EXPECT_EQ(form.BackingImage(pending).size(), QSize(1024, 735));
}

// Paints each pixel row in a colour of its own content row (row + Shift).
class TBandsControl : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  int Shift = 0;
  static QRgb RowColour(int row) { return qRgb((row * 7) & 255, (row / 256) & 255, (row * 13) & 255); }

protected:
  void Paint() override {
    const TRect clip = GetCanvas()->GetClipRect();
    for (int y = std::max(0, clip.Top); y < std::min(GetClientHeight(), clip.Bottom); ++y) {
      const QRgb c = RowColour(y + Shift);
      GetCanvas()->FillRectColor(Rect(0, y, GetClientWidth(), y + 1), RGB(qRed(c), qGreen(c), qBlue(c)));
    }
  }
};

// A control far taller than the window, reaching above its top: the window shows the rows from
// `first` on, as painted into the kept pixels of that part only.
struct TallControlTest : HostileSizesTest {
  TForm* Form = nullptr;
  TBandsControl* C = nullptr;
  static constexpr int kAbove = 100000;
  void SetUp() override {
    HostileSizesTest::SetUp();
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 200, 120);
    C = new TBandsControl(Form);
    C->SetParent(Form);
    C->SetBounds(10, -kAbove, 150, INT_MAX);
    Form->Show();
    DrainPostedEvents();
  }
  void TearDown() override { delete Form; }
  // Whether the window shows the control's rows as painted, content row = row + Shift.
  bool ShowsRows() {
    const QImage shown = WindowPixels(Form->Widget());
    if (shown.isNull()) return false;
    for (int y = 0; y < 120; ++y)
      if (shown.pixel(20, y) != TBandsControl::RowColour(y + kAbove + C->Shift)) return false;
    return true;
  }
};

TEST_F(TallControlTest, KeepsOnlyThePartInsideItsWindowAndShowsItPainted) {
  EXPECT_EQ(C->GetHeight(), kMaxControlExtent);
  EXPECT_EQ(C->KeptPixelsArea(), QRect(0, kAbove, 150, 120));
  SpinUntil([&] { return ShowsRows(); });
  EXPECT_TRUE(ShowsRows());
  QRegion pending;
  EXPECT_EQ(C->BackingImage(pending).size(), QSize(150, 120));
}

TEST_F(TallControlTest, AScrollPaintsTheRowsThatComeFromBeyondTheKeptPart) {
  SpinUntil([&] { return ShowsRows(); });
  C->Shift += 10;  // the content moves up by ten rows
  ScrollWindowEx(C, 0, -10, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
  SpinUntil([&] { return ShowsRows(); });
  EXPECT_TRUE(ShowsRows()) << "the ten rows below the window's bottom edge are painted, not left as they were";
}

TEST_F(TallControlTest, DrawingOutsideAPaintLandsWhereItIsDrawn) {
  SpinUntil([&] { return ShowsRows(); });
  C->GetCanvas()->FillRectColor(Rect(0, kAbove + 50, 40, kAbove + 60), clRed);
  C->Update();
  auto redAt = [&](int x, int y) { return WindowPixels(Form->Widget()).pixel(x, y) == qRgb(255, 0, 0); };
  SpinUntil([&] { return redAt(20, 55); });
  EXPECT_TRUE(redAt(20, 55));
  EXPECT_FALSE(redAt(20, 45));
  EXPECT_FALSE(redAt(60, 55));
}

}  // namespace

#include "HostileSizesTest.moc"
