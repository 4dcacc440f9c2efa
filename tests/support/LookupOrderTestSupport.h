// Lookup fields whose keys a record's calculation has not set yet when it comes to them: a full
// calculation sets the lookup values first, in field order, and runs the handler last, so such a
// lookup sees its key still Null. Two set-ups on a table T of rows (ID, Name, CityID):
// - a key calculated by the handler: Code = ID*10 (calculated), Ref a lookup keyed by Code into
//   Names(Code, Name), Show = "[" + Ref + "] " + Name (calculated): Ref is Null in every row;
// - a key looked up after it: RegionName, keyed by CityName into Regions(City, Region), placed
//   before CityName, keyed by CityID into Cities(ID, Name); Show = CityName + "/" + RegionName
//   (calculated): RegionName is Null in every row.
// A search by such a field, a Lookup of it and a sort by it see the values the browse shows.
#pragma once

#include "SelfLookupTestSupport.h"
#include "db/DataSet.h"
#include "db/Fields.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <map>
#include <vector>

struct TLookupOrderRow {
  int ID;
  const char* Name;
  int CityID;
};

/// T's rows; Names knows codes 10 and 20 (not 30), Cities all three, Regions Omsk and Kazan.
inline const std::vector<TLookupOrderRow> kLookupOrderRows = {{1, "b", 1}, {2, "a", 2}, {3, "c", 3}};

/// Adds a string field of the given kind; a lookup one looks into LookupDataSet.
inline TField* AddOrderTestField(TDataSet& data, const char* name, TFieldKind kind, const char* key = nullptr,
                                 TDataSet* lookupDataSet = nullptr, const char* lookupKey = nullptr,
                                 const char* result = nullptr) {
  auto* field = new TStringField(nullptr);
  field->SetSize(40);
  field->SetFieldKind(kind);
  if (kind == fkLookup) {
    field->SetKeyFields(QString::fromLatin1(key));
    field->SetLookupDataSet(lookupDataSet);
    field->SetLookupKeyFields(QString::fromLatin1(lookupKey));
    field->SetLookupResultField(QString::fromLatin1(result));
  }
  return AddTestField(data, field, name);
}

/// The set-ups: the fields added after T's data fields, and what the browse shows in each row.
enum class TLookupOrderSetUp { CalculatedKey, LaterKey };

struct TLookupOrderFields {
  TField *ID = nullptr, *Name = nullptr, *CityID = nullptr;
  TField *Code = nullptr, *Ref = nullptr, *RegionName = nullptr, *CityName = nullptr, *Show = nullptr;

  /// T's data fields ID, Name and CityID must be there; LookupA is Names or Regions, LookupB
  /// Cities (for LaterKey).
  void Add(TLookupOrderSetUp setUp, TDataSet& t, TDataSet& lookupA, TDataSet* lookupB) {
    ID = t.FieldByName(QStringLiteral("ID"));
    Name = t.FieldByName(QStringLiteral("Name"));
    CityID = t.FieldByName(QStringLiteral("CityID"));
    if (setUp == TLookupOrderSetUp::CalculatedKey) {
      auto* code = new TIntegerField(nullptr);
      code->SetFieldKind(fkCalculated);
      Code = AddTestField(t, code, "Code");
      Ref = AddOrderTestField(t, "Ref", fkLookup, "Code", &lookupA, "Code", "Name");
      Show = AddOrderTestField(t, "Show", fkCalculated);
      t.OnCalcFields = [this](TDataSet*) {
        Code->SetAsInteger(ID->GetAsInteger() * 10);
        Show->SetAsString("[" + Ref->GetAsString() + "] " + Name->GetAsString());
      };
    } else {
      RegionName = AddOrderTestField(t, "RegionName", fkLookup, "CityName", &lookupA, "City", "Region");
      CityName = AddOrderTestField(t, "CityName", fkLookup, "CityID", lookupB, "ID", "Name");
      Show = AddOrderTestField(t, "Show", fkCalculated);
      t.OnCalcFields = [this](TDataSet*) {
        Show->SetAsString(CityName->GetAsString() + "/" + RegionName->GetAsString());
      };
    }
  }

