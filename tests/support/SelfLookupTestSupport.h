// Persistent fields of the self-lookup tests, added the way a form adds them: a field joins its
// dataset by name, and a lookup field may look into the rows of its own dataset.
#pragma once

#include "db/DataSet.h"
#include "db/Fields.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

/// Field, named Name, joins the dataset's persistent fields.
inline TField* AddTestField(TDataSet& data, TField* field, const char* name) {
  field->SetFieldName(QString::fromLatin1(name));
  field->SetDataSet(&data);
  return field;
}

/// A string lookup field into the dataset's own rows: the value of ResultField in the row whose
/// LookupKey equals this row's Key.
inline TField* AddSelfLookup(TDataSet& data, const char* name, const char* key, const char* lookupKey,
                             const char* resultField) {
  auto* field = new TStringField(nullptr);
  field->SetSize(30);
  field->SetFieldKind(fkLookup);
  field->SetKeyFields(QString::fromLatin1(key));
  field->SetLookupDataSet(&data);
  field->SetLookupKeyFields(QString::fromLatin1(lookupKey));
  field->SetLookupResultField(QString::fromLatin1(resultField));
  return AddTestField(data, field, name);
}

/// Count lookup fields up an ancestor chain in the dataset's own rows: "Ancestor1" is the
/// parent's NameField, "Ancestor<n>" the parent's "Ancestor<n-1>".
inline std::vector<TField*> AddAncestorChain(TDataSet& data, int count, const char* key, const char* lookupKey,
                                             const char* nameField) {
  std::vector<TField*> chain;
  QByteArray below = nameField;
  for (int n = 1; n <= count; ++n) {
    const QByteArray name = "Ancestor" + QByteArray::number(n);
    chain.push_back(AddSelfLookup(data, name.constData(), key, lookupKey, below.constData()));
    below = name;
  }
  return chain;
}

/// The lookups the chain's fields need in a row with Depth ancestors: the fields share their
/// keys, so one lookup reads the parent with all their results, and the parent's fields of the
/// chain read the grandparent with one lookup, and so on: one lookup a level, up Count levels or
/// up to the root, whose parent key is Null and needs no lookup. (Each field alone would make
/// "Ancestor<n>" read up n times: Count(Count+1)/2 lookups.)
inline int AncestorChainLookups(int count, int depth) { return std::min(count, depth); }

/// A dataset that counts the lookups asked of it.
template <class TBase>
class TLookupCounting : public TBase {
public:
  using TBase::TBase;
  Variant Lookup(const String& keyFields, const Variant& keyValues, const String& resultFields) override {
    ++Lookups;
    return TBase::Lookup(keyFields, keyValues, resultFields);
  }
  int Lookups = 0;
};

/// The name of row R of the tests' lines of rows, Russian and Latin by turns.
inline String LineRowName(int row) {
  return (row % 2 ? String::fromUtf8("Узел ") : QStringLiteral("Node ")) + String::number(row);
}

/// Browses Data, whose rows 1..N stand in one line (row R's parent is row R-1, the first has
/// none), with the ancestor chain Chain: each row shows its ancestors' names, and reading a row
/// makes exactly the lookups its chain needs (far fewer than when every read record calculated
/// all its lookup fields: then each one read more records for the others, as many as the
/// orderings of the fields; and fewer than when each field read its record alone).
template <class TData>
void ExpectChainReadsOnlyWhatItNeeds(TLookupCounting<TData>& data, const std::vector<TField*>& chain, int rows) {
  const int count = int(chain.size());
  data.First();
  for (int row = 1; row <= rows; ++row) {
    if (row > 1) {
      const int before = data.Lookups;
      data.Next();
      EXPECT_EQ(data.Lookups - before, AncestorChainLookups(count, row - 1)) << "row " << row;
    }
    for (int n = 1; n <= count; ++n)
      EXPECT_EQ(chain[size_t(n - 1)]->GetAsString(), row - n >= 1 ? LineRowName(row - n) : String())
          << "row " << row << ", ancestor " << n;
  }
  data.Next();
  EXPECT_TRUE(data.Eof());
}

/// Fields beside a data field "Name" for the handler checks: "ParentName" (a self lookup),
/// "Label", calculated by the handler from Name and ParentName, and "ParentLabel", the parent's
/// Label. The handler counts its calls.
struct THandlerFields {
  TField *Name = nullptr, *ParentName = nullptr, *Label = nullptr, *ParentLabel = nullptr;
  int HandlerCalls = 0;

  void Add(TDataSet& data, const char* key, const char* lookupKey) {
    Name = data.FieldByName(QStringLiteral("Name"));
    ParentName = AddSelfLookup(data, "ParentName", key, lookupKey, "Name");
    auto* label = new TStringField(nullptr);
    label->SetSize(40);
    label->SetFieldKind(fkCalculated);
    Label = AddTestField(data, label, "Label");
    ParentLabel = AddSelfLookup(data, "ParentLabel", key, lookupKey, "Label");
    data.OnCalcFields = [this](TDataSet*) {
      ++HandlerCalls;
      Label->SetAsString(Name->GetAsString() + " < " + ParentName->GetAsString());
    };
  }
};

/// Row R's Label: its name and its parent's (none at the root).
inline String LineRowLabel(int row) { return LineRowName(row) + " < " + (row > 1 ? LineRowName(row - 1) : String()); }

/// Data's rows 1..N stand in one line (see ExpectChainReadsOnlyWhatItNeeds) with the fields F.
/// A row read for a lookup's result runs the handler only when the result is calculated, and the
/// handler then sees the lookup values it reads.
template <class TData>
void ExpectHandlerRunsOnlyWhereNeeded(TLookupCounting<TData>& data, THandlerFields& f, int rows) {
  data.First();
  for (int row = 1; row <= rows; ++row) {
    if (row > 1) {
      const int calls = f.HandlerCalls, lookups = data.Lookups;
      data.Next();
      // The row's own handler call, and its parent's for ParentLabel; ParentName and ParentLabel,
      // and the parent's ParentName that the parent's handler reads.
      EXPECT_EQ(f.HandlerCalls - calls, 2) << "row " << row;
      EXPECT_EQ(data.Lookups - lookups, row > 2 ? 3 : 2) << "row " << row;
    }
    EXPECT_EQ(f.Label->GetAsString(), LineRowLabel(row)) << "row " << row;
    EXPECT_EQ(f.ParentLabel->GetAsString(), row > 1 ? LineRowLabel(row - 1) : String()) << "row " << row;
  }
}

/// The dataset's own Lookup of row 3 by KeyField: a data field calculates nothing, a calculated
/// one runs the handler once, which reads the lookup value it needs.
template <class TData>
void ExpectLookupCalculatesOnlyItsResult(TLookupCounting<TData>& data, THandlerFields& f, const char* keyField) {
  const String key = QString::fromLatin1(keyField);
  int calls = f.HandlerCalls, lookups = data.Lookups;
  EXPECT_EQ(data.Lookup(key, 3, QStringLiteral("Name")).ToString(), LineRowName(3));
  EXPECT_EQ(f.HandlerCalls - calls, 0);
  EXPECT_EQ(data.Lookups - lookups, 1);
  calls = f.HandlerCalls;
  lookups = data.Lookups;
  EXPECT_EQ(data.Lookup(key, 3, QStringLiteral("Label")).ToString(), LineRowLabel(3));
  EXPECT_EQ(f.HandlerCalls - calls, 1);
  EXPECT_EQ(data.Lookups - lookups, 2) << "the Lookup, and the ParentName the handler reads";
}
