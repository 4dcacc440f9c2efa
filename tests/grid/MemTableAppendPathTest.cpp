// The in-memory table's append path (Append, the field setters, Post): a text, number or date
// written through its setter is taken without the native buffer unless a validation handler
// needs the buffer or the table is a descendant, events with nobody listening end early, and an
// appended record starts all Null. Each shortcut must leave the same values, types, events and
// their order as the full path.
#include "ExceptionTestSupport.h"
#include "db/DBConsts.h"
#include "db/DBErrors.h"
#include "grid/memtable/MemTableEh.h"
#include "system/Format.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

std::unique_ptr<TMemTableEh> MakeTextTable() {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("S"), ftString, 5);
  t->GetFieldDefs()->Add(QStringLiteral("W"), ftWideString, 5);
  t->GetFieldDefs()->Add(QStringLiteral("F"), ftFixedChar, 5);
  t->GetFieldDefs()->Add(QStringLiteral("M"), ftMemo);
  t->CreateDataSet();
  return t;
}

// A data link that logs what it is told, into the log the dataset's events also write.
class TLogLink : public TDataLink {
public:
  explicit TLogLink(QStringList* log) : FLog(log) {}

protected:
  void RecordChanged(TField* field) override {
    *FLog << QStringLiteral("link RecordChanged(%1)").arg(field ? field->GetFieldName() : QStringLiteral("nil"));
  }
  void EditingChanged() override { *FLog << QStringLiteral("link EditingChanged"); }

private:
  QStringList* FLog;
};

// A text written with a validation handler assigned goes through the native buffer; without
// one it is taken as it is. Both must store the same value of the same type, cut to the
// field's size and at a zero unit as the buffer cuts it.
TEST(MemTableAppendPath, TextsTakenWithoutTheBufferStoreWhatTheBufferWould) {
  const String texts[] = {String(),
                          QStringLiteral("abc"),
                          QStringLiteral("Ёлка и ёж"),
                          QString(QChar(0xFEFF)) + QStringLiteral("x"),
                          QStringLiteral("ab") + QString(QChar(0)) + QStringLiteral("cd"),
                          QStringLiteral("12345"),
                          QStringLiteral("123456"),
                          QStringLiteral("  pad  ")};
  auto t = MakeTextTable();
  QStringList validated;
  // The value handed to the write handler has the type the buffer's way gives it.
  std::vector<TVarType> handed[2];
  bool pass = false;
  t->OnSetFieldValue = [&](TCustomMemTableEh*, TField*, Variant& value) { handed[pass].push_back(value.VarType()); };
  for (const String& text : texts) {
    for (const bool withHandler : {false, true}) {
      pass = withHandler;
      for (TField* f : *t->GetFields())
        f->OnValidate = withHandler ? TFieldNotifyEvent([&validated](TField* sender) {
          validated << sender->GetAsString();
        })
                                    : TFieldNotifyEvent();
      t->Append();
      for (TField* f : *t->GetFields())
        f->SetAsString(text);
      t->Post();
    }
    const int n = t->GetRecordCount();
    TMemoryRecordEh* direct = t->GetMemTableData()->GetRecordsList()->GetRec(n - 2);
    TMemoryRecordEh* buffered = t->GetMemTableData()->GetRecordsList()->GetRec(n - 1);
    for (int i = 0; i < t->FieldCount(); i++) {
      SCOPED_TRACE(testing::Message() << "text of " << text.size() << " units, field " << i);
      const Variant a = direct->Value(i);
      const Variant b = buffered->Value(i);
      EXPECT_EQ(a.VarType(), b.VarType());
      EXPECT_EQ(a.ToString(), b.ToString());
    }
    // The handler read the value being written, as the buffer carries it.
    ASSERT_EQ(validated.size(), t->FieldCount());
    EXPECT_EQ(validated[0], buffered->Value(0).ToString());
    validated.clear();
    EXPECT_EQ(handed[0], handed[1]);
    handed[0].clear();
    handed[1].clear();
  }
  t->OnSetFieldValue = nullptr;
  // The cuts themselves: at most Size units, nothing from a zero unit on.
  t->Append();
  t->FieldByName(QStringLiteral("S"))->SetAsString(QStringLiteral("123456"));
  t->FieldByName(QStringLiteral("W"))->SetAsString(QStringLiteral("ab") + QString(QChar(0)) + QStringLiteral("cd"));
  t->Post();
  EXPECT_EQ(t->FieldByName(QStringLiteral("S"))->GetAsString(), QStringLiteral("12345"));
  EXPECT_EQ(t->FieldByName(QStringLiteral("W"))->GetAsString(), QStringLiteral("ab"));
  EXPECT_EQ(t->GetRec()->Value(1).VarType(), varOleStr);
}

