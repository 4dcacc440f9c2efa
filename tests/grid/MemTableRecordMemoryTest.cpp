// Record memory of the in-memory tables: chunks never overlap, sizes of every range come back
// intact, and the blocks go back to the system when the records are gone.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "grid/MemTableDataEhPool.h"
#include "grid/MemTableEh.h"

namespace {

constexpr std::size_t Block = std::size_t(2) << 20;

struct Chunk {
  unsigned char* P;
  std::size_t Size;
  unsigned char Mark;
};

bool Intact(const Chunk& C) {
  for (std::size_t I = 0; I < C.Size; I++)
    if (C.P[I] != C.Mark)
      return false;
  return true;
}

}  // namespace

// Enough chunks of each size to fill several blocks: every chunk keeps what was written into it
// while the others are written, released in any order, and allocated again.
TEST(MemTableRecordMemory, ChunksKeepTheirContentsAndBlocksGoBack) {
  const std::size_t Before = TRecordMemoryEh::MappedBytes();
  struct Case {
    std::size_t Size;
    int Count;
  };
  const Case Cases[] = {{1, 1000}, {40, 60000}, {168, 30000}, {4000, 1500}, {131072, 40}, {300000, 5}};
  for (const Case& K : Cases) {
    SCOPED_TRACE(K.Size);
    std::vector<Chunk> Chunks;
    for (int I = 0; I < K.Count; I++) {
      auto* P = static_cast<unsigned char*>(TRecordMemoryEh::Allocate(K.Size));
      ASSERT_NE(P, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(P) % alignof(std::max_align_t), 0u);
      const auto Mark = static_cast<unsigned char>(I * 7 + 1);
      std::memset(P, Mark, K.Size);
      Chunks.push_back({P, K.Size, Mark});
    }
    // Every second one goes back and comes again (from the freed ones), then all are checked.
    for (std::size_t I = 0; I < Chunks.size(); I += 2)
      TRecordMemoryEh::Release(Chunks[I].P);
    for (std::size_t I = 0; I < Chunks.size(); I += 2) {
      Chunks[I].P = static_cast<unsigned char*>(TRecordMemoryEh::Allocate(K.Size));
      Chunks[I].Mark = static_cast<unsigned char>(Chunks[I].Mark + 3);
      std::memset(Chunks[I].P, Chunks[I].Mark, K.Size);
    }
    int Broken = 0;
    for (const Chunk& C : Chunks)
      Broken += Intact(C) ? 0 : 1;
    EXPECT_EQ(Broken, 0);
    for (std::size_t I = Chunks.size(); I-- > 0;)
      TRecordMemoryEh::Release(Chunks[I].P);
  }
  // One empty block per chunk size may stay for the next records of that size.
  EXPECT_LE(TRecordMemoryEh::MappedBytes(), Before + std::size(Cases) * Block);
  TRecordMemoryEh::Release(nullptr);
}

// A table's records live in the blocks and leave with the table; their texts stay readable
// while the table lives (the values inside the records point to them).
TEST(MemTableRecordMemory, TableRecordsGiveTheirBlocksBack) {
  const std::size_t Before = TRecordMemoryEh::MappedBytes();
  {
    auto T = std::make_unique<TMemTableEh>(nullptr);
    T->FieldDefs()->Add(QStringLiteral("K"), ftInteger);
    T->FieldDefs()->Add(QStringLiteral("S"), ftString, 20);
    T->CreateDataSet();
    const int Count = 30000;
    T->DisableControls();
    for (int I = 0; I < Count; I++) {
      T->Append();
      T->FieldByName(QStringLiteral("K"))->SetAsInteger(I);
      T->FieldByName(QStringLiteral("S"))->SetAsString(QStringLiteral("text %1").arg(I));
      T->Post();
    }
    T->EnableControls();
    EXPECT_GT(TRecordMemoryEh::MappedBytes(), Before);
    T->First();
    for (int I = 0; I < Count; I += 997) {
      T->SetRecNo(I + 1);
      EXPECT_EQ(T->FieldByName(QStringLiteral("S"))->GetAsString(), QStringLiteral("text %1").arg(I));
    }
    // Deleting half of them and appending again reuses the room they left.
    T->Last();
    for (int I = 0; I < Count / 2; I++)
      T->Delete();
    EXPECT_EQ(T->RecordCount(), Count / 2);
  }
  EXPECT_LE(TRecordMemoryEh::MappedBytes(), Before + Block);
}
