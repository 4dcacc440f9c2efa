// The data grid's layout numbers: multi-level titles from '|'-separated captions, automatic
// column widths sharing the client width, the record-number indicator width, and the title
// tree's errors.
#include "VAZideRuTestSupport.h"

namespace {

// Fixture helpers for the layout tests. Columns adds one column per caption, named F0, F1 and so
// on, each the same width. TopNodes collects the first level of the title tree. AutoFitInto fits
// the columns into a client area of an exact width.
struct LayoutGridFixture : GridFixture {
  void Columns(std::initializer_list<const char*> captions, int width = 60) {
    int i = 0;
    for (const char* c : captions) {
      TColumnEh* col = Grid->GetColumns()->Add();
      col->SetFieldName(QStringLiteral("F%1").arg(i++));
      col->GetTitle()->SetCaption(QString::fromLatin1(c));
      col->SetWidth(width);
    }
  }
  std::vector<THeadTreeNode*> TopNodes() {
    std::vector<THeadTreeNode*> out;
    THeadTreeNode* root = Grid->GetHeadTreeRoot();
    // The children of a node form a ring through Next. The walk starts at the root's first child
    // and stops when it comes back to it. A root without children gives an empty list.
    THeadTreeNode* n = root->Child;
    if (!n) return out;
    do {
      out.push_back(n);
      n = n->Next;
    } while (n != root->Child);
    return out;
  }
  // Columns fitted into a client area `width` pixels wide, with no indicator and no lines
  // between the columns to take a share of it.
  void AutoFitInto(int width) {
    // With the indicator and the column lines off, the whole client width goes to the columns'
    // shares.
    Grid->SetOptions(Grid->GetOptions() - TDBGridOptions{dgIndicator, dgColLines});
    // This keeps the border difference and sets only the client part. For example, a width of 200
    // with a client width of 196 becomes 4 + 301 = 305, so the client width is 301.
    Grid->SetWidth(Grid->GetWidth() - Grid->GetClientWidth() + width);
    Grid->WriteAutoFitColWidths(true);
    // The resize is delivered here, before LayoutChanged works out the widths from the new client
    // width.
    QApplication::processEvents();
    Grid->LayoutChanged();
  }
};

TEST_F(LayoutGridFixture, SharedCaptionPartsBecomeOneGroupNode) {
  // The first two captions share the head A, so they join under one node. D stays a single-level
  // title.
  Columns({"A|B", "A|C", "D"});
  Grid->SetUseMultiTitle(true);
  auto top = TopNodes();
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0]->Text, QStringLiteral("A"));
  EXPECT_EQ(top[1]->Text, QStringLiteral("D"));
  ASSERT_NE(top[0]->Child, nullptr);
  EXPECT_EQ(top[0]->Child->Text, QStringLiteral("B"));
  EXPECT_EQ(top[0]->Child->Next->Text, QStringLiteral("C"));
  EXPECT_EQ(top[0]->Child->Next->Next, top[0]->Child) << "the children form a ring";
  EXPECT_EQ(Grid->GetColumnTitleNode(1)->Host, top[0]);
  // The group spans two 60-pixel columns and the 1-pixel line between them: 121.
  EXPECT_EQ(top[0]->Width, 60 + 1 + 60) << "the group spans both columns and the line between";
  int whole = Grid->GetHeadTreeRoot()->Height;
  EXPECT_EQ(top[1]->Height, whole) << "a caption without '|' takes the whole title height";
  EXPECT_EQ(top[0]->Height + top[0]->Child->Height, whole) << "B takes what A's band leaves";
  EXPECT_GT(Grid->GetTitleRowHeight(), 0);
}

TEST_F(LayoutGridFixture, EqualHeadsAreNotJoinedAcrossAnotherColumn) {
  // X sits between the two "A|…" captions, so the two A heads are not adjacent and stay separate
  // nodes.
  Columns({"A|B", "X", "A|C"});
  Grid->SetUseMultiTitle(true);
  auto top = TopNodes();
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(top[0]->Text, QStringLiteral("A"));
  EXPECT_EQ(top[1]->Text, QStringLiteral("X"));
  EXPECT_EQ(top[2]->Text, QStringLiteral("A"));
  EXPECT_NE(top[0], top[2]);
}

TEST_F(LayoutGridFixture, TreeErrorsNameTheirFault) {
  THeadTreeNode root(QStringLiteral("Root"), 0, 10);
  THeadTreeNode stranger;
  // Returns the message of the Exception the call throws, or an empty String when it throws
  // nothing.
  auto message = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const Exception& e) {
      return e.GetMessage();
    }
    return String();
  };
  // stranger belongs to no tree, so adding a child under it must fail.
  EXPECT_EQ(message([&] { root.AddChild(&stranger, QStringLiteral("x"), 1, 1); }), QStringLiteral("Node not in Tree"));
  THeadTreeNode* a = root.AddChild(&root, QStringLiteral("a"), 1, 1);
  THeadTreeNode* b = root.AddChild(&root, QStringLiteral("b"), 1, 1);
  // Union is called with b before a, the reverse of their order in the level.
  EXPECT_EQ(message([&] { root.Union(b, a, 5, QStringLiteral("g")); }), QStringLiteral("ATo not in level"));
}

