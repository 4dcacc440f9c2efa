// Edit masks: parsing and formatting rules, and typing into a masked edit.
#include "ui/Mask.h"

#include "ui/Forms.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct TMaskCase {
  const char* Mask;
  const char16_t* Value;
  const char16_t* Shown;
  const char16_t* Saved;
};

const TMaskCase kMasks[] = {
    // Literals kept: the value holds them in place; '/' is the locale's date separator.
    {"!99/99/0000;1;_", u"12.05.2024", u"12.05.2024", u"12.05.2024"},
    {"!99/99/0000;1;_", u"", u"__.__.____", u"  .  .    "},
    // Literals dropped: characters fill the input positions.
    {"000-000;0;_", u"123456", u"123-456", u"123456"},
    {"000-000;0;_", u"12", u"12_-___", u"12"},
    // Leading blanks with '!': the value fills from the right and is trimmed on the left.
    {"!999;0;*", u"7", u"**7", u"7"},
    // Case conversion and escaped literals.
    {">LL\\-00;1; ", u"ab-12", u"AB-12", u"AB-12"},
    {"<LLL;0;_", u"КСП", u"ксп", u"ксп"},
    // Characters that do not fit their position stay blank.
    {"00;0;_", u"a5", u"_5", u" 5"},
};

TEST(EditMask, FormatAndUnformatFollowTheMaskRules) {
  for (const TMaskCase& c : kMasks) {
    TMaskParser p(c.Mask);
    String shown = p.Format(QString::fromUtf16(c.Value));
    EXPECT_EQ(shown, QString::fromUtf16(c.Shown)) << c.Mask;
    EXPECT_EQ(p.Unformat(shown), QString::fromUtf16(c.Saved)) << c.Mask;
  }
  EXPECT_EQ(FormatMaskText("000-000;0;_", "123456"), "123456");
}

TEST(EditMask, CompletenessCountsOnlyRequiredPositions) {
  TMaskParser p("009;1;_");
  EXPECT_TRUE(p.IsComplete("12_"));
  EXPECT_FALSE(p.IsComplete("1__"));
  EXPECT_EQ(p.NextEditable(0), 0);
  TMaskParser d("!99/99/0000;1;_");
  EXPECT_EQ(d.NextEditable(2), 3);
}

void Type(QWidget* w, const QString& text) {
  for (QChar ch : text) {
    int key = ch.isDigit() ? Qt::Key_0 + ch.digitValue() : int(ch.toUpper().unicode());
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, 0, 0, 0, QString(ch));
    QApplication::sendEvent(w, &press);
  }
}

TEST(MaskEditTyping, DigitsSkipLiteralsLettersAreRefusedAndIncompleteTextFailsValidation) {
  InitializeForms();
  TForm f(nullptr);
  auto* e = new TMaskEdit(&f);
  e->SetParent(&f);
  e->SetEditMask("!99/99/0000;1;_");
  QWidget* w = e->Widget();
  EXPECT_EQ(e->GetEditText(), "__.__.____");
  e->SetSelStart(0);
  Type(w, "12x05");
  EXPECT_EQ(e->GetEditText(), "12.05.____");
  EXPECT_THROW(e->ValidateEdit(), EDBEditError);
  Type(w, "2024");
  EXPECT_EQ(e->GetEditText(), "12.05.2024");
  EXPECT_EQ(e->GetText(), "12.05.2024");
  EXPECT_NO_THROW(e->ValidateEdit());
  QKeyEvent bs(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, 0, 0, 0, "\b");
  QApplication::sendEvent(w, &bs);
  EXPECT_EQ(e->GetEditText(), "12.05.202_");
}

}  // namespace
