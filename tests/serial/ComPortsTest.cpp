// The COM port list: system devices in a stable order, merged with "SerialComm.txt".
#include "serial/ComPorts.h"

#include "FifoTestSupport.h"
#include "SerialTestSupport.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Touch(const std::string& path) { std::ofstream(path.c_str()) << ""; }

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct ComPortsTest : ::testing::Test {
  void SetUp() override {
    namespace fs = std::filesystem;
    fs::create_directories(Dir.File("dev"));
    for (const char* n : {"ttyS0", "ttyS1", "ttyS10", "ttyS2", "ttyUSB1", "ttyUSB0", "ttyACM0", "ttySx", "tty0"})
      Touch(Dir.File("dev/") + n);
    // ttyS0 has a 16550A (type 4), ttyS1 an empty slot (type 0), ttyS2 no device at all,
    // ttyS10 a device whose type sysfs does not name.
    fs::create_directories(Dir.File("sys/ttyS0/device"));
    std::ofstream(Dir.File("sys/ttyS0/type").c_str()) << "4\n";
    fs::create_directories(Dir.File("sys/ttyS1/device"));
    std::ofstream(Dir.File("sys/ttyS1/type").c_str()) << "0\n";
    fs::create_directories(Dir.File("sys/ttyS10/device"));
    Sources.DevDir = Dir.File("dev");
    Sources.SysClassTty = Dir.File("sys");
    Sources.SerialCommPath = Dir.File("SerialComm.txt");
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const auto& p : ListComPorts(Sources))
      out.push_back(p.Name + "=" + p.Path.substr(p.Path.rfind('/') + 1));
    return out;
  }
  TTempDir Dir;
  TComPortSources Sources;
};

TEST_F(ComPortsTest, SystemDevicesAreNumberedInAStableOrder) {
  EXPECT_EQ(Names(), (std::vector<std::string>{"COM1=ttyS0", "COM2=ttyS10", "COM3=ttyUSB0", "COM4=ttyUSB1",
                                               "COM5=ttyACM0"}));
}

TEST_F(ComPortsTest, SerialCommEntriesAddAndReplaceNames) {
  std::ofstream(Sources.SerialCommPath.c_str()) << "; ports of this desk\r\n"
                                                   "[Other]\r\nCOM3=/dev/ignored\r\n"
                                                   "[serialcomm]\r\n"
                                                   "com2 = /dev/pts/7\r\n"
                                                   "COM12=/dev/pts/3\r\n"
                                                   "COM0=/dev/null\r\n"
                                                   "COMX=/dev/null\r\n"
                                                   "COM6=\r\n";
  EXPECT_EQ(Names(), (std::vector<std::string>{"COM1=ttyS0", "COM2=7", "COM3=ttyUSB0", "COM4=ttyUSB1",
                                               "COM5=ttyACM0", "COM12=3"}));
  EXPECT_EQ(FindComPortPath("COM12", Sources), "/dev/pts/3");
  EXPECT_EQ(FindComPortPath("com12", Sources), "") << "port names compare exactly";
  EXPECT_EQ(FindComPortPath("COM7", Sources), "");
}

// A FIFO where the list of extra ports should be adds none and never stops the listing.
TEST_F(ComPortsTest, AFifoInPlaceOfTheSerialCommFileAddsNoPorts) {
  MakeFifo(Sources.SerialCommPath);
  EXPECT_EQ(ReadBesideFifo(Sources.SerialCommPath, [&] { return Names(); }),
            (std::vector<std::string>{"COM1=ttyS0", "COM2=ttyS10", "COM3=ttyUSB0", "COM4=ttyUSB1", "COM5=ttyACM0"}));
}

// An entry that names no device adds no port; it is told apart so that the program can name it.
TEST_F(ComPortsTest, EntriesThatNameNoDeviceAreListedByTheirPortName) {
  std::ofstream(Sources.SerialCommPath.c_str()) << "[Other]\r\nCOM4=\r\n"
                                                   "[SerialComm]\r\n"
                                                   "com9 =  \r\n"
                                                   "COM12=/dev/pts/3\r\n"
                                                   "COMX=\r\n"
                                                   "COM0=\r\n"
                                                   "COM6=\r\n";
  EXPECT_EQ(EmptySerialCommEntries(Sources), (std::vector<std::string>{"COM6", "COM9"}));
  EXPECT_EQ(FindComPortPath("COM9", Sources), "");
  Sources.SerialCommPath = Dir.File("missing.txt");
  EXPECT_TRUE(EmptySerialCommEntries(Sources).empty());
}

