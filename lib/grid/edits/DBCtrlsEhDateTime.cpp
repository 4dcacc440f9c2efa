// The rules of the date-time edit, free of any window: the edit format of a kind, the mask and
// element table an edit format makes, reading element numbers from a text, composing a value
// from them (strictly while typing, leniently when posting) and stepping the element under the
// caret.
#include "grid/edits/DBCtrlsEh.h"

#include "grid/edits/DBCtrlsEhConsts.h"
#include "system/Format.h"

#include <cassert>

namespace {

int ElementOfLetter(QChar upper) {
  switch (upper.unicode()) {
    case 'Y': return dteYearEh;
    case 'M': return dteMonthEh;
    case 'D': return dteDayEh;
    case 'H': return dteHourEh;
    case 'N': return dteMinuteEh;
    case 'S': return dteSecEh;
    default: return -1;
  }
}

/// The characters the mask edit gives a meaning; they stay literals by an escape.
bool IsMaskSpecial(QChar upper) {
  static const String kSpecials = QStringLiteral("!#09;<>ACL\\");
  return kSpecials.contains(upper);
}

}  // namespace

TDateOrderEh DateOrderOfFormatEh(const String& shortDateFormat) {
  for (QChar c : shortDateFormat) {
    switch (c.toUpper().unicode()) {
      case 'D': return doDMYEh;
      case 'M': return doMDYEh;
      case 'Y': return doYMDEh;
      default: break;
    }
  }
  return doDMYEh;
}

bool FourDigitYearOfFormatEh(const String& shortDateFormat) { return shortDateFormat.toUpper().contains("YYY"); }

String DateTimeEditFormatEh(TDateTimeKindEh kind, TDateOrderEh order, bool fourDigitYear) {
  const String year = fourDigitYear ? QStringLiteral("YYYY") : QStringLiteral("YY");
  String date;
  switch (order) {
    case doMDYEh: date = "MM/DD/" + year; break;
    case doDMYEh: date = "DD/MM/" + year; break;
    case doYMDEh: date = year + "/MM/DD"; break;
  }
  switch (kind) {
    case dtkDateEh: return date;
    case dtkTimeEh: return QStringLiteral("HH:NN:SS");
    case dtkDateTimeEh: return date + " HH:NN:SS";
    case dtkCustomEh: break;
  }
  return String();
}

namespace {

/// Walks an edit format once, making its edit mask and placing each element's run of letters
/// in the layout.
class TDateTimeMaskBuilder {
public:
  TDateTimeMaskBuilder(const String& editFormat, TDateTimeLayoutEh& layout) : FFormat(editFormat), FLayout(layout) {}

  String Build() {
    for (int i = 0; i < FFormat.size(); ++i) Take(i);
    EndElement();
    return FMask;
  }

private:
  void Take(int i) {
    const QChar c = FFormat[i];
    const QChar upper = c.toUpper();
    if (!FEscaped && ElementOfLetter(upper) >= 0) {
      AddLetter(upper, i);
      return;
    }
    if (!FEscaped && c == '\\') {
      EndElement();
      FEscaped = true;
      return;
    }
    AddLiteral(c, upper);
  }

  void AddLetter(QChar upper, int i) {
    if (FRunLength > 0 && upper == FRunLetter) {
      ++FRunLength;
    } else {
      EndElement();
      FRunLetter = upper;
      FRunLength = 1;
    }
    if (FRunLength > (upper == 'Y' ? 4 : 2))
      throw Exception(Format(DBCtrlsEhConsts::SElementTooLong, {Variant(FFormat), Variant(i + 1)}));
    ++FTextPos;
  }

  void AddLiteral(QChar c, QChar upper) {
    EndElement();
    ++FTextPos;
    // An escaped special character stays a literal of the mask too.
    if (IsMaskSpecial(upper))
      FMask += QChar('\\') + String(c);
    else
      FMask += c;
    FEscaped = false;
  }

  void EndElement() {
    if (FRunLength == 0) return;
    const int element = ElementOfLetter(FRunLetter);
    assert(element >= 0);
    const bool lengthOk = FRunLetter == 'Y' ? (FRunLength == 2 || FRunLength == 4) : FRunLength == 2;
    if (!lengthOk) throw Exception(Format(DBCtrlsEhConsts::SInvalidElementLength, {Variant(String(FRunLetter))}));
    TDateTimeElementPosEh& pos = FLayout.Elements[size_t(element)];
    if (pos.Present) throw Exception(Format(DBCtrlsEhConsts::SDuplicatingElement, {Variant(String(FRunLetter))}));
    pos.Pos = FTextPos - FRunLength + 1;
    pos.Length = FRunLength;
    pos.Present = true;
    FMask += String(FRunLength, QChar('9'));
    FRunLength = 0;
  }

