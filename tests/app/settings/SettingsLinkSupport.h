// A fixture for the settings windows against the station simulator: the simulator runs
// in-process on a pseudo-terminal, the main window holds the link opened on it, and the four
// settings windows exist. Helpers put known bytes into the simulated FLASH.
#pragma once

#include "SettingsTestSupport.h"
#include "SimServer.h"
#include "app/Main1.h"
#include "system/ScopeGuard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Starts the station simulator in-process as COM9 on a pseudo-terminal, listed in
// serialCommPath and, unless logPath is empty, logging every request there; it runs on thread
// until StopSimulator, and answers on the link's own thread (SimLinePort.h). Call it under
// ASSERT_NO_FATAL_FAILURE.
void StartSimulator(std::unique_ptr<TSimServer>& server, std::thread& thread, const std::string& serialCommPath,
                    const std::string& logPath = std::string());
// Stops a started simulator and ends its thread; nothing when it never started.
void StopSimulator(std::unique_ptr<TSimServer>& server, std::thread& thread);
// Opens the main window's link on the simulator's port, the one listed in serialCommPath (no
// wait after the first open), and puts the monitoring tables in edit state as the start-up
// leaves them. Call it under ASSERT_NO_FATAL_FAILURE.
void OpenLinkToSimulator(TSimServer& server, const std::string& serialCommPath);
// The simulated FLASH's bytes from address on.
Bytes SimulatorFlash(TSimServer& server, uint32_t address, size_t size);

class TSettingsLinkFixture : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Runs a control command of the simulator ("corrupt parreg", "fault silence", "clear").
  std::string Sim(const std::string& command) { return FServer->Command(command); }
  // Stores a checksummed block's record (its checksum is computed) under its simulator name.
  void StoreBlock(const char* name, const Bytes& record) {
    FServer->WithMemory([&](TSimMemory& m, TSimPhysics&) {
      m.StoreBlock(*FindSimBlock(name), record);
      return 0;
    });
  }
  // Puts a block back as a commissioned station holds it.
  void RestoreDefaultBlock(const char* name) {
    TSimMemory fresh;
    SimFillDefaults(fresh, 0);
    const TSimBlock& b = *FindSimBlock(name);
    Bytes record(fresh.Flash.begin() + b.Address, fresh.Flash.begin() + b.Address + b.RecordSize);
    StoreBlock(name, record);
  }
  // Writes a station text (UTF-8, stored in code page 1251, zero-filled to size bytes).
  void StoreText(uint32_t address, size_t size, const std::string& utf8) {
    std::string text = SimToCp1251(utf8);
    text.resize(size, '\0');
    FServer->WithMemory([&](TSimMemory& m, TSimPhysics&) {
      for (uint32_t a = address; a < address + size; a += kSimFlashPage)
        m.ErasePage(a);
      m.ProgramFlash(address, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(size));
      return 0;
    });
  }
  Bytes FlashBytes(uint32_t address, size_t size) { return SimulatorFlash(*FServer, address, size); }

  std::string FDir;
  std::unique_ptr<TSimServer> FServer;
  std::unique_ptr<TFMain> FMainWindow;
  std::thread FThread;
  std::unique_ptr<TSettingsWindows> FWindows;
};
