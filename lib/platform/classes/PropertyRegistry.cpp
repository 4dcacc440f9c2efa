// Published properties over Qt's meta-objects: kinds, values by name, defaults and the
// stored rule.
#include "classes/PropertyRegistry.h"

#include "classes/Collection.h"
#include "classes/Component.h"
#include "classes/Persistent.h"
#include "system/Currency.h"
#include "system/DateTime.h"
#include "system/Exceptions.h"
#include "system/Format.h"
#include "system/SysConst.h"

#include <QMetaEnum>

#include <cstring>
#include <map>

namespace {

// Each registry is a function-local static built on its first call, so registrations made during
// static initialization in other units find it ready. The maps are keyed by QMetaType id.
std::map<int, TEnumNames>& EnumRegistry() {
  static std::map<int, TEnumNames> r;
  return r;
}
std::map<int, TSetNames>& SetRegistry() {
  static std::map<int, TSetNames> r;
  return r;
}
std::map<int, TEventBinder>& EventRegistry() {
  static std::map<int, TEventBinder> r;
  return r;
}
std::map<int, TEventMethodOf>& EventMethodRegistry() {
  static std::map<int, TEventMethodOf> r;
  return r;
}
// The two ident conversions registered for one type name.
struct TIdentMap {
  TIdentToInt ToInt;
  TIntToIdent ToIdent;
};
// Keyed by the type name that a property's "idents:" class info gives, not by metatype id.
std::map<String, TIdentMap>& IdentRegistry() {
  static std::map<String, TIdentMap> r;
  return r;
}

// The gadget calls need the object's address. Because TPersistent is the first base of every
// published class, the TPersistent pointer is that address.
void* GadgetOf(const TPersistent* instance) { return const_cast<TPersistent*>(instance); }

[[noreturn]] void UnknownProperty(const String& name) {
  throw EPropertyError(Format(SUnknownPropertyName, {name}));
}

String ClassInfoValue(const QMetaObject* meta, const String& key) {
  // Class info keys are Latin-1. A missing key gives an empty String, so HasClassInfo is needed to
  // tell a missing key from an empty value.
  int i = meta->indexOfClassInfo(key.toLatin1().constData());
  return i >= 0 ? String::fromUtf8(meta->classInfo(i).value()) : String();
}
bool HasClassInfo(const QMetaObject* meta, const String& key) {
  return meta->indexOfClassInfo(key.toLatin1().constData()) >= 0;
}

// Resolves a dotted path to the object holding the last property and that property's name.
TPersistent* ResolvePath(const TPersistent* instance, const String& path, String& last) {
  // Every part but the last must name a published property holding a non-null TPersistent. For
  // "Font.Name", Font is read and that object is returned with last set to "Name". A path without
  // dots returns the instance itself.
  QStringList parts = path.split(QLatin1Char('.'));
  TPersistent* obj = const_cast<TPersistent*>(instance);
  for (int i = 0; i + 1 < parts.size(); ++i) {
    auto info = GetPropInfo(obj, parts[i]);
    if (!info) UnknownProperty(parts[i]);
    TPersistent* next = PointerFromVariant(ReadRaw(obj, info->Meta));
    if (next == nullptr) throw EPropertyError(SInvalidPropertyPath);
    obj = next;
  }
  last = parts.last();
  return obj;
}

}  // namespace

// ---- registries -----------------------------------------------------------------------

