// The lookup grid: the data grid as a list for choosing a key, which it keeps itself or writes
// into fields of a second dataset, with a special first row that stands for a value outside the
// list; and the popup data grid, the same list as a drop-down that never takes the focus, which
// grid columns, the in-cell editor and the lookup combo box drop down.
#pragma once

#include "grid/datagrid/VAZideRu.h"

#include <functional>
#include <memory>

class TDBLookupGridEh;

/// The fields' names joined by ";", as key and list field lists are written.
String JoinFieldNames(const QList<TField*>& fields);
/// The fields' values as a key: Null for no field, the value of one, an array of several.
Variant FieldsValue(const QList<TField*>& fields);

/// A column's cell of the special row: its own text, colour and font once assigned, else the
/// grid's special row settings.
class TGridColumnSpecCellEh : public TPersistent {
  Q_GADGET PUBLISHED_CLASS Q_PROPERTY(String Text READ GetText WRITE SetText)
      Q_PROPERTY(TColor Color READ GetColor WRITE SetColor) Q_CLASSINFO("idents:Color", "TColor")
          Q_PROPERTY(TFont* Font READ GetFont WRITE SetFont) public : explicit TGridColumnSpecCellEh(TColumnEh* owner);
  ~TGridColumnSpecCellEh() override;
  TPersistent* GetOwner() const override { return FOwner; }
  void Assign(TPersistent* source) override;
  String GetText() const;
  void SetText(const String& value);
  TColor GetColor() const;
  void SetColor(TColor value);
  TFont* GetFont();
  void SetFont(TFont* value);
  Q_INVOKABLE bool IsTextStored() const { return FTextAssigned; }
  Q_INVOKABLE bool IsColorStored() const { return FColorAssigned; }
  Q_INVOKABLE bool IsFontStored() const { return FFontAssigned; }

private:
  /// The lookup grid the owner column belongs to, or nil.
  TDBLookupGridEh* LookupGrid() const;
  TColumnEh* FOwner;
  String FText;
  TColor FColor = clWindow;
  std::unique_ptr<TFont> FFont;
  bool FTextAssigned = false, FColorAssigned = false, FFontAssigned = false;
  bool FFontRefreshing = false;
};

/// A column of a lookup grid: adds its special-row cell; moving it keeps the special row's
/// cell texts and the grid's display column in step.
class TDBLookupGridColumnEh : public TColumnEh {
  Q_GADGET PUBLISHED_CLASS Q_PROPERTY(TGridColumnSpecCellEh* SpecCell READ GetSpecCell WRITE SetSpecCell) public
      : explicit TDBLookupGridColumnEh(TCollection* collection);
  ~TDBLookupGridColumnEh() override;
  TGridColumnSpecCellEh* GetSpecCell() const { return FSpecCell.get(); }
  void SetSpecCell(TGridColumnSpecCellEh* value) { FSpecCell->Assign(value); }
  void SetWidth(int value) override;
  void SetIndex(int value) override;
  /// The lookup grid this column belongs to, or nil.
  TDBLookupGridEh* GetOwnerLookupGrid() const;

private:
  std::unique_ptr<TGridColumnSpecCellEh> FSpecCell;
};

/// The column defaults of a lookup grid (published through a drop-down box's ColumnDefValues).
class TDBLookupGridColumnDefValuesEh : public TColumnDefValuesEh {
  Q_GADGET PUBLISHED_CLASS
public:
  using TColumnDefValuesEh::TColumnDefValuesEh;
};

/// The lookup grid's link to the dataset that receives the chosen key.
class TLookupGridDataLinkEh : public TDataLink {
public:
  explicit TLookupGridDataLinkEh(TDBLookupGridEh* grid) : FGrid(grid) {}

protected:
  void ActiveChanged() override;
  void LayoutChanged() override;
  void RecordChanged(TField* field) override;
  void FocusControl(TField** field) override;

private:
  TDBLookupGridEh* FGrid;
};

/// The data grid as a list for choosing a key. The list dataset is the grid's own data source
/// (ListSource), or the lookup dataset of the lookup field named by DataField.
class TDBLookupGridEh : public TCustomVAZideRu {
  Q_GADGET PUBLISHED_CLASS public : explicit TDBLookupGridEh(TComponent* aOwner);
  ~TDBLookupGridEh() override;

