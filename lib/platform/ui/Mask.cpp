// Edit masks: parsing, formatting and masked typing for TCustomMaskEdit.
#include <QLineEdit>

#include "ui/Clipboard.h"
#include "ui/Mask.h"
#include "ui/WinApi.h"

TMaskParser::TMaskParser(const String& Mask) {
  // Split "mask;save;blank" at the last two unescaped semicolons.
  String body = Mask;
  std::vector<int> semis;
  for (int i = 0; i < Mask.size(); ++i) {
    if (Mask[i] == '\\') {
      ++i;
      continue;
    }
    if (Mask[i] == ';') semis.push_back(i);
  }
  if (semis.size() >= 2) {
    int a = semis[semis.size() - 2], b = semis.back();
    body = Mask.left(a);
    String save = Mask.mid(a + 1, b - a - 1);
    String blank = Mask.mid(b + 1);
    saveLiterals_ = save != "0";
    if (!blank.isEmpty()) blank_ = blank[0];
  } else if (semis.size() == 1) {
    body = Mask.left(semis[0]);
    saveLiterals_ = Mask.mid(semis[0] + 1) != "0";
  }
  CaseMode mode = CaseAsIs;
  for (int i = 0; i < body.size(); ++i) {
    QChar c = body[i];
    Slot s;
    s.caseMode = mode;
    switch (c.unicode()) {
      case '!': leadingBlanks_ = true; continue;
      case '>':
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
          s.kind = Literal;
          s.literal = body[++i];
          slots_.push_back(s);
        }
        continue;
      case '0': s.kind = Digit; break;
      case '9': s.kind = DigitOpt; break;
      case '#': s.kind = DigitSign; break;
      case 'L': s.kind = Letter; break;
      case 'l': s.kind = LetterOpt; break;
      case 'A': s.kind = AlphaNum; break;
      case 'a': s.kind = AlphaNumOpt; break;
      case 'C': s.kind = AnyChar; break;
      case 'c': s.kind = AnyCharOpt; break;
      case '/':
        // The date and time separators of the program's locale.
        s.kind = Literal;
        s.literal = '.';
        break;
      default:
        s.kind = Literal;
        s.literal = c;
        break;
    }
    slots_.push_back(s);
  }
}

bool TMaskParser::IsRequired(int i) const {
  Kind k = slots_.at(i).kind;
  return k == Digit || k == Letter || k == AlphaNum || k == AnyChar;
}

