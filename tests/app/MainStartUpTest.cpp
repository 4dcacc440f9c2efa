// The main window's start-up against the simulated station: "Config.txt", the COM port choice,
// the access levels, the port open, the first block reads with their retries and messages, the
// captions of the tables, and the hourglass on every way out.
#include "MainTestSupport.h"
#include "system/ScopeGuard.h"

#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

// Another process's move between a look at a name and the open of it: once armed, the next look
// at that name (without following links) swaps the file under it for a FIFO.
namespace {
std::atomic<bool> gFifoAfterLook{false};
std::string gFifoPath;
}  // namespace

extern "C" int lstat(const char* path, struct stat* info) {
  const int result = int(::syscall(SYS_newfstatat, AT_FDCWD, path, info, AT_SYMLINK_NOFOLLOW));
  if (gFifoAfterLook && path == gFifoPath && gFifoAfterLook.exchange(false)) {
    ::unlink(path);
    ::mkfifo(path, 0644);
  }
  return result;
}

namespace {

using TStartUpTest = TMainFixture;

constexpr int kMrOk = 1;

TEST_F(TStartUpTest, ReadsTheStationAndStartsPolling) {
  StartSim();
  WriteConfig("[Options]\r\nPort=9\r\nPas=0\r\n");
  RunStartUp();
  ASSERT_FALSE(FExitCode.has_value());
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  EXPECT_TRUE(FMain->Timer1->GetEnabled());
  EXPECT_EQ(Screen->GetCursor(), crDefault);
  EXPECT_EQ(FMain->BadBlockMask, 0u);
  EXPECT_EQ(FMain->Link().FailCount, -100);

  // Upper-level coefficients 1152, 9424, 25000, 859.
  EXPECT_FLOAT_EQ(FMain->KfI, 0.03515625f);
  EXPECT_NEAR(FMain->KfU, 0.0719, 1e-4);
  EXPECT_NEAR(FMain->KfP, 0.0003815, 1e-7);
  EXPECT_NEAR(FMain->maxI, 30.2, 1e-3);
  EXPECT_NEAR(FMain->tMon->FieldByName(U("KfP"))->GetAsFloat(), 0.3815, 1e-4);
  EXPECT_NEAR(FMain->tMon->FieldByName(U("maxI"))->GetAsFloat(), 30.2, 1e-3);
  EXPECT_EQ(FMain->MeterConstant, 3200);

  EXPECT_EQ(FMain->lTyp->GetCaption().trimmed(), U("СКЗ-ВЕРНОК-3,0-48-У1"));
  EXPECT_EQ(FMain->lInfSt->GetCaption(), U(" Зав. №: 00012345\r Дата выпуска: 15.03.2024\r Тип корпуса: IP54\r"
                                           " Число модулей: 2\r Код типа станции: 7\r Код корпуса: 4"));
  EXPECT_EQ(FMain->lInfMod1->GetCaption(), U(" МСКЗ-1,5-48\r Зав. №: 00012346\r Дата выпуска: 15.03.2024\r"
                                             " Тип корпуса: IP54\r Код типа станции: 3\r Код корпуса: 4"));
  // On the screen each CR starts a line.
  FMain->Show();
  const auto* shown = dynamic_cast<QLabel*>(FMain->lInfSt->Widget());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->text().count(QLatin1Char('\n')), 5) << shown->text().toStdString();
  const TUnitInfo& station = FMain->UnitInfo[0];
  EXPECT_EQ(station.SerialNumber, U("00012345"));
  EXPECT_EQ(station.MadeDate, U("15.03.2024"));
  EXPECT_EQ(station.CaseType.trimmed(), U("IP54"));
  EXPECT_EQ(station.ModuleCount, 2);
  EXPECT_EQ(station.StationTypeCode, 7);
  EXPECT_EQ(station.CaseCode, 4);

  // The user text in lines of 20 characters, the last one shorter.
  TStrings* lines = FMain->mInfP->GetLines();
  ASSERT_EQ(lines->GetCount(), 7);
  EXPECT_EQ(lines->Get(0), U("Информация          "));
  EXPECT_EQ(lines->Get(6), U("ния: 15.03.2024"));
  EXPECT_TRUE(FMain->UserText.startsWith(U("Информация          ")));
  EXPECT_TRUE(FMain->TerminalText.startsWith(U("СКЗ типа ВЕРНОК:")));

