// The record store's scratch: one operation at a time per buffer, one scratch per thread.
#include "grid/memtable/MemTableDataEhScratch.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(RecordScratch, EachThreadHasItsOwnBuffers) {
  TRecordScratchEh& mine = RecordScratchEh();
  const auto held = mine.BuiltRow.Use();
  held->assign(3, 7);
  const TRecordScratchEh* theirs = nullptr;
  std::size_t theirSize = 1;
  // The other thread takes the same buffer while this one holds it: its own, empty, and free.
  std::thread other([&] {
    TRecordScratchEh& scratch = RecordScratchEh();
    theirs = &scratch;
    const auto use = scratch.BuiltRow.Use();
    theirSize = use->size();
  });
  other.join();
  EXPECT_NE(theirs, &mine);
  EXPECT_EQ(theirSize, 0u);
  EXPECT_EQ(held->size(), 3u);
}

TEST(RecordScratch, ABufferServesAgainOnceItsUseEnds) {
  TScratchEh<String> text;
  { *text.Use() = QStringLiteral("Ёлка"); }
  const auto again = text.Use();
  EXPECT_EQ(*again, QStringLiteral("Ёлка"));  // kept for reuse, not cleared
}

#ifndef NDEBUG
TEST(RecordScratchDeathTest, ASecondUseOfABufferWhileTheFirstIsOpenFails) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        TRecordScratchEh& scratch = RecordScratchEh();
        const auto first = scratch.JoinedRow.Use();
        const auto second = scratch.JoinedRow.Use();
      },
      "one operation at a time");
}
#endif

}  // namespace
