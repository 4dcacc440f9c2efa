// Files named from outside are read only when a regular file stands at the name when it is
// opened: a FIFO, a device or a folder there is refused at once with what it is, and a file
// past the limit asked for is refused unread.
#include "system/RegularFile.h"

#include "FifoTestSupport.h"
#include "system/FileReadError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

String Utf8(const char* text) { return String::fromUtf8(text); }

TEST(RegularFile, OnlyARegularFileWithinTheLimitIsRead) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const String text = dir.filePath(QStringLiteral("text.txt"));
  {
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write("0123456789"), 10);
  }
  const String pipe = dir.filePath(QStringLiteral("pipe"));
  MakeFifo(pipe.toStdString());
  const struct {
    String FileName;
    std::int64_t Limit;
    QByteArray Bytes;
    String Reason;  // what the reason contains; empty when read
    bool Missing;
    bool TooLarge;
  } cases[] = {
      {text, -1, "0123456789", String(), false, false},
      {text, 10, "0123456789", String(), false, false},
      {text, 9, QByteArray(), Utf8("файл больше 9 байт"), false, true},
      {dir.filePath(QStringLiteral("none.txt")), -1, QByteArray(), Utf8("No such file"), true, false},
      {dir.path(), -1, QByteArray(), Utf8("это не обычный файл, а папка"), false, false},
      {QStringLiteral("/dev/zero"), -1, QByteArray(), Utf8("это не обычный файл, а устройство"), false, false},
      {pipe, -1, QByteArray(), Utf8("это не обычный файл, а именованный канал (FIFO)"), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.FileName.toStdString());
    const TRegularFileRead read = ReadBesideFifo(pipe.toStdString(), [&] { return ReadRegularFile(c.FileName, c.Limit); });
    EXPECT_EQ(read.Read(), c.Reason.isEmpty());
    EXPECT_TRUE(c.Reason.isEmpty() ? read.Reason.isEmpty() : read.Reason.contains(c.Reason)) << read.Reason.toStdString();
    EXPECT_EQ(read.Bytes, c.Bytes);
    EXPECT_EQ(read.Missing, c.Missing);
    EXPECT_EQ(read.TooLarge, c.TooLarge);
  }
  // Asking whether a file can be read never waits on a FIFO either.
  EXPECT_EQ(ReadBesideFifo(pipe.toStdString(), [&] { return FileReadError(pipe); }), String());
}

}  // namespace
