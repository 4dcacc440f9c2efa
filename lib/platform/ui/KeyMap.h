// Translation of Qt key events to the original's virtual-key codes and characters. Letter,
// digit and punctuation keys are named by their physical position (the US layout's key),
// so that Ctrl+C means the same key with the Russian layout active: the X11 key code is used
// when the platform gives one, then the Qt key, then the Russian layout's letters.
#pragma once

#include "system/Keys.h"
#include "system/Types.h"

#include <QString>

#include <cstdint>

class QKeyEvent;

/// The virtual-key code of a key event (0 when the key has none).
std::uint16_t VirtualKeyFromEvent(int qtKey, unsigned modifiers, std::uint32_t nativeScanCode, const QString& text);
std::uint16_t VirtualKeyFromEvent(const QKeyEvent* event);
/// The virtual key of an X11 key code (evdev code + 8), 0 when unknown.
std::uint16_t VirtualKeyFromX11KeyCode(std::uint32_t keyCode);
/// The physical key of a Russian-layout (ЙЦУКЕН) character, 0 when none.
std::uint16_t VirtualKeyFromRussianChar(QChar c);
/// The characters a key event types (WM_CHAR), control characters for Ctrl+letter,
/// Enter, Esc, Tab and Backspace included.
QString CharsFromEvent(const QKeyEvent* event);
/// The character an Alt+key press stands for (the WM_SYSCHAR of the original): the typed
/// letter of the layout, else the key's own letter or digit; empty for other keys.
QString SysCharsFromEvent(const QKeyEvent* e);
/// Shift state of Qt modifiers (keyboard) and buttons (mouse).
TShiftState ShiftStateFromQt(unsigned modifiers, unsigned buttons);
/// The LPARAM key data of a key message (repeat count 1, scan code, extended, Alt, up).
std::intptr_t KeyDataFromEvent(const QKeyEvent* event, bool up);
/// Remembers the modifiers of the last input event (GetKeyState reads them).
void NoteInputModifiers(unsigned modifiers, unsigned buttons);
unsigned LastInputModifiers();
unsigned LastInputButtons();
