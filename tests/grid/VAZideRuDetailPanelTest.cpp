// The row detail panel: every grid of the program owns the control "RowDetailData" (its form
// resources hold it) but never switches the panel on, so it must stay hidden there; a grid that
// does switch it on opens it under the current row, sizes it to the room left and closes it
// before the record moves, as its events allow.
#include "GridFormTestSupport.h"
#include "VAZideRuTestSupport.h"
#include "classes/ClassRegistry.h"
#include "classes/FormResource.h"
#include "system/ScopeGuard.h"

namespace {

const char* const kFormText = R"(object FTest: TForm
  Left = 0
  Top = 0
  Width = 520
  Height = 320
  object gKorIzm: TVAZideRu
    Left = 0
    Top = 0
    Width = 500
    Height = 280
    DataSource = dsKorIzm
    Options = [dgEditing, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]
    RowDetailPanel.Height = 40
    RowDetailPanel.Color = clBtnFace
    RowPanel.Active = True
    Columns = <
      item
        Color = cl3DLight
        FieldName = 'N1'
        ReadOnly = True
        Width = 200
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z1'
        Width = 100
      end
      item
        Color = cl3DLight
        FieldName = 'N2'
        InRowLinePos = 1
        ReadOnly = True
        Width = 200
      end
      item
        DisplayFormat = '0.#####'
        FieldName = 'Z2'
        InRowLinePos = 1
        Width = 100
      end>
    object RowDetailData: TRowDetailPanelControlEh
      Left = 0
      Top = 0
      Width = 0
      Height = 0
    end
  end
  object mtKorIzm: TMemTableEh
    Active = True
    object mtKorIzmN1: TStringField
      FieldName = 'N1'
      Size = 200
    end
    object mtKorIzmZ1: TFloatField
      FieldName = 'Z1'
    end
    object mtKorIzmN2: TStringField
      FieldName = 'N2'
      Size = 200
    end
    object mtKorIzmZ2: TFloatField
      FieldName = 'Z2'
    end
    object MemTableData: TMemTableDataEh
      object DataStruct: TMTDataStructEh
        object N1: TMTStringDataFieldEh
          FieldName = 'N1'
          StringDataType = fdtStringEh
          DisplayWidth = 0
          Required = False
          Visible = False
          Size = 200
        end
        object Z1: TMTNumericDataFieldEh
          FieldName = 'Z1'
          NumericDataType = fdtFloatEh
          Alignment = taLeftJustify
          DisplayWidth = 0
          Required = False
          Visible = False
          currency = False
          Precision = 15
        end
        object N2: TMTStringDataFieldEh
          FieldName = 'N2'
          StringDataType = fdtStringEh
          DisplayWidth = 0
          Required = False
          Visible = False
          Size = 200
        end
        object Z2: TMTNumericDataFieldEh
          FieldName = 'Z2'
          NumericDataType = fdtFloatEh
          Alignment = taLeftJustify
          DisplayWidth = 0
          Required = False
          Visible = False
          currency = False
          Precision = 15
        end
      end
      object RecordsList: TRecordsListEh
      end
    end
  end
  object dsKorIzm: TDataSource
    DataSet = mtKorIzm
  end
end
)";

TEST(DetailPanelForm, TheProgramsPanelLoadsIntoTheGridsOwnControlAndStaysHidden) {
  auto form = ReadGridFormText(kFormText);
  auto* grid = FindOnForm<TVAZideRu>(form.get(), "gKorIzm");
  auto* table = FindOnForm<TMemTableEh>(form.get(), "mtKorIzm");
  ASSERT_NE(grid, nullptr);
  ASSERT_NE(table, nullptr);
  form->Show();
  QApplication::processEvents();
  // A record is edited and posted, so the grid has a current data row before the panel's row and
  // sign are checked.
  table->Edit();
  table->FieldByName(QStringLiteral("N1"))->SetAsString(QString::fromUtf8("Коэффициент тока"));
  table->FieldByName(QStringLiteral("Z1"))->SetAsFloat(1.25);
  table->Post();
  QApplication::processEvents();

  TRowDetailPanelControlEh* control = grid->GetRowDetailPanelControl();
  ASSERT_NE(control, nullptr);
  // The control named in the text is not added to the form. The grid's lookup returns the very
  // control the panel uses, so reading filled the existing one.
  EXPECT_EQ(form->FindComponent(QStringLiteral("RowDetailData")), nullptr) << "the grid owns it, not the form";
  EXPECT_EQ(grid->FindComponent(QStringLiteral("RowDetailData")), control) << "one control, read into";
  EXPECT_EQ(control->GetParent(), grid);
  EXPECT_EQ(grid->GetRowDetailPanel()->GetHeight(), 40);
  EXPECT_EQ(grid->GetRowDetailPanel()->GetColor(), clBtnFace);
  // Height and colour came from the text, but Active was never written. It stays false and the
  // control stays hidden.
  EXPECT_FALSE(grid->GetRowDetailPanel()->GetActive());
  EXPECT_FALSE(control->GetVisible());
  // The record's row is the panel and nothing more; no sign strip, no sign hit.
  const int row = grid->GetTopDataOffset();
  // With the row panel active, the record's row height equals the row panel's grid height, so no
  // room is added for a detail panel.
  EXPECT_EQ(grid->GetRowHeights(row), grid->GetRowPanel()->GetGridHeight());
  TCanvas canvas;
  // An inactive panel draws no sign: the returned width is 0 here, where the active case returns
  // 18.
  EXPECT_EQ(grid->DrawDetailPanelSign(0, 0, false, grid->CellRect(0, row), TGridDrawState()), 0);
  TRect cell = grid->CellRect(0, row);
  EXPECT_FALSE(grid->CheckMouseDownInRowDetailSign(mbLeft, TShiftState(), cell.Left + 5, cell.Top + 5));
  // An inactive panel cannot be opened.
  grid->GetRowDetailPanel()->SetVisible(true);
  EXPECT_FALSE(grid->GetRowDetailPanel()->GetVisible());
  EXPECT_FALSE(control->GetVisible());
  EXPECT_EQ(grid->GetRowHeights(row), grid->GetRowPanel()->GetGridHeight());
  EXPECT_EQ(grid->MoveBy(0), 0);
}

