// Edits and memos over Qt's line and plain-text editors, with the original's edit
// messages (EM_*), clipboard messages and change notification.
#include "ui/StdCtrls.h"

#include "classes/Strings.h"
#include "ui/Clipboard.h"
#include "ui/Forms.h"
#include "ui/WidgetHost.h"
#include "ui/WinApi.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>

// Holds the selection and modified flag while the edit has no editor widget; each getter and
// setter below falls back to these fields only when FWidget is neither a line editor nor a
// plain-text editor.
struct TCustomEdit::EditState {
  int SelStart = 0;
  int SelLength = 0;
  bool Modified = false;
};

namespace {
// The cast yields null when FWidget is the other kind of editor or absent, so methods test LineOf
// and then MemoOf to choose the editor they act on.
QLineEdit* LineOf(QWidget* w) { return dynamic_cast<QLineEdit*>(w); }
QPlainTextEdit* MemoOf(QWidget* w) { return dynamic_cast<QPlainTextEdit*>(w); }
}  // namespace

TCustomEdit::TCustomEdit(TComponent* aOwner) : TWinControl(aOwner), FEs(std::make_unique<EditState>()) {
  FWidth = 121;
  FHeight = 21;
  FTabStop = true;
  FColor = clWindow;
  FParentColor = false;
}

TCustomEdit::~TCustomEdit() = default;

void TCustomEdit::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  // A multi-line edit gets ES_MULTILINE and a single-line one gets ES_AUTOHSCROLL, never both.
  params.Style |= FMultiLine ? ES_MULTILINE : ES_AUTOHSCROLL;
  if (FReadOnly) params.Style |= 0x0800;  // ES_READONLY
}

// A wrapped edit gets a plain-text editor from CreateLinesWidget; otherwise a hosted QLineEdit
// that takes focus only on click.
QWidget* TCustomEdit::CreateWidget(QWidget* parent) {
  if (FMultiLine) return CreateLinesWidget(parent);
  auto* w = new THost<QLineEdit>(this, parent);
  w->setFocusPolicy(Qt::ClickFocus);
  return w;
}

void TCustomEdit::WidgetCreated() {
  if (QLineEdit* e = LineOf(FWidget)) {
    e->setFrame(FBorderStyle == bsSingle && !FOwnerDrawnFrame);
    // A MaxLength of 0 means no limit was set, so the widget gets 32767 instead.
    e->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
    e->setReadOnly(FReadOnly);
    // Any nonzero password character switches to Qt's password echo; the character itself is not
    // passed to the widget here.
    e->setEchoMode(FPasswordChar.unicode() ? QLineEdit::Password : QLineEdit::Normal);
    e->setText(FText);
    e->setModified(FEs->Modified);
    SetTextAlignment(FTextAlignment);
    // FChangingText is raised around programmatic text changes, so only user edits reach FText and
    // TextEdited from here; FText keeps the form TextOfShown gives.
    QObject::connect(e, &QLineEdit::textChanged, e, [this](const QString& s) {
      if (FChangingText) return;
      FText = TextOfShown(s);
      TextEdited();
    });
  }
  // The wrapped editor is wired after the line-editor branch, which did nothing for it because
  // LineOf returned null.
  if (FMultiLine) LinesWidgetCreated();
  QPalette pal = FWidget->palette();
  pal.setColor(QPalette::Base, ColorToQColor(FColor));
  FWidget->setPalette(pal);
  // Only acts on a line editor that has a format rect from EM_SETRECT, so an early call costs
  // nothing.
  ApplyFormatRect();
}

// User edits reach OnChange through this one method, so anything that overrides TextEdited sees
// every typed change before Change fires.
void TCustomEdit::TextEdited() { Change(); }

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

String TCustomEdit::GetText() const {
  if (QLineEdit* e = LineOf(FWidget)) return e->text();
  // A wrapped edit keeps the text's own line breaks until the user types; otherwise it gives
  // what a single-line window would.
  if (FMultiLine) return FWidget ? ShownTextOf(FText) : FText;
  // The plain-text editor stores bare LF, so line breaks come back as CR LF; for example "a\nb" (3
  // chars) reads as "a\r\nb" (4 chars).
  if (QPlainTextEdit* m = MemoOf(FWidget)) return m->toPlainText().replace('\n', "\r\n");
  return FText;
}

