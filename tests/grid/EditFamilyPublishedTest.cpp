// The date-time, number and combo edits as form resources declare them: each publishes the
// family's image, word-wrap, alignment and event properties and its own events, leaves out what
// its value decides itself (mask, length, case, the date-time edit's password character), and
// the events it publishes are called where the edits call them. Also the combo's user mask
// against the field's, and Up/Down in a wrapped combo.
#include "EditTestSupport.h"
#include "classes/ClassRegistry.h"
#include "classes/FormResource.h"
#include "classes/PropertyRegistry.h"
#include "grid/edits/DBCtrlsEh.h"
#include "grid/memtable/MemTableEh.h"
#include "ui/ImgList.h"
#include "ui/WinApi.h"

#include <gtest/gtest.h>

#include <vector>

// A form whose edits name its handlers; each handler records that it ran.
class TEditFamilyHostForm : public TForm {
  // The handlers are invokable, so form text can bind the edits' events to them by name. Each one
  // appends the sender's name and the event to Calls. The image and required-state handlers also
  // change their out values, so their effect is visible.
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TEditFamilyHostForm(TComponent* aOwner) : TForm(aOwner) {}
  Q_INVOKABLE void EdButtonClick(TObject* sender, bool& handled) {
    Calls.push_back(Name(sender) + ":click");
    handled = true;
  }
  Q_INVOKABLE void EdButtonDown(TObject* sender, bool, bool&, bool& handled) {
    Calls.push_back(Name(sender) + ":down");
    handled = true;
  }
  Q_INVOKABLE void EdCloseUp(TObject* sender, bool accept) {
    Calls.push_back(Name(sender) + (accept ? ":closeup accept" : ":closeup"));
  }
  Q_INVOKABLE void EdDropDown(TObject* sender) { Calls.push_back(Name(sender) + ":dropdown"); }
  Q_INVOKABLE void EdUpdateData(TObject* sender, bool& handled) {
    Calls.push_back(Name(sender) + ":update");
    handled = true;
  }
  // Adds 100 to whatever index the edit proposes, so 99 below means the edit proposed -1 and 103
  // means it proposed 3.
  Q_INVOKABLE void EdShiftImageIndex(TObject*, int& imageIndex) { imageIndex += 100; }
  Q_INVOKABLE void EdCheckDrawRequiredState(TObject* sender, bool& drawState) {
    Calls.push_back(Name(sender) + ":required");
    // Inverting the flag makes NeedsRequiredMark return the opposite of what the edit passed in.
    drawState = !drawState;
  }
  // Proposes 10 plus the row; the edit's own handler then adds 100, so row 1 gives 111.
  Q_INVOKABLE void CbGetItemImageIndex(TObject*, int itemIndex, int& imageIndex) { imageIndex = 10 + itemIndex; }
  Q_INVOKABLE void CbNotInList(TObject* sender, const String& newText, bool&) {
    Calls.push_back(Name(sender) + ":notinlist " + newText.toStdString());
  }
  std::vector<std::string> Calls;

private:
  // Senders that are not components are named "?".
  static std::string Name(TObject* sender) {
    auto* component = dynamic_cast<TComponent*>(sender);
    return component ? component->GetName().toStdString() : "?";
  }
};

