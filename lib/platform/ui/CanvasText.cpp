// TCanvas text: metrics, TextOut/TextRect/ExtTextOut and DrawText with the original's
// format flags. Layout (prefix characters, tab expansion, line and word breaking, end
// ellipsis, alignment) is decided in logical coordinates; each resulting line is drawn as
// one text run at a device position, so mirrored mapping never mirrors the glyphs. Turned text
// (titles written upwards) is one run drawn about its origin.
#include "system/Exceptions.h"
#include "system/ScopeGuard.h"
#include "ui/CanvasShapedText.h"
#include "ui/Graphics.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QRawFont>
#include <QRegion>
#include <QTextLayout>

#include <algorithm>

struct TCanvas::TextLine {
  String Text;
  int Underline = -1;  // index of the character marked by '&', -1 for none
  int X = 0;           // logical position of the line's left edge
  int Y = 0;           // logical position of the line's top
  int Width = 0;
};

namespace {

// Removes '&' prefix markers; "&&" gives one '&'. Returns the index of the marked character.
String StripPrefix(const String& s, int* underline) {
  String out;
  *underline = -1;
  for (int i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      if (i + 1 < s.size() && s[i + 1] == '&') {
        out += '&';
        ++i;
        continue;
      }
      if (i + 1 < s.size() && *underline < 0) *underline = out.size();
      continue;
    }
    out += s[i];
  }
  return out;
}

String ExpandTabs(const String& s, const QFontMetrics& fm, int tabPixels) {
  if (!s.contains('\t')) return s;
  String out;
  for (QChar c : s) {
    if (c != '\t') {
      out += c;
      continue;
    }
    int w = fm.horizontalAdvance(out);
    int next = tabPixels > 0 ? (w / tabPixels + 1) * tabPixels : w;
    do out += ' ';
    while (fm.horizontalAdvance(out) < next);
  }
  return out;
}

// Splits one paragraph into lines no wider than `width`, breaking after blanks. A word
// wider than the line stays whole on its own line unless `breakWords` (then it is cut by
// characters). Blanks at a break vanish.
std::vector<String> WrapParagraph(const String& para, const QFontMetrics& fm, int width, bool breakWords) {
  std::vector<String> lines;
  auto trimRight = [](String s) {
    while (s.endsWith(' ')) s.chop(1);
    return s;
  };
  String current;
  int i = 0;
  const int n = para.size();
  while (i < n) {
    int j = i;
    while (j < n && para[j] != ' ') ++j;
    int k = j;
    while (k < n && para[k] == ' ') ++k;
    const String word = para.mid(i, j - i);
    const String blanks = para.mid(j, k - j);
    i = k;
    if (!trimRight(current).isEmpty() && fm.horizontalAdvance(trimRight(current + word)) > width) {
      lines.push_back(trimRight(current));
      current.clear();
    }
    if (current.isEmpty() && breakWords && fm.horizontalAdvance(word) > width) {
      String rest = word;
      while (rest.size() > 1 && fm.horizontalAdvance(rest) > width) {
        int cut = rest.size() - 1;
        while (cut > 1 && fm.horizontalAdvance(rest.left(cut)) > width) --cut;
        lines.push_back(rest.left(cut));
        rest = rest.mid(cut);
      }
      current = rest + blanks;
      continue;
    }
    current += word + blanks;
  }
  if (!trimRight(current).isEmpty() || lines.empty()) lines.push_back(trimRight(current));
  return lines;
}

// The text cut to `width` with "..." at its end, and its width (each measure lays the text out).
String EndEllipsis(const String& s, const QFontMetrics& fm, int width, int& textWidth) {
  textWidth = fm.horizontalAdvance(s);
  if (textWidth <= width) return s;
  const String dots = "...";
  int n = s.size();
  while (n > 0 && (textWidth = fm.horizontalAdvance(s.left(n) + dots)) > width) --n;
  if (n == 0) textWidth = fm.horizontalAdvance(dots);
  return s.left(n) + dots;
}

}  // namespace

int TCanvas::TextWidth(const String& text) const { return TextExtent(text).Cx; }
// The height of a line of the font: the same for every text, so no text is laid out for it.
int TCanvas::TextHeight(const String&) const {
  QFontMetrics fm(FFont->ToQFont());
  return fm.ascent() + fm.descent();
}

