// The data grid's fixed cells: title captions (one level or the multi-level header tree whose
// parent captions span several columns, upright or turned upwards), sort markers with their
// sort index numbers, the filter row under the titles, the indicator column (current-record
// arrow, edit and insert marks, record numbers) and the footer rows with the values the sum
// list computes. Data cells are painted elsewhere; every painter here leaves the canvas font
// as it found it or as the next painter sets it anyway.
#include "grid/datagrid/VAZideRu.h"

#include "grid/base/ToolCtrlsEh.h"
#include "system/ScopeGuard.h"

#include <algorithm>

namespace {

// A sort marker: image 0 (smDownEh) or 1 (smUpEh) of the unit's marker list.
void DrawSortMarkerImage(TCanvas* canvas, int x, int y, TSortMarkerEh marker) {
  // smNoneEh draws nothing; any other marker that is not smDownEh draws image 1.
  if (marker == smNoneEh) return;
  VAZideRuSortMarkerImages()->Draw(canvas, x, y, marker == smDownEh ? 0 : 1);
}

// Which area of the grid a cell lies in.
TCellAreaTypeEh CellArea(TCustomVAZideRu* grid, int aCol, int aRow) {
  // GetCellAreaType also fills the area's own column and row. Those outputs are thrown away here;
  // only the area kind is returned.
  int areaCol = 0, areaRow = 0;
  return grid->GetCellAreaType(aCol, aRow, areaCol, areaRow);
}

// Writes a record number or record count in the indicator: one size smaller, centred, no fill.
void WriteIndicatorNumber(TCanvas* canvas, TFont* gridFont, const TRect& aRect, int number) {
  // Numbers below 1 draw nothing, so the cell keeps only its fill.
  if (number < 1) return;
  // The canvas font is replaced and not given back. Callers that write more text assign their own
  // font afterwards.
  canvas->GetFont()->Assign(gridFont);
  // One size below the grid font: a 9-point grid font writes the number in 8 points.
  canvas->GetFont()->SetSize(gridFont->GetSize() - 1);
  WriteTextEh(canvas, aRect, false, 0, 0, QString::number(number), taCenter, tlCenter, true, false, 0, 0, false);
}

}  // namespace

// ---- the text writers ----

TRotatedFontEh CreateRotatedFont(const TFont* font) {
  // Evaluated once, on the first call: the face a freshly made TFont starts with. It replaces the
  // name "Default" below.
  static const String kDefaultFace = TFont().GetName();
  TRotatedFontEh rotated;
  // The returned value owns its font through the unique_ptr, so the font is freed with the
  // TRotatedFontEh.
  rotated.Font = std::make_unique<TFont>();
  TFont* f = rotated.Font.get();
  // The height is copied rather than the size, so the rotated text has the same pixel height as
  // the source font.
  f->SetHeight(font->GetHeight());
  f->SetColor(font->GetColor());
  // Weight is bold or normal; slant, underline and strike-out come as they are.
  f->SetStyle(font->GetStyle());
  f->SetCharset(font->GetCharset());
  f->SetName(font->GetName() == QStringLiteral("Default") ? kDefaultFace : font->GetName());
  f->SetPitch(font->GetPitch());
  // Escapement and orientation are in tenths of a degree, so 900 turns both the baseline and the
  // characters a quarter turn, reading upwards.
  rotated.Escapement = 900;
  rotated.Orientation = 900;
  return rotated;
}

namespace {

// How far an upward line of text reaches beyond its advance: for an italic font, the lean of its
// caret over the height of its characters; else the overhang the font reports.
int SlantOverhang(TCanvas* canvas, const TTextMetric& tm) {
  // Upright fonts keep the overhang the font reports.
  if (!tm.tmItalic) return tm.tmOverhang;
  const TOutlineTextMetric outline = canvas->GetOutlineTextMetrics();
  // A zero or negative rise would make the division meaningless, so such fonts fall back to the
  // reported overhang.
  if (outline.otmsCharSlopeRise <= 0) return tm.tmOverhang;
  // Lean over the character height. Example: height 16, internal leading 2, slope run 1 over rise
  // 4 gives 14 * 1 / 4 = 3 pixels.
  return (tm.tmHeight - tm.tmInternalLeading) * outline.otmsCharSlopeRun / outline.otmsCharSlopeRise;
}

}  // namespace

