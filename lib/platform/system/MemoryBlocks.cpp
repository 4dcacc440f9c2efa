// Size-aligned blocks over anonymous memory mappings: map twice the size, keep the aligned
// half and hand the rest back.
#include "system/MemoryBlocks.h"

#include <cassert>
#include <cstdint>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace {
// Used only by the assertion: a Release build (NDEBUG) has no call.
[[maybe_unused]] bool IsPowerOfTwo(std::size_t n) { return n != 0 && (n & (n - 1)) == 0; }
}  // namespace

void* AllocateAlignedBlock(std::size_t size, bool preferHugePages) {
  assert(IsPowerOfTwo(size) && size % std::size_t(sysconf(_SC_PAGESIZE)) == 0 &&
         "a block must be a power of two and whole pages");
  if (size > SIZE_MAX / 2) throw std::bad_alloc();
  void* raw = mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + size - 1) & ~(size - 1);
  if (aligned > start) munmap(raw, aligned - start);
  const std::uintptr_t tail = aligned + size;
  if (start + 2 * size > tail) munmap(reinterpret_cast<void*>(tail), start + 2 * size - tail);
  void* block = reinterpret_cast<void*>(aligned);
  // Only a hint: a kernel without transparent huge pages refuses it and the block stays usable.
  if (preferHugePages) madvise(block, size, MADV_HUGEPAGE);
  return block;
}

void ReleaseAlignedBlock(void* block, std::size_t size) noexcept {
  if (!block) return;
  munmap(block, size);
}

void OfferBlockPagesBack(void* block, std::size_t size) noexcept {
  // Only advice: a kernel that refuses it keeps the pages, which are then just not offered.
  if (block) madvise(block, size, MADV_FREE);
}
