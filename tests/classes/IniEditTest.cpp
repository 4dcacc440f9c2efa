// One change to an INI file's bytes: the entry a read finds changes, and every other byte stays
// (quotes, blanks, comments, repeated sections, line ends, encodings, byte-order marks); the
// write-through INI file changes the file on disk the same way.
#include "classes/IniFile.h"
#include "classes/Strings.h"
#include "system/Codec1251.h"
#include "system/Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray Utf16(const char* utf8) {
  QStringEncoder enc(QStringEncoder::Utf16LE);
  return QByteArray("\xFF\xFE", 2) + QByteArray(enc.encode(String::fromUtf8(utf8)));
}

QByteArray Cp1251(const char* utf8) { return StringToCp1251(String::fromUtf8(utf8)); }

void WriteFileBytes(const String& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray ReadFileBytes(const String& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

enum class TEdit { Value, DeleteKey, EraseSection };

struct TEditCase {
  const char* What;
  QByteArray Before;
  TEdit Edit;
  const char* Section;
  const char* Ident;
  const char* Value;
  QByteArray After;
};

QByteArray Apply(const TEditCase& c) {
  const String section = String::fromUtf8(c.Section);
  const String ident = String::fromUtf8(c.Ident);
  TMemIniFile ini{String()};
  ini.LoadFromBytes(c.Before);
  switch (c.Edit) {
    case TEdit::Value: ini.WriteString(section, ident, String::fromUtf8(c.Value)); break;
    case TEdit::DeleteKey: ini.DeleteKey(section, ident); break;
    case TEdit::EraseSection: ini.EraseSection(section); break;
  }
  return ini.SaveToBytes();
}

QByteArray WithValue(const QByteArray& bytes, const String& section, const String& ident, const String& value) {
  TMemIniFile ini{String()};
  ini.LoadFromBytes(bytes);
  ini.WriteString(section, ident, value);
  return ini.SaveToBytes();
}

TEST(IniEdit, ChangesTheEntryAReadFindsAndKeepsEveryOtherByte) {
  const TEditCase cases[] = {
      {"quotes and blanks of other keys", "[Options]\r\nLev0=\" my code \"\r\nPort=3\r\nLev1='x'\r\n", TEdit::Value,
       "Options", "Port", "7", "[Options]\r\nLev0=\" my code \"\r\nPort=7\r\nLev1='x'\r\n"},
      {"blanks around the value", "[Options]\r\n  port =  3  \r\n", TEdit::Value, "OPTIONS", "Port", "12",
       "[Options]\r\n  port =  12  \r\n"},
      {"a quoted value itself", "[Options]\r\nPort=\"3\"\r\n", TEdit::Value, "Options", "Port", "4",
       "[Options]\r\nPort=4\r\n"},
      {"an empty value", "[Options]\r\nPort=\r\nPas=0\r\n", TEdit::Value, "Options", "Port", "4",
       "[Options]\r\nPort=4\r\nPas=0\r\n"},
      {"the key in a repeated section", "[Options]\r\nA=1\r\n[Other]\r\nPort=1\r\n[options]\r\nPort=3\r\n[Options]\r\nPort=5\r\n",
       TEdit::Value, "Options", "Port", "7",
       "[Options]\r\nA=1\r\n[Other]\r\nPort=1\r\n[options]\r\nPort=7\r\n[Options]\r\nPort=5\r\n"},
      {"mixed line ends", "[Options]\r\nA=1\nPort=3\rB=2\r\n", TEdit::Value, "Options", "Port", "7",
       "[Options]\r\nA=1\nPort=7\rB=2\r\n"},
      {"a missing key after the last line that is not blank", "[Options]\nLev0=x\n; end\n\n[Other]\nY=1\n",
       TEdit::Value, "Options", "Port", "7", "[Options]\nLev0=x\n; end\nPort=7\n\n[Other]\nY=1\n"},
      {"a missing key in the first of two sections", "[Options]\r\nA=1\r\n[Options]\r\nB=2\r\n", TEdit::Value,
       "Options", "Port", "7", "[Options]\r\nA=1\r\nPort=7\r\n[Options]\r\nB=2\r\n"},
      {"a missing key in a section without a last line end", "[Options]\r\nPas=0", TEdit::Value, "Options", "Port",
       "7", "[Options]\r\nPas=0\r\nPort=7"},
      {"a missing section", "; c\r\n[Other]\r\nX=1", TEdit::Value, "Options", "Port", "7",
       "; c\r\n[Other]\r\nX=1\r\n[Options]\r\nPort=7\r\n"},
      {"an empty file", "", TEdit::Value, "Options", "Port", "7", "[Options]\r\nPort=7\r\n"},
      {"no key before the first section, none in a comment",
       "Port=1\r\n[Options]\r\n;Port=3\r\n=3\r\nA=1\r\n", TEdit::Value, "Options", "Port", "7",
       "Port=1\r\n[Options]\r\n;Port=3\r\n=3\r\nA=1\r\nPort=7\r\n"},
      {"UTF-8 with a mark", "\xEF\xBB\xBF; Станция\r\n[Options]\r\nLev0=код\r\nPort=3\r\n", TEdit::Value, "Options",
       "Port", "7", "\xEF\xBB\xBF; Станция\r\n[Options]\r\nLev0=код\r\nPort=7\r\n"},
      // "Р" is D0 A0 in UTF-8: its second byte is no blank to trim.
      {"Cyrillic names", "[Опции]\r\nКОДР=старыйР\r\n", TEdit::Value, "опции", "кодр", "Новый",
       "[Опции]\r\nКОДР=Новый\r\n"},
      {"UTF-16 with a mark and an odd last byte", Utf16("[Options]\r\nКод=а\r\nPort=3\r\n") + "\x01",
       TEdit::Value, "Options", "Port", "10", Utf16("[Options]\r\nКод=а\r\nPort=10\r\n") + "\x01"},
      {"code page 1251", Cp1251("[Options]\rКод=Да\rPort=3\r"), TEdit::Value, "Options", "Код", "Нет",
       Cp1251("[Options]\rКод=Нет\rPort=3\r")},
      {"a key deleted", "[A]\r\nx=1\r\n y = 2 \r\nz=3\r\n", TEdit::DeleteKey, "a", "Y", "",
       "[A]\r\nx=1\r\nz=3\r\n"},
      {"a missing key deleted", "[A]\r\nx=1", TEdit::DeleteKey, "A", "y", "", "[A]\r\nx=1"},
      {"a repeated section erased", "; c\r\n[A]\r\nx=1\r\n[B]\r\ny=2\r\n[a]\r\nz=3\r\n", TEdit::EraseSection, "A",
       "", "", "; c\r\n[B]\r\ny=2\r\n"},
      // The later part holds the only byte that is no UTF-8: the cuts are those of the one parse,
      // never found again in the shortened bytes.
      {"a repeated section erased from code page 1251",
       "[A]\r\nk=\xD0\xB0\xD0\xB0\r\n[S]\r\nx=1\r\n[B]\r\nb=2\r\n[S]\r\ny=\xFF\r\n", TEdit::EraseSection, "S", "", "",
       "[A]\r\nk=\xD0\xB0\xD0\xB0\r\n[B]\r\nb=2\r\n"},
      {"two parts side by side erased from code page 1251", "[S]\r\nk=abcde\xD0\xB0\r\n[S]\r\ny=\xFF\r\n",
       TEdit::EraseSection, "S", "", "", ""},
      {"a key deleted from code page 1251 after a mark", "\xEF\xBB\xBF[S]\r\n\xA0k=1\r\nk=\xFF\r\n", TEdit::DeleteKey, "S",
       "k", "", "\xEF\xBB\xBF[S]\r\nk=\xFF\r\n"},
  };
  for (const TEditCase& c : cases) EXPECT_EQ(Apply(c), c.After) << c.What;
  // The write-through file makes the same change on disk.
  QTemporaryDir dir;
  const String path = dir.filePath(QStringLiteral("edit.ini"));
  for (const TEditCase& c : cases) {
    WriteFileBytes(path, c.Before);
    TIniFile ini(path);
    const String section = String::fromUtf8(c.Section);
    const String ident = String::fromUtf8(c.Ident);
    switch (c.Edit) {
      case TEdit::Value: ini.WriteString(section, ident, String::fromUtf8(c.Value)); break;
      case TEdit::DeleteKey: ini.DeleteKey(section, ident); break;
      case TEdit::EraseSection: ini.EraseSection(section); break;
    }
    EXPECT_EQ(ReadFileBytes(path), c.After) << "on disk: " << c.What;
  }
}

// What a write adds is read back as written, and a read of every other key is unchanged.
TEST(IniEdit, AWrittenValueIsReadBackAndNothingElseReadsDifferently) {
  const QByteArray before = "[Options]\r\nLev0=\" my code \"\r\nPas=1\r\n[Other]\r\nPort=2\r\n[Options]\r\nLev1=x\r\n";
  TMemIniFile old{String()};
  old.LoadFromBytes(before);
  for (const char* port : {"9", "123456"}) {
    TMemIniFile after{String()};
    after.LoadFromBytes(
        WithValue(before, QStringLiteral("Options"), QStringLiteral("Port"), String::fromLatin1(port)));
    EXPECT_EQ(after.ReadString(QStringLiteral("Options"), QStringLiteral("Port"), String()), String::fromLatin1(port));
    for (const char* key : {"Lev0", "Pas", "Lev1"})
      EXPECT_EQ(after.ReadString(QStringLiteral("Options"), String::fromLatin1(key), QStringLiteral("-")),
                old.ReadString(QStringLiteral("Options"), String::fromLatin1(key), QStringLiteral("-")))
          << key;
    EXPECT_EQ(after.ReadString(QStringLiteral("Other"), QStringLiteral("Port"), String()), QStringLiteral("2"));
  }
}

// A UTF-8 mark before bytes that are no UTF-8: reader and editor take the bytes alike (code page
// 1251 after the mark, where A0 is a blank), so the port the file holds is read, and a change of it
// is what the next read sees, every other byte as it was.
TEST(IniEdit, AMarkBeforeBytesThatAreNoUtf8IsReadAsTheEditSeesIt) {
  const QByteArray before = "\xEF\xBB\xBF[Options]\r\n\xA0Port=5\r\nPas=0\r\n";
  TMemIniFile ini{String()};
  ini.LoadFromBytes(before);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("Port"), 0), 5);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("Pas"), 1), 0);
  const QByteArray after = WithValue(before, QStringLiteral("Options"), QStringLiteral("Port"), QStringLiteral("7"));
  EXPECT_EQ(after, QByteArray("\xEF\xBB\xBF[Options]\r\n\xA0Port=7\r\nPas=0\r\n"));
  TMemIniFile again{String()};
  again.LoadFromBytes(after);
  EXPECT_EQ(again.ReadInteger(QStringLiteral("Options"), QStringLiteral("Port"), 0), 7);
  EXPECT_EQ(again.ReadInteger(QStringLiteral("Options"), QStringLiteral("Pas"), 1), 0);
  TStringList keys;
  again.ReadSection(QStringLiteral("Options"), &keys);
  EXPECT_EQ(keys.GetCommaText(), QStringLiteral("Port,Pas")) << "no second port line";
}

