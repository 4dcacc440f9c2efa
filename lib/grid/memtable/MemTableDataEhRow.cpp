// MemTableDataEh, packed rows: the row layout of a structure and how a record reads and writes
// its current values in its row. See MemTableDataEhRow.h for the row's form.
#include "grid/memtable/MemTableDataEhRow.h"

#include "grid/memtable/MemTableDataEh.h"
#include "grid/memtable/MemTableDataEhPool.h"
#include "grid/memtable/MemTableDataEhScratch.h"
#include "system/Codec1251.h"
#include "system/ScopeGuard.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t kRowGranularity = 8;

std::uint8_t* AllocateRow(std::uint32_t size) {
  return static_cast<std::uint8_t*>(TRecordMemoryEh::Allocate(std::max<std::uint32_t>(size, 1), kRowGranularity));
}

TRowKindEh KindForVarType(TVarType type) {
  switch (type) {
    case varSmallint: return rkInt16Eh;
    case varInteger: return rkInt32Eh;
    case varInt64: return rkInt64Eh;
    case varBoolean: return rkBoolEh;
    case varDouble: case varDate: return rkDoubleEh;
    case varCurrency: return rkCurrencyEh;
    case varString: case varOleStr: return rkTextEh;
    default: return rkBoxedEh;
  }
}

std::uint32_t SlotSize(TRowKindEh kind) {
  switch (kind) {
    case rkInt16Eh: return 2;
    case rkInt32Eh: case rkDateEh: case rkTimeEh: return 4;
    case rkInt64Eh: case rkDoubleEh: case rkCurrencyEh: return 8;
    case rkBoolEh: return 1;
    default: return 0;
  }
}

// A function of the field's data type and of whether it holds objects alone: Fits compares
// those two.
void FieldKind(const TMTDataFieldEh* field, TRowFieldEh& f) {
  f.SourceType = static_cast<std::uint8_t>(field->GetDataType());
  f.SourceObjects = field->HoldsObjects();
  f.VarType = field->GetVarDataType();
  f.Kind = field->HoldsObjects() ? rkBoxedEh : KindForVarType(f.VarType);
  if (f.Kind != rkDoubleEh || f.VarType != varDate)
    return;
  const TFieldType type = field->GetDataType();
  if (type == ftDate)
    f.Kind = rkDateEh;
  else if (type == ftTime)
    f.Kind = rkTimeEh;
}

}  // namespace

bool NarrowDateSlotEh(TRowKindEh kind, double value, std::int32_t& slot) {
  const double scaled = kind == rkTimeEh ? std::nearbyint(value * MSecsPerDay) : value;
  if (!(scaled >= INT32_MIN && scaled <= INT32_MAX))
    return false;
  slot = static_cast<std::int32_t>(scaled);
  const double back = kind == rkTimeEh ? slot / MSecsPerDay : static_cast<double>(slot);
  return std::memcmp(&back, &value, sizeof(double)) == 0;
}

