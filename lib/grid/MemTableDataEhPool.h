// Memory for the records of the in-memory tables.
//
// A table holds up to millions of records of one size each. They are carved out of large blocks,
// one block size class per record size, instead of coming one by one from the general heap.
// Blocks take ordinary pages: records vary in size with their texts, so a table fills several
// size classes, and a huge page would make each class's last, partly used block count whole
// (about 5 to 7 bytes a record at a million records) for no append time that could be measured.
// Small tables touch only the pages they use.
#pragma once

#include <cstddef>

namespace TRecordMemoryEh {

/// Memory for one record of Size bytes, aligned for any record; raises std::bad_alloc.
void* Allocate(std::size_t size);
/// Memory of Size bytes rounded up to Granularity (a power of two, at least a pointer's size),
/// aligned to Granularity only: for packed bytes that need no more.
void* Allocate(std::size_t size, std::size_t granularity);
/// The usable size of a chunk from Allocate: its size rounded up as it was handed out, or 0 for
/// one too large for a block (those come from the general heap, with no size kept).
std::size_t ChunkSize(const void* chunk) noexcept;
/// Gives back memory from Allocate (nullptr is ignored).
void Release(void* chunk) noexcept;
/// Bytes of the blocks the pool holds now, in use or not (blocks go back to the system once
/// their records are gone, but for one kept per record size).
std::size_t MappedBytes();

}  // namespace TRecordMemoryEh
