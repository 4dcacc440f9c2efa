// The objects every data grid of the process shares: the style that decides how selected,
// focused and hot cells are coloured, the centre that holds the replaceable defaults of
// filtering, sorting and cell clicks, and the grid unit's start-up (keyboard settings, colours,
// the sort-index font and the grid's cursors, which are compiled into the program's resources).
#include "grid/datagrid/VAZideRu.h"

#include "db/DataSet.h"
#include "grid/base/LibConstsEh.h"
#include "grid/datagrid/DbUtilsEh.h"
#include "system/Exceptions.h"
#include "system/Math.h"
#include "ui/WinApi.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace {

// The display's colour count is read once, on first use. SysColorChanged reads it again and
// SetScreenColorCount overrides it. A count of -1 is what TrueColorScreen checks for, and every
// lightened or blended highlight in this file is used only on such a screen.
int& ScreenColorCount() {
  static int count = ScreenColorCountOfDisplay();
  return count;
}

// The default style and centre live until the process ends; a replacement installed by the
// program is owned by whoever installed it.
TVAZideRuStyle*& DefaultStyleSlot() {
  // The slot only holds a pointer. InitVAZideRuUnit fills it with the unit's own style,
  // SetVAZideRuDefaultStyle puts another one in, and a style's destructor empties it when that
  // style is the one held, so the slot never names a destroyed style.
  static TVAZideRuStyle* style = nullptr;
  return style;
}
TVAZideRuCenter*& DefaultCenterSlot() {
  // This works like the style slot: filled by InitVAZideRuUnit, replaced by SetVAZideRuCenter, and
  // emptied by the destructor of the centre it holds.
  static TVAZideRuCenter* center = nullptr;
  return center;
}

// Round can give values outside a byte. Clamping to 0..255 keeps each channel inside its own byte
// when RGB packs them: 270 becomes 255, and -3 becomes 0.
int ClampChannel(double v) { return int(std::clamp<std::int64_t>(Round(v), 0, 255)); }

// Index 0 is the lowest byte of the packed value, 1 the next and 2 the third. ApproximateColor and
// LightenColor pass the results to RGB in this same order, so the packed channel order is kept.
int Channel(TColorRef c, int index) { return int((c >> (8 * index)) & 0xFF); }

bool TrueColorScreen() { return ScreenColorCount() == -1; }

// The nearest solid colour of the screen: every colour on a true-colour screen.
TColor Nearest(TColor c) { return TColor(ColorToRGB(c)); }

}  // namespace

// Each channel of color1 moves towards color2 by the channel difference scaled by weight/255. A
// weight of 0 keeps color1 and a weight of 255 reaches color2. Example with channels 0 and 255 and
// weight 170.67: 0 + Round(255/255*170.67) = 171. Any overshoot is clamped per channel.
TColor ApproximateColor(TColor color1, TColor color2, double weight) {
  TColorRef a = ColorToRGB(color1), b = ColorToRGB(color2);
  int out[3];
  for (int i = 0; i < 3; i++) {
    int c1 = Channel(a, i), c2 = Channel(b, i);
    out[i] = ClampChannel(c1 + double(Round(double(c2 - c1) / 255.0 * weight)));
  }
  return RGB(out[0], out[1], out[2]);
}

// ---- the style ----

TVAZideRuStyle::TVAZideRuStyle() = default;

TVAZideRuStyle::~TVAZideRuStyle() {
  // Before the style goes, every grid still registered is told that it has lost its style.
  for (TCustomVAZideRu* grid : FGrids) grid->StyleDetached();
  if (DefaultStyleSlot() == this) DefaultStyleSlot() = nullptr;
}

void TVAZideRuStyle::AddChangeNotification(TCustomVAZideRu* grid) {
  // Registration adds a grid only once, so each change reaches each grid with a single
  // StyleEhChanged call.
  if (!GridInChangeNotification(grid)) FGrids.push_back(grid);
}

void TVAZideRuStyle::RemoveChangeNotification(TCustomVAZideRu* grid) { std::erase(FGrids, grid); }