namespace {

double WideDateSlot(TRowKindEh kind, std::int32_t slot) {
  return kind == rkTimeEh ? slot / MSecsPerDay : static_cast<double>(slot);
}

constexpr TVarType kTextTypes[] = {varString, varUString, varOleStr};

template <class T>
T ReadSlot(const std::uint8_t* p) {
  T value;
  std::memcpy(&value, p, sizeof(T));
  return value;
}

// Numbers of the layouts that exist; a number comes free again when its layout goes.
struct TLayoutNumbers {
  std::mutex Lock;
  std::vector<std::uint16_t> Free;
  unsigned Next = 0;
};

// Never destroyed: records of tables that outlive static destruction still find their layout.
TLayoutNumbers& LayoutNumbers() {
  static auto* numbers = new TLayoutNumbers;
  return *numbers;
}

void SetLayoutSlot(unsigned number, TRowLayoutEh* layout) {
  TRowLayoutEh**& page = TRowLayoutEh::Pages[number >> 8];
  if (!page)
    page = new TRowLayoutEh*[256]();
  page[number & 0xFF] = layout;
}

std::uint16_t TakeLayoutNumber(TRowLayoutEh* layout) {
  TLayoutNumbers& n = LayoutNumbers();
  const std::lock_guard<std::mutex> guard(n.Lock);
  unsigned number = 0;
  if (!n.Free.empty()) {
    number = n.Free.back();
    n.Free.pop_back();
  } else {
    if (n.Next > 0xFFFF)
      throw Exception(String::fromUtf8(MemTableEhConsts::STooManyStructures).arg(0x10000));
    number = n.Next++;
  }
  bool placed = false;
  auto giveBack = Finally([&] {
    if (!placed)
      n.Free.push_back(static_cast<std::uint16_t>(number));
  });
  SetLayoutSlot(number, layout);
  placed = true;
  return static_cast<std::uint16_t>(number);
}

void GiveBackLayoutNumber(const TRowLayoutEh* layout) {
  TLayoutNumbers& n = LayoutNumbers();
  const std::lock_guard<std::mutex> guard(n.Lock);
  const unsigned number = layout->Number;
  TRowLayoutEh** page = TRowLayoutEh::Pages[number >> 8];
  if (!page || page[number & 0xFF] != layout)
    return;  // the layout never got its number
  page[number & 0xFF] = nullptr;
  n.Free.push_back(layout->Number);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Layout

TRowLayoutEh* TRowLayoutEh::Make(TRecordsListEh* list, const TMTDataStructEh* dataStruct, int count) {
  std::unique_ptr<TRowLayoutEh> made(new TRowLayoutEh);
  TRowLayoutEh* layout = made.get();
  layout->Number = TakeLayoutNumber(layout);
  layout->List = list;
  layout->Count = count;
  layout->Fields.resize(static_cast<size_t>(count));
  const int known = dataStruct ? std::min(count, dataStruct->GetCount()) : 0;
  for (int i = 0; i < known; i++)
    FieldKind(dataStruct->GetDataField(i), layout->Fields[i]);
  std::uint32_t offset = kRowSlotsOffset;
  layout->Compactable = count > 0;
  for (int i = 0; i < count; i++) {
    TRowFieldEh& f = layout->Fields[i];
    if (f.Kind == rkTextEh) {
      layout->TextFields.push_back(i);
      // A string field keeps the Unicode strings the dataset hands over as they are (see
      // ConvertForField): those are its usual texts.
      const int type = RowTextTypeOrdinalEh(f.VarType == varString ? varUString : f.VarType);
      if (type >= 0)
        f.UsualState = static_cast<std::uint8_t>(rsTextFirstEh + type * 3 + rteCp1251Eh);
    } else if (f.Kind != rkBoxedEh) {
      f.UsualState = rsNativeEh;
    }
    if (f.UsualState == rsBoxedEh)
      layout->Compactable = false;
    f.Offset = offset;
    offset += SlotSize(f.Kind);
  }
  layout->StatesOffset = offset;
  layout->FixedSize = offset + static_cast<std::uint32_t>((count + 1) / 2);
  if (layout->Compactable) {
    // The states as a full row holds them, laid out as SetRowStateEh would (an odd count's last
    // half byte stays 0, as in every row).
    layout->UsualStates.assign(layout->FixedSize - offset, 0);
    for (int i = 0; i < count; i++)
      layout->UsualStates[static_cast<std::size_t>(i / 2)] |=
          static_cast<std::uint8_t>(layout->Fields[i].UsualState << ((i & 1) * 4));
  }
  if (list)
    list->FLayouts.push_back(layout);
  return made.release();
}

TRowLayoutEh::~TRowLayoutEh() {
  assert(Extras.empty() && "records give their extras back before their layout goes");
  GiveBackLayoutNumber(this);
  if (!List)
    return;
  auto& all = List->FLayouts;
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

bool TRowLayoutEh::Fits(const TMTDataStructEh* dataStruct) const {
  const int count = dataStruct ? dataStruct->GetCount() : 0;
  if (count != Count)
    return false;
  for (int i = 0; i < count; i++) {
    const TMTDataFieldEh* field = dataStruct->GetDataField(i);
    const TRowFieldEh& f = Fields[static_cast<std::size_t>(i)];
    if (static_cast<std::uint8_t>(field->GetDataType()) != f.SourceType || field->HoldsObjects() != f.SourceObjects)
      return false;
  }
  return true;
}

TRowLayoutEh* TRecordsListEh::FitLayout() {
  const TMTDataStructEh* s = GetDataStruct();
  // Read before the check: a change made while it runs asks again next time.
  const std::uint64_t changes = GMTStructChangesEh.load(std::memory_order_relaxed);
  if (!FLayout || !FLayout->Fits(s)) {
    TRowLayoutEh* layout = TRowLayoutEh::Make(this, s, s ? s->GetCount() : 0);
    layout->AddRef();
    if (FLayout)
      FLayout->Release();
    FLayout = layout;
  }
  FLayoutStruct = s;
  FLayoutChecked = changes;
  return FLayout;
}

// ---------------------------------------------------------------------------------------------
// Texts

// True for a full row whose every value is in its field's usual form.
static bool RowMayCompactEh(const TRowLayoutEh& layout, const std::uint8_t* row, std::uint32_t size) {
  if (!layout.Compactable || RowCompactEh(row))
    return false;
  const std::uint32_t statesSize = layout.FixedSize - layout.StatesOffset;
  assert(size >= layout.FixedSize && layout.UsualStates.size() == statesSize);
  (void)size;
  // A few bytes (two fields a byte): compared here rather than through a call.
  const std::uint8_t* states = row + layout.StatesOffset;
  for (std::uint32_t i = 0; i < statesSize; i++)
    if (states[i] != layout.UsualStates[i])
      return false;
  return true;
}

void DropRowStatesEh(const TRowLayoutEh& layout, std::uint8_t* row, std::uint32_t& size) {
  std::memmove(row + layout.StatesOffset, row + layout.FixedSize, size - layout.FixedSize);
  size -= layout.FixedSize - layout.StatesOffset;
  row[0] = static_cast<std::uint8_t>(row[0] | kRowCompactEh);
}

bool CompactRowInPlaceEh(const TRowLayoutEh& layout, std::uint8_t* row, std::uint32_t& size) {
  if (!RowMayCompactEh(layout, row, size))
    return false;
  DropRowStatesEh(layout, row, size);
  return true;
}

void WriteNullRowEh(const TRowLayoutEh& layout, std::uint8_t* row) {
  std::memset(row, 0, layout.FixedSize);
  row[0] = kRowTagEh;
  row[TRowLayoutEh::kNumberOffset] = static_cast<std::uint8_t>(layout.Number);
  row[TRowLayoutEh::kNumberOffset + 1] = static_cast<std::uint8_t>(layout.Number >> 8);
}

bool CompactRowEh(const TRowLayoutEh& layout, const std::uint8_t* row, std::uint32_t size,
                  std::vector<std::uint8_t>& out) {
  if (!RowMayCompactEh(layout, row, size))
    return false;
  const std::uint32_t statesSize = layout.FixedSize - layout.StatesOffset;
  out.resize(size - statesSize);
  std::memcpy(out.data(), row, layout.StatesOffset);
  std::memcpy(out.data() + layout.StatesOffset, row + layout.FixedSize, size - layout.FixedSize);
  out[0] = static_cast<std::uint8_t>(out[0] | kRowCompactEh);
  return true;
}

void ExpandRowEh(const TRowLayoutEh& layout, const std::uint8_t* row, std::uint32_t size,
                 std::vector<std::uint8_t>& out) {
  const std::uint32_t statesSize = layout.FixedSize - layout.StatesOffset;
  assert(RowCompactEh(row) && size >= layout.StatesOffset && layout.UsualStates.size() == statesSize);
  out.resize(size + statesSize);
  std::memcpy(out.data(), row, layout.StatesOffset);
  std::memcpy(out.data() + layout.StatesOffset, layout.UsualStates.data(), statesSize);
  std::memcpy(out.data() + layout.FixedSize, row + layout.StatesOffset, size - layout.StatesOffset);
  out[0] = static_cast<std::uint8_t>(out[0] & ~kRowCompactEh);
}

namespace {

// Encodes eight characters when all of them are ASCII or letters of the Russian alphabet (as
// most characters stored are); false, with the bytes undefined, otherwise.
bool EncodeCommonBlock(const QChar* chars, std::uint8_t* bytes) {
#if defined(__SSE2__)
  const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars));
  const __m128i zero = _mm_setzero_si128();
  const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(u, _mm_set1_epi16(static_cast<short>(0xFF80))), zero);
  // А to я, one block of 64 in both tables.
  const __m128i letter = _mm_cmpeq_epi16(
      _mm_and_si128(_mm_sub_epi16(u, _mm_set1_epi16(0x0410)), _mm_set1_epi16(static_cast<short>(0xFFC0))), zero);
  const __m128i bigYo = _mm_cmpeq_epi16(u, _mm_set1_epi16(0x0401));
  const __m128i yo = _mm_cmpeq_epi16(u, _mm_set1_epi16(0x0451));
  const __m128i yos = _mm_or_si128(bigYo, yo);
  if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(ascii, letter), yos)) != 0xFFFF)
    return false;
  __m128i code = _mm_sub_epi16(u, _mm_and_si128(letter, _mm_set1_epi16(0x0410 - 0xC0)));
  code = _mm_or_si128(_mm_andnot_si128(yos, code), _mm_or_si128(_mm_and_si128(bigYo, _mm_set1_epi16(0xA8)),
                                                                _mm_and_si128(yo, _mm_set1_epi16(0xB8))));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes), _mm_packus_epi16(code, code));
  return true;