  // -- properties --
  String GetDataField() const { return FDataFieldName; }
  void SetDataField(const String& value);
  TDataSource* GetDataSource() const { return FDataLink->GetDataSource(); }
  void SetDataSource(TDataSource* value);
  String GetKeyField() const { return FKeyFieldName; }
  void SetKeyField(const String& value);
  String GetListField() const { return FListFieldName; }
  void SetListField(const String& value);
  TDataSource* GetListSource() const { return TCustomVAZideRu::GetDataSource(); }
  void SetListSource(TDataSource* value);
  Variant GetKeyValue() const { return FKeyValue; }
  void SetKeyValue(const Variant& value);
  bool GetReadOnly() const { return FDataLink->GetReadOnly(); }
  void SetReadOnly(bool value) { FDataLink->SetReadOnly(value); }
  TSpecRowEh* GetSpecRow() const { return FSpecRow.get(); }
  void SetSpecRow(TSpecRowEh* value) { FSpecRow->Assign(value); }
  TDBLookupGridEhOptions GetOptions() const { return FLookupOptions; }
  void SetOptions(TDBLookupGridEhOptions value);
  bool GetShowTitles() const { return TCustomVAZideRu::GetOptions().Contains(dgTitles); }
  void SetShowTitles(bool value);
  void SetUseMultiTitle(bool value);
  /// Visible data rows, 1 to 100; setting it sizes the grid to show exactly that many.
  int GetRowCount() const { return FRowCount; }
  void SetRowCount(int value);
  bool GetAutoFitColWidths() const { return TCustomVAZideRu::GetAutoFitColWidths(); }
  void WriteAutoFitColWidths(bool value);

  // -- state --
  bool GetListActive() const { return FListActive; }
  TField* GetDisplayField() const { return FDisplayField; }
  int GetDisplayFieldIndex() const { return FDisplayFieldIndex; }
  void SetDisplayFieldIndex(int value) { FDisplayFieldIndex = value; }
  const QList<TField*>& GetListFields() const { return FListFields; }
  const QList<TField*>& GetListKeyFields() const { return FListKeyFields; }
  const QList<TField*>& GetTargetKeyFields() const { return FTargetKeyFields; }
  bool GetLookupMode() const { return FLookupMode; }
  String GetDisplayText() const { return FDisplayText; }
  String GetSearchText() const { return FSearchText; }
  bool GetSpecRowSelected() const { return FSpecRowSelected; }
  int GetSpecRowHeight() const { return FSpecRowHeight; }
  /// Height of one data row with its line.
  int GetDataRowHeight() const;
  /// Border and frame the window adds around its client area.
  virtual int GetBorderSize() const;
  /// Milliseconds between the scroll steps while the mouse is held outside the rows (0 = none).
  int GetScrollTimerInterval() const { return FScrollInterval; }
  /// Milliseconds of the clock the incremental search measures pauses with; one clock and one
  /// time stamp serve every lookup grid of the process. Replaceable for tests.
  static std::function<DWORD()> SearchTickCount;
  /// The timer that scrolls while the mouse is held outside the rows.
  static constexpr std::uintptr_t kLookupScrollTimerId = 7;

  // -- choosing --
  virtual bool CanModify();
  virtual void KeyValueChanged();
  virtual void ListLinkDataChanged();
  /// Incremental search on the display field (typed characters, Backspace and Escape).
  virtual void ProcessSearchKey(Char key);
  virtual void SelectKeyValue(const Variant& value);
  virtual void SpecRowChanged();
  virtual void UpdateColumnsList();
  virtual void UpdateDataFields();
  virtual void UpdateListFields();
  /// Moves the list to the record of KeyValue; false when it is not there (errors included).
  virtual bool LocateKey();
  /// The key of the list's current record (a variant array for several key fields).
  Variant CurrentListKey() const;
  void SelectCurrent();
  void SelectSpecRow();
  /// Chooses the special row or the list row at a client point.
  void SelectItemAt(int x, int y);
  /// The mouse is held outside the rows: one scroll step, and the timer for the next.
  void TimerScroll();
  void DataLinkRecordChanged(TField* field);

  // -- overrides --
  void Notification(TComponent* aComponent, TOperation operation) override;
  void KeyDown(WORD& key, TShiftState shift) override;
  bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
  bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;
  int GetSubTitleRows() const override;
  void LayoutChanged() override;
  void LinkActive(bool value) override;
  void DataChanged() override;
  bool CellHave3DRect(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) override;
  bool HighlightDataCellColor(int dataCol, int dataRow, const String& value, TGridDrawState state, TColor& aColor,
                              TFont* aFont) override;
  void DrawSubTitleCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) override;
  void DefineFieldMap() override;
  void GetDatasetFieldList(std::vector<TField*>& fieldList) override;
  TDBGridColumnsEh* CreateColumns() override;
  TColumnDefValuesEh* CreateColumnDefValues() override;
  /// The width the columns need: the visible ones' widths, and a grid line per column with
  /// column lines.
  int GetColumnsWidthToFit();

