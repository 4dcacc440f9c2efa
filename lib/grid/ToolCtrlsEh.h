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
#include "grid/ToolCtrlsEhInterfaces.h"

// =============================================================================================
// 5. Input helpers (ToolCtrlsEhInput.cpp); drawing helpers, images, gradients, colours and the
//    picture-stream format detectors (ToolCtrlsEhDrawing.cpp).
//    Edit-button sizes, faces, the button model with its action link and the class
//    registration (ToolCtrlsEhButtons.cpp), drop-down placement, recent-values lists and
//    KillMouseUp (ToolCtrlsEhPopups.cpp), bookmark lists, the dataset data link, field-value
//    lists and special rows (ToolCtrlsEhBookmarks.cpp).
//    This section needs the windows layer; the sections above do not.

#include "db/DataSource.h"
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
bool IsDoubleClickMessage(const TPoint& P1, const TPoint& P2, int ElapsedMs);
/// Sends the message (Perform) to every control of ControlClass (or derived) among the
/// components Owner owns, walking each owned component's own components depth first.
/// A class is known by its published meta-object: a control without one of its own counts as
/// its nearest published ancestor.
void BroadcastPerformMessageFor(TComponent* Owner, const QMetaObject* ControlClass, UINT Msg, WPARAM WParam,
                                LPARAM LParam);

/// Size of the system check-box glyph (13 x 13 in the classic look at 96 dpi).
extern int DefaultCheckBoxWidth;
extern int DefaultCheckBoxHeight;

/// The check-box rectangle inside a cell for the given alignment and layout.
TRect AdjustCheckBoxRect(const TRect& ClientRect, TAlignment Alignment, TTextLayout Layout);
/// Vertical gradient, one horizontal line per pixel row, From at the top and To at the bottom;
/// a rectangle of fewer than 2 rows is left untouched.
void FillGradientEh(TCanvas* Canvas, const TRect& ARect, TColor FromColor, TColor ToColor);
/// Pairs of points relative to Origin, pair i drawn in the colour i / (pairs - 1) of the way.
void FillGradientEh(TCanvas* Canvas, TPoint Origin, const std::vector<TPoint>& Segments, TColor FromColor,
                    TColor ToColor);
/// Per RGB channel round(c1 + Percent * (c2 - c1) / 100), clamped to 0..255.
TColor ApproachToColorEh(TColor FromColor, TColor ToColor, int Percent);

/// Draws image ImageIndex of Images centred in ARect, clipped to ARect when larger, on the
/// list's background colour; a selected image is blended 50 % with the highlight colour.
void DrawImage(HDC DC, const TRect& ARect, TCustomImageList* Images, int ImageIndex, bool Selected);

/// The class of a picture (a meta-object of a TGraphic descendant), or none.
using TGraphicClass = const QMetaObject*;

/// Tells from the first bytes of a stream whether it holds one picture format.
class TGraphicStreamFormatDetector : public TPersistent {
public:
  /// The base knows no format: false.
  virtual bool CheckStreamSignature(TStream* Stream);
  /// The base has no picture class: none.
  virtual TGraphicClass GetGraphicClass();
};

/// The registry of picture-stream format detectors; it owns what is registered.
class TGraphicStreamFormatsEh : public TObject {
public:
  TGraphicStreamFormatsEh();
  ~TGraphicStreamFormatsEh() override;
  void RegisterGraphicStreamFormatDetector(TGraphicStreamFormatDetector* Detector);
  TGraphicStreamFormatDetector* GetGraphicStreamFormatDetector(int Index) const;
  int Count() const { return int(detectors_.size()); }
  /// The class of the first detector (in registration order) that recognises the stream, or
  /// none; the stream is back at its position after each question.
  TGraphicClass FindClassFromStreamHeader(TStream* Stream) const;

private:
  std::vector<std::unique_ptr<TGraphicStreamFormatDetector>> detectors_;
};
/// The library's registry (nothing registers a detector in this program).
TGraphicStreamFormatsEh* GraphicStreamFormatsEh();

