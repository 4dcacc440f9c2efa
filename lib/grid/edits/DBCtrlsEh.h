// DBCtrlsEh: the data-aware edit controls of the component library.
//
// Sections, each with its own topic file:
//   1. the field data link and the edit image (DBCtrlsEhDataLink.cpp)
//   2. in-place hosting interfaces and the edit control base TCustomDBEditEh with its edit
//      buttons, recent-values list and tool tips (DBCtrlsEhEdit.cpp)
//   3. the date-time edit: edit format, mask, composing, stepping and the drop-down calendar
//      (DBCtrlsEhDateTime.cpp for the rules, DBCtrlsEhDateTimeEdit.cpp for the control)
//   4. the number edit: formats, ranges, rounding, stepping and the drop-down calculator
//      (DBCtrlsEhNumber.cpp)
//   5. the combo box with its drop-down box (DBCtrlsEhCombo.cpp)
//   6. the check box (DBCtrlsEhCheckBox.cpp)
//
// Every edit keeps two levels of setting its content: the Internal... operations change only
// what the control shows; the public SetText, SetValue and SetItemIndex also put a bound dataset
// into edit and post at once.
#pragma once

#include "db/DataSource.h"
#include "db/Fields.h"
#include "grid/base/ToolCtrlsEh.h"
#include "system/ValueLimits.h"
#include "ui/Mask.h"

#include <array>
#include <memory>
#include <vector>

class TPopupCalculatorEh;
class TBasicAction;

// =============================================================================================
// 1. Field data link and edit image

/// The link of an edit control to one field (or a ";"-separated list of fields) of the dataset
/// behind a data source. Without a source and a field name it is data-independent: the control
/// keeps its value in the link itself.
class TFieldDataLinkEh : public TDataLink {
public:
  TFieldDataLinkEh();
  ~TFieldDataLinkEh() override;

  TField* GetField() const { return FFields.empty() ? nullptr : FFields.front(); }
  int GetFieldsCount() const { return int(FFields.size()); }
  TField* GetFields(int index) const;
  String GetFieldName() const { return FFieldName; }
  void SetFieldName(const String& value);
  bool GetMultiFields() const { return FMultiFields; }
  void SetMultiFields(bool value);
  TComponent* GetControl() const { return FControl; }
  void SetControl(TComponent* value) { FControl = value; }
  void SetDataSource(TDataSource* value);
  /// Data-independent, or linked to an open dataset with a field.
  bool GetActive() const;
  bool GetDataSetActive() const;
  bool GetCanModify() const;
  bool GetDataIndepended() const { return FDataIndepended; }
  /// The link's own editing state (follows the dataset's when bound).
  bool GetEditing() const { return FEditing; }
  bool GetModified() const { return FModified; }
  void SetModified(bool value) { FModified = value; }
  void Modified() { FModified = true; }
  /// The value kept while data-independent (Null at start).
  Variant GetDataIndependentValue() const { return FDataIndependentValue; }
  /// Begins an edit; the link's Editing after it.
  bool Edit();
  /// Writes the control's text (the field's own conversion and checks; its errors pass on).
  void SetText(const String& text);
  void SetValue(const Variant& value);
  /// Shows the stored value again.
  void Reset();
  virtual void UpdateField();
  virtual bool IsDataIndepended() const;

  TNotifyEvent OnDataChange;
  TNotifyEvent OnEditingChange;
  TNotifyEvent OnLinkUpdateData;
  TNotifyEvent OnActiveChange;

protected:
  void ActiveChanged() override;
  void EditingChanged() override;
  void FocusControl(TField** field) override;
  void LayoutChanged() override;
  void RecordChanged(TField* field) override;
  void UpdateData() override;

private:
  void SetEditing(bool value);
  void UpdateDataIndepended();
  std::vector<TField*> FFields;
  String FFieldName;
  TComponent* FControl = nullptr;
  bool FMultiFields = false;
  bool FDataIndepended = true;
  bool FEditing = false;
  bool FModified = false;
  Variant FDataIndependentValue = Null();
};

/// The message an edit image sends its edit when a setting changed that needs a new window.
constexpr UINT CM_EDITIMAGECHANGEDEH = WM_USER + 101;
/// Posted by the date-time and number edits to themselves after their drop-down closed.
constexpr UINT CM_DROPDOWNCLOSEDEH = WM_USER + 102;

/// The settings of the image an edit shows at its left edge.
class TEditImageEh : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(int ImageIndex READ GetImageIndex WRITE SetImageIndex)
  Q_CLASSINFO("default:ImageIndex", "-1")
  Q_PROPERTY(TCustomImageList* Images READ GetImages WRITE SetImages)
  Q_PROPERTY(bool UseImageHeight READ GetUseImageHeight WRITE SetUseImageHeight)
  Q_CLASSINFO("default:UseImageHeight", "True")
  Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)
  Q_CLASSINFO("default:Visible", "False")
  Q_PROPERTY(int Width READ GetWidth WRITE SetWidth)
  Q_CLASSINFO("default:Width", "0")
public:
  explicit TEditImageEh(TWinControl* editControl);
  ~TEditImageEh() override;
  void Assign(TPersistent* source) override;
  int GetImageIndex() const { return FImageIndex; }
  void SetImageIndex(int value);
  TCustomImageList* GetImages() const { return FImages; }
  void SetImages(TCustomImageList* value);
  bool GetUseImageHeight() const { return FUseImageHeight; }
  void SetUseImageHeight(bool value);
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool value);
  int GetWidth() const { return FWidth; }
  void SetWidth(int value);

private:
  void Changed();
  TWinControl* FEditControl;
  int FImageIndex = -1;
  TCustomImageList* FImages = nullptr;
  bool FUseImageHeight = true;
  bool FVisible = false;
  int FWidth = 0;
};

// =============================================================================================
// 2. In-place hosting and the edit control base

/// The side of a control (the data grid) that hosts an edit as its in-place editor.
class IInplaceEditHolderEh {
public:
  virtual ~IInplaceEditHolderEh() = default;
  virtual bool InplaceEditCanModify(TControl* control) = 0;
  /// The holder's last press: its screen point and tick time, the time 0 once read. The edit's own
  /// double clicks are paired by the platform, with the press that showed it counted as the first.
  virtual void GetMouseDownInfo(TPoint& pt, DWORD& time) = 0;
  /// Sees every message first; a non-zero Result consumes it.
  virtual void InplaceEditWndProc(TControl* control, TMessage& message) = 0;
  virtual void InplaceEditKeyDown(TControl* control, WORD& key, TShiftState shift) = 0;
  virtual void InplaceEditKeyPress(TControl* control, Char& key) = 0;
  virtual void InplaceEditKeyUp(TControl* control, WORD& key, TShiftState shift) = 0;
};