void RegisterEnumNamesFor(QMetaType type, const TEnumNames& names) { EnumRegistry()[type.id()] = names; }
// The result points into the registry and is null when the type was never registered.
const TEnumNames* FindEnumNames(QMetaType type) {
  auto it = EnumRegistry().find(type.id());
  return it == EnumRegistry().end() ? nullptr : &it->second;
}
void RegisterSetNamesFor(QMetaType type, const TSetNames& names) { SetRegistry()[type.id()] = names; }
const TSetNames* FindSetNames(QMetaType type) {
  auto it = SetRegistry().find(type.id());
  return it == SetRegistry().end() ? nullptr : &it->second;
}
void RegisterEventBinder(QMetaType type, const TEventBinder& binder, const TEventMethodOf& methodOf) {
  EventRegistry()[type.id()] = binder;
  // An empty methodOf erases any earlier reverse lookup for the type, so EventHandlerName then
  // gives no name rather than using a stale one.
  if (methodOf)
    EventMethodRegistry()[type.id()] = methodOf;
  else
    EventMethodRegistry().erase(type.id());
}
const TEventBinder* FindEventBinder(QMetaType type) {
  auto it = EventRegistry().find(type.id());
  return it == EventRegistry().end() ? nullptr : &it->second;
}
const TEventMethodOf* FindEventMethodOf(QMetaType type) {
  auto it = EventMethodRegistry().find(type.id());
  return it == EventMethodRegistry().end() ? nullptr : &it->second;
}
void RegisterIntegerIdents(const String& typeName, const TIdentToInt& toInt, const TIntToIdent& toIdent) {
  IdentRegistry()[typeName] = TIdentMap{toInt, toIdent};
}
bool IdentToIntAny(const String& ident, int& value) {
  // std::map visits type names in sorted order and the first ToInt that accepts wins. An ident
  // known to two types therefore gets the value of the alphabetically first type name.
  for (auto& [name, map] : IdentRegistry())
    if (map.ToInt && map.ToInt(ident, value)) return true;
  return false;
}
bool IntPropToIdent(const QMetaObject* meta, const QMetaProperty& prop, int value, String& ident) {
  // The property's "idents:<Name>" class info names the ident type. Without it the result is
  // false, and callers use the plain number.
  String type = ClassInfoValue(meta, QStringLiteral("idents:") + String::fromLatin1(prop.name()));
  if (type.isEmpty()) return false;
  auto it = IdentRegistry().find(type);
  return it != IdentRegistry().end() && it->second.ToIdent && it->second.ToIdent(value, ident);
}

// Parameter counts must match. Each pair of type names that differ as text must then agree on
// being a reference and on being a pointer.
bool EventMethodMatches(const QMetaMethod& method, const QList<QByteArray>& argTypes) {
  const QList<QByteArray> params = method.parameterTypes();
  if (params.size() != argTypes.size()) return false;
  for (int i = 0; i < params.size(); ++i) {
    if (params[i] == argTypes[i]) continue;
    QByteArray a = params[i], b = argTypes[i];
    const bool refA = a.endsWith('&'), refB = b.endsWith('&');
    if (refA != refB) return false;
    if (refA) {
      a.chop(1);
      b.chop(1);
    }
    // Aliases (String, TColor) do not resolve by name: then pointer-ness must at least agree.
    if (a.endsWith('*') != b.endsWith('*')) return false;
    // Only when both names resolve must they resolve to the same type; if either is unknown, the
    // pair is accepted.
    const QMetaType ta = QMetaType::fromName(a), tb = QMetaType::fromName(b);
    if (ta.isValid() && tb.isValid() && ta != tb) return false;
  }
  return true;
}

// ---- event handlers by name ---------------------------------------------------------------

QMetaMethod FindHandlerMethod(const TComponent* root, const String& name) {
  if (root == nullptr || name.isEmpty()) return QMetaMethod();
  const QMetaObject* m = root->MetaObject();
  // Methods are scanned in index order, inherited ones included, and the first case-insensitive
  // name match wins. With overloads only the lowest-indexed one is ever found.
  for (int i = 0; i < m->methodCount(); ++i) {
    QMetaMethod method = m->method(i);
    if (String::fromLatin1(method.name()).compare(name, Qt::CaseInsensitive) == 0) return method;
  }
  return QMetaMethod();
}

void BindEventHandler(TPersistent* instance, const TPropInfo& prop, TComponent* root, const String& methodName) {
  // Checks run in order: the property's type needs a binder, then a root, then a method of that
  // name. The binder must accept the method's signature, and finally the write must succeed. Each
  // failure raises its own EPropertyError.
  const TEventBinder* binder = FindEventBinder(prop.Meta.metaType());
  if (binder == nullptr) throw EPropertyError(String::fromUtf8(SPropertyNotEvent).arg(prop.Name));
  if (root == nullptr) throw EPropertyError(Format(SEventNeedsRoot, {prop.Name}));
  const QMetaMethod method = FindHandlerMethod(root, methodName);
  if (!method.isValid())
    throw EPropertyError(String::fromUtf8(SMethodNotFound).arg(methodName, root->ClassName()));
  // The binder returns an invalid QVariant when the method cannot serve this event type, which is
  // reported as a parameter mismatch.
  const QVariant handler = (*binder)(static_cast<TPersistent*>(root), method);
  if (!handler.isValid())
    throw EPropertyError(String::fromUtf8(SMethodParamsMismatch).arg(methodName, prop.Name));
  if (!WriteRaw(instance, prop.Meta, handler)) throw EPropertyError(SInvalidPropertyValue);
}

