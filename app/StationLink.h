// The serial link to the station: the port's open sequence and the six requests ReadRam,
// ReadEeprom, WriteEeprom, ReadFlash, WriteFlash and EraseFlash.
//
// The main window holds one TStationLink and offers its requests under these names to the
// rest of the program. The link reaches the window's status bar, its message boxes and the
// screen cursor only through ILinkHost, so it runs the same under a test's recording host.
// Failures are return codes, never exceptions: 0 done, 0xFFFF when every try failed.
#pragma once

#include "app/StationLinkFrames.h"
#include "app/StationLinkText.h"
#include "serial/ComPorts.h"
#include "serial/SerialPort.h"

#include <cstdint>
#include <functional>
#include <memory>

// What the link needs of the window that owns it.
class ILinkHost {
public:
  virtual ~ILinkHost() = default;
  // Status bar panel 0..4 of the main window.
  virtual void SetStatusText(int panel, const String& text) = 0;
  // A message box with an error icon and an OK button.
  virtual void ShowErrorBox(const String& caption, const String& text) = 0;
  // true: the hourglass pointer; false: the default pointer.
  virtual void SetHourglass(bool on) = 0;
  // Whether the main window is the active window (FLASH requests show the hourglass only then).
  virtual bool IsMainWindowActive() const = 0;
  // Runs the line traffic of one request (its tries) and returns when it is over. The main
  // window keeps its windows painted meanwhile; by default the traffic runs in place.
  virtual void RunLineTraffic(const std::function<void()>& traffic) { traffic(); }
};

using TSerialPortFactory = std::function<std::unique_ptr<ISerialPort>()>;

class TStationLink {
public:
  static constexpr uint32_t kDone = 0;
  static constexpr uint32_t kFailed = 0xFFFF;

  // factory makes the port objects of the open sequence (a TSerialPort by default); sources
  // say where the COM port names are looked up.
  explicit TStationLink(ILinkHost& host, TSerialPortFactory factory = {}, TComPortSources sources = {});
  ~TStationLink();

  // Runs the open sequence: two set-up opens at 57600 baud with DTR pulses, the final open at
  // 19200 baud and the hello frame. Returns 0, or the step 1..3 whose open failed, after showing
  // the box "Не могу открыть порт для связи!" captioned "Ошибка <step>"; the system's reason
  // goes to standard error.
  int OpenPort();

  // "COM%d" of PortNumber.
  String PortName() const;

  uint32_t ReadRam(uint32_t address, int words, uint8_t* buffer, int tries);
  uint32_t ReadEeprom(uint32_t address, int bytes, uint8_t* buffer, int tries);
  uint32_t WriteEeprom(uint32_t address, int bytes, const uint8_t* data, int tries);
  uint32_t ReadFlash(uint32_t address, int words, uint8_t* buffer, int tries);
  uint32_t WriteFlash(uint32_t address, int bytes, const uint8_t* data, int tries);
  uint32_t EraseFlash(uint32_t address, int tries);

  // Link state the main window keeps with the port (names as the window uses them).
  int PortNumber = 0;
  int NumRp = 3;
  int FailCount = 0;
  int FailLimit = 10;
  // While set, a request leaves the failure panels (1 and 2) as they are instead of clearing
  // them. The monitoring cycle sets it while the station does not answer: cleared at each
  // request, a loss would be on the screen only between a failure and the next request, never
  // during the waits that fill a silent station's ticks.
  bool KeepFailureTexts = false;

  // The open port (null before OpenPort or after a failed open).
  ISerialPort* Port() const { return FPortHandle.get(); }

  // Time-outs of every configuration step, in milliseconds.
  static TCommTimeouts LinkTimeouts();

  // Status texts of the requests.
  static String OperationText(TLinkOp op);
  static String FailureText(TLinkOp op);

  // How the open sequence waits for the station between its first and second open (half a
  // second, counted in hundredths of the system clock); tests may shorten it.
  std::function<void()> WaitAfterFirstOpen;

private:
  uint32_t Request(TLinkOp op, uint32_t address, int count, const uint8_t* data, uint8_t* buffer, int tries);
  bool TryOnce(TLinkOp op, const std::vector<uint8_t>& frame, const std::vector<uint8_t>& dataFrame,
               uint8_t* reply, int expected);
  bool OpenStep(int step, std::unique_ptr<ISerialPort>& port);
  void ConfigureSetupStep(ISerialPort& port);
  void ConfigureFinalStep(ISerialPort& port);
  void SendHello();
  // Shows the box of a failed open and returns its step.
  int OpenFailed(int step);
  void ReportOpenFailure(const std::string& name, const std::string& path, int error);

  ILinkHost& FHost;
  TSerialPortFactory FFactory;
  TComPortSources FSources;
  std::unique_ptr<ISerialPort> FPortHandle;
};

// The default wait of the open sequence: until the system clock's hundredths of a second have
// changed 50 times.
void WaitFiftyHundredths();
