// Edit masks: parsing, formatting and masked typing for TCustomMaskEdit.
#include "ui/Mask.h"

#include "ui/Clipboard.h"
#include "ui/WinApi.h"

#include <QLineEdit>

// Parses "mask;save;blank". Only the last two unescaped semicolons split fields, so
// "!99/99/0000;1;_" gives body "!99/99/0000", save "1" and blank "_". Earlier semicolons stay in
// the body as literals. Saving is off only for the exact text "0", and an empty blank field keeps
// the default.
TMaskParser::TMaskParser(const String& mask) {
  // Split "mask;save;blank" at the last two unescaped semicolons.
  String body = mask;
  std::vector<int> semis;
  for (int i = 0; i < mask.size(); ++i) {
    // A backslash hides the next character from the split, so "\;" never separates fields.
    if (mask[i] == '\\') {
      ++i;
      continue;
    }
    if (mask[i] == ';') semis.push_back(i);
  }
  if (semis.size() >= 2) {
    int a = semis[semis.size() - 2], b = semis.back();
    body = mask.left(a);
    String save = mask.mid(a + 1, b - a - 1);
    String blank = mask.mid(b + 1);
    FSaveLiterals = save != "0";
    // Only the first character of the blank field is used.
    if (!blank.isEmpty()) FBlank = blank[0];
  } else if (semis.size() == 1) {
    body = mask.left(semis[0]);
    FSaveLiterals = mask.mid(semis[0] + 1) != "0";
  }
  // Case directives and '!' make no slot. The mode they set is copied into every later slot until
  // the next directive.
  TCaseMode mode = CaseAsIs;
  for (int i = 0; i < body.size(); ++i) {
    QChar c = body[i];
    TSlot s;
    s.CaseMode = mode;
    switch (c.unicode()) {
      // '!' sets the flag for the whole mask, wherever it stands.
      case '!': FLeadingBlanks = true; continue;
      case '>':
        // The pair "><" returns to typed case and consumes both characters; a lone '>' switches to
        // upper case.
        if (i + 1 < body.size() && body[i + 1] == '<') {
          mode = CaseAsIs;
          ++i;
        } else {
          mode = CaseUpper;
        }
        continue;
      case '<': mode = CaseLower; continue;
      case '\\':
        if (i + 1 < body.size()) {
          s.Kind = Literal;
          s.LiteralChar = body[++i];
          FSlots.push_back(s);
        }
        continue;
      case '0': s.Kind = Digit; break;
      case '9': s.Kind = DigitOpt; break;
      case '#': s.Kind = DigitSign; break;
      case 'L': s.Kind = Letter; break;
      case 'l': s.Kind = LetterOpt; break;
      case 'A': s.Kind = AlphaNum; break;
      case 'a': s.Kind = AlphaNumOpt; break;
      case 'C': s.Kind = AnyChar; break;
      case 'c': s.Kind = AnyCharOpt; break;
      case '/':
        // The date and time separators of the program's locale.
        s.Kind = Literal;
        // Always '.', so "99/99" shows as "__.__".
        s.LiteralChar = '.';
        break;
      default:
        s.Kind = Literal;
        s.LiteralChar = c;
        break;
    }
    // There is one slot per shown character, so Length() is also the length of the shown text.
    FSlots.push_back(s);
  }
}

bool TMaskParser::IsRequired(int i) const {
  TKind k = FSlots.at(i).Kind;
  return k == Digit || k == Letter || k == AlphaNum || k == AnyChar;
}

// Literal slots refuse every character, and the AnyChar kinds refuse codes below 32. On success
// the slot's case is applied, so under ">" a typed 'a' is stored as 'A'. Stored may be null when
// only the check is wanted.
bool TMaskParser::Accepts(int i, QChar c, QChar* stored) const {
  const TSlot& s = FSlots.at(i);
  bool ok = false;
  switch (s.Kind) {
    case Literal: return false;
    case Digit:
    case DigitOpt: ok = c.isDigit(); break;
    case DigitSign: ok = c.isDigit() || c == '+' || c == '-'; break;
    case Letter:
    case LetterOpt: ok = c.isLetter(); break;
    case AlphaNum:
    case AlphaNumOpt: ok = c.isLetterOrNumber(); break;
    case AnyChar:
    case AnyCharOpt: ok = c.unicode() >= 32; break;
  }
  if (!ok) return false;
  if (stored) *stored = s.CaseMode == CaseUpper ? c.toUpper() : s.CaseMode == CaseLower ? c.toLower() : c;
  return true;
}

