// The real program's restore window opened with the main window's "Запись прототипов ТУ" and
// its code-table button clicked at once, on an X server without a window manager: the four
// code tables are written, the window goes, and polling comes back whenever the window system
// delivers the restore window's activation.
#ifdef STATION_MONITOR_PATH
#include "E2eSupport.h"

using namespace e2e;

namespace {

std::string FormResource(const char* form) {
  return std::string(std::getenv("STATION_SOURCE_DIR")) + "/app/forms/" + form + ".dfm";
}

void Click(const TXServer& x, const std::string& window, const char* form, const char* button) {
  TControlRect rect;
  ASSERT_TRUE(ControlRect(FormResource(form), button, rect)) << form << " " << button;
  x.Xdotool({"mousemove", "--window", window, std::to_string(rect.Left + rect.Width / 2),
             std::to_string(rect.Top + rect.Height / 2)});
  x.Xdotool({"click", "1"});
}

size_t CountKind(const std::vector<TLoggedRequest>& requests, const std::string& kind, size_t from = 0) {
  size_t n = 0;
  for (size_t i = from; i < requests.size(); ++i)
    n += requests[i].Kind == kind;
  return n;
}

}  // namespace

TEST(RestCodeTablesRun, PollingComesBackAfterTheCodeTablesAreWritten) {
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

  x.Xdotool({"windowraise", main});
  Click(x, main, "FMain", "BitBtn6");
  const std::string rest = x.WaitForWindow("^Восстановление технологических установок$");
  ASSERT_FALSE(rest.empty()) << monitor.ErrorText();
  // "Записать заводские коды датчиков температуры", clicked before the window system has
  // activated the window.
  Click(x, rest, "FRest", "BitBtn3");

  // Four tables of 17 pages each.
  const bool written = WaitFor([&] { return CountKind(sim.Tries(), "write-flash") >= 4 * 17 * 2; }, kStepMs);
  if (!written)
    x.Screenshot(folder.Log("screen.png"));
  ASSERT_TRUE(written) << monitor.ErrorText();
  const size_t after = sim.Tries().size();
  const bool ticked = WaitFor([&] { return CountKind(sim.Tries(), "read-eeprom", after) >= 2; }, 8000);
  if (!ticked)
    x.Screenshot(folder.Log("screen.png"));
  EXPECT_TRUE(ticked) << "no tick after the code tables were written\n" << monitor.ErrorText();
  EXPECT_TRUE(x.Windows("^Восстановление технологических установок$").empty());
  EXPECT_TRUE(monitor.Process().Running()) << monitor.ErrorText();
}

#endif
