// Message boxes and input boxes over Qt's dialogs, with Russian button texts, and the hook
// through which tests answer them.
#include "ui/Dialogs.h"

#include "system/Exceptions.h"
#include "ui/DialogKeyGuard.h"
#include "ui/Forms.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {
// When set, every Ask call goes to this hook instead of showing a box. Each public box function
// below checks it before building any Qt dialog.
TDialogHook g_hook;
// Each message box sends its caption and text here before it is answered, whether by the hook or
// by a person.
TMessageBoxLog g_boxLog;

void LogBox(const String& caption, const String& text) {
  if (g_boxLog) g_boxLog(caption, text);
}

struct TButtonSpec {
  int Result;
  const char* Text;
  QMessageBox::ButtonRole Role;
};

// Shows a modal QMessageBox over the active form's widget, or with no parent when there is none.
// It returns the Result of the button clicked. When clickedButton is none of the added buttons
// (null, for instance), it returns escapeResult. defaultIndex must be a valid index into buttons
// for a default button to be set.
int RunBox(const String& caption, const String& text, QMessageBox::Icon icon, const std::vector<TButtonSpec>& buttons,
           int defaultIndex, int escapeResult) {
  QMessageBox box(icon, caption, text, QMessageBox::NoButton, Screen && Screen->GetActiveForm() ? Screen->GetActiveForm()->WidgetIfAllocated() : nullptr);
  // Maps each created button back to its result, so the answer does not depend on which role Qt
  // gives the button.
  std::map<QAbstractButton*, int> results;
  for (int i = 0; i < int(buttons.size()); ++i) {
    QPushButton* b = box.addButton(String::fromUtf8(buttons[i].Text), buttons[i].Role);
    results[b] = buttons[i].Result;
    if (i == defaultIndex) box.setDefaultButton(b);
  }
  // A key held from before the box must not answer it unread.
  const TDialogKeyGuard keys(&box);
  // The guard is built after the buttons exist and lives only until RunBox returns, so it covers
  // exactly the exec loop.
  box.exec();
  auto it = results.find(box.clickedButton());
  return it == results.end() ? escapeResult : it->second;
}
}  // namespace

// Callers check g_hook before calling this, so the hook is never empty here. fill adds the fields
// that belong to one kind of box (flags, buttons, default text).
static TDialogAnswer Ask(const String& kind, const String& caption, const String& text,
                         const std::function<void(TDialogRequest&)>& fill = nullptr) {
  TDialogRequest r;
  r.Kind = kind;
  r.Caption = caption;
  r.Text = text;
  if (fill) fill(r);
  return g_hook(r);
}

void SetDialogHook(TDialogHook hook) { g_hook = std::move(hook); }
void SetMessageBoxLog(TMessageBoxLog log) { g_boxLog = std::move(log); }
bool HasMessageBoxLog() { return bool(g_boxLog); }
TDialogHook GetDialogHook() { return g_hook; }

// The queue saves the hook it replaces and puts it back in its destructor, so queues nest in stack
// order. The installed lambda captures this, so the queue must outlive every box asked while it is
// installed.
TDialogAnswerQueue::TDialogAnswerQueue() : FPrevious(g_hook) {
  g_hook = [this](const TDialogRequest& r) -> TDialogAnswer {
    // The request is recorded before the empty check, so a call that fails still shows up in
    // Requests.
    Requests.push_back(r);
    if (Answers.empty()) throw EInvalidOperation(String::fromUtf8(SNoAnswerQueued).arg(r.Kind, r.Text));
    TDialogAnswer a = Answers.front();
    Answers.pop_front();
    return a;
  };
}

TDialogAnswerQueue::~TDialogAnswerQueue() { g_hook = FPrevious; }

void TDialogAnswerQueue::Push(int result, const String& value) { Answers.push_back({result, value}); }

int MessageBox(HWND, const String& text, const String& caption, int flags) {
  LogBox(caption, text);
  if (g_hook) return Ask("MessageBox", caption, text, [&](TDialogRequest& r) { r.Flags = flags; }).Result;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // The low nibble chooses the button set and the next nibble the icon. For MB_YESNO |
  // MB_ICONQUESTION | MB_DEFBUTTON2 (0x0124), the icon is Question, the buttons are Yes and No,
  // and No is the default.
  switch (flags & 0xF0) {
    case MB_ICONHAND: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONEXCLAMATION: icon = QMessageBox::Warning; break;
    case MB_ICONASTERISK: icon = QMessageBox::Information; break;
    default: break;
  }
  std::vector<TButtonSpec> b;
  int escape = IDCANCEL;
  switch (flags & 0x0F) {
    case MB_OKCANCEL: b = {{IDOK, "ОК", QMessageBox::AcceptRole}, {IDCANCEL, "Отмена", QMessageBox::RejectRole}}; break;
    case MB_ABORTRETRYIGNORE:
      b = {{IDABORT, "Прервать", QMessageBox::RejectRole}, {IDRETRY, "Повтор", QMessageBox::AcceptRole},
           {IDIGNORE, "Пропустить", QMessageBox::AcceptRole}};
      escape = IDABORT;
      break;
    case MB_YESNOCANCEL:
      b = {{IDYES, "Да", QMessageBox::YesRole}, {IDNO, "Нет", QMessageBox::NoRole}, {IDCANCEL, "Отмена", QMessageBox::RejectRole}};
      break;
    case MB_YESNO:
      b = {{IDYES, "Да", QMessageBox::YesRole}, {IDNO, "Нет", QMessageBox::NoRole}};
      escape = IDNO;
      break;
    case MB_RETRYCANCEL: b = {{IDRETRY, "Повтор", QMessageBox::AcceptRole}, {IDCANCEL, "Отмена", QMessageBox::RejectRole}}; break;
    default:
      b = {{IDOK, "ОК", QMessageBox::AcceptRole}};
      escape = IDOK;
      break;
  }
  // MB_DEFBUTTON3 is tested first and the result is clamped to the last button. For example, MB_OK
  // | MB_DEFBUTTON3 gives index 2, clamped to 0.
  int def = (flags & MB_DEFBUTTON3) ? 2 : (flags & MB_DEFBUTTON2) ? 1 : 0;
  return RunBox(caption, text, icon, b, std::min(def, int(b.size()) - 1), escape);
}

