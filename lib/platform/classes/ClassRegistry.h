// The class registry: classes known by name, so that form resources can create components
// from the class names they mention ("object Button1: TButton").
//
// Each layer registers its streamable classes once at start-up, e.g.
//     RegisterClass<TButton>();            // name and parent from the meta-object
//     RegisterClass("TFMain", "TForm", [](TComponent* Owner) { return new TFMain(Owner); });
// Registration is idempotent; registering a name again replaces the factory.
#pragma once

#include "system/String.h"

#include <QMetaObject>

#include <functional>
#include <type_traits>
#include <vector>

class TComponent;
class TPersistent;

using TComponentFactory = std::function<TComponent*(TComponent* owner)>;

struct TClassInfo {
  String Name;
  String ParentName;
  const QMetaObject* Meta = nullptr;  // may be null for classes registered by name only
  TComponentFactory Create;           // null for classes that cannot be created by name
};

/// Registers (or replaces) a class by name.
void RegisterClass(const String& name, const String& parentName, const TComponentFactory& factory,
                   const QMetaObject* meta = nullptr);
/// Registers T from its meta-object (T declares Q_GADGET); components get a factory
/// calling new T(Owner).
template <class T>
void RegisterClass() {
  const QMetaObject* m = &T::staticMetaObject;
  String parent = m->superClass() ? String::fromLatin1(m->superClass()->className()) : String();
  TComponentFactory factory;
  if constexpr (std::is_constructible_v<T, TComponent*>)
    factory = [](TComponent* owner) -> TComponent* { return new T(owner); };
  RegisterClass(String::fromLatin1(m->className()), parent, factory, m);
}
void UnRegisterClass(const String& name);

/// The registered class, or nullptr.
const TClassInfo* GetClass(const String& name);
/// The registered class; raises EClassNotFound "Class %s not found".
const TClassInfo& FindClass(const String& name);
/// True when ClassName is AncestorName or derives from it (through registered parents or,
/// where known, the meta-objects). Names compare without regard to case.
bool InheritsFrom(const String& className, const String& ancestorName);
/// True when the object's class is AncestorName or derives from it (meta-object chain).
bool InheritsFrom(const TPersistent* object, const String& ancestorName);
/// The names of all registered classes, as registered, in the order of their upper-cased names.
std::vector<String> RegisteredClassNames();
/// Creates a component of the registered class with that owner; raises EClassNotFound for
/// unknown classes and EComponentError when the class cannot be created by name.
TComponent* CreateComponent(const String& className, TComponent* owner);
