// Components: ownership and destruction, names, free notification, the class registry and
// the published-property registry.
#include "TestComponents.h"
#include "classes/ClassRegistry.h"
#include "classes/PropertyRegistry.h"
#include "system/Exceptions.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Registering the test classes before each test lets the registry cases find TTestPanel and
// TTestWidget by name.
class ComponentTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterTestClasses(); }
};

// Records its own destruction and the notifications it receives.
struct TProbe : TComponent {
  TProbe(TComponent* owner, std::vector<String>* log, const char* name) : TComponent(owner), Log(log) {
    SetName(String::fromLatin1(name));
  }
  // Logs "~" and its name when destroyed, so the tests can check the order in which components are
  // freed.
  ~TProbe() override { Log->push_back(QStringLiteral("~") + GetName()); }
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    // Notifications about itself are not logged; opInsert logs "+", any other operation "-".
    if (c != this) Log->push_back(GetName() + (op == opInsert ? QStringLiteral("+") : QStringLiteral("-")) + c->GetName());
  }
  std::vector<String>* Log;
};

// The root's entry comes first because its destructor body runs before the owned components are
// freed. B, created last, is freed before A, and B frees B1 first. The count is 2 because B1
// belongs to B, not to the root.
TEST_F(ComponentTest, OwnerDeletesItsComponentsLastFirst) {
  std::vector<String> log;
  auto* root = new TProbe(nullptr, &log, "Root");
  new TProbe(root, &log, "A");
  auto* b = new TProbe(root, &log, "B");
  new TProbe(b, &log, "B1");
  EXPECT_EQ(root->GetComponentCount(), 2);
  EXPECT_EQ(b->GetComponentIndex(), 1);
  log.clear();
  delete root;
  EXPECT_EQ(log, (std::vector<String>{"~Root", "~B", "~B1", "~A"}));
}

// Once deleted, the child no longer counts and is no longer found by name.
TEST_F(ComponentTest, DeletingAChildRemovesItFromItsOwner) {
  std::vector<String> log;
  TProbe root(nullptr, &log, "Root");
  auto* a = new TProbe(&root, &log, "A");
  new TProbe(&root, &log, "B");
  log.clear();
  delete a;
  EXPECT_EQ(root.GetComponentCount(), 1);
  EXPECT_EQ(root.FindComponent(QStringLiteral("a")), nullptr);
  // The owner passes the removal on to its other components (the probe logs after that).
  EXPECT_EQ(log, (std::vector<String>{"~A", "B-A", "Root-A"}));
}

// Deleting b clears a's reference to it even though b has another owner. After a drops its
// reference to c, deleting c leaves a with no buddy, and freeing form1 then frees a.
TEST_F(ComponentTest, FreeNotificationClearsReferencesAcrossOwners) {
  auto form1 = std::make_unique<TTestForm>(nullptr);
  auto form2 = std::make_unique<TTestForm>(nullptr);
  auto* a = new TTestWidget(form1.get());
  auto* b = new TTestWidget(form2.get());
  a->SetBuddy(b);
  b->SetBuddy(a);
  delete b;
  EXPECT_EQ(a->GetBuddy(), nullptr);
  form2.reset();
  auto* c = new TTestWidget(form1.get());
  a->SetBuddy(c);
  a->SetBuddy(nullptr);  // the old target forgets a
  delete c;
  EXPECT_EQ(a->GetBuddy(), nullptr);
  form1.reset();  // and nothing dangles when the owner goes
}

TEST_F(ComponentTest, SiblingReferencesAreClearedWhenTheOwnerDestroysThem) {
  auto form = std::make_unique<TTestForm>(nullptr);
  auto* a = new TTestWidget(form.get());
  auto* b = new TTestWidget(form.get());
  a->SetBuddy(b);  // b goes first (last created, first freed): a's reference must be cleared
  b->SetBuddy(a);
  form.reset();  // AddressSanitizer reports any use of a freed sibling
}

