// The find dialog: a form of the library's own controls, laid out in code. The grid, the
// columns to search and the search state live in the dialog; the search itself is the grid's
// LocateText, so a dataset's registered features can replace it.
#include "grid/VAZideRuFindDlgs.h"

#include "db/DataSet.h"
#include "grid/ToolCtrlsEhInterfaces.h"
#include "grid/VAZideRuDlgsConsts.h"
#include "system/Keys.h"
#include "system/ScopeGuard.h"
#include "ui/Messages.h"
#include "ui/WinApi.h"

using namespace VAZideRuDlgsConsts;

namespace {

// The values follow the order of SDirectionItems, so cbFindDirection's item index compares
// directly against them: 0 up, 1 down, 2 all.
enum TFindDirectionItem { fdiUp, fdiDown, fdiAll };

String Text(const char* utf8) { return String::fromUtf8(utf8); }

// The label is placed 3 pixels below the given top, so it sits lower than a control given the same
// top.
TLabel* NewLabel(TForm* form, const char* caption, int left, int top) {
  auto* label = new TLabel(form);
  label->SetParent(form);
  label->SetCaption(Text(caption));
  label->SetBounds(left, top + 3, 80, 15);
  return label;
}

/// A list-only combo box: its texts are also its keys, so only listed entries can be chosen.
TDBComboBoxEh* NewListBox(TForm* form, std::initializer_list<const char*> items, int left, int top, int width) {
  auto* box = new TDBComboBoxEh(form);
  box->SetParent(form);
  box->SetBounds(left, top, width, 21);
  for (const char* item : items) box->GetItems()->Add(Text(item));
  box->SetKeyItems(box->GetItems());
  return box;
}

TDBCheckBoxEh* NewCheckBox(TForm* form, const char* caption, int left, int top, bool checked) {
  auto* box = new TDBCheckBoxEh(form);
  box->SetParent(form);
  box->SetCaption(Text(caption));
  box->SetBounds(left, top, 134, 17);
  box->SetChecked(checked);
  return box;
}

TButton* NewButton(TForm* form, const char* caption, int left, int top) {
  auto* button = new TButton(form);
  button->SetParent(form);
  button->SetCaption(Text(caption));
  button->SetBounds(left, top, 85, 25);
  return button;
}

// A function-local static holds the one shared find dialog. ExecuteVAZideRuFindDialog creates it
// on first use, and the destructor clears it so that a later call creates a new one.
TVAZideRuFindDlg*& FindDlgSlot() {
  static TVAZideRuFindDlg* dialog = nullptr;
  return dialog;
}

}  // namespace

TVAZideRuFindDlg::TVAZideRuFindDlg(TComponent* aOwner)
    : TForm(aOwner), FColumnsList(std::make_unique<TColumnsEhList>()) {
  SetCaption(Text(SFindDialogCaption));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetKeyPreview(true);
  SetClientWidth(467);
  SetClientHeight(141);

  NewLabel(this, SFindTextLabel, 8, 8);
  cbText = new TDBComboBoxEh(this);
  cbText->SetParent(this);
  cbText->SetBounds(96, 8, 266, 21);
  NewLabel(this, SFindInLabel, 8, 36);
  cbFindIn = NewListBox(this, {}, 96, 36, 130);
  NewLabel(this, SMatchingLabel, 8, 64);
  cbMatchinType = NewListBox(this, {SMatchingItems[0], SMatchingItems[1], SMatchingItems[2]}, 96, 64, 130);
  // The default selection relies on SMatchingItems being listed in the order of
  // TLocateTextMatchingEh.
  cbMatchinType->SetItemIndex(ltmAnyPartEh);
  NewLabel(this, SDirectionLabel, 8, 92);
  cbFindDirection = NewListBox(this, {SDirectionItems[0], SDirectionItems[1], SDirectionItems[2]}, 96, 92, 130);
  cbFindDirection->SetItemIndex(fdiAll);
  cbCharCase = NewCheckBox(this, SCharCaseCheck, 234, 40, false);
  cbUseFormat = NewCheckBox(this, SUseFormatCheck, 234, 64, true);
  FFindButton = NewButton(this, SFindNextButton, 372, 6);
  FFindButton->SetDefault(true);
  FCancelButton = NewButton(this, SCloseButton, 372, 36);
  FCancelButton->SetCancel(true);
  FTreeFindRangeLabel = NewLabel(this, STreeRangeLabel, 8, 118);
  FTreeFindRange =
      NewListBox(this, {STreeRangeItems[0], STreeRangeItems[1], STreeRangeItems[2], STreeRangeItems[3]}, 112, 116, 150);
  FTreeFindRange->SetItemIndex(0);
  // The full height is 141, which includes the tree-range row. It is recorded after every control
  // is placed, and Prepare shrinks the form to the row's top (116) when the dataset is not a tree
  // list.
  FFullHeight = GetClientHeight();

  // Handlers are attached only after the default selections are set, so the SetItemIndex calls
  // above trigger none of them.
  cbText->OnChange = [this](TObject* sender) { SearchChanged(sender); };
  cbFindDirection->OnChange = [this](TObject* sender) { SearchChanged(sender); };
  FTreeFindRange->OnChange = [this](TObject* sender) { SearchChanged(sender); };
  // A new column choice rebuilds FColumnsList, and the rebuild ends with SearchChanged, so the
  // search restarts as well.
  cbFindIn->OnChange = [this](TObject*) { RebuildColumnsList(); };
  FFindButton->OnClick = [this](TObject* sender) { bFindClick(sender); };
  FCancelButton->OnClick = [this](TObject*) { Close(); };
  OnKeyDown = [this](TObject* sender, WORD& key, TShiftState shift) { FormKeyDown(sender, key, shift); };
  OnShow = [this](TObject*) {
    if (cbText->CanFocus()) SetActiveControl(cbText);
  };
}

