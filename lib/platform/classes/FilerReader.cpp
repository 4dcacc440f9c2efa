// TReader: reading values and component trees from the binary component stream.
//
// Every failure becomes an EReadError whose message starts with the stream's name and the
// line (when the stream came from form text) or byte offset. A failed ReadRootComponent
// deletes the components it created, so no half-built tree survives.
#include "classes/Filer.h"

#include "classes/ClassRegistry.h"
#include "classes/Collection.h"
#include "classes/Component.h"
#include "classes/FormResource.h"
#include "classes/PropertyRegistry.h"
#include "classes/Streams.h"
#include "system/Codec1251.h"
#include "system/Exceptions.h"
#include "system/Format.h"
#include "system/ScopeGuard.h"
#include "system/SysConst.h"

#include <QMetaMethod>

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <utility>

namespace {

// Limits nesting for variant lists, skipped lists and collections, collections being read and
// component records. Each of these raises FImpl->Depth on entry and raises an error once it passes
// this value, so deeply nested input cannot recurse without bound.
constexpr int kMaxDepth = 200;  // nesting of lists, collections and objects

// Names a tag for error messages. The array is indexed by the tag value, so its order must follow
// TValueType. Tags outside the table become "unknown value tag 0x" plus two hex digits, e.g. 0x16
// gives "unknown value tag 0x16".
String TagName(int tag) {
  static const char* const kNames[] = {"end of list", "list", "integer", "integer", "integer", "float",
                                      "string", "identifier", "False", "True", "binary data", "set",
                                      "string", "nil", "collection", "float", "currency", "date",
                                      "wide string", "Int64", "UTF-8 string", "float"};
  // The size ratio gives 22 entries, one for each tag from 0x00 to 0x15.
  if (tag >= 0 && tag < int(sizeof kNames / sizeof kNames[0])) return String::fromLatin1(kNames[tag]);
  return QStringLiteral("unknown value tag 0x%1").arg(tag, 2, 16, QLatin1Char('0'));
}

// A component reference read before its target exists.
struct TFixup {
  // The object whose property gets the reference. It may be a nested persistent or a collection
  // item rather than the component in Owner.
  TPersistent* Instance;
  TComponent* Owner;  // the component whose property (or nested object) holds the reference
  QMetaProperty Prop;
  // The reader's root when the name was read; ResolveReference looks the name up from here.
  TComponent* Root;
  // The identifier as read, either a plain component name or a dotted path such as "Form.Button".
  String Name;
  // A collection item may be deleted before the reference resolves (its collection read
  // again); it is found again by ID, or the fixup is dropped.
  TCollection* ItemCollection = nullptr;
  // Stays -1 unless Instance is a collection item.
  int ItemID = -1;
};

// Holds fixups that no reader could resolve at the end of its own read. Every later
// ReadRootComponent retries the whole list, so a reference into a form read afterwards still gets
// set.
std::vector<TFixup>& GlobalFixups() {
  static std::vector<TFixup> list;
  return list;
}
// Holds each root that finished a ReadRootComponent. FindGlobalComponent looks up the first part
// of a dotted reference here.
std::vector<TComponent*>& GlobalRoots() {
  static std::vector<TComponent*> list;
  return list;
}
// Holds the live readers; the constructor adds and the destructor removes, so
// ForgetReaderReferences can reach each reader's private lists.
std::vector<TReader*>& ActiveReaders() {
  static std::vector<TReader*> list;
  return list;
}

}  // namespace

// Per-reader working state, shared by the nested calls of one read and reset or restored around
// each nesting level.
struct TReader::Impl {
  // DefineProperties matching.
  String DefinedName;
  // Set once a handler matched DefinedName, so later DefineProperty calls in the same
  // CallDefineProperties pass neither run nor read the value a second time.
  bool DefinedHandled = false;
  // Components this reader created (deleted again when reading fails) and read (Loaded).
  std::vector<TComponent*> Created;
  // Gives the order of the CallLoaded calls: the root first, then the other components in read
  // order.
  std::vector<TComponent*> Loaded;
  std::unordered_set<TComponent*> LoadedSet;  // the members of Loaded, to test them without a scan
  // Holds component references read by this reader, applied in ResolveFixups after the whole tree
  // exists.
  std::vector<TFixup> Fixups;
  int Depth = 0;
  // Serves as the Owner of new fixups and as the component name in PropertyError messages.
  TComponent* Current = nullptr;  // component whose properties are being read
  // The collection item being read and where each of its properties started, so that a value
  // the whole item refuses is reported at its own line.
  const TCollectionItem* Item = nullptr;
  // Points at a vector local to ReadCollection; it is null outside an item.
  std::vector<std::pair<String, std::int64_t>>* ItemProps = nullptr;
  // The last error raised, so that a property read can add which property failed.
  String LastMessage;
  // Together with LastMessage, this lets PropertyError recognise an EReadError raised by this
  // reader's own Error by rebuilding its exact text.
  std::int64_t LastOffset = -1;
};

