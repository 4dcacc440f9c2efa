// The edits of the family written to form text as the user left them: a fresh edit writes none
// of its published properties that hold their defaults (the password character #0, the number
// edit's currency, an empty value, the check box's "True" and "False" among them), and a password
// character once set is written and read back.
#include "EditTestSupport.h"
#include "classes/ClassRegistry.h"
#include "classes/FormResource.h"
#include "classes/PropertyRegistry.h"
#include "grid/edits/DBCtrlsEh.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const char* const kFamily[] = {"TDBEditEh", "TDBDateTimeEditEh", "TDBNumberEditEh", "TDBComboBoxEh",
                               "TDBCheckBoxEh"};

/// The property lines written for the component Name (its own block, without its children).
QStringList WrittenPropertiesOf(const String& written, const String& name) {
  QStringList lines;
  bool inside = false;
  for (const String& line : written.split(QLatin1Char('\n'))) {
    const String trimmed = line.trimmed();
    if (trimmed.startsWith(QStringLiteral("object ") + name + QLatin1Char(':'))) {
      inside = true;
      continue;
    }
    if (!inside) continue;
    if (trimmed == QLatin1String("end") || trimmed.startsWith(QLatin1String("object "))) break;
    lines << trimmed;
  }
  return lines;
}

TEST(EditFamilyDefaults, AFreshEditWritesOnlyItsPlace) {
  InitializeForms();
  RegisterDBCtrlsEhClasses();
  for (const char* className : kFamily) {
    SCOPED_TRACE(className);
    TForm host(nullptr);
    host.SetName(QStringLiteral("Host"));
    auto* edit = dynamic_cast<TControl*>(CreateComponent(QString::fromLatin1(className), &host));
    ASSERT_NE(edit, nullptr);
    edit->SetName(QStringLiteral("eFresh"));
    edit->SetParent(&host);
    const String written = String::fromUtf8(WriteComponentText(&host));
    const QStringList lines = WrittenPropertiesOf(written, QStringLiteral("eFresh"));
    ASSERT_FALSE(lines.isEmpty()) << written.toStdString();
    for (const String& line : lines) {
      const String name = line.section(QLatin1Char(' '), 0, 0);
      // The place, and what every control of the platform writes (not the edits' own).
      EXPECT_TRUE(QStringList({"Left", "Top", "Width", "Height", "TabOrder", "TabStop", "Anchors", "Color",
                               "ParentColor"})
                      .contains(name))
          << line.toStdString() << " is written for a fresh edit";
    }
  }
}

TEST(EditFamilyDefaults, APasswordCharacterIsWrittenOnceSetAndReadBack) {
  InitializeForms();
  RegisterDBCtrlsEhClasses();
  for (const char* className : {"TDBEditEh", "TDBNumberEditEh", "TDBComboBoxEh"}) {
    SCOPED_TRACE(className);
    TForm host(nullptr);
    host.SetName(QStringLiteral("Host"));
    auto* edit = dynamic_cast<TCustomDBEditEh*>(CreateComponent(QString::fromLatin1(className), &host));
    ASSERT_NE(edit, nullptr);
    edit->SetName(QStringLiteral("ePassword"));
    edit->SetParent(&host);
    EXPECT_EQ(edit->GetPasswordChar(), QChar(0));
    EXPECT_FALSE(WrittenPropertiesOf(String::fromUtf8(WriteComponentText(&host)), QStringLiteral("ePassword"))
                     .join(QLatin1Char('\n'))
                     .contains(QLatin1String("PasswordChar")));
    edit->SetPasswordChar(QChar('*'));
    const String written = String::fromUtf8(WriteComponentText(&host));
    EXPECT_TRUE(WrittenPropertiesOf(written, QStringLiteral("ePassword")).contains(QStringLiteral("PasswordChar = '*'")))
        << written.toStdString();
    RegisterClass<TForm>();
    TForm again(nullptr);
    ReadComponentText(written.toUtf8(), QStringLiteral("password form"), &again);
    auto* copy = dynamic_cast<TCustomDBEditEh*>(again.FindComponent(QStringLiteral("ePassword")));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPasswordChar(), QChar('*'));
  }
}

}  // namespace
