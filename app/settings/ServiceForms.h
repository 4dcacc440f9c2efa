// What the settings and service windows share: handing the main window back its monitoring when
// they are hidden, the hourglass around long operations, and the reading of station texts
// into table fields.
#pragma once

#include "app/AppConsts.h"
#include "classes/Component.h"
#include "system/Exceptions.h"
#include "system/String.h"

class TField;
class TStatusBar;

// Binds a form's member to the component of that name in its form resource; a resource that
// lacks it, or holds another class under the name, is broken.
template <class T>
void BindComponent(TComponent* form, T*& member, const String& name) {
  member = dynamic_cast<T*>(form->FindComponent(name));
  if (member == nullptr)
    throw EComponentError(String::fromUtf8(SComponentMissing).arg(form->GetName(), name));
}
template <class T>
void BindComponent(TComponent* form, T*& member, const char* name) {
  BindComponent(form, member, String::fromLatin1(name));
}

// Puts the main window's six monitoring tables into edit state, in their fixed order (the
// monitoring cycle writes into them in that state).
void PutMonitorTablesInEdit();
// The main window's monitoring timer on.
void EnableMonitoring();
// Both, as every service window does when it is hidden.
void ResumeMonitoring();

// Gives a status bar the hint that shows its panels' texts whole, one a line, in the panels'
// order (a panel narrower than its text cuts it); empty texts are left out, and with none left the
// bar has no hint.
void ShowPanelTextsInHint(TStatusBar* bar, const QStringList& texts);
// The same with the texts the bar's panels hold.
void ShowPanelTextsInHint(TStatusBar* bar);

// Shows the hourglass until the returned guard ends (on every path out of the caller).
class THourglass {
public:
  THourglass();
  ~THourglass();
  THourglass(const THourglass&) = delete;
  THourglass& operator=(const THourglass&) = delete;
};

// A serial-number text read as a decimal number: leading blanks and a sign allowed, 0 when it
// holds no number.
int SerialNumberValue(const String& text);
// Gives a date field a station's date text (day.month.year) as its edit text. A text that is
// no date (an unprogrammed block holds zeros) empties the field instead of failing the read.
void SetDateText(TField* field, const String& text);
