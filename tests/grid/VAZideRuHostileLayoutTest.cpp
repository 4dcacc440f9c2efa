// Layouts from damaged or hostile stores: numbers at the ends of the int range in a column's
// entry (width, panel line and span, drop-down size, sort index) or in the grid's entry are
// passed over, the rest of the layout comes back, and the row panel is placed and painted
// without overflowing. The INI file, an INI store in memory and the per-user store read alike.
// Widths and panel lines given otherwise (a program, a form, the stored-property interceptor)
// are kept within the same bounds.
#include "GridFormTestSupport.h"
#include "VAZideRuTestSupport.h"
#include "classes/IniFile.h"
#include "classes/RegIniFile.h"
#include "grid/base/PropFilerEh.h"
#include "system/ScopeGuard.h"
#include "system/ValueLimits.h"
#include "ui/Graphics.h"

#include <QApplication>
#include <QTemporaryDir>

#include <climits>
#include <functional>

namespace {

constexpr char kSection[] = "S";

/// What the column Name holds: its width, visibility, drop-down rows and width, and its place
/// on the row panel.
struct TNameState {
  int Width, Visible, DropDownRows, DropDownWidth, LinePos, LineHeight;
  bool operator==(const TNameState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TNameState& s) {
  return out << "width " << s.Width << " visible " << s.Visible << " rows " << s.DropDownRows << " drop width "
             << s.DropDownWidth << " line " << s.LinePos << " span " << s.LineHeight;
}

constexpr TNameState kNameBefore{100, 1, 7, 0, 0, 1};

struct THostileCase {
  const char* Name;
  const char* NameEntry;  // the stored words of column Name
  TNameState Expected;
  int SortIndex = 0;  // of Name's title
};

// Every entry also carries good words, which are restored: the hostile word alone is passed over.
const THostileCase kHostileCases[] = {
    {"WidthAtIntMax", "2,2147483647,0,0,0,12,0,1,1", {100, 0, 12, 0, 1, 1}},
    {"WidthAtIntMin", "2,-2147483648,0,0,0,12,0,1,1", {100, 0, 12, 0, 1, 1}},
    {"WidthBeyondInt", "2,99999999999,0,0,0,12,0,1,1", {100, 0, 12, 0, 1, 1}},
    {"LineAtIntMax", "2,70,0,1,0,7,0,2147483647,2", {70, 1, 7, 0, 0, 2}},
    {"LineNearIntMaxSpanOne", "2,70,0,1,0,7,0,2147483000,1", {70, 1, 7, 0, 0, 1}},
    {"SpanAtIntMax", "2,70,0,1,0,7,0,1,2147483647", {70, 1, 7, 0, 1, 1}},
    {"NegativeLineAndSpan", "2,70,0,1,0,7,0,-3,-2147483648", {70, 1, 7, 0, 0, 1}},
    {"DropDownAtIntMax", "2,70,0,1,0,2147483647,2147483647,1,1", {70, 1, 7, 0, 1, 1}},
    {"SortIndexAtIntMax", "2,70,1,1,2147483647,7,0,1,1", {70, 1, 7, 0, 1, 1}, 1},
};

enum TStoreKind { skIniFile, skMemIni, skUserStore, skColumnsOnly };

struct HostileLayoutFixture : GridFixture {
  QTemporaryDir Dir;
  TColumnEh* Id = nullptr;
  TColumnEh* Name = nullptr;
  TColumnEh* Price = nullptr;

