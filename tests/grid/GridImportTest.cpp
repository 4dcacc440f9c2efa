// Import into a grid: what each writer writes reads back into another grid as the same values
// (Cyrillic texts and numbers), the text readers' cells, line ends and empty cells, the
// interchange reader's columns and damaged data, and the question asked about a value that
// cannot be assigned.
#include "VAZideRuTestSupport.h"
#include "grid/base/LibConstsEh.h"
#include "grid/services/VAZideRuImpExp.h"
#include "system/Codec1251.h"
#include "ui/Dialogs.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

/// A: string 20, B: string 20; one record per row of texts.
std::unique_ptr<TMemTableEh> MakeTextTable(const std::vector<std::pair<const char*, const char*>>& rows) {
  // Each row becomes one appended and posted record; an empty list gives a created table with no
  // records.
  auto t = std::make_unique<TMemTableEh>(nullptr);
  t->GetFieldDefs()->Add(QStringLiteral("A"), ftString, 20);
  t->GetFieldDefs()->Add(QStringLiteral("B"), ftString, 20);
  t->CreateDataSet();
  for (const auto& [a, b] : rows) {
    t->Append();
    t->FieldByName(QStringLiteral("A"))->SetAsString(QString::fromUtf8(a));
    t->FieldByName(QStringLiteral("B"))->SetAsString(QString::fromUtf8(b));
    t->Post();
  }
  // The cursor goes back to the first record, so a paste that starts at the current record begins
  // at the top unless a test moves it.
  t->First();
  return t;
}

/// The texts of every record, "A|B" with "<null>" for a null field, in view order.
std::vector<String> Rows(TDataSet* t, const QStringList& fields) {
  // The walk leaves the cursor past the last record, so tests that paste after calling this first
  // put it back with First or Last.
  std::vector<String> rows;
  t->First();
  while (!t->Eof()) {
    QStringList cells;
    for (const String& name : fields) {
      TField* f = t->FieldByName(name);
      // A null field is written as "<null>" so it can be told from an empty string; the expected
      // rows in the cases rely on that spelling.
      cells.append(f->IsNull() ? QStringLiteral("<null>") : f->GetAsString());
    }
    rows.push_back(cells.join(QLatin1Char('|')));
    t->Next();
  }
  return rows;
}

// Encodes text as UTF-16 with the low byte of each character first and no byte order mark; for
// example 'A' (0x0041) becomes the two bytes 41 00.
QByteArray Utf16(const String& text) {
  QByteArray bytes;
  for (QChar c : text) {
    // The mask keeps the low byte, and the shift on the next line gives the high byte.
    bytes.append(char(c.unicode() & 0xFF));
    bytes.append(char(c.unicode() >> 8));
  }
  return bytes;
}

// The write is skipped for empty bytes, and the stream is always rewound so the reader starts at
// its first byte.
void Fill(TMemoryStream& stream, const QByteArray& bytes) {
  if (!bytes.isEmpty()) stream.WriteBuffer(bytes.constData(), bytes.size());
  stream.SetPosition(0);
}

// Builds on the fixture's Grid, Source, Table and Form; Attach puts a table behind Source and
// Grid.
struct ImportFixture : GridFixture {
  // A question no test expects fails its call instead of waiting for a person.
  TDialogAnswerQueue Unasked;
  // Each name adds one grid column bound to that field, in the order given, so column index 0 is
  // the first name.
  void Columns(TCustomVAZideRu* grid, const QStringList& names) {
    for (const String& name : names) grid->GetColumns()->Add()->SetFieldName(name);
  }
  /// Replaces the grid's table, letting go of the old one first.
  void Reattach(std::unique_ptr<TMemTableEh> t) {
    // Detaching first means the source no longer holds the old table while Attach swaps in the new
    // one.
    Source->SetDataSet(nullptr);
    Attach(std::move(t));
  }
  // The stream lives only for this call; the reader reads from its start, and all is passed
  // through unchanged.
  void Import(TVAZideRuImportClass importClass, const QByteArray& bytes, bool all) {
    TMemoryStream stream;
    Fill(stream, bytes);
    ReadVAZideRuFromImportStream(importClass, Grid, &stream, all);
  }
};

