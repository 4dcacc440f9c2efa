// The Caption line of forms written while every control published Caption. An edit, a combo or
// a memo wrote its shown text there (a bound one: its record's data), a list or a grid whatever
// its text was. Such forms still read: the line becomes the control's text where the control
// publishes one, as a Text line would, and is dropped on the others.
#include "classes/Filer.h"
#include "classes/PropertyRegistry.h"
#include "ui/Controls.h"

void TControl::DefineProperties(TFiler* filer) {
  TComponent::DefineProperties(filer);
  if (IsPublishedProp(this, QStringLiteral("Caption"))) return;
  filer->DefineProperty(
      QStringLiteral("Caption"),
      [this](TReader* reader) {
        const String text = reader->ReadString();
        if (IsPublishedProp(this, QStringLiteral("Text"))) SetPropValue(this, QStringLiteral("Text"), Variant(text));
      },
      TWriterProc(), false);
}
