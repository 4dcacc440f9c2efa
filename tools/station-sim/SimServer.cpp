// Pseudo-terminal, pacing, control socket and image keeping of the simulator.
#include "SimServer.h"

#include "serial/SerialCommFile.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

double SimNowMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

namespace {

constexpr double PhysicsStepMs = 50;

void SleepUntilMs(double deadlineMs) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(deadlineMs / 1000.0);
  ts.tv_nsec = static_cast<long>(std::fmod(deadlineMs, 1000.0) * 1e6);
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

bool SetNonBlocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

TSimServer::TSimServer(TSimOptions options) : Options(std::move(options)) {
  Station.OnMemoryWritten = [this] { Dirty = true; };
}

TSimServer::~TSimServer() { Shutdown(); }

bool TSimServer::Start(std::string& error) {
  if (Options.SyncMode != 0 && Options.SyncMode != 53 && Options.SyncMode != 202) {
    error = "the synchronisation mode must be 0, 53 or 202";
    return false;
  }
  SimFillDefaults(Memory, Options.SyncMode);
  if (!Options.ImagePath.empty()) {
    struct stat st {};
    if (::stat(Options.ImagePath.c_str(), &st) == 0) {
      if (!Memory.LoadImage(Options.ImagePath, error))
        return false;
    } else if (!Memory.SaveImage(Options.ImagePath, error)) {
      return false;
    }
  }
  Physics.Step(Memory, 0);

  Master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (Master < 0 || ::grantpt(Master) != 0 || ::unlockpt(Master) != 0) {
    error = Errno("cannot create a pseudo-terminal");
    return false;
  }
  char name[128];
  if (::ptsname_r(Master, name, sizeof name) != 0) {
    error = Errno("cannot name the pseudo-terminal");
    return false;
  }
  Slave = name;
  // Holding the slave end open keeps the line up while the program closes and reopens the
  // port during its open sequence; it is never read here.
  SlaveHold = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (SlaveHold < 0) {
    error = Errno("cannot open " + Slave);
    return false;
  }
  termios tio{};
  ::tcgetattr(SlaveHold, &tio);
  ::cfmakeraw(&tio);
  ::cfsetspeed(&tio, B19200);
  ::tcsetattr(SlaveHold, TCSANOW, &tio);
  SetNonBlocking(Master);

  if (::pipe2(WakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = Errno("cannot create a pipe");
    return false;
  }

  if (!Options.ControlPath.empty()) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (Options.ControlPath.size() >= sizeof addr.sun_path) {
      error = "the control socket path is too long";
      return false;
    }
    std::strcpy(addr.sun_path, Options.ControlPath.c_str());
    Listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ::unlink(Options.ControlPath.c_str());
    if (Listener < 0 || ::bind(Listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(Listener, 4) != 0) {
      error = Errno("cannot listen on " + Options.ControlPath);
      return false;
    }
  }

  for (const auto& c : Options.StartCommands) {
    std::string answer = Command(c);
    if (answer.rfind("error", 0) == 0) {
      error = c + ": " + answer;
      return false;
    }
  }

  if (!Options.SerialCommPath.empty()) {
    std::string key = "COM" + std::to_string(Options.ComNumber);
    if (!WriteSerialCommEntry(Options.SerialCommPath, key, Slave)) {
      error = Errno("cannot write " + Options.SerialCommPath);
      return false;
    }
    Registered = true;
  }
  return true;
}

void TSimServer::Stop() {
  Stopping = true;
  if (WakePipe[1] >= 0) {
    char c = 1;
    [[maybe_unused]] ssize_t n = ::write(WakePipe[1], &c, 1);
  }
}

TSimCounters TSimServer::Counters() {
  std::lock_guard<std::mutex> lock(Mutex);
  return Station.Counters();
}

void TSimServer::Run() {
  double lastStep = SimNowMs();
  while (!Stopping) {
    std::vector<pollfd> fds;
    fds.push_back({Master, POLLIN, 0});
    fds.push_back({WakePipe[0], POLLIN, 0});
    if (Listener >= 0)
      fds.push_back({Listener, POLLIN, 0});
    for (const auto& c : Clients)
      fds.push_back({c.Fd, POLLIN, 0});
    int wait = static_cast<int>(std::max(0.0, lastStep + PhysicsStepMs - SimNowMs())) + 1;
    int r = ::poll(fds.data(), fds.size(), wait);
    if (r < 0 && errno != EINTR)
      break;
    if (r > 0) {
      if (fds[0].revents & POLLIN)
        ServeInput();
      if (fds[1].revents & POLLIN) {
        char buf[16];
        while (::read(WakePipe[0], buf, sizeof buf) > 0) {
        }
      }
      size_t next = 2;
      if (Listener >= 0 && (fds[next++].revents & POLLIN))
        AcceptClient();
      // Clients are served from the back so that a closed one can be removed in place.
      for (size_t i = fds.size(); i-- > next;)
        if (fds[i].revents & (POLLIN | POLLHUP | POLLERR))
          ServeClient(i - next);
    }
    double now = SimNowMs();
    if (now - lastStep >= PhysicsStepMs) {
      std::lock_guard<std::mutex> lock(Mutex);
      Physics.Step(Memory, (now - lastStep) / 1000.0);
      lastStep = now;
    }
  }
  Shutdown();
}

void TSimServer::ServeInput() {
  uint8_t buf[512];
  ssize_t n = ::read(Master, buf, sizeof buf);
  if (n <= 0)
    return;
  double now = SimNowMs();
  for (ssize_t i = 0; i < n; ++i) {
    // Paced, a byte has arrived only one byte time after the line was free to carry it.
    double at = now;
    if (Options.Paced) {
      at = std::max(now, LineFreeMs) + SimByteTimeMs;
      LineFreeMs = at;
    }
    TSimReply reply;
    bool answered;
    {
      std::lock_guard<std::mutex> lock(Mutex);
      answered = Station.Receive(buf[i], at, reply);
      SaveIfDirty();
    }
    if (answered)
      SendReply(reply, at);
  }
}

// Waits until deadlineMs; with abortOnInput, returns false as soon as the line brings a byte.
bool TSimServer::WaitUntil(double deadlineMs, bool abortOnInput) {
  if (!abortOnInput) {
    SleepUntilMs(deadlineMs);
    return true;
  }
  for (;;) {
    double left = deadlineMs - SimNowMs();
    if (left <= 0)
      return true;
    pollfd p{Master, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(std::ceil(left))) > 0 && (p.revents & POLLIN))
      return false;
    if (Stopping)
      return false;
  }
}

void TSimServer::WriteByte(uint8_t byte) {
  for (;;) {
    ssize_t n = ::write(Master, &byte, 1);
    if (n == 1 || (n < 0 && errno != EAGAIN && errno != EINTR))
      return;
    pollfd p{Master, POLLOUT, 0};
    ::poll(&p, 1, 10);
    if (Stopping)
      return;
  }
}

void TSimServer::SendReply(const TSimReply& reply, double startMs) {
  if (reply.GapMs > 0) {
    // Slow bytes: a station whose bytes straggle drops its answer when a new request begins.
    for (size_t i = 0; i < reply.Bytes.size(); ++i) {
      if (i > 0 && !WaitUntil(SimNowMs() + reply.GapMs, true))
        return;
      WriteByte(reply.Bytes[i]);
    }
    return;
  }
  if (!Options.Paced) {
    for (uint8_t b : reply.Bytes)
      WriteByte(b);
    return;
  }
  for (size_t i = 0; i < reply.Bytes.size(); ++i) {
    WaitUntil(startMs + (i + 1) * SimByteTimeMs, false);
    WriteByte(reply.Bytes[i]);
  }
}

void TSimServer::AcceptClient() {
  int fd = ::accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd >= 0)
    Clients.push_back({fd, {}});
}