/// An edit that can be hosted by another control.
class IInplaceEditEh {
public:
  virtual ~IInplaceEditEh() = default;
  virtual TFont* GetFont() const = 0;
  virtual void SetInplaceEditHolder(TWinControl* aInplaceEditHolder) = 0;
  virtual void SetBorderStyle(TBorderStyle value) = 0;
  virtual void SetFont(TFont* value) = 0;
  virtual void SetColor(TColor value) = 0;
  virtual void SetOnKeyPress(const TKeyPressEvent& value) = 0;
  virtual void SetOnExit(const TNotifyEvent& value) = 0;
};

using TCheckDrawRequiredStateEventEh = std::function<void(TObject* sender, bool& drawState)>;
using TGetImageIndexEventEh = std::function<void(TObject* sender, int& imageIndex)>;

/// Edits with Flat paint the old flat border themselves (a sunken line while active, else a
/// button-face frame) instead of the window's frame; off at start.
extern bool OldStyleFlatBorder;
/// The flat border in R: the sunken outer edge when active, else a button-face frame, and an
/// inner button-face frame.
void PaintFlatBorderEh(TCanvas* canvas, TRect r, bool active);

/// The base of every single-line data-aware editor.
class TCustomDBEditEh : public TCustomMaskEdit, public IInplaceEditEh, public IComboEditEh {
public:
  explicit TCustomDBEditEh(TComponent* aOwner);
  ~TCustomDBEditEh() override;

  // ---- content: the public level edits and posts a bound dataset ----
  String GetText() const { return TCustomMaskEdit::GetText(); }
  void SetText(const String& value);
  Variant GetValue() { return GetVariantValue(); }
  void SetValue(const Variant& value);
  void Clear();
  void Reset();
  void Undo();
  /// Removes the selection (the caret stays at the end).
  void Deselect();
  /// The action's own handling of this control first, then the data link's (the dataset
  /// actions work on its data source); true when the action ran.
  virtual bool ExecuteAction(TBasicAction* action);
  /// The same order for the action's state.
  virtual bool UpdateAction(TBasicAction* action);

  // ---- data binding ----
  TFieldDataLinkEh* GetDataLink() const { return FDataLink.get(); }
  TField* GetField() const { return FDataLink->GetField(); }
  String GetDataField() const { return GetDataFieldImpl(); }
  void SetDataField(const String& value) { SetDataFieldImpl(value); }
  TDataSource* GetDataSource() const { return GetDataSourceImpl(); }
  void SetDataSource(TDataSource* value) { SetDataSourceImpl(value); }
  bool GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);
  /// Bound to a data source with a dataset (a field name alone binds nothing).
  bool IsBound() const;
  bool GetDataIndepended() const { return DataIndepended(); }

  // ---- settings ----
  TAlignment GetAlignment() const;
  void SetAlignment(TAlignment value);
  String GetEditMaskEh() const { return GetEditMask(); }
  /// A mask set by the user stays; later field changes do not replace it.
  void SetEditMaskEh(const String& value);
  bool GetFlat() const { return FFlat; }
  void SetFlat(bool value);
  bool GetAlwaysShowBorder() const { return FAlwaysShowBorder; }
  void SetAlwaysShowBorder(bool value);
  bool GetWantReturns() const { return FWantReturns; }
  void SetWantReturns(bool value) { FWantReturns = value; }
  bool GetWantTabs() const { return FWantTabs; }
  void SetWantTabs(bool value) { FWantTabs = value; }
  bool GetHighlightRequired() const { return FHighlightRequired; }
  void SetHighlightRequired(bool value) { FHighlightRequired = value; Invalidate(); }
  bool GetTooltips() const { return FTooltips; }
  void SetTooltips(bool value);
  bool GetShowHintEh() const { return FShowHintEh; }
  void SetShowHintEh(bool value);
  TEditButtonEh* GetEditButton() const { return FEditButton.get(); }
  void SetEditButton(TEditButtonEh* value) { FEditButton->Assign(value); }
  TEditButtonsEh* GetEditButtons() const { return FEditButtons.get(); }
  void SetEditButtons(TEditButtonsEh* value) { FEditButtons->Assign(value); }
  TEditImageEh* GetEditImage() const { return FEditImage.get(); }
  void SetEditImage(TEditImageEh* value) { FEditImage->Assign(value); }
  /// The text wraps over the lines of the window; a change rebuilds the window.
  bool GetWordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value);
  // Stored rules of the published properties: the mask and the alignment once the user set
  // them, the text of a data-independent edit when there is one (a bound edit shows its
  // record's data, which the form does not keep).
  bool IsEditMaskStored() const { return FEditMaskAssigned; }
  bool IsAlignmentStored() const { return FAlignmentAssigned; }
  bool IsTextStored() const;
  /// The value of a data-independent edit when it holds one: not Null, and no empty text (a
  /// text-list combo's value is its text).
  bool IsValueStored();
  TCustomImageList* GetImages() const { return FEditImage->GetImages(); }
  /// Also makes the edit image visible.
  void SetImages(TCustomImageList* value);
  TMRUListEh* GetMRUList() const { return FMRUList.get(); }
  void SetMRUList(TMRUListEh* value) { FMRUList->Assign(value); }
  TMRUListboxEh* GetMRUListControl();
  /// The button controls: entry 0 serves EditButton, entry i item i-1 of EditButtons.
  int GetButtonControlCount() const { return int(FButtons.size()); }
  TEditButtonControlEh* GetButtonControl(int index) const { return FButtons.at(index).Button; }
  /// Pixel width of the button strip.
  int GetButtonWidth() const { return FButtonWidth; }
  bool GetDroppedDown() const { return FDroppedDown; }
  bool GetFocusedEh() const { return FFocused; }
  /// The flat border the control paints itself (OldStyleFlatBorder with Flat, Ctl3D and a
  /// single border) and whether it shows active (sunken): designing, focused, under the mouse
  /// or AlwaysShowBorder.
  bool GetOwnFlatBorder() const;
  bool GetBorderActive() const { return FBorderActive; }

  // ---- IComboEditEh / IInplaceEditEh ----
  void CloseUp(bool accept) override;
  TFont* GetFont() const override { return TCustomMaskEdit::GetFont(); }
  void SetInplaceEditHolder(TWinControl* aInplaceEditHolder) override;
  void SetBorderStyle(TBorderStyle value) override {
    TCustomMaskEdit::SetBorderStyle(value);
    UpdateHeight();
    UpdateBorder();
  }
  /// The height follows the font again when switched on (UpdateHeight).
  void SetAutoSize(bool value);
  void SetFont(TFont* value) override { TCustomMaskEdit::SetFont(value); }
  void SetColor(TColor value) override { TCustomMaskEdit::SetColor(value); }
  void SetOnKeyPress(const TKeyPressEvent& value) override { OnKeyPress = value; }
  void SetOnExit(const TNotifyEvent& value) override { OnExit = value; }
  bool GetInplaceMode() const { return FInplaceEditHolder != nullptr; }
  /// In-place placement: an empty rectangle hides; otherwise the window shows there.
  void Move(const TRect& loc);
  void UpdateLoc(const TRect& loc);
  void Hide();
  void SetFocus() override;

  virtual void DropDown();
  /// Posts the edit: validation while focused, OnUpdateData, then the data.
  virtual void UpdateData();
  /// The text a grid cell shows when it paints a copy of this edit.
  virtual String GetDisplayTextForPaintCopy();
  /// Whether the edit paints the required-state mark now.
  bool NeedsRequiredMark();
  /// Whether the mark is on screen.
  bool GetRequiredMarkShown() const;
  /// Where the text starts inside the text area when the edit paints it itself: the border's
  /// offset (none without a border, 1 with Ctl3D, else 2), plus the window's left margin.
  TPoint GetTextMargins();
  /// Whether the edit paints its text itself: aligned other than left, not focused, one line.
  bool PaintsOwnText() const;
  /// The text as the edit paints it itself over its text area R (the area's own coordinates):
  /// the display text (masked by PasswordChar) at the text margins, aligned as the edit is.
  void PaintOwnText(TCanvas* aCanvas, const TRect& r);
  /// The recent-values filter: the item begins with the text.
  virtual void FilterMRUItem(const String& aText, bool& accept);
  /// The tool tip for the text when it does not fit (empty when it fits or tips are off);
  /// AllowHint false when no hint may show at all.
  String ToolTipText(bool& allowHint);

  TButtonClickEventEh OnButtonClick;
  TButtonDownEventEh OnButtonDown;
  TCheckDrawRequiredStateEventEh OnCheckDrawRequiredState;
  TGetImageIndexEventEh OnGetImageIndex;
  TUpdateDataEventEh OnUpdateData;
  TNotifyEvent OnDropDown;
  TCloseUpEventEh OnCloseUp;
  PUBLISHED_EVENT_ACCESSORS(TCheckDrawRequiredStateEventEh, OnCheckDrawRequiredState)
  TGetImageIndexEventEh GetOnGetImageIndex() const { return OnGetImageIndex; }
  /// Shows the image the new handler chooses at once.
  void SetOnGetImageIndex(const TGetImageIndexEventEh& value);
  PUBLISHED_EVENT_ACCESSORS(TUpdateDataEventEh, OnUpdateData)
  PUBLISHED_EVENT_ACCESSORS(TButtonClickEventEh, OnButtonClick)
  PUBLISHED_EVENT_ACCESSORS(TButtonDownEventEh, OnButtonDown)
  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnDropDown)
  PUBLISHED_EVENT_ACCESSORS(TCloseUpEventEh, OnCloseUp)