enum TTreeElementEh {
  tehMinusUpDown, tehMinusUp, tehMinusDown, tehMinus, tehPlusUpDown, tehPlusUp, tehPlusDown, tehPlus,
  tehCrossUpDown, tehCrossUp, tehCrossDown, tehVLine
};
/// One piece of a tree row: dotted connectors and the expand/collapse box.
void DrawTreeElement(TCanvas* Canvas, const TRect& ARect, TTreeElementEh Element, bool DotPhase, double ScaleX,
                     double ScaleY, bool BoxShifted);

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
int FlatButtonWidthForTextHeight(int TextHeight);
extern int FlatButtonWidth;
/// Width x 3 / 2 rounded (halves to even) when Flat, else Width.
int DefaultEditButtonHeight(int Width, bool Flat);
extern bool UseButtonsBitmapCache;
/// Paints one button face; DownButton 0 none, 1 top/only half, 2 bottom half pressed.
void PaintButtonControlEh(TCanvas* Canvas, TRect ARect, TColor AColor, TDrawButtonControlStyleEh Style,
                          int DownButton, bool Flat, bool Active, bool Enabled, TCheckBoxState State);
void ClearButtonsBitmapCache();
/// Number of faces held by the cache (for tests).
int ButtonsBitmapCacheCount();
/// The face of an edit-button style.
TDrawButtonControlStyleEh EditButtonStyleToDrawStyle(TEditButtonStyleEh Style);
/// The pressed half of an up-down face of height H at Y: 1 top, 2 bottom, 0 the middle row.
int UpDownButtonHalf(int Y, int H);

/// Auto-repeat of a held edit button: fires OnDown at press, after 400 ms, then every 100 ms.
/// The clock is a TTimer the button owns; tests drive Tick() directly.
class TEditButtonRepeaterEh {
public:
  std::function<void(bool TopButton, bool& AutoRepeat)> OnDown;
  /// Starts with the press; AutoRepeat true for the up-down styles.
  void Press(bool TopButton, bool AutoRepeat);
  void Release();
  /// One timer tick; StillDown false means the button is drawn released (no fire).
  void Tick(bool StillDown);
  bool Running() const { return running_; }
  int Interval() const { return interval_; }
  bool TopButton() const { return top_; }

private:
  bool running_ = false;
  int interval_ = 0;
  bool top_ = true;
  bool defaultRepeat_ = false;
};

// ---- drop-down placement, recent-values lists ----

enum TDropDownAlign { daLeft, daRight, daCenter };
enum TSizeGripChangePosition { sgcpToLeft, sgcpToRight, sgcpToTop, sgcpToBottom };

/// Places a drop-down of the given size next to HostRect inside WorkArea: may shrink Height and
/// Width, returns the top-left point and reports the grip sides (vertical first, then horizontal).
TPoint AlignDropDownRectInWorkArea(const TRect& HostRect, const TRect& WorkArea, int& Width, int& Height,
                                   TDropDownAlign Align, TSizeGripChangePosition& VertGrip,
                                   TSizeGripChangePosition& HorzGrip);
/// The same for a window control on the monitor nearest to HostRect: resizes DropDown and sends
/// it message 1124 twice.
TPoint AlignDropDownWindowRect(const TRect& HostRect, TWinControl* DropDown, TDropDownAlign Align);
TPoint AlignDropDownWindow(TWinControl* Host, TWinControl* DropDown, TDropDownAlign Align);
/// Removes a pending left click meant for Control from the queue; true when one was removed.
bool KillMouseUp(TControl* Control);
bool KillMouseUp(TControl* Control, const TRect& Area);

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
  explicit TMRUListEh(TPersistent* AOwner = nullptr);
  ~TMRUListEh() override;
  TPersistent* GetOwner() const override { return owner_; }
  void Assign(TPersistent* Source) override;
  void Add(const String& S);
  /// Dest gets the entries that start with Text; false when stopped by a waiting key.
  bool FilterItemsTo(TStrings* Dest, const String& Text);
  virtual void CloseUp(bool Accept);
  virtual void DropDown();
  bool GetActive() const { return active_; }
  void SetActive(bool Value);
  bool GetAutoAdd() const { return autoAdd_; }
  void SetAutoAdd(bool Value) { autoAdd_ = Value; }
  bool GetCaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool Value) { caseSensitive_ = Value; }
  TStrings* GetItems() const;
  void SetItems(TStrings* Value);
  int GetLimit() const { return limit_; }
  void SetLimit(int Value);
  int GetRows() const { return rows_; }
  void SetRows(int Value) { rows_ = Value; }
  /// Whether the owner's list of these values is open now, and the width the user gave it
  /// (pixels, 0: none yet); kept here so that they survive the list control.
  bool GetDroppedDown() const { return droppedDown_; }
  void SetDroppedDown(bool Value) { droppedDown_ = Value; }
  int GetWidth() const { return width_; }
  void SetWidth(int Value) { width_ = Value; }
  bool CancelIfKeyInQueue = true;
  /// Tells whether a key press waits (the thread's queue); replaceable for tests.
  std::function<bool()> KeyInQueue;
  TFilterMRUItemEventEh OnFilterItem;
  TSetDropDownEventEh OnSetDropDown;
  TSetCloseUpEventEh OnSetCloseUp;
  TNotifyEvent OnActiveChanged;