struct ReaderAccess {
  // Removes every trace of C from one reader. The undo path then never deletes it twice, Loaded is
  // never called on it, and no fixup owned by it or resolving from it stays.
  static void Forget(TReader* r, TComponent* c) {
    auto drop = [c](std::vector<TComponent*>& v) { v.erase(std::remove(v.begin(), v.end(), c), v.end()); };
    drop(r->FImpl->Created);
    // The set answers membership, so the vector is scanned only when C was actually in it.
    if (r->FImpl->LoadedSet.erase(c) != 0) drop(r->FImpl->Loaded);
    auto& f = r->FImpl->Fixups;
    f.erase(std::remove_if(f.begin(), f.end(), [c](const TFixup& x) { return x.Owner == c || x.Root == c; }), f.end());
    if (r->FImpl->Current == c) r->FImpl->Current = nullptr;
    if (r->GetRoot() == c) r->SetRoot(nullptr);
  }
};

// Purges a component from every live reader, from the global roots and from the global fixups it
// owns or resolves from.
void ForgetReaderReferences(TComponent* component) {
  for (TReader* r : ActiveReaders()) ReaderAccess::Forget(r, component);
  auto& roots = GlobalRoots();
  roots.erase(std::remove(roots.begin(), roots.end(), component), roots.end());
  auto& f = GlobalFixups();
  f.erase(std::remove_if(f.begin(), f.end(),
                         [component](const TFixup& x) { return x.Owner == component || x.Root == component; }),
          f.end());
}

// Compares names case-insensitively; when two roots share a name, the one read first wins.
TComponent* FindGlobalComponent(const String& name) {
  for (TComponent* c : GlobalRoots())
    if (c->GetName().compare(name, Qt::CaseInsensitive) == 0) return c;
  return nullptr;
}

// The buffer size is ignored. Registering here is what lets ForgetReaderReferences reach this
// reader.
TReader::TReader(TStream* stream, int) : TFiler(stream), FImpl(std::make_unique<Impl>()) {
  ActiveReaders().push_back(this);
}

