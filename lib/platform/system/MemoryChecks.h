// Hooks for the address sanitizer's checks, for allocators that hand out pieces of their own
// blocks: the sanitizer sees only the blocks, so the allocator tells it which pieces may be
// touched and where pointers into the heap live. In a build without the sanitizer they do nothing
// and cost nothing.
#pragma once

#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STATION_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define STATION_ADDRESS_SANITIZER 1
#endif

#ifdef STATION_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

/// Size bytes from Memory are not to be touched until MarkMemoryUsable: the sanitizer reports a
/// read or write there.
inline void MarkMemoryUnusable(const volatile void* memory, std::size_t size) noexcept {
#ifdef STATION_ADDRESS_SANITIZER
  __asan_poison_memory_region(memory, size);
#else
  (void)memory;
  (void)size;
#endif
}

/// Size bytes from Memory may be touched again.
inline void MarkMemoryUsable(const volatile void* memory, std::size_t size) noexcept {
#ifdef STATION_ADDRESS_SANITIZER
  __asan_unpoison_memory_region(memory, size);
#else
  (void)memory;
  (void)size;
#endif
}

/// The leak check at exit looks for heap pointers in Size bytes from Block too (memory that is
/// not itself from the heap, such as a mapped block): what they point to is not a leak.
inline void AddLeakCheckRoot(const void* block, std::size_t size) noexcept {
#ifdef STATION_ADDRESS_SANITIZER
  __lsan_register_root_region(block, size);
#else
  (void)block;
  (void)size;
#endif
}

/// Undoes AddLeakCheckRoot for the same Block and Size (before the block goes back to the system).
inline void RemoveLeakCheckRoot(const void* block, std::size_t size) noexcept {
#ifdef STATION_ADDRESS_SANITIZER
  __lsan_unregister_root_region(block, size);
#else
  (void)block;
  (void)size;
#endif
}