// Returns the text's length along its upward baseline, measured with the rotated font. Measuring,
// filling and writing all use that font. On every return, including calcOnly and the off-screen
// path, the canvas gets its original font back.
int WriteTextVerticalEh(TCanvas* canvas, TRect aRect, bool fillRect, int dx, int dy, const String& text,
                        TAlignment alignment, TTextLayout layout, bool calcOnly) {
  const TRect cell = aRect;
  TRotatedFontEh rotated = CreateRotatedFont(canvas->GetFont());
  TFont saved;
  saved.Assign(canvas->GetFont());
  // Finally runs on every exit, so the rotated font never stays on the canvas.
  auto giveBack = Finally([&] { canvas->GetFont()->Assign(&saved); });
  canvas->GetFont()->Assign(rotated.Font.get());
  const TTextMetric tm = canvas->GetTextMetrics();
  // Length is slant plus advance: a 60-pixel-wide caption in a font leaning 3 pixels gives 63.
  const int length = SlantOverhang(canvas, tm) + canvas->TextWidth(text);
  if (calcOnly) return length;
  const int textHeight = canvas->TextHeight(text);
  int x = cell.Left + dx;
  // For upright text the character height runs along x. Right alignment puts that height against
  // the right edge and drops dx. Centring, e.g. Left 10, width 40, height 14, no overhang: x = 10
  // + 20 - 7 = 23.
  if (alignment == taRightJustify) x = cell.Right - textHeight;
  if (alignment == taCenter) x = cell.Left + cell.Width() / 2 - (textHeight + tm.tmOverhang) / 2;
  // The baseline runs upwards from the bottom of the cell.
  int y = cell.Bottom - dy;
  // tlTop starts the baseline length pixels below the top, so the text ends at the top edge.
  if (layout == tlTop) y = cell.Top + length;
  // Centring example: cell 20..100, length 40 gives y = 100 + 20 - 40 = 80. The text runs from 80
  // up to 40, centred on 60.
  if (layout == tlCenter) y = cell.Bottom + length / 2 - cell.Height() / 2;
  TBrush* brush = canvas->GetBrush();
  // The off-screen path is taken only when filling is asked for and the brush colour is not pure.
  // Otherwise the text is written on the canvas directly.
  if (fillRect && !IsPureColor(brush->GetColor())) {
    // Text over a colour the screen would dither is written off-screen on a solid fill.
    // A huge cell only where it shows, the cell where it stands around it.
    const TRect part = OffScreenPart(canvas, cell);
    const int w = part.Right - part.Left, h = part.Bottom - part.Top;
    // When no part of the cell is visible, nothing is painted, but the length is still returned.
    if (w <= 0 || h <= 0) return length;
    TCanvas* bc = SharedDrawBitmap(w, h)->GetCanvas();
    // The shared bitmap's canvas stays locked while it is drawn on; the Finally unlocks it on
    // every exit.
    bc->Lock();
    auto unlock = Finally([&] { bc->Unlock(); });
    bc->SetFont(canvas->GetFont());
    bc->SetBrush(brush);
    // The fill is solid, then the brush is cleared so the text does not paint a box of its own
    // over the fill.
    bc->GetBrush()->SetStyle(bsSolid);
    TRect local = cell;
    // Moves the cell into bitmap coordinates, where the visible part's top-left corner is 0,0.
    OffsetRect(local, -part.Left, -part.Top);
    bc->FillRect(local);
    bc->GetBrush()->SetStyle(bsClear);
    bc->RotatedTextOut(x - part.Left, y - part.Top, rotated.Escapement, text, &local);
    // Only the visible part is copied back, onto the same place on the real canvas.
    canvas->CopyRect(part, bc, TRect(0, 0, w, h));
    return length;
  }
  // Direct path: the optional fill, then transparent text; the brush style is put back by the
  // Finally.
  if (fillRect) canvas->FillRect(cell);
  const TBrushStyle savedStyle = brush->GetStyle();
  brush->SetStyle(bsClear);
  auto restore = Finally([&] { brush->SetStyle(savedStyle); });
  // The cell rect clips the text, so a long caption does not run into the next cell.
  canvas->RotatedTextOut(x, y, rotated.Escapement, text, &cell);
  return length;
}

// ---- shared decisions ----

bool TCustomVAZideRu::CellIsMultiSelected(int, int, int, const Variant&) {
  // All four arguments are ignored. Every cell counts as multi-selected while dgMultiSelect is on
  // and the selection covers all cells or whole columns.
  const TVAZideRuSelectionType kind = FSelection->GetSelectionType();
  return FOptions.Contains(dgMultiSelect) && (kind == gstAll || kind == gstColumns);
}

void TCustomVAZideRu::GetFooterParams(int dataCol, int row, TColumnEh* column, TFont* aFont, TColor& background,
                                      TAlignment& alignment, TGridDrawState aState, String& text) {
  // Without a handler, the font, colour, alignment and text come back as passed in.
  if (OnGetFooterParams) OnGetFooterParams(this, dataCol, row, column, aFont, background, alignment, aState, text);
}

void TCustomVAZideRu::SetPressedTitleCol(int value) {
  // An unchanged value returns at once, so no repaint is requested.
  if (FPressedTitleCol == value) return;
  FPressedTitleCol = value;
  InvalidateTitle();
}

void TCustomVAZideRu::SetIndicatorTitleDown(bool value) {
  // As with the pressed column, only a real change repaints the title rows.
  if (FIndicatorTitleDown == value) return;
  FIndicatorTitleDown = value;
  InvalidateTitle();
}

void TCustomVAZideRu::SetInplaceSearching(bool value) {
  if (FInplaceSearching == value) return;
  FInplaceSearching = value;
  // Repaints only the indicator cell of the row that last showed the current-record sign. This
  // happens only when such a row is known and FIndicatorOffset is positive.
  if (FIndicatorRow >= 0 && FIndicatorOffset > 0) InvalidateCell(0, FIndicatorRow);
}

void TCustomVAZideRu::InvalidateTitle() {
  // Without a window handle there is nothing to invalidate yet.
  if (!HandleAllocated()) return;
  // GetTopDataOffset gives the number of title rows; zero means the grid has no title to repaint.
  const int rows = GetTopDataOffset();
  if (rows == 0) return;
  TRect r = GetClientRect();
  r.Bottom = 0;
  // The band height is each title row's height plus one grid line: two 20-pixel rows with 1-pixel
  // lines give a bottom of 42.
  for (int i = 0; i < rows; i++) r.Bottom += GetRowHeights(i) + GetGridLineWidth();
  // false: the invalidated area is not erased first; the painters fill it themselves.
  InvalidateRect(&r, false);
}

void TCustomVAZideRu::InvalidateFooter() {
  if (!HandleAllocated() || GetContraRowCount() == 0) return;
  // Footer rows are the rows from GetRowCount up to GetFullRowCount; each is invalidated on its
  // own.
  for (int i = GetRowCount(); i < GetFullRowCount(); i++) InvalidateRow(i);
}

// ---- titles ----