// Unregisters the reader so that ForgetReaderReferences never touches a destroyed reader.
TReader::~TReader() {
  auto& list = ActiveReaders();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// ---- positions and errors -----------------------------------------------------------------

std::int64_t TReader::Position() const { return FStream->GetPosition(); }

String TReader::PositionText(std::int64_t offset) const {
  if (offset < 0) offset = Position();
  String name = FStream->GetStreamName();
  if (name.isEmpty()) name = QStringLiteral("stream");
  if (!FLineMap.empty()) {
    // The last mapped offset at or before Offset gives the line.
    int line = FLineMap.front().second;
    // Expects the map to be sorted by ascending offset; the loop stops at the first entry past
    // Offset.
    for (const auto& [off, l] : FLineMap) {
      if (off > offset) break;
      line = l;
    }
    return QStringLiteral("%1, line %2").arg(name, String::number(line));
  }
  return QStringLiteral("%1, offset %2").arg(name, String::number(offset));
}

// Stores the bare message and offset before throwing, so that PropertyError can tell this reader's
// errors from others and add the property path once.
void TReader::Error(const String& message, std::int64_t offset) const {
  if (offset < 0) offset = Position();
  FImpl->LastMessage = message;
  FImpl->LastOffset = offset;
  throw EReadError(PositionText(offset) + QStringLiteral(": ") + message);
}

// Reports a short read at the offset where the read began. A zero count does no I/O, which matters
// for empty strings.
void TReader::Read(void* buffer, std::int64_t count) {
  if (count <= 0) return;
  std::int64_t at = Position();
  if (FStream->Read(buffer, count) != count) Error(SReadPastEnd, at);
}

// Checks the count against the bytes left before seeking, so a length taken from the stream cannot
// move the position past the end. Negative counts are rejected too.
void TReader::SkipBytes(std::int64_t count) {
  std::int64_t at = Position();
  if (count < 0 || count > FStream->GetSize() - at) Error(SReadPastEnd, at);
  FStream->Seek(count, soCurrent);
}

// ---- values -------------------------------------------------------------------------------

TValueType TReader::ReadValue() {
  std::uint8_t b = 0;
  Read(&b, 1);
  return TValueType(b);
}

// Peeks: reads the tag, then steps back one byte. At the end of the stream it raises, just as
// ReadValue does.
TValueType TReader::NextValue() {
  TValueType v = ReadValue();
  FStream->Seek(-1, soCurrent);
  return v;
}

// Does not consume anything; true only for the 0x00 end-of-list tag.
bool TReader::EndOfList() { return NextValue() == vaNull; }

// Consumes the tag. The error points at the tag's offset and names both the expected and the found
// kind.
void TReader::CheckValue(TValueType expected) {
  std::int64_t at = Position();
  TValueType v = ReadValue();
  if (v != expected) Error(String::fromUtf8(STagExpected).arg(TagName(expected), TagName(v)), at);
}

void TReader::ReadListBegin() { CheckValue(vaList); }

void TReader::ReadListEnd() { CheckValue(vaNull); }

// Sign-extends each width to int, so tag 0x02 followed by byte 0xFF gives -1. Tag 0x13 is not
// accepted here; ReadInt64 handles it.
int TReader::ReadInteger() {
  std::int64_t at = Position();
  TValueType v = ReadValue();
  switch (v) {
    case vaInt8: {
      std::int8_t x;
      Read(&x, 1);
      return x;
    }
    case vaInt16: {
      std::int16_t x;
      Read(&x, 2);
      return x;
    }
    case vaInt32: {
      std::int32_t x;
      Read(&x, 4);
      return x;
    }
    default: Error(String::fromUtf8(SIntegerExpected).arg(TagName(v)), at);
  }
}

// Peeks, and passes every tag other than 0x13 to ReadInteger, which raises "integer expected" for
// non-integer tags.
std::int64_t TReader::ReadInt64() {
  if (NextValue() != vaInt64) return ReadInteger();
  ReadValue();
  std::int64_t x;
  Read(&x, 8);
  return x;
}

// Peeks rather than consumes, so the currency and integer branches can hand the tag to their own
// readers. A date tag is read as a plain double.
double TReader::ReadFloat() {
  std::int64_t at = Position();
  TValueType v = NextValue();
  switch (v) {
    case vaExtended: {
      ReadValue();
      std::uint8_t ext[10];
      Read(ext, 10);
      return ExtendedToDouble(ext);
    }
    case vaDouble:
    case vaDate: {
      ReadValue();
      double d;
      Read(&d, 8);
      return d;
    }
    case vaSingle: {
      ReadValue();
      float f;
      Read(&f, 4);
      return f;
    }
    case vaCurrency: return ReadCurrency().ToDouble();
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64: return double(ReadInt64());
    default: Error(String::fromUtf8(SNumberExpected).arg(TagName(v)), at);
  }
}

float TReader::ReadSingle() { return float(ReadFloat()); }

// Tag 0x10 carries the raw 64-bit value for Currency::FromRaw. Any other number goes through
// ReadFloat and TryFloatToCurr, and an error is raised at the value when the conversion fails.
Currency TReader::ReadCurrency() {
  if (NextValue() == vaCurrency) {
    ReadValue();
    std::int64_t raw;
    Read(&raw, 8);
    return Currency::FromRaw(raw);
  }
  std::int64_t at = Position();
  double d = ReadFloat();
  Currency c;
  if (!TryFloatToCurr(d, c)) Error(SCurrencyOutOfRange, at);
  return c;
}

// Tag 0x11 holds a double; any other numeric kind is accepted through ReadFloat.
TDateTime TReader::ReadDate() {
  if (NextValue() == vaDate) {
    ReadValue();
    double d;
    Read(&d, 8);
    return TDateTime(d);
  }
  return TDateTime(ReadFloat());
}

// Decodes by tag: the 8-bit kinds through the 1251 codec, 0x14 as UTF-8 and 0x12 as UTF-16LE.
String TReader::ReadString() {
  std::int64_t at = Position();
  TValueType v = ReadValue();
  // Checks the 4-byte count times the unit size against the bytes left before anything is
  // allocated. For example, a wide string with n = 10 needs 20 bytes after the count.
  auto length32 = [&](std::int64_t unit) {
    std::int32_t n;
    Read(&n, 4);
    if (n < 0 || std::int64_t(n) * unit > FStream->GetSize() - Position())
      Error(String::fromUtf8(SStringPastEnd).arg(n), at);
    return n;
  };
  switch (v) {
    // The 1-byte length caps this kind at 255 bytes, and Read raises if fewer remain.
    case vaString: {
      std::uint8_t n;
      Read(&n, 1);
      QByteArray bytes(n, '\0');
      Read(bytes.data(), n);
      return Cp1251ToString(bytes);
    }
    case vaLString: {
      std::int32_t n = length32(1);
      QByteArray bytes(n, '\0');
      Read(bytes.data(), n);
      return Cp1251ToString(bytes);
    }
    case vaUTF8String: {
      std::int32_t n = length32(1);
      QByteArray bytes(n, '\0');
      Read(bytes.data(), n);
      return String::fromUtf8(bytes);
    }
    // Builds each UTF-16 unit from two little-endian bytes, whatever the host byte order;
    // surrogate pairs stay as two units.
    case vaWString: {
      std::int32_t n = length32(2);
      String s(n, QChar());
      for (std::int32_t i = 0; i < n; ++i) {
        std::uint8_t b[2];
        Read(b, 2);
        s[i] = QChar(char16_t(b[0] | (b[1] << 8)));
      }
      return s;
    }
    default: Error(String::fromUtf8(SStringExpected).arg(TagName(v)), at);
  }
}

// Accepts any string kind that decodes to exactly one QChar; an empty or longer string raises at
// the value.
QChar TReader::ReadChar() {
  std::int64_t at = Position();
  String s = ReadString();
  if (s.size() != 1) Error(SCharExpected, at);
  return s[0];
}

// Only tags 0x08 and 0x09 count; an integer 0 or 1 raises.
bool TReader::ReadBoolean() {
  std::int64_t at = Position();
  TValueType v = ReadValue();
  if (v == vaTrue) return true;
  if (v == vaFalse) return false;
  Error(String::fromUtf8(SBooleanExpected).arg(TagName(v)), at);
}

// Reads with no tag. It also serves property names, class and component names and set members.
String TReader::ReadStr() {
  std::uint8_t n;
  Read(&n, 1);
  QByteArray bytes(n, '\0');
  Read(bytes.data(), n);
  return Cp1251ToString(bytes);
}

// Maps the four special tags back to their words, matching how WriteIdent stores them.
String TReader::ReadIdent() {
  std::int64_t at = Position();
  TValueType v = ReadValue();
  switch (v) {
    case vaIdent: return ReadStr();
    case vaFalse: return QStringLiteral("False");
    case vaTrue: return QStringLiteral("True");
    case vaNil: return QStringLiteral("nil");
    case vaNull: return QStringLiteral("Null");
    default: Error(String::fromUtf8(SIdentExpected).arg(TagName(v)), at);
  }
}

// Peeks and lets the typed readers consume the tag, so each kind keeps its own error text.
Variant TReader::ReadVariant() {
  std::int64_t at = Position();
  TValueType v = NextValue();
  switch (v) {
    case vaNil: ReadValue(); return Unassigned();
    // A 0x00 tag here is an end of list, not a value; the writer stores Empty and Null as nil.
    case vaNull: Error(SValueExpectedAtListEnd, at);
    case vaInt8:
    case vaInt16:
    case vaInt32: return Variant(ReadInteger());
    case vaInt64: return Variant(static_cast<long long>(ReadInt64()));
    case vaExtended:
    case vaDouble: return Variant(ReadFloat());
    case vaSingle: return Variant(ReadSingle());
    case vaCurrency: return Variant(ReadCurrency());
    case vaDate: return Variant(ReadDate());
    case vaString:
    case vaLString:
    case vaUTF8String: return Variant(ReadString());
    // Wide strings are turned into varOleStr, so the value keeps its wide-string type.
    case vaWString: return Variant(ReadString()).AsType(varOleStr);
    case vaFalse:
    case vaTrue: return Variant(ReadBoolean());
    // Reads the list recursively into a variant array; each element may itself be a list, within
    // the depth limit.
    case vaList: {
      if (++FImpl->Depth > kMaxDepth) Error(SValuesTooDeep, at);
      ReadListBegin();
      QList<Variant> items;
      while (!EndOfList()) items.append(ReadVariant());
      ReadListEnd();
      --FImpl->Depth;
      return VarArrayOf(items);
    }
    default: Error(Format(SValueExpected, {TagName(v)}), at);
  }
}

// Checks the length against the bytes left before allocating the buffer.
QByteArray TReader::ReadBinary() {
  std::int64_t at = Position();
  CheckValue(vaBinary);
  std::int32_t n;
  Read(&n, 4);
  if (n < 0 || n > FStream->GetSize() - Position())
    Error(String::fromUtf8(SBinaryPastEnd).arg(n), at);
  QByteArray bytes(n, '\0');
  Read(bytes.data(), n);
  return bytes;
}

// Reads the stream directly rather than through Read, so a short stream and a wrong signature give
// the same error at the same offset.
void TReader::ReadSignature() {
  char sig[4] = {};
  std::int64_t at = Position();
  if (FStream->Read(sig, 4) != 4 || std::memcmp(sig, "TPF0", 4) != 0)
    Error(SSignatureExpected, at);
}

// A set body is a run of short strings that ends with an empty one.
void TReader::SkipSetBody() {
  while (!ReadStr().isEmpty()) {
  }
}

// Consumes exactly one value of any kind without interpreting it, using the layout each tag
// implies.
void TReader::SkipValue() {
  std::int64_t at = Position();
  TValueType v = ReadValue();
  auto skip32 = [&](std::int64_t unit) {
    std::int32_t n;
    Read(&n, 4);
    if (n < 0) Error(SNegativeLength, at);
    SkipBytes(std::int64_t(n) * unit);
  };
  switch (v) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil: return;
    case vaList:
      if (++FImpl->Depth > kMaxDepth) Error(SValuesTooDeep, at);
      while (!EndOfList()) SkipValue();
      ReadListEnd();
      --FImpl->Depth;
      return;
    case vaInt8: SkipBytes(1); return;
    case vaInt16: SkipBytes(2); return;
    case vaInt32:
    case vaSingle: SkipBytes(4); return;
    case vaExtended: SkipBytes(10); return;
    case vaCurrency:
    case vaDate:
    case vaInt64:
    case vaDouble: SkipBytes(8); return;
    case vaString:
    // Identifiers and short strings share the layout of a 1-byte length followed by the bytes.
    case vaIdent: ReadStr(); return;
    case vaLString:
    case vaBinary:
    case vaUTF8String: skip32(1); return;
    case vaWString: skip32(2); return;
    case vaSet: SkipSetBody(); return;
    // Each item is an optional integer, then a list of (name, value) pairs with an end marker; a
    // final end marker closes the collection.
    case vaCollection:
      if (++FImpl->Depth > kMaxDepth) Error(SValuesTooDeep, at);
      while (!EndOfList()) {
        TValueType n = NextValue();
        if (n == vaInt8 || n == vaInt16 || n == vaInt32) ReadInteger();
        ReadListBegin();
        while (!EndOfList()) {
          ReadStr();
          SkipValue();
        }
        ReadListEnd();
      }
      ReadListEnd();
      --FImpl->Depth;
      return;
    default: Error(Format(SValueExpected, {TagName(v)}), at);
  }
}

