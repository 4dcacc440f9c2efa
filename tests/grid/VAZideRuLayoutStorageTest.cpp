// Grid layout storage: round trips through INI files (order, widths, sort markers, visibility,
// row height), partial restores, two columns of one field, the per-user store's section and
// folder, the storage interceptors, and widths fitted to known texts.
#include "DoubleClickTestSupport.h"
#include "TreeTestTable.h"
#include "VAZideRuTestSupport.h"
#include "classes/IniFile.h"
#include "classes/RegIniFile.h"
#include "classes/Streams.h"
#include "grid/base/PropFilerEh.h"
#include "system/ScopeGuard.h"
#include "ui/Messages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Adds a temporary folder holding layout.ini, names the grid gMon so that its entries read
// gMon.<field>, and provides helpers to add columns, read the column order, and read or write
// entries of section S.
struct LayoutFixture : GridFixture {
  QTemporaryDir Dir;
  String Path() const { return Dir.filePath(QStringLiteral("layout.ini")); }
  void SetUp() override {
    GridFixture::SetUp();
    Grid->SetName(QStringLiteral("gMon"));
    // Fitting is off, so the widths the tests set stay as set; with fitting on, a stored width
    // only becomes the fitting's base, as the width interceptor test shows.
    Grid->WriteAutoFitColWidths(false);
  }
  TColumnEh* Col(const char* field, int width) {
    TColumnEh* c = Grid->GetColumns()->Add();
    c->SetFieldName(QString::fromLatin1(field));
    c->SetWidth(width);
    return c;
  }
  // The field names in current column order, joined with commas, as in "Price,Id,Name".
  String Order() const {
    QStringList names;
    for (int i = 0; i < Grid->GetColumns()->GetCount(); i++) names << Grid->GetColumns()->GetColumn(i)->GetFieldName();
    return names.join(QLatin1Char(','));
  }
  String Entry(const char* ident) {
    TIniFile ini(Path());
    return ini.ReadString(QStringLiteral("S"), QString::fromLatin1(ident), QStringLiteral("<none>"));
  }
  void Write(const char* ident, const char* value) {
    TIniFile ini(Path());
    ini.WriteString(QStringLiteral("S"), QString::fromLatin1(ident), QString::fromLatin1(value));
  }
};

TEST_F(LayoutFixture, GridLayoutRoundTripsThroughTheIniFile) {
  TColumnEh* id = Col("Id", 40);
  TColumnEh* name = Col("Name", 90);
  TColumnEh* price = Col("Price", 60);
  Attach(MakeGridTable(3));
  // Multi-sort marking lets both Name and Price carry markers with their own sort indexes.
  Grid->SetOptionsEh(Grid->GetOptionsEh() + TVAZideRuOptions{dghMultiSortMarking});
  name->GetTitle()->SetSortMarker(smUpEh);
  price->GetTitle()->SetSortMarker(smDownEh);
  name->GetTitle()->SetSortIndex(2);  // Price sorts first, Name second
  price->SetVisible(false);
  // Price is hidden and then moved to index 0, which gives the order Price, Id, Name.
  price->SetIndex(0);
  Grid->SetRowHeight(27);
  Grid->SetRowLines(2);
  name->SetDropDownRows(12);
  // The last argument true erases section S before writing, as the
  // SaveErasesTheSectionOnlyWhenAsked test shows.
  Grid->SaveGridLayoutIni(Path(), QStringLiteral("S"), true);

  // The column words, as this file reads them, are index, width, sort marker, visibility, sort
  // index and drop-down rows, then three words not set here. For Price that is index 0, width 60,
  // marker 1 (smDownEh), hidden 0, sort index 1 and 7 rows.
  EXPECT_EQ(Entry("gMon.Price"), QStringLiteral("0,60,1,0,1,7,0,0,1"));
  EXPECT_EQ(Entry("gMon.Name"), QStringLiteral("2,90,2,1,2,12,0,0,1"));
  // (Default) holds the grid's row height and row lines, here 27 and 2.
  EXPECT_EQ(Entry("(Default)"), QStringLiteral("27,2"));

  // Scramble everything, then restore it all.
  price->SetIndex(2);
  id->SetWidth(11);
  name->SetWidth(12);
  price->SetVisible(true);
  name->GetTitle()->SetSortMarker(smNoneEh);
  price->GetTitle()->SetSortMarker(smNoneEh);
  name->SetDropDownRows(7);
  // Row height and row lines both go to 0, so the restore has to bring each of them back.
  Grid->SetRowHeight(0);
  Grid->SetRowLines(0);
  // All six kinds are asked for; each expectation below matches one word of the saved entries.
  Grid->RestoreGridLayoutIni(Path(), QStringLiteral("S"),
                             TVAZideRuRestoreParams{grpColIndexEh, grpColWidthsEh, grpSortMarkerEh, grpColVisibleEh,
                                                    grpRowHeightEh, grpDropDownRowsEh});
  EXPECT_EQ(Order(), QStringLiteral("Price,Id,Name"));
  EXPECT_EQ(id->GetWidth(), 40);
  EXPECT_EQ(name->GetWidth(), 90);
  EXPECT_FALSE(price->GetVisible());
  EXPECT_EQ(name->GetTitle()->GetSortMarker(), smUpEh);
  EXPECT_EQ(price->GetTitle()->GetSortMarker(), smDownEh);
  // The sort indexes, 1 for Price and 2 for Name, come from the fifth word of each entry.
  EXPECT_EQ(price->GetTitle()->GetSortIndex(), 1);
  EXPECT_EQ(name->GetTitle()->GetSortIndex(), 2);
  EXPECT_EQ(name->GetDropDownRows(), 12);
  EXPECT_EQ(Grid->GetRowHeight(), 27);
  EXPECT_EQ(Grid->GetRowLines(), 2);
}

