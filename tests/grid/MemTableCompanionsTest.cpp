// Companions of the in-memory table: blob streams over memo and blob fields, the sorted value
// list, object-reference fields, and the tree settings' search and row moving in tree mode.
#include "ExceptionTestSupport.h"
#include "db/DBErrors.h"
#include "grid/memtable/MemTableEh.h"

#include <gtest/gtest.h>

namespace {

// Sets up a memo field M and a blob field B, then appends and posts one record with both values
// still Null. Every test starts in browse state on that record.
struct TBlobTable {
  TMemTableEh T{nullptr};
  TBlobTable() {
    T.GetFieldDefs()->Add(QStringLiteral("M"), ftMemo);
    T.GetFieldDefs()->Add(QStringLiteral("B"), ftBlob);
    T.CreateDataSet();
    T.Append();
    T.Post();
  }
  TField* M() { return T.FieldByName(QStringLiteral("M")); }
  TField* B() { return T.FieldByName(QStringLiteral("B")); }
  // Sizes the buffer from the stream's GetSize and fills it with a single Read. The unique_ptr
  // frees the stream when it returns.
  QByteArray ReadAll(TField* f) {
    std::unique_ptr<TStream> s(T.CreateBlobStream(f, bmRead));
    QByteArray bytes(static_cast<int>(s->GetSize()), '\0');
    s->Read(bytes.data(), bytes.size());
    return bytes;
  }
};

TEST(MemBlobStream, ReadingANullBlobGivesAnEmptyUnmodifiedStream) {
  TBlobTable b;
  // The cast shows that the memory table hands out its own stream type. GetModified can only be
  // checked on that type.
  auto* s = static_cast<TMemBlobStreamEh*>(b.T.CreateBlobStream(b.M(), bmRead));
  EXPECT_EQ(s->GetSize(), 0);
  EXPECT_FALSE(s->GetModified());
  // Freeing a read stream writes nothing back, so the field is still Null afterwards.
  delete s;
  EXPECT_TRUE(b.M()->IsNull());
}

TEST(MemBlobStream, WritingNeedsEditStateAndAWritableField) {
  TBlobTable b;
  // The record was posted in the constructor, so the table is in browse state and even a plain
  // write stream is refused.
  EXPECT_EQ(MessageOf([&] { delete b.T.CreateBlobStream(b.M(), bmWrite); }),
            QStringLiteral("Dataset not in edit or insert mode"));
  b.T.Edit();
  b.M()->SetReadOnly(true);
  // Once in edit state, a read-only field refuses a read-write stream as well, not only a write
  // stream.
  EXPECT_EQ(MessageOf([&] { delete b.T.CreateBlobStream(b.M(), bmReadWrite); }),
            QStringLiteral("Field 'M' cannot be modified"));
  b.T.Cancel();
}

TEST(MemBlobStream, WrittenTextAndBytesKeepTheFieldsKind) {
  TBlobTable b;
  b.T.Edit();
  {
    std::unique_ptr<TStream> s(b.T.CreateBlobStream(b.M(), bmWrite));
    // The memo stream takes UTF-8 bytes, and GetAsString gives the same text back after Post.
    const QByteArray text = QStringLiteral("Привет").toUtf8();
    s->Write(text.constData(), text.size());
  }
  {
    std::unique_ptr<TStream> s(b.T.CreateBlobStream(b.B(), bmWrite));
    // The zero byte in the middle is why the expected QByteArray below is built with an explicit
    // length of 3. A plain C string would stop at the zero.
    const char bytes[] = {1, 0, 2};
    s->Write(bytes, 3);
  }
  b.T.Post();
  EXPECT_EQ(b.M()->GetAsString(), QStringLiteral("Привет"));
  EXPECT_EQ(b.ReadAll(b.B()), QByteArray("\x01\x00\x02", 3));

  // Growing the byte blob appends and keeps it bytes.
  b.T.Edit();
  {
    std::unique_ptr<TStream> s(b.T.CreateBlobStream(b.B(), bmReadWrite));
    // Seeking to the end makes the write append: 3 stored bytes plus 2 written give the 5
    // expected.
    s->Seek(0, soEnd);
    const char more[] = {3, 4};
    s->Write(more, 2);
  }
  b.T.Post();
  EXPECT_EQ(b.ReadAll(b.B()), QByteArray("\x01\x00\x02\x03\x04", 5));

  // A write stream freed without a write still empties the value.
  b.T.Edit();
  delete b.T.CreateBlobStream(b.M(), bmWrite);
  b.T.Post();
  EXPECT_EQ(b.M()->GetAsString(), String());
}

// A buffer's blob reads as its value (an empty text for Null), and a blob is stored only into the
// buffer being written: a row read meanwhile keeps its own.
TEST(MemBlobStream, BlobDataIsReadFromAnyBufferAndStoredOnlyIntoTheWrittenOne) {
  TBlobTable b;
  b.T.Edit();
  b.M()->SetAsString(QStringLiteral("первая"));
  b.T.Post();
  b.T.Append();
  b.T.Post();
  b.T.Edit();
  TRecBuf* written = nullptr;
  // Fills written with the buffer of the row being edited, which is the second record just
  // appended.
  ASSERT_TRUE(b.T.GetActiveRecBuf(written, true));
  const Variant empty = b.T.GetBlobData(b.M(), written);
  EXPECT_FALSE(empty.IsNull());
  EXPECT_EQ(empty.ToString(), String());
  // No row is exposed until InstantReadEnter(0) makes record 0's buffer the instant one.
  EXPECT_EQ(b.T.GetInstantBuffer(), TRecordBuffer()) << "no row is read instantly";
  b.T.InstantReadEnter(0);
  TRecBuf* first = b.T.BufferToRecBuf(b.T.GetInstantBuffer());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first, written);
  EXPECT_EQ(b.T.GetBlobData(b.M(), first).ToString(), QStringLiteral("первая"));
  // Writing into the instant-read buffer reaches neither the edited row nor record 0: after the
  // second row is posted, First still reads "первая".
  b.T.SetBlobData(b.M(), first, Variant(QStringLiteral("чужая")));
  b.T.InstantReadLeave();
  EXPECT_TRUE(b.M()->IsNull()) << "the row read meanwhile is not the one written";
  b.T.SetBlobData(b.M(), written, Variant(QStringLiteral("вторая")));
  b.T.Post();
  EXPECT_EQ(b.M()->GetAsString(), QStringLiteral("вторая"));
  b.T.First();
  EXPECT_EQ(b.M()->GetAsString(), QStringLiteral("первая"));
}

