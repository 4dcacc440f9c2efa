// TCustomDBDateTimeEditEh: the date-time edit control over the rules of DBCtrlsEhDateTime.cpp:
// value and text, validation and posting, stepping by keys, wheel and up-down buttons, and the
// drop-down month calendar.
#include "grid/edits/DBCtrlsEh.h"

#include "grid/edits/DBCtrlsEhConsts.h"
#include "system/Format.h"
#include "system/ScopeGuard.h"

#include <cmath>

// The base constructor's CreateEditButton call reaches only the base version, because a virtual
// call made during a base constructor does not reach a derived override. RecreateEditButton swaps
// in the TVisibleEditButtonEh, and UpdateMask then builds the layout and mask. FFourDigitYear has
// to be set first, because UpdateMask passes it on to DateTimeEditFormatEh.
TCustomDBDateTimeEditEh::TCustomDBDateTimeEditEh(TComponent* aOwner) : TCustomDBEditEh(aOwner) {
  RecreateEditButton();
  FFourDigitYear = FourDigitYearOfFormatEh(FormatSettings().ShortDateFormat);
  UpdateMask();
}

TCustomDBDateTimeEditEh::~TCustomDBDateTimeEditEh() = default;

TEditButtonEh* TCustomDBDateTimeEditEh::CreateEditButton() {
  return new TVisibleEditButtonEh(static_cast<TWinControl*>(this));
}

// Re-reads the year width from the current short date format. It rebuilds the mask only when that
// width changed and the kind is a standard one. A custom kind keeps the format it was given, so a
// change in the locale leaves that format alone.
void TCustomDBDateTimeEditEh::UpdateFourDigitYear() {
  const bool four = FourDigitYearOfFormatEh(FormatSettings().ShortDateFormat);
  if (four == FFourDigitYear) return;
  FFourDigitYear = four;
  if (FKind != dtkCustomEh) UpdateMask();
}

// For a standard kind, the format comes from the kind, the date order of the short date format and
// FFourDigitYear. A custom kind reuses FEditFormat as it stands. The layout supplies the edit mask
// and also the DisplayFormat that FormatValue uses.
void TCustomDBDateTimeEditEh::UpdateMask() {
  if (FKind != dtkCustomEh)
    FEditFormat = DateTimeEditFormatEh(FKind, DateOrderOfFormatEh(FormatSettings().ShortDateFormat), FFourDigitYear);
  // Raises on a bad edit format before anything changes.
  TDateTimeLayoutEh layout = BuildDateTimeLayoutEh(FEditFormat);
  FLayout = layout;
  TCustomMaskEdit::SetEditMask(FLayout.EditMask);
  // Reloads the value from the field or from the data-independent value, so the shown text is
  // formatted again under the new layout.
  DataChanged();
}

// Switching to dtkCustomEh does not recompute FEditFormat, so the custom kind starts from the
// format the standard kind last produced.
void TCustomDBDateTimeEditEh::SetKind(TDateTimeKindEh value) {
  if (FKind == value) return;
  FKind = value;
  UpdateMask();
}

// Assigning any format switches the kind to custom. The early return applies only when the kind is
// already custom and the string is the same, so assigning the current string while a standard kind
// is set still switches the kind to custom.
void TCustomDBDateTimeEditEh::SetEditFormat(const String& value) {
  if (FKind == dtkCustomEh && FEditFormat == value) return;
  BuildDateTimeLayoutEh(value);  // a bad format changes nothing
  FKind = dtkCustomEh;
  FEditFormat = value;
  UpdateMask();
}

// With a mask, the text follows the layout's DisplayFormat. Without one, it follows the locale
// through DateTimeToStr. A Clear value gives an empty text.
String TCustomDBDateTimeEditEh::FormatValue(const Variant& aValue) const {
  // A stored value no calendar date stands for shows as no date rather than failing the paint.
  if (aValue.IsClear() || !IsDecodableDateTime(aValue.ToDateTime())) return String();
  if (IsMasked()) return FormatDateTime(FLayout.DisplayFormat, aValue.ToDateTime());
  return DateTimeToStr(aValue.ToDateTime());
}

