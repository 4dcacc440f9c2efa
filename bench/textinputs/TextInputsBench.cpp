// Load times (the thread's time, best of five) of the text inputs the program reads: an INI file in memory (sections with two keys
// each in ASCII, or three in Cyrillic UTF-8 with Latin mixed in, every section then read back by
// name) and a form resource (a root with child components,
// read into a fresh root and freed, as a form is made). Each is loaded with 10,000 and 40,000
// sections or components; a load that grows in proportion to its input takes four times as
// long for four times the input.
//
// Then the grid's layout save into an INI file: a grid of 40 columns saved with SaveGridLayoutIni
// over its own earlier layout (the section erased first), in a folder of TMPDIR, against a plain
// write of the same bytes to a file of that folder (open, write, close), in turns. The last lines are
//   ratio NAME_growth VALUE     (time for 40,000 / (4 x time for 10,000); 1.0 is linear; NAME is
//                                ini, inicyr or form)
//   ratio layout40_save VALUE   (median layout save / median plain write)
#include "classes/ClassRegistry.h"
#include "classes/Component.h"
#include "classes/FormResource.h"
#include "classes/IniFile.h"
#include "grid/datagrid/VAZideRu.h"
#include "ui/Forms.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

// ASCII names, or a user's Cyrillic file in UTF-8: mixed-case Russian and Latin section names,
// keys and values.
QByteArray IniText(int sections, bool cyrillic) {
  QByteArray text;
  for (int i = 0; i < sections; ++i) {
    const QByteArray n = QByteArray::number(i);
    if (cyrillic)
      text += "[Датчик" + n + " Насосной]\r\nИмя=Канал " + n + " давление, кПа\r\nValue=" +
              QByteArray::number(i * 7) + "\r\nОписание=Насос №" + n + " (Pump), ОТКЛ\r\n\r\n";
    else
      text += "[Section" + n + "]\r\nName=Channel " + n + "\r\nValue=" + QByteArray::number(i * 7) + "\r\n\r\n";
  }
  return text;
}

QByteArray FormText(int components) {
  QByteArray text = "object Root: TComponent\n";
  for (int i = 0; i < components; ++i)
    text += "  object Item" + QByteArray::number(i) + ": TComponent\n    Tag = " + QByteArray::number(i) + "\n  end\n";
  return text + "end\n";
}

// The time this thread has run, in seconds: a load is single-threaded work, and on a shared
// machine the wall clock also counts the time other processes held the core.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// The best of a few runs, in seconds of the thread's time: the others carry the noise of a shared
// machine.
double BestOf(int runs, const std::function<void()>& work) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const double start = ThreadSeconds();
    work();
    best = std::min(best, ThreadSeconds() - start);
  }
  return best;
}

double IniLoad(int sections, bool cyrillic) {
  const QByteArray text = IniText(sections, cyrillic);
  // The names are made before the clock starts: the work timed is the load and the look-ups.
  std::vector<String> names;
  for (int i = 0; i < sections; ++i)
    names.push_back(cyrillic ? QStringLiteral("датчик%1 НАСОСНОЙ").arg(i) : QStringLiteral("section%1").arg(i));
  bool sound = true;
  const double seconds = BestOf(5, [&] {
    TMemIniFile ini{String()};
    ini.LoadFromBytes(text);
    for (int i = 0; i < sections; ++i)
      sound = sound && ini.ReadInteger(names[size_t(i)], QStringLiteral("value"), -1) == i * 7;
    if (cyrillic)
      sound = sound && ini.ReadString(names[0], QStringLiteral("описание"), String()) ==
                           QStringLiteral("Насос №0 (Pump), ОТКЛ");
  });
  if (!sound) std::fprintf(stderr, "bench-textinputs: the INI file read back wrong values\n");
  return seconds;
}

