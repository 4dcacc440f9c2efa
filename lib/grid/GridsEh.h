// The base grid of the component library: TCustomGridEh, a rectangle of cells with bands that
// never scroll (fixed, frozen), a scrollable data band and a band of contra cells pinned to the
// far edge; its draw info, hit tests, scrolling by cells and by pixels, band painting with the
// lines cache, keyboard and mouse input, selection, sizing and moving, and the in-place editor
// TInplaceEdit. TCustomDrawGridEh / TDrawGridEh are the owner-drawn descendants.
//
// The unit is split by topic: GridsEhGeometry.cpp (state, draw info, hit tests, structure
// changes), GridsEhScroll.cpp, GridsEhPaint.cpp, GridsEhInput.cpp, GridsEhInplaceEdit.cpp and
// GridsEhDrawGrid.cpp.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "system/Exceptions.h"
#include "system/Set.h"
#include "system/Types.h"
#include "ui/Controls.h"
#include "ui/EventAccessors.h"
#include "ui/ExtCtrls.h"
#include "ui/Mask.h"
#include "ui/WinApi.h"

class TCustomGridEh;
class TInplaceEdit;

// ---- error texts and the grid error ----

STATION_DECLARE_EXCEPTION(EInvalidGridOperationEh, Exception, "")

extern const char* const SGridIndexOutOfRangeEh;      // "Grid index out of range"
extern const char* const STooManyDeletedEh;           // "Too many rows or columns deleted"
extern const char* const SGridTooLargeEh;             // "Grid too large for operation"
extern const char* const SFixedColTooBigEh;           // "Fixed column count must be less than column count"
extern const char* const SFixedRowTooBigEh;           // "Fixed row count must be less than row count"

/// Raises EInvalidGridOperationEh with one of the texts above.
[[noreturn]] void InvalidOpEh(const char* Message);

// ---- coordinates ----

struct TGridCoord {
  int X = 0;  // column
  int Y = 0;  // row
  friend bool operator==(const TGridCoord& a, const TGridCoord& b) { return a.X == b.X && a.Y == b.Y; }
  friend bool operator!=(const TGridCoord& a, const TGridCoord& b) { return !(a == b); }
};
using TGridRect = TRect;  // Left/Right are columns, Top/Bottom rows, bounds included

TGridCoord GridCoord(int ACol, int ARow);
/// The normalised rectangle spanned by two cells.
TGridRect GridRect(const TGridCoord& Coord1, const TGridCoord& Coord2);
/// Left <= col <= Right and Top <= row <= Bottom.
bool PointInGridRect(int Col, int Row, const TGridRect& Rect);

// ---- enumerations ----

enum TGridOption {
  goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected,
  goRowSizing, goColSizing, goRowMoving, goColMoving, goEditing, goTabs, goRowSelect,
  goAlwaysShowEditor, goThumbTracking, goExtendVertLines
};
using TGridOptions = TSet<TGridOption>;
enum TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };
enum TGridDrawStateItem { gdSelected, gdFocused, gdFixed, gdHotTrack, gdCurrent };
using TGridDrawState = TSet<TGridDrawStateItem>;
enum TGridScrollDirectionItem { sdLeft, sdRight, sdUp, sdDown };  // bits 1, 2, 4, 8
using TGridScrollDirection = TSet<TGridScrollDirectionItem>;
enum TGridCellBorderTypeEh { cbtTopEh, cbtLeftEh, cbtBottomEh, cbtRightEh };
enum TCornerDrawPriorityEh { crpHorizontalDataPriorityEh, crpVerticalDataPriorityEh };

/// Options after construction: both fixed and data lines, range selection (value 31).
constexpr TGridOptions DefaultGridOptionsEh{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine,
                                            goRangeSelect};
/// Largest number of entries an extents list may hold.
constexpr int MaxGridExtentCountEh = 134217725;
/// Posted by a grid to itself: set the scroll bars once the window is on screen.
constexpr UINT WM_GRIDUPDATESCROLLRANGEEH = WM_USER + 0x2E0;
/// Colour value that marks a line colour as not assigned.
constexpr TColor clUnassignedLineColorEh = 0x20000000;

// ---- draw info ----

/// Where one axis' bands begin and end on screen (pixels) and which cells they hold.
struct TGridAxisDrawInfoEh {
  int EffectiveLineWidth = 0;
  int FixedBoundary = 0;        // where the scrollable band begins
  int GridBoundary = 0;         // where the drawn data ends
  int ContraStart = 0;          // where the contra band begins
  int LastFullVisibleCell = 0;
  int FullVisBoundary = 0;
  int FixedCellCount = 0;
  int FirstGridCell = 0;        // the top-left index
  int GridCellCount = 0;        // regular cells
  const TCustomGridEh* Grid = nullptr;
  bool Rows = false;            // extent function: row heights (true) or column widths
  int FrozenBoundary = 0;       // where the frozen fixed cells begin
  int FrozenCellCount = 0;
  int ContraCellCount = 0;
  int ContraBandLimit = 0;      // far limit of the contra band
  int GridExtent = 0;           // client extent
  int DataEnd = 0;
  int FullCellCount = 0;
  int InCellOffset = 0;         // pixels of the first scrollable cell scrolled out
  int FirstCellStart = 0;       // FixedBoundary - InCellOffset
  int StartIndent = 0;
  int EndIndent = 0;
  int GetExtent(int Index) const;
};

struct TGridDrawInfoEh {
  TGridAxisDrawInfoEh Horz;
  TGridAxisDrawInfoEh Vert;
};

// ---- line colours ----

