// Harness of the end-to-end runs: a scratch run folder with the program's files, the station
// simulator as a process on a pseudo-terminal writing its request log, the real station-monitor
// process started in that folder, an X server of its own for the runs that must answer a box or
// find a window, and the simulator's request log read back as records.
//
// Everything waits on a condition (a log line, a window, a process end) with a generous upper
// bound for a loaded machine running sanitizer builds; nothing sleeps for a fixed time.
#pragma once

#include "serial/ComPorts.h"
#include "sql/ADODB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace e2e {

// Upper bounds of the waits: a sanitizer build on a busy machine starts slowly.
inline constexpr int kStartMs = 60000;
inline constexpr int kStepMs = 30000;

inline double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Polls done every pollMs until it holds or maxMs passed; returns whether it held.
inline bool WaitFor(const std::function<bool()>& done, int maxMs = kStepMs, int pollMs = 10) {
  const double deadline = NowMs() + maxMs;
  while (!done()) {
    if (NowMs() >= deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
  }
  return true;
}

// Asking the X server means starting xdotool: it is asked less often.
inline constexpr int kWindowPollMs = 100;

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Whole lines only: a last line still being written (no line end yet) is left out, unless
// withLast (a finished file whose last line has no line end).
inline std::vector<std::string> ReadLines(const std::string& path, bool withLast = false) {
  std::string all = ReadFile(path);
  if (withLast && !all.empty() && all.back() != '\n')
    all += '\n';
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t eol; (eol = all.find('\n', start)) != std::string::npos; start = eol + 1) {
    std::string line = all.substr(start, eol - start);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// One line of the simulator's request log.
struct TLoggedRequest {
  double AtMs = 0;
  double LastAtMs = 0;  // of the last try, once Collapse() has folded the retries in
  std::string Kind;
  uint32_t Address = 0;
  std::string Count;
  std::string Data;
  bool Answered = true;

  // "read-ram 0x0040 32": the request without its time, data and answer mark.
  std::string Text() const {
    char address[16];
    std::snprintf(address, sizeof address, "0x%04X", static_cast<unsigned>(Address));
    return Kind + " " + address + " " + Count;
  }
  bool IsWrite() const { return Kind == "write-eeprom" || Kind == "write-flash" || Kind == "erase-flash"; }
};

inline std::vector<TLoggedRequest> ReadRequestLog(const std::string& path) {
  std::vector<TLoggedRequest> out;
  for (const auto& line : ReadLines(path)) {
    std::istringstream in(line);
    TLoggedRequest r;
    std::string address, word;
    if (!(in >> r.AtMs >> r.Kind >> address >> r.Count))
      continue;
    r.Address = static_cast<uint32_t>(std::stoul(address, nullptr, 16));
    r.LastAtMs = r.AtMs;
    while (in >> word) {
      if (word == "no-answer")
        r.Answered = false;
      else
        r.Data = word;
    }
    out.push_back(r);
  }
  return out;
}

// The requests with the program's retries folded in: a request that repeats the one before it,
// which the station did answer, is a new try of it (on a busy machine a reply can come too late for
// the program's read time-outs). Unanswered tries stay, as the station saw them.
inline std::vector<TLoggedRequest> Collapse(const std::vector<TLoggedRequest>& requests) {
  std::vector<TLoggedRequest> out;
  for (const auto& r : requests) {
    if (!out.empty() && out.back().Answered && r.Text() == out.back().Text() && r.Data == out.back().Data) {
      out.back().LastAtMs = r.AtMs;
      out.back().Answered = r.Answered;
      continue;
    }
    out.push_back(r);
  }
  return out;
}

inline std::vector<std::string> Texts(const std::vector<TLoggedRequest>& requests, size_t from = 0,
                                      size_t count = std::string::npos) {
  std::vector<std::string> out;
  for (size_t i = from; i < requests.size() && out.size() < count; ++i)
    out.push_back(requests[i].Text());
  return out;
}

// A child process with its standard output and error in files.
class TProcess {
public:
  struct TOptions {
    std::vector<std::string> Args;  // Args[0] is the program
    std::string Dir;
    std::vector<std::string> Env;   // KEY=VALUE, replacing inherited ones
    std::vector<std::string> Unset; // inherited names to drop
    std::string Stdout = "/dev/null";
    std::string Stderr = "/dev/null";
    bool AsNobody = false;          // when root: run as uid/gid 65534
    int KeepFd = -1;                // passed on as descriptor 3
  };

  TProcess() = default;
  TProcess(const TProcess&) = delete;
  TProcess& operator=(const TProcess&) = delete;
  ~TProcess() { Kill(); }

  bool Start(const TOptions& options) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      std::string name = entry.substr(0, entry.find('='));
      bool drop = false;
      for (const auto& o : options.Env)
        drop = drop || o.substr(0, o.find('=')) == name;
      for (const auto& u : options.Unset)
        drop = drop || u == name;
      if (!drop)
        env.push_back(entry);
    }
    env.insert(env.end(), options.Env.begin(), options.Env.end());
    // Everything the child needs is made before the fork: after it only async-signal-safe calls.
    std::vector<char*> argv, envp;
    std::vector<std::string> args = options.Args;
    for (auto& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env)
      envp.push_back(e.data());
    envp.push_back(nullptr);
    const bool dropRoot = options.AsNobody && ::geteuid() == 0;
    int out = ::open(options.Stdout.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    int err = ::open(options.Stderr.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0 || err < 0)
      return false;
    FPid = ::fork();
    if (FPid == 0) {
      ::dup2(out, 1);
      ::dup2(err, 2);
      if (options.KeepFd >= 0)
        ::dup2(options.KeepFd, 3);
      ::setpgid(0, 0);
      if (!options.Dir.empty() && ::chdir(options.Dir.c_str()) != 0)
        ::_exit(127);
      if (dropRoot && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
        ::_exit(126);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(out);
    ::close(err);
    return FPid > 0;
  }

  pid_t Pid() const { return FPid; }

  bool Running() {
    Reap(false);
    return FPid > 0 && !FEnded;
  }
  // The exit code once the process has ended within maxMs; 128 + signal for a killed one; -1
  // when it is still running then.
  int WaitExit(int maxMs = kStepMs) {
    if (!WaitFor([&] { return !Running(); }, maxMs))
      return -1;
    if (WIFEXITED(FStatus))
      return WEXITSTATUS(FStatus);
    if (WIFSIGNALED(FStatus))
      return 128 + WTERMSIG(FStatus);
    return -1;
  }
  // SIGTERM, then SIGKILL when it does not end.
  void Stop() {
    if (!Running())
      return;
    ::kill(FPid, SIGTERM);
    if (WaitExit(10000) < 0)
      Kill();
  }
  void Kill() {
    if (FPid <= 0 || FEnded)
      return;
    ::kill(FPid, SIGKILL);
    Reap(true);
  }

private:
  void Reap(bool block) {
    if (FPid <= 0 || FEnded)
      return;
    if (::waitpid(FPid, &FStatus, block ? 0 : WNOHANG) == FPid)
      FEnded = true;
  }
  pid_t FPid = -1;
  bool FEnded = false;
  int FStatus = 0;
};

// The scratch folder of one run: Root holds the logs, Run is the program's current folder.
class TRunFolder {
public:
  TRunFolder() {
    char tmpl[] = "/tmp/e2e-XXXXXX";
    Root = ::mkdtemp(tmpl);
    Run = Root + "/run";
    std::filesystem::create_directory(Run);
    // The program may run as an ordinary user (see TProcess::AsNobody).
    std::filesystem::permissions(Root, std::filesystem::perms::all);
    std::filesystem::permissions(Run, std::filesystem::perms::all);
  }
  // A failed run's folder stays for a person to look at (logs, the program's files, pictures).
  ~TRunFolder() {
    if (::testing::Test::HasFailure())
      std::fprintf(stderr, "the run's folder is kept: %s\n", Root.c_str());
    else
      std::filesystem::remove_all(Root);
  }
  TRunFolder(const TRunFolder&) = delete;
  TRunFolder& operator=(const TRunFolder&) = delete;

  std::string File(const std::string& name) const { return Run + "/" + name; }
  std::string Log(const std::string& name) const { return Root + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const { WriteFile(File(name), bytes); }
  void CopyReferenceDb() const {
    std::filesystem::copy_file(STATION_REFERENCE_DB, File("BD.mdb"), std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(File("BD.mdb"), std::filesystem::perms::all);
  }
  // "Config.txt" with the given keys of section Options, lines ended by CR LF.
  void WriteConfig(const std::vector<std::string>& keys) const {
    std::string text = "[Options]\r\n";
    for (const auto& k : keys)
      text += k + "\r\n";
    Write("Config.txt", text);
  }

  std::string Root;
  std::string Run;
};

// station-sim on a pseudo-terminal, registered as COM<n> in the run folder's "SerialComm.txt",
// logging every request to Root/requests.log, with its control socket at Root/sim.ctl.
class TSimulator {
public:
  explicit TSimulator(const TRunFolder& folder) : FFolder(folder) {}
  ~TSimulator() { Stop(); }

  void Start(int com, const std::vector<std::string>& extra = {}) {
    TProcess::TOptions o;
    o.Args = {STATION_SIM_PATH, "--com", std::to_string(com), "--log", LogPath(), "--control", ControlPath()};
    o.Args.insert(o.Args.end(), extra.begin(), extra.end());
    o.Dir = FFolder.Run;
    o.Stdout = FFolder.Log("sim.out");
    o.Stderr = FFolder.Log("sim.err");
    ASSERT_TRUE(FProcess.Start(o));
    // Its first line names the terminal once "SerialComm.txt" holds the entry.
    ASSERT_TRUE(WaitFor([&] { return !ReadLines(FFolder.Log("sim.out")).empty() || !FProcess.Running(); }))
        << "the simulator did not start";
    ASSERT_TRUE(FProcess.Running()) << ReadFile(FFolder.Log("sim.err"));
  }
  void Stop() { FProcess.Stop(); }

  std::string LogPath() const { return FFolder.Log("requests.log"); }
  std::string ControlPath() const { return FFolder.Log("sim.ctl"); }
  // The request log as written, every try on its own line.
  std::vector<TLoggedRequest> Tries() const { return ReadRequestLog(LogPath()); }
  // The requests, retries folded in (see Collapse).
  std::vector<TLoggedRequest> Requests() const { return Collapse(Tries()); }

  // One control command; its one-line answer.
  std::string Command(const std::string& command) const {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, ControlPath().c_str(), sizeof addr.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd);
      return "error: no control socket";
    }
    std::string line = command + "\n";
    [[maybe_unused]] ssize_t w = ::write(fd, line.data(), line.size());
    std::string answer;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n')
      answer += c;
    ::close(fd);
    return answer;
  }

private:
  const TRunFolder& FFolder;
  TProcess FProcess;
};

// An X server of the run's own (Xvfb on a free display), for runs that answer boxes or look
// for windows; xdotool talks to it.
class TXServer {
public:
  TXServer() = default;
  ~TXServer() { FProcess.Stop(); }

  void Start() {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    TProcess::TOptions o;
    // -noreset: a server resets itself when its last client goes, and a client that comes while it
    // does (the program starting as an xdotool call ends) finds no display.
    o.Args = {"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"};
    o.KeepFd = fds[1];
    ASSERT_TRUE(FProcess.Start(o));
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const double deadline = NowMs() + kStepMs;
    while (number.find('\n') == std::string::npos && NowMs() < deadline) {
      if (::poll(&p, 1, 100) <= 0)
        continue;
      char buf[16];
      ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n <= 0)
        break;
      number.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb named no display";
    Display = ":" + number.substr(0, number.find('\n'));
    // The program is started only once the server answers a client: a busy machine can leave a
    // program that comes too early without a display.
    ASSERT_TRUE(WaitFor([&] { return Xdotool({"getdisplaygeometry"}) == 0; }, kStepMs, kWindowPollMs))
        << "the X server " << Display << " never answered";
  }

  // Runs xdotool with the arguments; its exit code, standard output in out.
  int Xdotool(const std::vector<std::string>& args, std::string* out = nullptr) const {
    char tmpl[] = "/tmp/e2e-xdotool-XXXXXX";
    int fd = ::mkstemp(tmpl);
    ::close(fd);
    TProcess p;
    TProcess::TOptions o;
    o.Args = {"/usr/bin/xdotool"};
    o.Args.insert(o.Args.end(), args.begin(), args.end());
    o.Env = {"DISPLAY=" + Display};
    o.Stdout = tmpl;
    if (!p.Start(o))
      return -1;
    int code = p.WaitExit();
    if (out)
      *out = ReadFile(tmpl);
    ::unlink(tmpl);
    return code;
  }
  // Visible windows whose title matches the regular expression.
  std::vector<std::string> Windows(const std::string& titleRegex) const {
    std::string out;
    Xdotool({"search", "--onlyvisible", "--name", titleRegex}, &out);
    std::vector<std::string> ids;
    std::istringstream in(out);
    for (std::string id; in >> id;)
      ids.push_back(id);
    return ids;
  }
  // Waits for a visible window whose title matches; its id, or empty (said on the test's output:
  // what was awaited, and for how long).
  std::string WaitForWindow(const std::string& titleRegex, int maxMs = kStartMs) const {
    std::string id;
    const bool shown = WaitFor(
        [&] {
          auto ids = Windows(titleRegex);
          if (!ids.empty())
            id = ids.front();
          return !id.empty();
        },
        maxMs, kWindowPollMs);
    if (!shown)
      std::fprintf(stderr, "gave up after %d s waiting for a window titled %s on %s\n", maxMs / 1000,
                   titleRegex.c_str(), Display.c_str());
    return id;
  }
  // Sends keys to a window (the server has no window manager to give it the focus).
  void Keys(const std::string& window, const std::vector<std::string>& keys) const {
    std::vector<std::string> args = {"key", "--window", window};
    args.insert(args.end(), keys.begin(), keys.end());
    Xdotool(args);
  }
  void Type(const std::string& window, const std::string& text) const {
    Xdotool({"type", "--window", window, "--delay", "20", text});
  }
  // A picture of the whole screen (for a person looking at a failed run).
  void Screenshot(const std::string& path) const {
    TProcess p;
    TProcess::TOptions o;
    o.Args = {"/usr/bin/import", "-window", "root", path};
    o.Env = {"DISPLAY=" + Display};
    if (p.Start(o))
      p.WaitExit();
  }

  std::string Display;

private:
  TProcess FProcess;
};

// How the program is started.
struct TMonitorStart {
  const TXServer* X = nullptr;  // null: offscreen
  bool AsNobody = false;        // when root: as uid 65534 (file permissions then bind)
  // Hides the machine's own serial ports, so that the port list is "SerialComm.txt" alone:
  // a private mount namespace with an empty /sys/class/tty (the UARTs are found there).
  bool HideSystemPorts = false;
  // Files of the run folder (names) the program finds read-only whoever it runs as (root writes
  // any file a mode forbids): each is bound read-only over itself in a private mount namespace.
  std::vector<std::string> ReadOnlyFiles;
  // A command the program is started through (a tracer): its path and arguments, the program's
  // path after them.
  std::vector<std::string> Launcher;
};

// Whether this machine lists serial ports of its own (its UARTs, USB adapters).
inline bool MachineListsSerialPorts() {
  TComPortSources own;
  own.SerialCommPath = "/nonexistent/SerialComm.txt";
  return !ListComPorts(own).empty();
}

// Whether a program can be started with an empty /sys/class/tty of its own: needs mount
// namespaces (root, or unprivileged user namespaces), which some machines do not grant.
inline bool SystemPortsCanBeHidden() {
  std::string probe = "/usr/bin/unshare --mount --propagation private ";
  if (::geteuid() != 0)
    probe += "--map-root-user ";
  probe += "-- /bin/sh -c 'mount -t tmpfs none /sys/class/tty' >/dev/null 2>&1";
  return std::system(probe.c_str()) == 0;
}

// The real station-monitor started in the run folder: offscreen, or on a TXServer.
class TMonitor {
public:
  explicit TMonitor(const TRunFolder& folder) : FFolder(folder) {}
  ~TMonitor() { FProcess.Stop(); }

  void Start() { Start(TMonitorStart{}); }
  void Start(const TMonitorStart& start) {
    TProcess::TOptions o;
    // A machine without serial ports of its own needs nothing hidden; one whose ports cannot be
    // hidden cannot show the program a port list of "SerialComm.txt" alone.
    const bool hide = start.HideSystemPorts && MachineListsSerialPorts();
    if ((hide || !start.ReadOnlyFiles.empty()) && !SystemPortsCanBeHidden())
      GTEST_SKIP() << "this machine grants no mount namespace to hide its serial ports or to make a file read-only";
    if (hide || !start.ReadOnlyFiles.empty()) {
      o.Args = {"/usr/bin/unshare", "--mount", "--propagation", "private"};
      if (::geteuid() != 0)
        o.Args.push_back("--map-root-user");
      std::string mounts = hide ? "mount -t tmpfs none /sys/class/tty && " : "";
      // The names are the test's own (no quoting needed); the program starts in the run folder.
      for (const auto& name : start.ReadOnlyFiles)
        mounts += "mount --bind " + name + " " + name + " && mount -o remount,ro,bind " + name + " && ";
      o.Args.insert(o.Args.end(), {"--", "/bin/sh", "-c", mounts + "exec \"$@\"", "sh"});
      o.Args.insert(o.Args.end(), start.Launcher.begin(), start.Launcher.end());
      o.Args.push_back(STATION_MONITOR_PATH);
    } else {
      o.Args = start.Launcher;
      o.Args.push_back(STATION_MONITOR_PATH);
    }
    o.Dir = FFolder.Run;
    o.Stdout = FFolder.Log("monitor.out");
    o.Stderr = FFolder.Log("monitor.err");
    o.AsNobody = start.AsNobody;
    // The windowing system's own libraries keep a few allocations to the end on X; the leak
    // check stays on for everything else.
    WriteFile(FFolder.Log("leaks.supp"), "leak:libdbus-1.so\nleak:libfontconfig.so\n");
    o.Env = {"LSAN_OPTIONS=suppressions=" + FFolder.Log("leaks.supp") + ":print_suppressions=0"};
    if (start.X)
      o.Env.insert(o.Env.end(), {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + start.X->Display});
    else
      o.Env.push_back("QT_QPA_PLATFORM=offscreen");
    o.Unset = {"WAYLAND_DISPLAY"};
    if (!start.X)
      o.Unset.push_back("DISPLAY");
    ASSERT_TRUE(FProcess.Start(o));
  }

  std::vector<std::string> ErrorLines() const { return ReadLines(FFolder.Log("monitor.err")); }
  std::string ErrorText() const { return ReadFile(FFolder.Log("monitor.err")); }
  bool HasErrorLine(const std::string& line) const {
    for (const auto& l : ErrorLines())
      if (l == line)
        return true;
    return false;
  }
  // Waits until standard error holds the line (a box the program shows is written there as
  // "caption: text").
  bool WaitForErrorLine(const std::string& line, int maxMs = kStartMs) const {
    return WaitFor([&] { return HasErrorLine(line); }, maxMs);
  }

  TProcess& Process() { return FProcess; }

private:
  const TRunFolder& FFolder;
  TProcess FProcess;
};

}  // namespace e2e

namespace e2e {

// A control's rectangle in its window's client coordinates, read from the form resource.
struct TControlRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

// A rectangle of a window as 8-bit RGB pixels (import's binary PPM kept at path), with the size
// the picture came in; no pixels when no picture came.
struct TWindowPicture {
  int Width = 0;
  int Height = 0;
  std::vector<unsigned char> Rgb;
};

inline TWindowPicture CropWindowPicture(const TXServer& x, const std::string& window, const TControlRect& r,
                                        const std::string& path) {
  TProcess p;
  TProcess::TOptions o;
  char crop[64];
  std::snprintf(crop, sizeof crop, "%dx%d+%d+%d", r.Width, r.Height, r.Left, r.Top);
  o.Args = {"/usr/bin/import", "-window", window, "-crop", crop, "+repage", "-depth", "8", path};
  o.Env = {"DISPLAY=" + x.Display};
  if (!p.Start(o) || p.WaitExit() != 0)
    return {};
  std::istringstream in(ReadFile(path));
  std::string magic;
  TWindowPicture picture;
  int max = 0;
  if (!(in >> magic >> picture.Width >> picture.Height >> max) || magic != "P6" || max != 255 ||
      picture.Width <= 0 || picture.Height <= 0)
    return {};
  in.get();
  picture.Rgb.resize(static_cast<size_t>(picture.Width) * picture.Height * 3);
  if (!in.read(reinterpret_cast<char*>(picture.Rgb.data()), static_cast<std::streamsize>(picture.Rgb.size())))
    return {};
  return picture;
}

// Where the form resource puts a control, in its window's client coordinates (the offsets of
// the panels it sits on added).
inline bool ControlRect(const std::string& dfm, const std::string& name, TControlRect& rect) {
  struct TOpen {
    std::string Name;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
  };
  std::vector<TOpen> open;
  std::istringstream in(ReadFile(dfm));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    const size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos)
      continue;
    const std::string text = line.substr(start);
    if (text.rfind("object ", 0) == 0 || text.rfind("inherited ", 0) == 0) {
      const size_t nameStart = text.find(' ') + 1;
      open.push_back({text.substr(nameStart, text.find(':') - nameStart)});
      continue;
    }
    // Collection items open with "item" and close with "end" like objects (the last with "end>").
    if (text == "item") {
      open.push_back({"item"});
      continue;
    }
    if (text == "end" || text == "end>") {
      if (open.empty())
        continue;
      if (open.back().Name == name) {
        rect = {0, 0, open.back().Width, open.back().Height};
        // The form itself (the outermost object) is the origin.
        for (size_t i = 1; i < open.size(); ++i) {
          rect.Left += open[i].Left;
          rect.Top += open[i].Top;
        }
        return true;
      }
      open.pop_back();
      continue;
    }
    if (open.empty())
      continue;
    auto value = [&](const char* key, int& out) {
      const std::string prefix = std::string(key) + " = ";
      if (text.rfind(prefix, 0) == 0)
        out = std::atoi(text.c_str() + prefix.size());
    };
    value("Left", open.back().Left);
    value("Top", open.back().Top);
    value("Width", open.back().Width);
    value("Height", open.back().Height);
  }
  return false;
}

// What the program asks of the station, in order (the request log's Text() form).
// The three identity blocks, the user text in eight pieces and the terminal text.
inline std::vector<std::string> TextsAndIdentity() {
  std::vector<std::string> r = {"read-flash 0x7300 40", "read-flash 0x7380 40", "read-flash 0x7400 40"};
  for (int i = 0; i < 8; ++i) {
    char line[48];
    std::snprintf(line, sizeof line, "read-flash 0x%04X 128", 0x7800 + 256 * i);
    r.push_back(line);
  }
  r.push_back("read-flash 0x74C0 80");
  return r;
}

// Start-up: the hello frame, the coefficients, synchronisation mode and meter constant, then the
// identity and the texts.
inline std::vector<std::string> StartUpReads() {
  std::vector<std::string> r = {"hello 0x0000 -", "read-flash 0x7480 16", "read-flash 0x6140 16",
                                "read-flash 0x6100 16"};
  auto rest = TextsAndIdentity();
  r.insert(r.end(), rest.begin(), rest.end());
  return r;
}

// One monitoring tick: the setpoint block and the three RAM areas.
inline std::vector<std::string> TickReads() {
  return {"read-eeprom 0x0000 16", "read-ram 0x0040 32", "read-ram 0x0080 16", "read-ram 0x001A 10"};
}

// Tick 1 reads the protections and sensors block first; tick 2 the first channel's code table
// in 17 pieces.
inline std::vector<std::string> FirstTwoTicksReads() {
  std::vector<std::string> r = {"read-flash 0x6080 22"};
  for (const auto& t : TickReads())
    r.push_back(t);
  for (int p = 0; p < 17; ++p) {
    char line[48];
    std::snprintf(line, sizeof line, "read-flash 0x%04X 64", 0x6180 + 64 * p);
    r.push_back(line);
  }
  for (const auto& t : TickReads())
    r.push_back(t);
  return r;
}

inline std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Escapes a text for xdotool's extended regular expressions.
inline std::string RegexQuote(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::strchr(".^$*+?()[]{}|\\", c))
      out += '\\';
    out += c;
  }
  return out;
}

