// Painting of the data grid's body: the dispatch of every cell the base grid asks for, the data
// cells of the dataset's current view (cell parameters, odd/even colours, highlight, image,
// check box, picture, text, always-shown edit buttons, the required mark, hidden duplicates and
// the focus rectangle), and the text and image writers every painter of the grid uses.
#include "grid/datagrid/VAZideRu.h"

#include "grid/base/LibConstsEh.h"
#include "grid/base/VeDizVCL.h"
#include "system/Exceptions.h"
#include "system/Math.h"
#include "system/ScopeGuard.h"
#include "ui/Forms.h"
#include "ui/KeptImage.h"

#include <algorithm>
#include <cmath>

namespace {

// DrawText flags of the writers, indexed by TAlignment (left, right, centre).
constexpr UINT kSingleLineWriterFlags[3] = {0x840, 0x842, 0x841};
// Indexed by a bool: entry 0 adds nothing, and entry 1 adds DT_RTLREADING so the text is laid out
// in right-to-left reading order.
constexpr UINT kRightToLeftFlags[2] = {0, DT_RTLREADING};
// The width of the strip the detail-panel sign takes at the left of the first column.
constexpr int kDetailSignWidth = 18;


// Writes text with DrawTextEx inside the rectangle shrunk by dx on the left and right and by dy on
// the top and bottom. For a centred or bottom layout the text is measured first and then placed
// vertically. If that placement starts above the shrunk top, the text is clipped to the shrunk
// rectangle.
void WrappingWriter(TCanvas* c, TRect aRect, int dx, int dy, const String& text, TAlignment alignment,
                    TTextLayout layout, bool wordWrap, bool endEllipsis, int leftMargin, int rightMargin,
                    bool rightToLeft) {
  // Combines optional word breaking, an optional end ellipsis, the alignment entry and the
  // reading-order entry. The alignment indexes the table, so it must be 0, 1 or 2.
  UINT flags = (wordWrap ? DT_WORDBREAK : 0) | (endEllipsis ? DT_END_ELLIPSIS : 0) |
               kSingleLineWriterFlags[alignment] | kRightToLeftFlags[rightToLeft ? 1 : 0];
  TRect shrunk(aRect.Left + dx, aRect.Top + dy, aRect.Right - dx, aRect.Bottom - dy);
  TRect r = shrunk;
  TDrawTextParams params;
  params.iLeftMargin = leftMargin;
  params.iRightMargin = rightMargin;
  // A top layout keeps the rectangle's own top, so it needs no measuring pass.
  if (layout != tlTop) {
    TRect calc = r;
    // calc starts as the full inner rectangle, so with DT_WORDBREAK the measured height is the
    // height after wrapping at that width.
    c->DrawTextEx(text, calc, flags | DT_CALCRECT, &params);
    int height = calc.Bottom - calc.Top;
    // Example: r runs from 10 to 50 and the text is 16 high. Centred, the top is 10 + 20 - 8 = 22;
    // at the bottom, it is 50 - 16 = 34.
    r.Top = layout == tlCenter ? r.Top + (r.Bottom - r.Top) / 2 - height / 2 : r.Bottom - height;
  }
  // With a positive horizontal inset the drawing rectangle reaches one pixel further down.
  if (dx > 0) r.Bottom += 1;
  // The top can only move above the shrunk top when the text is taller than the box, and only in a
  // centred or bottom layout. Otherwise it is drawn without changing the clip.
  if (r.Top >= shrunk.Top) {
    c->DrawTextEx(text, r, flags, &params);
    return;
  }
  // A text taller than the cell starts above it: it is clipped to the cell's inner rectangle.
  int saved = c->SaveDC();
  // Restoring through Finally puts the clip region back even if drawing throws, so later cells are
  // not clipped to this one.
  auto restore = Finally([&] { c->RestoreDC(saved); });
  c->IntersectClipRect(shrunk);
  c->DrawTextEx(text, r, flags, &params);
}

}  // namespace

// ---- text and image writers ----

bool IsPureColor(TColor c) {
  // True when the screen's nearest colour, at the current colour count, equals the colour's RGB
  // value. The writers draw such colours directly; any other brush goes through an off-screen
  // bitmap.
  return TColor(ColorToRGB(c)) == GetNearestColor(c, TVAZideRuStyle::GetScreenColorCount());
}

// Returns r unchanged when both of its sides fit within MaxWindowSize. Otherwise it returns only
// the part inside the canvas's clip rectangle. Example: a cell 100000 pixels high under a clip of
// 0..800 gives a part at most 800 high. The result can be empty, and callers check for that.
TRect OffScreenPart(TCanvas* canvas, const TRect& r) {
  const QSize most = MaxWindowSize();
  if (r.Right - r.Left <= most.width() && r.Bottom - r.Top <= most.height()) return r;
  TRect part;
  IntersectRect(part, r, canvas->GetClipRect());
  return part;
}

// A single bitmap shared by every caller. Each side only grows, to the larger of its current and
// requested size, and never shrinks. Its contents do not survive from one call to the next, and a
// caller may use only the top-left width × height of it.
TBitmap* SharedDrawBitmap(int width, int height) {
  static TBitmap bitmap;
  if (bitmap.GetWidth() < width || bitmap.GetHeight() < height)
    bitmap.SetSize(std::max(bitmap.GetWidth(), width), std::max(bitmap.GetHeight(), height));
  return &bitmap;
}

// For a pure brush colour, one ExtTextOut with ETO_OPAQUE fills aRect with the background and
// draws the text clipped to it. Any other colour goes to WriteTextEh. Right alignment sits 3
// pixels from the right edge, and centring ignores dx. Example: a rect of 0..100 and a text 40
// wide give x = 57 when right-aligned and x = 30 when centred.
void WriteTextOpaque(TCanvas* aCanvas, const TRect& aRect, int dx, int dy, TAlignment alignment, const String& text) {
  if (!IsPureColor(aCanvas->GetBrush()->GetColor())) {
    WriteTextEh(aCanvas, aRect, true, dx, dy, text, alignment, tlTop, false, false, 0, 0, false);
    return;
  }
  const int width = aCanvas->TextWidth(text);
  int x = aRect.Left + dx;
  if (alignment == taRightJustify)
    x = aRect.Right - width - 3;
  else if (alignment == taCenter)
    x = aRect.Left + (aRect.Right - aRect.Left) / 2 - width / 2;
  aCanvas->ExtTextOut(x, aRect.Top + dy, ETO_CLIPPED | ETO_OPAQUE, &aRect, text);
}

// Cuts characters from the end and appends "..." until the result fits maxWidth or every cut has
// been tried. Example: "abcdef" becomes "abcd..." on the first step, then "abc...", and so on; if
// nothing fits, it ends as "...". A text that fits at once, or an empty one, is returned
// unchanged.
String FitTextWithEllipsis(const String& text, TCanvas* canvas, int maxWidth) {
  String result = text;
  for (int i = 1; i <= int(text.size()) && canvas->TextWidth(result) > maxWidth; i++)
    result = text.left(std::max<int>(0, int(text.size()) - i - 1)) + QStringLiteral("...");
  return result;
}