bool TVAZideRuStyle::GridInChangeNotification(TCustomVAZideRu* grid) const {
  return std::find(FGrids.begin(), FGrids.end(), grid) != FGrids.end();
}

void TVAZideRuStyle::Changed() {
  // The loop runs over a copy of FGrids, so a grid that registers or unregisters inside
  // StyleEhChanged cannot disturb it.
  for (TCustomVAZideRu* grid : std::vector<TCustomVAZideRu*>(FGrids)) grid->StyleEhChanged();
}

void TVAZideRuStyle::SetLuminateSelection(bool value) {
  // Setting the current value again notifies nobody. A real change repaints every registered grid
  // through Changed.
  if (value == FLuminateSelection) return;
  FLuminateSelection = value;
  Changed();
}

int TVAZideRuStyle::GetScreenColorCount() { return ScreenColorCount(); }
// The count is shared by the whole process: changing it here changes what TrueColorScreen reports
// for every style and every grid.
void TVAZideRuStyle::SetScreenColorCount(int value) { ScreenColorCount() = value; }

void TVAZideRuStyle::SysColorChanged() { ScreenColorCount() = ScreenColorCountOfDisplay(); }

void TVAZideRuStyle::StyleWndProc(TMessage& message) {
  // Only WM_SYSCOLORCHANGE is handled, by reading the display's colour count again. Every other
  // message gets a result of 0.
  if (message.Msg != WM_SYSCOLORCHANGE) {
    message.Result = 0;
    return;
  }
  try {
    SysColorChanged();
  } catch (const std::exception& e) {
    // A colour change arrives from the window system: it is reported, never passed on.
    if (Application) Application->HandleException(this, e);
  }
}

// Each channel takes three steps. First it moves halfway from color towards baseColor. Then it
// moves 60% of the remaining way towards 225. With darker, it is then pushed away from 122 by a
// quarter of its distance. Example with channels 0 and 255: 127.5, then 127.5 + 97.5*0.6 = 186,
// then with darker 186 - (122-186)*0.25 = 202.
TColor TVAZideRuStyle::LightenColor(TColor color, TColor baseColor, bool darker) const {
  TColorRef c = ColorToRGB(color), b = ColorToRGB(baseColor);
  int out[3];
  for (int i = 0; i < 3; i++) {
    double v = Channel(c, i) + (Channel(b, i) - Channel(c, i)) * 0.5;
    v = v + (225 - v) * 0.6;
    if (darker) v = v - (122 - v) * 0.25;
    // Clamped: the darker variant of a channel above about 240 would pass 255 and spill into
    // the next byte of the packed colour.
    out[i] = ClampChannel(v);
  }
  return RGB(out[0], out[1], out[2]);
}

namespace {

// An unselected cell under the hot-tracking mouse: the hot row (rowWide) or the hot cell lightened
// towards the highlight colour.
void HotTrackCellColor(const TVAZideRuStyle& style, bool rowWide, bool rowSelect, bool hotCell, TColor entryColor,
                       TColor& aColor) {
  // rowWide (row highlight or row select) tints the whole hot row. Under row select, every cell of
  // that row is then blended back towards entryColor by weight 170.67. Without row select, every
  // cell except the hot cell is blended back. When rowWide is false, only the hot cell changes.
  if (rowWide) {
    aColor = Nearest(style.LightenColor(aColor, clHighlight, true));
    if (rowSelect || !hotCell) aColor = ApproximateColor(aColor, entryColor, 170.67);
  } else if (hotCell) {
    aColor = Nearest(style.LightenColor(aColor, clHighlight, true));
  }
}

// A selected cell while the grid's selection is not active: the current cell in the shadow
// colour, the others lightened towards it.
void InactiveSelectionColor(const TVAZideRuStyle& style, bool currentShown, bool hotHere, TColor& aColor,
                            TFont* aFont) {
  // The shown current cell gets clBtnShadow with highlight text. Other selected cells are
  // lightened towards the shadow colour on a true-colour screen and get plain clBtnFace otherwise.
  // Being hot blends a further tint towards the highlight colour, except on the clBtnFace branch.
  if (currentShown) {
    aColor = clBtnShadow;
    if (aFont) aFont->SetColor(clHighlightText);
    if (hotHere) aColor = ApproximateColor(aColor, style.LightenColor(aColor, clHighlight, true), 170.67);
  } else if (TrueColorScreen()) {
    aColor = Nearest(style.LightenColor(aColor, clBtnShadow, false));
    if (hotHere) aColor = ApproximateColor(aColor, style.LightenColor(aColor, clHighlight, true), 170.67);
  } else {
    aColor = clBtnFace;
  }
}

}  // namespace