class TGridLineColorsEh : public TPersistent {
public:
  explicit TGridLineColorsEh(TCustomGridEh* AGrid);
  TCustomGridEh* Grid() const { return grid_; }

  virtual TColor GetDarkColor();
  virtual TColor GetBrightColor();
  virtual TColor GetCellColor(int ACol, int ARow);
  virtual TColor GetLeftBorderCellColor(int ACol, int ARow);
  virtual TColor GetTopBorderCellColor(int ACol, int ARow);
  virtual TColor GetRightBorderCellColor(int ACol, int ARow);
  virtual TColor GetDownBorderCellColor(int ACol, int ARow);
  virtual TColor GetFixedVertColor();
  virtual TColor GetFixedHorzColor();
  virtual TColor GetVertAreaFrozenVertColor();
  virtual TColor GetVertAreaFrozenHorzColor();
  virtual TColor GetHorzAreaFrozenVertColor();
  virtual TColor GetHorzAreaFrozenHorzColor();
  virtual TColor GetVertAreaFrozenBorderColor();
  virtual TColor GetHorzAreaFrozenBorderColor();
  virtual TColor GetDataVertColor();
  virtual TColor GetDataHorzColor();
  virtual TColor GetVertAreaContraVertColor();
  virtual TColor GetVertAreaContraHorzColor();
  virtual TColor GetHorzAreaContraVertColor();
  virtual TColor GetHorzAreaContraHorzColor();
  virtual TColor GetVertAreaContraBorderColor();
  virtual TColor GetHorzAreaContraBorderColor();

  // Stored colours (clUnassignedLineColorEh = not assigned).
  TColor BrightColor = clUnassignedLineColorEh, DarkColor = clUnassignedLineColorEh;
  TColor DataHorzColor = clUnassignedLineColorEh, DataVertColor = clUnassignedLineColorEh;
  TColor FixedHorzColor = clUnassignedLineColorEh, FixedVertColor = clUnassignedLineColorEh;
  TColor HorzAreaContraBorderColor = clUnassignedLineColorEh, HorzAreaContraHorzColor = clUnassignedLineColorEh;
  TColor HorzAreaContraVertColor = clUnassignedLineColorEh, HorzAreaFrozenBorderColor = clUnassignedLineColorEh;
  TColor HorzAreaFrozenHorzColor = clUnassignedLineColorEh, HorzAreaFrozenVertColor = clUnassignedLineColorEh;
  TColor VertAreaContraBorderColor = clUnassignedLineColorEh, VertAreaContraHorzColor = clUnassignedLineColorEh;
  TColor VertAreaContraVertColor = clUnassignedLineColorEh, VertAreaFrozenBorderColor = clUnassignedLineColorEh;
  TColor VertAreaFrozenHorzColor = clUnassignedLineColorEh, VertAreaFrozenVertColor = clUnassignedLineColorEh;

private:
  TColor OrDark(TColor c) { return c == clUnassignedLineColorEh ? GetDarkColor() : c; }
  TColor OrBright(TColor c) { return c == clUnassignedLineColorEh ? GetBrightColor() : c; }
  TCustomGridEh* grid_;
};

/// The lines of one colour: two points per line.
class TGridLinesEh : public TObject {
public:
  explicit TGridLinesEh(TColor AColor) : Color(AColor) {}
  TColor Color;
  std::vector<TPoint> Points;
};

/// Lines gathered per colour so that each colour is drawn with one poly-polyline call.
class TGridLinesCacheEh {
public:
  void Clear() { groups_.clear(); }
  int Count() const { return int(groups_.size()); }
  TGridLinesEh* Get(int Index) const { return groups_.at(Index).get(); }
  TGridLinesEh* GetGridLines(TColor Color);
  void AddLine(TColor Color, int X1, int Y1, int X2, int Y2);
  void Draw(TCustomGridEh* Grid, TCanvas* Canvas);

private:
  std::vector<std::unique_ptr<TGridLinesEh>> groups_;
  std::vector<int> counts_;
};

// ---- out-boundary data ----

class TGridOutBoundaryDataEh : public TPersistent {
public:
  explicit TGridOutBoundaryDataEh(TCustomGridEh* AGrid) : grid_(AGrid) {}
  int GetLeftIndent() const { return leftIndent_; }
  int GetTopIndent() const { return topIndent_; }
  int GetRightIndent() const { return rightIndent_; }
  int GetBottomIndent() const { return bottomIndent_; }
  void SetLeftIndent(int Value);
  void SetTopIndent(int Value);
  void SetRightIndent(int Value);
  void SetBottomIndent(int Value);
  TCornerDrawPriorityEh GetLeftTopDrawPriority() const { return leftTop_; }
  TCornerDrawPriorityEh GetRightTopDrawPriority() const { return rightTop_; }
  TCornerDrawPriorityEh GetLeftBottomDrawPriority() const { return leftBottom_; }
  TCornerDrawPriorityEh GetRightBottomDrawPriority() const { return rightBottom_; }
  void SetLeftTopDrawPriority(TCornerDrawPriorityEh Value);
  void SetRightTopDrawPriority(TCornerDrawPriorityEh Value);
  void SetLeftBottomDrawPriority(TCornerDrawPriorityEh Value) { leftBottom_ = Value; }
  void SetRightBottomDrawPriority(TCornerDrawPriorityEh Value);
  /// The strip of one side; false when that side has no indent.
  bool GetOutBoundaryRect(TRect& ARect, TGridCellBorderTypeEh BorderType) const;
  void InvalidateOutBoundary(TGridCellBorderTypeEh BorderType);

private:
  void Changed();
  TCustomGridEh* grid_;
  int leftIndent_ = 0, topIndent_ = 0, rightIndent_ = 0, bottomIndent_ = 0;
  TCornerDrawPriorityEh leftTop_ = crpHorizontalDataPriorityEh, rightTop_ = crpHorizontalDataPriorityEh;
  TCornerDrawPriorityEh leftBottom_ = crpHorizontalDataPriorityEh, rightBottom_ = crpHorizontalDataPriorityEh;
};

