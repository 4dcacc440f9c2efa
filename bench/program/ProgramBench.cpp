// The program as a user runs it: its windows and data module made as station-monitor makes them,
// in a scratch data folder, against the station simulator answering at the line speed (byte by
// byte at 19200 baud) on a pseudo-terminal, with Timer1 polling on its own schedule. On an X
// display when there is one, else offscreen (the output says which).
//
// Measured:
//   - start-up: seconds from start to the first complete tick, and the longest time the GUI
//     thread left its event loop unserved during the first two ticks (their one-time reads);
//   - tick CPU: the CPU time of the whole program (every thread but the simulators' and the
//     probe's) per monitoring tick, against the tick's wire time (four requests and their
//     replies, about 79 ms); and the port's read system calls per tick;
//   - UI stall: over 500 monitoring ticks from the third on, the longest time the GUI thread
//     left its event loop unserved, seen by a probe thread that posts an event every 5 ms and
//     takes the time until it is delivered; against the 200 ms tick;
//   - seconds to open the settings window (its four block reads included) until it is painted;
//   - memory: as before, the main window runs 3,000 ticks back to back against an unpaced
//     simulator; resident size after them against after 100. Every tenth tick checks on the
//     window that each cell whose text changed shows other pixels.
// The last lines are
//   ratio tick_cpu VALUE        (CPU per tick / wire time; goal 0.01 or less)
//   ratio ui_stall_max VALUE    (longest unserved time / 200 ms; goal 0.15 or less)
//   ratio memory_growth VALUE   (resident after 3,000 ticks / after 100; goal 1.01 or less)
#include "SimServer.h"
#include "app/Main1.h"
#include "app/ProgramWindows.h"
#include "app/db/mdb.h"
#include "app/mSelCOM.h"
#include "app/settings/mNumDT.h"
#include "app/settings/mRest.h"
#include "app/settings/mdatt.h"
#include "app/settings/mflash.h"
#include "grid/datagrid/VAZideRu.h"
#include "grid/memtable/MemTableEh.h"
#include "serial/SerialPort.h"
#include "ui/Forms.h"

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double ClockMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// The CPU time of the program: the whole process less the threads the bench adds.
struct TProgramCpu {
  std::vector<clockid_t> Foreign;
  double ProgramMs() const {
    double ms = ClockMs(CLOCK_PROCESS_CPUTIME_ID);
    for (clockid_t c : Foreign) ms -= ClockMs(c);
    return ms;
  }
};

// Posts an event to the GUI thread every 5 ms (once the previous one has arrived) and keeps the
// longest time one waited to be delivered: how long the GUI thread left its event loop.
class TStallProbe : public QObject {
public:
  TStallProbe() : FThread([this] { Loop(); }) {}
  ~TStallProbe() override {
    FStop = true;
    FThread.join();
  }
  clockid_t CpuClock() {
    clockid_t c{};
    pthread_getcpuclockid(FThread.native_handle(), &c);
    return c;
  }
  void SetActive(bool on) { FActive = on; }
  // The longest wait since the last call.
  double TakeLongestMs() { return FLongestUs.exchange(0) / 1000.0; }

protected:
  bool event(QEvent* e) override {
    if (e->type() != kProbe) return QObject::event(e);
    const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - FSentAt).count();
    long long longest = FLongestUs.load();
    while (waited > longest && !FLongestUs.compare_exchange_weak(longest, waited)) {
    }
    FOutstanding = false;
    return true;
  }

private:
  static constexpr QEvent::Type kProbe = QEvent::Type(QEvent::User + 901);
  void Loop() {
    while (!FStop) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (!FActive || FOutstanding) continue;
      FOutstanding = true;
      FSentAt = Clock::now();
      QCoreApplication::postEvent(this, new QEvent(kProbe));
    }
  }
  std::atomic<bool> FStop{false}, FActive{false}, FOutstanding{false};
  std::atomic<long long> FLongestUs{0};
  Clock::time_point FSentAt;  // written before the post, read after the delivery
  std::thread FThread;
};

