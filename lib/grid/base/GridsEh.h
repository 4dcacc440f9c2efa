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

#include "grid/base/GridsEhConsts.h"
#include "grid/base/GridsEhExtents.h"
#include "system/Exceptions.h"
#include "system/Set.h"
#include "system/Types.h"
#include "ui/Controls.h"
#include "ui/EventAccessors.h"
#include "ui/ExtCtrls.h"
#include "ui/Mask.h"
#include "ui/WinApi.h"

#include <functional>
#include <memory>
#include <vector>

class TCustomGridEh;
class TInplaceEdit;

// ---- error texts and the grid error ----

STATION_DECLARE_EXCEPTION(EInvalidGridOperationEh, Exception, "")

/// Raises EInvalidGridOperationEh with one of the texts of GridsEhConsts.h.
[[noreturn]] void InvalidOpEh(const char* message);

// ---- coordinates ----

struct TGridCoord {
  int X = 0;  // column
  int Y = 0;  // row
  friend bool operator==(const TGridCoord& a, const TGridCoord& b) { return a.X == b.X && a.Y == b.Y; }
  friend bool operator!=(const TGridCoord& a, const TGridCoord& b) { return !(a == b); }
};
using TGridRect = TRect;  // Left/Right are columns, Top/Bottom rows, bounds included

TGridCoord GridCoord(int aCol, int aRow);
/// The normalised rectangle spanned by two cells.
TGridRect GridRect(const TGridCoord& coord1, const TGridCoord& coord2);
/// Left <= col <= Right and Top <= row <= Bottom.
bool PointInGridRect(int col, int row, const TGridRect& rect);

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
  int GetExtent(int index) const;
};

struct TGridDrawInfoEh {
  TGridAxisDrawInfoEh Horz;
  TGridAxisDrawInfoEh Vert;
};

/// A run of cells along one axis painted together: indices From up to (not including) To, the
/// first one starting at pixel Start; painting stops at pixel Limit.
struct TGridSpanEh {
  int From = 0, To = 0, Start = 0, Limit = 0;
  bool IsEmpty() const { return From >= To; }
};

/// A band of cells: a run of columns across a run of rows.
struct TGridBandEh {
  TGridSpanEh Cols, Rows;
  bool IsEmpty() const { return Cols.IsEmpty() || Rows.IsEmpty(); }
  TRect Bounds() const { return TRect(Cols.Start, Rows.Start, Cols.Limit, Rows.Limit); }
};

/// What the lines of a band are gathered with (defined where the lines are painted).
struct TGridLinesPassEh;

/// How the cells of a band look: the state every cell starts from, the background, and whether
/// the band is a contra band (pinned to the far edge; its cells are never current or selected).
struct TGridBandLookEh {
  TGridDrawState BaseState;
  TColor Color = 0;
  bool Contra = false;
};

/// The runs a paint is made of: fixed columns (all, the plain ones, the frozen ones) and the
/// scrollable ones; plain fixed, frozen and scrollable rows.
struct TGridPaintSpansEh {
  TGridSpanEh AllFixedCols, PlainFixedCols, FrozenCols, ScrollCols;
  TGridSpanEh PlainFixedRows, FrozenRows, ScrollRows;
};

// ---- line colours ----

class TGridLineColorsEh : public TPersistent {
public:
  explicit TGridLineColorsEh(TCustomGridEh* aGrid);
  TCustomGridEh* Grid() const { return FGrid; }

  virtual TColor GetDarkColor();
  virtual TColor GetBrightColor();
  virtual TColor GetCellColor(int aCol, int aRow);
  virtual TColor GetLeftBorderCellColor(int aCol, int aRow);
  virtual TColor GetTopBorderCellColor(int aCol, int aRow);
  virtual TColor GetRightBorderCellColor(int aCol, int aRow);
  virtual TColor GetDownBorderCellColor(int aCol, int aRow);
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
  TCustomGridEh* FGrid;
};

/// The lines of one colour: two points per line.
class TGridLinesEh : public TObject {
public:
  explicit TGridLinesEh(TColor aColor) : Color(aColor) {}
  TColor Color;
  std::vector<TPoint> Points;
};

/// Lines gathered per colour so that each colour is drawn with one poly-polyline call.
class TGridLinesCacheEh {
public:
  void Clear() { FGroups.clear(); }
  int Count() const { return int(FGroups.size()); }
  TGridLinesEh* Get(int index) const { return FGroups.at(index).get(); }
  TGridLinesEh* GetGridLines(TColor color);
  void AddLine(TColor color, int x1, int y1, int x2, int y2);
  void Draw(TCustomGridEh* grid, TCanvas* canvas);

private:
  std::vector<std::unique_ptr<TGridLinesEh>> FGroups;
  std::vector<int> FCounts;
};

// ---- out-boundary data ----

