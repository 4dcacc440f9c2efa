// The desktop's input method and window controls: a pre-edit and a composed text become the
// composition messages, the composed characters reach a control's key handling as typed ones
// do (and a native edit's text), ImeMode switches the input method off, and the composition
// window's place answers the input method's question for the cursor.
#include "InputMethodTestSupport.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"
#include "ui/WinApi.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Formats a message parameter as lower-case hex with no prefix, so the character ё (U+0451) is
// logged as "451", which is the form the expected logs below use.
String Hex(WPARAM v) { return QString::number(qulonglong(v), 16); }

// Logs the composition messages and the characters a control is given.
template <class TBase>
class TImeLog : public TBase {
public:
  using TBase::TBase;
  // Each entry names the message kind and, where it has one, its string or character code, in the
  // order the messages reached this control.
  std::vector<String> Log;
  // When set, a composition message that carries a result string is logged and then kept from the
  // base window procedure, so no character messages follow it.
  bool TakeResultItself = false;

protected:
  // Logs first and then passes on, so each log entry comes before anything the base class does
  // with that message; only the early return skips the base.
  void WndProc(TMessage& m) override {
    switch (m.Msg) {
      case WM_IME_STARTCOMPOSITION: Log.push_back("start"); break;
      case WM_IME_ENDCOMPOSITION: Log.push_back("end"); break;
      case WM_IME_COMPOSITION:
        // A message may carry both flags; the result is logged before the pre-edit, and with
        // TakeResultItself set the pre-edit part of that same message is never logged.
        if (m.LParam & GCS_RESULTSTR) {
          Log.push_back("result " + ImmGetCompositionString(this, GCS_RESULTSTR));
          if (TakeResultItself) return;
        }
        if (m.LParam & GCS_COMPSTR) Log.push_back("pre-edit " + ImmGetCompositionString(this, GCS_COMPSTR));
        break;
      // Passed on to the base like every other message; the expected logs show a WM_CHAR with the
      // same code following each of these.
      case WM_IME_CHAR: Log.push_back("ime char " + Hex(m.WParam)); break;
      case WM_CHAR: Log.push_back("char " + Hex(m.WParam)); break;
      default: break;
    }
    TBase::WndProc(m);
  }
};

// A self-painting control that takes characters, as the grid does.
class TTypingControl : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  // Collects every character KeyPress receives, in order.
  String Typed;

protected:
  void KeyPress(Char& key) override { Typed += key; }
  // Answers the dialog-code query as wanting characters and arrows, so this control counts as one
  // that takes characters.
  void WMGetDlgCode(TWMGetDlgCode& m) override { m.Result = DLGC_WANTCHARS | DLGC_WANTARROWS; }
};

struct InputMethodFixture : ::testing::Test {
  // InitializeForms runs before any form is made; each test gets a new 300 by 200 form, and
  // controls owned by it are released with it.
  void SetUp() override {
    InitializeForms();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(10, 10, 300, 200);
  }
  std::unique_ptr<TForm> Form;
};

}  // namespace

TEST_F(InputMethodFixture, PreeditThenComposedTextReachAnEditThroughItsKeyPress) {
  auto* e = new TImeLog<TEdit>(Form.get());
  e->SetParent(Form.get());
  e->SetText(QStringLiteral("a"));
  std::vector<String> pressed;
  e->OnKeyPress = [&](TObject*, Char& k) {
    pressed.push_back(QString(k));
    // The handler changes ё to е only after the log has recorded it, so the log still shows 451
    // while the edit's text gets е.
    if (k == QChar(0x0451)) k = QChar(0x0435);  // ё is written е
  };
  auto* line = dynamic_cast<QLineEdit*>(e->Widget());
  ASSERT_NE(line, nullptr);
  // Puts the cursor after the existing "a", so the composed text is inserted after it.
  line->setCursorPosition(1);
  SendPreedit(e->Widget(), QString::fromUtf8("ё"));
  EXPECT_EQ(e->GetText(), QStringLiteral("a")) << "a pre-edit is not text yet";
  SendPreedit(e->Widget(), QString::fromUtf8("ёж"));
  SendCommit(e->Widget(), QString::fromUtf8("ёж"));
  EXPECT_EQ(e->GetText(), QString::fromUtf8("aеж"));
  EXPECT_EQ(pressed, (std::vector<String>{QString::fromUtf8("ё"), QString::fromUtf8("ж")}));
  // One start at the first pre-edit, then each pre-edit, the result, and for each composed
  // character an ime char followed by a char, then one end.
  EXPECT_EQ(e->Log, (std::vector<String>{"start", QString::fromUtf8("pre-edit ё"), QString::fromUtf8("pre-edit ёж"),
                                         QString::fromUtf8("result ёж"), "ime char 451", "char 451", "ime char 436",
                                         "char 436", "end"}));
}

