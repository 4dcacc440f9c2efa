// The RTF export: one table with the grid's column widths (in twips), shading, fonts and
// alignments. The colour and font tables of the document head fill up while the body is written,
// so the body goes to a cache first and the head is written ahead of it at the end. The head
// declares code page 1251 (\ansicpg1251), in which the texts are written, so that readers show
// Cyrillic texts as they are; letters past ASCII are written as \'hh escapes of that code page.
#include "VAZideRuImpExp.h"

#include "system/Codec1251.h"
#include "system/Colors.h"
#include "system/ScopeGuard.h"
#include "ui/Graphics.h"

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Only right and centre alignment get their own keyword; every other value, left justify included,
// is written as \ql.
String AlignmentKeyword(TAlignment alignment) {
  switch (alignment) {
    case taRightJustify: return QStringLiteral("\\qr");
    case taCenter: return QStringLiteral("\\qc");
    default: return QStringLiteral("\\ql");
  }
}

// Backslash and braces get a backslash in front so they print literally, for example "a{b" becomes
// "a\{b"; ASCII stays as it is, and each other character becomes \' with the two lowercase hex
// digits of its code-page byte.
String RtfEscaped(const String& text) {
  String result;
  result.reserve(text.size());
  for (QChar c : text) {
    if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}')) result += QLatin1Char('\\');
    if (c.unicode() < 0x80) {
      result += c;
      continue;
    }
    // Letters past ASCII go as \'hh of their code-page byte: readers that skip raw 8-bit bytes
    // (unrtf among them) still show them.
    result += QString::asprintf("\\'%02x", unsigned(quint8(CharToCp1251(c))));
  }
  return result;
}

// RTF measures in twips, 1440 per inch, so pixels go through inches at the screen's resolution: at
// 96 pixels per inch, 100 pixels give 1500 twips.
int Twips(int pixels) { return int(std::lround(pixels * 1440.0 / ScreenPixelsPerInch)); }

}  // namespace

// Every piece of the body goes through the 1251 codec. The texts in it are already ASCII after
// RtfEscaped, so the escapes survive unchanged.
void TVAZideRuExportAsRTF::Put(const String& text) { WriteBytes(StringToCp1251(text)); }

