// The COM port choice box: shown at start-up when the port named in "Config.txt" is not
// among the system's ports; the chosen port becomes the main window's port number.
#pragma once

#include "ui/Forms.h"
#include "ui/StdCtrls.h"

class TFSelCOM : public TForm {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TFSelCOM(TComponent* aOwner);
  ~TFSelCOM() override;

  TListBox* ListBox1 = nullptr;
  TButton* Button1 = nullptr;  // "OK"
  TButton* Button2 = nullptr;  // "ВЫХОД"

  // OK: the selected port's number into FMain's port number, modal result 1, hidden. Nothing
  // happens without a selection.
  Q_INVOKABLE void Button1Click(TObject* sender);
  // ВЫХОД: the program ends with exit code 0.
  Q_INVOKABLE void Button2Click(TObject* sender);
};

extern TFSelCOM* FSelCOM;
