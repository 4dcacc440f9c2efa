// The interchange format: the writer's exact bytes, the reader on what the writer wrote (the
// round trip keeps every typed value), and damaged streams that the reader must refuse.
#include "VAZideRuTestSupport.h"
#include "grid/base/LibConstsEh.h"
#include "grid/services/VAZideRuImpExp.h"

#include <gtest/gtest.h>

namespace {

struct VCLDBIFFixture : GridFixture {
  void Columns(std::initializer_list<const char*> names) {
    for (const char* name : names) Grid->GetColumns()->Add()->SetFieldName(QString::fromUtf8(name));
  }
  // Writes the grid in the interchange format to a memory stream and returns a copy of its bytes.
  QByteArray Export(bool all) {
    TMemoryStream stream;
    TVAZideRuExportAsVCLDBIF exporter;
    exporter.SetVAZideRu(Grid);
    exporter.ExportToStream(&stream, all);
    return QByteArray(static_cast<const char*>(stream.Memory()), int(stream.GetSize()));
  }
};

// Turns a hex literal into raw bytes; any spaces in it are ignored by fromHex.
QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

// Id is set to 5 and Flag stays null. The whole output is compared as hex strings, so a mismatch
// is printed readably.
TEST_F(VCLDBIFFixture, IntegerAndNullCellsByteForByte) {
  Columns({"Id", "Flag"});
  Attach(MakeGridTable(1));
  Table->Edit();
  Table->FieldByName(QStringLiteral("Id"))->SetAsInteger(5);
  Table->Post();
  EXPECT_EQ(Export(true).toHex().toStdString(), (QByteArray("VCLDBIF") + Hex("01020000000100010003050000000200")).toHex().toStdString());
}

TEST_F(VCLDBIFFixture, StringsAndFloatsByteForByte) {
  Columns({"Name", "Price"});
  Attach(MakeGridTable(1));
  Table->Edit();
  Table->FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromUtf8("Ёж"));
  Table->Post();
  // "Ёж" is A8 E6 in code page 1251; 1.5 is 3FF8000000000000.
  EXPECT_EQ(Export(true).mid(16).toHex(' '), Hex("05 02000000 a8e6 04 000000000000f83f 00").toHex(' '));
}

// Three records are written, with a name holding quotes and a comma, and then read back from a
// copy of the bytes. The reader must report four columns, no column names and flag 1 on each
// column.
TEST_F(VCLDBIFFixture, ReaderGetsBackEveryValueTheWriterWrote) {
  Columns({"Id", "Name", "Price", "Flag"});
  Attach(MakeGridTable(3));
  Table->Edit();
  Table->FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromUtf8("Пётр \"Ё\", 1"));
  Table->Post();
  const QByteArray bytes = Export(true);
  TMemoryStream stream;
  stream.WriteBuffer(bytes.constData(), bytes.size());
  stream.SetPosition(0);
  TVCLDBIFReaderEh reader(&stream);
  reader.ReadPrefix();
  ASSERT_EQ(reader.GetColumnCount(), 4);
  EXPECT_FALSE(reader.GetHasColumnNames());
  EXPECT_EQ(reader.GetColumnFlags(), QList<int>({1, 1, 1, 1}));
  QStringList cells;
  // GetLastValue holds the value read last and ReadValue moves on. The first value is therefore
  // already loaded when ReadPrefix returns, and the loop ends once the end tag has been read.
  while (!reader.GetEndOfData()) {
    const Variant& v = reader.GetLastValue();
    cells.append(v.IsNull() ? QStringLiteral("<null>") : VarTypeAsText(v.VarType()) + QLatin1Char(':') + VarToStr(v));
    reader.ReadValue();
  }
  // Each value comes back with its own variant type: Integer, UnicodeString, Double, and null for
  // the empty Flag column.
  EXPECT_EQ(cells.join(QLatin1Char('|')),
            QString::fromUtf8("Integer:1|UnicodeString:Пётр \"Ё\", 1|Double:1,5|<null>|"
                              "Integer:2|UnicodeString:r2|Double:3|<null>|"
                              "Integer:3|UnicodeString:r3|Double:4,5|<null>"));
}

// Tags above 7 are unassigned values without payload; the cells after them read as written.
TEST(VCLDBIFReader, ATagAboveSevenIsAnUnassignedValue) {
  const QByteArray bytes = QByteArray("VCLDBIF") + Hex("010100000001000208ff030500000009050100000041") + Hex("00");
  TMemoryStream stream;
  stream.WriteBuffer(bytes.constData(), bytes.size());
  stream.SetPosition(0);
  TVCLDBIFReaderEh reader(&stream);
  reader.ReadPrefix();
  QStringList cells;
  while (!reader.GetEndOfData()) {
    const Variant& v = reader.GetLastValue();
    // IsNull is tested before IsEmpty so that a null and an unassigned value are told apart.
    cells.append(v.IsNull() ? QStringLiteral("<null>") : v.IsEmpty() ? QStringLiteral("<unassigned>") : VarToStr(v));
    reader.ReadValue();
  }
  EXPECT_EQ(cells, (QStringList{"<null>", "<unassigned>", "<unassigned>", "5", "<unassigned>", "A"}));
}

// Each damaged stream must be refused with the same message naming ReadPrefix, even when ReadValue
// raises it. The number of values read before the error shows where the refusal happened. A cut
// inside the first value is refused by ReadPrefix itself, since ReadPrefix already reads that
// value.
TEST(VCLDBIFReader, RefusesDamagedStreams) {
  const QByteArray good = QByteArray("VCLDBIF") + Hex("01020000000100010003050000000200");
  struct TCase {
    const char* Name;
    QByteArray Bytes;
    int ValuesBeforeError;  // -1: the prefix itself is refused
  } cases[] = {
      {"lower-case signature", QByteArray("vcldbif") + good.mid(7), -1},
      {"short prefix", good.left(11), -1},
      {"column count past the data", QByteArray("VCLDBIF") + Hex("01ffffff7f0100"), -1},
      {"negative column count", QByteArray("VCLDBIF") + Hex("01ffffffff00"), -1},
      {"header without its end", QByteArray("VCLDBIF") + Hex("01010000000141"), -1},
      {"cut inside the first value", good.left(good.size() - 4), -1},
      {"cut before the end tag", good.left(good.size() - 1), 2},
      {"string longer than the data", QByteArray("VCLDBIF") + Hex("010100000001000500001000414243"), -1},
      {"odd wide length", QByteArray("VCLDBIF") + Hex("01010000000100070300000041004200"), -1},
      {"no end tag", QByteArray("VCLDBIF") + Hex("010100000001000302000000"), 1},
  };
  const String message =
      QStringLiteral("TVAZideRuImportAsVCLDBIF.ReadPrefix: ") + LoadResStringEh(_SInvalidVCLDBIFFormatEh);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryStream stream;
    stream.WriteBuffer(c.Bytes.constData(), c.Bytes.size());
    stream.SetPosition(0);
    TVCLDBIFReaderEh reader(&stream);
    int values = -1;
    try {
      reader.ReadPrefix();
      values = 0;
      // The cap of ten reads keeps a reader that never reaches the end from looping forever.
      // Getting through the loop without an exception is a failure.
      for (int i = 0; i < 10 && !reader.GetEndOfData(); ++i) {
        ++values;
        reader.ReadValue();
      }
      ADD_FAILURE() << "no format error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.GetMessage(), message);
      EXPECT_EQ(values, c.ValuesBeforeError);
    }
  }
}

}  // namespace
