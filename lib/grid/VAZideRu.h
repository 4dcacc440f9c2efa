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

#include <memory>
#include <vector>

#include "classes/Collection.h"
#include "classes/Lists.h"
#include "classes/Streams.h"
#include "db/DataSource.h"
#include "db/Fields.h"
#include "grid/DBSumLst.h"
#include "grid/GridsEh.h"
#include "grid/ToolCtrlsEh.h"
#include "ui/ImgList.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"

// These forward declarations let the settings, title, footer and list classes below hold plain
// pointers to the grid and its columns before those classes are defined.
class TCustomVAZideRu;
class TColumnEh;
class TDBGridColumnsEh;
class TColumnsEhList;

// ---- option sets ----

enum TDBGridOption {
  // Counting each enumerator's position as a bit, kDefaultDBGridOptions gives
  // 1+4+8+16+32+64+128+1024+2048 = 3325, the value quoted below. Inserting or reordering
  // enumerators moves those bits and that value with them.
  dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
  dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgMultiSelect
};
using TDBGridOptions = TSet<TDBGridOption>;

// Counting positions as bits, the default set is dghFixed3D 1 + dghHighlightFocus 32 +
// dghClearSelection 64 + dghDialogFind 65536 + dghColumnResize 524288 + dghColumnMove 1048576 +
// dghExtendVertLines 8388608 = 10027105. Only an option appended at the end keeps that value.
enum TVAZideRuOption {
  dghFixed3D, dghFrozen3D, dghFooter3D, dghData3D, dghResizeWholeRightPart, dghHighlightFocus, dghClearSelection,
  dghFitRowHeightToText, dghAutoSortMarking, dghMultiSortMarking, dghEnterAsTab, dghTraceColSizing, dghIncSearch,
  dghPreferIncSearch, dghRowHighlight, dghDblClickOptimizeColWidth, dghDialogFind, dghRecordMoving, dghShowRecNo,
  dghColumnResize, dghColumnMove, dghAutoFitRowHeight, dghHotTrack, dghExtendVertLines
};
using TVAZideRuOptions = TSet<TVAZideRuOption>;

// FAllowedOperations starts with all four members, and the published default string of TVAZideRu
// lists the same four.
enum TVAZideRuAllowedOperation { alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh };
using TVAZideRuAllowedOperations = TSet<TVAZideRuAllowedOperation>;
// TVAZideRuSelection starts in gstNon and Clear returns it there. FAllowedSelections starts with
// every type except gstNon.
enum TVAZideRuSelectionType { gstRecordBookmarks, gstRectangle, gstColumns, gstAll, gstNon };
using TVAZideRuAllowedSelections = TSet<TVAZideRuSelectionType>;
// The grid's FEditActions starts as the empty set, matching the published default "[]".
enum TVAZideRuEditAction { geaCutEh, geaCopyEh, geaPasteEh, geaDeleteEh, geaSelectAllEh };
using TVAZideRuEditActions = TSet<TVAZideRuEditAction>;
// FEditButtonsShowOptions also starts empty, which is the published default "[]".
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
  // These are the flags kept in a column's FAssignedValues. IsCheckboxesStored and IsFontStored
  // test cvCheckboxes and cvFont there, so those two settings count as assigned by their flag, not
  // by their value.
  cvColor, cvWidth, cvFont, cvAlignment, cvReadOnly, cvTitleColor, cvTitleCaption, cvTitleAlignment, cvTitleFont,
  cvTitleButton, cvTitleEndEllipsis, cvTitleToolTips, cvTitleOrientation, cvImeMode, cvImeName, cvWordWrap,
  cvLookupDisplayFields, cvCheckboxes, cvAlwaysShowEditButton, cvEndEllipsis, cvAutoDropDown, cvDblClickNextVal,
  cvToolTips, cvDropDownSizing, cvDropDownShowTitles, cvLayout, cvHighlightRequired, cvBiDiMode, cvTextEditing
};
using TColumnEhValues = TSet<TColumnEhValue>;
enum TColumnEhType { ctCommon, ctPickList, ctLookupField, ctKeyPickList, ctKeyImageList, ctCheckboxes, ctGraphicData };
// cbsAuto is the starting value of TColumnEh::FButtonStyle and the published default of
// ButtonStyle.
enum TColumnButtonStyleEh { cbsAuto, cbsEllipsis, cbsNone, cbsUpDown, cbsDropDown, cbsAltUpDown, cbsAltDropDown };
// smNoneEh is each title's starting FSortMarker and the published default of SortMarker.
enum TSortMarkerEh { smNoneEh, smDownEh, smUpEh };
enum TTextOrientationEh { tohHorizontal, tohVertical };
// fvtNon is each footer's starting FValueType and the published default of ValueType.
enum TFooterValueType { fvtNon, fvtSum, fvtAvg, fvtCount, fvtFieldValue, fvtStaticText };
// These are the flags in a footer's FAssignedValues. IsFontStored tests cvFooterFont and
// IsToolTipsStored tests cvFooterToolTips.
enum TColumnFooterEhValue { cvFooterAlignment, cvFooterFont, cvFooterColor, cvFooterToolTips };
using TColumnFooterValues = TSet<TColumnFooterEhValue>;
// The grid's IsColumnsStored writes the column collection only in csCustomized, so columns in
// csDefault are not streamed.
enum TDBGridColumnsState { csDefault, csCustomized };

// ---- events ----

using TColCellUpdateDataEventEh =
    std::function<void(TObject* Sender, String& Text, Variant& Value, bool& UseText, bool& Handled)>;
// Declared ahead so TGetColCellParamsEventEh can pass a pointer to it.
class TColCellParamsEh;
using TGetColCellParamsEventEh = std::function<void(TObject* Sender, bool EditMode, TColCellParamsEh* Params)>;
using TVAZideRuClickEvent = std::function<void(TColumnEh* Column)>;
using TGetVAZideRuRowHeightEvent = std::function<void(TCustomVAZideRu* Sender, int& Height)>;
using TCheckTitleEhBtnEvent = std::function<void(TObject* Sender, int ACol, TColumnEh* Column, bool& Enabled)>;
using TTitleEhClickEvent = std::function<void(TObject* Sender, int ACol, TColumnEh* Column)>;

/// The parameters of one cell as painters and the cell-parameter events see them.
class TColCellParamsEh : public TObject {
public:
  // Col, Row and ImageIndex start at -1. The grid keeps one instance in FColCellParams, reached
  // through GetCellParams, and the column's FillColCellParams and GetColCellParams take it by
  // pointer.
  int Col = -1, Row = -1;
  TGridDrawState State;
  TFont* Font = nullptr;
  TColor Background = clWindow;
  TAlignment Alignment = taLeftJustify;
  int ImageIndex = -1;
  String Text;
  TCheckBoxState CheckboxState = cbUnchecked;
  bool ReadOnly = false;
  // TextEditing starts true, like a column's own FTextEditing.
  bool TextEditing = true;
  bool Blank = false;
};

// ---- titles, footers and column defaults ----

class TColumnTitleEh : public TPersistent {
  // Each "default:" class-info entry equals the field initializer below: ImageIndex -1
  // (FImageIndex), SortIndex 0 (FSortIndex) and SortMarker smNoneEh (FSortMarker). Changing an
  // initializer means changing its entry too.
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
  // Keeps Column as FColumn, the column that owns this title through its FTitle, so the title is
  // destroyed with that column.
  explicit TColumnTitleEh(TColumnEh* Column);
  ~TColumnTitleEh() override;
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() const override;
  TColumnEh* GetColumn() const { return FColumn; }

  TAlignment GetAlignment() const;
  void SetAlignment(TAlignment Value);
  String GetCaption() const;
  virtual void SetCaption(const String& Value);
  TColor GetColor() const;
  void SetColor(TColor Value);
  bool GetEndEllipsis() const;
  void SetEndEllipsis(bool Value);
  TFont* GetFont() const;
  void SetFont(TFont* Value);
  // Hint is a plain field with no stored test and no class-info default, unlike Caption.
  String GetHint() const { return FHint; }
  void SetHint(const String& Value) { FHint = Value; }
  // ImageIndex is read straight from its field, and only writing goes through the out-of-line
  // setter.
  int GetImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  TTextOrientationEh GetOrientation() const;
  void SetOrientation(TTextOrientationEh Value);
  int GetSortIndex() const { return FSortIndex; }
  void SetSortIndex(int Value);
  TSortMarkerEh GetSortMarker() const { return FSortMarker; }
  void SetSortMarker(TSortMarkerEh Value);
  bool GetTitleButton() const;
  void SetTitleButton(bool Value);
  bool GetToolTips() const;
  void SetToolTips(bool Value);

  // Q_INVOKABLE lets Qt's meta-object system call these by name. Hint, ImageIndex, SortIndex and
  // SortMarker have no predicate here.
  Q_INVOKABLE bool IsAlignmentStored() const;
  Q_INVOKABLE bool IsCaptionStored() const;
  Q_INVOKABLE bool IsColorStored() const;
  Q_INVOKABLE bool IsEndEllipsisStored() const;
  Q_INVOKABLE bool IsFontStored() const;
  Q_INVOKABLE bool IsOrientationStored() const;
  Q_INVOKABLE bool IsTitleButtonStored() const;
  Q_INVOKABLE bool IsToolTipsStored() const;

  // There is one Default* reader for each setting that has a stored test, plus DefaultCaption.
  // RestoreDefaults is virtual, so a subclass can extend the reset.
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
  void SetNextSortMarkerValue(bool KeepMultiSortMarkers);
  int GetSortMarkingWidth() const;
  int GetFilterButtonAreaWidth() const;

private:
  void FontChanged();
  // Not owned; the column owns the title.
  TColumnEh* FColumn;
  String FCaption, FHint;
  int FImageIndex = -1;
  int FSortIndex = 0;
  TSortMarkerEh FSortMarker = smNoneEh;
  TAlignment FAlignment = taLeftJustify;
  // Starts at clBtnFace, the same colour TColumnTitleDefValuesEh::FColor starts with.
  TColor FColor = clBtnFace;
  // Each title owns its font.
  std::unique_ptr<TFont> FFont;
  bool FTitleButton = false, FEndEllipsis = false, FToolTips = false;
  TTextOrientationEh FOrientation = tohHorizontal;
  bool FFontUpdating = false;
};

