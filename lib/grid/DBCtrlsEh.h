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

#include <array>
#include <memory>
#include <vector>

#include "db/DataSource.h"
#include "db/Fields.h"
#include "grid/ToolCtrlsEh.h"
#include "ui/Mask.h"

class TPopupCalculatorEh;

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
  TField* GetFields(int Index) const;
  String GetFieldName() const { return FFieldName; }
  void SetFieldName(const String& Value);
  bool GetMultiFields() const { return FMultiFields; }
  void SetMultiFields(bool Value);
  TComponent* GetControl() const { return FControl; }
  void SetControl(TComponent* Value) { FControl = Value; }
  void SetDataSource(TDataSource* Value);
  /// Data-independent, or linked to an open dataset with a field.
  bool GetActive() const;
  bool GetDataSetActive() const;
  bool GetCanModify() const;
  bool GetDataIndepended() const { return FDataIndepended; }
  /// The link's own editing state (follows the dataset's when bound).
  bool GetEditing() const { return FEditing; }
  bool GetModified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }
  void Modified() { FModified = true; }
  /// The value kept while data-independent (Null at start).
  Variant GetDataIndependentValue() const { return FDataIndependentValue; }
  /// Begins an edit; the link's Editing after it.
  bool Edit();
  /// Writes the control's text (the field's own conversion and checks; its errors pass on).
  void SetText(const String& Text);
  void SetValue(const Variant& Value);
  /// Shows the stored value again.
  void Reset();
  virtual void UpdateField();
  virtual bool IsDataIndepended() const;

  TNotifyEvent OnDataChange;
  TNotifyEvent OnEditingChange;
  TNotifyEvent OnUpdateData;
  TNotifyEvent OnActiveChange;

protected:
  void ActiveChanged() override;
  void EditingChanged() override;
  void FocusControl(TField** Field) override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;
  void UpdateData() override;

private:
  void SetEditing(bool Value);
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
public:
  explicit TEditImageEh(TWinControl* EditControl);
  ~TEditImageEh() override;
  void Assign(TPersistent* Source) override;
  int GetImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  TCustomImageList* GetImages() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  bool GetUseImageHeight() const { return FUseImageHeight; }
  void SetUseImageHeight(bool Value);
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value);
  int GetWidth() const { return FWidth; }
  void SetWidth(int Value);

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
  virtual bool InplaceEditCanModify(TControl* Control) = 0;
  virtual void GetMouseDownInfo(TPoint& Pt, DWORD& Time) = 0;
  /// Sees every message first; a non-zero Result consumes it.
  virtual void InplaceEditWndProc(TControl* Control, TMessage& Message) = 0;
  virtual void InplaceEditKeyDown(TControl* Control, WORD& Key, TShiftState Shift) = 0;
  virtual void InplaceEditKeyPress(TControl* Control, Char& Key) = 0;
  virtual void InplaceEditKeyUp(TControl* Control, WORD& Key, TShiftState Shift) = 0;
};

/// An edit that can be hosted by another control.
class IInplaceEditEh {
public:
  virtual ~IInplaceEditEh() = default;
  virtual TFont* GetFont() const = 0;
  virtual void SetInplaceEditHolder(TWinControl* AInplaceEditHolder) = 0;
  virtual void SetBorderStyle(TBorderStyle Value) = 0;
  virtual void SetFont(TFont* Value) = 0;
  virtual void SetColor(TColor Value) = 0;
  virtual void SetOnKeyPress(const TKeyPressEvent& Value) = 0;
  virtual void SetOnExit(const TNotifyEvent& Value) = 0;
};

using TCheckDrawRequiredStateEventEh = std::function<void(TObject* Sender, bool& DrawState)>;
using TGetImageIndexEventEh = std::function<void(TObject* Sender, int& ImageIndex)>;

/// The base of every single-line data-aware editor.
class TCustomDBEditEh : public TCustomMaskEdit, public IInplaceEditEh, public IComboEditEh {
public:
  explicit TCustomDBEditEh(TComponent* AOwner);
  ~TCustomDBEditEh() override;

  // ---- content: the public level edits and posts a bound dataset ----
  String GetText() const { return TCustomMaskEdit::GetText(); }
  void SetText(const String& Value);
  Variant GetValue() { return GetVariantValue(); }
  void SetValue(const Variant& Value);
  void Clear();
  void Reset();
  void Undo();
  /// Removes the selection (the caret stays at the end).
  void Deselect();