// ---- round trips: each writer, then our reader, into a second grid ----

struct TRoundTripCase {
  const char* Name;
  TVAZideRuExportClass Writer;
  TVAZideRuImportClass Reader;
};

TEST_F(ImportFixture, EachWrittenFormatReadsBackAsTheSameValuesInAnotherGrid) {
  const TRoundTripCase cases[] = {
      {"text", &VAZideRuExportClass<TVAZideRuExportAsText>, &VAZideRuImportClass<TVAZideRuImportAsText>},
      {"unicode text", &VAZideRuExportClass<TVAZideRuExportAsUnicodeText>,
       &VAZideRuImportClass<TVAZideRuImportAsUnicodeText>},
      {"interchange", &VAZideRuExportClass<TVAZideRuExportAsVCLDBIF>, &VAZideRuImportClass<TVAZideRuImportAsVCLDBIF>},
  };
  const QStringList fields{QStringLiteral("Id"), QStringLiteral("Name"), QStringLiteral("Price")};
  Columns(Grid, fields);
  // With the titles off, the written output holds just the records, which the target's reader has
  // to turn back into the same rows.
  Grid->SetOptions(Grid->GetOptions() - TDBGridOptions{dgTitles});
  Attach(MakeGridTable(3));
  // The names carry double quotes, a semicolon and Cyrillic letters, including Ё, so each writer's
  // quoting and each reader's 8-bit or UTF-16 decoding is exercised.
  const char* names[] = {"Щука \"речная\"", "Ёлка; ель", "r3"};
  for (int i = 0; i < 3; ++i) {
    Table->Edit();
    Table->FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromUtf8(names[i]));
    // Negative prices with a fraction: -1234.25, -2468.5 and -3702.75 for the three records.
    Table->FieldByName(QStringLiteral("Price"))->SetAsFloat(-1234.25 * (i + 1));
    Table->Post();
    Table->Next();
  }
  // The expected texts come from the same conversion Rows applies to the target, so number
  // formatting cannot make the comparison differ.
  const std::vector<String> expected = Rows(Table.get(), fields);

  for (const TRoundTripCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each format gets a fresh grid on Form, with its own source and an empty table, so records
    // from an earlier format cannot leak into a later one.
    auto* target = new TVAZideRu(Form);
    static_cast<TControl*>(target)->SetParent(Form);
    auto* targetSource = new TDataSource(Form);
    auto targetTable = MakeGridTable(0);
    targetSource->SetDataSet(targetTable.get());
    Columns(target, fields);
    target->SetDataSource(targetSource);

    TMemoryStream stream;
    // Rewinding the stream after writing is needed because the reader starts at the current
    // position.
    WriteVAZideRuToExportStream(c.Writer, Grid, &stream, true);
    stream.SetPosition(0);
    ReadVAZideRuFromImportStream(c.Reader, target, &stream, true);
    EXPECT_EQ(Rows(targetTable.get(), fields), expected);
    // The grid and source are detached from targetTable before it is destroyed at the end of the
    // iteration, and the grid is deleted explicitly.
    target->SetDataSource(nullptr);
    targetSource->SetDataSet(nullptr);
    delete target;
  }
}

