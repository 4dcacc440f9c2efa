// The emergency stop pressed with the mouse in the real program's main window: one setpoint
// block goes out with current code 0 and current stabilisation, the voltage and potential
// setpoints as the station had them, it lands in the simulator's EEPROM, and polling goes on.
// Nothing is written before the click.
#ifdef STATION_MONITOR_PATH
#include "E2eSupport.h"
#include "SimMemory.h"

#include <algorithm>
#include <array>

using namespace e2e;

namespace {

std::string Hex(const uint8_t* bytes, size_t count) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 0x0F];
  }
  return out;
}

std::array<uint8_t, 16> SavedEeprom(TSimulator& sim, const std::string& image) {
  std::array<uint8_t, 16> block{};
  EXPECT_EQ(sim.Command("save"), "ok");
  TSimMemory memory;
  std::string error;
  EXPECT_TRUE(memory.LoadImage(image, error)) << error;
  std::copy(memory.Eeprom.begin(), memory.Eeprom.begin() + 16, block.begin());
  return block;
}

}  // namespace

TEST(EmergencyStopRun, ClickWritesTheStopBlockThatReachesTheStationAndPollingGoesOn) {
  TControlRect button;
  const std::string dfm = std::string(std::getenv("STATION_SOURCE_DIR")) + "/app/forms/FMain.dfm";
  ASSERT_TRUE(ControlRect(dfm, "BitBtn5", button)) << dfm;
  ASSERT_GT(button.Width, 0);

  TRunFolder folder;
  TXServer x;
  TSimulator sim(folder);
  TMonitor monitor(folder);
  const std::string image = folder.Log("station.img");
  StartOnX(folder, x, sim, monitor, {"--image", image});
  ASSERT_FALSE(::testing::Test::HasFailure());

  const std::string main = x.WaitForWindow("^" + RegexQuote(kCaptionFullNoCode) + "$");
  ASSERT_FALSE(main.empty()) << monitor.ErrorText();
  const size_t polling = StartUpReads().size() + FirstTwoTicksReads().size() + 2 * 4;
  if (!WaitFor([&] { return sim.Requests().size() >= polling; }, kStartMs))
    x.Screenshot(folder.Log("screen.png"));
  ASSERT_GE(sim.Requests().size(), polling) << monitor.ErrorText();
  const auto before = SavedEeprom(sim, image);
  for (const auto& r : sim.Requests())
    ASSERT_FALSE(r.IsWrite()) << "written before the click: " << r.Text();

  x.Xdotool({"windowraise", main});
  x.Xdotool({"mousemove", "--window", main, std::to_string(button.Left + button.Width / 2),
             std::to_string(button.Top + button.Height / 2)});
  x.Xdotool({"click", "1"});

  // The block: current code 0 and its check bytes, the voltage and potential codes the station
  // holds with theirs, current stabilisation alone, and the flags' check bytes.
  std::array<uint8_t, 16> stop = before;
  stop[0] = 0x00;
  stop[1] = 0x00;
  stop[2] = 0xE5;
  stop[3] = 0xA3;
  stop[12] = 0x01;
  stop[13] = 0x00;
  stop[14] = 0x01 ^ 0xE5;
  stop[15] = 0xA3;
  std::vector<TLoggedRequest> requests;
  size_t write = 0;
  const bool written = WaitFor(
      [&] {
        requests = sim.Requests();
        for (write = 0; write < requests.size() && !requests[write].IsWrite(); ++write) {
        }
        // The write, then a whole tick after it.
        return write + 4 < requests.size();
      },
      kStartMs);
  if (!written)
    x.Screenshot(folder.Log("screen.png"));
  ASSERT_TRUE(written) << "no write after the click\n" << monitor.ErrorText();

  EXPECT_EQ(requests[write].Text(), "write-eeprom 0x0000 16");
  EXPECT_EQ(requests[write].Data, Hex(stop.data(), stop.size()));
  EXPECT_TRUE(requests[write].Answered);
  for (size_t i = write + 1; i < requests.size(); ++i)
    EXPECT_FALSE(requests[i].IsWrite()) << "one write only: " << requests[i].Text();
  EXPECT_EQ(Texts(requests, write + 1, 4), TickReads()) << "polling goes on after the write";
  const auto after = SavedEeprom(sim, image);
  EXPECT_EQ(Hex(after.data(), after.size()), Hex(stop.data(), stop.size()));
  EXPECT_TRUE(monitor.Process().Running()) << monitor.ErrorText();
}

// A click that comes while a tick's request waits for the station is handled after that tick:
// never inside it (its write would then come between the tick's reads) and never lost.
TEST(EmergencyStopRun, AClickWhileARequestWaitsRunsAfterItsTick) {
  TControlRect button;
  const std::string dfm = std::string(std::getenv("STATION_SOURCE_DIR")) + "/app/forms/FMain.dfm";
  ASSERT_TRUE(ControlRect(dfm, "BitBtn5", button)) << dfm;

  TRunFolder folder;
  TXServer x;
  TSimulator sim(folder);
  TMonitor monitor(folder);
  StartOnX(folder, x, sim, monitor, {});
  ASSERT_FALSE(::testing::Test::HasFailure());
  const std::string main = x.WaitForWindow("^" + RegexQuote(kCaptionFullNoCode) + "$");
  ASSERT_FALSE(main.empty()) << monitor.ErrorText();
  const size_t polling = StartUpReads().size() + FirstTwoTicksReads().size() + 2 * 4;
  ASSERT_TRUE(WaitFor([&] { return sim.Requests().size() >= polling; }, kStartMs)) << monitor.ErrorText();
  x.Xdotool({"windowraise", main});
  x.Xdotool({"mousemove", "--window", main, std::to_string(button.Left + button.Width / 2),
             std::to_string(button.Top + button.Height / 2)});

  // The next request goes unanswered: its try waits out the read time-outs (1.7 s for the
  // setpoint block), and the click comes meanwhile. The fault is switched on once a tick has
  // ended, so that it mostly hits the next tick's first read.
  const std::string lastRead = TickReads().back();
  ASSERT_TRUE(WaitFor([&] { return sim.Requests().back().Text() == lastRead; }, kStartMs));
  const size_t seen = sim.Requests().size();
  ASSERT_EQ(sim.Command("fault silence 1").rfind("ok", 0), 0u);
  std::vector<TLoggedRequest> requests;
  size_t silent = 0;
  ASSERT_TRUE(WaitFor(
      [&] {
        requests = sim.Requests();
        for (silent = seen; silent < requests.size() && requests[silent].Answered; ++silent) {
        }
        return silent < requests.size();
      },
      kStartMs));
  x.Xdotool({"click", "1"});

  size_t write = 0;
  ASSERT_TRUE(WaitFor(
      [&] {
        requests = sim.Requests();
        for (write = silent; write < requests.size() && !requests[write].IsWrite(); ++write) {
        }
        return write < requests.size();
      },
      kStartMs))
      << "the click was lost\n" << monitor.ErrorText();
  const auto tick = TickReads();
  const size_t k = static_cast<size_t>(std::find(tick.begin(), tick.end(), requests[silent].Text()) - tick.begin());
  ASSERT_LT(k, tick.size()) << requests[silent].Text();
  // The silent try, its answered retry and the rest of that tick come first; then (perhaps after
  // a tick the timer owed meanwhile) the write, right after a tick's last read.
  EXPECT_GE(write, silent + 1 + (tick.size() - k)) << "the click ran inside the tick";
  EXPECT_EQ(requests[write - 1].Text(), lastRead);
  EXPECT_EQ(requests[write].Text(), "write-eeprom 0x0000 16");
}

#endif
