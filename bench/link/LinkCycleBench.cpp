// Time of one monitoring cycle's four requests (EEPROM 16 bytes at 0; RAM 32 words at 0x40,
// 16 words at 0x80, 10 words at 0x1A) through the real link and a real pseudo-terminal, against
// the simulator pacing every byte at the 19200-baud byte time. The reference is the physical
// limit: the wire time of the request and reply bytes at 10 bits a byte. The last line is
//   ratio link_cycle VALUE      (ours / wire time; 1.0 is the limit)
#include "SimServer.h"
#include "app/StationLink.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct THost : ILinkHost {
  void SetStatusText(int, const String&) override {}
  void ShowErrorBox(const String& caption, const String& text) override {
    std::fprintf(stderr, "%s: %s\n", caption.toStdString().c_str(), text.toStdString().c_str());
  }
  void SetHourglass(bool) override {}
  bool IsMainWindowActive() const override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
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
    for (int i = 0; i < cycles + 3; ++i) {
      auto start = std::chrono::steady_clock::now();
      bool ok = link.ReadEeprom(0, 16, b, 3) == 0 && link.ReadRam(0x40, 32, b, 3) == 0 &&
                link.ReadRam(0x80, 16, b + 64, 3) == 0 && link.ReadRam(0x1A, 10, b + 100, 3) == 0;
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      if (!ok) {
        std::fprintf(stderr, "bench-link: a request failed\n");
        rc = 1;
        break;
      }
      if (i >= 3)  // the first cycles warm the line and the caches up
        times.push_back(ms);
    }
    if (rc == 0) {
      std::sort(times.begin(), times.end());
      double median = times[times.size() / 2];
      std::printf("cycles %zu, wire bytes %d\n", times.size(), wireBytes);
      std::printf("wire time at 19200 baud: %.3f ms\n", wireMs);
      std::printf("link cycle: min %.3f ms, median %.3f ms, max %.3f ms\n", times.front(), median, times.back());
      std::printf("ratio link_cycle %.3f\n", median / wireMs);
    }
  }
  server.Stop();
  sim.join();
  std::filesystem::remove_all(dir);
  return rc;
}
