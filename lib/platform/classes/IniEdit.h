// One change to the bytes of an INI file, every other byte kept: the profile functions' way of
// writing, which leaves quotes, blanks, comments, unknown keys, repeated sections, line ends, the
// encoding and its byte-order mark exactly as they were. Lines, sections and keys are found as
// TMemIniFile reads them, so that what is changed is what a later read sees.
#pragma once

#include "system/String.h"

#include <QByteArray>

/// The file with ident = value in section: the value of the key line a read finds (the first of
/// that name in any section of that name) is replaced; a missing key is added after the last
/// line of the first such section that is not blank, and a missing section at the end.
QByteArray IniBytesWithValue(const QByteArray& bytes, const String& section, const String& ident, const String& value);

/// The file without the key line a read of ident in section finds; the bytes as they are when
/// there is none.
QByteArray IniBytesWithoutKey(const QByteArray& bytes, const String& section, const String& ident);

/// The file without every section of that name, from its header to the next section.
QByteArray IniBytesWithoutSection(const QByteArray& bytes, const String& section);