private:
  void TrimToLimit();
  TPersistent* owner_;
  bool autoAdd_ = true, active_ = false, caseSensitive_ = false;
  std::unique_ptr<TStrings> items_;
  int limit_ = 100, rows_ = 7;
  bool droppedDown_ = false;
  int width_ = 0;
};

/// A string list that tells texts apart by case (the keys of a combo box's items); its
/// OnChange reports every change.
class TStringListEh : public TStringList {
  Q_GADGET PUBLISHED_CLASS
public:
  TStringListEh() { SetCaseSensitive(true); }
};

// ---- bookmark lists and dataset helpers ----

using TBMListSortCompare = std::function<int(TBMListEh* List, TDataSet* DataSet, int Index1, int Index2)>;

/// The sorted list of record bookmarks behind a multi-row selection.
class TBMListEh : public TObject {
public:
  TBMListEh();
  ~TBMListEh() override;
  virtual TDataSet* GetDataSet() { return nullptr; }
  virtual void Invalidate() {}
  virtual void RaiseBMListError(const String& S);
  virtual void SetCurrentRowSelected(bool Value);
  virtual void DataChanged(TObject* Sender);
  virtual void UpdateState() {}
  virtual void Clear();
  virtual void CustomSort(TDataSet* DataSet, const TBMListSortCompare& Compare);

  int Count() const { return int(list_.size()); }
  const TBookmark& GetItem(int Index) const { return list_.at(Index); }
  void SetItem(int Index, const TBookmark& Value);
  TBookmark CurrentRow();
  bool GetCurrentRowSelected();
  bool Find(const TBookmark& Item, int& Index);
  int IndexOf(const TBookmark& Item);
  /// The dataset's bookmark order (virtual so that lists over other sources can order).
  virtual int Compare(const TBookmark& Item1, const TBookmark& Item2);
  void InsertItem(int Index, const TBookmark& Item);
  void AppendItem(const TBookmark& Item);
  void DeleteItem(int Index);
  void Delete();
  bool Refresh();
  void SelectAll();
  void LinkActive(bool Value);
  bool GetLinkActive() const { return linkActive_; }
  /// How many times Compare ran (tests check that the search cache spares a search).
  int CompareCalls() const { return compareCalls_; }

private:
  /// The dataset, which must be there and open (else the closed-dataset error).
  TDataSet* OpenDataSet();
  std::vector<TBookmark> list_;
  TBookmark cacheKey_;
  int cacheIndex_ = -1;
  bool cacheFound_ = false;
  bool linkActive_ = false;
  int compareCalls_ = 0;
};

