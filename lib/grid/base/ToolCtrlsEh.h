// ToolCtrlsEh: the shared toolbox of the component library.
//
// This header is organised in sections so that each topic of the unit can add its own:
//   1. value comparison (ToolCtrlsEhValues.cpp)
//   2. enumerations and event types shared by the whole library
//   3. the interfaces the unit declares and other units implement (ToolCtrlsEhInterfaces.cpp)
//   4. small stateless routines
//   (edit buttons, popup lists, recent-values lists, special rows and bookmark lists follow as
//   further sections with their own ToolCtrlsEh<Topic>.cpp files)
#pragma once

// Sections 1 to 4: value comparison, shared enumerations and event types, the shared interfaces
// and small stateless routines.
#include "grid/base/ToolCtrlsEhInterfaces.h"

// =============================================================================================
// 5. Input helpers (ToolCtrlsEhInput.cpp); drawing helpers, images, gradients, colours and the
//    picture-stream format detectors (ToolCtrlsEhDrawing.cpp).
//    Edit-button sizes, faces, the button model with its action link and the class
//    registration (ToolCtrlsEhButtons.cpp), drop-down placement, recent-values lists and
//    KillMouseUp (ToolCtrlsEhPopups.cpp), bookmark lists, the dataset data link, field-value
//    lists and special rows (ToolCtrlsEhBookmarks.cpp).
//    This section needs the windows layer; the sections above do not.

#include "db/DataSource.h"
#include "system/ValueLimits.h"
#include "ui/Controls.h"
#include "ui/Graphics.h"
#include "ui/ImgList.h"
#include "ui/StdCtrls.h"
#include "ui/WinApi.h"

class TCanvas;
class TDataSet;
class TFont;
class TStream;

/// The modifier keys held now (Shift, Alt, Ctrl).
TShiftState GetShiftState();
/// Whether a second click ElapsedMs after the first, at P2 against P1, makes a double click:
/// within the double-click time and the double-click width and height (limits included).
bool IsDoubleClickMessage(const TPoint& p1, const TPoint& p2, int elapsedMs);
/// Sends the message (Perform) to every control of ControlClass (or derived) among the
/// components Owner owns, walking each owned component's own components depth first.
/// A class is known by its published meta-object: a control without one of its own counts as
/// its nearest published ancestor.
void BroadcastPerformMessageFor(TComponent* owner, const QMetaObject* controlClass, UINT msg, WPARAM wParam,
                                LPARAM lParam);

/// Size of the system check-box glyph (13 x 13 in the classic look at 96 dpi).
extern int DefaultCheckBoxWidth;
extern int DefaultCheckBoxHeight;

/// The check-box rectangle inside a cell for the given alignment and layout.
TRect AdjustCheckBoxRect(const TRect& clientRect, TAlignment alignment, TTextLayout layout);
/// Vertical gradient, one horizontal line per pixel row, From at the top and To at the bottom;
/// a rectangle of fewer than 2 rows is left untouched.
void FillGradientEh(TCanvas* canvas, const TRect& aRect, TColor fromColor, TColor toColor);
/// Pairs of points relative to Origin, pair i drawn in the colour i / (pairs - 1) of the way.
void FillGradientEh(TCanvas* canvas, TPoint origin, const std::vector<TPoint>& segments, TColor fromColor,
                    TColor toColor);
/// Per RGB channel round(c1 + Percent * (c2 - c1) / 100), clamped to 0..255.
TColor ApproachToColorEh(TColor fromColor, TColor toColor, int percent);

/// Draws image ImageIndex of Images centred in ARect, clipped to ARect when larger, on the
/// list's background colour; a selected image is blended 50 % with the highlight colour.
void DrawImage(HDC dc, const TRect& aRect, TCustomImageList* images, int imageIndex, bool selected);

/// The class of a picture (a meta-object of a TGraphic descendant), or none.
using TGraphicClass = const QMetaObject*;

/// Tells from the first bytes of a stream whether it holds one picture format.
class TGraphicStreamFormatDetector : public TPersistent {
public:
  /// The base knows no format: false.
  virtual bool CheckStreamSignature(TStream* stream);
  /// The base has no picture class: none.
  virtual TGraphicClass GetGraphicClass();
};

/// The registry of picture-stream format detectors; it owns what is registered.
class TGraphicStreamFormatsEh : public TObject {
public:
  TGraphicStreamFormatsEh();
  ~TGraphicStreamFormatsEh() override;
  void RegisterGraphicStreamFormatDetector(TGraphicStreamFormatDetector* detector);
  TGraphicStreamFormatDetector* GetGraphicStreamFormatDetector(int index) const;
  int Count() const { return int(FDetectors.size()); }
  /// The class of the first detector (in registration order) that recognises the stream, or
  /// none; the stream is back at its position after each question.
  TGraphicClass FindClassFromStreamHeader(TStream* stream) const;

private:
  std::vector<std::unique_ptr<TGraphicStreamFormatDetector>> FDetectors;
};
/// The library's registry (nothing registers a detector in this program).
TGraphicStreamFormatsEh* GraphicStreamFormatsEh();