TEST_F(ComPortsTest, WritingAnEntryKeepsEverythingElse) {
  const std::string path = Sources.SerialCommPath;
  std::ofstream(path.c_str()) << "[Other]\r\nkey=value\r\n\r\n[SerialComm]\r\n; comment\r\ncom9=/dev/old\r\n"
                                 "COM9=/dev/stale\r\nCOM4=/dev/four\r\n\r\n[Tail]\r\nx=1\r\n";
  ASSERT_TRUE(WriteSerialCommEntry(path, "COM9", "/dev/pts/1"));
  ASSERT_TRUE(WriteSerialCommEntry(path, "COM11", "/dev/pts/2"));
  // The key named twice goes in both places and is written anew where a new key goes.
  EXPECT_EQ(Slurp(path), "[Other]\r\nkey=value\r\n\r\n[SerialComm]\r\n; comment\r\nCOM4=/dev/four\r\n"
                         "COM9=/dev/pts/1\r\nCOM11=/dev/pts/2\r\n\r\n[Tail]\r\nx=1\r\n");
  ASSERT_TRUE(RemoveSerialCommEntry(path, "COM9"));
  auto entries = ReadSerialCommEntries(path);
  EXPECT_EQ(entries.count("COM9"), 0u);
  EXPECT_EQ(entries["COM4"], "/dev/four");

  std::ofstream(path.c_str()) << "\xEF\xBB\xBF[SerialComm]\r\nCOM3=/dev/pts/9\r\n";
  EXPECT_EQ(ReadSerialCommEntries(path)["COM3"], "/dev/pts/9") << "a byte-order mark is no part of the section";

  const std::string fresh = Dir.File("new.txt");
  ASSERT_TRUE(WriteSerialCommEntry(fresh, "COM9", "/dev/pts/4"));
  EXPECT_EQ(Slurp(fresh), "[SerialComm]\r\nCOM9=/dev/pts/4\r\n");
}

// The simulator's entry written into a file the user keeps: every byte beside the entry stays
// (the byte-order mark, LF or CR LF line ends, a last line without its end), and so does the file
// (its mode, a second name); a link under the name is refused with its reason, not replaced.
TEST_F(ComPortsTest, WritingAnEntryKeepsTheFileAndItsBytes) {
  struct TCase {
    const char* What;
    std::string Before;
    std::string After;
  };
  const TCase cases[] = {
      {"a byte-order mark, LF", "\xEF\xBB\xBF[SerialComm]\nCOM3=/dev/pts/9\n",
       "\xEF\xBB\xBF[SerialComm]\nCOM3=/dev/pts/9\nCOM7=/dev/pts/1\n"},
      {"LF, the entry replaced", "[SerialComm]\nCOM7=/dev/old\n[Tail]\nx=1\n",
       "[SerialComm]\nCOM7=/dev/pts/1\n[Tail]\nx=1\n"},
      {"mixed ends kept line by line", "[A]\r\nk=v\n\n[SerialComm]\r\nCOM7=/dev/old\r\n",
       "[A]\r\nk=v\n\n[SerialComm]\r\nCOM7=/dev/pts/1\r\n"},
      {"a last line without its end", "[Other]\nk=v", "[Other]\nk=v\n[SerialComm]\nCOM7=/dev/pts/1\n"},
      {"the entry replaced in place, its spelling kept", "[SerialComm]\r\n com7 = /dev/old \r\nCOM8=x\r\n",
       "[SerialComm]\r\n com7 = /dev/pts/1 \r\nCOM8=x\r\n"},
  };
  const std::string path = Sources.SerialCommPath;
  const std::string second = Dir.File("second.txt");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    std::filesystem::remove(path);
    std::filesystem::remove(second);
    std::ofstream(path.c_str(), std::ios::binary) << c.Before;
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(::link(path.c_str(), second.c_str()), 0);
    std::string reason;
    ASSERT_TRUE(WriteSerialCommEntry(path, "COM7", "/dev/pts/1", &reason)) << reason;
    EXPECT_EQ(Slurp(path), c.After);
    EXPECT_EQ(Slurp(second), c.After) << "both names still share one file";
    struct stat info {};
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(info.st_nlink, 2u);
  }
  std::filesystem::remove(path);
  const std::string target = Dir.File("elsewhere.txt");
  std::ofstream(target.c_str()) << "[SerialComm]\n";
  ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
  std::string reason;
  EXPECT_FALSE(WriteSerialCommEntry(path, "COM7", "/dev/pts/1", &reason));
  EXPECT_NE(reason.find(target), std::string::npos) << reason;
  struct stat info {};
  ASSERT_EQ(::lstat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays a link";
  EXPECT_EQ(Slurp(target), "[SerialComm]\n");
}

