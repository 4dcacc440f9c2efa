// PropFilerEh: the interceptor registry, the form placement interceptor, and the writer and
// reader of path-addressed properties.
#include "grid/base/PropFilerEh.h"

#include "classes/Collection.h"
#include "classes/PropertyRegistry.h"
#include "classes/Streams.h"
#include "system/Exceptions.h"
#include "system/Format.h"
#include "system/ScopeGuard.h"

#include <algorithm>
#include <cmath>

using namespace PropFilerEhConsts;

// When true, FailProperty throws EPropertyReadErrorEh after it records the message. When false,
// the failure is only added to FSkipped and reading goes on with the next property.
bool IsRaiseReadErrorEh = false;

namespace {
// A property's read error as raised with IsRaiseReadErrorEh: it names the property already.
STATION_DECLARE_EXCEPTION(EPropertyReadErrorEh, EReadError, "")
}  // namespace

// ---------------------------------------------------------------------------------------------
// Registry

namespace {

// One registration pairs a target class's meta-object with the factory that makes its interceptor.
struct TInterceptorRegistration {
  const QMetaObject* Target;
  TStoragePropertyInterceptorClass Interceptor;
};

// A function-local static, so the list exists before any namespace-scope initializer such as
// kGRegistered registers into it, whatever the order in which translation units initialise.
std::vector<TInterceptorRegistration>& Registrations() {
  static std::vector<TInterceptorRegistration> list;
  return list;
}

}  // namespace

// Any earlier registration for the same target class is removed first, so each class has at most
// one entry and the last registration wins.
void RegisterReadPropertyInterceptor(const QMetaObject* targetClass,
                                     TStoragePropertyInterceptorClass interceptorClass) {
  auto& list = Registrations();
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const TInterceptorRegistration& r) { return r.Target == targetClass; }),
             list.end());
  list.push_back({targetClass, interceptorClass});
}

// An entry is removed only when both the class and the factory match, so a different interceptor
// registered later for that class stays.
void UnregisterReadPropertyInterceptor(const QMetaObject* targetClass,
                                       TStoragePropertyInterceptorClass interceptorClass) {
  auto& list = Registrations();
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const TInterceptorRegistration& r) {
                              return r.Target == targetClass && r.Interceptor == interceptorClass;
                            }),
             list.end());
}

// For each registration, the target's class chain is walked upward while the steps are counted.
// Classes are matched by case-insensitive class name, not by meta-object pointer. The nearest
// match wins. For a target TMyForm -> TForm -> TCustomForm, a TCustomForm registration is found at
// distance 2. On a tie the earlier registration is kept, because the comparison is strict. The
// result is nullptr when nothing matches.
TStoragePropertyInterceptorClass GetInterceptorForTarget(const QMetaObject* targetClass) {
  TStoragePropertyInterceptorClass best = nullptr;
  int bestDistance = -1;
  for (const TInterceptorRegistration& r : Registrations()) {
    const String name = String::fromLatin1(r.Target->className());
    int distance = 0;
    for (const QMetaObject* m = targetClass; m; m = m->superClass(), distance++) {
      if (name.compare(String::fromLatin1(m->className()), Qt::CaseInsensitive) != 0) continue;
      if (bestDistance < 0 || distance < bestDistance) {
        best = r.Interceptor;
        bestDistance = distance;
      }
      // Only the first match in this chain counts, since any further ancestor lies at a greater
      // distance.
      break;
    }
  }
  return best;
}

// ---------------------------------------------------------------------------------------------
// Children and paths

void GetComponentChildListEh(TComponent* component, TComponent* root, TStrings* list, bool byOwner) {
  list->Clear();
  TComponent* childRoot = root;
  // With byOwner, the children are gathered relative to the component's owner rather than the
  // root, except when the component is the root itself.
  if (byOwner && component != root) childRoot = component->GetOwner();
  component->GetChildren([list](TComponent* child) { list->AddObject(child->GetName(), child); }, childRoot);
}

