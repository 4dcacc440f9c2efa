// The open sequence and the request loop of the station link.
#include "app/StationLink.h"

#include "app/AppConsts.h"
#include "system/DateTime.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

String Text(const char* utf8) { return String::fromUtf8(utf8); }

// Buffers of the frames; requests larger than these are refused before any traffic.
constexpr int kFrameBufferSize = 1000;

// The open sequence: the station is woken by two set-up opens at the higher speed, each with a
// DTR pulse, and then talked to at the line speed. A failed open is reported by its step.
constexpr int kFirstOpen = 1;
constexpr int kSecondOpen = 2;
constexpr int kFinalOpen = 3;
constexpr int kOpened = 0;
constexpr TPortSettings kSetupSettings{57600, true};
constexpr TPortSettings kLineSettings{19200, false};
// Queue sizes suggested while the line is set up, and between requests afterwards.
constexpr unsigned kSetupInputQueue = 800;
constexpr unsigned kSetupOutputQueue = 512;
constexpr unsigned kIdleQueue = 100;

}  // namespace

void WaitFiftyHundredths() {
  auto hundredths = [] { return MilliSecondOf(Time()) / 10; };
  int changes = 0;
  int last = hundredths();
  while (changes < 50) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int now = hundredths();
    if (now != last) {
      ++changes;
      last = now;
    }
  }
}

TStationLink::TStationLink(ILinkHost& host, TSerialPortFactory factory, TComPortSources sources)
    : WaitAfterFirstOpen(WaitFiftyHundredths), FHost(host), FFactory(std::move(factory)), FSources(std::move(sources)) {
  if (!FFactory)
    FFactory = [] { return std::make_unique<TSerialPort>(); };
}

TStationLink::~TStationLink() = default;

TCommTimeouts TStationLink::LinkTimeouts() {
  TCommTimeouts t;
  t.ReadInterval = 100;
  t.ReadTotalMultiplier = 100;
  t.ReadTotalConstant = 0;
  t.WriteTotalMultiplier = 5;
  t.WriteTotalConstant = 50;
  return t;
}

String TStationLink::PortName() const { return String::fromLatin1("COM%1").arg(PortNumber); }

String TStationLink::OperationText(TLinkOp op) {
  switch (op) {
    case TLinkOp::ReadRam: return Text(SLinkReadRam);
    case TLinkOp::ReadEeprom: return Text(SLinkReadEeprom);
    case TLinkOp::WriteEeprom: return Text(SLinkWriteEeprom);
    case TLinkOp::ReadFlash: return Text(SLinkReadFlash);
    case TLinkOp::WriteFlash: return Text(SLinkWriteFlash);
    case TLinkOp::EraseFlash: return Text(SLinkEraseFlash);
    case TLinkOp::Hello: break;
  }
  return {};
}

String TStationLink::FailureText(TLinkOp op) {
  if (IsReadOp(op))
    return Text(SLinkReadFailed);
  if (op == TLinkOp::EraseFlash)
    return Text(SLinkEraseFailed);
  return Text(SLinkWriteFailed);
}

// ---- open sequence ----

void TStationLink::ReportOpenFailure(const std::string& name, const std::string& path, int error) {
  if (path.empty()) {
    std::fprintf(stderr, "%s: no such COM port is registered\n", name.c_str());
    return;
  }
  std::fprintf(stderr, "%s (%s): %s\n", name.c_str(), path.c_str(), std::strerror(error));
  if (error == EACCES)
    std::fprintf(stderr, "%s: the user may open serial devices only as a member of their group (often \"dialout\")\n",
                 name.c_str());
}

bool TStationLink::OpenStep(int, std::unique_ptr<ISerialPort>& port) {
  // The name is formatted again before every open, as the port number may have changed.
  std::string name = PortName().toStdString();
  std::string path = FindComPortPath(name, FSources);
  port = FFactory();
  if (!path.empty() && port->Open(path))
    return true;
  ReportOpenFailure(name, path, path.empty() ? ENOENT : port->LastError());
  port.reset();
  return false;
}

void TStationLink::ConfigureSetupStep(ISerialPort& port) {
  // Results are not examined here: the set-up opens only wake the station with DTR pulses, and
  // a pseudo-terminal refuses the modem-control calls.
  port.Configure(kSetupSettings);
  port.SetTimeouts(LinkTimeouts());
  port.SetDtr(true);
  port.SetDtr(false);
}

void TStationLink::ConfigureFinalStep(ISerialPort& port) {
  const String caption = Text(SCapError);
  if (!port.Configure(kLineSettings))
    FHost.ShowErrorBox(caption, Text(SPortConfigError).arg(static_cast<long>(port.LastError())));
  if (!port.SetupBuffers(kSetupInputQueue, kSetupOutputQueue))
    FHost.ShowErrorBox(caption, Text(SCannotSetupBuffers));
  if (!port.SetTimeouts(LinkTimeouts()))
    FHost.ShowErrorBox(caption, Text(SCannotSetTimeouts));
  if (!port.Purge(PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR))
    FHost.ShowErrorBox(caption, Text(SCannotPurgeBuffers));
  port.ClearErrors();
  port.Purge(PURGE_TXCLEAR | PURGE_RXCLEAR);
  port.SetupBuffers(kIdleQueue, kIdleQueue);
}

