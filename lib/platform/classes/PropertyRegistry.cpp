// Published properties over Qt's meta-objects: kinds, values by name, defaults and the
// stored rule.
#include "classes/PropertyRegistry.h"

#include <QMetaEnum>
#include <cstring>
#include <map>

#include "classes/Collection.h"
#include "classes/Component.h"
#include "classes/Persistent.h"
#include "system/Currency.h"
#include "system/DateTime.h"
#include "system/Exceptions.h"

namespace {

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
struct IdentMap {
  TIdentToInt ToInt;
  TIntToIdent ToIdent;
};
std::map<String, IdentMap>& IdentRegistry() {
  static std::map<String, IdentMap> r;
  return r;
}

void* GadgetOf(const TPersistent* Instance) { return const_cast<TPersistent*>(Instance); }

[[noreturn]] void UnknownProperty(const String& Name) {
  throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(Name));
}

String ClassInfoValue(const QMetaObject* Meta, const String& Key) {
  int i = Meta->indexOfClassInfo(Key.toLatin1().constData());
  return i >= 0 ? String::fromUtf8(Meta->classInfo(i).value()) : String();
}
bool HasClassInfo(const QMetaObject* Meta, const String& Key) {
  return Meta->indexOfClassInfo(Key.toLatin1().constData()) >= 0;
}

// Resolves a dotted path to the object holding the last property and that property's name.
TPersistent* ResolvePath(const TPersistent* Instance, const String& Path, String& Last) {
  QStringList parts = Path.split(QLatin1Char('.'));
  TPersistent* obj = const_cast<TPersistent*>(Instance);
  for (int i = 0; i + 1 < parts.size(); ++i) {
    auto info = GetPropInfo(obj, parts[i]);
    if (!info) UnknownProperty(parts[i]);
    TPersistent* next = PointerFromVariant(ReadRaw(obj, info->Meta));
    if (next == nullptr) throw EPropertyError(QStringLiteral("Invalid property path"));
    obj = next;
  }
  Last = parts.last();
  return obj;
}

}  // namespace

// ---- registries -----------------------------------------------------------------------

void RegisterEnumNamesFor(QMetaType Type, const TEnumNames& Names) { EnumRegistry()[Type.id()] = Names; }
const TEnumNames* FindEnumNames(QMetaType Type) {
  auto it = EnumRegistry().find(Type.id());
  return it == EnumRegistry().end() ? nullptr : &it->second;
}
void RegisterSetNamesFor(QMetaType Type, const TSetNames& Names) { SetRegistry()[Type.id()] = Names; }
const TSetNames* FindSetNames(QMetaType Type) {
  auto it = SetRegistry().find(Type.id());
  return it == SetRegistry().end() ? nullptr : &it->second;
}
void RegisterEventBinder(QMetaType Type, const TEventBinder& Binder, const TEventMethodOf& MethodOf) {
  EventRegistry()[Type.id()] = Binder;
  if (MethodOf)
    EventMethodRegistry()[Type.id()] = MethodOf;
  else
    EventMethodRegistry().erase(Type.id());
}
const TEventBinder* FindEventBinder(QMetaType Type) {
  auto it = EventRegistry().find(Type.id());
  return it == EventRegistry().end() ? nullptr : &it->second;
}
const TEventMethodOf* FindEventMethodOf(QMetaType Type) {
  auto it = EventMethodRegistry().find(Type.id());
  return it == EventMethodRegistry().end() ? nullptr : &it->second;
}
void RegisterIntegerIdents(const String& TypeName, const TIdentToInt& ToInt, const TIntToIdent& ToIdent) {
  IdentRegistry()[TypeName] = IdentMap{ToInt, ToIdent};
}
bool IdentToIntAny(const String& Ident, int& Value) {
  for (auto& [name, map] : IdentRegistry())
    if (map.ToInt && map.ToInt(Ident, Value)) return true;
  return false;
}
bool IntPropToIdent(const QMetaObject* Meta, const QMetaProperty& Prop, int Value, String& Ident) {
  String type = ClassInfoValue(Meta, QStringLiteral("idents:") + String::fromLatin1(Prop.name()));
  if (type.isEmpty()) return false;
  auto it = IdentRegistry().find(type);
  return it != IdentRegistry().end() && it->second.ToIdent && it->second.ToIdent(Value, Ident);
}

