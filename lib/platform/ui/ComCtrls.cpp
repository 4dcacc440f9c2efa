// The status bar (panels painted on the canvas) and the month calendar over Qt's calendar.
#include "ui/ComCtrls.h"

#include "system/ValueLimits.h"
#include "ui/BlockingWork.h"
#include "ui/Forms.h"
#include "ui/WidgetHost.h"

#include <QCalendarWidget>
#include <QDate>
#include <QFontMetrics>
#include <QObject>
#include <QTableView>

#include <algorithm>

// ---- panels ----

TStatusPanel::TStatusPanel(TCollection* collection) : TCollectionItem(collection) {}

void TStatusPanel::Assign(TPersistent* source) {
  if (auto* p = dynamic_cast<TStatusPanel*>(source)) {
    FAlignment = p->FAlignment;
    FBevel = p->FBevel;
    FStyle = p->FStyle;
    FText = p->FText;
    FWidth = p->FWidth;
    Changed(false);
    return;
  }
  TCollectionItem::Assign(source);
}

String TStatusPanel::GetDisplayName() const { return FText.isEmpty() ? TCollectionItem::GetDisplayName() : FText; }

void TStatusPanel::SetAlignment(TAlignment v) {
  if (FAlignment == v) return;
  FAlignment = v;
  Changed(false);
}
void TStatusPanel::SetBevel(TStatusPanelBevel v) {
  if (FBevel == v) return;
  FBevel = v;
  Changed(false);
}
void TStatusPanel::SetStyle(TStatusPanelStyle v) {
  if (FStyle == v) return;
  FStyle = v;
  Changed(false);
}
void TStatusPanel::SetText(const String& v) {
  if (FText == v) return;
  FText = v;
  Changed(false);
}
void TStatusPanel::SetWidth(int v) {
  v = ClampControlSize(v);
  if (FWidth == v) return;
  FWidth = v;
  Changed(true);
}

TStatusPanels::TStatusPanels(TStatusBar* statusBar)
    : TCollection(TCollectionItemClass::Of<TStatusPanel>(), statusBar), FStatusBar(statusBar) {}

void TStatusPanels::Update(TCollectionItem* item) {
  if (!FStatusBar) return;
  // One panel's new text repaints that panel: programs put a new text in a panel many times a
  // second (the operation under way, a counter).
  if (item && !FStatusBar->GetSimplePanel()) {
    FStatusBar->PanelsChanged();
    return;
  }
  FStatusBar->Invalidate();
}

// ---- status bar ----