  const String& FFormat;
  TDateTimeLayoutEh& FLayout;
  String FMask = QStringLiteral("!");
  int FTextPos = 0;  // characters of the text so far
  QChar FRunLetter;
  int FRunLength = 0;
  bool FEscaped = false;
};

void AppendQuotedLiteral(String& display, String& literal) {
  if (literal.isEmpty()) return;
  display += "'" + String(literal).replace("'", "''") + "'";
  literal.clear();
}

/// The display format: element letters and separators as they stand, other runs quoted.
String DateTimeDisplayFormat(const String& editFormat) {
  String display, literal;
  for (int i = 0; i < editFormat.size(); ++i) {
    const QChar c = editFormat[i];
    if (c == '\\') {
      if (i + 1 < editFormat.size()) literal += editFormat[++i];
      continue;
    }
    if (ElementOfLetter(c.toUpper()) >= 0 || c == '/' || c == ':') {
      AppendQuotedLiteral(display, literal);
      display += ElementOfLetter(c.toUpper()) >= 0 ? c.toUpper() : c;
      continue;
    }
    literal += c;
  }
  AppendQuotedLiteral(display, literal);
  return display;
}

}  // namespace

TDateTimeLayoutEh BuildDateTimeLayoutEh(const String& editFormat) {
  TDateTimeLayoutEh layout;
  if (editFormat.isEmpty()) return layout;
  layout.EditMask = TDateTimeMaskBuilder(editFormat, layout).Build() + ";1; ";
  layout.DisplayFormat = DateTimeDisplayFormat(editFormat);
  return layout;
}

std::array<int, 6> ReadDateTimeElementsEh(const String& text, const TDateTimeLayoutEh& layout, int currentYear) {
  std::array<int, 6> parts;
  parts.fill(-1);
  for (size_t e = 0; e < 6; ++e) {
    const TDateTimeElementPosEh& pos = layout.Elements[e];
    if (!pos.Present) continue;
    const String digits = text.mid(pos.Pos - 1, pos.Length);
    int number = 0;
    bool any = false, valid = true;
    for (QChar c : digits) {
      if (c == ' ') continue;
      if (!c.isDigit()) {
        valid = false;
        break;
      }
      number = number * 10 + c.digitValue();
      any = true;
    }
    if (!valid || !any) continue;
    if (e == dteYearEh && number < 100) {
      // The 60-year window: a two-digit year lands within 40 years ahead and 60 years back.
      number += ((currentYear - 60) / 100) * 100;
      if (number < currentYear - 60) number += 100;
    }
    parts[e] = number;
  }
  return parts;
}

namespace {

/// Lenient: missing date parts come from today, and out-of-range parts are cut to their range.
void FillLenientElements(std::array<int, 6>& parts, TDateTime today) {
  int& y = parts[dteYearEh];
  int& m = parts[dteMonthEh];
  int& d = parts[dteDayEh];
  int ty = 0, tm = 0, td = 0;
  DecodeDate(today, ty, tm, td);
  if (y < 1) y = ty;
  if (m < 1) m = tm;
  if (d < 1) d = td;
  m = std::min(m, 12);
  y = std::min(y, 9999);
  d = std::min(d, DaysInAMonth(y, m));
  parts[dteHourEh] = std::clamp(parts[dteHourEh], 0, 23);
  parts[dteMinuteEh] = std::clamp(parts[dteMinuteEh], 0, 59);
  parts[dteSecEh] = std::clamp(parts[dteSecEh], 0, 59);
}

/// Strict: the parts the format has no element for take their lowest value.
void FillAbsentElements(std::array<int, 6>& parts, const TDateTimeLayoutEh& layout) {
  for (size_t e = 0; e < parts.size(); ++e)
    if (!layout.Elements[e].Present) parts[e] = e <= size_t(dteDayEh) ? 1 : 0;
}

/// Whether the parts make a calendar date (or no date at all) and a time of day.
bool ElementsInRange(const std::array<int, 6>& parts) {
  const int y = parts[dteYearEh], m = parts[dteMonthEh], d = parts[dteDayEh];
  const bool noDate = y < 0 && m < 0 && d < 0;
  TDateTime probe;
  if (!noDate && (y < 1 || m < 1 || d < 1 || y > 9999 || !TryEncodeDate(y, m, d, probe))) return false;
  const int h = parts[dteHourEh], n = parts[dteMinuteEh], s = parts[dteSecEh];
  return h >= 0 && h <= 23 && n >= 0 && n <= 59 && s >= 0 && s <= 59;
}

}  // namespace

