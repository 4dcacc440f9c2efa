// Standard controls: labels, edits, memos, list boxes, combo boxes, buttons, check boxes,
// radio buttons, group boxes, static texts and scroll bars. Edits, memos, combo boxes,
// buttons, check and radio buttons, group boxes and scroll bars sit on native Qt widgets;
// labels and list boxes paint themselves on the canvas so that owner drawing and pixel
// placement follow the original.
#pragma once

#include "classes/Strings.h"
#include "system/ValueLimits.h"
#include "ui/Controls.h"
#include "ui/EventAccessors.h"

#include <memory>

// TStringList is only named here. The list box and the combo box hold their items through
// std::unique_ptr<TStringList>, and unique_ptr needs the full type only where their out-of-line
// destructors are defined.
class TStringList;

// Toggle reaches cbGrayed only when AllowGrayed holds, and turning AllowGrayed off moves a grayed
// box to cbUnchecked.
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw };
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
// These are the flags of one item, handed to DrawItem and OnDrawItem as a TOwnerDrawState set.
enum TOwnerDrawStateItem {
  odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight, odInactive, odNoAccel,
  odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit
};
using TOwnerDrawState = TSet<TOwnerDrawStateItem>;
using TDrawItemEvent =
    std::function<void(TWinControl* control, int index, TRect rect, TOwnerDrawState state)>;
using TMeasureItemEvent = std::function<void(TWinControl* control, int index, int& height)>;
// The scroll-bar control's widget handler reports scLineUp, scLineDown, scPageUp, scPageDown,
// scTop, scBottom and scTrack. It produces neither scPosition nor scEndScroll.
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };
using TScrollEvent = std::function<void(TObject* sender, TScrollCode scrollCode, int& scrollPos)>;
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

/// A TStringList that tells its control when it changes (Items, Lines).
class TControlStrings;

// ---- label ----

class TCustomLabel : public TGraphicControl {
  // Each "default:" class-info names, as text, the value the matching field at the end of the
  // class starts with. Here the class-info and the field initializer give the same value.
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String Caption READ GetCaption WRITE SetCaption)
  Q_PROPERTY(TAlignment Alignment READ GetAlignment WRITE SetAlignment)
  Q_CLASSINFO("default:Alignment", "taLeftJustify")
  Q_PROPERTY(bool AutoSize READ GetAutoSize WRITE SetAutoSize)
  Q_CLASSINFO("default:AutoSize", "True")
  Q_PROPERTY(TTextLayout Layout READ GetLayout WRITE SetLayout)
  Q_CLASSINFO("default:Layout", "tlTop")
  Q_PROPERTY(bool WordWrap READ GetWordWrap WRITE SetWordWrap)
  Q_CLASSINFO("default:WordWrap", "False")
  Q_PROPERTY(bool Transparent READ GetTransparent WRITE SetTransparent)
  Q_CLASSINFO("default:Transparent", "False")
  Q_PROPERTY(bool ShowAccelChar READ GetShowAccelChar WRITE SetShowAccelChar)
  Q_CLASSINFO("default:ShowAccelChar", "True")
  Q_PROPERTY(TWinControl* FocusControl READ GetFocusControl WRITE SetFocusControl)
public:
  explicit TCustomLabel(TComponent* aOwner);
  TAlignment GetAlignment() const { return FAlignment; }
  void SetAlignment(TAlignment v);
  bool GetAutoSize() const { return FAutoSize; }
  void SetAutoSize(bool v);
  TTextLayout GetLayout() const { return FLayout; }
  void SetLayout(TTextLayout v);
  bool GetWordWrap() const { return FWordWrap; }
  void SetWordWrap(bool v);
  bool GetTransparent() const { return FTransparent; }
  void SetTransparent(bool v);
  bool GetShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool v);
  TWinControl* GetFocusControl() const { return FFocusControl; }
  // Stores the pointer only; the label does not own the control it names.
  void SetFocusControl(TWinControl* v) { FFocusControl = v; }
  void Notification(TComponent* aComponent, TOperation operation) override;

protected:
  void Paint() override;
  void Loaded() override;
  void CMTextChanged(TMessage& message) override;
  void CMFontChanged(TMessage& message) override;
  virtual void AdjustBounds();
  /// Draws the caption with the label's flags (DT_CALCRECT measures).
  void DoDrawText(TRect& rect, UINT flags);

