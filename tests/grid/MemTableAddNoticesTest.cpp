// A record joining the records list: what its views, indexes, observers and the table's row
// events are told, and the values it is given. A table with nothing attached takes a shorter way
// than one with an index, a filter, a sort order, other observers, a resolver, cached updates or
// an auto-increment field: each must end the same where the attachment changes nothing.
#include "MemTableDataTestSupport.h"
#include "grid/memtable/MemTableEh.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// ---- the records list alone

// A container with Id (integer), Name (string 20) and Price (float); auto-increment values
// start at 1.
struct TData {
  TMemTableDataEh Data{nullptr};
  TRecordsListEh* List = Data.GetRecordsList();
  TData() {
    auto* s = Data.GetDataStruct();
    AddDataField(s, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftInteger, "Id");
    AddDataField(s, &CreateDataFieldOf<TMTStringDataFieldEh>, ftString, "Name")->SetSize(20);
    AddDataField(s, &CreateDataFieldOf<TMTNumericDataFieldEh>, ftFloat, "Price");
    Data.GetAutoIncrement()->SetInitValue(1);
    Data.GetAutoIncrement()->SetStep(1);
  }
  TMTDataFieldEh* Field(int i) const { return Data.GetDataStruct()->GetDataField(i); }
  int AddId(int id) {
    TMemoryRecordEh* r = List->NewRecord();
    r->SetDataValue(0, dvvValueEh, Variant(id));
    return List->AddRecord(r);
  }
  Variant Id(int recNo) const { return List->GetRec(recNo)->GetDataValue(0, dvvValueEh); }
};

