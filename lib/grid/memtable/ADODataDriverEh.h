// ADODataDriverEh: the SQL data driver bound to a connection of the platform's database layer
// (SQLite files). Every command runs as a query of that layer with its parameters bound (never
// pasted into the text); selects hand back a read-only cursor that the driver frees.
#pragma once

#include "grid/memtable/DataDriverEh.h"
#include "sql/ADODB.h"

/// An SQL command run on its driver's connection: selects give a read-only cursor that the
/// caller frees, other statements run with their parameters bound and give the changed row count.
class TADOCommandEh : public TSQLCommandEh {
  Q_GADGET PUBLISHED_CLASS public : explicit TADOCommandEh(TCustomSQLDataDriverEh* driver) : TSQLCommandEh(driver) {}
  int Execute(TDataSet*& cursor, bool& freeOnEof) override;
};

/// A SQL driver over a database connection of the platform's database layer. New keys of
/// auto-increment columns come back through the identity query (SpecParams AUTO_INCREMENT_FIELD).
class TADODataDriverEh : public TSQLDataDriverEh {
  Q_GADGET PUBLISHED_CLASS Q_PROPERTY(TADOConnection* ADOConnection READ GetADOConnection WRITE SetADOConnection) public
      : explicit TADODataDriverEh(TComponent* aOwner = nullptr);
  ~TADODataDriverEh() override;
  TADOConnection* GetADOConnection() const { return FADOConnection; }
  void SetADOConnection(TADOConnection* value);
  bool HaveDataConnection() override { return FADOConnection != nullptr; }
  TServerSpecOperationsEh* InternalGetServerSpecOperations() const override;
  TCustomSQLCommandEh* CreateCommand() override;
  TCustomSQLCommandEh* CreateDeleteCommand() override;
  TCustomSQLCommandEh* CreateInsertCommand() override;
  TCustomSQLCommandEh* CreateSelectCommand() override;
  TCustomSQLCommandEh* CreateGetrecCommand() override;
  TCustomSQLCommandEh* CreateUpdateCommand() override;

protected:
  void Notification(TComponent* aComponent, TOperation operation) override;

private:
  TADOConnection* FADOConnection = nullptr;
  std::unique_ptr<TServerSpecOperationsEh> FIdentityOperations;
};

void RegisterADODataDriverEhClasses();