// ---- the in-place editor ----

class TInplaceEdit : public TCustomMaskEdit {
public:
  explicit TInplaceEdit(TComponent* AOwner);
  TCustomGridEh* Grid() const { return grid_; }
  void SetGrid(TCustomGridEh* Value) { grid_ = Value; }

  void Move(const TRect& Loc) { InternalMove(Loc, true); }
  void UpdateLoc(const TRect& Loc) { InternalMove(Loc, false); }
  void HideEditor();  // Hide of the editor (keeps TControl::Hide untouched)
  bool EditorVisible() const;
  void SetFocus() override;
  bool PosEqual(const TRect& Rect) const;
  void Deselect();
  void Invalidate() override;
  virtual void UpdateContents();
  /// After each move or resize: sets the formatting rectangle inside the cell.
  void BoundsChanged() override;
  /// Time stamp (ms) of the last left click, given by the grid on button down.
  void SetClickTime(DWORD Value) { clickTime_ = Value; }
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  /// A character typed while the grid had the focus: runs the editor's key press and puts
  /// the character (or the backspace) into the text when nothing refused it.
  void TypeChar(Char Ch);

protected:
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  bool EditCanModify() override;
  void DblClick() override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void WMPaste(TWMPaste& Message) override;
  void WMCut(TWMCut& Message) override;
  void WMClear(TWMClear& Message) override;
  void WMGetDlgCode(TWMGetDlgCode& Message) override;
  void InternalMove(const TRect& Loc, bool Redraw);

private:
  void SendToGrid(WORD& Key, TShiftState Shift);
  bool CaretAtRightSide() const;
  bool CaretAtLeftSide() const;
  TCustomGridEh* grid_ = nullptr;
  DWORD clickTime_ = 0;
};

// ---- drag feedback windows ----

/// A top-most popup window that never takes the activation, shown over a control while the
/// user drags something: layered with an opacity (Alpha, 255 = opaque) and an optional
/// see-through colour (TransparentColor, 0 = none).
class TGridDragWinEh : public TWinControl {
public:
  explicit TGridDragWinEh(TComponent* AOwner);

  BYTE GetAlpha() const { return alpha_; }
  void SetAlpha(BYTE Value);
  TColor GetTransparentColor() const { return transparentColor_; }
  void SetTransparentColor(TColor Value);
  /// Applies the opacity and the colour key to the window (nothing without a window).
  void SetLayeredAttribs();

  /// Moves the window to a point in Control's client coordinates, keeping its size.
  virtual void MoveToFor(TControl* Control, const TPoint& Pos);
  virtual void MoveToFor(TControl* Control, const TPoint& Pos, int AWidth, int AHeight);
  /// Places the window at a point of Control's client area and shows it above other windows.
  virtual void StartShow(TControl* Control, const TPoint& Pos, int AWidth, int AHeight);
  /// The same keeping the current width.
  virtual void StartShow(TControl* Control, const TPoint& Pos, int AHeight);
  /// Shrinks the window to nothing where it stands (it stays shown).
  void TemporaryHide();
  bool Visible() const { return GetVisible(); }
  /// Showing goes through StartShow, which places the window first.
  void Show() {}
  void SetVisible(bool Value) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void WidgetCreated() override;
  void BoundsChanged() override;

private:
  BYTE alpha_ = 200;
  TColor transparentColor_ = 0;
};

/// The semi-transparent box that follows the mouse while a cell is dragged.
class TGridDragBoxEh : public TGridDragWinEh {
public:
  explicit TGridDragBoxEh(TComponent* AOwner) : TGridDragWinEh(AOwner) {}
  ~TGridDragBoxEh() override;
};

/// The marker of a column or row move: a red line with an inward triangle at each end, made
/// of fourteen 1-pixel shapes on a white window whose white is see-through.
class TGridMoveLineEh : public TGridDragWinEh {
public:
  explicit TGridMoveLineEh(TComponent* AOwner);
  ~TGridMoveLineEh() override;
  using TGridDragWinEh::MoveToFor;
  using TGridDragWinEh::StartShow;

  bool GetVertical() const { return vertical_; }
  /// Shows the shapes of the current orientation and hides the others.
  void UpdateOrientationData();
  /// Shows the marker with its line starting at Pos (Control's client coordinates), Length
  /// pixels down (Vertical) or across.
  void StartShow(TControl* Control, const TPoint& Pos, bool Vertical, int Length);
  void MoveToFor(TControl* Control, const TPoint& Pos) override;

private:
  bool vertical_ = true;
  std::vector<TShape*> vertShapes_, horzShapes_;
};

/// The one drag box and the one move marker that all grids share, made on first use.
TGridDragBoxEh* GetDragBoxEh();
TGridMoveLineEh* GetMoveLineEh();

// ---- the base grid ----

class TCustomGridEh : public TCustomControl {
  Q_GADGET PUBLISHED_CLASS
  Q_CLASSINFO("default:TabStop", "True")
public:
  explicit TCustomGridEh(TComponent* AOwner);
  ~TCustomGridEh() override;