private:
  // These fields start at the values their class-info defaults name. A new label is therefore
  // left-aligned, auto-sized, laid at the top, unwrapped and opaque, and it shows accelerator
  // characters.
  TAlignment FAlignment = taLeftJustify;
  bool FAutoSize = true;
  TTextLayout FLayout = tlTop;
  bool FWordWrap = false;
  bool FTransparent = false;
  bool FShowAccelChar = true;
  // Null while the label names no control.
  TWinControl* FFocusControl = nullptr;
};

// Adds nothing to TCustomLabel but its own published class registration.
class TLabel : public TCustomLabel {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TLabel(TComponent* aOwner) : TCustomLabel(aOwner) {}
};

// ---- edits ----

class TCustomEdit : public TWinControl {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool AutoSelect READ GetAutoSelect WRITE SetAutoSelect)
  Q_CLASSINFO("default:AutoSelect", "True")
  Q_PROPERTY(bool AutoSize READ GetAutoSize WRITE SetAutoSize)
  Q_CLASSINFO("default:AutoSize", "True")
  Q_PROPERTY(TBorderStyle BorderStyle READ GetBorderStyle WRITE SetBorderStyle)
  Q_CLASSINFO("default:BorderStyle", "bsSingle")
  Q_PROPERTY(TEditCharCase CharCase READ GetCharCase WRITE SetCharCase)
  Q_CLASSINFO("default:CharCase", "ecNormal")
  Q_PROPERTY(bool HideSelection READ GetHideSelection WRITE SetHideSelection)
  Q_CLASSINFO("default:HideSelection", "True")
  Q_PROPERTY(int MaxLength READ GetMaxLength WRITE SetMaxLength)
  Q_CLASSINFO("default:MaxLength", "0")
  Q_PROPERTY(bool ReadOnly READ GetReadOnly WRITE SetReadOnly)
  Q_CLASSINFO("default:ReadOnly", "False")
  Q_PROPERTY(String Text READ GetText WRITE SetText)
  Q_PROPERTY(QChar PasswordChar READ GetPasswordChar WRITE SetPasswordChar)
  // #0, no password character: an empty default reads as the character 0.
  Q_CLASSINFO("default:PasswordChar", "")
  Q_PROPERTY(TNotifyEvent OnChange READ GetOnChange WRITE SetOnChange)
public:
  explicit TCustomEdit(TComponent* aOwner);
  // Declared here and defined out of line because EditState is only named in this header.
  // std::unique_ptr needs the complete type where it is destroyed.
  ~TCustomEdit() override;

  bool GetAutoSelect() const { return FAutoSelect; }
  // Stores the flag only; nothing is pushed to the widget.
  void SetAutoSelect(bool v) { FAutoSelect = v; }
  bool GetAutoSize() const { return FAutoSize; }
  void SetAutoSize(bool v);
  TBorderStyle GetBorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle v);
  TEditCharCase GetCharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase v);
  bool GetHideSelection() const { return FHideSelection; }
  // Stores the flag only, like AutoSelect.
  void SetHideSelection(bool v) { FHideSelection = v; }
  int GetMaxLength() const { return FMaxLength; }
  // Virtual, so a descendant can act on a new length limit; 0 is the value the MaxLength
  // class-info names.
  virtual void SetMaxLength(int v);
  bool GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool v);
  QChar GetPasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(QChar v);
  String GetText() const;
  void SetText(const String& v);

  int GetSelStart() const;
  void SetSelStart(int v);
  int GetSelLength() const;
  void SetSelLength(int v);
  String GetSelText() const;
  void SetSelText(const String& v);
  bool GetModified() const;
  void SetModified(bool v);
  bool GetCanUndo() const;
  void SelectAll();
  void ClearSelection();
  void Clear();
  void Undo();
  void ClearUndo();
  void CutToClipboard();
  void CopyToClipboard();
  void PasteFromClipboard();
  /// The formatting rectangle of the text (EM_GETRECT / EM_SETRECTNP).
  TRect GetFormatRect() const { return FFormatRect; }
  /// Where the edit puts its text (the ES_LEFT / ES_RIGHT / ES_CENTER styles), wrapped or not.
  TAlignment GetTextAlignment() const { return FTextAlignment; }
  void SetTextAlignment(TAlignment value);
  /// Text wrapped over several lines of the window (a grid cell of more than one line); a change
  /// rebuilds the window. Typing and the caret keys work as in a single-line edit otherwise.
  bool GetMultiLine() const { return FMultiLine; }
  void SetMultiLine(bool value);
  /// A single border that the owner paints itself (a flat look): the window draws no frame.
  bool GetOwnerDrawnFrame() const { return FOwnerDrawnFrame; }
  void SetOwnerDrawnFrame(bool value);
  /// The lines the text takes on screen, wrapped lines counted; 1 for a single-line edit.
  int GetVisibleLineCount() const;
  /// The screen line holding the caret, from 0.
  int GetCaretLine() const;
  /// Moves the caret one screen line up or down; false when there is no line that way.
  bool MoveCaretLine(bool down);

  // A public field as well as the published accessors below, so code can assign the handler either
  // directly or through the property.
  TNotifyEvent OnChange;

  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnChange)



protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void WidgetCreated() override;
  void CreateParams(TCreateParams& params) override;
  void Dispatch(TMessage& message) override;
  // Virtual: the hook a descendant overrides to see each change of the text.
  virtual void Change();
  /// The text shown changed by typing or code: sends CM_TEXTCHANGED-like notice and Change.
  void TextEdited();
  void CMTextChanged(TMessage& message) override;
  void CMFontChanged(TMessage& message) override;
  void CMEnter(TCMEnter& message) override;
  void WMCut(TWMCut& message) override;
  void WMCopy(TWMCopy& message) override;
  void WMPaste(TWMPaste& message) override;
  void WMClear(TWMClear& message) override;
  void WMUndo(TWMUndo& message) override;
  void WMGetDlgCode(TWMGetDlgCode& message) override;
  void ApplyFormatRect();
  void ApplyNativeFrame();
  /// Fits the height to the font when AutoSize holds (editors with buttons or images measure
  /// themselves).
  virtual void AdjustHeight();
  QWidget* CreateLinesWidget(QWidget* parent);
  void LinesWidgetCreated();
  void ShowLinesText();
  void ApplyLinesAlignment();
  /// What the window shows for a text, and the text of what it shows: the same here; a masked
  /// edit shows its literals and blanks.
  virtual String ShownTextOf(const String& text) const { return text; }
  virtual String TextOfShown(const String& shown) const { return shown; }
  /// The text as the window shows it, in one line or wrapped.
  String GetShownText() const;
  /// Shows a text in the window as it stands (no change notice), the caret at Caret.
  void ShowText(const String& shown, int caret);
  // Per-edit state kept behind a pointer so its layout stays out of this header. The out-of-line
  // destructor above is what lets the pointer destroy it.
  struct EditState;
  std::unique_ptr<EditState> FEs;
  bool FAutoSelect = true;
  bool FOwnerDrawnFrame = false;
  bool FAutoSize = true;
  TBorderStyle FBorderStyle = bsSingle;
  TEditCharCase FCharCase = ecNormal;
  bool FHideSelection = true;
  // 0 is the MaxLength class-info default.
  int FMaxLength = 0;
  bool FReadOnly = false;
  QChar FPasswordChar = QChar(0);
  // GetFormatRect returns FFormatRect whatever FFormatRectSet holds.
  TRect FFormatRect;
  bool FFormatRectSet = false;
  TAlignment FTextAlignment = taLeftJustify;
  bool FChangingText = false;
  bool FMultiLine = false;
};

// Adds only its own published class registration.
class TEdit : public TCustomEdit {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TEdit(TComponent* aOwner) : TCustomEdit(aOwner) {}
};

// A memo's class-info defaults (WordWrap and WantReturns true, WantTabs false, ScrollBars ssNone,
// Alignment taLeftJustify) match the fields at the end of the class.
class TCustomMemo : public TCustomEdit {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TStrings* Lines READ GetLines WRITE SetLines)
  Q_PROPERTY(TScrollStyle ScrollBars READ GetScrollBars WRITE SetScrollBars)
  Q_CLASSINFO("default:ScrollBars", "ssNone")
  Q_PROPERTY(bool WordWrap READ GetWordWrap WRITE SetWordWrap)
  Q_CLASSINFO("default:WordWrap", "True")
  Q_PROPERTY(bool WantReturns READ GetWantReturns WRITE SetWantReturns)
  Q_CLASSINFO("default:WantReturns", "True")
  Q_PROPERTY(bool WantTabs READ GetWantTabs WRITE SetWantTabs)
  Q_CLASSINFO("default:WantTabs", "False")
  Q_PROPERTY(TAlignment Alignment READ GetAlignment WRITE SetAlignment)
  Q_CLASSINFO("default:Alignment", "taLeftJustify")