// The return value is true when the cell is painted as selected and false otherwise; on false only
// a hot-track tint may have been applied. While the data link is active and the grid holds a
// multi-selection, inMultiSelect alone decides. Otherwise the draw state, row select and row
// highlight decide, and only while the grid is focused or always shows its selection.
bool TVAZideRuStyle::HighlightDataCellColor(TCustomVAZideRu* grid, int aCol, int aRow, int dataCol, int,
                                            const String&, TGridDrawState state, bool inMultiSelect,
                                            TColor& aColor, TFont* aFont) {
  // The caller's original colour is kept here, because the hot-track blend mixes back towards it.
  const TColor entryColor = aColor;
  const TDBGridOptions opts = grid->GetOptions();
  const TVAZideRuOptions optsEh = grid->GetOptionsEh();
  const bool rowSelect = opts.Contains(dgRowSelect);
  const bool alwaysShow = opts.Contains(dgAlwaysShowSelection);
  const bool hotTrack = optsEh.Contains(dghHotTrack);
  const bool curRow = aRow == grid->GetRow();
  const bool curCol = aCol == grid->GetCol();
  const TGridCoord hot = grid->GetHotTrackCell();
  const bool hotRow = aRow == hot.Y;
  const bool hotCell = hotRow && aCol == hot.X;
  bool focused = grid->FocusedForPaint() && optsEh.Contains(dghHighlightFocus);

  bool selected;
  bool selectionExists = grid->GetDataLink()->GetActive() && grid->GetSelection()->GetSelectionType() != gstNon;
  if (selectionExists) {
    selected = inMultiSelect;
  } else {
    // Row highlight marks the other cells of the current row as selected and treats them as
    // focused. They then get the selection colours even without focus, provided the selection is
    // always shown.
    if (optsEh.Contains(dghRowHighlight) && curRow && !curCol && (focused || alwaysShow)) {
      state.Include(gdSelected);
      focused = true;
    }
    // While an update lock is held, only row-select grids show the selection; a cell-select grid
    // paints its cells plain.
    selected = (state.Contains(gdSelected) || (curRow && rowSelect)) && (alwaysShow || focused) &&
               (grid->GetUpdateLockCount() == 0 || rowSelect);
  }

  if (!selected) {
    // Hot tracking tints only on a true-colour screen, only in a cell the grid allows to
    // hot-track, and never left of the indicator offset.
    if (TrueColorScreen() && hotTrack && hotRow && grid->CanHotTackCell(hot.X, hot.Y) &&
        hot.X >= grid->GetIndicatorOffset())
      HotTrackCellColor(*this, optsEh.Contains(dghRowHighlight) || rowSelect, rowSelect, hotCell, entryColor, aColor);
    return false;
  }

  const bool current = curRow && (curCol || rowSelect);
  const bool hotHere = hotTrack && (hotCell || (hotRow && rowSelect));
  // A grid whose selection is not active uses the shadow-based colours, still reporting the cell
  // as selected.
  if (!grid->IsSelectionActive()) {
    InactiveSelectionColor(*this, current && (focused || alwaysShow), hotHere, aColor, aFont);
    return true;
  }

  TColumnEh* selectedColumn = grid->GetCurrentColumn();
  // The active current cell is the whole current row under row select; otherwise it is the cell of
  // the grid's current column. It gets full highlight. Other selected cells are tinted only when
  // FLuminateSelection is set on a true-colour screen; otherwise they keep their colour but still
  // return true.
  bool currentActive = curRow && (rowSelect || (selectedColumn && selectedColumn->GetIndex() == dataCol));
  if (currentActive) {
    aColor = clHighlight;
    if (aFont) aFont->SetColor(clHighlightText);
  } else if (FLuminateSelection && TrueColorScreen()) {
    aColor = Nearest(LightenColor(aColor, clHighlight, true));
    // A hot cell is blended further towards clHighlight. Example for one channel: 100 with
    // highlight channel 0 gives 100 + Round(-100/255*85.33) = 67.
    if (hotTrack && optsEh.Contains(dghRowHighlight) && hotRow && ((hotCell && !curCol) || rowSelect))
      aColor = ApproximateColor(aColor, clHighlight, 85.33);
  }
  return true;
}

