// The data grid: TCustomVAZideRu / TVAZideRu, a base grid whose rows are a dataset's records and
// whose columns are the items of a TDBGridColumnsEh collection. This header holds the model
// half of the unit: the grid's data model and defaults, the layout lock every relayout request
// goes through, the data link with its field map, the two ways the grid follows its dataset
// (the data link's buffer window for a plain dataset, the memory-table view with direct row
// reads for an in-memory table), the column model with titles, footers and column defaults,
// and the settings objects the grid owns and streams. Painting, the in-cell editor and input
// are virtual hooks here; their bodies live in the grid's painting and input units.
//
// Topic files: VAZideRuCore.cpp (construction, options, layout lock, data link, buffer road,
// writing edits back), VAZideRuLayout.cpp (InternalLayout, widths, heights, title tree),
// VAZideRuMemTable.cpp (memory-table view), VAZideRuColumns.cpp (TColumnEh),
// VAZideRuTitles.cpp (collection, titles, footers, column defaults), VAZideRuSettings.cpp
// (row panel, selection, filter, scroll-bar and drop-down settings).
#pragma once

#include "classes/Collection.h"
#include "classes/Lists.h"
#include "classes/Streams.h"
#include "db/DataSource.h"
#include "db/Fields.h"
#include "grid/base/GridsEh.h"
#include "grid/base/ToolCtrlsEh.h"
#include "grid/datagrid/DBSumLst.h"
#include "grid/datagrid/VAZideRuGrouping.h"
#include "grid/edits/DBCtrlsEh.h"
#include "system/Keys.h"
#include "system/ValueLimits.h"
#include "ui/Forms.h"
#include "ui/ImgList.h"
#include "ui/Menus.h"
#include "ui/ScrollingWinControl.h"
#include "ui/StdCtrls.h"

#include <memory>
#include <vector>

class TCustomVAZideRu;
class TColumnEh;
class TDBGridColumnsEh;
class TColumnsEhList;
struct TVAZideRuDataHintParams;
// the drop-down lookup grid of a column (DBLookupGridsEh.h)
class TPopupDataGridEh;

// ---- option sets ----

enum TDBGridOption {
  dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
  dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgMultiSelect
};
using TDBGridOptions = TSet<TDBGridOption>;

enum TVAZideRuOption {
  dghFixed3D, dghFrozen3D, dghFooter3D, dghData3D, dghResizeWholeRightPart, dghHighlightFocus, dghClearSelection,
  dghFitRowHeightToText, dghAutoSortMarking, dghMultiSortMarking, dghEnterAsTab, dghTraceColSizing, dghIncSearch,
  dghPreferIncSearch, dghRowHighlight, dghDblClickOptimizeColWidth, dghDialogFind, dghRecordMoving, dghShowRecNo,
  dghColumnResize, dghColumnMove, dghAutoFitRowHeight, dghHotTrack, dghExtendVertLines
};
using TVAZideRuOptions = TSet<TVAZideRuOption>;

enum TVAZideRuAllowedOperation { alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh };
using TVAZideRuAllowedOperations = TSet<TVAZideRuAllowedOperation>;
enum TVAZideRuSelectionType { gstRecordBookmarks, gstRectangle, gstColumns, gstAll, gstNon };
using TVAZideRuAllowedSelections = TSet<TVAZideRuSelectionType>;
enum TVAZideRuEditAction { geaCutEh, geaCopyEh, geaPasteEh, geaDeleteEh, geaSelectAllEh };
using TVAZideRuEditActions = TSet<TVAZideRuEditAction>;
enum TEditButtonsShowOptionEh {
  sebShowOnlyForCurCellEh, sebShowOnlyForCurRowEh, sebShowOnlyWhenGridActiveEh, sebShowOnlyWhenDataEditingEh
};
using TEditButtonsShowOptionsEh = TSet<TEditButtonsShowOptionEh>;

/// Options after construction: editing, titles, indicator, column resize, both lines, tabs,
/// delete confirmation and cancel on exit (value 3325).
inline const TDBGridOptions kDefaultDBGridOptions{dgEditing, dgTitles,  dgIndicator,     dgColumnResize, dgColLines,
                                                  dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit};
/// dghFixed3D, dghHighlightFocus, dghClearSelection, dghDialogFind, dghColumnResize,
/// dghColumnMove, dghExtendVertLines (value 10027105).
inline const TVAZideRuOptions kDefaultVAZideRuOptions{dghFixed3D,      dghHighlightFocus, dghClearSelection,
                                                      dghDialogFind,   dghColumnResize,   dghColumnMove,
                                                      dghExtendVertLines};

/// Posted by the grid to itself: run the relayout that could not run when it was asked for.
constexpr UINT WM_DEFERLAYOUTEH = WM_USER + 100;

// ---- column enumerations ----

enum TColumnEhValue {
  cvColor, cvWidth, cvFont, cvAlignment, cvReadOnly, cvTitleColor, cvTitleCaption, cvTitleAlignment, cvTitleFont,
  cvTitleButton, cvTitleEndEllipsis, cvTitleToolTips, cvTitleOrientation, cvImeMode, cvImeName, cvWordWrap,
  cvLookupDisplayFields, cvCheckboxes, cvAlwaysShowEditButton, cvEndEllipsis, cvAutoDropDown, cvDblClickNextVal,
  cvToolTips, cvDropDownSizing, cvDropDownShowTitles, cvLayout, cvHighlightRequired, cvBiDiMode, cvTextEditing
};
using TColumnEhValues = TSet<TColumnEhValue>;
enum TColumnEhType { ctCommon, ctPickList, ctLookupField, ctKeyPickList, ctKeyImageList, ctCheckboxes, ctGraphicData };
enum TColumnButtonStyleEh { cbsAuto, cbsEllipsis, cbsNone, cbsUpDown, cbsDropDown, cbsAltUpDown, cbsAltDropDown };
// Sort direction: smDownEh is ascending and smUpEh descending, everywhere: the first title click
// sorts ascending, a group level's soAscEh shows smDownEh, the SQL ORDER BY and the in-memory
// table's SortOrder write DESC only for smUpEh, and the in-title list's ascending item sets smDownEh.
enum TSortMarkerEh { smNoneEh, smDownEh, smUpEh };
enum TTextOrientationEh { tohHorizontal, tohVertical };
enum TFooterValueType { fvtNon, fvtSum, fvtAvg, fvtCount, fvtFieldValue, fvtStaticText };
enum TColumnFooterEhValue { cvFooterAlignment, cvFooterFont, cvFooterColor, cvFooterToolTips };
using TColumnFooterValues = TSet<TColumnFooterEhValue>;
enum TDBGridColumnsState { csDefault, csCustomized };

// ---- events ----

using TColCellUpdateDataEventEh =
    std::function<void(TObject* sender, String& text, Variant& value, bool& useText, bool& handled)>;
class TColCellParamsEh;
using TGetColCellParamsEventEh = std::function<void(TObject* sender, bool editMode, TColCellParamsEh* params)>;
using TVAZideRuClickEvent = std::function<void(TColumnEh* column)>;
using TGetVAZideRuRowHeightEvent = std::function<void(TCustomVAZideRu* sender, int& height)>;
using TCheckTitleEhBtnEvent = std::function<void(TObject* sender, int aCol, TColumnEh* column, bool& enabled)>;
using TTitleEhClickEvent = std::function<void(TObject* sender, int aCol, TColumnEh* column)>;
using TGetCellEhParamsEvent =
    std::function<void(TObject* sender, TColumnEh* column, TFont* aFont, TColor& background, TGridDrawState state)>;
using TDrawColumnEhCellEvent = std::function<void(TObject* sender, const TRect& rect, int dataCol, TColumnEh* column,
                                                  TGridDrawState state)>;
/// Fills a column's filter drop-down list; a set Processed leaves out the default fill.
using TVAZideRuFillSTFilterListValuesEvent =
    std::function<void(TCustomVAZideRu* sender, TColumnEh* column, TStrings* items, bool& processed)>;
using TVAZideRuDataHintShowEvent =
    std::function<void(TCustomVAZideRu* sender, TPoint cursorPos, TGridCoord cell, TPoint inCellCursorPos,
                       TColumnEh* column, TVAZideRuDataHintParams& params, bool& processed)>;
using TVAZideRuHintShowPauseEvent =
    std::function<void(TCustomVAZideRu* sender, TPoint cursorPos, TGridCoord cell, TPoint inCellCursorPos,
                       TColumnEh* column, int& hintPause, bool& processed)>;
using TVAZideRuAdvDrawColumnDataEvent =
    std::function<void(TCustomVAZideRu* sender, TGridCoord cell, TGridCoord areaCell, TColumnEh* column,
                       const TRect& aRect, TColCellParamsEh& params, bool& processed)>;
/// Grouping by a column: the key of the record being read.
using TVAZideRuColumnGroupGetKeyValueEvent =
    std::function<void(TCustomVAZideRu* sender, TColumnEh* column, Variant& keyValue)>;
/// The text a group row shows for a key.
using TVAZideRuDataGroupGetKeyValueAsTextEvent = std::function<void(
    TCustomVAZideRu* sender, TGroupDataTreeNodeEh* node, const Variant& keyValue, String& keyValueAsText)>;
using TVAZideRuDataGroupGetGroupRowTextEvent =
    std::function<void(TCustomVAZideRu* sender, TGroupDataTreeNodeEh* node, String& groupRowText)>;
class TVAZideRuDataGroupLevelEh;
/// Grouping by a level: the key of the record being read.
using TVAZideRuDataGroupGetKeyValueEvent =
    std::function<void(TCustomVAZideRu* sender, TVAZideRuDataGroupLevelEh* groupLevel, Variant& keyValue)>;
/// Whether a column's cell shows the mark of a required field that has no value.
using TOnColumnCheckDrawRequiredStateEventEh =
    std::function<void(TObject* sender, const String& text, bool& drawState)>;
class TInplaceFilterEditEh;

/// The parameters of one cell as painters and the cell-parameter events see them.
class TColCellParamsEh : public TObject {
public:
  int Col = -1, Row = -1;
  TGridDrawState State;
  TFont* Font = nullptr;
  TColor Background = clWindow;
  TAlignment Alignment = taLeftJustify;
  int ImageIndex = -1;
  String Text;
  TCheckBoxState CheckboxState = cbUnchecked;
  bool ReadOnly = false;
  bool TextEditing = true;
  bool Blank = false;
  // Data-cell painting: the current cell keeps its colours; the rectangle being painted.
  bool KeepCurrentColors = false;
  TRect CellRect;
};

// ---- titles, footers and column defaults ----

class TColumnTitleEh : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TAlignment Alignment READ GetAlignment WRITE SetAlignment)
  Q_PROPERTY(String Caption READ GetCaption WRITE SetCaption)
  Q_PROPERTY(TColor Color READ GetColor WRITE SetColor)
  Q_CLASSINFO("idents:Color", "TColor")
  Q_PROPERTY(bool EndEllipsis READ GetEndEllipsis WRITE SetEndEllipsis)
  Q_PROPERTY(TFont* Font READ GetFont WRITE SetFont)
  Q_PROPERTY(String Hint READ GetHint WRITE SetHint)
  Q_PROPERTY(int ImageIndex READ GetImageIndex WRITE SetImageIndex)
  Q_CLASSINFO("default:ImageIndex", "-1")
  Q_PROPERTY(TTextOrientationEh Orientation READ GetOrientation WRITE SetOrientation)
  Q_PROPERTY(int SortIndex READ GetSortIndex WRITE SetSortIndex)
  Q_CLASSINFO("default:SortIndex", "0")
  Q_PROPERTY(TSortMarkerEh SortMarker READ GetSortMarker WRITE SetSortMarker)
  Q_CLASSINFO("default:SortMarker", "smNoneEh")
  Q_PROPERTY(bool TitleButton READ GetTitleButton WRITE SetTitleButton)
  Q_PROPERTY(bool ToolTips READ GetToolTips WRITE SetToolTips)
public:
  explicit TColumnTitleEh(TColumnEh* column);
  ~TColumnTitleEh() override;
  void Assign(TPersistent* source) override;
  TPersistent* GetOwner() const override;
  TColumnEh* GetColumn() const { return FColumn; }

  TAlignment GetAlignment() const;
  void SetAlignment(TAlignment value);
  String GetCaption() const;
  virtual void SetCaption(const String& value);
  TColor GetColor() const;
  void SetColor(TColor value);
  bool GetEndEllipsis() const;
  void SetEndEllipsis(bool value);
  TFont* GetFont() const;
  void SetFont(TFont* value);
  String GetHint() const { return FHint; }
  void SetHint(const String& value) { FHint = value; }
  int GetImageIndex() const { return FImageIndex; }
  void SetImageIndex(int value);
  TTextOrientationEh GetOrientation() const;
  void SetOrientation(TTextOrientationEh value);
  int GetSortIndex() const { return FSortIndex; }
  void SetSortIndex(int value);
  TSortMarkerEh GetSortMarker() const { return FSortMarker; }
  void SetSortMarker(TSortMarkerEh value);
  bool GetTitleButton() const;
  void SetTitleButton(bool value);
  bool GetToolTips() const;
  void SetToolTips(bool value);

  Q_INVOKABLE bool IsAlignmentStored() const;
  Q_INVOKABLE bool IsCaptionStored() const;
  Q_INVOKABLE bool IsColorStored() const;
  Q_INVOKABLE bool IsEndEllipsisStored() const;
  Q_INVOKABLE bool IsFontStored() const;
  Q_INVOKABLE bool IsOrientationStored() const;
  Q_INVOKABLE bool IsTitleButtonStored() const;
  Q_INVOKABLE bool IsToolTipsStored() const;

  String DefaultCaption() const;
  TAlignment DefaultAlignment() const;
  TColor DefaultColor() const;
  TFont* DefaultFont() const;
  bool DefaultTitleButton() const;
  bool DefaultEndEllipsis() const;
  bool DefaultToolTips() const;
  TTextOrientationEh DefaultOrientation() const;
  virtual void RestoreDefaults();
  void RefreshDefaultFont();
  /// A title click: none -> down -> up -> (none with several markers kept, else down).
  void SetNextSortMarkerValue(bool keepMultiSortMarkers);
  int GetSortMarkingWidth() const;
  int GetFilterButtonAreaWidth() const;

private:
  void FontChanged();
  TColumnEh* FColumn;
  String FCaption, FHint;
  int FImageIndex = -1;
  int FSortIndex = 0;
  TSortMarkerEh FSortMarker = smNoneEh;
  TAlignment FAlignment = taLeftJustify;
  TColor FColor = clBtnFace;
  std::unique_ptr<TFont> FFont;
  bool FTitleButton = false, FEndEllipsis = false, FToolTips = false;
  TTextOrientationEh FOrientation = tohHorizontal;
  bool FFontUpdating = false;
};

class TColumnFooterEh : public TCollectionItem {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TAlignment Alignment READ GetAlignment WRITE SetAlignment)
  Q_PROPERTY(TColor Color READ GetColor WRITE SetColor)
  Q_CLASSINFO("idents:Color", "TColor")
  Q_PROPERTY(String DisplayFormat READ GetDisplayFormat WRITE SetDisplayFormat)
  Q_PROPERTY(bool EndEllipsis READ GetEndEllipsis WRITE SetEndEllipsis)
  Q_CLASSINFO("default:EndEllipsis", "False")
  Q_PROPERTY(String FieldName READ GetFieldName WRITE SetFieldName)
  Q_PROPERTY(TFont* Font READ GetFont WRITE SetFont)
  Q_PROPERTY(bool ToolTips READ GetToolTips WRITE SetToolTips)
  Q_PROPERTY(String Value READ GetValue WRITE SetValue)
  Q_PROPERTY(TFooterValueType ValueType READ GetValueType WRITE SetValueType)
  Q_CLASSINFO("default:ValueType", "fvtNon")
  Q_PROPERTY(bool WordWrap READ GetWordWrap WRITE SetWordWrap)
  Q_CLASSINFO("default:WordWrap", "False")
public:
  /// A footer in the column's Footers collection.
  explicit TColumnFooterEh(TCollection* collection);
  /// The column's single footer (in no collection).
  explicit TColumnFooterEh(TColumnEh* column);
  ~TColumnFooterEh() override;
  void Assign(TPersistent* source) override;
  TColumnEh* GetColumn() const { return FColumn; }

  TAlignment GetAlignment() const;
  void SetAlignment(TAlignment value);
  TColor GetColor() const;
  void SetColor(TColor value);
  String GetDisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& value);
  bool GetEndEllipsis() const { return FEndEllipsis; }
  void SetEndEllipsis(bool value);
  String GetFieldName() const { return FFieldName; }
  void SetFieldName(const String& value);
  TFont* GetFont() const;
  void SetFont(TFont* value);
  bool GetToolTips() const;
  void SetToolTips(bool value);
  String GetValue() const { return FValue; }
  void SetValue(const String& value);
  TFooterValueType GetValueType() const { return FValueType; }
  void SetValueType(TFooterValueType value);
  bool GetWordWrap() const { return FWordWrap; }
  static bool ColumnWordWrap(TCustomVAZideRu* grid, TColumnEh* column, int cellHeight);
  void SetWordWrap(bool value);
  TColumnFooterValues GetAssignedValues() const { return FAssignedValues; }

  Q_INVOKABLE bool IsAlignmentStored() const;
  Q_INVOKABLE bool IsColorStored() const;
  Q_INVOKABLE bool IsFontStored() const { return FAssignedValues.Contains(cvFooterFont); }
  Q_INVOKABLE bool IsToolTipsStored() const { return FAssignedValues.Contains(cvFooterToolTips) && FToolTips; }

  TAlignment DefaultAlignment() const;
  TColor DefaultColor() const;
  TFont* DefaultFont() const;
  virtual void RestoreDefaults();
  void RefreshDefaultFont();
  /// Binds, rebinds or frees the footer's sum item for its value type.
  void EnsureSumValue();
  /// Null without a sum item, else the sum item's value.
  Variant GetSumValue() const;
  TDBSum* GetSumItem() const { return FSumItem; }

private:
  void Init();
  void FontChanged();
  void NotifyColumn(bool allItems);
  TCustomVAZideRu* Grid() const;
  TColumnEh* FColumn = nullptr;
  TColumnFooterValues FAssignedValues;
  TAlignment FAlignment = taLeftJustify;
  TColor FColor = clWindow;
  std::unique_ptr<TFont> FFont;
  bool FToolTips = false, FEndEllipsis = false, FWordWrap = false;
  String FDisplayFormat, FFieldName, FValue;
  TFooterValueType FValueType = fvtNon;
  TDBSum* FSumItem = nullptr;
  bool FFontUpdating = false;
};

class TColumnFootersEh : public TCollection {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TColumnFootersEh(TColumnEh* column);
  TColumnFooterEh* GetItem(int index) const { return static_cast<TColumnFooterEh*>(TCollection::GetItem(index)); }
  TColumnFooterEh* Add() { return static_cast<TColumnFooterEh*>(TCollection::Add()); }
  TColumnEh* GetColumn() const { return FColumn; }

protected:
  void Notify(TCollectionItem* item, TCollectionNotification action) override;

private:
  TColumnEh* FColumn;
};

class TColumnTitleDefValuesEh : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TAlignment Alignment READ GetAlignment WRITE SetAlignment)
  Q_PROPERTY(TColor Color READ GetColor WRITE SetColor)
  Q_CLASSINFO("idents:Color", "TColor")
  Q_PROPERTY(bool EndEllipsis READ GetEndEllipsis WRITE SetEndEllipsis)
  Q_CLASSINFO("default:EndEllipsis", "False")
  Q_PROPERTY(TTextOrientationEh Orientation READ GetOrientation WRITE SetOrientation)
  Q_CLASSINFO("default:Orientation", "tohHorizontal")
  Q_PROPERTY(bool TitleButton READ GetTitleButton WRITE SetTitleButton)
  Q_CLASSINFO("default:TitleButton", "False")
  Q_PROPERTY(bool ToolTips READ GetToolTips WRITE SetToolTips)
  Q_CLASSINFO("default:ToolTips", "False")
public:
  explicit TColumnTitleDefValuesEh(TCustomVAZideRu* grid) : FGrid(grid) {}
  void Assign(TPersistent* source) override;
  TAlignment GetAlignment() const;
  void SetAlignment(TAlignment value);
  TColor GetColor() const;
  void SetColor(TColor value);
  bool GetEndEllipsis() const { return FEndEllipsis; }
  void SetEndEllipsis(bool value);
  TTextOrientationEh GetOrientation() const { return FOrientation; }
  void SetOrientation(TTextOrientationEh value);
  bool GetTitleButton() const { return FTitleButton; }
  void SetTitleButton(bool value) { FTitleButton = value; }
  bool GetToolTips() const { return FToolTips; }
  void SetToolTips(bool value) { FToolTips = value; }
  TAlignment DefaultAlignment() const;
  TColor DefaultColor() const;
  Q_INVOKABLE bool IsAlignmentStored() const { return FColorAssigned[1] && FAlignment != DefaultAlignment(); }
  Q_INVOKABLE bool IsColorStored() const { return FColorAssigned[0] && FColor != DefaultColor(); }

private:
  TCustomVAZideRu* FGrid;
  bool FColorAssigned[2] = {false, false};  // [0] colour, [1] alignment
  TAlignment FAlignment = taLeftJustify;
  TColor FColor = clBtnFace;
  bool FEndEllipsis = false, FTitleButton = false, FToolTips = false;
  TTextOrientationEh FOrientation = tohHorizontal;
};

class TColumnFooterDefValuesEh : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool ToolTips READ GetToolTips WRITE SetToolTips)
  Q_CLASSINFO("default:ToolTips", "False")
public:
  void Assign(TPersistent* source) override;
  bool GetToolTips() const { return FToolTips; }
  void SetToolTips(bool value) { FToolTips = value; }

private:
  bool FToolTips = false;
};

class TColumnDefValuesEh : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool AlwaysShowEditButton READ GetAlwaysShowEditButton WRITE SetAlwaysShowEditButton)
  Q_CLASSINFO("default:AlwaysShowEditButton", "False")
  Q_PROPERTY(bool AutoDropDown READ GetAutoDropDown WRITE SetAutoDropDown)
  Q_CLASSINFO("default:AutoDropDown", "False")
  Q_PROPERTY(bool DblClickNextVal READ GetDblClickNextVal WRITE SetDblClickNextVal)
  Q_CLASSINFO("default:DblClickNextVal", "False")
  Q_PROPERTY(bool DropDownShowTitles READ GetDropDownShowTitles WRITE SetDropDownShowTitles)
  Q_CLASSINFO("default:DropDownShowTitles", "False")
  Q_PROPERTY(bool DropDownSizing READ GetDropDownSizing WRITE SetDropDownSizing)
  Q_CLASSINFO("default:DropDownSizing", "False")
  Q_PROPERTY(bool EndEllipsis READ GetEndEllipsis WRITE SetEndEllipsis)
  Q_CLASSINFO("default:EndEllipsis", "False")
  Q_PROPERTY(TColumnFooterDefValuesEh* Footer READ GetFooter WRITE SetFooter)
  Q_PROPERTY(bool HighlightRequired READ GetHighlightRequired WRITE SetHighlightRequired)
  Q_CLASSINFO("default:HighlightRequired", "False")
  Q_PROPERTY(TTextLayout Layout READ GetLayout WRITE SetLayout)
  Q_CLASSINFO("default:Layout", "tlTop")
  Q_PROPERTY(TColumnTitleDefValuesEh* Title READ GetTitle WRITE SetTitle)
  Q_PROPERTY(bool ToolTips READ GetToolTips WRITE SetToolTips)
  Q_CLASSINFO("default:ToolTips", "False")
public:
  explicit TColumnDefValuesEh(TCustomVAZideRu* grid);
  ~TColumnDefValuesEh() override;
  void Assign(TPersistent* source) override;
  TCustomVAZideRu* GetGrid() const { return FGrid; }
  bool GetAlwaysShowEditButton() const { return FAlwaysShowEditButton; }
  void SetAlwaysShowEditButton(bool value);
  bool GetAutoDropDown() const { return FAutoDropDown; }
  void SetAutoDropDown(bool value) { FAutoDropDown = value; }
  bool GetDblClickNextVal() const { return FDblClickNextVal; }
  void SetDblClickNextVal(bool value) { FDblClickNextVal = value; }
  bool GetDropDownShowTitles() const { return FDropDownShowTitles; }
  void SetDropDownShowTitles(bool value) { FDropDownShowTitles = value; }
  bool GetDropDownSizing() const { return FDropDownSizing; }
  void SetDropDownSizing(bool value) { FDropDownSizing = value; }
  bool GetEndEllipsis() const { return FEndEllipsis; }
  void SetEndEllipsis(bool value);
  TColumnFooterDefValuesEh* GetFooter() const { return FFooter.get(); }
  void SetFooter(TColumnFooterDefValuesEh* value) { FFooter->Assign(value); }
  bool GetHighlightRequired() const { return FHighlightRequired; }
  void SetHighlightRequired(bool value);
  TTextLayout GetLayout() const { return FLayout; }
  void SetLayout(TTextLayout value);
  TColumnTitleDefValuesEh* GetTitle() const { return FTitle.get(); }
  void SetTitle(TColumnTitleDefValuesEh* value) { FTitle->Assign(value); }
  bool GetToolTips() const { return FToolTips; }
  void SetToolTips(bool value) { FToolTips = value; }

private:
  void Repaint();
  TCustomVAZideRu* FGrid;
  std::unique_ptr<TColumnTitleDefValuesEh> FTitle;
  std::unique_ptr<TColumnFooterDefValuesEh> FFooter;
  bool FAlwaysShowEditButton = false, FAutoDropDown = false, FDblClickNextVal = false, FDropDownShowTitles = false,
       FDropDownSizing = false, FEndEllipsis = false, FHighlightRequired = false, FToolTips = false;
  TTextLayout FLayout = tlTop;
};

/// The column defaults as the grid publishes them.
class TVAZideRuColumnDefValuesEh : public TColumnDefValuesEh {
  Q_GADGET PUBLISHED_CLASS
public:
  using TColumnDefValuesEh::TColumnDefValuesEh;
};

// ---- column satellites whose behaviour belongs to other parts of the grid ----

// ---- column drop-down box settings (VAZideRuDropDownBox.cpp) ----

enum TDBLookupGridEhOption {
  dlgColumnResizeEh, dlgColLinesEh, dlgRowLinesEh, dlgAutoSortMarkingEh, dlgMultiSortMarkingEh
};
using TDBLookupGridEhOptions = TSet<TDBLookupGridEhOption>;

/// The owner of a drop-down lookup grid (a column, or a lookup combo box): the drop-down box
/// settings keep the lookup grid's columns, options and local sorting there.
class ILookupGridOwner {
public:
  static constexpr const char* IID = "{2A1F4552-15C3-4359-ADAB-F2F6719FAA97}";
  virtual ~ILookupGridOwner() = default;
  virtual void SetDropDownBoxListSource(TDataSource* source) = 0;
  virtual TCustomVAZideRu* GetLookupGrid() = 0;
  virtual TDBLookupGridEhOptions GetOptions() = 0;
  virtual void SetOptions(TDBLookupGridEhOptions value) = 0;
};

/// The column's drop-down list settings (the lookup list of the in-cell editor). Columns,
/// column defaults, options and local sorting live in the owner's lookup grid; an owner without
/// one reads none of them and drops what is written.
class TColumnDropDownBoxEh : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool AutoFitColWidths READ GetAutoFitColWidths WRITE SetAutoFitColWidths)
  Q_CLASSINFO("default:AutoFitColWidths", "True")
  Q_PROPERTY(TColumnDefValuesEh* ColumnDefValues READ GetColumnDefValues WRITE SetColumnDefValues)
  Q_PROPERTY(TDBGridColumnsEh* Columns READ GetColumns WRITE SetColumns)
  Q_PROPERTY(TDataSource* ListSource READ GetListSource WRITE SetListSource)
  Q_PROPERTY(TDBLookupGridEhOptions Options READ GetOptions WRITE SetOptions)
  Q_CLASSINFO("default:Options", "[dlgColLinesEh]")
  Q_PROPERTY(bool SortLocal READ GetSortLocal WRITE SetSortLocal)
  Q_CLASSINFO("default:SortLocal", "False")
  Q_PROPERTY(bool UseMultiTitle READ GetUseMultiTitle WRITE SetUseMultiTitle)
  Q_CLASSINFO("default:UseMultiTitle", "False")
public:
  explicit TColumnDropDownBoxEh(TPersistent* owner);
  ~TColumnDropDownBoxEh() override;
  TPersistent* GetOwner() const override { return FOwner; }
  void Assign(TPersistent* source) override;
  bool GetAutoFitColWidths() const { return FAutoFitColWidths; }
  void SetAutoFitColWidths(bool value) { FAutoFitColWidths = value; }
  TDataSource* GetListSource() const { return FListSource; }
  /// Stores the source and tells the owner.
  void SetListSource(TDataSource* value);
  bool GetSortLocal() const;
  void SetSortLocal(bool value);
  bool GetUseMultiTitle() const { return FUseMultiTitle; }
  void SetUseMultiTitle(bool value) { FUseMultiTitle = value; }
  /// The lookup grid's columns and column defaults (none without a lookup grid); writing
  /// assigns into them.
  TDBGridColumnsEh* GetColumns() const;
  void SetColumns(TDBGridColumnsEh* value);
  /// The drop-down grid's columns are written only when they are the form's own.
  Q_INVOKABLE bool IsColumnsStored() const;
  TColumnDefValuesEh* GetColumnDefValues() const;
  void SetColumnDefValues(TColumnDefValuesEh* value);
  TDBLookupGridEhOptions GetOptions() const;
  void SetOptions(TDBLookupGridEhOptions value);
  // Settings published only by the lookup combo box's drop-down box.
  TDropDownAlign GetAlign() const { return FAlign; }
  void SetAlign(TDropDownAlign value) { FAlign = value; }
  bool GetAutoDrop() const { return FAutoDrop; }
  void SetAutoDrop(bool value) { FAutoDrop = value; }
  int GetRows() const { return FRows; }
  void SetRows(int value) { FRows = ClampLineCount(value); }
  bool GetShowTitles() const { return FShowTitles; }
  void SetShowTitles(bool value) { FShowTitles = value; }
  bool GetSizable() const { return FSizable; }
  void SetSizable(bool value) { FSizable = value; }
  TSpecRowEh* GetSpecRow() const { return FSpecRow.get(); }
  int GetWidth() const { return FWidth; }
  void SetWidth(int value) { FWidth = ClampDropDownWidth(value); }

private:
  ILookupGridOwner* LookupOwner() const { return dynamic_cast<ILookupGridOwner*>(FOwner); }
  TCustomVAZideRu* LookupGrid() const;
  TPersistent* FOwner;
  TDropDownAlign FAlign = daLeft;
  bool FAutoDrop = false, FAutoFitColWidths = true, FShowTitles = false, FSizable = false, FUseMultiTitle = false;
  TDataSource* FListSource = nullptr;
  int FRows = 7, FWidth = 0;
  std::unique_ptr<TSpecRowEh> FSpecRow;
};

