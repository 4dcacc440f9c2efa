// The property filer: the interceptor registry (nearest ancestor, re-registration), the form
// placement interceptor's scaling, and path-addressed properties of a root and its children
// written and read back, nested objects and collection items included.
#include "ExceptionTestSupport.h"
#include "classes/Streams.h"
#include "db/DataSource.h"
#include "grid/base/PropFilerEh.h"
#include "grid/memtable/MemTableEh.h"
#include "system/ScopeGuard.h"

#include <gtest/gtest.h>

namespace {

// Two distinct types give MakeInterceptorEh two different instantiations, so the lookups below can
// tell which one the registry returned.
class TFirstInterceptor : public TStoragePropertyInterceptor {
public:
  using TStoragePropertyInterceptor::TStoragePropertyInterceptor;
};
class TSecondInterceptor : public TStoragePropertyInterceptor {
public:
  using TStoragePropertyInterceptor::TStoragePropertyInterceptor;
};

TEST(PropFiler, InterceptorRegistryPrefersTheNearestRegisteredAncestor) {
  // The unit registers the form interceptor at start-up.
  EXPECT_EQ(GetInterceptorForTarget(&TForm::staticMetaObject), &MakeInterceptorEh<TFormStoragePropertyInterceptor>);
  // No class on TDataSource's ancestry has an interceptor registered, so the lookup yields null.
  EXPECT_EQ(GetInterceptorForTarget(&TDataSource::staticMetaObject), nullptr);

  RegisterReadPropertyInterceptor(&TDataSet::staticMetaObject, &MakeInterceptorEh<TFirstInterceptor>);
  RegisterReadPropertyInterceptor(&TDataSet::staticMetaObject, &MakeInterceptorEh<TSecondInterceptor>);
  EXPECT_EQ(GetInterceptorForTarget(&TMemTableEh::staticMetaObject), &MakeInterceptorEh<TSecondInterceptor>)
      << "registering a class again replaces its interceptor";
  // The test expects this entry, the nearer one to TMemTableEh, to win over TDataSet's.
  RegisterReadPropertyInterceptor(&TCustomMemTableEh::staticMetaObject, &MakeInterceptorEh<TFirstInterceptor>);
  EXPECT_EQ(GetInterceptorForTarget(&TMemTableEh::staticMetaObject), &MakeInterceptorEh<TFirstInterceptor>);
  // The registry is global state. Both entries are removed, and the last check confirms
  // TMemTableEh has no interceptor again for later tests.
  UnregisterReadPropertyInterceptor(&TCustomMemTableEh::staticMetaObject, &MakeInterceptorEh<TFirstInterceptor>);
  UnregisterReadPropertyInterceptor(&TDataSet::staticMetaObject, &MakeInterceptorEh<TSecondInterceptor>);
  EXPECT_EQ(GetInterceptorForTarget(&TMemTableEh::staticMetaObject), nullptr);
}

TEST(PropFiler, FormPlacementIsScaledToTheScreensResolution) {
  TForm form(nullptr);
  struct TCase {
    int StoredPpi;
    int Left;
    int ExpectedLeft;
  };
  // The screen here has 96 pixels per inch; a resolution of 0 or less is taken as the screen's.
  const TCase cases[] = {{96, 100, 100}, {80, 100, 120}, {120, 125, 100}, {0, 100, 100}, {-5, 100, 100}};
  // Stored coordinates are scaled by 96 divided by the stored resolution. Left 100 at 80 becomes
  // 100 × 96 / 80 = 120, and left 125 at 120 becomes 100.
  for (const TCase& c : cases) {
    // Each case uses a fresh interceptor on the same form, so each Readed sets the form's left
    // anew.
    TFormStoragePropertyInterceptor interceptor(&form);
    interceptor.SetPixelsPerInch(c.StoredPpi);
    interceptor.SetLeft(c.Left);
    interceptor.SetTop(10);
    interceptor.SetWidth(300);
    interceptor.SetHeight(200);
    // Readed is the step that applies the stored values to the form; the setters alone are not
    // checked.
    interceptor.Readed();
    EXPECT_EQ(form.GetLeft(), c.ExpectedLeft) << c.StoredPpi;
  }
  // The form starts centred before the stored placement is read.
  form.SetPosition(poScreenCenter);
  TFormStoragePropertyInterceptor interceptor(&form);
  interceptor.SetPixelsPerInch(96);
  interceptor.SetLeft(40);
  interceptor.Readed();
  EXPECT_EQ(form.GetPosition(), poDesigned) << "a stored position holds instead of centring";
}

// Source and destination roots are built alike. Paths name children by "mt" and "ds", so the
// reader finds a child only if the destination has one with that name. The table starts with two
// index definitions, ix0 on A and ix1 on B, which serve as items 0 and 1.
struct TFilerRoot {
  TComponent Root{nullptr};
  TMemTableEh* Table;
  TDataSource* Source;
  // Passing false leaves Source null and the root without a "ds" child.
  explicit TFilerRoot(bool withSource = true) {
    Root.SetName(QStringLiteral("Root"));
    Table = new TMemTableEh(&Root);
    Table->SetName(QStringLiteral("mt"));
    Table->GetIndexDefs()->Add(QStringLiteral("ix0"), QStringLiteral("A"), {});
    Table->GetIndexDefs()->Add(QStringLiteral("ix1"), QStringLiteral("B"), {});
    Source = withSource ? new TDataSource(&Root) : nullptr;
    if (Source) Source->SetName(QStringLiteral("ds"));
  }
};

// Writes the listed paths into a memory stream and returns the bytes. A path is a child's name,
// "<P>", then a property path in which "<Item n>" picks a collection item and "<ForAllItems>"
// picks each item.
QByteArray Write(TComponent* root, const QStringList& paths) {
  TMemoryStream stream;
  {
    // The writer lives in its own block, so it is destroyed before the stream's bytes are taken.
    TPropWriterEh writer(&stream);
    TStringList list;
    list.AddStrings(paths);
    writer.WriteOwnerProperties(root, &list);
  }
  return stream.ToByteArray();
}

TEST(PropFiler, PathsOfTheRootAndItsChildrenRoundTrip) {
  TFilerRoot source;
  source.Table->SetReadOnly(true);
  source.Table->SetSortOrder(QStringLiteral("A DESC"));
  source.Table->GetTreeList()->SetKeyFieldName(QStringLiteral("K"));
  source.Table->GetIndexDefs()->Items(0)->SetFields(QStringLiteral("A;C"));
  source.Table->GetIndexDefs()->Items(1)->SetFields(QStringLiteral("B;C"));
  source.Source->SetAutoEdit(false);
  // The paths cover a plain property, a nested object's property and a collection item's property
  // on mt, plus one property on ds.
  const QByteArray bytes = Write(&source.Root, {"mt.<P>.ReadOnly", "mt.<P>.SortOrder", "mt.<P>.TreeList.KeyFieldName",
                                                "mt.<P>.IndexDefs.<Item 1>.Fields", "ds.<P>.AutoEdit"});

  TFilerRoot dest;
  TMemoryStream stream;
  // The bytes are copied into a new stream, which is rewound to 0 before the reader starts.
  stream.Write(bytes.constData(), bytes.size());
  stream.SetPosition(0);
  TPropReaderEh reader(&stream);
  reader.ReadOwnerProperties(&dest.Root);
  // On failure, the message lists every property the reader skipped.
  EXPECT_TRUE(reader.SkippedProperties().isEmpty()) << reader.SkippedProperties().join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(dest.Table->GetReadOnly());
  EXPECT_EQ(dest.Table->GetSortOrder(), QStringLiteral("A DESC"));
  EXPECT_EQ(dest.Table->GetTreeList()->GetKeyFieldName(), QStringLiteral("K"));
  EXPECT_EQ(dest.Table->GetIndexDefs()->Items(0)->GetFields(), QStringLiteral("A")) << "only item 1 was listed";
  EXPECT_EQ(dest.Table->GetIndexDefs()->Items(1)->GetFields(), QStringLiteral("B;C"));
  EXPECT_FALSE(dest.Source->GetAutoEdit());
}

TEST(PropFiler, AllItemsOfACollection) {
  TFilerRoot source;
  source.Table->GetIndexDefs()->Items(0)->SetFields(QStringLiteral("X"));
  source.Table->GetIndexDefs()->Items(1)->SetFields(QStringLiteral("Y"));
  // One "<ForAllItems>" path writes Fields for both items: X for item 0 and Y for item 1.
  const QByteArray bytes = Write(&source.Root, {"mt.<P>.IndexDefs.<ForAllItems>.Fields"});
  TFilerRoot dest;
  TMemoryStream stream;
  stream.Write(bytes.constData(), bytes.size());
  stream.SetPosition(0);
  TPropReaderEh reader(&stream);
  reader.ReadOwnerProperties(&dest.Root);
  EXPECT_EQ(dest.Table->GetIndexDefs()->Items(0)->GetFields(), QStringLiteral("X"));
  EXPECT_EQ(dest.Table->GetIndexDefs()->Items(1)->GetFields(), QStringLiteral("Y"));
}

TEST(PropFiler, UnknownChildrenAndPropertiesAreSkippedAndListed) {
  TFilerRoot source;
  source.Table->SetReadOnly(true);
  source.Source->SetAutoEdit(false);
  // The ds path comes first, so the test shows that skipping it does not stop mt.ReadOnly from
  // being read.
  const QByteArray bytes = Write(&source.Root, {"ds.<P>.AutoEdit", "mt.<P>.ReadOnly"});
  TFilerRoot dest(false);  // has no "ds"
  TMemoryStream stream;
  stream.Write(bytes.constData(), bytes.size());
  stream.SetPosition(0);
  TPropReaderEh reader(&stream);
  reader.ReadOwnerProperties(&dest.Root);
  EXPECT_TRUE(dest.Table->GetReadOnly()) << "reading goes on after the unknown child";
  ASSERT_EQ(reader.SkippedProperties().size(), 1);
  // Only the unknown child's property is listed, prefixed with "Error reading" and its path.
  EXPECT_TRUE(reader.SkippedProperties().front().startsWith(QStringLiteral("Error reading ds.AutoEdit")));
}

// A value the reader cannot take (an enumeration name it does not know) loses that property only:
// it is listed once, and the properties after it are read. With IsRaiseReadErrorEh it raises,
// named once.
TEST(PropFiler, AnUnknownValueLosesOnlyItsOwnProperty) {
  TFilerRoot source;
  source.Table->SetMasterDetailSide(mdsOnProviderEh);
  source.Table->SetReadOnly(true);
  source.Table->GetIndexDefs()->Items(1)->SetFields(QStringLiteral("B;C"));
  source.Source->SetAutoEdit(false);
  QByteArray bytes = Write(&source.Root, {"mt.<P>.MasterDetailSide", "mt.<P>.ReadOnly",
                                          "mt.<P>.IndexDefs.<Item 1>.Fields", "ds.<P>.AutoEdit"});
  const int at = int(bytes.indexOf("mdsOnProviderEh"));
  ASSERT_GE(at, 0);
  // "mdsOnNowhereEh_" is the same 15 bytes as the stored name, so nothing else in the stream
  // moves; only the value becomes one the reader does not know.
  bytes.replace(at, 15, "mdsOnNowhereEh_");

  const String expected = QStringLiteral("Error reading mt.MasterDetailSide: ");
  // The same bytes are read twice: once with errors listed, once with them raised.
  for (bool raise : {false, true}) {
    IsRaiseReadErrorEh = raise;
    // The flag is global. Finally resets it even when an ASSERT leaves the loop early, so later
    // tests read with it off.
    auto reset = Finally([] { IsRaiseReadErrorEh = false; });
    TFilerRoot dest;
    TMemoryStream stream;
    stream.Write(bytes.constData(), bytes.size());
    stream.SetPosition(0);
    TPropReaderEh reader(&stream);
    // MessageOf gives "<no exception>" when the call does not throw, as the listing branch
    // expects.
    const String message = MessageOf([&] { reader.ReadOwnerProperties(&dest.Root); });
    if (raise) {
      EXPECT_TRUE(message.startsWith(expected)) << message.toStdString();
      EXPECT_EQ(message.count(QStringLiteral("Error reading")), 1) << message.toStdString();
      continue;
    }
    EXPECT_EQ(message, QStringLiteral("<no exception>"));
    ASSERT_EQ(reader.SkippedProperties().size(), 1) << reader.SkippedProperties().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reader.SkippedProperties().front().startsWith(expected));
    EXPECT_EQ(reader.SkippedProperties().front().count(QStringLiteral("Error reading")), 1);
    // The lost property keeps the value a fresh table starts with.
    EXPECT_EQ(dest.Table->GetMasterDetailSide(), mdsOnSelfEh);
    EXPECT_TRUE(dest.Table->GetReadOnly()) << "the properties after it are read";
    EXPECT_EQ(dest.Table->GetIndexDefs()->Items(1)->GetFields(), QStringLiteral("B;C"));
    EXPECT_FALSE(dest.Source->GetAutoEdit());
  }
}