  // Captions are in the tables, and the tables are in edit state again for the cycle.
  EXPECT_EQ(Field(FMain->tMon, "Ток"), U("Ток (А)"));
  EXPECT_EQ(Field(FMain->tMon, "TmN"), U("2000"));
  EXPECT_EQ(Field(FMain->mtDT, "КМ"), U("ККМ"));
  EXPECT_EQ(Field(FMain->tDop, "Счетчик электроэнергии, кВт*ч"), U("Счетчик эл. энергии, кВт*ч"));
  EXPECT_EQ(Field(FMain->mtErr, "N17"), U("Перегрев"));
  EXPECT_TRUE(FMain->mtErr->FieldByName("N7")->IsNull());
  EXPECT_EQ(Field(FMain->tReg, "NIP"), U("Интегральная часть потенциала (у.е./А)"));
}

TEST_F(TStartUpTest, ReadsTheSynchronisationModeOfTheStation) {
  for (int mode : {0, 53, 202}) {
    TSimOptions options;
    options.SyncMode = mode;
    StartSim(options);
    WriteConfig("[Options]\r\nPort=9\r\nPas=0\r\n");
    FMain->SyncMode = -1;
    RunStartUp();
    EXPECT_EQ(FMain->SyncMode, mode);
    FMain->Timer1->SetEnabled(false);
    StopSim();
    UseSources();
  }
}

// Each first read is called up to ten times while it fails; a damaged block fails every call.
TEST_F(TStartUpTest, AFirstReadThatKeepsFailingIsReportedAndTheDefaultsStay) {
  StartSim();
  Sim("corrupt kfvu");
  Sim("corrupt cee");
  WriteConfig("[Options]\r\nPort=9\r\nPas=0\r\nKS=0\r\n");
  ::testing::internal::CaptureStderr();
  RunStartUp();
  const std::string log = ::testing::internal::GetCapturedStderr();
  const std::string title = Application->GetTitle().toStdString();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{title + ": Не удалось считать коэффициенты верхнего уровня!",
                                               title + ": Не удалось считать коэффициент счетчика эл.энергии!"}));
  EXPECT_NE(log.find("Не удалось считать коэффициенты верхнего уровня!"), std::string::npos) << log;
  EXPECT_EQ(FMain->BadBlockMask, kBadUpperLevelCoefficients | kBadMeter);
  EXPECT_EQ(FMain->BlockCheckEnabled, 1) << "a bad block switches the checks on even with KS=0";
  EXPECT_FLOAT_EQ(FMain->KfI, 0.03515625f);
  EXPECT_FLOAT_EQ(FMain->KfU, 0.071899407f);
  EXPECT_FLOAT_EQ(FMain->KfP, 0.0003814697f);
  EXPECT_FLOAT_EQ(FMain->maxI, 30.199221f);
  EXPECT_EQ(FMain->MeterConstant, 3200);
  EXPECT_TRUE(FMain->Timer1->GetEnabled()) << "start-up goes on after the messages";
  EXPECT_EQ(Screen->GetCursor(), crDefault);
}

TEST_F(TStartUpTest, ChecksStartOffWhenConfiguredSoAndNoBlockIsBad) {
  StartSim();
  WriteConfig("[Options]\r\nPort=9\r\nPas=0\r\nKS=0\r\n");
  RunStartUp();
  EXPECT_EQ(FMain->BlockCheckEnabled, 0);
  EXPECT_EQ(FMain->BadBlockMask, 0u);
}

TEST_F(TStartUpTest, ASilentStationFailsEveryFirstReadAndStartUpStillEnds) {
  StartSim();
  Sim("fault bad-checksum on");  // every reply is spoilt: each read fails at once
  WriteConfig("[Options]\r\nPort=9\r\nPas=0\r\nNumRp=1\r\n");
  RunStartUp();
  EXPECT_EQ(Boxes().size(), 3u);
  EXPECT_GT(FMain->Link().FailCount, FMain->Link().FailLimit) << "reads are refused once the limit is passed";
  EXPECT_TRUE(FMain->Timer1->GetEnabled());
  EXPECT_EQ(Field(FMain->tMon, "Ток"), U("Ток (А)"));
  EXPECT_EQ(Screen->GetCursor(), crDefault);
}