String EventHandlerName(const TPersistent* instance, const TPropInfo& prop, const TComponent* root) {
  // The reverse of BindEventHandler: methodOf splits the stored handler into its target object and
  // method.
  const TEventMethodOf* methodOf = FindEventMethodOf(prop.Meta.metaType());
  if (methodOf == nullptr || root == nullptr) return String();
  void* target = nullptr;
  QMetaMethod method;
  if (!(*methodOf)(ReadRaw(instance, prop.Meta), target, method)) return String();
  // Only a handler whose target is root itself has a name that can be stored; handlers on any
  // other object give an empty name.
  if (target != static_cast<const void*>(static_cast<const TPersistent*>(root))) return String();
  const String name = String::fromLatin1(method.name());
  // A name that would find another method (an overload) could not be read back as this one.
  if (FindHandlerMethod(root, name) != method) return String();
  return name;
}

// ---- kinds ------------------------------------------------------------------------------

int EnumToInt(const QVariant& value) {
  // The enum's bytes are copied into the low end of a 64-bit value. Types that are not
  // enumerations, or whose size is not 1 to 8 bytes, fall back to toInt.
  const QMetaType mt = value.metaType();
  const qsizetype size = mt.sizeOf();
  if (!(mt.flags() & QMetaType::IsEnumeration) || size <= 0 || size > 8) return value.toInt();
  std::int64_t raw = 0;
  std::memcpy(&raw, value.constData(), size_t(size));
  if (size < 8 && (mt.flags() & QMetaType::IsUnsignedEnumeration) == 0) {
    // Sign-extend from the enum's width.
    const int shift = int(64 - 8 * size);
    // For a one-byte signed enum holding 0xFF, the shift is 56 and the result is -1; an unsigned
    // one keeps 255.
    raw = std::int64_t(std::uint64_t(raw) << shift) >> shift;
  }
  return int(raw);
}

// The enum variant is built from the low sizeOf bytes of a 64-bit copy, so -1 written to a
// one-byte enum stores 0xFF. A type of unknown size gets a plain int variant instead.
QVariant IntToEnum(QMetaType type, int value) {
  const qsizetype size = type.sizeOf();
  std::int64_t raw = value;
  if (size <= 0 || size > 8) return QVariant(value);
  return QVariant(type, &raw);  // little-endian: the low bytes hold the value
}

TPropKind PropKindOf(const QMetaProperty& prop) {
  const QMetaType mt = prop.metaType();
  // Order matters: a registered set or event type wins over the enumeration flag, and Currency,
  // TDateTime and Variant are matched before pointers and built-in ids.
  if (FindSetNames(mt) != nullptr) return TPropKind::Set;
  if (FindEventBinder(mt) != nullptr) return TPropKind::Event;
  if ((mt.flags() & QMetaType::IsEnumeration) || prop.isEnumType()) return TPropKind::Enum;
  if (mt == QMetaType::fromType<Currency>()) return TPropKind::Currency;
  if (mt == QMetaType::fromType<TDateTime>()) return TPropKind::DateTime;
  if (mt == QMetaType::fromType<Variant>()) return TPropKind::Variant;
  if (mt.flags() & QMetaType::IsPointer) {
    const QMetaObject* m = mt.metaObject();
    if (m == nullptr) return TPropKind::Unknown;
    // Component is tested before Collection and Object because a component also inherits
    // TPersistent. A pointer to a class without a meta-object is Unknown.
    if (m->inherits(&TComponent::staticMetaObject)) return TPropKind::Component;
    if (m->inherits(&TCollection::staticMetaObject)) return TPropKind::Collection;
    if (m->inherits(&TPersistent::staticMetaObject)) return TPropKind::Object;
    return TPropKind::Unknown;
  }
  switch (mt.id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Long: case QMetaType::ULong:
      return TPropKind::Integer;
    case QMetaType::LongLong: case QMetaType::ULongLong:
      return TPropKind::Int64;
    case QMetaType::Double: case QMetaType::Float:
      return TPropKind::Float;
    case QMetaType::Bool:
      return TPropKind::Boolean;
    case QMetaType::QString:
      return TPropKind::String;
    case QMetaType::QChar: case QMetaType::Char:
      return TPropKind::Char;
    default:
      return TPropKind::Unknown;
  }
}

