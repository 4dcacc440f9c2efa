// The HTML export: an HTML 3.2 document holding one table with the grid's column widths,
// alignments, colours and fonts. The head declares windows-1251, the code page its texts are
// written in, so that browsers and other readers show Cyrillic texts as they are.
#include "VAZideRuImpExp.h"

#include "system/Codec1251.h"
#include "system/Colors.h"
#include "ui/Graphics.h"

namespace {

String AlignmentWord(TAlignment alignment) {
  switch (alignment) {
    case taRightJustify: return QStringLiteral("RIGHT");
    case taCenter: return QStringLiteral("CENTER");
    // Any alignment other than right or centre, left included, gives LEFT.
    default: return QStringLiteral("LEFT");
  }
}

String ColorText(TColor color) {
  // clNone is written as black; other colours, system colours included, are resolved to RGB first,
  // so pure red gives FF0000.
  if (color == clNone) return QStringLiteral("000000");
  const TColorRef rgb = ColorToRGB(color);
  return QString::asprintf("%02X%02X%02X", GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

String Escaped(const String& text) {
  // An empty text becomes a non-breaking space so the table cell is not empty; the ampersand is
  // replaced first so the entities added after it are not escaped again.
  if (text.isEmpty()) return QStringLiteral("&nbsp;");
  String result = text;
  result.replace(QLatin1Char('&'), QLatin1String("&amp;"));
  result.replace(QLatin1Char('<'), QLatin1String("&lt;"));
  result.replace(QLatin1Char('>'), QLatin1String("&gt;"));
  result.replace(QLatin1Char('"'), QLatin1String("&quot;"));
  return result;
}

const String kQuote = QStringLiteral("\"");

}  // namespace

// Every piece is encoded to windows-1251, the charset the head declares.
void TVAZideRuExportAsHTML::Put(const String& text) { WriteBytes(StringToCp1251(text)); }

// Lines end with CR LF.
void TVAZideRuExportAsHTML::PutL(const String& text) { Put(text + QStringLiteral("\r\n")); }

String TVAZideRuExportAsHTML::FormattedText(TFont* font, const String& text) const {
  // The two arrays run in parallel: tag i is written for style i.
  static const TFontStyle kStyles[] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};
  static const char* const kTags[] = {"B", "I", "U", "STRIKE"};
  String result = QStringLiteral("<FONT STYLE=\"font-family: ") + font->GetName() + QStringLiteral("; font-size: ") +
                  QString::number(font->GetSize()) + QStringLiteral("pt; color: #") + ColorText(font->GetColor()) +
                  QStringLiteral("\">");
  for (int i = 0; i < 4; ++i)
    if (font->GetStyle().Contains(kStyles[i])) result += QStringLiteral("<%1>").arg(QLatin1String(kTags[i]));
  // Only the cell text is escaped; the font name and tags are written as they are.
  result += Escaped(text);
  for (int i = 0; i < 4; ++i)
    if (font->GetStyle().Contains(kStyles[i])) result += QStringLiteral("</%1>").arg(QLatin1String(kTags[i]));
  return result + QStringLiteral("</FONT>");
}

void TVAZideRuExportAsHTML::WritePrefix() {
  TCustomVAZideRu* grid = GetVAZideRu();
  PutL(QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">"));
  PutL(QStringLiteral("<html>"));
  PutL(QStringLiteral("<head>"));
  PutL(QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1251\">"));
  PutL(QStringLiteral("<title>"));
  PutL(grid->GetName());
  PutL(QStringLiteral("</title>"));
  PutL(QStringLiteral("</head>"));
  PutL(QStringLiteral("<body>"));
  String border;
  const TDBGridOptions options = grid->GetOptions();
  // Without grid lines the table has no border or spacing; with lines, a 3D grid gets a border of
  // 1 and a flat one a spacing of 1, through which the table's background shows as lines.
  if (!options.Contains(dgColLines) && !options.Contains(dgRowLines))
    border = QStringLiteral("BORDER=0 CELLSPACING=0 CELLPADDING=");
  else if (grid->GetCtl3D())
    border = QStringLiteral("BORDER=1 CELLSPACING=0 CELLPADDING=");
  else
    border = QStringLiteral("BORDER=0 CELLSPACING=1 CELLPADDING=");
  // Flat grids get a cell padding of 1, others 2.
  const String padding = grid->GetFlat() ? QStringLiteral("1") : QStringLiteral("2");
  // The table's background is the grid's fixed colour, seen between cells where spacing is set.
  PutL(QStringLiteral("<table ") + border + padding + QStringLiteral(" BGCOLOR=#") + ColorText(grid->GetFixedColor()) +
       QStringLiteral(">\r\n"));
}

void TVAZideRuExportAsHTML::WriteSuffix() {
  PutL(QStringLiteral("</table>"));
  PutL(QStringLiteral("</body>"));
  PutL(QStringLiteral("</html>"));
}

