// The settings and service windows as their form resources build them: every component the
// other windows and the data module reach by name, the parameter tables with their columns,
// the button colours, the information table's defaults, the access-level width and the data
// hints of the working grids.
#include "SettingsTestSupport.h"
#include "grid/datagrid/VAZideRu.h"
#include "system/ScopeGuard.h"
#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

#include <QApplication>

namespace {

// The settings window at full access, at the foot of the screen as on a 1024 x 768 one: the hint
// of its status bar, asked for below the mouse on the bar, stands whole on the screen and holds
// the whole text of every panel.
TEST(SettingsForms, TheStatusBarsHintStandsWholeOnTheScreen) {
  // A plain test with no link fixture: only the settings windows are built, with no simulator, and
  // the global main window is left unset.
  TSettingsWindows w;
  TFFlash* f = w.Flash.get();
  // Level 0 keeps the window at its full creation width, so the status bar is at its widest.
  f->ApplyAccessWidth(0);
  const TRect screen = Screen->GetDesktopRect();
  // The window keeps its size while its bottom edge is placed on the desktop's bottom edge. A hint
  // laid out below the mouse on the status bar would then run off the screen unless its placement
  // moves it back up.
  f->SetBounds(screen.Left, screen.Bottom - f->GetHeight(), f->GetWidth(), f->GetHeight());
  f->Show();
  // Lets the show and its geometry take effect before the panel rectangles and the hint position
  // are asked for.
  QApplication::processEvents();
  const QStringList values = {QStringLiteral("Запись и чтение ТУ регуляторов окончены!"),
                              QStringLiteral("второе значение, которого нет в базе данных")};
  // With two values the status bar gets a hint that joins them with newlines, and its ShowHint is
  // switched on. The next test checks this for the empty and three-value cases.
  f->ShowMissingReferenceValues(values);
  // The mouse is placed 10 pixels into the last panel and 2 pixels above its bottom, which is at
  // the foot of the screen.
  const TRect last = f->StatusBar1->PanelRect(f->StatusBar1->GetPanels()->GetCount() - 1);
  const bool shown = Application->ActivateHintFor(f->StatusBar1, Point(last.Left + 10, last.Bottom - 2));
  // Declared after the hint is activated, so the hint is cancelled even when an ASSERT below
  // leaves early. No hint window stays up into the next test.
  auto hide = Finally([] { Application->CancelHint(); });
  ASSERT_TRUE(shown);
  THintWindow* hint = Application->GetHintWindow();
  ASSERT_NE(hint, nullptr);
  // No write has run, so no panel-4 text is added, and the hint holds exactly the two values.
  EXPECT_EQ(hint->GetText(), values.join(QLatin1Char('\n')));
  const TRect placed = hint->GetBoundsRect();
  // Each edge is checked against the desktop. The bottom edge is the one the screen-foot placement
  // puts at risk.
  EXPECT_GE(placed.Left, screen.Left);
  EXPECT_GE(placed.Top, screen.Top);
  EXPECT_LE(placed.Right, screen.Right);
  EXPECT_LE(placed.Bottom, screen.Bottom) << "the hint falls below the screen";
}

// A component name paired with the class name that ClassName must return, compared as text.
struct TComponentCase {
  const char* Name;
  const char* Class;
};

// A missing component fails the ASSERT, which returns from this helper only. The remaining entries
// of that list go unchecked, but the calling test carries on.
void ExpectComponents(TComponent* form, const std::vector<TComponentCase>& cases) {
  for (const auto& c : cases) {
    TComponent* found = form->FindComponent(QString::fromUtf8(c.Name));
    ASSERT_NE(found, nullptr) << c.Name;
    EXPECT_EQ(found->ClassName(), QString::fromLatin1(c.Class)) << c.Name;
  }
}

// Panel 0 names the first value the reference database did not give and counts the others; the
// status bar's hint shows them all whole, with the texts of the other panels, which are longer
// than their panels too.
TEST(SettingsForms, MissingReferenceValuesAreShownWholeInTheStatusBarsHint) {
  TSettingsWindows w;
  TFFlash* f = w.Flash.get();
  // An empty list leaves panel 0 empty and the hint off. So the hint only appears once a value is
  // missing.
  f->ShowMissingReferenceValues({});
  EXPECT_TRUE(f->PanelText(0).isEmpty());
  EXPECT_FALSE(f->StatusBar1->GetShowHint());
  const QStringList values = {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")};
  f->ShowMissingReferenceValues(values);
  // Three values give the first one plus the count of the others: 3 − 1 = 2.
  EXPECT_EQ(f->PanelText(0), QString::fromUtf8("first (и ещё 2, см. подсказку)"));
  EXPECT_TRUE(f->StatusBar1->GetShowHint());
  EXPECT_EQ(f->StatusBar1->GetHint(), QStringLiteral("first\nsecond\nthird"));
  // A refused write puts its text in panel 4: the hint shows it too. The write is refused by the
  // block's own check, so the engineer has full access.
  auto mainWindow = std::make_unique<TFMain>(nullptr);
  // BitBtn6Click reads the global main window, so one is created and published here. The guard
  // below is declared after it, so FMain is cleared before the window is destroyed.
  FMain = mainWindow.get();
  FMain->AccessLevel = 0;
  auto noMain = Finally([] { FMain = nullptr; });
  // Every dialog is answered with IDOK, so the refused write's message cannot block the test.
  SetDialogHook([](const TDialogRequest&) { return TDialogAnswer{IDOK, String()}; });
  auto unhook = Finally([] { SetDialogHook({}); });
  // No synchronisation mode is selected; this is what the block's own check refuses.
  f->gRegS->SetItemIndex(-1);
  f->BitBtn6Click();
  const String panel4 = f->PanelText(4);
  ASSERT_FALSE(panel4.isEmpty());
  // The panel-4 text is appended after the values, with one more newline, and the values stay in
  // the hint.
  EXPECT_EQ(f->StatusBar1->GetHint(), QStringLiteral("first\nsecond\nthird\n") + panel4);
  // A single value stands alone in panel 0, with no count suffix.
  f->ShowMissingReferenceValues({QStringLiteral("only")});
  EXPECT_EQ(f->PanelText(0), QStringLiteral("only"));
}

TEST(SettingsForms, SettingsWindowDeclaresEveryComponentAndShowsAtCreation) {
  TSettingsWindows w;
  TFFlash* f = w.Flash.get();
  EXPECT_TRUE(f->GetVisible()) << "declared visible: it shows beside the main window at start-up";
  EXPECT_EQ(f->GetCaption(), QString::fromUtf8("Конфигурация технологическиx установок во FLASH памяти"));
  // The whole caption is compared above. This check pins its last letter as the Latin x, which
  // looks the same as the Cyrillic letter but would fail the comparison.
  EXPECT_TRUE(f->GetCaption().contains(QLatin1Char('x'))) << "the Latin letter of the caption";
  // Each name is looked up and its class name compared, so a renamed or retyped component fails
  // here.
  std::vector<TComponentCase> cases = {
      {"mtKorIzm", "TMemTableEh"}, {"mtKorIzm2", "TMemTableEh"}, {"mtParReg", "TMemTableEh"},
      {"mtParZ", "TMemTableEh"},   {"mtCEE", "TMemTableEh"},     {"mtPrr", "TMemTableEh"},
      {"mtKfVU", "TMemTableEh"},   {"mtParT", "TMemTableEh"},    {"mtInf", "TMemTableEh"},
      {"gKorIzm", "TVAZideRu"},    {"gKorIzm2", "TVAZideRu"},    {"gParReg", "TVAZideRu"},
      {"gParZ", "TVAZideRu"},      {"gCEE", "TVAZideRu"},        {"gPrr", "TVAZideRu"},
      {"VAZideRu1", "TVAZideRu"},  {"gParT", "TVAZideRu"},       {"VAZideRu3", "TVAZideRu"},
      {"DataSource1", "TDataSource"}, {"gRegS", "TRadioGroup"},  {"mInfP", "TMemo"},
      {"mInfT", "TMemo"},          {"StatusBar1", "TStatusBar"},
  };
  ExpectComponents(f, cases);
  // Only the presence of BitBtn1 to BitBtn32 is checked here; their classes, captions and colours
  // are checked in a later test.
  for (int i = 1; i <= 32; ++i)
    EXPECT_NE(f->FindComponent(QStringLiteral("BitBtn%1").arg(i)), nullptr) << "BitBtn" << i;
  // ASSERT rather than EXPECT, so the loop below can safely index panels 0 to 4.
  ASSERT_EQ(f->StatusBar1->GetPanels()->GetCount(), 5);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(f->StatusBar1->GetPanels()->GetItem(i)->GetWidth(), 200);
  TRadioGroup* regS = f->gRegS;
  EXPECT_EQ(regS->GetCaption(), QString::fromUtf8("Режим синхронизации"));
  EXPECT_EQ(regS->GetColumns(), 3);
  // Of the three items, the second is selected at creation.
  EXPECT_EQ(regS->GetItemIndex(), 1);
  EXPECT_EQ(regS->GetItems()->GetCount(), 3);
}

TEST(SettingsForms, ParameterTablesHoldTheirColumns) {
  TSettingsWindows w;
  struct TCase {
    const char* Table;
    int Params;
  };
  // Every declared parameter k has N<k>, Z<k> (floating point) and H<k>.
  for (const TCase& c : std::vector<TCase>{{"mtKorIzm", 7}, {"mtKorIzm2", 7}, {"mtParReg", 11}, {"mtParZ", 11},
                                           {"mtCEE", 1}, {"mtPrr", 7}, {"mtKfVU", 7}}) {
    TMemTableEh* t = TableOf(w.Flash.get(), c.Table);
    EXPECT_TRUE(t->GetActive()) << c.Table;
    for (int k = 1; k <= c.Params; ++k) {
      for (const char* prefix : {"N", "Z", "H"}) {
        // The field name is the prefix followed by the number, for example "Z7".
        TField* f = t->FindField(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(k));
        ASSERT_NE(f, nullptr) << c.Table << " " << prefix << k;
        // Only the Z fields are floating point; the N and H fields are strings.
        EXPECT_EQ(f->GetDataType(), *prefix == 'Z' ? ftFloat : ftString) << c.Table << " " << prefix << k;
      }
    }
  }
  // Text sizes that differ from the rest.
  struct TSize {
    const char* Table;
    const char* Field;
    int Size;
  };
  // Only the listed fields are checked, each by table and field name, against its exact text size.
  for (const TSize& s : std::vector<TSize>{{"mtKorIzm", "H1", 100}, {"mtParReg", "N8", 100}, {"mtParReg", "H11", 250},
                                           {"mtParZ", "N9", 100}, {"mtCEE", "H1", 250}, {"mtParT", "NEnbZ", 10},
                                           {"mtInf", "F1", 33}, {"mtInf", "IP3", 10}})
    EXPECT_EQ(TableOf(w.Flash.get(), s.Table)->FieldByName(QString::fromLatin1(s.Field))->GetSize(), s.Size)
        << s.Table << "." << s.Field;
  struct TType {
    const char* Field;
    TFieldType Type;
  };
  // mtParT uses fields named by both a plain name and a numbered name, for example On and On4.
  // Their types are checked by those names as they stand.
  TMemTableEh* parT = w.Flash->mtParT;
  for (const TType& t : std::vector<TType>{{"On", ftInteger}, {"Off", ftInteger}, {"EnbD", ftBoolean},
                                           {"EnbZ", ftBoolean}, {"On4", ftFloat}, {"Off1", ftFloat},
                                           {"EnbD3", ftBoolean}, {"EnbZ2", ftBoolean}})
    EXPECT_EQ(parT->FieldByName(QString::fromLatin1(t.Field))->GetDataType(), t.Type) << t.Field;
  TMemTableEh* inf = w.Flash->mtInf;
  for (const TType& t : std::vector<TType>{{"Z2", ftInteger}, {"S3", ftDate}, {"numM1", ftInteger},
                                           {"Kod2", ftInteger}, {"kodK3", ftInteger}, {"F4", ftString}})
    EXPECT_EQ(inf->FieldByName(QString::fromLatin1(t.Field))->GetDataType(), t.Type) << t.Field;
}

// Unlike the parameter tables, this one starts with content: one record, left in browse state
// rather than in edit.
TEST(SettingsForms, InformationTableStartsWithItsHeadingsAndTheStationDefaults) {
  TSettingsWindows w;
  TMemTableEh* inf = w.Flash->mtInf;
  EXPECT_EQ(inf->GetRecordCount(), 1);
  EXPECT_EQ(inf->GetState(), dsBrowse);
  struct TCase {
    const char* Field;
    const char* Text;
  };
  // Headings and defaults are read back as strings, so dates and numbers are compared in their
  // display form, for example S1 as "12.03.2014".
  for (const TCase& c : std::vector<TCase>{{"N1", "Станция"}, {"N2", "Модуль 1"}, {"N3", "Модуль 2"}, {"Typ", "Тип"},
                                           {"DT", "Дата изгот."}, {"Num", "№"}, {"NumM", "Кол. М"}, {"IP", "IP"},
                                           {"Kod", "Код"}, {"KodK", "КодК"}, {"IP1", "IP34"}, {"Z1", "1234"},
                                           {"S1", "12.03.2014"}, {"Kod1", "1"}, {"kodK1", "1"}, {"numM1", "1"}})
    EXPECT_EQ(inf->FieldByName(QString::fromLatin1(c.Field))->GetAsString(), QString::fromUtf8(c.Text)) << c.Field;
  const String type = inf->FieldByName(QStringLiteral("F1"))->GetAsString();
  // Guards the index below: the designation must have at least four characters before character
  // index 3 is read.
  ASSERT_GE(type.size(), 4);
  EXPECT_EQ(type[3], QChar(0x041A)) << "a cathodic station's designation: its fourth letter is К";
}

TEST(SettingsForms, WriteButtonsAreRedAndReadButtonsGreen) {
  TSettingsWindows w;
  struct TCase {
    const char* Button;
    const char* Caption;
    TColor Color;
  };
  // Write buttons are red, read buttons green, the two create buttons purple and the exit button
  // black. Captions are compared exactly, so the doubled space in one write caption must stay.
  const std::vector<TCase> cases = {
      {"BitBtn1", "Записать", clRed},   {"BitBtn10", "Считать", clGreen}, {"BitBtn2", "Записать", clRed},
      {"BitBtn15", "Считать", clGreen}, {"BitBtn3", "Записать", clRed},   {"BitBtn13", "Считать", clGreen},
      {"BitBtn4", "Записать", clRed},   {"BitBtn14", "Считать", clGreen}, {"BitBtn5", "Записать", clRed},
      {"BitBtn17", "Считать", clGreen}, {"BitBtn6", "Записать", clRed},   {"BitBtn18", "Считать", clGreen},
      {"BitBtn7", "Записать", clRed},   {"BitBtn16", "Считать", clGreen}, {"BitBtn19", "Записать", clRed},
      {"BitBtn22", "Считать", clGreen}, {"BitBtn20", "Записать", clRed},  {"BitBtn21", "Считать", clGreen},
      {"BitBtn25", "Записать", clRed},  {"BitBtn26", "Считать", clGreen}, {"BitBtn28", "Записать", clRed},
      {"BitBtn27", "Считать", clGreen}, {"BitBtn30", "Записать", clRed},  {"BitBtn29", "Считать", clGreen},
      {"BitBtn32", "Создать", clPurple}, {"BitBtn31", "Создать", clPurple},
      {"BitBtn9", "Считать FLASH", clGreen}, {"BitBtn8", "Записать  FLASH", clRed},
      {"BitBtn24", "Записать зав. уст.", clRed}, {"BitBtn12", "Записать в БД", clRed},
      {"BitBtn11", "Считать прототип из БД", clGreen}, {"BitBtn23", "Выход", clBlack},
  };
  for (const TCase& c : cases) {
    TBitBtn* b = Find<TBitBtn>(w.Flash.get(), c.Button);
    // A lookup that fails stops the loop at that button.
    ASSERT_NE(b, nullptr) << c.Button;
    EXPECT_EQ(b->GetCaption(), QString::fromUtf8(c.Caption)) << c.Button;
    EXPECT_EQ(b->GetFont()->GetColor(), c.Color) << c.Button;
  }
}

TEST(SettingsForms, AccessLevelCutsTheFactorySideOff) {
  TSettingsWindows w;
  // 1015 is the width from the form resource, before any access level is applied.
  EXPECT_EQ(w.Flash->GetWidth(), 1015) << "created at level 0";
  for (int level : {1, 2}) {
    // Levels 1 and 2 both narrow the window to 757.
    w.Flash->ApplyAccessWidth(level);
    EXPECT_EQ(w.Flash->GetWidth(), 757) << level;
    // Nothing of the factory side is left inside the window.
    for (const char* name : {"BitBtn19", "BitBtn20", "BitBtn24", "BitBtn25", "BitBtn12", "BitBtn30"}) {
      TBitBtn* b = Find<TBitBtn>(w.Flash.get(), name);
      // A left edge at or beyond the client width means the button lies wholly outside the visible
      // area.
      EXPECT_GE(b->GetLeft(), w.Flash->GetClientWidth()) << name;
    }
    // The last status panel (checksum failures, the completion texts) still starts well inside it.
    TStatusPanels* panels = w.Flash->StatusBar1->GetPanels();
    int lastLeft = 0;
    // The last panel's left edge is the sum of the widths before it. With five panels left at 200
    // that would be 800, and 800 + 200 exceeds a client width under 757, so narrowing must also
    // shrink the earlier panels.
    for (int i = 0; i + 1 < panels->GetCount(); ++i) lastLeft += panels->GetItem(i)->GetWidth();
    EXPECT_LE(lastLeft + 200, w.Flash->GetClientWidth()) << level;
  }
  // Going back to level 0 must undo both the width and the panel shrinking.
  w.Flash->ApplyAccessWidth(0);
  EXPECT_EQ(w.Flash->GetWidth(), 1015);
  for (int i = 0; i < w.Flash->StatusBar1->GetPanels()->GetCount(); ++i)
    EXPECT_EQ(w.Flash->StatusBar1->GetPanels()->GetItem(i)->GetWidth(), 200) << "the form's panels back at level 0";
}

TEST(SettingsForms, GridsShowTheirTablesInRowPanels) {
  TSettingsWindows w;
  struct TCase {
    const char* Grid;
    const char* Table;
    bool Hints;
  };
  // Hints is true exactly for the grids that get a data-hint handler, as the hint test below
  // confirms.
  for (const TCase& c : std::vector<TCase>{{"gKorIzm", "mtKorIzm", true},   {"gKorIzm2", "mtKorIzm2", false},
                                           {"gParReg", "mtParReg", true},   {"gParZ", "mtParZ", true},
                                           {"gCEE", "mtCEE", true},         {"gPrr", "mtPrr", true},
                                           {"VAZideRu1", "mtKfVU", false},  {"gParT", "mtParT", true},
                                           {"VAZideRu3", "mtInf", false}}) {
    TVAZideRu* g = GridOf(w.Flash.get(), c.Grid);
    ASSERT_NE(g->GetDataSource(), nullptr) << c.Grid;
    // The grid must be bound through its data source to the table of the same pair, not just to
    // some table.
    EXPECT_EQ(g->GetDataSource()->GetDataSet(), TableOf(w.Flash.get(), c.Table)) << c.Grid;
    EXPECT_TRUE(g->GetRowPanel()->GetActive()) << c.Grid;
    EXPECT_EQ(g->GetShowHint(), c.Hints) << c.Grid;
    EXPECT_TRUE(g->GetOptions().Contains(dgEditing)) << c.Grid;
  }
  // Parameter k stands in line k-1, its name column (cl3DLight) first in the collection.
  TDBGridColumnsEh* cols = w.Flash->gKorIzm->GetColumns();
  ASSERT_EQ(cols->GetCount(), 14);
  for (int k = 1; k <= 7; ++k) {
    EXPECT_EQ(cols->GetColumn(k - 1)->GetFieldName(), QStringLiteral("N%1").arg(k));
    EXPECT_EQ(cols->GetColumn(k - 1)->GetColor(), cl3DLight);
    EXPECT_EQ(cols->GetColumn(k - 1)->GetInRowLinePos(), k - 1);
    EXPECT_EQ(cols->GetColumn(k + 6)->GetFieldName(), QStringLiteral("Z%1").arg(k));
    EXPECT_EQ(cols->GetColumn(k + 6)->GetInRowLinePos(), k - 1);
    EXPECT_EQ(cols->GetColumn(k + 6)->GetDisplayFormat(), QStringLiteral("0.#####"));
  }
  TDBGridColumnsEh* kf = w.Flash->VAZideRu1->GetColumns();
  // These are the display formats of the fifth to eighth columns of VAZideRu1, in column order.
  const char* formats[] = {"0.#######", "0.#######", "0.##########", "0.##"};
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(kf->GetColumn(4 + k)->GetDisplayFormat(), QString::fromLatin1(formats[k]));
}

TEST(SettingsForms, HintsShowTheHintColumnOfTheNameUnderTheMouse) {
  TSettingsWindows w;
  TMemTableEh* kor = w.Flash->mtKorIzm;
  TMemTableEh* parT = w.Flash->mtParT;
  // Each table is edited, filled and posted, so the handlers read committed values.
  kor->Edit();
  for (int k = 1; k <= 7; ++k)
    kor->FieldByName(QStringLiteral("H%1").arg(k))->SetAsString(QStringLiteral("hint %1").arg(k));
  kor->Post();
  parT->Edit();
  for (int k = 1; k <= 5; ++k)
    parT->FieldByName(QStringLiteral("H%1").arg(k))->SetAsString(QStringLiteral("sensor %1").arg(k - 1));
  parT->Post();
  struct TCase {
    const char* Grid;
    int Column;
    const char* Hint;  // empty: no hint
  };
  // In gKorIzm column c shows H(c+1), so column 2 shows "hint 3", and columns 7 and 9 are Z value
  // columns with no hint. In gParT column c shows "sensor c−1", and column 6 lies past H5. gCEE's
  // H1 was never set.
  const std::vector<TCase> cases = {
      {"gKorIzm", 0, "hint 1"}, {"gKorIzm", 2, "hint 3"}, {"gKorIzm", 6, "hint 7"},
      {"gKorIzm", 7, ""},      {"gKorIzm", 9, ""},          // value columns
      {"gParT", 0, ""},        {"gParT", 1, "sensor 0"}, {"gParT", 5, "sensor 4"}, {"gParT", 6, ""},
      {"gCEE", 0, ""},         // an empty hint column shows nothing
  };
  for (const TCase& c : cases) {
    TVAZideRu* g = GridOf(w.Flash.get(), c.Grid);
    ASSERT_TRUE(g->OnDataHintShow) << c.Grid;
    TVAZideRuDataHintParams params;
    // The string and the processed flag are preset so the test sees the handler overwrite both: a
    // column without a hint must clear the string and set processed to false.
    params.HintStr = QStringLiteral("left over");
    bool processed = true;
    g->OnDataHintShow(g, TPoint{}, TGridCoord{}, TPoint{}, g->GetColumns()->GetColumn(c.Column), params, processed);
    EXPECT_EQ(params.HintStr, QString::fromLatin1(c.Hint)) << c.Grid << " column " << c.Column;
    EXPECT_EQ(processed, *c.Hint != 0) << c.Grid << " column " << c.Column;
    // The maximum width and the timeout are set on every call, whether a hint is shown or not.
    EXPECT_EQ(params.HintMaxWidth, 800);
    EXPECT_EQ(params.HideTimeout, 20000);
  }
  // The grids with ShowHint off have no handler at all.
  for (const char* quiet : {"gKorIzm2", "VAZideRu1", "VAZideRu3"})
    EXPECT_FALSE(GridOf(w.Flash.get(), quiet)->OnDataHintShow) << quiet;
}

// The mouse resting on a name in a row-panel grid of the window shows that line's hint.
TEST(SettingsForms, TheMouseOnANameLineShowsThatLinesHint) {
  TSettingsWindows w;
  // Showing the window and processing events gives the grids the real geometry that CellRect and
  // the row-panel cell offsets depend on.
  w.Flash->Show();
  QApplication::processEvents();
  TMemTableEh* parReg = w.Flash->mtParReg;
  TMemTableEh* parT = w.Flash->mtParT;
  parReg->Edit();
  for (int k = 1; k <= 11; ++k)
    parReg->FieldByName(QStringLiteral("H%1").arg(k))->SetAsString(QStringLiteral("regulator %1").arg(k));
  parReg->Post();
  parT->Edit();
  for (int k = 1; k <= 5; ++k)
    parT->FieldByName(QStringLiteral("H%1").arg(k))->SetAsString(QStringLiteral("sensor %1").arg(k - 1));
  parT->Post();
  struct TCase {
    const char* Grid;
    const char* Field;  // the name column under the mouse
    const char* Hint;
  };
  // gParReg's name N(k) shows H(k), but gParT's name N(k) shows H(k−1). So N2 shows "sensor 0"
  // from H1, and N1 has no hint.
  const std::vector<TCase> cases = {
      {"gParReg", "N1", "regulator 1"}, {"gParReg", "N4", "regulator 4"}, {"gParReg", "N11", "regulator 11"},
      {"gParT", "N1", ""},              {"gParT", "N2", "sensor 0"},      {"gParT", "N6", "sensor 4"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Grid) + " " + c.Field);
    TVAZideRu* g = GridOf(w.Flash.get(), c.Grid);
    TColumnEh* column = nullptr;
    // The column is found by its field name, not by its index.
    for (int i = 0; i < g->GetColumns()->GetCount(); ++i)
      if (g->GetColumns()->GetColumn(i)->GetFieldName() == QLatin1String(c.Field))
        column = g->GetColumns()->GetColumn(i);
    ASSERT_NE(column, nullptr);
    const TRowPanelCellEh& place = column->GetRowPanelCell();
    // This is the rectangle of the first data row, right of the indicator and below the titles.
    // The row-panel cell offsets are measured from it.
    const TRect row = g->CellRect(g->GetIndicatorOffset(), g->GetTopDataOffset());
    THintInfo info;
    info.HintControl = g;
    // The point is 3 pixels inside the name cell's data area, so it lands on that column and not
    // on a neighbour.
    info.CursorPos = TPoint(row.Left + place.DataLeft + 3, row.Top + place.CellTop + 3);
    // The hint message is sent directly with the filled info, so no mouse movement or hint delay
    // is needed. The grid writes the text into info.HintStr.
    g->Perform(CM_HINTSHOW, 0, LPARAM(&info));
    EXPECT_EQ(info.HintStr, QString::fromLatin1(c.Hint));
  }
}

TEST(SettingsForms, ServiceWindowsDeclareTheirComponents) {
  TSettingsWindows w;
  ExpectComponents(w.DatT.get(), {{"gParamDat", "TVAZideRu"}, {"gDatchik", "TVAZideRu"}, {"gKodDatTem", "TVAZideRu"},
                                  {"BitBtn31", "TBitBtn"}, {"BitBtn11", "TBitBtn"}, {"BitBtn20", "TBitBtn"},
                                  {"BitBtn13", "TBitBtn"}, {"BitBtn2", "TBitBtn"}, {"BitBtn3", "TBitBtn"},
                                  {"BitBtn23", "TBitBtn"}, {"StatusBar1", "TStatusBar"}});
  EXPECT_EQ(w.DatT->GetCaption(), QString::fromUtf8("Параметры датчиков температуры"));
  EXPECT_EQ(w.DatT->StatusBar1->GetPanels()->GetCount(), 5);
  TDBGridColumnsEh* codes = w.DatT->gKodDatTem->GetColumns();
  // gKodDatTem has exactly four columns, and their titles are compared in order.
  ASSERT_EQ(codes->GetCount(), 4);
  const char* titles[] = {"Адрес", "Код", "Ошибки", "Датчик"};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(codes->GetColumn(i)->GetTitle()->GetCaption(), QString::fromUtf8(titles[i]));

  std::vector<TComponentCase> rest = {{"gTyp", "TVAZideRu"}, {"dsProt", "TDataSource"}, {"cbEn", "TCheckBox"},
                                      {"Panel1", "TPanel"},  {"BitBtn19", "TBitBtn"},    {"BitBtn1", "TBitBtn"},
                                      {"BitBtn2", "TBitBtn"}, {"BitBtn3", "TBitBtn"},    {"Button1", "TButton"}};
  ExpectComponents(w.Rest.get(), rest);
  EXPECT_EQ(w.Rest->GetCaption(), QString::fromUtf8("Восстановление технологических установок"));
  // In the restore window the enabling box starts checked, while each of the 16 block boxes below
  // starts unchecked.
  EXPECT_TRUE(w.Rest->cbEn->GetChecked());
  const char* boxes[] = {"Коррекция измерителей", "Параметры регуляторов", "Параметры датчиков температур",
                         "Параметры защит", "Параметры прерывестого режима", "Режима синхронизации",
                         "Параметры счетчика  электроэнергии", "Коррекции измерителей заводские",
                         "Коэффициенты верхнего уровня", "Информация о станции", "Информация о  модуле1",
                         "Информация о модуле 2", "Параметры датчика температуры 1", "Параметры датчика температуры 2",
                         "Параметры датчика температуры 3", "Параметры датчика температуры 4"};
  for (int i = 0; i < 16; ++i) {
    // Each box is looked up by a single-bit mask, from 1u << 0 to 1u << 15. For example, i = 3
    // gives mask 8 and the fourth caption.
    TCheckBox* box = w.Rest->BlockBox(1u << i);
    EXPECT_EQ(box->GetCaption(), QString::fromUtf8(boxes[i])) << (1u << i);
    EXPECT_EQ(box->GetParent()->GetName(), QStringLiteral("Panel1"));
    EXPECT_FALSE(box->GetChecked());
  }

  ExpectComponents(w.NumDT.get(), {{"eNumSt", "TDBNumberEditEh"}, {"eNumM1", "TDBNumberEditEh"},
                                   {"eNumM2", "TDBNumberEditEh"}, {"eDTSt", "TDBDateTimeEditEh"},
                                   {"eDTM1", "TDBDateTimeEditEh"}, {"eDTM2", "TDBDateTimeEditEh"},
                                   {"BitBtn9", "TBitBtn"}, {"BitBtn2", "TBitBtn"}, {"BitBtn1", "TBitBtn"}});
  EXPECT_EQ(w.NumDT->GetCaption(), QString::fromUtf8("Ввод информации о станции"));
  // Unlike the settings window, the three service windows stay hidden at creation.
  for (TForm* hidden : {static_cast<TForm*>(w.DatT.get()), static_cast<TForm*>(w.Rest.get()),
                        static_cast<TForm*>(w.NumDT.get())})
    EXPECT_FALSE(hidden->GetVisible()) << hidden->GetName().toStdString();
}

}  // namespace