bool EnumNameOf(const QMetaProperty& prop, int value, String& name) {
  // Enums declared to Qt use their enumerator's keys. Other enums use the registered names, where
  // the value is the position, so a value outside 0 to count-1 gives false.
  if (prop.isEnumType()) {
    const char* key = prop.enumerator().valueToKey(value);
    if (key == nullptr) return false;
    name = String::fromLatin1(key);
    return true;
  }
  const TEnumNames* names = FindEnumNames(prop.metaType());
  if (names == nullptr || value < 0 || value >= names->Names.size()) return false;
  name = names->Names[value];
  return true;
}

bool EnumValueOf(const QMetaProperty& prop, const String& name, int& value) {
  // Names match without regard to case. For registered names, the value returned is the name's
  // position.
  if (prop.isEnumType()) {
    QMetaEnum e = prop.enumerator();
    for (int i = 0; i < e.keyCount(); ++i)
      if (name.compare(String::fromLatin1(e.key(i)), Qt::CaseInsensitive) == 0) {
        value = e.value(i);
        return true;
      }
    return false;
  }
  const TEnumNames* names = FindEnumNames(prop.metaType());
  if (names == nullptr) return false;
  for (int i = 0; i < names->Names.size(); ++i)
    if (name.compare(names->Names[i], Qt::CaseInsensitive) == 0) {
      value = i;
      return true;
    }
  return false;
}

const QStringList* SetNamesOf(const QMetaProperty& prop) {
  const TSetNames* names = FindSetNames(prop.metaType());
  return names != nullptr ? &names->Names : nullptr;
}

// An unregistered set type gives mask 0.
std::uint64_t SetMaskOf(const QMetaProperty& prop, const QVariant& value) {
  const TSetNames* names = FindSetNames(prop.metaType());
  return names != nullptr ? names->ToMask(value) : 0;
}

QVariant SetFromMask(const QMetaProperty& prop, std::uint64_t mask) {
  const TSetNames* names = FindSetNames(prop.metaType());
  return names != nullptr ? names->FromMask(mask) : QVariant();
}

// ---- lists ------------------------------------------------------------------------------

bool IsUnpublishedProp(const QMetaObject* meta, int index) {
  // The class info "unpublished:<name>" hides an inherited property. The walk goes from the most
  // derived class toward the base and decides at the first class that either holds the hiding info
  // or declares the property.
  const QMetaProperty p = meta->property(index);
  const int hiding = meta->indexOfClassInfo((QByteArray("unpublished:") + p.name()).constData());
  if (hiding < 0) return false;
  // A class below the hiding one may publish the property again.
  const int declared = meta->indexOfProperty(p.name());
  for (const QMetaObject* m = meta; m != nullptr; m = m->superClass()) {
    // The hiding info is tested first, so a class that both declares and hides a property hides
    // it. If TMid hides Width and TLeaf declares Width again, the walk stops at TLeaf and the
    // property is published.
    if (hiding >= m->classInfoOffset()) return true;
    if (declared >= m->propertyOffset()) return false;
  }
  return false;
}

// Properties come in meta-object order, base class first, with hidden ones left out; a null
// instance gives an empty list.
QList<TPropInfo> GetPropList(const TPersistent* instance) {
  QList<TPropInfo> result;
  if (instance == nullptr) return result;
  const QMetaObject* m = instance->MetaObject();
  for (int i = 0; i < m->propertyCount(); ++i) {
    if (IsUnpublishedProp(m, i)) continue;
    QMetaProperty p = m->property(i);
    result.append(TPropInfo{String::fromLatin1(p.name()), PropKindOf(p), p});
  }
  return result;
}