void TVAZideRuExportAsHTML::WriteTitle(TColumnsEhList* columnsList) {
  if (columnsList->Count() == 0) return;
  // When multi-level titles exist they replace the single title row.
  const TMultiTitleLevelsEh levels = BuildMultiTitleLevels(GetVAZideRu(), columnsList);
  if (!levels.empty()) {
    WriteMultiTitle(columnsList, levels);
    return;
  }
  PutL(QStringLiteral("<TR>"));
  for (int i = 0; i < columnsList->Count(); ++i) {
    TColumnEh* column = columnsList->GetColumn(i);
    TColumnTitleEh* title = column->GetTitle();
    Put(QStringLiteral("  <TD WIDTH=") + QString::number(column->GetWidth()) + QStringLiteral(" ALIGN=") + kQuote +
        AlignmentWord(title->GetAlignment()) + kQuote + QStringLiteral(">"));
    Put(FormattedText(title->GetFont(), title->GetCaption()));
    PutL(QStringLiteral("</TD>"));
  }
  PutL(QStringLiteral("</TR>"));
}

void TVAZideRuExportAsHTML::WriteRecord(TColumnsEhList* columnsList) {
  PutL(QStringLiteral("<TR>"));
  TVAZideRuExport::WriteRecord(columnsList);
  PutL(QStringLiteral("</TR>"));
}

void TVAZideRuExportAsHTML::WriteDataCell(TColumnEh* column, TColCellParamsEh* cellParams) {
  Put(QStringLiteral("  <TD WIDTH=") + QString::number(column->GetWidth()) + QStringLiteral(" ALIGN=") + kQuote +
      AlignmentWord(cellParams->Alignment) + kQuote + QStringLiteral(" BGCOLOR=#") +
      ColorText(cellParams->Background) + QStringLiteral(">"));
  Put(FormattedText(cellParams->Font, cellParams->Text));
  PutL(QStringLiteral("</TD>"));
}

void TVAZideRuExportAsHTML::WriteFooter(TColumnsEhList* columnsList, int footerNo) {
  PutL(QStringLiteral("<TR>"));
  TVAZideRuExport::WriteFooter(columnsList, footerNo);
  PutL(QStringLiteral("</TR>"));
}

void TVAZideRuExportAsHTML::WriteFooterCell(int, int row, TColumnEh* column, TFont* aFont, TColor background,
                                            TAlignment, const String& text) {
  // The alignment written is the footer's own, read from the column; the alignment parameter is
  // not used.
  Put(QStringLiteral("  <TD WIDTH=") + QString::number(column->GetWidth()) + QStringLiteral(" ALIGN=") + kQuote +
      AlignmentWord(column->UsedFooter(row)->GetAlignment()) + kQuote + QStringLiteral(" BGCOLOR=#") +
      ColorText(background) + QStringLiteral(">"));
  Put(FormattedText(aFont, text));
  PutL(QStringLiteral("</TD>"));
}

void TVAZideRuExportAsHTML::WriteMultiTitle(TColumnsEhList* columnsList, const TMultiTitleLevelsEh& levels) {
  // Levels run from the last down to 0, so the outermost titles form the top row and level 0, the
  // per-column captions, the bottom row.
  for (int l = int(levels.size()) - 1; l >= 0; --l) {
    PutL(QStringLiteral("<TR>"));
    for (int i = 0; i < columnsList->Count(); ++i) {
      const TMultiTitleEntryEh& entry = levels[size_t(l)][size_t(i)];
      // An entry with no node lies under the span of another cell, so no cell is written for it.
      if (!entry.Node) continue;
      TColumnEh* column = columnsList->GetColumn(i);
      String cell = QStringLiteral("  <TD");
      // Only the bottom level, where each cell is one column, carries a width.
      if (l == 0) cell += QStringLiteral(" WIDTH=") + QString::number(column->GetWidth());
      cell += QStringLiteral(" ALIGN=") + kQuote + QStringLiteral("CENTER") + kQuote;
      if (entry.ColSpan > 1) cell += QStringLiteral(" COLSPAN = ") + kQuote + QString::number(entry.ColSpan) + kQuote;
      if (entry.RowSpan > 1) cell += QStringLiteral(" ROWSPAN = ") + kQuote + QString::number(entry.RowSpan) + kQuote;
      Put(cell + QStringLiteral(">"));
      // The bottom level uses each column's title font, the upper levels the grid's title font.
      TFont* font = l == 0 ? column->GetTitle()->GetFont() : GetVAZideRu()->GetTitleFont();
      Put(FormattedText(font, entry.Node->Text));
      PutL(QStringLiteral("</TD>"));
    }
    PutL(QStringLiteral("</TR>"));
  }
}
