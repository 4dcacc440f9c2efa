// The footer-sum producer over an in-memory table: sums, averages and counts through edit,
// post, cancel, insert, delete (also a delete that fails), filtering, the taking over and giving
// back of the dataset's handlers, overflow, and the library's message texts.
#include "grid/datagrid/DBSumLst.h"

#include "grid/base/LibConstsEh.h"
#include "grid/memtable/MemTableEh.h"
#include "system/Exceptions.h"
#include "system/Format.h"

#include <gtest/gtest.h>

namespace {

// Builds a table with Id counting up from 1 and a float V from the given values, Null allowed. It
// is left on the first record, so a sum pass starts from record 1.
std::unique_ptr<TMemTableEh> MakeTable(const std::vector<Variant>& values) {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("V"), ftFloat);
  t->CreateDataSet();
  int id = 1;
  for (const Variant& v : values) {
    t->Append();
    t->FieldByName(QStringLiteral("Id"))->SetAsInteger(id++);
    t->FieldByName(QStringLiteral("V"))->SetAsVariant(v);
    t->Post();
  }
  t->First();
  return t;
}

struct SumFixture : ::testing::Test {
  std::unique_ptr<TMemTableEh> T;
  // The sum list under test. It has no owner, so the fixture's lifetime governs it.
  TDBSumList List{nullptr};
  // In order: the sum of V, the average of V, a count with no field name, and a count of V.
  TDBSum *Sum = nullptr, *Avg = nullptr, *CountAll = nullptr, *CountV = nullptr;

  // The sums are defined before the dataset is attached, so attaching runs the first pass over the
  // records already there.
  void Open(const std::vector<Variant>& values) {
    T = MakeTable(values);
    TDBSumCollection* c = List.GetSumCollection();
    Sum = c->Add();
    Sum->SetFieldName(QStringLiteral("V"));
    Avg = c->Add();
    Avg->SetGroupOperation(goAvg);
    Avg->SetFieldName(QStringLiteral("V"));
    CountAll = c->Add();
    // Without a field name every record is counted; CountV below counts only records whose V is
    // not null.
    CountAll->SetGroupOperation(goCount);
    CountV = c->Add();
    CountV->SetGroupOperation(goCount);
    CountV->SetFieldName(QStringLiteral("V"));
    List.SetDataSet(T.get());
  }
  // Detaches the list from T before the fixture's members are destroyed.
  void TearDown() override { List.SetDataSet(nullptr); }
  static double D(Currency c) { return c.ToDouble(); }
  // Edits one record by number and posts it, the path that moves totals by the difference.
  void SetV(int recNo, const Variant& v) {
    T->SetRecNo(recNo);
    T->Edit();
    T->FieldByName(QStringLiteral("V"))->SetAsVariant(v);
    T->Post();
  }
};

TEST_F(SumFixture, OnePassGivesSumAverageAndCounts) {
  Open({Variant(2.0), Null(), Variant(4.0)});
  EXPECT_EQ(D(Sum->GetResultValue()), 6.0);
  EXPECT_EQ(D(Avg->GetResultValue()), 3.0);  // the null is not counted
  // Raw is the scaled integer with four decimal places, so a count of 3 is 30000.
  EXPECT_EQ(CountAll->GetResultValue().Raw(), 3 * 10000);
  EXPECT_EQ(D(CountV->GetResultValue()), 2.0);
  EXPECT_EQ(T->GetRecNo(), 1) << "the pass returns to the record it started from";
}

TEST_F(SumFixture, EditPostMovesTheTotalsByTheDifferenceAndCancelChangesNothing) {
  Open({Variant(10.0), Variant(1.0)});
  // Changing 10 to 15 adds the difference of 5: the total goes from 11 to 16.
  SetV(1, Variant(15.0));
  EXPECT_EQ(D(Sum->GetResultValue()), 16.0);
  T->SetRecNo(2);
  T->Edit();
  T->FieldByName(QStringLiteral("V"))->SetAsFloat(100.0);
  // Cancel discards the 100, so nothing is added.
  T->Cancel();
  EXPECT_EQ(D(Sum->GetResultValue()), 16.0);
}

TEST_F(SumFixture, AverageFollowsNullsGoingAndComing) {
  Open({Variant(2.0), Null(), Variant(4.0)});
  // Null → 6 adds a value and a non-null: a sum of 12 over 3 values gives 4.
  SetV(2, Variant(6.0));
  EXPECT_EQ(D(Avg->GetResultValue()), 4.0);
  EXPECT_EQ(D(CountV->GetResultValue()), 3.0);
  // After every V is set to null, the non-null count reaches zero.
  SetV(1, Null());
  SetV(2, Null());
  SetV(3, Null());
  EXPECT_EQ(D(Avg->GetResultValue()), 0.0) << "no value: 0, never a division by zero";
  EXPECT_EQ(Avg->GetNonNullCount(), 0);
}

