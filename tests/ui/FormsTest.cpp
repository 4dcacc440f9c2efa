// A form built from a text resource with its controls wired, modal loops ended by buttons,
// dialogs answered by the test, hints and the clipboard formats.
#include "ui/Forms.h"

#include "EventLoopTestSupport.h"
#include "classes/ClassRegistry.h"
#include "system/Codec1251.h"
#include "system/ScopeGuard.h"
#include "ui/Buttons.h"
#include "ui/Clipboard.h"
#include "ui/ComCtrls.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QImage>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>

// A form class with published handlers, as the program's windows have.
class TSampleTestForm : public TForm {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TSampleTestForm(TComponent* aOwner) : TForm(aOwner) {}
  std::vector<String> Log;
  Q_INVOKABLE void FormCreate(TObject*) { Log.push_back("create"); }
  Q_INVOKABLE void FormShow(TObject*) { Log.push_back("show"); }
  Q_INVOKABLE void BitBtn1Click(TObject* sender) { Log.push_back("click " + static_cast<TComponent*>(sender)->GetName()); }
  Q_INVOKABLE void Edit1KeyPress(TObject*, Char& key) {
    if (key == '-') key = QChar(0);
  }
};

namespace {

const char* kForm = R"(object SampleTestForm: TSampleTestForm
  Left = 100
  Top = 80
  Caption = 'Станция'
  ClientHeight = 200
  ClientWidth = 320
  Color = clBtnFace
  Font.Charset = RUSSIAN_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Visible = True
  OnCreate = FormCreate
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 320
    Height = 41
    Align = alTop
    Caption = 'Панель'
    TabOrder = 0
    object BitBtn1: TBitBtn
      Left = 8
      Top = 8
      Width = 100
      Height = 25
      Caption = 'Записать'
      Font.Color = clRed
      ParentFont = False
      TabOrder = 0
      OnClick = BitBtn1Click
    end
  end
  object Edit1: TEdit
    Left = 8
    Top = 50
    Width = 121
    Height = 21
    TabOrder = 1
    Text = 'текст'
    OnKeyPress = Edit1KeyPress
  end
  object StatusBar1: TStatusBar
    Left = 0
    Top = 181
    Width = 320
    Height = 19
    Panels = <
      item
        Width = 150
      end
      item
        Text = 'Связь'
        Width = 50
      end>
  end
  object RadioGroup1: TRadioGroup
    Left = 150
    Top = 50
    Width = 150
    Height = 80
    Caption = 'Режим'
    ItemIndex = 1
    Items.Strings = (
      'Один'
      'Ведущий'
      'Ведомый')
    TabOrder = 2
  end
  object Timer1: TTimer
    Enabled = False
    Interval = 200
    Left = 8
    Top = 100
  end
end
)";

struct FormsFixture : ::testing::Test {
  void SetUp() override {
    InitializeForms();
    RegisterClass<TSampleTestForm>();
  }
};

using ControlsFormResource = FormsFixture;