TEST_F(LayoutFixture, PartialRestoresTouchOnlyTheChosenParts) {
  TColumnEh* a = Col("Id", 40);
  TColumnEh* b = Col("Name", 50);
  TColumnEh* c = Col("Price", 60);
  Attach(MakeGridTable(1));
  // Entries written by hand. Id's entry holds index 2 and width 140 with zeros after them; Name's
  // entry has a blank after its comma and still reads as index 0, width 150.
  Write("gMon.Id", "2,140,0,0");
  Write("gMon.Name", "0, 150");
  Write("gMon.Price", "1,,160");  // blanks and commas run together: words 1 and 160
  // (Default) is present but empty.
  Write("(Default)", "");

  // Only the indexes are applied: Name goes to 0, Price to 1 and Id to 2, which gives
  // Name,Price,Id.
  Grid->RestoreColumnsLayoutIni(Path(), QStringLiteral("S"), TColumnEhRestoreParams{crpColIndexEh});
  EXPECT_EQ(Order(), QStringLiteral("Name,Price,Id"));
  EXPECT_EQ(a->GetWidth(), 40) << "widths were not asked for";
  EXPECT_TRUE(a->GetVisible()) << "visibility was not asked for";

  // Only the widths are applied, so the order from the step before stays.
  Grid->RestoreColumnsLayoutIni(Path(), QStringLiteral("S"), TColumnEhRestoreParams{crpColWidthsEh});
  EXPECT_EQ(a->GetWidth(), 140);
  EXPECT_EQ(b->GetWidth(), 150);
  EXPECT_EQ(c->GetWidth(), 160);
  EXPECT_EQ(Order(), QStringLiteral("Name,Price,Id"));

  Write("gMon.Id", "3");  // index only: the width keeps its value
  // Asking for widths and visibility from a one-word entry changes neither: the width stays 140
  // and the column stays visible.
  Grid->RestoreColumnsLayoutIni(Path(), QStringLiteral("S"), TColumnEhRestoreParams{crpColWidthsEh, crpColVisibleEh});
  EXPECT_EQ(a->GetWidth(), 140);
  EXPECT_TRUE(a->GetVisible());

  Grid->SetRowHeight(30);
  Grid->SetRowLines(3);
  // Only the column widths are asked for, so the row height of 30 stays.
  Grid->RestoreGridLayoutIni(Path(), QStringLiteral("S"), TVAZideRuRestoreParams{grpColWidthsEh});
  EXPECT_EQ(Grid->GetRowHeight(), 30) << "row height was not asked for";
  // A section that does not exist, read with row height asked for, sets both the row height and
  // the row lines to 0 instead of leaving them.
  Grid->RestoreGridLayoutIni(Path(), QStringLiteral("Missing"), TVAZideRuRestoreParams{grpRowHeightEh});
  EXPECT_EQ(Grid->GetRowHeight(), 0);
  EXPECT_EQ(Grid->GetRowLines(), 0);
}

TEST_F(LayoutFixture, TwoColumnsOfOneFieldBothComeBackInPlace) {
  TColumnEh* first = Col("Name", 50);
  Col("Id", 40);
  TColumnEh* second = Col("Name", 120);
  Attach(MakeGridTable(1));
  second->SetIndex(0);  // Name(120), Name(50), Id
  second->SetVisible(false);
  // Saved after the reorder, so the entries record Name(120) at index 0 and hidden, and Name(50)
  // at index 1.
  Grid->SaveColumnsLayoutIni(Path(), QStringLiteral("S"), true);

  first->SetIndex(0);
  second->SetIndex(2);
  first->SetWidth(1);
  second->SetWidth(1);
  second->SetVisible(true);
  // Each of the two Name columns gets back its own index, width and visibility, so the entries
  // tell them apart by more than the field name.
  Grid->RestoreColumnsLayoutIni(Path(), QStringLiteral("S"),
                                TColumnEhRestoreParams{crpColIndexEh, crpColWidthsEh, crpColVisibleEh});
  ASSERT_EQ(Grid->GetColumns()->GetColumn(0), second);
  EXPECT_EQ(Grid->GetColumns()->GetColumn(1), first);
  EXPECT_EQ(first->GetWidth(), 50);
  EXPECT_EQ(second->GetWidth(), 120);
  EXPECT_TRUE(first->GetVisible());
  EXPECT_FALSE(second->GetVisible());
  // The first column of the field keeps the plain entry that older stores hold.
  EXPECT_TRUE(Entry("gMon.Name").startsWith(QStringLiteral("1,50,")));
}

