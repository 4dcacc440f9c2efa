// Small value and text helpers the settings windows share: the value columns of their
// parameter tables, the fixed-length texts of the station's blocks, numbers in messages and
// the error box.
#pragma once

#include "system/String.h"

// The value column of parameter k (from 1) of a parameter table: "Z1", "Z2", ...
String ZField(int k);
// The text up to its first zero character: a station's fixed-length fields end there.
String UpToZero(const String& text);
// The text cut to length characters and padded with blanks to it.
String FixedText(const String& text, int length);
// A number as the messages show it: at most 7 significant digits, as a 32-bit float holds.
String NumberText(double value);
// A message box with the caption "Ошибка" and the error icon.
void ShowError(const String& text);