String TMaskParser::EmptyText() const {
  String t;
  // For "!99/99/0000;1;_" this gives "__.__.____".
  for (const TSlot& s : FSlots) t += s.Kind == Literal ? s.LiteralChar : FBlank;
  return t;
}

String TMaskParser::Format(const String& value) const {
  String shown = EmptyText();
  // The value is read position by position: "12.05.2024" copies each digit to the same index and
  // skips indices 2 and 5. A space or a refused character leaves its slot blank, and a short value
  // leaves the tail blank.
  if (FSaveLiterals) {
    // The value holds literals in their places.
    for (int i = 0; i < Length() && i < value.size(); ++i) {
      if (IsLiteral(i)) continue;
      QChar st;
      if (value[i] != ' ' && Accepts(i, value[i], &st)) shown[i] = st;
    }
    return shown;
  }
  // Without literals the characters fill the input positions in order (from the right
  // when blanks are trimmed on the left).
  std::vector<int> pos;
  for (int i = 0; i < Length(); ++i)
    if (!IsLiteral(i)) pos.push_back(i);
  // Right-aligned fill: under "!99;0" the value "5" lands in the last input slot, giving "_5". In
  // both branches a refused character still uses up its slot.
  if (FLeadingBlanks) {
    int k = int(pos.size()) - 1;
    for (int j = value.size() - 1; j >= 0 && k >= 0; --j, --k) {
      QChar st;
      if (value[j] != ' ' && Accepts(pos[k], value[j], &st)) shown[pos[k]] = st;
    }
  } else {
    for (int j = 0, k = 0; j < value.size() && k < int(pos.size()); ++j, ++k) {
      QChar st;
      if (value[j] != ' ' && Accepts(pos[k], value[j], &st)) shown[pos[k]] = st;
    }
  }
  return shown;
}

// Blanks become spaces, and positions past the end of the shown text count as blanks. Trimming
// happens only when literals are dropped: "1_" under "99;0" gives "1", and "_1" under "!99;0"
// gives "1".
String TMaskParser::Unformat(const String& shown) const {
  String out;
  for (int i = 0; i < Length(); ++i) {
    QChar c = i < shown.size() ? shown[i] : FBlank;
    if (IsLiteral(i)) {
      if (FSaveLiterals) out += At(i).LiteralChar;
      continue;
    }
    // A typed character equal to the blank character is also turned into a space.
    out += c == FBlank ? QChar(' ') : c;
  }
  if (!FSaveLiterals) {
    if (FLeadingBlanks) {
      while (out.startsWith(' ')) out.remove(0, 1);
    } else {
      while (out.endsWith(' ')) out.chop(1);
    }
  }
  return out;
}

bool TMaskParser::IsComplete(const String& shown) const {
  for (int i = 0; i < Length(); ++i)
    if (IsRequired(i) && (i >= shown.size() || shown[i] == FBlank)) return false;
  return true;
}

int TMaskParser::NextEditable(int i) const {
  while (i < Length() && IsLiteral(i)) ++i;
  return i;
}

// Returns -1 when no input slot lies at or before i.
int TMaskParser::PrevEditable(int i) const {
  while (i >= 0 && IsLiteral(i)) --i;
  return i;
}

// The round trip drops characters the mask refuses and applies its case, literal and trim rules.
// An empty mask returns the value untouched.
String FormatMaskText(const String& editMask, const String& value) {
  TMaskParser p(editMask);
  if (p.Empty()) return value;
  return p.Unformat(p.Format(value));
}

// ---- TCustomMaskEdit ----