protected:
  // The virtual operations in the original's slot order.
  virtual bool ButtonEnabled();
  virtual std::unique_ptr<TFieldDataLinkEh> CreateDataLink();
  virtual TEditButtonEh* CreateEditButton();
  virtual TEditButtonControlEh* CreateEditButtonControl();
  virtual TEditButtonsEh* CreateEditButtons();
  virtual TEditImageEh* CreateEditImage();
  virtual TMRUListboxEh* CreateMRUListControl();
  virtual bool DataIndepended() const;
  virtual TAlignment DefaultAlignment();
  virtual String DefaultEditMask();
  virtual int DefaultImageIndex() { return -1; }
  virtual String GetDataFieldImpl() const;
  virtual TDataSource* GetDataSourceImpl() const;
  virtual Variant GetVariantValue();
  virtual bool IsValidChar(QChar inputChar);
  virtual void ActiveChanged();
  virtual void ButtonDown(bool isDownButton);
  virtual TRect CalcEditRect();
  virtual void DataChanged();
  virtual void EditButtonClick(TObject* sender);
  virtual void EditButtonDown(TObject* sender, bool topButton, bool& autoRepeat, bool& handled);
  /// The mouse moving over the main button; the drop-downs take a press dragged into them.
  virtual void EditButtonMouseMove(TObject* sender, TShiftState shift, int x, int y);
  /// A button released outside itself: the next click may close the drop-down again.
  virtual void EditButtonMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  /// A press held on the main button or the edit's text (Sender) that has reached the open
  /// drop-down at X, Y (Sender's coordinates) becomes the drop-down's own press; true when it did.
  bool PassPressToDropDown(TObject* sender, int x, int y, TWinControl* dropDown);
  virtual void EditingChanged();
  virtual void InternalSetText(const String& aText);
  virtual void InternalSetValue(const Variant& aValue);
  virtual void InternalUpdatePostData();
  virtual void PaintRequiredState(TCanvas* aCanvas);
  virtual void ResetMaxLength();
  virtual void SetDataFieldImpl(const String& value);
  virtual void SetDataSourceImpl(TDataSource* value);
  virtual void SetFocused(bool value);
  virtual void SetVariantValue(const Variant& value);
  virtual void UpdateControlReadOnly();
  /// With AutoSize and a single border the height is the one AdjustHeight fits to the font
  /// (fixed height); otherwise the height is free.
  virtual void UpdateHeight();
  virtual void UpdateImageIndex();
  /// What the field decides until the user sets it: the alignment and the mask (no mask
  /// without a field).
  void FollowFieldSettings(TField* field);
  /// Puts Index into the edit image and repaints it.
  void ShowImageIndex(int index);
  virtual void UpdateHintProcessing();
  virtual void UserChange();

  /// Replaces the main button by the class's own kind (the constructors of the descendants).
  void RecreateEditButton();
  /// Replaces the data link by the class's own kind (the constructors of the descendants).
  void RecreateDataLink();
  /// Sets the shown text without reading it back (the Internal... level of the descendants).
  void SetControlText(const String& aText);
  bool InternalTextSetting() const { return FInternalTextSetting; }
  bool DataPosting() const { return FDataPosting; }
  void UpdateEditButtonControlList();
  void UpdateEditButtonControlsState();
  /// Puts the focus back after a failed exit, once: a second failing control does not take it
  /// back again (no ping-pong).
  void TakeFocusBack();
  /// Fires OnUpdateData (Handled: it took over posting) with the data-posting flag set.
  void PostDataEvent(bool& handled);
  /// The edit image changed: height, image width, text rectangle and decorations follow.
  void CMEditImageChangedEh(TMessage& message);
  void MRUListDropDown(TObject* sender);
  void MRUListCloseUp(TObject* sender, bool accept);
  void MRUListControlMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);

  void Change() override;
  void CMTextChanged(TMessage& message) override;
  bool EditCanModify() override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(Char& key) override;
  void KeyUp(WORD& key, TShiftState shift) override;
  void WndProc(TMessage& message) override;
  void CMEnter(TCMEnter& message) override;
  void CMExit(TCMExit& message) override;
  void CMWantSpecialKey(TCMWantSpecialKey& message) override;
  void CMCancelMode(TCMCancelMode& message) override;
  void CMHintShow(TCMHintShow& message) override;
  void CMParentShowHintChanged(TMessage& message) override;
  void CMMouseEnter(TMessage& message) override;
  void CMMouseLeave(TMessage& message) override;
  /// With AutoSize and a single border: the border lines the look needs plus the font height,
  /// or the image height when the image is the higher and UseImageHeight holds.
  void AdjustHeight() override;
  void WMGetDlgCode(TWMGetDlgCode& message) override;
  void WMKillFocus(TWMKillFocus& message) override;
  void WMPaste(TWMPaste& message) override;
  void WMCut(TWMCut& message) override;
  void WidgetCreated() override;
  void BoundsChanged() override;
  void Notification(TComponent* aComponent, TOperation operation) override;

  std::unique_ptr<TFieldDataLinkEh> FDataLink;
  std::unique_ptr<TEditButtonEh> FEditButton;
  std::unique_ptr<TEditButtonsEh> FEditButtons;
  std::unique_ptr<TEditImageEh> FEditImage;
  std::unique_ptr<TMRUListEh> FMRUList;
  TMRUListboxEh* FMRUListControl = nullptr;
  bool FDroppedDown = false;
  bool FNoClickCloseUp = false;

