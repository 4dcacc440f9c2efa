// The grid's parts and the lookup combo box in form text: the column's events, the group level's
// events, the sum list's hooks, the detail panel's bevel edges, the lookup box's column defaults
// and the lookup combo box's image and edit events are read from a form that names them, reach
// the root's handlers, and are written back, as are a column's drop-down grid settings; what keeps
// its default is not written.
#include "GridFormTestSupport.h"
#include "PublishedFormTestSupport.h"
#include "classes/ClassRegistry.h"
#include "classes/PropertyRegistry.h"
#include "grid/datagrid/DBLookupGridsEh.h"
#include "grid/datagrid/VAZideRuGrouping.h"
#include "grid/services/DBLookupEh.h"
#include "ui/ImgList.h"

#include <gtest/gtest.h>

// The root of the form: one handler per signature, each noting its name.
class TGridPartsHostForm : public TForm {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TGridPartsHostForm(TComponent* aOwner) : TForm(aOwner) {}
  Q_INVOKABLE void Notify(TObject*) { Calls << QStringLiteral("Notify"); }
  // Records the text argument along with the name, so BoundHandlersAnswer can see that "x" reached
  // the handler. It also sets the out-parameter so the caller sees a change.
  Q_INVOKABLE void ColumnRequired(TObject*, const String& text, bool& drawState) {
    Calls << QStringLiteral("Required ") + text;
    drawState = true;
  }
  // Does nothing. It only gives the form's name a method of the matching signature to bind to; the
  // same holds for the other empty handlers.
  Q_INVOKABLE void ColumnDataHint(TCustomVAZideRu*, TPoint, TGridCoord, TPoint, TColumnEh*, TVAZideRuDataHintParams&,
                                  bool&) {}
  Q_INVOKABLE void ColumnAdvDraw(TCustomVAZideRu*, TGridCoord, TGridCoord, TColumnEh*, const TRect&,
                                 TColCellParamsEh&, bool&) {}
  Q_INVOKABLE void ColumnButtonClick(TObject*, bool& handled) {
    Calls << QStringLiteral("ButtonClick");
    handled = true;
  }
  Q_INVOKABLE void ColumnButtonDown(TObject*, bool, bool&, bool&) { Calls << QStringLiteral("ButtonDown"); }
  Q_INVOKABLE void ColumnFillFilter(TCustomVAZideRu*, TColumnEh*, TStrings*, bool&) {}
  // Writes 7, while LevelKey writes 9. The distinct values tell the column's handler apart from
  // the level's when both write into the same Variant.
  Q_INVOKABLE void ColumnGroupKey(TCustomVAZideRu*, TColumnEh*, Variant& keyValue) { keyValue = 7; }
  Q_INVOKABLE void GroupKeyText(TCustomVAZideRu*, TGroupDataTreeNodeEh*, const Variant&, String& text) {
    text = QStringLiteral("key");
  }
  Q_INVOKABLE void ColumnHintPause(TCustomVAZideRu*, TPoint, TGridCoord, TPoint, TColumnEh*, int& pause, bool&) {
    // A fixed pause value that the hint event's caller can observe.
    pause = 55;
  }
  Q_INVOKABLE void LevelKey(TCustomVAZideRu*, TVAZideRuDataGroupLevelEh*, Variant& keyValue) { keyValue = 9; }
  Q_INVOKABLE void GroupRowText(TCustomVAZideRu*, TGroupDataTreeNodeEh*, String& text) { text = QStringLiteral("row"); }
  Q_INVOKABLE void EditRequired(TObject*, bool& drawState) { drawState = true; }
  Q_INVOKABLE void EditImageIndex(TObject*, int& imageIndex) { imageIndex = 3; }
  Q_INVOKABLE void EditUpdateData(TObject*, bool& handled) { handled = true; }
  // Names are appended in call order. Handlers that only set out-parameters add nothing, so
  // BoundHandlersAnswer expects exactly three entries.
  QStringList Calls;
};

