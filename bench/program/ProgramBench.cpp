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
//     replies, about 79 ms); and the port's read system calls per tick. In rounds of 25 ticks,
//     alternating with rounds of the floor: a client with no window on the same port and
//     simulator that makes the same four requests (built with the link's frame layouts) on the
//     same 200 ms schedule, writes each, waits out its time on the line with one poll and reads
//     the reply in one read, verifying its length and checksum. Each side's round follows a
//     warm-up tick of its own; the program's CPU a tick against the floor's is the median of the
//     rounds' ratios;
//   - UI stall: over 500 monitoring ticks from the third on, the longest time the GUI thread
//     left its event loop unserved, seen by a probe thread that posts an event every 5 ms and
//     takes the time until it is delivered; against the 200 ms tick;
//   - seconds to open the settings window (its four block reads included) until it is painted;
//   - memory: as before, the main window runs 3,000 ticks back to back against an unpaced
//     simulator; resident size after them against after 100. Every tenth tick checks on the
//     window that each cell whose text changed shows other pixels.
// The last lines are
//   ratio tick_cpu VALUE        (CPU per tick / wire time; goal 0.01 or less)
//   ratio tick_vs_floor VALUE   (CPU per tick / the floor's; median of the rounds)
//   ratio ui_stall_max VALUE    (longest unserved time / 200 ms; goal 0.15 or less)
//   ratio memory_growth VALUE   (resident after 3,000 ticks / after 100; goal 1.01 or less)
#include "SimServer.h"
#include "app/Main1.h"
#include "app/MonitorDecode.h"
#include "app/ProgramWindows.h"
#include "app/StationLinkFrames.h"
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
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <poll.h>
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

// ---- the floor: the tick's line traffic with no window ----

// One request of the program's tick as it goes on the line: its frame and its reply's length.
struct TFloorRequest {
  std::vector<uint8_t> Frame;
  int Expected = 0;
};

// The program's tick, built with the link's own frame layouts: the setpoint block, then the RAM
// areas.
std::vector<TFloorRequest> TickRequests() {
  std::vector<TFloorRequest> requests;
  auto add = [&](TLinkOp op, const TMonitorArea& area) {
    requests.push_back({BuildRequestFrame(op, area.Address, area.Count), ExpectedReplyLength(op, area.Count)});
  };
  add(TLinkOp::ReadEeprom, kSetpointBlock);
  for (const TMonitorArea& area : kMonitorRamAreas) add(TLinkOp::ReadRam, area);
  return requests;
}

// The least a client can do for the tick: no window and no event loop; each request written in
// one call, its and its reply's time on the line waited out with one poll, the reply taken in one
// read (one byte more asked, to see a surplus), its checksum checked. A reply still short after
// the wait (a late simulator on a busy machine) is waited for byte by byte, under the link's
// interval time-out; such waits are counted. Runs on its own thread, on the program's open
// port while the program's timer is off, ticking every 200 ms as the program does.
class TFloorClient {
public:
  TFloorClient() : FRequests(TickRequests()), FThread([this] { Loop(); }) {}
  ~TFloorClient() {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FStop = true;
    }
    FWake.notify_one();
    FThread.join();
  }
  clockid_t CpuClock() {
    clockid_t c{};
    pthread_getcpuclockid(FThread.native_handle(), &c);
    return c;
  }
  // Runs one warm-up tick and `ticks` measured ones on fd, then calls done (on this thread).
  void StartRound(int fd, int ticks, std::function<void()> done) {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FFd = fd;
      FTicks = ticks;
      FDone = std::move(done);
    }
    FWake.notify_one();
  }
  // Results of the last round (read after its done).
  double CpuMsPerTick = 0;
  double CallsPerTick = 0;
  int FailedTicks = 0;
  int LateReplies = 0;

