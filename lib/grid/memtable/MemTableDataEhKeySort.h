// MemTableDataEhKeySort: a stable sort of records by a 64-bit key each.
//
// A view sorted by one number field orders up to millions of records. A comparison sort's cost
// per record grows with the log of the count and, once the keys outgrow the caches, with a cache
// miss at each level; a radix sort passes over the keys a few times whatever their count, and
// only once over memory where they outgrow the cache (see MemTableDataEhKeySort.cpp). It is
// stable: records with equal keys keep the order they had.
#pragma once

#include <cstddef>
#include <cstdint>

class TMemoryRecordEh;

struct TKeyedRecordEh {
  std::uint64_t Key;
  TMemoryRecordEh* Rec;
};

// Keys that order as the numbers they stand for, as unsigned integers do.
std::uint64_t OrderedKeyEh(double value);
std::uint64_t OrderedKeyEh(long long value);

// Room for Count keyed records and as many more for the sort's scratch, left unset.
class TKeySortBufferEh {
public:
  explicit TKeySortBufferEh(std::size_t count);
  ~TKeySortBufferEh();
  TKeySortBufferEh(const TKeySortBufferEh&) = delete;
  TKeySortBufferEh& operator=(const TKeySortBufferEh&) = delete;
  TKeyedRecordEh* Items() { return FItems; }
  TKeyedRecordEh* Scratch() { return FScratch; }

private:
  TKeyedRecordEh* FItems = nullptr;
  TKeyedRecordEh* FScratch = nullptr;
  std::size_t FMapped = 0;  // the mapping's size, 0 for memory from the heap
};

// The bits in which a set of keys differ, gathered as the keys are made: a sort told them
// skips its own pass over the keys to find them.
struct TKeyBitsEh {
  std::uint64_t All = ~std::uint64_t(0);  // set in every key
  std::uint64_t Any = 0;                  // set in some key
  void Add(std::uint64_t key) {
    All &= key;
    Any |= key;
  }
};

// Sorts N items by Key, ascending, keeping the order of equal keys, with Scratch (room for N
// items) to work in.
void StableSortByKeyEh(TKeyedRecordEh* items, std::size_t n, TKeyedRecordEh* scratch);
// The same for items whose keys are all in Bits.
void StableSortByKeyEh(TKeyedRecordEh* items, std::size_t n, TKeyedRecordEh* scratch, const TKeyBitsEh& bits);