// ---- defined properties -------------------------------------------------------------------

void TReader::DefineProperty(const String& name, const TReaderProc& readData, const TWriterProc&, bool) {
  // ReadDefinedProperty sets DefinedName first. Only the first handler whose name matches
  // case-insensitively and that has a reader runs, and that handler reads the value from this
  // reader itself.
  if (FImpl->DefinedHandled || name.compare(FImpl->DefinedName, Qt::CaseInsensitive) != 0 || !readData) return;
  FImpl->DefinedHandled = true;
  readData(this);
}

// Loads the 0x0A value into a memory stream named after the position and the property, so errors
// the handler raises while reading name where the bytes came from.
void TReader::DefineBinaryProperty(const String& name, const TStreamProc& readData, const TStreamProc&, bool) {
  if (FImpl->DefinedHandled || name.compare(FImpl->DefinedName, Qt::CaseInsensitive) != 0 || !readData) return;
  FImpl->DefinedHandled = true;
  TMemoryStream data;
  data.LoadFromBytes(ReadBinary());
  data.SetStreamName(PositionText() + QStringLiteral(" (") + name + QLatin1Char(')'));
  readData(&data);
}

// Saves and restores the matching state, because a handler may read nested objects whose own
// properties start another lookup. A false result means nothing was consumed, and the caller
// raises "unknown property".
bool TReader::ReadDefinedProperty(TPersistent* instance, const String& name) {
  String savedName = FImpl->DefinedName;
  bool savedHandled = FImpl->DefinedHandled;
  FImpl->DefinedName = name;
  FImpl->DefinedHandled = false;
  auto restore = Finally([&] {
    FImpl->DefinedName = savedName;
    FImpl->DefinedHandled = savedHandled;
  });
  instance->CallDefineProperties(this);
  return FImpl->DefinedHandled;
}