bool TVAZideRuStyle::HighlightNoDataCellColor(TCustomVAZideRu* grid, int, int, int, int,
                                              TCellAreaTypeEh cellType, TGridDrawState, bool inMultiSelect,
                                              TColor& aColor, TFont* aFont) {
  // Non-data cells change only inside a multi-selection. Indicator cells (except those above the
  // footer), data-column titles and sub-titles, and footers coloured like the fixed cells get dark
  // grey with white text. Other cells follow the active or inactive selection colours.
  if (!inMultiSelect) return false;
  bool indicator = cellType.HorzType == hctIndicatorEh && cellType.VertType != vctAboveFooterEh;
  bool titleOrFilter = cellType.HorzType == hctDataEh &&
                       (cellType.VertType == vctTitleEh || cellType.VertType == vctSubTitleEh);
  bool plainFooter = cellType.HorzType == hctDataEh && cellType.VertType == vctFooterEh &&
                     grid->GetFooterColor() == grid->GetFixedColor();
  if (indicator || titleOrFilter || plainFooter) {
    aColor = RGB(64, 64, 64);
    if (aFont) aFont->SetColor(clWhite);
    return true;
  }
  if (grid->IsSelectionActive()) {
    if (FLuminateSelection && TrueColorScreen()) {
      aColor = LightenColor(aColor, clHighlight, true);
    } else {
      aColor = clHighlight;
      if (aFont) aFont->SetColor(clHighlightText);
    }
    return true;
  }
  // This matches the inactive colours of data cells: a tint towards the shadow colour on
  // true-colour screens, clBtnFace otherwise.
  aColor = TrueColorScreen() ? LightenColor(aColor, clBtnShadow, false) : clBtnFace;
  return true;
}

TVAZideRuStyle* VAZideRuDefaultStyle() {
  // The first request starts the unit, which fills the slot with the unit's own style.
  if (!DefaultStyleSlot()) InitVAZideRuUnit();
  return DefaultStyleSlot();
}

TVAZideRuStyle* SetVAZideRuDefaultStyle(TVAZideRuStyle* style) {
  // The previous style is returned so the caller can put it back. Only grids registered with the
  // new style are repainted; grids registered with the old style stay with it.
  TVAZideRuStyle* previous = DefaultStyleSlot();
  DefaultStyleSlot() = style;
  if (style) style->Changed();
  return previous;
}

// ---- the centre ----

TVAZideRuCenter::TVAZideRuCenter() = default;

TVAZideRuCenter::~TVAZideRuCenter() {
  // Each registered grid is told it has lost its centre, and the default slot is emptied if it
  // held this centre.
  for (TCustomVAZideRu* grid : FGrids) grid->CenterDetached();
  if (DefaultCenterSlot() == this) DefaultCenterSlot() = nullptr;
}

void TVAZideRuCenter::AddChangeNotification(TCustomVAZideRu* grid) {
  if (!GridInChangeNotification(grid)) FGrids.push_back(grid);
}

void TVAZideRuCenter::RemoveChangeNotification(TCustomVAZideRu* grid) { std::erase(FGrids, grid); }

bool TVAZideRuCenter::GridInChangeNotification(TCustomVAZideRu* grid) const {
  return std::find(FGrids.begin(), FGrids.end(), grid) != FGrids.end();
}

void TVAZideRuCenter::ApplyFilter(TCustomVAZideRu* grid) {
  // The OnApplyFilter hook runs first and can set processed to take over. If processed stays
  // false, the default filtering runs.
  bool processed = false;
  if (OnApplyFilter) OnApplyFilter(grid, processed);
  if (!processed) DefaultApplyFilter(grid);
}