/// A data link that forwards every data event to OnDataEvent.
class TDataLinkEh : public TDataLink {
public:
  TDataEventEh OnDataEvent;

protected:
  void DataEvent(TDataEvent Event, std::intptr_t Info) override;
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
  Q_INVOKABLE bool IsColorStored() const { return colorAssigned_; }
  Q_INVOKABLE bool IsFontStored() const { return fontAssigned_; }
  Q_INVOKABLE bool IsValueStored() const;
  explicit TSpecRowEh(TControl* AOwner = nullptr);
  ~TSpecRowEh() override;
  void Assign(TPersistent* Source) override;
  String GetCellsText() const { return cellsText_; }
  void SetCellsText(const String& Value);
  String GetCellText(int Index) const;
  int CellCount() const { return int(cells_.size()); }
  TColor GetColor() const;
  void SetColor(TColor Value);
  bool IsColorAssigned() const { return colorAssigned_; }
  TFont* GetFont();
  void SetFont(TFont* Value);
  bool IsFontAssigned() const { return fontAssigned_; }
  int GetShortCut() const { return shortCut_; }
  void SetShortCut(int Value);
  bool GetShowIfNotInKeyList() const { return showIfNotInKeyList_; }
  void SetShowIfNotInKeyList(bool Value);
  Variant GetValue() const { return value_; }
  void SetValue(const Variant& Value);
  bool GetVisible() const { return visible_; }
  void SetVisible(bool Value);
  bool LocateKey(const Variant& KeyValue) const;
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  /// The owner's change notification.
  TNotifyEvent OnChanged;

private:
  void Changed();
  void FontChanged(TObject*);
  TControl* owner_;
  String cellsText_;
  std::vector<String> cells_;
  TColor color_ = clWindow;
  bool colorAssigned_ = false;
  std::unique_ptr<TFont> font_;
  bool fontAssigned_ = false;
  bool settingFont_ = false;
  int shortCut_ = 32814;  // Alt+Del
  bool showIfNotInKeyList_ = true;
  Variant value_;
  bool visible_ = false;
  int updateCount_ = 0;
};

/// The fields named in a ';'-separated list, in list order; raises "Field '%s' not found".
TFieldsArrEh GetFieldsProperty(TDataSet* DataSet, TComponent* Control, const String& FieldNames);
void GetFieldsProperty(std::vector<TField*>* List, TDataSet* DataSet, TComponent* Control, const String& FieldNames);
/// Null clears every listed field; otherwise the dataset's multi-field assignment takes Value.
void DataSetSetFieldValues(TDataSet* DataSet, const String& FieldNames, const Variant& Value);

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
  explicit TEditButtonEh(TCollection* Collection);
  /// A single button of an edit control, outside any collection.
  explicit TEditButtonEh(TWinControl* EditControl);
  ~TEditButtonEh() override;
  void Assign(TPersistent* Source) override;
  virtual TEditButtonControlEh* CreateEditButtonControl();
  /// OnClick when assigned (it decides Handled); otherwise the linked action runs, with the
  /// edit control (or the collection's owner) as the component that runs it, and the click
  /// is handled.
  virtual void Click(TObject* Sender, bool& Handled);
  /// Lets the linked action update itself (its OnUpdate).
  virtual void InitiateAction();

  TBasicAction* GetAction() const;
  /// None frees the link; an action creates the link on first use and takes over the
  /// action's state (keeping own values that differ from the defaults while it loads).
  void SetAction(TBasicAction* Value);
  TEditButtonActionLinkEh* GetActionLink() const { return actionLink_.get(); }
  TPopupMenu* GetDropdownMenu() const { return dropdownMenu_; }
  void SetDropdownMenu(TPopupMenu* Value);
  bool GetEnabled() const { return enabled_; }
  void SetEnabled(bool Value);
  TBitmap* GetGlyph() const { return glyph_.get(); }
  void SetGlyph(TBitmap* Value);
  String GetHint() const { return hint_; }
  void SetHint(const String& Value);
  int GetNumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int Value);
  int GetShortCut() const { return shortCut_; }
  void SetShortCut(int Value);
  TEditButtonStyleEh GetStyle() const { return style_; }
  void SetStyle(TEditButtonStyleEh Value);
  bool GetVisible() const { return visible_; }
  void SetVisible(bool Value);
  int GetWidth() const { return width_; }
  void SetWidth(int Value);
  TWinControl* GetEditControl() const { return editControl_; }

  Q_INVOKABLE bool IsEnabledStored() const;
  Q_INVOKABLE bool IsHintStored() const;
  Q_INVOKABLE bool IsShortCutStored() const;
  Q_INVOKABLE bool IsVisibleStored() const;

  TButtonClickEventEh OnClick;
  PUBLISHED_EVENT_ACCESSORS(TButtonClickEventEh, OnClick)
  TButtonDownEventEh OnDown;
  PUBLISHED_EVENT_ACCESSORS(TButtonDownEventEh, OnDown)
  /// The owner's change notification; without one the collection is told.
  std::function<void(TEditButtonEh* Item)> OnChangedInternal;

