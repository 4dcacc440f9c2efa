// The restore windows' fixture (see RestTestSupport.h).
#include "RestTestSupport.h"

#include "../e2e/E2eSupport.h"
#include "sql/ADODB.h"

#include <sstream>

void TRestFixture::SetUp() {
  FFolder = std::make_unique<TRunFolder>();
  const std::string dir = FFolder->GetPath().toStdString();
  FLogPath = dir + "requests.log";
  TSimOptions options;
  options.ComNumber = 9;
  options.SerialCommPath = dir + "SerialComm.txt";
  options.LogPath = FLogPath;
  FServer = std::make_unique<TSimServer>(options);
  std::string error;
  ASSERT_TRUE(FServer->Start(error)) << error;
  FThread = std::thread([this] { FServer->Run(); });

  FPreviousHook = GetDialogHook();
  SetDialogHook([this](const TDialogRequest& r) {
    FBoxes.push_back((r.Caption + QStringLiteral(": ") + r.Text).toStdString());
    const bool question = (r.Flags & 0x0F) == MB_YESNO;
    return TDialogAnswer{question ? FQuestionAnswer : IDOK, String()};
  });

  RegisterSettingsTestClasses();
  FMainWindow = std::make_unique<TFMain>(Application);
  FMain = FMainWindow.get();
  TComPortSources sources;
  sources.ScanSystem = false;
  sources.SerialCommPath = options.SerialCommPath;
  FMain->SetComPortSources(sources);
  FMain->Link().PortNumber = 9;
  FMain->Link().NumRp = 3;
  FMain->Link().WaitAfterFirstOpen = [] {};
  ASSERT_EQ(FMain->Link().OpenPort(), 0);
  FMain->EditMonitorTables();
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
  if (FServer) {
    FServer->Stop();
    FThread.join();
    FServer.reset();
  }
  SetDialogHook(FPreviousHook);
  FFolder.reset();
}

Bytes TRestFixture::FlashBytes(uint32_t address, size_t size) {
  return FServer->WithMemory([&](TSimMemory& m, TSimPhysics&) {
    return Bytes(m.Flash.begin() + address, m.Flash.begin() + address + size);
  });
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
  ASSERT_TRUE(DM->tProt->Locate(QStringLiteral("Typ;FlMdSynhr"), VarArrayOf({U(typeUtf8), syncMode}), TLocateOptions{}))
      << typeUtf8 << " " << syncMode;
}
