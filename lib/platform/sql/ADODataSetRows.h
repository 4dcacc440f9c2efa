// The rows and record buffers of TCustomADODataSet (private to the sql layer's sources).
#pragma once

#include "sql/ADODB.h"

#include <QVector>

/// One row as read from the database.
struct TCustomADODataSet::Row {
  int Id = 0;               // the dataset's own id for the row (what bookmarks hold)
  QVector<Variant> Values;  // one value per column
  Variant RowId;            // SQLite's row id, when the select has it
};

/// A record buffer handed to TDataSet (TRecordBuffer is a pointer to one).
struct TCustomADODataSet::RecBuf {
  QVector<Variant> Values;  // data fields, by field number - 1
  QVector<Variant> Calc;    // calculated and lookup fields, by offset
  int RowId = 0;            // Row::Id of the record shown, 0 for a new record
  TBookmarkFlag Flag = bfCurrent;
  TBookmark InsertBefore;   // a new record: the bookmark of the record current when it was begun
};
