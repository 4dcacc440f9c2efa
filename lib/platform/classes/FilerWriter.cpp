// TWriter: writing component trees to the binary component stream. Only stored values that
// differ from their defaults are written; nested objects add "Prop." to their names; events
// bound to the root's methods are written as the methods' names.
#include "classes/Collection.h"
#include "classes/Component.h"
#include "classes/Filer.h"
#include "classes/PropertyRegistry.h"
#include "classes/Streams.h"
#include "system/Exceptions.h"

void TWriter::DefineProperty(const String& Name, const TReaderProc&, const TWriterProc& WriteData, bool HasData) {
  if (!HasData || !WriteData) return;
  WritePropName(Name);
  WriteData(this);
}

void TWriter::DefineBinaryProperty(const String& Name, const TStreamProc&, const TStreamProc& WriteData,
                                   bool HasData) {
  if (!HasData || !WriteData) return;
  TMemoryStream data;
  WriteData(&data);
  WritePropName(Name);
  WriteBinary(data.ToByteArray());
}

void TWriter::WritePropName(const String& Name) { WriteStr(propPath_ + Name); }

void TWriter::WriteCollection(TCollection* Collection) {
  WriteValue(vaCollection);
  const String saved = propPath_;
  for (int i = 0; i < Collection->Count(); ++i) {
    WriteListBegin();
    propPath_.clear();
    WriteProperties(Collection->Items(i));
    propPath_ = saved;
    WriteListEnd();
  }
  WriteListEnd();
}

namespace {
// The name under which a component reference is written, relative to the root.
String ReferenceName(TComponent* Root, TComponent* Target) {
  if (Target == Root) return QStringLiteral("Owner");
  if (Target->GetName().isEmpty()) return String();
  TComponent* owner = Target->GetOwner();
  if (owner == Root) return Target->GetName();
  if (owner != nullptr && !owner->GetName().isEmpty()) {
    String ownerName = ReferenceName(Root, owner);
    if (ownerName == QLatin1String("Owner")) return Target->GetName();
    if (!ownerName.isEmpty()) return ownerName + QLatin1Char('.') + Target->GetName();
  }
  return Target->GetName() + QStringLiteral(".Owner");
}
}  // namespace

void TWriter::WriteProperty(TPersistent* Instance, const QMetaProperty& Prop) {
  const String name = String::fromLatin1(Prop.name());
  TPropInfo info{name, PropKindOf(Prop), Prop};
  if (!Prop.isReadable() || !IsStoredProp(Instance, info)) return;
  const QVariant value = ReadRaw(Instance, Prop);
  switch (info.Kind) {
    case TPropKind::Object: {
      TPersistent* obj = PointerFromVariant(value);
      if (obj == nullptr) return;
      const String saved = propPath_;
      propPath_ += name + QLatin1Char('.');
      WriteProperties(obj);
      propPath_ = saved;
      return;
    }
    case TPropKind::Collection: {
      auto* coll = dynamic_cast<TCollection*>(PointerFromVariant(value));
      if (coll == nullptr || coll->Count() == 0) return;
      WritePropName(name);
      WriteCollection(coll);
      return;
    }
    case TPropKind::Component: {
      auto* target = dynamic_cast<TComponent*>(PointerFromVariant(value));
      if (target == nullptr) return;
      String ref = ReferenceName(root_, target);
      if (ref.isEmpty()) return;
      WritePropName(name);
      WriteIdent(ref);
      return;
    }
    case TPropKind::Event: {
      // Only a handler bound to a method of the root has a name to write; one assigned from
      // code (or none) leaves the line out, as there is nothing the reader could bind again.
      if (!Prop.isWritable()) return;
      const String handler = EventHandlerName(Instance, info, root_);
      if (handler.isEmpty()) return;
      WritePropName(name);
      WriteIdent(handler);
      return;
    }
    case TPropKind::Unknown: return;
    default: break;
  }
  if (!Prop.isWritable() || IsDefaultPropValue(Instance, info)) return;
  WritePropName(name);
  switch (info.Kind) {
    case TPropKind::Integer: {
      String ident;
      if (IntPropToIdent(Instance->MetaObject(), Prop, value.toInt(), ident))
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
      if (!EnumNameOf(Prop, EnumToInt(value), ident))
        throw EWriteError(QStringLiteral("Stream write error: %1 has no name for value %2").arg(name).arg(EnumToInt(value)));
      WriteIdent(ident);
      return;
    }
    case TPropKind::Set: {
      WriteValue(vaSet);
      const QStringList* names = SetNamesOf(Prop);
      const std::uint64_t mask = SetMaskOf(Prop, value);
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

void TWriter::WriteDefined(TPersistent* Instance) { Instance->CallDefineProperties(this); }

void TWriter::WriteProperties(TPersistent* Instance) {
  const QMetaObject* m = Instance->MetaObject();
  for (int i = 0; i < m->propertyCount(); ++i) WriteProperty(Instance, m->property(i));
  WriteDefined(Instance);
}

void TWriter::WriteData(TComponent* Instance) {
  WriteProperties(Instance);
  WriteListEnd();
  Instance->GetChildren([this](TComponent* Child) { WriteComponent(Child); }, root_);
  WriteListEnd();
}

void TWriter::WriteComponent(TComponent* Component) {
  const bool wasWriting = Component->InState(csWriting);
  Component->IncludeState(csWriting);
  try {
    WriteStr(Component->ClassName());
    WriteStr(Component->GetName());
    Component->WriteState(this);
  } catch (...) {
    if (!wasWriting) Component->ExcludeState(csWriting);
    throw;
  }
  if (!wasWriting) Component->ExcludeState(csWriting);
}

void TWriter::WriteRootComponent(TComponent* Root) { WriteDescendent(Root, nullptr); }

void TWriter::WriteDescendent(TComponent* Root, TComponent*) {
  root_ = Root;
  WriteSignature();
  WriteComponent(Root);
}
