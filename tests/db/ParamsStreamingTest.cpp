// Parameters in form text: each keeps its data type, its kind and its value, the value with its
// own type (a string stays a string, a date a date), Null apart from no value at all; a form
// written by hand is read, a date written as a number included, and a value its type refuses
// is an error of the form.
#include "db/Params.h"

#include "classes/ClassRegistry.h"
#include "classes/Component.h"
#include "classes/FormResource.h"
#include "system/Exceptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

/// A component that publishes a collection of parameters, as a query or a table does.
class TParamsHolder : public TComponent {
  // The Params property reads through GetParams and writes through SetParams. SetParams hands the
  // given collection to Assign on the owned TParams instead of replacing the pointer.
  Q_GADGET PUBLISHED_CLASS Q_PROPERTY(TParams* Params READ GetParams WRITE SetParams) public
      : explicit TParamsHolder(TComponent* aOwner = nullptr)
      : TComponent(aOwner), FParams(std::make_unique<TParams>(this)) {}
  TParams* GetParams() const { return FParams.get(); }
  void SetParams(TParams* value) { FParams->Assign(value); }

private:
  // This is created in the constructor with the holder as its owner argument, so GetParams is
  // never null while the holder lives.
  std::unique_ptr<TParams> FParams;
};

namespace {

// The class named in the form text is registered before reading, and the text is then read into a
// fresh holder. Any error in the text propagates as an exception, which later tests catch as
// EReadError.
std::unique_ptr<TParamsHolder> ReadHolder(const QByteArray& text) {
  RegisterClass<TParamsHolder>();
  auto holder = std::make_unique<TParamsHolder>();
  ReadComponentText(text, QStringLiteral("params form"), holder.get());
  return holder;
}

// Each row gives one parameter to write: its type, its kind, the value set from code, and
// ReadType, the variant type its value must have after being read back.
struct TTypedParam {
  const char* Name;
  TFieldType DataType;
  TParamType ParamType;
  Variant Value;  // Unassigned: never given one
  TVarType ReadType;
};

}  // namespace

TEST(ParamsStreaming, TypedParametersReadBackAsTheyWereWritten) {
  // Title carries single quotes and non-Latin text to test escaping. Nothing holds Null, which is
  // a value. Unset is never given any value.
  const TTypedParam params[] = {
      {"ID", ftInteger, ptInput, 7, varInteger},
      {"Title", ftWideString, ptInput, String::fromUtf8("Станция «Север» №2, 'кв'"), varUString},
      {"Ratio", ftFloat, ptOutput, 0.1, varDouble},
      {"Enabled", ftBoolean, ptInputOutput, true, varBoolean},
      {"Since", ftDateTime, ptInput, EncodeDateTime(2024, 2, 29, 13, 45, 30, 250), varDate},
      {"Amount", ftCurrency, ptResult, Currency(1234.5678), varCurrency},
      {"Big", ftLargeint, ptInput, 5000000000LL, varInt64},
      {"Small", ftSmallint, ptInput, -3, varSmallint},
      {"Nothing", ftInteger, ptInput, Null(), varNull},
      {"Unset", ftString, ptInput, Unassigned(), varEmpty},
  };
  TParamsHolder holder;
  holder.SetName(QStringLiteral("Holder"));
  for (const TTypedParam& p : params) {
    TParam* param = holder.GetParams()->CreateParam(p.DataType, QString::fromLatin1(p.Name), p.ParamType);
    // SetValue is called only when the row has a value, so Unset stays unbound.
    if (!VarIsEmpty(p.Value)) param->SetValue(p.Value);
  }
  const QByteArray written = WriteComponentText(&holder);
  for (const char* line : {"DataType = ftInteger", "ParamType = ptInput", "ParamType = ptResult", "Value = 7",
                           "Value = True", "Value = 5000000000", "Value = nil"})
    EXPECT_TRUE(written.contains(line)) << line << " not in:\n" << written.constData();
  // Quotes inside the title are doubled in the written string constant, so 'кв' becomes ''кв''.
  EXPECT_TRUE(written.contains("Value = '" + String::fromUtf8("Станция «Север» №2, ''кв''").toUtf8() + "'"))
      << written.constData();
  // Ten rows with Unset left out gives nine Value lines.
  EXPECT_EQ(written.count("Value = "), 9) << "a parameter never given a value writes none";

  auto read = ReadHolder(written);
  ASSERT_EQ(read->GetParams()->GetCount(), int(std::size(params)));
  for (int i = 0; i < read->GetParams()->GetCount(); ++i) {
    const TTypedParam& p = params[i];
    const TParam* param = read->GetParams()->Items(i);
    SCOPED_TRACE(p.Name);
    EXPECT_EQ(param->GetName(), QString::fromLatin1(p.Name));
    EXPECT_EQ(param->GetDataType(), p.DataType);
    EXPECT_EQ(param->GetParamType(), p.ParamType);
    // The variant type must survive as well; for example, Small reads back as varSmallint, not as
    // a wider integer.
    EXPECT_EQ(param->GetValue().VarType(), p.ReadType);
    // Every row given a value is bound, including Nothing with its Null; only Unset is not.
    EXPECT_EQ(param->GetBound(), !VarIsEmpty(p.Value));
    if (!VarIsClear(p.Value))
      EXPECT_TRUE(VarSameValue(param->GetValue(), p.Value)) << param->GetAsString().toStdString();
  }
  // Writing the read holder again must give identical bytes, so writing and reading lose nothing.
  EXPECT_TRUE(read->GetParams()->IsEqual(holder.GetParams()));
  EXPECT_EQ(WriteComponentText(read.get()), written);
}

