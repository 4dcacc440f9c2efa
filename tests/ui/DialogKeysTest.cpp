// Boxes shown for real (no answer hook) and the keys that reach them: a key held from before
// the box appeared keeps repeating into it, and must not answer a question nobody has read;
// a key pressed while the box is shown answers it as usual.
#include "UiTestSupport.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

struct DialogKeysTest : UiFixture {
  void SetUp() override {
    UiFixture::SetUp();
    FPrevious = GetDialogHook();
    SetDialogHook({});
  }
  void TearDown() override { SetDialogHook(FPrevious); }

  // Runs steps, one a pass of the event loop, on the box once it is shown; each step gets the
  // widget with the box's keyboard focus.
  void OnceShown(std::vector<std::function<void(QWidget*)>> steps) {
    FSteps = std::move(steps);
    FNext = 0;
    Poll();
  }

  // One key event of the given time stamp, as the window system delivers it.
  static void Key(QWidget* to, QEvent::Type type, int key, quint64 time, const QString& text = QString(),
                  bool autoRepeat = false) {
    QKeyEvent e(type, key, Qt::NoModifier, text, autoRepeat);
    e.setTimestamp(time);
    QCoreApplication::sendEvent(to, &e);
  }
  // A held key's repeats as X11 sends them: a release and a press with one time stamp each.
  static void Repeats(QWidget* to, int key, quint64 from) {
    for (quint64 t = from; t < from + 5 * 33; t += 33) {
      Key(to, QEvent::KeyRelease, key, t);
      Key(to, QEvent::KeyPress, key, t);
    }
  }
  // A key pressed and released while the box is shown.
  static void Stroke(QWidget* to, int key, quint64 time, const QString& text = QString()) {
    Key(to, QEvent::KeyPress, key, time, text);
    Key(to, QEvent::KeyRelease, key, time + 40, text);
  }

  // Whether the box (the modal widget that the steps began with) is still up.
  bool StillShown() const { return QApplication::activeModalWidget() == FBox; }

private:
  void Poll() {
    QTimer::singleShot(10, [this] {
      QWidget* box = QApplication::activeModalWidget();
      if (box == nullptr || !box->isVisible()) {
        Poll();
        return;
      }
      FBox = box;
      QWidget* focus = box->focusWidget() ? box->focusWidget() : box;
      if (FNext < FSteps.size())
        FSteps[FNext++](focus);
      if (FNext < FSteps.size())
        Poll();
    });
  }

  TDialogHook FPrevious;
  std::vector<std::function<void(QWidget*)>> FSteps;
  size_t FNext = 0;
  QWidget* FBox = nullptr;
};

TEST_F(DialogKeysTest, AHeldKeyDoesNotAnswerAQuestionThatAppearsMeanwhile) {
  struct TCase {
    const char* Held;
    int Key;
  };
  for (const TCase& c : {TCase{"Enter", Qt::Key_Return}, TCase{"Escape", Qt::Key_Escape}}) {
    SCOPED_TRACE(c.Held);
    bool shownAfterRepeats = false;
    OnceShown({
        [&](QWidget* focus) { Repeats(focus, c.Key, 1000); },
        // Repeats flagged as such by the window system are dropped too.
        [&](QWidget* focus) { Key(focus, QEvent::KeyPress, c.Key, 1200, QString(), true); },
        [&](QWidget*) { shownAfterRepeats = StillShown(); },
        [&](QWidget* focus) { Key(focus, QEvent::KeyRelease, c.Key, 1300); },
        // The answer the user gives: "Да", the default button, with a fresh Enter.
        [&](QWidget* focus) { Stroke(focus, Qt::Key_Return, 2000); },
    });
    EXPECT_EQ(MessageBox(nullptr, "Вы действительно хотите изменить действующие ТУ?", "Предупреждение",
                         MB_YESNO | MB_ICONWARNING),
              IDYES);
    EXPECT_TRUE(shownAfterRepeats) << "the held key answered the box";
  }
}

TEST_F(DialogKeysTest, AKeyPressedWhileTheBoxIsShownAnswersIt) {
  // Escape takes "Нет", also right after a release of a key the box never saw pressed.
  OnceShown({
      [&](QWidget* focus) { Key(focus, QEvent::KeyRelease, Qt::Key_Return, 500); },
      [&](QWidget* focus) { Stroke(focus, Qt::Key_Escape, 600); },
  });
  EXPECT_EQ(MessageBox(nullptr, "Записать?", "Предупреждение", MB_YESNO | MB_DEFBUTTON1), IDNO);
  // Enter answers one box and, pressed anew (its own time stamp), the next.
  OnceShown({
      [&](QWidget* focus) { Stroke(focus, Qt::Key_Return, 700); },
      [&](QWidget* focus) { Stroke(focus, Qt::Key_Return, 800); },
  });
  EXPECT_EQ(MessageBox(nullptr, "Первый", "Сообщение", MB_OK), IDOK);
  EXPECT_EQ(MessageBox(nullptr, "Второй", "Сообщение", MB_OK), IDOK);
}

TEST_F(DialogKeysTest, TheAccessCodeBoxIsNotConfirmedByAHeldEnter) {
  bool shownAfterRepeats = false;
  OnceShown({
      [&](QWidget* focus) { Repeats(focus, Qt::Key_Return, 3000); },
      [&](QWidget*) { shownAfterRepeats = StillShown(); },
      [&](QWidget* focus) {
        Key(focus, QEvent::KeyRelease, Qt::Key_Return, 3300);
        quint64 t = 4000;
        for (QChar c : QStringLiteral("4729"))
          Stroke(focus, Qt::Key_0 + c.digitValue(), t += 100, QString(c));
      },
      [&](QWidget* focus) { Stroke(focus, Qt::Key_Return, 5000); },
  });
  EXPECT_EQ(InputBox("Ввод пароля", "Введите код уровня доступа", QString(), true), "4729");
  EXPECT_TRUE(shownAfterRepeats) << "the held key confirmed the box";
}

}  // namespace
