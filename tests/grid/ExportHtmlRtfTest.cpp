// The HTML and RTF exports: their exact markup for a small grid, and the documents read by
// outside readers (Python's html.parser, tidy, unrtf) with their Cyrillic texts intact.
#include "VAZideRuTestSupport.h"
#include "grid/services/VAZideRuImpExp.h"
#include "system/Codec1251.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds a two-column grid named gPrices over a two-row table; the first row's Name holds
// characters that both HTML and RTF must escape, the second an empty Name, and the second column
// carries a Cyrillic title so that the code-page handling shows in both formats.
struct HtmlRtfFixture : GridFixture {
  void SetUp() override {
    GridFixture::SetUp();
    Grid->SetName(QStringLiteral("gPrices"));
    for (const char* name : {"Id", "Name"}) Grid->GetColumns()->Add()->SetFieldName(QString::fromUtf8(name));
    Attach(MakeGridTable(2));
    SetName(1, "a<b & {c}");
    SetName(2, "");
    Grid->GetColumns()->GetColumn(0)->SetWidth(64);
    Grid->GetColumns()->GetColumn(1)->SetWidth(100);
    Grid->GetColumns()->GetColumn(1)->GetTitle()->SetCaption(QString::fromUtf8("Имя"));
  }
  void SetName(int id, const char* name) {
    // An ASSERT inside this void helper returns only from the helper, so SetUp carries on after a
    // failed Locate and the test reports the failure.
    ASSERT_TRUE(Table->Locate(QStringLiteral("Id"), Variant(id), {}));
    Table->Edit();
    Table->FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromUtf8(name));
    Table->Post();
  }
  // Returns the whole exported document as raw bytes, copied out of the memory stream, so the
  // tests compare exact markup rather than decoded text.
  QByteArray Export(TVAZideRuExport& exporter) {
    TMemoryStream stream;
    exporter.SetVAZideRu(Grid);
    exporter.ExportToStream(&stream, true);
    return QByteArray(static_cast<const char*>(stream.Memory()), int(stream.GetSize()));
  }
  /// Runs a program on the exported bytes written to a file; its standard output as UTF-8.
  String RunOn(const QByteArray& bytes, const String& program, QStringList arguments) {
    // The directory and its file are removed when the function returns, which is only after the
    // program has finished or the wait has timed out.
    QTemporaryDir dir;
    const String path = dir.filePath(QStringLiteral("export"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    arguments.append(path);
    QProcess process;
    process.start(program, arguments);
    // An EXPECT rather than an ASSERT: a timeout is reported, and whatever output has arrived so
    // far is still returned to the caller.
    EXPECT_TRUE(process.waitForFinished(30000));
    return QString::fromUtf8(process.readAllStandardOutput());
  }
};

TEST_F(HtmlRtfFixture, HtmlDocumentByteForByte) {
  TVAZideRuExportAsHTML html;
  const char* font = "<FONT STYLE=\"font-family: MS Sans Serif; font-size: 8pt; color: #000000\">";
  // The document declares windows-1251, so the expected text is converted to that code page before
  // comparing; each %1 becomes the font tag that wraps every cell's text.
  const QByteArray expected = StringToCp1251(QString::fromUtf8(
      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\r\n<html>\r\n<head>\r\n"
      "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1251\">\r\n"
      "<title>\r\ngPrices\r\n</title>\r\n</head>\r\n<body>\r\n"
      "<table BORDER=1 CELLSPACING=0 CELLPADDING=2 BGCOLOR=#F0F0F0>\r\n\r\n"
      "<TR>\r\n  <TD WIDTH=64 ALIGN=\"LEFT\">%1Id</FONT></TD>\r\n"
      "  <TD WIDTH=100 ALIGN=\"LEFT\">%1Имя</FONT></TD>\r\n</TR>\r\n"
      "<TR>\r\n  <TD WIDTH=64 ALIGN=\"RIGHT\" BGCOLOR=#FFFFFF>%11</FONT></TD>\r\n"
      "  <TD WIDTH=100 ALIGN=\"LEFT\" BGCOLOR=#FFFFFF>%1a&lt;b &amp; {c}</FONT></TD>\r\n</TR>\r\n"
      "<TR>\r\n  <TD WIDTH=64 ALIGN=\"RIGHT\" BGCOLOR=#FFFFFF>%12</FONT></TD>\r\n"
      "  <TD WIDTH=100 ALIGN=\"LEFT\" BGCOLOR=#FFFFFF>%1&nbsp;</FONT></TD>\r\n</TR>\r\n"
      "</table>\r\n</body>\r\n</html>\r\n").replace(QStringLiteral("%1"), QString::fromUtf8(font)));
  EXPECT_EQ(Export(html), expected);
}

TEST_F(HtmlRtfFixture, HtmlTableLineFollowsLinesFlatnessAndColours) {
  // With both line options removed and the grid flat, the table line drops to BORDER=0 and
  // CELLPADDING=1, down from 1 and 2; the fixed colour becomes the table's background.
  Grid->SetOptions(Grid->GetOptions() - TDBGridOptions{dgColLines, dgRowLines});
  Grid->SetFlat(true);
  Grid->SetFixedColor(clRed);
  Grid->GetColumns()->GetColumn(1)->SetColor(clRed);
  TVAZideRuExportAsHTML html;
  const QByteArray bytes = Export(html);
  EXPECT_TRUE(bytes.contains("<table BORDER=0 CELLSPACING=0 CELLPADDING=1 BGCOLOR=#FF0000>\r\n"));
  EXPECT_TRUE(bytes.contains("<TD WIDTH=100 ALIGN=\"LEFT\" BGCOLOR=#FF0000>"));
}

TEST_F(HtmlRtfFixture, HtmlIsReadByHtmlParserAndTidy) {
  TVAZideRuExportAsHTML html;
  const QByteArray bytes = Export(html);
  // The test is skipped, not failed, on machines without python3.
  if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty()) GTEST_SKIP() << "python3 missing";
  // The reader takes the code page from the document's own declaration.
  const String cells = RunOn(bytes, QStringLiteral("python3"),
                             {QStringLiteral("-c"),
                              QStringLiteral("import sys,re\nfrom html.parser import HTMLParser\n"
                                             "raw=open(sys.argv[1],'rb').read()\n"
                                             "cs=re.search(rb'charset=([-\\w]+)',raw).group(1).decode()\n"
                                             "rows=[]\nintd=[False]\n"
                                             "class P(HTMLParser):\n"
                                             "  def handle_starttag(s,t,a):\n"
                                             "    if t=='tr': rows.append([])\n"
                                             "    if t=='td': rows[-1].append(''); intd[0]=True\n"
                                             "  def handle_endtag(s,t):\n"
                                             "    if t=='td': intd[0]=False\n"
                                             "  def handle_data(s,d):\n"
                                             "    if intd[0]: rows[-1][-1]+=d\n"
                                             "p=P(convert_charrefs=True); p.feed(raw.decode(cs)); p.close()\n"
                                             "sys.stdout.buffer.write(repr(rows).encode('utf-8'))")});
  // The empty Name comes back as a non-breaking space, because the export writes &nbsp; for an
  // empty cell, and the escaped text comes back unescaped.
  EXPECT_EQ(cells, QString::fromUtf8("[['Id', 'Имя'], ['1', 'a<b & {c}'], ['2', '\\xa0']]"));
  // This skip comes after the parser check, which has already run and passed by this point.
  if (QStandardPaths::findExecutable(QStringLiteral("tidy")).isEmpty()) GTEST_SKIP() << "tidy missing";
  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("t.html")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  file.close();
  QProcess tidy;
  // -e reports only warnings and errors, and -raw passes the code-page bytes through unchanged.
  tidy.start(QStringLiteral("tidy"), {QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("-raw"), file.fileName()});
  ASSERT_TRUE(tidy.waitForFinished(30000));
  // tidy exits with 1 when it finds only warnings and with 2 when it finds errors, so warnings are
  // allowed here.
  EXPECT_LT(tidy.exitCode(), 2) << "tidy found errors: " << tidy.readAllStandardError().toStdString();
}

