// The dataset actions and the offer of an action to a data link.
#include "ui/DBActns.h"

#include "classes/ClassRegistry.h"
#include "db/DataSet.h"

// Moves the free notification from the old data source to the new one, so that Notification can
// clear FDataSource when the bound source is destroyed. Setting the same value returns at once and
// registers nothing twice.
void TDataSetAction::SetDataSource(TDataSource* value) {
  if (FDataSource == value) return;
  if (FDataSource) RemoveFreeNotification(FDataSource);
  FDataSource = value;
  if (FDataSource) FreeNotification(FDataSource);
}

void TDataSetAction::Notification(TComponent* aComponent, TOperation operation) {
  TAction::Notification(aComponent, operation);
  // Once the bound source is removed, the action becomes unbound and serves any data source it is
  // offered, rather than comparing against a destroyed object.
  if (operation == opRemove && aComponent == FDataSource) FDataSource = nullptr;
}

// Returns null for a target that is not a data source, or for a source with no dataset. The
// ExecuteTarget methods dereference the result without a check, so they rely on HandlesTarget
// having accepted the same target first.
TDataSet* TDataSetAction::GetDataSet(TObject* target) const {
  auto* source = dynamic_cast<TDataSource*>(target);
  return source ? source->GetDataSet() : nullptr;
}

// An action bound to a data source serves that one only; an unbound one serves whichever
// data source the focused control offers.
bool TDataSetAction::HandlesTarget(TObject* target) {
  auto* source = dynamic_cast<TDataSource*>(target);
  if (source == nullptr || source->GetDataSet() == nullptr) return false;
  // For example, an action bound to source A and offered source B returns false, so B's data link
  // does not run it.
  return FDataSource == nullptr || FDataSource == source;
}

namespace {
// The null check lets the && in each UpdateTarget stop before it calls Bof, Eof or GetCanModify on
// a missing dataset.
bool Browsable(const TDataSet* d) { return d && d->GetActive(); }
bool Editing(const TDataSet* d) { return d && dsEditModes.Contains(d->GetState()); }
}  // namespace

void TDataSetFirst::ExecuteTarget(TObject* target) { GetDataSet(target)->First(); }
void TDataSetFirst::UpdateTarget(TObject* target) {
  const TDataSet* d = GetDataSet(target);
  // First and Prior are disabled at Bof; Next and Last are disabled at Eof.
  SetEnabled(Browsable(d) && !d->Bof());
}
void TDataSetPrior::ExecuteTarget(TObject* target) { GetDataSet(target)->Prior(); }
void TDataSetPrior::UpdateTarget(TObject* target) {
  const TDataSet* d = GetDataSet(target);
  SetEnabled(Browsable(d) && !d->Bof());
}
void TDataSetNext::ExecuteTarget(TObject* target) { GetDataSet(target)->Next(); }
void TDataSetNext::UpdateTarget(TObject* target) {
  const TDataSet* d = GetDataSet(target);
  SetEnabled(Browsable(d) && !d->Eof());
}
void TDataSetLast::ExecuteTarget(TObject* target) { GetDataSet(target)->Last(); }
void TDataSetLast::UpdateTarget(TObject* target) {
  const TDataSet* d = GetDataSet(target);
  SetEnabled(Browsable(d) && !d->Eof());
}
void TDataSetInsert::ExecuteTarget(TObject* target) { GetDataSet(target)->Insert(); }
void TDataSetInsert::UpdateTarget(TObject* target) {
  const TDataSet* d = GetDataSet(target);
  SetEnabled(Browsable(d) && d->GetCanModify());
}
// Runs Cancel only when the state is dsInsert; any other state, including dsEdit, runs Delete.
void TDataSetDelete::ExecuteTarget(TObject* target) {
  TDataSet* d = GetDataSet(target);
  // A record being inserted is only thrown away.
  if (d->GetState() == dsInsert) d->Cancel();
  else d->Delete();
}
void TDataSetDelete::UpdateTarget(TObject* target) {
  const TDataSet* d = GetDataSet(target);
  // A dataset that is at Bof and Eof together has no current record to delete, as happens when it
  // is empty.
  SetEnabled(Browsable(d) && d->GetCanModify() && !(d->Bof() && d->Eof()));
}
void TDataSetEdit::ExecuteTarget(TObject* target) { GetDataSet(target)->Edit(); }
void TDataSetEdit::UpdateTarget(TObject* target) {
  const TDataSet* d = GetDataSet(target);
  // Only dsEdit disables the action, so it stays enabled during dsInsert.
  SetEnabled(Browsable(d) && d->GetCanModify() && d->GetState() != dsEdit);
}
void TDataSetPost::ExecuteTarget(TObject* target) { GetDataSet(target)->Post(); }
// Post and Cancel share one rule: enabled while the state is in dsEditModes.
void TDataSetPost::UpdateTarget(TObject* target) { SetEnabled(Editing(GetDataSet(target))); }
void TDataSetCancel::ExecuteTarget(TObject* target) { GetDataSet(target)->Cancel(); }
void TDataSetCancel::UpdateTarget(TObject* target) { SetEnabled(Editing(GetDataSet(target))); }
void TDataSetRefresh::ExecuteTarget(TObject* target) { GetDataSet(target)->Refresh(); }
void TDataSetRefresh::UpdateTarget(TObject* target) { SetEnabled(Browsable(GetDataSet(target))); }

bool DataLinkExecuteAction(TDataLink* dataLink, TBasicAction* action) {
  TDataSource* source = dataLink ? dataLink->GetDataSource() : nullptr;
  // Returns false without running anything when there is no link, no data source or no action, or
  // when the action refuses the source. HandlesTarget must pass first, because ExecuteTarget
  // assumes the source has a dataset.
  if (action == nullptr || source == nullptr || !action->HandlesTarget(source)) return false;
  action->ExecuteTarget(source);
  return true;
}

bool DataLinkUpdateAction(TDataLink* dataLink, TBasicAction* action) {
  TDataSource* source = dataLink ? dataLink->GetDataSource() : nullptr;
  if (action == nullptr || source == nullptr || !action->HandlesTarget(source)) return false;
  action->UpdateTarget(source);
  return true;
}

void RegisterDBActnsClasses() {
  // The static flag makes the registrations happen once, however many times this function is
  // called.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterClass<TDataSetAction>();
  RegisterClass<TDataSetFirst>();
  RegisterClass<TDataSetPrior>();
  RegisterClass<TDataSetNext>();
  RegisterClass<TDataSetLast>();
  RegisterClass<TDataSetInsert>();
  RegisterClass<TDataSetDelete>();
  RegisterClass<TDataSetEdit>();
  RegisterClass<TDataSetPost>();
  RegisterClass<TDataSetCancel>();
  RegisterClass<TDataSetRefresh>();
}

namespace {
// Calls the registration during static initialization of this file. The comma expression only
// gives the constant a value.
const bool kGDBActnsRegistered = (RegisterDBActnsClasses(), true);
}  // namespace
