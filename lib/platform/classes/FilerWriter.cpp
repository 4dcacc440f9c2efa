// TWriter: writing component trees to the binary component stream. Only stored values that
// differ from their defaults are written; nested objects add "Prop." to their names; events
// bound to the root's methods are written as the methods' names.
#include "classes/Filer.h"

#include "classes/Collection.h"
#include "classes/Component.h"
#include "classes/PropertyRegistry.h"
#include "classes/Streams.h"
#include "system/Exceptions.h"
#include "system/ScopeGuard.h"

void TWriter::DefineProperty(const String& name, const TReaderProc&, const TWriterProc& writeData, bool hasData) {
  // The reader procedure is not used here. With no data or no writer callback nothing is written,
  // not even the name, so a missing entry stands for the default.
  if (!hasData || !writeData) return;
  WritePropName(name);
  writeData(this);
}

void TWriter::DefineBinaryProperty(const String& name, const TStreamProc&, const TStreamProc& writeData,
                                   bool hasData) {
  if (!hasData || !writeData) return;
  // The data is collected in a memory stream first, so its size is known before the name, the
  // vaBinary tag and the 4-byte length are written.
  TMemoryStream data;
  writeData(&data);
  WritePropName(name);
  WriteBinary(data.ToByteArray());
}

// FPropPath holds the "Prop." prefixes of the enclosing objects: with the path "Font.", the name
// "Size" is written as "Font.Size".
void TWriter::WritePropName(const String& name) { WriteStr(FPropPath + name); }

void TWriter::WriteCollection(TCollection* collection) {
  WriteValue(vaCollection);
  const String saved = FPropPath;
  // Each item is one list of its properties. The path is cleared for the item so that names inside
  // it stay relative, and restored afterwards. The final WriteListEnd closes the collection
  // itself.
  for (int i = 0; i < collection->GetCount(); ++i) {
    WriteListBegin();
    FPropPath.clear();
    WriteProperties(collection->Items(i));
    FPropPath = saved;
    WriteListEnd();
  }
  WriteListEnd();
}

namespace {
// The name under which a component reference is written, relative to the root.
String ReferenceName(TComponent* root, TComponent* target) {
  // The root itself is written as "Owner". An unnamed target gives an empty name, which the caller
  // skips. A target owned by the root is written by its bare name. Otherwise the owner's own
  // reference is prefixed, so a "dsParam" owned by "DM", which the root owns, becomes
  // "DM.dsParam". If the owner is missing or unnamed, or its reference is empty, the name falls
  // back to "<name>.Owner".
  if (target == root) return QStringLiteral("Owner");
  if (target->GetName().isEmpty()) return String();
  TComponent* owner = target->GetOwner();
  if (owner == root) return target->GetName();
  if (owner != nullptr && !owner->GetName().isEmpty()) {
    String ownerName = ReferenceName(root, owner);
    if (ownerName == QLatin1String("Owner")) return target->GetName();
    if (!ownerName.isEmpty()) return ownerName + QLatin1Char('.') + target->GetName();
  }
  return target->GetName() + QStringLiteral(".Owner");
}
}  // namespace

