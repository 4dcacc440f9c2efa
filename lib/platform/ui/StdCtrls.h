// Standard controls: labels, edits, memos, list boxes, combo boxes, buttons, check boxes,
// radio buttons, group boxes, static texts and scroll bars. Edits, memos, combo boxes,
// buttons, check and radio buttons, group boxes and scroll bars sit on native Qt widgets;
// labels and list boxes paint themselves on the canvas so that owner drawing and pixel
// placement follow the original.
#pragma once

#include "ui/EventAccessors.h"

#include <memory>

#include "classes/Strings.h"
#include "ui/Controls.h"

class TStringList;

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw };
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
enum TOwnerDrawStateItem {
  odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight, odInactive, odNoAccel,
  odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit
};
using TOwnerDrawState = TSet<TOwnerDrawStateItem>;
using TDrawItemEvent =
    std::function<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = std::function<void(TWinControl* Control, int Index, int& Height)>;
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };
using TScrollEvent = std::function<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

/// A TStringList that tells its control when it changes (Items, Lines).
class TControlStrings;

// ---- label ----

class TCustomLabel : public TGraphicControl {
  Q_GADGET PUBLISHED_CLASS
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
  explicit TCustomLabel(TComponent* AOwner);
  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  bool GetAutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  TTextLayout GetLayout() const { return layout_; }
  void SetLayout(TTextLayout v);
  bool GetWordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  bool GetTransparent() const { return transparent_; }
  void SetTransparent(bool v);
  bool GetShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool v);
  TWinControl* GetFocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* v) { focusControl_ = v; }
  void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
  void Paint() override;
  void Loaded() override;
  void CMTextChanged(TMessage& Message) override;
  void CMFontChanged(TMessage& Message) override;
  virtual void AdjustBounds();
  /// Draws the caption with the label's flags (DT_CALCRECT measures).
  void DoDrawText(TRect& Rect, UINT Flags);

private:
  TAlignment alignment_ = taLeftJustify;
  bool autoSize_ = true;
  TTextLayout layout_ = tlTop;
  bool wordWrap_ = false;
  bool transparent_ = false;
  bool showAccelChar_ = true;
  TWinControl* focusControl_ = nullptr;
};

class TLabel : public TCustomLabel {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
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
  Q_PROPERTY(TNotifyEvent OnChange READ GetOnChange WRITE SetOnChange)
public:
  explicit TCustomEdit(TComponent* AOwner);
  ~TCustomEdit() override;

  bool GetAutoSelect() const { return autoSelect_; }
  void SetAutoSelect(bool v) { autoSelect_ = v; }
  bool GetAutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  TBorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  TEditCharCase GetCharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase v);
  bool GetHideSelection() const { return hideSelection_; }
  void SetHideSelection(bool v) { hideSelection_ = v; }
  int GetMaxLength() const { return maxLength_; }
  virtual void SetMaxLength(int v);
  bool GetReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v);
  QChar GetPasswordChar() const { return passwordChar_; }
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
  TRect GetFormatRect() const { return formatRect_; }

  TNotifyEvent OnChange;

  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnChange)



protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void WidgetCreated() override;
  void CreateParams(TCreateParams& Params) override;
  void Dispatch(TMessage& Message) override;
  virtual void Change();
  /// The text shown changed by typing or code: sends CM_TEXTCHANGED-like notice and Change.
  void TextEdited();
  void CMTextChanged(TMessage& Message) override;
  void CMFontChanged(TMessage& Message) override;
  void CMEnter(TCMEnter& Message) override;
  void WMCut(TWMCut& Message) override;
  void WMCopy(TWMCopy& Message) override;
  void WMPaste(TWMPaste& Message) override;
  void WMClear(TWMClear& Message) override;
  void WMUndo(TWMUndo& Message) override;
  void WMGetDlgCode(TWMGetDlgCode& Message) override;
  void ApplyFormatRect();
  void AdjustHeight();
  struct EditState;
  std::unique_ptr<EditState> es_;
  bool autoSelect_ = true;
  bool autoSize_ = true;
  TBorderStyle borderStyle_ = bsSingle;
  TEditCharCase charCase_ = ecNormal;
  bool hideSelection_ = true;
  int maxLength_ = 0;
  bool readOnly_ = false;
  QChar passwordChar_ = QChar(0);
  TRect formatRect_;
  bool formatRectSet_ = false;
  bool changingText_ = false;
};

class TEdit : public TCustomEdit {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
};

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
  explicit TCustomMemo(TComponent* AOwner);
  ~TCustomMemo() override;
  TStrings* GetLines() const;
  void SetLines(TStrings* v);
  TScrollStyle GetScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle v);
  bool GetWordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  bool GetWantReturns() const { return wantReturns_; }
  void SetWantReturns(bool v) { wantReturns_ = v; }
  bool GetWantTabs() const { return wantTabs_; }
  void SetWantTabs(bool v) { wantTabs_ = v; }
  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment v) { alignment_ = v; }
  /// The caret position as (column, line).
  TPoint GetCaretPos() const;

protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void WidgetCreated() override;
  void WMGetDlgCode(TWMGetDlgCode& Message) override;
  void KeyPress(Char& Key) override;