public:
  explicit TCustomMemo(TComponent* aOwner);
  ~TCustomMemo() override;
  // The memo owns the list through FLines, so the pointer returned lives as long as the memo.
  TStrings* GetLines() const;
  void SetLines(TStrings* v);
  TScrollStyle GetScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle v);
  bool GetWordWrap() const { return FWordWrap; }
  void SetWordWrap(bool v);
  bool GetWantReturns() const { return FWantReturns; }
  // WantReturns and WantTabs only store their flag; neither setter touches the widget.
  void SetWantReturns(bool v) { FWantReturns = v; }
  bool GetWantTabs() const { return FWantTabs; }
  void SetWantTabs(bool v) { FWantTabs = v; }
  TAlignment GetAlignment() const { return FAlignment; }
  // Stores into the memo's own FAlignment, kept apart from the edit's TextAlignment; nothing is
  // pushed to the widget here.
  void SetAlignment(TAlignment v) { FAlignment = v; }
  /// The caret position as (column, line).
  TPoint GetCaretPos() const;

protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void WidgetCreated() override;
  void WMGetDlgCode(TWMGetDlgCode& message) override;
  void KeyPress(Char& key) override;

private:
  // Lets the memo's line list reach the private fields below.
  friend class TMemoStrings;
  std::unique_ptr<TStrings> FLines;
  TScrollStyle FScrollBars = ssNone;
  bool FWordWrap = true;
  bool FWantReturns = true;
  bool FWantTabs = false;
  TAlignment FAlignment = taLeftJustify;
};

class TMemo : public TCustomMemo {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TMemo(TComponent* aOwner) : TCustomMemo(aOwner) {}
};

// ---- list box (painted on the canvas, owner drawing supported) ----

class TCustomListBox : public TCustomControl {
  // ItemIndex is STORED false, so it is not written with the form. The combo box, by contrast,
  // stores its ItemIndex with a default of -1.
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TStrings* Items READ GetItems WRITE SetItems)
  Q_PROPERTY(int ItemHeight READ GetItemHeight WRITE SetItemHeight)
  Q_PROPERTY(int ItemIndex READ GetItemIndex WRITE SetItemIndex STORED false)
  Q_PROPERTY(TListBoxStyle Style READ GetStyle WRITE SetStyle)
  Q_CLASSINFO("default:Style", "lbStandard")
  Q_PROPERTY(bool Sorted READ GetSorted WRITE SetSorted)
  Q_CLASSINFO("default:Sorted", "False")
  Q_PROPERTY(bool MultiSelect READ GetMultiSelect WRITE SetMultiSelect)
  Q_CLASSINFO("default:MultiSelect", "False")
  Q_PROPERTY(bool IntegralHeight READ GetIntegralHeight WRITE SetIntegralHeight)
  Q_CLASSINFO("default:IntegralHeight", "False")
  Q_PROPERTY(TBorderStyle BorderStyle READ GetBorderStyle WRITE SetBorderStyle)
  Q_CLASSINFO("default:BorderStyle", "bsSingle")
  Q_PROPERTY(TDrawItemEvent OnDrawItem READ GetOnDrawItem WRITE SetOnDrawItem)
  Q_PROPERTY(TMeasureItemEvent OnMeasureItem READ GetOnMeasureItem WRITE SetOnMeasureItem)
public:
  explicit TCustomListBox(TComponent* aOwner);
  ~TCustomListBox() override;

  // The list box owns its items through FItems; the pointer returned lives as long as the list
  // box.
  TStrings* GetItems() const;
  void SetItems(TStrings* v);
  int GetItemHeight() const;
  void SetItemHeight(int v);
  // -1, the starting value of FItemIndex, means no item is current.
  int GetItemIndex() const { return FItemIndex; }
  // Virtual, so a descendant can follow a change of the current item.
  virtual void SetItemIndex(int v);
  TListBoxStyle GetStyle() const { return FStyle; }
  void SetStyle(TListBoxStyle v);
  bool GetSorted() const { return FSorted; }
  void SetSorted(bool v);
  bool GetMultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool v);
  bool GetIntegralHeight() const { return FIntegralHeight; }
  // Stores the flag only; no resize or repaint follows from this setter.
  void SetIntegralHeight(bool v) { FIntegralHeight = v; }
  TBorderStyle GetBorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle v);
  // The index of the item drawn at the top of the client area; 0 at start.
  int GetTopIndex() const { return FTopIndex; }
  void SetTopIndex(int v);
  int GetCount() const;
  bool GetSelected(int index) const;
  void SetSelected(int index, bool v);
  int GetSelCount() const;
  /// The item rectangle in client coordinates (also for items scrolled out of view).
  TRect ItemRect(int index) const;
  /// The item at a client point; -1 outside the items unless Existing is false, in which
  /// case the index after the last item is returned below the items.
  int ItemAtPos(const TPoint& pos, bool existing) const;
  /// Rows that fit the client height.
  int VisibleRowCount() const;
  void Clear();
  void ClearSelection();
  void SelectAll();

  TDrawItemEvent OnDrawItem;

  PUBLISHED_EVENT_ACCESSORS(TDrawItemEvent, OnDrawItem)
  TMeasureItemEvent OnMeasureItem;
  PUBLISHED_EVENT_ACCESSORS(TMeasureItemEvent, OnMeasureItem)

