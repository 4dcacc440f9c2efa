// Writing a whole file: the name holds the old bytes or the new ones and nothing between, whatever
// stops the write (a size limit, a full disk, the process killed at any system call); the file
// keeps its owner, mode, attributes, hard links and mounts; links, FIFOs and read-only files are
// refused with their reason; what a killed write left beside the file goes with the next write.
#include "system/FolderFile.h"

#include "FileWriteTestSupport.h"
#include "system/String.h"
#include "system/SysConst.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace FileWriteTest;

// A row of the table: the file, what stops the write and the two texts, plus the way of writing
// and what must come of it.
struct TCase {
  TRow Row;
  // When set, the row writes with WriteFolderFile(..., true), which must refuse a name already in
  // use; otherwise RewriteFolderFile.
  bool MustBeNew;
  std::string Reason;  // expected; "%T" stands for the folder
  bool Written;        // the name then holds New, else Old
};

// The temporary folder is known only once the row has run, so each "%T" of the expected reason is
// filled in afterwards.
std::string Replaced(std::string text, const std::string& folder) {
  for (size_t at = 0; (at = text.find("%T", at)) != std::string::npos;) text.replace(at, 2, folder);
  return text;
}

// Fills the %1 of a reason pattern with value through QString::arg, so a UTF-8 name passes whole.
std::string Arg(const char* pattern, const std::string& value) {
  return String::fromUtf8(pattern).arg(String::fromStdString(value)).toStdString();
}

// The write of a row: its reason as the writer returns it.
TWrite Writer(const std::string& text, bool mustBeNew) {
  // Text and flag are captured by value because the function is called after Writer has returned.
  return [text, mustBeNew](const std::string& path) {
    // The size is passed as well, so every byte of the text is written, zero bytes included.
    const QByteArray bytes(text.data(), qsizetype(text.size()));
    // decodeName turns the path's local 8-bit bytes into a String as the program would hold it.
    const String name = QFile::decodeName(path.c_str());
    const TFolderFileWrite written = mustBeNew ? WriteFolderFile(name, bytes, true) : RewriteFolderFile(name, bytes);
    // An empty reason means the write went through.
    return written.Reason.toStdString();
  };
}

