// Helpers of the monitoring-cycle and setpoint tests: a station whose memory holds still (the
// simulator's memory model and protocol engine on a real pseudo-terminal, without the physics
// that would move its RAM), and a main window opened on it in-process.
#pragma once

#include "EventLoopTestSupport.h"
#include "SimLinePort.h"
#include "SimMemory.h"
#include "SimStation.h"
#include "app/Main1.h"
#include "grid/memtable/MemTableEh.h"
#include "serial/SerialCommFile.h"
#include "ui/Dialogs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The station's memory answers every request exactly as it stands; tests change it between ticks.
// Replies to the commands named in SpoiledCommands go out with a wrong checksum (a failed read
// that costs no time-out). The station answers within the link's writes, on the link's thread
// (see SimLinePort.h), so that no reply can come late for the link's read time-outs.
class TFrozenStation {
public:
  TFrozenStation(const std::string& serialCommPath, int comNumber, int syncMode) {
    SimFillDefaults(FMemory, syncMode);
    char name[128];
    termios tio{};
    ::cfmakeraw(&tio);
    if (::openpty(&FMaster, &FSlaveHold, name, &tio, nullptr) != 0)
      throw std::runtime_error("openpty failed");
    ::fcntl(FMaster, F_SETFL, ::fcntl(FMaster, F_GETFL) | O_NONBLOCK);
    FSlavePath = name;
    WriteSerialCommEntry(serialCommPath, "COM" + std::to_string(comNumber), name);
  }
  ~TFrozenStation() {
    ::close(FMaster);
    ::close(FSlaveHold);
  }
  template <class F>
  auto With(F f) {
    std::lock_guard<std::mutex> lock(FMutex);
    return f(FMemory, FStation);
  }
  // Command bytes (2 read RAM, 4 read EEPROM, ...) whose replies are spoiled.
  std::atomic<unsigned> SpoiledCommands{0};
  // Called as each frame of the link arrives, while the link waits for the reply (on the link's
  // thread): what the window shows during a request's wait. Set it between ticks only.
  std::function<void()> OnFrame;
  static unsigned Command(int command) { return 1u << command; }
  // Frames received, in order (first byte = command).
  std::vector<uint8_t> Commands() {
    std::lock_guard<std::mutex> lock(FMutex);
    return FCommands;
  }
  // The link's port on this station's line.
  std::unique_ptr<ISerialPort> MakePort() {
    return std::make_unique<TSimLinePort>(FSlavePath, [this](size_t count, double sentMs) { Serve(count, sentMs); });
  }

private:
  // Takes in the count bytes the link has just written and puts the replies on the line.
  void Serve(size_t count, double sentMs) {
    if (OnFrame)
      OnFrame();
    const std::vector<uint8_t> received = SimReadLine(FMaster, count);
    const int queued = SimQueued(FSlaveHold);
    int sent = 0;
    for (uint8_t byte : received) {
      TSimReply reply;
      bool answered;
      uint8_t command;
      {
        std::lock_guard<std::mutex> lock(FMutex);
        if (FFrameStart)
          FCurrentCommand = byte;
        answered = FStation.Receive(byte, sentMs, reply);
        FFrameStart = answered;
        command = FCurrentCommand;
        if (answered)
          FCommands.push_back(command);
      }
      if (!answered || reply.Bytes.empty())
        continue;
      if (SpoiledCommands & Command(command))
        reply.Bytes.back() ^= 0xFF;
      const ssize_t w = ::write(FMaster, reply.Bytes.data(), reply.Bytes.size());
      sent += w > 0 ? static_cast<int>(w) : 0;
    }
    SimAwaitQueued(FSlaveHold, queued + sent);
  }

