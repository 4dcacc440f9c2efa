// What the main window offers the program's other windows, kept apart from its unit so that the
// windows depend on this and the main window on them, never the other way round: the logged
// message boxes and the program's exit, the results of the block readers and writers, the block
// checksum, and TStationAccess, the main window's side of the station (its link, the link state
// and the block operations) as the settings and service windows see it.
#pragma once

#include "app/StationLink.h"
#include "system/String.h"

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

class TMemTableEh;

// Block reader results.
inline constexpr int kBlockDone = 0;
inline constexpr int kBlockReadFailed = 1;
inline constexpr int kBlockChecksumBad = 2;
// Block writer results.
inline constexpr int kBlockEraseFailed = 4;
inline constexpr int kBlockWriteFailed = 8;
// A writer refused a value its block cannot hold (the operator was told which one); nothing
// was erased or written.
inline constexpr int kBlockValueRefused = 16;

// BadBlockMask bits, one per stored-settings block.
inline constexpr uint32_t kBadMeasurerCorrection = 0x01;
inline constexpr uint32_t kBadRegulators = 0x02;
inline constexpr uint32_t kBadTemperatureSensors = 0x04;
inline constexpr uint32_t kBadProtections = 0x08;
inline constexpr uint32_t kBadIntermittentMode = 0x10;
inline constexpr uint32_t kBadSyncMode = 0x20;
inline constexpr uint32_t kBadMeter = 0x40;
inline constexpr uint32_t kBadFactoryCorrection = 0x80;
inline constexpr uint32_t kBadUpperLevelCoefficients = 0x100;
inline constexpr uint32_t kBadStationInfo = 0x200;  // unit n: kBadStationInfo << n
inline constexpr uint32_t kBadCodeTable = 0x1000;   // temperature channel n: kBadCodeTable << n

// Synchronisation modes.
inline constexpr int kSyncSingle = 0;
inline constexpr int kSyncLeading = 53;
inline constexpr int kSyncLed = 202;

// The block checksum: the 16-bit sum of the record bytes XOR 0xA3E5, stored little-endian
// right after the record.
uint16_t BlockChecksum(const uint8_t* record, int count);
// Whether the word after the count record bytes is their block checksum.
bool BlockChecksumMatches(const uint8_t* record, int count);
// The 16-bit word at bytes[at], stored low byte first.
uint16_t WordAt(const uint8_t* bytes, int at);
// Stores the low 16 bits of value at bytes[at], low byte first.
void PutWord(uint8_t* bytes, int at, uint32_t value);

// Identity of one unit (0 the station, 1 module 1, 2 module 2) as its information block holds it.
// Texts are decoded from code page 1251 with their stated lengths, up to the first zero byte.
struct TUnitInfo {
  String TypeName;      // type designation, 32 characters (blank padding kept as stored)
  String SerialNumber;  // 8 characters
  String CaseType;      // 8 characters
  String MadeDate;      // "dd.mm.yyyy", 10 characters
  int StationTypeCode = 0;
  int ModuleCount = 0;
  int CaseCode = 0;
};

inline constexpr int kUserTextSize = 2048;
inline constexpr int kTerminalTextSize = 160;

// Raised by ExitProgram when an exit handler is installed (tests) and returns.
class EProgramExit : public std::exception {
public:
  explicit EProgramExit(int code) : Code(code) {}
  const char* what() const noexcept override { return "program exit"; }
  int Code;
};

// Ends the process with the code. An installed handler is called instead (tests record the
// code); when it returns, EProgramExit is raised so that nothing after the exit runs.
[[noreturn]] void ExitProgram(int code);
void SetExitHandler(std::function<void(int code)> handler);

// What a write changes, for the access check. Setpoints and the emergency stop are every
// level's and are not checked.
enum class TWriteScope {
  WorkingSettings,  // the working blocks and the user text in FLASH: levels 0 and 1
  FactorySettings,  // factory, identity, upper-level and terminal blocks, code tables, prototypes
                    // and sensor data in "BD.mdb": level 0 only
};