void TCustomVAZideRu::DrawTitleCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) {
  TCanvas* canvas = CellCanvas();
  const int dataCol = RawToDataColumn(aCol);
  // Raw columns that map to no data column get only the fixed colour, with no caption, marker or
  // edge.
  TColumnEh* column = (dataCol >= 0 && dataCol < FColumns->GetCount()) ? FColumns->GetColumn(dataCol) : nullptr;
  if (!column) {
    canvas->GetBrush()->SetColor(GetFixedColor());
    canvas->FillRect(aRect);
    return;
  }
  TDBGirdDrawTitleStateEh ts;
  ts.Has3D = CellHave3DRect(aCol, aRow, aRect, aState);
  ts.ByTheme = DrawTitleByThemes() && IsDrawCellByThemes(aCol, aRow, aRect, aState);
  ts.Background = column->GetTitle()->GetColor();
  TRect cellRect = aRect;
  // A multi-level title is used only when it is switched on and the header tree exists. The leaf
  // is then the column's bottom-most caption node.
  const bool multiTitle = IsUseMultiTitle() && FHeadTree;
  THeadTreeNode* leaf = multiTitle ? GetColumnTitleNode(dataCol) : nullptr;
  // The pressed look is shown only for the column set by SetPressedTitleCol, and only while mouse
  // tracking is allowed.
  ts.Down = aCol == FPressedTitleCol && CanMouseTrackMode();
  // With column lines in a multi-level title, the cell's last pixel column becomes a vertical line
  // along the leaf's height, so the caption area loses one pixel.
  if (leaf && FOptions.Contains(dgColLines)) {
    cellRect.Right--;
    canvas->GetPen()->SetColor(GridLineColors()->GetFixedVertColor());
    canvas->GetPen()->SetWidth(1);
    canvas->MoveTo(cellRect.Right, aRect.Bottom - leaf->Height);
    canvas->LineTo(cellRect.Right, aRect.Bottom);
  }
  TRect captionRect = cellRect;
  if (leaf) {
    // The leaf caption keeps only the bottom leaf->Height pixels; the rows above belong to parent
    // captions. Example: bottom 60 and leaf height 20 give a caption top of 41.
    captionRect.Top = cellRect.Bottom - leaf->Height + 1;
    ts.Caption = leaf->Text;
  } else {
    ts.Caption = column->GetTitle()->GetCaption();
  }
  // A column with a title image shows the image instead of the caption text.
  if (FTitleImages && column->GetTitle()->GetImageIndex() != -1) ts.Caption.clear();
  ts.SortMarker = column->GetTitle()->GetSortMarker();
  TFont* font = canvas->GetFont();
  const bool hasField = column->GetField() != nullptr;
  if (hasField && OnGetBtnParams) OnGetBtnParams(this, column, font, ts.Background, ts.SortMarker, ts.Down);
  font->Assign(column->GetTitle()->GetFont());
  // Called with the title font in place. The handler may change font, background, sort marker and
  // pressed state before they are captured below.
  if (hasField && OnGetBtnParams) OnGetBtnParams(this, column, font, ts.Background, ts.SortMarker, ts.Down);
  ts.MultiSelected = CellIsMultiSelected(aCol, aRow, dataCol, Variant());
  // HighlightNoDataCellColor may change the background and font, and reports whether the cell is
  // shown highlighted.
  ts.Highlighted =
      HighlightNoDataCellColor(aCol, aRow, dataCol, aRow, CellArea(this, aCol, aRow), aState, ts.Background, font);
  // Multi-line titles centre and wrap their text; single-line titles write from the top without
  // wrapping.
  ts.MultiLine = IsUseMultiTitle() || FTitleHeight > 0 || FTitleLines > 0;
  ts.Orientation = column->GetTitle()->GetOrientation();
  ts.FilterButton = FSTFilter->GetVisible() && FSTFilter->GetLocation() == stflInTitleFilterEh;
  ts.FilterButtonDown = ts.FilterButton && FilterButtonShownDown(column, nullptr);
  ts.ShowSortIndex = true;
  // The font as the handler and highlighting left it is captured here, because DrawTitleCellState
  // resets the font to the title font first.
  ts.FontCharset = font->GetCharset();
  ts.FontColor = font->GetColor();
  ts.FontSize = font->GetSize();
  ts.FontName = font->GetName();
  ts.FontStyle = font->GetStyle();
  DrawTitleCellState(column, captionRect, ts, aState);
  // Parent captions are drawn only for a leaf that hangs under a non-root node; top-level columns
  // stop here.
  if (!leaf || !leaf->Host || leaf->Host == FHeadTree.get()) return;
  // Parent bands take the column default title colour, unless the cell is highlighted.
  const TColor parentBack = ts.Highlighted ? ts.Background : FColumnDefValues->GetTitle()->GetColor();
  const int dx = ts.Has3D ? 1 : 2;
  // The band's caption colour is recorded from this font by RememberTitleBandSlice.
  canvas->GetFont()->Assign(FTitleFont.get());
  if (ts.Highlighted) canvas->GetFont()->SetColor(clHighlightText);
  DrawParentTitleCaptions(leaf, aCol, captionRect, parentBack, ts.Highlighted, column->GetTitle()->GetEndEllipsis(),
                          dx);
}