// ---- the repaint check of the memory phase ----

struct TShownCell {
  int Grid;
  QRect Where;
  String Text;
  QImage Pixels;
};

const QImage* WindowPixels(TFMain& form) {
  QWidget* window = form.WidgetIfAllocated();
  QBackingStore* store = window ? window->backingStore() : nullptr;
  QPaintDevice* device = store ? store->paintDevice() : nullptr;
  if (!device || device->devType() != QInternal::Image) return nullptr;
  return static_cast<QImage*>(device);
}

constexpr const char* kGridNames[] = {"gMon", "dbDT", "dbErr", "gDop", "gACP", "gReg"};
constexpr int kGridCount = 6;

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

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

void DeliverPostedWork() {
  QApplication::sendPostedEvents();
  QApplication::processEvents(QEventLoop::AllEvents);
}

struct TSim {
  TSimOptions Options;
  std::unique_ptr<TSimServer> Server;
  std::thread Thread;
  bool Start(const std::string& serialComm, int com, bool paced) {
    Options.SerialCommPath = serialComm;
    Options.ComNumber = com;
    Options.Paced = paced;
    Options.SyncMode = 53;  // the leading station: every decode path and the SS colour run
    Server = std::make_unique<TSimServer>(Options);
    std::string error;
    if (!Server->Start(error)) {
      std::fprintf(stderr, "bench-program: %s\n", error.c_str());
      return false;
    }
    Thread = std::thread([this] { Server->Run(); });
    return true;
  }
  clockid_t CpuClock() {
    clockid_t c{};
    pthread_getcpuclockid(Thread.native_handle(), &c);
    return c;
  }
  void Stop() {
    if (!Server) return;
    Server->Stop();
    Thread.join();
  }
};

TComPortSources SourcesOf(const std::string& serialComm) {
  TComPortSources sources;
  sources.ScanSystem = false;
  sources.SerialCommPath = serialComm;
  return sources;
}

String PanelText(int panel) { return FMain->StatusBar1->GetPanels()->GetItem(panel)->GetText(); }

}  // namespace

