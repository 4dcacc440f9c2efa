// The real program's questions while a key is held down (a tool driving the windows can leave
// one down, as the access-code entry of the demo script does): the question box is shown and
// waits for its answer, and the held key's repeats do not answer it.
#ifdef STATION_MONITOR_PATH
#include "E2eSupport.h"

#include <algorithm>

using namespace e2e;

namespace {

std::string FormResource(const char* form) {
  return std::string(std::getenv("STATION_SOURCE_DIR")) + "/app/forms/" + form + ".dfm";
}

void Click(const TXServer& x, const std::string& window, const char* form, const char* button) {
  TControlRect rect;
  ASSERT_TRUE(ControlRect(FormResource(form), button, rect)) << form << " " << button;
  x.Xdotool({"windowraise", window});
  x.Xdotool({"mousemove", "--window", window, std::to_string(rect.Left + rect.Width / 2),
             std::to_string(rect.Top + rect.Height / 2)});
  x.Xdotool({"click", "1"});
}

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
  const std::string main = x.WaitForWindow("^" + RegexQuote(kCaptionFullNoCode) + "$");
  ASSERT_FALSE(main.empty()) << monitor.ErrorText();
  const size_t polling = StartUpReads().size() + FirstTwoTicksReads().size() + 4;
  ASSERT_TRUE(WaitFor([&] { return sim.Requests().size() >= polling; }, kStartMs)) << monitor.ErrorText();

  // "Конфигурация ТУ во FLASH памяти", then, with Escape held, "Считать прототип из БД".
  Click(x, main, "FMain", "BitBtn3");
  const std::string settings = x.WaitForWindow("^Конфигурация технологическиx установок во FLASH памяти$");
  ASSERT_FALSE(settings.empty()) << monitor.ErrorText();
  const std::string question = "Предупреждение: Вы действительно хотите изменить действующие ТУ?";
  ASSERT_TRUE(WaitFor([&] { return sim.Requests().size() > polling + 20; }, kStepMs)) << "the settings were not read";
  x.Xdotool({"keydown", "Escape"});
  Click(x, settings, "FFlash", "BitBtn11");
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
