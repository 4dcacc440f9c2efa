// Window services the grids lean on: whether a control shows, focus messages that name the
// other window, and window scrolling that moves kept pixels and repaints only what it uncovers.
#include "UiTestSupport.h"
#include "ui/Forms.h"
#include "ui/WinApi.h"

#include <QApplication>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

using Fixture = UiFixture;

// ---- showing ----

using Showing = Fixture;

TEST_F(Showing, FollowsTheFormWindowAndEveryParent) {
  TForm f(nullptr);
  f.SetBounds(0, 0, 200, 100);
  auto* panel = new TCustomControl(&f);
  panel->SetParent(&f);
  panel->SetBounds(0, 0, 150, 80);
  auto* inner = new TGraphicControl(&f);
  inner->SetParent(panel);
  inner->SetBounds(5, 5, 20, 20);
  EXPECT_FALSE(inner->GetShowing());  // the form is not on screen yet
  f.Show();
  EXPECT_TRUE(f.GetShowing());
  EXPECT_TRUE(panel->GetShowing());
  EXPECT_TRUE(inner->GetShowing());
  struct TCase {
    TControl* Hidden;
    const char* What;
  };
  for (TCase c : {TCase{inner, "the control"}, TCase{panel, "its parent"}}) {
    SCOPED_TRACE(c.What);
    c.Hidden->SetVisible(false);
    EXPECT_FALSE(inner->GetShowing());
    c.Hidden->SetVisible(true);
    EXPECT_TRUE(inner->GetShowing());
  }
  f.Hide();
  EXPECT_FALSE(f.GetShowing());
  EXPECT_FALSE(inner->GetShowing());
}

// ---- focus messages ----

// Logs focus messages with the window each one names, and enter/exit.
class TFocusLog : public TCustomControl {
public:
  TFocusLog(TComponent* aOwner, std::vector<String>* log) : TCustomControl(aOwner), FLog(log) {}

protected:
  static String NameOf(WPARAM w) { return w ? reinterpret_cast<TWinControl*>(w)->GetName() : String("0"); }
  void WMSetFocus(TWMSetFocus& m) override {
    FLog->push_back(GetName() + " set from " + NameOf(m.WParam));
    TCustomControl::WMSetFocus(m);
  }
  void WMKillFocus(TWMKillFocus& m) override {
    FLog->push_back(GetName() + " kill to " + NameOf(m.WParam));
    TCustomControl::WMKillFocus(m);
  }
  void CMEnter(TCMEnter& m) override {
    FLog->push_back(GetName() + " enter");
    TCustomControl::CMEnter(m);
  }
  void CMExit(TCMExit& m) override {
    FLog->push_back(GetName() + " exit");
    TCustomControl::CMExit(m);
  }

private:
  std::vector<String>* FLog;
};

using FocusMessages = Fixture;

TEST_F(FocusMessages, NameTheOtherWindow) {
  std::vector<String> log;
  TForm f(nullptr);
  f.SetBounds(0, 0, 200, 100);
  auto* a = new TFocusLog(&f, &log);
  a->SetName("A");
  a->SetParent(&f);
  a->SetBounds(0, 0, 50, 50);
  auto* b = new TFocusLog(&f, &log);
  b->SetName("B");
  b->SetParent(&f);
  b->SetBounds(60, 0, 50, 50);
  f.Show();
  SpinUntil([&] { return f.Widget()->isActiveWindow(); });
  ASSERT_TRUE(f.Widget()->isActiveWindow());
  a->SetFocus();
  SpinUntil([&] { return a->Focused(); });
  ASSERT_TRUE(a->Focused());
  log.clear();

  b->SetFocus();
  a->SetFocus();
  // The window losing the focus hears it first; the new one's WM_SETFOCUS then moves the
  // form's focused control (exit and enter) before its own handler runs.
  EXPECT_EQ(log, (std::vector<String>{"A kill to B", "A exit", "B enter", "B set from A",  //
                                      "B kill to A", "B exit", "A enter", "A set from B"}));

  // The focus leaves the program and comes back: no window of ours is named.
  log.clear();
  QApplication::setActiveWindow(nullptr);
  QApplication::setActiveWindow(f.Widget());
  EXPECT_EQ(log, (std::vector<String>{"A kill to 0", "A set from 0"}));
}

