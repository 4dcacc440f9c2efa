// Shared steps of the settings and service windows (see ServiceForms.h).
#include "app/settings/ServiceForms.h"

#include "app/Main1.h"
#include "db/DBErrors.h"
#include "db/Fields.h"
#include "grid/memtable/MemTableEh.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"

#include <cassert>

void PutMonitorTablesInEdit() {
  assert(FMain != nullptr && "the start-up creates the main window first");
  for (TMemTableEh* table : {FMain->tMon, FMain->tDop, FMain->mtDT, FMain->mtErr, FMain->tACP, FMain->tReg})
    table->Edit();
}

void EnableMonitoring() {
  assert(FMain != nullptr && "the start-up creates the main window first");
  FMain->Timer1->SetEnabled(true);
}

void ResumeMonitoring() {
  PutMonitorTablesInEdit();
  EnableMonitoring();
}

THourglass::THourglass() { Screen->SetCursor(crHourGlass); }

THourglass::~THourglass() { Screen->SetCursor(crDefault); }

int SerialNumberValue(const String& text) {
  // As the station's tools scan it: optional blanks, an optional sign, then digits; whatever
  // follows the digits is ignored.
  const String t = text.trimmed();
  int at = 0;
  bool negative = false;
  if (at < t.size() && (t[at] == QLatin1Char('-') || t[at] == QLatin1Char('+')))
    negative = t[at++] == QLatin1Char('-');
  long long value = 0;
  int digits = 0;
  for (; at < t.size() && t[at].isDigit() && value <= 0x7FFFFFFF; ++at, ++digits)
    value = value * 10 + t[at].digitValue();
  if (digits == 0 || value > 0x7FFFFFFF)
    return 0;
  return static_cast<int>(negative ? -value : value);
}

void SetDateText(TField* field, const String& text) {
  if (text.trimmed().isEmpty()) {
    field->Clear();
    return;
  }
  try {
    field->SetEditText(text);
  } catch (const EDatabaseError&) {
    field->Clear();
  }
}
