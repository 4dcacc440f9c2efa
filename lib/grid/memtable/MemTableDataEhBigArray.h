// Arrays the memory tables grow, with how their memory is had from the system.
// - Arrays of an index over millions of records: a search jumps to a random place in them, and with
//   ordinary pages nearly every jump also misses the address translation cache. Arrays of a huge
//   page or more are mapped apart and offered huge pages (TBigArrayAllocatorEh).
// - The records list's array grows by doubling. Outgrown arrays of the heap below its own mapping
//   threshold stay resident after they are freed (for a table of 10,000 records about as much
//   again as the array itself); arrays of a page or more are mapped apart, so an outgrown one
//   goes back to the system at once (TPageArrayAllocatorEh).
// Smaller arrays come from the heap, so that a small table keeps only the memory it uses.
#pragma once

#include "system/MemoryBlocks.h"

#include <bit>
#include <cstddef>
#include <new>

// Arrays of kMapFrom bytes or more are mapped apart (only the pages written become resident: the
// rounding up to a power of two costs address space alone); with kHugePages those of a huge page
// or more are offered huge pages.
template <class T, std::size_t kMapFrom, bool kHugePages>
class TMappedArrayAllocatorEh {
public:
  using value_type = T;
  static constexpr std::size_t kHugePage = std::size_t(2) << 20;

  // The names the standard containers call.
  template <class U>
  struct rebind {  // NOLINT(readability-identifier-naming)
    using other = TMappedArrayAllocatorEh<U, kMapFrom, kHugePages>;
  };

  TMappedArrayAllocatorEh() = default;
  template <class U>
  TMappedArrayAllocatorEh(const TMappedArrayAllocatorEh<U, kMapFrom, kHugePages>&) {}

  T* allocate(std::size_t n) {  // NOLINT(readability-identifier-naming)
    if (n > static_cast<std::size_t>(-1) / 2 / sizeof(T))
      throw std::bad_alloc();
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kMapFrom)
      return static_cast<T*>(::operator new(bytes, std::align_val_t(alignof(T))));
    return static_cast<T*>(AllocateAlignedBlock(std::bit_ceil(bytes), kHugePages && bytes >= kHugePage));
  }

  void deallocate(T* p, std::size_t n) noexcept {  // NOLINT(readability-identifier-naming)
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kMapFrom)
      ::operator delete(p, std::align_val_t(alignof(T)));
    else
      ReleaseAlignedBlock(p, std::bit_ceil(bytes));
  }

  template <class U>
  bool operator==(const TMappedArrayAllocatorEh<U, kMapFrom, kHugePages>&) const {
    return true;
  }
};

template <class T>
using TBigArrayAllocatorEh = TMappedArrayAllocatorEh<T, std::size_t(2) << 20, true>;

// One page: a table of a thousand records or more keeps no outgrown array in the heap.
template <class T>
using TPageArrayAllocatorEh = TMappedArrayAllocatorEh<T, std::size_t(4) << 10, false>;
