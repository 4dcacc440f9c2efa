// Radix sort of keyed records; see MemTableDataEhKeySort.h for why.
//
// Most-significant digit first: each range of items is split by its highest differing bits (a
// stable counting scatter into the other buffer), and each part is split again the same way
// until it is a handful of items, which insertion puts in order. A least-significant-digit sort
// makes a pass for every byte of the keys (seven or eight for doubles), each a cache miss per
// item once the items outgrow a core's cache; split from the top, a million doubles take one
// split in memory into parts that fit the cache and one split there, as ten thousand take two
// splits in the cache. Every step keeps equal keys in their order.
#include "grid/memtable/MemTableDataEhKeySort.h"

#include "grid/memtable/MemTableDataEhScratch.h"
#include "system/MemoryBlocks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Buffers from this size on are mapped for the sort alone, asking for huge pages: fresh small
// pages cost a fault each (two sorts of a million records fault in 8,000 of them), and a scatter
// over huge pages misses the address cache less.
constexpr std::size_t kMappedFrom = std::size_t(4) << 20;
constexpr std::size_t kHugePage = std::size_t(2) << 20;

// The mapping of the last large sort on this thread is kept for the next one (the thread's
// scratch, MemTableDataEhScratch.h): a fresh page costs a fault and its clearing (a few
// nanoseconds a record at a million). Its pages are offered back to the system when a sort is
// done: taken only when memory runs short, and used again without a fault otherwise.

// Below this a radix pass's counters cost more than the comparisons they save.
constexpr std::size_t kRadixFrom = 256;
// Ranges this short are put in order by insertion.
constexpr std::size_t kInsertUpTo = 16;
// Ranges past this outgrow a core's cache (16 bytes an item, twice): they are split into fewer
// parts, so that the scatter's open ends stay few.
constexpr std::size_t kInCache = std::size_t(1) << 15;
constexpr int kMaxDigitBits = 11;
constexpr int kMemoryDigitBits = 8;
// Ranges past this are split by up to this many of their highest differing bits (see SortRange).
constexpr std::size_t kWideFrom = kInCache * 4;
constexpr int kWideDigitBits = 16;

// The width of the digit a range of N items is split by: about one part per eight items.
int DigitBits(std::size_t n) {
  const int bits = static_cast<int>(std::bit_width(n)) - 3;
  return std::clamp(bits, 3, n > kInCache ? kMemoryDigitBits : kMaxDigitBits);
}

// Insertion of From's items, one by one, into To; From may be To (each item is read before
// anything is written at or past its place).
void InsertionSortInto(const TKeyedRecordEh* from, TKeyedRecordEh* to, std::size_t n) {
  for (std::size_t i = 0; i < n; i++) {
    const TKeyedRecordEh item = from[i];
    std::size_t j = i;
    for (; j > 0 && to[j - 1].Key > item.Key; j--)
      to[j] = to[j - 1];
    to[j] = item;
  }
}

void SortRange(TKeyedRecordEh* from, TKeyedRecordEh* to, std::size_t n, bool inPlace);