// Open attaches a table with the given number of rows and activates the detail panel, then lets
// events run so positions are laid out. Panel and Control are shortcuts to the panel settings and
// its control.
struct DetailPanelFixture : GridFixture {
  void Open(int rows) {
    Attach(MakeGridTable(rows));
    Grid->GetRowDetailPanel()->SetActive(true);
    QApplication::processEvents();
  }
  TRowDetailPanelEh* Panel() const { return Grid->GetRowDetailPanel(); }
  TRowDetailPanelControlEh* Control() const { return Grid->GetRowDetailPanelControl(); }
};

TEST_F(DetailPanelFixture, OpensUnderTheCurrentRowAndGrowsIt) {
  Open(5);
  const int row = Grid->GetRow();
  // The row's height is taken before opening, as the base that the panel's height is added to.
  const int dataHeight = Grid->GetRowHeights(row);
  Panel()->SetHeight(40);
  Panel()->SetVisible(true);
  ASSERT_TRUE(Panel()->GetVisible());
  EXPECT_TRUE(Control()->GetVisible());
  EXPECT_EQ(Grid->GetRowHeights(row), dataHeight + 40);
  TRect rowRect = Grid->CellRect(Grid->GetIndicatorOffset(), row);
  // The control starts right under the record's own part of the row: the row's top plus the height
  // taken before opening.
  EXPECT_EQ(Control()->GetTop(), rowRect.Top + dataHeight);
  EXPECT_EQ(Control()->GetLeft(), rowRect.Left + 18) << "after the sign strip";
  EXPECT_EQ(Control()->GetHeight(), 40);
  // Width 0: up to the end of the grid's columns, not to the client edge.
  TGridDrawInfoEh info;
  Grid->CalcDrawInfo(info);
  // Width 0 stretches the control to the columns' end. That is the boundary from CalcDrawInfo,
  // less the 18-pixel strip and one grid line: a boundary of 500 with 1-pixel lines gives 481.
  EXPECT_EQ(Control()->GetWidth(), info.Horz.GridBoundary - 18 - Grid->GetGridLineWidth());
  // Closing gives the row back its own height.
  Panel()->SetVisible(false);
  EXPECT_FALSE(Control()->GetVisible());
  EXPECT_EQ(Grid->GetRowHeights(row), dataHeight);
}

TEST_F(DetailPanelFixture, APanelTallerThanTheRoomLeftEndsAtTheClientBottom) {
  Open(5);
  // A height of 5000 cannot fit under the row, so the placed control is cut to end exactly at the
  // client bottom.
  Panel()->SetHeight(5000);
  Panel()->SetVisible(true);
  ASSERT_TRUE(Control()->GetVisible());
  EXPECT_EQ(Control()->GetTop() + Control()->GetHeight(), Grid->GetClientHeight());
  // A width of 10000 is cut to the client width less the 18-pixel strip, measured from the strip's
  // end.
  Panel()->SetWidth(10000);
  EXPECT_EQ(Control()->GetWidth(), Grid->GetClientWidth() - 18) << "a width that does not fit takes what is left";
}

