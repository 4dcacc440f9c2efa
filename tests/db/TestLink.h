// Shared fixtures of the data-access tests: a data link that records its notifications and a
// ten-row table.
#pragma once

#include "VectorDataSet.h"
#include "db/DataSource.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* out) { *out << list.join(QStringLiteral(" | ")).toStdString(); }

/// A data link that writes every notification into a log (shared with the dataset's events
/// when the test wants one ordered record of both).
class TTestLink : public TDataLink {
public:
  explicit TTestLink(QStringList* sharedLog = nullptr) : FLog(sharedLog ? sharedLog : &Own) {}
  QStringList Own;
  QStringList& Log() { return *FLog; }

protected:
  void ActiveChanged() override { *FLog << QStringLiteral("ActiveChanged"); }
  void DataSetChanged() override { *FLog << QStringLiteral("DataSetChanged"); }
  void DataSetScrolled(int distance) override { *FLog << QStringLiteral("Scrolled(%1)").arg(distance); }
  void LayoutChanged() override { *FLog << QStringLiteral("LayoutChanged"); }
  void RecordChanged(TField* field) override {
    *FLog << QStringLiteral("RecordChanged(%1)").arg(field ? field->GetFieldName() : QStringLiteral("nil"));
  }
  void EditingChanged() override { *FLog << QStringLiteral("EditingChanged"); }
  void CheckBrowseMode() override { *FLog << QStringLiteral("CheckBrowseMode"); }
  void UpdateData() override { *FLog << QStringLiteral("UpdateData"); }

private:
  QStringList* FLog;
};

/// The values of Field in each row of the link's window, read the way a grid paints: by
/// setting the link's ActiveRecord to each row and back.
inline std::vector<int> WindowIds(TDataLink& link, TField* field) {
  std::vector<int> ids;
  int saved = link.GetActiveRecord();
  for (int row = 0; row < link.GetRecordCount(); ++row) {
    link.SetActiveRecord(row);
    ids.push_back(field->IsNull() ? 0 : field->GetAsInteger());
  }
  link.SetActiveRecord(saved);
  return ids;
}

/// A table "Vec" with ID (integer) and Name (string of 20), rows ID 1..10 named n1..n10, and a
/// data source on it.
struct TTenRowTable {
  TTenRowTable() {
    Data.SetName(QStringLiteral("Vec"));
    Data.AddColumn(QStringLiteral("ID"), ftInteger);
    Data.AddColumn(QStringLiteral("Name"), ftString, 20);
    for (int i = 1; i <= 10; ++i) Data.AddRow({Variant(i), Variant(QStringLiteral("n%1").arg(i))});
    Source.SetDataSet(&Data);
  }
  TField* Id() { return Data.FieldByName(QStringLiteral("ID")); }
  TField* Name() { return Data.FieldByName(QStringLiteral("Name")); }
  int CurrentId() { return Id()->GetAsInteger(); }

  TVectorDataSet Data;
  TDataSource Source;
};

class TTenRows : public ::testing::Test, public TTenRowTable {};