TEST_F(TStartUpTest, APortThatCannotBeOpenedStopsStartUpWithItsBox) {
  RegisterPort(9, File("no-such-device"));
  WriteConfig("[Options]\r\nPort=9\r\nPas=0\r\n");
  ::testing::internal::CaptureStderr();
  RunStartUp();
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(FExitCode.has_value()) << "the program stays up without polling";
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Ошибка 1: Не могу открыть порт для связи!"}));
  EXPECT_NE(log.find("Ошибка 1: Не могу открыть порт для связи!"), std::string::npos) << log;
  EXPECT_FALSE(FMain->Timer1->GetEnabled());
  EXPECT_TRUE(FMain->tMon->FieldByName(U("Ток"))->IsNull()) << "captions stay unfilled";
  EXPECT_EQ(Screen->GetCursor(), crDefault);
}

// ---- COM ports ----

TEST_F(TStartUpTest, NoPortAtAllEndsTheProgramWithCodeZero) {
  WriteConfig("[Options]\r\nPort=9\r\n");
  ::testing::internal::CaptureStderr();
  RunStartUp();
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(FExitCode, 0);
  const std::string box = "Ошибка: В системе не зарегистрировано ни одного COM-порта для связи с устройством!";
  EXPECT_EQ(Boxes(), std::vector<std::string>{box});
  EXPECT_NE(log.find(box), std::string::npos) << log;
  EXPECT_EQ(FDialogs->Requests.front().Flags & 0xF0, MB_ICONERROR);
  EXPECT_EQ(Screen->GetCursor(), crDefault);
}

TEST_F(TStartUpTest, TheOnlyPortIsTakenAndWrittenKeepingTheOtherLines) {
  StartSim();
  const std::string before = "; station 17\r\n[Options]\r\nPort=0\r\nPas=0\r\nLev1=abc\r\n[Other]\r\nX=1\r\n";
  WriteConfig(before);
  RunStartUp();
  EXPECT_EQ(FMain->Link().PortNumber, 9);
  std::string expected = before;
  expected.replace(expected.find("Port=0"), 6, "Port=9");
  EXPECT_EQ(ReadFile("Config.txt"), expected);
  EXPECT_TRUE(FMain->Timer1->GetEnabled()) << "the port was opened and read";
}

// An empty entry of the configured port is named. With one other port that port serves the run
// and the user's port stays in "Config.txt", as the box says; with several the port box follows
// and the port chosen there is written, so the box does not say that the file stays as it is.
TEST_F(TStartUpTest, AnEmptyEntryOfTheConfiguredPortIsNamedAndTheBoxSaysWhatHappensToTheConfiguration) {
  for (const bool severalPorts : {false, true}) {
    SCOPED_TRACE(severalPorts ? "several other ports" : "one other port");
    TearDown();
    SetUp();
    StartSim();
    WriteSerialCommEntry(File("SerialComm.txt"), "COM5", "");
    if (severalPorts) RegisterPort(3, File("other-device"));
    const std::string before = "[Options]\r\nPort=5\r\nPas=0\r\n";
    WriteConfig(before);
    bool portBox = false;
    if (severalPorts)
      QTimer::singleShot(0, [&] {
        portBox = FSelCOM->GetVisible();
        FSelCOM->ListBox1->SetItemIndex(1);
        FSelCOM->Button1Click(nullptr);
      });
    ::testing::internal::CaptureStderr();
    RunStartUp();
    const std::string log = ::testing::internal::GetCapturedStderr();
    const std::string box = "Ошибка: В файле " + File("SerialComm.txt") +
                            " у порта COM5 не указано устройство (пустая запись \"COM5=\"), поэтому порт COM5 из "
                            "Config.txt не найден." +
                            (severalPorts ? "" : " Config.txt не изменен.");
    EXPECT_EQ(Boxes(), std::vector<std::string>{box});
    EXPECT_NE(log.find(box + "\n"), std::string::npos) << log;
    EXPECT_EQ(portBox, severalPorts);
    EXPECT_EQ(FMain->Link().PortNumber, 9);
    std::string after = before;
    if (severalPorts) after.replace(after.find("Port=5"), 6, "Port=9");
    EXPECT_EQ(ReadFile("Config.txt"), after);
    EXPECT_TRUE(FMain->Timer1->GetEnabled());
  }
}

TEST_F(TStartUpTest, AConfiguredPortThatExistsIsNotWrittenBack) {
  StartSim();
  RegisterPort(3, File("other-device"));
  const std::string before = "[Options]\r\nPort=9\r\nPas=0\r\n";
  WriteConfig(before);
  RunStartUp();
  EXPECT_FALSE(FSelCOM->GetVisible());
  EXPECT_EQ(ReadFile("Config.txt"), before);
}

