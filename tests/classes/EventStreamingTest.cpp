// Event handlers in form resources: a form read and written again keeps every handler line,
// and a handler the code replaced or cleared is never written under its old name.
#include "TestComponents.h"
#include "classes/FormResource.h"
#include "classes/PropertyRegistry.h"
#include "system/Exceptions.h"

#include <QMetaMethod>
#include <gtest/gtest.h>

#include <functional>

namespace {

// In the writer's own layout and order, so that writing it gives the same text back.
const char* const kEventForm = R"(object Form1: TTestForm
  object Panel1: TTestPanel
    Left = 0
    OnClick = WidgetClick
    object Edit1: TTestWidget
      Left = 8
      Items = <
        item
          Caption = 'A'
          OnClick = ItemClick
        end
        item
          Caption = 'B'
        end>
      OnClick = WidgetClick
      OnCheck = CheckHandler
    end
  end
  object Edit2: TTestWidget
    Left = 0
    OnCheck = CheckHandler
  end
end
)";

// SetUp registers the test classes so the form reader can create each object line's class by name.
class EventStreamingTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterTestClasses(); }

  // Null when there is no such component or it is not a TTestWidget.
  static TTestWidget* Widget(TComponent* root, const char* name) {
    return dynamic_cast<TTestWidget*>(root->FindComponent(QString::fromLatin1(name)));
  }

  // Every handler of the form reaches the form's own methods with the right sender.
  static void ExpectHandlersBound(TTestForm& form) {
    TTestWidget* panel = Widget(&form, "Panel1");
    TTestWidget* edit1 = Widget(&form, "Edit1");
    TTestWidget* edit2 = Widget(&form, "Edit2");
    ASSERT_TRUE(panel && edit1 && edit2);
    ASSERT_TRUE(panel->OnClick && edit1->OnClick && edit1->OnCheck && edit2->OnCheck);
    ASSERT_EQ(edit1->GetItems()->GetCount(), 2);
    ASSERT_TRUE(edit1->GetItems()->Item(0)->OnClick);
    // The second item has no OnClick line in the form text, so its event stays empty.
    EXPECT_FALSE(edit1->GetItems()->Item(1)->OnClick);
    form.Clicks.clear();
    form.ItemClicks.clear();
    // WidgetClick and CheckHandler both record their sender in Clicks. That gives panel, edit1
    // twice (click and check) and edit2, while the item's handler records into ItemClicks.
    panel->OnClick(panel);
    edit1->OnClick(edit1);
    bool handled = false;
    // CheckHandler sets handled for 1 and clears it for -1, as the two expectations show.
    edit1->OnCheck(edit1, 1, handled);
    EXPECT_TRUE(handled);
    edit2->OnCheck(edit2, -1, handled);
    EXPECT_FALSE(handled);
    edit1->GetItems()->Item(0)->OnClick(edit1);
    EXPECT_EQ(form.Clicks, (std::vector<TObject*>{panel, edit1, edit1, edit2}));
    EXPECT_EQ(form.ItemClicks, (std::vector<TObject*>{edit1}));
  }
};

// The event lines of one component's block (its own lines only, not its children's).
QStringList EventLines(const QByteArray& text, const QString& component) {
  // It finds the header "object <component>:" and takes the header's indent plus 2 as the block's
  // own line indent. It keeps trimmed lines at exactly that indent that begin with "On" and stops
  // at the first shallower line, the block's "end". Deeper child and item lines are skipped. For
  // Edit1 the header is at 4 spaces, so its two handler lines at 6 are kept and the item's OnClick
  // at 10 is not.
  const QStringList lines = String::fromUtf8(text).split(QLatin1Char('\n'));
  QStringList result;
  int indent = -1;
  for (const QString& line : lines) {
    const int lead = int(line.size() - line.trimmed().size());
    if (indent < 0) {
      if (line.trimmed().startsWith(QStringLiteral("object ") + component + QLatin1Char(':'))) indent = lead + 2;
      continue;
    }
    if (lead < indent) break;
    if (lead == indent && line.trimmed().startsWith(QStringLiteral("On"))) result << line.trimmed();
  }
  return result;
}

