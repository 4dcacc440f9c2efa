// The grid's find dialog: searches a grid's records for a text in one column or in all of
// them, upwards, downwards or from the first record, through the grid's LocateText. One dialog
// serves every grid of the program; it is created on first use and kept.
#pragma once

#include "grid/datagrid/DbUtilsEh.h"
#include "grid/datagrid/VAZideRu.h"
#include "grid/edits/DBCtrlsEh.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

#include <memory>
#include <vector>

/// The form is the library's form resource "VAZideRuFindDlg"; its handlers are named there.
class TVAZideRuFindDlg : public TForm {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TVAZideRuFindDlg(TComponent* aOwner);
  ~TVAZideRuFindDlg() override;

  /// Prepares the dialog for a grid (text, columns to search in) and shows it: modally, or
  /// on top without blocking.
  void Execute(TCustomVAZideRu* grid, const String& text, const String& fieldName,
               const TColumnFieldItemsEh& columnFieldItems, bool modal);
  /// Like Execute without showing the form: what Execute does before it shows it.
  void Prepare(TCustomVAZideRu* grid, const String& text, const TColumnFieldItemsEh& columnFieldItems);
  /// The find button: searches for the next match (Ctrl held at that moment reverses).
  Q_INVOKABLE void bFindClick(TObject* sender);
  Q_INVOKABLE void bCancelClick(TObject* sender);
  /// The text, the direction and the tree range start the search afresh.
  Q_INVOKABLE void cbTextChange(TObject* sender);
  /// Another column to search in.
  Q_INVOKABLE void cbFindInChange(TObject* sender);
  Q_INVOKABLE void FormShow(TObject* sender);
  /// The search the button runs; `reverse` stands for a held Ctrl. True when found.
  bool FindNext(bool reverse);
  /// Enter searches; Escape closes a dialog that is not modal.
  Q_INVOKABLE void FormKeyDown(TObject* sender, WORD& key, TShiftState shift);
  /// The columns the next search looks in (one, or all for "<All>").
  TColumnsEhList* GetColumnsList() const { return FColumnsList.get(); }
  TCustomVAZideRu* GetGrid() const { return FGrid; }
  bool GetFirstSearch() const { return FFirstSearch; }
  void Notification(TComponent* aComponent, TOperation operation) override;
  bool GetTreeRangeShown() const { return FTreeFindRange->GetVisible(); }
  TButton* GetFindButton() const { return FFindButton; }
  TDBComboBoxEh* GetTreeFindRange() const { return FTreeFindRange; }

  TDBComboBoxEh* cbText = nullptr;
  TDBComboBoxEh* cbFindIn = nullptr;
  TDBComboBoxEh* cbMatchinType = nullptr;
  TDBComboBoxEh* cbFindDirection = nullptr;
  TDBCheckBoxEh* cbCharCase = nullptr;
  TDBCheckBoxEh* cbUseFormat = nullptr;

private:
  TButton* FFindButton = nullptr;
  TButton* FCancelButton = nullptr;
  TDBComboBoxEh* FTreeFindRange = nullptr;
  TLabel* FTreeFindRangeLabel = nullptr;
  void FillColumns(const TColumnFieldItemsEh& columnFieldItems);
  void RebuildColumnsList();
  void SearchChanged(TObject* sender);
  TCustomVAZideRu* FGrid = nullptr;
  std::vector<TColumnEh*> FFindInColumns;  // one per cbFindIn entry; none for "<All>"
  std::unique_ptr<TColumnsEhList> FColumnsList;
  bool FFirstSearch = true;
  bool FModal = false;
  bool FUpdating = false;
  int FSearchPosition = 0;
  int FFullHeight = 0;
};

/// Opens the one find dialog of the program for a grid (created on first use).
void ExecuteVAZideRuFindDialog(TCustomVAZideRu* grid, const String& text, const String& fieldName,
                               const TColumnFieldItemsEh& columnFieldItems, bool modal);
/// The find dialog, when it was created.
TVAZideRuFindDlg* VAZideRuFindDlg();
/// Makes the grid library open this dialog (ExecuteVAZideRuFindDialogProc); idempotent.
void InitVAZideRuFindDlgsUnit();
