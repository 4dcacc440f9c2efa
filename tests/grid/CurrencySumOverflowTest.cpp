// Sums of amounts past the range of a currency value: the in-memory table's aggregates fail
// with the currency overflow text instead of handing out a wrapped-round total.
#include "ExceptionTestSupport.h"
#include "grid/memtable/MemTableEh.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A table of amounts held as currency, one record per amount.
std::unique_ptr<TMemTableEh> AmountsTable(std::initializer_list<Currency> amounts) {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Amount"), ftBCD);
  t->CreateDataSet();
  for (Currency amount : amounts) {
    t->Append();
    t->FieldByName(QStringLiteral("Amount"))->SetAsCurrency(amount);
    t->Post();
  }
  return t;
}

const String kOverflow = String::fromUtf8(SCurrencyOverflow);

}  // namespace

TEST(CurrencySumOverflow, AggregatesOverAmountsFailPastTheRange) {
  const Currency nearMax = Currency(900000000000000LL);
  struct TCase {
    const char* Expression;
    std::initializer_list<Currency> Amounts;
    String Expected;  // the sum as text, or the error's text
  };
  const TCase cases[] = {
      {"SUM(Amount)", {nearMax, Currency(22337203685477LL)}, QStringLiteral("922337203685477")},
      {"SUM(Amount)", {nearMax, nearMax}, kOverflow},
      {"SUM(Amount)", {-nearMax, -nearMax}, kOverflow},
      {"SUM(Amount)", {nearMax, nearMax, -nearMax}, kOverflow},  // the running total passes the limit
      {"AVG(Amount)", {nearMax, nearMax}, kOverflow},
      {"SUM(Amount)", {nearMax, -nearMax, nearMax}, QStringLiteral("900000000000000")},
  };
  for (const TCase& c : cases) {
    auto t = AmountsTable(c.Amounts);
    TDataSetExprParserEh parser(t.get(), dsptAggregateEh);
    parser.ParseExpression(QString::fromLatin1(c.Expression));
    String got;
    const String message = MessageOf([&] { got = parser.CalcAggregateValue(t->RecordsView()).ToString(); });
    EXPECT_EQ(got.isEmpty() ? message : got, c.Expected) << c.Expression;
  }
}

TEST(CurrencySumOverflow, FieldFunctionOverAmountsFailsPastTheRange) {
  const Currency nearMax = Currency(900000000000000LL);
  auto t = AmountsTable({nearMax, nearMax});
  EXPECT_EQ(MessageOf([&] { t->RecordsView()->CalcAggrFieldFunc(QStringLiteral("Amount"), QStringLiteral("SUM")); }),
            kOverflow);
  auto fits = AmountsTable({nearMax, -Currency(1)});
  EXPECT_EQ(fits->RecordsView()->CalcAggrFieldFunc(QStringLiteral("Amount"), QStringLiteral("SUM")).ToCurrency(),
            nearMax - Currency(1));
}

// A posted amount that takes the table's total past the range is stored all the same: the post
// completes, the total shows nothing while it cannot be worked out, and comes back once the
// amounts fit again.
TEST(CurrencySumOverflow, PostPastTheTotalsRangeCompletesAndTheTotalShowsNothing) {
  TMemTableEh t(nullptr);
  t.GetFieldDefs()->Add(QStringLiteral("Amount"), ftBCD);
  t.CreateDataSet();
  t.Close();
  t.GetFields()->Clear();
  static_cast<TFieldDef*>(t.GetFieldDefs()->Find(QStringLiteral("Amount")))->CreateField(&t);
  auto* total = new TAggregateField(&t);
  total->SetFieldName(QStringLiteral("Total"));
  total->SetExpression(QStringLiteral("SUM(Amount)"));
  total->SetActive(true);
  total->SetDataSet(&t);
  t.SetAggregatesActive(true);
  t.Open();
  const Currency nearMax = Currency(900000000000000LL);
  auto add = [&](Currency amount) {
    t.Append();
    t.FieldByName(QStringLiteral("Amount"))->SetAsCurrency(amount);
    t.Post();
  };
  add(nearMax);
  EXPECT_EQ(total->GetAsVariant().ToCurrency(), nearMax);

  EXPECT_NO_THROW(add(nearMax));
  EXPECT_EQ(t.GetState(), dsBrowse);
  EXPECT_EQ(t.GetRecordCount(), 2);
  EXPECT_TRUE(total->GetAsVariant().IsNull());

  t.Delete();
  EXPECT_EQ(t.GetRecordCount(), 1);
  EXPECT_EQ(total->GetAsVariant().ToCurrency(), nearMax);
}