// ---- the in-title filter's conditions (VAZideRuSTFilter.cpp) ----

enum TSTOperandTypeEh { botNon, botString, botNumber, botDateTime, botBoolean };

enum TSTFilterOperatorEh {
  foNon, foEqual, foNotEqual, foGreaterThan, foLessThan, foGreaterOrEqual, foLessOrEqual,
  foLike, foNotLike, foIn, foNotIn, foNull, foNotNull, foAND, foOR, foValue
};

/// A parsed column condition: one or two comparisons joined by AND or OR. Operands are texts,
/// floats or date-times by ExpressionType; a list (In) is a zero-based variant array.
struct TSTFilterExpressionEh {
  TSTOperandTypeEh ExpressionType = botNon;
  TSTFilterOperatorEh Operator1 = foNon;
  Variant Operand1 = Null();
  TSTFilterOperatorEh Relation = foNon;
  TSTFilterOperatorEh Operator2 = foNon;
  Variant Operand2 = Null();
};

/// A column's in-title filter condition: the text the user typed or picked, its parsed form,
/// and the state of the column's drop-down value list (check marks, remembered size).
class TSTColumnFilterEh : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String DataField READ GetDataField WRITE SetDataField)
  Q_PROPERTY(String KeyField READ GetKeyField WRITE SetKeyField)
  Q_PROPERTY(String ListField READ GetListField WRITE SetListField)
  Q_PROPERTY(TDataSource* ListSource READ GetListSource WRITE SetListSource)
  Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)
  Q_CLASSINFO("default:Visible", "True")
public:
  explicit TSTColumnFilterEh(TColumnEh* column);
  ~TSTColumnFilterEh() override;
  TPersistent* GetOwner() const override;
  void Assign(TPersistent* source) override;
  TColumnEh* GetColumn() const { return FColumn; }
  String GetDataField() const { return FDataField; }
  void SetDataField(const String& value) { FDataField = value; }
  String GetKeyField() const { return FKeyField; }
  void SetKeyField(const String& value) { FKeyField = value; }
  String GetListField() const { return FListField; }
  void SetListField(const String& value) { FListField = value; }
  TDataSource* GetListSource() const { return FListSource; }
  /// A new list source drops the column's cached value list.
  void SetListSource(TDataSource* value);
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool value);

  /// The condition's text as entered; empty when the column filters nothing.
  String GetExpressionStr() const { return FExpressionStr; }
  /// Parses and stores the text (the parser's errors pass on and leave the filter as it was),
  /// repaints the grid and shows the text in a visible filter editor.
  void SetExpressionStr(const String& value);
  virtual void InternalSetExpressionStr(const String& value);
  /// Parses a text for the column's field type into the stored expression.
  void ParseExpression(const String& text);
  TSTFilterExpressionEh GetExpression() const;
  /// Takes the expression and writes its text.
  void SetExpression(const TSTFilterExpressionEh& value);
  /// The stored text parsed again for the field the column has now, with key-list and
  /// list-dataset translations: the condition the dataset filter is built from.
  TSTFilterExpressionEh CurrentExpression();
  virtual String GetExpressionAsString();
  String GetOperandAsString(TSTFilterOperatorEh op, const Variant& value);
  virtual bool DropDownButtonVisible() { return true; }
  virtual void CheckRecodeKeyList(TSTFilterExpressionEh& expression);
  virtual String GetFilterFieldName() { return GetCurrentDataField(); }
  virtual Variant GetOperand1();
  virtual Variant GetOperand2();
  Variant GetKeyValues() const { return FKeyValues; }
  void SetKeyListValues(const String& text, const Variant& keys);
  void SetKeysFromListValues(const QList<Variant>& values);
  /// The distinct values of the list dataset's field (none without an active list source).
  IMemTableDataFieldValueListEhPtr GetFieldValueList();
  /// No condition, no keys.
  void Clear();

  // The fields a lookup column's blanks resolve to.
  String GetCurrentDataField();
  String GetCurrentKeyField();
  String GetCurrentListField();
  TDataSet* GetCurrentListDataSet();

  // -- the drop-down value list --
  /// Checks the entries whose text is a value of the condition (= or In); earlier checks stay.
  void UpdateValuesCheckingStateFromFilter(TStrings* items);
  /// Writes the checked entries as the condition ("='a'" or "in ('a','b')"), shows it in a
  /// visible filter editor and applies it when the grid's filter applies instantly.
  void UpdateFilterFromValuesCheckingState(TStrings* items);
  std::vector<std::uint8_t>& CheckStates() { return FCheckStates; }
  bool GetChecked(int index) const { return index >= 0 && index < int(FCheckStates.size()) && FCheckStates[index]; }
  int GetDropDownWidth() const { return FDropDownWidth; }
  void SetDropDownWidth(int value) { FDropDownWidth = ClampCellExtent(value); }
  int GetDropDownRows() const { return FDropDownRows; }
  void SetDropDownRows(int value) { FDropDownRows = ClampLineCount(value); }
  int GetPressedIndex() const { return FPressedIndex; }
  void SetPressedIndex(int value) { FPressedIndex = value; }
  bool GetExecuting() const { return FExecuting; }
  void SetExecuting(bool value) { FExecuting = value; }
  bool GetKeepOtherChecks() const { return FKeepOtherChecks; }
  void SetKeepOtherChecks(bool value) { FKeepOtherChecks = value; }
  /// The value list the column's drop-down reads, kept once obtained.
  IMemTableDataFieldValueListEhPtr GetCachedValueList() const { return FValueList; }
  void SetCachedValueList(const IMemTableDataFieldValueListEhPtr& value) { FValueList = value; }

private:
  TField* LookupField();
  /// Key to display text (or back) through the list dataset; the value itself without one.
  Variant TranslateThroughList(const Variant& value, bool keyToText);
  void TranslateOperands(TSTFilterExpressionEh& expression, bool keyToText);
  TSTFilterExpressionEh Parsed(const String& text);

  TColumnEh* FColumn;
  String FDataField, FKeyField, FListField, FExpressionStr;
  TDataSource* FListSource = nullptr;
  bool FVisible = true;
  Variant FKeyValues = Null();
  std::unique_ptr<TSTFilterExpressionEh> FExpression;
  int FDropDownWidth = 0;
  int FDropDownRows = 15;
  int FPressedIndex = -1;
  std::vector<std::uint8_t> FCheckStates;
  bool FExecuting = false;
  bool FKeepOtherChecks = false;
  IMemTableDataFieldValueListEhPtr FValueList;
};

// ---- row panel: a column's cell in a record's panel ----

/// The cell of a column inside a row panel, relative to the panel's top-left corner. Titles,
/// footers and hit tests use the cell; data cells start at DataLeft and are DataWidth wide
/// (the group indent of the panel's first cells is not part of the data).
struct TRowPanelCellEh {
  int CellLeft = 0, CellTop = 0, CellWidth = 0, CellHeight = 0;
  int DataLeft = 0, DataWidth = 0;
};

// A panel cell's rectangle inside its row's rectangle (grid lines left out).
inline TRect RowPanelCellRectEh(const TRect& row, const TRowPanelCellEh& cell) {
  return TRect(row.Left + cell.CellLeft, row.Top + cell.CellTop, row.Left + cell.CellLeft + cell.CellWidth,
               row.Top + cell.CellTop + cell.CellHeight);
}

// ---- the column ----

class TColumnEh : public TCollectionItem, public ILookupGridOwner {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TColumnEh(TCollection* collection);
  ~TColumnEh() override;
  void Assign(TPersistent* source) override;
  String GetDisplayName() const override;
  void SetIndex(int value) override;

  TCustomVAZideRu* GetGrid() const;
  TField* GetField() const;
  virtual void SetField(TField* value);
  String GetFieldName() const { return FFieldName; }
  void SetFieldName(const String& value);
  TColumnEhType GetColumnType() const;
  /// The text a data cell shows for the current record.
  String DisplayText() const;
  /// The text the in-cell editor starts from when the column is not a key list.
  String EditText() const;
  String GetEditText();
  void SetEditText(const String& value);
  String GetEditMask() const;
  void UpdateDataValues(const String& text, const Variant& value, bool useText);
  /// Steps the value (double click, keys): +1.0 steps forward, any other value backward.
  /// Returns false when the cell refused the step.
  bool SetNextFieldValue(double increment);
  TCheckBoxState GetCheckboxState() const;
  void SetCheckboxState(TCheckBoxState value);
  int GetImageIndex() const;
  bool CanModify(bool explicitEdit);
  bool CanEditAcceptKey(Char key) const;
  String GetAcceptableEditText(const String& text) const;
  bool CanEditShow();
  bool IsTabStop() const;
  void FillColCellParams(TColCellParamsEh* params);
  virtual void GetColCellParams(bool editMode, TColCellParamsEh* params);
  /// Fits the width to the texts the column shows, as the grid's OptimizeColsWidth does.
  virtual void OptimizeWidth();
  /// Height the current record's text needs in this column (automatic row heights).
  int CalcRowHeight();
  int AllowableWidth(int width) const;
  int FullWidth() const;
  TColumnFooterEh* UsedFooter(int row) const;
  void EnsureSumValue();
  String GetName() const;
  int DefaultWidth() const;
  int GetAutoFitBaseWidth() const { return FAutoFitBaseWidth; }
  void SetAutoFitBaseWidth(int value) { FAutoFitBaseWidth = ClampCellExtent(value); }
  bool GetWidthFixed() const { return FWidthFixed; }
  void SetWidthFixed(bool value) { FWidthFixed = value; }
  TColumnEhValues GetAssignedValues() const { return FAssignedValues; }
  bool GetStored() const { return FStored; }
  void SetStored(bool value) { FStored = value; }
  virtual bool SeenPassthrough() const { return !FStored; }
  void DropCachedField() { FField = nullptr; }
  void ChangedColumn(bool allItems) { Changed(allItems); }
  virtual void RestoreDefaults();

  // overridable settings
  TAlignment GetAlignment() const;
  virtual void SetAlignment(TAlignment value);
  TAlignment DefaultAlignment() const;
  bool GetAlwaysShowEditButton() const;
  void SetAlwaysShowEditButton(bool value);
  bool GetAutoDropDown() const;
  void SetAutoDropDown(bool value);
  bool GetAutoFitColWidth() const { return FAutoFitColWidth; }
  virtual void SetAutoFitColWidth(bool value);
  TColumnButtonStyleEh GetButtonStyle() const { return FButtonStyle; }
  void SetButtonStyle(TColumnButtonStyleEh value);
  bool GetCheckboxes() const;
  void SetCheckboxes(bool value);
  TColor GetColor() const;
  void SetColor(TColor value);
  TColor DefaultColor() const;
  bool GetDblClickNextVal() const;
  void SetDblClickNextVal(bool value);
  String GetDisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& value);
  TColumnDropDownBoxEh* GetDropDownBox() const { return FDropDownBox.get(); }
  void SetDropDownBox(TColumnDropDownBoxEh* value) { FDropDownBox->Assign(value); }
  int GetDropDownRows() const { return FDropDownRows; }
  void SetDropDownRows(int value) { FDropDownRows = ClampLineCount(value); }
  bool GetDropDownShowTitles() const;
  void SetDropDownShowTitles(bool value);
  bool GetDropDownSizing() const;
  void SetDropDownSizing(bool value);
  TSpecRowEh* GetDropDownSpecRow() const { return FDropDownSpecRow.get(); }
  void SetDropDownSpecRow(TSpecRowEh* value) { FDropDownSpecRow->Assign(value); }
  int GetDropDownWidth() const { return FDropDownWidth; }
  void SetDropDownWidth(int value);
  TEditButtonsEh* GetEditButtons() const { return FEditButtons.get(); }
  void SetEditButtons(TEditButtonsEh* value) { FEditButtons->Assign(value); }
  String GetEditMaskProp() const { return FEditMask; }
  void SetEditMask(const String& value);
  bool GetEndEllipsis() const;
  void SetEndEllipsis(bool value);
  TFont* GetFont() const;
  void SetFont(TFont* value);
  TFont* DefaultFont() const;
  TColumnFooterEh* GetFooter() const { return FFooter.get(); }
  void SetFooter(TColumnFooterEh* value) { FFooter->Assign(value); }
  TColumnFootersEh* GetFooters() const { return FFooters.get(); }
  void SetFooters(TColumnFootersEh* value) { FFooters->Assign(value); }
  bool GetHideDuplicates() const { return FHideDuplicates; }
  virtual void SetHideDuplicates(bool value);
  bool GetHighlightRequired() const;
  virtual void SetHighlightRequired(bool value);
  TCustomImageList* GetImageList() const { return FImageList; }
  void SetImageList(TCustomImageList* value);
  double GetIncrement() const { return FIncrement; }
  void SetIncrement(double value) { FIncrement = value; }
  TStrings* GetKeyList() const;
  void SetKeyList(TStrings* value);
  TTextLayout GetLayout() const;
  void SetLayout(TTextLayout value);
  String GetLookupDisplayFields() const;
  virtual void SetLookupDisplayFields(const String& value);
  int GetMaxWidth() const { return FMaxWidth; }
  void SetMaxWidth(int value);
  int GetMinWidth() const { return FMinWidth; }
  void SetMinWidth(int value);
  TMRUListEh* GetMRUList() const { return FMRUList.get(); }
  void SetMRUList(TMRUListEh* value) { FMRUList->Assign(value); }
  int GetNotInKeyListIndex() const { return FNotInKeyListIndex; }
  void SetNotInKeyListIndex(int value);
  TStrings* GetPickList() const;
  void SetPickList(TStrings* value);
  TPopupMenu* GetPopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* value) { FPopupMenu = value; }
  bool GetReadOnly() const;
  virtual void SetReadOnly(bool value);
  bool DefaultReadOnly() const;
  bool GetShowImageAndText() const { return FShowImageAndText; }
  void SetShowImageAndText(bool value);
  TSTColumnFilterEh* GetSTFilter() const { return FSTFilter.get(); }
  void SetSTFilter(TSTColumnFilterEh* value) { FSTFilter->Assign(value); }
  int GetTag() const { return FTag; }
  void SetTag(int value) { FTag = value; }
  bool GetTextEditing() const;
  void SetTextEditing(bool value);
  TColumnTitleEh* GetTitle() const { return FTitle.get(); }
  void SetTitle(TColumnTitleEh* value) { FTitle->Assign(value); }
  bool GetToolTips() const;
  void SetToolTips(bool value);
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool value);
  int GetWidth() const;
  virtual void SetWidth(int value);
  bool GetWordWrap() const;
  virtual void SetWordWrap(bool value);
  /// A cell of this height holds more than one line of the column's font.
  bool CurLineWordWrap(int height) const;
  // -- row panel: the column's place in a record's panel --
  int GetInRowLinePos() const { return FInRowLinePos; }
  void SetInRowLinePos(int value);
  int GetInRowLineHeight() const { return FInRowLineHeight; }
  void SetInRowLineHeight(int value);
  /// Where the panel layout put the column (pixels from the panel's top-left corner).
  const TRowPanelCellEh& GetRowPanelCell() const { return FRowPanelCell; }
  void SetRowPanelCell(const TRowPanelCellEh& value) { FRowPanelCell = value; }

  Q_INVOKABLE bool IsAlignmentStored() const;
  Q_INVOKABLE bool IsAlwaysShowEditButtonStored() const;
  Q_INVOKABLE bool IsAutoDropDownStored() const;
  Q_INVOKABLE bool IsCheckboxesStored() const { return FAssignedValues.Contains(cvCheckboxes); }
  Q_INVOKABLE bool IsColorStored() const;
  Q_INVOKABLE bool IsDblClickNextValStored() const;
  Q_INVOKABLE bool IsDropDownShowTitlesStored() const;
  Q_INVOKABLE bool IsDropDownSizingStored() const;
  Q_INVOKABLE bool IsEndEllipsisStored() const;
  Q_INVOKABLE bool IsFontStored() const { return FAssignedValues.Contains(cvFont); }
  Q_INVOKABLE bool IsHighlightRequiredStored() const;
  Q_INVOKABLE bool IsIncrementStored() const { return FIncrement != 1.0; }
  Q_INVOKABLE bool IsKeyListStored() const { return FKeyList && FKeyList->GetCount() > 0; }
  Q_INVOKABLE bool IsLayoutStored() const;
  Q_INVOKABLE bool IsLookupDisplayFieldsStored() const;
  Q_INVOKABLE bool IsPickListStored() const { return FPickList && FPickList->GetCount() > 0; }
  Q_INVOKABLE bool IsReadOnlyStored() const;
  Q_INVOKABLE bool IsTextEditingStored() const;
  Q_INVOKABLE bool IsToolTipsStored() const;
  Q_INVOKABLE bool IsWidthStored() const;
  Q_INVOKABLE bool IsWordWrapStored() const;

  TColCellUpdateDataEventEh OnUpdateData;
  TGetColCellParamsEventEh OnGetCellParams;
  TNotInListEventEh OnNotInList;
  /// Grouping by this column: the key of the record being read, and its text on group rows.
  TVAZideRuColumnGroupGetKeyValueEvent OnGroupGetKeyValue;
  TVAZideRuDataGroupGetKeyValueAsTextEvent OnGroupGetKeyValueAsText;
  TButtonClickEventEh OnEditButtonClick;
  TButtonDownEventEh OnEditButtonDown;

  // -- data-cell painting and data hints --
  TVAZideRuAdvDrawColumnDataEvent OnAdvDrawDataCell;
  TVAZideRuDataHintShowEvent OnDataHintShow;
  TVAZideRuHintShowPauseEvent OnHintShowPause;
  TOnColumnCheckDrawRequiredStateEventEh OnCheckDrawRequiredState;
  /// Fills the column's filter drop-down list (after the grid's own event).
  TVAZideRuFillSTFilterListValuesEvent OnFillSTFilterListValues;
  /// Width of the always-shown edit buttons: the main button of the implicit edit style (none
  /// where the cell cannot be edited) and the visible EditButtons.
  int EditButtonsWidth() const;
  /// Rows (by visible row) whose top grid line is removed because their value repeats the one above.
  std::vector<std::uint8_t>& DuplicateTopLineMarks() { return FDuplicateTopLineMarks; }

protected:
  void DefineProperties(TFiler* filer) override;
  virtual TColumnTitleEh* CreateTitle();
  virtual TColumnFooterEh* CreateFooter();
  virtual TColumnFootersEh* CreateFooters();
  virtual TSTColumnFilterEh* CreateSTFilter();
  virtual TEditButtonsEh* CreateEditButtons();

private:
  friend class TColumnTitleEh;
  template <class T>
  bool SetAssigned(TColumnEhValue member, T& store, const T& value, const T& defaultValue);
  void FontChanged();
  bool KeyListContainsText(int line, const String& text) const;
  String FieldEditText() const;
  TField* TargetField(bool& editable) const;

  TColumnEhValues FAssignedValues;
  TAlignment FAlignment = taLeftJustify;
  TColor FColor = clWindow;
  std::unique_ptr<TFont> FFont;
  bool FReadOnly = false;
  int FWidth = 0;
  bool FWordWrap = false, FCheckboxes = false, FAlwaysShowEditButton = false, FEndEllipsis = false,
       FAutoDropDown = false, FDblClickNextVal = false, FToolTips = false, FDropDownSizing = false,
       FDropDownShowTitles = false, FHighlightRequired = false, FTextEditing = true;
  TTextLayout FLayout = tlTop;
  String FLookupDisplayFields;
  mutable TField* FField = nullptr;
  String FFieldName;
  bool FStored = true;
  int FAutoFitBaseWidth = 0;
  bool FWidthFixed = false;
  mutable std::unique_ptr<TStringList> FPickList, FKeyList;
  std::unique_ptr<TColumnTitleEh> FTitle;
  std::unique_ptr<TColumnFooterEh> FFooter;
  std::unique_ptr<TColumnFootersEh> FFooters;
  std::unique_ptr<TEditButtonsEh> FEditButtons;
  std::unique_ptr<TSpecRowEh> FDropDownSpecRow;
  std::vector<std::uint8_t> FDuplicateTopLineMarks;
  std::unique_ptr<TColumnDropDownBoxEh> FDropDownBox;
  std::unique_ptr<TMRUListEh> FMRUList;
  std::unique_ptr<TSTColumnFilterEh> FSTFilter;
  TColumnButtonStyleEh FButtonStyle = cbsAuto;
  String FDisplayFormat, FEditMask;
  int FDropDownRows = 7, FDropDownWidth = 0;
  bool FHideDuplicates = false, FShowImageAndText = false, FVisible = true, FAutoFitColWidth = true;
  TCustomImageList* FImageList = nullptr;
  double FIncrement = 1.0;
  int FMaxWidth = 0, FMinWidth = 0, FNotInKeyListIndex = -1, FTag = 0;
  TPopupMenu* FPopupMenu = nullptr;
  int FInRowLinePos = 0, FInRowLineHeight = 1;
  TRowPanelCellEh FRowPanelCell;
  bool FFontUpdating = false;

  // -- the drop-down lookup grid (VAZideRuColumnsDataList.cpp) --
public:
  /// The lookup grid the in-cell editor drops down for this column, made on first use.
  TPopupDataGridEh* GetDataList();
  /// The dataset the drop-down lists: the drop-down box's list source's when one is set (a
  /// narrower list to choose from), else the field's lookup dataset.
  TDataSet* UsedLookupDataSet();
  /// The complete list: the field's lookup dataset.
  TDataSet* FullListDataSet();
  /// The distinct values of the column's field for its filter list and dialog, obtained once and
  /// kept: from the filter's list source when set, else from the grid's in-memory table.
  IMemTableDataFieldValueListEhPtr GetCurrentFieldValueList();
  /// The owner of the drop-down box's lookup grid: the list source is only watched, the grid is
  /// DataList and the options are DataList's.
  void SetDropDownBoxListSource(TDataSource* source) override;
  TCustomVAZideRu* GetLookupGrid() override;
  TDBLookupGridEhOptions GetOptions() override;
  void SetOptions(TDBLookupGridEhOptions value) override;

private:
  struct TDataListDeleterEh {
    void operator()(TPopupDataGridEh* dataList) const;
  };
  std::unique_ptr<TPopupDataGridEh, TDataListDeleterEh> FDataList;

  // -- reading order, input method and the drop-down box's events (VAZideRuColumnsIme.cpp) --
public:
  /// The assigned order, else the grid's (the column's own without a grid).
  TBiDiMode GetBiDiMode() const;
  void SetBiDiMode(TBiDiMode value);
  Q_INVOKABLE bool IsBiDiModeStored() const { return FAssignedValues.Contains(cvBiDiMode); }
  /// Right to left, unless the bound field's kind keeps its own alignment (numbers, dates).
  virtual bool UseRightToLeftAlignment() const;
  /// The input method the grid and its editor take while the column is current (the grid's
  /// when not assigned).
  TImeMode GetImeMode() const;
  virtual void SetImeMode(TImeMode value);
  Q_INVOKABLE bool IsImeModeStored() const;
  TImeName GetImeName() const;
  virtual void SetImeName(const TImeName& value);
  Q_INVOKABLE bool IsImeNameStored() const;
  // The drop-down box's events live on DataList; reading one makes no DataList.
  TCheckTitleEhBtnEvent GetOnDropDownBoxCheckButton() const;
  void SetOnDropDownBoxCheckButton(const TCheckTitleEhBtnEvent& value);
  TDrawColumnEhCellEvent GetOnDropDownBoxDrawColumnCell() const;
  void SetOnDropDownBoxDrawColumnCell(const TDrawColumnEhCellEvent& value);
  TGetCellEhParamsEvent GetOnDropDownBoxGetCellParams() const;
  void SetOnDropDownBoxGetCellParams(const TGetCellEhParamsEvent& value);
  TNotifyEvent GetOnDropDownBoxSortMarkingChanged() const;
  void SetOnDropDownBoxSortMarkingChanged(const TNotifyEvent& value);
  TTitleEhClickEvent GetOnDropDownBoxTitleBtnClick() const;
  void SetOnDropDownBoxTitleBtnClick(const TTitleEhClickEvent& value);

private:
  TImeMode DefaultImeMode() const;
  TImeName DefaultImeName() const;
  TBiDiMode FBiDiMode = bdLeftToRight;
  TImeMode FImeMode = imDontCare;
  TImeName FImeName;
};

/// The persistent form of a column: publishes the column's settings for form resources.
class TDBGridColumnEh : public TColumnEh {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TAlignment Alignment READ GetAlignment WRITE SetAlignment)
  Q_PROPERTY(bool AlwaysShowEditButton READ GetAlwaysShowEditButton WRITE SetAlwaysShowEditButton)
  Q_PROPERTY(bool AutoDropDown READ GetAutoDropDown WRITE SetAutoDropDown)
  Q_PROPERTY(bool AutoFitColWidth READ GetAutoFitColWidth WRITE SetAutoFitColWidth)
  Q_CLASSINFO("default:AutoFitColWidth", "True")
  Q_PROPERTY(TBiDiMode BiDiMode READ GetBiDiMode WRITE SetBiDiMode)
  Q_PROPERTY(TColumnButtonStyleEh ButtonStyle READ GetButtonStyle WRITE SetButtonStyle)
  Q_CLASSINFO("default:ButtonStyle", "cbsAuto")
  Q_PROPERTY(bool Checkboxes READ GetCheckboxes WRITE SetCheckboxes)
  Q_PROPERTY(TColor Color READ GetColor WRITE SetColor)
  Q_CLASSINFO("idents:Color", "TColor")
  Q_PROPERTY(bool DblClickNextVal READ GetDblClickNextVal WRITE SetDblClickNextVal)
  Q_PROPERTY(String DisplayFormat READ GetDisplayFormat WRITE SetDisplayFormat)
  Q_PROPERTY(TColumnDropDownBoxEh* DropDownBox READ GetDropDownBox WRITE SetDropDownBox)
  Q_PROPERTY(int DropDownRows READ GetDropDownRows WRITE SetDropDownRows)
  Q_CLASSINFO("default:DropDownRows", "7")
  Q_PROPERTY(bool DropDownShowTitles READ GetDropDownShowTitles WRITE SetDropDownShowTitles)
  Q_PROPERTY(bool DropDownSizing READ GetDropDownSizing WRITE SetDropDownSizing)
  Q_PROPERTY(TSpecRowEh* DropDownSpecRow READ GetDropDownSpecRow WRITE SetDropDownSpecRow)
  Q_PROPERTY(int DropDownWidth READ GetDropDownWidth WRITE SetDropDownWidth)
  Q_CLASSINFO("default:DropDownWidth", "0")
  Q_PROPERTY(TEditButtonsEh* EditButtons READ GetEditButtons WRITE SetEditButtons)
  Q_PROPERTY(String EditMask READ GetEditMaskProp WRITE SetEditMask)
  Q_PROPERTY(bool EndEllipsis READ GetEndEllipsis WRITE SetEndEllipsis)
  Q_PROPERTY(String FieldName READ GetFieldName WRITE SetFieldName)
  Q_PROPERTY(TFont* Font READ GetFont WRITE SetFont)
  Q_PROPERTY(TColumnFooterEh* Footer READ GetFooter WRITE SetFooter)
  Q_PROPERTY(TColumnFootersEh* Footers READ GetFooters WRITE SetFooters)
  Q_PROPERTY(bool HideDuplicates READ GetHideDuplicates WRITE SetHideDuplicates)
  Q_CLASSINFO("default:HideDuplicates", "False")
  Q_PROPERTY(bool HighlightRequired READ GetHighlightRequired WRITE SetHighlightRequired)
  Q_PROPERTY(TCustomImageList* ImageList READ GetImageList WRITE SetImageList)
  Q_PROPERTY(TImeMode ImeMode READ GetImeMode WRITE SetImeMode)
  Q_PROPERTY(String ImeName READ GetImeName WRITE SetImeName)
  Q_PROPERTY(double Increment READ GetIncrement WRITE SetIncrement)
  Q_PROPERTY(TStrings* KeyList READ GetKeyList WRITE SetKeyList)
  Q_PROPERTY(TTextLayout Layout READ GetLayout WRITE SetLayout)
  Q_PROPERTY(String LookupDisplayFields READ GetLookupDisplayFields WRITE SetLookupDisplayFields)
  Q_PROPERTY(int MaxWidth READ GetMaxWidth WRITE SetMaxWidth)
  Q_CLASSINFO("default:MaxWidth", "0")
  Q_PROPERTY(int MinWidth READ GetMinWidth WRITE SetMinWidth)
  Q_CLASSINFO("default:MinWidth", "0")
  Q_PROPERTY(TMRUListEh* MRUList READ GetMRUList WRITE SetMRUList)
  Q_PROPERTY(int NotInKeyListIndex READ GetNotInKeyListIndex WRITE SetNotInKeyListIndex)
  Q_CLASSINFO("default:NotInKeyListIndex", "-1")
  Q_PROPERTY(TStrings* PickList READ GetPickList WRITE SetPickList)
  Q_PROPERTY(TPopupMenu* PopupMenu READ GetPopupMenu WRITE SetPopupMenu)
  Q_PROPERTY(bool ReadOnly READ GetReadOnly WRITE SetReadOnly)
  Q_PROPERTY(bool ShowImageAndText READ GetShowImageAndText WRITE SetShowImageAndText)
  Q_CLASSINFO("default:ShowImageAndText", "False")
  Q_PROPERTY(TSTColumnFilterEh* STFilter READ GetSTFilter WRITE SetSTFilter)
  Q_PROPERTY(int Tag READ GetTag WRITE SetTag)
  Q_CLASSINFO("default:Tag", "0")
  Q_PROPERTY(bool TextEditing READ GetTextEditing WRITE SetTextEditing)
  Q_PROPERTY(TColumnTitleEh* Title READ GetTitle WRITE SetTitle)
  Q_PROPERTY(bool ToolTips READ GetToolTips WRITE SetToolTips)
  Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)
  Q_CLASSINFO("default:Visible", "True")
  Q_PROPERTY(int Width READ GetWidth WRITE SetWidth)
  Q_PROPERTY(bool WordWrap READ GetWordWrap WRITE SetWordWrap)
  Q_PROPERTY(TNotInListEventEh OnNotInList READ GetOnNotInList WRITE SetOnNotInList)
  Q_PROPERTY(TColCellUpdateDataEventEh OnUpdateData READ GetOnUpdateData WRITE SetOnUpdateData)
  Q_PROPERTY(TGetColCellParamsEventEh OnGetCellParams READ GetOnGetCellParams WRITE SetOnGetCellParams)
  Q_PROPERTY(TCheckTitleEhBtnEvent OnDropDownBoxCheckButton READ GetOnDropDownBoxCheckButton WRITE
                 SetOnDropDownBoxCheckButton)
  Q_PROPERTY(TDrawColumnEhCellEvent OnDropDownBoxDrawColumnCell READ GetOnDropDownBoxDrawColumnCell WRITE
                 SetOnDropDownBoxDrawColumnCell)
  Q_PROPERTY(TGetCellEhParamsEvent OnDropDownBoxGetCellParams READ GetOnDropDownBoxGetCellParams WRITE
                 SetOnDropDownBoxGetCellParams)
  Q_PROPERTY(TNotifyEvent OnDropDownBoxSortMarkingChanged READ GetOnDropDownBoxSortMarkingChanged WRITE
                 SetOnDropDownBoxSortMarkingChanged)
  Q_PROPERTY(TTitleEhClickEvent OnDropDownBoxTitleBtnClick READ GetOnDropDownBoxTitleBtnClick WRITE
                 SetOnDropDownBoxTitleBtnClick)
  Q_PROPERTY(TOnColumnCheckDrawRequiredStateEventEh OnCheckDrawRequiredState READ GetOnCheckDrawRequiredState WRITE
                 SetOnCheckDrawRequiredState)
  Q_PROPERTY(TVAZideRuDataHintShowEvent OnDataHintShow READ GetOnDataHintShow WRITE SetOnDataHintShow)
  Q_PROPERTY(TVAZideRuAdvDrawColumnDataEvent OnAdvDrawDataCell READ GetOnAdvDrawDataCell WRITE SetOnAdvDrawDataCell)
  Q_PROPERTY(TButtonClickEventEh OnEditButtonClick READ GetOnEditButtonClick WRITE SetOnEditButtonClick)
  Q_PROPERTY(TButtonDownEventEh OnEditButtonDown READ GetOnEditButtonDown WRITE SetOnEditButtonDown)
  Q_PROPERTY(TVAZideRuFillSTFilterListValuesEvent OnFillSTFilterListValues READ GetOnFillSTFilterListValues WRITE
                 SetOnFillSTFilterListValues)
  Q_PROPERTY(TVAZideRuColumnGroupGetKeyValueEvent OnGroupGetKeyValue READ GetOnGroupGetKeyValue WRITE
                 SetOnGroupGetKeyValue)
  Q_PROPERTY(TVAZideRuDataGroupGetKeyValueAsTextEvent OnGroupGetKeyValueAsText READ GetOnGroupGetKeyValueAsText WRITE
                 SetOnGroupGetKeyValueAsText)
  Q_PROPERTY(TVAZideRuHintShowPauseEvent OnHintShowPause READ GetOnHintShowPause WRITE SetOnHintShowPause)
