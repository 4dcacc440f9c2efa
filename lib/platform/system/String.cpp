// The runtime's string routines over QString, 1-based like Pascal's.
#include "system/String.h"

#include "system/Exceptions.h"
#include "system/Format.h"
#include "system/SysConst.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <cstring>
#include <limits>
#include <sys/stat.h>

// A single LF, while AdjustLineBreaks writes CR LF, so lines built with this constant and lines
// passed through that routine end differently.
const String kSLineBreak = QStringLiteral("\n");

// ---- integers <-> text ----

String IntToStr(int value) { return String::number(value); }
String IntToStr(long value) { return String::number(qlonglong(value)); }
String IntToStr(long long value) { return String::number(qlonglong(value)); }
String IntToStr(unsigned int value) { return String::number(value); }
String IntToStr(unsigned long value) { return String::number(qulonglong(value)); }
String IntToStr(unsigned long long value) { return String::number(qulonglong(value)); }
String UIntToStr(unsigned long long value) { return String::number(qulonglong(value)); }

String IntToHex(long long value, int digits) {
  String s = String::number(static_cast<unsigned long long>(value), 16).toUpper();
  // -1 first prints as sixteen F digits. With digits 8 or less and the value in int range, it
  // becomes "FFFFFFFF", while IntToHex(-1, 16) keeps all sixteen.
  if (value < 0 && s.size() > 8 && digits <= 8 && value >= std::numeric_limits<int>::min()) {
    // A negative 32-bit value shows as its 32-bit two's complement, as for an Integer argument.
    s = String::number(static_cast<unsigned int>(value), 16).toUpper();
  }
  // Zeros pad on the left up to `digits`, and longer results are never cut, so IntToHex(255, 4)
  // gives "00FF" and IntToHex(4096, 2) gives "1000".
  if (s.size() < digits) s = String(digits - s.size(), QLatin1Char('0')) + s;
  return s;
}

namespace {

// Val-style reading: leading blanks, sign, decimal or "$"/"0x" hexadecimal digits, nothing after.
// `bits` is the width of the target (32 or 64). Hexadecimal may use the full unsigned width and
// then wraps into the negative range ($FFFFFFFF reads as -1), as the runtime's Val does.
bool ParseInteger(const String& text, long long& result, int bits) {
  // Only the space character is skipped, not tabs. Trailing blanks, or anything else after the
  // digits, make the text invalid.
  int i = 0;
  const int n = int(text.size());
  while (i < n && text[i] == QLatin1Char(' ')) ++i;
  bool negative = false;
  if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
    negative = text[i] == QLatin1Char('-');
    ++i;
  }
  unsigned base = 10;
  // "$" and "0x"/"0X" come after the sign, so "-$10" reads as -16. "0x" needs a character after
  // it, so a lone "0" stays decimal.
  if (i < n && text[i] == QLatin1Char('$')) {
    base = 16;
    ++i;
  } else if (i + 1 < n && text[i] == QLatin1Char('0') && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
    base = 16;
    i += 2;
  }
  // Nothing left after blanks, sign or prefix fails, as for "", "-", "$" or "0x".
  if (i >= n) return false;
  // Any `bits` other than 64 gets the 32-bit limit.
  const unsigned long long unsignedMax = bits == 64 ? ~0ULL : 0xFFFFFFFFULL;
  unsigned long long magnitude = 0;
  for (; i < n; ++i) {
    const char16_t c = text[i].unicode();
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    // The overflow is checked before multiplying: magnitude*base+digit fits exactly when magnitude
    // <= (max-digit)/base. For 32 bits, "4294967296" fails at its last digit, since 429496729 >
    // (4294967295-6)/10 = 429496728.
    if (magnitude > (unsignedMax - digit) / base) return false;
    magnitude = magnitude * base + digit;
  }
  const unsigned long long signedMax = unsignedMax >> 1;
  long long value;
  // Hexadecimal above the signed maximum wraps: for 32 bits $FFFFFFFF is 4294967295, cast through
  // unsigned and int to -1. A leading minus then negates the wrapped value, so "-$FFFFFFFF" reads
  // as 1.
  if (base == 16 && magnitude > signedMax) {
    value = bits == 64 ? static_cast<long long>(magnitude) : static_cast<long long>(static_cast<int>(static_cast<unsigned>(magnitude)));
    if (negative) value = static_cast<long long>(0ULL - static_cast<unsigned long long>(value));
  } else if (negative) {
    // A decimal negative may reach one past the signed maximum, so "-2147483648" is accepted for
    // 32 bits, while "2147483648" without a sign fails below.
    if (magnitude > signedMax + 1) return false;
    value = static_cast<long long>(0ULL - magnitude);
  } else {
    if (magnitude > signedMax) return false;
    value = static_cast<long long>(magnitude);
  }
  // result is written only here. Every failing path returns earlier, so the caller's variable
  // keeps its old value.
  result = value;
  return true;
}

