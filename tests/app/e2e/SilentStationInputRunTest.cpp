// The real program on an X server while the station is silent (its cable pulled): every tick then
// waits out its tries, some five seconds, and the timer is due again when it ends. What the
// operator does while a tick waits is handled as soon as that tick is over, before the next one
// begins: "Изменить режим" by key and by mouse stops polling for editing, and "АВАРИЙНЫЙ СТОП"
// tries its write (which the silent station fails).
#ifdef STATION_MONITOR_PATH
#include "StatusBarSupport.h"

#include <functional>

using namespace e2e;

namespace {

// The main window's status bar while the station is silent: panel 4 counts the ticks (each new
// count a new picture), panel 3 says when the setpoints are being edited.
class TSilentStation {
public:
  TSilentStation(const TRunFolder& folder, const TXServer& x, TSimulator& sim, const std::string& main)
      : FFolder(folder), FX(x), FSim(sim), FMain(main) {}

  // Cuts the station off and waits for the first tick that finds it silent to be over.
  void Disconnect() {
    ASSERT_EQ(FSim.Command("disconnect").rfind("ok", 0), 0u);
    ASSERT_TRUE(WaitFor([&] { return Shows(1); }, kStartMs, kWindowPollMs)) << "no tick failed";
  }
  void Reconnect() { ASSERT_EQ(FSim.Command("reconnect").rfind("ok", 0), 0u); }

  // Waits for a tick to begin (the counter changes); its counter's picture.
  std::vector<unsigned char> NextTick() {
    const std::vector<unsigned char> before = Counter();
    std::vector<unsigned char> now;
    EXPECT_TRUE(WaitFor(
        [&] {
          now = Counter();
          return !now.empty() && now != before;
        },
        kStartMs, 50))
        << "no tick began";
    return now;
  }
  std::vector<unsigned char> Counter() {
    return Picture(FX, FMain, StatusPanel(FX, FMain, 4), FFolder.Log("counter.ppm"));
  }
  // Whether a panel shows text.
  bool Shows(int panel) {
    const std::vector<unsigned char> shown = Picture(FX, FMain, StatusPanel(FX, FMain, panel), FFolder.Log("panel.ppm"));
    return TextPixels(shown) > 0;
  }

  // Makes `press` while a tick waits, then waits until `handled` holds: the tick under way at the
  // press is the last to have begun by then.
  void PressWhileATickWaits(const std::string& what, const std::function<void()>& press,
                            const std::function<bool()>& handled) {
    const std::vector<unsigned char> tick = NextTick();
    ASSERT_FALSE(::testing::Test::HasFailure());
    press();
    bool ticked = false;
    const bool done = WaitFor(
        [&] {
          const std::vector<unsigned char> counter = Counter();
          ticked = ticked || (!counter.empty() && counter != tick);
          return handled();
        },
        kStartMs, kWindowPollMs);
    if (!done || ticked)
      FX.Screenshot(FFolder.Log("screen.png"));
    EXPECT_TRUE(done) << "the " << what << " was never handled";
    EXPECT_FALSE(ticked) << "another tick began before the " << what << " was handled";
  }

private:
  const TRunFolder& FFolder;
  const TXServer& FX;
  TSimulator& FSim;
  const std::string FMain;
};

}  // namespace

TEST(SilentStationInputRun, AKeyAndAClickMadeWhileATickWaitsAreHandledAsSoonAsItIsOver) {
  TRunFolder folder;
  TXServer x;
  TSimulator sim(folder);
  TMonitor monitor(folder);
  // Three tries a request, as a fresh "Config.txt" has it: a silent tick lasts some five seconds.
  StartOnX(folder, x, sim, monitor, {}, {"Port=9", "Pas=0", "NumRp=3"});
  ASSERT_FALSE(::testing::Test::HasFailure());
  const std::string main = WaitForPolling(folder, x, sim, monitor, kCaptionFullNoCode);
  ASSERT_FALSE(main.empty());
  TSilentStation station(folder, x, sim, main);
  ASSERT_FALSE(station.Shows(3)) << "panel 3 holds a text before editing";
  auto editing = [&] { return station.Shows(3); };

  // The focus on "Изменить режим" without pressing it: "Записать режим", which does nothing while
  // polling, takes it by a click, and Shift+Tab moves it back one button.
  ClickControl(x, main, "FMain", "BitBtn2");
  x.Xdotool({"key", "shift+Tab"});
  station.Disconnect();
  ASSERT_FALSE(::testing::Test::HasFailure());
  station.PressWhileATickWaits("key", [&] { x.Xdotool({"key", "space"}); }, editing);
  ASSERT_FALSE(::testing::Test::HasFailure()) << monitor.ErrorText();

  // Polling again: the station answers, "Записать режим" writes the setpoints and restarts it;
  // then the station falls silent once more.
  auto pollAgainThenFallSilent = [&] {
    station.Reconnect();
    ClickControl(x, main, "FMain", "BitBtn2");
    ASSERT_TRUE(WaitFor([&] { return !editing() && !station.Shows(1); }, kStartMs, kWindowPollMs))
        << "polling did not come back";
    station.Disconnect();
  };
  pollAgainThenFallSilent();
  ASSERT_FALSE(::testing::Test::HasFailure());
  station.PressWhileATickWaits("click", [&] { ClickControl(x, main, "FMain", "BitBtn1"); }, editing);
  ASSERT_FALSE(::testing::Test::HasFailure()) << monitor.ErrorText();

  // And the emergency stop: its write fails on the silent line, and says so.
  pollAgainThenFallSilent();
  ASSERT_FALSE(::testing::Test::HasFailure());
  const std::string stopFailed = "Ошибка: АВАРИЙНЫЙ СТОП не выполнен: ошибка записи EEPROM! Станция продолжает работу.";
  station.PressWhileATickWaits(
      "emergency stop", [&] { ClickControl(x, main, "FMain", "BitBtn5"); },
      [&] { return monitor.HasErrorLine(stopFailed); });
  EXPECT_TRUE(AnswerBox(x, monitor, stopFailed));
  EXPECT_TRUE(monitor.Process().Running()) << monitor.ErrorText();
}

#endif
