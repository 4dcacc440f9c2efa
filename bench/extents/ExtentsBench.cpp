// Benchmark of the paints a control's size could make large, offscreen. At normal sizes, where
// the guards against a huge control sit on the paint's path:
//   - speed_button_paint: 240 edit-button faces (drop-down, spin pair, ellipsis, plus; flat and
//     raised, some held down) of 17 x 21 painted onto a picture;
//   - button_combo_paint: a form of 60 push buttons and 60 combo boxes repainted whole;
//   - grid_show_buffers and grid_show_view: a form with a 1920 x 1080 data grid over a table of
//     1,000 records, read through the link's record buffers or through the table's own view,
//     made, shown, painted and freed.
// Each is the median of its runs in milliseconds, as "step NAME VALUE". Then one line for
// controls at the limit: a form with one control of every kind the library registers, each at
// Width = Height = 2147483647, read from form text, shown, painted and freed:
//   "limit every_control_s SECONDS peak_mb MEGABYTES controls COUNT".
// Usage: bench-extents [runs]   (default 30).
#include "classes/ClassRegistry.h"
#include "classes/FormResource.h"
#include "db/DataSource.h"
#include "grid/base/GridsEh.h"
#include "grid/base/ToolCtrlsEh.h"
#include "grid/datagrid/DBSumLst.h"
#include "grid/datagrid/VAZideRu.h"
#include "grid/edits/CalculatorEh.h"
#include "grid/edits/DBCtrlsEh.h"
#include "grid/memtable/MemTableEh.h"
#include "grid/services/DBLookupEh.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

double Median(std::vector<double> t) {
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

double MedianMs(int runs, const std::function<void()>& work) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer timer;
    timer.start();
    work();
    t.push_back(timer.nsecsElapsed() / 1e6);
  }
  return Median(t);
}

void Drain() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

long long PeakResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
  return -1;
}

std::unique_ptr<TForm> NewForm(int width, int height) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(0, 0, width, height);
  return form;
}

/// Id, Name, Price; `rows` records.
std::unique_ptr<TMemTableEh> MakeTable(int rows) {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
  t->GetFieldDefs()->Add(QStringLiteral("Price"), ftFloat);
  t->CreateDataSet();
  for (int i = 1; i <= rows; i++) {
    t->Append();
    t->GetFields()->GetField(0)->SetAsInteger(i);
    t->GetFields()->GetField(1)->SetAsString(QStringLiteral("r%1").arg(i));
    t->GetFields()->GetField(2)->SetAsFloat(i * 1.5);
    t->Post();
  }
  t->First();
  return t;
}

double SpeedButtonPaint(int runs) {
  // The faces as an edit's and a grid cell's buttons paint them, onto a window-sized picture.
  TBitmap picture(640, 480);
  const TDrawButtonControlStyleEh styles[] = {bcsDropDownEh, bcsUpDownEh, bcsEllipsisEh, bcsPlusEh};
  return MedianMs(runs, [&] {
    for (int i = 0; i < 240; ++i) {
      const TRect r(4 + (i % 30) * 20, 4 + (i / 30) * 24, 21 + (i % 30) * 20, 25 + (i / 30) * 24);
      PaintButtonControlEh(picture.GetCanvas(), r, clBtnFace, styles[i % 4], i % 3 == 0 ? 1 : 0, i % 8 >= 4,
                           i % 5 == 0, true, cbUnchecked);
    }
  });
}

double ButtonComboPaint(int runs) {
  std::unique_ptr<TForm> form = NewForm(800, 600);
  for (int i = 0; i < 60; ++i) {
    auto* b = new TButton(form.get());
    b->SetParent(form.get());
    b->SetBounds(4 + (i % 10) * 78, 4 + (i / 10) * 30, 75, 25);
    b->SetCaption(QStringLiteral("Кнопка %1").arg(i));
    auto* c = new TComboBox(form.get());
    c->SetParent(form.get());
    c->SetBounds(4 + (i % 10) * 78, 200 + (i / 10) * 30, 75, 23);
    c->GetItems()->Add(QStringLiteral("Строка"));
    c->SetItemIndex(0);
  }
  form->Show();
  Drain();
  // Repaint: the form's kept pixels are painted again, its own controls' faces with them.
  return MedianMs(runs, [&] { form->Repaint(); });
}

double GridShow(int runs, bool throughBuffers) {
  std::unique_ptr<TMemTableEh> table = MakeTable(1000);
  TDataSource source(nullptr);
  source.SetDataSet(table.get());
  return MedianMs(runs, [&] {
    std::unique_ptr<TForm> form = NewForm(1940, 1100);
    auto* grid = new TVAZideRu(form.get());
    grid->SetParent(form.get());
    grid->SetMemTableSwitch(!throughBuffers);
    grid->SetBounds(0, 0, 1920, 1080);
    grid->SetDataSource(&source);
    form->Show();
    Drain();
    form->Widget()->repaint();
    grid->SetDataSource(nullptr);
    form.reset();
    Drain();
  });
}

void RegisterEveryClass() {
  InitializeForms();
  RegisterDBLookupEhClasses();  // the edits, the data grid and their parts
  RegisterCalculatorEhClasses();
  RegisterGridsEhClasses();
  RegisterMemTableEhClasses();
}

void EveryControlAtTheLimit() {
  RegisterEveryClass();
  QByteArray text = "object FTest: TForm\n  Left = 0\n  Top = 0\n  Width = 800\n  Height = 600\n";
  int count = 0;
  for (const String& name : RegisteredClassNames()) {
    const TClassInfo* info = GetClass(name);
    if (!info || !info->Create || !InheritsFrom(name, QStringLiteral("TControl")) ||
        InheritsFrom(name, QStringLiteral("TCustomForm")))
      continue;
    text += "  object C" + QByteArray::number(count++) + ": " + name.toLatin1() +
            "\n    Left = 0\n    Top = 0\n    Width = 2147483647\n    Height = 2147483647\n  end\n";
  }
  text += "end\n";
  std::ofstream("/proc/self/clear_refs") << "5";  // a new peak from here on
  const long long before = PeakResidentKb();
  QElapsedTimer timer;
  timer.start();
  {
    auto form = std::make_unique<TForm>(nullptr);
    ReadComponentText(text, QStringLiteral("FTest.txt"), form.get());
    form->Show();
    Drain();
    form->Widget()->repaint();
    Drain();
  }
  Drain();
  std::printf("limit every_control_s %.3f peak_mb %.1f controls %d\n", timer.nsecsElapsed() / 1e9,
              (PeakResidentKb() - before) / 1024.0, count);
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InitializeForms();
  RegisterMemTableEhClasses();
  RegisterVAZideRuClasses();
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  std::printf("step speed_button_paint %.3f\n", SpeedButtonPaint(runs));
  std::printf("step button_combo_paint %.3f\n", ButtonComboPaint(runs));
  std::printf("step grid_show_buffers %.3f\n", GridShow(runs, true));
  std::printf("step grid_show_view %.3f\n", GridShow(runs, false));
  EveryControlAtTheLimit();
  return 0;
}
