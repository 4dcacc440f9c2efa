// Caption is published only by the controls that show it as a label (labels, buttons, check
// and radio boxes, panels, group boxes, forms), on the platform and in the library alike. A
// form written while every control published it still reads: its Caption line on an edit, a
// combo or a memo becomes the control's text, on a list or a grid it is dropped, and writing
// the form again writes no such line.
#include "LookupTestSupport.h"
#include "PublishedFormTestSupport.h"
#include "classes/FormResource.h"
#include "db/DataSource.h"
#include "grid/base/GridsEh.h"
#include "grid/base/ToolCtrlsEh.h"
#include "grid/datagrid/DBLookupGridsEh.h"
#include "grid/datagrid/VAZideRu.h"
#include "grid/datagrid/VAZideRuSTFilter.h"
#include "grid/edits/CalculatorEh.h"
#include "grid/edits/DBCtrlsEh.h"
#include "grid/services/DBLookupEh.h"
#include "grid/services/VAZideRuFindDlgs.h"
#include "grid/services/VAZideRuSimpleFilterDlg.h"
#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/Mask.h"
#include "ui/ScrollingWinControl.h"
#include "ui/StdCtrls.h"
#include "ui/TreeView.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// One row of the publisher table: the class name used in failure messages, the class's meta-object
// to query, and whether Caption should appear among its properties.
struct TPublisherCase {
  const char* Name;
  // Taken from staticMetaObject, so the class is checked as declared without creating an instance;
  // indexOfProperty also searches base classes, so an expected false fails if any ancestor
  // publishes Caption.
  const QMetaObject* Meta;
  bool PublishesCaption;
};

// Stringizing T with #T makes each row's Name always match the class whose meta-object it holds,
// so a failure names the right class.
#define CAPTION_CASE(T, publishes) \
  TPublisherCase { #T, &T::staticMetaObject, publishes }

// EXPECT_EQ keeps looping after a mismatch, so one run reports every class whose published Caption
// differs from the table.
TEST(CaptionPublishers, OnlyControlsThatShowACaptionAsALabelPublishIt) {
  // Pairs such as TCustomDBCheckBoxEh false but TDBCheckBoxEh true, or TCustomEdit false and TEdit
  // false, show where in a hierarchy Caption becomes published and that edits never publish it.
  const TPublisherCase cases[] = {
      // The platform's controls.
      CAPTION_CASE(TControl, false), CAPTION_CASE(TWinControl, false), CAPTION_CASE(TCustomControl, false),
      CAPTION_CASE(TGraphicControl, false), CAPTION_CASE(TScrollingWinControl, false),
      CAPTION_CASE(TCustomLabel, true), CAPTION_CASE(TLabel, true), CAPTION_CASE(TStaticText, true),
      CAPTION_CASE(TButtonControl, true), CAPTION_CASE(TButton, true), CAPTION_CASE(TBitBtn, true),
      CAPTION_CASE(TCustomCheckBox, true), CAPTION_CASE(TCheckBox, true), CAPTION_CASE(TRadioButton, true),
      CAPTION_CASE(TSpeedButton, true), CAPTION_CASE(TCustomPanel, true), CAPTION_CASE(TPanel, true),
      CAPTION_CASE(TCustomGroupBox, true), CAPTION_CASE(TGroupBox, true), CAPTION_CASE(TCustomRadioGroup, true),
      CAPTION_CASE(TRadioGroup, true), CAPTION_CASE(TCustomForm, true), CAPTION_CASE(TForm, true),
      CAPTION_CASE(TCustomEdit, false), CAPTION_CASE(TEdit, false), CAPTION_CASE(TCustomMaskEdit, false),
      CAPTION_CASE(TMaskEdit, false), CAPTION_CASE(TCustomMemo, false), CAPTION_CASE(TMemo, false),
      CAPTION_CASE(TCustomListBox, false), CAPTION_CASE(TListBox, false), CAPTION_CASE(TCustomComboBox, false),
      CAPTION_CASE(TComboBox, false), CAPTION_CASE(TScrollBar, false), CAPTION_CASE(TTreeView, false),
      CAPTION_CASE(TStatusBar, false), CAPTION_CASE(TMonthCalendar, false), CAPTION_CASE(THintWindow, false),
      CAPTION_CASE(TBevel, false), CAPTION_CASE(TShape, false), CAPTION_CASE(TPaintBox, false),
      CAPTION_CASE(TImage, false),
      // The library's.
      CAPTION_CASE(TDBCheckBoxEh, true), CAPTION_CASE(TEditButtonControlEh, true), CAPTION_CASE(TSpeedButtonEh, true),
      CAPTION_CASE(TVAZideRuFindDlg, true), CAPTION_CASE(TVAZideRuSimpleFilterDialog, true),
      CAPTION_CASE(TCustomDBEditEh, false), CAPTION_CASE(TDBEditEh, false), CAPTION_CASE(TDBDateTimeEditEh, false),
      CAPTION_CASE(TDBNumberEditEh, false), CAPTION_CASE(TDBComboBoxEh, false),
      CAPTION_CASE(TInplaceFilterEditEh, false), CAPTION_CASE(TDBLookupComboboxEh, false),
      CAPTION_CASE(TCustomDBCheckBoxEh, false), CAPTION_CASE(TCalculatorEh, false),
      CAPTION_CASE(TPopupCalculatorEh, false), CAPTION_CASE(TSizeGripEh, false), CAPTION_CASE(TPopupListboxEh, false),
      CAPTION_CASE(TMRUListboxEh, false), CAPTION_CASE(TPopupMonthCalendarEh, false),
      CAPTION_CASE(TInplaceEdit, false), CAPTION_CASE(TDBGridInplaceEdit, false), CAPTION_CASE(TGridDragWinEh, false),
      CAPTION_CASE(TGridDragBoxEh, false), CAPTION_CASE(TGridMoveLineEh, false), CAPTION_CASE(TCustomGridEh, false),
      CAPTION_CASE(TCustomDrawGridEh, false), CAPTION_CASE(TDrawGridEh, false), CAPTION_CASE(TCustomVAZideRu, false),
      CAPTION_CASE(TVAZideRu, false), CAPTION_CASE(TDBLookupGridEh, false), CAPTION_CASE(TPopupDataGridEh, false),
      CAPTION_CASE(TRowDetailPanelControlEh, false), CAPTION_CASE(TToolTipsWindow, false),
  };
  // indexOfProperty returns -1 for a missing property, so ">= 0" turns the lookup into the
  // expected yes or no.
  for (const TPublisherCase& c : cases)
    EXPECT_EQ(c.Meta->indexOfProperty("Caption") >= 0, c.PublishesCaption) << c.Name;
}

#undef CAPTION_CASE

// A form as the library wrote it while every control published Caption: edits, combos and memos
// wrote their text there, bound ones their record's data.
const char* const kOldForm = R"(object FTest: TForm
  Width = 400
  Height = 600
  Caption = 'old form'
  object dsOrders: TDataSource
  end
  object dsList: TDataSource
  end
  object lLabel: TLabel
    Caption = 'label'
  end
  object eEdit: TEdit
    Caption = 'old edit'
  end
  object eMask: TMaskEdit
    Caption = 'old mask edit'
  end
  object mMemo: TMemo
    Caption = 'old memo'
  end
  object cbCombo: TComboBox
    Caption = 'old combo'
  end
  object lbList: TListBox
    Caption = 'old list'
  end
  object sbScroll: TScrollBar
    Caption = 'old scroll bar'
  end
  object gGrid: TVAZideRu
    Caption = 'old grid'
  end
  object edOwn: TDBEditEh
    Caption = 'own text'
  end
  object edBound: TDBEditEh
    Caption = 'stale order'
    DataSource = dsOrders
    DataField = 'Text'
  end
  object edNumber: TDBNumberEditEh
    Caption = '2,50 кг'
    DisplayFormat = '0.00 кг'
    Value = 2.5
  end
  object edDate: TDBDateTimeEditEh
    Caption = '  .  .    '
  end
  object cbOwn: TDBComboBoxEh
    Caption = 'old combo text'
  end
  object cbLookup: TDBLookupComboboxEh
    Caption = 'Москва'
    DataSource = dsOrders
    DataField = 'Code'
    KeyField = 'Code'
    ListField = 'Text'
    ListSource = dsList
  end
end
)";