TSize TCanvas::TextExtent(const String& text) const {
  QFontMetrics fm(FFont->ToQFont());
  return Size(fm.horizontalAdvance(text), fm.ascent() + fm.descent());
}

TTextMetric TCanvas::GetTextMetrics() const {
  QFont f = FFont->ToQFont();
  QFontMetrics fm(f);
  TTextMetric m;
  m.tmAscent = fm.ascent();
  m.tmDescent = fm.descent();
  m.tmHeight = m.tmAscent + m.tmDescent;
  m.tmInternalLeading = std::max(0, m.tmHeight - f.pixelSize());
  m.tmExternalLeading = std::max(0, fm.leading());
  m.tmAveCharWidth = fm.averageCharWidth();
  m.tmMaxCharWidth = fm.maxWidth();
  m.tmWeight = FFont->GetStyle().Contains(fsBold) ? 700 : 400;
  m.tmItalic = FFont->GetStyle().Contains(fsItalic);
  m.tmUnderlined = FFont->GetStyle().Contains(fsUnderline);
  m.tmStruckOut = FFont->GetStyle().Contains(fsStrikeOut);
  m.tmCharSet = FFont->GetCharset();
  m.tmPitchAndFamily = fm.horizontalAdvance('i') == fm.horizontalAdvance('W') ? 0 : 1;
  return m;
}

namespace {

// The caret slope of the face Qt draws the font with, from its horizontal header ("hhea": rise
// at byte 18, run at byte 20, both signed and big-endian). A face without the table, or one that
// says it does not rise, counts as upright.
void ReadCaretSlope(const QFont& font, TOutlineTextMetric& metrics) {
  const QByteArray hhea = QRawFont::fromFont(font).fontTable("hhea");
  if (hhea.size() < 22) return;
  const auto word = [&](int at) {
    return static_cast<int16_t>((static_cast<uint8_t>(hhea[at]) << 8) | static_cast<uint8_t>(hhea[at + 1]));
  };
  const int rise = word(18), run = word(20);
  if (rise <= 0) return;
  metrics.otmsCharSlopeRise = rise;
  metrics.otmsCharSlopeRun = run;
}

}  // namespace

TOutlineTextMetric TCanvas::GetOutlineTextMetrics() const {
  const QFont font = FFont->ToQFont();
  QFontMetrics fm(font);
  TOutlineTextMetric o;
  o.otmTextMetrics = GetTextMetrics();
  o.otmAscent = fm.ascent();
  o.otmDescent = -fm.descent();
  o.otmLineGap = fm.leading();
  o.otmsUnderscoreSize = std::max(1, fm.lineWidth());
  o.otmsUnderscorePosition = -fm.underlinePos();
  o.otmsStrikeoutSize = std::max(1, fm.lineWidth());
  o.otmsStrikeoutPosition = fm.strikeOutPos();
  ReadCaretSlope(font, o);
  return o;
}

