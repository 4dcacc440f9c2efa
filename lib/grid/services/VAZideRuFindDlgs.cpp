// The find dialog: a form of the library's own controls, read from the library's form resource
// "VAZideRuFindDlg" with its handlers named there. The grid, the
// columns to search and the search state live in the dialog; the search itself is the grid's
// LocateText, so a dataset's registered features can replace it.
#include "grid/services/VAZideRuFindDlgs.h"

#include "db/DataSet.h"
#include "grid/base/ToolCtrlsEhInterfaces.h"
#include "grid/services/VAZideRuDlgsConsts.h"
#include "system/Exceptions.h"
#include "system/Format.h"
#include "system/Keys.h"
#include "system/ScopeGuard.h"
#include "ui/Messages.h"
#include "ui/WinApi.h"

using namespace VAZideRuDlgsConsts;

namespace {

// The item indexes of the direction box, in its order: 0 up, 1 down, 2 all. SearchChanged and
// FindNext compare the box's GetItemIndex against these values.
enum TFindDirectionItem { fdiUp, fdiDown, fdiAll };

String Text(const char* utf8) { return String::fromUtf8(utf8); }

/// A control the form resource must hold, by name and class.
template <class T>
T* ControlOf(TComponent* form, const char* name) {
  // A component that has the name but is of another class counts as missing too. The
  // EComponentError names the form resource and the control.
  auto* control = dynamic_cast<T*>(form->FindComponent(QString::fromLatin1(name)));
  if (control == nullptr)
    throw EComponentError(Format(SFormResourceMissing, {QStringLiteral("VAZideRuFindDlg"), QString::fromLatin1(name)}));
  return control;
}

// The single dialog shared by every grid. It stays null until ExecuteVAZideRuFindDialog creates
// it, and the destructor sets it back to null.
TVAZideRuFindDlg*& FindDlgSlot() {
  static TVAZideRuFindDlg* dialog = nullptr;
  return dialog;
}

}  // namespace

TVAZideRuFindDlg::TVAZideRuFindDlg(TComponent* aOwner)
    : TForm(aOwner), FColumnsList(std::make_unique<TColumnsEhList>()) {
  // Must run before the ControlOf lookups below, because the controls exist only once the resource
  // is loaded.
  LoadFromResource(QStringLiteral(":/forms/VAZideRuFindDlg.dfm"));
  cbText = ControlOf<TDBComboBoxEh>(this, "cbText");
  cbFindIn = ControlOf<TDBComboBoxEh>(this, "cbFindIn");
  cbMatchinType = ControlOf<TDBComboBoxEh>(this, "cbMatchinType");
  cbFindDirection = ControlOf<TDBComboBoxEh>(this, "cbFindDirection");
  cbCharCase = ControlOf<TDBCheckBoxEh>(this, "cbCharCase");
  cbUseFormat = ControlOf<TDBCheckBoxEh>(this, "cbUseFormat");
  FFindButton = ControlOf<TButton>(this, "bFind");
  FCancelButton = ControlOf<TButton>(this, "bCancel");
  FTreeFindRange = ControlOf<TDBComboBoxEh>(this, "dbcTreeFindRange");
  FTreeFindRangeLabel = ControlOf<TLabel>(this, "lTreeFindRange");
  // Defaults are matching any part of the text, searching all records, and the first tree range
  // entry.
  cbMatchinType->SetItemIndex(ltmAnyPartEh);
  cbFindDirection->SetItemIndex(fdiAll);
  FTreeFindRange->SetItemIndex(0);
  // Taken while the tree range row is still part of the layout. Prepare restores this height for
  // tree lists and otherwise cuts the form off at the top of that row.
  FFullHeight = GetClientHeight();
}

void TVAZideRuFindDlg::cbTextChange(TObject* sender) { SearchChanged(sender); }
void TVAZideRuFindDlg::cbFindInChange(TObject*) { RebuildColumnsList(); }
void TVAZideRuFindDlg::bCancelClick(TObject*) { Close(); }
void TVAZideRuFindDlg::FormShow(TObject*) {
  if (cbText->CanFocus()) SetActiveControl(cbText);
}

TVAZideRuFindDlg::~TVAZideRuFindDlg() {
  // Clears the slot so the next ExecuteVAZideRuFindDialog creates a new dialog instead of reaching
  // a destroyed one.
  if (FindDlgSlot() == this) FindDlgSlot() = nullptr;
}

void TVAZideRuFindDlg::Notification(TComponent* aComponent, TOperation operation) {
  TForm::Notification(aComponent, operation);
  if (operation != opRemove || aComponent != FGrid) return;
  // The dialog outlives the grids it searched: forget the grid and its columns.
  FGrid = nullptr;
  FFindInColumns.clear();
  FColumnsList->Clear();
  if (GetVisible()) Close();
}