#else
  (void)chars;
  (void)bytes;
  return false;
#endif
}

// The code page 1251 byte of a character, false for one the code page lacks.
bool Cp1251ByteOf(QChar c, std::uint8_t& byte) {
  const char16_t u = c.unicode();
  if (u < 0x80) {
    byte = static_cast<std::uint8_t>(u);
    return true;
  }
  if (u >= 0x0410 && u <= 0x044F) {
    byte = static_cast<std::uint8_t>(0xC0 + (u - 0x0410));
    return true;
  }
  // The two letters of the alphabet outside the block above, common in Russian texts.
  if (u == 0x0401 || u == 0x0451) {
    byte = u == 0x0401 ? 0xA8 : 0xB8;
    return true;
  }
  const char b = CharToCp1251(c);
  // '?' is also the answer for a character the code page lacks.
  if (b == '?' || Cp1251ToChar(static_cast<unsigned char>(b)) != c)
    return false;
  byte = static_cast<std::uint8_t>(b);
  return true;
}

// A text with a character outside code page 1251, in UTF-8 or as its UTF-16 units.
std::uint32_t EncodeWideText(const String& text, std::uint8_t* bytes, int& encoding) {
  // UTF-8 cannot carry a lone surrogate, and reading UTF-8 drops a leading byte-order mark:
  // such texts keep their UTF-16 units.
  if (text.isValidUtf16() && !text.startsWith(QChar(0xFEFF))) {
    const QByteArray utf8 = text.toUtf8();
    std::memcpy(bytes, utf8.constData(), static_cast<size_t>(utf8.size()));
    encoding = rteUtf8Eh;
    return static_cast<std::uint32_t>(utf8.size());
  }
  std::memcpy(bytes, text.constData(), static_cast<size_t>(text.size()) * 2);
  encoding = rteUtf16Eh;
  return static_cast<std::uint32_t>(text.size() * 2);
}

}  // namespace

