// The real program against a station whose module-1 identity block fails its checksum: the
// first tick stops polling, reads every block into the settings window and opens the restore
// window, and nothing is written.
#ifdef STATION_MONITOR_PATH
#include "E2eSupport.h"

using namespace e2e;

namespace {

// The settings window's read-all: the working blocks and the coefficients, then the identity
// blocks, the user text and the terminal text.
std::vector<std::string> ReadAll() {
  std::vector<std::string> r = {"read-flash 0x6000 16", "read-flash 0x7280 16", "read-flash 0x6080 22",
                                "read-flash 0x6040 16", "read-flash 0x60C0 16", "read-flash 0x6100 16",
                                "read-flash 0x6140 16", "read-flash 0x7480 16"};
  return Concat(r, TextsAndIdentity());
}

}  // namespace

TEST(DamagedBlockRun, FirstTickDivertsToTheReadAllAndTheRestoreWindow) {
  TRunFolder folder;
  TXServer x;
  TSimulator sim(folder);
  TMonitor monitor(folder);
  StartOnX(folder, x, sim, monitor, {"--corrupt", "info1"});
  ASSERT_FALSE(::testing::Test::HasFailure());

  const std::string restore = x.WaitForWindow("^Восстановление технологических установок$");
  if (restore.empty())
    x.Screenshot(folder.Log("screen.png"));
  ASSERT_FALSE(restore.empty()) << "the restore window did not open\n" << monitor.ErrorText();

  // Tick 1 reads the protections block, finds the damaged mark and reads everything instead of
  // polling; then the main window reads the identity and texts once more.
  auto expected = Concat(Concat(StartUpReads(), {"read-flash 0x6080 22"}), ReadAll());
  expected = Concat(expected, TextsAndIdentity());
  auto requests = sim.Requests();
  EXPECT_EQ(Texts(requests), expected);
  for (const auto& r : requests) {
    EXPECT_FALSE(r.IsWrite()) << r.Text();
    EXPECT_NE(r.Kind, "read-eeprom") << "polling stopped before the setpoints";
  }
  EXPECT_TRUE(monitor.Process().Running()) << monitor.ErrorText();
}

#endif