// A name that differs from an existing one only in case counts as a duplicate. A leading digit or
// a space makes a name invalid, and the message quotes it in doubled single quotes.
TEST_F(ComponentTest, NamesMustBeIdentifiersAndUniquePerOwner) {
  TTestForm form(nullptr);
  auto* a = new TTestWidget(&form);
  a->SetName(QStringLiteral("Edit1"));
  auto* b = new TTestWidget(&form);
  struct TCase {
    const char* Name;
    const char* Message;
  };
  const TCase cases[] = {{"edit1", "A component named edit1 already exists"},
                        {"1abc", "''1abc'' is not a valid component name"},
                        {"a b", "''a b'' is not a valid component name"}};
  for (const TCase& c : cases) {
    try {
      b->SetName(String::fromLatin1(c.Name));
      // Reached only when SetName accepted a name it should have refused.
      ADD_FAILURE() << c.Name;
    } catch (const EComponentError& e) {
      EXPECT_EQ(e.GetMessage(), String::fromLatin1(c.Message));
    }
  }
  a->SetName(QStringLiteral("EDIT1"));  // renaming itself in another case is fine
  b->SetName(QStringLiteral("_x2"));
  // A name may start with an underscore, and the lookup ignores case.
  EXPECT_EQ(form.FindComponent(QStringLiteral("_X2")), b);
  // The form owns two components, at indexes 0 and 1, so index 2 throws.
  EXPECT_THROW(form.GetComponent(2), EListError);
}

// Owned components are found by name through an index: it follows renames, deletions and moves
// to another owner.
TEST_F(ComponentTest, FindComponentFollowsRenamesDeletionsAndMoves) {
  TTestForm form(nullptr);
  TTestForm other(nullptr);
  auto* a = new TTestWidget(&form);
  a->SetName(QStringLiteral("First"));
  auto* b = new TTestWidget(&form);
  b->SetName(QStringLiteral("Second"));
  a->SetName(QStringLiteral("Renamed"));
  // After a rename, the old name is no longer found; the new one is found in any case.
  EXPECT_EQ(form.FindComponent(QStringLiteral("first")), nullptr);
  EXPECT_EQ(form.FindComponent(QStringLiteral("RENAMED")), a);
  form.SetName(QStringLiteral("Form"));  // the owner's own name is not one of its components
  EXPECT_EQ(form.FindComponent(QStringLiteral("Form")), nullptr);
  EXPECT_NO_THROW(a->SetName(QStringLiteral("First"))) << "the old name is free again";
  // Inserting b into the other form takes it out of the first form's name index.
  other.InsertComponent(b);
  EXPECT_EQ(form.FindComponent(QStringLiteral("Second")), nullptr);
  EXPECT_EQ(other.FindComponent(QStringLiteral("second")), b);
  delete a;
  EXPECT_EQ(form.FindComponent(QStringLiteral("First")), nullptr);
  auto* c = new TTestWidget(&form);
  EXPECT_NO_THROW(c->SetName(QStringLiteral("First")));
  EXPECT_EQ(form.FindComponent(QStringLiteral("First")), c);
  // An empty name takes c out of the index.
  c->SetName(String());
  EXPECT_EQ(form.FindComponent(QStringLiteral("First")), nullptr);
}

// Class names are looked up in any case. InheritsFrom follows the ParentName chain up to
// TComponent. For an unknown class GetClass returns null, while CreateComponent throws
// EClassNotFound.
TEST_F(ComponentTest, ClassRegistryCreatesByNameWithOwner) {
  TTestForm form(nullptr);
  TComponent* c = CreateComponent(QStringLiteral("ttestpanel"), &form);
  EXPECT_NE(dynamic_cast<TTestPanel*>(c), nullptr);
  EXPECT_EQ(c->GetOwner(), &form);
  EXPECT_TRUE(InheritsFrom(QStringLiteral("TTestPanel"), QStringLiteral("TTestWidget")));
  EXPECT_TRUE(InheritsFrom(QStringLiteral("TTestPanel"), QStringLiteral("TComponent")));
  EXPECT_FALSE(InheritsFrom(QStringLiteral("TTestWidget"), QStringLiteral("TTestPanel")));
  EXPECT_EQ(FindClass(QStringLiteral("TTestPanel")).ParentName, QStringLiteral("TTestWidget"));
  EXPECT_EQ(GetClass(QStringLiteral("TNothing")), nullptr);
  try {
    CreateComponent(QStringLiteral("TNothing"), nullptr);
    FAIL();
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.GetMessage(), QStringLiteral("Class TNothing not found"));
  }
  // The alias names TTestPanel as its parent, so it inherits through TTestPanel's chain until it
  // is unregistered.
  RegisterClass(QStringLiteral("TAlias"), QStringLiteral("TTestPanel"),
                [](TComponent* owner) -> TComponent* { return new TTestPanel(owner); });
  EXPECT_TRUE(InheritsFrom(QStringLiteral("TAlias"), QStringLiteral("TTestWidget")));
  UnRegisterClass(QStringLiteral("TAlias"));
  EXPECT_EQ(GetClass(QStringLiteral("TAlias")), nullptr);
}

