// Input helpers of the shared toolbox: the modifier keys held now, whether two clicks make a
// double click, and a message sent to every control of a class among a component's owned tree.
#include "grid/base/ToolCtrlsEh.h"

#include "ui/WinApi.h"

#include <cstdlib>

TShiftState GetShiftState() {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  return s;
}

bool IsDoubleClickMessage(const TPoint& p1, const TPoint& p2, int elapsedMs) {
  return elapsedMs <= int(GetDoubleClickTime()) && std::abs(p1.X - p2.X) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
         std::abs(p1.Y - p2.Y) <= GetSystemMetrics(SM_CYDOUBLECLK);
}

void BroadcastPerformMessageFor(TComponent* owner, const QMetaObject* controlClass, UINT msg, WPARAM wParam,
                                LPARAM lParam) {
  if (!owner || !controlClass) return;
  for (int i = 0; i < owner->GetComponentCount(); ++i) {
    TComponent* c = owner->GetComponent(i);
    if (auto* control = dynamic_cast<TControl*>(c); control && c->MetaObject()->inherits(controlClass))
      control->Perform(msg, wParam, lParam);
    BroadcastPerformMessageFor(c, controlClass, msg, wParam, lParam);
  }
}