protected:
  void Paint() override;
  void CreateParams(TCreateParams& params) override;
  void CreateHandle() override;
  virtual void DrawItem(int index, TRect rect, TOwnerDrawState state);
  // The height is passed by reference, so an override or OnMeasureItem changes it in place.
  // TMeasureItemEvent has the same int& parameter.
  virtual void MeasureItem(int index, int& height);
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void KeyDown(WORD& key, TShiftState shift) override;
  bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;
  void WMVScroll(TWMVScroll& message) override;
  void WMSize(TWMSize& message) override;
  void WMGetDlgCode(TWMGetDlgCode& message) override;
  void WMSetFocus(TWMSetFocus& message) override;
  void WMKillFocus(TWMKillFocus& message) override;
  void CMFontChanged(TMessage& message) override;
  /// Items changed: clamp indexes, update the scroll bar and repaint.
  virtual void ItemsChanged();
  void UpdateScrollBar();
  int ItemTop(int index) const;
  int ItemHeightOf(int index) const;

private:
  // Lets the list box's string list reach the private fields below.
  friend class TListBoxStrings;
  // The owned list of item strings.
  std::unique_ptr<TStringList> FItems;
  std::vector<bool> FSelected;
  std::vector<int> FHeights;
  int FItemHeight = 0;
  int FItemIndex = -1;
  int FTopIndex = 0;
  TListBoxStyle FStyle = lbStandard;
  bool FSorted = false;
  bool FMultiSelect = false;
  bool FIntegralHeight = false;
  TBorderStyle FBorderStyle = bsSingle;
};

class TListBox : public TCustomListBox {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TListBox(TComponent* aOwner) : TCustomListBox(aOwner) {}
};

// ---- combo box ----

class TCustomComboBox : public TWinControl {
  // Unlike the list box, the combo box stores ItemIndex with the form, and its default is -1.
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TStrings* Items READ GetItems WRITE SetItems)
  Q_PROPERTY(int ItemIndex READ GetItemIndex WRITE SetItemIndex)
  Q_CLASSINFO("default:ItemIndex", "-1")
  Q_PROPERTY(TComboBoxStyle Style READ GetStyle WRITE SetStyle)
  Q_CLASSINFO("default:Style", "csDropDown")
  Q_PROPERTY(int DropDownCount READ GetDropDownCount WRITE SetDropDownCount)
  Q_CLASSINFO("default:DropDownCount", "8")
  Q_PROPERTY(bool Sorted READ GetSorted WRITE SetSorted)
  Q_CLASSINFO("default:Sorted", "False")
  Q_PROPERTY(int MaxLength READ GetMaxLength WRITE SetMaxLength)
  Q_CLASSINFO("default:MaxLength", "0")
  Q_PROPERTY(String Text READ GetText WRITE SetText)
  Q_PROPERTY(TNotifyEvent OnChange READ GetOnChange WRITE SetOnChange)
  Q_PROPERTY(TNotifyEvent OnSelect READ GetOnSelect WRITE SetOnSelect)
  Q_PROPERTY(TNotifyEvent OnDropDown READ GetOnDropDown WRITE SetOnDropDown)
  Q_PROPERTY(TNotifyEvent OnCloseUp READ GetOnCloseUp WRITE SetOnCloseUp)
