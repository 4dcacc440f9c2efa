// The Copy action through the platform clipboard: five formats in order, each the bytes its
// exporter writes with the terminator the clipboard block carries, and the standard types that
// other programs paste (text/plain, text/rtf, text/csv).
#include "ui/Clipboard.h"

#include "VAZideRuTestSupport.h"
#include "grid/services/VAZideRuImpExp.h"
#include "system/Codec1251.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

namespace {

// Two columns over two records. The first record's Name becomes "Ёж", a text outside ASCII, so the
// cp1251 and Unicode formats differ. The second record keeps the "r2" that MakeGridTable gives it.
struct CopyFixture : GridFixture {
  void SetUp() override {
    GridFixture::SetUp();
    for (const char* name : {"Id", "Name"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromUtf8(name));
    Attach(MakeGridTable(2));
    Table->Edit();
    Table->FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromUtf8("Ёж"));
    Table->Post();
  }
  // Runs the given exporter on the grid into a memory stream and returns its bytes, the reference
  // that each clipboard block is compared with. The all argument is passed as the copy action
  // receives it.
  QByteArray Exported(TVAZideRuExportClass exportClass, bool all) {
    TMemoryStream stream;
    WriteVAZideRuToExportStream(exportClass, Grid, &stream, all);
    return QByteArray(static_cast<const char*>(stream.Memory()), int(stream.GetSize()));
  }
};

TEST_F(CopyFixture, FormatsAreRegisteredInTheirOrder) {
  EXPECT_LT(CF_VCLDBIF(), CF_CSV());
  EXPECT_LT(CF_CSV(), CF_RTF());
  EXPECT_EQ(GetClipboardFormatName(CF_RTF()), QStringLiteral("Rich Text Format"));
  // Registering the same name again returns the existing identifier rather than a new one.
  EXPECT_EQ(RegisterClipboardFormat(QStringLiteral("VCLDBIF")), CF_VCLDBIF());
}

TEST_F(CopyFixture, CopyPlacesTheFiveFormatsWithTheirTerminators) {
  VAZideRu_DoCopyAction(Grid, true);
  TClipboard* clipboard = Clipboard();
  for (TClipboardFormat f : {CF_TEXT, CF_UNICODETEXT, CF_CSV(), CF_RTF(), CF_VCLDBIF()})
    EXPECT_TRUE(clipboard->HasFormat(f)) << f;
  // The text block is the titles row and one row per record, tab-separated and joined by CRLF with
  // none after the last row, encoded in cp1251 and ended by a zero byte.
  EXPECT_EQ(clipboard->GetBuffer(CF_TEXT), StringToCp1251(QString::fromUtf8("Id\tName\r\n1\tЁж\r\n2\tr2")) + '\0');
  EXPECT_EQ(clipboard->GetAsText(), QString::fromUtf8("Id\tName\r\n1\tЁж\r\n2\tr2"));
  // The CSV and RTF blocks carry one zero byte after the exporter's output; the VCLDBIF block
  // carries exactly the exporter's bytes.
  EXPECT_EQ(clipboard->GetBuffer(CF_CSV()), Exported(&VAZideRuExportClass<TVAZideRuExportAsCSV>, true) + '\0');
  EXPECT_EQ(clipboard->GetBuffer(CF_RTF()), Exported(&VAZideRuExportClass<TVAZideRuExportAsRTF>, true) + '\0');
  EXPECT_EQ(clipboard->GetBuffer(CF_VCLDBIF()), Exported(&VAZideRuExportClass<TVAZideRuExportAsVCLDBIF>, true));
  EXPECT_FALSE(Table->ControlsDisabled());
}

TEST_F(CopyFixture, OtherProgramsFindTextRtfAndCsvUnderStandardTypes) {
  VAZideRu_DoCopyAction(Grid, true);
  const QMimeData* content = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->text(), QString::fromUtf8("Id\tName\r\n1\tЁж\r\n2\tr2"));
  EXPECT_TRUE(content->data(QStringLiteral("text/rtf")).startsWith("{\\rtf0\\ansi\\ansicpg1251"));
  // The zero byte that ends the RTF block is not passed on to other programs.
  EXPECT_FALSE(content->data(QStringLiteral("text/rtf")).contains('\0'));
  // The CSV quotes each field and separates the fields with semicolons.
  EXPECT_EQ(QString::fromUtf8(content->data(QStringLiteral("text/csv"))),
            QString::fromUtf8("\"Id\";\"Name\"\r\n\"1\";\"Ёж\"\r\n\"2\";\"r2\""));
}

TEST_F(CopyFixture, EightBitTextAloneIsAlsoPlainText) {
  // Only the cp1251 block is set here, yet the platform clipboard still offers its decoded text
  // without the zero byte.
  Clipboard()->SetBuffer(CF_TEXT, StringToCp1251(QString::fromUtf8("Щ\t1")) + '\0');
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Щ\t1"));
}

TEST_F(CopyFixture, CopyOfTheCurrentCellHoldsItsText) {
  Table->First();
  Grid->SetSelectedIndex(1);
  VAZideRu_DoCopyAction(Grid, false);
  EXPECT_EQ(Clipboard()->GetAsText(), QString::fromUtf8("Ёж"));
}

}  // namespace
