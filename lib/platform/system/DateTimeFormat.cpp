// Date and time text in the program's fixed settings: FormatDateTime's patterns and the
// readers StrToDate / StrToTime / StrToDateTime (day.month.year, hours:minutes:seconds).
#include "system/DateTime.h"

#include "system/Exceptions.h"
#include "system/Format.h"

#include <QDate>

namespace {

// Fields of one moment, decoded once per FormatDateTime call; Dow runs 1 = Sunday .. 7 = Saturday.
struct TParts {
  int Year, Month, Day, Hour, Min, Sec, Msec, Dow;
};

// For values IsDecodableDateTime rejects, the decoders raise EInvalidOp here, before any text is
// written.
TParts Split(TDateTime value) {
  TParts p{};
  DecodeDateTime(value, p.Year, p.Month, p.Day, p.Hour, p.Min, p.Sec, p.Msec);
  p.Dow = DayOfWeek(value);
  return p;
}

// Names by 1-based index; dates before 01.01.0001 decode to month 0 and get no name.
String NameAt(const String* names, int count, int index) { return index >= 1 && index <= count ? names[index - 1] : String(); }

// Pads with zeros to at least width and never cuts: Digits(5, 2) is "05", Digits(123, 2) stays
// "123".
String Digits(int value, int width) { return String::number(value).rightJustified(width, QLatin1Char('0')); }

// Compares only as many characters as the token has; near the end of the format the shorter slice
// simply fails to match.
bool StartsWithCI(const String& s, int at, const char* token) {
  return s.mid(at, int(qstrlen(token))).compare(QLatin1String(token), Qt::CaseInsensitive) == 0;
}

// True when an am/pm token follows somewhere after `from`, which makes hours 12-hour based.
bool HasAmPmAfter(const String& format, int from) {
  // Quoted literals are skipped whole so that "am/pm" inside quotes does not make hours 12-hour;
  // an unclosed quote ends the search with false.
  for (int i = from; i < format.size(); ++i) {
    const QChar c = format[i];
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      const int close = int(format.indexOf(c, i + 1));
      if (close < 0) return false;
      i = close;
      continue;
    }
    if (StartsWithCI(format, i, "am/pm") || StartsWithCI(format, i, "a/p") || StartsWithCI(format, i, "ampm")) return true;
  }
  return false;
}

// Walks a format and builds the text in FOut; t, tt, c, ddddd and dddddd expand the settings' own
// formats through recursive Append calls on the same object, so everything lands in one output.
class TDateFormatter {
public:
  explicit TDateFormatter(TDateTime value) : FP(Split(value)) {}

  void Append(const String& format, int depth = 0) {
    if (depth > 2) return;  // ddddd / c inside the settings' own formats cannot nest further
    bool lastWasHour = false;
    int i = 0;
    const int n = int(format.size());
    while (i < n) {
      const QChar c = format[i];
      const QChar u = c.toUpper();
      // The run is counted case-insensitively for every character, but quotes and the non-letter
      // tokens ignore it and take only what they need.
      int count = 1;
      while (i + count < n && format[i + count].toUpper() == u) ++count;
      if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
        int close = int(format.indexOf(c, i + 1));
        // An unclosed quote copies the rest of the format as text.
        if (close < 0) close = n;
        FOut += format.mid(i + 1, close - i - 1);
        i = close + 1;
        continue;
      }
      const bool letter = (u >= QLatin1Char('A') && u <= QLatin1Char('Z'));
      QChar token = u;
      // "m" right after an hour token (literals in between do not count) means minutes.
      if (token == QLatin1Char('M') && lastWasHour) token = QLatin1Char('N');
      // AppendToken returns how many characters it took, which can differ from count: 5 for
      // "am/pm", 1 for each '/' of "//".
      i += AppendToken(format, i, c, token, count, depth);
      // Only letters reset the flag, so in "hh:mm" the ':' keeps it and "mm" gives minutes, while
      // in "hh dd mm" the "dd" clears it and "mm" is the month.
      if (letter) lastWasHour = token == QLatin1Char('H');
    }
  }

  String Result() const { return FOut; }

