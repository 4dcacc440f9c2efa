// Small published classes used by the class-library tests and fuzz targets: a form-like
// root, widgets with every kind of published property, a nested font, a collection and a
// panel that parents children. RegisterTestClasses() makes them known by name.
#pragma once

#include "classes/Collection.h"
#include "classes/Component.h"
#include "classes/Filer.h"
#include "classes/Strings.h"
#include "system/Currency.h"
#include "system/DateTime.h"
#include "system/Set.h"
#include "system/Variant.h"

#include <QByteArray>

#include <ostream>
#include <vector>

enum TTestShape { tsCircle, tsSquare, tsTriangle };
enum TTestOption { toBold, toItalic, toUnderline };
using TTestOptions = TSet<TTestOption>;
using TTestCheckEvent = std::function<void(TObject* sender, int code, bool& handled)>;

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
  String GetName() const { return FName; }
  void SetName(const String& v) { FName = v; }
  int GetSize() const { return FSize; }
  void SetSize(int v) { FSize = v; }
  int GetColor() const { return FColor; }
  void SetColor(int v) { FColor = v; }
  TFontPitch GetPitch() const { return FPitch; }
  void SetPitch(TFontPitch v) { FPitch = v; }
  void Assign(TPersistent* source) override;

private:
  String FName = QStringLiteral("Tahoma");
  int FSize = 8;
  int FColor = 0;
  TFontPitch FPitch = fpDefault;
};

class TTestItem : public TCollectionItem {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String Caption READ GetCaption WRITE SetCaption)
  Q_PROPERTY(int Width READ GetWidth WRITE SetWidth)
  Q_CLASSINFO("default:Width", "64")
  Q_PROPERTY(TComponent* Target READ GetTarget WRITE SetTarget)
  Q_PROPERTY(TNotifyEvent OnClick READ GetOnClick WRITE SetOnClick)
public:
  explicit TTestItem(TCollection* collection) : TCollectionItem(collection) {}
  TNotifyEvent OnClick;
  TNotifyEvent GetOnClick() const { return OnClick; }
  void SetOnClick(const TNotifyEvent& v) { OnClick = v; }
  TComponent* GetTarget() const { return FTarget; }
  void SetTarget(TComponent* v) { FTarget = v; }
  String GetCaption() const { return FCaption; }
  void SetCaption(const String& v) {
    if (FCaption == v) return;
    FCaption = v;
    Changed(false);
  }
  int GetWidth() const { return FWidth; }
  void SetWidth(int v) {
    if (FWidth == v) return;
    FWidth = v;
    Changed(true);
  }
  String GetDisplayName() const override { return FCaption.isEmpty() ? TCollectionItem::GetDisplayName() : FCaption; }
  void Assign(TPersistent* source) override;

private:
  String FCaption;
  int FWidth = 64;
  TComponent* FTarget = nullptr;
};

class TTestItems : public TOwnedCollection {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TTestItems(TPersistent* owner) : TOwnedCollection(owner, TCollectionItemClass::Of<TTestItem>()) {
    SetPropName(QStringLiteral("Items"));
  }
  TTestItem* Item(int i) const { return static_cast<TTestItem*>(Items(i)); }
  // What the collection reported, for the tests: "U:<caption or *>" and "N<action>:<id>".
  std::vector<String> Log;

protected:
  void Update(TCollectionItem* item) override;
  void Notify(TCollectionItem* item, TCollectionNotification action) override;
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
  explicit TTestWidget(TComponent* aOwner);
  ~TTestWidget() override;

  int GetLeft() const { return FLeft; }
  void SetLeft(int v) { FLeft = v; }
  int GetWidth() const { return FWidth; }
  void SetWidth(int v) { FWidth = v; }
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool v) { FVisible = v; }
  String GetCaption() const { return FCaption; }
  void SetCaption(const String& v) { FCaption = v; }
  double GetRatio() const { return FRatio; }
  void SetRatio(double v) { FRatio = v; }
  qint64 GetBig() const { return FBig; }
  void SetBig(qint64 v) { FBig = v; }
  Currency GetPrice() const { return FPrice; }
  void SetPrice(Currency v) { FPrice = v; }
  TDateTime GetWhen() const { return FWhen; }
  void SetWhen(TDateTime v) { FWhen = v; }
  TTestShape GetShape() const { return FShape; }
  void SetShape(TTestShape v) { FShape = v; }
  TTestOptions GetOptions() const { return FOptions; }
  void SetOptions(TTestOptions v) { FOptions = v; }
  /// Stored only when not negative (the class's own stored rule).
  int GetHint() const { return FHint; }
  void SetHint(int v) { FHint = v; }
  Q_INVOKABLE bool IsHintStored() const { return FHint >= 0; }
  TTestFont* GetFont() const { return FFont; }
  void SetFont(TTestFont* v) { FFont->Assign(v); }
  TTestItems* GetItems() const { return FItems; }
  void SetItems(TTestItems* v) { FItems->Assign(v); }
  TStringList* GetLines() const { return FLines; }
  void SetLines(TStringList* v) { FLines->Assign(v); }
  TTestWidget* GetBuddy() const { return FBuddy; }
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
  TComponent* GetParentComponent() const override { return FParent; }
  bool HasParent() const override { return FParent != nullptr; }
  void SetParentComponent(TComponent* value) override;
  std::vector<TTestWidget*> Children;

protected:
  void DefineProperties(TFiler* filer) override;
  void Notification(TComponent* aComponent, TOperation operation) override;
  void Loaded() override;

private:
  int FLeft = 0;
  int FWidth = 100;
  bool FVisible = true;
  String FCaption;
  double FRatio = 0;
  qint64 FBig = 0;
  Currency FPrice;
  TDateTime FWhen;
  TTestShape FShape = tsCircle;
  TTestOptions FOptions{toBold};
  int FHint = -1;
  TTestFont* FFont;
  TTestItems* FItems;
  TStringList* FLines;
  TTestWidget* FBuddy = nullptr;
  TTestWidget* FParent = nullptr;
};

/// A widget that streams its parented children inside its own object block.
class TTestPanel : public TTestWidget {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TTestPanel(TComponent* aOwner) : TTestWidget(aOwner) {}
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
};

/// The root: owns every component and streams the ones without a parent.
class TTestForm : public TComponent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String Caption READ GetCaption WRITE SetCaption)
public:
  explicit TTestForm(TComponent* aOwner) : TComponent(aOwner) {}
  String GetCaption() const { return FCaption; }
  void SetCaption(const String& v) { FCaption = v; }
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

  Q_INVOKABLE void WidgetClick(TObject* sender);
  Q_INVOKABLE void WrongHandler(int code);
  /// Marks the event handled when Code is positive.
  Q_INVOKABLE void CheckHandler(TObject* sender, int code, bool& handled);
  /// Records the sender in ItemClicks (a second handler of the click's type).
  Q_INVOKABLE void ItemClick(TObject* sender);
  /// Two methods of one name: a form resource can only ever name the first.
  Q_INVOKABLE void Twin(TObject* sender);
  Q_INVOKABLE void Twin(TObject* sender, int code, bool& handled);
  std::vector<TObject*> Clicks;
  std::vector<TObject*> ItemClicks;

protected:
  void Loaded() override;

private:
  String FCaption;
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
