// The main window: start-up, the link to the station and the blocks it reads for itself, the
// monitoring tables and grids, and the buttons that open the other windows.
//
// TFMain owns the one serial link of the program; every other window reaches the station
// through FMain's request operations and block readers and reads the link state kept here
// (scale factors, synchronisation mode, meter constant, damaged-block mask, access level).
// Failures are return codes: requests 0 / 0xFFFF, block readers 0 / 1 / 2, writers 0 / 4 / 8.
#pragma once

#include "app/StationLink.h"
#include "app/TableChangeWatch.h"
#include "db/DataSource.h"
#include "grid/datagrid/VAZideRu.h"
#include "grid/memtable/MemTableEh.h"
#include "serial/ComPorts.h"
#include "system/Variant.h"
#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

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

struct TMonitorDecode;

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

// Every message box of the program goes through these: the box, and one line
// "caption: text" on standard error so that a run from a terminal leaves a trace.
int ShowBox(const String& text, const String& caption, int flags);
void ShowMessageLogged(const String& text);

// Where the main window stands on a screen of that size: centred when the screen holds it,
// else at the top or left edge. X is the left, Y the top.
TPoint MainWindowPosition(int screenWidth, int screenHeight);

// Makes sure the file exists: opens it for reading, else creates it; when neither works shows
// "Не могу создать файл <path>" and ends the process with exit code 1.
void EnsureFileExists(const String& path);
// A file the program reads or writes that exists and is no regular file (a FIFO, a folder, a
// device) is refused before anything opens it: a box naming it and its kind, exit code 1.
void RefuseSpecialFile(const String& path);

class TFMain : public TForm, public ILinkHost {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TFMain(TComponent* aOwner);
  ~TFMain() override;

  // ---- components of the form resource ----
  TStatusBar* StatusBar1 = nullptr;
  TVAZideRu* gMon = nullptr;
  TVAZideRu* dbDT = nullptr;
  TVAZideRu* dbErr = nullptr;
  TVAZideRu* gDop = nullptr;
  TVAZideRu* gACP = nullptr;
  TVAZideRu* gReg = nullptr;
  TMemTableEh* tMon = nullptr;
  TMemTableEh* mtDT = nullptr;
  TMemTableEh* mtErr = nullptr;
  TMemTableEh* tDop = nullptr;
  TMemTableEh* tACP = nullptr;
  TMemTableEh* tReg = nullptr;
  TDataSource* dMon = nullptr;
  TDataSource* dsDT = nullptr;
  TDataSource* dsErr = nullptr;
  TDataSource* dsDop = nullptr;
  TDataSource* dsACP = nullptr;
  TDataSource* dsReg = nullptr;
  TLabel* lTyp = nullptr;
  TStaticText* lInfSt = nullptr;
  TStaticText* lInfMod1 = nullptr;
  TStaticText* lInfMod2 = nullptr;
  TMemo* mInfP = nullptr;
  TBitBtn* BitBtn1 = nullptr;  // "Изменить режим"
  TBitBtn* BitBtn2 = nullptr;  // "Записать режим"
  TBitBtn* BitBtn3 = nullptr;  // "Конфигурация ТУ во FLASH памяти"
  TBitBtn* BitBtn4 = nullptr;  // "Параметры датчиков температур"
  TBitBtn* BitBtn5 = nullptr;  // "АВАРИЙНЫЙ СТОП"
  TBitBtn* BitBtn6 = nullptr;  // "Запись прототипов ТУ"
  TTimer* Timer1 = nullptr;

  // ---- start-up ----
  // COM port discovery, "Config.txt", access level, port open, first block reads, captions,
  // Timer1 on. Runs once.
  void StartUp();
  // Fixed row captions of the six tables.
  void FillTableCaptions();
  // Where StartUp lists the COM ports and the link finds their devices, and what opens them
  // (a TSerialPort when empty); tests point it at a fixture. Set it before StartUp.
  void SetComPortSources(const TComPortSources& sources, TSerialPortFactory portFactory = {});
  // The six tables in the order the window puts them into edit state.
  std::array<TMemTableEh*, 6> MonitorTables() const;
  // Puts the six tables into edit state / posts them (in the orders the handlers use).
  void EditMonitorTables();
  void PostMonitorTables();

  // ---- link state ----
  TStationLink& Link() { return *FLink; }
  int AccessLevel = 2;  // 0 unrestricted, 1 restricted, 2 view only
  // Whether the access level allows writes of that scope.
  bool Allows(TWriteScope scope) const;
  // The same; a refused write is told in a box, and the caller then writes nothing. Every action
  // that erases or writes the station's FLASH or writes "BD.mdb" asks it first, whatever window
  // it belongs to: a window can be reachable at a level whose main window hides its button.
  bool MayWrite(TWriteScope scope);
  int CycleCount = 0;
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
  // The station's type designation without its blank padding (what the type is looked up by).
  String StationType() const;
  String UserText;
  String TerminalText;

  // ---- requests (0 done, 0xFFFF failed), delegating to the link ----
  uint32_t ReadRam(uint32_t address, int words, uint8_t* buffer, int tries);
  uint32_t ReadEeprom(uint32_t address, int bytes, uint8_t* buffer, int tries);
  uint32_t WriteEeprom(uint32_t address, int bytes, const uint8_t* data, int tries);
  uint32_t ReadFlash(uint32_t address, int words, uint8_t* buffer, int tries);
  uint32_t WriteFlash(uint32_t address, int bytes, const uint8_t* data, int tries);
  uint32_t EraseFlash(uint32_t address, int tries);