TEST_F(SumFixture, InsertCountsTheNewRecordOnceWithItsValue) {
  Open({Variant(1.0)});
  T->Append();
  T->FieldByName(QStringLiteral("Id"))->SetAsInteger(9);
  T->FieldByName(QStringLiteral("V"))->SetAsFloat(1.23456);
  T->Post();
  // 1 + 1.2346 = 2.2346, which is raw 22346.
  EXPECT_EQ(Sum->GetResultValue().Raw(), 22346) << "1.23456 is added as 1.2346";
  EXPECT_EQ(D(CountAll->GetResultValue()), 2.0);
  EXPECT_EQ(D(CountV->GetResultValue()), 2.0);
}

TEST_F(SumFixture, DeleteTakesTheRecordAwayAndANullLeavesTheSum) {
  Open({Variant(3.0), Null(), Variant(5.0)});
  T->SetRecNo(2);
  // Deleting the null record keeps the sum at 8 and the non-null count at 2, but lowers the record
  // count.
  T->Delete();
  EXPECT_EQ(D(Sum->GetResultValue()), 8.0);
  EXPECT_EQ(Avg->GetNonNullCount(), 2);
  EXPECT_EQ(D(CountAll->GetResultValue()), 2.0);
  T->SetRecNo(1);
  // Removing the 3 leaves 5, as both the sum and the average over one value.
  T->Delete();
  EXPECT_EQ(D(Sum->GetResultValue()), 5.0);
  EXPECT_EQ(D(Avg->GetResultValue()), 5.0);
}

TEST_F(SumFixture, ADeleteThatFailsLeavesTheTotals) {
  Open({Variant(3.0), Variant(5.0)});
  T->SetRecNo(1);
  // An EAbort from BeforeScroll makes Delete fail; record 1 stays, and the totals must stay 8 and
  // 2.
  T->BeforeScroll = [](TDataSet*) { throw EAbort(); };
  EXPECT_THROW(T->Delete(), EAbort);
  T->BeforeScroll = nullptr;
  EXPECT_EQ(D(Sum->GetResultValue()), 8.0);
  EXPECT_EQ(D(CountAll->GetResultValue()), 2.0);
  T->SetRecNo(2);
  T->Delete();
  EXPECT_EQ(D(Sum->GetResultValue()), 3.0);
}

TEST_F(SumFixture, FilterChangeRecalculatesAtTheNextScrollOnly) {
  Open({Variant(1.0), Variant(2.0), Variant(3.0)});
  int passes = 0;
  // Counts full recalculations.
  List.SetOnRecalcAll([&](TObject*) { passes++; });
  T->SetFilter(QStringLiteral("V > 1"));
  T->SetFiltered(true);
  // The filter leaves 2 and 3: one pass gives a sum of 5.
  T->First();
  EXPECT_EQ(passes, 1);
  EXPECT_EQ(D(Sum->GetResultValue()), 5.0);
  T->Next();
  EXPECT_EQ(passes, 1) << "a scroll without a filter change does not recalculate";
  // Turning the filter off is another filter change, so the next First recalculates to 6.
  T->SetFiltered(false);
  T->First();
  EXPECT_EQ(D(Sum->GetResultValue()), 6.0);
}

TEST_F(SumFixture, ApplicationHandlersAreChainedAndGivenBack) {
  // The application's AfterPost is set before the list attaches, so the list must call it along
  // with its own handling.
  T = MakeTable({Variant(1.0)});
  int posts = 0;
  T->AfterPost = [&](TDataSet*) { posts++; };
  TDBSum* s = List.GetSumCollection()->Add();
  s->SetFieldName(QStringLiteral("V"));
  List.SetDataSet(T.get());
  SetV(1, Variant(2.0));
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(D(s->GetResultValue()), 2.0);
  // Deactivating unhooks the list, and its results then read 0.
  List.SetActive(false);
  SetV(1, Variant(3.0));
  EXPECT_EQ(posts, 2) << "the application's handler is back";
  EXPECT_EQ(D(s->GetResultValue()), 0.0);
}

