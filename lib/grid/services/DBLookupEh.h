// DBLookupEh: the lookup combo box. An edit that keeps a key in fields of its own dataset (or in
// itself) and shows the matching text of a list dataset; the user picks from a drop-down lookup
// grid, types the beginning of a text and gets it completed, or steps through the list with the
// arrow keys and the wheel. Bound to a field of lookup kind, the list, key and result fields come
// from the field's definition. With no binding at all it is an ordinary text edit.
//
// Topic files: DBLookupEhBinding.cpp (modes, fields, showing and writing the key),
// DBLookupEhInput.cpp (searching, keys, mouse, drop-down and close-up).
#pragma once

#include "grid/datagrid/DBLookupGridsEh.h"
#include "grid/edits/DBCtrlsEh.h"

#include <memory>

enum TDBLookupComboboxEhStyle { csDropDownListEh, csDropDownEh };

class TCustomDBLookupComboboxEh;

/// The lookup combo box's drop-down settings: alignment, rows, width (0: the control's, -1: the
/// columns' width), titles, sizing, the special row; columns, options and local sorting live in
/// the control's drop-down grid.
class TLookupComboboxDropDownBoxEh : public TColumnDropDownBoxEh {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TDropDownAlign Align READ GetAlign WRITE SetAlign)
  Q_CLASSINFO("default:Align", "daLeft")
  Q_PROPERTY(bool AutoDrop READ GetAutoDrop WRITE SetAutoDrop)
  Q_CLASSINFO("default:AutoDrop", "False")
  Q_PROPERTY(TColumnDefValuesEh* ColumnDefValues READ GetColumnDefValues WRITE SetColumnDefValues)
  Q_PROPERTY(TDBGridColumnsEh* Columns READ GetColumns WRITE SetColumns)
  Q_PROPERTY(TDBLookupGridEhOptions Options READ GetOptions WRITE SetOptions)
  Q_CLASSINFO("default:Options", "[dlgColLinesEh]")
  Q_PROPERTY(int Rows READ GetRows WRITE SetRows)
  Q_CLASSINFO("default:Rows", "7")
  Q_PROPERTY(bool ShowTitles READ GetShowTitles WRITE SetShowTitles)
  Q_CLASSINFO("default:ShowTitles", "False")
  Q_PROPERTY(bool Sizable READ GetSizable WRITE SetSizable)
  Q_CLASSINFO("default:Sizable", "False")
  Q_PROPERTY(TSpecRowEh* SpecRow READ GetSpecRow WRITE SetSpecRow)
  Q_PROPERTY(int Width READ GetWidth WRITE SetWidth)
  Q_CLASSINFO("default:Width", "0")
public:
  explicit TLookupComboboxDropDownBoxEh(TPersistent* owner) : TColumnDropDownBoxEh(owner) {}
  void SetSpecRow(TSpecRowEh* value) { GetSpecRow()->Assign(value); }
};

/// The control's link to its own dataset: several key fields at once; a layout change
/// resolves the fields again.
class TDataSourceLinkEh : public TFieldDataLinkEh {
public:
  explicit TDataSourceLinkEh(TCustomDBLookupComboboxEh* control);

protected:
  void LayoutChanged() override;

private:
  TCustomDBLookupComboboxEh* FDBLookupControl;
};

/// The control's link to the list dataset.
class TListSourceLinkEh : public TDataLink {
public:
  explicit TListSourceLinkEh(TCustomDBLookupComboboxEh* control);

protected:
  void ActiveChanged() override;
  void LayoutChanged() override;
  void DataSetChanged() override;

private:
  TCustomDBLookupComboboxEh* FDBLookupControl;
};

/// The edit that shows the list's text for the key it keeps; the owner of its drop-down grid.
class TCustomDBLookupComboboxEh : public TCustomDBEditEh, public ILookupGridOwner {
public:
  explicit TCustomDBLookupComboboxEh(TComponent* aOwner);
  ~TCustomDBLookupComboboxEh() override;

  // ---- binding ----
  String GetKeyField() const { return FKeyFieldName; }
  void SetKeyField(const String& value);
  String GetListField() const { return FListFieldName; }
  void SetListField(const String& value);
  int GetListFieldIndex() const { return FListFieldIndex; }
  void SetListFieldIndex(int value);
  TDataSource* GetListSource() const { return FListSource; }
  void SetListSource(TDataSource* value);
  TDBLookupComboboxEhStyle GetStyle() const { return FStyle; }
  void SetStyle(TDBLookupComboboxEhStyle value);
  TLookupComboboxDropDownBoxEh* GetDropDownBox() const { return FDropDownBox.get(); }
  void SetDropDownBox(TLookupComboboxDropDownBoxEh* value) { FDropDownBox->Assign(value); }
  /// Null, a single value, or a variant array with one element per key field.
  Variant GetKeyValue() const { return FKeyValue; }
  /// Without a dataset the key is also stored as the control's value.
  void SetKeyValue(const Variant& value);
  /// Clears every binding property; the control becomes an ordinary text edit.
  void ClearDataProps();