QByteArray Utf8(const char* text) { return QByteArray(text); }

// A UTF-8 file with its mark and a few lines in code page 1251: a change replaces only the bytes
// of the line it changes, and what it writes is UTF-8, also over a line that was code page 1251.
TEST(IniEdit, AMixedFileIsEditedByteExactly) {
  const QByteArray head = "\xEF\xBB\xBF" + Utf8("; Станция\r\n[Датчики]\r\nT1=Температура\r\n") +
                          Cp1251("; из другого редактора\r\n") + Utf8("[Options]\r\nLev0=пароль\r\n");
  const QByteArray lev1 = Cp1251("Lev1=ключ\r\n");
  const QByteArray tail = Utf8("Port=3\r\n");
  const TEditCase cases[] = {
      {"an ASCII value", head + lev1 + tail, TEdit::Value, "Options", "Port", "7", head + lev1 + "Port=7\r\n"},
      {"a UTF-8 value", head + lev1 + tail, TEdit::Value, "Options", "Lev0", "новый",
       "\xEF\xBB\xBF" + Utf8("; Станция\r\n[Датчики]\r\nT1=Температура\r\n") + Cp1251("; из другого редактора\r\n") +
           Utf8("[Options]\r\nLev0=новый\r\n") + lev1 + tail},
      {"the value of a code-page line", head + lev1 + tail, TEdit::Value, "Options", "Lev1", "замок",
       head + Utf8("Lev1=замок\r\n") + tail},
      {"a new key", head + lev1 + tail, TEdit::Value, "Датчики", "T2", "Давление",
       "\xEF\xBB\xBF" + Utf8("; Станция\r\n[Датчики]\r\nT1=Температура\r\n") + Cp1251("; из другого редактора\r\n") +
           Utf8("T2=Давление\r\n[Options]\r\nLev0=пароль\r\n") + lev1 + tail},
      {"a key deleted", head + lev1 + tail, TEdit::DeleteKey, "Options", "Lev1", "", head + tail},
      {"a mark repeated, kept", "\xEF\xBB\xBF\xEF\xBB\xBF[Options]\r\nPort=3\r\n", TEdit::Value, "Options", "Port",
       "7", "\xEF\xBB\xBF\xEF\xBB\xBF[Options]\r\nPort=7\r\n"},
      {"a UTF-16 mark repeated, kept", QByteArray("\xFF\xFE", 2) + Utf16("[Options]\r\nPort=3\r\n"), TEdit::Value,
       "Options", "Port", "7", QByteArray("\xFF\xFE", 2) + Utf16("[Options]\r\nPort=7\r\n")},
  };
  for (const TEditCase& c : cases) {
    const QByteArray after = Apply(c);
    EXPECT_EQ(after, c.After) << c.What;
    TMemIniFile again{String()};
    again.LoadFromBytes(after);
    if (c.Edit == TEdit::Value)
      EXPECT_EQ(again.ReadString(String::fromUtf8(c.Section), String::fromUtf8(c.Ident), String()),
                String::fromUtf8(c.Value))
          << c.What;
  }
}

