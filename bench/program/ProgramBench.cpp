// The program's own cost of polling: the main window, shown offscreen at 1024 x 735, runs its
// monitoring tick against the simulator (whose live values change every tick) and repaints its
// six grids. Measured is the CPU time of the window's thread per tick, which holds the decode,
// the table updates and the repaint but not the waiting for the line; the reference is the
// tick's wire time at 19200 baud (four requests and their replies, about 80 ms). Memory is the
// resident size after 3,000 ticks against after 100. The last lines are
//   ratio tick_cpu VALUE        (CPU per tick / wire time; goal 0.01 or less)
//   ratio memory_growth VALUE   (resident after 3,000 ticks / after 100; goal 1.01 or less)
#include "SimServer.h"
#include "app/Main1.h"
#include "grid/MemTableEh.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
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

    std::vector<double> cpu;
    long residentAt100 = 0;
    for (int tick = 1; tick <= memoryTicks; ++tick) {
      const double start = ThreadCpuMs();
      form->Timer1Timer(form->Timer1);
      DeliverPostedWork();
      if (tick > 10 && tick <= 10 + measuredTicks)  // the first ticks warm the caches up
        cpu.push_back(ThreadCpuMs() - start);
      if (tick == 100)
        residentAt100 = ResidentKb();
    }
    const long residentAtEnd = ResidentKb();
    if (form->CycleCount != memoryTicks + 2 || !form->Timer1->GetEnabled()) {
      std::fprintf(stderr, "bench-program: a tick failed (panel 1 \"%s\", panel 2 \"%s\")\n",
                   form->StatusBar1->GetPanels()->GetItem(1)->GetText().toUtf8().constData(),
                   form->StatusBar1->GetPanels()->GetItem(2)->GetText().toUtf8().constData());
      rc = 1;
    } else {
      const int wireBytes = (4 + 17) + (4 + 65) + (4 + 33) + (4 + 21);
      const double wireMs = wireBytes * kSimByteTimeMs;
      std::sort(cpu.begin(), cpu.end());
      const double median = cpu[cpu.size() / 2];
      std::printf("ticks measured %zu, wire bytes %d, wire time at 19200 baud %.3f ms\n", cpu.size(), wireBytes, wireMs);
      std::printf("tick CPU: min %.3f ms, median %.3f ms, max %.3f ms\n", cpu.front(), median, cpu.back());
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