// ---- window scrolling ----

// Paints each pixel row in a colour of its own content row (screen row + Top), and keeps the
// clip box of every paint.
class TRowsControl : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  int Top = 0;
  std::set<int> Changed;  // content rows that look different now
  std::vector<TRect> Paints;
  // Content rows whose look changes when the next paint pass starts (a look the window checks
  // only as it paints), and the paint passes started.
  std::set<int> ChangeAtPaintPass;
  int PaintPasses = 0;

  void PaintPassStarting() override {
    ++PaintPasses;
    for (int row : std::exchange(ChangeAtPaintPass, {})) {
      Changed.insert(row);
      TRect r = Rect(0, row - Top, GetClientWidth(), row - Top + 1);
      InvalidateRect(&r, false);
    }
  }

  QRgb RowColour(int y) const {
    int row = y + Top;
    return qRgb((row * 7) & 255, Changed.count(row) ? 200 : 0, (row * 13) & 255);
  }
  QImage Expected() const {
    QImage img(GetClientWidth(), GetClientHeight(), QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, RowColour(y));
    return img;
  }

protected:
  void Paint() override {
    TRect clip = GetCanvas()->GetClipRect();
    Paints.push_back(clip);
    for (int y = std::max(0, clip.Top); y < std::min(GetClientHeight(), clip.Bottom); ++y) {
      QRgb c = RowColour(y);
      GetCanvas()->FillRectColor(Rect(0, y, GetClientWidth(), y + 1), RGB(qRed(c), qGreen(c), qBlue(c)));
    }
  }
};

