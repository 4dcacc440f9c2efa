// Shim routines of the component library that are not drawing: comparisons, small points,
// object references in variants, hexadecimal byte text, the fixed-step memory stream, which
// field kinds a right-to-left control may mirror, and collections compared by what they store.
#include "grid/base/VeDizVCL.h"

#include "db/DataSource.h"
#include "db/Params.h"
#include "grid/memtable/MemTableEh.h"
#include "system/Exceptions.h"

#include <gtest/gtest.h>

/// A table with a master-source property, an unrelated component property and an event, as the
/// detail datasets of the library publish them (outside the unnamed namespace for its meta-object).
class TDetailTableForShim : public TMemTableEh {
  // The macros give the class a meta-object, produced through the moc include at the end of the
  // file, so the property routines can find MasterSource and Partner by name.
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TDataSource* MasterSource READ GetMasterSource WRITE SetMasterSource)
  Q_PROPERTY(TComponent* Partner READ GetPartner WRITE SetPartner)
public:
  using TMemTableEh::TMemTableEh;
  TDataSource* GetMasterSource() const { return FMaster; }
  void SetMasterSource(TDataSource* value) { FMaster = value; }
  TComponent* GetPartner() const { return FPartner; }
  void SetPartner(TComponent* value) { FPartner = value; }

private:
  TDataSource* FMaster = nullptr;
  TComponent* FPartner = nullptr;
};

