// Shared steps of the settings and service windows (see ServiceForms.h).
#include "app/settings/ServiceForms.h"

#include "app/MainServices.h"
#include "db/DBErrors.h"
#include "db/Fields.h"
#include "grid/memtable/MemTableEh.h"
#include "ui/ComCtrls.h"
#include "ui/Forms.h"

void PutMonitorTablesInEdit() {
  TStationAccess& station = StationAccess();
  // The six tables are put into edit in this fixed order.
  for (TMonitorTable table : {TMonitorTable::tMon, TMonitorTable::tDop, TMonitorTable::mtDT, TMonitorTable::mtErr,
                              TMonitorTable::tACP, TMonitorTable::tReg})
    station.MonitorTable(table)->Edit();
}

void EnableMonitoring() { StationAccess().SetMonitoringTimer(true); }

void ResumeMonitoring() {
  // The tables go into edit before the timer is turned on, so the first tick already finds them in
  // edit state.
  PutMonitorTablesInEdit();
  EnableMonitoring();
}

void ShowPanelTextsInHint(TStatusBar* bar, const QStringList& texts) {
  QStringList shown;
  for (const String& text : texts)
    if (!text.isEmpty())
      shown << text;
  // The non-empty texts are joined with line breaks, and the hint is switched off when none are
  // left.
  bar->SetHint(shown.join(QLatin1Char('\n')));
  bar->SetShowHint(!shown.isEmpty());
}

void ShowPanelTextsInHint(TStatusBar* bar) {
  QStringList texts;
  TStatusPanels* panels = bar->GetPanels();
  for (int i = 0; i < panels->GetCount(); ++i)
    texts << panels->GetItem(i)->GetText();
  ShowPanelTextsInHint(bar, texts);
}

THourglass::THourglass() { Screen->SetCursor(crHourGlass); }

// Ending the guard always sets the default cursor, whatever cursor was shown before it.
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
  // The loop stops as soon as the value passes 0x7FFFFFFF, so the long long cannot overflow: "
  // -42abc" gives -42, and "3000000000" gives 0.
  for (; at < t.size() && t[at].isDigit() && value <= 0x7FFFFFFF; ++at, ++digits)
    value = value * 10 + t[at].digitValue();
  // A sign with no digits, such as "+", also gives 0.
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
    // A text the field rejects with EDatabaseError empties the field, and any other exception
    // passes on to the caller.
    field->SetEditText(text);
  } catch (const EDatabaseError&) {
    field->Clear();
  }
}
