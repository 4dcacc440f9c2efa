// TPersistent: assignment between objects and the naming used by designers and error texts.
#include "classes/Persistent.h"

#include "system/Exceptions.h"

TPersistent::~TPersistent() = default;

// Control passes to the source's AssignTo, so a class that can copy itself into others overrides
// AssignTo. A class that copies from others overrides Assign and calls this for sources it does
// not know. A null source raises "Cannot assign a nil to a <class>".
void TPersistent::Assign(TPersistent* source) {
  if (source != nullptr) {
    source->AssignTo(this);
    return;
  }
  RaiseAssignError(source, this);
}

// Reaching the base AssignTo means neither side knew the other.
void TPersistent::AssignTo(TPersistent* dest) { RaiseAssignError(this, dest); }

String TPersistent::GetNamePath() const {
  String result = ClassName();
  TPersistent* owner = GetOwner();
  if (owner != nullptr) {
    String ownerPath = owner->GetNamePath();
    // An owner path of "Form1" and class TButton give "Form1.TButton"; an empty owner path leaves
    // the class name alone.
    if (!ownerPath.isEmpty()) result = ownerPath + QLatin1Char('.') + result;
  }
  return result;
}

void TPersistent::DefineProperties(TFiler*) {}

void RaiseAssignError(const TPersistent* source, const TPersistent* dest) {
  String sourceName = source != nullptr ? source->ClassName() : QStringLiteral("nil");
  String destName = dest != nullptr ? dest->ClassName() : QStringLiteral("nil");
  throw EConvertError(String::fromUtf8(SAssignError).arg(sourceName, destName));
}