public:
  explicit TDBGridColumnEh(TCollection* collection) : TColumnEh(collection) {}
  STATION_EVENT_ACCESSORS(TNotInListEventEh, OnNotInList)
  STATION_EVENT_ACCESSORS(TColCellUpdateDataEventEh, OnUpdateData)
  STATION_EVENT_ACCESSORS(TOnColumnCheckDrawRequiredStateEventEh, OnCheckDrawRequiredState)
  STATION_EVENT_ACCESSORS(TVAZideRuDataHintShowEvent, OnDataHintShow)
  STATION_EVENT_ACCESSORS(TVAZideRuAdvDrawColumnDataEvent, OnAdvDrawDataCell)
  STATION_EVENT_ACCESSORS(TButtonClickEventEh, OnEditButtonClick)
  STATION_EVENT_ACCESSORS(TButtonDownEventEh, OnEditButtonDown)
  STATION_EVENT_ACCESSORS(TVAZideRuFillSTFilterListValuesEvent, OnFillSTFilterListValues)
  STATION_EVENT_ACCESSORS(TVAZideRuColumnGroupGetKeyValueEvent, OnGroupGetKeyValue)
  STATION_EVENT_ACCESSORS(TVAZideRuDataGroupGetKeyValueAsTextEvent, OnGroupGetKeyValueAsText)
  STATION_EVENT_ACCESSORS(TVAZideRuHintShowPauseEvent, OnHintShowPause)
  TGetColCellParamsEventEh GetOnGetCellParams() const { return OnGetCellParams; }
  void SetOnGetCellParams(const TGetColCellParamsEventEh& value);
};

/// A list of columns that does not own them.
class TColumnsEhList {
public:
  int Count() const { return int(FItems.size()); }
  TColumnEh* GetColumn(int index) const { return FItems.at(index); }
  void SetColumn(int index, TColumnEh* value) { FItems.at(index) = value; }
  TColumnEh* operator[](int index) const { return FItems.at(index); }
  void Add(TColumnEh* column) { FItems.push_back(column); }
  void Clear() { FItems.clear(); }
  int IndexOf(TColumnEh* column) const;
  void Remove(TColumnEh* column);
  void Exchange(int a, int b) { std::swap(FItems.at(a), FItems.at(b)); }

private:
  std::vector<TColumnEh*> FItems;
};

class TDBGridColumnsEh : public TCollection {
  Q_GADGET PUBLISHED_CLASS
public:
  TDBGridColumnsEh(TCustomVAZideRu* grid, TCollectionItemClass itemClass);
  TColumnEh* Add() { return static_cast<TColumnEh*>(TCollection::Add()); }
  TColumnEh* GetColumn(int index) const { return static_cast<TColumnEh*>(TCollection::GetItem(index)); }
  TColumnEh* operator[](int index) const { return GetColumn(index); }
  void SetColumn(int index, TColumnEh* value) { TCollection::SetItem(index, value); }
  TCustomVAZideRu* GetGrid() const { return FGrid; }
  TDBGridColumnsState GetState() const;
  void SetState(TDBGridColumnsState value);
  void Assign(TPersistent* source) override;
  void AddAllColumns(bool deleteExisting);
  void RebuildColumns() { AddAllColumns(true); }
  void RestoreDefaults();
  /// Adds a default column (one the grid made from the dataset's fields).
  TColumnEh* InternalAdd();
  void ActiveChanged();
  bool ExistFooterValueType(TFooterValueType valueType) const;
  TColumnEh* FindColumnByName(const String& name) const;
  void GetColumnNames(TStrings* strings) const;
  TColumnEh* GetNextTabColumn(TColumnEh* column, bool forward) const;
  TColumnEh* GetFirstTabColumn() const;
  TColumnEh* GetLastTabColumn() const;
  // Row-panel navigation (VAZideRuKeysRowPanel.cpp)
  /// The nearest visible column (tab stops only with TabStopOnly) right of Column on its panel
  /// line (left of it backward); with ToNextLine the first of the next line (last of the
  /// previous line) when the line has none. Column itself when nothing qualifies.
  TColumnEh* GetNextHorzColumn(TColumnEh* column, bool forward, bool toNextLine, bool tabStopOnly) const;
  /// The nearest column on a lower (Down) or upper panel line whose extent overlaps the
  /// remembered current column's (Column's when none); Column itself when none.
  TColumnEh* GetNextVertColumn(TColumnEh* column, bool down) const;
  /// GetNextVertColumn up / down until it stops changing.
  TColumnEh* GetTopColumn(TColumnEh* column) const;
  TColumnEh* GetBottomColumn(TColumnEh* column) const;
  /// The collection in the class library's component format (a TColumnsWrapper around it).
  void SaveToStream(TStream* stream);
  void LoadFromStream(TStream* stream);
  void SaveToFile(const String& fileName);
  void LoadFromFile(const String& fileName);
  TColumnEh* GetCurrentColumnRef() const { return FCurrentColumn; }
  void SetCurrentColumnRef(TColumnEh* value) { FCurrentColumn = value; }

  // -- row panel --
  /// Places every column in the record panel and sets the grid's panel width and height.
  void RelayoutCellsInRowPanel();
  /// Rescales the widths so that a panel OldWidth wide becomes NewWidth wide, then relayouts.
  void ScaleWidths(int oldWidth, int newWidth);

protected:
  void Update(TCollectionItem* item) override;

private:
  /// The steps of Update: one column's change followed (its layout or its auto-fit base
  /// width), the selected column kept on a visible one.
  void UpdateColumn(TColumnEh* c);
  void UpdateAutoFitBaseWidth(TColumnEh* c, int raw);
  void KeepSelectedColumnVisible();
  TCustomVAZideRu* FGrid;
  TColumnEh* FCurrentColumn = nullptr;
};

/// The root object a column collection is streamed under.
class TColumnsWrapper : public TComponent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TDBGridColumnsEh* Columns READ GetColumns WRITE SetColumns)
public:
  explicit TColumnsWrapper(TComponent* aOwner = nullptr) : TComponent(aOwner) {}
  TDBGridColumnsEh* GetColumns() const { return FColumns; }
  void SetColumns(TDBGridColumnsEh* value);
  /// The collection the wrapper streams (not owned).
  void BindColumns(TDBGridColumnsEh* value) { FColumns = value; }

private:
  TDBGridColumnsEh* FColumns = nullptr;
};

// ---- the data link ----

class TGridDataLinkEh : public TDataLink {
public:
  explicit TGridDataLinkEh(TCustomVAZideRu* grid);
  ~TGridDataLinkEh() override;
  void AddMapping(const String& fieldName);
  void ClearMapping();
  int GetMappedIndex(int colIndex) const;
  TField* GetFields(int colIndex) const;
  bool GetDefaultFields() const;
  int GetFieldCount() const { return int(FFieldMap.size()); }
  bool GetSparseMap() const { return FSparseMap; }
  void SetSparseMap(bool value) { FSparseMap = value; }
  void Modified() { FModified = true; }
  bool GetModified() const { return FModified; }
  void Reset();
  bool GetInUpdateData() const { return FInUpdateData; }
  TBookmark GetLastBookmark() const { return FLastBookmark; }
  /// The record object current at the last activation, data change or scroll (memory-table view).
  TObject* GetLastRecObject() const { return FLastRecObject; }
  /// Test hook: the largest map the link accepts (the real limit is 0x0FFFFFFF entries).
  static int MaxMapSize;

protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(int distance) override;
  void FocusControl(TField** field) override;
  void EditingChanged() override;
  void LayoutChanged() override;
  void RecordChanged(TField* field) override;
  void UpdateData() override;

private:
  void StoreBookmark();
  TCustomVAZideRu* FGrid;
  std::vector<int> FFieldMap;
  bool FInUpdateData = false;
  bool FSparseMap = false;
  bool FModified = false;
  TBookmark FLastBookmark;
  TObject* FLastRecObject = nullptr;
};

// ---- the grid's sum list ----

class TVAZideRuSumList : public TDBSumListProducer {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool Active READ GetActive WRITE SetActive)
  Q_CLASSINFO("default:Active", "False")
  Q_PROPERTY(bool ExternalRecalc READ GetExternalRecalc WRITE SetExternalRecalc)
  Q_CLASSINFO("default:ExternalRecalc", "False")
  Q_PROPERTY(bool VirtualRecords READ GetVirtualRecords WRITE SetVirtualRecords)
  Q_CLASSINFO("default:VirtualRecords", "False")
  Q_PROPERTY(TNotifyEvent OnAfterRecalcAll READ GetOnAfterRecalcAll WRITE SetOnAfterRecalcAll)
  Q_PROPERTY(TNotifyEvent OnRecalcAll READ GetOnRecalcAll WRITE SetOnRecalcAll)
  Q_PROPERTY(TNotifyEvent SumListChanged READ GetSumListChanged WRITE SetSumListChanged)
public:
  explicit TVAZideRuSumList(TCustomVAZideRu* grid);
  // A form that names a handler here takes the place of the grid's own hook.
  STATION_EVENT_ACCESSORS(TNotifyEvent, OnAfterRecalcAll)
  STATION_EVENT_ACCESSORS(TNotifyEvent, OnRecalcAll)
  STATION_EVENT_ACCESSORS(TNotifyEvent, SumListChanged)
  void SetDataSetEvents() override;
  void ReturnEvents() override;

private:
  TCustomVAZideRu* FGrid;
};

// ---- settings objects the grid owns ----

enum TRowPanelNavigationTypeEh { rpntUpToDownPriorityEh, rpntLeftToRightPriorityEh, rpntRowToRowEh, rpntCellToCellEh };

class TGridRowPanelEh : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool Active READ GetActive WRITE SetActive)
  Q_CLASSINFO("default:Active", "False")
  Q_PROPERTY(TRowPanelNavigationTypeEh NavKeysNavigationType READ GetNavKeysNavigationType WRITE
                 SetNavKeysNavigationType)
  Q_CLASSINFO("default:NavKeysNavigationType", "rpntRowToRowEh")
  Q_PROPERTY(TRowPanelNavigationTypeEh TabNavigationType READ GetTabNavigationType WRITE SetTabNavigationType)
  Q_CLASSINFO("default:TabNavigationType", "rpntUpToDownPriorityEh")
public:
  explicit TGridRowPanelEh(TCustomVAZideRu* grid) : FGrid(grid) {}
  TPersistent* GetOwner() const override;
  void Assign(TPersistent* source) override;
  bool GetActive() const { return FActive; }
  void SetActive(bool value);
  TRowPanelNavigationTypeEh GetNavKeysNavigationType() const { return FNavKeys; }
  void SetNavKeysNavigationType(TRowPanelNavigationTypeEh value) { FNavKeys = value; }
  TRowPanelNavigationTypeEh GetTabNavigationType() const { return FTabNav; }
  void SetTabNavigationType(TRowPanelNavigationTypeEh value) { FTabNav = value; }
  /// Pixel width and height of a record's panel (laid out by the row-panel part of the grid).
  int GetGridWidth() const { return FGridWidth; }
  void SetGridWidth(int value) { FGridWidth = value; }
  int GetGridHeight() const { return FGridHeight; }
  void SetGridHeight(int value) { FGridHeight = value; }

private:
  TCustomVAZideRu* FGrid;
  bool FActive = false;
  TRowPanelNavigationTypeEh FNavKeys = rpntRowToRowEh, FTabNav = rpntUpToDownPriorityEh;
  int FGridWidth = 0, FGridHeight = 0;
};

// ---- row detail panel ----

class TRowDetailPanelEh : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool Active READ GetActive WRITE SetActive)
  Q_CLASSINFO("default:Active", "False")
  Q_PROPERTY(TWinControl* ActiveControl READ GetActiveControl WRITE SetActiveControl)
  Q_PROPERTY(TBevelEdges BevelEdges READ GetBevelEdges WRITE SetBevelEdges)
  Q_CLASSINFO("default:BevelEdges", "[beLeft,beTop,beRight,beBottom]")
  Q_PROPERTY(TBevelCut BevelInner READ GetBevelInner WRITE SetBevelInner)
  Q_CLASSINFO("default:BevelInner", "bvRaised")
  Q_PROPERTY(TBevelCut BevelOuter READ GetBevelOuter WRITE SetBevelOuter)
  Q_CLASSINFO("default:BevelOuter", "bvLowered")
  Q_PROPERTY(TBevelKind BevelKind READ GetBevelKind WRITE SetBevelKind)
  Q_CLASSINFO("default:BevelKind", "bkNone")
  Q_PROPERTY(int BevelWidth READ GetBevelWidth WRITE SetBevelWidth)
  Q_CLASSINFO("default:BevelWidth", "1")
  Q_PROPERTY(TColor Color READ GetColor WRITE SetColor)
  Q_CLASSINFO("idents:Color", "TColor")
  Q_PROPERTY(int Height READ GetHeight WRITE SetHeight)
  Q_CLASSINFO("default:Height", "120")
  Q_PROPERTY(bool ParentColor READ GetParentColor WRITE SetParentColor)
  Q_CLASSINFO("default:ParentColor", "False")
  Q_PROPERTY(TBorderStyle BorderStyle READ GetBorderStyle WRITE SetBorderStyle)
  Q_CLASSINFO("default:BorderStyle", "bsSingle")
  Q_PROPERTY(int Width READ GetWidth WRITE SetWidth)
  Q_CLASSINFO("default:Width", "0")
public:
  TRowDetailPanelEh(TCustomVAZideRu* grid, TColor initialColor) : FGrid(grid), FColor(initialColor) {}
  TPersistent* GetOwner() const override;
  /// Copies Active only.
  void Assign(TPersistent* source) override;
  bool GetActive() const { return FActive; }
  void SetActive(bool value);
  TWinControl* GetActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* value) { FActiveControl = value; }
  TBevelEdges GetBevelEdges() const { return FBevelEdges; }
  void SetBevelEdges(TBevelEdges value);
  TBevelCut GetBevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut value);
  TBevelCut GetBevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut value);
  TBevelKind GetBevelKind() const { return FBevelKind; }
  void SetBevelKind(TBevelKind value);
  int GetBevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int value);
  /// The grid's Color while ParentColor is on.
  TColor GetColor() const;
  void SetColor(TColor value);
  bool GetParentColor() const { return FParentColor; }
  void SetParentColor(bool value);
  TBorderStyle GetBorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle value);
  int GetHeight() const { return FHeight; }
  void SetHeight(int value);
  int GetWidth() const { return FWidth; }
  void SetWidth(int value);
  /// The panel is open on the current row (run time only); opening asks the grid's events
  /// and needs an active link over a dataset with records.
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool value);
  Q_INVOKABLE bool IsColorStored() const { return !GetParentColor(); }

private:
  void Changed();
  TCustomVAZideRu* FGrid;
  bool FActive = false, FVisible = false, FParentColor = false;
  TWinControl* FActiveControl = nullptr;
  TColor FColor;
  TBorderStyle FBorderStyle = bsSingle;
  TBevelEdges FBevelEdges = kAllBevelEdges;
  TBevelCut FBevelInner = bvRaised, FBevelOuter = bvLowered;
  TBevelKind FBevelKind = bkNone;
  int FBevelWidth = 1;
  int FHeight = 120, FWidth = 0;
};

/// The control that holds a record's detail panel; the grid makes exactly one, named
/// "RowDetailData", and form resources load the panel's children into it.
class TRowDetailPanelControlEh : public TScrollingWinControl {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TBorderStyle BorderStyle READ GetBorderStyle WRITE SetBorderStyle)
  Q_CLASSINFO("default:BorderStyle", "bsSingle")
public:
  explicit TRowDetailPanelControlEh(TComponent* aOwner);
  TBorderStyle GetBorderStyle() const { return FBorderStyle; }
  /// A single border is the window's own (WS_BORDER); a change makes the window again.
  void SetBorderStyle(TBorderStyle value);

protected:
  void CreateParams(TCreateParams& params) override;
  void CMCtl3DChanged(TMessage& message) override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void Dispatch(TMessage& message) override;

private:
  TBorderStyle FBorderStyle = bsSingle;
};

using TVAZideRuCheckRowHaveDetailPanelEvent = std::function<void(TCustomVAZideRu* sender, bool& rowHaveDetailPanel)>;
using TVAZideRuRowDetailPanelShowEvent = std::function<void(TCustomVAZideRu* sender, bool& canShow)>;
using TVAZideRuRowDetailPanelHideEvent = std::function<void(TCustomVAZideRu* sender, bool& canHide)>;

enum TSTFilterLocationEh { stflUnderTitleFilterEh, stflInTitleFilterEh };

class TSTVAZideRuFilter : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool InstantApply READ GetInstantApply WRITE SetInstantApply)
  Q_PROPERTY(bool Local READ GetLocal WRITE SetLocal)
  Q_CLASSINFO("default:Local", "False")
  Q_PROPERTY(TSTFilterLocationEh Location READ GetLocation WRITE SetLocation)
  Q_CLASSINFO("default:Location", "stflUnderTitleFilterEh")
  Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)
  Q_CLASSINFO("default:Visible", "False")
public:
  explicit TSTVAZideRuFilter(TCustomVAZideRu* grid) : FGrid(grid) {}
  TPersistent* GetOwner() const override;
  /// Copies Visible and Local.
  void Assign(TPersistent* source) override;
  /// Follows Local until written.
  bool GetInstantApply() const { return FInstantApplyAssigned ? FInstantApply : FLocal; }
  void SetInstantApply(bool value) {
    FInstantApply = value;
    FInstantApplyAssigned = true;
  }
  bool GetLocal() const { return FLocal; }
  void SetLocal(bool value) { FLocal = value; }
  TSTFilterLocationEh GetLocation() const { return FLocation; }
  void SetLocation(TSTFilterLocationEh value);
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool value);
  Q_INVOKABLE bool IsInstantApplyStored() const { return FInstantApplyAssigned; }
  /// While updates run, stopping and refreshing the filter editor do nothing.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate() { --FUpdateCount; }
  int GetUpdateCount() const { return FUpdateCount; }

private:
  TCustomVAZideRu* FGrid;
  int FUpdateCount = 0;
  bool FInstantApply = false, FInstantApplyAssigned = false, FLocal = false, FVisible = false;
  TSTFilterLocationEh FLocation = stflUnderTitleFilterEh;
};

// ---- selection: selected records, rectangle, columns, all (VAZideRuSelection.cpp) ----

/// The grid's list of selected records. Besides the bookmarks it keeps, for an in-memory table,
/// the record object behind each one, so that the selection follows its records when rows are
/// inserted, deleted, moved, sorted or filtered (a memory-table bookmark is a view position).
class TBookmarkListEh : public TBMListEh {
public:
  explicit TBookmarkListEh(TCustomVAZideRu* grid);
  ~TBookmarkListEh() override;
  TDataSet* GetDataSet() override;
  void Invalidate() override;
  void SetCurrentRowSelected(bool value) override;
  void DataChanged(TObject* sender) override;
  void UpdateState() override;
  void Clear() override;
  /// Selects every record of the dataset (one pass; the records are noted once at the end).
  void SelectAll();
  /// Left 0, right the last grid column, top and bottom the first and last visible grid rows
  /// whose record is selected; -1 on every side when no visible record is selected.
  TGridRect SelectionToGridRect();
  /// Called by the grid for every row event of its in-memory table: puts each bookmark back on
  /// its own record, and drops the bookmarks whose record left the view.
  void FollowViewEvent(TMTViewEventTypeEh event, int rowNum, int oldRowNum);
  /// Notes the record behind each bookmark that has none noted yet (called whenever the list and
  /// the view agree: after a selection change and after the grid followed a data change).
  void NoteRecords();

private:
  IMemTableEh* MemTable() const;
  TObject* RecordAt(int rowNum, TBookmark* bookmark) const;
  void ReplaceAll(const std::vector<std::pair<TBookmark, TObject*>>& items);
  /// The steps of FollowViewEvent: each noted record's row guessed from the event (false at the
  /// first guess that misses its record), the list made from the guessed rows, or from a search
  /// of the view for the noted records.
  bool GuessRowsAfterEvent(TMTViewEventTypeEh event, int rowNum, int oldRowNum, int rows,
                           std::vector<std::pair<int, TObject*>>& guess);
  std::vector<std::pair<TBookmark, TObject*>> ItemsAtGuessedRows(std::vector<std::pair<int, TObject*>> guess) const;
  std::vector<std::pair<TBookmark, TObject*>> ItemsFoundInView(int rows) const;
  void WatchRecords();
  void RecordsEvent(TObject* rec, int action);
  TCustomVAZideRu* FGrid;
  // Tells the list of every record the table frees, even while the table holds back its row
  // events, so that a noted record is never mistaken for a new one at the same address.
  std::unique_ptr<TComponent> FWatcher;
  // The record noted for each bookmark, in list order; a null entry is not noted yet.
  std::vector<TObject*> FRecs;
  bool FRecsStale = false;
  // Rows of the view when the list last agreed with it (-1: not known).
  int FViewRows = -1;
  int FSelfChange = 0;
};

class TVAZideRuSelection;

/// The selected columns, ordered by their position in the collection.
class TVAZideRuSelectionCols : public TColumnsEhList {
public:
  explicit TVAZideRuSelectionCols(TCustomVAZideRu* grid);
  ~TVAZideRuSelectionCols();
  /// Inserts before the first listed column of greater Index (keeps the Index order).
  void Add(TColumnEh* column);
  void Clear();
  /// A plain click on a title: the column alone, or added with `add`.
  void Select(TColumnEh* column, bool add);
  /// A Ctrl+click on a title: the column's selection flips.
  void InvertSelect(TColumnEh* column);
  /// A Shift+click on a title: every column between the anchor and the target takes the
  /// anchor's state; pulling the extension back restores exactly what it changed.
  void SelectShift(TColumnEh* column);
  /// Drops listed columns no longer in the grid's collection and sorts by Index.
  void Refresh();
  TGridRect SelectionToGridRect();
  TColumnEh* GetAnchor() const { return FAnchor; }
  TColumnEh* GetShiftCol() const { return FShiftCol; }
  TColumnsEhList* GetShiftSelectedCols() const { return FShiftSelectedCols.get(); }

private:
  TVAZideRuSelection* Selection() const;
  void InvalidateColumn(TColumnEh* column);
  TColumnEh* FAnchor = nullptr;
  TCustomVAZideRu* FGrid;
  TColumnEh* FShiftCol = nullptr;
  std::unique_ptr<TColumnsEhList> FShiftSelectedCols;
};

/// A rectangle of cells between an anchor corner and a moving corner (column, record).
class TVAZideRuSelectionRect : public TObject {
public:
  explicit TVAZideRuSelectionRect(TCustomVAZideRu* grid) : FGrid(grid) {}
  void Select(int aCol, const TBookmark& aRow, bool extend);
  void Clear();
  /// The grid shows an open dataset.
  bool CheckState();
  bool DataCellSelected(int dataCol, const TBookmark& dataRow);
  TBookmark GetTopRow();
  TBookmark GetBottomRow();
  int GetLeftCol();
  int GetRightCol();
  /// The pixel rectangle of the cells between two corners (rows outside the window are clipped
  /// to its edges).
  TRect BoxRect(int col1, const TBookmark& row1, int col2, const TBookmark& row2);
  TGridRect SelectionToGridRect();
  int GetAnchorCol() const { return FAnchorCol; }
  TBookmark GetAnchorRow() const { return FAnchorRow; }
  int GetShiftCol() const { return FShiftCol; }
  TBookmark GetShiftRow() const { return FShiftRow; }

private:
  int CompareRows(const TBookmark& a, const TBookmark& b);
  int FAnchorCol = -1;
  TBookmark FAnchorRow;
  TCustomVAZideRu* FGrid;
  int FShiftCol = -1;
  TBookmark FShiftRow;
};

/// The grid's one multi-cell selection: records, a rectangle, columns or everything.
class TVAZideRuSelection : public TPersistent {
public:
  explicit TVAZideRuSelection(TCustomVAZideRu* grid);
  ~TVAZideRuSelection() override;
  TCustomVAZideRu* GetGrid() const { return FGrid; }
  TVAZideRuSelectionType GetSelectionType() const { return FSelectionType; }
  void SetSelectionType(TVAZideRuSelectionType value);
  /// The grid's selected records.
  TBookmarkListEh* GetRows() const;
  TVAZideRuSelectionCols* GetColumns() const { return FColumns.get(); }
  TVAZideRuSelectionRect* GetRect() const { return FRect.get(); }
  /// Whether the cell of data column `dataCol` (-1 for none) in the record `bookmark` is
  /// selected (what the cell painter highlights).
  bool DataCellSelected(int dataCol, const TBookmark& bookmark);
  void Clear();
  void SelectAll();
  /// An emptied record or column list means no selection.
  void UpdateState();
  void Refresh();
  void LinkActive(bool active);
  /// Raw grid columns and rows of the selection; -1 on every side without one.
  TGridRect SelectionToGridRect();
  virtual void SelectionChanged();

private:
  std::unique_ptr<TVAZideRuSelectionCols> FColumns;
  TCustomVAZideRu* FGrid;
  std::unique_ptr<TVAZideRuSelectionRect> FRect;
  // No selection at first. (An empty record list would count as none too, but callers such as
  // the editor test the kind alone.)
  TVAZideRuSelectionType FSelectionType = gstNon;
};

enum TScrollBarVisibleModeEh { sbAlwaysShowEh, sbNeverShowEh, sbAutoShowEh };

// ---- scroll bars: visibility modes, smooth steps, an outside scroll bar (VAZideRuScrollBars.cpp) ----

class TVAZideRuScrollBar : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TScrollBar* ExtScrollBar READ GetExtScrollBar WRITE SetExtScrollBar)
  Q_PROPERTY(bool Tracking READ GetTracking WRITE SetTracking)
  Q_CLASSINFO("default:Tracking", "True")
  Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)
  Q_CLASSINFO("default:Visible", "True")
public:
  TVAZideRuScrollBar(TCustomVAZideRu* grid, TScrollBarKind kind) : FGrid(grid), FKind(kind) {}
  /// Gives an attached outside bar its own window procedure back.
  ~TVAZideRuScrollBar() override;
  TPersistent* GetOwner() const override;
  /// Copies Visible, Tracking and ExtScrollBar.
  void Assign(TPersistent* source) override;
  TScrollBarKind GetKind() const { return FKind; }
  TScrollBar* GetExtScrollBar() const { return FExtScrollBar; }
  /// Hands scrolling to a scroll bar control on the form: its scroll messages reach the grid
  /// first. A bar that another control already drives is refused.
  void SetExtScrollBar(TScrollBar* value);
  bool GetTracking() const { return FTracking; }
  void SetTracking(bool value) { FTracking = value; }
  /// Shown at all: the visibility mode is not "never".
  bool GetVisible() const { return FVisibleMode != sbNeverShowEh; }
  void SetVisible(bool value);
  TScrollBarVisibleModeEh GetVisibleMode() const { return FVisibleMode; }
  void SetVisibleMode(TScrollBarVisibleModeEh value);
  /// Scrolling moves by pixels instead of whole rows or columns.
  bool GetSmoothStep() const { return FSmoothStep; }
  void SetSmoothStep(bool value);
  virtual void SmoothStepChanged() {}
  /// The bar is there: the outside bar's Visible, else Visible and the grid has such a bar.
  bool IsScrollBarVisible();
  /// The bar is to be shown now: always, never, or (automatic) while at least one scroll step
  /// remains, that is while the range holds more positions than one page.
  bool IsScrollBarShowing();
  /// Range, page and position of the outside bar, else of the grid window's own bar.
  bool GetScrollInfo(TScrollInfo& info);
  /// The outside bar is being freed: forget it without touching it.
  void ExtScrollBarFreed() { FExtScrollBar = nullptr; }

protected:
  void UpdateExtScrollBarVisible();
  TCustomVAZideRu* FGrid;
  TScrollBarKind FKind;
  TScrollBar* FExtScrollBar = nullptr;
  bool FTracking = true;
  TScrollBarVisibleModeEh FVisibleMode = sbAutoShowEh;
  bool FSmoothStep = false;
};

class THorzVAZideRuScrollBar : public TVAZideRuScrollBar {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool SmoothStep READ GetSmoothStep WRITE SetSmoothStep)
  Q_CLASSINFO("default:SmoothStep", "True")
public:
  explicit THorzVAZideRuScrollBar(TCustomVAZideRu* grid) : TVAZideRuScrollBar(grid, sbHorizontal) {
    FSmoothStep = true;
  }
  void SmoothStepChanged() override;
};