namespace {

// The third argument limits the compared length, 0 meaning all: with 3, abcX and abcY match. The
// fourth ignores case, Cyrillic Ё included; the results seen are -1, 0 and 1.
TEST(VeDizVCL, WideStringCompareLengthAndCase) {
  EXPECT_EQ(WideStringCompare(QStringLiteral("abc"), QStringLiteral("ABC"), 0, true), 0);
  EXPECT_NE(WideStringCompare(QStringLiteral("abc"), QStringLiteral("ABC"), 0, false), 0);
  EXPECT_EQ(WideStringCompare(QStringLiteral("abcX"), QStringLiteral("abcY"), 3, false), 0);
  EXPECT_EQ(WideStringCompare(QStringLiteral("abcX"), QStringLiteral("abcY"), 0, false), -1);
  EXPECT_EQ(WideStringCompare(QStringLiteral("б"), QStringLiteral("а"), 0, false), 1);
  EXPECT_EQ(WideStringCompare(QStringLiteral("Ёж"), QStringLiteral("ёж"), 0, true), 0);
}

TEST(VeDizVCL, VarToAnsiStr) {
  EXPECT_EQ(VarToAnsiStr(Null()), String());
  EXPECT_EQ(VarToAnsiStr(Variant(12)), QStringLiteral("12"));
}

TEST(VeDizVCL, SmallPointPacking) {
  // X fills the low 16 bits and Y the high ones, so (1, 2) packs to 0x00020001; negative halves
  // come back sign-extended.
  EXPECT_EQ(SmallPointToInteger(SmallPoint(1, 2)), 0x00020001);
  const TSmallPoint p = LongintToSmallPoint(0x00020001);
  EXPECT_EQ(p.X, 1);
  EXPECT_EQ(p.Y, 2);
  const TSmallPoint n = LongintToSmallPoint(SmallPointToInteger(SmallPoint(-5, -7)));
  EXPECT_EQ(n.X, -5);
  EXPECT_EQ(n.Y, -7);
}

TEST(VeDizVCL, ObjectReferenceKeepsTheFullAddress) {
  TObject obj;
  // The variant keeps the whole pointer, so the same address comes back; Null yields nullptr.
  const Variant v = RefObjectToVariant(&obj);
  EXPECT_EQ(VariantToRefObject(v), &obj);
  EXPECT_EQ(VariantToRefObject(Null()), nullptr);
  Variant dest;
  DataVarCastAsObject(dest, Null());
  EXPECT_TRUE(dest.IsNull());
}

TEST(VeDizVCL, HexToBin) {
  TBytesEh buf;
  // Returns how many bytes were decoded; in 0ag0 the pair ag is not hex, so only 0x0A is decoded.
  EXPECT_EQ(HexToBinEh(QStringLiteral("0aff"), buf, 4), 2);
  ASSERT_EQ(buf.size(), 2);
  EXPECT_EQ(static_cast<unsigned char>(buf[0]), 0x0A);
  EXPECT_EQ(static_cast<unsigned char>(buf[1]), 0xFF);
  EXPECT_EQ(HexToBinEh(QStringLiteral("0ag0"), buf, 4), 1);
  String text;
  // The count is in bytes: 2 of the 3 bytes give four upper-case digits, the third byte dropped.
  BinToHexEh(QByteArray::fromHex("0aff10"), text, 2);
  EXPECT_EQ(text, QStringLiteral("0AFF"));
}

TEST(VeDizVCL, MemoryStreamGrowsInFixedSteps) {
  TMemoryStreamEh s;
  const char byte = 1;
  s.Write(&byte, 1);
  // The first one-byte write already reserves a whole 8192-byte step; 8193 bytes need the next
  // multiple, 16384.
  EXPECT_EQ(s.GetCapacity(), 8192);
  const QByteArray more(8192, 'x');
  s.Write(more.constData(), more.size());
  EXPECT_EQ(s.GetSize(), 8193);
  EXPECT_EQ(s.GetCapacity(), 16384);
}

TEST(VeDizVCL, CharSets) {
  const TSysCharSetEh digits = CharSetEh("0123456789");
  EXPECT_TRUE(CharInSetEh(QLatin1Char('5'), digits));
  EXPECT_FALSE(CharInSetEh(QLatin1Char('a'), digits));
  EXPECT_FALSE(CharInSetEh(QChar(0x0416), digits));
}

TEST(VeDizVCL, MasterDataSetThroughAPublishedSource) {
  TMemTableEh master(nullptr);
  TDataSource source(nullptr);
  source.SetDataSet(&master);
  TDataSource emptySource(nullptr);
  TComponent other(nullptr);
  TDetailTableForShim detail(nullptr);
  auto prop = [&](const char* name) { return *GetPropInfo(&detail, QString::fromLatin1(name)); };
  struct TCase {
    const char* What;
    TDataSource* Master;
    TComponent* Partner;
    const char* Prop;
    TDataSet* Expected;
  } cases[] = {
      {"a source with a dataset", &source, nullptr, "MasterSource", &master},
      {"a source without a dataset", &emptySource, nullptr, "MasterSource", nullptr},
      {"no source", nullptr, nullptr, "MasterSource", nullptr},
      {"a component that is no source", nullptr, &other, "Partner", nullptr},
      {"a source held in a component property", nullptr, &source, "Partner", &master},
      {"a property of no class type", &source, nullptr, "Name", nullptr},
  };
  // Both properties are set on every pass so no value carries over from the previous case.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    detail.SetMasterSource(c.Master);
    detail.SetPartner(c.Partner);
    // A source gives its dataset whichever property holds it, even Partner; an empty source, a
    // non-source component, no value or a property of no class type give nullptr.
    EXPECT_EQ(GetMasterDataSet(&detail, prop(c.Prop)), c.Expected);
  }
  // A null component also yields nullptr, checked here with a real property.
  EXPECT_EQ(GetMasterDataSet(nullptr, prop("MasterSource")), nullptr);
  EXPECT_EQ(GetMasterDataSet(&detail, TPropInfo()), nullptr);  // no property at all: none, no error
}