  // ---- data binding ----
  TFieldDataLinkEh* GetDataLink() const { return FDataLink.get(); }
  TField* GetField() const { return FDataLink->GetField(); }
  String GetDataField() const { return GetDataFieldImpl(); }
  void SetDataField(const String& Value) { SetDataFieldImpl(Value); }
  TDataSource* GetDataSource() const { return GetDataSourceImpl(); }
  void SetDataSource(TDataSource* Value) { SetDataSourceImpl(Value); }
  bool GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  /// Bound to a data source with a dataset (a field name alone binds nothing).
  bool IsBound() const;
  bool GetDataIndepended() const { return DataIndepended(); }

  // ---- settings ----
  TAlignment GetAlignment() const;
  void SetAlignment(TAlignment Value);
  String GetEditMaskEh() const { return GetEditMask(); }
  /// A mask set by the user stays; later field changes do not replace it.
  void SetEditMaskEh(const String& Value);
  bool GetFlat() const { return FFlat; }
  void SetFlat(bool Value);
  bool GetAlwaysShowBorder() const { return FAlwaysShowBorder; }
  void SetAlwaysShowBorder(bool Value) { FAlwaysShowBorder = Value; Invalidate(); }
  bool GetWantReturns() const { return FWantReturns; }
  void SetWantReturns(bool Value) { FWantReturns = Value; }
  bool GetWantTabs() const { return FWantTabs; }
  void SetWantTabs(bool Value) { FWantTabs = Value; }
  bool GetHighlightRequired() const { return FHighlightRequired; }
  void SetHighlightRequired(bool Value) { FHighlightRequired = Value; Invalidate(); }
  bool GetTooltips() const { return FTooltips; }
  void SetTooltips(bool Value);
  bool GetShowHintEh() const { return FShowHintEh; }
  void SetShowHintEh(bool Value);
  TEditButtonEh* GetEditButton() const { return FEditButton.get(); }
  void SetEditButton(TEditButtonEh* Value) { FEditButton->Assign(Value); }
  TEditButtonsEh* GetEditButtons() const { return FEditButtons.get(); }
  void SetEditButtons(TEditButtonsEh* Value) { FEditButtons->Assign(Value); }
  TEditImageEh* GetEditImage() const { return FEditImage.get(); }
  TCustomImageList* GetImages() const { return FEditImage->GetImages(); }
  /// Also makes the edit image visible.
  void SetImages(TCustomImageList* Value);
  TMRUListEh* GetMRUList() const { return FMRUList.get(); }
  void SetMRUList(TMRUListEh* Value) { FMRUList->Assign(Value); }
  TMRUListboxEh* GetMRUListControl();
  /// The button controls: entry 0 serves EditButton, entry i item i-1 of EditButtons.
  int GetButtonControlCount() const { return int(FButtons.size()); }
  TEditButtonControlEh* GetButtonControl(int Index) const { return FButtons.at(Index).Button; }
  /// Pixel width of the button strip.
  int GetButtonWidth() const { return FButtonWidth; }
  bool GetDroppedDown() const { return FDroppedDown; }
  bool GetFocusedEh() const { return FFocused; }

  // ---- IComboEditEh / IInplaceEditEh ----
  void CloseUp(bool Accept) override;
  TFont* GetFont() const override { return TCustomMaskEdit::GetFont(); }
  void SetInplaceEditHolder(TWinControl* AInplaceEditHolder) override;
  void SetBorderStyle(TBorderStyle Value) override { TCustomMaskEdit::SetBorderStyle(Value); }
  void SetFont(TFont* Value) override { TCustomMaskEdit::SetFont(Value); }
  void SetColor(TColor Value) override { TCustomMaskEdit::SetColor(Value); }
  void SetOnKeyPress(const TKeyPressEvent& Value) override { OnKeyPress = Value; }
  void SetOnExit(const TNotifyEvent& Value) override { OnExit = Value; }
  bool GetInplaceMode() const { return FInplaceEditHolder != nullptr; }
  /// In-place placement: an empty rectangle hides; otherwise the window shows there.
  void Move(const TRect& Loc);
  void UpdateLoc(const TRect& Loc);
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
  /// The recent-values filter: the item begins with the text.
  virtual void FilterMRUItem(const String& AText, bool& Accept);
  /// The tool tip for the text when it does not fit (empty when it fits or tips are off);
  /// AllowHint false when no hint may show at all.
  String ToolTipText(bool& AllowHint);