// A case-insensitive linear search of the child list; the first name that matches wins.
TComponent* FindChildComponent(TComponent* component, TComponent* root, const String& name, bool byOwner) {
  TStringList list;
  GetComponentChildListEh(component, root, &list, byOwner);
  for (int i = 0; i < list.GetCount(); i++)
    if (list.Strings(i).compare(name, Qt::CaseInsensitive) == 0) return static_cast<TComponent*>(list.Objects(i));
  // A component owned by the root that is not one of its streamed children.
  return component == root ? root->FindComponent(name) : nullptr;
}

// Returns the text before the first dot, or the whole path when it has no dot: "Font.Size" gives
// "Font" and "Color" gives "Color".
String GetNextPointSeparatedToken(const String& path) {
  const int dot = path.indexOf(QLatin1Char('.'));
  return dot < 0 ? path : path.left(dot);
}

// ---------------------------------------------------------------------------------------------
// Form placement

TFormStoragePropertyInterceptor::TFormStoragePropertyInterceptor(TPersistent* target)
    : TStoragePropertyInterceptor(target) {
  // When the target is not a form, the fields keep their initial values and serve only as storage
  // for values that are read.
  TCustomForm* form = GetForm();
  if (!form) return;
  const TRect r = NormalPlacement();
  FLeft = r.Left;
  FTop = r.Top;
  FWidth = r.Right - r.Left;
  FHeight = r.Bottom - r.Top;
  // The resolution is kept so that Readed can scale the stored geometry to the screen's
  // resolution.
  FPixelsPerInch = form->GetPixelsPerInch();
  FWindowState = form->GetWindowState();
  FActiveControl = form->GetActiveControl();
}

TCustomForm* TFormStoragePropertyInterceptor::GetForm() const { return dynamic_cast<TCustomForm*>(GetTarget()); }

TRect TFormStoragePropertyInterceptor::NormalPlacement() const {
  // The platform keeps a form's bounds as its normal placement also while it is maximised.
  TCustomForm* form = GetForm();
  return TRect(form->GetLeft(), form->GetTop(), form->GetLeft() + form->GetWidth(), form->GetTop() + form->GetHeight());
}

// When there is a form, the getters report its live placement, which is what gets written.
// Otherwise they return the values the setters stored.
int TFormStoragePropertyInterceptor::GetLeft() const { return GetForm() ? NormalPlacement().Left : FLeft; }
int TFormStoragePropertyInterceptor::GetTop() const { return GetForm() ? NormalPlacement().Top : FTop; }
int TFormStoragePropertyInterceptor::GetWidth() const {
  return GetForm() ? NormalPlacement().Right - NormalPlacement().Left : FWidth;
}
int TFormStoragePropertyInterceptor::GetHeight() const {
  return GetForm() ? NormalPlacement().Bottom - NormalPlacement().Top : FHeight;
}

// A stored placement is a window's: kept in the range a window may have.
void TFormStoragePropertyInterceptor::SetLeft(int value) {
  // FPositionRead records that a position came from storage; Readed uses it to turn off centring.
  FLeft = ClampControlPos(value);
  FPositionRead = true;
}

void TFormStoragePropertyInterceptor::SetTop(int value) {
  FTop = ClampControlPos(value);
  FPositionRead = true;
}

// Runs after every property of the component has been read, and applies the stored placement in
// one step. Values are scaled by screen PPI over stored PPI. For example, FLeft 200 stored at 96
// on a 144 screen gives 200*144/96 = 300, which is then clamped.
void TFormStoragePropertyInterceptor::Readed() {
  TCustomForm* form = GetForm();
  if (!form) return;
  const int screenPpi = ScreenPixelsPerInch;
  // A stored resolution of 0 or less says nothing: the values are taken at the screen's.
  const int storedPpi = FPixelsPerInch > 0 ? FPixelsPerInch : screenPpi;
  auto scale = [&](int v) { return std::llround(static_cast<double>(v) * screenPpi / storedPpi); };
  const int left = ClampControlPos(scale(FLeft));
  const int top = ClampControlPos(scale(FTop));
  const int width = ClampControlSize(scale(FWidth));
  const int height = ClampControlSize(scale(FHeight));
  // The bounds are set before the window state is restored.
  form->SetBounds(left, top, width, height);
  form->SetWindowState(FWindowState);
  if (FActiveControl) form->SetActiveControl(FActiveControl);
  // A stored position would be overridden by screen or desktop centring, so at run time a centred
  // form is switched to poDesigned. At design time the Position property is left alone.
  if (FPositionRead && !form->InState(csDesigning) &&
      (form->GetPosition() == poScreenCenter || form->GetPosition() == poDesktopCenter))
    form->SetPosition(poDesigned);
}