void TCustomVAZideRu::DrawTitleCellState(TColumnEh* column, const TRect& aRect, TDBGirdDrawTitleStateEh& ts,
                                         TGridDrawState aState) {
  TCanvas* canvas = CellCanvas();
  TColumnTitleEh* title = column->GetTitle();
  // The title font is set first for measuring. The captured ts font values are applied after the
  // marker and number have been measured.
  canvas->GetFont()->Assign(title->GetFont());
  canvas->GetBrush()->SetColor(ts.Background);
  TRect inner = aRect, textRect = aRect;
  // A flat 3D cell loses only its top and left pixel to the edge; a raised one loses a pixel on
  // every side. The text rect shrinks by one on every side in both cases.
  if (ts.Has3D) {
    if (GetFlat()) {
      inner.Left++;
      inner.Top++;
    } else {
      InflateRect(inner, -1, -1);
    }
    InflateRect(textRect, -1, -1);
  }
  // Text offsets: dx is 1 with a 3D edge, else 2; dy is one less on a flat grid. A flat 3D cell
  // writes at dx 1, dy 0.
  const int dx = ts.Has3D ? 1 : 2;
  const int dy = GetFlat() ? dx - 1 : dx;
  // The right edge is kept before the button and marker take their room; the sort marker is placed
  // against it.
  const int right = textRect.Right;

  // The filter button is taken from the right of the text rect first, so the marker ends up to the
  // left of the button.
  const TRect buttonRect = ts.FilterButton ? TakeTitleFilterButtonRect(aRect, textRect) : TRect();
  int imageWidth = 0;
  if (FTitleImages && title->GetImageIndex() != -1) imageWidth = FTitleImages->GetWidth();

  // The pressed look moves the text down and right: 2 pixels for multi-line titles, 1 for
  // single-line titles.
  const int shift = ts.Down ? (ts.MultiLine ? 2 : 1) : 0;
  const int leftMargin = shift, rightMargin = -shift;
  textRect.Top += shift;

  bool drawMarker = ts.SortMarker != smNoneEh;
  bool drawNumber = false;
  int numberWidth = 0;
  const String number = QString::number(title->GetSortIndex());
  if (drawMarker) {
    // Sixteen pixels are kept for the marker image.
    textRect.Right -= 16;
    // The sort index number shows only when two or more columns are sort-marked and this one has a
    // positive index. Its width is measured in the marker font, then the font is put back.
    if (ts.ShowSortIndex && FSortMarkedColumns->Count() >= 2 && title->GetSortIndex() > 0) {
      TFont saved;
      saved.Assign(canvas->GetFont());
      canvas->GetFont()->Assign(SortMarkerFont());
      numberWidth = canvas->TextWidth(number);
      canvas->GetFont()->Assign(&saved);
      drawNumber = true;
      textRect.Right -= numberWidth;
    }
    // A narrow title first gives up the number, then the marker.
    if (drawNumber && textRect.Right < textRect.Left + imageWidth) {
      // Example: text 10..40 with a 20-pixel image loses 16 and 8 to reach 16. That is below 30,
      // so the number goes (24), then the marker goes (40).
      textRect.Right += numberWidth;
      numberWidth = 0;
      drawNumber = false;
    }
    if (textRect.Right < textRect.Left + imageWidth) {
      textRect.Right += 16;
      drawMarker = false;
    }
  }

  // Applies the captured font, so the handler's and the highlight's font changes show in the
  // caption.
  canvas->GetFont()->SetCharset(ts.FontCharset);
  canvas->GetFont()->SetColor(ts.FontColor);
  canvas->GetFont()->SetSize(ts.FontSize);
  canvas->GetFont()->SetName(ts.FontName);
  canvas->GetFont()->SetStyle(ts.FontStyle);

  // The strips the text does not cover: right of the text (marker, button) and above it (the
  // pressed shift).
  canvas->FillRect(Rect(textRect.Right, inner.Top, inner.Right, inner.Bottom));
  // With no pressed shift, nothing lies above the text rect, so there is no strip to fill.
  if (shift > 0) canvas->FillRect(Rect(inner.Left, inner.Top, textRect.Right, textRect.Top));

  // Upright captions are centred across the cell and start from its bottom, lifted 2 more pixels
  // than flat text.
  if (ts.Orientation == tohVertical)
    WriteTextVerticalEh(canvas, textRect, true, dx, dy + 2, ts.Caption, taCenter, tlBottom, false);
  else
    WriteCellText(column, canvas, textRect, true, dx, dy, ts.Caption, title->GetAlignment(),
                  ts.MultiLine ? tlCenter : tlTop, ts.MultiLine, title->GetEndEllipsis(), leftMargin, rightMargin);

  // The image is drawn after the text fill, so the fill does not cover it.
  if (imageWidth > 0) DrawTitleImage(title, textRect, shift, imageWidth);
  // The marker moves with the pressed shift like the caption does.
  if (drawMarker) DrawTitleSortMarker(aRect, right + shift, shift, ts, drawNumber, number, numberWidth);

  if (ts.FilterButton) {
    // The button's faded look comes from TitleFilterButtonTransparency; its state argument is 1
    // while the filter list is shown down.
    PaintInplaceButton(column, canvas, ebsDropDownEh, buttonRect, aRect, ts.FilterButtonDown ? 1 : 0,
                       aState.Contains(gdHotTrack), GetFlat(), true, ts.Background, nullptr,
                       TitleFilterButtonTransparency(buttonRect, ts.FilterButtonDown, aState));
    // A column with a filter expression gets a 6x6 filter sign in the top-right corner of its text
    // area.
    if (!column->GetSTFilter()->GetExpressionStr().isEmpty()) {
      TRect signRect(textRect.Right - 6 + shift, textRect.Top + shift, textRect.Right + shift,
                     textRect.Top + 6 + shift);
      DrawFilterSign(signRect, ts.MultiSelected);
    }
  }

  // The edge is drawn last so it frames everything above, sunken while pressed.
  if (ts.Has3D) {
    canvas->GetBrush()->SetColor(ts.Background);
    DrawEdgeEh(canvas, aRect, ts.Down, GetFlat());
  }
}

TRect TCustomVAZideRu::TakeTitleFilterButtonRect(const TRect& aRect, TRect& textRect) {
  // The width is a flat button width plus one, or the system scrollbar width, capped at half the
  // text width. A 30-pixel text rect allows at most 15.
  int w = GetFlat() ? FlatButtonWidth + 1 : GetSystemMetrics(SM_CXVSCROLL);
  w = std::min(w, textRect.Width() / 2);
  TRect buttonRect = Rect(textRect.Right - w, textRect.Top, textRect.Right, textRect.Bottom);
  // When the edit button is shorter than the cell, it is centred vertically at its own height;
  // otherwise it fills the text rect's height.
  if (GetEditButtonHeight() < aRect.Height()) {
    buttonRect.Top = textRect.Top + (textRect.Height() - GetEditButtonHeight()) / 2;
    buttonRect.Bottom = buttonRect.Top + GetEditButtonHeight();
  }
  // The text rect is narrowed in place, so the caller's text stops where the button starts.
  textRect.Right -= w;
  return buttonRect;
}

void TCustomVAZideRu::DrawTitleImage(TColumnTitleEh* title, const TRect& textRect, int shift, int imageWidth) {
  TCanvas* canvas = CellCanvas();
  // Multi-level titles always centre the image, whatever the title's alignment.
  const TAlignment align = IsUseMultiTitle() ? taCenter : title->GetAlignment();
  int x = shift + textRect.Left;
  if (align == taRightJustify) x = shift + textRect.Right - imageWidth;
  if (align == taCenter) x = shift + (textRect.Left + textRect.Right - imageWidth) / 2;
  const int y = (textRect.Top + textRect.Bottom - FTitleImages->GetHeight()) / 2;
  // The saved DC carries the old clip. The image is clipped to the text rect so a wide image
  // cannot cover the marker or button, and the old clip comes back on exit.
  const int saved = canvas->SaveDC();
  auto restoreClip = Finally([&] { canvas->RestoreDC(saved); });
  canvas->IntersectClipRect(textRect);
  FTitleImages->Draw(canvas, x, y, title->GetImageIndex());
}