// ---- collections --------------------------------------------------------------------------

void TReader::ReadCollection(TCollection* collection) {
  std::int64_t at = Position();
  if (++FImpl->Depth > kMaxDepth) Error(SCollectionsTooDeep, at);
  // EndUpdate and the depth decrement run through Finally, so they also happen when an item fails.
  collection->BeginUpdate();
  auto endUpdate = Finally([&] {
    collection->EndUpdate();
    --FImpl->Depth;
  });
  // Clears only when the stream holds items, so an empty body leaves the existing items in place.
  if (!EndOfList()) collection->Clear();
  while (!EndOfList()) {
    TValueType n = NextValue();
    if (n == vaInt8 || n == vaInt16 || n == vaInt32) ReadInteger();  // item order, not used
    TCollectionItem* item = collection->Add();
    // The item is the last one unless its own properties took it away; then it is not touched.
    auto stillThere = [&] { return collection->GetCount() > 0 && collection->Items(collection->GetCount() - 1) == item; };
    std::vector<std::pair<String, std::int64_t>> props;
    {
      // FReading stays true while the item's properties are read. The restore step clears it only
      // if the item still exists, so a deleted item is never touched.
      item->FReading = true;
      // Swapping in the outer values and restoring them afterwards keeps a collection nested
      // inside an item from losing the outer item's bookkeeping.
      const TCollectionItem* savedItem = std::exchange(FImpl->Item, item);
      auto* savedProps = std::exchange(FImpl->ItemProps, &props);
      auto restore = Finally([&] {
        if (stillThere()) item->FReading = false;
        FImpl->Item = savedItem;
        FImpl->ItemProps = savedProps;
      });
      ReadListBegin();
      while (!EndOfList()) ReadProperty(item);
      ReadListEnd();
    }
    // EndRead runs only after every property is read and only if the item survived them.
    if (stillThere()) EndItemRead(item, props);
  }
  ReadListEnd();
}

// EndRead may set propName to the property it refuses. The offset of the last entry with that name
// is used, or else the current position. An empty name falls back to the item's class name.
void TReader::EndItemRead(TCollectionItem* item, const std::vector<std::pair<String, std::int64_t>>& props) {
  String propName;
  try {
    item->EndRead(propName);
  } catch (const Exception& e) {
    std::int64_t at = Position();
    for (const auto& [name, offset] : props)
      if (name.compare(propName, Qt::CaseInsensitive) == 0) at = offset;
    PropertyError(item, propName.isEmpty() ? item->ClassName() : propName, e, at);
  }
}

// ---- properties ---------------------------------------------------------------------------

void TReader::ReadSetTo(TPersistent* instance, const QMetaProperty& prop) {
  // Reads all member names first, then checks each one against SetNamesOf; the first unknown
  // member raises. Members A and B are stored as the text "[A,B]", and an empty set as "[]".
  std::int64_t at = Position();
  CheckValue(vaSet);
  QStringList names;
  for (String name = ReadStr(); !name.isEmpty(); name = ReadStr()) names << name;
  const QStringList* known = SetNamesOf(prop);
  if (known == nullptr) Error(String::fromUtf8(SPropertyNotSet).arg(String::fromLatin1(prop.name())), at);
  for (const String& n : names) {
    bool found = false;
    for (const String& k : *known) found = found || k.compare(n, Qt::CaseInsensitive) == 0;
    if (!found) Error(String::fromUtf8(SNotSetMember).arg(n), at);
  }
  auto info = GetPropInfo(instance, String::fromLatin1(prop.name()));
  SetPropInfoValue(instance, *info, Variant(QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']')));
}