// A footer sits either in a column's Footers collection or, as the column's single footer,
// directly under the column. The class-info defaults of ValueType, WordWrap and EndEllipsis equal
// the initializers FValueType fvtNon, FWordWrap false and FEndEllipsis false.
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
  explicit TColumnFooterEh(TCollection* Collection);
  /// The column's single footer (in no collection).
  explicit TColumnFooterEh(TColumnEh* Column);
  ~TColumnFooterEh() override;
  void Assign(TPersistent* Source) override;
  TColumnEh* GetColumn() const { return FColumn; }

  TAlignment GetAlignment() const;
  void SetAlignment(TAlignment Value);
  TColor GetColor() const;
  void SetColor(TColor Value);
  String GetDisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& Value);
  bool GetEndEllipsis() const { return FEndEllipsis; }
  void SetEndEllipsis(bool Value);
  String GetFieldName() const { return FFieldName; }
  void SetFieldName(const String& Value);
  TFont* GetFont() const;
  void SetFont(TFont* Value);
  bool GetToolTips() const;
  void SetToolTips(bool Value);
  String GetValue() const { return FValue; }
  void SetValue(const String& Value);
  TFooterValueType GetValueType() const { return FValueType; }
  void SetValueType(TFooterValueType Value);
  bool GetWordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  // Returned by value, so callers get a copy of the flags that later setter calls do not change.
  TColumnFooterValues GetAssignedValues() const { return FAssignedValues; }

  Q_INVOKABLE bool IsAlignmentStored() const;
  Q_INVOKABLE bool IsColorStored() const;
  // A footer font is streamed only when cvFooterFont was set, whatever the font holds.
  Q_INVOKABLE bool IsFontStored() const { return FAssignedValues.Contains(cvFooterFont); }
  // Tool tips need both the flag and a true value. A footer that explicitly set ToolTips to false
  // writes nothing and reloads with the default false.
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
  void NotifyColumn(bool AllItems);
  TCustomVAZideRu* Grid() const;
  TColumnEh* FColumn = nullptr;
  TColumnFooterValues FAssignedValues;
  TAlignment FAlignment = taLeftJustify;
  TColor FColor = clWindow;
  // Each footer owns its font.
  std::unique_ptr<TFont> FFont;
  bool FToolTips = false, FEndEllipsis = false, FWordWrap = false;
  String FDisplayFormat, FFieldName, FValue;
  TFooterValueType FValueType = fvtNon;
  TDBSum* FSumItem = nullptr;
  bool FFontUpdating = false;
};

// This collection holds the footers of one column. GetItem and Add use static_cast, so every item
// it creates must be a TColumnFooterEh.
class TColumnFootersEh : public TCollection {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TColumnFootersEh(TColumnEh* Column);
  TColumnFooterEh* GetItem(int Index) const { return static_cast<TColumnFooterEh*>(TCollection::GetItem(Index)); }
  TColumnFooterEh* Add() { return static_cast<TColumnFooterEh*>(TCollection::Add()); }
  TColumnEh* GetColumn() const { return FColumn; }

protected:
  // Notify receives the collection's item notifications, such as additions and removals.
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override;

private:
  TColumnEh* FColumn;
};

// Holds the grid-wide title defaults. FColorAssigned marks which of colour and alignment were
// written, and a value is streamed only when it was written and differs from its Default* reader.
// Example: an alignment written as exactly DefaultAlignment() is not streamed.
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
  // Holds the grid without owning it.
  explicit TColumnTitleDefValuesEh(TCustomVAZideRu* Grid) : FGrid(Grid) {}
  void Assign(TPersistent* Source) override;
  TAlignment GetAlignment() const;
  void SetAlignment(TAlignment Value);
  TColor GetColor() const;
  void SetColor(TColor Value);
  bool GetEndEllipsis() const { return FEndEllipsis; }
  void SetEndEllipsis(bool Value);
  TTextOrientationEh GetOrientation() const { return FOrientation; }
  void SetOrientation(TTextOrientationEh Value);
  bool GetTitleButton() const { return FTitleButton; }
  // TitleButton and ToolTips are plain stores, unlike Alignment, Color, EndEllipsis and
  // Orientation, whose setters are out of line.
  void SetTitleButton(bool Value) { FTitleButton = Value; }
  bool GetToolTips() const { return FToolTips; }
  void SetToolTips(bool Value) { FToolTips = Value; }
  TAlignment DefaultAlignment() const;
  TColor DefaultColor() const;
  // The alignment flag is index 1 and the colour flag index 0, the reverse of the order in which
  // these predicates are declared.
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

// Holds the grid-wide footer defaults. ToolTips is the only setting, starting false like its class
// info.
class TColumnFooterDefValuesEh : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool ToolTips READ GetToolTips WRITE SetToolTips)
  Q_CLASSINFO("default:ToolTips", "False")
public:
  void Assign(TPersistent* Source) override;
  bool GetToolTips() const { return FToolTips; }
  void SetToolTips(bool Value) { FToolTips = Value; }

private:
  bool FToolTips = false;
};

// Holds the grid-wide column defaults. It owns the nested Title and Footer defaults, and their
// setters copy into those objects with Assign, so a caller's object is never adopted. Every flag
// starts false and Layout starts tlTop, as the class-info entries publish.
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
  explicit TColumnDefValuesEh(TCustomVAZideRu* Grid);
  ~TColumnDefValuesEh() override;
  void Assign(TPersistent* Source) override;
  TCustomVAZideRu* GetGrid() const { return FGrid; }
  bool GetAlwaysShowEditButton() const { return FAlwaysShowEditButton; }
  // AlwaysShowEditButton, EndEllipsis, HighlightRequired and Layout have out-of-line setters.
  // AutoDropDown, DblClickNextVal, DropDownShowTitles, DropDownSizing and ToolTips are plain
  // stores.
  void SetAlwaysShowEditButton(bool Value);
  bool GetAutoDropDown() const { return FAutoDropDown; }
  void SetAutoDropDown(bool Value) { FAutoDropDown = Value; }
  bool GetDblClickNextVal() const { return FDblClickNextVal; }
  void SetDblClickNextVal(bool Value) { FDblClickNextVal = Value; }
  bool GetDropDownShowTitles() const { return FDropDownShowTitles; }
  void SetDropDownShowTitles(bool Value) { FDropDownShowTitles = Value; }
  bool GetDropDownSizing() const { return FDropDownSizing; }
  void SetDropDownSizing(bool Value) { FDropDownSizing = Value; }
  bool GetEndEllipsis() const { return FEndEllipsis; }
  void SetEndEllipsis(bool Value);
  TColumnFooterDefValuesEh* GetFooter() const { return FFooter.get(); }
  void SetFooter(TColumnFooterDefValuesEh* Value) { FFooter->Assign(Value); }
  bool GetHighlightRequired() const { return FHighlightRequired; }
  void SetHighlightRequired(bool Value);
  TTextLayout GetLayout() const { return FLayout; }
  void SetLayout(TTextLayout Value);
  TColumnTitleDefValuesEh* GetTitle() const { return FTitle.get(); }
  void SetTitle(TColumnTitleDefValuesEh* Value) { FTitle->Assign(Value); }
  bool GetToolTips() const { return FToolTips; }
  void SetToolTips(bool Value) { FToolTips = Value; }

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
  // Adds only its own class registration and takes the base constructors through using.
  Q_GADGET PUBLISHED_CLASS
public:
  using TColumnDefValuesEh::TColumnDefValuesEh;
};

// ---- column satellites whose behaviour belongs to other parts of the grid ----

/// The column's drop-down list settings (the lookup list of the in-cell editor).
class TColumnDropDownBoxEh : public TPersistent {
  // FAutoFitColWidths starts true, matching the class info "True". The other published flags start
  // false and ListSource starts null.
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool AutoFitColWidths READ GetAutoFitColWidths WRITE SetAutoFitColWidths)
  Q_CLASSINFO("default:AutoFitColWidths", "True")
  Q_PROPERTY(TDataSource* ListSource READ GetListSource WRITE SetListSource)
  Q_PROPERTY(bool SortLocal READ GetSortLocal WRITE SetSortLocal)
  Q_CLASSINFO("default:SortLocal", "False")
  Q_PROPERTY(bool UseMultiTitle READ GetUseMultiTitle WRITE SetUseMultiTitle)
  Q_CLASSINFO("default:UseMultiTitle", "False")
public:
  // Owner may be any persistent object. It is returned by GetOwner and is not owned.
  explicit TColumnDropDownBoxEh(TPersistent* Owner) : FOwner(Owner) {}
  TPersistent* GetOwner() const override { return FOwner; }
  void Assign(TPersistent* Source) override;
  bool GetAutoFitColWidths() const { return FAutoFitColWidths; }
  void SetAutoFitColWidths(bool Value) { FAutoFitColWidths = Value; }
  TDataSource* GetListSource() const { return FListSource; }
  void SetListSource(TDataSource* Value) { FListSource = Value; }
  bool GetSortLocal() const { return FSortLocal; }
  void SetSortLocal(bool Value) { FSortLocal = Value; }
  bool GetUseMultiTitle() const { return FUseMultiTitle; }
  void SetUseMultiTitle(bool Value) { FUseMultiTitle = Value; }
  // Settings published only by the lookup combo box's drop-down box.
  bool GetAutoDrop() const { return FAutoDrop; }
  void SetAutoDrop(bool Value) { FAutoDrop = Value; }
  // Rows starts at 7 and Width at 0, and neither has a Q_PROPERTY in this class.
  int GetRows() const { return FRows; }
  void SetRows(int Value) { FRows = Value; }
  bool GetShowTitles() const { return FShowTitles; }
  void SetShowTitles(bool Value) { FShowTitles = Value; }
  bool GetSizable() const { return FSizable; }
  void SetSizable(bool Value) { FSizable = Value; }
  int GetWidth() const { return FWidth; }
  void SetWidth(int Value) { FWidth = Value; }

