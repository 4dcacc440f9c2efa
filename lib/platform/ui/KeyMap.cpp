// Qt key -> virtual-key translation tables.
#include "ui/KeyMap.h"

#include <QKeyEvent>

namespace {
// Plain globals, written only by NoteInputModifiers and read back unchanged by LastInputModifiers
// and LastInputButtons; until the first note both are 0, so no modifier or button reads as held.
unsigned g_modifiers = 0;
unsigned g_buttons = 0;
}  // namespace

// Replaces both masks together, so the last call wins.
void NoteInputModifiers(unsigned modifiers, unsigned buttons) {
  g_modifiers = modifiers;
  g_buttons = buttons;
}
unsigned LastInputModifiers() { return g_modifiers; }
unsigned LastInputButtons() { return g_buttons; }

// The code indexes the table directly: code 24 gives 'Q'. Entries of 0 and codes past the table's
// end give 0, which VirtualKeyFromEvent takes as no answer and falls through to its later lookups.
std::uint16_t VirtualKeyFromX11KeyCode(std::uint32_t code) {
  // X11 key codes (evdev + 8) of the main block: they name physical keys.
  static const std::uint16_t kTable[] = {
      /* 0-9 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, VK_ESCAPE,
      /* 10-19 */ '1', '2', '3', '4', '5', '6', '7', '8', '9', '0',
      /* 20-29 */ 0xBD, 0xBB, VK_BACK, VK_TAB, 'Q', 'W', 'E', 'R', 'T', 'Y',
      /* 30-39 */ 'U', 'I', 'O', 'P', 0xDB, 0xDD, VK_RETURN, VK_CONTROL, 'A', 'S',
      /* 40-49 */ 'D', 'F', 'G', 'H', 'J', 'K', 'L', 0xBA, 0xDE, 0xC0,
      /* 50-59 */ VK_SHIFT, 0xDC, 'Z', 'X', 'C', 'V', 'B', 'N', 'M', 0xBC,
      /* 60-65 */ 0xBE, 0xBF, VK_SHIFT, VK_MULTIPLY, VK_MENU, VK_SPACE};
  // The code is unsigned, so this one bound covers every index that is out of range.
  if (code < sizeof(kTable) / sizeof(kTable[0])) return kTable[code];
  return 0;
}

// kRu and kVk are parallel, 33 entries each: the i-th letter gives the i-th code. A lowercase
// letter is uppercased first, so 'ф' becomes 'Ф', index 12, which gives 'A'.
std::uint16_t VirtualKeyFromRussianChar(QChar c) {
  static const char16_t kRu[] = u"ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮЁ";
  static const std::uint16_t kVk[] = {'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', 0xDB, 0xDD, 'A', 'S', 'D', 'F', 'G',
                                     'H', 'J', 'K', 'L', 0xBA, 0xDE, 'Z', 'X', 'C', 'V', 'B', 'N', 'M', 0xBC, 0xBE, 0xC0};
  QChar u = c.toUpper();
  // The loop stops at the string's terminating zero; a character that is not in the list gives 0.
  for (int i = 0; kRu[i]; ++i)
    if (kRu[i] == u.unicode()) return kVk[i];
  return 0;
}

// The keypad check comes first so that keypad digits and operators do not fall into the top-row
// and punctuation cases further down. Keypad keys not listed there go on to the general switch.
std::uint16_t VirtualKeyFromEvent(int key, unsigned modifiers, std::uint32_t scan, const QString& text) {
  const bool keypad = modifiers & Qt::KeypadModifier;
  if (keypad) {
    // Key_0 to Key_9 are contiguous, so Key_7 gives VK_NUMPAD0 + 7.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return std::uint16_t(VK_NUMPAD0 + (key - Qt::Key_0));
    switch (key) {
      case Qt::Key_Asterisk: return VK_MULTIPLY;
      case Qt::Key_Plus: return VK_ADD;
      case Qt::Key_Minus: return VK_SUBTRACT;
      // Either separator on the keypad gives the same decimal key.
      case Qt::Key_Period:
      case Qt::Key_Comma: return VK_DECIMAL;
      case Qt::Key_Slash: return VK_DIVIDE;
      case Qt::Key_Enter: return VK_RETURN;
      default: break;
    }
  }
  switch (key) {
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return VK_MENU;
    case Qt::Key_Meta: return VK_LWIN;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: return 0x90;
    case Qt::Key_ScrollLock: return 0x91;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Space: return VK_SPACE;
    default: break;
  }
  // F1 to F24 are contiguous: F5 gives 0x70 + 4 = 0x74.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return std::uint16_t(0x70 + (key - Qt::Key_F1));
  // Printable keys by physical position: the X11 key code first (it does not depend on
  // the layout), then the US-layout key, then the Russian layout's letters.
  if (std::uint16_t vk = VirtualKeyFromX11KeyCode(scan)) return vk;
  // Reached when the X11 code gave 0, either because the platform gives no such code or because
  // the key lies outside the table.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return std::uint16_t('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return std::uint16_t('0' + (key - Qt::Key_0));
  // A shifted symbol gives the same key as its unshifted partner, so ':' and ';' both give 0xBA.
  switch (key) {
    case Qt::Key_Semicolon: case Qt::Key_Colon: return 0xBA;
    case Qt::Key_Equal: case Qt::Key_Plus: return 0xBB;
    case Qt::Key_Comma: case Qt::Key_Less: return 0xBC;
    case Qt::Key_Minus: case Qt::Key_Underscore: return 0xBD;
    case Qt::Key_Period: case Qt::Key_Greater: return 0xBE;
    case Qt::Key_Slash: case Qt::Key_Question: return 0xBF;
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return 0xC0;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return 0xDB;
    case Qt::Key_Backslash: case Qt::Key_Bar: return 0xDC;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return 0xDD;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return 0xDE;
    // The US layout's shifted digits: '@' gives '2'.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    default: break;
  }
  // Cyrillic keys: Qt gives the letter's code point as the key.
  if (key >= 0x400 && key < 0x500) {
    // The key lies in the Unicode Cyrillic block, so it is looked up as a letter.
    if (std::uint16_t vk = VirtualKeyFromRussianChar(QChar(key))) return vk;
  }
  // As a last resort only the first typed character is tried, for keys whose Qt key is none of the
  // above.
  if (!text.isEmpty())
    if (std::uint16_t vk = VirtualKeyFromRussianChar(text[0])) return vk;
  return 0;
}