// Builds cbFindIn and FFindInColumns index for index, with "<All>" last as nullptr. For example,
// columns A and B give the items A, B, <All> and the columns A, B, nullptr.
void TVAZideRuFindDlg::FillColumns(const TColumnFieldItemsEh& columnFieldItems) {
  TStrings* items = cbFindIn->GetItems();
  items->Clear();
  FFindInColumns.clear();
  if (!columnFieldItems.empty()) {
    for (const TColumnFieldItemEh& item : columnFieldItems) {
      items->Add(item.Caption);
      FFindInColumns.push_back(item.Column);
    }
  } else {
    // Needs FGrid, which Prepare assigns before calling this.
    TColumnsEhList* visible = FGrid->GetVisibleColumns();
    for (int i = 0; i < visible->Count(); ++i) {
      items->Add(visible->GetColumn(i)->GetTitle()->GetCaption());
      FFindInColumns.push_back(visible->GetColumn(i));
    }
  }
  items->Add(Text(SAllColumns));
  FFindInColumns.push_back(nullptr);
  cbFindIn->SetKeyItems(items);

  const int selected = FGrid->GetSelectedIndex();
  TDBGridColumnsEh* columns = FGrid->GetColumns();
  if (selected < 0 || selected >= columns->GetCount()) return;
  // Preselects the entry whose caption equals the title of the grid's selected column. The match
  // is by caption, so with duplicate captions the first one wins.
  const int index = items->IndexOf(columns->GetColumn(selected)->GetTitle()->GetCaption());
  if (index >= 0) cbFindIn->SetItemIndex(index);
}

void TVAZideRuFindDlg::Prepare(TCustomVAZideRu* grid, const String& text, const TColumnFieldItemsEh& columnFieldItems) {
  TDataSet* dataSet = grid->GetDataSet();
  auto* memTable = dynamic_cast<IMemTableEh*>(dataSet);
  // The tree range row is shown only for an active dataset that implements IMemTableEh and reports
  // itself as a tree list.
  const bool treeList = dataSet && dataSet->GetActive() && memTable && memTable->MemTableIsTreeList();
  FTreeFindRange->SetVisible(treeList);
  FTreeFindRangeLabel->SetVisible(treeList);
  SetClientHeight(treeList ? FFullHeight : FTreeFindRange->GetTop());

  // The handlers below would each rebuild the state half-way; it is set up once at the end.
  FUpdating = true;
  {
    // Clears FUpdating even when FillColumns throws.
    auto done = Finally([&] { FUpdating = false; });
    FSearchPosition = 0;
    cbText->SetText(text);
    // Moves the free notification from the previous grid to the new one, so only the searched grid
    // can clear FGrid.
    if (FGrid && FGrid != grid) FGrid->RemoveFreeNotification(this);
    FGrid = grid;
    FGrid->FreeNotification(this);
    FillColumns(columnFieldItems);
  }
  FFirstSearch = true;
  // A dialog that is already visible is closed, so it is shown again in the newly requested mode.
  if (GetVisible()) Close();
  // A hidden form cannot focus a control: the text box takes the focus when the form shows.
  if (cbText->CanFocus()) SetActiveControl(cbText);
  // Runs after FUpdating is cleared, so the columns list is actually rebuilt and the search
  // position is reset.
  RebuildColumnsList();
}

void TVAZideRuFindDlg::Execute(TCustomVAZideRu* grid, const String& text, const String&,
                               const TColumnFieldItemsEh& columnFieldItems, bool modal) {
  Prepare(grid, text, columnFieldItems);
  // Read by FormKeyDown, which stops Escape from closing a modal dialog.
  FModal = modal;
  if (modal) {
    SetFormStyle(fsNormal);
    ShowModal();
    return;
  }
  SetFormStyle(fsStayOnTop);
  Show();
  SetFocus();
}

void TVAZideRuFindDlg::RebuildColumnsList() {
  if (FUpdating) return;
  const int count = cbFindIn->GetItems()->GetCount();
  // With nothing selected, the last item is chosen, which is "<All>". FUpdating keeps the change
  // handler fired by SetItemIndex from re-entering.
  if (cbFindIn->GetItemIndex() < 0 && count > 0) {
    FUpdating = true;
    auto done = Finally([&] { FUpdating = false; });
    cbFindIn->SetItemIndex(count - 1);
  }
  FColumnsList->Clear();
  const int index = cbFindIn->GetItemIndex();
  if (index >= 0 && index < int(FFindInColumns.size())) {
    // A nullptr entry stands for "<All>" and lists every real column.
    if (FFindInColumns[index]) {
      FColumnsList->Add(FFindInColumns[index]);
    } else {
      for (TColumnEh* column : FFindInColumns)
        if (column) FColumnsList->Add(column);
    }
  }
  SearchChanged(cbFindIn);
}