TEST_F(ImportFixture, ImportFromFileReadsWhatExportToFileWrote) {
  const QStringList fields{QStringLiteral("A"), QStringLiteral("B")};
  Columns(Grid, fields);
  Grid->SetOptions(Grid->GetOptions() - TDBGridOptions{dgTitles});
  Attach(MakeTextTable({{"один", "1"}, {"два", "2"}}));
  // The temporary directory and the file inside it go away when dir leaves scope at the end of the
  // test.
  QTemporaryDir dir;
  const String path = dir.filePath(QStringLiteral("grid.txt"));
  SaveVAZideRuToExportFile(&VAZideRuExportClass<TVAZideRuExportAsText>, Grid, path, true);
  // Every record is deleted so that the load has to create both rows again from the file.
  Table->First();
  while (!Table->IsEmpty()) Table->Delete();
  LoadVAZideRuFromImportFile(&VAZideRuImportClass<TVAZideRuImportAsText>, Grid, path, true);
  EXPECT_EQ(Rows(Table.get(), fields), (std::vector<String>{QString::fromUtf8("один|1"), QString::fromUtf8("два|2")}));
}

// ---- the text readers ----

struct TTextCase {
  const char* Name;
  const char* Text;
  bool AllowAppend;
  std::vector<const char*> Expected;  // "A|B" per record after pasting at A of the first record
};

TEST_F(ImportFixture, TextCellsLineEndsAndEmptyCellsLandInTheirFields) {
  const TTextCase cases[] = {
      {"a TAB first on a line is an empty cell, which clears its field",
       "a\tb\r\n\tc",
       false,
       {"a|b", "<null>|c", "old3|old3"}},
      {"no line end or NUL after the last cell keeps its last character",
       "ab\tcd",
       false,
       {"ab|cd", "old2|old2", "old3|old3"}},
      {"cells beyond the receiving columns are dropped", "x\t\ty\r\nz", false, {"x|<null>", "z|old2", "old3|old3"}},
      {"a shorter line leaves the other columns alone", "p\r\nq\tr", false, {"p|old1", "q|r", "old3|old3"}},
      {"a trailing TAB is an empty last cell", "m\t\r\nn", false, {"m|<null>", "n|old2", "old3|old3"}},
      {"data that is only its NUL changes nothing", "", false, {"old1|old1", "old2|old2", "old3|old3"}},
      {"lines past the last record are appended where allowed",
       "1\r\n2\r\n3\r\n4\r\n5",
       true,
       {"1|old1", "2|old2", "3|old3", "4|<null>", "5|<null>"}},
      {"and dropped where not", "1\r\n2\r\n3\r\n4", false, {"1|old1", "2|old2", "3|old3"}},
      {"Cyrillic texts", "Жёлудь\tЪ", false, {"Жёлудь|Ъ", "old2|old2", "old3|old3"}},
  };
  const QStringList fields{QStringLiteral("A"), QStringLiteral("B")};
  Columns(Grid, fields);
  // Each case runs through the 8-bit reader and then the UTF-16 reader, on a fresh three-record
  // table each time.
  for (bool unicode : {false, true}) {
    for (const TTextCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (unicode ? " (unicode)" : " (8-bit)"));
      Reattach(MakeTextTable({{"old1", "old1"}, {"old2", "old2"}, {"old3", "old3"}}));
      // Only the append permission is toggled; the grid's other allowed operations stay as they
      // were.
      TVAZideRuAllowedOperations operations = Grid->GetAllowedOperations();
      if (c.AllowAppend)
        operations += TVAZideRuAllowedOperations{alopAppendEh};
      else
        operations -= TVAZideRuAllowedOperations{alopAppendEh};
      Grid->SetAllowedOperations(operations);
      Table->First();
      // Column 0 is A, so each paste starts at A of the first record.
      Grid->SetSelectedIndex(0);
      const String text = QString::fromUtf8(c.Text);
      // Each text ends in one NUL character of the reader's width: two zero bytes for UTF-16, one
      // for the 8-bit text.
      if (unicode)
        Import(&VAZideRuImportClass<TVAZideRuImportAsUnicodeText>, Utf16(text) + QByteArray(2, '\0'), false);
      else
        Import(&VAZideRuImportClass<TVAZideRuImportAsText>, StringToCp1251(text) + QByteArray(1, '\0'), false);
      std::vector<String> expected;
      for (const char* row : c.Expected) expected.push_back(QString::fromUtf8(row));
      EXPECT_EQ(Rows(Table.get(), fields), expected);
      EXPECT_NE(Table->GetState(), dsEdit) << "the last record filled is posted";
      EXPECT_FALSE(Table->ControlsDisabled());
    }
  }
}