private:
  TPersistent* FOwner;
  bool FAutoDrop = false, FAutoFitColWidths = true, FShowTitles = false, FSizable = false, FSortLocal = false,
       FUseMultiTitle = false;
  // The list source is not owned.
  TDataSource* FListSource = nullptr;
  int FRows = 7, FWidth = 0;
};

/// A column's in-title filter condition.
class TSTColumnFilterEh : public TPersistent {
  // Only DataField, KeyField, ListField, ListSource and Visible are published, so the expression
  // text has no property here. Visible starts true, as its class info says.
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String DataField READ GetDataField WRITE SetDataField)
  Q_PROPERTY(String KeyField READ GetKeyField WRITE SetKeyField)
  Q_PROPERTY(String ListField READ GetListField WRITE SetListField)
  Q_PROPERTY(TDataSource* ListSource READ GetListSource WRITE SetListSource)
  Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)
  Q_CLASSINFO("default:Visible", "True")
public:
  // Keeps the column without owning it. The column owns this filter through FSTFilter.
  explicit TSTColumnFilterEh(TColumnEh* Column) : FColumn(Column) {}
  TPersistent* GetOwner() const override;
  void Assign(TPersistent* Source) override;
  String GetDataField() const { return FDataField; }
  void SetDataField(const String& Value) { FDataField = Value; }
  String GetKeyField() const { return FKeyField; }
  void SetKeyField(const String& Value) { FKeyField = Value; }
  String GetListField() const { return FListField; }
  void SetListField(const String& Value) { FListField = Value; }
  TDataSource* GetListSource() const { return FListSource; }
  void SetListSource(TDataSource* Value) { FListSource = Value; }
  bool GetVisible() const { return FVisible; }
  // SetVisible is the only setter of this class that is out of line.
  void SetVisible(bool Value);
  /// The condition's text as typed; empty when the column filters nothing.
  String GetExpressionStr() const { return FExpressionStr; }
  void SetExpressionStr(const String& Value) { FExpressionStr = Value; }

private:
  TColumnEh* FColumn;
  String FDataField, FKeyField, FListField, FExpressionStr;
  TDataSource* FListSource = nullptr;
  bool FVisible = true;
};

// ---- the column ----

class TColumnEh : public TCollectionItem {
  // The column publishes nothing itself, and TDBGridColumnEh adds the properties. Title, footers,
  // edit buttons, special row, drop-down box, recent-values list and filter are each owned through
  // a unique_ptr. Their setters copy into the owned object with Assign rather than replacing the
  // pointer.
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TColumnEh(TCollection* Collection);
  ~TColumnEh() override;
  void Assign(TPersistent* Source) override;
  String GetDisplayName() const override;
  void SetIndex(int Value) override;

  TCustomVAZideRu* GetGrid() const;
  // Backed by FField, which is mutable so this const reader can fill it. DropCachedField resets it
  // to null.
  TField* GetField() const;
  virtual void SetField(TField* Value);
  String GetFieldName() const { return FFieldName; }
  void SetFieldName(const String& Value);
  TColumnEhType GetColumnType() const;
  /// The text a data cell shows for the current record.
  String DisplayText() const;
  /// The text the in-cell editor starts from when the column is not a key list.
  String EditText() const;
  String GetEditText();
  void SetEditText(const String& Value);
  String GetEditMask() const;
  void UpdateDataValues(const String& Text, const Variant& Value, bool UseText);
  /// Steps the value (double click, keys): +1.0 steps forward, any other value backward.
  /// Returns false when the cell refused the step.
  bool SetNextFieldValue(double Increment);
  TCheckBoxState GetCheckboxState() const;
  void SetCheckboxState(TCheckBoxState Value);
  int GetImageIndex() const;
  bool CanModify(bool Explicit);
  bool CanEditAcceptKey(Char Key) const;
  String GetAcceptableEditText(const String& Text) const;
  bool CanEditShow();
  bool IsTabStop() const;
  void FillColCellParams(TColCellParamsEh* Params);
  virtual void GetColCellParams(bool EditMode, TColCellParamsEh* Params);
  /// Height the current record's text needs in this column (automatic row heights).
  int CalcRowHeight();
  int AllowableWidth(int Width) const;
  int FullWidth() const;
  TColumnFooterEh* UsedFooter(int Row) const;
  void EnsureSumValue();
  String GetName() const;
  int DefaultWidth() const;
  // AutoFitBaseWidth and WidthFixed are plain fields, 0 and false at start, with no property or
  // stored test.
  int GetAutoFitBaseWidth() const { return FAutoFitBaseWidth; }
  void SetAutoFitBaseWidth(int Value) { FAutoFitBaseWidth = Value; }
  bool GetWidthFixed() const { return FWidthFixed; }
  void SetWidthFixed(bool Value) { FWidthFixed = Value; }
  TColumnEhValues GetAssignedValues() const { return FAssignedValues; }
  // Stored starts true. Unless a subclass overrides SeenPassthrough, it is the negation of Stored,
  // so a column with Stored false gives true.
  bool GetStored() const { return FStored; }
  void SetStored(bool Value) { FStored = Value; }
  virtual bool SeenPassthrough() const { return !FStored; }
  // Only clears the cached pointer and leaves the field itself untouched.
  void DropCachedField() { FField = nullptr; }
  // Exposes the collection item's Changed to outside callers and passes AllItems on unchanged.
  void ChangedColumn(bool AllItems) { Changed(AllItems); }
  virtual void RestoreDefaults();

  // overridable settings
  TAlignment GetAlignment() const;
  virtual void SetAlignment(TAlignment Value);
  TAlignment DefaultAlignment() const;
  bool GetAlwaysShowEditButton() const;
  void SetAlwaysShowEditButton(bool Value);
  bool GetAutoDropDown() const;
  void SetAutoDropDown(bool Value);
  bool GetAutoFitColWidth() const { return FAutoFitColWidth; }
  virtual void SetAutoFitColWidth(bool Value);
  TColumnButtonStyleEh GetButtonStyle() const { return FButtonStyle; }
  void SetButtonStyle(TColumnButtonStyleEh Value);
  bool GetCheckboxes() const;
  void SetCheckboxes(bool Value);
  TColor GetColor() const;
  void SetColor(TColor Value);
  TColor DefaultColor() const;
  bool GetDblClickNextVal() const;
  void SetDblClickNextVal(bool Value);
  String GetDisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& Value);
  TColumnDropDownBoxEh* GetDropDownBox() const { return FDropDownBox.get(); }
  void SetDropDownBox(TColumnDropDownBoxEh* Value) { FDropDownBox->Assign(Value); }
  // DropDownRows starts at 7, the published default, and is a field of the column itself, separate
  // from the drop-down box's Rows.
  int GetDropDownRows() const { return FDropDownRows; }
  void SetDropDownRows(int Value) { FDropDownRows = Value; }
  bool GetDropDownShowTitles() const;
  void SetDropDownShowTitles(bool Value);
  bool GetDropDownSizing() const;
  void SetDropDownSizing(bool Value);
  TSpecRowEh* GetDropDownSpecRow() const { return FDropDownSpecRow.get(); }
  void SetDropDownSpecRow(TSpecRowEh* Value) { FDropDownSpecRow->Assign(Value); }
  int GetDropDownWidth() const { return FDropDownWidth; }
  void SetDropDownWidth(int Value);
  TEditButtonsEh* GetEditButtons() const { return FEditButtons.get(); }
  void SetEditButtons(TEditButtonsEh* Value) { FEditButtons->Assign(Value); }
  String GetEditMaskProp() const { return FEditMask; }
  void SetEditMask(const String& Value);
  bool GetEndEllipsis() const;
  void SetEndEllipsis(bool Value);
  TFont* GetFont() const;
  void SetFont(TFont* Value);
  TFont* DefaultFont() const;
  TColumnFooterEh* GetFooter() const { return FFooter.get(); }
  void SetFooter(TColumnFooterEh* Value) { FFooter->Assign(Value); }
  TColumnFootersEh* GetFooters() const { return FFooters.get(); }
  void SetFooters(TColumnFootersEh* Value) { FFooters->Assign(Value); }
  bool GetHideDuplicates() const { return FHideDuplicates; }
  virtual void SetHideDuplicates(bool Value);
  bool GetHighlightRequired() const;
  virtual void SetHighlightRequired(bool Value);
  TCustomImageList* GetImageList() const { return FImageList; }
  void SetImageList(TCustomImageList* Value);
  // Increment starts at 1.0, and IsIncrementStored compares it exactly with 1.0. So 0.5 is
  // streamed and 1.0 is not.
  double GetIncrement() const { return FIncrement; }
  void SetIncrement(double Value) { FIncrement = Value; }
  // FKeyList and FPickList may be null, which IsKeyListStored and IsPickListStored check for. They
  // are mutable so these const getters can create them.
  TStrings* GetKeyList() const;
  void SetKeyList(TStrings* Value);
  TTextLayout GetLayout() const;
  void SetLayout(TTextLayout Value);
  String GetLookupDisplayFields() const;
  virtual void SetLookupDisplayFields(const String& Value);
  int GetMaxWidth() const { return FMaxWidth; }
  void SetMaxWidth(int Value);
  int GetMinWidth() const { return FMinWidth; }
  void SetMinWidth(int Value);
  TMRUListEh* GetMRUList() const { return FMRUList.get(); }
  void SetMRUList(TMRUListEh* Value) { FMRUList->Assign(Value); }
  // NotInKeyListIndex starts at -1, the published default.
  int GetNotInKeyListIndex() const { return FNotInKeyListIndex; }
  void SetNotInKeyListIndex(int Value);
  TStrings* GetPickList() const;
  void SetPickList(TStrings* Value);
  TPopupMenu* GetPopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value) { FPopupMenu = Value; }
  bool GetReadOnly() const;
  virtual void SetReadOnly(bool Value);
  bool DefaultReadOnly() const;
  bool GetShowImageAndText() const { return FShowImageAndText; }
  void SetShowImageAndText(bool Value);
  TSTColumnFilterEh* GetSTFilter() const { return FSTFilter.get(); }
  void SetSTFilter(TSTColumnFilterEh* Value) { FSTFilter->Assign(Value); }
  int GetTag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }
  bool GetTextEditing() const;
  void SetTextEditing(bool Value);
  TColumnTitleEh* GetTitle() const { return FTitle.get(); }
  void SetTitle(TColumnTitleEh* Value) { FTitle->Assign(Value); }
  bool GetToolTips() const;
  void SetToolTips(bool Value);
  // Visible reads FVisible directly, and writing it goes through SetVisible.
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value);
  int GetWidth() const;
  virtual void SetWidth(int Value);
  bool GetWordWrap() const;
  virtual void SetWordWrap(bool Value);
  // These are plain fields starting at 0 and 1, with no property, and nothing here checks their
  // range.
  int GetInRowLinePos() const { return FInRowLinePos; }
  void SetInRowLinePos(int Value) { FInRowLinePos = Value; }
  int GetInRowLineHeight() const { return FInRowLineHeight; }
  void SetInRowLineHeight(int Value) { FInRowLineHeight = Value; }

  // Q_INVOKABLE lets Qt's meta-object system call each predicate by name.
  Q_INVOKABLE bool IsAlignmentStored() const;
  Q_INVOKABLE bool IsAlwaysShowEditButtonStored() const;
  Q_INVOKABLE bool IsAutoDropDownStored() const;
  // Checkboxes and Font are streamed only by their assigned flags, regardless of value.
  Q_INVOKABLE bool IsCheckboxesStored() const { return FAssignedValues.Contains(cvCheckboxes); }
  Q_INVOKABLE bool IsColorStored() const;
  Q_INVOKABLE bool IsDblClickNextValStored() const;
  Q_INVOKABLE bool IsDropDownShowTitlesStored() const;
  Q_INVOKABLE bool IsDropDownSizingStored() const;
  Q_INVOKABLE bool IsEndEllipsisStored() const;
  Q_INVOKABLE bool IsFontStored() const { return FAssignedValues.Contains(cvFont); }
  Q_INVOKABLE bool IsHighlightRequiredStored() const;
  Q_INVOKABLE bool IsIncrementStored() const { return FIncrement != 1.0; }
  // An empty key list is not streamed, the same as a list never created. The same holds for the
  // pick list.
  Q_INVOKABLE bool IsKeyListStored() const { return FKeyList && FKeyList->Count() > 0; }
  Q_INVOKABLE bool IsLayoutStored() const;
  Q_INVOKABLE bool IsLookupDisplayFieldsStored() const;
  Q_INVOKABLE bool IsPickListStored() const { return FPickList && FPickList->Count() > 0; }
  Q_INVOKABLE bool IsReadOnlyStored() const;
  Q_INVOKABLE bool IsTextEditingStored() const;
  Q_INVOKABLE bool IsToolTipsStored() const;
  Q_INVOKABLE bool IsWidthStored() const;
  Q_INVOKABLE bool IsWordWrapStored() const;

  // These handlers are public fields. TDBGridColumnEh publishes OnUpdateData, OnGetCellParams and
  // OnNotInList, but not the two edit-button handlers.
  TColCellUpdateDataEventEh OnUpdateData;
  TGetColCellParamsEventEh OnGetCellParams;
  TNotInListEventEh OnNotInList;
  TButtonClickEventEh OnEditButtonClick;
  TButtonDownEventEh OnEditButtonDown;