private:
  // Writes the token at i of the format, a run of `count` equal letters; returns how many
  // characters of the format it took.
  int AppendToken(const String& format, int i, QChar c, QChar token, int count, int depth) {
    const TFormatSettings& fs = FormatSettings();
    switch (token.unicode()) {
      // One or two y give the year modulo 100; three or more give four digits, so "yyy" prints
      // like "yyyy".
      case 'Y': FOut += count <= 2 ? Digits(FP.Year % 100, 2) : Digits(FP.Year, 4); return count;
      case 'M': AppendMonth(count); return count;
      case 'D': AppendDay(count, depth); return count;
      // 12-hour hours depend only on an am/pm token later in this same format string, not in an
      // enclosing or nested one.
      case 'H': AppendHour(count, HasAmPmAfter(format, i + count)); return count;
      case 'N': FOut += count == 1 ? String::number(FP.Min) : Digits(FP.Min, 2); return count;
      case 'S': FOut += count == 1 ? String::number(FP.Sec) : Digits(FP.Sec, 2); return count;
      // "z" and "zz" give the milliseconds unpadded; three or more z give three digits.
      case 'Z': FOut += count <= 2 ? String::number(FP.Msec) : Digits(FP.Msec, 3); return count;
      case 'T': Append(count == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, depth + 1); return count;
      case 'C':
        Append(fs.ShortDateFormat, depth + 1);
        // The time follows the short date only when some part of it is non-zero, so midnight
        // prints as the date alone.
        if (FP.Hour != 0 || FP.Min != 0 || FP.Sec != 0 || FP.Msec != 0) {
          FOut += QLatin1Char(' ');
          Append(fs.LongTimeFormat, depth + 1);
        }
        return count;
      default: return AppendOther(format, i, c, token);
    }
  }

  void AppendMonth(int count) {
    const TFormatSettings& fs = FormatSettings();
    if (count == 1) FOut += String::number(FP.Month);
    else if (count == 2) FOut += Digits(FP.Month, 2);
    else if (count == 3) FOut += NameAt(fs.ShortMonthNames, 12, FP.Month);
    else FOut += NameAt(fs.LongMonthNames, 12, FP.Month);
  }

  void AppendDay(int count, int depth) {
    const TFormatSettings& fs = FormatSettings();
    switch (count) {
      case 1: FOut += String::number(FP.Day); break;
      case 2: FOut += Digits(FP.Day, 2); break;
      // ddd and dddd name the weekday; five d expand the short date format and six or more the
      // long one.
      case 3: FOut += NameAt(fs.ShortDayNames, 7, FP.Dow); break;
      case 4: FOut += NameAt(fs.LongDayNames, 7, FP.Dow); break;
      case 5: Append(fs.ShortDateFormat, depth + 1); break;
      default: Append(fs.LongDateFormat, depth + 1); break;
    }
  }

  void AppendHour(int count, bool twelveHour) {
    int hour = FP.Hour;
    if (twelveHour) {
      // Hour 0 becomes 12 and 13 becomes 1, so midnight and noon both print 12.
      hour %= 12;
      if (hour == 0) hour = 12;
    }
    FOut += count == 1 ? String::number(hour) : Digits(hour, 2);
  }

  // The am/pm tokens, the date and time separators and any other character as it stands.
  int AppendOther(const String& format, int i, QChar c, QChar token) {
    const TFormatSettings& fs = FormatSettings();
    // "am/pm" is tried before "a/p" and "ampm"; an 'A' that starts none of them falls through and
    // is copied as text.
    if (token == QLatin1Char('A') && StartsWithCI(format, i, "am/pm")) {
      FOut += AmPm(format.mid(i, 5), "am", "pm");
      return 5;
    }
    if (token == QLatin1Char('A') && StartsWithCI(format, i, "a/p")) {
      FOut += AmPm(format.mid(i, 3), "a", "p");
      return 3;
    }
    if (token == QLatin1Char('A') && StartsWithCI(format, i, "ampm")) {
      FOut += FP.Hour < 12 ? fs.TimeAMString : fs.TimePMString;
      return 4;
    }
    // Only '/' and ':' map to the settings' separators; any other character, unrecognised letters
    // included, is copied as it stands.
    if (c == QLatin1Char('/'))
      FOut += fs.DateSeparator;
    else if (c == QLatin1Char(':'))
      FOut += fs.TimeSeparator;
    else
      FOut += c;
    return 1;
  }

  // "am/pm" keeps the case of the pattern's letters: "AM/PM" -> "AM", "am/pm" -> "am".
  String AmPm(const String& token, const char* am, const char* pm) const {
    String word = String::fromLatin1(FP.Hour < 12 ? am : pm);
    // The letter for the current half of the day decides the case: with "am/PM", times before noon
    // give "am" and later ones "PM".
    const bool upper = token[FP.Hour < 12 ? 0 : token.indexOf(QLatin1Char('/')) + 1].isUpper();
    return upper ? word.toUpper() : word;
  }

  TParts FP;
  String FOut;
};