// The paste starts at column B of the last record: "new" lands in B of that record, and "dropped"
// has no column to its right.
TEST_F(ImportFixture, PastingStartsAtTheCurrentCellAndRecord) {
  const QStringList fields{QStringLiteral("A"), QStringLiteral("B")};
  Columns(Grid, fields);
  Attach(MakeTextTable({{"a1", "b1"}, {"a2", "b2"}}));
  Table->Last();
  Grid->SetSelectedIndex(1);
  Grid->SetAllowedOperations(Grid->GetAllowedOperations() - TVAZideRuAllowedOperations{alopAppendEh});
  Import(&VAZideRuImportClass<TVAZideRuImportAsText>, QByteArray("new\tdropped"), false);
  EXPECT_EQ(Rows(Table.get(), fields), (std::vector<String>{QStringLiteral("a1|b1"), QStringLiteral("a2|new")}));
}

TEST_F(ImportFixture, LinesLeftOverAddNoRecordsWhereNoColumnTakesValues) {
  const QStringList fields{QStringLiteral("A"), QStringLiteral("B")};
  Columns(Grid, fields);
  // With both columns read-only, no line finds a field to take its values.
  for (int i = 0; i < 2; ++i) Grid->GetColumns()->GetColumn(i)->SetReadOnly(true);
  Attach(MakeTextTable({{"a1", "b1"}}));
  Grid->SetSelectedIndex(0);
  Import(&VAZideRuImportClass<TVAZideRuImportAsText>, QByteArray("1\r\n2\r\n3"), false);
  // The three lines neither change the one record nor add records for the lines left over.
  EXPECT_EQ(Rows(Table.get(), fields), (std::vector<String>{QStringLiteral("a1|b1")}));
}

// A lone CR with no LF after it makes each text reader fail, and its message carries the reader's
// class name.
TEST_F(ImportFixture, CarriageReturnWithoutLineFeedIsRefusedWithTheReadersName) {
  struct TCase {
    TVAZideRuImportClass Reader;
    QByteArray Bytes;
    const char* Routine;
  } cases[] = {
      {&VAZideRuImportClass<TVAZideRuImportAsText>, QByteArray("a\rb"), "TVAZideRuImportAsText"},
      {&VAZideRuImportClass<TVAZideRuImportAsUnicodeText>, Utf16(QStringLiteral("a\rb")),
       "TVAZideRuImportAsUnicodeText"},
  };
  const QStringList fields{QStringLiteral("A"), QStringLiteral("B")};
  Columns(Grid, fields);
  Attach(MakeTextTable({{"a1", "b1"}, {"a2", "b2"}}));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Routine);
    // The cursor is set back to the last record for each case, so the check below sees the record
    // the paste started at.
    Table->Last();
    Grid->SetSelectedIndex(0);
    try {
      Import(c.Reader, c.Bytes, false);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      // The message is the reader's class name, then ".CheckState: ", then the invalid text format
      // resource string.
      EXPECT_EQ(e.GetMessage(), QString::fromLatin1(c.Routine) + QStringLiteral(".CheckState: ") +
                                    LoadResStringEh(_SInvalidTextFormatEh));
    }
    EXPECT_FALSE(Table->ControlsDisabled());
    EXPECT_EQ(Table->FieldByName(QStringLiteral("A"))->GetAsString(), QStringLiteral("a2"))
        << "the position is back on the record the paste started at";
  }
}

// ---- a value that cannot be assigned ----

