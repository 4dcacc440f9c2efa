// MemTableDataEhRow: how a record keeps its current values in one packed block of bytes.
//
// A table holds up to millions of records; a Variant per value and a heap text per string made
// a record several times larger than its data. The row layout, made once per table structure,
// gives each field a storage kind: integers, booleans and dates at their native width (a date
// field's whole days and a time field's milliseconds in 32 bits), floats and date-times as
// doubles, currency as its exact 64-bit amount, texts as bytes with a length prefix (code
// page 1251 when every character has a byte there, else UTF-8, else the UTF-16 units as they
// are). Values of any other type, values of a type the field does not store natively (written
// past the field's conversion) and dates or times the narrow slot cannot give back exactly (a
// date with a fraction, a time finer than a millisecond) are kept aside as Variants, so that every value
// comes back with exactly the type it was stored with.
//
// The row: one byte of record flags (a tag bit, update status, edit state, compact), the layout's
// number in two bytes (low byte first), the fixed-width slots in field order, a 4-bit state per
// field (Null, Empty, a native value, a value kept aside, or which text type and encoding), then
// the texts of the text fields that hold one, in field order. Most rows hold every value in its
// field's usual form (a native value, a text of the field's type in code page 1251): such a row
// is kept compact, without its states (a flag bit says so), and takes them back on the first
// value stored in another form. Every reader of states and texts goes through RowStateEh and
// RowTextsStartEh, which know both forms.
#pragma once

#include "system/Variant.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

class TMemoryRecordEh;
class TRecordsListEh;
struct TRecordExtrasEh;
class TMTDataStructEh;

enum TRowKindEh : std::uint8_t {
  rkBoxedEh,     // kept aside as a Variant
  rkInt16Eh,
  rkInt32Eh,
  rkInt64Eh,
  rkBoolEh,
  rkDoubleEh,    // doubles and dates
  rkCurrencyEh,  // the exact amount in ten-thousandths
  rkTextEh,
  rkDateEh,  // a date field's whole days as a 32-bit day number
  rkTimeEh   // a time field's milliseconds as a 32-bit number
};

// The 4-bit state of one field in a row.
enum TRowStateEh : std::uint8_t {
  rsNullEh = 0,  // a zeroed row is all Null, as a new record is
  rsEmptyEh = 1,
  rsNativeEh = 2,
  rsBoxedEh = 3,
  rsTextFirstEh = 4  // rsTextFirstEh + type * 3 + encoding, see TextStateEh
};

enum TRowTextEncodingEh : std::uint8_t { rteCp1251Eh, rteUtf8Eh, rteUtf16Eh };

struct TRowFieldEh {
  TRowKindEh Kind = rkBoxedEh;
  TVarType VarType = varEmpty;  // the type a native fixed-width value comes back with
  // The state a compact row stands for; rsBoxedEh for a field with no usual form.
  std::uint8_t UsualState = rsBoxedEh;
  std::uint32_t Offset = 0;  // the fixed-width slot's place in the row
  // What the kind was worked out from: the structure field's type and whether it holds objects
  // (checked for every record made, so that a changed structure gets a new layout).
  std::uint8_t SourceType = 0;
  bool SourceObjects = false;
};

// One layout is shared by every record made while the structure stays as it is; a record keeps
// the layout it was made with, so that a later change of the structure never misreads its bytes.
struct TRowLayoutEh {
  // A layout for Count values of the structure's fields (fields past the structure's end keep
  // their values aside). Its reference count starts at zero.
  static TRowLayoutEh* Make(TRecordsListEh* list, const TMTDataStructEh* dataStruct, int count);
  ~TRowLayoutEh();
  // True while the structure still has the fields this layout was made for.
  bool Fits(const TMTDataStructEh* dataStruct) const;
  void AddRef() { RefCount++; }
  void Release() {
    if (--RefCount == 0)
      delete this;
  }