// Has three routes. A dithered brush is drawn through the shared off-screen bitmap. Wrapping or
// margins go through WrappingWriter. Any other text is written as one line with TextRect. The
// off-screen route always fills the cell's box on the bitmap, so it paints the background whatever
// fillRect says.
void WriteTextEh(TCanvas* aCanvas, TRect aRect, bool fillRect, int dx, int dy, const String& text,
                 TAlignment alignment, TTextLayout layout, bool wordWrap, bool endEllipsis, int leftMargin,
                 int rightMargin, bool rightToLeft) {
  TBrush* brush = aCanvas->GetBrush();
  if (!IsPureColor(brush->GetColor())) {
    // A huge cell is written off-screen only where it shows, the cell where it stands around it.
    const TRect part = OffScreenPart(aCanvas, aRect);
    const int w = part.Right - part.Left, h = part.Bottom - part.Top;
    if (w <= 0 || h <= 0) return;
    TBitmap* bmp = SharedDrawBitmap(w, h);
    TCanvas* bc = bmp->GetCanvas();
    // The bitmap's canvas is locked while in use, and Finally unlocks it even if writing throws.
    bc->Lock();
    auto unlock = Finally([&] { bc->Unlock(); });
    // The bitmap takes the target's font and brush. A solid brush style lets FillRect paint the
    // background, and a transparent background mode keeps the text from painting over that fill a
    // second time.
    bc->SetFont(aCanvas->GetFont());
    bc->SetBrush(brush);
    bc->GetBrush()->SetStyle(bsSolid);
    bc->SetBkMode(TRANSPARENT);
    TRect local = aRect;
    // Shifts the cell so the part's top-left lands on the bitmap's origin. Example: aRect
    // (10,20)-(110,40) with an equal part becomes (0,0)-(100,20).
    OffsetRect(local, -part.Left, -part.Top);
    bc->FillRect(local);
    WrappingWriter(bc, local, dx, dy, text, alignment, layout, wordWrap, endEllipsis, leftMargin, rightMargin,
                   rightToLeft);
    aCanvas->CopyRect(part, bc, TRect(0, 0, w, h));
    return;
  }
  // With fillRect, the cell is filled with the current brush before drawing. Without it, the brush
  // is cleared so no background is painted, and its colour and style are put back afterwards, also
  // on a throw.
  auto withBrush = [&](const std::function<void()>& draw) {
    if (fillRect) {
      aCanvas->FillRect(aRect);
      draw();
      return;
    }
    TBrushStyle savedStyle = brush->GetStyle();
    TColor savedColor = brush->GetColor();
    brush->SetStyle(bsClear);
    auto restore = Finally([&] {
      brush->SetColor(savedColor);
      brush->SetStyle(savedStyle);
    });
    draw();
  };
  // Wrapping and margins need DrawTextEx, which only WrappingWriter uses.
  if (wordWrap || leftMargin != 0 || rightMargin != 0) {
    withBrush([&] {
      WrappingWriter(aCanvas, aRect, dx, dy, text, alignment, layout, wordWrap, endEllipsis, leftMargin,
                     rightMargin, rightToLeft);
    });
    return;
  }
  // The ellipsis is fitted to the rectangle's width less the left inset dx.
  String shown = endEllipsis ? FitTextWithEllipsis(text, aCanvas, aRect.Right - aRect.Left - dx) : text;
  TFontStyles style = aCanvas->GetFont()->GetStyle();
  // Bold or italic text is measured with DrawText and DT_CALCRECT rather than left to the canvas's
  // own alignment.
  const bool styled = style.Contains(fsBold) || style.Contains(fsItalic);
  // A plain right-aligned or centred text is placed by the canvas from its right edge or centre,
  // which measures it and draws it from one layout; a left-aligned one is not measured at all.
  const UINT savedAlign = aCanvas->GetTextAlign();
  UINT placed = TA_LEFT;
  // TA_CENTER includes the TA_RIGHT bit in GDI, so a zero result here means the canvas is not
  // already set to right or centre alignment.
  if (!styled && (savedAlign & TA_CENTER) == 0 && alignment == taRightJustify) placed = TA_RIGHT;
  if (!styled && (savedAlign & TA_CENTER) == 0 && alignment == taCenter && aRect.Right > aRect.Left)
    placed = TA_CENTER;
  // The width stays 0 when the text is left-aligned or when the canvas places it. x is then the
  // right reference point or the midpoint; for example, a rect of 0..100 centred gives x = 50.
  int width = alignment == taLeftJustify || placed != TA_LEFT ? 0 : aCanvas->TextWidth(shown);
  // Styled text is measured from a 1×1 rectangle, which DT_CALCRECT widens to the text's extent.
  if (alignment != taLeftJustify && styled) {
    TRect calc(0, 0, 1, 1);
    aCanvas->DrawText(shown, calc, DT_CALCRECT | DT_NOPREFIX);
    width = calc.Right - calc.Left;
  }
  int x;
  switch (alignment) {
    case taRightJustify: x = aRect.Right - width - 3; break;
    // A rectangle with no width centres at x = 0.
    case taCenter: x = aRect.Right > aRect.Left ? aRect.Left + (aRect.Right - aRect.Left) / 2 - width / 2 : 0; break;
    default: x = aRect.Left + dx; break;
  }
  int height = aCanvas->TextHeight(shown);
  int y = aRect.Top;
  // The text is moved down only when it is shorter than the height less dy; otherwise it stays at
  // the top. Example: with top 0, bottom 30, height 16 and dy 2, a centred text gets y = 5 (drawn
  // at 7) and a bottom one gets y = 12 (drawn at 14).
  if (height < aRect.Bottom - aRect.Top - dy) {
    if (layout == tlCenter) y = (aRect.Top + aRect.Bottom - height) / 2 - dy;
    if (layout == tlBottom) y = aRect.Bottom - height - dy;
  }
  // The placement bits are ORed into the saved alignment, and Finally restores the saved alignment
  // so the next cell starts from it.
  aCanvas->SetTextAlign(savedAlign | placed);
  auto restoreAlign = Finally([&] { aCanvas->SetTextAlign(savedAlign); });
  // With fillRect, TextRect runs with the brush as it stands. Otherwise it runs inside withBrush,
  // with the brush cleared.
  if (fillRect) {
    aCanvas->TextRect(aRect, x, y + dy, shown);
    return;
  }
  withBrush([&] { aCanvas->TextRect(aRect, x, y + dy, shown); });
}

// An image list takes precedence over the bitmap, and the size comes from whichever is used. x
// follows the alignment plus dx, and y centres the image vertically. Example: a rect 0..20 wide
// with an image 16 wide, centred, gives x = 2.
void DrawImageClipped(TCustomImageList* images, TBitmap* bitmap, TCanvas* aCanvas, TAlignment alignment, int dx,
                      int imageIndex, const TRect& aRect) {
  if (!images && !bitmap) return;
  int width = images ? images->GetWidth() : bitmap->GetWidth();
  int height = images ? images->GetHeight() : bitmap->GetHeight();
  int x;
  switch (alignment) {
    case taRightJustify: x = dx + aRect.Right - width; break;
    case taCenter: x = dx + (aRect.Left + aRect.Right - width) / 2; break;
    default: x = dx + aRect.Left; break;
  }
  int y = (aRect.Top + aRect.Bottom - height) / 2;
  auto draw = [&] {
    if (images)
      images->Draw(aCanvas, x, y, imageIndex, true);
    else
      aCanvas->Draw(x, y, bitmap);
  };
  // An image wholly inside the rectangle is drawn without touching the clip region.
  bool inside = x >= aRect.Left && y >= aRect.Top && x + width <= aRect.Right && y + height <= aRect.Bottom;
  if (inside) {
    draw();
    return;
  }
  int saved = aCanvas->SaveDC();
  auto restore = Finally([&] { aCanvas->RestoreDC(saved); });
  // The clip is narrowed to the cell in device coordinates, and Finally restores the saved DC
  // afterwards.
  aCanvas->IntersectClipRect(aCanvas->LPtoDP(aRect));
  draw();
}

