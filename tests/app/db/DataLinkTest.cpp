// The connection through the data-link file "Connect.udl" and its check through "Temp.txt", in a
// run folder holding the reference database: the link written when missing or wrong and kept when
// right, and the start-up ended with its message and exit code 1 when the database is missing or
// the files cannot be written.
#include "DataModuleTestSupport.h"
#include "sql/DatabaseFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

const char* const kCaption = "Ошибка";

class DataLinkTest : public ::testing::Test {
protected:
  TParamWindows FWindows;
};

TEST_F(DataLinkTest, MissingLinkIsWrittenCheckedAndUsedAsTheConnectionString) {
  TRunFolder run;
  std::unique_ptr<TDM> module;
  ASSERT_EQ(CreateDataModule(module), -1);

  const String initString = ExpectedInitString(run.GetPath());
  EXPECT_EQ(FileContents(run.FilePath("Connect.udl")),
            LinkFileBytes({QStringLiteral("[oledb]"), QStringLiteral("; Everything after this line is an OLE DB initstring"),
                           initString}));
  EXPECT_FALSE(QFile::exists(run.FilePath("Temp.txt")));
  TADOConnection* connection = module->ADOCon;
  EXPECT_TRUE(connection->GetConnected());
  EXPECT_EQ(connection->GetConnectionString(), initString);
  EXPECT_EQ(connection->GetDataSource(), run.FilePath("BD.mdb"));
  EXPECT_TRUE(run.Boxes().empty());
}

