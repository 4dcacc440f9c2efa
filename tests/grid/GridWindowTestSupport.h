// Shared fixture of the base grid's window tests: a shown form with a focused test grid whose
// cells' edit texts live in a map, so that editing in place can be followed.
#pragma once

#include "GridTestGrid.h"
#include "ui/Forms.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <map>

struct TTextGridWindow : ::testing::Test {
  TForm* Form = nullptr;
  TTestGridEh* Grid = nullptr;
  std::map<std::pair<int, int>, String> Cells;

  /// Opens the window; rowCount 0 keeps the grid's own row count.
  void OpenWindow(int rowCount = 0) {
    InitializeForms();
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 420, 260);
    Grid = new TTestGridEh(Form);
    static_cast<TControl*>(Grid)->SetParent(Form);
    Grid->SetBounds(0, 0, 400, 200);
    if (rowCount > 0)
      Grid->SetRowCount(rowCount);
    Grid->OnGetEditText = [this](TObject*, int c, int r, String& v) { v = Cells[{c, r}]; };
    Grid->OnSetEditText = [this](TObject*, int c, int r, const String& v) { Cells[{c, r}] = v; };
    Form->Show();
    Form->SetActiveControl(Grid);
    Grid->SetFocus();
    QApplication::processEvents();
  }
  void TearDown() override {
    delete Form;
    QApplication::processEvents();
  }
};