// A line of a mixed file written twice, the first time with an empty value: the second value is
// what a fresh read of the bytes sees, whatever of the line's old bytes the first write kept.
TEST(IniEdit, AMixedFileLineWrittenTwiceReadsItsLastValue) {
  const QByteArray bytes = "\xEF\xBB\xBF" + Utf8("[x]\r\nOptions= x \r\n") + Cp1251("Lev1=ключ\r\n");
  const char* const firstValues[] = {"", " ", "длинное значение", "\"q\""};
  for (const char* first : firstValues) {
    TMemIniFile ini{String()};
    ini.LoadFromBytes(bytes);
    ini.WriteString(QStringLiteral("x"), QStringLiteral("Options"), String::fromUtf8(first));
    ini.WriteString(QStringLiteral("x"), QStringLiteral("Options"), QStringLiteral("1"));
    TMemIniFile again{String()};
    again.LoadFromBytes(ini.SaveToBytes());
    EXPECT_EQ(again.ReadString(QStringLiteral("x"), QStringLiteral("Options"), String()), QStringLiteral("1"))
        << "first value \"" << first << '"';
    EXPECT_EQ(again.ReadString(QStringLiteral("x"), QStringLiteral("Lev1"), String()), QStringLiteral("ключ")) << first;
  }
}

