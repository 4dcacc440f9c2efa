// Keeps a box from being answered by a key that was already down when it appeared.
//
// A box asks a question the user has not read yet. A key held from before (Enter held a moment
// too long on the previous box, or left down by a tool that drives the windows) keeps
// repeating; without this guard its repeats press the new box's default button at once, so the
// box closes unseen and its question is answered with that button. The guard takes a key press
// only when it begins while the box is shown: auto-repeated presses are dropped (X11 sends each
// repeat as a release and a press with the same time stamp), and so is the release of a key
// whose press the box never took.
#pragma once

#include <QObject>

#include <map>
#include <set>

class QKeyEvent;
class QWidget;

class TDialogKeyGuard : public QObject {
public:
  // Guards the keys of dialog and its children while the guard lives.
  explicit TDialogKeyGuard(QWidget* dialog);
  ~TDialogKeyGuard() override;
  TDialogKeyGuard(const TDialogKeyGuard&) = delete;
  TDialogKeyGuard& operator=(const TDialogKeyGuard&) = delete;

protected:
  bool eventFilter(QObject* receiver, QEvent* e) override;

private:
  // Whether the box may see this key event; decided once per event, also when the event
  // travels on to the parents of the widget that ignored it.
  bool Admits(const QKeyEvent* e);
  bool Decide(const QKeyEvent* e);

  QWidget* FDialog;
  std::set<int> FPressed;              // keys whose press the box took and that are still down
  std::map<int, quint64> FReleasedAt;  // time stamp of each key's last release
  // The last event decided (its address alone could be a later event's on the same stack).
  struct TSeen {
    const QKeyEvent* Event = nullptr;
    int Type = 0;
    int Key = 0;
    quint64 Time = 0;
    bool operator==(const TSeen&) const = default;
  };
  TSeen FLast;
  bool FLastVerdict = true;
};
