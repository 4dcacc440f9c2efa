// The real program's restore window opened with the main window's "Запись прототипов ТУ" and
// its code-table button clicked at once, on an X server without a window manager: the four
// code tables are written, the window goes, and polling comes back whenever the window system
// delivers the restore window's activation.
#ifdef STATION_MONITOR_PATH
#include "E2eSupport.h"

using namespace e2e;

namespace {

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
  const std::string main = WaitForPolling(folder, x, sim, monitor, kCaptionFullNoCode);
  ASSERT_FALSE(main.empty());

  ClickControl(x, main, "FMain", "BitBtn6");
  const std::string rest = x.WaitForWindow("^Восстановление технологических установок$");
  ASSERT_FALSE(rest.empty()) << monitor.ErrorText();
  // "Записать заводские коды датчиков температуры", clicked before the window system has
  // activated the window.
  ClickControl(x, rest, "FRest", "BitBtn3", TRaise::No);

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