enum TTreeElementEh {
  tehMinusUpDown, tehMinusUp, tehMinusDown, tehMinus, tehPlusUpDown, tehPlusUp, tehPlusDown, tehPlus,
  tehCrossUpDown, tehCrossUp, tehCrossDown, tehVLine
};
/// One piece of a tree row: dotted connectors and the expand/collapse box.
void DrawTreeElement(TCanvas* canvas, const TRect& aRect, TTreeElementEh element, bool dotPhase, double scaleX,
                     double scaleY, bool boxShifted);

// ---- edit buttons (sizes and faces) ----

enum TEditButtonStyleEh {
  ebsDropDownEh, ebsEllipsisEh, ebsGlyphEh, ebsUpDownEh, ebsPlusEh, ebsMinusEh, ebsAltDropDownEh, ebsAltUpDownEh
};
enum TDrawButtonControlStyleEh {
  bcsDropDownEh, bcsEllipsisEh, bcsUpDownEh, bcsCheckboxEh, bcsPlusEh, bcsMinusEh, bcsAltDropDownEh, bcsAltUpDownEh
};

/// Two thirds of the text height, rounded, made odd, at most the scroll-bar width.
int GetDefaultFlatButtonWidth();
/// The same rule for a given text height (the screen's is 16 for the default font).
int FlatButtonWidthForTextHeight(int textHeight);
extern int FlatButtonWidth;
/// Width x 3 / 2 rounded (halves to even) when Flat, else Width.
int DefaultEditButtonHeight(int width, bool flat);
extern bool UseButtonsBitmapCache;
/// Paints one button face; DownButton 0 none, 1 top/only half, 2 bottom half pressed.
void PaintButtonControlEh(TCanvas* canvas, TRect aRect, TColor aColor, TDrawButtonControlStyleEh style,
                          int downButton, bool flat, bool active, bool enabled, TCheckBoxState state);
void ClearButtonsBitmapCache();
/// Number of faces held by the cache (for tests).
int ButtonsBitmapCacheCount();
/// The face of an edit-button style.
TDrawButtonControlStyleEh EditButtonStyleToDrawStyle(TEditButtonStyleEh style);
/// The pressed half of an up-down face of height H at Y: 1 top, 2 bottom, 0 the middle row.
int UpDownButtonHalf(int y, int h);

/// Auto-repeat of a held edit button: fires OnDown at press, after 400 ms, then every 100 ms.
/// The clock is a TTimer the button owns; tests drive Tick() directly.
class TEditButtonRepeaterEh {
public:
  std::function<void(bool topButton, bool& autoRepeat)> OnDown;
  /// Starts with the press; AutoRepeat true for the up-down styles.
  void Press(bool topButton, bool autoRepeat);
  void Release();
  /// One timer tick; StillDown false means the button is drawn released (no fire).
  void Tick(bool stillDown);
  bool Running() const { return FRunning; }
  int Interval() const { return FInterval; }
  bool TopButton() const { return FTop; }

private:
  bool FRunning = false;
  int FInterval = 0;
  bool FTop = true;
  bool FDefaultRepeat = false;
};

// ---- drop-down placement, recent-values lists ----

enum TDropDownAlign { daLeft, daRight, daCenter };
enum TSizeGripChangePosition { sgcpToLeft, sgcpToRight, sgcpToTop, sgcpToBottom };

/// Places a drop-down of the given size next to HostRect inside WorkArea: may shrink Height and
/// Width, returns the top-left point and reports the grip sides (vertical first, then horizontal).
TPoint AlignDropDownRectInWorkArea(const TRect& hostRect, const TRect& workArea, int& width, int& height,
                                   TDropDownAlign align, TSizeGripChangePosition& vertGrip,
                                   TSizeGripChangePosition& horzGrip);
/// The same for a window control on the monitor nearest to HostRect: resizes DropDown and sends
/// it message 1124 twice.
TPoint AlignDropDownWindowRect(const TRect& hostRect, TWinControl* dropDown, TDropDownAlign align);
TPoint AlignDropDownWindow(TWinControl* host, TWinControl* dropDown, TDropDownAlign align);
/// Removes a pending left click meant for Control from the queue; true when one was removed.
bool KillMouseUp(TControl* control);
bool KillMouseUp(TControl* control, const TRect& area);

/// The recent values typed into an edit.
class TMRUListEh : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool AutoAdd READ GetAutoAdd WRITE SetAutoAdd)
  Q_CLASSINFO("default:AutoAdd", "True")
  Q_PROPERTY(bool Active READ GetActive WRITE SetActive)
  Q_CLASSINFO("default:Active", "False")
  Q_PROPERTY(bool CaseSensitive READ GetCaseSensitive WRITE SetCaseSensitive)
  Q_CLASSINFO("default:CaseSensitive", "False")
  Q_PROPERTY(TStrings* Items READ GetItems WRITE SetItems)
  Q_PROPERTY(int Limit READ GetLimit WRITE SetLimit)
  Q_CLASSINFO("default:Limit", "100")
  Q_PROPERTY(int Rows READ GetRows WRITE SetRows)
  Q_CLASSINFO("default:Rows", "7")
