// The real program killed inside its second tick's write into the database (the marks of the
// sensor codes that differ from the station's) where a power cut would stop it: the changed pages
// are in the file, and the journal that undoes them is not removed yet. Started again on a file
// it can write, it opens the database as it was committed and polls the station; started on a
// file it can only read, it names the journal it cannot roll back, never damage, and the file
// and the journal stay as they were.
#ifdef STATION_MONITOR_PATH
#include "E2eSupport.h"

#include <sqlite3.h>

using namespace e2e;

namespace {

// The start of a journal that SQLite has synced: the next writer of the file rolls it back.
const std::string kJournalMagic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);

// The first channel's code table: sensor, code, value and the mark of the station's byte.
const char* const kCodeRows =
    "SELECT Датчик, Код, Температура, ifnull(Flash, '-') FROM КодДатТемп ORDER BY Датчик, Код";

// The rows of a query, one a line, columns separated by "|". Its connection rolls back a journal
// left beside the file: used before the crash, or once the program has opened the file again.
std::string Query(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
          const unsigned char* text = sqlite3_column_text(stmt, i);
          out += (i ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "");
        }
        out += "\n";
      }
    }
    sqlite3_finalize(stmt);
  }
  if (out.empty())
    out = std::string("error: ") + sqlite3_errmsg(db);
  sqlite3_close(db);
  return out;
}

// Whether the program can be started under strace (installed, and allowed to trace here).
bool CanTrace() {
  return std::system("/usr/bin/strace -f -qq -e trace=none -- /bin/true >/dev/null 2>&1") == 0;
}

// The program started under strace, which kills it as it is about to remove the journal of its
// first commit: the pages of the commit are in the file then, and the journal still undoes them.
std::vector<std::string> KilledAtFirstCommit(const std::string& journal, const std::string& log) {
  return {"/usr/bin/strace", "-f", "-qq", "-e", "signal=none", "-o", log, "-P", journal,
          "-e", "trace=unlink,unlinkat", "-e", "inject=unlink,unlinkat:signal=KILL", "--"};
}

struct TRestartCase {
  const char* Name;
  bool ReadOnly;  // BD.mdb is read-only at the start after the crash
};

class CrashedWriteRunTest : public ::testing::TestWithParam<TRestartCase> {};

}  // namespace

TEST_P(CrashedWriteRunTest, TheNextStartRecoversTheDatabaseOrNamesTheJournal) {
  if (!CanTrace())
    GTEST_SKIP() << "strace cannot trace a program here";
  TRunFolder folder;
  const std::string database = folder.File("BD.mdb");
  const std::string journal = database + "-journal";
  folder.CopyReferenceDb();
  // One row of the first channel's table differs from the station's: the second tick marks it.
  const std::string stationByte =
      Query(database, "SELECT CAST(Температура AS INTEGER) FROM КодДатТемп WHERE Датчик=1 AND Код=300");
  ChangeDatabase(database, {"UPDATE КодДатТемп SET Температура=Температура+1 WHERE Датчик=1 AND Код=300"});
  const std::string committed = Query(database, kCodeRows);
  const std::string changedRow = Query(database, std::string(kCodeRows) + " LIMIT 1 OFFSET 300");
  ASSERT_EQ(committed.find("error: "), std::string::npos) << committed;
  ASSERT_EQ(changedRow.rfind("1|300|", 0), 0u) << changedRow;
  const std::string committedFile = ReadFile(database);
  folder.WriteConfig(kRunConfig);

  {
    TSimulator sim(folder);
    TMonitor monitor(folder);
    sim.Start(9);
    ASSERT_FALSE(::testing::Test::HasFailure());
    TMonitorStart start;
    start.Launcher = KilledAtFirstCommit(journal, folder.Log("strace.log"));
    monitor.Start(start);
    ASSERT_EQ(monitor.Process().WaitExit(kStartMs + kStepMs), 128 + SIGKILL) << monitor.ErrorText();
    // Killed inside the second tick's write: the first channel's code table was the last read.
    std::vector<std::string> reads = Concat(StartUpReads(), FirstTwoTicksReads());
    reads.resize(reads.size() - TickReads().size());
    ASSERT_EQ(Texts(sim.Requests()), reads) << monitor.ErrorText();
  }
  const std::string journalLeft = ReadFile(journal);
  const std::string fileLeft = ReadFile(database);
  ASSERT_EQ(journalLeft.substr(0, kJournalMagic.size()), kJournalMagic) << "no journal to roll back";
  ASSERT_FALSE(fileLeft == committedFile) << "the write never reached the file";

  TXServer x;
  TSimulator sim(folder);
  TMonitor monitor(folder);
  TMonitorStart start;
  if (GetParam().ReadOnly)
    start.ReadOnlyFiles = {"BD.mdb"};
  StartProgramsOnX(x, sim, monitor, start);
  if (::testing::Test::IsSkipped())
    return;
  ASSERT_FALSE(::testing::Test::HasFailure());

  if (GetParam().ReadOnly) {
    std::string line;
    ASSERT_TRUE(AnswerBoxWhere(
        x, monitor, [](const std::string& l) { return l.find("Файл базы данных") != std::string::npos; }, &line))
        << monitor.ErrorText();
    EXPECT_EQ(line, "station-monitor: Файл базы данных \"" + database + "\" не может быть открыт: незавершенную запись "
                    "в файл нужно откатить по журналу \"" + journal + "\", а файл доступен только для чтения.");
    EXPECT_EQ(monitor.Process().WaitExit(), 0) << monitor.ErrorText();
    EXPECT_TRUE(sim.Requests().empty()) << "the program asked the station without its database";
    EXPECT_TRUE(ReadFile(database) == fileLeft) << "the database file changed";
    EXPECT_TRUE(ReadFile(journal) == journalLeft) << "the journal changed";
    return;
  }
  ASSERT_FALSE(WaitForPolling(folder, x, sim, monitor, kCaptionFullNoCode).empty());
  monitor.Process().Stop();
  EXPECT_FALSE(std::filesystem::exists(journal));
  EXPECT_EQ(Query(database, "PRAGMA integrity_check"), "ok\n");
  // What was committed, and the mark of this start's own second tick, committed in turn: the
  // station's byte in the row that differs.
  std::string marked = committed;
  ASSERT_EQ(changedRow.substr(changedRow.size() - 2), "-\n");
  marked.replace(marked.find(changedRow), changedRow.size(), changedRow.substr(0, changedRow.size() - 2) + stationByte);
  EXPECT_EQ(Query(database, kCodeRows), marked);
}

INSTANTIATE_TEST_SUITE_P(Restarts, CrashedWriteRunTest,
                         ::testing::Values(TRestartCase{"OnAWritableFile", false},
                                           TRestartCase{"OnAReadOnlyFile", true}),
                         [](const ::testing::TestParamInfo<TRestartCase>& info) { return std::string(info.param.Name); });

#endif
