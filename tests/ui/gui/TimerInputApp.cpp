// The window the timer-and-input check drives under Xvfb: a timer of the program whose every tick
// runs waiting work of some seconds (as a tick does while the station is silent), a button to
// click and the form's keys. The app appends each thing that happens to its log, a line each:
// "begin N" and "end N" around tick N, "click after N" and "key after N" with the number of ticks
// over when the click or the key was handled.
// Usage: ui-timer-input-app LOG_FILE timer|window-timer
//   timer: a TTimer ticks; window-timer: the form's own SetTimer does.
#include "ui/BlockingWork.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

#include <QApplication>
#include <QFile>

#include <cstring>
#include <poll.h>

namespace {

constexpr std::uintptr_t kWindowTimer = 1;
// Every tick waits this long: far longer than the interval, so the timer is always due again
// when a tick ends, and long enough for the check to press something while a tick waits, also
// on a busy machine (where starting xdotool alone can take a second).
constexpr int kTickWaitMs = 3000;
constexpr UINT kIntervalMs = 50;

class TCheckForm : public TForm {
public:
  TCheckForm(const QString& logPath, bool windowTimer) : TForm(nullptr), FLog(logPath) {
    FLog.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
    SetCaption(QStringLiteral("Timer input check"));
    SetBounds(20, 20, 300, 120);
    SetKeyPreview(true);
    OnKeyPress = [this](TObject*, Char& key) {
      if (key == QLatin1Char('k')) Log(QStringLiteral("key after %1").arg(FEnded));
    };
    auto* button = new TButton(this);
    button->SetParent(this);
    button->SetCaption(QStringLiteral("Press"));
    button->SetBounds(100, 40, 100, 30);
    button->OnClick = [this](TObject*) { Log(QStringLiteral("click after %1").arg(FEnded)); };
    if (windowTimer) {
      SetTimer(kWindowTimer, kIntervalMs);
      return;
    }
    auto* timer = new TTimer(this);
    timer->SetInterval(kIntervalMs);
    timer->OnTimer = [this](TObject*) { Tick(); };
  }

protected:
  void WMTimer(TWMTimer& message) override {
    if (message.WParam == kWindowTimer) Tick();
  }

private:
  void Tick() {
    const int n = ++FBegun;
    Log(QStringLiteral("begin %1").arg(n));
    RunWaitingWork([] {
      pollfd none{-1, 0, 0};
      WaitForDescriptor(none, kTickWaitMs);
    });
    FEnded = n;
    Log(QStringLiteral("end %1").arg(n));
  }
  void Log(const QString& line) { FLog.write((line + QLatin1Char('\n')).toUtf8()); }

  QFile FLog;
  int FBegun = 0;
  int FEnded = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) return 2;
  const bool windowTimer = std::strcmp(argv[2], "window-timer") == 0;
  if (!windowTimer && std::strcmp(argv[2], "timer") != 0) return 2;
  InitializeForms();
  TCheckForm form(QString::fromLocal8Bit(argv[1]), windowTimer);
  form.Show();
  return QApplication::exec();
}
