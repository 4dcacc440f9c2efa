// Helpers of the serial tests: a scratch folder, a host that records what the link shows, a
// scripted peer on the master end of a pseudo-terminal, a port that logs the calls it passes
// on to the real termios port, and a fixture that runs the simulator in-process.
#pragma once

#include "SimLinePort.h"
#include "SimServer.h"
#include "app/StationLink.h"
#include "serial/SerialCommFile.h"
#include "serial/SerialPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Polls done until it holds or maxMs passed (a generous bound for a loaded machine, not a
// timing); returns whether it held.
inline bool WaitUntil(const std::function<bool()>& done, int maxMs = 10000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class TTempDir {
public:
  TTempDir() {
    char tmpl[] = "/tmp/serial-test-XXXXXX";
    Path = ::mkdtemp(tmpl);
  }
  ~TTempDir() { std::filesystem::remove_all(Path); }
  std::string File(const std::string& name) const { return Path + "/" + name; }
  std::string Path;
};

// What the link showed: every status text, box and cursor change, in order.
class TRecordingHost : public ILinkHost {
public:
  struct TEvent {
    std::string Kind;  // "panel<n>", "box", "cursor"
    std::string Text;
  };
  void SetStatusText(int panel, const String& text) override {
    Panels[panel] = text.toStdString();
    Events.push_back({"panel" + std::to_string(panel), text.toStdString()});
  }
  void ShowErrorBox(const String& caption, const String& text) override {
    Events.push_back({"box", caption.toStdString() + "|" + text.toStdString()});
  }
  void SetHourglass(bool on) override { Events.push_back({"cursor", on ? "hourglass" : "default"}); }
  bool IsMainWindowActive() const override { return Active; }

  std::vector<std::string> Boxes() const {
    std::vector<std::string> b;
    for (const auto& e : Events)
      if (e.Kind == "box")
        b.push_back(e.Text);
    return b;
  }
  std::vector<std::string> Cursor() const {
    std::vector<std::string> c;
    for (const auto& e : Events)
      if (e.Kind == "cursor")
        c.push_back(e.Text);
    return c;
  }

  bool Active = true;
  std::string Panels[5];
  std::vector<TEvent> Events;
};

// A raw pseudo-terminal whose slave path is registered as a COM port in a scratch SerialComm.txt.
class TPtyPair {
public:
  explicit TPtyPair(const TTempDir& dir, int comNumber = 5) {
    char name[128];
    termios tio{};
    ::cfmakeraw(&tio);
    if (::openpty(&Master, &SlaveHold, name, &tio, nullptr) != 0)
      throw std::runtime_error("openpty failed");
    SlavePath = name;
    SerialComm = dir.File("SerialComm.txt");
    WriteSerialCommEntry(SerialComm, "COM" + std::to_string(comNumber), SlavePath);
  }
  ~TPtyPair() {
    ::close(Master);
    ::close(SlaveHold);
  }
  TComPortSources Sources() const {
    TComPortSources s;
    s.ScanSystem = false;
    s.SerialCommPath = SerialComm;
    return s;
  }
  int Master = -1;
  int SlaveHold = -1;
  std::string SlavePath;
  std::string SerialComm;
};

// Length of the station request that bytes starts with (a write's data frame included), or 0
// while too little of it is in to tell or when it starts with no known command.
inline size_t StationRequestLength(const Bytes& bytes) {
  if (bytes.empty())
    return 0;
  switch (bytes[0]) {
    case 0x01: return 3;
    case 0x02:
    case 0x04:
    case 0x08: return 4;
    case 0x06: return 5;
    case 0x05: return bytes.size() < 4 ? 0 : 4 + bytes[2] + 1u;
    case 0x07: return bytes.size() < 5 ? 0 : 5 + bytes[3] + 1u;
    default: return 0;
  }
}

// Answers requests on the master end within the link's writes: the link opens its port through
// MakePort() (a TSimLinePort, see SimLinePort.h), whose every write hands the bytes here. A
// request is told apart by its length (StationRequestLength unless given otherwise); bytes that
// make no known request are one request as they come. responder returns the reply bytes and how
// long to pause between them. A reply without pauses waits at the link's end before the link
// starts to read it; a paused one (the case under test) sends its first byte so and the others
// from a thread of its own, and goes out whole before the next request is answered, which finds
// the line cleared of it as the link's purge would have left it.
class TScriptedPeer {
public:
  struct TReply {
    Bytes Data;
    int GapMs = 0;
    int FirstGapMs = 0;  // pause after the first byte only
  };
  using Responder = std::function<TReply(const Bytes& request, int index)>;
  using RequestLength = std::function<size_t(const Bytes& pending)>;

  TScriptedPeer(const TPtyPair& pty, Responder responder, RequestLength requestLength = StationRequestLength)
      : FPty(pty), FRespond(std::move(responder)), FRequestLength(std::move(requestLength)) {
    if (!FRequestLength)
      FRequestLength = StationRequestLength;
    ::fcntl(pty.Master, F_SETFL, ::fcntl(pty.Master, F_GETFL) | O_NONBLOCK);
  }
  ~TScriptedPeer() {
    if (FStraggler.joinable())
      FStraggler.join();
  }
  // The link's port on this peer's line.
  std::unique_ptr<ISerialPort> MakePort() {
    return std::make_unique<TSimLinePort>(FPty.SlavePath, [this](size_t count, double) { Serve(count); });
  }
  std::vector<Bytes> Requests() {
    std::lock_guard<std::mutex> lock(FMutex);
    return FSeen;
  }
  // Waits until count requests have been seen; false when they did not come.
  bool WaitForRequests(size_t count) {
    return WaitUntil([&] { return Requests().size() >= count; });
  }
  // Waits until count requests have been answered: no byte of their replies is still to come
  // (a silent reply counts once it is decided).
  bool WaitForAnswers(int count) {
    return WaitUntil([&] { return FAnswered >= count; });
  }
  // The longest pause the paced replies so far really made between two of their bytes: a busy
  // machine can hold the pacing thread well past the pause it asked for.
  int LongestGapMs() const { return FLongestGapMs; }
  // Only once every paced reply so far has gone out (WaitForAnswers).
  void ForgetGaps() { FLongestGapMs = 0; }

private:
  void Serve(size_t count) {
    if (FStraggler.joinable()) {
      FStraggler.join();
      ::tcflush(FPty.SlaveHold, TCIFLUSH);
    }
    const Bytes received = SimReadLine(FPty.Master, count);
    FPending.insert(FPending.end(), received.begin(), received.end());
    while (!FPending.empty()) {
      size_t length = FRequestLength(FPending);
      if (length == 0) {
        if (std::string("\x01\x02\x04\x05\x06\x07\x08").find(static_cast<char>(FPending[0])) != std::string::npos)
          return;  // a write's header is still coming
        length = FPending.size();  // no known request: taken in as it came
      }
      if (FPending.size() < length)
        return;  // the rest of the request is still to come
      Answer(Bytes(FPending.begin(), FPending.begin() + static_cast<long>(length)));
      FPending.erase(FPending.begin(), FPending.begin() + static_cast<long>(length));
    }
  }
  void Answer(const Bytes& request) {
    int index;
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FSeen.push_back(request);
      index = static_cast<int>(FSeen.size()) - 1;
    }
    TReply reply = FRespond(request, index);
    if (reply.Data.empty()) {
      ++FAnswered;
      return;
    }
    if (reply.GapMs == 0 && reply.FirstGapMs == 0) {
      const int queued = SimQueued(FPty.SlaveHold);
      const ssize_t w = ::write(FPty.Master, reply.Data.data(), reply.Data.size());
      SimAwaitQueued(FPty.SlaveHold, queued + static_cast<int>(std::max<ssize_t>(w, 0)));
      ++FAnswered;
      return;
    }
    [[maybe_unused]] ssize_t w = ::write(FPty.Master, reply.Data.data(), 1);
    // The pauses are the reply's pacing on the line (the case under test), not a wait.
    FStraggler = std::thread([this, reply] {
      auto last = std::chrono::steady_clock::now();
      for (size_t i = 1; i < reply.Data.size(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(i == 1 && reply.FirstGapMs > 0 ? reply.FirstGapMs : reply.GapMs));
        [[maybe_unused]] ssize_t n = ::write(FPty.Master, &reply.Data[i], 1);
        const auto now = std::chrono::steady_clock::now();
        const int gap = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count());
        FLongestGapMs = std::max(FLongestGapMs.load(), gap);
        last = now;
      }
      ++FAnswered;
    });
  }

  const TPtyPair& FPty;
  Responder FRespond;
  RequestLength FRequestLength;
  Bytes FPending;
  std::atomic<int> FAnswered{0};
  std::atomic<int> FLongestGapMs{0};
  std::mutex FMutex;
  std::vector<Bytes> FSeen;
  std::thread FStraggler;
};

