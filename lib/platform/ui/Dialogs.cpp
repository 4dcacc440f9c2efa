// Message boxes and input boxes over Qt's dialogs, with Russian button texts, and the hook
// through which tests answer them.
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "system/Exceptions.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"

namespace {
TDialogHook g_hook;

struct ButtonSpec {
  int result;
  const char* text;
  QMessageBox::ButtonRole role;
};

int RunBox(const String& caption, const String& text, QMessageBox::Icon icon, const std::vector<ButtonSpec>& buttons,
           int defaultIndex, int escapeResult) {
  QMessageBox box(icon, caption, text, QMessageBox::NoButton, Screen && Screen->GetActiveForm() ? Screen->GetActiveForm()->WidgetIfAllocated() : nullptr);
  std::map<QAbstractButton*, int> results;
  for (int i = 0; i < int(buttons.size()); ++i) {
    QPushButton* b = box.addButton(String::fromUtf8(buttons[i].text), buttons[i].role);
    results[b] = buttons[i].result;
    if (i == defaultIndex) box.setDefaultButton(b);
  }
  box.exec();
  auto it = results.find(box.clickedButton());
  return it == results.end() ? escapeResult : it->second;
}
}  // namespace

static TDialogAnswer Ask(const String& Kind, const String& Caption, const String& Text,
                         const std::function<void(TDialogRequest&)>& Fill = nullptr) {
  TDialogRequest r;
  r.Kind = Kind;
  r.Caption = Caption;
  r.Text = Text;
  if (Fill) Fill(r);
  return g_hook(r);
}

void SetDialogHook(TDialogHook Hook) { g_hook = std::move(Hook); }
TDialogHook GetDialogHook() { return g_hook; }

TDialogAnswerQueue::TDialogAnswerQueue() : previous_(g_hook) {
  g_hook = [this](const TDialogRequest& r) -> TDialogAnswer {
    Requests.push_back(r);
    if (Answers.empty()) throw EInvalidOperation("No answer queued for " + r.Kind + " \"" + r.Text + "\"");
    TDialogAnswer a = Answers.front();
    Answers.pop_front();
    return a;
  };
}

TDialogAnswerQueue::~TDialogAnswerQueue() { g_hook = previous_; }

void TDialogAnswerQueue::Push(int Result, const String& Value) { Answers.push_back({Result, Value}); }

int MessageBox(HWND, const String& Text, const String& Caption, int Flags) {
  if (g_hook) return Ask("MessageBox", Caption, Text, [&](TDialogRequest& r) { r.Flags = Flags; }).Result;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (Flags & 0xF0) {
    case MB_ICONHAND: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONEXCLAMATION: icon = QMessageBox::Warning; break;
    case MB_ICONASTERISK: icon = QMessageBox::Information; break;
    default: break;
  }
  std::vector<ButtonSpec> b;
  int escape = IDCANCEL;
  switch (Flags & 0x0F) {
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
  int def = (Flags & MB_DEFBUTTON3) ? 2 : (Flags & MB_DEFBUTTON2) ? 1 : 0;
  return RunBox(Caption, Text, icon, b, std::min(def, int(b.size()) - 1), escape);
}

int MessageDlgPos(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, int, int) {
  return MessageDlg(Msg, DlgType, Buttons, HelpCtx);
}

int MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int) {
  static const char* captions[] = {"Предупреждение", "Ошибка", "Информация", "Подтверждение", ""};
  String caption = DlgType == mtCustom ? (Application ? Application->GetTitle() : String())
                                       : String::fromUtf8(captions[DlgType]);
  if (g_hook) {
    return Ask("MessageDlg", caption, Msg, [&](TDialogRequest& r) {
             r.DlgType = DlgType;
             r.Buttons = Buttons;
           }).Result;
  }
  static const struct {
    TMsgDlgBtn btn;
    int result;
    const char* text;
    QMessageBox::ButtonRole role;
  } all[] = {{mbYes, mrYes, "&Да", QMessageBox::YesRole},        {mbNo, mrNo, "&Нет", QMessageBox::NoRole},
             {mbOK, mrOk, "ОК", QMessageBox::AcceptRole},          {mbCancel, mrCancel, "Отмена", QMessageBox::RejectRole},
             {mbAbort, mrAbort, "&Прервать", QMessageBox::RejectRole}, {mbRetry, mrRetry, "&Повтор", QMessageBox::AcceptRole},
             {mbIgnore, mrIgnore, "Пр&опустить", QMessageBox::AcceptRole}, {mbAll, mrAll, "&Все", QMessageBox::AcceptRole},
             {mbNoToAll, mrNoToAll, "Н&ет для всех", QMessageBox::NoRole},
             {mbYesToAll, mrYesToAll, "Да для &всех", QMessageBox::YesRole}};
  std::vector<ButtonSpec> b;
  for (const auto& a : all)
    if (Buttons.Contains(a.btn)) b.push_back({a.result, a.text, a.role});
  if (b.empty()) b.push_back({mrOk, "ОК", QMessageBox::AcceptRole});
  QMessageBox::Icon icon = DlgType == mtWarning ? QMessageBox::Warning
                           : DlgType == mtError ? QMessageBox::Critical
                           : DlgType == mtInformation ? QMessageBox::Information
                           : DlgType == mtConfirmation ? QMessageBox::Question
                                                       : QMessageBox::NoIcon;
  int escape = Buttons.Contains(mbCancel) ? mrCancel : Buttons.Contains(mbNo) ? mrNo : mrCancel;
  return RunBox(caption, Msg, icon, b, 0, escape);
}

void ShowMessage(const String& Msg) {
  if (g_hook) {
    Ask("ShowMessage", Application ? Application->GetTitle() : String(), Msg);
    return;
  }
  RunBox(Application ? Application->GetTitle() : String(), Msg, QMessageBox::NoIcon, {{mrOk, "ОК", QMessageBox::AcceptRole}}, 0, mrOk);
}

bool InputQuery(const String& ACaption, const String& APrompt, String& Value) {
  if (g_hook) {
    TDialogAnswer a = Ask("InputQuery", ACaption, APrompt, [&](TDialogRequest& r) { r.DefaultValue = Value; });
    if (a.Result != mrOk) return false;
    Value = a.Value;
    return true;
  }
  QInputDialog d;
  d.setWindowTitle(ACaption);
  d.setLabelText(APrompt);
  d.setTextValue(Value);
  d.setOkButtonText("ОК");
  d.setCancelButtonText("Отмена");
  if (d.exec() != QDialog::Accepted) return false;
  Value = d.textValue();
  return true;
}

String InputBox(const String& ACaption, const String& APrompt, const String& ADefault) {
  if (g_hook) {
    TDialogAnswer a = Ask("InputBox", ACaption, APrompt, [&](TDialogRequest& r) { r.DefaultValue = ADefault; });
    return a.Result == mrOk ? a.Value : ADefault;
  }
  String v = ADefault;
  return InputQuery(ACaption, APrompt, v) ? v : ADefault;
}

void Beep() { QApplication::beep(); }