void TCustomVAZideRu::DrawTitleSortMarker(const TRect& aRect, int right, int shift, const TDBGirdDrawTitleStateEh& ts,
                                          bool drawNumber, const String& number, int numberWidth) {
  TCanvas* canvas = CellCanvas();
  const TImageList* markers = VAZideRuSortMarkerImages();
  const int markerHeight = markers->GetHeight();
  const int markerTop = aRect.Top + (aRect.Height() - markerHeight) / 2 + shift;
  // Example: right 100, marker width 16, number width 7 puts the marker at 75 and the number at
  // 91.
  DrawSortMarkerImage(canvas, right - markers->GetWidth() - numberWidth - 2, markerTop, ts.SortMarker);
  if (!drawNumber) return;
  TFont* font = canvas->GetFont();
  // On exit the font is left as the title font, not as it was before.
  auto backToTitleFont = Finally([&] { font->Assign(FTitleFont.get()); });
  font->Assign(SortMarkerFont());
  // On a highlighted title the number is written in white.
  if (ts.Highlighted) font->SetColor(clWhite);
  const TBrushStyle savedStyle = canvas->GetBrush()->GetStyle();
  // With a clear brush the number leaves the marker and fill under it visible.
  canvas->GetBrush()->SetStyle(bsClear);
  auto restoreBrush = Finally([&] { canvas->GetBrush()->SetStyle(savedStyle); });
  // The number is centred vertically on the marker.
  const int numberTop = markerTop + (markerHeight - canvas->TextHeight(number)) / 2;
  canvas->TextOut(right - numberWidth - 2, numberTop, number);
}

int TCustomVAZideRu::TitleFilterButtonTransparency(const TRect& buttonRect, bool down, TGridDrawState state) {
  // Design time shows the button at one fixed fade; a pressed button shows fully.
  if (InState(csDesigning)) return 30;
  if (down) return 0;
  // A title that is not hot, or a grid that is not tracking the mouse, shows the button most
  // faded.
  if (!state.Contains(gdHotTrack) || !CanMouseTrackMode()) return 80;
  // Over the parent captions of a multi-level title the column's button is not the one aimed at.
  if (FHotTrackCell.X >= 0 && IsUseMultiTitle() && FHeadTree && !FRowPanel->GetActive() && !FHotTrackInTitleLeaf)
    return 80;
  // A hot title shows its button faded a little, and whole while the mouse is over the button:
  // where the grid last saw it over a cell, else (the group panel) the cursor.
  TPoint mouse = FHotTrackCell.X >= 0 ? FLastMousePoint : ScreenToClient(Mouse_CursorPos());
  // Mirrored for right-to-left layout, so the point matches buttonRect's coordinates: client width
  // 200 and X 30 become 169.
  if (UseRightToLeftAlignment()) mouse.X = GetClientWidth() - 1 - mouse.X;
  return PtInRect(buttonRect, mouse) ? 0 : 30;
}

// Walks from the leaf up to the root's children. At each level it derives the parent's whole band
// from the child's position and fills this column's slice of it. It records the band for
// CellsPainted and draws the slice's lines and edge.
void TCustomVAZideRu::DrawParentTitleCaptions(THeadTreeNode* node, int aCol, const TRect& childRect, TColor background,
                                              bool highlighted, bool endEllipsis, int dx) {
  TCanvas* canvas = CellCanvas();
  THeadTreeNode* root = FHeadTree.get();
  TRect child = childRect;
  const int colLine = FOptions.Contains(dgColLines) ? 1 : 0;
  while (node->Host && node->Host != root) {
    THeadTreeNode* parent = node->Host;
    TRect pr;
    // The parent band sits right above the child, one pixel higher when row lines separate them.
    pr.Bottom = child.Top - (FOptions.Contains(dgRowLines) ? 1 : 0);
    pr.Top = pr.Bottom - parent->Height;
    int before = 0;
    // Adds the widths of the siblings left of the node plus one line each: siblings 50 and 60 with
    // column lines give 112, so the band starts 112 left of the child.
    for (THeadTreeNode* s = parent->Child; s != node; s = s->Next) before += s->Width + colLine;
    pr.Left = child.Left - before;
    pr.Right = pr.Left + parent->Width;
    // True when the node's Next is the parent's first child. That slice closes the band: it gets
    // the closing column line and, outside flat mode, the only 3D edge.
    const bool endsParent = node->Next == parent->Child;
    TRect slice(child.Left, pr.Top, child.Right, pr.Bottom);
    // Inner slices grow by a pixel to cover the column-line gap. The closing slice and the last
    // fixed column do not.
    if (!endsParent && aCol != GetFixedCols() - 1) slice.Right++;
    // Each column paints its own slice of the parent's band; the caption comes once over all of
    // them when the cells are done.
    canvas->GetBrush()->SetColor(background);
    canvas->FillRect(slice);
    // Called with the background colour set just above and the parent title font, so the band
    // records both.
    RememberTitleBandSlice(parent, pr, slice, endEllipsis, dx);
    // A raised 3D edge is drawn only around the closing slice; flat grids edge every slice.
    if (FOptionsEh.Contains(dghFixed3D) && (endsParent || GetFlat())) DrawEdgeEh(canvas, slice, false, GetFlat());
    canvas->GetPen()->SetColor(GridLineColors()->GetFixedHorzColor());
    canvas->GetPen()->SetWidth(1);
    if (FOptions.Contains(dgRowLines)) {
      canvas->MoveTo(slice.Left, slice.Bottom);
      canvas->LineTo(slice.Right, slice.Bottom);
    }
    if (FOptions.Contains(dgColLines) && endsParent) {
      canvas->MoveTo(slice.Right, slice.Top);
      canvas->LineTo(slice.Right, slice.Bottom + 1);
    }
    (void)highlighted;
    node = parent;
    // The next level sits above this band, over the same columns.
    child = TRect(child.Left, pr.Top, child.Right, pr.Bottom);
  }
}

