// The drawn grid's published set in form text: every property and event it publishes is read
// from a form that names it and written back, the drag events reach their handlers, the size
// limits hold the grid's size, and the dock events are kept though nothing raises them.
#include "PublishedFormTestSupport.h"
#include "classes/ClassRegistry.h"
#include "classes/FormResource.h"
#include "classes/PropertyRegistry.h"
#include "grid/base/GridsEh.h"
#include "ui/Forms.h"

#include <gtest/gtest.h>

// The root of the form: one handler for each event the grid publishes, each noting its name.
class TDrawGridHostForm : public TForm {
  // Q_GADGET gives the class a meta-object, so the Q_INVOKABLE handlers below can be found by the
  // names the form text gives them. The file includes its own .moc at its end for this.
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TDrawGridHostForm(TComponent* aOwner) : TForm(aOwner) {}
  // One handler serves OnClick, OnDblClick, OnEnter, OnExit and OnTopLeftChanged, so a "Notify"
  // entry does not tell which of them fired.
  Q_INVOKABLE void GridNotify(TObject*) { Calls << QStringLiteral("Notify"); }
  // Shared by OnColumnMoved and OnRowMoved.
  Q_INVOKABLE void GridMoved(TObject*, int, int) { Calls << QStringLiteral("Moved"); }
  Q_INVOKABLE void GridDragDrop(TObject*, TDragObject*, int x, int y) {
    Calls << QStringLiteral("DragDrop %1 %2").arg(x).arg(y);
  }
  // Refuses the drop so the test can see the grid report the handler's answer over the true it was
  // given.
  Q_INVOKABLE void GridDragOver(TObject*, TDragObject*, int, int, TDragState, bool& accept) {
    Calls << QStringLiteral("DragOver");
    accept = false;
  }
  Q_INVOKABLE void GridDrawCell(TObject*, int, int, const TRect&, TGridDrawState) {}
  Q_INVOKABLE void GridEndDock(TObject*, TObject*, int, int) { Calls << QStringLiteral("EndDock"); }
  // A null target is recorded as "nowhere". The drag test's runner ends the drag with no target,
  // so it expects "EndDrag nowhere".
  Q_INVOKABLE void GridEndDrag(TObject*, TObject* target, int, int) {
    Calls << QStringLiteral("EndDrag %1").arg(target ? QStringLiteral("on a target") : QStringLiteral("nowhere"));
  }
  Q_INVOKABLE void GridGetEdit(TObject*, int, int, String&) {}
  Q_INVOKABLE void GridSetEdit(TObject*, int, int, const String&) {}
  Q_INVOKABLE void GridKey(TObject*, WORD&, TShiftState) {}
  Q_INVOKABLE void GridKeyPress(TObject*, Char&) {}
  Q_INVOKABLE void GridMouse(TObject*, TMouseButton, TShiftState, int, int) {}
  Q_INVOKABLE void GridMouseMove(TObject*, TShiftState, int, int) {}
  Q_INVOKABLE void GridWheel(TObject*, TShiftState, TPoint, bool&) {}
  Q_INVOKABLE void GridSelectCell(TObject*, int, int, bool&) {}
  // Recorded like the others, yet no "StartDock" entry is expected, since nothing raises the dock
  // events.
  Q_INVOKABLE void GridStartDock(TObject*, TDragObject*&) { Calls << QStringLiteral("StartDock"); }
  Q_INVOKABLE void GridStartDrag(TObject*, TDragObject* drag) {
    Calls << QStringLiteral("StartDrag");
    // Fills the drag with two bytes, 'd' and a zero, which the drag test reads back as the text
    // "d".
    drag->SetBuffer(CF_UNICODETEXT, QByteArray("d\0", 2));
  }
  // The handlers' entries in the order they ran, compared as a whole in the drag test.
  QStringList Calls;
};