// Left to right, the text goes straight to WriteTextEh. Right to left, it is written on the mirror
// image of the cell with the orientation switched off, the alignment flipped for right-to-left
// columns, and the margins exchanged.
void TCustomVAZideRu::WriteCellText(TColumnEh* column, TCanvas* aCanvas, TRect aRect, bool fillRect, int dx,
                                    int dy, const String& text, TAlignment alignment, TTextLayout layout,
                                    bool wordWrap, bool endEllipsis, int leftMargin, int rightMargin) {
  bool rtl = UseRightToLeftAlignment();
  if (!rtl) {
    WriteTextEh(aCanvas, aRect, fillRect, dx, dy, text, alignment, layout, wordWrap, endEllipsis, leftMargin,
                rightMargin, false);
    return;
  }
  // Text is written unmirrored on the mirror image of the cell, so it reads left to right.
  TRect device = aCanvas->LPtoDP(aRect);
  std::swap(device.Left, device.Right);
  // Exchanging Left and Right and then ordering them leaves Left <= Right, whichever order LPtoDP
  // produced.
  if (device.Left > device.Right) std::swap(device.Left, device.Right);
  // Finally switches the orientation back even if writing throws.
  ChangeGridOrientation(false);
  auto back = Finally([&] { ChangeGridOrientation(true); });
  // A column whose field keeps its alignment (numbers, dates) stands where it would left to right.
  const bool columnRtl = !column || column->UseRightToLeftAlignment();
  if (columnRtl && alignment == taLeftJustify)
    alignment = taRightJustify;
  else if (columnRtl && alignment == taRightJustify)
    alignment = taLeftJustify;
  // The left and right margins are passed exchanged, because the leading side of the text is now
  // on the right.
  WriteTextEh(aCanvas, device, fillRect, dx, dy, text, alignment, layout, wordWrap, endEllipsis, rightMargin,
              leftMargin, true);
}

void TCustomVAZideRu::PaintButtonControl(TCanvas* aCanvas, const TRect& aRect, TColor aColor,
                                         TDrawButtonControlStyleEh style, int downButton, bool flat, bool hot,
                                         bool enabled, TCheckBoxState state) {
  PaintButtonControlEh(aCanvas, aRect, aColor, style, downButton, flat, hot, enabled, state);
}

// paint draws one button into any canvas at r. Flat buttons get a one-pixel strip on the left, in
// button face when hot and the cell colour otherwise. Glyph buttons get a raised edge or a frame
// and then the glyph; every other style goes through PaintButtonControlEh. A button reaching
// outside the cell is clipped to it. A positive transparency blends the button over the cell.
void TCustomVAZideRu::PaintInplaceButton(TColumnEh*, TCanvas* aCanvas, TEditButtonStyleEh style, TRect buttonRect,
                                         const TRect& cellRect, int downButton, bool hot, bool flat, bool active,
                                         TColor color, TBitmap* glyph, int transparency) {
  auto paint = [&](TCanvas* c, TRect r) {
    if (flat) {
      TRect strip(r.Left, r.Top, r.Left + 1, r.Bottom);
      c->FillRectColor(strip, hot ? clBtnFace : color);
      r.Left += 1;
    }
    if (style == ebsGlyphEh) {
      if (!flat) {
        TRect edge = r;
        c->GetBrush()->SetColor(clBtnFace);
        // BF_MIDDLE fills the inside with the brush's button face colour. Shrinking by 2 then
        // keeps the glyph off the edge.
        c->DrawEdge(edge, EDGE_RAISED, BF_RECT | BF_MIDDLE);
        InflateRect(r, -2, -2);
      } else {
        c->GetBrush()->SetColor(color);
        c->FrameRect(r);
        InflateRect(r, -1, -1);
        c->FillRectColor(r, clBtnFace);
      }
      // The glyph is centred and clipped to the inner rectangle.
      if (glyph) DrawImageClipped(nullptr, glyph, c, taCenter, 0, 0, r);
      return;
    }
    PaintButtonControlEh(c, r, color, EditButtonStyleToDrawStyle(style), downButton, flat, active, true,
                         cbUnchecked);
  };
  // The DC is saved and the clip narrowed only when the button reaches outside the cell. The
  // Finally below restores it only in that case.
  bool leavesCell = buttonRect.Left < cellRect.Left || buttonRect.Top < cellRect.Top ||
                    buttonRect.Right > cellRect.Right || buttonRect.Bottom > cellRect.Bottom;
  int saved = 0;
  if (leavesCell) {
    saved = aCanvas->SaveDC();
    aCanvas->IntersectClipRect(aCanvas->LPtoDP(cellRect));
  }
  auto restore = Finally([&] {
    if (leavesCell) aCanvas->RestoreDC(saved);
  });
  // A transparency of zero or less paints the button opaque, straight onto the canvas.
  if (transparency <= 0) {
    paint(aCanvas, buttonRect);
    return;
  }
  // Blended: the button is painted off-screen and laid over the cell with a constant alpha.
  int w = buttonRect.Right - buttonRect.Left, h = buttonRect.Bottom - buttonRect.Top;
  if (w <= 0 || h <= 0) return;
  TRect inCell = buttonRect;
  IntersectRect(inCell, buttonRect, cellRect);
  // The part of the button inside the cell is first filled with the cell colour, so the blend
  // mixes with that colour.
  aCanvas->FillRectColor(inCell, color);
  // A button as large as a huge cell is painted off-screen only where it shows: whole, it would
  // take gigabytes.
  const TRect part = OffScreenPart(aCanvas, inCell);
  const int pw = part.Right - part.Left, ph = part.Bottom - part.Top;
  if (pw <= 0 || ph <= 0) return;
  TBitmap off;
  off.SetSize(pw, ph);
  // The button is shifted so the visible part's corner becomes the bitmap's origin; anything
  // outside the bitmap falls off.
  paint(off.GetCanvas(), TRect(buttonRect.Left - part.Left, buttonRect.Top - part.Top, buttonRect.Right - part.Left,
                               buttonRect.Bottom - part.Top));
  // The percentage becomes an alpha out of 255. Example: transparency 80 gives Round(20 × 2.55) =
  // 51.
  auto alpha = BYTE(Round((100 - transparency) * 2.55));
  aCanvas->AlphaBlend(part.Left, part.Top, pw, ph, off.GetCanvas(), 0, 0, pw, ph, alpha);
}

// ---- cell areas and dispatch ----