void TCustomEdit::SetText(const String& v) { TControl::SetText(v); }

// Pushes FText into the line editor only when it differs, with FChangingText set so the
// textChanged handler does not report it; Change then fires exactly once from here.
void TCustomEdit::CMTextChanged(TMessage& m) {
  TWinControl::CMTextChanged(m);
  if (QLineEdit* e = LineOf(FWidget)) {
    if (e->text() != FText) {
      FChangingText = true;
      e->setText(FText);
      FChangingText = false;
    }
  }
  if (FMultiLine) ShowLinesText();
  Change();
}

void TCustomEdit::CMFontChanged(TMessage& m) {
  TWinControl::CMFontChanged(m);
  AdjustHeight();
}

void TCustomEdit::AdjustHeight() {
  // Memos and components still loading keep their height.
  if (!FAutoSize || InState(csLoading) || dynamic_cast<TCustomMemo*>(this)) return;
  TCanvas c;
  c.GetFont()->Assign(FFont.get());
  // Height is the font's tmHeight plus 8 with a single border or 2 without; a font with tmHeight
  // 13 gives 21, the default height.
  int h = c.GetTextMetrics().tmHeight + (FBorderStyle == bsSingle ? 8 : 2);
  if (h != FHeight) SetHeight(h);
}

void TCustomEdit::SetAutoSize(bool v) {
  FAutoSize = v;
  AdjustHeight();
}

void TCustomEdit::SetBorderStyle(TBorderStyle v) {
  if (FBorderStyle == v) return;
  FBorderStyle = v;
  ApplyNativeFrame();
  AdjustHeight();
}

void TCustomEdit::SetOwnerDrawnFrame(bool value) {
  if (FOwnerDrawnFrame == value) return;
  FOwnerDrawnFrame = value;
  ApplyNativeFrame();
}