TEST_F(ControlsFormResource, BuildsControlsWiresEventsAndShowsTheVisibleForm) {
  auto* f = new TSampleTestForm(nullptr);
  f->LoadFromText(kForm, "SampleTestForm");
  EXPECT_EQ(f->Log, (std::vector<String>{"create", "show"}));
  EXPECT_TRUE(f->GetVisible());
  EXPECT_EQ(f->GetCaption(), "Станция");
  EXPECT_EQ(f->GetClientWidth(), 320);

  auto* panel = dynamic_cast<TPanel*>(f->FindComponent("Panel1"));
  auto* btn = dynamic_cast<TBitBtn*>(f->FindComponent("BitBtn1"));
  auto* edit = dynamic_cast<TEdit*>(f->FindComponent("Edit1"));
  auto* bar = dynamic_cast<TStatusBar*>(f->FindComponent("StatusBar1"));
  auto* group = dynamic_cast<TRadioGroup*>(f->FindComponent("RadioGroup1"));
  auto* timer = dynamic_cast<TTimer*>(f->FindComponent("Timer1"));
  ASSERT_TRUE(panel && btn && edit && bar && group && timer);
  EXPECT_EQ(btn->GetParent(), panel);
  EXPECT_EQ(panel->GetParent(), f);
  EXPECT_EQ(btn->GetFont()->GetColor(), clRed);
  EXPECT_EQ(edit->GetFont()->GetCharset(), RUSSIAN_CHARSET);  // parent font
  EXPECT_EQ(edit->GetText(), "текст");
  ASSERT_EQ(bar->GetPanels()->GetCount(), 2);
  EXPECT_EQ(bar->GetPanels()->GetItem(1)->GetText(), "Связь");
  EXPECT_EQ(bar->GetPanels()->GetItem(0)->GetWidth(), 150);
  EXPECT_EQ(bar->GetAlign(), alBottom);
  EXPECT_EQ(group->ButtonCount(), 3);
  EXPECT_EQ(group->GetItemIndex(), 1);
  EXPECT_TRUE(group->GetButton(1)->GetChecked());
  EXPECT_FALSE(timer->GetEnabled());
  EXPECT_EQ(timer->GetInterval(), 200);
  // Aligned to the top of the form's client area.
  EXPECT_EQ(panel->GetBoundsRect(), Rect(0, 0, 320, 41));

  btn->Click();
  EXPECT_EQ(f->Log.back(), "click BitBtn1");
  ASSERT_TRUE(edit->OnKeyPress);
  Char k('-');
  edit->OnKeyPress(edit, k);
  EXPECT_EQ(k, QChar(0));
  delete f;
}

TEST_F(ControlsFormResource, UnknownClassNamesTheResourceAndNothingIsLeftHalfBuilt) {
  auto* f = new TSampleTestForm(nullptr);
  QByteArray bad = "object SampleTestForm: TSampleTestForm\n  object X: TNoSuchControl\n  end\nend\n";
  EXPECT_THROW(f->LoadFromText(bad, "bad.dfm"), Exception);
  EXPECT_FALSE(f->GetVisible());
  delete f;
}

using ModalForms = FormsFixture;

// Panels 130 pixels wide, one for each alignment given, in that order.
void AddPanelsAligned(TStatusBar* bar, std::initializer_list<TAlignment> alignments) {
  for (TAlignment a : alignments) {
    TStatusPanel* p = bar->GetPanels()->Add();
    p->SetWidth(130);
    p->SetAlignment(a);
  }
}

// What a status bar still has to repaint once its queued look at changed panels has run (the
// repaint is a posted update after it).
QRegion StatusBarPendingOnceChecked(TStatusBar* bar) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  QRegion r;
  bar->BackingImage(r);
  return r;
}

// The status bar's pixels after a repaint of the whole bar, to compare partial repaints with.
QImage StatusBarWhollyRepainted(TStatusBar* bar) {
  bar->Invalidate();
  DrainPostedEvents();
  QRegion pending;
  return bar->BackingImage(pending).copy();
}

