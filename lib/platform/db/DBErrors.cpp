// Raising database errors with the component-name prefix.
#include "db/DBErrors.h"

#include "classes/Component.h"
#include "system/Format.h"

String DatabaseErrorText(const String& message, const TComponent* component) {
  // A null component, or one whose name is empty, leaves the message unchanged. For example, a
  // component named Orders with "Record not found" gives "Orders: Record not found".
  if (component && !component->GetName().isEmpty())
    return component->GetName() + QStringLiteral(": ") + message;
  return message;
}

void DatabaseError(const String& message, const TComponent* component) {
  throw EDatabaseError(DatabaseErrorText(message, component));
}

void DatabaseErrorFmt(const char* format, std::initializer_list<Variant> args, const TComponent* component) {
  // The format is read as UTF-8, so the non-ASCII texts in DBConsts keep their letters. The result
  // is then prefixed exactly as in DatabaseError.
  DatabaseError(Format(String::fromUtf8(format), args), component);
}