// Goes through SetControlText so that Change sees an internal text setting and neither parses the
// text again nor marks the edit modified.
void TCustomDBDateTimeEditEh::InternalSetControlText(const String& aText) { SetControlText(aText); }

// FValue ends up as Null or as a TDateTime variant, whatever variant type the caller passed, and
// the text is always FormatValue's rendering of it.
void TCustomDBDateTimeEditEh::InternalSetValue(const Variant& aValue) {
  if (aValue.IsClear()) {
    FValue = Null();
    InternalSetControlText(String());
    return;
  }
  FValue = Variant(aValue.ToDateTime());
  InternalSetControlText(FormatValue(FValue));
}

// Strict setter. Without a mask, blank text gives Null and any other text goes through
// StrToDateTime, which may throw. With a mask, the elements are read against the layout and
// composed over the current FValue. A text that forms no date throws SInvalidDateTime with the
// text in its message.
void TCustomDBDateTimeEditEh::InternalSetText(const String& aText) {
  if (!IsMasked()) {
    InternalSetValue(aText.trimmed().isEmpty() ? Null() : Variant(StrToDateTime(aText)));
    return;
  }
  Variant value;
  const auto parts = ReadDateTimeElementsEh(aText, FLayout, YearOf(TodayNow()));
  if (!ComposeDateTimeEh(parts, FLayout, FValue, false, TodayNow(), value))
    throw Exception(Format(DBCtrlsEhConsts::SInvalidDateTime, {Variant(aText)}));
  InternalSetValue(value);
}

// Non-throwing counterpart of InternalSetText, used while typing. Here ComposeDateTimeEh gets
// false as its fourth argument; ValidateEdit and posting pass true. A masked text that does not
// compose, an unmasked text that does not parse, or an exception all leave the value Null.
void TCustomDBDateTimeEditEh::UpdateValueFromText() {
  Variant value = Null();
  try {
    if (IsMasked()) {
      const auto parts = ReadDateTimeElementsEh(GetText(), FLayout, YearOf(TodayNow()));
      if (!ComposeDateTimeEh(parts, FLayout, FValue, false, TodayNow(), value)) value = Null();
    } else {
      TDateTime parsed;
      if (TryStrToDateTime(GetText(), parsed)) value = Variant(parsed);
    }
  } catch (const Exception&) {
    value = Null();  // a text that forms no date is no value while typing
  }
  // FValue is replaced even when the result is Null, so a half-typed date leaves no value until
  // the text forms one. The image index then follows the new value.
  FValue = value;
  UpdateImageIndex();
}

void TCustomDBDateTimeEditEh::Change() {
  // Text set by code has already set FValue through InternalSetValue, so only the user's text is
  // parsed here.
  if (!InternalTextSetting()) UpdateValueFromText();
  TCustomDBEditEh::Change();
}

void TCustomDBDateTimeEditEh::ValidateEdit() {
  // FInValidate stops a nested call from validating a second time, and Finally clears it even when
  // the base validation throws.
  if (FInValidate) return;
  FInValidate = true;
  auto restore = Finally([&] { FInValidate = false; });
  TCustomDBEditEh::ValidateEdit();
  if (!IsMasked()) return;
  Variant value;
  const auto parts = ReadDateTimeElementsEh(GetText(), FLayout, YearOf(TodayNow()));
  // ComposeDateTimeEh gets true as its fourth argument here. A failure gives Null instead of
  // throwing. InternalSetValue then rewrites the text in display form.
  if (!ComposeDateTimeEh(parts, FLayout, FValue, true, TodayNow(), value)) value = Null();
  InternalSetValue(value);
}

