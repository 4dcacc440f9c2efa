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

#include <memory>

/// A component that publishes a collection of parameters, as a query or a table does.
class TParamsHolder : public TComponent {
  Q_GADGET PUBLISHED_CLASS Q_PROPERTY(TParams* Params READ GetParams WRITE SetParams) public
      : explicit TParamsHolder(TComponent* aOwner = nullptr)
      : TComponent(aOwner), FParams(std::make_unique<TParams>(this)) {}
  TParams* GetParams() const { return FParams.get(); }
  void SetParams(TParams* value) { FParams->Assign(value); }

private:
  std::unique_ptr<TParams> FParams;
};

namespace {

std::unique_ptr<TParamsHolder> ReadHolder(const QByteArray& text) {
  RegisterClass<TParamsHolder>();
  auto holder = std::make_unique<TParamsHolder>();
  ReadComponentText(text, QStringLiteral("params form"), holder.get());
  return holder;
}

struct TTypedParam {
  const char* Name;
  TFieldType DataType;
  TParamType ParamType;
  Variant Value;  // Unassigned: never given one
  TVarType ReadType;
};

}  // namespace

TEST(ParamsStreaming, TypedParametersReadBackAsTheyWereWritten) {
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
    if (!VarIsEmpty(p.Value)) param->SetValue(p.Value);
  }
  const QByteArray written = WriteComponentText(&holder);
  for (const char* line : {"DataType = ftInteger", "ParamType = ptInput", "ParamType = ptResult", "Value = 7",
                           "Value = True", "Value = 5000000000", "Value = nil"})
    EXPECT_TRUE(written.contains(line)) << line << " not in:\n" << written.constData();
  EXPECT_TRUE(written.contains("Value = '" + String::fromUtf8("Станция «Север» №2, ''кв''").toUtf8() + "'"))
      << written.constData();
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
    EXPECT_EQ(param->GetValue().VarType(), p.ReadType);
    EXPECT_EQ(param->GetBound(), !VarIsEmpty(p.Value));
    if (!VarIsClear(p.Value))
      EXPECT_TRUE(VarSameValue(param->GetValue(), p.Value)) << param->GetAsString().toStdString();
  }
  EXPECT_TRUE(read->GetParams()->IsEqual(holder.GetParams()));
  EXPECT_EQ(WriteComponentText(read.get()), written);
}

TEST(ParamsStreaming, BytesReadBackAsBytes) {
  TParamsHolder holder;
  holder.SetName(QStringLiteral("Holder"));
  TParam* blob = holder.GetParams()->CreateParam(ftBlob, QStringLiteral("Data"), ptInput);
  blob->SetAsBlob(QByteArray("\x00\x01\xFF", 3));
  auto read = ReadHolder(WriteComponentText(&holder));
  EXPECT_EQ(read->GetParams()->Items(0)->GetAsBytes(), QByteArray("\x00\x01\xFF", 3));
}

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
    EXPECT_EQ(params->Items(i)->GetAsDateTime().Value(), i == 1 ? 45351.5 : 45351.0) << i;
  }
  EXPECT_EQ(params->Items(3)->GetValue().VarType(), varUString);
  EXPECT_EQ(params->Items(3)->GetAsString(), QStringLiteral("42"));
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
    FAIL() << "read";
  } catch (const EReadError& e) {
    EXPECT_TRUE(e.GetMessage().contains(QStringLiteral("Value"))) << e.GetMessage().toStdString();
  }
}

#include "ParamsStreamingTest.moc"
