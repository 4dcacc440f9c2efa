// PropFilerEh: saving and restoring a chosen set of published properties of a component and of
// its owned children, addressed by dotted paths, in the component-stream format.
//
// TPropWriterEh writes the properties named by a path list ("<P>.Width", "Grid1.<P>.Columns.
// <Item 2>.Width", "Grid1.<P>.Columns.<ForAllItems>"); TPropReaderEh reads such a stream back
// into the component. Storage interceptors stand in for a target object's own properties: a
// form stores its normal placement through TFormStoragePropertyInterceptor rather than its
// current bounds. Interceptor classes are registered per target class; the nearest registered
// ancestor of an object's class wins.
#pragma once

#include "classes/Component.h"
#include "classes/Filer.h"
#include "classes/Strings.h"
#include "grid/base/PropFilerEhConsts.h"
#include "system/SysConst.h"
#include "system/ValueLimits.h"
#include "ui/Forms.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class TCollection;

/// A substitute the filer saves and loads in place of a target object's own properties.
class TStoragePropertyInterceptor : public TPersistent {
  Q_GADGET PUBLISHED_CLASS public : explicit TStoragePropertyInterceptor(TPersistent* target) : FTarget(target) {}
  TPersistent* GetTarget() const { return FTarget; }
  virtual bool NeedIntercept() { return true; }
  // Called after the reader filled the interceptor: it hands the values to its target.
  virtual void Readed() {}

private:
  TPersistent* FTarget;
};

/// The "class of" an interceptor: makes one for a target.
using TStoragePropertyInterceptorClass = TStoragePropertyInterceptor* (*)(TPersistent* target);

template <class T>
TStoragePropertyInterceptor* MakeInterceptorEh(TPersistent* target) {
  return new T(target);
}

/// A form's placement as stored: its normal bounds, pixels per inch, window state and active
/// control.
class TFormStoragePropertyInterceptor : public TStoragePropertyInterceptor {
  Q_GADGET PUBLISHED_CLASS Q_PROPERTY(TWinControl* ActiveControl READ GetActiveControl WRITE SetActiveControl)
      Q_PROPERTY(int Height READ GetHeight WRITE SetHeight) Q_PROPERTY(int Left READ GetLeft WRITE SetLeft)
          Q_PROPERTY(int PixelsPerInch READ GetPixelsPerInch WRITE SetPixelsPerInch)
              Q_PROPERTY(int Top READ GetTop WRITE SetTop) Q_PROPERTY(int Width READ GetWidth WRITE SetWidth)
                  Q_PROPERTY(TWindowState WindowState READ GetWindowState WRITE SetWindowState) public
      : explicit TFormStoragePropertyInterceptor(TPersistent* target);
  TCustomForm* GetForm() const;
  TWinControl* GetActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* value) { FActiveControl = value; }
  int GetLeft() const;
  void SetLeft(int value);
  int GetTop() const;
  void SetTop(int value);
  int GetWidth() const;
  void SetWidth(int value) { FWidth = ClampControlSize(value); }
  int GetHeight() const;
  void SetHeight(int value) { FHeight = ClampControlSize(value); }
  int GetPixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int value) { FPixelsPerInch = value; }
  TWindowState GetWindowState() const { return FWindowState; }
  void SetWindowState(TWindowState value) { FWindowState = value; }
  void Readed() override;

private:
  TRect NormalPlacement() const;
  TWinControl* FActiveControl = nullptr;
  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  int FPixelsPerInch = 0;
  TWindowState FWindowState = wsNormal;
  bool FPositionRead = false;
};

void RegisterReadPropertyInterceptor(const QMetaObject* targetClass, TStoragePropertyInterceptorClass interceptorClass);
void UnregisterReadPropertyInterceptor(const QMetaObject* targetClass,
                                       TStoragePropertyInterceptorClass interceptorClass);
/// The interceptor registered for the nearest registered ancestor of Class (nullptr for none).
TStoragePropertyInterceptorClass GetInterceptorForTarget(const QMetaObject* targetClass);

