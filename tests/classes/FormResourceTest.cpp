// Text form resources: reading every kind of value into a component tree, writing back only
// what differs from the defaults, round trips, and malformed input naming source and line.
#include "classes/FormResource.h"

#include "TestComponents.h"
#include "classes/PropertyRegistry.h"
#include "system/Exceptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

namespace {

// Registers the test classes so that class names in form text can be found, and clears LoadedLog
// so each test sees only the Loaded calls of its own reads.
class FormResourceTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterTestClasses();
    LoadedLog().clear();
  }
};

// One form that uses many value syntaxes at once: #13#10 character codes joined to quoted text,
// doubled quotes, strings continued with +, the c and d suffixes, $ hex, sets, dotted nested
// properties, a string list, a collection with an indexed item, hex binary, nested rows and
// handlers named by method; Panel1's Buddy names Edit2, which comes later.
const char* const kForm = R"(object Form1: TTestForm
  Caption = 'Main'#13#10'window'
  object Panel1: TTestPanel
    Left = 8
    Buddy = Edit2
    object Edit1: TTestWidget
      Left = -5
      Width = 300
      Visible = False
      Caption = 'Привет, ''мир''' +
        ' и всё'
      Ratio = 1.25
      Big = 12345678901234
      Price = 12.3456c
      When = 45000.5d
      Shape = tsTriangle
      Options = [toItalic, toUnderline]
      Hint = 7
      Font.Name = 'Arial'
      Font.Color = clRed
      Font.Pitch = fpFixed
      Lines.Strings = (
        'one'
        'two')
      Items = <
        item
          Caption = 'A'
        end
        item [5]
          Caption = 'B'
          Width = 10
        end>
      Blob = {
        00FF10
        AB}
      Rows = (
        (1 'x' nil True)
        (300 2.5 False))
      OnClick = WidgetClick
      OnCheck = CheckHandler
    end
  end
  object Edit2: TTestWidget
    Left = $10
    Buddy = Panel1
  end
end
)";