void TCustomDBDateTimeEditEh::InternalUpdatePostData() {
  // The stored value (the field's, or the data-independent one) is the base that the edited
  // elements are composed over.
  const Variant base = GetField() ? GetField()->GetAsVariant() : FDataLink->GetDataIndependentValue();
  Variant result = Null();
  if (IsMasked()) {
    std::array<int, 6> parts;
    // Elements the layout lacks stay at -1. All six stay at -1 when FValue is Null or cannot be
    // decoded.
    parts.fill(-1);
    if (!FValue.IsClear() && IsDecodableDateTime(FValue.ToDateTime())) {
      int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
      DecodeDateTime(FValue.ToDateTime(), y, m, d, h, n, s, ms);
      const int all[6] = {y, m, d, h, n, s};
      for (size_t e = 0; e < 6; ++e)
        if (FLayout.Elements[e].Present) parts[e] = all[e];
    }
    if (!ComposeDateTimeEh(parts, FLayout, base, true, TodayNow(), result)) result = Null();
  } else if (!GetText().trimmed().isEmpty()) {
    // Only non-blank unmasked text is parsed. StrToDateTime throws on text it cannot read, and
    // blank text posts Null.
    result = Variant(StrToDateTime(GetText()));
  }
  FDataLink->SetValue(result);
}

// Replaces the base text handling. The field's variant goes through InternalSetValue, so the text
// is FormatValue's output rather than the field's display or edit text. The modified flag is
// cleared after the reload.
void TCustomDBDateTimeEditEh::DataChanged() {
  if (TField* field = GetField()) {
    InternalSetValue(field->GetAsVariant());
  } else if (DataIndepended()) {
    InternalSetValue(FDataLink->GetDataIndependentValue());
  } else {
    InternalSetValue(Null());
  }
  UpdateControlReadOnly();
  SetModified(false);
}

// Bound edits paint the field's value in the edit's own display format rather than the field's
// display text, so the painted copy matches the text shown while focused.
String TCustomDBDateTimeEditEh::GetDisplayTextForPaintCopy() {
  TField* field = GetField();
  if (!field) return GetText();
  return field->IsNull() ? String() : FormatValue(field->GetAsVariant());
}

void TCustomDBDateTimeEditEh::FilterMRUItem(const String& aText, bool& accept) {
  String text = GetText();
  while (!text.isEmpty() && (text.back() == ' ' || text.back() == FormatSettings().DateSeparator)) text.chop(1);
  accept = AnsiStartsText(text, aText);
}

// ---- stepping ----

void TCustomDBDateTimeEditEh::IncrementItemAtCurPos(bool up) {
  // IncrementDateTimeElementEh steps the element at the caret in place. It returns the selection
  // to restore, and false when there is nothing to step there.
  String text = GetText();
  int selStart = GetSelStart(), selLength = 0;
  if (!IncrementDateTimeElementEh(FEditFormat, text, selStart, selLength, up)) return;
  InternalSetControlText(text);
  // Text set by code is not parsed by Change, so the value is refreshed here explicitly.
  UpdateValueFromText();
  SetSelStart(selStart);
  SetSelLength(selLength);
}

void TCustomDBDateTimeEditEh::KeyDown(WORD& key, TShiftState shift) {
  // With more than one character selected, a plain Left or Right first collapses the selection
  // onto its left end or its last character, and the base then moves the caret from there.
  if (IsMasked() && (key == VK_LEFT || key == VK_RIGHT) && shift.Empty() && GetSelLength() > 1) {
    const int start = GetSelStart(), length = GetSelLength();
    SetSelStart(key == VK_LEFT ? start : start + length - 1);
  }
  TCustomDBEditEh::KeyDown(key, shift);
  // Up and Down are left alone while the calendar is open, because WndProc routes keys to the
  // calendar then. Otherwise the key is consumed even when nothing is stepped, so the base edit
  // never acts on it.
  if ((key != VK_UP && key != VK_DOWN) || !shift.Empty() || GetReadOnly() || FDroppedDown) return;
  if (IsMasked() && FDataLink->Edit()) IncrementItemAtCurPos(key == VK_UP);
  key = 0;
}