namespace {

// Every property the grid publishes with a value other than its default (the read-only
// VisibleColCount and VisibleRowCount aside), as the form names them.
const char* const kProperties[] = {
    "Left = 8",
    "Top = 8",
    "Width = 300",
    "Height = 200",
    "Align = alCustom",
    "Anchors = [akLeft, akTop, akBottom]",
    "BiDiMode = bdRightToLeft",
    "BorderStyle = bsNone",
    "Color = clInfoBk",
    "ColCount = 7",
    "Constraints.MaxHeight = 400",
    "Constraints.MaxWidth = 500",
    "Constraints.MinHeight = 120",
    "Constraints.MinWidth = 150",
    "Ctl3D = False",
    "DefaultColWidth = 40",
    "DefaultRowHeight = 20",
    "DefaultDrawing = False",
    "DragCursor = crHandPoint",
    "DragKind = dkDock",
    "DragMode = dmAutomatic",
    "Enabled = False",
    "FixedColor = clWindow",
    "FixedCols = 2",
    "RowCount = 9",
    "FixedRows = 2",
    "Font.Color = clRed",
    "GridLineWidth = 2",
    "Options = [goFixedVertLine, goVertLine, goEditing]",
    "ParentBiDiMode = False",
    "ParentColor = False",
    "ParentCtl3D = False",
    "ParentFont = False",
    "ParentShowHint = False",
    "PopupMenu = Menu1",
    "ScrollBars = ssVertical",
    "ShowHint = True",
    "TabOrder = 0",
    "TabStop = False",
    "Visible = False",
};

// Every event the grid publishes, with its handler.
const char* const kEvents[] = {
    "OnClick = GridNotify",
    "OnColumnMoved = GridMoved",
    "OnDblClick = GridNotify",
    "OnDragDrop = GridDragDrop",
    "OnDragOver = GridDragOver",
    "OnDrawCell = GridDrawCell",
    "OnEndDock = GridEndDock",
    "OnEndDrag = GridEndDrag",
    "OnEnter = GridNotify",
    "OnExit = GridNotify",
    "OnGetEditMask = GridGetEdit",
    "OnGetEditText = GridGetEdit",
    "OnKeyDown = GridKey",
    "OnKeyPress = GridKeyPress",
    "OnKeyUp = GridKey",
    "OnMouseDown = GridMouse",
    "OnMouseMove = GridMouseMove",
    "OnMouseUp = GridMouse",
    "OnMouseWheelDown = GridWheel",
    "OnMouseWheelUp = GridWheel",
    "OnRowMoved = GridMoved",
    "OnSelectCell = GridSelectCell",
    "OnSetEditText = GridSetEdit",
    "OnStartDock = GridStartDock",
    "OnStartDrag = GridStartDrag",
    "OnTopLeftChanged = GridNotify",
};

// Builds a host form holding popup menu Menu1 and grid Grid1, each given line indented under the
// grid. For example, {"Width = 100"} puts "    Width = 100" between "object Grid1: TDrawGridEh"
// and the grid's "end".
QByteArray FormText(const QList<QByteArray>& gridLines) {
  QByteArray text = "object Host: TDrawGridHostForm\n  Width = 640\n  Height = 480\n"
                    "  object Menu1: TPopupMenu\n  end\n  object Grid1: TDrawGridEh\n";
  for (const QByteArray& line : gridLines) text += "    " + line + "\n";
  return text + "  end\nend\n";
}

// Properties come before events, so a form names each one once in this order.
QList<QByteArray> AllLines() { return Lines(kProperties) + Lines(kEvents); }

// The grid classes are registered on every load, so the TDrawGridEh in the text can be found
// whichever test runs first.
std::unique_ptr<TDrawGridHostForm> Load(const QByteArray& text) {
  RegisterGridsEhClasses();
  return ReadHostForm<TDrawGridHostForm>(text, QStringLiteral("drawn grid"));
}

// Null when Grid1 is absent or is not a TDrawGridEh; every test asserts against that before use.
TDrawGridEh* GridOf(TForm* form) { return dynamic_cast<TDrawGridEh*>(form->FindComponent(QStringLiteral("Grid1"))); }

QList<QByteArray> WrittenGridLines(const QByteArray& written) { return OwnLinesOf(written, "Grid1"); }

}  // namespace

TEST(DrawGridPublished, PublishesEveryNameOfItsSet) {
  RegisterGridsEhClasses();
  TDrawGridEh grid(nullptr);
  QList<QByteArray> names;
  // The name is the text before the first space, and for a dotted name only its first part. For
  // example, "Constraints.MaxHeight = 400" yields "Constraints", which is checked as a published
  // property of its own.
  for (const QByteArray& line : AllLines()) names << line.left(line.indexOf(' ')).split('.').first();
  // The two read-only counts are absent from kProperties, so they are added here by hand.
  names << "VisibleColCount" << "VisibleRowCount";
  for (const QByteArray& name : names)
    EXPECT_TRUE(IsPublishedProp(&grid, QString::fromLatin1(name))) << name.constData();
  // Both are published but have no setter.
  for (const char* readOnly : {"VisibleColCount", "VisibleRowCount"}) {
    const std::optional<TPropInfo> info = GetPropInfo(&grid, QString::fromLatin1(readOnly));
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->Writable()) << readOnly;
  }
}

