// TDataSet: record reads that calculate only what is asked for. A lookup field's value is the
// result field of the record its key finds; reading that record need not calculate the record's
// other calculated and lookup values, and with several lookup fields into their own dataset each
// of those would read further records for values nobody asked for, again and again. Here the
// fields asked for are calculated, and the calculated and lookup values they read, each once,
// when first read, with what each of those could see in a full calculation: a lookup field the
// lookup fields before it (its keys), the calculation handler every lookup field.
#include "db/DataSet.h"

#include "db/Fields.h"
#include "system/ScopeGuard.h"

#include <climits>
#include <utility>
#include <vector>

// One record calculation limited to what is asked for.
struct TDataSet::TCalcFrame {
  TRecordBuffer Buffer;
  TCalcFrame* Outer;
  std::vector<char> Done;  // by field index: a lookup value calculated
  // Lookup fields at this index and beyond are not yet calculated for the one being calculated:
  // a full calculation goes in field order and runs the handler last.
  int Horizon = INT_MAX;
  bool HandlerDone = false;
  const QList<TField*>* Demand = nullptr;
  TLookupPending Pending;
};

namespace {

QList<TField*> WithFieldsNamed(const TDataSet* dataSet, QList<TField*> fields, const String& fieldNames) {
  if (fieldNames.isEmpty()) return fields;
  for (const String& name : fieldNames.split(QLatin1Char(';')))
    if (TField* field = dataSet->FindField(name.trimmed())) fields.append(field);
  return fields;
}

}  // namespace

TDataSet::TCalcDemandScope::TCalcDemandScope(TDataSet* dataSet, QList<TField*> fields, const String& moreFieldNames)
    : FDataSet(dataSet),
      FFields(WithFieldsNamed(dataSet, std::move(fields), moreFieldNames)),
      FOuter(std::exchange(dataSet->FCalcDemand, &FFields)) {}

TDataSet::TCalcDemandScope::~TCalcDemandScope() { FDataSet->FCalcDemand = FOuter; }

void TDataSet::CalculateDemanded(TRecordBuffer buffer) {
  const QList<TField*>* demand = std::exchange(FCalcDemand, nullptr);
  TCalcFrame frame{buffer, FCalcFrame, std::vector<char>(size_t(FieldCount()), 0), INT_MAX, false, demand, {}};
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
  switch (field->GetFieldKind()) {
    case fkLookup: {
      const int index = field->GetIndex();
      if (index < 0 || index >= frame->Horizon || size_t(index) >= frame->Done.size() || frame->Done[size_t(index)])
        return;
      frame->Done[size_t(index)] = 1;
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
      (void)GetFieldValue(field->GetKeyFields());
      if (TakePendingLookup(field, frame->Pending)) return;
      // Demanded lookup fields not yet calculated may be read with this one.
      QList<TField*> waiting;
      for (TField* other : *frame->Demand)
        if (other->GetFieldKind() == fkLookup && other->GetDataSet() == this && other->GetIndex() >= 0 &&
            size_t(other->GetIndex()) < frame->Done.size() && !frame->Done[size_t(other->GetIndex())])
          waiting.append(other);
      FCalcFrame = nullptr;
      CalcLookupField(field, waiting, frame->Pending);
      return;
    }
    case fkCalculated:
    case fkInternalCalc:
      // Calculated values come from the handler, which runs after every lookup value.
      if (frame->HandlerDone || frame->Horizon != INT_MAX) return;
      frame->HandlerDone = true;
      DoOnCalcFields();
      return;
    default:
      return;
  }
}
