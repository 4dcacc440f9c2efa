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

TDateTimeLayoutEh BuildDateTimeLayoutEh(const String& editFormat) {
  TDateTimeLayoutEh layout;
  if (editFormat.isEmpty()) return layout;
  String mask = QStringLiteral("!");
  int textPos = 0;  // characters of the text so far
  QChar runLetter;
  int runLength = 0;
  auto endElement = [&] {
    if (runLength == 0) return;
    const int element = ElementOfLetter(runLetter);
    assert(element >= 0);
    const bool lengthOk = runLetter == 'Y' ? (runLength == 2 || runLength == 4) : runLength == 2;
    if (!lengthOk) throw Exception(Format(DBCtrlsEhConsts::SInvalidElementLength, {Variant(String(runLetter))}));
    TDateTimeElementPosEh& pos = layout.Elements[size_t(element)];
    if (pos.Present) throw Exception(Format(DBCtrlsEhConsts::SDuplicatingElement, {Variant(String(runLetter))}));
    pos.Pos = textPos - runLength + 1;
    pos.Length = runLength;
    pos.Present = true;
    mask += String(runLength, QChar('9'));
    runLength = 0;
  };
  bool escaped = false;
  for (int i = 0; i < editFormat.size(); ++i) {
    const QChar c = editFormat[i];
    const QChar upper = c.toUpper();
    if (!escaped && ElementOfLetter(upper) >= 0) {
      if (runLength > 0 && upper == runLetter) {
        ++runLength;
      } else {
        endElement();
        runLetter = upper;
        runLength = 1;
      }
      if (runLength > (upper == 'Y' ? 4 : 2))
        throw Exception(Format(DBCtrlsEhConsts::SElementTooLong, {Variant(editFormat), Variant(i + 1)}));
      ++textPos;
      continue;
    }
    if (!escaped && c == '\\') {
      endElement();
      escaped = true;
      continue;
    }
    endElement();
    ++textPos;
    // An escaped special character stays a literal of the mask too.
    if (IsMaskSpecial(upper))
      mask += QChar('\\') + String(c);
    else
      mask += c;
    escaped = false;
  }
  endElement();
  layout.EditMask = mask + ";1; ";

  // The display format: element letters and separators as they stand, other runs quoted.
  String display, literal;
  auto flush = [&] {
    if (literal.isEmpty()) return;
    display += "'" + String(literal).replace("'", "''") + "'";
    literal.clear();
  };
  for (int i = 0; i < editFormat.size(); ++i) {
    const QChar c = editFormat[i];
    if (c == '\\') {
      if (i + 1 < editFormat.size()) literal += editFormat[++i];
      continue;
    }
    if (ElementOfLetter(c.toUpper()) >= 0 || c == '/' || c == ':') {
      flush();
      display += ElementOfLetter(c.toUpper()) >= 0 ? c.toUpper() : c;
      continue;
    }
    literal += c;
  }
  flush();
  layout.DisplayFormat = display;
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

bool ComposeDateTimeEh(std::array<int, 6> parts, const TDateTimeLayoutEh& layout, const Variant& base, bool lenient,
                       TDateTime today, Variant& result) {
  result = Null();
  if (std::all_of(parts.begin(), parts.end(), [](int p) { return p == -1; })) return true;
  int& y = parts[dteYearEh];
  int& m = parts[dteMonthEh];
  int& d = parts[dteDayEh];
  int& h = parts[dteHourEh];
  int& n = parts[dteMinuteEh];
  int& s = parts[dteSecEh];
  if (lenient) {
    int ty = 0, tm = 0, td = 0;
    DecodeDate(today, ty, tm, td);
    if (y < 1) y = ty;
    if (m < 1) m = tm;
    if (d < 1) d = td;
    m = std::min(m, 12);
    y = std::min(y, 9999);
    d = std::min(d, DaysInAMonth(y, m));
    h = std::clamp(h, 0, 23);
    n = std::clamp(n, 0, 59);
    s = std::clamp(s, 0, 59);
  } else {
    const auto absent = [layout](TDateTimeElementEh e) { return !layout.Elements[size_t(e)].Present; };
    if (absent(dteYearEh)) y = 1;
    if (absent(dteMonthEh)) m = 1;
    if (absent(dteDayEh)) d = 1;
    if (absent(dteHourEh)) h = 0;
    if (absent(dteMinuteEh)) n = 0;
    if (absent(dteSecEh)) s = 0;
  }
  const bool noDate = y < 0 && m < 0 && d < 0;
  if (!noDate) {
    TDateTime probe;
    if (y < 1 || m < 1 || d < 1 || y > 9999 || !TryEncodeDate(y, m, d, probe)) return false;
  }
  if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59) return false;
  int by = 1900, bm = 1, bd = 1, bh = 0, bn = 0, bs = 0, bms = 0;
  // A stored value no calendar date stands for gives nothing to keep.
  if (!base.IsClear() && IsDecodableDateTime(base.ToDateTime()))
    DecodeDateTime(base.ToDateTime(), by, bm, bd, bh, bn, bs, bms);
  const auto present = [layout](TDateTimeElementEh e) { return layout.Elements[size_t(e)].Present; };
  if (present(dteYearEh) && y > 0) by = y;
  if (present(dteMonthEh) && m > 0) bm = m;
  if (present(dteDayEh) && d > 0) bd = d;
  if (present(dteHourEh) && h >= 0) bh = h;
  if (present(dteMinuteEh) && n >= 0) bn = n;
  if (present(dteSecEh) && s >= 0) bs = s;
  // A base day that the new month or year does not have is cut to the month's last day.
  bd = std::min(bd, DaysInAMonth(by, bm));
  TDateTime value;
  if (!TryEncodeDateTime(by, bm, bd, bh, bn, bs, bms, value)) return false;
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