double FormLoad(int components) {
  const QByteArray text = FormText(components);
  bool sound = true;
  const double seconds = BestOf(5, [&] {
    std::unique_ptr<TComponent> root(ReadComponentText(text, QStringLiteral("bench.txt"), nullptr));
    sound = sound && root->GetComponentCount() == components &&
            root->GetComponent(components - 1)->GetTag() == components - 1;
  });
  if (!sound) std::fprintf(stderr, "bench-textinputs: the form read back wrong components\n");
  return seconds;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct TLayoutTimes {
  double Save = 0;   // ms
  double Plain = 0;  // ms
  qsizetype Bytes = 0;
};

// A 40-column grid's layout saved over its earlier one, and the same bytes written plainly, in
// turns, so that a load change on a shared machine falls on both alike.
TLayoutTimes LayoutSave(int runs) {
  TLayoutTimes times;
  QTemporaryDir folder;
  const String path = folder.filePath(QStringLiteral("layout.ini"));
  const String plainPath = folder.filePath(QStringLiteral("plain.ini"));
  auto* form = new TForm(nullptr);
  form->SetName(QStringLiteral("Form"));
  auto* grid = new TVAZideRu(form);
  grid->SetName(QStringLiteral("gMon"));
  for (int i = 0; i < 40; ++i) {
    TColumnEh* column = grid->GetColumns()->Add();
    column->SetFieldName(QStringLiteral("Field%1").arg(i));
    column->SetWidth(40 + i);
  }
  const String section = QStringLiteral("TFormgMon");
  grid->SaveGridLayoutIni(path, section, true);
  QByteArray bytes;
  {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
  }
  times.Bytes = bytes.size();
  std::vector<double> save, plain;
  for (int run = 0; run < runs; ++run) {
    const auto a = std::chrono::steady_clock::now();
    grid->SaveGridLayoutIni(path, section, true);
    const auto b = std::chrono::steady_clock::now();
    QFile file(plainPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
      std::fprintf(stderr, "bench-textinputs: the plain write failed\n");
    file.close();
    const auto c = std::chrono::steady_clock::now();
    save.push_back(std::chrono::duration<double, std::milli>(b - a).count());
    plain.push_back(std::chrono::duration<double, std::milli>(c - b).count());
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.readAll() != bytes)
    std::fprintf(stderr, "bench-textinputs: the layout saved again differs\n");
  delete form;
  times.Save = Median(save);
  times.Plain = Median(plain);
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InitializeForms();
  // Freed memory stays with the process between runs, so that the best run measures the loader
  // rather than the kernel handing out fresh pages.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  RegisterClass<TComponent>();
  const int small = 10000;
  const int large = 40000;
  const double iniSmall = IniLoad(small, false);
  const double iniLarge = IniLoad(large, false);
  const double cyrSmall = IniLoad(small, true);
  const double cyrLarge = IniLoad(large, true);
  const double formSmall = FormLoad(small);
  const double formLarge = FormLoad(large);
  std::printf("%-6s %12s %12s\n", "input", "10,000 (s)", "40,000 (s)");
  std::printf("%-6s %12.4f %12.4f\n", "ini", iniSmall, iniLarge);
  std::printf("%-6s %12.4f %12.4f\n", "inicyr", cyrSmall, cyrLarge);
  std::printf("%-6s %12.4f %12.4f\n", "form", formSmall, formLarge);
  const TLayoutTimes layout = LayoutSave(21);
  std::printf("layout40 save %.2f ms, plain write %.2f ms (%lld bytes, medians of 21)\n", layout.Save, layout.Plain,
              static_cast<long long>(layout.Bytes));
  std::printf("ratio ini_growth %.3f\n", iniLarge / (4 * iniSmall));
  std::printf("ratio inicyr_growth %.3f\n", cyrLarge / (4 * cyrSmall));
  std::printf("ratio form_growth %.3f\n", formLarge / (4 * formSmall));
  std::printf("ratio layout40_save %.3f\n", layout.Save / layout.Plain);
  return 0;
}