// A status bar whose panel gets a new text repaints that panel alone, once the event loop runs,
// and what it paints there is what a repaint of the whole bar would show. A text put in and
// taken away again before the loop runs (the operation under way around a request) repaints
// nothing; a paint that reached only part of a panel does not count as showing its text.
TEST_F(FormsFixture, StatusPanelRepaintsOnlyAPanelShowingOtherThanItsPixels) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 100);
  auto* bar = new TStatusBar(&form);
  bar->SetParent(&form);
  for (int width : {80, 120, 60}) bar->GetPanels()->Add()->SetWidth(width);
  TStatusPanel* counter = bar->GetPanels()->GetItem(1);
  bar->GetPanels()->GetItem(2)->SetText(QStringLiteral("kept"));
  form.Show();
  DrainPostedEvents();
  QRegion pending;
  bar->BackingImage(pending);
  auto centre = [&](int panel) {
    const TRect r = bar->PanelRect(panel);
    return QPoint((r.Left + r.Right) / 2 + bar->NonClientLeft(), (r.Top + r.Bottom) / 2 + bar->NonClientTop());
  };
  auto pendingOnceChecked = [&] { return StatusBarPendingOnceChecked(bar); };
  auto wholeBarRepainted = [&] { return StatusBarWhollyRepainted(bar); };

  // A new text in the same look repaints where the texts stand: the start of the panel's text.
  auto textStart = [&](int panel) {
    const TRect r = bar->PanelRect(panel);
    return QPoint(r.Left + 6 + bar->NonClientLeft(), (r.Top + r.Bottom) / 2 + bar->NonClientTop());
  };
  counter->SetText(QStringLiteral("Цикл: 12"));
  pending = pendingOnceChecked();
  EXPECT_TRUE(pending.contains(textStart(1)));
  EXPECT_FALSE(pending.contains(centre(0)));
  EXPECT_FALSE(pending.contains(centre(2)));

  // Painted as it would be after the whole bar was invalidated.
  wholeBarRepainted();
  counter->SetText(QStringLiteral("Цикл: 13"));
  DrainPostedEvents();
  const QImage panelOnly = bar->BackingImage(pending).copy();
  EXPECT_EQ(panelOnly, wholeBarRepainted());

  // Out and back before the loop runs: the pixels already show it.
  counter->SetText(QStringLiteral("Чтение ОЗУ"));
  counter->SetText(QStringLiteral("Цикл: 13"));
  EXPECT_TRUE(pendingOnceChecked().isEmpty());
  // Back to the text of the last paint after a change to the look: the look repaints it.
  counter->SetAlignment(taRightJustify);
  counter->SetText(QStringLiteral("Чтение ОЗУ"));
  counter->SetText(QStringLiteral("Цикл: 13"));
  EXPECT_TRUE(pendingOnceChecked().contains(centre(1)));
  wholeBarRepainted();

  // A paint of the left half alone comes before the check: the check still repaints the panel.
  counter->SetText(QStringLiteral("Цикл: 14 — связь есть"));
  const TRect whole = bar->PanelRect(1);
  const TRect leftHalf = Rect(whole.Left, whole.Top, (whole.Left + whole.Right) / 2, whole.Bottom);
  bar->InvalidateRect(&leftHalf, false);
  bar->Update();
  DrainPostedEvents();
  const QImage afterHalf = bar->BackingImage(pending).copy();
  EXPECT_EQ(afterHalf, wholeBarRepainted());
}