class TGridOutBoundaryDataEh : public TPersistent {
public:
  explicit TGridOutBoundaryDataEh(TCustomGridEh* aGrid) : FGrid(aGrid) {}
  int GetLeftIndent() const { return FLeftIndent; }
  int GetTopIndent() const { return FTopIndent; }
  int GetRightIndent() const { return FRightIndent; }
  int GetBottomIndent() const { return FBottomIndent; }
  void SetLeftIndent(int value);
  void SetTopIndent(int value);
  void SetRightIndent(int value);
  void SetBottomIndent(int value);
  TCornerDrawPriorityEh GetLeftTopDrawPriority() const { return FLeftTop; }
  TCornerDrawPriorityEh GetRightTopDrawPriority() const { return FRightTop; }
  TCornerDrawPriorityEh GetLeftBottomDrawPriority() const { return FLeftBottom; }
  TCornerDrawPriorityEh GetRightBottomDrawPriority() const { return FRightBottom; }
  void SetLeftTopDrawPriority(TCornerDrawPriorityEh value);
  void SetRightTopDrawPriority(TCornerDrawPriorityEh value);
  void SetLeftBottomDrawPriority(TCornerDrawPriorityEh value) { FLeftBottom = value; }
  void SetRightBottomDrawPriority(TCornerDrawPriorityEh value);
  /// The strip of one side; false when that side has no indent.
  bool GetOutBoundaryRect(TRect& aRect, TGridCellBorderTypeEh borderType) const;
  void InvalidateOutBoundary(TGridCellBorderTypeEh borderType);

private:
  void Changed();
  TCustomGridEh* FGrid;
  int FLeftIndent = 0, FTopIndent = 0, FRightIndent = 0, FBottomIndent = 0;
  TCornerDrawPriorityEh FLeftTop = crpHorizontalDataPriorityEh, FRightTop = crpHorizontalDataPriorityEh;
  TCornerDrawPriorityEh FLeftBottom = crpHorizontalDataPriorityEh, FRightBottom = crpHorizontalDataPriorityEh;
};

// ---- the in-place editor ----

class TInplaceEdit : public TCustomMaskEdit {
public:
  explicit TInplaceEdit(TComponent* aOwner);
  TCustomGridEh* Grid() const { return FGrid; }
  void SetGrid(TCustomGridEh* value) { FGrid = value; }

  void Move(const TRect& loc) { InternalMove(loc, true); }
  void UpdateLoc(const TRect& loc) { InternalMove(loc, false); }
  void HideEditor();  // Hide of the editor (keeps TControl::Hide untouched)
  bool EditorVisible() const;
  void SetFocus() override;
  bool PosEqual(const TRect& rect) const;
  void Deselect();
  void Invalidate() override;
  virtual void UpdateContents();
  /// After each move or resize: sets the formatting rectangle inside the cell.
  void BoundsChanged() override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(Char& key) override;
  void KeyUp(WORD& key, TShiftState shift) override;
  /// A character typed while the grid had the focus: runs the editor's key press and puts
  /// the character (or the backspace) into the text when nothing refused it.
  void TypeChar(Char ch);

protected:
  void CreateParams(TCreateParams& params) override;
  void WndProc(TMessage& message) override;
  bool EditCanModify() override;
  void DblClick() override;
  bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;
  void WMPaste(TWMPaste& message) override;
  void WMCut(TWMCut& message) override;
  void WMClear(TWMClear& message) override;
  void WMGetDlgCode(TWMGetDlgCode& message) override;
  void InternalMove(const TRect& loc, bool redraw);

private:
  void SendToGrid(WORD& key, TShiftState shift);
  bool CaretAtRightSide() const;
  bool CaretAtLeftSide() const;
  TCustomGridEh* FGrid = nullptr;
};

// ---- drag feedback windows ----

/// A top-most popup window that never takes the activation, shown over a control while the
/// user drags something: layered with an opacity (Alpha, 255 = opaque) and an optional
/// see-through colour (TransparentColor, 0 = none).
class TGridDragWinEh : public TWinControl {
public:
  explicit TGridDragWinEh(TComponent* aOwner);

  BYTE GetAlpha() const { return FAlpha; }
  void SetAlpha(BYTE value);
  TColor GetTransparentColor() const { return FTransparentColor; }
  void SetTransparentColor(TColor value);
  /// Applies the opacity and the colour key to the window (nothing without a window).
  void SetLayeredAttribs();

  /// Moves the window to a point in Control's client coordinates, keeping its size.
  virtual void MoveToFor(TControl* control, const TPoint& pos);
  virtual void MoveToFor(TControl* control, const TPoint& pos, int aWidth, int aHeight);
  /// Places the window at a point of Control's client area and shows it above other windows.
  virtual void StartShow(TControl* control, const TPoint& pos, int aWidth, int aHeight);
  /// The same keeping the current width.
  virtual void StartShow(TControl* control, const TPoint& pos, int aHeight);
  /// Shrinks the window to nothing where it stands (it stays shown).
  void TemporaryHide();
  /// Showing goes through StartShow, which places the window first.
  void Show() {}
  void SetVisible(bool value) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void WidgetCreated() override;
  void BoundsChanged() override;

private:
  BYTE FAlpha = 200;
  TColor FTransparentColor = 0;
};

/// The semi-transparent box that follows the mouse while a cell is dragged.
class TGridDragBoxEh : public TGridDragWinEh {
public:
  explicit TGridDragBoxEh(TComponent* aOwner) : TGridDragWinEh(aOwner) {}
  ~TGridDragBoxEh() override;
};

/// The marker of a column or row move: a red line with an inward triangle at each end, made
/// of fourteen 1-pixel shapes on a white window whose white is see-through.
class TGridMoveLineEh : public TGridDragWinEh {
public:
  explicit TGridMoveLineEh(TComponent* aOwner);
  ~TGridMoveLineEh() override;
  using TGridDragWinEh::MoveToFor;
  using TGridDragWinEh::StartShow;

  bool GetVertical() const { return FVertical; }
  /// Shows the shapes of the current orientation and hides the others.
  void UpdateOrientationData();
  /// Shows the marker with its line starting at Pos (Control's client coordinates), Length
  /// pixels down (Vertical) or across.
  void StartShow(TControl* control, const TPoint& pos, bool vertical, int length);
  void MoveToFor(TControl* control, const TPoint& pos) override;

private:
  bool FVertical = true;
  std::vector<TShape*> FVertShapes, FHorzShapes;
};

