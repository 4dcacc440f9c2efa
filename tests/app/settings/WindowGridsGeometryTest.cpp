// Every grid of every program window, laid out as the window shows it: all lines of a one-record
// row panel lie above any scroll bar, and a horizontal scroll bar shows only where the window's
// form left room for it; otherwise every column is wholly in sight. List grids show all their
// columns. The main window's sixteen fault flags are all in sight when all are raised.
#include "RestTestSupport.h"
#include "app/Main1.h"
#include "db/Fields.h"
#include "ui/Graphics.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace {

class WindowGridsGeometryTest : public TRestFixture {
protected:
  // Shows the window and has each grid decide its scroll bars, as the first paint on a screen does.
  void ShowLaidOut(TForm* form, const std::vector<const char*>& grids) {
    form->Show();
    for (const char* name : grids) {
      TVAZideRu* g = GridOf(form, name);
      ASSERT_NE(g, nullptr) << name;
      g->UpdateScrollRange();
    }
    QApplication::processEvents();
  }
  // The texts of the first rows of a list grid fit their columns.
  static void ExpectTextsFit(TVAZideRu* g) {
    TDataSet* data = g->GetDataSource()->GetDataSet();
    TCanvas* canvas = g->GetCanvas();
    data->First();
    for (int row = 0; row < 30 && !data->GetEOF(); ++row, data->Next())
      for (int i = 0; i < g->GetColumns()->GetCount(); ++i) {
        TColumnEh* c = g->GetColumns()->GetColumn(i);
        canvas->GetFont()->Assign(c->GetFont());
        EXPECT_LE(canvas->TextWidth(c->DisplayText()) + 4, c->GetWidth()) << c->DisplayText().toStdString();
      }
    data->First();
  }
};

TEST_F(WindowGridsGeometryTest, EveryGridShowsItsWholeTable) {
  FMain->FillTableCaptions();
  struct TWindow {
    TForm* Form;
    std::vector<const char*> Grids;
  };
  const std::vector<TWindow> windows = {
      {FMain, {"gMon", "dbDT", "dbErr", "gDop", "gACP", "gReg"}},
      {FWindows->Flash.get(),
       {"gKorIzm", "gKorIzm2", "gParReg", "gParZ", "gCEE", "gPrr", "VAZideRu1", "gParT", "VAZideRu3"}},
      {FWindows->DatT.get(), {"gParamDat", "gDatchik", "gKodDatTem"}},
      {FWindows->Rest.get(), {"gTyp"}},
  };
  // The station and module grid's form leaves room below its panel for a scroll bar.
  const String plannedBar = QStringLiteral("VAZideRu3");
  for (const TWindow& w : windows) {
    ShowLaidOut(w.Form, w.Grids);
    for (const char* name : w.Grids) {
      SCOPED_TRACE(w.Form->GetName().toStdString() + "." + name);
      TVAZideRu* g = GridOf(w.Form, name);
      const bool bar = g->ScrollBarVisible(SB_HORZ);
      if (!g->GetRowPanel()->GetActive()) {
        EXPECT_FALSE(bar) << "a list grid shows all its columns";
        EXPECT_GE(g->GetClientWidth(), g->GetGridWidth());
        ExpectTextsFit(g);
        continue;
      }
      EXPECT_EQ(bar, g->GetName() == plannedBar);
      const TRect row = g->CellRect(g->GetIndicatorOffset(), g->GetTopDataOffset());
      TDBGridColumnsEh* columns = g->GetColumns();
      for (int i = 0; i < columns->GetCount(); ++i) {
        TColumnEh* c = columns->GetColumn(i);
        if (!c->GetVisible()) continue;
        const TRowPanelCellEh& place = c->GetRowPanelCell();
        EXPECT_LE(row.Top + place.CellTop + place.CellHeight, g->GetClientHeight()) << c->GetFieldName().toStdString();
        if (!bar)
          EXPECT_LE(row.Left + place.CellLeft + place.CellWidth, g->GetClientWidth())
              << c->GetFieldName().toStdString();
      }
    }
  }
}

// The captions the main window's panels show fit the columns its form gives them: the platform's
// fonts measure texts as the forms' own font does.
TEST_F(WindowGridsGeometryTest, MainWindowCaptionsFitTheirColumns) {
  FMain->FillTableCaptions();
  ShowLaidOut(FMain, {"gMon", "dbDT", "dbErr", "gDop", "gACP", "gReg"});
  int captions = 0;
  for (TVAZideRu* g : {FMain->gMon, FMain->dbDT, FMain->dbErr, FMain->gDop, FMain->gACP, FMain->gReg}) {
    TDBGridColumnsEh* columns = g->GetColumns();
    for (int i = 0; i < columns->GetCount(); ++i) {
      TColumnEh* c = columns->GetColumn(i);
      TField* field = c->GetField();
      if (!c->GetVisible() || field == nullptr || field->GetDataType() != ftString) continue;
      const String text = c->DisplayText();
      if (text.size() < 2) continue;  // the fault marks
      ++captions;
      TCanvas* canvas = g->GetCanvas();
      canvas->GetFont()->Assign(c->GetFont());
      EXPECT_LE(canvas->TextWidth(text) + 4, c->GetRowPanelCell().DataWidth)
          << g->GetName().toStdString() << " " << text.toStdString();
    }
  }
  EXPECT_GT(captions, 40);
}