struct TQuestionCase {
  const char* Name;
  std::vector<int> Answers;
  bool Aborted;
  std::vector<const char*> Expected;  // "Id|Name" per record
};

// The eleven-digit Ids in the first two lines are values the Id field refuses; the third line
// carries a valid Id of 5.
TEST_F(ImportFixture, ABadValueAsksYesNoAllAndGoesOnIgnoresOrStops) {
  const TQuestionCase cases[] = {
      {"Yes goes on with the next cell, asking again", {mrYes, mrYes}, false, {"1|n1", "2|n2", "5|n3"}},
      {"All ignores the rest of the import's errors", {mrAll}, false, {"1|n1", "2|n2", "5|n3"}},
      {"No stops the import silently", {mrNo}, true, {"1|r1", "2|r2", "3|r3"}},
  };
  const QStringList fields{QStringLiteral("Id"), QStringLiteral("Name")};
  Columns(Grid, fields);
  for (const TQuestionCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Reattach(MakeGridTable(3));
    Grid->SetSelectedIndex(0);
    // The answers are given in order, one for each question the import asks; Requests records what
    // was asked.
    TDialogAnswerQueue answers;
    for (int a : c.Answers) answers.Push(a);
    bool aborted = false;
    try {
      Import(&VAZideRuImportClass<TVAZideRuImportAsText>, QByteArray("99999999999\tn1\r\n99999999999\tn2\r\n5\tn3"),
             false);
    } catch (const EAbort&) {
      aborted = true;
    }
    EXPECT_EQ(aborted, c.Aborted);
    // After No, the edit left open on the first record is cancelled so its pasted name is dropped
    // and the rows read r1 to r3.
    if (Table->GetState() == dsEdit) Table->Cancel();
    std::vector<String> expected;
    for (const char* row : c.Expected) expected.push_back(QString::fromUtf8(row));
    EXPECT_EQ(Rows(Table.get(), fields), expected);
    // Yes is asked once for each bad cell, so two answers give two questions, while All and No
    // each need only one.
    ASSERT_EQ(answers.Requests.size(), c.Answers.size());
    // The question's text opens with the insert error resource string and a line break, and closes
    // with a blank line and the ignore error resource string.
    const TDialogRequest& asked = answers.Requests.front();
    EXPECT_TRUE(asked.Text.startsWith(LoadResStringEh(_SErrorDuringInsertValueEh) + QLatin1Char('\n')));
    EXPECT_TRUE(asked.Text.endsWith(QStringLiteral("\n\n") + LoadResStringEh(_SIgnoreErrorEh)));
    EXPECT_EQ(asked.Buttons, (TMsgDlgButtons{mbYes, mbNo, mbAll}));
    EXPECT_FALSE(Table->ControlsDisabled());
  }
}

// ---- the interchange reader ----

TEST_F(ImportFixture, InterchangeColumnsBeyondTheSelectionAreDropped) {
  const QStringList fields{QStringLiteral("Id"), QStringLiteral("Name"), QStringLiteral("Price")};
  Columns(Grid, fields);
  Attach(MakeGridTable(2));
  // Two records of three cells: 7, "семь", 7.5 and null, "x", 8.
  QByteArray bytes = QByteArray("VCLDBIF") + QByteArray::fromHex("01030000000100010001 00");
  bytes += QByteArray::fromHex("0307000000") + QByteArray::fromHex("0504000000") +
           StringToCp1251(QString::fromUtf8("семь")) + QByteArray::fromHex("04") +
           QByteArray::fromHex("0000000000001e40");
  bytes += QByteArray::fromHex("02") + QByteArray::fromHex("0501000000") + "x" + QByteArray::fromHex("04") +
           QByteArray::fromHex("0000000000002040") + QByteArray::fromHex("00");
  // Paste into the rectangle Id..Name of both records: the first two stream columns land there,
  // the third is dropped.
  Table->First();
  const TBookmark first = Table->GetBookmark();
  Table->Last();
  // These two calls span a rectangle from column 0 of the first record to column 1 of the last
  // one.
  Grid->GetSelection()->GetRect()->Select(0, first, false);
  Grid->GetSelection()->GetRect()->Select(1, Table->GetBookmark(), true);
  ASSERT_EQ(Grid->GetSelection()->GetSelectionType(), gstRectangle);
  // With all false the paste fills the selected rectangle; the Price values seen below are the
  // ones the table was made with.
  Import(&VAZideRuImportClass<TVAZideRuImportAsVCLDBIF>, bytes, false);
  EXPECT_EQ(Rows(Table.get(), fields),
            (std::vector<String>{QString::fromUtf8("7|семь|1,5"), QStringLiteral("<null>|x|3")}));
}