TEST_F(InputMethodFixture, SelfPaintingControlGetsComposedCharactersAsTyped) {
  auto* c = new TImeLog<TTypingControl>(Form.get());
  c->SetParent(Form.get());
  SendPreedit(c->Widget(), QString::fromUtf8("日"));
  // A pre-edit alone never reaches KeyPress.
  EXPECT_TRUE(c->Typed.isEmpty());
  SendCommit(c->Widget(), QString::fromUtf8("日本"));
  EXPECT_EQ(c->Typed, QString::fromUtf8("日本"));
  // A composed text without a pre-edit is a whole composition too.
  SendCommit(c->Widget(), QStringLiteral("x"));
  EXPECT_EQ(c->Typed, QString::fromUtf8("日本x"));
  // The second commit has no pre-edit, yet it gets its own start and end pair around its result
  // and characters.
  EXPECT_EQ(c->Log, (std::vector<String>{"start", QString::fromUtf8("pre-edit 日"), QString::fromUtf8("result 日本"),
                                         "ime char 65e5", "char 65e5", "ime char 672c", "char 672c", "end", "start",
                                         "result x", "ime char 78", "char 78", "end"}));
}

TEST_F(InputMethodFixture, CancelledCompositionTypesNothing) {
  auto* e = new TImeLog<TEdit>(Form.get());
  e->SetParent(Form.get());
  SendPreedit(e->Widget(), QStringLiteral("ka"));
  // An empty pre-edit cancels the composition: it is logged as an empty pre-edit, then end, and no
  // result arrives, so the text stays empty.
  SendPreedit(e->Widget(), QString());
  EXPECT_EQ(e->GetText(), QString());
  EXPECT_EQ(e->Log, (std::vector<String>{"start", "pre-edit ka", "pre-edit ", "end"}));
}

TEST_F(InputMethodFixture, ControlThatTakesTheComposedTextItselfGetsNoCharacters) {
  auto* e = new TImeLog<TEdit>(Form.get());
  e->SetParent(Form.get());
  e->TakeResultItself = true;
  SendCommit(e->Widget(), QStringLiteral("ab"));
  EXPECT_EQ(e->GetText(), QString());
  // No ime char or char entries appear, because the result message stopped at the log and never
  // reached the base.
  EXPECT_EQ(e->Log, (std::vector<String>{"start", "result ab", "end"}));
}

TEST_F(InputMethodFixture, ImeModeSwitchesTheInputMethodOffForDisableAndClose) {
  struct TCase {
    TImeMode Mode;
    // Whether the input method should be left on for this mode.
    bool On;
  } cases[] = {{imDisable, false}, {imClose, false}, {imDontCare, true}, {imOpen, true}, {imHira, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Mode));
    auto* e = new TEdit(Form.get());
    e->SetParent(Form.get());
    auto* t = new TTypingControl(Form.get());
    t->SetParent(Form.get());
    e->SetImeMode(c.Mode);
    // The self-painting control's handle is made before its mode is set, while the edit's mode is
    // set without that step, so both orders are covered.
    t->HandleNeeded();
    t->SetImeMode(c.Mode);
    for (TWinControl* w : std::initializer_list<TWinControl*>{e, t}) {
      // The widget attribute and the answer to the input method's query must agree.
      EXPECT_EQ(w->Widget()->testAttribute(Qt::WA_InputMethodEnabled), c.On);
      EXPECT_EQ(InputMethodQuery(w->Widget(), Qt::ImEnabled).toBool(), c.On);
    }
    // A commit sent while the input method is off must add nothing.
    SendCommit(e->Widget(), QStringLiteral("z"));
    SendCommit(t->Widget(), QStringLiteral("z"));
    EXPECT_EQ(e->GetText(), c.On ? QStringLiteral("z") : QString());
    EXPECT_EQ(t->Typed, c.On ? QStringLiteral("z") : QString());
    // Both controls are deleted each round, so every mode starts on new ones.
    delete e;
    delete t;
  }
}