void TStationLink::SendHello() {
  auto frame = BuildRequestFrame(TLinkOp::Hello, 0, 0);
  FPortHandle->Write(frame.data(), static_cast<int>(frame.size()));
  uint8_t reply = 0;
  FPortHandle->Read(&reply, 1);  // its value and arrival are not examined
}

int TStationLink::OpenFailed(int step) {
  FHost.ShowErrorBox(Text(SCapErrorStep).arg(step), Text(SCannotOpenPort));
  return step;
}

int TStationLink::OpenPort() {
  FPortHandle.reset();
  std::unique_ptr<ISerialPort> port;
  if (!OpenStep(kFirstOpen, port))
    return OpenFailed(kFirstOpen);
  ConfigureSetupStep(*port);
  if (WaitAfterFirstOpen)
    WaitAfterFirstOpen();
  port->Close();

  if (!OpenStep(kSecondOpen, port))
    return OpenFailed(kSecondOpen);
  ConfigureSetupStep(*port);
  port->Close();

  if (!OpenStep(kFinalOpen, port))
    return OpenFailed(kFinalOpen);
  ConfigureFinalStep(*port);
  FPortHandle = std::move(port);
  SendHello();
  return kOpened;
}

// ---- requests ----

bool TStationLink::TryOnce(TLinkOp op, const std::vector<uint8_t>& frame, const std::vector<uint8_t>& dataFrame,
                           uint8_t* reply, int expected) {
  ISerialPort& port = *FPortHandle;
  port.Purge(PURGE_TXCLEAR | PURGE_RXCLEAR);
  port.SetupBuffers(kFrameBufferSize, kFrameBufferSize);
  port.Write(frame.data(), static_cast<int>(frame.size()));
  if (!dataFrame.empty())
    port.Write(dataFrame.data(), static_cast<int>(dataFrame.size()));
  bool surplus = false;
  int got = port.ReadReply(reply, expected, surplus);
  // A short or missing reply fails, and so does one that brought more bytes than the request
  // asks for: the station and the link disagree about the frame, so none of it is trusted.
  if (got != expected || surplus)
    return false;
  if (IsReadOp(op))
    return reply[expected - 1] == LinkChecksum(reply, expected - 1);
  return reply[0] == kLinkAck;
}

uint32_t TStationLink::Request(TLinkOp op, uint32_t address, int count, const uint8_t* data, uint8_t* buffer,
                               int tries) {
  const bool read = IsReadOp(op);
  const bool flash = IsFlashOp(op);
  if (read && FailCount > FailLimit) {
    FHost.SetStatusText(1, FailureText(op));
    return kFailed;
  }
  if (flash && FHost.IsMainWindowActive())
    FHost.SetHourglass(true);
  FHost.SetStatusText(0, OperationText(op));
  if (!KeepFailureTexts) {
    FHost.SetStatusText(1, String());
    FHost.SetStatusText(2, String());
  }

  bool ok = false;
  if (FPortHandle && IsValidCount(op, count)) {
    auto frame = BuildRequestFrame(op, address, count);
    std::vector<uint8_t> dataFrame;
    if (op == TLinkOp::WriteEeprom || op == TLinkOp::WriteFlash)
      dataFrame = BuildDataFrame(data, count);
    int expected = ExpectedReplyLength(op, count);
    uint8_t reply[kFrameBufferSize];
    FHost.RunLineTraffic([&] {
      for (int t = 0; t < tries && !ok; ++t)
        ok = TryOnce(op, frame, dataFrame, reply, expected);
    });
    // Only a verified reply reaches the caller's buffer.
    if (ok && read)
      std::memcpy(buffer, reply, static_cast<size_t>(expected));
  }

  if (ok) {
    FHost.SetStatusText(0, String());
    if (read)
      FailCount = -100;
  } else {
    FHost.SetStatusText(1, FailureText(op));
    if (read)
      ++FailCount;
  }
  if (flash)
    FHost.SetHourglass(false);
  return ok ? kDone : kFailed;
}

uint32_t TStationLink::ReadRam(uint32_t address, int words, uint8_t* buffer, int tries) {
  return Request(TLinkOp::ReadRam, address, words, nullptr, buffer, tries);
}

uint32_t TStationLink::ReadEeprom(uint32_t address, int bytes, uint8_t* buffer, int tries) {
  return Request(TLinkOp::ReadEeprom, address, bytes, nullptr, buffer, tries);
}

uint32_t TStationLink::WriteEeprom(uint32_t address, int bytes, const uint8_t* data, int tries) {
  return Request(TLinkOp::WriteEeprom, address, bytes, data, nullptr, tries);
}

uint32_t TStationLink::ReadFlash(uint32_t address, int words, uint8_t* buffer, int tries) {
  return Request(TLinkOp::ReadFlash, address, words, nullptr, buffer, tries);
}

uint32_t TStationLink::WriteFlash(uint32_t address, int bytes, const uint8_t* data, int tries) {
  return Request(TLinkOp::WriteFlash, address, bytes, data, nullptr, tries);
}

uint32_t TStationLink::EraseFlash(uint32_t address, int tries) {
  return Request(TLinkOp::EraseFlash, address, 0, nullptr, nullptr, tries);
}
