// TDataSet: the plan of a dataset's lookup fields, and lookup fields of one record read together.
// Lookup fields of a record that look into the same dataset by the same keys read the same record
// there; one read with all their results costs one record read instead of one a field, and one a
// field again below each of them when their results are lookup fields of the same kind (an
// ancestor chain: k fields, k record reads a row instead of k(k+1)/2). Only fields whose value
// cannot depend on when or with what else it is calculated are read together: see IsPlainLookup.
// Which fields those are depends on the fields alone: the plan says it, made once after fields
// change anywhere and kept, so that a record calculation only follows it.
#include "db/DataSet.h"

#include "db/Fields.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Changes of any dataset's fields; a plan made at another count is out of date.
std::atomic<unsigned> gFieldSetups{1};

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

void TDataSet::FieldSetupChanged() { gFieldSetups.fetch_add(1, std::memory_order_relaxed); }

std::shared_ptr<const TDataSet::TLookupPlan> TDataSet::LookupPlan() {
  if (!FLookupPlan || FLookupPlan->Epoch != gFieldSetups.load(std::memory_order_relaxed))
    FLookupPlan = MakeLookupPlan();
  return FLookupPlan;
}

std::shared_ptr<const TDataSet::TLookupPlan> TDataSet::MakeLookupPlan() {
  ++FLookupPlansMade;
  auto plan = std::make_shared<TLookupPlan>();
  plan->Epoch = gFieldSetups.load(std::memory_order_relaxed);
  const QList<TField*>& fields = FFields->List();
  plan->ItemOfField.assign(size_t(fields.size()), -1);
  std::unordered_map<const TField*, bool> known;
  std::vector<char> plain;
  for (int index = 0; index < fields.size(); ++index) {
    TField* field = fields[index];
    if (field->GetFieldKind() != fkLookup) continue;
    TLookupPlanItem item;
    item.Field = field;
    item.FieldIndex = index;
    if (!field->GetKeyFields().isEmpty()) {
      for (const String& name : field->GetKeyFields().split(QLatin1Char(';'))) {
        TField* key = FindField(name.trimmed());
        if (!key) {
          item.Keys.clear();
          break;
        }
        item.Keys.append(key);
        if (key->GetFieldKind() != fkData && (key->GetFieldKind() != fkLookup || key->GetIndex() >= index))
          item.Ordered = true;
      }
    }
    plan->ItemOfField[size_t(index)] = int(plan->Lookups.size());
    plan->Lookups.push_back(std::move(item));
    plain.push_back(IsPlainLookup(field, known) ? 1 : 0);
  }
  for (size_t i = 0; i < plan->Lookups.size(); ++i) {
    if (!plain[i]) continue;
    for (size_t j = i + 1; j < plan->Lookups.size(); ++j)
      if (plain[j] && SameLookup(plan->Lookups[i].Field, plan->Lookups[j].Field))
        plan->Lookups[i].Partners.push_back(int(j));
  }
  return plan;
}

Variant TDataSet::LookupKeyValues(const TLookupPlanItem& item) {
  if (item.Keys.isEmpty()) return GetFieldValue(item.Field->GetKeyFields());
  if (item.Keys.size() == 1) return item.Keys.first()->GetValue();
  Variant result = VarArrayCreate({0, int(item.Keys.size()) - 1}, varVariant);
  for (int i = 0; i < item.Keys.size(); ++i) result.PutElement(i, item.Keys[i]->GetValue());
  return result;
}

bool TDataSet::TakePendingLookup(TField* field, TLookupPending& pending) {
  const auto held = std::find_if(pending.begin(), pending.end(), [&](const auto& p) { return p.first == field; });
  if (held == pending.end()) return false;
  const Variant value = std::move(held->second);
  pending.erase(held);
  field->SetValue(value);
  return true;
}

void TDataSet::CalcLookupField(const TLookupPlan& plan, const TLookupPlanItem& item,
                               const std::vector<char>* fieldState, TLookupPending& pending) {
  TField* field = item.Field;
  if (!pending.empty() && TakePendingLookup(field, pending)) return;
  QList<TField*> group;
  if (!item.Partners.empty() && !field->FCalculatingLookup)
    for (int partner : item.Partners) {
      const TLookupPlanItem& other = plan.Lookups[size_t(partner)];
      if (fieldState && (size_t(other.FieldIndex) >= fieldState->size() || (*fieldState)[size_t(other.FieldIndex)] != 1))
        continue;
      if (other.Field->FCalculatingLookup ||
          std::any_of(pending.begin(), pending.end(), [&](const auto& p) { return p.first == other.Field; }))
        continue;
      if (group.isEmpty()) group.append(field);
      group.append(other.Field);
    }
  if (group.isEmpty()) {
    // Keys are read only for a lookup that can be made: a field without its dataset stays Null.
    if (field->LookupReady()) field->CalcLookupValue(LookupKeyValues(item));
    return;
  }
  const Variant key = LookupKeyValues(item);
  if (VarIsClear(key)) return;  // no key, no values: the fields stay Null
  QStringList results;
  for (const TField* member : group) results.append(member->GetLookupResultField());
  const Variant values = field->GetLookupDataSet()->Lookup(field->GetLookupKeyFields(), key, results.join(QLatin1Char(';')));
  // The others take their values in their turn, when the fields before them would see them set.
  const auto valueOf = [&](int i) { return VarIsArray(values) ? values.GetElement(values.LowBound(1) + i) : values; };
  for (int i = 1; i < group.size(); ++i) pending.emplace_back(group[i], valueOf(i));
  field->SetValue(valueOf(0));
}
