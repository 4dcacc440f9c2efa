// A data link of its own on a source of its own: the application's sources may be disabled or
// pointed elsewhere without the watch going blind.
#include "app/TableChangeWatch.h"

#include "db/DataSet.h"
#include "db/DataSource.h"

class TTableChangeWatch::TLink : public TDataLink {
public:
  TLink(TTableChangeWatch& owner, TDataSet* table) : FOwner(owner), FSource(std::make_unique<TDataSource>()) {
    FSource->SetDataSet(table);
    SetDataSource(FSource.get());
  }
  ~TLink() override { SetDataSource(nullptr); }
  TLink(const TLink&) = delete;
  TLink& operator=(const TLink&) = delete;

protected:
  void DataEvent(TDataEvent event, std::intptr_t info) override {
    TDataLink::DataEvent(event, info);
    FOwner.Changed(event == deFieldChange ? reinterpret_cast<TField*>(info) : nullptr, event == deFieldChange);
  }

private:
  TTableChangeWatch& FOwner;
  std::unique_ptr<TDataSource> FSource;
};

TTableChangeWatch::TTableChangeWatch(TDataSet* table) : FTable(table), FLink(std::make_unique<TLink>(*this, table)) {}

TTableChangeWatch::~TTableChangeWatch() = default;

unsigned TTableChangeWatch::Stamp() {
  if (FLink->GetDataSet() != FTable || FTable->ControlsDisabled())
    Changed(nullptr, false);
  return FStamp;
}

void TTableChangeWatch::Changed(TField* field, bool fieldChange) {
  // The caller's own write is told once; a second change of the same field is someone else's.
  if (fieldChange && field != nullptr && field == FOwnWrite) {
    FOwnWrite = nullptr;
    return;
  }
  if (++FStamp == 0)
    FStamp = 1;
}
