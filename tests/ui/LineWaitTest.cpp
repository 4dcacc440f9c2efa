// A read on a real port that waits in place, as the station link's requests do: the window
// repaints while the reply is awaited, the program's timer waits until the read is over, and
// the reply comes in whole.
#include "UiTestSupport.h"
#include "serial/SerialPort.h"
#include "ui/BlockingWork.h"
#include "ui/ExtCtrls.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

class TPaintCounter : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  int Paints = 0;

protected:
  void Paint() override { ++Paints; }
};

struct LineWaitTest : UiFixture {
  void SetUp() override {
    UiFixture::SetUp();
    char name[128];
    termios tio{};
    ::cfmakeraw(&tio);
    ASSERT_EQ(::openpty(&Master, &SlaveHold, name, &tio, nullptr), 0);
    ASSERT_TRUE(Port.Open(name));
    ASSERT_TRUE(Port.Configure({19200, false}));
    // The link's time-outs, with a total bound generous enough for a loaded machine.
    ASSERT_TRUE(Port.SetTimeouts({100, 100, 10000, 5, 50}));
    Port.SetWait(WaitForDescriptor);
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 200, 100);
    Control = new TPaintCounter(Form);
    Control->SetParent(Form);
    Control->SetBounds(0, 0, 100, 50);
    Form->Show();
    SpinUntil([&] { return Control->Paints > 0; });
  }
  void TearDown() override {
    delete Form;
    Port.Close();
    ::close(Master);
    ::close(SlaveHold);
  }
  int Master = -1;
  int SlaveHold = -1;
  TSerialPort Port;
  TForm* Form = nullptr;
  TPaintCounter* Control = nullptr;
};

TEST_F(LineWaitTest, TheWindowRepaintsWhileTheReplyIsAwaitedAndTheProgramTimerWaits) {
  const std::vector<uint8_t> request = {0x04, 0x00, 0x10, 0xF1};
  std::vector<uint8_t> reply(17);
  for (size_t i = 0; i < reply.size(); ++i) reply[i] = static_cast<uint8_t>(0x30 + i);
  TTimer timer(nullptr);
  int ticks = 0;
  timer.SetInterval(1);
  timer.OnTimer = [&](TObject*) { ++ticks; };
  // The station answers only once the window has repainted: a read that held the window up
  // would run out its time instead.
  const int paintsBefore = Control->Paints;
  Control->Invalidate();
  bool answered = false;
  std::vector<uint8_t> seen(4, 0);
  QTimer station;
  QObject::connect(&station, &QTimer::timeout, [&] {
    if (answered || Control->Paints == paintsBefore || ::read(Master, seen.data(), seen.size()) != 4) return;
    answered = true;
    [[maybe_unused]] ssize_t w = ::write(Master, reply.data(), reply.size());
  });
  station.start(1);
  int got = -1, ticksInside = -1;
  std::vector<uint8_t> in(reply.size(), 0);
  RunWaitingWork([&] {
    Port.Write(request.data(), static_cast<int>(request.size()));
    got = Port.Read(in.data(), static_cast<int>(in.size()));
    ticksInside = ticks;
  });
  station.stop();
  EXPECT_EQ(got, static_cast<int>(reply.size()));
  EXPECT_EQ(in, reply);
  EXPECT_EQ(seen, request);
  EXPECT_EQ(ticksInside, 0);
  EXPECT_TRUE(SpinUntil([&] { return ticks > 0; }));
}

}  // namespace
