// TReader: reading values and component trees from the binary component stream.
//
// Every failure becomes an EReadError whose message starts with the stream's name and the
// line (when the stream came from form text) or byte offset. A failed ReadRootComponent
// deletes the components it created, so no half-built tree survives.
#include <QMetaMethod>
#include <algorithm>
#include <cstring>

#include "classes/ClassRegistry.h"
#include "classes/Collection.h"
#include "classes/Component.h"
#include "classes/Filer.h"
#include "classes/FormResource.h"
#include "classes/PropertyRegistry.h"
#include "classes/Streams.h"
#include "system/Codec1251.h"
#include "system/Exceptions.h"

namespace {

constexpr int kMaxDepth = 200;  // nesting of lists, collections and objects

String TagName(int Tag) {
  static const char* const names[] = {"end of list", "list", "integer", "integer", "integer", "float",
                                      "string", "identifier", "False", "True", "binary data", "set",
                                      "string", "nil", "collection", "float", "currency", "date",
                                      "wide string", "Int64", "UTF-8 string", "float"};
  if (Tag >= 0 && Tag < int(sizeof names / sizeof names[0])) return String::fromLatin1(names[Tag]);
  return QStringLiteral("unknown value tag 0x%1").arg(Tag, 2, 16, QLatin1Char('0'));
}

// A component reference read before its target exists.
struct Fixup {
  TPersistent* Instance;
  TComponent* Owner;  // the component whose property (or nested object) holds the reference
  QMetaProperty Prop;
  TComponent* Root;
  String Name;
  // A collection item may be deleted before the reference resolves (its collection read
  // again); it is found again by ID, or the fixup is dropped.
  TCollection* ItemCollection = nullptr;
  int ItemID = -1;
};

std::vector<Fixup>& GlobalFixups() {
  static std::vector<Fixup> list;
  return list;
}
std::vector<TComponent*>& GlobalRoots() {
  static std::vector<TComponent*> list;
  return list;
}
std::vector<TReader*>& ActiveReaders() {
  static std::vector<TReader*> list;
  return list;
}

}  // namespace

struct TReader::Impl {
  // DefineProperties matching.
  String definedName;
  bool definedHandled = false;
  // Components this reader created (deleted again when reading fails) and read (Loaded).
  std::vector<TComponent*> created;
  std::vector<TComponent*> loaded;
  std::vector<Fixup> fixups;
  int depth = 0;
  TComponent* current = nullptr;  // component whose properties are being read
  // The last error raised, so that a property read can add which property failed.
  String lastMessage;
  std::int64_t lastOffset = -1;
};

struct ReaderAccess {
  static void Forget(TReader* r, TComponent* c) {
    auto drop = [c](std::vector<TComponent*>& v) { v.erase(std::remove(v.begin(), v.end(), c), v.end()); };
    drop(r->d_->created);
    drop(r->d_->loaded);
    auto& f = r->d_->fixups;
    f.erase(std::remove_if(f.begin(), f.end(), [c](const Fixup& x) { return x.Owner == c || x.Root == c; }), f.end());
    if (r->d_->current == c) r->d_->current = nullptr;
    if (r->GetRoot() == c) r->SetRoot(nullptr);
  }
};

void ForgetReaderReferences(TComponent* Component) {
  for (TReader* r : ActiveReaders()) ReaderAccess::Forget(r, Component);
  auto& roots = GlobalRoots();
  roots.erase(std::remove(roots.begin(), roots.end(), Component), roots.end());
  auto& f = GlobalFixups();
  f.erase(std::remove_if(f.begin(), f.end(),
                         [Component](const Fixup& x) { return x.Owner == Component || x.Root == Component; }),
          f.end());
}

TComponent* FindGlobalComponent(const String& Name) {
  for (TComponent* c : GlobalRoots())
    if (c->GetName().compare(Name, Qt::CaseInsensitive) == 0) return c;
  return nullptr;
}

TReader::TReader(TStream* Stream, int) : TFiler(Stream), d_(std::make_unique<Impl>()) {
  ActiveReaders().push_back(this);
}

