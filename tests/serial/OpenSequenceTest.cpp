// The port's open sequence on a real pseudo-terminal: the three opens with their baud rates and
// DTR pulses, the wait, the hello frame, and the failures of each open.
#include "SerialTestSupport.h"

#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

struct OpenFixture : ::testing::Test {
  TTempDir Dir;
  TPtyPair Pty{Dir};
  TRecordingHost Host;
};

TEST_F(OpenFixture, ThreeOpensConfigureTheLineAndSendHello) {
  std::vector<std::string> log;
  TScriptedPeer peer(Pty, [](const Bytes&, int) { return TScriptedPeer::TReply{{kLinkAck}}; });
  TStationLink link(Host, [&] { return std::make_unique<TLoggingPort>(log, false, peer.MakePort()); }, Pty.Sources());
  link.PortNumber = 5;
  std::chrono::steady_clock::time_point waitStart, waitEnd;
  link.WaitAfterFirstOpen = [&] {
    waitStart = std::chrono::steady_clock::now();
    WaitFiftyHundredths();
    waitEnd = std::chrono::steady_clock::now();
  };
  ASSERT_EQ(link.OpenPort(), 0);

  const std::vector<std::string> expected = {
      "open", "baud 57600 dtr-enabled", "timeouts", "dtr up", "dtr down", "close",
      "open", "baud 57600 dtr-enabled", "timeouts", "dtr up", "dtr down", "close",
      "open", "baud 19200 dtr-disabled", "buffers 800 512", "timeouts", "purge 15", "clear-errors", "purge 12",
      "buffers 100 100"};
  EXPECT_EQ(log, expected);
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(waitEnd - waitStart).count(), 480);
  EXPECT_TRUE(Host.Boxes().empty()) << "the refused DTR calls of a pty are no error";

  // The line really runs at 19200 baud, raw 8N1 (the master end reports the slave's settings).
  termios tio{};
  ASSERT_EQ(::tcgetattr(Pty.Master, &tio), 0);
  EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B19200));
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB), 0u);
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);

  // The hello frame is all the open sequence sends: a later request reaches the peer right
  // after it, with nothing in between.
  ASSERT_EQ(link.EraseFlash(0x7800, 1), 0u);
  ASSERT_TRUE(peer.WaitForRequests(2));
  EXPECT_EQ(peer.Requests(), (std::vector<Bytes>{{0x01, 0x00, 0xE4}, {0x08, 0x00, 0x3C, 0xA1}}));
}

TEST_F(OpenFixture, FailedOpenShowsTheBoxOfItsStepAndLaterRequestsFail) {
  for (int failing = 1; failing <= 3; ++failing) {
    std::vector<std::string> log;
    int opens = 0;
    TRecordingHost host;
    TStationLink link(host, [&] { return std::make_unique<TLoggingPort>(log, ++opens == failing); }, Pty.Sources());
    link.PortNumber = 5;
    link.WaitAfterFirstOpen = [] {};
    EXPECT_EQ(link.OpenPort(), failing);
    EXPECT_EQ(host.Boxes(), std::vector<std::string>{"Ошибка " + std::to_string(failing) +
                                                     "|Не могу открыть порт для связи!"});
    EXPECT_EQ(link.Port(), nullptr);
    uint8_t buf[4];
    EXPECT_EQ(link.ReadEeprom(0, 2, buf, 3), 0xFFFFu);
    EXPECT_EQ(link.EraseFlash(0x6000, 3), 0xFFFFu);
    EXPECT_EQ(host.Panels[1], "  Ошибка стирания");
  }
}

TEST_F(OpenFixture, UnregisteredPortFailsTheFirstOpen) {
  TStationLink link(Host, TSerialPortFactory{}, Pty.Sources());
  link.PortNumber = 6;  // only COM5 is registered
  link.WaitAfterFirstOpen = [] {};
  testing::internal::CaptureStderr();
  EXPECT_EQ(link.OpenPort(), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("COM6"), std::string::npos) << err;
  EXPECT_EQ(Host.Boxes().size(), 1u);
}

TEST_F(OpenFixture, PortThatVanishesDuringTheWaitFailsTheSecondOpen) {
  TStationLink link(Host, TSerialPortFactory{}, Pty.Sources());
  link.PortNumber = 5;
  link.WaitAfterFirstOpen = [&] { RemoveSerialCommEntry(Pty.SerialComm, "COM5"); };
  EXPECT_EQ(link.OpenPort(), 2);
  EXPECT_EQ(Host.Boxes(), std::vector<std::string>{"Ошибка 2|Не могу открыть порт для связи!"});
}