bool EventMethodMatches(const QMetaMethod& Method, const QList<QByteArray>& ArgTypes) {
  const QList<QByteArray> params = Method.parameterTypes();
  if (params.size() != ArgTypes.size()) return false;
  for (int i = 0; i < params.size(); ++i) {
    if (params[i] == ArgTypes[i]) continue;
    QByteArray a = params[i], b = ArgTypes[i];
    const bool refA = a.endsWith('&'), refB = b.endsWith('&');
    if (refA != refB) return false;
    if (refA) {
      a.chop(1);
      b.chop(1);
    }
    // Aliases (String, TColor) do not resolve by name: then pointer-ness must at least agree.
    if (a.endsWith('*') != b.endsWith('*')) return false;
    const QMetaType ta = QMetaType::fromName(a), tb = QMetaType::fromName(b);
    if (ta.isValid() && tb.isValid() && ta != tb) return false;
  }
  return true;
}

// ---- event handlers by name ---------------------------------------------------------------

QMetaMethod FindHandlerMethod(const TComponent* Root, const String& Name) {
  if (Root == nullptr || Name.isEmpty()) return QMetaMethod();
  const QMetaObject* m = Root->MetaObject();
  for (int i = 0; i < m->methodCount(); ++i) {
    QMetaMethod method = m->method(i);
    if (String::fromLatin1(method.name()).compare(Name, Qt::CaseInsensitive) == 0) return method;
  }
  return QMetaMethod();
}

void BindEventHandler(TPersistent* Instance, const TPropInfo& Prop, TComponent* Root, const String& MethodName) {
  const TEventBinder* binder = FindEventBinder(Prop.Meta.metaType());
  if (binder == nullptr) throw EPropertyError(QStringLiteral("Property %1 is no event").arg(Prop.Name));
  if (Root == nullptr) throw EPropertyError(QStringLiteral("event %1 needs a root component").arg(Prop.Name));
  const QMetaMethod method = FindHandlerMethod(Root, MethodName);
  if (!method.isValid())
    throw EPropertyError(QStringLiteral("method %1 not found in %2").arg(MethodName, Root->ClassName()));
  const QVariant handler = (*binder)(static_cast<TPersistent*>(Root), method);
  if (!handler.isValid())
    throw EPropertyError(QStringLiteral("method %1 does not take the parameters of %2").arg(MethodName, Prop.Name));
  if (!WriteRaw(Instance, Prop.Meta, handler)) throw EPropertyError(QStringLiteral("Invalid property value"));
}

String EventHandlerName(const TPersistent* Instance, const TPropInfo& Prop, const TComponent* Root) {
  const TEventMethodOf* methodOf = FindEventMethodOf(Prop.Meta.metaType());
  if (methodOf == nullptr || Root == nullptr) return String();
  void* target = nullptr;
  QMetaMethod method;
  if (!(*methodOf)(ReadRaw(Instance, Prop.Meta), target, method)) return String();
  if (target != static_cast<const void*>(static_cast<const TPersistent*>(Root))) return String();
  const String name = String::fromLatin1(method.name());
  // A name that would find another method (an overload) could not be read back as this one.
  if (FindHandlerMethod(Root, name) != method) return String();
  return name;
}

// ---- kinds ------------------------------------------------------------------------------

int EnumToInt(const QVariant& Value) {
  const QMetaType mt = Value.metaType();
  const qsizetype size = mt.sizeOf();
  if (!(mt.flags() & QMetaType::IsEnumeration) || size <= 0 || size > 8) return Value.toInt();
  std::int64_t raw = 0;
  std::memcpy(&raw, Value.constData(), size_t(size));
  if (size < 8 && (mt.flags() & QMetaType::IsUnsignedEnumeration) == 0) {
    // Sign-extend from the enum's width.
    const int shift = int(64 - 8 * size);
    raw = std::int64_t(std::uint64_t(raw) << shift) >> shift;
  }
  return int(raw);
}

