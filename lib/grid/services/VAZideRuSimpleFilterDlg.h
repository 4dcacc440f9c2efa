// The simple-filter dialog: edits one column's in-title filter as one or two conditions (an
// operator from a list and a value) joined by AND or OR, and writes them back as the filter
// text the filter parser reads. One dialog serves every grid; it is created on first use.
#pragma once

#include "grid/datagrid/DbUtilsEh.h"
#include "grid/datagrid/VAZideRu.h"
#include "grid/edits/DBCtrlsEh.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

#include <vector>

/// The form is the library's form resource "VAZideRuSimpleFilterDialog".
class TVAZideRuSimpleFilterDialog : public TForm {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TVAZideRuSimpleFilterDialog(TComponent* aOwner);

  TColumnEh* GetColumn() const { return FColumn; }
  void SetColumn(TColumnEh* value) { FColumn = value; }
  /// Fills the operator lists (text operators only for text-like fields), the value lists
  /// with the column's values, and both rows from the column's current filter.
  void Init();
  /// The filter text the rows make: "row1", "row1 AND row2" or "row1 OR row2"; an empty row
  /// is left out. Text values of text columns are quoted, so any text is read back as typed.
  String BuildFilterText() const;
  /// Checks the built text with the filter parser and gives it to the column's filter;
  /// raises the parser's error and leaves the filter alone when the text does not read.
  void AcceptFilter();
  /// OK keeps the dialog open when the text does not read (the error is shown).
  Q_INVOKABLE void FormCloseQuery(TObject* sender, bool& canClose);
  /// The operator code (0 = empty row ... 18 = not blank) a list shows.
  int SelectedCode(const TComboBox* box) const;
  /// Selects the entry of an operator code; false when the list does not offer it.
  bool SelectCode(TComboBox* box, int code);

  TComboBox* ComboBox1 = nullptr;
  TComboBox* ComboBox2 = nullptr;
  TDBComboBoxEh* DBComboBoxEh1 = nullptr;
  TDBComboBoxEh* DBComboBoxEh2 = nullptr;
  TRadioButton* AndRadio = nullptr;
  TRadioButton* OrRadio = nullptr;

private:
  String BuildRowText(const TComboBox* box, const TDBComboBoxEh* valueBox) const;
  /// True when the filter text parses as one condition with this operator and these values.
  bool ReadsBackAs(const String& text, TSTFilterOperatorEh op, const QStringList& values) const;
  void FillRow(TComboBox* box, TDBComboBoxEh* valueBox, TSTFilterOperatorEh op, const Variant& operand);
  TSTOperandTypeEh ExpressionType() const;
  TColumnEh* FColumn = nullptr;
  std::vector<int> FCodes;  // the operator code of each list entry (both lists hold the same)
};

/// Opens the simple-filter dialog for a column (created on first use); true when closed with OK.
bool StartVAZideRuColumnFilterDialog(TColumnEh* column);