  // ---- the blocks the main window reads and writes ----
  // The result of a block read (kBlockDone, kBlockReadFailed, kBlockChecksumBad), keeping
  // BadBlockMask's bit and switching block checks on for a bad checksum; every block reader of
  // the program ends its request with it.
  int CheckBlock(uint32_t readResult, const uint8_t* record, int count, uint32_t bit);
  // Every block writer ends with it: erases the pages (kBlockEraseFailed at the first failure),
  // then writes the image from address on in pieces of at most 32 bytes (kBlockWriteFailed at
  // the first failure); pages already written stay written.
  int WriteBlockImage(uint32_t address, const std::vector<uint32_t>& pages, const uint8_t* image, int size);
  int ReadKfVU(int offset);
  int ReadSyncMode(int offset);
  int ReadMeterConstant(int offset);
  int ReadStationInfo(int n);
  int WriteStationInfo(int n);
  int ReadUserInfo();
  int ReadTerminalInfo();
  // Write the given text (the settings window's memo lines joined without separators).
  int WriteUserInfo(const String& text);
  int WriteTerminalInfo(const String& text);

  // ---- ILinkHost ----
  void SetStatusText(int panel, const String& text) override;
  void ShowErrorBox(const String& caption, const String& text) override;
  void SetHourglass(bool on) override;
  bool IsMainWindowActive() const override;
  // The line is waited for on a worker thread: the windows repaint and move meanwhile, and
  // input, timer ticks and posted messages wait until the request is over.
  void RunLineTraffic(const std::function<void()>& traffic) override;

  // ---- handlers ----
  Q_INVOKABLE void FormActivate(TObject* sender);
  Q_INVOKABLE void BitBtn3Click(TObject* sender);
  Q_INVOKABLE void BitBtn4Click(TObject* sender);
  Q_INVOKABLE void BitBtn6Click(TObject* sender);

  // Monitoring cycle and setpoints
  // One tick: the setpoint block and three RAM areas read, decoded and written into the six
  // tables (ticks 1 and 2 also do their one-time work; damaged blocks divert to the restore
  // window). A tick never runs inside another: a box or a nested event loop skips the timer.
  Q_INVOKABLE void Timer1Timer(TObject* sender);
  Q_INVOKABLE void bEditClick(TObject* sender);   // BitBtn1 "Изменить режим"
  Q_INVOKABLE void bWriteClick(TObject* sender);  // BitBtn2 "Записать режим"
  Q_INVOKABLE void BitBtn5Click(TObject* sender);  // "АВАРИЙНЫЙ СТОП"
  // Whether the operator is editing the setpoints (bEditClick until a successful write).
  bool IsEditingSetpoints() const { return FSetpointEditing; }
  // The field of a monitoring table that FieldByName finds for `name`: every tick writes the
  // same fields by name, so each is looked up once and then taken from here.
  TField* MonitoredField(TDataSet* table, const char* name);

private:
  void RunTick();
  // Writes the decoded values into the tables (see Main1Cycle.cpp).
  void ApplyDecode(const TMonitorDecode& decode);
  void RunFirstTickWork();
  void RunSecondTickWork();
  void DivertToRestore();
  bool ReadSetpointBlock();
  bool ReadMonitorRam();
  void StopCycleOnError(const String& reason);
  bool WriteSetpoints(bool emergencyStop);
  void SetSetpointColumnsColor(TColor color);

  bool FInTick = false;
  bool FSetpointEditing = false;
  // The setpoint codes last read from the station and the values the cycle showed for them in
  // ZadI, ZadU, ZadP: a setpoint the operator left as shown is written back with its own code.
  bool FSetpointsRead = false;
  std::array<uint16_t, 3> FReadSetpointCodes{};
  std::array<double, 3> FShownSetpoints{};
  // A table's field by its name as the decode spells it, letter case aside (as FieldByName finds
  // it): one key, one field.
  struct TFieldKey {
    const TDataSet* Table;
    const char* Name;
    bool operator==(const TFieldKey& other) const;
  };
  struct TFieldKeyHash {
    size_t operator()(const TFieldKey& k) const;
  };
  // A field found by name, where it stood in its table's fields when it was found, and the value
  // the cycle last gave it (or found it holding) while its table's change stamp was Stamp.
  struct TKeptField {
    TField* Field = nullptr;
    int Index = -1;
    TTableChangeWatch* Watch = nullptr;
    unsigned Stamp = 0;  // 0: no value kept
    Variant Applied;
    unsigned Pass = 0;  // the last ApplyDecode that took a value for this field
  };
  std::unordered_map<TFieldKey, TKeptField, TFieldKeyHash> FMonitoredFields;
  std::vector<std::unique_ptr<TTableChangeWatch>> FTableWatches;
  // Reused by each ApplyDecode: the field of each value it writes, null for a superseded value.
  std::vector<TKeptField*> FApplying;
  unsigned FApplyPass = 0;
  TKeptField& KeptField(TDataSet* table, const char* name);
  // The field a kept entry stands for, found again when its table's fields changed.
  TField* FieldOf(TKeptField& kept, TDataSet* table, const char* name);

private:
  void BindComponents();
  void PrepareTables();
  void ApplyAccessLevel(int pas);
  void ApplyAccessControls();
  void RestrictSettingsWindow();

  std::unique_ptr<TStationLink> FLink;
  TComPortSources FComPortSources;
  String FLev0;  // access codes from "Config.txt"; never logged or shown
  String FLev1;
};

extern TFMain* FMain;

// Registers TFMain and TFSelCOM with the class registry (and the library classes their forms use).
void RegisterMainClasses();
