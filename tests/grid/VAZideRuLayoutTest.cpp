// The data grid's layout numbers: multi-level titles from '|'-separated captions, automatic
// column widths sharing the client width, the record-number indicator width, and the title
// tree's errors.
#include "VAZideRuTestSupport.h"

namespace {

struct LayoutGrid : GridFixture {
  void Columns(std::initializer_list<const char*> Captions, int Width = 60) {
    int I = 0;
    for (const char* C : Captions) {
      TColumnEh* Col = Grid->GetColumns()->Add();
      Col->SetFieldName(QStringLiteral("F%1").arg(I++));
      Col->GetTitle()->SetCaption(QString::fromLatin1(C));
      Col->SetWidth(Width);
    }
  }
  std::vector<THeadTreeNode*> TopNodes() {
    std::vector<THeadTreeNode*> Out;
    THeadTreeNode* Root = Grid->GetHeadTreeRoot();
    THeadTreeNode* N = Root->Child;
    if (!N) return Out;
    do {
      Out.push_back(N);
      N = N->Next;
    } while (N != Root->Child);
    return Out;
  }
};

TEST_F(LayoutGrid, SharedCaptionPartsBecomeOneGroupNode) {
  Columns({"A|B", "A|C", "D"});
  Grid->SetUseMultiTitle(true);
  auto Top = TopNodes();
  ASSERT_EQ(Top.size(), 2u);
  EXPECT_EQ(Top[0]->Text, QStringLiteral("A"));
  EXPECT_EQ(Top[1]->Text, QStringLiteral("D"));
  ASSERT_NE(Top[0]->Child, nullptr);
  EXPECT_EQ(Top[0]->Child->Text, QStringLiteral("B"));
  EXPECT_EQ(Top[0]->Child->Next->Text, QStringLiteral("C"));
  EXPECT_EQ(Top[0]->Child->Next->Next, Top[0]->Child) << "the children form a ring";
  EXPECT_EQ(Grid->GetColumnTitleNode(1)->Host, Top[0]);
  EXPECT_EQ(Top[0]->Width, 60 + 1 + 60) << "the group spans both columns and the line between";
  int Whole = Grid->GetHeadTreeRoot()->Height;
  EXPECT_EQ(Top[1]->Height, Whole) << "a caption without '|' takes the whole title height";
  EXPECT_EQ(Top[0]->Height + Top[0]->Child->Height, Whole) << "B takes what A's band leaves";
  EXPECT_GT(Grid->GetTitleRowHeight(), 0);
}

TEST_F(LayoutGrid, EqualHeadsAreNotJoinedAcrossAnotherColumn) {
  Columns({"A|B", "X", "A|C"});
  Grid->SetUseMultiTitle(true);
  auto Top = TopNodes();
  ASSERT_EQ(Top.size(), 3u);
  EXPECT_EQ(Top[0]->Text, QStringLiteral("A"));
  EXPECT_EQ(Top[1]->Text, QStringLiteral("X"));
  EXPECT_EQ(Top[2]->Text, QStringLiteral("A"));
  EXPECT_NE(Top[0], Top[2]);
}

TEST_F(LayoutGrid, TreeErrorsNameTheirFault) {
  THeadTreeNode Root(QStringLiteral("Root"), 0, 10);
  THeadTreeNode Stranger;
  auto Message = [](const std::function<void()>& F) {
    try {
      F();
    } catch (const Exception& E) {
      return E.Message();
    }
    return String();
  };
  EXPECT_EQ(Message([&] { Root.AddChild(&Stranger, QStringLiteral("x"), 1, 1); }), QStringLiteral("Node not in Tree"));
  THeadTreeNode* A = Root.AddChild(&Root, QStringLiteral("a"), 1, 1);
  THeadTreeNode* B = Root.AddChild(&Root, QStringLiteral("b"), 1, 1);
  EXPECT_EQ(Message([&] { Root.Union(B, A, 5, QStringLiteral("g")); }), QStringLiteral("ATo not in level"));
}

TEST_F(LayoutGrid, AutoFitSharesTheWidthAndTheLastColumnTakesTheRest) {
  Columns({"a", "b", "c"}, 100);
  Grid->SetOptions(Grid->GetOptions() - TDBGridOptions{dgIndicator, dgColLines});
  Grid->SetWidth(Grid->GetWidth() - Grid->GetClientWidth() + 301);
  Grid->SetAutoFitColWidths(true);
  QApplication::processEvents();
  Grid->LayoutChanged();
  ASSERT_EQ(Grid->GetClientWidth(), 301);
  EXPECT_EQ(Grid->GetColumns()->GetColumn(0)->GetWidth(), 100);
  EXPECT_EQ(Grid->GetColumns()->GetColumn(1)->GetWidth(), 100);
  EXPECT_EQ(Grid->GetColumns()->GetColumn(2)->GetWidth(), 101);
  Grid->SetMinAutoFitWidth(601);
  EXPECT_EQ(Grid->GetColumns()->GetColumn(0)->GetWidth(), 200) << "laid out for the minimum width";
  EXPECT_EQ(Grid->GetColumns()->GetColumn(2)->GetWidth(), 201);
}

TEST_F(LayoutGrid, AutoFitWithoutAnyBaseWidthDividesNothing) {
  Columns({"a", "b"}, 0);
  for (int I = 0; I < 2; I++) Grid->GetColumns()->GetColumn(I)->SetAutoFitBaseWidth(0);
  Grid->SetAutoFitColWidths(true);
  for (int I = 0; I < 2; I++) Grid->GetColumns()->GetColumn(I)->SetAutoFitBaseWidth(0);
  Grid->LayoutChanged();
  EXPECT_GE(Grid->GetColumns()->GetColumn(0)->GetWidth(), 0);
  EXPECT_GE(Grid->GetColumns()->GetColumn(1)->GetWidth(), 0);
}

TEST_F(LayoutGrid, RecordNumberIndicatorIsAsWideAsTheCountsDigits) {
  Attach(MakeGridTable(12345));
  Grid->SetOptionsEh(Grid->GetOptionsEh() + TVAZideRuOptions{dghShowRecNo});
  TCanvas* C = Grid->GetCanvas();
  C->GetFont()->Assign(Grid->GetFont());
  C->GetFont()->SetSize(Grid->GetFont()->GetSize() - 1);
  int Digits = C->TextWidth(QStringLiteral("00000"));
  EXPECT_EQ(Grid->CalcIndicatorColWidth(), Digits + 11 + 2);
  EXPECT_EQ(Grid->GetColWidths(0), Digits + 11 + 2);
}

TEST_F(LayoutGrid, FitRowHeightToTextRoundsToWholeLines) {
  TCanvas* C = Grid->GetCanvas();
  C->GetFont()->Assign(Grid->GetFont());
  const int T = C->TextHeight(QStringLiteral("Wg"));
  const int P = 3 + Grid->GetGridLineWidth();  // not flat, row lines on
  Grid->SetOptionsEh(Grid->GetOptionsEh() + TVAZideRuOptions{dghFitRowHeightToText});
  struct Case {
    int RowHeight, Lines;
  } Cases[] = {{P + T + T / 2 + 1, 2}, {P + T + T / 2, 1}, {P + T + 1, 1}, {P + 2 * T, 2}};
  for (const Case& K : Cases) {
    Grid->BeginUpdate();  // both written before the one layout
    Grid->SetRowLines(0);
    Grid->SetRowHeight(K.RowHeight);
    Grid->EndUpdate();
    Grid->LayoutChanged();
    EXPECT_EQ(Grid->GetDefaultDataRowHeight(), P + K.Lines * T) << K.RowHeight;
    EXPECT_EQ(Grid->GetRowLines(), K.Lines) << "the properties are rewritten";
    EXPECT_EQ(Grid->GetRowHeight(), P);
  }
}

TEST_F(LayoutGrid, FormScalingKeepsTheTotalWidthExact) {
  Columns({"a", "b", "c", "d"}, 33);
  Grid->ChangeScale(3, 2);
  std::vector<int> W;
  for (int I = 0; I < 4; I++) W.push_back(Grid->GetColumns()->GetColumn(I)->GetWidth());
  EXPECT_EQ(W, (std::vector<int>{50, 49, 50, 49}));
  EXPECT_EQ(W[0] + W[1] + W[2] + W[3], 198);
}

}  // namespace
