// Edits and memos over Qt's line and plain-text editors, with the original's edit
// messages (EM_*), clipboard messages and change notification.
#include <QLineEdit>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include "classes/Strings.h"
#include "ui/Clipboard.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"
#include "ui/WidgetHost.h"
#include "ui/WinApi.h"

struct TCustomEdit::EditState {
  int selStart = 0;
  int selLength = 0;
  bool modified = false;
};

namespace {
QLineEdit* LineOf(QWidget* w) { return dynamic_cast<QLineEdit*>(w); }
QPlainTextEdit* MemoOf(QWidget* w) { return dynamic_cast<QPlainTextEdit*>(w); }
}  // namespace

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner), es_(std::make_unique<EditState>()) {
  width_ = 121;
  height_ = 21;
  tabStop_ = true;
  color_ = clWindow;
  parentColor_ = false;
}

TCustomEdit::~TCustomEdit() = default;

void TCustomEdit::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.Style |= ES_AUTOHSCROLL;
  if (readOnly_) Params.Style |= 0x0800;  // ES_READONLY
}

QWidget* TCustomEdit::CreateWidget(QWidget* parent) {
  auto* w = new THost<QLineEdit>(this, parent);
  w->setFocusPolicy(Qt::ClickFocus);
  return w;
}

void TCustomEdit::WidgetCreated() {
  if (QLineEdit* e = LineOf(widget_)) {
    e->setFrame(borderStyle_ == bsSingle);
    e->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
    e->setReadOnly(readOnly_);
    e->setEchoMode(passwordChar_.unicode() ? QLineEdit::Password : QLineEdit::Normal);
    e->setText(text_);
    e->setModified(es_->modified);
    QObject::connect(e, &QLineEdit::textChanged, e, [this](const QString& s) {
      if (changingText_) return;
      text_ = s;
      TextEdited();
    });
  }
  QPalette pal = widget_->palette();
  pal.setColor(QPalette::Base, ColorToQColor(color_));
  widget_->setPalette(pal);
  ApplyFormatRect();
}

void TCustomEdit::TextEdited() { Change(); }

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

String TCustomEdit::GetText() const {
  if (QLineEdit* e = LineOf(widget_)) return e->text();
  if (QPlainTextEdit* m = MemoOf(widget_)) return m->toPlainText().replace('\n', "\r\n");
  return text_;
}

void TCustomEdit::SetText(const String& v) { TControl::SetText(v); }

void TCustomEdit::CMTextChanged(TMessage& m) {
  TWinControl::CMTextChanged(m);
  if (QLineEdit* e = LineOf(widget_)) {
    if (e->text() != text_) {
      changingText_ = true;
      e->setText(text_);
      changingText_ = false;
    }
  }
  Change();
}

void TCustomEdit::CMFontChanged(TMessage& m) {
  TWinControl::CMFontChanged(m);
  AdjustHeight();
}

void TCustomEdit::AdjustHeight() {
  if (!autoSize_ || InState(csLoading) || dynamic_cast<TCustomMemo*>(this)) return;
  TCanvas c;
  c.GetFont()->Assign(font_.get());
  int h = c.GetTextMetrics().tmHeight + (borderStyle_ == bsSingle ? 8 : 2);
  if (h != height_) SetHeight(h);
}

void TCustomEdit::SetAutoSize(bool v) {
  autoSize_ = v;
  AdjustHeight();
}