/// The one drag box and the one move marker that all grids share, made on first use.
TGridDragBoxEh* GetDragBoxEh();
TGridMoveLineEh* GetMoveLineEh();

// ---- the base grid ----

/// How a control is dragged: as data (dkDrag) or to dock it elsewhere (dkDock). The platform has
/// no docking: a control set to dkDock is dragged as with dkDrag.
enum TDragKind { dkDrag, dkDock };
/// A dock drag starts; the handler may put a drag object of its own in place. Never raised here:
/// the platform has no docking.
using TStartDockEvent = std::function<void(TObject* sender, TDragObject*& dragObject)>;

/// A mouse click on a cell (X, Y relative to the cell).
using TGridEhCellMouseEvent =
    std::function<void(TCustomGridEh* grid, TGridCoord cell, TMouseButton button, TShiftState shift, int x, int y)>;

class TCustomGridEh : public TCustomControl {
  Q_GADGET PUBLISHED_CLASS
  Q_CLASSINFO("default:TabStop", "True")
public:
  explicit TCustomGridEh(TComponent* aOwner);
  ~TCustomGridEh() override;

  // -- geometry and draw info --
  void CalcDrawInfo(TGridDrawInfoEh& drawInfo);
  void CalcDrawInfoXY(TGridDrawInfoEh& drawInfo, int useWidth, int useHeight);
  void CalcFixedInfo(TGridDrawInfoEh& drawInfo);
  void CalcContraInfo(TGridDrawInfoEh& drawInfo, int useWidth, int useHeight);
  TGridCoord CalcMaxTopLeft(const TGridCoord& coord, const TGridDrawInfoEh& drawInfo);
  /// The same walk as CalcMaxTopLeft; Overflow gets the pixels by which the cell before the
  /// answer does not fit.
  TGridCoord CalcMinLeftTopNonVisiblePart(const TGridCoord& coord, const TGridDrawInfoEh& drawInfo,
                                          TPoint& overflow);
  TGridCoord CalcCoordFromPoint(int x, int y, const TGridDrawInfoEh& drawInfo);
  TGridCoord MouseCoord(int x, int y);
  virtual void CalcSizingState(int x, int y, TGridState& state, int& index, int& sizingPos, int& sizingOfs,
                               TGridDrawInfoEh& fixedInfo);
  bool Sizing(int x, int y);
  TRect CellRect(int aCol, int aRow);
  TRect BoxRect(int aLeft, int aTop, int aRight, int aBottom);
  void GridRectToScreenRect(const TGridRect& gridRect, TRect& screenRect, bool includeLine);
  virtual TRect CellEditRect(int aCol, int aRow) { return CellRect(aCol, aRow); }
  int GetVisibleColCount();
  int GetVisibleRowCount();
  int GetGridWidth();
  int GetGridHeight();

