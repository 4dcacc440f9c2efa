// The export walk over each selection kind and the text, Unicode text and CSV formats, checked
// byte for byte; the CSV file is also read by Python's csv module as other programs would.
#include "FileWriteTestSupport.h"
#include "VAZideRuTestSupport.h"
#include "grid/services/VAZideRuImpExp.h"
#include "system/Codec1251.h"
#include "system/ScopeGuard.h"
#include "system/SysConst.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <iostream>
#include <string>

namespace {

// Three columns over three records. Names holding a double quote, a semicolon and "Ё" test
// quoting, separators and the code page. First() puts every test on record 1.
struct ExportFixture : GridFixture {
  void SetUp() override {
    GridFixture::SetUp();
    for (const char* name : {"Id", "Name", "Price"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromUtf8(name));
    Attach(MakeGridTable(3));
    SetName(1, "Яблоко \"зелёное\"");
    SetName(2, "Груша;жёлтая");
    SetName(3, "Ёж");
    Table->First();
  }
  // ASSERT_TRUE in this void helper ends only the helper, so a failed Locate is reported but the
  // test goes on.
  void SetName(int id, const char* name) {
    ASSERT_TRUE(Table->Locate(QStringLiteral("Id"), Variant(id), {}));
    Table->Edit();
    Table->FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromUtf8(name));
    Table->Post();
  }
  void GoToId(int id) { ASSERT_TRUE(Table->Locate(QStringLiteral("Id"), Variant(id), {})); }
  // Moves the dataset cursor to the record as a side effect, before taking its bookmark.
  TBookmark BookmarkOfId(int id) {
    GoToId(id);
    return Table->GetBookmark();
  }
  QByteArray Export(TVAZideRuExport& exporter, bool all) {
    TMemoryStream stream;
    exporter.SetVAZideRu(Grid);
    exporter.ExportToStream(&stream, all);
    return QByteArray(static_cast<const char*>(stream.Memory()), int(stream.GetSize()));
  }
};

// Turns a UTF-8 literal into the code page 1251 bytes the ANSI exports write.
QByteArray Ansi(const char* utf8) { return StringToCp1251(QString::fromUtf8(utf8)); }

// Lines are separated by CRLF, with none after the last record. Prices are written with a decimal
// comma (1,5).
TEST_F(ExportFixture, TextOfTheWholeGridHasTitlesAndNoLineEndAfterTheLast) {
  TVAZideRuExportAsText text;
  EXPECT_EQ(Export(text, true), Ansi("Id\tName\tPrice\r\n"
                                     "1\tЯблоко \"зелёное\"\t1,5\r\n"
                                     "2\tГруша;жёлтая\t3\r\n"
                                     "3\tЁж\t4,5"));
}

// The byte count of exactly twice the character count shows that no byte order mark is written.
// 'I' followed by 0 shows the little-endian order.
TEST_F(ExportFixture, UnicodeTextIsUtf16LittleEndianWithoutByteOrderMark) {
  TVAZideRuExportAsUnicodeText text;
  const QByteArray bytes = Export(text, true);
  const String expected = QString::fromUtf8("Id\tName\tPrice\r\n1\tЯблоко \"зелёное\"\t1,5\r\n2\tГруша;жёлтая\t3\r\n3\tЁж\t4,5");
  ASSERT_EQ(bytes.size(), expected.size() * 2);
  EXPECT_EQ(quint8(bytes[0]), 'I');
  EXPECT_EQ(quint8(bytes[1]), 0);
  EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2), expected);
}

// Every field is quoted, numbers included. The inner quotes of "зелёное" are doubled, and the ';'
// inside "Груша;жёлтая" stays in its quoted field.
TEST_F(ExportFixture, CsvQuotesEveryTextAndDoublesInnerQuotes) {
  TVAZideRuExportAsCSV csv;
  EXPECT_EQ(Export(csv, true), Ansi("\"Id\";\"Name\";\"Price\"\r\n"
                                    "\"1\";\"Яблоко \"\"зелёное\"\"\";\"1,5\"\r\n"
                                    "\"2\";\"Груша;жёлтая\";\"3\"\r\n"
                                    "\"3\";\"Ёж\";\"4,5\""));
}