  // ---- state ----
  bool GetPlainTextMode() const { return FPlainTextMode; }
  bool GetLookupMode() const { return FLookupMode; }
  bool GetListActive() const { return FListActive; }
  bool GetListDropped() const { return FListDropped; }
  TField* GetDisplayField() const { return FDisplayField; }
  const QList<TField*>& GetListFields() const { return FListFields; }
  const QList<TField*>& GetListKeyFields() const { return FListKeyFields; }
  const QList<TField*>& GetTargetKeyFields() const { return FTargetKeyFields; }
  TPopupDataGridEh* GetDropDownGrid() const { return FDropDownGrid; }
  /// The list the control uses now (the drop-down box's narrower list while focused).
  TDataSource* UsedListSource() const;
  /// The complete list: the lookup field's dataset in lookup mode, else ListSource.
  TDataSource* FullListSource() const;

  // ---- ILookupGridOwner ----
  void SetDropDownBoxListSource(TDataSource* source) override;
  TCustomVAZideRu* GetLookupGrid() override { return FDropDownGrid; }
  TDBLookupGridEhOptions GetOptions() override { return FDropDownGrid->GetOptions(); }
  void SetOptions(TDBLookupGridEhOptions value) override { FDropDownGrid->SetOptions(value); }

  // ---- operations ----
  virtual bool CanModify(bool edit);
  virtual bool CompatibleVarValue(const Variant& value);
  virtual int GetListFieldsWidth();
  /// Finds Text on the display field (case-insensitive, as a prefix when Partial); found, the key
  /// and text follow it and the completed rest is selected.
  virtual bool LocateStr(const String& text, bool partial);
  /// Whether the key is in the complete list (moving that list to it).
  virtual bool LocateDataSourceKey();
  virtual bool SpecListMode();
  virtual void KeyValueChanged();
  virtual void ListLinkDataChanged() {}
  /// The incremental search of the drop-down list style (a Backspace widens the selection).
  virtual void ProcessSearchStr(const String& text);
  virtual void SelectKeyValue(const Variant& value);
  virtual void SpecRowChanged();
  virtual void UpdateDataFields();
  virtual void UpdateListFields();
  virtual void UpdateListLinkDataSource();
  /// Moves the list to the record of KeyValue; false when it is not there (errors included).
  virtual bool LocateKey();
  /// Selects the whole text with the caret at its start.
  void SelectAll();
  /// The next (or previous) record of the list becomes the key; the first when the key is not there.
  void SelectNextValue(bool previous);
  void DropDown() override;
  void CloseUp(bool accept) override;
  void UpdateData() override;
  String GetDisplayTextForPaintCopy() override;
  void Notification(TComponent* aComponent, TOperation operation) override;
  bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
  bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;

  TButtonClickEventEh GetOnButtonClick() const { return OnButtonClick; }
  void SetOnButtonClick(const TButtonClickEventEh& value);
  TButtonDownEventEh GetOnButtonDown() const { return OnButtonDown; }
  void SetOnButtonDown(const TButtonDownEventEh& value);