private:
  friend class TMemoStrings;
  std::unique_ptr<TStrings> lines_;
  TScrollStyle scrollBars_ = ssNone;
  bool wordWrap_ = true;
  bool wantReturns_ = true;
  bool wantTabs_ = false;
  TAlignment alignment_ = taLeftJustify;
};

class TMemo : public TCustomMemo {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}
};

// ---- list box (painted on the canvas, owner drawing supported) ----

class TCustomListBox : public TCustomControl {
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
  explicit TCustomListBox(TComponent* AOwner);
  ~TCustomListBox() override;

  TStrings* GetItems() const;
  void SetItems(TStrings* v);
  int GetItemHeight() const;
  void SetItemHeight(int v);
  int GetItemIndex() const { return itemIndex_; }
  virtual void SetItemIndex(int v);
  TListBoxStyle GetStyle() const { return style_; }
  void SetStyle(TListBoxStyle v);
  bool GetSorted() const { return sorted_; }
  void SetSorted(bool v);
  bool GetMultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool v);
  bool GetIntegralHeight() const { return integralHeight_; }
  void SetIntegralHeight(bool v) { integralHeight_ = v; }
  TBorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  int GetTopIndex() const { return topIndex_; }
  void SetTopIndex(int v);
  int GetCount() const;
  bool GetSelected(int Index) const;
  void SetSelected(int Index, bool v);
  int GetSelCount() const;
  /// The item rectangle in client coordinates (also for items scrolled out of view).
  TRect ItemRect(int Index) const;
  /// The item at a client point; -1 outside the items unless Existing is false, in which
  /// case the index after the last item is returned below the items.
  int ItemAtPos(const TPoint& Pos, bool Existing) const;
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
  void CreateParams(TCreateParams& Params) override;
  void CreateHandle() override;
  virtual void DrawItem(int Index, TRect Rect, TOwnerDrawState State);
  virtual void MeasureItem(int Index, int& Height);
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void WMVScroll(TWMVScroll& Message) override;
  void WMSize(TWMSize& Message) override;
  void WMGetDlgCode(TWMGetDlgCode& Message) override;
  void WMSetFocus(TWMSetFocus& Message) override;
  void WMKillFocus(TWMKillFocus& Message) override;
  void CMFontChanged(TMessage& Message) override;
  /// Items changed: clamp indexes, update the scroll bar and repaint.
  virtual void ItemsChanged();
  void UpdateScrollBar();
  int ItemTop(int Index) const;
  int ItemHeightOf(int Index) const;

private:
  friend class TListBoxStrings;
  std::unique_ptr<TStringList> items_;
  std::vector<bool> selected_;
  std::vector<int> heights_;
  int itemHeight_ = 0;
  int itemIndex_ = -1;
  int topIndex_ = 0;
  TListBoxStyle style_ = lbStandard;
  bool sorted_ = false;
  bool multiSelect_ = false;
  bool integralHeight_ = false;
  TBorderStyle borderStyle_ = bsSingle;
};

class TListBox : public TCustomListBox {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}
};

// ---- combo box ----

class TCustomComboBox : public TWinControl {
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
  explicit TCustomComboBox(TComponent* AOwner);
  ~TCustomComboBox() override;
  TStrings* GetItems() const;
  void SetItems(TStrings* v);
  int GetItemIndex() const;
  void SetItemIndex(int v);
  TComboBoxStyle GetStyle() const { return style_; }
  void SetStyle(TComboBoxStyle v);
  int GetDropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int v) { dropDownCount_ = v; }
  bool GetSorted() const { return sorted_; }
  void SetSorted(bool v);
  int GetMaxLength() const { return maxLength_; }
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
  void WMGetDlgCode(TWMGetDlgCode& Message) override;

private:
  friend class TComboStrings;
  std::unique_ptr<TStringList> items_;
  int itemIndex_ = -1;
  TComboBoxStyle style_ = csDropDown;
  int dropDownCount_ = 8;
  bool sorted_ = false;
  int maxLength_ = 0;
  bool syncing_ = false;
};

class TComboBox : public TCustomComboBox {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}
};

// ---- buttons ----

class TButtonControl : public TWinControl {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TButtonControl(TComponent* AOwner);

protected:
  /// A click came from the native button (mouse or keyboard).
  void NativeClicked();
  void WMGetDlgCode(TWMGetDlgCode& Message) override;
  void CMFontChanged(TMessage& Message) override;
  void CMTextChanged(TMessage& Message) override;
  void WidgetCreated() override;
  /// Pushes font, colour of the caption and text into the widget.
  virtual void UpdateButtonLook();
};

class TButton : public TButtonControl {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool Cancel READ GetCancel WRITE SetCancel)
  Q_CLASSINFO("default:Cancel", "False")
  Q_PROPERTY(bool Default READ GetDefault WRITE SetDefault)
  Q_CLASSINFO("default:Default", "False")
  Q_PROPERTY(TModalResult ModalResult READ GetModalResult WRITE SetModalResult)
  Q_CLASSINFO("default:ModalResult", "0")