TEST(FolderFileRewrite, HoldsTheOldBytesOrTheNewOnesAndKeepsWhatTheFileIs) {
  const std::string old = "[Options]\r\nPort=1\r\nPas=0\r\nLev0=abcd\r\n";
  // longer, shorter and equal change only the Port line; equal keeps the length of old, "Port=2"
  // for "Port=1".
  const std::string longer = "[Options]\r\nPort=10\r\nPas=0\r\nLev0=abcd\r\n";
  const std::string shorter = "[Options]\r\nPas=0\r\n";
  const std::string equal = "[Options]\r\nPort=2\r\nPas=0\r\nLev0=abcd\r\n";
  // Two pages of a small file system, the same with two bytes more, and four pages.
  const std::string pages = "[Options]\r\nPort=1\r\n;" + std::string(4103 - 21, 'x') + "\r\n";
  // pages is 4104 bytes, two 4096-byte pages; "Port=100" makes pagesAndMore 4106, and fourPages is
  // 12323 bytes.
  const std::string pagesAndMore = "[Options]\r\nPort=100\r\n;" + std::string(4103 - 21, 'x') + "\r\n";
  const std::string fourPages = "[Options]\r\nPort=10\r\n;" + std::string(12300, 'y') + "\r\n";
  // Reasons from errno come from SystemErrorReason, so the expected text follows the system's
  // wording.
  const std::string denied = SystemErrorReason(EACCES).toStdString();
  const std::string exists = SystemErrorReason(EEXIST).toStdString();
  const std::string tooLarge = SystemErrorReason(EFBIG).toStdString();
  const std::string noSpace = SNoSpaceLeft;
  // A link's reason names the link's target, with %T standing for the folder.
  const std::string linkReason = Arg(SReasonSymbolicLink, "%T/outside.txt");
  const std::string danglingReason = Arg(SReasonSymbolicLink, "%T/absent.txt");
  const std::string fifoReason = Arg(SReasonNotRegular, SKindFifo);
  // Names up to the longest the folder takes: the new file beside, whose name is longer, must
  // still fit, on both ways of making it, and a crash's leftover must still be known as its own.
  const auto latin = [](size_t bytes) { return std::string(bytes - 4, 'f') + ".txt"; };
  // 233 'f' plus ".txt": 237 bytes, and 238 and 255 likewise; 255 bytes is the usual longest name
  // a folder takes.
  const std::string name237 = latin(237);
  const std::string name238 = latin(238);
  const std::string name255 = latin(255);
  std::string cyrillic;
  while (cyrillic.size() < 240) cyrillic += "ЖурналДатчиков";
  // Each of these letters is two bytes in UTF-8, so a cut at the even length 240 falls between
  // letters, and ".txt" makes 244 bytes.
  cyrillic = cyrillic.substr(0, 240) + ".txt";
  const TCase cases[] = {
      {{"a longer text", TPlace::Regular, TStop::None, old, longer}, false, "", true},
      {{"a shorter text", TPlace::Regular, TStop::None, old, shorter}, false, "", true},
      {{"a text of equal length", TPlace::Regular, TStop::None, old, equal}, false, "", true},
      {{"no file yet", TPlace::Missing, TStop::None, "", longer}, false, "", true},
      {{"no file yet, a new one asked for", TPlace::Missing, TStop::None, "", longer}, true, "", true},
      {{"a file where a new one is asked for", TPlace::Regular, TStop::None, old, longer}, true, exists, false},
      {{"a link", TPlace::Link, TStop::None, old, longer}, false, linkReason, false},
      {{"a dangling link", TPlace::DanglingLink, TStop::None, old, longer}, false, danglingReason, false},
      {{"a dangling link, a new file asked for", TPlace::DanglingLink, TStop::None, old, longer},
       true,
       danglingReason,
       false},
      {{"a FIFO", TPlace::Fifo, TStop::None, old, longer}, false, fifoReason, false},
      {{"a read-only file", TPlace::ReadOnly, TStop::None, old, longer}, false, denied, false},
      {{"a hard link", TPlace::HardLink, TStop::None, old, longer}, false, "", true},
      {{"a hard link, a shorter text", TPlace::HardLink, TStop::None, old, shorter}, false, "", true},
      {{"another user's file, written by root", TPlace::NobodysFile, TStop::None, old, shorter}, false, "", true},
      {{"root's file, writable by all", TPlace::RootsFile, TStop::None, old, longer}, false, "", true},
      {{"a bound file", TPlace::BindMount, TStop::None, old, longer}, false, "", true},
      {{"a user attribute", TPlace::Attributes, TStop::None, old, longer}, false, "", true},
      {{"an attribute the writer may not set", TPlace::ForeignAttribute, TStop::None, old, longer}, false, "", true},
      {{"a size limit, SIGXFSZ ignored", TPlace::Regular, TStop::SizeLimit, old, longer}, false, tooLarge, false},
      {{"a size limit, SIGXFSZ at its default", TPlace::Regular, TStop::SizeLimitKill, old, longer},
       false,
       tooLarge,
       false},
      {{"a size limit, hard link", TPlace::HardLink, TStop::SizeLimit, old, longer}, false, tooLarge, false},
      {{"a size limit, root's file", TPlace::RootsFile, TStop::SizeLimitKill, old, longer}, false, tooLarge, false},
      {{"a full disk", TPlace::Regular, TStop::FullDisk, pages, pagesAndMore}, false, noSpace, false},
      {{"a full disk, one page free", TPlace::Regular, TStop::OneBlockFree, pages, pagesAndMore},
       false,
       noSpace,
       false},
      {{"a full disk, a new file", TPlace::Missing, TStop::FullDisk, "", pagesAndMore}, false, noSpace, false},
      // In place the text needs no page it does not have already, or two more than the one free.
      {{"a full disk, hard link", TPlace::HardLink, TStop::FullDisk, pages, pagesAndMore}, false, "", true},
      {{"a full disk, hard link, one page free", TPlace::HardLink, TStop::OneBlockFree, pages, fourPages},
       false,
       noSpace,
       false},
      {{"ramfs", TPlace::Regular, TStop::Ramfs, pages, fourPages}, false, "", true},
      {{"ramfs, hard link", TPlace::HardLink, TStop::Ramfs, pages, fourPages}, false, "", true},
      {{"killed at each step", TPlace::Regular, TStop::Crash, old, shorter}, false, "", true},
      {{"killed at each step, no nameless files", TPlace::Regular, TStop::CrashNoTmpfile, old, shorter},
       false,
       "",
       true},
      {{"killed at each step, no file yet", TPlace::Missing, TStop::Crash, "", longer}, false, "", true},
      {{"killed at each step, a new file asked for", TPlace::Missing, TStop::Crash, "", longer}, true, "", true},
      {{"killed at each step, a new file, no nameless files", TPlace::Missing, TStop::CrashNoTmpfile, "", longer},
       true,
       "",
       true},
      {{"killed at each step, hard link", TPlace::HardLink, TStop::Crash, old, longer}, false, "", true},
      {{"a name of 237 bytes", TPlace::Regular, TStop::None, old, longer, name237}, false, "", true},
      {{"a name of 238 bytes", TPlace::Regular, TStop::None, old, longer, name238}, false, "", true},
      {{"a name of 255 bytes", TPlace::Regular, TStop::None, old, longer, name255}, false, "", true},
      {{"a Cyrillic name of 244 bytes", TPlace::Regular, TStop::None, old, longer, cyrillic}, false, "", true},
      {{"a new file, a name of 238 bytes", TPlace::Missing, TStop::None, "", longer, name238}, false, "", true},
      {{"a new file, a name of 255 bytes", TPlace::Missing, TStop::None, "", longer, name255}, false, "", true},
      {{"a new file, a Cyrillic name of 244 bytes", TPlace::Missing, TStop::None, "", longer, cyrillic},
       false,
       "",
       true},
      {{"a new file asked for, a name of 255 bytes", TPlace::Missing, TStop::None, "", longer, name255},
       true,
       "",
       true},
      {{"killed at each step, a name of 255 bytes", TPlace::Regular, TStop::Crash, old, shorter, name255},
       false,
       "",
       true},
      {{"killed at each step, a name of 238 bytes, no nameless files", TPlace::Regular, TStop::CrashNoTmpfile, old,
        shorter, name238},
       false,
       "",
       true},
      {{"killed at each step, a Cyrillic name of 244 bytes, no nameless files", TPlace::Regular, TStop::CrashNoTmpfile,
        old, shorter, cyrillic},
       false,
       "",
       true},
      {{"killed at each step, a new file of a 255-byte name, no nameless files", TPlace::Missing, TStop::CrashNoTmpfile,
        "", longer, name255},
       false,
       "",
       true},
      {{"two writers at once, no nameless files", TPlace::Regular, TStop::TwoWritersNoTmpfile, old, longer},
       false,
       "",
       true},
      {{"two writers at once, no nameless files and no locks", TPlace::Regular, TStop::TwoWritersNoLocks, old, longer},
       false,
       "",
       true},
  };
  // Only root can start a file of another owner, so owners are compared only when running as root.
  const bool root = ::geteuid() == 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Row.What);
    const TRow& row = c.Row;
    // RunRow builds the row's place and stop in a fresh folder, runs the writer and reports what
    // stands there afterwards.
    const TOutcome o = RunRow(row, Writer(row.New, c.MustBeNew));
    // A row the machine cannot set up is reported and passed over, not failed.
    if (o.Skipped) {
      std::cout << "[  SKIPPED ] " << row.What << ": " << o.SkipWhy << "\n";
      continue;
    }
    // Crash rows kill the writer at each step in turn; RunRow gathers as Faults every state in
    // which the name held neither old nor new bytes.
    const bool crash = row.Stop == TStop::Crash || row.Stop == TStop::CrashNoTmpfile;
    if (crash) {
      for (const std::string& fault : o.Faults) ADD_FAILURE() << fault;
      // The kills reached into the write, not only the steps before it.
      EXPECT_GT(o.Steps, 8);
    } else {
      // Any other row must return exactly the expected reason, with the real folder put in place
      // of %T.
      EXPECT_EQ(o.Reason, Replaced(c.Reason, o.Where));
      EXPECT_FALSE(o.Killed);
    }
    // A row that finds no file and writes none leaves no bytes to compare.
    const bool absent = row.Place == TPlace::Missing && !c.Written;
    // A link or a FIFO does not hold the text, so its bytes are not compared.
    const bool file = row.Place != TPlace::Link && row.Place != TPlace::DanglingLink && row.Place != TPlace::Fifo;
    if (file && !absent) EXPECT_EQ(o.Bytes, c.Written ? row.New : row.Old);
    // What stood there stays what it was, and nothing is left beside it.
    EXPECT_EQ(o.NameIsLink, row.Place == TPlace::Link || row.Place == TPlace::DanglingLink);
    EXPECT_EQ(o.NameIsFifo, row.Place == TPlace::Fifo);
    // The folder must list just the name and what the row itself set up: any file left by the
    // writer makes the lists differ.
    std::vector<std::string> expected;
    if (!absent) expected.push_back(row.Name);
    if (row.Place == TPlace::Link || row.Place == TPlace::BindMount) expected.push_back("outside.txt");
    if (row.Place == TPlace::HardLink) expected.push_back("second.txt");
    // The filler is what filled the disk for these rows.
    if (row.Stop == TStop::FullDisk || row.Stop == TStop::OneBlockFree) expected.push_back("filler");
    // Sorted so the list can be compared with o.Folder as a whole.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(o.Folder, expected);
    if (row.Place == TPlace::Link) EXPECT_EQ(o.Outside, row.Old) << "the file the link names is untouched";
    if (row.Place == TPlace::BindMount) EXPECT_EQ(o.Outside, row.New) << "the bound file itself is written";
    if (row.Place == TPlace::HardLink) {
      EXPECT_EQ(o.Outside, o.Bytes) << "both names still share one file";
      // The write must not replace the file by another: it keeps both names.
      EXPECT_EQ(o.Links, 2u);
    }
    if (row.Place == TPlace::Attributes || row.Place == TPlace::ForeignAttribute)
      EXPECT_EQ(o.Attribute, "old") << "the attribute stays";
    // The mode and owner each place starts with, and must still have after the row.
    const std::map<TPlace, std::pair<unsigned, uid_t>> kept{{TPlace::Regular, {0604, 0}},
                                                            {TPlace::HardLink, {0604, 0}},
                                                            {TPlace::NobodysFile, {0640, kNobody}},
                                                            {TPlace::RootsFile, {0666, 0}},
                                                            {TPlace::ReadOnly, {0444, 0}},
                                                            {TPlace::Attributes, {0604, 0}},
                                                            {TPlace::ForeignAttribute, {0644, kNobody}}};
    if (const auto it = kept.find(row.Place); it != kept.end()) {
      EXPECT_EQ(o.Mode, it->second.first) << "the mode stays";
      if (root) EXPECT_EQ(o.Owner, it->second.second) << "the owner stays";
    }
  }
}

