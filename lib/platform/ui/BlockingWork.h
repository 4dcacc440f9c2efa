// Blocking work that keeps the windows alive: a wait on a device (the serial line) runs on a
// worker thread while the GUI thread serves its event loop in a restricted form.
//
// While the work runs, the windows repaint, are exposed, moved and resized, and the library's
// own internal timers run. What could start program logic in the middle of the caller's
// handler is held back until the work is over and is then delivered in its order: user input
// (mouse, keys, closing a window) stays queued by the window system, and the program's timers
// (TTimer, a window's SetTimer), posted window messages and the activation of a window (a
// form's OnActivate) are owed and come afterwards, a timer once however often it fell due. So a
// handler that runs blocking work keeps its synchronous contract: nothing of the program runs
// inside it but painting.
//
// After the work the user input it left queued comes before any timer of the program, as a timer
// message comes only once no other message waits: those timers, owed or falling due, tick only
// once the event loop has served that input. A click made while a tick waits for a silent station
// is handled as soon as that tick is over, never after the next one.
#pragma once

#include <functional>

class QObject;
struct pollfd;

// Runs work and returns when it has finished; an exception it throws comes out here. On the
// GUI thread of a running application the work goes to the worker thread (works run one after
// another, in the order given) and the windows stay alive meanwhile; elsewhere it runs in place.
void RunBlockingWork(const std::function<void()>& work);

// Runs work in place as blocking work (the same rules hold while it runs), for work whose every
// wait goes through WaitForDescriptor: on the GUI thread of a running application each such wait
// serves the event loop in the restricted form until its descriptor is ready. A request on the
// line so costs no hand-over to the worker thread and back. Elsewhere work simply runs.
//
// The repaints that the program's own changes ask for wait until the work has run 80 ms: work
// that ends sooner (a request at the line's speed) repaints once, afterwards, with its outcome,
// while longer work shows what it has set meanwhile (the operation under way). Works that a
// handler runs back to back, with no pass of the event loop between them (a tick's requests),
// are one chain: its repaints wait together, until it is over or has run 150 ms, so a tick
// repaints once and a long chain of short works shows its progress. A window exposed, moved or
// resized is painted during any wait.
void RunWaitingWork(const std::function<void()>& work);

// Waits like poll() on one descriptor: > 0 with revents set once it is ready, 0 after timeoutMs
// (-1: no bound), < 0 with errno on an error. events 0 waits for the time alone. Inside
// RunWaitingWork on the GUI thread the event loop is served meanwhile; elsewhere this is poll().
int WaitForDescriptor(pollfd& descriptor, int timeoutMs);

// Whether blocking work is under way on the GUI thread.
bool InBlockingWork();

// While a chain of waiting work holds the program's repaints: keeps `check` to run right before
// they come (at the end of the chain, or once it has run long) and returns true. A window that
// looks at its changes before it repaints so costs no pass of the event loop for each request.
// Otherwise returns false and keeps nothing. The check is dropped if `context` is gone by then.
bool RunBeforeHeldRepaints(QObject* context, std::function<void()> check);

// Marks an object whose timer events and posted events are held back during blocking work
// (the program's timers and its posted-message queue); its timer events also wait after the work
// for the user input held meanwhile.
void HoldDuringBlockingWork(QObject* object);