// A text that is not taken is not half-written: outside the editing states and into a
// read-only field it raises the error the buffer's way raises, and the value stays as it was.
TEST(MemTableAppendPath, RefusedTextsRaiseAndChangeNothing) {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("S"), ftString, 10);
  t->GetFieldDefs()->Add(QStringLiteral("R"), ftString, 10);
  t->CreateDataSet();
  t->Append();
  t->FieldByName(QStringLiteral("S"))->SetAsString(QStringLiteral("kept"));
  t->FieldByName(QStringLiteral("R"))->SetAsString(QStringLiteral("kept"));
  t->Post();
  t->FieldByName(QStringLiteral("R"))->SetReadOnly(true);
  struct TCase {
    const char* Name;
    bool Edit;
    const char* Field;
    String Message;
  };
  const TCase cases[] = {
      {"browse", false, "S", QString::fromLatin1(DBConsts::SNotEditing)},
      {"read-only", true, "R", QStringLiteral("Field 'R' cannot be modified")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Edit)
      t->Edit();
    TField* f = t->FieldByName(QString::fromLatin1(c.Field));
    EXPECT_EQ(MessageOf([&] { f->SetAsString(QStringLiteral("new")); }), c.Message);
    EXPECT_EQ(f->GetAsString(), QStringLiteral("kept"));
    EXPECT_FALSE(t->GetModified());
    t->Cancel();
    EXPECT_EQ(t->GetRec()->Value(f->GetFieldNo() - 1).ToString(), QStringLiteral("kept"));
  }
}

// Records appended with nobody listening take the shortcuts; handlers and a data link attached
// afterwards still hear everything, in order.
TEST(MemTableAppendPath, EventsAssignedAfterQuietAppendsFireInOrder) {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 20);
  t->CreateDataSet();
  for (int i = 1; i <= 3; i++) {
    t->Append();
    t->FieldByName(QStringLiteral("Id"))->SetAsInteger(i);
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("quiet"));
    t->Post();
  }

  QStringList log;
  auto note = [&log](const char* what) { return [&log, what](TDataSet*) { log << QString::fromLatin1(what); }; };
  t->BeforeInsert = note("BeforeInsert");
  t->AfterInsert = note("AfterInsert");
  t->OnNewRecord = [&log](TDataSet* ds) {
    log << QStringLiteral("OnNewRecord");
    ds->FieldByName(QStringLiteral("Id"))->SetAsInteger(100);
  };
  t->BeforePost = note("BeforePost");
  t->AfterPost = note("AfterPost");
  t->BeforeScroll = note("BeforeScroll");
  t->AfterScroll = note("AfterScroll");
  t->OnSetFieldValue = [&log](TCustomMemTableEh*, TField* field, Variant& value) {
    log << QStringLiteral("OnSetFieldValue(%1=%2)").arg(field->GetFieldName(), value.ToString());
  };
  for (TField* f : *t->GetFields()) {
    f->OnValidate = [&log](TField* field) { log << QStringLiteral("OnValidate(%1)").arg(field->GetFieldName()); };
    f->OnChange = [&log, t = t.get()](TField* field) {
      log << QStringLiteral("OnChange(%1) modified=%2").arg(field->GetFieldName()).arg(t->GetModified() ? 1 : 0);
    };
  }
  TDataSource source(nullptr);
  source.SetDataSet(t.get());
  TLogLink link(&log);
  link.SetDataSource(&source);
  log.clear();

  t->Append();
  log << QStringLiteral("-- write");
  t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("loud"));
  log << QStringLiteral("-- post");
  t->Post();

  const QStringList expected = {
      QStringLiteral("BeforeInsert"),
      QStringLiteral("BeforeScroll"),
      QStringLiteral("link EditingChanged"),
      QStringLiteral("OnNewRecord"),
      QStringLiteral("OnValidate(Id)"),
      QStringLiteral("OnSetFieldValue(Id=100)"),
      QStringLiteral("OnChange(Id) modified=1"),
      QStringLiteral("link RecordChanged(Id)"),
      QStringLiteral("link RecordChanged(nil)"),
      QStringLiteral("AfterInsert"),
      QStringLiteral("AfterScroll"),
      QStringLiteral("-- write"),
      QStringLiteral("OnValidate(Name)"),
      QStringLiteral("OnSetFieldValue(Name=loud)"),
      QStringLiteral("OnChange(Name) modified=1"),
      QStringLiteral("link RecordChanged(Name)"),
      QStringLiteral("-- post"),
      QStringLiteral("BeforePost"),
      QStringLiteral("link EditingChanged"),
      QStringLiteral("link RecordChanged(nil)"),
      QStringLiteral("AfterPost"),
  };
  EXPECT_EQ(log, expected);
  EXPECT_EQ(t->GetRecordCount(), 4);
  EXPECT_EQ(t->FieldByName(QStringLiteral("Id"))->GetAsInteger(), 100);
  EXPECT_EQ(t->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("loud"));
  link.SetDataSource(nullptr);
}

