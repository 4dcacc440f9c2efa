// The published test classes (see TestComponents.h).
#include "TestComponents.h"

#include "classes/ClassRegistry.h"
#include "classes/PropertyRegistry.h"
#include "classes/Streams.h"

std::vector<String>& LoadedLog() {
  static std::vector<String> log;
  return log;
}

void TTestFont::Assign(TPersistent* Source) {
  if (auto* f = dynamic_cast<TTestFont*>(Source)) {
    name_ = f->name_;
    size_ = f->size_;
    color_ = f->color_;
    pitch_ = f->pitch_;
    return;
  }
  TPersistent::Assign(Source);
}

void TTestItem::Assign(TPersistent* Source) {
  if (auto* i = dynamic_cast<TTestItem*>(Source)) {
    caption_ = i->caption_;
    width_ = i->width_;
    return;
  }
  TPersistent::Assign(Source);
}

void TTestItems::Update(TCollectionItem* Item) {
  Log.push_back(QStringLiteral("U:") + (Item ? static_cast<TTestItem*>(Item)->GetCaption() : QStringLiteral("*")));
}

void TTestItems::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  Log.push_back(QStringLiteral("N%1:%2").arg(int(Action)).arg(Item->GetID()));
}

TTestWidget::TTestWidget(TComponent* AOwner)
    : TComponent(AOwner), font_(new TTestFont), items_(new TTestItems(this)), lines_(new TStringList) {}

TTestWidget::~TTestWidget() {
  SetParentComponent(nullptr);
  for (TTestWidget* c : Children) c->parent_ = nullptr;
  delete lines_;
  delete items_;
  delete font_;
}

void TTestWidget::SetBuddy(TTestWidget* v) {
  if (buddy_ == v) return;
  if (buddy_ != nullptr) buddy_->RemoveFreeNotification(this);
  buddy_ = v;
  if (buddy_ != nullptr) buddy_->FreeNotification(this);
}

void TTestWidget::SetParentComponent(TComponent* Value) {
  auto* p = dynamic_cast<TTestWidget*>(Value);
  if (parent_ == p) return;
  if (parent_ != nullptr) std::erase(parent_->Children, this);
  parent_ = p;
  if (parent_ != nullptr) parent_->Children.push_back(this);
}

void TTestWidget::DefineProperties(TFiler* Filer) {
  TComponent::DefineProperties(Filer);
  Filer->DefineBinaryProperty(
      QStringLiteral("Blob"),
      [this](TStream* s) {
        Blob.resize(qsizetype(s->GetSize()));
        s->ReadBuffer(Blob.data(), Blob.size());
      },
      [this](TStream* s) { s->WriteBuffer(Blob.constData(), Blob.size()); }, !Blob.isEmpty());
  Filer->DefineProperty(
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

void TTestWidget::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == buddy_) buddy_ = nullptr;
}

void TTestWidget::Loaded() {
  TComponent::Loaded();
  BuddyAtLoaded = buddy_ != nullptr ? buddy_->GetName() : String();
  LoadedLog().push_back(GetName());
}

void TTestPanel::GetChildren(const TGetChildProc& Proc, TComponent*) {
  for (TTestWidget* c : Children) Proc(c);
}

void TTestForm::GetChildren(const TGetChildProc& Proc, TComponent*) {
  for (int i = 0; i < GetComponentCount(); ++i)
    if (!GetComponent(i)->HasParent()) Proc(GetComponent(i));
}

void TTestForm::WidgetClick(TObject* Sender) { Clicks.push_back(Sender); }

void TTestForm::WrongHandler(int) {}

void TTestForm::ItemClick(TObject* Sender) { ItemClicks.push_back(Sender); }

void TTestForm::Twin(TObject* Sender) { Clicks.push_back(Sender); }

void TTestForm::Twin(TObject* Sender, int, bool& Handled) {
  Clicks.push_back(Sender);
  Handled = true;
}

void TTestForm::CheckHandler(TObject* Sender, int Code, bool& Handled) {
  Clicks.push_back(Sender);
  Handled = Code > 0;
}

void TTestForm::Loaded() {
  TComponent::Loaded();
  LoadedLog().push_back(GetName());
}

void RegisterTestClasses() {
  RegisterEnumNames<TTestShape>({"tsCircle", "tsSquare", "tsTriangle"});
  RegisterSetNames<TTestOption>({"toBold", "toItalic", "toUnderline"});
  RegisterIntegerIdents(
      QStringLiteral("TTestColor"),
      [](const String& ident, int& value) {
        if (ident.compare(QLatin1String("clRed"), Qt::CaseInsensitive) == 0) return value = 0x0000FF, true;
        if (ident.compare(QLatin1String("clWhite"), Qt::CaseInsensitive) == 0) return value = 0xFFFFFF, true;
        return false;
      },
      [](int value, String& ident) {
        if (value == 0x0000FF) return ident = QStringLiteral("clRed"), true;
        if (value == 0xFFFFFF) return ident = QStringLiteral("clWhite"), true;
        return false;
      });
  RegisterEventType<TObject*>();
  RegisterEventType<TObject*, int, bool&>();
  RegisterClass<TTestWidget>();
  RegisterClass<TTestPanel>();
  RegisterClass<TTestForm>();
}
