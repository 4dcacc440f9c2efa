// Qt's drag events for a window, given to its control (used by the widget bridge).
#pragma once

class QEvent;
class TControl;

/// A drag entering, moving over, leaving or dropped on the control's window: DragOver and
/// DragDrop answer it. False when the control takes no drops and the window handles it itself.
bool DispatchDragEvent(TControl* control, QEvent* event);
