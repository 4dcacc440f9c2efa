// MemTableDataEh, new rows: a record posted through the dataset is written straight from the
// buffer's values into a row made to its size, without the draft record's value-by-value path.
//
// A dataset appends records one by one, often millions of them: storing each value through the
// generic path (version lookup, conversion check, span replacement, the draft cleared again)
// cost several times what the row itself takes to write. Values that the generic path would
// convert or keep aside are left to it, so a record made here holds exactly what the draft
// would have held.
#include "grid/memtable/MemTableDataEhRow.h"

#include "grid/memtable/MemTableDataEh.h"
#include "grid/memtable/MemTableDataEhScratch.h"

#include <cassert>
#include <cstring>
#include <vector>

namespace {

// The text state of a value for a text field, -1 when the draft would store it otherwise (a
// string field takes a Unicode string as it is; other types are converted there).
int TextType(const TRowFieldEh& f, const Variant& value) {
  const TVarType type = value.VarType();
  if (type != f.VarType && !(f.VarType == varString && type == varUString))
    return -1;
  return RowTextTypeOrdinalEh(type);
}

// A field's state in a row being put together: its states start zeroed (Null), so the state
// goes in without clearing the old one.
void AddNewRowState(const TRowLayoutEh& layout, std::uint8_t* row, int field, int state) {
  row[layout.StatesOffset + static_cast<std::uint32_t>(field / 2)] |= static_cast<std::uint8_t>(state << ((field & 1) * 4));
}

}  // namespace

TMemoryRecordEh* TRecordsListEh::NewRecordOfValues(const Variant* const* values, int count) {
  TRowLayoutEh* layout = CurrentLayout();
  if (layout->Count != count)
    return nullptr;
  // Put together in a scratch block that only ever grows: no memory of its own per record.
  const auto built = RecordScratchEh().BuiltRow.Use();
  std::vector<std::uint8_t>& scratch = *built;
  if (scratch.size() < layout->FixedSize)
    scratch.resize(layout->FixedSize);
  std::uint8_t* row = scratch.data();
  WriteNullRowEh(*layout, row);
  // Whether every value is in its field's usual form, so that the row is kept compact.
  bool usual = layout->Compactable;
  for (int i = 0; i < count; i++) {
    const Variant* value = values[i];
    if (!value || value->IsNull()) {
      usual = false;  // a zeroed state is Null
      continue;
    }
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
    AddNewRowState(*layout, row, i, rsNativeEh);
  }
  std::uint32_t size = layout->FixedSize;
  for (int i : layout->TextFields) {
    const Variant* value = values[i];
    if (!value || value->IsNull())
      continue;
    const String& text = value->StrRef();
    const auto textRoom = static_cast<std::uint32_t>(RowTextRoomEh(text.size()));
    const std::uint32_t prefixRoom = RowLengthSizeEh(textRoom);
    if (scratch.size() < size + prefixRoom + textRoom) {
      scratch.resize(size + prefixRoom + textRoom);
      row = scratch.data();
    }
    int encoding = rteCp1251Eh;
    const std::uint32_t length = EncodeRowTextIntoEh(text, row + size + prefixRoom, encoding);
    const std::uint32_t prefix = RowLengthSizeEh(length);
    if (prefix != prefixRoom)
      std::memmove(row + size + prefix, row + size + prefixRoom, length);
    WriteRowLengthEh(row + size, length);
    size += prefix + length;
    const TRowFieldEh& f = layout->Fields[i];
    const int state = rsTextFirstEh + TextType(f, *value) * 3 + encoding;
    usual = usual && state == f.UsualState;
    AddNewRowState(*layout, row, i, state);
  }
  // Kept without its states where every value is in its field's usual form, as the draft's way
  // keeps it.
  if (usual)
    DropRowStatesEh(*layout, row, size);
  TMemoryRecordEh* rec = size <= TMemoryRecordEh::kLargestInlineRow ? TMemoryRecordEh::MakeInline(*layout, row, size)
                                                                     : TMemoryRecordEh::Make(*layout, row, size, true);
  rec->SetEditState(mesNewEh);
  return rec;
}