// UTF-8 to UTF-16LE with its byte-order mark (the data-link file's encoding); the texts here
// are ASCII and Cyrillic, all inside the basic plane.
inline std::string Utf16Le(const std::string& utf8) {
  std::string out = "\xFF\xFE";
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    unsigned code = c;
    size_t n = 1;
    if (c >= 0xE0) {
      code = ((c & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F);
      n = 3;
    } else if (c >= 0xC0) {
      code = ((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
      n = 2;
    }
    out += static_cast<char>(code & 0xFF);
    out += static_cast<char>(code >> 8);
    i += n;
  }
  return out;
}

// UTF-16LE (with or without its mark) to UTF-8, for reading the data-link file back.
inline std::string FromUtf16Le(const std::string& bytes) {
  std::string out;
  size_t i = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE' ? 2 : 0;
  for (; i + 1 < bytes.size(); i += 2) {
    unsigned code = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

// The main window's captions by access level.
inline const std::string kCaptionFullNoCode = "Мониторинг и конфигурирование  станций типа 'ВЕРНОК'(полный доступ)";
inline const std::string kCaptionFull = "Мониторинг и конфигурирование станций типа 'ВЕРНОК' (полный доступ)";
inline const std::string kCaptionRestricted = "Мониторинг и конфигурирование  станций типа 'ВЕРНОК'";
inline const std::string kCaptionViewOnly = "Мониторинг и конфигурирование станций типа 'ВЕРНОК' (только просмотр)";

// Waits for a box whose "caption: text" line on the program's standard error satisfies
// matches, and presses Enter in it (its only or default button); the line in line. whileShown,
// when given, runs once the box is on the screen, before it is answered. False when no such
// line or box comes.
inline bool AnswerBoxWhere(const TXServer& x, TMonitor& monitor, const std::function<bool(const std::string&)>& matches,
                           std::string* line = nullptr, const std::function<void()>& whileShown = {}) {
  std::string found;
  if (!WaitFor(
          [&] {
            for (const auto& l : monitor.ErrorLines())
              if (matches(l)) {
                found = l;
                return true;
              }
            return false;
          },
          kStartMs))
    return false;
  if (line)
    *line = found;
  const std::string caption = found.substr(0, found.find(": "));
  const std::string title = "^" + RegexQuote(caption) + "$";
  const std::string box = x.WaitForWindow(title);
  if (box.empty())
    return false;
  if (whileShown)
    whileShown();
  // A box that has just been mapped may not take keys yet: pressed again until it goes.
  return WaitFor([&] {
    x.Keys(box, {"Return"});
    return WaitFor(
        [&] {
          auto open = x.Windows(title);
          return std::find(open.begin(), open.end(), box) == open.end();
        },
        2000, kWindowPollMs);
  }, kStepMs, 0);
}

inline bool AnswerBox(const TXServer& x, TMonitor& monitor, const std::string& line) {
  return AnswerBoxWhere(x, monitor, [&](const std::string& l) { return l == line; });
}

// Runs the statements on the database file through a connection of its own.
inline void ChangeDatabase(const std::string& path, const std::vector<std::string>& statements) {
  TADOConnection connection(nullptr);
  connection.SetLoginPrompt(false);
  connection.SetConnectionString(
      QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(QString::fromStdString(path)));
  for (const auto& sql : statements)
    connection.Execute(QString::fromStdString(sql));
  connection.Close();
}

// "Config.txt" of a run: port 9 with ten tries a request (a busy machine can make a reply miss
// the read time-outs now and then), full access without a code.
inline const std::vector<std::string> kRunConfig = {"Port=9", "Pas=0", "NumRp=10"};

// The X server, the simulator on COM9 with its options, then the program on that server, in a run
// folder already made ready. The caller checks ::testing::Test::HasFailure() after it.
inline void StartProgramsOnX(TXServer& x, TSimulator& sim, TMonitor& monitor, TMonitorStart start = {},
                             const std::vector<std::string>& simOptions = {}) {
  x.Start();
  if (::testing::Test::HasFailure())
    return;
  sim.Start(9, simOptions);
  if (::testing::Test::HasFailure())
    return;
  start.X = &x;
  monitor.Start(start);
}

// The start of a run watched on an X server of its own: the reference database, "Config.txt"
// (kRunConfig unless the run needs other keys), the simulator with its options, then the
// program on the X server. The caller checks ::testing::Test::HasFailure() after it.
inline void StartOnX(const TRunFolder& folder, TXServer& x, TSimulator& sim, TMonitor& monitor,
                     const std::vector<std::string>& simOptions = {},
                     const std::vector<std::string>& config = kRunConfig) {
  folder.CopyReferenceDb();
  folder.WriteConfig(config);
  StartProgramsOnX(x, sim, monitor, {}, simOptions);
}

// The requests of the program's start-up and its first three ticks.
inline size_t ThirdTickRequests() { return StartUpReads().size() + FirstTwoTicksReads().size() + TickReads().size(); }

// Waits for the main window under the caption of the run's access level, then for the program
// to poll the station (its third tick asked for): the main window's id. Empty when either does
// not come; the failure is the test's then, with a picture of the screen in the run's folder.
inline std::string WaitForPolling(const TRunFolder& folder, const TXServer& x, const TSimulator& sim,
                                  const TMonitor& monitor, const std::string& caption) {
  const std::string main = x.WaitForWindow("^" + RegexQuote(caption) + "$");
  const bool polling = !main.empty() && WaitFor([&] { return sim.Requests().size() >= ThirdTickRequests(); }, kStartMs);
  if (polling)
    return main;
  x.Screenshot(folder.Log("screen.png"));
  ADD_FAILURE() << (main.empty() ? "no main window titled " + caption : "the program does not poll the station") << "\n"
                << monitor.ErrorText();
  return std::string();
}

// A form resource of the program's sources, by its form's name ("FMain").
inline std::string FormResource(const std::string& form) {
  return std::string(std::getenv("STATION_SOURCE_DIR")) + "/app/forms/" + form + ".dfm";
}

// Whether a click raises its window first. A click may be meant for a window that the window
// system has not brought up yet.
enum class TRaise { First, No };

// Clicks the centre of a control of a window, as the form resource places it.
inline void ClickControl(const TXServer& x, const std::string& window, const std::string& form,
                         const std::string& control, TRaise raise = TRaise::First) {
  TControlRect rect;
  ASSERT_TRUE(ControlRect(FormResource(form), control, rect)) << form << " " << control;
  if (raise == TRaise::First)
    x.Xdotool({"windowraise", window});
  x.Xdotool({"mousemove", "--window", window, std::to_string(rect.Left + rect.Width / 2),
             std::to_string(rect.Top + rect.Height / 2)});
  x.Xdotool({"click", "1"});
}

}  // namespace e2e