void TCustomDBDateTimeEditEh::KeyPress(Char& key) {
  // With the calendar open, the carriage-return character accepts the picked day and Escape
  // cancels. Neither character reaches the edit.
  if (FDroppedDown && (key == QChar(13) || key == QChar(27))) {
    CloseUp(key == QChar(13));
    key = QChar(0);
    return;
  }
  const TFormatSettings& fs = FormatSettings();
  if (IsMasked() && (key == fs.DateSeparator || key == fs.TimeSeparator)) {
    // The separator jumps to the element after the next such separator in the text.
    const String text = GetText();
    const int next = text.indexOf(key, GetSelStart());
    key = QChar(0);
    if (next < 0) return;
    // The pattern comes from a standard kind even for a custom format (dtkDateTimeEh stands in for
    // it). It is assumed to line up character for character with the text.
    String pattern = DateTimeEditFormatEh(FKind == dtkCustomEh ? dtkDateTimeEh : FKind,
                                          DateOrderOfFormatEh(fs.ShortDateFormat), FFourDigitYear);
    int start = next + 1, length = 0;
    // The selection spans the run of one pattern letter that starts just after the separator. If
    // the pattern ends there, only the caret moves. For example, a separator found at index 2
    // whose pattern has the same letter at indexes 3 and 4 selects characters 3 and 4.
    if (start < pattern.size()) {
      const QChar letter = pattern[start].toUpper();
      while (start + length < pattern.size() && pattern[start + length].toUpper() == letter) ++length;
    }
    SetSelStart(start);
    SetSelLength(length);
    return;
  }
  TCustomDBEditEh::KeyPress(key);
}

bool TCustomDBDateTimeEditEh::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
  // An open calendar takes the wheel. Otherwise a plain wheel turn steps the element at the caret
  // down, and the turn counts as handled even when nothing was stepped.
  if (FDroppedDown && FCalendar) return FCalendar->DoMouseWheelDown(shift, mousePos);
  if (shift.Empty() && !GetReadOnly() && IsMasked() && FDataLink->Edit()) IncrementItemAtCurPos(false);
  return true;
}

bool TCustomDBDateTimeEditEh::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
  // Same as wheel-down, stepping the element up.
  if (FDroppedDown && FCalendar) return FCalendar->DoMouseWheelUp(shift, mousePos);
  if (shift.Empty() && !GetReadOnly() && IsMasked() && FDataLink->Edit()) IncrementItemAtCurPos(true);
  return true;
}

void TCustomDBDateTimeEditEh::CMEnter(TCMEnter& message) {
  // Refreshing the year width on entry picks up changes made to the short date format while the
  // control was not focused.
  UpdateFourDigitYear();
  TCustomDBEditEh::CMEnter(message);
}

// ---- the drop-down calendar ----

void TCustomDBDateTimeEditEh::ButtonDown(bool isDownButton) {
  // With an up-down style, the lower half (isDownButton) steps the element down and the upper half
  // steps it up. Any other style goes to the base, which opens the drop-down.
  const TEditButtonStyleEh style = FEditButton->GetStyle();
  if (style == ebsUpDownEh || style == ebsAltUpDownEh) {
    if (IsMasked() && !GetReadOnly() && FDataLink->Edit()) IncrementItemAtCurPos(!isDownButton);
    return;
  }
  TCustomDBEditEh::ButtonDown(isDownButton);
}