// Property names ignore case, and sets are given as bracketed text. A dotted path reaches a
// property of the nested Font. Price 2.5 is held as raw 25000, i.e. scaled by 10000. Options read
// back in declaration order, not in the order they were written.
TEST_F(ComponentTest, PropertiesByNameIncludingNestedAndEnumerations) {
  TTestWidget w(nullptr);
  SetPropValue(&w, QStringLiteral("Width"), Variant(250));
  SetPropValue(&w, QStringLiteral("shape"), Variant(QStringLiteral("tsSquare")));
  SetPropValue(&w, QStringLiteral("Options"), Variant(QStringLiteral("[toItalic,toBold]")));
  SetPropValue(&w, QStringLiteral("Font.Size"), Variant(12));
  SetPropValue(&w, QStringLiteral("Font.Color"), Variant(QStringLiteral("clWhite")));
  SetPropValue(&w, QStringLiteral("Price"), Variant(2.5));
  EXPECT_EQ(w.GetWidth(), 250);
  EXPECT_EQ(w.GetShape(), tsSquare);
  EXPECT_EQ(w.GetOptions(), (TTestOptions{toBold, toItalic}));
  EXPECT_EQ(w.GetFont()->GetSize(), 12);
  EXPECT_EQ(w.GetFont()->GetColor(), 0xFFFFFF);
  EXPECT_EQ(w.GetPrice().Raw(), 25000);
  EXPECT_EQ(GetPropValue(&w, QStringLiteral("Shape")).ToString(), QStringLiteral("tsSquare"));
  EXPECT_EQ(GetPropValue(&w, QStringLiteral("Options")).ToString(), QStringLiteral("[toBold,toItalic]"));
  EXPECT_EQ(GetPropValue(&w, QStringLiteral("Font.Size")).ToInteger(), 12);
  EXPECT_EQ(GetObjectProp(&w, QStringLiteral("Font")), w.GetFont());
  // An unknown enumeration name, an unknown property and an unknown nested property each throw
  // EPropertyError.
  EXPECT_THROW(SetPropValue(&w, QStringLiteral("Shape"), Variant(QStringLiteral("tsOval"))), EPropertyError);
  EXPECT_THROW(SetPropValue(&w, QStringLiteral("Nope"), Variant(1)), EPropertyError);
  EXPECT_THROW(GetPropValue(&w, QStringLiteral("Font.Nope")), EPropertyError);
}

// A property is written only when its stored rule holds and its value differs from its default.
// Fresh, only Left is written. After each of the seven is set away from its constructed value, all
// seven are written.
TEST_F(ComponentTest, DefaultsAndTheStoredRule) {
  TTestWidget w(nullptr);
  auto stored = [&](const char* name) {
    auto info = GetPropInfo(&w, String::fromLatin1(name));
    return IsStoredProp(&w, *info) && !IsDefaultPropValue(&w, *info);
  };
  struct TCase {
    const char* Prop;
    bool AtDefault;  // written with the widget as constructed?
  };
  const TCase fresh[] = {{"Left", true}, {"Width", false}, {"Visible", false}, {"Caption", false}, {"Ratio", false},
                        {"Shape", false}, {"Options", false}, {"Hint", false}, {"Name", false}};
  for (const TCase& c : fresh) EXPECT_EQ(stored(c.Prop), c.AtDefault) << c.Prop;
  w.SetWidth(101);
  w.SetVisible(false);
  w.SetCaption(QStringLiteral("x"));
  w.SetRatio(0.5);
  w.SetShape(tsSquare);
  w.SetOptions({});
  w.SetHint(3);
  for (const char* p : {"Width", "Visible", "Caption", "Ratio", "Shape", "Options", "Hint"}) EXPECT_TRUE(stored(p)) << p;
}

}  // namespace