TEST(ParamsStreaming, BytesReadBackAsBytes) {
  TParamsHolder holder;
  holder.SetName(QStringLiteral("Holder"));
  TParam* blob = holder.GetParams()->CreateParam(ftBlob, QStringLiteral("Data"), ptInput);
  // The explicit length of 3 keeps the leading zero byte, which a plain C string would end at.
  blob->SetAsBlob(QByteArray("\x00\x01\xFF", 3));
  auto read = ReadHolder(WriteComponentText(&holder));
  EXPECT_EQ(read->GetParams()->Items(0)->GetAsBytes(), QByteArray("\x00\x01\xFF", 3));
}

// The lines inside an item come in any order; here At gives its Value before its DataType.
TEST(ParamsStreaming, AHandWrittenFormIsReadInAnyOrder) {
  auto holder = ReadHolder(R"(object Holder: TParamsHolder
  Params = <
    item
      DataType = ftInteger
      Name = 'ID'
      ParamType = ptInput
      Value = 7
    end
    item
      Value = 45351.5
      DataType = ftDateTime
      Name = 'At'
    end
    item
      DataType = ftDate
      Name = 'Day'
      Value = 45351
    end
    item
      DataType = ftString
      Name = 'Code'
      Value = 42
    end
    item
      DataType = ftString
      Name = 'Note'
      ParamType = ptInputOutput
      Value = Null
    end>
end
)");
  TParams* params = holder->GetParams();
  ASSERT_EQ(params->GetCount(), 5);
  EXPECT_EQ(params->Items(0)->GetDataType(), ftInteger);
  EXPECT_EQ(params->Items(0)->GetParamType(), ptInput);
  EXPECT_EQ(params->Items(0)->GetValue().VarType(), varInteger);
  EXPECT_EQ(params->Items(0)->GetAsInteger(), 7);
  // A date written as a number is a date of the parameter's type, whichever line came first.
  for (int i : {1, 2}) {
    EXPECT_EQ(params->Items(i)->GetValue().VarType(), varDate) << i;
    // ftDateTime keeps the fraction of 45351.5, while Day, an ftDate, reads 45351 as 45351.0.
    EXPECT_EQ(params->Items(i)->GetAsDateTime().Value(), i == 1 ? 45351.5 : 45351.0) << i;
  }
  // A number written for an ftString parameter is read as the string "42".
  EXPECT_EQ(params->Items(3)->GetValue().VarType(), varUString);
  EXPECT_EQ(params->Items(3)->GetAsString(), QStringLiteral("42"));
  // A Value = Null line binds the parameter with Null, unlike an item with no Value line at all.
  EXPECT_TRUE(params->Items(4)->GetBound());
  EXPECT_TRUE(VarIsNull(params->Items(4)->GetValue()));
  EXPECT_EQ(params->Items(4)->GetParamType(), ptInputOutput);
}

