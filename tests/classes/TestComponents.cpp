// The published test classes (see TestComponents.h).
#include "TestComponents.h"

#include "classes/ClassRegistry.h"
#include "classes/PropertyRegistry.h"
#include "classes/Streams.h"

// A function-local static exists on first use, whatever order other files initialise in.
std::vector<String>& LoadedLog() {
  static std::vector<String> log;
  return log;
}

// Only another TTestFont is copied field by field, bypassing the setters. Any other source goes to
// TPersistent::Assign.
void TTestFont::Assign(TPersistent* source) {
  if (auto* f = dynamic_cast<TTestFont*>(source)) {
    FName = f->FName;
    FSize = f->FSize;
    FColor = f->FColor;
    FPitch = f->FPitch;
    return;
  }
  TPersistent::Assign(source);
}

// Fields are written directly, so no Changed notification fires. Target and OnClick are not
// copied.
void TTestItem::Assign(TPersistent* source) {
  if (auto* i = dynamic_cast<TTestItem*>(source)) {
    FCaption = i->FCaption;
    FWidth = i->FWidth;
    return;
  }
  TPersistent::Assign(source);
}

void TTestItems::Update(TCollectionItem* item) {
  // A null item stands for an update of the whole collection and is logged as "U:*".
  Log.push_back(QStringLiteral("U:") + (item ? static_cast<TTestItem*>(item)->GetCaption() : QStringLiteral("*")));
}

void TTestItems::Notify(TCollectionItem* item, TCollectionNotification action) {
  // For example, action value 1 on item id 3 logs "N1:3".
  Log.push_back(QStringLiteral("N%1:%2").arg(int(action)).arg(item->GetID()));
}

TTestWidget::TTestWidget(TComponent* aOwner)
    : TComponent(aOwner), FFont(new TTestFont), FItems(new TTestItems(this)), FLines(new TStringList) {}

TTestWidget::~TTestWidget() {
  // Leaving the parent first removes this widget from the parent's Children. Clearing each child's
  // FParent keeps the children from pointing at a freed widget.
  SetParentComponent(nullptr);
  for (TTestWidget* c : Children) c->FParent = nullptr;
  delete FLines;
  delete FItems;
  delete FFont;
}

void TTestWidget::SetBuddy(TTestWidget* v) {
  // The free notification moves from the old buddy to the new one, so Notification can clear
  // FBuddy when the buddy is destroyed.
  if (FBuddy == v) return;
  if (FBuddy != nullptr) FBuddy->RemoveFreeNotification(this);
  FBuddy = v;
  if (FBuddy != nullptr) FBuddy->FreeNotification(this);
}

void TTestWidget::SetParentComponent(TComponent* value) {
  // A parent that is not a TTestWidget casts to null and detaches the widget.
  auto* p = dynamic_cast<TTestWidget*>(value);
  if (FParent == p) return;
  // Removing this widget from the old parent's list before adding it to the new one keeps it in at
  // most one Children list.
  if (FParent != nullptr) std::erase(FParent->Children, this);
  FParent = p;
  if (FParent != nullptr) FParent->Children.push_back(this);
}

void TTestWidget::DefineProperties(TFiler* filer) {
  TComponent::DefineProperties(filer);
  // The last argument stores Blob only when it is non-empty. The reader sizes the buffer to the
  // whole stream and reads all of it.
  filer->DefineBinaryProperty(
      QStringLiteral("Blob"),
      [this](TStream* s) {
        Blob.resize(qsizetype(s->GetSize()));
        s->ReadBuffer(Blob.data(), Blob.size());
      },
      [this](TStream* s) { s->WriteBuffer(Blob.constData(), Blob.size()); }, !Blob.isEmpty());
  // Rows are written as a list of lists and stored only when there are any. The reader clears Rows
  // first, so a load replaces them rather than appending.
  filer->DefineProperty(
      QStringLiteral("Rows"),
      [this](TReader* r) {
        Rows.clear();
        r->ReadListBegin();
        while (!r->EndOfList()) {
          std::vector<Variant> row;
          r->ReadListBegin();
          while (!r->EndOfList()) row.push_back(r->ReadVariant());
          r->ReadListEnd();
          Rows.push_back(row);
        }
        r->ReadListEnd();
      },
      [this](TWriter* w) {
        w->WriteListBegin();
        for (const auto& row : Rows) {
          w->WriteListBegin();
          for (const Variant& v : row) w->WriteVariant(v);
          w->WriteListEnd();
        }
        w->WriteListEnd();
      },
      !Rows.empty());
}

void TTestWidget::Notification(TComponent* aComponent, TOperation operation) {
  TComponent::Notification(aComponent, operation);
  // Dropping the pointer when the buddy goes away keeps it from dangling.
  if (operation == opRemove && aComponent == FBuddy) FBuddy = nullptr;
}

void TTestWidget::Loaded() {
  TComponent::Loaded();
  // BuddyAtLoaded is left empty when there is no buddy.
  BuddyAtLoaded = FBuddy != nullptr ? FBuddy->GetName() : String();
  LoadedLog().push_back(GetName());
}

void TTestPanel::GetChildren(const TGetChildProc& proc, TComponent*) {
  // A panel reports its parented widgets so they are streamed inside its own block.
  for (TTestWidget* c : Children) proc(c);
}

void TTestForm::GetChildren(const TGetChildProc& proc, TComponent*) {
  // Parented components are left to their panel, so each component is streamed once.
  for (int i = 0; i < GetComponentCount(); ++i)
    if (!GetComponent(i)->HasParent()) proc(GetComponent(i));
}

void TTestForm::WidgetClick(TObject* sender) { Clicks.push_back(sender); }

void TTestForm::WrongHandler(int) {}

void TTestForm::ItemClick(TObject* sender) { ItemClicks.push_back(sender); }

void TTestForm::Twin(TObject* sender) { Clicks.push_back(sender); }

void TTestForm::Twin(TObject* sender, int, bool& handled) {
  Clicks.push_back(sender);
  // Unlike CheckHandler, this overload marks every event handled.
  handled = true;
}

void TTestForm::CheckHandler(TObject* sender, int code, bool& handled) {
  Clicks.push_back(sender);
  handled = code > 0;
}

void TTestForm::Loaded() {
  TComponent::Loaded();
  LoadedLog().push_back(GetName());
}

void RegisterTestClasses() {
  // Names are given in the order of the enum values.
  RegisterEnumNames<TTestShape>({"tsCircle", "tsSquare", "tsTriangle"});
  RegisterSetNames<TTestOption>({"toBold", "toItalic", "toUnderline"});
  RegisterIntegerIdents(
      QStringLiteral("TTestColor"),
      [](const String& ident, int& value) {
        // The match ignores case, so "CLRED" gives 0x0000FF. Any other text returns false.
        if (ident.compare(QLatin1String("clRed"), Qt::CaseInsensitive) == 0) return value = 0x0000FF, true;
        if (ident.compare(QLatin1String("clWhite"), Qt::CaseInsensitive) == 0) return value = 0xFFFFFF, true;
        return false;
      },
      [](int value, String& ident) {
        if (value == 0x0000FF) return ident = QStringLiteral("clRed"), true;
        if (value == 0xFFFFFF) return ident = QStringLiteral("clWhite"), true;
        return false;
      });
  // These two registrations cover the signatures of TNotifyEvent and TTestCheckEvent.
  RegisterEventType<TObject*>();
  RegisterEventType<TObject*, int, bool&>();
  // Registration lets a stream create these classes from their names.
  RegisterClass<TTestWidget>();
  RegisterClass<TTestPanel>();
  RegisterClass<TTestForm>();
}
