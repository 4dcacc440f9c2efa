// The program's own cost of polling: the main window, shown offscreen at 1024 x 735, runs its
// monitoring tick against the simulator and repaints its six grids. Between two ticks the
// simulator moves on by one polling period, so its live values change every tick as on a real
// line. Measured is the CPU time of the whole program per tick: every thread of the process but
// the simulator's (the raster engine may hand fills to a thread pool), which holds the decode,
// the table updates and the repaint but not the waiting for the line; the reference is the
// tick's wire time at 19200 baud (four requests and their replies, about 80 ms). Every cell whose
// text a tick changed must show other pixels on the window afterwards: a repaint that skipped a
// change fails the run. Memory is the resident size after 3,000 ticks against after 100.
// The last lines are
//   ratio tick_cpu VALUE        (CPU per tick / wire time; goal 0.01 or less)
//   ratio memory_growth VALUE   (resident after 3,000 ticks / after 100; goal 1.01 or less)
#include "SimServer.h"
#include "app/Main1.h"
#include "grid/MemTableEh.h"
#include "grid/VAZideRu.h"

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <pthread.h>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

double ClockMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// The CPU time of the program: the whole process less the simulator's thread.
struct TProgramCpu {
  clockid_t Simulator{};
  double ProgramMs() const { return ClockMs(CLOCK_PROCESS_CPUTIME_ID) - ClockMs(Simulator); }
  double WindowThreadMs() const { return ClockMs(CLOCK_THREAD_CPUTIME_ID); }
};

// One data cell of the main window's grids: where it is on the window, the text it shows and
// its pixels there.
struct TShownCell {
  int Grid;  // index into kGridNames
  QRect Where;
  String Text;
  QImage Pixels;
};

// The window's pixels as the screen has them: the backing store the grids' paints land in.
const QImage* WindowPixels(TFMain& form) {
  QWidget* window = form.WidgetIfAllocated();
  QBackingStore* store = window ? window->backingStore() : nullptr;
  QPaintDevice* device = store ? store->paintDevice() : nullptr;
  if (!device || device->devType() != QInternal::Image) return nullptr;
  return static_cast<QImage*>(device);
}

constexpr const char* kGridNames[] = {"gMon", "dbDT", "dbErr", "gDop", "gACP", "gReg"};
constexpr int kGridCount = 6;

// The data cells of the current record of every grid, in window coordinates.
std::vector<TShownCell> ShownCells(TFMain& form) {
  std::vector<TShownCell> cells;
  const QImage* pixels = WindowPixels(form);
  const QPoint window = form.WidgetIfAllocated()->mapToGlobal(QPoint(0, 0));
  TVAZideRu* const grids[kGridCount] = {form.gMon, form.dbDT, form.dbErr, form.gDop, form.gACP, form.gReg};
  for (int g = 0; g < kGridCount; ++g) {
    TVAZideRu* grid = grids[g];
    const int row = grid->CurrentRecordRow();
    const bool panel = grid->GetRowPanel()->GetActive();
    const TRect rowRect = grid->CellRect(grid->GetIndicatorOffset(), row);
    for (int i = 0; i < grid->GetColumns()->GetCount(); ++i) {
      TColumnEh* column = grid->GetColumns()->GetColumn(i);
      if (!column->GetVisible() || !column->GetField()) continue;
      TRect r = grid->CellRect(grid->DataToRawColumn(i), row);
      if (panel) {
        const TRowPanelCellEh& c = column->GetRowPanelCell();
        const TRect whole(rowRect.Left + c.DataLeft, rowRect.Top + c.CellTop, rowRect.Left + c.DataLeft + c.DataWidth,
                          rowRect.Top + c.CellTop + c.CellHeight);
        IntersectRect(r, whole, rowRect);
        // A cell cut by the grid's edge may show a slice that looks the same for both values.
        if (r != whole) continue;
      }
      if (IsRectEmpty(r)) continue;  // scrolled out of the window
      const TPoint origin = grid->ClientToScreen(Point(r.Left, r.Top));
      const QRect where(origin.X - window.x(), origin.Y - window.y(), r.Right - r.Left, r.Bottom - r.Top);
      cells.push_back({g, where, column->DisplayText(), pixels ? pixels->copy(where) : QImage()});
    }
  }
  return cells;
}

// The cells whose text changed between two looks but whose pixels on the window did not.
int UnpaintedChanges(const std::vector<TShownCell>& before, const std::vector<TShownCell>& after, int& changed,
                     int (&changedPerGrid)[kGridCount]) {
  int unpainted = 0;
  for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
    if (before[i].Where != after[i].Where || before[i].Text == after[i].Text) continue;
    ++changed;
    ++changedPerGrid[before[i].Grid];
    if (before[i].Pixels == after[i].Pixels) ++unpainted;
  }
  return unpainted;
}