[[noreturn]] void RaiseInvalidInteger(const String& text) {
  throw EConvertError(Format(QString::fromUtf8(SInvalidInteger), {text}));
}

}  // namespace

bool TryStrToInt64(const String& text, long long& value) { return ParseInteger(text, value, 64); }

bool TryStrToInt(const String& text, int& value) {
  long long v = 0;
  if (!ParseInteger(text, v, 32)) return false;
  value = static_cast<int>(v);
  return true;
}

// Any failure raises EConvertError with the text set in SInvalidInteger. The Def and Try forms
// never raise.
int StrToInt(const String& text) {
  int v = 0;
  if (!TryStrToInt(text, v)) RaiseInvalidInteger(text);
  return v;
}

long long StrToInt64(const String& text) {
  long long v = 0;
  if (!TryStrToInt64(text, v)) RaiseInvalidInteger(text);
  return v;
}

int StrToIntDef(const String& text, int defaultValue) {
  int v = 0;
  return TryStrToInt(text, v) ? v : defaultValue;
}

long long StrToInt64Def(const String& text, long long defaultValue) {
  long long v = 0;
  return TryStrToInt64(text, v) ? v : defaultValue;
}

String BoolToStr(bool value, bool useBoolStrs) {
  if (useBoolStrs) return value ? QStringLiteral("True") : QStringLiteral("False");
  return value ? QStringLiteral("-1") : QStringLiteral("0");
}

bool TryStrToBool(const String& text, bool& value) {
  // Trimming first lets " true " match, and the trimmed text is also what the number reading sees.
  const String t = Trim(text);
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
    value = true;
    return true;
  }
  if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
    value = false;
    return true;
  }
  double number = 0;
  // Whatever TryStrToFloat accepts counts: non-zero reads as true, zero as false. A text it
  // rejects makes the whole call fail with value untouched.
  if (TryStrToFloat(t, number)) {
    value = number != 0;
    return true;
  }
  return false;
}

bool StrToBool(const String& text) {
  bool v = false;
  if (!TryStrToBool(text, v)) throw EConvertError(Format(QString::fromUtf8(SInvalidBoolean), {text}));
  return v;
}

// ---- trimming and case ----

String Trim(const String& s) { return TrimRight(TrimLeft(s)); }

// Every code unit up to U+0020 counts as blank, so tabs, CR, LF and other control characters go
// too; U+00A0 stays.
String TrimLeft(const String& s) {
  int i = 0;
  while (i < s.size() && s[i].unicode() <= ' ') ++i;
  return s.mid(i);
}

String TrimRight(const String& s) {
  int n = s.size();
  while (n > 0 && s[n - 1].unicode() <= ' ') --n;
  return s.left(n);
}

String UpperCase(const String& s) {
  String r = s;
  // Only a-z move, by 32 code points ('a' is 97, 'A' is 65). Cyrillic and accented letters pass
  // through, unlike in AnsiUpperCase.
  for (QChar& c : r)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
  return r;
}

String LowerCase(const String& s) {
  String r = s;
  for (QChar& c : r)
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
  return r;
}

String AnsiUpperCase(const String& s) { return s.toUpper(); }
String AnsiLowerCase(const String& s) { return s.toLower(); }
// UpperCase's rule for one character; CompareText folds case through it.
QChar UpCase(QChar c) { return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - 32) : c; }

// ---- comparison ----

int CompareStr(const String& a, const String& b) {
  // The result is the difference of the first differing code units, or of the lengths when one
  // text is a prefix of the other. "z" against "a" gives 25, and "ab" against "abc" gives -1, so
  // test only the sign.
  const int n = std::min(a.size(), b.size());
  for (int i = 0; i < n; ++i)
    if (a[i] != b[i]) return int(a[i].unicode()) - int(b[i].unicode());
  return int(a.size()) - int(b.size());
}