// Every message box of the program, whoever shows it (these two, the component library, the
// application's exception box), leaves one line "caption: text" on standard error once this is
// called, so that a run from a terminal leaves a trace. The start-up calls it first; the two
// below call it too.
void LogEveryMessageBox();
int ShowBox(const String& text, const String& caption, int flags);
void ShowMessageLogged(const String& text);

// The main window's six tables, by their component names.
enum class TMonitorTable { tMon, tDop, mtDT, mtErr, tACP, tReg };

// The main window's side of the station as the other windows reach it: the one serial link of the
// program, the link state it keeps (scale factors, synchronisation mode, meter constant,
// damaged-block mask, identity and texts), its request operations and block readers and writers,
// and the few parts of the window itself the service windows hand back or fill.
// Failures are return codes: requests 0 / 0xFFFF, block readers 0 / 1 / 2, writers 0 / 4 / 8.
class TStationAccess {
public:
  virtual ~TStationAccess() = default;

  // ---- link state ----
  virtual TStationLink& Link() = 0;
  // Whether the access level allows writes of that scope.
  virtual bool Allows(TWriteScope scope) const = 0;
  // The same; a refused write is told in a box, and the caller then writes nothing. Every action
  // that erases or writes the station's FLASH or writes "BD.mdb" asks it first, whatever window
  // it belongs to: a window can be reachable at a level whose main window hides its button.
  virtual bool MayWrite(TWriteScope scope) = 0;
  uint32_t BadBlockMask = 0;
  uint8_t BlockCheckEnabled = 1;
  int SyncMode = kSyncSingle;
  int MeterConstant = 3200;  // pulses per kWh
  // Scale factors (single precision, as the station's firmware computes them).
  float KfI = 0.03515625f;    // A per unit
  float KfU = 0.071899407f;   // V per unit
  float KfP = 0.0003814697f;  // potential: V per unit (the block's factor x 0.001)
  float maxI = 30.199221f;    // A

  // Identity of the station (0) and its modules (1, 2), and the station's user and terminal texts.
  std::array<TUnitInfo, 3> UnitInfo;
  String UserText;
  String TerminalText;

  // ---- requests (0 done, 0xFFFF failed), delegating to the link ----
  virtual uint32_t ReadFlash(uint32_t address, int words, uint8_t* buffer, int tries) = 0;
  virtual uint32_t WriteFlash(uint32_t address, int bytes, const uint8_t* data, int tries) = 0;
  virtual uint32_t EraseFlash(uint32_t address, int tries) = 0;

  // ---- blocks ----
  // The result of a block read (kBlockDone, kBlockReadFailed, kBlockChecksumBad), keeping
  // BadBlockMask's bit and switching block checks on for a bad checksum; every block reader of
  // the program ends its request with it.
  virtual int CheckBlock(uint32_t readResult, const uint8_t* record, int count, uint32_t bit) = 0;
  // Every block writer ends with it: erases the pages (kBlockEraseFailed at the first failure),
  // then writes the image from address on in pieces of at most 32 bytes (kBlockWriteFailed at
  // the first failure); pages already written stay written.
  virtual int WriteBlockImage(uint32_t address, const std::vector<uint32_t>& pages, const uint8_t* image, int size) = 0;
  virtual int ReadKfVU(int offset) = 0;
  virtual int ReadSyncMode(int offset) = 0;
  virtual int ReadMeterConstant(int offset) = 0;
  virtual int ReadStationInfo(int n) = 0;
  virtual int WriteStationInfo(int n) = 0;
  virtual int ReadUserInfo() = 0;
  virtual int ReadTerminalInfo() = 0;
  // Write the given text (the settings window's memo lines joined without separators).
  virtual int WriteUserInfo(const String& text) = 0;
  virtual int WriteTerminalInfo(const String& text) = 0;

  // ---- the main window's parts ----
  // The monitoring cycle's timer on or off.
  virtual void SetMonitoringTimer(bool enabled) = 0;
  virtual TMemTableEh* MonitorTable(TMonitorTable table) const = 0;
  // The station type as the main window's label shows it.
  virtual String TypeCaption() const = 0;
};

// The main window's TStationAccess (FMain): the start-up creates it before every other window.
// Defined in the main window's unit.
TStationAccess& StationAccess();