// A port that logs the calls made on it and passes them on to a real one (a termios port unless
// given), and can be told to refuse an open.
class TLoggingPort : public ISerialPort {
public:
  TLoggingPort(std::vector<std::string>& log, bool failOpen, std::unique_ptr<ISerialPort> real = nullptr)
      : FReal(real ? std::move(real) : std::make_unique<TSerialPort>()), FLog(log), FFailOpen(failOpen) {}
  bool Open(const std::string& path) override {
    FLog.push_back("open");
    if (FFailOpen) {
      FError = EBUSY;
      return false;
    }
    return FReal->Open(path);
  }
  void Close() override {
    FLog.push_back("close");
    FReal->Close();
  }
  bool IsOpen() const override { return FReal->IsOpen(); }
  bool Configure(const TPortSettings& s) override {
    FLog.push_back("baud " + std::to_string(s.BaudRate) + (s.DtrControlEnabled ? " dtr-enabled" : " dtr-disabled"));
    return FReal->Configure(s);
  }
  bool SetTimeouts(const TCommTimeouts& t) override {
    FLog.push_back("timeouts");
    return FReal->SetTimeouts(t);
  }
  bool SetupBuffers(unsigned in, unsigned out) override {
    FLog.push_back("buffers " + std::to_string(in) + " " + std::to_string(out));
    return FReal->SetupBuffers(in, out);
  }
  bool Purge(unsigned flags) override {
    FLog.push_back("purge " + std::to_string(flags));
    return FReal->Purge(flags);
  }
  bool ClearErrors() override {
    FLog.push_back("clear-errors");
    return FReal->ClearErrors();
  }
  bool SetDtr(bool raised) override {
    FLog.push_back(raised ? "dtr up" : "dtr down");
    return FReal->SetDtr(raised);
  }
  int Write(const uint8_t* d, int n) override { return FReal->Write(d, n); }
  int Read(uint8_t* d, int n) override { return FReal->Read(d, n); }
  int InputWaiting() override { return FReal->InputWaiting(); }
  int LastError() const override { return FError ? FError : FReal->LastError(); }

private:
  std::unique_ptr<ISerialPort> FReal;
  std::vector<std::string>& FLog;
  bool FFailOpen;
  int FError = 0;
};

