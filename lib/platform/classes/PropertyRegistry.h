// Published properties by name, over the meta-objects of Q_GADGET classes.
//
// Kinds of published properties and how they are declared:
// - numbers, bool, String, Currency, TDateTime, Variant: plain Q_PROPERTY.
// - enumerations: Q_ENUM inside the class, or a global enum registered once with
//   RegisterEnumNames<E>({"taLeftJustify", ...}) (names in value order from 0).
// - sets: TSet<E> registered with RegisterSetNames<E>({...}); text form "[a,b]".
// - integers shown as identifiers (colours, cursors): RegisterIntegerIdents(...) maps; a
//   property opts in for writing with Q_CLASSINFO("idents:Color", "TColor").
// - nested persistent objects (Font, Columns, Items): a pointer property to a TPersistent
//   class; the reader fills the object in place ("Font.Name = ..."), never calls the setter.
// - component references: a pointer property to a TComponent class, streamed by name.
// - events: std::function members published with accessors,
//   Q_PROPERTY(TNotifyEvent OnClick READ GetOnClick WRITE SetOnClick) (not MEMBER: moc would
//   compare std::function values), after RegisterEventType<TObject*>() for TNotifyEvent; the
//   form reader binds them to the root's Q_INVOKABLE method of the name given. A handler
//   bound so carries the method with it (TBoundMethod), which is how the writer finds the
//   name to write back; anything assigned from code is a plain function and has no name.
// Default value: Q_CLASSINFO("default:Prop", "text") (text as in a form resource: 12, 1.5,
// True, taCenter, [a,b], plain text for strings). Without one, the framework's rules hold:
// integers, booleans, enumerations and sets are always stored, strings when not empty,
// floats, Int64 and currency when not 0, references and events when assigned.
// Stored rule: STORED false in Q_PROPERTY, or a Q_INVOKABLE bool IsPropStored() const.
// A class takes an ancestor's property out of publishing with Q_CLASSINFO("unpublished:Prop", "")
// (the C++ accessors stay); a class below it may publish the property again with its own Q_PROPERTY.
#pragma once

#include "system/Set.h"
#include "system/String.h"
#include "system/Variant.h"

#include <QMetaProperty>
#include <QMetaType>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <optional>
#include <type_traits>

class TPersistent;
class TComponent;

enum class TPropKind { Integer, Int64, Float, Boolean, String, Char, Enum, Set, Currency, DateTime, Variant,
                       Object, Component, Collection, Event, Unknown };

struct TPropInfo {
  String Name;
  TPropKind Kind = TPropKind::Unknown;
  QMetaProperty Meta;
  bool Readable() const { return Meta.isReadable(); }
  bool Writable() const { return Meta.isWritable(); }
};

/// Whether the property at Index of Meta (an absolute index) is taken out of publishing there.
bool IsUnpublishedProp(const QMetaObject* meta, int index);
/// Every published property of Instance's class (ancestors first).
QList<TPropInfo> GetPropList(const TPersistent* instance);
/// The property of that name (case-insensitive), or nothing.
std::optional<TPropInfo> GetPropInfo(const TPersistent* instance, const String& propName);
bool IsPublishedProp(const TPersistent* instance, const String& propName);

/// Reads a property as a Variant: enums and sets as their text ("taCenter", "[a,b]"),
/// objects as object references. Path may be dotted through nested objects ("Font.Size").
/// Raises EPropertyError "Property %s does not exist" for unknown names.
Variant GetPropValue(const TPersistent* instance, const String& path);
/// Writes a property from a Variant (enum and set text accepted). Raises EPropertyError for
/// unknown or read-only properties and EConvertError / "Invalid property value" for values
/// that do not fit.
void SetPropValue(TPersistent* instance, const String& path, const Variant& value);
/// Writes one property of Instance (no path) from a Variant, as SetPropValue does.
void SetPropInfoValue(TPersistent* instance, const TPropInfo& prop, const Variant& value);
/// The property as the text a form resource would hold.
String GetPropText(const TPersistent* instance, const String& path);
/// The nested object a pointer property holds (nullptr when none).
TPersistent* GetObjectProp(const TPersistent* instance, const String& propName);
void SetObjectProp(TPersistent* instance, const String& propName, TPersistent* value);

/// The stored rule: STORED flag, then the class's Is<Name>Stored, then the default value.
bool IsStoredProp(const TPersistent* instance, const TPropInfo& prop);
/// True when the property holds its declared default (see above).
bool IsDefaultPropValue(const TPersistent* instance, const TPropInfo& prop);

