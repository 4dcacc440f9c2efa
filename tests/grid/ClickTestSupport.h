// What the click tests of the library's controls share: the records a grid shows and the cities
// a lookup box lists.
#pragma once

#include "LookupTestSupport.h"
#include "VAZideRuTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

/// A control of type T placed on the form at the bounds.
template <class T>
T* Place(TForm* form, int left, int top, int width, int height) {
  auto* c = new T(form);
  c->SetParent(form);
  c->SetBounds(left, top, width, height);
  return c;
}

struct RecordsAndCitiesFixture : ::testing::Test {
  explicit RecordsAndCitiesFixture(int records = 5)
      : Table(MakeGridTable(records)),
        Cities(MakeCities()),
        Records(std::make_unique<TDataSource>(nullptr)),
        CityList(std::make_unique<TDataSource>(nullptr)) {
    Records->SetDataSet(Table.get());
    CityList->SetDataSet(Cities.get());
  }
  std::unique_ptr<TMemTableEh> Table, Cities;
  std::unique_ptr<TDataSource> Records, CityList;
};