public:
  explicit TMRUListEh(TPersistent* aOwner = nullptr);
  ~TMRUListEh() override;
  TPersistent* GetOwner() const override { return FOwner; }
  void Assign(TPersistent* source) override;
  void Add(const String& s);
  /// Dest gets the entries that start with Text; false when stopped by a waiting key.
  bool FilterItemsTo(TStrings* dest, const String& text);
  virtual void CloseUp(bool accept);
  virtual void DropDown();
  bool GetActive() const { return FActive; }
  void SetActive(bool value);
  bool GetAutoAdd() const { return FAutoAdd; }
  void SetAutoAdd(bool value) { FAutoAdd = value; }
  bool GetCaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool value) { FCaseSensitive = value; }
  TStrings* GetItems() const;
  void SetItems(TStrings* value);
  int GetLimit() const { return FLimit; }
  void SetLimit(int value);
  int GetRows() const { return FRows; }
  void SetRows(int value) { FRows = ClampLineCount(value); }
  /// Whether the owner's list of these values is open now, and the width the user gave it
  /// (pixels, 0: none yet); kept here so that they survive the list control.
  bool GetDroppedDown() const { return FDroppedDown; }
  void SetDroppedDown(bool value) { FDroppedDown = value; }
  int GetWidth() const { return FWidth; }
  void SetWidth(int value) { FWidth = ClampDropDownWidth(value); }
  bool CancelIfKeyInQueue = true;
  /// Tells whether a key press waits (the thread's queue); replaceable for tests.
  std::function<bool()> KeyInQueue;
  TFilterMRUItemEventEh OnFilterItem;
  TSetDropDownEventEh OnSetDropDown;
  TSetCloseUpEventEh OnSetCloseUp;
  TNotifyEvent OnActiveChanged;

private:
  void TrimToLimit();
  TPersistent* FOwner;
  bool FAutoAdd = true, FActive = false, FCaseSensitive = false;
  std::unique_ptr<TStrings> FItems;
  int FLimit = 100, FRows = 7;
  bool FDroppedDown = false;
  int FWidth = 0;
};

/// A string list that tells texts apart by case (the keys of a combo box's items); its
/// OnChange reports every change.
class TStringListEh : public TStringList {
  Q_GADGET PUBLISHED_CLASS
public:
  TStringListEh() { SetCaseSensitive(true); }
};

// ---- bookmark lists and dataset helpers ----

using TBMListSortCompare = std::function<int(TBMListEh* list, TDataSet* dataSet, int index1, int index2)>;

/// The sorted list of record bookmarks behind a multi-row selection.
class TBMListEh : public TObject {
public:
  TBMListEh();
  ~TBMListEh() override;
  virtual TDataSet* GetDataSet() { return nullptr; }
  virtual void Invalidate() {}
  virtual void RaiseBMListError(const String& s);
  virtual void SetCurrentRowSelected(bool value);
  virtual void DataChanged(TObject* sender);
  virtual void UpdateState() {}
  virtual void Clear();
  virtual void CustomSort(TDataSet* dataSet, const TBMListSortCompare& compare);

  int Count() const { return int(FList.size()); }
  const TBookmark& GetItem(int index) const { return FList.at(index); }
  void SetItem(int index, const TBookmark& value);
  TBookmark CurrentRow();
  bool GetCurrentRowSelected();
  bool Find(const TBookmark& item, int& index);
  int IndexOf(const TBookmark& item);
  /// The dataset's bookmark order (virtual so that lists over other sources can order).
  virtual int Compare(const TBookmark& item1, const TBookmark& item2);
  void InsertItem(int index, const TBookmark& item);
  void AppendItem(const TBookmark& item);
  void DeleteItem(int index);
  void Delete();
  bool Refresh();
  void SelectAll();
  void LinkActive(bool value);
  bool GetLinkActive() const { return FLinkActive; }
  /// How many times Compare ran (tests check that the search cache spares a search).
  int CompareCalls() const { return FCompareCalls; }

private:
  /// The dataset, which must be there and open (else the closed-dataset error).
  TDataSet* OpenDataSet();
  std::vector<TBookmark> FList;
  TBookmark FCacheKey;
  int FCacheIndex = -1;
  bool FCacheFound = false;
  bool FLinkActive = false;
  int FCompareCalls = 0;
};

/// A data link that forwards every data event to OnDataEvent.
class TDataLinkEh : public TDataLink {
public:
  TDataEventEh OnDataEvent;

protected:
  void DataEvent(TDataEvent event, std::intptr_t info) override;
};

/// The special first row of lookup drop-down lists (for example one that stands for no value).
class TSpecRowEh : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String CellsText READ GetCellsText WRITE SetCellsText STORED true)
  Q_PROPERTY(TColor Color READ GetColor WRITE SetColor)
  Q_CLASSINFO("idents:Color", "TColor")
  Q_PROPERTY(TFont* Font READ GetFont WRITE SetFont)
  Q_PROPERTY(int ShortCut READ GetShortCut WRITE SetShortCut)
  Q_PROPERTY(bool ShowIfNotInKeyList READ GetShowIfNotInKeyList WRITE SetShowIfNotInKeyList)
  Q_PROPERTY(Variant Value READ GetValue WRITE SetValue)
  Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)