// One run of text whose cell's top-left is at logical (x, y).
void TCanvas::DrawTextRun(int x, int y, const String& text, int underlineIndex, const TRect* clip, bool opaque,
                          const TRect* opaqueRect, int knownWidth, const QTextLayout* shaped) {
  QFont f = FFont->ToQFont();
  QFontMetrics fm(f);
  // Measuring is the dearest part after the drawing itself: a run placed from its left edge
  // needs its width only for the record, a background or a mirrored layout.
  const bool needWidth = Recording() || (opaque && !opaqueRect) || IsMirrored();
  const int w = knownWidth >= 0 ? knownWidth : needWidth ? fm.horizontalAdvance(text) : 0;
  const int h = fm.ascent() + fm.descent();
  // Device position of the cell; in mirrored mapping the cell is laid out leftwards.
  TRect cell = MapRect(Rect(x, y, x + w, y + h));
  TRect devClip;
  if (clip) devClip = MapRect(*clip);
  if (Recording()) {
    String line = QString("Text %1,%2 \"%3\" color=%4").arg(cell.Left).arg(cell.Top).arg(text, ColorHexText(FFont->GetColor()));
    if (underlineIndex >= 0) line += QString(" underline=%1").arg(underlineIndex);
    if (clip) line += " clip=" + DeviceRectText(devClip);
    if (opaque) line += " opaque=" + ColorHexText(GetBkColor());
    Record(line);
  }
  QPainter* p = Prepare();
  if (!p) return;
  p->save();
  if (clip) p->setClipRect(ToQRect(devClip),
                           p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  if (opaque) {
    TRect o = opaqueRect ? MapRect(*opaqueRect) : cell;
    p->fillRect(ToQRect(o), ColorToQColor(GetBkColor()));
  }
  p->setFont(f);
  p->setPen(ColorToQColor(FFont->GetColor()));
  if (shaped)
    shaped->draw(p, QPointF(cell.Left, cell.Top + fm.ascent() - shaped->lineAt(0).ascent()));
  else
    p->drawText(QPoint(cell.Left, cell.Top + fm.ascent()), text);
  if (underlineIndex >= 0 && underlineIndex < text.size()) {
    int ux = cell.Left + fm.horizontalAdvance(text.left(underlineIndex));
    int uw = fm.horizontalAdvance(text.mid(underlineIndex, 1));
    int uy = cell.Top + fm.ascent() + std::max(1, fm.underlinePos());
    p->fillRect(QRect(ux, uy, uw, std::max(1, fm.lineWidth())), ColorToQColor(FFont->GetColor()));
  }
  p->restore();
}

void TCanvas::TextOut(int x, int y, const String& text) {
  Changing();
  ExtTextOut(x, y, 0, nullptr, text);
  FPenPos = Point(x + TextWidth(text), y);
  Changed();
}

void TCanvas::TextRect(const TRect& r, int x, int y, const String& text) {
  Changing();
  UINT options = ETO_CLIPPED;
  if (FBrush->GetStyle() != bsClear) options |= ETO_OPAQUE;
  ExtTextOut(x, y, options, &r, text);
  Changed();
}

void TCanvas::RotatedTextOut(int x, int y, int escapement, const String& text, const TRect* clip) {
  if (text.isEmpty()) return;
  Changing();
  auto changed = Finally([&] { Changed(); });
  QFont f = FFont->ToQFont();
  QFontMetrics fm(f);
  const int w = fm.horizontalAdvance(text);
  const int h = fm.ascent() + fm.descent();
  const TPoint origin = LPtoDP(Point(x, y));
  const bool opaque = FBrush->GetStyle() != bsClear;
  TRect devClip;
  if (clip) devClip = MapRect(*clip);
  if (Recording()) {
    String line = QString("RotatedText %1,%2 esc=%3 \"%4\" color=%5")
                      .arg(origin.X).arg(origin.Y).arg(escapement).arg(text, ColorHexText(FFont->GetColor()));
    if (clip) line += " clip=" + DeviceRectText(devClip);
    if (opaque) line += " opaque=" + ColorHexText(FBrush->GetColor());
    Record(line);
  }
  QPainter* p = Prepare();
  if (!p) return;
  p->save();
  auto restore = Finally([&] { p->restore(); });
  if (clip) p->setClipRect(ToQRect(devClip),
                           p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  p->translate(origin.X, origin.Y);
  // Escapements turn counter-clockwise on a screen whose y axis points down.
  p->rotate(-escapement / 10.0);
  if (opaque) p->fillRect(QRect(0, 0, w, h), ColorToQColor(FBrush->GetColor()));
  p->setFont(f);
  p->setPen(ColorToQColor(FFont->GetColor()));
  p->drawText(QPoint(0, fm.ascent()), text);
}

namespace {

// On a screen-like surface (the font's metrics are the surface's) a run is drawn from a text
// shaped once and kept for the canvas: the width and the glyphs are those QFontMetrics and
// drawText give.
bool ShapesOnce(QPainter* p) {
  if (!p || !p->device()) return false;
  const int type = p->device()->devType();
  return type == QInternal::Image || type == QInternal::Pixmap || type == QInternal::Widget;
}

// A run placed from its right edge or centre is measured and drawn from one shaped text. One
// placed from its left edge is drawn by drawText, which draws the same pixels from the shaped
// text too, but for control characters (a line break, a tab), which it takes a way of its own,
// and a right-to-left painter, which directs the text itself: such runs are drawn as they come.
bool KeepsShaped(QPainter* p, const String& text, bool measured) {
  if (text.isEmpty() || !ShapesOnce(p)) return false;
  if (measured) return true;
  return p->layoutDirection() == Qt::LeftToRight &&
         std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20; });
}

}  // namespace

