// The simulator's request log: what each request kind looks like in it, its clock, the mark of
// a request left unanswered, and the --log option of the executable.
#include "SerialTestSupport.h"

#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

extern char** environ;

namespace {

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// A log line without its time field.
std::string WithoutTime(const std::string& line) {
  size_t blank = line.find(' ');
  return blank == std::string::npos ? line : line.substr(blank + 1);
}

double TimeOf(const std::string& line) { return std::stod(line.substr(0, line.find(' '))); }

double NowMs() {
  // steady_clock is CLOCK_MONOTONIC on Linux: the clock the log is written with.
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class SimulatorRequestLogTest : public TSimFixture {
protected:
  void StartLogged() {
    TSimOptions options;
    options.LogPath = FDir.File("requests.log");
    StartSim(options);
  }
  // The log as it stands now, times removed; the simulator keeps running, so every line seen
  // here was flushed when its request arrived.
  std::vector<std::string> Requests() {
    std::vector<std::string> out;
    for (const auto& line : ReadLines(FDir.File("requests.log")))
      out.push_back(WithoutTime(line));
    return out;
  }
};

TEST_F(SimulatorRequestLogTest, EachRequestKindIsLoggedWithByteAddressCountAndData) {
  StartLogged();
  uint8_t buf[300];
  const uint8_t setpoints[4] = {0x1C, 0x01, 0xF9, 0xA2};
  const uint8_t text[3] = {0x0A, 0x0B, 0x0C};
  ASSERT_EQ(FLink->ReadRam(0x40, 32, buf, 1), 0u);
  ASSERT_EQ(FLink->ReadRam(0x80, 16, buf, 1), 0u);
  ASSERT_EQ(FLink->ReadRam(0x1A, 10, buf, 1), 0u);
  ASSERT_EQ(FLink->ReadEeprom(0, 16, buf, 1), 0u);
  ASSERT_EQ(FLink->WriteEeprom(0, 4, setpoints, 1), 0u);
  ASSERT_EQ(FLink->ReadFlash(0x6140, 16, buf, 1), 0u);
  ASSERT_EQ(FLink->ReadFlash(0x7800, 128, buf, 1), 0u);
  ASSERT_EQ(FLink->EraseFlash(0x7800, 1), 0u);
  ASSERT_EQ(FLink->WriteFlash(0x7320, 3, text, 1), 0u);

  const std::vector<std::string> expected = {
      "hello 0x0000 -",                    // the open sequence's hello frame
      "read-ram 0x0040 32",                // 32 words travel as 0 in the frame
      "read-ram 0x0080 16",
      "read-ram 0x001A 10",                // word address 0x0D
      "read-eeprom 0x0000 16",
      "write-eeprom 0x0000 4 1C01F9A2",
      "read-flash 0x6140 16",
      "read-flash 0x7800 128",
      "erase-flash 0x7800 -",
      "write-flash 0x7320 3 0A0B0C",
  };
  EXPECT_EQ(Requests(), expected);
}

TEST_F(SimulatorRequestLogTest, TimesAreMonotonicMillisecondsOfArrival) {
  StartLogged();
  uint8_t buf[80];
  std::vector<std::pair<double, double>> windows;
  for (int i = 0; i < 5; ++i) {
    double before = NowMs();
    ASSERT_EQ(FLink->ReadRam(0x40, 32, buf, 1), 0u);
    windows.push_back({before, NowMs()});
  }
  auto lines = ReadLines(FDir.File("requests.log"));
  ASSERT_EQ(lines.size(), 6u);  // the hello frame, then the five reads
  for (size_t i = 0; i < windows.size(); ++i) {
    double at = TimeOf(lines[i + 1]);
    EXPECT_GE(at, windows[i].first - 1) << lines[i + 1];
    EXPECT_LE(at, windows[i].second + 1) << lines[i + 1];
  }
}

TEST_F(SimulatorRequestLogTest, UnansweredRequestsAreMarkedAndACutCableLogsNothing) {
  StartLogged();
  uint8_t buf[40];
  const uint8_t data[2] = {0x11, 0x22};
  ASSERT_EQ(Sim("fault silence 1"), "ok");
  EXPECT_EQ(FLink->ReadEeprom(0, 16, buf, 1), 0xFFFFu);
  EXPECT_EQ(FLink->ReadEeprom(0, 16, buf, 1), 0u);
  ASSERT_EQ(Sim("cut 1"), "ok");
  EXPECT_EQ(FLink->WriteEeprom(0x80, 2, data, 1), 0xFFFFu);
  ASSERT_EQ(Sim("disconnect"), "ok");
  EXPECT_EQ(FLink->ReadEeprom(0, 16, buf, 1), 0xFFFFu);
  ASSERT_EQ(Sim("reconnect"), "ok");
  EXPECT_EQ(FLink->ReadRam(0x40, 1, buf, 1), 0u);

  const std::vector<std::string> expected = {
      "hello 0x0000 -",
      "read-eeprom 0x0000 16 no-answer",
      "read-eeprom 0x0000 16",
      "write-eeprom 0x0080 2 1122 no-answer",
      "read-ram 0x0040 1",
  };
  EXPECT_EQ(Requests(), expected);
}

TEST(StationSimRequestLog, OptionWritesTheLogAndAnUnwritablePathStopsTheStart) {
  TTempDir dir;
  auto run = [&](const std::string& log, const std::string& stdoutPath) {
    std::vector<std::string> args = {STATION_SIM_PATH, "--com", "6", "--log", log};
    std::vector<char*> argv;
    for (auto& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, dir.Path.c_str());
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, STATION_SIM_PATH, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  };
  auto exitCode = [](pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };

  pid_t bad = run(dir.File("missing-folder/requests.log"), dir.File("bad.out"));
  EXPECT_NE(exitCode(bad), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.File("SerialComm.txt"))) << "nothing is registered";

  // A log a previous run left behind is replaced.
  std::ofstream(dir.File("requests.log")) << "old line\n";
  pid_t good = run("requests.log", dir.File("good.out"));
  ASSERT_TRUE(WaitUntil([&] { return ReadSerialCommEntries(dir.File("SerialComm.txt")).count("COM6") == 1; }));
  TRecordingHost host;
  TComPortSources sources;
  sources.ScanSystem = false;
  sources.SerialCommPath = dir.File("SerialComm.txt");
  {
    TStationLink link(host, TSerialPortFactory{}, sources);
    link.PortNumber = 6;
    link.WaitAfterFirstOpen = [] {};
    ASSERT_EQ(link.OpenPort(), 0);
    // The simulator is a process of its own here, which a busy machine may run too late for a
    // try's time-out: the read has the tries of a loaded run, and each try is logged.
    uint8_t buf[20];
    ASSERT_EQ(link.ReadEeprom(0, 16, buf, 10), 0u);
  }
  ::kill(good, SIGTERM);
  EXPECT_EQ(exitCode(good), 0);
  auto lines = ReadLines(dir.File("requests.log"));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(WithoutTime(lines[0]), "hello 0x0000 -");
  for (size_t i = 1; i < lines.size(); ++i)
    EXPECT_EQ(WithoutTime(lines[i]), "read-eeprom 0x0000 16");
}

}  // namespace
