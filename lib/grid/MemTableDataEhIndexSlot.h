// MemTableDataEhIndexSlot: one place of a key index, with its key kept compactly.
//
// An index holds one item per record. As an object with its own Variant key, an item over a text
// field costs about 150 bytes besides the search entry: the object, the Variant and a heap string
// of two bytes a character; over a million records the index outweighs the table. The key an item
// was filed under must be kept (a record's row may change without the index hearing of it, and
// the index then answers by the key it was told), but not as an object: a slot holds either an
// item, or a text key packed as a row packs its texts (mostly a byte a character) in a chunk of
// the record pool, and the item's list position beside it. The item object is made only when
// someone asks for it (TMTIndexEh::Items), and stays from then on.
#pragma once

#include "system/String.h"
#include "system/Variant.h"

#include <cassert>
#include <cstdint>

class TIndexItemEh;

class TIndexSlotEh {
public:
  static TIndexSlotEh OfItem(TIndexItemEh* item) {
    TIndexSlotEh slot;
    slot.FBits = reinterpret_cast<std::uintptr_t>(item);
    assert(!(slot.FBits & kPackedBit) && "an item's address leaves the top bit clear");
    return slot;
  }
  // A packed key (PackIndexKeyEh) and a list position that fits 31 bits (see CanPackPlace).
  static TIndexSlotEh OfPackedKey(std::uint32_t keyRef, int place) {
    assert(keyRef != 0 && CanPackPlace(place));
    TIndexSlotEh slot;
    slot.FBits = kPackedBit | (std::uint64_t(keyRef) << kKeyShift) | static_cast<std::uint32_t>(place);
    return slot;
  }
  static bool CanPackPlace(int place) { return place >= 0; }

  bool HoldsItem() const { return !(FBits & kPackedBit); }
  TIndexItemEh* Item() const {
    assert(HoldsItem());
    return reinterpret_cast<TIndexItemEh*>(static_cast<std::uintptr_t>(FBits));
  }
  std::uint32_t KeyRef() const {
    assert(!HoldsItem());
    return static_cast<std::uint32_t>(FBits >> kKeyShift);
  }
  // The list position of a packed key's record.
  int PackedPlace() const {
    assert(!HoldsItem());
    return static_cast<int>(FBits & kPlaceMask);
  }
  void SetPackedPlace(int place) {
    assert(!HoldsItem() && CanPackPlace(place));
    FBits = (FBits & ~kPlaceMask) | static_cast<std::uint32_t>(place);
  }

private:
  static constexpr std::uint64_t kPackedBit = std::uint64_t(1) << 63;
  static constexpr int kKeyShift = 31;
  static constexpr std::uint64_t kPlaceMask = (std::uint64_t(1) << kKeyShift) - 1;
  std::uint64_t FBits = 0;
};

// The packed form of a text key, in a chunk of the record pool; 0 for a key that is no text or
// too long to be worth packing (an item keeps such a key).
std::uint32_t PackIndexKeyEh(const Variant& key);
// The key a packed form holds, of the very text type it was given with.
Variant UnpackIndexKeyEh(std::uint32_t ref);
// Whether a packed key's characters are Text's.
bool PackedIndexKeyIsEh(std::uint32_t ref, const String& text);
// Gives a packed key's chunk back.
void ReleaseIndexKeyEh(std::uint32_t ref) noexcept;