TReader::~TReader() {
  auto& list = ActiveReaders();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// ---- positions and errors -----------------------------------------------------------------

std::int64_t TReader::Position() const { return stream_->GetPosition(); }

String TReader::PositionText(std::int64_t Offset) const {
  if (Offset < 0) Offset = Position();
  String name = stream_->GetStreamName();
  if (name.isEmpty()) name = QStringLiteral("stream");
  if (!lineMap_.empty()) {
    // The last mapped offset at or before Offset gives the line.
    int line = lineMap_.front().second;
    for (const auto& [off, l] : lineMap_) {
      if (off > Offset) break;
      line = l;
    }
    return QStringLiteral("%1, line %2").arg(name).arg(line);
  }
  return QStringLiteral("%1, offset %2").arg(name).arg(Offset);
}

void TReader::Error(const String& Message, std::int64_t Offset) const {
  if (Offset < 0) Offset = Position();
  d_->lastMessage = Message;
  d_->lastOffset = Offset;
  throw EReadError(PositionText(Offset) + QStringLiteral(": ") + Message);
}

void TReader::Read(void* Buffer, std::int64_t Count) {
  if (Count <= 0) return;
  std::int64_t at = Position();
  if (stream_->Read(Buffer, Count) != Count) Error(QStringLiteral("unexpected end of stream"), at);
}

void TReader::SkipBytes(std::int64_t Count) {
  std::int64_t at = Position();
  if (Count < 0 || Count > stream_->GetSize() - at) Error(QStringLiteral("unexpected end of stream"), at);
  stream_->Seek(Count, soCurrent);
}

// ---- values -------------------------------------------------------------------------------

TValueType TReader::ReadValue() {
  std::uint8_t b = 0;
  Read(&b, 1);
  return TValueType(b);
}

TValueType TReader::NextValue() {
  TValueType v = ReadValue();
  stream_->Seek(-1, soCurrent);
  return v;
}

bool TReader::EndOfList() { return NextValue() == vaNull; }

void TReader::CheckValue(TValueType Expected) {
  std::int64_t at = Position();
  TValueType v = ReadValue();
  if (v != Expected) Error(QStringLiteral("expected %1, found %2").arg(TagName(Expected), TagName(v)), at);
}

void TReader::ReadListBegin() { CheckValue(vaList); }

void TReader::ReadListEnd() { CheckValue(vaNull); }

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
    default: Error(QStringLiteral("expected an integer, found %1").arg(TagName(v)), at);
  }
}

std::int64_t TReader::ReadInt64() {
  if (NextValue() != vaInt64) return ReadInteger();
  ReadValue();
  std::int64_t x;
  Read(&x, 8);
  return x;
}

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
    default: Error(QStringLiteral("expected a number, found %1").arg(TagName(v)), at);
  }
}

float TReader::ReadSingle() { return float(ReadFloat()); }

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
  if (!TryFloatToCurr(d, c)) Error(QStringLiteral("currency value out of range"), at);
  return c;
}

TDateTime TReader::ReadDate() {
  if (NextValue() == vaDate) {
    ReadValue();
    double d;
    Read(&d, 8);
    return TDateTime(d);
  }
  return TDateTime(ReadFloat());
}

String TReader::ReadString() {
  std::int64_t at = Position();
  TValueType v = ReadValue();
  auto length32 = [&](std::int64_t unit) {
    std::int32_t n;
    Read(&n, 4);
    if (n < 0 || std::int64_t(n) * unit > stream_->GetSize() - Position())
      Error(QStringLiteral("string length %1 runs past the end of the stream").arg(n), at);
    return n;
  };
  switch (v) {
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
    default: Error(QStringLiteral("expected a string, found %1").arg(TagName(v)), at);
  }
}

QChar TReader::ReadChar() {
  std::int64_t at = Position();
  String s = ReadString();
  if (s.size() != 1) Error(QStringLiteral("expected a single character"), at);
  return s[0];
}

bool TReader::ReadBoolean() {
  std::int64_t at = Position();
  TValueType v = ReadValue();
  if (v == vaTrue) return true;
  if (v == vaFalse) return false;
  Error(QStringLiteral("expected True or False, found %1").arg(TagName(v)), at);
}

String TReader::ReadStr() {
  std::uint8_t n;
  Read(&n, 1);
  QByteArray bytes(n, '\0');
  Read(bytes.data(), n);
  return Cp1251ToString(bytes);
}

String TReader::ReadIdent() {
  std::int64_t at = Position();
  TValueType v = ReadValue();
  switch (v) {
    case vaIdent: return ReadStr();
    case vaFalse: return QStringLiteral("False");
    case vaTrue: return QStringLiteral("True");
    case vaNil: return QStringLiteral("nil");
    case vaNull: return QStringLiteral("Null");
    default: Error(QStringLiteral("expected an identifier, found %1").arg(TagName(v)), at);
  }
}