void TCustomEdit::ApplyNativeFrame() {
  // The native frame shows only for a single border that is not owner-drawn.
  const bool frame = FBorderStyle == bsSingle && !FOwnerDrawnFrame;
  if (QLineEdit* e = LineOf(FWidget)) e->setFrame(frame);
  if (QPlainTextEdit* m = MemoOf(FWidget)) m->setFrameStyle(frame ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
}

void TCustomEdit::SetCharCase(TEditCharCase v) {
  FCharCase = v;
  // The existing text is converted through SetText, so the text-change message and Change fire;
  // ecNormal leaves the text as it is.
  if (v == ecUpperCase) SetText(GetText().toUpper());
  if (v == ecLowerCase) SetText(GetText().toLower());
}

void TCustomEdit::SetMaxLength(int v) {
  // Negative limits become 0, meaning no limit.
  FMaxLength = std::max(0, v);
  if (QLineEdit* e = LineOf(FWidget)) e->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
}

void TCustomEdit::SetReadOnly(bool v) {
  FReadOnly = v;
  if (QLineEdit* e = LineOf(FWidget)) e->setReadOnly(v);
  if (QPlainTextEdit* m = MemoOf(FWidget)) m->setReadOnly(v);
}

void TCustomEdit::SetTextAlignment(TAlignment value) {
  FTextAlignment = value;
  if (FMultiLine) ApplyLinesAlignment();
  QLineEdit* e = LineOf(FWidget);
  if (!e) return;
  const Qt::Alignment horz =
      value == taRightJustify ? Qt::AlignRight : value == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
  e->setAlignment(horz | Qt::AlignVCenter);
}

String TCustomEdit::GetShownText() const {
  if (QLineEdit* e = LineOf(FWidget)) return e->text();
  if (QPlainTextEdit* m = MemoOf(FWidget)) return m->toPlainText();
  return ShownTextOf(FText);
}

// Sets the shown text and caret without any change notice, since FChangingText blocks both
// textChanged handlers.
void TCustomEdit::ShowText(const String& shown, int caret) {
  FChangingText = true;
  if (QLineEdit* e = LineOf(FWidget)) {
    e->setText(shown);
    e->setCursorPosition(caret);
  } else if (QPlainTextEdit* m = MemoOf(FWidget)) {
    m->setPlainText(shown);
    QTextCursor c = m->textCursor();
    // characterCount includes the document's final paragraph separator, so the last valid caret
    // position is count minus 1.
    c.setPosition(std::clamp(caret, 0, int(m->document()->characterCount()) - 1));
    m->setTextCursor(c);
  }
  FChangingText = false;
}

void TCustomEdit::SetPasswordChar(QChar v) {
  FPasswordChar = v;
  if (QLineEdit* e = LineOf(FWidget)) e->setEchoMode(v.unicode() ? QLineEdit::Password : QLineEdit::Normal);
}

int TCustomEdit::GetSelStart() const {
  // With no selection the caret position stands as the start, so SelStart reads the caret in both
  // cases.
  if (QLineEdit* e = LineOf(FWidget)) return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
  if (QPlainTextEdit* m = MemoOf(FWidget)) return m->textCursor().selectionStart();
  return FEs->SelStart;
}

void TCustomEdit::SetSelStart(int v) {
  // The start is held between 0 and the text length, and setting it drops any selection.
  v = std::clamp(v, 0, int(GetText().size()));
  if (QLineEdit* e = LineOf(FWidget)) {
    e->deselect();
    e->setCursorPosition(v);
    return;
  }
  if (QPlainTextEdit* m = MemoOf(FWidget)) {
    QTextCursor c = m->textCursor();
    c.setPosition(v);
    m->setTextCursor(c);
    return;
  }
  FEs->SelStart = v;
  FEs->SelLength = 0;
}

int TCustomEdit::GetSelLength() const {
  if (QLineEdit* e = LineOf(FWidget)) return e->selectedText().size();
  if (QPlainTextEdit* m = MemoOf(FWidget)) {
    QTextCursor c = m->textCursor();
    return c.selectionEnd() - c.selectionStart();
  }
  return FEs->SelLength;
}

void TCustomEdit::SetSelLength(int v) {
  int start = GetSelStart();
  // The length is cut so start plus length stays within the text; with 10 chars, start 7 and v 5,
  // the length becomes 3.
  int len = std::clamp(v, 0, int(GetText().size()) - start);
  if (QLineEdit* e = LineOf(FWidget)) {
    if (len == 0) {
      e->deselect();
      e->setCursorPosition(start);
    } else {
      // The anchor sits at start and the selection extends forward by len.
      e->setSelection(start, len);
    }
    return;
  }
  if (QPlainTextEdit* m = MemoOf(FWidget)) {
    QTextCursor c = m->textCursor();
    c.setPosition(start);
    c.setPosition(start + len, QTextCursor::KeepAnchor);
    m->setTextCursor(c);
    return;
  }
  FEs->SelLength = len;
}

String TCustomEdit::GetSelText() const {
  if (QLineEdit* e = LineOf(FWidget)) return e->selectedText();
  if (QPlainTextEdit* m = MemoOf(FWidget)) return m->textCursor().selectedText();
  // Without a widget the selection comes from EditState over GetText.
  return GetText().mid(FEs->SelStart, FEs->SelLength);
}

void TCustomEdit::SetSelText(const String& v) {
  if (QLineEdit* e = LineOf(FWidget)) {
    e->insert(v);
    return;
  }
  if (QPlainTextEdit* m = MemoOf(FWidget)) {
    m->insertPlainText(v);
    return;
  }
  // With text "abcdef", SelStart 2 and SelLength 3, inserting "xy" gives "abxyf", then SelStart 4
  // and SelLength 0, so the caret sits after the inserted text.
  String t = GetText();
  t.replace(FEs->SelStart, FEs->SelLength, v);
  FEs->SelStart += v.size();
  FEs->SelLength = 0;
  SetText(t);
}

bool TCustomEdit::GetModified() const {
  if (QLineEdit* e = LineOf(FWidget)) return e->isModified();
  if (QPlainTextEdit* m = MemoOf(FWidget)) return m->document()->isModified();
  return FEs->Modified;
}

void TCustomEdit::SetModified(bool v) {
  FEs->Modified = v;
  if (QLineEdit* e = LineOf(FWidget)) e->setModified(v);
  if (QPlainTextEdit* m = MemoOf(FWidget)) m->document()->setModified(v);
}

bool TCustomEdit::GetCanUndo() const {
  if (QLineEdit* e = LineOf(FWidget)) return e->isUndoAvailable();
  if (QPlainTextEdit* m = MemoOf(FWidget)) return m->document()->isUndoAvailable();
  return false;
}

void TCustomEdit::SelectAll() {
  if (QLineEdit* e = LineOf(FWidget)) e->selectAll();
  else if (QPlainTextEdit* m = MemoOf(FWidget)) m->selectAll();
  else {
    FEs->SelStart = 0;
    FEs->SelLength = GetText().size();
  }
}

// These route through Perform, so the WM_* handlers below, and any overrides of them, do the work.
void TCustomEdit::ClearSelection() { Perform(WM_CLEAR, 0, 0); }
void TCustomEdit::Clear() { SetText(String()); }
void TCustomEdit::Undo() { Perform(WM_UNDO, 0, 0); }

void TCustomEdit::ClearUndo() {
  if (QLineEdit* e = LineOf(FWidget)) {
    // Setting the text again starts a fresh undo history; keep caret and modified flag.
    bool mod = e->isModified();
    int pos = e->cursorPosition();
    FChangingText = true;
    e->setText(e->text());
    FChangingText = false;
    e->setCursorPosition(pos);
    e->setModified(mod);
  } else if (QPlainTextEdit* m = MemoOf(FWidget)) {
    m->document()->clearUndoRedoStacks();
  }
}

void TCustomEdit::CutToClipboard() { Perform(WM_CUT, 0, 0); }
void TCustomEdit::CopyToClipboard() { Perform(WM_COPY, 0, 0); }
void TCustomEdit::PasteFromClipboard() { Perform(WM_PASTE, 0, 0); }

// On a read-only edit Cut does nothing at all, not even the copy.
void TCustomEdit::WMCut(TWMCut&) {
  if (FReadOnly) return;
  Perform(WM_COPY, 0, 0);
  Perform(WM_CLEAR, 0, 0);
}

void TCustomEdit::WMCopy(TWMCopy&) {
  String s = GetSelText();
  // An empty selection leaves the clipboard unchanged.
  if (!s.isEmpty()) Clipboard()->SetAsText(s);
}

void TCustomEdit::WMPaste(TWMPaste&) {
  if (FReadOnly) return;
  String s = Clipboard()->GetAsText();
  if (LineOf(FWidget)) {
    // A single-line edit keeps the first line only, as the original does.
    int nl = s.indexOf(QRegularExpression("[\r\n]"));
    if (nl >= 0) s = s.left(nl);
  }
  SetSelText(s);
}

void TCustomEdit::WMClear(TWMClear&) {
  if (FReadOnly) return;
  // Clearing with nothing selected does nothing.
  if (GetSelLength() > 0) SetSelText(String());
}

void TCustomEdit::WMUndo(TWMUndo&) {
  if (QLineEdit* e = LineOf(FWidget)) e->undo();
  if (QPlainTextEdit* m = MemoOf(FWidget)) m->undo();
}

void TCustomEdit::WMGetDlgCode(TWMGetDlgCode& m) { m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL; }

void TCustomEdit::CMEnter(TCMEnter& m) {
  // Auto-select applies only to line editors, and not while the left mouse button is down, so a
  // click still places the caret where it lands.
  if (FAutoSelect && !(GetKeyState(VK_LBUTTON) & 0x8000) && LineOf(FWidget)) SelectAll();
  TWinControl::CMEnter(m);
}

// The right and bottom margins are the gaps from the format rect to the client rect; with client
// 121x21 and rect (2,1,110,20) the margins are 2, 1, 11 and 1.
void TCustomEdit::ApplyFormatRect() {
  QLineEdit* e = LineOf(FWidget);
  if (!e || !FFormatRectSet) return;
  TRect cr = GetClientRect();
  e->setTextMargins(FFormatRect.Left, FFormatRect.Top, std::max(0, cr.Right - FFormatRect.Right),
                    std::max(0, cr.Bottom - FFormatRect.Bottom));
}

namespace {
// The typed character in the edit's letter case.
void ApplyCharCase(TEditCharCase charCase, TMessage& m) {
  // Rewrites the message's character in place before later handling sees it.
  const WORD ch = m.CharCode();
  if (charCase == ecUpperCase) m.CharCode() = QChar(ch).toUpper().unicode();
  if (charCase == ecLowerCase) m.CharCode() = QChar(ch).toLower().unicode();
}

// Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z as the messages they stand for.
UINT ClipboardMessageOfKey(WORD ch) { return ch == 3 ? WM_COPY : ch == 22 ? WM_PASTE : ch == 24 ? WM_CUT : WM_UNDO; }

// EM_GETSEL: the selection's start and end, in the places given and in the result.
void AnswerGetSel(const TCustomEdit& edit, TMessage& m) {
  // The end is start plus length; start 3 with length 4 writes 3 and 7 through the pointers and
  // packs them as low and high words.
  int s = edit.GetSelStart(), e = s + edit.GetSelLength();
  if (m.WParam) *reinterpret_cast<DWORD*>(m.WParam) = DWORD(s);
  if (m.LParam) *reinterpret_cast<DWORD*>(m.LParam) = DWORD(e);
  m.Result = MAKELPARAM(s, e);
}

// EM_SETSEL: a negative start puts the caret at the end; an end past the text stands for its end.
void ApplySetSel(TCustomEdit& edit, const TMessage& m) {
  // For example (-1, any) puts the caret at the end, (5, 2) is swapped to select 2..5, and (0, -1)
  // selects the whole text.
  int s = int(std::intptr_t(m.WParam)), e = int(m.LParam);
  int n = edit.GetText().size();
  if (s < 0) {
    edit.SetSelStart(n);
    return;
  }
  if (e < 0 || e > n) e = n;
  if (s > e) std::swap(s, e);
  edit.SetSelStart(s);
  edit.SetSelLength(e - s);
}
}  // namespace

void TCustomEdit::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_CHAR: {
      // Case conversion and the clipboard keys go the original's way: through WM_CHAR.
      WORD ch = m.CharCode();
      ApplyCharCase(FCharCase, m);
      if (ch == 3 || ch == 22 || ch == 24 || ch == 26) {
        // When DoKeyPress reports true, the key goes no further and no clipboard message is sent.
        if (DoKeyPress(m)) return;
        Perform(ClipboardMessageOfKey(ch), 0, 0);
        return;
      }
      break;
    }
    case EM_GETSEL:
      AnswerGetSel(*this, m);
      return;
    case EM_SETSEL:
      ApplySetSel(*this, m);
      return;
    case EM_GETRECT:
      // Without a format rect set, the client rect is reported.
      if (m.LParam) *reinterpret_cast<TRect*>(m.LParam) = FFormatRectSet ? FFormatRect : GetClientRect();
      return;
    case EM_SETRECT:
    // Both messages store the format rect in the same way.
    case EM_SETRECTNP:
      if (m.LParam) {
        FFormatRect = *reinterpret_cast<const TRect*>(m.LParam);
        FFormatRectSet = true;
        ApplyFormatRect();
      }
      return;
    case EM_SCROLLCARET:
      if (QPlainTextEdit* p = MemoOf(FWidget)) p->ensureCursorVisible();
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
      // A memo reports its block count; any other edit reports one line.
      if (QPlainTextEdit* p = MemoOf(FWidget)) m.Result = p->document()->blockCount();
      else m.Result = 1;
      return;
    case EM_GETMARGINS: m.Result = 0; return;
    case WM_GETTEXTLENGTH: m.Result = GetText().size(); return;
    default: break;
  }
  TWinControl::Dispatch(m);
}