  // -- geometry and draw info --
  void CalcDrawInfo(TGridDrawInfoEh& DrawInfo);
  void CalcDrawInfoXY(TGridDrawInfoEh& DrawInfo, int UseWidth, int UseHeight);
  void CalcFixedInfo(TGridDrawInfoEh& DrawInfo);
  void CalcContraInfo(TGridDrawInfoEh& DrawInfo, int UseWidth, int UseHeight);
  TGridCoord CalcMaxTopLeft(const TGridCoord& Coord, const TGridDrawInfoEh& DrawInfo);
  /// The same walk as CalcMaxTopLeft; Overflow gets the pixels by which the cell before the
  /// answer does not fit.
  TGridCoord CalcMinLeftTopNonVisiblePart(const TGridCoord& Coord, const TGridDrawInfoEh& DrawInfo,
                                          TPoint& Overflow);
  TGridCoord CalcCoordFromPoint(int X, int Y, const TGridDrawInfoEh& DrawInfo);
  TGridCoord MouseCoord(int X, int Y);
  virtual void CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs,
                               TGridDrawInfoEh& FixedInfo);
  bool Sizing(int X, int Y);
  TRect CellRect(int ACol, int ARow);
  TRect BoxRect(int ALeft, int ATop, int ARight, int ABottom);
  void GridRectToScreenRect(const TGridRect& GridRect, TRect& ScreenRect, bool IncludeLine);
  virtual TRect CellEditRect(int ACol, int ARow) { return CellRect(ACol, ARow); }
  int GetVisibleColCount();
  int GetVisibleRowCount();
  int GetGridWidth();
  int GetGridHeight();

  // -- properties --
  int GetColCount() const { return colCount_; }
  void SetColCount(int Value);
  int GetRowCount() const { return rowCount_; }
  void SetRowCount(int Value);
  int GetFixedCols() const { return fixedCols_; }
  void SetFixedCols(int Value);
  int GetFixedRows() const { return fixedRows_; }
  void SetFixedRows(int Value);
  int GetContraColCount() const { return contraColCount_; }
  void SetContraColCount(int Value);
  int GetContraRowCount() const { return contraRowCount_; }
  void SetContraRowCount(int Value);
  int GetFrozenColCount() const { return frozenColCount_; }
  void SetFrozenColCount(int Value);
  int GetFrozenRowCount() const { return frozenRowCount_; }
  void SetFrozenRowCount(int Value);
  int GetFullColCount() const { return colCount_ + contraColCount_; }
  int GetFullRowCount() const { return rowCount_ + contraRowCount_; }
  int GetColWidths(int Index) const {
    return (!colWidths_.empty() && Index >= 0 && Index < GetFullColCount()) ? colWidths_[Index + 1]
                                                                             : defaultColWidth_;
  }
  void SetColWidths(int Index, int Value);
  int GetRowHeights(int Index) const {
    return (!rowHeights_.empty() && Index >= 0 && Index < GetFullRowCount()) ? rowHeights_[Index + 1]
                                                                              : defaultRowHeight_;
  }
  void SetRowHeights(int Index, int Value);
  bool GetTabStops(int Index) const;
  void SetTabStops(int Index, bool Value);
  int GetDefaultColWidth() const { return defaultColWidth_; }
  void SetDefaultColWidth(int Value);
  int GetDefaultRowHeight() const { return defaultRowHeight_; }
  void SetDefaultRowHeight(int Value);
  bool GetDefaultDrawing() const { return defaultDrawing_; }
  void SetDefaultDrawing(bool Value) { defaultDrawing_ = Value; Invalidate(); }
  int GetGridLineWidth() const { return gridLineWidth_; }
  void SetGridLineWidth(int Value);
  TColor GetFixedColor() const { return fixedColor_; }
  void SetFixedColor(TColor Value);
  TBorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle Value);
  TScrollStyle GetScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle Value);
  TGridOptions GetOptions() const { return options_; }
  void SetOptions(TGridOptions Value);
  bool GetFlat() const { return flat_; }
  void SetFlat(bool Value);
  TColor GetFixedLineColor() const { return fixedLineColor_; }
  int GetCol() const { return current_.X; }
  void SetCol(int Value);
  int GetRow() const { return current_.Y; }
  void SetRow(int Value);
  int GetLeftCol() const { return topLeft_.X; }
  void SetLeftCol(int Value);
  int GetTopRow() const { return topLeft_.Y; }
  void SetTopRow(int Value);
  TGridRect GetSelection() const;
  void SetSelection(const TGridRect& Value);
  TGridCoord GetAnchor() const { return anchor_; }
  bool GetEditorMode() const { return editorMode_; }
  void SetEditorMode(bool Value);
  TGridState GetGridState() const { return gridState_; }
  TInplaceEdit* InplaceEditor() const { return inplaceEdit_; }
  TGridLineColorsEh* GridLineColors() const { return gridLineColors_.get(); }
  TGridOutBoundaryDataEh* OutBoundaryData() const { return outBoundaryData_.get(); }
  TGridCoord GetHotTrackCell() const { return hotTrackCell_; }
  TPoint GetInCellScrollOffset() const { return {horzInCellOffset_, vertInCellOffset_}; }
  TGridOptions GetDesignOptionsBoost() const { return designOptionsBoost_; }
  int GetSizingIndex() const { return sizingIndex_; }
  int GetSizingPos() const { return sizingPos_; }
  int GetMoveIndex() const { return moveIndex_; }
  int GetMovePos() const { return movePos_; }
  bool GetDropAfter() const { return dropAfter_; }
  // pixel-scroll data
  int GetHorzScrollPage() const { return horzPage_; }
  int GetHorzDataExtent() const { return horzDataExtent_; }
  int GetHorzScrollPos() const { return horzPos_; }
  int GetVertScrollPage() const { return vertPage_; }
  int GetVertDataExtent() const { return vertDataExtent_; }
  int GetVertScrollPos() const { return vertPos_; }
  bool GetStreaming() const { return streaming_; }
  void SetStreaming(bool Value) { streaming_ = Value; }
  void SetFullRepaint(bool Value) { fullRepaint_ = Value; }
  /// Handler that CellMouseClick calls when assigned.
  std::function<void(TCustomGridEh* Grid, TGridCoord Cell, TMouseButton Button, TShiftState Shift, int X, int Y)>
      OnCellMouseClick;

  // -- structure --
  void ChangeSize(int NewColCount, int NewRowCount);
  virtual void AdjustSize(int Index, int Amount, bool Rows);
  void MoveColumn(int FromIndex, int ToIndex);
  void MoveRow(int FromIndex, int ToIndex);
  virtual void DeleteColumn(int ACol);
  virtual void DeleteRow(int ARow);
  void Initialize();
  void ChangeGridOrientation(bool RightToLeftOrientation);

  // -- scrolling --
  void ModifyScrollBar(UINT ScrollBar, UINT ScrollCode, UINT Pos, bool UseRightToLeft);
  void MoveTopLeft(int ALeft, int ATop);
  void TopLeftMoved(const TGridCoord& OldTopLeft, TPoint OldInCellOffsets);
  virtual void ScrollData(int DX, int DY);
  void ScrollDataInfo(int DX, int DY, TGridDrawInfoEh& DrawInfo);
  void SmoothScrollData(int DX, int DY);
  void SafeSmoothScrollData(int DX, int DY);
  void ClampInView(const TGridCoord& Coord, bool CheckCols, bool CheckRows);
  virtual void UpdateScrollPos();
  virtual void UpdateScrollRange();
  void SetGridScrollInfo(int Bar, int Min, int Pos, int Page, int Max);
  virtual void UpdateGridDataWidth();
  virtual void UpdateGridDataHeight();
  int GetChangingGridDataExtend(int Index, int Count, bool Rows);
  int GetChangingGridDataExtendForColWidth(int Index, int OldWidth, int NewWidth);
  virtual bool IsSmoothHorzScroll() { return options_.Contains(goRowSelect); }
  virtual bool IsSmoothVertScroll() { return false; }
  virtual int GetHorzScrollStep();
  virtual int GetVertScrollStep();
  /// Column-move auto-scroll interval for a pointer outside the band (ms); public for tests.
  static int ColMoveTimerInterval(int MaxDist, int Dist);
  /// Cell-mode thumb position (0..127) of a top-left index; 0 when every cell fits (the
  /// proportional formula would divide by an empty range).
  static int ThumbPosForCell(int Index, int FixedCount, int MaxIndex);

  // -- painting --
  void LockPaint() { ++paintLock_; }
  void UnlockPaint() { if (paintLock_ > 0) --paintLock_; }
  bool PaintLocked() const { return paintLock_ > 0; }
  int PaintLockCount() const { return paintLock_; }
  void InvalidateCell(int ACol, int ARow);
  void InvalidateCol(int ACol);
  void InvalidateRow(int ARow);
  void InvalidateGridRect(const TGridRect& ARect);
  void InvalidateGrid() { Invalidate(); }
  void InvalidateEditor();
  /// One platform poly-polyline of PointCount / 2 two-point lines (all lines of one colour).
  virtual void DrawPolyPolyline(const TPoint* Points, const int* Counts, int PointCount);
  void DrawPolyline(const TPoint* Points, int HighIndex);
  /// A marker line (sizing, row move) from A to B, landing on the mirror of its pixels right to left.
  void DrawMarkerLine(TCanvas* ACanvas, TPoint A, TPoint B);
  virtual bool CanFillSelectionByTheme() { return false; }
  TGridLinesCacheEh& LinesCache() { return linesCache_; }
  /// Paints the whole grid on `ACanvas` (the widget's paint path uses the control canvas).
  void PaintTo(TCanvas* ACanvas);

  // -- input --
  void MoveColRow(int ACol, int ARow, bool MoveAnchor, bool Show);
  void MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool ShowX, bool ShowY);
  void MoveAnchor(const TGridCoord& NewAnchor, bool Show);
  virtual void FocusCell(int ACol, int ARow, bool MoveAnchor);
  void SelectionMoved(const TGridRect& OldSel);
  virtual void ShowEditor();
  virtual void HideEditor();
  void ShowEditorChar(Char Ch);
  virtual void UpdateEdit();
  void HideEdit();
  virtual void UpdateText();
  void EnsureInplaceEditCreated();
  bool IsActiveControl();
  void StartColMoving(int Origin, int X, TGridDrawInfoEh& DrawInfo, int Y);
  int ResizeLine(const TGridAxisDrawInfoEh& AxisInfo);
  void DrawMove();
  /// Client x of the column move marker's line for the current destination and drop side.
  int ColMoveMarkerX();
  virtual void CancelMode();
  void UpdateDesigner();
  virtual void TimedScroll(TGridScrollDirection Direction);

  // editor hooks (public for the in-place editor)
  virtual bool CanEditAcceptKey(Char) { return true; }
  virtual bool CanEditModify() { return canEditModify_; }
  virtual bool CanEditShow();
  virtual bool CanGridAcceptKey(WORD, TShiftState) { return true; }
  virtual int GetEditLimit() { return 0; }
  virtual String GetEditMask(int, int) { return String(); }
  virtual int GetEditStyle(int, int) { return 0; }
  virtual String GetEditText(int, int) { return String(); }
  virtual void SetEditText(int, int, const String&) {}

  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void KeyUp(WORD& Key, TShiftState Shift) override { TCustomControl::KeyUp(Key, Shift); }
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  void DblClick() override { TCustomControl::DblClick(); }
  void DoExitGrid();