public:
  /// The colour and the font are written only once set on the row itself; the value when
  /// not Null.
  Q_INVOKABLE bool IsColorStored() const { return FColorAssigned; }
  Q_INVOKABLE bool IsFontStored() const { return FFontAssigned; }
  Q_INVOKABLE bool IsValueStored() const;
  explicit TSpecRowEh(TControl* aOwner = nullptr);
  ~TSpecRowEh() override;
  void Assign(TPersistent* source) override;
  String GetCellsText() const { return FCellsText; }
  void SetCellsText(const String& value);
  String GetCellText(int index) const;
  int CellCount() const { return int(FCells.size()); }
  TColor GetColor() const;
  void SetColor(TColor value);
  bool IsColorAssigned() const { return FColorAssigned; }
  TFont* GetFont();
  void SetFont(TFont* value);
  bool IsFontAssigned() const { return FFontAssigned; }
  int GetShortCut() const { return FShortCut; }
  void SetShortCut(int value);
  bool GetShowIfNotInKeyList() const { return FShowIfNotInKeyList; }
  void SetShowIfNotInKeyList(bool value);
  Variant GetValue() const { return FValue; }
  void SetValue(const Variant& value);
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool value);
  bool LocateKey(const Variant& keyValue) const;
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  /// The owner's change notification.
  TNotifyEvent OnChanged;

private:
  void Changed();
  void FontChanged(TObject*);
  TControl* FOwner;
  String FCellsText;
  std::vector<String> FCells;
  TColor FColor = clWindow;
  bool FColorAssigned = false;
  std::unique_ptr<TFont> FFont;
  bool FFontAssigned = false;
  bool FSettingFont = false;
  int FShortCut = 32814;  // Alt+Del
  bool FShowIfNotInKeyList = true;
  Variant FValue;
  bool FVisible = false;
  int FUpdateCount = 0;
};

/// The fields named in a ';'-separated list, in list order; raises "Field '%s' not found".
TFieldsArrEh GetFieldsProperty(TDataSet* dataSet, TComponent* control, const String& fieldNames);
void GetFieldsProperty(std::vector<TField*>* list, TDataSet* dataSet, TComponent* control, const String& fieldNames);
/// Null clears every listed field; otherwise the dataset's multi-field assignment takes Value.
void DataSetSetFieldValues(TDataSet* dataSet, const String& fieldNames, const Variant& value);

// ---- edit buttons (model and control) ----

#include "classes/Collection.h"
#include "ui/ActnList.h"
#include "ui/Buttons.h"
#include "ui/EventAccessors.h"
#include "ui/ExtCtrls.h"
#include "ui/Menus.h"

class TEditButtonControlEh;
class TEditButtonActionLinkEh;

/// One button of an edit or grid column: a drop-down arrow, an ellipsis, a spin pair, plus or
/// minus signs, or a bitmap. It may follow an action (Enabled, Hint, ShortCut and Visible come
/// from the action then, and are stored only while they differ from it) and may carry a
/// drop-down menu that its owner shows under the button.
class TEditButtonEh : public TCollectionItem {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TBasicAction* Action READ GetAction WRITE SetAction)
  Q_PROPERTY(TPopupMenu* DropdownMenu READ GetDropdownMenu WRITE SetDropdownMenu)
  Q_PROPERTY(bool Enabled READ GetEnabled WRITE SetEnabled)
  Q_CLASSINFO("default:Enabled", "True")
  Q_PROPERTY(TBitmap* Glyph READ GetGlyph WRITE SetGlyph)
  Q_PROPERTY(String Hint READ GetHint WRITE SetHint)
  Q_PROPERTY(int NumGlyphs READ GetNumGlyphs WRITE SetNumGlyphs)
  Q_CLASSINFO("default:NumGlyphs", "1")
  Q_PROPERTY(int ShortCut READ GetShortCut WRITE SetShortCut)
  Q_CLASSINFO("default:ShortCut", "0")
  Q_PROPERTY(TEditButtonStyleEh Style READ GetStyle WRITE SetStyle)
  Q_CLASSINFO("default:Style", "ebsDropDownEh")
  Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)
  Q_CLASSINFO("default:Visible", "False")
  Q_PROPERTY(int Width READ GetWidth WRITE SetWidth)
  Q_CLASSINFO("default:Width", "0")
  Q_PROPERTY(TButtonClickEventEh OnClick READ GetOnClick WRITE SetOnClick)
  Q_PROPERTY(TButtonDownEventEh OnDown READ GetOnDown WRITE SetOnDown)