// SerialComm.txt is read through the one INI parse: '#' comments an entry out (the one rule of its
// own), a section named twice reads as one with the first of a key read, quotes around a path are
// taken off, any mark and encoding reads; the simulator's write and removal go through the same
// parse, so what they change is what the program reads next.
// ASCII text as UTF-16LE after its mark.
std::string Utf16Le(const std::string& ascii) {
  std::string bytes = "\xFF\xFE";
  for (const char c : ascii) bytes += std::string{c, '\0'};
  return bytes;
}

TEST_F(ComPortsTest, TheFileIsReadThroughTheOneIniParse) {
  struct TCase {
    const char* What;
    std::string Bytes;
    std::map<std::string, std::string> Entries;
  };
  const TCase cases[] = {
      {"'#' and ';' comment lines", "[SerialComm]\r\n#COM3=/dev/off\r\n # COM4=/dev/off\r\n;COM5=x\r\nCOM6=/dev/on\r\n",
       {{"COM6", "/dev/on"}}},
      {"a second [SerialComm] section", "[SerialComm]\r\nCOM3=/dev/a\r\n[Other]\r\nCOM4=/dev/no\r\n[serialcomm]\r\n"
                                        "COM3=/dev/later\r\nCOM5=/dev/b\r\n",
       {{"COM3", "/dev/a"}, {"COM5", "/dev/b"}}},
      {"a key named twice", "[SerialComm]\r\ncom3=/dev/first\r\nCOM3=/dev/second\r\n", {{"com3", "/dev/first"}}},
      {"quotes taken off, blanks trimmed", "[SerialComm]\r\nCOM3 = \"/dev/tty USB0\" \r\nCOM4='/dev/x'\r\n",
       {{"COM3", "/dev/tty USB0"}, {"COM4", "/dev/x"}}},
      {"a mark repeated", "\xEF\xBB\xBF\xEF\xBB\xBF[SerialComm]\nCOM3=/dev/pts/9\n", {{"COM3", "/dev/pts/9"}}},
      {"UTF-16 with its mark", Utf16Le("[SerialComm]\nCOM3=/dev/pts/2\n"), {{"COM3", "/dev/pts/2"}}},
  };
  const std::string path = Sources.SerialCommPath;
  for (const TCase& c : cases) {
    std::ofstream(path.c_str(), std::ios::binary | std::ios::trunc) << c.Bytes;
    EXPECT_EQ(ReadSerialCommEntries(path), c.Entries) << c.What;
  }

  // A comment line of the same name is neither replaced nor removed.
  std::ofstream(path.c_str(), std::ios::binary | std::ios::trunc)
      << "[SerialComm]\r\n#COM7=/dev/mine\r\nCOM7=/dev/old\r\n[SerialComm]\r\nCOM7=/dev/stale\r\n";
  ASSERT_TRUE(WriteSerialCommEntry(path, "COM7", "/dev/pts/1"));
  EXPECT_EQ(ReadSerialCommEntries(path), (std::map<std::string, std::string>{{"COM7", "/dev/pts/1"}}));
  ASSERT_TRUE(RemoveSerialCommEntry(path, "COM7"));
  EXPECT_TRUE(ReadSerialCommEntries(path).empty()) << "no stale entry comes back";
  EXPECT_EQ(Slurp(path), "[SerialComm]\r\n#COM7=/dev/mine\r\n[SerialComm]\r\n");
}

TEST(ComPortNumber, ParsesOnlyComNames) {
  const std::pair<const char*, int> cases[] = {{"COM1", 1}, {"com12", 12}, {"COM0", -1}, {"COM", -1},
                                               {"COMa", -1}, {"LPT1", -1}, {"COM1x", -1}, {"COM007", 7}};
  for (const auto& [name, n] : cases)
    EXPECT_EQ(ParseComNumber(name), n) << name;
}

}  // namespace