protected:
  friend class TGridOutBoundaryDataEh;
  friend class TInplaceEdit;

  // virtual hooks in the order of the class
  virtual void HideMove();
  virtual bool BeginColumnDrag(int&, int&, const TPoint&) { return true; }
  virtual bool BeginRowDrag(int&, int&, const TPoint&) { return true; }
  virtual bool CheckCellMouseClick(const TMessage& Message);
  virtual bool CheckColumnDrag(int&, int&, const TPoint&) { return true; }
  virtual bool CheckRowDrag(int&, int&, const TPoint&) { return true; }
  virtual TInplaceEdit* CreateEditor();
  virtual std::unique_ptr<TGridLineColorsEh> CreateGridLineColors();
  virtual bool EndColumnDrag(int& Origin, int& Destination, const TPoint& MousePt);
  virtual bool EndRowDrag(int&, int&, const TPoint&) { return true; }
  virtual bool CanHotTackCell(int, int) { return false; }
  virtual bool SelectCell(int, int) { return true; }
  virtual void CellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void CheckDrawCellBorder(int ACol, int ARow, TGridCellBorderTypeEh BorderType, bool& IsDraw,
                                   TColor& BorderColor, bool& IsExtent);
  virtual void ColumnMoved(int, int) {}
  virtual void ColWidthsChanged();
  virtual void GetDrawSizingLineBound(TGridDrawInfoEh& DrawInfo, int& StartPos, int& EndPos);
  virtual void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) = 0;
  virtual void DrawOutBoundaryData();
  virtual void DrawTopOutBoundaryData(const TRect& ARect);
  virtual void DrawLeftOutBoundaryData(const TRect& ARect) { DrawTopOutBoundaryData(ARect); }
  virtual void DrawBottomOutBoundaryData(const TRect& ARect) { DrawTopOutBoundaryData(ARect); }
  virtual void DrawRightOutBoundaryData(const TRect& ARect) { DrawTopOutBoundaryData(ARect); }
  virtual void DrawSizingLine(TGridDrawInfoEh& DrawInfo);
  virtual void FlatChanged() {}
  virtual void OutBoundaryDataChanged() { Invalidate(); }
  virtual void RowHeightsChanged();
  virtual void RowMoved(int, int) {}
  virtual void SetContraSize(int NewContraColCount, int NewContraRowCount);
  virtual void SizeChanged(int, int) {}
  virtual void TopLeftChanged();
  virtual void UpdateFixedLineColor();
  virtual void UpdateHotTackInfo(int X, int Y);
  virtual void DefaultCellMouseClick(const TGridCoord&, TMouseButton, TShiftState, int, int) {}

  /// Streams "ColWidths" and "RowHeights" (the extents of the regular columns and rows) while
  /// the streaming flag is on.
  void DefineProperties(TFiler* Filer) override;
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void Dispatch(TMessage& Message) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

  // message handlers
  void WMSize(TWMSize& Message) override;
  void WMHScroll(TWMHScroll& Message) override;
  void WMVScroll(TWMVScroll& Message) override;
  void WMTimer(TWMTimer& Message) override;
  void WMChar(TWMChar& Message) override;
  void WMCommand(TWMCommand& Message) override;
  void WMGetDlgCode(TWMGetDlgCode& Message) override;
  void WMSetCursor(TWMSetCursor& Message) override;
  void WMSetFocus(TWMSetFocus& Message) override;
  void WMKillFocus(TWMKillFocus& Message) override;
  void WMNCHitTest(TWMNCHitTest& Message) override;
  void WMLButtonDown(TWMLButtonDown& Message) override;
  void WMLButtonUp(TWMLButtonUp& Message) override;
  void WMLButtonDblClk(TWMLButtonDblClk& Message) override;
  void WMRButtonDown(TWMRButtonDown& Message) override;
  void WMRButtonUp(TWMRButtonUp& Message) override;
  void WMMButtonDown(TWMMouse& Message) override;
  void WMMButtonUp(TWMMouse& Message) override;
  void WMCancelMode(TWMCancelMode& Message) override;
  void CMCancelMode(TCMCancelMode& Message) override;
  void CMMouseLeave(TMessage& Message) override;
  void CMWantSpecialKey(TCMWantSpecialKey& Message) override;
  void CMFontChanged(TMessage& Message) override;
  void CMDesignHitTest(TCMDesignHitTest& Message) override;
  void CMExit(TCMExit& Message) override;

  // painting helpers
  void DrawLinesEh(TGridDrawInfoEh& DrawInfo, int StartCol, int StartRow, int EndCol, int EndRow, const TRect& Clip,
                   int X0, int Y0, bool VertOpt, bool HorzOpt, TColor BackColor, TColor LineColor);
  void DrawBandCells(TGridDrawInfoEh& DrawInfo, int StartCol, int EndCol, int X0, int XLimit, int StartRow,
                     int EndRow, int Y0, int YLimit, TGridDrawState BaseState, TColor BandColor, bool Contra,
                     const TRect& ClipR);
  void DrawEdgeEh(TCanvas* ACanvas, TRect ARect, bool IsDown, bool IsFlat);
  void DrawGradientUnderDataLines(TGridDrawInfoEh& DrawInfo, int FromX, int ToX);
  void FillGradient(TCanvas* ACanvas, const TRect& ARect, TColor FromColor);
  /// Right to left: runs Draw with the canvas unmirrored on the device rectangle of ARect.
  void WithUnmirroredRect(TCanvas* ACanvas, const TRect& ARect, const std::function<void(const TRect&)>& Draw);
  void DrawContraInfo(TGridDrawInfoEh& DrawInfo, const TRect& ClipR);
  void DrawBorderLine(TColor Color, int X1, int Y1, int X2, int Y2);

  // scrolling helpers
  void ResizeCol(int Index, int OldSize, int NewSize);
  void ResizeRow(int Index, int OldSize, int NewSize);
  /// Reports a click when the button went down and came up on the same cell.
  void ReportCellClick(const TMessage& Message, TMouseButton Button, bool DoubleClick);
  /// Whether a move marker over Destination stands after it (Mouse: unmirrored pointer
  /// coordinate on the axis).
  bool DropAfterFor(int Mouse, int Destination, const TGridAxisDrawInfoEh& Axis, bool Columns);
  void MoveAndScroll(int Mouse, int CellHit, TGridDrawInfoEh& DrawInfo, TGridAxisDrawInfoEh& Axis, int ScrollBar,
                     const TPoint& MousePt);

  // the state (see the constructor for the values after construction)
  TGridCoord anchor_{1, 1};
  TBorderStyle borderStyle_ = bsSingle;
  bool canEditModify_ = true;
  int colCount_ = 5;
  int oneColOffset_ = 0;
  std::vector<int> colWidths_;   // [0] = last valid index, [1..n] the widths; empty = all default
  int contraColCount_ = 0, contraRowCount_ = 0;
  TGridCoord current_{1, 1};
  int defaultColWidth_ = 64;
  bool defaultDrawing_ = true;
  int defaultRowHeight_ = 24;
  bool editorMode_ = false;
  TColor fixedColor_ = clBtnFace;
  int fixedCols_ = 1, fixedRows_ = 1;
  bool flat_ = false;
  int frozenColCount_ = 0, frozenRowCount_ = 0;
  std::unique_ptr<TGridLineColorsEh> gridLineColors_;
  int gridLineWidth_ = 1;
  TPoint hitTest_{0, 0};
  TGridCoord inplaceCol_{0, 0};
  TInplaceEdit* inplaceEdit_ = nullptr;
  TGridOptions options_ = DefaultGridOptionsEh;
  int rowCount_ = 5;
  std::vector<int> rowHeights_;
  TScrollStyle scrollBars_ = ssBoth;
  std::vector<int> tabStops_;    // same layout; 0/1 values
  TGridCoord topLeft_{1, 1};
  std::unique_ptr<TGridOutBoundaryDataEh> outBoundaryData_;
  TGridOptions designOptionsBoost_{goRowSizing, goColSizing, goColMoving};
  int horzInCellOffset_ = 0, vertInCellOffset_ = 0;
  int horzPage_ = 0, horzDataExtent_ = 0, horzPos_ = 0;
  int vertPage_ = 0, vertDataExtent_ = 0, vertPos_ = 0;
  TColor fixedLineColor_ = clBlack;
  TGridState gridState_ = gsNormal;
  int paintLock_ = 0;
  TGridCoord buttonDownCell_{-1, -1};
  bool streaming_ = true;
  bool fullRepaint_ = false;
  int sizingIndex_ = 0, sizingPos_ = 0, sizingOfs_ = 0;
  TGridCoord hotTrackCell_{-1, -1};
  TPoint hotTrackInCellPos_{-1, -1};
  TGridLinesCacheEh linesCache_;
  int moveIndex_ = 0, movePos_ = 0;
  bool dropAfter_ = false;
  bool lastMoveScrolledForward_ = false;
  bool scrollRangePending_ = false;  // the bars could not be set while the window was hidden
  TCanvas* paintCanvas_ = nullptr;  // the canvas Paint draws on
  TRect paintClip_;