TEST_F(FormResourceTest, ReadsEveryKindOfValueIntoTheTree) {
  std::unique_ptr<TComponent> root(ReadComponentText(kForm, QStringLiteral("main.txt"), nullptr));
  auto* form = dynamic_cast<TTestForm*>(root.get());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->GetName(), QStringLiteral("Form1"));
  EXPECT_EQ(form->GetCaption(), QStringLiteral("Main\r\nwindow"));
  // The form owns all three components, Edit1 included, though Edit1 is written inside Panel1,
  // which becomes only its parent.
  ASSERT_EQ(form->GetComponentCount(), 3);

  auto* panel = dynamic_cast<TTestPanel*>(form->FindComponent(QStringLiteral("Panel1")));
  auto* edit1 = dynamic_cast<TTestWidget*>(form->FindComponent(QStringLiteral("Edit1")));
  auto* edit2 = dynamic_cast<TTestWidget*>(form->FindComponent(QStringLiteral("Edit2")));
  ASSERT_TRUE(panel && edit1 && edit2);
  EXPECT_EQ(edit1->GetOwner(), form);
  EXPECT_EQ(edit1->GetParentComponent(), panel);
  EXPECT_EQ(panel->GetBuddy(), edit2);  // forward reference
  EXPECT_EQ(edit2->GetBuddy(), panel);
  // $10 is hexadecimal, so Left reads as 16.
  EXPECT_EQ(edit2->GetLeft(), 16);

  EXPECT_EQ(edit1->GetLeft(), -5);
  EXPECT_EQ(edit1->GetWidth(), 300);
  EXPECT_FALSE(edit1->GetVisible());
  EXPECT_EQ(edit1->GetCaption(), QStringLiteral("Привет, 'мир' и всё"));
  EXPECT_DOUBLE_EQ(edit1->GetRatio(), 1.25);
  EXPECT_EQ(edit1->GetBig(), 12345678901234LL);
  // A currency keeps its amount times 10,000 as an integer, so 12.3456c is raw 123456.
  EXPECT_EQ(edit1->GetPrice().Raw(), 123456);
  EXPECT_DOUBLE_EQ(edit1->GetWhen().Value(), 45000.5);
  EXPECT_EQ(edit1->GetShape(), tsTriangle);
  EXPECT_EQ(edit1->GetOptions(), (TTestOptions{toItalic, toUnderline}));
  EXPECT_EQ(edit1->GetHint(), 7);
  EXPECT_EQ(edit1->GetFont()->GetName(), QStringLiteral("Arial"));
  EXPECT_EQ(edit1->GetFont()->GetColor(), 0x0000FF);
  EXPECT_EQ(edit1->GetFont()->GetPitch(), TTestFont::fpFixed);
  EXPECT_EQ(edit1->GetLines()->GetCommaText(), QStringLiteral("one,two"));
  ASSERT_EQ(edit1->GetItems()->GetCount(), 2);
  EXPECT_EQ(edit1->GetItems()->Item(0)->GetCaption(), QStringLiteral("A"));
  // The first item sets no Width, so it keeps 64, the width it has without one.
  EXPECT_EQ(edit1->GetItems()->Item(0)->GetWidth(), 64);
  EXPECT_EQ(edit1->GetItems()->Item(1)->GetWidth(), 10);
  EXPECT_EQ(edit1->Blob, QByteArray::fromHex("00FF10AB"));
  ASSERT_EQ(edit1->Rows.size(), 2u);
  EXPECT_EQ(edit1->Rows[0][0].ToInteger(), 1);
  EXPECT_EQ(edit1->Rows[0][1].ToString(), QStringLiteral("x"));
  // nil inside a row reads as an empty variant.
  EXPECT_TRUE(edit1->Rows[0][2].IsEmpty());
  EXPECT_TRUE(edit1->Rows[0][3].ToBoolean());
  EXPECT_EQ(edit1->Rows[1][0].ToInteger(), 300);
  EXPECT_DOUBLE_EQ(edit1->Rows[1][1].ToDouble(), 2.5);

  ASSERT_TRUE(edit1->OnClick);
  // The handler name was bound to a method of the form, which records each sender in Clicks.
  edit1->OnClick(edit1);
  ASSERT_EQ(form->Clicks.size(), 1u);
  EXPECT_EQ(form->Clicks[0], edit1);
  ASSERT_TRUE(edit1->OnCheck);
  bool handled = false;
  edit1->OnCheck(edit2, 5, handled);  // a reference parameter reaches the handler and back
  EXPECT_TRUE(handled);
  // A negative value makes the handler clear handled, and it too records its sender, so the last
  // entry is edit2.
  edit1->OnCheck(edit2, -1, handled);
  EXPECT_FALSE(handled);
  EXPECT_EQ(form->Clicks.back(), edit2);
}

TEST_F(FormResourceTest, LoadedRunsForEveryComponentAfterTheWholeTreeIsRead) {
  std::unique_ptr<TComponent> root(ReadComponentText(kForm, QStringLiteral("main.txt"), nullptr));
  // Loaded runs in the order the components appear in the text, and only once the whole tree has
  // been read.
  EXPECT_EQ(LoadedLog(), (std::vector<String>{"Form1", "Panel1", "Edit1", "Edit2"}));
  auto* panel = dynamic_cast<TTestWidget*>(root->FindComponent(QStringLiteral("Panel1")));
  // Panel1's reference to Edit2 (read after it) was resolved before Panel1's Loaded ran.
  EXPECT_EQ(panel->BuddyAtLoaded, QStringLiteral("Edit2"));
  // No component is left in the loading state after the read returns.
  for (int i = 0; i < root->GetComponentCount(); ++i) EXPECT_FALSE(root->GetComponent(i)->InState(csLoading));
  EXPECT_FALSE(root->InState(csLoading));
}

TEST_F(FormResourceTest, ReadsIntoAnExistingRoot) {
  TTestForm form(nullptr);
  // Given a root, the reader fills that object instead of creating one, giving it the name and
  // children from the text.
  ReadComponentText(kForm, QStringLiteral("main.txt"), &form);
  EXPECT_EQ(form.GetName(), QStringLiteral("Form1"));
  EXPECT_EQ(form.GetComponentCount(), 3);
}