TEST_F(LayoutGridFixture, AutoFitSharesTheWidthAndTheLastColumnTakesTheRest) {
  Columns({"a", "b", "c"}, 100);
  // 301 shared over three base widths of 100 gives 100 each. The last column takes the remaining 1
  // pixel: 101.
  AutoFitInto(301);
  ASSERT_EQ(Grid->GetClientWidth(), 301);
  EXPECT_EQ(Grid->GetColumns()->GetColumn(0)->GetWidth(), 100);
  EXPECT_EQ(Grid->GetColumns()->GetColumn(1)->GetWidth(), 100);
  EXPECT_EQ(Grid->GetColumns()->GetColumn(2)->GetWidth(), 101);
  // A minimum of 601 is wider than the client width of 301, so the shares are taken from 601: 200,
  // 200, and 201 for the last column.
  Grid->SetMinAutoFitWidth(601);
  EXPECT_EQ(Grid->GetColumns()->GetColumn(0)->GetWidth(), 200) << "laid out for the minimum width";
  EXPECT_EQ(Grid->GetColumns()->GetColumn(2)->GetWidth(), 201);
}

TEST_F(LayoutGridFixture, AutoFitWithoutAnyBaseWidthDividesNothing) {
  Columns({"a", "b"}, 0);
  // The base widths are zeroed both before and after auto fit is turned on, so LayoutChanged meets
  // a total base width of 0. The test only checks that this yields no negative width.
  for (int i = 0; i < 2; i++) Grid->GetColumns()->GetColumn(i)->SetAutoFitBaseWidth(0);
  Grid->WriteAutoFitColWidths(true);
  for (int i = 0; i < 2; i++) Grid->GetColumns()->GetColumn(i)->SetAutoFitBaseWidth(0);
  Grid->LayoutChanged();
  EXPECT_GE(Grid->GetColumns()->GetColumn(0)->GetWidth(), 0);
  EXPECT_GE(Grid->GetColumns()->GetColumn(1)->GetWidth(), 0);
}

TEST_F(LayoutGridFixture, AutoFitSharesAgainWhenAColumnCannotTakeItsShare) {
  Columns({"a", "b", "c"}, 100);
  // The even share of 350 would be about 116, above column 0's maximum of 50. Column 0 is held at
  // 50, and the remaining 300 is shared by the other two: 150 each.
  Grid->GetColumns()->GetColumn(0)->SetMaxWidth(50);
  AutoFitInto(350);
  ASSERT_EQ(Grid->GetClientWidth(), 350);
  EXPECT_EQ(Grid->GetColumns()->GetColumn(0)->GetWidth(), 50) << "held at its maximum";
  EXPECT_EQ(Grid->GetColumns()->GetColumn(1)->GetWidth(), 150) << "the others share what it left";
  EXPECT_EQ(Grid->GetColumns()->GetColumn(2)->GetWidth(), 150);
}

TEST_F(LayoutGridFixture, RecordNumberIndicatorIsAsWideAsTheCountsDigits) {
  // 12345 records have five digits, so the indicator is measured with "00000" in the grid font one
  // size smaller.
  Attach(MakeGridTable(12345));
  Grid->SetOptionsEh(Grid->GetOptionsEh() + TVAZideRuOptions{dghShowRecNo});
  TCanvas* c = Grid->GetCanvas();
  c->GetFont()->Assign(Grid->GetFont());
  c->GetFont()->SetSize(Grid->GetFont()->GetSize() - 1);
  int digits = c->TextWidth(QStringLiteral("00000"));
  EXPECT_EQ(Grid->CalcIndicatorColWidth(), digits + 11 + 2);
  // Column 0 is the indicator column, and the computed width is applied to it.
  EXPECT_EQ(Grid->GetColWidths(0), digits + 11 + 2);
}

TEST_F(LayoutGridFixture, FitRowHeightToTextRoundsToWholeLines) {
  TCanvas* c = Grid->GetCanvas();
  c->GetFont()->Assign(Grid->GetFont());
  const int t = c->TextHeight(QStringLiteral("Wg"));
  const int p = 3 + Grid->GetGridLineWidth();  // not flat, row lines on
  Grid->SetOptionsEh(Grid->GetOptionsEh() + TVAZideRuOptions{dghFitRowHeightToText});
  struct TCase {
    int RowHeight, Lines;
  } cases[] = {{p + t + t / 2 + 1, 2}, {p + t + t / 2, 1}, {p + t + 1, 1}, {p + 2 * t, 2}};
  for (const TCase& k : cases) {
    Grid->BeginUpdate();  // both written before the one layout
    Grid->SetRowLines(0);
    Grid->SetRowHeight(k.RowHeight);
    Grid->EndUpdate();
    Grid->LayoutChanged();
    EXPECT_EQ(Grid->GetDefaultDataRowHeight(), p + k.Lines * t) << k.RowHeight;
    EXPECT_EQ(Grid->GetRowLines(), k.Lines) << "the properties are rewritten";
    // After fitting, RowHeight holds only the fixed part p, and RowLines holds the line count.
    EXPECT_EQ(Grid->GetRowHeight(), p);
  }
}

TEST_F(LayoutGridFixture, FormScalingKeepsTheTotalWidthExact) {
  Columns({"a", "b", "c", "d"}, 33);
  // Scaling by 3/2 turns each 33 into 49.5. The widths alternate between 50 and 49, so the total
  // is exactly 132 × 3/2 = 198, not 200 or 196.
  Grid->ChangeScale(3, 2);
  std::vector<int> w;
  for (int i = 0; i < 4; i++) w.push_back(Grid->GetColumns()->GetColumn(i)->GetWidth());
  EXPECT_EQ(w, (std::vector<int>{50, 49, 50, 49}));
  EXPECT_EQ(w[0] + w[1] + w[2] + w[3], 198);
}

}  // namespace