TEST_F(SumFixture, AHandlerInstalledAfterTheTakeOverStaysWhenTheProducerLetsGo) {
  T = MakeTable({Variant(1.0)});
  List.GetSumCollection()->Add()->SetFieldName(QStringLiteral("V"));
  List.SetDataSet(T.get());
  int mine = 0;
  // Set after the list took over, this replaces the handler the list installed.
  T->AfterPost = [&](TDataSet*) { mine++; };
  // Deactivating must not put the old handler back over this one.
  List.SetActive(false);
  SetV(1, Variant(2.0));
  EXPECT_EQ(mine, 1) << "the producer gives back only a handler the dataset still holds from it";
}

TEST_F(SumFixture, CurrencyOverflowRaisesInsteadOfWrapping) {
  Open({Variant(5.0e14), Variant(1.0e14)});
  // 5e14 fits a currency value; a total of 1e15 does not.
  EXPECT_THROW(SetV(2, Variant(5.0e14)), EOverflow);
  // 6e14 is the total from before the refused post.
  EXPECT_EQ(D(Sum->GetResultValue()), 6.0e14) << "the total did not wrap";
}

TEST_F(SumFixture, EmptyCollectionNeverMovesTheDataset) {
  T = MakeTable({Variant(1.0), Variant(2.0)});
  // Record 2 is current, so any move made by attaching would show as a scroll or a changed RecNo.
  T->SetRecNo(2);
  int scrolls = 0;
  T->AfterScroll = [&](TDataSet*) { scrolls++; };
  List.SetDataSet(T.get());
  EXPECT_EQ(scrolls, 0);
  EXPECT_EQ(T->GetRecNo(), 2);
}

TEST_F(SumFixture, LoadingOwnerOnlyStoresUntilLoaded) {
  T = MakeTable({Variant(4.0)});
  TDBSumList l(nullptr);
  // While csLoading is set, SetDataSet only stores the dataset.
  l.IncludeState(csLoading);
  l.GetSumCollection()->Add()->SetFieldName(QStringLiteral("V"));
  l.SetDataSet(T.get());
  EXPECT_FALSE(l.GetProducer()->GetHooked());
  l.ExcludeState(csLoading);
  // Loaded, called after the state is cleared, hooks the producer and computes 4.
  l.CallLoaded();
  EXPECT_TRUE(l.GetProducer()->GetHooked());
  EXPECT_EQ(l.GetSumCollection()->GetItem(0)->GetResultValue().ToDouble(), 4.0);
  l.SetDataSet(nullptr);
}

TEST(DBSumCollection, FindsByOperationAndNameIgnoringCase) {
  TDBSumListProducer p(nullptr);
  TDBSum* a = p.GetSumCollection()->Add();
  a->SetFieldName(QStringLiteral("Price"));
  TDBSum* b = p.GetSumCollection()->Add();
  b->SetGroupOperation(goAvg);
  b->SetFieldName(QStringLiteral("Price"));
  // Field names match regardless of case, and the operation must match too: there is no count of
  // Price.
  EXPECT_EQ(p.GetSumCollection()->GetSumByOpAndFName(goAvg, QStringLiteral("PRICE")), b);
  EXPECT_EQ(p.GetSumCollection()->GetSumByOpAndFName(goSum, QStringLiteral("price")), a);
  EXPECT_EQ(p.GetSumCollection()->GetSumByOpAndFName(goCount, QStringLiteral("Price")), nullptr);
}

TEST(LibraryTexts, AreReadByIdentifier) {
  struct TCase {
    TResStringRecEh Rec;
    const char* Text;
  } cases[] = {
      {_SCopyEh, "Копировать"},
      {_SSTFilterListItem_All, "(Все)"},
      {_SSimpFilter_is_greate_than_or_equall_to, "больше или равно"},
      {_SGroupingPanelText, "Перетащите сюда заголовок чтобы группировать по столбцу"},
      {_SClearSelectedCellsEh, "Очистить выделенные ячейки?"},
  };
  // Each record's identifier fetches its text; the identifier is streamed on failure to name the
  // case.
  for (const TCase& c : cases) EXPECT_EQ(LoadResStringEh(c.Rec), String::fromUtf8(c.Text)) << c.Rec.Identifier;
  EXPECT_EQ(_SSimpFilter_in_list.Identifier, 65440);
  // The missing-field message has one placeholder, filled by Format.
  EXPECT_EQ(Format(LoadResStringEh(_SFieldNameNotFoundEh), {Variant(QStringLiteral("ZadI"))}),
            String::fromUtf8("Имя поля 'ZadI' не найдено"));
  // An identifier with no text gives an empty string.
  EXPECT_TRUE(LoadResStringEh(TResStringRecEh{1}).isEmpty());
}

}  // namespace