TStatusBar::TStatusBar(TComponent* aOwner) : TCustomControl(aOwner), FPanels(std::make_unique<TStatusPanels>(this)) {
  FAlign = alBottom;
  FHeight = 19;
  FWidth = 200;
  FColor = clBtnFace;
  FControlStyle.Include(csOpaque);
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::SetSimplePanel(bool v) {
  FSimplePanel = v;
  Invalidate();
}
void TStatusBar::SetSimpleText(const String& v) {
  FSimpleText = v;
  Invalidate();
}
void TStatusBar::SetSizeGrip(bool v) {
  FSizeGrip = v;
  Invalidate();
}

TRect TStatusBar::PanelRect(int index) const {
  int x = 0;
  const int n = FPanels->GetCount();
  for (int i = 0; i < n; ++i) {
    int w = FPanels->GetItem(i)->GetWidth();
    int right = i == n - 1 ? std::max(x + w, FWidth) : x + w;
    if (i == index) return Rect(x, 2, right, FHeight);
    // Past the widget limit no panel shows: the sum of many wide panels stops there.
    x = ClampControlPos(static_cast<long long>(x) + w + 2);
  }
  return Rect(0, 0, 0, 0);
}

// A text put in a panel for the time of some work and taken away again (the operation under
// way, set and cleared around each request) leaves the panel's pixels as they were when no paint
// came in between: the check waits for the event loop, so such a round trip costs no repaint.
// While requests hold the window's repaints, the check waits for them instead.
void TStatusBar::PanelsChanged() {
  if (FChangeCheckPosted) return;
  if (!FChangeCheck) FChangeCheck = std::make_unique<QObject>();
  FChangeCheckPosted = true;
  auto check = [this] {
    FChangeCheckPosted = false;
    RepaintChangedPanels();
  };
  if (RunBeforeHeldRepaints(FChangeCheck.get(), check)) return;
  // A text put in just before requests begin (a tick's counter) is checked in their first wait:
  // the check then waits for their repaints too, when the texts they set are cleared again.
  QMetaObject::invokeMethod(
      FChangeCheck.get(),
      [this, check] {
        if (!RunBeforeHeldRepaints(FChangeCheck.get(), check)) check();
      },
      Qt::QueuedConnection);
}

void TStatusBar::RepaintChangedPanels() {
  if (FSimplePanel) return;  // the simple text covers the panels; turning it off repaints them all
  for (int i = 0; i < FPanels->GetCount(); ++i) {
    if (ShowsAsPainted(i)) continue;
    // A new text in the same look changes the pixels of the old text and the new one only: the
    // bevel and the size grip stay as they are (a counter ticking in the last panel).
    TRect r;
    if (!TextChangeArea(i, r)) r = PanelRect(i);
    if (!IsRectEmpty(r)) InvalidateRect(&r, false);
  }
}

bool TStatusBar::TextChangeArea(int index, TRect& area) {
  area = Rect(0, 0, 0, 0);
  if (index >= int(FPainted.size()) || !FPainted[size_t(index)].Known) return false;
  const TStatusPanel* p = FPanels->GetItem(index);
  const TPaintedPanel& shown = FPainted[size_t(index)];
  if (p->GetStyle() != psText || shown.Alignment != p->GetAlignment() || shown.Bevel != p->GetBevel()) return false;
  const TRect after = PanelTextReach(index, p->GetText(), p->GetAlignment());
  if (IsRectEmpty(shown.TextReach))
    area = after;
  else if (IsRectEmpty(after))
    area = shown.TextReach;
  else
    UnionRect(area, shown.TextReach, after);
  return true;
}

bool TStatusBar::ShowsAsPainted(int index) const {
  if (index >= int(FPainted.size()) || !FPainted[index].Known) return false;
  const TStatusPanel* p = FPanels->GetItem(index);
  const TPaintedPanel& shown = FPainted[index];
  // An owner-drawn panel shows whatever its handler drew: never known.
  return p->GetStyle() == psText && shown.Text == p->GetText() && shown.Alignment == p->GetAlignment() &&
         shown.Bevel == p->GetBevel();
}

void TStatusBar::DrawPanel(TStatusPanel* panel, const TRect& r) {
  if (OnDrawPanel) OnDrawPanel(this, panel, r);
}

namespace {

void DrawBarText(TCanvas* c, const String& text, TRect r, TAlignment a) {
  r.Left += 2;
  r.Right -= 2;
  UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  flags |= a == taCenter ? DT_CENTER : a == taRightJustify ? DT_RIGHT : DT_LEFT;
  c->DrawText(text, r, flags);
}

// A panel as it is drawn: the last one stops short of the size grip.
TRect ShownPanelRect(const TStatusBar& bar, int index) {
  TRect r = bar.PanelRect(index);
  if (bar.GetSizeGrip() && index == bar.GetPanels()->GetCount() - 1)
    r.Right = std::min(r.Right, bar.GetClientRect().Right - 2);
  return r;
}

TRect TextBox(const TRect& inner) { return Rect(inner.Left + 2, inner.Top, inner.Right - 2, inner.Bottom); }

bool HasLineBreaks(const String& text) {
  return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// Where a run of `width` pixels starts in the box for the alignment.
int RunLeft(const TRect& box, int width, TAlignment alignment) {
  const int boxWidth = box.Right - box.Left;
  return alignment == taCenter         ? box.Left + (boxWidth - width) / 2
         : alignment == taRightJustify ? box.Right - width
                                       : box.Left;
}

}  // namespace

// Shaping a text costs more than drawing it: the width comes from the canvas's shaped texts, and
// the paint that follows draws the text from the same shaping.
int TStatusBar::MeasuredWidth(const String& text) { return GetCanvas()->ShapedTextWidth(text, *FFont); }

int TStatusBar::LineHeight() const {
  const QFontMetrics fm(FFont->ToQFont());
  return fm.ascent() + fm.descent();
}

TRect TStatusBar::PanelInnerRect(int index) const {
  TRect r = ShownPanelRect(*this, index);
  InflateRect(r, -1, -1);
  return r;
}

TRect TStatusBar::PanelTextReach(int index, const String& text, TAlignment alignment) {
  if (text.isEmpty()) return Rect(0, 0, 0, 0);
  const TRect box = TextBox(PanelInnerRect(index));
  if (HasLineBreaks(text)) return box;
  const int width = MeasuredWidth(text);
  if (width > box.Right - box.Left) return box;
  return RunReach(box, RunLeft(box, width, alignment), width);
}

TRect TStatusBar::RunReach(const TRect& box, int left, int width) const {
  // Glyphs may stand out of their advances by a few pixels (italics, some Cyrillic letters).
  const int margin = LineHeight() / 2 + 1;
  return Rect(std::max(box.Left, left - margin), box.Top, std::min(box.Right, left + width + margin), box.Bottom);
}

TRect TStatusBar::DrawPanelText(const String& text, const TRect& inner, TAlignment alignment) {
  TCanvas* c = GetCanvas();
  const TRect box = TextBox(inner);
  if (HasLineBreaks(text)) {
    DrawBarText(c, text, inner, alignment);
    return box;
  }
  if (text.isEmpty()) return Rect(0, 0, 0, 0);
  const int width = MeasuredWidth(text);
  if (width > box.Right - box.Left) {
    DrawBarText(c, text, inner, alignment);
    return box;
  }
  const int x = RunLeft(box, width, alignment);
  const int y = box.Top + (box.Bottom - box.Top - LineHeight()) / 2;
  // Placed from its right edge the run is drawn from the shaping its measure kept.
  const UINT align = c->GetTextAlign();
  c->SetTextAlign(TA_RIGHT | TA_TOP);
  c->ExtTextOut(x + width, y, ETO_CLIPPED, &box, text);
  c->SetTextAlign(align);
  return RunReach(box, x, width);
}

void TStatusBar::Paint() {
  TCanvas* c = GetCanvas();
  TRect cr = GetClientRect();
  c->FillRectColor(cr, FColor);
  c->GetFont()->Assign(FFont.get());
  c->GetBrush()->SetStyle(bsClear);
  if (FSimplePanel || FPanels->GetCount() == 0) {
    TRect r = Rect(0, 2, cr.Right, cr.Bottom);
    TRect e = r;
    c->DrawEdge(e, BDR_SUNKENOUTER, BF_RECT);
    DrawBarText(c, FSimplePanel ? FSimpleText : FText, r, taLeftJustify);
  } else {
    FPainted.resize(size_t(FPanels->GetCount()));
    const TRect clipBox = c->GetClipRect();
    for (int i = 0; i < FPanels->GetCount(); ++i) {
      TStatusPanel* p = FPanels->GetItem(i);
      const TRect r = ShownPanelRect(*this, i);
      if (!c->RectVisible(r)) continue;  // another panel's repaint
      // The panel shows what this paint draws when the paint reaches all of it, or when it showed
      // the last paint's text in the same look and this paint reaches both texts' pixels.
      TRect changed;
      const bool known = c->RectWhollyVisible(PanelRect(i)) ||
                         (TextChangeArea(i, changed) && (IsRectEmpty(changed) || c->RectWhollyVisible(changed)));
      TPaintedPanel& shown = FPainted[size_t(i)];
      shown = {known, p->GetText(), p->GetAlignment(), p->GetBevel(), Rect(0, 0, 0, 0)};
      const TRect inner = PanelInnerRect(i);
      // A repaint of the text alone does not reach the bevel.
      TRect outsideInner;
      const bool bevelReached = !IntersectRect(outsideInner, clipBox, inner) || outsideInner != clipBox;
      if (p->GetBevel() != pbNone && bevelReached) {
        TRect e = r;
        c->DrawEdge(e, p->GetBevel() == pbLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
      }
      if (p->GetStyle() == psOwnerDraw) {
        DrawPanel(p, inner);
        c->GetBrush()->SetStyle(bsClear);
      } else {
        shown.TextReach = DrawPanelText(p->GetText(), inner, p->GetAlignment());
      }
    }
  }
  const TRect grip = Rect(cr.Right - 14, cr.Bottom - 14, cr.Right, cr.Bottom);
  if (FSizeGrip && c->RectVisible(grip)) {  // not for a panel's repaint elsewhere on the bar
    TRect g = grip;
    c->DrawFrameControl(g, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
  }
}

// ---- month calendar ----

namespace {
QDate ToQDate(TDateTime d) { return QDate(1899, 12, 30).addDays(qint64(std::floor(double(d)))); }
TDateTime FromQDate(const QDate& q) { return TDateTime(double(QDate(1899, 12, 30).daysTo(q))); }
}  // namespace

TMonthCalendar::TMonthCalendar(TComponent* aOwner) : TWinControl(aOwner) {
  FWidth = 191;
  FHeight = 154;
  FTabStop = true;
  FDate = FromQDate(QDate::currentDate());
  // A click is the calendar's to report (a date clicked), not any press and release on it: its
  // title buttons turn the month without a click.
  FControlStyle.Exclude(csClickEvents);
}

QWidget* TMonthCalendar::CreateWidget(QWidget* parent) {
  auto* w = new THost<QCalendarWidget>(this, parent);
  w->setFocusPolicy(Qt::ClickFocus);
  w->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  w->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
  w->setFirstDayOfWeek(Qt::Monday);
  return w;
}

void TMonthCalendar::WidgetCreated() {
  auto* cal = dynamic_cast<QCalendarWidget*>(FWidget);
  cal->setSelectedDate(ToQDate(FDate));
  QObject::connect(cal, &QCalendarWidget::selectionChanged, cal, [this, cal]() {
    if (FSyncing) return;
    FDate = FromQDate(cal->selectedDate());
    if (OnChange) OnChange(this);
  });
  QObject::connect(cal, &QCalendarWidget::clicked, cal, [this]() {
    if (!FSyncing) Click();
  });
}

void TMonthCalendar::SetDate(TDateTime v) {
  FDate = TDateTime(std::floor(double(v)));
  if (auto* cal = dynamic_cast<QCalendarWidget*>(FWidget)) {
    FSyncing = true;
    cal->setSelectedDate(ToQDate(FDate));
    FSyncing = false;
  }
}

void TMonthCalendar::SetMinDate(TDateTime v) {
  FMinDate = v;
  if (auto* cal = dynamic_cast<QCalendarWidget*>(FWidget)) cal->setMinimumDate(ToQDate(v));
}
void TMonthCalendar::SetMaxDate(TDateTime v) {
  FMaxDate = v;
  if (auto* cal = dynamic_cast<QCalendarWidget*>(FWidget)) cal->setMaximumDate(ToQDate(v));
}

TRect TMonthCalendar::GetMinimumSize() {
  QWidget* w = Widget();
  QSize s = w->minimumSizeHint();
  return Rect(0, 0, std::max(s.width(), 191), std::max(s.height(), 154));
}

UINT TMonthCalendar::HitTest(TMCHitTestInfo& info) {
  info.uHit = MCHT_NOWHERE;
  auto* cal = dynamic_cast<QCalendarWidget*>(Widget());
  QPoint p(info.Pt.X, info.Pt.Y);
  if (!QRect(QPoint(0, 0), cal->size()).contains(p)) return info.uHit;
  auto* view = cal->findChild<QTableView*>();
  if (!view) {
    info.uHit = MCHT_CALENDARBK;
    return info.uHit;
  }
  QPoint vp = view->viewport()->mapFrom(cal, p);
  if (!view->viewport()->rect().contains(vp)) {
    info.uHit = vp.y() < 0 ? MCHT_TITLE : MCHT_CALENDARBK;
    return info.uHit;
  }
  QModelIndex idx = view->indexAt(vp);
  if (!idx.isValid() || idx.row() == 0) {
    info.uHit = idx.isValid() ? MCHT_CALENDARDAY : MCHT_CALENDARBK;
    return info.uHit;
  }
  // Rows after the header are weeks; find the date shown in the cell.
  QDate first(cal->yearShown(), cal->monthShown(), 1);
  int offset = (first.dayOfWeek() - int(cal->firstDayOfWeek()) + 7) % 7;
  if (offset == 0) offset = 7;
  QDate start = first.addDays(-offset);
  QDate d = start.addDays((idx.row() - 1) * 7 + idx.column());
  info.St = FromQDate(d);
  info.uHit = d.month() == first.month() ? MCHT_CALENDARDATE
                                          : (d < first ? MCHT_CALENDARDATEPREV : MCHT_CALENDARDATENEXT);
  return info.uHit;
}

void TMonthCalendar::WMGetDlgCode(TWMGetDlgCode& m) { m.Result = DLGC_WANTARROWS; }