/// The children Component streams for Root, by name, in List (names with their objects).
void GetComponentChildListEh(TComponent* component, TComponent* root, TStrings* list, bool byOwner);
TComponent* FindChildComponent(TComponent* component, TComponent* root, const String& name, bool byOwner);
/// The text before the first dot of Path, or the whole text.
String GetNextPointSeparatedToken(const String& path);

using TWriteOwnerPropsEventEh = std::function<void(class TPropWriterEh* writer)>;
using TReadOwnerPropEventEh = std::function<void(class TPropReaderEh* reader, const String& propName, bool& processed)>;

class TPropWriterEh : public TWriter {
public:
  explicit TPropWriterEh(TStream* stream, int bufSize = 4096);
  ~TPropWriterEh() override;
  // Writes the properties named by PropList of Root and of its children.
  void WriteOwnerProperties(TComponent* root, TStrings* propList);
  void SaveObjectProperyValue(TPersistent* object, const String& propPath, const String& fullPath);
  /// Writes every stored property of Object (published and defined) under the current prefix.
  void WriteAllProperties(TPersistent* object);
  // Every property name a path list may name for Object (nested ones with their prefix).
  void BuildPropsList(TPersistent* object, TStrings* list);
  void DefineProperty(const String& name, const TReaderProc& readData, const TWriterProc& writeData,
                      bool hasData) override;
  void DefineBinaryProperty(const String& name, const TStreamProc& readData, const TStreamProc& writeData,
                            bool hasData) override;
  TWriteOwnerPropsEventEh OnWriteOwnerProps;

private:
  struct TDefinedEh {
    String Name;
    TWriterProc Write;
    TStreamProc WriteBinary;
    bool HasData = false;
  };
  TPersistent* InterceptorFor(TPersistent* object, const String& propName);
  void CloseDeepest();
  std::vector<TComponent*> FChain;
  std::map<TPersistent*, std::unique_ptr<TStoragePropertyInterceptor>> FInterceptors;
  bool FCollecting = false;
  std::vector<TDefinedEh> FDefined;
};

class TPropReaderEh : public TReader {
public:
  explicit TPropReaderEh(TStream* stream, int bufSize = 4096);
  ~TPropReaderEh() override;
  void ReadOwnerProperties(TComponent* root);
  void ReadComponent(TComponent* component);
  // Reads one (path, value) pair into Object; a property nobody claims is skipped and listed.
  void ReadProperty(TPersistent* object);
  /// Reads a set body for the set property Prop: its text ("[a,b]"). The whole body is read
  /// before a name that is no member of the set raises "Invalid property value".
  String ReadSet(const QMetaProperty& prop);
  TReadOwnerPropEventEh OnReadOwnerProp;
  String GetPropName() const { return FPropName; }
  // The properties the stream held that could not be read ("Component.Path: reason").
  const QStringList& SkippedProperties() const { return FSkipped; }

private:
  /// Skips the pending value and lists the property (or stops the reading with it).
  void FailProperty(const String& path, const String& reason);
  /// The object the last part of the path names a property of; nullptr once failed.
  TPersistent* ResolvePropertyPath(TPersistent* object, const QStringList& parts, const String& path);
  /// The "__ItemN" item of a collection, the collection held in an update; nullptr when there is none.
  TPersistent* OpenCollectionItem(TPersistent* target, const String& token);
  /// Reads the value of Name into Target; false when nothing claims the property.
  bool ReadPathLeaf(TPersistent* target, const String& name, const String& path);
  /// Reads the value through the target class's interceptor; false when it does not take it.
  bool ReadInterceptedProperty(TPersistent* target, const String& name);

  TComponent* FCurrentComponent = nullptr;
  TComponent* FParentComponent = nullptr;
  String FPropName;
  QStringList FSkipped;
  std::vector<TCollection*> FOpenCollections;
  std::vector<std::pair<TPersistent*, std::unique_ptr<TStoragePropertyInterceptor>>> FInterceptors;
};

/// When set, a property that cannot be read stops the reading with its error.
extern bool IsRaiseReadErrorEh;

void RegisterPropFilerEhInterceptors();