void RegisterPropFilerEhInterceptors() {
  // Registered for TCustomForm only; descendant forms reach this interceptor through the
  // class-chain walk in GetInterceptorForTarget.
  RegisterReadPropertyInterceptor(&TCustomForm::staticMetaObject, &MakeInterceptorEh<TFormStoragePropertyInterceptor>);
}

namespace {
// Runs the registration while the module initialises; the writer's constructor refers to it.
const bool kGRegistered = (RegisterPropFilerEhInterceptors(), true);
}  // namespace

// ---------------------------------------------------------------------------------------------
// Writer

TPropWriterEh::TPropWriterEh(TStream* stream, int bufSize) : TWriter(stream, bufSize) { (void)kGRegistered; }

TPropWriterEh::~TPropWriterEh() = default;

// While FCollecting is set, a defined property is only recorded, with its writer, so that
// SaveObjectProperyValue and BuildPropsList can find it by name without writing anything.
// Otherwise the call passes through to the base writer.
void TPropWriterEh::DefineProperty(const String& name, const TReaderProc& readData, const TWriterProc& writeData,
                                   bool hasData) {
  if (FCollecting) {
    FDefined.push_back({name, writeData, nullptr, hasData});
    return;
  }
  TWriter::DefineProperty(name, readData, writeData, hasData);
}

// The binary counterpart of DefineProperty, with the same collecting rule.
void TPropWriterEh::DefineBinaryProperty(const String& name, const TStreamProc& readData, const TStreamProc& writeData,
                                         bool hasData) {
  if (FCollecting) {
    FDefined.push_back({name, nullptr, writeData, hasData});
    return;
  }
  TWriter::DefineBinaryProperty(name, readData, writeData, hasData);
}

// One interceptor per object is made lazily and cached in FInterceptors until WriteOwnerProperties
// ends. It is used only when it asks to intercept and has a readable property of that name;
// nullptr makes the caller write the object's own property.
TPersistent* TPropWriterEh::InterceptorFor(TPersistent* object, const String& propName) {
  TStoragePropertyInterceptorClass make = GetInterceptorForTarget(object->MetaObject());
  if (!make) return nullptr;
  auto& slot = FInterceptors[object];
  if (!slot) slot.reset(make(object));
  if (!slot->NeedIntercept()) return nullptr;
  auto info = GetPropInfo(slot.get(), propName);
  return info && info->Readable() ? slot.get() : nullptr;
}

