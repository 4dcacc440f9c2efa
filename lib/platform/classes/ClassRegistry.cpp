// The class registry by name.
#include "classes/ClassRegistry.h"

#include "classes/Component.h"
#include "system/Exceptions.h"
#include "system/Format.h"
#include "system/SysConst.h"

#include <map>

namespace {
// Keyed by upper-cased name: class names compare without regard to case.
std::map<String, TClassInfo>& Registry() {
  // A function-local static is built on first use, so a registration made from another file's
  // static initialiser finds the map ready whatever order the files start in.
  static std::map<String, TClassInfo> registry;
  return registry;
}
// Every insertion, lookup and removal goes through this key, so "TButton" and "tbutton" name one
// entry, while TClassInfo::Name keeps the spelling last registered.
String Key(const String& name) { return name.toUpper(); }
}  // namespace

void RegisterClass(const String& name, const String& parentName, const TComponentFactory& factory,
                   const QMetaObject* meta) {
  TClassInfo info{name, parentName, meta, factory};
  // operator[] creates the entry or overwrites the existing one, so registering a name again under
  // any casing replaces its name, parent, meta-object and factory.
  Registry()[Key(name)] = std::move(info);
}

void UnRegisterClass(const String& name) { Registry().erase(Key(name)); }

const TClassInfo* GetClass(const String& name) {
  auto it = Registry().find(Key(name));
  // Map nodes do not move when other classes register, so the returned pointer stays usable until
  // this name is unregistered.
  return it == Registry().end() ? nullptr : &it->second;
}

const TClassInfo& FindClass(const String& name) {
  const TClassInfo* info = GetClass(name);
  if (info == nullptr) throw EClassNotFound(Format(SClassNotFound, {name}));
  return *info;
}

std::vector<String> RegisteredClassNames() {
  std::vector<String> names;
  names.reserve(Registry().size());
  for (const auto& [key, info] : Registry()) names.push_back(info.Name);
  return names;
}

// For example, "TFMain" registered by name with parent "TForm", asked for "TControl": no match and
// no meta-object, so the walk moves on to "TForm", whose meta-object chain can name "TControl".
bool InheritsFrom(const String& className, const String& ancestorName) {
  String name = className;
  // The chain of registered parents; a bound keeps a cyclic registration from looping.
  for (int guard = 0; guard < 256 && !name.isEmpty(); ++guard) {
    if (name.compare(ancestorName, Qt::CaseInsensitive) == 0) return true;
    const TClassInfo* info = GetClass(name);
    if (info == nullptr) return false;
    if (info->Meta != nullptr) {
      for (const QMetaObject* m = info->Meta; m != nullptr; m = m->superClass())
        if (String::fromLatin1(m->className()).compare(ancestorName, Qt::CaseInsensitive) == 0) return true;
    }
    name = info->ParentName;
  }
  return false;
}

bool InheritsFrom(const TPersistent* object, const String& ancestorName) {
  if (object == nullptr) return false;
  for (const QMetaObject* m = object->MetaObject(); m != nullptr; m = m->superClass())
    if (String::fromLatin1(m->className()).compare(ancestorName, Qt::CaseInsensitive) == 0) return true;
  // The meta-object chain covers the C++ bases; the name chain also finds parents that were
  // registered only by name.
  return InheritsFrom(object->ClassName(), ancestorName);
}

TComponent* CreateComponent(const String& className, TComponent* owner) {
  const TClassInfo& info = FindClass(className);
  // A class registered without a factory is found but cannot be created, e.g. one registered
  // through the template whose type has no constructor taking TComponent*.
  if (!info.Create) throw EComponentError(String::fromUtf8(SClassNotCreatable).arg(info.Name));
  return info.Create(owner);
}
