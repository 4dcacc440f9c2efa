// Single-line edits: the text alignment styles, and windowless controls placed on an edit (the
// buttons of a drop-down edit) painted over the edit's own painting.
#include "UiTestSupport.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

#include <QLineEdit>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

using EditPaint = UiFixture;

TEST_F(EditPaint, TheTextAlignmentReachesTheWindowBeforeAndAfterItExists) {
  TForm f(nullptr);
  auto* e = new TEdit(&f);
  e->SetParent(&f);
  e->SetTextAlignment(taRightJustify);
  auto* line = dynamic_cast<QLineEdit*>(e->Widget());
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->alignment() & Qt::AlignRight);
  e->SetTextAlignment(taCenter);
  EXPECT_TRUE(line->alignment() & Qt::AlignHCenter);
  e->SetTextAlignment(taLeftJustify);
  EXPECT_TRUE(line->alignment() & Qt::AlignLeft);
}

// A windowless child that fills itself red and counts its paints.
class TRedBox : public TGraphicControl {
public:
  using TGraphicControl::TGraphicControl;
  int Paints = 0;

protected:
  void Paint() override {
    ++Paints;
    GetCanvas()->GetBrush()->SetColor(clRed);
    GetCanvas()->FillRect(GetClientRect());
  }
};

TEST_F(EditPaint, WindowlessChildrenArePaintedOverTheEdit) {
  TForm f(nullptr);
  f.SetBounds(0, 0, 200, 100);
  auto* e = new TEdit(&f);
  e->SetParent(&f);
  e->SetBounds(10, 10, 120, 24);
  auto* box = new TRedBox(&f);
  box->SetParent(e);
  box->SetBounds(100, 2, 16, 18);
  f.Show();
  const QImage shot = e->Widget()->grab().toImage();
  EXPECT_GT(box->Paints, 0);
  EXPECT_EQ(QColor(shot.pixel(108, 10)), QColor(Qt::red));
  EXPECT_NE(QColor(shot.pixel(50, 10)), QColor(Qt::red));
}

}  // namespace

namespace {

// A control that records the cancel-mode notices it gets.
class TCancelLog : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  std::vector<TControl*> Senders;

protected:
  void CMCancelMode(TCMCancelMode& message) override {
    Senders.push_back(reinterpret_cast<TControl*>(message.LParam));
  }
};

using CancelMode = UiFixture;

TEST_F(CancelMode, APressTellsTheActiveControlWhichControlWasPressed) {
  TForm f(nullptr);
  f.SetBounds(0, 0, 200, 100);
  auto* active = new TCancelLog(&f);
  active->SetParent(&f);
  active->SetBounds(0, 0, 50, 50);
  auto* other = new TCustomControl(&f);
  other->SetParent(&f);
  other->SetBounds(100, 0, 50, 50);
  f.Show();
  f.SetActiveControl(active);
  other->Perform(WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
  other->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  ASSERT_EQ(active->Senders.size(), 1u);
  EXPECT_EQ(active->Senders[0], other);
}

}  // namespace