int main(int argc, char** argv) {
  const auto start = Clock::now();
  const bool onDisplay = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY");
  if (!onDisplay && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  PrepareWindowingEnvironment();  // as the program's own start-up does
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("station-monitor"));
  const int stallTicks = argc > 1 ? std::max(50, std::atoi(argv[1])) : 500;
  const int cpuTicks = std::max(25, stallTicks / 2);
  const int memoryTicks = 3000;
  if (onDisplay)
    std::printf("windows on the X display %s\n", qgetenv("DISPLAY").constData());
  else
    std::printf("no X display: windows offscreen (QT_QPA_PLATFORM=%s)\n", qgetenv("QT_QPA_PLATFORM").constData());

  // The data folder, as on a service computer.
  char dirTemplate[] = "/tmp/bench-program-XXXXXX";
  const std::string dir = ::mkdtemp(dirTemplate);
  std::filesystem::copy_file(STATION_REFERENCE_DB, dir + "/BD.mdb");
  std::ofstream(dir + "/Config.txt") << "[Options]\r\nPort=9\r\nPas=0\r\n";
  std::filesystem::current_path(dir);
  TSim paced, unpaced;
  if (!paced.Start(dir + "/SerialComm.txt", 9, true) || !unpaced.Start(dir + "/SerialComm-fast.txt", 10, false))
    return 1;
  TStallProbe probe;
  TProgramCpu cpu;
  cpu.Foreign = {paced.CpuClock(), unpaced.CpuClock(), probe.CpuClock()};

  // The program's own start-up routine.
  InitializeForms();
  Screen->SetCursor(crHourGlass);
  CreateProgramWindows();
  FMain->SetComPortSources(SourcesOf(dir + "/SerialComm.txt"));
  FMain->Link().WaitAfterFirstOpen = WaitFiftyHundredths;

  // Every tick that ends is seen here; the phases follow each other from it.
  enum class TPhase { StartUp, Warm, Cpu, Stall, Done } phase = TPhase::StartUp;
  int rc = 0;
  double firstTickSeconds = 0, startUpStallMs = 0, stallMs = 0, tickCpuMs = 0, callsPerTick = 0;
  int failedTicks = 0, phaseStart = 0;
  double cpuAtStart = 0;
  uint64_t callsAtStart = 0;
  auto port = [] { return dynamic_cast<TSerialPort*>(FMain->Link().Port()); };
  TNotifyEvent tick = FMain->Timer1->OnTimer;
  FMain->Timer1->OnTimer = [&](TObject* sender) {
    tick(sender);
    const int count = FMain->CycleCount;
    if (phase != TPhase::StartUp && phase != TPhase::Done && (!PanelText(1).isEmpty() || !PanelText(2).isEmpty()))
      ++failedTicks;
    switch (phase) {
      case TPhase::StartUp:
        if (count == 1) firstTickSeconds = Seconds(Clock::now() - start);
        if (count < 2) break;
        // A probe posted inside this tick arrives once the tick is over: it is read after it.
        probe.SetActive(false);
        QTimer::singleShot(0, [&] { startUpStallMs = probe.TakeLongestMs(); });
        phase = TPhase::Warm;
        break;
      case TPhase::Warm:
        if (count < 12) break;  // the first monitoring ticks warm the caches up
        probe.TakeLongestMs();
        phase = TPhase::Cpu;
        phaseStart = count;
        cpuAtStart = cpu.ProgramMs();
        callsAtStart = port() ? port()->ReadSystemCalls() : 0;
        break;
      case TPhase::Cpu:
        if (count < phaseStart + cpuTicks) break;
        tickCpuMs = (cpu.ProgramMs() - cpuAtStart) / cpuTicks;
        callsPerTick = port() ? double(port()->ReadSystemCalls() - callsAtStart) / cpuTicks : 0;
        phase = TPhase::Stall;
        phaseStart = count;
        probe.TakeLongestMs();
        probe.SetActive(true);
        break;
      case TPhase::Stall:
        if (count < phaseStart + stallTicks) break;
        probe.SetActive(false);
        phase = TPhase::Done;
        // The settings window is opened next, outside this tick.
        QTimer::singleShot(0, [&] {
          stallMs = probe.TakeLongestMs();
          QCoreApplication::exit(0);
        });
        break;
      case TPhase::Done: break;
    }
  };

  FMain->StartUp();
  if (!FMain->Timer1->GetEnabled()) {
    std::fprintf(stderr, "bench-program: the start-up did not start polling\n");
    rc = 1;
  } else {
    probe.SetActive(true);
    Application->Run();
  }
  probe.SetActive(false);

  double settingsSeconds = 0;
  if (rc == 0) {
    const auto opening = Clock::now();
    FMain->BitBtn3->Click();
    DeliverPostedWork();
    settingsSeconds = Seconds(Clock::now() - opening);
    if (!FFlash->GetVisible()) {
      std::fprintf(stderr, "bench-program: the settings window did not open\n");
      rc = 1;
    }
    FFlash->Hide();
  }

  // Memory, as before: ticks back to back against the unpaced simulator.
  long residentAt100 = 0, residentAtEnd = 0;
  int checkedChanges = 0, unpainted = 0;
  int checkedPerGrid[kGridCount] = {};
  const bool pixelsReadable = WindowPixels(*FMain) != nullptr;
  if (rc == 0) {
    FMain->Timer1->SetInterval(24 * 3600 * 1000);
    FMain->SetComPortSources(SourcesOf(dir + "/SerialComm-fast.txt"));
    FMain->Link().PortNumber = 10;
    FMain->Link().WaitAfterFirstOpen = [] {};
    if (FMain->Link().OpenPort() != 0) rc = 1;
    DeliverPostedWork();
    const int cyclesBefore = FMain->CycleCount;
    for (int t = 1; rc == 0 && t <= memoryTicks; ++t) {
      const bool check = pixelsReadable && t % 10 == 0;
      std::vector<TShownCell> cellsBefore;
      if (check) cellsBefore = ShownCells(*FMain);
      unpaced.Server->Advance(0.2);
      FMain->Timer1Timer(FMain->Timer1);
      DeliverPostedWork();
      if (check) unpainted += UnpaintedChanges(cellsBefore, ShownCells(*FMain), checkedChanges, checkedPerGrid);
      if (t == 100) residentAt100 = ResidentKb();
    }
    residentAtEnd = ResidentKb();
    if (rc == 0 && FMain->CycleCount != cyclesBefore + memoryTicks) rc = 1;
  }

  const double wireMs = ((4 + 17) + (4 + 65) + (4 + 33) + (4 + 21)) * kSimByteTimeMs;
  // A tick whose request failed every try (a reply late on a loaded machine) still counts, with
  // its retries, in the figures; many of them mean the run did not measure the program.
  const int monitoredTicks = cpuTicks + stallTicks;
  if (rc != 0 || failedTicks * 20 > monitoredTicks || !FMain->Timer1->GetEnabled()) {
    std::fprintf(stderr, "bench-program: ticks failed (%d; panel 1 \"%s\", panel 2 \"%s\")\n", failedTicks,
                 PanelText(1).toUtf8().constData(), PanelText(2).toUtf8().constData());
    rc = 1;
  } else if (checkedPerGrid[0] == 0) {
    std::fprintf(stderr, "bench-program: no changing cell of gMon was seen on the window\n");
    rc = 1;
  } else if (!pixelsReadable || checkedChanges == 0 || unpainted > 0) {
    std::fprintf(stderr, "bench-program: %d of %d changed cells were not repainted%s\n", unpainted, checkedChanges,
                 pixelsReadable ? "" : " (the window's pixels cannot be read)");
    rc = 1;
  } else {
    std::printf("start-up: first complete tick after %.2f s; longest stall during the first two ticks %.1f ms\n",
                firstTickSeconds, startUpStallMs);
    std::printf("monitoring at the line speed: %d ticks for CPU, wire time a tick %.3f ms\n", cpuTicks, wireMs);
    std::printf("program CPU a tick (all threads but the simulators' and the probe's) %.3f ms\n", tickCpuMs);
    std::printf("port read system calls a tick %.1f\n", callsPerTick);
    std::printf("longest stall of the GUI thread over %d ticks %.1f ms\n", stallTicks, stallMs);
    std::printf("monitoring ticks that failed a request %d of %d\n", failedTicks, monitoredTicks);
    std::printf("settings window opened in %.2f s\n", settingsSeconds);
    std::printf("changed cells checked on the window %d, all repainted (", checkedChanges);
    for (int g = 0; g < kGridCount; ++g) std::printf("%s%s %d", g ? ", " : "", kGridNames[g], checkedPerGrid[g]);
    std::printf(")\n");
    std::printf("resident after 100 ticks %ld kB, after %d ticks %ld kB\n", residentAt100, memoryTicks, residentAtEnd);
    std::printf("ratio tick_cpu %.4f\n", tickCpuMs / wireMs);
    std::printf("ratio ui_stall_max %.4f\n", stallMs / 200.0);
    std::printf("ratio memory_growth %.4f\n", static_cast<double>(residentAtEnd) / static_cast<double>(residentAt100));
  }
  std::fflush(stdout);
  paced.Stop();
  unpaced.Stop();
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  // The windows and the data module go with the process, as in the program.
  std::_Exit(rc);
}