protected:
  /// The preset kinds' constructors: their defaults are in place before the collection hears
  /// of the new item.
  TEditButtonEh(TCollection* Collection, int DefaultShortCut, bool DefaultVisible);
  TEditButtonEh(TWinControl* EditControl, int DefaultShortCut, bool DefaultVisible);
  /// Takes over the state of a TCustomAction; with CheckDefaults only where the button
  /// still has its default value.
  virtual void ActionChange(TObject* Sender, bool CheckDefaults);
  void NotifyChanged();
  bool enabled_ = true;
  std::unique_ptr<TBitmap> glyph_;
  String hint_;
  int numGlyphs_ = 1;
  int shortCut_ = 0;
  TEditButtonStyleEh style_ = ebsDropDownEh;
  bool visible_ = false;
  int width_ = 0;
  TWinControl* editControl_ = nullptr;
  TPopupMenu* dropdownMenu_ = nullptr;
  std::unique_ptr<TEditButtonActionLinkEh> actionLink_;
};

/// The link of an edit button to its action: a property follows the action only while the
/// button shows the action's value.
class TEditButtonActionLinkEh : public TActionLink {
public:
  explicit TEditButtonActionLinkEh(TEditButtonEh* AClient) : TActionLink(AClient), client_(AClient) {}
  bool IsEnabledLinked() const override;
  bool IsHintLinked() const override;
  bool IsShortCutLinked() const override;
  bool IsVisibleLinked() const override;
  void SetEnabled(bool Value) override;
  void SetHint(const String& Value) override;
  void SetShortCut(int Value) override;
  void SetVisible(bool Value) override;

private:
  TEditButtonEh* client_;
};

/// Shows Menu under the button control (at its bottom-left corner on the screen, or its
/// bottom-right one for a right-aligned menu), then drops the mouse-up of the press that opened
/// it; false when there is no menu or no control.
bool PopupEditButtonDropdownMenuEh(TControl* ButtonControl, TPopupMenu* Menu);

/// Registers the edit-button classes and enumerations with the form reader (done at start-up
/// as well).
void RegisterToolCtrlsEhClasses();

/// The main button of the number edit: Alt+Down opens it.
class TDropDownEditButtonEh : public TEditButtonEh {
  Q_GADGET PUBLISHED_CLASS
  Q_CLASSINFO("default:ShortCut", "32808")
public:
  explicit TDropDownEditButtonEh(TCollection* Collection);
  explicit TDropDownEditButtonEh(TWinControl* EditControl);
};

/// The main button of the combo, date-time and lookup edits: visible, Alt+Down opens it.
class TVisibleEditButtonEh : public TEditButtonEh {
  Q_GADGET PUBLISHED_CLASS
  Q_CLASSINFO("default:ShortCut", "32808")
  Q_CLASSINFO("default:Visible", "True")
public:
  explicit TVisibleEditButtonEh(TCollection* Collection);
  explicit TVisibleEditButtonEh(TWinControl* EditControl);
};

class TEditButtonsEh : public TCollection {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TEditButtonsEh(TPersistent* Owner,
                          TCollectionItemClass ItemClass = TCollectionItemClass::Of<TEditButtonEh>());
  TEditButtonEh* Add() { return static_cast<TEditButtonEh*>(TCollection::Add()); }
  TEditButtonEh* GetEditButton(int Index) const { return static_cast<TEditButtonEh*>(GetItem(Index)); }
  std::function<void(TEditButtonEh* Item)> OnChangedInternal;

protected:
  void Update(TCollectionItem* Item) override;
};

