// Record memory of the in-memory tables: blocks of one chunk size, bump-allocated, with a free
// list of the chunks given back. See MemTableDataEhPool.h for why.
#include "grid/memtable/MemTableDataEhPool.h"

#include "system/MemoryBlocks.h"
#include "system/MemoryChecks.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace TRecordMemoryEh {
namespace {

// Blocks are aligned to their size, so a chunk finds its block by masking its address. A chunk
// never starts a block (the header is there): memory that does start at a block boundary came
// from the general heap, for records too large for a block.
constexpr std::size_t kAlignment = alignof(std::max_align_t);

void Poison(void* p, std::size_t n) { MarkMemoryUnusable(p, n); }

void Unpoison(void* p, std::size_t n) { MarkMemoryUsable(p, n); }

struct SizeClass;

struct alignas(64) TBlockHeader {
  std::uint32_t Number = 0;  // first: RefOfChunk reads it from the block's start
  SizeClass* Class = nullptr;
  std::size_t NextUnused = 0;  // offset of the first chunk never handed out
  std::size_t Live = 0;        // chunks handed out and not given back
  void* FreeList = nullptr;    // chunks given back; each holds the next one's address
  TBlockHeader* PrevRoom = nullptr;
  TBlockHeader* NextRoom = nullptr;
  bool HasRoomLink = false;
};

static_assert(offsetof(TBlockHeader, Number) == 0, "a block starts with its number");

constexpr std::size_t kFirstChunk = (sizeof(TBlockHeader) + kAlignment - 1) / kAlignment * kAlignment;

struct SizeClass {
  std::size_t ChunkSize = 0;
  TBlockHeader* Room = nullptr;  // blocks with a chunk to hand out
  std::size_t Blocks = 0;
};

// Every record made or freed takes the pool's lock, and holds it for a few dozen instructions (a
// block is mapped once per 2 MB of records): spinning costs a fraction of a mutex's lock and
// unlock. A waiter yields its turn rather than burn it.
class TPoolLock {
public:
  void Acquire() noexcept {
    while (FHeld.exchange(true, std::memory_order_acquire))
      while (FHeld.load(std::memory_order_relaxed))
        std::this_thread::yield();
  }
  void Release() noexcept { FHeld.store(false, std::memory_order_release); }

private:
  std::atomic<bool> FHeld{false};
};

class TPoolLockGuard {
public:
  explicit TPoolLockGuard(TPoolLock& lock) : FLock(lock) { FLock.Acquire(); }
  ~TPoolLockGuard() { FLock.Release(); }
  TPoolLockGuard(const TPoolLockGuard&) = delete;
  TPoolLockGuard& operator=(const TPoolLockGuard&) = delete;

private:
  TPoolLock& FLock;
};

// Chunk sizes below this many bytes find their class by index.
constexpr std::size_t kIndexedChunkSizes = 2048;

struct TPoolState {
  TPoolLock Lock;
  std::vector<std::unique_ptr<SizeClass>> Classes;
  std::array<SizeClass*, kIndexedChunkSizes / 8> ClassBySize{};  // by chunk size / 8
  std::size_t BlockCount = 0;
  // One empty block kept for whichever size needs a block next, so that a record added and
  // deleted in turn does not map and unmap a block each time. One for the whole pool: a record
  // and its row take chunks of different sizes, and a table gone should leave little behind.
  TBlockHeader* Spare = nullptr;
  // Block numbers given back, taken before new ones; NextNumber is the first never given.
  std::vector<std::uint32_t> FreeNumbers;
  std::uint32_t NextNumber = 0;
};

// Never destroyed: records of tables that outlive static destruction still give their memory back.
TPoolState& State() {
  static TPoolState* s = new TPoolState;
  return *s;
}

SizeClass& ClassFor(TPoolState& s, std::size_t chunkSize) {
  // Chunk sizes are multiples of 8.
  const bool indexed = chunkSize < kIndexedChunkSizes;
  if (indexed && s.ClassBySize[chunkSize / 8])
    return *s.ClassBySize[chunkSize / 8];
  if (!indexed)
    for (const auto& c : s.Classes)
      if (c->ChunkSize == chunkSize)
        return *c;
  s.Classes.push_back(std::make_unique<SizeClass>());
  SizeClass* c = s.Classes.back().get();
  c->ChunkSize = chunkSize;
  if (indexed)
    s.ClassBySize[chunkSize / 8] = c;
  return *c;
}

bool IsFull(const TBlockHeader* b) { return !b->FreeList && b->NextUnused + b->Class->ChunkSize > kBlockSize; }

void LinkRoom(TBlockHeader* b) {
  SizeClass* c = b->Class;
  b->PrevRoom = nullptr;
  b->NextRoom = c->Room;
  if (c->Room)
    c->Room->PrevRoom = b;
  c->Room = b;
  b->HasRoomLink = true;
}

void UnlinkRoom(TBlockHeader* b) {
  if (!b->HasRoomLink)
    return;
  SizeClass* c = b->Class;
  if (b->PrevRoom)
    b->PrevRoom->NextRoom = b->NextRoom;
  else
    c->Room = b->NextRoom;
  if (b->NextRoom)
    b->NextRoom->PrevRoom = b->PrevRoom;
  b->PrevRoom = b->NextRoom = nullptr;
  b->HasRoomLink = false;
}

void ResetBlock(TBlockHeader* b) {
  b->NextUnused = kFirstChunk;
  b->Live = 0;
  b->FreeList = nullptr;
  Poison(reinterpret_cast<char*>(b) + kFirstChunk, kBlockSize - kFirstChunk);
}

TBlockHeader* NewBlock(TPoolState& s, SizeClass& c) {
  if (s.FreeNumbers.empty() && s.NextNumber >= kMaxBlocks)
    throw std::bad_alloc();  // references name at most kMaxBlocks blocks
  // Room for every number given out, so that giving one back (in Release) never allocates.
  if (s.FreeNumbers.empty() && s.FreeNumbers.capacity() <= s.NextNumber)
    s.FreeNumbers.reserve(2 * (std::size_t(s.NextNumber) + 1));
  void* block = AllocateAlignedBlock(kBlockSize, false);
  // The values in the records point into the heap: the leak checker must see them.
  AddLeakCheckRoot(block, kBlockSize);
  auto* b = new (block) TBlockHeader;
  if (s.FreeNumbers.empty()) {
    b->Number = s.NextNumber++;
  } else {
    b->Number = s.FreeNumbers.back();
    s.FreeNumbers.pop_back();
  }
  BlockTable[b->Number] = static_cast<std::uint8_t*>(block);
  b->Class = &c;
  ResetBlock(b);
  c.Blocks++;
  s.BlockCount++;
  return b;
}

void FreeBlock(TPoolState& s, TBlockHeader* b) {
  SizeClass* c = b->Class;
  BlockTable[b->Number] = nullptr;
  s.FreeNumbers.push_back(b->Number);
  Unpoison(b, kBlockSize);
  RemoveLeakCheckRoot(b, kBlockSize);
  b->~TBlockHeader();
  ReleaseAlignedBlock(b, kBlockSize);
  c->Blocks--;
  s.BlockCount--;
}

}  // namespace