// A UTF-8 mark before bytes that are no UTF-8: the port the file holds is read as the port write
// would find it, so an existing port is neither asked for nor written at each start.
TEST_F(TStartUpTest, AConfiguredPortAfterAMarkAndBytesThatAreNoUtf8IsReadAndNotWrittenBack) {
  StartSim();
  RegisterPort(3, File("other-device"));
  const std::string before = "\xEF\xBB\xBF[Options]\r\n\xA0Port=9\r\nPas=0\r\n";
  WriteConfig(before);
  bool portBox = false;
  QTimer::singleShot(0, [&] {
    portBox = FSelCOM->GetVisible();
    if (!portBox) return;
    FSelCOM->ListBox1->SetItemIndex(1);
    FSelCOM->Button1Click(nullptr);
  });
  RunStartUp();
  EXPECT_FALSE(portBox);
  EXPECT_EQ(FMain->Link().PortNumber, 9);
  EXPECT_EQ(ReadFile("Config.txt"), before);
  EXPECT_TRUE(FMain->Timer1->GetEnabled());
}

// A FIFO put under "Config.txt" between the port write's look at the name and its read is refused
// at once with its kind, never waited on; nothing is written.
TEST_F(TStartUpTest, AFifoPutUnderConfigTxtBeforeThePortWriteReadsIsRefusedNotWaitedOn) {
  StartSim();
  RegisterPort(3, File("other-device"));
  WriteConfig("[Options]\r\nPort=5\r\nPas=0\r\n");
  const std::string path = File("Config.txt");
  QTimer::singleShot(0, [&] {
    gFifoPath = path;
    gFifoAfterLook = true;
    FSelCOM->ListBox1->SetItemIndex(1);
    FSelCOM->Button1Click(nullptr);
  });
  // A writer that comes after a while, so that a read waiting on the FIFO would end.
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 60 && !done; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) continue;
      [[maybe_unused]] const ssize_t n = ::write(fd, "[Options]\r\nPort=1\r\n", 19);
      ::close(fd);
      return;
    }
  });
  RunStartUp();
  done = true;
  writer.join();
  gFifoAfterLook = false;
  EXPECT_EQ(FExitCode, 1);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes().front().find("Не могу прочитать файл " + path + ": это не обычный файл, а именованный канал (FIFO)"),
            std::string::npos)
      << Boxes().front();
  struct stat info {};
  ASSERT_EQ(::syscall(SYS_newfstatat, AT_FDCWD, path.c_str(), &info, AT_SYMLINK_NOFOLLOW), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO is left as it is";
}

TEST_F(TStartUpTest, AMissingOrEmptyConfigurationGivesTheDefaults) {
  for (bool missing : {true, false}) {
    TearDown();
    SetUp();
    StartSim();
    if (!missing) WriteConfig("");
    FDialogs->Push(kMrOk, "dwam");
    RunStartUp();
    EXPECT_TRUE(std::filesystem::exists(File("Config.txt")));
    // Port 0 names COM0, which is not registered: the only port is taken and written.
    EXPECT_EQ(ReadFile("Config.txt"), "[Options]\r\nPort=9\r\n") << "only the port is written";
    EXPECT_EQ(FMain->AccessLevel, 0) << "the default code of level 0";
    EXPECT_EQ(FMain->Link().NumRp, 3);
    EXPECT_EQ(FMain->BlockCheckEnabled, 1);
    EXPECT_TRUE(FMain->Timer1->GetEnabled());
  }
}

TEST_F(TStartUpTest, SeveralPortsAreOfferedInTheBoxAndTheChosenOneIsUsed) {
  StartSim();
  RegisterPort(3, File("other-device"));
  WriteConfig("[Options]\r\nPort=5\r\nPas=0\r\n");
  std::vector<String> offered;
  QTimer::singleShot(0, [&] {
    for (int i = 0; i < FSelCOM->ListBox1->GetItems()->GetCount(); ++i)
      offered.push_back(FSelCOM->ListBox1->GetItems()->Get(i));
    FSelCOM->Button1Click(nullptr);  // no selection: nothing happens
    EXPECT_TRUE(FSelCOM->GetVisible());
    FSelCOM->ListBox1->SetItemIndex(1);
    FSelCOM->Button1Click(nullptr);
  });
  RunStartUp();
  EXPECT_EQ(offered, (std::vector<String>{"COM3", "COM9"}));
  EXPECT_EQ(FMain->Link().PortNumber, 9);
  EXPECT_EQ(FSelCOM->GetModalResult(), 1);
  EXPECT_FALSE(FSelCOM->GetVisible());
  EXPECT_NE(ReadFile("Config.txt").find("Port=9"), std::string::npos);
  EXPECT_TRUE(FMain->Timer1->GetEnabled());
}