// A new text in a panel repaints where the old and the new text stand, not the panel's bevel nor
// the size grip over the last panel; the pixels are those of a repaint of the whole bar, for
// each alignment, longer and shorter texts, an empty one and one cut with an ellipsis.
TEST_F(FormsFixture, StatusPanelTextChangeRepaintsTheTextsAlone) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 420, 100);
  auto* bar = new TStatusBar(&form);
  bar->SetParent(&form);
  // The last panel, under the grip, holds its text on the left as the program's counter does.
  AddPanelsAligned(bar, {taRightJustify, taCenter, taLeftJustify});
  form.Show();
  DrainPostedEvents();
  QRegion pending;
  auto pendingOnceChecked = [&] { return StatusBarPendingOnceChecked(bar); };
  auto wholeBarRepainted = [&] { return StatusBarWhollyRepainted(bar); };
  auto toWidget = [&](const TRect& r) {
    return QRect(r.Left + bar->NonClientLeft(), r.Top + bar->NonClientTop(), r.Right - r.Left, r.Bottom - r.Top);
  };
  const TRect client = bar->GetClientRect();
  const QRect grip = toWidget(Rect(client.Right - 14, client.Bottom - 14, client.Right, client.Bottom));
  const String texts[] = {QStringLiteral("Цикл: 9"), QStringLiteral("Цикл: 10"), QStringLiteral("Цикл: 1000 Ok"),
                          QString(), QStringLiteral("Чтение ОЗУ"),
                          QStringLiteral("Нет связи со станцией по COM9, Link lost"), QStringLiteral("Цикл: 11")};
  for (int panel = 0; panel < 3; ++panel) {
    SCOPED_TRACE(panel);
    TStatusPanel* p = bar->GetPanels()->GetItem(panel);
    const TRect whole = bar->PanelRect(panel);
    const QRect bevelTop = toWidget(Rect(whole.Left, whole.Top, whole.Right - 16, whole.Top + 1));
    const QRect bevelBottom = toWidget(Rect(whole.Left, whole.Bottom - 1, whole.Right - 16, whole.Bottom));
    p->SetText(texts[0]);
    wholeBarRepainted();
    // Every other text is checked against a whole repaint: the one between comes after a paint of
    // the texts alone, which must leave the panel as known as a whole paint does.
    for (size_t i = 1; i < std::size(texts); ++i) {
      SCOPED_TRACE(texts[i].toStdString());
      p->SetText(texts[i]);
      const QRegion repainted = pendingOnceChecked();
      EXPECT_FALSE(repainted.isEmpty());
      // A text cut with an ellipsis takes its whole box, which reaches under the grip: so does
      // the repaint of that text and of the one after it.
      if (i != 5 && i != 6) EXPECT_FALSE(repainted.intersects(grip));
      EXPECT_FALSE(repainted.intersects(bevelTop));
      EXPECT_FALSE(repainted.intersects(bevelBottom));
      // Reading the region took it: it is asked for again and painted.
      for (const QRect& q : repainted) {
        const TRect r = Rect(q.left() - bar->NonClientLeft(), q.top() - bar->NonClientTop(),
                             q.right() + 1 - bar->NonClientLeft(), q.bottom() + 1 - bar->NonClientTop());
        bar->InvalidateRect(&r, false);
      }
      DrainPostedEvents();
      if (i % 2 == 1) continue;
      const QImage textsOnly = bar->BackingImage(pending).copy();
      EXPECT_EQ(textsOnly, wholeBarRepainted());
    }
  }
}

// A panel's text lands on the pixels DrawText gives it with the bar's flags, whether its width
// was just measured or kept from an earlier paint: each alignment, a text too long for its panel
// (cut with an ellipsis), one with a line break, and the same texts again after the font grew.
TEST_F(FormsFixture, StatusPanelTextLandsWhereDrawTextPutsIt) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 420, 100);
  auto* bar = new TStatusBar(&form);
  bar->SetParent(&form);
  bar->SetSizeGrip(false);  // the grip would cover the last panel's right end
  AddPanelsAligned(bar, {taLeftJustify, taCenter, taRightJustify});
  form.Show();
  DrainPostedEvents();
  const String texts[] = {QStringLiteral("Чтение RAM"), QStringLiteral("Цикл: 12"),
                          QStringLiteral("Нет связи со станцией по COM9, Link lost"), QStringLiteral("Две\nстроки"),
                          QString()};
  auto expectAsDrawText = [&] {
    QRegion pending;
    const QImage shown = bar->BackingImage(pending).convertToFormat(QImage::Format_RGB32);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const TStatusPanel* p = bar->GetPanels()->GetItem(i);
      TRect inner = bar->PanelRect(i);
      InflateRect(inner, -1, -1);
      TRect box = Rect(inner.Left + 2, inner.Top, inner.Right - 2, inner.Bottom);
      TBitmap reference(bar->GetWidth(), bar->GetHeight());
      TCanvas* c = reference.GetCanvas();
      c->FillRectColor(Rect(0, 0, bar->GetWidth(), bar->GetHeight()), bar->GetColor());
      c->GetFont()->Assign(bar->GetFont());
      c->GetBrush()->SetStyle(bsClear);
      const UINT align = p->GetAlignment() == taCenter ? DT_CENTER : p->GetAlignment() == taRightJustify ? DT_RIGHT : DT_LEFT;
      TRect r = box;
      c->DrawText(p->GetText(), r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | align);
      const QRect q(box.Left, box.Top, box.Right - box.Left, box.Bottom - box.Top);
      EXPECT_EQ(shown.copy(q.translated(bar->NonClientLeft(), bar->NonClientTop())),
                reference.Image().convertToFormat(QImage::Format_RGB32).copy(q));
    }
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    if (round == 1) bar->GetFont()->SetHeight(-16);
    for (const String& text : texts) {
      SCOPED_TRACE(text.toStdString());
      // Twice each: the second paint draws from the kept width.
      for (int again = 0; again < 2; ++again) {
        for (int i = 0; i < 3; ++i) bar->GetPanels()->GetItem(i)->SetText(text);
        bar->Invalidate();
        DrainPostedEvents();
        expectAsDrawText();
      }
    }
  }
}

