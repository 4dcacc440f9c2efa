// The wrapped mode of the edit: a plain-text editor that breaks the text over the window's
// lines, for a cell several lines high. It keeps the edit's interface (text, selection, length
// limit, read-only, change notice, keys) so that its users do not see the difference.
#include "ui/StdCtrls.h"

#include "ui/WidgetHost.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

namespace {
QPlainTextEdit* LinesOf(QWidget* w) { return dynamic_cast<QPlainTextEdit*>(w); }
String PlainTextOf(const String& text) { return String(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
}  // namespace

void TCustomEdit::SetMultiLine(bool value) {
  if (FMultiLine == value) return;
  if (!HandleAllocated()) {
    FMultiLine = value;
    return;
  }
  // The other kind of editor replaces the window; text, modified flag, selection and focus carry over.
  FText = GetText();
  const bool modified = GetModified();
  const int selStart = GetSelStart(), selLength = GetSelLength();
  const bool focused = FWidget->hasFocus();
  DestroyHandle();
  FMultiLine = value;
  HandleNeeded();
  SetModified(modified);
  SetSelStart(selStart);
  SetSelLength(selLength);
  if (focused) FWidget->setFocus(Qt::OtherFocusReason);
}

QWidget* TCustomEdit::CreateLinesWidget(QWidget* parent) {
  auto* w = new THost<QPlainTextEdit>(this, parent);
  w->setFocusPolicy(Qt::ClickFocus);
  w->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  w->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  w->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  w->setTabChangesFocus(true);
  return w;
}

void TCustomEdit::LinesWidgetCreated() {
  QPlainTextEdit* m = LinesOf(FWidget);
  if (!m) return;
  m->setFrameStyle(FBorderStyle == bsSingle && !FOwnerDrawnFrame ? QFrame::StyledPanel | QFrame::Sunken
                                                                  : QFrame::NoFrame);
  m->document()->setDocumentMargin(1);
  m->setReadOnly(FReadOnly);
  ApplyLinesAlignment();
  ShowLinesText();
  QObject::connect(m, &QPlainTextEdit::textChanged, m, [this]() {
    if (FChangingText) return;
    QPlainTextEdit* mm = LinesOf(FWidget);
    String typed = mm->toPlainText();
    if (FMaxLength > 0 && typed.size() > FMaxLength) {
      // The length limit holds for typing and pasting as it does in a single-line edit.
      const int caret = std::min(int(mm->textCursor().position()), FMaxLength);
      typed.truncate(FMaxLength);
      FChangingText = true;
      mm->setPlainText(typed);
      QTextCursor c = mm->textCursor();
      c.setPosition(caret);
      mm->setTextCursor(c);
      FChangingText = false;
    }
    FText = TextOfShown(typed.replace('\n', QStringLiteral("\r\n")));
    TextEdited();
  });
}

void TCustomEdit::ShowLinesText() {
  QPlainTextEdit* m = LinesOf(FWidget);
  if (!m) return;
  const String shown = PlainTextOf(ShownTextOf(FText));
  if (m->toPlainText() == shown) return;
  FChangingText = true;
  m->setPlainText(shown);
  FChangingText = false;
}

// The lines keep the wrap mode and take the edit's alignment.
void TCustomEdit::ApplyLinesAlignment() {
  QPlainTextEdit* m = LinesOf(FWidget);
  if (!m) return;
  const Qt::Alignment horz = FTextAlignment == taRightJustify ? Qt::AlignRight
                             : FTextAlignment == taCenter     ? Qt::AlignHCenter
                                                              : Qt::AlignLeft;
  QTextOption option = m->document()->defaultTextOption();
  if (option.alignment() == horz) return;
  option.setAlignment(horz);
  m->document()->setDefaultTextOption(option);
}

int TCustomEdit::GetVisibleLineCount() const {
  QPlainTextEdit* m = LinesOf(FWidget);
  if (!m) return 1;
  int lines = 0;
  for (QTextBlock b = m->document()->begin(); b.isValid(); b = b.next())
    lines += b.layout() ? std::max(1, b.layout()->lineCount()) : 1;
  return std::max(1, lines);
}

int TCustomEdit::GetCaretLine() const {
  QPlainTextEdit* m = LinesOf(FWidget);
  if (!m) return 0;
  const QTextCursor c = m->textCursor();
  int line = 0;
  for (QTextBlock b = m->document()->begin(); b.isValid() && b != c.block(); b = b.next())
    line += b.layout() ? std::max(1, b.layout()->lineCount()) : 1;
  const QTextLayout* layout = c.block().layout();
  if (layout && layout->lineCount() > 0) line += std::max(0, layout->lineForTextPosition(c.positionInBlock()).lineNumber());
  return line;
}

bool TCustomEdit::MoveCaretLine(bool down) {
  QPlainTextEdit* m = LinesOf(FWidget);
  if (!m) return false;
  QTextCursor c = m->textCursor();
  c.clearSelection();
  if (!c.movePosition(down ? QTextCursor::Down : QTextCursor::Up)) return false;
  m->setTextCursor(c);
  return true;
}
