// Tables of the lookup tests: a list of cities (the lookup dataset) and one order whose lookup
// field City shows the name of the city its CityCode names.
#pragma once

#include "db/Fields.h"
#include "grid/memtable/MemTableEh.h"

#include <memory>

inline const char* const kCities[] = {"Москва", "Минск", "Киев", "Казань", "Омск", "Орёл",
                                      "Тверь",  "Тула",  "Уфа",  "Чита",   "Сочи", "Пермь"};
inline constexpr int kCityCount = 12;

/// Code (integer 1..Count) and Text (string 60) of the first Count cities; the first one current.
inline std::unique_ptr<TMemTableEh> MakeCities(int count = kCityCount) {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Code"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Text"), ftString, 60);
  t->CreateDataSet();
  for (int i = 0; i < count; ++i) {
    t->Append();
    t->FieldByName(QStringLiteral("Code"))->SetAsInteger(i + 1);
    t->FieldByName(QStringLiteral("Text"))->SetAsString(QString::fromUtf8(kCities[i]));
    t->Post();
  }
  t->First();
  return t;
}

/// A lookup field that shows the Text of the city of Cities whose Code the field CityCode names.
inline TStringField* NewCityLookupField(TDataSet* cities) {
  auto* city = new TStringField(nullptr);
  city->SetSize(60);
  city->SetFieldKind(fkLookup);
  city->SetKeyFields(QStringLiteral("CityCode"));
  city->SetLookupDataSet(cities);
  city->SetLookupKeyFields(QStringLiteral("Code"));
  city->SetLookupResultField(QStringLiteral("Text"));
  return city;
}

/// Id = 1 and CityCode data fields and the lookup field City (CityCode -> Cities.Code, shows
/// Text); one record.
inline std::unique_ptr<TMemTableEh> MakeOrders(TDataSet* cities, int cityCode) {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  auto addField = [&](TField* f, const char* name) {
    f->SetFieldName(QString::fromLatin1(name));
    f->SetDataSet(t.get());
  };
  addField(new TIntegerField(nullptr), "Id");
  addField(new TIntegerField(nullptr), "CityCode");
  addField(NewCityLookupField(cities), "City");
  t->CreateDataSet();
  t->Append();
  t->FieldByName(QStringLiteral("Id"))->SetAsInteger(1);
  t->FieldByName(QStringLiteral("CityCode"))->SetAsInteger(cityCode);
  t->Post();
  return t;
}