// Colours are keyed by their RGB, three fixed-width fields of three characters, so two colour
// constants with the same RGB share one table entry. The fixed width lets the head recover each
// part with mid(0,3), mid(3,3) and mid(6,3): red becomes "255  0  0".
int TVAZideRuExportAsRTF::ColorIndex(TColor color) {
  const TColorRef rgb = ColorToRGB(color);
  const String key = QString::asprintf("%3d%3d%3d", GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
  int index = int(FColorTable.indexOf(key));
  if (index >= 0) return index;
  FColorTable.append(key);
  return int(FColorTable.size()) - 1;
}

// Fonts are keyed by name alone. The index a cell uses as \fN is the name's position in the table.
int TVAZideRuExportAsRTF::FontIndex(const String& name) {
  int index = int(FFontTable.indexOf(name));
  if (index >= 0) return index;
  FFontTable.append(name);
  return int(FFontTable.size()) - 1;
}

void TVAZideRuExportAsRTF::ExportToStream(TStream* stream, bool isExportAll) {
  TMemoryStream cache;
  FColorTable.clear();
  FFontTable.clear();
  auto clearTables = Finally([&] {
    FColorTable.clear();
    FFontTable.clear();
  });
  // Black is added first, so it gets index 0, which every cell border names through \brdrcf0.
  // White and the button face colour get indexes 1 and 2.
  ColorIndex(clBlack);
  ColorIndex(clWhite);
  ColorIndex(clBtnFace);
  // The body is written to the cache first. Only after that do the colour and font tables hold
  // every entry the body refers to, so the head can be built.
  TVAZideRuExport::ExportToStream(&cache, isExportAll);

  // This brace opens the document group. WriteSuffix's single brace at the end of the body closes
  // it.
  String head = QStringLiteral("{\\rtf0\\ansi\\ansicpg1251\r\n{\\colortbl");
  for (const String& key : FColorTable) {
    head += QStringLiteral("\\red%1\\green%2\\blue%3;")
                .arg(key.mid(0, 3).trimmed(), key.mid(3, 3).trimmed(), key.mid(6, 3).trimmed());
  }
  head += QStringLiteral("}\r\n{\\fonttbl");
  for (int i = 0; i < FFontTable.size(); ++i)
    head += QStringLiteral("\\f%1\\fnil ").arg(i) + FFontTable.at(i) + QLatin1Char(';');
  head += QStringLiteral("}\r\n");
  const QByteArray headBytes = StringToCp1251(head);
  stream->WriteBuffer(headBytes.constData(), headBytes.size());
  // The head goes to the real stream before the cached body, so the tables precede every \cfN,
  // \cbN and \fN that uses them.
  if (cache.GetSize() > 0) stream->WriteBuffer(cache.Memory(), cache.GetSize());
}

void TVAZideRuExportAsRTF::WriteSuffix() { Put(QStringLiteral("}")); }

void TVAZideRuExportAsRTF::WriteRowHead(TColumnsEhList* columnsList, const std::vector<TColor>& shading) {
  // \cellx takes each cell's right edge measured from the row's start, hence the running x: at 96
  // pixels per inch, widths of 64 and 100 pixels give \cellx960 and \cellx2460. \clshdng10000 is
  // full shading, so the cell is filled with the \clcfpat colour.
  Put(QStringLiteral("\\trowd\\trgaph40\r\n"));
  int x = 0;
  for (int i = 0; i < columnsList->Count(); ++i) {
    for (const char* edge : {"\\clbrdrl", "\\clbrdrt", "\\clbrdrb", "\\clbrdrr"})
      Put(String::fromLatin1(edge) + QStringLiteral("\\brdrs\\brdrcf0\r\n"));
    x += Twips(columnsList->GetColumn(i)->GetWidth());
    Put(QStringLiteral("\\clshdng10000\\clcfpat%1\\cellx%2\r\n").arg(ColorIndex(shading.at(size_t(i)))).arg(x));
  }
  // This brace opens the row's group, which the caller closes with "\row}" after the cells.
  Put(QStringLiteral("{\\trrh0\r\n"));
}

String TVAZideRuExportAsRTF::FormattedText(TFont* font, TColor background, const String& text) {
  // \fs counts half-points, so a 10-point font becomes \fs20.
  String result = QStringLiteral("\\fs%1").arg(font->GetSize() * 2);
  const TFontStyles style = font->GetStyle();
  if (style.Contains(fsBold)) result += QStringLiteral("\\b");
  if (style.Contains(fsItalic)) result += QStringLiteral("\\i");
  if (style.Contains(fsStrikeOut)) result += QStringLiteral("\\strike");
  if (style.Contains(fsUnderline)) result += QStringLiteral("\\ul");
  result += QStringLiteral("\\f%1\\cf%2\\cb%3 ")
                .arg(FontIndex(font->GetName()))
                .arg(ColorIndex(font->GetColor()))
                .arg(ColorIndex(background));
  return result + RtfEscaped(text);
}

void TVAZideRuExportAsRTF::WriteCell(TAlignment alignment, TFont* font, TColor background, const String& text) {
  // \sb and \sa are the space before and after the paragraph in twips: 12 for a flat grid, 24
  // otherwise.
  const String space = GetVAZideRu()->GetFlat() ? QStringLiteral("12") : QStringLiteral("24");
  Put(QStringLiteral("\\pard\\intbl{") + AlignmentKeyword(alignment) + QStringLiteral("\\sb") + space +
      QStringLiteral("\\sa") + space + FormattedText(font, background, text) + QStringLiteral("\\cell}\r\n"));
}

void TVAZideRuExportAsRTF::WriteTitle(TColumnsEhList* columnsList) {
  const TMultiTitleLevelsEh levels = BuildMultiTitleLevels(GetVAZideRu(), columnsList);
  // Without a title tree, or when a column has no title node, the title is written as a single
  // row.
  if (!levels.empty()) {
    WriteMultiTitle(columnsList, levels);
    return;
  }
  std::vector<TColor> shading;
  for (int i = 0; i < columnsList->Count(); ++i) shading.push_back(columnsList->GetColumn(i)->GetTitle()->GetColor());
  WriteRowHead(columnsList, shading);
  for (int i = 0; i < columnsList->Count(); ++i) {
    TColumnTitleEh* title = columnsList->GetColumn(i)->GetTitle();
    WriteCell(title->GetAlignment(), title->GetFont(), title->GetColor(), title->GetCaption());
  }
  Put(QStringLiteral("\\pard\\intbl\\row}\r\n"));
}

void TVAZideRuExportAsRTF::WriteRecord(TColumnsEhList* columnsList) {
  TCustomVAZideRu* grid = GetVAZideRu();
  std::vector<TColor> shading;
  TFont font;
  // The cell-params event is called here only to learn each column's background for the row
  // definition, which must come before any cell. The font is scratch; the cells get their own
  // parameters in the base WriteRecord.
  for (int i = 0; i < columnsList->Count(); ++i) {
    TColumnEh* column = columnsList->GetColumn(i);
    TColor background = column->GetColor();
    font.Assign(column->GetFont());
    if (grid->OnGetCellParams) grid->OnGetCellParams(grid, column, &font, background, TGridDrawState());
    shading.push_back(background);
  }
  WriteRowHead(columnsList, shading);
  TVAZideRuExport::WriteRecord(columnsList);
  Put(QStringLiteral("\\pard\\intbl\\row}\r\n"));
}

void TVAZideRuExportAsRTF::WriteDataCell(TColumnEh*, TColCellParamsEh* cellParams) {
  WriteCell(cellParams->Alignment, cellParams->Font, cellParams->Background, cellParams->Text);
}

void TVAZideRuExportAsRTF::WriteFooter(TColumnsEhList* columnsList, int footerNo) {
  TCustomVAZideRu* grid = GetVAZideRu();
  std::vector<TColor> shading;
  TFont font;
  for (int i = 0; i < columnsList->Count(); ++i) {
    TColumnEh* column = columnsList->GetColumn(i);
    TColumnFooterEh* footer = column->UsedFooter(footerNo);
    TColor background = footer->GetColor();
    // Without the event, the footer's own colour is the shading. With it, the handler may change
    // the background, and only that background is kept here.
    if (grid->OnGetFooterParams) {
      font.Assign(footer->GetFont());
      TAlignment alignment = footer->GetAlignment();
      String text = grid->GetFooterValue(footerNo, column);
      grid->OnGetFooterParams(grid, column->GetIndex(), footerNo, column, &font, background, alignment,
                              TGridDrawState(), text);
    }
    shading.push_back(background);
  }
  WriteRowHead(columnsList, shading);
  TVAZideRuExport::WriteFooter(columnsList, footerNo);
  Put(QStringLiteral("\\pard\\intbl\\row}\r\n"));
}

void TVAZideRuExportAsRTF::WriteFooterCell(int, int, TColumnEh*, TFont* aFont, TColor background,
                                           TAlignment alignment, const String& text) {
  WriteCell(alignment, aFont, background, text);
}

namespace {

// The edges a title cell keeps: a merged title shows as one box, its inner borders left out.
enum TTitleEdge { kLeft = 1, kTop = 2, kBottom = 4, kRight = 8 };

// The edges kept by each cell of the title levels (a level's row, a column's cell).
std::vector<std::vector<int>> MergedTitleEdges(const TMultiTitleLevelsEh& levels, int count) {
  // Every cell starts with all four edges. The anchor of a merged title then rewrites the edges of
  // each cell it covers, keeping only the box's outer sides. Cleared entries are skipped, since
  // their anchor has already set them.
  const int levelCount = int(levels.size());
  const std::vector<int> allEdges(size_t(count), kLeft | kTop | kBottom | kRight);
  std::vector<std::vector<int>> edges(size_t(levelCount), allEdges);
  for (int l = 0; l < levelCount; ++l) {
    for (int i = 0; i < count; ++i) {
      const TMultiTitleEntryEh& entry = levels[size_t(l)][size_t(i)];
      if (!entry.Node) continue;
      for (int r = 0; r < entry.RowSpan; ++r) {
        for (int c = 0; c < entry.ColSpan; ++c) {
          int kept = 0;
          if (c == 0) kept |= kLeft;
          if (r == 0) kept |= kTop;
          if (r == entry.RowSpan - 1) kept |= kBottom;
          if (c == entry.ColSpan - 1) kept |= kRight;
          // Spans reach down to lower levels (l − r) and to the right (i + c). For a title
          // spanning 2 rows and 1 column at level 1, cell (1,i) keeps left, top and right, and
          // cell (0,i) keeps left, bottom and right.
          edges[size_t(l - r)][size_t(i + c)] = kept;
        }
      }
    }
  }
  return edges;
}

}  // namespace

void TVAZideRuExportAsRTF::WriteMultiTitle(TColumnsEhList* columnsList, const TMultiTitleLevelsEh& levels) {
  TCustomVAZideRu* grid = GetVAZideRu();
  const int count = columnsList->Count();
  const int levelCount = int(levels.size());
  const std::vector<std::vector<int>> edges = MergedTitleEdges(levels, count);
  // Half the grid's vertical title margin, in twips, less 20, taken as an absolute value: at 96
  // pixels per inch a margin of 10 pixels gives 75 − 20 = 55.
  const int margin =
      std::abs(int(std::lround(grid->GetVTitleMargin() / 2.0 * 1440.0 / ScreenPixelsPerInch - 20)));
  const String space = QString::number(margin);
  // Level 0 holds the leaves, so the levels are written from the top level down.
  for (int l = levelCount - 1; l >= 0; --l) {
    Put(QStringLiteral("\\trowd\\trgaph40\r\n"));
    int x = 0;
    for (int i = 0; i < count; ++i) {
      TColumnEh* column = columnsList->GetColumn(i);
      const int kept = edges[size_t(l)][size_t(i)];
      const std::pair<int, const char*> order[] = {
          {kLeft, "\\clbrdrl"}, {kTop, "\\clbrdrt"}, {kBottom, "\\clbrdrb"}, {kRight, "\\clbrdrr"}};
      for (const auto& [edge, keyword] : order)
        if (kept & edge) Put(String::fromLatin1(keyword) + QStringLiteral("\\brdrs\\brdrcf0\r\n"));
      x += Twips(column->GetWidth());
      // Only the leaf level uses the column's own title colour and font. The levels above use the
      // grid's fixed colour and title font.
      const TColor shading = l == 0 ? column->GetTitle()->GetColor() : grid->GetFixedColor();
      Put(QStringLiteral("\\clshdng10000\\clcfpat%1\\cellx%2\r\n").arg(ColorIndex(shading)).arg(x));
    }
    Put(QStringLiteral("{\\trrh0\r\n"));
    for (int i = 0; i < count; ++i) {
      TColumnEh* column = columnsList->GetColumn(i);
      const TMultiTitleEntryEh& entry = levels[size_t(l)][size_t(i)];
      TFont* font = l == 0 ? column->GetTitle()->GetFont() : grid->GetTitleFont();
      const TColor background = l == 0 ? column->GetTitle()->GetColor() : grid->GetFixedColor();
      String cell = QStringLiteral("\\pard\\intbl{\\qc");
      // A cell that a merged title covers still has to be written to keep the row's cell count,
      // but it gets no spacing and an empty text.
      if (entry.Node) cell += QStringLiteral("\\sb") + space + QStringLiteral("\\sa") + space;
      cell += FormattedText(font, background, entry.Node ? entry.Node->Text : String());
      Put(cell + QStringLiteral("\\cell}\r\n"));
    }
    Put(QStringLiteral("\\pard\\intbl\\row}\r\n"));
  }
}