class TVertVAZideRuScrollBar : public TVAZideRuScrollBar {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool SmoothStep READ GetSmoothStep WRITE SetSmoothStep)
  Q_CLASSINFO("default:SmoothStep", "False")
  Q_PROPERTY(TScrollBarVisibleModeEh VisibleMode READ GetVisibleMode WRITE SetVisibleMode)
  Q_CLASSINFO("default:VisibleMode", "sbAutoShowEh")
  Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible STORED false)
public:
  explicit TVertVAZideRuScrollBar(TCustomVAZideRu* grid) : TVAZideRuScrollBar(grid, sbVertical) {}
  void SmoothStepChanged() override;
};

class TVAZideRuIndicatorTitle : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TPopupMenu* DropdownMenu READ GetDropdownMenu WRITE SetDropdownMenu)
  Q_PROPERTY(bool ShowDropDownSign READ GetShowDropDownSign WRITE SetShowDropDownSign)
  Q_CLASSINFO("default:ShowDropDownSign", "False")
  Q_PROPERTY(bool TitleButton READ GetTitleButton WRITE SetTitleButton)
  Q_CLASSINFO("default:TitleButton", "False")
  Q_PROPERTY(bool UseGlobalMenu READ GetUseGlobalMenu WRITE SetUseGlobalMenu)
  Q_CLASSINFO("default:UseGlobalMenu", "True")
public:
  explicit TVAZideRuIndicatorTitle(TCustomVAZideRu* grid) : FGrid(grid) {}
  TPersistent* GetOwner() const override;
  void Assign(TPersistent* source) override;
  TPopupMenu* GetDropdownMenu() const { return FDropdownMenu; }
  void SetDropdownMenu(TPopupMenu* value) { FDropdownMenu = value; }
  bool GetShowDropDownSign() const { return FShowDropDownSign; }
  void SetShowDropDownSign(bool value) { FShowDropDownSign = value; }
  bool GetTitleButton() const { return FTitleButton; }
  void SetTitleButton(bool value) { FTitleButton = value; }
  bool GetUseGlobalMenu() const { return FUseGlobalMenu; }
  void SetUseGlobalMenu(bool value) { FUseGlobalMenu = value; }

private:
  TCustomVAZideRu* FGrid;
  TPopupMenu* FDropdownMenu = nullptr;
  bool FShowDropDownSign = false, FTitleButton = false, FUseGlobalMenu = true;
};

/// A grouping level of the data grid: its column is named in form files and found among the
/// grid's columns once the grid has loaded.
class TVAZideRuDataGroupLevelEh : public TGridDataGroupLevelEh {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TColor Color READ GetColor WRITE SetColor)
  Q_PROPERTY(String ColumnName READ GetColumnName WRITE SetColumnName)
  Q_PROPERTY(TFont* Font READ GetFont WRITE SetFont)
  Q_PROPERTY(TSortOrderEh SortOrder READ GetSortOrder WRITE SetSortOrder)
  Q_CLASSINFO("default:SortOrder", "soAscEh")
  Q_PROPERTY(bool ParentColor READ GetParentColor WRITE SetParentColor)
  Q_CLASSINFO("default:ParentColor", "True")
  Q_PROPERTY(bool ParentFont READ GetParentFont WRITE SetParentFont)
  Q_CLASSINFO("default:ParentFont", "True")
  Q_PROPERTY(int RowHeight READ GetRowHeight WRITE SetRowHeight)
  Q_CLASSINFO("default:RowHeight", "0")
  Q_PROPERTY(int RowLines READ GetRowLines WRITE SetRowLines)
  Q_CLASSINFO("default:RowLines", "0")
  Q_PROPERTY(TVAZideRuDataGroupGetKeyValueEvent OnGetKeyValue READ GetOnGetKeyValue WRITE SetOnGetKeyValue)
  Q_PROPERTY(TVAZideRuDataGroupGetKeyValueAsTextEvent OnGetKeyValueAsText READ GetOnGetKeyValueAsText WRITE
                 SetOnGetKeyValueAsText)
  Q_PROPERTY(TVAZideRuDataGroupGetGroupRowTextEvent OnGetGroupRowText READ GetOnGetGroupRowText WRITE
                 SetOnGetGroupRowText)
public:
  explicit TVAZideRuDataGroupLevelEh(TCollection* collection) : TGridDataGroupLevelEh(collection) {}
  /// Colour and font are stored only when they are the level's own.
  Q_INVOKABLE bool IsColorStored() const { return !GetParentColor(); }
  Q_INVOKABLE bool IsFontStored() const { return !GetParentFont(); }
  TCustomVAZideRu* GetGrid() const;
  String GetColumnName() const;
  /// While the grid loads only the name is kept; otherwise the column of that name is taken.
  void SetColumnName(const String& value);
  /// After loading: the column of the remembered name.
  void ResetColumnName();
  Variant GetKeyValue() override;
  String GetKeyValueAsText(TGroupDataTreeNodeEh* node) override;
  String GetGroupRowText(TGroupDataTreeNodeEh* node) override;

  TVAZideRuDataGroupGetKeyValueEvent OnGetKeyValue;
  TVAZideRuDataGroupGetKeyValueAsTextEvent OnGetKeyValueAsText;
  TVAZideRuDataGroupGetGroupRowTextEvent OnGetGroupRowText;
  STATION_EVENT_ACCESSORS(TVAZideRuDataGroupGetKeyValueEvent, OnGetKeyValue)
  STATION_EVENT_ACCESSORS(TVAZideRuDataGroupGetKeyValueAsTextEvent, OnGetKeyValueAsText)
  STATION_EVENT_ACCESSORS(TVAZideRuDataGroupGetGroupRowTextEvent, OnGetGroupRowText)

private:
  String FLoadingColumnName;
};

/// The grouping settings of the data grid: grouping works over an in-memory table with at
/// least one level that has a column.
class TVAZideRuDataGroupsEh : public TGridDataGroupsEh {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool Active READ GetActive WRITE SetActive)
  Q_CLASSINFO("default:Active", "False")
  Q_PROPERTY(TColor Color READ GetColor WRITE SetColor)
  Q_PROPERTY(TFont* Font READ GetFont WRITE SetFont)
  Q_PROPERTY(TGridDataGroupLevelsEh* GroupLevels READ GetGroupLevels WRITE SetGroupLevels)
  Q_PROPERTY(bool GroupPanelVisible READ GetGroupPanelVisible WRITE SetGroupPanelVisible)
  Q_CLASSINFO("default:GroupPanelVisible", "False")
  Q_PROPERTY(bool DefaultStateExpanded READ GetDefaultStateExpanded WRITE SetDefaultStateExpanded)
  Q_CLASSINFO("default:DefaultStateExpanded", "False")
  Q_PROPERTY(bool ParentColor READ GetParentColor WRITE SetParentColor)
  Q_CLASSINFO("default:ParentColor", "True")
  Q_PROPERTY(bool ParentFont READ GetParentFont WRITE SetParentFont)
  Q_CLASSINFO("default:ParentFont", "True")
public:
  explicit TVAZideRuDataGroupsEh(TCustomVAZideRu* grid);
  /// Colour and font are stored only when they are not the grid's.
  Q_INVOKABLE bool IsColorStored() const { return !GetParentColor(); }
  Q_INVOKABLE bool IsFontStored() const { return !GetParentFont(); }
  TVAZideRuDataGroupLevelEh* AddLevel() { return static_cast<TVAZideRuDataGroupLevelEh*>(GetGroupLevels()->Add()); }
  TVAZideRuDataGroupLevelEh* GetLevel(int index) const {
    return static_cast<TVAZideRuDataGroupLevelEh*>(GetGroupLevels()->GetLevel(index));
  }
  bool IsGroupingWorks() override;
  void RebuildActiveGroupLevels() override;
  void ResortActiveLevel(int index, TSortOrderEh order) override;
  void DrawFormatChanged() override;
  /// After the grid has loaded: every level takes the column of its remembered name.
  void ResetGroupLevelNames();
  /// Hot tracking of the group panel: the level button under the mouse and the part of it.
  int GetHotTitleIndex() const { return FHotTitleIndex; }
  int GetHotButtonIndex() const { return FHotButtonIndex; }
  void SetHotTitle(int titleIndex, int buttonIndex) {
    FHotTitleIndex = titleIndex;
    FHotButtonIndex = buttonIndex;
  }

protected:
  void ActiveChanged() override;
  void ActiveGroupingStructChanged() override;

private:
  void StopUnlessWorking();
  int FHotTitleIndex = -1, FHotButtonIndex = -1;
};

// ---- the multi-level title tree ----

class THeadTreeNode : public TObject {
public:
  THeadTreeNode();
  THeadTreeNode(const String& aText, int aWidth, int aHeight);
  ~THeadTreeNode() override;
  THeadTreeNode* Add(THeadTreeNode* after, const String& aText, int aWidth, int aHeight);
  THeadTreeNode* AddChild(THeadTreeNode* node, const String& aText, int aWidth, int aHeight);
  bool Find(THeadTreeNode* node);
  int GetLevel(THeadTreeNode* node);
  /// The number of hosts above Node, as GetLevel.
  int GetDepth(THeadTreeNode* node) { return GetLevel(node); }
  void FreeAllChild();
  void Union(THeadTreeNode* from, THeadTreeNode* to, int aHeight, const String& aText);
  void DoForAllNode(const std::function<void(THeadTreeNode*)>& proc);

  THeadTreeNode* Child = nullptr;
  THeadTreeNode* Next = nullptr;
  THeadTreeNode* Host = nullptr;
  String Text;
  int Height = 0, Width = 0;
  int SortMarkerIndent = 0;
  int VLineWidth = 0;
  TColumnEh* Column = nullptr;
  bool Painted = false;
};

// ---- title, indicator and footer painting ----

enum TVAZideRuRowIndicatorTypeEh { giNormalArrowEh, giSelectedArrowEh, giEditEh, giInsertEh, giInplaceSearch };

/// What a title cell shows, gathered by DrawTitleCell and painted by DrawTitleCellState.
struct TDBGirdDrawTitleStateEh {
  bool Down = false;
  bool MultiLine = false;
  bool Highlighted = false;
  TTextOrientationEh Orientation = tohHorizontal;
  bool Has3D = false;
  bool ByTheme = false;
  String Caption;
  TColor Background = clBtnFace;
  bool FilterButton = false;
  /// The filter button shows pressed (its list is open or the mouse is down on it).
  bool FilterButtonDown = false;
  bool MultiSelected = false;
  TSortMarkerEh SortMarker = smNoneEh;
  bool ShowSortIndex = false;
  TFontCharset FontCharset = DEFAULT_CHARSET;
  TColor FontColor = clWindowText;
  int FontSize = 8;
  String FontName;
  TFontStyles FontStyle;
};

/// Size of the indicator images (arrow, edit and insert marks).
constexpr int kIndicatorImageWidth = 8;
constexpr int kIndicatorImageHeight = 11;

/// The font vertical text is written in: the font's height, weight, slant, lines, charset and
/// pitch, a named face for the "Default" one, and the escapement (tenths of a degree,
/// counter-clockwise) the canvas turns its text by.
struct TRotatedFontEh {
  std::unique_ptr<TFont> Font;
  int Escapement = 0;
  int Orientation = 0;
};
TRotatedFontEh CreateRotatedFont(const TFont* font);

/// Writes text turned by 90 degrees (reading from bottom to top) into a cell and answers its
/// length along the text; with calcOnly it only measures.
int WriteTextVerticalEh(TCanvas* canvas, TRect aRect, bool fillRect, int dx, int dy, const String& text,
                        TAlignment alignment, TTextLayout layout, bool calcOnly);

// ---- grid style, centre and data-cell painting: shared types ----

enum THorzCellAreaTypeEh { hctIndicatorEh, hctDataEh };
enum TVertCellAreaTypeEh { vctTitleEh, vctSubTitleEh, vctDataEh, vctAboveFooterEh, vctFooterEh };
/// Which area of the grid a cell lies in.
struct TCellAreaTypeEh {
  THorzCellAreaTypeEh HorzType = hctDataEh;
  TVertCellAreaTypeEh VertType = vctDataEh;
};

/// What OnDataHintShow may change before a tool tip shows (client coordinates).
struct TVAZideRuDataHintParams {
  TPoint HintPos;
  int HintMaxWidth = 0;
  TColor HintColor = clInfoBk;
  TFont* HintFont = nullptr;
  TRect CursorRect;
  int ReshowTimeout = 0;
  int HideTimeout = 0;
  String HintStr;
};
using TDrawDataCellEvent =
    std::function<void(TObject* sender, const TRect& rect, TField* field, TGridDrawState state)>;
using TVAZideRuNotifyEvent = std::function<void(TCustomVAZideRu* sender)>;
using TVAZideRuBuildIndicatorTitleMenu = std::function<void(TObject* sender, TPopupMenu*& popupMenu)>;
using TGetBtnEhParamsEvent = std::function<void(TObject* sender, TColumnEh* column, TFont* aFont, TColor& background,
                                                TSortMarkerEh& sortMarker, bool isDown)>;
using TGetFooterParamsEvent =
    std::function<void(TObject* sender, int dataCol, int row, TColumnEh* column, TFont* aFont, TColor& background,
                       TAlignment& alignment, TGridDrawState state, String& text)>;
using TDrawFooterCellEvent = std::function<void(TObject* sender, int dataCol, int row, TColumnEh* column,
                                                const TRect& aRect, TGridDrawState state)>;

/// The highlight colours of cells, shared by every grid that does not set a style of its own.
class TVAZideRuStyle : public TPersistent {
public:
  TVAZideRuStyle();
  ~TVAZideRuStyle() override;
  void AddChangeNotification(TCustomVAZideRu* grid);
  void RemoveChangeNotification(TCustomVAZideRu* grid);
  bool GridInChangeNotification(TCustomVAZideRu* grid) const;
  /// Every registered grid relayouts.
  void Changed();
  bool GetLuminateSelection() const { return FLuminateSelection; }
  void SetLuminateSelection(bool value);
  bool GetDrawFocusFrame() const { return FDrawFocusFrame; }
  void SetDrawFocusFrame(bool value) { FDrawFocusFrame = value; }
  std::uint8_t GetFilterButtonDrawStyle() const { return FFilterButtonDrawStyle; }
  void SetFilterButtonDrawStyle(std::uint8_t value) { FFilterButtonDrawStyle = value; }

  /// Whether a data cell shows highlighted, and its colours (the grid's highlight table).
  virtual bool HighlightDataCellColor(TCustomVAZideRu* grid, int aCol, int aRow, int dataCol, int dataRow,
                                      const String& value, TGridDrawState state, bool inMultiSelect, TColor& aColor,
                                      TFont* aFont);
  /// Title, filter-row, indicator and footer cells inside a multi-selection.
  virtual bool HighlightNoDataCellColor(TCustomVAZideRu* grid, int aCol, int aRow, int dataCol, int dataRow,
                                        TCellAreaTypeEh cellType, TGridDrawState state, bool inMultiSelect,
                                        TColor& aColor, TFont* aFont);
  /// WM_SYSCOLORCHANGE runs SysColorChanged; nothing escapes from here.
  virtual void StyleWndProc(TMessage& message);
  /// Re-reads the screen's colour count.
  virtual void SysColorChanged();
  /// Per channel: halfway to BaseColor, 60 % of the rest towards 225, with Darker a quarter of
  /// the distance to 122 further away; each channel clamped to 0..255.
  TColor LightenColor(TColor color, TColor baseColor, bool darker) const;
  /// The screen's colour count as the style last read it: -1 for true colour.
  static int GetScreenColorCount();
  /// Test hook: pretend a palette screen (256) or a true-colour one (-1) until the next re-read.
  static void SetScreenColorCount(int value);

private:
  std::vector<TCustomVAZideRu*> FGrids;
  bool FLuminateSelection = true;
  bool FDrawFocusFrame = true;
  std::uint8_t FFilterButtonDrawStyle = 0;
};

enum TSTFilterDefaultOperatorEh { fdoAuto, fdoEqual, fdoNotEqual, fdoGreaterThan, fdoLessThan, fdoGreaterOrEqual,
                                  fdoLessOrEqual, fdoLike, fdoNotLike, fdoIn, fdoNotIn, fdoBeginsWith,
                                  fdoDoesntBeginWith, fdoEndsWith, fdoDoesntEndWith, fdoContains, fdoDoesntContain };
enum TIndicatorMenuItemEh { imiVisibleColumnsEh, imiCutEh, imiCopyEh, imiPasteEh, imiDeleteEh, imiSelectAllEh };
using TIndicatorMenuItemsEh = TSet<TIndicatorMenuItemEh>;
using TCenterGridEventEh = std::function<void(TCustomVAZideRu* grid, bool& processed)>;
using TCenterCellMouseEventEh = std::function<void(TCustomVAZideRu* grid, TGridCoord cell, TMouseButton button,
                                                   TShiftState shift, int x, int y, bool& processed)>;

/// The replaceable defaults of sorting, filtering and cell clicks shared by every grid.
class TVAZideRuCenter : public TPersistent {
public:
  TVAZideRuCenter();
  ~TVAZideRuCenter() override;
  void AddChangeNotification(TCustomVAZideRu* grid);
  void RemoveChangeNotification(TCustomVAZideRu* grid);
  bool GridInChangeNotification(TCustomVAZideRu* grid) const;
  bool GetFilterEditCloseUpApplyFilter() const { return FCloseUpApply; }
  void SetFilterEditCloseUpApplyFilter(bool value) { FCloseUpApply = value; }
  bool GetUseExtendedScrollingForMemTable() const { return FExtendedScrolling; }
  void SetUseExtendedScrollingForMemTable(bool value) { FExtendedScrolling = value; }
  TIndicatorMenuItemsEh GetIndicatorTitleMenuItems() const { return FMenuItems; }
  void SetIndicatorTitleMenuItems(TIndicatorMenuItemsEh value) { FMenuItems = value; }
  TSTFilterDefaultOperatorEh GetSTFilterDefaultStringOperator() const { return FStringOperator; }
  void SetSTFilterDefaultStringOperator(TSTFilterDefaultOperatorEh value) { FStringOperator = value; }
  TSTFilterDefaultOperatorEh GetSTFilterDefaultNumberOperator() const { return FNumberOperator; }
  void SetSTFilterDefaultNumberOperator(TSTFilterDefaultOperatorEh value) { FNumberOperator = value; }
  TSTFilterDefaultOperatorEh GetSTFilterDefaultBooleanOperator() const { return FBooleanOperator; }
  void SetSTFilterDefaultBooleanOperator(TSTFilterDefaultOperatorEh value) { FBooleanOperator = value; }
  TSTFilterDefaultOperatorEh GetSTFilterDefaultDateTimeOperator() const { return FDateTimeOperator; }
  void SetSTFilterDefaultDateTimeOperator(TSTFilterDefaultOperatorEh value) { FDateTimeOperator = value; }

  /// Hook dispatchers: the hook when set (it may leave the default to run), else the default.
  virtual void ApplyFilter(TCustomVAZideRu* grid);
  virtual void ApplySorting(TCustomVAZideRu* grid);
  virtual void CellMouseClick(TCustomVAZideRu* grid, TGridCoord cell, TMouseButton button, TShiftState shift, int x,
                              int y);
  /// The defaults hand the grid to the features registered for its dataset's class (the
  /// in-memory table's are; other classes without features are left alone).
  virtual void DefaultApplyFilter(TCustomVAZideRu* grid);
  virtual void DefaultApplySorting(TCustomVAZideRu* grid);
  virtual void DefaultCellMouseClick(TCustomVAZideRu*, TGridCoord, TMouseButton, TShiftState, int, int) {}

  TCenterGridEventEh OnApplyFilter, OnApplySorting;
  TCenterCellMouseEventEh OnCellMouseClick;

  // -- text search, record moving and the find dialog (VAZideRuFind.cpp) --
  /// The features registered for the grid's dataset class search, else LocateDatasetTextEh.
  virtual bool DefaultLocateText(TCustomVAZideRu* grid, const String& fieldName, const String& text,
                                 TLocateTextOptionsEh options, TLocateTextDirectionEh direction,
                                 TLocateTextMatchingEh matching, TLocateTextTreeFindRangeEh treeFindRange);
  /// The features registered for the grid's dataset class move; without any nothing moves (false).
  virtual bool DefaultMoveRecords(TCustomVAZideRu* grid, TBMListEh* bookmarkList, int toRecNo, bool checkOnly);
  /// The search hook when set (it may leave the default to run), else DefaultLocateText.
  virtual bool LocateText(TCustomVAZideRu* grid, const String& fieldName, const String& text,
                          TLocateTextOptionsEh options, TLocateTextDirectionEh direction,
                          TLocateTextMatchingEh matching, TLocateTextTreeFindRangeEh treeFindRange);
  /// Always DefaultMoveRecords: a program replaces record moving by overriding either.
  virtual bool MoveRecords(TCustomVAZideRu* grid, TBMListEh* bookmarkList, int toRecNo, bool checkOnly);
  /// The features' find dialog, else the library's (ExecuteVAZideRuFindDialogProc).
  virtual void ExecuteFindDialog(TCustomVAZideRu* grid, const String& text, const String& columnName, bool modal);
  std::function<bool(TCustomVAZideRu* grid, const String& fieldName, const String& text, TLocateTextOptionsEh options,
                     TLocateTextDirectionEh direction, TLocateTextMatchingEh matching,
                     TLocateTextTreeFindRangeEh treeFindRange, bool& processed)>
      OnLocateText;

  // -- the in-title filter's defaults (VAZideRuSTFilterList.cpp) --
  /// The operator a bare value of a column's filter text takes (by the column's operand type).
  virtual TSTFilterDefaultOperatorEh GetSTFilterDefaultOperator(TCustomVAZideRu* grid, TColumnEh* column,
                                                                TSTOperandTypeEh type);
  /// The list hook when set, else nothing (the grid then fills the list itself).
  virtual void FillSTFilterListValues(TCustomVAZideRu* grid, TColumnEh* column, TStrings* items, bool& processed);
  void DefaultFillSTFilterListValues(TCustomVAZideRu* grid, TColumnEh* column, TStrings* items);
  /// Sort entries (with automatic sort marking and a title button), clear, apply (unless the
  /// filter applies instantly), condition, all, not empties, empties.
  virtual void DefaultFillSTFilterListCommandValues(TCustomVAZideRu* grid, TColumnEh* column, TStrings* items);
  /// The column's values: from the dataset's features object, else the standard fill.
  virtual void DefaultFillSTFilterListDataValues(TCustomVAZideRu* grid, TColumnEh* column, TStrings* items);
  std::function<void(TCustomVAZideRu* grid, TColumnEh* column, TStrings* items, bool& processed)>
      OnFillSTFilterListValues;

  /// A press on a grid's indicator title cell (X, Y relative to the cell): the hook when set,
  /// else the default, which is the grid's own IndicatorTitleMouseDown.
  virtual void IndicatorTitleMouseDown(TCustomVAZideRu* grid, TGridCoord cell, TMouseButton button, TShiftState shift,
                                       int x, int y);
  virtual void DefaultIndicatorTitleMouseDown(TCustomVAZideRu* grid, TGridCoord cell, TMouseButton button,
                                              TShiftState shift, int x, int y);
  /// The indicator title menu: the hook when set, else the shared menu with the standard entries
  /// the menu-items set enables and a copy of the grid's IndicatorTitle.DropdownMenu.
  virtual void BuildIndicatorTitleMenu(TCustomVAZideRu* grid, TPopupMenu*& popupMenu);
  virtual void DefaultBuildIndicatorTitleMenu(TCustomVAZideRu* grid, TPopupMenu*& popupMenu);
  TCenterCellMouseEventEh OnIndicatorTitleMouseDown;
  std::function<void(TCustomVAZideRu* grid, TPopupMenu*& popupMenu, bool& processed)> OnBuildIndicatorTitleMenu;

private:
  std::vector<TCustomVAZideRu*> FGrids;
  bool FCloseUpApply = false;
  TIndicatorMenuItemsEh FMenuItems{imiVisibleColumnsEh, imiCutEh, imiCopyEh, imiPasteEh, imiDeleteEh, imiSelectAllEh};
  TSTFilterDefaultOperatorEh FStringOperator = fdoAuto, FNumberOperator = fdoAuto, FBooleanOperator = fdoAuto,
                             FDateTimeOperator = fdoAuto;
  bool FExtendedScrolling = true;
};

/// An entry of the indicator title menu's visible-columns submenu: clicking it shows or hides its
/// column, but never hides the last visible one.
class TColumnEhMenuItem : public TMenuItem {
public:
  explicit TColumnEhMenuItem(TComponent* aOwner) : TMenuItem(aOwner) {}
  TColumnEh* GetColumn() const { return FColumn; }
  void SetColumn(TColumnEh* value) { FColumn = value; }
  void Click() override;

private:
  TColumnEh* FColumn = nullptr;
};

/// A standard entry of the indicator title menu: clicking it runs its action on its grid.
class TVAZideRuMenuItem : public TMenuItem {
public:
  /// The action kinds; kNoAction is the visible-columns entry, which only holds its submenu.
  static constexpr int kNoAction = 0, kCutAction = 1, kCopyAction = 2, kPasteAction = 3, kDeleteAction = 4,
                       kSelectAllAction = 5;
  explicit TVAZideRuMenuItem(TComponent* aOwner) : TMenuItem(aOwner) {}
  int GetActionKind() const { return FActionKind; }
  void SetActionKind(int value) { FActionKind = value; }
  TCustomVAZideRu* GetGrid() const { return FGrid; }
  void SetGrid(TCustomVAZideRu* value) { FGrid = value; }
  void Click() override;

private:
  int FActionKind = kNoAction;
  TCustomVAZideRu* FGrid = nullptr;
};

/// The six standard entries of the indicator title menu, made on first use (owned by the screen
/// object) and reused by every grid's menu.
extern TVAZideRuMenuItem* VAZideRuVisibleColumnsIndicatorMenuItem;
extern TVAZideRuMenuItem* VAZideRuCutIndicatorMenuItem;
extern TVAZideRuMenuItem* VAZideRuCopyIndicatorMenuItem;
extern TVAZideRuMenuItem* VAZideRuPasteIndicatorMenuItem;
extern TVAZideRuMenuItem* VAZideRuDeleteIndicatorMenuItem;
extern TVAZideRuMenuItem* VAZideRuSelectAllIndicatorMenuItem;

/// The value part of a filter list: the column's distinct values (from its filter's list
/// source, else from the in-memory table), offered only as far as the other columns' conditions
/// leave them; key-list values are shown as their pick-list texts.
void StandardFillSTFilterListDataValues(TCustomVAZideRu* grid, TColumnEh* column, TStrings* items);

/// The current default style and centre; the setters return the previous ones.
TVAZideRuStyle* VAZideRuDefaultStyle();
TVAZideRuStyle* SetVAZideRuDefaultStyle(TVAZideRuStyle* style);
TVAZideRuCenter* VAZideRuCenter();
TVAZideRuCenter* SetVAZideRuCenter(TVAZideRuCenter* center);
/// Per channel: Color1 + round((Color2 - Color1) / 255 x Weight), clamped to 0..255.
TColor ApproximateColor(TColor color1, TColor color2, double weight);
/// The lookup field names key fields and every one of them can be modified (a lookup choice
/// can be written into the record).
bool LookupKeyFieldsModifiable(TField* lookupField);

// Keyboard settings and colours of grid features (set by the unit's start-up).
extern TShortCut VAZideRuInplaceSearchKey;
extern TShortCut VAZideRuInplaceSearchNextKey;
extern TShortCut VAZideRuInplaceSearchPriorKey;
extern int VAZideRuInplaceSearchTimeOut;
extern TColor VAZideRuInplaceSearchColor;
/// GetMouseHitCellState: the point is on a title cell's in-title filter button.
inline constexpr int kMouseHitFilterButtonEh = 8;
extern TColor VAZideRuInplaceSearchTextColor;
extern TShortCut VAZideRuSetValueFromPrevRecordKey;
extern TShortCut VAZideRuFindDialogKey;
extern TShortCut VAZideRuShowInTitleFilterBox;
extern bool VAZideRuDebugDraw;

/// The grid unit's start-up (style, centre, sort-index font, cursors, shortcuts); idempotent.
/// Raises EOutOfResources "Cannot load cursor resource" when a cursor resource is missing.
void InitVAZideRuUnit();
/// The three cursors of the grid unit (valid after InitVAZideRuUnit).
TCursor VAZideRuDownCursor();
TCursor VAZideRuRightCursor();
TCursor VAZideRuLeftCursor();
/// The font of sort-index numbers: Arial, one pixel less than the sort marker is high.
TFont* SortMarkerFont();
/// The indicator images shared by all grids: 0 current row, 1 editing, 2 inserting, 3 selected
/// row, 4 current selected row, 5 white arrow, 6 the in-place search mark.
TImageList* VAZideRuIndicators();
/// The sort-marker images: 0 down, 1 up, 2 drop-down sign, 3 down and 4 up for list entries.
TImageList* VAZideRuSortMarkerImages();
/// Rebuilds the in-place search mark in VAZideRuInplaceSearchColor (call after changing it).
void RecreateInplaceSearchIndicator();

/// True when the screen shows the colour as it is; text over any other colour is drawn
/// off-screen first, since a palette screen would dither it.
bool IsPureColor(TColor c);
/// The unit's one off-screen bitmap, grown to at least Width x Height (it never shrinks).
TBitmap* SharedDrawBitmap(int width, int height);
/// The part of `r` that a picture painted off-screen for `canvas` covers: all of it, unless it is
/// larger than a window can be; then only the part the canvas shows.
TRect OffScreenPart(TCanvas* canvas, const TRect& r);
/// Writes text into a cell rectangle with the grid's DrawText flags; see the cell painter.
void WriteTextEh(TCanvas* aCanvas, TRect aRect, bool fillRect, int dx, int dy, const String& text,
                 TAlignment alignment, TTextLayout layout, bool wordWrap, bool endEllipsis, int leftMargin,
                 int rightMargin, bool rightToLeft);
/// One line of text on the brush's colour, clipped to the cell: left at DX, right 3 pixels off
/// the edge, or centred; DY from the top.
void WriteTextOpaque(TCanvas* aCanvas, const TRect& aRect, int dx, int dy, TAlignment alignment, const String& text);
/// Text shortened with a trailing "..." until it fits MaxWidth.
String FitTextWithEllipsis(const String& text, TCanvas* canvas, int maxWidth);
/// Draws an image of a list (or a bitmap) aligned in a cell and clipped to it.
void DrawImageClipped(TCustomImageList* images, TBitmap* bitmap, TCanvas* aCanvas, TAlignment alignment, int dx,
                      int imageIndex, const TRect& aRect);
/// Measures Text in a cell of CellWidth less Margin and 2; true when it does not fit.
bool TextNotFitsCellEh(TCanvas* canvas, const String& text, int cellWidth, int cellHeight, int margin, bool wordWrap,
                       int& textWidth, int& textHeight);

/// The hint window of the grid's tool tips: the tool-tip font comes as the hint's data.
class TToolTipsWindow : public THintWindow {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TToolTipsWindow(TComponent* aOwner) : THintWindow(aOwner) {}
  TRect CalcHintRectData(int maxWidth, const String& aHint, void* data) override;
  void ActivateHintData(const TRect& rect, const String& aHint, void* data) override;
};