TEST_F(LayoutFixture, SaveErasesTheSectionOnlyWhenAsked) {
  Col("Id", 40);
  Attach(MakeGridTable(1));
  // An entry that no column of this grid writes.
  Write("gMon.Gone", "1,2");
  // false writes over the section without erasing it, so gMon.Gone survives.
  Grid->SaveColumnsLayoutIni(Path(), QStringLiteral("S"), false);
  EXPECT_EQ(Entry("gMon.Gone"), QStringLiteral("1,2"));
  Grid->SaveColumnsLayoutIni(Path(), QStringLiteral("S"), true);
  EXPECT_EQ(Entry("gMon.Gone"), QStringLiteral("<none>"));
  // A fresh column writes index 0, width 40, no marker, visible, sort index 0 and seven drop-down
  // rows.
  EXPECT_EQ(Entry("gMon.Id"), QStringLiteral("0,40,0,1,0,7,0,0,1"));
}

TEST_F(LayoutFixture, PerUserStoreUsesTheOwnerChainAndTheConfigFolder) {
  // Section names follow the owner chain: the grid on the form gives TFormgMon, a grid under the
  // named TopFrame gives TFormTopFrame.g1, and a grid without an owner gives just g2.
  EXPECT_EQ(Grid->DefaultLayoutSection(), QStringLiteral("TFormgMon"));
  auto* frame = new TComponent(Form);
  frame->SetName(QStringLiteral("TopFrame"));
  auto* inner = new TVAZideRu(frame);
  inner->SetName(QStringLiteral("g1"));
  EXPECT_EQ(inner->DefaultLayoutSection(), QStringLiteral("TFormTopFrame.g1"));
  TVAZideRu loose(nullptr);
  loose.SetName(QStringLiteral("g2"));
  EXPECT_EQ(loose.DefaultLayoutSection(), QStringLiteral("g2"));

  const QByteArray savedHome = qgetenv("XDG_CONFIG_HOME");
  // XDG_CONFIG_HOME points at the temporary folder until the guard restores it, so the per-user
  // store's file is created there.
  qputenv("XDG_CONFIG_HOME", Dir.path().toUtf8());
  auto restoreHome = Finally([&] { qputenv("XDG_CONFIG_HOME", savedHome); });
  const String file = TRegIniFile::FileNameForKey(QStringLiteral("Software\\..\\Firm\\Grids"));
  EXPECT_TRUE(file.startsWith(Dir.path() + QLatin1Char('/'))) << file.toStdString();
  EXPECT_FALSE(file.contains(QLatin1String(".."))) << "a key cannot leave the program's folder";

  Col("Id", 40);
  Attach(MakeGridTable(1));
  Grid->SetRowHeight(22);
  {
    // A stale entry is written into the section first, and SaveGridLayout then saves through the
    // same store.
    TRegIniFile store(QStringLiteral("Software\\Firm\\Grids"));
    store.WriteString(QStringLiteral("TFormgMon"), QStringLiteral("gMon.Stale"), QStringLiteral("9"));
    Grid->SaveGridLayout(&store);
  }
  // The file is read back through TMemIniFile to see what the store left in it.
  TMemIniFile check(file);
  EXPECT_FALSE(check.ValueExists(QStringLiteral("TFormgMon"), QStringLiteral("gMon.Stale")))
      << "the per-user store replaces the whole section";
  EXPECT_EQ(check.ReadString(QStringLiteral("TFormgMon"), QStringLiteral("(Default)"), String()),
            QStringLiteral("22,0"));
  Grid->SetRowHeight(0);
  Grid->GetColumns()->GetColumn(0)->SetWidth(3);
  // A new store over the same key reads the saved layout back: row height 22 and width 40 return.
  TRegIniFile store(QStringLiteral("Software\\Firm\\Grids"));
  Grid->RestoreGridLayout(&store, TVAZideRuRestoreParams{grpColWidthsEh, grpRowHeightEh});
  EXPECT_EQ(Grid->GetRowHeight(), 22);
  EXPECT_EQ(Grid->GetColumns()->GetColumn(0)->GetWidth(), 40);
}