namespace {

// The column's events, as the form names them inside its item.
const char* const kColumnEvents[] = {
    "OnAdvDrawDataCell = ColumnAdvDraw",
    "OnCheckDrawRequiredState = ColumnRequired",
    "OnDataHintShow = ColumnDataHint",
    "OnEditButtonClick = ColumnButtonClick",
    "OnEditButtonDown = ColumnButtonDown",
    "OnFillSTFilterListValues = ColumnFillFilter",
    "OnGroupGetKeyValue = ColumnGroupKey",
    "OnGroupGetKeyValueAsText = GroupKeyText",
    "OnHintShowPause = ColumnHintPause",
};

// The column's drop-down box: the lookup grid's options, column defaults and columns.
const char* const kColumnBoxLines[] = {
    "DropDownBox.ColumnDefValues.AlwaysShowEditButton = True",
    "DropDownBox.Columns = <",
    "item",
    "SpecCell.Text = 'none'",
    "end>",
    "DropDownBox.Options = [dlgColumnResizeEh, dlgRowLinesEh]",
};

// The group level's events, inside its item.
const char* const kLevelEvents[] = {
    "OnGetGroupRowText = GroupRowText",
    "OnGetKeyValue = LevelKey",
    "OnGetKeyValueAsText = GroupKeyText",
};

// The grid's own lines: the detail panel's edges and the sum list's hooks.
const char* const kGridLines[] = {
    "RowDetailPanel.BevelEdges = [beLeft, beBottom]",
    "SumList.OnAfterRecalcAll = Notify",
    "SumList.OnRecalcAll = Notify",
    "SumList.SumListChanged = Notify",
};

// The lookup combo box's lines.
const char* const kComboLines[] = {
    "DropDownBox.ColumnDefValues.AlwaysShowEditButton = True",
    "DropDownBox.ColumnDefValues.Title.TitleButton = True",
    "Alignment = taRightJustify",
    "EditImage.Visible = True",
    "EditMask = '999;0;_'",
    "ShowHint = True",
    "WordWrap = True",
    "Images = Icons",
    "OnCheckDrawRequiredState = EditRequired",
    "OnGetImageIndex = EditImageIndex",
    "OnUpdateData = EditUpdateData",
};

// Puts the indent before each line and a newline after it, so a list drops into the nested object
// text at the depth of its block. An empty list yields an empty array.
QByteArray Indented(const QList<QByteArray>& lines, const QByteArray& indent) {
  QByteArray text;
  for (const QByteArray& line : lines) text += indent + line + "\n";
  return text;
}

// A form with one grid (a column and a group level) and one lookup combo box; Named says whether
// the lines under test are in it.
QByteArray FormText(bool named) {
  // The image list Icons is declared in the form text before the combo box's Images line names it.
  QByteArray text = "object Host: TGridPartsHostForm\n  Width = 640\n  Height = 480\n"
                    "  object Icons: TImageList\n  end\n"
                    "  object Grid1: TVAZideRu\n    Width = 300\n    Height = 200\n";
  // The grid's own lines sit at four spaces, directly inside Grid1.
  if (named) text += Indented(Lines(kGridLines), "    ");
  text += "    Columns = <\n      item\n        FieldName = 'Name'\n";
  // The column events and its drop-down box lines share the column item, at eight spaces.
  if (named) text += Indented(Lines(kColumnEvents) + Lines(kColumnBoxLines), "        ");
  text += "      end>\n    DataGrouping.GroupLevels = <\n      item\n        ColumnName = 'Column_0_Name'\n";
  if (named) text += Indented(Lines(kLevelEvents), "        ");
  // The closing "end>" ends the group levels collection, the next "end" ends Grid1, and the combo
  // box follows as a second child of Host.
  text += "      end>\n  end\n  object Combo1: TDBLookupComboboxEh\n    Width = 150\n";
  if (named) text += Indented(Lines(kComboLines), "    ");
  return text + "  end\nend\n";
}

// Registers the form, memory table, grid and lookup classes before reading, so every class named
// in the text can be created. Load runs once per test and is also handed on for re-reading written
// text, so these registrations are called more than once per process.
std::unique_ptr<TGridPartsHostForm> Load(const QByteArray& text) {
  InitializeForms();
  RegisterMemTableEhClasses();
  RegisterVAZideRuClasses();
  RegisterDBLookupEhClasses();
  return ReadHostForm<TGridPartsHostForm>(text, QStringLiteral("grid parts"));
}

}  // namespace

