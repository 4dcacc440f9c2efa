// Menus: TMenuItem trees and TPopupMenu, shown with a Qt menu. The item tree is the
// component library's model; the Qt menu is built fresh each time the menu pops up.
#pragma once

#include "classes/Component.h"
#include "system/Keys.h"
#include "ui/EventAccessors.h"
#include "ui/Messages.h"

#include <functional>
#include <vector>

class TMenuItem;

class TMenuItem : public TComponent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String Caption READ GetCaption WRITE SetCaption)
  Q_PROPERTY(bool Checked READ GetChecked WRITE SetChecked)
  Q_CLASSINFO("default:Checked", "False")
  Q_PROPERTY(bool Enabled READ GetEnabled WRITE SetEnabled)
  Q_CLASSINFO("default:Enabled", "True")
  Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)
  Q_CLASSINFO("default:Visible", "True")
  Q_PROPERTY(int ShortCut READ GetShortCut WRITE SetShortCut)
  Q_CLASSINFO("default:ShortCut", "0")
  Q_PROPERTY(bool RadioItem READ GetRadioItem WRITE SetRadioItem)
  Q_PROPERTY(int GroupIndex READ GetGroupIndex WRITE SetGroupIndex)
  Q_CLASSINFO("default:GroupIndex", "0")
  Q_PROPERTY(int ImageIndex READ GetImageIndex WRITE SetImageIndex)
  Q_CLASSINFO("default:ImageIndex", "-1")
  Q_PROPERTY(TNotifyEvent OnClick READ GetOnClick WRITE SetOnClick)

public:
  explicit TMenuItem(TComponent* aOwner);
  ~TMenuItem() override;

  String GetCaption() const { return FCaption; }
  void SetCaption(const String& v) { FCaption = v; }
  bool GetChecked() const { return FChecked; }
  void SetChecked(bool v);
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool v) { FEnabled = v; }
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool v) { FVisible = v; }
  int GetShortCut() const { return FShortCut; }
  void SetShortCut(int v) { FShortCut = TShortCut(v); }
  bool GetRadioItem() const { return FRadioItem; }
  void SetRadioItem(bool v) { FRadioItem = v; }
  int GetGroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int v) { FGroupIndex = v; }
  int GetImageIndex() const { return FImageIndex; }
  void SetImageIndex(int v) { FImageIndex = v; }
  bool IsLine() const { return FCaption == "-"; }

  int GetCount() const { return int(FItems.size()); }
  TMenuItem* GetItem(int index) const { return FItems.at(index); }
  TMenuItem* Items(int index) const { return GetItem(index); }
  TMenuItem* GetParentItem() const { return FParentItem; }
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  void Delete(int index);
  void Remove(TMenuItem* item);
  void Clear();
  int IndexOf(const TMenuItem* item) const;
  TMenuItem* Find(const String& aCaption) const;
  /// Runs OnClick (and checks a radio item within its group).
  virtual void Click();

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* value) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  TComponent* GetChildParent() override { return this; }

  TNotifyEvent OnClick;

  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnClick)

private:
  String FCaption;
  bool FChecked = false;
  bool FEnabled = true;
  bool FVisible = true;
  TShortCut FShortCut = 0;
  bool FRadioItem = false;
  int FGroupIndex = 0;
  int FImageIndex = -1;
  TMenuItem* FParentItem = nullptr;
  std::vector<TMenuItem*> FItems;
};

enum TPopupAlignment { paLeft, paRight, paCenter };

class TMenu : public TComponent {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TMenu(TComponent* aOwner);
  ~TMenu() override;
  TMenuItem* GetItems() const { return FItems; }
  /// The item whose shortcut is `ShortCut`, searched through the whole tree.
  TMenuItem* FindShortCut(TShortCut shortCut) const;
  /// Runs the item with that shortcut; true when one ran.
  bool IsShortCut(TShortCut shortCut);
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  TComponent* GetChildParent() override { return FItems; }

private:
  TMenuItem* FItems;
};

class TPopupMenu : public TMenu {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TPopupAlignment Alignment READ GetAlignment WRITE SetAlignment)
  Q_CLASSINFO("default:Alignment", "paLeft")
  Q_PROPERTY(bool AutoPopup READ GetAutoPopup WRITE SetAutoPopup)
  Q_CLASSINFO("default:AutoPopup", "True")
  Q_PROPERTY(TNotifyEvent OnPopup READ GetOnPopup WRITE SetOnPopup)
public:
  explicit TPopupMenu(TComponent* aOwner);
  /// Which edge of the menu the point given to Popup is: its left edge (paLeft), its right edge
  /// (paRight) or its middle (paCenter).
  TPopupAlignment GetAlignment() const { return FAlignment; }
  void SetAlignment(TPopupAlignment v) { FAlignment = v; }
  bool GetAutoPopup() const { return FAutoPopup; }
  void SetAutoPopup(bool v) { FAutoPopup = v; }
  TComponent* GetPopupComponent() const { return FPopupComponent; }
  void SetPopupComponent(TComponent* v) { FPopupComponent = v; }
  /// Shows the menu at a screen point (placed by Alignment) and runs the chosen item's Click
  /// after it closes.
  virtual void Popup(int x, int y);
  /// The point of the last Popup.
  TPoint GetPopupPoint() const { return FPopupPoint; }
  TNotifyEvent OnPopup;
  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnPopup)

  /// Test hook: when set, Popup asks it for the item to choose instead of showing a menu
  /// (nullptr chooses nothing).
  static std::function<TMenuItem*(TPopupMenu* menu)> ChooseHook;

private:
  TPopupAlignment FAlignment = paLeft;
  bool FAutoPopup = true;
  TComponent* FPopupComponent = nullptr;
  TPoint FPopupPoint;
};

/// The top-left corner of a menu MenuWidth wide shown at (X, Y) with the given alignment.
TPoint AlignedPopupOrigin(TPopupAlignment alignment, int x, int y, int menuWidth);

class TMainMenu : public TMenu {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TMainMenu(TComponent* aOwner) : TMenu(aOwner) {}
};

/// Removes the '&' accelerator markers ("&&" stays one '&').
String StripHotkey(const String& text);
/// The accelerator character of a caption: the one after a single '&' (empty when none).
String GetHotkey(const String& text);
/// True when CharCode (a character of a key press) is the caption's accelerator, in any case.
bool IsAccel(WORD charCode, const String& caption);
