// Pseudo-terminal, pacing, control socket and image keeping of the simulator.
#include "SimServer.h"

#include "serial/SerialCommFile.h"

#include <cassert>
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

constexpr double kPhysicsStepMs = 50;
// Bytes kept for a reader that has stopped reading; beyond them a reply is lost, as on a line
// nobody listens to.
constexpr size_t kMaxPendingOutput = 64 * 1024;

// "on" (or nothing) and "off" of a control command; false for anything else.
bool ParseOnOff(const std::string& s, bool& value) {
  if (s == "on" || s.empty())
    value = true;
  else if (s == "off")
    value = false;
  else
    return false;
  return true;
}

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

TSimServer::TSimServer(TSimOptions options) : FOptions(std::move(options)) {
  FStation.OnMemoryWritten = [this] { FDirty = true; };
  FStation.SetFrameGapMs(FOptions.FrameGapMs);
}

TSimServer::~TSimServer() { Shutdown(); }

bool TSimServer::Start(std::string& error) {
  if (FOptions.SyncMode != 0 && FOptions.SyncMode != 53 && FOptions.SyncMode != 202) {
    error = "the synchronisation mode must be 0, 53 or 202";
    return false;
  }
  SimFillDefaults(FMemory, FOptions.SyncMode);
  if (!FOptions.ImagePath.empty()) {
    struct stat st {};
    if (::stat(FOptions.ImagePath.c_str(), &st) == 0) {
      if (!FMemory.LoadImage(FOptions.ImagePath, error))
        return false;
    } else if (!FMemory.SaveImage(FOptions.ImagePath, error)) {
      return false;
    }
  }
  FPhysics.Step(FMemory, 0);

  // The log is open before the line exists, so that no request can go unrecorded.
  if (!FOptions.LogPath.empty()) {
    if (!FLog.Open(FOptions.LogPath, error))
      return false;
    FStation.OnRequest = [this](const TSimRequest& request) { FLog.Write(request); };
  }

  FMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (FMaster < 0 || ::grantpt(FMaster) != 0 || ::unlockpt(FMaster) != 0) {
    error = Errno("cannot create a pseudo-terminal");
    return false;
  }
  char name[128];
  if (::ptsname_r(FMaster, name, sizeof name) != 0) {
    error = Errno("cannot name the pseudo-terminal");
    return false;
  }
  FSlave = name;
  // Holding the slave end open keeps the line up while the program closes and reopens the
  // port during its open sequence; it is never read here.
  FSlaveHold = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (FSlaveHold < 0) {
    error = Errno("cannot open " + FSlave);
    return false;
  }
  termios tio{};
  ::tcgetattr(FSlaveHold, &tio);
  ::cfmakeraw(&tio);
  ::cfsetspeed(&tio, B19200);
  ::tcsetattr(FSlaveHold, TCSANOW, &tio);
  SetNonBlocking(FMaster);

  if (::pipe2(FWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = Errno("cannot create a pipe");
    return false;
  }

  if (!FOptions.ControlPath.empty()) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (FOptions.ControlPath.size() >= sizeof addr.sun_path) {
      error = "the control socket path is too long";
      return false;
    }
    std::strcpy(addr.sun_path, FOptions.ControlPath.c_str());
    FListener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ::unlink(FOptions.ControlPath.c_str());
    if (FListener < 0 || ::bind(FListener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(FListener, 4) != 0) {
      error = Errno("cannot listen on " + FOptions.ControlPath);
      return false;
    }
  }

  for (const auto& c : FOptions.StartCommands) {
    std::string answer = Command(c);
    if (answer.rfind("error", 0) == 0) {
      error = c + ": " + answer;
      return false;
    }
  }

  if (!FOptions.SerialCommPath.empty()) {
    std::string key = "COM" + std::to_string(FOptions.ComNumber);
    std::string reason;
    if (!WriteSerialCommEntry(FOptions.SerialCommPath, key, FSlave, &reason)) {
      error = "cannot write " + FOptions.SerialCommPath + ": " + reason;
      return false;
    }
    FRegistered = true;
  }
  return true;
}

void TSimServer::Stop() {
  FStopping = true;
  Wake();
}

void TSimServer::Wake() {
  if (FWakePipe[1] >= 0) {
    char c = 1;
    [[maybe_unused]] ssize_t n = ::write(FWakePipe[1], &c, 1);
  }
}

TSimCounters TSimServer::Counters() {
  std::lock_guard<std::mutex> lock(FMutex);
  return FStation.Counters();
}

void TSimServer::Advance(double seconds) {
  std::lock_guard<std::mutex> lock(FMutex);
  FPhysics.Step(FMemory, seconds);
}

void TSimServer::Run() {
  double lastStep = SimNowMs();
  // Served on the caller's thread, the line is none of the loop's business but for the bytes of
  // a straggling reply.
  const bool lineHere = !FOptions.ServeOnCaller;
  while (!FStopping) {
    std::vector<pollfd> fds = PollSet(lineHere);
    int r = ::poll(fds.data(), fds.size(), PollWaitMs(lastStep, lineHere));
    if (r < 0 && errno != EINTR)
      break;
    if (r > 0)
      ServePolled(fds);
    if (!lineHere)
      SendStraggler();
    StepPhysicsIfDue(lastStep);
  }
  Shutdown();
}

std::vector<pollfd> TSimServer::PollSet(bool lineHere) const {
  std::vector<pollfd> fds;
  const short lineEvents = static_cast<short>(lineHere ? (FOutput.empty() ? POLLIN : POLLIN | POLLOUT) : 0);
  fds.push_back({lineHere ? FMaster : -1, lineEvents, 0});
  fds.push_back({FWakePipe[0], POLLIN, 0});
  if (FListener >= 0)
    fds.push_back({FListener, POLLIN, 0});
  for (const auto& c : FClients)
    fds.push_back({c.Fd, POLLIN, 0});
  return fds;
}

int TSimServer::PollWaitMs(double lastStep, bool lineHere) {
  double wakeAt = lastStep + kPhysicsStepMs;
  if (!lineHere) {
    std::lock_guard<std::mutex> line(FLineMutex);
    if (FStraggler.Next < FStraggler.Bytes.size())
      wakeAt = std::min(wakeAt, FStraggler.DueMs);
  }
  return static_cast<int>(std::max(0.0, wakeAt - SimNowMs())) + 1;
}

void TSimServer::ServePolled(const std::vector<pollfd>& fds) {
  if (fds[0].revents & POLLOUT) FlushOutput();
  if (fds[0].revents & POLLIN)
    ServeInput();
  if (fds[1].revents & POLLIN) {
    char buf[16];
    while (::read(FWakePipe[0], buf, sizeof buf) > 0) {
    }
  }
  size_t next = 2;
  if (FListener >= 0 && (fds[next++].revents & POLLIN))
    AcceptClient();
  // Clients are served from the back so that a closed one can be removed in place.
  for (size_t i = fds.size(); i-- > next;)
    if (fds[i].revents & (POLLIN | POLLHUP | POLLERR))
      ServeClient(i - next);
}

void TSimServer::StepPhysicsIfDue(double& lastStep) {
  double now = SimNowMs();
  if (now - lastStep >= kPhysicsStepMs) {
    std::lock_guard<std::mutex> lock(FMutex);
    FPhysics.Step(FMemory, (now - lastStep) / 1000.0);
    lastStep = now;
  }
}

void TSimServer::ServeInput() {
  uint8_t buf[512];
  ssize_t n = ::read(FMaster, buf, sizeof buf);
  if (n <= 0)
    return;
  Feed(buf, static_cast<size_t>(n), SimNowMs());
}

void TSimServer::Feed(const uint8_t* bytes, size_t count, double nowMs) {
  for (size_t i = 0; i < count; ++i) {
    // Paced, a byte has arrived only one byte time after the line was free to carry it.
    double at = nowMs;
    if (FOptions.Paced) {
      at = std::max(nowMs, FLineFreeMs) + kSimByteTimeMs;
      FLineFreeMs = at;
    }
    TSimReply reply;
    bool answered;
    {
      std::lock_guard<std::mutex> lock(FMutex);
      answered = FStation.Receive(bytes[i], at, reply);
      SaveIfDirty();
    }
    if (answered)
      SendReply(reply, at);
  }
}

void TSimServer::ServeLine(size_t count, double sentMs) {
  assert(FOptions.ServeOnCaller && "Run() serves this line itself");
  std::lock_guard<std::mutex> line(FLineMutex);
  DropStraggler();
  FlushOutput();
  const std::vector<uint8_t> received = SimReadLine(FMaster, count);
  const int queued = SimQueued(FSlaveHold);
  const unsigned long sentBefore = FBytesSent;
  Feed(received.data(), received.size(), sentMs);
  SimAwaitQueued(FSlaveHold, queued + static_cast<int>(FBytesSent - sentBefore));
}

void TSimServer::SendStraggler() {
  std::lock_guard<std::mutex> line(FLineMutex);
  TStraggler& s = FStraggler;
  while (s.Next < s.Bytes.size() && SimNowMs() >= s.DueMs) {
    WriteByte(s.Bytes[s.Next++]);
    s.DueMs += s.GapMs;
  }
}

void TSimServer::DropStraggler() {
  TStraggler& s = FStraggler;
  const bool cut = s.Next > 0 && s.Next < s.Bytes.size();
  s = {};
  // Its last byte may still be on its way to the client, past the client's purge: the line
  // is cleared of it, as the new request's purge would have cleared it on a real line.
  if (cut)
    ::tcflush(FSlaveHold, TCIFLUSH);
}

// Waits until deadlineMs; with abortOnInput, returns false as soon as the line brings a byte.
bool TSimServer::WaitUntil(double deadlineMs, bool abortOnInput) {
  if (!abortOnInput) {
    SleepUntilMs(deadlineMs);
    return true;
  }
  // A byte that came while this loop was held back counts even when the deadline has passed.
  for (;;) {
    double left = deadlineMs - SimNowMs();
    pollfd p{FMaster, POLLIN, 0};
    if (::poll(&p, 1, left > 0 ? static_cast<int>(std::ceil(left)) : 0) > 0 && (p.revents & POLLIN))
      return false;
    if (FStopping)
      return false;
    if (left <= 0)
      return true;
  }
}

void TSimServer::WriteByte(uint8_t byte) {
  if (FOutput.empty()) {
    ssize_t n;
    do n = ::write(FMaster, &byte, 1);
    while (n < 0 && errno == EINTR);
    FBytesSent += n == 1 ? 1 : 0;
    if (n == 1 || (n < 0 && errno != EAGAIN)) return;
  }
  // The line is full: keep the byte for the loop to send when the reader takes bytes again.
  FOutput.push_back(static_cast<char>(byte));
}

void TSimServer::FlushOutput() {
  while (!FOutput.empty()) {
    ssize_t n = ::write(FMaster, FOutput.data(), FOutput.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) FOutput.clear();  // the line is gone: nobody will read these bytes
    if (n <= 0) return;
    FBytesSent += static_cast<unsigned long>(n);
    FOutput.erase(0, static_cast<size_t>(n));
  }
}

void TSimServer::SendReply(const TSimReply& reply, double startMs) {
  // A reader that has stopped reading for long loses whole replies, as on a line nobody listens to.
  if (!FOutput.empty() && FOutput.size() + reply.Bytes.size() > kMaxPendingOutput) return;
  if (reply.GapMs > 0 && FOptions.ServeOnCaller && !reply.Bytes.empty()) {
    WriteByte(reply.Bytes[0]);
    FStraggler.Bytes = reply.Bytes;
    FStraggler.Next = 1;
    FStraggler.GapMs = reply.GapMs;
    FStraggler.DueMs = SimNowMs() + reply.GapMs;
    Wake();  // the loop's next wait ends when the second byte is due
    return;
  }
  if (reply.GapMs > 0) {
    // Slow bytes: a station whose bytes straggle drops its answer when a new request begins.
    for (size_t i = 0; i < reply.Bytes.size(); ++i) {
      if (i > 0 && !WaitUntil(SimNowMs() + reply.GapMs, true))
        return;
      WriteByte(reply.Bytes[i]);
    }
    return;
  }
  if (!FOptions.Paced) {
    for (uint8_t b : reply.Bytes)
      WriteByte(b);
    return;
  }
  // A reply still going out when a new request begins is dropped too: the client has given up
  // on it (a busy machine held this loop back past the client's time-outs), and the rest of it
  // would only run into the answer to the new request, try after try.
  for (size_t i = 0; i < reply.Bytes.size(); ++i) {
    if (!WaitUntil(startMs + (i + 1) * kSimByteTimeMs, !FOptions.ServeOnCaller))
      return;
    WriteByte(reply.Bytes[i]);
  }
}

void TSimServer::AcceptClient() {
  int fd = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd >= 0)
    FClients.push_back({fd, {}});
}