TCellAreaTypeEh TCustomVAZideRu::GetCellAreaType(int aCol, int aRow, int& areaCol, int& areaRow) {
  TCellAreaTypeEh t;
  // Columns left of FIndicatorOffset are indicator columns; the rest are counted from it. Example:
  // with an offset of 1, column 3 is data column 2.
  if (aCol < FIndicatorOffset) {
    t.HorzType = hctIndicatorEh;
    areaCol = aCol;
  } else {
    t.HorzType = hctDataEh;
    areaCol = aCol - FIndicatorOffset;
  }
  int titleRows = GetTitleRows();
  int dataTop = GetTopDataOffset();
  // Rows fall into title rows, then subtitle rows up to the data top, data rows up to RowCount,
  // and footer rows after that. Example: with 1 title row, a data top of 2 and 12 rows, row 1 is
  // subtitle 0, row 5 is data 3, and row 12 is footer 0.
  if (aRow < titleRows) {
    t.VertType = vctTitleEh;
    areaRow = aRow;
  } else if (aRow < dataTop) {
    t.VertType = vctSubTitleEh;
    areaRow = aRow - titleRows;
  } else if (aRow < GetRowCount()) {
    t.VertType = vctDataEh;
    areaRow = aRow - dataTop;
  } else {
    t.VertType = vctFooterEh;
    areaRow = aRow - GetRowCount();
  }
  if (aRow < dataTop && t.VertType != vctTitleEh && t.VertType != vctSubTitleEh)
    throw Exception(QString::fromLatin1(kSAlgorithmErrorGetCellTypeEh));
  return t;
}

void TCustomVAZideRu::FillCellRect(const TRect& aRect) { CellCanvas()->FillRect(aRect); }

void TCustomVAZideRu::Paint() {
  // A group row spans the row: it is painted by the first of its cells in each pass.
  FPaintedGroupNodes.clear();
  ClearPainted();
  // Holds whether the grid is focused while the base Paint runs. Finally resets it to -1
  // afterwards, even if painting throws.
  FPaintFocused = Focused() ? 1 : 0;
  auto forget = Finally([&] { FPaintFocused = -1; });
  TCustomGridEh::Paint();
}

void TCustomVAZideRu::DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) {
  int areaCol = 0, areaRow = 0;
  TCellAreaTypeEh t = GetCellAreaType(aCol, aRow, areaCol, areaRow);
  // Indicator cells go to their own painter whether or not the row panel is active.
  if (t.HorzType == hctIndicatorEh) {
    DrawIndicatorCell(aCol, aRow, aRect, aState);
    return;
  }
  if (FRowPanel->GetActive()) {
    // The one wide data column holds a whole panel of cells.
    switch (t.VertType) {
      case vctFooterEh: DrawFooterAsRowPanel(areaCol, areaRow, aRect, aState); return;
      case vctDataEh: DrawDataAsRowPanel(aCol, aRow, aRect, aState); return;
      case vctSubTitleEh: DrawSubTitleAsRowPanel(aRow, aRect, aState); return;
      default: DrawTitleAsRowPanel(aCol, aRow, aRect, aState); return;
    }
  }
  switch (t.VertType) {
    case vctFooterEh: DrawFooterCell(areaCol, areaRow, aRect, aState); return;
    case vctDataEh: DrawDataCell(aCol, aRow, areaCol, areaRow, t, aRect, aState); return;
    case vctSubTitleEh: DrawSubTitleCell(aCol, aRow, aRect, aState); return;
    default: DrawTitleCell(aCol, aRow, aRect, aState); return;
  }
}

bool TCustomVAZideRu::IsDrawCellByThemes(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) {
  // Themed drawing needs themes enabled, a grid that is not flat, and a cell that has a 3D
  // rectangle.
  return ThemesEnabled() && !GetFlat() && CellHave3DRect(aCol, aRow, aRect, aState);
}

bool TCustomVAZideRu::CellHave3DRect(int aCol, int aRow, const TRect&, TGridDrawState aState) {
  int dataTop = GetTopDataOffset();
  // The row just above the data, when it lies below the titles, is the filter row, which never has
  // a 3D rectangle.
  bool filterRow = aRow == dataTop - 1 && aRow >= GetTitleRows();
  if (filterRow) return false;
  if (aState.Contains(gdFixed) && (aCol < FIndicatorOffset || aRow < GetTitleRows()))
    return FOptionsEh.Contains(dghFixed3D);
  // Footer rows have a 3D rectangle only with dghFooter3D and at least one footer row.
  if (aRow >= GetRowCount()) return FOptionsEh.Contains(dghFooter3D) && FFooterRowCount > 0;
  if (aRow >= dataTop && aCol >= FIndicatorOffset) {
    if (FOptionsEh.Contains(dghData3D)) return true;
    // Frozen columns start right after the indicator. Example: with an offset of 1 and 2 frozen
    // columns, columns 1 and 2 are frozen.
    return FOptionsEh.Contains(dghFrozen3D) && aCol < FIndicatorOffset + FFrozenCols;
  }
  return false;
}

bool TCustomVAZideRu::IsSelectionActive() {
  // The selection counts as active when either the grid or its in-place editor has focus.
  if (FocusedForPaint()) return true;
  TInplaceEdit* editor = InplaceEditor();
  return editor && editor->Focused();
}

bool TCustomVAZideRu::DataCellSelected(int dataCol) {
  // There is no selection while the data link is inactive or the selection type is gstNon.
  if (!FDataLink->GetActive() || FSelection->GetSelectionType() == gstNon) return false;
  // The painter asks with the row's record read in, so the dataset's bookmark is that row's.
  return FSelection->DataCellSelected(dataCol, GetDataSet()->GetBookmark());
}

bool TCustomVAZideRu::CanHotTackCell(int x, int y) {
  // With dghHotTrack every cell with non-negative coordinates can be hot. Otherwise only data
  // cells of the filter row can be, and only while the in-title filter is visible.
  if (FOptionsEh.Contains(dghHotTrack)) return x >= 0 && y >= 0;
  return FSTFilter->GetVisible() && FSTFilter->GetLocation() == stflInTitleFilterEh &&
         y == GetTopDataOffset() - 1 && x >= FIndicatorOffset;
}

bool TCustomVAZideRu::HighlightDataCellColor(int dataCol, int dataRow, const String& value, TGridDrawState state,
                                             TColor& aColor, TFont* aFont) {
  bool inMultiSelect = DataCellSelected(dataCol);
  int aCol = FIndicatorOffset + dataCol, aRow = GetTopDataOffset() + dataRow;
  // A style, when set, decides the highlight alone.
  if (FStyle)
    return FStyle->HighlightDataCellColor(this, aCol, aRow, dataCol, dataRow, value, state, inMultiSelect, aColor,
                                          aFont);
  // Without a style: solid colours.
  bool rowSelect = FOptions.Contains(dgRowSelect);
  bool curRow = aRow == GetRow();
  bool focused = FocusedForPaint() && FOptionsEh.Contains(dghHighlightFocus);
  bool selected = inMultiSelect;
  // Without a multi-selection, the grid's own selection decides. The cell must be selected, or on
  // the current row when rows are selected; the grid must be focused with focus highlighting, or
  // always show its selection; and the grid must not be locked for update unless rows are
  // selected.
  if (FSelection->GetSelectionType() == gstNon)
    selected = (state.Contains(gdSelected) || (curRow && rowSelect)) &&
               (FOptions.Contains(dgAlwaysShowSelection) || focused) && (FUpdateLock == 0 || rowSelect);
  if (!selected) return false;
  // Highlight colour when the selection is active; button shadow for the current cell, or the
  // current row with row select; button face for everything else.
  if (IsSelectionActive()) {
    aColor = clHighlight;
    if (aFont) aFont->SetColor(clHighlightText);
  } else if (curRow && (aCol == GetCol() || rowSelect)) {
    aColor = clBtnShadow;
    if (aFont) aFont->SetColor(clHighlightText);
  } else {
    aColor = clBtnFace;
  }
  return true;
}