private:
  struct TButtonPair {
    TShape* Separator = nullptr;
    TEditButtonControlEh* Button = nullptr;
  };
  void DataChange(TObject* sender);
  void EditingChange(TObject* sender);
  void InternalUpdateData(TObject* sender);
  void ActiveChange(TObject* sender);
  void EditButtonChanged(TEditButtonEh* item);
  TEditButtonEh* ButtonOfControl(TObject* sender) const;
  void PressButtonShortCut(int index);
  void UpdateImageWidth();
  void ApplyEditRect();
  /// The image, the required-state mark and the text the edit paints itself, drawn by
  /// windowless children over the edit.
  void UpdateDecorations();
  void UpdateTextFace();
  void DoMRUListCloseUp(bool accept);
  /// Recomputes the flat border: whether the control paints it, its active look, its sides.
  void UpdateBorder();
  /// Pixels between the window's edge and the buttons and text: the frame's width.
  int FrameInset() const;

  std::vector<TButtonPair> FButtons;
  int FButtonWidth = 0;
  int FButtonHeight = 0;
  int FImageWidth = 0;
  TAlignment FAlignment = taLeftJustify;
  bool FAlignmentAssigned = false;
  bool FEditMaskAssigned = false;
  bool FFocused = false;
  bool FDataPosting = false;
  bool FInternalTextSetting = false;
  bool FCodeTextChange = false;
  bool FFlat = false;
  bool FAlwaysShowBorder = false;
  bool FWantTabs = false;
  bool FWantReturns = false;
  bool FHighlightRequired = false;
  bool FTooltips = false;
  bool FShowHintEh = false;
  bool FWordWrap = false;
  bool FBorderActive = false;
  bool FMouseAbove = false;
  std::array<TGraphicControl*, 4> FBorderSides{};
  bool FReadOnly = false;
  bool FRefocusPending = false;
  TWinControl* FInplaceEditHolder = nullptr;
  IInplaceEditHolderEh* FInplaceEditHolderIntf = nullptr;
  TGraphicControl* FImageControl = nullptr;
  TGraphicControl* FRequiredMark = nullptr;
  TGraphicControl* FTextFace = nullptr;
};

// The published properties the edits of the family share, each run in the place the forms
// write it: binding and look first, then (edits with a value) the value and the main button,
// the class's own, the word wrap and the events.
#define DBEDITEH_PUBLISHED_BINDING_AND_LOOK                                                     \
  Q_PROPERTY(TDataSource* DataSource READ GetDataSource WRITE SetDataSource)                   \
  Q_PROPERTY(String DataField READ GetDataField WRITE SetDataField)                            \
  Q_PROPERTY(bool ReadOnly READ GetReadOnly WRITE SetReadOnly)                                 \
  Q_CLASSINFO("default:ReadOnly", "False")                                                     \
  Q_PROPERTY(bool Flat READ GetFlat WRITE SetFlat)                                             \
  Q_CLASSINFO("default:Flat", "False")                                                         \
  Q_PROPERTY(bool AlwaysShowBorder READ GetAlwaysShowBorder WRITE SetAlwaysShowBorder)         \
  Q_CLASSINFO("default:AlwaysShowBorder", "False")                                             \
  Q_PROPERTY(bool HighlightRequired READ GetHighlightRequired WRITE SetHighlightRequired)      \
  Q_CLASSINFO("default:HighlightRequired", "False")                                            \
  Q_PROPERTY(bool Tooltips READ GetTooltips WRITE SetTooltips)                                 \
  Q_CLASSINFO("default:Tooltips", "False")                                                     \
  Q_PROPERTY(bool WantReturns READ GetWantReturns WRITE SetWantReturns)                        \
  Q_CLASSINFO("default:WantReturns", "False")                                                  \
  Q_PROPERTY(bool WantTabs READ GetWantTabs WRITE SetWantTabs)                                 \
  Q_CLASSINFO("default:WantTabs", "False")                                                     \
  Q_PROPERTY(TEditButtonsEh* EditButtons READ GetEditButtons WRITE SetEditButtons)             \
  Q_PROPERTY(TMRUListEh* MRUList READ GetMRUList WRITE SetMRUList)

#define DBEDITEH_PUBLISHED_VALUE_AND_BUTTON                                                     \
  Q_PROPERTY(Variant Value READ GetPublishedValue WRITE SetValue)                              \
  Q_PROPERTY(TEditButtonEh* EditButton READ GetEditButton WRITE SetEditButton)

#define DBEDITEH_PUBLISHED_WORDWRAP                                                             \
  Q_PROPERTY(bool WordWrap READ GetWordWrap WRITE SetWordWrap)                                 \
  Q_CLASSINFO("default:WordWrap", "False")

#define DBEDITEH_PUBLISHED_EVENTS                                                               \
  Q_PROPERTY(TCheckDrawRequiredStateEventEh OnCheckDrawRequiredState READ                      \
                 GetOnCheckDrawRequiredState WRITE SetOnCheckDrawRequiredState)                \
  Q_PROPERTY(TGetImageIndexEventEh OnGetImageIndex READ GetOnGetImageIndex WRITE SetOnGetImageIndex) \
  Q_PROPERTY(TUpdateDataEventEh OnUpdateData READ GetOnUpdateData WRITE SetOnUpdateData)

#define DBEDITEH_PUBLISHED_BUTTON_EVENTS                                                        \
  Q_PROPERTY(TButtonClickEventEh OnButtonClick READ GetOnButtonClick WRITE SetOnButtonClick)   \
  Q_PROPERTY(TButtonDownEventEh OnButtonDown READ GetOnButtonDown WRITE SetOnButtonDown)

#define DBEDITEH_PUBLISHED_DROPDOWN_EVENTS                                                      \
  Q_PROPERTY(TCloseUpEventEh OnCloseUp READ GetOnCloseUp WRITE SetOnCloseUp)                   \
  Q_PROPERTY(TNotifyEvent OnDropDown READ GetOnDropDown WRITE SetOnDropDown)

// Edits whose value decides their text leave out the mask, length and case.
#define DBEDITEH_UNPUBLISHED_TEXT_FORM                                                          \
  Q_CLASSINFO("unpublished:EditMask", "")                                                      \
  Q_CLASSINFO("unpublished:MaxLength", "")                                                     \
  Q_CLASSINFO("unpublished:CharCase", "")

