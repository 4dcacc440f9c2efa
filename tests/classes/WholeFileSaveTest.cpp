// Saves of whole files from the class library (a list's SaveToFile, a memory stream's) go through
// the one writer: a full disk or a size limit raises with the system's reason and leaves the old
// file as it was, and success is never reported for a cut file. A file stream, which is no save,
// refuses a FIFO at once and raises at the write that passes its buffer when the disk cannot take it.
#include "FifoTestSupport.h"
#include "FileWriteTestSupport.h"
#include "classes/Streams.h"
#include "classes/Strings.h"
#include "system/Exceptions.h"
#include "system/String.h"
#include "system/SysConst.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <iostream>
#include <string>

namespace {

using namespace FileWriteTest;

// Lines "line 1" ... of a list, as SaveToFile writes them.
std::string Lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

std::string Raised(const std::function<void()>& save) {
  try {
    save();
    return std::string();
  } catch (const Exception& e) {
    return e.GetMessage().toStdString();
  }
}

TEST(WholeFileSave, AListHoldsTheOldFileOrAllOfTheNewOneAndSaysWhich) {
  const std::string old = Lines(300);
  const std::string longer = Lines(700);
  const std::string noSpace = SNoSpaceLeft;
  const std::string tooLarge = SystemErrorReason(EFBIG).toStdString();
  const TWrite save = [](const std::string& path) {
    TStringList list;
    for (int i = 1; i <= 700; ++i) list.Add(QStringLiteral("line %1").arg(i));
    return Raised([&] { list.SaveToFile(QFile::decodeName(path.c_str())); });
  };
  for (const TRow& row : FullDiskAndSizeLimitRows(old, longer)) {
    SCOPED_TRACE(row.What);
    const TOutcome o = RunRow(row, save);
    if (o.Skipped) {
      std::cout << "[  SKIPPED ] " << row.What << ": " << o.SkipWhy << "\n";
      continue;
    }
    EXPECT_FALSE(o.Killed);
    EXPECT_EQ(o.Bytes, old) << "the old file stays whole";
    const bool sizeLimit = row.Stop == TStop::SizeLimit || row.Stop == TStop::SizeLimitKill;
    EXPECT_NE(o.Reason.find(sizeLimit ? tooLarge : noSpace), std::string::npos) << o.Reason;
  }
  // The plain case and a hard link: written, and the other name sees the new text.
  for (const TRow& row : {TRow{"a file", TPlace::Regular, TStop::None, old, longer},
                          TRow{"a hard link", TPlace::HardLink, TStop::None, old, longer}}) {
    SCOPED_TRACE(row.What);
    const TOutcome o = RunRow(row, save);
    EXPECT_EQ(o.Reason, "");
    EXPECT_EQ(o.Bytes, longer);
    if (row.Place == TPlace::HardLink) EXPECT_EQ(o.Outside, longer);
  }
}

TEST(WholeFileSave, AFileStreamRefusesAFifoAtOnce) {
  QTemporaryDir dir;
  const std::string fifo = dir.filePath(QStringLiteral("pipe")).toStdString();
  MakeFifo(fifo);
  const String reason = ReadBesideFifo(fifo, [&] {
    return String::fromStdString(Raised([&] { TFileStream stream(QFile::decodeName(fifo.c_str()), fmCreate); }));
  });
  EXPECT_TRUE(reason.contains(String::fromUtf8(SKindFifo))) << reason.toStdString();
  const String saved = ReadBesideFifo(fifo, [&] {
    return String::fromStdString(Raised([&] { TStringList().SaveToFile(QFile::decodeName(fifo.c_str())); }));
  });
  EXPECT_TRUE(saved.contains(String::fromUtf8(SKindFifo))) << saved.toStdString();
}

TEST(WholeFileSave, AFileStreamRaisesAtTheWriteTheDiskCannotTake) {
  const TRow row{"a full disk", TPlace::Missing, TStop::FullDisk, "", ""};
  const TOutcome o = RunRow(row, [](const std::string& path) {
    return Raised([&] {
      TFileStream stream(QFile::decodeName(path.c_str()), fmCreate);
      const std::string block(4096, 'b');
      for (int i = 0; i < 64; ++i) stream.WriteBuffer(block.data(), std::int64_t(block.size()));
    });
  });
  if (o.Skipped) GTEST_SKIP() << o.SkipWhy;
  EXPECT_NE(o.Reason.find(SNoSpaceLeft), std::string::npos) << o.Reason;
}

}  // namespace