// ASCII letters compare as upper case, so "abc" against "ABD" gives 'C'-'D' = -1. Other letters
// compare exactly, and "_" (95) sorts after every folded letter (65 to 90).
int CompareText(const String& a, const String& b) {
  const int n = std::min(a.size(), b.size());
  for (int i = 0; i < n; ++i) {
    const int ca = UpCase(a[i]).unicode();
    const int cb = UpCase(b[i]).unicode();
    if (ca != cb) return ca - cb;
  }
  return int(a.size()) - int(b.size());
}

bool SameStr(const String& a, const String& b) { return a == b; }
bool SameText(const String& a, const String& b) { return CompareText(a, b) == 0; }

namespace {

// One collator per thread and case mode: collators are not meant to be shared between threads.
const QCollator& RussianCollator(bool caseSensitive) {
  // Both thread_local collators are built on a thread's first call, whichever mode it asks for.
  // They live until the thread ends, so the returned reference stays valid on that thread.
  thread_local QCollator sensitive = [] {
    QCollator c(QLocale(QLocale::Russian, QLocale::Russia));
    c.setCaseSensitivity(Qt::CaseSensitive);
    return c;
  }();
  thread_local QCollator insensitive = [] {
    QCollator c(QLocale(QLocale::Russian, QLocale::Russia));
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
  }();
  return caseSensitive ? sensitive : insensitive;
}

// QCollator::compare and CompareStr may return any magnitude; the Ansi comparisons collapse it to
// -1, 0 or 1.
int Normalize(int r) { return r < 0 ? -1 : (r > 0 ? 1 : 0); }

}  // namespace

int AnsiCompareStr(const String& a, const String& b) {
  const int r = RussianCollator(true).compare(a, b);
  // Texts the collation holds equal but that differ (say, in ignorable characters) keep a stable order.
  if (r == 0 && a != b) return Normalize(CompareStr(a, b));
  return Normalize(r);
}

int AnsiCompareText(const String& a, const String& b) {
  const int r = RussianCollator(false).compare(a, b);
  // When the collator ties two different texts, their lower-case forms decide by code unit. Texts
  // that differ only in case, such as "Abc" and "abc", keep the collator's 0, so AnsiSameText
  // holds for them.
  if (r == 0 && a != b) {
    const String la = a.toLower();
    const String lb = b.toLower();
    if (la != lb) return Normalize(CompareStr(la, lb));
  }
  return Normalize(r);
}

bool AnsiSameStr(const String& a, const String& b) { return a == b; }
bool AnsiSameText(const String& a, const String& b) { return AnsiCompareText(a, b) == 0; }

bool AnsiStartsText(const String& subText, const String& text) {
  // The prefix is cut by code units to subText's length and compared through the collation. A text
  // shorter than subText is false without comparing.
  return text.size() >= subText.size() && AnsiSameText(text.left(subText.size()), subText);
}

bool AnsiEndsText(const String& subText, const String& text) {
  return text.size() >= subText.size() && AnsiSameText(text.right(subText.size()), subText);
}

// Unlike the Text forms, these compare code units exactly, with no collation.
bool AnsiStartsStr(const String& subText, const String& text) { return text.startsWith(subText); }
bool AnsiEndsStr(const String& subText, const String& text) { return text.endsWith(subText); }
// Here text comes first, while the Starts and Ends forms take subText first. Case folding is Qt's,
// not the Russian collation.
bool AnsiContainsText(const String& text, const String& subText) { return text.contains(subText, Qt::CaseInsensitive); }

// ---- positions and pieces ----

int Length(const String& s) { return int(s.size()); }

int Pos(const String& sub, const String& s) { return PosEx(sub, s, 1); }

int PosEx(const String& sub, const String& s, int offset) {
  // An empty sub, or an offset outside 1..size, gives 0, and indexOf's -1 for a miss also becomes
  // 0. PosEx("l", "hello", 4) searches from index 3 and returns 4.
  if (sub.isEmpty() || offset < 1 || offset > s.size()) return 0;
  return int(s.indexOf(sub, offset - 1)) + 1;
}

int AnsiPos(const String& sub, const String& s) { return Pos(sub, s); }