// The dotted path is resolved one token at a time. A token is either a collection selector, a
// published property (recursed into when more of the path remains), or a property the object
// defines for the filer. FPropPath grows by one prefix per level and is restored by Finally, even
// when an exception is thrown.
void TPropWriterEh::SaveObjectProperyValue(TPersistent* object, const String& propPath, const String& fullPath) {
  if (propPath.isEmpty()) throw Exception(QString::fromLatin1(SPropertyNameIsEmpty));
  const String token = GetNextPointSeparatedToken(propPath);
  // For "Font.Size" the token is "Font" and the rest is "Size"; for a path with no dot the rest is
  // empty.
  const String rest = token.size() < propPath.size() ? propPath.mid(token.size() + 1) : String();
  if (token == QLatin1String("<ForAllItems>") || token.startsWith(QLatin1String("<Item"))) {
    auto* collection = dynamic_cast<TCollection*>(object);
    if (!collection) throw Exception(QString::fromLatin1(SNotCollection));
    int from = 0;
    int to = collection->GetCount() - 1;
    if (token != QLatin1String("<ForAllItems>")) {
      bool ok = false;
      // For "<Item3>", mid(5, size-6) takes the text between "<Item" and ">", so from = to = 3. An
      // index that is not a number or is out of range throws.
      from = to = token.mid(5, token.size() - 6).trimmed().toInt(&ok);
      if (!ok || from < 0 || from >= collection->GetCount())
        throw Exception(QString::fromLatin1(SInvalidPropertyName) + token);
    }
    // "<ForAllItems>" covers 0 to count-1, so an empty collection writes nothing.
    for (int i = from; i <= to; i++) {
      const String saved = FPropPath;
      auto restore = Finally([&] { FPropPath = saved; });
      // Written names carry the prefix "__Item<i>.", which OpenCollectionItem on the reading side
      // parses back into an index.
      FPropPath += QStringLiteral("__Item%1.").arg(i);
      // With nothing left of the path, every property of the item is written.
      if (rest.isEmpty())
        WriteAllProperties(collection->Items(i));
      else
        SaveObjectProperyValue(collection->Items(i), rest, fullPath);
    }
    return;
  }
  TPersistent* target = InterceptorFor(object, token);
  if (!target) target = object;
  if (auto info = GetPropInfo(target, token);
      info && info->Kind != TPropKind::Unknown && info->Kind != TPropKind::Event) {
    if (!rest.isEmpty()) {
      // A property in the middle of the path must hold an object; a null value throws.
      TPersistent* inner = PointerFromVariant(ReadRaw(target, info->Meta));
      if (!inner) throw Exception(QString::fromLatin1(SInvalidPropertyPath));
      const String saved = FPropPath;
      auto restore = Finally([&] { FPropPath = saved; });
      FPropPath += info->Name + QLatin1Char('.');
      SaveObjectProperyValue(inner, rest, fullPath);
      return;
    }
    WriteProperty(target, info->Meta);
    return;
  }
  // A property the object defines for the filer itself.
  FDefined.clear();
  FCollecting = true;
  {
    // Finally resets FCollecting even when DefineProperties throws, so later definitions are
    // written normally.
    auto stop = Finally([this] { FCollecting = false; });
    object->CallDefineProperties(this);
  }
  for (const TDefinedEh& d : FDefined) {
    if (d.Name.compare(token, Qt::CaseInsensitive) != 0) continue;
    if (d.Write)
      TWriter::DefineProperty(d.Name, nullptr, d.Write, d.HasData);
    else
      TWriter::DefineBinaryProperty(d.Name, nullptr, d.WriteBinary, d.HasData);
    return;
  }
  throw Exception(QString::fromLatin1(SInvalidPropertyName) + token);
}

void TPropWriterEh::WriteAllProperties(TPersistent* object) { WriteProperties(object); }

// Closes the child list of the deepest open record and drops that record from FChain.
void TPropWriterEh::CloseDeepest() {
  WriteListEnd();  // the deepest open record's child list
  FChain.pop_back();
}

