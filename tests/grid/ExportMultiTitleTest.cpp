// Multi-level column titles ("Group|Caption") in the HTML and RTF exports: a title over several
// columns is one merged cell (COLSPAN in HTML, inner borders left out in RTF), and a single-level
// caption beside it reaches down through every level (ROWSPAN).
#include "VAZideRuTestSupport.h"
#include "grid/services/VAZideRuImpExp.h"
#include "system/Codec1251.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Builds three columns: the first two share the group "Группа" under the captions "Код" and "Имя",
// and "Цена" has one level only. Multi-level titles are switched on before the one-record table is
// attached. processEvents then lets pending grid events run before any test exports.
struct MultiTitleFixture : GridFixture {
  void SetUp() override {
    GridFixture::SetUp();
    const std::pair<const char*, const char*> columns[] = {
        {"Id", "Группа|Код"}, {"Name", "Группа|Имя"}, {"Price", "Цена"}};
    for (const auto& [field, caption] : columns) {
      TColumnEh* column = Grid->GetColumns()->Add();
      column->SetFieldName(QString::fromUtf8(field));
      column->GetTitle()->SetCaption(QString::fromUtf8(caption));
      column->SetWidth(80);
    }
    Grid->SetUseMultiTitle(true);
    Attach(MakeGridTable(1));
    QApplication::processEvents();
  }
  // Exports to a local memory stream and copies its bytes out before the stream goes out of scope.
  // The true argument asks for the whole grid rather than the current selection.
  QByteArray Export(TVAZideRuExport& exporter) {
    TMemoryStream stream;
    exporter.SetVAZideRu(Grid);
    exporter.ExportToStream(&stream, true);
    return QByteArray(static_cast<const char*>(stream.Memory()), int(stream.GetSize()));
  }
};

TEST_F(MultiTitleFixture, HtmlWritesAGroupTitleAsOneCellOverItsColumns) {
  TVAZideRuExportAsHTML html;
  String text = Cp1251ToString(Export(html));
  // Font tags are stripped so that the comparison covers only the table structure and the texts.
  text.remove(QRegularExpression(QStringLiteral("<FONT[^>]*>|</FONT>")));
  // The title block runs from the first row up to the row that opens the first data record. That
  // record is found by its BGCOLOR, then by searching backwards for its <TR>.
  const int from = text.indexOf(QStringLiteral("<TR>"));
  const int dataRow = text.indexOf(QStringLiteral("BGCOLOR=#"), from);
  ASSERT_GE(from, 0);
  const String titles = text.mid(from, text.lastIndexOf(QStringLiteral("<TR>"), dataRow) - from);
  // The group cell spans both of its columns (COLSPAN 2) and "Цена" spans both title rows (ROWSPAN
  // 2). So the second row holds just two cells, and only these lowest-level cells carry WIDTH=80.
  EXPECT_EQ(titles, QString::fromUtf8("<TR>\r\n"
                                      "  <TD ALIGN=\"CENTER\" COLSPAN = \"2\">Группа</TD>\r\n"
                                      "  <TD ALIGN=\"CENTER\" ROWSPAN = \"2\">Цена</TD>\r\n"
                                      "</TR>\r\n"
                                      "<TR>\r\n"
                                      "  <TD WIDTH=80 ALIGN=\"CENTER\">Код</TD>\r\n"
                                      "  <TD WIDTH=80 ALIGN=\"CENTER\">Имя</TD>\r\n"
                                      "</TR>\r\n"));
}

/// Per title row: each cell's borders ("l", "t", "b", "r" in the order written) and its text.
struct TRtfRow {
  QStringList Borders;
  QStringList Texts;
};