// ---- mouse auto-scroll (VAZideRuSizing.cpp) ----

/// Timer 1 drives auto-scroll and drags; no interval is shorter than this (ms), so a mouse far
/// outside the grid never makes the timer fire back to back.
constexpr int kMinTimerIntervalEh = 10;

// ---- data-row moving (VAZideRuRowMoving.cpp) ----

/// What the grid is doing with the mouse.
enum TVAZideRuState {
  dgsNormal, dgsRowSelecting, dgsColSelecting, dgsRectSelecting, dgsPosTracing, dgsTitleDown, dgsColSizing,
  dgsRowMoving, dgsTitleFilterButtonDown, dgsGroupPanelTitleMoving, dgsGroupPanelTitleDown
};
/// Asked to move the records of a bookmark list before record number ToRecNo (at a tree level);
/// answers whether they were (or, with CheckOnly, could be) moved.
using TGridMoveRecordsEventEh =
    std::function<bool(TObject* sender, TBMListEh* bookmarkList, int toRecNo, int treeLevel, bool checkOnly)>;

// ---- layout storage: restore choices and the storage interceptors (VAZideRuLayoutStorage*.cpp) ----
#include "grid/base/PropFilerEh.h"
class TCustomIniFile;
class TRegIniFile;
enum TColumnEhRestoreParam {
  crpColIndexEh, crpColWidthsEh, crpSortMarkerEh, crpColVisibleEh, crpDropDownRowsEh, crpDropDownWidthEh,
  crpRowPanelColPlacementEh
};
using TColumnEhRestoreParams = TSet<TColumnEhRestoreParam>;
enum TVAZideRuRestoreParam {
  grpColIndexEh, grpColWidthsEh, grpSortMarkerEh, grpColVisibleEh, grpRowHeightEh, grpDropDownRowsEh,
  grpDropDownWidthEh, grpRowPanelColPlacementEh
};
using TVAZideRuRestoreParams = TSet<TVAZideRuRestoreParam>;
/// Every element of a variant array quoted and joined by commas; any other value as its text.
String QuotedValueList(const Variant& value);
/// Registers the column and column-collection interceptors (done once at unit start-up).
void RegisterVAZideRuLayoutInterceptors();

/// Stands in for a column when widths are read from storage: with automatic fitting the
/// stored width becomes the column's base width for the fitting.
class TColumnEhPropertyInterceptor : public TStoragePropertyInterceptor {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(int Width READ GetWidth WRITE SetWidth)
public:
  explicit TColumnEhPropertyInterceptor(TPersistent* target) : TStoragePropertyInterceptor(target) {}
  int GetWidth() const;
  void SetWidth(int value);
};

/// Stands in for a column collection: ColumnsIndex is the column order as quoted field names.
class TColumnsEhPropertyInterceptor : public TStoragePropertyInterceptor {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String ColumnsIndex READ GetColumnsIndex WRITE SetColumnsIndex)
public:
  explicit TColumnsEhPropertyInterceptor(TPersistent* target) : TStoragePropertyInterceptor(target) {}
  String GetColumnsIndex() const;
  void SetColumnsIndex(const String& value);
  /// The text last written to ColumnsIndex.
  String GetStoredColumnsIndex() const { return FColumnsIndex; }

private:
  String FColumnsIndex;
};

// ---- the grid ----

class TCustomVAZideRu : public TCustomGridEh, public IMTEventReceiverEh, public IInplaceEditHolderEh {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TCustomVAZideRu(TComponent* aOwner);
  TCustomVAZideRu(TComponent* aOwner, int dummy);
  ~TCustomVAZideRu() override;