// The buffer an append reuses held the previous record's values: the new record starts with
// every field Null, and what is not written stays Null in the posted record.
TEST(MemTableAppendPath, AnAppendedRecordStartsAllNull) {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("I"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("F"), ftFloat);
  t->GetFieldDefs()->Add(QStringLiteral("S"), ftString, 10);
  t->GetFieldDefs()->Add(QStringLiteral("D"), ftDate);
  t->CreateDataSet();
  t->Append();
  t->FieldByName(QStringLiteral("I"))->SetAsInteger(7);
  t->FieldByName(QStringLiteral("F"))->SetAsFloat(2.5);
  t->FieldByName(QStringLiteral("S"))->SetAsString(QStringLiteral("first"));
  t->FieldByName(QStringLiteral("D"))->SetAsDateTime(TDateTime(45000.75));
  t->Post();
  t->Append();
  for (TField* f : *t->GetFields())
    EXPECT_TRUE(f->IsNull()) << f->GetFieldName().toStdString();
  t->FieldByName(QStringLiteral("S"))->SetAsString(QStringLiteral("second"));
  t->Post();
  TMemoryRecordEh* second = t->GetRec();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->Value(0).IsNull());
  EXPECT_TRUE(second->Value(1).IsNull());
  EXPECT_EQ(second->Value(2).ToString(), QStringLiteral("second"));
  EXPECT_TRUE(second->Value(3).IsNull());
  // The first record kept its values and their types (the date without its time of day).
  TMemoryRecordEh* first = t->GetMemTableData()->GetRecordsList()->GetRec(0);
  EXPECT_EQ(first->Value(0).VarType(), varInteger);
  EXPECT_EQ(first->Value(1).VarType(), varDouble);
  EXPECT_EQ(first->Value(3).VarType(), varDate);
  EXPECT_EQ(first->Value(3).ToDouble(), 45000.0);
}

// A posted record is written straight into its row when every value is stored as it is; one
// value that is kept aside (here the variant field's) sends the whole record the draft's way.
// Both ways must leave each value with the same type and the same bits.
TEST(MemTableAppendPath, RecordsWrittenStraightHoldWhatTheDraftWouldHold) {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("I"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("SI"), ftSmallint);
  t->GetFieldDefs()->Add(QStringLiteral("L"), ftLargeint);
  t->GetFieldDefs()->Add(QStringLiteral("B"), ftBoolean);
  t->GetFieldDefs()->Add(QStringLiteral("F"), ftFloat);
  t->GetFieldDefs()->Add(QStringLiteral("BCD"), ftBCD);
  t->GetFieldDefs()->Add(QStringLiteral("D"), ftDate);
  t->GetFieldDefs()->Add(QStringLiteral("T"), ftTime);
  t->GetFieldDefs()->Add(QStringLiteral("DT"), ftDateTime);
  t->GetFieldDefs()->Add(QStringLiteral("S"), ftString, 400);
  t->GetFieldDefs()->Add(QStringLiteral("W"), ftWideString, 400);
  t->GetFieldDefs()->Add(QStringLiteral("V"), ftVariant);
  t->CreateDataSet();
  const String texts[] = {String(),
                          QStringLiteral("plain"),
                          QStringLiteral("Съешь же ещё этих мягких булок 42"),
                          QStringLiteral("日本語 and Ёж"),
                          QString(QChar(0xD800)) + QStringLiteral("lone"),
                          QString(QChar(0xFEFF)) + QStringLiteral("bom"),
                          QString(50, QChar(u'я')),
                          QString(300, QChar(u'q'))};
  int n = 0;
  for (const String& text : texts) {
    for (const bool aside : {false, true}) {
      SCOPED_TRACE(testing::Message() << "text of " << text.size() << " units, variant set " << aside);
      t->Append();
      n++;
      t->FieldByName(QStringLiteral("I"))->SetAsInteger(-n);
      t->FieldByName(QStringLiteral("SI"))->SetAsInteger(n);
      t->FieldByName(QStringLiteral("L"))->SetAsLargeInt(1LL << 40);
      t->FieldByName(QStringLiteral("B"))->SetAsBoolean(n % 2 == 0);
      t->FieldByName(QStringLiteral("F"))->SetAsFloat(-0.1 * text.size());
      t->FieldByName(QStringLiteral("BCD"))->SetAsCurrency(Currency(-7.5));
      t->FieldByName(QStringLiteral("D"))->SetAsDateTime(TDateTime(45000.75));
      t->FieldByName(QStringLiteral("T"))->SetAsDateTime(TDateTime(0.25));
      t->FieldByName(QStringLiteral("DT"))->SetAsDateTime(TDateTime(45000.125));
      if (!text.isNull()) {
        t->FieldByName(QStringLiteral("S"))->SetAsString(text);
        t->FieldByName(QStringLiteral("W"))->SetAsString(text);
      }
      if (aside)
        t->FieldByName(QStringLiteral("V"))->SetAsVariant(Variant(3.5));
      t->Post();
    }
    TRecordsListEh* list = t->GetMemTableData()->GetRecordsList();
    const TMemoryRecordEh* straight = list->GetRec(list->GetCount() - 2);
    const TMemoryRecordEh* drafted = list->GetRec(list->GetCount() - 1);
    EXPECT_TRUE(straight->Value(11).IsNull());
    EXPECT_EQ(drafted->Value(11).ToDouble(), 3.5);
    for (int i = 0; i < 11; i++) {
      SCOPED_TRACE(t->GetFields()->Fields(i)->GetFieldName().toStdString());
      const Variant a = straight->Value(i);
      const Variant b = drafted->Value(i);
      ASSERT_EQ(a.VarType(), b.VarType());
      if (a.IsNull())
        continue;
      if (VarIsStr(a)) {
        EXPECT_EQ(a.ToString(), b.ToString());
        EXPECT_EQ(a.ToString(), text);
      } else if (i == 0 || i == 1) {
        EXPECT_EQ(a.ToInteger() + (i == 0 ? -1 : 1), b.ToInteger());
      } else if (i == 3) {
        EXPECT_NE(a.ToBoolean(), b.ToBoolean());
      } else {
        EXPECT_TRUE(VarEquals(a, b)) << a.ToString().toStdString() << " / " << b.ToString().toStdString();
      }
    }
    // Through the dataset the record reads back what was written.
    t->Last();
    t->Prior();
    EXPECT_EQ(t->FieldByName(QStringLiteral("S"))->GetAsString(), text);
    EXPECT_EQ(t->FieldByName(QStringLiteral("D"))->GetAsDateTime(), TDateTime(45000.0));
    EXPECT_EQ(t->FieldByName(QStringLiteral("DT"))->GetAsDateTime(), TDateTime(45000.125));
    EXPECT_EQ(t->FieldByName(QStringLiteral("L"))->GetAsLargeInt(), 1LL << 40);
  }
}

