// Least-significant-digit radix sort of keyed records, one byte a pass; see
// MemTableDataEhKeySort.h for why.
#include "grid/MemTableDataEhKeySort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>

namespace {

// Below this a radix pass's counters cost more than the comparisons they save.
constexpr std::size_t kRadixFrom = 256;
constexpr int kDigits = 8;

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

void StableSortByKeyEh(std::vector<TKeyedRecordEh>& items) {
  const std::size_t n = items.size();
  if (n < kRadixFrom) {
    std::stable_sort(items.begin(), items.end(),
                     [](const TKeyedRecordEh& a, const TKeyedRecordEh& b) { return a.Key < b.Key; });
    return;
  }
  // All eight digit counts in one pass over the keys.
  std::vector<std::array<std::size_t, 256>> counts(kDigits);
  for (auto& c : counts)
    c.fill(0);
  for (const TKeyedRecordEh& item : items)
    for (int d = 0; d < kDigits; d++)
      counts[d][(item.Key >> (8 * d)) & 0xFF]++;

  std::vector<TKeyedRecordEh> other(n);
  std::vector<TKeyedRecordEh>* from = &items;
  std::vector<TKeyedRecordEh>* to = &other;
  for (int d = 0; d < kDigits; d++) {
    std::array<std::size_t, 256>& count = counts[d];
    // A digit every key shares orders nothing: the pass is skipped.
    if (count[((*from)[0].Key >> (8 * d)) & 0xFF] == n)
      continue;
    std::size_t place = 0;
    for (std::size_t& c : count) {
      const std::size_t here = c;
      c = place;
      place += here;
    }
    TKeyedRecordEh* out = to->data();
    for (const TKeyedRecordEh& item : *from)
      out[count[(item.Key >> (8 * d)) & 0xFF]++] = item;
    std::swap(from, to);
  }
  if (from != &items)
    items.swap(*from);
}
