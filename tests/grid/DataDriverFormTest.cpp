// Data drivers declared in a text form resource: their events name methods of the resource's
// root, are bound on reading, fire through those methods and are written back by name.
#include "classes/ClassRegistry.h"
#include "classes/FormResource.h"
#include "classes/PropertyRegistry.h"
#include "grid/memtable/DataDriverEh.h"
#include "grid/memtable/MemTableDataEh.h"
#include "system/Exceptions.h"
#include "ui/Forms.h"

#include <gtest/gtest.h>

// The root of the resource: one handler for every event of the two published drivers.
class TDriverHost : public TDataModule {
  // Q_GADGET gives the class meta-object data, through which the Q_INVOKABLE handlers below can be
  // looked up by name; the .moc include at the end of the file supplies that data.
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TDriverHost(TComponent* aOwner = nullptr) : TDataModule(aOwner) {}

  // Each handler appends its event's name to Calls so the tests can see which ones ran.
  Q_INVOKABLE void DrvBuildDataStruct(TDataDriverEh*, TMTDataStructEh*) { Calls << QStringLiteral("BuildDataStruct"); }
  // Hands back no reader and asks that none be freed at end of data.
  Q_INVOKABLE void DrvProduceDataReader(TDataDriverEh*, TDataSet*& reader, bool& freeOnEof) {
    Calls << QStringLiteral("ProduceDataReader");
    reader = nullptr;
    freeOnEof = false;
  }
  Q_INVOKABLE void DrvAssignFieldValue(TDataDriverEh*, TMemTableDataEh*, TMemoryRecordEh*, int, TDataValueVersionEh,
                                       TDataSet*) {
    Calls << QStringLiteral("AssignFieldValue");
  }
  // Three records, then the end.
  Q_INVOKABLE void DrvReadRecord(TDataDriverEh*, TMemTableDataEh*, TMemoryRecordEh*, bool& providerEOF) {
    Calls << QStringLiteral("ReadRecord");
    // The fourth call sets providerEOF, so one read sees three records and four calls.
    providerEOF = ++RecordsRead > 3;
  }
  Q_INVOKABLE void DrvRefreshRecord(TDataDriverEh*, TMemTableDataEh*, TMemoryRecordEh*) {
    Calls << QStringLiteral("RefreshRecord");
  }
  Q_INVOKABLE void DrvUpdateRecord(TDataDriverEh*, TMemTableDataEh*, TMemoryRecordEh*) {
    Calls << QStringLiteral("UpdateRecord");
  }
  Q_INVOKABLE void DrvUpdateError(TDataDriverEh*, TMemTableDataEh*, TMemoryRecordEh*, TUpdateErrorActionEh& action) {
    Calls << QStringLiteral("UpdateError");
    // Writes the var parameter so the test can see the value reach the caller.
    action = ueaCountinueSkip;
  }
  // Records the command it was given and returns 42 as the row count, a value the test can
  // recognise.
  Q_INVOKABLE int SqlExecuteCommand(TCustomSQLDataDriverEh*, TCustomSQLCommandEh* command, TDataSet*& cursor,
                                    bool& freeOnEof) {
    Calls << QStringLiteral("ExecuteCommand");
    LastCommand = command;
    cursor = nullptr;
    freeOnEof = false;
    return 42;
  }
  Q_INVOKABLE void SqlGetBackUpdatedValues(TCustomSQLDataDriverEh*, TMemoryRecordEh*, TCustomSQLCommandEh*,
                                           TDataSet*) {
    Calls << QStringLiteral("GetBackUpdatedValues");
  }
  Q_INVOKABLE void SqlAssignCommandParam(TCustomSQLDataDriverEh*, TCustomSQLCommandEh*, TMemoryRecordEh*,
                                         TDataValueVersionEh, TParam* param) {
    Calls << QStringLiteral("AssignCommandParam");
    // A value of 7 shows that this handler, not a default step, filled the parameter.
    param->SetValue(Variant(7));
  }
  // The parameters of OnExecuteCommand but no row count to give back.
  Q_INVOKABLE void WrongExecuteCommand(TCustomSQLDataDriverEh*, TCustomSQLCommandEh*, TDataSet*&, bool&) {}

  // Names of the handlers in the order they ran.
  QStringList Calls;
  // Calls to DrvReadRecord so far; this number decides the end-of-data answer.
  int RecordsRead = 0;
  TCustomSQLCommandEh* LastCommand = nullptr;
};

namespace {

// The Host root holds two drivers, and each event line names a method of TDriverHost. The SQL
// driver has the dataset driver's seven events plus three of its own.
const char* const kDriverForm = R"(object Host: TDriverHost
  object DsDriver: TDataSetDriverEh
    KeyFields = 'ID'
    OnAssignFieldValue = DrvAssignFieldValue
    OnBuildDataStruct = DrvBuildDataStruct
    OnProduceDataReader = DrvProduceDataReader
    OnReadRecord = DrvReadRecord
    OnRefreshRecord = DrvRefreshRecord
    OnUpdateError = DrvUpdateError
    OnUpdateRecord = DrvUpdateRecord
  end
  object SqlDriver: TSQLDataDriverEh
    OnAssignCommandParam = SqlAssignCommandParam
    OnAssignFieldValue = DrvAssignFieldValue
    OnBuildDataStruct = DrvBuildDataStruct
    OnExecuteCommand = SqlExecuteCommand
    OnGetBackUpdatedValues = SqlGetBackUpdatedValues
    OnProduceDataReader = DrvProduceDataReader
    OnReadRecord = DrvReadRecord
    OnRefreshRecord = DrvRefreshRecord
    OnUpdateError = DrvUpdateError
    OnUpdateRecord = DrvUpdateRecord
  end
end
)";