protected:
  void DefineProperties(TFiler* Filer) override;
  // These factory hooks create the satellites, so a subclass can supply its own title, footer,
  // footers, filter or edit-button class.
  virtual TColumnTitleEh* CreateTitle();
  virtual TColumnFooterEh* CreateFooter();
  virtual TColumnFootersEh* CreateFooters();
  virtual TSTColumnFilterEh* CreateSTFilter();
  virtual TEditButtonsEh* CreateEditButtons();

private:
  // Lets TColumnTitleEh reach the column's private members.
  friend class TColumnTitleEh;
  template <class T>
  bool SetAssigned(TColumnEhValue Member, T& Store, const T& Value, const T& Default);
  void FontChanged();
  bool KeyListContainsText(int Line, const String& Text) const;
  String FieldEditText() const;
  TField* TargetField(bool& Editable) const;

  TColumnEhValues FAssignedValues;
  TAlignment FAlignment = taLeftJustify;
  TColor FColor = clWindow;
  // The column owns its font.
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
  // Columns start as stored.
  bool FStored = true;
  int FAutoFitBaseWidth = 0;
  bool FWidthFixed = false;
  mutable std::unique_ptr<TStringList> FPickList, FKeyList;
  std::unique_ptr<TColumnTitleEh> FTitle;
  std::unique_ptr<TColumnFooterEh> FFooter;
  std::unique_ptr<TColumnFootersEh> FFooters;
  std::unique_ptr<TEditButtonsEh> FEditButtons;
  std::unique_ptr<TSpecRowEh> FDropDownSpecRow;
  std::unique_ptr<TColumnDropDownBoxEh> FDropDownBox;
  std::unique_ptr<TMRUListEh> FMRUList;
  std::unique_ptr<TSTColumnFilterEh> FSTFilter;
  TColumnButtonStyleEh FButtonStyle = cbsAuto;
  String FDisplayFormat, FEditMask;
  int FDropDownRows = 7, FDropDownWidth = 0;
  bool FHideDuplicates = false, FShowImageAndText = false, FVisible = true, FAutoFitColWidth = true;
  TCustomImageList* FImageList = nullptr;
  double FIncrement = 1.0;
  // These start at 0, 0, -1 and 0, each equal to the matching published default of
  // TDBGridColumnEh.
  int FMaxWidth = 0, FMinWidth = 0, FNotInKeyListIndex = -1, FTag = 0;
  TPopupMenu* FPopupMenu = nullptr;
  // InRowLinePos starts at 0 and InRowLineHeight at 1.
  int FInRowLinePos = 0, FInRowLineHeight = 1;
  bool FFontUpdating = false;
};

/// The persistent form of a column: publishes the column's settings for form resources.
class TDBGridColumnEh : public TColumnEh {
  // The class-info defaults repeat the column's initializers: AutoFitColWidth True, ButtonStyle
  // cbsAuto, DropDownRows 7, DropDownWidth 0, HideDuplicates and ShowImageAndText False, MaxWidth
  // and MinWidth 0, NotInKeyListIndex -1, Tag 0 and Visible True. The EditMask property reads
  // GetEditMaskProp, the stored text, not GetEditMask.
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TAlignment Alignment READ GetAlignment WRITE SetAlignment)
  Q_PROPERTY(bool AlwaysShowEditButton READ GetAlwaysShowEditButton WRITE SetAlwaysShowEditButton)
  Q_PROPERTY(bool AutoDropDown READ GetAutoDropDown WRITE SetAutoDropDown)
  Q_PROPERTY(bool AutoFitColWidth READ GetAutoFitColWidth WRITE SetAutoFitColWidth)
  Q_CLASSINFO("default:AutoFitColWidth", "True")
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
public:
  explicit TDBGridColumnEh(TCollection* Collection) : TColumnEh(Collection) {}
  STATION_EVENT_ACCESSORS(TNotInListEventEh, OnNotInList)
  STATION_EVENT_ACCESSORS(TColCellUpdateDataEventEh, OnUpdateData)
  TGetColCellParamsEventEh GetOnGetCellParams() const { return OnGetCellParams; }
  // OnGetCellParams uses a hand-written reader and an out-of-line setter instead of the accessor
  // macro its neighbours use.
  void SetOnGetCellParams(const TGetColCellParamsEventEh& Value);
};

/// A list of columns that does not own them.
class TColumnsEhList {
public:
  // Every access goes through std::vector::at, so a bad index throws std::out_of_range instead of
  // reading past the end.
  int Count() const { return int(FItems.size()); }
  TColumnEh* GetColumn(int Index) const { return FItems.at(Index); }
  void SetColumn(int Index, TColumnEh* Value) { FItems.at(Index) = Value; }
  TColumnEh* operator[](int Index) const { return FItems.at(Index); }
  // Add does not check for duplicates, and Clear only empties the vector without deleting any
  // column.
  void Add(TColumnEh* Column) { FItems.push_back(Column); }
  void Clear() { FItems.clear(); }
  int IndexOf(TColumnEh* Column) const;
  void Remove(TColumnEh* Column);
  void Exchange(int A, int B) { std::swap(FItems.at(A), FItems.at(B)); }

private:
  // Holds pointers into the column collection without owning them, so a list must not be read
  // after the columns it points at are gone.
  std::vector<TColumnEh*> FItems;
};