int MessageDlgPos(const String& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx, int, int) {
  return MessageDlg(msg, dlgType, buttons, helpCtx);
}

int MessageDlg(const String& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int) {
  // Indexed by dlgType from mtWarning (0) to mtConfirmation (3). mtCustom never reads this table
  // because it takes the application title.
  static const char* captions[] = {SMsgDlgWarning, SMsgDlgError, SMsgDlgInformation, SMsgDlgConfirm, ""};
  String caption = dlgType == mtCustom ? (Application ? Application->GetTitle() : String())
                                       : String::fromUtf8(captions[dlgType]);
  LogBox(caption, msg);
  if (g_hook) {
    return Ask("MessageDlg", caption, msg, [&](TDialogRequest& r) {
             r.DlgType = dlgType;
             r.Buttons = buttons;
           }).Result;
  }
  static const struct {
    TMsgDlgBtn Btn;
    int Result;
    const char* Text;
    QMessageBox::ButtonRole Role;
  } kAll[] = {{mbYes, mrYes, "&Да", QMessageBox::YesRole},        {mbNo, mrNo, "&Нет", QMessageBox::NoRole},
             {mbOK, mrOk, "ОК", QMessageBox::AcceptRole},          {mbCancel, mrCancel, "Отмена", QMessageBox::RejectRole},
             {mbAbort, mrAbort, "&Прервать", QMessageBox::RejectRole}, {mbRetry, mrRetry, "&Повтор", QMessageBox::AcceptRole},
             {mbIgnore, mrIgnore, "Пр&опустить", QMessageBox::AcceptRole}, {mbAll, mrAll, "&Все", QMessageBox::AcceptRole},
             {mbNoToAll, mrNoToAll, "Н&ет для всех", QMessageBox::NoRole},
             {mbYesToAll, mrYesToAll, "Да для &всех", QMessageBox::YesRole}};
  std::vector<TButtonSpec> b;
  // Buttons always come in kAll's order, not the order of the set. mbHelp has no entry, so it adds
  // no button.
  for (const auto& a : kAll)
    if (buttons.Contains(a.Btn)) b.push_back({a.Result, a.Text, a.Role});
  // An empty set, or one holding only mbHelp, still gets an OK button so the box can be closed.
  if (b.empty()) b.push_back({mrOk, "ОК", QMessageBox::AcceptRole});
  QMessageBox::Icon icon = dlgType == mtWarning ? QMessageBox::Warning
                           : dlgType == mtError ? QMessageBox::Critical
                           : dlgType == mtInformation ? QMessageBox::Information
                           : dlgType == mtConfirmation ? QMessageBox::Question
                                                       : QMessageBox::NoIcon;
  // {mbYes, mbNo} escapes as mrNo. Any set holding mbCancel escapes as mrCancel, and so does any
  // other set.
  int escape = buttons.Contains(mbCancel) ? mrCancel : buttons.Contains(mbNo) ? mrNo : mrCancel;
  // The first button in kAll order is the default. For mbYesNoCancel that is Yes.
  return RunBox(caption, msg, icon, b, 0, escape);
}

void ShowMessage(const String& msg) {
  LogBox(Application ? Application->GetTitle() : String(), msg);
  if (g_hook) {
    Ask("ShowMessage", Application ? Application->GetTitle() : String(), msg);
    return;
  }
  RunBox(Application ? Application->GetTitle() : String(), msg, QMessageBox::NoIcon, {{mrOk, "ОК", QMessageBox::AcceptRole}}, 0, mrOk);
}

bool InputQuery(const String& aCaption, const String& aPrompt, String& value, bool masked) {
  if (g_hook) {
    TDialogAnswer a = Ask("InputQuery", aCaption, aPrompt, [&](TDialogRequest& r) {
      r.DefaultValue = value;
      r.Masked = masked;
    });
    // Any answer other than mrOk leaves value as it was.
    if (a.Result != mrOk) return false;
    value = a.Value;
    return true;
  }
  QInputDialog d;
  d.setWindowTitle(aCaption);
  d.setLabelText(aPrompt);
  d.setTextValue(value);
  if (masked) d.setTextEchoMode(QLineEdit::Password);
  d.setOkButtonText("ОК");
  d.setCancelButtonText("Отмена");
  const TDialogKeyGuard keys(&d);
  // value is written only when the user accepts.
  if (d.exec() != QDialog::Accepted) return false;
  value = d.textValue();
  return true;
}

String InputBox(const String& aCaption, const String& aPrompt, const String& aDefault, bool masked) {
  if (g_hook) {
    TDialogAnswer a = Ask("InputBox", aCaption, aPrompt, [&](TDialogRequest& r) {
      r.DefaultValue = aDefault;
      r.Masked = masked;
    });
    return a.Result == mrOk ? a.Value : aDefault;
  }
  String v = aDefault;
  // InputQuery leaves v alone on cancel, but aDefault is returned explicitly anyway.
  return InputQuery(aCaption, aPrompt, v, masked) ? v : aDefault;
}

void Beep() { QApplication::beep(); }