TEST_F(FormResourceTest, WritesOnlyValuesThatDifferFromTheDefaults) {
  TTestForm form(nullptr);
  form.SetName(QStringLiteral("F"));
  auto* w = new TTestWidget(&form);
  w->SetName(QStringLiteral("W"));
  w->SetHint(-1);  // its stored rule says no
  // The writer indents two spaces per level and ends each line with a single newline, as the
  // expected text shows.
  const String text = String::fromUtf8(WriteComponentText(&form));
  EXPECT_EQ(text, QStringLiteral("object F: TTestForm\n"
                                 "  object W: TTestWidget\n"
                                 "    Left = 0\n"  // no default declared: always written
                                 "  end\n"
                                 "end\n"));
}

TEST_F(FormResourceTest, WrittenTextReadsBackToTheSameTree) {
  std::unique_ptr<TComponent> first(ReadComponentText(kForm, QStringLiteral("main.txt"), nullptr));
  const QByteArray text1 = WriteComponentText(first.get());
  first.reset();  // the names are free again
  std::unique_ptr<TComponent> second(ReadComponentText(text1, QStringLiteral("again.txt"), nullptr));
  const QByteArray text2 = WriteComponentText(second.get());
  // Identical text from the second tree shows that written text reads back to a tree that writes
  // the same way again.
  EXPECT_EQ(text1, text2);

  auto* edit1 = dynamic_cast<TTestWidget*>(second->FindComponent(QStringLiteral("Edit1")));
  ASSERT_NE(edit1, nullptr);
  EXPECT_EQ(edit1->GetCaption(), QStringLiteral("Привет, 'мир' и всё"));
  EXPECT_EQ(edit1->GetFont()->GetColor(), 0x0000FF);
  EXPECT_EQ(edit1->Blob, QByteArray::fromHex("00FF10AB"));
  EXPECT_EQ(edit1->GetItems()->GetCount(), 2);
  EXPECT_EQ(edit1->GetOptions(), (TTestOptions{toItalic, toUnderline}));
  EXPECT_EQ(edit1->GetPrice().Raw(), 123456);
  EXPECT_EQ(edit1->GetBig(), 12345678901234LL);
  // Values with a name are written by that name, clRed and fpFixed, not as the numbers they hold.
  EXPECT_NE(text1.indexOf("Font.Color = clRed"), -1) << text1.constData();
  EXPECT_NE(text1.indexOf("Font.Pitch = fpFixed"), -1) << text1.constData();
  EXPECT_EQ(edit1->GetFont()->GetPitch(), TTestFont::fpFixed);
  EXPECT_EQ(text1.indexOf("Font.Size"), -1) << "default values are not written";
}

TEST_F(FormResourceTest, NonVisualComponentsKeepTheirDesignPosition) {
  TTestForm form(nullptr);
  ReadComponentText("object F: TTestForm\n  Left = 264\n  Top = -8\nend\n", QStringLiteral("pos"), &form);
  // A form keeps Left and Top packed in one design value, Left in the low 16 bits and Top in the
  // high 16, so -8 sits there as 0xFFF8 and comes back through a signed 16-bit cast.
  EXPECT_EQ(form.GetDesignInfo() & 0xFFFF, 264);
  EXPECT_EQ(std::int16_t(form.GetDesignInfo() >> 16), -8);
  // Writing unpacks the same two values, so the text comes out exactly as it went in.
  EXPECT_EQ(WriteComponentText(&form), QByteArray("object F: TTestForm\n  Left = 264\n  Top = -8\nend\n"));
}

TEST_F(FormResourceTest, LongStringsAndControlCharactersRoundTrip) {
  TTestForm form(nullptr);
  form.SetName(QStringLiteral("F"));
  String caption;
  for (int i = 0; i < 150; ++i) caption += QChar(u'a' + i % 26);
  // Tab, quotes, CR LF, Cyrillic letters and the control character 0x01 follow 150 plain letters;
  // the test checks only that whatever form the writer chooses reads back to the same caption.
  caption += QStringLiteral("\t'quoted'\r\nЁё\x01");
  form.SetCaption(caption);
  QByteArray text = WriteComponentText(&form);
  TTestForm copy(nullptr);
  ReadComponentText(text, QStringLiteral("copy"), &copy);
  EXPECT_EQ(copy.GetCaption(), caption);
}