public:
  explicit TCustomComboBox(TComponent* aOwner);
  ~TCustomComboBox() override;
  TStrings* GetItems() const;
  void SetItems(TStrings* v);
  int GetItemIndex() const;
  void SetItemIndex(int v);
  TComboBoxStyle GetStyle() const { return FStyle; }
  void SetStyle(TComboBoxStyle v);
  int GetDropDownCount() const { return FDropDownCount; }
  // Every value passes through ClampLineCount before it is kept, so the field holds the clamped
  // count rather than the value given.
  void SetDropDownCount(int v) { FDropDownCount = ClampLineCount(v); }
  bool GetSorted() const { return FSorted; }
  void SetSorted(bool v);
  int GetMaxLength() const { return FMaxLength; }
  void SetMaxLength(int v);
  String GetText() const;
  void SetText(const String& v);
  bool GetDroppedDown() const;
  void SetDroppedDown(bool v);
  int GetSelStart() const;
  int GetSelLength() const;
  void SetSelStart(int v);
  void SetSelLength(int v);
  void SelectAll();
  void Clear();
  TNotifyEvent OnChange;
  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnChange)
  TNotifyEvent OnSelect;
  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnSelect)
  TNotifyEvent OnDropDown;
  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnDropDown)
  TNotifyEvent OnCloseUp;
  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnCloseUp)

protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void WidgetCreated() override;
  virtual void Change();
  virtual void Select();
  void ItemsChanged();
  void Loaded() override;
  void WMGetDlgCode(TWMGetDlgCode& message) override;

private:
  friend class TComboStrings;
  std::unique_ptr<TStringList> FItems;
  int FItemIndex = -1;
  TComboBoxStyle FStyle = csDropDown;
  int FDropDownCount = 8;
  bool FSorted = false;
  int FMaxLength = 0;
  bool FSyncing = false;
};

class TComboBox : public TCustomComboBox {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TComboBox(TComponent* aOwner) : TCustomComboBox(aOwner) {}
};

// ---- buttons ----

class TButtonControl : public TWinControl {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String Caption READ GetCaption WRITE SetCaption)
public:
  // The constructor sets the control style to exactly csSetCaption, csDoubleClicks and
  // csCaptureMouse and makes the control a tab stop.
  explicit TButtonControl(TComponent* aOwner);

protected:
  /// A click came from the native button (mouse or keyboard).
  void NativeClicked();
  // Answers DLGC_BUTTON. Push buttons, check boxes and radio buttons all share this answer, since
  // none of them overrides it.
  void WMGetDlgCode(TWMGetDlgCode& message) override;
  void CMFontChanged(TMessage& message) override;
  void CMTextChanged(TMessage& message) override;
  void WidgetCreated() override;
  /// Pushes font, colour of the caption and text into the widget.
  virtual void UpdateButtonLook();
};

// Starts at 75 by 25. Its widget is a TPushButtonWidget, a QPushButton that is not auto-default.
class TButton : public TButtonControl {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool Cancel READ GetCancel WRITE SetCancel)
  Q_CLASSINFO("default:Cancel", "False")
  Q_PROPERTY(bool Default READ GetDefault WRITE SetDefault)
  Q_CLASSINFO("default:Default", "False")
  Q_PROPERTY(TModalResult ModalResult READ GetModalResult WRITE SetModalResult)
  Q_CLASSINFO("default:ModalResult", "0")
public:
  explicit TButton(TComponent* aOwner);
  bool GetCancel() const { return FCancel; }
  // Stores the flag only; CMDialogKey reads it when Escape arrives.
  void SetCancel(bool v) { FCancel = v; }
  bool GetDefault() const { return FDefault; }
  // Also pushes the flag to the native push button when one exists.
  void SetDefault(bool v);
  TModalResult GetModalResult() const { return FModalResult; }
  // Stores the value only; Click passes any value other than mrNone to the parent form.
  void SetModalResult(TModalResult v) { FModalResult = v; }
  /// Clicks the button (OnClick, then the form's ModalResult).
  void Click() override;

protected:
  QWidget* CreateWidget(QWidget* parent) override;
  // Handles Enter for the focused or default button and Escape for a Cancel button; every other
  // key goes to the base handler.
  void CMDialogKey(TCMDialogKey& message) override;

private:
  bool FCancel = false;
  bool FDefault = false;
  TModalResult FModalResult = mrNone;
};

