// MemTableDataEh, new rows: a record posted through the dataset is written straight from the
// buffer's values into a row made to its size, without the draft record's value-by-value path.
//
// A dataset appends records one by one, often millions of them: storing each value through the
// generic path (version lookup, conversion check, span replacement, the draft cleared again)
// cost several times what the row itself takes to write. Values that the generic path would
// convert or keep aside are left to it, so a record made here holds exactly what the draft
// would have held.
#include "grid/MemTableDataEh.h"
#include "grid/MemTableDataEhRow.h"

#include <cassert>
#include <cstring>
#include <memory>

namespace {

// The text state of a value for a text field, -1 when the draft would store it otherwise (a
// string field takes a Unicode string as it is; other types are converted there).
int TextType(const TRowFieldEh& f, const Variant& value) {
  const TVarType type = value.VarType();
  if (type != f.VarType && !(f.VarType == varString && type == varUString))
    return -1;
  return RowTextTypeOrdinalEh(type);
}

}  // namespace

TMemoryRecordEh* TRecordsListEh::NewRecordOfValues(const Variant* const* values, int count) {
  TRowLayoutEh* layout = CurrentLayout();
  if (layout->Count != count)
    return nullptr;
  // The room the row may take: its fixed part, then each text at its longest with its length.
  std::size_t room = layout->FixedSize;
  for (int i : layout->TextFields)
    if (const Variant* value = values[i]; value && VarIsStr(*value)) {
      const std::size_t textRoom = RowTextRoomEh(value->StrRef().size());
      room += RowLengthSizeEh(static_cast<std::uint32_t>(textRoom)) + textRoom;
    }
  // Put together in a scratch block that only ever grows: no memory of its own per record.
  thread_local std::unique_ptr<std::uint8_t[]> scratch;
  thread_local std::size_t scratchSize = 0;
  if (room > scratchSize) {
    scratch.reset(new std::uint8_t[room]);
    scratchSize = room;
  }
  std::uint8_t* row = scratch.get();
  std::memset(row, 0, layout->FixedSize);
  row[0] = kRowTagEh;
  row[TRowLayoutEh::kNumberOffset] = static_cast<std::uint8_t>(layout->Number);
  row[TRowLayoutEh::kNumberOffset + 1] = static_cast<std::uint8_t>(layout->Number >> 8);
  for (int i = 0; i < count; i++) {
    const Variant* value = values[i];
    if (!value || value->IsNull())
      continue;  // a zeroed state is Null
    const TRowFieldEh& f = layout->Fields[i];
    if (f.Kind == rkTextEh) {
      // Written below, in field order after the fixed part; only checked here.
      if (TextType(f, *value) < 0)
        return nullptr;
      continue;
    }
    // An Empty value is converted on the draft's way; a value kept aside lives in an extras block.
    if (value->IsEmpty() || f.Kind == rkBoxedEh || !WriteNativeSlotEh(f, *value, row))
      return nullptr;
    SetRowStateEh(*layout, row, i, rsNativeEh);
  }
  std::uint32_t size = layout->FixedSize;
  for (int i : layout->TextFields) {
    const Variant* value = values[i];
    if (!value || value->IsNull())
      continue;
    const String& text = value->StrRef();
    const auto prefixRoom = RowLengthSizeEh(static_cast<std::uint32_t>(RowTextRoomEh(text.size())));
    int encoding = rteCp1251Eh;
    const std::uint32_t length = EncodeRowTextIntoEh(text, row + size + prefixRoom, encoding);
    const std::uint32_t prefix = RowLengthSizeEh(length);
    if (prefix != prefixRoom)
      std::memmove(row + size + prefix, row + size + prefixRoom, length);
    WriteRowLengthEh(row + size, length);
    size += prefix + length;
    SetRowStateEh(*layout, row, i, rsTextFirstEh + TextType(layout->Fields[i], *value) * 3 + encoding);
  }
  assert(size <= room);
  // Kept without its states where every value is in its field's usual form, as the draft's way
  // keeps it.
  CompactRowInPlaceEh(*layout, row, size);
  TMemoryRecordEh* rec = TMemoryRecordEh::Make(*layout, row, size, true);
  rec->SetEditState(mesNewEh);
  return rec;
}