TEST_F(FormResourceTest, BinaryAndTextFormsConvertBothWays) {
  QByteArray binary = ObjectTextToBinary(kForm, QStringLiteral("main.txt"));
  // The binary form starts with the TPF0 signature.
  ASSERT_TRUE(binary.startsWith("TPF0"));
  QByteArray text = ObjectBinaryToText(binary, QStringLiteral("main.bin"));
  // Only binary forms are compared: the text made from binary is not compared with kForm, but
  // converting it back must give the same bytes.
  EXPECT_EQ(ObjectTextToBinary(text, QStringLiteral("again")), binary);
}

// A plain number at either end of the currency range, without its "c": an amount a double does
// not hold exactly is kept as that amount, so that a currency reads it whole and a variant holds
// a currency; one past either end stays a double, which a currency refuses.
TEST_F(FormResourceTest, PlainNumbersAtBothEndsOfTheCurrencyRange) {
  // A currency's raw value is its amount times 10,000 in 64 bits, so the largest amount is
  // INT64_MAX divided by 10,000, 922337203685477.5807, and the smallest ends in .5808.
  constexpr std::int64_t kMaxRaw = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMinRaw = std::numeric_limits<std::int64_t>::min();
  // Each number is tried twice: as the only value of a row, where Kept is the variant type it
  // becomes, and as Price, where it must read as Raw when Fits is true and be refused otherwise.
  const struct {
    const char* Number;
    bool Fits;
    std::int64_t Raw;
    TVarType Kept;  // what a variant list holds for the number
  } cases[] = {
      {"922337203685477.5807", true, kMaxRaw, varCurrency},
      {"-922337203685477.5808", true, kMinRaw, varCurrency},
      {"922337203685477.5808", false, 0, varDouble},
      {"-922337203685477.5809", false, 0, varDouble},
      {"-922337203685477.5", true, -9223372036854775000LL, varDouble},  // a double holds it
      {"-922337203685477.5808c", true, kMinRaw, varCurrency},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Number);
    const QByteArray number(c.Number);
    // Rows holds a list of tuples, so the number is wrapped in two parentheses to make one row of
    // one value.
    std::unique_ptr<TComponent> rows(
        ReadComponentText("object F: TTestForm\n  object A: TTestWidget\n    Rows = ((" + number + "))\n  end\nend\n",
                          QStringLiteral("rows.txt"), nullptr));
    auto* holder = dynamic_cast<TTestWidget*>(rows->FindComponent(QStringLiteral("A")));
    ASSERT_TRUE(holder != nullptr && holder->Rows.size() == 1 && holder->Rows[0].size() == 1);
    EXPECT_EQ(holder->Rows[0][0].VarType(), c.Kept);

    const QByteArray text = "object F: TTestForm\n  object A: TTestWidget\n    Price = " + number + "\n  end\nend\n";
    if (c.Fits) {
      std::unique_ptr<TComponent> root(ReadComponentText(text, QStringLiteral("price.txt"), nullptr));
      auto* widget = dynamic_cast<TTestWidget*>(root->FindComponent(QStringLiteral("A")));
      ASSERT_NE(widget, nullptr);
      EXPECT_EQ(widget->GetPrice().Raw(), c.Raw);
      continue;
    }
    try {
      std::unique_ptr<TComponent> root(ReadComponentText(text, QStringLiteral("price.txt"), nullptr));
      ADD_FAILURE() << "read as raw "
                    << dynamic_cast<TTestWidget*>(root->FindComponent(QStringLiteral("A")))->GetPrice().Raw();
    } catch (const EReadError& e) {
      EXPECT_TRUE(e.GetMessage().contains(QStringLiteral("line 3: Error reading A.Price: currency value out of range")))
          << e.what();
    }
  }
}

struct TBadForm {
  const char* Name;
  const char* Text;
  const char* Expected;  // part of the message
};

// Inherits FormResourceTest's SetUp, so every case reads with the test classes registered and an
// empty LoadedLog.
class MalformedFormTest : public FormResourceTest, public ::testing::WithParamInterface<TBadForm> {};