TEST_F(OpenFixture, PortHeldByAnotherProgramIsBusy) {
  TSerialPort other;
  ASSERT_TRUE(other.Open(Pty.SlavePath));
  TSerialPort second;
  EXPECT_FALSE(second.Open(Pty.SlavePath));
  EXPECT_EQ(second.LastError(), EBUSY);

  TStationLink link(Host, TSerialPortFactory{}, Pty.Sources());
  link.PortNumber = 5;
  link.WaitAfterFirstOpen = [] {};
  testing::internal::CaptureStderr();
  EXPECT_EQ(link.OpenPort(), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(std::strerror(EBUSY)), std::string::npos) << err;

  other.Close();
  TSerialPort third;
  EXPECT_TRUE(third.Open(Pty.SlavePath)) << "closing gives the exclusive use up";
}

// A device the user may not open: the open fails at its first step and the system's reason,
// with a hint on the group, goes to standard error. Run in a child that drops root, since root
// may open anything.
TEST_F(OpenFixture, DeviceWithoutPermissionFailsAndSaysWhy) {
  std::string device = Dir.File("ttyLocked");
  { std::ofstream(device.c_str()) << ""; }
  ASSERT_EQ(::chmod(device.c_str(), 0), 0);
  ::chmod(Dir.Path.c_str(), 0755);
  WriteSerialCommEntry(Pty.SerialComm, "COM7", device);
  std::string errFile = Dir.File("stderr.txt");
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ::chmod(errFile.c_str(), 0666);
    ::dup2(fd, 2);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(10);
    TRecordingHost host;
    TStationLink link(host, TSerialPortFactory{}, Pty.Sources());
    link.PortNumber = 7;
    link.WaitAfterFirstOpen = [] {};
    int step = link.OpenPort();
    bool boxed = host.Boxes() == std::vector<std::string>{"Ошибка 1|Не могу открыть порт для связи!"};
    ::_exit(step == 1 && boxed ? 0 : 11);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(errFile);
  std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(err.find(std::strerror(EACCES)), std::string::npos) << err;
  EXPECT_NE(err.find("dialout"), std::string::npos) << err;
}

// A port open at 19200 baud on the slave end of a fresh pseudo-terminal; it closes the port and
// both ends, also when a test stops half-way.
struct TPtyPort {
  int Master = -1;
  int Slave = -1;
  TSerialPort Port;

  // Fatal failures: call it under ASSERT_NO_FATAL_FAILURE.
  void Open() {
    char name[128];
    ASSERT_EQ(::openpty(&Master, &Slave, name, nullptr, nullptr), 0);
    ASSERT_TRUE(Port.Open(name));
    ASSERT_TRUE(Port.Configure({19200, false}));
  }
  ~TPtyPort() {
    Port.Close();
    if (Master >= 0) ::close(Master);
    if (Slave >= 0) ::close(Slave);
  }
};

TEST(SerialPort, ReadTimeOutsBoundASilentLine) {
  TPtyPort pty;
  ASSERT_NO_FATAL_FAILURE(pty.Open());
  TSerialPort& port = pty.Port;
  TCommTimeouts t;
  t.ReadTotalMultiplier = 50;
  t.ReadTotalConstant = 100;
  ASSERT_TRUE(port.SetTimeouts(t));
  uint8_t buf[4];
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(port.Read(buf, 4), 0);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(ms, 295);  // 4 x 50 + 100
  EXPECT_LT(ms, 5000);

  // Bytes already waiting are read at once, and purging drops them.
  ASSERT_EQ(::write(pty.Master, "abc", 3), 3);
  EXPECT_TRUE(WaitUntil([&] { return port.InputWaiting() == 3; })) << port.InputWaiting();
  EXPECT_TRUE(port.Purge(PURGE_RXCLEAR | PURGE_TXCLEAR));
  EXPECT_EQ(port.InputWaiting(), 0);
  EXPECT_FALSE(port.SetDtr(true)) << "a pty has no modem lines";
}

// The link purges both directions before every request. On a pseudo-terminal a frame written just
// before the purge may still be on its way to the other end: it must arrive all the same. One such
// frame is lost only now and then, so many rounds are made.
TEST(SerialPort, PurgeKeepsWhatWasWrittenBeforeIt) {
  TPtyPort pty;
  ASSERT_NO_FATAL_FAILURE(pty.Open());
  TSerialPort& port = pty.Port;
  const Bytes frame{0x01, 0x00, 0xE4};
  Bytes sent;
  for (int round = 0; round < 300; ++round) {
    ASSERT_EQ(port.Write(frame.data(), static_cast<int>(frame.size())), 3);
    ASSERT_TRUE(port.Purge(PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR));
    sent.insert(sent.end(), frame.begin(), frame.end());
  }
  Bytes got;
  EXPECT_TRUE(WaitUntil([&] {
    pollfd p{pty.Master, POLLIN, 0};
    uint8_t buf[512];
    if (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
      ssize_t n = ::read(pty.Master, buf, sizeof buf);
      if (n > 0)
        got.insert(got.end(), buf, buf + n);
    }
    return got.size() >= sent.size();
  }));
  EXPECT_EQ(got, sent);
}

}  // namespace
