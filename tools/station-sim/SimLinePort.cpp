// The client's port on a station that answers on the caller's thread.
#include "SimLinePort.h"

#include "SimServer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <poll.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

// Reads in chunks of at most 512 bytes, never asking for more than is still missing. All waits
// share one deadline set before the loop, so the whole read, not each chunk, is bounded by
// kSimLineWaitMs.
std::vector<uint8_t> SimReadLine(int fd, size_t count) {
  std::vector<uint8_t> bytes;
  const double deadline = SimNowMs() + kSimLineWaitMs;
  while (bytes.size() < count) {
    uint8_t buf[512];
    const ssize_t n = ::read(fd, buf, std::min(sizeof buf, count - bytes.size()));
    if (n > 0) {
      bytes.insert(bytes.end(), buf, buf + n);
      continue;
    }
    // End of file, or any error other than "try again" or an interrupted call, ends the read with
    // the bytes gathered so far.
    if (n == 0 || (errno != EAGAIN && errno != EINTR))
      break;
    const double left = deadline - SimNowMs();
    if (left <= 0)
      break;
    // The timeout is rounded up, so 0.3 ms left waits 1 ms instead of polling with a zero timeout.
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(std::ceil(left)));
  }
  return bytes;
}

int SimQueued(int slaveFd) {
  int n = 0;
  return ::ioctl(slaveFd, FIONREAD, &n) == 0 ? n : -1;
}

void SimAwaitQueued(int slaveFd, int count) {
  // The kernel hands the bytes on by itself; nothing here can be waited on but the count.
  const double deadline = SimNowMs() + kSimLineWaitMs;
  // Stops on an ioctl error (-1), once count bytes wait, or at the deadline, checking the count
  // every 200 µs.
  for (int n; (n = SimQueued(slaveFd)) >= 0 && n < count && SimNowMs() < deadline;)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

bool TSimLinePort::Open(const std::string& devicePath) {
  // Only a port on the station's own terminal path serves the station; any open ends a
  // transmission in progress.
  FOnLine = devicePath == FLinePath;
  FSending = false;
  return FPort.Open(devicePath);
}

bool TSimLinePort::Purge(unsigned flags) {
  FSending = false;
  return FPort.Purge(flags);
}

int TSimLinePort::Write(const uint8_t* data, int count) {
  // The first write of a transmission fixes FSentMs, and later writes keep it, so the station
  // times all the transmission's bytes from that first write.
  if (!FSending) {
    FSending = true;
    FSentMs = SimNowMs();
  }
  const int written = FPort.Write(data, count);
  // The station is served before Write returns, and only with the bytes actually written.
  if (FOnLine && written > 0)
    FServe(static_cast<size_t>(written), FSentMs);
  return written;
}

int TSimLinePort::Read(uint8_t* data, int count) {
  // A read ends the transmission, so the next write starts a new one with a new send time.
  FSending = false;
  return FPort.Read(data, count);
}

int TSimLinePort::ReadReply(uint8_t* data, int count, bool& surplus) {
  FSending = false;
  return FPort.ReadReply(data, count, surplus);
}

std::unique_ptr<ISerialPort> MakeSimLinePort(TSimServer& server) {
  TSimServer* s = &server;
  // The lambda holds the server's address, so the server must outlive the port.
  return std::make_unique<TSimLinePort>(server.SlavePath(), [s](size_t count, double sentMs) { s->ServeLine(count, sentMs); });
}
