// The COM port choice box.
#include "app/mSelCOM.h"

#include "app/AppConsts.h"
#include "app/MainServices.h"
#include "classes/Strings.h"
#include "system/Exceptions.h"

// Starts null; the destructor clears it only while it points at the box being destroyed, so
// destroying another box leaves it alone.
TFSelCOM* FSelCOM = nullptr;

TFSelCOM::TFSelCOM(TComponent* aOwner) : TForm(aOwner) {
  LoadFromResource(QStringLiteral(":/forms/FSelCOM.dfm"));
  ListBox1 = dynamic_cast<TListBox*>(FindComponent(QStringLiteral("ListBox1")));
  Button1 = dynamic_cast<TButton*>(FindComponent(QStringLiteral("Button1")));
  Button2 = dynamic_cast<TButton*>(FindComponent(QStringLiteral("Button2")));
  // A control missing from the loaded form, or of another type, fails the cast and ends
  // construction with an exception naming the form.
  if (!ListBox1 || !Button1 || !Button2)
    throw EComponentError(String::fromUtf8(SSomeComponentMissing).arg(QStringLiteral("FSelCOM")));
}

TFSelCOM::~TFSelCOM() {
  if (FSelCOM == this) FSelCOM = nullptr;
}

void TFSelCOM::Button1Click(TObject*) {
  const int index = ListBox1->GetItemIndex();
  if (index < 0) return;
  // The entry is "COM<n>": three characters skipped, then the number.
  const String entry = ListBox1->GetItems()->Get(index);
  bool ok = false;
  // "COM12" gives 12; "COM" or "COMx" fails the conversion, and the box stays open with no port
  // chosen.
  const int number = entry.mid(3).toInt(&ok);
  if (!ok) return;
  StationAccess().Link().PortNumber = number;
  SetModalResult(1);
  Hide();
}

void TFSelCOM::Button2Click(TObject*) { ExitProgram(0); }