// This is the grid's column collection. The item class given to the constructor is what the base
// Add creates, and Add, GetColumn and operator[] static_cast to TColumnEh, so that class must
// derive from TColumnEh.
class TDBGridColumnsEh : public TCollection {
  Q_GADGET PUBLISHED_CLASS
public:
  TDBGridColumnsEh(TCustomVAZideRu* Grid, TCollectionItemClass ItemClass);
  TColumnEh* Add() { return static_cast<TColumnEh*>(TCollection::Add()); }
  TColumnEh* GetColumn(int Index) const { return static_cast<TColumnEh*>(TCollection::GetItem(Index)); }
  TColumnEh* operator[](int Index) const { return GetColumn(Index); }
  void SetColumn(int Index, TColumnEh* Value) { TCollection::SetItem(Index, Value); }
  TCustomVAZideRu* GetGrid() const { return FGrid; }
  TDBGridColumnsState GetState() const;
  void SetState(TDBGridColumnsState Value);
  void Assign(TPersistent* Source) override;
  void AddAllColumns(bool DeleteExisting);
  // Rebuilding is AddAllColumns with DeleteExisting true.
  void RebuildColumns() { AddAllColumns(true); }
  void RestoreDefaults();
  /// Adds a default column (one the grid made from the dataset's fields).
  TColumnEh* InternalAdd();
  void ActiveChanged();
  bool ExistFooterValueType(TFooterValueType ValueType) const;
  TColumnEh* FindColumnByName(const String& Name) const;
  void GetColumnNames(TStrings* Strings) const;
  TColumnEh* GetNextTabColumn(TColumnEh* Column, bool Forward) const;
  TColumnEh* GetFirstTabColumn() const;
  TColumnEh* GetLastTabColumn() const;
  /// The collection in the class library's component format (a TColumnsWrapper around it).
  void SaveToStream(TStream* Stream);
  void LoadFromStream(TStream* Stream);
  void SaveToFile(const String& FileName);
  void LoadFromFile(const String& FileName);
  // FCurrentColumn is a plain pointer that these two methods read and write without owning it.
  TColumnEh* GetCurrentColumnRef() const { return FCurrentColumn; }
  void SetCurrentColumnRef(TColumnEh* Value) { FCurrentColumn = Value; }

protected:
  void Update(TCollectionItem* Item) override;

private:
  TCustomVAZideRu* FGrid;
  TColumnEh* FCurrentColumn = nullptr;
};

/// The root object a column collection is streamed under.
class TColumnsWrapper : public TComponent {
  // Streams the collection as the Columns property of a component.
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TDBGridColumnsEh* Columns READ GetColumns WRITE SetColumns)
public:
  explicit TColumnsWrapper(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  TDBGridColumnsEh* GetColumns() const { return FColumns; }
  // SetColumns is out of line, while BindColumns only stores the pointer.
  void SetColumns(TDBGridColumnsEh* Value);
  /// The collection the wrapper streams (not owned).
  void BindColumns(TDBGridColumnsEh* Value) { FColumns = Value; }

private:
  // Not owned, and null until bound.
  TDBGridColumnsEh* FColumns = nullptr;
};

// ---- the data link ----

class TGridDataLinkEh : public TDataLink {
public:
  // Links the grid to the dataset. GetFieldCount is the size of FFieldMap. The grid's
  // ValidFieldIndex treats a negative GetMappedIndex as a column with no field.
  explicit TGridDataLinkEh(TCustomVAZideRu* Grid);
  ~TGridDataLinkEh() override;
  void AddMapping(const String& FieldName);
  void ClearMapping();
  int GetMappedIndex(int ColIndex) const;
  TField* GetFields(int ColIndex) const;
  bool GetDefaultFields() const;
  int GetFieldCount() const { return int(FFieldMap.size()); }
  bool GetSparseMap() const { return FSparseMap; }
  void SetSparseMap(bool Value) { FSparseMap = Value; }
  // Modified only raises FModified; nothing inline clears it.
  void Modified() { FModified = true; }
  bool GetModified() const { return FModified; }
  void Reset();
  bool GetInUpdateData() const { return FInUpdateData; }
  // Returned by value, a copy of the stored bookmark.
  TBookmark GetLastBookmark() const { return FLastBookmark; }
  /// The record object current at the last activation, data change or scroll (memory-table view).
  TObject* GetLastRecObject() const { return FLastRecObject; }
  /// Test hook: the largest map the link accepts (the real limit is 0x0FFFFFFF entries).
  static int MaxMapSize;

protected:
  // These are overrides of TDataLink's notifications. The grid declares this class a friend, so
  // they can reach its private state.
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(int Distance) override;
  void FocusControl(TField** Field) override;
  void EditingChanged() override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;
  void UpdateData() override;

private:
  void StoreBookmark();
  TCustomVAZideRu* FGrid;
  std::vector<int> FFieldMap;
  bool FInUpdateData = false;
  bool FSparseMap = false;
  bool FModified = false;
  TBookmark FLastBookmark;
  // The last record object is not owned.
  TObject* FLastRecObject = nullptr;
};

// ---- the grid's sum list ----

class TVAZideRuSumList : public TDBSumListProducer {
  // The property getters and setters are not declared here; they come from TDBSumListProducer.
  // This class adds only the grid pointer and the two event overrides, and all three published
  // defaults are False.
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool Active READ GetActive WRITE SetActive)
  Q_CLASSINFO("default:Active", "False")
  Q_PROPERTY(bool ExternalRecalc READ GetExternalRecalc WRITE SetExternalRecalc)
  Q_CLASSINFO("default:ExternalRecalc", "False")
  Q_PROPERTY(bool VirtualRecords READ GetVirtualRecords WRITE SetVirtualRecords)
  Q_CLASSINFO("default:VirtualRecords", "False")
public:
  explicit TVAZideRuSumList(TCustomVAZideRu* Grid);
  void SetDataSetEvents() override;
  void ReturnEvents() override;

private:
  TCustomVAZideRu* FGrid;
};

// ---- settings objects the grid owns ----

enum TRowPanelNavigationTypeEh { rpntUpToDownPriorityEh, rpntLeftToRightPriorityEh, rpntRowToRowEh, rpntCellToCellEh };

// The published defaults equal the initializers: Active false, NavKeysNavigationType
// rpntRowToRowEh and TabNavigationType rpntUpToDownPriorityEh. GridWidth and GridHeight start at 0
// and are not published.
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
  explicit TGridRowPanelEh(TCustomVAZideRu* Grid) : FGrid(Grid) {}
  TPersistent* GetOwner() const override;
  void Assign(TPersistent* Source) override;
  bool GetActive() const { return FActive; }
  // Active is the only setting here with an out-of-line setter.
  void SetActive(bool Value);
  TRowPanelNavigationTypeEh GetNavKeysNavigationType() const { return FNavKeys; }
  void SetNavKeysNavigationType(TRowPanelNavigationTypeEh Value) { FNavKeys = Value; }
  TRowPanelNavigationTypeEh GetTabNavigationType() const { return FTabNav; }
  void SetTabNavigationType(TRowPanelNavigationTypeEh Value) { FTabNav = Value; }
  /// Pixel width and height of a record's panel (laid out by the row-panel part of the grid).
  int GetGridWidth() const { return FGridWidth; }
  void SetGridWidth(int Value) { FGridWidth = Value; }
  int GetGridHeight() const { return FGridHeight; }
  void SetGridHeight(int Value) { FGridHeight = Value; }

private:
  TCustomVAZideRu* FGrid;
  bool FActive = false;
  TRowPanelNavigationTypeEh FNavKeys = rpntRowToRowEh, FTabNav = rpntUpToDownPriorityEh;
  int FGridWidth = 0, FGridHeight = 0;
};

// The initializers match the class info: Active false, ParentColor false, BorderStyle bsSingle,
// Height 120 and Width 0. The colour comes from the constructor.
class TRowDetailPanelEh : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool Active READ GetActive WRITE SetActive)
  Q_CLASSINFO("default:Active", "False")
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
  TRowDetailPanelEh(TCustomVAZideRu* Grid, TColor InitialColor) : FGrid(Grid), FColor(InitialColor) {}
  TPersistent* GetOwner() const override;
  /// Copies Active only.
  void Assign(TPersistent* Source) override;
  bool GetActive() const { return FActive; }
  void SetActive(bool Value) { FActive = Value; }
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  bool GetParentColor() const { return FParentColor; }
  void SetParentColor(bool Value) { FParentColor = Value; }
  TBorderStyle GetBorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value) { FBorderStyle = Value; }
  int GetHeight() const { return FHeight; }
  void SetHeight(int Value) { FHeight = Value; }
  int GetWidth() const { return FWidth; }
  void SetWidth(int Value) { FWidth = Value; }
  /// The panel is open on the current row (run time only).
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  // The colour is streamed exactly when ParentColor is false.
  Q_INVOKABLE bool IsColorStored() const { return !FParentColor; }

private:
  TCustomVAZideRu* FGrid;
  bool FActive = false, FVisible = false, FParentColor = false;
  TColor FColor;
  TBorderStyle FBorderStyle = bsSingle;
  int FHeight = 120, FWidth = 0;
};

/// The control that holds a record's detail panel; the grid makes exactly one, named
/// "RowDetailData", and form resources load the panel's children into it.
class TRowDetailPanelControlEh : public TCustomControl {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TRowDetailPanelControlEh(TComponent* AOwner);
};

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
  explicit TSTVAZideRuFilter(TCustomVAZideRu* Grid) : FGrid(Grid) {}
  TPersistent* GetOwner() const override;
  /// Copies Visible and Local.
  void Assign(TPersistent* Source) override;
  /// Follows Local until written.
  bool GetInstantApply() const { return FInstantApplyAssigned ? FInstantApply : FLocal; }
  // Writing InstantApply detaches it from Local. Example: with Local true and InstantApply never
  // written, it reads true. After SetInstantApply(false) it stays false whatever Local becomes,
  // and only then is it streamed. An unwritten value reloads still following Local.
  void SetInstantApply(bool Value) {
    FInstantApply = Value;
    FInstantApplyAssigned = true;
  }
  bool GetLocal() const { return FLocal; }
  void SetLocal(bool Value) { FLocal = Value; }
  TSTFilterLocationEh GetLocation() const { return FLocation; }
  // Location and Visible have out-of-line setters, while Local is a plain store.
  void SetLocation(TSTFilterLocationEh Value);
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value);
  Q_INVOKABLE bool IsInstantApplyStored() const { return FInstantApplyAssigned; }

private:
  TCustomVAZideRu* FGrid;
  bool FInstantApply = false, FInstantApplyAssigned = false, FLocal = false, FVisible = false;
  TSTFilterLocationEh FLocation = stflUnderTitleFilterEh;
};