/// Enumeration and set texts of a property (Q_ENUM or registered names).
bool EnumNameOf(const QMetaProperty& prop, int value, String& name);
bool EnumValueOf(const QMetaProperty& prop, const String& name, int& value);
/// The member names of a set property, or nullptr when it is no registered set.
const QStringList* SetNamesOf(const QMetaProperty& prop);
std::uint64_t SetMaskOf(const QMetaProperty& prop, const QVariant& value);
QVariant SetFromMask(const QMetaProperty& prop, std::uint64_t mask);
/// Integer value of an enumeration held in a QVariant of any enum type, and back.
int EnumToInt(const QVariant& value);
QVariant IntToEnum(QMetaType type, int value);
TPropKind PropKindOf(const QMetaProperty& prop);
/// The identifier of an integer property with an "idents:<Prop>" class info, when mapped.
bool IntPropToIdent(const QMetaObject* meta, const QMetaProperty& prop, int value, String& ident);

// Raw access used by the filer.
QVariant ReadRaw(const TPersistent* instance, const QMetaProperty& prop);
/// Returns false when the value could not be converted to the property's type.
bool WriteRaw(TPersistent* instance, const QMetaProperty& prop, const QVariant& value);
TPersistent* PointerFromVariant(const QVariant& value);

// Enumerations and sets of global enum types.
struct TEnumNames {
  QStringList Names;
  std::function<int(const QVariant&)> ToInt;
  std::function<QVariant(int)> FromInt;
};
void RegisterEnumNamesFor(QMetaType type, const TEnumNames& names);
const TEnumNames* FindEnumNames(QMetaType type);
template <class E>
void RegisterEnumNames(std::initializer_list<const char*> names) {
  TEnumNames n;
  for (const char* s : names) n.Names << String::fromLatin1(s);
  n.ToInt = [](const QVariant& v) { return int(v.value<E>()); };
  n.FromInt = [](int i) { return QVariant::fromValue(static_cast<E>(i)); };
  RegisterEnumNamesFor(QMetaType::fromType<E>(), n);
}
struct TSetNames {
  QStringList Names;
  std::function<std::uint64_t(const QVariant&)> ToMask;
  std::function<QVariant(std::uint64_t)> FromMask;
};
void RegisterSetNamesFor(QMetaType type, const TSetNames& names);
const TSetNames* FindSetNames(QMetaType type);
template <class E>
void RegisterSetNames(std::initializer_list<const char*> names) {
  TSetNames n;
  for (const char* s : names) n.Names << String::fromLatin1(s);
  n.ToMask = [](const QVariant& v) { return v.value<TSet<E>>().Mask(); };
  n.FromMask = [](std::uint64_t m) { return QVariant::fromValue(TSet<E>::FromMask(m)); };
  RegisterSetNamesFor(QMetaType::fromType<TSet<E>>(), n);
}

// Integers written as identifiers (TColor's clRed, cursors).
using TIntToIdent = std::function<bool(int value, String& ident)>;
using TIdentToInt = std::function<bool(const String& ident, int& value)>;
/// Registers the identifier map of an integer type name (as used in "idents:<Prop>").
void RegisterIntegerIdents(const String& typeName, const TIdentToInt& identToInt, const TIntToIdent& intToIdent);
/// Any registered map that knows Ident (the reader accepts identifiers for every integer).
bool IdentToIntAny(const String& ident, int& value);

// Events.
/// Builds the event value (a QVariant holding the std::function) that calls Method on Target.
using TEventBinder = std::function<QVariant(void* target, const QMetaMethod& method)>;
/// Tells which method of which object an event value calls, when it was built by a binder.
using TEventMethodOf = std::function<bool(const QVariant& value, void*& target, QMetaMethod& method)>;
void RegisterEventBinder(QMetaType type, const TEventBinder& binder, const TEventMethodOf& methodOf = {});
const TEventBinder* FindEventBinder(QMetaType type);
const TEventMethodOf* FindEventMethodOf(QMetaType type);