  TSimMemory FMemory;
  TSimStation FStation{FMemory};
  std::mutex FMutex;
  std::vector<uint8_t> FCommands;
  bool FFrameStart = true;
  uint8_t FCurrentCommand = 0;
  int FMaster = -1;
  int FSlaveHold = -1;
  std::string FSlavePath;
};
// A main window opened on a frozen station, past its first two ticks (their one-time work
// belongs to the settings windows), with every box answered OK and recorded.
class CycleFixture : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/cycle-test-XXXXXX";
    FDir = ::mkdtemp(tmpl);
    FPreviousHook = GetDialogHook();
    SetDialogHook([this](const TDialogRequest& r) {
      FBoxes.push_back(r.Caption.toStdString() + ": " + r.Text.toStdString());
      if (FOnBox)
        FOnBox();
      return TDialogAnswer{IDOK, String()};
    });
    RegisterMainClasses();
  }
  void TearDown() override {
    delete FForm;
    FMain = nullptr;
    FStation.reset();
    SetDialogHook(FPreviousHook);
    std::filesystem::remove_all(FDir);
  }
  void Open(int syncMode = kSyncSingle) {
    const std::string serialComm = FDir + "/SerialComm.txt";
    FStation = std::make_unique<TFrozenStation>(serialComm, 9, syncMode);
    FForm = new TFMain(nullptr);
    FMain = FForm;
    TComPortSources sources;
    sources.ScanSystem = false;
    sources.SerialCommPath = serialComm;
    FForm->SetComPortSources(sources, [this] { return FStation->MakePort(); });
    FForm->Link().PortNumber = 9;
    // Three tries, as the program has them: a spoiled reply stays spoiled on every try.
    FForm->Link().NumRp = 3;
    FForm->Link().WaitAfterFirstOpen = [] {};
    ASSERT_EQ(FForm->Link().OpenPort(), 0);
    FForm->SyncMode = syncMode;
    FForm->EditMonitorTables();
    FForm->CycleCount = 2;
  }
  // One tick, as the timer runs it.
  void Tick() { FForm->Timer1Timer(FForm->Timer1); }

  // FStation memory.
  void SetRam(uint32_t address, uint8_t value) {
    FStation->With([&](TSimMemory& m, TSimStation&) { m.Ram[address] = value; });
  }
  void SetRamWord(uint32_t address, uint16_t value) {
    FStation->With([&](TSimMemory& m, TSimStation&) { m.SetRamWord(address, value); });
  }
  void SetEeprom(const std::vector<uint8_t>& block) {
    FStation->With([&](TSimMemory& m, TSimStation&) { std::copy(block.begin(), block.end(), m.Eeprom.begin()); });
  }
  std::vector<uint8_t> Eeprom() {
    return FStation->With([](TSimMemory& m, TSimStation&) { return std::vector<uint8_t>(m.Eeprom.begin(), m.Eeprom.begin() + 16); });
  }

  // The window's tables and panels.
  TField* Field(TMemTableEh* table, const char* name) { return table->FieldByName(String::fromLatin1(name)); }
  double Number(TMemTableEh* table, const char* name) { return Field(table, name)->GetAsFloat(); }
  std::string Text(TMemTableEh* table, const char* name) { return Field(table, name)->GetAsString().toStdString(); }
  std::string Panel(int panel) {
    return FForm->StatusBar1->GetPanels()->GetItem(panel)->GetText().toStdString();
  }

  std::unique_ptr<TFrozenStation> FStation;
  TFMain* FForm = nullptr;
  std::vector<std::string> FBoxes;
  std::function<void()> FOnBox;

private:
  std::string FDir;
  TDialogHook FPreviousHook;
};

// A setpoint block with its complements, as the station keeps it.
inline std::vector<uint8_t> SetpointBlock(uint16_t current, uint16_t voltage, uint16_t potential, uint8_t flags) {
  std::vector<uint8_t> b(16);
  const uint16_t words[3] = {current, voltage, potential};
  for (int i = 0; i < 3; ++i) {
    b[4 * i] = words[i] & 0xFF;
    b[4 * i + 1] = words[i] >> 8;
    b[4 * i + 2] = b[4 * i] ^ 0xE5;
    b[4 * i + 3] = b[4 * i + 1] ^ 0xA3;
  }
  b[12] = flags;
  b[14] = flags ^ 0xE5;
  b[15] = 0xA3;
  return b;
}
