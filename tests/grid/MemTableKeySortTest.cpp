// The stable key sort behind the views' number sorts: numbers of every sign and size order as
// numbers, equal numbers keep their order, below and above the size where the radix passes start.
#include "grid/memtable/MemTableDataEhKeySort.h"
#include "grid/memtable/MemTableEh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace {

// Sorts the values through their keys and returns the original places in the sorted order; the
// records are never looked at, so places stand in for them.
template <class TNumber>
std::vector<std::size_t> SortedPlaces(const std::vector<TNumber>& values) {
  // In the buffer a view's sort uses (mapped apart for large counts).
  TKeySortBufferEh buffer(values.size());
  TKeyedRecordEh* items = buffer.Items();
  for (std::size_t i = 0; i < values.size(); i++)
    items[i] = {OrderedKeyEh(values[i]), reinterpret_cast<TMemoryRecordEh*>(i)};
  StableSortByKeyEh(items, values.size(), buffer.Scratch());
  std::vector<std::size_t> places;
  for (std::size_t i = 0; i < values.size(); i++)
    places.push_back(reinterpret_cast<std::size_t>(items[i].Rec));
  return places;
}

template <class TNumber>
std::vector<std::size_t> ExpectedPlaces(const std::vector<TNumber>& values) {
  std::vector<std::size_t> places(values.size());
  for (std::size_t i = 0; i < places.size(); i++)
    places[i] = i;
  std::stable_sort(places.begin(), places.end(), [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
  return places;
}

// Awkward values, repeated so that equal values stand apart, then padded out with random ones
// from the same pool to the given count.
template <class TNumber>
std::vector<TNumber> Values(const std::vector<TNumber>& pool, std::size_t count) {
  std::vector<TNumber> values = pool;
  values.insert(values.end(), pool.rbegin(), pool.rend());
  std::mt19937 rng(7);
  while (values.size() < count)
    values.push_back(pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(rng)]);
  return values;
}

TEST(MemTableKeySort, DoublesOrderAsNumbersAndKeepTiesInPlace) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> pool = {0.0,    -0.0,   1.0,     -1.0,    0.5,   -0.5,    1e300, -1e300,
                                    inf,    -inf,   5e-324,  -5e-324, 2.5e5, 250000.0000001,
                                    36000., 46000., 1e-10,   -1e-10};
  for (std::size_t count : {std::size_t(12), std::size_t(40), std::size_t(255), std::size_t(256), std::size_t(5000)}) {
    const std::vector<double> values = Values(pool, count);
    EXPECT_EQ(SortedPlaces(values), ExpectedPlaces(values)) << count << " values";
  }
}

TEST(MemTableKeySort, IntegersOrderAsNumbersAndKeepTiesInPlace) {
  const long long lo = std::numeric_limits<long long>::min();
  const long long hi = std::numeric_limits<long long>::max();
  const std::vector<long long> pool = {0, -1, 1, lo, hi, lo + 1, hi - 1, 255, 256, -256, -255, 65536, 1LL << 40,
                                       -(1LL << 40)};
  for (std::size_t count : {std::size_t(10), std::size_t(300), std::size_t(5000)}) {
    const std::vector<long long> values = Values(pool, count);
    EXPECT_EQ(SortedPlaces(values), ExpectedPlaces(values)) << count << " values";
  }
}

// Sets large enough to be split from the top before they are finished in the cache: equal keys
// in long runs and spread apart, keys that differ only in their highest or lowest bits, parts
// of very different sizes, and keys all equal.
TEST(MemTableKeySort, LargeSetsOrderAsNumbersAndKeepTiesInPlace) {
  struct TCase {
    const char* Name;
    std::function<double(std::mt19937&, std::size_t)> Value;
  };
  const std::vector<TCase> cases = {
      {"uniform", [](std::mt19937& rng, std::size_t) { return std::uniform_real_distribution<double>(0, 1e6)(rng); }},
      {"few values", [](std::mt19937& rng, std::size_t) { return double(std::uniform_int_distribution<int>(-3, 3)(rng)); }},
      {"runs of equals", [](std::mt19937&, std::size_t i) { return double((i / 5000) % 7); }},
      {"low and high bits", [](std::mt19937& rng, std::size_t) {
         const double bases[] = {-1e300, 1.0, 1e300};
         return std::nextafter(bases[std::uniform_int_distribution<int>(0, 2)(rng)],
                               std::uniform_int_distribution<int>(0, 1)(rng) ? 1e308 : -1e308);
       }},
      {"lopsided", [](std::mt19937& rng, std::size_t i) {
         return i % 100 == 0 ? std::uniform_real_distribution<double>(-1e9, 1e9)(rng)
                             : 1.0 + std::uniform_int_distribution<int>(0, 50)(rng) * 1e-15;
       }},
      {"all equal", [](std::mt19937&, std::size_t) { return 42.0; }},
  };
  for (const TCase& c : cases) {
    std::mt19937 rng(11);
    std::vector<double> values(200000);
    for (std::size_t i = 0; i < values.size(); i++)
      values[i] = c.Value(rng, i);
    EXPECT_EQ(SortedPlaces(values), ExpectedPlaces(values)) << c.Name;
  }
}