// ---- reading ----

class TScanner {
public:
  // The scanner keeps a reference, so the text must outlive it; each caller here scans its own
  // argument within one call.
  explicit TScanner(const String& text) : FS(text) {}

  // Only the space character counts as a blank.
  void SkipBlanks() {
    while (FPos < FS.size() && FS[FPos] == QLatin1Char(' ')) ++FPos;
  }
  bool AtEnd() const { return FPos >= FS.size(); }
  int Pos() const { return FPos; }
  void SetPos(int pos) { FPos = pos; }

  // Digits past 100000000 are still consumed, so the position lands after the whole number, but
  // the value stops growing and the number is refused, so long runs cannot overflow. digits counts
  // leading zeros too, which lets ScanDate tell "05" from "0005".
  bool Number(int& value, int& digits) {
    SkipBlanks();
    const int start = FPos;
    long long v = 0;
    while (FPos < FS.size() && FS[FPos] >= QLatin1Char('0') && FS[FPos] <= QLatin1Char('9')) {
      if (v < 100000000) v = v * 10 + (FS[FPos].unicode() - '0');
      ++FPos;
    }
    digits = FPos - start;
    if (digits == 0 || v >= 100000000) return false;
    value = int(v);
    return true;
  }

  // Blanks are skipped before separators as well as numbers, so "1 . 2 . 2024" reads like
  // "1.2.2024".
  bool Char(QChar c) {
    SkipBlanks();
    if (FPos < FS.size() && FS[FPos] == c) {
      ++FPos;
      return true;
    }
    return false;
  }

  bool Word(const String& word) {
    SkipBlanks();
    // An empty word never matches, so empty AM or PM strings in the settings cannot match without
    // consuming text.
    if (word.isEmpty() || FS.mid(FPos, word.size()).compare(word, Qt::CaseInsensitive) != 0) return false;
    FPos += int(word.size());
    return true;
  }

private:
  const String& FS;
  int FPos = 0;
};

// The year lands in the 100 years from the current year minus the window: with current year 2024
// and window 50 the pivot is 1974, so 30 gives 1930, below the pivot, hence 2030, and 80 gives
// 1980. A window of 0 or less takes the current century.
int ExpandTwoDigitYear(int year) {
  const int current = QDate::currentDate().year();
  const int window = FormatSettings().TwoDigitYearCenturyWindow;
  if (window <= 0) return current / 100 * 100 + year;
  const int pivot = current - window;
  int y = pivot / 100 * 100 + year;
  if (y < pivot) y += 100;
  return y;
}

// day.month[.year]; without a year the current year is taken.
bool ScanDate(TScanner& sc, TDateTime& date) {
  const QChar sep = FormatSettings().DateSeparator;
  int d = 0, m = 0, y = 0, dl = 0, ml = 0, yl = 0;
  // Day comes before month; ranges and the day against the month's length are left to
  // TryEncodeDate.
  if (!sc.Number(d, dl) || !sc.Char(sep) || !sc.Number(m, ml)) return false;
  if (sc.Char(sep)) {
    if (!sc.Number(y, yl)) return false;
    // Only one- and two-digit years are expanded, so "0024" stays year 24.
    if (yl <= 2) y = ExpandTwoDigitYear(y);
  } else {
    y = QDate::currentDate().year();
  }
  // A trailing separator after the year ("01.02.2024.") is tolerated as on the original system.
  sc.Char(sep);
  return TryEncodeDate(y, m, d, date);
}