struct TScrolling : Fixture {
  TForm* Form = nullptr;
  TRowsControl* C = nullptr;
  void SetUp() override {
    Fixture::SetUp();
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 200, 120);
    C = new TRowsControl(Form);
    C->SetParent(Form);
    C->SetBounds(0, 0, 100, 50);
    Form->Show();
    Pixels();
    C->Paints.clear();
  }
  void TearDown() override { delete Form; }
  QImage Pixels() { return C->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST_F(TScrolling, InvalidatingScrollRepaintsOnlyTheUncoveredStrip) {
  C->Top += 10;  // the content moves up by ten rows
  TRegion region;
  TRect update;
  EXPECT_EQ(ScrollWindowEx(C, 0, -10, nullptr, nullptr, &region, &update, SW_INVALIDATE), SIMPLEREGION);
  EXPECT_EQ(update, Rect(0, 40, 100, 50));
  EXPECT_EQ(region.BoundingRect(), Rect(0, 40, 100, 50));
  EXPECT_EQ(Pixels(), C->Expected());
  ASSERT_EQ(C->Paints.size(), 1u);
  EXPECT_EQ(C->Paints[0], Rect(0, 40, 100, 50));
}

TEST_F(TScrolling, MovesOnlyTheScrollBoxInsideTheClipAndReportsWhatItUncovered) {
  struct TCase {
    TRect Scroll;
    bool HasClip;
    TRect Clip;
    int Dx, Dy;
    TRect Update;
    int Kind;
  };
  const TCase cases[] = {
      {Rect(0, 10, 100, 40), false, TRect(), 0, 5, Rect(0, 10, 100, 15), SIMPLEREGION},
      {Rect(0, 0, 100, 50), true, Rect(0, 0, 50, 50), 0, -7, Rect(0, 43, 50, 50), SIMPLEREGION},
      {Rect(10, 0, 90, 50), true, Rect(0, 5, 100, 45), -4, 0, Rect(86, 5, 90, 45), SIMPLEREGION},
      {Rect(0, 0, 100, 50), false, TRect(), 3, 2, Rect(0, 0, 100, 50), COMPLEXREGION},
      {Rect(0, 0, 100, 50), false, TRect(), 0, 60, Rect(0, 0, 100, 50), SIMPLEREGION},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(QString("scroll by %1,%2").arg(k.Dx).arg(k.Dy).toStdString());
    C->Invalidate();
    const QImage before = Pixels();
    C->Paints.clear();
    TRegion region;
    TRect update;
    EXPECT_EQ(ScrollWindowEx(C, k.Dx, k.Dy, &k.Scroll, k.HasClip ? &k.Clip : nullptr, &region, &update, 0), k.Kind);
    EXPECT_EQ(update, k.Update);
    // Without SW_INVALIDATE the uncovered pixels stay as they were, for the caller to paint.
    QImage expected = before;
    TRect box = k.Scroll;
    if (k.HasClip) IntersectRect(box, box, k.Clip);
    for (int y = box.Top; y < box.Bottom; ++y)
      for (int x = box.Left; x < box.Right; ++x) {
        TPoint from = Point(x - k.Dx, y - k.Dy);
        bool moved = PtInRect(box, from);
        EXPECT_EQ(region.Contains(Point(x, y)), !moved) << x << "," << y;
        if (moved) expected.setPixel(x, y, before.pixel(from.X, from.Y));
      }
    EXPECT_EQ(Pixels(), expected);
    EXPECT_TRUE(C->Paints.empty());
  }
}

// Long runs of row-sized scrolls of a box inside the window (as a grid scrolls below its titles
// and beside its border), down and back up well past the window's height: the kept pixels move
// inside the box only, and everything outside it stays, at every step.
TEST_F(TScrolling, LongRunsOfSmallScrollsMoveOnlyTheBox) {
  C->Changed = {3, 17, 30, 44};  // rows that differ from their neighbours' pattern
  C->Invalidate();
  const TRect boxes[] = {Rect(0, 0, 100, 50), Rect(0, 8, 100, 50), Rect(3, 8, 97, 46)};
  const int steps[] = {-3, 4, -1, 7, -20, 25};
  for (const TRect& box : boxes)
    for (int dy : steps) {
      SCOPED_TRACE(QString("box %1,%2-%3,%4 by %5").arg(box.Left).arg(box.Top).arg(box.Right).arg(box.Bottom).arg(dy)
                       .toStdString());
      QImage expected = Pixels();
      for (int i = 0; i < 40; ++i) {
        ScrollWindowEx(C, 0, dy, &box, &box, nullptr, nullptr, 0);
        const QImage before = expected;
        for (int y = box.Top; y < box.Bottom; ++y)
          if (y - dy >= box.Top && y - dy < box.Bottom)
            for (int x = box.Left; x < box.Right; ++x) expected.setPixel(x, y, before.pixel(x, y - dy));
      }
      ASSERT_EQ(Pixels(), expected);
    }
}

TEST_F(TScrolling, PendingInvalidPartsMoveWithTheirPixels) {
  // Rows 0-9 changed and wait to be painted when the content scrolls down by five rows.
  for (int row = 0; row < 10; ++row) C->Changed.insert(row);
  TRect changed = Rect(0, 0, 100, 10);
  InvalidateRect(C, &changed, false);
  C->Top -= 5;
  ScrollWindow(C, 0, 5, nullptr, nullptr);
  EXPECT_EQ(Pixels(), C->Expected());
}

// What a window shows on screen: its part of the form's backing store, the pixels Qt flushes
// (a grab would paint the window again from its kept pixels instead).
QImage OnScreen(QWidget* w) {
  QBackingStore* store = w->backingStore();
  auto* image = store ? dynamic_cast<QImage*>(store->paintDevice()) : nullptr;
  if (!image) return QImage();
  return image->copy(QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size())).convertToFormat(QImage::Format_RGB32);
}

