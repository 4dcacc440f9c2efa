// Form resource files: a regular file up to the size limit is read; a device, a FIFO or a file
// past the limit is refused with the open error that names it and why, before anything is read.
#include "FifoTestSupport.h"
#include "TestComponents.h"
#include "classes/FormResource.h"
#include "classes/IniFile.h"
#include "classes/Streams.h"
#include "classes/Strings.h"
#include "system/Exceptions.h"
#include "system/ValueLimits.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

class ResourceFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterTestClasses();
    ASSERT_TRUE(FDir.isValid());
  }
  String Path(const char* name) const { return FDir.filePath(QString::fromLatin1(name)); }
  // A file of `size` bytes that starts with `text`; the rest is a hole, so a large one costs
  // no disk.
  static void MakeFile(const String& path, const QByteArray& text, qint64 size) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(text), text.size());
    ASSERT_TRUE(f.resize(size));
  }
  QTemporaryDir FDir;
};

const QByteArray kSmallForm = "object Form1: TTestForm\n  Caption = 'Main'\nend\n";

TEST_F(ResourceFileTest, ARegularFileUpToTheLimitIsRead) {
  // Control characters count as blanks in form text: the hole after the form is read past.
  for (qint64 size : {qint64(kSmallForm.size()), qint64(kMaxResourceFileBytes)}) {
    SCOPED_TRACE(size);
    MakeFile(Path("form.txt"), kSmallForm, size);
    std::unique_ptr<TComponent> root(ReadComponentResFile(Path("form.txt"), nullptr));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), QStringLiteral("Form1"));
  }
}

TEST_F(ResourceFileTest, ADeviceAFifoOrAFilePastTheLimitIsRefusedUnread) {
  MakeFile(Path("past-limit.txt"), kSmallForm, kMaxResourceFileBytes + 1);
  ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe.txt")).constData(), 0600), 0);
  const struct {
    String FileName;
    const char* Reason;
  } cases[] = {
      {QStringLiteral("/dev/zero"), "это не обычный файл, а устройство"},
      {Path("pipe.txt"), "это не обычный файл, а именованный канал (FIFO)"},
      {Path("past-limit.txt"), "файл больше 67108864 байт"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.FileName.toStdString());
    try {
      ReadComponentResFile(c.FileName, nullptr);
      FAIL() << "read";
    } catch (const EFOpenError& e) {
      EXPECT_TRUE(e.GetMessage().startsWith(QStringLiteral("Cannot open file ") + c.FileName + QStringLiteral(". ")))
          << e.what();
      EXPECT_TRUE(e.GetMessage().contains(String::fromUtf8(c.Reason))) << e.what();
    }
  }
}

// Whatever stands at the path when the open runs decides: a FIFO there is refused at once by
// every reader of files named from outside, never waited on.
TEST_F(ResourceFileTest, AFifoAtThePathIsRefusedAtOnceByEveryReader) {
  const String pipe = Path("pipe.txt");
  MakeFifo(pipe.toStdString());
  const struct {
    const char* Name;
    std::function<void()> Read;
  } readers[] = {
      {"form resource", [&] { std::unique_ptr<TComponent> root(ReadComponentResFile(pipe, nullptr)); }},
      {"file stream", [&] { TFileStream stream(pipe, fmOpenRead | fmShareDenyNone); }},
      {"file stream for writing", [&] { TFileStream stream(pipe, fmOpenReadWrite); }},
      {"whole file", [&] { ReadFileBytes(pipe); }},
      {"string list", [&] { TStringList().LoadFromFile(pipe); }},
      {"ini file", [&] { TMemIniFile ini(pipe); }},
  };
  for (const auto& reader : readers) {
    SCOPED_TRACE(reader.Name);
    const String message = ReadBesideFifo(pipe.toStdString(), [&]() -> String {
      try {
        reader.Read();
      } catch (const EFOpenError& e) {
        return e.GetMessage();
      }
      return String();
    });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot open file ") + pipe)) << message.toStdString();
    EXPECT_TRUE(message.contains(String::fromUtf8("это не обычный файл, а именованный канал (FIFO)")))
        << message.toStdString();
  }
}

// An INI file written through reads the file again at each write: a FIFO put under its name
// since it was opened is refused there too.
TEST_F(ResourceFileTest, AFifoPutUnderAWrittenThroughIniFileIsRefusedAtTheWrite) {
  const String later = Path("later.ini");
  TIniFile ini(later);
  MakeFifo(later.toStdString());
  const String message = ReadBesideFifo(later.toStdString(), [&]() -> String {
    try {
      ini.WriteString(QStringLiteral("Options"), QStringLiteral("Port"), QStringLiteral("3"));
    } catch (const EFOpenError& e) {
      return e.GetMessage();
    }
    return String();
  });
  EXPECT_TRUE(message.contains(String::fromUtf8("именованный канал (FIFO)"))) << message.toStdString();
}

}  // namespace
