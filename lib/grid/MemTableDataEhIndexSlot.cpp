// Packed index keys: a text's row state (its type and encoding), its byte count, then its bytes,
// in one chunk of the record pool named by its 32-bit reference.
#include "grid/MemTableDataEhIndexSlot.h"

#include "grid/MemTableDataEhPool.h"
#include "grid/MemTableDataEhRow.h"
#include "grid/MemTableDataEhRowRead.h"

#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kHeaderSize = 1 + sizeof(std::uint32_t);
// Longer keys stay in items: they are rare, and a pool chunk of their size would be too.
constexpr std::size_t kMaxPackedBytes = 1024;

const std::uint8_t* ChunkOf(std::uint32_t ref) { return static_cast<const std::uint8_t*>(TRecordMemoryEh::ChunkOfRef(ref)); }

std::uint32_t SizeOf(const std::uint8_t* chunk) {
  std::uint32_t size;
  std::memcpy(&size, chunk + 1, sizeof(size));
  return size;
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
  auto* chunk = static_cast<std::uint8_t*>(TRecordMemoryEh::Allocate(kHeaderSize + size, 8));
  chunk[0] = static_cast<std::uint8_t>(rsTextFirstEh + type * 3 + encoding);
  std::memcpy(chunk + 1, &size, sizeof(size));
  std::memcpy(chunk + kHeaderSize, bytes.data(), size);
  return TRecordMemoryEh::RefOfChunk(chunk);
}

Variant UnpackIndexKeyEh(std::uint32_t ref) {
  const std::uint8_t* chunk = ChunkOf(ref);
  return DecodeRowTextEh(chunk[0], chunk + kHeaderSize, SizeOf(chunk));
}

bool PackedIndexKeyIsEh(std::uint32_t ref, const String& text) {
  const std::uint8_t* chunk = ChunkOf(ref);
  TRowValueEh v;
  v.Kind = rvTextEh;
  v.Encoding = static_cast<TRowTextEncodingEh>((chunk[0] - rsTextFirstEh) % 3);
  v.Size = SizeOf(chunk);
  v.Bytes = chunk + kHeaderSize;
  return RowTextEqualsEh(v, text);
}

void ReleaseIndexKeyEh(std::uint32_t ref) noexcept { TRecordMemoryEh::Release(TRecordMemoryEh::ChunkOfRef(ref)); }