// The window system may deliver an activation queued before a form was hidden: the hidden form
// runs no activate handler (a window that stops the polling when activated would stop it after
// its exit had restarted it). Shown again, the form is activated again.
// A form's Left and Top are where its frame stands, as the user sees the window: a form placed at
// the screen's corner shows its caption, and a window the user moves reports its frame's place.
TEST_F(FormsFixture, LeftAndTopPlaceTheWindowsFrame) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 100);
  form.Show();
  DrainPostedEvents();
  QWidget* w = form.WidgetIfAllocated();
  ASSERT_TRUE(w);
  const QMargins frame = w->windowHandle() ? w->windowHandle()->frameMargins() : QMargins();
  ASSERT_GT(frame.top(), 0) << "the platform gives windows a frame";
  EXPECT_EQ(w->frameGeometry().topLeft(), QPoint(0, 0));
  EXPECT_EQ(w->size(), QSize(200, 100));
  form.SetBounds(30, 40, 200, 100);
  DrainPostedEvents();
  EXPECT_EQ(w->frameGeometry().topLeft(), QPoint(30, 40));
  // Moved from outside (by the window manager): the form reads its frame's place back.
  w->move(50, 60);
  DrainPostedEvents();
  EXPECT_EQ(form.GetLeft(), 50);
  EXPECT_EQ(form.GetTop(), 60);
  EXPECT_EQ(form.GetWidth(), 200);
}

TEST_F(FormsFixture, AHiddenFormIsNeverActivatedAndIsActivatedAgainWhenShownAgain) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 100);
  std::vector<std::string> events;
  form.OnActivate = [&](TObject*) { events.push_back("activate"); };
  form.OnHide = [&](TObject*) { events.push_back("hide"); };
  auto activate = [&] {
    QEvent e(QEvent::WindowActivate);
    QCoreApplication::sendEvent(form.WidgetIfAllocated(), &e);
  };
  // Not the active window when it is hidden: the activation that follows runs nothing.
  form.Show();
  form.Hide();
  activate();
  DrainPostedEvents();
  EXPECT_EQ(events, (std::vector<std::string>{"hide"}));
  // Activated, hidden, shown again: activated again.
  events.clear();
  form.Show();
  activate();
  form.Hide();
  form.Show();
  activate();
  EXPECT_EQ(events, (std::vector<std::string>{"activate", "hide", "activate"}));
}

TEST_F(ModalForms, ButtonWithModalResultEndsTheLoopAndCloseQueryCanRefuse) {
  TForm f(nullptr);
  auto* ok = new TButton(&f);
  ok->SetParent(&f);
  ok->SetModalResult(mrOk);
  int asked = 0;
  f.OnCloseQuery = [&](TObject*, bool& can) { can = ++asked > 1; };
  QTimer::singleShot(0, [&] {
    ok->Click();  // refused by OnCloseQuery
    QTimer::singleShot(0, [&] { ok->Click(); });
  });
  EXPECT_EQ(f.ShowModal(), mrOk);
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(f.GetVisible());
}