TEST(MemBlobStream, GrowingAByteArrayKeepsItAByteArray) {
  TMemTableEh t(nullptr);
  // The field is a byte array of size 16 holding two bytes. After the stream appends a third byte,
  // the value must stay an array.
  t.GetFieldDefs()->Add(QStringLiteral("V"), ftVarBytes, 16);
  t.CreateDataSet();
  t.Append();
  t.FieldByName(QStringLiteral("V"))->SetAsVariant(BytesToVarArray(QByteArray("\x05\x06", 2)));
  t.Post();
  t.Edit();
  {
    std::unique_ptr<TStream> s(t.CreateBlobStream(t.FieldByName(QStringLiteral("V")), bmReadWrite));
    s->Seek(0, soEnd);
    s->Write("\x07", 1);
  }
  t.Post();
  const Variant v = t.FieldByName(QStringLiteral("V"))->GetAsVariant();
  ASSERT_TRUE(v.IsArray());
  EXPECT_EQ(VarArrayToBytes(v), QByteArray("\x05\x06\x07", 3));
}

TEST(MemBlobStream, CommitReportsWhatStoringRaises) {
  TMemTableEh t(nullptr);
  t.GetFieldDefs()->Add(QStringLiteral("F"), ftFmtMemo);
  t.CreateDataSet();
  t.Append();
  // A formatted memo is accepted when the stream is written, but storing it on Commit raises the
  // error checked below.
  auto* s = static_cast<TMemBlobStreamEh*>(t.CreateBlobStream(t.FieldByName(QStringLiteral("F")), bmWrite));
  s->Write("x", 1);
  EXPECT_EQ(MessageOf([&] { s->Commit(); }), QStringLiteral("SUsupportedFieldType"));
  EXPECT_NO_THROW(delete s);  // the destructor hands the same failure to the exception handler
  // Leaves the insert state that Append opened, so the record is never posted.
  t.Cancel();
}

TEST(SortedVarlist, KeepsValuesOrderedWhateverTheCallerAsks) {
  TSortedVarlistEh list;
  int index = -1;
  // On an empty list the search fails and returns 0, the place where the value would go.
  EXPECT_FALSE(list.FindValueIndex(5, index));
  EXPECT_EQ(index, 0);
  list.Add(new TSortedVarItemEh(3));
  list.Add(new TSortedVarItemEh(1));
  list.Insert(0, new TSortedVarItemEh(9));  // greater than all: goes to the end
  list.Add(new TSortedVarItemEh(Null()));
  ASSERT_EQ(list.GetCount(), 4);
  // Null sorts before every number, so the stored order is Null, 1, 3, 9.
  EXPECT_TRUE(list.Items(0)->Value.IsNull());
  EXPECT_EQ(list.Items(1)->Value.ToInteger(), 1);
  EXPECT_EQ(list.Items(3)->Value.ToInteger(), 9);
  EXPECT_TRUE(list.VarInList(3));
  EXPECT_FALSE(list.VarInList(4));
  EXPECT_TRUE(list.FindValueIndex(9, index));
  EXPECT_EQ(index, 3);
  // An array value cannot be compared with the stored scalars, so the search raises instead of
  // answering false.
  EXPECT_EQ(MessageOf([&] {
              list.VarInList(VarArrayOf({1, 2}));
            }),
            QStringLiteral("TSortedVarlistEh.FindKeyValueIndex: values is not comparable."));
}