// ---- memo ----

TCustomMemo::TCustomMemo(TComponent* aOwner) : TCustomEdit(aOwner) {
  // Memos keep a fixed height, since AutoSize is off and AdjustHeight also skips them.
  FWidth = 185;
  FHeight = 89;
  FAutoSize = false;
  auto* lines = new TStringList;
  // GetTextStr ends with CR LF after the last line, which is dropped; lines "a" and "b" give
  // "a\r\nb". FChangingText stops the widget's handler from writing back into FLines.
  lines->OnChange = [this](TObject*) {
    if (FChangingText) return;
    FText = FLines->GetTextStr();
    if (FText.endsWith("\r\n")) FText.chop(2);
    if (QPlainTextEdit* m = MemoOf(FWidget)) {
      FChangingText = true;
      m->setPlainText(String(FText).replace("\r\n", "\n"));
      FChangingText = false;
    }
    Change();
  };
  FLines.reset(lines);
}

TCustomMemo::~TCustomMemo() = default;

TStrings* TCustomMemo::GetLines() const { return FLines.get(); }
// Copies the given strings into the memo's own list, so the caller keeps ownership of v.
void TCustomMemo::SetLines(TStrings* v) { FLines->Assign(v); }

QWidget* TCustomMemo::CreateWidget(QWidget* parent) {
  auto* w = new THost<QPlainTextEdit>(this, parent);
  w->setFocusPolicy(Qt::ClickFocus);
  return w;
}