  TRecordsListEh* List = nullptr;  // cleared when the list goes before its records
  int Count = 0;
  std::uint16_t Number = 0;  // how rows name their layout (a record keeps no pointer to it)
  std::vector<TRowFieldEh> Fields;
  std::vector<int> TextFields;  // positions of the text fields, in field order
  std::uint32_t StatesOffset = 0;  // where the states follow the fixed-width slots
  std::uint32_t FixedSize = 0;     // flags, layout number, fixed-width slots and states
  bool Compactable = false;        // every field has a usual form
  // The state bytes of a row whose every value is in its field's usual form (when Compactable).
  std::vector<std::uint8_t> UsualStates;
  int RefCount = 0;
  // The extras blocks of the few records of this layout that have one, each record's block
  // made and dropped by the record.
  std::unordered_map<const TMemoryRecordEh*, std::unique_ptr<TRecordExtrasEh>> Extras;

  // The layout a row names.
  static const TRowLayoutEh& Of(const std::uint8_t* row) {
    const unsigned number = row[kNumberOffset] | (row[kNumberOffset + 1] << 8);
    return *Pages[number >> 8][number & 0xFF];
  }
  static constexpr std::uint32_t kNumberOffset = 1;
  // Every layout that exists, by number, in pages made on first need and never moved (a row's
  // layout is found without a lock).
  static inline TRowLayoutEh** Pages[256] = {};

private:
  TRowLayoutEh() = default;
};

constexpr std::uint32_t kRowSlotsOffset = 3;
// Always set in a row's first byte (the record's flags): it tells a row held in the record's own
// chunk from the address of a row held apart.
constexpr std::uint8_t kRowTagEh = 1;
// Set in a row's first byte while the row is compact (holds no states).
constexpr std::uint8_t kRowCompactEh = 0x80;

inline bool RowCompactEh(const std::uint8_t* row) { return (row[0] & kRowCompactEh) != 0; }

inline int RowStateEh(const TRowLayoutEh& layout, const std::uint8_t* row, int field) {
  if (RowCompactEh(row))
    return layout.Fields[static_cast<std::size_t>(field)].UsualState;
  return (row[layout.StatesOffset + static_cast<std::uint32_t>(field / 2)] >> ((field & 1) * 4)) & 0xF;
}

// Only a row with its states takes a new state.
inline void SetRowStateEh(const TRowLayoutEh& layout, std::uint8_t* row, int field, int state) {
  assert(!RowCompactEh(row) && "a compact row is expanded before a state changes");
  std::uint8_t& b = row[layout.StatesOffset + static_cast<std::uint32_t>(field / 2)];
  const int shift = (field & 1) * 4;
  b = static_cast<std::uint8_t>((b & ~(0xF << shift)) | (state << shift));
}

// Where the row's texts start.
inline std::uint32_t RowTextsStartEh(const TRowLayoutEh& layout, const std::uint8_t* row) {
  return RowCompactEh(row) ? layout.StatesOffset : layout.FixedSize;
}

// The compact form of a full row of Size bytes into Out, false (Out untouched) for a row that has
// a value in another than its field's usual form, or that is compact already.
bool CompactRowEh(const TRowLayoutEh& layout, const std::uint8_t* row, std::uint32_t size,
                  std::vector<std::uint8_t>& out);
// The same in place: Row and Size become the compact form's.
bool CompactRowInPlaceEh(const TRowLayoutEh& layout, std::uint8_t* row, std::uint32_t& size);
// Drops the states of a full row known to have every value in its usual form, in place.
void DropRowStatesEh(const TRowLayoutEh& layout, std::uint8_t* row, std::uint32_t& size);
// Writes the layout's row with every value Null and no flags set (its fixed size).
void WriteNullRowEh(const TRowLayoutEh& layout, std::uint8_t* row);
// The full form of a compact row of Size bytes into Out.
void ExpandRowEh(const TRowLayoutEh& layout, const std::uint8_t* row, std::uint32_t size,
                 std::vector<std::uint8_t>& out);