void TCustomEdit::SetBorderStyle(TBorderStyle v) {
  if (borderStyle_ == v) return;
  borderStyle_ = v;
  if (QLineEdit* e = LineOf(widget_)) e->setFrame(v == bsSingle);
  if (QPlainTextEdit* m = MemoOf(widget_)) m->setFrameStyle(v == bsSingle ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
  AdjustHeight();
}

void TCustomEdit::SetCharCase(TEditCharCase v) {
  charCase_ = v;
  if (v == ecUpperCase) SetText(GetText().toUpper());
  if (v == ecLowerCase) SetText(GetText().toLower());
}

void TCustomEdit::SetMaxLength(int v) {
  maxLength_ = std::max(0, v);
  if (QLineEdit* e = LineOf(widget_)) e->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

void TCustomEdit::SetReadOnly(bool v) {
  readOnly_ = v;
  if (QLineEdit* e = LineOf(widget_)) e->setReadOnly(v);
  if (QPlainTextEdit* m = MemoOf(widget_)) m->setReadOnly(v);
}

void TCustomEdit::SetPasswordChar(QChar v) {
  passwordChar_ = v;
  if (QLineEdit* e = LineOf(widget_)) e->setEchoMode(v.unicode() ? QLineEdit::Password : QLineEdit::Normal);
}

int TCustomEdit::GetSelStart() const {
  if (QLineEdit* e = LineOf(widget_)) return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
  if (QPlainTextEdit* m = MemoOf(widget_)) return m->textCursor().selectionStart();
  return es_->selStart;
}

void TCustomEdit::SetSelStart(int v) {
  v = std::clamp(v, 0, int(GetText().size()));
  if (QLineEdit* e = LineOf(widget_)) {
    e->deselect();
    e->setCursorPosition(v);
    return;
  }
  if (QPlainTextEdit* m = MemoOf(widget_)) {
    QTextCursor c = m->textCursor();
    c.setPosition(v);
    m->setTextCursor(c);
    return;
  }
  es_->selStart = v;
  es_->selLength = 0;
}

int TCustomEdit::GetSelLength() const {
  if (QLineEdit* e = LineOf(widget_)) return e->selectedText().size();
  if (QPlainTextEdit* m = MemoOf(widget_)) {
    QTextCursor c = m->textCursor();
    return c.selectionEnd() - c.selectionStart();
  }
  return es_->selLength;
}

void TCustomEdit::SetSelLength(int v) {
  int start = GetSelStart();
  int len = std::clamp(v, 0, int(GetText().size()) - start);
  if (QLineEdit* e = LineOf(widget_)) {
    if (len == 0) {
      e->deselect();
      e->setCursorPosition(start);
    } else {
      e->setSelection(start, len);
    }
    return;
  }
  if (QPlainTextEdit* m = MemoOf(widget_)) {
    QTextCursor c = m->textCursor();
    c.setPosition(start);
    c.setPosition(start + len, QTextCursor::KeepAnchor);
    m->setTextCursor(c);
    return;
  }
  es_->selLength = len;
}

String TCustomEdit::GetSelText() const {
  if (QLineEdit* e = LineOf(widget_)) return e->selectedText();
  if (QPlainTextEdit* m = MemoOf(widget_)) return m->textCursor().selectedText();
  return GetText().mid(es_->selStart, es_->selLength);
}

void TCustomEdit::SetSelText(const String& v) {
  if (QLineEdit* e = LineOf(widget_)) {
    e->insert(v);
    return;
  }
  if (QPlainTextEdit* m = MemoOf(widget_)) {
    m->insertPlainText(v);
    return;
  }
  String t = GetText();
  t.replace(es_->selStart, es_->selLength, v);
  es_->selStart += v.size();
  es_->selLength = 0;
  SetText(t);
}

bool TCustomEdit::GetModified() const {
  if (QLineEdit* e = LineOf(widget_)) return e->isModified();
  if (QPlainTextEdit* m = MemoOf(widget_)) return m->document()->isModified();
  return es_->modified;
}

void TCustomEdit::SetModified(bool v) {
  es_->modified = v;
  if (QLineEdit* e = LineOf(widget_)) e->setModified(v);
  if (QPlainTextEdit* m = MemoOf(widget_)) m->document()->setModified(v);
}

bool TCustomEdit::GetCanUndo() const {
  if (QLineEdit* e = LineOf(widget_)) return e->isUndoAvailable();
  if (QPlainTextEdit* m = MemoOf(widget_)) return m->document()->isUndoAvailable();
  return false;
}

void TCustomEdit::SelectAll() {
  if (QLineEdit* e = LineOf(widget_)) e->selectAll();
  else if (QPlainTextEdit* m = MemoOf(widget_)) m->selectAll();
  else {
    es_->selStart = 0;
    es_->selLength = GetText().size();
  }
}

void TCustomEdit::ClearSelection() { Perform(WM_CLEAR, 0, 0); }
void TCustomEdit::Clear() { SetText(String()); }
void TCustomEdit::Undo() { Perform(WM_UNDO, 0, 0); }

void TCustomEdit::ClearUndo() {
  if (QLineEdit* e = LineOf(widget_)) {
    // Setting the text again starts a fresh undo history; keep caret and modified flag.
    bool mod = e->isModified();
    int pos = e->cursorPosition();
    changingText_ = true;
    e->setText(e->text());
    changingText_ = false;
    e->setCursorPosition(pos);
    e->setModified(mod);
  } else if (QPlainTextEdit* m = MemoOf(widget_)) {
    m->document()->clearUndoRedoStacks();
  }
}

void TCustomEdit::CutToClipboard() { Perform(WM_CUT, 0, 0); }
void TCustomEdit::CopyToClipboard() { Perform(WM_COPY, 0, 0); }
void TCustomEdit::PasteFromClipboard() { Perform(WM_PASTE, 0, 0); }

void TCustomEdit::WMCut(TWMCut&) {
  if (readOnly_) return;
  Perform(WM_COPY, 0, 0);
  Perform(WM_CLEAR, 0, 0);
}

void TCustomEdit::WMCopy(TWMCopy&) {
  String s = GetSelText();
  if (!s.isEmpty()) Clipboard()->SetAsText(s);
}

void TCustomEdit::WMPaste(TWMPaste&) {
  if (readOnly_) return;
  String s = Clipboard()->GetAsText();
  if (LineOf(widget_)) {
    // A single-line edit keeps the first line only, as the original does.
    int nl = s.indexOf(QRegularExpression("[\r\n]"));
    if (nl >= 0) s = s.left(nl);
  }
  SetSelText(s);
}

void TCustomEdit::WMClear(TWMClear&) {
  if (readOnly_) return;
  if (GetSelLength() > 0) SetSelText(String());
}

void TCustomEdit::WMUndo(TWMUndo&) {
  if (QLineEdit* e = LineOf(widget_)) e->undo();
  if (QPlainTextEdit* m = MemoOf(widget_)) m->undo();
}

void TCustomEdit::WMGetDlgCode(TWMGetDlgCode& m) { m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL; }

void TCustomEdit::CMEnter(TCMEnter& m) {
  if (autoSelect_ && !(GetKeyState(VK_LBUTTON) & 0x8000) && LineOf(widget_)) SelectAll();
  TWinControl::CMEnter(m);
}

void TCustomEdit::ApplyFormatRect() {
  QLineEdit* e = LineOf(widget_);
  if (!e || !formatRectSet_) return;
  TRect cr = GetClientRect();
  e->setTextMargins(formatRect_.Left, formatRect_.Top, std::max(0, cr.Right - formatRect_.Right),
                    std::max(0, cr.Bottom - formatRect_.Bottom));
}

void TCustomEdit::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_CHAR: {
      // Case conversion and the clipboard keys go the original's way: through WM_CHAR.
      WORD ch = m.CharCode();
      if (charCase_ == ecUpperCase) m.CharCode() = QChar(ch).toUpper().unicode();
      if (charCase_ == ecLowerCase) m.CharCode() = QChar(ch).toLower().unicode();
      if (ch == 3 || ch == 22 || ch == 24 || ch == 26) {
        if (DoKeyPress(m)) return;
        Perform(ch == 3 ? WM_COPY : ch == 22 ? WM_PASTE : ch == 24 ? WM_CUT : WM_UNDO, 0, 0);
        return;
      }
      break;
    }
    case EM_GETSEL: {
      int s = GetSelStart(), e = s + GetSelLength();
      if (m.WParam) *reinterpret_cast<DWORD*>(m.WParam) = DWORD(s);
      if (m.LParam) *reinterpret_cast<DWORD*>(m.LParam) = DWORD(e);
      m.Result = MAKELPARAM(s, e);
      return;
    }
    case EM_SETSEL: {
      int s = int(std::intptr_t(m.WParam)), e = int(m.LParam);
      int n = GetText().size();
      if (s < 0) {
        SetSelStart(n);
        return;
      }
      if (e < 0 || e > n) e = n;
      if (s > e) std::swap(s, e);
      SetSelStart(s);
      SetSelLength(e - s);
      return;
    }
    case EM_GETRECT:
      if (m.LParam) *reinterpret_cast<TRect*>(m.LParam) = formatRectSet_ ? formatRect_ : GetClientRect();
      return;
    case EM_SETRECT:
    case EM_SETRECTNP:
      if (m.LParam) {
        formatRect_ = *reinterpret_cast<const TRect*>(m.LParam);
        formatRectSet_ = true;
        ApplyFormatRect();
      }
      return;
    case EM_SCROLLCARET:
      if (QPlainTextEdit* p = MemoOf(widget_)) p->ensureCursorVisible();
      return;
    case EM_GETMODIFY: m.Result = GetModified(); return;
    case EM_SETMODIFY: SetModified(m.WParam != 0); return;
    case EM_REPLACESEL:
      if (m.LParam) SetSelText(*reinterpret_cast<const String*>(m.LParam));
      return;
    case EM_LIMITTEXT: SetMaxLength(int(m.WParam)); return;
    case EM_CANUNDO: m.Result = GetCanUndo(); return;
    case EM_UNDO: Perform(WM_UNDO, 0, 0); m.Result = 1; return;
    case EM_SETREADONLY: SetReadOnly(m.WParam != 0); m.Result = 1; return;
    case EM_GETLINECOUNT:
      if (QPlainTextEdit* p = MemoOf(widget_)) m.Result = p->document()->blockCount();
      else m.Result = 1;
      return;
    case EM_GETMARGINS: m.Result = 0; return;
    case WM_GETTEXTLENGTH: m.Result = GetText().size(); return;
    default: break;
  }
  TWinControl::Dispatch(m);
}