Variant TReader::ReadVariant() {
  std::int64_t at = Position();
  TValueType v = NextValue();
  switch (v) {
    case vaNil: ReadValue(); return Unassigned();
    case vaNull: Error(QStringLiteral("expected a value, found end of list"), at);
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
    case vaWString: return Variant(ReadString()).AsType(varOleStr);
    case vaFalse:
    case vaTrue: return Variant(ReadBoolean());
    case vaList: {
      if (++d_->depth > kMaxDepth) Error(QStringLiteral("values nested too deeply"), at);
      ReadListBegin();
      QList<Variant> items;
      while (!EndOfList()) items.append(ReadVariant());
      ReadListEnd();
      --d_->depth;
      return VarArrayOf(items);
    }
    default: Error(QStringLiteral("expected a value, found %1").arg(TagName(v)), at);
  }
}

QByteArray TReader::ReadBinary() {
  std::int64_t at = Position();
  CheckValue(vaBinary);
  std::int32_t n;
  Read(&n, 4);
  if (n < 0 || n > stream_->GetSize() - Position())
    Error(QStringLiteral("binary length %1 runs past the end of the stream").arg(n), at);
  QByteArray bytes(n, '\0');
  Read(bytes.data(), n);
  return bytes;
}

void TReader::ReadSignature() {
  char sig[4] = {};
  std::int64_t at = Position();
  if (stream_->Read(sig, 4) != 4 || std::memcmp(sig, "TPF0", 4) != 0)
    Error(QStringLiteral("Invalid stream format: expected the signature TPF0"), at);
}

void TReader::SkipSetBody() {
  while (!ReadStr().isEmpty()) {
  }
}

void TReader::SkipValue() {
  std::int64_t at = Position();
  TValueType v = ReadValue();
  auto skip32 = [&](std::int64_t unit) {
    std::int32_t n;
    Read(&n, 4);
    if (n < 0) Error(QStringLiteral("negative length"), at);
    SkipBytes(std::int64_t(n) * unit);
  };
  switch (v) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil: return;
    case vaList:
      if (++d_->depth > kMaxDepth) Error(QStringLiteral("values nested too deeply"), at);
      while (!EndOfList()) SkipValue();
      ReadListEnd();
      --d_->depth;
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
    case vaIdent: ReadStr(); return;
    case vaLString:
    case vaBinary:
    case vaUTF8String: skip32(1); return;
    case vaWString: skip32(2); return;
    case vaSet: SkipSetBody(); return;
    case vaCollection:
      if (++d_->depth > kMaxDepth) Error(QStringLiteral("values nested too deeply"), at);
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
      --d_->depth;
      return;
    default: Error(QStringLiteral("expected a value, found %1").arg(TagName(v)), at);
  }
}

// ---- defined properties -------------------------------------------------------------------

void TReader::DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc&, bool) {
  if (d_->definedHandled || Name.compare(d_->definedName, Qt::CaseInsensitive) != 0 || !ReadData) return;
  d_->definedHandled = true;
  ReadData(this);
}

void TReader::DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc&, bool) {
  if (d_->definedHandled || Name.compare(d_->definedName, Qt::CaseInsensitive) != 0 || !ReadData) return;
  d_->definedHandled = true;
  TMemoryStream data;
  data.LoadFromBytes(ReadBinary());
  data.SetStreamName(PositionText() + QStringLiteral(" (") + Name + QLatin1Char(')'));
  ReadData(&data);
}

bool TReader::ReadDefinedProperty(TPersistent* Instance, const String& Name) {
  String savedName = d_->definedName;
  bool savedHandled = d_->definedHandled;
  d_->definedName = Name;
  d_->definedHandled = false;
  try {
    Instance->CallDefineProperties(this);
  } catch (...) {
    d_->definedName = savedName;
    d_->definedHandled = savedHandled;
    throw;
  }
  bool handled = d_->definedHandled;
  d_->definedName = savedName;
  d_->definedHandled = savedHandled;
  return handled;
}

// ---- collections --------------------------------------------------------------------------