std::unique_ptr<TDriverHost> LoadHost(const QByteArray& text) {
  // The driver classes and the host are registered before reading so the reader can resolve the
  // class names in the text.
  RegisterDataDriverEhClasses();
  RegisterClass<TDriverHost>();
  auto host = std::make_unique<TDriverHost>();
  // Fills the given host from the text, so the events bind to this host's methods.
  ReadComponentText(text, QStringLiteral("drivers"), host.get());
  return host;
}

// Every published event of the component with the handler name the resource gave it.
QMap<String, String> BoundEvents(const TComponent* root, const TPersistent* component) {
  QMap<String, String> events;
  for (const TPropInfo& prop : GetPropList(component))
    if (prop.Kind == TPropKind::Event) events[prop.Name] = EventHandlerName(component, prop, root);
  return events;
}

}  // namespace

TEST(DataDriverForm, EveryPublishedEventIsBoundByTheResource) {
  auto host = LoadHost(QByteArray(kDriverForm));
  const QMap<String, String> dataSetEvents = {
      {"OnAssignFieldValue", "DrvAssignFieldValue"}, {"OnBuildDataStruct", "DrvBuildDataStruct"},
      {"OnProduceDataReader", "DrvProduceDataReader"}, {"OnReadRecord", "DrvReadRecord"},
      {"OnRefreshRecord", "DrvRefreshRecord"}, {"OnUpdateError", "DrvUpdateError"},
      {"OnUpdateRecord", "DrvUpdateRecord"}};
  // The SQL driver's expected events are the dataset driver's plus three SQL ones.
  QMap<String, String> sqlEvents = dataSetEvents;
  sqlEvents.insert("OnAssignCommandParam", "SqlAssignCommandParam");
  sqlEvents.insert("OnExecuteCommand", "SqlExecuteCommand");
  sqlEvents.insert("OnGetBackUpdatedValues", "SqlGetBackUpdatedValues");
  EXPECT_EQ(BoundEvents(host.get(), host->FindComponent(QStringLiteral("DsDriver"))), dataSetEvents);
  EXPECT_EQ(BoundEvents(host.get(), host->FindComponent(QStringLiteral("SqlDriver"))), sqlEvents);

  // Writes the host back to text, where each event must appear as "Event = Handler".
  const String written = String::fromUtf8(WriteComponentText(host.get()));
  for (auto it = sqlEvents.cbegin(); it != sqlEvents.cend(); ++it)
    EXPECT_TRUE(written.contains(it.key() + QStringLiteral(" = ") + it.value())) << it.key().toStdString();
  // Reading the written text again must give the same bindings.
  auto again = LoadHost(written.toUtf8());
  EXPECT_EQ(BoundEvents(again.get(), again->FindComponent(QStringLiteral("SqlDriver"))), sqlEvents);
}

TEST(DataDriverForm, BoundHandlersReplaceTheDefaultSteps) {
  auto host = LoadHost(QByteArray(kDriverForm));
  auto* driver = dynamic_cast<TDataSetDriverEh*>(host->FindComponent(QStringLiteral("DsDriver")));
  ASSERT_NE(driver, nullptr);
  TMemTableDataEh data(nullptr);
  // Calling the driver's steps runs the bound handlers in place of the default work.
  driver->BuildDataStruct(data.GetDataStruct());
  EXPECT_EQ(driver->GetDataReader(), nullptr) << "the handler produced no reader";
  EXPECT_EQ(driver->ReadData(&data, -1), 4) << "the handler ended the read after three records";
  EXPECT_EQ(data.GetRecordsList()->GetCount(), 3);
  EXPECT_EQ(host->Calls.count(QStringLiteral("ReadRecord")), 4);
  EXPECT_TRUE(host->Calls.contains(QStringLiteral("BuildDataStruct")));
  EXPECT_TRUE(host->Calls.contains(QStringLiteral("ProduceDataReader")));

  TUpdateErrorActionEh action = ueaBreakRaiseEh;
  // The action starts as ueaBreakRaiseEh so that the handler's choice is visible when it comes
  // back through the reference.
  driver->OnUpdateError(driver, &data, nullptr, action);
  EXPECT_EQ(action, ueaCountinueSkip) << "a var parameter comes back from the handler";

  auto* sql = dynamic_cast<TSQLDataDriverEh*>(host->FindComponent(QStringLiteral("SqlDriver")));
  ASSERT_NE(sql, nullptr);
  TDataSet* cursor = nullptr;
  bool freeOnEof = true;
  // freeOnEof starts true so that the handler's false can be seen.
  EXPECT_EQ(sql->ExecuteCommand(sql->GetUpdateCommand(), cursor, freeOnEof), 42) << "the handler's row count";
  EXPECT_EQ(host->LastCommand, sql->GetUpdateCommand());
  EXPECT_FALSE(freeOnEof);
  TParam param(nullptr);
  // The parameter's value of 7 can only come from the bound handler.
  sql->AssignCommandParam(sql->GetUpdateCommand(), nullptr, dvvValueEh, &param);
  EXPECT_EQ(param.GetValue(), Variant(7));
}

TEST(DataDriverForm, HandlerWithoutTheEventsResultIsRefused) {
  // Swaps in a method that takes the right parameters but returns void.
  QByteArray text = QByteArray(kDriverForm).replace("OnExecuteCommand = SqlExecuteCommand",
                                                    "OnExecuteCommand = WrongExecuteCommand");
  try {
    // Loading must throw; reaching FAIL means the wrong handler was bound.
    LoadHost(text);
    FAIL() << "a handler that gives no row count was bound";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.GetMessage().contains(QStringLiteral("does not take the parameters"))) << e.GetMessage().toStdString();
  }
}

#include "DataDriverFormTest.moc"
