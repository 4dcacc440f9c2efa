// The restore windows' fixture (see RestTestSupport.h).
#include "RestTestSupport.h"

#include "../e2e/E2eSupport.h"
#include "sql/ADODB.h"

#include <sstream>

// Builds and takes down the restore tests' setting and gives them views of the station. SetUp
// makes a run folder, starts the simulator with its request log there, hooks the boxes, then
// creates the main window, opens its link to the simulator and loads the data module. TearDown
// releases these in about the reverse order. The query helpers read the simulator's memory through
// WithMemory, or read the request log file again on each call, so each result covers every request
// received so far.
void TRestFixture::SetUp() {
  FFolder = std::make_unique<TRunFolder>();
  const std::string dir = FFolder->GetPath().toStdString();
  FLogPath = dir + "requests.log";
  const std::string serialCommPath = dir + "SerialComm.txt";
  ASSERT_NO_FATAL_FAILURE(StartSimulator(FServer, FThread, serialCommPath, FLogPath));

  // Kept so that TearDown can put the earlier hook back.
  FPreviousHook = GetDialogHook();
  SetDialogHook([this](const TDialogRequest& r) {
    FBoxes.push_back((r.Caption + QStringLiteral(": ") + r.Text).toStdString());
    // The low four bits of the flags hold the button set: only a Yes/No question gets
    // FQuestionAnswer, and every other box is answered OK.
    const bool question = (r.Flags & 0x0F) == MB_YESNO;
    return TDialogAnswer{question ? FQuestionAnswer : IDOK, String()};
  });

  RegisterSettingsTestClasses();
  FMainWindow = std::make_unique<TFMain>(Application);
  FMain = FMainWindow.get();
  FMain->AccessLevel = 0;  // an engineer with full access; the access tests set their own level
  ASSERT_NO_FATAL_FAILURE(OpenLinkToSimulator(*FServer, serialCommPath));
  FMain->Link().NumRp = 3;
  FWindows = std::make_unique<TSettingsWindows>(Application);
  ASSERT_EQ(CreateDataModule(FModule), -1) << "the data module loads into the windows";
  DM = FModule.get();
}

void TRestFixture::TearDown() {
  if (FMain != nullptr)
    FMain->Timer1->SetEnabled(false);
  DM = nullptr;
  FModule.reset();
  FWindows.reset();
  FMainWindow.reset();
  FMain = nullptr;
  // The simulator stops only after the windows that hold its link are gone.
  StopSimulator(FServer, FThread);
  SetDialogHook(FPreviousHook);
  FFolder.reset();
}

std::vector<std::string> TRestFixture::InvalidBlocks() {
  return FServer->WithMemory([](TSimMemory& m, TSimPhysics&) {
    std::vector<std::string> out;
    for (const TSimBlock& b : SimBlocks())
      if (b.Checksummed && !m.BlockValid(b))
        out.push_back(b.Name);
    return out;
  });
}

void TRestFixture::EraseStation() {
  FServer->WithMemory([](TSimMemory& m, TSimPhysics&) {
    std::fill(m.Flash.begin(), m.Flash.end(), 0xFF);
    return 0;
  });
}

std::vector<std::string> TRestFixture::Requests() {
  std::vector<std::string> out;
  for (const e2e::TLoggedRequest& r : e2e::ReadRequestLog(FLogPath))
    out.push_back(r.Text());
  return out;
}

int TRestFixture::CountRequests(const std::string& kind, uint32_t address) {
  int count = 0;
  for (const e2e::TLoggedRequest& r : e2e::ReadRequestLog(FLogPath))
    count += r.Kind == kind && r.Address == address ? 1 : 0;
  return count;
}

void TRestFixture::ChoosePrototype(const char* typeUtf8, int syncMode) {
  // With no options, Locate looks for an exact match of both columns; when no row matches, the
  // assertion fails the test.
  ASSERT_TRUE(DM->tProt->Locate(QStringLiteral("Typ;FlMdSynhr"), VarArrayOf({U(typeUtf8), syncMode}), TLocateOptions{}))
      << typeUtf8 << " " << syncMode;
}