/// The on-screen edit button with its pressed-half tracking and auto-repeat.
class TEditButtonControlEh : public TSpeedButton {
public:
  explicit TEditButtonControlEh(TComponent* AOwner);
  ~TEditButtonControlEh() override;
  TEditButtonStyleEh GetStyle() const { return style_; }
  void SetStyle(TEditButtonStyleEh Value);
  bool GetActive() const { return active_; }
  void SetActive(bool Value);
  bool GetAlwaysDown() const { return alwaysDown_; }
  void SetAlwaysDown(bool Value);
  /// 0 none, 1 the only or top half, 2 the bottom half.
  int GetDownButtonNum() const { return downNum_; }
  void SetState(TButtonState State, bool Active, int ButtonNum);
  void SetWidthNoNotify(int Value) { width_ = Value; BoundsChanged(); }
  void EditButtonDown(bool TopButton, bool& AutoRepeat);
  void Click() override;
  TEditButtonRepeaterEh& Repeater() { return repeater_; }
  /// Drives the auto-repeat clock (the timer's handler; tests call it directly).
  void RepeatTimerTick();
  TButtonDownEventEh OnDown;

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void UpdateDownButtonNum(int X, int Y);
  /// The bitmap style: the speed button's glyph and caption; a flat button clips them one
  /// pixel inside and draws an edge when active or a frame in the host colour otherwise.
  void PaintGlyphButton(TColor Back);

private:
  bool IsUpDown() const { return style_ == ebsUpDownEh || style_ == ebsAltUpDownEh; }
  TEditButtonStyleEh style_ = ebsDropDownEh;
  bool active_ = false;
  bool alwaysDown_ = false;
  int downNum_ = 0;
  bool noClick_ = false;
  TEditButtonRepeaterEh repeater_;
  TTimer* timer_ = nullptr;
};

/// The library's speed button (the calculator's keys).
class TSpeedButtonEh : public TEditButtonControlEh {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool Active READ GetActive WRITE SetActive)
  Q_CLASSINFO("default:Active", "False")
  Q_PROPERTY(TEditButtonStyleEh Style READ GetStyle WRITE SetStyle)
  Q_CLASSINFO("default:Style", "ebsDropDownEh")
public:
  explicit TSpeedButtonEh(TComponent* AOwner) : TEditButtonControlEh(AOwner) {}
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
void ApplyPopupWindowParamsEh(TCreateParams& Params, bool Ctl3D);
/// Paints that raised frame (outer and inner edge) around a window of the given size.
void PaintPopupBorderEh(TCanvas* Canvas, int Width, int Height);

enum TSizeGripPostion { sgpTopLeft, sgpTopRight, sgpBottomRight, sgpBottomLeft };

/// The corner of the drop-down's mirror image on the given side (other corners stay).
TSizeGripPostion MirroredSizeGripPosition(TSizeGripPostion Position, TSizeGripChangePosition Change);
/// The triangle of a grip of W x H in the given corner, as the points of its polygon.
std::vector<TPoint> SizeGripTrianglePoints(TSizeGripPostion Position, int W, int H);

/// The corner grip with which the user resizes the drop-down it sits in (its owner and parent).
class TSizeGripEh : public TCustomControl {
public:
  explicit TSizeGripEh(TComponent* AOwner);
  ~TSizeGripEh() override;
  /// Moves the grip to the corner mirrored on the given side.
  void ChangePosition(TSizeGripChangePosition NewPosition);
  /// Puts the grip into its corner of the parent's client area.
  void UpdatePosition();
  /// Recomputes the window region (the triangle or the whole rectangle).
  void UpdateWindowRegion();
  TSizeGripPostion GetPosition() const { return position_; }
  void SetPosition(TSizeGripPostion Value);
  bool GetTriangleWindow() const { return triangleWindow_; }
  void SetTriangleWindow(bool Value);
  /// The window's own visibility: shows or hides the window without touching the Visible flag.
  bool GetWindowVisible() const;
  void SetWindowVisible(bool Value);
  /// The window region in client coordinates; the grip answers the mouse only inside it.
  const TRegion& WindowRegion() const { return region_; }
  /// Fires after a drag changed the parent's client size.
  TNotifyEvent OnParentResized;

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void WMMove(TMessage& Message) override;
  void WMNCHitTest(TWMNCHitTest& Message) override;
  void CreateWnd() override;
  /// Gives the window its shape: the triangle clips the window itself, not just its painting.
  void ApplyWindowRegion();
  /// One drag step to a mouse point on the screen (the work area limits the parent).
  void DragTo(const TPoint& ScreenPoint);

private:
  void UpdateCursor();
  TSizeGripPostion position_ = sgpBottomRight;
  bool triangleWindow_ = true;
  bool internalMove_ = false;
  bool dragging_ = false;
  TRegion region_;
  TPoint startPoint_, oldMousePos_;
  TRect startBounds_;  // the parent's bounds at mouse down, in its own parent's coordinates
  int startClientWidth_ = 0, startClientHeight_ = 0;
  TPoint startOrigin_;  // the parent's top-left corner on the screen at mouse down
};