void TVAZideRuFindDlg::SearchChanged(TObject*) {
  if (FUpdating) return;
  FFirstSearch = true;
  // Searching up starts at the last column, otherwise at the first. For example, three columns
  // searched up give position 2.
  FSearchPosition = cbFindDirection->GetItemIndex() == fdiUp ? FColumnsList->Count() - 1 : 0;
}

// GetKeyState is negative while the key is held down.
void TVAZideRuFindDlg::bFindClick(TObject*) { FindNext(GetKeyState(VK_CONTROL) < 0); }

bool TVAZideRuFindDlg::FindNext(bool reverse) {
  const String text = cbText->GetText();
  // Each new text is added to the history once. FUpdating keeps the list change from restarting
  // the search.
  if (cbText->GetItems()->IndexOf(text) < 0) {
    FUpdating = true;
    auto done = Finally([&] { FUpdating = false; });
    cbText->GetItems()->Add(text);
  }
  TDataSet* dataSet = FGrid ? FGrid->GetDataSet() : nullptr;
  // Without a grid or an active dataset nothing is searched, but the text has already entered the
  // history.
  if (!dataSet || !dataSet->GetActive()) return false;

  const int findIn = cbFindIn->GetItemIndex();
  // An index outside the list is treated like "<All>".
  TColumnEh* column = findIn >= 0 && findIn < int(FFindInColumns.size()) ? FFindInColumns[findIn] : nullptr;
  TLocateTextOptionsEh options;
  if (!cbCharCase->GetChecked()) options.Include(ltoCaseInsensitiveEh);
  if (cbUseFormat->GetChecked()) options.Include(ltoMatchFormatEh);
  if (!column) options.Include(ltoAllFieldsEh);

  TLocateTextDirectionEh direction = ltdAllEh;
  // Reverse swaps up and down. Reverse on "All" searches up.
  switch (cbFindDirection->GetItemIndex()) {
    case fdiUp:
      direction = reverse ? ltdDownEh : ltdUpEh;
      break;
    case fdiDown:
      direction = reverse ? ltdUpEh : ltdDownEh;
      break;
    default:
      direction = reverse ? ltdUpEh : ltdAllEh;
      break;
  }
  // "All" starts from the first record once; the next press goes on downwards from the match.
  if (direction == ltdAllEh && !FFirstSearch) direction = ltdDownEh;
  // The max(0) maps no selection (-1) to the first value of each enumeration.
  const auto matching = static_cast<TLocateTextMatchingEh>(std::max(0, cbMatchinType->GetItemIndex()));
  const auto range = static_cast<TLocateTextTreeFindRangeEh>(std::max(0, FTreeFindRange->GetItemIndex()));
  const bool found =
      FGrid->LocateText(column ? column->GetFieldName() : String(), text, options, direction, matching, range);
  // Only a match ends the first search. After a miss, the next "All" search starts from the first
  // record again.
  if (found) FFirstSearch = false;
  return found;
}

void TVAZideRuFindDlg::FormKeyDown(TObject*, WORD& key, TShiftState) {
  if (key != VK_RETURN && key != VK_ESCAPE) return;
  TWinControl* active = GetActiveControl();
  // A control that wants Enter or Escape itself keeps the key, and the form does nothing with it.
  if (active && active->Perform(CM_WANTSPECIALKEY, key, 0) != 0) return;
  if (key == VK_ESCAPE) {
    // A modal find dialog is closed by its button only.
    if (!FModal) Close();
  } else {
    bFindClick(this);
  }
  // Zeroing the key marks it as handled.
  key = 0;
  cbText->SetModified(false);
}

TVAZideRuFindDlg* VAZideRuFindDlg() { return FindDlgSlot(); }

void ExecuteVAZideRuFindDialog(TCustomVAZideRu* grid, const String& text, const String& fieldName,
                               const TColumnFieldItemsEh& columnFieldItems, bool modal) {
  // Owned by Application, so the dialog outlives every grid.
  if (!FindDlgSlot()) FindDlgSlot() = new TVAZideRuFindDlg(Application);
  FindDlgSlot()->Execute(grid, text, fieldName, columnFieldItems, modal);
}

void InitVAZideRuFindDlgsUnit() {
  // Leaves an already registered handler in place, so repeated calls change nothing.
  if (!ExecuteVAZideRuFindDialogProc()) ExecuteVAZideRuFindDialogProc() = ExecuteVAZideRuFindDialog;
}