QVariant IntToEnum(QMetaType Type, int Value) {
  const qsizetype size = Type.sizeOf();
  std::int64_t raw = Value;
  if (size <= 0 || size > 8) return QVariant(Value);
  return QVariant(Type, &raw);  // little-endian: the low bytes hold the value
}

TPropKind PropKindOf(const QMetaProperty& Prop) {
  const QMetaType mt = Prop.metaType();
  if (FindSetNames(mt) != nullptr) return TPropKind::Set;
  if (FindEventBinder(mt) != nullptr) return TPropKind::Event;
  if ((mt.flags() & QMetaType::IsEnumeration) || Prop.isEnumType()) return TPropKind::Enum;
  if (mt == QMetaType::fromType<Currency>()) return TPropKind::Currency;
  if (mt == QMetaType::fromType<TDateTime>()) return TPropKind::DateTime;
  if (mt == QMetaType::fromType<Variant>()) return TPropKind::Variant;
  if (mt.flags() & QMetaType::IsPointer) {
    const QMetaObject* m = mt.metaObject();
    if (m == nullptr) return TPropKind::Unknown;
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

bool EnumNameOf(const QMetaProperty& Prop, int Value, String& Name) {
  if (Prop.isEnumType()) {
    const char* key = Prop.enumerator().valueToKey(Value);
    if (key == nullptr) return false;
    Name = String::fromLatin1(key);
    return true;
  }
  const TEnumNames* names = FindEnumNames(Prop.metaType());
  if (names == nullptr || Value < 0 || Value >= names->Names.size()) return false;
  Name = names->Names[Value];
  return true;
}

bool EnumValueOf(const QMetaProperty& Prop, const String& Name, int& Value) {
  if (Prop.isEnumType()) {
    QMetaEnum e = Prop.enumerator();
    for (int i = 0; i < e.keyCount(); ++i)
      if (Name.compare(String::fromLatin1(e.key(i)), Qt::CaseInsensitive) == 0) {
        Value = e.value(i);
        return true;
      }
    return false;
  }
  const TEnumNames* names = FindEnumNames(Prop.metaType());
  if (names == nullptr) return false;
  for (int i = 0; i < names->Names.size(); ++i)
    if (Name.compare(names->Names[i], Qt::CaseInsensitive) == 0) {
      Value = i;
      return true;
    }
  return false;
}

const QStringList* SetNamesOf(const QMetaProperty& Prop) {
  const TSetNames* names = FindSetNames(Prop.metaType());
  return names != nullptr ? &names->Names : nullptr;
}

std::uint64_t SetMaskOf(const QMetaProperty& Prop, const QVariant& Value) {
  const TSetNames* names = FindSetNames(Prop.metaType());
  return names != nullptr ? names->ToMask(Value) : 0;
}

QVariant SetFromMask(const QMetaProperty& Prop, std::uint64_t Mask) {
  const TSetNames* names = FindSetNames(Prop.metaType());
  return names != nullptr ? names->FromMask(Mask) : QVariant();
}

// ---- lists ------------------------------------------------------------------------------

QList<TPropInfo> GetPropList(const TPersistent* Instance) {
  QList<TPropInfo> result;
  if (Instance == nullptr) return result;
  const QMetaObject* m = Instance->MetaObject();
  for (int i = 0; i < m->propertyCount(); ++i) {
    QMetaProperty p = m->property(i);
    result.append(TPropInfo{String::fromLatin1(p.name()), PropKindOf(p), p});
  }
  return result;
}

std::optional<TPropInfo> GetPropInfo(const TPersistent* Instance, const String& PropName) {
  if (Instance == nullptr) return std::nullopt;
  const QMetaObject* m = Instance->MetaObject();
  int index = m->indexOfProperty(PropName.toLatin1().constData());
  if (index < 0) {
    for (int i = 0; i < m->propertyCount(); ++i)
      if (PropName.compare(String::fromLatin1(m->property(i).name()), Qt::CaseInsensitive) == 0) {
        index = i;
        break;
      }
  }
  if (index < 0) return std::nullopt;
  QMetaProperty p = m->property(index);
  return TPropInfo{String::fromLatin1(p.name()), PropKindOf(p), p};
}

bool IsPublishedProp(const TPersistent* Instance, const String& PropName) {
  return GetPropInfo(Instance, PropName).has_value();
}

// ---- raw access -------------------------------------------------------------------------

QVariant ReadRaw(const TPersistent* Instance, const QMetaProperty& Prop) {
  return Prop.readOnGadget(GadgetOf(Instance));
}

bool WriteRaw(TPersistent* Instance, const QMetaProperty& Prop, const QVariant& Value) {
  QVariant v = Value;
  const QMetaType mt = Prop.metaType();
  if (v.metaType() != mt && (mt.flags() & QMetaType::IsEnumeration))
    v = IntToEnum(mt, EnumToInt(v));
  return Prop.writeOnGadget(GadgetOf(Instance), std::move(v));
}

TPersistent* PointerFromVariant(const QVariant& Value) {
  const QMetaType mt = Value.metaType();
  if (!(mt.flags() & QMetaType::IsPointer) || mt.metaObject() == nullptr) return nullptr;
  if (!mt.metaObject()->inherits(&TPersistent::staticMetaObject)) return nullptr;
  // The TPersistent branch is the first base of every published class, so the pointers coincide.
  void* p = *static_cast<void* const*>(Value.constData());
  return static_cast<TPersistent*>(p);
}

// ---- values -----------------------------------------------------------------------------

namespace {

String SetToText(const QMetaProperty& Prop, std::uint64_t Mask) {
  const QStringList* names = SetNamesOf(Prop);
  QStringList parts;
  if (names != nullptr)
    for (int i = 0; i < names->size() && i < 64; ++i)
      if (Mask & (std::uint64_t(1) << i)) parts << (*names)[i];
  return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

bool TextToSet(const QMetaProperty& Prop, const String& Text, std::uint64_t& Mask) {
  const QStringList* names = SetNamesOf(Prop);
  if (names == nullptr) return false;
  String t = Text.trimmed();
  if (t.startsWith(QLatin1Char('['))) t = t.mid(1);
  if (t.endsWith(QLatin1Char(']'))) t.chop(1);
  Mask = 0;
  for (const String& raw : t.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    String name = raw.trimmed();
    int index = -1;
    for (int i = 0; i < names->size(); ++i)
      if (name.compare((*names)[i], Qt::CaseInsensitive) == 0) index = i;
    if (index < 0) return false;
    Mask |= std::uint64_t(1) << index;
  }
  return true;
}

// Converts a value given as a Variant (or text) to what the property takes.
QVariant ToPropertyValue(const TPropInfo& Info, const Variant& Value) {
  const QMetaProperty& p = Info.Meta;
  auto invalid = [] { return EPropertyError(QStringLiteral("Invalid property value")); };
  switch (Info.Kind) {
    case TPropKind::Integer: {
      int i = 0;
      if (Value.IsStr() && IdentToIntAny(Value.ToString(), i)) return QVariant(i);
      QVariant v(Value.ToInteger());
      if (!v.convert(p.metaType())) throw invalid();
      return v;
    }
    case TPropKind::Int64: {
      QVariant v(qlonglong(Value.ToInt64()));
      if (!v.convert(p.metaType())) throw invalid();
      return v;
    }
    case TPropKind::Float: {
      QVariant v(Value.ToDouble());
      if (!v.convert(p.metaType())) throw invalid();
      return v;
    }
    case TPropKind::Boolean: return QVariant(Value.ToBoolean());
    case TPropKind::String: return QVariant(Value.ToString());
    case TPropKind::Char: {
      String s = Value.ToString();
      QVariant v(s.isEmpty() ? QChar() : s[0]);
      if (p.metaType().id() == QMetaType::Char) v = QVariant::fromValue(char(s.isEmpty() ? 0 : s[0].toLatin1()));
      return v;
    }
    case TPropKind::Enum: {
      int i = 0;
      if (Value.IsStr()) {
        if (!EnumValueOf(p, Value.ToString(), i)) throw invalid();
      } else {
        i = Value.ToInteger();
      }
      return IntToEnum(p.metaType(), i);
    }
    case TPropKind::Set: {
      std::uint64_t mask = 0;
      if (Value.IsStr()) {
        if (!TextToSet(p, Value.ToString(), mask)) throw invalid();
      } else {
        mask = std::uint64_t(Value.ToInt64());
      }
      return SetFromMask(p, mask);
    }
    case TPropKind::Currency: return QVariant::fromValue(Value.ToCurrency());
    case TPropKind::DateTime: return QVariant::fromValue(Value.ToDateTime());
    case TPropKind::Variant: return QVariant::fromValue(Value);
    case TPropKind::Object:
    case TPropKind::Collection:
    case TPropKind::Component: {
      TObject* obj = Value.IsClear() ? nullptr : Value.ToObject();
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

Variant GetPropValue(const TPersistent* Instance, const String& Path) {
  String name;
  TPersistent* obj = ResolvePath(Instance, Path, name);
  auto info = GetPropInfo(obj, name);
  if (!info) UnknownProperty(name);
  QVariant v = ReadRaw(obj, info->Meta);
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

void SetPropValue(TPersistent* Instance, const String& Path, const Variant& Value) {
  String name;
  TPersistent* obj = ResolvePath(Instance, Path, name);
  auto info = GetPropInfo(obj, name);
  if (!info) UnknownProperty(name);
  if (!info->Writable()) throw EPropertyError(QStringLiteral("Property is read-only"));
  if (!WriteRaw(obj, info->Meta, ToPropertyValue(*info, Value)))
    throw EPropertyError(QStringLiteral("Invalid property value"));
}

void SetPropInfoValue(TPersistent* Instance, const TPropInfo& Prop, const Variant& Value) {
  if (!Prop.Writable()) throw EPropertyError(QStringLiteral("Property is read-only"));
  if (!WriteRaw(Instance, Prop.Meta, ToPropertyValue(Prop, Value)))
    throw EPropertyError(QStringLiteral("Invalid property value"));
}

String GetPropText(const TPersistent* Instance, const String& Path) {
  Variant v = GetPropValue(Instance, Path);
  return VarToStr(v);
}

TPersistent* GetObjectProp(const TPersistent* Instance, const String& PropName) {
  auto info = GetPropInfo(Instance, PropName);
  if (!info) UnknownProperty(PropName);
  return PointerFromVariant(ReadRaw(Instance, info->Meta));
}

void SetObjectProp(TPersistent* Instance, const String& PropName, TPersistent* Value) {
  SetPropValue(Instance, PropName, Variant(static_cast<TObject*>(Value)));
}

// ---- defaults and the stored rule --------------------------------------------------------

bool IsDefaultPropValue(const TPersistent* Instance, const TPropInfo& Prop) {
  const QMetaObject* m = Instance->MetaObject();
  const String key = QStringLiteral("default:") + Prop.Name;
  QVariant v = ReadRaw(Instance, Prop.Meta);
  if (HasClassInfo(m, key)) {
    const String text = ClassInfoValue(m, key);
    try {
      QVariant def = ToPropertyValue(Prop, Variant(text));
      switch (Prop.Kind) {
        case TPropKind::Enum: return EnumToInt(v) == EnumToInt(def);
        case TPropKind::Set: return SetMaskOf(Prop.Meta, v) == SetMaskOf(Prop.Meta, def);
        case TPropKind::Currency: return v.value<Currency>() == def.value<Currency>();
        case TPropKind::DateTime: return v.value<TDateTime>().Value() == def.value<TDateTime>().Value();
        case TPropKind::Float: return v.toDouble() == def.toDouble();
        default: return v == def;
      }
    } catch (const Exception&) {
      return false;
    }
  }
  switch (Prop.Kind) {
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

bool IsStoredProp(const TPersistent* Instance, const TPropInfo& Prop) {
  if (!Prop.Meta.isStored()) return false;
  const QMetaObject* m = Instance->MetaObject();
  const QByteArray method = "Is" + Prop.Name.toLatin1() + "Stored()";
  int index = m->indexOfMethod(method.constData());
  if (index >= 0) {
    bool stored = true;
    QMetaMethod mm = m->method(index);
    if (mm.invokeOnGadget(GadgetOf(Instance), Q_RETURN_ARG(bool, stored)) && !stored) return false;
  }
  return true;
}
