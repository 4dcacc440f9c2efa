// What the grid's check apps under Xvfb share: a grid on a form over an in-memory table, and the
// file through which an app hands screen points and results to its check script.
#pragma once

#include "../StationTestTable.h"
#include "../TreeTestTable.h"
#include "grid/datagrid/VAZideRu.h"
#include "grid/memtable/MemTableEh.h"
#include "ui/Forms.h"

#include <QFile>
#include <QString>

#include <initializer_list>
#include <memory>

// The text, UTF-8, as the whole content of the file at path (nothing when it cannot be opened:
// the script then times out waiting for it).
inline void WriteTextFile(const QString& path, const QString& text) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text.toUtf8());
}

// A grid on form at bounds showing table through a data source of the form, with a column of
// columnWidth pixels for each field.
inline TVAZideRu* AddGrid(TForm* form, TMemTableEh* table, const TRect& bounds,
                          std::initializer_list<const char*> fields, int columnWidth) {
  auto* source = new TDataSource(form);
  source->SetDataSet(table);
  auto* grid = new TVAZideRu(form);
  static_cast<TControl*>(grid)->SetParent(form);
  grid->SetBounds(bounds.Left, bounds.Top, bounds.Right - bounds.Left, bounds.Bottom - bounds.Top);
  for (const char* name : fields) {
    TColumnEh* c = grid->GetColumns()->Add();
    c->SetFieldName(QString::fromLatin1(name));
    c->SetWidth(columnWidth);
  }
  grid->SetDataSource(source);
  return grid;
}

// Six measurements of three stations (Station, Kind, Value), to be grouped.
inline std::unique_ptr<TMemTableEh> MakeGroupedTable() {
  return MakeStationTable({{"North", "Voltage", 12},
                           {"North", "Current", 3},
                           {"South", "Voltage", 11},
                           {"North", "Voltage", 13},
                           {"South", "Current", 4},
                           {"East", "Voltage", 10}});
}

// A tree of two lines with their stations (Id, Parent, Name), every node open.
inline std::unique_ptr<TMemTableEh> MakeTreeTable() {
  return MakeTreeTable({{1, 0, "Line A"}, {2, 1, "Station 1"}, {3, 1, "Station 2"}, {4, 3, "Anode"}, {5, 0, "Line B"},
                        {6, 5, "Station 3"}});
}