// Resident set size in kilobytes.
long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Delivers everything the tick posted: the grids' repaints included.
void DeliverPostedWork() {
  QApplication::sendPostedEvents();
  QApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int measuredTicks = argc > 1 ? std::max(50, std::atoi(argv[1])) : 500;
  const int memoryTicks = 3000;

  char dirTemplate[] = "/tmp/bench-program-XXXXXX";
  const std::string dir = ::mkdtemp(dirTemplate);
  TSimOptions options;
  options.SerialCommPath = dir + "/SerialComm.txt";
  options.ComNumber = 9;
  options.SyncMode = 53;  // the leading station: every decode path and the SS colour run
  TSimServer server(options);
  std::string error;
  if (!server.Start(error)) {
    std::fprintf(stderr, "bench-program: %s\n", error.c_str());
    return 1;
  }
  std::thread sim([&] { server.Run(); });

  RegisterMainClasses();
  auto* form = new TFMain(nullptr);
  FMain = form;
  TComPortSources sources;
  sources.ScanSystem = false;
  sources.SerialCommPath = options.SerialCommPath;
  form->SetComPortSources(sources);
  form->Link().PortNumber = 9;
  form->Link().WaitAfterFirstOpen = [] {};
  int rc = 0;
  if (form->Link().OpenPort() != 0) {
    rc = 1;
  } else {
    form->SyncMode = 53;
    form->SetBounds(0, 0, 1024, 735);
    form->Show();
    form->EditMonitorTables();
    // Past the first two ticks, whose one-time work belongs to the settings windows. The ticks
    // are run here one by one, so the timer itself must not fire in between.
    form->CycleCount = 2;
    form->Timer1->SetInterval(24 * 3600 * 1000);
    DeliverPostedWork();

    TProgramCpu clock;
    pthread_getcpuclockid(sim.native_handle(), &clock.Simulator);
    std::vector<double> cpu, windowCpu;
    long residentAt100 = 0;
    int checkedChanges = 0, unpainted = 0;
    int checkedPerGrid[kGridCount] = {};
    const bool pixelsReadable = WindowPixels(*form) != nullptr;
    for (int tick = 1; tick <= memoryTicks; ++tick) {
      // Every tenth tick the changed cells are compared on the window, outside the measure.
      const bool check = pixelsReadable && tick % 10 == 0;
      std::vector<TShownCell> cellsBefore;
      if (check)
        cellsBefore = ShownCells(*form);
      // The station moves on by one polling period between two ticks, as it does on a real
      // line: the ticks here follow each other faster than the timer would start them.
      server.Advance(0.2);
      const double start = clock.ProgramMs();
      const double windowStart = clock.WindowThreadMs();
      form->Timer1Timer(form->Timer1);
      DeliverPostedWork();
      const double spent = clock.ProgramMs() - start;
      const double windowSpent = clock.WindowThreadMs() - windowStart;
      if (tick > 10 && tick <= 10 + measuredTicks) {  // the first ticks warm the caches up
        cpu.push_back(spent);
        windowCpu.push_back(windowSpent);
      }
      if (check)
        unpainted += UnpaintedChanges(cellsBefore, ShownCells(*form), checkedChanges, checkedPerGrid);
      if (tick == 100)
        residentAt100 = ResidentKb();
    }
    const long residentAtEnd = ResidentKb();
    if (form->CycleCount != memoryTicks + 2 || !form->Timer1->GetEnabled()) {
      std::fprintf(stderr, "bench-program: a tick failed (panel 1 \"%s\", panel 2 \"%s\")\n",
                   form->StatusBar1->GetPanels()->GetItem(1)->GetText().toUtf8().constData(),
                   form->StatusBar1->GetPanels()->GetItem(2)->GetText().toUtf8().constData());
      rc = 1;
    } else if (checkedPerGrid[0] == 0) {
      // The main grid holds the live measurements: a run in which none of its cells changed on
      // the window measured a screen without its main work.
      std::fprintf(stderr, "bench-program: no changing cell of gMon was seen on the window\n");
      rc = 1;
    } else if (!pixelsReadable || checkedChanges == 0 || unpainted > 0) {
      std::fprintf(stderr, "bench-program: %d of %d changed cells were not repainted%s\n", unpainted, checkedChanges,
                   pixelsReadable ? "" : " (the window's pixels cannot be read)");
      rc = 1;
    } else {
      const int wireBytes = (4 + 17) + (4 + 65) + (4 + 33) + (4 + 21);
      const double wireMs = wireBytes * kSimByteTimeMs;
      std::sort(cpu.begin(), cpu.end());
      std::sort(windowCpu.begin(), windowCpu.end());
      const double median = cpu[cpu.size() / 2];
      std::printf("ticks measured %zu, wire bytes %d, wire time at 19200 baud %.3f ms\n", cpu.size(), wireBytes, wireMs);
      std::printf("changed cells checked on the window %d, all repainted (", checkedChanges);
      for (int g = 0; g < kGridCount; ++g) std::printf("%s%s %d", g ? ", " : "", kGridNames[g], checkedPerGrid[g]);
      std::printf(")\n");
      std::printf("tick CPU of the program (all threads but the simulator's): min %.3f ms, median %.3f ms, max %.3f ms\n",
                  cpu.front(), median, cpu.back());
      std::printf("tick CPU of the window's thread alone: median %.3f ms\n", windowCpu[windowCpu.size() / 2]);
      std::printf("resident after 100 ticks %ld kB, after %d ticks %ld kB\n", residentAt100, memoryTicks, residentAtEnd);
      std::printf("ratio tick_cpu %.4f\n", median / wireMs);
      std::printf("ratio memory_growth %.4f\n", static_cast<double>(residentAtEnd) / static_cast<double>(residentAt100));
    }
  }
  delete form;
  FMain = nullptr;
  server.Stop();
  sim.join();
  std::filesystem::remove_all(dir);
  return rc;
}