void TCustomVAZideRu::RememberTitleBandSlice(THeadTreeNode* parent, const TRect& parentRect, const TRect& slice,
                                             bool endEllipsis, int dy) {
  TCanvas* canvas = CellCanvas();
  // Only the first slice of each parent in a pass creates its band entry, with the font and brush
  // colours of that moment.
  if (!parent->Painted) {
    parent->Painted = true;
    TTitleBandEh band;
    band.Node = parent;
    band.Rect = parentRect;
    band.FontColor = canvas->GetFont()->GetColor();
    band.Background = canvas->GetBrush()->GetColor();
    band.EndEllipsis = endEllipsis;
    band.Dy = dy;
    FTitleBands.push_back(band);
  }
  // Finds this parent's band entry, whether it was made by this call or by an earlier slice.
  auto band = std::find_if(FTitleBands.begin(), FTitleBands.end(), [&](const TTitleBandEh& b) { return b.Node == parent; });
  // What of the slice the cell's clip lets through (the frozen columns cover a scrolled one).
  TRect shown = canvas->LPtoDP(slice);
  if (shown.Left > shown.Right) std::swap(shown.Left, shown.Right);
  TRegion clip;
  // Only when a clip region is set (result 1) is the slice cut to the clip's bounds; otherwise it
  // counts whole.
  if (canvas->GetClipRgn(clip) == 1) IntersectRect(shown, shown, clip.BoundingRect());
  // Slices fully hidden by the clip are not recorded, so their band may end up with no shown
  // parts.
  if (!IsRectEmpty(shown)) band->Shown.push_back(shown);
}

void TCustomVAZideRu::CellsPainted() {
  // The base class finishes its own work first; the captions then go over the finished cells.
  TCustomGridEh::CellsPainted();
  if (FTitleBands.empty()) return;
  std::vector<TTitleBandEh> bands;
  // Swapping empties FTitleBands before drawing, so the next pass starts without old bands.
  bands.swap(FTitleBands);
  ClearPainted();  // a pass that paints the cells again shows the captions again
  TCanvas* canvas = CellCanvas();
  TFont saved;
  saved.Assign(canvas->GetFont());
  // The DC is saved because the band clip regions replace the cell clip; the Finally restores clip
  // and font together.
  const int savedDC = canvas->SaveDC();
  auto restore = Finally([&] {
    canvas->RestoreDC(savedDC);
    canvas->GetFont()->Assign(&saved);
  });
  canvas->GetFont()->Assign(FTitleFont.get());
  // Each caption once over its whole band, centred 2 pixels in from each end, shown where the
  // band's slices were painted.
  for (const TTitleBandEh& band : bands) {
    // A band with no visible slice writes nothing.
    if (band.Shown.empty()) continue;
    // The clip is the union of the band's shown slices. The caption is laid out over the whole
    // band but appears only where slices were painted, e.g. not under frozen columns.
    TRegion first(band.Shown.front());
    canvas->SelectClipRgn(&first);
    for (size_t i = 1; i < band.Shown.size(); i++) {
      TRegion more(band.Shown[i]);
      canvas->ExtSelectClipRgn(&more, RGN_OR);
    }
    canvas->GetFont()->SetColor(band.FontColor);
    canvas->GetBrush()->SetColor(band.Background);
    // No fill, so the slices' own backgrounds and edges stay. There are 2-pixel margins on both
    // ends.
    WriteCellText(nullptr, canvas, band.Rect, false, 0, band.Dy, band.Node->Text, taCenter, tlCenter, true,
                  band.EndEllipsis, 2, 2);
  }
}

void TCustomVAZideRu::DrawSubTitleCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) {
  TCanvas* canvas = CellCanvas();
  const int dataCol = RawToDataColumn(aCol);
  TColumnEh* column = (dataCol >= 0 && dataCol < FColumns->GetCount()) ? FColumns->GetColumn(dataCol) : nullptr;
  TColor background = column ? column->GetTitle()->GetColor() : GetFixedColor();
  // The filter row is only the last title row, only for the under-title filter location, and only
  // for columns whose filter is visible.
  const bool filterRow = column && FSTFilter->GetVisible() && FSTFilter->GetLocation() == stflUnderTitleFilterEh &&
                         aRow == GetTopDataOffset() - 1 && column->GetSTFilter()->GetVisible();
  if (filterRow) {
    canvas->GetFont()->Assign(GetFont());
    canvas->GetFont()->SetColor(clBlue);
    // The filter row's background is a blend of the window colour and the fixed colour.
    background = ApproachToColorEh(clWindow, GetFixedColor(), 8);
  }
  // Highlighting may still override the background and font for both filter and plain subtitle
  // cells.
  HighlightNoDataCellColor(aCol, aRow, dataCol, aRow, CellArea(this, aCol, aRow), aState, background,
                           canvas->GetFont());
  canvas->GetBrush()->SetColor(background);
  canvas->FillRect(aRect);
  // The filter cell's content is drawn after the fill, on the same background.
  if (filterRow) DrawFilterRowCell(column, aRect, background);
}

// ---- the indicator ----

void TCustomVAZideRu::DrawRowIndicator(int, int, const TRect& aRect, int dx, int dy, TVAZideRuRowIndicatorTypeEh kind) {
  // The kinds' images in the unit's indicator list.
  static const int kImageOfKind[] = {0, 5, 1, 2, 6};
  TImageList* images = VAZideRuIndicators();
  // The image is centred in the rect, then moved by dx and dy; kind is used directly as an index
  // into the table above.
  const int x = aRect.Left + (aRect.Width() - images->GetWidth()) / 2 + dx;
  const int y = aRect.Top + (aRect.Height() - images->GetHeight()) / 2 + dy;
  images->Draw(CellCanvas(), x, y, kImageOfKind[kind]);
}

void TCustomVAZideRu::DrawIndicatorDropDownSign(int, int, const TRect& aRect, bool) {
  // The sign is the marker list's drop-down image, the same on a highlighted cell.
  TImageList* images = VAZideRuSortMarkerImages();
  const int x = aRect.Left + (aRect.Width() - images->GetWidth()) / 2;
  const int y = aRect.Top + (aRect.Height() - images->GetHeight()) / 2;
  // Image 2 of the sort-marker list is the drop-down sign.
  images->Draw(CellCanvas(), x, y, 2);
}