// Dispatches on the property's kind. The offset of the value is taken first so that every error
// points at the value, not at its end.
void TReader::ReadPropValue(TPersistent* instance, const QMetaProperty& prop) {
  const std::int64_t at = Position();
  const TPropKind kind = PropKindOf(prop);
  const String propName = String::fromLatin1(prop.name());
  TPropInfo info{propName, kind, prop};
  auto set = [&](const Variant& v) { SetPropInfoValue(instance, info, v); };
  switch (kind) {
    case TPropKind::Integer: {
      // An integer property may hold an identifier that IdentToIntAny maps to a number. Otherwise
      // the number is read as Int64 so that 32- and 64-bit forms both fit.
      if (NextValue() == vaIdent) {
        String ident = ReadIdent();
        int value = 0;
        if (!IdentToIntAny(ident, value)) Error(String::fromUtf8(SUnknownIdentValue).arg(ident), at);
        set(Variant(value));
      } else {
        set(Variant(static_cast<long long>(ReadInt64())));
      }
      return;
    }
    case TPropKind::Int64: set(Variant(static_cast<long long>(ReadInt64()))); return;
    case TPropKind::Float: set(Variant(ReadFloat())); return;
    case TPropKind::Boolean: set(Variant(ReadBoolean())); return;
    case TPropKind::String:
    case TPropKind::Char: set(Variant(ReadString())); return;
    // The identifier must name one of the enum's values; the property is then set with the
    // identifier text.
    case TPropKind::Enum: {
      String ident = ReadIdent();
      int value = 0;
      if (!EnumValueOf(prop, ident, value))
        Error(String::fromUtf8(SNotEnumValue).arg(ident, propName), at);
      set(Variant(ident));
      return;
    }
    case TPropKind::Set: ReadSetTo(instance, prop); return;
    case TPropKind::Currency: set(Variant(ReadCurrency())); return;
    case TPropKind::DateTime: set(Variant(ReadDate())); return;
    case TPropKind::Variant: set(ReadVariant()); return;
    // The collection object is read from the property and filled in place. This is why
    // ReadProperty lets read-only collection properties through.
    case TPropKind::Collection: {
      CheckValue(vaCollection);
      auto* coll = dynamic_cast<TCollection*>(PointerFromVariant(ReadRaw(instance, prop)));
      if (coll == nullptr) Error(String::fromUtf8(SPropertyNotCollection).arg(propName), at);
      ReadCollection(coll);
      return;
    }
    // nil clears the property at once. Any other name becomes a fixup, because its target may come
    // later in this stream or in another form.
    case TPropKind::Component: {
      String name = ReadIdent();
      if (name == QLatin1String("nil")) {
        set(Variant(static_cast<TObject*>(nullptr)));
        return;
      }
      TFixup f{instance, FImpl->Current, prop, FRoot, name};
      // Records the item's collection and ID, so that ApplyFixup can tell whether the item was
      // replaced before the reference resolved.
      if (auto* item = dynamic_cast<TCollectionItem*>(instance)) {
        f.ItemCollection = item->GetCollection();
        f.ItemID = item->GetID();
      }
      FImpl->Fixups.push_back(f);
      return;
    }
    // nil writes a null value of the property's own meta type. Other names are bound to a method
    // of the root, so a root is required, and binding errors are raised again at the value's
    // offset.
    case TPropKind::Event: {
      String method = ReadIdent();
      if (method == QLatin1String("nil")) {
        WriteRaw(instance, prop, QVariant(prop.metaType(), nullptr));
        return;
      }
      if (FRoot == nullptr) Error(Format(SEventNeedsRoot, {propName}), at);
      try {
        BindEventHandler(instance, info, FRoot, method);
      } catch (const EPropertyError& e) {
        Error(e.GetMessage(), at);
      }
      return;
    }
    // Object-valued properties have no value form of their own; they are reached only as inner
    // parts of a dotted path.
    case TPropKind::Object:
      Error(String::fromUtf8(SPropertyIsObject).arg(propName), at);
    default:
      Error(String::fromUtf8(SPropertyTypeUnknown).arg(propName), at);
  }
}

// Walks a path such as "Font.Name" through every part but the last, using Object or Collection
// properties, then reads the value into the last part. A name with no published property falls
// back to DefineProperties handlers, and any error is passed through PropertyError.
void TReader::ReadProperty(TPersistent* instance) {
  const std::int64_t at = Position();
  const String path = ReadStr();
  // Records the name and offset only for the item's own properties, not for those of objects
  // nested in it.
  if (FImpl->ItemProps != nullptr && FImpl->Item == instance) FImpl->ItemProps->emplace_back(path, at);
  try {
    if (path.isEmpty()) Error(SPropertyNameExpected, at);
    QStringList parts = path.split(QLatin1Char('.'));
    TPersistent* obj = instance;
    for (int i = 0; i + 1 < parts.size(); ++i) {
      auto info = GetPropInfo(obj, parts[i]);
      if (!info) Error(Format(SUnknownPropertyName, {parts[i]}), at);
      TPersistent* next = nullptr;
      if (info->Kind == TPropKind::Object || info->Kind == TPropKind::Collection)
        next = PointerFromVariant(ReadRaw(obj, info->Meta));
      if (next == nullptr) Error(SInvalidPropertyPath, at);
      obj = next;
    }
    const String last = parts.last();
    auto info = GetPropInfo(obj, last);
    // A property of unknown kind is treated like a missing one and offered to the defined-property
    // handlers.
    if (info && info->Kind != TPropKind::Unknown) {
      if (!info->Writable() && info->Kind != TPropKind::Collection)
        Error(String::fromUtf8(SReadOnlyPropertyName).arg(last), at);
      ReadPropValue(obj, info->Meta);
      return;
    }
    if (ReadDefinedProperty(obj, last)) return;
    Error(Format(SUnknownPropertyName, {last}), at);
  } catch (const Exception& e) {
    PropertyError(instance, path, e, at);
  }
}

