// Field classes: values through the native buffers, texts with display and edit formats,
// conversions and their errors, validation and the text events, old values.
#include "TestLink.h"
#include "classes/Strings.h"
#include "db/DBErrors.h"
#include "db/FieldDefs.h"
#include "system/DateTime.h"

namespace {

/// One row with a column of each kind the program uses; opened with default fields.
struct TAllTypes {
  // Declares fourteen columns whose order fixes each field's number and index, then one row whose
  // values follow the same order: "abc" fits the string size of 5, 65535 is the top of the word
  // range and 2^40 needs more than 32 bits.
  TAllTypes() {
    Data.SetName(QStringLiteral("T"));
    Data.AddColumn(QStringLiteral("S"), ftString, 5);
    Data.AddColumn(QStringLiteral("I"), ftInteger);
    Data.AddColumn(QStringLiteral("Small"), ftSmallint);
    Data.AddColumn(QStringLiteral("W"), ftWord);
    Data.AddColumn(QStringLiteral("L"), ftLargeint);
    Data.AddColumn(QStringLiteral("F"), ftFloat);
    Data.AddColumn(QStringLiteral("C"), ftBCD);
    Data.AddColumn(QStringLiteral("B"), ftBoolean);
    Data.AddColumn(QStringLiteral("D"), ftDate);
    Data.AddColumn(QStringLiteral("Tm"), ftTime);
    Data.AddColumn(QStringLiteral("DT"), ftDateTime);
    Data.AddColumn(QStringLiteral("M"), ftMemo);
    Data.AddColumn(QStringLiteral("Bl"), ftBlob);
    Data.AddColumn(QStringLiteral("V"), ftVariant);
    Data.AddRow({QStringLiteral("abc"), 1234, 7, 65535, 1LL << 40, 1234.5, Currency(12.34), true,
                 EncodeDate(2024, 2, 1), EncodeTime(13, 45, 30, 0), EncodeDateTime(2024, 2, 1, 8, 5, 0, 0),
                 QStringLiteral("long text"), BytesToVarArray(QByteArray("\x01\x02", 2)), 3.5});
    // Opening after the columns and the row exist is what creates the default fields the tests
    // look up by name.
    Data.Open();
  }
  TField* F(const char* name) { return Data.FieldByName(QString::fromLatin1(name)); }
  TVectorDataSet Data;
};

}  // namespace

TEST(Fields, DefaultFieldsGetTheClassOfTheirType) {
  TAllTypes t;
  EXPECT_TRUE(dynamic_cast<TStringField*>(t.F("S")));
  EXPECT_TRUE(dynamic_cast<TIntegerField*>(t.F("I")));
  EXPECT_TRUE(dynamic_cast<TSmallintField*>(t.F("Small")));
  EXPECT_TRUE(dynamic_cast<TWordField*>(t.F("W")));
  EXPECT_TRUE(dynamic_cast<TLargeintField*>(t.F("L")));
  EXPECT_TRUE(dynamic_cast<TFloatField*>(t.F("F")));
  EXPECT_TRUE(dynamic_cast<TBCDField*>(t.F("C")));
  EXPECT_TRUE(dynamic_cast<TBooleanField*>(t.F("B")));
  EXPECT_TRUE(dynamic_cast<TDateField*>(t.F("D")));
  EXPECT_TRUE(dynamic_cast<TTimeField*>(t.F("Tm")));
  EXPECT_TRUE(dynamic_cast<TDateTimeField*>(t.F("DT")));
  EXPECT_TRUE(dynamic_cast<TMemoField*>(t.F("M")));
  EXPECT_TRUE(dynamic_cast<TBlobField*>(t.F("Bl")));
  EXPECT_TRUE(dynamic_cast<TVariantField*>(t.F("V")));
  // The size comes from the third argument of AddColumn, and the field number counts from 1, so I,
  // the second column, is number 2.
  EXPECT_EQ(t.F("S")->GetSize(), 5);
  EXPECT_EQ(t.F("I")->GetFieldNo(), 2);
  // Numeric fields are right-justified and string fields left-justified.
  EXPECT_EQ(t.F("I")->GetAlignment(), taRightJustify);
  EXPECT_EQ(t.F("S")->GetAlignment(), taLeftJustify);
}