  void SetUp() override {
    GridFixture::SetUp();
    Grid->SetName(QStringLiteral("gMon"));
    Grid->WriteAutoFitColWidths(false);
    Id = AddColumn("Id");
    Name = AddColumn("Name");
    Price = AddColumn("Price");
    Grid->GetRowPanel()->SetActive(true);
    Attach(MakeGridTable(4));
  }
  TColumnEh* AddColumn(const char* field) {
    TColumnEh* c = Grid->GetColumns()->Add();
    c->SetFieldName(QString::fromLatin1(field));
    return c;
  }
  String IniPath() const { return Dir.filePath(QStringLiteral("layout.ini")); }
  /// Id and Name side by side on the panel's first line, Price on the second.
  void Arrange() {
    Id->SetIndex(0);
    Name->SetIndex(1);
    Price->SetIndex(2);
    Id->SetWidth(40);
    Price->SetWidth(50);
    Price->SetInRowLinePos(1);
    Name->SetWidth(kNameBefore.Width);
    Name->SetVisible(kNameBefore.Visible != 0);
    Name->SetDropDownRows(kNameBefore.DropDownRows);
    Name->SetDropDownWidth(kNameBefore.DropDownWidth);
    Name->SetInRowLinePos(kNameBefore.LinePos);
    Name->SetInRowLineHeight(kNameBefore.LineHeight);
    Name->GetTitle()->SetSortMarker(smNoneEh);
    Grid->SetRowHeight(25);
    Grid->SetRowLines(1);
  }
  TNameState NameState() const {
    return {Name->GetWidth(),         Name->GetVisible() ? 1 : 0, Name->GetDropDownRows(),
            Name->GetDropDownWidth(), Name->GetInRowLinePos(),    Name->GetInRowLineHeight()};
  }
  void WriteEntries(TCustomIniFile* store, const String& section, const char* nameEntry) {
    store->WriteString(section, QStringLiteral("gMon.Id"), QStringLiteral("0,60,0,1,0,7,0,0,1"));
    store->WriteString(section, QStringLiteral("gMon.Name"), QString::fromLatin1(nameEntry));
    store->WriteString(section, QStringLiteral("gMon.Price"), QStringLiteral("1,80,0,1,0,7,0,2,1"));
    store->WriteString(section, TRegIniFile::DefaultValueName(), QStringLiteral("2147483647,2147483647"));
  }
  void Restore(TStoreKind kind, const char* nameEntry) {
    const TVAZideRuRestoreParams all{grpColIndexEh,  grpColWidthsEh,    grpSortMarkerEh,    grpColVisibleEh,
                                     grpRowHeightEh, grpDropDownRowsEh, grpDropDownWidthEh, grpRowPanelColPlacementEh};
    const TColumnEhRestoreParams columns{
        crpColIndexEh,     crpColWidthsEh,     crpSortMarkerEh,          crpColVisibleEh,
        crpDropDownRowsEh, crpDropDownWidthEh, crpRowPanelColPlacementEh};
    const String section = QString::fromLatin1(kSection);
    switch (kind) {
      case skIniFile: {
        {
          TIniFile ini(IniPath());
          WriteEntries(&ini, section, nameEntry);
        }
        Grid->RestoreGridLayoutIni(IniPath(), section, all);
        break;
      }
      case skMemIni: {
        TMemIniFile ini(Dir.filePath(QStringLiteral("memory.ini")));
        WriteEntries(&ini, section, nameEntry);
        Grid->RestoreGridLayout(&ini, section, all);
        break;
      }
      case skUserStore: {
        TRegIniFile store(QStringLiteral("Software\\Firm\\Grids"));
        WriteEntries(&store, Grid->DefaultLayoutSection(), nameEntry);
        Grid->RestoreGridLayout(&store, all);
        break;
      }
      case skColumnsOnly: {
        {
          TIniFile ini(IniPath());
          WriteEntries(&ini, section, nameEntry);
        }
        Grid->RestoreColumnsLayoutIni(IniPath(), section, columns);
        break;
      }
    }
  }
  /// The panel's size stays a size a window can have, and the grid paints.
  void ExpectPanelPaints() {
    QApplication::processEvents();
    EXPECT_LE(Grid->GetRowPanel()->GetGridWidth(), 4 * kMaxCellExtent);
    EXPECT_LE(Grid->GetRowPanel()->GetGridHeight(), kMaxLineCount * 100);
    TBitmap bmp;
    bmp.SetSize(Grid->GetClientWidth(), Grid->GetClientHeight());
    Grid->PaintTo(bmp.GetCanvas());
  }
};

struct HostileLayoutTest : HostileLayoutFixture, ::testing::WithParamInterface<THostileCase> {};

TEST_P(HostileLayoutTest, HostileWordIsPassedOverAndTheRestRestored) {
  const THostileCase& c = GetParam();
  const QByteArray savedHome = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", Dir.path().toUtf8());
  auto restoreHome = Finally([&] { qputenv("XDG_CONFIG_HOME", savedHome); });
  for (TStoreKind kind : {skIniFile, skMemIni, skUserStore, skColumnsOnly}) {
    SCOPED_TRACE(int(kind));
    Arrange();
    Restore(kind, c.NameEntry);
    EXPECT_EQ(NameState(), c.Expected);
    EXPECT_EQ(Id->GetWidth(), 60) << "the other columns come back";
    EXPECT_EQ(Price->GetWidth(), 80);
    EXPECT_EQ(Price->GetInRowLinePos(), 2);
    EXPECT_EQ(Name->GetTitle()->GetSortIndex(), c.SortIndex);
    EXPECT_EQ(Grid->GetRowHeight(), 25) << "a row height out of range leaves the grid's own";
    EXPECT_EQ(Grid->GetRowLines(), 1);
    ExpectPanelPaints();
  }
}

INSTANTIATE_TEST_SUITE_P(Entries, HostileLayoutTest, ::testing::ValuesIn(kHostileCases),
                         [](const ::testing::TestParamInfo<THostileCase>& info) { return info.param.Name; });

// ---- widths and panel lines given otherwise ----

TEST_F(HostileLayoutFixture, HugeWidthsAndLinesAreKeptWithinTheirBounds) {
  Arrange();
  Name->SetWidth(INT_MAX);
  EXPECT_EQ(Name->GetWidth(), kMaxCellExtent);
  Price->SetInRowLinePos(INT_MAX);
  Price->SetInRowLineHeight(INT_MAX);
  EXPECT_EQ(Price->GetInRowLinePos(), kMaxLineCount - 1);
  EXPECT_EQ(Price->GetInRowLineHeight(), kMaxLineCount);
  ExpectPanelPaints();
  // A line of the panel is one cell of Name (on line 0, one line high) and its grid line.
  const int step = Name->GetRowPanelCell().CellHeight + 1;
  const TRowPanelCellEh& cell = Price->GetRowPanelCell();
  EXPECT_EQ(cell.CellTop, (kMaxLineCount - 1) * step) << "the panel's last line";
  EXPECT_EQ(cell.CellHeight, step - 1) << "no further than the last line";
}

TEST_F(HostileLayoutFixture, PassThroughColumnTakesAHugeWidth) {
  // Columns made from the fields write their width back into the field's display width.
  Grid->SetDataSource(nullptr);
  Grid->GetColumns()->Clear();
  Grid->GetRowPanel()->SetActive(false);
  Grid->SetDataSource(Source);
  ASSERT_GT(Grid->GetColumns()->GetCount(), 0);
  TColumnEh* first = Grid->GetColumns()->GetColumn(0);
  ASSERT_TRUE(first->SeenPassthrough());
  first->SetWidth(INT_MAX);
  EXPECT_EQ(first->GetWidth(), kMaxCellExtent);
  EXPECT_GT(first->GetField()->GetDisplayWidth(), 0);
  QApplication::processEvents();
}

TEST_F(HostileLayoutFixture, StoredWidthBecomesABoundedFittingShare) {
  Grid->GetRowPanel()->SetActive(false);
  Grid->WriteAutoFitColWidths(true);
  InitVAZideRuUnit();
  TStoragePropertyInterceptorClass make = GetInterceptorForTarget(Name->MetaObject());
  ASSERT_NE(make, nullptr);
  for (TColumnEh* c : {Id, Name, Price}) {
    std::unique_ptr<TStoragePropertyInterceptor> interceptor(make(c));
    auto* width = dynamic_cast<TColumnEhPropertyInterceptor*>(interceptor.get());
    ASSERT_NE(width, nullptr);
    width->SetWidth(INT_MAX);
    EXPECT_EQ(c->GetAutoFitBaseWidth(), kMaxCellExtent);
  }
  // Fitting shares the client width out by the stored shares: equal ones, equal widths.
  Grid->SetWidth(Grid->GetWidth() - 10);
  QApplication::processEvents();
  Grid->LayoutChanged();
  EXPECT_LE(std::abs(Id->GetWidth() - Name->GetWidth()), 1);
  EXPECT_LE(Id->GetWidth() + Name->GetWidth() + Price->GetWidth(), Grid->GetClientWidth());
}

const char* const kHostileFormText = R"(object FTest: TForm
  Left = 0
  Top = 0
  Width = 520
  Height = 320
  object gMon: TVAZideRu
    Left = 0
    Top = 0
    Width = 500
    Height = 280
    RowPanel.Active = True
    Columns = <
      item
        FieldName = 'Id'
        Width = 2147483647
      end
      item
        FieldName = 'Name'
        InRowLinePos = 2147483647
        InRowLineHeight = 2147483647
      end>
  end
end
)";

TEST(HostileLayoutForm, FormWithHugeWidthAndLinesOpensAndPaints) {
  std::unique_ptr<TForm> form = ReadGridFormText(kHostileFormText);
  auto* grid = FindOnForm<TVAZideRu>(form.get(), "gMon");
  ASSERT_NE(grid, nullptr);
  form->Show();
  QApplication::processEvents();
  ASSERT_EQ(grid->GetColumns()->GetCount(), 2);
  EXPECT_EQ(grid->GetColumns()->GetColumn(0)->GetWidth(), kMaxCellExtent);
  EXPECT_EQ(grid->GetColumns()->GetColumn(1)->GetInRowLinePos(), kMaxLineCount - 1);
  TBitmap bmp;
  bmp.SetSize(grid->GetClientWidth(), grid->GetClientHeight());
  grid->PaintTo(bmp.GetCanvas());
  form.reset();
  QApplication::processEvents();
}

}  // namespace