// The box stands over the middle of the main window, which the start-up has placed but not shown
// yet, not in the middle of the screen.
TEST_F(TStartUpTest, ThePortBoxIsCentredOnTheMainWindow) {
  StartSim();
  RegisterPort(3, File("other-device"));
  WriteConfig("[Options]\r\nPort=5\r\nPas=0\r\n");
  TCustomForm* mainForm = Application->GetMainForm();
  Application->SetMainForm(FMain);
  auto restore = Finally([&] { Application->SetMainForm(mainForm); });
  FMain->SetBounds(40, 10, FMain->GetWidth(), FMain->GetHeight());
  TRect box{};
  QTimer::singleShot(0, [&] {
    box = FSelCOM->GetBoundsRect();
    FSelCOM->ListBox1->SetItemIndex(1);
    FSelCOM->Button1Click(nullptr);
  });
  RunStartUp();
  ASSERT_FALSE(FMain->GetVisible()) << "the main window is shown only after the start-up";
  const TRect area = Screen->GetWorkAreaRect();
  const int width = box.Right - box.Left;
  const int height = box.Bottom - box.Top;
  const int left = std::clamp(40 + (FMain->GetWidth() - width) / 2, area.Left, area.Right - width);
  const int top = std::clamp(10 + (FMain->GetHeight() - height) / 2, area.Top, area.Bottom - height);
  EXPECT_EQ(box.Left, left);
  EXPECT_EQ(box.Top, top);
  EXPECT_NE(box.Left, area.Left + (area.Right - area.Left - width) / 2) << "centred on the screen";
}

TEST_F(TStartUpTest, TheExitButtonOfThePortBoxEndsTheProgramWithCodeZero) {
  try {
    FSelCOM->Button2Click(nullptr);
  } catch (const EProgramExit&) {
  }
  EXPECT_EQ(FExitCode, 0);
}

TEST_F(TStartUpTest, TriesPerRequestOutsideOneToTwentyFallBackToThree) {
  const struct {
    const char* Value;
    int NumRp;
  } cases[] = {{"1", 1}, {"20", 20}, {"7", 7}, {"0", 3}, {"21", 3}, {"-2", 3}, {"many", 3}};
  for (const auto& c : cases) {
    // No port registered: start-up ends right after reading the configuration.
    WriteConfig(std::string("[Options]\r\nNumRp=") + c.Value + "\r\n");
    FDialogs->Requests.clear();
    RunStartUp();
    EXPECT_EQ(FMain->Link().NumRp, c.NumRp) << c.Value;
  }
}

TEST_F(TStartUpTest, AConfigurationThatCannotBeCreatedEndsTheProgramWithCodeOne) {
  const String path = String::fromStdString(File("missing-folder/Config.txt"));
  try {
    EnsureFileExists(path);
  } catch (const EProgramExit&) {
  }
  EXPECT_EQ(FExitCode, 1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Ошибка: Не могу создать файл " + path.toStdString()});
}

// Opening a FIFO would wait for a writer for ever: the start-up refuses special files by name
// and kind before it opens them.
TEST_F(TStartUpTest, SpecialFilesInPlaceOfTheProgramsFilesEndTheStartUpNamingThem) {
  for (const char* name : {"Config.txt", "SerialComm.txt"}) {
    SCOPED_TRACE(name);
    std::filesystem::remove(File("Config.txt"));
    std::filesystem::remove(File("SerialComm.txt"));
    ASSERT_EQ(::mkfifo(File(name).c_str(), 0600), 0);
    FDialogs->Requests.clear();
    FExitCode.reset();
    RunStartUp();
    EXPECT_EQ(FExitCode, 1);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Ошибка: Файл \"" + File(name) +
                                                "\" не может быть открыт: это не обычный файл, а именованный канал (FIFO)"});
  }
  // A folder is named as one.
  std::filesystem::remove(File("Config.txt"));
  std::filesystem::remove(File("SerialComm.txt"));
  std::filesystem::create_directory(File("Config.txt"));
  FDialogs->Requests.clear();
  FExitCode.reset();
  RunStartUp();
  EXPECT_EQ(FExitCode, 1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Ошибка: Файл \"" + File("Config.txt") +
                                              "\" не может быть открыт: это не обычный файл, а папка"});
}