private:
  void ResizeExtents(std::vector<int>& Extents, int NewCount, int Default, int Index = -1, int Amount = 0);
  void UpdateSizingLine(int X, int Y);
  bool InDesign() const { return GetComponentState().Contains(csDesigning); }
  TGridOptions EffectiveOptions() const { return InDesign() ? options_ + designOptionsBoost_ : options_; }
  void ModifyPixelScrollBar(UINT ScrollBar, UINT ScrollCode, UINT Pos, bool UseRightToLeft);
  void DoSetEditorMode(bool Value);
};

// ---- owner-drawn grids ----

using TDrawCellEventEh =
    std::function<void(TObject* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState State)>;
using TMovedEventEh = std::function<void(TObject* Sender, int FromIndex, int ToIndex)>;
using TGetEditEventEh = std::function<void(TObject* Sender, int ACol, int ARow, String& Value)>;
using TSetEditEventEh = std::function<void(TObject* Sender, int ACol, int ARow, const String& Value)>;
using TSelectCellEventEh = std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;

class TCustomDrawGridEh : public TCustomGridEh {
public:
  explicit TCustomDrawGridEh(TComponent* AOwner) : TCustomGridEh(AOwner) {}
  void MouseToCell(int X, int Y, int& ACol, int& ARow);

  TMovedEventEh OnColumnMoved;
  TMovedEventEh OnRowMoved;
  TGetEditEventEh OnGetEditMask;
  TGetEditEventEh OnGetEditText;
  TSetEditEventEh OnSetEditText;
  TSelectCellEventEh OnSelectCell;
  TNotifyEvent OnTopLeftChanged;
  TDrawCellEventEh OnDrawCell;
  PUBLISHED_EVENT_ACCESSORS(TMovedEventEh, OnColumnMoved)
  PUBLISHED_EVENT_ACCESSORS(TMovedEventEh, OnRowMoved)
  PUBLISHED_EVENT_ACCESSORS(TGetEditEventEh, OnGetEditMask)
  PUBLISHED_EVENT_ACCESSORS(TGetEditEventEh, OnGetEditText)
  PUBLISHED_EVENT_ACCESSORS(TSetEditEventEh, OnSetEditText)
  PUBLISHED_EVENT_ACCESSORS(TSelectCellEventEh, OnSelectCell)
  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnTopLeftChanged)
  PUBLISHED_EVENT_ACCESSORS(TDrawCellEventEh, OnDrawCell)
  PUBLISHED_EVENT_ACCESSORS(TMouseWheelUpDownEvent, OnMouseWheelDown)
  PUBLISHED_EVENT_ACCESSORS(TMouseWheelUpDownEvent, OnMouseWheelUp)

  String GetEditMask(int ACol, int ARow) override;
  String GetEditText(int ACol, int ARow) override;
  void SetEditText(int ACol, int ARow, const String& Value) override;

