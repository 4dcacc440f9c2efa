// The status bar (panels painted on the canvas) and the month calendar over Qt's calendar.
#include <QCalendarWidget>
#include <QDate>
#include <QTableView>

#include "ui/ComCtrls.h"
#include "ui/Forms.h"
#include "ui/WidgetHost.h"

// ---- panels ----

TStatusPanel::TStatusPanel(TCollection* Collection) : TCollectionItem(Collection) {}

void TStatusPanel::Assign(TPersistent* Source) {
  if (auto* p = dynamic_cast<TStatusPanel*>(Source)) {
    alignment_ = p->alignment_;
    bevel_ = p->bevel_;
    style_ = p->style_;
    text_ = p->text_;
    width_ = p->width_;
    Changed(false);
    return;
  }
  TCollectionItem::Assign(Source);
}

String TStatusPanel::GetDisplayName() const { return text_.isEmpty() ? TCollectionItem::GetDisplayName() : text_; }

void TStatusPanel::SetAlignment(TAlignment v) {
  if (alignment_ == v) return;
  alignment_ = v;
  Changed(false);
}
void TStatusPanel::SetBevel(TStatusPanelBevel v) {
  if (bevel_ == v) return;
  bevel_ = v;
  Changed(false);
}
void TStatusPanel::SetStyle(TStatusPanelStyle v) {
  if (style_ == v) return;
  style_ = v;
  Changed(false);
}
void TStatusPanel::SetText(const String& v) {
  if (text_ == v) return;
  text_ = v;
  Changed(false);
}
void TStatusPanel::SetWidth(int v) {
  if (width_ == v) return;
  width_ = v;
  Changed(true);
}

TStatusPanels::TStatusPanels(TStatusBar* StatusBar)
    : TCollection(TCollectionItemClass::Of<TStatusPanel>(), StatusBar), statusBar_(StatusBar) {}

void TStatusPanels::Update(TCollectionItem*) {
  if (statusBar_) statusBar_->Invalidate();
}

// ---- status bar ----

