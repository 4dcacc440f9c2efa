// The grid's cell editor over a cell of several lines: the text shows wrapped and is edited in
// place, typing goes in at the caret, Enter writes the whole text into the record, the caret keys
// stay inside the text (unless the editor is always shown and the caret is at the text's edge),
// and an ordinary cell gets a single-line editor back.
#include "EditTestSupport.h"
#include "InplaceEditTestSupport.h"
#include "VAZideRuTestSupport.h"
#include "db/Fields.h"
#include "system/Keys.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

const char* const kLongText = "a rather long remark on the anode bed, far wider than its cell";

/// Two records: Remark (string 200) with a long text, Note (string 40), Price (float).
std::unique_ptr<TMemTableEh> MakeRemarkRecords() {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Remark"), ftString, 200);
  t->GetFieldDefs()->Add(QStringLiteral("Note"), ftString, 40);
  t->GetFieldDefs()->Add(QStringLiteral("Price"), ftFloat);
  t->CreateDataSet();
  for (int i = 0; i < 2; ++i) {
    t->Append();
    t->FieldByName(QStringLiteral("Remark"))->SetAsString(QString::fromLatin1(kLongText));
    t->FieldByName(QStringLiteral("Note"))->SetAsString(QStringLiteral("short"));
    t->FieldByName(QStringLiteral("Price"))->SetAsFloat(2.5 + i);
    t->Post();
  }
  t->First();
  return t;
}

/// A row panel whose Remark cell is three lines high and 120 pixels wide; Note and Price take
/// one line each below it.
struct WrapFixture : GridFixture {
  void SetUp() override {
    GridFixture::SetUp();
    for (const char* name : {"Remark", "Note", "Price"})
      Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
    Grid->GetRowPanel()->SetActive(true);
    Attach(MakeRemarkRecords());
    Column(0)->SetWidth(120);
    Column(0)->SetInRowLineHeight(3);
    Column(1)->SetInRowLinePos(3);
    Column(2)->SetInRowLinePos(4);
    Grid->SetFocus();
    QApplication::processEvents();
  }
  TColumnEh* Column(int i) { return Grid->GetColumns()->GetColumn(i); }
  TDBGridInplaceEdit* Open(int i) { return OpenCellEditor(Grid, i); }
};

}  // namespace

TEST_F(WrapFixture, EditorIsWrappedOnlyOverCellsOfSeveralLines) {
  struct TCase {
    int Column;
    bool Wrapped;
  } cases[] = {{0, true}, {1, false}, {2, false}, {0, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Column);
    TDBGridInplaceEdit* e = Open(c.Column);
    EXPECT_EQ(e->GetMultiLine(), c.Wrapped);
    if (c.Wrapped)
      EXPECT_TRUE(SpinUntil([e] { return e->GetVisibleLineCount() > 1; })) << e->GetVisibleLineCount();
    else
      EXPECT_EQ(e->GetVisibleLineCount(), 1);
    // The window changes kind, the cell's text does not.
    EXPECT_EQ(e->GetText(), Column(c.Column)->GetField()->GetText());
    Grid->SetEditorMode(false);
  }
}

TEST_F(WrapFixture, TypingGoesInAtTheCaretAndEnterWritesTheWholeText) {
  // The first key typed puts the record into edit; the text, caret and selection must survive it.
  struct TCase {
    int Column;
    const char* Start;
  } cases[] = {{0, kLongText}, {1, "short"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Column);
    ASSERT_EQ(Table->GetState(), dsBrowse);
    TDBGridInplaceEdit* e = Open(c.Column);
    e->SetSelStart(int(e->GetText().length()));
    ASSERT_EQ(e->GetSelLength(), 0);
    TypeText(e, QStringLiteral(" ok"));
    const String typed = QString::fromLatin1(c.Start) + QStringLiteral(" ok");
    EXPECT_EQ(e->GetText(), typed);
    EXPECT_EQ(Table->GetState(), dsEdit);
    PressEnter(e);
    Settle();
    EXPECT_FALSE(Grid->GetEditorMode());
    // Enter writes the text into the field whole, with no line break typed by it.
    EXPECT_EQ(Column(c.Column)->GetField()->GetAsString(), typed);
    Table->Post();
    EXPECT_EQ(Table->GetRecordCount(), 2);
  }
}