  // -- properties --
  int GetColCount() const { return FColCount; }
  void SetColCount(int value);
  int GetRowCount() const { return FRowCount; }
  void SetRowCount(int value);
  int GetFixedCols() const { return FFixedCols; }
  void SetFixedCols(int value);
  int GetFixedRows() const { return FFixedRows; }
  void SetFixedRows(int value);
  int GetContraColCount() const { return FContraColCount; }
  void SetContraColCount(int value);
  int GetContraRowCount() const { return FContraRowCount; }
  void SetContraRowCount(int value);
  int GetFrozenColCount() const { return FFrozenColCount; }
  void SetFrozenColCount(int value);
  int GetFrozenRowCount() const { return FFrozenRowCount; }
  void SetFrozenRowCount(int value);
  int GetFullColCount() const { return FColCount + FContraColCount; }
  int GetFullRowCount() const { return FRowCount + FContraRowCount; }
  int GetColWidths(int index) const {
    return (!FColWidths.empty() && index >= 0 && index < GetFullColCount()) ? FColWidths[index + 1]
                                                                             : FDefaultColWidth;
  }
  void SetColWidths(int index, int value);
  int GetRowHeights(int index) const {
    return (index >= 0 && index < GetFullRowCount()) ? FRowHeights.Get(index, FDefaultRowHeight) : FDefaultRowHeight;
  }
  void SetRowHeights(int index, int value);
  /// Some row was given a height of its own since the default row height was last set.
  bool GetRowHeightsAssigned() const { return FRowHeights.IsAssigned(); }
  /// Width and height changes between the two calls report one change of each kind at the end
  /// instead of one each: a list of them then costs one recomputation of the grid's extent.
  void BeginExtentsUpdate() { ++FExtentsUpdate; }
  void EndExtentsUpdate();
  bool GetTabStops(int index) const;
  void SetTabStops(int index, bool value);
  int GetDefaultColWidth() const { return FDefaultColWidth; }
  void SetDefaultColWidth(int value);
  int GetDefaultRowHeight() const { return FDefaultRowHeight; }
  void SetDefaultRowHeight(int value);
  bool GetDefaultDrawing() const { return FDefaultDrawing; }
  void SetDefaultDrawing(bool value) { FDefaultDrawing = value; Invalidate(); }
  int GetGridLineWidth() const { return FGridLineWidth; }
  void SetGridLineWidth(int value);
  TColor GetFixedColor() const { return FFixedColor; }
  void SetFixedColor(TColor value);
  TBorderStyle GetBorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle value);
  TScrollStyle GetScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle value);
  TGridOptions GetOptions() const { return FOptions; }
  void SetOptions(TGridOptions value);
  bool GetFlat() const { return FFlat; }
  void SetFlat(bool value);
  TColor GetFixedLineColor() const { return FFixedLineColor; }
  int GetCol() const { return FCurrent.X; }
  void SetCol(int value);
  int GetRow() const { return FCurrent.Y; }
  void SetRow(int value);
  int GetLeftCol() const { return FTopLeft.X; }
  void SetLeftCol(int value);
  int GetTopRow() const { return FTopLeft.Y; }
  void SetTopRow(int value);
  TGridRect GetSelection() const;
  void SetSelection(const TGridRect& value);
  TGridCoord GetAnchor() const { return FAnchor; }
  bool GetEditorMode() const { return FEditorMode; }
  void SetEditorMode(bool value);
  TGridState GetGridState() const { return FGridState; }
  TInplaceEdit* InplaceEditor() const { return FInplaceEdit; }
  TGridLineColorsEh* GridLineColors() const { return FGridLineColors.get(); }
  TGridOutBoundaryDataEh* OutBoundaryData() const { return FOutBoundaryData.get(); }
  TGridCoord GetHotTrackCell() const { return FHotTrackCell; }
  TPoint GetInCellScrollOffset() const { return {FHorzInCellOffset, FVertInCellOffset}; }
  TGridOptions GetDesignOptionsBoost() const { return FDesignOptionsBoost; }
  int GetSizingIndex() const { return FSizingIndex; }
  int GetSizingPos() const { return FSizingPos; }
  int GetMoveIndex() const { return FMoveIndex; }
  int GetMovePos() const { return FMovePos; }
  bool GetDropAfter() const { return FDropAfter; }
  // pixel-scroll data
  int GetHorzScrollPage() const { return FHorzPage; }
  int GetHorzDataExtent() const { return FHorzDataExtent; }
  int GetHorzScrollPos() const { return FHorzPos; }
  int GetVertScrollPage() const { return FVertPage; }
  int GetVertDataExtent() const { return FVertDataExtent; }
  int GetVertScrollPos() const { return FVertPos; }
  bool GetStreaming() const { return FStreaming; }
  void SetStreaming(bool value) { FStreaming = value; }
  void SetFullRepaint(bool value) { FFullRepaint = value; }
  /// Handler that CellMouseClick calls when assigned.
  TGridEhCellMouseEvent OnCellMouseClick;

  // -- the control's drag, dock, wheel and menu events, as the published grids name them --
  /// The cursor a drag of the grid asks for. Kept and stored: the platform's drags show the
  /// desktop's own drag cursors.
  TCursor GetDragCursor() const { return FDragCursor; }
  void SetDragCursor(TCursor value) { FDragCursor = value; }
  TDragKind GetDragKind() const { return FDragKind; }
  void SetDragKind(TDragKind value) { FDragKind = value; }
  PUBLISHED_EVENT_ACCESSORS(TDragDropEvent, OnDragDrop)
  PUBLISHED_EVENT_ACCESSORS(TDragOverEvent, OnDragOver)
  PUBLISHED_EVENT_ACCESSORS(TEndDragEvent, OnEndDrag)
  PUBLISHED_EVENT_ACCESSORS(TStartDragEvent, OnStartDrag)
  PUBLISHED_EVENT_ACCESSORS(TContextPopupEvent, OnContextPopup)
  PUBLISHED_EVENT_ACCESSORS(TMouseWheelEvent, OnMouseWheel)
  PUBLISHED_EVENT_ACCESSORS(TMouseWheelUpDownEvent, OnMouseWheelDown)
  PUBLISHED_EVENT_ACCESSORS(TMouseWheelUpDownEvent, OnMouseWheelUp)
  // The dock events are kept and stored for the forms that name them; nothing raises them.
  TEndDragEvent OnEndDock;
  TStartDockEvent OnStartDock;
  PUBLISHED_EVENT_ACCESSORS(TEndDragEvent, OnEndDock)
  PUBLISHED_EVENT_ACCESSORS(TStartDockEvent, OnStartDock)
  PUBLISHED_EVENT_ACCESSORS(TGridEhCellMouseEvent, OnCellMouseClick)

  // -- structure --
  void ChangeSize(int newColCount, int newRowCount);
  virtual void AdjustSize(int index, int amount, bool rows);
  void MoveColumn(int fromIndex, int toIndex);
  void MoveRow(int fromIndex, int toIndex);
  virtual void DeleteColumn(int aCol);
  virtual void DeleteRow(int aRow);
  void Initialize();
  void ChangeGridOrientation(bool rightToLeftOrientation);

  // -- scrolling --
  void ModifyScrollBar(UINT scrollBar, UINT scrollCode, UINT pos, bool useRightToLeft);
  void MoveTopLeft(int aLeft, int aTop);
  void TopLeftMoved(const TGridCoord& oldTopLeft, TPoint oldInCellOffsets);
  virtual void ScrollData(int dx, int dy);
  void ScrollDataInfo(int dx, int dy, TGridDrawInfoEh& drawInfo);
  void SmoothScrollData(int dx, int dy);
  void SafeSmoothScrollData(int dx, int dy);
  void ClampInView(const TGridCoord& coord, bool checkCols, bool checkRows);
  virtual void UpdateScrollPos();
  virtual void UpdateScrollRange();
  void SetGridScrollInfo(int bar, int min, int pos, int page, int max);
  virtual void UpdateGridDataWidth();
  virtual void UpdateGridDataHeight();
  int GetChangingGridDataExtendForColWidth(int index, int oldWidth, int newWidth);
  /// The change of the data extent when the fixed count goes from oldCount to newCount: the
  /// cells between them leave the scrollable ones (more fixed) or join them (fewer).
  int GetChangingGridDataExtendForFixedData(int oldCount, int newCount, bool rows);
  /// The change of the data extent when the contra count goes from oldCount to newCount over
  /// the same full count: the last scrollable cells leave for the contra band (more contra),
  /// or the first contra cells join the scrollable ones (fewer).
  int GetChangingGridDataExtendForContraData(int oldCount, int newCount, bool rows);
  virtual bool IsSmoothHorzScroll() { return FOptions.Contains(goRowSelect); }
  // Whether cells that overflow a client area this wide get the horizontal scroll bar (the
  // overflow itself is decided by the grid): yes, unless a descendant shows them otherwise.
  virtual bool HorzOverflowNeedsScrollBar(int /*clientWidth*/) { return true; }
  virtual bool IsSmoothVertScroll() { return false; }
  virtual int GetHorzScrollStep();
  virtual int GetVertScrollStep();
  /// Column-move auto-scroll interval for a pointer outside the band (ms); public for tests.
  static int ColMoveTimerInterval(int maxDist, int dist);
  /// Cell-mode thumb position (0..127) of a top-left index; 0 when every cell fits (the
  /// proportional formula would divide by an empty range).
  static int ThumbPosForCell(int index, int fixedCount, int maxIndex);

  // -- painting --
  void LockPaint() { ++FPaintLock; }
  void UnlockPaint() { if (FPaintLock > 0) --FPaintLock; }
  bool PaintLocked() const { return FPaintLock > 0; }
  int PaintLockCount() const { return FPaintLock; }
  void InvalidateCell(int aCol, int aRow);
  void InvalidateCol(int aCol);
  void InvalidateRow(int aRow);
  void InvalidateGridRect(const TGridRect& aRect);
  void InvalidateGrid() { Invalidate(); }
  void InvalidateEditor();
  /// One platform poly-polyline of PointCount / 2 two-point lines (all lines of one colour).
  virtual void DrawPolyPolyline(const TPoint* points, const int* counts, int pointCount);
  void DrawPolyline(const TPoint* points, int highIndex);
  /// A marker line (sizing, row move) from A to B, landing on the mirror of its pixels right to left.
  void DrawMarkerLine(TCanvas* aCanvas, TPoint a, TPoint b);
  virtual bool CanFillSelectionByTheme() { return false; }
  TGridLinesCacheEh& LinesCache() { return FLinesCache; }
  /// Paints the whole grid on `ACanvas` (the widget's paint path uses the control canvas).
  void PaintTo(TCanvas* aCanvas);

  // -- input --
  void MoveColRow(int aCol, int aRow, bool moveAnchor, bool show);
  void MoveCurrent(int aCol, int aRow, bool moveAnchor, bool showX, bool showY);
  void MoveAnchor(const TGridCoord& newAnchor, bool show);
  virtual void FocusCell(int aCol, int aRow, bool moveAnchor);
  void SelectionMoved(const TGridRect& oldSel);
  virtual void ShowEditor();
  virtual void HideEditor();
  void ShowEditorChar(Char ch);
  virtual void UpdateEdit();
  void HideEdit();
  virtual void UpdateText();
  void EnsureInplaceEditCreated();
  bool IsActiveControl();
  void StartColMoving(int origin, int x, TGridDrawInfoEh& drawInfo, int y);
  int ResizeLine(const TGridAxisDrawInfoEh& axisInfo);
  void DrawMove();
  /// Client x of the column move marker's line for the current destination and drop side.
  int ColMoveMarkerX();
  virtual void CancelMode();
  void UpdateDesigner();
  virtual void TimedScroll(TGridScrollDirection direction);

  // editor hooks (public for the in-place editor)
  virtual bool CanEditAcceptKey(Char) { return true; }
  virtual bool CanEditModify() { return FCanEditModify; }
  virtual bool CanEditShow();
  virtual bool CanGridAcceptKey(WORD, TShiftState) { return true; }
  virtual int GetEditLimit() { return 0; }
  virtual String GetEditMask(int, int) { return String(); }
  virtual int GetEditStyle(int, int) { return 0; }
  virtual String GetEditText(int, int) { return String(); }
  virtual void SetEditText(int, int, const String&) {}

  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(Char& key) override;
  void KeyUp(WORD& key, TShiftState shift) override { TCustomControl::KeyUp(key, shift); }
  bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
  bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;
  void DblClick() override { TCustomControl::DblClick(); }
  void DoExitGrid();