TEST_F(ModalForms, CloseOnAModalFormAnswersCancel) {
  TForm f(nullptr);
  std::vector<String> log;
  f.OnClose = [&](TObject*, TCloseAction& a) {
    log.push_back("close");
    a = caHide;
  };
  QTimer::singleShot(0, [&] { f.Close(); });
  EXPECT_EQ(f.ShowModal(), mrCancel);
  EXPECT_EQ(log, std::vector<String>{"close"});
}

using Dialogs = FormsFixture;

TEST_F(Dialogs, BoxesReturnTheQueuedAnswersAndRecordWhatTheyAsked) {
  TDialogAnswerQueue q;
  q.Push(IDYES);
  q.Push(mrCancel);
  q.Push(mrOk, "1234");
  q.Push(mrCancel);
  EXPECT_EQ(MessageBox(nullptr, "Записать блок?", "Предупреждение", MB_YESNO | MB_ICONQUESTION), IDYES);
  EXPECT_EQ(MessageDlg("Удалить?", mtConfirmation, mbOKCancel, 0), mrCancel);
  EXPECT_EQ(InputBox("Доступ", "Введите код", ""), "1234");
  EXPECT_EQ(InputBox("Доступ", "Введите код", "0"), "0");
  ASSERT_EQ(q.Requests.size(), 4u);
  EXPECT_EQ(q.Requests[0].Kind, "MessageBox");
  EXPECT_EQ(q.Requests[0].Caption, "Предупреждение");
  EXPECT_EQ(q.Requests[0].Flags, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(q.Requests[1].Caption, "Подтверждение");
  EXPECT_EQ(q.Requests[1].Buttons, mbOKCancel);
  EXPECT_EQ(q.Requests[2].Text, "Введите код");
  EXPECT_THROW(ShowMessage("no answer queued"), EInvalidOperation);
}

TEST_F(Dialogs, HandleExceptionShowsTheMessageWithAFullStopAndIgnoresAbort) {
  TDialogAnswerQueue q;
  q.Push(IDOK);
  Application->SetTitle("Станция");
  Application->HandleException(nullptr, EConvertError("Неверное число"));
  Application->HandleException(nullptr, EAbort());
  ASSERT_EQ(q.Requests.size(), 1u);
  EXPECT_EQ(q.Requests[0].Text, "Неверное число.");
  EXPECT_EQ(q.Requests[0].Caption, "Станция");
  EXPECT_EQ(q.Requests[0].Flags, MB_OK | MB_ICONSTOP);
}

// An installed log hears every box as it is asked, the exception box and the input boxes' prompts
// aside: message boxes, dialogs and messages alike.
TEST_F(Dialogs, EveryMessageBoxReachesTheInstalledLog) {
  std::vector<std::pair<String, String>> logged;
  SetMessageBoxLog([&logged](const String& caption, const String& text) { logged.emplace_back(caption, text); });
  auto uninstall = Finally([] { SetMessageBoxLog({}); });
  EXPECT_TRUE(HasMessageBoxLog());
  TDialogAnswerQueue q;
  for (int i = 0; i < 4; ++i) q.Push(mrOk);
  q.Push(mrOk, "x");
  Application->SetTitle("Станция");
  MessageBox(nullptr, "Текст", "Ошибка", MB_OK);
  MessageDlg("Удалить?", mtConfirmation, mbOKCancel, 0);
  ShowMessage("Готово");
  Application->HandleException(nullptr, EConvertError("Неверное число"));
  InputBox("Доступ", "Введите код", "");
  const std::vector<std::pair<String, String>> expected = {{"Ошибка", "Текст"},
                                                           {"Подтверждение", "Удалить?"},
                                                           {"Станция", "Готово"},
                                                           {"Станция", "Неверное число."}};
  EXPECT_EQ(logged, expected);
}

using Hints = FormsFixture;

// A control that changes its hint when asked, as the grids do.
class THintingControl : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  int Asked = 0;

protected:
  void CMHintShow(TCMHintShow& m) override {
    ++Asked;
    auto* info = reinterpret_cast<THintInfo*>(m.LParam);
    info->HintStr = QString("ячейка %1").arg(info->CursorPos.X);
    info->HideTimeout = 1234;
  }
};