/// The Q_INVOKABLE method of Root that a form resource means by Name: the first one of that
/// name, compared without regard to case (an invalid method when there is none).
QMetaMethod FindHandlerMethod(const TComponent* root, const String& name);
/// Binds the event property Prop of Instance to Root's method MethodName, as the form reader
/// does. Raises EPropertyError "method %s not found in %s" or "method %s does not take the
/// parameters of %s".
void BindEventHandler(TPersistent* instance, const TPropInfo& prop, TComponent* root, const String& methodName);
/// The name under which the form writer stores the event: the method's name when the event
/// calls a method of Root that the name finds again; empty when the event is unassigned, was
/// assigned from code, or calls another object.
String EventHandlerName(const TPersistent* instance, const TPropInfo& prop, const TComponent* root);

/// The type name a handler's parameter shows in its signature ("bool&" for bool&).
template <class A>
QByteArray EventArgTypeName() {
  using B = std::remove_cv_t<std::remove_reference_t<A>>;
  QByteArray name = QMetaType::fromType<B>().name();
  if constexpr (std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>) name += '&';
  return name;
}
/// True when Method takes these parameters: same count, references and pointers in the same
/// places, and equal types wherever Qt knows both names (aliases such as String are let pass).
bool EventMethodMatches(const QMetaMethod& method, const QList<QByteArray>& argTypes);

/// The function object a bound event holds: a call of one invokable method on one object.
/// Being a named type, it can be found again inside the std::function (target<>()).
template <class... Args>
struct TBoundMethod {
  void* Target = nullptr;
  const QMetaObject* Meta = nullptr;  // the class that declares the method
  int Local = 0;                      // the method's index within that class

  void operator()(Args... args) const {
    void* argv[] = {nullptr, const_cast<void*>(static_cast<const void*>(&args))..., nullptr};
    Meta->d.static_metacall(reinterpret_cast<QObject*>(Target), QMetaObject::InvokeMetaMethod, Local, argv);
  }
};

/// Registers the event type Fn of handlers bound as Bound: Q_INVOKABLE methods of the root with
/// the parameters Args that return R (void for a plain event).
template <class R, class Fn, class Bound, class... Args>
void RegisterBoundEventType() {
  auto bind = [](void* target, const QMetaMethod& method) -> QVariant {
    if constexpr (!std::is_void_v<R>) {
      if (method.returnMetaType() != QMetaType::fromType<R>()) return QVariant();
    }
    if (!EventMethodMatches(method, QList<QByteArray>{EventArgTypeName<Args>()...})) return QVariant();
    const QMetaObject* mo = method.enclosingMetaObject();
    return QVariant::fromValue(Fn(Bound{target, mo, method.methodIndex() - mo->methodOffset()}));
  };
  auto methodOf = [](const QVariant& value, void*& target, QMetaMethod& method) -> bool {
    if (value.metaType() != QMetaType::fromType<Fn>()) return false;
    const Bound* bound = static_cast<const Fn*>(value.constData())->template target<Bound>();
    if (bound == nullptr) return false;
    target = bound->Target;
    method = bound->Meta->method(bound->Meta->methodOffset() + bound->Local);
    return true;
  };
  RegisterEventBinder(QMetaType::fromType<Fn>(), bind, methodOf);
}

/// Registers the event type std::function<void(Args...)> (e.g. RegisterEventType<TObject*>()
/// for TNotifyEvent). Its handlers are Q_INVOKABLE methods of the form-resource root with the
/// same parameters (references allowed: "void Grid1DataHintShow(TObject* Sender, bool& Processed)").
template <class... Args>
void RegisterEventType() {
  RegisterBoundEventType<void, std::function<void(Args...)>, TBoundMethod<Args...>, Args...>();
}

/// A bound event that gives a value back (an Integer event such as a row count): the call of
/// one invokable method whose return value the event returns.
template <class R, class... Args>
struct TBoundResultMethod {
  void* Target = nullptr;
  const QMetaObject* Meta = nullptr;
  int Local = 0;

  R operator()(Args... args) const {
    R result{};
    void* argv[] = {&result, const_cast<void*>(static_cast<const void*>(&args))..., nullptr};
    Meta->d.static_metacall(reinterpret_cast<QObject*>(Target), QMetaObject::InvokeMetaMethod, Local, argv);
    return result;
  }
};

/// Registers the event type std::function<R(Args...)>: its handlers are Q_INVOKABLE methods of
/// the root with these parameters that return R ("int Driver1ExecuteCommand(...)").
template <class R, class... Args>
void RegisterResultEventType() {
  RegisterBoundEventType<R, std::function<R(Args...)>, TBoundResultMethod<R, Args...>, Args...>();
}
