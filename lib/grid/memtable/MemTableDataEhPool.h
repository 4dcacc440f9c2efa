// Memory for the records of the in-memory tables.
//
// A table holds up to millions of records of one size each. They are carved out of large blocks,
// one block size class per record size, instead of coming one by one from the general heap.
// Blocks take ordinary pages: records vary in size with their texts, so a table fills several
// size classes, and a huge page would make each class's last, partly used block count whole
// (about 5 to 7 bytes a record at a million records) for no append time that could be measured.
// Small tables touch only the pages they use.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace TRecordMemoryEh {

/// Blocks are aligned to their size; a chunk finds its block by masking its address.
constexpr std::size_t kBlockSize = std::size_t(2) << 20;
/// The largest chunk a block hands out; larger ones come from the general heap.
constexpr std::size_t kMaxChunk = kBlockSize / 16;

// A chunk of a block can be named in 32 bits: the block's number and the chunk's offset in the
// block in 8-byte units (chunks start on 8-byte boundaries). Records lists of millions keep these
// instead of addresses. Offset 0 is a block's header, so no chunk's reference is 0.
constexpr unsigned kRefOffsetBits = 18;
static_assert((std::size_t(8) << kRefOffsetBits) == kBlockSize, "a reference's offset spans one block");
constexpr std::size_t kMaxBlocks = std::size_t(1) << (32 - kRefOffsetBits);
/// Every block of the pool by number, nullptr for a number not in use. The table never moves and
/// an entry changes only while its block holds no chunk handed out: a chunk is found without a lock.
inline std::uint8_t* BlockTable[kMaxBlocks] = {};

/// The chunk a reference names.
inline void* ChunkOfRef(std::uint32_t ref) {
  std::uint8_t* block = BlockTable[ref >> kRefOffsetBits];
  assert(block && "a reference names a chunk of a block in use");
  return block + (std::size_t(ref & ((1u << kRefOffsetBits) - 1)) << 3);
}

/// The reference of a chunk handed out by a block (never one from the general heap). A block's
/// header starts with its number.
inline std::uint32_t RefOfChunk(const void* chunk) {
  const auto address = reinterpret_cast<std::uintptr_t>(chunk);
  assert(chunk && (address & (kBlockSize - 1)) != 0 && (address & 7) == 0 && "chunks of blocks only");
  std::uint32_t number;
  std::memcpy(&number, reinterpret_cast<const void*>(address & ~(kBlockSize - 1)), sizeof(number));
  return (number << kRefOffsetBits) | static_cast<std::uint32_t>((address & (kBlockSize - 1)) >> 3);
}

/// Memory for one record of Size bytes, aligned for any record; raises std::bad_alloc (also once
/// kMaxBlocks blocks are in use).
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
