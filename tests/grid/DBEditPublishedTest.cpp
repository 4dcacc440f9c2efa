// The plain data-aware edit as a form resource declares it (mask, images, word wrap, its own
// ShowHint, text, alignment and events), the height it takes for its font, image and border,
// tool tips of a wrapped text, and the own ShowHint following the parent's.
#include "EditTestSupport.h"
#include "classes/ClassRegistry.h"
#include "classes/FormResource.h"
#include "grid/edits/DBCtrlsEh.h"
#include "system/ScopeGuard.h"
#include "ui/ExtCtrls.h"
#include "ui/Graphics.h"
#include "ui/ImgList.h"
#include "ui/WinApi.h"

#include <gtest/gtest.h>

// A form whose edit names a handler of the form.
class TEditHostForm : public TForm {
  // Q_GADGET gives the form a staticMetaObject, through which the Q_INVOKABLE handlers below can
  // be looked up by the names the form text gives; the .moc file included at the end supplies it.
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TEditHostForm(TComponent* aOwner) : TForm(aOwner) {}
  // Named by eName's OnUpdateData; counts calls and sets handled, which the test reads as the
  // handler taking over posting from the edit.
  Q_INVOKABLE void NameEditUpdateData(TObject*, bool& handled) {
    ++Updates;
    handled = true;
  }
  // Always answers image index 2, so a 2 coming back through OnGetImageIndex proves the handler
  // was bound from the text.
  Q_INVOKABLE void NameEditGetImageIndex(TObject*, int& imageIndex) { imageIndex = 2; }
  int Updates = 0;
};

namespace {

// eName sets every property under test, and ePlain sets none, so ePlain's written block shows that
// unassigned values are not written.
const char* const kEditForm = R"(object Host: TEditHostForm
  Width = 300
  Height = 200
  object Icons: TImageList
    Height = 24
    Width = 24
  end
  object eName: TDBEditEh
    Left = 8
    Top = 8
    Width = 150
    Alignment = taRightJustify
    EditImage.Width = 30
    EditMask = '00-00;1;_'
    Images = Icons
    ShowHint = True
    Text = '12-34'
    WordWrap = True
    OnGetImageIndex = NameEditGetImageIndex
    OnUpdateData = NameEditUpdateData
  end
  object ePlain: TDBEditEh
    Left = 8
    Top = 40
    Width = 150
  end
end
)";

// Compares whole trimmed lines, so a longer line that merely contains the text does not count, and
// a count of 2 catches a property written twice.
int LinesEqualTo(const String& text, const char* line) {
  int count = 0;
  for (const String& l : text.split(QLatin1Char('\n')))
    if (l.trimmed() == QString::fromUtf8(line)) ++count;
  return count;
}

// RegisterClass<TEditHostForm> is needed because the text's root object names that class; any
// exception from reading propagates and fails the calling test.
std::unique_ptr<TEditHostForm> LoadForm(const QByteArray& text) {
  InitializeForms();
  RegisterDBCtrlsEhClasses();
  RegisterClass<TEditHostForm>();
  auto form = std::make_unique<TEditHostForm>(nullptr);
  ReadComponentText(text, QStringLiteral("edit form"), form.get());
  return form;
}

