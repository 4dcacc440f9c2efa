// The station-information window: serial numbers and manufacture dates of a station and its
// two modules, entered before the restore window's factory write or prototype entry, and put
// into the main window's identity state from which the information blocks are built.
#pragma once

#include "ui/Forms.h"

class TBitBtn;
class TDBDateTimeEditEh;
class TDBNumberEditEh;

class TFNumDT : public TForm {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TFNumDT(TComponent* aOwner);
  ~TFNumDT() override;

  // ---- components of the form resource ----
  TDBNumberEditEh* eNumSt = nullptr;   // serial numbers of the station and its modules
  TDBNumberEditEh* eNumM1 = nullptr;
  TDBNumberEditEh* eNumM2 = nullptr;
  TDBDateTimeEditEh* eDTSt = nullptr;  // manufacture dates
  TDBDateTimeEditEh* eDTM1 = nullptr;
  TDBDateTimeEditEh* eDTM2 = nullptr;
  // Exactly one of the two "Продолжить" buttons is visible; the restore window chooses.
  TBitBtn* BitBtn9 = nullptr;  // factory write
  TBitBtn* BitBtn2 = nullptr;  // prototype entry
  TBitBtn* BitBtn1 = nullptr;  // "Отменить"

  Q_INVOKABLE void BitBtn9Click(TObject* sender = nullptr);  // continue: factory write
  Q_INVOKABLE void BitBtn2Click(TObject* sender = nullptr);  // continue: prototype entry
  Q_INVOKABLE void BitBtn1Click(TObject* sender = nullptr);  // cancel

  // A date text of 10 characters, day.month.year: every character of the day, month and year
  // that is no digit becomes '0' (a shorter text is filled up first); the separators stay.
  static void FixDateDigits(String& date);

private:
  // The station's number and date are given, and every number fits the 8 characters of its
  // block; otherwise an error box says what is wrong and nothing is written.
  bool CheckEntries();
};

extern TFNumDT* FNumDT;

void RegisterFNumDTClass();
