// The class registry by name.
#include "classes/ClassRegistry.h"

#include <map>

#include "classes/Component.h"
#include "system/Exceptions.h"

namespace {
// Keyed by upper-cased name: class names compare without regard to case.
std::map<String, TClassInfo>& Registry() {
  static std::map<String, TClassInfo> registry;
  return registry;
}
String Key(const String& Name) { return Name.toUpper(); }
}  // namespace

void RegisterClass(const String& Name, const String& ParentName, const TComponentFactory& Factory,
                   const QMetaObject* Meta) {
  TClassInfo info{Name, ParentName, Meta, Factory};
  Registry()[Key(Name)] = std::move(info);
}

void UnRegisterClass(const String& Name) { Registry().erase(Key(Name)); }

const TClassInfo* GetClass(const String& Name) {
  auto it = Registry().find(Key(Name));
  return it == Registry().end() ? nullptr : &it->second;
}

const TClassInfo& FindClass(const String& Name) {
  const TClassInfo* info = GetClass(Name);
  if (info == nullptr) throw EClassNotFound(QStringLiteral("Class %1 not found").arg(Name));
  return *info;
}

bool InheritsFrom(const String& ClassName, const String& AncestorName) {
  String name = ClassName;
  // The chain of registered parents; a bound keeps a cyclic registration from looping.
  for (int guard = 0; guard < 256 && !name.isEmpty(); ++guard) {
    if (name.compare(AncestorName, Qt::CaseInsensitive) == 0) return true;
    const TClassInfo* info = GetClass(name);
    if (info == nullptr) return false;
    if (info->Meta != nullptr) {
      for (const QMetaObject* m = info->Meta; m != nullptr; m = m->superClass())
        if (String::fromLatin1(m->className()).compare(AncestorName, Qt::CaseInsensitive) == 0) return true;
    }
    name = info->ParentName;
  }
  return false;
}

bool InheritsFrom(const TPersistent* Object, const String& AncestorName) {
  if (Object == nullptr) return false;
  for (const QMetaObject* m = Object->MetaObject(); m != nullptr; m = m->superClass())
    if (String::fromLatin1(m->className()).compare(AncestorName, Qt::CaseInsensitive) == 0) return true;
  return InheritsFrom(Object->ClassName(), AncestorName);
}

TComponent* CreateComponent(const String& ClassName, TComponent* Owner) {
  const TClassInfo& info = FindClass(ClassName);
  if (!info.Create) throw EComponentError(QStringLiteral("Class %1 cannot be created by name").arg(info.Name));
  return info.Create(Owner);
}