TVAZideRuFindDlg::~TVAZideRuFindDlg() {
  if (FindDlgSlot() == this) FindDlgSlot() = nullptr;
}

// The dialog receives this call because Prepare registered it with FreeNotification on the grid.
void TVAZideRuFindDlg::Notification(TComponent* aComponent, TOperation operation) {
  TForm::Notification(aComponent, operation);
  if (operation != opRemove || aComponent != FGrid) return;
  // The dialog outlives the grids it searched: forget the grid and its columns.
  FGrid = nullptr;
  FFindInColumns.clear();
  FColumnsList->Clear();
  if (GetVisible()) Close();
}

// Item i of cbFindIn pairs with FFindInColumns[i], and the last pair is "<All>" with nullptr. For
// example, 3 visible columns give 4 items, and index 3 means all columns. FGrid must already be
// set.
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
  // The match is by caption, so with duplicate captions IndexOf picks the first. When nothing
  // matches, the selection stays as it was.
  const int index = items->IndexOf(columns->GetColumn(selected)->GetTitle()->GetCaption());
  if (index >= 0) cbFindIn->SetItemIndex(index);
}

void TVAZideRuFindDlg::Prepare(TCustomVAZideRu* grid, const String& text, const TColumnFieldItemsEh& columnFieldItems) {
  TDataSet* dataSet = grid->GetDataSet();
  auto* memTable = dynamic_cast<IMemTableEh*>(dataSet);
  const bool treeList = dataSet && dataSet->GetActive() && memTable && memTable->MemTableIsTreeList();
  FTreeFindRange->SetVisible(treeList);
  FTreeFindRangeLabel->SetVisible(treeList);
  // Without the tree row, the client height is cut at that row's top, which hides the label as
  // well.
  SetClientHeight(treeList ? FFullHeight : FTreeFindRange->GetTop());

  // The handlers below would each rebuild the state half-way; it is set up once at the end.
  FUpdating = true;
  {
    auto done = Finally([&] { FUpdating = false; });
    FSearchPosition = 0;
    cbText->SetText(text);
    // Only the current grid stays registered for free notification, so removing an earlier grid no
    // longer affects the dialog.
    if (FGrid && FGrid != grid) FGrid->RemoveFreeNotification(this);
    FGrid = grid;
    FGrid->FreeNotification(this);
    FillColumns(columnFieldItems);
  }
  FFirstSearch = true;
  if (GetVisible()) Close();
  // A hidden form cannot focus a control: the text box takes the focus when the form shows.
  if (cbText->CanFocus()) SetActiveControl(cbText);
  // This call runs after FUpdating is cleared, so it does a full rebuild: it picks "<All>" when
  // nothing is selected and resets the search state through SearchChanged.
  RebuildColumnsList();
}