TEST_F(LayoutFixture, ColumnsIndexInterceptorReordersByFieldName) {
  Col("ID", 10);
  Col("NAME", 10);
  Col("PRICE", 10);
  // Must run before the lookup; the ASSERT that follows requires an interceptor for the columns'
  // meta-object.
  InitVAZideRuUnit();
  TStoragePropertyInterceptorClass make = GetInterceptorForTarget(Grid->GetColumns()->MetaObject());
  ASSERT_NE(make, nullptr);
  std::unique_ptr<TStoragePropertyInterceptor> interceptor(make(Grid->GetColumns()));
  auto* columns = dynamic_cast<TColumnsEhPropertyInterceptor*>(interceptor.get());
  ASSERT_NE(columns, nullptr);
  // ColumnsIndex lists the field names in current column order, each in double quotes.
  EXPECT_EQ(columns->GetColumnsIndex(), QStringLiteral("\"ID\",\"NAME\",\"PRICE\""));
  // Listed names go first in the given order and unknown names such as Nobody are skipped.
  // Unlisted columns follow in their existing order, and names match only with the same case, so
  // "name" moves nothing.
  struct TCase {
    const char* Text;
    const char* Order;
  } cases[] = {
      {"\"NAME\",\"ID\"", "NAME,ID,PRICE"},
      {"\"PRICE\",\"Nobody\",\"ID\"", "PRICE,ID,NAME"},
      {"\"name\",\"PRICE\"", "PRICE,ID,NAME"},  // names compare with case
  };
  for (const TCase& k : cases) {
    columns->SetColumnsIndex(QString::fromLatin1(k.Text));
    EXPECT_EQ(Order(), QString::fromLatin1(k.Order)) << k.Text;
    // The stored text is kept exactly as given, unknown names included.
    EXPECT_EQ(columns->GetStoredColumnsIndex(), QString::fromLatin1(k.Text));
  }
}

TEST_F(LayoutFixture, WidthInterceptorFeedsTheFittingBaseWhenFitting) {
  TColumnEh* c = Col("Id", 40);
  InitVAZideRuUnit();
  TStoragePropertyInterceptorClass make = GetInterceptorForTarget(c->MetaObject());
  ASSERT_NE(make, nullptr);
  std::unique_ptr<TStoragePropertyInterceptor> interceptor(make(c));
  auto* width = dynamic_cast<TColumnEhPropertyInterceptor*>(interceptor.get());
  ASSERT_NE(width, nullptr);
  // With fitting off, the stored width becomes the column's width.
  width->SetWidth(77);
  EXPECT_EQ(c->GetWidth(), 77);
  // Turning fitting on gives the column a fitted width of its own, which is saved for the check
  // below.
  Grid->WriteAutoFitColWidths(true);
  const int fitted = c->GetWidth();
  width->SetWidth(55);
  EXPECT_EQ(c->GetAutoFitBaseWidth(), 55);
  EXPECT_EQ(c->GetWidth(), fitted) << "with fitting on the stored width is only the fitting's base";
}

TEST_F(LayoutFixture, OptimizedWidthFitsTheWidestTextShown) {
  TColumnEh* name = Col("Name", 5);
  TColumnEh* id = Col("Id", 300);
  // The last record's Name is made longer than any other value shown, so it decides Name's width.
  auto table = MakeGridTable(3);
  table->Last();
  table->Edit();
  table->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("a much longer text"));
  table->Post();
  table->First();
  Attach(std::move(table));
  // Name's title N is short, so its data decides; Id's long title is wider than any Id value.
  name->GetTitle()->SetCaption(QStringLiteral("N"));
  id->GetTitle()->SetCaption(QStringLiteral("A title much wider than any number"));
  TColumnsEhList list;
  list.Add(name);
  list.Add(id);
  // Saved so the last check can show that measuring does not move the cursor.
  const Variant before = Table->FieldByName(QStringLiteral("Id"))->GetAsVariant();
  Grid->OptimizeColsWidth(list);

  TCanvas* canvas = Grid->GetCanvas();
  canvas->GetFont()->Assign(name->GetFont());
  // A data width is its widest text plus a margin of 4.
  EXPECT_EQ(name->GetWidth(), canvas->TextWidth(QStringLiteral("a much longer text")) + 4);
  canvas->GetFont()->Assign(id->GetTitle()->GetFont());
  const int sort = id->GetTitle()->GetSortMarkingWidth();
  // A title gets the sort marking width plus 2 as its margin when that width is at least 3, and 4
  // otherwise.
  EXPECT_EQ(id->GetWidth(),
            canvas->TextWidth(QStringLiteral("A title much wider than any number")) + (sort >= 3 ? sort + 2 : 4));
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Id"))->GetAsVariant(), before) << "the current record is kept";
}

