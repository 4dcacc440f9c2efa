// Record memory of the in-memory tables: blocks of one chunk size, bump-allocated, with a free
// list of the chunks given back. See MemTableDataEhPool.h for why.
#include "grid/MemTableDataEhPool.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STATION_RECORD_POOL_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define STATION_RECORD_POOL_ASAN 1
#endif

#ifdef STATION_RECORD_POOL_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace TRecordMemoryEh {
namespace {

// Blocks are aligned to their size, so a chunk finds its block by masking its address. A chunk
// never starts a block (the header is there): memory that does start at a block boundary came
// from the general heap, for records too large for a block.
constexpr std::size_t BlockSize = std::size_t(2) << 20;
constexpr std::size_t Alignment = alignof(std::max_align_t);
constexpr std::size_t MaxChunk = BlockSize / 16;

void Poison(void* P, std::size_t N) {
#ifdef STATION_RECORD_POOL_ASAN
  ASAN_POISON_MEMORY_REGION(P, N);
#else
  (void)P;
  (void)N;
#endif
}

void Unpoison(void* P, std::size_t N) {
#ifdef STATION_RECORD_POOL_ASAN
  ASAN_UNPOISON_MEMORY_REGION(P, N);
#else
  (void)P;
  (void)N;
#endif
}

struct SizeClass;

struct alignas(64) BlockHeader {
  SizeClass* Class = nullptr;
  std::size_t NextUnused = 0;  // offset of the first chunk never handed out
  std::size_t Live = 0;        // chunks handed out and not given back
  void* FreeList = nullptr;    // chunks given back; each holds the next one's address
  BlockHeader* PrevRoom = nullptr;
  BlockHeader* NextRoom = nullptr;
  bool HasRoomLink = false;
};

constexpr std::size_t FirstChunk = (sizeof(BlockHeader) + Alignment - 1) / Alignment * Alignment;

struct SizeClass {
  std::size_t ChunkSize = 0;
  BlockHeader* Room = nullptr;   // blocks with a chunk to hand out
  BlockHeader* Spare = nullptr;  // one empty block kept, so that a record added and deleted in
                                 // turn does not map and unmap a block each time
  std::size_t Blocks = 0;
};

struct PoolState {
  std::mutex Lock;
  std::vector<std::unique_ptr<SizeClass>> Classes;
  std::size_t BlockCount = 0;
};

// Never destroyed: records of tables that outlive static destruction still give their memory back.
PoolState& State() {
  static PoolState* S = new PoolState;
  return *S;
}

SizeClass& ClassFor(PoolState& S, std::size_t ChunkSize) {
  for (const auto& C : S.Classes)
    if (C->ChunkSize == ChunkSize)
      return *C;
  S.Classes.push_back(std::make_unique<SizeClass>());
  S.Classes.back()->ChunkSize = ChunkSize;
  return *S.Classes.back();
}

bool IsFull(const BlockHeader* B) { return !B->FreeList && B->NextUnused + B->Class->ChunkSize > BlockSize; }

void LinkRoom(BlockHeader* B) {
  SizeClass* C = B->Class;
  B->PrevRoom = nullptr;
  B->NextRoom = C->Room;
  if (C->Room)
    C->Room->PrevRoom = B;
  C->Room = B;
  B->HasRoomLink = true;
}

void UnlinkRoom(BlockHeader* B) {
  if (!B->HasRoomLink)
    return;
  SizeClass* C = B->Class;
  if (B->PrevRoom)
    B->PrevRoom->NextRoom = B->NextRoom;
  else
    C->Room = B->NextRoom;
  if (B->NextRoom)
    B->NextRoom->PrevRoom = B->PrevRoom;
  B->PrevRoom = B->NextRoom = nullptr;
  B->HasRoomLink = false;
}

void ResetBlock(BlockHeader* B) {
  B->NextUnused = FirstChunk;
  B->Live = 0;
  B->FreeList = nullptr;
  Poison(reinterpret_cast<char*>(B) + FirstChunk, BlockSize - FirstChunk);
}

BlockHeader* NewBlock(PoolState& S, SizeClass& C) {
  // Map twice the size and keep the aligned half.
  void* Raw = mmap(nullptr, 2 * BlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (Raw == MAP_FAILED)
    throw std::bad_alloc();
  const auto Start = reinterpret_cast<std::uintptr_t>(Raw);
  const std::uintptr_t Aligned = (Start + BlockSize - 1) & ~(BlockSize - 1);
  if (Aligned > Start)
    munmap(Raw, Aligned - Start);
  const std::uintptr_t Tail = Aligned + BlockSize;
  if (Start + 2 * BlockSize > Tail)
    munmap(reinterpret_cast<void*>(Tail), Start + 2 * BlockSize - Tail);
  void* Block = reinterpret_cast<void*>(Aligned);
  // A size class past its first block holds a big table: let it fill whole huge pages.
  if (C.Blocks > 0)
    madvise(Block, BlockSize, MADV_HUGEPAGE);
#ifdef STATION_RECORD_POOL_ASAN
  // The values in the records point into the heap: the leak checker must see them.
  __lsan_register_root_region(Block, BlockSize);
#endif
  auto* B = new (Block) BlockHeader;
  B->Class = &C;
  ResetBlock(B);
  C.Blocks++;
  S.BlockCount++;
  return B;
}

void FreeBlock(PoolState& S, BlockHeader* B) {
  SizeClass* C = B->Class;
  Unpoison(B, BlockSize);
#ifdef STATION_RECORD_POOL_ASAN
  __lsan_unregister_root_region(B, BlockSize);
#endif
  B->~BlockHeader();
  munmap(B, BlockSize);
  C->Blocks--;
  S.BlockCount--;
}

}  // namespace

void* Allocate(std::size_t Size) {
  std::size_t ChunkSize = (std::max(Size, sizeof(void*)) + Alignment - 1) / Alignment * Alignment;
  if (ChunkSize > MaxChunk)
    return ::operator new(ChunkSize, std::align_val_t(BlockSize));
  PoolState& S = State();
  const std::lock_guard<std::mutex> Guard(S.Lock);
  SizeClass& C = ClassFor(S, ChunkSize);
  BlockHeader* B = C.Room;
  if (!B) {
    if (C.Spare) {
      B = C.Spare;
      C.Spare = nullptr;
    } else {
      B = NewBlock(S, C);
    }
    LinkRoom(B);
  }
  void* Chunk;
  if (B->FreeList) {
    Chunk = B->FreeList;
    Unpoison(Chunk, ChunkSize);
    B->FreeList = *static_cast<void**>(Chunk);
  } else {
    Chunk = reinterpret_cast<char*>(B) + B->NextUnused;
    Unpoison(Chunk, ChunkSize);
    B->NextUnused += ChunkSize;
  }
  B->Live++;
  if (IsFull(B))
    UnlinkRoom(B);
  return Chunk;
}

void Release(void* Chunk) noexcept {
  if (!Chunk)
    return;
  const auto Address = reinterpret_cast<std::uintptr_t>(Chunk);
  if ((Address & (BlockSize - 1)) == 0) {
    ::operator delete(Chunk, std::align_val_t(BlockSize));
    return;
  }
  auto* B = reinterpret_cast<BlockHeader*>(Address & ~(BlockSize - 1));
  PoolState& S = State();
  const std::lock_guard<std::mutex> Guard(S.Lock);
  SizeClass* C = B->Class;
  *static_cast<void**>(Chunk) = B->FreeList;
  B->FreeList = Chunk;
  Poison(Chunk, C->ChunkSize);
  if (!B->HasRoomLink)
    LinkRoom(B);
  if (--B->Live > 0)
    return;
  UnlinkRoom(B);
  if (C->Spare) {
    FreeBlock(S, B);
    return;
  }
  ResetBlock(B);
  C->Spare = B;
}

std::size_t MappedBytes() {
  PoolState& S = State();
  const std::lock_guard<std::mutex> Guard(S.Lock);
  return S.BlockCount * BlockSize;
}

}  // namespace TRecordMemoryEh