TShapedTextCache& TCanvas::ShapedTexts() {
  if (!FShapedTexts) FShapedTexts = std::make_unique<TShapedTextCache>();
  return *FShapedTexts;
}

int TCanvas::ShapedTextWidth(const String& text, const TFont& font) {
  if (text.isEmpty()) return 0;
  return ShapedTexts().Width(text, font.ToQFont());
}

bool TCanvas::ExtTextOut(int x, int y, UINT options, const TRect* r, const String& text) {
  // The rectangle is filled even when there is no text, and before the text is shaped: shaping
  // walks tables that would push the rectangle's pixels out of the processor's cache. A cell's
  // background filled just before in the same colour is not filled a second time.
  const bool opaqueRect = (options & ETO_OPAQUE) && r;
  if (opaqueRect) {
    TRect d = MapRect(*r);
    if (Recording()) Record("FillRect " + DeviceRectText(d) + " color=" + ColorHexText(GetBkColor()));
    const QRect box = ToQRect(d);
    const QColor color = ColorToQColor(GetBkColor());
    if (!FilledAlready(box, color.rgba()))
      if (QPainter* p = Prepare()) p->fillRect(box, color);
  }
  const QFont font = FFont->ToQFont();
  QFontMetrics fm(font);
  const QTextLayout* shaped = nullptr;
  int w = -1;
  const bool measured = (FTextAlign & TA_RIGHT) != 0;  // TA_CENTER includes TA_RIGHT
  if (KeepsShaped(FPainter, text, measured)) {
    // A text that drawText draws alike is kept from the second time it comes; one it draws
    // otherwise is kept at once, so that it always looks the same. A measured text new to the
    // cache is drawn from the shaping its width came from.
    const TShapedTextCache::TShaped* run = !KeepsShaped(FPainter, text, false) ? &ShapedTexts().Get(text, font)
                                           : measured ? &ShapedTexts().GetMeasured(text, font)
                                                      : ShapedTexts().GetIfSeenBefore(text, font);
    if (run) shaped = &run->Layout;
    if (measured) w = run->Width;
  } else if (measured) {
    w = fm.horizontalAdvance(text);
  }
  int left = x, top = y;
  if ((FTextAlign & TA_CENTER) == TA_CENTER)
    left = x - w / 2;
  else if (FTextAlign & TA_RIGHT)
    left = x - w;
  if ((FTextAlign & TA_BASELINE) == TA_BASELINE)
    top = y - fm.ascent();
  else if (FTextAlign & TA_BOTTOM)
    top = y - (fm.ascent() + fm.descent());
  if (text.isEmpty()) return true;
  const bool cellOpaque = !opaqueRect && GetBkMode() == OPAQUE;
  DrawTextRun(left, top, text, -1, (options & ETO_CLIPPED) && r ? r : nullptr, cellOpaque, nullptr, w, shaped);
  return true;
}

void TCanvas::DrawTextLines(const std::vector<TextLine>& lines, const TRect& clip, bool clipped) {
  for (const TextLine& l : lines) {
    if (l.Text.isEmpty()) continue;
    DrawTextRun(l.X, l.Y, l.Text, l.Underline, clipped ? &clip : nullptr, GetBkMode() == OPAQUE, nullptr);
  }
}

int TCanvas::DrawText(const String& text, TRect& r, UINT format) { return DrawTextEx(text, r, format, nullptr); }