// hours[:minutes[:seconds[.msec]]] [am|pm]; a bare hour needs am/pm.
bool ScanTime(TScanner& sc, TDateTime& time) {
  const TFormatSettings& fs = FormatSettings();
  int h = 0, n = 0, s = 0, z = 0, len = 0;
  if (!sc.Number(h, len)) return false;
  bool minutes = false;
  if (sc.Char(fs.TimeSeparator)) {
    if (!sc.Number(n, len)) return false;
    minutes = true;
    if (sc.Char(fs.TimeSeparator)) {
      if (!sc.Number(s, len)) return false;
      // Milliseconds may follow either the settings' decimal separator or a point.
      if (sc.Char(fs.DecimalSeparator) || sc.Char(QLatin1Char('.'))) {
        if (!sc.Number(z, len)) return false;
      }
    }
  }
  int ampm = -1;
  // Both the English words and the settings' words are accepted, English first.
  if (sc.Word(QStringLiteral("AM")) || sc.Word(fs.TimeAMString)) ampm = 0;
  else if (sc.Word(QStringLiteral("PM")) || sc.Word(fs.TimePMString)) ampm = 1;
  if (!minutes && ampm < 0) return false;
  if (ampm >= 0) {
    // With am/pm the hour must be 1..12: 12 am is 0, 12 pm stays 12 and 1 pm becomes 13; other
    // ranges are left to TryEncodeTime.
    if (h == 0 || h > 12) return false;
    if (h == 12) h = 0;
    if (ampm == 1) h += 12;
  }
  return TryEncodeTime(h, n, s, z, time);
}

// Trailing spaces are allowed; anything else left over makes the read fail.
bool FinishedAt(TScanner& sc) {
  sc.SkipBlanks();
  return sc.AtEnd();
}

}  // namespace

String FormatDateTime(const String& format, TDateTime value) {
  TDateFormatter f(value);
  // An empty format prints like "c".
  f.Append(format.isEmpty() ? QStringLiteral("c") : format);
  return f.Result();
}

String DateToStr(TDateTime date) { return FormatDateTime(FormatSettings().ShortDateFormat, date); }
String TimeToStr(TDateTime time) { return FormatDateTime(FormatSettings().LongTimeFormat, time); }
String DateTimeToStr(TDateTime value) { return FormatDateTime(QStringLiteral("c"), value); }

bool TryStrToDate(const String& text, TDateTime& value) {
  TScanner sc(text);
  TDateTime d;
  // value is written only on success, so the Def variants can fall back to their default.
  if (!ScanDate(sc, d) || !FinishedAt(sc)) return false;
  value = d;
  return true;
}

TDateTime StrToDate(const String& text) {
  TDateTime d;
  if (!TryStrToDate(text, d)) throw EConvertError(Format(QString::fromUtf8(SInvalidDate), {text}));
  return d;
}

TDateTime StrToDateDef(const String& text, TDateTime defaultValue) {
  TDateTime d;
  return TryStrToDate(text, d) ? d : defaultValue;
}

bool TryStrToTime(const String& text, TDateTime& value) {
  TScanner sc(text);
  TDateTime t;
  if (!ScanTime(sc, t) || !FinishedAt(sc)) return false;
  value = t;
  return true;
}

TDateTime StrToTime(const String& text) {
  TDateTime t;
  if (!TryStrToTime(text, t)) throw EConvertError(Format(QString::fromUtf8(SInvalidTime), {text}));
  return t;
}

bool TryStrToDateTime(const String& text, TDateTime& value) {
  TScanner sc(text);
  TDateTime d, t;
  // A date that scans but is followed by anything other than a valid time fails outright; it is
  // not retried as a time alone.
  if (ScanDate(sc, d)) {
    if (FinishedAt(sc)) {
      value = d;
      return true;
    }
    if (ScanTime(sc, t) && FinishedAt(sc)) {
      // Joins date and time by the same sign rule as TryEncodeDateTime.
      value = d.Value() < 0 ? TDateTime(d.Value() - t.Value()) : TDateTime(d.Value() + t.Value());
      return true;
    }
    return false;
  }
  // A time alone is a time on 30.12.1899.
  return TryStrToTime(text, value);
}

TDateTime StrToDateTime(const String& text) {
  TDateTime v;
  if (!TryStrToDateTime(text, v)) throw EConvertError(Format(QString::fromUtf8(SInvalidDateTime), {text}));
  return v;
}

TDateTime StrToDateTimeDef(const String& text, TDateTime defaultValue) {
  TDateTime v;
  return TryStrToDateTime(text, v) ? v : defaultValue;
}