  // -- properties --
  TVAZideRuAllowedOperations GetAllowedOperations() const { return FAllowedOperations; }
  void SetAllowedOperations(TVAZideRuAllowedOperations value) { FAllowedOperations = value; }
  TVAZideRuAllowedSelections GetAllowedSelections() const { return FAllowedSelections; }
  /// A current selection whose kind is no longer allowed is cleared.
  void SetAllowedSelections(TVAZideRuAllowedSelections value);
  bool GetAutoFitColWidths() const { return FAutoFitColWidths; }
  void WriteAutoFitColWidths(bool value);
  TColumnDefValuesEh* GetColumnDefValues() const { return FColumnDefValues.get(); }
  void SetColumnDefValues(TColumnDefValuesEh* value) { FColumnDefValues->Assign(value); }
  TDBGridColumnsEh* GetColumns() const { return FColumns.get(); }
  void SetColumns(TDBGridColumnsEh* value) { FColumns->Assign(value); }
  int GetContraColCount() const { return FContraColCountSetting; }
  void SetContraColCount(int value);
  TVAZideRuDataGroupsEh* GetDataGrouping() const { return FDataGrouping.get(); }
  void SetDataGrouping(TVAZideRuDataGroupsEh* value) { FDataGrouping->Assign(value); }
  TDataSource* GetDataSource() const { return FDataLink->GetDataSource(); }
  void SetDataSource(TDataSource* value);
  bool GetDrawGraphicData() const { return FDrawGraphicData; }
  void SetDrawGraphicData(bool value);
  bool GetDrawMemoText() const { return FDrawMemoText; }
  void SetDrawMemoText(bool value);
  /// Whether the field's cells show and edit its whole text: a memo, narrow or wide (a SQLite
  /// text column of no or a long length is a wide one), or a character large object, under
  /// DrawMemoText. Other large objects show their kind and take no typing.
  bool ShowsMemoText(const TField* field) const {
    if (!FDrawMemoText || !field) return false;
    const TFieldType type = field->GetDataType();
    return type == ftMemo || type == ftWideMemo || type == ftOraClob;
  }
  TVAZideRuEditActions GetEditActions() const { return FEditActions; }
  void SetEditActions(TVAZideRuEditActions value) { FEditActions = value; }
  TEditButtonsShowOptionsEh GetEditButtonsShowOptions() const { return FEditButtonsShowOptions; }
  void SetEditButtonsShowOptions(TEditButtonsShowOptionsEh value);
  TColor GetEvenRowColor() const { return FEvenRowColor; }
  void SetEvenRowColor(TColor value);
  TColor GetOddRowColor() const { return FOddRowColor; }
  void SetOddRowColor(TColor value);
  TColor GetFooterColor() const { return FFooterColor; }
  void SetFooterColor(TColor value);
  TFont* GetFooterFont() const { return FFooterFont.get(); }
  void SetFooterFont(TFont* value) { FFooterFont->Assign(value); }
  int GetFooterRowCount() const { return FFooterRowCount; }
  void SetFooterRowCount(int value);
  int GetFrozenCols() const { return FFrozenCols; }
  void SetFrozenCols(int value);
  TVAZideRuScrollBar* GetHorzScrollBar() const { return FHorzScrollBar.get(); }
  void SetHorzScrollBar(TVAZideRuScrollBar* value) { FHorzScrollBar->Assign(value); }
  TVAZideRuScrollBar* GetVertScrollBar() const { return FVertScrollBar.get(); }
  void SetVertScrollBar(TVAZideRuScrollBar* value) { FVertScrollBar->Assign(value); }
  TVAZideRuIndicatorTitle* GetIndicatorTitle() const { return FIndicatorTitle.get(); }
  void SetIndicatorTitle(TVAZideRuIndicatorTitle* value) { FIndicatorTitle->Assign(value); }
  int GetMinAutoFitWidth() const { return FMinAutoFitWidth; }
  void SetMinAutoFitWidth(int value);
  TDBGridOptions GetOptions() const { return FOptions; }
  void SetOptions(TDBGridOptions value);
  TVAZideRuOptions GetOptionsEh() const { return FOptionsEh; }
  void SetOptionsEh(TVAZideRuOptions value);
  bool GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);
  TRowDetailPanelEh* GetRowDetailPanel() const { return FRowDetailPanel.get(); }
  void SetRowDetailPanel(TRowDetailPanelEh* value) { FRowDetailPanel->Assign(value); }
  TRowDetailPanelControlEh* GetRowDetailPanelControl() const { return FRowDetailPanelControl; }
  int GetRowHeight() const { return FRowHeight; }
  void SetRowHeight(int value);
  int GetRowLines() const { return FRowLines; }
  void SetRowLines(int value);
  TGridRowPanelEh* GetRowPanel() const { return FRowPanel.get(); }
  void SetRowPanel(TGridRowPanelEh* value) { FRowPanel->Assign(value); }
  bool GetRowSizingAllowed() const { return FRowSizingAllowed; }
  void SetRowSizingAllowed(bool value);
  bool GetSortLocal() const { return FSortLocal; }
  void SetSortLocal(bool value) { FSortLocal = value; }
  TSTVAZideRuFilter* GetSTFilter() const { return FSTFilter.get(); }
  void SetSTFilter(TSTVAZideRuFilter* value) { FSTFilter->Assign(value); }
  TVAZideRuSumList* GetSumList() const { return FSumList.get(); }
  void SetSumList(TVAZideRuSumList* value) { FSumList->Assign(value); }
  TFont* GetTitleFont() const { return FTitleFont.get(); }
  void SetTitleFont(TFont* value) { FTitleFont->Assign(value); }
  int GetTitleHeight() const { return FTitleHeight; }
  void SetTitleHeight(int value);
  int GetTitleLines() const { return FTitleLines; }
  void SetTitleLines(int value);
  TCustomImageList* GetTitleImages() const { return FTitleImages; }
  void SetTitleImages(TCustomImageList* value);
  bool GetUseMultiTitle() const { return FUseMultiTitle; }
  void SetUseMultiTitle(bool value);
  int GetVTitleMargin() const { return FVTitleMargin; }
  void SetVTitleMargin(int value);
  int GetHTitleMargin() const { return FHTitleMargin; }
  void SetHTitleMargin(int value);
  /// Forms are stored here without an ancestor to compare with.
  Q_INVOKABLE bool IsColumnsStored() const { return IsColumnsStoredAgainst(nullptr); }
  /// The columns are written when customised and there is no ancestor, or when they stand
  /// otherwise in the ancestor (customised or not, or other columns).
  bool IsColumnsStoredAgainst(const TCustomVAZideRu* ancestor) const;
  Q_INVOKABLE bool IsEvenRowColorStored() const { return FEvenRowColorAssigned; }
  Q_INVOKABLE bool IsOddRowColorStored() const { return FOddRowColorAssigned; }

  // -- state readers --
  TGridDataLinkEh* GetDataLink() const { return FDataLink.get(); }
  TColumnsEhList* GetVisibleColumns() const { return FVisibleColumns.get(); }
  TColumnsEhList* GetSortMarkedColumns() const { return FSortMarkedColumns.get(); }
  TVAZideRuSelection* GetSelection() const { return FSelection.get(); }
  TBookmarkListEh* GetBookmarkList() const { return FBookmarkList.get(); }
  THeadTreeNode* GetHeadTreeRoot() const { return FHeadTree.get(); }
  /// Clears the painted mark of every title tree node before the titles are painted.
  void ClearPainted();
  TColCellParamsEh* GetCellParams() const { return FColCellParams.get(); }
  int GetIndicatorOffset() const { return FIndicatorOffset; }
  int GetDefaultDataRowHeight() const { return FStdDefaultRowHeight; }
  int GetTitleRowHeight() const { return FTitleRowHeight; }
  int GetEditButtonWidth() const { return FEditButtonWidth; }
  int GetEditButtonHeight() const { return FEditButtonHeight; }
  int GetTitleTextExtraHeight() const { return FTitleTextExtraHeight; }
  int GetIndicatorWidth() const { return FIndicatorWidth; }
  int GetLayoutLockCount() const { return FLayoutLock; }
  int GetUpdateLockCount() const { return FUpdateLock; }
  bool GetInLayout() const { return FLayoutLock > 0; }
  /// A deferred relayout is queued for the window.
  bool GetLayoutMessagePending() { return PeekMessage(WM_DEFERLAYOUTEH, WM_DEFERLAYOUTEH, false); }
  bool GetMultiLineRows() const { return FMultiLineRows; }
  bool GetAllDataRowHeightsNeedRecompute() const { return FAllDataRowHeightsNeedRecompute; }
  int GetLastVisibleRawColumn() const { return FLastVisibleRawColumn; }
  String GetGridEditText() const { return FEditText; }
  Variant GetGridEditValue() const { return FEditValue; }
  void SetGridEditValue(const Variant& value) { FEditValue = value; }
  bool GetLinkLayoutRunning() const { return FInLinkLayout; }
  bool IsLoading() const { return InState(csLoading); }
  bool IsDestroying() const { return InState(csDestroying); }

  // -- update and layout locking --
  void BeginUpdate();
  void EndUpdate();
  void BeginLayout();
  void EndLayout();
  void CancelLayout();
  bool AcquireLayoutLock();
  void DeferLayout();
  virtual void LayoutChanged();
  /// Runs the relayout (only EndLayout at the outermost level calls it).
  void InternalLayout();
  /// The steps of InternalLayout, in its order: default columns after stored ones dropped, the
  /// field map defined again, default columns matched to the mapped fields, columns placed in the
  /// row panel, the base grid's column counts with the frozen area, the data and title row heights,
  /// the row count with the left column kept in row-select mode.
  void DropDefaultColumnsAfterStored();
  void RemapFields();
  void DropColumnsOffFieldMap();
  void AddColumnsForFieldMap();
  void LayoutRowPanelColumns();
  void LayoutColumnCounts();
  void LayoutDataRowHeight(TCanvas* cv, int titleExtra);
  int MeasureTitleRowHeight(TCanvas* cv, int titleExtra);
  void LayoutTitleRowHeight(TCanvas* cv);
  void UpdateRowCountKeepingLeftCol();
  /// A row panel whose cells reach past the client area, in a grid that shows it without a
  /// horizontal scroll bar, is placed narrowed to the client area as auto-fit scales a panel,
  /// while the columns keep their widths: otherwise its right-hand cells would be cut off and
  /// out of reach. True when the panel was narrowed.
  bool FitRowPanelWithoutScrollBar();

  // -- columns, rows and fields --
  int RawToDataColumn(int aCol) const;
  int DataToRawColumn(int aCol) const;
  /// Whether the data column lies in the contra band pinned to the right edge, where the current
  /// cell never goes.
  bool IsContraDataColumn(int dataCol) const { return DataToRawColumn(dataCol) >= TCustomGridEh::GetColCount(); }
  /// The tallest window a desktop makes: X11 keeps a window's size in 16-bit coordinates (and
  /// the toolkit's X11 layer bounds every window to it). A grid's record buffers stop at the
  /// rows of that height.
  static constexpr int kTallestWindow = 32767;
  int DataRowCount() const { return GetRowCount() - GetTopDataOffset(); }
  void SetRowCount(int value);
  void SetCol(int value);
  bool ValidFieldIndex(int colIndex) const { return FDataLink->GetMappedIndex(colIndex) >= 0; }
  TField* GetSelectedField() const;
  void SetSelectedField(TField* value);
  int GetSelectedIndex() const;
  void SetSelectedIndex(int value);
  TColumnEh* GetCurrentColumn() const;
  void SaveBookmark();
  void RestoreBookmark();
  bool CanEditModifyColumn(int index);
  virtual bool CanEditModifyText();
  /// Writes the grid's edit text into the current field through the current column.
  void UpdateData();
  void SetGridEditText(const String& value) { FEditText = value; }

  // -- layout --
  virtual int GetTitleRows() const;
  virtual int GetSubTitleRows() const;
  int GetTopDataOffset() const { return GetTitleRows() + GetSubTitleRows(); }
  /// The height of each sub-title row: the default data row height.
  int GetSubTitleRowHeights() const { return FStdDefaultRowHeight; }
  /// The data rows the window shows: the foundation's visible row count.
  int VisibleDataRowCount() { return GetVisibleRowCount(); }
  /// The foundation's options as they apply now: its own at run time; while designing only
  /// column sizing, with column moving (and in row-panel mode row sizing) once the columns are
  /// customised.
  TGridOptions EffectiveGridOptions() const;
  virtual bool IndicatorColVisible() const;
  virtual bool IsUseMultiTitle() const;
  int CalcIndicatorColWidth();
  int CalcStdDefaultRowHeight();
  virtual void SetColumnAttributes();
  TRect DataRect();
  TGridRect DataBox();
  int ColWidthToCellWidth(TColumnEh* column, int width) const;
  int CellWidthToColWidth(TColumnEh* column, int width) const;
  int GetExtraFirstColumnWidth() const { return FExtraFirstColumnWidth; }
  THeadTreeNode* GetColumnTitleNode(int index) const;
  int SetChildTreeHeight(THeadTreeNode* node);

  // -- the memory-table view --
  void CheckIMemTable();
  bool MemTableSupport() const { return FIntMemTable != nullptr; }
  bool ViewScroll() const { return FIntMemTable != nullptr; }
  IMemTableEh* GetMemTable() const { return FIntMemTable; }
  bool GetMemTableSwitch() const { return FMemTableSwitch; }
  void SetMemTableSwitch(bool value) { FMemTableSwitch = value; CheckIMemTable(); }
  void MTViewDataEvent(int rowNum, TMTViewEventTypeEh event, int oldRowNum) override;
  void MTUpdateRowCount();
  void MTScroll(int distance);
  /// Reloads a shown editor when the current cell's edit text changed under it, as a change of
  /// the record makes it.
  void InvalidateEditorOnTextChange();
  void FetchRecordsInView();
  void MTUpdateTopRow();
  int SafeMoveTop(int aRow, bool onlyCalc);
  void MTWMVScroll(TWMVScroll& message);
  void MTUpdateVertScrollBar();
  void InstantReadRecordEnter(int dataRowNum);
  void InstantReadRecordLeave();
  int InstantReadRecordCount();
  bool IsCurrentRow(int dataRowNum);
  int DataRowToRecNo(int dataRowNum);
  virtual int CalcRowForCurRecordHeight();
  virtual int CalcRowDataRowHeight(int dataRowNum);
  virtual void UpdateDataRowHeight(int dataRowNum);
  virtual void UpdateAllGridDataRowHeights();
  virtual void UpdateAllDataRowHeights();
  virtual void DataGroupsVisibleChanged();
  void Paint() override;
  /// Whether any row may differ from the default data row height (automatic row heights,
  /// a row-height handler, a row detail panel or grouping); when none can, no row is measured.
  bool RowsMayDifferInHeight() const;

  // -- repainting what a record change touched (VAZideRuRepaint.cpp) --
  /// Whether a record's row can be repainted on its own: grouped rows and tree lists draw a
  /// record together with its neighbours' group captions and tree lines.
  bool CanRepaintRecordRowsOnly() const;
  /// A visible column hides duplicates: a row's look then depends on the rows above and below.
  bool RowsShowNeighbours() const;
  /// The footer shows values that follow the records (sums, counts, the current record's
  /// field, or whatever a footer handler draws).
  bool FooterShowsRecords() const;
  /// The grid row of the dataset's current record, -1 when there is none.
  int CurrentRecordRow();
  /// Repaints the grid row of one changed record, with the rows that compare with it.
  void InvalidateRecordRow(int row);
  /// Repaints every row from grid row Row down to the bottom of the window (rows below an
  /// insert or a delete move).
  void InvalidateRowsFrom(int row);
  /// Repaints the footer when it shows values that follow the records.
  void InvalidateRecordFooter();
  /// The row events since the last DataChanged repainted all they changed, and clears that.
  bool TakeRowEventsRepainted();
  /// Grid row Row is the current record's, in edit and shown from its edit buffer by cells that
  /// show only their own field: entering the edit copies what the row shows, each field change
  /// repaints its cells, and posting stores what the row shows, so neither repaints the row.
  bool RowShowsItsEdit(int row);

  // -- following the dataset --
  virtual void LinkActive(bool value);
  virtual void DataChanged();
  virtual void Scroll(int distance);
  virtual void UpdateActive();
  virtual void UpdateRowCount();
  virtual void UpdateScrollBar();
  virtual void RecordChanged(TField* field);
  virtual void EditingChanged();
  /// Repaints the current row's indicator when the dataset state it shows is not the state now.
  void InvalidateIndicatorIfChanged();
  /// The indicator's look left to check after a state change is checked as the grid paints.
  void PaintPassStarting() override;
  virtual bool AcquireFocus();
  virtual bool CanEditorMode();
  virtual bool DeletePrompt();
  virtual void CellClick(TColumnEh* column);
  virtual void TitleClick(TColumnEh* column);
  virtual void ColEnter();
  virtual void ColExit();
  virtual void DefineFieldMap();
  virtual TDBGridColumnsEh* CreateColumns();
  virtual TColumnDefValuesEh* CreateColumnDefValues();
  virtual TVAZideRuScrollBar* CreateScrollBar(TScrollBarKind kind);
  virtual bool ExtendedScrolling();
  virtual void DoSortMarkingChanged();
  virtual bool CheckTitleButton(int aCol, bool& enabled);
  virtual void DoTitleClick(int aCol, TColumnEh* column);
  /// Fills the field list the columns collection builds its columns from.
  virtual void GetDatasetFieldList(std::vector<TField*>& fieldList);
  /// The grid's sort-marked columns rebuilt from the titles: those with a SortIndex above 0, in
  /// the order of their indexes.
  void SetSortMarkedColumns();
  /// Vertical scroll-bar values last given to the window: min, max, page, position.
  struct TVertBarState {
    int Min = 0, Max = 0, Page = 0, Pos = 0;
  };
  TVertBarState GetVertBarState() const { return FVertBar; }
  // -- data-row moving (VAZideRuRowMoving.cpp) --
  /// May a row drag start at the mouse point (the indicator of a data row, over a selected row
  /// when records can be selected, no modifier held); unless CheckOnly, starts it.
  virtual bool CheckBeginRowMoving(int x, int y, bool checkOnly);
  virtual bool BeginDataRowDrag(int& fromRow, int& toRow, const TPoint& mousePt);
  /// Ends the drag; when accepted and the target differs, moves the rows.
  virtual void EndRowMoving(int x, int y, bool accept);
  /// Follows the mouse during the drag: scrolls at the edges and moves the drop line where the
  /// dataset agrees to take the rows.
  virtual void MoveDataRowAndScroll(int x, int y, int row, const TPoint& mousePt);
  /// Left end of the drop line and the tree level of the drop.
  virtual int CalcLeftMoveLine(int row, const TPoint& mousePt, int& level);
  void DrawDataRowMove(int left, int right);
  void HideDataRowMove();
  /// Moves the selected records, or the record the drag started on when none is selected.
  virtual bool MoveSelectedDataRows(int toDataRow, int treeLevel, bool checkOnly);
  virtual bool MoveDataRows(TBMListEh* bookmarkList, int toDataRow, int treeLevel, bool checkOnly);
  bool DefaultMoveDataRows(TBMListEh* bookmarkList, int toRecNo, int treeLevel, bool checkOnly);
  virtual bool IsFindDialogShowAsModal() { return true; }
  // -- find dialog and text search (VAZideRuFind.cpp) --
  /// Opens the find dialog for this grid (through its dataset's features when registered).
  /// The grid's find-dialog key calls ExecuteFindDialog("", "", IsFindDialogShowAsModal()).
  virtual void ExecuteFindDialog(const String& text, const String& columnName, bool modal);
  /// Searches the records for a text: the dataset's features when registered, else
  /// LocateDatasetTextEh.
  virtual bool LocateText(const String& fieldName, const String& text, TLocateTextOptionsEh options,
                          TLocateTextDirectionEh direction, TLocateTextMatchingEh matching,
                          TLocateTextTreeFindRangeEh treeFindRange);
  /// Paints through an off-screen bitmap: a memory-table tree with row lines, an active row
  /// panel, or multi-level titles.
  virtual bool NeedBufferedPaint();
  TVAZideRuState GetVAZideRuState() const { return FVAZideRuState; }
  int GetMoveToRow() const { return FMoveToRow; }
  int GetMoveToLevel() const { return FMoveToLevel; }
  bool GetMoveLineShown() const { return FMoveLineShown; }
  TGridMoveRecordsEventEh OnMoveRecords;

  // -- dragging the selection (VAZideRuSelectionDrag.cpp) --
  /// With DragMode dmAutomatic a left press on a cell of the selection may start dragging the
  /// selection; the grid switches DragMode to dmManual while it handles each left press.
  void WndProc(TMessage& message) override;
  /// The press marked a possible selection drag: the next move drags the selection.
  bool GetPossibleSelectionDrag() const { return FPossibleSelectionDrag; }
  /// A drag of the selection carries it in the formats Copy puts on the clipboard.
  void DoStartDrag(TDragObject& dragObject) override;

  // -- mouse (VAZideRuMouse.cpp) --
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
  bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;
  /// Releasing Ctrl ends a multi-column sort marking made with Ctrl+title clicks.
  void KeyUp(WORD& key, TShiftState shift) override;
  virtual void MouseDownInDataRowPanel(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseDownInDataCell(TMouseButton button, TShiftState shift, int x, int y, TColumnEh* column,
                                   const TRect& cellRect);
  virtual void MouseDownInTitleRowPanel(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseDownInTitleCell(TMouseButton button, TShiftState shift, int x, int y, TColumnEh* column);
  virtual void MouseUpInDataRowPanel(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseUpInDataCell(TMouseButton button, TShiftState shift, int x, int y, TColumnEh* column);
  /// Group rows: a press on a group row's sign opens or closes the group (with Ctrl every group
  /// of its level), a press elsewhere on it makes the row current.
  virtual bool MouseDownInGroupDataCell(TMouseButton button, TShiftState shift, int x, int y);
  /// The rectangle of a group row: from the first scrollable column as if unscrolled to the
  /// right end of the last column (unmirrored in right-to-left mode).
  TRect CalcRectForGroupCell(int aRow);
  /// Width the first visible column gains for the group indent: 18 per active level while
  /// grouping works.
  int GroupIndentForLayout();
  /// Grid lines of grouped rows: a group row has only its far right one, a record row none
  /// under its first column's indent.
  void CheckGroupRowBorder(int aCol, int aRow, TGridCellBorderTypeEh borderType, bool& isDraw);
  /// A press in the group panel above the grid: a level button is pressed (a click flips its
  /// sort order, a drag moves it); false outside a visible panel.
  virtual bool MouseDownInOutBoundary(TMouseButton button, TShiftState shift, int x, int y);
  /// The release after a press on a group panel button that did not move it.
  void GroupPanelTitleUp(TMouseButton button, TShiftState shift, int x, int y);
  /// Hot tracking of the panel's buttons and the moves of a title over the panel; true when the
  /// move was the panel's.
  bool GroupPanelMouseMove(TShiftState shift, int x, int y);
  /// A title starts moving over the group panel: the pressed level's button, or a column title
  /// dragged up from the titles (the column move gives way to the panel's).
  virtual void StartGroupPanelTitleMovingMode(TShiftState shift, int x, int y);
  /// The moving title follows the mouse: over the panel the move line shows its place among the
  /// levels; below it, outside row-panel mode, it goes on as a drag of its column.
  void DragGroupPanelTitleMovingMode(TShiftState shift, int x, int y);
  /// Ends the move. With Accept, dropped in the panel: a column from the titles becomes a group
  /// level at the line's place and leaves the grid's columns; a level takes its new place.
  void StopGroupPanelTitleMovingMode(TShiftState shift, int x, int y, bool accept);
  /// The title moving over the panel goes on as a drag of its column among the titles.
  void StartDragOutOfGroupPanel(int x, int y);
  /// Makes the column a group level at InsertIndex among the active levels and hides it.
  void AddGroupLevelForColumn(TColumnEh* column, int insertIndex);
  /// Lays out the level buttons of the group panel.
  void ResetGroupPanel();
  /// Index among the active levels of the panel button at a point, -1 when none.
  int GroupPanelLevelAt(int x, int y);
  /// The title of the active level's column is a button (clicks sort), outside design time.
  bool GroupLevelTitleIsButton(int index);
  /// Where a level dropped at X goes among the active levels, and where its line shows.
  void GetGroupMoveLineInfo(int x, int y, int& insertIndex, int& lineHeight, int& linePos);
  void DrawTopOutBoundaryData(const TRect& aRect) override;
  virtual void DrawTopOutBoundaryGroupCaption(const TRect& aRect, TGridDataGroupLevelEh* level);
  /// A column title dropped into the group panel becomes a group level.
  bool EndColumnDrag(int& origin, int& destination, const TPoint& mousePt) override;
  /// The in-title filter button of a column: false while the in-title filter is not built.
  virtual bool MouseDownInTitleFilterButton(TMouseButton button, TShiftState shift, int x, int y,
                                            TColumnEh* column);
  /// A press (or, with CheckOnly, a release) on the tree area of a row of an in-memory tree:
  /// true when it hit the area; a press on the row's button opens or closes that row's node and
  /// keeps the current record and the top row.
  virtual bool CellTreeElementMouseDown(int x, int y, bool checkOnly);
  /// Hands a click to the grid's centre object.
  void DefaultCellMouseClick(const TGridCoord& cell, TMouseButton button, TShiftState shift, int x,
                             int y) override;
  /// Makes data column DataCol current; with Direction the walk skips hidden columns that way;
  /// with Select the rectangle selection extends to the new cell.
  void MoveCol(int dataCol, int direction, bool select);
  /// Any column hides repeated values.
  bool HaveHideDuplicates() const;
  /// Follows a held title button: it shows pressed while the mouse stays over it.
  void TrackButton(int x, int y);
  void StopTracking();
  /// The column whose title button was pressed (data index), -1 when none.
  int GetPressedDataCol() const { return FPressedDataCol; }
  TGridCoord GetPressedCell() const { return FPressedCell; }
  bool GetTitleButtonTracking() const { return FTracking; }
  /// Whether the point lies on the strip at the bottom of a data column's title that selects
  /// the column (where the column-selection cursor shows).
  bool InColumnSelectionZone(int x, int y);

  // -- sizing, title-cell dragging and auto-scroll (VAZideRuSizing.cpp) --
  void CalcSizingState(int x, int y, TGridState& state, int& index, int& sizingPos, int& sizingOfs,
                       TGridDrawInfoEh& fixedInfo) override;
  virtual void CalcSizingStateForRowPanel(int x, int y, TGridState& state, int& index, int& sizingPos,
                                          int& sizingOfs);
  /// Sizing of a frozen column over the titles: dgsColSizing with its index and position.
  virtual bool CalcFrozenSizingState(int x, int y, int& index, int& sizingPos, int& sizingOfs);
  bool FrozenSizing(int x, int y);
  void DrawSizingLineEx(int width, int height);
  void GetDrawSizingLineBound(TGridDrawInfoEh& drawInfo, int& startPos, int& endPos) override;
  bool CheckForDesigntTimeColMoving(int x, int y);
  /// Widens a row-panel column over the empty space right of it.
  void ExpandCellWidthForEmptySpace(int columnIndex);
  virtual void MouseUpInTitleRowPanel(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseUpInTitleCell(TMouseButton button, TShiftState shift, int x, int y, TColumnEh* column);
  /// The steps of MouseUpInTitleCell: a row-panel column's lines or width sized.
  void EndRowPanelLineSizing(TColumnEh* column, int y, bool onlyThis);
  void EndRowPanelWidthSizing(TColumnEh* column, int x, bool onlyThis);
  void StartRowPanelTitleCellDrag(TShiftState shift, int x, TColumnEh* column, int y);
  void StartRowPanelTitleCellDragBox(TShiftState shift, int x, int y, const TRect& cellRect, TColumnEh* column);
  void GoRowPanelTitleCellDrag(TShiftState shift, int x, int y);
  void StopRowPanelTitleCellDrag(TShiftState shift, int x, int y, bool accept);
  void DrawMoveLineOrTitleCell(bool show);
  /// Scrolls while the mouse holds a selection or a drag outside the data area; on mouse moves
  /// and on timer 1.
  void TimerScroll();
  /// The steps of TimerScroll: a column selection's tick, a row, cell or rectangle selection's.
  void TimerScrollColumnSelection(int x, const TRect& data);
  void TimerScrollSelection(int vertDirection, int horzDirection, int rows);
  /// Starts timer 1, or restarts it when the interval changed; never below kMinTimerIntervalEh.
  void ResetTimer(int interval);
  void StopTimer();
  bool GetAutoScrollTimerActive() const { return FAutoScrollTimerActive; }
  int GetAutoScrollInterval() const { return FAutoScrollInterval; }
  /// An auto-scroll interval: Base - Step x Distance ms, but never below kMinTimerIntervalEh.
  static int AutoScrollInterval(int base, int step, int distance);
  int GetRowPanelDragTargetCol() const { return FDragTargetCol; }
  int GetRowPanelDragTargetLine() const { return FDragTargetLine; }
  TPoint GetDownPoint() const { return FDownPoint; }
  TPoint GetLastMousePoint() const { return FLastMousePoint; }

  // -- scroll bars (VAZideRuScrollBars.cpp) --
  /// Shows or hides the window's own bars as the scroll-bar settings' visibility modes say.
  void ApplyScrollBarModes();
  void UpdateScrollRange() override;
  /// The window always has its own vertical bar; the visibility mode shows or hides it.
  void CreateParams(TCreateParams& params) override;
  /// A grid whose layout depends on its window (a row panel, fitted widths) lays itself out again
  /// once the window exists: the layout run while loading found no window.
  void CreateWnd() override;
  /// The sum list's notifications (values changed, before and after a complete pass).
  void SumListChanged();
  void SumListRecalcAll();
  void SumListAfterRecalcAll();

  // -- editor hooks of the base grid --
  bool CanEditAcceptKey(Char key) override;
  bool CanEditModify() override;
  bool CanEditShow() override;
  String GetEditText(int aCol, int aRow) override;
  void SetEditText(int aCol, int aRow, const String& value) override;
  String GetEditMask(int aCol, int aRow) override;
  int GetEditLimit() override;
  void ShowEditor() override;
  void HideEditor() override;

  // -- painting hooks (bodies in the painting part of the grid) --
  /// The flat grid's own border, drawn on the whole window after the style borders.
  virtual void DrawBorder(TCanvas* windowCanvas);
  virtual void DrawTitleCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState);
  /// The older title painter, kept for programs that override it; the grid never calls it.
  virtual void DrawTitleCellOld(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) {
    DrawTitleCell(aCol, aRow, aRect, aState);
  }
  virtual void DrawIndicatorCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState);
  virtual void DrawFooterCell(int dataCol, int row, const TRect& aRect, TGridDrawState aState);
  virtual void DrawSubTitleCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState);
  /// The text a footer cell shows.
  virtual String GetFooterValue(int row, TColumnEh* column);

  // -- style, centre and data-cell painting --
  TVAZideRuStyle* GetStyle() const { return FStyle; }
  /// Nil falls back to the unit's default style.
  void SetStyle(TVAZideRuStyle* value);
  void RegetDefaultStyle() { SetStyle(nullptr); }
  /// The style changed: relayout.
  virtual void StyleEhChanged() { LayoutChanged(); }
  /// Cleared by a style or centre that goes away.
  void StyleDetached() { FStyle = nullptr; }
  TVAZideRuCenter* GetCenter() const { return FCenter; }
  void SetCenter(TVAZideRuCenter* value);
  void CenterDetached() { FCenter = nullptr; }
  TCellAreaTypeEh GetCellAreaType(int aCol, int aRow, int& areaCol, int& areaRow);
  virtual void DrawDataCell(int aCol, int aRow, int areaCol, int areaRow, TCellAreaTypeEh areaType, TRect aRect,
                            TGridDrawState aState);
  /// Draws one more dotted frame on a data cell where the base grid's frame and the one this
  /// grid wants disagree, so that the two cancel out.
  void MatchBaseFocusFrame(TCanvas* c, const TRect& aRect, TGridDrawState aState);
  /// The default look of a data cell; programs call it from OnAdvDrawDataCell.
  void DefaultDrawColumnDataCell(TGridCoord cell, TGridCoord areaCell, TColumnEh* column, TRect aRect,
                                 TColCellParamsEh& params);
  /// Themes are never enabled: paints nothing and answers false.
  bool CheckFillDataCell(TGridCoord, TGridCoord, TColumnEh*, const TRect&, TColCellParamsEh&) { return false; }
  /// Fills a rectangle of the cell canvas with its brush.
  void FillCellRect(const TRect& aRect);
  /// Titles are never drawn by the visual theme, since themes are never enabled.
  bool DrawTitleByThemes() const { return false; }
  /// False while the grid sizes or moves something with the mouse: hot parts under the mouse
  /// are not shown then.
  bool CanMouseTrackMode() const;
  virtual bool CellHave3DRect(int aCol, int aRow, const TRect& aRect, TGridDrawState aState);
  /// A cell drawn by the visual theme: never here, since themes are never enabled.
  virtual bool IsDrawCellByThemes(int aCol, int aRow, const TRect& aRect, TGridDrawState aState);
  /// Lays the theme's selection over a selected data cell; themes are never enabled.
  virtual void OverlaySelectionByTheme(TGridCoord, TGridCoord, TColumnEh*, const TRect&, TColCellParamsEh&) {}
  virtual bool IsSelectionActive();
  virtual bool HighlightDataCellColor(int dataCol, int dataRow, const String& value, TGridDrawState state,
                                      TColor& aColor, TFont* aFont);
  virtual bool HighlightNoDataCellColor(int aCol, int aRow, int dataCol, int dataRow, TCellAreaTypeEh cellType,
                                        TGridDrawState state, TColor& aColor, TFont* aFont);
  virtual void GetCellParams(TColumnEh* column, TFont* aFont, TColor& background, TGridDrawState state);
  virtual void DrawGraphicCell(TColumnEh* column, const TRect& aRect, TColor color);
  virtual void DrawColumnCell(const TRect& rect, int dataCol, TColumnEh* column, TGridDrawState state);
  virtual void OldDrawDataCell(const TRect& rect, TField* field, TGridDrawState state);
  /// The grid's text writer for all cells (mirrors for right-to-left grids).
  void WriteCellText(TColumnEh* column, TCanvas* aCanvas, TRect aRect, bool fillRect, int dx, int dy,
                     const String& text, TAlignment alignment, TTextLayout layout, bool wordWrap, bool endEllipsis,
                     int leftMargin, int rightMargin);
  void PaintButtonControl(TCanvas* aCanvas, const TRect& aRect, TColor aColor, TDrawButtonControlStyleEh style,
                          int downButton, bool flat, bool hot, bool enabled, TCheckBoxState state);
  /// One in-cell edit button; Transparency in percent blends it onto the cell.
  void PaintInplaceButton(TColumnEh* column, TCanvas* aCanvas, TEditButtonStyleEh style, TRect buttonRect,
                          const TRect& cellRect, int downButton, bool hot, bool flat, bool active, TColor color,
                          TBitmap* glyph, int transparency);
  /// Whether the grid's selection holds data column DataCol of the record read now.
  bool DataCellSelected(int dataCol);
  bool CanHotTackCell(int x, int y) override;
  /// Hot tracking (VAZideRuHotTrack.cpp): in a row panel the hot cell is the panel cell under the
  /// mouse (column index + indicator offset); the leaf band of a multi-level title and the edit
  /// button under the mouse are remembered; the hot rows are repainted under row highlighting.
  void UpdateHotTackInfo(int x, int y) override;
  /// The button of a cell under a point relative to the grid cell (aCol, aRow) (in a row panel
  /// the panel row): 0 the main button (a title's filter button), i + 1 the column's button i,
  /// -1 none.
  int GetEditButtonIndexAt(int aCol, int aRow, int x, int y, TColumnEh* column);
  int GetHotTrackEditButton() const { return FHotTrackEditButton; }
  bool GetHotTrackInTitleLeaf() const { return FHotTrackInTitleLeaf; }
  /// Pen of a 3D cell edge (raised or sunken inner edge; flat grids paint only the top).
  using TCustomGridEh::DrawEdgeEh;
  void DrawEdgeEh(TCanvas* aCanvas, TRect aRect, bool rightEdge, bool leftEdge, bool down, bool selected);
  TGetCellEhParamsEvent OnGetCellParams;
  TVAZideRuAdvDrawColumnDataEvent OnAdvDrawDataCell;

  // -- data grouping (VAZideRuGroupingGrid.cpp, VAZideRuGroupRows.cpp) --
  /// Height of a group row: the level's RowHeight and RowLines, else one line of its font.
  int CalcHeightForGroupNode(TGroupDataTreeNodeEh* node);
  /// The group panel was shown, hidden or its levels changed: the top indent follows.
  void GroupPanelVisibleChanged();
  /// The grouping's tree node of data row DataRow, none without working grouping.
  TGroupDataTreeNodeEh* GroupNodeOfDataRow(int dataRow) const;
  TVAZideRuDataGroupGetGroupRowTextEvent OnDataGroupGetRowText;
  TVAZideRuNotifyEvent OnActiveGroupingStructChanged;
  /// The row of group node Node (or of its visible ancestor) becomes current.
  void SetCurGroupDataNode(TGroupDataTreeNodeEh* node, bool force);
  void CheckSetCurGroupDataNode(TGroupDataTreeNodeEh* node, bool force);
  TGroupDataTreeNodeEh* GetCurGroupDataNode() const;
  /// Moves the current row by Distance rows of the grouped view; answers the rows moved.
  int DataGroupsMoveBy(int distance);
  /// The record row of view row RecViewNo (or its visible group) becomes current.
  void DataGroupsGotoRecordViewNo(int recViewNo, bool force);
  /// Moves the dataset to the record of the current row (a group row: its first record).
  void UpdateDatasetPosFromRowPos();
  virtual void UpdateDatasetPosFromGroupNode(TGroupDataTreeNodeEh*) {}
  /// Insert and append by the grid: an insert while grouping works lands in the current group.
  void DataInsert();
  void DataAppend();
  virtual void DrawGroupDataCell(int aCol, int aRow, int areaCol, int areaRow, TCellAreaTypeEh areaType,
                                 const TRect& aRect, TGridDrawState aState);
  virtual void DrawGroupDataArea(int dataCol, int dataRow, bool has3D, const TRect& aRect, TGridDrawState aState,
                                 int level);
  bool HighlightGroupDataCellColor(int dataCol, int dataRow, const String& text, TGridDrawState state,
                                   TColor& aColor, TFont* aFont);
  TDrawColumnEhCellEvent OnDrawColumnCell;
  TDrawDataCellEvent OnDrawDataCell;

  // -- data hints --
  TVAZideRuDataHintShowEvent OnDataHintShow;
  TVAZideRuHintShowPauseEvent OnHintShowPause;
  /// Fills a data cell's tool tip from its column: the text when it does not fit, else none.
  virtual void DefaultFillDataHintShowInfo(TPoint cursorPos, TGridCoord cell, TVAZideRuDataHintParams& params,
                                           TColumnEh* column);
  /// The font given to the tool-tip window (made on first use).
  TFont* GetToolTipsFont();

  // -- title, indicator and footer painting --
  virtual void DrawTitleCellState(TColumnEh* column, const TRect& aRect, TDBGirdDrawTitleStateEh& titleState,
                                  TGridDrawState aState);
  /// The steps of DrawTitleCellState: the filter button's place taken from the right of the text,
  /// the title's image, the sort marker with its sort index (right: the right edge with the press shift).
  TRect TakeTitleFilterButtonRect(const TRect& aRect, TRect& textRect);
  void DrawTitleImage(TColumnTitleEh* title, const TRect& textRect, int shift, int imageWidth);
  void DrawTitleSortMarker(const TRect& aRect, int right, int shift, const TDBGirdDrawTitleStateEh& ts, bool drawNumber,
                           const String& number, int numberWidth);
  virtual void DrawRowIndicator(int aCol, int aRow, const TRect& aRect, int dx, int dy,
                                TVAZideRuRowIndicatorTypeEh kind);
  virtual void DrawIndicatorDropDownSign(int aCol, int aRow, const TRect& aRect, bool highlighted);
  virtual void DrawFilterSign(const TRect& aRect, bool highlighted);
  /// Whether the column is part of a column or whole-table selection.
  virtual bool CellIsMultiSelected(int aCol, int aRow, int dataCol, const Variant& bookmark);
  /// Raises OnGetFooterParams.
  virtual void GetFooterParams(int dataCol, int row, TColumnEh* column, TFont* aFont, TColor& background,
                               TAlignment& alignment, TGridDrawState aState, String& text);
  /// The compatibility footer painter for applications' own footer drawing.
  void DefaultDrawFooterCell(const TRect& aRect, int dataCol, int row, TColumnEh* column, TGridDrawState aState);
  void InvalidateTitle();
  void InvalidateFooter();
  /// The column whose title button is held down (raw grid column), -1 when none; the mouse
  /// handling sets it while a title button is pressed.
  int GetPressedTitleCol() const { return FPressedTitleCol; }
  void SetPressedTitleCol(int value);
  bool GetIndicatorTitleDown() const { return FIndicatorTitleDown; }
  void SetIndicatorTitleDown(bool value);
  /// A press on the indicator's title cell (X, Y relative to it), reached through the centre:
  /// OnIndicatorTitleMouseDown when assigned, else DefaultIndicatorTitleMouseDown.
  virtual void IndicatorTitleMouseDown(TGridCoord cell, TMouseButton button, TShiftState shift, int x, int y);
  /// With IndicatorTitle.TitleButton the menu drops down under the cell (an empty one only
  /// tracks the pressed button); without it a multi-selecting grid selects everything, or clears
  /// the selection it has.
  virtual void DefaultIndicatorTitleMouseDown(TGridCoord cell, TMouseButton button, TShiftState shift, int x, int y);
  /// The indicator title menu as the centre builds it.
  virtual void DefaultBuildIndicatorTitleMenu(TPopupMenu*& popupMenu);
  TVAZideRuBuildIndicatorTitleMenu OnBuildIndicatorTitleMenu;
  TGridEhCellMouseEvent OnIndicatorTitleMouseDown;
  bool GetInplaceSearching() const { return FInplaceSearching; }
  void SetInplaceSearching(bool value);
  /// Which row the indicator painted as current last.
  int GetIndicatorRow() const { return FIndicatorRow; }
  /// Focused(), asked once a paint while the grid paints (the focus cannot move meanwhile).
  bool FocusedForPaint() const { return FPaintFocused >= 0 ? FPaintFocused == 1 : Focused(); }

  TGetBtnEhParamsEvent OnGetBtnParams;
  TGetFooterParamsEvent OnGetFooterParams;
  TDrawFooterCellEvent OnDrawFooterCell;

  TDataSet* GetDataSet() const;

  // -- row panel: a record as a panel of cells on several lines --
  /// Height of one panel line: the title font's text height plus the cell margins.
  virtual int InRowPanelLineHeight();
  virtual void DrawTitleAsRowPanel(int aCol, int aRow, const TRect& aRect, TGridDrawState aState);
  virtual void DrawDataAsRowPanel(int aCol, int aRow, const TRect& aRect, TGridDrawState aState);
  virtual void DrawFooterAsRowPanel(int dataCol, int row, const TRect& aRect, TGridDrawState aState);
  /// The visible column at a point of the panel (title or data geometry), or nil.
  TColumnEh* GetColumnInRowPanelAtPos(const TPoint& pos, bool titleCells);
  /// The visible column whose cell holds the point, with that cell's rectangle; nil when none.
  TColumnEh* GetCellRectInRowPanelAtPos(const TPoint& pos, TRect& cellRect, bool withLines);
  /// Scrolls horizontally so that the column's data cell is visible.
  void ClampInViewRowPanelCell(int columnIndex);
  /// Makes a column the current cell of the panel.
  void SetColInRowPanel(int columnIndex);
  int GetColInRowPanel() const { return FColInRowPanel; }
  /// Orders the columns collection by panel position (left to right, then top to bottom).
  void ResetTabIndexedColumns();
  /// Width of the group indent in front of a panel's first cells (set by data grouping).
  int GetGroupIndentWidth() const { return FGroupIndentWidth; }
  void SetGroupIndentWidth(int value);
  int GetOriginCol() const { return GetCol(); }
  void SetOriginCol(int value) { TCustomGridEh::SetCol(value); }
  void FocusCell(int aCol, int aRow, bool moveAnchor) override;
  bool IsSmoothHorzScroll() override;
  // A row panel a few pixels wider than the grid, in a grid whose height leaves no room for a
  // scroll bar below the panel, is shown without one (the layout narrows such a panel to the
  // client area, FitRowPanelWithoutScrollBar): the bar would hide the panel's last line. A panel
  // cell wholly out of sight gets the bar.
  bool HorzOverflowNeedsScrollBar(int clientWidth) override;
  bool IsSmoothVertScroll() override;

  // -- row detail panel --
  /// Places, sizes and shows or hides the detail panel control.
  void UpdateRowDetailPanel();
  // -- tree area of an in-memory tree (VAZideRuTree.cpp) --
  /// The dataset is an in-memory table showing its records as a tree.
  bool IsTreeView() const;
  /// Width of the tree boxes of the record being read: 18 pixels per tree level.
  int GetCellTreeElmentsAreaWidth();
  /// Paints the tree boxes of the record being read from the rectangle's start; returns the
  /// edge where the last box ends.
  int DrawTreeArea(TCanvas* canvas, const TRect& aRect, bool continuationOnly, bool erasesRowLine);
  /// The tree area of a data cell of the first visible column, on the grid's colour.
  virtual void DrawCellTreeArea(int dataCol, int dataRow, bool has3D, const TRect& aRect, TGridDrawState aState);
  /// On the row whose detail panel is open: the part below the row's own data height is filled
  /// with the grid's colour, the first column's tree lines and group indent go on there, and
  /// the cell is cut to the data height.
  void CutRowAboveDetailPanel(TColumnEh* column, int aRow, TRect& cellRect);
  /// Keypad *, + and - on a row of an in-memory tree: toggle, open or close the current node.
  void KeyDownInTreeNode(WORD key);
  /// Paints the open/close sign at the left of a cell; returns the strip width (0 when inactive).
  virtual int DrawDetailPanelSign(int aCol, int dataRow, bool has3D, const TRect& aRect, TGridDrawState aState);
  virtual bool CheckMouseDownInRowDetailSign(TMouseButton button, TShiftState shift, int x, int y);
  virtual bool CheckDataCellMouseDownInRowDetailSign(TMouseButton button, TShiftState shift, int x, int y,
                                                     const TRect& cellRect, TColumnEh* column);
  /// Moves the current record; an open detail panel closes first and, when it refuses, nothing moves.
  int MoveBy(int distance);
  /// Asks OnCheckRowHaveDetailPanel whether the current record has a detail panel.
  bool RowHaveDetailPanel();
  /// The editor leaves the sign strip free and stays above an open panel.
  TRect CellEditRect(int aCol, int aRow) override;
  TVAZideRuCheckRowHaveDetailPanelEvent OnCheckRowHaveDetailPanel;
  TVAZideRuRowDetailPanelShowEvent OnRowDetailPanelShow;
  TVAZideRuRowDetailPanelHideEvent OnRowDetailPanelHide;

  // events
  TNotifyEvent OnColEnter, OnColExit, OnColWidthsChanged, OnSortMarkingChanged, OnSumListAfterRecalcAll,
      OnSumListRecalcAll, OnSelectionChanged, OnApplyFilter, OnEditButtonClick;
  TVAZideRuClickEvent OnCellClick, OnTitleClick;
  TGetVAZideRuRowHeightEvent OnGetRowHeight;
  TCheckTitleEhBtnEvent OnCheckButton;
  TTitleEhClickEvent OnTitleBtnClick;
  TMovedEventEh OnColumnMoved;
  STATION_EVENT_ACCESSORS(TNotifyEvent, OnColEnter)
  STATION_EVENT_ACCESSORS(TNotifyEvent, OnColExit)
  STATION_EVENT_ACCESSORS(TNotifyEvent, OnColWidthsChanged)
  STATION_EVENT_ACCESSORS(TNotifyEvent, OnSortMarkingChanged)
  STATION_EVENT_ACCESSORS(TGetVAZideRuRowHeightEvent, OnGetRowHeight)
  STATION_EVENT_ACCESSORS(TNotifyEvent, OnSumListAfterRecalcAll)
  STATION_EVENT_ACCESSORS(TNotifyEvent, OnSumListRecalcAll)
  STATION_EVENT_ACCESSORS(TNotifyEvent, OnSelectionChanged)
  STATION_EVENT_ACCESSORS(TNotifyEvent, OnApplyFilter)
  STATION_EVENT_ACCESSORS(TNotifyEvent, OnEditButtonClick)
  STATION_EVENT_ACCESSORS(TVAZideRuClickEvent, OnCellClick)
  STATION_EVENT_ACCESSORS(TVAZideRuClickEvent, OnTitleClick)
  STATION_EVENT_ACCESSORS(TCheckTitleEhBtnEvent, OnCheckButton)
  STATION_EVENT_ACCESSORS(TTitleEhClickEvent, OnTitleBtnClick)
  STATION_EVENT_ACCESSORS(TMovedEventEh, OnColumnMoved)
  STATION_EVENT_ACCESSORS(TGetCellEhParamsEvent, OnGetCellParams)
  STATION_EVENT_ACCESSORS(TVAZideRuAdvDrawColumnDataEvent, OnAdvDrawDataCell)
  STATION_EVENT_ACCESSORS(TVAZideRuDataGroupGetGroupRowTextEvent, OnDataGroupGetRowText)
  STATION_EVENT_ACCESSORS(TVAZideRuNotifyEvent, OnActiveGroupingStructChanged)
  STATION_EVENT_ACCESSORS(TDrawColumnEhCellEvent, OnDrawColumnCell)
  STATION_EVENT_ACCESSORS(TDrawDataCellEvent, OnDrawDataCell)
  STATION_EVENT_ACCESSORS(TVAZideRuDataHintShowEvent, OnDataHintShow)
  STATION_EVENT_ACCESSORS(TVAZideRuHintShowPauseEvent, OnHintShowPause)
  STATION_EVENT_ACCESSORS(TVAZideRuBuildIndicatorTitleMenu, OnBuildIndicatorTitleMenu)
  STATION_EVENT_ACCESSORS(TGridEhCellMouseEvent, OnIndicatorTitleMouseDown)
  STATION_EVENT_ACCESSORS(TGetBtnEhParamsEvent, OnGetBtnParams)
  STATION_EVENT_ACCESSORS(TGetFooterParamsEvent, OnGetFooterParams)
  STATION_EVENT_ACCESSORS(TDrawFooterCellEvent, OnDrawFooterCell)
  STATION_EVENT_ACCESSORS(TVAZideRuCheckRowHaveDetailPanelEvent, OnCheckRowHaveDetailPanel)
  STATION_EVENT_ACCESSORS(TVAZideRuRowDetailPanelShowEvent, OnRowDetailPanelShow)
  STATION_EVENT_ACCESSORS(TVAZideRuRowDetailPanelHideEvent, OnRowDetailPanelHide)
  STATION_EVENT_ACCESSORS(TGridMoveRecordsEventEh, OnMoveRecords)
  STATION_EVENT_ACCESSORS(TVAZideRuFillSTFilterListValuesEvent, OnFillSTFilterListValues)

  // -- keyboard (VAZideRuKeys.cpp) --
  /// The grid's keys per state: record and column moves, Tab with wrap, insert, delete, Esc, F2.
  void KeyDown(WORD& key, TShiftState shift) override;
  /// Enter as Tab (dghEnterAsTab) and, without dgAlwaysShowEditor, Enter writes the pending change.
  void KeyPress(Char& key) override;
  /// Down: an untouched inserted record is cancelled, else one record down; at the end a record
  /// is appended where the options and AllowedOperations allow it.
  void NextRowStep(bool select);
  /// Up: an untouched record appended at the end is cancelled, else one record up.
  void PriorRowStep(bool select);
  /// Tab and Shift+Tab: the next or previous tab column, wrapping to the next or prior record.
  void TabStep(bool forward);
  void TabToNextColumn(bool forward);
  /// The visible column Direction steps from the current one; stays where none is.
  void MoveColumnBy(int direction);
  /// The steps of KeyDown. Ctrl+Home/End and Home/End in one column: the first or last record
  /// (selecting up to it with Select).
  void FirstLastRecordStep(bool first, bool select);
  /// Ctrl+PgUp/Up and Ctrl+PgDn/Down: the first or last row on screen.
  void ScreenEdgeStep(bool toTop, bool select);
  /// PgUp and PgDn: a page of rows up or down.
  void PageStep(bool down, bool select);
  /// Home and End: the first or last record in one column, else the first or last column.
  void HomeEndStep(bool home, bool select);
  /// Left and Right: the next visible column, or the next cell of the row panel.
  void HorzStep(bool right, bool select);
  /// Whether the row panel's navigation keys go from cell to cell.
  bool IsRowPanelCellToCell();
  /// The in-title filter's drop-down shortcut over a column with a visible filter; true when it ran.
  bool DropDownInTitleFilterByKey(WORD key, TShiftState shift);
  /// The keys with Ctrl, and those without; true when the grid used the key.
  bool CtrlKeyDown(WORD key, TShiftState shift);
  bool PlainKeyDown(WORD key, TShiftState shift);
  /// Esc: resets the record, clears the selection, hides the editor and cancels a sizing or move.
  void CancelByEscape();
  /// Gray *, + and -: the tree node, else the row detail panel; false when neither is there.
  bool ToggleNodeOrDetailPanel(WORD key);
  /// Delete over a key-image or check-box column: the cell's value cleared where allowed.
  bool ClearCellByDelete();
  /// Whether the grid may add or delete records: dataset modifiable, grid not read-only, and
  /// the operation in AllowedOperations (editing also needs dgEditing).
  bool CanAppendByGrid();
  bool CanInsertByGrid();
  bool CanDeleteByGrid();
  /// Ctrl+Delete: after DeletePrompt, the marked records (taken before any is deleted) or the
  /// current one.
  void DeleteByGrid();
  /// Insert: DataInsert when alopInsertEh is allowed, else DataAppend with alopAppendEh.
  void InsertByGrid();
  void ClearSelection();
  /// ClearSelection when dghClearSelection is set.
  void CheckClearSelection();

  // -- clipboard actions (VAZideRuImpExpActions.cpp) --
  /// Runs a standard edit action (copy, paste, cut, select all, delete) on the focused grid
  /// when its EditActions member is set and its check allows it; true when one ran.
  virtual bool ExecuteAction(TBasicAction* action);
  /// Enables a standard edit action by its check; false for an action the grid does not serve.
  virtual bool UpdateAction(TBasicAction* action);
  bool CheckCopyAction();
  bool CheckPasteAction();
  bool CheckCutAction();
  bool CheckSelectAllAction();
  bool CheckDeleteAction();
  /// The clipboard keys (Ctrl+C, Ctrl+Insert, Ctrl+V, Shift+Insert, Ctrl+X, Shift+Delete, Ctrl+A,
  /// and Ctrl+Delete over a selection) with their EditActions members; true when the key was
  /// the grid's clipboard key, run or not.
  bool ClipboardKeyDown(WORD key, TShiftState shift);

  // -- keyboard selection, row-panel keys and values from the keyboard (VAZideRuKeysSelection.cpp,
  //    VAZideRuKeysRowPanel.cpp, VAZideRuKeysValues.cpp) --
  /// The keyboard's column change: to DataCol, walking Direction over hidden columns; with
  /// Select the rectangle selection is anchored (when there is none) and extended to the cell.
  void KeyMoveCol(int dataCol, int direction, bool select);
  /// The previous record's value of the selected column written into the current record.
  void SetValueFromPrevRecord();

  // -- layout storage and column width optimisation (VAZideRuLayoutStorage*.cpp) --
  /// The section a layout is stored under by default: the form's class name, then the owner
  /// path down to the grid ("TFMaingMon", "TFMainTopFrame.g1").
  String DefaultLayoutSection() const;
  void SaveColumnsLayout(TRegIniFile* store);
  void SaveColumnsLayout(TCustomIniFile* store, const String& section);
  void SaveColumnsLayoutIni(const String& iniFileName, const String& section, bool deleteSection);
  void RestoreColumnsLayout(TRegIniFile* store, TColumnEhRestoreParams params);
  void RestoreColumnsLayout(TCustomIniFile* store, const String& section, TColumnEhRestoreParams params);
  void RestoreColumnsLayoutIni(const String& iniFileName, const String& section, TColumnEhRestoreParams params);
  void SaveGridLayout(TRegIniFile* store);
  void SaveGridLayout(TCustomIniFile* store, const String& section);
  void SaveGridLayoutIni(const String& iniFileName, const String& section, bool deleteSection);
  void RestoreGridLayout(TRegIniFile* store, TVAZideRuRestoreParams params);
  void RestoreGridLayout(TCustomIniFile* store, const String& section, TVAZideRuRestoreParams params);
  void RestoreGridLayoutIni(const String& iniFileName, const String& section, TVAZideRuRestoreParams params);
  /// Widths of Columns from their title, the texts shown for every record, and the footers.
  void OptimizeColsWidth(const TColumnsEhList& columns);
  /// OptimizeColsWidth of the selected columns (all with the whole grid selected) and Column.
  void OptimizeSelectedColsWidth(TColumnEh* column);
  /// The widest text column Column shows for the current record, with its margins.
  int DataCellTextWidth(TColumnEh* column);
  /// The title's width: its caption, image or vertical text with the sort-marker margin.
  int TitleCellTextWidth(TColumnEh* column);
  /// The widest of Column's footers with their margin.
  int FooterCellsTextWidth(TColumnEh* column);
  /// A cell of footer row Row is high enough for a second line of text in Font.
  bool FooterRowHoldsLines(int row, TFont* font);
  /// The field of column Index with an active link, else none.
  TField* GetColField(int index) const;
  /// DisplayText of GetColField(ACol), else empty.
  String GetFieldValue(int aCol) const;
  /// The data link's field map.
  int GetFieldCount() const;
  TField* GetFields(int index) const;
  /// Opens the row detail panel (when the record has one) and focuses its control.
  void FocusRowDetailPanel();
  /// Left and Right in a panel moving cell to cell: the neighbouring cell on the panel line.
  void RowPanelHorzStep(bool forward);
  /// Up and Down in a panel moving cell to cell: the cell above or below, over to the previous
  /// record's bottom cell or the next record's top cell at the panel's edge.
  void RowPanelVertStep(bool down, bool select);
  /// The characters of the key being typed (set by WM_CHAR).
  String GetCompleteKeyPress() const { return FCompleteKeyText; }
  /// Keys on a group row while data grouping works; true when the key was taken (any other key
  /// with Shift, Alt or Ctrl is taken and does nothing).
  virtual bool KeyDownInGroupDataNode(WORD& key, TShiftState shift);

  // -- in-place incremental search (VAZideRuInplaceSearch.cpp) --
  /// Adds Text to the search text and looks for a record whose current-column text begins with
  /// it (Direction); the text grows only when found. TimeOut (ms, -1 = none) stops the search.
  void StartInplaceSearch(const String& text, int timeOut, TLocateTextDirectionEh direction);
  void StopInplaceSearch();
  /// Timer 2 with the search time-out, never shorter than kInplaceSearchMinTimeOut.
  void StartInplaceSearchTimer();
  void StopInplaceSearchTimer();
  bool InplaceEditorVisible();
  String GetInplaceSearchText() const { return FInplaceSearchText; }
  int GetInplaceSearchTimeOut() const { return FInplaceSearchTimeOut; }
  bool GetInplaceSearchTimerActive() const { return FInplaceSearchTimerActive; }
  /// The interval timer 2 was started with (ms), 0 while it does not run.
  int GetInplaceSearchTimerInterval() const { return FInplaceSearchTimerActive ? FInplaceSearchTimerInterval : 0; }
  /// Shortest search time-out a timer runs with (ms).
  static constexpr int kInplaceSearchMinTimeOut = 10;
  /// Timer id of the search time-out (timer 1 is auto-scrolling).
  static constexpr UINT kInplaceSearchTimerId = 2;
  /// The special keys before the key table (previous-record value, search and find keys, keys
  /// of a running search); true when the key was taken.
  bool InplaceSearchKeyDown(WORD& key, TShiftState shift);
  /// The character typed is added to a running (or preferred) search; true when it was.
  bool InplaceSearchKeyPress(Char& key);
  /// The current cell paints the matched beginning of its text in the search colours.
  void DrawInplaceSearchText(TColumnEh* column, TCanvas* aCanvas, const TRect& aRect, int dx, int dy,
                             const String& text, TAlignment alignment);

  // -- in-cell editor (VAZideRuInplaceEdit.cpp) --
  TInplaceEdit* CreateEditor() override;
  /// Fires OnEditButtonClick.
  virtual void EditButtonClick();

  void Notification(TComponent* aComponent, TOperation operation) override;
  void Loaded() override;
  /// Form scaling by M/D: fonts of titles, footers and columns, and column widths by running
  /// sums so that the total scales exactly.
  void ChangeScale(int m, int d) override;

  // -- window size, focus and border (VAZideRuWindowMsgs.cpp) --
  /// An outside horizontal bar shows where the left column is: range 0..127 (0..0 when every
  /// column fits), position proportional to the left column; by pixels under pixel scrolling.
  virtual void UpdateHorzExtScrollBar();
  /// Catches up on a resize made while an update was running.
  virtual void DoAfterSizeChanged();
  bool GetIndicatorChanged() const { return FIndicatorChanged; }
  /// A right-button release over a data column with its own popup menu shows that menu.
  void DefaultHandler(TMessage& message) override;
  /// Held outside the rows while selecting: the dataset moves to the record just past the
  /// rows shown; sideways the base grid scrolls.
  void TimedScroll(TGridScrollDirection direction) override;
  /// The selection's look follows whether the grid (or its editor) has the focus.
  virtual void SelectionActiveChanged();
  /// The title and footer fonts follow a grid font that follows its parent.
  void CMParentFontChanged(TMessage& message) override;
  /// With dghPreferIncSearch typed characters come to the grid even inside dialogs.
  void WMGetDlgCode(TWMGetDlgCode& message) override;
  void WMSetFocus(TWMSetFocus& message) override;
  /// What gaining or losing the focus changes in the grid's look; Other is the window on the
  /// other side of the change.
  void GridFocusChanged(bool gained, TWinControl* other);

  // -- the standard look for a program's drawing events (VAZideRuDefaultDraw.cpp) --
  /// The field's display text, one line, opaque, in the field's alignment.
  void DefaultDrawDataCell(const TRect& rect, TField* field, TGridDrawState state);
  /// The column's cell as the grid paints it by type: text, key image, check box or picture.
  void DefaultDrawColumnCell(const TRect& rect, int dataCol, TColumnEh* column, TGridDrawState state);

  // -- finding columns and title-cell hit tests (VAZideRuColumnFind.cpp) --
  /// The first column bound to the field (names compared case-insensitively); nil when none.
  TColumnEh* FindFieldColumn(const String& fieldName) const;
  /// As FindFieldColumn, but a missing field is an error.
  TColumnEh* GetFieldColumns(const String& fieldName) const;
  /// The current row is framed as a whole: row selection, default drawing and the focus.
  virtual bool CanDrawFocusRowRect();
  /// The in-title filter button of a title cell and whether the point lies in it.
  bool CheckTitleCellFilterButtonPos(TPoint point, const TRect& cellRect, TColumnEh* column, TRect& buttonRect);
  /// What part of a cell the point hits: kMouseHitFilterButtonEh for the in-title filter
  /// button, else 0.
  int GetMouseHitCellState(TGridCoord cell, TPoint point, const TRect& cellRect, TColumnEh* column, TRect& buttonRect);

  // -- stepping a selection with the keyboard or the mouse (VAZideRuSelectionSteps.cpp) --
  /// Whether the user may make a selection of this kind now: gstNon always; others need
  /// dgMultiSelect and the kind in AllowedSelections; rectangles and columns need dgRowSelect off.
  bool CanSelectType(TVAZideRuSelectionType type) const;
  /// Moves the current record by Direction (to the end with MaxDirection) and, with Select,
  /// marks the records passed (row mode) or extends the rectangle to the new current cell.
  void DoSelection(bool select, int direction, bool rowOnly, bool maxDirection);
  /// The row selection by keys or mouse started at this record (its selected state before).
  void SetRowSelectionAnchor(const TBookmark& bookmark, bool selected);
  bool GetRowSelectionInProgress() const { return FRowSelectionInProgress; }
  /// Ctrl held (or dghClearSelection off): marking a row flips it instead of selecting it.
  bool GetSelectionToggle() const { return FSelectionToggle; }
  void SetSelectionToggle(bool value) { FSelectionToggle = value; }

private:
  /// The steps of DoSelection: the row mode's walk, the mark set on a row before it is left,
  /// the current row's mark (the toggled or the plain state) and the rectangle mode's move.
  void StepRowSelection(bool select, int direction, bool maxDirection);
  void MarkRowBeforeStep(bool wanted, bool first, int direction);
  void MarkCurrentRow(bool toggledState, bool plainState);
  void StepRectangleSelection(bool select, int direction, bool maxDirection);

public:
  // -- lookup grids (DBLookupGridsEh.cpp) --
  /// Makes the columns collection again through CreateColumns: a derived grid's constructor
  /// calls it to get its own column class, which the base constructor cannot make.
  void RecreateColumnsCollection();
  /// Makes the column defaults again (a descendant's CreateColumnDefValues, after construction).
  void RecreateColumnDefValues();

protected:
  void DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) override;
  void ColWidthsChanged() override;
  void RowHeightsChanged() override;
  void TopLeftChanged() override;
  void ColumnMoved(int fromIndex, int toIndex) override;
  void Dispatch(TMessage& message) override;
  /// Tool tips of cells whose text does not fit, and OnDataHintShow of the grid and the column.
  void CMHintShow(TCMHintShow& message) override;
  /// No pause before a tool tip; OnHintShowPause of the grid and the column may decide.
  void CMHintsShowPause(TCMHintShowPause& message);
  // -- window messages --
  void FlatChanged() override;
  /// A flat Ctl3D grid with a single border keeps one pixel on every side for DrawBorder.
  int NonClientInset() const override { return FInnerBorderWidth; }
  void PaintNonClient(TCanvas* canvas) override;
  void CMSysColorChange(TMessage& message) override;
  void CMParentColorChanged(TMessage& message) override;
  void CMWantSpecialKey(TCMWantSpecialKey& message) override;
  void WMSetCursor(TWMSetCursor& message) override;
  void WMVScroll(TWMVScroll& message) override;
  /// A tracking thumb scrolls as if released there; an outside bar follows.
  void WMHScroll(TWMHScroll& message) override;
  void WMSize(TWMSize& message) override;
  // Keyboard: characters to the search, check boxes or the editor.
  void WMChar(TWMChar& message) override;
  void DefineProperties(TFiler* filer) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  /// The stored "RowDetailData" child is read into the grid's own detail panel control.
  void ReadState(TReader* reader) override;
  void CheckDrawCellBorder(int aCol, int aRow, TGridCellBorderTypeEh borderType, bool& isDraw,
                           TColor& borderColor, bool& isExtent) override;
  void UpdateColumnResizeOptions(TDBGridOptions oldOptions);
  void SetVertScrollInfo(int min, int max, int page, int pos);
  /// The canvas cells are painted on: the paint's own canvas while the grid paints.
  TCanvas* CellCanvas() { return FPaintCanvas ? FPaintCanvas : GetCanvas(); }

  // -- title, indicator and footer painting --
  void DrawParentTitleCaptions(THeadTreeNode* node, int aCol, const TRect& childRect, TColor background,
                               bool highlighted, bool endEllipsis, int dx);
  // The parent captions of multi-level titles this paint pass showed part of: each slice paints
  // its ground, and the caption is written once over all of them when the cells are done (a
  // later cell's background would cover a caption written earlier).
  struct TTitleBandEh {
    THeadTreeNode* Node = nullptr;
    TRect Rect;
    TColor FontColor = clWindowText;
    TColor Background = clBtnFace;
    bool EndEllipsis = false;
    int Dy = 0;
    std::vector<TRect> Shown;  // device rectangles of its slices this pass
  };
  void RememberTitleBandSlice(THeadTreeNode* parent, const TRect& parentRect, const TRect& slice, bool endEllipsis,
                              int dy);
  void CellsPainted() override;
  std::vector<TTitleBandEh> FTitleBands;
  int FPressedTitleCol = -1;
  bool FIndicatorTitleDown = false;
  bool FInplaceSearching = false;
  int FIndicatorRow = -1;
  // The dataset state the indicator at FIndicatorRow was painted for (-1: none painted there).
  int FIndicatorShownState = -1;
  // The dataset state changed: the indicator's look is checked at the next paint pass (an edit
  // posted before it leaves the arrow as it was).
  bool FIndicatorCheckPending = false;
  int FPaintFocused = -1;  // Focused() during a paint, -1 outside one

  // -- in-title filter (VAZideRuSTFilter.cpp, VAZideRuSTFilterList.cpp) --