bool TMaskParser::Accepts(int i, QChar c, QChar* Stored) const {
  const Slot& s = slots_.at(i);
  bool ok = false;
  switch (s.kind) {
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
  if (Stored) *Stored = s.caseMode == CaseUpper ? c.toUpper() : s.caseMode == CaseLower ? c.toLower() : c;
  return true;
}

String TMaskParser::EmptyText() const {
  String t;
  for (const Slot& s : slots_) t += s.kind == Literal ? s.literal : blank_;
  return t;
}

String TMaskParser::Format(const String& Value) const {
  String shown = EmptyText();
  if (saveLiterals_) {
    // The value holds literals in their places.
    for (int i = 0; i < Length() && i < Value.size(); ++i) {
      if (IsLiteral(i)) continue;
      QChar st;
      if (Value[i] != ' ' && Accepts(i, Value[i], &st)) shown[i] = st;
    }
    return shown;
  }
  // Without literals the characters fill the input positions in order (from the right
  // when blanks are trimmed on the left).
  std::vector<int> pos;
  for (int i = 0; i < Length(); ++i)
    if (!IsLiteral(i)) pos.push_back(i);
  if (leadingBlanks_) {
    int k = int(pos.size()) - 1;
    for (int j = Value.size() - 1; j >= 0 && k >= 0; --j, --k) {
      QChar st;
      if (Value[j] != ' ' && Accepts(pos[k], Value[j], &st)) shown[pos[k]] = st;
    }
  } else {
    for (int j = 0, k = 0; j < Value.size() && k < int(pos.size()); ++j, ++k) {
      QChar st;
      if (Value[j] != ' ' && Accepts(pos[k], Value[j], &st)) shown[pos[k]] = st;
    }
  }
  return shown;
}

String TMaskParser::Unformat(const String& Shown) const {
  String out;
  for (int i = 0; i < Length(); ++i) {
    QChar c = i < Shown.size() ? Shown[i] : blank_;
    if (IsLiteral(i)) {
      if (saveLiterals_) out += At(i).literal;
      continue;
    }
    out += c == blank_ ? QChar(' ') : c;
  }
  if (!saveLiterals_) {
    if (leadingBlanks_) {
      while (out.startsWith(' ')) out.remove(0, 1);
    } else {
      while (out.endsWith(' ')) out.chop(1);
    }
  }
  return out;
}

bool TMaskParser::IsComplete(const String& Shown) const {
  for (int i = 0; i < Length(); ++i)
    if (IsRequired(i) && (i >= Shown.size() || Shown[i] == blank_)) return false;
  return true;
}

int TMaskParser::NextEditable(int i) const {
  while (i < Length() && IsLiteral(i)) ++i;
  return i;
}

int TMaskParser::PrevEditable(int i) const {
  while (i >= 0 && IsLiteral(i)) --i;
  return i;
}

String FormatMaskText(const String& EditMask, const String& Value) {
  TMaskParser p(EditMask);
  if (p.Empty()) return Value;
  return p.Unformat(p.Format(Value));
}

// ---- TCustomMaskEdit ----

TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
TCustomMaskEdit::~TCustomMaskEdit() = default;

void TCustomMaskEdit::SetEditMask(const String& v) {
  if (editMask_ == v) return;
  String value = GetText();
  editMask_ = v;
  mask_ = TMaskParser(v);
  if (!mask_.Empty()) {
    maxLength_ = 0;
    TCustomEdit::SetMaxLength(mask_.Length());
  }
  SetText(value);
}

void TCustomMaskEdit::SetMaxLength(int v) {
  if (IsMasked()) return;
  TCustomEdit::SetMaxLength(v);
}

String TCustomMaskEdit::GetEditText() const {
  if (auto* e = dynamic_cast<QLineEdit*>(widget_)) return e->text();
  return IsMasked() ? mask_.Format(text_) : text_;
}

void TCustomMaskEdit::SetEditText(const String& v) {
  if (!IsMasked()) {
    SetText(v);
    return;
  }
  String shown = v.left(mask_.Length());
  while (shown.size() < mask_.Length()) shown += mask_.BlankChar();
  SetText(mask_.Unformat(shown));
}

void TCustomMaskEdit::ApplyMaskToWidget() {
  auto* e = dynamic_cast<QLineEdit*>(widget_);
  if (!e || !IsMasked() || applying_) return;
  String shown = mask_.Format(text_);
  if (e->text() != shown) {
    applying_ = true;
    int pos = e->cursorPosition();
    changingText_ = true;
    e->setText(shown);
    changingText_ = false;
    e->setCursorPosition(std::min(pos, int(shown.size())));
    applying_ = false;
  }
}

void TCustomMaskEdit::WidgetCreated() {
  TCustomEdit::WidgetCreated();
  if (auto* e = dynamic_cast<QLineEdit*>(widget_)) {
    // Typed text changes arrive shown; keep text_ as the saved value.
    QObject::connect(e, &QLineEdit::textChanged, e, [this](const QString& s) {
      if (!IsMasked() || changingText_) return;
      text_ = mask_.Unformat(s);
    });
  }
  ApplyMaskToWidget();
}

void TCustomMaskEdit::CMTextChanged(TMessage& m) {
  if (!IsMasked()) {
    TCustomEdit::CMTextChanged(m);
    return;
  }
  text_ = mask_.Unformat(mask_.Format(text_));
  ApplyMaskToWidget();
  Change();
}

bool TCustomMaskEdit::InsertMaskedChar(QChar c) {
  auto* e = dynamic_cast<QLineEdit*>(widget_);
  if (!e) return false;
  String shown = e->text();
  int pos = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
  int selEnd = e->hasSelectedText() ? pos + e->selectedText().size() : pos;
  // A selection is blanked first.
  for (int i = pos; i < selEnd && i < shown.size(); ++i)
    if (!mask_.IsLiteral(i)) shown[i] = mask_.BlankChar();
  int at = mask_.NextEditable(pos);
  QChar stored;
  if (at >= mask_.Length() || !mask_.Accepts(at, c, &stored)) {
    MessageBeep(0);
    return false;
  }
  shown[at] = stored;
  changingText_ = true;
  e->setText(shown);
  changingText_ = false;
  text_ = mask_.Unformat(shown);
  e->setCursorPosition(mask_.NextEditable(at + 1) < mask_.Length() ? mask_.NextEditable(at + 1) : at + 1);
  SetModified(true);
  Change();
  return true;
}

void TCustomMaskEdit::DeleteMasked(bool Forward) {
  auto* e = dynamic_cast<QLineEdit*>(widget_);
  if (!e) return;
  String shown = e->text();
  int pos = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
  int end = e->hasSelectedText() ? pos + e->selectedText().size() : pos;
  if (pos == end) {
    if (Forward) {
      end = pos + 1;
    } else {
      if (pos == 0) return;
      pos = pos - 1;
    }
  }
  for (int i = pos; i < end && i < shown.size(); ++i)
    if (!mask_.IsLiteral(i)) shown[i] = mask_.BlankChar();
  changingText_ = true;
  e->setText(shown);
  changingText_ = false;
  text_ = mask_.Unformat(shown);
  e->setCursorPosition(pos);
  SetModified(true);
  Change();
}

void TCustomMaskEdit::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomEdit::KeyDown(Key, Shift);
  if (!IsMasked() || Key == 0) return;
  if (Key == VK_DELETE) {
    if (EditCanModify() && !readOnly_) DeleteMasked(true);
    Key = 0;
  } else if (Key == VK_ESCAPE && GetModified()) {
    Reset();
    Key = 0;
  }
}