TEST(VeDizVCL, PropertyListIsSortedWithoutEvents) {
  TDetailTableForShim detail(nullptr);
  // The list comes back sorted by name without regard to case and without events, while
  // GetPropList includes them.
  const std::vector<TPropInfo> list = GetPropListAsArray(&detail, 0);
  ASSERT_FALSE(list.empty());
  std::vector<String> names;
  for (const TPropInfo& p : list) {
    EXPECT_NE(p.Kind, TPropKind::Event) << p.Name.toStdString();
    names.push_back(p.Name);
  }
  for (size_t i = 1; i < names.size(); ++i)
    EXPECT_LE(names[i - 1].compare(names[i], Qt::CaseInsensitive), 0) << names[i].toStdString();
  for (const char* expected : {"MasterSource", "Partner", "Name"})
    EXPECT_NE(std::find(names.begin(), names.end(), QString::fromLatin1(expected)), names.end()) << expected;
  // Events exist on the class but are left out.
  bool hasEvent = false;
  for (const TPropInfo& p : GetPropList(&detail)) hasEvent = hasEvent || p.Kind == TPropKind::Event;
  EXPECT_TRUE(hasEvent);
  // The kinds argument is ignored: 0 and 12345 give lists of the same length.
  EXPECT_EQ(GetPropListAsArray(&detail, 0).size(), GetPropListAsArray(&detail, 12345).size());  // kinds ignored
}

TEST(VeDizVCL, BytesToAndFromStreamsAndText) {
  String text;
  struct THexCase {
    QByteArray Bytes;
    int Count;
    const char* Text;
  } hex[] = {
      {QByteArray::fromHex("0aff10"), 2, "0AFF"},
      {QByteArray::fromHex("0aff10"), 0, ""},
      {QByteArray::fromHex("0aff"), 5, "0AFF"},  // no more digits than there are bytes
      {QByteArray(), 3, ""},
  };
  for (const THexCase& c : hex) {
    // A count above the bytes present is cut to them, so 2 bytes with 5 give 0AFF; count 0 or no
    // bytes give empty text.
    BinToHexEh(c.Bytes, text, c.Count);
    EXPECT_EQ(text, QString::fromLatin1(c.Text)) << c.Count;
  }

  TMemoryStream stream;
  StreamWriteBytes(&stream, QByteArray("\x01\x02\x03", 3));
  // An empty array writes nothing, leaving the size at 3.
  StreamWriteBytes(&stream, QByteArray());
  EXPECT_EQ(stream.GetSize(), 3);
  stream.SetPosition(0);
  TBytesEh read("junk");
  // Reading 5 from 3 remaining bytes resizes the buffer to 5, replacing junk, and leaves zeros
  // after the data.
  StreamReadBytes(&stream, read, 5);  // more than the stream holds
  ASSERT_EQ(read.size(), 5);
  EXPECT_EQ(read.left(3), QByteArray("\x01\x02\x03", 3));
  EXPECT_EQ(read.mid(3), QByteArray(2, '\0'));
  StreamReadBytes(&stream, read, 0);
  EXPECT_TRUE(read.isEmpty());

  EXPECT_EQ(BytesOf(QStringLiteral("Ab")), QByteArray("Ab"));
  // Each character becomes one byte, letters outside ASCII as well, so two letters give two bytes.
  EXPECT_EQ(BytesOf(QStringLiteral("Жё")), QByteArray("\xC6\xB8", 2));  // one byte a letter
}

TEST(VeDizVCL, MemoryStreamStepFollowsHalfMemoryDelta) {
  struct TCase {
    int Half;
    int Written;
    std::int64_t Capacity;
  } cases[] = {{4096, 1, 8192}, {4096, 8192, 8192}, {4096, 8193, 16384}, {100, 1, 200}, {100, 201, 400}};
  // The step is twice HalfMemoryDelta and capacity is the size rounded up to it: half 4096 fits
  // 8192 bytes in 8192 but 8193 needs 16384; half 100 takes 200 for 1 byte and 400 for 201.
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Half << " " << c.Written);
    TMemoryStreamEh s;
    s.HalfMemoryDelta = c.Half;
    const QByteArray bytes(c.Written, 'x');
    s.Write(bytes.constData(), bytes.size());
    EXPECT_EQ(s.GetCapacity(), c.Capacity);
    EXPECT_EQ(QByteArray(static_cast<const char*>(s.Memory()), int(s.GetSize())), bytes);
    // Clear releases the block: capacity drops to 0 and Memory returns null.
    s.Clear();
    EXPECT_EQ(s.GetCapacity(), 0);
    EXPECT_EQ(s.Memory(), nullptr);
  }
}