TEST(DBEditPublished, FormResourceSetsTheEditAndOnlyAssignedValuesAreWritten) {
  auto form = LoadForm(QByteArray(kEditForm));
  auto* edit = dynamic_cast<TDBEditEh*>(form->FindComponent(QStringLiteral("eName")));
  ASSERT_NE(edit, nullptr);
  auto* icons = dynamic_cast<TCustomImageList*>(form->FindComponent(QStringLiteral("Icons")));
  EXPECT_EQ(edit->GetImages(), icons);
  // The text never sets EditImage visibility; assigning Images makes the image visible.
  EXPECT_TRUE(edit->GetEditImage()->GetVisible()) << "Images shows the image";
  EXPECT_EQ(edit->GetEditImage()->GetWidth(), 30);
  EXPECT_EQ(edit->GetEditMaskEh(), "00-00;1;_");
  EXPECT_TRUE(edit->IsEditMaskStored());
  EXPECT_EQ(edit->GetAlignment(), taRightJustify);
  EXPECT_TRUE(edit->GetWordWrap());
  EXPECT_TRUE(edit->GetMultiLine()) << "a wrapped edit has a window of several lines";
  EXPECT_TRUE(edit->GetShowHintEh());
  EXPECT_EQ(edit->GetText(), "12-34");
  const int updates = form->Updates;
  edit->UpdateData();
  EXPECT_EQ(form->Updates, updates + 1) << "the handler takes over posting";
  int index = -1;
  // index starts at -1, so reading 2 shows the handler ran.
  edit->OnGetImageIndex(edit, index);
  EXPECT_EQ(index, 2);

  const String written = String::fromUtf8(WriteComponentText(form.get()));
  for (const char* line : {"EditMask = '00-00;1;_'", "Images = Icons", "EditImage.Width = 30", "ShowHint = True",
                           "WordWrap = True", "Alignment = taRightJustify", "Text = '12-34'",
                           "OnUpdateData = NameEditUpdateData", "OnGetImageIndex = NameEditGetImageIndex"})
    EXPECT_EQ(LinesEqualTo(written, line), 1) << line << "\n" << written.toStdString();
  // ePlain is the last object, so everything from its header to the end of the text is its block;
  // a missing header fails at once rather than checking the wrong text.
  const int plainAt = int(written.indexOf(QStringLiteral("object ePlain")));
  ASSERT_GT(plainAt, 0);
  const String plain = written.mid(plainAt);
  for (const char* absent : {"EditMask", "WordWrap", "Alignment", "Text", "ShowHint", "Images"})
    EXPECT_FALSE(plain.contains(QString::fromUtf8(absent))) << absent << " of an untouched edit\n"
                                                          << plain.toStdString();

  // Reading the written text back must restore the mask, wrapping and the Images link, which must
  // resolve to the new form's Icons, not the first form's.
  auto again = LoadForm(written.toUtf8());
  auto* copy = dynamic_cast<TDBEditEh*>(again->FindComponent(QStringLiteral("eName")));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetEditMaskEh(), "00-00;1;_");
  EXPECT_TRUE(copy->GetWordWrap());
  EXPECT_EQ(copy->GetImages(), again->FindComponent(QStringLiteral("Icons")));
}