// The paragraphs of a text to draw: one with its line breaks dropped on a single line, else one
// for each line break of any kind.
namespace {
std::vector<String> SplitParagraphs(const String& text, bool singleLine) {
  String s = text;
  if (singleLine) {
    s.remove('\r');
    s.remove('\n');
    return {s};
  }
  s.replace("\r\n", "\n");
  s.replace('\r', '\n');
  const QStringList parts = s.split('\n');
  return std::vector<String>(parts.begin(), parts.end());
}

// Pixels between tab stops: the tab length of the parameters, else the format's (8 by default),
// in average character widths.
int TabStopPixels(const QFontMetrics& fm, UINT format, const TDrawTextParams* params) {
  if (!(format & DT_EXPANDTABS)) return 0;
  const int aveCharWidth = fm.averageCharWidth();
  int tabPixels = aveCharWidth * ((format & DT_TABSTOP) ? int((format >> 8) & 0xFF) : 8);
  if (params && params->iTabLength > 0) tabPixels = aveCharWidth * params->iTabLength;
  return tabPixels;
}

// A paragraph's lines: prefix markers, tabs, wrapping and the end ellipsis applied. TLine is the
// canvas's line record.
template <class TLine>
void AppendParagraphLines(std::vector<TLine>& lines, const String& para, UINT format, const QFontMetrics& fm,
                          int boxWidth, int tabPixels) {
  // Prefix markers are resolved per paragraph before wrapping, as they take no room.
  int underline = -1;
  String plain = para;
  if (!(format & DT_NOPREFIX)) plain = StripPrefix(para, &underline);
  if (format & DT_HIDEPREFIX) underline = -1;
  if (format & DT_EXPANDTABS) plain = ExpandTabs(plain, fm, tabPixels);
  std::vector<String> wrapped;
  if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE))
    wrapped = WrapParagraph(plain, fm, std::max(boxWidth, 1), (format & DT_EDITCONTROL) != 0);
  else
    wrapped.push_back(plain);
  int consumed = 0;
  for (String& w : wrapped) {
    TLine line;
    line.Text = w;
    // Find where this line started in the paragraph to place the underline.
    int at = plain.indexOf(w, consumed);
    if (at < 0) at = consumed;
    if (underline >= at && underline < at + w.size()) line.Underline = underline - at;
    consumed = at + w.size();
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
      String e = EndEllipsis(line.Text, fm, boxWidth, line.Width);
      if (e != line.Text) {
        line.Text = e;
        if (line.Underline >= e.size() - 3) line.Underline = -1;
      }
    } else {
      line.Width = fm.horizontalAdvance(line.Text);
    }
    lines.push_back(line);
  }
}

// The lines' places in the box by the alignment flags.
template <class TLine>
void PlaceTextLines(std::vector<TLine>& lines, UINT format, const TRect& box, int lineHeight, int textHeight) {
  const int boxWidth = box.Right - box.Left;
  int y = box.Top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      y = box.Top + (box.Bottom - box.Top - textHeight) / 2;
    else if (format & DT_BOTTOM)
      y = box.Bottom - textHeight;
  }
  for (TLine& l : lines) {
    if (format & DT_CENTER)
      l.X = box.Left + (boxWidth - l.Width) / 2;
    else if (format & DT_RIGHT)
      l.X = box.Right - l.Width;
    else
      l.X = box.Left;
    l.Y = y;
    y += lineHeight;
  }
}
}  // namespace

int TCanvas::DrawTextEx(const String& textIn, TRect& r, UINT format, TDrawTextParams* params) {
  QFontMetrics fm(FFont->ToQFont());
  // The few metrics used here, as GetTextMetrics gives them; the average character width only
  // for tabs.
  int lineHeight = fm.ascent() + fm.descent() + ((format & DT_EXTERNALLEADING) ? std::max(0, fm.leading()) : 0);
  int leftMargin = params ? params->iLeftMargin : 0;
  int rightMargin = params ? params->iRightMargin : 0;
  TRect box = Rect(r.Left + leftMargin, r.Top, r.Right - rightMargin, r.Bottom);
  const int boxWidth = box.Right - box.Left;

  const std::vector<String> paras = SplitParagraphs(textIn, (format & DT_SINGLELINE) != 0);
  const int tabPixels = TabStopPixels(fm, format, params);
  std::vector<TextLine> lines;
  for (const String& para : paras) AppendParagraphLines(lines, para, format, fm, boxWidth, tabPixels);

  int maxWidth = 0;
  for (const TextLine& l : lines) maxWidth = std::max(maxWidth, l.Width);
  const int textHeight = int(lines.size()) * lineHeight;
  if (params) params->uiLengthDrawn = unsigned(textIn.size());

  if (format & DT_CALCRECT) {
    r.Right = box.Left + maxWidth + rightMargin;
    r.Bottom = r.Top + textHeight;
    return textHeight;
  }

  PlaceTextLines(lines, format, box, lineHeight, textHeight);
  Changing();
  DrawTextLines(lines, box, !(format & DT_NOCLIP));
  Changed();
  if (format & (DT_VCENTER | DT_BOTTOM)) return (lines.empty() ? box.Top : lines.front().Y) - r.Top + textHeight;
  return textHeight;
}