TEST(Fields, ValuesComeBackThroughTheNativeBuffersUnchanged) {
  TAllTypes t;
  EXPECT_EQ(t.F("S")->GetAsString(), QStringLiteral("abc"));
  EXPECT_EQ(t.F("I")->GetAsInteger(), 1234);
  // The smallint value must come back as a smallint variant and not widened to a larger integer
  // type.
  EXPECT_EQ(VarType(t.F("Small")->GetValue()), varSmallint);
  EXPECT_EQ(t.F("W")->GetAsInteger(), 65535);
  EXPECT_EQ(t.F("L")->GetAsLargeInt(), 1LL << 40);
  EXPECT_DOUBLE_EQ(t.F("F")->GetAsFloat(), 1234.5);
  EXPECT_EQ(t.F("C")->GetAsCurrency(), Currency(12.34));
  EXPECT_TRUE(t.F("B")->GetAsBoolean());
  EXPECT_DOUBLE_EQ(t.F("D")->GetAsDateTime(), EncodeDate(2024, 2, 1));
  // The time and date-time values travel through millisecond counts, so they are compared with a
  // 1e-9 day tolerance instead of exact equality.
  EXPECT_NEAR(t.F("Tm")->GetAsDateTime(), EncodeTime(13, 45, 30, 0), 1e-9);
  EXPECT_NEAR(t.F("DT")->GetAsDateTime(), EncodeDateTime(2024, 2, 1, 8, 5, 0, 0), 1e-9);
  EXPECT_EQ(t.F("M")->GetAsString(), QStringLiteral("long text"));
  EXPECT_EQ(t.F("Bl")->GetAsBytes(), QByteArray("\x01\x02", 2));
  EXPECT_DOUBLE_EQ(t.F("V")->GetAsFloat(), 3.5);

  // The date travels as the native day number and comes back to the same TDateTime.
  TDateTimeRec native{};
  ASSERT_TRUE(t.F("D")->GetData(&native));
  // The native date is the whole TDateTime day number plus DateDelta, the offset that lets the
  // buffer count days from its own origin.
  EXPECT_EQ(native.Date, int(EncodeDate(2024, 2, 1)) + DateDelta);
  ASSERT_TRUE(t.F("Tm")->GetData(&native));
  // The native time counts milliseconds since midnight: 13:45:30 is 49530 seconds, which is
  // 49530000 ms.
  EXPECT_EQ(native.Time, (13 * 3600 + 45 * 60 + 30) * 1000);

  t.Data.Edit();
  // A moment before day 0 has a negative TDateTime, and its date and time must both survive the
  // trip through the buffer.
  t.F("DT")->SetAsDateTime(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0));  // before day 0
  t.F("Tm")->SetAsString(QStringLiteral("07:08:09"));
  t.Data.Post();
  EXPECT_NEAR(t.F("DT")->GetAsDateTime(), EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), 1e-9);
  EXPECT_NEAR(t.F("Tm")->GetAsDateTime(), EncodeTime(7, 8, 9, 0), 1e-9);
}

