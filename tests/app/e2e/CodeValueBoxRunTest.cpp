// The real program with a value no byte holds in the code table of sensor 1: the second tick
// names it in a box, and while that box waits the database is free for another program, the
// tick's marks already in the file.
#ifdef STATION_MONITOR_PATH
#include "../AnotherConnection.h"
#include "E2eSupport.h"

#include <filesystem>

using namespace e2e;

TEST(CodeValueBoxRunTest, WhileTheBoxWaitsAnotherProgramWritesTheDatabase) {
  TRunFolder folder;
  TXServer x;
  TSimulator sim(folder);
  TMonitor monitor(folder);
  folder.CopyReferenceDb();
  const std::string database = folder.File("BD.mdb");
  const std::string row = "FROM КодДатТемп WHERE Датчик=1 AND Код=500";
  // The station holds the reference database's tables.
  std::string stationByte;
  ASSERT_EQ(ExecInAnotherConnection(database, "SELECT CAST(Температура AS INTEGER) " + row, &stationByte), "");
  ASSERT_EQ(ExecInAnotherConnection(database, "UPDATE КодДатТемп SET Температура=1e308 WHERE Датчик=1 AND Код=500"),
            "");
  folder.WriteConfig(kRunConfig);
  StartProgramsOnX(x, sim, monitor);
  ASSERT_FALSE(::testing::Test::HasFailure());

  std::string written = "no box";
  std::string mark;
  bool journal = true;
  std::string line;
  ASSERT_TRUE(AnswerBoxWhere(
      x, monitor, [](const std::string& l) { return l.find("строка с кодом 500 датчика 1") != std::string::npos; },
      &line,
      [&] {
        written = ExecInAnotherConnection(database, "UPDATE ПарамДат SET Имя='другая программа' WHERE Датчик=4");
        ExecInAnotherConnection(database, "SELECT Flash " + row, &mark);
        journal = std::filesystem::exists(database + "-journal");
      }))
      << "no box\n"
      << monitor.ErrorText();
  EXPECT_EQ(line.rfind("Ошибка: ", 0), 0u) << line;
  EXPECT_EQ(written, "") << "another program's write while the box waited";
  EXPECT_EQ(mark, stationByte) << "the row is marked with the station's byte before the box";
  EXPECT_FALSE(journal) << "a journal of an open transaction stood beside the database";

  // After OK the station is polled as before.
  const size_t afterBox = sim.Requests().size();
  EXPECT_TRUE(WaitFor([&] { return sim.Requests().size() >= afterBox + 5 * TickReads().size(); }, kStartMs))
      << "polling stopped\n"
      << monitor.ErrorText();
  EXPECT_TRUE(monitor.Process().Running()) << monitor.ErrorText();
  monitor.Process().Stop();
  std::string name;
  ASSERT_EQ(ExecInAnotherConnection(database, "SELECT Имя FROM ПарамДат WHERE Датчик=4", &name), "");
  EXPECT_EQ(name, "другая программа") << "the other program's write stays";
}

#endif
