// The sample form of the windows layer and its custom-painted control.
#pragma once

#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/Mask.h"
#include "ui/StdCtrls.h"

/// A control that paints itself: a bar gauge with a sunken frame, a scale and a value text.
class TDemoGauge : public TCustomControl {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(int Position READ GetPosition WRITE SetPosition)
  Q_CLASSINFO("default:Position", "0")
public:
  explicit TDemoGauge(TComponent* AOwner);
  int GetPosition() const { return position_; }
  void SetPosition(int v);

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
  int position_ = 0;
};

class TSampleForm : public TForm {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TSampleForm(TComponent* AOwner);
  Q_INVOKABLE void FormCreate(TObject* Sender);
  Q_INVOKABLE void Timer1Timer(TObject* Sender);
  Q_INVOKABLE void bWriteClick(TObject* Sender);
  Q_INVOKABLE void bReadClick(TObject* Sender);
  Q_INVOKABLE void ScrollBar1Change(TObject* Sender);
  Q_INVOKABLE void ListBox1DrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);

private:
  TStatusBar* StatusBar() const;
  int ticks_ = 0;
};