TEST(DrawGridPublished, FormNamingEveryPropertyAndEventIsReadAndWrittenBack) {
  auto form = Load(FormText(AllLines()));
  TDrawGridEh* grid = GridOf(form.get());
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->GetDragMode(), dmAutomatic);
  EXPECT_EQ(grid->GetDragKind(), dkDock);
  EXPECT_EQ(grid->GetDragCursor(), crHandPoint);
  EXPECT_EQ(grid->GetConstraints()->GetMinWidth(), 150);
  EXPECT_EQ(grid->GetConstraints()->GetMaxHeight(), 400);
  EXPECT_EQ(grid->GetPopupMenu(), form->FindComponent(QStringLiteral("Menu1")));
  EXPECT_TRUE(grid->OnStartDock);
  EXPECT_TRUE(grid->OnEndDock);

  // The written text, its Grid1 lines, every expected line and Load go to the support check, which
  // compares them with what was read.
  const QByteArray written = WriteComponentText(form.get());
  ExpectWrittenBackAsRead(written, WrittenGridLines(written), AllLines(), Load);
}

TEST(DrawGridPublished, DefaultsOfTheDragSetAreNotWritten) {
  auto form = Load(FormText({}));
  TDrawGridEh* grid = GridOf(form.get());
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->GetDragMode(), dmManual);
  EXPECT_EQ(grid->GetDragKind(), dkDrag);
  EXPECT_EQ(grid->GetDragCursor(), crDrag);
  const QByteArray written = WriteComponentText(form.get());
  // The search runs over the whole written text, so any occurrence of these words fails. With an
  // empty grid section, the default drag settings, empty constraints and unset dock events must
  // all be left out.
  for (const char* left : {"Drag", "Constraints", "Dock"}) EXPECT_FALSE(written.contains(left)) << written.constData();
}

// The drag events of the form fire through the platform's drag; the dock events stay silent.
TEST(DrawGridPublished, DragEventsReachTheirHandlersAndDockEventsNeverFire) {
  auto form = Load(FormText(AllLines()));
  TDrawGridEh* grid = GridOf(form.get());
  ASSERT_NE(grid, nullptr);
  String dragged;
  // The runner takes the place of the platform's drag loop: it keeps the text the start handler
  // put in the drag and returns a default TDragResult. It is cleared right after, so later drags
  // are not caught by it.
  SetDragRunner([&](TDragObject& drag) {
    dragged = drag.GetAsText();
    return TDragResult{};
  });
  grid->BeginDrag(true);
  SetDragRunner(nullptr);
  EXPECT_EQ(dragged, QStringLiteral("d")) << "the start handler filled the drag";
  // A drag object without a source control is enough for DragOver and DragDrop, which are called
  // directly.
  TDragObject other(static_cast<TControl*>(nullptr));
  // Starts true, so only the handler can turn it false.
  bool accept = true;
  grid->DragOver(&other, 1, 2, dsDragMove, accept);
  EXPECT_FALSE(accept) << "the handler refused";
  grid->DragDrop(&other, 3, 4);
  // No dock entry appears, though both dock handlers are set and DragKind is dkDock.
  EXPECT_EQ(form->Calls,
            (QStringList{"StartDrag", "EndDrag nowhere", "DragOver", "DragDrop 3 4"}));
}

// Worked cases: Width 100 is raised to MinWidth 150 and Height 900 is cut to MaxHeight 400,
// whether the limits come before or after the size. A size of 200 x 300 lies inside the limits and
// is kept.
TEST(DrawGridPublished, SizeLimitsHoldTheGridsSize) {
  struct TCase {
    const char* Name;
    QList<QByteArray> Lines;
    int Width, Height;
  } cases[] = {
      {"limits after the size", {"Width = 100", "Height = 900", "Constraints.MinWidth = 150", "Constraints.MaxHeight = 400"},
       150, 400},
      {"limits before the size", {"Constraints.MinWidth = 150", "Constraints.MaxHeight = 400", "Width = 100", "Height = 900"},
       150, 400},
      {"size inside", {"Width = 200", "Height = 300", "Constraints.MinWidth = 150", "Constraints.MaxHeight = 400"}, 200,
       300},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto form = Load(FormText(c.Lines));
    TDrawGridEh* grid = GridOf(form.get());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetWidth(), c.Width);
    EXPECT_EQ(grid->GetHeight(), c.Height);
    // A later SetBounds is held too: 10 x 10000 becomes 150 x 400 in every case.
    grid->SetBounds(0, 0, 10, 10000);
    EXPECT_EQ(grid->GetWidth(), 150);
    EXPECT_EQ(grid->GetHeight(), 400);
  }
}

#include "DrawGridPublishedTest.moc"