// Values the write handler hands over in another type than the field stores are converted (or
// kept aside) on the draft's way; values it leaves alone are written straight. Each record holds
// the value it would have held before either way existed.
TEST(MemTableAppendPath, ValuesOfAnotherTypeAreStoredAsTheDraftStoresThem) {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("I"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("D"), ftDate);
  t->GetFieldDefs()->Add(QStringLiteral("S"), ftString, 20);
  t->GetFieldDefs()->Add(QStringLiteral("C"), ftCurrency);
  t->CreateDataSet();
  struct TCase {
    const char* Name;
    Variant Handed;    // what the write handler puts in place of the value written
    int Field;         // the field it is written to
    TVarType Type;     // the type the record then holds
    String Text;       // and the value as text
  };
  const TCase cases[] = {
      {"text into an integer", Variant(QStringLiteral("12")), 0, varInteger, QStringLiteral("12")},
      {"double into an integer", Variant(3.0), 0, varInteger, QStringLiteral("3")},
      {"date with a time of day", Variant(TDateTime(45000.5)), 1, varDate, Variant(TDateTime(45000.5)).ToString()},
      {"integer into a text", Variant(77), 2, varString, QStringLiteral("77")},
      {"Empty into a text", Variant(), 2, varString, String()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    t->OnSetFieldValue = [&c](TCustomMemTableEh*, TField* field, Variant& value) {
      if (field->GetIndex() == c.Field)
        value = c.Handed;
    };
    t->Append();
    t->FieldByName(QStringLiteral("I"))->SetAsInteger(1);
    t->FieldByName(QStringLiteral("D"))->SetAsDateTime(TDateTime(45000));
    t->FieldByName(QStringLiteral("S"))->SetAsString(QStringLiteral("s"));
    t->FieldByName(QStringLiteral("C"))->SetAsFloat(2.5);
    t->Post();
    t->OnSetFieldValue = nullptr;
    const TMemoryRecordEh* rec = t->GetRec();
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->Value(c.Field).VarType(), c.Type);
    EXPECT_EQ(rec->Value(c.Field).ToString(), c.Text);
    // A currency field's buffer holds a double: the record holds the amount as currency.
    EXPECT_EQ(rec->Value(3).VarType(), varCurrency);
    EXPECT_EQ(rec->Value(3).ToDouble(), 2.5);
    // The other values went in as they were written.
    for (int i = 0; i < 3; i++)
      if (i != c.Field)
        EXPECT_EQ(rec->Value(i).ToString(), i == 0 ? QStringLiteral("1") : i == 2 ? QStringLiteral("s") : Variant(TDateTime(45000)).ToString());
  }
}

// Records made before a change of the structure keep the layout they were made with; records
// appended afterwards are made with the new one and hold the new type.
TEST(MemTableAppendPath, AppendsAfterAStructureChangeUseTheNewLayout) {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("N"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("S"), ftString, 10);
  t->CreateDataSet();
  auto append = [&](int n) {
    t->Append();
    t->FieldByName(QStringLiteral("N"))->SetAsInteger(n);
    t->FieldByName(QStringLiteral("S"))->SetAsString(QStringLiteral("r%1").arg(n));
    t->Post();
  };
  append(1);
  append(2);
  TMTDataFieldEh* n = t->GetMemTableData()->GetDataStruct()->GetDataField(0);
  n->AssignDataType(ftFloat);
  ASSERT_EQ(n->GetVarDataType(), varDouble);
  append(3);
  TRecordsListEh* list = t->GetMemTableData()->GetRecordsList();
  ASSERT_EQ(list->GetCount(), 3);
  const TVarType types[] = {varInteger, varInteger, varDouble};
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list->GetRec(i)->Value(0).VarType(), types[i]);
    EXPECT_EQ(list->GetRec(i)->Value(0).ToInteger(), i + 1);
    EXPECT_EQ(list->GetRec(i)->Value(1).ToString(), QStringLiteral("r%1").arg(i + 1));
  }
}