protected:
  void ApplyBounds(int aLeft, int aTop, int aWidth, int aHeight) override;
  /// True while the grid sizes itself to hold its rows.
  bool FittingRows() const { return FUpdatingRowCount; }
  void CreateWnd() override;
  void ColWidthsChanged() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void WMTimer(TWMTimer& message) override;
  /// A scroll bar coming or going changes the client height: the height follows so that the
  /// rows stay whole.
  void WMSize(TWMSize& message) override;
  /// The special row takes the height its font needs, when more than a data row's.
  void UpdateRowCount() override;
  /// Scrolls the list without choosing; a typed search starts again.
  void WMVScroll(TWMVScroll& message) override;
  /// The client y where the special row starts (below the titles).
  int SpecRowTop();
  /// Whether a client point lies on a data cell or on the special row.
  bool PointOnRows(int x, int y);
  void StopTracking();
  TDataSet* ListDataSet() const;
  /// The index of the list's current record: record number - 1 with extended scrolling, else
  /// its place in the link's window.
  int ActiveListRow() const;
  /// Whether the record the grid reads now carries KeyValue.
  bool ReadRecordHasKey() const;
  bool FPopupMode = false;
  bool FTracking = false;

private:
  void CheckNotLookup();
  void ListFieldsChanged();
  /// Height of the special row with its line, 0 when hidden.
  int SpecRowExtent();
  /// Height of the special row's cell: a data row's, or more when its font and the frame of
  /// fixed rows need more.
  int SpecRowCellHeight();
  /// Margins of the special row's text, the same as a data cell's.
  int SpecRowTextDX() const { return 2; }
  int SpecRowTextDY() const { return GetFlat() ? 1 : 2; }
  void ApplyRowCount();
  int ClosingLineWidth() const;
  std::unique_ptr<TLookupGridDataLinkEh> FDataLink;
  std::unique_ptr<TDataSource> FLookupSource;
  std::unique_ptr<TSpecRowEh> FSpecRow;
  String FDataFieldName, FKeyFieldName, FListFieldName, FTargetKeyNames;
  QList<TField*> FDataFields, FListKeyFields, FListFields, FTargetKeyFields;
  TField* FDisplayField = nullptr;
  int FDisplayFieldIndex = 0;
  Variant FKeyValue;
  bool FListActive = false;
  bool FLookupMode = false;
  bool FSelecting = false;
  bool FSpecRowSelected = false;
  int FLastMouseY = 0;
  int FRowCount = 7;
  int FSpecRowHeight = 0;
  /// The row UpdateRowCount gave the special row's height, and that height (-1: none).
  int FSpecRowSizedAt = -1, FSpecRowSizedHeight = 0;
  int FScrollInterval = 0;
  String FSearchText, FDisplayText;
  TDBLookupGridEhOptions FLookupOptions{dlgColLinesEh};
  bool FUpdatingColumns = false, FUpdatingRowCount = false;
};

/// The lookup grid as a drop-down: a pop-up window that never takes the focus, chooses the row
/// under the mouse, closes on a click and is resized with its size grip.
class TPopupDataGridEh : public TDBLookupGridEh {
  Q_GADGET PUBLISHED_CLASS public : explicit TPopupDataGridEh(TComponent* aOwner);
  ~TPopupDataGridEh() override;
  bool CanFocus() const override { return false; }
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyValueChanged() override;
  TSizeGripEh* GetSizeGrip() const { return FSizeGrip; }
  /// Set by every resize; the owner clears it after sizing the grid itself, so a mark at
  /// close-up means the user resized it.
  bool GetSizeChanged() const { return FSizeChanged; }
  void SetSizeChanged(bool value) { FSizeChanged = value; }
  /// The owner's callbacks: close up (accept or not), and the key chosen by the user.
  std::function<void(TObject* sender, bool accept)> OnMouseCloseUp;
  TNotifyEvent OnKeyValueChanged;
  /// Called once when the grid is destroyed (the column that made it forgets it).
  std::function<void()> OnDestroying;

protected:
  void ApplyBounds(int aLeft, int aTop, int aWidth, int aHeight) override;
  void CreateParams(TCreateParams& params) override;
  /// With Ctl3D the one-pixel frame is raised.
  void PaintNonClient(TCanvas* canvas) override;
  void Dispatch(TMessage& message) override;
  void WMSize(TWMSize& message) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
  TSizeGripEh* FSizeGrip = nullptr;
  bool FSizeChanged = false;
  TPoint FLastSize{0, 0};  // the window's outer size at the last size change
  bool FUserAction = false;
  bool FMouseDownInGrid = false;
};
