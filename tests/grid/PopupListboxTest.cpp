// Popup list boxes: height snapped to whole rows, incremental search with its pause and length
// limits, hot tracking, the grip message, special entries, external items, wheel scrolling and
// the recent-values list box's own scroll bar.
#include "classes/Strings.h"
#include "grid/base/ToolCtrlsEh.h"
#include "ui/Forms.h"
#include "ui/WinApi.h"

#include <gtest/gtest.h>

namespace {

class TTestListbox : public TPopupListboxEh {
public:
  explicit TTestListbox(TComponent* owner = nullptr) : TPopupListboxEh(owner) {
    SetItemHeight(16);
    TickCount = [this] { return Now; };
  }
  using TPopupListboxEh::DrawItem;
  DWORD Now = 10000;
  void Type(const String& text, DWORD stepMs = 100) {
    for (QChar ch : text) {
      Char k = ch;
      KeyPress(k);
      EXPECT_EQ(k, Char(0)) << "the key is consumed";
      Now += stepMs;
    }
  }
  void Fill(std::initializer_list<const char*> texts) {
    for (const char* t : texts) GetItems()->Add(String(t));
  }
};

// A special entry that records what reached it.
class TRecordingItem : public TPopupListboxItemEh {
public:
  bool Focusable = true, CloseAfter = true;
  int Draws = 0, Downs = 0, Moves = 0;
  TOwnerDrawState LastState;
  bool CanFocus(TPopupListboxEh*, int) override { return Focusable; }
  bool CloseOnExecute(TPopupListboxEh*, int) override { return CloseAfter; }
  void DrawItem(TPopupListboxEh*, int, TRect, TOwnerDrawState state) override {
    ++Draws;
    LastState = state;
  }
  void MouseDown(TPopupListboxEh*, int, TPoint, TMouseButton, TShiftState) override { ++Downs; }
  void MouseMove(TPopupListboxEh*, int, TPoint, TShiftState) override { ++Moves; }
};

}  // namespace

TEST(PopupListbox, HeightSnapsToWholeRowsPlusBorder) {
  TTestListbox box;
  ASSERT_EQ(box.GetBorderSize(), 4);
  struct TCase {
    int Height, Rows, Snapped;
  } cases[] = {{75, 4, 68}, {68, 4, 68}, {5, 1, 20}, {200, 12, 196}};
  for (const TCase& c : cases) {
    box.SetBounds(0, 0, 100, c.Height);
    EXPECT_EQ(box.GetRowCount(), c.Rows) << c.Height;
    EXPECT_EQ(box.GetHeight(), c.Snapped) << c.Height;
  }
  box.SetBounds(0, 0, 3, 68);
  EXPECT_EQ(box.GetWidth(), GetSystemMetrics(SM_CXVSCROLL));
  box.SetRowCount(0);
  EXPECT_EQ(box.GetHeight(), 20);
  box.SetRowCount(7);
  EXPECT_EQ(box.GetHeight(), 7 * 16 + 4);
}

TEST(PopupListbox, IncrementalSearch) {
  TTestListbox box;
  box.Fill({"apple", "Abd", "abc", "banana", "Bx"});
  box.Type("ab");
  EXPECT_EQ(box.GetItemIndex(), 1) << "first item starting with ab, letter case ignored";
  EXPECT_EQ(box.GetSearchText(), String("ab"));

  // A pause of more than two seconds starts a new text.
  box.Now += 2500;
  box.Type("b");
  EXPECT_EQ(box.GetSearchText(), String("b"));
  EXPECT_EQ(box.GetItemIndex(), 3);

  // Backspace and Escape clear the text.
  for (Char k : {Char(8), Char(27)}) {
    box.Type("x");
    Char key = k;
    box.KeyPress(key);
    EXPECT_TRUE(box.GetSearchText().isEmpty());
  }

  // At most 32 characters are kept.
  box.Type(String(40, QChar('z')), 10);
  EXPECT_EQ(box.GetSearchText().length(), 32);
}

