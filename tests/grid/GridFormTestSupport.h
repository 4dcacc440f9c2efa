// Windows read from their text form resources, as the program's windows are: the grid tests that
// declare a grid and its table in a form text read it through here and find its parts by name.
#pragma once

#include "classes/FormResource.h"
#include "grid/datagrid/VAZideRu.h"
#include "grid/memtable/MemTableEh.h"
#include "ui/Forms.h"

#include <QByteArray>

#include <memory>

/// A new form read from text; the classes a grid's form text names (the forms layer's, the
/// in-memory table's and the grid's) are registered first. Errors in the text are raised.
inline std::unique_ptr<TForm> ReadGridFormText(const QByteArray& text,
                                               const String& sourceName = QStringLiteral("FTest.txt")) {
  InitializeForms();
  RegisterMemTableEhClasses();
  RegisterVAZideRuClasses();
  auto form = std::make_unique<TForm>(nullptr);
  ReadComponentText(text, sourceName, form.get());
  return form;
}

/// The component of form called name, as a T; nullptr when there is none or it is no T.
template <typename T>
T* FindOnForm(TForm* form, const char* name) {
  return dynamic_cast<T*>(form->FindComponent(QString::fromLatin1(name)));
}