std::uint32_t EncodeRowTextIntoEh(const String& text, std::uint8_t* bytes, int& encoding) {
  const qsizetype n = text.size();
  const QChar* chars = text.constData();
  qsizetype i = 0;
  while (i < n) {
    // Eight at a time; the last eight of a longer text may take in characters done already
    // (they get the same bytes again).
    const qsizetype block = n - i >= 8 ? i : n >= 8 ? n - 8 : -1;
    if (block >= 0 && EncodeCommonBlock(chars + block, bytes + block)) {
      i = block + 8;
      continue;
    }
    // The eight that held another character, or a short text, one by one.
    for (const qsizetype stop = std::min(n, i + 8); i < stop; i++)
      if (!Cp1251ByteOf(chars[i], bytes[i]))
        return EncodeWideText(text, bytes, encoding);
  }
  encoding = rteCp1251Eh;
  return static_cast<std::uint32_t>(n);
}

namespace {

// The most bytes a text's length takes before it (7 bits a byte).
constexpr std::uint32_t kMaxLengthSize = 5;

// A text value's span as a row holds it (its length, then its bytes), put together in Bytes from
// Offset on; false for a value that is no text.
bool EncodeTextSpan(const Variant& value, std::vector<std::uint8_t>& bytes, std::uint32_t& offset,
                    std::uint32_t& size, int& state) {
  const int type = RowTextTypeOrdinalEh(value.VarType());
  if (type < 0)
    return false;
  const String& text = value.StrRef();
  // Grown only: a vector made longer fills its new bytes.
  const std::size_t room = kMaxLengthSize + RowTextRoomEh(text.size());
  if (bytes.size() < room)
    bytes.resize(room);
  int encoding = rteCp1251Eh;
  const std::uint32_t length = EncodeRowTextIntoEh(text, bytes.data() + kMaxLengthSize, encoding);
  const std::uint32_t prefix = RowLengthSizeEh(length);
  offset = kMaxLengthSize - prefix;
  WriteRowLengthEh(bytes.data() + offset, length);
  size = prefix + length;
  state = rsTextFirstEh + type * 3 + encoding;
  return true;
}

}  // namespace

