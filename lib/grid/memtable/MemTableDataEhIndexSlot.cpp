// Packed index keys: a text's row state (its type and encoding), its byte count, then its bytes,
// in one chunk of the record pool named by its 32-bit reference. The count takes one byte below
// kLongText, else that byte and four more.
#include "grid/memtable/MemTableDataEhIndexSlot.h"

#include "grid/memtable/MemTableDataEhPool.h"
#include "grid/memtable/MemTableDataEhRow.h"
#include "grid/memtable/MemTableDataEhRowRead.h"

#include <cstring>
#include <vector>

namespace {

constexpr std::uint8_t kLongText = 0xFF;
// Longer keys stay in items: they are rare, and a pool chunk of their size would be too.
constexpr std::size_t kMaxPackedBytes = 1024;

struct TPackedKey {
  int State;
  std::uint32_t Size;
  const std::uint8_t* Bytes;
};

TPackedKey PackedKeyOf(std::uint32_t ref) {
  const auto* chunk = static_cast<const std::uint8_t*>(TRecordMemoryEh::ChunkOfRef(ref));
  if (chunk[1] != kLongText)
    return {chunk[0], chunk[1], chunk + 2};
  std::uint32_t size;
  std::memcpy(&size, chunk + 2, sizeof(size));
  return {chunk[0], size, chunk + 2 + sizeof(size)};
}

}  // namespace

std::uint32_t PackIndexKeyEh(const Variant& key) {
  const int type = RowTextTypeOrdinalEh(key.VarType());
  if (type < 0)
    return 0;
  const String& text = key.StrRef();
  const std::size_t room = RowTextRoomEh(text.size());
  if (room > kMaxPackedBytes * 3)
    return 0;
  thread_local std::vector<std::uint8_t> bytes;
  if (bytes.size() < room)
    bytes.resize(room);
  int encoding = 0;
  const std::uint32_t size = EncodeRowTextIntoEh(text, bytes.data(), encoding);
  if (size > kMaxPackedBytes)
    return 0;
  const std::size_t header = size < kLongText ? 2 : 2 + sizeof(size);
  auto* chunk = static_cast<std::uint8_t*>(TRecordMemoryEh::Allocate(header + size, 8));
  chunk[0] = static_cast<std::uint8_t>(rsTextFirstEh + type * 3 + encoding);
  if (size < kLongText) {
    chunk[1] = static_cast<std::uint8_t>(size);
  } else {
    chunk[1] = kLongText;
    std::memcpy(chunk + 2, &size, sizeof(size));
  }
  std::memcpy(chunk + header, bytes.data(), size);
  return TRecordMemoryEh::RefOfChunk(chunk);
}

Variant UnpackIndexKeyEh(std::uint32_t ref) {
  const TPackedKey key = PackedKeyOf(ref);
  return DecodeRowTextEh(key.State, key.Bytes, key.Size);
}

bool PackedIndexKeyIsEh(std::uint32_t ref, const String& text) {
  const TPackedKey key = PackedKeyOf(ref);
  TRowValueEh v;
  v.Kind = rvTextEh;
  v.Encoding = static_cast<TRowTextEncodingEh>((key.State - rsTextFirstEh) % 3);
  v.Size = key.Size;
  v.Bytes = key.Bytes;
  return RowTextEqualsEh(v, text);
}

void ReleaseIndexKeyEh(std::uint32_t ref) noexcept { TRecordMemoryEh::Release(TRecordMemoryEh::ChunkOfRef(ref)); }