namespace {

// The three edits share the same image, wrap, alignment and event lines. The date-time and combo
// edits add the drop-down events, the number edit adds a password character and the value 3, and
// the combo adds a mask, a list and its drop-down box settings.
const char* const kFamilyForm = R"(object Host: TEditFamilyHostForm
  Width = 400
  Height = 300
  object Icons: TImageList
    Height = 16
    Width = 16
  end
  object eDate: TDBDateTimeEditEh
    Left = 8
    Top = 8
    Width = 150
    Alignment = taCenter
    HighlightRequired = True
    Images = Icons
    WordWrap = True
    OnButtonClick = EdButtonClick
    OnButtonDown = EdButtonDown
    OnCheckDrawRequiredState = EdCheckDrawRequiredState
    OnCloseUp = EdCloseUp
    OnDropDown = EdDropDown
    OnGetImageIndex = EdShiftImageIndex
    OnUpdateData = EdUpdateData
  end
  object eNumber: TDBNumberEditEh
    Left = 8
    Top = 40
    Width = 150
    Alignment = taCenter
    EditButton.Visible = True
    HighlightRequired = True
    Images = Icons
    PasswordChar = '*'
    Value = 3
    WordWrap = True
    OnButtonClick = EdButtonClick
    OnButtonDown = EdButtonDown
    OnCheckDrawRequiredState = EdCheckDrawRequiredState
    OnGetImageIndex = EdShiftImageIndex
    OnUpdateData = EdUpdateData
  end
  object eCombo: TDBComboBoxEh
    Left = 8
    Top = 72
    Width = 150
    Alignment = taCenter
    DropDownBox.Align = daRight
    DropDownBox.Rows = 3
    DropDownBox.Sizable = True
    DropDownBox.Width = -1
    EditMask = '>ll;1;_'
    HighlightRequired = True
    Images = Icons
    Items.Strings = (
      'AB'
      'CD')
    WordWrap = True
    OnButtonClick = EdButtonClick
    OnButtonDown = EdButtonDown
    OnCheckDrawRequiredState = EdCheckDrawRequiredState
    OnCloseUp = EdCloseUp
    OnDropDown = EdDropDown
    OnGetImageIndex = EdShiftImageIndex
    OnGetItemImageIndex = CbGetItemImageIndex
    OnNotInList = CbNotInList
    OnUpdateData = EdUpdateData
  end
end
)";

// Registers the edit classes and the host form class so the reader can create them and bind the
// handlers. A read error leaves by exception, which the refusal check below expects.
std::unique_ptr<TEditFamilyHostForm> LoadFamilyForm(const QByteArray& text) {
  InitializeForms();
  RegisterDBCtrlsEhClasses();
  RegisterClass<TEditFamilyHostForm>();
  auto form = std::make_unique<TEditFamilyHostForm>(nullptr);
  ReadComponentText(text, QStringLiteral("edit family form"), form.get());
  return form;
}