namespace {
// Sets the canvas font from font before measuring, so each text is measured in the font it is
// painted in; the canvas keeps that font afterwards.
int TextWidthIn(TCanvas* canvas, TFont* font, const char* text) {
  canvas->GetFont()->Assign(font);
  return canvas->TextWidth(QString::fromUtf8(text));
}
}  // namespace

// Each kind of title asks for its own width: a title that may take several lines wraps inside
// the column and needs only its widest line (or a word that cannot be broken), a multi-level
// title needs only its lowest band, and a vertical title needs its line height.
TEST_F(LayoutFixture, FittedWidthFollowsTheKindOfTitle) {
  enum TKind { Plain, TitleLines, TitleHeight, MultiLevel, Vertical };
  struct TCase {
    const char* Name;
    TKind Kind;
    const char* Caption;
    const char* Widest;  // the widest line the title shows, or "" for a vertical title
  } cases[] = {
      {"plain", Plain, "Id potential", "Id potential"},
      {"title lines", TitleLines, "Id potential", "potential"},
      {"title height", TitleHeight, "Id potential", "potential"},
      {"multi-level", MultiLevel, "Protection|Id potential", "potential"},
      {"multi-level, short band", MultiLevel, "Protection potential|Id", "Id"},
      {"unbreakable word", TitleLines, "Potentialmeasuredon", "Potentialmeasuredon"},
      {"vertical", Vertical, "Id potential", ""},
      {"vertical multi-level", Vertical, "Protection|Id potential", ""},
  };
  // Each case rebuilds the grid: the data source is detached before the columns are cleared, and
  // the title lines, title height and multi-title are set before the column is added.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Grid->SetDataSource(nullptr);
    Grid->GetColumns()->Clear();
    Grid->SetTitleLines(c.Kind == TitleLines ? 2 : 0);
    Grid->SetTitleHeight(c.Kind == TitleHeight ? 20 : 0);
    // Multi-title is on for the multi-level kind and for any caption containing '|', so the
    // vertical multi-level caption is split too.
    Grid->SetUseMultiTitle(c.Kind == MultiLevel || String(QString::fromUtf8(c.Caption)).contains('|'));
    TColumnEh* column = Col("Id", 10);
    TColumnTitleEh* title = column->GetTitle();
    title->SetCaption(QString::fromUtf8(c.Caption));
    title->SetOrientation(c.Kind == Vertical ? tohVertical : tohHorizontal);
    Attach(MakeGridTable(1));
    TCanvas* canvas = Grid->GetCanvas();
    // Narrower than the whole caption, wide enough for its longest word plus the margin.
    column->SetWidth(TextWidthIn(canvas, title->GetFont(), "potential") + 4 + 3);
    TColumnsEhList list;
    list.Add(column);
    Grid->OptimizeColsWidth(list);

    canvas->GetFont()->Assign(title->GetFont());
    const int titleWidth = c.Kind == Vertical ? canvas->TextHeight(QStringLiteral("Wg")) + 4
                                              : TextWidthIn(canvas, title->GetFont(), c.Widest) + 4;
    const int dataWidth = TextWidthIn(canvas, column->GetFont(), "1") + 4;
    // The data is a single digit, so the title has to be the wider part for the fitted width to
    // test the title rule.
    ASSERT_GT(titleWidth, dataWidth) << "the title decides in every case";
    EXPECT_EQ(column->GetWidth(), titleWidth);
  }
}

