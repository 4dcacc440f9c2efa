// The simulator fixture of the settings windows' tests and the simulator start the restore
// windows' fixture shares (see SettingsLinkSupport.h).
#include "SettingsLinkSupport.h"

#include <cstdlib>

void StartSimulator(std::unique_ptr<TSimServer>& server, std::thread& thread, const std::string& serialCommPath,
                    const std::string& logPath) {
  TSimOptions options;
  options.ComNumber = 9;
  options.SerialCommPath = serialCommPath;
  options.LogPath = logPath;
  options.ServeOnCaller = true;
  server = std::make_unique<TSimServer>(options);
  std::string error;
  ASSERT_TRUE(server->Start(error)) << error;
  TSimServer* running = server.get();
  thread = std::thread([running] { running->Run(); });
}

void StopSimulator(std::unique_ptr<TSimServer>& server, std::thread& thread) {
  if (!server)
    return;
  server->Stop();
  if (thread.joinable())
    thread.join();
  server.reset();
}

void OpenLinkToSimulator(TSimServer& server, const std::string& serialCommPath) {
  TComPortSources sources;
  sources.ScanSystem = false;
  sources.SerialCommPath = serialCommPath;
  FMain->SetComPortSources(sources, [&server] { return MakeSimLinePort(server); });
  FMain->Link().PortNumber = 9;
  FMain->Link().WaitAfterFirstOpen = [] {};
  ASSERT_EQ(FMain->Link().OpenPort(), 0);
  FMain->EditMonitorTables();
}

Bytes SimulatorFlash(TSimServer& server, uint32_t address, size_t size) {
  return server.WithMemory([&](TSimMemory& m, TSimPhysics&) {
    return Bytes(m.Flash.begin() + address, m.Flash.begin() + address + size);
  });
}

void TSettingsLinkFixture::SetUp() {
  char tmpl[] = "/tmp/settings-test-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  FDir = tmpl;
  const std::string serialCommPath = FDir + "/SerialComm.txt";
  ASSERT_NO_FATAL_FAILURE(StartSimulator(FServer, FThread, serialCommPath));

  RegisterSettingsTestClasses();
  FMainWindow = std::make_unique<TFMain>(nullptr);
  FMain = FMainWindow.get();
  FMain->AccessLevel = 0;  // an engineer with full access; the access tests set their own level
  ASSERT_NO_FATAL_FAILURE(OpenLinkToSimulator(*FServer, serialCommPath));
  FWindows = std::make_unique<TSettingsWindows>();
  // The sensor flags as the reference database gives them at start-up (sensors 0 to 2 connected
  // and protected, 3 and 4 not): a block write refuses flags the database left empty.
  TMemTableEh* sensors = FWindows->Flash->mtParT;
  sensors->Edit();
  for (int s = 0; s <= 4; ++s) {
    const String x = s == 0 ? String() : String::number(s);
    if (s != 0)
      sensors->FieldByName(QStringLiteral("EnbD") + x)->SetAsBoolean(s <= 2);
    sensors->FieldByName(QStringLiteral("EnbZ") + x)->SetAsBoolean(s <= 2);
  }
  sensors->Post();
}

void TSettingsLinkFixture::TearDown() {
  FWindows.reset();
  FMainWindow.reset();
  FMain = nullptr;
  StopSimulator(FServer, FThread);
  if (!FDir.empty())
    std::filesystem::remove_all(FDir);
}
