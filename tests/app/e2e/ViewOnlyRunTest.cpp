// The real program at the view-only level: the settings window, shown at its creation, stays
// reachable behind the main window (a window manager raises it at a click on its edge). Its
// write buttons refuse with a box, and the station is never erased or written.
#ifdef STATION_MONITOR_PATH
#include "E2eSupport.h"

using namespace e2e;

namespace {

const std::string kSettingsTitle = "^Конфигурация технологическиx установок во FLASH памяти$";

}  // namespace

TEST(ViewOnlyRun, TheSettingsWindowsWritesRefuseAndTheStationIsNeverWritten) {
  TRunFolder folder;
  TXServer x;
  TSimulator sim(folder);
  TMonitor monitor(folder);
  StartOnX(folder, x, sim, monitor, {}, {"Port=9", "Pas=1", "NumRp=10", "Lev0=k0", "Lev1=k1"});
  ASSERT_FALSE(::testing::Test::HasFailure());

  // A code of neither level: view only.
  const std::string prompt = x.WaitForWindow("^Ввод пароля$");
  ASSERT_FALSE(prompt.empty()) << monitor.ErrorText();
  x.Type(prompt, "zz");
  x.Keys(prompt, {"Return"});
  // The typing tool can leave Enter held down when the box goes before its release is sent.
  x.Xdotool({"keyup", "Return"});
  ASSERT_FALSE(WaitForPolling(folder, x, sim, monitor, kCaptionViewOnly).empty());

  const std::string settings = x.WaitForWindow(kSettingsTitle);
  ASSERT_FALSE(settings.empty()) << "the settings window is not on the screen\n" << monitor.ErrorText();
  const std::string refused =
      "Ошибка: Уровень доступа \"только просмотр\": запись и стирание FLASH памяти станции и запись в БД запрещены!";
  // "Записать" of the regulators, "Записать" of the user text and "Записать  FLASH".
  const char* buttons[] = {"BitBtn2", "BitBtn28", "BitBtn8"};
  for (size_t i = 0; i < std::size(buttons); ++i) {
    const char* button = buttons[i];
    SCOPED_TRACE(button);
    ClickControl(x, settings, "FFlash", button);
    std::string line;
    const bool answered = AnswerBoxWhere(x, monitor, [&](const std::string& l) { return l == refused; }, &line);
    if (!answered)
      x.Screenshot(folder.Log("screen.png"));
    ASSERT_TRUE(answered) << monitor.ErrorText();
    // Each refusal is its own box: the line is counted before the next click.
    size_t count = 0;
    for (const auto& l : monitor.ErrorLines())
      count += l == refused;
    ASSERT_EQ(count, i + 1);
  }
  // Polling goes on meanwhile; nothing was erased or written.
  const size_t seen = sim.Requests().size();
  EXPECT_TRUE(WaitFor([&] { return sim.Requests().size() > seen; }, kStepMs)) << monitor.ErrorText();
  for (const auto& r : sim.Tries())
    EXPECT_FALSE(r.IsWrite()) << r.Text();
  EXPECT_TRUE(monitor.Process().Running()) << monitor.ErrorText();
}

#endif