TEST_F(WrapFixture, UpAndDownMoveTheCaretOverTheWrappedLines) {
  TDBGridInplaceEdit* e = Open(0);
  ASSERT_TRUE(SpinUntil([e] { return e->GetVisibleLineCount() > 2; }));
  e->SetSelStart(0);
  int gridKeys = 0;
  Grid->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
    if (key == VK_UP || key == VK_DOWN) ++gridKeys;
  };
  // Each step: the key and the caret's screen line after it.
  const std::pair<int, int> steps[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}, {Qt::Key_Up, 0}};
  for (const auto& [key, line] : steps) {
    SendKey(e, key);
    EXPECT_EQ(e->GetCaretLine(), line);
  }
  EXPECT_EQ(gridKeys, 0);
  EXPECT_EQ(Grid->GetSelectedIndex(), 0);
  EXPECT_TRUE(Grid->GetEditorMode());
  EXPECT_EQ(e->GetText(), QString::fromLatin1(kLongText));
}

TEST_F(WrapFixture, OnlyAnAlwaysShownEditorLeavesWrappedTextAtItsEdge) {
  enum TCaret { kFirstLine, kLastLine, kAllSelected };
  struct TCase {
    const char* Name;
    bool Always;
    bool StartOnSecond;
    TCaret Caret;
    int Key;
    int RecNoAfter;
  } cases[] = {
      {"Up on the first line stays", false, true, kFirstLine, Qt::Key_Up, 2},
      {"Down on the last line stays", false, false, kLastLine, Qt::Key_Down, 1},
      {"Down with all selected stays", false, false, kAllSelected, Qt::Key_Down, 1},
      {"always shown: Down inside the text stays", true, false, kFirstLine, Qt::Key_Down, 1},
      {"always shown: Down on the last line leaves", true, false, kLastLine, Qt::Key_Down, 2},
      {"always shown: Up on the first line leaves", true, true, kFirstLine, Qt::Key_Up, 1},
      {"always shown: Down with all selected leaves", true, false, kAllSelected, Qt::Key_Down, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Grid->SetEditorMode(false);
    Grid->SetOptions(c.Always ? Grid->GetOptions() + TDBGridOptions{dgAlwaysShowEditor}
                              : Grid->GetOptions() - TDBGridOptions{dgAlwaysShowEditor});
    if (c.StartOnSecond)
      Table->Last();
    else
      Table->First();
    TDBGridInplaceEdit* e = Open(0);
    ASSERT_TRUE(SpinUntil([e] { return e->GetVisibleLineCount() > 2; }));
    if (c.Caret == kAllSelected)
      e->SelectAll();
    else
      e->SetSelStart(c.Caret == kFirstLine ? 0 : int(e->GetText().length()));
    SendKey(e, c.Key);
    Settle();
    EXPECT_EQ(Table->GetRecNo(), c.RecNoAfter);
    EXPECT_EQ(Table->GetRecordCount(), 2);
    EXPECT_EQ(Grid->GetSelectedIndex(), 0);
  }
}

// Outside a row panel the editor wraps when the column wraps and its rows hold several lines
// (the cell's height decides: a one-line editor is only as high as its text).
TEST_F(GridFixture, ATitleGridsWrappedCellTakesTypingAtTheCaret) {
  for (const char* name : {"Remark", "Note"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(name));
  Attach(MakeRemarkRecords());
  Grid->GetColumns()->GetColumn(0)->SetWidth(120);
  Grid->GetColumns()->GetColumn(0)->SetWordWrap(true);
  Grid->GetColumns()->GetColumn(1)->SetWordWrap(false);
  Grid->SetRowLines(3);
  Grid->SetFocus();
  QApplication::processEvents();
  struct TCase {
    int Column;
    bool Wrapped;
    const char* Start;
  } cases[] = {{0, true, kLongText}, {1, false, "short"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Column);
    ASSERT_EQ(Table->GetState(), dsBrowse);
    TDBGridInplaceEdit* e = OpenCellEditor(Grid, c.Column);
    EXPECT_EQ(e->GetMultiLine(), c.Wrapped);
    if (c.Wrapped) EXPECT_TRUE(SpinUntil([e] { return e->GetVisibleLineCount() > 1; })) << e->GetVisibleLineCount();
    e->SetSelStart(int(e->GetText().length()));
    TypeText(e, QStringLiteral(" ok"));
    EXPECT_EQ(e->GetText(), QString::fromLatin1(c.Start) + QStringLiteral(" ok"));
    EXPECT_EQ(Table->GetState(), dsEdit);
    PressEnter(e);
    Settle();
    EXPECT_EQ(Grid->GetColumns()->GetColumn(c.Column)->GetField()->GetAsString(),
              QString::fromLatin1(c.Start) + QStringLiteral(" ok"));
    Table->Cancel();
  }
}
