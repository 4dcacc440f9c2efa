// Form scaling: a form made for another screen or font size scales its controls' places, sizes
// and fonts by M/D, each control in its own way (ChangeScale).
#include "system/ValueLimits.h"
#include "ui/Controls.h"
#include "ui/Forms.h"

int ScaleExtent(int value, int m, int d) { return ScaleWithin(value, m, d, kMaxControlExtent); }

void TControl::ChangeScale(int m, int d) {
  if (m == d || d == 0) return;
  // Right and bottom edges are scaled, not the sizes, so that neighbours stay touching. The size
  // comes from the exact edges, then the control is placed: an edge that stops at the limit
  // leaves the size it had, and a positive size stays positive.
  auto scaled = [&](int from, int size, int& place) {
    const long long start = ScaleExact(from, m, d);
    place = ClampControlPos(start);
    const int kept = ClampControlSize(ScaleExact(static_cast<long long>(from) + size, m, d) - start);
    return size > 0 && kept == 0 && (m > 0) == (d > 0) ? 1 : kept;
  };
  int left = 0, top = 0;
  const int width = scaled(FLeft, FWidth, left), height = scaled(FTop, FHeight, top);
  // The size limits scale with the size, so that they do not hold the scaled size back.
  FConstraints->Scale(m, d);
  SetBounds(left, top, width, height);
  if (!GetParentFont()) GetFont()->SetSize(ScaleFontSize(GetFont()->GetSize(), m, d));
}

void TWinControl::ChangeScale(int m, int d) {
  if (m == d || d == 0) return;
  const std::vector<TControl*> children = FControls;
  for (TControl* c : children) c->ChangeScale(m, d);
  TControl::ChangeScale(m, d);
}

void TCustomForm::ScaleBy(int m, int d) {
  if (m == d || d == 0) return;
  const int clientWidth = GetClientWidth(), clientHeight = GetClientHeight();
  GetFont()->SetSize(ScaleFontSize(GetFont()->GetSize(), m, d));
  for (int i = 0; i < GetControlCount(); i++) GetControl(i)->ChangeScale(m, d);
  SetClientWidth(ScaleExtent(clientWidth, m, d));
  SetClientHeight(ScaleExtent(clientHeight, m, d));
}