TEST_F(HtmlRtfFixture, RtfHeadTablesAndTitleRow) {
  TVAZideRuExportAsRTF rtf;
  const QByteArray bytes = Export(rtf);
  // Every cell gets the same four single-line borders in colour 0.
  const char* edges = "\\clbrdrl\\brdrs\\brdrcf0\r\n\\clbrdrt\\brdrs\\brdrcf0\r\n"
                      "\\clbrdrb\\brdrs\\brdrcf0\r\n\\clbrdrr\\brdrs\\brdrcf0\r\n";
  // The cellx values are cumulative right edges at 15 per pixel: 64 × 15 = 960 for Id, then (64 +
  // 100) × 15 = 2460 for the second column.
  const QByteArray head = QByteArray(
      "{\\rtf0\\ansi\\ansicpg1251\r\n"
      "{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;\\red240\\green240\\blue240;}\r\n"
      "{\\fonttbl\\f0\\fnil MS Sans Serif;}\r\n"
      "\\trowd\\trgaph40\r\n") + edges + "\\clshdng10000\\clcfpat2\\cellx960\r\n" + edges +
      "\\clshdng10000\\clcfpat2\\cellx2460\r\n{\\trrh0\r\n"
      "\\pard\\intbl{\\ql\\sb24\\sa24\\fs16\\f0\\cf0\\cb2 Id\\cell}\r\n"
      "\\pard\\intbl{\\ql\\sb24\\sa24\\fs16\\f0\\cf0\\cb2 \\'c8\\'ec\\'ff\\cell}\r\n"
      "\\pard\\intbl\\row}\r\n";
  // On failure this prints the expected head's length plus 40 bytes, so the point where the two
  // differ is visible.
  EXPECT_TRUE(bytes.startsWith(head)) << bytes.left(head.size() + 40).toStdString();
  EXPECT_TRUE(bytes.contains("\\cb1 a<b & \\{c\\}\\cell}"));
  EXPECT_TRUE(bytes.endsWith("\\pard\\intbl\\row}\r\n}"));
}

