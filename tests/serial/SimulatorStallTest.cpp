// The simulator with a reader that has stopped reading: its replies fill the pseudo-terminal,
// yet it goes on taking requests and answering its control socket, and the kept replies reach
// the reader once it reads again.
#include "SerialTestSupport.h"

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>

namespace {

// Waits until `condition` holds or `seconds` have passed; the result is the condition's.
bool WaitFor(const std::function<bool()>& condition, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// One command on the control socket; empty when no answer came within five seconds.
std::string Control(const std::string& path, const std::string& command) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return {};
  }
  const std::string line = command + "\n";
  [[maybe_unused]] ssize_t w = ::write(fd, line.data(), line.size());
  std::string answer;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    char c;
    if (::poll(&p, 1, 5000) <= 0 || ::read(fd, &c, 1) != 1 || c == '\n') break;
    answer += c;
  }
  ::close(fd);
  return answer;
}

TEST(SimulatorStall, ControlSocketIsAnsweredWhileTheLineIsFull) {
  TTempDir dir;
  TSimOptions options;
  options.SerialCommPath = dir.File("SerialComm.txt");
  options.ControlPath = dir.File("sim.ctl");
  // The requests go out as fast as the line takes them, and a pseudo-terminal that is full
  // takes part of a frame now and the rest when the simulator has read: on a busy machine that
  // is a pause the station would take for the end of a frame, after which the stream never
  // finds the frames' beginnings again.
  options.FrameGapMs = 0;
  TSimServer server(options);
  std::string error;
  ASSERT_TRUE(server.Start(error)) << error;
  std::thread run([&] { server.Run(); });
  // A failed assertion ends the test early: the loop is still stopped and joined.
  struct TStopAtEnd {
    TSimServer& Server;
    std::thread& Run;
    ~TStopAtEnd() {
      Server.Stop();
      Run.join();
    }
  } stopAtEnd{server, run};

  const int slave = ::open(server.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(slave, 0);
  termios tio{};
  ::tcgetattr(slave, &tio);
  ::cfmakeraw(&tio);
  ::tcsetattr(slave, TCSANOW, &tio);

  // Read 2 EEPROM bytes at 0 (a 3-byte reply), far more often than the line can hold replies.
  const uint8_t request[4] = {0x04, 0x00, 0x02, 0xE3};
  const unsigned requests = 40000;
  std::string pending;
  for (unsigned i = 0; i < requests; ++i) pending.append(reinterpret_cast<const char*>(request), sizeof request);
  const unsigned framesBefore = server.Counters().Frames;
  ASSERT_TRUE(WaitFor(
      [&] {
        while (!pending.empty()) {
          const ssize_t n = ::write(slave, pending.data(), pending.size());
          if (n <= 0) break;
          pending.erase(0, static_cast<size_t>(n));
        }
        return pending.empty() && server.Counters().Frames - framesBefore == requests;
      },
      30))
      << "the simulator stopped taking requests: " << server.Counters().Frames - framesBefore << " of " << requests;

  // 120,000 bytes of replies are more than a pseudo-terminal holds: the simulator went on with
  // its line full. The reader's side shows what it holds so far.
  int unread = 0;
  ASSERT_EQ(::ioctl(slave, FIONREAD, &unread), 0);
  EXPECT_GT(unread, 0) << "no reply reached the line";

  EXPECT_EQ(Control(options.ControlPath, "status").substr(0, 2), "ok");
  EXPECT_EQ(Control(options.ControlPath, "disconnect"), "ok");
  EXPECT_NE(Control(options.ControlPath, "status").find("disconnected"), std::string::npos);

  // Reading again, the reader gets the replies the simulator kept beyond what the line held.
  size_t received = 0;
  uint8_t chunk[4096];
  EXPECT_TRUE(WaitFor(
      [&] {
        ssize_t n;
        while ((n = ::read(slave, chunk, sizeof chunk)) > 0) received += static_cast<size_t>(n);
        return received > static_cast<size_t>(unread) + 3;
      },
      10))
      << "the kept replies never came: " << received << " bytes";

  ::close(slave);
}

}  // namespace
