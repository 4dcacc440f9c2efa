// INI files: the data-link file in UTF-16LE with a byte-order mark, the scratch file with
// CR-only lines, typed reads with defaults, sections, write-through and rewriting in the
// file's own encoding.
#include "classes/IniFile.h"

#include "classes/Strings.h"
#include "system/Codec1251.h"
#include "system/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh QTemporaryDir, so files from one test never reach another. WriteBytes
// lays down exact bytes, so a test chooses the encoding, byte-order mark and line ends itself.
// ReadBytes returns the whole file for byte-exact comparison.
class IniFileTest : public ::testing::Test {
protected:
  String Path(const char* name) { return FDir.filePath(QString::fromLatin1(name)); }
  // ASSERT_TRUE inside a void helper returns from the helper only; the test goes on after a failed
  // open.
  void WriteBytes(const String& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // EXPECT_TRUE lets this helper return a value: a failed open records a failure and readAll gives
  // an empty array.
  QByteArray ReadBytes(const String& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }
  QTemporaryDir FDir;
};

// Puts FF FE, the UTF-16LE byte-order mark, before the encoded text; for example "[S]" becomes 2 +
// 3×2 = 8 bytes.
QByteArray Utf16WithBom(const String& text) {
  QStringEncoder enc(QStringEncoder::Utf16LE);
  return QByteArray("\xFF\xFE", 2) + QByteArray(enc.encode(text));
}

TEST_F(IniFileTest, ReadsTheDataLinkFileInUtf16WithByteOrderMark) {
  const String provider = QStringLiteral(
      "Microsoft.Jet.OLEDB.4.0;Data Source=/home/оператор/BD.mdb;Persist Security Info=False;Jet OLEDB:SFP=False");
  WriteBytes(Path("Connect.udl"), Utf16WithBom(QStringLiteral("[oledb]\r\n"
                                                              "; Everything after this line is an OLE DB initstring\r\n"
                                                              "Provider=") +
                                               provider + QStringLiteral("\r\n")));
  TIniFile ini(Path("Connect.udl"));
  // The value holds its own '=' and ';' characters, so a line must split at its first '=' only.
  EXPECT_EQ(ini.ReadString(QStringLiteral("oledb"), QStringLiteral("Provider"), String()), provider);
  TStringList keys;
  // "OLEDB" finds "[oledb]": section names compare without regard to case.
  ini.ReadSection(QStringLiteral("OLEDB"), &keys);
  EXPECT_EQ(keys.GetCommaText(), QStringLiteral("Provider"));  // the comment line is no key
}

TEST_F(IniFileTest, ReadsLinesEndedByCarriageReturnAlone) {
  // The scratch file: single-byte text, every line ended by CR only.
  WriteBytes(Path("Temp.txt"), StringToCp1251(QStringLiteral("[oledb]\rProvider=Microsoft.Jet.OLEDB.4.0\r"
                                                             "Data Source=/tmp/Папка/BD.mdb\rMode=Share Deny None\r")));
  TIniFile ini(Path("Temp.txt"));
  // The key holds a space, and the Cyrillic folder name must come back from single-byte code page
  // 1251.
  EXPECT_EQ(ini.ReadString(QStringLiteral("oledb"), QStringLiteral("Data Source"), String()),
            QStringLiteral("/tmp/Папка/BD.mdb"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("oledb"), QStringLiteral("Mode"), String()), QStringLiteral("Share Deny None"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("oledb"), QStringLiteral("Provider"), String()),
            QStringLiteral("Microsoft.Jet.OLEDB.4.0"));
}

TEST_F(IniFileTest, TypedReadsFallBackToTheirDefaults) {
  // Spaces around "NumRp" and "5" are trimmed. "x1" and "dwam" are not numbers, so they give the
  // default. "$1F" is read as hexadecimal: 0x1F = 31.
  WriteBytes(Path("Config.txt"), "[Options]\r\nPort=3\r\nNumRp = 5 \r\nPas=0\r\nLev0=dwam\r\nKS=x1\r\nHex=$1F\r\n");
  TIniFile ini(Path("Config.txt"));
  struct TCase {
    const char* Key;
    int Def;
    int Expected;
  };
  const TCase cases[] = {{"Port", 0, 3}, {"NumRp", 3, 5}, {"Pas", 1, 0}, {"KS", 1, 1}, {"Missing", 42, 42}, {"Hex", 0, 31},
                        {"Lev0", 7, 7}};
  for (const TCase& c : cases)
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Options"), String::fromLatin1(c.Key), c.Def), c.Expected) << c.Key;
  // "0" reads false even with a true default, and Port's "3" reads true. This line also shows
  // section and key names matching in any case.
  EXPECT_FALSE(ini.ReadBool(QStringLiteral("options"), QStringLiteral("pas"), true));
  EXPECT_TRUE(ini.ReadBool(QStringLiteral("Options"), QStringLiteral("Port"), false));
  // A missing key in an existing section and a key in a missing section both give the caller's
  // default.
  EXPECT_EQ(ini.ReadString(QStringLiteral("Options"), QStringLiteral("Lev1"), QStringLiteral("4729")), QStringLiteral("4729"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Other"), QStringLiteral("Port"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST_F(IniFileTest, WritesThroughAndKeepsTheRestOfTheFile) {
  // The comment line before any section and the blank line before [Other] must both survive the
  // rewrite.
  WriteBytes(Path("Config.txt"), "; settings\r\n[Options]\r\nPort=3\r\nLev0=dwam\r\n\r\n[Other]\r\nA=1\r\n");
  {
    TIniFile ini(Path("Config.txt"));
    // The existing line changes in place from 3 to 7. "New" is then placed after Lev0, the last
    // key of its section, ahead of the blank line.
    ini.WriteInteger(QStringLiteral("Options"), QStringLiteral("Port"), 7);
    ini.WriteString(QStringLiteral("Options"), QStringLiteral("New"), QStringLiteral("x"));
  }
  EXPECT_EQ(ReadBytes(Path("Config.txt")),
            QByteArray("; settings\r\n[Options]\r\nPort=7\r\nLev0=dwam\r\nNew=x\r\n\r\n[Other]\r\nA=1\r\n"));
}

TEST_F(IniFileTest, CreatesAMissingFileOnFirstWrite) {
  // Reads on a missing file give defaults and create nothing. The first write creates the file
  // with its header and CRLF line ends.
  TIniFile ini(Path("Config.txt"));
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("Port"), 0), 0);
  EXPECT_FALSE(QFile::exists(Path("Config.txt")));
  ini.WriteInteger(QStringLiteral("Options"), QStringLiteral("Port"), 2);
  EXPECT_EQ(ReadBytes(Path("Config.txt")), QByteArray("[Options]\r\nPort=2\r\n"));
}

TEST_F(IniFileTest, RewritesUtf16AndCrOnlyFilesInTheirOwnForm) {
  // The UTF-16 file keeps its mark and its encoding after the rewrite. Further down, the code page
  // 1251 file keeps CR-only lines, and the new key L goes after K.
  WriteBytes(Path("u.ini"), Utf16WithBom(QStringLiteral("[S]\r\nK=Значение\r\n")));
  {
    TIniFile ini(Path("u.ini"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("Новое"));
  }
  EXPECT_EQ(ReadBytes(Path("u.ini")), Utf16WithBom(QStringLiteral("[S]\r\nK=Новое\r\n")));

  WriteBytes(Path("cr.ini"), StringToCp1251(QStringLiteral("[S]\rK=Да\r")));
  {
    TIniFile ini(Path("cr.ini"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("L"), QStringLiteral("Нет"));
  }
  EXPECT_EQ(ReadBytes(Path("cr.ini")), StringToCp1251(QStringLiteral("[S]\rK=Да\rL=Нет\r")));
}

TEST_F(IniFileTest, SectionsCanBeListedAndErased) {
  TMemIniFile ini(Path("m.ini"));
  ini.WriteString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1"));
  ini.WriteString(QStringLiteral("B"), QStringLiteral("y"), QStringLiteral("2"));
  ini.WriteString(QStringLiteral("B"), QStringLiteral("z"), QStringLiteral("3"));
  TStringList list;
  ini.ReadSections(&list);
  // ReadSections lists the sections in file order, with their names as written.
  EXPECT_EQ(list.GetCommaText(), QStringLiteral("A,B"));
  // Reading into the same list replaces its contents, since "A,B" is gone from the result. The
  // lower-case "b" still finds B.
  ini.ReadSectionValues(QStringLiteral("b"), &list);
  EXPECT_EQ(list.GetCommaText(), QStringLiteral("y=2,z=3"));
  EXPECT_TRUE(ini.ValueExists(QStringLiteral("B"), QStringLiteral("Z")));
  ini.DeleteKey(QStringLiteral("B"), QStringLiteral("y"));
  EXPECT_FALSE(ini.ValueExists(QStringLiteral("B"), QStringLiteral("y")));
  ini.EraseSection(QStringLiteral("a"));
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("A")));
  EXPECT_FALSE(QFile::exists(Path("m.ini"))) << "an in-memory file writes only on UpdateFile";
  ini.UpdateFile();
  // A fresh object reading from disk shows that UpdateFile wrote what was left after the key and
  // section deletions.
  TMemIniFile again(Path("m.ini"));
  EXPECT_EQ(again.ReadString(QStringLiteral("B"), QStringLiteral("z"), String()), QStringLiteral("3"));
}

// Sections and the keys of large sections are found through an index: the index must give what
// a search of the file would, through duplicates, other letter cases, inserts and deletions.
TEST_F(IniFileTest, LookUpsMatchTheFileThroughDuplicatesAndChanges) {
  QByteArray text = "[Big]\r\n";
  for (int i = 0; i < 40; ++i) text += "Key" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n";
  text += "key7=second\r\n[Малый]\r\nЯ=1\r\n[малый]\r\nя=2\r\n[big]\r\nKey1=later\r\n";
  // With an empty name there is no file; LoadFromBytes supplies the text directly.
  TMemIniFile ini{String()};
  ini.LoadFromBytes(text);
  const auto read = [&ini](const char* section, const char* key) {
    return ini.ReadString(QString::fromUtf8(section), QString::fromUtf8(key), QStringLiteral("-"));
  };
  EXPECT_EQ(read("BIG", "KEY7"), QStringLiteral("7")) << "the first of two equal keys";
  EXPECT_EQ(read("big", "key1"), QStringLiteral("1")) << "the first of two equal sections";
  EXPECT_EQ(read("МАЛЫЙ", "я"), QStringLiteral("1")) << "Cyrillic names compare without regard to case";
  EXPECT_EQ(read("Big", "Key39"), QStringLiteral("39"));
  EXPECT_EQ(read("Big", "Key40"), QStringLiteral("-"));

  // The insert and the deletion must both keep the index in step with the lines.
  ini.WriteString(QStringLiteral("Big"), QStringLiteral("New"), QStringLiteral("n"));
  // DeleteKey removes only the first matching line, so key7=second stays.
  ini.DeleteKey(QStringLiteral("Big"), QStringLiteral("key7"));
  EXPECT_EQ(read("Big", "Key7"), QStringLiteral("second")) << "the duplicate is found once the first is gone";
  EXPECT_EQ(read("Big", "new"), QStringLiteral("n"));
  EXPECT_EQ(read("Big", "Key39"), QStringLiteral("39"));
  ini.EraseSection(QStringLiteral("BIG"));
  EXPECT_EQ(read("Big", "Key1"), QStringLiteral("-")) << "both sections of that name are erased";
  EXPECT_EQ(read("малый", "Я"), QStringLiteral("1"));
  // Writing after the erase makes a new Big section that lookups find.
  ini.WriteString(QStringLiteral("Big"), QStringLiteral("Key1"), QStringLiteral("again"));
  EXPECT_EQ(read("big", "KEY1"), QStringLiteral("again"));
}

// A mark repeated after the first (an editor that put its own before the one there) is a mark: the
// file reads key by key as with one mark. Config.txt's access codes and port depend on it.
TEST_F(IniFileTest, AMarkRepeatedAfterTheFirstIsReadPast) {
  const String text = QStringLiteral("[Options]\r\nPort=5\r\nLev0=пароль\r\n[Датчики]\r\nT1=Температура\r\n");
  struct TCase {
    const char* What;
    QByteArray Bytes;
  };
  const TCase cases[] = {
      {"UTF-8, mark twice", "\xEF\xBB\xBF\xEF\xBB\xBF" + text.toUtf8()},
      {"UTF-8, mark three times", "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF" + text.toUtf8()},
      {"UTF-16LE, mark twice", QByteArray("\xFF\xFE", 2) + Utf16WithBom(text)},
  };
  for (const TCase& c : cases) {
    TMemIniFile ini{String()};
    ini.LoadFromBytes(c.Bytes);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("Port"), 0), 5) << c.What;
    EXPECT_EQ(ini.ReadString(QStringLiteral("Options"), QStringLiteral("Lev0"), String()), QStringLiteral("пароль")) << c.What;
    EXPECT_EQ(ini.ReadString(QStringLiteral("датчики"), QStringLiteral("t1"), String()), QStringLiteral("Температура"))
        << c.What;
    TStringList sections;
    ini.ReadSections(&sections);
    // Only two sections are listed, so none of the repeated marks became part of a name.
    EXPECT_EQ(sections.GetCommaText(), QStringLiteral("Options,Датчики")) << c.What;
  }
}

