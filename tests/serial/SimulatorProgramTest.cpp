// The station-sim executable: its help, its registration in SerialComm.txt, the control socket,
// and a clean end on SIGTERM that saves the image and withdraws the entry.
#include "SerialTestSupport.h"

#include <csignal>
#include <fstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

namespace {

// Pid is -1 and Out is null when the pipe could not be created.
struct TChild {
  pid_t Pid = -1;
  FILE* Out = nullptr;
};

// Runs the simulator with its stdout on a pipe and its working directory set to `dir`, so files
// named relative to it, such as SerialComm.txt and the image, land in the test's temporary folder.
// The child exits with 127 if the chdir or the exec fails.
TChild Spawn(const std::string& dir, const std::vector<std::string>& args) {
  int pipeFd[2];
  if (::pipe(pipeFd) != 0)
    return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFd[1], 1);
    ::close(pipeFd[0]);
    if (::chdir(dir.c_str()) != 0)
      ::_exit(127);
    std::vector<char*> argv{const_cast<char*>(STATION_SIM_PATH)};
    for (const auto& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(STATION_SIM_PATH, argv.data());
    ::_exit(127);
  }
  ::close(pipeFd[1]);
  // The parent closes its write end so that reading Out sees EOF once the child has exited.
  return {pid, ::fdopen(pipeFd[0], "r")};
}

// Returns one line without its newline, at most 511 characters, and an empty string at EOF or on a
// read error.
std::string ReadLine(FILE* f) {
  char line[512] = {};
  if (!std::fgets(line, sizeof line, f))
    return {};
  std::string s = line;
  if (!s.empty() && s.back() == '\n')
    s.pop_back();
  return s;
}

int WaitExit(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal yields -1, so a crash never counts as exit status 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Control(const std::string& path, const std::string& command) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  // The simulator may still be setting its socket up.
  WaitUntil([&] { return ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0; });
  std::string line = command + "\n";
  [[maybe_unused]] ssize_t w = ::write(fd, line.data(), line.size());
  std::string answer;
  char c;
  // Reads one byte at a time until a newline or the end of the connection; the answer has no
  // newline.
  while (::read(fd, &c, 1) == 1 && c != '\n')
    answer += c;
  ::close(fd);
  return answer;
}

TEST(StationSimProgram, HelpNamesTheOptionsAndTheControlSocket) {
  TTempDir dir;
  TChild child = Spawn(dir.Path, {"--help"});
  std::string all, line;
  // Keeps reading until EOF, so blank lines in the help do not end the read early.
  while (!(line = ReadLine(child.Out)).empty() || !std::feof(child.Out))
    all += line + "\n";
  std::fclose(child.Out);
  EXPECT_EQ(WaitExit(child.Pid), 0);
  for (const char* word : {"--com", "--paced", "--image", "--sync-mode", "--control", "--fault", "--cut-write",
                           "--corrupt", "disconnect", "reconnect", "SerialComm.txt"})
    EXPECT_NE(all.find(word), std::string::npos) << word;
}

TEST(StationSimProgram, RejectsBadOptions) {
  TTempDir dir;
  for (std::vector<std::string> args : {std::vector<std::string>{"--sync-mode", "7"}, {"--com", "x"}, {"--bogus"},
                                        {"--fault", "nonsense"}, {"--corrupt", "user"}}) {
    TChild child = Spawn(dir.Path, args);
    // A rejected option prints no slave path on stdout and exits with a nonzero status.
    EXPECT_EQ(ReadLine(child.Out), "") << args[0];
    std::fclose(child.Out);
    EXPECT_NE(WaitExit(child.Pid), 0) << args[0];
  }
}

TEST(StationSimProgram, RegistersServesAndEndsCleanly) {
  TTempDir dir;
  // The CRLF file already holds COM1, which must survive both the registration and the withdrawal
  // of COM7.
  std::ofstream(dir.File("SerialComm.txt").c_str()) << "[SerialComm]\r\nCOM1=/dev/ttyS0\r\n";
  const std::string control = dir.File("sim.ctl");
  TChild child = Spawn(dir.Path, {"--com", "7", "--image", "station.img", "--control", control, "--fault",
                                  "silence:1"});
  // The first stdout line is the slave pseudo-terminal path that the simulator registers as COM7.
  std::string slave = ReadLine(child.Out);
  ASSERT_EQ(slave.rfind("/dev/pts/", 0), 0u) << slave;
  auto entries = ReadSerialCommEntries(dir.File("SerialComm.txt"));
  EXPECT_EQ(entries["COM7"], slave);
  EXPECT_EQ(entries["COM1"], "/dev/ttyS0");

  TRecordingHost host;
  TComPortSources sources;
  sources.ScanSystem = false;
  sources.SerialCommPath = dir.File("SerialComm.txt");
  {
    TStationLink link(host, TSerialPortFactory{}, sources);
    link.PortNumber = 7;
    link.WaitAfterFirstOpen = [] {};
    ASSERT_EQ(link.OpenPort(), 0);  // the hello frame used up the one silent answer
    // The simulator is a process of its own here, which a busy machine may run too late for a
    // try's time-out: the requests that must pass have the tries of a loaded run.
    const int tries = 10;
    uint8_t buf[8];
    EXPECT_EQ(link.ReadEeprom(0, 4, buf, tries), 0u);
    EXPECT_EQ(Control(control, "fault write-fail"), "ok");
    EXPECT_EQ(Control(control, "status").rfind("ok write-fail=on", 0), 0u);
    const uint8_t d[1] = {0x42};
    // While write-fail is on, the write fails with 0xFFFF; after it is switched off, the same
    // write succeeds, and that is the byte the saved image must hold.
    EXPECT_EQ(link.WriteEeprom(0x80, 1, d, tries), 0xFFFFu);
    EXPECT_EQ(Control(control, "fault write-fail off"), "ok");
    EXPECT_EQ(link.WriteEeprom(0x80, 1, d, tries), 0u);
    EXPECT_EQ(Control(control, "nonsense").rfind("error", 0), 0u);
  }

  ::kill(child.Pid, SIGTERM);
  EXPECT_EQ(WaitExit(child.Pid), 0);
  std::fclose(child.Out);
  entries = ReadSerialCommEntries(dir.File("SerialComm.txt"));
  EXPECT_EQ(entries.count("COM7"), 0u) << "the entry is withdrawn at exit";
  EXPECT_EQ(entries["COM1"], "/dev/ttyS0");
  TSimMemory saved;
  std::string error;
  ASSERT_TRUE(saved.LoadImage(dir.File("station.img"), error)) << error;
  EXPECT_EQ(saved.Eeprom[0x80], 0x42);
  // The control socket file is removed at exit.
  EXPECT_FALSE(std::filesystem::exists(control));
}

}  // namespace