TStatusBar::TStatusBar(TComponent* AOwner) : TCustomControl(AOwner), panels_(std::make_unique<TStatusPanels>(this)) {
  align_ = alBottom;
  height_ = 19;
  width_ = 200;
  color_ = clBtnFace;
  controlStyle_.Include(csOpaque);
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::SetSimplePanel(bool v) {
  simplePanel_ = v;
  Invalidate();
}
void TStatusBar::SetSimpleText(const String& v) {
  simpleText_ = v;
  Invalidate();
}
void TStatusBar::SetSizeGrip(bool v) {
  sizeGrip_ = v;
  Invalidate();
}

TRect TStatusBar::PanelRect(int Index) const {
  int x = 0;
  const int n = panels_->GetCount();
  for (int i = 0; i < n; ++i) {
    int w = panels_->GetItem(i)->GetWidth();
    int right = i == n - 1 ? std::max(x + w, width_) : x + w;
    if (i == Index) return Rect(x, 2, right, height_);
    x += w + 2;
  }
  return Rect(0, 0, 0, 0);
}

void TStatusBar::DrawPanel(TStatusPanel* Panel, const TRect& R) {
  if (OnDrawPanel) OnDrawPanel(this, Panel, R);
}

void TStatusBar::Paint() {
  TCanvas* c = Canvas();
  TRect cr = GetClientRect();
  c->FillRectColor(cr, color_);
  c->GetFont()->Assign(font_.get());
  c->GetBrush()->SetStyle(bsClear);
  auto drawText = [&](const String& text, TRect r, TAlignment a) {
    r.Left += 2;
    r.Right -= 2;
    UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    flags |= a == taCenter ? DT_CENTER : a == taRightJustify ? DT_RIGHT : DT_LEFT;
    c->DrawText(text, r, flags);
  };
  if (simplePanel_ || panels_->GetCount() == 0) {
    TRect r = Rect(0, 2, cr.Right, cr.Bottom);
    TRect e = r;
    c->DrawEdge(e, BDR_SUNKENOUTER, BF_RECT);
    drawText(simplePanel_ ? simpleText_ : text_, r, taLeftJustify);
  } else {
    for (int i = 0; i < panels_->GetCount(); ++i) {
      TStatusPanel* p = panels_->GetItem(i);
      TRect r = PanelRect(i);
      if (sizeGrip_ && i == panels_->GetCount() - 1) r.Right = std::min(r.Right, cr.Right - 2);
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
        drawText(p->GetText(), inner, p->GetAlignment());
      }
    }
  }
  if (sizeGrip_) {
    TRect g = Rect(cr.Right - 14, cr.Bottom - 14, cr.Right, cr.Bottom);
    c->DrawFrameControl(g, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
  }
}

// ---- month calendar ----

namespace {
QDate ToQDate(TDateTime d) { return QDate(1899, 12, 30).addDays(qint64(std::floor(double(d)))); }
TDateTime FromQDate(const QDate& q) { return TDateTime(double(QDate(1899, 12, 30).daysTo(q))); }
}  // namespace

TMonthCalendar::TMonthCalendar(TComponent* AOwner) : TWinControl(AOwner) {
  width_ = 191;
  height_ = 154;
  tabStop_ = true;
  date_ = FromQDate(QDate::currentDate());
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
  auto* cal = dynamic_cast<QCalendarWidget*>(widget_);
  cal->setSelectedDate(ToQDate(date_));
  QObject::connect(cal, &QCalendarWidget::selectionChanged, cal, [this, cal]() {
    if (syncing_) return;
    date_ = FromQDate(cal->selectedDate());
    if (OnChange) OnChange(this);
  });
  QObject::connect(cal, &QCalendarWidget::clicked, cal, [this]() {
    if (!syncing_) Click();
  });
}

void TMonthCalendar::SetDate(TDateTime v) {
  date_ = TDateTime(std::floor(double(v)));
  if (auto* cal = dynamic_cast<QCalendarWidget*>(widget_)) {
    syncing_ = true;
    cal->setSelectedDate(ToQDate(date_));
    syncing_ = false;
  }
}

void TMonthCalendar::SetMinDate(TDateTime v) {
  minDate_ = v;
  if (auto* cal = dynamic_cast<QCalendarWidget*>(widget_)) cal->setMinimumDate(ToQDate(v));
}
void TMonthCalendar::SetMaxDate(TDateTime v) {
  maxDate_ = v;
  if (auto* cal = dynamic_cast<QCalendarWidget*>(widget_)) cal->setMaximumDate(ToQDate(v));
}

TRect TMonthCalendar::GetMinimumSize() {
  QWidget* w = Widget();
  QSize s = w->minimumSizeHint();
  return Rect(0, 0, std::max(s.width(), 191), std::max(s.height(), 154));
}

UINT TMonthCalendar::HitTest(TMCHitTestInfo& Info) {
  Info.uHit = MCHT_NOWHERE;
  auto* cal = dynamic_cast<QCalendarWidget*>(Widget());
  QPoint p(Info.pt.X, Info.pt.Y);
  if (!QRect(QPoint(0, 0), cal->size()).contains(p)) return Info.uHit;
  auto* view = cal->findChild<QTableView*>();
  if (!view) {
    Info.uHit = MCHT_CALENDARBK;
    return Info.uHit;
  }
  QPoint vp = view->viewport()->mapFrom(cal, p);
  if (!view->viewport()->rect().contains(vp)) {
    Info.uHit = vp.y() < 0 ? MCHT_TITLE : MCHT_CALENDARBK;
    return Info.uHit;
  }
  QModelIndex idx = view->indexAt(vp);
  if (!idx.isValid() || idx.row() == 0) {
    Info.uHit = idx.isValid() ? MCHT_CALENDARDAY : MCHT_CALENDARBK;
    return Info.uHit;
  }
  // Rows after the header are weeks; find the date shown in the cell.
  QDate first(cal->yearShown(), cal->monthShown(), 1);
  int offset = (first.dayOfWeek() - int(cal->firstDayOfWeek()) + 7) % 7;
  if (offset == 0) offset = 7;
  QDate start = first.addDays(-offset);
  QDate d = start.addDays((idx.row() - 1) * 7 + idx.column());
  Info.st = FromQDate(d);
  Info.uHit = d.month() == first.month() ? MCHT_CALENDARDATE
                                          : (d < first ? MCHT_CALENDARDATEPREV : MCHT_CALENDARDATENEXT);
  return Info.uHit;
}

void TMonthCalendar::WMGetDlgCode(TWMGetDlgCode& m) { m.Result = DLGC_WANTARROWS; }
