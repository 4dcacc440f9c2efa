// TPersistent: assignment between objects and the naming used by designers and error texts.
#include "classes/Persistent.h"

#include "system/Exceptions.h"

TPersistent::~TPersistent() = default;

void TPersistent::Assign(TPersistent* Source) {
  if (Source != nullptr) {
    Source->AssignTo(this);
    return;
  }
  RaiseAssignError(Source, this);
}

void TPersistent::AssignTo(TPersistent* Dest) { RaiseAssignError(this, Dest); }

String TPersistent::GetNamePath() const {
  String result = ClassName();
  TPersistent* owner = GetOwner();
  if (owner != nullptr) {
    String ownerPath = owner->GetNamePath();
    if (!ownerPath.isEmpty()) result = ownerPath + QLatin1Char('.') + result;
  }
  return result;
}

void TPersistent::DefineProperties(TFiler*) {}

void RaiseAssignError(const TPersistent* Source, const TPersistent* Dest) {
  String source = Source != nullptr ? Source->ClassName() : QStringLiteral("nil");
  String dest = Dest != nullptr ? Dest->ClassName() : QStringLiteral("nil");
  throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(source, dest));
}
