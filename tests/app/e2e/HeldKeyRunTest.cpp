// The real program's questions while a key is held down (a tool driving the windows can leave
// one down, as the access-code entry of the demo script does): the question box is shown and
// waits for its answer, and the held key's repeats do not answer it.
#ifdef STATION_MONITOR_PATH
#include "E2eSupport.h"

#include <algorithm>

using namespace e2e;

namespace {

size_t CountLines(TMonitor& monitor, const std::string& line) {
  const auto lines = monitor.ErrorLines();
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

}  // namespace

TEST(HeldKeyRun, AQuestionWaitsForItsAnswerWhileAKeyIsHeld) {
  TRunFolder folder;
  TXServer x;
  TSimulator sim(folder);
  TMonitor monitor(folder);
  StartOnX(folder, x, sim, monitor);
  ASSERT_FALSE(::testing::Test::HasFailure());
  const std::string main = WaitForPolling(folder, x, sim, monitor, kCaptionFullNoCode);
  ASSERT_FALSE(main.empty());

  // "Конфигурация ТУ во FLASH памяти", then, with Escape held, "Считать прототип из БД".
  ClickControl(x, main, "FMain", "BitBtn3");
  const std::string settings = x.WaitForWindow("^Конфигурация технологическиx установок во FLASH памяти$");
  ASSERT_FALSE(settings.empty()) << monitor.ErrorText();
  const std::string question = "Предупреждение: Вы действительно хотите изменить действующие ТУ?";
  ASSERT_TRUE(WaitFor([&] { return sim.Requests().size() > ThirdTickRequests() + 20; }, kStepMs))
      << "the settings were not read";
  x.Xdotool({"keydown", "Escape"});
  ClickControl(x, settings, "FFlash", "BitBtn11");
  const bool asked = monitor.WaitForErrorLine(question, kStepMs);
  const std::string box = asked ? x.WaitForWindow("^Предупреждение$", kStepMs) : std::string();
  // The key repeats many times a second: the box is still up a while later.
  const bool gone = !box.empty() && WaitFor([&] { return x.Windows("^Предупреждение$").empty(); }, 2000);
  x.Xdotool({"keyup", "Escape"});
  if (!asked || box.empty() || gone)
    x.Screenshot(folder.Log("screen.png"));
  ASSERT_TRUE(asked) << monitor.ErrorText();
  ASSERT_FALSE(box.empty()) << "the question was never on the screen\n" << monitor.ErrorText();
  EXPECT_FALSE(gone) << "the held key answered the question\n" << monitor.ErrorText();
  EXPECT_EQ(CountLines(monitor, question), 1u);

  // Answered now: Escape pressed anew takes "Нет", and the restore window does not open.
  if (!gone) {
    EXPECT_TRUE(WaitFor([&] {
      x.Keys(box, {"Escape"});
      return WaitFor([&] { return x.Windows("^Предупреждение$").empty(); }, 2000, kWindowPollMs);
    }, kStepMs, 0));
  }
  EXPECT_TRUE(x.Windows("^Восстановление технологических установок$").empty());
  EXPECT_EQ(CountLines(monitor, question), 1u);
  EXPECT_TRUE(monitor.Process().Running()) << monitor.ErrorText();
}

#endif
