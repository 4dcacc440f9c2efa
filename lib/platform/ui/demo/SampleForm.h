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
  explicit TDemoGauge(TComponent* aOwner);
  int GetPosition() const { return FPosition; }
  void SetPosition(int v);

protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
  int FPosition = 0;
};

class TSampleForm : public TForm {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TSampleForm(TComponent* aOwner);
  Q_INVOKABLE void FormCreate(TObject* sender);
  Q_INVOKABLE void Timer1Timer(TObject* sender);
  Q_INVOKABLE void bWriteClick(TObject* sender);
  Q_INVOKABLE void bReadClick(TObject* sender);
  Q_INVOKABLE void ScrollBar1Change(TObject* sender);
  Q_INVOKABLE void ListBox1DrawItem(TWinControl* control, int index, TRect rect, TOwnerDrawState state);

private:
  TStatusBar* StatusBar() const;
  int FTicks = 0;
};