// Writes the signature, then the root's class and name, then the root's own properties from
// entries that start with "<P>.". Children come after. Entries such as "A.B.<P>.Font.Size" name a
// component path and a property path. FChain holds the component records open at each depth, so
// consecutive entries that share a path prefix write into the same records. A component whose
// entries are not adjacent gets a second record.
void TPropWriterEh::WriteOwnerProperties(TComponent* root, TStrings* propList) {
  SetRoot(root);
  FChain.clear();
  FInterceptors.clear();
  auto freeInterceptors = Finally([this] { FInterceptors.clear(); });
  WriteSignature();
  WriteStr(root->ClassName());
  WriteStr(root->GetName());
  const String ownMark = QStringLiteral("<P>.");
  for (int i = 0; i < propList->GetCount(); i++) {
    const String entry = propList->Strings(i);
    // Every entry must contain a dot; an entry such as "Color" throws.
    if (!entry.contains(QLatin1Char('.'))) throw Exception(QString::fromLatin1(SComponentNameIsEmpty));
    if (entry.startsWith(ownMark)) SaveObjectProperyValue(root, entry.mid(ownMark.size()), entry);
  }
  // Lets the caller add root properties while the root's property list is still open.
  if (OnWriteOwnerProps) OnWriteOwnerProps(this);
  WriteListEnd();
  for (int i = 0; i < propList->GetCount(); i++) {
    const String entry = propList->Strings(i);
    if (entry.startsWith(ownMark)) continue;
    // ".<P>." separates the component path from the property path. An entry without it only opens
    // the records along its path.
    const int mark = entry.indexOf(QLatin1String(".<P>."));
    const QStringList names = (mark < 0 ? entry : entry.left(mark)).split(QLatin1Char('.'));
    TComponent* parent = root;
    bool found = true;
    for (int d = 1; d <= names.size(); d++) {
      const String name = names[d - 1];
      if (name.isEmpty()) throw Exception(QString::fromLatin1(SComponentNameIsEmpty));
      // When a name is not found, the whole entry is passed over. Records already opened for
      // earlier names in it stay open.
      TComponent* child = FindChildComponent(parent, root, name, true);
      if (!child) {
        found = false;
        break;
      }
      bool propertiesClosed = false;
      // An open record at this depth with a different name is replaced: its property list is
      // ended, and every record at depth d or deeper is closed.
      if (static_cast<int>(FChain.size()) >= d && FChain[d - 1]->GetName().compare(name, Qt::CaseInsensitive) != 0) {
        WriteListEnd();  // the deepest open record's properties
        while (static_cast<int>(FChain.size()) >= d) CloseDeepest();
        propertiesClosed = true;
      }
      if (static_cast<int>(FChain.size()) < d) {
        // A child record opens once its parent's own properties are complete.
        if (!FChain.empty() && !propertiesClosed) WriteListEnd();
        WriteStr(child->ClassName());
        WriteStr(child->GetName());
        FChain.push_back(child);
      }
      parent = child;
    }
    if (!found || mark < 0) continue;
    // mark + 5 skips the five characters of ".<P>.".
    SaveObjectProperyValue(FChain.back(), entry.mid(mark + 5), entry);
  }
  // With records still open, this ends the deepest record's property list; the loop then ends each
  // open record's child list, deepest first.
  WriteListEnd();
  while (!FChain.empty()) CloseDeepest();
  WriteListEnd();
}

// Lists the property paths of an object. Events and unknown kinds are skipped. An object or
// collection value that is not a component is expanded into "Name.sub" paths, and a collection is
// also listed under its own name. Component references are listed plain. Properties the object
// defines for the filer come last.
void TPropWriterEh::BuildPropsList(TPersistent* object, TStrings* list) {
  for (const TPropInfo& info : GetPropList(object)) {
    if (info.Kind == TPropKind::Event || info.Kind == TPropKind::Unknown) continue;
    if (info.Kind == TPropKind::Object || info.Kind == TPropKind::Collection) {
      TPersistent* inner = PointerFromVariant(ReadRaw(object, info.Meta));
      if (inner && !dynamic_cast<TComponent*>(inner)) {
        if (info.Kind == TPropKind::Collection) list->Add(info.Name);
        TStringList innerList;
        BuildPropsList(inner, &innerList);
        for (int i = 0; i < innerList.GetCount(); i++) list->Add(info.Name + QLatin1Char('.') + innerList.Strings(i));
        continue;
      }
    }
    list->Add(info.Name);
  }
  // The same collecting pass as in SaveObjectProperyValue: only names are gathered and nothing is
  // written.
  FDefined.clear();
  FCollecting = true;
  {
    auto stop = Finally([this] { FCollecting = false; });
    object->CallDefineProperties(this);
  }
  for (const TDefinedEh& d : FDefined) list->Add(d.Name);
}

// ---------------------------------------------------------------------------------------------
// Reader

TPropReaderEh::TPropReaderEh(TStream* stream, int bufSize) : TReader(stream, bufSize) {}

TPropReaderEh::~TPropReaderEh() = default;

// The root is given by the caller; every record below it is matched to a component by name.
void TPropReaderEh::ReadOwnerProperties(TComponent* root) {
  ReadSignature();
  SetRoot(root);
  SetOwner(root);
  FParentComponent = nullptr;
  ReadComponent(root);
}

