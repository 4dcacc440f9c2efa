// Why a file that exists cannot be read: the system's own reason, so that a message can name it
// (a file left unreadable by another user's copy, say) instead of taking the file for absent.
#pragma once

#include "system/String.h"

/// The system's reason why fileName cannot be opened for reading; an empty text when it can be,
/// or when there is no such file.
String FileReadError(const String& fileName);