String Copy(const String& s, int index, int count) {
  // An index below 1 moves to 1 without shortening count, so Copy("abc", 0, 2) is "ab". mid clips
  // a count that runs past the end.
  if (index < 1) index = 1;
  if (count <= 0 || index > s.size()) return String();
  return s.mid(index - 1, count);
}

String Copy(const String& s, int index) { return Copy(s, index, std::numeric_limits<int>::max()); }

void Delete(String& s, int index, int count) {
  // An index outside the text, or a count of 0 or less, leaves s as is. A count past the end
  // removes the rest of the text.
  if (index < 1 || index > s.size() || count <= 0) return;
  s.remove(index - 1, count);
}

void Insert(const String& source, String& s, int index) {
  // The index is clamped to 1..size+1, so an index past the end appends and one below 1 prepends.
  if (index < 1) index = 1;
  if (index > s.size() + 1) index = int(s.size()) + 1;
  s.insert(index - 1, source);
}

String StringOfChar(QChar c, int count) { return count > 0 ? String(count, c) : String(); }

int LastDelimiter(const String& delimiters, const String& s) {
  // Scans back from the end: LastDelimiter("/\\", "a/b\\c") finds the backslash at 0-based 3 and
  // returns 4.
  for (int i = int(s.size()) - 1; i >= 0; --i)
    if (delimiters.contains(s[i])) return i + 1;
  return 0;
}

bool IsDelimiter(const String& delimiters, const String& s, int index) {
  if (index < 1 || index > s.size()) return false;
  return delimiters.contains(s[index - 1]);
}

