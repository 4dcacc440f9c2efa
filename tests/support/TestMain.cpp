// Entry point of every test executable: a QApplication exists for the whole run, on the
// offscreen platform unless the caller chose another, so widget tests and locale collation
// work the same way everywhere. STATION_SOURCE_DIR and STATION_BINARY_DIR tell tests where
// the sources (fixtures) and the build (BD.mdb, tools) are.
//
// CTest runs a whole test suite in one process (cmake/StationTestSuites.cmake): starting a
// sanitizer build once per case cost far more than most cases. Each case still has a bound of
// its own: STATION_CASE_TIMEOUT seconds, after which the process names the case and ends.
// A run in which every case was skipped ends with kAllSkipped, which CTest reports as skipped.
#include <QApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kAllSkipped = 77;

int ThreadCount() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Threads:", 0) == 0)
      return std::stoi(line.substr(8));
  return 1;
}

// Qt paints images on a pool of worker threads, which end as the application goes. A worker
// still ending when the process exits has not yet freed its thread data, and the leak check
// at exit would report it: a leak of no test's making. The process waits for them (ten seconds
// at most, which a busy machine takes to end a thread only in the worst case: a thread of a
// test's own that never ends must not hang the run).
void WaitForWorkersToEnd() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ThreadCount() > 1 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The message the alarm writes: prepared when a case starts, because the signal handler may
// only write and end the process.
char CaseOverMessage[1024];
size_t CaseOverLength = 0;

void OnCaseOverTime(int) {
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, CaseOverMessage, CaseOverLength);
  _exit(EXIT_FAILURE);
}

// Arms a real-time alarm of `seconds` at the start of every case and disarms it at its end.
// A death test's child does not inherit the alarm; its parent, which waits for it, does.
class TCaseTimeLimit : public ::testing::EmptyTestEventListener {
 public:
  explicit TCaseTimeLimit(unsigned seconds) : FSeconds(seconds) { std::signal(SIGALRM, OnCaseOverTime); }

  void OnTestStart(const ::testing::TestInfo& info) override {
    const int length = std::snprintf(CaseOverMessage, sizeof CaseOverMessage,
                                      "\n%s.%s ran past its bound of %u s: the run ends here.\n",
                                      info.test_suite_name(), info.name(), FSeconds);
    CaseOverLength = length < 0 ? 0 : std::min(static_cast<size_t>(length), sizeof CaseOverMessage - 1);
    alarm(FSeconds);
  }
  void OnTestEnd(const ::testing::TestInfo&) override { alarm(0); }

 private:
  unsigned FSeconds;
};

void InstallCaseTimeLimit() {
  const char* value = std::getenv("STATION_CASE_TIMEOUT");
  if (!value || !*value)
    return;
  const long seconds = std::strtol(value, nullptr, 10);
  if (seconds <= 0)
    return;
  ::testing::UnitTest::GetInstance()->listeners().Append(new TCaseTimeLimit(static_cast<unsigned>(seconds)));
}

bool EveryCaseWasSkipped() {
  const auto* unit = ::testing::UnitTest::GetInstance();
  return unit->test_to_run_count() > 0 && unit->skipped_test_count() == unit->test_to_run_count();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("STATION_SOURCE_DIR"))
    qputenv("STATION_SOURCE_DIR", STATION_SOURCE_DIR_DEFAULT);
  if (qEnvironmentVariableIsEmpty("STATION_BINARY_DIR"))
    qputenv("STATION_BINARY_DIR", STATION_BINARY_DIR_DEFAULT);
  int result = 0;
  {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    InstallCaseTimeLimit();
    result = RUN_ALL_TESTS();
    if (result == 0 && EveryCaseWasSkipped())
      result = kAllSkipped;
  }
  WaitForWorkersToEnd();
  return result;
}
