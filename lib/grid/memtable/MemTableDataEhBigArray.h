// Arrays of an index over millions of records: a search jumps to a random place in them, and with
// ordinary pages nearly every jump also misses the address translation cache. Arrays of a huge
// page or more are mapped apart and offered huge pages; smaller ones come from the heap, so that a
// small table keeps only the memory it uses.
#pragma once

#include "system/MemoryBlocks.h"

#include <bit>
#include <cstddef>
#include <new>

template <class T>
class TBigArrayAllocatorEh {
public:
  using value_type = T;
  static constexpr std::size_t kHugePage = std::size_t(2) << 20;

  TBigArrayAllocatorEh() = default;
  template <class U>
  TBigArrayAllocatorEh(const TBigArrayAllocatorEh<U>&) {}

  // The names the standard containers call.
  T* allocate(std::size_t n) {  // NOLINT(readability-identifier-naming)
    if (n > static_cast<std::size_t>(-1) / 2 / sizeof(T))
      throw std::bad_alloc();
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kHugePage)
      return static_cast<T*>(::operator new(bytes, std::align_val_t(alignof(T))));
    // Only the pages written become resident: the rounding up costs address space alone.
    return static_cast<T*>(AllocateAlignedBlock(std::bit_ceil(bytes), true));
  }

  void deallocate(T* p, std::size_t n) noexcept {  // NOLINT(readability-identifier-naming)
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kHugePage)
      ::operator delete(p, std::align_val_t(alignof(T)));
    else
      ReleaseAlignedBlock(p, std::bit_ceil(bytes));
  }

  template <class U>
  bool operator==(const TBigArrayAllocatorEh<U>&) const {
    return true;
  }
};