void TCustomMaskEdit::KeyPress(Char& Key) {
  TCustomEdit::KeyPress(Key);
  if (!IsMasked() || Key.unicode() == 0) return;
  const ushort k = Key.unicode();
  if (k == 8) {
    if (EditCanModify() && !readOnly_) DeleteMasked(false);
    Key = QChar(0);
    return;
  }
  if (k >= 32) {
    if (EditCanModify() && !readOnly_) InsertMaskedChar(Key);
    Key = QChar(0);
  }
}

void TCustomMaskEdit::CMEnter(TCMEnter& m) {
  savedText_ = text_;
  TCustomEdit::CMEnter(m);
}

void TCustomMaskEdit::CMExit(TCMExit& m) {
  if (IsMasked()) ValidateEdit();
  TCustomEdit::CMExit(m);
}

void TCustomMaskEdit::ValidateEdit() {
  if (!IsMasked()) return;
  String shown = GetEditText();
  // An untouched empty edit passes; a started one must be complete.
  if (shown == mask_.EmptyText()) return;
  if (!mask_.IsComplete(shown)) {
    if (auto* e = dynamic_cast<QLineEdit*>(widget_)) {
      for (int i = 0; i < mask_.Length(); ++i)
        if (mask_.IsRequired(i) && (i >= shown.size() || shown[i] == mask_.BlankChar())) {
          e->setCursorPosition(i);
          break;
        }
    }
    throw EDBEditError();
  }
}

void TCustomMaskEdit::Reset() {
  SetText(savedText_);
  SetModified(false);
}

void TCustomMaskEdit::WMPaste(TWMPaste& m) {
  if (!IsMasked()) {
    TCustomEdit::WMPaste(m);
    return;
  }
  if (readOnly_ || !EditCanModify()) return;
  for (QChar c : Clipboard()->GetAsText()) {
    auto* e = dynamic_cast<QLineEdit*>(widget_);
    if (!e || mask_.NextEditable(e->cursorPosition()) >= mask_.Length()) break;
    InsertMaskedChar(c);
  }
}

void TCustomMaskEdit::WMCut(TWMCut& m) {
  if (!IsMasked()) {
    TCustomEdit::WMCut(m);
    return;
  }
  Perform(WM_COPY, 0, 0);
  Perform(WM_CLEAR, 0, 0);
}

void TCustomMaskEdit::WMClear(TWMClear& m) {
  if (!IsMasked()) {
    TCustomEdit::WMClear(m);
    return;
  }
  if (!readOnly_ && EditCanModify()) DeleteMasked(true);
}
