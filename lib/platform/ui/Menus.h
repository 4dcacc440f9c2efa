// Menus: TMenuItem trees and TPopupMenu, shown with a Qt menu. The item tree is the
// component library's model; the Qt menu is built fresh each time the menu pops up.
#pragma once

#include "ui/EventAccessors.h"

#include <functional>
#include <vector>

#include "classes/Component.h"
#include "system/Keys.h"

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
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  String GetCaption() const { return caption_; }
  void SetCaption(const String& v) { caption_ = v; }
  bool GetChecked() const { return checked_; }
  void SetChecked(bool v);
  bool GetEnabled() const { return enabled_; }
  void SetEnabled(bool v) { enabled_ = v; }
  bool GetVisible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  int GetShortCut() const { return shortCut_; }
  void SetShortCut(int v) { shortCut_ = TShortCut(v); }
  bool GetRadioItem() const { return radioItem_; }
  void SetRadioItem(bool v) { radioItem_ = v; }
  int GetGroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int v) { groupIndex_ = v; }
  int GetImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v) { imageIndex_ = v; }
  bool IsLine() const { return caption_ == "-"; }

  int GetCount() const { return int(items_.size()); }
  int Count() const { return GetCount(); }
  TMenuItem* GetItem(int Index) const { return items_.at(Index); }
  TMenuItem* Items(int Index) const { return GetItem(Index); }
  TMenuItem* GetParentItem() const { return parentItem_; }
  void Add(TMenuItem* Item);
  void Insert(int Index, TMenuItem* Item);
  void Delete(int Index);
  void Remove(TMenuItem* Item);
  void Clear();
  int IndexOf(const TMenuItem* Item) const;
  TMenuItem* Find(const String& ACaption) const;
  /// Runs OnClick (and checks a radio item within its group).
  virtual void Click();

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  TComponent* GetChildParent() override { return this; }

  TNotifyEvent OnClick;

  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnClick)

private:
  String caption_;
  bool checked_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  TShortCut shortCut_ = 0;
  bool radioItem_ = false;
  int groupIndex_ = 0;
  int imageIndex_ = -1;
  TMenuItem* parentItem_ = nullptr;
  std::vector<TMenuItem*> items_;
};

enum TPopupAlignment { paLeft, paRight, paCenter };

class TMenu : public TComponent {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;
  TMenuItem* GetItems() const { return items_; }
  TMenuItem* Items() const { return items_; }
  /// The item whose shortcut is `ShortCut`, searched through the whole tree.
  TMenuItem* FindShortCut(TShortCut ShortCut) const;
  /// Runs the item with that shortcut; true when one ran.
  bool IsShortCut(TShortCut ShortCut);
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  TComponent* GetChildParent() override { return items_; }

private:
  TMenuItem* items_;
};

class TPopupMenu : public TMenu {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TPopupAlignment Alignment READ GetAlignment WRITE SetAlignment)
  Q_CLASSINFO("default:Alignment", "paLeft")
  Q_PROPERTY(bool AutoPopup READ GetAutoPopup WRITE SetAutoPopup)
  Q_CLASSINFO("default:AutoPopup", "True")
  Q_PROPERTY(TNotifyEvent OnPopup READ GetOnPopup WRITE SetOnPopup)
public:
  explicit TPopupMenu(TComponent* AOwner);
  /// Which edge of the menu the point given to Popup is: its left edge (paLeft), its right edge
  /// (paRight) or its middle (paCenter).
  TPopupAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TPopupAlignment v) { alignment_ = v; }
  bool GetAutoPopup() const { return autoPopup_; }
  void SetAutoPopup(bool v) { autoPopup_ = v; }
  TComponent* GetPopupComponent() const { return popupComponent_; }
  void SetPopupComponent(TComponent* v) { popupComponent_ = v; }
  /// Shows the menu at a screen point (placed by Alignment) and runs the chosen item's Click
  /// after it closes.
  virtual void Popup(int X, int Y);
  /// The point of the last Popup.
  TPoint GetPopupPoint() const { return popupPoint_; }
  TNotifyEvent OnPopup;
  PUBLISHED_EVENT_ACCESSORS(TNotifyEvent, OnPopup)

  /// Test hook: when set, Popup asks it for the item to choose instead of showing a menu
  /// (nullptr chooses nothing).
  static std::function<TMenuItem*(TPopupMenu* Menu)> ChooseHook;

private:
  TPopupAlignment alignment_ = paLeft;
  bool autoPopup_ = true;
  TComponent* popupComponent_ = nullptr;
  TPoint popupPoint_;
};

/// The top-left corner of a menu MenuWidth wide shown at (X, Y) with the given alignment.
TPoint AlignedPopupOrigin(TPopupAlignment Alignment, int X, int Y, int MenuWidth);

class TMainMenu : public TMenu {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}
};

/// Removes the '&' accelerator markers ("&&" stays one '&').
String StripHotkey(const String& Text);