TCustomMaskEdit::TCustomMaskEdit(TComponent* aOwner) : TCustomEdit(aOwner) {}
TCustomMaskEdit::~TCustomMaskEdit() = default;

void TCustomMaskEdit::SetEditMask(const String& v) {
  if (FEditMask == v) return;
  // The text is read under the old mask so that SetText re-places it under the new one.
  String value = GetText();
  FEditMask = v;
  FMask = TMaskParser(v);
  if (!FMask.Empty()) {
    FMaxLength = 0;
    // Calls the base setter because this class's SetMaxLength ignores calls while masked. An empty
    // new mask leaves the old limit in place.
    TCustomEdit::SetMaxLength(FMask.Length());
  }
  SetText(value);
}

void TCustomMaskEdit::SetMaxLength(int v) {
  if (IsMasked()) return;
  TCustomEdit::SetMaxLength(v);
}

String TCustomMaskEdit::GetEditText() const {
  if (FWidget != nullptr && IsMasked()) return GetShownText();
  if (auto* e = dynamic_cast<QLineEdit*>(FWidget)) return e->text();
  return IsMasked() ? FMask.Format(FText) : FText;
}

void TCustomMaskEdit::SetEditText(const String& v) {
  if (!IsMasked()) {
    SetText(v);
    return;
  }
  // Input is cut or padded with blanks to the mask length, so "12" under a ten-slot mask is read
  // as "12" plus eight blanks.
  String shown = v.left(FMask.Length());
  while (shown.size() < FMask.Length()) shown += FMask.BlankChar();
  SetText(FMask.Unformat(shown));
}

// The window shows the formatted text, in one line or wrapped alike.
void TCustomMaskEdit::ApplyMaskToWidget() {
  // FApplying blocks re-entry while ShowText updates the window.
  if (FWidget == nullptr || !IsMasked() || FApplying) return;
  const String shown = FMask.Format(FText);
  if (GetShownText() == shown) return;
  FApplying = true;
  // The caret is clamped so it never lies past the new shown text.
  ShowText(shown, std::min(GetSelStart(), int(shown.size())));
  FApplying = false;
}

String TCustomMaskEdit::ShownTextOf(const String& text) const { return IsMasked() ? FMask.Format(text) : text; }
String TCustomMaskEdit::TextOfShown(const String& shown) const { return IsMasked() ? FMask.Unformat(shown) : shown; }

void TCustomMaskEdit::WidgetCreated() {
  TCustomEdit::WidgetCreated();
  ApplyMaskToWidget();
}

void TCustomMaskEdit::CMTextChanged(TMessage& m) {
  if (!IsMasked()) {
    TCustomEdit::CMTextChanged(m);
    return;
  }
  // Text set from code is normalised through the mask before the window and Change see it.
  FText = FMask.Unformat(FMask.Format(FText));
  ApplyMaskToWidget();
  Change();
}

bool TCustomMaskEdit::InsertMaskedChar(QChar c) {
  if (FWidget == nullptr) return false;
  String shown = GetShownText();
  const int pos = GetSelStart();
  // Blanking the selection is only local; a refused character leaves both the window and FText
  // unchanged.
  const int selEnd = pos + GetSelLength();
  // A selection is blanked first.
  for (int i = pos; i < selEnd && i < shown.size(); ++i)
    if (!FMask.IsLiteral(i)) shown[i] = FMask.BlankChar();
  // Typing on a literal skips ahead: in "99.99" with the caret at 2, the character goes to slot 3.
  int at = FMask.NextEditable(pos);
  QChar stored;
  if (at >= FMask.Length() || !FMask.Accepts(at, c, &stored)) {
    MessageBeep(0);
    return false;
  }
  shown[at] = stored;
  // The caret jumps past later literals to the next input slot, or to just after the last slot
  // when none is left.
  ShowText(shown, FMask.NextEditable(at + 1) < FMask.Length() ? FMask.NextEditable(at + 1) : at + 1);
  FText = FMask.Unformat(shown);
  SetModified(true);
  Change();
  return true;
}

