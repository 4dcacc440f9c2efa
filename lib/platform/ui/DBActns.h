// The dataset actions: moving through, editing and refreshing the dataset of a data source,
// run by the data-aware control that has the focus (its data link is offered the action) or
// by an explicit DataSource. Each action enables itself from the dataset's state.
#pragma once

#include "db/DataSource.h"
#include "ui/ActnList.h"

/// The base of the dataset actions: works on its own DataSource when set, else on the data
/// source of the data link that offers it the action.
class TDataSetAction : public TAction {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TDataSource* DataSource READ GetDataSource WRITE SetDataSource)
public:
  explicit TDataSetAction(TComponent* aOwner) : TAction(aOwner) {}
  TDataSource* GetDataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* value);
  /// The dataset of a target the action handles.
  TDataSet* GetDataSet(TObject* target) const;
  bool HandlesTarget(TObject* target) override;

protected:
  void Notification(TComponent* aComponent, TOperation operation) override;

private:
  TDataSource* FDataSource = nullptr;
};

/// Moves to the first record; enabled away from the start.
class TDataSetFirst : public TDataSetAction {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TDataSetFirst(TComponent* aOwner) : TDataSetAction(aOwner) {}
  void ExecuteTarget(TObject* target) override;
  void UpdateTarget(TObject* target) override;
};

/// Moves to the previous record; enabled away from the start.
class TDataSetPrior : public TDataSetAction {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TDataSetPrior(TComponent* aOwner) : TDataSetAction(aOwner) {}
  void ExecuteTarget(TObject* target) override;
  void UpdateTarget(TObject* target) override;
};

/// Moves to the next record; enabled away from the end.
class TDataSetNext : public TDataSetAction {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TDataSetNext(TComponent* aOwner) : TDataSetAction(aOwner) {}
  void ExecuteTarget(TObject* target) override;
  void UpdateTarget(TObject* target) override;
};

/// Moves to the last record; enabled away from the end.
class TDataSetLast : public TDataSetAction {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TDataSetLast(TComponent* aOwner) : TDataSetAction(aOwner) {}
  void ExecuteTarget(TObject* target) override;
  void UpdateTarget(TObject* target) override;
};

/// Inserts a record; enabled when the dataset can be modified.
class TDataSetInsert : public TDataSetAction {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TDataSetInsert(TComponent* aOwner) : TDataSetAction(aOwner) {}
  void ExecuteTarget(TObject* target) override;
  void UpdateTarget(TObject* target) override;
};

/// Deletes the current record; enabled when there is one to delete.
class TDataSetDelete : public TDataSetAction {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TDataSetDelete(TComponent* aOwner) : TDataSetAction(aOwner) {}
  void ExecuteTarget(TObject* target) override;
  void UpdateTarget(TObject* target) override;
};

/// Puts the record in edit state; enabled while browsing a modifiable dataset.
class TDataSetEdit : public TDataSetAction {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TDataSetEdit(TComponent* aOwner) : TDataSetAction(aOwner) {}
  void ExecuteTarget(TObject* target) override;
  void UpdateTarget(TObject* target) override;
};

/// Posts the edit; enabled while editing or inserting.
class TDataSetPost : public TDataSetAction {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TDataSetPost(TComponent* aOwner) : TDataSetAction(aOwner) {}
  void ExecuteTarget(TObject* target) override;
  void UpdateTarget(TObject* target) override;
};

/// Cancels the edit; enabled while editing or inserting.
class TDataSetCancel : public TDataSetAction {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TDataSetCancel(TComponent* aOwner) : TDataSetAction(aOwner) {}
  void ExecuteTarget(TObject* target) override;
  void UpdateTarget(TObject* target) override;
};

/// Reads the dataset again; enabled while it is open.
class TDataSetRefresh : public TDataSetAction {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TDataSetRefresh(TComponent* aOwner) : TDataSetAction(aOwner) {}
  void ExecuteTarget(TObject* target) override;
  void UpdateTarget(TObject* target) override;
};

/// Offers Action to the data link's data source (the dataset actions): true when the action
/// handles it and was run.
bool DataLinkExecuteAction(TDataLink* dataLink, TBasicAction* action);
/// The same for the action's state: true when the action handles the link's data source.
bool DataLinkUpdateAction(TDataLink* dataLink, TBasicAction* action);

void RegisterDBActnsClasses();