// ---- memo ----

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner) {
  width_ = 185;
  height_ = 89;
  autoSize_ = false;
  auto* lines = new TStringList;
  lines->OnChange = [this](TObject*) {
    if (changingText_) return;
    text_ = lines_->GetTextStr();
    if (text_.endsWith("\r\n")) text_.chop(2);
    if (QPlainTextEdit* m = MemoOf(widget_)) {
      changingText_ = true;
      m->setPlainText(String(text_).replace("\r\n", "\n"));
      changingText_ = false;
    }
    Change();
  };
  lines_.reset(lines);
}

TCustomMemo::~TCustomMemo() = default;

TStrings* TCustomMemo::GetLines() const { return lines_.get(); }
void TCustomMemo::SetLines(TStrings* v) { lines_->Assign(v); }

QWidget* TCustomMemo::CreateWidget(QWidget* parent) {
  auto* w = new THost<QPlainTextEdit>(this, parent);
  w->setFocusPolicy(Qt::ClickFocus);
  return w;
}

void TCustomMemo::WidgetCreated() {
  auto* m = MemoOf(widget_);
  if (!m) return;
  m->setPlainText(String(text_).replace("\r\n", "\n"));
  m->setReadOnly(readOnly_);
  m->setLineWrapMode(wordWrap_ ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  m->setFrameStyle(borderStyle_ == bsSingle ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
  SetScrollBars(scrollBars_);
  QObject::connect(m, &QPlainTextEdit::textChanged, m, [this]() {
    if (changingText_) return;
    auto* mm = MemoOf(widget_);
    changingText_ = true;
    text_ = mm->toPlainText().replace('\n', "\r\n");
    lines_->SetTextStr(text_);
    changingText_ = false;
    Change();
  });
  QPalette pal = widget_->palette();
  pal.setColor(QPalette::Base, ColorToQColor(color_));
  widget_->setPalette(pal);
}

void TCustomMemo::SetScrollBars(TScrollStyle v) {
  scrollBars_ = v;
  if (auto* m = MemoOf(widget_)) {
    m->setVerticalScrollBarPolicy(v == ssVertical || v == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m->setHorizontalScrollBarPolicy(v == ssHorizontal || v == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  }
}

void TCustomMemo::SetWordWrap(bool v) {
  wordWrap_ = v;
  if (auto* m = MemoOf(widget_)) m->setLineWrapMode(v ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

TPoint TCustomMemo::GetCaretPos() const {
  if (auto* m = MemoOf(widget_)) {
    QTextCursor c = m->textCursor();
    return Point(c.positionInBlock(), c.blockNumber());
  }
  return Point(0, 0);
}

void TCustomMemo::WMGetDlgCode(TWMGetDlgCode& m) {
  m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
  if (wantTabs_) m.Result |= DLGC_WANTTAB;
  if (wantReturns_) m.Result |= DLGC_WANTALLKEYS;
}

void TCustomMemo::KeyPress(Char& Key) {
  TCustomEdit::KeyPress(Key);
  if (Key == QChar(13) && !wantReturns_) Key = QChar(0);
  if (Key == QChar(9) && !wantTabs_) Key = QChar(0);
}