protected:
  friend class TGridOutBoundaryDataEh;
  friend class TInplaceEdit;

  // virtual hooks in the order of the class
  virtual void HideMove();
  virtual bool BeginColumnDrag(int&, int&, const TPoint&) { return true; }
  virtual bool BeginRowDrag(int&, int&, const TPoint&) { return true; }
  virtual bool CheckCellMouseClick(const TMessage& message);
  virtual bool CheckColumnDrag(int&, int&, const TPoint&) { return true; }
  virtual bool CheckRowDrag(int&, int&, const TPoint&) { return true; }
  virtual TInplaceEdit* CreateEditor();
  virtual std::unique_ptr<TGridLineColorsEh> CreateGridLineColors();
  virtual bool EndColumnDrag(int& origin, int& destination, const TPoint& mousePt);
  virtual bool EndRowDrag(int&, int&, const TPoint&) { return true; }
  virtual bool CanHotTackCell(int, int) { return false; }
  virtual bool SelectCell(int, int) { return true; }
  virtual void CellMouseClick(const TGridCoord& cell, TMouseButton button, TShiftState shift, int x, int y);
  virtual void CheckDrawCellBorder(int aCol, int aRow, TGridCellBorderTypeEh borderType, bool& isDraw,
                                   TColor& borderColor, bool& isExtent);
  virtual void ColumnMoved(int, int) {}
  virtual void ColWidthsChanged();
  virtual void GetDrawSizingLineBound(TGridDrawInfoEh& drawInfo, int& startPos, int& endPos);
  virtual void DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) = 0;
  /// A paint pass has painted every cell (the canvas as the cells had it): what spans several
  /// cells is finished here, where no cell's background covers it any more.
  virtual void CellsPainted() {}
  virtual void DrawOutBoundaryData();
  virtual void DrawTopOutBoundaryData(const TRect& aRect);
  virtual void DrawLeftOutBoundaryData(const TRect& aRect) { DrawTopOutBoundaryData(aRect); }
  virtual void DrawBottomOutBoundaryData(const TRect& aRect) { DrawTopOutBoundaryData(aRect); }
  virtual void DrawRightOutBoundaryData(const TRect& aRect) { DrawTopOutBoundaryData(aRect); }
  virtual void DrawSizingLine(TGridDrawInfoEh& drawInfo);
  virtual void FlatChanged() {}
  virtual void OutBoundaryDataChanged() { Invalidate(); }
  virtual void RowHeightsChanged();
  virtual void RowMoved(int, int) {}
  virtual void SetContraSize(int newContraColCount, int newContraRowCount);
  virtual void SizeChanged(int, int) {}
  virtual void TopLeftChanged();
  virtual void UpdateFixedLineColor();
  virtual void UpdateHotTackInfo(int x, int y);
  virtual void DefaultCellMouseClick(const TGridCoord&, TMouseButton, TShiftState, int, int) {}

  /// Streams "ColWidths" and "RowHeights" (the extents of the regular columns and rows) while
  /// the streaming flag is on.
  void DefineProperties(TFiler* filer) override;
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
  void Dispatch(TMessage& message) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

  // message handlers
  void WMSize(TWMSize& message) override;
  void WMHScroll(TWMHScroll& message) override;
  void WMVScroll(TWMVScroll& message) override;
  void WMTimer(TWMTimer& message) override;
  void WMChar(TWMChar& message) override;
  void WMCommand(TWMCommand& message) override;
  void WMGetDlgCode(TWMGetDlgCode& message) override;
  void WMSetCursor(TWMSetCursor& message) override;
  void WMSetFocus(TWMSetFocus& message) override;
  void WMKillFocus(TWMKillFocus& message) override;
  void WMNCHitTest(TWMNCHitTest& message) override;
  void WMLButtonDown(TWMLButtonDown& message) override;
  void WMLButtonUp(TWMLButtonUp& message) override;
  void WMLButtonDblClk(TWMLButtonDblClk& message) override;
  void WMRButtonDown(TWMRButtonDown& message) override;
  void WMRButtonUp(TWMRButtonUp& message) override;
  void WMMButtonDown(TWMMouse& message) override;
  void WMMButtonUp(TWMMouse& message) override;
  void WMCancelMode(TWMCancelMode& message) override;
  void CMCancelMode(TCMCancelMode& message) override;
  void CMMouseLeave(TMessage& message) override;
  void CMWantSpecialKey(TCMWantSpecialKey& message) override;
  void CMFontChanged(TMessage& message) override;
  void CMDesignHitTest(TCMDesignHitTest& message) override;
  void CMExit(TCMExit& message) override;

  // painting helpers
  /// Gathers the lines of a band per colour (the cells' own border decisions included) and draws
  /// them; vertOpt/horzOpt say whether the band shows its lines or paints them in backColor.
  void DrawLinesEh(TGridDrawInfoEh& drawInfo, const TGridBandEh& band, const TRect& clip, bool vertOpt, bool horzOpt,
                   TColor backColor, TColor lineColor);
  /// Gathers the right and bottom lines of one row's cells of a band (DrawLinesEh's per-row step).
  void AddRowLinesEh(const TGridLinesPassEh& pass, int row, int y, int h);
  /// Paints the cells of a band that meet clipR.
  void DrawBandCells(TGridDrawInfoEh& drawInfo, const TGridBandEh& band, const TGridBandLookEh& look,
                     const TRect& clipR);
  /// The state a band cell is painted with: hot-tracked, current, focused, selected.
  TGridDrawState BandCellState(int aCol, int aRow, const TGridBandLookEh& look, bool focusedGrid,
                               const TGridRect& selection) const;
  /// One band cell: borders a cell hides become its own, background, DrawCell, edge and focus.
  void DrawBandCell(TGridDrawInfoEh& drawInfo, int aCol, int aRow, TRect where, TGridDrawState state,
                    const TGridBandLookEh& look);
  TGridPaintSpansEh CalcPaintSpans(const TGridDrawInfoEh& drawInfo) const;
  /// The area PaintTo paints in: the canvas clip, or all of the grid on a canvas without one.
  TRect CalcPaintClip(const TGridDrawInfoEh& drawInfo) const;
  void PaintBandLines(TGridDrawInfoEh& drawInfo, const TGridPaintSpansEh& spans, const TRect& clipR);
  void PaintBandCells(TGridDrawInfoEh& drawInfo, const TGridPaintSpansEh& spans, const TRect& clipR);
  /// Runs paint clipped to r when clip holds (scrolled cells that start left of or above the
  /// scrollable area); otherwise runs it as it is.
  void RestrictClipRegionAlignment(bool clip, const TRect& r, const std::function<void()>& paint);
  void PaintRowSelectFocus();
  void PaintAreaAfterData(const TGridDrawInfoEh& drawInfo);
  void DrawEdgeEh(TCanvas* aCanvas, TRect aRect, bool isDown, bool isFlat);
  void DrawGradientUnderDataLines(TGridDrawInfoEh& drawInfo, int fromX, int toX);
  void FillGradient(TCanvas* aCanvas, const TRect& aRect, TColor fromColor);
  /// Right to left: runs Draw with the canvas unmirrored on the device rectangle of ARect.
  void WithUnmirroredRect(TCanvas* aCanvas, const TRect& aRect, const std::function<void(const TRect&)>& draw);
  void DrawContraInfo(TGridDrawInfoEh& drawInfo, const TRect& clipR);
  /// The lines of one contra band: shown on the data bands, in the fixed colour on a fixed one.
  void DrawLines(TGridDrawInfoEh& drawInfo, const TGridBandEh& band, const TRect& clip, bool fixed);
  void DrawBorderLine(TColor color, int x1, int y1, int x2, int y2);

  // scrolling helpers
  void ResizeCol(int index, int oldSize, int newSize);
  void ResizeRow(int index, int oldSize, int newSize);
  /// Reports a click when the button went down and came up on the same cell.
  void ReportCellClick(const TMessage& message, TMouseButton button, bool doubleClick);
  /// Whether a move marker over Destination stands after it (Mouse: unmirrored pointer
  /// coordinate on the axis).
  bool DropAfterFor(int mouse, int destination, const TGridAxisDrawInfoEh& axis, bool columns);
  void MoveAndScroll(int mouse, int cellHit, TGridDrawInfoEh& drawInfo, TGridAxisDrawInfoEh& axis, int scrollBar,
                     const TPoint& mousePt);

  // the state (see the constructor for the values after construction)
  TGridCoord FAnchor{1, 1};
  TBorderStyle FBorderStyle = bsSingle;
  bool FCanEditModify = true;
  int FColCount = 5;
  int FOneColOffset = 0;
  std::vector<int> FColWidths;   // [0] = last valid index, [1..n] the widths; empty = all default
  int FContraColCount = 0, FContraRowCount = 0;
  TGridCoord FCurrent{1, 1};
  int FDefaultColWidth = 64;
  bool FDefaultDrawing = true;
  int FDefaultRowHeight = 24;
  bool FEditorMode = false;
  TColor FFixedColor = clBtnFace;
  int FFixedCols = 1, FFixedRows = 1;
  bool FFlat = false;
  int FFrozenColCount = 0, FFrozenRowCount = 0;
  std::unique_ptr<TGridLineColorsEh> FGridLineColors;
  int FGridLineWidth = 1;
  TPoint FHitTest{0, 0};
  TGridCoord FInplaceCol{0, 0};
  TInplaceEdit* FInplaceEdit = nullptr;
  TGridOptions FOptions = DefaultGridOptionsEh;
  int FRowCount = 5;
  TGridExtentsEh FRowHeights;  // only the rows whose height differs from the default
  int FExtentsUpdate = 0;
  bool FColWidthsChangedLate = false, FRowHeightsChangedLate = false;
  TScrollStyle FScrollBars = ssBoth;
  std::vector<int> FTabStops;    // same layout; 0/1 values
  TGridCoord FTopLeft{1, 1};
  std::unique_ptr<TGridOutBoundaryDataEh> FOutBoundaryData;
  TGridOptions FDesignOptionsBoost{goRowSizing, goColSizing, goColMoving};
  int FHorzInCellOffset = 0, FVertInCellOffset = 0;
  int FHorzPage = 0, FHorzDataExtent = 0, FHorzPos = 0;
  int FVertPage = 0, FVertDataExtent = 0, FVertPos = 0;
  TColor FFixedLineColor = clBlack;
  TGridState FGridState = gsNormal;
  int FPaintLock = 0;
  bool FPaintSkipped = false;  // a paint request came while painting was locked
  TGridCoord FButtonDownCell{-1, -1};
  bool FStreaming = true;
  bool FFullRepaint = false;
  int FSizingIndex = 0, FSizingPos = 0, FSizingOfs = 0;
  TGridCoord FHotTrackCell{-1, -1};
  TPoint FHotTrackInCellPos{-1, -1};
  TGridLinesCacheEh FLinesCache;
  int FMoveIndex = 0, FMovePos = 0;
  bool FDropAfter = false;
  bool FLastMoveScrolledForward = false;
  bool FScrollRangePending = false;  // the bars could not be set while the window was hidden
  TCanvas* FPaintCanvas = nullptr;  // the canvas Paint draws on
  TRect FPaintClip;