void TSimServer::ServeClient(size_t index) {
  Client& c = Clients[index];
  char buf[256];
  ssize_t n = ::read(c.Fd, buf, sizeof buf);
  if (n <= 0) {
    if (n < 0 && errno == EAGAIN)
      return;
    ::close(c.Fd);
    Clients.erase(Clients.begin() + static_cast<long>(index));
    return;
  }
  c.Pending.append(buf, static_cast<size_t>(n));
  size_t eol;
  while ((eol = c.Pending.find('\n')) != std::string::npos) {
    std::string line = c.Pending.substr(0, eol);
    c.Pending.erase(0, eol + 1);
    std::string answer = Command(line) + "\n";
    [[maybe_unused]] ssize_t w = ::send(c.Fd, answer.data(), answer.size(), MSG_NOSIGNAL);
  }
  if (c.Pending.size() > 4096)
    c.Pending.clear();  // no command is that long
}

void TSimServer::SaveIfDirty() {
  if (!Dirty || Options.ImagePath.empty())
    return;
  Dirty = false;
  std::string error;
  if (!Memory.SaveImage(Options.ImagePath, error))
    std::fprintf(stderr, "station-sim: %s\n", error.c_str());
}

std::string TSimServer::Command(const std::string& line) {
  std::lock_guard<std::mutex> lock(Mutex);
  std::string answer = RunCommand(line);
  SaveIfDirty();
  return answer;
}