void TVAZideRuCenter::ApplySorting(TCustomVAZideRu* grid) {
  bool processed = false;
  if (OnApplySorting) OnApplySorting(grid, processed);
  if (!processed) DefaultApplySorting(grid);
}

// A cell click reaches DefaultCellMouseClick only when OnCellMouseClick is unset or leaves
// processed false.
void TVAZideRuCenter::CellMouseClick(TCustomVAZideRu* grid, TGridCoord cell, TMouseButton button,
                                     TShiftState shift, int x, int y) {
  bool processed = false;
  if (OnCellMouseClick) OnCellMouseClick(grid, cell, button, shift, x, y, processed);
  if (!processed) DefaultCellMouseClick(grid, cell, button, shift, x, y);
}

void TVAZideRuCenter::DefaultApplyFilter(TCustomVAZideRu* grid) {
  // Filtering goes through the features found for the grid's data set; with none found, nothing
  // happens. The third argument passes whether the data set is active.
  TDataSet* dataSet = grid->GetDataSet();
  if (TDatasetFeaturesEh* features = GetDatasetFeaturesForDataSet(dataSet))
    features->ApplyFilter(grid, dataSet, dataSet->GetActive());
}
void TVAZideRuCenter::DefaultApplySorting(TCustomVAZideRu* grid) {
  // Sorting goes the same way as filtering: through the data set's features, and not at all
  // without them.
  TDataSet* dataSet = grid->GetDataSet();
  if (TDatasetFeaturesEh* features = GetDatasetFeaturesForDataSet(dataSet))
    features->ApplySorting(grid, dataSet, dataSet->GetActive());
}

TVAZideRuCenter* VAZideRuCenter() {
  if (!DefaultCenterSlot()) InitVAZideRuUnit();
  return DefaultCenterSlot();
}

TVAZideRuCenter* SetVAZideRuCenter(TVAZideRuCenter* center) {
  // Unlike SetVAZideRuDefaultStyle, this notifies no grid; each grid keeps the centre it has.
  TVAZideRuCenter* previous = DefaultCenterSlot();
  DefaultCenterSlot() = center;
  return previous;
}

// ---- the grid's side ----

void TCustomVAZideRu::SetStyle(TVAZideRuStyle* value) {
  // Null selects the process default. Moving the registration keeps each style's grid list in step
  // with the grids that use it, and the grid repaints once for the new style.
  if (!value) value = VAZideRuDefaultStyle();
  if (value == FStyle) return;
  if (FStyle) FStyle->RemoveChangeNotification(this);
  FStyle = value;
  if (FStyle) FStyle->AddChangeNotification(this);
  StyleEhChanged();
}

void TCustomVAZideRu::SetCenter(TVAZideRuCenter* value) {
  // Null selects the process default centre. The grid moves its registration but needs no repaint.
  if (!value) value = VAZideRuCenter();
  if (value == FCenter) return;
  if (FCenter) FCenter->RemoveChangeNotification(this);
  FCenter = value;
  if (FCenter) FCenter->AddChangeNotification(this);
}

// ---- unit start-up ----

TShortCut VAZideRuInplaceSearchKey = 0;
TShortCut VAZideRuInplaceSearchNextKey = 0;
TShortCut VAZideRuInplaceSearchPriorKey = 0;
// These start-up values hold only until InitVAZideRuUnit sets every one of them again, shortcuts
// included. A program that changes them must do so after the unit has started.
int VAZideRuInplaceSearchTimeOut = 1500;
TColor VAZideRuInplaceSearchColor = TColor(0x00FFFF);
TColor VAZideRuInplaceSearchTextColor = TColor(0);
TShortCut VAZideRuSetValueFromPrevRecordKey = 0;
TShortCut VAZideRuFindDialogKey = 0;
TShortCut VAZideRuShowInTitleFilterBox = 0;
bool VAZideRuDebugDraw = false;