// A missing component records a failure but still returns null, so callers guard with ASSERT.
template <class T>
T* Find(TComponent* root, const char* name) {
  auto* found = dynamic_cast<T*>(root->FindComponent(QString::fromLatin1(name)));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// Counts whole trimmed lines only, so text inside a longer line is not counted. The result tells
// how many components wrote a given property.
int LinesEqualTo(const String& text, const String& line) {
  int count = 0;
  for (const String& l : text.split(QLatin1Char('\n')))
    if (l.trimmed() == line) ++count;
  return count;
}

// Presses and releases the main button, as the mouse does.
void ClickMainButton(TCustomDBEditEh* edit) {
  // Sends a left-button press and then a release at client point (2,2) as window messages.
  edit->GetButtonControl(0)->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  edit->GetButtonControl(0)->Perform(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

// For each class, every name in Published must be both published and listed by GetPropList. Every
// name in Unpublished must be neither, and setting it by name must throw rather than be ignored.
TEST(EditFamilyPublished, EachEditPublishesWhatItsFamilyPromisesAndNothingItsValueDecides) {
  InitializeForms();
  RegisterDBCtrlsEhClasses();
  struct TCase {
    const char* ClassName;
    std::vector<const char*> Published;
    std::vector<const char*> Unpublished;
  };
  const std::vector<const char*> family = {"Images", "WordWrap", "Alignment", "OnCheckDrawRequiredState",
                                           "OnGetImageIndex", "OnUpdateData", "OnButtonClick", "OnButtonDown",
                                           "EditButton", "Value", "DataField", "DataSource", "ReadOnly"};
  // Appends the class's own names to the family list.
  auto with = [&](std::vector<const char*> more) {
    std::vector<const char*> all = family;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  const TCase cases[] = {
      {"TDBDateTimeEditEh", with({"OnCloseUp", "OnDropDown", "EditFormat", "Kind"}),
       {"EditMask", "MaxLength", "CharCase", "PasswordChar"}},
      {"TDBNumberEditEh", with({"PasswordChar", "currency", "DecimalPlaces", "DisplayFormat", "Increment"}),
       {"EditMask", "MaxLength", "CharCase", "OnCloseUp", "OnDropDown"}},
      {"TDBComboBoxEh",
       with({"OnCloseUp", "OnDropDown", "DropDownBox", "OnGetItemImageIndex", "OnNotInList", "EditMask",
             "PasswordChar", "Items", "KeyItems"}),
       {}},
      {"TDBEditEh", {"Images", "WordWrap", "Alignment", "EditMask", "PasswordChar", "MaxLength", "CharCase"}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.ClassName);
    std::unique_ptr<TComponent> edit(CreateComponent(QString::fromLatin1(c.ClassName), nullptr));
    QStringList listed;
    for (const TPropInfo& info : GetPropList(edit.get())) listed << info.Name;
    for (const char* name : c.Published) {
      EXPECT_TRUE(IsPublishedProp(edit.get(), QString::fromLatin1(name))) << name;
      EXPECT_TRUE(listed.contains(QString::fromLatin1(name))) << name;
    }
    for (const char* name : c.Unpublished) {
      EXPECT_FALSE(IsPublishedProp(edit.get(), QString::fromLatin1(name))) << name;
      EXPECT_FALSE(listed.contains(QString::fromLatin1(name))) << name;
      EXPECT_THROW(SetPropValue(edit.get(), QString::fromLatin1(name), Variant(String())), Exception) << name;
    }
  }
}

// Checks only properties the edit class declares itself that have a default: class-info entry, and
// more than five must qualify so the filter cannot pass on nothing. The drop-down box checks all
// five of its properties.
TEST(EditFamilyPublished, DeclaredDefaultsAreTheFreshEditsValues) {
  InitializeForms();
  RegisterDBCtrlsEhClasses();
  for (const char* className : {"TDBEditEh", "TDBDateTimeEditEh", "TDBNumberEditEh", "TDBComboBoxEh"}) {
    SCOPED_TRACE(className);
    std::unique_ptr<TComponent> edit(CreateComponent(QString::fromLatin1(className), nullptr));
    // The defaults the edit classes declare themselves.
    const QMetaObject* meta = edit->MetaObject();
    int checked = 0;
    for (const TPropInfo& info : GetPropList(edit.get())) {
      // Skips properties inherited from base classes.
      if (info.Meta.propertyIndex() < meta->propertyOffset()) continue;
      if (meta->indexOfClassInfo(("default:" + info.Name).toLatin1().constData()) < 0) continue;
      EXPECT_TRUE(IsDefaultPropValue(edit.get(), info)) << info.Name.toStdString();
      ++checked;
    }
    EXPECT_GT(checked, 5);
  }
  TDropDownBoxEh box;
  for (const TPropInfo& info : GetPropList(&box))
    EXPECT_TRUE(IsDefaultPropValue(&box, info)) << info.Name.toStdString();
  EXPECT_EQ(GetPropList(&box).size(), 5);
}

// Loads the form text and shows the form. It then checks that the three edits share the family
// behaviour and that each bound handler runs where the edit calls it.
TEST(EditFamilyPublished, FormResourceSetsTheEditsAndTheirEventsAreCalled) {
  auto form = LoadFamilyForm(QByteArray(kFamilyForm));
  auto* icons = Find<TCustomImageList>(form.get(), "Icons");
  auto* date = Find<TDBDateTimeEditEh>(form.get(), "eDate");
  auto* number = Find<TDBNumberEditEh>(form.get(), "eNumber");
  auto* combo = Find<TDBComboBoxEh>(form.get(), "eCombo");
  ASSERT_TRUE(date && number && combo && icons);
  form->Show();
  SpinUntil([&] { return form->Widget()->isVisible(); });

  for (TCustomDBEditEh* edit : std::vector<TCustomDBEditEh*>{date, number, combo}) {
    SCOPED_TRACE(edit->GetName().toStdString());
    EXPECT_EQ(edit->GetImages(), icons);
    EXPECT_TRUE(edit->GetEditImage()->GetVisible()) << "Images shows the image";
    EXPECT_TRUE(edit->GetWordWrap());
    EXPECT_EQ(edit->GetAlignment(), taCenter);
    EXPECT_TRUE(edit->IsAlignmentStored());
    const std::string name = edit->GetName().toStdString();

    form->Calls.clear();
    // Down comes before click, and because the down handler sets handled, the press opens no
    // drop-down.
    ClickMainButton(edit);
    EXPECT_EQ(form->Calls, (std::vector<std::string>{name + ":down", name + ":click"}));
    EXPECT_FALSE(edit->GetDroppedDown()) << "the handled press does not drop down";

    form->Calls.clear();
    edit->UpdateData();
    std::vector<std::string> posted{name + ":update"};
    // The combo first reports its text as not in its list, then posts.
    if (edit == combo) posted.insert(posted.begin(), name + ":notinlist " + edit->GetText().toStdString());
    EXPECT_EQ(form->Calls, posted) << "the handler takes over posting";

    form->Calls.clear();
    // unhandled is true when the value is null or the text is empty. Because the handler inverts
    // drawState, the mark is expected exactly when neither is empty.
    const bool unhandled = edit->GetValue().IsNull() || edit->GetText().isEmpty();
    EXPECT_EQ(edit->NeedsRequiredMark(), !unhandled) << "the handler turns the decision round";
    EXPECT_EQ(form->Calls, (std::vector<std::string>{name + ":required"}));
  }
  // The date edit has no value and proposes -1, which the handler raises to 99. The number holds
  // 3, which becomes 103.
  EXPECT_EQ(date->GetEditImage()->GetImageIndex(), 99) << "no value: -1, shifted by the handler";
  EXPECT_EQ(number->GetEditImage()->GetImageIndex(), 103) << "the number's value, shifted by the handler";
  EXPECT_EQ(number->GetPasswordChar(), QChar('*'));

  // The drop-downs of the date-time and the combo edit tell their events.
  for (TCustomDBEditEh* edit : std::vector<TCustomDBEditEh*>{date, combo}) {
    SCOPED_TRACE(edit->GetName().toStdString());
    const std::string name = edit->GetName().toStdString();
    // Focus is retried until it is granted, because the form just shown may not take focus at
    // once.
    ASSERT_TRUE(SpinUntil([&] {
      edit->SetFocus();
      return edit->Focused();
    }));
    form->Calls.clear();
    // DropDown followed by CloseUp(false) must report a dropdown and then a closeup without
    // accept.
    edit->DropDown();
    edit->CloseUp(false);
    EXPECT_EQ(form->Calls, (std::vector<std::string>{name + ":dropdown", name + ":closeup"}));
  }

  // The combo's rows pick their images through the item event, then the edit's event.
  combo->SetItemIndex(1);
  // For row 1, CbGetItemImageIndex gives 10 + 1 = 11, and EdShiftImageIndex then adds 100.
  EXPECT_EQ(combo->GetEditImage()->GetImageIndex(), 111);
  form->Calls.clear();
  combo->UpdateData();
  EXPECT_EQ(form->Calls, (std::vector<std::string>{"eCombo:update"})) << "a row of the list is in the list";
  EXPECT_EQ(combo->GetEditMaskEh(), ">ll;1;_");
  EXPECT_TRUE(combo->IsEditMaskStored());
  EXPECT_EQ(combo->GetDropDownBox()->GetAlign(), daRight);
  EXPECT_EQ(combo->GetDropDownBox()->GetRows(), 3);
  EXPECT_TRUE(combo->GetDropDownBox()->GetSizable());
  EXPECT_EQ(combo->GetDropDownBox()->GetWidth(), -1);
}

// Writes the loaded form and counts lines. Lines all three edits set appear 3 times, the drop-down
// events of the date-time and combo edits appear twice, and lines only one edit sets appear once.
TEST(EditFamilyPublished, WrittenFormsHoldTheAssignedValuesOnceAndNothingUnpublished) {
  auto form = LoadFamilyForm(QByteArray(kFamilyForm));
  auto* number = Find<TDBNumberEditEh>(form.get(), "eNumber");
  auto* date = Find<TDBDateTimeEditEh>(form.get(), "eDate");
  ASSERT_TRUE(number && date);
  // MaxLength and CharCase are set on edits that do not publish them, and the date's format has
  // made a mask. None of these may reach the written text.
  number->SetMaxLength(7);
  number->SetCharCase(ecUpperCase);
  date->SetMaxLength(7);
  ASSERT_FALSE(date->GetEditMask().isEmpty()) << "the edit format made a mask";

  const String written = String::fromUtf8(WriteComponentText(form.get()));
  for (const char* line :
       {"Alignment = taCenter", "Images = Icons", "WordWrap = True", "OnButtonClick = EdButtonClick",
        "OnButtonDown = EdButtonDown", "OnCheckDrawRequiredState = EdCheckDrawRequiredState",
        "OnGetImageIndex = EdShiftImageIndex", "OnUpdateData = EdUpdateData"})
    EXPECT_EQ(LinesEqualTo(written, QString::fromLatin1(line)), 3) << line << "\n" << written.toStdString();
  for (const char* line : {"OnCloseUp = EdCloseUp", "OnDropDown = EdDropDown"})
    EXPECT_EQ(LinesEqualTo(written, QString::fromLatin1(line)), 2) << line;
  for (const char* line : {"EditMask = '>ll;1;_'", "DropDownBox.Align = daRight", "DropDownBox.Rows = 3",
                           "DropDownBox.Sizable = True", "DropDownBox.Width = -1",
                           "OnGetItemImageIndex = CbGetItemImageIndex", "OnNotInList = CbNotInList",
                           "PasswordChar = '*'"})
    EXPECT_EQ(LinesEqualTo(written, QString::fromLatin1(line)), 1) << line << "\n" << written.toStdString();
  // The combo publishes its length (its mask sets it) and case; the other two do not.
  const String dateAndNumber = written.left(written.indexOf(QStringLiteral("object eCombo")));
  for (const char* absent : {"MaxLength", "CharCase"})
    EXPECT_FALSE(dateAndNumber.contains(QString::fromLatin1(absent))) << absent << "\n" << written.toStdString();
  EXPECT_FALSE(written.contains(QStringLiteral("DropDownBox.AutoDrop")));
  // EditMask occurs once in the whole text, from the combo.
  EXPECT_EQ(written.count(QStringLiteral("EditMask")), 1) << "only the combo's own mask\n" << written.toStdString();

  // The written text must read back with the combo's box settings and mask and the date's wrap
  // intact.
  auto again = LoadFamilyForm(written.toUtf8());
  auto* combo = Find<TDBComboBoxEh>(again.get(), "eCombo");
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->GetDropDownBox()->GetRows(), 3);
  EXPECT_EQ(combo->GetEditMaskEh(), ">ll;1;_");
  EXPECT_TRUE(Find<TDBDateTimeEditEh>(again.get(), "eDate")->GetWordWrap());

  // A form that sets what the date-time edit leaves out is refused, not half read.
  QByteArray refused = QByteArray(kFamilyForm).replace("    Alignment = taCenter\n    HighlightRequired = True\n    Images",
                                                       "    MaxLength = 4\n    HighlightRequired = True\n    Images");
  // The pattern matches only eDate's lines, whose Alignment line is followed by HighlightRequired.
  // The assert proves the swap actually happened.
  ASSERT_TRUE(refused.contains("MaxLength = 4"));
  // The reader throws on the unpublished MaxLength instead of skipping it.
  EXPECT_THROW(LoadFamilyForm(refused), Exception);
}

// A combo bound to a field follows the field's mask until the user gives it one; the user's
// mask then stays while the record and the field's mask change.
TEST(EditFamilyPublished, TheCombosOwnMaskStaysWhenTheFieldChanges) {
  // Builds a memory table with a masked Code field and two rows, then binds a combo to it.
  TEditForm f;
  auto* table = new TMemTableEh(f.Form.get());
  table->GetFieldDefs()->Add(QStringLiteral("Code"), ftString, 10);
  table->CreateDataSet();
  TField* code = table->FieldByName(QStringLiteral("Code"));
  code->SetEditMask(QStringLiteral("000;1;_"));
  for (const char* value : {"123", "456"}) {
    table->Append();
    code->SetAsString(QString::fromLatin1(value));
    table->Post();
  }
  table->First();
  auto* source = new TDataSource(f.Form.get());
  source->SetDataSet(table);
  auto* combo = new TDBComboBoxEh(f.Form.get());
  combo->SetParent(f.Form.get());
  combo->SetDataSource(source);
  combo->SetDataField(QStringLiteral("Code"));
  // The combo shows the field's mask but does not store it.
  EXPECT_EQ(combo->GetEditMaskEh(), "000;1;_") << "the field's mask until one is given";
  EXPECT_FALSE(combo->IsEditMaskStored());

  // Setting the mask by name, as the reader does, makes it the combo's own mask and marks it
  // stored.
  SetPropValue(combo, QStringLiteral("EditMask"), Variant(String("99-9;1;_")));
  EXPECT_TRUE(combo->IsEditMaskStored());
  // Moving to another record, changing the field's mask and coming back must not replace the
  // user's mask.
  table->Next();
  code->SetEditMask(QStringLiteral("0000;1;_"));
  table->First();
  EXPECT_EQ(combo->GetEditMaskEh(), "99-9;1;_") << "the user's mask stays";
}

// With WordWrap Up and Down move between the lines of the text; they step the item only while
// the whole text is selected. Without it they step whatever is selected.
TEST(EditFamilyPublished, UpAndDownStepAWrappedComboOnlyWithTheWholeTextSelected) {
  // Each case starts on row 1 of three items. Only with wrap on and no full selection do Up and
  // Down leave the row unchanged.
  struct TCase {
    const char* Name;
    bool WordWrap;
    bool WholeText;
    int Key;
    int Row;  // after the key, from row 1 of three
  };
  const TCase cases[] = {
      {"wrapped, caret only, Down", true, false, Qt::Key_Down, 1},
      {"wrapped, caret only, Up", true, false, Qt::Key_Up, 1},
      {"wrapped, all selected, Down", true, true, Qt::Key_Down, 2},
      {"wrapped, all selected, Up", true, true, Qt::Key_Up, 0},
      {"single line, caret only, Down", false, false, Qt::Key_Down, 2},
      {"single line, all selected, Up", false, true, Qt::Key_Up, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TEditForm f;
    auto* combo = new TDBComboBoxEh(f.Form.get());
    combo->SetParent(f.Form.get());
    combo->SetBounds(10, 10, 150, 40);
    combo->SetWordWrap(c.WordWrap);
    for (const char* item : {"first item", "second item", "third item"}) combo->GetItems()->Add(QString::fromLatin1(item));
    f.Show();
    ASSERT_TRUE(f.Focus(combo));
    combo->SetItemIndex(1);
    if (c.WholeText) {
      combo->SelectAll();
    } else {
      // Caret at position 3 with nothing selected.
      combo->SetSelStart(3);
      combo->SetSelLength(0);
    }
    SendKey(combo, c.Key);
    EXPECT_EQ(combo->GetItemIndex(), c.Row);
  }
}

}  // namespace

#include "EditFamilyPublishedTest.moc"