void TSimServer::ServeClient(size_t index) {
  TClient& c = FClients[index];
  char buf[256];
  ssize_t n = ::read(c.Fd, buf, sizeof buf);
  if (n <= 0) {
    if (n < 0 && errno == EAGAIN)
      return;
    ::close(c.Fd);
    FClients.erase(FClients.begin() + static_cast<long>(index));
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
  if (!FDirty || FOptions.ImagePath.empty())
    return;
  FDirty = false;
  std::string error;
  if (!FMemory.SaveImage(FOptions.ImagePath, error))
    std::fprintf(stderr, "station-sim: %s\n", error.c_str());
}

std::string TSimServer::Command(const std::string& line) {
  std::lock_guard<std::mutex> lock(FMutex);
  std::string answer = RunCommand(line);
  SaveIfDirty();
  return answer;
}

std::string TSimServer::RunCommand(const std::string& line) {
  std::istringstream in(line);
  std::string cmd, arg, extra;
  in >> cmd >> arg;
  if (cmd == "fault") {
    in >> extra;
    return RunFaultCommand(arg, extra);
  }
  if (cmd == "cut") {
    char* end = nullptr;
    long v = std::strtol(arg.c_str(), &end, 10);
    if (arg.empty() || *end != '\0' || v < 0 || v > 255)
      return "error: cut takes a byte count 0..255";
    FStation.CutNextWrite(static_cast<int>(v));
    return "ok";
  }
  if (cmd == "corrupt")
    return FStation.CorruptBlock(arg) ? "ok" : "error: no checksummed block '" + arg + "'";
  if (cmd == "disconnect" || cmd == "reconnect") {
    FStation.SetDisconnected(cmd == "disconnect");
    return "ok";
  }
  if (cmd == "load-break")
    return ParseOnOff(arg, FPhysics.LoadBreak) ? "ok" : "error: on or off";
  if (cmd == "overheat")
    return ParseOnOff(arg, FPhysics.ForceOverheat) ? "ok" : "error: on or off";
  if (cmd == "flag") {
    in >> extra;
    return RunFlagCommand(arg, extra);
  }
  if (cmd == "clear") {
    FStation.ClearFaults();
    FPhysics.RaisedFlags = 0;
    FPhysics.Step(FMemory, 0);
    return "ok";
  }
  if (cmd == "save") {
    if (FOptions.ImagePath.empty())
      return "error: no image file";
    std::string error;
    return FMemory.SaveImage(FOptions.ImagePath, error) ? "ok" : "error: " + error;
  }
  if (cmd == "status")
    return StatusText();
  return "error: unknown command '" + cmd + "'";
}

std::string TSimServer::RunFaultCommand(const std::string& name, const std::string& countText) {
  TSimFault fault;
  if (!ParseSimFault(name, fault))
    return "error: unknown fault '" + name + "'";
  int count = -1;
  if (countText == "off")
    count = 0;
  else if (!countText.empty() && countText != "on") {
    char* end = nullptr;
    long v = std::strtol(countText.c_str(), &end, 10);
    if (*end != '\0' || v < 0 || v > 1000000)
      return "error: the count must be a number, on or off";
    count = static_cast<int>(v);
  }
  FStation.SetFault(fault, count);
  return "ok";
}

std::string TSimServer::RunFlagCommand(const std::string& name, const std::string& onOff) {
  bool raise = true;
  if (!ParseOnOff(onOff, raise))
    return "error: flag NAME|all on|off";
  uint32_t mask = 0;
  if (name == "all")
    mask = (1u << kSimFlagCount) - 1;
  else if (int i = FindSimFlag(name); i >= 0)
    mask = 1u << i;
  else
    return "error: unknown flag '" + name + "'";
  FPhysics.RaisedFlags = raise ? FPhysics.RaisedFlags | mask : FPhysics.RaisedFlags & ~mask;
  FPhysics.Step(FMemory, 0);  // in RAM at once, for the very next read
  return "ok";
}

std::string TSimServer::StatusText() {
  std::ostringstream s;
  s << "ok";
  for (int i = 0; i < kSimFaultCount; ++i) {
    int f = FStation.GetFault(static_cast<TSimFault>(i));
    if (f != 0)
      s << ' ' << SimFaultName(static_cast<TSimFault>(i)) << '=' << (f < 0 ? std::string("on") : std::to_string(f));
  }
  if (FStation.GetCutAfter() >= 0)
    s << " cut=" << FStation.GetCutAfter();
  if (FStation.IsDisconnected())
    s << " disconnected";
  for (int i = 0; i < kSimFlagCount; ++i)
    if (FPhysics.RaisedFlags & (1u << i))
      s << " flag=" << kSimFlags[i].Name;
  const auto& c = FStation.Counters();
  s << " frames=" << c.Frames << " dropped=" << c.Dropped << " erases=" << c.Erases << " writes=" << c.Writes;
  return s.str();
}

void TSimServer::Shutdown() {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    if (!FOptions.ImagePath.empty() && FMaster >= 0) {
      std::string error;
      if (!FMemory.SaveImage(FOptions.ImagePath, error))
        std::fprintf(stderr, "station-sim: %s\n", error.c_str());
    }
  }
  if (FRegistered) {
    // Only our own entry goes: another simulator may have taken the name since.
    std::string key = "COM" + std::to_string(FOptions.ComNumber);
    auto entries = ReadSerialCommEntries(FOptions.SerialCommPath);
    auto it = entries.find(key);
    if (it != entries.end() && it->second == FSlave)
      RemoveSerialCommEntry(FOptions.SerialCommPath, key);
    FRegistered = false;
  }
  FLog.Close();
  for (auto& c : FClients)
    ::close(c.Fd);
  FClients.clear();
  if (FListener >= 0) {
    ::close(FListener);
    ::unlink(FOptions.ControlPath.c_str());
    FListener = -1;
  }
  for (int& fd : FWakePipe)
    if (fd >= 0) {
      ::close(fd);
      fd = -1;
    }
  if (FSlaveHold >= 0) {
    ::close(FSlaveHold);
    FSlaveHold = -1;
  }
  if (FMaster >= 0) {
    ::close(FMaster);
    FMaster = -1;
  }
}
