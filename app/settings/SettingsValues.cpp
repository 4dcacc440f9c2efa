// Small value and text helpers of the settings windows (see SettingsValues.h).
#include "app/settings/SettingsValues.h"

#include "app/AppConsts.h"
#include "app/MainServices.h"
#include "ui/Dialogs.h"

String ZField(int k) { return QStringLiteral("Z%1").arg(k); }

String UpToZero(const String& text) {
  // When there is no zero, indexOf gives -1 and the text is returned whole; "AB\0CD" gives "AB".
  const int zero = static_cast<int>(text.indexOf(QChar(0)));
  return zero < 0 ? text : text.left(zero);
}

String FixedText(const String& text, int length) {
  // FixedText("ABC", 5) gives "ABC  ", and FixedText("ABCDEF", 4) gives "ABCD".
  return text.left(length).leftJustified(length, QLatin1Char(' '));
}

// The float 0.1f widened to double shows as "0.1" rather than its longer double digits.
String NumberText(double value) { return String::number(value, 'g', 7); }

void ShowError(const String& text) { ShowBox(text, String::fromUtf8(SCapError), MB_OK | MB_ICONERROR); }
