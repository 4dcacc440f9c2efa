// Drag and drop of controls: a drag starts at once or after the mouse has gone far enough with
// the button held (DragMode automatic starts it from a press), carries what OnStartDrag put in
// as clipboard formats, and ends with OnEndDrag; a drag over a window asks its control through
// OnDragOver and a drop reaches OnDragDrop, from this program or from another.
#include "ui/DragDrop.h"

#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct DragFixture : ::testing::Test {
  TForm* Form = nullptr;
  TPanel* Source = nullptr;
  int Runs = 0;
  String Carried;
  void SetUp() override {
    InitializeForms();
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 300, 200);
    Source = new TPanel(Form);
    Source->SetParent(Form);
    Source->SetBounds(10, 10, 100, 50);
    Source->OnStartDrag = [](TObject*, TDragObject* drag) {
      drag->SetBuffer(CF_UNICODETEXT, QByteArray(reinterpret_cast<const char*>(u"Ток, А"), 12) + QByteArray(2, '\0'));
    };
    Form->Show();
    QApplication::processEvents();
    SetDragRunner([this](TDragObject& drag) {
      ++Runs;
      EXPECT_EQ(CurrentDragObject(), &drag);
      EXPECT_TRUE(Source->Dragging());
      Carried = drag.GetAsText();
      return TDragResult{Form, TPoint(7, 8)};
    });
  }
  void TearDown() override {
    SetDragRunner(nullptr);
    delete Form;
  }
  void Send(TControl* c, UINT msg, WPARAM keys, int x, int y) { c->Perform(msg, keys, MAKELPARAM(x, y)); }
};

}  // namespace

TEST_F(DragFixture, AnImmediateDragCarriesTheStartDataAndEndsWhereItWasDropped) {
  TObject* endedOn = nullptr;
  TPoint endedAt;
  Source->OnEndDrag = [&](TObject*, TObject* target, int x, int y) {
    endedOn = target;
    endedAt = TPoint(x, y);
  };
  Source->BeginDrag(true);
  EXPECT_EQ(Runs, 1);
  EXPECT_EQ(Carried, QStringLiteral("Ток, А"));
  EXPECT_EQ(endedOn, Form);
  EXPECT_EQ(endedAt, TPoint(7, 8));
  EXPECT_FALSE(Source->Dragging());
  EXPECT_EQ(CurrentDragObject(), nullptr);
}

TEST_F(DragFixture, AnAutomaticControlDragsOnceTheMouseGoesFarEnough) {
  Source->SetDragMode(dmAutomatic);
  int presses = 0;
  Source->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++presses; };
  struct TCase {
    const char* Name;
    std::vector<std::pair<int, int>> Moves;  // with the button held, from a press at (20, 20)
    int Runs;
  } cases[] = {
      {"released where pressed", {}, 0},
      {"moved within the distance", {{23, 22}, {16, 24}}, 0},
      {"moved beyond it", {{23, 22}, {30, 20}}, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Runs = 0;
    Send(Source, WM_LBUTTONDOWN, MK_LBUTTON, 20, 20);
    for (auto [x, y] : c.Moves) Send(Source, WM_MOUSEMOVE, MK_LBUTTON, x, y);
    Send(Source, WM_LBUTTONUP, 0, 20, 20);
    EXPECT_EQ(Runs, c.Runs);
    // A move with the button up after the release starts nothing.
    Send(Source, WM_MOUSEMOVE, 0, 60, 40);
    EXPECT_EQ(Runs, c.Runs);
  }
  EXPECT_EQ(presses, 0) << "an automatic drag takes the press";
  Runs = 0;
  Source->SetDragMode(dmManual);
  Send(Source, WM_LBUTTONDOWN, MK_LBUTTON, 20, 20);
  Send(Source, WM_MOUSEMOVE, MK_LBUTTON, 60, 40);
  Send(Source, WM_LBUTTONUP, 0, 60, 40);
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(Runs, 0);
}

TEST_F(DragFixture, ADropAsksTheControlUnderItAndHandsItTheData) {
  auto* target = new TPanel(Form);
  target->SetParent(Form);
  target->SetBounds(150, 10, 100, 50);
  std::vector<TDragState> states;
  String dropped;
  TControl* droppedFrom = Form;
  target->OnDragOver = [&](TObject*, TDragObject* source, int, int, TDragState state, bool& accept) {
    states.push_back(state);
    accept = source && source->HasFormat(CF_UNICODETEXT);
  };
  target->OnDragDrop = [&](TObject*, TDragObject* source, int, int) {
    dropped = source->GetAsText();
    droppedFrom = source->GetSource();
  };
  QApplication::processEvents();
  // Another program's drag: only its data comes.
  TDragObject foreign(static_cast<TControl*>(nullptr));
  foreign.SetBuffer(CF_UNICODETEXT, QByteArray(reinterpret_cast<const char*>(u"Line"), 8) + QByteArray(2, '\0'));
  std::unique_ptr<QMimeData> data(foreign.MakeMimeData());
  QWidget* w = target->Widget();
  QDragEnterEvent enter(QPoint(5, 6), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 6), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(dropped, QStringLiteral("Line"));
  EXPECT_EQ(droppedFrom, nullptr);
  EXPECT_EQ(states, (std::vector<TDragState>{dsDragEnter, dsDragMove}));

  // Data the control does not take is refused.
  QMimeData empty;
  QDragEnterEvent refused(QPoint(5, 6), Qt::CopyAction, &empty, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &refused);
  EXPECT_FALSE(refused.isAccepted());
}