  TButtonClickEventEh OnButtonClick;
  TButtonDownEventEh OnButtonDown;
  TCheckDrawRequiredStateEventEh OnCheckDrawRequiredState;
  TGetImageIndexEventEh OnGetImageIndex;
  TUpdateDataEventEh OnUpdateData;
  TNotifyEvent OnDropDown;
  TCloseUpEventEh OnCloseUp;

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
  virtual bool IsValidChar(QChar InputChar);
  virtual void ActiveChanged();
  virtual void ButtonDown(bool IsDownButton);
  virtual TRect CalcEditRect();
  virtual void DataChanged();
  virtual void EditButtonClick(TObject* Sender);
  virtual void EditButtonDown(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled);
  virtual void EditingChanged();
  virtual void InternalSetText(const String& AText);
  virtual void InternalSetValue(const Variant& AValue);
  virtual void InternalUpdatePostData();
  virtual void PaintRequiredState(TCanvas* ACanvas);
  virtual void ResetMaxLength();
  virtual void SetDataFieldImpl(const String& Value);
  virtual void SetDataSourceImpl(TDataSource* Value);
  virtual void SetFocused(bool Value);
  virtual void SetVariantValue(const Variant& Value);
  virtual void UpdateControlReadOnly();
  virtual void UpdateImageIndex();
  virtual void UserChange();

  /// Replaces the main button by the class's own kind (the constructors of the descendants).
  void RecreateEditButton();
  /// Sets the shown text without reading it back (the Internal... level of the descendants).
  void SetControlText(const String& AText);
  bool InternalTextSetting() const { return FInternalTextSetting; }
  bool DataPosting() const { return FDataPosting; }
  void UpdateEditButtonControlList();
  void UpdateEditButtonControlsState();
  /// Puts the focus back after a failed exit, once: a second failing control does not take it
  /// back again (no ping-pong).
  void TakeFocusBack();
  void MRUListDropDown(TObject* Sender);
  void MRUListCloseUp(TObject* Sender, bool Accept);
  void MRUListControlMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

  void Change() override;
  void CMTextChanged(TMessage& Message) override;
  bool EditCanModify() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  void WndProc(TMessage& Message) override;
  void CMEnter(TCMEnter& Message) override;
  void CMExit(TCMExit& Message) override;
  void CMWantSpecialKey(TCMWantSpecialKey& Message) override;
  void CMCancelMode(TCMCancelMode& Message) override;
  void CMHintShow(TCMHintShow& Message) override;
  void WMGetDlgCode(TWMGetDlgCode& Message) override;
  void WMKillFocus(TWMKillFocus& Message) override;
  void WMPaste(TWMPaste& Message) override;
  void WMCut(TWMCut& Message) override;
  void WidgetCreated() override;
  void BoundsChanged() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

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
  void DataChange(TObject* Sender);
  void EditingChange(TObject* Sender);
  void InternalUpdateData(TObject* Sender);
  void ActiveChange(TObject* Sender);
  void EditButtonChanged(TEditButtonEh* Item);
  TEditButtonEh* ButtonOfControl(TObject* Sender) const;
  void PressButtonShortCut(int Index);
  void UpdateImageWidth();
  void ApplyEditRect();
  /// The image and the required-state mark, drawn by windowless children over the edit.
  void UpdateDecorations();
  void DoMRUListCloseUp(bool Accept);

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
  bool FReadOnly = false;
  bool FRefocusPending = false;
  TWinControl* FInplaceEditHolder = nullptr;
  IInplaceEditHolderEh* FInplaceEditHolderIntf = nullptr;
  TGraphicControl* FImageControl = nullptr;
  TGraphicControl* FRequiredMark = nullptr;
};