public:
  explicit TButton(TComponent* AOwner);
  bool GetCancel() const { return cancel_; }
  void SetCancel(bool v) { cancel_ = v; }
  bool GetDefault() const { return default_; }
  void SetDefault(bool v);
  TModalResult GetModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult v) { modalResult_ = v; }
  /// Clicks the button (OnClick, then the form's ModalResult).
  void Click() override;

protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void CMDialogKey(TCMDialogKey& Message) override;

private:
  bool cancel_ = false;
  bool default_ = false;
  TModalResult modalResult_ = mrNone;
};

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
  explicit TCustomCheckBox(TComponent* AOwner);
  TLeftRight GetAlignment() const { return alignment_; }
  void SetAlignment(TLeftRight v) { alignment_ = v; }
  bool GetAllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool v);
  bool GetChecked() const { return state_ == cbChecked; }
  void SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }
  TCheckBoxState GetState() const { return state_; }
  /// Changing the state from code clicks, as on the original (OnClick runs).
  void SetState(TCheckBoxState v);
  /// Cycles the state as a user click does.
  virtual void Toggle();

protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void WidgetCreated() override;

private:
  TLeftRight alignment_ = taRightJustify;
  bool allowGrayed_ = false;
  TCheckBoxState state_ = cbUnchecked;
  bool syncing_ = false;
};

class TCheckBox : public TCustomCheckBox {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {}
};

class TRadioButton : public TButtonControl {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TLeftRight Alignment READ GetAlignment WRITE SetAlignment)
  Q_CLASSINFO("default:Alignment", "taRightJustify")
  Q_PROPERTY(bool Checked READ GetChecked WRITE SetChecked)
  Q_CLASSINFO("default:Checked", "False")
public:
  explicit TRadioButton(TComponent* AOwner);
  TLeftRight GetAlignment() const { return alignment_; }
  void SetAlignment(TLeftRight v) { alignment_ = v; }
  bool GetChecked() const { return checked_; }
  /// Checking one radio button unchecks its siblings (same parent) and clicks.
  void SetChecked(bool v);

protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void WidgetCreated() override;

private:
  TLeftRight alignment_ = taRightJustify;
  bool checked_ = false;
  bool syncing_ = false;
};

// ---- group box ----

class TCustomGroupBox : public TCustomControl {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TCustomGroupBox(TComponent* AOwner);
  TRect GetClientRect() const override;

protected:
  void Paint() override;
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void CMTextChanged(TMessage& Message) override;
};

class TGroupBox : public TCustomGroupBox {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {}
};

// ---- static text ----

enum TStaticBorderStyle { sbsNone, sbsSingle, sbsSunken };

class TStaticText : public TWinControl {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TAlignment Alignment READ GetAlignment WRITE SetAlignment)
  Q_CLASSINFO("default:Alignment", "taLeftJustify")
  Q_PROPERTY(bool AutoSize READ GetAutoSize WRITE SetAutoSize)
  Q_CLASSINFO("default:AutoSize", "True")
  Q_PROPERTY(TStaticBorderStyle BorderStyle READ GetBorderStyle WRITE SetBorderStyle)
  Q_CLASSINFO("default:BorderStyle", "sbsNone")
public:
  explicit TStaticText(TComponent* AOwner);
  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  bool GetAutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  TStaticBorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TStaticBorderStyle v);

protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void WidgetCreated() override;
  void CMTextChanged(TMessage& Message) override;
  void CMFontChanged(TMessage& Message) override;
  void Loaded() override;
  void AdjustBounds();
  void UpdateLook();

private:
  TAlignment alignment_ = taLeftJustify;
  bool autoSize_ = true;
  TStaticBorderStyle borderStyle_ = sbsNone;
};

// ---- scroll bar control ----

class TScrollBar : public TWinControl {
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
  explicit TScrollBar(TComponent* AOwner);
  TScrollBarKind GetKind() const { return kind_; }
  void SetKind(TScrollBarKind v);
  int GetMin() const { return min_; }
  void SetMin(int v) { SetParams(position_, v, max_); }
  int GetMax() const { return max_; }
  void SetMax(int v) { SetParams(position_, min_, v); }
  int GetPosition() const { return position_; }
  void SetPosition(int v) { SetParams(v, min_, max_); }
  int GetPageSize() const { return pageSize_; }
  void SetPageSize(int v);
  int GetSmallChange() const { return smallChange_; }
  void SetSmallChange(int v);
  int GetLargeChange() const { return largeChange_; }
  void SetLargeChange(int v);
  void SetParams(int APosition, int AMin, int AMax);
  TNotifyEvent OnChange;
  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnChange)
  TScrollEvent OnScroll;
  PUBLISHED_EVENT_ACCESSORS(TScrollEvent, OnScroll)

protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void WidgetCreated() override;
  virtual void Change();
  virtual void Scroll(TScrollCode ScrollCode, int& ScrollPos);
  void SyncWidget();

private:
  TScrollBarKind kind_ = sbHorizontal;
  int min_ = 0, max_ = 100, position_ = 0, pageSize_ = 0, smallChange_ = 1, largeChange_ = 1;
  bool syncing_ = false;
};
