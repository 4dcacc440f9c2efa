// The spreadsheet export: its records byte for byte, and the file read by python3-xlrd with
// numbers as numbers and Cyrillic texts intact.
#include "VAZideRuTestSupport.h"
#include "grid/services/VAZideRuImpExp.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Two columns titled "A" and "B". Each test attaches its own table.
struct XLSFixture : GridFixture {
  void SetUp() override {
    GridFixture::SetUp();
    for (const char* name : {"Id", "Name"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromUtf8(name));
    Grid->GetColumns()->GetColumn(0)->GetTitle()->SetCaption(QStringLiteral("A"));
    Grid->GetColumns()->GetColumn(1)->GetTitle()->SetCaption(QStringLiteral("B"));
  }
  // Overwrites the current record's Id and Name and posts them.
  void SetRecord(int id, const String& name) {
    Table->Edit();
    Table->FieldByName(QStringLiteral("Id"))->SetAsInteger(id);
    Table->FieldByName(QStringLiteral("Name"))->SetAsString(name);
    Table->Post();
  }
  QByteArray Export(bool all) {
    TMemoryStream stream;
    TVAZideRuExportAsXLS exporter;
    exporter.SetVAZideRu(Grid);
    exporter.ExportToStream(&stream, all);
    return QByteArray(static_cast<const char*>(stream.Memory()), int(stream.GetSize()));
  }
};

// The bytes every export starts with, and the record that closes it.
const char* kBeginning = "0908 0800 0000 1000 0000 0000 4200 0200 e304";
const char* kEnd = "0a00 0000";

// One overload turns real bytes into lowercase hex. The other strips the spaces from a spaced hex
// literal, so both sides compare as plain hex strings.
std::string Hex(const QByteArray& bytes) { return bytes.toHex().toStdString(); }
std::string Hex(const QString& spaced) { return spaced.simplified().remove(QLatin1Char(' ')).toStdString(); }

// The titles fill row 0 and the record fills row 1. The integer goes into an RK record and the
// text into a label record of its own length.
TEST_F(XLSFixture, TitlesIntegerAndTextCellsByteForByte) {
  Attach(MakeGridTable(1));
  SetRecord(7, QStringLiteral("ab"));
  const QString expected = QString::fromLatin1(kBeginning) +
                           " 0402 0900 0000 0000 0000 0100 41"  // (0,0) "A"
                           " 0402 0900 0000 0100 0000 0100 42"  // (0,1) "B"
                           " 7e02 0a00 0100 0000 0000 1e000000"  // (1,0) RK 7*4+2 = 30
                           " 0402 0a00 0100 0100 0000 0200 6162 " +  // (1,1) "ab"
                           QString::fromLatin1(kEnd);
  EXPECT_EQ(Hex(Export(true)), Hex(expected));
}

// With titles switched off, the first record lands on row 0. Its cleared Id must become a blank
// cell, and the count footer over three records (row 3) a NUMBER holding 3.0.
TEST_F(XLSFixture, NullIsBlankAndFooterCountIsAFloat) {
  Attach(MakeGridTable(3));
  Grid->GetColumns()->GetColumn(0)->GetFooter()->SetValueType(fvtCount);
  Grid->SetFooterRowCount(1);
  Grid->SetOptions(Grid->GetOptions() - TDBGridOptions{dgTitles});
  Table->First();
  Table->Edit();
  Table->FieldByName(QStringLiteral("Id"))->Clear();
  Table->Post();
  const QByteArray bytes = Export(true);
  EXPECT_TRUE(bytes.contains(QByteArray::fromHex("0102 0600 0000 0000 1700"))) << "blank (0,0)";
  // (3,0): 3.0 as a NUMBER record.
  EXPECT_TRUE(bytes.contains(QByteArray::fromHex("0302 0e00 0300 0000 0000 0000000000000840")));
}

// Column index 1 is Name. The current record's name alone is written at row 0, column 0, with no
// title row.
TEST_F(XLSFixture, CurrentCellIsOneCellAtTheOrigin) {
  Attach(MakeGridTable(2));
  Grid->SetSelectedIndex(1);
  const QString expected = QString::fromLatin1(kBeginning) + " 0402 0a00 0000 0000 0000 0200 7231 " + QString::fromLatin1(kEnd);
  EXPECT_EQ(Hex(Export(false)), Hex(expected));
}

// The 300-character caption is cut to 255 characters.
TEST_F(XLSFixture, LongTextsAreCutAtTheLabelLimit) {
  Attach(MakeGridTable(1));
  Grid->GetColumns()->GetColumn(0)->GetTitle()->SetCaption(QString(300, QLatin1Char('x')));
  const QByteArray bytes = Export(true);
  const QByteArray head = QByteArray::fromHex("0402 0701 0000 0000 0000 ff00");  // length 255 + 8, text 255
  const int at = int(bytes.indexOf(head));
  ASSERT_GE(at, 0);
  // The byte right after the 255 'x' bytes is 0x04, the first byte of the next record. So nothing
  // else of the cut text is written.
  EXPECT_EQ(bytes.mid(at + head.size(), 256), QByteArray(255, 'x') + char(0x04)) << "the next record follows";
}

// Price is added after attaching, and record 1 gets Id 7 and a Cyrillic name. xlrd returns every
// number, Id included, as a float, and the text must come back unchanged.
TEST_F(XLSFixture, FileIsReadByXlrd) {
  if (!QFile::exists(QStringLiteral("/usr/bin/python3"))) GTEST_SKIP() << "python3 missing";
  Attach(MakeGridTable(2));
  Grid->GetColumns()->Add()->SetFieldName(QStringLiteral("Price"));
  Table->First();
  SetRecord(7, QString::fromUtf8("Щука Ёлкина"));
  QTemporaryDir dir;
  const String path = dir.filePath(QStringLiteral("t.xls"));
  TVAZideRuExportAsXLS exporter;
  exporter.SetVAZideRu(Grid);
  exporter.ExportToFile(path, true);
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sys,xlrd\n"
                               "s=xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                               "rows=[[s.cell_value(r,c) for c in range(s.ncols)] for r in range(s.nrows)]\n"
                               "sys.stdout.buffer.write(repr(rows).encode('utf-8'))"),
                path});
  ASSERT_TRUE(python.waitForFinished(30000));
  EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()),
            QString::fromUtf8("[['A', 'B', 'Price'], [7.0, 'Щука Ёлкина', 1.5], [2.0, 'r2', 3.0]]"))
      << python.readAllStandardError().toStdString();
}

}  // namespace