bool TCustomVAZideRu::HighlightNoDataCellColor(int aCol, int aRow, int dataCol, int dataRow,
                                               TCellAreaTypeEh cellType, TGridDrawState state, TColor& aColor,
                                               TFont* aFont) {
  // For cells outside the data, only a whole-grid selection (gstAll) counts.
  bool inMultiSelect = FDataLink->GetActive() && FSelection->GetSelectionType() == gstAll;
  if (FStyle)
    return FStyle->HighlightNoDataCellColor(this, aCol, aRow, dataCol, dataRow, cellType, state, inMultiSelect,
                                            aColor, aFont);
  if (!inMultiSelect) return false;
  // Indicator cells (except those above the footer) and title or subtitle data cells take a dark
  // grey with white text.
  bool dark = (cellType.HorzType == hctIndicatorEh && cellType.VertType != vctAboveFooterEh) ||
              (cellType.HorzType == hctDataEh &&
               (cellType.VertType == vctTitleEh || cellType.VertType == vctSubTitleEh));
  if (dark) {
    aColor = RGB(64, 64, 64);
    if (aFont) aFont->SetColor(clWhite);
  } else if (IsSelectionActive()) {
    aColor = clHighlight;
    if (aFont) aFont->SetColor(clHighlightText);
  } else {
    aColor = clBtnFace;
  }
  return true;
}

void TCustomVAZideRu::GetCellParams(TColumnEh* column, TFont* aFont, TColor& background, TGridDrawState state) {
  if (OnGetCellParams) OnGetCellParams(this, column, aFont, background, state);
}

void TCustomVAZideRu::DrawColumnCell(const TRect& rect, int dataCol, TColumnEh* column, TGridDrawState state) {
  if (OnDrawColumnCell) OnDrawColumnCell(this, rect, dataCol, column, state);
}

void TCustomVAZideRu::OldDrawDataCell(const TRect& rect, TField* field, TGridDrawState state) {
  if (OnDrawDataCell) OnDrawDataCell(this, rect, field, state);
}

void TCustomVAZideRu::DrawEdgeEh(TCanvas* aCanvas, TRect aRect, bool rightEdge, bool leftEdge, bool down,
                                 bool selected) {
  // Sunken when the cell is down or selected, raised otherwise.
  UINT edge = (down || selected) ? BDR_SUNKENINNER : BDR_RAISEDINNER;
  if (!GetFlat()) {
    // Without both edges, the top and bottom are drawn separately, adding the left and right only
    // where they are asked for.
    if (rightEdge && leftEdge) {
      aCanvas->DrawEdge(aRect, edge, BF_RECT);
      return;
    }
    aCanvas->DrawEdge(aRect, edge, BF_TOP | (leftEdge ? BF_LEFT : 0));
    aCanvas->DrawEdge(aRect, edge, BF_BOTTOM | (rightEdge ? BF_RIGHT : 0));
    return;
  }
  // Flat cells get their bottom line, and their right line when asked, painted in the brush
  // colour, and then only the top and left edges.
  TColor back = aCanvas->GetBrush()->GetColor();
  aCanvas->FillRectColor(TRect(aRect.Left, aRect.Bottom - 1, aRect.Right, aRect.Bottom), back);
  if (rightEdge) aCanvas->FillRectColor(TRect(aRect.Right - 1, aRect.Top, aRect.Right, aRect.Bottom), back);
  aCanvas->DrawEdge(aRect, edge, BF_TOP | (leftEdge ? BF_LEFT : 0));
}

// ---- data cells ----

String TCustomVAZideRu::NeighbourCellText(TColumnEh* column, int areaRow) {
  // A second parameter object, so the cell being painted keeps its own.
  static TColCellParamsEh neighbour;
  // The neighbour's record stays read in while its text is computed, and Finally returns to the
  // painted record even on a throw.
  InstantReadRecordEnter(areaRow);
  auto leave = Finally([&] { InstantReadRecordLeave(); });
  TFont font;
  // The column's parameters are filled and passed through OnGetCellParams with an empty draw
  // state, using a local font, so the neighbour's text comes out the way its own cell would get
  // it.
  column->FillColCellParams(&neighbour);
  neighbour.Font = &font;
  TColor back = neighbour.Background;
  GetCellParams(column, &font, back, TGridDrawState());
  column->GetColCellParams(false, &neighbour);
  return neighbour.Text;
}

void TCustomVAZideRu::DrawHideDuplicates(TColumnEh* column, int areaRow, TColCellParamsEh& params, bool& joinAbove,
                                         bool& joinBelow) {
  // Both joins start false, so a row outside the read records joins nothing.
  joinAbove = joinBelow = false;
  int count = InstantReadRecordCount();
  if (areaRow < 0 || areaRow >= count) return;
  // The first row has no neighbour above and the last none below.
  std::vector<std::uint8_t>& marks = column->DuplicateTopLineMarks();
  // The marks grow to one more than the record count, and new entries are zero.
  if (int(marks.size()) < count + 1) marks.resize(count + 1, 0);
  if (areaRow + 1 < count && NeighbourCellText(column, areaRow + 1) == params.Text) joinBelow = true;
  // Only the first of a run of equal texts shows. Example: for "A", "A", "B", row 0 joins below
  // and shows A, row 1 joins above and shows nothing (mark 1), and row 2 joins neither.
  if (areaRow > 0 && NeighbourCellText(column, areaRow - 1) == params.Text) {
    params.Text.clear();
    params.ImageIndex = -1;
    joinAbove = true;
  }
  marks[areaRow] = joinAbove ? 1 : 0;
}