private:
  TCursor FDragCursor = crDrag;
  TDragKind FDragKind = dkDrag;

  void ResizeExtents(std::vector<int>& extents, int newCount, int defaultValue, int index = -1, int amount = 0);
  void UpdateSizingLine(int x, int y);
  bool InDesign() const { return GetComponentState().Contains(csDesigning); }
  TGridOptions EffectiveOptions() const { return InDesign() ? FOptions + FDesignOptionsBoost : FOptions; }
  void ModifyPixelScrollBar(UINT scrollBar, UINT scrollCode, UINT pos, bool useRightToLeft);
  void DoSetEditorMode(bool value);
  // KeyDown's pieces: where a key moves the current cell and the top-left cell.
  void CtrlKeyTarget(WORD key, const TGridDrawInfoEh& info, TGridCoord& newCurrent, TGridCoord& newTopLeft);
  bool PlainKeyTarget(WORD key, TShiftState& shift, const TGridDrawInfoEh& info, TGridCoord& newCurrent);
  TGridCoord NextTabStop(TGridCoord from, bool back);
  // UpdateScrollRange's pieces, one axis at a time (bar is SB_HORZ or SB_VERT).
  bool NeedsScrollBar(int bar, int clientWidth, int clientHeight, bool smooth);
  void UpdateSmoothScrollRange(int bar, const TGridAxisDrawInfoEh& axis, bool needed, TScrollStyle restoredBars);
  void UpdateCellScrollRange(int bar, bool needed, int maxTopLeft);
};

