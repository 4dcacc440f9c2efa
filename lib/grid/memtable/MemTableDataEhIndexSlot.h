// MemTableDataEhIndexSlot: one place of a key index, with its key kept compactly.
//
// An index holds one item per record. As an object with its own Variant key, an item over a text
// field costs about 150 bytes besides the search entry: the object, the Variant and a heap string
// of two bytes a character; over a million records the index outweighs the table. The key an item
// was filed under must be kept (a record's row may change without the index hearing of it, and
// the index then answers by the key it was told), but not as an object: a position holds either
// an item, or a text key packed as a row packs its texts (mostly a byte a character) in the
// index's own key store, named by its offset there and its length. The item object is made only
// when someone asks for it (TMTIndexEh::Items), and stays from then on.
//
// The store is one growing run of bytes, a key after another with nothing between them: a key of
// the store's usual text state (its type, in code page 1251) and at most kShortKeyMaxEh bytes is
// its bytes alone, its length kept in the search entry; any other key is its state and a 4-byte
// length, then its bytes. Keys given back leave holes until they make up half the store, which is
// then written afresh (TMTIndexEh::CompactKeys).
#pragma once

#include "system/String.h"
#include "system/Variant.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class TIndexItemEh;

// Where a packed key lies: Ref 0 for none.
struct TPackedKeyRefEh {
  std::uint32_t Ref = 0;     // the key's offset in its store
  std::uint8_t Length = 0;   // its byte count, or kLongKeyEh for a key with a header
};

// The Length of a key stored with its state and length before its bytes.
constexpr std::uint8_t kLongKeyEh = 0xFF;
constexpr std::uint8_t kShortKeyMaxEh = kLongKeyEh - 1;

// What holds one position's key: an item, or else a packed key.
struct TIndexSlotEh {
  TIndexItemEh* Item = nullptr;
  TPackedKeyRefEh Key;  // Ref 0 with an item
};

class TIndexKeyStoreEh {
public:
  TIndexKeyStoreEh() = default;
  TIndexKeyStoreEh(const TIndexKeyStoreEh&) = delete;
  TIndexKeyStoreEh& operator=(const TIndexKeyStoreEh&) = delete;
  TIndexKeyStoreEh(TIndexKeyStoreEh&& other) noexcept;
  TIndexKeyStoreEh& operator=(TIndexKeyStoreEh&& other) noexcept;

  // The packed form of a text key; Ref 0 for a key that is no text or too long to be worth
  // packing (an item keeps such a key).
  TPackedKeyRefEh Pack(const Variant& key);
  // The key a packed form holds, of the very text type it was given with.
  Variant Unpack(TPackedKeyRefEh key) const;
  // Whether a packed key's characters are Text's.
  bool Is(TPackedKeyRefEh key, const String& text) const;
  // Asks for a packed key's first bytes to be brought into the cache.
  void Prefetch(TPackedKeyRefEh key) const { __builtin_prefetch(FBytes.get() + key.Ref); }
  // Gives a packed key's bytes back: a hole until the store is written afresh.
  void Release(TPackedKeyRefEh key) noexcept;
  // A store with room for Other's keys but its holes, for writing Other afresh: CopyFrom then
  // never fails.
  static TIndexKeyStoreEh RoomFor(const TIndexKeyStoreEh& other);
  // Copies a key of Other into this store (made by RoomFor(Other)).
  TPackedKeyRefEh CopyFrom(const TIndexKeyStoreEh& other, TPackedKeyRefEh key) noexcept;
  // True once holes make up half of a store worth writing afresh.
  bool WantsCompacting() const;
  // Empties the store.
  void Clear() noexcept;

private:
  // The bytes a packed key takes in the store, its header included.
  std::size_t StoredSize(TPackedKeyRefEh key) const;
  // Room for Bytes more at the end; false where offsets would pass 32 bits.
  bool MakeRoom(std::size_t bytes);

  // Grown by realloc, so that a large store moves by remapping rather than by copying.
  struct TFreeBytes {
    void operator()(std::uint8_t* bytes) const noexcept;
  };
  std::unique_ptr<std::uint8_t[], TFreeBytes> FBytes;
  std::size_t FSize = 0;      // bytes written, the first one never a key's (Ref 0 names none)
  std::size_t FCapacity = 0;
  std::size_t FHoles = 0;     // bytes of keys given back
  int FUsualState = -1;       // the state of the keys stored short, -1 while none is
};