TEST(VeDizVCL, WideCopyAndTextAtAnAddress) {
  const char16_t source[] = u"Провод";
  char16_t dest[16];
  std::fill(std::begin(dest), std::end(dest), u'#');
  // WStrCopy returns its destination and copies up to and including the terminator: the six
  // letters fill dest[0..5], dest[6] gets the zero and dest[7] keeps its #.
  EXPECT_EQ(WStrCopy(dest, source), dest);
  EXPECT_EQ(String::fromUtf16(dest), QStringLiteral("Провод"));
  EXPECT_EQ(dest[6], u'\0');  // the terminating zero is copied
  EXPECT_EQ(dest[7], u'#');    // and nothing after it
  // IntPtrToString reads a zero-terminated UTF-16 text at the given address; address 0 gives an
  // empty string.
  EXPECT_EQ(IntPtrToString(reinterpret_cast<std::intptr_t>(source)), QStringLiteral("Провод"));
  EXPECT_EQ(IntPtrToString(0), String());
}

TEST(VeDizVCL, FieldAlignmentMirrorsOnlyForTextKinds) {
  TMemTableEh table(nullptr);
  const struct {
    const char* Name;
    TFieldType Type;
    bool Mirrors;
  } kinds[] = {{"string", ftString, true},     {"integer", ftInteger, false}, {"float", ftFloat, false},
               {"currency", ftCurrency, false}, {"date", ftDate, false},       {"date and time", ftDateTime, false},
               {"boolean", ftBoolean, true},    {"memo", ftMemo, true}};
  for (const auto& k : kinds) table.GetFieldDefs()->Add(QString::fromLatin1(k.Name), k.Type, k.Type == ftString ? 20 : 0);
  table.CreateDataSet();
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.Name);
    // Only string, boolean and memo fields may have their alignment mirrored; numbers, currency
    // and dates keep theirs.
    EXPECT_EQ(OkToChangeFieldAlignment(table.FieldByName(QString::fromLatin1(k.Name)), taLeftJustify), k.Mirrors);
  }
  // Without a field, left and right justification may be swapped but centring may not.
  EXPECT_TRUE(OkToChangeFieldAlignment(nullptr, taLeftJustify));
  EXPECT_TRUE(OkToChangeFieldAlignment(nullptr, taRightJustify));
  EXPECT_FALSE(OkToChangeFieldAlignment(nullptr, taCenter)) << "a centred text has nothing to mirror";
}

TEST(VeDizVCL, CollectionsEqualByWhatTheyStore) {
  auto params = [](std::initializer_list<const char*> names) {
    auto p = std::make_unique<TParams>();
    for (const char* n : names) p->CreateParam(ftInteger, QString::fromLatin1(n), ptInput);
    return p;
  };
  // Two collections match when they hold equally many items whose stored properties agree in
  // order; a collection equals itself and two nulls are equal.
  auto ab = params({"A", "B"});
  EXPECT_TRUE(CollectionsEqual(ab.get(), params({"A", "B"}).get()));
  EXPECT_TRUE(CollectionsEqual(ab.get(), ab.get()));
  EXPECT_FALSE(CollectionsEqual(ab.get(), params({"A", "C"}).get())) << "a stored property differs";
  EXPECT_FALSE(CollectionsEqual(ab.get(), params({"B", "A"}).get())) << "the order differs";
  EXPECT_FALSE(CollectionsEqual(ab.get(), params({"A"}).get()));
  auto sized = params({"A", "B"});
  // Only the second item's size differs, and that is enough for a mismatch.
  sized->Items(1)->SetSize(8);
  EXPECT_FALSE(CollectionsEqual(ab.get(), sized.get()));
  EXPECT_TRUE(CollectionsEqual(nullptr, nullptr));
  EXPECT_FALSE(CollectionsEqual(ab.get(), nullptr));
}

}  // namespace

#include "VeDizVCLTest.moc"