TEST(Fields, TextsUseDisplayAndEditFormats) {
  TAllTypes t;
  auto* i = static_cast<TIntegerField*>(t.F("I"));
  auto* f = static_cast<TFloatField*>(t.F("F"));
  auto* d = static_cast<TDateField*>(t.F("D"));
  EXPECT_EQ(i->GetDisplayText(), QStringLiteral("1234"));
  // The default texts use a decimal comma and a dd.mm.yyyy date.
  EXPECT_EQ(f->GetDisplayText(), QStringLiteral("1234,5"));
  EXPECT_EQ(d->GetDisplayText(), QStringLiteral("01.02.2024"));
  EXPECT_EQ(t.F("Tm")->GetDisplayText(), QStringLiteral("13:45:30"));
  EXPECT_EQ(t.F("B")->GetDisplayText(), QStringLiteral("True"));
  // Memo and blob fields show a fixed placeholder instead of their contents.
  EXPECT_EQ(t.F("M")->GetDisplayText(), QStringLiteral("(MEMO)"));
  EXPECT_EQ(t.F("Bl")->GetDisplayText(), QStringLiteral("(BLOB)"));

  // The display format drives GetDisplayText and the edit format drives GetText, so the integer
  // reads "1234,00" on screen but "1234" for editing.
  i->SetDisplayFormat(QStringLiteral("0.00"));
  i->SetEditFormat(QStringLiteral("0"));
  f->SetDisplayFormat(QStringLiteral("0.000"));
  d->SetDisplayFormat(QStringLiteral("yyyy-mm-dd"));
  EXPECT_EQ(i->GetDisplayText(), QStringLiteral("1234,00"));
  EXPECT_EQ(i->GetText(), QStringLiteral("1234"));
  EXPECT_EQ(f->GetDisplayText(), QStringLiteral("1234,500"));
  EXPECT_EQ(f->GetText(), QStringLiteral("1234,500"));  // no edit format: the display format
  EXPECT_EQ(d->GetDisplayText(), QStringLiteral("2024-02-01"));
  // A date's edit text keeps the default dd.mm.yyyy form even when a display format is set.
  EXPECT_EQ(d->GetText(), QStringLiteral("01.02.2024"));

  auto* b = static_cast<TBooleanField*>(t.F("B"));
  // The two display values are separated by a semicolon, the first for true and the second for
  // false.
  b->SetDisplayValues(QStringLiteral("Да;Нет"));
  EXPECT_EQ(b->GetDisplayText(), QStringLiteral("Да"));
}

TEST(Fields, TextInputIsConvertedOrRejectedWithTheFieldName) {
  TAllTypes t;
  t.Data.Edit();
  // Text input is parsed with the same decimal comma the display uses.
  t.F("F")->SetAsString(QStringLiteral("2,25"));
  EXPECT_DOUBLE_EQ(t.F("F")->GetAsFloat(), 2.25);
  // Surrounding spaces are ignored, and the empty text on the next line makes the field null
  // instead of raising.
  t.F("I")->SetText(QStringLiteral(" 42 "));
  EXPECT_EQ(t.F("I")->GetAsInteger(), 42);
  t.F("I")->SetText(QString());
  EXPECT_TRUE(t.F("I")->IsNull());
  auto* b = static_cast<TBooleanField*>(t.F("B"));
  b->SetDisplayValues(QStringLiteral("Да;Нет"));
  // "н" is accepted as false and "ДА" as true, so the display values are matched without regard to
  // case, and "н" matches "Нет" even though it is only its first letter.
  b->SetAsString(QStringLiteral("н"));
  EXPECT_FALSE(b->GetAsBoolean());
  b->SetAsString(QStringLiteral("ДА"));
  EXPECT_TRUE(b->GetAsBoolean());
  t.F("S")->SetAsString(QStringLiteral("abcdefgh"));
  EXPECT_EQ(t.F("S")->GetAsString(), QStringLiteral("abcde"));  // cut to Size

  struct TCase {
    const char* Field;
    const char* Text;
    const char* Error;
  };
  // Parse failures quote the rejected text, while range failures give the number unquoted and add
  // the allowed range of the field type.
  const TCase cases[] = {
      {"I", "12x", "'12x' is not a valid integer value for field 'I'"},
      {"F", "1.2.3", "'1.2.3' is not a valid floating point value for field 'F'"},
      {"B", "может", "'может' is not a valid boolean value for field 'B'"},
      {"Small", "40000", "40000 is not a valid value for field 'Small'. The allowed range is -32768 to 32767"},
      {"W", "-1", "-1 is not a valid value for field 'W'. The allowed range is 0 to 65535"},
  };
  // ADD_FAILURE lets the loop go on to the remaining cases, whereas FAIL would return from the
  // whole test.
  for (const TCase& c : cases) {
    try {
      t.F(c.Field)->SetAsString(QString::fromUtf8(c.Text));
      ADD_FAILURE() << c.Field << " accepted " << c.Text;
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.GetMessage(), QString::fromUtf8(c.Error));
    }
  }
  auto* i = static_cast<TIntegerField*>(t.F("I"));
  // The bounds are inclusive: 11 is refused and the maximum, 10, is stored.
  i->SetMinValue(1);
  i->SetMaxValue(10);
  EXPECT_THROW(i->SetAsInteger(11), EDatabaseError);
  i->SetAsInteger(10);
  EXPECT_EQ(i->GetAsInteger(), 10);
}