// Builds messages of the form prefix + component + "." + path + ": " + message. The component is
// named by Current's name, or else by the instance's class name.
void TReader::PropertyError(const TPersistent* instance, const String& path, const Exception& e, std::int64_t at) {
  String owner = FImpl->Current != nullptr && !FImpl->Current->GetName().isEmpty() ? FImpl->Current->GetName()
                                                                                : instance->ClassName();
  const String prefix = String::fromUtf8(SErrorReadingPrefix);
  if (dynamic_cast<const EReadError*>(&e) != nullptr) {
    // Raised by this reader: keep its position, add the property unless a nested read did.
    const bool ours = e.GetMessage() == PositionText(FImpl->LastOffset) + QStringLiteral(": ") + FImpl->LastMessage;
    if (!ours || FImpl->LastMessage.startsWith(prefix)) throw;
    Error(prefix + owner + QLatin1Char('.') + path + QStringLiteral(": ") + FImpl->LastMessage, FImpl->LastOffset);
  }
  // Any other exception, such as a setter's, is reported at the start of the property.
  Error(prefix + owner + QLatin1Char('.') + path + QStringLiteral(": ") + e.GetMessage(), at);
}

// ---- components ---------------------------------------------------------------------------

namespace {
// Optional record prefix: 0xF0 | flags (1 inherited, 2 child position, 4 inline).
int ReadPrefixFlags(TReader* r) {
  // Only a byte whose top four bits are all set counts as a prefix; no value tag from 0x00 to 0x15
  // has them. For example, 0xF3 means inherited plus a child position, followed by an integer that
  // is read and not kept.
  TValueType v = r->NextValue();
  if ((std::uint8_t(v) & 0xF0) != 0xF0) return 0;
  int flags = std::uint8_t(r->ReadValue()) & 0x0F;
  if (flags & 2) r->ReadInteger();
  return flags;
}
}  // namespace

// Turns creation failures into errors at the record. Adding the component to Created is what lets
// a failed ReadRootComponent delete it again.
TComponent* TReader::CreateTracked(const String& className, std::int64_t at) {
  TComponent* c = nullptr;
  try {
    c = CreateComponent(className, FOwner);
  } catch (const Exception& e) {
    Error(e.GetMessage(), at);
  }
  FImpl->Created.push_back(c);
  return c;
}

// An empty name or an unchanged name is left alone. SetName failures, such as a bad or taken name,
// are reported at the record.
void TReader::NameComponent(TComponent* component, const String& name, std::int64_t at) {
  if (name.isEmpty() || component->GetName() == name) return;
  try {
    component->SetName(name);
  } catch (const Exception& e) {
    Error(e.GetMessage(), at);
  }
}

// Chooses the component in order: the one given, OnCreateComponent, for inherited records the
// owner's existing component or OnAncestorNotFound, and finally a new tracked one. Only the
// tracked one is deleted if the read fails.
TComponent* TReader::ReadComponent(TComponent* component) {
  const std::int64_t at = Position();
  if (++FImpl->Depth > kMaxDepth) Error(SComponentsTooDeep, at);
  const int flags = ReadPrefixFlags(this);
  const String className = ReadStr();
  const String name = ReadStr();
  if (className.isEmpty()) Error(SClassNameExpected, at);
  TComponent* c = component;
  if (c == nullptr) {
    if (OnCreateComponent) OnCreateComponent(this, className, c);
    if (c == nullptr && (flags & 1)) {
      if (FOwner != nullptr) c = FOwner->FindComponent(name);
      if (c == nullptr && OnAncestorNotFound) OnAncestorNotFound(this, name, className, c);
    }
    if (c == nullptr) c = CreateTracked(className, at);
  }
  NameComponent(c, name, at);
  // csLoading stays set until ReadRootComponent runs Loaded; csReading is cleared right after
  // ReadState.
  c->IncludeState(csLoading);
  c->IncludeState(csReading);
  // The set keeps a component reached twice from getting Loaded twice.
  if (FImpl->LoadedSet.insert(c).second) FImpl->Loaded.push_back(c);
  // The parent is set before ReadState, so property setters already see it.
  if (FParent != nullptr && FParent != c) c->SetParentComponent(FParent);
  TComponent* savedCurrent = FImpl->Current;
  FImpl->Current = c;
  c->ReadState(this);
  FImpl->Current = savedCurrent;
  c->ExcludeState(csReading);
  --FImpl->Depth;
  return c;
}

// Reads properties, then child records. Children are owned by GetChildOwner, or else the root, and
// are parented to GetChildParent. The Finally restores the outer owner, parent and Current, even
// on failure.
void TReader::ReadData(TComponent* instance) {
  TComponent* savedCurrent = FImpl->Current;
  FImpl->Current = instance;
  while (!EndOfList()) ReadProperty(instance);
  ReadListEnd();
  TComponent* savedOwner = FOwner;
  TComponent* savedParent = FParent;
  FOwner = instance->GetChildOwner();
  if (FOwner == nullptr) FOwner = FRoot;
  FParent = instance->GetChildParent();
  auto restore = Finally([&] {
    FOwner = savedOwner;
    FParent = savedParent;
    FImpl->Current = savedCurrent;
  });
  while (!EndOfList()) ReadComponent(nullptr);
  ReadListEnd();
}