bool ComposeDateTimeEh(std::array<int, 6> parts, const TDateTimeLayoutEh& layout, const Variant& base, bool lenient,
                       TDateTime today, Variant& result) {
  result = Null();
  if (std::all_of(parts.begin(), parts.end(), [](int p) { return p == -1; })) return true;
  if (lenient)
    FillLenientElements(parts, today);
  else
    FillAbsentElements(parts, layout);
  if (!ElementsInRange(parts)) return false;
  // The base's parts, by element.
  std::array<int, 6> b = {1900, 1, 1, 0, 0, 0};
  int bms = 0;
  // A stored value no calendar date stands for gives nothing to keep.
  if (!base.IsClear() && IsDecodableDateTime(base.ToDateTime()))
    DecodeDateTime(base.ToDateTime(), b[dteYearEh], b[dteMonthEh], b[dteDayEh], b[dteHourEh], b[dteMinuteEh],
                   b[dteSecEh], bms);
  // A typed part replaces the base's; date parts count from 1, time parts from 0.
  for (size_t e = 0; e < parts.size(); ++e)
    if (layout.Elements[e].Present && parts[e] >= (e <= size_t(dteDayEh) ? 1 : 0)) b[e] = parts[e];
  // A base day that the new month or year does not have is cut to the month's last day.
  b[dteDayEh] = std::min(b[dteDayEh], DaysInAMonth(b[dteYearEh], b[dteMonthEh]));
  TDateTime value;
  if (!TryEncodeDateTime(b[dteYearEh], b[dteMonthEh], b[dteDayEh], b[dteHourEh], b[dteMinuteEh], b[dteSecEh], bms,
                         value))
    return false;
  result = Variant(value);
  return true;
}

bool IncrementDateTimeElementEh(const String& editFormat, String& text, int& selStart, int& selLength, bool up) {
  String pattern;
  for (int i = 0; i < editFormat.size(); ++i) {
    const QChar c = editFormat[i];
    if (c == '\\') {
      ++i;
      pattern += ' ';
      continue;
    }
    const QChar upper = c.toUpper();
    pattern += ElementOfLetter(upper) >= 0 ? upper : (c == '/' || c == ':') ? c : QChar(' ');
  }
  pattern = pattern.left(text.size()).leftJustified(text.size(), ' ');
  if (pattern.isEmpty()) return false;
  int p = std::min(selStart + 1, int(pattern.size()));
  // On a separator of the pattern itself the element to its right is meant.
  if (pattern[p - 1] == '/' || pattern[p - 1] == ':') {
    ++p;
    if (p > pattern.size()) return false;
  }
  const QChar letter = pattern[p - 1];
  const int element = ElementOfLetter(letter);
  if (element < 0) return false;
  const int start = pattern.indexOf(letter);
  int length = 0;
  while (start + length < pattern.size() && pattern[start + length] == letter) ++length;
  bool ok = false;
  int number = text.mid(start, length).trimmed().toInt(&ok);
  if (!ok) number = 0;
  int low = 0, high = 0;
  switch (element) {
    case dteDayEh: low = 1, high = 31; break;
    case dteMonthEh: low = 1, high = 12; break;
    case dteHourEh: low = 0, high = 23; break;
    case dteMinuteEh:
    case dteSecEh: low = 0, high = 59; break;
    case dteYearEh:
      // A two-digit year wraps within its two digits.
      if (length == 2) low = 0, high = 99;
      else low = 1, high = 9999;
      break;
    default: break;
  }
  if (up)
    number = number + 1 > high || number < low ? low : number + 1;
  else
    number = number - 1 < low || number > high ? high : number - 1;
  const String digits = QString::number(number).rightJustified(length, '0');
  text.replace(start, length, digits);
  selStart = start;
  selLength = length;
  return true;
}
