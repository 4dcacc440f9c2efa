// Common controls: the status bar with panels and the month calendar.
#pragma once

#include "classes/Collection.h"
#include "system/DateTime.h"
#include "ui/Controls.h"
#include "ui/EventAccessors.h"

#include <memory>
#include <vector>

class QObject;
class TStatusBar;

enum TStatusPanelStyle { psText, psOwnerDraw };
enum TStatusPanelBevel { pbNone, pbLowered, pbRaised };

class TStatusPanel : public TCollectionItem {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TAlignment Alignment READ GetAlignment WRITE SetAlignment)
  Q_CLASSINFO("default:Alignment", "taLeftJustify")
  Q_PROPERTY(TStatusPanelBevel Bevel READ GetBevel WRITE SetBevel)
  Q_CLASSINFO("default:Bevel", "pbLowered")
  Q_PROPERTY(TStatusPanelStyle Style READ GetStyle WRITE SetStyle)
  Q_CLASSINFO("default:Style", "psText")
  Q_PROPERTY(String Text READ GetText WRITE SetText)
  Q_PROPERTY(int Width READ GetWidth WRITE SetWidth)
  Q_CLASSINFO("default:Width", "50")
public:
  explicit TStatusPanel(TCollection* collection);
  void Assign(TPersistent* source) override;
  TAlignment GetAlignment() const { return FAlignment; }
  void SetAlignment(TAlignment v);
  TStatusPanelBevel GetBevel() const { return FBevel; }
  void SetBevel(TStatusPanelBevel v);
  TStatusPanelStyle GetStyle() const { return FStyle; }
  void SetStyle(TStatusPanelStyle v);
  String GetText() const { return FText; }
  void SetText(const String& v);
  int GetWidth() const { return FWidth; }
  void SetWidth(int v);
  String GetDisplayName() const override;

private:
  TAlignment FAlignment = taLeftJustify;
  TStatusPanelBevel FBevel = pbLowered;
  TStatusPanelStyle FStyle = psText;
  String FText;
  int FWidth = 50;
};

class TStatusPanels : public TCollection {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TStatusPanels(TStatusBar* statusBar);
  TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }
  TStatusPanel* GetItem(int index) const { return static_cast<TStatusPanel*>(TCollection::GetItem(index)); }
  TStatusPanel* Items(int index) const { return GetItem(index); }
  TStatusPanel* operator[](int index) const { return GetItem(index); }

protected:
  void Update(TCollectionItem* item) override;

private:
  TStatusBar* FStatusBar;
};

using TDrawPanelEvent = std::function<void(TStatusBar* statusBar, TStatusPanel* panel, const TRect& rect)>;

class TStatusBar : public TCustomControl {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TStatusPanels* Panels READ GetPanels WRITE SetPanels)
  Q_PROPERTY(bool SimplePanel READ GetSimplePanel WRITE SetSimplePanel)
  Q_CLASSINFO("default:SimplePanel", "False")
  Q_PROPERTY(String SimpleText READ GetSimpleText WRITE SetSimpleText)
  Q_PROPERTY(bool SizeGrip READ GetSizeGrip WRITE SetSizeGrip)
  Q_CLASSINFO("default:SizeGrip", "True")
  Q_PROPERTY(bool UseSystemFont READ GetUseSystemFont WRITE SetUseSystemFont)
  Q_CLASSINFO("default:UseSystemFont", "True")
  Q_PROPERTY(TDrawPanelEvent OnDrawPanel READ GetOnDrawPanel WRITE SetOnDrawPanel)
public:
  explicit TStatusBar(TComponent* aOwner);
  ~TStatusBar() override;
  TStatusPanels* GetPanels() const { return FPanels.get(); }
  void SetPanels(TStatusPanels* v) { FPanels->Assign(v); }
  bool GetSimplePanel() const { return FSimplePanel; }
  void SetSimplePanel(bool v);
  String GetSimpleText() const { return FSimpleText; }
  void SetSimpleText(const String& v);
  bool GetSizeGrip() const { return FSizeGrip; }
  void SetSizeGrip(bool v);
  bool GetUseSystemFont() const { return FUseSystemFont; }
  void SetUseSystemFont(bool v) { FUseSystemFont = v; }
  /// The rectangle of panel Index in client coordinates (the last panel fills the rest).
  TRect PanelRect(int index) const;
  /// A panel's text or look changed: each panel that by the time the event loop runs shows
  /// other than its pixels is repainted.
  void PanelsChanged();
  TDrawPanelEvent OnDrawPanel;
  PUBLISHED_EVENT_ACCESSORS(TDrawPanelEvent, OnDrawPanel)