void TCustomVAZideRu::DrawFilterSign(const TRect& aRect, bool highlighted) {
  static const int kRowWidths[6] = {6, 4, 2, 2, 2, 1};
  TCanvas* canvas = CellCanvas();
  const TColor from = highlighted ? clWhite : cl3DDkShadow;
  // The shade runs from a light start colour to a darker end, with a stronger step when not
  // highlighted.
  const TColor to = ApproachToColorEh(from, clBlack, highlighted ? 7 : 30);
  const int left = aRect.Left + (aRect.Width() - 6) / 2, top = aRect.Top + (aRect.Height() - 6) / 2;
  // The shade runs down the sign's six rows; a one-row gradient would draw nothing.
  for (int i = 0; i < 6; i++) {
    // Each row is centred: a 4-pixel row starts 1 pixel in from the sign's left.
    const int w = kRowWidths[i], x = left + (6 - w) / 2;
    // The step i * 100 / 5 runs 0, 20, 40, 60, 80, 100 from the first row to the last, so the last
    // row gets the end colour.
    canvas->FillRectColor(Rect(x, top + i, x + w, top + i + 1), ApproachToColorEh(from, to, i * 100 / 5));
  }
}

namespace {

// The sign of the current record's row: its dataset state first, then a selection or a search.
TVAZideRuRowIndicatorTypeEh CurrentRowSign(TDataSetState state, bool multiSelected, bool searching) {
  // Edit and insert states win over selection and search; a search shows only on an unselected
  // browsing row.
  if (state == dsEdit) return giEditEh;
  if (state == dsInsert) return giInsertEh;
  if (multiSelected) return giSelectedArrowEh;
  return searching ? giInplaceSearch : giNormalArrowEh;
}

}  // namespace

// There are four cases: title rows, footer rows, rows with no record, and record rows. Each fills
// the inner rect, draws its marks and ends with the 3D edge.
void TCustomVAZideRu::DrawIndicatorCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) {
  // The shown state is cleared, and only drawing the sign on a current record row sets it again.
  if (aRow == FIndicatorRow) FIndicatorShownState = -1;  // set again below if it still shows the sign
  TCanvas* canvas = CellCanvas();
  TColor background = GetFixedColor();
  const bool has3D = CellHave3DRect(aCol, aRow, aRect, aState);
  TRect inner = aRect;
  if (has3D) InflateRect(inner, -1, -1);
  // Example: indicator and record numbers together give 9 pixels. Record numbers alone give -2,
  // which the max below treats as 0.
  int indicatorWidth = FOptions.Contains(dgIndicator) ? 11 : 0;
  if (FOptionsEh.Contains(dghShowRecNo)) indicatorWidth -= 2;
  const int imageShift = FOptionsEh.Contains(dghShowRecNo) ? 0 : 1;
  // Outside record rows, the cell is highlighted only when the whole table is selected.
  const bool wholeTable = FSelection->GetSelectionType() == gstAll;
  bool highlighted = false, pressed = false;
  TFont* font = canvas->GetFont();
  // Every branch ends here; only 3D cells get an edge, sunken while pressed.
  auto finish = [&] {
    if (!has3D) return;
    canvas->GetBrush()->SetColor(background);
    DrawEdgeEh(canvas, aRect, pressed, GetFlat());
  };

  if (aRow < GetTopDataOffset()) {
    if (wholeTable)
      highlighted =
          HighlightNoDataCellColor(aCol, aRow, -1, aRow, CellArea(this, aCol, aRow), aState, background, font);
    // Looks pressed only when the indicator title acts as a button and is held down.
    pressed = FIndicatorTitle->GetTitleButton() && FIndicatorTitleDown;
    canvas->GetBrush()->SetColor(background);
    canvas->FillRect(inner);
    // The drop-down sign shows only in the first title row, in the rightmost 12 pixels. It moves 2
    // pixels right and down while pressed.
    if (FIndicatorTitle->GetShowDropDownSign() && aRow == 0)
      DrawIndicatorDropDownSign(
          aCol, aRow, Rect(aRect.Right - 12 + 2 * pressed, aRect.Top + 2 * pressed, aRect.Right, aRect.Bottom),
          highlighted);
    finish();
    return;
  }

  if (aRow >= GetRowCount()) {
    if (wholeTable)
      highlighted =
          HighlightNoDataCellColor(aCol, aRow, -1, aRow, CellArea(this, aCol, aRow), aState, background, font);
    canvas->GetBrush()->SetColor(background);
    canvas->FillRect(inner);
    TDataSet* ds = GetDataSet();
    const bool inserting = ds && ds->GetState() == dsInsert;
    // The record count shows only in the first footer row, and not while a record is being
    // inserted.
    if (aRow == GetRowCount() && FOptionsEh.Contains(dghShowRecNo) && ds && FDataLink->GetActive() && !inserting)
      WriteIndicatorNumber(canvas, GetFont(), inner, ds->GetRecordCount());
    finish();
    return;
  }

  const int dataRow = aRow - GetTopDataOffset();
  // Rows past the records read, or any row of an inactive link, get only the fill.
  if (!FDataLink->GetActive() || dataRow >= InstantReadRecordCount()) {
    if (wholeTable)
      highlighted =
          HighlightNoDataCellColor(aCol, aRow, -1, dataRow, CellArea(this, aCol, aRow), aState, background, font);
    canvas->GetBrush()->SetColor(background);
    canvas->FillRect(inner);
    finish();
    return;
  }

  bool multiSelected = false;
  int recNo = 0;
  // Asked before the row is entered: entering it makes it the data link's active record.
  const bool current = IsCurrentRow(dataRow);
  {
    // While entered, the row is the active record, so selection and record number are read for it.
    // The Finally always leaves again.
    InstantReadRecordEnter(dataRow);
    auto leave = Finally([&] { InstantReadRecordLeave(); });
    const TVAZideRuSelectionType kind = FSelection->GetSelectionType();
    if (FOptions.Contains(dgMultiSelect))
      multiSelected =
          kind == gstAll || (kind == gstRecordBookmarks && FBookmarkList && FBookmarkList->GetCurrentRowSelected());
    recNo = DataRowToRecNo(dataRow);
  }
  font->Assign(GetFont());
  if (multiSelected)
    highlighted =
        HighlightNoDataCellColor(aCol, aRow, -1, dataRow, CellArea(this, aCol, aRow), aState, background, font);
  canvas->GetBrush()->SetColor(background);
  canvas->FillRect(inner);
  TDataSet* ds = GetDataSet();
  // A record being inserted at the current row shows no record number.
  const bool insertingHere = current && ds->GetState() == dsInsert;
  if (FOptions.Contains(dgIndicator) && current) {
    // Remembers where the sign is and under which dataset state; SetInplaceSearching repaints that
    // cell.
    FIndicatorRow = aRow;
    FIndicatorShownState = int(ds->GetState());
    const TVAZideRuRowIndicatorTypeEh kind = CurrentRowSign(ds->GetState(), multiSelected, FInplaceSearching);
    // The sign sits in the rightmost indicatorWidth pixels of the inner rect.
    DrawRowIndicator(aCol, aRow, Rect(inner.Right - indicatorWidth, inner.Top, inner.Right, inner.Bottom), imageShift,
                     0, kind);
  }
  TGroupDataTreeNodeEh* groupNode = GroupNodeOfDataRow(dataRow);
  // Group rows get no record number.
  if (FOptionsEh.Contains(dghShowRecNo) && !insertingHere && !(groupNode && groupNode->IsGroup())) {
    TRect numberRect = inner;
    // max keeps a negative width from widening the number's rect.
    numberRect.Right -= std::max(0, indicatorWidth);
    WriteIndicatorNumber(canvas, GetFont(), numberRect, recNo);
  }
  finish();
}

