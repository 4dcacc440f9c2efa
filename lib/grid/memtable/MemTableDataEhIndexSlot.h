// MemTableDataEhIndexSlot: one place of a key index, with its key kept compactly.
//
// An index holds one item per record. As an object with its own Variant key, an item over a text
// field costs about 150 bytes besides the search entry: the object, the Variant and a heap string
// of two bytes a character; over a million records the index outweighs the table. The key an item
// was filed under must be kept (a record's row may change without the index hearing of it, and
// the index then answers by the key it was told), but not as an object: a position holds either
// an item, or a text key packed as a row packs its texts (mostly a byte a character) in a chunk
// of the record pool, named in the position's search entry; the entry also holds the list
// position. The item object is made only when someone asks for it (TMTIndexEh::Items), and
// stays from then on.
#pragma once

#include "system/String.h"
#include "system/Variant.h"

#include <cstdint>

class TIndexItemEh;

// What holds one position's key: an item, or else a packed key.
struct TIndexSlotEh {
  TIndexItemEh* Item = nullptr;
  std::uint32_t KeyRef = 0;  // PackIndexKeyEh's reference, 0 with an item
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