public:
  /// The column exists, is visible, its filter is visible and the filter row is under the titles.
  bool CanFilterCol(int dataCol);
  /// The column's filter text (empty for a column without a field name).
  String GetFilterValue(int dataCol);
  /// Takes the filter editor's text into the column's filter (the parser's errors pass on).
  virtual void SetFilterValue(int dataCol);
  void SetFilterEditMode(bool value);
  bool GetFilterEditMode() const { return FFilterEditMode; }
  /// The data column whose filter cell is being edited, -1 when none.
  int GetFilterCol() const { return FFilterCol; }
  void StartEditFilter(int dataCol);
  void StopEditFilter();
  /// The cell editor follows dgAlwaysShowEditor: shown when it is set and no filter cell is
  /// being edited, else hidden.
  void UpdateEditorMode();
  /// Hides the filter editor and takes its text into the edited column's filter; the filter is
  /// not applied.
  void HideFilterEdit();
  void UpdateFilterEdit(bool reset);
  virtual void UpdateFilterEditProps(int dataCol);
  virtual bool CanFilterEditShow();
  /// The cell lies in the filter row.
  bool CheckCellFilter(TColumnEh* column, int row, TPoint point);
  void ApplyFilter() { SetDataFilter(); }
  /// Takes the editor's text, then filters the dataset (OnApplyFilter or DefaultApplyFilter);
  /// the left column, the editor, the sums and the picture are restored also when it raises.
  void SetDataFilter();
  virtual void DefaultApplyFilter();
  /// Clears every column's condition; does not apply.
  void ClearFilter();
  void OnFilterChange(TObject* sender);
  void DefaultFillSTFilterListValues(TColumnEh* column, TStrings* items);
  /// Fills a drop-down list with the commands and values of a column's filter; Width grows to
  /// the widest command.
  void LoadInplaceFilterValues(TSTColumnFilterEh* filter, TStrings* items, int& width, TPopupListboxEh* listbox);
  TInplaceFilterEditEh* GetFilterEditor() const { return FFilterEdit; }
  virtual TInplaceFilterEditEh* CreateFilterEditor();
  /// Makes the filter editor current and types the character into it.
  void ShowFilterEditorChar(Char ch);
  void FilterButtonClick(TObject* sender, bool& handled);
  /// The filter editor's edit button keeps its own action (the drop-down list): Handled is left
  /// as it came.
  void OnFilterEditButtonClick(TObject* sender, bool& handled);
  /// Leaving the filter editor neither takes its text into the filter nor applies it: Enter or
  /// the list's apply entry does.
  void FilterExit(TObject* sender);
  // The list under a title (filter located in the titles).
  virtual void InTitleFilterListboxDropDown(TColumnEh* column);
  void InTitleFilterListboxDropDownForRect(TColumnEh* column, const TRect& cellRect);
  void InTitleFilterListboxCloseUp(bool accept);
  TPopupListboxEh* GetInTitleFilterListbox();
  bool GetInTitleFilterListboxVisible() const { return FInTitleFilterListboxVisible; }
  TColumnEh* GetInTitleFilterColumn() const { return FInTitleFilterColumn; }
  /// The group level whose group-panel button opened the list (none for a column title).
  TGridDataGroupLevelEh* GetInTitleFilterGroupLevel() const { return FInTitleFilterGroupLevel; }
  /// Opens the list of a group level's column under its group-panel button.
  void InTitleFilterListboxDropDownForGroupLevel(TGridDataGroupLevelEh* level);
  /// A press on the filter button of a group-panel level button opens its list, or closes it
  /// when it is open. True when the press was on that filter button.
  bool MouseDownInGroupPanelFilterButton(TMouseButton button, int levelIndex, int x, int y);
  /// The point (client coordinates) lies on the filter button of a group-panel level button.
  bool GroupPanelFilterButtonAt(int levelIndex, int x, int y);
  /// The filter button of a column title (level = none) or of a group-panel button shows pressed.
  bool FilterButtonShownDown(TColumnEh* column, TGridDataGroupLevelEh* level) const;
  /// The column the open filter list belongs to (the editor's column outside the titles).
  TColumnEh* FilterListColumn(TPopupListboxEh* listbox);
  /// A sort entry of a filter list changed the column's sort marker.
  void FilterListSortMarkingChanged() { DoSortMarkingChanged(); }
  /// A sort entry of a group-panel button's list sorts the level's groups; the current group stays.
  void FilterListSortGroupLevel(TGridDataGroupLevelEh* level, TSortOrderEh order);

  // IInplaceEditHolderEh: the grid hosts the filter editor.
  bool InplaceEditCanModify(TControl*) override { return true; }
  void GetMouseDownInfo(TPoint& pt, DWORD& time) override;
  void InplaceEditWndProc(TControl*, TMessage&) override {}
  void InplaceEditKeyDown(TControl* control, WORD& key, TShiftState shift) override;
  void InplaceEditKeyPress(TControl* control, Char& key) override;
  void InplaceEditKeyUp(TControl*, WORD&, TShiftState) override {}

  TVAZideRuFillSTFilterListValuesEvent OnFillSTFilterListValues;

protected:
  void OnFilterKeyPress(TObject* sender, Char& key);
  void OnFilterClosingUp(TObject* sender, bool& accept);
  void OnFilterCloseUp(TObject* sender, bool accept);
  void OnFilterGetItemsList(TObject* sender);
  /// The next filterable column from a data column in a direction (wrapping once when asked);
  /// -1 when there is none.
  int NextFilterCol(int from, int direction, bool wrap);
  /// Keys of an open list under a title go to it; Up at the first record (or Ctrl+Up) starts
  /// editing the filter row. True when the key was taken.
  bool FilterKeyDown(WORD& key, TShiftState shift);
  /// A press on a filter-row cell starts editing it (a press on its button drops its list down).
  bool MouseDownInFilterCell(TMouseButton button, TShiftState shift, int x, int y, const TGridCoord& cell);
  TRect FilterCellRect(int dataCol);
  /// The title cell of a column (its cell inside the title panel in row-panel mode).
  TRect FilterTitleCellRect(TColumnEh* column);
  /// A column's cell inside the row panel of a row, as far as the panel is scrolled.
  TRect ScrolledRowPanelCellRect(int aRow, TColumnEh* column);
  /// The filter row of a row-panel grid: one filter cell per panel cell.
  void DrawSubTitleAsRowPanel(int aRow, const TRect& aRect, TGridDrawState aState);
  // Paints a title-coloured panel row: its background, each visible column's cell lines, and
  // the cell itself through DrawCell (the data column and the cell's rectangle).
  void DrawTitlePanelRow(const TRect& aRect, const std::function<void(int dataCol, const TRect& cell)>& drawCell);
  /// An open list under a title (or the visible filter editor) takes the wheel instead of the grid.
  bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;
  /// The filter editor hears of it; an open list under a title closes unless the press was in it.
  void CMCancelMode(TCMCancelMode& message) override;
  /// Losing the focus to another window closes an open list under a title.
  void WMKillFocus(TWMKillFocus& message) override;
  /// While the filter row is being edited its editor takes the focus the grid gains.
  void FilterEditTakeFocusBack(TWinControl* from);
  /// How far a title's filter button is faded (percent): none while its list is open or the
  /// mouse is over it, 30 on a hot title (and at design time), else 80.
  int TitleFilterButtonTransparency(const TRect& buttonRect, bool down, TGridDrawState state);
  /// The mouse is released after a press on a filter button: the button comes up again.
  void ReleaseFilterButton();
  /// Runs what a key or click on the filter row does; an error (a condition the parser refuses)
  /// goes to the application's error handler and the answer is false.
  bool GuardFilterInput(const std::function<void()>& action);
  /// The filter text and the drop-down button of a filter-row cell (the background is painted).
  void DrawFilterRowCell(TColumnEh* column, const TRect& aRect, TColor background);

private:
  int FFilterCol = -1;
  int FLastFilterCol = -1;
  bool FFilterEditMode = false;
  TInplaceFilterEditEh* FFilterEdit = nullptr;
  TPopupListboxEh* FInTitleFilterListbox = nullptr;
  TColumnEh* FInTitleFilterColumn = nullptr;
  bool FInTitleFilterListboxVisible = false;
  TGridDataGroupLevelEh* FInTitleFilterGroupLevel = nullptr;
  // The button that opened the list: a press on it while the list is open closes the list, also
  // when the press's cancel-mode message has closed it a moment before.
  TColumnEh* FFilterListClosedByPressColumn = nullptr;
  TGridDataGroupLevelEh* FFilterListClosedByPressLevel = nullptr;
  // The filter button held with the mouse (dgsTitleFilterButtonDown): a column's data index, or
  // a group-panel level's button when the level is set.
  int FFilterButtonDownCol = -1;
  TGridDataGroupLevelEh* FFilterButtonDownLevel = nullptr;
  DWORD FMouseDownTime = 0;  // the tick of the last press, until GetMouseDownInfo reads it

private:
  friend class TGridDataLinkEh;
  friend class TColumnEh;
  friend class TGridDataGroupsEh;
  friend class TVAZideRuDataGroupsEh;
  friend class TGridGroupDataTreeEh;
  friend class TGroupDataTreeNodeEh;
  friend class TDBGridColumnsEh;
  void Construct();
  void TitleFontChanged();
  void FooterFontChanged();
  void CalcFrozenAndFixed();
  void AutoFitColumns();
  /// The steps of AutoFitColumns: the row panel scaled, or the visible columns' widths shared
  /// out round by round (ShareAutoFitWidth: true when another round is needed).
  void AutoFitRowPanel();
  void AutoFitVisibleColumns();
  bool ShareAutoFitWidth(const std::vector<TColumnEh*>& vis);
  void CreateFieldTree();

  // data model
  TVAZideRuAllowedOperations FAllowedOperations{alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh};
  TVAZideRuAllowedSelections FAllowedSelections{gstRecordBookmarks, gstRectangle, gstColumns, gstAll};
  bool FAutoFitColWidths = false;
  int FContraColCountSetting = 0;
  bool FDrawGraphicData = false, FDrawMemoText = false;
  TVAZideRuEditActions FEditActions;
  TEditButtonsShowOptionsEh FEditButtonsShowOptions;
  TColor FEvenRowColor = clWindow, FOddRowColor = clWindow;
  bool FEvenRowColorAssigned = false, FOddRowColorAssigned = false;
  TColor FFooterColor = clWindow;
  int FFooterRowCount = 0;
  int FFrozenCols = 0;
  int FMinAutoFitWidth = 0;
  TDBGridOptions FOptions;
  TVAZideRuOptions FOptionsEh;
  bool FReadOnly = false;
  int FRowHeight = 0, FRowLines = 0;
  bool FRowSizingAllowed = false;
  bool FSortLocal = false;
  int FTitleHeight = 0, FTitleLines = 0;
  TCustomImageList* FTitleImages = nullptr;
  bool FUseMultiTitle = false;
  int FVTitleMargin = 10, FHTitleMargin = 0;

  // internal state
  int FIndicatorOffset = 1;
  int FUpdateLock = 0, FLayoutLock = 0;
  bool FInLinkLayout = false;
  String FEditText;
  Variant FEditValue;
  int FStdDefaultRowHeight = 0, FTitleRowHeight = 0, FEditButtonWidth = 0, FEditButtonHeight = 0;
  int FTitleTextExtraHeight = 4;
  int FInnerBorderWidth = 0;  // 0 or 1, set by CreateParams
  int FIndicatorWidth = 0;
  TGridCoord FOldTopLeft{0, 0};
  int FOldHorzInCellOffset = 0;
  TBookmark FSavedBookmark;
  int FSavedDistance = 0;
  // In the memory-table view a bookmark is a view position; the saved record is kept as the
  // record itself, with its view row followed through the table's row events (never read
  // through the pointer, which a delete may free).
  TObject* FSavedRec = nullptr;
  int FSavedRecRow = -1;
  int FSavedRecViewCount = 0;
  void FollowSavedRecord(int rowNum, TMTViewEventTypeEh event, int oldRowNum);
  bool FAllDataRowHeightsNeedRecompute = false;
  bool FMultiLineRows = false;
  int FExtraFirstColumnWidth = 0;
  int FLastVisibleRawColumn = 0;
  bool FIndicatorChanged = false;
  bool FSumListRecalcing = false;
  bool FChangingFonts = false;
  bool FDummyConstructed = false;
  std::vector<THeadTreeNode*> FLeafFieldArr;
  TVertBarState FVertBar{-1, -1, -1, -1};

  // memory-table view
  IMemTableEh* FIntMemTable = nullptr;
  TComponent* FIntMemTableComponent = nullptr;
  bool FMemTableSwitch = true;
  int FInstantReadSavedRow = -1;
  bool FGridDrivenMove = false;
  bool FInGroupJump = false;
  // Grouped view: the current row's node, the group rows painted in this paint pass, and the
  // guard while the dataset follows the current row.
  TGroupDataTreeNodeEh* FCurGroupDataNode = nullptr;
  std::vector<TGroupDataTreeNodeEh*> FPaintedGroupNodes;
  bool FInDatasetPosSync = false;
  bool FGroupPanelButtonDown = false, FGroupPanelLineShown = false;
  /// The data row the current record shows in (grouped view: its row or its visible group).
  int GroupedCurrentDataRow();
  /// The view row of the record that data row DataRow reads (a group row: its first record).
  int GroupedRecordViewNo(int dataRow) const;
  /// A row event of the table while grouping works: the group tree follows it.
  void GroupedViewDataEvent(int rowNum, TMTViewEventTypeEh event);
  bool FInFetchRecordsInView = false;
  // The table's row events since the last DataChanged repainted the rows they changed.
  bool FRowEventsRepainted = false;
  // The current record was posted as its edit showed it (RowShowsItsEdit) since the last DataChanged.
  bool FPostedAsShown = false;
  // Every row event since the last DataChanged was such a post, with the row's height kept: the
  // rows, their heights, the current row and the scroll bar are as they were.
  bool FRowEventsInPlace = false;
  // The dataset has just entered edit: the record change it announces next is the edit's copy.
  bool FEditEntered = false;
  // DataChanged runs after row events that repainted their rows: no repaint of the rest.
  bool FRepaintRecordRowsOnly = false;
  // scroll bars
  bool FApplyingScrollBarModes = false;
  // data-row moving
  TVAZideRuState FVAZideRuState = dgsNormal;
  int FMoveFromRow = 0, FMoveToRow = 0;
  TBookmark FMoveBookmark;
  int FMoveFromLevel = -1, FMoveToLevel = -1;
  int FMoveLineLeft = 0, FMoveLineLeftShown = 0, FMoveLineRightShown = 0;
  bool FMoveLineShown = false, FMoveTimerActive = false;
  int TreeLevelOfDataRow(int dataRow, int* prevLevel, int* nextLevel);
  // row selection anchor (keys and mouse)
  TBookmark FSelectionAnchor;
  bool FSelectionAnchorSelected = false;
  bool FRowSelectionInProgress = false;
  bool FSelectionToggle = false;
  // row-panel keys and in-place search
  bool FCellToCellDownMove = false;
  String FInplaceSearchText;
  int FInplaceSearchTimeOut = -1;
  bool FInplaceSearchTimerActive = false;
  int FInplaceSearchTimerInterval = 0;
  String FCompleteKeyText;

  // owned objects
  std::unique_ptr<TGridRowPanelEh> FRowPanel;
  std::unique_ptr<TColumnDefValuesEh> FColumnDefValues;
  std::unique_ptr<TDBGridColumnsEh> FColumns;
  std::unique_ptr<TColumnsEhList> FVisibleColumns;
  std::unique_ptr<TGridDataLinkEh> FDataLink;
  std::unique_ptr<TFont> FTitleFont;
  std::unique_ptr<TBookmarkListEh> FBookmarkList;
  std::unique_ptr<THeadTreeNode> FHeadTree;
  std::unique_ptr<TVAZideRuSumList> FSumList;
  std::unique_ptr<TVAZideRuScrollBar> FHorzScrollBar, FVertScrollBar;
  std::unique_ptr<TColumnsEhList> FSortMarkedColumns;
  std::unique_ptr<TVAZideRuSelection> FSelection;
  std::unique_ptr<TFont> FFooterFont;
  std::unique_ptr<TColCellParamsEh> FColCellParams;
  std::unique_ptr<TSTVAZideRuFilter> FSTFilter;
  std::unique_ptr<TVAZideRuIndicatorTitle> FIndicatorTitle;
  std::unique_ptr<TFont> FIndicatorFont;
  std::unique_ptr<TVAZideRuDataGroupsEh> FDataGrouping;
  std::unique_ptr<TRowDetailPanelEh> FRowDetailPanel;
  TRowDetailPanelControlEh* FRowDetailPanelControl = nullptr;

  // row panel
  int FColInRowPanel = 0;
  int FGroupIndentWidth = 0;
  /// The inner lines of one cell of the panel's cell grid, added as pairs of end points.
  static void AddRowPanelCellLines(std::vector<TPoint>& lines, const TRect& cell, const TRect& row);
  /// The panel's cell lines in one pen and one call.
  static void DrawRowPanelLines(TCanvas* c, const std::vector<TPoint>& lines, TColor color);
  TGridDrawState RowPanelCellState(int aRow, int columnIndex, TGridDrawState rowState);

  // style, centre, cell painting and hints
  TVAZideRuStyle* FStyle = nullptr;
  TVAZideRuCenter* FCenter = nullptr;
  std::unique_ptr<TFont> FToolTipsFont;
  std::unique_ptr<TChangeLink> FTitleImageChangeLink;
  void DrawHideDuplicates(TColumnEh* column, int areaRow, TColCellParamsEh& params, bool& joinAbove,
                          bool& joinBelow);
  // The steps of DefaultDrawColumnDataCell, in the order it paints them.
  struct TDataCellLayout {
    TRect Outer, Inner;  // the cell; the part inside its 3D edge and left of its edit buttons
    bool Has3D = false;
    int Dx = 2, Dy = 2;  // the text's offsets in Inner
    bool ShowButtons = false;
    int ButtonsWidth = 0;
  };
  TDataCellLayout DataCellLayout(TGridCoord cell, TColumnEh* column, const TRect& aRect,
                                 const TColCellParamsEh& params);
  bool DataCellShowsEditButtons(TGridCoord cell, TColumnEh* column, const TColCellParamsEh& params);
  bool SetDataCellColors(TGridCoord cell, TGridCoord areaCell, TColCellParamsEh& params);
  void DrawDataCellContent(TGridCoord cell, TGridCoord areaCell, TColumnEh* column, TDataCellLayout& layout,
                           TColCellParamsEh& params);
  void DrawDataCellEditButtons(TGridCoord cell, TColumnEh* column, const TDataCellLayout& layout,
                               const TColCellParamsEh& params);
  void DrawDataCellRequiredMark(TGridCoord cell, TColumnEh* column, const TDataCellLayout& layout,
                                const TColCellParamsEh& params);
  String NeighbourCellText(TColumnEh* column, int areaRow);
  bool FillTitleOrFooterHint(THintInfo& info, TColumnEh* column, const TGridCoord& cell, const TRect& cellRect,
                             bool footer);
  // The column a hint is about: in row-panel mode the one under the mouse in the panel, with
  // cellRect cut to its place in the row (nil when no column is there); else the grid column's.
  TColumnEh* HintColumnAt(const TGridCoord& cell, const TPoint& mouse, TRect& cellRect);
  // Hot tracking's parts (VAZideRuHotTrack.cpp).
  void UpdateRowPanelHotCell(int x, int y);
  void InvalidateHotCell(TGridCoord cell);
  void UpdateHotCellParts(int x, int y, bool sameCell);
  void InvalidateHotRows(TGridCoord oldCell);
  // The group panel's hot level button (-1: none) and its hot part (0: the filter button).
  void UpdateGroupPanelHotTitle(int x, int y);
  void InvalidateGroupPanelTitle(int levelIndex);
  bool HotTitleLeafPartAt(TGridCoord hot, TColumnEh* column, const TRect& gridCell, int y);
  int EditButtonIndexInCell(TColumnEh* column, const TRect& cellRect, TPoint point);
  int FHotTrackEditButton = -1;
  bool FHotTrackInTitleLeaf = false;

  // mouse state
  TPoint FDownPoint{0, 0}, FLastMousePoint{0, 0};
  TShiftState FDownShift, FLastMouseShift;
  TGridCoord FPressedCell{-1, -1};
  int FPressedDataCol = -1;
  bool FTracking = false;
  bool FRowSelectingByMouse = false, FCellSelectingByMouse = false;
  bool FRightButtonColMove = false;
  bool FRightCaptured = false;
  // Selection drag: the left press being handled came with DragMode dmAutomatic; the press hit
  // a cell of the selection; the drag under way carries the selection.
  bool FPressWithAutomaticDrag = false, FPossibleSelectionDrag = false, FSelectionDragging = false;
  /// The press marked a possible selection drag: a move past the drag distance starts it.
  bool MouseMoveStartsSelectionDrag(int x, int y);
  /// The release after such a press, with no drag: Ctrl under dgRowSelect toggles the row,
  /// otherwise dghClearSelection clears the selection.
  void MouseUpAfterPossibleSelectionDrag(TShiftState shift);
  bool FSortMarkingPending = false;
  bool FSelectionActive = false;
  int FDraggedGroupLevel = -1;
  // A group level dragged out of the group panel: its column is being dragged among the titles.
  TGridDataGroupLevelEh* FGroupLevelDraggedOut = nullptr;
  // A column title dragged up from the titles and moving over the group panel.
  TColumnEh* FGroupPanelDraggedColumn = nullptr;
  // row-panel title drag and auto-scroll
  int FDragTargetCol = -1, FDragTargetLine = 0;
  TPoint FDragOffset{0, 0};
  TRect FDragBoxRect;
  bool FAutoScrollTimerActive = false;
  int FAutoScrollInterval = 0;
  void ReleaseRightCapture();
  /// The steps of MouseDown: the state of the last press cleared, a double click (a column width
  /// fitted on an edge, the next value in a stepping column), a press on a sizing edge.
  void ResetPressState(TShiftState shift, int x, int y);
  void MouseDownDouble(TShiftState shift, int x, int y, const TGridCoord& cell, bool inData);
  void MouseDownOnSizingEdge(TMouseButton button, TShiftState shift, int x, int y);
  bool MouseDownInTitleRows(TMouseButton button, TShiftState shift, int x, int y, const TGridCoord& cell);
  void MouseDownInDataRows(TMouseButton button, TShiftState shift, int x, int y, const TGridCoord& cell);
  /// The steps of MouseDownInDataRows: a cell or rectangle selection started, a row selection
  /// started, the editor opened (or its edit button pressed).
  void MouseDownStartCellSelecting(TMouseButton button, TShiftState shift, int oldDataCol,
                                   const TBookmark& oldBookmark);
  void MouseDownStartRowSelecting(TMouseButton button, TShiftState shift, const TGridCoord& cell, bool inIndicator);
  void MouseDownOpenEditor(TMouseButton button, int x, int y, const TGridCoord& cell, const TGridCoord& oldCell,
                           bool inIndicator);
  void MouseMoveSelecting(TShiftState shift, int x, int y);
  /// The steps of MouseUp: a row-panel title sizing or move ended, a frozen column's sizing
  /// ended, a title button's press ended, the click on a title or a data cell.
  bool MouseUpEndsRowPanelTitleSizingOrMove(TMouseButton button, TShiftState shift, int x, int y);
  void MouseUpEndFrozenColSizing();
  void MouseUpEndTitleTracking(TShiftState shift, int x, int y);
  void MouseUpClick(TMouseButton button, TShiftState shift, int x, int y);
  bool MouseUpCheckCell(TMouseButton button, TShiftState shift, const TGridCoord& cell, TColumnEh* column);
  void PressEditButtonAt(int x, int y);
  bool DataCellInEditButtons(TColumnEh* column, const TRect& cellRect, int x);
  void TitleButtonClick(TShiftState shift, TColumnEh* column);
  void ToggleCurrentRowSelected();
  TRect RowPanelTitleCellRect(TColumnEh* column);