// The simulator running in-process on its own pseudo-terminal, and a link opened on it. The
// station answers within the link's writes (SimLinePort.h): only an injected fault makes a
// request fail.
class TSimFixture : public ::testing::Test {
protected:
  // onOwnThread: the station answers from its own thread on a plain port, byte by byte as on
  // the line, for a test of how the port takes such a reply in. Only a test that asserts no time
  // and no failed try may use it: a loaded machine can hold that thread back.
  void StartSim(TSimOptions options = {}, bool onOwnThread = false) {
    options.SerialCommPath = FDir.File("SerialComm.txt");
    options.ComNumber = 9;
    options.ServeOnCaller = !onOwnThread;
    FServer = std::make_unique<TSimServer>(options);
    std::string error;
    ASSERT_TRUE(FServer->Start(error)) << error;
    FThread = std::thread([this] { FServer->Run(); });
    TSerialPortFactory factory;
    if (!onOwnThread) factory = [this] { return MakeSimLinePort(*FServer); };
    FLink = std::make_unique<TStationLink>(FHost, factory, Sources());
    FLink->PortNumber = 9;
    FLink->WaitAfterFirstOpen = [] {};
    ASSERT_EQ(FLink->OpenPort(), 0);
  }
  void TearDown() override { StopSim(); }
  void StopSim() {
    FLink.reset();
    if (FServer) {
      FServer->Stop();
      FThread.join();
      FServer.reset();
    }
  }
  TComPortSources Sources() const {
    TComPortSources s;
    s.ScanSystem = false;
    s.SerialCommPath = FDir.File("SerialComm.txt");
    return s;
  }
  std::string Sim(const std::string& command) { return FServer->Command(command); }

  TTempDir FDir;
  TRecordingHost FHost;
  std::unique_ptr<TSimServer> FServer;
  std::thread FThread;
  std::unique_ptr<TStationLink> FLink;
};

// Block checksum of a record as the program computes it.
inline uint16_t RecordChecksum(const uint8_t* record, size_t size) {
  unsigned sum = 0;
  for (size_t i = 0; i < size; ++i)
    sum += record[i];
  return static_cast<uint16_t>((sum & 0xFFFF) ^ 0xA3E5);
}
