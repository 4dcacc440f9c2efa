// Small published classes used by the class-library tests and fuzz targets: a form-like
// root, widgets with every kind of published property, a nested font, a collection and a
// panel that parents children. RegisterTestClasses() makes them known by name.
#pragma once

#include <QByteArray>
#include <ostream>
#include <vector>

#include "classes/Collection.h"
#include "classes/Component.h"
#include "classes/Filer.h"
#include "classes/Strings.h"
#include "system/Currency.h"
#include "system/DateTime.h"
#include "system/Set.h"
#include "system/Variant.h"

enum TTestShape { tsCircle, tsSquare, tsTriangle };
enum TTestOption { toBold, toItalic, toUnderline };
using TTestOptions = TSet<TTestOption>;
using TTestCheckEvent = std::function<void(TObject* Sender, int Code, bool& Handled)>;

/// Names of components in the order their Loaded ran (tests clear it).
std::vector<String>& LoadedLog();

class TTestFont : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
public:
  enum TFontPitch { fpDefault, fpVariable, fpFixed };
  Q_ENUM(TFontPitch)
private:
  Q_PROPERTY(TFontPitch Pitch READ GetPitch WRITE SetPitch)
  Q_CLASSINFO("default:Pitch", "fpDefault")
  Q_PROPERTY(String Name READ GetName WRITE SetName)
  Q_CLASSINFO("default:Name", "Tahoma")
  Q_PROPERTY(int Size READ GetSize WRITE SetSize)
  Q_CLASSINFO("default:Size", "8")
  Q_PROPERTY(int Color READ GetColor WRITE SetColor)
  Q_CLASSINFO("default:Color", "0")
  Q_CLASSINFO("idents:Color", "TTestColor")
public:
  TTestFont() = default;
  String GetName() const { return name_; }
  void SetName(const String& v) { name_ = v; }
  int GetSize() const { return size_; }
  void SetSize(int v) { size_ = v; }
  int GetColor() const { return color_; }
  void SetColor(int v) { color_ = v; }
  TFontPitch GetPitch() const { return pitch_; }
  void SetPitch(TFontPitch v) { pitch_ = v; }
  void Assign(TPersistent* Source) override;

private:
  String name_ = QStringLiteral("Tahoma");
  int size_ = 8;
  int color_ = 0;
  TFontPitch pitch_ = fpDefault;
};

class TTestItem : public TCollectionItem {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String Caption READ GetCaption WRITE SetCaption)
  Q_PROPERTY(int Width READ GetWidth WRITE SetWidth)
  Q_CLASSINFO("default:Width", "64")
  Q_PROPERTY(TComponent* Target READ GetTarget WRITE SetTarget)
  Q_PROPERTY(TNotifyEvent OnClick READ GetOnClick WRITE SetOnClick)
public:
  explicit TTestItem(TCollection* Collection) : TCollectionItem(Collection) {}
  TNotifyEvent OnClick;
  TNotifyEvent GetOnClick() const { return OnClick; }
  void SetOnClick(const TNotifyEvent& v) { OnClick = v; }
  TComponent* GetTarget() const { return target_; }
  void SetTarget(TComponent* v) { target_ = v; }
  String GetCaption() const { return caption_; }
  void SetCaption(const String& v) {
    if (caption_ == v) return;
    caption_ = v;
    Changed(false);
  }
  int GetWidth() const { return width_; }
  void SetWidth(int v) {
    if (width_ == v) return;
    width_ = v;
    Changed(true);
  }
  String GetDisplayName() const override { return caption_.isEmpty() ? TCollectionItem::GetDisplayName() : caption_; }
  void Assign(TPersistent* Source) override;

private:
  String caption_;
  int width_ = 64;
  TComponent* target_ = nullptr;
};

class TTestItems : public TOwnedCollection {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TTestItems(TPersistent* Owner) : TOwnedCollection(Owner, TCollectionItemClass::Of<TTestItem>()) {
    SetPropName(QStringLiteral("Items"));
  }
  TTestItem* Item(int i) const { return static_cast<TTestItem*>(Items(i)); }
  // What the collection reported, for the tests: "U:<caption or *>" and "N<action>:<id>".
  std::vector<String> Log;

protected:
  void Update(TCollectionItem* Item) override;
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override;
};

class TTestWidget : public TComponent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(int Left READ GetLeft WRITE SetLeft)
  Q_PROPERTY(int Width READ GetWidth WRITE SetWidth)
  Q_CLASSINFO("default:Width", "100")
  Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)
  Q_CLASSINFO("default:Visible", "True")
  Q_PROPERTY(String Caption READ GetCaption WRITE SetCaption)
  Q_PROPERTY(double Ratio READ GetRatio WRITE SetRatio)
  Q_PROPERTY(qint64 Big READ GetBig WRITE SetBig)
  Q_PROPERTY(Currency Price READ GetPrice WRITE SetPrice)
  Q_PROPERTY(TDateTime When READ GetWhen WRITE SetWhen)
  Q_PROPERTY(TTestShape Shape READ GetShape WRITE SetShape)
  Q_CLASSINFO("default:Shape", "tsCircle")
  Q_PROPERTY(TTestOptions Options READ GetOptions WRITE SetOptions)
  Q_CLASSINFO("default:Options", "[toBold]")
  Q_PROPERTY(int Hint READ GetHint WRITE SetHint)
  Q_PROPERTY(TTestFont* Font READ GetFont WRITE SetFont)
  Q_PROPERTY(TTestItems* Items READ GetItems WRITE SetItems)
  Q_PROPERTY(TStringList* Lines READ GetLines WRITE SetLines)
  Q_PROPERTY(TTestWidget* Buddy READ GetBuddy WRITE SetBuddy)
  Q_PROPERTY(TNotifyEvent OnClick READ GetOnClick WRITE SetOnClick)
  Q_PROPERTY(TTestCheckEvent OnCheck READ GetOnCheck WRITE SetOnCheck)