// This class has no Q_GADGET or properties, so the selection is not published. It tracks only a
// type, starting at gstNon, and Clear returns it to gstNon.
class TVAZideRuSelection : public TPersistent {
public:
  explicit TVAZideRuSelection(TCustomVAZideRu* Grid) : FGrid(Grid) {}
  TCustomVAZideRu* GetGrid() const { return FGrid; }
  TVAZideRuSelectionType GetSelectionType() const { return FSelectionType; }
  void SetSelectionType(TVAZideRuSelectionType Value) { FSelectionType = Value; }
  void Clear() { FSelectionType = gstNon; }
  void LinkActive(bool) {}

private:
  TCustomVAZideRu* FGrid;
  TVAZideRuSelectionType FSelectionType = gstNon;
};

enum TScrollBarVisibleModeEh { sbAlwaysShowEh, sbNeverShowEh, sbAutoShowEh };

// Visible is derived from the mode: it is true for sbAlwaysShowEh and sbAutoShowEh and false only
// for sbNeverShowEh. The mode starts at sbAutoShowEh, so Visible starts true, as its class info
// says.
class TVAZideRuScrollBar : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TScrollBar* ExtScrollBar READ GetExtScrollBar WRITE SetExtScrollBar)
  Q_PROPERTY(bool Tracking READ GetTracking WRITE SetTracking)
  Q_CLASSINFO("default:Tracking", "True")
  Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)
  Q_CLASSINFO("default:Visible", "True")
public:
  TVAZideRuScrollBar(TCustomVAZideRu* Grid, TScrollBarKind Kind) : FGrid(Grid), FKind(Kind) {}
  TPersistent* GetOwner() const override;
  void Assign(TPersistent* Source) override;
  TScrollBarKind GetKind() const { return FKind; }
  TScrollBar* GetExtScrollBar() const { return FExtScrollBar; }
  void SetExtScrollBar(TScrollBar* Value) { FExtScrollBar = Value; }
  bool GetTracking() const { return FTracking; }
  void SetTracking(bool Value) { FTracking = Value; }
  /// Shown at all: the visibility mode is not "never".
  bool GetVisible() const { return FVisibleMode != sbNeverShowEh; }
  void SetVisible(bool Value);
  TScrollBarVisibleModeEh GetVisibleMode() const { return FVisibleMode; }
  void SetVisibleMode(TScrollBarVisibleModeEh Value);
  /// Scrolling moves by pixels instead of whole rows or columns.
  bool GetSmoothStep() const { return FSmoothStep; }
  void SetSmoothStep(bool Value);
  // An empty virtual hook that subclasses may override.
  virtual void SmoothStepChanged() {}

protected:
  // These fields are protected so the subclasses can set FSmoothStep in their constructors.
  TCustomVAZideRu* FGrid;
  TScrollBarKind FKind;
  TScrollBar* FExtScrollBar = nullptr;
  bool FTracking = true;
  TScrollBarVisibleModeEh FVisibleMode = sbAutoShowEh;
  bool FSmoothStep = false;
};

// FSmoothStep is set true directly, bypassing SetSmoothStep, to match this class's class info
// "True".
class THorzVAZideRuScrollBar : public TVAZideRuScrollBar {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool SmoothStep READ GetSmoothStep WRITE SetSmoothStep)
  Q_CLASSINFO("default:SmoothStep", "True")
public:
  explicit THorzVAZideRuScrollBar(TCustomVAZideRu* Grid) : TVAZideRuScrollBar(Grid, sbHorizontal) {
    FSmoothStep = true;
  }
};

// SmoothStep stays false here. This bar publishes VisibleMode and marks Visible STORED false, so
// only the mode is streamed for it.
class TVertVAZideRuScrollBar : public TVAZideRuScrollBar {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool SmoothStep READ GetSmoothStep WRITE SetSmoothStep)
  Q_CLASSINFO("default:SmoothStep", "False")
  Q_PROPERTY(TScrollBarVisibleModeEh VisibleMode READ GetVisibleMode WRITE SetVisibleMode)
  Q_CLASSINFO("default:VisibleMode", "sbAutoShowEh")
  Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible STORED false)
public:
  explicit TVertVAZideRuScrollBar(TCustomVAZideRu* Grid) : TVAZideRuScrollBar(Grid, sbVertical) {}
};

// UseGlobalMenu starts true and the other settings false or null, each matching its class-info
// default.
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
  explicit TVAZideRuIndicatorTitle(TCustomVAZideRu* Grid) : FGrid(Grid) {}
  TPersistent* GetOwner() const override;
  void Assign(TPersistent* Source) override;
  TPopupMenu* GetDropdownMenu() const { return FDropdownMenu; }
  void SetDropdownMenu(TPopupMenu* Value) { FDropdownMenu = Value; }
  bool GetShowDropDownSign() const { return FShowDropDownSign; }
  void SetShowDropDownSign(bool Value) { FShowDropDownSign = Value; }
  bool GetTitleButton() const { return FTitleButton; }
  void SetTitleButton(bool Value) { FTitleButton = Value; }
  bool GetUseGlobalMenu() const { return FUseGlobalMenu; }
  void SetUseGlobalMenu(bool Value) { FUseGlobalMenu = Value; }

private:
  TCustomVAZideRu* FGrid;
  TPopupMenu* FDropdownMenu = nullptr;
  bool FShowDropDownSign = false, FTitleButton = false, FUseGlobalMenu = true;
};

// Active and GroupPanelVisible are plain stores, both false at start as published.
class TVAZideRuDataGroupsEh : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool Active READ GetActive WRITE SetActive)
  Q_CLASSINFO("default:Active", "False")
  Q_PROPERTY(bool GroupPanelVisible READ GetGroupPanelVisible WRITE SetGroupPanelVisible)
  Q_CLASSINFO("default:GroupPanelVisible", "False")
public:
  explicit TVAZideRuDataGroupsEh(TCustomVAZideRu* Grid) : FGrid(Grid) {}
  TPersistent* GetOwner() const override;
  void Assign(TPersistent* Source) override;
  bool GetActive() const { return FActive; }
  void SetActive(bool Value) { FActive = Value; }
  bool GetGroupPanelVisible() const { return FGroupPanelVisible; }
  void SetGroupPanelVisible(bool Value) { FGroupPanelVisible = Value; }
  /// Grouping works: active with at least one grouping level (levels come with grouping).
  bool IsGroupingWorks() const { return false; }

private:
  TCustomVAZideRu* FGrid;
  bool FActive = false, FGroupPanelVisible = false;
};

// ---- the multi-level title tree ----

class THeadTreeNode : public TObject {
public:
  THeadTreeNode();
  THeadTreeNode(const String& AText, int AWidth, int AHeight);
  ~THeadTreeNode() override;
  THeadTreeNode* Add(THeadTreeNode* After, const String& AText, int AWidth, int AHeight);
  THeadTreeNode* AddChild(THeadTreeNode* Node, const String& AText, int AWidth, int AHeight);
  bool Find(THeadTreeNode* Node);
  int GetLevel(THeadTreeNode* Node);
  void FreeAllChild();
  void Union(THeadTreeNode* From, THeadTreeNode* To, int AHeight, const String& AText);
  void DoForAllNode(const std::function<void(THeadTreeNode*)>& Proc);

  // The tree links are plain pointers that start null, and the sizes start at 0.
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

// ---- the grid ----

class TCustomVAZideRu : public TCustomGridEh, public IMTEventReceiverEh {
  // The grid also implements IMTEventReceiverEh, whose MTViewDataEvent override receives a memory
  // table's row events.
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TCustomVAZideRu(TComponent* AOwner);
  TCustomVAZideRu(TComponent* AOwner, int Dummy);
  ~TCustomVAZideRu() override;