void TCustomVAZideRu::DrawDataCell(int aCol, int aRow, int areaCol, int areaRow, TCellAreaTypeEh,
                                   TRect aRect, TGridDrawState aState) {
  TCanvas* c = CellCanvas();
  // A column index past the columns is filled with the grid's colour.
  if (areaCol < 0 || areaCol >= FColumns->GetCount()) {
    c->GetBrush()->SetColor(GetColor());
    c->FillRect(aRect);
    return;
  }
  TColumnEh* column = FColumns->GetColumn(areaCol);
  TGroupDataTreeNodeEh* groupNode = GroupNodeOfDataRow(areaRow);
  // Group rows are painted by the group painter instead.
  if (groupNode && groupNode->IsGroup()) {
    DrawGroupDataCell(aCol, aRow, areaCol, areaRow, TCellAreaTypeEh{}, aRect, aState);
    return;
  }
  c->GetFont()->Assign(column->GetFont());
  c->GetBrush()->SetColor(column->GetColor());
  TDataSet* ds = GetDataSet();
  bool active = FDataLink->GetActive() && ds;
  // An empty dataset shows a row only for a pending insert; otherwise there is no record to read.
  bool readable = active && areaRow >= 0 &&
                  (areaRow < InstantReadRecordCount() || (ds->IsEmpty() && ds->GetState() == dsInsert));
  if (!readable) {
    c->FillRect(aRect);
    return;
  }
  // The row's record stays read in for the rest of the painting, and Finally leaves it even on a
  // throw.
  InstantReadRecordEnter(areaRow);
  auto leave = Finally([&] { InstantReadRecordLeave(); });
  CutRowAboveDetailPanel(column, aRow, aRect);

  // Record numbers come from a sequenced dataset, or from the sum list's own count of records.
  const bool virtualNumbers = FSumList->GetActive() && FSumList->GetVirtualRecords() && !ds->IsSequenced();
  // Alternating colours apply only to columns whose colour equals the grid's, only when the odd
  // and even colours differ, and only when a record number can be found. Example: record 3 takes
  // the odd colour and record 4 the even one.
  if (column->GetColor() == GetColor() && FOddRowColor != FEvenRowColor &&
      (ds->IsSequenced() || MemTableSupport() || virtualNumbers)) {
    int recNo = virtualNumbers ? FSumList->GetRecNo() : DataRowToRecNo(areaRow);
    c->GetBrush()->SetColor(recNo % 2 == 1 ? FOddRowColor : FEvenRowColor);
  }

  // One shared parameter object is filled fresh for every cell, after which the events may change
  // it.
  TColCellParamsEh& params = *FColCellParams;
  params.State = aState;
  params.Font = c->GetFont();
  params.Alignment = column->GetAlignment();
  params.Background = c->GetBrush()->GetColor();
  params.KeepCurrentColors = false;
  params.Text = column->DisplayText();
  params.ImageIndex = column->GetImageIndex();
  params.CheckboxState = column->GetCheckboxState();
  params.Blank = false;
  params.ReadOnly = !column->CanModify(false);
  params.Col = aCol;
  params.Row = aRow;
  params.CellRect = aRect;
  params.TextEditing = column->GetTextEditing();
  bool hasDetail = FRowDetailPanel->GetActive();

  // OnGetCellParams may change the font and background before the column applies its own
  // parameters.
  GetCellParams(column, c->GetFont(), params.Background, params.State);
  column->GetColCellParams(false, &params);
  // The event may change whether this row has a detail panel.
  if (OnCheckRowHaveDetailPanel) OnCheckRowHaveDetailPanel(this, hasDetail);

  TRect cellRect = aRect;
  // Only the first visible column holds the group indent, the tree and the detail sign, each of
  // which moves cellRect.Left to the right. Example: an indent of 20 moves it 20 pixels and raises
  // the bottom by 1.
  bool firstVisible = FVisibleColumns->Count() > 0 && (*FVisibleColumns)[0] == column;
  if (groupNode && firstVisible && !FRowPanel->GetActive()) {
    DrawGroupDataArea(areaCol, areaRow, CellHave3DRect(aCol, aRow, aRect, aState), cellRect, params.State,
                      groupNode->Level());
    cellRect.Left += FGroupIndentWidth;
    cellRect.Bottom -= 1;
  }
  if (firstVisible && IsTreeView()) {
    DrawCellTreeArea(areaCol, areaRow, CellHave3DRect(aCol, aRow, aRect, aState), cellRect, params.State);
    // Right to left too: the canvas is mirrored, the tree starts at the cell's reading start.
    cellRect.Left += GetCellTreeElmentsAreaWidth();
  }
  if (firstVisible && FRowDetailPanel->GetActive()) {
    if (hasDetail) {
      cellRect.Left += DrawDetailPanelSign(aCol, areaRow, CellHave3DRect(aCol, aRow, aRect, aState), cellRect, aState);
    } else {
      // Rows without a detail panel get the sign's strip filled with the background, so their text
      // lines up with rows that have one.
      c->FillRectColor(TRect(cellRect.Left, cellRect.Top, cellRect.Left + kDetailSignWidth, cellRect.Bottom),
                       params.Background);
      cellRect.Left += kDetailSignWidth;
    }
  }

  // The grid's event runs first, then the column's, then the default painter. Setting handled
  // skips every later one.
  bool handled = false;
  TGridCoord cell{aCol, aRow}, areaCell{areaCol, areaRow};
  if (OnAdvDrawDataCell) OnAdvDrawDataCell(this, cell, areaCell, column, cellRect, params, handled);
  if (!handled && column->OnAdvDrawDataCell)
    column->OnAdvDrawDataCell(this, cell, areaCell, column, cellRect, params, handled);
  if (!handled) DefaultDrawColumnDataCell(cell, areaCell, column, cellRect, params);
  // Runs whether or not an event handled the cell.
  MatchBaseFocusFrame(c, aRect, aState);
}

void TCustomVAZideRu::MatchBaseFocusFrame(TCanvas* c, const TRect& aRect, TGridDrawState aState) {
  // The base grid draws the dotted frame on the focused cell after this painter (XOR); the
  // grid wants it only in the stricter case below, so it draws one more XOR frame whenever the
  // two disagree and the frames cancel out.
  bool designing = InState(csDesigning);
  // The form is looked for only for the focused cell: the walk up to it is dear for every cell.
  auto formActiveHere = [this] {
    // This is the last term of the condition, so it runs only for the focused cell when all other
    // terms hold.
    TCustomForm* form = GetParentForm(this);
    return form && form->GetActiveControl() == this;
  };
  bool wantFrame = GetDefaultDrawing() && aState.Contains(gdFocused) && FocusedForPaint() && !designing &&
                   !FOptions.Contains(dgRowSelect) && FUpdateLock == 0 && formActiveHere() &&
                   (!FStyle || FStyle->GetDrawFocusFrame());
  TGridOptions baseOptions = TCustomGridEh::GetOptions();
  // Repeats the base grid's own condition for drawing its focus frame.
  bool baseFrame = GetDefaultDrawing() && !designing && aState.Contains(gdFocused) &&
                   !(baseOptions.Contains(goEditing) && baseOptions.Contains(goAlwaysShowEditor)) &&
                   !baseOptions.Contains(goRowSelect);
  // The frame is drawn with XOR. When only the grid wants a frame, drawing once adds it; when only
  // the base draws one, this drawing cancels it.
  if (wantFrame != baseFrame) c->DrawFocusRect(aRect);
}

int TColumnEh::EditButtonsWidth() const {
  TCustomVAZideRu* grid = GetGrid();
  if (!grid) return 0;
  // Each button takes one extra pixel when the grid is flat.
  int gap = grid->GetFlat() ? 1 : 0;
  int width = 0;
  auto* self = const_cast<TColumnEh*>(this);  // the style reads the column only
  if (TDBGridInplaceEdit::ColumnImplicitEditStyle(grid, self) != esSimple) width += grid->GetEditButtonWidth() + gap;
  for (int i = 0; i < FEditButtons->GetCount(); i++) {
    TEditButtonEh* b = FEditButtons->GetEditButton(i);
    if (!b->GetVisible()) continue;
    // A width below 1 means the grid's default button width. Example: on a flat grid with a
    // default width of 17, an implicit button plus visible buttons of widths 0 and 24 give 18 + 18
    // + 25 = 61.
    width += (b->GetWidth() < 1 ? grid->GetEditButtonWidth() : b->GetWidth()) + gap;
  }
  return width;
}