protected:
  // Derived grids (the lookup grid) run timers of their own and pass the rest on.
  void WMTimer(TWMTimer& message) override;
  void WMCancelMode(TWMCancelMode& message) override;
  /// The grid's font or colour changed: the grouping's copies that follow it are refreshed and
  /// its rows measured again.
  void CMFontChanged(TMessage& message) override;
  void CMColorChanged(TMessage& message) override;

  // -- input method (VAZideRuIme.cpp) --
public:
  /// The grid and its cell editor take the input method the window was made with, or the
  /// current column's where the column has its own, and apply it (UpdateIme).
  void SetIme();
  /// Whether the mouse cursor lies in a client rectangle.
  bool IsMouseInRect(const TRect& rect) const;
  /// The grid may change the dataset's values: its link is active, updating is allowed (or a
  /// record is being inserted) and there is a record, or one may be added.
  bool AllowedOperationUpdate();

protected:
  /// A composition starting in the grid shows the cell editor, which then takes it.
  void WMIMEStartComposition(TMessage& message) override;

private:
  TImeMode FOriginalImeMode = imDontCare;
  TImeName FOriginalImeName;
};

/// The data grid of forms: publishes the grid's properties and events.
class TVAZideRu : public TCustomVAZideRu {
  Q_GADGET PUBLISHED_CLASS
  Q_CLASSINFO("default:Color", "clWindow")
  Q_CLASSINFO("default:ParentColor", "False")
  Q_PROPERTY(TVAZideRuAllowedOperations AllowedOperations READ GetAllowedOperations WRITE SetAllowedOperations)
  Q_CLASSINFO("default:AllowedOperations", "[alopInsertEh,alopUpdateEh,alopDeleteEh,alopAppendEh]")
  Q_PROPERTY(TVAZideRuAllowedSelections AllowedSelections READ GetAllowedSelections WRITE SetAllowedSelections)
  Q_CLASSINFO("default:AllowedSelections", "[gstRecordBookmarks,gstRectangle,gstColumns,gstAll]")
  Q_PROPERTY(bool AutoFitColWidths READ GetAutoFitColWidths WRITE WriteAutoFitColWidths)
  Q_CLASSINFO("default:AutoFitColWidths", "False")
  Q_PROPERTY(TBorderStyle BorderStyle READ GetBorderStyle WRITE SetBorderStyle)
  Q_CLASSINFO("default:BorderStyle", "bsSingle")
  Q_PROPERTY(TColumnDefValuesEh* ColumnDefValues READ GetColumnDefValues WRITE SetColumnDefValues)
  Q_PROPERTY(TDBGridColumnsEh* Columns READ GetColumns WRITE SetColumns)
  Q_PROPERTY(int ContraColCount READ GetContraColCount WRITE SetContraColCount)
  Q_CLASSINFO("default:ContraColCount", "0")
  Q_PROPERTY(TSizeConstraints* Constraints READ GetConstraints WRITE SetConstraints)
  Q_PROPERTY(TVAZideRuDataGroupsEh* DataGrouping READ GetDataGrouping WRITE SetDataGrouping)
  Q_PROPERTY(TDataSource* DataSource READ GetDataSource WRITE SetDataSource)
  GRIDEH_PUBLISHED_DRAWING_AND_DRAG
  Q_PROPERTY(bool DrawGraphicData READ GetDrawGraphicData WRITE SetDrawGraphicData)
  Q_CLASSINFO("default:DrawGraphicData", "False")
  Q_PROPERTY(bool DrawMemoText READ GetDrawMemoText WRITE SetDrawMemoText)
  Q_CLASSINFO("default:DrawMemoText", "False")
  Q_PROPERTY(TVAZideRuEditActions EditActions READ GetEditActions WRITE SetEditActions)
  Q_CLASSINFO("default:EditActions", "[]")
  Q_PROPERTY(TEditButtonsShowOptionsEh EditButtonsShowOptions READ GetEditButtonsShowOptions WRITE
                 SetEditButtonsShowOptions)
  Q_CLASSINFO("default:EditButtonsShowOptions", "[]")
  Q_PROPERTY(TColor EvenRowColor READ GetEvenRowColor WRITE SetEvenRowColor)
  Q_CLASSINFO("idents:EvenRowColor", "TColor")
  Q_PROPERTY(TColor FixedColor READ GetFixedColor WRITE SetFixedColor)
  Q_CLASSINFO("default:FixedColor", "clBtnFace")
  Q_CLASSINFO("idents:FixedColor", "TColor")
  Q_PROPERTY(bool Flat READ GetFlat WRITE SetFlat)
  Q_PROPERTY(TColor FooterColor READ GetFooterColor WRITE SetFooterColor)
  Q_CLASSINFO("default:FooterColor", "clWindow")
  Q_CLASSINFO("idents:FooterColor", "TColor")
  Q_PROPERTY(TFont* FooterFont READ GetFooterFont WRITE SetFooterFont)
  Q_PROPERTY(int FooterRowCount READ GetFooterRowCount WRITE SetFooterRowCount)
  Q_CLASSINFO("default:FooterRowCount", "0")
  Q_PROPERTY(int FrozenCols READ GetFrozenCols WRITE SetFrozenCols)
  Q_CLASSINFO("default:FrozenCols", "0")
  Q_PROPERTY(TVAZideRuScrollBar* HorzScrollBar READ GetHorzScrollBar WRITE SetHorzScrollBar)
  Q_PROPERTY(TVAZideRuIndicatorTitle* IndicatorTitle READ GetIndicatorTitle WRITE SetIndicatorTitle)
  Q_PROPERTY(TImeMode ImeMode READ GetImeMode WRITE SetImeMode)
  Q_CLASSINFO("default:ImeMode", "imDontCare")
  Q_PROPERTY(String ImeName READ GetImeName WRITE SetImeName)
  Q_PROPERTY(int MinAutoFitWidth READ GetMinAutoFitWidth WRITE SetMinAutoFitWidth)
  Q_CLASSINFO("default:MinAutoFitWidth", "0")
  Q_PROPERTY(TColor OddRowColor READ GetOddRowColor WRITE SetOddRowColor)
  Q_CLASSINFO("idents:OddRowColor", "TColor")
  Q_PROPERTY(TDBGridOptions Options READ GetOptions WRITE SetOptions)
  Q_CLASSINFO("default:Options", "[dgEditing,dgTitles,dgIndicator,dgColumnResize,dgColLines,dgRowLines,dgTabs,"
                                 "dgConfirmDelete,dgCancelOnExit]")
  Q_PROPERTY(TVAZideRuOptions OptionsEh READ GetOptionsEh WRITE SetOptionsEh)
  Q_CLASSINFO("default:OptionsEh", "[dghFixed3D,dghHighlightFocus,dghClearSelection,dghDialogFind,dghColumnResize,"
                                   "dghColumnMove,dghExtendVertLines]")
  Q_PROPERTY(bool ReadOnly READ GetReadOnly WRITE SetReadOnly)
  Q_CLASSINFO("default:ReadOnly", "False")
  Q_PROPERTY(TRowDetailPanelEh* RowDetailPanel READ GetRowDetailPanel WRITE SetRowDetailPanel)
  Q_PROPERTY(int RowHeight READ GetRowHeight WRITE SetRowHeight)
  Q_CLASSINFO("default:RowHeight", "0")
  Q_PROPERTY(int RowLines READ GetRowLines WRITE SetRowLines)
  Q_CLASSINFO("default:RowLines", "0")
  Q_PROPERTY(TGridRowPanelEh* RowPanel READ GetRowPanel WRITE SetRowPanel)
  Q_PROPERTY(bool RowSizingAllowed READ GetRowSizingAllowed WRITE SetRowSizingAllowed)
  Q_CLASSINFO("default:RowSizingAllowed", "False")
  Q_PROPERTY(bool SortLocal READ GetSortLocal WRITE SetSortLocal)
  Q_CLASSINFO("default:SortLocal", "False")
  Q_PROPERTY(TSTVAZideRuFilter* STFilter READ GetSTFilter WRITE SetSTFilter)
  Q_PROPERTY(TVAZideRuSumList* SumList READ GetSumList WRITE SetSumList)
  Q_PROPERTY(TFont* TitleFont READ GetTitleFont WRITE SetTitleFont)
  Q_PROPERTY(int TitleHeight READ GetTitleHeight WRITE SetTitleHeight)
  Q_CLASSINFO("default:TitleHeight", "0")
  Q_PROPERTY(TCustomImageList* TitleImages READ GetTitleImages WRITE SetTitleImages)
  Q_PROPERTY(int TitleLines READ GetTitleLines WRITE SetTitleLines)
  Q_CLASSINFO("default:TitleLines", "0")
  Q_PROPERTY(bool UseMultiTitle READ GetUseMultiTitle WRITE SetUseMultiTitle)
  Q_CLASSINFO("default:UseMultiTitle", "False")
  Q_PROPERTY(TVAZideRuScrollBar* VertScrollBar READ GetVertScrollBar WRITE SetVertScrollBar)
  Q_PROPERTY(int VTitleMargin READ GetVTitleMargin WRITE SetVTitleMargin)
  Q_CLASSINFO("default:VTitleMargin", "10")
  Q_PROPERTY(TVAZideRuNotifyEvent OnActiveGroupingStructChanged READ GetOnActiveGroupingStructChanged WRITE
                 SetOnActiveGroupingStructChanged)
  Q_PROPERTY(TVAZideRuAdvDrawColumnDataEvent OnAdvDrawDataCell READ GetOnAdvDrawDataCell WRITE SetOnAdvDrawDataCell)
  Q_PROPERTY(TNotifyEvent OnApplyFilter READ GetOnApplyFilter WRITE SetOnApplyFilter)
  Q_PROPERTY(TVAZideRuBuildIndicatorTitleMenu OnBuildIndicatorTitleMenu READ GetOnBuildIndicatorTitleMenu WRITE
                 SetOnBuildIndicatorTitleMenu)
  Q_PROPERTY(TVAZideRuClickEvent OnCellClick READ GetOnCellClick WRITE SetOnCellClick)
  Q_PROPERTY(TGridEhCellMouseEvent OnCellMouseClick READ GetOnCellMouseClick WRITE SetOnCellMouseClick)
  Q_PROPERTY(TCheckTitleEhBtnEvent OnCheckButton READ GetOnCheckButton WRITE SetOnCheckButton)
  Q_PROPERTY(TVAZideRuCheckRowHaveDetailPanelEvent OnCheckRowHaveDetailPanel READ GetOnCheckRowHaveDetailPanel WRITE
                 SetOnCheckRowHaveDetailPanel)
  Q_PROPERTY(TNotifyEvent OnColEnter READ GetOnColEnter WRITE SetOnColEnter)
  Q_PROPERTY(TNotifyEvent OnColExit READ GetOnColExit WRITE SetOnColExit)
  Q_PROPERTY(TMovedEventEh OnColumnMoved READ GetOnColumnMoved WRITE SetOnColumnMoved)
  Q_PROPERTY(TNotifyEvent OnColWidthsChanged READ GetOnColWidthsChanged WRITE SetOnColWidthsChanged)
  Q_PROPERTY(TContextPopupEvent OnContextPopup READ GetOnContextPopup WRITE SetOnContextPopup)
  Q_PROPERTY(TVAZideRuDataGroupGetGroupRowTextEvent OnDataGroupGetRowText READ GetOnDataGroupGetRowText WRITE
                 SetOnDataGroupGetRowText)
  Q_PROPERTY(TVAZideRuDataHintShowEvent OnDataHintShow READ GetOnDataHintShow WRITE SetOnDataHintShow)
  Q_PROPERTY(TDragDropEvent OnDragDrop READ GetOnDragDrop WRITE SetOnDragDrop)
  Q_PROPERTY(TDragOverEvent OnDragOver READ GetOnDragOver WRITE SetOnDragOver)
  Q_PROPERTY(TDrawColumnEhCellEvent OnDrawColumnCell READ GetOnDrawColumnCell WRITE SetOnDrawColumnCell)
  Q_PROPERTY(TDrawDataCellEvent OnDrawDataCell READ GetOnDrawDataCell WRITE SetOnDrawDataCell)
  Q_PROPERTY(TDrawFooterCellEvent OnDrawFooterCell READ GetOnDrawFooterCell WRITE SetOnDrawFooterCell)
  Q_PROPERTY(TNotifyEvent OnEditButtonClick READ GetOnEditButtonClick WRITE SetOnEditButtonClick)
  Q_PROPERTY(TEndDragEvent OnEndDock READ GetOnEndDock WRITE SetOnEndDock)
  Q_PROPERTY(TEndDragEvent OnEndDrag READ GetOnEndDrag WRITE SetOnEndDrag)
  Q_PROPERTY(TVAZideRuFillSTFilterListValuesEvent OnFillSTFilterListValues READ GetOnFillSTFilterListValues WRITE
                 SetOnFillSTFilterListValues)
  Q_PROPERTY(TGetBtnEhParamsEvent OnGetBtnParams READ GetOnGetBtnParams WRITE SetOnGetBtnParams)
  Q_PROPERTY(TGetCellEhParamsEvent OnGetCellParams READ GetOnGetCellParams WRITE SetOnGetCellParams)
  Q_PROPERTY(TGetFooterParamsEvent OnGetFooterParams READ GetOnGetFooterParams WRITE SetOnGetFooterParams)
  Q_PROPERTY(TGetVAZideRuRowHeightEvent OnGetRowHeight READ GetOnGetRowHeight WRITE SetOnGetRowHeight)
  Q_PROPERTY(TVAZideRuHintShowPauseEvent OnHintShowPause READ GetOnHintShowPause WRITE SetOnHintShowPause)
  Q_PROPERTY(TGridEhCellMouseEvent OnIndicatorTitleMouseDown READ GetOnIndicatorTitleMouseDown WRITE
                 SetOnIndicatorTitleMouseDown)
  Q_PROPERTY(TMouseWheelEvent OnMouseWheel READ GetOnMouseWheel WRITE SetOnMouseWheel)
  Q_PROPERTY(TMouseWheelUpDownEvent OnMouseWheelDown READ GetOnMouseWheelDown WRITE SetOnMouseWheelDown)
  Q_PROPERTY(TMouseWheelUpDownEvent OnMouseWheelUp READ GetOnMouseWheelUp WRITE SetOnMouseWheelUp)
  Q_PROPERTY(TGridMoveRecordsEventEh OnMoveRecords READ GetOnMoveRecords WRITE SetOnMoveRecords)
  Q_PROPERTY(TVAZideRuRowDetailPanelHideEvent OnRowDetailPanelHide READ GetOnRowDetailPanelHide WRITE
                 SetOnRowDetailPanelHide)
  Q_PROPERTY(TVAZideRuRowDetailPanelShowEvent OnRowDetailPanelShow READ GetOnRowDetailPanelShow WRITE
                 SetOnRowDetailPanelShow)
  Q_PROPERTY(TNotifyEvent OnSelectionChanged READ GetOnSelectionChanged WRITE SetOnSelectionChanged)
  Q_PROPERTY(TNotifyEvent OnSortMarkingChanged READ GetOnSortMarkingChanged WRITE SetOnSortMarkingChanged)
  Q_PROPERTY(TStartDockEvent OnStartDock READ GetOnStartDock WRITE SetOnStartDock)
  Q_PROPERTY(TStartDragEvent OnStartDrag READ GetOnStartDrag WRITE SetOnStartDrag)
  Q_PROPERTY(TNotifyEvent OnSumListAfterRecalcAll READ GetOnSumListAfterRecalcAll WRITE SetOnSumListAfterRecalcAll)
  Q_PROPERTY(TNotifyEvent OnSumListRecalcAll READ GetOnSumListRecalcAll WRITE SetOnSumListRecalcAll)
  Q_PROPERTY(TTitleEhClickEvent OnTitleBtnClick READ GetOnTitleBtnClick WRITE SetOnTitleBtnClick)
  Q_PROPERTY(TVAZideRuClickEvent OnTitleClick READ GetOnTitleClick WRITE SetOnTitleClick)
public:
  explicit TVAZideRu(TComponent* aOwner = nullptr) : TCustomVAZideRu(aOwner) {}
};

/// Registers the grid's classes, enumerations and sets for form resources.
void RegisterVAZideRuClasses();

// ---- the in-cell editor ----

/// Edit styles of the in-cell editor; 0-2 are the base grid's own.
enum TDBGridInplaceEditStyleEh : uint8_t {
  esSimple, esEllipsis, esPickList, esLookupList, esCalendar, esUpDown, esDropDown, esAltUpDown, esAltDropDown,
  esAltCalendar
};

class TPopupListboxEh;
class TPopupMonthCalendarEh;
class TPopupCalculatorEh;

/// The editor the data grid places over its current cell: it works out an edit style from the
/// column's button style and field, drops down the matching pick list, calendar or calculator,
/// and hands the chosen text and value to the grid, which writes them in UpdateData.
class TDBGridInplaceEdit : public TInplaceEdit, public IComboEditEh {
public:
  explicit TDBGridInplaceEdit(TComponent* aOwner);
  TCustomVAZideRu* GetDataGrid() const;
  /// The style the column gives its cell editor now.
  static TDBGridInplaceEditStyleEh ColumnEditStyle(TCustomVAZideRu* grid, TColumnEh* column);
  /// The style whose main button a cell shows without its editor (the always-shown buttons,
  /// their width and hit test): the editor's, but esSimple where the cell cannot be edited.
  static TDBGridInplaceEditStyleEh ColumnImplicitEditStyle(TCustomVAZideRu* grid, TColumnEh* column);
  /// The look of the main button of an edit style (a drop-down arrow unless said otherwise).
  static TEditButtonStyleEh MainButtonStyle(TDBGridInplaceEditStyleEh style);
  TDBGridInplaceEditStyleEh GetEditStyle() const { return FEditStyle; }
  void UpdateContents() override;
  /// Shows the style's popup under (or over) the editor; nothing without one or when one is up.
  void DropDown();
  /// Hides the popup; with Accept takes its value into the editor and the grid's edit text.
  void CloseUp(bool accept) override;
  bool GetDroppedDown() const { return FDroppedDown; }
  /// The popup of the current style (pick list, calendar or calculator), or nil.
  TWinControl* GetActivePopup() const { return FActivePopup; }
  TPopupListboxEh* GetPickListBox() const { return FPickList; }
  TPopupMonthCalendarEh* GetCalendar() const { return FCalendar; }
  TPopupCalculatorEh* GetCalculator() const { return FCalculator; }
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(Char& key) override;
  /// Lays out the main button at the right edge and the text left of it.
  void BoundsChanged() override;
  /// The button the edit style shows at the cell's right edge (nil before the first layout).
  TEditButtonControlEh* GetMainButton() const { return FMainButton; }
  /// Width the buttons take from the cell.
  int GetButtonsWidth() const { return FButtonsWidth; }
  /// The main button pressed: up-down styles step the value, the others drop the popup down.
  void EditButtonDown(bool topButton);
  /// The main button clicked: ellipsis and drop-down styles run the grid's EditButtonClick; a
  /// click that did not itself open the popup closes it.
  void EditButtonClick();
  /// The mouse held on the main button moved: entering the open list hands the press to it.
  virtual void EditButtonMouseMove(TObject* sender, TShiftState shift, int x, int y);
  /// A button released outside itself: the next click may close the popup again.
  virtual void EditButtonMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);

protected:
  void WndProc(TMessage& message) override;
  /// Every text change reaches the grid's edit text (not the load of a cell's own text).
  void Change() override;
  /// The value of a calculator drop-down: the text as a number, 0 when empty or no number.
  static double CalculatorStartValue(const String& text);
  /// The calculator drop-down, created on first use.
  virtual TPopupCalculatorEh* GetPopupCalculator();
  /// The user sized the recent-values list: its rows and width are kept for the next time.
  virtual void MRUListControlResized(TObject* sender);

private:
  /// An open drop-down (the popup or the recent values) closes (Close) when the focus or a press
  /// goes elsewhere, and keeps Enter and Esc; true when the message is used up.
  bool DropDownMessage(TMessage& message, TWinControl* dropDown, void (TDBGridInplaceEdit::*close)());
  void CancelRecentValues();
  void CancelDropDown();
  void SetEditStyle(TDBGridInplaceEditStyleEh value);
  bool IsCalculatorStyle() const;
  void ShowPopup(TWinControl* popup);
  TDBGridInplaceEditStyleEh FEditStyle = esSimple;
  TWinControl* FActivePopup = nullptr;
  TPopupListboxEh* FPickList = nullptr;
  TPopupMonthCalendarEh* FCalendar = nullptr;
  TPopupCalculatorEh* FCalculator = nullptr;
  bool FDroppedDown = false;
  bool FLoading = false;
  TEditButtonControlEh* FMainButton = nullptr;
  int FButtonsWidth = 0;
  bool FNoClickCloseUp = false;

  // -- the lookup list style (VAZideRuInplaceEditLookup.cpp) --
public:
  /// The column's lookup grid while the editor serves a lookup field, else nil.
  TPopupDataGridEh* GetDataList() const { return FDataList; }
  void Notification(TComponent* aComponent, TOperation operation) override;

private:
  /// Takes the column's lookup grid as the editor's popup.
  TWinControl* LookupListPopup(TColumnEh* column);
  /// Prepares the lookup grid for the drop-down; false when the field has no lookup dataset.
  bool PrepareLookupList(TColumnEh* column);
  /// At close-up: the chosen key, and the user's size kept for the next drop-down.
  Variant TakeLookupChoice(TColumnEh* column);
  /// The list is hidden: it lets go of the lookup dataset.
  void ReleaseLookupList();
  /// Accepted: the key goes into the grid's edit value and its text into the edit text.
  void AcceptLookupChoice(TCustomVAZideRu* grid, TColumnEh* column, const Variant& key);
  /// Arrow and page keys step the open lookup grid; true when the key was its.
  bool LookupListKey(WORD& key, TShiftState shift);
  TPopupDataGridEh* FDataList = nullptr;
  TDataSource* FLookupSource = nullptr;

  // -- typing, completion and recent values (VAZideRuInplaceEditKeys.cpp, VAZideRuCompletion.cpp,
  //    VAZideRuInplaceEditRecent.cpp) --
public:
  void KeyUp(WORD& key, TShiftState shift) override;
  /// Completes the typed key against the lookup dataset or the pick list; emptying KeyText drops
  /// the key.
  virtual void ProcessTypedText(String& keyText);
  /// Takes Text as if pasted over the selection: completed in lookup and key-list columns, else
  /// reduced to the characters the column accepts.
  void PasteText(const String& text);
  /// The cell's text wraps: a row panel cell of several lines, or a column that wraps its line.
  bool GetWordWrap() const { return FWordWrap; }
  static bool ColumnWordWrap(TCustomVAZideRu* grid, TColumnEh* column, int cellHeight);
  /// The list box of recent values (nil until first shown) and whether it is open.
  TMRUListboxEh* GetMRUListControl() const { return FMRUListControl; }
  bool GetMRUListDroppedDown() const { return FMRUDroppedDown; }
  /// Image shown at the text's left (from the cell parameters), -1 none.
  int GetImageIndex() const { return FImageIndex; }
  /// Shows (or refreshes) the current column's recent values that begin with the text.
  void MRUListDropDown();
  /// Closes the recent values; with Accept the highlighted entry becomes the text.
  void MRUListCloseUp(bool accept);
  /// An open lookup grid moves to the grid's edit value as its key value, so the row it
  /// highlights is the one typing or pasting chose.
  virtual void LookupGridFollowEditValue();

protected:
  void WMPaste(TWMPaste& message) override;
  void CMTextChanged(TMessage& message) override;
  /// A text change the user made (typing, paste): may open or refresh the recent values.
  virtual void UserChange();
  virtual void FilterMRUItem(const String& text, bool& accept);
  virtual TMRUListboxEh* CreateMRUListControl();

private:
  /// The editor's own keys after the popup keys; true when the key was used here.
  bool EditorKeyDown(WORD& key, TShiftState shift);
  /// Delete and Backspace in lookup and key-list columns; true when handled.
  bool KeyColumnDelete(WORD& key, TShiftState shift);
  /// The grid's edit text (and in a lookup list its edit value) from the editor text.
  void RecomputeEditValue();
  /// Text := Full with the part after the first TypedLength characters selected.
  void SetCompletedText(const String& full, int typedLength);
  /// First pick-list entry that begins with Text, case-insensitive; -1 when none.
  int PickListPrefixIndex(const String& text) const;
  /// Moves the lookup dataset to the first record whose result field begins with Text.
  bool LocateLookupPrefix(const String& text, String& found, Variant& key);
  TMRUListEh* RecentValues() const;
  TMRUListboxEh* FMRUListControl = nullptr;
  bool FMRUDroppedDown = false;
  bool FWordWrap = false;
  bool FCodeTextChange = false;
  bool FBackspaceTyped = false;
  bool FDropNextChar = false;
  int FImageIndex = -1;

  // -- the image left of the text and the required-value mark (VAZideRuInplaceEditPaint.cpp) --
public:
  /// The text's rectangle: inside the frame, left of the buttons and right of the column's image.
  virtual TRect CalcEditRect();
  /// The image index from the text: its place in the pick list, or a number's value; -1 becomes
  /// the column's NotInKeyListIndex. Only with a column image list; a change repaints.
  virtual void UpdateImageIndex();
  /// The red dotted line under the text is showing.
  bool GetRequiredMarkShown() const;
  /// Also brings the image and the required-value mark up to date.
  void Invalidate() override;

protected:
  /// The mark shows while a required field of a record in edit or insert is still empty; the
  /// column's OnCheckDrawRequiredState has the last word.
  virtual bool NeedsRequiredMark();

private:
  /// Width the column's image takes at the text's left (0 without one).
  int ImageAreaWidth() const;
  void UpdateDecorations();
  TGraphicControl* FImageControl = nullptr;
  TGraphicControl* FRequiredMark = nullptr;

  // -- the column's edit buttons beside the main one (VAZideRuInplaceEditButtons.cpp) --
public:
  /// The button controls in layout order: 0 the main button, k >= 1 the column's button k-1.
  TEditButtonControlEh* GetEditButtonControl(int index) const {
    return index >= 0 && size_t(index) < FEditButtonPairs.size() ? FEditButtonPairs[size_t(index)].Button : nullptr;
  }
  int GetEditButtonControlCount() const { return int(FEditButtonPairs.size()); }

protected:
  virtual TEditButtonControlEh* CreateEditButtonControl();
  /// With the column's DblClickNextVal a double click steps to the next value (Shift: previous).
  void DblClick() override;

private:
  struct TEditButtonPairEh {
    TShape* Separator = nullptr;
    TEditButtonControlEh* Button = nullptr;
  };
  void LayoutEditButtons();
  void ColumnEditButtonDown(int index, bool topButton, bool& autoRepeat, bool& handled);
  void ColumnEditButtonClick(int index);
  std::vector<TEditButtonPairEh> FEditButtonPairs;
};
