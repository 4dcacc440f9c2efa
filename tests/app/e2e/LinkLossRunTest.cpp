// The real program on an X server while the station's cable is pulled and plugged back: the
// main window's status bar says the link is lost from the first failed tick on, in every picture
// taken of it while the station stays silent (the window repaints during each request's wait),
// and the text goes once the station answers again.
#ifdef STATION_MONITOR_PATH
#include "StatusBarSupport.h"

using namespace e2e;

TEST(LinkLossRun, APulledCableIsShownInEveryPictureUntilTheStationAnswersAgain) {
  TRunFolder folder;
  TXServer x;
  TSimulator sim(folder);
  TMonitor monitor(folder);
  // Three tries a request, as a fresh "Config.txt" has it: a silent tick lasts some five seconds.
  StartOnX(folder, x, sim, monitor, {}, {"Port=9", "Pas=0", "NumRp=3"});
  ASSERT_FALSE(::testing::Test::HasFailure());
  const std::string main = WaitForPolling(folder, x, sim, monitor, kCaptionFullNoCode);
  ASSERT_FALSE(main.empty());
  const TControlRect panel = StatusPanel(x, main, 1);
  const std::string path = folder.Log("panel.ppm");
  std::vector<unsigned char> shown;
  ASSERT_TRUE(WaitFor(
      [&] {
        shown = Picture(x, main, panel, path);
        return !shown.empty() && TextPixels(shown) == 0;
      },
      kStepMs, kWindowPollMs))
      << "panel 1 is not empty while the station answers";

  ASSERT_EQ(sim.Command("disconnect").rfind("ok", 0), 0u);
  // The first failed tick ends after its tries (some five seconds); from then on the panel says so.
  ASSERT_TRUE(WaitFor(
      [&] {
        shown = Picture(x, main, panel, path);
        return !shown.empty() && TextPixels(shown) > 0;
      },
      kStartMs, kWindowPollMs))
      << "the lost link is never shown\n" << monitor.ErrorText();
  // Pictures several times a second over three silent ticks, their waits included: each shows a
  // text. The cable may have been pulled during a RAM read, whose failure text the next tick's
  // setpoint read replaces once; after that the text holds.
  const double until = NowMs() + 15000;
  int pictures = 0;
  int withText = 0;
  int changes = 0;
  std::vector<unsigned char> last = shown;
  while (NowMs() < until) {
    shown = Picture(x, main, panel, path);
    if (shown.empty())
      continue;
    ++pictures;
    withText += TextPixels(shown) > 0 ? 1 : 0;
    changes += shown != last ? 1 : 0;
    last = shown;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_GT(pictures, 10);
  EXPECT_EQ(withText, pictures) << "pictures of panel 1 without the lost link's text";
  EXPECT_LE(changes, 1) << "the text came and went";

  ASSERT_EQ(sim.Command("reconnect").rfind("ok", 0), 0u);
  EXPECT_TRUE(WaitFor(
      [&] {
        shown = Picture(x, main, panel, path);
        return !shown.empty() && TextPixels(shown) == 0;
      },
      kStartMs, kWindowPollMs))
      << "the text stays after the station answers again";
  const size_t answered = sim.Requests().size();
  EXPECT_TRUE(WaitFor([&] { return sim.Requests().size() >= answered + 8; }, kStartMs)) << "polling goes on";
  EXPECT_TRUE(monitor.Process().Running()) << monitor.ErrorText();
}

#endif