protected:
  bool SelectCell(int ACol, int ARow) override;
  void ColumnMoved(int FromIndex, int ToIndex) override;
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
  void RowMoved(int FromIndex, int ToIndex) override;
  void TopLeftChanged() override;
};

/// The owner-drawn grid of forms: publishes the grid's layout, look and events. Its column
/// widths and row heights are streamed by the base grid.
class TDrawGridEh : public TCustomDrawGridEh {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TBorderStyle BorderStyle READ GetBorderStyle WRITE SetBorderStyle)
  Q_CLASSINFO("default:BorderStyle", "bsSingle")
  Q_PROPERTY(int ColCount READ GetColCount WRITE SetColCount)
  Q_CLASSINFO("default:ColCount", "5")
  Q_PROPERTY(int DefaultColWidth READ GetDefaultColWidth WRITE SetDefaultColWidth)
  Q_CLASSINFO("default:DefaultColWidth", "64")
  Q_PROPERTY(int DefaultRowHeight READ GetDefaultRowHeight WRITE SetDefaultRowHeight)
  Q_CLASSINFO("default:DefaultRowHeight", "24")
  Q_PROPERTY(bool DefaultDrawing READ GetDefaultDrawing WRITE SetDefaultDrawing)
  Q_CLASSINFO("default:DefaultDrawing", "True")
  Q_PROPERTY(TColor FixedColor READ GetFixedColor WRITE SetFixedColor)
  Q_CLASSINFO("default:FixedColor", "clBtnFace")
  Q_CLASSINFO("idents:FixedColor", "TColor")
  Q_PROPERTY(int FixedCols READ GetFixedCols WRITE SetFixedCols)
  Q_CLASSINFO("default:FixedCols", "1")
  Q_PROPERTY(int RowCount READ GetRowCount WRITE SetRowCount)
  Q_CLASSINFO("default:RowCount", "5")
  Q_PROPERTY(int FixedRows READ GetFixedRows WRITE SetFixedRows)
  Q_CLASSINFO("default:FixedRows", "1")
  Q_PROPERTY(int GridLineWidth READ GetGridLineWidth WRITE SetGridLineWidth)
  Q_CLASSINFO("default:GridLineWidth", "1")
  Q_PROPERTY(TGridOptions Options READ GetOptions WRITE SetOptions)
  Q_CLASSINFO("default:Options", "[goFixedVertLine,goFixedHorzLine,goVertLine,goHorzLine,goRangeSelect]")
  Q_PROPERTY(TScrollStyle ScrollBars READ GetScrollBars WRITE SetScrollBars)
  Q_CLASSINFO("default:ScrollBars", "ssBoth")
  Q_PROPERTY(int VisibleColCount READ GetVisibleColCount STORED false)
  Q_PROPERTY(int VisibleRowCount READ GetVisibleRowCount STORED false)
  Q_PROPERTY(TMovedEventEh OnColumnMoved READ GetOnColumnMoved WRITE SetOnColumnMoved)
  Q_PROPERTY(TDrawCellEventEh OnDrawCell READ GetOnDrawCell WRITE SetOnDrawCell)
  Q_PROPERTY(TGetEditEventEh OnGetEditMask READ GetOnGetEditMask WRITE SetOnGetEditMask)
  Q_PROPERTY(TGetEditEventEh OnGetEditText READ GetOnGetEditText WRITE SetOnGetEditText)
  Q_PROPERTY(TMouseWheelUpDownEvent OnMouseWheelDown READ GetOnMouseWheelDown WRITE SetOnMouseWheelDown)
  Q_PROPERTY(TMouseWheelUpDownEvent OnMouseWheelUp READ GetOnMouseWheelUp WRITE SetOnMouseWheelUp)
  Q_PROPERTY(TMovedEventEh OnRowMoved READ GetOnRowMoved WRITE SetOnRowMoved)
  Q_PROPERTY(TSelectCellEventEh OnSelectCell READ GetOnSelectCell WRITE SetOnSelectCell)
  Q_PROPERTY(TSetEditEventEh OnSetEditText READ GetOnSetEditText WRITE SetOnSetEditText)
  Q_PROPERTY(TNotifyEvent OnTopLeftChanged READ GetOnTopLeftChanged WRITE SetOnTopLeftChanged)
public:
  explicit TDrawGridEh(TComponent* AOwner) : TCustomDrawGridEh(AOwner) {}
};

/// Registers the grid classes, their option names and event types for form resources.
void RegisterGridsEhClasses();