// `before` is built while the global separator is still ';' and keeps it after the change. Finally
// restores ';' so later tests see the default. The new caption also shows quote doubling with ','.
TEST_F(ExportFixture, CsvSeparatorIsTakenWhenTheExporterIsCreated) {
  TVAZideRuExportAsCSV before;
  VAZideRuImpExpCsvSeparator = ',';
  auto restore = Finally([] { VAZideRuImpExpCsvSeparator = ';'; });
  TVAZideRuExportAsCSV after;
  EXPECT_EQ(before.GetSeparator(), ';');
  EXPECT_EQ(after.GetSeparator(), ',');
  Grid->GetColumns()->GetColumn(0)->GetTitle()->SetCaption(QStringLiteral("a \"b\""));
  EXPECT_TRUE(Export(after, true).startsWith(QByteArray("\"a \"\"b\"\"\",\"Name\",\"Price\"\r\n")));
}

// Column index 1 is Name, so record 2 gives just its name, with no title row and no line end.
TEST_F(ExportFixture, CurrentCellIsOnlyItsTextAndThePositionStays) {
  GoToId(2);
  Grid->SetSelectedIndex(1);
  TVAZideRuExportAsText text;
  EXPECT_EQ(Export(text, false), Ansi("Груша;жёлтая"));
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 2);
}

// Count on Id and Sum on Price are taken over the two selected records only: count 2 and sum 1,5 +
// 4,5 = 6. The footer line leaves the Name cell empty. The cursor sits on the unselected record 2
// during the export.
TEST_F(ExportFixture, SelectedRecordsInListOrderWithFooterSumsOfThemOnly) {
  TColumnEh* price = Grid->GetColumns()->GetColumn(2);
  TColumnEh* id = Grid->GetColumns()->GetColumn(0);
  price->GetFooter()->SetValueType(fvtSum);
  id->GetFooter()->SetValueType(fvtCount);
  Grid->SetFooterRowCount(1);
  for (int recordId : {3, 1}) {
    GoToId(recordId);
    Grid->GetBookmarkList()->SetCurrentRowSelected(true);
  }
  ASSERT_EQ(Grid->GetSelection()->GetSelectionType(), gstRecordBookmarks);
  GoToId(2);
  TVAZideRuExportAsText text;
  const QByteArray bytes = Export(text, false);
  // The list keeps bookmark order: record 1 before record 3.
  EXPECT_EQ(bytes, Ansi("Id\tName\tPrice\r\n1\tЯблоко \"зелёное\"\t1,5\r\n3\tЁж\t4,5\r\n2\t\t6"));
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 2) << "the position is restored";
}

// The two corners are column 1 of record 2 and column 2 of record 3. So only Name and Price are
// exported, for records 2 and 3, under their own titles.
TEST_F(ExportFixture, RectangleExportsItsVisibleColumnsAndRowsBetweenTheCorners) {
  Grid->GetSelection()->GetRect()->Select(1, BookmarkOfId(2), false);
  Grid->GetSelection()->GetRect()->Select(2, BookmarkOfId(3), true);
  ASSERT_EQ(Grid->GetSelection()->GetSelectionType(), gstRectangle);
  TVAZideRuExportAsCSV csv;
  EXPECT_EQ(Export(csv, false), Ansi("\"Name\";\"Price\"\r\n\"Груша;жёлтая\";\"3\"\r\n\"Ёж\";\"4,5\""));
}

