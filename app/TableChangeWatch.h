// Tells whether anything has changed a dataset since a given moment, as its data-aware controls
// learn of changes: a value read from it earlier still stands while its stamp does. The monitoring
// cycle so leaves alone the fields whose decoded value is the one it gave them last time, without
// reading them back, and writes again any field that something else (the operator, a post, a
// cancel, a reopen) has touched meanwhile.
#pragma once

#include <memory>

class TDataSet;
class TField;

class TTableChangeWatch {
public:
  explicit TTableChangeWatch(TDataSet* table);
  ~TTableChangeWatch();
  TTableChangeWatch(const TTableChangeWatch&) = delete;
  TTableChangeWatch& operator=(const TTableChangeWatch&) = delete;

  TDataSet* Table() const { return FTable; }

  // Changes with every change of the table (never 0). While the table's controls are disabled
  // its changes go untold: every call then gives a new stamp, so nothing read stands.
  unsigned Stamp();

  // Runs a write of `field` by the caller: the field's own change does not move the stamp, as the
  // caller knows what it wrote; whatever else the write sets off (a handler changing other
  // fields, a second change of this one) does.
  template <class F>
  void WriteOwn(TField* field, F write) {
    FOwnWrite = field;
    struct TReset {
      TField*& Own;
      ~TReset() { Own = nullptr; }
    } reset{FOwnWrite};
    write();
  }

private:
  class TLink;
  void Changed(TField* field, bool fieldChange);

  TDataSet* FTable;
  std::unique_ptr<TLink> FLink;
  TField* FOwnWrite = nullptr;
  unsigned FStamp = 1;
};