// The stored rules of the edits with a value: the alignment once set, the value and the text
// of a data-independent edit when it has them.
#define DBEDITEH_VALUE_STORED_RULES                                                             \
  Q_INVOKABLE bool IsAlignmentStored() const { return TCustomDBEditEh::IsAlignmentStored(); }  \
  Q_INVOKABLE bool IsValueStored() { return TCustomDBEditEh::IsValueStored(); }                \
  Q_INVOKABLE bool IsTextStored() const { return TCustomDBEditEh::IsTextStored(); }            \
  Variant GetPublishedValue() { return GetValue(); }

/// The plain edit; it adds nothing.
class TDBEditEh : public TCustomDBEditEh {
  Q_GADGET PUBLISHED_CLASS
  DBEDITEH_PUBLISHED_BINDING_AND_LOOK
  Q_PROPERTY(TAlignment Alignment READ GetAlignment WRITE SetAlignment)
  Q_PROPERTY(String EditMask READ GetEditMaskEh WRITE SetEditMaskEh)
  Q_PROPERTY(TCustomImageList* Images READ GetImages WRITE SetImages)
  Q_PROPERTY(TEditImageEh* EditImage READ GetEditImage WRITE SetEditImage)
  Q_PROPERTY(bool ShowHint READ GetShowHintEh WRITE SetShowHintEh)
  Q_CLASSINFO("default:ShowHint", "False")
  Q_PROPERTY(String Text READ GetText WRITE SetText)
  DBEDITEH_PUBLISHED_WORDWRAP
  DBEDITEH_PUBLISHED_EVENTS
public:
  explicit TDBEditEh(TComponent* aOwner) : TCustomDBEditEh(aOwner) {}
  Q_INVOKABLE bool IsAlignmentStored() const { return TCustomDBEditEh::IsAlignmentStored(); }
  Q_INVOKABLE bool IsEditMaskStored() const { return TCustomDBEditEh::IsEditMaskStored(); }
  Q_INVOKABLE bool IsTextStored() const { return TCustomDBEditEh::IsTextStored(); }
};

// =============================================================================================
// 3. Date-time edit

enum TDateTimeKindEh { dtkDateEh, dtkTimeEh, dtkDateTimeEh, dtkCustomEh };
/// The six elements in the order of the element table.
enum TDateTimeElementEh { dteYearEh, dteMonthEh, dteDayEh, dteHourEh, dteMinuteEh, dteSecEh };
enum TDateOrderEh { doMDYEh, doDMYEh, doYMDEh };

struct TDateTimeElementPosEh {
  int Pos = -1;  // 1-based start in the text
  int Length = -1;
  bool Present = false;
};

/// What an edit format makes: the mask, the display format and where each element stands.
struct TDateTimeLayoutEh {
  String EditMask;
  String DisplayFormat;
  std::array<TDateTimeElementPosEh, 6> Elements;
};

/// The date order of a short date format: the first of D, M, Y (day-month-year when none).
TDateOrderEh DateOrderOfFormatEh(const String& shortDateFormat);
/// Whether a short date format shows four-digit years.
bool FourDigitYearOfFormatEh(const String& shortDateFormat);
/// The edit format of a kind for a date order and year length.
String DateTimeEditFormatEh(TDateTimeKindEh kind, TDateOrderEh order, bool fourDigitYear);
/// Builds the mask and element table of an edit format; raises on a bad element.
TDateTimeLayoutEh BuildDateTimeLayoutEh(const String& editFormat);
/// Reads the six element numbers from a text (-1 for absent, blank or invalid); two-digit years
/// go into the 100 years ending 40 years after CurrentYear (the 60-year window).
std::array<int, 6> ReadDateTimeElementsEh(const String& text, const TDateTimeLayoutEh& layout, int currentYear);
/// Composes a value from element numbers onto a base value (Null: 1900-01-01 00:00); Today
/// gives the parts a lenient compose fills in. False (and Null) when the numbers form no date.
bool ComposeDateTimeEh(std::array<int, 6> parts, const TDateTimeLayoutEh& layout, const Variant& base, bool lenient,
                       TDateTime today, Variant& result);
/// Steps the element under the caret (0-based SelStart); false when there is none. Text gets the
/// new text and SelStart/SelLength the element.
bool IncrementDateTimeElementEh(const String& editFormat, String& text, int& selStart, int& selLength, bool up);

/// Edits a date, a time or both through a mask made from its edit format.
class TCustomDBDateTimeEditEh : public TCustomDBEditEh {
public:
  explicit TCustomDBDateTimeEditEh(TComponent* aOwner);
  ~TCustomDBDateTimeEditEh() override;
  TDateTimeKindEh GetKind() const { return FKind; }
  void SetKind(TDateTimeKindEh value);
  String GetEditFormat() const { return FEditFormat; }
  void SetEditFormat(const String& value);
  String GetDateTimeFormat() const { return FLayout.DisplayFormat; }
  const TDateTimeLayoutEh& GetLayout() const { return FLayout; }
  void IncrementItemAtCurPos(bool up);
  void UpdateValueFromText();
  void InternalSetControlText(const String& aText);
  TPopupMonthCalendarEh* GetCalendar() const { return FCalendar; }
  void CloseUp(bool accept) override;
  void DropDown() override;
  void ValidateEdit() override;
  String GetDisplayTextForPaintCopy() override;
  void FilterMRUItem(const String& aText, bool& accept) override;
  /// Today for the lenient compose and the calendar (replaceable for tests).
  std::function<TDateTime()> Today;

protected:
  virtual void UpdateFourDigitYear();
  virtual void UpdateMask();
  TEditButtonEh* CreateEditButton() override;
  Variant GetVariantValue() override { return FValue; }
  void ButtonDown(bool isDownButton) override;
  void EditButtonMouseMove(TObject* sender, TShiftState shift, int x, int y) override;
  void DataChanged() override;
  void InternalSetText(const String& aText) override;
  void InternalSetValue(const Variant& aValue) override;
  void InternalUpdatePostData() override;
  void Change() override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(Char& key) override;
  void WndProc(TMessage& message) override;
  void CMEnter(TCMEnter& message) override;
  bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
  bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;

private:
  String FormatValue(const Variant& aValue) const;
  TDateTime TodayNow() const { return Today ? Today() : Date(); }
  TDateTimeKindEh FKind = dtkDateEh;
  String FEditFormat;
  TDateTimeLayoutEh FLayout;
  Variant FValue = Null();
  bool FFourDigitYear = true;
  TPopupMonthCalendarEh* FCalendar = nullptr;
  bool FInValidate = false;
};