/// The plain edit; it adds nothing.
class TDBEditEh : public TCustomDBEditEh {
public:
  explicit TDBEditEh(TComponent* AOwner) : TCustomDBEditEh(AOwner) {}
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
TDateOrderEh DateOrderOfFormatEh(const String& ShortDateFormat);
/// Whether a short date format shows four-digit years.
bool FourDigitYearOfFormatEh(const String& ShortDateFormat);
/// The edit format of a kind for a date order and year length.
String DateTimeEditFormatEh(TDateTimeKindEh Kind, TDateOrderEh Order, bool FourDigitYear);
/// Builds the mask and element table of an edit format; raises on a bad element.
TDateTimeLayoutEh BuildDateTimeLayoutEh(const String& EditFormat);
/// Reads the six element numbers from a text (-1 for absent, blank or invalid); two-digit years
/// go into the 100 years ending 40 years after CurrentYear (the 60-year window).
std::array<int, 6> ReadDateTimeElementsEh(const String& Text, const TDateTimeLayoutEh& Layout, int CurrentYear);
/// Composes a value from element numbers onto a base value (Null: 1900-01-01 00:00); Today
/// gives the parts a lenient compose fills in. False (and Null) when the numbers form no date.
bool ComposeDateTimeEh(std::array<int, 6> Parts, const TDateTimeLayoutEh& Layout, const Variant& Base, bool Lenient,
                       TDateTime Today, Variant& Result);
/// Steps the element under the caret (0-based SelStart); false when there is none. Text gets the
/// new text and SelStart/SelLength the element.
bool IncrementDateTimeElementEh(const String& EditFormat, String& Text, int& SelStart, int& SelLength, bool Up);

/// Edits a date, a time or both through a mask made from its edit format.
class TCustomDBDateTimeEditEh : public TCustomDBEditEh {
public:
  explicit TCustomDBDateTimeEditEh(TComponent* AOwner);
  ~TCustomDBDateTimeEditEh() override;
  TDateTimeKindEh GetKind() const { return FKind; }
  void SetKind(TDateTimeKindEh Value);
  String GetEditFormat() const { return FEditFormat; }
  void SetEditFormat(const String& Value);
  String GetDateTimeFormat() const { return FLayout.DisplayFormat; }
  const TDateTimeLayoutEh& GetLayout() const { return FLayout; }
  void IncrementItemAtCurPos(bool Up);
  void UpdateValueFromText();
  void InternalSetControlText(const String& AText);
  TPopupMonthCalendarEh* GetCalendar() const { return FCalendar; }
  void CloseUp(bool Accept) override;
  void DropDown() override;
  void ValidateEdit() override;
  String GetDisplayTextForPaintCopy() override;
  void FilterMRUItem(const String& AText, bool& Accept) override;
  /// Today for the lenient compose and the calendar (replaceable for tests).
  std::function<TDateTime()> Today;

protected:
  virtual void UpdateFourDigitYear();
  virtual void UpdateMask();
  TEditButtonEh* CreateEditButton() override;
  Variant GetVariantValue() override { return FValue; }
  void ButtonDown(bool IsDownButton) override;
  void DataChanged() override;
  void InternalSetText(const String& AText) override;
  void InternalSetValue(const Variant& AValue) override;
  void InternalUpdatePostData() override;
  void Change() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void WndProc(TMessage& Message) override;
  void CMEnter(TCMEnter& Message) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;

private:
  String FormatValue(const Variant& AValue) const;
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
public:
  explicit TDBDateTimeEditEh(TComponent* AOwner) : TCustomDBDateTimeEditEh(AOwner) {}
};

// =============================================================================================
// 4. Number edit

/// The edit format of a display format: placeholders of its first section only.
String DisplayFormatToEditFormatEh(const String& DisplayFormat);
/// Text ready for conversion: blanks trimmed, thousand separators dropped, "." and "," as the
/// decimal separator.
String TextToValTextEh(const String& Text);
/// Rounds to DecimalPlaces (ties to even; above 37 places, or a value too large to round
/// exactly, stays as it is).
double RoundToDecimalPlacesEh(double X, unsigned DecimalPlaces);
/// Clamps to the range (see the number edit) and rounds.
double CheckNumberValueEh(double X, double MinValue, double MaxValue, unsigned DecimalPlaces);
/// The edit text regrouped: thousand separators between every three integer digits when the
/// edit format groups.
String ReformatNumberTextEh(const String& Text, const String& EditFormat);
/// Whether a text may stand in the edit while typing.
bool IsValidNumberTextEh(const String& Text, unsigned DecimalPlaces, double MinValue, double MaxValue);

/// Edits a floating-point value with formats, a range, rounding, stepping and a calculator.
class TCustomDBNumberEditEh : public TCustomDBEditEh {
public:
  explicit TCustomDBNumberEditEh(TComponent* AOwner);
  ~TCustomDBNumberEditEh() override;
  String GetDisplayFormat() const;
  void SetDisplayFormat(const String& Value);
  bool GetCurrency() const;
  void SetCurrency(bool Value);
  unsigned GetDecimalPlaces() const { return FDecimalPlaces; }
  void SetDecimalPlaces(unsigned Value);
  double GetIncrement() const { return FIncrement; }
  void SetIncrement(double Value) { FIncrement = Value; }
  double GetMaxValue() const;
  void SetMaxValue(double Value);
  double GetMinValue() const;
  void SetMinValue(double Value);
  String GetEditFormat() const { return FEditFormat; }
  String FormatDisplayText(double X) const;
  virtual String GetDisplayText();
  double CheckValue(double X) const;
  void IncrementValue(bool Up);
  TPopupCalculatorEh* GetDropDownCalculator();
  void CloseUp(bool Accept) override;
  void DropDown() override;
  String GetDisplayTextForPaintCopy() override { return GetDisplayText(); }

protected:
  TEditButtonEh* CreateEditButton() override;
  TAlignment DefaultAlignment() override;
  Variant GetVariantValue() override { return FValue; }
  bool IsValidChar(QChar InputChar) override;
  void ButtonDown(bool IsDownButton) override;
  void DataChanged() override;
  void InternalSetText(const String& AText) override;
  void InternalSetValue(const Variant& AValue) override;
  void InternalUpdatePostData() override;
  void Change() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void WndProc(TMessage& Message) override;
  void WMPaste(TWMPaste& Message) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  void ReformatEditText(const String& NewText);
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
public:
  explicit TDBNumberEditEh(TComponent* AOwner) : TCustomDBNumberEditEh(AOwner) {}
};

// =============================================================================================
// 5. Combo box and drop-down box

/// The drop-down settings of the combo box: alignment, rows, width (0: the edit's, -1: the
/// widest item), whether the user can size it and whether typing opens it.
class TDropDownBoxEh : public TPersistent {
public:
  TDropDownBoxEh() = default;
  void Assign(TPersistent* Source) override;
  TDropDownAlign GetAlign() const { return FAlign; }
  void SetAlign(TDropDownAlign Value) { FAlign = Value; }
  bool GetAutoDrop() const { return FAutoDrop; }
  void SetAutoDrop(bool Value) { FAutoDrop = Value; }
  int GetRows() const { return FRows; }
  void SetRows(int Value) { FRows = Value; }
  bool GetSizable() const { return FSizable; }
  void SetSizable(bool Value) { FSizable = Value; }
  int GetWidth() const { return FWidth; }
  void SetWidth(int Value) { FWidth = Value; }

private:
  TDropDownAlign FAlign = daLeft;
  bool FAutoDrop = false;
  int FRows = 7;
  bool FSizable = false;
  int FWidth = 0;
};

/// The first row (below Count) whose text equals Text, compared case-insensitively, cut to
/// Text's length when Partial; -1 when none.
int LocateItemTextEh(TStrings* Items, int Count, const String& Text, bool Partial);

/// An edit with a list of values: free text completed from Items, or (with KeyItems) a stored
/// key shown by its text, chosen from the list or found by typing.
class TCustomDBComboBoxEh : public TCustomDBEditEh {
public:
  explicit TCustomDBComboBoxEh(TComponent* AOwner);
  ~TCustomDBComboBoxEh() override;
  TStrings* GetItems() const { return FItems.get(); }
  void SetItems(TStrings* Value) { FItems->Assign(Value); }
  TStringListEh* GetKeyItems() const { return FKeyItems.get(); }
  void SetKeyItems(TStrings* Value) { FKeyItems->Assign(Value); }
  TDropDownBoxEh* GetDropDownBox() const { return FDropDownBox.get(); }
  void SetDropDownBox(TDropDownBoxEh* Value) { FDropDownBox->Assign(Value); }
  bool IsKeyBased() const { return FKeyBased; }
  /// The rows that count: Items, or as many as both lists have when key-based.
  int GetItemsCount() const { return FItemsCount; }
  int GetItemIndex() const { return FItemIndex; }
  /// The public level: edits a bound dataset and posts.
  void SetItemIndex(int Value);
  String ConvertDataText(const String& DataText) const;
  void SelectNextValue(bool Up);
  virtual bool LocateStr(const String& Str, bool PartialKey);
  virtual void ProcessSearchStr(const String& Str);
  void GetItemsList();
  TPopupListboxEh* GetPopupList();
  bool GetListVisible() const { return FListVisible; }
  void DropDown() override;
  void CloseUp(bool Accept) override;
  void UpdateData() override;
  String GetDisplayTextForPaintCopy() override;

