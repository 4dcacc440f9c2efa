// A wrapped edit (WordWrap) is the same edit in a window of several lines: its mask takes typed
// characters and Backspace as in one line, and its text stands where its alignment puts it,
// focused or not.
#include "EditTestSupport.h"
#include "grid/edits/DBCtrlsEh.h"
#include "system/DateTime.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

/// A shown form with the edit under test and another edit to take the focus.
struct TWrapForm : TEditForm {
  explicit TWrapForm(const std::function<TCustomDBEditEh*(TComponent*)>& make) : Edit(make(Form.get())) {
    Edit->SetParent(Form.get());
    Edit->SetAutoSize(false);
    Edit->SetBounds(10, 10, 200, 40);
    Other = new TDBEditEh(Form.get());
    Other->SetParent(Form.get());
    Other->SetTop(80);
  }
  TCustomDBEditEh* Edit;
  TDBEditEh* Other;
};

struct TTypingCase {
  const char* Name;
  std::function<TCustomDBEditEh*(TComponent*)> Make;
  const char* Typed;
  const char* Text;            // after typing
  const char* AfterBackspace;  // after one Backspace at the end
};

TEST(WrappedEdit, TypedCharactersAndBackspaceGoThroughTheMaskWrappedOrNot) {
  const TTypingCase cases[] = {
      {"date edit", [](TComponent* o) { return new TDBDateTimeEditEh(o); }, "17052024", "17.05.2024", "17.05.202 "},
      {"masked combo",
       [](TComponent* o) {
         auto* combo = new TDBComboBoxEh(o);
         combo->SetEditMaskEh(QStringLiteral("000-00;1;_"));
         return combo;
       },
       "12345", "123-45", "123-4_"},
      {"masked edit",
       [](TComponent* o) {
         auto* edit = new TDBEditEh(o);
         edit->SetEditMaskEh(QStringLiteral("00-00;1;_"));
         return edit;
       },
       "1234", "12-34", "12-3_"},
  };
  for (const TTypingCase& c : cases) {
    for (const bool wrapped : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (wrapped ? ", wrapped" : ", one line"));
      TWrapForm f(c.Make);
      f.Edit->SetWordWrap(wrapped);
      f.Show();
      ASSERT_EQ(f.Edit->GetMultiLine(), wrapped);
      ASSERT_TRUE(f.Focus(f.Edit));
      f.Edit->SetSelStart(0);
      f.Edit->SetSelLength(0);
      TypeText(f.Edit, QString::fromLatin1(c.Typed));
      EXPECT_EQ(f.Edit->GetText(), c.Text);
      SendKey(f.Edit, Qt::Key_Backspace, QString(QChar(8)));
      EXPECT_EQ(f.Edit->GetText(), c.AfterBackspace);
      TypeText(f.Edit, QString(QChar::fromLatin1(c.Typed[std::strlen(c.Typed) - 1])));
      EXPECT_EQ(f.Edit->GetText(), c.Text) << "the last character typed again";
    }
  }
}

// The wrapped date edit takes the typed date as its value and posts it on leaving.
TEST(WrappedEdit, AWrappedDateEditTakesATypedDateAsItsValue) {
  TWrapForm f([](TComponent* o) { return new TDBDateTimeEditEh(o); });
  f.Edit->SetWordWrap(true);
  f.Show();
  ASSERT_TRUE(f.Focus(f.Edit));
  f.Edit->SetSelStart(0);
  TypeText(f.Edit, QStringLiteral("17052024"));
  ASSERT_FALSE(f.Edit->GetValue().IsNull());
  EXPECT_EQ(f.Edit->GetValue().ToDateTime(), EncodeDate(2024, 5, 17));
  ASSERT_TRUE(f.Focus(f.Other));
  EXPECT_EQ(f.Edit->GetDataLink()->GetDataIndependentValue().ToDateTime(), EncodeDate(2024, 5, 17));
}

/// The columns of the edit's window that hold ink (pixels unlike the background) inside its frame.
struct TInk {
  int Left = -1;
  int Right = -1;
};

TInk InkOf(TWinControl* control) {
  const QImage image = control->Widget()->grab().toImage();
  const int inset = 4;
  // The text is on the first line; the last rows inside the frame are background.
  const QRgb background = image.pixel(image.width() / 2, image.height() - inset - 1);
  TInk ink;
  for (int y = inset; y < image.height() - inset; ++y)
    for (int x = inset; x < image.width() - inset; ++x) {
      if (image.pixel(x, y) == background) continue;
      ink.Left = ink.Left < 0 ? x : std::min(ink.Left, x);
      ink.Right = std::max(ink.Right, x);
    }
  return ink;
}

TEST(WrappedEdit, TheTextStandsWhereTheAlignmentPutsItFocusedOrNot) {
  struct TCase {
    const char* Name;
    TAlignment Alignment;
    bool Focused;
  } cases[] = {
      {"right, unfocused", taRightJustify, false}, {"right, focused", taRightJustify, true},
      {"centre, unfocused", taCenter, false},      {"centre, focused", taCenter, true},
      {"left, unfocused", taLeftJustify, false},   {"left, focused", taLeftJustify, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TWrapForm f([](TComponent* o) { return new TDBEditEh(o); });
    f.Edit->SetWordWrap(true);
    f.Edit->SetAlignment(c.Alignment);
    f.Edit->SetText(QStringLiteral("1234"));
    f.Show();
    ASSERT_TRUE(f.Focus(c.Focused ? static_cast<TWinControl*>(f.Edit) : f.Other));
    Settle();
    const TInk ink = InkOf(f.Edit);
    ASSERT_GE(ink.Left, 0) << "the text is drawn";
    const int width = f.Edit->GetClientWidth();
    ASSERT_LT(ink.Right - ink.Left, width / 3) << "four digits are narrow";
    if (c.Alignment == taRightJustify) {
      EXPECT_GT(ink.Left, width / 2);
      EXPECT_GT(ink.Right, width - 20) << "at the right edge";
    } else if (c.Alignment == taCenter) {
      EXPECT_LT(std::abs((ink.Left + ink.Right) / 2 - width / 2), 12);
    } else {
      EXPECT_LT(ink.Left, 12) << "at the left edge";
    }
  }
}

}  // namespace