/// What the control shows: its published Text where it has one, else its caption text.
String ShownText(TControl* control) {
  // Edits, combos and memos publish Text, and the former Caption line must show up there; controls
  // without a published Text, such as labels or the form, fall back to GetText.
  if (IsPublishedProp(control, QStringLiteral("Text"))) return GetPropValue(control, QStringLiteral("Text")).ToString();
  return control->GetText();
}

TEST(FormerCaptionLine, BecomesTheTextOfControlsWithTextIsDroppedElsewhereAndIsNotWrittenAgain) {
  // The form text names classes from these units (TVAZideRu, TDBEditEh, TDBLookupComboboxEh), so
  // the registrations come before it is read.
  InitializeForms();
  RegisterDBLookupEhClasses();
  RegisterVAZideRuClasses();
  auto orders = MakeCities(2);  // the current record: Code 1, Text "Москва"
  // On record 2, edBound and cbLookup are expected to show 'Минск', while their Caption lines held
  // 'stale order' and record 1's 'Москва'; the result therefore proves they show current data, not
  // the old line.
  orders->Next();               // Code 2, Text "Минск"
  // Three cities in the list source let the lookup combo turn the current Code 2 into its Text
  // 'Минск'.
  auto list = MakeCities(3);
  auto form = std::make_unique<TForm>(nullptr);
  ASSERT_NO_THROW(ReadComponentText(QByteArray(kOldForm), QStringLiteral("old form"), form.get()));
  // Data sets are attached only after the text is read, so the Caption lines are applied first and
  // the bound controls' data replaces them afterwards.
  dynamic_cast<TDataSource*>(form->FindComponent(QStringLiteral("dsOrders")))->SetDataSet(orders.get());
  dynamic_cast<TDataSource*>(form->FindComponent(QStringLiteral("dsList")))->SetDataSet(list.get());

  struct TCase {
    const char* Name;
    const char* Text;  // what the control shows once read (and, bound, given its data)
  };
  // lbList, sbScroll and gGrid expect empty text because their Caption lines are dropped; edNumber
  // keeps '2,50 кг', the same text that DisplayFormat '0.00 кг' gives for 2.5.
  const TCase cases[] = {
      {"FTest", "old form"},
      {"lLabel", "label"},
      {"eEdit", "old edit"},
      {"eMask", "old mask edit"},
      {"mMemo", "old memo"},
      {"cbCombo", "old combo"},
      {"lbList", ""},
      {"sbScroll", ""},
      {"gGrid", ""},
      {"edOwn", "own text"},
      {"edBound", "Минск"},
      {"edNumber", "2,50 кг"},
      {"edDate", "  .  .    "},
      {"cbOwn", "old combo text"},
      {"cbLookup", "Минск"},
  };
  // Written once before the loop, so every case checks the same output, which is printed when a
  // count fails.
  const QByteArray written = WriteComponentText(form.get());
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // FTest is the form itself, which FindComponent on the form does not return, so it is mapped
    // to form directly.
    auto* control = c.Name == std::string("FTest") ? form.get()
                                                   : dynamic_cast<TControl*>(form->FindComponent(QString::fromLatin1(c.Name)));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(ShownText(control), String::fromUtf8(c.Text));
    // Controls that publish Caption, as the first test checks, must write exactly one Caption
    // line, and every other control must write none.
    const bool labelled = IsPublishedProp(control, QStringLiteral("Caption"));
    // The form's own lines are everything before the first two-space-indented "  object " line, so
    // captions of its children are not counted as its own.
    const QList<QByteArray> own = c.Name == std::string("FTest") ? TrimmedLines(written.left(written.indexOf("  object ")))
                                                                  : OwnLinesOf(written, c.Name);
    int captions = 0;
    // Counting instead of a contains check also catches a Caption written twice.
    for (const QByteArray& line : own) captions += line.startsWith("Caption =") ? 1 : 0;
    EXPECT_EQ(captions, labelled ? 1 : 0) << written.constData();
  }
  // The dropped list Caption must not turn into a list item either.
  EXPECT_EQ(dynamic_cast<TListBox*>(form->FindComponent(QStringLiteral("lbList")))->GetItems()->GetCount(), 0);
  // The Caption text '2,50 кг' becomes edNumber's text without changing the Value of 2.5 read from
  // the same object.
  EXPECT_EQ(dynamic_cast<TDBNumberEditEh*>(form->FindComponent(QStringLiteral("edNumber")))->GetValue().ToDouble(), 2.5);
  EXPECT_FALSE(written.contains("stale order")) << "the bound edit writes neither the old nor the new data";
  // Bound controls take their text from the field, so they write no Text line that would carry
  // record data into the form.
  for (const char* name : {"edBound", "cbLookup"})
    for (const QByteArray& line : OwnLinesOf(written, name)) EXPECT_FALSE(line.startsWith("Text =")) << name;
}

