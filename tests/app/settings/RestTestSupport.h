// A fixture for the restore and station-information windows against the station simulator:
// a run folder with a copy of the reference database (the data module opens it and loads the
// settings window's tables), the simulator in-process on a pseudo-terminal with its request
// log, the main window with the link opened on it, the settings windows owned by the
// application, and a box hook that records every box and answers questions from a setting.
#pragma once

#include "../db/DataModuleTestSupport.h"
#include "SettingsLinkSupport.h"
#include "SimServer.h"
#include "app/Main1.h"
#include "app/db/mdb.h"
#include "ui/Dialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

class TRestFixture : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Runs a control command of the simulator ("cut 10", "corrupt parreg").
  std::string Sim(const std::string& command) { return FServer->Command(command); }
  Bytes FlashBytes(uint32_t address, size_t size) { return SimulatorFlash(*FServer, address, size); }
  // Every checksummed block of the station whose checksum is bad, by simulator name.
  std::vector<std::string> InvalidBlocks();
  // Every FLASH byte of the station 0xFF: a station nobody has commissioned.
  void EraseStation();
  // The requests the station received so far, as "kind 0xADDR count" (data left out).
  std::vector<std::string> Requests();
  // Those of one kind at one address.
  int CountRequests(const std::string& kind, uint32_t address);
  // Makes the prototype row of that type and synchronisation mode the current one, as a click
  // into the restore window's grid does.
  void ChoosePrototype(const char* typeUtf8, int syncMode);
  // The boxes shown so far, "caption: text".
  const std::vector<std::string>& Boxes() const { return FBoxes; }

  // The answer to a Yes/No question.
  int FQuestionAnswer = IDYES;

  std::unique_ptr<TRunFolder> FFolder;
  std::unique_ptr<TSimServer> FServer;
  std::thread FThread;
  std::string FLogPath;
  std::unique_ptr<TFMain> FMainWindow;
  std::unique_ptr<TSettingsWindows> FWindows;
  std::unique_ptr<TDM> FModule;
  std::vector<std::string> FBoxes;
  TDialogHook FPreviousHook;
};

inline String U(const char* utf8) { return String::fromUtf8(utf8); }