TEST_P(MalformedFormTest, RaisesAnErrorNamingSourceLineAndWhatWasExpected) {
  const TBadForm& c = GetParam();
  TTestForm form(nullptr);
  try {
    ReadComponentText(c.Text, QStringLiteral("bad.txt"), &form);
    FAIL() << "no error for " << c.Name;
  } catch (const Exception& e) {
    // Either error type is accepted; the message checks below are what each case must meet.
    EXPECT_TRUE(dynamic_cast<const EParserError*>(&e) || dynamic_cast<const EReadError*>(&e)) << e.what();
    EXPECT_TRUE(e.GetMessage().contains(QStringLiteral("bad.txt, line "))) << e.what();
    EXPECT_TRUE(e.GetMessage().contains(String::fromUtf8(c.Expected))) << e.what();
  }
  // Nothing half-built stays behind.
  EXPECT_EQ(form.GetComponentCount(), 0) << c.Name;
  EXPECT_FALSE(form.InState(csLoading));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedFormTest,
    ::testing::Values(
        TBadForm{"missing end", "object F: TTestForm\n  object A: TTestWidget\n  end\n", "line 4: expected 'end'"},
        TBadForm{"unknown class", "object F: TTestForm\n  object A: TNoSuchThing\n  end\nend\n",
                "line 2: Class TNoSuchThing not found"},
        TBadForm{"unknown property", "object F: TTestForm\n  object A: TTestWidget\n    Widht = 3\n  end\nend\n",
                "line 3: Error reading A.Widht: Property Widht does not exist"},
        TBadForm{"bad enum", "object F: TTestForm\n  object A: TTestWidget\n\n    Shape = tsOval\n  end\nend\n",
                "line 4: Error reading A.Shape: Invalid property value"},
        TBadForm{"bad set member", "object F: TTestForm\n  object A: TTestWidget\n    Options = [toBold, toWide]\n  end\nend\n",
                "line 3: Error reading A.Options: Invalid property value"},
        TBadForm{"string for integer", "object F: TTestForm\n  object A: TTestWidget\n    Left = 'x'\n  end\nend\n",
                "line 3: Error reading A.Left: expected an integer, found string"},
        TBadForm{"unterminated string", "object F: TTestForm\n  Caption = 'abc\nend\n", "line 2: unterminated string"},
        TBadForm{"odd hex digits", "object F: TTestForm\n  object A: TTestWidget\n    Blob = {ABC}\n  end\nend\n",
                "line 3: binary data has an odd number of hexadecimal digits"},
        TBadForm{"missing equals", "object F: TTestForm\n  Caption 'x'\nend\n", "line 2: expected '=', found a string"},
        TBadForm{"property after child", "object F: TTestForm\n  object A: TTestWidget\n  end\n  Caption = 'x'\nend\n",
                "line 4: expected 'object' or 'end'"},
        TBadForm{"unknown method", "object F: TTestForm\n  object A: TTestWidget\n    OnClick = NoSuchHandler\n  end\nend\n",
                "line 3: Error reading A.OnClick: method NoSuchHandler not found"},
        TBadForm{"handler with other parameters",
                "object F: TTestForm\n  object A: TTestWidget\n    OnClick = WrongHandler\n  end\nend\n",
                "line 3: Error reading A.OnClick: method WrongHandler does not take the parameters of OnClick"},
        TBadForm{"bad nested enum", "object F: TTestForm\n  object A: TTestWidget\n    Font.Pitch = fpWide\n  end\nend\n",
                "line 3: Error reading A.Font.Pitch: Invalid property value"},
        TBadForm{"duplicate name", "object F: TTestForm\n  object A: TTestWidget\n  end\n  object A: TTestWidget\n  end\nend\n",
                "line 4: A component named A already exists"},
        TBadForm{"wrong root class", "object F: TTestWidget\nend\n", "line 1: the resource describes a TTestWidget"},
        TBadForm{"text after end", "object F: TTestForm\nend\nobject", "line 3: expected end of text"}),
    [](const ::testing::TestParamInfo<TBadForm>& info) {
      // Test names are built from Name with spaces made underscores, since gtest names take only
      // letters, digits and underscores: missing end becomes missing_end.
      String n = String::fromLatin1(info.param.Name);
      n.replace(QLatin1Char(' '), QLatin1Char('_'));
      return n.toStdString();
    });

