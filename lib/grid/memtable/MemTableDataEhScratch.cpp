// MemTableDataEhScratch: the kept chunks go back where they came from when their thread ends.
#include "grid/memtable/MemTableDataEhScratch.h"

#include "grid/memtable/MemTableDataEhPool.h"
#include "system/MemoryBlocks.h"

TSpareRowChunkEh::~TSpareRowChunkEh() { TRecordMemoryEh::Release(Chunk); }

TSortMappingEh::~TSortMappingEh() { ReleaseAlignedBlock(Block, Size); }