  TNotifyEvent OnKeyValueChanged;
  TNotInListEventEh OnNotInList;

protected:
  void Loaded() override;
  bool ButtonEnabled() override;
  std::unique_ptr<TFieldDataLinkEh> CreateDataLink() override;
  TEditButtonEh* CreateEditButton() override;
  TAlignment DefaultAlignment() override;
  String GetDataFieldImpl() const override { return FDataFieldName; }
  void SetDataFieldImpl(const String& value) override;
  void SetDataSourceImpl(TDataSource* value) override;
  Variant GetVariantValue() override;
  bool IsValidChar(QChar inputChar) override;
  void ActiveChanged() override;
  void ButtonDown(bool isDownButton) override;
  void DataChanged() override;
  void InternalSetText(const String& aText) override;
  void InternalSetValue(const Variant& aValue) override;
  void InternalUpdatePostData() override;
  void SetFocused(bool value) override;
  void UpdateControlReadOnly() override;
  /// The window's read-only state: plain-text mode follows the edit's rule; otherwise only the
  /// free-text style types into the window, and only while the link edits.
  void UpdateReadOnly();
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(Char& key) override;
  void KeyUp(WORD& key, TShiftState shift) override;
  void WndProc(TMessage& message) override;
  void WMPaste(TWMPaste& message) override;
  void WMCut(TWMCut& message) override;

private:
  friend class TDataSourceLinkEh;
  friend class TListSourceLinkEh;
  TDataSet* ListDataSet() const;
  /// Sets the key and shows it; the link learns of it when the control posts.
  void ChangeKeyValue(const Variant& value);
  void CheckNotCircular();
  void CheckNotLookup();
  void UpdatePlainTextMode();
  /// The text of a list field as the edit shows it (none gives an empty text).
  static String GetDisplayText(TField* field);
  /// Writes the edit text without it counting as typing.
  void SetEditText(const String& text);
  /// The special row shows for Key: it is visible and holds Key, or it stands for keys outside the list.
  bool SpecRowShowsKey(const Variant& key);
  /// Shows the key's text: the special row's, the list record's, or nothing.
  void ShowKeyText(bool keepFoundText);
  /// Whether the text is a display text of the list (case-insensitive, whole).
  bool TextInList(const String& text);
  /// The caret's search after the window changed the text in the free-text style.
  void SearchWholeTextFrom(int caret);
  /// A captured mouse move from Source that enters the open list presses there instead.
  bool PassCapturedMoveToList(TControl* source, int x, int y);
  /// The steps of WndProc by message: a typed character or Delete searches the free text, a
  /// replaced selection locates or searches, the list style drops down on a press and opens the
  /// context menu on a right release, a cancelled mode from elsewhere closes the list.
  void SearchTypedChar(TMessage& message);
  bool DeleteKeySearched(TMessage& message);
  void ReplaceSelSearched(TMessage& message);
  void ListStyleButtonDown();
  void ListStyleContextMenu(const TMessage& message);
  void CloseUpOnCancelMode(const TMessage& message);
  void ListMouseCloseUp(bool accept) { CloseUp(accept); }
  void DataListKeyValueChanged() {}

  QList<TField*> FDataFields;
  TPopupDataGridEh* FDropDownGrid = nullptr;
  std::unique_ptr<TLookupComboboxDropDownBoxEh> FDropDownBox;
  bool FSettingText = false;
  QList<TField*> FListKeyFields;
  String FKeyFieldName;
  bool FPlainTextMode = true;
  Variant FKeyValue = Null();
  bool FColumnsMoved = false;
  TField* FDisplayField = nullptr;
  int FListFieldIndex = 0;
  String FListFieldName;
  QList<TField*> FListFields;
  std::unique_ptr<TListSourceLinkEh> FListLink;
  TDataSource* FListSource = nullptr;
  bool FListDropped = false;
  bool FBusyDataFields = false;
  bool FSuppressModeUpdate = false;
  bool FLookupMode = false;
  std::unique_ptr<TDataSource> FLookupSource;
  QList<TField*> FTargetKeyFields;
  String FTargetKeyNames;
  bool FListActive = false;
  TDBLookupComboboxEhStyle FStyle = csDropDownListEh;
  bool FChangeSeen = false;
  String FDataFieldName;
  /// The data-independent link holds a free text, not a key.
  bool FLinkHoldsText = false;
  bool FSettingKeyValue = false;
};