// State is the stored property. Checked is STORED false and is derived from State.
class TCustomCheckBox : public TButtonControl {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TLeftRight Alignment READ GetAlignment WRITE SetAlignment)
  Q_CLASSINFO("default:Alignment", "taRightJustify")
  Q_PROPERTY(bool AllowGrayed READ GetAllowGrayed WRITE SetAllowGrayed)
  Q_CLASSINFO("default:AllowGrayed", "False")
  Q_PROPERTY(bool Checked READ GetChecked WRITE SetChecked STORED false)
  Q_PROPERTY(TCheckBoxState State READ GetState WRITE SetState)
  Q_CLASSINFO("default:State", "cbUnchecked")
public:
  explicit TCustomCheckBox(TComponent* aOwner);
  TLeftRight GetAlignment() const { return FAlignment; }
  void SetAlignment(TLeftRight v) { FAlignment = v; }
  bool GetAllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool v);
  // A grayed box reads as not checked.
  bool GetChecked() const { return FState == cbChecked; }
  // On a grayed box, SetChecked(false) also gives cbUnchecked. That is a change of state, so it
  // clicks unless the control is loading.
  void SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }
  TCheckBoxState GetState() const { return FState; }
  /// Changing the state from code clicks, as on the original (OnClick runs).
  void SetState(TCheckBoxState v);
  /// Cycles the state as a user click does.
  virtual void Toggle();

protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void WidgetCreated() override;

private:
  // taRightJustify keeps the usual widget layout; WidgetCreated turns taLeftJustify into a
  // right-to-left layout.
  TLeftRight FAlignment = taRightJustify;
  bool FAllowGrayed = false;
  // Holds the state even while there is no widget; WidgetCreated copies it into the widget.
  TCheckBoxState FState = cbUnchecked;
  // True only while SetState writes the widget, so the widget's click handler ignores anything
  // raised meanwhile.
  bool FSyncing = false;
};

class TCheckBox : public TCustomCheckBox {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TCheckBox(TComponent* aOwner) : TCustomCheckBox(aOwner) {}
};

// Checked is stored with a False default; Alignment works as on the check box.
class TRadioButton : public TButtonControl {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TLeftRight Alignment READ GetAlignment WRITE SetAlignment)
  Q_CLASSINFO("default:Alignment", "taRightJustify")
  Q_PROPERTY(bool Checked READ GetChecked WRITE SetChecked)
  Q_CLASSINFO("default:Checked", "False")
public:
  explicit TRadioButton(TComponent* aOwner);
  TLeftRight GetAlignment() const { return FAlignment; }
  void SetAlignment(TLeftRight v) { FAlignment = v; }
  bool GetChecked() const { return FChecked; }
  /// Checking one radio button unchecks its siblings (same parent) and clicks.
  void SetChecked(bool v);

protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void WidgetCreated() override;
  /// The radio button reports a double click, as its native notification does; push buttons
  /// and check boxes take it as a second click.
  void WMLButtonDblClk(TWMLButtonDblClk& message) override;

private:
  TLeftRight FAlignment = taRightJustify;
  // Holds the checked flag even while there is no widget; WidgetCreated copies it into the widget.
  bool FChecked = false;
  // True only while SetChecked writes the widget, so the click handler returns at once.
  bool FSyncing = false;
};

// ---- group box ----

class TCustomGroupBox : public TCustomControl {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String Caption READ GetCaption WRITE SetCaption)
public:
  explicit TCustomGroupBox(TComponent* aOwner);
  TRect GetClientRect() const override;

protected:
  void Paint() override;
  void AlignControls(TControl* aControl, TRect& rect) override;
  void CMTextChanged(TMessage& message) override;
};

class TGroupBox : public TCustomGroupBox {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TGroupBox(TComponent* aOwner) : TCustomGroupBox(aOwner) {}
};

// ---- static text ----

enum TStaticBorderStyle { sbsNone, sbsSingle, sbsSunken };

// Sits on a native widget, unlike the label. AutoSize starts true and BorderStyle starts at
// sbsNone, as the class-info names.
class TStaticText : public TWinControl {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String Caption READ GetCaption WRITE SetCaption)
  Q_PROPERTY(TAlignment Alignment READ GetAlignment WRITE SetAlignment)
  Q_CLASSINFO("default:Alignment", "taLeftJustify")
  Q_PROPERTY(bool AutoSize READ GetAutoSize WRITE SetAutoSize)
  Q_CLASSINFO("default:AutoSize", "True")
  Q_PROPERTY(TStaticBorderStyle BorderStyle READ GetBorderStyle WRITE SetBorderStyle)
  Q_CLASSINFO("default:BorderStyle", "sbsNone")
