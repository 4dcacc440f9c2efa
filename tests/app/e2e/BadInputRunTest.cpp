// The real program started in folders that are wrong in one way each: no database, a damaged
// one, a data-link file it cannot read, no serial port at all, a port that cannot be opened,
// "Config.txt" as a link, and a data-link file that points elsewhere. Each ends with its box (read back from standard
// error, where every box is written as "caption: text", and answered on an X server of the
// test's own) and its exit code, or goes on as it should.
#ifdef STATION_MONITOR_PATH
#include "E2eSupport.h"

#include <sys/stat.h>

using namespace e2e;

namespace {

struct TBadInputCase {
  const char* Name = "";
  std::function<void(const TRunFolder&)> Prepare;
  // The box's line on standard error (exact), or a part of it when Exact is false.
  std::function<std::string(const TRunFolder&)> Line;
  bool Exact = true;
  int ExitCode = 0;  // -1: the program stays up and shows its main window
  bool HideSystemPorts = false;
  bool AsNobody = false;
  std::function<void(const TRunFolder&)> After;  // checks of the folder afterwards
};

void ProgramFiles(const TRunFolder& f) {
  f.CopyReferenceDb();
  f.WriteConfig({"Port=9", "Pas=0", "NumRp=10"});
}

// A folder outside the run folder with a settings file of its own, for "Config.txt" to link to.
const std::string kOutsideConfig = "[Options]\r\nPort=5\r\nPas=0\r\n";
std::string OutsideFolder(const TRunFolder& f) { return f.Root + "/outside"; }

void LinkConfigOutside(const TRunFolder& f, const std::string& target) {
  f.CopyReferenceDb();
  std::filesystem::create_directory(OutsideFolder(f));
  WriteFile(OutsideFolder(f) + "/Config.txt", kOutsideConfig);
  std::filesystem::create_symlink(OutsideFolder(f) + "/" + target, f.File("Config.txt"));
  // COM9 is no port of the settings' (Port=5): it is taken, or offered beside the machine's own.
  f.Write("SerialComm.txt", "[SerialComm]\r\nCOM9=" + f.Root + "/no-such-device\r\n");
}

// The outside folder as it was made: its one file, byte for byte, and nothing created there.
void ExpectOutsideUntouched(const TRunFolder& f) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(OutsideFolder(f)))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"Config.txt"});
  EXPECT_EQ(ReadFile(OutsideFolder(f) + "/Config.txt"), kOutsideConfig);
  EXPECT_TRUE(std::filesystem::is_symlink(f.File("Config.txt"))) << "the link stays as the user made it";
}

std::string ConfigLinkLine(const TRunFolder& f, const std::string& refusal, const std::string& target) {
  return "Ошибка: " + refusal + f.File("Config.txt") + ": это символическая ссылка на \"" + OutsideFolder(f) + "/" +
         target + "\", а по ссылкам файлы не пишутся";
}

std::vector<TBadInputCase> Cases() {
  std::vector<TBadInputCase> cases;
  TBadInputCase c;

  c = {};
  c.Name = "MissingDatabase";
  c.Prepare = [](const TRunFolder& f) { f.WriteConfig({"Port=9", "Pas=0"}); };
  c.Line = [](const TRunFolder& f) { return "Ошибка: Не могу найти файл: " + f.File("BD.mdb"); };
  c.ExitCode = 1;
  // Found before anything is written: no data-link file appears.
  c.After = [](const TRunFolder& f) {
    EXPECT_FALSE(std::filesystem::exists(f.File("Connect.udl")));
    EXPECT_FALSE(std::filesystem::exists(f.File("Temp.txt")));
  };
  cases.push_back(c);

  c = {};
  c.Name = "DamagedDatabase";
  c.Prepare = [](const TRunFolder& f) {
    f.WriteConfig({"Port=9", "Pas=0"});
    f.Write("BD.mdb", std::string("Standard Jet DB\0\0\0 this file was cut short by a copy", 52));
  };
  c.Line = [](const TRunFolder&) { return std::string("BD.mdb"); };
  c.Exact = false;
  c.ExitCode = 0;  // the exception box of the start-up routine, which then returns
  cases.push_back(c);

  c = {};
  c.Name = "UnreadableDataLink";
  c.Prepare = [](const TRunFolder& f) {
    ProgramFiles(f);
    f.Write("Connect.udl", Utf16Le("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"));
    ::chmod(f.File("Connect.udl").c_str(), 0);
  };
  // Named with the system's reason, as the settings files are.
  c.Line = [](const TRunFolder& f) {
    return "Ошибка: Не могу создать файл " + f.File("Connect.udl") + ": Permission denied";
  };
  c.ExitCode = 1;
  c.AsNobody = true;  // root reads any file
  cases.push_back(c);

  // Settings files that exist and cannot be read are named with the system's reason, never
  // taken for absent (the port file's ports would be left out, another port opened instead).
  c = {};
  c.Name = "UnreadableConfig";
  c.Prepare = [](const TRunFolder& f) {
    ProgramFiles(f);
    ::chmod(f.File("Config.txt").c_str(), 0);
  };
  c.Line = [](const TRunFolder& f) {
    return "Ошибка: Не могу прочитать файл " + f.File("Config.txt") + ": Permission denied";
  };
  c.ExitCode = 1;
  c.AsNobody = true;
  cases.push_back(c);

  c = {};
  c.Name = "UnreadableSerialComm";
  c.Prepare = [](const TRunFolder& f) {
    ProgramFiles(f);
    f.Write("SerialComm.txt", "[SerialComm]\r\nCOM9=" + f.Root + "/no-such-device\r\n");
    ::chmod(f.File("SerialComm.txt").c_str(), 0);
  };
  c.Line = [](const TRunFolder& f) {
    return "Ошибка: Не могу прочитать файл " + f.File("SerialComm.txt") + ": Permission denied";
  };
  c.ExitCode = 1;
  c.AsNobody = true;
  cases.push_back(c);

  c = {};
  c.Name = "NoSerialPort";
  c.Prepare = ProgramFiles;
  c.Line = [](const TRunFolder&) {
    return std::string("Ошибка: В системе не зарегистрировано ни одного COM-порта для связи с устройством!");
  };
  c.ExitCode = 0;
  c.HideSystemPorts = true;
  cases.push_back(c);

  c = {};
  c.Name = "PortCannotBeOpened";
  c.Prepare = [](const TRunFolder& f) {
    ProgramFiles(f);
    f.Write("SerialComm.txt", "[SerialComm]\r\nCOM9=" + f.Root + "/no-such-device\r\n");
  };
  c.Line = [](const TRunFolder&) { return std::string("Ошибка 1: Не могу открыть порт для связи!"); };
  c.ExitCode = -1;
  cases.push_back(c);

  // "Config.txt" is never written through a link: the port the run would take is not written
  // into the file it points at, and a dangling one does not make the program create that file.
  c = {};
  c.Name = "ConfigLinkedToAFileElsewhere";
  c.Prepare = [](const TRunFolder& f) { LinkConfigOutside(f, "Config.txt"); };
  c.Line = [](const TRunFolder& f) { return ConfigLinkLine(f, "Не могу записать файл ", "Config.txt"); };
  c.ExitCode = 1;
  c.After = ExpectOutsideUntouched;
  cases.push_back(c);

  c = {};
  c.Name = "ConfigLinkDangling";
  c.Prepare = [](const TRunFolder& f) { LinkConfigOutside(f, "missing.txt"); };
  c.Line = [](const TRunFolder& f) { return ConfigLinkLine(f, "Не могу создать файл ", "missing.txt"); };
  c.ExitCode = 1;
  c.After = ExpectOutsideUntouched;
  cases.push_back(c);
  return cases;
}