// Where a scroll bar's style draws its thumb now.
QRect ThumbRect(QScrollBar* bar) {
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.orientation = bar->orientation();
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.sliderValue = bar->value();
  option.singleStep = bar->singleStep();
  option.pageStep = bar->pageStep();
  option.upsideDown = bar->invertedAppearance();
  if (bar->orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
}

TEST_F(TScrolling, UpdateShowsAtOnceWhatIsInvalidAndWhatWasDrawnOutsideAPaint) {
  SpinUntil([&] { return OnScreen(C->Widget()) == C->Expected(); });
  ASSERT_EQ(OnScreen(C->Widget()), C->Expected());
  C->Paints.clear();
  C->Update();
  EXPECT_TRUE(C->Paints.empty());
  // Rows 10-19 change: Update paints them, and only them, before the event loop runs again.
  for (int row = 10; row < 20; ++row) C->Changed.insert(row);
  TRect part = Rect(0, 10, 100, 20);
  InvalidateRect(C, &part, false);
  C->Update();
  ASSERT_EQ(C->Paints.size(), 1u);
  EXPECT_EQ(C->Paints[0], part);
  EXPECT_EQ(OnScreen(C->Widget()), C->Expected());
  // A line drawn outside a paint (a sizing line) reaches the screen with the next Update.
  C->GetCanvas()->GetPen()->SetColor(clWhite);
  C->GetCanvas()->MoveTo(0, 30);
  C->GetCanvas()->LineTo(100, 30);
  C->Update();
  QImage expected = C->Expected();
  for (int x = 0; x < 100; ++x) expected.setPixel(x, 30, qRgb(255, 255, 255));
  EXPECT_EQ(OnScreen(C->Widget()), expected);
  EXPECT_EQ(C->Paints.size(), 1u);
}

// A changed part is painted once, straight onto the screen. Its kept pixels, read afterwards,
// come from the screen where the window's own pixels show; under a child window that came over
// it since, where the screen shows the child, they are painted.
TEST_F(TScrolling, AChangedPartPaintsOnceAndItsKeptPixelsFollowTheScreen) {
  SpinUntil([&] { return OnScreen(C->Widget()) == C->Expected(); });
  const QRect rows(0, 10, 100, 10);
  auto change = [&] {
    for (int row = rows.top(); row <= rows.bottom(); ++row) C->Changed.insert(row);
    TRect part = Rect(rows.left(), rows.top(), rows.right() + 1, rows.bottom() + 1);
    InvalidateRect(C, &part, false);
    C->Update();
  };
  C->Paints.clear();
  change();
  ASSERT_EQ(C->Paints.size(), 1u);
  EXPECT_EQ(OnScreen(C->Widget()), C->Expected());
  QRegion pending;
  EXPECT_EQ(C->BackingImage(pending).convertToFormat(QImage::Format_RGB32), C->Expected());
  EXPECT_TRUE(pending.isEmpty());
  EXPECT_EQ(C->Paints.size(), 1u) << "the kept pixels were copied, not painted again";

  // Once the window has moved, the screen no longer holds the part where it is taken from: it is
  // painted into the kept pixels.
  C->Changed.clear();
  change();
  ASSERT_EQ(C->Paints.size(), 2u);
  C->SetBounds(C->GetLeft() + 7, C->GetTop() + 3, C->GetWidth(), C->GetHeight());
  C->BackingImage(pending);
  ASSERT_EQ(C->Paints.size(), 3u);
  EXPECT_EQ(C->Paints[2], Rect(rows.left(), rows.top(), rows.right() + 1, rows.bottom() + 1));
  EXPECT_EQ(C->BackingImage(pending).convertToFormat(QImage::Format_RGB32), C->Expected());
  C->SetBounds(C->GetLeft() - 7, C->GetTop() - 3, C->GetWidth(), C->GetHeight());
  SpinUntil([&] { return OnScreen(C->Widget()) == C->Expected(); });
  DrainPostedEvents();

  // A child window comes over the changed part before its kept pixels are read.
  C->Changed.clear();
  C->Paints.clear();
  change();
  ASSERT_EQ(C->Paints.size(), 1u);
  auto* child = new TCustomControl(Form);
  child->SetParent(C);
  child->SetBounds(80, 12, 20, 5);
  DrainPostedEvents();
  C->BackingImage(pending);
  ASSERT_EQ(C->Paints.size(), 2u) << "the part under the child is painted into the kept pixels";
  EXPECT_EQ(C->Paints[1], Rect(80, 12, 100, 17));
  child->SetVisible(false);
  SpinUntil([&] { return OnScreen(C->Widget()) == C->Expected(); });
  EXPECT_EQ(OnScreen(C->Widget()), C->Expected());
  EXPECT_EQ(C->BackingImage(pending).convertToFormat(QImage::Format_RGB32), C->Expected());
  EXPECT_EQ(C->Paints.size(), 2u);
}

// A scroll past a child window (an in-place editor) cannot let Qt move the screen's pixels;
// Update shows the moved kept pixels at once even when the scroll invalidated nothing.
TEST_F(TScrolling, UpdateShowsPixelsMovedPastAChildWindow) {
  auto* child = new TCustomControl(Form);
  child->SetParent(C);
  child->SetBounds(80, 0, 20, 10);
  SpinUntil([&] { return C->Paints.size() > 0; });
  DrainPostedEvents();
  const QImage before = Pixels();
  ScrollWindowEx(C, 0, 5, nullptr, nullptr, nullptr, nullptr, 0);
  C->Update();
  const QImage kept = Pixels();
  EXPECT_NE(kept, before);
  const QRect away(0, 0, 80, 50);  // the part the child does not cover
  EXPECT_EQ(OnScreen(C->Widget()).copy(away), kept.copy(away));
}

// After each scroll the screen (Qt moving its copy of the pixels, the window painting the
// uncovered strip) and the kept pixels both show what a full repaint would.
TEST_F(TScrolling, ScreenAndKeptPixelsShowAFullRepaintAfterEachScroll) {
  SpinUntil([&] { return OnScreen(C->Widget()) == C->Expected(); });
  const int shifts[] = {-10, -45, 30, -60, 7, 49};  // lines, about a page, more than the window
  for (int dy : shifts) {
    SCOPED_TRACE(dy);
    C->Top -= dy;
    ScrollWindowEx(C, 0, dy, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
    SpinUntil([&] { return OnScreen(C->Widget()) == C->Expected(); });
    EXPECT_EQ(OnScreen(C->Widget()), C->Expected());
    EXPECT_EQ(Pixels(), C->Expected());
  }
}

// A paint pass asked for without invalidating anything runs the window's own check first: it
// paints only what is invalid by then, shows the kept pixels elsewhere, and parts far apart
// reach the screen each as painted.
TEST_F(TScrolling, APaintPassAskedForPaintsOnlyWhatIsInvalidWhenItStarts) {
  SpinUntil([&] { return OnScreen(C->Widget()) == C->Expected(); });
  struct TCase {
    const char* Name;
    std::set<int> AtPass;     // rows the check changes
    std::vector<int> Before;  // rows changed and invalidated before the pass
    size_t Paints;
  };
  const TCase cases[] = {
      {"the check changes nothing", {}, {}, 0},
      {"the check changes a row inside the part asked for", {22}, {}, 1},
      {"the check changes a row outside it", {35}, {}, 1},
      {"two rows far apart were invalid", {}, {3, 41}, 2},
      {"one row invalid, one changed by the check", {30}, {5}, 2},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    C->Paints.clear();
    const int passes = C->PaintPasses;
    C->ChangeAtPaintPass = k.AtPass;
    for (int row : k.Before) {
      C->Changed.insert(row);
      TRect r = Rect(0, row, 100, row + 1);
      InvalidateRect(C, &r, false);
    }
    C->RequestPaintPass(Rect(0, 20, 10, 30));
    SpinUntil([&] { return C->PaintPasses > passes && OnScreen(C->Widget()) == C->Expected(); });
    EXPECT_EQ(OnScreen(C->Widget()), C->Expected());
    EXPECT_EQ(C->Paints.size(), k.Paints);
  }
}

TEST_F(TScrolling, ScrollBarIsNotRepaintedWhenItsStateStaysTheSame) {
  struct TBarControl : TRowsControl {
    using TRowsControl::TRowsControl;
    void CreateParams(TCreateParams& p) override {
      TRowsControl::CreateParams(p);
      p.Style |= WS_VSCROLL;
    }
  };
  auto* g = new TBarControl(Form);
  g->SetParent(Form);
  g->SetBounds(100, 0, 100, 100);
  TScrollInfo si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMax = 99;
  si.nPage = 10;
  si.nPos = 5;
  SetScrollInfo(g, SB_VERT, &si, true);
  auto* bar = g->Widget()->findChild<QScrollBar*>();
  ASSERT_NE(bar, nullptr);
  SpinUntil([&] { return bar->isVisible(); });
  DrainPostedEvents();  // the bar's first paint is not counted
  struct TPaintCounter : QObject {
    int Paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++Paints;
      return false;
    }
  } counter;
  bar->installEventFilter(&counter);
  for (int i = 0; i < 5; ++i) SetScrollInfo(g, SB_VERT, &si, true);
  DrainPostedEvents();
  EXPECT_EQ(counter.Paints, 0);
  SetScrollPos(g, SB_VERT, 20, true);
  SpinUntil([&] { return counter.Paints > 0; });
  EXPECT_GT(counter.Paints, 0);
  bar->removeEventFilter(&counter);
}

// A rows window with the window's own vertical scroll bar, and a sunken edge when asked.
class TBarRowsControl : public TRowsControl {
public:
  TBarRowsControl(TComponent* aOwner, bool edge) : TRowsControl(aOwner), FEdge(edge) {}
  /// Shows the bar (a range longer than the page) or hides it (a page longer than the range).
  void NeedBar(bool needed) {
    TScrollInfo si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMax = 99;
    si.nPage = needed ? 10 : 200;
    ::SetScrollInfo(this, SB_VERT, &si, true);
  }
  /// The client area as the screen shows it.
  QImage ClientOnScreen() {
    const QRect client = ClientRectToWidget(GetClientRect());
    return OnScreen(Widget()).copy(client);
  }

protected:
  void CreateParams(TCreateParams& p) override {
    TRowsControl::CreateParams(p);
    p.Style |= WS_VSCROLL;
    if (FEdge) p.ExStyle |= WS_EX_CLIENTEDGE;
  }

private:
  bool FEdge;
};

// The kept pixels under the bar are not kept in place as the rows scroll beside them: what
// the screen shows stays right while the bar covers them, after it hides (the column it
// leaves is painted) and after it shows again; and the kept pixels are those a whole repaint
// leaves.
TEST_F(TScrolling, RowsScrollBesideAScrollBarThatComesAndGoes) {
  for (bool edge : {false, true}) {
    SCOPED_TRACE(edge ? "sunken edge" : "no edge");
    TForm f(nullptr);
    f.SetBounds(0, 0, 200, 160);
    auto* c = new TBarRowsControl(&f, edge);
    c->SetParent(&f);
    c->SetBounds(0, 0, 100, 120);
    f.Show();
    c->Invalidate();
    c->NeedBar(true);
    QScrollBar* bar = c->Widget()->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return bar->isVisible() && c->ClientOnScreen() == c->Expected(); }));
    struct TStep {
      int Dy;      // the scroll, 0 for none
      int NeedBar; // -1 leaves the bar as it is
    };
    const TStep steps[] = {{-10, -1}, {-3, -1}, {25, -1}, {0, 0}, {-7, -1}, {0, 1}, {-17, -1}, {60, -1}, {-4, -1}, {0, 0}};
    for (const TStep& s : steps) {
      SCOPED_TRACE(testing::Message() << "scroll " << s.Dy << ", bar " << s.NeedBar);
      if (s.NeedBar >= 0) c->NeedBar(s.NeedBar == 1);
      if (s.Dy) {
        c->Top -= s.Dy;
        ScrollWindowEx(c, 0, s.Dy, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
      }
      EXPECT_TRUE(SpinUntil([&] { return c->ClientOnScreen() == c->Expected(); }));
      EXPECT_EQ(bar->isVisible(), c->GetClientWidth() < 100 - (edge ? 4 : 0));
      QRegion none;
      const QImage kept = c->BackingImage(none).copy();
      c->Invalidate();
      c->Update();
      EXPECT_EQ(kept, c->BackingImage(none).copy());
    }
  }
}

