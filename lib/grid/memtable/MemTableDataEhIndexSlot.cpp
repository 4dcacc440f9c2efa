// The key store of an index: packed text keys one after another in one growing run of bytes.
// See MemTableDataEhIndexSlot.h for the layout.
#include "grid/memtable/MemTableDataEhIndexSlot.h"

#include "grid/memtable/MemTableDataEhRow.h"
#include "grid/memtable/MemTableDataEhRowRead.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace {

// Longer keys stay in items: they are rare, and would make the store's holes large.
constexpr std::size_t kMaxPackedBytes = 1024;
// A long key's header: its state, then its byte count.
constexpr std::size_t kLongHeader = 1 + sizeof(std::uint32_t);
// Stores smaller than this are never written afresh: their holes cost little.
constexpr std::size_t kCompactFrom = std::size_t(64) << 10;

struct TKeyBytes {
  int State;
  std::uint32_t Size;
  const std::uint8_t* Bytes;
};

}  // namespace

void TIndexKeyStoreEh::TFreeBytes::operator()(std::uint8_t* bytes) const noexcept { std::free(bytes); }

TIndexKeyStoreEh::TIndexKeyStoreEh(TIndexKeyStoreEh&& other) noexcept
    : FBytes(std::move(other.FBytes)),
      FSize(std::exchange(other.FSize, 0)),
      FCapacity(std::exchange(other.FCapacity, 0)),
      FHoles(std::exchange(other.FHoles, 0)),
      FUsualState(std::exchange(other.FUsualState, -1)) {}

TIndexKeyStoreEh& TIndexKeyStoreEh::operator=(TIndexKeyStoreEh&& other) noexcept {
  if (this != &other) {
    FBytes = std::move(other.FBytes);
    FSize = std::exchange(other.FSize, 0);
    FCapacity = std::exchange(other.FCapacity, 0);
    FHoles = std::exchange(other.FHoles, 0);
    FUsualState = std::exchange(other.FUsualState, -1);
  }
  return *this;
}

void TIndexKeyStoreEh::Clear() noexcept {
  FBytes.reset();
  FSize = FCapacity = FHoles = 0;
  FUsualState = -1;
}

// Grows by half at a time: the store's pages past what is written are never touched, so that the
// room kept costs address space, not memory.
bool TIndexKeyStoreEh::MakeRoom(std::size_t bytes) {
  const std::size_t start = std::max<std::size_t>(FSize, 1);
  if (bytes > std::numeric_limits<std::uint32_t>::max() - start)
    return false;
  const std::size_t need = start + bytes;
  if (need <= FCapacity)
    return true;
  const std::size_t capacity = std::max({need, FCapacity + FCapacity / 2, std::size_t(256)});
  auto* grown = static_cast<std::uint8_t*>(std::realloc(FBytes.get(), capacity));
  if (!grown)
    throw std::bad_alloc();  // the old bytes stay where they were, still owned
  (void)FBytes.release();
  FBytes.reset(grown);
  FCapacity = capacity;
  FSize = start;
  return true;
}

TPackedKeyRefEh TIndexKeyStoreEh::Pack(const Variant& key) {
  const int type = RowTextTypeOrdinalEh(key.VarType());
  if (type < 0)
    return {};
  const String& text = key.StrRef();
  const std::size_t room = RowTextRoomEh(text.size());
  if (room > kMaxPackedBytes * 3 || !MakeRoom(kLongHeader + room))
    return {};
  // Encoded where a long key's bytes go; moved back over the header if the key is short.
  std::uint8_t* at = FBytes.get() + FSize;
  int encoding = 0;
  const std::uint32_t size = EncodeRowTextIntoEh(text, at + kLongHeader, encoding);
  if (size > kMaxPackedBytes)
    return {};
  const int state = rsTextFirstEh + type * 3 + encoding;
  // Set once, by the first key in code page 1251 (a field's texts mostly are): keys stored short
  // are read by it.
  if (FUsualState < 0 && encoding == rteCp1251Eh)
    FUsualState = state;
  const TPackedKeyRefEh ref{static_cast<std::uint32_t>(FSize), 0};
  if (state == FUsualState && size <= kShortKeyMaxEh) {
    std::memmove(at, at + kLongHeader, size);
    FSize += size;
    return {ref.Ref, static_cast<std::uint8_t>(size)};
  }
  at[0] = static_cast<std::uint8_t>(state);
  std::memcpy(at + 1, &size, sizeof(size));
  FSize += kLongHeader + size;
  return {ref.Ref, kLongKeyEh};
}

namespace {

TKeyBytes KeyBytesAt(const std::uint8_t* store, int usualState, TPackedKeyRefEh key) {
  const std::uint8_t* at = store + key.Ref;
  if (key.Length != kLongKeyEh)
    return {usualState, key.Length, at};
  std::uint32_t size;
  std::memcpy(&size, at + 1, sizeof(size));
  return {at[0], size, at + kLongHeader};
}

}  // namespace

std::size_t TIndexKeyStoreEh::StoredSize(TPackedKeyRefEh key) const {
  if (key.Length != kLongKeyEh)
    return key.Length;
  return kLongHeader + KeyBytesAt(FBytes.get(), FUsualState, key).Size;
}

Variant TIndexKeyStoreEh::Unpack(TPackedKeyRefEh key) const {
  const TKeyBytes k = KeyBytesAt(FBytes.get(), FUsualState, key);
  return DecodeRowTextEh(k.State, k.Bytes, k.Size);
}

bool TIndexKeyStoreEh::Is(TPackedKeyRefEh key, const String& text) const {
  const TKeyBytes k = KeyBytesAt(FBytes.get(), FUsualState, key);
  TRowValueEh v;
  v.Kind = rvTextEh;
  v.Encoding = static_cast<TRowTextEncodingEh>((k.State - rsTextFirstEh) % 3);
  v.Size = k.Size;
  v.Bytes = k.Bytes;
  return RowTextEqualsEh(v, text);
}

void TIndexKeyStoreEh::Release(TPackedKeyRefEh key) noexcept {
  if (key.Ref != 0)
    FHoles += StoredSize(key);
}

TIndexKeyStoreEh TIndexKeyStoreEh::RoomFor(const TIndexKeyStoreEh& other) {
  TIndexKeyStoreEh store;
  store.FUsualState = other.FUsualState;
  store.MakeRoom(other.FSize - other.FHoles);
  return store;
}

TPackedKeyRefEh TIndexKeyStoreEh::CopyFrom(const TIndexKeyStoreEh& other, TPackedKeyRefEh key) noexcept {
  const std::size_t size = other.StoredSize(key);
  [[maybe_unused]] const bool room = MakeRoom(size);
  assert(room && FSize + size <= FCapacity && "RoomFor made room for every key");
  std::memcpy(FBytes.get() + FSize, other.FBytes.get() + key.Ref, size);
  const TPackedKeyRefEh copy{static_cast<std::uint32_t>(FSize), key.Length};
  FSize += size;
  return copy;
}

bool TIndexKeyStoreEh::WantsCompacting() const { return FSize >= kCompactFrom && FHoles * 2 >= FSize; }
