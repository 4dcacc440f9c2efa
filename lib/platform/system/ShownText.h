// A value of a database or a device as a message shows it: control characters, a zero byte
// above all, are written as escapes, so that the text after them (the field, row and table a
// message names) is never cut off and nothing invisible stands in a box.
#pragma once

#include "system/String.h"

// "\0" for a zero character, "\xNN" for any other control character, the rest as it stands.
String ShownText(const String& text);