inline bool IsTextStateEh(int state) { return state >= rsTextFirstEh; }
// A text type's place in a text state (varString, varUString, varOleStr), -1 for no text type.
inline int RowTextTypeOrdinalEh(TVarType type) {
  switch (type) {
    case varString: return 0;
    case varUString: return 1;
    case varOleStr: return 2;
    default: return -1;
  }
}

// The most bytes a text of Length UTF-16 units takes in a row (not counting its length).
inline std::size_t RowTextRoomEh(qsizetype length) { return static_cast<std::size_t>(length) * 3; }
// Encodes Text into Bytes (room for RowTextRoomEh of its length): the count of bytes written and
// the encoding they are in.
std::uint32_t EncodeRowTextIntoEh(const String& text, std::uint8_t* bytes, int& encoding);
// The text value of a text state and its bytes, of the very type it was stored with.
Variant DecodeRowTextEh(int state, const std::uint8_t* bytes, std::uint32_t size);

// The 32-bit slot of a date or time field for a value, false when the slot cannot give the
// value back bit for bit (a fraction of a day or of a millisecond, out of range, -0, NaN).
bool NarrowDateSlotEh(TRowKindEh kind, double value, std::int32_t& slot);
template <class T>
void WriteRowSlotEh(std::uint8_t* p, T value) {
  std::memcpy(p, &value, sizeof(T));
}

// Writes a value of the field's own type into its fixed slot in Row; false (nothing written) for
// a value the slot does not hold as it is. Always inline: every value of every record made goes
// here.
[[gnu::always_inline]] inline bool WriteNativeSlotEh(const TRowFieldEh& f, const Variant& value, std::uint8_t* row) {
  if (value.VarType() != f.VarType)
    return false;
  std::uint8_t* p = row + f.Offset;
  switch (f.Kind) {
    case rkInt16Eh: WriteRowSlotEh(p, static_cast<std::int16_t>(value.ToInteger())); return true;
    case rkInt32Eh: WriteRowSlotEh(p, static_cast<std::int32_t>(value.ToInteger())); return true;
    case rkInt64Eh: WriteRowSlotEh(p, static_cast<std::int64_t>(value.ToInt64())); return true;
    case rkBoolEh: *p = value.ToBoolean() ? 1 : 0; return true;
    case rkDoubleEh: WriteRowSlotEh(p, value.ToDouble()); return true;
    case rkCurrencyEh: WriteRowSlotEh(p, value.ToCurrency().Raw()); return true;
    case rkDateEh:
    case rkTimeEh: {
      std::int32_t slot = 0;
      if (!NarrowDateSlotEh(f.Kind, value.ToDouble(), slot))
        return false;
      WriteRowSlotEh(p, slot);
      return true;
    }
    default:
      return false;
  }
}

// Lengths of texts in a row: 7 bits a byte, low bits first. Read and written for every text
// stored or read, so kept inline.
inline std::uint32_t RowLengthSizeEh(std::uint32_t length) {
  std::uint32_t size = 1;
  while (length >= 0x80) {
    length >>= 7;
    size++;
  }
  return size;
}

inline std::uint32_t WriteRowLengthEh(std::uint8_t* p, std::uint32_t length) {
  std::uint32_t n = 0;
  while (length >= 0x80) {
    p[n++] = static_cast<std::uint8_t>(length | 0x80);
    length >>= 7;
  }
  p[n++] = static_cast<std::uint8_t>(length);
  return n;
}

inline std::uint32_t ReadRowLengthEh(const std::uint8_t* p, std::uint32_t& length) {
  std::uint32_t n = 0;
  int shift = 0;
  length = 0;
  for (;;) {
    const std::uint8_t b = p[n++];
    length |= static_cast<std::uint32_t>(b & 0x7F) << shift;
    if (!(b & 0x80))
      return n;
    shift += 7;
  }
}