std::optional<TPropInfo> GetPropInfo(const TPersistent* instance, const String& propName) {
  if (instance == nullptr) return std::nullopt;
  const QMetaObject* m = instance->MetaObject();
  // An exact Latin-1 match is tried first, then a case-insensitive scan. The TPropInfo carries the
  // declared spelling, so "width" gives "Width".
  int index = m->indexOfProperty(propName.toLatin1().constData());
  if (index < 0) {
    for (int i = 0; i < m->propertyCount(); ++i)
      if (propName.compare(String::fromLatin1(m->property(i).name()), Qt::CaseInsensitive) == 0) {
        index = i;
        break;
      }
  }
  if (index < 0 || IsUnpublishedProp(m, index)) return std::nullopt;
  QMetaProperty p = m->property(index);
  return TPropInfo{String::fromLatin1(p.name()), PropKindOf(p), p};
}

bool IsPublishedProp(const TPersistent* instance, const String& propName) {
  return GetPropInfo(instance, propName).has_value();
}

// ---- raw access -------------------------------------------------------------------------

QVariant ReadRaw(const TPersistent* instance, const QMetaProperty& prop) {
  return prop.readOnGadget(GadgetOf(instance));
}

bool WriteRaw(TPersistent* instance, const QMetaProperty& prop, const QVariant& value) {
  QVariant v = value;
  const QMetaType mt = prop.metaType();
  // An enum property given an int or another enum is converted through its integer value, so the
  // written variant has the property's exact type.
  if (v.metaType() != mt && (mt.flags() & QMetaType::IsEnumeration))
    v = IntToEnum(mt, EnumToInt(v));
  return prop.writeOnGadget(GadgetOf(instance), std::move(v));
}

TPersistent* PointerFromVariant(const QVariant& value) {
  const QMetaType mt = value.metaType();
  // Only a pointer type whose meta-object inherits TPersistent yields an object; any other variant
  // gives nullptr.
  if (!(mt.flags() & QMetaType::IsPointer) || mt.metaObject() == nullptr) return nullptr;
  if (!mt.metaObject()->inherits(&TPersistent::staticMetaObject)) return nullptr;
  // The TPersistent branch is the first base of every published class (PUBLISHED_CLASS asserts
  // it), so the pointers coincide.
  void* p = *static_cast<void* const*>(value.constData());
  return static_cast<TPersistent*>(p);
}

// ---- values -----------------------------------------------------------------------------