void TCustomMaskEdit::DeleteMasked(bool forward) {
  if (FWidget == nullptr) return;
  String shown = GetShownText();
  int pos = GetSelStart();
  int end = pos + GetSelLength();
  // With no selection, Delete blanks the slot at the caret and Backspace blanks the one before it;
  // Backspace at 0 does nothing. Over a literal only the caret moves, but Change still fires.
  if (pos == end) {
    if (forward) {
      end = pos + 1;
    } else {
      if (pos == 0) return;
      pos = pos - 1;
    }
  }
  for (int i = pos; i < end && i < shown.size(); ++i)
    if (!FMask.IsLiteral(i)) shown[i] = FMask.BlankChar();
  ShowText(shown, pos);
  FText = FMask.Unformat(shown);
  SetModified(true);
  Change();
}

void TCustomMaskEdit::KeyDown(WORD& key, TShiftState shift) {
  TCustomEdit::KeyDown(key, shift);
  if (!IsMasked() || key == 0) return;
  // Delete is swallowed even when editing is refused, so the base edit never removes characters.
  if (key == VK_DELETE) {
    if (EditCanModify() && !FReadOnly) DeleteMasked(true);
    key = 0;
  } else if (key == VK_ESCAPE && GetModified()) {
    Reset();
    key = 0;
  }
}

void TCustomMaskEdit::KeyPress(Char& key) {
  TCustomEdit::KeyPress(key);
  if (!IsMasked() || key.unicode() == 0) return;
  const ushort k = key.unicode();
  // 8 is Backspace. Other control characters below 32 pass on untouched.
  if (k == 8) {
    if (EditCanModify() && !FReadOnly) DeleteMasked(false);
    key = QChar(0);
    return;
  }
  if (k >= 32) {
    if (EditCanModify() && !FReadOnly) InsertMaskedChar(key);
    key = QChar(0);
  }
}

void TCustomMaskEdit::CMEnter(TCMEnter& m) {
  FSavedText = FText;
  TCustomEdit::CMEnter(m);
}

void TCustomMaskEdit::CMExit(TCMExit& m) {
  // If ValidateEdit throws, the base exit handling does not run.
  if (IsMasked()) ValidateEdit();
  TCustomEdit::CMExit(m);
}

void TCustomMaskEdit::ValidateEdit() {
  if (!IsMasked()) return;
  String shown = GetEditText();
  // An untouched empty edit passes; a started one must be complete.
  if (shown == FMask.EmptyText()) return;
  if (!FMask.IsComplete(shown)) {
    if (FWidget != nullptr) {
      for (int i = 0; i < FMask.Length(); ++i)
        if (FMask.IsRequired(i) && (i >= shown.size() || shown[i] == FMask.BlankChar())) {
          SetSelStart(i);
          break;
        }
    }
    throw EDBEditError();
  }
}

void TCustomMaskEdit::Reset() {
  SetText(FSavedText);
  SetModified(false);
}

void TCustomMaskEdit::WMPaste(TWMPaste& m) {
  if (!IsMasked()) {
    TCustomEdit::WMPaste(m);
    return;
  }
  if (FReadOnly || !EditCanModify()) return;
  for (QChar c : Clipboard()->GetAsText()) {
    // Characters are fed one at a time. A refused one beeps and is skipped without moving the
    // caret, and pasting stops once no input slot is left after the caret.
    if (FWidget == nullptr || FMask.NextEditable(GetSelStart()) >= FMask.Length()) break;
    InsertMaskedChar(c);
  }
}

void TCustomMaskEdit::WMCut(TWMCut& m) {
  if (!IsMasked()) {
    TCustomEdit::WMCut(m);
    return;
  }
  // Cut is a copy followed by a clear, so the range is blanked rather than removed and its
  // literals stay.
  Perform(WM_COPY, 0, 0);
  Perform(WM_CLEAR, 0, 0);
}

void TCustomMaskEdit::WMClear(TWMClear& m) {
  if (!IsMasked()) {
    TCustomEdit::WMClear(m);
    return;
  }
  if (!FReadOnly && EditCanModify()) DeleteMasked(true);
}