// A value holding a line break written over the last line of a file that ended without one, after
// a section was added behind that line: the break added for the section follows the value's last
// line, so the section still starts a line of its own.
TEST(IniEdit, AValueWithALineBreakOverTheLastLineKeepsTheSectionAddedAfterIt) {
  QTemporaryDir dir;
  const String path = dir.filePath(QStringLiteral("edit.ini"));
  WriteFileBytes(path, "[A]\r\nk=1");
  TMemIniFile ini(path);
  ini.WriteString(QStringLiteral("B"), QStringLiteral("x"), QStringLiteral("1"));
  ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("2\r\nz"));
  ini.UpdateFile();
  EXPECT_EQ(ReadFileBytes(path), QByteArray("[A]\r\nk=2\r\nz\r\n[B]\r\nx=1\r\n"));
  TMemIniFile again(path);
  EXPECT_EQ(again.ReadString(QStringLiteral("B"), QStringLiteral("x"), String()), QStringLiteral("1"));
  EXPECT_EQ(again.ReadString(QStringLiteral("A"), QStringLiteral("k"), String()), QStringLiteral("2"));
  TStringList sections;
  again.ReadSections(&sections);
  EXPECT_EQ(sections.GetCommaText(), QStringLiteral("A,B"));
}

// Each read of the write-through file reads the file as it is now: a value another writer put
// there after the file was opened is seen, and so is a file removed.
TEST(IniEdit, TheWriteThroughFileReadsWhatAnotherWriterWrote) {
  QTemporaryDir dir;
  const String path = dir.filePath(QStringLiteral("layout.ini"));
  const auto write = [&path](const QByteArray& bytes) { WriteFileBytes(path, bytes); };
  write("[Grid]\nWidth=1\n");
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString(QStringLiteral("Grid"), QStringLiteral("Width"), String()), QStringLiteral("1"));
  {
    TIniFile other(path);
    other.WriteString(QStringLiteral("Grid"), QStringLiteral("Width"), QStringLiteral("2"));
    other.WriteString(QStringLiteral("Other"), QStringLiteral("K"), QStringLiteral("v"));
  }
  EXPECT_EQ(ini.ReadString(QStringLiteral("Grid"), QStringLiteral("Width"), String()), QStringLiteral("2"));
  TStringList sections;
  ini.ReadSections(&sections);
  EXPECT_EQ(sections.GetCommaText(), QStringLiteral("Grid,Other"));
  write("[Grid]\nWidth=3\n");
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Grid"), QStringLiteral("Width"), 0), 3);
  ASSERT_TRUE(QFile::remove(path));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Grid"), QStringLiteral("Width"), QStringLiteral("-")), QStringLiteral("-"));
}