TEST(RefObjectField, NeedsADataSet) {
  TRefObjectField f(nullptr);
  f.SetFieldName(QStringLiteral("Obj"));
  // A reference field looks up its value through its dataset, so without one GetValue raises.
  EXPECT_EQ(MessageOf([&] { f.GetValue(); }), QStringLiteral("Field 'Obj' has no dataset"));
  TMemTableEh t(nullptr);
  // GetFieldClass returns a factory that takes an owner. For ftUnknown the factory builds a
  // reference field.
  std::unique_ptr<TField> made(t.GetFieldClass(ftUnknown)(nullptr));
  EXPECT_NE(dynamic_cast<TRefObjectField*>(made.get()), nullptr);
}

// A reference has no size of its own: any size is taken where other fields refuse a negative one.
TEST(RefObjectField, TakesAnySize) {
  TRefObjectField ref(nullptr);
  TIntegerField number(nullptr);
  for (const int size : {0, 16, -1}) {
    ref.SetSize(size);
    EXPECT_EQ(ref.GetSize(), size);
  }
  EXPECT_EQ(MessageOf([&] { number.SetSize(-1); }), QStringLiteral("Invalid field size"));
  // The refused size leaves the integer field at its default of 0.
  EXPECT_EQ(number.GetSize(), 0);
}

struct TTreeTable {
  TMemTableEh T{nullptr};
  TTreeTable() {
    T.GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
    T.GetFieldDefs()->Add(QStringLiteral("Parent"), ftInteger);
    T.GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
    T.CreateDataSet();
    T.GetTreeList()->SetKeyFieldName(QStringLiteral("Id"));
    T.GetTreeList()->SetRefParentFieldName(QStringLiteral("Parent"));
    // Nodes start expanded, so appended children show as rows until FullCollapse hides them.
    T.GetTreeList()->SetDefaultNodeExpanded(true);
    T.GetTreeList()->SetActive(true);
  }
  void Append(int id, const Variant& parent, const char* name) {
    T.Append();
    T.FieldByName(QStringLiteral("Id"))->SetAsVariant(Variant(id));
    // A Null parent makes the row a root.
    T.FieldByName(QStringLiteral("Parent"))->SetAsVariant(parent);
    T.FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromLatin1(name));
    T.Post();
  }
  // Walks only the visible rows from First to Eof, so children of collapsed nodes are left out.
  // The cursor ends past the last row.
  String Rows() {
    String out;
    for (T.First(); !T.Eof(); T.Next()) out += T.FieldByName(QStringLiteral("Id"))->GetAsString() + QLatin1Char(' ');
    return out.trimmed();
  }
};

TEST(TreeListSettings, LocateExpandsTheFoundNodeAndItsAncestors) {
  TTreeTable d;
  EXPECT_FALSE(d.T.GetTreeList()->Locate(QStringLiteral("Name"), QStringLiteral("x"), {}));
  d.Append(1, Null(), "root");
  d.Append(2, 1, "middle");
  d.Append(3, 2, "abcdef");
  d.Append(4, Null(), "other");
  d.T.GetTreeList()->FullCollapse();
  EXPECT_EQ(d.Rows(), QStringLiteral("1 4"));
  // An exact search for "abc" misses "abcdef". A partial search for "ABC" still misses until case
  // is ignored as well.
  EXPECT_FALSE(d.T.GetTreeList()->Locate(QStringLiteral("Name"), QStringLiteral("abc"), {}));
  EXPECT_FALSE(d.T.GetTreeList()->Locate(QStringLiteral("Name"), QStringLiteral("ABC"), {loPartialKey}));
  ASSERT_TRUE(
      d.T.GetTreeList()->Locate(QStringLiteral("Name"), QStringLiteral("ABC"), {loPartialKey, loCaseInsensitive}));
  EXPECT_EQ(d.T.FieldByName(QStringLiteral("Id"))->GetAsInteger(), 3);
  // Finding record 3 expanded both of its ancestors, 1 and 2, so all four rows are visible again.
  EXPECT_EQ(d.Rows(), QStringLiteral("1 2 3 4"));
}

