// Entry point of every test executable: a QApplication exists for the whole run, on the
// offscreen platform unless the caller chose another, so widget tests and locale collation
// work the same way everywhere. STATION_SOURCE_DIR and STATION_BINARY_DIR tell tests where
// the sources (fixtures) and the build (BD.mdb, tools) are.
#include <QApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace {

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
    result = RUN_ALL_TESTS();
  }
  WaitForWorkersToEnd();
  return result;
}
