// TDataSet: lookup fields of one record read together. Lookup fields of a record that look into
// the same dataset by the same keys read the same record there; one read with all their results
// costs one record read instead of one a field, and one a field again below each of them when
// their results are lookup fields of the same kind (an ancestor chain: k fields, k record reads
// a row instead of k(k+1)/2). Only fields whose value cannot depend on when or with what else it
// is calculated are read together: see IsPlainLookup.
#include "db/DataSet.h"

#include "db/Fields.h"
#include "system/ScopeGuard.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Plain fields, found once for the outermost calculation: a calculation changes no field's setup.
thread_local std::unordered_map<const TField*, bool>* tPlainLookups = nullptr;

bool AllDataFields(const TDataSet* dataSet, const String& fieldNames) {
  if (fieldNames.isEmpty()) return false;
  for (const String& name : fieldNames.split(QLatin1Char(';'))) {
    const TField* field = dataSet->FindField(name.trimmed());
    if (!field || field->GetFieldKind() != fkData) return false;
  }
  return true;
}

// A lookup field is plain when its keys, the keys it looks up by and its result are data fields,
// or the result is again a plain lookup field: its value then depends on the data alone, not on
// which lookup or calculated values of its record are already set, and its calculation never
// comes back to itself (which would leave it Null on the way).
bool IsPlainLookup(const TField* field, std::unordered_map<const TField*, bool>& known) {
  std::vector<const TField*> walked;
  bool plain = false;
  for (const TField* f = field;;) {
    if (auto it = known.find(f); it != known.end()) {
      plain = it->second;
      break;
    }
    if (std::find(walked.begin(), walked.end(), f) != walked.end()) break;  // a cycle
    walked.push_back(f);
    const TDataSet* lookupDataSet = f->GetLookupDataSet();
    if (f->GetFieldKind() != fkLookup || !f->GetDataSet() || !lookupDataSet || !lookupDataSet->GetActive() ||
        !AllDataFields(f->GetDataSet(), f->GetKeyFields()) || !AllDataFields(lookupDataSet, f->GetLookupKeyFields()))
      break;
    const TField* result = lookupDataSet->FindField(f->GetLookupResultField());
    if (!result) break;
    if (result->GetFieldKind() == fkData) {
      plain = true;
      break;
    }
    f = result;
  }
  for (const TField* f : walked) known[f] = plain;
  return plain;
}

bool SameLookup(const TField* a, const TField* b) {
  return a->GetLookupDataSet() == b->GetLookupDataSet() &&
         a->GetKeyFields().compare(b->GetKeyFields(), Qt::CaseInsensitive) == 0 &&
         a->GetLookupKeyFields().compare(b->GetLookupKeyFields(), Qt::CaseInsensitive) == 0;
}

}  // namespace

bool TDataSet::TakePendingLookup(TField* field, TLookupPending& pending) {
  const auto held = std::find_if(pending.begin(), pending.end(), [&](const auto& p) { return p.first == field; });
  if (held == pending.end()) return false;
  const Variant value = std::move(held->second);
  pending.erase(held);
  field->SetValue(value);
  return true;
}

void TDataSet::CalcLookupField(TField* field, const QList<TField*>& later, TLookupPending& pending) {
  if (TakePendingLookup(field, pending)) return;
  std::unordered_map<const TField*, bool> known;
  auto* outerKnown = tPlainLookups;
  if (!outerKnown) tPlainLookups = &known;
  auto restore = Finally([&] { tPlainLookups = outerKnown; });
  QList<TField*> group{field};
  if (!field->FCalculatingLookup && IsPlainLookup(field, *tPlainLookups))
    for (TField* other : later)
      if (other != field && other->GetDataSet() == this && !other->FCalculatingLookup && SameLookup(field, other) &&
          IsPlainLookup(other, *tPlainLookups) && !group.contains(other) &&
          std::none_of(pending.begin(), pending.end(), [&](const auto& p) { return p.first == other; }))
        group.append(other);
  if (group.size() == 1) {
    field->CalcLookupValue();
    return;
  }
  const Variant key = GetFieldValue(field->GetKeyFields());
  if (VarIsClear(key)) return;  // no key, no values: the fields stay Null
  QStringList results;
  for (const TField* member : group) results.append(member->GetLookupResultField());
  const Variant values = field->GetLookupDataSet()->Lookup(field->GetLookupKeyFields(), key, results.join(QLatin1Char(';')));
  // The others take their values in their turn, when the fields before them would see them set.
  const auto valueOf = [&](int i) { return VarIsArray(values) ? values.GetElement(values.LowBound(1) + i) : values; };
  for (int i = 1; i < group.size(); ++i) pending.emplace_back(group[i], valueOf(i));
  field->SetValue(valueOf(0));
}
