// MemTableDataEhScratch: the one owner of the record store's scratch memory and kept state.
//
// Rows are put together, texts decoded and sort keys made millions of times on the busy paths
// (append, sort, filter, index): each of those puts its bytes in a buffer that only ever grows
// instead of allocating on every call. These buffers, the chunks kept for the next record or
// sort, and the state of one expression evaluation all live here, in TRecordScratchEh, and
// nowhere else in the record store.
//
// The rule:
// - The scratch is per thread (RecordScratchEh()): a table is worked on by one thread at a time,
//   but two tables may be worked on by two threads at once, and a buffer shared between them
//   would be a data race. It lives as long as its thread.
// - A buffer is taken for one operation with Use(), held in a local for as long as its bytes
//   are read; the use asserts that no other use of the same buffer is open on the thread, so an
//   operation that comes back into itself (directly or through another) fails in the test build
//   instead of overwriting what its caller still reads.
// - A kept chunk (TSpareRowChunkEh, TSortMappingEh) is taken out whole with std::exchange and
//   put back whole: it is never shared, so it needs no use.
// - Per process the record store keeps only what records are found by without a lock: the
//   record pool and its block table (changed behind the pool's lock), the row layouts' numbers
//   and pages (behind their mutex), and the count of structure changes (atomic). Those are never
//   destroyed, so that tables that outlive static destruction still free their records.
#pragma once

#include "system/String.h"
#include "system/Variant.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

// A buffer of the scratch: T, taken for one operation at a time.
template <class T>
class TScratchEh {
public:
  // Holds the buffer for one operation; the buffer is free again when the use ends.
  class TUse {
  public:
    explicit TUse(TScratchEh& scratch) : FScratch(scratch) {
#ifndef NDEBUG
      assert(!scratch.FInUse && "a scratch buffer serves one operation at a time");
      scratch.FInUse = true;
#endif
    }
    ~TUse() {
#ifndef NDEBUG
      FScratch.FInUse = false;
#endif
    }
    TUse(const TUse&) = delete;
    TUse& operator=(const TUse&) = delete;
    T& operator*() const { return FScratch.FValue; }
    T* operator->() const { return &FScratch.FValue; }

  private:
    TScratchEh& FScratch;
  };

  [[nodiscard]] TUse Use() { return TUse(*this); }

private:
  T FValue{};
#ifndef NDEBUG
  bool FInUse = false;
#endif
};

// The roomy chunk the row of the last new record left when that record was added, kept for the
// next new record's row: a bulk load then makes each record's row with one allocation, of its
// own size, and gives nothing back (MemTableDataEhRecords.cpp).
struct TSpareRowChunkEh {
  std::uint8_t* Chunk = nullptr;
  std::size_t Size = 0;
  TSpareRowChunkEh() = default;
  TSpareRowChunkEh(const TSpareRowChunkEh&) = delete;
  TSpareRowChunkEh& operator=(const TSpareRowChunkEh&) = delete;
  ~TSpareRowChunkEh();
};

// The mapping of the last large sort, kept for the next one (MemTableDataEhKeySort.cpp).
struct TSortMappingEh {
  void* Block = nullptr;
  std::size_t Size = 0;
  TSortMappingEh() = default;
  TSortMappingEh(const TSortMappingEh&) = delete;
  TSortMappingEh& operator=(const TSortMappingEh&) = delete;
  ~TSortMappingEh();
};

// The last text an index coded and its code (MemTableDataEhIndexes.cpp).
struct TKeyCodeMemoEh {
  static constexpr quint64 kNoCode = ~quint64(0);  // above every key code, so never a real one
  String Text;
  quint64 Code = kNoCode;
};

// The state of one evaluation of a filter or aggregate expression (MemTableDataEhExpr.cpp):
// function arguments collected in one list for the whole evaluation, as the dataset's
// expressions always did, and the aggregate's current row.
struct TExprStateEh {
  std::vector<Variant> Args;
  int CurAggRow = 0;
};

struct TRecordScratchEh {
  // Rows put together or copied aside before they go into a record.
  TScratchEh<std::vector<std::uint8_t>> NullRow;      // every value Null: a record cleared
  TScratchEh<std::vector<std::uint8_t>> FittedRow;    // a small row moving into its record's chunk
  TScratchEh<std::vector<std::uint8_t>> CompactRow;   // a row made compact for a new record
  TScratchEh<std::vector<std::uint8_t>> BuiltRow;     // a new record's row, from its values
  TScratchEh<std::vector<std::uint8_t>> JoinedRow;    // a row coming back into its record's chunk
  TScratchEh<std::vector<std::uint8_t>> EncodedText;  // a text value encoded for its span
  TScratchEh<std::vector<std::uint8_t>> ExpandedRow;  // a compact row taking its states back
  TScratchEh<std::vector<std::uint8_t>> CopiedRow;    // a row copied from a record of the layout

  // Texts read from rows.
  TScratchEh<String> DecodedText;                 // a text read as characters
  TScratchEh<std::vector<QChar>> SortKeyChars;    // the characters of a sort key
  TScratchEh<std::vector<QChar>> PrefixChars;     // the characters of a view's sort prefix
  TScratchEh<String> SortTextA;                   // two texts a sort compares
  TScratchEh<String> SortTextB;
  TScratchEh<String> ComparedText;                // a text compared with a string
  TScratchEh<String> EqualedText;                 // a text tested for equality with a string
  TScratchEh<String> FilterTextA;                 // two texts a filter compares
  TScratchEh<String> FilterTextB;

  TScratchEh<TKeyCodeMemoEh> KeyCode;
  TScratchEh<TExprStateEh> Evaluation;

  // Chunks kept for the next record and the next large sort.
  TSpareRowChunkEh SpareRowChunk;
  TSortMappingEh SortMapping;
};

// This thread's scratch.
inline TRecordScratchEh& RecordScratchEh() {
  thread_local TRecordScratchEh scratch;
  return scratch;
}