void TCustomVAZideRu::DefaultDrawColumnDataCell(TGridCoord cell, TGridCoord areaCell, TColumnEh* column,
                                                TRect aRect, TColCellParamsEh& params) {
  TCanvas* c = CellCanvas();
  TDataCellLayout layout = DataCellLayout(cell, column, aRect, params);
  // Blank cells take the fixed colour unless they keep their current colours.
  if (params.Blank && !params.KeepCurrentColors) params.Background = GetFixedColor();
  const bool highlighted = SetDataCellColors(cell, areaCell, params);

  bool joinAbove = false, joinBelow = false;
  // Duplicates are found before the content is drawn, so a cleared text and image never show.
  if (column->GetHideDuplicates() && !params.Blank) DrawHideDuplicates(column, areaCell.Y, params, joinAbove, joinBelow);
  // The content is drawn only when the edit buttons leave the inner box some width.
  if (!params.Blank && GetDefaultDrawing() && layout.Inner.Left < layout.Inner.Right)
    DrawDataCellContent(cell, areaCell, column, layout, params);
  if (params.State.Contains(gdSelected)) OverlaySelectionByTheme(cell, areaCell, column, layout.Inner, params);
  if (layout.ShowButtons) DrawDataCellEditButtons(cell, column, layout, params);
  if (!params.Blank) DrawDataCellRequiredMark(cell, column, layout, params);

  // The old-style event is raised only while the columns are in their default state.
  if (FColumns->GetState() == csDefault) OldDrawDataCell(layout.Outer, column->GetField(), params.State);
  DrawColumnCell(layout.Outer, areaCell.X, column, params.State);

  // Equal neighbours join: the grid line between them takes the column's colour.
  if (FOptions.Contains(dgRowLines) && GetGridLineWidth() > 0) {
    TColor join = column->GetColor();
    if (joinAbove) c->FillRectColor(TRect(layout.Outer.Left, layout.Outer.Top - 1, layout.Outer.Right, layout.Outer.Top), join);
    if (joinBelow)
      c->FillRectColor(TRect(layout.Outer.Left, layout.Outer.Bottom, layout.Outer.Right, layout.Outer.Bottom + 1), join);
  }

  // A blank cell ends filled with its background, which SetDataCellColors put into the brush.
  if (params.Blank) c->FillRect(layout.Outer);
  // The edge is drawn last, sunken when the cell is highlighted.
  if (layout.Has3D) DrawEdgeEh(c, layout.Outer, true, true, false, highlighted);
}

// The cell's boxes: inside its 3D edge (one pixel less on the top and left only when flat),
// and left of the always-shown edit buttons.
TCustomVAZideRu::TDataCellLayout TCustomVAZideRu::DataCellLayout(TGridCoord cell, TColumnEh* column,
                                                                 const TRect& aRect, const TColCellParamsEh& params) {
  TDataCellLayout layout;
  layout.Has3D = CellHave3DRect(cell.X, cell.Y, aRect, params.State);
  // Blank cells without a 3D rectangle take one from dghFixed3D.
  if (params.Blank && !layout.Has3D) layout.Has3D = FOptionsEh.Contains(dghFixed3D);
  layout.Outer = aRect;
  layout.Inner = aRect;
  if (layout.Has3D) {
    if (GetFlat()) {
      layout.Inner.Left += 1;
      layout.Inner.Top += 1;
    } else {
      InflateRect(layout.Inner, -1, -1);
    }
  }
  // Text insets: flat with 3D gives dx 1, dy 0; flat without it gives 2, 1; raised 3D gives 1, 1;
  // plain and not flat gives 2, 2.
  layout.Dx = layout.Has3D ? 1 : 2;
  layout.Dy = GetFlat() ? layout.Dx - 1 : layout.Dx;
  layout.ShowButtons = DataCellShowsEditButtons(cell, column, params);
  layout.ButtonsWidth = layout.ShowButtons ? column->EditButtonsWidth() : 0;
  // The inner box ends where the always-shown buttons begin.
  layout.Inner.Right -= layout.ButtonsWidth;
  return layout;
}

bool TCustomVAZideRu::DataCellShowsEditButtons(TGridCoord cell, TColumnEh* column, const TColCellParamsEh& params) {
  // Each option set below is one more condition the cell must meet.
  if (params.Blank || !column->GetAlwaysShowEditButton()) return false;
  const bool currentRow = cell.Y == GetRow();
  const bool currentCell = currentRow && cell.X == GetCol();
  TDataSet* ds = GetDataSet();
  const bool editing = ds && (ds->GetState() == dsEdit || ds->GetState() == dsInsert);
  if (FEditButtonsShowOptions.Contains(sebShowOnlyForCurCellEh) && !currentCell) return false;
  if (FEditButtonsShowOptions.Contains(sebShowOnlyForCurRowEh) && !currentRow) return false;
  if (FEditButtonsShowOptions.Contains(sebShowOnlyWhenGridActiveEh) && !IsSelectionActive()) return false;
  if (FEditButtonsShowOptions.Contains(sebShowOnlyWhenDataEditingEh) && !editing) return false;
  return true;
}

// The highlight colours, unless the current cell keeps the colours it was given; true when the
// cell is highlighted (it then paints as selected).
bool TCustomVAZideRu::SetDataCellColors(TGridCoord cell, TGridCoord areaCell, TColCellParamsEh& params) {
  TCanvas* c = CellCanvas();
  bool highlighted = false;
  // Kept colours count only on the current cell, or on the current row when rows are selected.
  const bool keep = params.KeepCurrentColors && cell.Y == GetRow() && (cell.X == GetCol() || FOptions.Contains(dgRowSelect));
  if (!keep) {
    highlighted =
        HighlightDataCellColor(areaCell.X, areaCell.Y, params.Text, params.State, params.Background, c->GetFont());
    // Marking the state as selected makes the later steps, and the edge, paint the cell as
    // selected.
    if (highlighted) params.State.Include(gdSelected);
  }
  c->GetBrush()->SetColor(params.Background);
  return highlighted;
}

// The image beside the text, then the cell's value as its column type shows it: an image, a
// check box, a picture or the text (with the in-place search's part marked).
void TCustomVAZideRu::DrawDataCellContent(TGridCoord cell, TGridCoord areaCell, TColumnEh* column,
                                          TDataCellLayout& layout, TColCellParamsEh& params) {
  TCanvas* c = CellCanvas();
  TRect& inner = layout.Inner;
  // When the cell is already filled, the writers below do not fill it again.
  const bool filled = CheckFillDataCell(cell, areaCell, column, inner, params);
  TCustomImageList* images = column->GetImageList();
  if (images && column->GetShowImageAndText()) {
    // The image box is the image's width plus 4. Example: a 16-pixel image at a left of 10 gives a
    // box of 10..30, and the text starts at 31.
    TRect box(inner.Left, inner.Top, inner.Left + images->GetWidth() + 4, inner.Bottom);
    if (!filled) c->FillRectColor(box, params.Background);
    if (params.ImageIndex >= 0) DrawImageClipped(images, nullptr, c, taCenter, 0, params.ImageIndex, box);
    c->GetBrush()->SetColor(params.Background);
    inner.Left = box.Right + 1;
  }
  switch (column->GetColumnType()) {
    case ctKeyImageList:
      if (!filled) FillCellRect(inner);
      if (images && params.ImageIndex >= 0) DrawImageClipped(images, nullptr, c, taCenter, 0, params.ImageIndex, inner);
      break;
    case ctCheckboxes: {
      if (!filled) FillCellRect(inner);
      // The check box is capped to the inner box and centred in it.
      int w = std::min(DefaultCheckBoxWidth, inner.Right - inner.Left);
      int h = std::min(DefaultCheckBoxHeight, inner.Bottom - inner.Top);
      int x = inner.Left + (inner.Right - inner.Left - w) / 2;
      int y = inner.Top + (inner.Bottom - inner.Top - h) / 2;
      PaintButtonControl(c, TRect(x, y, x + w, y + h), params.Background, bcsCheckboxEh, 0, GetFlat(), false, true,
                         params.CheckboxState);
      break;
    }
    case ctGraphicData: DrawGraphicCell(column, inner, params.Background); break;
    default: {
      // The text wraps only when the box holds at least two lines of text.
      bool wrap = column->GetWordWrap() && (inner.Bottom - inner.Top) >= 2 * c->TextHeight(QStringLiteral("Wg"));
      WriteCellText(column, c, inner, !filled, layout.Dx, layout.Dy, params.Text, params.Alignment, column->GetLayout(),
                    wrap, column->GetEndEllipsis(), 0, 0);
      // The in-place search mark is drawn only on the current row's current column, and only for
      // unwrapped text.
      if (!wrap && cell.Y == GetRow() && column == GetCurrentColumn())
        DrawInplaceSearchText(column, c, inner, layout.Dx, layout.Dy, params.Text, params.Alignment);
      break;
    }
  }
}