TEST_F(DetailPanelFixture, OpeningOnAnEmptyTableIsRefusedUnlessTheShowEventAllowsIt) {
  Open(0);
  // With zero rows the panel refuses to open by default.
  Panel()->SetVisible(true);
  EXPECT_FALSE(Panel()->GetVisible());
  bool asked = false;
  // For the empty table the show handler receives canShow already false. Overriding it opens the
  // panel.
  Grid->OnRowDetailPanelShow = [&](TCustomVAZideRu*, bool& canShow) {
    asked = true;
    EXPECT_FALSE(canShow);
    canShow = true;
  };
  Panel()->SetVisible(true);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(Panel()->GetVisible());
}

TEST_F(DetailPanelFixture, ARefusedHideKeepsThePanelOpenAndTheRecordInPlace) {
  Open(5);
  Panel()->SetVisible(true);
  ASSERT_TRUE(Panel()->GetVisible());
  bool allowHide = false;
  // Moving to another record first tries to hide the open panel. The hide handler's answer decides
  // whether the move happens at all.
  Grid->OnRowDetailPanelHide = [&](TCustomVAZideRu*, bool& canHide) { canHide = allowHide; };
  // With the hide refused, MoveBy reports 0 records moved and the first record, Id 1, stays
  // current.
  EXPECT_EQ(Grid->MoveBy(2), 0);
  EXPECT_TRUE(Panel()->GetVisible());
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 1);
  allowHide = true;
  // Once allowed, the two-record move goes through: the panel closes first and Id 3 becomes
  // current.
  EXPECT_EQ(Grid->MoveBy(2), 2);
  EXPECT_FALSE(Panel()->GetVisible());
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 3);
}

TEST_F(DetailPanelFixture, TheSignStripIsHitOnlyInTheFirstColumnsLeft18Pixels) {
  Open(3);
  const int row = Grid->GetRow();
  TRect first = Grid->CellRect(Grid->GetIndicatorOffset(), row);
  TRect second = Grid->CellRect(Grid->GetIndicatorOffset() + 1, row);
  // The strip covers offsets 0 to 17 from the first column's left edge. Offset 18 is already
  // outside, as is any point in the second column.
  EXPECT_TRUE(Grid->CheckMouseDownInRowDetailSign(mbLeft, TShiftState(), first.Left + 2, first.Top + 2));
  EXPECT_TRUE(Grid->CheckMouseDownInRowDetailSign(mbLeft, TShiftState(), first.Left + 17, first.Top + 2));
  EXPECT_FALSE(Grid->CheckMouseDownInRowDetailSign(mbLeft, TShiftState(), first.Left + 18, first.Top + 2));
  EXPECT_FALSE(Grid->CheckMouseDownInRowDetailSign(mbLeft, TShiftState(), second.Left + 2, second.Top + 2));
  // Once the row-check handler reports no detail panel for the row, even a point inside the strip
  // is not a hit.
  Grid->OnCheckRowHaveDetailPanel = [](TCustomVAZideRu*, bool& has) { has = false; };
  EXPECT_FALSE(Grid->CheckMouseDownInRowDetailSign(mbLeft, TShiftState(), first.Left + 2, first.Top + 2));
  // The editor leaves the strip free.
  EXPECT_EQ(Grid->CellEditRect(Grid->GetIndicatorOffset(), row).Left, first.Left + 18);
}

TEST_F(DetailPanelFixture, TheSignShowsPlusOrMinusThroughTheRecorder) {
  Open(3);
  TCanvasRecorder rec;
  TCanvas* canvas = Grid->GetCanvas();
  canvas->SetRecorder(&rec);
  // Detaches the recorder at scope end, even after a failed assertion. The canvas belongs to the
  // grid and outlives the local recorder, which is destroyed after this guard runs.
  auto detach = Finally([&] { canvas->SetRecorder(nullptr); });
  TRect cell = Grid->CellRect(Grid->GetIndicatorOffset(), Grid->GetRow());
  const TColor brush = canvas->GetBrush()->GetColor();
  // The returned 18 is the width the sign took from the cell.
  EXPECT_EQ(Grid->DrawDetailPanelSign(Grid->GetIndicatorOffset(), 0, false, cell, TGridDrawState()), 18);
  EXPECT_EQ(canvas->GetBrush()->GetColor(), brush) << "the brush is given back";
  // The closed sign fills the strip from the cell's left edge to left + 18, over the cell's full
  // height, in the grid's colour. This text must appear in the recorded output.
  const String fill = QStringLiteral("FillRect %1,%2,%3,%4 color=%5")
                          .arg(cell.Left)
                          .arg(cell.Top)
                          .arg(cell.Left + 18)
                          .arg(cell.Bottom)
                          .arg(ColorHexText(Grid->GetColor()));
  // The whole closed-state output is kept, to compare against the open state and against another
  // row.
  const String closed = rec.Joined();
  EXPECT_NE(closed.indexOf(fill), -1) << closed.toStdString();
  rec.Clear();
  Grid->GetRowDetailPanel()->SetVisible(true);
  Grid->DrawDetailPanelSign(Grid->GetIndicatorOffset(), 0, false, cell, TGridDrawState());
  EXPECT_NE(rec.Joined(), closed) << "an open panel shows the minus sign";
  rec.Clear();
  // Passing 1 instead of 0 draws another row's sign. With the panel open, that output must still
  // equal the closed one recorded before.
  Grid->DrawDetailPanelSign(Grid->GetIndicatorOffset(), 1, false, cell, TGridDrawState());
  EXPECT_EQ(rec.Joined(), closed) << "other rows keep the plus sign";
}

}  // namespace