void TVAZideRuFindDlg::Execute(TCustomVAZideRu* grid, const String& text, const String&,
                               const TColumnFieldItemsEh& columnFieldItems, bool modal) {
  Prepare(grid, text, columnFieldItems);
  // FModal is read by FormKeyDown to decide whether Escape closes the dialog.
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

// FUpdating prevents this method from re-entering itself through cbFindIn's OnChange while it sets
// the fallback selection. With no selection, it picks the last item, "<All>".
void TVAZideRuFindDlg::RebuildColumnsList() {
  if (FUpdating) return;
  const int count = cbFindIn->GetItems()->GetCount();
  if (cbFindIn->GetItemIndex() < 0 && count > 0) {
    FUpdating = true;
    auto done = Finally([&] { FUpdating = false; });
    cbFindIn->SetItemIndex(count - 1);
  }
  FColumnsList->Clear();
  const int index = cbFindIn->GetItemIndex();
  if (index >= 0 && index < int(FFindInColumns.size())) {
    // A null entry stands for "<All>" and expands to every non-null column in the list.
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
  // Searching up starts from the last column of FColumnsList; every other direction starts at 0.
  // For example, 4 columns searched up give a position of 3.
  FSearchPosition = cbFindDirection->GetItemIndex() == fdiUp ? FColumnsList->Count() - 1 : 0;
}

// Holding Ctrl reverses the chosen direction for this press only.
void TVAZideRuFindDlg::bFindClick(TObject*) { FindNext(GetKeyState(VK_CONTROL) < 0); }

bool TVAZideRuFindDlg::FindNext(bool reverse) {
  const String text = cbText->GetText();
  // The text is added to the history under FUpdating, so cbText's OnChange cannot reset
  // FFirstSearch partway through a search run.
  if (cbText->GetItems()->IndexOf(text) < 0) {
    FUpdating = true;
    auto done = Finally([&] { FUpdating = false; });
    cbText->GetItems()->Add(text);
  }
  TDataSet* dataSet = FGrid ? FGrid->GetDataSet() : nullptr;
  // Without an active dataset the search fails, although the text has still been added to the
  // history.
  if (!dataSet || !dataSet->GetActive()) return false;

  const int findIn = cbFindIn->GetItemIndex();
  TColumnEh* column = findIn >= 0 && findIn < int(FFindInColumns.size()) ? FFindInColumns[findIn] : nullptr;
  TLocateTextOptionsEh options;
  if (!cbCharCase->GetChecked()) options.Include(ltoCaseInsensitiveEh);
  if (cbUseFormat->GetChecked()) options.Include(ltoMatchFormatEh);
  // With no column, every field is searched and LocateText receives an empty field name.
  if (!column) options.Include(ltoAllFieldsEh);

  // Reverse turns up into down, turns down into up, and turns "All" into up.
  TLocateTextDirectionEh direction = ltdAllEh;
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
  // A missing selection (-1) is mapped to the first value of the enum.
  const auto matching = static_cast<TLocateTextMatchingEh>(std::max(0, cbMatchinType->GetItemIndex()));
  const auto range = static_cast<TLocateTextTreeFindRangeEh>(std::max(0, FTreeFindRange->GetItemIndex()));
  const bool found =
      FGrid->LocateText(column ? column->GetFieldName() : String(), text, options, direction, matching, range);
  // FFirstSearch is cleared only on a hit, so after a miss the "All" direction starts again from
  // the first record.
  if (found) FFirstSearch = false;
  return found;
}

// Because KeyPreview is on, the form sees Enter and Escape before its controls. A control that
// answers CM_WANTSPECIALKEY with a nonzero value keeps the key for itself.
void TVAZideRuFindDlg::FormKeyDown(TObject*, WORD& key, TShiftState) {
  if (key != VK_RETURN && key != VK_ESCAPE) return;
  TWinControl* active = GetActiveControl();
  if (active && active->Perform(CM_WANTSPECIALKEY, key, 0) != 0) return;
  if (key == VK_ESCAPE) {
    // A modal find dialog is closed by its button only.
    if (!FModal) Close();
  } else {
    bFindClick(this);
  }
  // Setting the key to zero consumes it, so the default button and the cancel button do not act on
  // it a second time.
  key = 0;
  cbText->SetModified(false);
}

// Returns the shared dialog, or null when none has been created yet.
TVAZideRuFindDlg* VAZideRuFindDlg() { return FindDlgSlot(); }

void ExecuteVAZideRuFindDialog(TCustomVAZideRu* grid, const String& text, const String& fieldName,
                               const TColumnFieldItemsEh& columnFieldItems, bool modal) {
  // The dialog is owned by Application, so it outlives the grids it searches.
  if (!FindDlgSlot()) FindDlgSlot() = new TVAZideRuFindDlg(Application);
  FindDlgSlot()->Execute(grid, text, fieldName, columnFieldItems, modal);
}

void InitVAZideRuFindDlgsUnit() {
  // The routine is installed only when no other find-dialog routine has been registered first.
  if (!ExecuteVAZideRuFindDialogProc()) ExecuteVAZideRuFindDialogProc() = ExecuteVAZideRuFindDialog;
}