// A footer is measured in its own font, and it wraps inside the column only when it may wrap and
// its row has room for a second line.
TEST_F(LayoutFixture, FittedWidthMeasuresFootersAsTheyArePainted) {
  const char* text = "Sum of potentials";
  struct TCase {
    const char* Name;
    bool WordWrap;
    int RowLines;
    int FontSize;  // 0: the footer keeps the grid's footer font
    const char* Widest;
  } cases[] = {
      {"one line", false, 0, 0, "Sum of potentials"},
      {"wraps in a two-line row", true, 2, 0, "potentials"},
      {"may wrap but the row holds one line", true, 0, 0, "Sum of potentials"},
      {"two-line row but no wrapping", false, 2, 0, "Sum of potentials"},
      {"its own font", false, 0, 16, "Sum of potentials"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Grid->SetDataSource(nullptr);
    Grid->GetColumns()->Clear();
    Grid->SetRowLines(c.RowLines);
    Grid->SetRowHeight(c.RowLines > 0 ? 4 : 0);  // room for the cell's margins too
    // One footer row, holding static text.
    Grid->SetFooterRowCount(1);
    TColumnEh* column = Col("Id", 10);
    column->GetTitle()->SetCaption(QStringLiteral("N"));
    TColumnFooterEh* footer = column->GetFooter();
    footer->SetValueType(fvtStaticText);
    footer->SetValue(QString::fromUtf8(text));
    footer->SetWordWrap(c.WordWrap);
    // A 16-point footer font; every width below is measured in the footer's own font in any case.
    if (c.FontSize > 0) footer->GetFont()->SetSize(c.FontSize);
    Attach(MakeGridTable(1));
    TCanvas* canvas = Grid->GetCanvas();
    // Starts narrower than the whole text but wide enough for its longest word, the margin of 5
    // and 3 more.
    column->SetWidth(TextWidthIn(canvas, footer->GetFont(), "potentials") + 5 + 3);
    TColumnsEhList list;
    list.Add(column);
    Grid->OptimizeColsWidth(list);
    // The footer margin is 5, one more than the margin of 4 used for titles and data.
    EXPECT_EQ(column->GetWidth(), TextWidthIn(canvas, footer->GetFont(), c.Widest) + 5);
  }
}

// In a tree the first column's texts stand right of the tree area, as wide as the record's level.
TEST_F(LayoutFixture, FittedWidthOfATreesFirstColumnHoldsTheTreeArea) {
  // Level 1 "wide top", level 2 "b", level 3 "c": the deepest record decides, not the longest text.
  auto t = MakeTreeTable({{1, 0, "wide top"}, {2, 1, "b"}, {3, 2, "c"}});
  TColumnEh* name = Col("Name", 10);
  TColumnEh* id = Col("Id", 10);
  name->GetTitle()->SetCaption(QStringLiteral("N"));
  id->GetTitle()->SetCaption(QStringLiteral("I"));
  Attach(std::move(t));
  ASSERT_TRUE(Grid->IsTreeView());
  name->OptimizeWidth();
  id->OptimizeWidth();
  TCanvas* canvas = Grid->GetCanvas();
  canvas->GetFont()->Assign(name->GetFont());
  // Each level moves the text 18 further right. Name needs the larger of 18 + width("wide top") at
  // level 1 and 3 × 18 + width("c") at level 3, plus 4.
  EXPECT_EQ(name->GetWidth(), std::max(18 + canvas->TextWidth(QStringLiteral("wide top")),
                                       3 * 18 + canvas->TextWidth(QStringLiteral("c"))) + 4);
  int widestId = 0;
  for (const char* text : {"1", "2", "3"}) widestId = std::max(widestId, canvas->TextWidth(QString::fromLatin1(text)));
  canvas->GetFont()->Assign(id->GetTitle()->GetFont());
  EXPECT_EQ(id->GetWidth(), std::max(widestId, canvas->TextWidth(QStringLiteral("I"))) + 4)
      << "only the first column holds the tree area";
}

// Fitting the column is all the double click does: OnDblClick fires only without the option.
TEST_F(LayoutFixture, DoubleClickOnATitleEdgeFitsTheColumnOnlyWithTheOption) {
  Grid->SetOptionsEh(Grid->GetOptionsEh() + TVAZideRuOptions{dghColumnResize});
  TColumnEh* name = Col("Name", 150);
  Col("Id", 40);
  Attach(MakeGridTable(3));
  QApplication::processEvents();
  TCanvas* canvas = Grid->GetCanvas();
  canvas->GetFont()->Assign(name->GetFont());
  // The fitted width is the larger of the text r1 plus 4 and the title cell's text width; it must
  // be below 150 for a fit to show.
  const int fitted = std::max(canvas->TextWidth(QStringLiteral("r1")) + 4, Grid->TitleCellTextWidth(name));
  ASSERT_LT(fitted, 150);
  int dblClicks = 0;
  Grid->SetOnDblClick([&](TObject*) { ++dblClicks; });
  for (bool option : {false, true}) {
    dblClicks = 0;
    if (option) Grid->SetOptionsEh(Grid->GetOptionsEh() + TVAZideRuOptions{dghDblClickOptimizeColWidth});
    // DataToRawColumn turns Name's data index into the raw column that CellRect takes; row 0 is
    // the title row.
    const TRect title = Grid->CellRect(Grid->DataToRawColumn(name->GetIndex()), 0);
    // One pixel inside the right edge of the title cell, halfway down it.
    const LPARAM at = MAKELPARAM(title.Right - 1, (title.Top + title.Bottom) / 2);
    // Press, release, double click and release, sent in that order through Perform.
    Grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
    Grid->Perform(WM_LBUTTONUP, 0, at);
    Grid->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    Grid->Perform(WM_LBUTTONUP, 0, at);
    EXPECT_EQ(name->GetWidth(), option ? fitted : 150) << option;
    EXPECT_EQ(dblClicks, option ? 0 : 1) << option;
  }
  Grid->SetOnDblClick(nullptr);
}

// A row's edge has no column to fit: a double click there is the grid's double click, with the
// option or without it. The double click comes as the desktop delivers it.
TEST_F(LayoutFixture, DoubleClickOnARowEdgeFitsNoColumn) {
  // Row sizing is on, which the Sizing check below needs in order to find a row edge.
  Grid->SetRowSizingAllowed(true);
  for (const char* field : {"Id", "Name", "Price"}) Col(field, 150);
  Attach(MakeGridTable(5));
  QApplication::processEvents();
  int dblClicks = 0;
  Grid->SetOnDblClick([&](TObject*) { ++dblClicks; });
  for (bool option : {false, true}) {
    SCOPED_TRACE(option ? "dghDblClickOptimizeColWidth" : "without dghDblClickOptimizeColWidth");
    dblClicks = 0;
    if (option) Grid->SetOptionsEh(Grid->GetOptionsEh() + TVAZideRuOptions{dghDblClickOptimizeColWidth});
    // The bottom edge of the third data row, in the indicator column.
    const TRect row = Grid->CellRect(0, Grid->GetTopDataOffset() + 2);
    // Halfway across the indicator cell, on its bottom edge.
    const TPoint edge((row.Left + row.Right) / 2, row.Bottom);
    ASSERT_TRUE(Grid->Sizing(edge.X, edge.Y)) << "a row edge";
    const TPoint screen = Grid->ClientToScreen(edge);
    // Two clicks at the screen point; the desktop turns them into a double click.
    SendClicksAt(QPoint(screen.X, screen.Y), 2);
    QApplication::processEvents();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Grid->GetColumns()->GetColumn(i)->GetWidth(), 150) << i;
    EXPECT_EQ(dblClicks, 1);
  }
  Grid->SetOnDblClick(nullptr);
}