// A file beside that only looks like one the writer leaves behind is someone else's, and stays.
TEST(FolderFileRewrite, RemovesOnlyItsOwnLeftovers) {
  // mkdtemp replaces the XXXXXX with a name of its own and makes the folder.
  char folderName[] = "/tmp/folder-file-XXXXXX";
  ASSERT_NE(::mkdtemp(folderName), nullptr);
  const std::string folder = folderName;
  // Each differs from the leftover written below in one way: a suffix of six or seven characters,
  // another file's name, or no leading dot.
  const std::vector<std::string> others{".Config.txt.rewrite-backup", ".Config.txt.rewrite-ABCDEFG",
                                        ".Other.txt.rewrite-ABCDEFGH", "Config.txt.rewrite-ABCDEFGH"};
  for (const std::string& name : others) Detail::WriteAll(folder + "/" + name, "mine", 0644);
  // This one has the leftover's form, a leading dot and eight characters after "rewrite-", and
  // must be gone after the write.
  Detail::WriteAll(folder + "/.Config.txt.rewrite-0aZ9bY8c", "half a text", 0644);
  const TFolderFileWrite written =
      RewriteFolderFile(QFile::decodeName((folder + "/Config.txt").c_str()), "[Options]\r\n");
  // An empty reason means the rewrite went through.
  EXPECT_EQ(written.Reason, String());
  std::vector<std::string> expected = others;
  expected.push_back("Config.txt");
  std::sort(expected.begin(), expected.end());
  TOutcome o;
  // Look fills o.Folder with the folder's names, which must be the others and Config.txt.
  Detail::Look({"", TPlace::Regular, TStop::None, "", ""}, folder, folder + "/Config.txt", o);
  EXPECT_EQ(o.Folder, expected);
  // The temporary folder is removed with everything in it.
  std::system(("rm -rf '" + folder + "'").c_str());
}

}  // namespace