// What an append leaves to be seen, whichever way its events take: handlers (with the record's
// modified flag and a calculated field as they stand then), the grid row events a registered
// receiver gets (held while controls are disabled), what a data link hears when the controls
// come back, and the records.
struct TAppendTrace {
  QStringList Handlers;
  QStringList RowEvents;
  QStringList RowEventsOnEnable;
  QStringList LinkOnEnable;
  QStringList Records;
  TDataSetState State = dsInactive;
};

// A data link that logs the notifications a grid acts on.
class TStateLink : public TDataLink {
public:
  QStringList Log;

protected:
  void DataSetChanged() override { Log << QStringLiteral("DataSetChanged"); }
  void RecordChanged(TField* field) override {
    Log << QStringLiteral("RecordChanged(%1)").arg(field ? field->GetFieldName() : QStringLiteral("nil"));
  }
  void EditingChanged() override { Log << QStringLiteral("EditingChanged"); }
};

// Appends `count` records (the last one left unposted unless `postLast`), with or without
// controls disabled, with a data source attached throughout or only once the appends are done.
TAppendTrace TraceAppends(bool sourceThroughout, bool disableControls, int count, bool postLast) {
  struct TReceiver : TComponent, IMTEventReceiverEh {
    QStringList* Log;
    explicit TReceiver(QStringList* log) : TComponent(nullptr), Log(log) {}
    void MTViewDataEvent(int rowNum, TMTViewEventTypeEh event, int) override {
      *Log << QStringLiteral("%1 at %2").arg(event).arg(rowNum);
    }
  };
  TAppendTrace trace;
  TMemTableEh t(nullptr);
  auto addField = [&](TField* f, const char* name, TFieldKind kind) {
    f->SetFieldName(QString::fromLatin1(name));
    f->SetFieldKind(kind);
    f->SetDataSet(&t);
  };
  addField(new TIntegerField(nullptr), "Id", fkData);
  auto* name = new TStringField(nullptr);
  name->SetSize(10);
  addField(name, "Name", fkData);
  addField(new TIntegerField(nullptr), "Twice", fkCalculated);
  t.CreateDataSet();
  t.OnCalcFields = [](TDataSet* ds) {
    TField* id = ds->FieldByName(QStringLiteral("Id"));
    if (!id->IsNull())
      ds->FieldByName(QStringLiteral("Twice"))->SetAsInteger(id->GetAsInteger() * 2);
  };
  for (TField* f : *t.GetFields())
    f->OnChange = [&trace, &t](TField* field) {
      trace.Handlers << QStringLiteral("OnChange(%1) modified=%2 twice=%3")
                            .arg(field->GetFieldName())
                            .arg(t.GetModified() ? 1 : 0)
                            .arg(t.FieldByName(QStringLiteral("Twice"))->GetAsString());
    };
  TReceiver receiver(&trace.RowEvents);
  t.RegisterEventReceiver(&receiver);
  TDataSource source(nullptr);
  TStateLink link;
  link.SetDataSource(&source);
  if (sourceThroughout)
    source.SetDataSet(&t);
  if (disableControls)
    t.DisableControls();
  for (int i = 1; i <= count; i++) {
    t.Append();
    t.FieldByName(QStringLiteral("Id"))->SetAsInteger(i);
    t.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("n%1").arg(i));
    if (i < count || postLast)
      t.Post();
  }
  if (!sourceThroughout)
    source.SetDataSet(&t);
  if (disableControls) {
    const qsizetype before = trace.RowEvents.size();
    link.Log.clear();
    t.EnableControls();
    trace.RowEventsOnEnable = trace.RowEvents.mid(before);
    trace.LinkOnEnable = link.Log;
  }
  trace.State = t.GetState();
  t.CheckBrowseMode();
  for (t.First(); !t.Eof(); t.Next())
    trace.Records << QStringLiteral("%1 %2 %3")
                         .arg(t.FieldByName(QStringLiteral("Id"))->GetAsString(),
                              t.FieldByName(QStringLiteral("Name"))->GetAsString(),
                              t.FieldByName(QStringLiteral("Twice"))->GetAsString());
  link.SetDataSource(nullptr);
  t.UnregisterEventReceiver(&receiver);
  return trace;
}