// A sort told the bits its keys differ in (gathered while the keys were made, as a view's sort
// does) orders them as one that finds those bits itself: for keys that differ in their lowest
// bits only, in their highest, in every one, and not at all.
TEST(MemTableKeySort, SortToldTheDifferingBitsOrdersAlike) {
  struct TCase {
    const char* Name;
    std::size_t Count;
    std::function<long long(std::mt19937&, std::size_t)> Value;
  };
  const std::vector<TCase> cases = {
      {"lowest bits", 200000, [](std::mt19937& rng, std::size_t) { return 1000LL + (rng() % 8); }},
      {"highest bits", 200000,
       [](std::mt19937& rng, std::size_t) { return static_cast<long long>(rng() % 4) << 61; }},
      {"all bits", 200000,
       [](std::mt19937& rng, std::size_t) { return static_cast<long long>((std::uint64_t(rng()) << 32) | rng()); }},
      {"all equal", 200000, [](std::mt19937&, std::size_t) { return -5LL; }},
      {"few, spread", 1000, [](std::mt19937& rng, std::size_t i) { return static_cast<long long>(i % 3) * 1000003 - (rng() % 2); }},
      {"fewer than a radix pass takes", 100, [](std::mt19937& rng, std::size_t) { return static_cast<long long>(rng() % 10) - 5; }},
  };
  for (const TCase& c : cases) {
    std::mt19937 rng(3);
    std::vector<long long> values(c.Count);
    for (std::size_t i = 0; i < values.size(); i++)
      values[i] = c.Value(rng, i);
    TKeySortBufferEh buffer(values.size());
    TKeyedRecordEh* items = buffer.Items();
    TKeyBitsEh bits;
    for (std::size_t i = 0; i < values.size(); i++) {
      items[i] = {OrderedKeyEh(values[i]), reinterpret_cast<TMemoryRecordEh*>(i)};
      bits.Add(items[i].Key);
    }
    StableSortByKeyEh(items, values.size(), buffer.Scratch(), bits);
    std::vector<std::size_t> places;
    for (std::size_t i = 0; i < values.size(); i++)
      places.push_back(reinterpret_cast<std::size_t>(items[i].Rec));
    EXPECT_EQ(places, ExpectedPlaces(values)) << c.Name;
  }
}

// Through the table: a float field sorted both ways keeps the records of equal values in the
// order they were added, with Nulls first going up and last going down.
TEST(MemTableKeySort, FloatFieldSortKeepsEqualValuesInTheirOrder) {
  TMemTableEh t(nullptr);
  t.GetFieldDefs()->Add(QStringLiteral("N"), ftInteger);
  t.GetFieldDefs()->Add(QStringLiteral("F"), ftFloat);
  t.CreateDataSet();
  std::vector<double> values;
  for (int i = 0; i < 600; i++) {
    t.Append();
    t.FieldByName(QStringLiteral("N"))->SetAsInteger(i);
    if (i % 97 != 5) {
      values.push_back((i * 37) % 11 - 5.0);
      t.FieldByName(QStringLiteral("F"))->SetAsFloat(values.back());
    } else {
      values.push_back(std::nan(""));  // Null
    }
    t.Post();
  }
  auto shown = [&] {
    std::vector<std::size_t> keys;
    for (t.First(); !t.Eof(); t.Next())
      keys.push_back(static_cast<std::size_t>(t.FieldByName(QStringLiteral("N"))->GetAsInteger()));
    return keys;
  };
  std::vector<std::size_t> up(values.size());
  for (std::size_t i = 0; i < up.size(); i++)
    up[i] = i;
  auto isNull = [&](std::size_t i) { return std::isnan(values[i]); };
  std::vector<std::size_t> down = up;
  std::stable_sort(up.begin(), up.end(), [&](std::size_t a, std::size_t b) {
    return isNull(a) != isNull(b) ? isNull(a) : (!isNull(a) && values[a] < values[b]);
  });
  std::stable_sort(down.begin(), down.end(), [&](std::size_t a, std::size_t b) {
    return isNull(a) != isNull(b) ? isNull(b) : (!isNull(a) && values[a] > values[b]);
  });
  t.SetSortOrder(QStringLiteral("F"));
  EXPECT_EQ(shown(), up);
  t.SetSortOrder(QStringLiteral("F DESC"));
  EXPECT_EQ(shown(), down);
}

}  // namespace
