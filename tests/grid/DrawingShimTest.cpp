// The window drawing and message routines of the platform shim: rectangles through the canvas
// mapping, an edit's selection through its message, the message-record copies, and the colour a
// palette screen shows for a colour.
#include "grid/base/VeDizVCL.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(DrawingShim, BitmapResourcesByName) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TBitmap mark(3, 2);
  // Saved under the bare name plus ".bmp", which LoadBitmapEh then finds by the bare name.
  mark.SaveToFile(dir.path() + QStringLiteral("/SHIMMARK.bmp"));
  AddGraphicResourceFolder(dir.path() + QStringLiteral("/"));
  std::unique_ptr<TBitmap> found = LoadBitmapEh(QStringLiteral("SHIMMARK"));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetWidth(), 3);
  EXPECT_EQ(found->GetHeight(), 2);
  EXPECT_EQ(LoadBitmapEh(QStringLiteral("NOSUCHSHIMMARK")), nullptr);
  TBitmap into;
  EXPECT_FALSE(BitmapLoadFromResourceName(&into, QStringLiteral("NOSUCHSHIMMARK")));
  // A failed load returns false; the later successful one fills the same bitmap, giving it the 3 x
  // 2 size.
  EXPECT_TRUE(BitmapLoadFromResourceName(&into, QStringLiteral("SHIMMARK")));
  EXPECT_EQ(into.GetWidth(), 3);
}

TEST(DrawingShim, LPtoDPFollowsMirroredMapping) {
  TBitmap bmp(100, 50);
  TCanvas* c = bmp.GetCanvas();
  TRect r(10, 5, 30, 15);
  // Without mirroring the mapping is the identity.
  EXPECT_TRUE(WindowsLPtoDP(c, r));
  EXPECT_EQ(r, TRect(10, 5, 30, 15));
  c->SetMirrored(true, 100, 50);
  TRect m(10, 5, 30, 15);
  WindowsLPtoDP(c, m);
  // Mirrored over a width of 100, x maps to 100 - x, so the rectangle comes back with Left 90
  // greater than Right 70.
  EXPECT_EQ(m.Left, 90);
  EXPECT_EQ(m.Right, 70);
}

TEST(DrawingShim, EditSelectionThroughItsMessage) {
  InitializeForms();
  TForm form(nullptr);
  TEdit* edit = new TEdit(&form);
  static_cast<TControl*>(edit)->SetParent(&form);
  edit->SetText("abcdef");
  edit->SetSelStart(2);
  edit->SetSelLength(3);
  int s = -1, e = -1;
  // The end is start plus length: 2 + 3 = 5.
  MessageSendGetSel(edit, s, e);
  EXPECT_EQ(s, 2);
  EXPECT_EQ(e, 5);
}

/// A window that answers a line-reading message: it checks the buffer's size word and writes
/// its line into the buffer, answering with the characters written (or Answer when set).
class TLineWindow : public TWinControl {
public:
  using TWinControl::TWinControl;
  String Line;
  int Answer = -1;
  // The first character of the buffer as the window found it, which the caller sets to the
  // buffer's capacity.
  int SizeWordSeen = 0;

protected:
  void WndProc(TMessage& message) override {
    if (message.Msg != EM_GETLINE) {
      TWinControl::WndProc(message);
      return;
    }
    auto* buffer = reinterpret_cast<char16_t*>(message.LParam);
    SizeWordSeen = buffer[0];
    // Writes no more characters than the size word allows.
    const int n = std::min<int>(int(Line.size()), SizeWordSeen);
    std::copy_n(reinterpret_cast<const char16_t*>(Line.utf16()), n, buffer);
    // Answer lets a case report a count other than what was written.
    message.Result = Answer >= 0 ? Answer : n;
  }
};

TEST(DrawingShim, LineReadingMessageTakesWhatTheAnswerSays) {
  InitializeForms();
  struct TCase {
    const char* What;
    String Line;
    int Answer;
    String Expected;
    LRESULT Result;
  } cases[] = {
      {"the whole line", QStringLiteral("Уставка 12"), -1, QStringLiteral("Уставка 12"), 10},
      {"fewer characters than written", QStringLiteral("abcdef"), 3, QStringLiteral("abc"), 3},
      {"an empty line", String(), -1, String(), 0},
      {"an answer past the buffer reads no further than the buffer", QStringLiteral("ab"), 5000,
       QStringLiteral("ab") + String(4094, QChar(0)), 5000},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TLineWindow w(nullptr);
    w.Line = c.Line;
    w.Answer = c.Answer;
    String text = QStringLiteral("old");
    // The text takes as many characters as the result says, capped at the 4096-character buffer.
    // An answer of 3 after "abcdef" gives "abc", and 5000 after "ab" gives "ab" plus 4094 zero
    // characters.
    EXPECT_EQ(SendGetTextMessage(&w, EM_GETLINE, 0, text), c.Result);
    EXPECT_EQ(w.SizeWordSeen, 4096);
    EXPECT_EQ(text, c.Expected);
  }
}

TEST(DrawingShim, DrawTextTakesTheAskedCharacters) {
  TCanvasRecorder rec;
  TCanvas c;
  c.SetRecorder(&rec);
  TRect r(0, 0, 200, 20);
  // Only the first 3 characters are drawn.
  DrawTextEh(&c, "abcdef", 3, r, 0);
  EXPECT_NE(rec.Joined().indexOf("abc"), -1);
  EXPECT_EQ(rec.Joined().indexOf("abcd"), -1);
}

TEST(DrawingShim, MessageCopiesKeepAllFields) {
  TMessage m(WM_KEYDOWN, VK_F2, 7);
  m.Result = 3;
  // Each of the four conversions must copy all four fields unchanged.
  for (const TMessage& c : {VarToMessage(m), MessageToTMessage(m), MessageToTWMKey(m), UnwrapMessageEh(m)}) {
    EXPECT_EQ(c.Msg, m.Msg);
    EXPECT_EQ(c.WParam, m.WParam);
    EXPECT_EQ(c.LParam, m.LParam);
    EXPECT_EQ(c.Result, m.Result);
  }
}

TEST(DrawingShim, NearestColorOfTheDevice) {
  const struct {
    const char* Name;
    TColor Color;
    int DeviceColors;
    TColor Expected;
  } cases[] = {
      {"true colour shows every colour", TColor(0x123456), -1, TColor(0x123456)},
      {"a system colour is its RGB value", clBtnFace, -1, TColor(ColorToRGB(clBtnFace))},
      {"a basic colour stays on 16 colours", TColor(0xC0C0C0), 16, TColor(0xC0C0C0)},
      {"a dark blue-grey turns navy on 16 colours", TColor(0x702010), 16, TColor(0x800000)},
      {"cream is one of the 256-colour statics", TColor(0xF0FBFF), 256, TColor(0xF0FBFF)},
      {"cream is white on 16 colours", TColor(0xF0FBFF), 16, TColor(0xFFFFFF)},
      {"a light grey is black or white on 2", TColor(0xA0A0A0), 2, TColor(0xFFFFFF)},
      {"a dark grey is black on 2", TColor(0x404040), 2, TColor(0x000000)},
  };
  // DeviceColors of -1 returns the colour's RGB value unchanged. With 16, 256 or 2 colours, a
  // colour outside that set becomes its nearest member: 0x702010 becomes 0x800000 on 16.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(GetNearestColor(c.Color, c.DeviceColors), c.Expected);
  }
}

}  // namespace
