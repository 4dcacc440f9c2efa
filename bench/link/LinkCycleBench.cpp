// Time of one monitoring cycle's four requests (EEPROM 16 bytes at 0; RAM 32 words at 0x40,
// 16 words at 0x80, 10 words at 0x1A) through the real link and a real pseudo-terminal, against
// the simulator pacing every byte at the 19200-baud byte time. The reference is the physical
// limit: the wire time of the request and reply bytes at 10 bits a byte.
//
// Then the CPU time of a request while a GUI thread waits for it (no windows: the link's own
// cost), the two ways the program can wait: handing the request over to the worker thread while
// the GUI thread serves its event loop, or running it on the GUI thread with each wait on the
// line served by the event loop; and, for reference, with the caller blocked in poll() (the
// windows would be dead meanwhile). The same cycles alternate between them; the CPU is the
// process's less the simulator's thread. The last line is
//   ratio link_cycle VALUE      (ours / wire time; 1.0 is the limit)
#include "SimServer.h"
#include "app/StationLink.h"
#include "ui/BlockingWork.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

enum class TWay { Caller, Worker, EventLoop };

double CpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

struct THost : ILinkHost {
  TWay Way = TWay::Caller;
  TStationLink* Link = nullptr;
  void RunLineTraffic(const std::function<void()>& traffic) override {
    auto* port = dynamic_cast<TSerialPort*>(Link->Port());
    if (port)
      port->SetWait(Way == TWay::EventLoop ? WaitForDescriptor : nullptr);
    switch (Way) {
      case TWay::Caller: traffic(); break;
      case TWay::Worker: RunBlockingWork(traffic); break;
      case TWay::EventLoop: RunWaitingWork(traffic); break;
    }
  }
  void SetStatusText(int, const String&) override {}
  void ShowErrorBox(const String& caption, const String& text) override {
    std::fprintf(stderr, "%s: %s\n", caption.toStdString().c_str(), text.toStdString().c_str());
  }
  void SetHourglass(bool) override {}
  bool IsMainWindowActive() const override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int cycles = argc > 1 ? std::atoi(argv[1]) : 60;
  if (cycles < 5)
    cycles = 5;
  char dirTemplate[] = "/tmp/bench-link-XXXXXX";
  std::string dir = ::mkdtemp(dirTemplate);

  TSimOptions options;
  options.Paced = true;
  options.SerialCommPath = dir + "/SerialComm.txt";
  options.ComNumber = 9;
  TSimServer server(options);
  std::string error;
  if (!server.Start(error)) {
    std::fprintf(stderr, "bench-link: %s\n", error.c_str());
    return 1;
  }
  std::thread sim([&] { server.Run(); });

  THost host;
  TComPortSources sources;
  sources.ScanSystem = false;
  sources.SerialCommPath = options.SerialCommPath;
  TStationLink link(host, TSerialPortFactory{}, sources);
  host.Link = &link;
  link.PortNumber = 9;
  link.WaitAfterFirstOpen = [] {};
  int rc = 0;
  if (link.OpenPort() != 0) {
    rc = 1;
  } else {
    // Bytes on the wire: each request and its reply (data and checksum).
    const int wireBytes = (4 + 17) + (4 + 65) + (4 + 33) + (4 + 21);
    const double wireMs = wireBytes * kSimByteTimeMs;
    std::vector<double> times;
    uint8_t b[121];
    auto cycle = [&] {
      return link.ReadEeprom(0, 16, b, 3) == 0 && link.ReadRam(0x40, 32, b, 3) == 0 &&
             link.ReadRam(0x80, 16, b + 64, 3) == 0 && link.ReadRam(0x1A, 10, b + 100, 3) == 0;
    };
    for (int i = 0; i < cycles + 3; ++i) {
      auto start = std::chrono::steady_clock::now();
      bool ok = cycle();
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      if (!ok) {
        std::fprintf(stderr, "bench-link: a request failed\n");
        rc = 1;
        break;
      }
      if (i >= 3)  // the first cycles warm the line and the caches up
        times.push_back(ms);
    }
    // CPU a request for each way to wait, in rounds of ten cycles that alternate between them.
    clockid_t simClock{};
    pthread_getcpuclockid(sim.native_handle(), &simClock);
    const TWay ways[3] = {TWay::Worker, TWay::EventLoop, TWay::Caller};
    double cpuMs[3] = {0, 0, 0};
    uint64_t calls[3] = {0, 0, 0};
    int requests[3] = {0, 0, 0};
    auto* port = dynamic_cast<TSerialPort*>(link.Port());
    for (int round = 0; rc == 0 && round < 3 * std::max(2, cycles / 10); ++round) {
      const int w = round % 3;
      host.Way = ways[w];
      if (!cycle()) rc = 1;  // the first cycle of a round warms this way up
      const double cpuBefore = CpuMs(CLOCK_PROCESS_CPUTIME_ID) - CpuMs(simClock);
      const uint64_t callsBefore = port ? port->ReadSystemCalls() : 0;
      for (int i = 0; rc == 0 && i < 10; ++i)
        if (!cycle()) rc = 1;
      cpuMs[w] += CpuMs(CLOCK_PROCESS_CPUTIME_ID) - CpuMs(simClock) - cpuBefore;
      calls[w] += port ? port->ReadSystemCalls() - callsBefore : 0;
      requests[w] += 40;
    }
    if (rc != 0)
      std::fprintf(stderr, "bench-link: a request failed\n");
    host.Way = TWay::Caller;
    if (rc == 0) {
      std::sort(times.begin(), times.end());
      double median = times[times.size() / 2];
      std::printf("cycles %zu, wire bytes %d\n", times.size(), wireBytes);
      std::printf("wire time at 19200 baud: %.3f ms\n", wireMs);
      std::printf("link cycle: min %.3f ms, median %.3f ms, max %.3f ms\n", times.front(), median, times.back());
      std::printf("CPU a request (windows offscreen, none shown), %d requests each:\n", requests[0]);
      std::printf("  handed over to the worker thread: %.1f us, %.2f port waits and reads\n",
                  cpuMs[0] * 1000 / requests[0], double(calls[0]) / requests[0]);
      std::printf("  waiting in the GUI thread's event loop: %.1f us, %.2f port waits and reads\n",
                  cpuMs[1] * 1000 / requests[1], double(calls[1]) / requests[1]);
      std::printf("  for reference, the caller blocked in the port's own poll(): %.1f us, %.2f port waits and reads\n",
                  cpuMs[2] * 1000 / requests[2], double(calls[2]) / requests[2]);
      std::printf("ratio link_cycle %.3f\n", median / wireMs);
    }
  }
  server.Stop();
  sim.join();
  std::filesystem::remove_all(dir);
  return rc;
}