// With no data source attached, field and state changes take a short way: the same handlers run
// with the same flags, the same row events are held and let go, and the data link attached
// afterwards hears the same when the controls come back, as with a source attached throughout.
TEST(MemTableAppendPath, AppendsWithoutDataSourcesLeaveWhatTheFullEventsLeave) {
  struct TCase {
    bool Disable;
    int Count;
    bool PostLast;
    QStringList RowEventsAfterEnable;  // with controls disabled: what the receiver gets back
  };
  const QString inserted = QString::number(mtRowInsertedEh);
  const QString changed = QString::number(mtViewDataChangedEh);
  const TCase cases[] = {
      {true, 1, false, {inserted + QStringLiteral(" at 0")}},
      {true, 1, true, {changed + QStringLiteral(" at -1")}},
      {true, 2, false, {changed + QStringLiteral(" at -1")}},
      {false, 2, true, {}},
      {false, 1, false, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "disabled " << c.Disable << ", " << c.Count << " records, last posted "
                                    << c.PostLast);
    const TAppendTrace quiet = TraceAppends(false, c.Disable, c.Count, c.PostLast);
    const TAppendTrace heard = TraceAppends(true, c.Disable, c.Count, c.PostLast);
    EXPECT_EQ(quiet.Handlers, heard.Handlers);
    EXPECT_EQ(quiet.RowEvents, heard.RowEvents);
    EXPECT_EQ(quiet.RowEventsOnEnable, heard.RowEventsOnEnable);
    EXPECT_EQ(quiet.LinkOnEnable, heard.LinkOnEnable);
    EXPECT_EQ(quiet.Records, heard.Records);
    EXPECT_EQ(quiet.State, heard.State);
    // The handlers saw each change with the record modified and the calculated field following.
    ASSERT_EQ(quiet.Handlers.size(), 2 * c.Count);
    EXPECT_EQ(quiet.Handlers.last(), QStringLiteral("OnChange(Name) modified=1 twice=%1").arg(2 * c.Count));
    EXPECT_EQ(quiet.State, c.PostLast ? dsBrowse : dsInsert);
    if (c.Disable) {
      // Nothing reached the receiver while the controls were disabled.
      EXPECT_EQ(quiet.RowEvents.mid(0, quiet.RowEventsOnEnable.size()), quiet.RowEventsOnEnable);
      EXPECT_EQ(quiet.RowEventsOnEnable, c.RowEventsAfterEnable);
      // The state did not change while the link was away from it: it is only told to repaint.
      EXPECT_EQ(quiet.LinkOnEnable, QStringList{QStringLiteral("DataSetChanged")});
    }
    ASSERT_EQ(quiet.Records.size(), c.Count);
    EXPECT_EQ(quiet.Records.last(), QStringLiteral("%1 n%1 %2").arg(c.Count).arg(2 * c.Count));
  }
}

// A record appended into a filtered table shows only when the filter takes it, whether the
// filter is a text, a handler or both; with no filter in force every record shows.
TEST(MemTableAppendPath, AppendedRecordsShowAsTheFilterDecides) {
  struct TCase {
    const char* Name;
    bool Filtered;
    const char* Text;
    bool EvenOnly;  // a handler that takes only even ids
    std::vector<int> Shown;
  };
  const TCase cases[] = {
      {"no filter", false, "", false, {1, 2, 3, 4, 5, 6}},
      {"a text not in force", false, "Id > 3", false, {1, 2, 3, 4, 5, 6}},
      {"filtered with nothing to filter by", true, "", false, {1, 2, 3, 4, 5, 6}},
      {"a text", true, "Id > 3", false, {4, 5, 6}},
      {"a handler", true, "", true, {2, 4, 6}},
      {"a text and a handler", true, "Id > 3", true, {4, 6}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemTableEh t(nullptr);
    t.GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
    t.CreateDataSet();
    t.SetFilter(QString::fromLatin1(c.Text));
    if (c.EvenOnly)
      t.SetOnFilterRecord([](TDataSet* d, bool& accept) {
        accept = accept && d->FieldByName(QStringLiteral("Id"))->GetAsInteger() % 2 == 0;
      });
    t.SetFiltered(c.Filtered);
    for (int i = 1; i <= 6; i++) {
      t.Append();
      t.FieldByName(QStringLiteral("Id"))->SetAsInteger(i);
      t.Post();
    }
    std::vector<int> shown;
    for (t.First(); !t.Eof(); t.Next())
      shown.push_back(t.FieldByName(QStringLiteral("Id"))->GetAsInteger());
    EXPECT_EQ(shown, c.Shown);
    EXPECT_EQ(t.GetRecordCount(), static_cast<int>(c.Shown.size()));
    EXPECT_EQ(t.GetMemTableData()->GetRecordsList()->GetCount(), 6);
  }
}

std::unique_ptr<TMemTableEh> MakeNumberTable() {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("SI"), ftSmallint);
  t->GetFieldDefs()->Add(QStringLiteral("W"), ftWord);
  t->GetFieldDefs()->Add(QStringLiteral("I"), ftInteger);
  t->GetFieldDefs()->Add(QStringLiteral("A"), ftAutoInc);
  t->GetFieldDefs()->Add(QStringLiteral("F"), ftFloat);
  t->GetFieldDefs()->Add(QStringLiteral("C"), ftCurrency);
  t->GetFieldDefs()->Add(QStringLiteral("D"), ftDate);
  t->GetFieldDefs()->Add(QStringLiteral("T"), ftTime);
  t->GetFieldDefs()->Add(QStringLiteral("DT"), ftDateTime);
  t->GetFieldDefs()->Add(QStringLiteral("R"), ftInteger);
  t->CreateDataSet();
  return t;
}

enum TSetter { sInteger, sFloat, sDateTime };