// A UTF-8 file with its mark, valid UTF-8 Cyrillic and lines typed in code page 1251 by another
// editor: every UTF-8 line reads as UTF-8, and only the stray bytes as code page 1251.
TEST_F(IniFileTest, AMarkedUtf8FileWithLinesInCodePage1251ReadsEachAsWritten) {
  // The file holds a UTF-8 mark and UTF-8 lines, then code page 1251 lines, then a line starting
  // with a lone 0xA0 byte. That byte is a UTF-8 continuation byte and cannot start valid UTF-8.
  const QByteArray bytes = "\xEF\xBB\xBF" + QStringLiteral("; Станция\r\n[Датчики]\r\nT1=Температура\r\n").toUtf8() +
                           StringToCp1251(QStringLiteral("; комментарий из другого редактора\r\nИмя=Насос №2\r\n")) +
                           QStringLiteral("[Options]\r\nLev0=пароль\r\n").toUtf8() +
                           StringToCp1251(QStringLiteral("Lev1=ключ\r\n")) + QByteArray("\xA0Port=5\r\n");
  WriteBytes(Path("Config.txt"), bytes);
  TMemIniFile ini(Path("Config.txt"));
  struct TCase {
    const char* Section;
    const char* Key;
    const char* Value;
  };
  // "имя" in lower case finds "Имя" only if the 1251 line was decoded correctly before the names
  // were compared. The Port case shows the stray byte did not become part of the key.
  const TCase cases[] = {{"Options", "Lev0", "пароль"}, {"Датчики", "T1", "Температура"},
                         {"датчики", "имя", "Насос №2"}, {"Options", "Lev1", "ключ"},
                         {"Options", "Port", "5"}};
  for (const TCase& c : cases)
    EXPECT_EQ(ini.ReadString(String::fromUtf8(c.Section), String::fromUtf8(c.Key), QStringLiteral("-")),
              String::fromUtf8(c.Value))
        << c.Section << "/" << c.Key;
  TStringList sections;
  ini.ReadSections(&sections);
  // The order is the file's order: Датчики comes before Options.
  EXPECT_EQ(sections.GetCommaText(), QStringLiteral("Датчики,Options"));
}

TEST_F(IniFileTest, UnwritableFileRaisesNamingIt) {
  // The parent folders do not exist, so the write cannot create the file.
  TIniFile ini(FDir.filePath(QStringLiteral("no/such/dir/c.ini")));
  try {
    ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("V"));
    // FAIL is reached only if the write returned without raising.
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_TRUE(e.GetMessage().contains(QStringLiteral("no/such/dir/c.ini"))) << e.what();
  }
}

}  // namespace