class TDBLookupComboboxEh : public TCustomDBLookupComboboxEh {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TDataSource* DataSource READ GetDataSource WRITE SetDataSource)
  Q_PROPERTY(String DataField READ GetDataField WRITE SetDataField)
  Q_PROPERTY(bool ReadOnly READ GetReadOnly WRITE SetReadOnly)
  Q_CLASSINFO("default:ReadOnly", "False")
  Q_PROPERTY(bool Flat READ GetFlat WRITE SetFlat)
  Q_CLASSINFO("default:Flat", "False")
  Q_PROPERTY(bool AlwaysShowBorder READ GetAlwaysShowBorder WRITE SetAlwaysShowBorder)
  Q_CLASSINFO("default:AlwaysShowBorder", "False")
  Q_PROPERTY(bool HighlightRequired READ GetHighlightRequired WRITE SetHighlightRequired)
  Q_CLASSINFO("default:HighlightRequired", "False")
  Q_PROPERTY(bool Tooltips READ GetTooltips WRITE SetTooltips)
  Q_CLASSINFO("default:Tooltips", "False")
  Q_PROPERTY(bool WantReturns READ GetWantReturns WRITE SetWantReturns)
  Q_CLASSINFO("default:WantReturns", "False")
  Q_PROPERTY(bool WantTabs READ GetWantTabs WRITE SetWantTabs)
  Q_CLASSINFO("default:WantTabs", "False")
  Q_PROPERTY(TEditButtonsEh* EditButtons READ GetEditButtons WRITE SetEditButtons)
  Q_PROPERTY(TMRUListEh* MRUList READ GetMRUList WRITE SetMRUList)
  Q_PROPERTY(TEditButtonEh* EditButton READ GetEditButton WRITE SetEditButton)
  Q_PROPERTY(TLookupComboboxDropDownBoxEh* DropDownBox READ GetDropDownBox WRITE SetDropDownBox)
  Q_PROPERTY(String KeyField READ GetKeyField WRITE SetKeyField)
  Q_PROPERTY(String ListField READ GetListField WRITE SetListField)
  Q_PROPERTY(int ListFieldIndex READ GetListFieldIndex WRITE SetListFieldIndex)
  Q_CLASSINFO("default:ListFieldIndex", "0")
  Q_PROPERTY(TDataSource* ListSource READ GetListSource WRITE SetListSource)
  Q_PROPERTY(TDBLookupComboboxEhStyle Style READ GetStyle WRITE SetStyle)
  Q_CLASSINFO("default:Style", "csDropDownListEh")
  Q_PROPERTY(TCustomImageList* Images READ GetImages WRITE SetImages)
  Q_PROPERTY(TAlignment Alignment READ GetAlignment WRITE SetAlignment)
  Q_PROPERTY(String EditMask READ GetEditMaskEh WRITE SetEditMaskEh)
  Q_PROPERTY(TEditImageEh* EditImage READ GetEditImage WRITE SetEditImage)
  Q_PROPERTY(bool ShowHint READ GetShowHintEh WRITE SetShowHintEh)
  Q_CLASSINFO("default:ShowHint", "False")
  DBEDITEH_PUBLISHED_WORDWRAP
  DBEDITEH_PUBLISHED_EVENTS
  Q_PROPERTY(TNotifyEvent OnKeyValueChanged READ GetOnKeyValueChanged WRITE SetOnKeyValueChanged)
  Q_PROPERTY(TNotInListEventEh OnNotInList READ GetOnNotInList WRITE SetOnNotInList)
  Q_PROPERTY(TNotifyEvent OnDropDown READ GetOnDropDown WRITE SetOnDropDown)
  Q_PROPERTY(TCloseUpEventEh OnCloseUp READ GetOnCloseUp WRITE SetOnCloseUp)
  Q_PROPERTY(TButtonClickEventEh OnButtonClick READ GetOnButtonClick WRITE SetOnButtonClick)
  Q_PROPERTY(TButtonDownEventEh OnButtonDown READ GetOnButtonDown WRITE SetOnButtonDown)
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
public:
  explicit TDBLookupComboboxEh(TComponent* aOwner) : TCustomDBLookupComboboxEh(aOwner) {}
  Q_INVOKABLE bool IsAlignmentStored() const { return TCustomDBEditEh::IsAlignmentStored(); }
  Q_INVOKABLE bool IsEditMaskStored() const { return TCustomDBEditEh::IsEditMaskStored(); }
  // The inherited Text: only a box in plain-text mode keeps its text. Any other shows a
  // list's text for its key, which the form does not keep and could not give back.
  Q_INVOKABLE bool IsTextStored() const;
  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnKeyValueChanged)
  PUBLISHED_EVENT_ACCESSORS(TNotInListEventEh, OnNotInList)
  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnDropDown)
  PUBLISHED_EVENT_ACCESSORS(TCloseUpEventEh, OnCloseUp)
  // The drop-down grid keeps these events itself.
  TCheckTitleEhBtnEvent GetOnDropDownBoxCheckButton() const { return GetDropDownGrid()->OnCheckButton; }
  void SetOnDropDownBoxCheckButton(const TCheckTitleEhBtnEvent& value) { GetDropDownGrid()->OnCheckButton = value; }
  TDrawColumnEhCellEvent GetOnDropDownBoxDrawColumnCell() const { return GetDropDownGrid()->OnDrawColumnCell; }
  void SetOnDropDownBoxDrawColumnCell(const TDrawColumnEhCellEvent& value) {
    GetDropDownGrid()->OnDrawColumnCell = value;
  }
  TGetCellEhParamsEvent GetOnDropDownBoxGetCellParams() const { return GetDropDownGrid()->OnGetCellParams; }
  void SetOnDropDownBoxGetCellParams(const TGetCellEhParamsEvent& value) {
    GetDropDownGrid()->OnGetCellParams = value;
  }
  TNotifyEvent GetOnDropDownBoxSortMarkingChanged() const { return GetDropDownGrid()->OnSortMarkingChanged; }
  void SetOnDropDownBoxSortMarkingChanged(const TNotifyEvent& value) {
    GetDropDownGrid()->OnSortMarkingChanged = value;
  }
  TTitleEhClickEvent GetOnDropDownBoxTitleBtnClick() const { return GetDropDownGrid()->OnTitleBtnClick; }
  void SetOnDropDownBoxTitleBtnClick(const TTitleEhClickEvent& value) { GetDropDownGrid()->OnTitleBtnClick = value; }
};

/// Registers the lookup combo box and its enumerations with the form reader (done at start-up
/// as well).
void RegisterDBLookupEhClasses();