TEST_F(FormResourceTest, AFailedReadWithoutRootDeletesTheWholeTree) {
  const char* text = "object F: TTestForm\n  object A: TTestPanel\n    object B: TTestWidget\n      Bogus = 1\n"
                     "    end\n  end\nend\n";
  // LeakSanitizer reports anything left behind; the error must name the line.
  try {
    ReadComponentText(text, QStringLiteral("tree.txt"), nullptr);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_TRUE(e.GetMessage().startsWith(QStringLiteral("tree.txt, line 4: "))) << e.what();
  }
  // The discarded root F is not left where a global lookup would find it.
  EXPECT_EQ(FindGlobalComponent(QStringLiteral("F")), nullptr);
}

TEST_F(FormResourceTest, ReferencesFromCollectionItemsResolveOrLapseWithTheirItem) {
  // C's second Items assignment replaces the collection, so the item whose Target was waiting for
  // B is gone before B is read; its pending reference must lapse with it, while A's resolves once
  // B arrives.
  std::unique_ptr<TComponent> root(ReadComponentText(
      "object F: TTestForm\n"
      "  object A: TTestWidget\n"
      "    Items = <\n      item\n        Target = B\n      end>\n"
      "  end\n"
      "  object C: TTestWidget\n"
      "    Items = <\n      item\n        Target = B\n      end>\n"
      "    Items = <\n      item\n        Caption = 'again'\n      end>\n"  // the first item is gone
      "  end\n"
      "  object B: TTestWidget\n  end\n"
      "end\n",
      QStringLiteral("items"), nullptr));
  auto* a = dynamic_cast<TTestWidget*>(root->FindComponent(QStringLiteral("A")));
  auto* c = dynamic_cast<TTestWidget*>(root->FindComponent(QStringLiteral("C")));
  EXPECT_EQ(a->GetItems()->Item(0)->GetTarget(), root->FindComponent(QStringLiteral("B")));
  ASSERT_EQ(c->GetItems()->GetCount(), 1);
  EXPECT_EQ(c->GetItems()->Item(0)->GetCaption(), QStringLiteral("again"));
  // The new item never named B, so its Target stays null.
  EXPECT_EQ(c->GetItems()->Item(0)->GetTarget(), nullptr);
}

TEST_F(FormResourceTest, ReferencesToAFormReadLaterResolveWhenItArrives) {
  std::unique_ptr<TComponent> first(ReadComponentText(
      "object FirstForm: TTestForm\n  object A: TTestWidget\n    Buddy = SecondForm.B\n  end\nend\n",
      QStringLiteral("first"), nullptr));
  auto* a = dynamic_cast<TTestWidget*>(first->FindComponent(QStringLiteral("A")));
  // A reference to a component on another form stays null while no form of that name has been
  // read.
  EXPECT_EQ(a->GetBuddy(), nullptr);
  std::unique_ptr<TComponent> second(ReadComponentText(
      "object SecondForm: TTestForm\n  object B: TTestWidget\n  end\nend\n", QStringLiteral("second"), nullptr));
  // Reading SecondForm resolves the waiting reference in the first form.
  EXPECT_EQ(a->GetBuddy(), second->FindComponent(QStringLiteral("B")));
  second.reset();  // free notification clears the reference
  EXPECT_EQ(a->GetBuddy(), nullptr);
}

}  // namespace

// Running the form-text fuzz target on the same form again and again keeps nothing: the heap
// holds as many bytes after the 600th run as after the 100th.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STATION_HEAP_COUNTED 1
#endif
#endif
#ifdef STATION_HEAP_COUNTED
#include <sanitizer/allocator_interface.h>
// The fuzz target's entry point, declared so the test can call it directly.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
namespace {
TEST_F(FormResourceTest, RunningTheFuzzTargetOnOneFormKeepsNoMemory) {
  const QByteArray form(kForm);
  auto run = [&] { LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(form.constData()), size_t(form.size())); };
  // The first 100 runs let anything allocated once and then kept be counted before the baseline is
  // taken.
  for (int i = 0; i < 100; i++) run();
  const size_t before = __sanitizer_get_current_allocated_bytes();
  for (int i = 0; i < 500; i++) run();
  const long grown = long(__sanitizer_get_current_allocated_bytes()) - long(before);
  // 4,096 bytes over 500 runs allows under 9 bytes a run on average, so a steady per-run leak
  // pushes past it.
  EXPECT_LT(grown, 4096) << "bytes kept by 500 runs";
}
}  // namespace
#endif
