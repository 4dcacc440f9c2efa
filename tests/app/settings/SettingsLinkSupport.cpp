// The simulator fixture of the settings windows' tests (see SettingsLinkSupport.h).
#include "SettingsLinkSupport.h"

#include <cstdlib>

void TSettingsLinkFixture::SetUp() {
  char tmpl[] = "/tmp/settings-test-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  FDir = tmpl;
  TSimOptions options;
  options.ComNumber = 9;
  options.SerialCommPath = FDir + "/SerialComm.txt";
  FServer = std::make_unique<TSimServer>(options);
  std::string error;
  ASSERT_TRUE(FServer->Start(error)) << error;
  FThread = std::thread([this] { FServer->Run(); });

  RegisterSettingsTestClasses();
  FMainWindow = std::make_unique<TFMain>(nullptr);
  FMain = FMainWindow.get();
  TComPortSources sources;
  sources.ScanSystem = false;
  sources.SerialCommPath = options.SerialCommPath;
  FMain->SetComPortSources(sources);
  FMain->Link().PortNumber = 9;
  FMain->Link().WaitAfterFirstOpen = [] {};
  ASSERT_EQ(FMain->Link().OpenPort(), 0);
  FMain->EditMonitorTables();
  FWindows = std::make_unique<TSettingsWindows>();
}

void TSettingsLinkFixture::TearDown() {
  FWindows.reset();
  FMainWindow.reset();
  FMain = nullptr;
  if (FServer) {
    FServer->Stop();
    FThread.join();
    FServer.reset();
  }
  if (!FDir.empty())
    std::filesystem::remove_all(FDir);
}