// UpdateFile of the write-through file writes nothing: quotes, repeated sections and what another
// writer put there since stay. UpdateFile of the in-memory file writes its changes into the bytes
// it read, every line it did not change as it was.
TEST(IniEdit, UpdateFileWritesOnlyWhatChanged) {
  QTemporaryDir dir;
  const String path = dir.filePath(QStringLiteral("layout.ini"));
  const auto write = [&path](const QByteArray& bytes) { WriteFileBytes(path, bytes); };
  const auto read = [&path] { return ReadFileBytes(path); };
  const QByteArray before = "[Grid]\r\nCode=\" 12 \"\r\n[Other]\r\nX=1\r\n[grid]\r\nWidth = '5'\r\n";
  write(before);
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString(QStringLiteral("Grid"), QStringLiteral("Code"), String()), QStringLiteral(" 12 "));
  write(before + "[Later]\r\nBy=other\r\n");
  ini.UpdateFile();
  EXPECT_EQ(read(), before + "[Later]\r\nBy=other\r\n");

  write(before);
  TMemIniFile mem(path);
  mem.WriteString(QStringLiteral("Grid"), QStringLiteral("Width"), QStringLiteral("6"));
  mem.UpdateFile();
  EXPECT_EQ(read(), QByteArray("[Grid]\r\nCode=\" 12 \"\r\n[Other]\r\nX=1\r\n[grid]\r\nWidth = 6\r\n"));
}

// The write-through file changes its entry in the file as it is on disk now: the user's spelling
// stays, and so do entries another writer added after the file was opened.
TEST(IniEdit, TheWriteThroughFileChangesOnlyItsOwnEntryOnDisk) {
  QTemporaryDir dir;
  const String path = dir.filePath(QStringLiteral("layout.ini"));
  const auto write = [&path](const QByteArray& bytes) { WriteFileBytes(path, bytes); };
  const auto read = [&path] { return ReadFileBytes(path); };
  write("; kept\n[Grid]\nWidth = \"120\"\n\n[Grid]\nOld=1\n");
  TIniFile ini(path);
  write(read() + "[Later]\nBy=other\n");
  ini.WriteInteger(QStringLiteral("Grid"), QStringLiteral("Height"), 30);
  EXPECT_EQ(read(), QByteArray("; kept\n[Grid]\nWidth = \"120\"\nHeight=30\n\n[Grid]\nOld=1\n[Later]\nBy=other\n"));
  ini.DeleteKey(QStringLiteral("Grid"), QStringLiteral("Old"));
  EXPECT_EQ(read(), QByteArray("; kept\n[Grid]\nWidth = \"120\"\nHeight=30\n\n[Grid]\n[Later]\nBy=other\n"));
  ini.EraseSection(QStringLiteral("grid"));
  EXPECT_EQ(read(), QByteArray("; kept\n[Later]\nBy=other\n"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Grid"), QStringLiteral("Width"), QStringLiteral("-")), QStringLiteral("-"));
}

}  // namespace

namespace {

// A link under the write-through file's name is never written through: the write is refused
// naming the link, the file it names keeps its bytes, and a regular file keeps its mode.
TEST(IniEdit, TheWriteThroughFileRefusesALinkAndKeepsTheMode) {
  QTemporaryDir dir;
  const String target = dir.filePath(QStringLiteral("target.ini"));
  const String link = dir.filePath(QStringLiteral("link.ini"));
  WriteFileBytes(target, "[S]\nK=1\n");
  ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
  ASSERT_TRUE(QFile::link(target, link));
  const QFileDevice::Permissions mode = QFile::permissions(target);
  TIniFile throughLink(link);
  EXPECT_EQ(throughLink.ReadString(QStringLiteral("S"), QStringLiteral("K"), String()), QStringLiteral("1"));
  try {
    throughLink.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("2"));
    ADD_FAILURE() << "a write through a link";
  } catch (const EFCreateError& e) {
    EXPECT_TRUE(e.GetMessage().contains(link)) << e.what();
  }
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  const auto read = [&target] { return ReadFileBytes(target); };
  EXPECT_EQ(read(), QByteArray("[S]\nK=1\n"));
  EXPECT_EQ(throughLink.ReadString(QStringLiteral("S"), QStringLiteral("K"), String()), QStringLiteral("1"));

  TIniFile ini(target);
  ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("2"));
  EXPECT_EQ(read(), QByteArray("[S]\nK=2\n"));
  EXPECT_EQ(QFile::permissions(target), mode);
}

}  // namespace