// The main button the cell's editor would show (none on a cell that cannot be edited), then the
// column's own visible buttons, left to right in the room kept for them; the room below buttons
// lower than the cell takes the cell's colour.
void TCustomVAZideRu::DrawDataCellEditButtons(TGridCoord cell, TColumnEh* column, const TDataCellLayout& layout,
                                              const TColCellParamsEh& params) {
  TCanvas* c = CellCanvas();
  const TRect& inner = layout.Inner;
  const int buttonGap = GetFlat() ? 1 : 0;
  const bool focusedCell = params.State.Contains(gdFocused) || (FOptionsEh.Contains(dghRowHighlight) && cell.Y == GetRow());
  // Transparency is 30 at design time, 0 (opaque) on the focused cell, 30 on a hot cell and 80
  // elsewhere, which gives an alpha of 51.
  int transparency = InState(csDesigning) ? 30 : focusedCell ? 0 : params.State.Contains(gdHotTrack) ? 30 : 80;
  int right = inner.Right + layout.ButtonsWidth;
  int top = inner.Top;
  // With a 3D edge, the buttons cover the edge by one pixel at the right and top.
  if (layout.Has3D) {
    right += 1;
    top -= 1;
  }
  int left = inner.Right + (layout.Has3D ? 1 : 0);
  // Buttons are capped to the room down to the cell's bottom.
  int buttonHeight = std::min(GetEditButtonHeight(), layout.Outer.Bottom - top);
  // Of a hot cell's buttons only the one under the mouse looks hot.
  const bool hotCell = params.State.Contains(gdHotTrack);
  auto place = [&](TEditButtonStyleEh style, int width, TBitmap* glyph, int index) {
    TRect b(left, top, left + width, top + buttonHeight);
    if (GetFlat() && layout.Has3D) c->FillRectColor(TRect(b.Left - 1, b.Top, b.Left, b.Bottom), params.Background);
    // Indices match FHotTrackEditButton: 0 is the main button and column buttons count from 1.
    PaintInplaceButton(column, c, style, b, layout.Outer, 0, hotCell && index == FHotTrackEditButton, GetFlat(),
                       focusedCell, params.Background, glyph, transparency);
    left += width;
  };
  const TDBGridInplaceEditStyleEh implicitStyle = TDBGridInplaceEdit::ColumnImplicitEditStyle(this, column);
  if (implicitStyle != esSimple)
    place(TDBGridInplaceEdit::MainButtonStyle(implicitStyle), GetEditButtonWidth() + buttonGap, nullptr, 0);
  TEditButtonsEh* buttons = column->GetEditButtons();
  for (int i = 0; i < buttons->GetCount(); i++) {
    TEditButtonEh* b = buttons->GetEditButton(i);
    if (!b->GetVisible()) continue;
    int w = b->GetWidth() < 1 ? GetEditButtonWidth() : b->GetWidth();
    place(b->GetStyle(), w + buttonGap, b->GetGlyph(), i + 1);
  }
  // Any room below buttons shorter than the cell is filled with the cell's background.
  if (layout.Outer.Bottom > top + buttonHeight)
    c->FillRectColor(TRect(inner.Right, top + buttonHeight, right, layout.Outer.Bottom), params.Background);
}

// A red dotted line under an empty required field of the record being edited.
void TCustomVAZideRu::DrawDataCellRequiredMark(TGridCoord cell, TColumnEh* column, const TDataCellLayout& layout,
                                               const TColCellParamsEh& params) {
  TDataSet* ds = GetDataSet();
  const bool editing = ds && (ds->GetState() == dsEdit || ds->GetState() == dsInsert);
  bool required = false;
  TField* field = column->GetField();
  // The mark needs the column's option, the current row, a record being edited, and an empty
  // required field.
  if (column->GetHighlightRequired() && cell.Y == GetRow() && editing && field && field->GetRequired() &&
      field->IsNull())
    required = true;
  // The event may turn the mark on or off either way.
  if (column->OnCheckDrawRequiredState) column->OnCheckDrawRequiredState(column, params.Text, required);
  if (!required) return;
  TCanvas* c = CellCanvas();
  TPen* pen = c->GetPen();
  TColor savedColor = pen->GetColor();
  TPenStyle savedStyle = pen->GetStyle();
  // Finally puts the pen's colour and style back after the line.
  auto restore = Finally([&] {
    pen->SetColor(savedColor);
    pen->SetStyle(savedStyle);
  });
  pen->SetColor(clRed);
  pen->SetStyle(psDot);
  // The line runs 2 pixels above the cell's bottom, from 2 pixels into the text box to 3 pixels
  // before its right end.
  c->MoveTo(layout.Inner.Left + 2, layout.Outer.Bottom - 2);
  c->LineTo(layout.Inner.Right - 3, layout.Outer.Bottom - 2);
}

void TCustomVAZideRu::DrawGraphicCell(TColumnEh* column, const TRect& aRect, TColor color) {
  TCanvas* c = CellCanvas();
  TField* field = column->GetField();
  // Without picture drawing, the field's display text is centred in the grid's own font.
  if (!FDrawGraphicData) {
    c->GetBrush()->SetColor(color);
    c->GetFont()->Assign(GetFont());
    String text = field ? field->GetDisplayText() : String();
    int x = aRect.Left + (aRect.Right - aRect.Left - c->TextWidth(text)) / 2;
    int y = aRect.Top + (aRect.Bottom - aRect.Top - c->TextHeight(text)) / 2;
    c->TextRect(aRect, x, y, text);
    return;
  }
  c->FillRectColor(aRect, color);
  // Non-blob fields, and data that does not load as a picture, leave the cell just filled.
  if (!field || !field->IsBlob()) return;
  TPicture picture;
  if (!picture.LoadFromBytes(field->GetAsBytes())) return;
  int pw = picture.GetWidth(), ph = picture.GetHeight();
  int cw = aRect.Right - aRect.Left, ch = aRect.Bottom - aRect.Top;
  if (pw <= 0 || ph <= 0 || cw <= 0 || ch <= 0) return;
  int w = pw, h = ph;
  // Pictures are only scaled down, never up. Example: a 200×100 picture in a 50×40 cell has ratios
  // 4 and 2.5, so it is drawn 50×25 at a y offset of 7.
  if (pw > cw || ph > ch) {
    // Scaled down by the larger of the two ratios, so the whole picture shows.
    double ratio = std::max(double(pw) / cw, double(ph) / ch);
    w = int(Round(pw / ratio));
    h = int(Round(ph / ratio));
  }
  int x = aRect.Left + (cw - w) / 2, y = aRect.Top + (ch - h) / 2;
  picture.GetBitmap()->SetTransparent(true);
  c->StretchDraw(TRect(x, y, x + w, y + h), picture.GetBitmap());
}
