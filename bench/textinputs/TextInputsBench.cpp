// Load times of the text inputs the program reads: an INI file in memory (sections with two keys
// each, every section then read back by name) and a form resource (a root with child components,
// read into a fresh root and freed, as a form is made). Each is loaded with 10,000 and 40,000
// sections or components; a load that grows in proportion to its input takes four times as
// long for four times the input. The last lines are
//   ratio NAME_growth VALUE     (time for 40,000 / (4 x time for 10,000); 1.0 is linear)
#include "classes/ClassRegistry.h"
#include "classes/Component.h"
#include "classes/FormResource.h"
#include "classes/IniFile.h"

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <memory>

namespace {

QByteArray IniText(int sections) {
  QByteArray text;
  for (int i = 0; i < sections; ++i)
    text += "[Section" + QByteArray::number(i) + "]\r\nName=Channel " + QByteArray::number(i) +
            "\r\nValue=" + QByteArray::number(i * 7) + "\r\n\r\n";
  return text;
}

QByteArray FormText(int components) {
  QByteArray text = "object Root: TComponent\n";
  for (int i = 0; i < components; ++i)
    text += "  object Item" + QByteArray::number(i) + ": TComponent\n    Tag = " + QByteArray::number(i) + "\n  end\n";
  return text + "end\n";
}

// The best of a few runs, in seconds: the others carry the noise of a shared machine.
double BestOf(int runs, const std::function<void()>& work) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

double IniLoad(int sections) {
  const QByteArray text = IniText(sections);
  bool sound = true;
  const double seconds = BestOf(5, [&] {
    TMemIniFile ini{String()};
    ini.LoadFromBytes(text);
    for (int i = 0; i < sections; ++i)
      sound = sound && ini.ReadInteger(QStringLiteral("section%1").arg(i), QStringLiteral("value"), -1) == i * 7;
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

}  // namespace

int main() {
  // Freed memory stays with the process between runs, so that the best run measures the loader
  // rather than the kernel handing out fresh pages.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  RegisterClass<TComponent>();
  const int small = 10000;
  const int large = 40000;
  const double iniSmall = IniLoad(small);
  const double iniLarge = IniLoad(large);
  const double formSmall = FormLoad(small);
  const double formLarge = FormLoad(large);
  std::printf("%-6s %12s %12s\n", "input", "10,000 (s)", "40,000 (s)");
  std::printf("%-6s %12.4f %12.4f\n", "ini", iniSmall, iniLarge);
  std::printf("%-6s %12.4f %12.4f\n", "form", formSmall, formLarge);
  std::printf("ratio ini_growth %.3f\n", iniLarge / (4 * iniSmall));
  std::printf("ratio form_growth %.3f\n", formLarge / (4 * formSmall));
  return 0;
}