// ---- footers ----

void TCustomVAZideRu::DrawFooterCell(int dataCol, int row, const TRect& aRect, TGridDrawState aState) {
  TCanvas* canvas = CellCanvas();
  // The indicator's footer cells (the record count) belong to the indicator painter.
  if (dataCol < 0 && FIndicatorOffset > 0) {
    DrawIndicatorCell(0, GetRowCount() + row, aRect, aState);
    return;
  }
  TColumnEh* column = (dataCol >= 0 && dataCol < FColumns->GetCount()) ? FColumns->GetColumn(dataCol) : nullptr;
  // Columns out of range get only the footer colour.
  if (!column) {
    canvas->GetBrush()->SetColor(FFooterColor);
    canvas->FillRect(aRect);
    return;
  }
  // UsedFooter picks the footer that applies to this footer row of the column.
  TColumnFooterEh* footer = column->UsedFooter(row);
  const int aCol = DataToRawColumn(dataCol);
  const int aRow = GetRowCount() + row;
  TFont* font = canvas->GetFont();
  font->Assign(footer->GetFont());
  TColor background = footer->GetColor();
  const bool has3D = CellHave3DRect(aCol, aRow, aRect, aState);
  TRect inner = aRect;
  if (has3D) InflateRect(inner, -1, -1);
  const int dx = has3D ? 1 : 2;
  const int dy = GetFlat() ? dx - 1 : dx;
  TAlignment alignment = footer->GetAlignment();
  // Order matters: the computed value goes to the params handler, and highlighting then sees the
  // handler's colour and font.
  String text = GetFooterValue(row, column);
  GetFooterParams(dataCol, row, column, font, background, alignment, aState, text);
  HighlightNoDataCellColor(aCol, aRow, dataCol, row, CellArea(this, aCol, aRow), aState, background, font);
  canvas->GetBrush()->SetColor(background);
  // With default drawing off, the cell gets neither fill nor text here, only the edge and the
  // OnDrawFooterCell handler.
  if (GetDefaultDrawing()) {
    // Footer text wraps only when the footer asks for it and the row is tall enough for two lines.
    const bool wrap = footer->GetWordWrap() && FooterRowHoldsLines(row, font);
    WriteCellText(column, canvas, inner, true, dx, dy, text, alignment, column->GetLayout(), wrap,
                  footer->GetEndEllipsis(), 0, 0);
  }
  if (has3D) DrawEdgeEh(canvas, aRect, false, GetFlat());
  // The handler runs after the default drawing, so it can paint over it.
  if (OnDrawFooterCell) OnDrawFooterCell(this, dataCol, row, column, aRect, aState);
}

bool TCustomVAZideRu::FooterRowHoldsLines(int row, TFont* font) {
  // Footer row numbers count from the first row after the data rows.
  const int aRow = GetRowCount() + row;
  const bool has3D = FOptionsEh.Contains(dghFooter3D);
  const int dx = has3D ? 1 : 2;
  const int dy = GetFlat() ? dx - 1 : dx;
  // Before the first layout the footer rows are not there yet: the data row height stands in.
  const int height = GetRowHeights(aRow);
  TCanvas* canvas = GetCanvas();
  TFont saved;
  saved.Assign(canvas->GetFont());
  // The grid's own canvas font is measured with and then restored, so the paint canvas is
  // untouched.
  auto restore = Finally([&] { canvas->GetFont()->Assign(&saved); });
  canvas->GetFont()->Assign(font);
  // Two lines must fit: height 36, dy 2 and a 16-pixel text height give 34 >= 32, so the row holds
  // lines.
  return height - dy >= 2 * canvas->TextHeight(QStringLiteral("Wg"));
}

void TCustomVAZideRu::DefaultDrawFooterCell(const TRect& aRect, int dataCol, int row, TColumnEh* column,
                                            TGridDrawState aState) {
  TCanvas* canvas = CellCanvas();
  TRect r = aRect;
  int dx = 2;
  // Here the 3D look follows dghFooter3D alone, not CellHave3DRect.
  if (FOptionsEh.Contains(dghFooter3D)) {
    InflateRect(r, -1, -1);
    dx = 1;
  }
  const int dy = GetFlat() ? dx - 1 : dx;
  TColumnFooterEh* footer = column->UsedFooter(row);
  // The background starts as the canvas brush colour the caller set.
  TColor background = canvas->GetBrush()->GetColor();
  TAlignment alignment = footer->GetAlignment();
  String text = GetFooterValue(row, column);
  GetFooterParams(dataCol, row, column, GetFont(), background, alignment, aState, text);
  canvas->GetBrush()->SetColor(background);
  // Always written from the top without wrapping, in the grid's reading direction.
  WriteTextEh(canvas, r, true, dx, dy, text, alignment, tlTop, false, false, 0, 0, UseRightToLeftReading());
}