// Whether a table has an auto-increment field is known before its first record is added; a
// descriptor that gains or loses the type or the flag afterwards must count from the next record.
TEST(MemTableAddNotices, AutoIncrementFollowsDescriptorsChangedAfterAppends) {
  struct TCase {
    const char* Name;
    bool IdStartsAutoInc;
    std::function<void(TData&)> Change;
    int FirstId;   // of the record appended with Id 7 before the change
    int SecondId;  // of the record appended with Id 8 after it
  };
  const TCase cases[] = {
      {"flag set", false, [](TData& d) { d.Field(0)->SetAutoIncrement(true); }, 7, 1},
      {"type assigned", false, [](TData& d) { d.Field(0)->AssignDataType(ftAutoInc); }, 7, 1},
      {"numeric type set", false,
       [](TData& d) { static_cast<TMTNumericDataFieldEh*>(d.Field(0))->SetNumericDataType(fdtAutoIncEh); }, 7, 1},
      {"assigned from an auto-increment descriptor", false,
       [](TData& d) {
         TMTNumericDataFieldEh source;
         source.AssignDataType(ftAutoInc);
         source.SetFieldName(QStringLiteral("Id"));
         d.Field(0)->Assign(&source);
       },
       7, 1},
      {"flag cleared", true, [](TData& d) { d.Field(0)->SetAutoIncrement(false); }, 1, 8},
      {"type changed back", false,
       [](TData& d) {
         d.Field(0)->AssignDataType(ftAutoInc);
         d.AddId(9);  // given 1
         d.List->DeleteRecord(1);
         d.Field(0)->AssignDataType(ftInteger);
       },
       7, 8},
      {"flag kept", true, [](TData&) {}, 1, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TData d;
    if (c.IdStartsAutoInc)
      d.Field(0)->SetAutoIncrement(true);
    d.AddId(7);
    c.Change(d);
    d.AddId(8);
    ASSERT_EQ(d.List->GetCount(), 2);
    EXPECT_TRUE(SameValue(Variant(c.FirstId), d.Id(0)));
    EXPECT_TRUE(SameValue(Variant(c.SecondId), d.Id(1)));
  }
}

// Notices are told to the observers registered when the notice began: one that leaves while
// told hears no more, one that joins meanwhile hears from the next notice on. Alike for a lone
// observer and for one among others.
TEST(MemTableAddNotices, ObserversJoiningOrLeavingWhileToldHearFromTheNextNotice) {
  using TEvents = std::vector<TRecordsListNotification>;
  // Logs the notices of an addition (an observer is also told of its own joining and leaving).
  struct TObserver : TRecordsListNotificatorEh {
    TEvents Events;
    TObserver() : TRecordsListNotificatorEh(nullptr) {
      OnDataEvent = [this](TMemoryRecordEh*, int, TRecordsListNotification a) { Log(a); };
    }
    void Log(TRecordsListNotification a) {
      if (a == rlnRecAddingEh || a == rlnRecAddedEh)
        Events.push_back(a);
    }
  };
  for (const bool withOther : {false, true}) {
    SCOPED_TRACE(withOther ? "among others" : "alone");
    TData d;
    TObserver leaving;
    TObserver joining;
    TObserver other;
    TRecordsViewEh view(nullptr);  // a view's handler hears every notice too
    TEvents viewEvents;
    view.OnDataEvent = [&viewEvents](TMemoryRecordEh*, int, TRecordsListNotification a) {
      if (a == rlnRecAddingEh || a == rlnRecAddedEh)
        viewEvents.push_back(a);
    };
    leaving.SetMemTableData(&d.Data);
    if (withOther) {
      other.SetMemTableData(&d.Data);
      view.SetMemTableData(&d.Data);
    }
    leaving.OnDataEvent = [&](TMemoryRecordEh*, int, TRecordsListNotification a) {
      leaving.Log(a);
      if (a == rlnRecAddingEh) {
        leaving.SetMemTableData(nullptr);
        joining.SetMemTableData(&d.Data);
      }
    };
    d.AddId(1);
    EXPECT_EQ(leaving.Events, (TEvents{rlnRecAddingEh}));
    EXPECT_EQ(joining.Events, (TEvents{rlnRecAddedEh}));
    EXPECT_EQ(other.Events, withOther ? (TEvents{rlnRecAddingEh, rlnRecAddedEh}) : TEvents{});
    EXPECT_EQ(viewEvents, withOther ? (TEvents{rlnRecAddingEh, rlnRecAddedEh}) : TEvents{});
  }
}

// ---- the dataset

// A table with Id (integer, or auto-increment), Name (string 20) and Price (float).
std::unique_ptr<TMemTableEh> MakeTable(bool autoIncKey) {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Id"), autoIncKey ? ftAutoInc : ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
  t->GetFieldDefs()->Add(QStringLiteral("Price"), ftFloat);
  t->CreateDataSet();
  t->GetAutoIncrement()->SetInitValue(1);
  t->GetAutoIncrement()->SetStep(1);
  return t;
}

struct TReceiver : TComponent, IMTEventReceiverEh {
  std::vector<std::pair<TMTViewEventTypeEh, int>> Events;
  TReceiver() : TComponent(nullptr) {}
  void MTViewDataEvent(int rowNum, TMTViewEventTypeEh event, int) override { Events.push_back({event, rowNum}); }
};

// Everything a user of the table sees after the appends.
struct TOutcome {
  std::vector<QStringList> Rows;  // in the table's order
  std::vector<std::pair<TMTViewEventTypeEh, int>> RowEvents;
  std::vector<TUpdateStatus> Statuses;
  std::vector<int> Found;  // the Id of the record located by each name
  int Logged = 0;          // records in the change log
};

TOutcome AppendAll(TMemTableEh* t, bool autoIncKey, bool controlsDisabled) {
  TReceiver receiver;
  t->RegisterEventReceiver(&receiver);
  if (controlsDisabled)
    t->DisableControls();
  const char* names[] = {"первый", "second", "третий"};
  for (int i = 0; i < 3; i++) {
    t->Append();
    if (!autoIncKey)
      t->FieldByName(QStringLiteral("Id"))->SetAsInteger(i + 1);
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromUtf8(names[i]));
    t->FieldByName(QStringLiteral("Price"))->SetAsFloat(i * 0.5);
    t->Post();
  }
  if (controlsDisabled)
    t->EnableControls();
  TOutcome out;
  out.RowEvents = receiver.Events;
  t->UnregisterEventReceiver(&receiver);
  for (t->First(); !t->Eof(); t->Next()) {
    QStringList row;
    for (TField* f : *t->GetFields())
      row << f->GetAsString();
    out.Rows.push_back(row);
    out.Statuses.push_back(t->GetRec()->GetUpdateStatus());
  }
  for (const char* name : names)
    out.Found.push_back(t->Locate(QStringLiteral("Name"), Variant(QString::fromUtf8(name)), {})
                            ? t->FieldByName(QStringLiteral("Id"))->GetAsInteger()
                            : -1);
  for (TMemoryRecordEh* r : t->GetMemTableData()->GetRecordsList()->DeltaList())
    out.Logged += r != nullptr;
  return out;
}