// ---- owner-drawn grids ----

using TDrawCellEventEh =
    std::function<void(TObject* sender, int aCol, int aRow, const TRect& rect, TGridDrawState state)>;
using TMovedEventEh = std::function<void(TObject* sender, int fromIndex, int toIndex)>;
using TGetEditEventEh = std::function<void(TObject* sender, int aCol, int aRow, String& value)>;
using TSetEditEventEh = std::function<void(TObject* sender, int aCol, int aRow, const String& value)>;
using TSelectCellEventEh = std::function<void(TObject* sender, int aCol, int aRow, bool& canSelect)>;

class TCustomDrawGridEh : public TCustomGridEh {
public:
  explicit TCustomDrawGridEh(TComponent* aOwner) : TCustomGridEh(aOwner) {}
  void MouseToCell(int x, int y, int& aCol, int& aRow);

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

  String GetEditMask(int aCol, int aRow) override;
  String GetEditText(int aCol, int aRow) override;
  void SetEditText(int aCol, int aRow, const String& value) override;

protected:
  bool SelectCell(int aCol, int aRow) override;
  void ColumnMoved(int fromIndex, int toIndex) override;
  void DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) override;
  void RowMoved(int fromIndex, int toIndex) override;
  void TopLeftChanged() override;
};

/// The published grids' own drawing switch and their drag set.
#define GRIDEH_PUBLISHED_DRAWING_AND_DRAG                                                       \
  Q_PROPERTY(bool DefaultDrawing READ GetDefaultDrawing WRITE SetDefaultDrawing)               \
  Q_CLASSINFO("default:DefaultDrawing", "True")                                                \
  Q_PROPERTY(TCursor DragCursor READ GetDragCursor WRITE SetDragCursor)                        \
  Q_CLASSINFO("default:DragCursor", "crDrag")                                                  \
  Q_CLASSINFO("idents:DragCursor", "TCursor")                                                  \
  Q_PROPERTY(TDragKind DragKind READ GetDragKind WRITE SetDragKind)                            \
  Q_CLASSINFO("default:DragKind", "dkDrag")                                                    \
  Q_PROPERTY(TDragMode DragMode READ GetDragMode WRITE SetDragMode)                            \
  Q_CLASSINFO("default:DragMode", "dmManual")