void PrintTo(const TBadInputCase& c, std::ostream* os) { *os << c.Name; }

class BadInputRunTest : public ::testing::TestWithParam<TBadInputCase> {
protected:
  TRunFolder FFolder;
  TXServer FX;
  TMonitor FMonitor{FFolder};
};

TEST_P(BadInputRunTest, EndsWithItsBoxAndExitCode) {
  const TBadInputCase& c = GetParam();
  c.Prepare(FFolder);
  FX.Start();
  ASSERT_FALSE(HasFailure());
  TMonitorStart start;
  start.X = &FX;
  start.HideSystemPorts = c.HideSystemPorts;
  start.AsNobody = c.AsNobody;
  FMonitor.Start(start);
  if (IsSkipped())
    return;

  const std::string expected = c.Line(FFolder);
  std::string line;
  bool answered = AnswerBoxWhere(
      FX, FMonitor,
      [&](const std::string& l) {
        return c.Exact ? l == expected : l.find(expected) != std::string::npos && l.find(": ") != std::string::npos;
      },
      &line);
  if (!answered)
    FX.Screenshot(FFolder.Log("screen.png"));
  ASSERT_TRUE(answered) << "expected the box " << expected << "\nstandard error:\n" << FMonitor.ErrorText();

  if (c.ExitCode >= 0) {
    EXPECT_EQ(FMonitor.Process().WaitExit(), c.ExitCode) << line << "\n" << FMonitor.ErrorText();
    if (c.After)
      c.After(FFolder);
    return;
  }
  // It stays up without polling: its main window comes, with the caption of the level.
  EXPECT_FALSE(FX.WaitForWindow("^" + RegexQuote(kCaptionFullNoCode) + "$").empty()) << FMonitor.ErrorText();
  EXPECT_TRUE(FMonitor.Process().Running()) << FMonitor.ErrorText();
}

INSTANTIATE_TEST_SUITE_P(Folders, BadInputRunTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TBadInputCase>& info) { return std::string(info.param.Name); });

// A data-link file naming another folder's database is replaced by one naming this folder's,
// the scratch file is gone, and the program runs on to poll the station.
TEST(BadInputRunFiles, DataLinkPointingElsewhereIsRewrittenAndTheProgramRuns) {
  TRunFolder folder;
  ProgramFiles(folder);
  folder.Write("Connect.udl",
               Utf16Le("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
                       "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/srv/other-station/BD.mdb;Mode=Share Deny None;"
                       "Persist Security Info=False\r\n"));
  TSimulator sim(folder);
  sim.Start(9);
  ASSERT_FALSE(::testing::Test::HasFailure());
  TMonitor monitor(folder);
  monitor.Start();
  const size_t polling = StartUpReads().size() + FirstTwoTicksReads().size() + 4;
  ASSERT_TRUE(WaitFor([&] { return sim.Requests().size() >= polling || !monitor.Process().Running(); }, kStartMs));
  ASSERT_TRUE(monitor.Process().Running()) << monitor.ErrorText();

  const std::string link = FromUtf16Le(ReadFile(folder.File("Connect.udl")));
  EXPECT_NE(link.find("Data Source=" + folder.File("BD.mdb") + ";"), std::string::npos) << link;
  EXPECT_EQ(link.find("/srv/other-station"), std::string::npos) << link;
  EXPECT_FALSE(std::filesystem::exists(folder.File("Temp.txt")));
}

}  // namespace
#endif