// The parameter names of the settings window's correction grids are read whole in the name
// column the form gives them; the narrower factory copy is the one that cuts first.
TEST_F(WindowGridsGeometryTest, CorrectionNamesFitTheirColumns) {
  ShowLaidOut(FWindows->Flash.get(), {"gKorIzm", "gKorIzm2"});
  for (const char* name : {"gKorIzm", "gKorIzm2"}) {
    TVAZideRu* g = GridOf(FWindows->Flash.get(), name);
    TDBGridColumnsEh* columns = g->GetColumns();
    int names = 0;
    for (int i = 0; i < columns->GetCount(); ++i) {
      TColumnEh* c = columns->GetColumn(i);
      if (!c->GetFieldName().startsWith(QLatin1Char('N'))) continue;
      const String text = c->DisplayText();
      ASSERT_FALSE(text.isEmpty()) << name << " " << c->GetFieldName().toStdString();
      ++names;
      TCanvas* canvas = g->GetCanvas();
      canvas->GetFont()->Assign(c->GetFont());
      EXPECT_LE(canvas->TextWidth(text) + 4, c->GetRowPanelCell().DataWidth) << name << " " << text.toStdString();
    }
    EXPECT_EQ(names, 7) << name;
  }
}

// The captions the settings window gives its grids (the station and module grid's headings and
// unit names, the sensor grid's headings, the upper-level coefficients' names) are read whole in
// the columns its form gives them.
TEST_F(WindowGridsGeometryTest, SettingsWindowCaptionsFitTheirColumns) {
  TFFlash* flash = FWindows->Flash.get();
  ShowLaidOut(flash, {"VAZideRu3", "gParT", "VAZideRu1"});
  struct TCaptionColumns {
    const char* Grid;
    std::vector<const char*> Fields;
  } grids[] = {
      {"VAZideRu3", {"Typ", "Num", "DT", "IP", "NumM", "Kod", "KodK", "N1", "N2", "N3"}},
      {"gParT", {"NOn", "NOff", "NEnb", "NEnbZ"}},
      {"VAZideRu1", {"N1", "N2", "N3", "N4"}},
  };
  for (const TCaptionColumns& c : grids) {
    TVAZideRu* g = GridOf(flash, c.Grid);
    ASSERT_NE(g, nullptr) << c.Grid;
    for (const char* field : c.Fields) {
      TColumnEh* column = nullptr;
      for (int i = 0; i < g->GetColumns()->GetCount(); ++i)
        if (g->GetColumns()->GetColumn(i)->GetFieldName() == QLatin1String(field))
          column = g->GetColumns()->GetColumn(i);
      ASSERT_NE(column, nullptr) << c.Grid << " " << field;
      const String text = column->DisplayText();
      ASSERT_FALSE(text.isEmpty()) << c.Grid << " " << field;
      // The text the window set, not cut by its field.
      if (std::string(field) == "DT") EXPECT_EQ(text, String::fromUtf8("Дата изгот."));
      TCanvas* canvas = g->GetCanvas();
      canvas->GetFont()->Assign(column->GetFont());
      EXPECT_LE(canvas->TextWidth(text) + 4, column->GetRowPanelCell().DataWidth)
          << c.Grid << " " << field << " " << text.toStdString();
    }
  }
}

TEST_F(WindowGridsGeometryTest, AllSixteenFaultFlagsAreInSight) {
  FMain->FillTableCaptions();
  const char* flags[] = {"Prr",    "Prr1",   "Prr2",       "Prr3",   "Prr4", "DatT",   "KontrP", "Peregrev",
                         "ObrivN", "Peregruzka", "ObrivP", "ZSVZ", "KontrT", "ObrivV", "KSTU",   "BezopR"};
  TMemTableEh* err = FMain->mtErr;
  err->Edit();
  for (const char* f : flags) err->FieldByName(QString::fromLatin1(f))->SetAsString(QStringLiteral("X"));
  err->Post();
  ShowLaidOut(FMain, {"dbErr"});
  TVAZideRu* g = FMain->dbErr;
  const QImage image = g->WidgetIfAllocated()->grab().toImage();
  const TRect row = g->CellRect(0, g->GetTopDataOffset());
  const QPoint origin = g->WidgetIfAllocated()->rect().topLeft() +
                        QPoint((g->GetWidth() - g->GetClientWidth()) / 2, (g->GetHeight() - g->GetClientHeight()) / 2);
  int marks = 0;
  for (const char* f : flags) {
    TColumnEh* column = nullptr;
    for (int i = 0; i < g->GetColumns()->GetCount(); ++i)
      if (g->GetColumns()->GetColumn(i)->GetFieldName() == QLatin1String(f)) column = g->GetColumns()->GetColumn(i);
    ASSERT_NE(column, nullptr) << f;
    const TRowPanelCellEh& place = column->GetRowPanelCell();
    // Red pixels of the mark inside the part of the cell that is in sight.
    int red = 0;
    for (int y = row.Top + place.CellTop; y < row.Top + place.CellTop + place.CellHeight; ++y)
      for (int x = row.Left + place.DataLeft; x < std::min(row.Left + place.DataLeft + place.DataWidth, g->GetClientWidth());
           ++x) {
        if (y >= g->GetClientHeight()) continue;
        const QColor p = image.pixelColor(origin + QPoint(x, y));
        if (p.red() > 160 && p.green() < 90 && p.blue() < 90) ++red;
      }
    EXPECT_GT(red, 4) << f;
    marks += red > 4 ? 1 : 0;
  }
  EXPECT_EQ(marks, 16);
}

}  // namespace