TEST_F(TStartUpTest, AnExistingConfigurationIsNeverReplaced) {
  WriteConfig("[Options]\r\nPort=4\r\n");
  EnsureFileExists(String::fromStdString(File("Config.txt")));
  EXPECT_EQ(ReadFile("Config.txt"), "[Options]\r\nPort=4\r\n");
  EXPECT_FALSE(FExitCode.has_value());
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> FolderContents(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    files[entry.path().filename().string()] = bytes.str();
  }
  return files;
}

// "Config.txt" as a link to a file elsewhere is read like that file, and never written through:
// when the port has to be written the start-up stops naming the link (before any port box), and
// a dangling link is not followed to create the file it names. The folder it points into keeps
// every file, byte for byte, and gets none.
TEST_F(TStartUpTest, AConfigurationLinkIsNeverWrittenThrough) {
  const std::string refused = "\", а по ссылкам файлы не пишутся";
  const struct {
    const char* What;
    const char* Target;  // in the outside folder, which holds "Config.txt" with Port=5
    bool SecondPort;
    const char* Box;  // the text before the target's path; none: the start-up goes on
  } cases[] = {
      {"the only port must be written", "Config.txt", false, "Не могу записать файл "},
      {"a port must be chosen", "Config.txt", true, "Не могу записать файл "},
      {"a dangling link", "missing.txt", false, "Не могу создать файл "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TearDown();
    SetUp();
    StartSim();
    if (c.SecondPort) RegisterPort(3, File("other-device"));
    const std::string outside = File("outside");
    std::filesystem::create_directory(outside);
    std::ofstream(outside + "/Config.txt", std::ios::binary) << "[Options]\r\nPort=5\r\nPas=0\r\n";
    const auto before = FolderContents(outside);
    const std::string target = outside + "/" + c.Target;
    std::filesystem::create_symlink(target, File("Config.txt"));
    RunStartUp();
    EXPECT_EQ(FExitCode, 1);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Ошибка: " + std::string(c.Box) + File("Config.txt") +
                                                ": это символическая ссылка на \"" + target + refused});
    EXPECT_FALSE(FSelCOM->GetVisible());
    EXPECT_EQ(FolderContents(outside), before);
    EXPECT_TRUE(std::filesystem::is_symlink(File("Config.txt"))) << "the link stays as the user made it";
  }
}

// A link whose port exists needs no write: its settings serve the run.
TEST_F(TStartUpTest, AConfigurationLinkWhosePortExistsIsRead) {
  StartSim();
  const std::string outside = File("outside.txt");
  std::ofstream(outside, std::ios::binary) << "[Options]\r\nPort=9\r\nPas=0\r\n";
  std::filesystem::create_symlink(outside, File("Config.txt"));
  RunStartUp();
  EXPECT_FALSE(FExitCode.has_value());
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  EXPECT_EQ(FMain->AccessLevel, 0) << "Pas=0 of the linked file";
  EXPECT_TRUE(FMain->Timer1->GetEnabled());
  EXPECT_EQ(ReadFile("outside.txt"), "[Options]\r\nPort=9\r\nPas=0\r\n");
}

// The new text takes the file's place only once it is whole: a write the system refuses (here: no
// byte may be written) leaves the user's settings as they were. Limits that stop the write part-way
// are tried on the folder file itself.
TEST_F(TStartUpTest, APortWriteThatFailsLeavesTheConfigurationAsItWas) {
  StartSim();
  const std::string before = "[Options]\r\nPort=0\r\nPas=0\r\nLev0=own\r\n";
  WriteConfig(before);
  const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);  // EFBIG instead of the end of the process
  rlimit previous{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  rlimit none = previous;
  none.rlim_cur = 0;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
  {
    auto lift = Finally([&] {
      ::setrlimit(RLIMIT_FSIZE, &previous);
      std::signal(SIGXFSZ, previousSignal);
    });
    RunStartUp();
  }
  EXPECT_EQ(FExitCode, 1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Ошибка: Не могу записать файл " + File("Config.txt") + ": " +
                                              SystemErrorReason(EFBIG).toStdString()});
  EXPECT_EQ(ReadFile("Config.txt"), before);
}

