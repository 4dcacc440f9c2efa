// TPersistent: the base of every object whose published properties can be read and written
// by name (form resources, the property filer, Assign between like objects).
//
// Published properties are declared with Qt's meta-object system. Every class that publishes
// properties writes, as the first line of its body:
//
//     class TMyThing : public TPersistent {
//       Q_GADGET PUBLISHED_CLASS
//       Q_PROPERTY(int Width READ GetWidth WRITE SetWidth)
//       Q_CLASSINFO("default:Width", "64")          // the property's stored default
//     public:
//       Q_INVOKABLE bool IsWidthStored() const;     // optional stored rule, found by name
//       ...
//
// Q_GADGET must stay literal (the build's moc step looks for it); PUBLISHED_CLASS adds the
// MetaObject() override that hands the most derived class's meta-object to the property
// registry. The TPersistent branch must be the FIRST base class of every such class, so
// that a TPersistent* and the gadget pointer coincide.
#pragma once

#include "system/Object.h"
#include "system/String.h"

#include <QMetaObject>

#include <cassert>

class TFiler;

/// Adds the MetaObject() override to a class that declares Q_GADGET.
#define PUBLISHED_CLASS                                                                      \
public:                                                                                      \
  const QMetaObject* MetaObject() const override {                                           \
    assert(static_cast<const void*>(static_cast<const TPersistent*>(this)) ==                \
               static_cast<const void*>(this) &&                                             \
           "the TPersistent branch must be the first base of a published class");            \
    return &staticMetaObject;                                                                \
  }                                                                                          \
                                                                                             \
private:

class TPersistent : public TObject {
  Q_GADGET
public:
  TPersistent() = default;
  ~TPersistent() override;
  TPersistent(const TPersistent&) = delete;
  TPersistent& operator=(const TPersistent&) = delete;

  /// Copies the contents of Source. The base asks Source->AssignTo(this) and, when neither
  /// side knows the other, raises EConvertError "Cannot assign a %s to a %s".
  virtual void Assign(TPersistent* source);
  /// The meta-object of the most derived published class (see PUBLISHED_CLASS).
  virtual const QMetaObject* MetaObject() const { return &staticMetaObject; }
  /// The object that owns this one for streaming and naming (a collection's owner,
  /// a collection item's collection, a component's owner); nullptr by default.
  virtual TPersistent* GetOwner() const { return nullptr; }
  /// The dotted path of this object as a designer shows it ("Form1.Grid1.Columns[2]").
  virtual String GetNamePath() const;

  /// Declares properties that are streamed by handlers instead of through the meta-object
  /// (binary blobs, lists of values). Called by the form reader and writer.
  virtual void DefineProperties(TFiler* filer);
  /// Calls DefineProperties; lets the filer reach the protected operation.
  void CallDefineProperties(TFiler* filer) { DefineProperties(filer); }

protected:
  /// Copies this object into Dest; the base raises the assign error.
  virtual void AssignTo(TPersistent* dest);
};

/// Raises EConvertError "Cannot assign a <source> to a <dest>" (source "nil" when null).
[[noreturn]] void RaiseAssignError(const TPersistent* source, const TPersistent* dest);
