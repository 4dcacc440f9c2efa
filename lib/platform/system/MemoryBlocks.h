// Large blocks of memory straight from the system, for allocators that carve many small objects
// out of them: a block is aligned to its own size (so an object finds its block by masking its
// address), its pages cost nothing until touched, and a block can be offered huge pages.
#pragma once

#include <cstddef>

/// A block of Size bytes aligned to Size, readable, writable and zero-filled; Size must be a
/// power of two and a whole number of pages. With preferHugePages the system is asked to back
/// it with huge pages where it allows that (a hint: nothing fails without them). Raises
/// std::bad_alloc when the system has no room.
void* AllocateAlignedBlock(std::size_t size, bool preferHugePages);
/// Gives a block of AllocateAlignedBlock back to the system, with the same Size; nullptr is ignored.
void ReleaseAlignedBlock(void* block, std::size_t size) noexcept;
/// Lets the system take the pages of Size bytes from Block (page-aligned, inside a block of
/// AllocateAlignedBlock) when it runs short of memory: until then they stay and are used again
/// without a fault; once taken, they read as zeros. The contents are to be written again anyway.
void OfferBlockPagesBack(void* block, std::size_t size) noexcept;