// A bar moved a step at a time repaints where its thumb was and is (nothing when the thumb
// stays on the same pixels), and the screen shows what painting the whole bar shows: to either
// end and back, by steps smaller than a pixel of the track and larger than the thumb, in the
// styles that come with Qt.
TEST(WindowScrollBar, PaintsOnlyWhereTheThumbWasAndIsAndShowsAWholeRepaint) {
  InitializeForms();
  struct TRange {
    int Max, Page;
    std::vector<int> Positions;
  };
  const TRange ranges[] = {
      {99, 10, {1, 2, 3, 40, 90, 89, 88, 0, 1}},              // the thumb moves pixels at a step
      {99999, 10, {1, 2, 3, 4000, 99990, 99989, 99988, 0, 1}},  // a step moves it by less than a pixel
  };
  for (const char* styleName : {"Fusion", "Windows"}) {
    std::unique_ptr<QStyle> style(QStyleFactory::create(QString::fromLatin1(styleName)));
    ASSERT_NE(style, nullptr) << styleName;
    for (const TRange& r : ranges) {
      SCOPED_TRACE(testing::Message() << styleName << ", range " << r.Max);
      TForm f(nullptr);
      f.SetBounds(0, 0, 100, 340);
      auto* c = new TBarRowsControl(&f, false);
      c->SetParent(&f);
      c->SetBounds(0, 0, 60, 300);
      c->NeedBar(true);
      QScrollBar* bar = c->Widget()->findChild<QScrollBar*>();
      ASSERT_NE(bar, nullptr);
      bar->setStyle(style.get());
      TScrollInfo si;
      si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
      si.nMax = r.Max;
      si.nPage = UINT(r.Page);
      si.nPos = 0;
      SetScrollInfo(c, SB_VERT, &si, true);
      f.Show();
      ASSERT_TRUE(SpinUntil([&] { return bar->isVisible(); }));
      DrainPostedEvents();
      struct TPaintLog : QObject {
        QRegion Painted;
        bool eventFilter(QObject*, QEvent* e) override {
          if (e->type() == QEvent::Paint) Painted += static_cast<QPaintEvent*>(e)->region();
          return false;
        }
      } log;
      bar->installEventFilter(&log);
      int stillSteps = 0;
      bool wasAtEnd = true;
      for (int pos : r.Positions) {
        SCOPED_TRACE(pos);
        const QRect thumbBefore = ThumbRect(bar);
        log.Painted = QRegion();
        SetScrollPos(c, SB_VERT, pos, true);
        DrainPostedEvents();
        const QRect thumbAfter = ThumbRect(bar);
        const bool atEnd = pos == 0 || pos == r.Max - r.Page + 1;
        const bool endChanged = std::exchange(wasAtEnd, atEnd) || atEnd;  // the arrows may change
        if (endChanged) {
          EXPECT_FALSE(log.Painted.isEmpty());
        } else if (thumbAfter == thumbBefore) {
          ++stillSteps;
          EXPECT_TRUE(log.Painted.isEmpty());
        } else if (std::abs(thumbAfter.top() - thumbBefore.top()) < thumbAfter.height()) {
          EXPECT_LT(log.Painted.boundingRect().height(), bar->height() / 2) << "a short move paints the thumb's places";
        }
        log.Painted = QRegion();
        const QImage whole = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(OnScreen(bar), whole);
      }
      if (r.Max > 1000) EXPECT_GT(stillSteps, 0);
      bar->removeEventFilter(&log);
      bar->setStyle(nullptr);
    }
  }
}

