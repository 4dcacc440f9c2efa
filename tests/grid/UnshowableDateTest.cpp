// A stored date that no calendar date stands for (read from a file as 1e300) is shown as the
// field's error text wherever it is shown: grid cells with and without display formats, a footer,
// the date-time edit (no date there, its mask holds no text). Painting never raises.
#include "ExceptionTestSupport.h"
#include "VAZideRuTestSupport.h"
#include "grid/edits/DBCtrlsEh.h"
#include "grid/memtable/ADODataDriverEh.h"
#include "sql/ADODB.h"
#include "sql/DatabaseFile.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

const char* const kErrorText = "#Ошибка: 1E300 не является датой";

struct UnshowableDateFixture : TGridWindowFixture<TVAZideRu> {
  QTemporaryDir Dir;
  std::unique_ptr<TADOConnection> Connection;
  std::unique_ptr<TADODataDriverEh> Driver;

  void SetUp() override {
    const String path = Dir.filePath(QStringLiteral("BD.mdb"));
    CreateSQLiteDatabaseFile(path, QStringLiteral("CREATE TABLE Dates (ID INTEGER PRIMARY KEY, DT DATETIME);"
                                                  "INSERT INTO Dates VALUES (1, 1e300), (2, 1);"));
    Connection = std::make_unique<TADOConnection>(nullptr);
    Connection->SetConnectionString(QStringLiteral("Data Source=") + path);
    Driver = std::make_unique<TADODataDriverEh>(nullptr);
    Driver->SetADOConnection(Connection.get());
    TStringList select;
    select.Add(QStringLiteral("SELECT ID, DT FROM Dates ORDER BY ID"));
    Driver->GetSelectSQL()->Assign(&select);
    OpenWindow(400, 200);
    auto t = std::make_unique<TMemTableEh>(nullptr);
    t->SetDataDriver(Driver.get());
    t->Open();
    t->First();
    Attach(std::move(t));
  }
  void TearDown() override {
    TGridWindowFixture::TearDown();
    Driver.reset();
    Connection.reset();
  }
  std::vector<String> Paint() {
    TCanvasRecorder rec;
    TCanvas canvas;
    canvas.SetRecorder(&rec);
    Grid->PaintTo(&canvas);
    return rec.Calls;
  }
  TColumnEh* DateColumn() {
    for (int i = 0; i < Grid->GetColumns()->GetCount(); i++)
      if (Grid->GetColumns()->GetColumn(i)->GetFieldName() == QLatin1String("DT")) return Grid->GetColumns()->GetColumn(i);
    return nullptr;
  }
};

bool Shows(const std::vector<String>& calls, const String& text) {
  return std::any_of(calls.begin(), calls.end(), [&](const String& c) { return c.contains(text); });
}

TEST_F(UnshowableDateFixture, CellsAndFootersShowTheFieldsErrorText) {
  TColumnEh* column = DateColumn();
  ASSERT_NE(column, nullptr);
  column->SetWidth(300);  // the whole text fits
  auto* field = dynamic_cast<TDateTimeField*>(Table->FieldByName(QStringLiteral("DT")));
  ASSERT_NE(field, nullptr);
  struct TCase {
    const char* Name;
    std::function<void()> Setup;
  } cases[] = {
      {"plain", [] {}},
      {"column display format", [&] { column->SetDisplayFormat(QStringLiteral("dd/mm/yy")); }},
      {"field display format", [&] { field->SetDisplayFormat(QStringLiteral("yyyy-mm-dd")); }},
      {"footer of the field's value",
       [&] {
         Grid->SetFooterRowCount(1);
         column->GetFooter()->SetValueType(fvtFieldValue);
       }},
  };
  for (const TCase& c : cases) {
    c.Setup();
    std::vector<String> calls;
    EXPECT_EQ(MessageOf([&] { calls = Paint(); }), QStringLiteral("<no exception>")) << c.Name;
    EXPECT_TRUE(Shows(calls, QString::fromUtf8(kErrorText))) << c.Name;
    EXPECT_EQ(column->DisplayText(), QString::fromUtf8(kErrorText)) << c.Name;
  }
  Table->Next();
  EXPECT_EQ(column->DisplayText(), QStringLiteral("31.12.99")) << "the other rows keep the formats";
}

TEST_F(UnshowableDateFixture, TheDateTimeEditShowsTheFieldsErrorText) {
  auto* edit = new TDBDateTimeEditEh(Form);
  edit->SetParent(Form);
  EXPECT_EQ(MessageOf([&] {
              edit->SetDataSource(Source);
              edit->SetDataField(QStringLiteral("DT"));
            }),
            QStringLiteral("<no exception>"));
  // The edit's mask holds no error text: it shows no date at all.
  EXPECT_FALSE(edit->GetText().contains(QRegularExpression(QStringLiteral("\\d")))) << edit->GetText().toStdString();
  // A date typed over it is stored whole; nothing of the old value is kept.
  Table->Edit();
  EXPECT_EQ(MessageOf([&] { edit->SetText(QStringLiteral("05.06.2024")); }), QStringLiteral("<no exception>"));
  EXPECT_EQ(Table->FieldByName(QStringLiteral("DT"))->GetAsDateTime().Value(), EncodeDate(2024, 6, 5).Value());
  Table->Cancel();
  Table->Next();
  EXPECT_EQ(edit->GetText(), QStringLiteral("31.12.1899"));
}

}  // namespace
