// Times of the text outputs the program writes, each against a plain write of the same bytes in
// the same run, in a folder of TMPDIR:
//   stream16  100,000 writes of 16 bytes (a user's text, Russian and Latin in both cases) into a
//             TFileStream, against the same writes through a C stdio stream (fopen, fwrite, fclose);
//   export20k a grid of 20,000 records (key, quantity, price, a 20-letter Russian and Latin name,
//             date) exported as tab-separated text through ExportToStream into a TFileStream,
//             against the same export into a memory stream written to a file at once;
//   layout40  a 40-column grid's layout saved into the per-user store (a TRegIniFile holding other
//             settings and its earlier layout, one column's width changed before each save) with
//             SaveGridLayout and with SaveColumnsLayout, against a plain write of the same bytes
//             (open, write, close).
// Each time runs until the work is done (the file closed); the two sides take turns run by run,
// which goes first alternating, so that a load change on a shared machine falls on both alike, and
// both write over a file of their own written the same way before. Every run's file is checked
// against the expected bytes on both sides. The last lines are "ratio NAME VALUE": our median /
// the peer's median.
#include "classes/RegIniFile.h"
#include "classes/Streams.h"
#include "db/DataSource.h"
#include "grid/datagrid/VAZideRu.h"
#include "grid/memtable/MemTableEh.h"
#include "grid/services/VAZideRuImpExp.h"
#include "ui/Forms.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

QByteArray FileBytes(const String& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A plain write of bytes as a whole file: open, one write, close.
bool PlainWrite(const String& path, const QByteArray& bytes) {
  std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file) == size_t(bytes.size());
  return std::fclose(file) == 0 && written;
}

bool GSound = true;

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "bench-textoutputs: %s\n", what);
  GSound = false;
}

struct TPair {
  const char* Name;
  std::vector<double> Ours, Peer;  // ms
};

// Runs both sides in turns, `runs` times each; each side's check runs after its timed work.
void InTurns(TPair& pair, int runs, const std::function<void()>& ours, const std::function<void()>& peer,
             const std::function<void()>& checkOurs, const std::function<void()>& checkPeer) {
  // One untimed run of each first: both sides start as warm.
  ours();
  checkOurs();
  peer();
  checkPeer();
  for (int run = 0; run < runs; ++run) {
    for (int side = 0; side < 2; ++side) {
      const bool oursNow = (side == 0) == (run % 2 == 0);
      const auto start = TClock::now();
      (oursNow ? ours : peer)();
      const double ms = std::chrono::duration<double, std::milli>(TClock::now() - start).count();
      (oursNow ? pair.Ours : pair.Peer).push_back(ms);
      (oursNow ? checkOurs : checkPeer)();
    }
  }
}

// ---- 16-byte writes ----

QByteArray UserText(qsizetype size) {
  static const char* const kWords[] = {"Датчик", "Temp", "давление", "Pressure", "Канал", "ВВОД", "Ток", "ok",
                                       "Станция", "Mode", "ошибка", "Error", "Ёмкость", "level", "Журнал", "LOG"};
  QByteArray text;
  for (int i = 0; text.size() < size; ++i)
    text += QByteArray(kWords[i % 16]) + (i % 3 == 0 ? "=" + QByteArray::number(i % 997) + "; " : " ");
  return text.left(size);
}

void Stream16(const String& folder, TPair& pair) {
  constexpr int kWrites = 100000;
  const QByteArray text = UserText(qsizetype(kWrites) * 16);
  const String ours = folder + QStringLiteral("/stream16-ours.txt");
  const String peer = folder + QStringLiteral("/stream16-peer.txt");
  InTurns(
      pair, 21,
      [&] {
        TFileStream stream(ours, fmCreate);
        for (int i = 0; i < kWrites; ++i) stream.WriteBuffer(text.constData() + qsizetype(i) * 16, 16);
      },
      [&] {
        std::FILE* file = std::fopen(QFile::encodeName(peer).constData(), "wb");
        bool written = file != nullptr;
        for (int i = 0; written && i < kWrites; ++i)
          written = std::fwrite(text.constData() + qsizetype(i) * 16, 1, 16, file) == 16;
        Check(file != nullptr && std::fclose(file) == 0 && written, "the stdio writes failed");
      },
      [&] { Check(FileBytes(ours) == text, "the file stream's file differs"); },
      [&] { Check(FileBytes(peer) == text, "the stdio stream's file differs"); });
}