String StringReplace(const String& s, const String& oldPattern, const String& newPattern, TReplaceFlags flags) {
  if (oldPattern.isEmpty()) return s;
  const Qt::CaseSensitivity cs = flags.Contains(rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
  if (flags.Contains(rfReplaceAll)) {
    String r = s;
    return r.replace(oldPattern, newPattern, cs);
  }
  // Without rfReplaceAll, only the first match is replaced: StringReplace("a-b-c", "-", "+") gives
  // "a+b-c".
  const qsizetype at = s.indexOf(oldPattern, 0, cs);
  if (at < 0) return s;
  return s.left(at) + newPattern + s.mid(at + oldPattern.size());
}

// ---- quoting ----

String QuotedStr(const String& s) { return AnsiQuotedStr(s, QLatin1Char('\'')); }

String AnsiQuotedStr(const String& s, QChar quote) {
  String r = s;
  // Every quote inside is doubled before the text is enclosed, so it's becomes 'it''s'.
  r.replace(quote, String(2, quote));
  return quote + r + quote;
}

String AnsiExtractQuotedStr(const String& s, int& pos, QChar quote) {
  if (pos < 1 || pos > s.size() || s[pos - 1] != quote) return String();
  String result;
  int i = pos;  // 0-based index of the character after the opening quote
  // For 'a''b'c from pos 1, "a" is copied, the doubled quote gives one quote, then "b" follows.
  // The quote before "c" closes, and pos ends at 7, on "c". A quote never closed reads to the end
  // and leaves pos at size+1.
  while (i < s.size()) {
    if (s[i] == quote) {
      if (i + 1 < s.size() && s[i + 1] == quote) {
        result += quote;
        i += 2;
        continue;
      }
      ++i;
      break;
    }
    result += s[i];
    ++i;
  }
  pos = i + 1;
  return result;
}

String AnsiDequotedStr(const String& s, QChar quote) {
  int pos = 1;
  const String r = AnsiExtractQuotedStr(s, pos, quote);
  // An empty result with pos unmoved means there was no leading quote. An empty quoted text such
  // as '' moves pos to 3 and so comes back as "".
  if (r.isEmpty() && pos == 1) return s;
  // Only a text that is quoted as a whole loses its quotes.
  if (pos != s.size() + 1) return s;
  return r;
}

// ---- lines ----

String AdjustLineBreaks(const String& s) {
  String r;
  r.reserve(s.size());
  for (int i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (c == QLatin1Char('\r')) {
      r += QLatin1String("\r\n");
      // A CR followed directly by LF is one break, so "a\rb\n\r\nc" becomes "a\r\nb\r\n\r\nc".
      if (i + 1 < s.size() && s[i + 1] == QLatin1Char('\n')) ++i;
    } else if (c == QLatin1Char('\n')) {
      r += QLatin1String("\r\n");
    } else {
      r += c;
    }
  }
  return r;
}

// ---- file names ----
// Both '/' and '\\' separate folders, so that names written on Windows read the same here.

namespace {
const String kPathDelimiters = QStringLiteral("/\\");
bool IsPathDelimiter(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }
}  // namespace

// Keeps the trailing delimiter: "dir/sub/file.txt" gives "dir/sub/", and a name without a
// delimiter gives "".
String ExtractFilePath(const String& fileName) { return fileName.left(LastDelimiter(kPathDelimiters, fileName)); }

String ExtractFileDir(const String& fileName) {
  const int at = LastDelimiter(kPathDelimiters, fileName);
  // A delimiter at position 1 is kept, so "/file" gives "/", and no delimiter gives "". Otherwise
  // it is dropped, so "dir/file" gives "dir".
  if (at <= 1) return fileName.left(at);
  return fileName.left(at - 1);
}

String ExtractFileName(const String& fileName) { return fileName.mid(LastDelimiter(kPathDelimiters, fileName)); }

String ExtractFileExt(const String& fileName) {
  // Searching for the dot together with the delimiters means a dot in a folder name does not
  // count. So "a.b/c" has no extension, and "c.tar.gz" gives ".gz".
  const int at = LastDelimiter(QStringLiteral("/\\."), fileName);
  if (at > 0 && fileName[at - 1] == QLatin1Char('.')) return fileName.mid(at - 1);
  return String();
}

String ChangeFileExt(const String& fileName, const String& extension) {
  const int at = LastDelimiter(QStringLiteral("/\\."), fileName);
  // The extension is appended as given, so pass its dot: ("a.txt", ".bak") and ("a", ".bak") both
  // give "a.bak".
  if (at > 0 && fileName[at - 1] == QLatin1Char('.')) return fileName.left(at - 1) + extension;
  return fileName + extension;
}

String IncludeTrailingPathDelimiter(const String& path) {
  // Either delimiter counts as present; a missing one is added as '/', so an empty path becomes
  // "/".
  if (!path.isEmpty() && IsPathDelimiter(path.back())) return path;
  return path + QLatin1Char('/');
}

String ExcludeTrailingPathDelimiter(const String& path) {
  // A one-character path is kept, so "/" stays the root.
  if (path.size() > 1 && IsPathDelimiter(path.back())) return path.left(path.size() - 1);
  return path;
}

bool FileExists(const String& fileName) {
  const QFileInfo info(fileName);
  return info.exists() && !info.isDir();
}

String FileKindText(unsigned mode) {
  // Character and block devices share one text.
  if (S_ISFIFO(mode)) return String::fromUtf8(SKindFifo);
  if (S_ISDIR(mode)) return String::fromUtf8(SKindDirectory);
  if (S_ISCHR(mode) || S_ISBLK(mode)) return String::fromUtf8(SKindDevice);
  if (S_ISSOCK(mode)) return String::fromUtf8(SKindSocket);
  return String::fromUtf8(SKindOther);
}

String SpecialFileKind(const String& fileName) {
  struct stat info {};
  // stat only reads the file's type, so a FIFO is never opened. A failing stat, such as for a
  // missing name, and a regular file both give "".
  if (::stat(QFile::encodeName(fileName).constData(), &info) != 0 || S_ISREG(info.st_mode)) return String();
  return FileKindText(info.st_mode);
}

String SystemErrorReason(int error) {
  // ENOSPC and EDQUOT share the program's own text. Any other number gets strerror's text, read in
  // the local 8-bit encoding.
  if (error == ENOSPC || error == EDQUOT) return String::fromUtf8(SNoSpaceLeft);
  return String::fromLocal8Bit(std::strerror(error));
}

bool DirectoryExists(const String& dir) { return QFileInfo(dir).isDir(); }
bool DeleteFile(const String& fileName) { return QFile::remove(fileName); }
bool RenameFile(const String& oldName, const String& newName) {
  // An existing newName makes the call fail with nothing renamed.
  if (QFileInfo::exists(newName)) return false;
  return QFile::rename(oldName, newName);
}
String GetCurrentDir() { return QDir::currentPath(); }
String ExpandFileName(const String& fileName) { return QFileInfo(fileName).absoluteFilePath(); }