void TReader::ReadCollection(TCollection* Collection) {
  std::int64_t at = Position();
  if (++d_->depth > kMaxDepth) Error(QStringLiteral("collections nested too deeply"), at);
  Collection->BeginUpdate();
  try {
    if (!EndOfList()) Collection->Clear();
    while (!EndOfList()) {
      TValueType n = NextValue();
      if (n == vaInt8 || n == vaInt16 || n == vaInt32) ReadInteger();  // item order, not used
      TCollectionItem* item = Collection->Add();
      ReadListBegin();
      while (!EndOfList()) ReadProperty(item);
      ReadListEnd();
    }
    ReadListEnd();
  } catch (...) {
    Collection->EndUpdate();
    --d_->depth;
    throw;
  }
  Collection->EndUpdate();
  --d_->depth;
}

// ---- properties ---------------------------------------------------------------------------

void TReader::ReadSetTo(TPersistent* Instance, const QMetaProperty& Prop) {
  std::int64_t at = Position();
  CheckValue(vaSet);
  QStringList names;
  for (String name = ReadStr(); !name.isEmpty(); name = ReadStr()) names << name;
  const QStringList* known = SetNamesOf(Prop);
  if (known == nullptr) Error(QStringLiteral("property %1 is no set").arg(String::fromLatin1(Prop.name())), at);
  for (const String& n : names) {
    bool found = false;
    for (const String& k : *known) found = found || k.compare(n, Qt::CaseInsensitive) == 0;
    if (!found) Error(QStringLiteral("Invalid property value: %1 is no member of the set").arg(n), at);
  }
  auto info = GetPropInfo(Instance, String::fromLatin1(Prop.name()));
  SetPropInfoValue(Instance, *info, Variant(QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']')));
}