void TWriter::WriteProperty(TPersistent* instance, const QMetaProperty& prop) {
  const String name = String::fromLatin1(prop.name());
  TPropInfo info{name, PropKindOf(prop), prop};
  // Unreadable or unstored properties are skipped. Object, collection, component and event kinds
  // are handled before the default-value test further down, so a nested object's properties are
  // written whatever that test would say.
  if (!prop.isReadable() || !IsStoredProp(instance, info)) return;
  const QVariant value = ReadRaw(instance, prop);
  switch (info.Kind) {
    case TPropKind::Object: {
      TPersistent* obj = PointerFromVariant(value);
      if (obj == nullptr) return;
      const String saved = FPropPath;
      // Extending the path makes each nested property come out as "Name.Sub"; restoring it
      // afterwards keeps siblings unaffected.
      FPropPath += name + QLatin1Char('.');
      WriteProperties(obj);
      FPropPath = saved;
      return;
    }
    case TPropKind::Collection: {
      auto* coll = dynamic_cast<TCollection*>(PointerFromVariant(value));
      // An empty collection writes nothing at all, not even its name.
      if (coll == nullptr || coll->GetCount() == 0) return;
      WritePropName(name);
      WriteCollection(coll);
      return;
    }
    case TPropKind::Component: {
      auto* target = dynamic_cast<TComponent*>(PointerFromVariant(value));
      if (target == nullptr) return;
      String ref = ReferenceName(FRoot, target);
      if (ref.isEmpty()) return;
      WritePropName(name);
      WriteIdent(ref);
      return;
    }
    case TPropKind::Event: {
      // Only a handler bound to a method of the root has a name to write; one assigned from
      // code (or none) leaves the line out, as there is nothing the reader could bind again.
      if (!prop.isWritable()) return;
      const String handler = EventHandlerName(instance, info, FRoot);
      if (handler.isEmpty()) return;
      WritePropName(name);
      WriteIdent(handler);
      return;
    }
    case TPropKind::Unknown: return;
    default: break;
  }
  // The remaining kinds are skipped when read-only or when they still hold their default value.
  // The name is written only after that check.
  if (!prop.isWritable() || IsDefaultPropValue(instance, info)) return;
  WritePropName(name);
  switch (info.Kind) {
    case TPropKind::Integer: {
      String ident;
      // An integer that maps to an identifier is written as that identifier; any other integer is
      // written as a number.
      if (IntPropToIdent(instance->MetaObject(), prop, value.toInt(), ident))
        WriteIdent(ident);
      else
        WriteInteger(value.toLongLong());
      return;
    }
    case TPropKind::Int64: WriteInteger(value.toLongLong()); return;
    case TPropKind::Float: WriteFloat(value.toDouble()); return;
    case TPropKind::Boolean: WriteBoolean(value.toBool()); return;
    case TPropKind::String:
    case TPropKind::Char: WriteString(value.toString()); return;
    case TPropKind::Enum: {
      String ident;
      // An enum value that has no name throws, rather than being written as a number.
      if (!EnumNameOf(prop, EnumToInt(value), ident))
        throw EWriteError(String::fromUtf8(SWriteNoEnumName).arg(name, String::number(EnumToInt(value))));
      WriteIdent(ident);
      return;
    }
    case TPropKind::Set: {
      // A set is written as vaSet, then the name of each set bit among the first 64 names, then an
      // empty string. With mask 0b101 and names A, B, C the output is "A", "C", "".
      WriteValue(vaSet);
      const QStringList* names = SetNamesOf(prop);
      const std::uint64_t mask = SetMaskOf(prop, value);
      for (int i = 0; names != nullptr && i < names->size() && i < 64; ++i)
        if (mask & (std::uint64_t(1) << i)) WriteStr((*names)[i]);
      WriteStr(String());
      return;
    }
    case TPropKind::Currency: WriteCurrency(value.value<Currency>()); return;
    case TPropKind::DateTime: WriteDate(value.value<TDateTime>()); return;
    case TPropKind::Variant: WriteVariant(value.value<Variant>()); return;
    default: return;
  }
}

void TWriter::WriteDefined(TPersistent* instance) { instance->CallDefineProperties(this); }

void TWriter::WriteProperties(TPersistent* instance) {
  const QMetaObject* m = instance->MetaObject();
  for (int i = 0; i < m->propertyCount(); ++i) {
    // A class that publishes a property again with its own accessors hides the ancestor's
    // (the reader finds the most derived one too); the value is written once.
    if (m->indexOfProperty(m->property(i).name()) != i) continue;
    if (IsUnpublishedProp(m, i)) continue;
    WriteProperty(instance, m->property(i));
  }
  // Defined properties come after all published ones, and they share the same path prefix.
  WriteDefined(instance);
}

void TWriter::WriteData(TComponent* instance) {
  // The layout is properties, an end marker, the children, and a second end marker. The reader and
  // the text converter rely on the first marker to tell where the property list ends.
  WriteProperties(instance);
  WriteListEnd();
  instance->GetChildren([this](TComponent* child) { WriteComponent(child); }, FRoot);
  WriteListEnd();
}

void TWriter::WriteComponent(TComponent* component) {
  // csWriting stays set while the component is written. It is cleared afterwards only if it was
  // clear on entry, so a nested write of the same component does not clear it early; the guard
  // also runs on an exception. The class name and the name are written before the state.
  const bool wasWriting = component->InState(csWriting);
  component->IncludeState(csWriting);
  auto restore = Finally([&] {
    if (!wasWriting) component->ExcludeState(csWriting);
  });
  WriteStr(component->ClassName());
  WriteStr(component->GetName());
  component->WriteState(this);
}


void TWriter::WriteRootComponent(TComponent* root) { WriteDescendent(root, nullptr); }

void TWriter::WriteDescendent(TComponent* root, TComponent*) {
  // The ancestor argument is not used. FRoot must be set before anything is written, since
  // component references and event handler names are resolved against it.
  FRoot = root;
  WriteSignature();
  WriteComponent(root);
}
