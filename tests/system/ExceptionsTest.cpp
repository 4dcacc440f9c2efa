// Exception classes: their standard texts, class names, hierarchy and UTF-8 messages.
#include "system/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>

TEST(Exceptions, StandardTextsAndClassNames) {
  const struct {
    // A std::function per row lets one loop raise a different exception class in each.
    std::function<void()> Raise;
    const char* ClassName;
    const char* Message;
  } cases[] = {
      {[] { Abort(); }, "EAbort", "Operation aborted"},
      {[] { throw EZeroDivide(); }, "EZeroDivide", "Floating point division by zero"},
      {[] { throw EDivByZero(); }, "EDivByZero", "Division by zero"},
      {[] { throw EVariantArrayBoundsError(); }, "EVariantArrayBoundsError", "Variant or safe array index out of bounds"},
      {[] { throw EInvalidCast(); }, "EInvalidCast", "Invalid class typecast"},
      {[] { throw EReadError(); }, "EReadError", "Stream read error"},
      {[] { throw EListError(QStringLiteral("List index out of bounds (5)")); }, "EListError", "List index out of bounds (5)"},
  };
  for (const auto& c : cases) {
    try {
      c.Raise();
      ADD_FAILURE() << "no exception: " << c.ClassName;
    } catch (const Exception& e) {
      EXPECT_EQ(e.ClassName(), QString::fromLatin1(c.ClassName));
      EXPECT_EQ(e.GetMessage(), QString::fromUtf8(c.Message));
      // For these ASCII texts what() must give the same bytes as GetMessage.
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
}

TEST(Exceptions, HierarchyLetsCallersCatchFamilies) {
  // Each check throws a derived class and catches it by the base of its family.
  EXPECT_THROW(throw EReadError(), EStreamError);
  EXPECT_THROW(throw EFOpenError(QStringLiteral("Cannot open file x")), EStreamError);
  EXPECT_THROW(throw EVariantTypeCastError(), EVariantError);
  EXPECT_THROW(throw EZeroDivide(), EMathError);
  EXPECT_THROW(throw EIntOverflow(), EIntError);
  // EConvertError is also a std::exception, so code that knows only the standard classes still
  // catches it.
  EXPECT_THROW(throw EConvertError(QStringLiteral("x")), std::exception);
}

TEST(Exceptions, MessagesKeepCyrillicInBothForms) {
  Exception e(QStringLiteral("Нет связи с блоком"));
  EXPECT_EQ(e.GetMessage(), QStringLiteral("Нет связи с блоком"));
  // what() returns UTF-8, so decoding it gives the Cyrillic text back whole.
  EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Нет связи с блоком"));
  // SetMessage must change what() as well, not only GetMessage.
  e.SetMessage(QStringLiteral("Ошибка: ") + e.GetMessage());
  EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Ошибка: Нет связи с блоком"));
}
