// Code page 1251, the one place where text becomes bytes: station texts in FLASH, "Temp.txt",
// the clipboard's plain text and exports in the ANSI encoding. Characters that code page 1251
// cannot hold become '?'.
#pragma once

#include "system/String.h"

#include <QByteArray>

QByteArray StringToCp1251(const String& text);
String Cp1251ToString(const QByteArray& bytes);
String Cp1251ToString(const char* bytes, int length);
/// One character; '?' when it has no code in code page 1251.
char CharToCp1251(QChar c);
QChar Cp1251ToChar(unsigned char byte);
/// True when every character of the text has a code in code page 1251.
bool IsCp1251Encodable(const String& text);
