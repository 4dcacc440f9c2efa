// The real program against a database that refuses the marks the second tick writes (the code
// table of sensor 1 differs from the station's in one row): a box names the table and the
// database's reason, polling goes on after it, and the database file is left as it was.
#ifdef STATION_MONITOR_PATH
#include "E2eSupport.h"

using namespace e2e;

namespace {

struct TRefusalCase {
  const char* Name;
  std::vector<std::string> Statements;  // after the row is made to differ
  std::vector<std::string> ReadOnlyFiles;
  const char* Reason;  // a part of the database's reason the box names
};

class CodeMarksRefusedRunTest : public ::testing::TestWithParam<TRefusalCase> {};

}  // namespace

TEST_P(CodeMarksRefusedRunTest, TheRefusalIsNamedAndPollingGoesOn) {
  const TRefusalCase& c = GetParam();
  TRunFolder folder;
  TXServer x;
  TSimulator sim(folder);
  TMonitor monitor(folder);
  folder.CopyReferenceDb();
  std::vector<std::string> statements = {"UPDATE КодДатТемп SET Температура=Температура+1 WHERE Датчик=1 AND Код=300"};
  statements.insert(statements.end(), c.Statements.begin(), c.Statements.end());
  ChangeDatabase(folder.File("BD.mdb"), statements);
  const std::string before = ReadFile(folder.File("BD.mdb"));
  folder.WriteConfig(kRunConfig);
  TMonitorStart start;
  start.ReadOnlyFiles = c.ReadOnlyFiles;
  StartProgramsOnX(x, sim, monitor, start);
  if (::testing::Test::IsSkipped())
    return;
  ASSERT_FALSE(::testing::Test::HasFailure());

  std::string line;
  ASSERT_TRUE(AnswerBoxWhere(
      x, monitor, [](const std::string& l) { return l.rfind("Ошибка: ", 0) == 0; }, &line))
      << "no box\n" << monitor.ErrorText();
  EXPECT_NE(line.find("Опрос станции продолжается"), std::string::npos) << line;
  EXPECT_NE(line.find("\"КодДатТемп\""), std::string::npos) << line;
  EXPECT_NE(line.find(c.Reason), std::string::npos) << line;
  EXPECT_EQ(line.find("опрос остановлен"), std::string::npos) << line;

  // The ticks after the second one poll as before.
  const size_t afterBox = sim.Requests().size();
  EXPECT_TRUE(WaitFor([&] { return sim.Requests().size() >= afterBox + 5 * TickReads().size(); }, kStartMs))
      << "polling stopped\n" << monitor.ErrorText();
  for (const auto& r : sim.Requests())
    EXPECT_FALSE(r.IsWrite()) << r.Text();
  EXPECT_TRUE(monitor.Process().Running()) << monitor.ErrorText();
  monitor.Process().Stop();
  EXPECT_TRUE(ReadFile(folder.File("BD.mdb")) == before) << "the database file changed";
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, CodeMarksRefusedRunTest,
    ::testing::Values(
        TRefusalCase{"Trigger",
                     {"CREATE TRIGGER refuse BEFORE UPDATE ON КодДатТемп BEGIN SELECT RAISE(ABORT, 'изменения "
                      "запрещены'); END"},
                     {},
                     "изменения запрещены"},
        TRefusalCase{"ReadOnlyFile", {}, {"BD.mdb"}, "BD.mdb"}),
    [](const ::testing::TestParamInfo<TRefusalCase>& info) { return std::string(info.param.Name); });

#endif
