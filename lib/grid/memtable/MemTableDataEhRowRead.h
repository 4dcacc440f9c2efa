// MemTableDataEhRowRead: values read straight from a record's packed row.
//
// Sorts, filters, indexes and aggregates look at every record's value and keep none of them:
// making a Variant for each (and for a text a new heap string) cost them more than their own
// work. The reader hands out a value as the row holds it: an integer, real, currency or boolean
// as a number, Null and Empty as states, a text as its bytes and their encoding. Anything it
// does not take apart (a value kept aside, a kind it does not know) is rvOtherEh: such a value
// is read the general way, rec->Value(i). A reader's result is valid while the record is
// unchanged.
#pragma once

#include "grid/memtable/MemTableDataEh.h"
#include "system/TextSortKey.h"

#include <cstring>
#include <vector>

enum TRowValueKindEh : std::uint8_t {
  rvNullEh,
  rvEmptyEh,
  rvIntegerEh,   // Integer; Type varSmallint, varInteger or varInt64
  rvRealEh,      // Real; Type varDouble or varDate
  rvCurrencyEh,  // Integer: the amount in ten-thousandths
  rvBooleanEh,   // Integer: 0 or 1
  rvTextEh,      // Bytes, Size, Encoding; Type varString, varUString or varOleStr
  rvOtherEh      // read it with rec->Value(i)
};

struct TRowValueEh {
  TRowValueKindEh Kind = rvOtherEh;
  TVarType Type = varEmpty;  // the type rec->Value(i) gives this value
  TRowTextEncodingEh Encoding = rteCp1251Eh;
  std::uint32_t Size = 0;
  union {
    std::int64_t Integer = 0;
    double Real;
  };
  const std::uint8_t* Bytes = nullptr;

  bool IsClear() const { return Kind == rvNullEh || Kind == rvEmptyEh; }
  bool IsNumber() const { return Kind == rvIntegerEh || Kind == rvRealEh; }
  double AsReal() const { return Kind == rvRealEh ? Real : static_cast<double>(Integer); }
};

struct TRowReaderEh {
  static TRowValueEh Read(const TMemoryRecordEh* rec, int field) {
    const TRowLayoutEh& layout = rec->RowLayout();
    const std::uint8_t* row = rec->RowBytes();
    TRowValueEh v;
    if (field < 0 || field >= layout.Count)
      return v;
    const int state = RowStateEh(layout, row, field);
    const TRowFieldEh& f = layout.Fields[static_cast<size_t>(field)];
    switch (state) {
      case rsNullEh:
        v.Kind = rvNullEh;
        v.Type = varNull;
        return v;
      case rsEmptyEh:
        v.Kind = rvEmptyEh;
        return v;
      case rsBoxedEh:
        return v;
      case rsNativeEh:
        ReadNative(f, row + f.Offset, v);
        return v;
      default:
        ReadText(layout, row, field, state, v);
        return v;
    }
  }

  // A number the row holds natively (Kind rvIntegerEh or rvRealEh, as Read gives it); false,
  // V untouched, for any other value (Read tells which).
  static bool ReadNumber(const TMemoryRecordEh* rec, int field, TRowValueEh& v) {
    const TRowLayoutEh& layout = rec->RowLayout();
    const std::uint8_t* row = rec->RowBytes();
    if (field < 0 || field >= layout.Count || RowStateEh(layout, row, field) != rsNativeEh)
      return false;
    const TRowFieldEh& f = layout.Fields[static_cast<size_t>(field)];
    const std::uint8_t* p = row + f.Offset;
    switch (f.Kind) {
      case rkInt16Eh: v.Integer = Slot<std::int16_t>(p); break;
      case rkInt32Eh: v.Integer = Slot<std::int32_t>(p); break;
      case rkInt64Eh: v.Integer = Slot<std::int64_t>(p); break;
      case rkDoubleEh:
        v.Kind = rvRealEh;
        v.Type = f.VarType;
        v.Real = Slot<double>(p);
        return true;
      default: return false;
    }
    v.Kind = rvIntegerEh;
    v.Type = f.VarType;
    return true;
  }

  // Asks for the start of a record's row to be brought into the cache, for a read soon after
  // (the record's own chunk is read here to find the row: it is best in the cache already).
  static void PrefetchRow(const TMemoryRecordEh* rec) { __builtin_prefetch(rec->RowBytes()); }

  // The text of a text value as a string: the scratch string, reused from call to call.
  static const String& Text(const TRowValueEh& v, String& scratch);

  // The text's characters (UTF-16 units), decoded into Buffer unless the row holds them so.
  static const QChar* Chars(const TRowValueEh& v, std::vector<QChar>& buffer, qsizetype& length);

private:
  template <class T>
  static T Slot(const std::uint8_t* p) {
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
  }

  static void ReadNative(const TRowFieldEh& f, const std::uint8_t* p, TRowValueEh& v) {
    v.Type = f.VarType;
    switch (f.Kind) {
      case rkInt16Eh: v.Kind = rvIntegerEh; v.Integer = Slot<std::int16_t>(p); return;
      case rkInt32Eh: v.Kind = rvIntegerEh; v.Integer = Slot<std::int32_t>(p); return;
      case rkInt64Eh: v.Kind = rvIntegerEh; v.Integer = Slot<std::int64_t>(p); return;
      case rkDoubleEh: v.Kind = rvRealEh; v.Real = Slot<double>(p); return;
      case rkCurrencyEh: v.Kind = rvCurrencyEh; v.Integer = Slot<std::int64_t>(p); return;
      case rkBoolEh: v.Kind = rvBooleanEh; v.Integer = *p != 0; return;
      default: v.Type = varEmpty; return;  // a kind this reader does not know: the general way
    }
  }

  // A text value's bytes (kept out of line: Read is inlined where numbers are compared).
  static void ReadText(const TRowLayoutEh& layout, const std::uint8_t* row, int field, int state, TRowValueEh& v);
};

// The value orderings of sorts (CompareSortValuesEh) and of a filter's relational operators
// (CompareFilterValuesEh) for two values read from rows, answered where the values read allow
// it without making them; false (Order untouched) where only the values themselves can tell.
bool CompareSortRowValuesEh(const TRowValueEh& a, const TRowValueEh& b, int& order);

// CompareTextValuesEh for a text read from a row and a string.
int CompareRowTextEh(const TRowValueEh& a, const String& b);

// True when a text read from a row has the very characters of the string.
bool RowTextEqualsEh(const TRowValueEh& a, const String& b);

// The collation key of a text read from a row (TTextSortKey::Of of its string).
TTextSortKey RowTextSortKeyEh(const TRowValueEh& v);

// One field's values over records, read from their rows, as the aggregates fold them: how many
// are set (Null and Empty aside), the sum of a field of doubles (added in record order, starting
// from the first value set), and the record holding the least or greatest value of a field of
// numbers of one type (the first of equals).
enum TRowFoldKindEh { rfCountEh, rfSumEh, rfMinEh, rfMaxEh };

struct TRowFoldEh {
  int Count = 0;
  double Sum = 0;
  const TMemoryRecordEh* First = nullptr;  // the record of the first value set
  const TMemoryRecordEh* Held = nullptr;   // the least or greatest value's record
};

// False, with the fold unfinished, where the rows alone cannot answer as the values would: a
// value kept aside, a value that is no number (but for counting), numbers of different types,
// or a sum of anything but doubles.
bool FoldRowValuesEh(const std::vector<TMemoryRecordEh*>& recs, int field, TRowFoldKindEh kind, TRowFoldEh& fold);
