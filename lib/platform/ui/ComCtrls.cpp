// The status bar (panels painted on the canvas) and the month calendar over Qt's calendar.
#include "ui/ComCtrls.h"

#include "ui/BlockingWork.h"
#include "ui/Forms.h"
#include "ui/WidgetHost.h"

#include <QCalendarWidget>
#include <QDate>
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
    x += w + 2;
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
    const TRect r = PanelRect(i);
    InvalidateRect(&r, false);
  }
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

}  // namespace

// Laying a text out to measure it costs more than drawing it, and the panels show the same few
// texts again and again (the operation under way, set and cleared around each request): the
// widths of the texts used lately are kept. A text that does not fit, or has line breaks, goes
// to DrawText for its ellipsis and its one line.
int TStatusBar::MeasuredWidth(const String& text) {
  // Enough for every panel's text and the ones it takes turns with; a counter's old values go.
  constexpr size_t kKeptTexts = 16;
  TCanvas* c = GetCanvas();
  if (!FMeasuredFont || !FMeasuredFont->Equals(*c->GetFont())) {
    if (!FMeasuredFont) FMeasuredFont = std::make_unique<TFont>();
    FMeasuredFont->Assign(c->GetFont());
    FMeasured.clear();
    FLineHeight = c->TextHeight(String());
  }
  auto kept = std::find_if(FMeasured.begin(), FMeasured.end(), [&](const TMeasuredText& m) { return m.Text == text; });
  if (kept == FMeasured.end()) {
    if (FMeasured.size() == kKeptTexts) FMeasured.pop_back();
    FMeasured.insert(FMeasured.begin(), {text, c->TextWidth(text)});
  } else {
    std::rotate(FMeasured.begin(), kept, kept + 1);
  }
  return FMeasured.front().Width;
}

void TStatusBar::DrawPanelText(const String& text, const TRect& inner, TAlignment alignment) {
  TCanvas* c = GetCanvas();
  if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))) {
    DrawBarText(c, text, inner, alignment);
    return;
  }
  const int width = MeasuredWidth(text);
  const TRect box = Rect(inner.Left + 2, inner.Top, inner.Right - 2, inner.Bottom);
  const int boxWidth = box.Right - box.Left;
  if (width > boxWidth) {
    DrawBarText(c, text, inner, alignment);
    return;
  }
  if (text.isEmpty()) return;
  const int x = alignment == taCenter       ? box.Left + (boxWidth - width) / 2
                : alignment == taRightJustify ? box.Right - width
                                              : box.Left;
  const int y = box.Top + (box.Bottom - box.Top - FLineHeight) / 2;
  const UINT align = c->GetTextAlign();
  c->SetTextAlign(TA_LEFT | TA_TOP);
  c->ExtTextOut(x, y, ETO_CLIPPED, &box, text);
  c->SetTextAlign(align);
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
    for (int i = 0; i < FPanels->GetCount(); ++i) {
      TStatusPanel* p = FPanels->GetItem(i);
      TRect r = PanelRect(i);
      if (FSizeGrip && i == FPanels->GetCount() - 1) r.Right = std::min(r.Right, cr.Right - 2);
      if (!c->RectVisible(r)) continue;  // another panel's repaint
      FPainted[size_t(i)] = {c->RectWhollyVisible(PanelRect(i)), p->GetText(), p->GetAlignment(), p->GetBevel()};
      if (p->GetBevel() != pbNone) {
        TRect e = r;
        c->DrawEdge(e, p->GetBevel() == pbLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
      }
      TRect inner = r;
      InflateRect(inner, -1, -1);
      if (p->GetStyle() == psOwnerDraw) {
        DrawPanel(p, inner);
        c->GetBrush()->SetStyle(bsClear);
      } else {
        DrawPanelText(p->GetText(), inner, p->GetAlignment());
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