public:
  explicit TStaticText(TComponent* aOwner);
  TAlignment GetAlignment() const { return FAlignment; }
  void SetAlignment(TAlignment v);
  bool GetAutoSize() const { return FAutoSize; }
  void SetAutoSize(bool v);
  TStaticBorderStyle GetBorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TStaticBorderStyle v);

protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void WidgetCreated() override;
  void CMTextChanged(TMessage& message) override;
  void CMFontChanged(TMessage& message) override;
  void Loaded() override;
  // Not virtual, unlike the label's AdjustBounds.
  void AdjustBounds();
  void UpdateLook();

private:
  TAlignment FAlignment = taLeftJustify;
  bool FAutoSize = true;
  TStaticBorderStyle FBorderStyle = sbsNone;
};

// ---- scroll bar control ----

class TScrollBar : public TWinControl {
  // Sits on a QScrollBar whose orientation follows Kind.
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TScrollBarKind Kind READ GetKind WRITE SetKind)
  Q_CLASSINFO("default:Kind", "sbHorizontal")
  Q_PROPERTY(int Min READ GetMin WRITE SetMin)
  Q_CLASSINFO("default:Min", "0")
  Q_PROPERTY(int Max READ GetMax WRITE SetMax)
  Q_CLASSINFO("default:Max", "100")
  Q_PROPERTY(int Position READ GetPosition WRITE SetPosition)
  Q_CLASSINFO("default:Position", "0")
  Q_PROPERTY(int PageSize READ GetPageSize WRITE SetPageSize)
  Q_CLASSINFO("default:PageSize", "0")
  Q_PROPERTY(int SmallChange READ GetSmallChange WRITE SetSmallChange)
  Q_CLASSINFO("default:SmallChange", "1")
  Q_PROPERTY(int LargeChange READ GetLargeChange WRITE SetLargeChange)
  Q_CLASSINFO("default:LargeChange", "1")
  Q_PROPERTY(TNotifyEvent OnChange READ GetOnChange WRITE SetOnChange)
  Q_PROPERTY(TScrollEvent OnScroll READ GetOnScroll WRITE SetOnScroll)
public:
  explicit TScrollBar(TComponent* aOwner);
  TScrollBarKind GetKind() const { return FKind; }
  void SetKind(TScrollBarKind v);
  int GetMin() const { return FMin; }
  // SetMin, SetMax and SetPosition each pass all three values to SetParams, so each can throw when
  // Max would fall below Min outside loading, and each clamps Position. Example: SetMax(50) with
  // Position 80 leaves Position at 50 and calls Change.
  void SetMin(int v) { SetParams(FPosition, v, FMax); }
  int GetMax() const { return FMax; }
  void SetMax(int v) { SetParams(FPosition, FMin, v); }
  int GetPosition() const { return FPosition; }
  void SetPosition(int v) { SetParams(v, FMin, FMax); }
  int GetPageSize() const { return FPageSize; }
  void SetPageSize(int v);
  int GetSmallChange() const { return FSmallChange; }
  void SetSmallChange(int v);
  int GetLargeChange() const { return FLargeChange; }
  void SetLargeChange(int v);
  // Sets Min, Max and Position in one step. Moving the range from 0..100 to 200..300 this way
  // succeeds, whereas SetMin(200) alone would find Max 100 below it and throw.
  void SetParams(int aPosition, int aMin, int aMax);
  TNotifyEvent OnChange;
  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnChange)
  TScrollEvent OnScroll;
  PUBLISHED_EVENT_ACCESSORS(TScrollEvent, OnScroll)

protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void WidgetCreated() override;
  bool KeepsWidgetToWindowSize() const override { return true; }
  virtual void Change();
  // Virtual hook for each user scroll. ScrollPos is in-out, and the value left in it becomes the
  // new Position after clamping.
  virtual void Scroll(TScrollCode scrollCode, int& scrollPos);
  // Writes kind, range, page, steps and position from the fields to the widget.
  void SyncWidget();

private:
  TScrollBarKind FKind = sbHorizontal;
  // The range starts at 0 to 100, with position 0, no page and steps of 1, matching the class-info
  // defaults above.
  int FMin = 0, FMax = 100, FPosition = 0, FPageSize = 0, FSmallChange = 1, FLargeChange = 1;
  // True while SyncWidget or the scroll handler writes the widget, so the handler ignores any
  // action raised meanwhile.
  bool FSyncing = false;
};