// Row events go to the receivers registered when the event was sent: one unregistered by another
// while the event is told hears no more, one registered meanwhile hears from the next event on,
// a registered component that takes no row events is passed over, and a destroyed receiver is
// forgotten.
TEST(MemTableAddNotices, RowEventReceiversJoiningOrLeavingWhileToldHearFromTheNextEvent) {
  auto t = MakeTable(false);
  t->AppendRecord({Variant(1), Variant(QStringLiteral("один")), Variant(1.5)});
  TReceiver first, leaving, joining;
  TComponent notReceiver(nullptr);
  auto gone = std::make_unique<TReceiver>();
  struct TActing : TReceiver {
    std::function<void()> Act;
    void MTViewDataEvent(int rowNum, TMTViewEventTypeEh event, int oldRowNum) override {
      TReceiver::MTViewDataEvent(rowNum, event, oldRowNum);
      if (Act) std::exchange(Act, nullptr)();
    }
  } acting;
  t->RegisterEventReceiver(&notReceiver);
  t->RegisterEventReceiver(&first);
  t->RegisterEventReceiver(&acting);
  t->RegisterEventReceiver(gone.get());
  t->RegisterEventReceiver(&leaving);
  acting.Act = [&] {
    t->UnregisterEventReceiver(&leaving);
    t->RegisterEventReceiver(&joining);
  };
  gone.reset();
  const auto postPrice = [&](double price) {
    t->Edit();
    t->FieldByName(QStringLiteral("Price"))->SetAsFloat(price);
    t->Post();
  };
  postPrice(2.5);
  const std::vector<std::pair<TMTViewEventTypeEh, int>> one{{mtRowChangedEh, 0}};
  EXPECT_EQ(first.Events, one);
  EXPECT_EQ(acting.Events, one);
  EXPECT_TRUE(leaving.Events.empty());
  EXPECT_TRUE(joining.Events.empty());
  postPrice(3.5);
  const std::vector<std::pair<TMTViewEventTypeEh, int>> two{{mtRowChangedEh, 0}, {mtRowChangedEh, 0}};
  EXPECT_EQ(first.Events, two);
  EXPECT_EQ(acting.Events, two);
  EXPECT_TRUE(leaving.Events.empty());
  EXPECT_EQ(joining.Events, one);
  EXPECT_EQ(t->FieldByName(QStringLiteral("Price"))->GetAsFloat(), 3.5);
  for (TComponent* c : {static_cast<TComponent*>(&first), static_cast<TComponent*>(&acting),
                        static_cast<TComponent*>(&joining), &notReceiver})
    t->UnregisterEventReceiver(c);
}