  // -- properties --
  TVAZideRuAllowedOperations GetAllowedOperations() const { return FAllowedOperations; }
  void SetAllowedOperations(TVAZideRuAllowedOperations Value) { FAllowedOperations = Value; }
  TVAZideRuAllowedSelections GetAllowedSelections() const { return FAllowedSelections; }
  void SetAllowedSelections(TVAZideRuAllowedSelections Value) { FAllowedSelections = Value; }
  bool GetAutoFitColWidths() const { return FAutoFitColWidths; }
  void SetAutoFitColWidths(bool Value);
  TColumnDefValuesEh* GetColumnDefValues() const { return FColumnDefValues.get(); }
  // Object-valued settings are copied with Assign into objects the grid owns, so the caller keeps
  // its own object.
  void SetColumnDefValues(TColumnDefValuesEh* Value) { FColumnDefValues->Assign(Value); }
  TDBGridColumnsEh* GetColumns() const { return FColumns.get(); }
  void SetColumns(TDBGridColumnsEh* Value) { FColumns->Assign(Value); }
  int GetContraColCount() const { return FContraColCountSetting; }
  void SetContraColCount(int Value);
  TVAZideRuDataGroupsEh* GetDataGrouping() const { return FDataGrouping.get(); }
  void SetDataGrouping(TVAZideRuDataGroupsEh* Value) { FDataGrouping->Assign(Value); }
  // Delegates to the data link.
  TDataSource* GetDataSource() const { return FDataLink->GetDataSource(); }
  void SetDataSource(TDataSource* Value);
  bool GetDrawGraphicData() const { return FDrawGraphicData; }
  void SetDrawGraphicData(bool Value);
  bool GetDrawMemoText() const { return FDrawMemoText; }
  void SetDrawMemoText(bool Value);
  TVAZideRuEditActions GetEditActions() const { return FEditActions; }
  void SetEditActions(TVAZideRuEditActions Value) { FEditActions = Value; }
  TEditButtonsShowOptionsEh GetEditButtonsShowOptions() const { return FEditButtonsShowOptions; }
  void SetEditButtonsShowOptions(TEditButtonsShowOptionsEh Value);
  TColor GetEvenRowColor() const { return FEvenRowColor; }
  void SetEvenRowColor(TColor Value);
  TColor GetOddRowColor() const { return FOddRowColor; }
  void SetOddRowColor(TColor Value);
  TColor GetFooterColor() const { return FFooterColor; }
  void SetFooterColor(TColor Value);
  TFont* GetFooterFont() const { return FFooterFont.get(); }
  void SetFooterFont(TFont* Value) { FFooterFont->Assign(Value); }
  int GetFooterRowCount() const { return FFooterRowCount; }
  void SetFooterRowCount(int Value);
  int GetFrozenCols() const { return FFrozenCols; }
  void SetFrozenCols(int Value);
  TVAZideRuScrollBar* GetHorzScrollBar() const { return FHorzScrollBar.get(); }
  void SetHorzScrollBar(TVAZideRuScrollBar* Value) { FHorzScrollBar->Assign(Value); }
  TVAZideRuScrollBar* GetVertScrollBar() const { return FVertScrollBar.get(); }
  void SetVertScrollBar(TVAZideRuScrollBar* Value) { FVertScrollBar->Assign(Value); }
  TVAZideRuIndicatorTitle* GetIndicatorTitle() const { return FIndicatorTitle.get(); }
  void SetIndicatorTitle(TVAZideRuIndicatorTitle* Value) { FIndicatorTitle->Assign(Value); }
  int GetMinAutoFitWidth() const { return FMinAutoFitWidth; }
  void SetMinAutoFitWidth(int Value);
  TDBGridOptions GetOptions() const { return FOptions; }
  void SetOptions(TDBGridOptions Value);
  TVAZideRuOptions GetOptionsEh() const { return FOptionsEh; }
  void SetOptionsEh(TVAZideRuOptions Value);
  bool GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  TRowDetailPanelEh* GetRowDetailPanel() const { return FRowDetailPanel.get(); }
  void SetRowDetailPanel(TRowDetailPanelEh* Value) { FRowDetailPanel->Assign(Value); }
  TRowDetailPanelControlEh* GetRowDetailPanelControl() const { return FRowDetailPanelControl; }
  int GetRowHeight() const { return FRowHeight; }
  void SetRowHeight(int Value);
  int GetRowLines() const { return FRowLines; }
  void SetRowLines(int Value);
  TGridRowPanelEh* GetRowPanel() const { return FRowPanel.get(); }
  void SetRowPanel(TGridRowPanelEh* Value) { FRowPanel->Assign(Value); }
  bool GetRowSizingAllowed() const { return FRowSizingAllowed; }
  void SetRowSizingAllowed(bool Value);
  bool GetSortLocal() const { return FSortLocal; }
  void SetSortLocal(bool Value) { FSortLocal = Value; }
  TSTVAZideRuFilter* GetSTFilter() const { return FSTFilter.get(); }
  void SetSTFilter(TSTVAZideRuFilter* Value) { FSTFilter->Assign(Value); }
  TVAZideRuSumList* GetSumList() const { return FSumList.get(); }
  void SetSumList(TVAZideRuSumList* Value) { FSumList->Assign(Value); }
  TFont* GetTitleFont() const { return FTitleFont.get(); }
  void SetTitleFont(TFont* Value) { FTitleFont->Assign(Value); }
  int GetTitleHeight() const { return FTitleHeight; }
  void SetTitleHeight(int Value);
  int GetTitleLines() const { return FTitleLines; }
  void SetTitleLines(int Value);
  TCustomImageList* GetTitleImages() const { return FTitleImages; }
  void SetTitleImages(TCustomImageList* Value);
  bool GetUseMultiTitle() const { return FUseMultiTitle; }
  void SetUseMultiTitle(bool Value);
  int GetVTitleMargin() const { return FVTitleMargin; }
  void SetVTitleMargin(int Value);
  int GetHTitleMargin() const { return FHTitleMargin; }
  void SetHTitleMargin(int Value);
  // Columns are streamed only when customized. The even and odd row colours are streamed only
  // while their assigned flags are set.
  Q_INVOKABLE bool IsColumnsStored() const { return FColumns->GetState() == csCustomized; }
  Q_INVOKABLE bool IsEvenRowColorStored() const { return FEvenRowColorAssigned; }
  Q_INVOKABLE bool IsOddRowColorStored() const { return FOddRowColorAssigned; }

  // -- state readers --
  TGridDataLinkEh* GetDataLink() const { return FDataLink.get(); }
  // These return pointers the grid keeps owning.
  TColumnsEhList* GetVisibleColumns() const { return FVisibleColumns.get(); }
  TColumnsEhList* GetSortMarkedColumns() const { return FSortMarkedColumns.get(); }
  TVAZideRuSelection* GetSelection() const { return FSelection.get(); }
  TBMListEh* GetBookmarkList() const { return FBookmarkList.get(); }
  THeadTreeNode* GetHeadTreeRoot() const { return FHeadTree.get(); }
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
  // True while FLayoutLock is above zero.
  bool GetInLayout() const { return FLayoutLock > 0; }
  /// A deferred relayout is queued for the window.
  bool GetLayoutMessagePending() { return PeekMessage(WM_DEFERLAYOUTEH, WM_DEFERLAYOUTEH, false); }
  bool GetMultiLineRows() const { return FMultiLineRows; }
  bool GetAllDataRowHeightsNeedRecompute() const { return FAllDataRowHeightsNeedRecompute; }
  int GetLastVisibleRawColumn() const { return FLastVisibleRawColumn; }
  String GetGridEditText() const { return FEditText; }
  Variant GetGridEditValue() const { return FEditValue; }
  void SetGridEditValue(const Variant& Value) { FEditValue = Value; }
  bool GetLinkLayoutRunning() const { return FInLinkLayout; }
  bool IsLoading() const { return InState(csLoading); }
  bool IsDestroying() const { return InState(csDestroying); }

  // -- update and layout locking --
  void BeginUpdate();
  void EndUpdate();
  // BeginLayout and EndLayout bracket relayout requests, and GetLayoutLockCount and GetInLayout
  // read their FLayoutLock counter. BeginUpdate and EndUpdate use the separate FUpdateLock.
  void BeginLayout();
  void EndLayout();
  void CancelLayout();
  bool AcquireLayoutLock();
  void DeferLayout();
  virtual void LayoutChanged();
  /// Runs the relayout (only EndLayout at the outermost level calls it).
  void InternalLayout();

  // -- columns, rows and fields --
  int RawToDataColumn(int ACol) const;
  int DataToRawColumn(int ACol) const;
  // Example: RowCount 12 with one title row and one subtitle row gives 10 data rows.
  int DataRowCount() const { return GetRowCount() - GetTopDataOffset(); }
  void SetRowCount(int Value);
  void SetCol(int Value);
  // A column is valid when the data link maps it to a non-negative index.
  bool ValidFieldIndex(int ColIndex) const { return FDataLink->GetMappedIndex(ColIndex) >= 0; }
  TField* GetSelectedField() const;
  void SetSelectedField(TField* Value);
  int GetSelectedIndex() const;
  void SetSelectedIndex(int Value);
  TColumnEh* GetCurrentColumn() const;
  void SaveBookmark();
  void RestoreBookmark();
  bool CanEditModifyColumn(int Index);
  virtual bool CanEditModifyText();
  /// Writes the grid's edit text into the current field through the current column.
  void UpdateData();
  void SetGridEditText(const String& Value) { FEditText = Value; }

  // -- layout --
  virtual int GetTitleRows() const;
  virtual int GetSubTitleRows() const;
  int GetTopDataOffset() const { return GetTitleRows() + GetSubTitleRows(); }
  virtual bool IndicatorColVisible() const;
  virtual bool IsUseMultiTitle() const;
  int CalcIndicatorColWidth();
  int CalcStdDefaultRowHeight();
  virtual void SetColumnAttributes();
  TRect DataRect();
  TGridRect DataBox();
  int ColWidthToCellWidth(TColumnEh* Column, int Width) const;
  int CellWidthToColWidth(TColumnEh* Column, int Width) const;
  int GetExtraFirstColumnWidth() const { return FExtraFirstColumnWidth; }
  THeadTreeNode* GetColumnTitleNode(int Index) const;
  int SetChildTreeHeight(THeadTreeNode* Node);

  // -- the memory-table view --
  void CheckIMemTable();
  // Both readers are true exactly when FIntMemTable is set.
  bool MemTableSupport() const { return FIntMemTable != nullptr; }
  bool ViewScroll() const { return FIntMemTable != nullptr; }
  IMemTableEh* GetMemTable() const { return FIntMemTable; }
  bool GetMemTableSwitch() const { return FMemTableSwitch; }
  // Writing the switch runs CheckIMemTable at once.
  void SetMemTableSwitch(bool Value) { FMemTableSwitch = Value; CheckIMemTable(); }
  void MTViewDataEvent(int RowNum, TMTViewEventTypeEh Event, int OldRowNum) override;
  void MTUpdateRowCount();
  void MTScroll(int Distance);
  void FetchRecordsInView();
  void MTUpdateTopRow();
  int SafeMoveTop(int ARow, bool OnlyCalc);
  void MTWMVScroll(TWMVScroll& Message);
  void MTUpdateVertScrollBar();
  // InstantReadRecordEnter and InstantReadRecordLeave form a pair, and FInstantReadSavedRow starts
  // at -1.
  void InstantReadRecordEnter(int DataRowNum);
  void InstantReadRecordLeave();
  int InstantReadRecordCount();
  bool IsCurrentRow(int DataRowNum);
  int DataRowToRecNo(int DataRowNum);
  virtual int CalcRowForCurRecordHeight();
  virtual int CalcRowDataRowHeight(int DataRowNum);
  virtual void UpdateDataRowHeight(int DataRowNum);
  virtual void UpdateAllGridDataRowHeights();
  virtual void UpdateAllDataRowHeights();
  virtual void DataGroupsVisibleChanged();
  /// Whether any row may differ from the default data row height (automatic row heights,
  /// a row-height handler, a row detail panel or grouping); when none can, no row is measured.
  bool RowsMayDifferInHeight() const;