void TReader::ReadPropValue(TPersistent* Instance, const QMetaProperty& Prop) {
  const std::int64_t at = Position();
  const TPropKind kind = PropKindOf(Prop);
  const String propName = String::fromLatin1(Prop.name());
  TPropInfo info{propName, kind, Prop};
  auto set = [&](const Variant& v) { SetPropInfoValue(Instance, info, v); };
  switch (kind) {
    case TPropKind::Integer: {
      if (NextValue() == vaIdent) {
        String ident = ReadIdent();
        int value = 0;
        if (!IdentToIntAny(ident, value)) Error(QStringLiteral("Invalid property value: unknown identifier %1").arg(ident), at);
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
    case TPropKind::Enum: {
      String ident = ReadIdent();
      int value = 0;
      if (!EnumValueOf(Prop, ident, value))
        Error(QStringLiteral("Invalid property value: %1 is no value of %2").arg(ident, propName), at);
      set(Variant(ident));
      return;
    }
    case TPropKind::Set: ReadSetTo(Instance, Prop); return;
    case TPropKind::Currency: set(Variant(ReadCurrency())); return;
    case TPropKind::DateTime: set(Variant(ReadDate())); return;
    case TPropKind::Variant: set(ReadVariant()); return;
    case TPropKind::Collection: {
      CheckValue(vaCollection);
      auto* coll = dynamic_cast<TCollection*>(PointerFromVariant(ReadRaw(Instance, Prop)));
      if (coll == nullptr) Error(QStringLiteral("property %1 holds no collection").arg(propName), at);
      ReadCollection(coll);
      return;
    }
    case TPropKind::Component: {
      String name = ReadIdent();
      if (name == QLatin1String("nil")) {
        set(Variant(static_cast<TObject*>(nullptr)));
        return;
      }
      Fixup f{Instance, d_->current, Prop, root_, name};
      if (auto* item = dynamic_cast<TCollectionItem*>(Instance)) {
        f.ItemCollection = item->GetCollection();
        f.ItemID = item->GetID();
      }
      d_->fixups.push_back(f);
      return;
    }
    case TPropKind::Event: {
      String method = ReadIdent();
      if (method == QLatin1String("nil")) {
        WriteRaw(Instance, Prop, QVariant(Prop.metaType(), nullptr));
        return;
      }
      if (root_ == nullptr) Error(QStringLiteral("event %1 needs a root component").arg(propName), at);
      try {
        BindEventHandler(Instance, info, root_, method);
      } catch (const EPropertyError& e) {
        Error(e.Message(), at);
      }
      return;
    }
    case TPropKind::Object:
      Error(QStringLiteral("Invalid property value: %1 is an object; set its properties (%1.Name = ...)").arg(propName), at);
    default:
      Error(QStringLiteral("property %1 has a type the reader does not know").arg(propName), at);
  }
}

void TReader::ReadProperty(TPersistent* Instance) {
  const std::int64_t at = Position();
  const String path = ReadStr();
  try {
    if (path.isEmpty()) Error(QStringLiteral("expected a property name"), at);
    QStringList parts = path.split(QLatin1Char('.'));
    TPersistent* obj = Instance;
    for (int i = 0; i + 1 < parts.size(); ++i) {
      auto info = GetPropInfo(obj, parts[i]);
      if (!info) Error(QStringLiteral("Property %1 does not exist").arg(parts[i]), at);
      TPersistent* next = nullptr;
      if (info->Kind == TPropKind::Object || info->Kind == TPropKind::Collection)
        next = PointerFromVariant(ReadRaw(obj, info->Meta));
      if (next == nullptr) Error(QStringLiteral("Invalid property path"), at);
      obj = next;
    }
    const String last = parts.last();
    auto info = GetPropInfo(obj, last);
    if (info && info->Kind != TPropKind::Unknown) {
      if (!info->Writable() && info->Kind != TPropKind::Collection)
        Error(QStringLiteral("Property %1 is read-only").arg(last), at);
      ReadPropValue(obj, info->Meta);
      return;
    }
    if (ReadDefinedProperty(obj, last)) return;
    Error(QStringLiteral("Property %1 does not exist").arg(last), at);
  } catch (const Exception& e) {
    String owner = d_->current != nullptr && !d_->current->GetName().isEmpty() ? d_->current->GetName()
                                                                                  : Instance->ClassName();
    const String prefix = QStringLiteral("Error reading ");
    if (dynamic_cast<const EReadError*>(&e) != nullptr) {
      // Raised by this reader: keep its position, add the property unless a nested read did.
      const bool ours = e.Message() == PositionText(d_->lastOffset) + QStringLiteral(": ") + d_->lastMessage;
      if (!ours || d_->lastMessage.startsWith(prefix)) throw;
      Error(prefix + owner + QLatin1Char('.') + path + QStringLiteral(": ") + d_->lastMessage, d_->lastOffset);
    }
    Error(prefix + owner + QLatin1Char('.') + path + QStringLiteral(": ") + e.Message(), at);
  }
}

// ---- components ---------------------------------------------------------------------------

namespace {
// Optional record prefix: 0xF0 | flags (1 inherited, 2 child position, 4 inline).
int ReadPrefixFlags(TReader* r) {
  TValueType v = r->NextValue();
  if ((std::uint8_t(v) & 0xF0) != 0xF0) return 0;
  int flags = std::uint8_t(r->ReadValue()) & 0x0F;
  if (flags & 2) r->ReadInteger();
  return flags;
}
}  // namespace

TComponent* TReader::CreateTracked(const String& ClassName, std::int64_t At) {
  TComponent* c = nullptr;
  try {
    c = CreateComponent(ClassName, owner_);
  } catch (const Exception& e) {
    Error(e.Message(), At);
  }
  d_->created.push_back(c);
  return c;
}

void TReader::NameComponent(TComponent* Component, const String& Name, std::int64_t At) {
  if (Name.isEmpty() || Component->GetName() == Name) return;
  try {
    Component->SetName(Name);
  } catch (const Exception& e) {
    Error(e.Message(), At);
  }
}

TComponent* TReader::ReadComponent(TComponent* Component) {
  const std::int64_t at = Position();
  if (++d_->depth > kMaxDepth) Error(QStringLiteral("components nested too deeply"), at);
  const int flags = ReadPrefixFlags(this);
  const String className = ReadStr();
  const String name = ReadStr();
  if (className.isEmpty()) Error(QStringLiteral("expected a class name"), at);
  TComponent* c = Component;
  if (c == nullptr) {
    if (OnCreateComponent) OnCreateComponent(this, className, c);
    if (c == nullptr && (flags & 1)) {
      if (owner_ != nullptr) c = owner_->FindComponent(name);
      if (c == nullptr && OnAncestorNotFound) OnAncestorNotFound(this, name, className, c);
    }
    if (c == nullptr) c = CreateTracked(className, at);
  }
  NameComponent(c, name, at);
  c->IncludeState(csLoading);
  c->IncludeState(csReading);
  if (std::find(d_->loaded.begin(), d_->loaded.end(), c) == d_->loaded.end()) d_->loaded.push_back(c);
  if (parent_ != nullptr && parent_ != c) c->SetParentComponent(parent_);
  TComponent* savedCurrent = d_->current;
  d_->current = c;
  c->ReadState(this);
  d_->current = savedCurrent;
  c->ExcludeState(csReading);
  --d_->depth;
  return c;
}

void TReader::ReadData(TComponent* Instance) {
  TComponent* savedCurrent = d_->current;
  d_->current = Instance;
  while (!EndOfList()) ReadProperty(Instance);
  ReadListEnd();
  TComponent* savedOwner = owner_;
  TComponent* savedParent = parent_;
  owner_ = Instance->GetChildOwner();
  if (owner_ == nullptr) owner_ = root_;
  parent_ = Instance->GetChildParent();
  try {
    while (!EndOfList()) ReadComponent(nullptr);
    ReadListEnd();
  } catch (...) {
    owner_ = savedOwner;
    parent_ = savedParent;
    d_->current = savedCurrent;
    throw;
  }
  owner_ = savedOwner;
  parent_ = savedParent;
  d_->current = savedCurrent;
}

namespace {
TComponent* ResolveReference(TComponent* Root, const String& Name) {
  if (Root == nullptr) return nullptr;
  if (Name.compare(QLatin1String("Owner"), Qt::CaseInsensitive) == 0) return Root;
  QStringList parts = Name.split(QLatin1Char('.'));
  TComponent* c = nullptr;
  if (parts.size() == 1) {
    c = Root->FindComponent(Name);
    if (c == nullptr && Root->GetName().compare(Name, Qt::CaseInsensitive) == 0) c = Root;
    return c;
  }
  c = Root->FindComponent(parts[0]);
  if (c == nullptr) c = FindGlobalComponent(parts[0]);
  for (int i = 1; c != nullptr && i < parts.size(); ++i) c = c->FindComponent(parts[i]);
  return c;
}

bool ApplyFixup(const Fixup& f) {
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

void TReader::ResolveFixups() {
  // References into forms not read yet wait in the global list.
  for (const Fixup& f : d_->fixups)
    if (!ApplyFixup(f)) GlobalFixups().push_back(f);
  d_->fixups.clear();
  auto& global = GlobalFixups();
  for (size_t i = 0; i < global.size();) {
    if (ApplyFixup(global[i]))
      global.erase(global.begin() + std::ptrdiff_t(i));
    else
      ++i;
  }
}

TComponent* TReader::ReadRootComponent(TComponent* Root) {
  const std::int64_t at = Position();
  TComponent* result = Root;
  try {
    ReadSignature();
    const std::int64_t recordAt = Position();
    const int flags = ReadPrefixFlags(this);
    (void)flags;
    const String className = ReadStr();
    const String name = ReadStr();
    if (className.isEmpty()) Error(QStringLiteral("expected a class name"), recordAt);
    if (result == nullptr) {
      result = CreateTracked(className, recordAt);
    } else if (!::InheritsFrom(result, className) && result->ClassName().compare(className, Qt::CaseInsensitive) != 0) {
      Error(QStringLiteral("the resource describes a %1, not a %2").arg(className, result->ClassName()), recordAt);
    }
    root_ = result;
    NameComponent(result, name, recordAt);
    result->IncludeState(csLoading);
    result->IncludeState(csReading);
    d_->loaded.insert(d_->loaded.begin(), result);
    owner_ = result;
    parent_ = nullptr;
    d_->current = result;
    result->ReadState(this);
    result->ExcludeState(csReading);
    if (std::find(GlobalRoots().begin(), GlobalRoots().end(), result) == GlobalRoots().end())
      GlobalRoots().push_back(result);
    ResolveFixups();
    std::vector<TComponent*> loaded = d_->loaded;
    for (TComponent* c : loaded) {
      // A Loaded handler may free other components; skip the ones gone meanwhile.
      if (std::find(d_->loaded.begin(), d_->loaded.end(), c) == d_->loaded.end()) continue;
      c->CallLoaded();
    }
    d_->loaded.clear();
    d_->created.clear();
    return result;
  } catch (...) {
    // Undo: delete what this read created, last first; deleting a component removes the
    // ones it owned from the list through ForgetReaderReferences.
    while (!d_->created.empty()) {
      TComponent* c = d_->created.back();
      d_->created.pop_back();
      delete c;
    }
    for (TComponent* c : d_->loaded) {
      c->ExcludeState(csLoading);
      c->ExcludeState(csReading);
    }
    d_->loaded.clear();
    d_->fixups.clear();
    (void)at;
    throw;
  }
}