// The port write changes the port's value alone: a quoted access code, the file's line ends, a
// comment and a second [Options] section stay byte for byte, so the code gives the same level on
// the next start as on this one.
TEST_F(TStartUpTest, AQuotedAccessCodeKeepsItsLevelAfterThePortIsWritten) {
  const std::string before =
      "; station 17\n[Options]\nLev0=\" my code \"\nPort=0\r\nNumRp = 3 \r\n\r\n[Other]\r\nPort=1\r\n[Options]\r\nKS=1";
  std::string after = before;
  after.replace(after.find("Port=0"), 6, "Port=9");
  for (const std::string& config : {before, after}) {
    SCOPED_TRACE(config == before ? "the start that writes the port" : "the next start");
    TearDown();
    SetUp();
    StartSim();
    WriteConfig(config);
    FDialogs->Push(kMrOk, " my code ");
    RunStartUp();
    EXPECT_FALSE(FExitCode.has_value());
    EXPECT_EQ(FMain->AccessLevel, 0) << "the code between the quotes, blanks and all";
    EXPECT_EQ(ReadFile("Config.txt"), after);
  }
}

// ---- access levels ----

struct TAccessCase {
  const char* Config;  // keys after [Options]
  std::optional<const char*> Entered;  // no value: the box is cancelled; not asked with Pas=0
  int Level;
  const char* Caption;
};

TEST_F(TStartUpTest, TheAccessCodeSetsLevelCaptionAndWhatIsHidden) {
  const char* full = "Мониторинг и конфигурирование станций типа 'ВЕРНОК' (полный доступ)";
  const char* restricted = "Мониторинг и конфигурирование  станций типа 'ВЕРНОК'";
  const char* view = "Мониторинг и конфигурирование станций типа 'ВЕРНОК' (только просмотр)";
  const TAccessCase cases[] = {
      {"Pas=0\r\n", std::nullopt, 0, "Мониторинг и конфигурирование  станций типа 'ВЕРНОК'(полный доступ)"},
      {"", "dwam", 0, full},
      {"", "4729", 1, restricted},
      {"", "DWAM", 2, view},
      {"", "wrong", 2, view},
      {"", std::nullopt, 2, view},
      {"Lev0=\r\n", "", 2, view},                  // an empty configured code matches nothing
      {"Lev1=\r\n", std::nullopt, 2, view},        // nor does a cancelled box
      {"Lev0=same\r\nLev1=same\r\n", "same", 1, restricted},
  };
  for (const TAccessCase& c : cases) {
    TearDown();
    SetUp();
    RegisterPort(9, File("no-such-device"));  // start-up ends at the port open
    WriteConfig(std::string("[Options]\r\nPort=9\r\n") + c.Config);
    const bool asked = std::string(c.Config).find("Pas=0") == std::string::npos;
    if (asked) FDialogs->Push(c.Entered ? kMrOk : 2, c.Entered ? U(*c.Entered) : String());
    ::testing::internal::CaptureStderr();
    RunStartUp();
    const std::string log = ::testing::internal::GetCapturedStderr();
    const std::string what = std::string(c.Config) + " / " + (c.Entered ? *c.Entered : "(cancelled)");
    EXPECT_EQ(FMain->AccessLevel, c.Level) << what;
    EXPECT_EQ(FMain->GetCaption(), U(c.Caption)) << what;
    if (asked) {
      ASSERT_FALSE(FDialogs->Requests.empty());
      EXPECT_EQ(FDialogs->Requests.front().Kind, "InputBox");
      EXPECT_EQ(FDialogs->Requests.front().Caption, U("Ввод пароля"));
      EXPECT_EQ(FDialogs->Requests.front().Text, U("Введите код уровня доступа"));
      EXPECT_TRUE(FDialogs->Requests.front().Masked) << "the code is not shown as it is typed";
    }
    if (c.Entered && **c.Entered) EXPECT_EQ(log.find(*c.Entered), std::string::npos) << "the code is never logged";
    const bool configAllowed = c.Level <= 1;
    const bool prototypesAllowed = c.Level == 0;
    EXPECT_EQ(FMain->BitBtn3->GetVisible(), configAllowed) << what;
    EXPECT_EQ(FMain->BitBtn3->GetEnabled(), configAllowed) << what;
    for (TBitBtn* b : {FMain->BitBtn4, FMain->BitBtn6}) {
      EXPECT_EQ(b->GetVisible(), prototypesAllowed) << what;
      EXPECT_EQ(b->GetEnabled(), prototypesAllowed) << what;
    }
    EXPECT_TRUE(FMain->BitBtn5->GetVisible() && FMain->BitBtn5->GetEnabled()) << "the emergency stop is for everyone";
  }
}