void TCustomMemo::WidgetCreated() {
  auto* m = MemoOf(FWidget);
  if (!m) return;
  m->setPlainText(String(FText).replace("\r\n", "\n"));
  m->setReadOnly(FReadOnly);
  m->setLineWrapMode(FWordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  m->setFrameStyle(FBorderStyle == bsSingle && !FOwnerDrawnFrame ? QFrame::StyledPanel | QFrame::Sunken
                                                                  : QFrame::NoFrame);
  SetScrollBars(FScrollBars);
  // The flag stops SetTextStr from re-entering the Lines OnChange handler, so Change fires once
  // per edit.
  QObject::connect(m, &QPlainTextEdit::textChanged, m, [this]() {
    if (FChangingText) return;
    auto* mm = MemoOf(FWidget);
    FChangingText = true;
    FText = mm->toPlainText().replace('\n', "\r\n");
    FLines->SetTextStr(FText);
    FChangingText = false;
    Change();
  });
  QPalette pal = FWidget->palette();
  pal.setColor(QPalette::Base, ColorToQColor(FColor));
  FWidget->setPalette(pal);
}

void TCustomMemo::SetScrollBars(TScrollStyle v) {
  FScrollBars = v;
  if (auto* m = MemoOf(FWidget)) {
    // Scroll bars are either always shown or never shown, never as needed.
    m->setVerticalScrollBarPolicy(v == ssVertical || v == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m->setHorizontalScrollBarPolicy(v == ssHorizontal || v == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  }
}

void TCustomMemo::SetWordWrap(bool v) {
  FWordWrap = v;
  if (auto* m = MemoOf(FWidget)) m->setLineWrapMode(v ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

TPoint TCustomMemo::GetCaretPos() const {
  if (auto* m = MemoOf(FWidget)) {
    QTextCursor c = m->textCursor();
    // X is the column within the paragraph and Y is the paragraph index, both from 0.
    return Point(c.positionInBlock(), c.blockNumber());
  }
  return Point(0, 0);
}

void TCustomMemo::WMGetDlgCode(TWMGetDlgCode& m) {
  m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
  if (FWantTabs) m.Result |= DLGC_WANTTAB;
  if (FWantReturns) m.Result |= DLGC_WANTALLKEYS;
}

void TCustomMemo::KeyPress(Char& key) {
  TCustomEdit::KeyPress(key);
  // After the base handling, Return and Tab become character 0 unless the memo wants them.
  if (key == QChar(13) && !FWantReturns) key = QChar(0);
  if (key == QChar(9) && !FWantTabs) key = QChar(0);
}