public:
  explicit TTestWidget(TComponent* AOwner);
  ~TTestWidget() override;

  int GetLeft() const { return left_; }
  void SetLeft(int v) { left_ = v; }
  int GetWidth() const { return width_; }
  void SetWidth(int v) { width_ = v; }
  bool GetVisible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  String GetCaption() const { return caption_; }
  void SetCaption(const String& v) { caption_ = v; }
  double GetRatio() const { return ratio_; }
  void SetRatio(double v) { ratio_ = v; }
  qint64 GetBig() const { return big_; }
  void SetBig(qint64 v) { big_ = v; }
  Currency GetPrice() const { return price_; }
  void SetPrice(Currency v) { price_ = v; }
  TDateTime GetWhen() const { return when_; }
  void SetWhen(TDateTime v) { when_ = v; }
  TTestShape GetShape() const { return shape_; }
  void SetShape(TTestShape v) { shape_ = v; }
  TTestOptions GetOptions() const { return options_; }
  void SetOptions(TTestOptions v) { options_ = v; }
  /// Stored only when not negative (the class's own stored rule).
  int GetHint() const { return hint_; }
  void SetHint(int v) { hint_ = v; }
  Q_INVOKABLE bool IsHintStored() const { return hint_ >= 0; }
  TTestFont* GetFont() const { return font_; }
  void SetFont(TTestFont* v) { font_->Assign(v); }
  TTestItems* GetItems() const { return items_; }
  void SetItems(TTestItems* v) { items_->Assign(v); }
  TStringList* GetLines() const { return lines_; }
  void SetLines(TStringList* v) { lines_->Assign(v); }
  TTestWidget* GetBuddy() const { return buddy_; }
  void SetBuddy(TTestWidget* v);

  TNotifyEvent OnClick;
  TNotifyEvent GetOnClick() const { return OnClick; }
  void SetOnClick(const TNotifyEvent& v) { OnClick = v; }
  TTestCheckEvent OnCheck;
  TTestCheckEvent GetOnCheck() const { return OnCheck; }
  void SetOnCheck(const TTestCheckEvent& v) { OnCheck = v; }
  /// Raw bytes streamed as the binary property "Blob".
  QByteArray Blob;
  /// Rows streamed as the defined property "Rows": a list of lists of variants.
  std::vector<std::vector<Variant>> Rows;
  /// Buddy's name as seen by Loaded (references are resolved before Loaded runs).
  String BuddyAtLoaded;

  // Children placed on a panel.
  TComponent* GetParentComponent() const override { return parent_; }
  bool HasParent() const override { return parent_ != nullptr; }
  void SetParentComponent(TComponent* Value) override;
  std::vector<TTestWidget*> Children;

protected:
  void DefineProperties(TFiler* Filer) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

private:
  int left_ = 0;
  int width_ = 100;
  bool visible_ = true;
  String caption_;
  double ratio_ = 0;
  qint64 big_ = 0;
  Currency price_;
  TDateTime when_;
  TTestShape shape_ = tsCircle;
  TTestOptions options_{toBold};
  int hint_ = -1;
  TTestFont* font_;
  TTestItems* items_;
  TStringList* lines_;
  TTestWidget* buddy_ = nullptr;
  TTestWidget* parent_ = nullptr;
};

/// A widget that streams its parented children inside its own object block.
class TTestPanel : public TTestWidget {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TTestPanel(TComponent* AOwner) : TTestWidget(AOwner) {}
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
};

/// The root: owns every component and streams the ones without a parent.
class TTestForm : public TComponent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String Caption READ GetCaption WRITE SetCaption)
public:
  explicit TTestForm(TComponent* AOwner) : TComponent(AOwner) {}
  String GetCaption() const { return caption_; }
  void SetCaption(const String& v) { caption_ = v; }
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

  Q_INVOKABLE void WidgetClick(TObject* Sender);
  Q_INVOKABLE void WrongHandler(int Code);
  /// Marks the event handled when Code is positive.
  Q_INVOKABLE void CheckHandler(TObject* Sender, int Code, bool& Handled);
  /// Records the sender in ItemClicks (a second handler of the click's type).
  Q_INVOKABLE void ItemClick(TObject* Sender);
  /// Two methods of one name: a form resource can only ever name the first.
  Q_INVOKABLE void Twin(TObject* Sender);
  Q_INVOKABLE void Twin(TObject* Sender, int Code, bool& Handled);
  std::vector<TObject*> Clicks;
  std::vector<TObject*> ItemClicks;

protected:
  void Loaded() override;

private:
  String caption_;
};

/// Counts its live instances, for tests of lists that own their objects.
struct TCountedObject : TObject {
  static inline int Alive = 0;
  TCountedObject() { ++Alive; }
  ~TCountedObject() override { --Alive; }
};

/// Lets test failures print texts readably.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

/// Registers the test classes, enum and set names, the colour identifiers and TNotifyEvent.
void RegisterTestClasses();