// Entries 0 to 2 are always present; red, used by both columns, is appended once as entry 3, and
// the first column's cell refers to it by that index.
TEST_F(HtmlRtfFixture, RtfColourTableAddsEachNewColourOnce) {
  Grid->GetColumns()->GetColumn(0)->SetColor(clRed);
  Grid->GetColumns()->GetColumn(1)->SetColor(clRed);
  TVAZideRuExportAsRTF rtf;
  const QByteArray bytes = Export(rtf);
  EXPECT_TRUE(bytes.contains("{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;\\red240\\green240\\blue240;"
                             "\\red255\\green0\\blue0;}"));
  EXPECT_TRUE(bytes.contains("\\clcfpat3\\cellx960"));
}

TEST_F(HtmlRtfFixture, RtfIsReadByUnrtfWithItsCyrillicTexts) {
  if (QStandardPaths::findExecutable(QStringLiteral("unrtf")).isEmpty()) GTEST_SKIP() << "unrtf missing";
  TVAZideRuExportAsRTF rtf;
  String out = RunOn(Export(rtf), QStringLiteral("unrtf"), {QStringLiteral("--html")});
  EXPECT_TRUE(out.contains(QStringLiteral("&#1048;&#1084;&#1103;"))) << out.toStdString();  // Имя
  // The braces that RTF writes escaped come back plain once unrtf has read the document.
  EXPECT_TRUE(out.contains(QStringLiteral("{c}"))) << out.toStdString();
}

}  // namespace
