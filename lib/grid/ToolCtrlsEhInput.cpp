// Input helpers of the shared toolbox: the modifier keys held now, whether two clicks make a
// double click, and a message sent to every control of a class among a component's owned tree.
#include "grid/ToolCtrlsEh.h"

#include <cstdlib>

#include "ui/WinApi.h"

TShiftState GetShiftState() {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  return s;
}

bool IsDoubleClickMessage(const TPoint& P1, const TPoint& P2, int ElapsedMs) {
  return ElapsedMs <= int(GetDoubleClickTime()) && std::abs(P1.X - P2.X) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
         std::abs(P1.Y - P2.Y) <= GetSystemMetrics(SM_CYDOUBLECLK);
}

void BroadcastPerformMessageFor(TComponent* Owner, const QMetaObject* ControlClass, UINT Msg, WPARAM WParam,
                                LPARAM LParam) {
  if (!Owner || !ControlClass) return;
  for (int i = 0; i < Owner->GetComponentCount(); ++i) {
    TComponent* c = Owner->GetComponent(i);
    if (auto* control = dynamic_cast<TControl*>(c); control && c->MetaObject()->inherits(ControlClass))
      control->Perform(Msg, WParam, LParam);
    BroadcastPerformMessageFor(c, ControlClass, Msg, WParam, LParam);
  }
}