// ---- export ----

std::unique_ptr<TMemTableEh> MakeTable(int count) {
  static const QString kLetters = QString::fromUtf8(
      "абвгдеёжзийклмнопрстуфхцчшщыэюяАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЭЮЯabcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Qty"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Price"), ftFloat);
  t->GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
  t->GetFieldDefs()->Add(QStringLiteral("Day"), ftDate);
  t->CreateDataSet();
  t->BeginRecordsViewUpdate();
  TRecordsListEh* list = t->GetMemTableData()->GetRecordsList();
  unsigned seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xFFFFFF;
  };
  for (int i = 0; i < count; i++) {
    QString name(20, QLatin1Char(' '));
    for (int k = 0; k < 20; k++) name[k] = kLetters[int(next() % kLetters.size())];
    TMemoryRecordEh* m = list->NewRecord();
    m->SetDataValue(0, dvvValueEh, Variant(i + 1));
    m->SetDataValue(1, dvvValueEh, Variant(int(next() % 1000)));
    m->SetDataValue(2, dvvValueEh, Variant(double(next() % 10000000) / 100.0));
    m->SetDataValue(3, dvvValueEh, Variant(name));
    m->SetDataValue(4, dvvValueEh, Variant(TDateTime(40000 + double(next() % 8000))));
    list->AddRecord(m);
  }
  t->EndRecordsViewUpdate(true);
  static_cast<TNumericField*>(t->FieldByName(QStringLiteral("Price")))->SetDisplayFormat(QStringLiteral("0.00"));
  t->First();
  return t;
}

void Export20k(const String& folder, TPair& pair) {
  constexpr int kRecords = 20000;
  std::unique_ptr<TMemTableEh> table = MakeTable(kRecords);
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 1000, 700);
  auto* source = new TDataSource(form);
  source->SetDataSet(table.get());
  auto* grid = new TVAZideRu(form);
  static_cast<TControl*>(grid)->SetParent(form);
  grid->SetBounds(0, 0, 960, 640);
  for (const char* field : {"Id", "Qty", "Price", "Name", "Day"})
    grid->GetColumns()->Add()->SetFieldName(QString::fromLatin1(field));
  grid->SetDataSource(source);
  form->Show();
  QApplication::processEvents();

  const String ours = folder + QStringLiteral("/export-ours.txt");
  const String peer = folder + QStringLiteral("/export-peer.txt");
  TVAZideRuExportAsText exporter;
  exporter.SetVAZideRu(grid);
  QByteArray expected;
  InTurns(
      pair, 11,
      [&] {
        TFileStream stream(ours, fmCreate);
        exporter.ExportToStream(&stream, true);
      },
      [&] {
        TMemoryStream stream;
        exporter.ExportToStream(&stream, true);
        Check(PlainWrite(peer, stream.ToByteArray()), "the plain write of the export failed");
      },
      [&] {
        const QByteArray bytes = FileBytes(ours);
        if (expected.isEmpty()) expected = bytes;
        Check(bytes == expected && bytes.count("\r\n") == kRecords, "the export through the file stream differs");
      },
      [&] {
        const QByteArray bytes = FileBytes(peer);
        if (expected.isEmpty()) expected = bytes;
        Check(bytes == expected && bytes.count("\r\n") == kRecords, "the export written at once differs");
      });
  grid->SetDataSource(nullptr);
  delete form;
}

// ---- layout into the per-user store ----

