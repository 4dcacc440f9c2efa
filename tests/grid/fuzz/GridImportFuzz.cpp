// Fuzz target: arbitrary bytes read into a data grid the ways outside data reaches one: imported
// as ANSI text, as Unicode text and as the interchange format ("VCLDBIF"), and pasted from a
// clipboard holding them. Reading must fill the grid's table or raise the library's exception;
// it must never crash, leak or misread memory.
//
// The first byte chooses: bits 0-1 the reader (text, Unicode text, interchange, paste), bit 2
// the whole grid instead of the selection, bits 3-4 the answer to the question about a value
// that cannot be assigned (Yes, No, All), bits 5-7 the clipboard formats a paste finds
// (interchange, Unicode text, text; each holds the rest of the input). The table under the grid
// is made anew for each input: four columns of different types over two records, the current
// one the second.
#include "db/DataSource.h"
#include "grid/datagrid/VAZideRu.h"
#include "grid/memtable/MemTableEh.h"
#include "grid/services/VAZideRuImpExp.h"
#include "system/Exceptions.h"
#include "ui/Clipboard.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

struct TFuzzGrid {
  TFuzzGrid() {
    // Run by hand, the target needs no display either.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    App = std::make_unique<QApplication>(Argc, Argv);
    InitializeForms();
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 420, 220);
    Grid = new TVAZideRu(Form);
    static_cast<TControl*>(Grid)->SetParent(Form);
    Grid->SetBounds(0, 0, 400, 200);
    Source = new TDataSource(Form);
    Form->Show();
    SetDialogHook([this](const TDialogRequest&) { return TDialogAnswer{Answer, String()}; });
  }

  void NewTable() {
    Grid->SetDataSource(nullptr);
    Source->SetDataSet(nullptr);
    Table = std::make_unique<TMemTableEh>(nullptr);
    Table->GetFieldDefs()->Add(QStringLiteral("Id"), ftInteger);
    Table->GetFieldDefs()->Add(QStringLiteral("Name"), ftString, 8);
    Table->GetFieldDefs()->Add(QStringLiteral("Day"), ftDate);
    Table->GetFieldDefs()->Add(QStringLiteral("Sum"), ftCurrency);
    Table->CreateDataSet();
    Table->AppendRecord({Variant(1), Variant(QStringLiteral("one")), Variant(), Variant(1.5)});
    Table->AppendRecord({Variant(2), Variant(QStringLiteral("two")), Variant(), Variant(2.5)});
    Source->SetDataSet(Table.get());
    Grid->SetDataSource(Source);
  }

  int Argc = 1;
  char Name[5] = "fuzz";
  char* Argv[2] = {Name, nullptr};
  std::unique_ptr<QApplication> App;
  TForm* Form = nullptr;
  TVAZideRu* Grid = nullptr;
  TDataSource* Source = nullptr;
  std::unique_ptr<TMemTableEh> Table;
  int Answer = mrYes;
};

TFuzzGrid& Fixture() {
  static TFuzzGrid* fixture = new TFuzzGrid();  // lives to the end of the process, as the app does
  return *fixture;
}

const TVAZideRuImportClass kReaders[] = {
    &VAZideRuImportClass<TVAZideRuImportAsText>,
    &VAZideRuImportClass<TVAZideRuImportAsUnicodeText>,
    &VAZideRuImportClass<TVAZideRuImportAsVCLDBIF>,
};

void Paste(TCustomVAZideRu* grid, unsigned formats, const QByteArray& bytes) {
  TClipboard* clipboard = Clipboard();
  clipboard->Open();
  clipboard->Clear();
  if (formats & 1u) clipboard->SetBuffer(CF_VCLDBIF(), bytes);
  if (formats & 2u) clipboard->SetBuffer(CF_UNICODETEXT, bytes);
  if (formats & 4u) clipboard->SetBuffer(CF_TEXT, bytes);
  clipboard->Close();
  VAZideRu_DoPasteAction(grid, false);
}

}  // namespace

// The font library keeps its configuration to the end of the process; only the grid's blocks count.
// The leak checker looks the function up by this name.
extern "C" const char* __lsan_default_suppressions() {  // NOLINT(readability-identifier-naming)
  return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  TFuzzGrid& f = Fixture();
  const unsigned mode = data[0];
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  static const int kAnswers[] = {mrYes, mrNo, mrAll, mrYes};
  f.Answer = kAnswers[(mode >> 3) & 3u];
  f.NewTable();
  f.Table->Last();
  try {
    const unsigned reader = mode & 3u;
    if (reader == 3) {
      Paste(f.Grid, mode >> 5, bytes);
    } else {
      TMemoryStream stream;
      if (!bytes.isEmpty()) stream.WriteBuffer(bytes.constData(), bytes.size());
      stream.SetPosition(0);
      ReadVAZideRuFromImportStream(kReaders[reader], f.Grid, &stream, (mode & 4u) != 0);
    }
  } catch (const Exception&) {
  }
  // Whatever was read is in the table: each record reads back.
  try {
    if (f.Table->GetState() != dsBrowse) f.Table->Cancel();
    for (f.Table->First(); !f.Table->Eof(); f.Table->Next())
      for (int i = 0; i < f.Table->GetFields()->GetCount(); ++i) (void)f.Table->GetFields()->GetField(i)->GetAsString();
  } catch (const Exception&) {
  }
  return 0;
}