TEST(PopupListbox, HoverSelectsAndTracksTheHotItem) {
  TTestListbox box;
  box.Fill({"one", "two", "three"});
  box.SetBounds(0, 0, 100, 68);
  EXPECT_EQ(box.GetHotItemIndex(), -1);
  box.MouseMove(TShiftState(), 10, 20);  // second row
  EXPECT_EQ(box.GetItemIndex(), 1);
  EXPECT_EQ(box.GetHotItemIndex(), 1);
  // The first item hovered is tracked like any other.
  box.MouseMove(TShiftState(), 10, 2);
  EXPECT_EQ(box.GetItemIndex(), 0);
  EXPECT_EQ(box.GetHotItemIndex(), 0);
  // A move with a button held does not hover-select.
  box.MouseMove(TShiftState{ssRight}, 10, 36);
  EXPECT_EQ(box.GetItemIndex(), 0);
  box.InvalidateIndex(-1);  // nothing to repaint, nothing happens
}

TEST(PopupListbox, GripMessageMovesTheGrip) {
  TTestListbox box;
  ASSERT_EQ(box.GetSizeGrip()->GetPosition(), sgpBottomRight);
  box.Perform(WM_USER_SIZEGRIP, sgcpToTop, 0);
  EXPECT_EQ(box.GetSizeGrip()->GetPosition(), sgpTopRight);
  box.Perform(WM_USER_SIZEGRIP, sgcpToLeft, 0);
  EXPECT_EQ(box.GetSizeGrip()->GetPosition(), sgpTopLeft);
}

TEST(PopupListbox, SpecialEntriesDrawAndDecideClosing) {
  TTestListbox box;
  TRecordingItem special;
  box.GetItems()->Add("plain");
  box.GetItems()->AddObject("special", &special);
  box.SetBounds(0, 0, 100, 68);

  // Objects are special entries only when the switch is on.
  EXPECT_EQ(box.SpecialItem(1), nullptr);
  box.SetUseItemObjects(true);
  ASSERT_EQ(box.SpecialItem(1), &special);
  EXPECT_EQ(box.SpecialItem(0), nullptr);

  special.Focusable = false;
  box.DrawItem(1, box.ItemRect(1), TOwnerDrawState{odSelected, odFocused});
  EXPECT_EQ(special.Draws, 1);
  EXPECT_FALSE(special.LastState.Contains(odFocused));
  EXPECT_TRUE(special.LastState.Contains(odSelected));

  EXPECT_FALSE(box.GetMouseDownInside());
  box.MouseDown(mbLeft, TShiftState{ssLeft}, 10, 20);
  EXPECT_EQ(special.Downs, 1);
  EXPECT_TRUE(box.GetMouseDownInside());
  special.CloseAfter = false;
  box.MouseUp(mbLeft, TShiftState(), 10, 20);
  EXPECT_FALSE(box.GetIsCloseListbox());
  special.CloseAfter = true;
  box.MouseUp(mbLeft, TShiftState(), 10, 20);
  EXPECT_TRUE(box.GetIsCloseListbox());
  // A plain item always closes.
  box.MouseUp(mbLeft, TShiftState(), 10, 2);
  EXPECT_TRUE(box.GetIsCloseListbox());

  // The shared base entry closes on execute and can take the focus.
  EXPECT_TRUE(PopupListboxItemEh()->CloseOnExecute(&box, 0));
  EXPECT_TRUE(PopupListboxItemEh()->CanFocus(&box, 0));
}

TEST(PopupListbox, ExternalItemsAreShownAndSearched) {
  TTestListbox box;
  TStringList ext;
  ext.Add("delta");
  ext.Add("echo");
  box.SetExtItems(&ext);
  EXPECT_EQ(box.GetStyle(), lbVirtualOwnerDraw);
  EXPECT_EQ(box.GetCount(), 2);
  String s;
  box.SelfOnGetData(1, s);
  EXPECT_EQ(s, String("echo"));
  box.Type("e");
  EXPECT_EQ(box.GetItemIndex(), 1);
  box.SetExtItems(nullptr);
  EXPECT_EQ(box.GetStyle(), lbOwnerDrawFixed);
}

