// The real program with "Config.txt" missing, empty or naming a port that does not exist, on a
// machine whose only port is the simulator's: the port is taken from the list and written back
// (other keys kept, defaults not written), the access code is asked and typed into the box, and
// the main window's caption tells the level it gave. The code never shows on standard error.
#ifdef STATION_MONITOR_PATH
#include "E2eSupport.h"

using namespace e2e;

namespace {

struct TAccessCase {
  const char* Name;
  bool WriteConfig;
  std::string Config;                   // written as it stands when WriteConfig
  std::string Code;                     // typed into the access-code box
  std::string Caption;                  // of the main window then
  std::vector<std::string> ConfigAfter; // the lines of "Config.txt" afterwards, blank lines left out
};

std::vector<TAccessCase> Cases() {
  return {
      {"MissingConfigAsksTheCodeAndWritesOnlyThePort", false, "", "dwam", kCaptionFull, {"[Options]", "Port=9"}},
      {"EmptyConfigGivesTheDefaultCodes", true, "", "4729", kCaptionRestricted, {"[Options]", "Port=9"}},
      {"UnknownPortIsReplacedAndOtherKeysStay", true,
       "[Options]\r\nPort=5\r\nNumRp=2\r\nLev0=k0\r\nLev1=k1\r\n", "dwam", kCaptionViewOnly,
       {"[Options]", "Port=9", "NumRp=2", "Lev0=k0", "Lev1=k1"}},
  };
}

void PrintTo(const TAccessCase& c, std::ostream* os) { *os << c.Name; }

class AccessRunTest : public ::testing::TestWithParam<TAccessCase> {
protected:
  TRunFolder FFolder;
  TXServer FX;
  TSimulator FSim{FFolder};
  TMonitor FMonitor{FFolder};
};

TEST_P(AccessRunTest, PortFromTheListAndTheCodesLevel) {
  const TAccessCase& c = GetParam();
  FFolder.CopyReferenceDb();
  if (c.WriteConfig)
    FFolder.Write("Config.txt", c.Config);
  FX.Start();
  FSim.Start(9);
  ASSERT_FALSE(HasFailure());
  TMonitorStart start;
  start.X = &FX;
  start.HideSystemPorts = true;
  FMonitor.Start(start);
  if (IsSkipped())
    return;

  const std::string prompt = FX.WaitForWindow("^Ввод пароля$");
  if (prompt.empty())
    FX.Screenshot(FFolder.Log("screen.png"));
  ASSERT_FALSE(prompt.empty()) << "no access-code box\n" << FMonitor.ErrorText();
  FX.Type(prompt, c.Code);
  FX.Keys(prompt, {"Return"});

  const std::string main = FX.WaitForWindow("^" + RegexQuote(c.Caption) + "$");
  if (main.empty())
    FX.Screenshot(FFolder.Log("screen.png"));
  EXPECT_FALSE(main.empty()) << "no main window captioned " << c.Caption << "\n" << FMonitor.ErrorText();
  // The port it chose is the simulator's: the station is greeted there.
  EXPECT_TRUE(WaitFor([&] {
    auto r = FSim.Requests();
    return !r.empty() && r.front().Text() == "hello 0x0000 -";
  }, kStartMs)) << FMonitor.ErrorText();

  std::vector<std::string> config;
  for (const auto& line : ReadLines(FFolder.File("Config.txt"), true))
    if (!line.empty())
      config.push_back(line);
  EXPECT_EQ(config, c.ConfigAfter);
  EXPECT_EQ(FMonitor.ErrorText().find(c.Code), std::string::npos) << "the access code is never written out";
  EXPECT_TRUE(FMonitor.Process().Running()) << FMonitor.ErrorText();
}

INSTANTIATE_TEST_SUITE_P(Config, AccessRunTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TAccessCase>& info) { return std::string(info.param.Name); });

}  // namespace
#endif