// The written text must match kEventForm byte for byte. Reading it back and writing again must
// give the same text.
TEST_F(EventStreamingTest, TextRoundTripKeepsEveryHandler) {
  TTestForm form(nullptr);
  ReadComponentText(kEventForm, QStringLiteral("events.txt"), &form);
  ExpectHandlersBound(form);

  const QByteArray written = WriteComponentText(&form);
  EXPECT_EQ(written, QByteArray(kEventForm));

  TTestForm again(nullptr);
  ReadComponentText(written, QStringLiteral("written.txt"), &again);
  ExpectHandlersBound(again);
  EXPECT_EQ(WriteComponentText(&again), written);
}

TEST_F(EventStreamingTest, BinaryRoundTripKeepsEveryHandler) {
  TTestForm form(nullptr);
  ReadComponentText(kEventForm, QStringLiteral("events.txt"), &form);
  const QByteArray binary = WriteComponentBinary(&form);
  // Handler names are identifiers (tag 0x07), as the reader expects them.
  EXPECT_TRUE(binary.contains(QByteArray("OnClick\x07\x0BWidgetClick"))) << binary.toHex().constData();
  EXPECT_TRUE(binary.contains(QByteArray("OnClick\x07\x09ItemClick"))) << binary.toHex().constData();

  TTestForm again(nullptr);
  ReadComponentBinary(binary, QStringLiteral("events.bin"), &again);
  ExpectHandlersBound(again);
  EXPECT_EQ(WriteComponentBinary(&again), binary);
  // Converting the binary form to text gives the original text back.
  EXPECT_EQ(ObjectBinaryToText(binary, QStringLiteral("events.bin")), QByteArray(kEventForm));
}

// Change gets the form read from kEventForm, a second form named Other, and the form's Edit1.
struct TEventChange {
  const char* Name;
  std::function<void(TTestForm& form, TTestForm& other, TTestWidget* edit1)> Change;
  QStringList Expected;  // Edit1's event lines afterwards
};

// Makes gtest print a case by its name.
void PrintTo(const TEventChange& c, std::ostream* os) { *os << c.Name; }

// Deriving from EventStreamingTest gives each parameterized case the same SetUp and helpers.
class EventChangeTest : public EventStreamingTest, public ::testing::WithParamInterface<TEventChange> {};

// Only Edit1's event lines may change. A handler set from code as a lambda, or cleared, loses its
// line whether it went through the setter or the member.
TEST_P(EventChangeTest, WritesOnlyHandlersThatStillCallANamedMethodOfTheRoot) {
  const TEventChange& c = GetParam();
  TTestForm form(nullptr);
  ReadComponentText(kEventForm, QStringLiteral("events.txt"), &form);
  TTestForm other(nullptr);
  other.SetName(QStringLiteral("Other"));
  TTestWidget* edit1 = Widget(&form, "Edit1");
  ASSERT_NE(edit1, nullptr);
  // A fatal assertion inside Change ends only the lambda; the test still goes on to write the
  // form.
  c.Change(form, other, edit1);

  const QByteArray written = WriteComponentText(&form);
  EXPECT_EQ(EventLines(written, QStringLiteral("Edit1")), c.Expected) << written.constData();
  // The other components keep theirs.
  EXPECT_EQ(EventLines(written, QStringLiteral("Panel1")), QStringList{"OnClick = WidgetClick"});
  EXPECT_EQ(EventLines(written, QStringLiteral("Edit2")), QStringList{"OnCheck = CheckHandler"});
  // Whatever was written reads back.
  TTestForm copy(nullptr);
  EXPECT_NO_THROW(ReadComponentText(written, QStringLiteral("written.txt"), &copy)) << written.constData();
}

// Looks up the event's property by name and binds it to the root's method of the given name.
void Bind(TPersistent* instance, const char* event, TComponent* root, const char* method) {
  BindEventHandler(instance, *GetPropInfo(instance, QString::fromLatin1(event)), root, QString::fromLatin1(method));
}