TEST(ParamsStreaming, AValueItsTypeRefusesIsAnErrorOfTheForm) {
  try {
    ReadHolder(R"(object Holder: TParamsHolder
  Params = <
    item
      DataType = ftInteger
      Name = 'ID'
      Value = 'seven'
    end>
end
)");
    // This is reached only if reading the integer parameter with a non-number did not throw.
    FAIL() << "read";
  } catch (const EReadError& e) {
    EXPECT_TRUE(e.GetMessage().contains(QStringLiteral("Value"))) << e.GetMessage().toStdString();
  }
}

namespace {

/// One parameter item of form text with its lines in the order given.
QByteArray ParamForm(const QList<QByteArray>& lines) {
  QByteArray text = "object Holder: TParamsHolder\n  Params = <\n    item\n";
  // Each line goes inside the single item, indented six spaces.
  for (const QByteArray& line : lines) text += "      " + line + "\n";
  return text + "    end>\nend\n";
}

/// The line of form text that starts with Line (counted from 1).
int LineOf(const QByteArray& text, const QByteArray& line) {
  const QList<QByteArray> lines = text.split('\n');
  for (int i = 0; i < lines.size(); ++i)
    if (lines[i].trimmed().startsWith(line)) return i + 1;
  // A result of 0 means no line starts with the prefix.
  return 0;
}

// Currency raw values count units of 0.0001, so these int64 limits are the two ends of the
// Currency range.
constexpr std::int64_t kMaxRaw = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinRaw = std::numeric_limits<std::int64_t>::min();

}  // namespace

// Whichever line comes first, a value its type cannot hold is an error of the form that names
// Value at the Value line; one it can hold reads the same either way.
TEST(ParamsStreaming, TheLineOrderDecidesNothing) {
  // Fits says whether the value can be read into the type; Expected is the variant the read must
  // give.
  const struct {
    QByteArray DataType;
    QByteArray Value;
    bool Fits;
    Variant Expected;
  } cases[] = {
      {"ftInteger", "'x'", false, Variant()},
      {"ftSmallint", "70000", false, Variant()},
      {"ftInteger", "5000000000", false, Variant()},
      {"ftDateTime", "'no date'", false, Variant()},
      {"ftSmallint", "-32768", true, Variant(std::int16_t(-32768))},
      {"ftLargeint", "9223372036854775807", true, Variant(9223372036854775807LL)},
      {"ftCurrency", "922337203685477.5807", true, Variant(Currency::FromRaw(kMaxRaw))},
      {"ftCurrency", "-922337203685477.5808", true, Variant(Currency::FromRaw(kMinRaw))},
      {"ftCurrency", "1234567890123.4567c", true, Variant(Currency::FromRaw(12345678901234567LL))},
      {"ftCurrency", "'1234567890123,4567'", true, Variant(Currency::FromRaw(12345678901234567LL))},
      {"ftCurrency", "922337203685478", false, Variant()},
  };
  for (const auto& c : cases) {
    for (bool valueFirst : {false, true}) {
      const QByteArray dataType = "DataType = " + c.DataType;
      const QByteArray value = "Value = " + c.Value;
      const QByteArray text = valueFirst ? ParamForm({value, "Name = 'P'", dataType})
                                         : ParamForm({dataType, "Name = 'P'", value});
      SCOPED_TRACE(text.constData());
      if (c.Fits) {
        auto holder = ReadHolder(text);
        const TParam* param = holder->GetParams()->Items(0);
        EXPECT_EQ(param->GetValue().VarType(), c.Expected.VarType());
        EXPECT_TRUE(VarSameValue(param->GetValue(), c.Expected)) << param->GetAsString().toStdString();
        // The raw units are compared too, so all four decimals must match exactly.
        if (c.Expected.VarType() == varCurrency) EXPECT_EQ(param->GetAsCurrency().Raw(), c.Expected.ToCurrency().Raw());
        continue;
      }
      try {
        ReadHolder(text);
        FAIL() << "read";
      } catch (const EReadError& e) {
        const String message = e.GetMessage();
        EXPECT_TRUE(message.contains(QStringLiteral("line %1").arg(LineOf(text, "Value")))) << message.toStdString();
        // The message names the root component, Holder, then the property, Value.
        EXPECT_TRUE(message.contains(QStringLiteral("Holder.Value: "))) << message.toStdString();
      }
    }
  }
}