public:
  /// An item of an edit-buttons collection (the collection stays in update state meanwhile).
  explicit TEditButtonEh(TCollection* collection);
  /// A single button of an edit control, outside any collection.
  explicit TEditButtonEh(TWinControl* editControl);
  ~TEditButtonEh() override;
  void Assign(TPersistent* source) override;
  virtual TEditButtonControlEh* CreateEditButtonControl();
  /// OnClick when assigned (it decides Handled); otherwise the linked action runs, with the
  /// edit control (or the collection's owner) as the component that runs it, and the click
  /// is handled.
  virtual void Click(TObject* sender, bool& handled);
  /// Lets the linked action update itself (its OnUpdate).
  virtual void InitiateAction();

  TBasicAction* GetAction() const;
  /// None frees the link; an action creates the link on first use and takes over the
  /// action's state (keeping own values that differ from the defaults while it loads).
  void SetAction(TBasicAction* value);
  TEditButtonActionLinkEh* GetActionLink() const { return FActionLink.get(); }
  TPopupMenu* GetDropdownMenu() const { return FDropdownMenu; }
  void SetDropdownMenu(TPopupMenu* value);
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool value);
  TBitmap* GetGlyph() const { return FGlyph.get(); }
  void SetGlyph(TBitmap* value);
  String GetHint() const { return FHint; }
  void SetHint(const String& value);
  int GetNumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int value);
  int GetShortCut() const { return FShortCut; }
  void SetShortCut(int value);
  TEditButtonStyleEh GetStyle() const { return FStyle; }
  void SetStyle(TEditButtonStyleEh value);
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool value);
  int GetWidth() const { return FWidth; }
  void SetWidth(int value);
  TWinControl* GetEditControl() const { return FEditControl; }

  Q_INVOKABLE bool IsEnabledStored() const;
  Q_INVOKABLE bool IsHintStored() const;
  Q_INVOKABLE bool IsShortCutStored() const;
  Q_INVOKABLE bool IsVisibleStored() const;

  TButtonClickEventEh OnClick;
  PUBLISHED_EVENT_ACCESSORS(TButtonClickEventEh, OnClick)
  TButtonDownEventEh OnDown;
  PUBLISHED_EVENT_ACCESSORS(TButtonDownEventEh, OnDown)
  /// The owner's change notification; without one the collection is told.
  std::function<void(TEditButtonEh* item)> OnChangedInternal;

protected:
  /// The preset kinds' constructors: their defaults are in place before the collection hears
  /// of the new item.
  TEditButtonEh(TCollection* collection, int defaultShortCut, bool defaultVisible);
  TEditButtonEh(TWinControl* editControl, int defaultShortCut, bool defaultVisible);
  /// Takes over the state of a TCustomAction; with CheckDefaults only where the button
  /// still has its default value.
  virtual void ActionChange(TObject* sender, bool checkDefaults);
  void NotifyChanged();
  bool FEnabled = true;
  std::unique_ptr<TBitmap> FGlyph;
  String FHint;
  int FNumGlyphs = 1;
  int FShortCut = 0;
  TEditButtonStyleEh FStyle = ebsDropDownEh;
  bool FVisible = false;
  int FWidth = 0;
  TWinControl* FEditControl = nullptr;
  TPopupMenu* FDropdownMenu = nullptr;
  std::unique_ptr<TEditButtonActionLinkEh> FActionLink;
};

/// The link of an edit button to its action: a property follows the action only while the
/// button shows the action's value.
class TEditButtonActionLinkEh : public TActionLink {
public:
  explicit TEditButtonActionLinkEh(TEditButtonEh* aClient) : TActionLink(aClient), FClient(aClient) {}
  bool IsEnabledLinked() const override;
  bool IsHintLinked() const override;
  bool IsShortCutLinked() const override;
  bool IsVisibleLinked() const override;
  void SetEnabled(bool value) override;
  void SetHint(const String& value) override;
  void SetShortCut(int value) override;
  void SetVisible(bool value) override;

private:
  TEditButtonEh* FClient;
};

/// Shows Menu under the button control (at its bottom-left corner on the screen, or its
/// bottom-right one for a right-aligned menu), then drops the mouse-up of the press that opened
/// it; false when there is no menu or no control.
bool PopupEditButtonDropdownMenuEh(TControl* buttonControl, TPopupMenu* menu);

/// Registers the edit-button classes and enumerations with the form reader (done at start-up
/// as well).
void RegisterToolCtrlsEhClasses();

/// The main button of the number edit: Alt+Down opens it.
class TDropDownEditButtonEh : public TEditButtonEh {
  Q_GADGET PUBLISHED_CLASS
  Q_CLASSINFO("default:ShortCut", "32808")
public:
  explicit TDropDownEditButtonEh(TCollection* collection);
  explicit TDropDownEditButtonEh(TWinControl* editControl);
};

/// The main button of the combo, date-time and lookup edits: visible, Alt+Down opens it.
class TVisibleEditButtonEh : public TEditButtonEh {
  Q_GADGET PUBLISHED_CLASS
  Q_CLASSINFO("default:ShortCut", "32808")
  Q_CLASSINFO("default:Visible", "True")
public:
  explicit TVisibleEditButtonEh(TCollection* collection);
  explicit TVisibleEditButtonEh(TWinControl* editControl);
};

class TEditButtonsEh : public TCollection {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TEditButtonsEh(TPersistent* owner,
                          TCollectionItemClass itemClass = TCollectionItemClass::Of<TEditButtonEh>());
  TEditButtonEh* Add() { return static_cast<TEditButtonEh*>(TCollection::Add()); }
  TEditButtonEh* GetEditButton(int index) const { return static_cast<TEditButtonEh*>(GetItem(index)); }
  std::function<void(TEditButtonEh* item)> OnChangedInternal;

protected:
  void Update(TCollectionItem* item) override;
};

