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
#include <string>
#include <thread>
#include <vector>

using Bytes = std::vector<uint8_t>;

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
  Bytes FlashBytes(uint32_t address, size_t size) {
    return FServer->WithMemory([&](TSimMemory& m, TSimPhysics&) {
      return Bytes(m.Flash.begin() + address, m.Flash.begin() + address + size);
    });
  }

  std::string FDir;
  std::unique_ptr<TSimServer> FServer;
  std::unique_ptr<TFMain> FMainWindow;
  std::thread FThread;
  std::unique_ptr<TSettingsWindows> FWindows;
};