  // -- following the dataset --
  virtual void LinkActive(bool Value);
  virtual void DataChanged();
  virtual void Scroll(int Distance);
  virtual void UpdateActive();
  virtual void UpdateRowCount();
  virtual void UpdateScrollBar();
  virtual void RecordChanged(TField* Field);
  virtual void EditingChanged();
  virtual bool AcquireFocus();
  virtual bool CanEditorMode();
  virtual bool DeletePrompt();
  virtual void CellClick(TColumnEh* Column);
  virtual void TitleClick(TColumnEh* Column);
  virtual void ColEnter();
  virtual void ColExit();
  virtual void DefineFieldMap();
  // These factories let a subclass supply its own column collection, column defaults or scroll-bar
  // class.
  virtual TDBGridColumnsEh* CreateColumns();
  virtual TColumnDefValuesEh* CreateColumnDefValues();
  virtual TVAZideRuScrollBar* CreateScrollBar(TScrollBarKind Kind);
  virtual bool ExtendedScrolling();
  virtual void DoSortMarkingChanged();
  virtual bool CheckTitleButton(int ACol, bool& Enabled);
  virtual void DoTitleClick(int ACol, TColumnEh* Column);
  /// Fills the field list the columns collection builds its columns from.
  virtual void GetDatasetFieldList(std::vector<TField*>& FieldList);
  /// The grid's sort-marked columns rebuilt from the titles.
  void RebuildSortMarkedColumns();
  /// Vertical scroll-bar values last given to the window: min, max, page, position.
  struct TVertBarState {
    // A default-constructed state is all zeros. The grid's FVertBar starts all -1, so it never
    // equals one.
    int Min = 0, Max = 0, Page = 0, Pos = 0;
  };
  TVertBarState GetVertBarState() const { return FVertBar; }
  /// The sum list's notifications (values changed, before and after a complete pass).
  void SumListChanged();
  void SumListRecalcAll();
  void SumListAfterRecalcAll();

  // -- editor hooks of the base grid --
  bool CanEditAcceptKey(Char Key) override;
  bool CanEditModify() override;
  bool CanEditShow() override;
  String GetEditText(int ACol, int ARow) override;
  void SetEditText(int ACol, int ARow, const String& Value) override;
  String GetEditMask(int ACol, int ARow) override;
  int GetEditLimit() override;
  void ShowEditor() override;
  void HideEditor() override;

  // -- painting hooks (bodies in the painting part of the grid) --
  virtual void DrawDataCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState);
  virtual void DrawTitleCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState);
  virtual void DrawIndicatorCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState);
  virtual void DrawFooterCell(int DataCol, int Row, const TRect& ARect, TGridDrawState AState);
  virtual void DrawSubTitleCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState);
  /// The text a footer cell shows.
  virtual String GetFooterValue(int Row, TColumnEh* Column);

  TDataSet* GetDataSet() const;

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

  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  /// Form scaling by M/D: fonts of titles, footers and columns, and column widths by running
  /// sums so that the total scales exactly.
  virtual void ChangeScale(int M, int D);

protected:
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
  // Overrides of the base grid's notifications and message handlers.
  void ColWidthsChanged() override;
  void RowHeightsChanged() override;
  void TopLeftChanged() override;
  void ColumnMoved(int FromIndex, int ToIndex) override;
  void Dispatch(TMessage& Message) override;
  void WMVScroll(TWMVScroll& Message) override;
  void WMSize(TWMSize& Message) override;
  void DefineProperties(TFiler* Filer) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void CheckDrawCellBorder(int ACol, int ARow, TGridCellBorderTypeEh BorderType, bool& IsDraw,
                           TColor& BorderColor, bool& IsExtent) override;
  void UpdateColumnResizeOptions(TDBGridOptions OldOptions);
  void SetVertScrollInfo(int Min, int Max, int Page, int Pos);

private:
  // The data link, the column and the column collection reach the grid's private members.
  friend class TGridDataLinkEh;
  friend class TColumnEh;
  friend class TDBGridColumnsEh;
  void Construct();
  void TitleFontChanged();
  void FooterFontChanged();
  void CalcFrozenAndFixed();
  void AutoFitColumns();
  void CreateFieldTree();

  // data model
  TVAZideRuAllowedOperations FAllowedOperations{alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh};
  TVAZideRuAllowedSelections FAllowedSelections{gstRecordBookmarks, gstRectangle, gstColumns, gstAll};
  bool FAutoFitColWidths = false;
  int FContraColCountSetting = 0;
  bool FDrawGraphicData = false, FDrawMemoText = false;
  TVAZideRuEditActions FEditActions;
  TEditButtonsShowOptionsEh FEditButtonsShowOptions;
  // Both row colours start at clWindow with their assigned flags false, so neither is streamed
  // while the flags stay false.
  TColor FEvenRowColor = clWindow, FOddRowColor = clWindow;
  bool FEvenRowColorAssigned = false, FOddRowColorAssigned = false;
  TColor FFooterColor = clWindow;
  int FFooterRowCount = 0;
  int FFrozenCols = 0;
  int FMinAutoFitWidth = 0;
  // kDefaultDBGridOptions and kDefaultVAZideRuOptions name the values these hold after
  // construction.
  TDBGridOptions FOptions;
  TVAZideRuOptions FOptionsEh;
  bool FReadOnly = false;
  // RowHeight, RowLines, TitleHeight and TitleLines start at 0, each equal to its published
  // default.
  int FRowHeight = 0, FRowLines = 0;
  bool FRowSizingAllowed = false;
  bool FSortLocal = false;
  int FTitleHeight = 0, FTitleLines = 0;
  TCustomImageList* FTitleImages = nullptr;
  bool FUseMultiTitle = false;
  // VTitleMargin starts at 10 as published. HTitleMargin has no property.
  int FVTitleMargin = 10, FHTitleMargin = 0;

  // internal state
  int FIndicatorOffset = 1;
  // Both counters start at zero.
  int FUpdateLock = 0, FLayoutLock = 0;
  bool FInLinkLayout = false;
  String FEditText;
  Variant FEditValue;
  int FStdDefaultRowHeight = 0, FTitleRowHeight = 0, FEditButtonWidth = 0, FEditButtonHeight = 0;
  int FTitleTextExtraHeight = 4;
  int FIndicatorWidth = 0;
  TGridCoord FOldTopLeft{0, 0};
  TBookmark FSavedBookmark;
  int FSavedDistance = 0;
  // In the memory-table view a bookmark is a view position; the saved record is kept as the
  // record itself, with its view row followed through the table's row events (never read
  // through the pointer, which a delete may free).
  TObject* FSavedRec = nullptr;
  // Start at -1 and 0 beside FSavedRec. FollowSavedRecord takes the same arguments as
  // MTViewDataEvent.
  int FSavedRecRow = -1;
  int FSavedRecViewCount = 0;
  void FollowSavedRecord(int RowNum, TMTViewEventTypeEh Event, int OldRowNum);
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
  bool FInFetchRecordsInView = false;

  // owned objects
  std::unique_ptr<TGridRowPanelEh> FRowPanel;
  std::unique_ptr<TColumnDefValuesEh> FColumnDefValues;
  std::unique_ptr<TDBGridColumnsEh> FColumns;
  std::unique_ptr<TColumnsEhList> FVisibleColumns;
  std::unique_ptr<TGridDataLinkEh> FDataLink;
  std::unique_ptr<TFont> FTitleFont;
  std::unique_ptr<TBMListEh> FBookmarkList;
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
  // A plain pointer, outside the unique_ptr group.
  TRowDetailPanelControlEh* FRowDetailPanelControl = nullptr;
};

/// The data grid of forms: publishes the grid's properties and events.
class TVAZideRu : public TCustomVAZideRu {
  // Each default string repeats an initializer or constant: Options and OptionsEh list exactly
  // kDefaultDBGridOptions and kDefaultVAZideRuOptions, AllowedOperations and AllowedSelections
  // match FAllowedOperations and FAllowedSelections, FooterColor matches FFooterColor and
  // VTitleMargin matches FVTitleMargin. Changing one side means changing the other.
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TVAZideRuAllowedOperations AllowedOperations READ GetAllowedOperations WRITE SetAllowedOperations)
  Q_CLASSINFO("default:AllowedOperations", "[alopInsertEh,alopUpdateEh,alopDeleteEh,alopAppendEh]")
  Q_PROPERTY(TVAZideRuAllowedSelections AllowedSelections READ GetAllowedSelections WRITE SetAllowedSelections)
  Q_CLASSINFO("default:AllowedSelections", "[gstRecordBookmarks,gstRectangle,gstColumns,gstAll]")
  Q_PROPERTY(bool AutoFitColWidths READ GetAutoFitColWidths WRITE SetAutoFitColWidths)
  Q_CLASSINFO("default:AutoFitColWidths", "False")
  Q_PROPERTY(TColumnDefValuesEh* ColumnDefValues READ GetColumnDefValues WRITE SetColumnDefValues)
  Q_PROPERTY(TDBGridColumnsEh* Columns READ GetColumns WRITE SetColumns)
  Q_PROPERTY(int ContraColCount READ GetContraColCount WRITE SetContraColCount)
  Q_CLASSINFO("default:ContraColCount", "0")
  Q_PROPERTY(TVAZideRuDataGroupsEh* DataGrouping READ GetDataGrouping WRITE SetDataGrouping)
  Q_PROPERTY(TDataSource* DataSource READ GetDataSource WRITE SetDataSource)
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
  Q_PROPERTY(TNotifyEvent OnColEnter READ GetOnColEnter WRITE SetOnColEnter)
  Q_PROPERTY(TNotifyEvent OnColExit READ GetOnColExit WRITE SetOnColExit)
  Q_PROPERTY(TNotifyEvent OnColWidthsChanged READ GetOnColWidthsChanged WRITE SetOnColWidthsChanged)
  Q_PROPERTY(TNotifyEvent OnSortMarkingChanged READ GetOnSortMarkingChanged WRITE SetOnSortMarkingChanged)
public:
  // The owner is optional and defaults to null.
  explicit TVAZideRu(TComponent* AOwner = nullptr) : TCustomVAZideRu(AOwner) {}
};

/// Registers the grid's classes, enumerations and sets for form resources.
void RegisterVAZideRuClasses();