/// The on-screen edit button with its pressed-half tracking and auto-repeat.
class TEditButtonControlEh : public TSpeedButton {
public:
  explicit TEditButtonControlEh(TComponent* aOwner);
  ~TEditButtonControlEh() override;
  TEditButtonStyleEh GetStyle() const { return FStyle; }
  void SetStyle(TEditButtonStyleEh value);
  bool GetActive() const { return FActive; }
  void SetActive(bool value);
  bool GetAlwaysDown() const { return FAlwaysDown; }
  void SetAlwaysDown(bool value);
  /// 0 none, 1 the only or top half, 2 the bottom half.
  int GetDownButtonNum() const { return FDownNum; }
  void SetState(TButtonState state, bool active, int buttonNum);
  void SetWidthNoNotify(int value) { FWidth = value; BoundsChanged(); }
  void EditButtonDown(bool topButton, bool& autoRepeat);
  void Click() override;
  TEditButtonRepeaterEh& Repeater() { return FRepeater; }
  /// Drives the auto-repeat clock (the timer's handler; tests call it directly).
  void RepeatTimerTick();
  TButtonDownEventEh OnDown;

protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void UpdateDownButtonNum(int x, int y);
  /// The bitmap style: the speed button's glyph and caption; a flat button clips them one
  /// pixel inside and draws an edge when active or a frame in the host colour otherwise.
  void PaintGlyphButton(TColor back);

private:
  bool IsUpDown() const { return FStyle == ebsUpDownEh || FStyle == ebsAltUpDownEh; }
  TEditButtonStyleEh FStyle = ebsDropDownEh;
  bool FActive = false;
  bool FAlwaysDown = false;
  int FDownNum = 0;
  bool FNoClick = false;
  TEditButtonRepeaterEh FRepeater;
  TTimer* FTimer = nullptr;
};

/// The library's speed button (the calculator's keys).
class TSpeedButtonEh : public TEditButtonControlEh {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool Active READ GetActive WRITE SetActive)
  Q_CLASSINFO("default:Active", "False")
  Q_PROPERTY(TEditButtonStyleEh Style READ GetStyle WRITE SetStyle)
  Q_CLASSINFO("default:Style", "ebsDropDownEh")
public:
  explicit TSpeedButtonEh(TComponent* aOwner) : TEditButtonControlEh(aOwner) {}
};

// =============================================================================================
// 6. Drop-down windows: the size grip (ToolCtrlsEhSizeGrip.cpp), popup and recent-values list
//    boxes (ToolCtrlsEhPopupList.cpp), the popup month calendar (ToolCtrlsEhPopupCalendar.cpp)
//    and the distinct values of a dataset field (ToolCtrlsEhFieldValues.cpp).

#include "ui/ComCtrls.h"
#include "ui/ImgList.h"

class TDataSource;

/// The window of a drop-down: a pop-up tool window with no parent window that saves the bits
/// under it, framed by 2 raised pixels with Ctl3D and by a plain line without.
void ApplyPopupWindowParamsEh(TCreateParams& params, bool ctl3D);
/// Paints that raised frame (outer and inner edge) around a window of the given size.
void PaintPopupBorderEh(TCanvas* canvas, int width, int height);

enum TSizeGripPostion { sgpTopLeft, sgpTopRight, sgpBottomRight, sgpBottomLeft };

/// The corner of the drop-down's mirror image on the given side (other corners stay).
TSizeGripPostion MirroredSizeGripPosition(TSizeGripPostion position, TSizeGripChangePosition change);
/// The triangle of a grip of W x H in the given corner, as the points of its polygon.
std::vector<TPoint> SizeGripTrianglePoints(TSizeGripPostion position, int w, int h);

/// The corner grip with which the user resizes the drop-down it sits in (its owner and parent).
class TSizeGripEh : public TCustomControl {
public:
  explicit TSizeGripEh(TComponent* aOwner);
  ~TSizeGripEh() override;
  /// Moves the grip to the corner mirrored on the given side.
  void ChangePosition(TSizeGripChangePosition newPosition);
  /// Puts the grip into its corner of the parent's client area.
  void UpdatePosition();
  /// Recomputes the window region (the triangle or the whole rectangle).
  void UpdateWindowRegion();
  TSizeGripPostion GetPosition() const { return FPosition; }
  void SetPosition(TSizeGripPostion value);
  bool GetTriangleWindow() const { return FTriangleWindow; }
  void SetTriangleWindow(bool value);
  /// The window's own visibility: shows or hides the window without touching the Visible flag.
  bool GetWindowVisible() const;
  void SetWindowVisible(bool value);
  /// The window region in client coordinates; the grip answers the mouse only inside it.
  const TRegion& WindowRegion() const { return FRegion; }
  /// Fires after a drag changed the parent's client size.
  TNotifyEvent OnParentResized;

protected:
  /// A drag changed the parent's client size: tells OnParentResized.
  virtual void ParentResized();
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void WMMove(TMessage& message) override;
  void WMNCHitTest(TWMNCHitTest& message) override;
  void CreateWnd() override;
  /// Gives the window its shape: the triangle clips the window itself, not just its painting.
  void ApplyWindowRegion();
  /// One drag step to a mouse point on the screen (the work area limits the parent).
  void DragTo(const TPoint& screenPoint);

private:
  void UpdateCursor();
  TSizeGripPostion FPosition = sgpBottomRight;
  bool FTriangleWindow = true;
  bool FInternalMove = false;
  bool FDragging = false;
  TRegion FRegion;
  TPoint FStartPoint, FOldMousePos;
  TRect FStartBounds;  // the parent's bounds at mouse down, in its own parent's coordinates
  int FStartClientWidth = 0, FStartClientHeight = 0;
  TPoint FStartOrigin;  // the parent's top-left corner on the screen at mouse down
};