std::string TSimServer::RunCommand(const std::string& line) {
  std::istringstream in(line);
  std::string cmd, arg, extra;
  in >> cmd >> arg;
  auto onOff = [](const std::string& s, bool& value) {
    if (s == "on" || s.empty())
      value = true;
    else if (s == "off")
      value = false;
    else
      return false;
    return true;
  };
  if (cmd == "fault") {
    TSimFault fault;
    if (!ParseSimFault(arg, fault))
      return "error: unknown fault '" + arg + "'";
    in >> extra;
    int count = -1;
    if (extra == "off")
      count = 0;
    else if (!extra.empty() && extra != "on") {
      char* end = nullptr;
      long v = std::strtol(extra.c_str(), &end, 10);
      if (*end != '\0' || v < 0 || v > 1000000)
        return "error: the count must be a number, on or off";
      count = static_cast<int>(v);
    }
    Station.SetFault(fault, count);
    return "ok";
  }
  if (cmd == "cut") {
    char* end = nullptr;
    long v = std::strtol(arg.c_str(), &end, 10);
    if (arg.empty() || *end != '\0' || v < 0 || v > 255)
      return "error: cut takes a byte count 0..255";
    Station.CutNextWrite(static_cast<int>(v));
    return "ok";
  }
  if (cmd == "corrupt")
    return Station.CorruptBlock(arg) ? "ok" : "error: no checksummed block '" + arg + "'";
  if (cmd == "disconnect" || cmd == "reconnect") {
    Station.SetDisconnected(cmd == "disconnect");
    return "ok";
  }
  if (cmd == "load-break")
    return onOff(arg, Physics.LoadBreak) ? "ok" : "error: on or off";
  if (cmd == "overheat")
    return onOff(arg, Physics.ForceOverheat) ? "ok" : "error: on or off";
  if (cmd == "clear") {
    Station.ClearFaults();
    return "ok";
  }
  if (cmd == "save") {
    if (Options.ImagePath.empty())
      return "error: no image file";
    std::string error;
    return Memory.SaveImage(Options.ImagePath, error) ? "ok" : "error: " + error;
  }
  if (cmd == "status") {
    std::ostringstream s;
    s << "ok";
    for (int i = 0; i < SimFaultCount; ++i) {
      int f = Station.GetFault(static_cast<TSimFault>(i));
      if (f != 0)
        s << ' ' << SimFaultName(static_cast<TSimFault>(i)) << '=' << (f < 0 ? std::string("on") : std::to_string(f));
    }
    if (Station.GetCutAfter() >= 0)
      s << " cut=" << Station.GetCutAfter();
    if (Station.IsDisconnected())
      s << " disconnected";
    const auto& c = Station.Counters();
    s << " frames=" << c.Frames << " dropped=" << c.Dropped << " erases=" << c.Erases << " writes=" << c.Writes;
    return s.str();
  }
  return "error: unknown command '" + cmd + "'";
}

void TSimServer::Shutdown() {
  {
    std::lock_guard<std::mutex> lock(Mutex);
    if (!Options.ImagePath.empty() && Master >= 0) {
      std::string error;
      if (!Memory.SaveImage(Options.ImagePath, error))
        std::fprintf(stderr, "station-sim: %s\n", error.c_str());
    }
  }
  if (Registered) {
    // Only our own entry goes: another simulator may have taken the name since.
    std::string key = "COM" + std::to_string(Options.ComNumber);
    auto entries = ReadSerialCommEntries(Options.SerialCommPath);
    auto it = entries.find(key);
    if (it != entries.end() && it->second == Slave)
      RemoveSerialCommEntry(Options.SerialCommPath, key);
    Registered = false;
  }
  for (auto& c : Clients)
    ::close(c.Fd);
  Clients.clear();
  if (Listener >= 0) {
    ::close(Listener);
    ::unlink(Options.ControlPath.c_str());
    Listener = -1;
  }
  for (int& fd : WakePipe)
    if (fd >= 0) {
      ::close(fd);
      fd = -1;
    }
  if (SlaveHold >= 0) {
    ::close(SlaveHold);
    SlaveHold = -1;
  }
  if (Master >= 0) {
    ::close(Master);
    Master = -1;
  }
}