namespace {
// The unit keeps its style, centre, sort-index font, three cursors and two image lists here. Done
// stops InitVAZideRuUnit from building them twice.
struct TUnitState {
  bool Done = false;
  TCursor Down = crDefault, Right = crDefault, Left = crDefault;
  std::unique_ptr<TFont> SortMarkerFont;
  std::unique_ptr<TVAZideRuStyle> Style;
  std::unique_ptr<TVAZideRuCenter> Center;
  // Components live for the whole program: freeing them at exit would reach the component
  // bookkeeping after it is gone.
  TImageList* Indicators = nullptr;
  TImageList* SortMarkers = nullptr;
};
TUnitState& Unit() {
  static TUnitState state;
  return state;
}

// The white-arrow bitmap's background: the colour that stands for transparency in it.
constexpr TColor kArrowMaskColor = TColor(0x808000);
constexpr TColor kSortMarkerMaskColor = TColor(0xFF00FF);

// The list takes its image size from the first bitmap. Each bitmap is then added with its own
// transparent colour.
TImageList* LoadImageList(const std::vector<std::pair<const char*, TColor>>& images) {
  TBitmap first;
  first.LoadFromResourceName(QString::fromLatin1(images.front().first));
  auto* list = new TImageList(first.GetWidth(), first.GetHeight());
  for (const auto& [name, mask] : images) {
    TBitmap b;
    b.LoadFromResourceName(QString::fromLatin1(name));
    list->AddMasked(&b, mask);
  }
  return list;
}

void BuildImageLists(TUnitState& u) {
  // The indicator images take indices 0 to 5 in the order listed. RecreateInplaceSearchIndicator
  // appends the search mark as index 6.
  u.Indicators = LoadImageList({{"DBGARROWEH", clWhite},
                                {"DBEDITEH", clWhite},
                                {"DBINSERTEH", clWhite},
                                {"DBMULTIDOTEH", clWhite},
                                {"DBMULTIARROWEH", clWhite},
                                {"DBGARROWEHW", kArrowMaskColor}});
  // The markers' transparent colour is magenta: their white pixels stay white.
  u.SortMarkers = LoadImageList({{"DBSMDOWNEH", kSortMarkerMaskColor},
                                 {"DBSMUPEH", kSortMarkerMaskColor},
                                 {"DROPDOWNEH", clWhite},
                                 {"DBSMDOWNEH_1", kSortMarkerMaskColor},
                                 {"DBSMUPEH_1", kSortMarkerMaskColor}});
}

TCursor LoadGridCursor(const char* name, int hotX, int hotY) {
  // A failure of the cursor loader of type Exception becomes EOutOfResources with the unit's
  // message; other exception types pass through unchanged.
  try {
    return LoadCursorFromResource(QString::fromLatin1(name), hotX, hotY);
  } catch (const Exception&) {
    throw EOutOfResources(QString::fromLatin1(kSCannotLoadCursorResourceEh));
  }
}
}  // namespace

void InitVAZideRuUnit() {
  TUnitState& u = Unit();
  if (u.Done) return;
  // The style and centre slots are filled first, so later steps that ask for the defaults find
  // them without starting the unit again.
  u.Style = std::make_unique<TVAZideRuStyle>();
  u.Center = std::make_unique<TVAZideRuCenter>();
  DefaultStyleSlot() = u.Style.get();
  DefaultCenterSlot() = u.Center.get();

  TBitmap marker;
  marker.LoadFromResourceName(QStringLiteral("DBSMDOWNEH"));
  u.SortMarkerFont = std::make_unique<TFont>();
  // The font height is derived from the marker bitmap: a marker 9 pixels high gives a height of
  // -8.
  u.SortMarkerFont->SetHeight(1 - marker.GetHeight());
  u.SortMarkerFont->SetName(QStringLiteral("Arial"));

  BuildImageLists(u);

  // Hot spots at the arrow tips.
  u.Down = LoadGridCursor("DOWNCUREH", 15, 0);
  u.Right = LoadGridCursor("RIGHTCUREH", 31, 15);
  u.Left = LoadGridCursor("LEFTCUREH", 0, 15);

  VAZideRuInplaceSearchKey = ShortCut('F', TShiftState{ssCtrl});
  VAZideRuInplaceSearchNextKey = ShortCut(VK_RETURN, TShiftState{ssCtrl});
  VAZideRuInplaceSearchPriorKey = ShortCut(VK_RETURN, TShiftState{ssCtrl, ssShift});
  VAZideRuInplaceSearchTimeOut = 1500;
  VAZideRuInplaceSearchColor = TColor(0x00FFFF);
  VAZideRuInplaceSearchTextColor = TColor(0);
  VAZideRuSetValueFromPrevRecordKey = ShortCut(0xDE, TShiftState{ssCtrl});
  VAZideRuFindDialogKey = ShortCut('F', TShiftState{ssCtrl});
  VAZideRuShowInTitleFilterBox = ShortCut('T', TShiftState{ssCtrl});
  VAZideRuDebugDraw = false;
  u.Done = true;  // the search mark is made with the unit's colour set above
  // Done is already true at this point because RecreateInplaceSearchIndicator reaches
  // InitVAZideRuUnit again through VAZideRuIndicators. With Done still false, that call would
  // start the unit a second time.
  RecreateInplaceSearchIndicator();
  RegisterVAZideRuLayoutInterceptors();
  u.Done = true;
}