namespace {

// Bit i selects name i, up to 64 names. Mask 0b101 with names [A,B,C] gives "[A,C]"; bits beyond
// the names are dropped, and no bits give "[]".
String SetToText(const QMetaProperty& prop, std::uint64_t mask) {
  const QStringList* names = SetNamesOf(prop);
  QStringList parts;
  if (names != nullptr)
    for (int i = 0; i < names->size() && i < 64; ++i)
      if (mask & (std::uint64_t(1) << i)) parts << (*names)[i];
  return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

bool TextToSet(const QMetaProperty& prop, const String& text, std::uint64_t& mask) {
  const QStringList* names = SetNamesOf(prop);
  if (names == nullptr) return false;
  // Brackets are optional and blanks are trimmed, so "[]" or "" give mask 0 and true. Any unknown
  // name fails the whole text.
  String t = text.trimmed();
  if (t.startsWith(QLatin1Char('['))) t = t.mid(1);
  if (t.endsWith(QLatin1Char(']'))) t.chop(1);
  mask = 0;
  for (const String& raw : t.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    String name = raw.trimmed();
    int index = -1;
    for (int i = 0; i < names->size(); ++i)
      if (name.compare((*names)[i], Qt::CaseInsensitive) == 0) index = i;
    if (index < 0) return false;
    mask |= std::uint64_t(1) << index;
  }
  return true;
}

// Converts a value given as a Variant (or text) to what the property takes.
QVariant ToPropertyValue(const TPropInfo& info, const Variant& value) {
  // Each kind turns the Variant into a QVariant of the property's exact type, raising
  // EPropertyError when it cannot.
  const QMetaProperty& p = info.Meta;
  auto invalid = [] { return EPropertyError(SInvalidPropertyValue); };
  switch (info.Kind) {
    case TPropKind::Integer: {
      int i = 0;
      // Text is first tried as an ident of any registered type, then read as a number. convert
      // then narrows it to the declared type, such as short.
      if (value.IsStr() && IdentToIntAny(value.ToString(), i)) return QVariant(i);
      QVariant v(value.ToInteger());
      if (!v.convert(p.metaType())) throw invalid();
      return v;
    }
    case TPropKind::Int64: {
      QVariant v(qlonglong(value.ToInt64()));
      if (!v.convert(p.metaType())) throw invalid();
      return v;
    }
    case TPropKind::Float: {
      QVariant v(value.ToDouble());
      if (!v.convert(p.metaType())) throw invalid();
      return v;
    }
    case TPropKind::Boolean: return QVariant(value.ToBoolean());
    case TPropKind::String: return QVariant(value.ToString());
    case TPropKind::Char: {
      String s = value.ToString();
      // The first character is used, and empty text gives the null character; a plain char
      // property gets that character's Latin-1 byte.
      QVariant v(s.isEmpty() ? QChar() : s[0]);
      if (p.metaType().id() == QMetaType::Char) v = QVariant::fromValue(char(s.isEmpty() ? 0 : s[0].toLatin1()));
      return v;
    }
    case TPropKind::Enum: {
      int i = 0;
      // Text goes through the enum's names; a number is taken as the value itself.
      if (value.IsStr()) {
        if (!EnumValueOf(p, value.ToString(), i)) throw invalid();
      } else {
        i = value.ToInteger();
      }
      return IntToEnum(p.metaType(), i);
    }
    case TPropKind::Set: {
      std::uint64_t mask = 0;
      if (value.IsStr()) {
        if (!TextToSet(p, value.ToString(), mask)) throw invalid();
      } else {
        // A number given for a set is the bit mask itself.
        mask = std::uint64_t(value.ToInt64());
      }
      return SetFromMask(p, mask);
    }
    case TPropKind::Currency: return QVariant::fromValue(value.ToCurrency());
    case TPropKind::DateTime: return QVariant::fromValue(value.ToDateTime());
    case TPropKind::Variant: return QVariant::fromValue(value);
    case TPropKind::Object:
    case TPropKind::Collection:
    case TPropKind::Component: {
      // A cleared Variant gives a null pointer. A non-null object must be a TPersistent whose most
      // derived meta-object inherits the property's class. The pointer is then copied into a
      // variant of the property's pointer type.
      TObject* obj = value.IsClear() ? nullptr : value.ToObject();
      auto* pers = dynamic_cast<TPersistent*>(obj);
      if (obj != nullptr && (pers == nullptr || !pers->MetaObject()->inherits(p.metaType().metaObject()))) throw invalid();
      QVariant v(p.metaType(), nullptr);
      void* raw = pers;
      std::memcpy(v.data(), &raw, sizeof raw);
      return v;
    }
    default: throw invalid();
  }
}

}  // namespace

Variant GetPropValue(const TPersistent* instance, const String& path) {
  String name;
  TPersistent* obj = ResolvePath(instance, path, name);
  auto info = GetPropInfo(obj, name);
  if (!info) UnknownProperty(name);
  QVariant v = ReadRaw(obj, info->Meta);
  // Enums come back as their name when one is known and as the number otherwise; sets come back as
  // bracket text, and objects as TObject*.
  switch (info->Kind) {
    case TPropKind::Integer: return Variant(v.toInt());
    case TPropKind::Int64: return Variant(v.toLongLong());
    case TPropKind::Float: return Variant(v.toDouble());
    case TPropKind::Boolean: return Variant(v.toBool());
    case TPropKind::String: return Variant(v.toString());
    case TPropKind::Char: return Variant(v.toString());
    case TPropKind::Enum: {
      String text;
      int i = EnumToInt(v);
      if (EnumNameOf(info->Meta, i, text)) return Variant(text);
      return Variant(i);
    }
    case TPropKind::Set: return Variant(SetToText(info->Meta, SetMaskOf(info->Meta, v)));
    case TPropKind::Currency: return Variant(v.value<Currency>());
    case TPropKind::DateTime: return Variant(v.value<TDateTime>());
    case TPropKind::Variant: return v.value<Variant>();
    case TPropKind::Object:
    case TPropKind::Collection:
    case TPropKind::Component: return Variant(static_cast<TObject*>(PointerFromVariant(v)));
    default: return Variant();
  }
}

void SetPropValue(TPersistent* instance, const String& path, const Variant& value) {
  String name;
  TPersistent* obj = ResolvePath(instance, path, name);
  auto info = GetPropInfo(obj, name);
  if (!info) UnknownProperty(name);
  // A read-only property raises before any conversion. A conversion failure, or a write the gadget
  // rejects, raises SInvalidPropertyValue.
  if (!info->Writable()) throw EPropertyError(SReadOnlyProperty);
  if (!WriteRaw(obj, info->Meta, ToPropertyValue(*info, value)))
    throw EPropertyError(SInvalidPropertyValue);
}

void SetPropInfoValue(TPersistent* instance, const TPropInfo& prop, const Variant& value) {
  // Works like SetPropValue but takes the property as already looked up, with no path or name
  // resolution.
  if (!prop.Writable()) throw EPropertyError(SReadOnlyProperty);
  if (!WriteRaw(instance, prop.Meta, ToPropertyValue(prop, value)))
    throw EPropertyError(SInvalidPropertyValue);
}

String GetPropText(const TPersistent* instance, const String& path) {
  // Through GetPropValue, enums give their names and sets their bracket text.
  Variant v = GetPropValue(instance, path);
  return VarToStr(v);
}

TPersistent* GetObjectProp(const TPersistent* instance, const String& propName) {
  // Takes one property name without a dotted path, and gives nullptr for a property that does not
  // hold an object.
  auto info = GetPropInfo(instance, propName);
  if (!info) UnknownProperty(propName);
  return PointerFromVariant(ReadRaw(instance, info->Meta));
}

void SetObjectProp(TPersistent* instance, const String& propName, TPersistent* value) {
  // Going through SetPropValue applies its class check to value and lets propName be a dotted
  // path.
  SetPropValue(instance, propName, Variant(static_cast<TObject*>(value)));
}

// ---- defaults and the stored rule --------------------------------------------------------

bool IsDefaultPropValue(const TPersistent* instance, const TPropInfo& prop) {
  const QMetaObject* m = instance->MetaObject();
  const String key = QStringLiteral("default:") + prop.Name;
  QVariant v = ReadRaw(instance, prop.Meta);
  // With Q_CLASSINFO("default:Width", "64"), the text is converted as if written, so Width 64
  // counts as default. Enums compare by integer, sets by mask and floats numerically. A default
  // text that cannot convert counts as not default, so the value is stored.
  if (HasClassInfo(m, key)) {
    const String text = ClassInfoValue(m, key);
    try {
      QVariant def = ToPropertyValue(prop, Variant(text));
      switch (prop.Kind) {
        case TPropKind::Enum: return EnumToInt(v) == EnumToInt(def);
        case TPropKind::Set: return SetMaskOf(prop.Meta, v) == SetMaskOf(prop.Meta, def);
        case TPropKind::Currency: return v.value<Currency>() == def.value<Currency>();
        case TPropKind::DateTime: return v.value<TDateTime>().Value() == def.value<TDateTime>().Value();
        case TPropKind::Float: return v.toDouble() == def.toDouble();
        default: return v == def;
      }
    } catch (const Exception&) {
      return false;
    }
  }
  // Without class info, only empty values of these kinds count as default. Integer, Boolean, Char,
  // Enum, Set, Object and Collection values never do.
  switch (prop.Kind) {
    case TPropKind::String: return v.toString().isEmpty();
    case TPropKind::Float: return v.toDouble() == 0.0;
    case TPropKind::Int64: return v.toLongLong() == 0;
    case TPropKind::Currency: return v.value<Currency>().Raw() == 0;
    case TPropKind::DateTime: return v.value<TDateTime>().Value() == 0.0;
    case TPropKind::Variant: return v.value<Variant>().IsEmpty();
    case TPropKind::Component: return PointerFromVariant(v) == nullptr;
    default: return false;
  }
}

bool IsStoredProp(const TPersistent* instance, const TPropInfo& prop) {
  // A property declared with STORED false is never stored. Otherwise an invokable
  // "Is<Name>Stored()" is looked up, and only a successful call that returns false stops storing.
  if (!prop.Meta.isStored()) return false;
  const QMetaObject* m = instance->MetaObject();
  const QByteArray method = "Is" + prop.Name.toLatin1() + "Stored()";
  int index = m->indexOfMethod(method.constData());
  if (index >= 0) {
    bool stored = true;
    QMetaMethod mm = m->method(index);
    if (mm.invokeOnGadget(GadgetOf(instance), Q_RETURN_ARG(bool, stored)) && !stored) return false;
  }
  return true;
}