void Write(TField* f, TSetter setter, double value) {
  switch (setter) {
    case sInteger: f->SetAsInteger(static_cast<int>(value)); break;
    case sFloat: f->SetAsFloat(value); break;
    case sDateTime: f->SetAsDateTime(TDateTime(value)); break;
  }
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A number or date written with a validation handler assigned goes through the native buffer;
// without one it is handed over as a Variant. Both must give the write handler, and store, the
// same value of the same type: dates and times rounded as the buffer rounds them, at the edges of
// a day and before day 0 too.
TEST(MemTableAppendPath, NumbersAndDatesTakenWithoutTheBufferStoreWhatTheBufferWould) {
  struct TCase {
    const char* Field;
    TSetter Setter;
    double Written;
    TVarType Type;    // of the value handed to the write handler
    double Handed;    // and the value
  };
  const TCase cases[] = {
      {"SI", sInteger, -32768, varSmallint, -32768},
      {"SI", sInteger, 32767, varSmallint, 32767},
      {"W", sInteger, 65535, varWord, 65535},
      {"W", sInteger, 0, varWord, 0},
      {"I", sInteger, INT_MIN, varInteger, INT_MIN},
      {"I", sInteger, INT_MAX, varInteger, INT_MAX},
      {"A", sInteger, 7, varInteger, 7},
      {"F", sFloat, -0.1, varDouble, -0.1},
      {"F", sFloat, 1e300, varDouble, 1e300},
      {"F", sInteger, 12, varDouble, 12},
      {"C", sFloat, 2.5, varDouble, 2.5},
      {"D", sDateTime, 45000.75, varDate, 45000},
      {"D", sDateTime, -1.25, varDate, -1},
      {"D", sFloat, 45000.999, varDate, 45000},
      {"T", sDateTime, 0.25, varDate, 0.25},
      {"T", sDateTime, 45000.5, varDate, 0.5},
      {"DT", sDateTime, 45000.125, varDate, 45000.125},
      {"DT", sDateTime, 45000.99999999999, varDate, 45001},  // rounds to the next midnight
      {"DT", sDateTime, -1.25, varDate, -1.25},
      {"DT", sDateTime, -0.5, varDate, 0.5},  // day 0 has no negative times
  };
  auto t = MakeNumberTable();
  std::vector<Variant> handed;
  t->OnSetFieldValue = [&](TCustomMemTableEh*, TField*, Variant& value) { handed.push_back(value); };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Field << " <- " << c.Written);
    TField* f = t->FieldByName(QString::fromLatin1(c.Field));
    const TMemoryRecordEh* stored[2];
    std::vector<double> validated;
    for (const bool withHandler : {false, true}) {
      f->OnValidate = withHandler ? TFieldNotifyEvent([&validated](TField* sender) {
        validated.push_back(sender->GetAsFloat());
      })
                                  : TFieldNotifyEvent();
      t->Append();
      Write(f, c.Setter, c.Written);
      t->Post();
      stored[withHandler] = t->GetRec();
    }
    f->OnValidate = nullptr;
    ASSERT_EQ(handed.size(), 2u);
    for (const Variant& v : handed) {
      EXPECT_EQ(v.VarType(), c.Type);
      EXPECT_TRUE(SameBits(v.ToDouble(), c.Handed)) << v.ToDouble();
    }
    handed.clear();
    // The handler read the value being written from the buffer.
    ASSERT_EQ(validated.size(), 1u);
    EXPECT_TRUE(SameBits(validated[0], c.Handed)) << validated[0];
    if (f->GetDataType() != ftAutoInc) {
      const Variant a = stored[0]->Value(f->GetFieldNo() - 1);
      const Variant b = stored[1]->Value(f->GetFieldNo() - 1);
      EXPECT_EQ(a.VarType(), b.VarType());
      EXPECT_TRUE(SameBits(a.ToDouble(), b.ToDouble())) << a.ToDouble() << " / " << b.ToDouble();
    }
  }
}