Variant DecodeRowTextEh(int state, const std::uint8_t* bytes, std::uint32_t size) {
  assert(IsTextStateEh(state));
  const int type = (state - rsTextFirstEh) / 3;
  const int encoding = (state - rsTextFirstEh) % 3;
  String text;
  switch (encoding) {
    case rteCp1251Eh: {
      text.resize(static_cast<qsizetype>(size));
      QChar* d = text.data();
      for (std::uint32_t i = 0; i < size; i++)
        d[i] = bytes[i] < 0x80 ? QChar(char16_t(bytes[i])) : Cp1251ToChar(bytes[i]);
      break;
    }
    case rteUtf8Eh:
      text = String::fromUtf8(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
      break;
    default:
      text.resize(static_cast<qsizetype>(size / 2));
      std::memcpy(text.data(), bytes, size);
      break;
  }
  Variant v(text);
  if (kTextTypes[type] != varUString)
    v = v.AsType(kTextTypes[type]);
  return v;
}

// ---------------------------------------------------------------------------------------------
// A record's row

Variant TMemoryRecordEh::Value(int fieldIndex) const {
  const std::uint8_t* row = RowBytes();
  const TRowLayoutEh& layout = TRowLayoutEh::Of(row);
  assert(fieldIndex >= 0 && fieldIndex < layout.Count);
  const int state = RowStateEh(layout, row, fieldIndex);
  const TRowFieldEh& f = layout.Fields[fieldIndex];
  switch (state) {
    case rsNullEh:
      return Null();
    case rsEmptyEh:
      return Variant();
    case rsBoxedEh: {
      const Variant* boxed = BoxedValue(fieldIndex);
      assert(boxed);
      return boxed ? *boxed : Null();
    }
    case rsNativeEh: {
      const std::uint8_t* p = row + f.Offset;
      switch (f.Kind) {
        case rkInt16Eh: return Variant(ReadSlot<std::int16_t>(p));
        case rkInt32Eh: return Variant(ReadSlot<std::int32_t>(p));
        case rkInt64Eh: return Variant(static_cast<long long>(ReadSlot<std::int64_t>(p)));
        case rkBoolEh: return Variant(*p != 0);
        case rkDoubleEh:
          return f.VarType == varDate ? Variant(TDateTime(ReadSlot<double>(p))) : Variant(ReadSlot<double>(p));
        case rkCurrencyEh: return Variant(Currency::FromRaw(ReadSlot<std::int64_t>(p)));
        case rkDateEh: case rkTimeEh: return Variant(TDateTime(WideDateSlot(f.Kind, ReadSlot<std::int32_t>(p))));
        default: break;
      }
      assert(false && "a native state needs a fixed-width kind");
      return Null();
    }
    default: {
      const std::uint32_t start = TextSpanStart(fieldIndex);
      std::uint32_t length = 0;
      const std::uint32_t prefix = ReadRowLengthEh(row + start, length);
      return DecodeRowTextEh(state, row + start + prefix, length);
    }
  }
}

// The bytes of a field's span at Start in a row: its text with the length before it, none for
// a field in any other state.
static std::uint32_t SpanSizeAt(const std::uint8_t* row, std::uint32_t start, int state) {
  if (!IsTextStateEh(state))
    return 0;
  std::uint32_t length = 0;
  return ReadRowLengthEh(row + start, length) + length;
}

std::uint32_t TMemoryRecordEh::TextSpanSize(std::uint32_t start, int state) const {
  return SpanSizeAt(RowBytes(), start, state);
}

std::uint32_t TMemoryRecordEh::TextSpanStart(int fieldIndex) const {
  const std::uint8_t* row = RowBytes();
  const TRowLayoutEh& layout = TRowLayoutEh::Of(row);
  std::uint32_t pos = RowTextsStartEh(layout, row);
  for (int j : layout.TextFields) {
    if (j == fieldIndex)
      return pos;
    pos += SpanSizeAt(row, pos, RowStateEh(layout, row, j));
  }
  assert(false && "not a text field");
  return pos;
}

std::uint32_t TMemoryRecordEh::RowSize() const {
  const std::uint8_t* row = RowBytes();
  const TRowLayoutEh& layout = TRowLayoutEh::Of(row);
  std::uint32_t pos = RowTextsStartEh(layout, row);
  for (int j : layout.TextFields)
    pos += SpanSizeAt(row, pos, RowStateEh(layout, row, j));
  return pos;
}

std::uint32_t TMemoryRecordEh::InlineCapacity() const {
  const std::size_t chunk = TRecordMemoryEh::ChunkSize(this);
  return chunk > kInlineRowOffset ? static_cast<std::uint32_t>(chunk - kInlineRowOffset) : 0;
}

void TMemoryRecordEh::PutRow(const std::uint8_t* bytes, std::uint32_t size) {
  std::uint8_t* old = RowInline() ? nullptr : OutOfLineRow();
  if (size <= InlineCapacity()) {
    assert((bytes[0] & kRowTagEh) && "rows carry the tag that tells them from an address");
    std::memcpy(reinterpret_cast<std::uint8_t*>(this) + kInlineRowOffset, bytes, size);
  } else {
    std::uint8_t* row = AllocateRow(size);
    std::memcpy(row, bytes, size);
    std::memcpy(FPlace, &row, sizeof(row));
    assert(!RowInline() && "rows of their own are aligned to 8");
  }
  TRecordMemoryEh::Release(old);
}

void TMemoryRecordEh::ReplaceSpan(std::uint32_t start, std::uint32_t oldSize, const std::uint8_t* bytes,
                                  std::uint32_t newSize) {
  std::uint8_t* row = Row();
  if (oldSize == newSize) {
    if (newSize)
      std::memcpy(row + start, bytes, newSize);
    return;
  }
  const std::uint32_t size = RowSize();
  const std::uint32_t tail = size - start - oldSize;
  const std::uint32_t newRowSize = size - oldSize + newSize;
  const std::uint32_t capacity = InlineCapacity();
  // A new record's row apart was made with room for its texts (it takes its own size when the
  // record is added).
  if (RowInline() ? newRowSize <= capacity
                  : EditState() == mesNewEh && newRowSize > capacity && newRowSize <= TRecordMemoryEh::ChunkSize(row)) {
    std::memmove(row + start + newSize, row + start + oldSize, tail);
    if (newSize)
      std::memcpy(row + start, bytes, newSize);
    return;
  }
  if (newRowSize > capacity) {
    std::uint8_t* own = AllocateRow(newRowSize);
    std::memcpy(own, row, start);
    if (newSize)
      std::memcpy(own + start, bytes, newSize);
    std::memcpy(own + start + newSize, row + start + oldSize, tail);
    std::uint8_t* old = RowInline() ? nullptr : row;
    std::memcpy(FPlace, &own, sizeof(own));
    assert(!RowInline() && "rows of their own are aligned to 8");
    TRecordMemoryEh::Release(old);
    return;
  }
  // A row that comes back into the record's chunk is put together aside first.
  const auto joined = RecordScratchEh().JoinedRow.Use();
  joined->resize(newRowSize);
  std::memcpy(joined->data(), row, start);
  if (newSize)
    std::memcpy(joined->data() + start, bytes, newSize);
  std::memcpy(joined->data() + start + newSize, row + start + oldSize, tail);
  PutRow(joined->data(), newRowSize);
}

const Variant* TMemoryRecordEh::BoxedValue(int fieldIndex) const {
  const TExtrasEh* e = FindExtras();
  if (!e)
    return nullptr;
  for (const auto& item : e->Boxed)
    if (item.first == fieldIndex)
      return &item.second;
  return nullptr;
}

void TMemoryRecordEh::PutBoxed(int fieldIndex, const Variant& value) {
  auto& boxed = Extras().Boxed;
  for (auto& item : boxed)
    if (item.first == fieldIndex) {
      item.second = value;
      return;
    }
  boxed.emplace_back(fieldIndex, value);
}

void TMemoryRecordEh::DropBoxed(int fieldIndex) {
  TExtrasEh* e = FindExtras();
  if (!e)
    return;
  auto& boxed = e->Boxed;
  boxed.erase(std::remove_if(boxed.begin(), boxed.end(), [fieldIndex](const auto& item) { return item.first == fieldIndex; }),
              boxed.end());
  TrimExtras();
}

void TMemoryRecordEh::StoreValue(int fieldIndex, const Variant& value) {
  std::uint8_t* row = Row();
  const TRowLayoutEh& layout = TRowLayoutEh::Of(row);
  assert(fieldIndex >= 0 && fieldIndex < layout.Count);
  const TRowFieldEh& f = layout.Fields[fieldIndex];
  const int oldState = RowStateEh(layout, row, fieldIndex);
  // A value of the field's own type goes straight into its slot (most values do): a native
  // value is its field's usual form, so even a compact row takes it as it is.
  if (f.Kind != rkTextEh && WriteNativeSlotEh(f, value, row)) {
    if (!RowCompactEh(row))
      SetRowStateEh(layout, row, fieldIndex, rsNativeEh);
    if (oldState == rsBoxedEh)
      DropBoxed(fieldIndex);
    return;
  }
  StoreValueAnyForm(fieldIndex, value, oldState);
}

void TMemoryRecordEh::StoreValueAnyForm(int fieldIndex, const Variant& value, int oldState) {
  const TRowLayoutEh& layout = RowLayout();
  const TRowFieldEh& f = layout.Fields[fieldIndex];
  int state = rsBoxedEh;
  const auto encoded = RecordScratchEh().EncodedText.Use();
  std::vector<std::uint8_t>& text = *encoded;
  std::uint32_t textOffset = 0;
  std::uint32_t textSize = 0;
  // A value its slot holds as it is went there in StoreValue: any other is Null, Empty, a text
  // or kept aside.
  if (value.IsNull())
    state = rsNullEh;
  else if (value.IsEmpty())
    state = rsEmptyEh;
  else if (f.Kind == rkTextEh)
    EncodeTextSpan(value, text, textOffset, textSize, state);  // leaves the state boxed for a value that is no text

  // A compact row takes its states back before a value in another form goes in.
  if (state != f.UsualState && RowCompactEh(RowBytes())) {
    const auto full = RecordScratchEh().ExpandedRow.Use();
    ExpandRowEh(layout, RowBytes(), RowSize(), *full);
    PutRow(full->data(), static_cast<std::uint32_t>(full->size()));
  }

  // Keep the value aside first and drop the old one last: should memory run out, the value
  // read back is still the old one.
  if (state == rsBoxedEh)
    PutBoxed(fieldIndex, value);

  if (f.Kind == rkTextEh) {
    const std::uint32_t start = TextSpanStart(fieldIndex);
    const std::uint32_t oldSize = TextSpanSize(start, oldState);
    if (IsTextStateEh(state)) {
      ReplaceSpan(start, oldSize, text.data() + textOffset, textSize);
    } else {
      ReplaceSpan(start, oldSize, nullptr, 0);
    }
  }
  if (std::uint8_t* row = Row(); !RowCompactEh(row))
    SetRowStateEh(layout, row, fieldIndex, state);
  if (oldState == rsBoxedEh && state != rsBoxedEh)
    DropBoxed(fieldIndex);
}

void TMemoryRecordEh::AssignValues(const std::vector<Variant>& source) {
  const int count = ValueCount();
  for (int i = 0; i < count; i++)
    StoreValue(i, i < static_cast<int>(source.size()) ? source[i] : Null());
}

void TMemoryRecordEh::CopyValuesFrom(const TMemoryRecordEh& source) {
  if (&source == this)
    return;
  if (&source.RowLayout() != &RowLayout()) {
    const int count = ValueCount();
    const int sourceCount = source.ValueCount();
    for (int i = 0; i < count; i++)
      StoreValue(i, i < sourceCount ? source.Value(i) : Null());
    return;
  }
  // Same layout: the row is copied as it is, but for this record's own flags.
  const std::uint32_t size = source.RowSize();
  const auto copy = RecordScratchEh().CopiedRow.Use();
  copy->assign(source.RowBytes(), source.RowBytes() + size);
  (*copy)[0] = static_cast<std::uint8_t>((RowBytes()[0] & ~kRowCompactEh) | ((*copy)[0] & kRowCompactEh));
  const TExtrasEh* sourceExtras = source.FindExtras();
  std::vector<std::pair<int, Variant>> boxed = sourceExtras ? sourceExtras->Boxed : std::vector<std::pair<int, Variant>>();
  PutRow(copy->data(), size);
  if (!boxed.empty())
    Extras().Boxed = std::move(boxed);
  else if (TExtrasEh* e = FindExtras()) {
    e->Boxed.clear();
    TrimExtras();
  }
}

bool TMemoryRecordEh::HasSameRowAs(const TMemoryRecordEh& other) const {
  if (&RowLayout() != &other.RowLayout())
    return false;
  const TExtrasEh* mine = FindExtras();
  const TExtrasEh* theirs = other.FindExtras();
  if ((mine && !mine->Boxed.empty()) || (theirs && !theirs->Boxed.empty()))
    return false;
  const std::uint8_t* a = RowBytes();
  const std::uint8_t* b = other.RowBytes();
  const std::uint32_t size = RowSize();
  // The first byte holds each record's own flags; only whether the row is compact tells how
  // the rest reads.
  return size == other.RowSize() && (a[0] & kRowCompactEh) == (b[0] & kRowCompactEh) &&
         std::memcmp(a + 1, b + 1, size - 1) == 0;
}

// ---------------------------------------------------------------------------------------------
// The values' views

TRecordValueRefEh::operator Variant() const { return FRec->Value(FIndex); }

TRecordValueRefEh& TRecordValueRefEh::operator=(const Variant& value) {
  FRec->CheckIndex(FIndex);
  FRec->StoreValue(FIndex, value);
  return *this;
}

int TRecordValuesEh::size() const { return FRec->ValueCount(); }

Variant TRecordValuesEh::operator[](int i) const { return FRec->Value(i); }

Variant TRecordValuesEh::TIterator::operator*() const { return FRec->Value(FIndex); }

std::vector<Variant> TRecordValuesEh::ToVector() const {
  std::vector<Variant> values;
  values.reserve(static_cast<size_t>(size()));
  for (int i = 0; i < size(); i++)
    values.push_back(FRec->Value(i));
  return values;
}

TRecordValuesEh& TRecordValuesEh::operator=(const std::vector<Variant>& source) {
  FRec->AssignValues(source);
  return *this;
}