TEST(PopupListbox, WheelScrollsOneRow) {
  TTestListbox box;
  for (int i = 0; i < 20; ++i) box.GetItems()->Add(QString::number(i));
  box.SetBounds(0, 0, 100, 68);
  box.DoMouseWheelDown(TShiftState(), TPoint());
  EXPECT_EQ(box.GetTopIndex(), 1);
  box.DoMouseWheelUp(TShiftState(), TPoint());
  box.DoMouseWheelUp(TShiftState(), TPoint());
  EXPECT_EQ(box.GetTopIndex(), 0);
}

TEST(PopupListbox, PlacementMovesTheGripToTheSideAwayFromTheHost) {
  TTestListbox box;
  box.SetBounds(0, 0, 120, 100);
  box.Perform(WM_USER_SIZEGRIP, sgcpToTop, 0);
  box.Perform(WM_USER_SIZEGRIP, sgcpToLeft, 0);
  EXPECT_EQ(box.GetSizeGrip()->GetPosition(), sgpTopLeft);
  box.Perform(WM_USER_SIZEGRIP, sgcpToBottom, 0);
  box.Perform(WM_USER_SIZEGRIP, sgcpToRight, 0);
  EXPECT_EQ(box.GetSizeGrip()->GetPosition(), sgpBottomRight);
}

TEST(MRUListbox, ScrollBarOnlyWhenItemsDoNotFit) {
  TMRUListboxEh box(nullptr);
  box.SetItemHeight(16);
  box.SetBounds(0, 0, 120, 5 * 16 + 4);
  box.HandleNeeded();
  for (int i = 0; i < 3; ++i) box.GetItems()->Add(QString::number(i));
  box.UpdateScrollBar();
  EXPECT_FALSE(box.GetScrollBar()->GetVisible());
  EXPECT_TRUE(box.GetSizeGrip()->GetTriangleWindow());

  for (int i = 3; i < 20; ++i) box.GetItems()->Add(QString::number(i));
  box.UpdateScrollBar();
  TScrollBar* bar = box.GetScrollBar();
  EXPECT_TRUE(bar->GetVisible());
  EXPECT_EQ(bar->GetMax(), 19);
  EXPECT_EQ(bar->GetPageSize(), 5);
  // Beside the bar the grip on the right is square and the bar ends above it.
  EXPECT_FALSE(box.GetSizeGrip()->GetTriangleWindow());
  EXPECT_EQ(bar->GetLeft() + bar->GetWidth(), box.GetClientWidth());
  EXPECT_EQ(bar->GetTop() + bar->GetHeight(), box.GetClientHeight() - box.GetSizeGrip()->GetHeight());

  // A grip moved to the top puts the bar below it.
  box.Perform(WM_USER_SIZEGRIP, sgcpToTop, 0);
  box.UpdateScrollBar();
  EXPECT_EQ(bar->GetTop(), box.GetSizeGrip()->GetHeight());

  box.DoMouseWheelDown(TShiftState(), TPoint());
  EXPECT_EQ(bar->GetPosition(), 1);
}

TEST(PopupListbox, PlacedAboveAHostAtTheScreenBottomTheGripGoesToTheTop) {
  InitializeForms();
  TTestListbox box;
  box.SetBounds(0, 0, 120, 10 * 16 + 4);
  TRect work = Screen->MonitorFromRect(Rect(200, 0, 300, 20)).WorkareaRect;
  // A host whose bottom leaves 40 pixels below it: the list opens above, whole.
  TRect low = Rect(work.Left + 200, work.Bottom - 60, work.Left + 300, work.Bottom - 40);
  TPoint at = AlignDropDownWindowRect(low, &box, daLeft);
  EXPECT_EQ(at.Y, low.Top - box.GetHeight());
  EXPECT_EQ(box.GetSizeGrip()->GetPosition(), sgpTopRight);
  // Right-aligned under a host at the top: the grip goes to the bottom left.
  TRect high = Rect(work.Left + 200, work.Top, work.Left + 300, work.Top + 20);
  AlignDropDownWindowRect(high, &box, daRight);
  EXPECT_EQ(box.GetSizeGrip()->GetPosition(), sgpBottomLeft);
}