TEST(DBEditPublished, HeightFollowsBorderLookFontAndImage) {
  struct TCase {
    const char* Name;
    bool Ctl3D;
    bool Flat;
    int ImageHeight;  // 0: no images
    bool UseImageHeight;
    int BorderLines;
    bool ImageDecides;
  };
  // Border lines count SM_CYBORDER units: 8 for 3-D, 6 for flat 3-D or plain, 4 for flat plain; an
  // image decides the height only when it is taller than the font and UseImageHeight is on.
  const TCase cases[] = {
      {"3-D", true, false, 0, true, 8, false},
      {"flat 3-D", true, true, 0, true, 6, false},
      {"plain", false, false, 0, true, 6, false},
      {"flat plain", false, true, 0, true, 4, false},
      {"a higher image", true, false, 40, true, 8, true},
      {"a higher image not used", true, false, 40, false, 8, false},
      {"a lower image", true, false, 4, true, 8, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TEditForm f;
    // With no images the list is created 16 high but never assigned, so it cannot affect the
    // height.
    TCustomImageList images(16, c.ImageHeight > 0 ? c.ImageHeight : 16);
    auto* edit = new TDBEditEh(f.Form.get());
    edit->SetParent(f.Form.get());
    edit->GetFont()->SetSize(12);
    edit->SetCtl3D(c.Ctl3D);
    edit->SetFlat(c.Flat);
    edit->GetEditImage()->SetUseImageHeight(c.UseImageHeight);
    if (c.ImageHeight > 0) edit->SetImages(&images);
    f.Show();
    TCanvas canvas;
    canvas.GetFont()->Assign(edit->GetFont());
    const int fontHeight = canvas.GetTextMetrics().tmHeight;
    // These bounds make the 40-pixel image really taller than the font and the 4-pixel one really
    // lower, so ImageDecides matches what the edit should pick.
    ASSERT_GT(fontHeight, 4);
    ASSERT_LT(fontHeight, 40);
    const int content = c.ImageDecides ? c.ImageHeight : fontHeight;
    // For example, if SM_CYBORDER were 1, a 3-D edit with a 40-pixel image would be 8 + 40 = 48
    // high.
    EXPECT_EQ(edit->GetHeight(), GetSystemMetrics(SM_CYBORDER) * c.BorderLines + content);
  }
}

TEST(DBEditPublished, AutoSizeOffKeepsTheHeight) {
  TEditForm f;
  auto* edit = new TDBEditEh(f.Form.get());
  edit->SetParent(f.Form.get());
  // With AutoSize off, the flat look and the 20-point font set later must leave the 50-pixel
  // height alone.
  edit->SetAutoSize(false);
  edit->SetHeight(50);
  edit->SetFlat(true);
  edit->GetFont()->SetSize(20);
  f.Show();
  EXPECT_EQ(edit->GetHeight(), 50);
}

TEST(DBEditPublished, ToolTipOfAWrappedTextMeasuresItsLines) {
  InitializeForms();
  const String text = QStringLiteral("один два три четыре пять шесть семь");
  TDBEditEh edit(nullptr);
  edit.SetAutoSize(false);
  // 120 by 120 is wide enough for no single line of the text but tall enough for it wrapped.
  edit.SetBounds(0, 0, 120, 120);
  edit.SetTooltips(true);
  edit.SetText(text);
  bool allow = false;
  EXPECT_EQ(edit.ToolTipText(allow), text) << "one line is too wide";
  edit.SetWordWrap(true);
  EXPECT_EQ(edit.ToolTipText(allow), "") << "wrapped over the lines of a tall edit it fits";
  edit.SetHeight(22);
  EXPECT_EQ(edit.ToolTipText(allow), text) << "too many lines for a low edit";

  THintInfo info;
  // The hint is requested with a pointer to info in LParam; the edit fills in the text, its own
  // hint window class and its font as HintData.
  TMessage m(CM_HINTSHOW, 0, LPARAM(&info));
  edit.Perform(m.Msg, m.WParam, m.LParam);
  EXPECT_EQ(info.HintStr, text);
  EXPECT_NE(info.HintWindowClass, nullptr) << "the edit's own tool-tip window";
  EXPECT_EQ(info.HintData, static_cast<void*>(edit.GetFont())) << "measured in the edit's font";
}

TEST(DBEditPublished, OwnShowHintFollowsTheParentWhileParentShowHintHolds) {
  InitializeForms();
  TPanel panel(nullptr);
  panel.SetShowHint(true);
  TDBEditEh follower(nullptr);
  follower.SetParent(&panel);
  TDBEditEh own(nullptr);
  // ShowHintEh is set before parenting, so own keeps false instead of following the panel.
  own.SetShowHintEh(false);
  own.SetParent(&panel);
  EXPECT_TRUE(follower.GetShowHintEh());
  EXPECT_TRUE(follower.GetParentShowHint());
  EXPECT_FALSE(own.GetShowHintEh());
  panel.SetShowHint(false);
  EXPECT_FALSE(follower.GetShowHintEh());
  // Turning tool tips on must not stop follower from following the panel's ShowHint.
  follower.SetTooltips(true);
  panel.SetShowHint(true);
  EXPECT_TRUE(follower.GetShowHintEh());
  EXPECT_TRUE(follower.GetParentShowHint()) << "the tips do not end following the parent";
  EXPECT_TRUE(follower.GetShowHint());
  bool allow = false;
  follower.SetText("x");
  follower.ToolTipText(allow);
  EXPECT_TRUE(allow) << "the parent's ShowHint lets the normal hint show";
  follower.SetParent(nullptr);
  own.SetParent(nullptr);
}

TEST(DBEditPublished, FlatBorderIsSunkenWhileActiveAndAButtonFaceFrameOtherwise) {
  InitializeForms();
  for (const bool active : {true, false}) {
    SCOPED_TRACE(active ? "active" : "inactive");
    // On a 20 by 12 white bitmap, (0,0) and (19,11) lie on the outer ring, (1,1) and (18,10) on
    // the inner ring, and (10,6) inside, which must stay white.
    TBitmap bitmap(20, 12);
    TCanvas* canvas = bitmap.GetCanvas();
    canvas->GetBrush()->SetColor(clWhite);
    canvas->FillRect(Rect(0, 0, 20, 12));
    PaintFlatBorderEh(canvas, Rect(0, 0, 20, 12), active);
    // ColorToRGB turns system colours such as clBtnFace into plain RGB, so they compare with pixel
    // values.
    auto rgb = [&](int x, int y) { return ColorToRGB(canvas->GetPixel(x, y)); };
    EXPECT_EQ(rgb(0, 0), ColorToRGB(active ? clBtnShadow : clBtnFace)) << "outer top left";
    EXPECT_EQ(rgb(19, 11), ColorToRGB(active ? clBtnHighlight : clBtnFace)) << "outer bottom right";
    EXPECT_EQ(rgb(1, 1), ColorToRGB(clBtnFace)) << "inner frame";
    EXPECT_EQ(rgb(18, 10), ColorToRGB(clBtnFace)) << "inner frame";
    EXPECT_EQ(rgb(10, 6), ColorToRGB(clWhite)) << "the inside is left alone";
  }
}

TEST(DBEditPublished, TheEditPaintsTheOldFlatBorderOnlyWhenAllItsConditionsHold) {
  struct TCase {
    const char* Name;
    bool OldStyle;
    bool Flat;
    bool Ctl3D;
    TBorderStyle Border;
    bool Own;
  };
  const TCase cases[] = {
      {"all of them", true, true, true, bsSingle, true},
      {"the unit switch off", false, true, true, bsSingle, false},
      {"not flat", true, false, true, bsSingle, false},
      {"no 3-D", true, true, false, bsSingle, false},
      {"no border", true, true, true, bsNone, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    OldStyleFlatBorder = c.OldStyle;
    // The guard resets the global switch even when an ASSERT below returns early, so later tests
    // see it off.
    auto restore = Finally([] { OldStyleFlatBorder = false; });
    TEditForm f;
    auto* edit = new TDBEditEh(f.Form.get());
    edit->SetParent(f.Form.get());
    edit->SetBounds(10, 10, 150, 24);
    edit->SetCtl3D(c.Ctl3D);
    edit->SetBorderStyle(c.Border);
    edit->SetFlat(c.Flat);
    // A second edit gives focus somewhere to go, so the border can be seen inactive.
    auto* other = new TDBEditEh(f.Form.get());
    other->SetParent(f.Form.get());
    other->SetTop(60);
    f.Show();
    EXPECT_EQ(edit->GetOwnFlatBorder(), c.Own);
    EXPECT_EQ(edit->GetOwnerDrawnFrame(), c.Own) << "the window draws no frame of its own";
    TRect r;
    // EM_GETRECT reads the text area; it starts 2 pixels in only while the edit paints its own
    // border.
    edit->Perform(EM_GETRECT, 0, LPARAM(&r));
    EXPECT_EQ(r.Left, c.Own ? 2 : 0) << "the text keeps off the painted border";
    if (!c.Own) continue;
    ASSERT_TRUE(f.Focus(other));
    EXPECT_FALSE(edit->GetBorderActive());
    ASSERT_TRUE(f.Focus(edit));
    EXPECT_TRUE(edit->GetBorderActive()) << "focused";
    ASSERT_TRUE(f.Focus(other));
    EXPECT_FALSE(edit->GetBorderActive());
    // AlwaysShowBorder keeps the border active without focus.
    edit->SetAlwaysShowBorder(true);
    EXPECT_TRUE(edit->GetBorderActive());
  }
}

}  // namespace

#include "DBEditPublishedTest.moc"
