// Message boxes and input boxes. Each call shows a modal box and returns the user's
// answer. Tests (and any code running without a person) install an answer hook that is
// asked instead of showing a box: it sees what would have been shown and returns the
// button (and, for input boxes, the text).
#pragma once

#include "system/String.h"
#include "ui/Controls.h"

#include <deque>
#include <functional>

// MessageBox flags and results (the original's values).
constexpr int MB_OK = 0x0000;
constexpr int MB_OKCANCEL = 0x0001;
constexpr int MB_ABORTRETRYIGNORE = 0x0002;
constexpr int MB_YESNOCANCEL = 0x0003;
constexpr int MB_YESNO = 0x0004;
constexpr int MB_RETRYCANCEL = 0x0005;
constexpr int MB_ICONHAND = 0x0010;
constexpr int MB_ICONERROR = MB_ICONHAND;
constexpr int MB_ICONSTOP = MB_ICONHAND;
constexpr int MB_ICONQUESTION = 0x0020;
constexpr int MB_ICONEXCLAMATION = 0x0030;
constexpr int MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr int MB_ICONASTERISK = 0x0040;
constexpr int MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr int MB_DEFBUTTON1 = 0x0000;
constexpr int MB_DEFBUTTON2 = 0x0100;
constexpr int MB_DEFBUTTON3 = 0x0200;
constexpr int MB_APPLMODAL = 0x0000;
constexpr int MB_SYSTEMMODAL = 0x1000;
constexpr int MB_TASKMODAL = 0x2000;
constexpr int MB_TOPMOST = 0x40000;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
inline const TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline const TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline const TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

/// What a box asks. Kind: "MessageBox", "MessageDlg", "ShowMessage", "InputBox", "InputQuery".
struct TDialogRequest {
  String Kind;
  String Caption;
  String Text;
  int Flags = 0;                   // MessageBox flags
  TMsgDlgType DlgType = mtCustom;  // MessageDlg
  TMsgDlgButtons Buttons;          // MessageDlg
  String DefaultValue;             // InputBox / InputQuery
  bool Masked = false;             // InputBox / InputQuery: the typed text is not shown
};
/// The answer: Result is an ID* for MessageBox, an mr* for MessageDlg / ShowMessage (mrOk),
/// and mrOk/mrCancel for input boxes with the entered text in Value.
struct TDialogAnswer {
  int Result = 0;
  String Value;
};

using TDialogHook = std::function<TDialogAnswer(const TDialogRequest& request)>;
/// Installs the hook that answers every box instead of a person (empty: show boxes).
void SetDialogHook(TDialogHook hook);
TDialogHook GetDialogHook();
/// A ready-made hook: answers from a queue, in order, and records every request. Asking with
/// an empty queue fails the call with EInvalidOperation (a test forgot an answer).
class TDialogAnswerQueue {
public:
  TDialogAnswerQueue();
  ~TDialogAnswerQueue();
  void Push(int result, const String& value = String());
  std::vector<TDialogRequest> Requests;
  std::deque<TDialogAnswer> Answers;

private:
  TDialogHook FPrevious;
};

/// Called with the caption and text of every message box (MessageBox, MessageDlg, ShowMessage,
/// the application's exception box included) as it is shown or answered by the hook; a program
/// installs it to leave a trace of each box. Empty: no call.
using TMessageBoxLog = std::function<void(const String& caption, const String& text)>;
void SetMessageBoxLog(TMessageBoxLog log);
bool HasMessageBoxLog();

int MessageBox(HWND wnd, const String& text, const String& caption, int flags);
int MessageDlg(const String& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx);
int MessageDlgPos(const String& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx, int x, int y);
void ShowMessage(const String& msg);
/// The entered text, or Default when the user cancels. Masked: the box shows a mark for each
/// typed character instead of the text (codes and passwords).
String InputBox(const String& aCaption, const String& aPrompt, const String& aDefault, bool masked = false);
/// True with the entered text in Value when the user confirms.
bool InputQuery(const String& aCaption, const String& aPrompt, String& value, bool masked = false);
/// Emits a short beep (no sound device needed).
void Beep();