/// The Caption lines of a form text, trimmed and sorted.
QList<QByteArray> CaptionLines(const QByteArray& text) {
  QList<QByteArray> lines;
  for (const QByteArray& line : TrimmedLines(text))
    if (line.startsWith("Caption = ")) lines << line;
  // Sorting makes the comparison ignore the order in which components are written; duplicate lines
  // still count.
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The library's own forms read their captions into controls that publish them, and no other
// control of theirs writes one.
TEST(ShippedFormCaptions, TheLibrarysFormsWriteBackTheCaptionLinesTheyHold) {
  InitializeForms();
  RegisterDBLookupEhClasses();
  // Make builds the component as application code would; the test expects it to write exactly the
  // Caption lines its resource holds.
  struct TCase {
    const char* Resource;
    std::function<std::unique_ptr<TComponent>()> Make;
  };
  const TCase cases[] = {
      {":/forms/VAZideRuFindDlg.dfm", [] { return std::make_unique<TVAZideRuFindDlg>(nullptr); }},
      {":/forms/VAZideRuSimpleFilterDialog.dfm", [] { return std::make_unique<TVAZideRuSimpleFilterDialog>(nullptr); }},
      {":/forms/TCALCULATOREH.dfm", [] { return std::make_unique<TCalculatorEh>(nullptr); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Resource);
    QFile file(QString::fromLatin1(c.Resource));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Through the binary form, so that both texts quote alike.
    const String name = QString::fromLatin1(c.Resource);
    const QList<QByteArray> held = CaptionLines(ObjectBinaryToText(ObjectTextToBinary(file.readAll(), name), name));
    // Without this, a resource with no Caption lines would compare two empty lists and pass with
    // nothing checked.
    ASSERT_FALSE(held.isEmpty());
    std::unique_ptr<TComponent> form = c.Make();
    // A control that gains a Caption line the resource lacks, or loses one it held, shows as a
    // difference in the sorted lists.
    EXPECT_EQ(CaptionLines(WriteComponentText(form.get())), held);
  }
}

}  // namespace
