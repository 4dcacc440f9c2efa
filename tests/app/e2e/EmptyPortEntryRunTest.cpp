// The real program whose configured port has an empty entry in "SerialComm.txt": the box that
// names the entry says that "Config.txt" stays as it is only when it does. With one other port
// that port serves the run and nothing is written; with several the port box follows and the
// port chosen there is written.
#ifdef STATION_MONITOR_PATH
#include "E2eSupport.h"

using namespace e2e;

namespace {

struct TEmptyEntryCase {
  const char* Name;
  bool SeveralPorts;
};

class EmptyPortEntryRunTest : public ::testing::TestWithParam<TEmptyEntryCase> {};

}  // namespace

TEST_P(EmptyPortEntryRunTest, TheBoxSaysWhatBecomesOfTheConfiguration) {
  const bool several = GetParam().SeveralPorts;
  TRunFolder folder;
  TXServer x;
  TSimulator sim(folder);
  TMonitor monitor(folder);
  folder.CopyReferenceDb();
  folder.WriteConfig({"Port=5", "Pas=0", "NumRp=10"});
  const std::string before = ReadFile(folder.File("Config.txt"));
  // The simulator adds its COM9; the machine's own ports are hidden, so that these are all.
  std::string entries = "[SerialComm]\r\nCOM5=\r\n";
  if (several) entries += "COM12=" + folder.Root + "/no-such-device\r\n";
  folder.Write("SerialComm.txt", entries);
  TMonitorStart start;
  start.HideSystemPorts = true;
  StartProgramsOnX(x, sim, monitor, start);
  if (::testing::Test::IsSkipped()) return;
  ASSERT_FALSE(::testing::Test::HasFailure());

  const std::string box = "Ошибка: В файле " + folder.File("SerialComm.txt") +
                          " у порта COM5 не указано устройство (пустая запись \"COM5=\"), поэтому порт COM5 из "
                          "Config.txt не найден." +
                          (several ? "" : " Config.txt не изменен.");
  ASSERT_TRUE(AnswerBox(x, monitor, box)) << "no box " << box << "\n" << monitor.ErrorText();
  if (several) {
    // COM9 and COM12, in that order: the first row is the station's port, chosen, then OK
    // (again until the box goes: one that has just been mapped may miss the clicks).
    const std::string portBox = x.WaitForWindow("^Ошибка$");
    ASSERT_FALSE(portBox.empty()) << monitor.ErrorText();
    TControlRect list;
    ASSERT_TRUE(ControlRect(FormResource("FSelCOM"), "ListBox1", list));
    ASSERT_TRUE(WaitFor(
        [&] {
          x.Xdotool({"mousemove", "--window", portBox, std::to_string(list.Left + list.Width / 2),
                     std::to_string(list.Top + 8)});
          x.Xdotool({"click", "1"});
          ClickControl(x, portBox, "FSelCOM", "Button1");
          return WaitFor([&] { return x.Windows("^Ошибка$").empty(); }, 2000, kWindowPollMs);
        },
        kStepMs, 0))
        << "the port box stayed\n"
        << monitor.ErrorText();
  }
  ASSERT_FALSE(WaitForPolling(folder, x, sim, monitor, kCaptionFullNoCode).empty());
  std::string after = before;
  if (several) after.replace(after.find("Port=5"), 6, "Port=9");
  EXPECT_EQ(ReadFile(folder.File("Config.txt")), after);
}

INSTANTIATE_TEST_SUITE_P(Ports, EmptyPortEntryRunTest,
                         ::testing::Values(TEmptyEntryCase{"OneOtherPort", false},
                                           TEmptyEntryCase{"SeveralPorts", true}),
                         [](const ::testing::TestParamInfo<TEmptyEntryCase>& info) {
                           return std::string(info.param.Name);
                         });

#endif
