// String and the runtime's string routines. String is QString (UTF-16); positions given to and
// returned by these routines are 1-based as in Pascal. The "Ansi" comparisons use Russian
// collation, the program's fixed locale, whatever the machine's locale is.
#pragma once

#include "system/Set.h"

#include <QString>
#include <QStringList>

#include <cstdint>

using String = QString;

// ---- integers <-> text ----
String IntToStr(int value);
String IntToStr(long value);
String IntToStr(long long value);
String IntToStr(unsigned int value);
String IntToStr(unsigned long value);
String IntToStr(unsigned long long value);
String UIntToStr(unsigned long long value);
/// Upper-case hexadecimal, at least `digits` digits (negative values as their two's complement).
String IntToHex(long long value, int digits);
/// Reads a decimal (or "$"/"0x" hexadecimal) integer with optional leading blanks and sign;
/// raises EConvertError "'%s' is not a valid integer value".
int StrToInt(const String& text);
long long StrToInt64(const String& text);
int StrToIntDef(const String& text, int defaultValue);
long long StrToInt64Def(const String& text, long long defaultValue);
bool TryStrToInt(const String& text, int& value);
bool TryStrToInt64(const String& text, long long& value);
/// "True"/"False" (useBoolStrs) or "-1"/"0".
String BoolToStr(bool value, bool useBoolStrs = false);
/// Accepts "True"/"False" in any case and numbers (non-zero = true);
/// raises EConvertError "'%s' is not a valid boolean value".
bool StrToBool(const String& text);
bool TryStrToBool(const String& text, bool& value);

// ---- trimming and case ----
/// Removes leading and trailing characters up to and including the blank (control characters too).
String Trim(const String& s);
String TrimLeft(const String& s);
String TrimRight(const String& s);
/// Changes only the ASCII letters a-z / A-Z.
String UpperCase(const String& s);
String LowerCase(const String& s);
/// Changes every letter, Cyrillic included.
String AnsiUpperCase(const String& s);
String AnsiLowerCase(const String& s);
QChar UpCase(QChar c);

// ---- comparison ----
/// Ordinal comparison of UTF-16 code units: negative, zero or positive.
int CompareStr(const String& a, const String& b);
/// Ordinal comparison ignoring the case of ASCII letters only.
int CompareText(const String& a, const String& b);
bool SameStr(const String& a, const String& b);
bool SameText(const String& a, const String& b);
/// Locale comparison (Russian collation), case-sensitive: negative, zero or positive.
int AnsiCompareStr(const String& a, const String& b);
/// Locale comparison (Russian collation), case-insensitive.
int AnsiCompareText(const String& a, const String& b);
bool AnsiSameStr(const String& a, const String& b);
bool AnsiSameText(const String& a, const String& b);
bool AnsiStartsText(const String& subText, const String& text);
bool AnsiEndsText(const String& subText, const String& text);
bool AnsiStartsStr(const String& subText, const String& text);
bool AnsiEndsStr(const String& subText, const String& text);
bool AnsiContainsText(const String& text, const String& subText);

// ---- positions and pieces (1-based) ----
int Length(const String& s);
/// 1-based position of `sub` in `s`, 0 when absent (also for an empty `sub`).
int Pos(const String& sub, const String& s);
/// Like Pos, searching from the 1-based `offset`; 0 for an offset outside the string.
int PosEx(const String& sub, const String& s, int offset = 1);
int AnsiPos(const String& sub, const String& s);
/// `count` characters from the 1-based `index`, clipped to the string.
String Copy(const String& s, int index, int count);
/// Copy from the 1-based `index` to the end.
String Copy(const String& s, int index);
void Delete(String& s, int index, int count);
void Insert(const String& source, String& s, int index);
String StringOfChar(QChar c, int count);
/// Last 1-based position of any of `delimiters` in `s`, 0 when none.
int LastDelimiter(const String& delimiters, const String& s);
bool IsDelimiter(const String& delimiters, const String& s, int index);

enum TReplaceFlag { rfReplaceAll, rfIgnoreCase };
using TReplaceFlags = TSet<TReplaceFlag>;
String StringReplace(const String& s, const String& oldPattern, const String& newPattern,
                     TReplaceFlags flags = {});

// ---- quoting ----
/// Encloses in single quotes, doubling the quotes inside.
String QuotedStr(const String& s);
String AnsiQuotedStr(const String& s, QChar quote);
/// Reads a quoted string starting at the 1-based `pos` (which must hold `quote`), undoubling the
/// quotes; `pos` moves past the closing quote. Without a leading quote returns "" and leaves pos.
String AnsiExtractQuotedStr(const String& s, int& pos, QChar quote);
/// The text without its enclosing quotes when it is quoted, else the text as is.
String AnsiDequotedStr(const String& s, QChar quote);

// ---- lines ----
/// Replaces every CR, LF and CR LF with CR LF.
String AdjustLineBreaks(const String& s);
extern const String kSLineBreak;

// ---- file names ----
String ExtractFilePath(const String& fileName);
String ExtractFileDir(const String& fileName);
String ExtractFileName(const String& fileName);
/// The extension with its dot, "" when none.
String ExtractFileExt(const String& fileName);
String ChangeFileExt(const String& fileName, const String& extension);
String IncludeTrailingPathDelimiter(const String& path);
String ExcludeTrailingPathDelimiter(const String& path);
bool FileExists(const String& fileName);
/// What FileName is when it exists and is no regular file ("именованный канал (FIFO)", "папка",
/// ...); empty for a regular file and for a missing one. Opening a FIFO would block.
String SpecialFileKind(const String& fileName);
/// The text of a file type (the type bits of a stat mode) that is no regular file.
String FileKindText(unsigned mode);
/// The system's reason for an error number, as the program's messages give it.
String SystemErrorReason(int error);
bool DirectoryExists(const String& dir);
bool DeleteFile(const String& fileName);
bool RenameFile(const String& oldName, const String& newName);
String GetCurrentDir();
String ExpandFileName(const String& fileName);
