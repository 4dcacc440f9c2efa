// The measurements table the grouping tests and check apps group and filter: Station, Kind and
// Value a row, and where a test needs to name its rows, an Id numbering them from 1.
#pragma once

#include "grid/memtable/MemTableEh.h"

#include <initializer_list>
#include <memory>

struct TStationTestRow {
  const char* Station;
  const char* Kind;
  int Value;
};

namespace station_table_detail {

inline std::unique_ptr<TMemTableEh> Make(std::initializer_list<TStationTestRow> rows, bool numbered) {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Station"), ftString, 20);
  t->GetFieldDefs()->Add(QStringLiteral("Kind"), ftString, 20);
  t->GetFieldDefs()->Add(QStringLiteral("Value"), ftInteger);
  if (numbered) t->GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  t->CreateDataSet();
  int id = 1;
  for (const TStationTestRow& r : rows) {
    t->Append();
    t->FieldByName(QStringLiteral("Station"))->SetAsString(QString::fromLatin1(r.Station));
    t->FieldByName(QStringLiteral("Kind"))->SetAsString(QString::fromLatin1(r.Kind));
    t->FieldByName(QStringLiteral("Value"))->SetAsInteger(r.Value);
    if (numbered) t->FieldByName(QStringLiteral("Id"))->SetAsInteger(id++);
    t->Post();
  }
  t->First();
  return t;
}

}  // namespace station_table_detail

/// Station, Kind, Value: the rows in their order, the first one current.
inline std::unique_ptr<TMemTableEh> MakeStationTable(std::initializer_list<TStationTestRow> rows) {
  return station_table_detail::Make(rows, false);
}

/// Station, Kind, Value, Id: the rows in their order, numbered from 1, the first one current.
inline std::unique_ptr<TMemTableEh> MakeNumberedStationTable(std::initializer_list<TStationTestRow> rows) {
  return station_table_detail::Make(rows, true);
}