void TPropReaderEh::ReadComponent(TComponent* component) {
  // The stored class name is read and discarded.
  ReadStr();  // the class name: the component is found by name
  const String name = ReadStr();
  std::unique_ptr<TComponent> throwAway;
  // A child record, which is called with null, is looked up by name among the children of the last
  // component read.
  if (!component && FParentComponent) component = FindChildComponent(FParentComponent, GetRoot(), name, true);
  if (!component) {
    // Its properties are read into nothing and its children still searched.
    throwAway = std::make_unique<TComponent>(nullptr);
    throwAway->SetName(name);
    component = throwAway.get();
  }
  TComponent* savedCurrent = FCurrentComponent;
  TComponent* savedParent = FParentComponent;
  // Restored on every exit, exceptions included, so a nested call never leaves the reader pointing
  // at a child.
  auto restore = Finally([&] {
    FCurrentComponent = savedCurrent;
    FParentComponent = savedParent;
  });
  FCurrentComponent = component;
  // Opened collections and interceptors belong to one record and are cleared before its properties
  // are read.
  FOpenCollections.clear();
  FInterceptors.clear();
  while (!EndOfList()) ReadProperty(component);
  ReadListEnd();
  // Each collection that __Item tokens opened gets one EndUpdate, after all of this record's
  // properties have been read.
  for (TCollection* c : FOpenCollections) c->EndUpdate();
  FOpenCollections.clear();
  // Each interceptor gets Readed, in reverse order of creation, and the interceptors are then
  // freed before the children are read.
  for (auto it = FInterceptors.rbegin(); it != FInterceptors.rend(); ++it) it->second->Readed();
  FInterceptors.clear();
  // The children of a temporary component are looked up under the last real component.
  FParentComponent = throwAway ? savedParent : component;
  while (!EndOfList()) ReadComponent(nullptr);
  ReadListEnd();
}

// Each property is stored as a dotted path string followed by its value. All tokens but the last
// are resolved to a target object; the last names the property.
void TPropReaderEh::ReadProperty(TPersistent* object) {
  const String path = ReadStr();
  FPropName = path;
  const QStringList parts = path.split(QLatin1Char('.'));
  TPersistent* target = ResolvePropertyPath(object, parts, path);
  if (!target) return;
  const String last = parts.last();
  // The start of the value is kept so that a failure part-way through can rewind and skip the
  // whole value.
  const std::int64_t valueAt = Position();
  try {
    // False means that no reader claimed the name, which is reported as an unknown property.
    if (ReadPathLeaf(target, last, path)) return;
  } catch (const EPropertyReadErrorEh&) {
    // Rethrown unchanged so that a nested failure is not recorded a second time under this path.
    throw;  // a nested property's error, already named
  } catch (const Exception& e) {
    // The value may be partly read: it is skipped whole from its start, so that reading goes
    // on with the next property.
    GetStream()->SetPosition(valueAt);
    FailProperty(path, e.GetMessage());
    return;
  }
  FailProperty(path, Format(SUnknownPropertyName, {last}));
}

// SkipValue consumes the value at the current position, so the stream must be at the start of the
// value, which is why ReadProperty rewinds first. The message names the component by its name, or
// by its class name when it has none.
void TPropReaderEh::FailProperty(const String& path, const String& reason) {
  SkipValue();
  const String owner = FCurrentComponent && !FCurrentComponent->GetName().isEmpty()
                           ? FCurrentComponent->GetName()
                           : (FCurrentComponent ? FCurrentComponent->ClassName() : String());
  const String message = QString::fromLatin1(SErrorReading).arg(owner, QStringLiteral("."), path, reason);
  FSkipped << message;
  if (IsRaiseReadErrorEh) throw EPropertyReadErrorEh(message);
}

// For "Columns.__Item2.Title.Caption", Columns gives the collection, __Item2 gives item 2, and
// Title gives its object, which is returned; "Caption" is left for the leaf. Any failure reports
// the property and returns null.
TPersistent* TPropReaderEh::ResolvePropertyPath(TPersistent* object, const QStringList& parts, const String& path) {
  TPersistent* target = object;
  for (int i = 0; i + 1 < parts.size(); i++) {
    const String token = parts[i];
    if (token.startsWith(QLatin1String("__Item"))) {
      target = OpenCollectionItem(target, token);
      if (!target) {
        FailProperty(path, QString::fromLatin1(SInvalidPropertyPath));
        return nullptr;
      }
      continue;
    }
    auto info = GetPropInfo(target, token);
    if (!info) {
      FailProperty(path, Format(SUnknownPropertyName, {token}));
      return nullptr;
    }
    target = PointerFromVariant(ReadRaw(target, info->Meta));
    if (!target) {
      FailProperty(path, QString::fromLatin1(SInvalidPropertyPath));
      return nullptr;
    }
  }
  return target;
}