TEST_F(Hints, ControlsFillTheHintInformationAndHiddenHintsAskNothing) {
  TForm f(nullptr);
  auto* c = new THintingControl(&f);
  c->SetParent(&f);
  c->SetHint("подсказка");
  c->SetShowHint(true);
  EXPECT_TRUE(Application->ActivateHintFor(c, Point(7, 3)));
  EXPECT_EQ(Application->LastHintInfo().HintStr, "ячейка 7");
  EXPECT_EQ(Application->LastHintInfo().HideTimeout, 1234);
  EXPECT_EQ(Application->LastHintInfo().HintControl, c);
  Application->CancelHint();
  c->SetShowHint(false);
  EXPECT_FALSE(Application->ActivateHintFor(c, Point(7, 3)));
  EXPECT_EQ(c->Asked, 1);
}

// A control with a hint in its right half only, each half its own cursor rectangle.
class THalfHintControl : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  std::vector<int> AskedAt;

protected:
  void CMHintShow(TCMHintShow& m) override {
    auto* info = reinterpret_cast<THintInfo*>(m.LParam);
    AskedAt.push_back(info->CursorPos.X);
    const bool right = info->CursorPos.X >= 50;
    info->CursorRect = right ? Rect(50, 0, 100, 20) : Rect(0, 0, 50, 20);
    info->HintStr = right ? QString("правая") : String();
  }
};

TEST_F(Hints, MovingOnFromAPartWithoutHintAsksAgain) {
  TForm f(nullptr);
  f.SetBounds(10, 10, 200, 100);
  auto* c = new THalfHintControl(&f);
  c->SetParent(&f);
  c->SetBounds(0, 0, 100, 20);
  c->SetShowHint(true);
  f.Show();
  Application->CancelHint();
  // Each step: where the mouse rests and the asks made so far.
  const std::pair<int, std::vector<int>> steps[] = {
      {10, {10}}, {20, {10}}, {60, {10, 60}}, {70, {10, 60}}, {30, {10, 60, 30}}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.first);
    Application->HintMouseMessage(c, Point(step.first, 5));
    EXPECT_TRUE(SpinUntil([&] { return c->AskedAt == step.second; })) << c->AskedAt.size();
  }
  EXPECT_EQ(Application->LastHintInfo().HintStr, String());
  Application->HintMouseMessage(c, Point(80, 5));
  EXPECT_TRUE(SpinUntil([&] { return Application->LastHintInfo().HintStr == "правая"; }));
  Application->CancelHint();
}

TEST_F(Hints, TheMouseLeavingIntoTheHintKeepsIt) {
  TForm f(nullptr);
  f.SetBounds(10, 10, 200, 100);
  auto* c = new THintingControl(&f);
  c->SetParent(&f);
  c->SetBounds(0, 0, 100, 20);
  c->SetShowHint(true);
  f.Show();
  ASSERT_TRUE(Application->ActivateHintFor(c, Point(7, 3)));
  ASSERT_TRUE(Application->HintShowing());
  QWidget* hint = Application->GetHintWindow()->WidgetIfAllocated();
  ASSERT_NE(hint, nullptr);
  // The hint laid over the control takes the mouse from it: the hint stays.
  QCursor::setPos(hint->frameGeometry().center());
  ASSERT_TRUE(SpinUntil([&] { return hint->frameGeometry().contains(QCursor::pos()); }));
  QEvent leaveIntoHint(QEvent::Leave);
  QApplication::sendEvent(c->Widget(), &leaveIntoHint);
  EXPECT_TRUE(Application->HintShowing());
  // Leaving anywhere else takes it away.
  QCursor::setPos(hint->frameGeometry().bottomRight() + QPoint(40, 40));
  ASSERT_TRUE(SpinUntil([&] { return !hint->frameGeometry().contains(QCursor::pos()); }));
  QEvent leaveElsewhere(QEvent::Leave);
  QApplication::sendEvent(c->Widget(), &leaveElsewhere);
  EXPECT_FALSE(Application->HintShowing());
  Application->CancelHint();
}

