// MemTableDataEhKeySort: a stable sort of records by a 64-bit key each.
//
// A view sorted by one number field orders up to millions of records. A comparison sort's cost
// per record grows with the log of the count and, once the keys outgrow the caches, with a cache
// miss at each level; a radix sort passes over the keys a fixed number of times, so a record
// costs the same in a table of ten thousand as in one of a million. It is stable: records with
// equal keys keep the order they had.
#pragma once

#include <cstdint>
#include <vector>

class TMemoryRecordEh;

struct TKeyedRecordEh {
  std::uint64_t Key;
  TMemoryRecordEh* Rec;
};

// Keys that order as the numbers they stand for, as unsigned integers do.
std::uint64_t OrderedKeyEh(double value);
std::uint64_t OrderedKeyEh(long long value);

// Sorts by Key, ascending, keeping the order of equal keys.
void StableSortByKeyEh(std::vector<TKeyedRecordEh>& items);
