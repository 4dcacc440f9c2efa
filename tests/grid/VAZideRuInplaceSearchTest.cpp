// The grid's in-place incremental search: typing moves to the first record whose current-column
// text begins with what was typed, a character that matches nothing is refused, Backspace,
// Ctrl+Enter and Ctrl+Shift+Enter, the time-out on timer 2 (fired directly, never waited for),
// the second Ctrl+F opening the find dialog, the search colours on the current cell, and Ctrl+F
// pressed with the Russian layout.
#include "VAZideRuTestSupport.h"
#include "ui/Graphics.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

/// A grid that notes the find dialogs and in-title filter lists it was asked to open.
class TFindDialogGrid : public TCountingGridEh {
public:
  using TCountingGridEh::TCountingGridEh;
  void ExecuteFindDialog(const String& text, const String&, bool modal) override {
    FindDialogs.push_back(text);
    Modal = modal;
  }
  void InTitleFilterListboxDropDown(TColumnEh* column) override { FilterLists.push_back(column); }
  std::vector<String> FindDialogs;
  bool Modal = false;
  std::vector<TColumnEh*> FilterLists;
};

struct SearchFixture : GridFixture {
  TFindDialogGrid* Finder = nullptr;
  int SavedTimeOut = 0;

  void SetUp() override {
    GridFixture::SetUp();
    SavedTimeOut = VAZideRuInplaceSearchTimeOut;
    delete Grid;
    Finder = new TFindDialogGrid(Form);
    Grid = Finder;
    static_cast<TControl*>(Grid)->SetParent(Form);
    Grid->SetBounds(0, 0, 500, 300);
    for (const char* name : {"Id", "Name", "Price"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
    // Names r1 .. r12: "r1" begins r1, r10, r11 and r12.
    Attach(MakeGridTable(12));
    Grid->SetSelectedIndex(1);
    Grid->SetFocus();
    QApplication::processEvents();
  }
  void TearDown() override {
    VAZideRuInplaceSearchTimeOut = SavedTimeOut;
    GridFixture::TearDown();
  }
  void Options(TVAZideRuOptions add) { Grid->SetOptionsEh(Grid->GetOptionsEh() + add); }
  void Press(WORD key, TShiftState shift = TShiftState()) {
    Grid->KeyDown(key, shift);
    QApplication::processEvents();
  }
  // A key as the keyboard gives it: key down, then its character.
  void Key(WORD key, QChar ch, TShiftState shift = TShiftState()) {
    Press(key, shift);
    if (!ch.isNull()) Grid->Perform(WM_CHAR, ch.unicode(), 0);
  }
  void Type(const String& text) {
    for (QChar ch : text) Grid->Perform(WM_CHAR, ch.unicode(), 0);
  }
  int Id() { return Table->FieldByName(QStringLiteral("Id"))->GetAsInteger(); }
};

struct TSearchStep {
  const char* Name;
  WORD Key;  // 0: type Chars
  TShiftState Shift;
  const char* Chars;
  const char* Text;  // search text after the step
  int Id;            // current record after the step
};

}  // namespace

TEST_F(SearchFixture, TypingFindsRecordsAndKeepsOnlyMatchingText) {
  Options({dghPreferIncSearch});
  const TShiftState ctrl{ssCtrl}, ctrlShift{ssCtrl, ssShift};
  const TSearchStep steps[] = {
      {"a capital finds the first record and takes its case", 0, {}, "R", "r", 1},
      {"a second character narrows", 0, {}, "1", "r1", 1},
      {"a third moves to the record it matches", 0, {}, "2", "r12", 12},
      {"a character that matches nothing is refused", 0, {}, "x", "r12", 12},
      {"Backspace shortens the text, the record stays", VK_BACK, {}, "", "r1", 12},
      {"Ctrl+Shift+Enter finds the previous match", VK_RETURN, ctrlShift, "", "r1", 11},
      {"again", VK_RETURN, ctrlShift, "", "r1", 10},
      {"Ctrl+Enter the next one", VK_RETURN, ctrl, "", "r1", 11},
      {"again", VK_RETURN, ctrl, "", "r1", 12},
      {"no match below the last keeps the record", VK_RETURN, ctrl, "", "r1", 12},
  };
  for (const TSearchStep& s : steps) {
    SCOPED_TRACE(s.Name);
    if (s.Key)
      Key(s.Key, s.Key == VK_BACK ? QChar(8) : QChar(), s.Shift);
    else
      Type(QString::fromLatin1(s.Chars));
    EXPECT_TRUE(Grid->GetInplaceSearching());
    EXPECT_EQ(Grid->GetInplaceSearchText(), QString::fromLatin1(s.Text));
    EXPECT_EQ(Id(), s.Id);
    EXPECT_EQ(Grid->GetSelectedIndex(), 1);
    EXPECT_FALSE(Grid->InplaceEditorVisible()) << "the editor stays closed while searching";
    EXPECT_EQ(Table->GetState(), dsBrowse);
  }
  Press(VK_ESCAPE);
  EXPECT_FALSE(Grid->GetInplaceSearching());
  EXPECT_EQ(Grid->GetInplaceSearchText(), String());
  EXPECT_EQ(Id(), 12) << "stopping the search leaves the record found";
  EXPECT_EQ(Table->GetRecordCount(), 12);
}

TEST_F(SearchFixture, WithoutASearchOptionTypingOpensTheEditor) {
  Type(QStringLiteral("r"));
  EXPECT_FALSE(Grid->GetInplaceSearching());
  EXPECT_TRUE(Grid->InplaceEditorVisible());
  EXPECT_EQ(Table->GetState(), dsEdit);
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
}

TEST_F(SearchFixture, IncSearchTypesIntoEditableColumnsAndSearchesInReadOnlyOnes) {
  Options({dghIncSearch});
  Grid->GetColumns()->GetColumn(1)->SetReadOnly(true);
  Type(QStringLiteral("r11"));
  EXPECT_TRUE(Grid->GetInplaceSearching());
  EXPECT_EQ(Id(), 11);
  EXPECT_EQ(Table->GetState(), dsBrowse);
  Press(VK_RETURN);
  EXPECT_FALSE(Grid->GetInplaceSearching());

  Grid->GetColumns()->GetColumn(1)->SetReadOnly(false);
  Type(QStringLiteral("r"));
  EXPECT_FALSE(Grid->GetInplaceSearching());
  EXPECT_EQ(Table->GetState(), dsEdit) << "an editable column takes the character";
  Table->Cancel();
}

TEST_F(SearchFixture, TheTimeOutStopsOnlyASearchStartedByTyping) {
  struct TTimeOutCase {
    const char* Name;
    int TimeOut;
    int Interval;  // 0: no timer
  };
  const TTimeOutCase cases[] = {
      {"the default pause", 1500, 1500},
      {"a zero time-out still waits", 0, TCustomVAZideRu::kInplaceSearchMinTimeOut},
      {"a tiny time-out is raised", 3, TCustomVAZideRu::kInplaceSearchMinTimeOut},
      {"no time-out", -1, 0},
  };
  Options({dghPreferIncSearch});
  for (const TTimeOutCase& c : cases) {
    SCOPED_TRACE(c.Name);
    VAZideRuInplaceSearchTimeOut = c.TimeOut;
    Type(QStringLiteral("r"));
    ASSERT_TRUE(Grid->GetInplaceSearching());
    EXPECT_EQ(Grid->GetInplaceSearchTimerInterval(), c.Interval);
    Type(QStringLiteral("1"));  // the next character keeps the running time-out
    EXPECT_EQ(Grid->GetInplaceSearchTimerInterval(), c.Interval);
    if (c.Interval > 0) {
      Grid->Perform(WM_TIMER, TCustomVAZideRu::kInplaceSearchTimerId, 0);
      EXPECT_FALSE(Grid->GetInplaceSearching());
      EXPECT_FALSE(Grid->GetInplaceSearchTimerActive());
    }
    Press(VK_ESCAPE);
    EXPECT_FALSE(Grid->GetInplaceSearching());
  }

  // Ctrl+F searches until stopped.
  Options({dghIncSearch});
  Press('F', TShiftState{ssCtrl});
  ASSERT_TRUE(Grid->GetInplaceSearching());
  EXPECT_FALSE(Grid->GetInplaceSearchTimerActive());
  Type(QStringLiteral("r3"));
  EXPECT_EQ(Id(), 3);
  EXPECT_FALSE(Grid->GetInplaceSearchTimerActive());
  Press(VK_F2);
  EXPECT_FALSE(Grid->GetInplaceSearching());
}

TEST_F(SearchFixture, CtrlFTwiceStartsTheSearchThenOpensTheFindDialog) {
  Options({dghIncSearch, dghDialogFind});
  Press('F', TShiftState{ssCtrl});
  EXPECT_TRUE(Grid->GetInplaceSearching());
  EXPECT_TRUE(Finder->FindDialogs.empty());
  Press('F', TShiftState{ssCtrl});
  EXPECT_FALSE(Grid->GetInplaceSearching());
  ASSERT_EQ(Finder->FindDialogs.size(), 1u);
  EXPECT_EQ(Finder->FindDialogs[0], String());
  EXPECT_TRUE(Finder->Modal);

  // Without the in-place search Ctrl+F is the find dialog's key alone.
  Grid->SetOptionsEh(Grid->GetOptionsEh() - TVAZideRuOptions{dghIncSearch});
  Press('F', TShiftState{ssCtrl});
  EXPECT_FALSE(Grid->GetInplaceSearching());
  EXPECT_EQ(Finder->FindDialogs.size(), 2u);
}

TEST_F(SearchFixture, CtrlFWorksWithTheRussianLayout) {
  // The F key types the Cyrillic "а" in the Russian layout: the key, not the letter, counts,
  // with or without the X11 key code.
  Options({dghIncSearch});
  for (quint32 scan : {41u, 0u}) {
    SCOPED_TRACE(scan);
    QKeyEvent press(QEvent::KeyPress, 0x410, Qt::ControlModifier, scan, 0, 0, QString(QChar(6)));
    QApplication::sendEvent(Grid->Widget(), &press);
    // Ctrl is let go first, so the letter comes up alone and no later input sees Ctrl held.
    QKeyEvent release(QEvent::KeyRelease, 0x410, Qt::NoModifier, scan, 0, 0, QString(QChar(0x430)));
    QApplication::sendEvent(Grid->Widget(), &release);
    EXPECT_TRUE(Grid->GetInplaceSearching());
    EXPECT_FALSE(Grid->InplaceEditorVisible());
    // Esc from the keyboard too: it ends the search, and no later input sees Ctrl held.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, 9, 0, 0, QString(QChar(27)));
    QKeyEvent escUp(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, 9, 0, 0, QString(QChar(27)));
    QApplication::sendEvent(Grid->Widget(), &esc);
    QApplication::sendEvent(Grid->Widget(), &escUp);
    EXPECT_FALSE(Grid->GetInplaceSearching());
  }
}

TEST_F(SearchFixture, TheMatchedBeginningIsPaintedInTheSearchColours) {
  Options({dghPreferIncSearch});
  const TRect cell = Grid->CellRect(Grid->GetCol(), Grid->GetRow());
  auto searchPixels = [&] {
    TBitmap bmp;
    bmp.SetSize(Grid->GetClientWidth(), Grid->GetClientHeight());
    Grid->PaintTo(bmp.GetCanvas());
    const QImage& img = bmp.Image();
    const QRgb yellow = qRgb(255, 255, 0);
    int n = 0;
    for (int y = std::max(0, cell.Top); y < cell.Bottom; y++)
      for (int x = std::max(0, cell.Left); x < cell.Right; x++)
        if (img.pixel(x, y) == yellow) ++n;
    return n;
  };
  ASSERT_EQ(VAZideRuInplaceSearchColor, TColor(0x00FFFF));
  EXPECT_EQ(searchPixels(), 0);
  Type(QStringLiteral("r"));
  const int one = searchPixels();
  EXPECT_GT(one, 0) << "the matched letter stands on the search colour";
  Type(QStringLiteral("1"));
  EXPECT_GT(searchPixels(), one) << "a longer match paints more";
  Press(VK_ESCAPE);
  EXPECT_EQ(searchPixels(), 0);
}

TEST_F(SearchFixture, CtrlTDropsDownTheInTitleFilterListOnlyWhereTheTitleHasOne) {
  Grid->SetSelectedIndex(2);
  Press('T', TShiftState{ssCtrl});
  EXPECT_TRUE(Finder->FilterLists.empty()) << "no in-title filter";
  Grid->GetSTFilter()->SetVisible(true);
  Grid->GetSTFilter()->SetLocation(stflUnderTitleFilterEh);
  Press('T', TShiftState{ssCtrl});
  EXPECT_TRUE(Finder->FilterLists.empty()) << "the filter row has no list in the title";
  Grid->GetSTFilter()->SetLocation(stflInTitleFilterEh);
  Grid->SetSelectedIndex(2);
  Press('T', TShiftState{ssCtrl});
  ASSERT_EQ(Finder->FilterLists.size(), 1u);
  EXPECT_EQ(Finder->FilterLists[0]->GetFieldName(), QStringLiteral("Price"));
}

TEST_F(SearchFixture, SpaceTogglesACheckBoxColumnWithoutOpeningTheEditor) {
  Grid->GetColumns()->Add()->SetFieldName(QStringLiteral("Flag"));
  Grid->SetSelectedIndex(3);
  ASSERT_EQ(Grid->GetCurrentColumn()->GetColumnType(), ctCheckboxes);
  Options({dghPreferIncSearch});  // a space is no search character in a check box column
  for (bool expected : {true, false}) {
    Type(QStringLiteral(" "));
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Flag"))->GetAsBoolean(), expected);
    EXPECT_FALSE(Grid->InplaceEditorVisible());
    EXPECT_FALSE(Grid->GetInplaceSearching());
  }
  Table->Post();
  EXPECT_EQ(Table->GetRecordCount(), 12);
}