TEST_F(DataLinkTest, ExistingLinksAreKeptOnlyWhenTheyNameThisFoldersDatabaseExactly) {
  struct TCase {
    const char* What;
    std::function<QByteArray(const String& folder)> Link;
    bool Kept;
  } cases[] = {
      {"right data source, other properties",
       [](const String& folder) {
         return LinkFileBytes({"[oledb]", "; comment", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + folder +
                                                          "BD.mdb;Mode=Read;Jet OLEDB:Engine Type=4;"});
       },
       true},
      {"right data source, written in UTF-8",
       [](const String& folder) {
         return ("[oledb]\r\nProvider=Microsoft.Jet.OLEDB.4.0;Data Source=" + folder + "BD.mdb;Mode=Read\r\n").toUtf8();
       },
       true},
      {"another folder's database",
       [](const String&) {
         return LinkFileBytes({"[oledb]", "; c", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/srv/other/BD.mdb;"});
       },
       false},
      // File names are case-sensitive: the link would connect to another file than the one checked.
      {"this folder in other letter case",
       [](const String& folder) {
         return LinkFileBytes({"[oledb]", "; c", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + folder + "bd.mdb;"});
       },
       false},
      {"data source as the last piece (not ';'-ended)",
       [](const String& folder) {
         return LinkFileBytes({"[oledb]", "; c", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + folder + "BD.mdb"});
       },
       false},
      {"empty file", [](const String&) { return QByteArray(); }, false},
      {"no data-link text", [](const String&) { return QByteArray("\x01\x02garbage\xFF"); }, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TRunFolder run;
    const QByteArray before = c.Link(run.GetPath());
    WriteFileContents(run.FilePath("Connect.udl"), before);
    std::unique_ptr<TDM> module;
    ASSERT_EQ(CreateDataModule(module), -1);

    const QByteArray after = FileContents(run.FilePath("Connect.udl"));
    const String fresh = ExpectedInitString(run.GetPath());
    if (c.Kept) {
      EXPECT_EQ(after, before);
      // The link's own init string, unchanged.
      EXPECT_NE(module->ADOCon->GetConnectionString(), fresh);
      EXPECT_TRUE(module->ADOCon->GetConnectionString().startsWith(
          "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + run.FilePath("BD.mdb") + ";Mode=Read"));
    } else {
      EXPECT_EQ(after, LinkFileBytes({"[oledb]", "; Everything after this line is an OLE DB initstring", fresh}));
      EXPECT_EQ(module->ADOCon->GetConnectionString(), fresh);
    }
    EXPECT_TRUE(module->ADOCon->GetConnected());
    EXPECT_EQ(module->ADOCon->GetDataSource(), run.FilePath("BD.mdb"));
    EXPECT_FALSE(QFile::exists(run.FilePath("Temp.txt")));
  }
}

TEST_F(DataLinkTest, LeftoverScratchFileIsReplacedAndRemoved) {
  TRunFolder run;
  WriteFileContents(run.FilePath("Temp.txt"), "[oledb]\rData Source=/somewhere/else/BD.mdb\r");
  std::unique_ptr<TDM> module;
  ASSERT_EQ(CreateDataModule(module), -1);
  EXPECT_FALSE(QFile::exists(run.FilePath("Temp.txt")));
  EXPECT_EQ(module->ADOCon->GetDataSource(), run.FilePath("BD.mdb"));
}

TEST_F(DataLinkTest, MissingDatabaseEndsTheStartUpWithoutTouchingTheLink) {
  for (const bool withLink : {false, true}) {
    SCOPED_TRACE(withLink ? "link present" : "no link");
    TRunFolder run(false);
    const QByteArray link = LinkFileBytes({"[oledb]", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/x/BD.mdb;"});
    if (withLink) WriteFileContents(run.FilePath("Connect.udl"), link);
    ::testing::internal::CaptureStderr();
    std::unique_ptr<TDM> module;
    const int exitCode = CreateDataModule(module);
    const std::string errors = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(exitCode, 1);
    const String text = "Не могу найти файл: " + run.FilePath("BD.mdb");
    ASSERT_EQ(run.Boxes().size(), 1u);
    EXPECT_EQ(run.Boxes()[0].Caption, String::fromUtf8(kCaption));
    EXPECT_EQ(run.Boxes()[0].Text, text);
    EXPECT_EQ(run.Boxes()[0].Flags, MB_ICONERROR);
    EXPECT_NE(errors.find((String::fromUtf8(kCaption) + ": " + text + "\n").toStdString()), std::string::npos) << errors;
    EXPECT_EQ(QFile::exists(run.FilePath("Connect.udl")), withLink);
    if (withLink) EXPECT_EQ(FileContents(run.FilePath("Connect.udl")), link);
    EXPECT_FALSE(QFile::exists(run.FilePath("Temp.txt")));
  }
}

TEST_F(DataLinkTest, FilesThatCannotBeWrittenEndTheStartUpWithTheirMessage) {
  struct TCase {
    const char* What;
    std::function<void(const TRunFolder&)> Prepare;
    std::function<String(const TRunFolder&)> Text;
    int Flags;
  } cases[] = {
      // Each named with what stands in the file's place, as the settings files are.
      {"Connect.udl is a folder", [](const TRunFolder& r) { QDir().mkdir(r.FilePath("Connect.udl")); },
       [](const TRunFolder& r) {
         return "Не могу создать файл " + r.FilePath("Connect.udl") + ": это не обычный файл, а папка";
       },
       MB_ICONERROR},
      {"Connect.udl is a named pipe",
       [](const TRunFolder& r) { ASSERT_EQ(mkfifo(r.FilePath("Connect.udl").toUtf8().constData(), 0600), 0); },
       [](const TRunFolder& r) {
         return "Не могу создать файл " + r.FilePath("Connect.udl") + ": это не обычный файл, а именованный канал (FIFO)";
       },
       MB_ICONERROR},
      {"Temp.txt is a folder", [](const TRunFolder& r) { QDir().mkdir(r.FilePath("Temp.txt")); },
       [](const TRunFolder& r) {
         return "Не могу создать файл " + r.FilePath("Temp.txt") + ": это не обычный файл, а папка";
       },
       MB_ICONERROR},
      // A link to where no file is would have the program create that file outside its folder.
      {"Connect.udl is a dangling link",
       [](const TRunFolder& r) {
         ASSERT_TRUE(QDir().mkdir(r.FilePath("outside")));
         ASSERT_TRUE(QFile::link(r.FilePath("outside/made.udl"), r.FilePath("Connect.udl")));
       },
       [](const TRunFolder& r) {
         return "Не могу создать файл " + r.FilePath("Connect.udl") + ": это символическая ссылка на \"" +
                r.FilePath("outside/made.udl") + "\", а по ссылкам файлы не пишутся";
       },
       MB_ICONERROR},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TRunFolder run;
    c.Prepare(run);
    ::testing::internal::CaptureStderr();
    std::unique_ptr<TDM> module;
    const int exitCode = CreateDataModule(module);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(exitCode, 1);
    ASSERT_EQ(run.Boxes().size(), 1u);
    EXPECT_EQ(run.Boxes()[0].Caption, String::fromUtf8(kCaption));
    EXPECT_EQ(run.Boxes()[0].Text, c.Text(run));
    EXPECT_EQ(run.Boxes()[0].Flags, c.Flags);
    EXPECT_NE(errors.find((String::fromUtf8(kCaption) + ": " + c.Text(run)).toStdString()), std::string::npos) << errors;
    EXPECT_FALSE(QFileInfo::exists(run.FilePath("outside/made.udl"))) << "nothing written outside the folder";
    EXPECT_FALSE(QFileInfo(run.FilePath("Temp.txt")).isFile());
  }
}

// "Temp.txt" as a link to another file: the scratch text never goes through it. The link is
// removed like any leftover scratch file, and the file it pointed at keeps its bytes.
TEST_F(DataLinkTest, AScratchFileLinkIsNeverWrittenThrough) {
  for (const bool linkPresent : {false, true}) {
    SCOPED_TRACE(linkPresent ? "link present" : "no link");
    TRunFolder run;
    QTemporaryDir elsewhere;
    const String outside = elsewhere.path() + QStringLiteral("/precious.txt");
    WriteFileContents(outside, "keep me\n");
    ASSERT_TRUE(QFile::link(outside, run.FilePath("Temp.txt")));
    if (linkPresent)
      WriteFileContents(run.FilePath("Connect.udl"),
                        LinkFileBytes({"[oledb]", "; c", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/x/BD.mdb;"}));
    std::unique_ptr<TDM> module;
    ASSERT_EQ(CreateDataModule(module), -1);
    EXPECT_EQ(FileContents(outside), QByteArray("keep me\n"));
    EXPECT_FALSE(QFileInfo(run.FilePath("Temp.txt")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(run.FilePath("Temp.txt")));
    EXPECT_EQ(module->ADOCon->GetDataSource(), run.FilePath("BD.mdb"));
  }
}

// The data source is checked as the connection reads it: a quoted value that holds this folder's
// database as text cannot smuggle another file past the check.
TEST_F(DataLinkTest, ADataSourceHiddenInAQuotedValueDoesNotPassTheCheck) {
  TRunFolder run;
  QTemporaryDir elsewhere;
  const String other = elsewhere.path() + QStringLiteral("/other.mdb");
  QFile::copy(QStringLiteral(STATION_REFERENCE_DB), other);
  const QByteArray otherBefore = FileContents(other);
  for (const char quote : {'"', '\''}) {
    SCOPED_TRACE(quote);
    const String q(QLatin1Char{quote});
    WriteFileContents(run.FilePath("Connect.udl"),
                      LinkFileBytes({"[oledb]", "; c",
                                     "Provider=Microsoft.Jet.OLEDB.4.0;Mode=" + q + "a;Data Source=" +
                                         run.FilePath("BD.mdb") + ";b" + q + ";Data Source=" + other + ";"}));
    std::unique_ptr<TDM> module;
    ASSERT_EQ(CreateDataModule(module), -1);
    const String fresh = ExpectedInitString(run.GetPath());
    EXPECT_EQ(FileContents(run.FilePath("Connect.udl")),
              LinkFileBytes({"[oledb]", "; Everything after this line is an OLE DB initstring", fresh}));
    EXPECT_EQ(module->ADOCon->GetConnectionString(), fresh);
    EXPECT_EQ(module->ADOCon->GetDataSource(), run.FilePath("BD.mdb"));
  }
  EXPECT_EQ(FileContents(other), otherBefore);
}

// A folder whose disk cannot take another byte: a small tmpfs filled up where the test may mount
// one (as root), else the folder itself with a file size limit on the process.
class TFullDisk {
public:
  explicit TFullDisk(const String& folder) : FFolder(QFile::encodeName(folder)) {
    FMounted = ::mount("tmpfs", FFolder.constData(), "tmpfs", 0, "size=64k") == 0;
  }
  ~TFullDisk() {
    Lift();
    if (FMounted) ::umount2(FFolder.constData(), MNT_DETACH);
  }
  TFullDisk(const TFullDisk&) = delete;
  TFullDisk& operator=(const TFullDisk&) = delete;

  // Takes whatever space is left; from here on a write gets no byte to disk.
  void Fill() {
    if (FMounted) {
      const QByteArray page(4096, 'x');
      QFile filler(QString::fromLocal8Bit(FFolder) + QStringLiteral("/filler"));
      ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
      while (filler.write(page) == page.size()) {
      }
      return;
    }
    ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &FPreviousLimit), 0);
    rlimit limit = FPreviousLimit;
    limit.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    FLimited = true;
  }
  // Ends the file size limit (the mounted disk stays full).
  void Lift() {
    if (FLimited) ::setrlimit(RLIMIT_FSIZE, &FPreviousLimit);
    FLimited = false;
  }
  // The reason the program is to give.
  String Reason() const { return SystemErrorReason(FMounted ? ENOSPC : EFBIG); }

private:
  QByteArray FFolder;
  bool FMounted = false;
  bool FLimited = false;
  rlimit FPreviousLimit{};
};

// A full disk is named as the reason and leaves neither an empty link nor an empty scratch file.
TEST_F(DataLinkTest, AFullDiskIsNamedAndLeavesNoEmptyFiles) {
  for (const bool linkPresent : {false, true}) {
    SCOPED_TRACE(linkPresent ? "link present" : "no link");
    TRunFolder run(false);
    const String folder = run.FilePath("station");
    ASSERT_TRUE(QDir().mkdir(folder));
    {
      TFullDisk disk(folder);
      ASSERT_TRUE(QDir::setCurrent(folder));
      const String path = folder + QLatin1Char('/');
      // The database check only asks that the file be there.
      WriteFileContents(path + "BD.mdb", QByteArray("Standard Jet DB"));
      const QByteArray link =
          LinkFileBytes({"[oledb]", "; c", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + "BD.mdb;"});
      if (linkPresent) WriteFileContents(path + "Connect.udl", link);
      disk.Fill();
      ::testing::internal::CaptureStderr();
      std::unique_ptr<TDM> module;
      const int exitCode = CreateDataModule(module);
      ::testing::internal::GetCapturedStderr();
      disk.Lift();

      EXPECT_EQ(exitCode, 1);
      const String failed = path + (linkPresent ? "Temp.txt" : "Connect.udl");
      ASSERT_EQ(run.Boxes().size(), 1u);
      EXPECT_EQ(run.Boxes()[0].Text, "Не могу записать файл " + failed + ": " + disk.Reason());
      EXPECT_EQ(run.Boxes()[0].Flags, MB_ICONERROR);
      EXPECT_FALSE(QFile::exists(path + "Temp.txt"));
      if (linkPresent)
        EXPECT_EQ(FileContents(path + "Connect.udl"), link);
      else
        EXPECT_FALSE(QFile::exists(path + "Connect.udl"));
      ASSERT_TRUE(QDir::setCurrent(run.GetPath()));
    }
  }
}

TEST_F(DataLinkTest, FolderTheLinkCannotNameIsRefusedAfterOneRewrite) {
  // A ';' cuts the data source short; a character outside code page 1251 does not survive it.
  for (const char* folder : {"станция;1", "データ"}) {
    SCOPED_TRACE(folder);
    TRunFolder run(true, String::fromUtf8(folder));
    // A link from an earlier start, naming the folder as it is: it must be rewritten once, no more.
    WriteFileContents(run.FilePath("Connect.udl"),
                      LinkFileBytes({"[oledb]", "; c", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/old/BD.mdb;"}));
    ::testing::internal::CaptureStderr();
    std::unique_ptr<TDM> module;
    EXPECT_EQ(CreateDataModule(module), 1);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(run.Boxes().size(), 1u);
    const String text = run.Boxes()[0].Text;
    EXPECT_TRUE(text.startsWith("Файл Connect.udl не удается настроить на базу данных " + run.FilePath("BD.mdb")))
        << text.toStdString();
    EXPECT_NE(errors.find(("Ошибка: " + text + "\n").toStdString()), std::string::npos) << errors;
    // The rewrite happened (the old link is gone), and the file is the program's own.
    const QByteArray link = FileContents(run.FilePath("Connect.udl"));
    EXPECT_TRUE(link.startsWith(LinkFileBytes({"[oledb]"})));
    EXPECT_FALSE(link.contains(QByteArray("/\0o\0l\0d\0", 8)));
  }
}

TEST_F(DataLinkTest, UnusableDatabaseFilesFailTheConnectionNamingTheFileAndReason) {
  struct TCase {
    const char* What;
    QByteArray Bytes;
    const char* Reason;
  } cases[] = {
      {"empty", QByteArray(), "файл пуст"},
      {"foreign", QByteArray("This is no database at all, just some text.\n").repeated(40), "не является базой данных"},
      {"truncated", FileContents(QStringLiteral(STATION_REFERENCE_DB)).left(3000), "поврежден"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TRunFolder run(false);
    WriteFileContents(run.FilePath("BD.mdb"), c.Bytes);
    std::unique_ptr<TDM> module;
    try {
      CreateDataModule(module);
      ADD_FAILURE() << "the module was created over a damaged database";
    } catch (const EDatabaseError& e) {
      EXPECT_TRUE(e.GetMessage().contains(run.FilePath("BD.mdb"))) << e.GetMessage().toStdString();
      EXPECT_TRUE(e.GetMessage().contains(String::fromUtf8(c.Reason))) << e.GetMessage().toStdString();
    }
    EXPECT_TRUE(run.Boxes().empty());
    // Nothing of the damaged file is changed.
    EXPECT_EQ(FileContents(run.FilePath("BD.mdb")), c.Bytes);
  }
}

// The files SQLite keeps beside the database: a link, folder or FIFO under such a name is named
// as what it is, in the words the folder's other files get; the database and the file a link
// names stay as they were. A regular journal left behind is SQLite's own business, and a damaged
// database is still called damaged.
TEST_F(DataLinkTest, FilesSQLiteKeepsBesideTheDatabaseAreNamedAsWhatTheyAre) {
  const String kinds = QStringLiteral("это символическая ссылка на \"%1\", а по ссылкам файлы не пишутся");
  struct TCase {
    const char* What;
    const char* Suffix;  // of the name beside BD.mdb
    char Kind;           // 'l' a link to "outside.txt", 'd' a dangling link, 'f' a folder, 'p' a FIFO, 'r' a file
    bool Wal;            // the database is in WAL mode
    const char* Reason;  // after "SQLite ведет рядом с ним файл "<name>": "; none: the module is made
  } cases[] = {
      {"a link under the journal's name", "-journal", 'l', false, ""},
      {"a dangling link under the journal's name", "-journal", 'd', false, ""},
      {"a folder under the journal's name", "-journal", 'f', false, "это не обычный файл, а папка"},
      {"a FIFO under the journal's name", "-journal", 'p', false, "это не обычный файл, а именованный канал (FIFO)"},
      {"a link under the log's name of a WAL database", "-wal", 'l', true, ""},
      {"a link under the index's name of a WAL database", "-shm", 'l', true, ""},
      // SQLite looks for the log on every open, and would take it for the database's.
      {"a link under the log's name, no WAL database", "-wal", 'l', false, ""},
      {"a folder under the index's name, no WAL database", "-shm", 'f', false, "это не обычный файл, а папка"},
      {"an empty journal left behind", "-journal", 'r', false, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TRunFolder run;
    if (c.Wal) run.ExecSql(QStringLiteral("PRAGMA journal_mode=WAL"));
    const String database = run.FilePath("BD.mdb");
    const String name = database + QString::fromLatin1(c.Suffix);
    const String outside = run.FilePath("outside.txt");
    const QByteArray outsideBytes("not a journal, the user's own text\n");
    WriteFileContents(outside, outsideBytes);
    const QByteArray before = FileContents(database);
    const QByteArray path = QFile::encodeName(name);
    String target;
    switch (c.Kind) {
      case 'l': target = outside; break;
      case 'd': target = run.FilePath("absent.txt"); break;
      case 'f': ASSERT_EQ(::mkdir(path.constData(), 0755), 0); break;
      case 'p': ASSERT_EQ(::mkfifo(path.constData(), 0644), 0); break;
      default: WriteFileContents(name, QByteArray()); break;
    }
    if (!target.isEmpty()) ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), path.constData()), 0);
    std::unique_ptr<TDM> module;
    try {
      CreateDataModule(module);
      EXPECT_EQ(c.Reason, nullptr) << "the module was created";
    } catch (const EDatabaseError& e) {
      ASSERT_NE(c.Reason, nullptr) << e.GetMessage().toStdString();
      const String reason = target.isEmpty() ? String::fromUtf8(c.Reason) : kinds.arg(target);
      EXPECT_EQ(e.GetMessage(), "Файл базы данных \"" + database + "\" не может быть открыт: SQLite ведет рядом с ним файл \"" +
                                    name + "\": " + reason);
      EXPECT_EQ(FileContents(database), before) << "the database stays as it was";
    }
    EXPECT_EQ(FileContents(outside), outsideBytes) << "the file a link names is untouched";
  }
  // A damaged database is still called so.
  TRunFolder run(false);
  WriteFileContents(run.FilePath("BD.mdb"), FileContents(QStringLiteral(STATION_REFERENCE_DB)).left(3000));
  std::unique_ptr<TDM> module;
  try {
    CreateDataModule(module);
    ADD_FAILURE() << "the module was created over a damaged database";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.GetMessage().contains(QStringLiteral("файл SQLite поврежден или обрезан"))) << e.GetMessage().toStdString();
  }
}

using DataLinkDeathTest = DataLinkTest;

TEST_F(DataLinkDeathTest, MissingDatabaseEndsTheProcessWithExitCodeOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TRunFolder run(false);
  SetExitHandler({});
  EXPECT_EXIT(
      {
        std::unique_ptr<TDM> module;
        CreateDataModule(module);
      },
      ::testing::ExitedWithCode(1), "Не могу найти файл: .*BD\\.mdb");
}

}  // namespace