class TDBDateTimeEditEh : public TCustomDBDateTimeEditEh {
  Q_GADGET PUBLISHED_CLASS
  DBEDITEH_PUBLISHED_BINDING_AND_LOOK
  DBEDITEH_PUBLISHED_VALUE_AND_BUTTON
  Q_PROPERTY(TDateTimeKindEh Kind READ GetKind WRITE SetKind)
  Q_CLASSINFO("default:Kind", "dtkDateEh")
  Q_PROPERTY(String EditFormat READ GetEditFormat WRITE SetEditFormat)
  Q_PROPERTY(TAlignment Alignment READ GetAlignment WRITE SetAlignment)
  Q_PROPERTY(TCustomImageList* Images READ GetImages WRITE SetImages)
  DBEDITEH_PUBLISHED_WORDWRAP
  DBEDITEH_PUBLISHED_EVENTS
  DBEDITEH_PUBLISHED_BUTTON_EVENTS
  DBEDITEH_PUBLISHED_DROPDOWN_EVENTS
  // The edit format makes the mask and fixes the text's length and case.
  DBEDITEH_UNPUBLISHED_TEXT_FORM
  Q_CLASSINFO("unpublished:PasswordChar", "")
public:
  DBEDITEH_VALUE_STORED_RULES
  Q_INVOKABLE bool IsEditFormatStored() const { return GetKind() == dtkCustomEh; }
  explicit TDBDateTimeEditEh(TComponent* aOwner) : TCustomDBDateTimeEditEh(aOwner) {}
};

// =============================================================================================
// 4. Number edit

/// The edit format of a display format: placeholders of its first section only.
String DisplayFormatToEditFormat(const String& displayFormat);
/// Text ready for conversion: blanks trimmed, thousand separators dropped, "." and "," as the
/// decimal separator.
String TextToValText(const String& text);
/// Rounds to DecimalPlaces (ties to even; above 37 places, or a value too large to round
/// exactly, stays as it is).
double RoundToDecimalPlacesEh(double x, unsigned decimalPlaces);
/// Clamps to the range (see the number edit) and rounds.
double CheckNumberValueEh(double x, double minValue, double maxValue, unsigned decimalPlaces);
/// The edit text regrouped: thousand separators between every three integer digits when the
/// edit format groups.
String ReformatNumberTextEh(const String& text, const String& editFormat);
/// Whether a text may stand in the edit while typing.
bool IsValidNumberTextEh(const String& text, unsigned decimalPlaces, double minValue, double maxValue);

/// Edits a floating-point value with formats, a range, rounding, stepping and a calculator.
class TCustomDBNumberEditEh : public TCustomDBEditEh {
public:
  explicit TCustomDBNumberEditEh(TComponent* aOwner);
  ~TCustomDBNumberEditEh() override;
  String GetDisplayFormat() const;
  void SetDisplayFormat(const String& value);
  bool GetCurrency() const;
  void SetCurrency(bool value);
  /// Set by the user rather than taken from the field.
  bool GetCurrencyAssigned() const { return FCurrencyAssigned; }
  unsigned GetDecimalPlaces() const { return FDecimalPlaces; }
  void SetDecimalPlaces(unsigned value);
  double GetIncrement() const { return FIncrement; }
  void SetIncrement(double value) { FIncrement = value; }
  double GetMaxValue() const;
  void SetMaxValue(double value);
  double GetMinValue() const;
  void SetMinValue(double value);
  String GetEditFormat() const { return FEditFormat; }
  String FormatDisplayText(double x) const;
  virtual String GetDisplayText();
  double CheckValue(double x) const;
  void IncrementValue(bool up);
  TPopupCalculatorEh* GetDropDownCalculator();
  void CloseUp(bool accept) override;
  void DropDown() override;
  String GetDisplayTextForPaintCopy() override { return GetDisplayText(); }

protected:
  TEditButtonEh* CreateEditButton() override;
  TAlignment DefaultAlignment() override;
  Variant GetVariantValue() override { return FValue; }
  bool IsValidChar(QChar inputChar) override;
  void ButtonDown(bool isDownButton) override;
  void DataChanged() override;
  void InternalSetText(const String& aText) override;
  void InternalSetValue(const Variant& aValue) override;
  void InternalUpdatePostData() override;
  void Change() override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(Char& key) override;
  void WndProc(TMessage& message) override;
  void WMPaste(TWMPaste& message) override;
  bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
  bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;
  void ReformatEditText(const String& newText);
  void UpdateValueFromText();

private:
  void BuildEditFormat();
  String FDisplayFormat;
  bool FDisplayFormatAssigned = false;
  bool FCurrency = false;
  bool FCurrencyAssigned = false;
  unsigned FDecimalPlaces = 2;
  String FEditFormat;
  double FMinValue = 0, FMaxValue = 0;
  bool FMinAssigned = false, FMaxAssigned = false;
  double FIncrement = 1.0;
  Variant FValue = Null();
  TPopupCalculatorEh* FCalculator = nullptr;
};

class TDBNumberEditEh : public TCustomDBNumberEditEh {
  Q_GADGET PUBLISHED_CLASS
  DBEDITEH_PUBLISHED_BINDING_AND_LOOK
  DBEDITEH_PUBLISHED_VALUE_AND_BUTTON
  Q_PROPERTY(int DecimalPlaces READ GetDecimalPlacesInt WRITE SetDecimalPlacesInt)
  Q_CLASSINFO("default:DecimalPlaces", "2")
  Q_PROPERTY(String DisplayFormat READ GetDisplayFormat WRITE SetDisplayFormat)
  Q_PROPERTY(bool currency READ GetCurrency WRITE SetCurrency)
  Q_PROPERTY(double Increment READ GetIncrement WRITE SetIncrement)
  Q_PROPERTY(double MaxValue READ GetMaxValue WRITE SetMaxValue)
  Q_PROPERTY(double MinValue READ GetMinValue WRITE SetMinValue)
  Q_PROPERTY(TAlignment Alignment READ GetAlignment WRITE SetAlignment)
  Q_PROPERTY(TCustomImageList* Images READ GetImages WRITE SetImages)
  DBEDITEH_PUBLISHED_WORDWRAP
  DBEDITEH_PUBLISHED_EVENTS
  DBEDITEH_PUBLISHED_BUTTON_EVENTS
  // The number's formats decide the text; its drop-down and close-up events stay unpublished.
  DBEDITEH_UNPUBLISHED_TEXT_FORM
public:
  DBEDITEH_VALUE_STORED_RULES
  Q_INVOKABLE bool IsIncrementStored() const { return GetIncrement() != 1.0; }
  Q_INVOKABLE bool IscurrencyStored() const { return GetCurrencyAssigned(); }
  int GetDecimalPlacesInt() const { return int(GetDecimalPlaces()); }
  void SetDecimalPlacesInt(int value) { SetDecimalPlaces(unsigned(std::max(0, value))); }
  explicit TDBNumberEditEh(TComponent* aOwner) : TCustomDBNumberEditEh(aOwner) {}
};

// =============================================================================================
// 5. Combo box and drop-down box