namespace {
// "Owner" means the root itself. A plain name is searched among the root's components and then
// compared with the root's own name. In a dotted path the first part may be a global root, so
// "Main.Panel1.Button1" finds Main, then Panel1 within it, then Button1 within Panel1.
TComponent* ResolveReference(TComponent* root, const String& name) {
  if (root == nullptr) return nullptr;
  if (name.compare(QLatin1String("Owner"), Qt::CaseInsensitive) == 0) return root;
  QStringList parts = name.split(QLatin1Char('.'));
  TComponent* c = nullptr;
  if (parts.size() == 1) {
    c = root->FindComponent(name);
    if (c == nullptr && root->GetName().compare(name, Qt::CaseInsensitive) == 0) c = root;
    return c;
  }
  c = root->FindComponent(parts[0]);
  if (c == nullptr) c = FindGlobalComponent(parts[0]);
  for (int i = 1; c != nullptr && i < parts.size(); ++i) c = c->FindComponent(parts[i]);
  return c;
}

// Returning true means the fixup is finished, either applied or no longer applicable. Returning
// false keeps it waiting. A target whose class does not inherit the property's pointer class also
// stays waiting.
bool ApplyFixup(const TFixup& f) {
  // The item's ID now maps to another object or to none, so the reference is dropped.
  if (f.ItemCollection != nullptr && f.ItemCollection->FindItemID(f.ItemID) != f.Instance) return true;  // gone
  TComponent* target = ResolveReference(f.Root, f.Name);
  if (target == nullptr) return false;
  if (!f.Prop.metaType().metaObject() || !target->MetaObject()->inherits(f.Prop.metaType().metaObject()))
    return false;
  auto info = GetPropInfo(f.Instance, String::fromLatin1(f.Prop.name()));
  if (!info) return false;
  SetPropInfoValue(f.Instance, *info, Variant(static_cast<TObject*>(target)));
  return true;
}
}  // namespace

// The whole global list is retried, including the entries just added, so that forms read earlier
// whose references name this root get them now.
void TReader::ResolveFixups() {
  // References into forms not read yet wait in the global list.
  for (const TFixup& f : FImpl->Fixups)
    if (!ApplyFixup(f)) GlobalFixups().push_back(f);
  FImpl->Fixups.clear();
  auto& global = GlobalFixups();
  for (size_t i = 0; i < global.size();) {
    if (ApplyFixup(global[i]))
      global.erase(global.begin() + std::ptrdiff_t(i));
    else
      ++i;
  }
}

TComponent* TReader::ReadRootComponent(TComponent* root) {
  const std::int64_t at = Position();
  TComponent* result = root;
  try {
    ReadSignature();
    const std::int64_t recordAt = Position();
    const int flags = ReadPrefixFlags(this);
    (void)flags;
    const String className = ReadStr();
    const String name = ReadStr();
    if (className.isEmpty()) Error(SClassNameExpected, recordAt);
    if (result == nullptr) {
      result = CreateTracked(className, recordAt);
    } else if (!::InheritsFrom(result, className) && result->ClassName().compare(className, Qt::CaseInsensitive) != 0) {
      Error(String::fromUtf8(SResourceClassMismatch).arg(className, result->ClassName()), recordAt);
    }
    FRoot = result;
    NameComponent(result, name, recordAt);
    result->IncludeState(csLoading);
    result->IncludeState(csReading);
    // The root goes to the front, so its CallLoaded runs before those of its children.
    if (FImpl->LoadedSet.insert(result).second) FImpl->Loaded.insert(FImpl->Loaded.begin(), result);
    FOwner = result;
    FParent = nullptr;
    FImpl->Current = result;
    result->ReadState(this);
    result->ExcludeState(csReading);
    if (std::find(GlobalRoots().begin(), GlobalRoots().end(), result) == GlobalRoots().end())
      GlobalRoots().push_back(result);
    // Fixups are resolved before any Loaded runs, so Loaded handlers see their references already
    // set.
    ResolveFixups();
    // Loops over a copy, because a handler that deletes a component changes Loaded through
    // ForgetReaderReferences; LoadedSet shows which ones are gone.
    std::vector<TComponent*> loaded = FImpl->Loaded;
    for (TComponent* c : loaded) {
      // A Loaded handler may free other components; skip the ones gone meanwhile.
      if (FImpl->LoadedSet.count(c) == 0) continue;
      c->CallLoaded();
    }
    FImpl->Loaded.clear();
    FImpl->LoadedSet.clear();
    // Clearing Created commits the read: from here on, no component made by it is deleted by this
    // reader.
    FImpl->Created.clear();
    return result;
  } catch (...) {
    // Undo: delete what this read created, last first; deleting a component removes the
    // ones it owned from the list through ForgetReaderReferences.
    while (!FImpl->Created.empty()) {
      TComponent* c = FImpl->Created.back();
      FImpl->Created.pop_back();
      delete c;
    }
    // Components that were supplied rather than created survive, but lose their loading flags.
    for (TComponent* c : FImpl->Loaded) {
      c->ExcludeState(csLoading);
      c->ExcludeState(csReading);
    }
    FImpl->Loaded.clear();
    FImpl->LoadedSet.clear();
    FImpl->Fixups.clear();
    (void)at;
    // Passes on the original exception unchanged.
    throw;
  }
}