TImageList* VAZideRuIndicators() {
  InitVAZideRuUnit();
  return Unit().Indicators;
}

TImageList* VAZideRuSortMarkerImages() {
  InitVAZideRuUnit();
  return Unit().SortMarkers;
}

void RecreateInplaceSearchIndicator() {
  TImageList* indicators = VAZideRuIndicators();
  // Every white pixel of the arrow bitmap is repainted in the search colour, ignoring alpha. When
  // the list already has seven images, index 6 is replaced, so repeated calls after a colour
  // change keep the count at seven.
  if (!indicators) return;
  // The white arrow on the search colour; a search colour equal to the mask colour would vanish.
  const TColor back = VAZideRuInplaceSearchColor == kArrowMaskColor ? TColor(RGB(0, 127, 127))
                                                                    : VAZideRuInplaceSearchColor;
  TBitmap arrow;
  arrow.LoadFromResourceName(QStringLiteral("DBGARROWEHW"));
  QImage& image = arrow.Image();
  image = image.convertToFormat(QImage::Format_ARGB32);
  // Only the RGB part is compared, so white pixels match whatever their alpha; the fill colour
  // keeps the alpha that QColor gives it.
  const QRgb white = ColorToQColor(clWhite).rgb() & 0xFFFFFF;
  const QRgb fill = ColorToQColor(back).rgb();
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((line[x] & 0xFFFFFF) == white) line[x] = fill;
  }
  if (indicators->GetCount() == 7) indicators->Delete(6);
  indicators->AddMasked(&arrow, kArrowMaskColor);
}

// These cursor getters do not start the unit; before InitVAZideRuUnit they return crDefault.
TCursor VAZideRuDownCursor() { return Unit().Down; }
TCursor VAZideRuRightCursor() { return Unit().Right; }
TCursor VAZideRuLeftCursor() { return Unit().Left; }
TFont* SortMarkerFont() {
  InitVAZideRuUnit();
  return Unit().SortMarkerFont.get();
}

// ---- text measuring ----

bool TextNotFitsCellEh(TCanvas* canvas, const String& text, int cellWidth, int cellHeight, int margin, bool wordWrap,
                       int& textWidth, int& textHeight) {
  // The text is measured with DT_CALCRECT in a rectangle as wide as the cell less the margin and
  // 2, and zero high. Example: cell 100 wide with margin 4 gives a limit of 94, so text measuring
  // 96 does not fit. With word wrap, the height usually decides.
  TRect r(0, 0, cellWidth - margin - 2, 0);
  UINT flags = DT_CALCRECT | DT_NOPREFIX | (wordWrap ? DT_WORDBREAK : DT_SINGLELINE);
  canvas->DrawText(text, r, flags);
  textWidth = r.Right - r.Left;
  textHeight = r.Bottom - r.Top;
  return textWidth > cellWidth - margin - 2 || textHeight > cellHeight;
}