TEST(PopupListbox, ImagesGoBesideTheTextWhichAloneShowsTheSelection) {
  TComponent owner(nullptr);
  auto* box = new TTestListbox(&owner);
  TImageList images(nullptr);
  images.SetWidth(16);
  images.SetHeight(16);
  box->SetImageList(&images);
  box->Fill({"one", "two"});
  box->SetBounds(0, 0, 120, 68);
  TObject* sender = nullptr;
  int askedFor = -1;
  box->OnGetImageIndex = [&](TObject* itemSender, int itemIndex, int& imageIndex) {
    sender = itemSender;
    askedFor = itemIndex;
    imageIndex = 0;
  };
  TCanvasRecorder rec;
  box->GetCanvas()->SetRecorder(&rec);
  box->DrawItem(1, box->ItemRect(1), TOwnerDrawState{odSelected});
  box->GetCanvas()->SetRecorder(nullptr);
  EXPECT_EQ(sender, &owner);
  EXPECT_EQ(askedFor, 1);
  const String calls = rec.Joined();
  // The image box is image width + 4 wide in the window colour; the text part starts at image
  // width + 5 and alone carries the selection colour.
  const std::vector<String> fills = rec.Filter("FillRect");
  ASSERT_GE(fills.size(), 2u) << calls.toStdString();
  EXPECT_TRUE(fills[0].startsWith("FillRect 0,16,20,32")) << calls.toStdString();
  EXPECT_TRUE(fills[1].startsWith("FillRect 21,16,120,32")) << calls.toStdString();
  EXPECT_NE(fills[0].section(' ', 2), fills[1].section(' ', 2)) << "different colours";
  const std::vector<String> texts = rec.Filter("Text");
  ASSERT_EQ(texts.size(), 1u) << calls.toStdString();
  EXPECT_TRUE(texts[0].startsWith("Text 23,16 \"two\"")) << calls.toStdString();
  EXPECT_TRUE(texts[0].contains("clip=21,16,120,32")) << calls.toStdString();
}

TEST(PopupListbox, CurrentItemIsDrawnFocusedUnlessItsSpecialEntryDeclines) {
  TTestListbox box;
  TRecordingItem special;
  box.GetItems()->Add("plain");
  box.GetItems()->AddObject("special", &special);
  box.SetUseItemObjects(true);
  box.SetBounds(0, 0, 100, 68);
  box.SetItemIndex(0);
  TCanvasRecorder rec;
  box.GetCanvas()->SetRecorder(&rec);
  box.DrawItem(0, box.ItemRect(0), TOwnerDrawState{odSelected});
  EXPECT_EQ(rec.Filter("DrawFocusRect").size(), 1u) << rec.Joined().toStdString();
  rec.Clear();
  box.DrawItem(1, box.ItemRect(1), TOwnerDrawState());
  EXPECT_TRUE(rec.Filter("DrawFocusRect").empty());
  EXPECT_FALSE(special.LastState.Contains(odFocused));
  // The special entry under the selection is told it has the focus unless it declines it.
  box.SetItemIndex(1);
  box.DrawItem(1, box.ItemRect(1), TOwnerDrawState{odSelected});
  EXPECT_TRUE(special.LastState.Contains(odFocused));
  special.Focusable = false;
  box.DrawItem(1, box.ItemRect(1), TOwnerDrawState{odSelected});
  EXPECT_FALSE(special.LastState.Contains(odFocused));
  box.GetCanvas()->SetRecorder(nullptr);
}