// The has-children flag of the current row: a tree row's node carries it; a row without a node
// keeps it in its buffer, where the interface (which asks the node only) does not see it.
TEST(TreeListSettings, HasChildrenIsTheNodesOrElseTheBuffersOwn) {
  TTreeTable d;
  d.Append(1, Null(), "a");
  d.Append(2, 1, "b");
  ASSERT_TRUE(d.T.Locate(QStringLiteral("Id"), 2, {}));
  ASSERT_NE(d.T.GetTreeNode(), nullptr);
  EXPECT_FALSE(d.T.GetTreeNodeHasChildren());
  // On a tree row the flag is stored on the node, so both getters below report it.
  d.T.SetTreeNodeHasChildren(true);
  EXPECT_TRUE(d.T.GetTreeNodeHasChildren());
  EXPECT_TRUE(d.T.GetTreeNodeHasChields());

  TBlobTable plain;
  // The blob table has no tree, so its current row has no node.
  ASSERT_EQ(plain.T.GetTreeNode(), nullptr);
  EXPECT_FALSE(plain.T.GetTreeNodeHasChildren());
  plain.T.SetTreeNodeHasChildren(true);
  EXPECT_TRUE(plain.T.GetTreeNodeHasChildren());
  EXPECT_FALSE(plain.T.GetTreeNodeHasChields()) << "without a node the interface answers False";
}

TEST(TreeListSettings, DroppingARowUnderANodeMakesItAChildOrASibling) {
  TTreeTable d;
  d.Append(1, Null(), "a");
  d.Append(2, 1, "b");
  d.Append(3, 1, "c");
  d.Append(4, Null(), "d");
  ASSERT_EQ(d.Rows(), QStringLiteral("1 2 3 4"));
  // Row 3 (record 4) dropped onto row 2 (record 3) at level 2: a sibling of 2 and 3.
  EXPECT_TRUE(d.T.MoveRecord(3, 2, 2, true));
  // The same drop with false as the last argument carries out the move. Record 4 ends up under
  // root 1.
  EXPECT_TRUE(d.T.MoveRecord(3, 2, 2, false));
  ASSERT_TRUE(d.T.Locate(QStringLiteral("Id"), 4, {}));
  EXPECT_EQ(d.T.FieldByName(QStringLiteral("Parent"))->GetAsInteger(), 1);
  // Record 1 dropped under its own child would make a loop: refused by the check.
  EXPECT_FALSE(d.T.MoveRecord(0, 2, 3, true));
}

TEST(TreeListSettings, ExpandingHandlersSeeTheNodesRowAndMayRefuse) {
  TTreeTable d;
  d.Append(1, Null(), "a");
  d.Append(2, 1, "b");
  d.Append(3, Null(), "c");
  d.Append(4, 3, "d");
  d.T.GetTreeList()->FullCollapse();
  // After collapsing, row 0 is record 1 and row 1 is record 3.
  ASSERT_EQ(d.Rows(), QStringLiteral("1 3"));
  QStringList seen;
  d.T.OnTreeNodeExpanding = [&](TCustomMemTableEh* t, int recNo, bool& allow) {
    seen << QStringLiteral("%1:%2").arg(recNo).arg(t->FieldByName(QStringLiteral("Name"))->GetAsString());
    // The name is read through the table passed to the handler, so it is the expanded node's row,
    // not the cursor's. Only "c" is refused.
    allow = t->FieldByName(QStringLiteral("Name"))->GetAsString() != QLatin1String("c");
  };
  d.T.First();  // the cursor stays on record 1 while record 3's row is asked about
  // Both calls return -1 whether the handler allows the expansion or not. The expected list below
  // shows the two calls in order.
  EXPECT_EQ(d.T.IMemTableSetTreeNodeExpanded(1, true), -1);
  EXPECT_EQ(d.T.IMemTableSetTreeNodeExpanded(0, true), -1);
  EXPECT_EQ(seen, (QStringList{"2:c", "1:a"}));
  // Record 1 expanded to show 2, while record 3's refusal kept 4 hidden.
  EXPECT_EQ(d.Rows(), QStringLiteral("1 2 3")) << "record 3 stayed collapsed";

  bool asked = false;
  d.T.OnRecordsViewCheckMoveNode = [&](TCustomMemTableEh*, TMemRecViewEh*, TMemRecViewEh*, int, bool& accept) {
    asked = true;
    // Rejecting the move in this handler makes MoveRecord return false and leaves the tree
    // unchanged, as the row list shows.
    accept = false;
  };
  EXPECT_FALSE(d.T.MoveRecord(2, 1, 2, false));
  EXPECT_TRUE(asked);
  EXPECT_EQ(d.Rows(), QStringLiteral("1 2 3"));
}

}  // namespace
