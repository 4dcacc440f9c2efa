// The sample form: handlers of its resource's events and the gauge's painting.
#include "SampleForm.h"

#include "ui/Dialogs.h"

// Starts at 200 by 40 pixels on the window background colour; the position stays zero until set.
TDemoGauge::TDemoGauge(TComponent* aOwner) : TCustomControl(aOwner) {
  FWidth = 200;
  FHeight = 40;
  FColor = clWindow;
}

// Clamps to 0..100 and repaints only when the value really changes, so repeated scroll or click
// events cost nothing.
void TDemoGauge::SetPosition(int v) {
  v = std::clamp(v, 0, 100);
  if (v == FPosition) return;
  FPosition = v;
  Invalidate();
}

void TDemoGauge::Paint() {
  TCanvas* c = GetCanvas();
  TRect r = GetClientRect();
  c->DrawEdge(r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  c->FillRectColor(r, FColor);
  TRect bar = r;
  InflateRect(bar, -3, -3);
  bar.Bottom -= 8;
  // The bar spans the inner width in percent: an inner width of 180 at position 65 gives
  // 180*65/100 = 117 pixels.
  bar.Right = bar.Left + (bar.Right - bar.Left) * FPosition / 100;
  // Past 80 percent the bar turns red.
  c->FillRectColor(bar, FPosition > 80 ? clRed : clGreen);
  // Scale ticks every tenth.
  c->GetPen()->SetColor(clGray);
  std::vector<TPoint> pts;
  std::vector<int> counts;
  for (int i = 0; i <= 10; ++i) {
    // Eleven ticks, both ends included, spread over the width between 3-pixel margins.
    int x = r.Left + 3 + (r.Right - r.Left - 6) * i / 10;
    pts.push_back(Point(x, r.Bottom - 7));
    // Ticks 0, 5 and 10 run down to 1 pixel above the bottom; the others stop at 4.
    pts.push_back(Point(x, r.Bottom - (i % 5 ? 4 : 1)));
    counts.push_back(2);
  }
  // Each count of 2 makes every point pair its own segment, so one call draws all eleven ticks.
  c->PolyPolyline(pts.data(), counts.data(), int(counts.size()));
  c->GetBrush()->SetStyle(bsClear);
  c->GetFont()->SetStyle(TFontStyles{fsBold});
  TRect t = r;
  t.Bottom -= 8;
  c->DrawText(QString("Ток: %1 %").arg(FPosition), t, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

void TDemoGauge::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  // Maps the click to a percent of the client width: x 50 of width 200 gives 25; max avoids
  // dividing by a zero width.
  SetPosition(x * 100 / std::max(1, GetClientRect().Right));
}

TSampleForm::TSampleForm(TComponent* aOwner) : TForm(aOwner) { LoadFromResource(":/forms/SampleForm.dfm"); }

TStatusBar* TSampleForm::StatusBar() const { return dynamic_cast<TStatusBar*>(FindComponent("StatusBar1")); }

void TSampleForm::FormCreate(TObject*) {
  if (auto* g = dynamic_cast<TDemoGauge*>(FindComponent("Gauge1"))) g->SetPosition(65);
}

void TSampleForm::Timer1Timer(TObject*) {
  ++FTicks;
  // Does nothing if no StatusBar1 of that type exists.
  if (TStatusBar* s = StatusBar()) s->GetPanels()->GetItem(4)->SetText(QString::number(FTicks));
}

void TSampleForm::bWriteClick(TObject*) {
  if (TStatusBar* s = StatusBar()) s->GetPanels()->GetItem(3)->SetText("Запись блока ТУ");
}

void TSampleForm::bReadClick(TObject*) {
  if (TStatusBar* s = StatusBar()) s->GetPanels()->GetItem(3)->SetText("Чтение блока ТУ");
  ShowMessage("Блок прочитан");
}

void TSampleForm::ScrollBar1Change(TObject* sender) {
  auto* g = dynamic_cast<TDemoGauge*>(FindComponent("Gauge1"));
  if (g) g->SetPosition(static_cast<TScrollBar*>(sender)->GetPosition());
}

void TSampleForm::ListBox1DrawItem(TWinControl* control, int index, TRect rect, TOwnerDrawState state) {
  auto* lb = static_cast<TListBox*>(control);
  TCanvas* c = lb->GetCanvas();
  c->FillRect(rect);
  TRect mark = rect;
  mark.Right = mark.Left + 10;
  InflateRect(mark, -2, -3);
  static const TColor kColors[] = {clGreen, clYellow, clRed, clBlue};
  // Marker colours repeat every four items: item 5 gets yellow.
  c->FillRectColor(mark, kColors[index % 4]);
  rect.Left += 14;
  c->GetBrush()->SetStyle(bsClear);
  // Item 2 is drawn red unless selected, where the selection colours stay.
  if (!state.Contains(odSelected) && index == 2) c->GetFont()->SetColor(clRed);
  c->DrawText(lb->GetItems()->Get(index), rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}
