// Menu shortcuts: key code plus modifier bits, and their text form ("Ctrl+Shift+Del").
#include "system/Keys.h"

namespace {

struct TKeyName {
  std::uint16_t Key;
  const char* Name;
};

// Names for the keys outside the digit, letter, F-key and numpad ranges; KeyToText searches it in
// order and takes the first match.
constexpr TKeyName kKeyNames[] = {
    {VK_BACK, "BkSp"}, {VK_TAB, "Tab"}, {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"}, {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"}, {VK_END, "End"}, {VK_HOME, "Home"}, {VK_LEFT, "Left"},
    {VK_UP, "Up"}, {VK_RIGHT, "Right"}, {VK_DOWN, "Down"}, {VK_INSERT, "Ins"}, {VK_DELETE, "Del"},
};

// Builds the name from the code: digits and capital letters as themselves, F1..F12 as "F1".."F12",
// numpad keys as "Num 0".."Num 9", then the table. It returns an empty string for any other code,
// which both callers below read as "no name".
String KeyToText(std::uint16_t key) {
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return String(QChar(key));
  if (key >= VK_F1 && key <= VK_F12) return QStringLiteral("F%1").arg(key - VK_F1 + 1);
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return QStringLiteral("Num %1").arg(key - VK_NUMPAD0);
  for (const TKeyName& entry : kKeyNames)
    if (entry.Key == key) return String::fromLatin1(entry.Name);
  return String();
}

}  // namespace

TShortCut ShortCut(std::uint16_t key, TShiftState shift) {
  // A key code above 0xFF yields scNone rather than a shortcut.
  if ((key & 0xFF00) != 0) return scNone;
  TShortCut result = key;
  if (shift.Contains(ssShift)) result += scShift;
  if (shift.Contains(ssCtrl)) result += scCtrl;
  if (shift.Contains(ssAlt)) result += scAlt;
  return result;
}

void ShortCutToKey(TShortCut shortCut, std::uint16_t& key, TShiftState& shift) {
  // The key is what remains once the three modifier bits are cleared. The shift set is emptied
  // first so nothing the caller passed in survives.
  key = shortCut & ~(scShift | scCtrl | scAlt);
  shift = {};
  if (shortCut & scShift) shift.Include(ssShift);
  if (shortCut & scCtrl) shift.Include(ssCtrl);
  if (shortCut & scAlt) shift.Include(ssAlt);
}

String ShortCutToText(TShortCut shortCut) {
  std::uint16_t key = 0;
  TShiftState shift;
  ShortCutToKey(shortCut, key, shift);
  const String name = KeyToText(key);
  // A key without a name gives empty text, even when modifiers are set.
  if (name.isEmpty()) return String();
  String prefix;
  // The prefixes are always written in the order Shift, Ctrl, Alt. TextToShortCut reads them in
  // any order and any case.
  if (shift.Contains(ssShift)) prefix += QLatin1String("Shift+");
  if (shift.Contains(ssCtrl)) prefix += QLatin1String("Ctrl+");
  if (shift.Contains(ssAlt)) prefix += QLatin1String("Alt+");
  return prefix + name;
}

TShortCut TextToShortCut(const String& text) {
  String rest = text;
  TShortCut modifiers = 0;
  // Strips modifier prefixes until none is left, so "ctrl+shift+Del" gives scCtrl|scShift with
  // "Del" remaining. A repeated prefix only sets its bit again.
  for (;;) {
    if (rest.startsWith(QLatin1String("Shift+"), Qt::CaseInsensitive)) {
      modifiers |= scShift;
      rest = rest.mid(6);
    } else if (rest.startsWith(QLatin1String("Ctrl+"), Qt::CaseInsensitive)) {
      modifiers |= scCtrl;
      rest = rest.mid(5);
    } else if (rest.startsWith(QLatin1String("Alt+"), Qt::CaseInsensitive)) {
      modifiers |= scAlt;
      rest = rest.mid(4);
    } else {
      break;
    }
  }
  if (rest.isEmpty()) return scNone;
  // Reverse lookup: each code from 0x08 to 0xFF is named through KeyToText and compared without
  // case. Only names KeyToText produces are accepted.
  for (std::uint16_t key = 0x08; key <= 0xFF; ++key) {
    const String name = KeyToText(key);
    if (!name.isEmpty() && name.compare(rest, Qt::CaseInsensitive) == 0) return TShortCut(key | modifiers);
  }
  return scNone;
}
