// Datasets, their persistent fields and data sources read from and written to form resources.
#include "classes/FormResource.h"

#include "VectorDataSet.h"
#include "classes/ClassRegistry.h"
#include "db/DataSource.h"

#include <gtest/gtest.h>

namespace {

/// A root like a data module: it streams the components it owns that have no parent.
class TTestModule : public TComponent {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TTestModule(TComponent* aOwner) : TComponent(aOwner) {}
  void GetChildren(const TGetChildProc& proc, TComponent* root) override {
    (void)root;
    for (int i = 0; i < GetComponentCount(); ++i)
      if (!GetComponent(i)->HasParent()) proc(GetComponent(i));
  }
};

const char* const kModule = R"(object M: TTestModule
  object Vec: TVectorDataSet
    object VecID: TIntegerField
      FieldName = 'ID'
      DisplayLabel = 'Номер'
      Alignment = taCenter
    end
    object VecName: TStringField
      FieldName = 'Name'
      Required = True
      Size = 5
    end
    object VecTwice: TIntegerField
      FieldKind = fkCalculated
      FieldName = 'Twice'
    end
  end
  object DS: TDataSource
    DataSet = Vec
  end
end
)";

}  // namespace

TEST(FieldsFormResource, PersistentFieldsAndDataSourcesAreReadIntoTheirDataset) {
  RegisterClass<TTestModule>();
  RegisterClass<TVectorDataSet>();
  TTestModule module(nullptr);
  ReadComponentText(QByteArray(kModule), QStringLiteral("module"), &module);
  auto* vec = dynamic_cast<TVectorDataSet*>(module.FindComponent(QStringLiteral("Vec")));
  auto* ds = dynamic_cast<TDataSource*>(module.FindComponent(QStringLiteral("DS")));
  ASSERT_NE(vec, nullptr);
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(ds->GetDataSet(), vec);
  ASSERT_EQ(vec->FieldCount(), 3);
  TField* id = vec->FieldByName(QStringLiteral("ID"));
  EXPECT_EQ(id->GetOwner(), &module);
  EXPECT_EQ(id->GetDisplayLabel(), QStringLiteral("Номер"));
  EXPECT_EQ(id->GetAlignment(), taCenter);
  EXPECT_EQ(vec->FieldByName(QStringLiteral("Name"))->GetSize(), 5);
  EXPECT_TRUE(vec->FieldByName(QStringLiteral("Name"))->GetRequired());
  EXPECT_EQ(vec->FieldByName(QStringLiteral("Twice"))->GetFieldKind(), fkCalculated);

  // The persistent fields work with the data once the dataset opens.
  vec->AddColumn(QStringLiteral("ID"), ftInteger);
  vec->AddColumn(QStringLiteral("Name"), ftString, 5);
  vec->AddRow({7, QStringLiteral("abc")});
  vec->OnCalcFields = [](TDataSet* d) {
    d->FieldByName(QStringLiteral("Twice"))->SetAsInteger(d->FieldByName(QStringLiteral("ID"))->GetAsInteger() * 2);
  };
  vec->Open();
  EXPECT_EQ(vec->FieldByName(QStringLiteral("Twice"))->GetAsInteger(), 14);
  vec->Close();
  EXPECT_EQ(vec->FieldCount(), 3);  // persistent fields stay when the dataset closes

  // Written back, the fields sit inside the dataset's block with their non-default values.
  String text = String::fromUtf8(WriteComponentText(&module));
  EXPECT_TRUE(text.contains(QStringLiteral("object VecName: TStringField")));
  EXPECT_TRUE(text.contains(QStringLiteral("Size = 5")));
  EXPECT_TRUE(text.contains(QStringLiteral("FieldKind = fkCalculated")));
  EXPECT_TRUE(text.contains(QStringLiteral("DataSet = Vec")));
  EXPECT_FALSE(text.contains(QStringLiteral("ReadOnly")));
  EXPECT_LT(text.indexOf(QStringLiteral("object Vec:")), text.indexOf(QStringLiteral("object VecID:")));
  EXPECT_LT(text.indexOf(QStringLiteral("object VecTwice:")), text.indexOf(QStringLiteral("object DS:")));
}

#include "FormResourceTest.moc"