/// The drop-down settings of the combo box: alignment, rows, width (0: the edit's, -1: the
/// widest item), whether the user can size it and whether typing opens it.
class TDropDownBoxEh : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TDropDownAlign Align READ GetAlign WRITE SetAlign)
  Q_CLASSINFO("default:Align", "daLeft")
  Q_PROPERTY(bool AutoDrop READ GetAutoDrop WRITE SetAutoDrop)
  Q_CLASSINFO("default:AutoDrop", "False")
  Q_PROPERTY(int Rows READ GetRows WRITE SetRows)
  Q_CLASSINFO("default:Rows", "7")
  Q_PROPERTY(bool Sizable READ GetSizable WRITE SetSizable)
  Q_CLASSINFO("default:Sizable", "False")
  Q_PROPERTY(int Width READ GetWidth WRITE SetWidth)
  Q_CLASSINFO("default:Width", "0")
public:
  TDropDownBoxEh() = default;
  void Assign(TPersistent* source) override;
  TDropDownAlign GetAlign() const { return FAlign; }
  void SetAlign(TDropDownAlign value) { FAlign = value; }
  bool GetAutoDrop() const { return FAutoDrop; }
  void SetAutoDrop(bool value) { FAutoDrop = value; }
  int GetRows() const { return FRows; }
  void SetRows(int value) { FRows = ClampLineCount(value); }
  bool GetSizable() const { return FSizable; }
  void SetSizable(bool value) { FSizable = value; }
  int GetWidth() const { return FWidth; }
  void SetWidth(int value) { FWidth = ClampDropDownWidth(value); }

private:
  TDropDownAlign FAlign = daLeft;
  bool FAutoDrop = false;
  int FRows = 7;
  bool FSizable = false;
  int FWidth = 0;
};

/// The first row (below Count) whose text equals Text, compared case-insensitively, cut to
/// Text's length when Partial; -1 when none.
int LocateItemTextEh(TStrings* items, int count, const String& text, bool partial);

/// An edit with a list of values: free text completed from Items, or (with KeyItems) a stored
/// key shown by its text, chosen from the list or found by typing.
class TCustomDBComboBoxEh : public TCustomDBEditEh {
public:
  explicit TCustomDBComboBoxEh(TComponent* aOwner);
  ~TCustomDBComboBoxEh() override;
  TStrings* GetItems() const { return FItems.get(); }
  void SetItems(TStrings* value) { FItems->Assign(value); }
  TStringListEh* GetKeyItems() const { return FKeyItems.get(); }
  void SetKeyItems(TStrings* value) { FKeyItems->Assign(value); }
  TDropDownBoxEh* GetDropDownBox() const { return FDropDownBox.get(); }
  void SetDropDownBox(TDropDownBoxEh* value) { FDropDownBox->Assign(value); }
  bool IsKeyBased() const { return FKeyBased; }
  /// The rows that count: Items, or as many as both lists have when key-based.
  int GetItemsCount() const { return FItemsCount; }
  int GetItemIndex() const { return FItemIndex; }
  /// The public level: edits a bound dataset and posts.
  void SetItemIndex(int value);
  String ConvertDataText(const String& dataText) const;
  void SelectNextValue(bool up);
  virtual bool LocateStr(const String& str, bool partialKey);
  virtual void ProcessSearchStr(const String& str);
  void GetItemsList();
  TPopupListboxEh* GetPopupList();
  bool GetListVisible() const { return FListVisible; }
  void DropDown() override;
  void CloseUp(bool accept) override;
  void UpdateData() override;
  String GetDisplayTextForPaintCopy() override;

  TListGetImageIndexEventEh OnGetItemImageIndex;
  TNotInListEventEh OnNotInList;
  TListGetImageIndexEventEh GetOnGetItemImageIndex() const { return OnGetItemImageIndex; }
  /// Shows the image the new handler chooses at once.
  void SetOnGetItemImageIndex(const TListGetImageIndexEventEh& value);
  PUBLISHED_EVENT_ACCESSORS(TNotInListEventEh, OnNotInList)
  /// May refuse an accepting close-up.
  TAcceptEventEh OnClosingUp;
  /// Asked for the items when the list is empty.
  TNotifyEvent OnGetItemsRequest;

protected:
  virtual void InternalSetItemIndex(int value);
  /// The drop-down settings with 7 rows; the constructor calls it, so it is not overridden.
  std::unique_ptr<TDropDownBoxEh> CreateDropDownBox();
  TEditButtonEh* CreateEditButton() override;
  TAlignment DefaultAlignment() override;
  int DefaultImageIndex() override { return FItemIndex; }
  /// The current row's image: the default index, then the item image event, then the edit's own.
  void UpdateImageIndex() override;
  Variant GetVariantValue() override;
  bool IsValidChar(QChar inputChar) override;
  void ButtonDown(bool isDownButton) override;
  void EditButtonMouseMove(TObject* sender, TShiftState shift, int x, int y) override;
  void DataChanged() override;
  void InternalSetText(const String& aText) override;
  void InternalSetValue(const Variant& aValue) override;
  void InternalUpdatePostData() override;
  void ResetMaxLength() override;
  void UpdateControlReadOnly() override;
  void Change() override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(Char& key) override;
  void WndProc(TMessage& message) override;
  /// The steps of WndProc: the list's navigation keys while it is open (true when sent to it),
  /// a typed character with completion, a left press on the text (a key-based box drops down).
  bool KeyDownToList(const TMessage& message);
  void CharWithCompletion(TMessage& message);
  void LeftButtonDownOnText(TMessage& message);
  void WMPaste(TWMPaste& message) override;
  bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
  bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;

private:
  void ItemsChanged();
  void KeyItemsChanged();
  void UpdateItems();
  void UpdateItemIndex();
  /// Completion after a typed character reached the text.
  void CompleteText(QChar typed, int caretBefore);
  std::unique_ptr<TStringList> FItems;
  std::unique_ptr<TStringListEh> FKeyItems;
  std::unique_ptr<TDropDownBoxEh> FDropDownBox;
  TPopupListboxEh* FPopupList = nullptr;
  bool FKeyBased = false;
  int FItemsCount = 0;
  int FItemIndex = -1;
  Variant FValue = Null();
  bool FListVisible = false;
};

class TDBComboBoxEh : public TCustomDBComboBoxEh {
  Q_GADGET PUBLISHED_CLASS
  DBEDITEH_PUBLISHED_BINDING_AND_LOOK
  DBEDITEH_PUBLISHED_VALUE_AND_BUTTON
  Q_PROPERTY(TStrings* Items READ GetItems WRITE SetItems)
  Q_PROPERTY(TStrings* KeyItems READ GetKeyItemsList WRITE SetKeyItems)
  Q_PROPERTY(TDropDownBoxEh* DropDownBox READ GetDropDownBox WRITE SetDropDownBox)
  Q_PROPERTY(TAlignment Alignment READ GetAlignment WRITE SetAlignment)
  Q_PROPERTY(String EditMask READ GetEditMaskEh WRITE SetEditMaskEh)
  Q_PROPERTY(TCustomImageList* Images READ GetImages WRITE SetImages)
  DBEDITEH_PUBLISHED_WORDWRAP
  DBEDITEH_PUBLISHED_EVENTS
  DBEDITEH_PUBLISHED_BUTTON_EVENTS
  DBEDITEH_PUBLISHED_DROPDOWN_EVENTS
  Q_PROPERTY(TListGetImageIndexEventEh OnGetItemImageIndex READ GetOnGetItemImageIndex WRITE SetOnGetItemImageIndex)
  Q_PROPERTY(TNotInListEventEh OnNotInList READ GetOnNotInList WRITE SetOnNotInList)
public:
  DBEDITEH_VALUE_STORED_RULES
  Q_INVOKABLE bool IsEditMaskStored() const { return TCustomDBEditEh::IsEditMaskStored(); }
  TStrings* GetKeyItemsList() const { return GetKeyItems(); }
  explicit TDBComboBoxEh(TComponent* aOwner) : TCustomDBComboBoxEh(aOwner) {}
};