void Layout40(const String& folder, TPair& gridPair, TPair& columnsPair) {
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder + QStringLiteral("/config")));
  const String key = QStringLiteral("Software\\Station\\Grids");
  const String storeFile = TRegIniFile::FileNameForKey(key);
  auto* form = new TForm(nullptr);
  auto* grid = new TVAZideRu(form);
  grid->SetName(QStringLiteral("gMon"));
  static const char* const kFields[] = {"Id", "Дата", "Temp", "Давление", "Name", "Канал", "Value", "Ток"};
  for (int i = 0; i < 40; ++i) {
    TColumnEh* column = grid->GetColumns()->Add();
    column->SetFieldName(QString::fromUtf8(kFields[i % 8]) + QString::number(i));
    column->SetWidth(40 + i);
  }
  // The store holds the user's other settings too.
  {
    TRegIniFile store(key);
    store.WriteString(QStringLiteral("Окно"), QStringLiteral("Заголовок"), QStringLiteral("Станция №1 — Main"));
    store.WriteString(QStringLiteral("Порты"), QStringLiteral("COM1"), QStringLiteral("/dev/ttyS0"));
  }
  const String plain = folder + QStringLiteral("/layout-plain.ini");
  TColumnEh* resized = grid->GetColumns()->GetColumn(7);
  for (TPair* pair : {&gridPair, &columnsPair}) {
    const bool whole = pair == &gridPair;
    // Each save follows a change of one column's width, as a user's does: the layout differs from
    // the stored one every time (a save that changes nothing may write nothing).
    const auto save = [&](int width) {
      resized->SetWidth(width);
      TRegIniFile store(key);
      if (whole)
        grid->SaveGridLayout(&store);
      else
        grid->SaveColumnsLayout(&store);
    };
    QByteArray bytes[2];
    for (int state = 0; state < 2; ++state) {
      save(100 + state);
      bytes[state] = FileBytes(storeFile);
      Check(bytes[state].contains("gMon.Id0=") && bytes[state].contains("gMon.Ток39=") &&
                bytes[state].contains("[Порты]") && bytes[state].contains("(Default)=") == whole,
            "the layout saved lacks entries");
    }
    Check(bytes[0] != bytes[1], "the two layouts do not differ");
    int oursState = 1, peerState = 1;
    InTurns(
        *pair, 21, [&] { save(100 + (oursState ^= 1)); },
        [&] { Check(PlainWrite(plain, bytes[peerState ^= 1]), "the plain write failed"); },
        [&] { Check(FileBytes(storeFile) == bytes[oursState], "the layout saved again differs"); },
        [&] { Check(FileBytes(plain) == bytes[peerState], "the plain file differs"); });
    // The columns' save leaves the grid's own entry out: the grid's next save starts over.
    QFile::remove(storeFile);
    TRegIniFile store(key);
    store.WriteString(QStringLiteral("Окно"), QStringLiteral("Заголовок"), QStringLiteral("Станция №1 — Main"));
    store.WriteString(QStringLiteral("Порты"), QStringLiteral("COM1"), QStringLiteral("/dev/ttyS0"));
  }
  delete form;
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InitializeForms();
  QTemporaryDir folder;
  const String path = folder.path();
  TPair stream{"stream16_writes", {}, {}};
  TPair exported{"export20k_filestream", {}, {}};
  TPair layoutGrid{"layout40_regini_grid", {}, {}};
  TPair layoutColumns{"layout40_regini_columns", {}, {}};
  Stream16(path, stream);
  Export20k(path, exported);
  Layout40(path, layoutGrid, layoutColumns);
  std::printf("%-26s %12s %12s   (medians in ms)\n", "", "ours", "peer");
  for (const TPair* pair : {&stream, &exported, &layoutGrid, &layoutColumns})
    std::printf("%-26s %12.3f %12.3f\n", pair->Name, Median(pair->Ours), Median(pair->Peer));
  for (const TPair* pair : {&stream, &exported, &layoutGrid, &layoutColumns})
    std::printf("ratio %s %.3f\n", pair->Name, Median(pair->Ours) / Median(pair->Peer));
  return GSound ? 0 : 1;
}