// The same appends through the dataset, on a table with nothing attached and on tables whose
// attachments take the long way but change nothing for these records: rows, their order, the
// grid's row events, update statuses, located records and the change log must match.
TEST(MemTableAddNotices, AppendsEndAlikeWithAttachmentsThatChangeNothing) {
  struct TCase {
    const char* Name;
    std::function<void(TMemTableEh*)> Attach;
    bool AutoIncKey = false;
    bool CachedUpdates = false;
    const int* Told = nullptr;  // a count of what an attachment was told, and how many
    int TimesTold = 0;
  };
  TRecordsListNotificatorEh observer(nullptr);
  int observed = 0;
  observer.OnDataEvent = [&observed](TMemoryRecordEh*, int, TRecordsListNotification a) {
    observed += a == rlnRecAddingEh || a == rlnRecAddedEh;
  };
  TRecordsListNotificatorEh resolver(nullptr);
  int resolved = 0;
  resolver.OnApplyUpdates = [&resolved](TMemTableDataEh*) { resolved++; };
  const TCase cases[] = {
      {"an index on the name",
       [](TMemTableEh* t) {
         t->Close();
         t->GetIndexDefs()->Add(QStringLiteral("ByName"), QStringLiteral("Name"), {});
         t->Open();
       }},
      {"a filter every record passes",
       [](TMemTableEh* t) {
         t->SetFilter(QStringLiteral("Id > 0"));
         t->SetFiltered(true);
       }},
      {"a filter handler accepting all",
       [](TMemTableEh* t) {
         t->SetOnFilterRecord([](TDataSet*, bool& accept) { accept = true; });
         t->SetFiltered(true);
       }},
      {"a sort order the appends keep", [](TMemTableEh* t) { t->SetSortOrder(QStringLiteral("Id")); }},
      {"another observer of the records", [&](TMemTableEh* t) { observer.SetMemTableData(t->GetMemTableData()); },
       false, false, &observed, 6},  // adding and added for each record
      {"a resolver taking each record as it is",
       [&](TMemTableEh* t) { resolver.SetMemTableData(t->GetMemTableData()); }, false, false, &resolved, 3},
      {"an auto-increment key", [](TMemTableEh*) {}, true},
      {"cached updates", [](TMemTableEh* t) { t->SetCachedUpdates(true); }, false, true},
  };
  for (const bool controlsDisabled : {false, true}) {
    auto plain = MakeTable(false);
    const TOutcome expected = AppendAll(plain.get(), false, controlsDisabled);
    ASSERT_EQ(expected.Rows.size(), 3u);
    ASSERT_EQ(expected.Found, (std::vector<int>{1, 2, 3}));
    for (const TCase& c : cases) {
      SCOPED_TRACE(testing::Message() << c.Name << (controlsDisabled ? ", controls disabled" : ""));
      observed = 0;
      resolved = 0;
      auto t = MakeTable(c.AutoIncKey);
      c.Attach(t.get());
      TOutcome got = AppendAll(t.get(), c.AutoIncKey, controlsDisabled);
      if (c.CachedUpdates) {
        // Logged as inserted, and otherwise the same.
        EXPECT_EQ(got.Statuses, std::vector<TUpdateStatus>(3, usInserted));
        EXPECT_EQ(got.Logged, 3);
        got.Statuses = expected.Statuses;
        got.Logged = expected.Logged;
      }
      EXPECT_EQ(got.Rows, expected.Rows);
      EXPECT_EQ(got.RowEvents, expected.RowEvents);
      EXPECT_EQ(got.Statuses, expected.Statuses);
      EXPECT_EQ(got.Found, expected.Found);
      EXPECT_EQ(got.Logged, expected.Logged);
      if (c.Told)
        EXPECT_EQ(*c.Told, c.TimesTold);
      observer.SetMemTableData(nullptr);
      resolver.SetMemTableData(nullptr);
    }
  }
}

// The same attachments where they do change what the appends leave.
TEST(MemTableAddNotices, AttachmentsThatChangeTheOutcomeDoSoOnEveryAppend) {
  struct TCase {
    const char* Name;
    std::function<void(TMemTableEh*)> Attach;
    std::vector<int> Ids;  // in the table's order
  };
  const TCase cases[] = {
      {"a filter passing two", [](TMemTableEh* t) {
         t->SetFilter(QStringLiteral("Id <> 2"));
         t->SetFiltered(true);
       }, {1, 3}},
      {"a descending sort order", [](TMemTableEh* t) { t->SetSortOrder(QStringLiteral("Id DESC")); }, {3, 2, 1}},
      {"a filter handler and a sort order",
       [](TMemTableEh* t) {
         t->SetOnFilterRecord([](TDataSet* ds, bool& accept) {
           accept = ds->FieldByName(QStringLiteral("Id"))->GetAsInteger() != 1;
         });
         t->SetFiltered(true);
         t->SetSortOrder(QStringLiteral("Price DESC"));
       },
       {3, 2}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto t = MakeTable(false);
    c.Attach(t.get());
    AppendAll(t.get(), false, true);
    std::vector<int> ids;
    for (t->First(); !t->Eof(); t->Next())
      ids.push_back(t->FieldByName(QStringLiteral("Id"))->GetAsInteger());
    EXPECT_EQ(ids, c.Ids);
    EXPECT_EQ(t->GetRecordCount(), static_cast<int>(c.Ids.size()));
    EXPECT_EQ(t->GetMemTableData()->GetRecordsList()->GetCount(), 3);
  }
}

}  // namespace