TEST_F(InputMethodFixture, InputMethodIsOnOnlyWhereCharactersAreTaken) {
  auto* panel = new TPanel(Form.get());
  panel->SetParent(Form.get());
  auto* memo = new TMemo(Form.get());
  memo->SetParent(Form.get());
  auto* edit = new TEdit(Form.get());
  edit->SetParent(Form.get());
  EXPECT_FALSE(InputMethodQuery(panel->Widget(), Qt::ImEnabled).toBool());
  EXPECT_TRUE(InputMethodQuery(memo->Widget(), Qt::ImEnabled).toBool());
  EXPECT_TRUE(InputMethodQuery(edit->Widget(), Qt::ImEnabled).toBool());
  // A read-only edit keeps its own answer, and ImeMode gives back only what it took.
  edit->SetReadOnly(true);
  // A read-only edit answers off on its own.
  EXPECT_FALSE(InputMethodQuery(edit->Widget(), Qt::ImEnabled).toBool());
  edit->SetReadOnly(false);
  edit->SetImeMode(imDisable);
  edit->SetReadOnly(true);
  edit->SetReadOnly(false);
  // Toggling read-only while imDisable is set must not turn the input method back on.
  EXPECT_FALSE(InputMethodQuery(edit->Widget(), Qt::ImEnabled).toBool()) << "the edit's own switch does not undo ImeMode";
  edit->SetImeMode(imDontCare);
  EXPECT_TRUE(InputMethodQuery(edit->Widget(), Qt::ImEnabled).toBool());
  // Typed text in a memo arrives composed as well.
  SendCommit(memo->Widget(), QString::fromUtf8("щ"));
  EXPECT_EQ(memo->GetText(), QString::fromUtf8("щ"));
}

TEST_F(InputMethodFixture, CompositionWindowAnswersTheCursorRectangle) {
  auto* t = new TTypingControl(Form.get());
  t->SetParent(Form.get());
  t->SetBounds(0, 0, 100, 40);
  // The composition window is given in client coordinates and reported in widget coordinates:
  // Rect(10, 5, 60, 25) becomes a cursor rectangle at (10, 5), 1 wide and 25 − 5 = 20 high, moved
  // by this origin.
  const QPoint origin = t->ClientAreaForBridge().topLeft();
  ASSERT_TRUE(ImmSetCompositionWindow(t, Rect(10, 5, 60, 25)));
  EXPECT_EQ(InputMethodQuery(t->Widget(), Qt::ImCursorRectangle).toRect(), QRect(10, 5, 1, 20).translated(origin));
  // An edit's own cursor is kept inside the window it places.
  auto* e = new TEdit(Form.get());
  e->SetParent(Form.get());
  e->SetBounds(0, 50, 200, 24);
  e->SetText(QStringLiteral("a long text that goes far to the right"));
  dynamic_cast<QLineEdit*>(e->Widget())->setCursorPosition(0);
  const QRect own = InputMethodQuery(e->Widget(), Qt::ImCursorRectangle).toRect();
  ASSERT_TRUE(ImmSetCompositionWindow(e, Rect(own.left() + 30, 2, 150, 20)));
  const QRect kept = InputMethodQuery(e->Widget(), Qt::ImCursorRectangle).toRect();
  // The reported left is the placed left plus the client area's offset within the widget.
  EXPECT_EQ(kept.left(), own.left() + 30 + e->ClientAreaForBridge().left());
  EXPECT_EQ(kept.top(), 2 + e->ClientAreaForBridge().top());
  // An empty rectangle clears the placement.
  ImmSetCompositionWindow(e, TRect());
  EXPECT_EQ(InputMethodQuery(e->Widget(), Qt::ImCursorRectangle).toRect(), own) << "no window placed: the edit's own cursor";
}
