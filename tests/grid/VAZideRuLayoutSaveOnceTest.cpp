// The per-user store's layout saves (SaveGridLayout, SaveColumnsLayout with a TRegIniFile) write
// the store's file once, and leave the bytes that writing it entry by entry leaves: over grids of
// no, few and forty columns (Russian and Latin field names, two columns of one field) and files
// that are missing, empty, or hold other sections, Cyrillic, a byte-order mark, LF line ends, no
// last line break, code page 1251, and a stale layout of the same grid.
#include "grid/datagrid/VAZideRu.h"

#include "classes/IniFile.h"
#include "classes/RegIniFile.h"
#include "system/ScopeGuard.h"
#include "ui/Forms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

const char* const kKey = "Software\\Станция\\Grids";

// Counts the whole-file writes of a plain file from the moment it is made: the one writer puts
// each new text under the name at once, by a rename or a link (an in-place write is only for
// files a rename would change, which these are not).
class TNameWrites {
public:
  explicit TNameWrites(const String& fileName)
      : FName(QFile::encodeName(QFileInfo(fileName).fileName()).toStdString()),
        FNotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    const QByteArray folder = QFile::encodeName(QFileInfo(fileName).absolutePath());
    FValid = FNotify >= 0 && ::inotify_add_watch(FNotify, folder.constData(), IN_CREATE | IN_MOVED_TO) >= 0;
  }
  ~TNameWrites() {
    if (FNotify >= 0) ::close(FNotify);
  }
  TNameWrites(const TNameWrites&) = delete;
  TNameWrites& operator=(const TNameWrites&) = delete;
  bool Valid() const { return FValid; }
  /// The writes seen since the last call.
  int Take() {
    int count = 0;
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t n = 0; (n = ::read(FNotify, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if (event->len > 0 && FName == event->name) ++count;
        at += sizeof(inotify_event) + event->len;
      }
    }
    return count;
  }

private:
  std::string FName;
  int FNotify;
  bool FValid = false;
};

QByteArray Bytes(const String& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

void Put(const String& path, const QByteArray* bytes) {
  QFile::remove(path);
  if (bytes == nullptr) return;
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(*bytes), bytes->size());
}

struct TGridShape {
  const char* What;
  int Columns;
};

// A grid on a form, its columns named as a user's fields, widths and orders of their own.
std::unique_ptr<TForm> MakeGrid(const TGridShape& shape, TVAZideRu*& grid) {
  auto form = std::make_unique<TForm>(nullptr);
  grid = new TVAZideRu(form.get());
  grid->SetName(QStringLiteral("gMon"));
  static const char* const kFields[] = {"Id", "Дата", "Temp", "Давление", "Name", "Канал_Ввода", "Value", "Ток"};
  for (int i = 0; i < shape.Columns; ++i) {
    TColumnEh* column = grid->GetColumns()->Add();
    // The fourth column shows the first one's field again: its entry is "gMon.Id#2".
    const String field = i == 3 ? QStringLiteral("Id") : QString::fromUtf8(kFields[i % 8]) + (i >= 8 ? QString::number(i) : String());
    column->SetFieldName(field);
    column->SetWidth(40 + 3 * i);
    column->SetVisible(i % 5 != 4);
  }
  if (shape.Columns > 2) grid->GetColumns()->GetColumn(shape.Columns - 1)->SetIndex(1);
  grid->SetRowHeight(23);
  return form;
}

TEST(LayoutSaveOnce, ThePerUserStoreWritesItsFileOnceWithTheBytesOfOneWritePerEntry) {
  InitializeForms();
  const QByteArray kOtherSections =
      "[Окно]\r\nЗаголовок=Станция №1 — Main\r\n\r\n[TFormgMon]\r\ngMon.Old=1,2\r\n(Default)=5,0\r\n\r\n"
      "[Порты]\r\nCOM1=/dev/ttyS0\r\n";
  const QByteArray kMarkLfNoEnd =
      "\xEF\xBB\xBF; настройки пользователя\n[Общие]\nЯзык=ru\n[TFormgMon]\ngMon.Id=0,40,0,1,0,7,0,0,1";
  const QByteArray kCp1251 = "[\xCE\xEA\xED\xEE]\r\nTitle=\xD1\xF2\xE0\xED\xF6\xE8\xFF\r\n";  // [Окно] Title=Станция
  const QByteArray kEmpty = "";
  struct TFileShape {
    const char* What;
    const QByteArray* Bytes;
  };
  const TFileShape files[] = {
      {"no file", nullptr},
      {"an empty file", &kEmpty},
      {"other sections in Cyrillic around a stale layout", &kOtherSections},
      {"a byte-order mark, LF line ends, no last line break", &kMarkLfNoEnd},
      {"code page 1251", &kCp1251},
  };
  const TGridShape grids[] = {{"no columns", 0}, {"three columns", 3}, {"forty columns", 40}};

  QTemporaryDir dir;
  const QByteArray savedHome = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
  auto restoreHome = Finally([&] { qputenv("XDG_CONFIG_HOME", savedHome); });
  const String storeFile = TRegIniFile::FileNameForKey(QString::fromUtf8(kKey));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(storeFile).absolutePath()));
  const String perEntryFile = dir.filePath(QStringLiteral("per-entry.ini"));

  for (const bool columnsOnly : {false, true}) {
    for (const TGridShape& shape : grids) {
      for (const TFileShape& file : files) {
        SCOPED_TRACE(std::string(columnsOnly ? "columns, " : "grid, ") + shape.What + ", " + file.What);
        TVAZideRu* grid = nullptr;
        const std::unique_ptr<TForm> form = MakeGrid(shape, grid);
        const String section = grid->DefaultLayoutSection();
        // One write per entry: the section erased, then each entry written through to the file.
        Put(perEntryFile, file.Bytes);
        TNameWrites perEntryWrites(perEntryFile);
        ASSERT_TRUE(perEntryWrites.Valid());
        {
          TIniFile perEntry(perEntryFile);
          perEntry.EraseSection(section);
          if (columnsOnly)
            grid->SaveColumnsLayout(&perEntry, section);
          else
            grid->SaveGridLayout(&perEntry, section);
        }
        Put(storeFile, file.Bytes);
        TNameWrites writes(storeFile);
        ASSERT_TRUE(writes.Valid());
        {
          TRegIniFile store(QString::fromUtf8(kKey));
          if (columnsOnly)
            grid->SaveColumnsLayout(&store);
          else
            grid->SaveGridLayout(&store);
        }
        // Once, or not at all where writing entry by entry changed no byte either.
        EXPECT_EQ(writes.Take(), std::min(perEntryWrites.Take(), 1)) << "the file is written once";
        EXPECT_EQ(Bytes(storeFile).toStdString(), Bytes(perEntryFile).toStdString());
      }
    }
  }
}

}  // namespace