TEST_F(LayoutFixture, StoredSortOrderIsRebuiltFromMarkersAndIndexes) {
  TColumnEh* a = Col("Id", 40);
  TColumnEh* b = Col("Name", 40);
  Attach(MakeGridTable(1));
  Grid->SetOptionsEh(Grid->GetOptionsEh() + TVAZideRuOptions{dghMultiSortMarking});
  // Id has marker 1 and sort index 2; Name has marker 2 and sort index 1, so Name sorts first.
  Write("gMon.Id", "0,40,1,1,2");
  Write("gMon.Name", "1,40,2,1,1");
  Grid->RestoreColumnsLayoutIni(Path(), QStringLiteral("S"), TColumnEhRestoreParams{crpSortMarkerEh});
  // Marker 1 reads back as smDownEh and marker 2 as smUpEh.
  EXPECT_EQ(a->GetTitle()->GetSortMarker(), smDownEh);
  EXPECT_EQ(b->GetTitle()->GetSortMarker(), smUpEh);
  EXPECT_EQ(b->GetTitle()->GetSortIndex(), 1);
  EXPECT_EQ(a->GetTitle()->GetSortIndex(), 2);
  ASSERT_EQ(Grid->GetSortMarkedColumns()->Count(), 2);
  // The sort-marked columns are listed by sort index, so Name comes first.
  EXPECT_EQ((*Grid->GetSortMarkedColumns())[0], b);

  // Without the fifth word a column keeps the index its marker gave it.
  a->GetTitle()->SetSortMarker(smNoneEh);
  b->GetTitle()->SetSortMarker(smNoneEh);
  // Id has marker 2 and no fifth word; Name has marker 0, so only Id is marked, and it takes index
  // 1.
  Write("gMon.Id", "0,40,2,1");
  Write("gMon.Name", "1,40,0,1,0");
  Grid->RestoreColumnsLayoutIni(Path(), QStringLiteral("S"), TColumnEhRestoreParams{crpSortMarkerEh});
  EXPECT_EQ(a->GetTitle()->GetSortMarker(), smUpEh);
  EXPECT_EQ(a->GetTitle()->GetSortIndex(), 1);
  EXPECT_EQ(b->GetTitle()->GetSortMarker(), smNoneEh);
}