TEST_F(ImportFixture, ACutInterchangeStreamFailsAfterTheCellsBeforeTheCut) {
  const QStringList fields{QStringLiteral("Id"), QStringLiteral("Name")};
  Columns(Grid, fields);
  Attach(MakeGridTable(2));
  // The stream ends partway through its second cell, after its first cell is complete.
  const QByteArray bytes = QByteArray("VCLDBIF") + QByteArray::fromHex("010200000001000100") +
                           QByteArray::fromHex("0309000000") + QByteArray::fromHex("050a000000") + "abc";
  Table->First();
  Grid->SetSelectedIndex(0);
  try {
    Import(&VAZideRuImportClass<TVAZideRuImportAsVCLDBIF>, bytes, false);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    // The failure is reported from ReadPrefix with the invalid interchange format resource string.
    EXPECT_EQ(e.GetMessage(),
              QStringLiteral("TVAZideRuImportAsVCLDBIF.ReadPrefix: ") + LoadResStringEh(_SInvalidVCLDBIFFormatEh));
  }
  // The cell read before the cut may still sit in an open edit; posting it shows that the first
  // record's Id did change to 9.
  if (Table->GetState() == dsEdit) Table->Post();
  EXPECT_EQ(Rows(Table.get(), fields), (std::vector<String>{QStringLiteral("9|r1"), QStringLiteral("2|r2")}));
  EXPECT_FALSE(Table->ControlsDisabled());
}

TEST_F(ImportFixture, ADamagedSignatureTouchesNoRecord) {
  const QStringList fields{QStringLiteral("Id"), QStringLiteral("Name")};
  Columns(Grid, fields);
  Attach(MakeGridTable(1));
  // A signature in lower case is refused, so no cell is read and no record is put into edit.
  EXPECT_THROW(Import(&VAZideRuImportClass<TVAZideRuImportAsVCLDBIF>,
                      QByteArray("vcldbif") + QByteArray::fromHex("0101000000010003090000000000"), true),
               Exception);
  EXPECT_EQ(Rows(Table.get(), fields), (std::vector<String>{QStringLiteral("1|r1")}));
  EXPECT_EQ(Table->GetState(), dsBrowse);
}

// ---- lookup columns ----

struct TLookupCase {
  const char* Text;
  const char* Code;          // the key field afterwards
  bool Interchange = false;  // the text is the comma text of the keys, as the interchange format holds it
};