class TPopupListboxEh;

/// A special entry of a popup list box, placed as the object of its item. The base class draws
/// the entry as a normal item and closes the list on mouse up.
class TPopupListboxItemEh : public TObject {
public:
  virtual bool CanFocus(TPopupListboxEh* Sender, int ItemIndex);
  virtual void DrawItem(TPopupListboxEh* Sender, int ItemIndex, TRect ARect, TOwnerDrawState State);
  virtual void MouseDown(TPopupListboxEh* /*Sender*/, int /*ItemIndex*/, TPoint /*InItemPos*/,
                         TMouseButton /*Button*/, TShiftState /*Shift*/) {}
  virtual void MouseMove(TPopupListboxEh* /*Sender*/, int /*ItemIndex*/, TPoint /*InItemPos*/,
                         TShiftState /*Shift*/) {}
  virtual void MouseUp(TPopupListboxEh* Sender, int ItemIndex, TPoint InItemPos, TMouseButton Button,
                       TShiftState Shift, bool& IsCloseListbox);
  virtual void KeyPress(TPopupListboxEh* /*Sender*/, int /*ItemIndex*/, Char& /*Key*/, TShiftState /*Shift*/,
                        bool& /*IsCloseListbox*/) {}
  virtual bool CloseOnExecute(TPopupListboxEh* Sender, int ItemIndex);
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
  explicit TPopupListboxEh(TComponent* AOwner);
  ~TPopupListboxEh() override;
  bool CanFocus() const override { return false; }
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  /// Height := max(1, Rows) item heights plus the border.
  void SetRowCount(int Rows);
  int GetRowCount() const { return rowCount_; }
  /// The border on both sides together.
  int GetBorderSize() const { return 2 * borderWidth_; }
  /// The height of a line of the box's font on the screen.
  int GetTextHeight() const;
  /// Repaints the item; a negative index does nothing.
  void InvalidateIndex(int Index);
  virtual void DrawBorder();
  /// Virtual-mode data hooks over ExtItems.
  virtual void SelfOnGetData(int Index, String& Data);
  virtual void SelfOnGetDataObject(int Index, TObject*& DataObject);
  virtual void DefaultDrawItem(int Index, TRect Rect, TOwnerDrawState State);

  TCustomImageList* GetImageList() const { return imageList_; }
  void SetImageList(TCustomImageList* Value);
  TStrings* GetExtItems() const { return extItems_; }
  /// With a list the box shows its texts and objects (virtual owner-draw mode); without one
  /// it goes back to its own items.
  void SetExtItems(TStrings* Value);
  bool GetUseItemObjects() const { return useItemObjects_; }
  void SetUseItemObjects(bool Value) { useItemObjects_ = Value; }
  /// The special entry of an item, when the switch is on and its object is one.
  TPopupListboxItemEh* SpecialItem(int Index) const;
  int GetHotItemIndex() const { return hotItemIndex_; }
  bool GetIsCloseListbox() const { return isClose_; }
  void SetIsCloseListbox(bool Value) { isClose_ = Value; }
  bool GetSizeChanged() const { return sizeChanged_; }
  void SetSizeChanged(bool Value) { sizeChanged_ = Value; }
  String GetSearchText() const { return searchText_; }
  /// Set when a mouse press began inside the box; the owner clears it when it has looked.
  bool GetMouseDownInside() const { return mouseDownInside_; }
  void SetMouseDownInside(bool Value) { mouseDownInside_ = Value; }
  TSizeGripEh* GetSizeGrip() const { return sizeGrip_; }
  /// Milliseconds of the clock the incremental search measures pauses with; replaceable for tests.
  std::function<DWORD()> TickCount;
  TListGetImageIndexEventEh OnGetImageIndex;