// SortRange for more than kInsertUpTo items whose keys differ in Differing alone.
void SplitRange(TKeyedRecordEh* from, TKeyedRecordEh* to, std::size_t n, bool inPlace, std::uint64_t differing) {
  if (differing == 0) {
    if (!inPlace)
      std::memcpy(to, from, n * sizeof(TKeyedRecordEh));
    return;
  }
  const int width = static_cast<int>(std::bit_width(differing));  // up to the top differing bit
  int bits = DigitBits(n);
  int shift = std::max(0, width - bits);
  // Each part's size, then its end once the items are scattered (its start is the end of the
  // part before). Counts fit 32 bits: a records list has fewer items than an int counts.
  std::array<std::uint32_t, std::size_t(1) << kMaxDigitBits> narrow;
  std::vector<std::uint32_t> wide;
  std::uint32_t* end = narrow.data();
  if (n > kWideFrom) {
    // A part too large for the cache costs another pass over memory, and keys often share most
    // of their highest differing bits (doubles of a few exponents): the parts are counted by up
    // to 16 of those bits, and the split takes the fewest of them that leave every part small
    // enough for the cache (all of them where none do).
    const int wideBits = std::min(kWideDigitBits, width);
    const int wideShift = width - wideBits;
    const std::uint64_t wideMask = (std::uint64_t(1) << wideBits) - 1;
    wide.assign(std::size_t(1) << wideBits, 0);
    for (std::size_t i = 0; i < n; i++)
      wide[(from[i].Key >> wideShift) & wideMask]++;
    // The largest part at each width, by folding the counts in halves.
    int fit = wideBits;
    {
      std::vector<std::uint32_t> folded(wide);
      for (int b = wideBits - 1; b >= kMemoryDigitBits; b--) {
        std::uint32_t largest = 0;
        for (std::size_t v = 0; v < (std::size_t(1) << b); v++) {
          folded[v] = folded[2 * v] + folded[2 * v + 1];
          largest = std::max(largest, folded[v]);
        }
        if (largest > kInCache)
          break;
        fit = b;
      }
    }
    bits = fit;
    shift = width - bits;
    const std::size_t group = std::size_t(1) << (wideBits - bits);
    for (std::size_t v = 0; v < (std::size_t(1) << bits); v++) {
      std::uint32_t sum = 0;
      for (std::size_t g = 0; g < group; g++)
        sum += wide[v * group + g];
      wide[v] = sum;
    }
    end = wide.data();
  } else {
    std::fill_n(narrow.begin(), std::size_t(1) << bits, 0);
    const std::uint64_t narrowMask = (std::uint64_t(1) << bits) - 1;
    for (std::size_t i = 0; i < n; i++)
      narrow[(from[i].Key >> shift) & narrowMask]++;
  }
  const std::uint64_t mask = (std::uint64_t(1) << bits) - 1;
  const std::size_t values = std::size_t(1) << bits;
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

// Sorts N items of From into To, or in place in From when InPlace (To is then the scratch).
void SortRange(TKeyedRecordEh* from, TKeyedRecordEh* to, std::size_t n, bool inPlace) {
  if (n <= kInsertUpTo) {
    InsertionSortInto(from, inPlace ? from : to, n);
    return;
  }
  TKeyBitsEh bits;
  for (std::size_t i = 0; i < n; i++)
    bits.Add(from[i].Key);
  SplitRange(from, to, n, inPlace, bits.All ^ bits.Any);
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
    TSortMappingEh& kept = RecordScratchEh().SortMapping;
    if (kept.Block && kept.Size >= FMapped) {
      FMapped = kept.Size;
      FItems = static_cast<TKeyedRecordEh*>(std::exchange(kept.Block, nullptr));
    } else {
      FItems = static_cast<TKeyedRecordEh*>(AllocateAlignedBlock(FMapped, true));
    }
  } else {
    // Left unset: every item is written before it is read.
    FItems = new TKeyedRecordEh[2 * count];
  }
  FScratch = FItems + count;
}

TKeySortBufferEh::~TKeySortBufferEh() {
  if (!FMapped) {
    delete[] FItems;
    return;
  }
  OfferBlockPagesBack(FItems, FMapped);
  TSortMappingEh& kept = RecordScratchEh().SortMapping;
  void* block = FItems;
  std::size_t size = FMapped;
  // The larger of the kept mapping and this one stays for the next sort.
  if (!kept.Block || kept.Size < size) {
    std::swap(kept.Block, block);
    std::swap(kept.Size, size);
  }
  ReleaseAlignedBlock(block, size);
}

void StableSortByKeyEh(TKeyedRecordEh* items, std::size_t n, TKeyedRecordEh* scratch) {
  if (n < kRadixFrom) {
    std::stable_sort(items, items + n, [](const TKeyedRecordEh& a, const TKeyedRecordEh& b) { return a.Key < b.Key; });
    return;
  }
  SortRange(items, scratch, n, true);
}

void StableSortByKeyEh(TKeyedRecordEh* items, std::size_t n, TKeyedRecordEh* scratch, const TKeyBitsEh& bits) {
  if (n < kRadixFrom) {
    StableSortByKeyEh(items, n, scratch);
    return;
  }
  SplitRange(items, scratch, n, true, bits.All ^ bits.Any);
}
