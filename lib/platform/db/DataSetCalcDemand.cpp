// TDataSet: record reads that calculate only what is asked for. A lookup field's value is the
// result field of the record its key finds; reading that record need not calculate the record's
// other calculated and lookup values, and with several lookup fields into their own dataset each
// of those would read further records for values nobody asked for, again and again. Here the
// fields asked for are calculated, and the calculated and lookup values they read, each once,
// when first read, with what each of those could see in a full calculation: a lookup field the
// lookup fields before it (its keys), the calculation handler every lookup field. A lookup field
// whose keys are calculated, or lookup fields after it, sees them still Null there: such fields
// are calculated first, in field order, before any other value of the record.
#include "db/DataSet.h"

#include "db/Fields.h"
#include "system/ScopeGuard.h"

#include <climits>
#include <memory>
#include <utility>
#include <vector>

// One record calculation limited to what is asked for.
struct TDataSet::TCalcFrame {
  TRecordBuffer Buffer;
  TCalcFrame* Outer;
  std::shared_ptr<const TLookupPlan> Plan;
  // By field index: 1 a lookup field asked for and not yet calculated, 2 a lookup value calculated.
  std::vector<char> State;
  // Lookup fields at this index and beyond are not yet calculated for the one being calculated:
  // a full calculation goes in field order and runs the handler last.
  int Horizon = INT_MAX;
  bool OrderedDone = false;
  bool HandlerDone = false;
  const QList<TField*>* Demand = nullptr;
  TLookupPending Pending;
};

TDataSet::TCalcDemandScope::TCalcDemandScope(TDataSet* dataSet, QList<TField*> fields)
    : FDataSet(dataSet), FFields(std::move(fields)), FOuter(std::exchange(dataSet->FCalcDemand, &FFields)) {}

TDataSet::TCalcDemandScope::~TCalcDemandScope() { FDataSet->FCalcDemand = FOuter; }

void TDataSet::CalculateDemanded(TRecordBuffer buffer) {
  const QList<TField*>* demand = std::exchange(FCalcDemand, nullptr);
  TCalcFrame frame{buffer, FCalcFrame, LookupPlan(), std::vector<char>(size_t(FieldCount()), 0), INT_MAX, false, false,
                   demand, {}};
  for (TField* field : *demand)
    if (field->GetFieldKind() == fkLookup && field->GetDataSet() == this) {
      const int index = field->GetIndex();
      if (index >= 0 && size_t(index) < frame.State.size()) frame.State[size_t(index)] = 1;
    }
  FCalcFrame = &frame;
  auto restore = Finally([&] {
    FCalcFrame = frame.Outer;
    FCalcDemand = demand;
  });
  for (TField* field : *demand)
    if (field->GetFieldKind() != fkData && field->GetDataSet() == this) CalcDemandedField(field);
}

void TDataSet::CalcDemandedField(TField* field) {
  TCalcFrame* frame = FCalcFrame;
  // Only the record of the innermost limited calculation, while it is being calculated.
  if (FState != dsCalcFields || FCalcBuffer != frame->Buffer) return;
  const TFieldKind kind = field->GetFieldKind();
  if (kind != fkLookup && kind != fkCalculated && kind != fkInternalCalc) return;
  const TLookupPlan& plan = *frame->Plan;
  // The lookup fields whose value depends on when they are calculated get it first, in field
  // order, as in a full calculation; every other lookup value is the same whenever it is read.
  if (!frame->OrderedDone) {
    frame->OrderedDone = true;
    for (const TLookupPlanItem& item : plan.Lookups)
      if (item.Ordered) CalcDemandedField(item.Field);
  }
  if (kind != fkLookup) {
    // Calculated values come from the handler, which runs after every lookup value.
    if (frame->HandlerDone || frame->Horizon != INT_MAX) return;
    frame->HandlerDone = true;
    DoOnCalcFields();
    return;
  }
  const int index = field->GetIndex();
  if (index < 0 || index >= frame->Horizon || size_t(index) >= frame->State.size() || frame->State[size_t(index)] == 2 ||
      size_t(index) >= plan.ItemOfField.size() || plan.ItemOfField[size_t(index)] < 0)
    return;
  frame->State[size_t(index)] = 2;
  const TLookupPlanItem& item = plan.Lookups[size_t(plan.ItemOfField[size_t(index)])];
  const int horizon = std::exchange(frame->Horizon, index);
  auto restore = Finally([&] {
    frame->Horizon = horizon;
    FCalcFrame = frame;
  });
  // Its keys first, while reads of this record still calculate them. The lookup then reads
  // another record, whose values a dataset may hand out while this one's calculation goes
  // on: those reads must not calculate values of this record.
  const TDataSet* lookupDataSet = field->GetLookupDataSet();
  if (!lookupDataSet || !lookupDataSet->GetActive() || field->GetKeyFields().isEmpty()) return;
  (void)LookupKeyValues(item);
  FCalcFrame = nullptr;
  CalcLookupField(plan, item, &frame->State, frame->Pending);
}