// An export file written over an earlier one: a full disk or a size limit leaves the earlier file
// whole and raises the system's reason; the export never reports a cut file as written.
TEST_F(GridFixture, AnExportFileHoldsTheEarlierOneOrAllOfTheNewOneAndSaysWhich) {
  // 600 records make the CSV larger than 8192 bytes. The earlier file is a short header followed
  // by 4103 'e' bytes.
  for (const char* name : {"Id", "Name", "Price"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromUtf8(name));
  Attach(MakeGridTable(600));
  TVAZideRuExportAsCSV csv;
  csv.SetVAZideRu(Grid);
  TMemoryStream stream;
  csv.ExportToStream(&stream, true);
  const std::string exported = stream.ToByteArray().toStdString();
  ASSERT_GT(exported.size(), 8192u) << "more than two pages, so that one page free is not enough";
  const std::string earlier = "\"Id\";\"Name\"\r\n" + std::string(4103, 'e');
  const std::string noSpace = SNoSpaceLeft;
  const std::string tooLarge = SystemErrorReason(EFBIG).toStdString();
  // Returns an empty string when the file was written, otherwise the message of the exception
  // ExportToFile raised.
  const FileWriteTest::TWrite save = [&](const std::string& path) {
    try {
      csv.ExportToFile(QFile::decodeName(path.c_str()), true);
      return std::string();
    } catch (const Exception& e) {
      return e.GetMessage().toStdString();
    }
  };
  // Each row stops the write by a full disk or a size limit. A row that cannot be arranged is
  // reported as skipped and passed over. In every other row the process must survive and the
  // earlier bytes must remain.
  for (const FileWriteTest::TRow& row : FileWriteTest::FullDiskAndSizeLimitRows(earlier, exported)) {
    SCOPED_TRACE(row.What);
    const FileWriteTest::TOutcome o = FileWriteTest::RunRow(row, save);
    if (o.Skipped) {
      std::cout << "[  SKIPPED ] " << row.What << ": " << o.SkipWhy << "\n";
      continue;
    }
    EXPECT_FALSE(o.Killed);
    EXPECT_EQ(o.Bytes, earlier) << "the earlier file stays whole";
    // Size-limit stops must report the EFBIG reason, and all other stops the no-space text.
    const bool sizeLimit = row.Stop == FileWriteTest::TStop::SizeLimit || row.Stop == FileWriteTest::TStop::SizeLimitKill;
    EXPECT_NE(o.Reason.find(sizeLimit ? tooLarge : noSpace), std::string::npos) << o.Reason;
  }
  // As a control, an unhindered write over a regular file gives no message and exactly the
  // exported bytes.
  const FileWriteTest::TOutcome plain =
      FileWriteTest::RunRow({"a file", FileWriteTest::TPlace::Regular, FileWriteTest::TStop::None, earlier, exported}, save);
  EXPECT_EQ(plain.Reason, "");
  EXPECT_EQ(plain.Bytes, exported);
}

TEST_F(ExportFixture, ExportToFileIsReadByPythonsCsvModule) {
  if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty()) GTEST_SKIP() << "python3 missing";
  QTemporaryDir dir;
  const String path = dir.filePath(QStringLiteral("out.csv"));
  TVAZideRuExportAsCSV csv;
  csv.SetVAZideRu(Grid);
  csv.ExportToFile(path, true);
  QProcess python;
  // Reads as code page 1251 with ';' as the delimiter. newline='' lets the csv module handle the
  // CRLFs and the quoted fields itself. The rows are written as UTF-8 bytes, so the Cyrillic text
  // does not depend on the console's encoding.
  python.start(QStringLiteral("python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import csv,sys\n"
                               "rows=list(csv.reader(open(sys.argv[1],encoding='cp1251',newline=''),delimiter=';'))\n"
                               "sys.stdout.buffer.write(repr(rows).encode('utf-8'))"),
                path});
  ASSERT_TRUE(python.waitForFinished(30000));
  EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()),
            QString::fromUtf8("[['Id', 'Name', 'Price'], ['1', 'Яблоко \"зелёное\"', '1,5'], "
                              "['2', 'Груша;жёлтая', '3'], ['3', 'Ёж', '4,5']]"));
}

}  // namespace

namespace {

// Fails while writing the second record, as a full disk would.
class TFailingExport : public TVAZideRuExportAsText {
protected:
  // A data cell whose text is "2" is the Id of record 2. Record 1 is therefore written in full and
  // the export throws when it reaches record 2.
  void WriteDataCell(TColumnEh* column, TColCellParamsEh* cellParams) override {
    if (cellParams->Text == QStringLiteral("2")) throw Exception(QStringLiteral("disk full"));
    TVAZideRuExportAsText::WriteDataCell(column, cellParams);
  }
};

// The cursor is on record 3 before the failing export. After the throw, the dataset controls must
// be enabled again and the cursor back on record 3.
TEST_F(ExportFixture, AFailedExportRestoresThePositionAndTheControls) {
  GoToId(3);
  TFailingExport exporter;
  EXPECT_THROW(Export(exporter, true), Exception);
  EXPECT_FALSE(Table->ControlsDisabled());
  EXPECT_EQ(Table->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 3);
}

}  // namespace