// A value that is not taken is not half-written: each refusal raises what the buffer's way
// raises, in the same order (a date no buffer can hold is refused before the state is looked
// at), and the field keeps its value.
TEST(MemTableAppendPath, RefusedNumbersAndDatesRaiseAsThroughTheBuffer) {
  auto t = MakeNumberTable();
  t->Append();
  for (const char* name : {"SI", "I", "F", "D", "R"})
    t->FieldByName(QString::fromLatin1(name))->SetAsInteger(5);
  t->Post();
  auto* limited = static_cast<TIntegerField*>(t->FieldByName(QStringLiteral("I")));
  limited->SetMinValue(-100);
  limited->SetMaxValue(100);
  t->FieldByName(QStringLiteral("R"))->SetReadOnly(true);
  // The date error names the value and the field.
  const String unshowable = QStringLiteral("Значение %1 поля \"D\"").arg(FloatToStr(1e10));
  struct TCase {
    const char* Name;
    bool Edit;
    const char* Field;
    TSetter Setter;
    double Written;
    bool AnyDateError;  // the date error, whose text names the field its own way
    String Message;
  };
  const TCase cases[] = {
      {"above MaxValue", true, "I", sInteger, 101, false,
       QStringLiteral("101 is not a valid value for field 'I'. The allowed range is -100 to 100")},
      {"below MinValue", true, "I", sInteger, -101, false,
       QStringLiteral("-101 is not a valid value for field 'I'. The allowed range is -100 to 100")},
      {"beyond a small integer", true, "SI", sInteger, 40000, false,
       QStringLiteral("40000 is not a valid value for field 'SI'. The allowed range is -32768 to 32767")},
      {"a date no calendar holds", true, "D", sDateTime, 1e10, true, String()},
      {"a date no calendar holds, in browse state", false, "D", sDateTime, 1e10, true, String()},
      {"browse", false, "F", sFloat, 1.5, false, QString::fromLatin1(DBConsts::SNotEditing)},
      {"read-only", true, "R", sInteger, 6, false, QStringLiteral("Field 'R' cannot be modified")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TField* f = t->FieldByName(QString::fromLatin1(c.Field));
    String messages[2];
    for (const bool withHandler : {false, true}) {
      f->OnValidate = withHandler ? TFieldNotifyEvent([](TField*) {}) : TFieldNotifyEvent();
      if (c.Edit)
        t->Edit();
      messages[withHandler] = MessageOf([&] { Write(f, c.Setter, c.Written); });
      EXPECT_EQ(f->GetAsInteger(), 5);
      EXPECT_FALSE(t->GetModified());
      t->Cancel();
    }
    f->OnValidate = nullptr;
    EXPECT_EQ(messages[0], messages[1]);
    if (c.AnyDateError)
      EXPECT_TRUE(messages[0].contains(unshowable)) << messages[0].toStdString();
    else
      EXPECT_EQ(messages[0], c.Message);
    EXPECT_EQ(t->GetRec()->Value(f->GetFieldNo() - 1).ToInteger(), 5);
  }
}

// A descendant may take writes its own way through SetFieldData: every setter's value reaches
// it, and is stored as the table itself stores it.
class TWriteLoggingTable : public TMemTableEh {
public:
  using TMemTableEh::TMemTableEh;
  using TMemTableEh::SetFieldData;
  void SetFieldData(TField* field, const void* buffer) override {
    Written << field->GetFieldName();
    TMemTableEh::SetFieldData(field, buffer);
  }
  QStringList Written;
};

TEST(MemTableAppendPath, ADescendantsSetFieldDataSeesEveryWrite) {
  TWriteLoggingTable t(nullptr);
  t.GetFieldDefs()->Add(QStringLiteral("I"), ftInteger);
  t.GetFieldDefs()->Add(QStringLiteral("F"), ftFloat);
  t.GetFieldDefs()->Add(QStringLiteral("S"), ftString, 10);
  t.GetFieldDefs()->Add(QStringLiteral("D"), ftDateTime);
  t.CreateDataSet();
  t.Append();
  t.FieldByName(QStringLiteral("I"))->SetAsInteger(3);
  t.FieldByName(QStringLiteral("F"))->SetAsFloat(0.5);
  t.FieldByName(QStringLiteral("S"))->SetAsString(QStringLiteral("text"));
  t.FieldByName(QStringLiteral("D"))->SetAsDateTime(TDateTime(45000.5));
  t.Post();
  EXPECT_EQ(t.Written, (QStringList{QStringLiteral("I"), QStringLiteral("F"), QStringLiteral("S"), QStringLiteral("D")}));
  const TMemoryRecordEh* rec = t.GetRec();
  EXPECT_EQ(rec->Value(0).VarType(), varInteger);
  EXPECT_EQ(rec->Value(0).ToInteger(), 3);
  EXPECT_EQ(rec->Value(1).ToDouble(), 0.5);
  EXPECT_EQ(rec->Value(2).ToString(), QStringLiteral("text"));
  EXPECT_EQ(rec->Value(3).VarType(), varDate);
  EXPECT_EQ(rec->Value(3).ToDouble(), 45000.5);
}

// A text is cut at its first zero unit wherever that falls among the units searched together,
// and at the field's size when the zero lies beyond it; with a validation handler (the buffer's
// way) and without, alike.
TEST(MemTableAppendPath, TextsAreCutAtTheirFirstZeroUnitWhereverItFalls) {
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("S"), ftString, 10);
  t->CreateDataSet();
  TField* f = t->FieldByName(QStringLiteral("S"));
  const String units = QStringLiteral("abcdefghijklm");
  for (int zero = 0; zero <= units.size(); zero++) {
    String text = units;
    if (zero < units.size())
      text[zero] = QChar(0);
    text[std::min(zero + 2, static_cast<int>(units.size()) - 1)] = QChar(0);  // a second one after it
    const String expected = units.left(std::min(zero, 10));
    for (const bool withHandler : {false, true}) {
      SCOPED_TRACE(testing::Message() << "zero at " << zero << (withHandler ? ", validated" : ""));
      f->OnValidate = withHandler ? TFieldNotifyEvent([](TField*) {}) : TFieldNotifyEvent();
      t->Append();
      f->SetAsString(text);
      t->Post();
      EXPECT_EQ(t->GetRec()->Value(0).ToString(), expected);
    }
  }
}

}  // namespace
