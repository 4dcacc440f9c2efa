// The registry of procedures that run when the window system starts, over Qt's application
// pre-routines (one pre-routine runs the whole list, in registration order).
#include "ui/StartupProcs.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cassert>
#include <mutex>
#include <vector>

namespace {

struct TStartupRegistry {
  std::mutex Lock;
  std::vector<TScreenStartupProc> Procs;
  bool Installed = false;
};

// Never destroyed: registrations come from static initializers of any unit, in any order.
TStartupRegistry& Registry() {
  static auto* registry = new TStartupRegistry;
  return *registry;
}

bool WindowSystemRunning() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

void RunScreenStartupProcs() {
  if (!WindowSystemRunning()) return;
  std::vector<TScreenStartupProc> procs;
  {
    TStartupRegistry& r = Registry();
    const std::lock_guard<std::mutex> guard(r.Lock);
    procs = r.Procs;
  }
  for (TScreenStartupProc proc : procs) proc();
}

}  // namespace

bool RegisterScreenStartupProc(TScreenStartupProc proc) {
  assert(proc && "a start-up procedure must be a function");
  TStartupRegistry& r = Registry();
  bool install = false;
  {
    const std::lock_guard<std::mutex> guard(r.Lock);
    r.Procs.push_back(proc);
    install = !r.Installed;
    r.Installed = true;
  }
  // Qt runs a pre-routine at once when the application exists already; that first run covers
  // this procedure too. Later procedures registered after start-up run here themselves.
  if (install) {
    qAddPreRoutine(RunScreenStartupProcs);
    return true;
  }
  if (WindowSystemRunning()) proc();
  return true;
}