// Currency keeps all four decimals through form text, the ends of its range included.
TEST(ParamsStreaming, CurrencyIsWrittenAndReadExactly) {
  const struct {
    std::int64_t Raw;
    const char* Text;
  } amounts[] = {
      {kMaxRaw, "Value = 922337203685477.5807c"},
      {kMinRaw, "Value = -922337203685477.5808c"},
      {12345678901234567LL, "Value = 1234567890123.4567c"},
      {1, "Value = 0.0001c"},
      {-50000, "Value = -5.0c"},
  };
  TParamsHolder holder;
  holder.SetName(QStringLiteral("Holder"));
  for (const auto& a : amounts)
    holder.GetParams()->CreateParam(ftCurrency, QStringLiteral("P"), ptInput)->SetAsCurrency(Currency::FromRaw(a.Raw));
  const QByteArray written = WriteComponentText(&holder);
  // Raw -50000 is -5.0000 and is written as "-5.0c", keeping one decimal.
  for (const auto& a : amounts) EXPECT_TRUE(written.contains(a.Text)) << a.Text << " not in:\n" << written.constData();
  auto read = ReadHolder(written);
  ASSERT_EQ(read->GetParams()->GetCount(), int(std::size(amounts)));
  for (int i = 0; i < read->GetParams()->GetCount(); ++i) {
    EXPECT_EQ(read->GetParams()->Items(i)->GetValue().VarType(), varCurrency) << i;
    EXPECT_EQ(read->GetParams()->Items(i)->GetAsCurrency().Raw(), amounts[i].Raw) << i;
  }
  EXPECT_EQ(WriteComponentText(read.get()), written);
}

// From code as from a form: a type that cannot hold the value raises and changes nothing.
TEST(ParamsStreaming, ADataTypeThatDoesNotFitTheValueRaises) {
  const struct {
    Variant Value;
    TFieldType DataType;
  } cases[] = {
      {String::fromUtf8("x"), ftInteger},
      {70000, ftSmallint},
      {5000000000LL, ftInteger},
      {1e300, ftCurrency},
      {String::fromUtf8("no date"), ftDateTime},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value.ToString().toStdString());
    TParams params;
    // The parameter starts as ftUnknown, and SetValue then sets the type that before records.
    TParam* param = params.CreateParam(ftUnknown, QStringLiteral("P"), ptInput);
    param->SetValue(c.Value);
    const TFieldType before = param->GetDataType();
    // The exception must leave both the old type and the old value in place.
    EXPECT_THROW(param->SetDataType(c.DataType), Exception);
    EXPECT_EQ(param->GetDataType(), before);
    EXPECT_TRUE(VarSameValue(param->GetValue(), c.Value));
  }
  TParams params;
  TParam* param = params.CreateParam(ftUnknown, QStringLiteral("P"), ptInput);
  // A string with a decimal comma does convert, exactly to raw 12345678901234567.
  param->SetValue(String::fromUtf8("1234567890123,4567"));
  param->SetDataType(ftCurrency);
  EXPECT_EQ(param->GetAsCurrency().Raw(), 12345678901234567LL);
}

#include "ParamsStreamingTest.moc"
