// The data-aware edit's own text painting and height: an edit aligned other than left paints
// its text itself while it is not focused, at its text margins; with AutoSize and a single
// border its height is fixed to the one its font gives.
#include "DBEditTestSupport.h"
#include "ui/Graphics.h"

#include <gtest/gtest.h>

namespace {

// The one text line a painting recorded: its position and the text.
struct TTextCall {
  int X = -1;
  int Y = -1;
  String Text;
};

TTextCall OwnTextCall(TCustomDBEditEh* edit, const TRect& r) {
  TCanvasRecorder recorder;
  TCanvas canvas;
  canvas.SetRecorder(&recorder);
  edit->PaintOwnText(&canvas, r);
  const std::vector<String> texts = recorder.Filter(QStringLiteral("Text"));
  EXPECT_EQ(texts.size(), 1u) << recorder.Joined().toStdString();
  TTextCall call;
  if (texts.size() != 1) return call;
  // "Text x,y "text" font=..."
  const String line = texts.front();
  const QStringList at = line.section(QLatin1Char(' '), 1, 1).split(QLatin1Char(','));
  call.X = at.value(0).toInt();
  call.Y = at.value(1).toInt();
  call.Text = line.section(QLatin1Char('"'), 1, 1);
  return call;
}

int TextWidthOf(TCustomDBEditEh* edit, const String& text) {
  TCanvas canvas;
  canvas.GetFont()->Assign(edit->GetFont());
  return canvas.TextWidth(text);
}

}  // namespace

TEST(DBEditOwnText, TextMarginsAreTheBordersOffset) {
  InitializeForms();
  struct TCase {
    const char* Name;
    TBorderStyle Border;
    bool Ctl3D;
    int Margin;
  } cases[] = {{"3-D border", bsSingle, true, 1}, {"plain border", bsSingle, false, 2}, {"no border", bsNone, true, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDBEditEh edit(nullptr);
    edit.SetBorderStyle(c.Border);
    edit.SetCtl3D(c.Ctl3D);
    EXPECT_EQ(edit.GetTextMargins().X, c.Margin);
    EXPECT_EQ(edit.GetTextMargins().Y, c.Margin);
  }
}

TEST(DBEditOwnText, TextIsPlacedByItsAlignmentAtTheMargins) {
  InitializeForms();
  const TRect area = Rect(0, 0, 120, 18);
  const String text = QStringLiteral("Сумма 12,5");
  struct TCase {
    const char* Name;
    TAlignment Alignment;
    bool Ctl3D;
  } cases[] = {{"right, 3-D", taRightJustify, true},
               {"right, plain", taRightJustify, false},
               {"centre", taCenter, true},
               {"left", taLeftJustify, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDBEditEh edit(nullptr);
    edit.SetCtl3D(c.Ctl3D);
    edit.SetAlignment(c.Alignment);
    edit.SetText(text);
    const int width = TextWidthOf(&edit, text);
    const TPoint margins = edit.GetTextMargins();
    const int x = c.Alignment == taRightJustify ? area.Right - width - margins.X
                  : c.Alignment == taCenter     ? (area.Right - width) / 2
                                                : margins.X;
    const TTextCall call = OwnTextCall(&edit, area);
    EXPECT_EQ(call.X, x);
    EXPECT_EQ(call.Y, margins.Y) << "drawn at the top margin";
    EXPECT_EQ(call.Text, text);
  }
}

TEST(DBEditOwnText, PasswordCharHidesEveryCharacter) {
  InitializeForms();
  TDBEditEh edit(nullptr);
  edit.SetAlignment(taRightJustify);
  edit.SetText(QStringLiteral("секрет"));
  edit.SetPasswordChar(QChar('*'));
  EXPECT_EQ(OwnTextCall(&edit, Rect(0, 0, 100, 18)).Text, QStringLiteral("******"));
}

// The bound edit shows the field's display text while it paints its text itself; focused, the
// window shows (and edits) the text, and the painted text is gone.
TEST(DBEditOwnText, AnUnfocusedRightAlignedEditPaintsItsTextOverTheWindow) {
  TBoundEditForm f;
  f.Edit->SetAlignment(taRightJustify);
  const TPoint middle = Point(f.Edit->GetClientWidth() / 2, f.Edit->GetClientHeight() / 2);
  ASSERT_TRUE(f.Edit->PaintsOwnText());
  EXPECT_NE(f.Edit->ControlAtPos(middle, true), nullptr) << "the text is painted over the text area";
  EXPECT_EQ(f.Edit->ControlAtPos(middle, false), nullptr) << "the mouse reaches the edit";
  EXPECT_EQ(OwnTextCall(f.Edit, Rect(0, 0, 100, 18)).Text, QStringLiteral("one"));

  ASSERT_TRUE(f.Focus(f.Edit));
  EXPECT_FALSE(f.Edit->PaintsOwnText());
  EXPECT_EQ(f.Edit->ControlAtPos(middle, true), nullptr) << "focused, the window shows its text";
  ASSERT_TRUE(f.Focus(f.Other));
  EXPECT_NE(f.Edit->ControlAtPos(middle, true), nullptr);

  f.Edit->SetWordWrap(true);
  EXPECT_FALSE(f.Edit->PaintsOwnText()) << "a wrapped text is the window's";
  f.Edit->SetWordWrap(false);
  f.Edit->SetAlignment(taLeftJustify);
  EXPECT_FALSE(f.Edit->PaintsOwnText());
  EXPECT_EQ(f.Edit->ControlAtPos(middle, true), nullptr);
}

TEST(DBEditOwnText, HeightIsFixedWhileAutoSizedWithASingleBorder) {
  struct TCase {
    const char* Name;
    bool AutoSize;
    TBorderStyle Border;
    bool Fixed;
  } cases[] = {{"auto-sized, single border", true, bsSingle, true},
               {"not auto-sized", false, bsSingle, false},
               {"no border", true, bsNone, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TEditForm f;
    auto* edit = new TDBEditEh(f.Form.get());
    edit->SetParent(f.Form.get());
    edit->SetBorderStyle(c.Border);
    edit->SetAutoSize(c.AutoSize);
    f.Show();
    EXPECT_EQ(edit->ControlStyleHas(csFixedHeight), c.Fixed);
  }
  // Switched on again, the height follows the font and is fixed once more.
  TEditForm f;
  auto* edit = new TDBEditEh(f.Form.get());
  edit->SetParent(f.Form.get());
  f.Show();
  const int fitted = edit->GetHeight();
  edit->SetAutoSize(false);
  EXPECT_FALSE(edit->ControlStyleHas(csFixedHeight));
  edit->SetHeight(fitted + 30);
  edit->SetAutoSize(true);
  EXPECT_TRUE(edit->ControlStyleHas(csFixedHeight));
  EXPECT_EQ(edit->GetHeight(), fitted);
}