  /// The calculated and lookup fields, checked in every row.
  std::vector<TField*> Checked() const {
    std::vector<TField*> fields;
    for (TField* f : {Code, Ref, RegionName, CityName, Show})
      if (f) fields.push_back(f);
    return fields;
  }
};

/// What a full calculation gives row R of T in the set-up: the lookup keyed by what is not set
/// yet stays Null.
inline std::map<String, String> ExpectedLookupOrderRow(TLookupOrderSetUp setUp, const TLookupOrderRow& r) {
  if (setUp == TLookupOrderSetUp::CalculatedKey)
    return {{QStringLiteral("Code"), String::number(r.ID * 10)},
            {QStringLiteral("Ref"), String()},
            {QStringLiteral("Show"), "[] " + String::fromLatin1(r.Name)}};
  static const char* const kCities[] = {"", "Omsk", "Kazan", "Tver"};
  return {{QStringLiteral("RegionName"), String()},
          {QStringLiteral("CityName"), QString::fromLatin1(kCities[r.CityID])},
          {QStringLiteral("Show"), QString::fromLatin1(kCities[r.CityID]) + "/"}};
}

/// The browse of T shows each row's values as a full calculation gives them; a Lookup of each
/// value, and a Locate by each value that is not Null, find what the browse shows. Returns the
/// browse: by ID, the values by field name.
inline std::map<int, std::map<String, String>> ExpectSearchesSeeTheBrowse(TLookupOrderSetUp setUp, TDataSet& t,
                                                                         const TLookupOrderFields& f) {
  std::map<int, std::map<String, String>> shown;
  std::vector<int> order;
  for (t.First(); !t.Eof(); t.Next()) {
    const int id = f.ID->GetAsInteger();
    order.push_back(id);
    for (TField* field : f.Checked()) shown[id][field->GetFieldName()] = field->GetAsString();
  }
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  for (const TLookupOrderRow& r : kLookupOrderRows)
    EXPECT_EQ(shown[r.ID], ExpectedLookupOrderRow(setUp, r)) << "row " << r.ID;
  for (int id : order) {
    // All of them at once, the later fields first: each as the browse shows it.
    QStringList names;
    for (TField* field : f.Checked()) names.prepend(field->GetFieldName());
    const Variant all = t.Lookup(QStringLiteral("ID"), id, names.join(QLatin1Char(';')));
    for (int i = 0; i < names.size(); ++i)
      EXPECT_EQ(VarToStr(all.GetElement(all.LowBound(1) + i)).toStdString(), shown[id][names[i]].toStdString())
          << "Lookup of " << names.join(QLatin1Char(';')).toStdString() << " in row " << id << ", " << names[i].toStdString();
    for (TField* field : f.Checked()) {
      const String name = field->GetFieldName();
      const String value = shown[id][name];
      EXPECT_EQ(VarToStr(t.Lookup(QStringLiteral("ID"), id, name)).toStdString(), value.toStdString())
          << "Lookup of " << name.toStdString() << " in row " << id;
      if (value.isEmpty()) continue;
      int first = 0;
      for (int other : order)
        if (first == 0 && shown[other][name] == value) first = other;
      EXPECT_TRUE(t.Locate(name, value, {})) << "Locate by " << name.toStdString() << " = " << value.toStdString();
      EXPECT_EQ(f.ID->GetAsInteger(), first) << "Locate by " << name.toStdString() << " = " << value.toStdString();
      for (TField* other : f.Checked())
        EXPECT_EQ(other->GetAsString().toStdString(), shown[first][other->GetFieldName()].toStdString())
            << "the row found, " << other->GetFieldName().toStdString();
    }
  }
  return shown;
}
