// Entry point of every test executable: a QApplication exists for the whole run, on the
// offscreen platform unless the caller chose another, so widget tests and locale collation
// work the same way everywhere. STATION_SOURCE_DIR and STATION_BINARY_DIR tell tests where
// the sources (fixtures) and the build (BD.mdb, tools) are.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("STATION_SOURCE_DIR"))
    qputenv("STATION_SOURCE_DIR", STATION_SOURCE_DIR_DEFAULT);
  if (qEnvironmentVariableIsEmpty("STATION_BINARY_DIR"))
    qputenv("STATION_BINARY_DIR", STATION_BINARY_DIR_DEFAULT);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