std::uint16_t VirtualKeyFromEvent(const QKeyEvent* e) {
  return VirtualKeyFromEvent(e->key(), unsigned(e->modifiers()), e->nativeScanCode(), e->text());
}

// These four keys give their control characters before any modifier is looked at, so Ctrl+Enter
// still gives 13.
QString CharsFromEvent(const QKeyEvent* e) {
  const unsigned mods = unsigned(e->modifiers());
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QString(QChar(13));
    case Qt::Key_Escape: return QString(QChar(27));
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return QString(QChar(9));
    case Qt::Key_Backspace: return QString(QChar(8));
    default: break;
  }
  // Ctrl without Alt gives a control code by physical key, whatever the layout: Ctrl+C gives 'C' -
  // 'A' + 1 = 3. Any other key held with Ctrl gives nothing.
  if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
    std::uint16_t vk = VirtualKeyFromEvent(e);
    if (vk >= 'A' && vk <= 'Z') return QString(QChar(vk - 'A' + 1));
    return QString();
  }
  // Every Alt combination, Ctrl+Alt included, types nothing here; SysCharsFromEvent serves Alt
  // alone.
  if (mods & Qt::AltModifier) return QString();
  QString t = e->text();
  QString out;
  // Control characters below 32 and DEL are dropped from the typed text.
  for (QChar c : t)
    if (c.unicode() >= 32 && c.unicode() != 127) out += c;
  return out;
}

QString SysCharsFromEvent(const QKeyEvent* e) {
  const unsigned mods = unsigned(e->modifiers());
  // Only Alt without Ctrl gives anything, so Ctrl+Alt types nothing through either function.
  if (!(mods & Qt::AltModifier) || (mods & Qt::ControlModifier)) return QString();
  QString out;
  for (QChar c : e->text())
    if (c.unicode() >= 32 && c.unicode() != 127) out += c;
  if (!out.isEmpty()) return out;
  const std::uint16_t vk = VirtualKeyFromEvent(e);
  // When the text is empty, the physical key's letter or digit is used in lower case: Alt+F gives
  // "f".
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return QString(QChar(vk)).toLower();
  return QString();
}

// Only Shift, Ctrl, Alt and the left, right and middle buttons are read; every other bit is
// ignored.
TShiftState ShiftStateFromQt(unsigned modifiers, unsigned buttons) {
  TShiftState s;
  if (modifiers & Qt::ShiftModifier) s.Include(ssShift);
  if (modifiers & Qt::ControlModifier) s.Include(ssCtrl);
  if (modifiers & Qt::AltModifier) s.Include(ssAlt);
  if (buttons & Qt::LeftButton) s.Include(ssLeft);
  if (buttons & Qt::RightButton) s.Include(ssRight);
  if (buttons & Qt::MiddleButton) s.Include(ssMiddle);
  return s;
}

// Bits 0 to 15 hold the repeat count (1), bits 16 to 23 the scan code, bit 29 Alt, bit 30
// auto-repeat or release, and bit 31 release.
std::intptr_t KeyDataFromEvent(const QKeyEvent* e, bool up) {
  std::uint32_t data = 1;  // repeat count
  // Subtracting 8 undoes the X11 offset, so native code 38 gives 30, stored as 30 << 16. Codes
  // below 8 give 0, and only the low byte is kept.
  std::uint32_t scan = e->nativeScanCode() >= 8 ? e->nativeScanCode() - 8 : 0;
  data |= (scan & 0xFF) << 16;
  if (e->modifiers() & Qt::AltModifier) data |= 1u << 29;
  if (e->isAutoRepeat()) data |= 1u << 30;
  // Bit 31 makes the int32 negative, and that sign is extended when it is widened to intptr_t.
  if (up) data |= (1u << 30) | (1u << 31);
  return std::intptr_t(std::int32_t(data));
}
