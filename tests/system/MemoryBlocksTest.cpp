// Size-aligned memory blocks: alignment to the block's own size, zero-filled writable pages
// with or without the huge-page hint, and an out-of-memory answer instead of a bad pointer.
#include "system/MemoryBlocks.h"

#include "system/MemoryChecks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace {

TEST(AlignedBlocks, AreAlignedToTheirSizeZeroFilledAndWritable) {
  struct TCase {
    std::size_t Size;
    bool HugePages;
  };
  const TCase cases[] = {{std::size_t(64) << 10, false}, {std::size_t(2) << 20, false}, {std::size_t(2) << 20, true},
                         {std::size_t(4) << 20, true}};
  for (const TCase& c : cases) {
    // Several at once, so that a block which happened to land aligned proves nothing alone.
    std::vector<void*> blocks;
    for (int i = 0; i < 3; ++i) {
      void* block = AllocateAlignedBlock(c.Size, c.HugePages);
      ASSERT_NE(block, nullptr);
      blocks.push_back(block);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % c.Size, 0u) << c.Size;
      auto* bytes = static_cast<unsigned char*>(block);
      EXPECT_EQ(bytes[0], 0);
      EXPECT_EQ(bytes[c.Size / 2], 0);
      EXPECT_EQ(bytes[c.Size - 1], 0);
      std::memset(block, 0xA5, c.Size);  // every byte of the block is ours
      EXPECT_EQ(bytes[c.Size - 1], 0xA5);
    }
    for (void* block : blocks) ReleaseAlignedBlock(block, c.Size);
  }
}

TEST(AlignedBlocks, ReleasedBlockCanBeAllocatedAgainAndNullIsIgnored) {
  const std::size_t size = std::size_t(2) << 20;
  for (int i = 0; i < 64; ++i) ReleaseAlignedBlock(AllocateAlignedBlock(size, i % 2 == 0), size);
  ReleaseAlignedBlock(nullptr, size);
}

TEST(AlignedBlocks, PagesOfferedBackStayUsable) {
  const std::size_t size = std::size_t(2) << 20;
  void* block = AllocateAlignedBlock(size, false);
  auto* bytes = static_cast<unsigned char*>(block);
  std::memset(block, 0x5A, size);
  OfferBlockPagesBack(block, size);
  // Either still there or taken by the system (then zeros): never anything else.
  EXPECT_TRUE(bytes[0] == 0x5A || bytes[0] == 0);
  std::memset(block, 0x3C, size);
  EXPECT_EQ(bytes[size - 1], 0x3C);
  OfferBlockPagesBack(nullptr, size);
  ReleaseAlignedBlock(block, size);
}

#ifdef STATION_ADDRESS_SANITIZER
// The pool marks the chunks it holds as untouchable: a record read after it is freed must be
// reported, not read quietly.
TEST(MemoryChecksDeathTest, MemoryMarkedUnusableIsReportedWhenTouchedAndUsableAgainAfter) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::vector<unsigned char> memory(64, 1);
  MarkMemoryUnusable(memory.data() + 16, 16);
  EXPECT_DEATH({ [[maybe_unused]] volatile unsigned char byte = memory[20]; }, "use-after-poison");
  EXPECT_EQ(memory[15], 1);  // the bytes around stay usable
  MarkMemoryUsable(memory.data() + 16, 16);
  EXPECT_EQ(memory[20], 1);
}
#endif

TEST(AlignedBlocks, TooLargeForTheAddressSpaceRaisesBadAlloc) {
  // 2^62 bytes is far past any user address space (and twice it still fits a size_t).
  EXPECT_THROW(AllocateAlignedBlock(std::size_t(1) << 62, false), std::bad_alloc);
}

}  // namespace