// =============================================================================================
// 6. Check box

/// Whether Value is one of the ";"-separated items of List (case-insensitive); a list ending in
/// ";" also matches an empty value. An empty list matches nothing.
bool ValueMatch(const String& list, const String& value);

/// A check box bound to one field (or holding its own value when unbound); field values map to
/// the three states through the checked and unchecked text lists. It paints itself, so a click
/// or a Space press toggles exactly once.
class TCustomDBCheckBoxEh : public TCustomControl {
public:
  explicit TCustomDBCheckBoxEh(TComponent* aOwner);
  ~TCustomDBCheckBoxEh() override;
  TCheckBoxState GetState() const { return FState; }
  /// The public level: edits a bound dataset and posts.
  void SetState(TCheckBoxState value);
  bool GetChecked() const { return FState == cbChecked; }
  void SetChecked(bool value) { SetState(value ? cbChecked : cbUnchecked); }
  TLeftRight GetAlignment() const { return FAlignment; }
  void SetAlignment(TLeftRight value);
  /// The side the window aligns its contents to: right in left-to-right; right to left it is the
  /// mirror of Alignment (the box goes to the right for taRightJustify).
  TAlignment GetControlsAlignment() const;
  bool GetAllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool value) { FAllowGrayed = value; }
  bool GetAlwaysShowBorder() const { return FAlwaysShowBorder; }
  void SetAlwaysShowBorder(bool value);
  bool GetFlat() const { return FFlat; }
  void SetFlat(bool value);
  String GetValueChecked() const { return FValueChecked; }
  void SetValueChecked(const String& value);
  String GetValueUnchecked() const { return FValueUnchecked; }
  void SetValueUnchecked(const String& value);
  String GetDataField() const { return FDataLink->GetFieldName(); }
  void SetDataField(const String& value) { FDataLink->SetFieldName(value); }
  TDataSource* GetDataSource() const { return FDataLink->GetDataSource(); }
  void SetDataSource(TDataSource* value);
  bool GetReadOnly() const { return FDataLink->GetReadOnly(); }
  void SetReadOnly(bool value) { FDataLink->SetReadOnly(value); }
  TField* GetField() const { return FDataLink->GetField(); }
  TFieldDataLinkEh* GetDataLink() const { return FDataLink.get(); }
  bool GetModified() const { return FModified; }
  bool DataIndepended() const { return FDataLink->GetDataIndepended(); }
  /// The state the data calls for.
  TCheckBoxState GetFieldState();
  void Toggle();
  /// The action's own handling of this control first, then the data link's (the dataset
  /// actions work on its data source); true when the action ran.
  virtual bool ExecuteAction(TBasicAction* action);
  /// The same order for the action's state.
  virtual bool UpdateAction(TBasicAction* action);
  virtual void UpdateData();
  void Notification(TComponent* aComponent, TOperation operation) override;
  TUpdateDataEventEh OnUpdateData;

protected:
  void InternalSetState(TCheckBoxState value);
  void InternalUpdatePostData();
  void DataChange(TObject* sender);
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
  void Click() override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyUp(WORD& key, TShiftState shift) override;
  void KeyPress(Char& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void CMEnter(TCMEnter& message) override;
  void CMExit(TCMExit& message) override;
  void CMWantSpecialKey(TCMWantSpecialKey& message) override;
  void CMDialogChar(TCMDialogChar& message) override;
  void CMMouseEnter(TMessage& message) override;
  void CMMouseLeave(TMessage& message) override;
  void CMTextChanged(TMessage& message) override;
  void CMEnabledChanged(TMessage& message) override;
  void WMGetDlgCode(TWMGetDlgCode& message) override;
  void WndProc(TMessage& message) override;

private:
  std::unique_ptr<TFieldDataLinkEh> FDataLink;
  TCheckBoxState FState = cbUnchecked;
  TLeftRight FAlignment = taRightJustify;
  bool FAllowGrayed = false;
  bool FAlwaysShowBorder = false;
  bool FFlat = false;
  String FValueChecked;
  String FValueUnchecked;
  bool FModified = false;
  bool FPosting = false;
  bool FClicksDisabled = false;
  bool FMouseAbove = false;
  bool FSpaceDown = false;
  bool FRefocusPending = false;
};

class TDBCheckBoxEh : public TCustomDBCheckBoxEh {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String Caption READ GetCaption WRITE SetCaption)
  Q_PROPERTY(TAlignment Alignment READ GetAlignment WRITE SetAlignment)
  Q_CLASSINFO("default:Alignment", "taRightJustify")
  Q_PROPERTY(bool AllowGrayed READ GetAllowGrayed WRITE SetAllowGrayed)
  Q_CLASSINFO("default:AllowGrayed", "False")
  Q_PROPERTY(bool AlwaysShowBorder READ GetAlwaysShowBorder WRITE SetAlwaysShowBorder)
  Q_CLASSINFO("default:AlwaysShowBorder", "False")
  Q_PROPERTY(bool Checked READ GetChecked WRITE SetChecked STORED false)
  Q_PROPERTY(TDataSource* DataSource READ GetDataSource WRITE SetDataSource)
  Q_PROPERTY(String DataField READ GetDataField WRITE SetDataField)
  Q_PROPERTY(bool Flat READ GetFlat WRITE SetFlat)
  Q_CLASSINFO("default:Flat", "False")
  Q_PROPERTY(bool ReadOnly READ GetReadOnly WRITE SetReadOnly)
  Q_CLASSINFO("default:ReadOnly", "False")
  Q_PROPERTY(TCheckBoxState State READ GetState WRITE SetState)
  Q_PROPERTY(String ValueChecked READ GetValueChecked WRITE SetValueChecked)
  Q_PROPERTY(String ValueUnchecked READ GetValueUnchecked WRITE SetValueUnchecked)
public:
  Q_INVOKABLE bool IsStateStored() const { return DataIndepended() && GetState() != cbUnchecked; }
  // The texts are stored only when they are not the class library's "True" and "False".
  Q_INVOKABLE bool IsValueCheckedStored() const;
  Q_INVOKABLE bool IsValueUncheckedStored() const;
  explicit TDBCheckBoxEh(TComponent* aOwner) : TCustomDBCheckBoxEh(aOwner) {}
};

/// Registers the edit controls and their enumerations with the form reader (done at start-up
/// as well).
void RegisterDBCtrlsEhClasses();