// A stored path the reader cannot follow (an unknown object on the way, a collection item the
// collection does not have, an unknown last property) loses that property only, named with its
// reason, and the properties after it are read.
TEST(PropFiler, APathTheReaderCannotFollowLosesOnlyItsOwnProperty) {
  struct TCase {
    const char* From;
    const char* To;
    const char* Skipped;
  };
  // The stored text spells item 1 as "__Item1". Each case renames one part, keeping its length: an
  // unknown object on the way, item 7 of a two-item collection, or an unknown last property.
  const TCase cases[] = {
      {"IndexDefs.__Item1", "IndexDefz.__Item1",
       "Error reading mt.IndexDefz.__Item1.Fields: Property IndexDefz does not exist"},
      {"IndexDefs.__Item1", "IndexDefs.__Item7", "Error reading mt.IndexDefs.__Item7.Fields: Invalid property path"},
      {"SortOrder", "SortOrdex", "Error reading mt.SortOrdex: Property SortOrdex does not exist"},
  };
  TFilerRoot source;
  source.Table->SetSortOrder(QStringLiteral("A DESC"));
  source.Table->SetReadOnly(true);
  source.Table->GetIndexDefs()->Items(1)->SetFields(QStringLiteral("B;C"));
  source.Source->SetAutoEdit(false);
  // SortOrder and the item path are written before ReadOnly and ds.AutoEdit, so the bad path
  // always comes before the properties checked after it.
  const QByteArray bytes = Write(
      &source.Root, {"mt.<P>.SortOrder", "mt.<P>.IndexDefs.<Item 1>.Fields", "mt.<P>.ReadOnly", "ds.<P>.AutoEdit"});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.To);
    QByteArray changed = bytes;
    const int at = int(changed.indexOf(c.From));
    ASSERT_GE(at, 0);
    // indexOf finds the first occurrence, so only that one is rewritten.
    changed.replace(at, int(qstrlen(c.From)), c.To);
    TFilerRoot dest;
    TMemoryStream stream;
    stream.Write(changed.constData(), changed.size());
    stream.SetPosition(0);
    TPropReaderEh reader(&stream);
    reader.ReadOwnerProperties(&dest.Root);
    // The skip list must hold exactly one entry, with the full stored path and the reason.
    EXPECT_EQ(reader.SkippedProperties(), QStringList{QString::fromUtf8(c.Skipped)});
    EXPECT_TRUE(dest.Table->GetReadOnly()) << "the properties after it are read";
    EXPECT_FALSE(dest.Source->GetAutoEdit());
  }
}

TEST(PropFiler, WriterErrors) {
  TFilerRoot source;
  // A path with no dot and a path starting with a dot both yield an empty component name.
  EXPECT_EQ(MessageOf([&] { Write(&source.Root, {"NoDot"}); }), QStringLiteral("Component name is empty."));
  EXPECT_EQ(MessageOf([&] { Write(&source.Root, {".<P>.X"}); }), QStringLiteral("Component name is empty."));
  EXPECT_EQ(MessageOf([&] { Write(&source.Root, {"mt.<P>.NoSuchProperty"}); }),
            QStringLiteral("Invalide property name: NoSuchProperty"));
  // ReadOnly is not a collection, so an item step after it makes the path invalid.
  EXPECT_EQ(MessageOf([&] { Write(&source.Root, {"mt.<P>.ReadOnly.<Item 0>"}); }),
            QStringLiteral("Invalid property path"));
}

}  // namespace
