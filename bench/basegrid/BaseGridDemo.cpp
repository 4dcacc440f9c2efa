// A draw grid in a window: cells hold texts that can be edited in place (click the current
// cell, F2, Enter or just type), columns can be sized by dragging the title lines, the view
// scrolls with the bars, the wheel and the keys. For trying the base grid by hand or under
// Xvfb with xdotool.
#include "grid/base/GridsEh.h"
#include "ui/Forms.h"

#include <QApplication>

#include <map>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  InitializeForms();
  auto* form = new TForm(nullptr);
  form->SetCaption("Base grid");
  form->SetBounds(40, 40, 640, 420);
  auto* grid = new TDrawGridEh(form);
  static_cast<TControl*>(grid)->SetParent(form);
  grid->SetAlign(alClient);
  grid->SetColCount(12);
  grid->SetRowCount(60);
  grid->SetOptions(grid->GetOptions() + TGridOptions{goEditing, goColSizing, goRowSizing, goTabs, goColMoving});
  std::map<std::pair<int, int>, String> cells;
  // Titles live with their column's cells, so that a moved column takes its title along.
  for (int c = 1; c < 12; ++c) cells[{c, 0}] = QString("Col %1").arg(c);
  for (int r = 1; r < 60; ++r)
    for (int c = 1; c < 12; ++c) cells[{c, r}] = QString("R%1C%2").arg(r).arg(c);
  grid->OnDrawCell = [&](TObject*, int c, int r, const TRect& rect, TGridDrawState) {
    TCanvas* cv = grid->GetCanvas();
    String text;
    if (c == 0 && r > 0) text = QString::number(r);
    else if (auto it = cells.find({c, r}); it != cells.end()) text = it->second;
    cv->GetBrush()->SetStyle(bsClear);
    cv->TextRect(rect, rect.Left + 2, rect.Top + 4, text);
    cv->GetBrush()->SetStyle(bsSolid);
  };
  grid->OnGetEditText = [&](TObject*, int c, int r, String& v) { v = cells[{c, r}]; };
  grid->OnSetEditText = [&](TObject*, int c, int r, const String& v) { cells[{c, r}] = v; };
  grid->OnColumnMoved = [&](TObject*, int from, int to) {
    for (int r = 0; r < 60; ++r) {
      String moved = cells[{from, r}];
      if (from < to)
        for (int c = from; c < to; ++c) cells[{c, r}] = cells[{c + 1, r}];
      else
        for (int c = from; c > to; --c) cells[{c, r}] = cells[{c - 1, r}];
      cells[{to, r}] = moved;
    }
  };
  Application->SetMainForm(form);
  form->Show();
  grid->SetFocus();
  app.exec();
  delete form;
  return 0;
}