TEST(ClipboardFormats, TextGoesOutAsUnicodeAndCp1251AndNamedFormatsRoundTrip) {
  InitializeForms();
  const String text = "Ток, А\tНапряжение";
  Clipboard()->SetAsText(text);
  QByteArray ansi = Clipboard()->GetBuffer(CF_TEXT);
  EXPECT_EQ(ansi, StringToCp1251(text) + QByteArray(1, '\0'));
  QByteArray wide = Clipboard()->GetBuffer(CF_UNICODETEXT);
  EXPECT_EQ(wide.size(), (text.size() + 1) * 2);
  EXPECT_EQ(Clipboard()->GetAsText(), text);

  const TClipboardFormat fmt = RegisterClipboardFormat("VCLDBIF");
  EXPECT_GE(fmt, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormat("VCLDBIF"), fmt);
  EXPECT_NE(RegisterClipboardFormat("Csv"), fmt);
  QByteArray blob("\x01\x00\xFF\x10", 4);
  Clipboard()->Open();
  Clipboard()->SetBuffer(fmt, blob);
  Clipboard()->SetAsText("x");
  Clipboard()->Close();
  EXPECT_TRUE(Clipboard()->HasFormat(fmt));
  EXPECT_EQ(Clipboard()->GetBuffer(fmt), blob);
  EXPECT_EQ(Clipboard()->GetAsText(), "x");

  // Only CF_TEXT bytes present: the text is decoded from code page 1251.
  Clipboard()->SetBuffer(CF_TEXT, StringToCp1251("Сообщение") + QByteArray(1, '\0'));
  EXPECT_FALSE(Clipboard()->HasFormat(fmt));
  EXPECT_EQ(Clipboard()->GetAsText(), "Сообщение");
  EXPECT_EQ(Clipboard()->GetBuffer(CF_UNICODETEXT).size(), (9 + 1) * 2);
}

}  // namespace

#include "FormsTest.moc"

TEST_F(FormsFixture, ScalingAFormScalesItsControlsEdgesAndOwnFonts) {
  TForm form(nullptr);
  form.SetClientWidth(200);
  form.SetClientHeight(100);
  form.GetFont()->SetSize(8);
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  panel->SetBounds(10, 10, 33, 20);
  auto* inner = new TPanel(&form);
  inner->SetParent(panel);
  inner->SetBounds(1, 1, 33, 15);
  auto* own = new TLabel(&form);
  own->SetParent(&form);
  own->SetBounds(43, 10, 33, 13);
  own->GetFont()->SetSize(10);
  form.ScaleBy(3, 2);
  EXPECT_EQ(form.GetFont()->GetSize(), 12);
  EXPECT_EQ(form.GetClientWidth(), 300);
  EXPECT_EQ(form.GetClientHeight(), 150);
  EXPECT_EQ(panel->GetBoundsRect(), Rect(15, 15, 65, 45)) << "edges scale (rounded): 10..43 becomes 15..65";
  EXPECT_EQ(own->GetLeft(), 65) << "the neighbour still touches";
  EXPECT_EQ(inner->GetBoundsRect(), Rect(2, 2, 51, 24));
  EXPECT_EQ(own->GetFont()->GetSize(), 15) << "a font of its own scales";
  EXPECT_EQ(panel->GetFont()->GetSize(), 12) << "a parent's font is followed";
}