// "itemclick" in lowercase is written as ItemClick, so the method name is matched in any case and
// written as the method spells it. A handler bound to a method of a form other than the root is
// not written.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventChangeTest,
    ::testing::Values(
        TEventChange{"unchanged", [](TTestForm&, TTestForm&, TTestWidget*) {},
                    {"OnClick = WidgetClick", "OnCheck = CheckHandler"}},
        TEventChange{"set_from_code_through_the_setter",
                    [](TTestForm&, TTestForm&, TTestWidget* e) { e->SetOnClick([](TObject*) {}); },
                    {"OnCheck = CheckHandler"}},
        TEventChange{"set_from_code_on_the_member",
                    [](TTestForm&, TTestForm&, TTestWidget* e) { e->OnCheck = [](TObject*, int, bool&) {}; },
                    {"OnClick = WidgetClick"}},
        TEventChange{"cleared_through_the_setter",
                    [](TTestForm&, TTestForm&, TTestWidget* e) { e->SetOnClick(nullptr); },
                    {"OnCheck = CheckHandler"}},
        TEventChange{"cleared_on_the_member", [](TTestForm&, TTestForm&, TTestWidget* e) { e->OnCheck = nullptr; },
                    {"OnClick = WidgetClick"}},
        TEventChange{"rebound_by_name",
                    [](TTestForm& f, TTestForm&, TTestWidget* e) { Bind(e, "OnClick", &f, "itemclick"); },
                    {"OnClick = ItemClick", "OnCheck = CheckHandler"}},
        TEventChange{"copied_from_another_bound_event",
                    [](TTestForm& f, TTestForm&, TTestWidget* e) {
                      (void)f;
                      // The item's handler value carries its binding, so Edit1's OnClick is then
                      // written as ItemClick.
                      e->SetOnClick(e->GetItems()->Item(0)->GetOnClick());
                    },
                    {"OnClick = ItemClick", "OnCheck = CheckHandler"}},
        TEventChange{"bound_to_a_method_of_another_form",
                    [](TTestForm&, TTestForm& o, TTestWidget* e) { Bind(e, "OnClick", &o, "WidgetClick"); },
                    {"OnCheck = CheckHandler"}},
        TEventChange{"bound_to_the_first_of_two_methods_of_one_name",
                    [](TTestForm& f, TTestForm&, TTestWidget* e) { Bind(e, "OnClick", &f, "Twin"); },
                    {"OnClick = Twin", "OnCheck = CheckHandler"}},
        TEventChange{"bound_to_a_method_its_name_does_not_find",
                    [](TTestForm& f, TTestForm&, TTestWidget* e) {
                      // The second Twin: written by name it would read back as the first one.
                      const QMetaObject* m = f.MetaObject();
                      // The full signature selects the Twin that takes OnCheck's parameters.
                      const QMetaMethod twin = m->method(m->indexOfMethod("Twin(TObject*,int,bool&)"));
                      ASSERT_TRUE(twin.isValid());
                      const auto info = GetPropInfo(e, QStringLiteral("OnCheck"));
                      ASSERT_TRUE(info);
                      // The binder for OnCheck's type builds a handler that calls this Twin on the
                      // form. WriteRaw stores it directly instead of binding by name.
                      const QVariant handler =
                          (*FindEventBinder(info->Meta.metaType()))(static_cast<TPersistent*>(&f), twin);
                      ASSERT_TRUE(WriteRaw(e, info->Meta, handler));
                      bool handled = false;
                      // Unlike CheckHandler, which leaves handled false for -1, this Twin sets it,
                      // so the handler really calls this Twin.
                      e->OnCheck(e, -1, handled);
                      EXPECT_TRUE(handled);
                    },
                    {"OnClick = WidgetClick"}}),
    [](const ::testing::TestParamInfo<TEventChange>& info) { return std::string(info.param.Name); });

// Each failed bind throws EPropertyError with its message, and Left is refused because it is not
// an event.
TEST_F(EventStreamingTest, BindingByNameReportsWhatCannotBeBound) {
  TTestForm form(nullptr);
  TTestWidget* w = new TTestWidget(&form);
  struct TCase {
    const char* Method;
    const char* Event;
    TComponent* Root;
    const char* Message;
  } cases[] = {
      {"NoSuchHandler", "OnClick", &form, "method NoSuchHandler not found in TTestForm"},
      {"WrongHandler", "OnClick", &form, "method WrongHandler does not take the parameters of OnClick"},
      {"WidgetClick", "OnCheck", &form, "method WidgetClick does not take the parameters of OnCheck"},
      {"WidgetClick", "OnClick", nullptr, "event OnClick needs a root component"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Method);
    try {
      Bind(w, c.Event, c.Root, c.Method);
      ADD_FAILURE() << "no error";
    } catch (const EPropertyError& e) {
      EXPECT_EQ(e.GetMessage(), QString::fromLatin1(c.Message));
    }
    // A bind that fails leaves both events empty.
    EXPECT_FALSE(w->OnClick);
    EXPECT_FALSE(w->OnCheck);
  }
  EXPECT_THROW(Bind(w, "Left", &form, "WidgetClick"), EPropertyError);
}

}  // namespace
