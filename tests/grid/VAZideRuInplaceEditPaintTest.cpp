// What the grid's cell editor shows beside its text (the required-value mark and the column's
// image) and the press on the drop-down button that goes on into the open list.
#include "InplaceEditTestSupport.h"
#include "VAZideRuTestSupport.h"
#include "ui/ImgList.h"
#include "ui/WinApi.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

/// Remark (string 20, required, empty) and Grade (integer 1); one record.
std::unique_ptr<TMemTableEh> MakeGradeTable() {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Remark"), ftString, 20);
  t->GetFieldDefs()->Add(QStringLiteral("Grade"), ftInteger);
  // Remark is never set, so the required-mark cases start from an empty field.
  t->CreateDataSet();
  t->Append();
  t->FieldByName(QStringLiteral("Grade"))->SetAsInteger(1);
  t->Post();
  return t;
}

// Puts Remark at column 0 and Grade at column 1 over the one record; Images is the 16-pixel-wide
// image list the image tests attach to columns.
struct DecorFixture : GridFixture {
  void SetUp() override {
    GridFixture::SetUp();
    for (const char* name : {"Remark", "Grade"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
    Attach(MakeGradeTable());
    // The image test expects the text's left edge to move by this width plus 5.
    Images.SetWidth(16);
    Grid->SetFocus();
    QApplication::processEvents();
  }
  TColumnEh* Column(int i) { return Grid->GetColumns()->GetColumn(i); }
  TDBGridInplaceEdit* Open(int i) { return OpenCellEditor(Grid, i); }
  /// A mouse event at a screen point, sent to the editor's window as the mouse would.
  void Mouse(TDBGridInplaceEdit* e, QEvent::Type type, TPoint screen, Qt::MouseButtons held) {
    const QPoint global(screen.X, screen.Y);
    // QMouseEvent needs both the editor-local and the screen position, so the screen point is
    // mapped into the editor's widget.
    const QPoint local = e->Widget()->mapFromGlobal(global);
    // A move names no button of its own, while press and release name the left button; held gives
    // the buttons down after the event.
    QMouseEvent ev(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                   Qt::NoModifier);
    // sendEvent delivers at once, and processEvents then runs whatever the handling queued.
    QApplication::sendEvent(e->Widget(), &ev);
    QApplication::processEvents();
  }
  TImageList Images{nullptr};
};

}  // namespace

TEST_F(DecorFixture, RequiredMarkShowsWhileARequiredFieldIsEmptyInEdit) {
  struct TCase {
    const char* Name;
    bool Highlight;
    bool Required;
    const char* Value;  // nullptr: Null
    bool Edit;
    int Handler;  // -1 none, else what the column's handler answers
    bool Shown;
  } cases[] = {
      {"empty required field in edit", true, true, nullptr, true, -1, true},
      {"the same in browse", true, true, nullptr, false, -1, false},
      {"a value was entered", true, true, "set", true, -1, false},
      {"the column does not highlight", false, true, nullptr, true, -1, false},
      {"a field that is not required", true, false, nullptr, true, -1, false},
      {"the handler asks for it", true, false, "set", true, 1, true},
      {"the handler turns it off", true, true, nullptr, true, 0, false},
  };
  // The handler is asked by the cell painting too (with the column); the editor asks with itself.
  bool editorAsked = false;
  // Each case begins with the editor closed, the record in browse and the handler cleared, so
  // nothing carries over from the case before.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Grid->SetEditorMode(false);
    Table->Cancel();
    Column(0)->SetHighlightRequired(c.Highlight);
    TField* remark = Table->FieldByName(QStringLiteral("Remark"));
    remark->SetRequired(c.Required);
    editorAsked = false;
    Column(0)->OnCheckDrawRequiredState = nullptr;
    if (c.Handler >= 0)
      Column(0)->OnCheckDrawRequiredState = [&, answer = c.Handler == 1](TObject* s, const String&, bool& draw) {
        // Only calls whose sender is the editor count, because cell painting calls with the column
        // as sender.
        editorAsked = editorAsked || s == Grid->InplaceEditor();
        draw = answer;
      };
    Table->Edit();
    if (c.Value)
      remark->SetAsString(QString::fromLatin1(c.Value));
    else
      remark->Clear();
    // In the browse case Cancel throws away the clear; Remark is empty anyway, so only the state
    // differs.
    if (!c.Edit) Table->Cancel();
    TDBGridInplaceEdit* e = Open(0);
    EXPECT_EQ(e->GetRequiredMarkShown(), c.Shown);
    // The editor consults the handler exactly when one is installed.
    EXPECT_EQ(editorAsked, c.Handler >= 0);
  }
  Column(0)->OnCheckDrawRequiredState = nullptr;
}

TEST_F(DecorFixture, TypingIntoAnEmptyRequiredCellShowsTheMarkOnceTheRecordIsInEdit) {
  Column(0)->SetHighlightRequired(true);
  Table->FieldByName(QStringLiteral("Remark"))->SetRequired(true);
  TDBGridInplaceEdit* e = Open(0);
  // In browse the mark is off although the required field is empty.
  EXPECT_FALSE(e->GetRequiredMarkShown());
  // Edit state alone turns the mark on once events run.
  Table->Edit();
  QApplication::processEvents();
  EXPECT_TRUE(e->GetRequiredMarkShown());
  // UpdateRecord pushes the editor's text into the field, then Cancel returns the record to browse
  // and the mark goes away.
  Grid->GetDataLink()->UpdateRecord();
  Table->Cancel();
  QApplication::processEvents();
  EXPECT_FALSE(e->GetRequiredMarkShown());
}