TEST(GridPartsPublished, AFormNamingEveryAddedNameIsReadAndWrittenBack) {
  auto form = Load(FormText(true));
  TVAZideRu* grid = FindOnForm<TVAZideRu>(form.get(), "Grid1");
  auto* combo = FindOnForm<TDBLookupComboboxEh>(form.get(), "Combo1");
  ASSERT_NE(grid, nullptr);
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(grid->GetColumns()->GetCount(), 1);
  ASSERT_EQ(grid->GetDataGrouping()->GetGroupLevels()->GetCount(), 1);
  TColumnEh* column = grid->GetColumns()->GetColumn(0);
  // Items returns the collection's base item type, hence the cast to the grid's group level class.
  auto* level = static_cast<TVAZideRuDataGroupLevelEh*>(grid->GetDataGrouping()->GetGroupLevels()->Items(0));
  ExpectHandlersNamed(column, Lines(kColumnEvents), form.get());
  ExpectHandlersNamed(level, Lines(kLevelEvents), form.get());
  // mid(1) drops RowDetailPanel.BevelEdges, which is a property, leaving the three SumList lines
  // that name handlers.
  ExpectHandlersNamed(grid->GetSumList(), Lines(kGridLines).mid(1), form.get());
  // kComboLines holds eight property lines before its three event lines, so mid(8) keeps just the
  // events.
  ExpectHandlersNamed(combo, Lines(kComboLines).mid(8), form.get());
  EXPECT_EQ(combo->GetAlignment(), taRightJustify);
  EXPECT_TRUE(combo->GetEditImage()->GetVisible());
  EXPECT_EQ(combo->GetEditMaskEh(), QStringLiteral("999;0;_"));
  EXPECT_TRUE(combo->GetWordWrap());
  // The brace-initialised set is wrapped in parentheses, because its commas would otherwise split
  // the macro's arguments.
  EXPECT_EQ(grid->GetRowDetailPanel()->GetBevelEdges(), (TBevelEdges{beLeft, beBottom}));
  EXPECT_TRUE(combo->GetDropDownBox()->GetColumnDefValues()->GetAlwaysShowEditButton());
  EXPECT_TRUE(combo->GetDropDownBox()->GetColumnDefValues()->GetTitle()->GetTitleButton());
  // The Images line resolves to the Icons component of the same form.
  EXPECT_EQ(combo->GetImages(), form->FindComponent(QStringLiteral("Icons")));
  TColumnDropDownBoxEh* box = column->GetDropDownBox();
  EXPECT_EQ(box->GetOptions(), (TDBLookupGridEhOptions{dlgColumnResizeEh, dlgRowLinesEh}));
  EXPECT_TRUE(box->GetColumnDefValues()->GetAlwaysShowEditButton());
  ASSERT_EQ(box->GetColumns()->GetCount(), 1);
  // A null result means the box created a different column class; the assertion then stops the
  // test before the SpecCell access.
  auto* boxColumn = dynamic_cast<TDBLookupGridColumnEh*>(box->GetColumns()->GetColumn(0));
  ASSERT_NE(boxColumn, nullptr);
  EXPECT_EQ(boxColumn->GetSpecCell()->GetText(), QStringLiteral("none"));

  const QByteArray written = WriteComponentText(form.get());
  // All lines under test are passed together with Load, so the written text can be checked against
  // them and read back again.
  ExpectWrittenBackAsRead(written, TrimmedLines(written),
                          Lines(kColumnEvents) + Lines(kColumnBoxLines) + Lines(kLevelEvents) + Lines(kGridLines) +
                              Lines(kComboLines),
                          Load);
}

TEST(GridPartsPublished, DefaultsAreNotWritten) {
  auto form = Load(FormText(false));
  TVAZideRu* grid = FindOnForm<TVAZideRu>(form.get(), "Grid1");
  ASSERT_NE(grid, nullptr);
  // With no BevelEdges line in the text, the panel keeps its default of all edges.
  EXPECT_EQ(grid->GetRowDetailPanel()->GetBevelEdges(), kAllBevelEdges);
  const QByteArray written = WriteComponentText(form.get());
  // Each name is searched as a substring anywhere in the written text. A short prefix such as
  // "OnGet" or "OnCheck" therefore covers every event starting that way, on any part of the form.
  for (const char* left : {"BevelEdges", "SumList", "ColumnDefValues", "DropDownBox.Options", "DropDownBox.Columns",
                           "Alignment", "EditImage", "EditMask", "WordWrap", "Images", "OnCheck", "OnGet", "OnUpdate",
                           "OnGroup", "OnEditButton", "OnHint", "OnData", "OnAdv", "OnFill"})
    EXPECT_FALSE(written.contains(left)) << left << " written:\n" << written.constData();
}

// The handlers a form binds are what the grid's parts call.
TEST(GridPartsPublished, BoundHandlersAnswer) {
  auto form = Load(FormText(true));
  TVAZideRu* grid = FindOnForm<TVAZideRu>(form.get(), "Grid1");
  ASSERT_NE(grid, nullptr);
  TColumnEh* column = grid->GetColumns()->GetColumn(0);
  bool handled = false;
  // Calling the event directly runs the form's handler, which sets handled and records
  // "ButtonClick".
  column->OnEditButtonClick(column, handled);
  EXPECT_TRUE(handled);
  bool drawState = false;
  column->OnCheckDrawRequiredState(column, QStringLiteral("x"), drawState);
  EXPECT_TRUE(drawState);
  Variant key;
  column->OnGroupGetKeyValue(grid, column, key);
  EXPECT_EQ(key.ToInteger(), 7);
  auto* level = static_cast<TVAZideRuDataGroupLevelEh*>(grid->GetDataGrouping()->GetGroupLevels()->Items(0));
  // The same Variant is reused; reading 9 shows the level's handler overwrote the column's 7.
  level->OnGetKeyValue(grid, level, key);
  EXPECT_EQ(key.ToInteger(), 9);
  // Reaches Notify through the sum list's hook; this is the third and last recorded call.
  grid->GetSumList()->OnRecalcAll(grid->GetSumList());
  // The order follows the calls above. The key handlers record nothing, so they leave no entries
  // between them.
  EXPECT_EQ(form->Calls, (QStringList{"ButtonClick", "Required x", "Notify"}));
}

#include "GridPartsPublishedTest.moc"