TPersistent* TPropReaderEh::OpenCollectionItem(TPersistent* target, const String& token) {
  auto* collection = dynamic_cast<TCollection*>(target);
  bool ok = false;
  // mid(6) skips "__Item", leaving the index digits.
  const int index = token.mid(6).toInt(&ok);
  if (!collection || !ok || index < 0 || index >= collection->GetCount()) return nullptr;
  // The collection stays in an update until its component has been read.
  if (std::find(FOpenCollections.begin(), FOpenCollections.end(), collection) == FOpenCollections.end()) {
    collection->BeginUpdate();
    FOpenCollections.push_back(collection);
  }
  return collection->Items(index);
}

// The readers are tried in order: an interceptor, then the owner callback (only for the component
// itself), then a published property, then a property the object defines for the filer.
bool TPropReaderEh::ReadPathLeaf(TPersistent* target, const String& name, const String& path) {
  if (ReadInterceptedProperty(target, name)) return true;
  if (target == FCurrentComponent && OnReadOwnerProp) {
    bool processed = false;
    OnReadOwnerProp(this, name, processed);
    if (processed) return true;
  }
  if (auto info = GetPropInfo(target, name); info && info->Kind != TPropKind::Unknown) {
    if (info->Kind == TPropKind::Event) {
      FailProperty(path, QStringLiteral("Unexpected Kind of Method: \"tkMethod\""));
      return true;
    }
    // Read-only object and collection properties are still read; any other read-only property is
    // reported.
    if (!info->Writable() && info->Kind != TPropKind::Collection && info->Kind != TPropKind::Object) {
      FailProperty(path, QString::fromLatin1(SReadOnlyProperty));
      return true;
    }
    // A set is checked by ReadSet and assigned as bracketed text.
    if (info->Kind == TPropKind::Set)
      SetPropInfoValue(target, *info, Variant(ReadSet(info->Meta)));
    else
      ReadPropValue(target, info->Meta);
    return true;
  }
  return ReadDefinedProperty(target, name);
}

// Member names are read until an empty one. Each must be a registered member of the set, compared
// case-insensitively; otherwise an exception is thrown, which ReadProperty catches before it
// rewinds and reports. For example, goEditing and goTabs give "[goEditing,goTabs]", and no names
// give "[]".
String TPropReaderEh::ReadSet(const QMetaProperty& prop) {
  CheckValue(vaSet);
  QStringList names;
  for (String name = ReadStr(); !name.isEmpty(); name = ReadStr()) names << name;
  const QStringList* members = SetNamesOf(prop);
  for (const String& name : names) {
    const bool known = members && std::any_of(members->begin(), members->end(), [&](const String& m) {
                         return m.compare(name, Qt::CaseInsensitive) == 0;
                       });
    if (!known) throw Exception(QString::fromLatin1(SInvalidPropertyValue));
  }
  return QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']');
}

// An interceptor is created the first time a target's property is read, even when it then
// declines. It is kept so that Readed runs for it. The result is false when no interceptor is
// registered, when it has no writable property of that name, or when it does not ask to intercept.
bool TPropReaderEh::ReadInterceptedProperty(TPersistent* target, const String& name) {
  const TStoragePropertyInterceptorClass make = GetInterceptorForTarget(target->MetaObject());
  if (!make) return false;
  TStoragePropertyInterceptor* interceptor = nullptr;
  for (auto& entry : FInterceptors)
    if (entry.first == target) interceptor = entry.second.get();
  if (!interceptor) {
    FInterceptors.emplace_back(target, std::unique_ptr<TStoragePropertyInterceptor>(make(target)));
    interceptor = FInterceptors.back().second.get();
  }
  auto info = GetPropInfo(interceptor, name);
  if (!info || !info->Writable() || !interceptor->NeedIntercept()) return false;
  ReadPropValue(interceptor, info->Meta);
  return true;
}