TEST(Fields, ReadingAsAnotherTypeConvertsOrNamesTheField) {
  TAllTypes t;
  EXPECT_EQ(t.F("I")->GetAsString(), QStringLiteral("1234"));
  EXPECT_DOUBLE_EQ(t.F("I")->GetAsFloat(), 1234.0);
  EXPECT_EQ(t.F("F")->GetAsInteger(), 1234);  // 1234.5 rounds half to even
  // A BCD value read as text uses the decimal comma, so 12.34 becomes "12,34".
  EXPECT_EQ(t.F("C")->GetAsString(), QStringLiteral("12,34"));
  EXPECT_EQ(t.F("B")->GetAsInteger(), 1);
  try {
    // Text that is not a number cannot be read as an integer, and the error names both the value
    // and the field.
    t.F("S")->GetAsInteger();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.GetMessage(), QStringLiteral("'abc' is not a valid integer value for field 'S'"));
  }
}

TEST(Fields, NullClearAndVariantAssignment) {
  TAllTypes t;
  t.Data.Edit();
  t.F("I")->Clear();
  EXPECT_TRUE(t.F("I")->IsNull());
  EXPECT_TRUE(VarIsNull(t.F("I")->GetValue()));
  // A null integer reads as 0 and displays as empty text.
  EXPECT_EQ(t.F("I")->GetAsInteger(), 0);
  EXPECT_EQ(t.F("I")->GetDisplayText(), QString());
  // A variant holding text is converted by the field's own parsing, the same way a date takes
  // "05.06.2023" below as 5 June 2023.
  t.F("I")->SetValue(Variant(QStringLiteral("17")));
  EXPECT_EQ(t.F("I")->GetAsInteger(), 17);
  t.F("S")->SetValue(Null());
  EXPECT_TRUE(t.F("S")->IsNull());
  t.F("D")->SetValue(Variant(QStringLiteral("05.06.2023")));
  EXPECT_DOUBLE_EQ(t.F("D")->GetAsDateTime(), EncodeDate(2023, 6, 5));
  t.Data.Post();
  // Column 0 is S, so the null set on the field reaches the stored row only through Post.
  EXPECT_TRUE(VarIsNull(t.Data.Rows[0][0]));
}

TEST(Fields, OldValueKeepsWhatTheRecordHeldBeforeTheEdit) {
  TAllTypes t;
  t.Data.Edit();
  t.F("I")->SetAsInteger(5);
  // While editing, the old value is what the record held before Edit, and both the new and the
  // current value already show 5.
  EXPECT_EQ(t.F("I")->GetOldValue().ToInteger(), 1234);
  EXPECT_EQ(t.F("I")->GetNewValue().ToInteger(), 5);
  EXPECT_EQ(t.F("I")->GetCurValue().ToInteger(), 5);
  EXPECT_EQ(t.Data.GetState(), dsEdit);  // the temporary states are left again
  EXPECT_TRUE(t.Data.GetModified());
  t.Data.Post();
  // After Post, this dataset still reports the value from before the edit as the old one.
  EXPECT_EQ(t.F("I")->GetOldValue().ToInteger(), 1234);
}