private:
  bool Request(const TFloorRequest& r, uint64_t& calls, bool& late) {
    const auto start = Clock::now();
    ++calls;
    if (::write(FFd, r.Frame.data(), r.Frame.size()) != static_cast<ssize_t>(r.Frame.size())) return false;
    // The request's and the reply's time on the line, and the port's slack for the last byte.
    const long waitUs = std::lround((static_cast<double>(r.Frame.size()) + r.Expected) * kSimByteTimeMs * 1000.0) + 1000;
    const timespec wait{waitUs / 1000000, (waitUs % 1000000) * 1000};
    ++calls;
    ::ppoll(nullptr, 0, &wait, nullptr);
    uint8_t reply[kFrameLimit + 1];
    int got = 0;
    auto lastByte = start;
    for (;;) {
      ++calls;
      const ssize_t n = ::read(FFd, reply + got, static_cast<size_t>(r.Expected + 1 - got));
      if (n > 0) {
        got += static_cast<int>(n);
        lastByte = Clock::now();
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        return false;  // a raw line with nothing come reads 0 bytes
      }
      if (got >= r.Expected) break;
      // Late: the rest is awaited under the link's time-outs (100 ms a byte in all, 100 ms between
      // two bytes once the first is in).
      late = true;
      auto bound = start + std::chrono::milliseconds(100 * r.Expected);
      if (got > 0) bound = std::min(bound, lastByte + std::chrono::milliseconds(100));
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(bound - Clock::now()).count();
      pollfd p{FFd, POLLIN, 0};
      ++calls;
      if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)))
        return false;
    }
    return got == r.Expected && reply[got - 1] == LinkChecksum(reply, got - 1);
  }
  void Round() {
    CpuMsPerTick = CallsPerTick = 0;
    FailedTicks = LateReplies = 0;
    double cpuAtStart = 0;
    uint64_t calls = 0;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (int t = 0; t <= FTicks; ++t) {
      next.tv_nsec += 200'000'000;
      if (next.tv_nsec >= 1'000'000'000) {
        next.tv_nsec -= 1'000'000'000;
        ++next.tv_sec;
      }
      ++calls;
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
      bool ok = true;
      for (const TFloorRequest& r : FRequests) {
        bool late = false;
        ok = Request(r, calls, late) && ok;
        LateReplies += late && t > 0;
      }
      FailedTicks += !ok && t > 0;
      if (t == 0) {  // the warm-up tick, as the program's first tick after a pause
        cpuAtStart = ClockMs(CLOCK_THREAD_CPUTIME_ID);
        calls = 0;
      }
    }
    CpuMsPerTick = (ClockMs(CLOCK_THREAD_CPUTIME_ID) - cpuAtStart) / FTicks;
    CallsPerTick = static_cast<double>(calls) / FTicks;
  }
  void Loop() {
    for (;;) {
      std::function<void()> done;
      {
        std::unique_lock<std::mutex> lock(FMutex);
        FWake.wait(lock, [&] { return FStop || FDone; });
        if (FStop) return;
        done = std::move(FDone);
        FDone = nullptr;
      }
      Round();
      done();
    }
  }
  static constexpr int kFrameLimit = 2 * 32 + 1;
  const std::vector<TFloorRequest> FRequests;
  std::mutex FMutex;
  std::condition_variable FWake;
  bool FStop = false;
  int FFd = -1;
  int FTicks = 0;
  std::function<void()> FDone;
  std::thread FThread;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = Clock::now();
  const bool onDisplay = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY");
  if (!onDisplay && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  PrepareWindowingEnvironment();  // as the program's own start-up does
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("station-monitor"));
  const int stallTicks = argc > 1 ? std::max(50, std::atoi(argv[1])) : 500;
  // CPU: rounds of the program's ticks alternating with rounds of the floor's, on the same paced
  // simulator and port; each round after a warm-up tick of its side.
  constexpr int kRoundTicks = 25;
  const int cpuRounds = std::max(3, stallTicks / 2 / kRoundTicks);
  const int cpuTicks = cpuRounds * kRoundTicks;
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
  TFloorClient floor;
  TProgramCpu cpu;
  cpu.Foreign = {paced.CpuClock(), unpaced.CpuClock(), probe.CpuClock(), floor.CpuClock()};

  // The program's own start-up routine.
  InitializeForms();
  Screen->SetCursor(crHourGlass);
  CreateProgramWindows();
  FMain->SetComPortSources(SourcesOf(dir + "/SerialComm.txt"));
  FMain->Link().WaitAfterFirstOpen = WaitFiftyHundredths;

  // Every tick that ends is seen here; the phases follow each other from it.
  enum class TPhase { StartUp, Warm, Cpu, Floor, Stall, Done } phase = TPhase::StartUp;
  int rc = 0;
  double firstTickSeconds = 0, startUpStallMs = 0, stallMs = 0;
  int failedTicks = 0, phaseStart = 0;
  double cpuAtStart = 0;
  uint64_t callsAtStart = 0;
  unsigned framesAtStart = 0;
  // Per round: the program's CPU and port read calls a tick, the floor's CPU and system calls a
  // tick; the simulator's frames a tick on either side.
  std::vector<double> programCpu, programCalls, floorCpu, floorCalls;
  int floorFailed = 0, floorLate = 0;
  bool framesDiffer = false;
  auto frames = [&] { return paced.Server->Counters().Frames; };
  const int requestsPerTick = static_cast<int>(TickRequests().size());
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
        [[fallthrough]];
      case TPhase::Floor:  // the program's warm-up tick after the floor's round
        if (programCpu.size() == static_cast<size_t>(cpuRounds)) {
          phase = TPhase::Stall;
          phaseStart = count;
          probe.TakeLongestMs();
          probe.SetActive(true);
          break;
        }
        phase = TPhase::Cpu;
        phaseStart = count;
        cpuAtStart = cpu.ProgramMs();
        callsAtStart = port() ? port()->ReadSystemCalls() : 0;
        framesAtStart = frames();
        break;
      case TPhase::Cpu:
        if (count < phaseStart + kRoundTicks) break;
        programCpu.push_back((cpu.ProgramMs() - cpuAtStart) / kRoundTicks);
        programCalls.push_back(port() ? double(port()->ReadSystemCalls() - callsAtStart) / kRoundTicks : 0);
        // Each tick made its four requests once (a retried request sends its frame again).
        framesDiffer = framesDiffer || frames() - framesAtStart != static_cast<unsigned>(requestsPerTick * kRoundTicks);
        // The floor's round on the same port, while the program's timer is off.
        FMain->Timer1->SetEnabled(false);
        phase = TPhase::Floor;
        framesAtStart = frames();
        floor.StartRound(port() ? port()->Handle() : -1, kRoundTicks, [&] {
          QMetaObject::invokeMethod(
              &app,
              [&] {
                floorCpu.push_back(floor.CpuMsPerTick);
                floorCalls.push_back(floor.CallsPerTick);
                floorFailed += floor.FailedTicks;
                floorLate += floor.LateReplies;
                framesDiffer =
                    framesDiffer || frames() - framesAtStart != static_cast<unsigned>(requestsPerTick * (kRoundTicks + 1));
                FMain->Timer1->SetEnabled(true);
              },
              Qt::QueuedConnection);
        });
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

  size_t wireBytes = 0;
  for (const TFloorRequest& r : TickRequests()) wireBytes += r.Frame.size() + static_cast<size_t>(r.Expected);
  const double wireMs = static_cast<double>(wireBytes) * kSimByteTimeMs;
  // Per round, the program's CPU a tick against the floor's in the round after it.
  std::vector<double> ratios;
  for (size_t i = 0; i < programCpu.size() && i < floorCpu.size(); ++i)
    ratios.push_back(floorCpu[i] > 0 ? programCpu[i] / floorCpu[i] : 0);
  const double tickCpuMs = Median(programCpu), floorMs = Median(floorCpu);
  // A tick whose request failed every try (a reply late on a loaded machine) still counts, with
  // its retries, in the figures; many of them mean the run did not measure the program.
  const int monitoredTicks = cpuTicks + stallTicks;
  if (rc != 0 || failedTicks * 20 > monitoredTicks || !FMain->Timer1->GetEnabled()) {
    std::fprintf(stderr, "bench-program: ticks failed (%d; panel 1 \"%s\", panel 2 \"%s\")\n", failedTicks,
                 PanelText(1).toUtf8().constData(), PanelText(2).toUtf8().constData());
    rc = 1;
  } else if (floorCpu.size() != static_cast<size_t>(cpuRounds) || floorFailed > 0 || framesDiffer) {
    std::fprintf(stderr, "bench-program: the floor's rounds %zu of %d, its failed ticks %d; %s\n", floorCpu.size(),
                 cpuRounds, floorFailed,
                 framesDiffer ? "a round's requests differed from four a tick" : "every round made four requests a tick");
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
    std::printf("monitoring at the line speed: %d rounds of %d ticks for CPU, wire time a tick %.3f ms\n", cpuRounds,
                kRoundTicks, wireMs);
    std::printf("program CPU a tick (all threads but the simulators', the probe's and the floor's) %.3f ms"
                " (median of rounds; %.3f to %.3f)\n",
                tickCpuMs, *std::min_element(programCpu.begin(), programCpu.end()),
                *std::max_element(programCpu.begin(), programCpu.end()));
    std::printf("port read system calls a tick %.1f\n", Median(programCalls));
    std::printf("floor CPU a tick (no window: a write, one wait and one read a request) %.3f ms (%.3f to %.3f);"
                " system calls a tick %.1f; replies late after the wait %d of %d\n",
                floorMs, *std::min_element(floorCpu.begin(), floorCpu.end()),
                *std::max_element(floorCpu.begin(), floorCpu.end()), Median(floorCalls), floorLate,
                cpuTicks * requestsPerTick);
    std::printf("program against floor a tick, by round:");
    for (double r : ratios) std::printf(" %.2f", r);
    std::printf("\n");
    std::printf("longest stall of the GUI thread over %d ticks %.1f ms\n", stallTicks, stallMs);
    std::printf("monitoring ticks that failed a request %d of %d\n", failedTicks, monitoredTicks);
    std::printf("settings window opened in %.2f s\n", settingsSeconds);
    std::printf("changed cells checked on the window %d, all repainted (", checkedChanges);
    for (int g = 0; g < kGridCount; ++g) std::printf("%s%s %d", g ? ", " : "", kGridNames[g], checkedPerGrid[g]);
    std::printf(")\n");
    std::printf("resident after 100 ticks %ld kB, after %d ticks %ld kB\n", residentAt100, memoryTicks, residentAtEnd);
    std::printf("ratio tick_cpu %.4f\n", tickCpuMs / wireMs);
    std::printf("ratio tick_vs_floor %.4f\n", Median(ratios));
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