  void KeyPress(Char& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  void Dispatch(TMessage& Message) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DrawItem(int Index, TRect Rect, TOwnerDrawState State) override;
  void PaintNonClient(TCanvas* Canvas) override;
  void WMSize(TWMSize& Message) override;
  void CMMouseEnter(TMessage& Message) override;
  void CMMouseLeave(TMessage& Message) override;
  void CMCtl3DChanged(TMessage& Message) override;
  virtual void CMSetSizeGripChangePosition(TMessage& Message);
  /// The selection at a mouse point and the point inside that item.
  int ItemAndPosAt(int X, int Y, TPoint& InItemPos) const;
  void SyncExtItems();

  TSizeGripEh* sizeGrip_ = nullptr;
  int borderWidth_ = 2;
  int rowCount_ = 0;

private:
  TCustomImageList* imageList_ = nullptr;
  TStrings* extItems_ = nullptr;
  bool useItemObjects_ = false;
  int hotItemIndex_ = -1;
  TPoint mousePos_{-1, -1};
  bool isClose_ = false;
  bool sizeChanged_ = false;
  bool mouseDownInside_ = false;
  String searchText_;
  DWORD searchTime_ = 0;
};

/// The drop-down of recent values: a popup list with a vertical scroll bar of its own that
/// leaves room for the size grip.
class TMRUListboxEh : public TPopupListboxEh {
public:
  explicit TMRUListboxEh(TComponent* AOwner);
  ~TMRUListboxEh() override;
  /// Lays the bar along the right edge and shows it when not every item fits.
  void UpdateScrollBar();
  /// Only moves the bar window.
  void UpdateScrollBarPos();
  TScrollBar* GetScrollBar() const { return scrollBar_; }
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void WMSize(TWMSize& Message) override;
  void ItemsChanged() override;

private:
  TRect ScrollBarBounds() const;
  TScrollBar* scrollBar_ = nullptr;
  bool updating_ = false;
};

/// The views of a month calendar (this platform's calendar shows only the month).
enum TMonthCalendarViewEh { mcvMonthEh, mcvYearEh, mcvDecadeEh, mcvCenturyEh };

/// The drop-down calendar of the date edits: it closes up through its owner's IComboEditEh,
/// accepting on Enter and on a date click, not on Escape, a click outside or focus loss.
class TPopupMonthCalendarEh : public TMonthCalendar {
public:
  explicit TPopupMonthCalendarEh(TComponent* AOwner);
  bool GetAutoSize() const { return true; }
  int GetBorderWidth() const { return borderWidth_; }
  /// The calendar's minimum size plus twice the border.
  TSize PopupSize();
  TMonthCalendarViewEh GetMouseDownView() const { return mouseDownView_; }
  /// The view the calendar shows now.
  virtual TMonthCalendarViewEh CurrentView() const { return mcvMonthEh; }

  void KeyDown(WORD& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  void Dispatch(TMessage& Message) override;
  /// Whether a calendar hit code is a date (or week) cell that closes the calendar.
  static bool IsDateHit(UINT HitCode);

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void PaintNonClient(TCanvas* Canvas) override;
  void CMWantSpecialKey(TCMWantSpecialKey& Message) override;
  void CMCtl3DChanged(TMessage& Message) override;
  void WMKillFocus(TWMKillFocus& Message) override;
  void WMGetDlgCode(TWMGetDlgCode& Message) override;
  virtual void CMCloseUpEh(TMessage& Message);
  /// The owner's close-up; false when the owner has none.
  bool CloseUpOwner(bool Accept);

private:
  int borderWidth_ = 2;
  TMonthCalendarViewEh mouseDownView_ = mcvMonthEh;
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
  String GetFieldName() const { return fieldName_; }
  void SetFieldName(const String& Value);
  TDataSet* GetDataSet() const;
  void SetDataSet(TDataSet* Value);
  TDataSource* GetDataSource() const;
  void SetDataSource(TDataSource* Value);
  bool IsObsolete() const { return obsolete_; }

protected:
  virtual void DataSetEvent(TDataEvent Event, std::intptr_t Info);

private:
  String fieldName_;
  std::unique_ptr<TStringList> values_;
  std::unique_ptr<TDataSource> dataSource_;
  std::unique_ptr<TDataLinkEh> dataLink_;
  bool obsolete_ = true;
};