TEST(Fields, OnValidateSeesTheNewValueAndCanRefuseIt) {
  TAllTypes t;
  int seen = 0;
  // The handler reads the field itself, so it runs only after the new value is in the record
  // buffer.
  t.F("I")->OnValidate = [&](TField* f) {
    seen = f->GetAsInteger();
    if (seen < 0) throw EDatabaseError(QStringLiteral("negative"));
  };
  t.Data.Edit();
  t.F("I")->SetAsInteger(77);
  EXPECT_EQ(seen, 77);
  EXPECT_THROW(t.F("I")->SetAsInteger(-1), EDatabaseError);
  // A value the handler refuses is not kept; the last accepted value, 77, stays.
  EXPECT_EQ(t.F("I")->GetAsInteger(), 77);

  // A date is validated in its own format too.
  double seenDate = 0;
  t.F("D")->OnValidate = [&](TField* f) { seenDate = f->GetAsDateTime(); };
  t.F("D")->SetAsDateTime(EncodeDate(2020, 3, 4));
  EXPECT_DOUBLE_EQ(seenDate, EncodeDate(2020, 3, 4));
}

TEST(Fields, TextEventsAndChangeEvent) {
  TAllTypes t;
  TField* i = t.F("I");
  // The display flag separates the display text, marked "#", from the edit text, marked "=".
  i->OnGetText = [](TField* f, String& text, bool display) {
    text = (display ? QStringLiteral("#") : QStringLiteral("=")) + f->GetAsString();
  };
  // OnSetText replaces the field's own parsing, so "abc" is stored as its length, 3.
  i->OnSetText = [](TField* f, const String& text) { f->SetAsInteger(text.size()); };
  int changes = 0;
  i->OnChange = [&](TField*) { ++changes; };
  EXPECT_EQ(i->GetDisplayText(), QStringLiteral("#1234"));
  EXPECT_EQ(i->GetText(), QStringLiteral("=1234"));
  t.Data.Edit();
  i->SetText(QStringLiteral("abc"));
  EXPECT_EQ(i->GetAsInteger(), 3);
  // Setting the text once raises exactly one change event, even though the handler stores the
  // value through SetAsInteger.
  EXPECT_EQ(changes, 1);
}

TEST(Fields, ReadOnlyFieldsRefuseEditsAndNamesAndLabels) {
  TAllTypes t;
  TField* s = t.F("S");
  s->SetReadOnly(true);
  EXPECT_FALSE(s->GetCanModify());
  EXPECT_TRUE(t.F("I")->GetCanModify());
  t.Data.Edit();
  try {
    s->SetAsString(QStringLiteral("x"));
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.GetMessage(), QStringLiteral("Field 'S' cannot be modified"));
  }
  // Cancel leaves edit state, which the refused write left in place.
  t.Data.Cancel();
  // The display name falls back to the field name until a label is set, and the display width
  // starts at the string size, 5.
  EXPECT_EQ(s->GetDisplayName(), QStringLiteral("S"));
  s->SetDisplayLabel(QStringLiteral("Строка"));
  EXPECT_EQ(s->GetDisplayName(), QStringLiteral("Строка"));
  EXPECT_EQ(s->GetDisplayWidth(), 5);
  s->SetDisplayWidth(12);
  EXPECT_EQ(s->GetDisplayWidth(), 12);
}