void* Allocate(std::size_t size) { return Allocate(size, kAlignment); }

// Chunks of one size class follow each other from a 64-byte boundary, so that every chunk is
// aligned to the largest power of two dividing its size.
void* Allocate(std::size_t size, std::size_t granularity) {
  assert(granularity >= sizeof(void*) && (granularity & (granularity - 1)) == 0 && granularity <= kAlignment);
  // A power of two: rounded by a mask, not a division.
  std::size_t chunkSize = (std::max(size, sizeof(void*)) + granularity - 1) & ~(granularity - 1);
  if (chunkSize > kMaxChunk)
    return ::operator new(chunkSize, std::align_val_t(kBlockSize));
  TPoolState& s = State();
  const TPoolLockGuard guard(s.Lock);
  SizeClass& c = ClassFor(s, chunkSize);
  TBlockHeader* b = c.Room;
  if (!b) {
    if (s.Spare) {
      b = s.Spare;
      s.Spare = nullptr;
      b->Class = &c;
      c.Blocks++;
    } else {
      b = NewBlock(s, c);
    }
    LinkRoom(b);
  }
  void* chunk;
  if (b->FreeList) {
    chunk = b->FreeList;
    Unpoison(chunk, chunkSize);
    b->FreeList = *static_cast<void**>(chunk);
  } else {
    chunk = reinterpret_cast<char*>(b) + b->NextUnused;
    Unpoison(chunk, chunkSize);
    b->NextUnused += chunkSize;
  }
  b->Live++;
  if (IsFull(b))
    UnlinkRoom(b);
  return chunk;
}

std::size_t ChunkSize(const void* chunk) noexcept {
  const auto address = reinterpret_cast<std::uintptr_t>(chunk);
  if (!chunk || (address & (kBlockSize - 1)) == 0)
    return 0;
  // A block's size class stays while it holds a chunk handed out: no lock needed.
  const auto* b = reinterpret_cast<const TBlockHeader*>(address & ~(kBlockSize - 1));
  return b->Class->ChunkSize;
}

void Release(void* chunk) noexcept {
  if (!chunk)
    return;
  const auto address = reinterpret_cast<std::uintptr_t>(chunk);
  if ((address & (kBlockSize - 1)) == 0) {
    ::operator delete(chunk, std::align_val_t(kBlockSize));
    return;
  }
  auto* b = reinterpret_cast<TBlockHeader*>(address & ~(kBlockSize - 1));
  TPoolState& s = State();
  const TPoolLockGuard guard(s.Lock);
  SizeClass* c = b->Class;
  *static_cast<void**>(chunk) = b->FreeList;
  b->FreeList = chunk;
  Poison(chunk, c->ChunkSize);
  if (!b->HasRoomLink)
    LinkRoom(b);
  if (--b->Live > 0)
    return;
  UnlinkRoom(b);
  if (s.Spare) {
    FreeBlock(s, b);
    return;
  }
  ResetBlock(b);
  c->Blocks--;
  b->Class = nullptr;
  s.Spare = b;
}

std::size_t MappedBytes() {
  TPoolState& s = State();
  const TPoolLockGuard guard(s.Lock);
  return s.BlockCount * kBlockSize;
}

}  // namespace TRecordMemoryEh