// ---- the click that closes a popup ----

// Logs the mouse messages it gets.
class TClickLog : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  std::vector<String> Log;

protected:
  void MouseDown(TMouseButton, TShiftState, int x, int y) override { Log.push_back(QString("down %1,%2").arg(x).arg(y)); }
  void MouseUp(TMouseButton, TShiftState, int x, int y) override { Log.push_back(QString("up %1,%2").arg(x).arg(y)); }
};

// A drop-down window that closes when pressed outside, as the grids' drop-downs do.
class TDropDown : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  std::function<void()> OnCloseUp;

protected:
  void CreateParams(TCreateParams& p) override {
    TCustomControl::CreateParams(p);
    p.Style |= WS_POPUP;
  }
  void MouseDown(TMouseButton, TShiftState, int x, int y) override {
    if (PtInRect(GetClientRect(), Point(x, y))) return;
    SetMouseCapture(false);
    ShowWindow(this, SW_HIDE);
    if (OnCloseUp) OnCloseUp();
  }
};

using PopupClicks = Fixture;

TEST_F(PopupClicks, ThePressThatClosedAPopupWaitsForTheWindowUnderTheMouseAndCanBeKilled) {
  TForm f(nullptr);
  f.SetBounds(0, 0, 200, 100);
  auto* target = new TClickLog(&f);
  target->SetParent(&f);
  target->SetBounds(10, 10, 100, 50);
  f.Show();
  const QPoint global = target->Widget()->mapToGlobal(QPoint(5, 6));
  auto send = [](QWidget* w, QEvent::Type type, const QPoint& g) {
    QMouseEvent e(type, QPointF(w->mapFromGlobal(g)), QPointF(g), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  };
  for (bool kill : {false, true}) {
    SCOPED_TRACE(kill ? "killed" : "left alone");
    target->Log.clear();
    TDropDown popup(nullptr);
    popup.SetBounds(f.GetLeft() + 300, f.GetTop() + 300, 60, 60);
    ShowWindow(&popup, SW_SHOWNA);
    bool seen = false;
    TMessage m;
    popup.OnCloseUp = [&] {
      seen = PeekMessage(&m, target, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_NOREMOVE);
      if (seen && kill) PeekMessage(&m, target, m.Msg, m.Msg, PM_REMOVE);
    };
    send(popup.Widget(), QEvent::MouseButtonPress, global);
    ASSERT_TRUE(seen);
    EXPECT_EQ(m.Msg, WM_LBUTTONDOWN);
    EXPECT_EQ(m.LParam, MAKELPARAM(5, 6));
    EXPECT_FALSE(PeekMessage(&m, target, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_NOREMOVE));  // gone with the press
    // The press may come again from Qt once the popup is gone; then the release.
    send(target->Widget(), QEvent::MouseButtonPress, global);
    send(target->Widget(), QEvent::MouseButtonRelease, global);
    if (kill)
      EXPECT_TRUE(target->Log.empty());
    else
      EXPECT_EQ(target->Log, (std::vector<String>{"down 5,6", "up 5,6"}));
    // The next click is the user's own again.
    target->Log.clear();
    send(target->Widget(), QEvent::MouseButtonPress, global);
    send(target->Widget(), QEvent::MouseButtonRelease, global);
    EXPECT_EQ(target->Log, (std::vector<String>{"down 5,6", "up 5,6"}));
  }
}

}  // namespace