TEST(Fields, FieldDefsRefuseDuplicatesAndListChildrenByFullName) {
  TVectorDataSet data;
  data.SetName(QStringLiteral("Defs"));
  TFieldDefs* defs = data.GetFieldDefs();
  defs->Add(QStringLiteral("A"), ftInteger);
  TFieldDef* adt = defs->Add(QStringLiteral("Addr"), ftADT);
  adt->ChildDefs()->Add(QStringLiteral("City"), ftString, 30);
  try {
    // Definition names are compared without regard to case, so "a" clashes with "A", and the error
    // is prefixed with the dataset name.
    defs->Add(QStringLiteral("a"), ftString, 10);
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.GetMessage(), QStringLiteral("Defs: Duplicate field name 'a'"));
  }
  // The list flattens child definitions under their parent's name, giving A, Addr and Addr.City,
  // and Find matches them without regard to case.
  TFieldDefList* list = data.FieldDefList();
  ASSERT_EQ(list->Count(), 3);
  EXPECT_EQ(list->Strings(2), QStringLiteral("Addr.City"));
  EXPECT_EQ(list->Find(QStringLiteral("addr.city"))->GetSize(), 30);
  EXPECT_EQ(defs->Items(1)->GetFieldNo(), 2);
  EXPECT_EQ(adt->ChildDefs()->Items(0)->ParentDef(), adt);
}

TEST(Fields, FieldNamesComeFromTheFieldsOrElseFromTheDefinitions) {
  TVectorDataSet data;
  data.AddColumn(QStringLiteral("A"), ftInteger);
  data.AddColumn(QStringLiteral("B"), ftString, 4);
  TStringList names;
  // With the dataset closed and no fields created yet, the names come from the column definitions.
  data.GetFieldNames(&names);  // closed, no fields: asks the definitions
  EXPECT_EQ(names.GetCount(), 2);
  EXPECT_EQ(names.Strings(1), QStringLiteral("B"));
  EXPECT_FALSE(data.GetActive());
  data.Open();
  // Moving A to index 1 reorders the field list, so B comes first.
  data.FieldByName(QStringLiteral("A"))->SetIndex(1);
  data.GetFieldNames(&names);
  EXPECT_EQ(names.Strings(0), QStringLiteral("B"));
}

// Text comes back unit for unit as it was written, through the field and through the stored row:
// a leading U+FEFF or U+FFFE is part of the text, not a byte-order mark to drop or obey.
TEST(Fields, TextsComeBackAsWritten) {
  TVectorDataSet data;
  data.AddColumn(QStringLiteral("S"), ftString, 20);
  data.AddColumn(QStringLiteral("W"), ftWideString, 20);
  data.AddRow({Null(), Null()});
  data.Open();
  // The texts are an empty string, a leading U+FEFF, a leading U+FFFE, a lone U+FEFF, the two
  // swapped, Cyrillic text and a U+FEFF between letters; each one fits within the size of 20.
  const String texts[] = {
      String(),
      QString(QChar(0xFEFF)) + QStringLiteral("abc"),
      QString(QChar(0xFFFE)) + QStringLiteral("abc"),
      QString(QChar(0xFEFF)),
      QString(QChar(0xFFFE)) + QString(QChar(0xFEFF)),
      QStringLiteral("Катодная защита"),
      QStringLiteral("a") + QString(QChar(0xFEFF)) + QStringLiteral("b"),
  };
  // Each text is written to both the single-byte and the wide string field, with Edit and Post on
  // every pass so the stored row is checked after each write.
  for (const String& text : texts) {
    for (const char* name : {"S", "W"}) {
      SCOPED_TRACE(QStringLiteral("%1 %2").arg(QString::fromLatin1(name), text).toStdString());
      TField* f = data.FieldByName(QString::fromLatin1(name));
      data.Edit();
      f->SetAsString(text);
      EXPECT_EQ(f->GetAsString(), text);
      EXPECT_EQ(f->GetAsVariant().ToString(), text);
      data.Post();
      EXPECT_EQ(f->GetAsString(), text);
      // GetIndex gives the field's position in the stored row, so the row value is read without
      // going through the field.
      EXPECT_EQ(data.Rows[0][size_t(f->GetIndex())].ToString(), text);
    }
  }
}