/// The owner-drawn grid of forms: publishes the grid's layout, look and events. Its column
/// widths and row heights are streamed by the base grid.
class TDrawGridEh : public TCustomDrawGridEh {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TBorderStyle BorderStyle READ GetBorderStyle WRITE SetBorderStyle)
  Q_CLASSINFO("default:BorderStyle", "bsSingle")
  Q_PROPERTY(int ColCount READ GetColCount WRITE SetColCount)
  Q_CLASSINFO("default:ColCount", "5")
  Q_PROPERTY(TSizeConstraints* Constraints READ GetConstraints WRITE SetConstraints)
  Q_PROPERTY(int DefaultColWidth READ GetDefaultColWidth WRITE SetDefaultColWidth)
  Q_CLASSINFO("default:DefaultColWidth", "64")
  Q_PROPERTY(int DefaultRowHeight READ GetDefaultRowHeight WRITE SetDefaultRowHeight)
  Q_CLASSINFO("default:DefaultRowHeight", "24")
  GRIDEH_PUBLISHED_DRAWING_AND_DRAG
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
  Q_PROPERTY(TDragDropEvent OnDragDrop READ GetOnDragDrop WRITE SetOnDragDrop)
  Q_PROPERTY(TDragOverEvent OnDragOver READ GetOnDragOver WRITE SetOnDragOver)
  Q_PROPERTY(TDrawCellEventEh OnDrawCell READ GetOnDrawCell WRITE SetOnDrawCell)
  Q_PROPERTY(TEndDragEvent OnEndDock READ GetOnEndDock WRITE SetOnEndDock)
  Q_PROPERTY(TEndDragEvent OnEndDrag READ GetOnEndDrag WRITE SetOnEndDrag)
  Q_PROPERTY(TGetEditEventEh OnGetEditMask READ GetOnGetEditMask WRITE SetOnGetEditMask)
  Q_PROPERTY(TGetEditEventEh OnGetEditText READ GetOnGetEditText WRITE SetOnGetEditText)
  Q_PROPERTY(TMouseWheelUpDownEvent OnMouseWheelDown READ GetOnMouseWheelDown WRITE SetOnMouseWheelDown)
  Q_PROPERTY(TMouseWheelUpDownEvent OnMouseWheelUp READ GetOnMouseWheelUp WRITE SetOnMouseWheelUp)
  Q_PROPERTY(TMovedEventEh OnRowMoved READ GetOnRowMoved WRITE SetOnRowMoved)
  Q_PROPERTY(TSelectCellEventEh OnSelectCell READ GetOnSelectCell WRITE SetOnSelectCell)
  Q_PROPERTY(TSetEditEventEh OnSetEditText READ GetOnSetEditText WRITE SetOnSetEditText)
  Q_PROPERTY(TStartDockEvent OnStartDock READ GetOnStartDock WRITE SetOnStartDock)
  Q_PROPERTY(TStartDragEvent OnStartDrag READ GetOnStartDrag WRITE SetOnStartDrag)
  Q_PROPERTY(TNotifyEvent OnTopLeftChanged READ GetOnTopLeftChanged WRITE SetOnTopLeftChanged)
public:
  explicit TDrawGridEh(TComponent* aOwner) : TCustomDrawGridEh(aOwner) {}

};

/// Registers the grid classes, their option names and event types for form resources.
void RegisterGridsEhClasses();