class TPopupListboxEh;

/// A special entry of a popup list box, placed as the object of its item. The base class draws
/// the entry as a normal item and closes the list on mouse up.
class TPopupListboxItemEh : public TObject {
public:
  virtual bool CanFocus(TPopupListboxEh* sender, int itemIndex);
  virtual void DrawItem(TPopupListboxEh* sender, int itemIndex, TRect aRect, TOwnerDrawState state);
  virtual void MouseDown(TPopupListboxEh* /*Sender*/, int /*ItemIndex*/, TPoint /*InItemPos*/,
                         TMouseButton /*Button*/, TShiftState /*Shift*/) {}
  virtual void MouseMove(TPopupListboxEh* /*Sender*/, int /*ItemIndex*/, TPoint /*InItemPos*/,
                         TShiftState /*Shift*/) {}
  virtual void MouseUp(TPopupListboxEh* sender, int itemIndex, TPoint inItemPos, TMouseButton button,
                       TShiftState shift, bool& isCloseListbox);
  virtual void KeyPress(TPopupListboxEh* /*Sender*/, int /*ItemIndex*/, Char& /*Key*/, TShiftState /*Shift*/,
                        bool& /*IsCloseListbox*/) {}
  virtual bool CloseOnExecute(TPopupListboxEh* sender, int itemIndex);
  virtual void Execute(TPopupListboxEh* /*Sender*/, int /*ItemIndex*/, TPoint /*InItemPos*/,
                       TShiftState /*Shift*/) {}
};
/// The shared instance of the base special entry, for general use.
TPopupListboxItemEh* PopupListboxItemEh();

/// The drop-down list of the library's edits and grid columns: an owner-drawn list that never
/// takes focus, with a size grip, incremental search, hot tracking, optional images and
/// special entries.
class TPopupListboxEh : public TCustomListBox {
public:
  explicit TPopupListboxEh(TComponent* aOwner);
  ~TPopupListboxEh() override;
  bool CanFocus() const override { return false; }
  /// Height := max(1, Rows) item heights plus the border.
  void SetRowCount(int rows);
  int GetRowCount() const { return FRowCount; }
  /// The border on both sides together.
  int GetBorderSize() const { return 2 * FBorderWidth; }
  /// The height of a line of the box's font on the screen.
  int GetTextHeight() const;
  /// Repaints the item; a negative index does nothing.
  void InvalidateIndex(int index);
  virtual void DrawBorder();
  /// Virtual-mode data hooks over ExtItems.
  virtual void SelfOnGetData(int index, String& data);
  virtual void SelfOnGetDataObject(int index, TObject*& dataObject);
  virtual void DefaultDrawItem(int index, TRect rect, TOwnerDrawState state);

  TCustomImageList* GetImageList() const { return FImageList; }
  void SetImageList(TCustomImageList* value);
  TStrings* GetExtItems() const { return FExtItems; }
  /// With a list the box shows its texts and objects (virtual owner-draw mode); without one
  /// it goes back to its own items.
  void SetExtItems(TStrings* value);
  bool GetUseItemObjects() const { return FUseItemObjects; }
  void SetUseItemObjects(bool value) { FUseItemObjects = value; }
  /// The special entry of an item, when the switch is on and its object is one.
  TPopupListboxItemEh* SpecialItem(int index) const;
  int GetHotItemIndex() const { return FHotItemIndex; }
  bool GetIsCloseListbox() const { return FIsClose; }
  void SetIsCloseListbox(bool value) { FIsClose = value; }
  bool GetSizeChanged() const { return FSizeChanged; }
  void SetSizeChanged(bool value) { FSizeChanged = value; }
  String GetSearchText() const { return FSearchText; }
  /// Set when a mouse press began inside the box; the owner clears it when it has looked.
  bool GetMouseDownInside() const { return FMouseDownInside; }
  void SetMouseDownInside(bool value) { FMouseDownInside = value; }
  TSizeGripEh* GetSizeGrip() const { return FSizeGrip; }
  /// Milliseconds of the clock the incremental search measures pauses with; replaceable for tests.
  std::function<DWORD()> TickCount;
  TListGetImageIndexEventEh OnGetImageIndex;