TEST_F(LayoutFixture, StoredPropertyListsRestoreColumnOrderAndWidths) {
  Col("ID", 30);
  Col("NAME", 70);
  Col("PRICE", 50);
  Grid->GetColumns()->GetColumn(2)->SetIndex(0);  // PRICE, ID, NAME
  TMemoryStream stream;
  {
    TPropWriterEh writer(&stream);
    TStringList list;
    // Each path names the component, then <P>, then the property; the Width path uses
    // <ForAllItems> under Columns.
    list.Add(QStringLiteral("gMon.<P>.Columns.ColumnsIndex"));
    list.Add(QStringLiteral("gMon.<P>.Columns.<ForAllItems>.Width"));
    // Writes only the listed properties of the components Form owns.
    writer.WriteOwnerProperties(Form, &list);
  }
  // A second form with the columns in their design order and other widths.
  TForm other(nullptr);
  auto* grid = new TVAZideRu(&other);
  grid->SetName(QStringLiteral("gMon"));
  // Fitting is off, so the restored widths replace the 5s exactly.
  grid->WriteAutoFitColWidths(false);
  for (const char* field : {"ID", "NAME", "PRICE"}) {
    TColumnEh* c = grid->GetColumns()->Add();
    c->SetFieldName(QString::fromLatin1(field));
    c->SetWidth(5);
  }
  stream.SetPosition(0);
  TPropReaderEh reader(&stream);
  reader.ReadOwnerProperties(&other);
  // SkippedProperties lists every property the reader could not apply; here it must be empty.
  EXPECT_TRUE(reader.SkippedProperties().isEmpty()) << reader.SkippedProperties().join(QLatin1Char('\n')).toStdString();
  QStringList order, widths;
  for (int i = 0; i < grid->GetColumns()->GetCount(); i++) {
    order << grid->GetColumns()->GetColumn(i)->GetFieldName();
    widths << QString::number(grid->GetColumns()->GetColumn(i)->GetWidth());
  }
  // Order and widths both match the first grid: PRICE 50, ID 30, NAME 70.
  EXPECT_EQ(order.join(QLatin1Char(',')), QStringLiteral("PRICE,ID,NAME"));
  EXPECT_EQ(widths.join(QLatin1Char(',')), QStringLiteral("50,30,70"));
}

// A stored set is read member by member: a known set comes back whole; a name that is no member
// loses that property only, as an invalid value, and the properties after it are read.
TEST_F(LayoutFixture, StoredSetsAreReadByTheirMembers) {
  Col("ID", 30);
  Grid->SetOptions(TDBGridOptions{dgTitles, dgColLines, dgTabs});
  Grid->SetTitleHeight(24);
  TMemoryStream stream;
  {
    TPropWriterEh writer(&stream);
    TStringList list;
    list.Add(QStringLiteral("gMon.<P>.Options"));
    list.Add(QStringLiteral("gMon.<P>.TitleHeight"));
    writer.WriteOwnerProperties(Form, &list);
  }
  // The written bytes are kept, so each pass reads its own copy: one untouched, one with a member
  // name spoilt.
  const QByteArray written = stream.ToByteArray();
  for (const bool spoilt : {false, true}) {
    QByteArray bytes = written;
    if (spoilt) {
      const int at = int(bytes.indexOf("dgColLines"));
      ASSERT_GE(at, 0);
      // Replaces the ten characters of dgColLines with a same-length name that is no member of the
      // set.
      bytes.replace(at, 10, "dgColLinez");
    }
    TForm other(nullptr);
    auto* grid = new TVAZideRu(&other);
    grid->SetName(QStringLiteral("gMon"));
    // Starts from dgIndicator alone, so any part of the stored set that was taken would show.
    grid->SetOptions(TDBGridOptions{dgIndicator});
    TMemoryStream in;
    in.Write(bytes.constData(), bytes.size());
    in.SetPosition(0);
    TPropReaderEh reader(&in);
    reader.ReadOwnerProperties(&other);
    EXPECT_EQ(grid->GetTitleHeight(), 24) << "the property after the set is read";
    if (!spoilt) {
      EXPECT_TRUE(reader.SkippedProperties().isEmpty()) << reader.SkippedProperties().join(QLatin1Char('\n')).toStdString();
      EXPECT_EQ(grid->GetOptions(), (TDBGridOptions{dgTitles, dgColLines, dgTabs}));
      continue;
    }
    EXPECT_EQ(reader.SkippedProperties(), QStringList{QStringLiteral("Error reading gMon.Options: Invalid property value")});
    EXPECT_EQ(grid->GetOptions(), TDBGridOptions{dgIndicator}) << "a set with a foreign name is not taken in part";
  }
}

TEST(QuotedValueList, ArraysAreQuotedAndJoinedOtherValuesAreTheirText) {
  // A variant array with bounds 1 to 3 holding a number, a Cyrillic string and a string with a
  // blank; each element is single-quoted and the elements are joined by commas.
  Variant keys = VarArrayCreate({1, 3}, varVariant);
  keys.PutElement(1, Variant(7));
  keys.PutElement(2, Variant(QStringLiteral("Иванов")));
  keys.PutElement(3, Variant(QStringLiteral("a b")));
  EXPECT_EQ(QuotedValueList(keys), QStringLiteral("'7','Иванов','a b'"));
  // A one-element array with bounds 0 to 0 still quotes its element.
  Variant single = VarArrayCreate({0, 0}, varVariant);
  single.PutElement(0, Variant(5));
  EXPECT_EQ(QuotedValueList(single), QStringLiteral("'5'"));
  // A value that is not an array gives its plain text without quotes, and Null gives an empty
  // string.
  EXPECT_EQ(QuotedValueList(Variant(42)), QStringLiteral("42"));
  EXPECT_EQ(QuotedValueList(Null()), String());
}

}  // namespace
