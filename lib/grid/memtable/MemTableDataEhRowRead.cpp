// MemTableDataEhRowRead: texts read from rows and the comparisons of values read from rows.
// Each answer is the one the Variant path (rec->Value(i) and the comparisons of Variants)
// gives; where that needs the values themselves, the functions say so and the caller takes it.
#include "grid/memtable/MemTableDataEhRowRead.h"

#include "grid/base/ToolCtrlsEhInterfaces.h"
#include "grid/memtable/MemTableDataEhScratch.h"
#include "system/Codec1251.h"

#include <cassert>

namespace {

// The 1251 code page's characters, made once: decoding a text is then one lookup a byte.
struct TCp1251TableEh {
  QChar Chars[256];
  TCp1251TableEh() {
    for (int b = 0; b < 256; b++)
      Chars[b] = b < 0x80 ? QChar(char16_t(b)) : Cp1251ToChar(static_cast<unsigned char>(b));
  }
};

const TCp1251TableEh& Cp1251Table() {
  static const TCp1251TableEh kTable;
  return kTable;
}

template <class T>
int Sign3(T a, T b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

// Text values sit back to back after the row's other data, each as a length prefix and then its
// bytes. Only fields in a text state have such a span, so the walk over TextFields in order adds
// up the spans before this field. For example, with TextFields {1, 4, 6}, reading field 6 while
// field 4 is Null skips only field 1's prefix and bytes.
void TRowReaderEh::ReadText(const TRowLayoutEh& layout, const std::uint8_t* row, int field, int state, TRowValueEh& v) {
  // A non-text state leaves v as Read made it, with Kind rvOtherEh.
  if (!IsTextStateEh(state))
    return;
  std::uint32_t pos = RowTextsStartEh(layout, row);
  for (int j : layout.TextFields) {
    if (j == field)
      break;
    // A field in TextFields whose state is Null, Empty or boxed adds nothing to pos, so it is
    // passed over without reading a length.
    if (IsTextStateEh(RowStateEh(layout, row, j))) {
      std::uint32_t length = 0;
      // ReadRowLengthEh returns the size of the prefix itself and stores the text's length, so pos
      // moves past both.
      pos += ReadRowLengthEh(row + pos, length) + length;
    }
  }
  std::uint32_t length = 0;
  // pos now stands at this field's own prefix; stepping past it leaves pos at the first text byte.
  pos += ReadRowLengthEh(row + pos, length);
  static constexpr TVarType kTypes[] = {varString, varUString, varOleStr};
  // Text states come in groups of three from rsTextFirstEh: the quotient picks the Variant type
  // and the remainder picks the encoding. For example, rsTextFirstEh + 4 gives type index 1
  // (varUString) and encoding value 1.
  const int type = (state - rsTextFirstEh) / 3;
  if (type > 2)
    return;  // a text state this reader does not know: the general way
  v.Kind = rvTextEh;
  v.Type = kTypes[type];
  v.Encoding = static_cast<TRowTextEncodingEh>((state - rsTextFirstEh) % 3);
  v.Bytes = row + pos;
  v.Size = length;
}

// The text is decoded according to Encoding into the caller's scratch, and a reference to that
// scratch is returned, so it holds only until the scratch is next written.
const String& TRowReaderEh::Text(const TRowValueEh& v, String& scratch) {
  assert(v.Kind == rvTextEh);
  switch (v.Encoding) {
    case rteCp1251Eh: {
      scratch.resize(static_cast<qsizetype>(v.Size));
      QChar* d = scratch.data();
      const QChar* table = Cp1251Table().Chars;
      for (std::uint32_t i = 0; i < v.Size; i++)
        d[i] = table[v.Bytes[i]];
      break;
    }
    case rteUtf8Eh:
      scratch = String::fromUtf8(reinterpret_cast<const char*>(v.Bytes), static_cast<qsizetype>(v.Size));
      break;
    // Any other encoding is taken as raw UTF-16 units: Size / 2 units are copied, so with Size 7
    // there are 3 units and 6 bytes.
    default:
      scratch.resize(static_cast<qsizetype>(v.Size / 2));
      std::memcpy(scratch.data(), v.Bytes, v.Size / 2 * 2);
      break;
  }
  return scratch;
}

// Code page 1251 bytes are decoded straight into buffer without building a String; other encodings
// go through Text and are copied into buffer. The pointer returned is valid until buffer changes.
const QChar* TRowReaderEh::Chars(const TRowValueEh& v, std::vector<QChar>& buffer, qsizetype& length) {
  assert(v.Kind == rvTextEh);
  if (v.Encoding == rteCp1251Eh) {
    buffer.resize(v.Size);
    const QChar* table = Cp1251Table().Chars;
    for (std::uint32_t i = 0; i < v.Size; i++)
      buffer[i] = table[v.Bytes[i]];
    length = static_cast<qsizetype>(v.Size);
    return buffer.data();
  }
  // The use is held until the copy below is done; a nested use of DecodedText on this thread
  // asserts in the test build.
  const auto decoded = RecordScratchEh().DecodedText.Use();
  const String& text = Text(v, *decoded);
  buffer.assign(text.constData(), text.constData() + text.size());
  length = text.size();
  return buffer.data();
}

// Null and Empty sort before any set value and equal each other. Currency, boolean and mixed Types
// fall to false, so the caller compares the Variants instead.
bool CompareSortRowValuesEh(const TRowValueEh& a, const TRowValueEh& b, int& order) {
  if (a.Kind == rvOtherEh || b.Kind == rvOtherEh)
    return false;
  const bool aClear = a.IsClear();
  const bool bClear = b.IsClear();
  if (aClear || bClear) {
    // For example, a Null and b an integer 5 gives aClear true and bClear false, so order is -1.
    order = aClear == bClear ? 0 : (aClear ? -1 : 1);
    return true;
  }
  if (a.Type != b.Type)
    return false;
  switch (a.Kind) {
    case rvRealEh:
      order = Sign3(a.Real, b.Real);
      return true;
    case rvIntegerEh:
      order = Sign3(a.Integer, b.Integer);
      return true;
    case rvTextEh: {
      // Two separate buffers are needed because both decoded texts must live at once while
      // CompareTextValuesEh reads them.
      TRecordScratchEh& scratch = RecordScratchEh();
      const auto textA = scratch.SortTextA.Use();
      const auto textB = scratch.SortTextB.Use();
      order = CompareTextValuesEh(TRowReaderEh::Text(a, *textA), TRowReaderEh::Text(b, *textB));
      return true;
    }
    default:
      return false;
  }
}

int CompareRowTextEh(const TRowValueEh& a, const String& b) {
  const auto text = RecordScratchEh().ComparedText.Use();
  return CompareTextValuesEh(TRowReaderEh::Text(a, *text), b);
}

bool RowTextEqualsEh(const TRowValueEh& a, const String& b) {
  assert(a.Kind == rvTextEh);
  const QChar* chars = b.constData();
  switch (a.Encoding) {
    case rteCp1251Eh: {
      // One code page 1251 byte is one character, so a length mismatch answers false before any
      // decoding.
      if (static_cast<qsizetype>(a.Size) != b.size())
        return false;
      const QChar* table = Cp1251Table().Chars;
      for (std::uint32_t i = 0; i < a.Size; i++)
        if (table[a.Bytes[i]] != chars[i])
          return false;
      return true;
    }
    case rteUtf16Eh:
      return static_cast<qsizetype>(a.Size / 2) == b.size() && std::memcmp(a.Bytes, chars, a.Size / 2 * 2) == 0;
    // For UTF-8 the byte count does not tell the character count, so the text is decoded first and
    // then compared.
    default: {
      const auto text = RecordScratchEh().EqualedText.Use();
      return TRowReaderEh::Text(a, *text) == b;
    }
  }
}

// The scratch use ends on return, after TTextSortKey::Of has read the characters.
TTextSortKey RowTextSortKeyEh(const TRowValueEh& v) {
  const auto buffer = RecordScratchEh().SortKeyChars.Use();
  qsizetype length = 0;
  const QChar* chars = TRowReaderEh::Chars(v, *buffer, length);
  return TTextSortKey::Of(chars, length);
}

// Records are walked in order. Null and Empty values are skipped, and a value of Kind rvOtherEh
// gives up at once, whatever the kind of fold.
bool FoldRowValuesEh(const std::vector<TMemoryRecordEh*>& recs, int field, TRowFoldKindEh kind, TRowFoldEh& fold) {
  TVarType type = varEmpty;
  TRowValueEh heldValue;
  for (const TMemoryRecordEh* rec : recs) {
    const TRowValueEh v = TRowReaderEh::Read(rec, field);
    if (v.IsClear())
      continue;
    if (v.Kind == rvOtherEh)
      return false;
    if (!fold.First)
      fold.First = rec;
    fold.Count++;
    // Counting needs no type check, so text and currency values are counted too.
    if (kind == rfCountEh)
      continue;
    if (v.Kind != rvRealEh && v.Kind != rvIntegerEh)
      return false;
    // The first number fixes the type; for example varInteger followed by varInt64 gives false.
    if (type == varEmpty)
      type = v.Type;
    else if (v.Type != type)
      return false;
    if (kind == rfSumEh) {
      if (v.Type != varDouble)
        return false;
      // The sum starts from the first set value itself. For values 2.5, Null and 1.0, Count 1 sets
      // 2.5 and Count 2 makes 3.5.
      fold.Sum = fold.Count == 1 ? v.Real : fold.Sum + v.Real;
      continue;
    }
    const bool least = kind == rfMinEh;
    // The comparison is strict, so an equal later value keeps the earlier record. heldValue is
    // kept alongside because the fold stores only the record.
    const bool better = !fold.Held || (v.Kind == rvRealEh ? (least ? v.Real < heldValue.Real : heldValue.Real < v.Real)
                                                          : (least ? v.Integer < heldValue.Integer
                                                                   : heldValue.Integer < v.Integer));
    if (better) {
      fold.Held = rec;
      heldValue = v;
    }
  }
  return true;
}