TEST_F(DetailPanelFixture, AnOpenPanelIsPlacedAgainWhenTheGridIsResized) {
  Open(5);
  Panel()->SetHeight(100);
  Panel()->SetVisible(true);
  ASSERT_EQ(Control()->GetHeight(), 100);
  const int top = Control()->GetTop();
  // Shrunk below the panel's bottom: the panel ends at the new client bottom.
  Grid->SetHeight(top + 60 + Grid->GetHeight() - Grid->GetClientHeight());
  QApplication::processEvents();
  EXPECT_TRUE(Control()->GetVisible());
  EXPECT_EQ(Control()->GetTop() + Control()->GetHeight(), Grid->GetClientHeight());
  // Grown again: it takes its own height back.
  Grid->SetHeight(400);
  QApplication::processEvents();
  EXPECT_EQ(Control()->GetHeight(), 100);
  // A narrower grid narrows a panel that would not fit.
  Panel()->SetWidth(450);
  Grid->SetWidth(300);
  QApplication::processEvents();
  EXPECT_EQ(Control()->GetWidth(), Grid->GetClientWidth() - 18);
}

// Read as a grid's child, it asks the reader's hook for ancestors the form does not have, under
// the grid's name for its control and under another spelling of it.
class TAncestorProbe : public TComponent {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TAncestorProbe(TComponent* aOwner = nullptr) : TComponent(aOwner) {}
  // When the reader has an ancestor hook, ReadState calls it twice with the control class name:
  // once with the exact name and once with a lower-case first letter. Found and FoundOtherCase
  // keep each answer, and base ReadState then reads the probe's own properties.
  void ReadState(TReader* reader) override {
    // Converting the hook to bool tells whether a handler is set. The two calls are made only when
    // it is.
    Hooked = static_cast<bool>(reader->OnAncestorNotFound);
    if (Hooked) {
      const String className = QStringLiteral("TRowDetailPanelControlEh");
      reader->OnAncestorNotFound(reader, QStringLiteral("RowDetailData"), className, Found);
      reader->OnAncestorNotFound(reader, QStringLiteral("rowDetailData"), className, FoundOtherCase);
    }
    TComponent::ReadState(reader);
  }
  // These start false and null, so a probe read without a hook keeps exactly these values.
  bool Hooked = false;
  TComponent* Found = nullptr;
  TComponent* FoundOtherCase = nullptr;
};

// An inherited form names the ancestor's "RowDetailData": while the grid is read, the reader's
// hook for ancestors not found gives the grid's own control for exactly that name, and the
// reader has its own hook back afterwards.
TEST(DetailPanelForm, AnAncestorsRowDetailDataIsTheGridsOwnControl) {
  // Registered so the reader can create TAncestorProbe from the class name written in the text.
  RegisterClass<TAncestorProbe>();
  const QByteArray text = R"(object FTest: TForm
  object gProbe: TVAZideRu
    object Probe: TAncestorProbe
    end
  end
  object Outside: TAncestorProbe
  end
end
)";
  auto form = ReadGridFormText(text);
  auto* grid = FindOnForm<TVAZideRu>(form.get(), "gProbe");
  auto* probe = FindOnForm<TAncestorProbe>(form.get(), "Probe");
  // Outside sits directly on the form and is read after the grid, which checks that the hook is
  // gone by then.
  auto* outside = FindOnForm<TAncestorProbe>(form.get(), "Outside");
  ASSERT_NE(grid, nullptr);
  ASSERT_NE(probe, nullptr);
  ASSERT_NE(outside, nullptr);
  EXPECT_TRUE(probe->Hooked);
  EXPECT_EQ(probe->Found, grid->GetRowDetailPanelControl());
  EXPECT_EQ(probe->FoundOtherCase, nullptr) << "the name is compared case-sensitively";
  EXPECT_FALSE(outside->Hooked) << "the hook is the grid's only while the grid is read";
}

#include "VAZideRuDetailPanelTest.moc"