protected:
  void Paint() override;
  virtual void DrawPanel(TStatusPanel* panel, const TRect& rect);

private:
  // What a panel's pixels show: known after a paint that reached the whole panel, or all that a
  // new text changed of a known panel.
  struct TPaintedPanel {
    bool Known = false;
    String Text;
    TAlignment Alignment = taLeftJustify;
    TStatusPanelBevel Bevel = pbLowered;
    TRect TextReach;  // where the text's pixels may be (empty for no text)
  };
  void RepaintChangedPanels();
  bool ShowsAsPainted(int index) const;
  // The panel's rectangle inside its bevel, short of the size grip.
  TRect PanelInnerRect(int index) const;
  // Where a text drawn in the panel may put pixels: its run and a margin for overhanging glyphs,
  // the whole text box for a text cut with an ellipsis or with line breaks.
  TRect PanelTextReach(int index, const String& text, TAlignment alignment);
  TRect RunReach(const TRect& box, int left, int width) const;
  // When a panel's text alone changed since the paint that showed it: true, and the area whose
  // pixels differ (the old text's reach and the new one's).
  bool TextChangeArea(int index, TRect& area);
  // A panel's text drawn where DrawText would put it; returns the text's reach.
  TRect DrawPanelText(const String& text, const TRect& inner, TAlignment alignment);
  // A text's width in the bar's font; the text stays shaped for its drawing.
  int MeasuredWidth(const String& text);
  int LineHeight() const;

  std::unique_ptr<TStatusPanels> FPanels;
  std::vector<TPaintedPanel> FPainted;
  // The receiver of the posted check of changed panels; a check still queued goes with it.
  std::unique_ptr<QObject> FChangeCheck;
  bool FChangeCheckPosted = false;
  bool FSimplePanel = false;
  String FSimpleText;
  bool FSizeGrip = true;
  bool FUseSystemFont = true;
};

// ---- month calendar ----

constexpr UINT MCHT_TITLE = 0x00010000;
constexpr UINT MCHT_CALENDAR = 0x00020000;
constexpr UINT MCHT_TODAYLINK = 0x00030000;
constexpr UINT MCHT_NEXT = 0x01000000;
constexpr UINT MCHT_PREV = 0x02000000;
constexpr UINT MCHT_NOWHERE = 0x00000000;
constexpr UINT MCHT_TITLEBK = MCHT_TITLE;
constexpr UINT MCHT_TITLEMONTH = MCHT_TITLE | 0x0001;
constexpr UINT MCHT_TITLEYEAR = MCHT_TITLE | 0x0002;
constexpr UINT MCHT_TITLEBTNNEXT = MCHT_TITLE | MCHT_NEXT | 0x0003;
constexpr UINT MCHT_TITLEBTNPREV = MCHT_TITLE | MCHT_PREV | 0x0003;
constexpr UINT MCHT_CALENDARBK = MCHT_CALENDAR;
constexpr UINT MCHT_CALENDARDATE = MCHT_CALENDAR | 0x0001;
constexpr UINT MCHT_CALENDARDATENEXT = MCHT_CALENDARDATE | MCHT_NEXT;
constexpr UINT MCHT_CALENDARDATEPREV = MCHT_CALENDARDATE | MCHT_PREV;
constexpr UINT MCHT_CALENDARDAY = MCHT_CALENDAR | 0x0002;
constexpr UINT MCHT_CALENDARWEEKNUM = MCHT_CALENDAR | 0x0003;

struct TMCHitTestInfo {
  TPoint Pt;
  UINT uHit = MCHT_NOWHERE;
  TDateTime St = 0;
};

class TMonthCalendar : public TWinControl {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TDateTime Date READ GetDate WRITE SetDate)
public:
  explicit TMonthCalendar(TComponent* aOwner);
  TDateTime GetDate() const { return FDate; }
  void SetDate(TDateTime v);
  TDateTime GetMinDate() const { return FMinDate; }
  void SetMinDate(TDateTime v);
  TDateTime GetMaxDate() const { return FMaxDate; }
  void SetMaxDate(TDateTime v);
  /// The smallest size that shows a whole month.
  TRect GetMinimumSize();
  /// What lies under a client point (MCM_HITTEST); a date cell gives its date in `st`.
  UINT HitTest(TMCHitTestInfo& info);
  TNotifyEvent OnChange;

protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void WidgetCreated() override;
  void WMGetDlgCode(TWMGetDlgCode& message) override;

private:
  TDateTime FDate = 0;
  TDateTime FMinDate = 0, FMaxDate = 0;
  bool FSyncing = false;
};