// A lookup text selects the first record whose result text starts with it, in any case.
TEST_F(ImportFixture, ALookupTextSetsTheKeyByTheStartOfAResultTextInAnyCase) {
  TMemTableEh codes(nullptr);
  codes.GetFieldDefs()->Add(QStringLiteral("Code"), ftInteger);
  codes.GetFieldDefs()->Add(QStringLiteral("Text"), ftString, 20);
  codes.CreateDataSet();
  // The lookup source maps code 10 to Иванов and 20 to Петров.
  for (const auto& [code, text] : {std::pair<int, const char*>{10, "Иванов"}, {20, "Петров"}}) {
    codes.Append();
    codes.FieldByName(QStringLiteral("Code"))->SetAsInteger(code);
    codes.FieldByName(QStringLiteral("Text"))->SetAsString(QString::fromUtf8(text));
    codes.Post();
  }
  const TLookupCase cases[] = {
      {"Иванов\tn", "10"},  {"иван\tn", "10"}, {"ПЕТ\tn", "20"},
      {"ванов\tn", "30"},   // found inside a text, not at its start: the key stays
      {"Сидоров\tn", "30"},  // no such text: the key stays
      {"\tn", "<null>"},                         // an empty cell clears the key
      {"20", "20", true},                        // the interchange format carries the keys themselves
  };
  for (const TLookupCase& c : cases) {
    SCOPED_TRACE(c.Text);
    // The grid, the source and the columns are cleared each time, because every case builds a new
    // table with new fields.
    Grid->SetDataSource(nullptr);
    Source->SetDataSet(nullptr);
    Grid->GetColumns()->Clear();
    auto table = std::make_unique<TMemTableEh>(nullptr);
    const auto add = [&](TField* f, const char* name) {
      f->SetFieldName(QString::fromLatin1(name));
      f->SetDataSet(table.get());
    };
    add(new TIntegerField(nullptr), "Code");
    auto* name = new TStringField(nullptr);
    name->SetSize(20);
    add(name, "Name");
    auto* lookup = new TStringField(nullptr);
    lookup->SetSize(20);
    // CodeText is a lookup field: it shows the Text of the codes record whose Code equals this
    // record's Code.
    lookup->SetFieldKind(fkLookup);
    lookup->SetKeyFields(QStringLiteral("Code"));
    lookup->SetLookupDataSet(&codes);
    lookup->SetLookupKeyFields(QStringLiteral("Code"));
    lookup->SetLookupResultField(QStringLiteral("Text"));
    add(lookup, "CodeText");
    table->CreateDataSet();
    table->Append();
    // The record starts with Code 30, which has no entry in codes, so a text that finds no match
    // leaves 30 in place.
    table->FieldByName(QStringLiteral("Code"))->SetAsInteger(30);
    table->Post();
    // Column 0 is the lookup column CodeText, so the selected index 0 pastes the text into it and
    // the cell after it into Name.
    Columns(Grid, {QStringLiteral("CodeText"), QStringLiteral("Name")});
    Attach(std::move(table));
    Table->First();
    Grid->SetSelectedIndex(0);
    if (c.Interchange) {
      // In the interchange case the key text travels as UTF-16.
      const QByteArray keys = Utf16(QString::fromUtf8(c.Text));
      QByteArray bytes = QByteArray("VCLDBIF") + QByteArray::fromHex("01020000000100 0100") + char(7);
      bytes += QByteArray::fromHex("00000000") + keys + QByteArray::fromHex("0501000000") + "n" + QByteArray(1, '\0');
      // This byte is set to the byte length of the encoded keys, which differs from case to case;
      // the other fixed bytes stay as written.
      bytes[17] = char(keys.size());
      Import(&VAZideRuImportClass<TVAZideRuImportAsVCLDBIF>, bytes, false);
    } else {
      // The text case passes no trailing NUL, so the cell ends with the data.
      Import(&VAZideRuImportClass<TVAZideRuImportAsText>, StringToCp1251(QString::fromUtf8(c.Text)), false);
    }
    Table->First();
    TField* code = Table->FieldByName(QStringLiteral("Code"));
    EXPECT_EQ(code->IsNull() ? QStringLiteral("<null>") : code->GetAsString(), QString::fromUtf8(c.Code));
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Name"))->GetAsString(), QStringLiteral("n"));
  }
  // The grid and the source are detached while codes, the table the lookup field reads, still
  // exists.
  Grid->SetDataSource(nullptr);
  Source->SetDataSet(nullptr);
}

}  // namespace