// ---- construction ----

TEST(MainWindowPlace, CentredWhenTheScreenHoldsIt) {
  const struct {
    int Width, Height, Left, Top;
  } cases[] = {{1024, 768, 0, 0}, {1280, 1024, 127, 128}, {1025, 767, 0, 0}, {1026, 769, 0, 1}, {1920, 1080, 447, 156}};
  for (const auto& c : cases) {
    const TPoint p = MainWindowPosition(c.Width, c.Height);
    EXPECT_EQ(p.X, c.Left) << c.Width << "x" << c.Height;
    EXPECT_EQ(p.Y, c.Top) << c.Width << "x" << c.Height;
  }
}

TEST_F(TStartUpTest, TheFormResourceDeclaresTheWindowAsItIsUsed) {
  EXPECT_EQ(FMain->GetWidth(), 1024);
  EXPECT_EQ(FMain->GetHeight(), 735);
  const int widths[] = {150, 150, 200, 400, 50};
  ASSERT_EQ(FMain->StatusBar1->GetPanels()->GetCount(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(FMain->StatusBar1->GetPanels()->GetItem(i)->GetWidth(), widths[i]);
  EXPECT_FALSE(FMain->Timer1->GetEnabled());
  EXPECT_EQ(FMain->Timer1->GetInterval(), 200);
  for (TVAZideRu* g : {FMain->gMon, FMain->dbDT, FMain->dbErr, FMain->gDop}) EXPECT_FALSE(g->GetEnabled());
  for (TVAZideRu* g : {FMain->gACP, FMain->gReg}) EXPECT_TRUE(g->GetEnabled());
  const struct {
    TBitBtn* Button;
    const char* Caption;
  } buttons[] = {{FMain->BitBtn1, "Изменить режим"},
                 {FMain->BitBtn2, "Записать режим"},
                 {FMain->BitBtn3, "Конфигурация ТУ во FLASH памяти"},
                 {FMain->BitBtn4, "Параметры датчиков температур"},
                 {FMain->BitBtn5, "АВАРИЙНЫЙ СТОП"},
                 {FMain->BitBtn6, "Запись прототипов ТУ"}};
  for (const auto& b : buttons) EXPECT_EQ(b.Button->GetCaption(), U(b.Caption));
  // The setpoint cells and the synchronisation counter sit where the cycle and the editing find them.
  const struct {
    TVAZideRu* Grid;
    int Index;
    const char* Field;
  } columns[] = {{FMain->gMon, 19, "ZadI"}, {FMain->gMon, 20, "ZadU"}, {FMain->gMon, 21, "ZadP"},
                 {FMain->gMon, 32, "StbI"}, {FMain->gMon, 33, "StbU"}, {FMain->gMon, 34, "StbP"},
                 {FMain->gMon, 35, "StbPrR"}, {FMain->gACP, 14, "SS"}};
  for (const auto& c : columns) EXPECT_EQ(c.Grid->GetColumns()->GetColumn(c.Index)->GetFieldName(), U(c.Field));
  for (TMemTableEh* t : FMain->MonitorTables()) EXPECT_EQ(t->GetRecordCount(), 1) << t->GetName().toStdString();
}

}  // namespace

namespace {

// A block that keeps failing is read ten times, one that reads well once: a damaged coefficient
// block costs nine frames more than an intact one, and nothing else changes.
TEST_F(TStartUpTest, AFailingFirstReadIsCalledTenTimes) {
  unsigned frames[2] = {};
  for (int damaged = 0; damaged < 2; ++damaged) {
    TearDown();
    SetUp();
    StartSim();
    if (damaged) Sim("corrupt kfvu");
    WriteConfig("[Options]\r\nPort=9\r\nPas=0\r\n");
    RunStartUp();
    frames[damaged] = FServer->Counters().Frames;
    EXPECT_EQ(Boxes().size(), damaged ? 1u : 0u);
  }
  EXPECT_EQ(frames[1] - frames[0], 9u);
}

}  // namespace
