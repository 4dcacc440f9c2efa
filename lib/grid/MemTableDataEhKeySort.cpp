// Radix sort of keyed records; see MemTableDataEhKeySort.h for why.
//
// Most-significant digit first: each range of items is split by its highest differing bits (a
// stable counting scatter into the other buffer), and each part is split again the same way
// until it is a handful of items, which insertion puts in order. A least-significant-digit sort
// makes a pass for every byte of the keys (seven or eight for doubles), each a cache miss per
// item once the items outgrow a core's cache; split from the top, a million items take three
// passes, only the first of which goes to memory, and ten thousand take two. Every step keeps
// equal keys in their order.
#include "grid/MemTableDataEhKeySort.h"

#include "system/MemoryBlocks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>

namespace {

// Buffers from this size on are mapped for the sort alone, asking for huge pages: fresh small
// pages cost a fault each (two sorts of a million records fault in 8,000 of them), and a scatter
// over huge pages misses the address cache less.
constexpr std::size_t kMappedFrom = std::size_t(4) << 20;
constexpr std::size_t kHugePage = std::size_t(2) << 20;

// Below this a radix pass's counters cost more than the comparisons they save.
constexpr std::size_t kRadixFrom = 256;
// Ranges this short are put in order by insertion.
constexpr std::size_t kInsertUpTo = 16;
// Ranges past this outgrow a core's cache (16 bytes an item, twice): they are split into fewer
// parts, so that the scatter's open ends stay few.
constexpr std::size_t kInCache = std::size_t(1) << 15;
constexpr int kMaxDigitBits = 11;
constexpr int kMemoryDigitBits = 8;

// The width of the digit a range of N items is split by: about one part per eight items.
int DigitBits(std::size_t n) {
  const int bits = static_cast<int>(std::bit_width(n)) - 3;
  return std::clamp(bits, 3, n > kInCache ? kMemoryDigitBits : kMaxDigitBits);
}

void InsertionSort(TKeyedRecordEh* items, std::size_t n) {
  for (std::size_t i = 1; i < n; i++) {
    const TKeyedRecordEh item = items[i];
    std::size_t j = i;
    for (; j > 0 && items[j - 1].Key > item.Key; j--)
      items[j] = items[j - 1];
    items[j] = item;
  }
}

// Insertion of From's items, one by one, into To.
void InsertionSortInto(const TKeyedRecordEh* from, TKeyedRecordEh* to, std::size_t n) {
  for (std::size_t i = 0; i < n; i++) {
    const TKeyedRecordEh item = from[i];
    std::size_t j = i;
    for (; j > 0 && to[j - 1].Key > item.Key; j--)
      to[j] = to[j - 1];
    to[j] = item;
  }
}

// Sorts N items of From into To, or in place in From when InPlace (To is then the scratch).
void SortRange(TKeyedRecordEh* from, TKeyedRecordEh* to, std::size_t n, bool inPlace) {
  if (n <= kInsertUpTo) {
    if (inPlace)
      InsertionSort(from, n);
    else
      InsertionSortInto(from, to, n);
    return;
  }
  std::uint64_t all = ~std::uint64_t(0);
  std::uint64_t any = 0;
  for (std::size_t i = 0; i < n; i++) {
    all &= from[i].Key;
    any |= from[i].Key;
  }
  const std::uint64_t differing = all ^ any;
  if (differing == 0) {
    if (!inPlace)
      std::memcpy(to, from, n * sizeof(TKeyedRecordEh));
    return;
  }
  const int bits = DigitBits(n);
  const int shift = std::max(0, static_cast<int>(std::bit_width(differing)) - bits);
  const std::uint64_t mask = (std::uint64_t(1) << bits) - 1;
  const std::size_t values = std::size_t(1) << bits;
  // Each part's end once the items are scattered (its start is the end of the part before).
  // Counts fit 32 bits: a records list has fewer items than an int counts.
  std::array<std::uint32_t, std::size_t(1) << kMaxDigitBits> end;
  std::fill_n(end.begin(), values, 0);
  for (std::size_t i = 0; i < n; i++)
    end[(from[i].Key >> shift) & mask]++;
  std::uint32_t place = 0;
  for (std::size_t v = 0; v < values; v++) {
    const std::uint32_t here = end[v];
    end[v] = place;
    place += here;
  }
  for (std::size_t i = 0; i < n; i++) {
    const TKeyedRecordEh item = from[i];
    to[end[(item.Key >> shift) & mask]++] = item;
  }
  // The parts now lie in To: sorted there in place (From is their scratch), or back into From.
  std::uint32_t start = 0;
  for (std::size_t v = 0; v < values; v++) {
    if (const std::uint32_t count = end[v] - start)
      SortRange(to + start, from + start, count, !inPlace);
    start = end[v];
  }
}

}  // namespace

std::uint64_t OrderedKeyEh(double value) {
  // -0 and +0 are equal numbers: one key for both.
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value == 0 ? 0.0 : value);
  constexpr std::uint64_t kSign = std::uint64_t(1) << 63;
  return (bits & kSign) ? ~bits : bits | kSign;
}

std::uint64_t OrderedKeyEh(long long value) {
  return static_cast<std::uint64_t>(value) ^ (std::uint64_t(1) << 63);
}

TKeySortBufferEh::TKeySortBufferEh(std::size_t count) {
  const std::size_t bytes = 2 * count * sizeof(TKeyedRecordEh);
  if (bytes >= kMappedFrom) {
    FMapped = std::max(std::bit_ceil(bytes), kHugePage);
    FItems = static_cast<TKeyedRecordEh*>(AllocateAlignedBlock(FMapped, true));
  } else {
    // Left unset: every item is written before it is read.
    FItems = new TKeyedRecordEh[2 * count];
  }
  FScratch = FItems + count;
}

TKeySortBufferEh::~TKeySortBufferEh() {
  if (FMapped)
    ReleaseAlignedBlock(FItems, FMapped);
  else
    delete[] FItems;
}

void StableSortByKeyEh(TKeyedRecordEh* items, std::size_t n, TKeyedRecordEh* scratch) {
  if (n < kRadixFrom) {
    std::stable_sort(items, items + n, [](const TKeyedRecordEh& a, const TKeyedRecordEh& b) { return a.Key < b.Key; });
    return;
  }
  SortRange(items, scratch, n, true);
}

void StableSortByKeyEh(std::vector<TKeyedRecordEh>& items) {
  const std::size_t n = items.size();
  if (n < kRadixFrom) {
    StableSortByKeyEh(items.data(), n, nullptr);
    return;
  }
  TKeySortBufferEh scratch(n);
  StableSortByKeyEh(items.data(), n, scratch.Scratch());
}