// Reads the first `rows` table rows of the RTF, each search starting where the previous row ended.
// The cell definitions lie between \trowd and {\trrh0 and are split at \clshdng. Each piece gives
// its border letters in the fixed order l, t, b, r. The texts are read between {\trrh0 and \row}.
std::vector<TRtfRow> RtfTitleRows(const QByteArray& rtf, int rows) {
  std::vector<TRtfRow> out;
  const String text = QString::fromLatin1(rtf);
  int at = 0;
  for (int r = 0; r < rows; ++r) {
    at = text.indexOf(QStringLiteral("\\trowd"), at);
    const int cellsAt = text.indexOf(QStringLiteral("{\\trrh0"), at);
    const int end = text.indexOf(QStringLiteral("\\row}"), cellsAt);
    TRtfRow row;
    for (const String& cell : text.mid(at, cellsAt - at).split(QStringLiteral("\\clshdng"))) {
      // A piece that closes a cell (\cellx) without any border keyword gives no entry. Other
      // border-less pieces, such as the text before the first \clshdng, give an empty string that
      // is removed below.
      if (cell.contains(QStringLiteral("\\cellx")) && !cell.contains(QStringLiteral("\\clbrdr"))) continue;
      String edges;
      for (const char* e : {"l", "t", "b", "r"})
        if (cell.contains(QStringLiteral("\\clbrdr") + QLatin1String(e))) edges += QLatin1String(e);
      row.Borders.append(edges);
    }
    row.Borders.removeAll(String());
    // Captures what follows the first space after \qc up to \cell}. This is the cell's text once
    // its formatting words are passed, and it is empty for a cell covered by a merge.
    static const QRegularExpression kCell(QStringLiteral("\\\\pard\\\\intbl\\{\\\\qc.*? (.*?)\\\\cell\\}"));
    for (auto m = kCell.globalMatch(text.mid(cellsAt, end - cellsAt)); m.hasNext();)
      row.Texts.append(m.next().captured(1));
    out.push_back(row);
    at = end;
  }
  return out;
}

TEST_F(MultiTitleFixture, RtfLeavesOutTheBordersInsideAMergedTitle) {
  // Latin captions keep the RTF text readable here; the Cyrillic escapes are tested elsewhere.
  const char* captions[] = {"Group|Code", "Group|Name", "Price"};
  for (int i = 0; i < 3; ++i)
    Grid->GetColumns()->GetColumn(i)->GetTitle()->SetCaption(QString::fromLatin1(captions[i]));
  QApplication::processEvents();
  TVAZideRuExportAsRTF rtf;
  const std::vector<TRtfRow> rows = RtfTitleRows(Export(rtf), 2);
  ASSERT_EQ(rows.size(), 2u);
  // In row 0, "Group" is drawn as two cells: "ltb" has no right edge and "tbr" has no left edge,
  // so no border runs inside the merged title. "Price" ("ltr") has no bottom edge because it
  // continues into row 1.
  EXPECT_EQ(rows[0].Borders, QStringList({QStringLiteral("ltb"), QStringLiteral("tbr"), QStringLiteral("ltr")}));
  EXPECT_EQ(rows[0].Texts, QStringList({QStringLiteral("Group"), QString(), QStringLiteral("Price")}));
  // In row 1, "Code" and "Name" are fully bordered, and the continuation of "Price" ("lbr") has no
  // top edge and no text.
  EXPECT_EQ(rows[1].Borders, QStringList({QStringLiteral("ltbr"), QStringLiteral("ltbr"), QStringLiteral("lbr")}));
  EXPECT_EQ(rows[1].Texts, QStringList({QStringLiteral("Code"), QStringLiteral("Name"), QString()}));
}

// With multi-level titles off, the caption is written as one text that still holds the "|", and no
// cell is merged.
TEST_F(MultiTitleFixture, WithoutMultiLevelTitlesTheCaptionsStandAsTheyAre) {
  Grid->SetUseMultiTitle(false);
  QApplication::processEvents();
  TVAZideRuExportAsHTML html;
  const String text = Cp1251ToString(Export(html));
  EXPECT_TRUE(text.contains(QString::fromUtf8("Группа|Код</FONT></TD>"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("COLSPAN")));
}

}  // namespace