TEST_F(DecorFixture, ImageTakesTheTextsLeftAndFollowsTheText) {
  TDBGridInplaceEdit* e = Open(1);
  // The edit area's left edge with no image, the baseline for the next check.
  const int plainLeft = e->CalcEditRect().Left;
  Grid->SetEditorMode(false);

  Column(1)->SetImageList(&Images);
  Column(1)->SetShowImageAndText(true);
  Column(1)->SetNotInKeyListIndex(7);
  e = Open(1);
  // A 16-pixel image plus a 5-pixel gap: the text starts 21 pixels further right.
  EXPECT_EQ(e->CalcEditRect().Left, plainLeft + 16 + 5);
  // A number's image is its value; an emptied cell shows the not-in-list image.
  const std::pair<const char*, int> typed[] = {{"3", 3}, {"12", 12}, {"\b", 7}};
  // "3" gives image 3 and "12" gives image 12; a backspace over the selected text empties it, and
  // an empty cell shows the index 7 set above.
  for (const auto& [text, index] : typed) {
    SCOPED_TRACE(text);
    // Selecting all first makes each typed text replace the one before.
    e->SelectAll();
    for (const char* ch = text; *ch; ++ch) e->TypeChar(QChar::fromLatin1(*ch));
    EXPECT_EQ(e->GetImageIndex(), index);
  }
  EXPECT_EQ(e->GetText(), String());
}

TEST_F(DecorFixture, ImageOfAPickListColumnIsTheChosenEntrysPlace) {
  for (const char* item : {"low", "mid", "high"}) Column(0)->GetPickList()->Add(QString::fromLatin1(item));
  Column(0)->SetImageList(&Images);
  Column(0)->SetShowImageAndText(true);
  TDBGridInplaceEdit* e = Open(0);
  e->DropDown();
  // CloseUp(true) takes entry 2, "high", and the image index is that entry's position, 2.
  e->GetPickListBox()->SetItemIndex(2);
  e->CloseUp(true);
  EXPECT_EQ(e->GetText(), QStringLiteral("high"));
  EXPECT_EQ(e->GetImageIndex(), 2);
}

TEST_F(DecorFixture, PressOnTheDropDownButtonDraggedIntoTheListChoosesTheEntryReleasedOn) {
  for (const char* item : {"low", "mid", "high"}) Column(0)->GetPickList()->Add(QString::fromLatin1(item));
  TDBGridInplaceEdit* e = Open(0);
  ASSERT_EQ(e->GetEditStyle(), esPickList);
  TControl* button = e->GetMainButton();
  ASSERT_TRUE(button && button->GetVisible());
  // The button's centre in screen coordinates, where the press lands.
  const TPoint onButton = button->ClientToScreen(Point(button->GetWidth() / 2, button->GetHeight() / 2));
  // The press alone opens the list, before any release.
  Mouse(e, QEvent::MouseButtonPress, onButton, Qt::LeftButton);
  ASSERT_TRUE(e->GetDroppedDown());
  TPopupListboxEh* list = e->GetPickListBox();
  const int rowHeight = list->GetItemHeight();
  // The middle of a list row, 10 pixels in, in screen coordinates: with a row height of 16, row 2
  // sits at y 40.
  auto itemPoint = [&](int item) { return list->ClientToScreen(Point(10, item * rowHeight + rowHeight / 2)); };
  // Into the list's second entry, then on to the third, and released there.
  Mouse(e, QEvent::MouseMove, itemPoint(1), Qt::LeftButton);
  EXPECT_EQ(list->GetItemIndex(), 1);
  Mouse(e, QEvent::MouseMove, itemPoint(2), Qt::LeftButton);
  EXPECT_EQ(list->GetItemIndex(), 2);
  // Releasing over row 2 chooses "high", closes the list and leaves no control holding the mouse
  // capture.
  Mouse(e, QEvent::MouseButtonRelease, itemPoint(2), Qt::NoButton);
  EXPECT_FALSE(e->GetDroppedDown());
  EXPECT_EQ(e->GetText(), QStringLiteral("high"));
  EXPECT_EQ(GetCaptureControl(), nullptr);
}

TEST_F(DecorFixture, PressOnTheDropDownButtonReleasedOnItKeepsTheListOpen) {
  for (const char* item : {"low", "mid"}) Column(0)->GetPickList()->Add(QString::fromLatin1(item));
  TDBGridInplaceEdit* e = Open(0);
  TControl* button = e->GetMainButton();
  const TPoint onButton = button->ClientToScreen(Point(button->GetWidth() / 2, button->GetHeight() / 2));
  Mouse(e, QEvent::MouseButtonPress, onButton, Qt::LeftButton);
  // A one-pixel move stays on the button.
  Mouse(e, QEvent::MouseMove, Point(onButton.X, onButton.Y + 1), Qt::LeftButton);
  // Releasing on the button leaves the list open and chooses nothing, so the empty Remark text
  // stays empty.
  Mouse(e, QEvent::MouseButtonRelease, onButton, Qt::NoButton);
  EXPECT_TRUE(e->GetDroppedDown());
  EXPECT_EQ(e->GetText(), String());
}
