// The key store of an index: packed text keys one after another in one growing run of bytes.
// See MemTableDataEhIndexSlot.h for the layout.
#include "grid/MemTableDataEhIndexSlot.h"

#include "grid/MemTableDataEhRow.h"
#include "grid/MemTableDataEhRowRead.h"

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

TIndexKeyStoreEh::~TIndexKeyStoreEh() { std::free(FBytes); }

TIndexKeyStoreEh::TIndexKeyStoreEh(TIndexKeyStoreEh&& other) noexcept
    : FBytes(std::exchange(other.FBytes, nullptr)),
      FSize(std::exchange(other.FSize, 0)),
      FCapacity(std::exchange(other.FCapacity, 0)),
      FHoles(std::exchange(other.FHoles, 0)),
      FUsualState(std::exchange(other.FUsualState, -1)) {}

TIndexKeyStoreEh& TIndexKeyStoreEh::operator=(TIndexKeyStoreEh&& other) noexcept {
  if (this != &other) {
    std::free(FBytes);
    FBytes = std::exchange(other.FBytes, nullptr);
    FSize = std::exchange(other.FSize, 0);
    FCapacity = std::exchange(other.FCapacity, 0);
    FHoles = std::exchange(other.FHoles, 0);
    FUsualState = std::exchange(other.FUsualState, -1);
  }
  return *this;
}

void TIndexKeyStoreEh::Clear() noexcept {
  std::free(FBytes);
  FBytes = nullptr;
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
  auto* grown = static_cast<std::uint8_t*>(std::realloc(FBytes, capacity));
  if (!grown)
    throw std::bad_alloc();
  FBytes = grown;
  FCapacity = capacity;
  FSize = start;
  return true;
}

void TIndexKeyStoreEh::Reserve(std::size_t bytes) {
  MakeRoom(bytes);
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
  std::uint8_t* at = FBytes + FSize;
  int encoding = 0;
  const std::uint32_t size = EncodeRowTextIntoEh(text, at + kLongHeader, encoding);
  if (size > kMaxPackedBytes)
    return {};
  const int state = rsTextFirstEh + type * 3 + encoding;
  if (FUsualState < 0)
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
  return kLongHeader + KeyBytesAt(FBytes, FUsualState, key).Size;
}

Variant TIndexKeyStoreEh::Unpack(TPackedKeyRefEh key) const {
  const TKeyBytes k = KeyBytesAt(FBytes, FUsualState, key);
  return DecodeRowTextEh(k.State, k.Bytes, k.Size);
}

bool TIndexKeyStoreEh::Is(TPackedKeyRefEh key, const String& text) const {
  const TKeyBytes k = KeyBytesAt(FBytes, FUsualState, key);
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

TPackedKeyRefEh TIndexKeyStoreEh::CopyFrom(const TIndexKeyStoreEh& other, TPackedKeyRefEh key) {
  if (FUsualState < 0)
    FUsualState = other.FUsualState;
  assert(FUsualState == other.FUsualState && "a store is written afresh with the same usual state");
  const std::size_t size = other.StoredSize(key);
  if (!MakeRoom(size))
    throw std::bad_alloc();  // the keys fitted once, in a store with holes
  std::memcpy(FBytes + FSize, other.FBytes + key.Ref, size);
  const TPackedKeyRefEh copy{static_cast<std::uint32_t>(FSize), key.Length};
  FSize += size;
  return copy;
}

bool TIndexKeyStoreEh::WantsCompacting() const { return FSize >= kCompactFrom && FHoles * 2 >= FSize; }