void TCustomDBDateTimeEditEh::DropDown() {
  TCustomDBEditEh::DropDown();
  // The base call holds the main button down and closes the recent-values list. An already open
  // calendar is left as it is.
  if (FDroppedDown) return;
  if (OnDropDown) OnDropDown(this);
  // The calendar is created once, hidden, and reused by later drop-downs.
  if (!FCalendar) {
    FCalendar = new TPopupMonthCalendarEh(this);
    FCalendar->SetVisible(false);
  }
  // The calendar opens on the value's day, or on today's date when there is no value.
  FCalendar->SetDate(FValue.IsClear() ? DateOf(TodayNow()) : DateOf(FValue.ToDateTime()));
  FCalendar->HandleNeeded();
  const TPoint topLeft = ClientToScreen(Point(0, 0));
  const TRect host = Rect(topLeft.X, topLeft.Y, topLeft.X + GetWidth(), topLeft.Y + GetHeight());
  // The calendar lines up with the edit's left edge, or with its right edge in right-to-left
  // layout. It is shown without being activated, so the keyboard focus stays in the edit.
  const TPoint at = AlignDropDownWindowRect(host, FCalendar, UseRightToLeftAlignment() ? daRight : daLeft);
  SetWindowPos(FCalendar, HWND_TOP, at.X, at.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  FDroppedDown = true;
}

void TCustomDBDateTimeEditEh::CloseUp(bool accept) {
  // When the calendar is not open, only the base runs. The accept handling below needs a calendar
  // that was shown.
  if (!FDroppedDown) {
    TCustomDBEditEh::CloseUp(accept);
    return;
  }
  if (TControl* captured = GetCaptureControl()) captured->Perform(WM_CANCELMODE, 0, 0);
  if (FCalendar->Focused()) SetFocus();
  ShowWindow(FCalendar, SW_HIDE);
  // The flag is cleared before the base call and before OnCloseUp, so anything they trigger sees
  // the calendar as closed.
  FDroppedDown = false;
  TCustomDBEditEh::CloseUp(accept);
  PostMessage(CM_DROPDOWNCLOSEDEH, 0, 0);
  if (accept && !GetReadOnly() && FDataLink->Edit()) {
    // The picked day keeps the time of day of the current value (none for a Null value).
    const double old = FValue.IsClear() ? 0.0 : double(FValue.ToDateTime());
    const double day = std::trunc(double(FCalendar->GetDate()));
    const double fraction = std::fabs(old - std::trunc(old));
    // Whole days come from the calendar and the fraction (the time of day) from the old value. The
    // fraction is subtracted for negative days. For example, old 100.75 and calendar 200 give
    // 200.75, while old -2.25 and calendar -3 give -3.25.
    const TDateTime picked = day >= 0 ? day + fraction : day - fraction;
    int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
    DecodeDateTime(picked, y, m, d, h, n, s, ms);
    std::array<int, 6> parts = {y, m, d, h, n, s};
    for (size_t e = 0; e < 6; ++e)
      if (!FLayout.Elements[e].Present) parts[e] = -1;
    Variant value;
    // If composing fails, the value and the link are left untouched. The text is still selected
    // below.
    if (ComposeDateTimeEh(parts, FLayout, FValue, true, TodayNow(), value)) {
      InternalSetValue(value);
      FDataLink->Modified();
    }
    if (GetFocusedEh()) SelectAll();
  }
  if (OnCloseUp) OnCloseUp(this, accept);
}

void TCustomDBDateTimeEditEh::WndProc(TMessage& message) {
  // While the calendar is open, navigation keys that CalendarDateForKey maps move the calendar's
  // date and are swallowed. A cancel-mode message from a control outside the edit and the
  // calendar, or a focus loss to anything but the calendar, closes it without accepting. Return
  // and Escape are claimed as special keys so that they reach KeyPress.
  if (FDroppedDown && FCalendar) {
    switch (message.Msg) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: {
        const WORD key = WORD(message.WParam);
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        TDateTime date = FCalendar->GetDate();
        const bool moved = CalendarDateForKey(key, ctrl, date);
        if (moved) {
          FCalendar->SetDate(date);
          return;
        }
        break;
      }
      case CM_CANCELMODE: {
        auto* sender = reinterpret_cast<TControl*>(message.LParam);
        const bool inside = sender && (sender == this || ContainsControl(sender) || sender == FCalendar ||
                                       FCalendar->ContainsControl(sender));
        if (!inside) CloseUp(false);
        break;
      }
      case WM_KILLFOCUS: {
        auto* to = reinterpret_cast<TWinControl*>(message.WParam);
        if (to != FCalendar && !(to && FCalendar->ContainsControl(to))) CloseUp(false);
        break;
      }
      case CM_WANTSPECIALKEY:
        if (message.WParam == VK_RETURN || message.WParam == VK_ESCAPE) {
          message.Result = 1;
          return;
        }
        break;
      default: break;
    }
  }
  TCustomDBEditEh::WndProc(message);
}

// A press dragged from the main button into the calendar picks there.
void TCustomDBDateTimeEditEh::EditButtonMouseMove(TObject* sender, TShiftState, int x, int y) {
  PassPressToDropDown(sender, x, y, FCalendar);
}
