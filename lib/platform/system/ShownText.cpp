/*
 * Copies text character by character into a new string, turning each control character into a
 * visible escape and leaving the rest unchanged.
 */
#include "system/ShownText.h"

String ShownText(const String& text) {
  String shown;
  shown.reserve(text.size());
  for (const QChar c : text) {
    // Zero gets the short "\0"; other codes below 0x20, and DEL, become two hex digits, e.g. a tab
    // becomes "\x09".
    if (c.unicode() == 0)
      shown += QStringLiteral("\\0");
    else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
      shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    else
      shown += c;
  }
  return shown;
}