  void KeyPress(Char& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
  bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;
  void Dispatch(TMessage& message) override;

protected:
  void ApplyBounds(int aLeft, int aTop, int aWidth, int aHeight) override;
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DrawItem(int index, TRect rect, TOwnerDrawState state) override;
  void PaintNonClient(TCanvas* canvas) override;
  void WMSize(TWMSize& message) override;
  void CMMouseEnter(TMessage& message) override;
  void CMMouseLeave(TMessage& message) override;
  void CMCtl3DChanged(TMessage& message) override;
  virtual void CMSetSizeGripChangePosition(TMessage& message);
  /// The selection at a mouse point and the point inside that item.
  int ItemAndPosAt(int x, int y, TPoint& inItemPos) const;
  void SyncExtItems();

  TSizeGripEh* FSizeGrip = nullptr;
  int FBorderWidth = 2;
  int FRowCount = 0;

private:
  TCustomImageList* FImageList = nullptr;
  TStrings* FExtItems = nullptr;
  bool FUseItemObjects = false;
  int FHotItemIndex = -1;
  TPoint FMousePos{-1, -1};
  bool FIsClose = false;
  bool FSizeChanged = false;
  bool FMouseDownInside = false;
  String FSearchText;
  DWORD FSearchTime = 0;
};

/// The drop-down of recent values: a popup list with a vertical scroll bar of its own that
/// leaves room for the size grip.
class TMRUListboxEh : public TPopupListboxEh {
public:
  explicit TMRUListboxEh(TComponent* aOwner);
  ~TMRUListboxEh() override;
  /// Lays the bar along the right edge and shows it when not every item fits.
  void UpdateScrollBar();
  /// Only moves the bar window.
  void UpdateScrollBarPos();
  TScrollBar* GetScrollBar() const { return FScrollBar; }
  bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
  bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void WMSize(TWMSize& message) override;
  void ItemsChanged() override;

private:
  TRect ScrollBarBounds() const;
  TScrollBar* FScrollBar = nullptr;
  bool FUpdating = false;
};

/// The views of a month calendar (this platform's calendar shows only the month).
enum TMonthCalendarViewEh { mcvMonthEh, mcvYearEh, mcvDecadeEh, mcvCenturyEh };

/// Moves a calendar's date by a key: a day with Left/Right, a week with Up/Down, a month with
/// Page Up/Down, and with withCtrl to the month's first or last day with Home/End. False (date
/// unchanged) for any other key.
bool CalendarDateForKey(WORD key, bool withCtrl, TDateTime& date);

/// The drop-down calendar of the date edits: it closes up through its owner's IComboEditEh,
/// accepting on Enter and on a date click, not on Escape, a click outside or focus loss.
class TPopupMonthCalendarEh : public TMonthCalendar {
public:
  explicit TPopupMonthCalendarEh(TComponent* aOwner);
  bool GetAutoSize() const { return true; }
  int GetBorderWidth() const { return FBorderWidth; }
  /// The calendar's minimum size plus twice the border.
  TSize PopupSize();
  TMonthCalendarViewEh GetMouseDownView() const { return FMouseDownView; }
  /// The view the calendar shows now.
  virtual TMonthCalendarViewEh CurrentView() const { return mcvMonthEh; }

  void KeyDown(WORD& key, TShiftState shift) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  /// A date clicked in the day grid (the grid is a child of the calendar's window, so its
  /// clicks arrive as this notification rather than as a mouse-up).
  void Click() override;
  bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
  bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;
  void Dispatch(TMessage& message) override;
  /// Whether a calendar hit code is a date (or week) cell that closes the calendar.
  static bool IsDateHit(UINT hitCode);

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void PaintNonClient(TCanvas* canvas) override;
  void CMWantSpecialKey(TCMWantSpecialKey& message) override;
  void CMCtl3DChanged(TMessage& message) override;
  void WMKillFocus(TWMKillFocus& message) override;
  void WMGetDlgCode(TWMGetDlgCode& message) override;
  virtual void CMCloseUpEh(TMessage& message);
  /// The owner's close-up; false when the owner has none.
  bool CloseUpOwner(bool accept);

private:
  int FBorderWidth = 2;
  TMonthCalendarViewEh FMouseDownView = mcvMonthEh;
  bool FClosedByClick = false;  // the calendar's click on a date closed it during this press
};

/// The distinct display texts of one field of a dataset, sorted, for the grid's title filters.
class TDatasetFieldValueListEh : public TObject, public IMemTableDataFieldValueListEh {
public:
  TDatasetFieldValueListEh();
  ~TDatasetFieldValueListEh() override;
  TStrings* GetValues() override;
  /// This list never filters.
  void SetFilter(const String&) override {}
  void RefreshValues();
  String GetFieldName() const { return FFieldName; }
  void SetFieldName(const String& value);
  TDataSet* GetDataSet() const;
  void SetDataSet(TDataSet* value);
  TDataSource* GetDataSource() const;
  void SetDataSource(TDataSource* value);
  bool IsObsolete() const { return FObsolete; }

protected:
  virtual void DataSetEvent(TDataEvent event, std::intptr_t info);

private:
  String FFieldName;
  std::unique_ptr<TStringList> FValues;
  std::unique_ptr<TDataSource> FDataSource;
  std::unique_ptr<TDataLinkEh> FDataLink;
  bool FObsolete = true;
};
