// The real program against a station whose protections-and-sensors block fails its checksum,
// as a power cut during its write leaves it: the first tick opens the restore window, its
// restore button rewrites the block from the prototype chosen in the window, every block of the
// station then has a good checksum and the program says the restore is done.
#ifdef STATION_MONITOR_PATH
#include "E2eSupport.h"
#include "SimMemory.h"

using namespace e2e;

TEST(RestoreRun, DamagedBlocksAreRestoredFromThePrototypeByTheRestoreButton) {
  TRunFolder folder;
  TXServer x;
  TSimulator sim(folder);
  TMonitor monitor(folder);
  const std::string image = folder.Log("station.img");
  StartOnX(folder, x, sim, monitor, {"--image", image, "--corrupt", "parzt"});
  ASSERT_FALSE(::testing::Test::HasFailure());

  const std::string restore = x.WaitForWindow("^Восстановление технологических установок$");
  if (restore.empty())
    x.Screenshot(folder.Log("screen.png"));
  ASSERT_FALSE(restore.empty()) << "the restore window did not open\n" << monitor.ErrorText();

  // "Восстановить поврежденные блоки": its centre as the window's form resource places it
  // (left 8, top 356, 320 x 25).
  x.Xdotool({"windowraise", restore});
  x.Xdotool({"mousemove", "--window", restore, "168", "368"});
  x.Xdotool({"click", "1"});
  const std::string done = "Сообщение: Восстановление поврежденных блоков ТУ окончено!";
  if (!monitor.WaitForErrorLine(done, kStepMs))
    x.Screenshot(folder.Log("screen.png"));
  ASSERT_TRUE(monitor.HasErrorLine(done)) << monitor.ErrorText();

  ASSERT_EQ(sim.Command("save").rfind("ok", 0), 0u);
  TSimMemory memory;
  std::string error;
  ASSERT_TRUE(memory.LoadImage(image, error)) << error;
  for (const TSimBlock& b : SimBlocks())
    if (b.Checksummed)
      EXPECT_TRUE(memory.BlockValid(b)) << b.Name;
  EXPECT_TRUE(monitor.Process().Running()) << monitor.ErrorText();
}

#endif
