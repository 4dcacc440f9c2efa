// The find and simple-filter dialogs are read from the library's form resources: the controls
// named there with their captions, list entries and handlers, and the value boxes of the filter
// rows in the places of the resource's hidden edits.
#include "grid/services/VAZideRuFindDlgs.h"
#include "grid/services/VAZideRuSimpleFilterDlg.h"
#include "ui/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

String CaptionOf(TComponent* form, const char* name) {
  auto* control = dynamic_cast<TControl*>(form->FindComponent(QString::fromLatin1(name)));
  return control ? control->GetCaption() : QStringLiteral("<none>");
}

TEST(DialogFormResource, FindDialogComesFromItsResource) {
  InitializeForms();
  TVAZideRuFindDlg dialog(nullptr);
  EXPECT_EQ(dialog.GetCaption(), QStringLiteral("Поиск"));
  EXPECT_EQ(dialog.GetClientWidth(), 467);
  EXPECT_TRUE(dialog.GetKeyPreview());
  const struct {
    const char* Name;
    const char16_t* Caption;
  } captions[] = {{"Label1", u"&Образец:"},      {"Label2", u"&Поиск в:"},
                  {"Label3", u"&Совпадение:"},   {"Label4", u"Прос&мотр:"},
                  {"lTreeFindRange", u"Искать в дереве:"}, {"cbCharCase", u"С учетом ре&гистра"},
                  {"cbUseFormat", u"С у&четом формата"},   {"bFind", u"На&йти далее"},
                  {"bCancel", u"Закрыть"}};
  // Each failure is tagged with the control's name. The expected captions keep their '&'
  // accelerator markers, so the comparison is against the caption text as stored.
  for (const auto& c : captions) EXPECT_EQ(CaptionOf(&dialog, c.Name), QString::fromUtf16(c.Caption)) << c.Name;
  TStrings* directions = dialog.cbFindDirection->GetItems();
  ASSERT_EQ(directions->GetCount(), 3);
  EXPECT_EQ(directions->Get(0), QStringLiteral("Вверх"));
  EXPECT_EQ(directions->Get(2), QStringLiteral("Все"));
  // The direction list holds three entries, and the resource selects index 2, the last one
  // ("Все"), so a new dialog searches all records. The middle entry's text is not checked.
  EXPECT_EQ(dialog.cbFindDirection->GetItemIndex(), 2) << "all records at first";
  EXPECT_EQ(dialog.cbMatchinType->GetItemIndex(), 0);
  EXPECT_EQ(dialog.GetTreeFindRange()->GetItems()->GetCount(), 4);
  EXPECT_FALSE(dialog.cbCharCase->GetChecked());
  EXPECT_TRUE(dialog.cbUseFormat->GetChecked());
  EXPECT_TRUE(dialog.GetFindButton()->GetDefault());
  // An event counts as set when its handler is non-empty. This check and the one on the find
  // button show that the handler names in the resource were bound, not only that the controls
  // exist.
  EXPECT_TRUE(dialog.OnKeyDown) << "the resource names the form's key handler";
  EXPECT_TRUE(dialog.GetFindButton()->OnClick);
}

TEST(DialogFormResource, SimpleFilterDialogPutsItsValueBoxesWhereTheHiddenEditsAre) {
  InitializeForms();
  TVAZideRuSimpleFilterDialog dialog(nullptr);
  EXPECT_EQ(dialog.GetCaption(), QStringLiteral("Пользовательский фильтр"));
  EXPECT_EQ(dialog.GetClientHeight(), 218);
  EXPECT_EQ(CaptionOf(&dialog, "Label2"), QStringLiteral("Знак '_' обозначает один любой знак"));
  EXPECT_EQ(dialog.AndRadio->GetCaption(), QStringLiteral("&И"));
  EXPECT_TRUE(dialog.AndRadio->GetChecked());
  EXPECT_FALSE(dialog.OrRadio->GetChecked());
  // With csDropDownList the combo box takes no typed text, only entries of its list.
  EXPECT_EQ(dialog.ComboBox1->GetStyle(), csDropDownList);
  const struct {
    const char* Edit;
    TDBComboBoxEh* Box;
  } rows[] = {{"Edit1", dialog.DBComboBoxEh1}, {"Edit2", dialog.DBComboBoxEh2}};
  // Each hidden edit marks where a row's value box belongs. The box must share its left, top and
  // right edges with it; the bottom is not compared, so the box keeps its own height.
  for (const auto& row : rows) {
    auto* edit = dynamic_cast<TEdit*>(dialog.FindComponent(QString::fromLatin1(row.Edit)));
    // Stops at the first missing edit, before it is dereferenced.
    ASSERT_NE(edit, nullptr) << row.Edit;
    EXPECT_FALSE(edit->GetVisible()) << row.Edit;
    const TRect box = row.Box->GetBoundsRect(), place = edit->GetBoundsRect();
    EXPECT_EQ(box.Left, place.Left) << row.Edit;
    EXPECT_EQ(box.Top, place.Top) << row.Edit;
    EXPECT_EQ(box.Right, place.Right) << row.Edit;
  }
  auto* ok = dynamic_cast<TButton*>(dialog.FindComponent(QStringLiteral("Button1")));
  ASSERT_NE(ok, nullptr);
  // With mrOk this button closes the modal dialog as OK, and the form's OnCloseQuery can still
  // refuse the close.
  EXPECT_EQ(ok->GetModalResult(), mrOk);
  EXPECT_TRUE(dialog.OnCloseQuery) << "the resource names the check on OK";
}

}  // namespace