  TListGetImageIndexEventEh OnGetItemImageIndex;
  TNotInListEventEh OnNotInList;
  /// May refuse an accepting close-up.
  TAcceptEventEh OnClosingUp;
  /// Asked for the items when the list is empty.
  TNotifyEvent OnGetItemsRequest;

protected:
  virtual void InternalSetItemIndex(int Value);
  TEditButtonEh* CreateEditButton() override;
  TAlignment DefaultAlignment() override;
  int DefaultImageIndex() override { return FItemIndex; }
  Variant GetVariantValue() override;
  bool IsValidChar(QChar InputChar) override;
  void ButtonDown(bool IsDownButton) override;
  void DataChanged() override;
  void InternalSetText(const String& AText) override;
  void InternalSetValue(const Variant& AValue) override;
  void InternalUpdatePostData() override;
  void ResetMaxLength() override;
  void UpdateControlReadOnly() override;
  void Change() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void WndProc(TMessage& Message) override;
  void WMPaste(TWMPaste& Message) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;

private:
  void ItemsChanged();
  void KeyItemsChanged();
  void UpdateItems();
  void UpdateItemIndex();
  /// Completion after a typed character reached the text.
  void CompleteText(QChar Typed, int CaretBefore);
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
public:
  explicit TDBComboBoxEh(TComponent* AOwner) : TCustomDBComboBoxEh(AOwner) {}
};

// =============================================================================================
// 6. Check box

/// Whether Value is one of the ";"-separated items of List (case-insensitive); a list ending in
/// ";" also matches an empty value. An empty list matches nothing.
bool CheckBoxValueMatchEh(const String& List, const String& Value);

/// A check box bound to one field (or holding its own value when unbound); field values map to
/// the three states through the checked and unchecked text lists. It paints itself, so a click
/// or a Space press toggles exactly once.
class TCustomDBCheckBoxEh : public TCustomControl {
public:
  explicit TCustomDBCheckBoxEh(TComponent* AOwner);
  ~TCustomDBCheckBoxEh() override;
  TCheckBoxState GetState() const { return FState; }
  /// The public level: edits a bound dataset and posts.
  void SetState(TCheckBoxState Value);
  bool GetChecked() const { return FState == cbChecked; }
  void SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }
  TLeftRight GetAlignment() const { return FAlignment; }
  void SetAlignment(TLeftRight Value);
  bool GetAllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
  bool GetAlwaysShowBorder() const { return FAlwaysShowBorder; }
  void SetAlwaysShowBorder(bool Value);
  bool GetFlat() const { return FFlat; }
  void SetFlat(bool Value);
  String GetValueChecked() const { return FValueChecked; }
  void SetValueChecked(const String& Value);
  String GetValueUnchecked() const { return FValueUnchecked; }
  void SetValueUnchecked(const String& Value);
  String GetDataField() const { return FDataLink->GetFieldName(); }
  void SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }
  TDataSource* GetDataSource() const { return FDataLink->GetDataSource(); }
  void SetDataSource(TDataSource* Value);
  bool GetReadOnly() const { return FDataLink->GetReadOnly(); }
  void SetReadOnly(bool Value) { FDataLink->SetReadOnly(Value); }
  TField* GetField() const { return FDataLink->GetField(); }
  TFieldDataLinkEh* GetDataLink() const { return FDataLink.get(); }
  bool GetModified() const { return FModified; }
  bool DataIndepended() const { return FDataLink->GetDataIndepended(); }
  /// The state the data calls for.
  TCheckBoxState GetFieldState();
  void Toggle();
  virtual void UpdateData();
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TUpdateDataEventEh OnUpdateData;

protected:
  void InternalSetState(TCheckBoxState Value);
  void InternalUpdatePostData();
  void DataChange(TObject* Sender);
  void Paint() override;
  void Click() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void CMEnter(TCMEnter& Message) override;
  void CMExit(TCMExit& Message) override;
  void CMWantSpecialKey(TCMWantSpecialKey& Message) override;
  void CMMouseEnter(TMessage& Message) override;
  void CMMouseLeave(TMessage& Message) override;
  void CMTextChanged(TMessage& Message) override;
  void CMEnabledChanged(TMessage& Message) override;
  void WMGetDlgCode(TWMGetDlgCode& Message) override;
  void WndProc(TMessage& Message) override;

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
public:
  explicit TDBCheckBoxEh(TComponent* AOwner) : TCustomDBCheckBoxEh(AOwner) {}
};
